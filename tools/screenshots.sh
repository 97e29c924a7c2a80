#!/usr/bin/env bash
# Screenshots of Dorvik under Xvfb: the main window after start, with the
# Draw menu open, one primitive of each kind, a rectangle and an ellipse
# being dragged, a new drawing made with the mouse, a circle moved with
# Edit > Move, a circle picked and highlighted, the component viewer, the
# README's first steps on the sample model, a numbered scheme and a
# specification sheet. Needs xvfb, xdotool,
# imagemagick and poppler-utils.
# Usage: tools/screenshots.sh [output folder]   (default docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshots}")
mkdir -p "$out"
shot() {
  local file=$1 menu=${2:-}
  xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
    cd build/start && QT_QPA_PLATFORM=xcb ./dorvik </dev/null & pid=$!
    sleep 3
    if [ -n "$2" ]; then xdotool mousemove "$2" 8 click 1; sleep 1; fi
    import -window root "$1"
    kill $pid' _ "$file" "$menu"
}
shot "$out/dorvik-start.png"
shot "$out/dorvik-draw-menu.png" 164
# One primitive of each kind drawn through the Draw commands.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c 'cd build/start && QT_QPA_PLATFORM=xcb ./draw_commands_shot "$1"' _ "$out/dorvik-draw-commands.png"

# A rectangle and an ellipse being dragged, driven through the window's own
# mouse events by the editor tests.
xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb ORV_SHOTS="$out" \
  build/tests/editor_tests --gtest_filter='MoveWindow.DraggedShapes*' >/dev/null
# The component viewer previewing a bloc, as its test leaves it.
xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb ORV_SHOTS="$out" \
  build/tests/editor_tests --gtest_filter='FormsViewcomp.BrowsePreviewAndAdd' >/dev/null

# File > NewPelmora, then Draw > Circle dragged from (300, 300) to a radius
# of 100 px: the start of the pictures made with the mouse.
export NEW_CIRCLE='
  xdotool mousemove 20 8 click 1; sleep 0.5; xdotool key Down; sleep 0.2; xdotool key Return; sleep 0.5
  xdotool mousemove 164 8 click 1; sleep 0.5; xdotool mousemove 189 117 click 1; sleep 0.5
  xdotool mousemove 300 300; sleep 0.2; xdotool mousedown 1; sleep 0.2
  for x in 320 340 360 380 400; do xdotool mousemove $x 300; sleep 0.1; done
  xdotool mouseup 1; sleep 0.7'

# A new drawing made as a user makes it: File > NewPelmora, Draw > Circle and
# Draw > Rectangle, each dragged with the mouse.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  start=$(mktemp -d) && cp -r build/start/. "$start" && rm -rf "$start/Model" && mkdir "$start/Model"
  cd "$start" && QT_QPA_PLATFORM=xcb ./dorvik </dev/null >/dev/null 2>&1 & pid=$!
  sleep 3
  eval "$NEW_CIRCLE"
  xdotool mousemove 164 8 click 1; sleep 0.5; xdotool mousemove 202 73 click 1; sleep 0.5
  xdotool mousemove 500 250; sleep 0.2; xdotool mousedown 1; sleep 0.2
  for x in 550 600 650 700; do xdotool mousemove $x 400; sleep 0.1; done
  xdotool mouseup 1; sleep 0.7
  xdotool mousemove 750 500; sleep 0.5
  import -window root "$1"
  kill $pid' _ "$out/dorvik-drawn-with-mouse.png"

# The README's first step through the menus: File > Open (the dialog starts
# on the filter "Model"), the sample's name typed, Enter, the "Regime - MODEL"
# box closed, View > All.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  start=$(mktemp -d) && cp -r build/start/. "$start" && rm -rf "$start/Model" && mkdir "$start/Model"
  cd "$start" && QT_QPA_PLATFORM=xcb ./dorvik </dev/null >/dev/null 2>&1 & pid=$!
  sleep 3
  xdotool mousemove 20 8 click 1; sleep 0.5; xdotool key Down Down Down Return; sleep 1.5
  xdotool type --delay 20 "Samples/Astable/Astable.i"; sleep 0.5
  xdotool key Return; sleep 1.5; xdotool key Return; sleep 1
  xdotool mousemove 59 8 click 1; sleep 0.5; xdotool key Down Down Down Down Down Down Return; sleep 1
  import -window root -crop 1024x720+0+0 "$1"
  kill $pid; rm -rf "$start"' _ "$out/first-steps-1-open.png"

# The README's other first steps on the sample model Samples/Astable: opened as a
# model, routed, designators numbered, printed to PDF, saved as Gerber and
# opened again, the specification's first sheet; the dialogs answered as
# data by tools/startdata/first_steps_shot in a copy of the start folder.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  start=$(mktemp -d) && cp -r build/start/. "$start" && rm -rf "$start/Model" && mkdir "$start/Model"
  (cd "$start" && QT_QPA_PLATFORM=xcb ./first_steps_shot "$1"); status=$?
  rm -rf "$start"; exit $status' _ "$out"
pdftoppm -r 60 -png -singlefile "$out/first-steps-5-print.pdf" "$out/first-steps-5-print" && rm -f "$out/first-steps-5-print.pdf"

# A model numbered by Options > Index elem on its principal scheme, and the
# first specification sheet of its component list on the sheet frame.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c 'cd build/start && QT_QPA_PLATFORM=xcb ./model_shots "$1" "$2"' _ \
  "$out/dorvik-numbered-scheme.png" "$out/dorvik-specification-sheet.png"

# Edit > Move with the mouse: a circle drawn, Edit > Move, the circle picked
# by a click on its edge and dragged 100 px right and 50 px down.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  cd build/start && QT_QPA_PLATFORM=xcb ./dorvik </dev/null & pid=$!
  sleep 3
  eval "$NEW_CIRCLE"
  xdotool mousemove 253 8 click 1; sleep 0.5; xdotool key Down Down Return; sleep 0.5
  xdotool mousemove 400 300 click 1; sleep 0.7
  xdotool mousemove 400 300; sleep 0.2; xdotool mousedown 1; sleep 0.2
  for x in 420 440 460 480 500; do xdotool mousemove $x 350; sleep 0.1; done
  xdotool mouseup 1; sleep 0.8
  xdotool mousemove 800 600; sleep 0.5
  import -window root -crop 1024x720+0+0 "$1"
  kill $pid' _ "$out/dorvik-edit-move.png"

# Edit > Move's pick on one of three circles, repainted from the picture kept
# between paints: only the picked circle turns to the highlight colour.
KEEP_PICK_SHOT="$out/dorvik-pick-highlight.png" bash tests/xvfb/kept_pick.sh build >/dev/null

# A scheme routed on the principal scheme, then the board after the model was
# saved, closed and opened again: the scheme's traces stay in the scheme.
shots=$(mktemp -d)
ORV_XVFB_OUT="$shots" bash tests/xvfb/routed_view.sh build >/dev/null
cp "$shots/scheme-routed.png" "$out/routed-view-1-scheme.png"
cp "$shots/reopened.png" "$out/routed-view-2-reopened-board.png"
rm -rf "$shots"
