#!/bin/bash
# The single player's automatic trade route in the driver, made with the game's own commands: a
# first short run names the player's ships in its home town and the captain waiting in the
# tavern (--fleet). The second run posts on day 1 the hiring of that captain (6) for a ship, the
# first stop of a new ring at home (91), a second stop in another town inserted after it (89),
# timber bought at home and sold there (88, twice) and the start of the route (87). Every posted
# command must run and none be refused; the ship then trades on the route by itself for a year:
# trip reports arrive at the balance stop (--route) all year round, and at the end the ship still
# sails its route.
#   player-route-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
fail() { echo "FAIL: $*"; for f in look run; do [ -f $f.log ] && { echo "== $f"; grep -v '^  ' $f.log | grep -v '^day '; }; done; exit 1; }

home=9  # a town whose tavern has a captain at the start of seed 1
other=4
days=365
timber=11
keep=$((timber + (24 << 16)))  # the good, and a place of 24: the action order stays
"$driver" --days 1 --home $home --fleet >look.log 2>&1 || fail "the first run failed"
ship=$(sed -n 's/^fleet before  ship \([0-9]*\) .*/\1/p' look.log | tail -1)
[ -n "$ship" ] || fail "the player has no ship"
captain=$(sed -n 's/^fleet before  town [0-9]*  tavern captains \([0-9]*\).*/\1/p' look.log)
[ -n "$captain" ] || fail "no captain waits in the tavern of town $home"

# The pool is empty before the run: the first stop is 0, the inserted one 1.
posts=(--post "1:6:$captain:$ship:$home:0" --post "1:91:$ship:$home:0:0" --post "1:89:0:1:$other:0")
posts+=(--post "1:88:0:$keep:10000:$((4294967296 - 200))" --post "1:88:1:$keep:10000:41")
posts+=(--post "1:87:$ship:1:0:0")
"$driver" --days $days --home $home --fleet --route "${posts[@]}" >run.log 2>&1 || fail "the run failed"

[ "$(grep -c '^run day' run.log)" = "$((${#posts[@]} / 2))" ] || fail "not every posted command ran"
[ "$(grep -c '^fleet day [0-9]*  type [0-9]*  done$' run.log)" = "$((${#posts[@]} / 2))" ] ||
    fail "a posted command was refused: $(grep '^fleet day .*  \(refused\|not built\)$' run.log | head -1)"

# Trip reports at the balance stop at home, in the first and in the last month of the run.
reports=$(grep -c "^route day [0-9]*  [0-9.]*  town $home  " run.log)
[ "$reports" -ge 20 ] || fail "only $reports trip reports at the balance stop"
grep -q '^route day [0-9]\b\|^route day [1-2][0-9]\b' run.log || fail "no trip report in the first month"
last=$(sed -n 's/^route day \([0-9]*\) .*/\1/p' run.log | tail -1)
[ "$last" -ge $((days - 30)) ] || fail "the last trip report came on day $last"
grep -q "^route ship $ship  stop [01]  town \($home\|$other\)  running 1 " run.log || fail "the ship no longer sails its route"
echo "route: $reports trip reports, the last on day $last"
