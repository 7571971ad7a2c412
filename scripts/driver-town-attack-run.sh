#!/bin/bash
# Attacks on towns in a driver month with the most pirate bands (--pirates 2): a first short run
# names the player's two ships (--fleet); the second orders each to sail to another town (0) and
# sets its attack mode (14) once at sea. Each attack is fought as a battle at the town and ends
# with the town plundered or its defence held, as the day lines and the run's line count them;
# both ships come back to the fleet (no ship stays in the battle state 18). A second run of the
# same orders prints the same lines and digest.
#   driver-town-attack-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
fail() { echo "FAIL: $*"; for f in look run; do [ -f $f.log ] && { echo "== $f"; grep -v '^  ' $f.log | grep -v '^day '; }; done; exit 1; }

opts=(--home 9 --pirates 2 --fleet)
"$driver" --days 1 "${opts[@]}" >look.log 2>&1 || fail "the first run failed"
ships=($(sed -n 's/^fleet before  ship \([0-9]*\) .*/\1/p' look.log))
[ "${#ships[@]}" -ge 2 ] || fail "the player has fewer than two ships"
posts=(--post "1:0:${ships[0]}:4:0:0" --post "2:14:${ships[0]}:1:0:0")
posts+=(--post "1:0:${ships[1]}:7:0:0" --post "2:14:${ships[1]}:1:0:0")
run() { timeout 200 "$driver" --days 30 "${opts[@]}" "${posts[@]}" >"$1" 2>&1; }
run run.log || fail "the run failed"
grep -q 'not queued' run.log && fail "an order was not queued"
grep -qE '^town attacks day [0-9]+  begun [1-9]' run.log || fail "no attack on a town began"
line=$(grep -E '^town attacks begun ' run.log)
read -r begun plundered held <<<"$(echo "$line" | sed -n 's/^town attacks begun \([0-9]*\)  plundered \([0-9]*\) held \([0-9]*\)$/\1 \2 \3/p')"
[ "$begun" = 2 ] || fail "not both attacks began: $line"
[ $((plundered + held)) = 2 ] || fail "not both attacks ended with plunder or a held defence: $line"
grep -qE '^fleet after  ship [0-9]+ .* state 18 ' run.log && fail "a ship stayed in the battle"

run again.log || fail "the second run failed"
diff <(grep -E '^(town attacks|digest)' run.log) <(grep -E '^(town attacks|digest)' again.log) >/dev/null ||
    fail "the town attack lines of equal runs differ"
echo "ok"
