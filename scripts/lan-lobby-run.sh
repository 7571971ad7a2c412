#!/bin/bash
# A LAN game of the driver over loopback: a host and two clients go through the lobby, each
# machine makes its player through 133 and 131, the host starts the game with 158 and 160
# and posts a sync round every ten days. A client posts a sale from the host player's ship,
# which every machine refuses. Every machine must print the same digests at every sync point
# and at the end, the three players with their names, and no desynchronisation. Sail orders: a
# client's for the host player's ship is refused on every machine; the other client orders two
# ships of the clients' players, of which its own sails and the other's is refused everywhere.
# Building orders: a client orders a brickworks in the host player's name, refused on every
# machine, and one in its home town in the name of each clients' player, of which its own is
# built and the other's refused everywhere.
#   lan-lobby-run.sh KVDRIVER
. "$(dirname "${BASH_SOURCE[0]}")/lan-run-prologue.sh"
fail() { echo "FAIL: $*"; for f in host c1 c2; do echo "== $f"; cat $f.log; done; exit 1; }

# The host player's first ship, as seed 1 of 1300 makes it (the check below says when a change of
# the new world moves it).
ship=106
town=3
sale="5:1:1000:$((ship << 16)):$((town << 16)):0"  # 1000 of good 0 from the ship in the town
# The clients' players have ships 107..110, two each, in the order their players were made.
sailHost="6:0:$ship:15:0:0"
sailA="6:0:107:15:0:0"
sailB="6:0:109:15:0:0"
# A brickworks (type 17, orientation 32) on free ground: row 13, column 10 of town 3 (the host
# player's home) and row 12, column 12 of town 5 (the client's home). The clients' players are
# traders 33 and 34.
brickworks=$(((32 << 8) | 17))
buildHost="8:34:$(((10 << 24) | (13 << 16) | (town << 8) | 32)):$brickworks:0:0"
siteA=$(((12 << 24) | (12 << 16) | (5 << 8) | 33))
siteB=$((siteA + 1))
buildA="8:34:$siteA:$brickworks:0:0"
buildB="8:34:$siteB:$brickworks:0:0"

timeout 150 "$driver" --host 0 --players 3 --days 30 --bind 127.0.0.1 --sync 512 --name Hanna Ostmann \
    --home $town --post 10:142:0:0:0:0 --post 20:142:0:1:0:0 >host.log 2>&1 &
port=$(host_search_port host.log)
[ -n "$port" ] || fail "the host did not publish its game"
timeout 150 "$driver" --join 127.0.0.1:$port --sync 512 --name Jorin Ambach --home 5 --post "$sale" \
    --post "$sailHost" --post "$buildHost" --post "$buildA" --post "$buildB" >c1.log 2>&1 &
timeout 150 "$driver" --join 127.0.0.1:$port --sync 512 --name Ilse Brinkmann --home 7 \
    --post "$sailA" --post "$sailB" >c2.log 2>&1 &
wait || true
for f in host c1 c2; do
    grep -q '^lan end ' $f.log || fail "$f did not reach the end"
done

# Equal digests at every sync point and at the end; every machine ran the reports.
for f in c1 c2; do
    diff <(grep -E '^lan (sync|end) ' host.log) <(grep -E '^lan (sync|end) ' $f.log) >/dev/null ||
        fail "the digests of $f differ from the host's"
done
grep -q ' reports [1-9]' host.log || fail "no sync report ran"
grep -q '^lan desync' host.log c1.log c2.log && fail "a desynchronisation was reported"

# The three players with their names, alike on every machine.
for name in "Hanna Ostmann  home 3" "Jorin Ambach  home 5" "Ilse Brinkmann  home 7"; do
    for f in host c1 c2; do
        grep -q "^lan player trader [0-9]*  $name " $f.log || fail "$f lacks the player $name"
    done
done
grep -q "Hanna Ostmann  home 3  ships $ship\( \|$\)\| $ship$" host.log ||
    fail "the host player's ships are not where the test expects them (ship $ship)"

# The sync rounds ran on the host; the client's sale from the host player's ship was refused on
# every machine.
grep -q '^run day 10  type 142  peer 0  done' host.log || fail "the sync round of day 10 did not run"
grep -q '^run day 20  type 142  peer 0  done' host.log || fail "the sync round of day 20 did not run"
for f in host c1 c2; do
    grep -q "^message Refused command 1 of peer [12] " $f.log || fail "$f did not refuse the client's sale"
done
grep -q "^run day 5  type 1  peer [12]  refused" c1.log || fail "the client's sale did not run on day 5"

# The sail orders: two refused on every machine (the host player's ship, the other client's),
# and the client's own ship sailed.
for f in host c1 c2; do
    [ "$(grep -c '^message Refused command 0 of peer [12] ' $f.log)" = 2 ] ||
        fail "$f did not refuse exactly the two foreign sail orders"
done
grep -q "^run day 6  type 0  peer [12]  done" c2.log || fail "the client's own ship did not sail"
grep -q "^run day 6  type 0  peer [12]  refused" c2.log || fail "the order for the other client's ship ran"
# The building orders: two refused on every machine (the host player's, the other client's),
# and the client's own brickworks built.
for f in host c1 c2; do
    [ "$(grep -c '^message Refused command 34 of peer [12] ' $f.log)" = 2 ] ||
        fail "$f did not refuse exactly the two foreign building orders"
done
grep -qE "^run day 8  type 34  peer [12]  done  p ($siteA|$siteB) " c1.log ||
    fail "the client's own brickworks was not built"
[ "$(grep -c '^run day 8  type 34  peer [12]  refused' c1.log)" = 2 ] || fail "a foreign building order ran"
echo "ok"
