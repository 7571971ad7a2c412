#!/bin/bash
# The town events over a driver year (seed 5): every day's "events" line; the taverns get new
# captains and the sailors on offer grow; the plagues the control event starts run their course
# and end; a second run of the same seed prints the same lines.
# (Towns pave their streets, which makes plagues rare: seed 5's year has one.)
#   driver-town-events-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
fail() { echo "FAIL: $*"; grep '^events' run.log | head -40; exit 1; }

run() { timeout 120 "$driver" --seed 5 --days 365 >"$1" 2>&1; }
run run.log || fail "the driver failed"
[ "$(grep -c '^events day ' run.log)" = 365 ] || fail "not one events line a day"
field() { grep "^events day $1 " run.log | sed -E "s/.*  $2 ([0-9]+).*/\1/"; }
[ "$(field 365 'captains offered')" -gt "$(field 1 'captains offered')" ] || fail "no new captains on offer"
[ "$(field 365 'sailors offered')" -gt "$(field 1 'sailors offered')" ] || fail "the sailors on offer did not grow"
grep -q '^events day .*  plagues [1-9]' run.log || fail "no plague ran"
[ "$(field 365 plagues)" = 0 ] || fail "a plague still runs at the end of the year"

run again.log || fail "the second run failed"
diff <(grep '^events' run.log) <(grep '^events' again.log) >/dev/null || fail "the events lines differ"
echo "ok"
