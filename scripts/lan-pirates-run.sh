#!/bin/bash
# A LAN game of the driver over loopback with the most pirate bands (--pirates 2): a host and a
# client run sixty days with --pirate-lines. The bands' waiting timers run only on the host, so
# the machines hold them differently; every machine must still print the same digests at every
# sync point and at the end, the same pirate lines, and the pirates must have chased.
#   lan-pirates-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/lan-run-prologue.sh"
fail() { echo "FAIL: $*"; for f in host client; do echo "== $f"; cat $f.log; done; exit 1; }

timeout 200 "$driver" --host 0 --players 2 --days 60 --seed 5 --pirates 2 --bind 127.0.0.1 --sync 1 \
    --pirate-lines --post 20:142:0:1:0:0 >host.log 2>&1 &
port=$(host_search_port host.log)
[ -n "$port" ] || fail "the host did not publish its game"
timeout 200 "$driver" --join 127.0.0.1:$port --sync 1 --pirate-lines --name Jorin Ambach --home 5 >client.log 2>&1 &
wait || true
for f in host client; do
    grep -q '^lan end ' $f.log || fail "$f did not reach the end"
done
diff <(grep -E '^lan (sync|end) ' host.log) <(grep -E '^lan (sync|end) ' client.log) >/dev/null ||
    fail "the digests of the client differ from the host's"
[ "$(grep -c "^lan sync " host.log)" -ge 1000 ] || fail "too few sync points"
grep -q '^lan desync' host.log client.log && fail "a desynchronisation was reported"
grep -q '^run day 20  type 142  peer 0  done' host.log || fail "the sync round did not run"
diff <(grep '^pirates' host.log) <(grep '^pirates' client.log) >/dev/null || fail "the pirate lines differ"
grep -qE '^pirates in the run  chases [1-9][0-9]*  .*  fleet checks failed 0$' host.log ||
    fail "the pirates chased nobody, or the fleet's lists broke"
echo "ok"
