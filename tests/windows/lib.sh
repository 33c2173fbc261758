# Helpers for the tests of the Windows programs under Wine. run sources
# this, makes the Wine prefix and exports what the tests need:
#   WINEPREFIX  the throw-away prefix of this run
#   LOCPATH     the compiled locales that choose Wine's user language
#   WINDOWS_ARCH  i686 or x64, the build whose programs run now
#   WINDOWS_BIN the folder with uptime.exe and Laufzeit.exe of that build
#   WINDOWS_TOOLS the folder with the helpers built for Windows
#   HOST_BUILD  the native build, with the helpers built for this host

. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

# build_dir ARCH: the build folder of the Windows programs for i686 or x64.
build_dir() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  case $1 in
  i686) echo "$root/build-windows" ;;
  x64) echo "$root/build-windows-x64" ;;
  *) fail "unknown architecture $1" ;;
  esac
}

# package_zip ARCH: the zip for Windows users that the build for ARCH makes.
package_zip() {
  local system=win32
  [ "$1" = i686 ] || system=win64
  local found=("$(build_dir "$1")"/uptime-laufzeit-*-"$system".zip)
  [ ${#found[@]} = 1 ] && [ -f "${found[0]}" ] || fail "no single uptime-laufzeit-*-$system.zip in $(build_dir "$1")"
  echo "${found[0]}"
}

# package_folder ARCH: the one folder that the zip for ARCH holds, named
# after the package (the zip's name without .zip).
package_folder() {
  basename "$(package_zip "$1")" .zip
}

# use_wine64 SHIM_DIR: `wine` (and the `wine-stable` that wineboot and
# winepath start) becomes the 64-bit loader, through scripts in SHIM_DIR put
# first in PATH: Debian's `wine` takes the 32-bit one whenever it is
# installed, runnable or not. False when there is no 64-bit loader.
use_wine64() {
  local loader
  loader=$(command -v wine64 || true)
  # Debian keeps it out of the PATH.
  [ -n "$loader" ] || [ ! -x /usr/lib/wine/wine64 ] || loader=/usr/lib/wine/wine64
  [ -n "$loader" ] || return 1
  mkdir -p "$1"
  for name in wine wine-stable; do
    printf '#!/bin/sh\nexec "%s" "$@"\n' "$loader" >"$1/$name"
    chmod +x "$1/$name"
  done
  export PATH=$1:$PATH WINELOADER=$loader
}

# wine_for ARCH SHIM_DIR: Wine set up to run the programs of ARCH (i686 or
# x64): WINEARCH, and for x64 the 64-bit loader (see use_wine64). False,
# with why in SHIM_DIR/wine.log, when there is no such loader.
wine_for() {
  if [ "$1" = x64 ]; then
    export WINEARCH=win64
    use_wine64 "$2/wine64" || { echo "no 64-bit Wine loader (wine64)" >"$2/wine.log"; return 1; }
  else
    export WINEARCH=win32
  fi
}

# make_prefix ARCH WORK: makes $WINEPREFIX anew for the programs of ARCH
# (i686 or x64), with one Wine server that stays for all the programs
# started after it, until `wineserver -k`. Making it runs Windows programs
# of that architecture (wineboot's), and one more is run to be sure; false
# when they do not run, with Wine's last words in WORK/wine.log (see
# last_words). A kernel that runs no such programs refuses them every time
# ("Exec format error"); any other failure is tried once more (see
# tally_retry; not under an outer retry): now and then a new prefix's first
# programs do not start ("could not load kernel32.dll") where the same steps
# run at once.
make_prefix() {
  local arch=$1 work=$2
  make_prefix_once "$arch" "$work" && return 0
  ! grep -q 'Exec format error' "$work/wine.log" || return 1
  [ -z "${WINE_RETRY_OUTSIDE:-}" ] || return 1
  cp "$work/wine.log" "$work/wine.log.first"
  tally_retry "Wine did not start the $arch programs in a new prefix ($(last_words "$work"))" "$work/wine.log.first"
  make_prefix_once "$arch" "$work"
}

make_prefix_once() {
  local arch=$1 work=$2
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wine_for "$arch" "$work" || return 1
  wineserver -p
  WINE_SERVER_PID=$(wine_server_pid)
  export WINE_SERVER_PID
  wineboot -i >"$work/wine.log" 2>&1 && wine cmd.exe /c exit 0 >>"$work/wine.log" 2>&1
}

# wine_server_pid: the process id of the Wine server of $WINEPREFIX (the
# server keeps the prefix in its environment); nothing when none runs.
wine_server_pid() {
  local pid
  for pid in $(pgrep '^wineserver' || true); do
    if grep -qzxF "WINEPREFIX=$WINEPREFIX" 2>/dev/null <"/proc/$pid/environ"; then
      echo "$pid"
    fi
  done
}

# wine_server_lost: true, saying so on standard output, when the server
# that make_prefix started is no longer the prefix's only one. A program
# under Wine whose server goes away ends silently, with status 1 or 0 or a
# signal's, or hangs, so a failed check says whether that happened.
wine_server_lost() {
  local now
  now=$(wine_server_pid | tr '\n' ' ')
  now=${now% }
  [ -n "${WINE_SERVER_PID:-}" ] && [ "$now" != "$WINE_SERVER_PID" ] || return 1
  echo "Wine's server of the prefix, pid $WINE_SERVER_PID, has gone (now running: ${now:-none})"
}

# run_under_wine OUT ERR COMMAND...: runs COMMAND (one of our programs
# under Wine, with the settings before it, or the helper script
# uptime-with-logs) with its standard output in OUT and its standard error
# in ERR, and returns its status. Our programs end with 0 or 255 and say
# why; see rerun_silent_end for any other end.
run_under_wine() {
  rerun_silent_end "0 255" "$@"
}

# wine_tool OUT ERR COMMAND...: as run_under_wine, for a tool of Wine's
# (winepath), which ends with 0 or says why.
wine_tool() {
  rerun_silent_end 0 "$@"
}

# wine_reg ARGS...: Wine's reg.exe with ARGS (add, delete), asked once more
# when Wine ends it without a word (see wine_tool); false, with its words
# on standard error, when it fails.
wine_reg() {
  local said code=0
  said=$(mktemp -d)
  wine_tool "$said/out" "$said/err" wine reg "$@" || code=$?
  [ "$code" = 0 ] || cat "$said/out" "$said/err" >&2
  rm -rf "$said"
  return "$code"
}

# windows_name PATH WORK: the name Windows programs under Wine know PATH
# by; false, with winepath's words in WORK/winepath.err, when there is none.
windows_name() {
  wine_tool "$2/winepath.out" "$2/winepath.err" winepath -w "$1" && cat "$2/winepath.out"
}

# rerun_silent_end ENDS OUT ERR COMMAND...: runs COMMAND, a program that
# ends with one of the statuses ENDS (a list) or says why, with its
# standard output in OUT and its standard error in ERR, and returns its
# status. An end with another status and no word of the program's is Wine
# failing to run it (a lost server ends it so, and now and then a start
# does): the program is run once more, whose result counts, and the retry
# is tallied (tally_retry), the first run's output kept in OUT.first and
# ERR.first. The helper script's own lines ("uptime-with-logs: ...",
# "note: ...") are no words of the program's; its failures ("FAIL: ...")
# are. One layer retries: COMMAND runs with WINE_RETRY_OUTSIDE=1, and under
# it the layers inside (the helper script's) run once.
rerun_silent_end() {
  local ends=" $1 " out=$2 err=$3 code=0
  shift 3
  WINE_RETRY_OUTSIDE=1 "$@" >"$out" 2>"$err" || code=$?
  [ -z "${WINE_RETRY_OUTSIDE:-}" ] || return "$code"
  if [[ $ends != *" $code "* ]] && [ ! -s "$out" ] && ! grep -qv -e '^uptime-with-logs: ' -e '^note: ' "$err"; then
    mv "$out" "$out.first"
    mv "$err" "$err.first"
    tally_retry "Wine ended $* with status $code and no output, which the program never gives" "$err.first"
    code=0
    WINE_RETRY_OUTSIDE=1 "$@" >"$out" 2>"$err" || code=$?
  fi
  return "$code"
}

# tally_retry WHY FIRST: Wine is asked once more, for WHY, with the first
# try's output in the file FIRST: said on standard error, with whether the
# prefix's server was lost, and listed in $WINE_RETRIES (when set) for the
# end of the run (see retry_verdict), in a line starting "lost" or
# "unexplained", after the check's name ($WINDOWS_CHECK).
tally_retry() {
  local evidence kind=lost
  evidence=$(wine_server_lost) || {
    kind=unexplained
    evidence="Wine's server of the prefix runs on"
  }
  echo "note: $1; asked once more. $evidence; the first try's output:" >&2
  sed 's/^/  | /' "$2" >&2
  [ -z "${WINE_RETRIES:-}" ] || printf '%s %s: %s (%s)\n' "$kind" "${WINDOWS_CHECK:-windows}" "$1" "$evidence" >>"$WINE_RETRIES"
}

# retry_verdict LIST: the retries tallied in LIST, shown; under CI false
# when one of them has no lost server to explain it (a fault of the
# program's that ends it silently now and then would pass otherwise).
retry_verdict() {
  [ -s "$1" ] || return 0
  echo "windows: Wine was asked once more, and only its second answer counted:"
  sed 's/^/  /' "$1"
  if under_ci && grep -q '^unexplained ' "$1"; then
    echo "FAIL: under CI a retry counts as a failure unless the prefix's Wine server was lost" >&2
    return 1
  fi
}

# The checks of the programs' output (check, in checks.sh) see it as it
# leaves the text mode of the system's runtime library, and a failed one
# says whether the prefix's Wine server was lost.
CHECK_TEXT_MODE=1
CHECK_EXPLAIN=explain_wine_failure
explain_wine_failure() {
  wine_server_lost | sed 's/^/  /' >&2 || true
}

# last_words WORK: Wine's last line of output in WORK/wine.log, the reason
# it did not run.
last_words() {
  grep -v '^[[:space:]]*$' "$1/wine.log" | tail -n 1
}

# provider_copy DIR: DIR gets the copy of $WINDOWS_BIN/uptime.exe that
# imports from the test provider evtfiles.dll in place of ADVAPI32.dll
# (the name written over, nothing else changed), and the provider beside it.
provider_copy() {
  "$HOST_BUILD/tests/windows/import_rename" "$WINDOWS_BIN/uptime.exe" "$1/uptime.exe" ADVAPI32.dll evtfiles.dll &&
    cp "$WINDOWS_TOOLS/evtfiles.dll" "$1/"
}

# in_locale LOCALE COMMAND...: runs COMMAND with Wine's user language taken
# from LOCALE (de_DE, en_GB, C, ...).
in_locale() {
  local locale=$1
  shift
  if [ "$locale" = C ]; then
    env -u LANGUAGE LC_ALL=C "$@"
  else
    env -u LANGUAGE LC_ALL="$locale.UTF-8" "$@"
  fi
}

# install_fonts: the fonts a Windows installation keeps in its Fonts folder,
# from Wine, into $WINEPREFIX. "MS Sans Serif" is Wine's bitmap font of that
# name in the sizes of a 96-dpi screen (sserife.fon), as on Windows 2000/XP,
# where the system makes it bold by drawing it twice, a pixel apart. Its
# 24-point size, the big red line's, is drawn from Tahoma
# (ms_sans_serif_24pt.sh). Left out: the other screens' and code pages'
# sizes, the same font as TrueType bitmaps, and Tahoma's bold, whose
# outlines are not bold.
install_fonts() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  find /usr/share/wine/fonts -maxdepth 1 -type f ! -name 'sse*' ! -name ms_sans_serif.ttf ! -name tahomabd.ttf \
    -exec cp {} "$fonts/" \;
  bitmap_ms_sans_serif
}

# bitmap_ms_sans_serif: "MS Sans Serif" in its bitmap sizes for 96 dpi; the
# added size is listed by name, as a setup program installs a font.
bitmap_ms_sans_serif() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts big=$WINEPREFIX/sserif24.fon
  [ -s "$big" ] || bash "$(dirname "${BASH_SOURCE[0]}")/ms_sans_serif_24pt.sh" "$big" ||
    fail "no 24-point MS Sans Serif for the test prefix"
  cp /usr/share/wine/fonts/sserife.fon "$big" "$fonts/"
  wine_reg add "$FONT_LIST" /v 'MS Sans Serif 24' /d sserif24.fon /f || fail "cannot list the 24-point MS Sans Serif"
  wine_reg delete "$FONT_SUBSTITUTES" /v 'MS Sans Serif' /f 2>/dev/null || true
}

# scalable_ms_sans_serif: on a screen of other than 96 dpi the bitmap sizes
# fit no height the form is scaled to, and Wine then draws the name with a
# face of other widths; the name goes to Tahoma, scalable, as in the Linux
# build. Read when Wine starts.
scalable_ms_sans_serif() {
  local fonts=$WINEPREFIX/drive_c/windows/Fonts
  rm -f "$fonts/sserife.fon" "$fonts/sserif24.fon"
  wine_reg delete "$FONT_LIST" /v 'MS Sans Serif 24' /f || fail "cannot take the 24-point MS Sans Serif off the list"
  wine_reg add "$FONT_SUBSTITUTES" /v 'MS Sans Serif' /d Tahoma /f || fail "cannot draw MS Sans Serif with Tahoma"
}
FONT_LIST='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
FONT_SUBSTITUTES='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
