#!/bin/bash
# The single player's expedition in the driver, sent with the game's own commands: a first short
# run names the player's ships, the captain in the tavern, the smith's weapons and the expedition
# destinations (--fleet --expeditions). The player arms the better ship to lead (6, 4, 85, 9) on
# day 1 and forms a convoy with the other (22, 25) on day 2; a second run reads the convoy's
# index. The third run sends that convoy on day 3 with gold to the chart point of the first
# trading place among the destinations (31). The convoy must sail out through the west exit and
# come back: the place discovered by the player, goods bought there, the report letter and the
# chronicle's discovery letter posted, the player's exploration record holding the point, the
# fog picture clear at it, and the convoy home again. The undiscovered destinations' stocks
# recover day by day.
#   player-expedition-run.sh KVDRIVER
source "$(dirname "$0")/player-leader-posts.sh"
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
fail() { echo "FAIL: $*"; for f in look form run; do [ -f $f.log ] && { echo "== $f"; grep -v '^  ' $f.log | grep -v '^day '; }; done; exit 1; }

home=9  # a town whose tavern and smith have captains and weapons at the start of seed 1
days=60
gold=2000
"$driver" --days 1 --home $home --fleet --expeditions >look.log 2>&1 || fail "the first run failed"
PlayerLeaderPosts look.log $home
# The first trading place (type 0 or 1) among the destinations: its slot and chart point.
read -r slot x y < <(sed -n 's/^expedition before  destination \([0-9]*\)  id [0-9]*  type [01]  at \([0-9]*\) \([0-9]*\) .*/\1 \2 \3/p' look.log | head -1)
[ -n "${slot:-}" ] || fail "no trading place among the destinations"
grep -q "^expedition before  player points 0 " look.log || fail "the player knows chart points at the start"

posts+=(--post "2:22:$leader:1:0:0" --post "2:25:$leader:$member:0:0")
"$driver" --days 2 --home $home --fleet "${posts[@]}" >form.log 2>&1 || fail "the run forming the convoy failed"
convoy=$(sed -n "s/^fleet after  ship $leader .*  convoy \([0-9]*\)  can lead 1$/\1/p" form.log)
[ -n "$convoy" ] || fail "ship $leader leads no convoy after day 2"

# Command 31: the gold, the far point (x, y), no second far point, the convoy.
posts+=(--post "3:31:$gold:$((x | (y << 16))):0xFFFFFFFF:$convoy")
"$driver" --days $days --home $home --fleet --expeditions "${posts[@]}" >run.log 2>&1 || fail "the run failed"
[ "$(grep -c '^fleet day [0-9]*  type [0-9]*  done$' run.log)" = "$((${#posts[@]} / 2))" ] ||
    fail "a posted command was refused: $(grep '^fleet day .*  \(refused\|not built\)$' run.log | head -1)"

grep -Eq "^expedition after  destination $slot  id [0-9]+  type [01]  at $x $y  discoverer $trader " run.log ||
    fail "destination $slot at $x $y was not discovered by trader $trader"
grep -q "^expedition after  letters reports 1  discoveries [1-9]" run.log || fail "no report letter or discovery letter"
grep -q '^expedition report | \\lThe convoy led by the .* has success_fully returned from an expe_dition' run.log ||
    fail "the report does not start with the return"
grep -q '^expedition report | [0-9]*\\[BL] .* bought at [0-9]*\\C (total: [0-9]*\\C)$' run.log ||
    fail "the report shows no purchase"
grep -q "^expedition report | You have given your captain .* $gold\\\\C to take with him" run.log ||
    fail "the report does not name the gold taken along"
grep -Eq "^expedition after  player points [1-9]" run.log || fail "the player's exploration record is empty"
grep -Eq "^expedition after  point [0-9]+  at .*  fog 0$" run.log || fail "the fog picture is not clear at the point"
grep -q "^fleet after  ship $leader  town $home  state 0 " run.log || fail "the convoy's leader is not home again"

# Every destination not traded with recovers: its stocks rise from nothing by the daily refill.
while read -r i stock; do
    [ "$i" = "$slot" ] && continue
    [ "$stock" -gt 0 ] || fail "destination $i did not recover"
done < <(sed -n 's/^expedition after  destination \([0-9]*\) .*  stock \([0-9]*\) .*/\1 \2/p' run.log)
echo "ok"
