#!/bin/bash
# A driver year with the most pirate bands (seed 5, --pirates 2) and --pirate-lines: the bands
# of the new game send their convoys out, the pirates chase the traders' ships and come home
# to wait; with no battle list no battle starts, so the fleet's lists must hold together after
# every day. A second run of the same seed must print the same pirate lines and digest.
#   driver-pirates-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
fail() { echo "FAIL: $*"; cat run.log; exit 1; }

run() { timeout 200 "$driver" --seed 5 --pirates 2 --days 365 --pirate-lines >"$1" 2>&1; }
run run.log || fail "the driver failed"
[ "$(grep -c '^pirates [A-Z][a-z][a-z] [0-9]*  at sea ' run.log)" = 12 ] || fail "not one pirate line a month"
grep -q '^pirates fleet check day' run.log && fail "the fleet's lists broke"
grep -q '^pirates in the run  .*  fleet checks failed 0$' run.log || fail "no summary, or a fleet check failed"
grep -qE '^pirates [A-Z][a-z]{2} [0-9]+  at sea [1-9]' run.log || fail "no pirate convoy was ever at sea"
grep -qE '^pirates [A-Z][a-z]{2} [0-9]+  .*  waiting [1-9]' run.log || fail "no pirate convoy ever came home"
grep -qE '^pirates in the run  chases [1-9]' run.log || fail "the pirates chased nobody"

run again.log || fail "the second run failed"
diff <(grep -E '^(pirates|digest)' run.log) <(grep -E '^(pirates|digest)' again.log) >/dev/null ||
    fail "the pirate lines of equal seeds differ"
echo "ok"
