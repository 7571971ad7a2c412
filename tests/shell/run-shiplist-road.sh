#!/usr/bin/env bash
# Runs in a copy of the game folder: korvalen headless under the ship list road script given. It
# must write its two shots, show no message box, end with exit code 0, and its probes must see
# the list: the selected row in the selection's blue, then, after the goto button, the chart
# centred on the ship again and no list where it stood.
set -u
script=$1
. "$(dirname "$0")/road.sh"
run_road "$script" shiplist shiplist-goto

scrolled=$(pixel 131 294 318)
selected=$(pixel 170 100 127)
centred=$(pixel 184 294 318)
closed=$(pixel 184 300 100)
[ -n "$scrolled" ] && [ -n "$selected" ] && [ -n "$centred" ] && [ -n "$closed" ] || fail "a probe is missing"
# The home town's sign: a dark red ring round a gold star.
within "$scrolled" 70 B0 00 50 00 40 && fail "the chart did not scroll away from the home town ($scrolled)"
within "$selected" 00 20 28 50 78 A0 || fail "the clicked row is not in the selection's blue ($selected)"
within "$centred" 70 B0 00 50 00 40 || fail "goto did not centre the chart on the ship ($centred)"
within "$closed" C0 FF B0 FF 80 D0 && fail "the list is still open after goto ($closed)"
echo "korvalen: F6 lists the player's ship, a click selects it and goto centres the chart on it, exit 0"
