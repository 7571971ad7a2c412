#!/bin/bash
# The single player's building orders through the driver's --post: on day 2 the player (trader
# 32 of seed 1) founds a trading office in town 3 (command 33, code 44); on day 3 it builds a
# brickworks (type 17) in it, and the same order in town 5, where it has no office, is refused.
# --fleet says what became of each order; the year-end lines must show the second office and
# the business in town 3.
#   driver-office-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
fail() { echo "FAIL: $*"; cat run.log; exit 1; }

player=32
office=3
elsewhere=5
# The cell of the brickworks: row 15, column 10 of town 3 is free ground on day 3 of seed 1.
cell=$(((10 << 24) | (15 << 16)))
found="2:33:$(((office << 8) | player)):44:0:0"
build="3:34:$((cell | (office << 8) | player)):$(((32 << 8) | 17)):0:0"
refused="3:34:$((cell | (elsewhere << 8) | player)):$(((32 << 8) | 17)):0:0"

timeout 120 "$driver" --seed 1 --days 30 --fleet --post "$found" --post "$build" --post "$refused" >run.log 2>&1 ||
    fail "the driver failed"
grep -q "^player trader $player " run.log || fail "the player is not trader $player"

grep -q '^fleet day 2  type 33  done$' run.log || fail "the office was not founded"
[ "$(grep -c '^fleet day 3  type 34 ' run.log)" = 2 ] || fail "not both building orders ran"
grep -q '^fleet day 3  type 34  done$' run.log || fail "the brickworks was not started (cell taken?)"
grep -q '^fleet day 3  type 34  refused$' run.log || fail "the order without an office ran"

grep -q "^trader $player  money -\?[0-9]*  rank [0-9]*  offices 2 " run.log || fail "the player lacks its second office"
grep -q "^trader $player  buildings 1$" run.log || fail "the player's business is not listed"
grep -q "^town  $office  houses [0-9]*  businesses [1-9]" run.log || fail "town $office shows no business"
echo "ok"
