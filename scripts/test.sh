#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, and cross-builds the core for Windows.
source "$(dirname "$0")/common.sh"
install_missing
build
build_windows_core
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" --timeout 300
