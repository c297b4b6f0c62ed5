#!/usr/bin/env bash
# Starts the most complete program the project has so far (see README.md): the engine in a window
# of its own (lorimo-engine-shell). On a desktop ($DISPLAY set) it stays open until the window is
# closed, unless no one is at the terminal; without a display it runs inside a virtual X server
# (xvfb-run) for a few seconds and quits.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=build/run/engine/platform/linux/qt/lorimo-engine-shell
if [ ! -x "$BIN" ]; then
  echo "run.sh: $BIN is missing; build it with 'make run'" >&2
  exit 1
fi
# 180 frames at 60 Hz: three seconds.
FEW_SECONDS=(--frames 180)
if [ -n "${DISPLAY:-}" ]; then
  if [ -t 0 ] && [ -t 1 ]; then
    exec "$BIN"
  fi
  exec "$BIN" "${FEW_SECONDS[@]}"
fi
echo "run.sh: no display; running the engine window for three seconds in a virtual X server"
exec xvfb-run -a -s "-screen 0 1280x800x24" "$BIN" "${FEW_SECONDS[@]}" --check-pixel
