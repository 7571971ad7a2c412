#!/usr/bin/env bash
# Runs in a copy of the game folder. The driver first saves a game in which the player has one
# ship in its home town with the tavern's captain aboard (the route page needs a captain; the
# second ship of the new game is removed so that the harbour sign picks this one); then korvalen
# headless under the route road script given loads that game, opens the ship's automatic trade
# page, builds a route of two towns from the town choice list and starts it. It must write its
# two shots, show no message box and end with exit code 0, and its probes must see the list on
# the chart while it is open and the two stops' rows on the page.
set -u
driver=$1
script=$2
. "$(dirname "$0")/road.sh"
"$driver" --folder . --days 1 --name Ada Brand --home 0 --post 1:6:1:106:0:0 --post 1:10:105:32:0:0 \
  --save route >/dev/null || fail "the driver saved no game"
run_road "$script" towns-list routepage

list=$(pixel 158 450 250)
listGone=$(pixel 195 450 250)
first=$(pixel 195 700 393)
second=$(pixel 195 700 421)
third=$(pixel 195 700 449)
[ -n "$list" ] && [ -n "$listGone" ] && [ -n "$first" ] && [ -n "$second" ] && [ -n "$third" ] ||
  fail "a probe is missing"
# The list's parchment is light; the chart under it is not.
within "$list" D0 FF C0 E8 90 C0 || fail "no town choice list on the chart ($list)"
[ "$list" != "$listGone" ] || fail "the town choice list stayed after the choice"
# The "Goods" buttons are dark wood; the row after the last stop has none.
within "$first" 40 90 28 60 10 40 || fail "the first stop's row has no Goods button ($first)"
within "$second" 40 90 28 60 10 40 || fail "the second stop's row has no Goods button ($second)"
within "$third" C0 FF B0 FF 80 C0 || fail "the row after the last stop shows a Goods button ($third)"
echo "korvalen: the route page builds a route of two towns from the town choice list and starts it, exit 0"
