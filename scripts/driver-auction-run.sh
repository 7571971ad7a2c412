#!/bin/bash
# Two driver years through the --auctions lines: the control event plans the guild auctions of
# 1301 in its first days, they run their states and sell a ship to a computer bidder; and a deal
# with the weapons dealer of Lubeck's tavern (command 71, kind 6, a word below the risk) that the
# player of seed 1 (trader 32) makes on day 2 brings him before the court.
#   driver-auction-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
fail() { echo "FAIL: $*"; grep -E '^(auctions run|trial|post)' run.log; exit 1; }

timeout 200 "$driver" --seed 1 --days 730 --auctions --post 2:71:5:32:0:6 >run.log 2>&1 || fail "the driver failed"

planned=$(grep '^auctions day 2[5-6][0-9] ' run.log | awk '{print $5}' | sort -n | tail -1)
[ "${planned:-0}" -ge 1 ] || fail "no auction planned in January"
grep -q '^trial day [0-9]*  accused 32  charge 0  ' run.log || fail "the tavern deal led to no trial"
read -r held sold <<<"$(grep '^auctions run' run.log | awk '{print $4, $6}')"
[ "$held" -ge 1 ] || fail "no auction held"
[ "$sold" -ge 1 ] || fail "no ship sold"
echo "ok"
