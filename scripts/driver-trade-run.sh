#!/bin/bash
# The trade events and the objective through the driver (seed 1, the player is trader 32 with
# his office in town 0).
# A year with --trade: pepper ships arrive, and the towns' delivery offers are renewed every 7
# to 10 days from their first run on.
# An offer between players through --post: on day 1 the player buys two loads of timber into
# his office (76); on day 2 he offers them to the merchant of town 0 (trader 0) for 3000 (83),
# who takes the offer (99): the goods leave the player's office when offered and reach the
# buyer's when taken, and the price moves.
# Objective 5 with duration index 0: the game ends one year after the start with its winner
# printed, and the run stops there.
#   driver-trade-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
fail() { echo "FAIL: $*"; grep '^pepper\|^delivery\|^player offer\|^game end\|^post\|^run day' run.log | head -40; exit 1; }

timeout 120 "$driver" --seed 1 --days 200 --trade >run.log 2>&1 || fail "the trade year failed"
[ "$(grep -c '^pepper day' run.log)" -ge 5 ] || fail "too few pepper ships"
grep -q '^pepper day .* spices [1-9]' run.log || fail "no pepper ship brought spices"
days=$(grep '^delivery offers day' run.log | sed 's/^delivery offers day \([0-9]*\) .*/\1/')
[ "$(echo "$days" | wc -l)" -ge 10 ] || fail "the delivery offers were not renewed"
previous=
for d in $days; do
    if [ -n "$previous" ]; then
        gap=$((d - previous))
        [ $gap -ge 7 ] && [ $gap -le 10 ] || fail "delivery offers $gap days apart (day $d)"
    fi
    previous=$d
done
grep -q '^delivery offers day .* entries [1-7] ' run.log || fail "no town asked for a delivery"

buy="1:76:4000:$((11 | 32 << 16)):0:0"
offer="2:83:1000:3000:32:$((11 | 2 << 16))"
accept="2:99:1000:32:0:0"
timeout 120 "$driver" --seed 1 --days 3 --trade --post "$buy" --post "$offer" --post "$accept" >run.log 2>&1 ||
    fail "the offer run failed"
made=$(grep '^player offer day 2  type 83 ' run.log) || fail "the offer was not made"
taken=$(grep '^player offer day 2  type 99 ' run.log) || fail "the offer was not answered"
field() { echo "$1" | sed "s/.* $2 \([0-9]*\) money \([0-9-]*\) stock \([0-9-]*\) .*/\\$3/"; }
[ "$(field "$made" seller 3)" = 0 ] || fail "the timber stayed in the seller's office: $made"
[ "$(field "$taken" buyer 3)" = 4000 ] || fail "the buyer's office did not get the timber: $taken"
[ $(($(field "$taken" seller 2) - $(field "$made" seller 2))) = 3000 ] || fail "the seller was not paid"
[ $(($(field "$made" buyer 2) - $(field "$taken" buyer 2))) = 3000 ] || fail "the buyer did not pay"
echo "$taken" | grep -q ' open 0$' || fail "the offer stayed open"

timeout 120 "$driver" --seed 1 --days 400 --objective 5 --duration 0 >run.log 2>&1 || fail "the objective run failed"
grep -q '^game end day 366  tick [0-9]*  winner [0-9]* .*  objective 5$' run.log || fail "no winner after a year"
grep -q '^day 366 ' run.log && fail "the run went on after the end"
echo "ok"
