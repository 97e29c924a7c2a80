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
  ./dorvik </dev/null >"$work/dorvik.log" 2>&1 &
  pid=$!
  main=$(window Orvalen) || fail "the main window did not appear"
  sleep 2
}
