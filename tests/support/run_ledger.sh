# What a test run changes on the host, written down as it is done, so that
# a run that is killed (SIGKILL, a CI time limit, a closed terminal) and
# cannot clean up after itself is cleaned up after by the next one.
#
# A run is its owner process, named by process id and start time in
# UPTIME_TEST_RUN, which every process it starts inherits: the X, Wine and
# Samba processes of a run are found by it, whatever started them. Its
# ledger, $UPTIME_TEST_LEDGERS/run-PID-START, lists one thing a line:
#   process PID START   a process it started
#   dir PATH            a folder it made
#   binfmt NAME         a binfmt_misc entry it registered
#   mount PATH          binfmt_misc, mounted by it
# A mount of binfmt_misc that a run leaves to another run still using it
# is marked in $UPTIME_TEST_LEDGERS/binfmt_misc-mounted: whichever run
# finds no registration left unmounts it (release_binfmt_mount).
# A run whose owner has ended is dead: ledger_begin removes what it left
# before the new run does anything else. What a live run holds is never
# touched.

UPTIME_TEST_LEDGERS=${UPTIME_TEST_LEDGERS:-/tmp/uptime-tests-runs-$UID}
BINFMT_DIR=/proc/sys/fs/binfmt_misc
# A binfmt_misc entry of a run is named this and the run's name.
BINFMT_PREFIX=uptime-tests-i386-

# start_time PID: the process's start time in clock ticks since boot,
# which tells it from a later process given the same id; nothing when
# there is no such process.
start_time() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  # The name in parentheses may hold spaces; the fields after it do not.
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo "${20}"
}

# process_alive PID START: true when the process PID runs and is the one
# that started at START.
process_alive() {
  [ -n "$2" ] && [ "$(start_time "$1")" = "$2" ]
}

# ledger_begin [OWNER]: this script joins the run it was started by, when
# that run lives; else it begins a run owned by OWNER (default: itself; a
# script that leaves servers for its caller to stop names the caller),
# after removing what dead runs left. Sets LEDGER, LEDGER_BEGUN (yes when
# it began the run, which its owner is to end with ledger_end) and
# FORGOTTEN_RUNS (the number of dead runs that were cleaned up after).
ledger_begin() {
  local owner=${1:-$$} pid start
  FORGOTTEN_RUNS=0
  LEDGER_BEGUN=
  if [ -n "${UPTIME_TEST_RUN:-}" ]; then
    pid=${UPTIME_TEST_RUN%-*}
    start=${UPTIME_TEST_RUN#*-}
    if process_alive "$pid" "$start"; then
      LEDGER=$UPTIME_TEST_LEDGERS/run-$UPTIME_TEST_RUN
      return 0
    fi
  fi
  mkdir -p "$UPTIME_TEST_LEDGERS"
  forget_dead_runs
  UPTIME_TEST_RUN=$owner-$(start_time "$owner")
  export UPTIME_TEST_RUN
  LEDGER=$UPTIME_TEST_LEDGERS/run-$UPTIME_TEST_RUN
  LEDGER_BEGUN=yes
  : >>"$LEDGER"
}

# ledger_note KIND VALUE...: one more thing the run has, in its ledger.
ledger_note() {
  [ -n "${LEDGER:-}" ] || return 0
  echo "$*" >>"$LEDGER"
}

# ledger_process PID: a process the run started.
ledger_process() {
  ledger_note process "$1" "$(start_time "$1")"
}

# ledger_drop KIND: the lines of KIND dropped from the run's ledger, once
# the run has undone what they list: the ledger says what it holds now.
ledger_drop() {
  [ -n "${LEDGER:-}" ] && [ -f "$LEDGER" ] || return 0
  # Written aside under a name no reader takes for a ledger, then moved.
  local aside=$UPTIME_TEST_LEDGERS/.dropping-$$
  grep -v "^$1 " "$LEDGER" >"$aside" || true
  mv "$aside" "$LEDGER"
}

# ledger_end: the run's ledger removed, once what it lists has been undone
# by the run itself. Only the owner's cleanup calls it.
ledger_end() {
  [ -n "${LEDGER:-}" ] || return 0
  rm -f "$LEDGER"
  LEDGER=
}

# run_processes RUN: the processes of RUN (PID-START), one "PID NAME" a
# line: those that carry its name in their environment. Read with
# builtins, so that no process of the search is found.
run_processes() {
  local file pid name vars IFS=$'\n'
  for file in /proc/[0-9]*/environ; do
    pid=${file#/proc/}
    pid=${pid%/environ}
    [ "$pid" != $$ ] || continue
    mapfile -d '' vars 2>/dev/null <"$file" || continue
    [[ $'\n'"${vars[*]}"$'\n' == *$'\n'"UPTIME_TEST_RUN=$1"$'\n'* ]] || continue
    read -r name 2>/dev/null <"/proc/$pid/comm" || name=?
    echo "$pid $name"
  done
}

# end_processes LIST: the processes in LIST ("PID NAME" lines) ended: asked
# to, then after 5 seconds killed.
end_processes() {
  local pid name deadline=$((SECONDS + 5)) left
  while read -r pid name; do kill -TERM "$pid" 2>/dev/null || true; done <<<"$1"
  while :; do
    left=""
    while read -r pid name; do
      [ -z "$pid" ] || [ ! -d "/proc/$pid" ] || left+="$pid "
    done <<<"$1"
    [ -n "$left" ] || return 0
    [ $SECONDS -lt $deadline ] || break
    sleep 0.1
  done
  # shellcheck disable=SC2086
  kill -KILL $left 2>/dev/null || true
}

# as_root COMMAND...: COMMAND as root, through sudo (never asking for a
# password) when the tests run as another user.
as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; else sudo -n "$@"; fi
}

# binfmt_entries: the binfmt_misc entries there are, one a line.
binfmt_entries() {
  local entry
  for entry in "$BINFMT_DIR"/*; do
    case ${entry##*/} in register | status | '*') ;; *) echo "${entry##*/}" ;; esac
  done
}

# binfmt_remove NAME: the entry NAME removed, when there is one.
binfmt_remove() {
  [ -e "$BINFMT_DIR/$1" ] || return 0
  echo -1 | as_root tee "$BINFMT_DIR/$1" >/dev/null
}

# live_runs_emulate: true when a run that lives, other than this one, has
# mounted binfmt_misc or registered there (or is about to).
live_runs_emulate() {
  local ledger run
  for ledger in "$UPTIME_TEST_LEDGERS"/run-*; do
    [ -f "$ledger" ] && [ "$ledger" != "${LEDGER:-}" ] || continue
    run=${ledger##*/run-}
    process_alive "${run%-*}" "${run#*-}" && grep -q -e '^mount ' -e '^binfmt ' "$ledger" && return 0
  done
  return 1
}

# release_binfmt_mount: binfmt_misc unmounted when one of our runs mounted
# it and nothing needs it any more: no registration is left (an unmount
# drops every one), and no other live run emulates. True when it was.
release_binfmt_mount() {
  local marker=$UPTIME_TEST_LEDGERS/binfmt_misc-mounted
  [ -e "$marker" ] || return 1
  if ! mountpoint -q "$BINFMT_DIR"; then
    rm -f "$marker"
    return 1
  fi
  [ -z "$(binfmt_entries)" ] && ! live_runs_emulate || return 1
  as_root umount "$BINFMT_DIR" || return 1
  rm -f "$marker"
}

# forget_dead_runs: what each dead run left removed, and said on standard
# error: its processes (X, Wine, Samba, and its scripts still running),
# then its binfmt_misc entries, the mount when no entry is left to need it,
# and its folders.
forget_dead_runs() {
  local ledger run found kind value extra processes
  for ledger in "$UPTIME_TEST_LEDGERS"/run-*; do
    [ -f "$ledger" ] || continue
    run=${ledger##*/run-}
    ! process_alive "${run%-*}" "${run#*-}" || continue
    found=()
    processes=$(run_processes "$run")
    while read -r kind value extra; do
      [ "$kind" = process ] && process_alive "$value" "$extra" || continue
      grep -q "^$value " <<<"$processes" || processes+=$'\n'"$value $(cat "/proc/$value/comm" 2>/dev/null)"
    done <"$ledger"
    processes=$(grep . <<<"$processes" || true)
    if [ -n "$processes" ]; then
      found+=("processes $(tr '\n' ',' <<<"$processes" | sed 's/,$//; s/,/, /g')")
      end_processes "$processes"
    fi
    while read -r kind value extra; do
      case $kind in
      binfmt)
        [ -e "$BINFMT_DIR/$value" ] || continue
        binfmt_remove "$value"
        found+=("binfmt_misc entry $value")
        ;;
      dir)
        [ -e "$value" ] || continue
        rm -rf "$value"
        found+=("folder $value")
        ;;
      esac
    done <"$ledger"
    # Marked here too, for a run killed between its mount and its mark.
    ! grep -q '^mount ' "$ledger" || : >>"$UPTIME_TEST_LEDGERS/binfmt_misc-mounted"
    ! release_binfmt_mount || found+=("the mount of binfmt_misc on $BINFMT_DIR")
    rm -f "$ledger"
    say_found "run ${run%-*}"
  done
  forget_unlisted_entries
  if release_binfmt_mount; then
    found=("the mount of binfmt_misc on $BINFMT_DIR")
    say_found "a run before"
  fi
}

# forget_unlisted_entries: binfmt_misc entries of runs that have ended and
# kept no ledger (it was removed, or the run was of an older tree).
forget_unlisted_entries() {
  local entry run pid found
  for entry in $(binfmt_entries); do
    [[ $entry == "$BINFMT_PREFIX"* ]] || continue
    run=${entry#"$BINFMT_PREFIX"}
    pid=${run%%-*}
    if [[ $run == *-* ]]; then
      ! process_alive "$pid" "${run#*-}" || continue
    else
      [ ! -d "/proc/$pid" ] || continue
    fi
    found=()
    binfmt_remove "$entry" && found+=("binfmt_misc entry $entry")
    say_found "run $pid"
  done
}

# say_found RUN: what was found of RUN, in $found, said and removed.
say_found() {
  FORGOTTEN_RUNS=$((${FORGOTTEN_RUNS:-0} + 1))
  if [ ${#found[@]} = 0 ]; then
    echo "note: $1 ended without cleaning up, and left nothing" >&2
  else
    echo "note: $1 ended without cleaning up; removed what it left:" >&2
    printf '  %s\n' "${found[@]}" >&2
  fi
}
