#!/bin/bash
# The towns' own building over a driver year (--walls): every town starts with the first stage
# of its wall; through the year the towns pave their streets and those outside the league dig
# wells by themselves; the monthly lines come for each town and month (the game starts in late
# April, so the first line closes April).
#   driver-walls-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
fail() { echo "FAIL: $*"; grep '^walls' run.log | head -40; exit 1; }

timeout 200 "$driver" --days 365 --walls >run.log 2>&1 || fail "the driver failed"
[ "$(grep -c '^walls ' run.log)" = $((12 * 20)) ] || fail "not one line a town and month"
field() { sed -E "s/.*  $1 ([0-9]+).*/\1/"; }
for t in $(seq 0 19); do
    first=$(grep "^walls Apr 1300  town  *$t  " run.log)
    [ "$(echo "$first" | field 'wall size')" -gt 20 ] || fail "town $t has no first wall stage"
done
# A town paves when too few of its streets are paved; buildings that take street cells lose
# paved ones too, so the towns are looked at one by one rather than summed.
paved() { grep "^walls $1  town " run.log | field paved; }
paste <(paved 'Apr 1300') <(paved 'Mar 1301') | awk '$2 > $1 { found = 1 } END { exit !found }' ||
    fail "no streets were paved"
grep -q '^walls Mar 1301  town .*  wells [1-9]' run.log || fail "no town dug a well"
echo "ok"
