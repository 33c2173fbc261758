#!/usr/bin/env bash
# Letters as the platform draws them: the marks above capitals inside
# Label8, bold strokes about a pixel wider than the same text drawn regular,
# autosized labels as wide as designed with the bitmap face of fonts-wine,
# and about as wide without its faces.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_tools xdotool xprop xwininfo wmctrl import convert identify
[ -n "${MUSTER:-}" ] || fail "MUSTER not set"
use_display "$1"
trap 'kill "${PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
work=$(mktemp -d)

# The marks above capitals are drawn inside Label8, not cut.
expect_marks_in_label8

# Bold as the platform draws it, and the widths designed.
expect_bold_texts "$work" 2

# A user's fontconfig setup that sends "MS Sans Serif" to another face: the
# bitmap face's metrics are not applied to that face (its texts would run
# out of the window); the stand-in for the other sizes draws them.
mkdir -p "$work/home/.config/fontconfig"
cat >"$work/home/.config/fontconfig/fonts.conf" <<'EOF'
<?xml version="1.0"?>
<fontconfig>
  <match target="pattern">
    <test name="family"><string>MS Sans Serif</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
</fontconfig>
EOF
HOME=$work/home expect_bold_texts "$work" 20

# Without the faces of fonts-wine (hidden by an empty folder in a mount
# namespace of its own), the texts keep their widths all the same.
if unshare -m --propagation private true 2>/dev/null; then
  mkdir "$work/empty"
  # Each program started through a script that hides the folder first.
  for program in LAUFZEIT MUSTER; do
    printf '#!/bin/sh\nexec unshare -m --propagation private sh -c "mount --bind %s /usr/share/wine/fonts && exec %s \\"\\$@\\"" sh "$@"\n' \
      "$work/empty" "${!program}" >"$work/$program"
    chmod +x "$work/$program"
    declare "$program=$work/$program"
  done
  expect_bold_texts "$work" 20
elif under_ci; then
  fail "no mount namespace to hide the faces of fonts-wine in"
else
  echo "skipped without the faces of fonts-wine: no mount namespace" >&2
fi
echo "ok"
