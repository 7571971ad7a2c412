#!/bin/bash
# A siege posted through the driver (command 112 against town 0, whose wall has a gate): the
# army marches, fights at the gate until the ram breaks it, then storms and plunders the town or
# gives up, withdraws and the siege ends; the "siege day" lines come once a day while it runs,
# and a second run prints the same lines.
#   driver-siege-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
fail() { echo "FAIL: $*"; grep '^siege' run.log | head -80; exit 1; }

town=0
run() { timeout 200 "$driver" --days 100 --post "1:112:$town:255:0:255" >"$1" 2>&1; }
run run.log || fail "the driver failed"
grep -q "^run day 1  type 112 " run.log || fail "command 112 did not reach the executor"
grep '^siege day ' run.log >siege.log
[ -s siege.log ] || fail "no siege started"
grep -qv "^siege day [0-9]*  town $town  " siege.log && fail "a siege at another town"

# One line a day from the first day on, until the siege is over.
days=$(sed -E 's/^siege day ([0-9]+) .*/\1/' siege.log)
[ "$(echo "$days" | head -1)" = 1 ] || fail "the siege does not start on the day it was posted"
[ "$days" = "$(seq 1 "$(echo "$days" | wc -l)")" ] || fail "not one line a day"

# The phases in their order, each taken once: march, battle, then storm (occupation) or not,
# the withdrawal, and idle at the end.
phase() { sed -E 's/.*  phase ([a-z]+)  .*/\1/'; }
order=$(phase <siege.log | uniq | paste -sd' ')
case "$order" in
"march battle occupation withdrawal idle" | "march battle withdrawal idle") ;;
*) fail "the phases ran as: $order" ;;
esac
[ "$(tail -1 siege.log | phase)" = idle ] || fail "the siege did not end"
attackers() { sed -E 's/.*  attackers ([0-9 ]+)  defenders.*/\1/'; }
[ "$(head -1 siege.log | attackers)" != "0 0 0 0 0" ] || fail "the army has no troops"

# The fight at the gate: shut while the army marches, open once the battle is over.
grep '  phase march  ' siege.log | grep -qv 'gate shut$' && fail "the gate opened during the march"
grep '  phase battle  ' siege.log | head -1 | grep -q 'gate shut$' || fail "the battle began at an open gate"
grep -E '  phase (occupation|withdrawal)  ' siege.log | head -1 | grep -q 'gate open$' ||
    fail "the battle ended at a shut gate"

run again.log || fail "the second run failed"
diff siege.log <(grep '^siege day ' again.log) >/dev/null || fail "the siege lines differ between two runs"
echo "ok"
