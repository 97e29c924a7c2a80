#!/usr/bin/env bash
# Dorvik under Xvfb, the sample model's traces kept in the view they were
# routed in, driven with the mouse and the keyboard as a user would. With a
# 300 x 300 board size so that the scheme fits: File > Open of the sample
# (filter Model), ViewScheme > PrincScheme, Vesksir > direct > withoutsort,
# ViewScheme > Plata: the board shows no trace. File > Save as Gerber of the
# board; File > Close, Save into the model's own file; File > Open of it: the
# board shows no trace, its Gerber export (read back by gerbv) holds no more
# strokes than the board's before, and routecheck on the saved folder finds
# no violation. Then on a routed board, ViewScheme >
# PrincScheme and Edit > Undo: every trace pixel is back, also after View >
# Redraw.
# Usage: tests/xvfb/routed_view.sh [build folder]; ORV_XVFB_OUT=folder keeps
# the screenshots.
# Exit 0 passed, 1 failed, 77 skipped (no xvfb-run, xdotool, ImageMagick,
# gerbv or Python's PIL).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$here/xvfb_lib.sh"
if [ "${1:-}" != --inside ] && ! /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  echo "routed_view: skipped, python3-pil is not installed"
  exit 77
fi
xvfb_start routed_view "xdotool import gerbv" "$@"

build=$2
xvfb_workspace

fail() {
  echo "routed_view: FAILED: $*"
  import -window root "$work/failed.png" 2>/dev/null || true
  exit 1
}

shot() { sleep 0.8; import -window root "$work/$1.png"; }
# Red pixels of the first picture that the second does not show red.
lost_red() {
  /usr/bin/python3 - "$work/$1.png" "$work/$2.png" <<'EOF'
import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert("RGB").load()
b = Image.open(sys.argv[2]).convert("RGB").load()
red = lambda c: c[0] > 200 and c[1] < 80 and c[2] < 80
print(sum(1 for y in range(62, 680) for x in range(1, 1008) if red(a[x, y]) and not red(b[x, y])))
EOF
}
caption() { xdotool getwindowname "$main"; }
# Answers the box or dialog of this title with these keys.
answer() {
  local box
  box=$(window "$1") || fail "no window \"$1\" ($3)"
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  sleep 0.3
  xdotool key $2
  gone "$1" || fail "\"$1\" stayed open ($3)"
  sleep 0.5
}
no_box() {
  if xdotool search --onlyvisible --name "^Dorvik\$" >/dev/null 2>&1; then
    import -window root "$work/unexpected-box.png" 2>/dev/null || true
    fail "a message came after $1"
  fi
}
# Strokes (D01) of a Gerber file as gerbv reads it, written out again by gerbv.
strokes() {
  timeout 60 gerbv -x rs274x -o "$work/$2.gbx" "$1" >/dev/null 2>"$work/$2.err" || fail "gerbv cannot read $1"
  [ ! -s "$work/$2.err" ] || fail "gerbv on $1 says: $(head -c 300 "$work/$2.err")"
  grep -o 'D01\*' "$work/$2.gbx" | wc -l
}

# The menus by their place on the menu bar (menu: xvfb_lib.sh).
FILE=20 VIEW=59 EDIT=253 VESK=300 VSCH=456

mkdir -p "$work/user"
cp -r "$build/start/Samples/Astable" "$work/user/Astable"
own="$work/user/Astable/Astable.i"
xvfb_start_dorvik
printf '  300.00  300.00\r\n' >"$start/Gabar"

open_model() {
  menu $FILE 2
  window Open >/dev/null || fail "File > Open showed no dialog"
  xdotool type --delay 20 "$1"
  xdotool key Return
  sleep 1.5
  answer Dorvik Return "Regime - MODEL"
  [ "$(caption)" = "$1            MODEL" ] || fail "the model's caption after Open is \"$(caption)\""
}
route() {
  xdotool mousemove $VESK 8 click 1
  sleep 0.7
  xdotool key Down Down Right
  sleep 0.5
  xdotool key Down Down Return
  sleep 3
  answer Dorvik Return "the router's report ($1)"
  [ -f "$start/Model/S0001.I" ] || fail "the router left no result ($1)"
}
# File > Save as with the filter chosen by its first letter in the dialog's
# filter box.
save_as() {
  menu $FILE 11
  window Save >/dev/null || fail "File > Save as showed no dialog"
  sleep 0.5
  xdotool type --delay 20 "$1"
  xdotool key Tab
  sleep 0.3
  xdotool type "$2"
  sleep 0.3
  xdotool key shift+Tab
  sleep 0.3
  xdotool key Return
  sleep 1.5
  gone Save || fail "the save dialog stayed open for $1"
  # The Gerber says which texts it left out.
  if xdotool search --onlyvisible --name "^Dorvik\$" >/dev/null 2>&1; then answer Dorvik Return "the export's note"; fi
}

open_model "$own"
menu $VSCH 1
sleep 1
route scheme
shot scheme-routed
routed=$(red scheme-routed)
[ "$routed" -gt 500 ] || fail "the scheme's traces are not on the screen ($routed pixels)"
[ "$(cat "$start/Model/Routview.dat")" = S ] || fail "the run's view is not kept beside its results"

menu $VSCH 0
sleep 1.5
no_box "Plata"
shot board
[ "$(red board)" -eq 0 ] || fail "the board shows $(red board) pixels of the scheme's traces"
save_as "$work/board.gbr" G
[ -f "$work/board.gbr" ] || fail "the board's Gerber was not written"
board_strokes=$(strokes "$work/board.gbr" board)

# Close: "Save changes?" Save into the model's own file.
menu $FILE 13
answer Dorvik Return "Save changes?"
window Save >/dev/null || fail "Save showed no save dialog"
xdotool key Return
sleep 1
answer Save alt+y "Replace?"
sleep 1
[ "$(caption)" = Orvalen ] || fail "after Close the caption is \"$(caption)\""
[ "$(cat "$work/user/Astable/Routview.dat")" = S ] || fail "the saved model does not keep the run's view"

open_model "$own"
menu $VIEW 5 # View > All
sleep 1
shot reopened
[ "$(red reopened)" -eq 0 ] || fail "the reopened board shows $(red reopened) pixels of the scheme's traces"
save_as "$work/reopened.gbr" G
[ -f "$work/reopened.gbr" ] || fail "the reopened board's Gerber was not written"
reopened_strokes=$(strokes "$work/reopened.gbr" reopened)
[ "$reopened_strokes" -eq "$board_strokes" ] ||
  fail "the reopened board's Gerber holds $reopened_strokes strokes, the board's $board_strokes"

cp "$start/Gabar" "$work/user/Astable/Gabar"
"$build/start/routecheck" "$work/user/Astable" >"$work/routecheck.txt" 2>&1 || true
grep -q '^violations 0$' "$work/routecheck.txt" || fail "routecheck: $(tr '\n' ' ' <"$work/routecheck.txt")"

# Back in the scheme, its traces come back; routed on the board, a switch to
# the scheme undone shows every trace pixel of the board again.
menu $VSCH 1
sleep 1.5
shot scheme-again
[ "$(red scheme-again)" -gt 500 ] || fail "the scheme's traces did not come back ($(red scheme-again) pixels)"
menu $VSCH 0
sleep 1.5
route board
menu $VIEW 5 # View > All, as Undo shows a view it brings back
sleep 1
shot board-routed
board_routed=$(red board-routed)
[ "$board_routed" -gt 500 ] || fail "the board's traces are not on the screen ($board_routed pixels)"
menu $VSCH 1
sleep 1.5
menu $EDIT 0 # Edit > Undo
sleep 1.5
shot undone
[ "$(lost_red board-routed undone)" -eq 0 ] ||
  fail "Undo of PrincScheme shows $(red undone) trace pixels, $(lost_red board-routed undone) of $board_routed missing"
menu $VIEW 4 # View > Redraw
sleep 1
shot redrawn
[ "$(lost_red board-routed redrawn)" -eq 0 ] ||
  fail "View > Redraw after the Undo lost $(lost_red board-routed redrawn) of $board_routed trace pixels"
echo "routed_view: the scheme's traces stayed in the scheme through Save, Close and Open (Gerber $board_strokes strokes, routecheck clean); Undo of PrincScheme showed all $board_routed trace pixels: passed"
