#!/usr/bin/env bash
# Runs in a copy of the game folder: a new game with the objective "Lord Mayor" after "1 year"
# runs in fast forward to its end under the ending road script. It must write its shots, show no
# message box, end with exit code 0; the end announcement's still picture shows with
# "continue playing" disabled, world time stands still under it, and "quit" leads to the game
# end screen.
set -u
script=$1
. "$(dirname "$0")/road.sh"
printf '[OPTIONS]\r\nAUFLOESUNG=0\r\n[SPIELEINST]\r\nZIEL=2\r\nLAUFZEIT=0\r\n' >KV.CFG
run_road "$script" event gameend missions campaign >/dev/null
# No day passes once the announcement is up (the command journal's time steps).
late=$(awk '$1 == "command" && $3 == 156 && $2 >= 9700 && $2 < 9810' <<<"$out" | wc -l)
[ "$late" -eq 0 ] || fail "world time ran on under the end announcement ($late steps)"
# The still picture's parchment inside the emblem, the heading's red band, the disabled button greyer than "quit".
within "$(pixel 9701 280 240)" d0 ff c0 f0 90 d0 || fail "no still picture: $(pixel 9701 280 240)"
within "$(pixel 9702 280 150)" 90 ff 00 60 00 60 || fail "no heading band: $(pixel 9702 280 150)"
within "$(pixel 9703 175 480)" 40 80 40 80 40 80 || fail "continue playing not disabled: $(pixel 9703 175 480)"
echo "korvalen: the one-year game ends with its announcement, the game end screen and the menu, exit 0"
