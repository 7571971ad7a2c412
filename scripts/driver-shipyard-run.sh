#!/bin/bash
# The single player's shipyard orders through the driver's --post (seed 1, the player is trader
# 32 with ships 105 and 106 in town 0): on day 1 it orders a snaikka in town 0 and cancels that
# order before any work went into it (the new ship takes entry 107), orders a second one (which
# takes entry 107 again) and has ship 105 extended by a level. --fleet says what became of each
# order; the monthly shipyard lines must show the one order and its launch, and a second run
# of the same seed must print the same shipyard lines.
#   driver-shipyard-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
fail() { echo "FAIL: $*"; cat run.log; exit 1; }

player=32
order="1:42:0:$player:0:0"
cancel="1:45:$player:0:107:0"
extend="1:12:105:1:0:0"
run() {
    timeout 120 "$driver" --seed 1 --days 365 --fleet --post "$order" --post "$cancel" --post "$order" \
        --post "$extend" >"$1" 2>&1
}
run run.log || fail "the driver failed"
grep -q "^player trader $player " run.log || fail "the player is not trader $player"
[ "$(grep -c '^fleet day 1  type 42  done$' run.log)" = 2 ] || fail "not both orders were taken"
grep -q '^fleet day 1  type 45  done$' run.log || fail "the order was not cancelled"
grep -q '^fleet day 1  type 12  done$' run.log || fail "the extension did not start"
grep -q '^fleet after  ship 107  town 0  state 0 ' run.log || fail "the new ship is not lying in town 0"
grep -q '^shipyards in the run  ordered 1 built 1 repaired [1-9]' run.log ||
    fail "the shipyards did not build the ship and repair"
[ "$(grep -c '^shipyards [A-Z][a-z][a-z] ' run.log)" = 12 ] || fail "not one shipyard line a month"

run again.log || fail "the second run failed"
diff <(grep '^shipyards' run.log) <(grep '^shipyards' again.log) >/dev/null || fail "the shipyard lines differ"
echo "ok"
