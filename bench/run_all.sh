#!/usr/bin/env bash
# Builds the Release benchmarks in build-bench/ and runs, one after the
# other, every benchmark that measures one of the editor's speed goals, at
# 1,000, 10,000, 100,000 and 1,000,000 entities where the benchmark takes a
# size; then prints one markdown table: each figure beside its baseline
# measured in the same run, the ratio, the goal's bound, met or missed, and
# the scaling exponents from the smallest size to the largest.
# Each benchmark's own output is kept in build-bench/bench-runs/<UTC time>/.
#
# Usage: bench/run_all.sh [--quick] [--sizes "1000 10000 ..."] [--no-build] [--jobs N]
#   --quick     1,000 and 10,000 entities only, to try the script out
#   --sizes     the sizes of the drawings (space- or comma-separated)
#   --no-build  run what build-bench/ holds, without configuring or building
#   --jobs N    build with N jobs (4)
# Exits with 1 when a benchmark could not finish (a missed goal is only
# shown in the table).
set -euo pipefail
shopt -s lastpipe # `... | keep` fills the table's figures in this shell

sizes=(1000 10000 100000 1000000)
build=yes
jobs=4
# Undo's rounds (`undo_bench [entities] [rounds]`): fewer at a million,
# where one round takes seconds.
undo_rounds=25
undo_rounds_million=9
# The Google Benchmark ones repeat, and the table takes the medians: the
# commit's rounds are long at a million, the rebuild's short.
commit_repetitions=3
rebuild_repetitions=5

while (($#)); do
  case $1 in
  --quick) sizes=(1000 10000) ;;
  --sizes)
    [[ $# -ge 2 ]] || { echo "--sizes needs a list of sizes" >&2; exit 2; }
    read -r -a sizes <<<"${2//,/ }"
    shift
    ;;
  --no-build) build=no ;;
  --jobs)
    [[ $# -ge 2 ]] || { echo "--jobs needs a number" >&2; exit 2; }
    jobs=$2
    shift
    ;;
  -h | --help)
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
    exit 0
    ;;
  *) echo "unknown option: $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done
for n in "${sizes[@]}"; do
  [[ $n =~ ^[1-9][0-9]*$ ]] || { echo "not a size: $n" >&2; exit 2; }
done
mapfile -t sizes < <(printf '%s\n' "${sizes[@]}" | sort -n -u)

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench_dir=$root/build-bench
start=$bench_dir/start
# The targets of the how-to in bench/README.md; draw_command_bench is built
# but not run, no goal of the table being its.
targets=(stroke_font render_bench snap_bench mouse_move_bench pick_bench editor_core_bench open_bench
  rebuild_bench undo_bench edit_bench draw_command_bench)

if [[ $build == yes ]]; then
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  echo "building the benchmarks in $bench_dir" >&2
  mkdir -p "$bench_dir"
  log=$bench_dir/run_all-build.log
  if ! { cmake -S "$root" -B "$bench_dir" -DCMAKE_BUILD_TYPE=Release -DORV_BENCH=ON "${launcher[@]}" &&
    cmake --build "$bench_dir" -j"$jobs" --target "${targets[@]}"; } >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "the build failed; its whole output: $log" >&2
    exit 1
  fi
fi

stamp=$(date -u +%Y%m%dT%H%M%SZ)
out=$bench_dir/bench-runs/$stamp
mkdir -p "$out"
began=$(date -u '+%Y-%m-%d %H:%M:%S UTC')
began_s=$(date +%s)
uptime_before=$(uptime)
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
if [[ -n $(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null) ]]; then
  commit+=" (with uncommitted changes)"
fi

# --- running ---------------------------------------------------------------

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
runs=() # "name seconds exit-status" of each run

# run NAME COMMAND...: runs the command in the start folder, its output into
# NAME.txt; a benchmark that finds a goal missed exits with 1, and the table
# says so, so the run goes on.
run() {
  local name=$1
  shift
  echo "running $name: $*" >&2
  echo "\$ $*" >"$out/$name.cmd"
  local t0 status=0
  t0=$(date +%s.%N)
  (cd "$start" && "$@") >"$out/$name.txt" 2>&1 || status=$?
  runs+=("$name $(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.0f", b - a }') $status")
}

size_regex=$(IFS='|'; echo "${sizes[*]}")

run render_bench ./render_bench "${sizes[@]}"
run mouse_move_bench ./mouse_move_bench "--benchmark_filter=^BM_PolylineTied/($size_regex)\$" \
  "--benchmark_out=$out/mouse_move_bench.csv" --benchmark_out_format=csv
run snap_bench ./snap_bench "${sizes[@]}"
run pick_bench ./pick_bench "${sizes[@]}"
run editor_core_bench ./editor_core_bench "--benchmark_filter=^BM_Commit(DistinctTexts)?/($size_regex)\$" \
  --benchmark_repetitions=$commit_repetitions --benchmark_display_aggregates_only=true \
  "--benchmark_out=$out/editor_core_bench.csv" --benchmark_out_format=csv
run open_bench ./open_bench "${sizes[@]}"
run rebuild_bench ./rebuild_bench --benchmark_repetitions=$rebuild_repetitions --benchmark_display_aggregates_only=true \
  "--benchmark_out=$out/rebuild_bench.csv" --benchmark_out_format=csv
for n in "${sizes[@]}"; do
  rounds=$undo_rounds
  ((n >= 1000000)) && rounds=$undo_rounds_million
  run "undo_bench_$n" ./undo_bench "$n" "$rounds"
done
run edit_bench ./edit_bench

uptime_after=$(uptime)
took=$(($(date +%s) - began_s))

# --- reading the outputs ---------------------------------------------------

# Figures by "series size": "figure baseline ratio".
declare -A got

# keep SERIES: reads "size figure baseline ratio" lines.
keep() {
  local series=$1 n f b r
  while read -r n f b r; do
    got["$series $n"]="$f $b $r"
  done
}

# rows_of TAG FILE: the lines of FILE that start with TAG, without it.
rows_of() { awk -v tag="$1" '$1 == tag { $1 = ""; sub(/^ /, ""); print }' "$2"; }

# csv FILE NAME COLUMN...: the named columns of the rows of a Google
# Benchmark CSV file whose name matches NAME (a regex), the name first.
csv() {
  local file=$1 name=$2
  shift 2
  [[ -f $file ]] || return 0
  awk -F, -v want="$name" -v cols="$*" '
    { gsub(/"/, "") }
    $1 == "name" { for (i = 1; i <= NF; i++) at[$i] = i; started = 1; next }
    started && $1 ~ want {
      line = $1
      n = split(cols, c, " ")
      for (i = 1; i <= n; i++) line = line " " $(at[c[i]])
      print line
    }' "$file"
}

# Full redraw: "entities DrawPlotDb QPainter ratio goal ok".
awk '$1 ~ /^[0-9]+$/ && NF == 6 { print $1, $2, $3, $4 }' "$out/render_bench.txt" | keep redraw

# The mouse move beside its three snap calls alone (vs_snaps is the ratio).
csv "$out/mouse_move_bench.csv" '^BM_PolylineTied/' move_ms vs_snaps | sed 's,^BM_PolylineTied/,,' |
  awk '{ print $1, $2, ($3 > 0 ? $2 / $3 : "-"), $3 }' | keep move

# Snaps: three of the slowest mode beside three brute-force searches of that
# mode; the first snap after a command changed the drawing (the slowest of
# an add, a move and a delete in place) beside the index's build.
awk '
  $1 ~ /^[0-9]+$/ && NF == 7 && $3 + 0 >= worst[$1] + 0 { worst[$1] = $3; brute[$1] = $4 }
  /the first snap after an add at/ { sub(":", "", $8); add[$8] = $9 }
  /the first snap after a move at/ {
    sub(":", "", $8); n = $8; after = $9 > $14 ? $9 : $14
    after = after > add[n] ? after : add[n]
    printf "change %s %s %s %s\n", n, after, $(NF - 1), after / $(NF - 1)
  }
  END { for (n in worst) printf "three %s %s %s %s\n", n, 3 * worst[n], 3 * brute[n], worst[n] / brute[n] }
' "$out/snap_bench.txt" >"$out/snap_bench.rows"
rows_of three "$out/snap_bench.rows" | keep snaps
rows_of change "$out/snap_bench.rows" | keep snap_after_change

# Pick and window selection: "entities | pick full ratio | window full ratio
# marked | miss read walk ratio | 1st-pick 1st-snap build [pick ok]".
pick_rows=$(awk -F'|' '$1 ~ /^ *[0-9]+ *$/ { print $1, $2, $3, $4, $5 }' "$out/pick_bench.txt")
awk '{ print $1, $2, $3, $4 }' <<<"$pick_rows" | keep pick
awk '{ print $1, $5, $6, $7 }' <<<"$pick_rows" | keep window
awk '{ print $1, $13, "-", "-" }' <<<"$pick_rows" | keep first_pick
awk '{ print $1, $14, $15, ($15 > 0 ? $14 / $15 : "-") }' <<<"$pick_rows" | keep snap_after_open

# Commit with the window's text measurer: the medians of the repetitions.
csv "$out/editor_core_bench.csv" '^BM_Commit/[0-9]+_median$' real_time base_ms ratio |
  sed 's,^BM_Commit/,,; s,_median,,' | keep commit
csv "$out/editor_core_bench.csv" '^BM_CommitDistinctTexts/[0-9]+_median$' real_time base_ms ratio |
  sed 's,^BM_CommitDistinctTexts/,,; s,_median,,' | keep commit_distinct

# Open: "entities decode ReadDrawing files Open ratio painted ratio goal ok".
awk '$1 ~ /^[0-9]+$/ && NF == 10 { print $1, $5, $2, $6 }' "$out/open_bench.txt" | keep open
awk '$1 ~ /^[0-9]+$/ && NF == 10 { print $1, $7, $2, $8 }' "$out/open_bench.txt" | keep open_painted

# Board rebuild: 1,000 elements of 24 objects and 100 nets, against reading
# the element files.
rebuild_size=24100
paste -d' ' <(csv "$out/rebuild_bench.csv" '^BM_BoardRebuild_median$' real_time) \
  <(csv "$out/rebuild_bench.csv" '^BM_ReadElementFiles_median$' real_time) |
  awk -v n=$rebuild_size 'NF == 4 { print n, $2, $4, $2 / $4 }' | keep rebuild

# Undo, one run a size: the bench's own sequence, the command's (the index
# off) and the first snap after the Undo.
for n in "${sizes[@]}"; do
  f=$out/undo_bench_$n.txt
  [[ -f $f ]] || continue
  awk -v n="$n" '
    $1 == "commit" { commit = $2 }
    $1 == "undo" { printf "own %s %s %s %s\n", n, $2, commit, $5 }
    /^without the index:/ { printf "command %s %s %s %s\n", n, $12, $9, $NF }
    /^first snap after the undo/ { printf "snap %s %s %s %s\n", n, $6, $(NF - 1), $6 / $(NF - 1) }
  ' "$f"
done >"$out/undo_bench.rows"
rows_of own "$out/undo_bench.rows" | keep undo
rows_of command "$out/undo_bench.rows" | keep undo_command
rows_of snap "$out/undo_bench.rows" | keep snap_after_undo

# Move of all, 100,000 entities.
sed -n 's/^Move of all: \([0-9.]*\) ms; [^:]*: \([0-9.]*\) ms; ratio \([0-9.]*\).*/100000 \1 \2 \3/p' \
  "$out/edit_bench.txt" | keep edit_move

# --- the table ---------------------------------------------------------------

# 1234567 -> 1,234,567
grouped() { sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<<"$1"; }

# Three significant figures, whole numbers from 1,000 on; "-" is a dash.
num() {
  awk -v x="$1" 'BEGIN {
    if (x == "-" || x == "") print "–"
    else if (x >= 1000 || x <= -1000) printf "%.0f\n", x
    else printf "%.3g\n", x
  }'
}

# The bound of a goal at a size: "x 2" (ratio within 2), "ms 5" (figure
# within 5 ms), "exp 1" (exponent within 1) or "-" (reported only).
bound_text() {
  case $1 in
  x) echo "≤ $2×" ;;
  ms) echo "≤ $2 ms" ;;
  exp) echo "≤ $2" ;;
  *) echo "–" ;;
  esac
}

table=()
# row GOAL SIZE-TEXT FIGURE BASELINE RATIO KIND LIMIT
row() {
  local goal=$1 size=$2 f=$3 b=$4 r=$5 kind=$6 limit=$7 met="–" value=
  case $kind in
  x) value=$r ;;
  ms | exp) value=$f ;;
  esac
  if [[ $kind != - ]]; then
    if [[ -z $value || $value == - ]]; then
      met="not measured"
    elif awk -v v="$value" -v l="$limit" 'BEGIN { exit !(v <= l) }'; then
      met="met"
    else
      met="**missed**"
    fi
  fi
  local shown
  shown=$(num "$r")
  # A ratio that rounds to its bound shows the digit that decides.
  if [[ $kind == x && $shown == "$(num "$limit")" ]]; then shown=$(awk -v x="$r" 'BEGIN { printf "%.3f", x }'); fi
  table+=("| $goal | $size | $(num "$f") | $(num "$b") | $shown | $(bound_text "$kind" "$limit") | $met |")
}

# series SERIES GOAL KIND-AT-EACH-SIZE...: one row a size; the bound of a
# size is given as "SIZE:KIND:LIMIT", or "*:KIND:LIMIT" for every size.
series() {
  local name=$1 goal=$2 n spec kind limit f b r
  shift 2
  for n in "${sizes[@]}"; do
    kind=- limit=-
    for spec in "$@"; do
      if [[ ${spec%%:*} == "$n" || ${spec%%:*} == "*" ]]; then
        kind=${spec#*:} limit=${kind#*:} kind=${kind%%:*}
      fi
    done
    if [[ -n ${got["$name $n"]:-} ]]; then
      read -r f b r <<<"${got["$name $n"]}"
    else
      f=- b=- r=-
      [[ $kind == - ]] && kind=none
    fi
    if [[ $kind == none ]]; then
      table+=("| $goal | $(grouped "$n") | not measured | – | – | – | – |")
    else
      row "$goal" "$(grouped "$n")" "$f" "$b" "$r" "$kind" "$limit"
    fi
    goal="" # the goal's name on its first row only
  done
}

# One size, for the benchmarks that take none.
single() {
  local name=$1 goal=$2 n=$3 kind=$4 limit=$5 f=- b=- r=-
  [[ -n ${got["$name $n"]:-} ]] && read -r f b r <<<"${got["$name $n"]}"
  row "$goal" "$(grouped "$n")" "$f" "$b" "$r" "$kind" "$limit"
}

snap_bounds=(100000:ms:5 1000000:ms:16)
series redraw "full redraw, \`DrawPlotDb\` vs QPainter drawing the same primitives (\`render_bench\`)" '*:x:2'
series move "mouse move, polyline with Tie current point, vs its three snap calls alone (\`mouse_move_bench\`, \`move_ms\`, \`vs_snaps\`)" \
  "${snap_bounds[@]}"
series snaps "three snaps (the most a move makes), slowest mode, through the index vs brute force over a flat array of the candidates (\`snap_bench\`)" \
  "${snap_bounds[@]}"
series snap_after_change "the first snap after a command added, moved or deleted an entity (the slowest) vs building the index whole (\`snap_bench\`)" \
  "${snap_bounds[@]}"
series snap_after_undo "the first snap after Undo, no window to be idle vs building the index whole (\`undo_bench\`)" \
  "${snap_bounds[@]}"
series snap_after_open "the first snap after File > Open, the window idle 100 ms vs building the index whole (\`pick_bench\`)" \
  "${snap_bounds[@]}"
series pick "pick from click to painted, kept picture vs the full redraw (\`pick_bench\`)" 100000:ms:50
series first_pick "the first pick after File > Open, click to painted, the window idle 100 ms (\`pick_bench\`)" 100000:ms:50
series window "window selection from press to painted, kept picture vs the full redraw (\`pick_bench\`)"
series commit "commit with the window's text measurer vs raw write + read of its files (\`editor_core_bench\`, \`BM_Commit\`, medians of $commit_repetitions repetitions)" '*:x:3'
series commit_distinct "the same, every text with characters of its own (\`BM_CommitDistinctTexts\`)" '*:x:3'
series open "File > Open vs decoding the same numbers (\`open_bench\`)" '*:x:3'
series open_painted "File > Open, menu to painted window, vs decoding the same numbers (\`open_bench\`)"
single rebuild "board rebuild vs reading the element files (\`rebuild_bench\`, 1,000 elements, medians of $rebuild_repetitions repetitions)" $rebuild_size x 3
series undo "Undo vs one commit, the bench's own sequence, snap index on (\`undo_bench N $undo_rounds\`, $undo_rounds_million rounds at 1,000,000)" '*:x:1.5'
series undo_command "Undo vs one commit, a command's sequence: snapshot, commit, Undo, index off (same runs)" '*:x:1.5'
single edit_move "Move of all vs every entity read, moved and written back (\`edit_bench\`)" 100000 x 3

# Scaling: the exponent of time against entities from the smallest size to
# the largest, for each figure measured at both.
first=${sizes[0]} last=${sizes[-1]}
scaling_goal="scaling from $(grouped "$first") to $(grouped "$last"): the exponent of time against entities"
declare -A scaled=([redraw]="full redraw" [move]="mouse move" [snaps]="three snaps" [pick]="pick to painted"
  [window]="window selection to painted" [commit]="commit" [commit_distinct]="commit, distinct texts"
  [open]="Open" [open_painted]="Open, menu to painted" [undo]="Undo, the bench's sequence"
  [undo_command]="Undo, a command's sequence")
for name in redraw move snaps pick window commit commit_distinct open open_painted undo undo_command; do
  a=${got["$name $first"]:-} z=${got["$name $last"]:-}
  [[ $first != "$last" && -n $a && -n $z ]] || continue
  e=$(awk -v a="${a%% *}" -v z="${z%% *}" -v n="$first" -v m="$last" \
    'BEGIN { if (a > 0 && z > 0) printf "%.2f", log(z / a) / log(m / n); else print "-" }')
  row "${scaling_goal:+$scaling_goal: }${scaled[$name]}" "$(grouped "$first")–$(grouped "$last")" "$e" - - exp 1
  scaling_goal=""
done

{
  echo "Benchmarks of the speed goals, one run: $began, commit $commit, Release, $(nproc) cores."
  echo
  echo "- uptime before: \`${uptime_before# }\`"
  echo "- uptime after: \`${uptime_after# }\`"
  echo "- the runs took $((took / 60)) min $((took % 60)) s (the build not counted); each benchmark's output is in \`${out#"$root"/}\`"
  echo
  echo "Times in milliseconds; the ratio is the figure over its baseline, measured in the same run."
  echo
  echo "| goal | entities | figure | baseline | ratio | bound | met |"
  echo "|---|---:|---:|---:|---:|---|---|"
  printf '%s\n' "${table[@]}"
  echo
  echo "Runs (a benchmark exits with 1 when it finds one of the goals it checks missed):"
  for r in "${runs[@]}"; do
    read -r name secs status <<<"$r"
    case $status in
    0) verdict="exit 0" ;;
    1) verdict="exit 1 (a goal it checks missed)" ;;
    *) verdict="**failed**, exit $status: see \`$name.txt\`" ;;
    esac
    echo "- $name: $secs s, $verdict"
  done
} | tee "$out/table.md"

# A benchmark that could not finish fails the run; a missed goal does not.
for r in "${runs[@]}"; do
  read -r name secs status <<<"$r"
  ((status <= 1)) || exit 1
done
