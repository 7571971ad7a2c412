#!/usr/bin/env bash
# Runs a program on a virtual X display (the real SDL window, event and present path).
# Exits 77, which ctest counts as skipped, where Xvfb is not installed.
#
# The server picks a free display number itself (-displayfd), so runs started at the same
# moment, in this build or another, never race for one. -noreset keeps it from resetting when
# its last client leaves: a program that opens and closes the video layer several times
# during start-up would otherwise find it gone for a moment.
set -euo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "Xvfb is not installed: skipped" >&2
  exit 77
fi
unset KORVALEN_HEADLESS
fifo_dir=$(mktemp -d)
trap 'kill "${server_pid:-}" 2>/dev/null || true; wait "${server_pid:-}" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$fifo_dir/display" 2>"$fifo_dir/server.log" &
server_pid=$!
if ! read -r -t 20 display <"$fifo_dir/display"; then
  echo "Xvfb did not start:" >&2
  cat "$fifo_dir/server.log" >&2
  exit 1
fi
export DISPLAY=":$display"
status=0
"$@" || status=$?
[ "$status" = 0 ] || { echo "server log (DISPLAY=$DISPLAY):" >&2; cat "$fifo_dir/server.log" >&2; }
exit "$status"
