#!/bin/bash
# The debug window's world items in a LAN game of the driver over loopback: on the host and on
# the client, the items that write world records directly (or run commands at once) are off,
# while fire, pirate attack and siege, which are posted as commands, stay on.
#   lan-debug-menu-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/lan-run-prologue.sh"
fail() { echo "FAIL: $*"; for f in host client; do echo "== $f"; cat $f.log; done; exit 1; }

timeout 120 "$driver" --host 0 --players 2 --days 2 --bind 127.0.0.1 --debug-menu >host.log 2>&1 &
port=$(host_search_port host.log)
[ -n "$port" ] || fail "the host did not publish its game"
timeout 120 "$driver" --join 127.0.0.1:$port --debug-menu --name Jorin Ambach --home 5 >client.log 2>&1 &
wait || true
for f in host client; do
    grep -q '^lan end ' $f.log || fail "$f did not reach the end"
    for id in 32813 32814 32821 32828 32831 32833 32835 32836 32837 32843; do
        grep -q "^debug menu $id off " $f.log || fail "$f offers the direct item $id"
    done
    for id in 32834 32838 32842; do
        grep -q "^debug menu $id on " $f.log || fail "$f does not offer the posted item $id"
    done
done
echo "ok"
