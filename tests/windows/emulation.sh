# The i686 programs on a host whose kernel runs no 32-bit x86 code: Wine's
# 32-bit loader and everything it starts run through qemu-i386, which the
# kernel hands every 32-bit x86 program to once it is registered with
# binfmt_misc. The registration changes the whole host, so it lasts for one
# run of the tests and names that run (its process id): runs side by side
# keep their own, and one left by a run that was killed is found again.

BINFMT_DIR=/proc/sys/fs/binfmt_misc
BINFMT_PREFIX=uptime-tests-i386-

# as_root COMMAND...: COMMAND as root, through sudo (never asking for a
# password) when the tests run as another user.
as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo -n "$@"; fi
}

# emulate_i386 QEMU_DIR: qemu-i386 fetched into QEMU_DIR (see
# tools/fetch-qemu-i386) and registered for 32-bit x86 programs, with
# binfmt_misc mounted when it is not. False, with why on standard error,
# when it cannot be done; what was done is undone by end_emulation.
# Flag F: the kernel opens qemu-i386 once, now, so that it is found from
# any mount namespace and root.
emulate_i386() {
  local qemu_dir=$1 entry=$BINFMT_PREFIX$$
  "$(dirname "${BASH_SOURCE[0]}")/../../tools/fetch-qemu-i386" "$qemu_dir" || return 1
  if ! mountpoint -q "$BINFMT_DIR"; then
    as_root mount -t binfmt_misc binfmt_misc "$BINFMT_DIR" || return 1
    EMULATION_MOUNTED=$BINFMT_DIR
  fi
  forget_dead_runs
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf ':%s:M::%s:%s:%s:F' "$entry" "$magic" "$mask" "$qemu_dir/qemu-i386" |
    as_root tee "$BINFMT_DIR/register" >/dev/null || return 1
  EMULATION_ENTRY=$BINFMT_DIR/$entry
}

# end_emulation: the registration of emulate_i386 removed, and binfmt_misc
# unmounted when it mounted it and no other registration needs it (an
# unmount drops every one). Safe to call when nothing was done.
end_emulation() {
  if [ -n "${EMULATION_ENTRY:-}" ] && [ -e "$EMULATION_ENTRY" ]; then
    echo -1 | as_root tee "$EMULATION_ENTRY" >/dev/null || echo "FAIL: cannot remove $EMULATION_ENTRY" >&2
  fi
  EMULATION_ENTRY=
  if [ -n "${EMULATION_MOUNTED:-}" ]; then
    if [ -z "$(registrations)" ]; then
      as_root umount "$EMULATION_MOUNTED" || echo "FAIL: cannot unmount $EMULATION_MOUNTED" >&2
    else
      echo "note: $EMULATION_MOUNTED stays mounted for $(registrations | tr '\n' ' ')" >&2
    fi
  fi
  EMULATION_MOUNTED=
}

# registrations: the binfmt_misc entries there are, one a line.
registrations() {
  local entry
  for entry in "$BINFMT_DIR"/*; do
    case ${entry##*/} in register | status | '*') ;; *) echo "${entry##*/}" ;; esac
  done
}

# forget_dead_runs: the registrations of runs that no longer run removed.
forget_dead_runs() {
  local entry pid
  for entry in "$BINFMT_DIR/$BINFMT_PREFIX"*; do
    [ -e "$entry" ] || continue
    pid=${entry##*-}
    [ ! -d "/proc/$pid" ] || continue
    echo "note: removing ${entry##*/}, left by a run that has ended" >&2
    echo -1 | as_root tee "$entry" >/dev/null
  done
}
