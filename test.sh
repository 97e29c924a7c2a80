#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
# FULL=1 runs the suite a second time under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
./scripts/build.sh
# The editor driven by the keyboard and the mouse under Xvfb, every script of
# tests/xvfb/ but the shared library; exit 77 means skipped.
for xtest in tests/xvfb/*.sh; do
  [ "$(basename "$xtest")" = xvfb_lib.sh ] && continue
  xrc=0
  "$xtest" build || xrc=$?
  [ "$xrc" = 0 ] || [ "$xrc" = 77 ] || exit "$xrc"
done
# Last, so that its summary closes the run.
(cd build && ctest --output-on-failure -j"$(nproc)")
if [ "${FULL:-0}" = 1 ]; then
  BUILD_DIR=build-asan ./scripts/build.sh -DSANITIZE=ON
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  # UBSan only prints and goes on unless told to stop: a report fails its test.
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  (cd build-asan && ctest --output-on-failure -j"$(nproc)")
fi
