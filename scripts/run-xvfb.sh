#!/usr/bin/env bash
# Runs a program on a virtual X display (the real SDL window, event and present path).
# Exits 77, which ctest counts as skipped, where xvfb-run is not installed.
set -euo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: skipped" >&2
  exit 77
fi
unset KORVALEN_HEADLESS
# Each run looks for a free display from its own starting number, so that runs started at the
# same moment do not both take the first free one.
exec xvfb-run -a -n $((200 + $$ % 600)) -s "-screen 0 1024x768x24" "$@"
