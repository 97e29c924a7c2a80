#!/usr/bin/env bash
# Dorvik under Xvfb: three circles dragged with Draw > Circle (two of them
# overlapping), then Edit > Move and a click on the first one. The repaint
# after the pick comes from the picture kept between paints; the screen must
# differ from the screen before the pick only where the picked circle now
# shows in the highlight colour, and equal a fresh paint of the whole window
# (made by resizing the window away and back) pixel for pixel.
# Usage: tests/xvfb/kept_pick.sh [build folder]; with KEEP_PICK_SHOT=file the
# screen after the pick is kept there.
# Exit 0 passed, 1 failed, 77 skipped (no xvfb-run, xdotool, ImageMagick or
# Python's PIL).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$here/xvfb_lib.sh"
if [ "${1:-}" != --inside ] && ! /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  echo "kept_pick: skipped, python3-pil is not installed"
  exit 77
fi
xvfb_start kept_pick "xdotool import" "$@"

build=$2
xvfb_workspace

fail() {
  echo "kept_pick: FAILED: $*"
  exit 1
}

measure() { /usr/bin/python3 "$here/picture.py" "$@"; }
shot() { sleep 0.8; import -window root "$work/$1.png"; }

# The menus by their place on the menu bar (menu and drag: xvfb_lib.sh).
FILE=20 DRAW=164 EDIT=253

xvfb_start_dorvik

menu $FILE 0
xdotool key Return 2>/dev/null || true
sleep 0.5

menu $DRAW 4
drag 300 300 380 300
menu $DRAW 4
drag 650 350 700 350
menu $DRAW 4
drag 340 300 400 300
# Edit > Move armed, then a fresh paint of the whole window (away to
# another size and back) before the pick.
menu $EDIT 1
repaint_whole() {
  xdotool windowsize "$main" 900 650
  sleep 0.8
  xdotool windowsize "$main" 1024 720
  sleep 0.5
}
xdotool mousemove 380 300
repaint_whole
shot before
[ "$(measure count "$work/before.png" dark 200 200 460 400)" -gt 300 ] || fail "the circles were not drawn"

# The pick on the first circle's right-hand edge.
xdotool click 1
sleep 0.5
shot picked
olive=$(measure count "$work/picked.png" olive 200 200 460 400)
[ "$olive" -gt 100 ] || fail "the picked circle is not in the highlight colour ($olive pixels)"
# Only the picked circle changed: every changed pixel is in the highlight
# colour, nothing round the other circles moved.
other=$(measure changed "$work/before.png" "$work/picked.png" 0 60 1010 680 olive)
[ "$other" = 0 ] || fail "the pick changed $other pixels that are not the highlight"
echo "kept_pick: the pick turned $olive pixels olive and changed nothing else"
# tools/screenshots.sh keeps this screen for the docs.
if [ -n "${KEEP_PICK_SHOT:-}" ]; then convert "$work/picked.png" -crop 1024x720+0+0 +repage "$KEEP_PICK_SHOT"; fi

# A fresh paint of the whole window.
repaint_whole
shot fresh
[ "$(measure count "$work/fresh.png" olive 200 200 460 400)" -gt 100 ] || fail "the fresh paint lost the pick"
differ=$(measure changed "$work/picked.png" "$work/fresh.png" 0 60 1010 680)
[ "$differ" = 0 ] || fail "the screen after the pick differs from a fresh paint in $differ pixels"
if grep -q "QPainter" "$work/dorvik.log"; then fail "a painter complained: $(grep -m1 QPainter "$work/dorvik.log")"; fi
echo "kept_pick: passed"
