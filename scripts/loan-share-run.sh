#!/bin/bash
# The single player's loans and shares in the driver, made with the game's own commands, over a
# year. A first short run names the player and a computer trader (--loans). The second run posts
# on day 5 a loan of the citizens of the home town (39, slot 0: the town gives its terms), on
# day 6 the computer trader's offer of 20 % of its company (41, the owner selling), and on
# day 45 the player's purchase of it (41); the loan record it names is repaid on day 20 (40).
# Every posted command must run and none be refused; the loan is granted and settled; the
# computer traders' emergency loans are granted and collected; the towns' offer slots stay
# filled; the player holds the shares and a dividend arrives each quarter. A second run of the
# same seed prints the same loan lines.
#   loan-share-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
fail() { echo "FAIL: $*"; for f in look grant run again; do [ -f $f.log ] && { echo "== $f"; grep '^loans\|^fleet day\|^message' $f.log; }; done; exit 1; }

days=365
"$driver" --days 1 --loans >look.log 2>&1 || fail "the first run failed"
player=$(sed -n 's/^player trader \([0-9]*\) .*/\1/p' look.log)
home=$(sed -n 's/^player trader [0-9]* .* home \([0-9]*\) .*/\1/p' look.log)
company=$(sed -n 's/^loans before  company \([0-9]*\) .*/\1/p' look.log | head -1)
[ -n "$player" ] && [ -n "$home" ] && [ -n "$company" ] || fail "no player or computer trader"

borrow="5:39:0:0:$((255 << 16 | player << 24)):$home"                    # slot 0 of the home town
offer="6:41:$((company | 20 << 8 | company << 16 | 255 << 24)):0:0:0"     # the owner offers 20 %
buy="45:41:$((company | 20 << 8 | 255 << 16 | player << 24)):12000:0:0"  # the player buys them
"$driver" --days 20 --loans --fleet --post "$borrow" >grant.log 2>&1 || fail "the loan's run failed"
record=$(sed -n "s/^loans granted day 5  record \([0-9]*\)  lender 255  borrower $player  town $home .*/\1/p" grant.log)
[ -n "$record" ] || fail "the player's loan was not granted on day 5"
repay="20:40:$player:$record:0:0"

posts=(--post "$borrow" --post "$offer" --post "$buy" --post "$repay")
"$driver" --days $days --loans --fleet "${posts[@]}" >run.log 2>&1 || fail "the run failed"
"$driver" --days $days --loans --fleet "${posts[@]}" >again.log 2>&1 || fail "the second run failed"

[ "$(grep -c '^run day' run.log)" = "4" ] || fail "not every posted command ran"
[ "$(grep -c '^fleet day [0-9]*  type [0-9]*  done$' run.log)" = "4" ] ||
    fail "a posted command was refused: $(grep '^fleet day .*  \(refused\|not built\)$' run.log | head -1)"
cmp -s <(grep '^loans' run.log) <(grep '^loans' again.log) || fail "the same seed gave other loan lines"

# Months of the run: the loans of the computer traders lent and repaid, the offers filled.
months=$(grep -c '^loans month' run.log)
[ "$months" -ge 11 ] || fail "only $months month blocks"
lentTotal=$(sed -n 's/^loans month .*  lent \([0-9]*\)  .*/\1/p' run.log | paste -sd+ | bc)
repaidTotal=$(sed -n 's/^loans month .*  repaid \([0-9]*\)  .*/\1/p' run.log | paste -sd+ | bc)
[ "$(grep -c "^loans granted .*  lender 255  borrower [0-9]* " run.log)" -gt 1 ] || fail "no emergency loans"
[ "$repaidTotal" -gt 0 ] && [ "$lentTotal" -gt 0 ] || fail "lent $lentTotal, repaid $repaidTotal"
grep '^loans month' run.log | tail -n +2 | grep -qv '  offer slots 1[0-2][0-9]  ' &&
    fail "the towns' offer slots were not kept filled"

# The player's shares: held from the purchase on, a dividend each quarter after it.
grep -q '^loans month .* holdings (player 20%)' run.log || fail "the player holds no shares"
dividends=$(sed -n 's/^loans month .*  player dividends \([0-9]*\) .*/\1/p' run.log | paste -sd+ | bc)
[ "$dividends" -ge 3 ] || fail "$dividends dividends in a year"
echo "ok"
