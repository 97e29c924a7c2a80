#!/usr/bin/env bash
# Dorvik under Xvfb, driven with the keyboard as a user would:
# Options > Change colour of pen, pen 2, FotoPlotter, Esc, then the dialog
# once more. Esc is Cancel, so the dialog must show the plotter set and the
# pen colours it showed the first time; a photoplotter set that stuck shows
# the width field, the blue swatch and the other radio button.
# Usage: tests/xvfb/outpen_esc.sh [build folder]
# Exit 0 passed, 1 failed, 77 skipped (no xvfb-run, xdotool or ImageMagick).
set -euo pipefail

. "$(dirname "$0")/xvfb_lib.sh"
xvfb_start outpen_esc "xdotool import compare" "$@"

build=$2
xvfb_workspace

fail() {
  echo "outpen_esc: FAILED: $*"
  exit 1
}

open_outpen() {
  xdotool windowfocus --sync "$main" 2>/dev/null || xdotool windowfocus "$main"
  sleep 0.3
  xdotool key alt+t # the Options menu opens on its first item, "Change colour of pen"
  sleep 1
  xdotool key Return
  local id
  id=$(window OutPen) || fail "the OutPen dialog did not open"
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  sleep 0.5
  echo "$id"
}

export QT_QPA_PLATFORM=xcb
cd "$build/start"
xvfb_launch_dorvik
sleep 1

dialog=$(open_outpen)
import -window "$dialog" "$work/before.png"

# Pen 2 (the spin's upper arrow), then FotoPlotter (the arrow key moves the
# choice from Plotter), then Esc.
xdotool key Tab space Tab Tab Right
sleep 0.5
import -window "$dialog" "$work/photoplotter.png"
xdotool key Escape
gone OutPen || fail "Esc did not close the dialog"

dialog=$(open_outpen)
import -window "$dialog" "$work/after.png"
xdotool key Escape
gone OutPen || fail "Esc did not close the dialog the second time"

# Pixels that differ: the focus frame may sit on another control after the
# first showing; the photoplotter set changes far more (radio buttons,
# swatch, the width field and its label).
differ() { compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 || true; }
changed=$(differ "$work/before.png" "$work/photoplotter.png")
after=$(differ "$work/before.png" "$work/after.png")
echo "outpen_esc: pixels changed by the photoplotter set $changed, after Esc and reopening $after"
[ "${changed%%.*}" -gt 2000 ] || fail "choosing FotoPlotter changed nothing visible; the keys did not reach the dialog"
[ "${after%%.*}" -lt 2000 ] || fail "after Esc the dialog does not show the plotter set and pens it showed before"
echo "outpen_esc: passed"
