# The i686 programs on a host whose kernel runs no 32-bit x86 code: Wine's
# 32-bit loader and everything it starts run through qemu-i386, which the
# kernel hands every 32-bit x86 program to once it is registered with
# binfmt_misc. The registration changes the whole host, so it lasts for one
# run of the tests, is named after that run and listed in its ledger (see
# run_ledger.sh): runs side by side keep their own, and what a run that was
# killed registered or mounted is removed by the next.

. "$(dirname "${BASH_SOURCE[0]}")/../support/run_ledger.sh"

# host_runs_i386: whether this host's kernel runs 32-bit x86 programs, asked
# of Wine's 32-bit loader in a user namespace with a binfmt_misc of its own,
# empty, so that no registration (a live run's, or the host's own) answers
# for the kernel. Status 0: it runs them; 1: it does not; 2: it cannot be
# asked so here (no 32-bit loader, or a kernel before 6.7, which has one
# binfmt_misc for all).
host_runs_i386() {
  local loader=/usr/lib/wine/wine said code=0
  [ -x "$loader" ] || return 2
  said=$(unshare --user --map-root-user --mount sh -c \
    'mount -t binfmt_misc binfmt_misc "$1" || exit 99; exec "$2" --version' sh "$BINFMT_DIR" "$loader" 2>&1) || code=$?
  [ "$code" != 0 ] || return 0
  [[ $said != *"Exec format error"* ]] || return 1
  return 2
}

# emulate_i386 QEMU_DIR: qemu-i386 fetched into QEMU_DIR (see
# tools/fetch-qemu-i386) and registered for 32-bit x86 programs, with
# binfmt_misc mounted when it is not. False, with why on standard error,
# when it cannot be done; what was done is undone by end_emulation.
# Flag F: the kernel opens qemu-i386 once, now, so that it is found from
# any mount namespace and root.
emulate_i386() {
  local qemu_dir=$1 entry=$BINFMT_PREFIX$UPTIME_TEST_RUN
  "$(dirname "${BASH_SOURCE[0]}")/../../tools/fetch-qemu-i386" "$qemu_dir" || return 1
  if ! mountpoint -q "$BINFMT_DIR"; then
    ledger_note mount "$BINFMT_DIR"
    as_root mount -t binfmt_misc binfmt_misc "$BINFMT_DIR" || return 1
    : >>"$UPTIME_TEST_LEDGERS/binfmt_misc-mounted"
  fi
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  ledger_note binfmt "$entry"
  printf ':%s:M::%s:%s:%s:F' "$entry" "$magic" "$mask" "$qemu_dir/qemu-i386" |
    as_root tee "$BINFMT_DIR/register" >/dev/null || return 1
  EMULATION_ENTRY=$entry
}

# end_emulation: the registration of emulate_i386 removed, and binfmt_misc
# unmounted when one of our runs mounted it and nothing needs it any more
# (see release_binfmt_mount). Safe to call when nothing was done.
end_emulation() {
  if [ -n "${EMULATION_ENTRY:-}" ]; then
    binfmt_remove "$EMULATION_ENTRY" || echo "FAIL: cannot remove $BINFMT_DIR/$EMULATION_ENTRY" >&2
  fi
  EMULATION_ENTRY=
  ledger_drop binfmt
  ledger_drop mount
  if ! release_binfmt_mount && [ -e "$UPTIME_TEST_LEDGERS/binfmt_misc-mounted" ]; then
    echo "note: $BINFMT_DIR stays mounted for $(binfmt_entries | tr '\n' ' ')(runs beside this one)" >&2
  fi
}
