#!/bin/bash
# A year of the league's politics through the driver's --politics lines: the alderman election
# once, each league town's mayor election once on its day, and a council seat that a competitor
# (trader 21 of seed 1) buys on day 78 with command 61, after the alderman election has emptied
# every seat. Lubeck's mayor election on day 80 counts the seat as the rules say: its holder
# does not stand, so the seat stays his and gives no candidate votes.
#   driver-politics-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
fail() { echo "FAIL: $*"; grep -E '^(mayor|alderman|council|  candidate|post|run day)' run.log; exit 1; }

timeout 200 "$driver" --seed 1 --days 365 --politics --post 78:61:1:21:5000:0 >run.log 2>&1 || fail "the driver failed"

[ "$(grep -c '^alderman election day ' run.log)" = 1 ] || fail "not one alderman election"
[ "$(grep -A4 '^alderman election day ' run.log | grep -c '^  candidate town ')" = 4 ] ||
    fail "the alderman election lists not four towns"
elections=$(grep -c '^mayor election day ' run.log)
[ "$elections" -ge 4 ] || fail "only $elections mayor elections"
towns=$(grep '^mayor election day ' run.log | awk '{print $6}' | sort -u | wc -l)
[ "$towns" = "$elections" ] || fail "a town held two mayor elections in the year"

grep -q '^council day 78  town 0 Lubeck  seats 255 21 255 255$' run.log || fail "the bought seat is not shown"
grep -q '^mayor election day 80  town 0 Lubeck  .*seats before 255 21 255 255  after 255 21 255 255$' run.log ||
    fail "Lubeck's election did not keep the seat of a trader who does not stand"
echo "ok"
