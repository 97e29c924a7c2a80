# What the scripts in tests/xvfb share; sourced, not run.

# Runs the calling script again under Xvfb unless it already runs there
# (its first argument is then --inside). Exits 77 (skipped) when xvfb-run,
# one of `tools` or the built editor is missing.
# Usage: xvfb_start NAME "TOOL ..." "$@"
xvfb_start() {
  local name=$1 tools=$2
  shift 2
  [ "${1:-}" = --inside ] && return 0
  local build tool
  build=$(realpath -m "${1:-build}")
  for tool in xvfb-run $tools; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$name: skipped, $tool is not installed"
      exit 77
    fi
  done
  if [ ! -x "$build/start/dorvik" ]; then
    echo "$name: skipped, $build/start/dorvik is not built"
    exit 77
  fi
  exec timeout 120 xvfb-run -a -s "-screen 0 1280x800x24" "$0" --inside "$build" </dev/null
}

# The id of the visible window with exactly this title, waiting for it.
window() {
  local id=
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits until no visible window has this title.
gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# The scratch folder $work of a run under Xvfb, removed at its end together
# with the program whose id the script keeps in $pid. ORV_XVFB_OUT=folder
# keeps the screenshots for a look at a failure.
xvfb_workspace() {
  work=$(mktemp -d /tmp/orv_xvfb_XXXXXX)
  pid=
  trap xvfb_cleanup EXIT
}

xvfb_cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  if [ -n "${ORV_XVFB_OUT:-}" ]; then mkdir -p "$ORV_XVFB_OUT" && cp "$work"/*.png "$ORV_XVFB_OUT"/ 2>/dev/null || true; fi
  rm -rf "$work"
}

# A menu item by the menu's place on the menu bar and the item's row.
menu() {
  xdotool mousemove "$1" 8 click 1
  sleep 0.5
  xdotool mousemove "$1" $((29 + 22 * $2)) click 1
  sleep 0.7
}

# A drag with the left button from (x1, y1) to (x2, y2) in six steps.
drag() {
  xdotool mousemove "$1" "$2"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.2
  local steps=6 i
  for i in $(seq $steps); do
    xdotool mousemove $(($1 + ($3 - $1) * i / steps)) $(($2 + ($4 - $2) * i / steps))
    sleep 0.1
  done
  xdotool mouseup 1
  sleep 0.7
}

# Dorvik started in a copy of the build's start folder with an empty model
# folder, its output in $work/dorvik.log; sets start, pid and main (the main
# window's id). The script's own fail reports a window that never came.
xvfb_start_dorvik() {
  export QT_QPA_PLATFORM=xcb
  start="$work/start"
  cp -r "$build/start/." "$start"
  rm -rf "$start/Model" && mkdir "$start/Model"
  cd "$start"
  xvfb_launch_dorvik
  sleep 2
}

# ./dorvik of the current folder started, its output in $work/dorvik.log;
# sets pid and main. A program that ended before its window came is started
# once more, saying so with the end of its output (an X server that is not
# yet ready for a new client aborts Qt's start); one that never shows its
# window fails with its output.
xvfb_launch_dorvik() {
  local try
  for try in 1 2; do
    ./dorvik </dev/null >"$work/dorvik.log" 2>&1 &
    pid=$!
    if main=$(window Orvalen); then return 0; fi
    if kill -0 "$pid" 2>/dev/null; then
      echo "dorvik runs without its window; its output ends:"
    else
      wait "$pid" 2>/dev/null || true
      echo "dorvik ended before its window appeared (try $try); its output ends:"
    fi
    tail -n 5 "$work/dorvik.log" | sed 's/^/  /'
    kill -0 "$pid" 2>/dev/null && break
  done
  fail "the main window did not appear"
}

# Pixels of the screenshot $work/NAME.png in the router's trace colour (red)
# inside the drawing area.
red() {
  /usr/bin/python3 - "$work/$1.png" <<'EOF'
import sys
from PIL import Image
px = Image.open(sys.argv[1]).convert("RGB").load()
print(sum(1 for y in range(62, 680) for x in range(1, 1008)
          if px[x, y][0] > 200 and px[x, y][1] < 80 and px[x, y][2] < 80))
EOF
}

# File > Add of the library's resistor, put down with a click at (x, y): the
# bloc's first pin lands on the click. $FILE is the File menu's place on the
# menu bar.
add_bloc() {
  menu $FILE 4
  xdotool type --delay 20 "$start/Lib/R_MLT.b"
  xdotool key Return
  sleep 1.2
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool mousemove $(($1 + 1)) "$2"
  sleep 0.3
  xdotool mousemove "$1" "$2"
  sleep 0.3
  xdotool click 1
  sleep 1
}
