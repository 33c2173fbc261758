# Helpers for the tests of the Windows programs under Wine. run sources
# this, makes the Wine prefix and exports what the tests need:
#   WINEPREFIX  the throw-away prefix of this run
#   LOCPATH     the compiled locales that choose Wine's user language
#   WINDOWS_BIN the folder with uptime.exe and Laufzeit.exe
#   WINDOWS_TOOLS the folder with the helpers built for Windows

# A missing tool skips the test (status 77), except under CI, where it fails.
need_tools() {
  local missing=()
  for tool in "$@"; do command -v "$tool" >/dev/null || missing+=("$tool"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "missing tools: ${missing[*]}" >&2
  [ "${CI:-}" = "true" ] && exit 1
  exit 77
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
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

# show FILE: the bytes of FILE, for a failure message.
show() {
  od -An -c "$1" | sed 's/^/    /'
}
