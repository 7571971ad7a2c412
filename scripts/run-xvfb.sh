#!/usr/bin/env bash
# Runs a program on a virtual X display (the real SDL window, event and present path).
# Exits 77, which ctest counts as skipped, where xvfb-run is not installed.
set -euo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed: skipped" >&2
  exit 77
fi
unset KORVALEN_HEADLESS
exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
