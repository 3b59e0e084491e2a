#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, in the project's own Wine prefix
# (build-mingw/wine, made on first use). CMake uses it as the cross-compiling emulator, so
# CTest runs the Windows tests through it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${TK_WINEPREFIX:-$ROOT/build-mingw/wine}"
export WINEDEBUG=-all
# No Mono or Gecko: the tests are console programs, and nothing may be downloaded.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wineboot -i >/dev/null 2>&1 || true
      wineserver -w || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
