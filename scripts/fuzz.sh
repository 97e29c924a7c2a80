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
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-20000}
SECONDS_EACH=${SECONDS_EACH:-}
ONLY=${ONLY:-}
PARALLEL=${PARALLEL:-0}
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
  if ! nice -n 19 "$f" "${limit[@]}" -max_len=65536 -timeout=60 -rss_limit_mb=3072 -print_final_stats=1 \
    -artifact_prefix="$PWD/build-fuzz/artifacts/$name/" "$corpus" >build-fuzz/fuzz/"$name".log 2>&1; then
    echo "fuzz: $name FAILED, see build-fuzz/fuzz/$name.log"
    return 1
  fi
}
failed=0
pids=()
for f in build-fuzz/fuzz/libfuzzer_*; do
  name=${f##*/libfuzzer_}
  if [ -n "$ONLY" ] && [[ " $ONLY " != *" $name "* ]]; then continue; fi
  if [ "$PARALLEL" = 1 ]; then
    run_target "$f" &
    pids+=($!)
  else
    run_target "$f" || failed=$((failed + 1))
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=$((failed + 1)); done
echo "fuzz: $failed target(s) failed"
[ "$failed" = 0 ]
