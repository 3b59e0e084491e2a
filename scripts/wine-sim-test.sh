#!/usr/bin/env bash
# Runs a Windows test program under Wine with COM1 of the Wine prefix linked to a controller
# simulator on the host: address 1 RE9 (0x33), 2 GM7 (code 1, 0x0B), 3 RE9 that never answers.
# Usage: wine-sim-test.sh CONTROLLER_SIM TEST.exe [test arguments]
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SIM="$1"
shift
export WINEPREFIX="${TK_WINEPREFIX:-$ROOT/build-mingw/wine}"
# Make the prefix first (wine-run.sh does it once), so that its dosdevices folder exists.
"$ROOT/scripts/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || true
LINK="$WINEPREFIX/dosdevices/com1"
"$SIM" --link "$LINK" --baud 0 \
  --controller 1:RE9:0:0x33 --controller 2:GM7:1:0x0B --controller 3:RE9:0:0x33 \
  --fault 3:silent &
SIM_PID=$!
trap 'kill $SIM_PID 2>/dev/null || true; wait $SIM_PID 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -L "$LINK" ] && [ "$(readlink "$LINK")" != /dev/ttyS0 ] && break
  sleep 0.05
done
echo "COM1 -> $(readlink "$LINK")"
"$ROOT/scripts/wine-run.sh" "$@"
