# Helpers for the tests of the Windows programs under Wine. run sources
# this, makes the Wine prefix and exports what the tests need:
#   WINEPREFIX  the throw-away prefix of this run
#   LOCPATH     the compiled locales that choose Wine's user language
#   WINDOWS_ARCH  i686 or x64, the build whose programs run here
#   WINDOWS_BIN the folder with uptime.exe and Laufzeit.exe of that build
#   WINDOWS_TOOLS the folder with the helpers built for Windows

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
