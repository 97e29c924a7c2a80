#!/usr/bin/env bash
# Screenshots of Dorvik under Xvfb: the main window after start, and with the
# Draw menu open, and with a rectangle and an ellipse being dragged. Needs
# xvfb, xdotool and imagemagick.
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
