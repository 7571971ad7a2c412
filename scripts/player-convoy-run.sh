#!/bin/bash
# The single player's convoy in the driver, made with the game's own commands: a first short
# run names the player's ships in its home town, the captain waiting in the tavern and the
# smith's weapons (--fleet). The second run posts on day 1 the hiring of that captain (6) and of
# sailors (4) for the better armed ship, the purchase of small catapults at the smith (85) and
# their loading from the office (9) until the ship can lead a convoy; on day 2 it forms a
# private convoy with it (22), the other ship joins (25) and the leader is sent to another town
# (0); on day 8 the other ship leaves the convoy (24) and sails home alone (0). Every posted
# command must run and none be refused; the day summary must show the convoy sailing on day 2
# beside a run without the posts; at the end the convoy lies at its destination and the other
# ship at home.
#   player-convoy-run.sh KVDRIVER
source "$(dirname "$0")/player-leader-posts.sh"
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
fail() { echo "FAIL: $*"; for f in look base run; do [ -f $f.log ] && { echo "== $f"; grep -v '^  ' $f.log; }; done; exit 1; }

home=9  # a town whose tavern and smith have captains and weapons at the start of seed 1
dest=4
days=16
"$driver" --days 1 --home $home --fleet >look.log 2>&1 || fail "the first run failed"
PlayerLeaderPosts look.log $home
posts+=(--post "2:22:$leader:1:0:0" --post "2:25:$leader:$member:0:0" --post "2:0:$leader:$dest:0:0")
posts+=(--post "8:24:$member:0:0:0" --post "8:0:$member:$home:0:0")

"$driver" --days $days --home $home --fleet >base.log 2>&1 || fail "the run without posts failed"
"$driver" --days $days --home $home --fleet "${posts[@]}" >run.log 2>&1 || fail "the run failed"

# Every posted command ran, and none was refused.
[ "$(grep -c '^post day' run.log)" = "$((${#posts[@]} / 2))" ] || fail "not every command was posted"
[ "$(grep -c '^run day' run.log)" = "$((${#posts[@]} / 2))" ] || fail "not every posted command ran"
[ "$(grep -c '^fleet day [0-9]*  type [0-9]*  done$' run.log)" = "$((${#posts[@]} / 2))" ] ||
    fail "a posted command was refused: $(grep '^fleet day .*  \(refused\|not built\)$' run.log | head -1)"

# The day summary: on day 2 one convoy of two ships more sails than without the posts.
convoys() { sed -n "s/^day $1 .* convoys sailed \([0-9]*\) (ships \([0-9]*\),.*/\1 \2/p" "$2"; }
read -r baseConvoys baseShips <<<"$(convoys 2 base.log)"
read -r runConvoys runShips <<<"$(convoys 2 run.log)"
[ "$((runConvoys - baseConvoys)) $((runShips - baseShips))" = "1 2" ] ||
    fail "day 2 does not show the convoy sailing ($baseConvoys/$baseShips without posts, $runConvoys/$runShips with)"

# Before: no ship could lead. After: the leader with its captain, crew and weapons lies in the
# destination with its convoy, and the other ship at home outside it.
grep -q "^fleet before  ship $leader .* can lead 0$" run.log || fail "ship $leader could lead before"
grep -Eq "^fleet after  ship $leader  town $dest  state 0  crew (2[0-9]|[3-9][0-9])  captain $captain  strength ([7-9][0-9]|6[7-9])  convoy [0-9]+  can lead 1$" run.log ||
    fail "the convoy leader $leader is not ready in town $dest"
grep -q "^fleet after  ship $member  town $home  state 0  .*  convoy none" run.log ||
    fail "ship $member did not sail home alone"
echo "ok"
