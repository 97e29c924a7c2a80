#!/usr/bin/env bash
# Fuzzes every reader of outside data with libFuzzer: builds the fuzz targets
# with clang (AddressSanitizer, UBSan, coverage) into build-fuzz/, writes each
# target's seed corpus with the project's own writers, and runs each target
# for RUNS inputs (default 20000). Without a clang whose fuzzer runtime links,
# it says so and leaves the fuzzing to the deterministic driver that ctest runs.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${RUNS:-20000}
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
if ! command -v clang++ >/dev/null 2>&1 || ! clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  echo "fuzz: clang's libFuzzer is not available; the mutation driver runs under ctest instead"
  exit 0
fi
SAN="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer"
CC=clang CXX=clang++ BUILD_DIR=build-fuzz ./scripts/build.sh -DORV_LIBFUZZER=ON \
  "-DCMAKE_CXX_FLAGS=$SAN" "-DCMAKE_C_FLAGS=$SAN" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
  "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined"
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
failed=0
for f in build-fuzz/fuzz/libfuzzer_*; do
  name=${f##*/libfuzzer_}
  # Absolute: the targets work in folders of their own.
  corpus=$PWD/build-fuzz/corpus/$name
  mkdir -p "$corpus"
  build-fuzz/tests/fuzz_"$name" --seeds "$corpus"
  echo "fuzz: $name"
  if ! "$f" -runs="$RUNS" -max_len=65536 -timeout=20 "$corpus" >build-fuzz/fuzz/"$name".log 2>&1; then
    echo "fuzz: $name FAILED, see build-fuzz/fuzz/$name.log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $failed target(s) failed"
[ "$failed" = 0 ]
