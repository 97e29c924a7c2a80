#!/usr/bin/env bash
# Dorvik under Xvfb, driven with the mouse as a new user would, and the
# screen measured in screenshots:
#  - a circle dragged with Draw > Circle is round (width and height of its
#    picture within 2 %) on the whole sheet, after a zoom window and after
#    View > All (then Zoom -, so that it lies well inside the window);
#  - Edit > Delete on it opens exactly one question window, with the circle
#    in the highlight colour behind it, and no painter complains on stderr;
#  - turning the grid on paints nothing outside the drawing area: the tool
#    bar and the scroll bars keep every pixel, and no grid line shows on the
#    status bar;
#  - while Move-uzel drags a polyline's node the polyline stays on the screen.
# Usage: tests/xvfb/screen_view.sh [build folder]
# Exit 0 passed, 1 failed, 77 skipped (no xvfb-run, xdotool, ImageMagick or
# Python's PIL).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != --inside ]; then
  build=$(realpath -m "${1:-build}")
  for tool in xvfb-run xdotool import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "screen_view: skipped, $tool is not installed"
      exit 77
    fi
  done
  if ! /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
    echo "screen_view: skipped, python3-pil is not installed"
    exit 77
  fi
  if [ ! -x "$build/start/dorvik" ]; then
    echo "screen_view: skipped, $build/start/dorvik is not built"
    exit 77
  fi
  exec timeout 240 xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside "$build" </dev/null
fi

build=$2
work=$(mktemp -d /tmp/orv_xvfb_XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  # ORV_XVFB_OUT=folder keeps the screenshots for a look at a failure.
  if [ -n "${ORV_XVFB_OUT:-}" ]; then mkdir -p "$ORV_XVFB_OUT" && cp "$work"/*.png "$work"/*.log "$ORV_XVFB_OUT"/ 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "screen_view: FAILED: $*"
  exit 1
}

measure() { /usr/bin/python3 "$here/picture.py" "$@"; }
shot() { sleep 0.6; import -window root "$work/$1.png"; }

# window, gone, menu, drag and the start, shared with the other scripts.
. "$here/xvfb_lib.sh"

# The menus by their place on the menu bar.
FILE=20 VIEW=59 DRAW=164 EDIT=253

click() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool click "${3:-1}"
  sleep 0.5
}

# The picture of KIND inside the rectangle must be round: width and height
# within 2 % of each other.
round() {
  local name=$1 kind=$2
  shift 2
  local box
  box=$(measure box "$work/$name.png" "$kind" "$@")
  [ "$box" != none ] || fail "$name: no $kind circle inside $*"
  read -r x1 y1 x2 y2 <<<"$box"
  local w=$((x2 - x1 + 1)) h=$((y2 - y1 + 1))
  echo "screen_view: $name: the circle shows ${w} x ${h} pixels"
  [ "$w" -ge 40 ] || fail "$name: the circle is only $w pixels wide"
  [ $((100 * (w > h ? w - h : h - w))) -le $((2 * (w > h ? w : h))) ] || fail "$name: the circle is $w x $h, not round"
  last_w=$w
}

xvfb_start_dorvik

# File > NewPelmora, then the picture before anything is drawn.
menu $FILE 0
xdotool key Return 2>/dev/null || true
sleep 0.5
xdotool mousemove 1275 795
shot empty

# ---- round circles --------------------------------------------------------------
menu $DRAW 4
drag 300 300 400 300
xdotool mousemove 1275 795
shot circle
round circle dark 150 150 650 450
[ "$last_w" -ge 196 ] && [ "$last_w" -le 206 ] || fail "the circle dragged to a radius of 100 pixels is $last_w wide"

# ---- Delete asks once, the pick shown ------------------------------------------------
menu $EDIT 7
click 400 300
question=$(window DELETE) || fail "Edit > Delete asked nothing"
sleep 0.8
shot question
count=$(xdotool search --onlyvisible --name '^DELETE$' | wc -l)
[ "$count" = 1 ] || fail "Edit > Delete shows $count question windows"
round question olive 150 150 650 450
xdotool windowfocus "$question" 2>/dev/null || true
xdotool key Escape
gone DELETE || fail "Cancel did not close the question"
sleep 0.5
[ "$(xdotool search --onlyvisible --name '^DELETE$' | wc -l)" = 0 ] || fail "a second question came up after Cancel"
xdotool mousemove 1275 795
shot kept
round kept dark 150 150 650 450
if grep -q "QPainter" "$work/dorvik.log"; then fail "a painter complained: $(grep -m1 QPainter "$work/dorvik.log")"; fi

# ---- a zoom window far wider than high -----------------------------------------------
menu $VIEW 0
drag 150 200 650 400
xdotool mousemove 1275 795
shot zoomed
round zoomed dark 5 60 1005 680

# ---- View > All, then Zoom - -------------------------------------------------------------
menu $VIEW 5
menu $VIEW 2
xdotool mousemove 1275 795
shot all
# The sheet's left edge may show at the far left: the circle lies round the
# middle of the drawing area (the window is 1024 x 720).
round all dark 275 170 735 570

# ---- the grid paints only inside the drawing area ------------------------------------
menu $VIEW 3 # Original: the whole sheet again
xdotool mousemove 1275 795
shot sheet
xdotool key alt+t
sleep 0.7
xdotool key Down Down Down Right Return
grid=$(window GridOn) || fail "Options > Grid > on did not open its dialog"
xdotool windowfocus "$grid" 2>/dev/null || true
sleep 0.3
xdotool key Return
gone GridOn || fail "the grid dialog did not close"
xdotool mousemove 1275 795
shot grid
[ "$(measure count "$work/grid.png" yellow 300 100 900 500)" -gt 1000 ] || fail "the grid does not show"
toolbar=$(measure changed "$work/sheet.png" "$work/grid.png" 0 20 1023 52)
[ "$toolbar" = 0 ] || fail "the paint changed $toolbar pixels of the tool bar"
bars=$(measure changed "$work/sheet.png" "$work/grid.png" 1012 60 1023 680)
[ "$bars" = 0 ] || fail "the paint changed $bars pixels of the vertical scroll bar"
status=$(measure count "$work/grid.png" yellow 0 686 1023 719)
[ "$status" = 0 ] || fail "$status grid pixels lie on the scroll bar or the status bar"

# ---- Move-uzel keeps the polyline in sight ----------------------------------------
xdotool mousemove $DRAW 8 click 1 # Draw > Polyline > free
sleep 0.5
xdotool key Down Right Down Down Return
sleep 0.5
click 600 560
click 900 560
click 900 660
click 900 660 3
sleep 0.5
xdotool mousemove 1275 795
shot polyline
before=$(measure count "$work/polyline.png" dark 895 590 905 640)
[ "$before" -gt 20 ] || fail "the polyline was not drawn"
menu $EDIT 10
click 603 560
for x in 620 640 660 680; do xdotool mousemove $x 620; sleep 0.15; done
shot node
# The edge that does not move (the second one) is still there, in the
# polyline's colour or in the highlight colour.
kept=$(( $(measure count "$work/node.png" dark 895 590 905 640) + $(measure count "$work/node.png" olive 895 590 905 640) ))
[ "$kept" -gt 20 ] || fail "while the node is dragged the polyline is gone"
echo "screen_view: passed"
