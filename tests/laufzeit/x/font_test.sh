#!/usr/bin/env bash
# Letters as the platform draws them: the marks above capitals inside
# Label8, bold strokes about a pixel wider than the same text drawn regular,
# autosized labels as wide as designed with the bitmap face of fonts-wine,
# and about as wide without its faces.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib.sh"
need_tools xdotool xprop xwininfo import convert identify
[ -n "${MUSTER:-}" ] || fail "MUSTER not set"
use_display "$1"
trap 'kill "${PID:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
work=$(mktemp -d)

close() {
  kill "$PID"
  wait "$PID" 2>/dev/null || true
}

# The marks above capitals are drawn inside Label8, not cut.
expect_marks_in_label8

# Each bold text of the notice against the same text drawn regular by the
# sample form, at the same place: strokes about a pixel wider.
declare -A designed=([1]=488 [2]=416 [3]=486)
check_bold() {
  local suffix=$1 slack=$2
  start "Hallo"
  shot_dark "$work/label1$suffix.png" 24 200 510 20
  shot_dark "$work/label2$suffix.png" 24 232 510 13
  shot_dark "$work/label3$suffix.png" 24 248 510 13
  shot_dark "$work/ok$suffix.png" 262 280 30 18
  close
  PROGRAM=$MUSTER TITLE=Muster start
  shot_dark "$work/regular1$suffix.png" 24 200 510 20
  shot_dark "$work/regular2$suffix.png" 24 232 510 13
  shot_dark "$work/regular3$suffix.png" 24 248 510 13
  shot_dark "$work/regular_ok$suffix.png" 24 280 30 18
  shot_dark "$work/ground1$suffix.png" 0 8 537 20
  shot_dark "$work/ground2$suffix.png" 0 40 537 13
  shot_dark "$work/ground3$suffix.png" 0 64 537 13
  close
  local name
  for name in 1 2 3; do
    expect_bolder "label$name$suffix" "$work/label$name$suffix.png" "$work/regular$name$suffix.png"
  done
  expect_bolder "ok$suffix" "$work/ok$suffix.png" "$work/regular_ok$suffix.png"
  # Autosized labels as wide as designed, within SLACK pixels: the sample
  # form's bold labels on their grey ground show the widths they take. The
  # notice's texts stay whole in its window.
  local w x
  for name in 1 2 3; do
    expect_designed_width "label$name$suffix" "$work/ground$name$suffix.png" "${designed[$name]}" "$slack"
    read -r w _ x _ < <(dark_box "$work/label$name$suffix.png")
    [ $((24 + x + w)) -le 537 ] || fail "label$name$suffix: text cut at the window's edge"
  done
}
check_bold "" 2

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
HOME=$work/home check_bold "-aliased" 20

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
  check_bold "-fallback" 20
elif under_ci; then
  fail "no mount namespace to hide the faces of fonts-wine in"
else
  echo "skipped without the faces of fonts-wine: no mount namespace" >&2
fi
echo "ok"
