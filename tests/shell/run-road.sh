#!/usr/bin/env bash
# Runs in a copy of the game folder: korvalen headless under the road script given. It must write
# the shots named after the script, show no message box of any kind and end with exit code 0.
set -u
script=$1
shift
. "$(dirname "$0")/road.sh"
run_road "$script" "$@"
echo "korvalen: $(basename "$script") with its shots $*, exit 0"
