#!/usr/bin/env bash
# Installs what is missing, builds, starts the controller simulator with a few controllers
# linked as COM1 in the demo folder, and starts setting-tool there.
source "$(dirname "$0")/common.sh"
install_missing
build

DEMO="$ROOT/demo"
mkdir -p "$DEMO"
cd "$DEMO"
"$BUILD/tools/controller-sim/controller-sim" --link "$DEMO/COM1" \
  --controller 1:RE9:0:0x33 --controller 2:RO7:1:0x53 --controller 3:GM7:1:0x0B \
  --controller 4:RI9:6:0x7F --controller 5:DR4 &
SIM=$!
trap 'kill $SIM 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$DEMO/COM1" ] && break; sleep 0.1; done

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running setting-tool under Xvfb."
  xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/src/shell/setting-tool"
else
  "$BUILD/src/shell/setting-tool"
fi
