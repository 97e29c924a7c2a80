#!/usr/bin/env bash
# Fuzzes every reader of outside data with libFuzzer: builds the fuzz targets
# with clang (AddressSanitizer, UBSan, coverage) into build-fuzz/, writes each
# target's seed corpus with the project's own writers, and runs each target
# for RUNS inputs (default 20000). Without a clang whose fuzzer runtime links,
# it says so and leaves the fuzzing to the deterministic driver that ctest runs.
#
#   SECONDS_EACH=N  run each target for N seconds instead of RUNS inputs
#   ONLY="a b"      only these targets (names as in tests/fuzz/fuzz_<name>.cpp)
#   JOBS=N          build with N jobs (default: all cores)
#   PARALLEL=1      all targets at once at the lowest priority (a shared
#                   machine), each log ending with libFuzzer's totals
#   AT_ONCE=N       with PARALLEL=1, at most N targets at a time, in the
#                   order ONLY gives them
#   CPU_SECONDS=N   stop each target (as Ctrl+C does, so libFuzzer still
#                   prints its totals) once it has used N CPU-seconds: on a
#                   shared machine the wall clock says little of the work
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-20000}
SECONDS_EACH=${SECONDS_EACH:-}
ONLY=${ONLY:-}
PARALLEL=${PARALLEL:-0}
AT_ONCE=${AT_ONCE:-0}
CPU_SECONDS=${CPU_SECONDS:-}
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
if ! command -v clang++ >/dev/null 2>&1 || ! clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  echo "fuzz: clang's libFuzzer is not available; the mutation driver runs under ctest instead"
  exit 0
fi
SAN="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer"
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" -DORV_LIBFUZZER=ON \
  "-DCMAKE_CXX_FLAGS=$SAN" "-DCMAKE_C_FLAGS=$SAN" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
  "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
# Only the fuzz programs and what they need.
targets=()
for src in tests/fuzz/fuzz_*.cpp; do
  name=${src##*/fuzz_}
  name=${name%.cpp}
  case $name in support | editor) continue ;; esac
  if [ -n "$ONLY" ] && [[ " $ONLY " != *" $name "* ]]; then continue; fi
  targets+=(--target fuzz_"$name" --target libfuzzer_"$name")
done
nice -n 10 cmake --build build-fuzz -j"${JOBS:-$(nproc)}" "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
limit=(-runs="$RUNS")
[ -n "$SECONDS_EACH" ] && limit=(-max_total_time="$SECONDS_EACH")
run_target() {
  local f=$1 name=${1##*/libfuzzer_}
  # Absolute: the targets work in folders of their own.
  local corpus=$PWD/build-fuzz/corpus/$name
  mkdir -p "$corpus" "$PWD/build-fuzz/artifacts/$name"
  build-fuzz/tests/fuzz_"$name" --seeds "$corpus"
  echo "fuzz: $name"
  local log=build-fuzz/fuzz/"$name".log rc=0
  nice -n 19 "$f" "${limit[@]}" -max_len=65536 -timeout=60 -rss_limit_mb=3072 -print_final_stats=1 \
    -artifact_prefix="$PWD/build-fuzz/artifacts/$name/" "$corpus" >"$log" 2>&1 &
  local pid=$! ticks=$(getconf CLK_TCK) used=0
  # User and system CPU of the fuzzing process, fields 14 and 15 of its stat.
  while kill -0 "$pid" 2>/dev/null; do
    used=$(awk '{print int(($14 + $15) / '"$ticks"')}' /proc/"$pid"/stat 2>/dev/null || echo "$used")
    if [ -n "$CPU_SECONDS" ] && [ "$used" -ge "$CPU_SECONDS" ]; then
      kill -INT "$pid" 2>/dev/null || true
      break
    fi
    sleep 5
  done
  wait "$pid" || rc=$?
  echo "fuzz: $name used $used CPU-seconds" >>"$log"
  # Stopped by CPU_SECONDS, libFuzzer ends as interrupted; a report is
  # what the log says, not the exit code alone.
  if grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: " "$log" ||
    { [ "$rc" != 0 ] && [ "$rc" != 130 ] && ! grep -q "libFuzzer: run interrupted" "$log"; }; then
    echo "fuzz: $name FAILED, see $log"
    return 1
  fi
}
failed=0
rm -f build-fuzz/fuzz/*.failed
names=()
if [ -n "$ONLY" ]; then
  for name in $ONLY; do names+=("$name"); done
else
  for f in build-fuzz/fuzz/libfuzzer_*; do names+=("${f##*/libfuzzer_}"); done
fi
for name in "${names[@]}"; do
  f=build-fuzz/fuzz/libfuzzer_$name
  if [ "$PARALLEL" = 1 ]; then
    while [ "$AT_ONCE" -gt 0 ] && [ "$(jobs -rp | wc -l)" -ge "$AT_ONCE" ]; do wait -n || true; done
    (run_target "$f" || touch build-fuzz/fuzz/"$name".failed) &
  else
    run_target "$f" || failed=$((failed + 1))
  fi
done
wait
if [ "$PARALLEL" = 1 ]; then failed=$(find build-fuzz/fuzz -name '*.failed' | wc -l); fi
echo "fuzz: $failed target(s) failed"
[ "$failed" = 0 ]
