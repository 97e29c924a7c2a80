#!/usr/bin/env bash
# Dorvik under Xvfb, driven with the keyboard and the mouse as a user would:
# File > NewPelmora, File > Preview of a library element put down with a
# click, then File > Close and File > Exit. The work has changed, so each
# must ask "Save changes?"; Esc, and Save followed by a cancelled save
# dialog, must keep the program running and every work file byte for byte.
# Usage: tests/xvfb/close_asks.sh [build folder]
# Exit 0 passed, 1 failed, 77 skipped (no xvfb-run or xdotool).
set -euo pipefail

. "$(dirname "$0")/xvfb_lib.sh"
xvfb_start close_asks "xdotool import md5sum" "$@"

build=$2
xvfb_workspace

fail() {
  echo "close_asks: FAILED: $*"
  import -window root "$work/failed.png" 2>/dev/null || true
  exit 1
}

# A start folder of our own: the programs find their libraries beside them.
start="$work/start"
mkdir -p "$start"
cp -a "$build/start/dorvik" "$build/start"/*.so "$build/start"/let*.dat "$build/start/Gabar" "$start/"
cp -a "$build/start/Lib" "$build/start/Ramka" "$start/"
mkdir -p "$start/Model"

export QT_QPA_PLATFORM=xcb
cd "$start"
xvfb_launch_dorvik
sleep 1

focus_main() {
  xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
  sleep 0.3
}

# File menu: opens on its first item, NewPelmora; "p" is &Preview, "c"
# &Close and "x" E&xit.
file_menu() {
  focus_main
  xdotool key alt+f
  sleep 0.8
  xdotool key "$1"
  sleep 0.8
}

file_menu Return
[ -f "$start/Model/Untitl.i" ] && fail "a new drawing wrote a drawing before any change"

file_menu p
xdotool type --delay 20 "$start/Lib/R_MLT.bmp"
xdotool key Return
sleep 1
# The element follows the cursor; a click in the drawing puts it down.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
sleep 0.3
xdotool mousemove $((X + WIDTH / 2 + 5)) $((Y + HEIGHT / 2 + 5)) click 1
sleep 1
[ -f "$start/Model/Untitl.i" ] || fail "the element was not put down (no working drawing)"

sums() { (cd "$start" && find Model -type f -print0 | sort -z | xargs -0 md5sum); }
before=$(sums)

ask() { # $1: menu key, $2: the answer's keys
  file_menu "$1"
  local box
  box=$(window Dorvik) || fail "File > $1 did not ask"
  import -window "$box" "$work/question-$1.png" 2>/dev/null || true
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  sleep 0.3
  xdotool key $2
  gone Dorvik || fail "the question stayed open after $2"
}

still_there() {
  kill -0 "$pid" 2>/dev/null || fail "Dorvik ended after $1"
  xdotool search --onlyvisible --name "Untitl.i" >/dev/null 2>&1 || fail "the drawing's window went after $1"
  [ "$(sums)" = "$before" ] || fail "a work file changed after $1"
}

ask c Escape
still_there "Close, Esc"
ask x Escape
still_there "Exit, Esc"
# Save is the default button; its save dialog cancelled cancels the Exit.
ask x Return
sleep 1
xdotool key Escape
sleep 1
still_there "Exit, Save, the save dialog cancelled"
echo "close_asks: passed"
