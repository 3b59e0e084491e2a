#!/usr/bin/env bash
# Installs what is missing, builds, runs every test on Linux, cross-builds the core for
# Windows and runs its tests under Wine, runs each fuzz target over its seed corpus plus a
# short bounded run, and runs the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer and the tests that run threads under ThreadSanitizer.
# Fails when any of them fails. TK_SKIP_SANITIZERS=1 leaves the two sanitizer runs out (for
# a quick local run; CI always runs them).
source "$(dirname "$0")/common.sh"
install_missing
start=$(date +%s)
stamp() { echo "   ($(( $(date +%s) - start )) s so far)"; }
build
build_windows_core
stamp
status=0
echo "== Linux: every test"
(cd "$BUILD" && ctest --output-on-failure -j "$(nproc)" --timeout 300) || status=1
stamp
echo "== Windows: the core's tests and the Win32 serial backend, under Wine"
(cd "$BUILD_MINGW" && ctest --output-on-failure -j "$(nproc)" --timeout 300) || status=1
stamp
echo "== Fuzz targets: their seed corpora and a short bounded run"
FUZZ_RUNS=5000 FUZZ_JOBS="$(nproc)" bash "$ROOT/scripts/fuzz.sh" || status=1
stamp
if [ "${TK_SKIP_SANITIZERS:-0}" != 1 ]; then
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer: every test"
  build_asan
  (cd "$BUILD_ASAN" && ctest --output-on-failure -j "$(nproc)" --timeout 600) || status=1
  stamp
  echo "== ThreadSanitizer: the tests that run threads"
  build_tsan
  (cd "$BUILD_TSAN" && ctest --output-on-failure -j "$(nproc)" --timeout 600 -L threads) || status=1
  stamp
fi
exit $status
