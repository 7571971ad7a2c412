#!/bin/bash
# A network game of three korvalen processes over loopback, each headless in a game folder of
# its own and driven by its input script: the host creates a game through the connection page,
# the two clients find it with the LAN search, join, give their names and home towns, accept
# and are ready; the host starts. Every machine must enter its game screen on its own home town
# and print the same digest at the first sync round (KORVALEN_LAN, see src/shell/LanTestSwitch.h).
# The scripts take turns through files their waits look for, which this script makes as the
# machines report their lobby states: "listed" lets a client choose the game once its search
# has had time, "joined" lets it fill in its settings once its own lobby state has come back
# (an older echo would otherwise overwrite them), "go" releases the host's Start once the
# host's table shows both clients ready, and "done" ends every machine once all three have
# printed a sync round.
#   network-start.sh GAME_DIR [SHOTS_DIR]
set -u
game=$1
shots=${2:-}
limit=240 # seconds any one process may run; then it is killed

work=$(mktemp -d)
pids=()
cleanup() {
    # Each pid is a timeout whose child is the game: the child first, as a killed timeout
    # leaves it running.
    for pid in "${pids[@]}"; do
        pkill -9 -P "$pid" 2>/dev/null
        kill -9 "$pid" 2>/dev/null
    done
    [ -n "${KV_KEEP_LAN_WORK:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM
fail() {
    echo "FAIL: $*"
    [ -n "$shots" ] && mkdir -p "$shots" && cp "$work"/*/shots/lan-*.png "$shots/" 2>/dev/null
    for peer in host c1 c2; do
        echo "--- $peer"
        tail -n 8 "$work/$peer/out" 2>/dev/null
        cat "$work/$peer/err" 2>/dev/null
    done
    exit 1
}
# Waits (at most SECONDS, 60 by default) until the file holds a line matching the pattern.
wait_for_line() { # FILE PATTERN [SECONDS]
    for _ in $(seq $((${3:-60} * 10))); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# A free UDP port for the host's search answers (the game port is any free one; it travels in
# the search answer), below the range the system hands out to sockets of its own choice, so
# that no other program's socket takes it between this check and the host's start.
port=$(python3 -c '
import random, socket
for _ in range(200):
    p = random.randrange(20000, 32000)
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        s.bind(("127.0.0.1", p))
    except OSError:
        continue
    print(p)
    break
')
[ -n "$port" ] || { echo "FAIL: no free UDP port"; exit 1; }

# A game folder per machine: the programs, libraries and archives linked, the rest copied (each
# machine writes its own settings and saves).
make_folder() {
    mkdir "$work/$1"
    for f in "$game"/*; do
        case "$(basename "$f")" in
        korvalen | *.so | *.cpr) ln -s "$(realpath "$f")" "$work/$1/" ;;
        kvsetup | uidemo | pixdemo) ;;
        *) cp -a "$f" "$work/$1/" ;;
        esac
    done
}

# The menu's "Network game" and the connection page's Network.
opening='3 key 0x41
6 move 275 283
30 down left
31 up left
36 move 182 493
37 down left
38 up left'

# The host: Create game, the new game screen with the fastest game speed (the first sync round
# comes after some 450 ticks) and OK (Tjark Ellerbrook of Lubeck), the lobby with
# its slots 3..7 closed (an open slot without a player holds Start back); Start once both
# clients are ready (Start once: a second press before the game screen is up would start a
# second new game).
host_script="$opening
44 move 506 133
45 down left
46 up left
48 move 699 434
49 down left
50 up left
52 move 699 434
53 down left
54 up left
55 shot lan-host-settings
56 move 689 559
57 down left
58 up left
$(for row in 3 4 5 6 7; do
    f=$((60 + 4 * row))
    echo "$f move 380 $((110 + 28 * row))
$((f + 1)) down left
$((f + 2)) up left"
done)
96 shot lan-host-open
100 hash
102 wait go
110 shot lan-host-lobby
112 move 689 559
113 down left
114 up left
200 shot lan-host-game
210 wait done
212 quit"

# A client: Join game, the game found, Join, its names typed over the defaults, the home town
# moved on by the arrow, Accept and Ready.
client_script() { # FIRST FAMILY ARROWS PEER
    echo "$opening
44 move 506 178
45 down left
46 up left
48 hash
50 wait listed
52 move 450 268
53 down left
54 up left
58 move 689 559
59 down left
60 up left
64 wait joined
74 move 290 407
75 down left
76 up left"
    for f in $(seq 77 92); do echo "$f key 0x08"; done
    echo "93 text $1
96 move 290 434
97 down left
98 up left"
    for f in $(seq 99 114); do echo "$f key 0x08"; done
    echo "115 text $2"
    for i in $(seq "$3"); do
        f=$((116 + 4 * i))
        echo "$f move 289 494
$((f + 1)) down left
$((f + 2)) up left"
    done
    echo "150 move 190 559
151 down left
152 up left
158 move 689 559
159 down left
160 up left
170 shot lan-$4-ready
172 hash
174 wait done
176 quit"
}

run_peer() { # NAME SCRIPT
    make_folder "$1"
    printf '%s\n' "$2" >"$work/$1/script.kvs"
    (cd "$work/$1" && KORVALEN_HEADLESS=1 KORVALEN_LAN=$port KORVALEN_SCRIPT=script.kvs \
        KORVALEN_SHOTS="$work/$1/shots" XDG_CONFIG_HOME="$work/$1/config" \
        exec timeout -s KILL $limit ./korvalen /norescheck /nointro >out 2>err) &
    pids+=($!)
}

# Has the host's lobby table the slot ready, as its latest state says?
host_has_ready() { # SLOT
    [ "$(grep "^lan lobby slot $1 " "$work/host/err" 2>/dev/null | tail -n 1 | sed -n 's/.* ready \([01]\) .*/\1/p')" = 1 ]
}
wait_for_ready() { # SLOT
    for _ in $(seq 600); do
        host_has_ready "$1" && return 0
        sleep 0.1
    done
    return 1
}
# A client through the join page into the lobby, its settings given and ready.
run_client() { # PEER FIRST FAMILY ARROWS SLOT
    run_peer "$1" "$(client_script "$2" "$3" "$4" "$1")"
    wait_for_line "$work/$1/out" "^probe 48 hash" || fail "$1 did not reach the join page"
    # The page's search (started as it showed) waits 400 ms for answers.
    sleep 1.5
    touch "$work/$1/listed"
    wait_for_line "$work/$1/err" "^lan lobby slot $5 .* own 1" || fail "$1 did not join as slot $5"
    touch "$work/$1/joined"
    wait_for_ready "$5" || fail "the host never saw $1 ready"
}

run_peer host "$host_script"
wait_for_line "$work/host/out" "^probe 100 hash" || fail "the host did not reach its lobby"
run_client c1 Jorin Ambach 1 1
run_client c2 Ilse Brinkmann 2 2
host_has_ready 1 || fail "the host lost c1's ready state"
touch "$work/host/go"
for peer in host c1 c2; do
    wait_for_line "$work/$peer/err" "^lan sync " 150 || fail "$peer printed no sync round"
done
for peer in host c1 c2; do touch "$work/$peer/done"; done
for i in 0 1 2; do
    wait "${pids[$i]}" || fail "a machine ended with exit code $?"
done
pids=()
if [ -n "$shots" ]; then
    mkdir -p "$shots"
    cp "$work"/*/shots/lan-*.png "$shots/"
fi

# Every machine entered its game screen on its own home town (the host Lubeck, the clients the
# one and two towns after it that their arrows chose), as its own player, and printed the same
# digest at the start and at the first sync round.
line() { grep -m1 "^lan $2 " "$work/$1/err"; }
field() { sed -n "s/.* $2 \([0-9a-f]*\).*/\1/p" <<<"$1"; }
home=0
players=""
for peer in host c1 c2; do
    for what in start sync; do
        [ "$(line $peer $what | sed 's/ player.*//')" = "$(line host $what | sed 's/ player.*//')" ] ||
            fail "the $what digest of $peer differs from the host's"
    done
    start=$(line $peer start)
    [ "$(field "$start" home)" = $home ] || fail "$peer has home town $(field "$start" home), not $home"
    [ "$(field "$start" town)" = $home ] || fail "$peer shows town $(field "$start" town), not its home town"
    [ "$(field "$(line $peer sync)" town)" = $home ] || fail "$peer left its home town before the sync round"
    players="$players $(field "$start" player)"
    home=$((home + 1))
done
[ "$(tr ' ' '\n' <<<"$players" | sort -u | grep -c .)" = 3 ] || fail "the machines do not play three players:$players"
cat "$work"/host/err
echo "ok"
