# Helpers for the tests that run Laufzeit under a real X server.
# Expects LAUFZEIT (the program) and, once started, the server's state file.
# One notice runs at a time: start sets PID and WIN to its process and
# window, which the helpers below act on, and finish waits for it to end.

. "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
. "$(dirname "${BASH_SOURCE[0]}")/../../support/run_ledger.sh"

# start_xvfb: an X server on a free display, at 96 dpi, kept over client
# disconnects, its screen XVFB_SCREEN (default 1024x768). Sets DISPLAY and
# XVFB_PID, which the run's ledger lists.
start_xvfb() {
  local fifo number
  fifo=$(mktemp -u)
  ledger_note dir "$fifo"
  mkfifo "$fifo"
  # -displayfd picks a free display number and reports it once ready.
  Xvfb -displayfd 3 -noreset -dpi 96 -screen 0 "${XVFB_SCREEN:-1024x768}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  ledger_process "$XVFB_PID"
  if ! read -r -t 10 number <"$fifo"; then
    rm -f "$fifo"
    kill "$XVFB_PID" 2>/dev/null || true
    fail "Xvfb did not start"
  fi
  rm -f "$fifo"
  export DISPLAY=:$number
}

# use_display STATE_FILE: joins the server started by xserver.sh.
use_display() {
  [ -f "$1" ] || fail "no X server: $1 missing"
  . "$1"
}

# start ARGS...: runs Laufzeit (or $PROGRAM, whose window is titled $TITLE)
# and waits until its window is shown and has the focus, for START_TRIES
# tenths of a second (default 100). Sets PID and WIN.
start() {
  "${PROGRAM:-$LAUFZEIT}" "$@" &
  PID=$!
  WIN=""
  for _ in $(seq "${START_TRIES:-100}"); do
    WIN=$(xdotool search --onlyvisible --name "^${TITLE:-Laufzeit}\$" 2>/dev/null | head -n 1) || true
    if [ -n "$WIN" ] && xprop -id "$WIN" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_FOCUSED; then
      return 0
    fi
    sleep 0.1
  done
  fail "no focused ${TITLE:-Laufzeit} window"
}

# finish WHAT: waits for the notice to end, which it must do with exit code
# 0; WHAT names the action that ended it in the failure.
finish() {
  local code=0
  for _ in $(seq 50); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$PID" 2>/dev/null; then
    kill "$PID"
    wait "$PID" 2>/dev/null || true
    fail "$1: Laufzeit still running"
  fi
  wait "$PID" || code=$?
  [ "$code" = 0 ] || fail "$1: exit code $code"
}

# Top left corner of the client area on the screen: "X Y".
client_origin() {
  xwininfo -id "$WIN" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}

# click X Y: a mouse click at X, Y of the client area. What it does is
# waited for by the caller.
click() {
  local ox oy
  read -r ox oy < <(client_origin)
  xdotool mousemove $((ox + $1)) $((oy + $2)) click 1
}

# title: the window's title as the window manager shows it.
title() { xprop -id "$WIN" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//'; }

# wait_for_title TEXT: waits up to 5 seconds for the title to become TEXT.
wait_for_title() {
  for _ in $(seq 50); do
    [ "$(title)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "title: $(title), not $1"
}

# scale N [DPI]: N pixels of the 96-dpi design on a screen of DPI (default
# 96), rounded as the class library's MulDiv rounds: halves away from zero.
scale() { echo $((($1 * ${2:-96} * 2 + 96) / 192)); }

# label8 [DPI]: "X Y W H" of Label8 on a screen of DPI: designed 497 x 16
# at 24,168 of the client area, its edges scaled.
label8() {
  local x y
  x=$(scale 24 "${1:-96}") y=$(scale 168 "${1:-96}")
  echo "$x $y $(($(scale 521 "${1:-96}") - x)) $(($(scale 184 "${1:-96}") - y))"
}

# shot_label8 FILE [DPI]: shot_red of Label8.
shot_label8() {
  # shellcheck disable=SC2046
  shot_red "$1" $(label8 "${2:-96}")
}

# shot FILE X Y W H: a screenshot of a rectangle of the client area.
shot() {
  local file=$1 x=$2 y=$3 w=$4 h=$5 ox oy
  read -r ox oy < <(client_origin)
  import -window root -crop "${w}x${h}+$((ox + x))+$((oy + y))" +repage "$file"
}

# shot_red FILE X Y W H: like shot, but gives a slow repaint a few seconds
# to bring red text into the rectangle. The caller checks what it got.
shot_red() {
  for _ in $(seq 30); do
    shot "$@"
    [ "$(red_count "$1")" != 0 ] && return 0
    sleep 0.1
  done
}

# red_mask FILE: the image with red pixels white and all others black.
red_mask() {
  convert "$1" -alpha off -fuzz 25% -fill black +opaque red -fill white -opaque red "${@:2}"
}

# red_box FILE: bounding box "W H X Y" of the red pixels, or "0 0 0 0".
red_box() {
  # A black frame, so that red at an edge is not taken for background.
  local box w h x y
  box=$(red_mask "$1" -bordercolor black -border 1 -format '%@' info: | sed 's/[x+]/ /g')
  read -r w h x y <<<"$box"
  if [ "$(red_count "$1")" = 0 ]; then echo "0 0 0 0"; else echo "$w $h $((x - 1)) $((y - 1))"; fi
}

# red_count FILE: how many pixels are red.
red_count() {
  red_mask "$1" -format '%[fx:int(mean*w*h+0.5)]\n' info:
}

# shot_dark FILE X Y W H: like shot, once the rectangle holds pixels darker
# than mid grey (text in black) and is not mostly dark, as a window not yet
# painted is; for ten seconds at most (an emulated Wine paints slowly).
shot_dark() {
  for _ in $(seq 100); do
    shot "$@"
    [ "$(convert "$1" -colorspace gray -threshold 50% -negate -format '%[fx:mean > 0 && mean < 0.5]' info:)" = 1 ] &&
      return 0
    sleep 0.1
  done
}

# dark_box FILE: "W H X Y" of the pixels darker than mid grey.
dark_box() {
  convert "$1" -colorspace gray -threshold 50% -negate -bordercolor black -border 1 -format '%@' info: |
    sed 's/[x+]/ /g' | awk '{ print $1, $2, $3 - 1, $4 - 1 }'
}

# stroke FILE: mean length of the horizontal runs of pixels darker than mid
# grey, the width of a vertical stroke.
stroke() {
  convert "$1" -colorspace gray -threshold 50% -compress none pbm:- | awk '
    NR > 2 { for (i = 1; i <= NF; i++) { if ($i == 1) { run++ } else if (run) { sum += run; n++; run = 0 } }
             if (run) { sum += run; n++; run = 0 } }
    END { printf "%.2f\n", n ? sum / n : 0 }'
}

# expect_bolder NAME BOLD REGULAR: the strokes in screenshot BOLD are about
# a pixel wider than in REGULAR, the same text drawn regular.
expect_bolder() {
  local bold regular
  bold=$(stroke "$2") regular=$(stroke "$3")
  echo "$1: strokes $bold pixels, regular $regular"
  awk -v b="$bold" -v r="$regular" 'BEGIN { exit !(b - r >= 0.6 && b - r <= 2) }' ||
    fail "$1: strokes $bold pixels wide, drawn regular $regular"
}

# expect_centred FILE SLACK: red text in FILE, a screenshot of the red line,
# centred to within SLACK pixels.
expect_centred() {
  local w x l r
  read -r w _ x _ < <(red_box "$1")
  [ "$w" -gt 20 ] || fail "no red text in Label8"
  l=$x r=$(($(identify -format '%w' "$1") - x - w))
  [ $((l - r)) -le "$2" ] && [ $((r - l)) -le "$2" ] || fail "text not centred, margins $l $r"
}

# expect_cut FILE: red text in FILE, a screenshot of the red line, reaching
# both its edges.
expect_cut() {
  local w x width
  read -r w _ x _ < <(red_box "$1")
  width=$(identify -format '%w' "$1")
  [ "$x" -le 3 ] && [ $((x + w)) -ge $((width - 3)) ] || fail "too wide a text spans $x..$((x + w)) of $width"
}

# expect_logo: the logo is drawn at its place, 24,8 of the client area.
expect_logo() {
  local file spread
  file=$(mktemp --suffix=.png)
  shot "$file" 24 8 198 100
  spread=$(convert "$file" -colorspace gray -format '%[fx:standard_deviation]' info:)
  rm -f "$file"
  awk -v s="$spread" 'BEGIN { exit !(s > 0.1) }' || fail "logo region blank (deviation $spread)"
}

# keep_window NAME: when SCREENSHOT_DIR is set, a screenshot of the window
# with its frame as NAME.png there, for the README (tools/update-screenshots).
keep_window() {
  [ -n "${SCREENSHOT_DIR:-}" ] || return 0
  local cx cy w h left right top bottom
  read -r cx cy < <(client_origin)
  read -r w h < <(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
  read -r left right top bottom < <(xprop -id "$WIN" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  mkdir -p "$SCREENSHOT_DIR"
  import -window root -crop "$((w + left + right))x$((h + top + bottom))+$((cx - left))+$((cy - top))" +repage \
    "$SCREENSHOT_DIR/$1.png"
}

# close_by_enter: Enter presses OK; the program ends with code 0.
close_by_enter() {
  xdotool key Return
  finish "Enter"
}

# ground_box FILE: "W H X Y" of the pixels not white: a label's grey ground
# with its text.
ground_box() {
  convert "$1" -colorspace gray -threshold 90% -negate -bordercolor black -border 1 -format '%@' info: |
    sed 's/[x+]/ /g' | awk '{ print $1, $2, $3 - 1, $4 - 1 }'
}

# expect_designed_width NAME FILE WIDTH SLACK: FILE, a row of the sample
# form from the client area's left edge, shows an autosized label on its
# grey ground at 24, WIDTH pixels wide within SLACK.
expect_designed_width() {
  local w x
  read -r w _ x _ < <(ground_box "$2")
  echo "$1: $w wide at $x, designed $3"
  [ "$x" = 24 ] && [ $(($3 - w)) -le "$4" ] && [ $((w - $3)) -le "$4" ] ||
    fail "$1: $w pixels wide at $x, designed $3 at 24"
}

# expect_marks_in_label8: the marks above capitals are drawn inside Label8
# (16 pixels, font -13): they reach above the same capitals without marks.
expect_marks_in_label8() {
  local dir plain_top marks_top marks_height
  dir=$(mktemp -d)
  start "AOUEA"
  shot_label8 "$dir/plain.png"
  close_by_enter
  start "ÄÖÜÉÅ"
  shot_label8 "$dir/marks.png"
  close_by_enter
  read -r _ _ _ plain_top < <(red_box "$dir/plain.png")
  read -r _ marks_height _ marks_top < <(red_box "$dir/marks.png")
  rm -rf "$dir"
  [ "$marks_height" -gt 0 ] || fail "no text in Label8"
  [ $((plain_top - marks_top)) -ge 2 ] ||
    fail "marks above capitals cut: capitals from row $plain_top, with marks from row $marks_top"
}

# expect_label8_breaks_and_tabs: a line break starts a new line, below
# Label8's one line and so cut off: the same as the first line alone. A tab
# moves on to the next tab stop, drawing nothing: the same letters as
# without it, farther apart.
expect_label8_breaks_and_tabs() {
  local dir text diff close_w tab_w
  dir=$(mktemp -d)
  start "Hallo"
  shot_label8 "$dir/line.png"
  close_by_enter
  for text in $'Hallo\nWelt' $'Hallo\r\nWelt'; do
    start "$text"
    shot_label8 "$dir/lines.png"
    close_by_enter
    diff=$(compare -metric AE "$dir/line.png" "$dir/lines.png" null: 2>&1) || true
    [ "$diff" = 0 ] || fail "a line break shown in Label8 ($diff pixels differ from the first line alone)"
  done
  start "HH"
  shot_label8 "$dir/close.png"
  close_by_enter
  start $'H\tH'
  shot_label8 "$dir/tab.png"
  close_by_enter
  read -r close_w _ < <(red_box "$dir/close.png")
  read -r tab_w _ < <(red_box "$dir/tab.png")
  [ "$(red_count "$dir/tab.png")" = "$(red_count "$dir/close.png")" ] && [ "$tab_w" -ge $((close_w + 20)) ] ||
    fail "tab not expanded: $(red_count "$dir/tab.png") red pixels over $tab_w, without it $(red_count "$dir/close.png") over $close_w"
  rm -rf "$dir"
}

# expect_cut_in_label8 [DPI]: the started window shows a text too wide for
# Label8 on a screen of DPI: red up to both edges, and nothing beside them.
expect_cut_in_label8() {
  local dir part x y w h
  read -r x y w h < <(label8 "${1:-96}")
  dir=$(mktemp -d)
  shot_label8 "$dir/long.png" "${1:-96}"
  expect_cut "$dir/long.png"
  shot "$dir/beside.png" $((x - 10)) "$y" 10 "$h"
  shot "$dir/after.png" $((x + w)) "$y" 10 "$h"
  for part in beside after; do
    [ "$(red_count "$dir/$part.png")" = 0 ] || fail "red text outside Label8 ($part)"
  done
  rm -rf "$dir"
}

# close_window: the window manager's close; the program ends with code 0.
close_window() {
  wmctrl -i -c "$WIN"
  finish "close request"
}

# expect_bold_texts DIR SLACK: each bold text of the notice ($LAUFZEIT)
# against the same text drawn regular by the sample form ($MUSTER) at the
# same size and place: strokes about a pixel wider. The sample form's bold
# labels on their grey ground show the widths autosized labels take: as
# designed, within SLACK pixels. The notice's texts stay whole in its
# window.
expect_bold_texts() {
  local dir=$1 slack=$2 name w x
  local -A designed=([Label1]=488 [Label2]=416 [Label3]=486)
  local -A row=([Label1]="200 20" [Label2]="232 13" [Label3]="248 13")
  local -A ground=([Label1]="8 20" [Label2]="40 13" [Label3]="64 13")
  start "Hallo"
  for name in Label1 Label2 Label3; do
    # shellcheck disable=SC2086
    shot_dark "$dir/bold-$name.png" 24 ${row[$name]%% *} 510 ${row[$name]#* }
  done
  shot_dark "$dir/bold-Button1.png" 262 280 30 18
  close_window
  PROGRAM=$MUSTER TITLE=Muster start
  for name in Label1 Label2 Label3; do
    # shellcheck disable=SC2086
    shot_dark "$dir/regular-$name.png" 24 ${row[$name]%% *} 510 ${row[$name]#* }
    # shellcheck disable=SC2086
    shot_dark "$dir/ground-$name.png" 0 ${ground[$name]%% *} 537 ${ground[$name]#* }
  done
  shot_dark "$dir/regular-Button1.png" 24 280 30 18
  close_window
  for name in Label1 Label2 Label3 Button1; do
    expect_bolder "$name" "$dir/bold-$name.png" "$dir/regular-$name.png"
  done
  for name in Label1 Label2 Label3; do
    expect_designed_width "$name" "$dir/ground-$name.png" "${designed[$name]}" "$slack"
    read -r w _ x _ < <(dark_box "$dir/bold-$name.png")
    [ $((24 + x + w)) -le 537 ] || fail "$name: text cut at the window's edge"
  done
}
