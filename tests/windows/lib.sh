# Helpers for the tests of the Windows programs under Wine. run sources
# this, makes the Wine prefix and exports what the tests need:
#   WINEPREFIX  the throw-away prefix of this run
#   LOCPATH     the compiled locales that choose Wine's user language
#   WINDOWS_BIN the folder with uptime.exe and Laufzeit.exe
#   WINDOWS_TOOLS the folder with the helpers built for Windows

. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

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
