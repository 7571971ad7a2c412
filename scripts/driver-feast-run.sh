#!/bin/bash
# A feast the player orders through the driver's --post (seed 1, the player is trader 32 with
# his office in town 0): on day 1 command 86 schedules the feast about nine days ahead for a
# cost of 500; the events lines show it waiting, then held: its record is gone and the host
# holds the feast's letter.
#   driver-feast-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
fail() { echo "FAIL: $*"; grep '^events\|^fleet day\|^post' run.log | head -40; exit 1; }

player=32
feast="1:86:$player:121503000:0:500"
timeout 120 "$driver" --seed 1 --days 30 --fleet --post "$feast" >run.log 2>&1 || fail "the driver failed"
grep -q "^player trader $player .* home 0 " run.log || fail "the player is not trader $player of town 0"
grep -q '^fleet day 1  type 86  done$' run.log || fail "the feast was not ordered"
grep -q '^events day 2  .*  feasts waiting 1  feast letters 0$' run.log || fail "the feast is not waiting"
grep -q '^events day 12  .*  feasts waiting 0  feast letters 1$' run.log || fail "the feast was not held"
echo "ok"
