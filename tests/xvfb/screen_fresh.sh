#!/usr/bin/env bash
# Dorvik under Xvfb: after a command the screen is what a fresh paint of the
# drawing shows (made by resizing the window away and back), pixel for pixel:
#  - a text with a tab, typed into the text dialog, placed, zoomed out (its
#    tab stop stays 80 pixels on), moved with Edit > Move, deleted with
#    Edit > Delete, then View > Redraw: nothing of the text stays behind;
#  - on the sample model, Connection > Creating through three contacts,
#    ended with the right button away from the last one: no rubber band and
#    nothing under the new connection stays on the screen.
# Usage: tests/xvfb/screen_fresh.sh [build folder]
# Exit 0 passed, 1 failed, 77 skipped (no xvfb-run, xdotool, ImageMagick or
# Python's PIL).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$here/xvfb_lib.sh"
if [ "${1:-}" != --inside ] && ! /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  echo "screen_fresh: skipped, python3-pil is not installed"
  exit 77
fi
xvfb_start screen_fresh "xdotool import" "$@"

build=$2
xvfb_workspace

fail() {
  import -window root "$work/failed.png" 2>/dev/null || true
  echo "screen_fresh: FAILED: $*"
  exit 1
}

measure() { /usr/bin/python3 "$here/picture.py" "$@"; }
shot() { sleep 0.8; import -window root "$work/$1.png"; }
click() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool click "${3:-1}"
  sleep 0.5
}
# A fresh paint of the whole window: away to another size and back.
repaint_whole() {
  xdotool windowsize "$main" 900 650
  sleep 0.8
  xdotool windowsize "$main" 1024 720
  sleep 0.5
}
# The screen now against a fresh paint of it, inside the drawing area.
expect_fresh() {
  xdotool mousemove 1275 795
  shot "$1"
  repaint_whole
  shot "$1-fresh"
  local differ
  differ=$(measure changed "$work/$1.png" "$work/$1-fresh.png" 0 60 1010 680)
  [ "$differ" = 0 ] || fail "$2: the screen differs from a fresh paint in $differ pixels"
  echo "screen_fresh: $2: the screen equals a fresh paint"
}

# The menus by their place on the menu bar (menu and drag: xvfb_lib.sh).
FILE=20 VIEW=59 DRAW=164 EDIT=253

xvfb_start_dorvik

# ---- a text with a tab, deleted, then View > Redraw --------------------------------
menu $FILE 0 # NewPelmora
xdotool key Return 2>/dev/null || true
sleep 0.5
# Draw > Text > Textout: the text dialog, "R1<tab>10k" typed into it.
xdotool mousemove $DRAW 8 click 1
sleep 0.5
xdotool key Down Down Down Down Down Down Down Down Down Right Return
dialog=$(window "Dialog:text") || fail "Draw > Text > Textout did not open the text dialog"
xdotool windowfocus "$dialog" 2>/dev/null || true
sleep 0.3
xdotool type --delay 30 "R1"
xdotool key Tab
xdotool type --delay 30 "10kW"
sleep 0.2
# OK, the left one of the two buttons at the dialog's foot.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
click $((X + WIDTH / 4)) $((Y + HEIGHT - 22))
gone "Dialog:text" || fail "the text dialog did not close"
click 300 300
# Zoomed out twice: the text's cell shrinks, its tab stop stays 80 pixels on.
menu $VIEW 2
menu $VIEW 2
xdotool mousemove 1275 795
shot text
box=$(measure box "$work/text.png" ink 10 280 285 460)
[ "$box" != none ] || fail "the text was not placed"
read -r tx1 ty1 tx2 ty2 <<<"$box"
[ $((tx2 - tx1)) -gt 60 ] || fail "the text with a tab is only $((tx2 - tx1)) pixels wide"
# Edit > Move: the text picked on its first characters and moved 40 pixels
# right and 30 down, repainted round its old and new place only.
menu $EDIT 1
click $((tx1 + 2)) $((ty2 - 1))
drag 150 400 190 430
expect_fresh moved "Edit > Move of a text with a tab"
tx1=$((tx1 + 40)) tx2=$((tx2 + 40)) ty1=$((ty1 + 30)) ty2=$((ty2 + 30))
# Edit > Delete on the text's first characters, answered OK.
menu $EDIT 7
click $((tx1 + 2)) $((ty2 - 1))
question=$(window DELETE) || fail "Edit > Delete asked nothing"
xdotool windowfocus "$question" 2>/dev/null || true
sleep 0.3
xdotool key Return
gone DELETE || fail "the question did not close"
sleep 0.5
xdotool mousemove 1275 795
shot deleted
left=$(measure count "$work/deleted.png" ink $((tx1 - 5)) $((ty1 - 5)) $((tx2 + 5)) $((ty2 + 5)))
[ "$left" = 0 ] || fail "after Edit > Delete $left dark pixels of the text stay"
menu $VIEW 4 # Redraw
expect_fresh redraw "Edit > Delete of a text with a tab, then View > Redraw"

# ---- Connection > Creating ended with the right button --------------------------------
# A new start of the editor, the sample model opened (its regime
# confirmed), View > All.
kill "$pid"
wait "$pid" 2>/dev/null || true
pid=
xvfb_start_dorvik
xdotool mousemove $FILE 8 click 1
sleep 0.5
xdotool key Down Down Down Return
sleep 1.5
xdotool type --delay 20 "Samples/Astable/Astable.i"
sleep 0.5
xdotool key Return
sleep 1.5
xdotool key Return
sleep 1
menu $VIEW 5
xdotool mousemove 1275 795
shot model
[ "$(measure count "$work/model.png" dark 100 60 900 680)" -gt 500 ] || fail "the sample model did not open"
# Connection > Creating from a resistor's contact to the other resistor's
# and on to a third, then the right button away from the last one.
xdotool key alt+n
sleep 0.5
xdotool key r
sleep 0.7
for p in "290 205" "778 205" "519 548"; do
  read -r x y <<<"$p"
  xdotool mousemove $((x + 30)) $((y + 20))
  sleep 0.15
  xdotool mousemove $((x + 10)) $((y + 5))
  sleep 0.15
  click "$x" "$y"
done
for i in 1 2 3 4; do xdotool mousemove $((519 + 40 * i)) $((548 - 25 * i)); sleep 0.15; done
xdotool click 3
sleep 0.8
xdotool mousemove 1275 795
shot connected
# The new connection shows between the two resistors.
[ "$(measure changed "$work/model.png" "$work/connected.png" 420 200 760 210)" -gt 100 ] ||
  fail "Connection > Creating drew no connection"
expect_fresh connection "Connection > Creating ended with the right button"

if grep -q "QPainter" "$work/dorvik.log"; then fail "a painter complained: $(grep -m1 QPainter "$work/dorvik.log")"; fi
echo "screen_fresh: passed"
