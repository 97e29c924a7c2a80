#!/usr/bin/env bash
# Dorvik under Xvfb, a new model made as a user makes it: File > NewModel,
# two resistors put down with File > Add and a click, two connections made
# with Connection > Creating, ViewScheme > Plata, Vesksir > direct >
# withoutsort. Then Edit > Move with a pick of an element, Esc and View >
# Redraw: every trace pixel stays on the screen. Then a rectangle, and the
# element moved with Edit > Move: the working drawing (read back with
# plotdump) and the element files say it moved, its connections followed,
# every entity number runs in order and the element records agree with the
# drawing.
# Usage: tests/xvfb/model_move.sh [build folder]; ORV_XVFB_OUT=folder keeps
# the screenshots.
# Exit 0 passed, 1 failed, 77 skipped (no xvfb-run, xdotool, ImageMagick or
# Python's PIL).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

. "$here/xvfb_lib.sh"
if [ "${1:-}" != --inside ] && ! /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
  echo "model_move: skipped, python3-pil is not installed"
  exit 77
fi
xvfb_start model_move "xdotool import" "$@"

build=$2
xvfb_workspace

fail() {
  echo "model_move: FAILED: $*"
  import -window root "$work/failed.png" 2>/dev/null || true
  exit 1
}

shot() { sleep 0.8; import -window root "$work/$1.png"; }
# Answers the message box the editor shows (caption Dorvik) with Enter.
answer_box() {
  local box
  box=$(window Dorvik) || fail "no message after $1"
  import -window "$box" "$work/box-$2.png" 2>/dev/null || true
  xdotool windowfocus --sync "$box" 2>/dev/null || true
  sleep 0.3
  xdotool key Return
  gone Dorvik || fail "the message after $1 stayed open"
}
no_box() {
  if xdotool search --onlyvisible --name "^Dorvik\$" >/dev/null 2>&1; then
    import -window root "$work/unexpected-box.png" 2>/dev/null || true
    fail "a message came after $1"
  fi
}

# The menus by their place on the menu bar (menu and drag: xvfb_lib.sh).
FILE=20 VIEW=59 DRAW=164 EDIT=253 VESK=300 CONN=370 VSCH=455

xvfb_start_dorvik

menu $FILE 1
[ -d "$start/Model/Serv" ] || fail "File > NewModel made no model"

# The scheme symbol's pins lie 15 mm apart, 31 pixels on the new model's sheet.
add_bloc 60 600
add_bloc 150 540
connect() {
  menu $CONN 0
  xdotool mousemove "$1" "$2" click 1
  sleep 0.5
  xdotool mousemove "$3" "$4" click 1
  sleep 0.5
  xdotool click 3
  sleep 0.8
}
connect 60 600 150 540
connect 91 600 181 540
shot scheme

menu $VSCH 0
sleep 1
shot board

# Vesksir > direct > withoutsort; the question and the run's message answered.
xdotool mousemove $VESK 8 click 1
sleep 0.6
xdotool mousemove $VESK 51 click 1
sleep 0.8
xdotool mousemove 450 51
sleep 0.3
xdotool mousemove 457 95
sleep 0.3
xdotool click 1
# The connections were made in the scheme view, so the task is a scheme
# task: on the board the run asks first whether to route it as a board.
answer_box "the route command" question
sleep 1
answer_box "the router run" route
[ -f "$start/Model/S0001.I" ] || fail "the router left no result"
shot routed
routed=$(red routed)
[ "$routed" -gt 500 ] || fail "the traces are not on the screen ($routed pixels)"

# The first resistor on the screen: the top edge of its body, the highest
# dark pixels of the board's lower left part, before the traces came.
/usr/bin/python3 - "$work/board.png" >"$work/r1.sh" <<'EOF' || fail "the first resistor is not on the screen"
import sys
from PIL import Image
px = Image.open(sys.argv[1]).convert("RGB").load()
hits = [(x, y) for y in range(370, 680) for x in range(1, 500) if max(px[x, y]) < 100]
if not hits:
    sys.exit(1)
top = min(h[1] for h in hits)
xs = [h[0] for h in hits if h[1] == top]
print("r1_x=%d r1_y=%d" % ((min(xs) + max(xs)) // 2, top))
EOF
. "$work/r1.sh"
pick_r1() {
  menu $EDIT 1
  xdotool mousemove "$r1_x" "$r1_y"
  sleep 0.3
  xdotool click 1
  sleep 0.8
}

# Edit > Move, the element picked with a click on its body, Esc, View > Redraw: every
# trace pixel of the routed board shows still, red, or in the highlight
# colour where the picked element is drawn over it (where a trace crosses
# another line, which of the two is drawn last may differ by a pixel).
lost() {
  /usr/bin/python3 - "$work/routed.png" "$work/$1.png" <<'EOF'
import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert("RGB").load()
b = Image.open(sys.argv[2]).convert("RGB").load()
red = lambda c: c[0] > 200 and c[1] < 80 and c[2] < 80
olive = lambda c: abs(c[0] - 128) < 40 and abs(c[1] - 128) < 40 and c[2] < 60
print(sum(1 for y in range(62, 680) for x in range(1, 1008) if red(a[x, y]) and not red(b[x, y]) and not olive(b[x, y])))
EOF
}
pick_r1
no_box "the pick"
shot picked
[ "$(red picked)" -gt 0 ] && [ "$(lost picked)" -le $((routed / 200)) ] ||
  fail "the pick hid $(lost picked) of $routed trace pixels"
xdotool key Escape
shot esc
[ "$(lost esc)" -le $((routed / 200)) ] || fail "Esc after the pick hid $(lost esc) of $routed trace pixels"
menu $VIEW 4
shot redraw
[ "$(lost redraw)" -le $((routed / 200)) ] || fail "View > Redraw after the pick hid $(lost redraw) of $routed trace pixels"

# A rectangle away from the elements; then the element moved: picked again
# and dragged 80 pixels right. Whatever the run's traces do
# then, the element moves.
menu $DRAW 2
drag 300 300 420 380
sleep 0.5
"$start/plotdump" "$start/Model/Untitl.i" >"$work/before.txt" || fail "plotdump cannot read the working drawing"
pin=$(/usr/bin/python3 - "$work/before.txt" <<'EOF'
import re, sys
pins = []
for line in open(sys.argv[1], encoding="latin-1"):
    m = re.search(r"role=2 .*refs=(\d+),.*\((-?\d+),(-?\d+)\)", line)
    if line.startswith("segment") and m and int(m.group(1)) > 0:
        pins.append((int(m.group(3)), int(m.group(2))))
print("%d %d" % (min(pins)[1], min(pins)[0]))
EOF
) || fail "no pins in the working drawing"
pick_r1
drag "$r1_x" "$r1_y" $((r1_x + 80)) "$r1_y"
sleep 1
if xdotool search --onlyvisible --name "^Dorvik\$" >/dev/null 2>&1; then answer_box "the move" move; fi
shot moved

"$start/plotdump" "$start/Model/Untitl.i" >"$work/after.txt" || fail "plotdump cannot read the working drawing after the move"
/usr/bin/python3 - "$work/after.txt" "$start/Model/Serv" $pin <<'EOF' || fail "the model's files do not agree after the move"
import os, re, sys
lines = open(sys.argv[1], encoding="latin-1").read().splitlines()
serv, old = sys.argv[2], (int(sys.argv[3]), int(sys.argv[4]))
numbers, pins, links = [], [], []
for line in lines:
    numbers.append(int(re.search(r"number=(-?\d+)", line).group(1)))
    pts = [tuple(map(int, p)) for p in re.findall(r"\((-?\d+),(-?\d+)\)", line)]
    m = re.search(r"role=2 .*refs=(\d+),", line)
    if line.startswith("segment") and m and int(m.group(1)) > 0:
        pins.append(pts[0])
    if line.startswith("polyline") and " pen=3 " in line and len(pts) == 2:
        links.append(pts)
bad = []
if numbers != list(range(1, len(numbers) + 1)):
    bad.append("entity numbers out of order: %s" % numbers)
if len(pins) != 4:
    bad.append("%d pins" % len(pins))
if old in pins:
    bad.append("the picked element's pin did not move")
moved = [p for p in pins if p[1] == old[1] and 0 < p[0] - old[0] < 80000]
if not moved:
    bad.append("no pin of the element where the move put it")
if len(links) != 2:
    bad.append("%d connections" % len(links))
for link in links:
    for end in link:
        if not any(abs(end[0] - p[0]) <= 1 and abs(end[1] - p[1]) <= 1 for p in pins):
            bad.append("a connection end %s lies on no pin" % (end,))
zapis = open(os.path.join(serv, "Zapis.ink"), encoding="latin-1").read().split("\n")[0].split()
if not zapis or int(zapis[0]) != 3:
    bad.append("Zapis.ink header %s for two elements" % zapis)
prizn = [l for l in open(os.path.join(serv, "Prizn.dat"), encoding="latin-1").read().splitlines() if l.strip()]
if len(prizn) != 2:
    bad.append("%d element list lines for two elements" % len(prizn))
for b in bad:
    print("  " + b)
sys.exit(1 if bad else 0)
EOF
if grep -q "QPainter" "$work/dorvik.log"; then fail "a painter complained: $(grep -m1 QPainter "$work/dorvik.log")"; fi
echo "model_move: the element moved in a routed new model, $routed trace pixels kept through a pick, Esc and Redraw: passed"
