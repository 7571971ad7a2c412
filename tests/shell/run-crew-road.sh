#!/usr/bin/env bash
# Runs in a copy of the game folder: korvalen headless under the crew road script given. It must
# write its shot, show no message box and end with exit code 0, and the commands it posted must
# hold the crew page's one dismissal of two sailors and nothing else of the crew page.
set -u
script=$1
. "$(dirname "$0")/road.sh"
run_road "$script" crew

# The command lines of a type: "command FRAME TYPE P1 P2 P3 P4".
commands() { grep "^command [0-9]* $1 " <<<"$out"; }
dismissals=$(commands 5)
[ "$(grep -c . <<<"$dismissals")" -eq 1 ] || fail "not one dismissal of sailors: '$dismissals'"
read -r _ frame _ ship count p3 p4 <<<"$dismissals"
[ "$count" -eq 2 ] && [ "$p3" -eq 0 ] && [ "$p4" -eq 0 ] || fail "the dismissal is not of two sailors: '$dismissals'"
[ "$frame" -ge 170 ] && [ "$frame" -le 173 ] || fail "the dismissal came at frame $frame, not with the click"
[ -z "$(commands 7)$(commands 13)$(commands 14)" ] || fail "the crew page posted more than the dismissal"
echo "korvalen: the crew page dismissed two sailors of ship $ship, exit 0"
