#!/usr/bin/env bash
# Installs what is missing, builds, runs every test on Linux, cross-builds the core for
# Windows and runs its tests under Wine, and runs each fuzz target over its seed corpus plus a
# short bounded run. Fails when any of them fails.
source "$(dirname "$0")/common.sh"
install_missing
build
build_windows_core
status=0
echo "== Fuzz targets: their seed corpora and a short bounded run"
FUZZ_RUNS=5000 bash "$ROOT/scripts/fuzz.sh" || status=1
echo "== Windows: the core's tests and the Win32 serial backend, under Wine"
(cd "$BUILD_MINGW" && ctest --output-on-failure -j "$(nproc)" --timeout 300) || status=1
echo "== Linux: every test"
(cd "$BUILD" && ctest --output-on-failure -j "$(nproc)" --timeout 300) || status=1
exit $status
