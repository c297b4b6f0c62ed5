#!/usr/bin/env bash
# Starts the application, lorimo-video (see README.md). On a desktop ($DISPLAY or $WAYLAND_DISPLAY
# set) it stays open until it is quit, unless no one is at the terminal; without a display it runs
# inside a virtual X server (xvfb-run) for a few seconds and quits. A second start while one runs
# hands its links and files to the running one.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=build/run/app/shell/lorimo-video
if [ ! -x "$BIN" ]; then
  echo "run.sh: $BIN is missing; build it with 'make run'" >&2
  exit 1
fi
FEW_SECONDS=5
# Runs the command (whose last words are the program and its arguments) with the program limited
# to a few seconds.
few_seconds() {
  local status=0
  "$@" || status=$?
  # timeout's 124: the application was still running when its time was up.
  if [ "$status" -eq 124 ] || [ "$status" -eq 0 ]; then
    echo "run.sh: lorimo-video ran for $FEW_SECONDS seconds"
    return 0
  fi
  echo "run.sh: lorimo-video ended with status $status" >&2
  return "$status"
}
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  if [ -t 0 ] && [ -t 1 ]; then
    exec "$BIN" "$@"
  fi
  few_seconds timeout "$FEW_SECONDS" "$BIN" "$@"
  exit
fi
echo "run.sh: no display; running lorimo-video for $FEW_SECONDS seconds in a virtual X server"
# The time limit runs inside the virtual server, so that xvfb-run ends its server itself.
few_seconds xvfb-run -a -s "-screen 0 1280x800x24" timeout "$FEW_SECONDS" "$BIN" "$@"
