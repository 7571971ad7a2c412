#!/bin/bash
# A LAN game end to end over loopback TCP: one host and PLAYERS-1 clients, each a process of the
# driver in a game folder of its own. The host picks free ports and prints its search port; the
# clients search there and join. Every machine prints its digest at the same points of the
# command stream, and they must all be equal.
#   lan-session.sh DRIVER PLAYERS FRAMES [KILL_AT_ROUND]
# With KILL_AT_ROUND the last client is killed (SIGKILL) once it has printed that sync round:
# the host must count one client fewer and go on, and it and the other clients must still agree
# at every sync point to the end; what the killed client printed must agree as far as it got.
set -u
driver=$1
players=$2
frames=$3
kill_at=${4:-}
limit=180 # seconds any one process may run; then it is killed

work=$(mktemp -d)
pids=()
cleanup() {
    # timeout passes the signal on to the driver it runs.
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    for out in "$work"/*/out; do
        echo "--- $out"
        tail -n 5 "$out"
        cat "${out%out}err"
    done
    exit 1
}

# Waits (at most 60 s) until the file holds a line matching the pattern.
wait_for_line() {
    for _ in $(seq 600); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

mkdir "$work/host"
timeout -s KILL $limit "$driver" --folder "$work/host" --host 0 --bind 127.0.0.1 --players "$players" \
    --frames "$frames" --sync 50 >"$work/host/out" 2>"$work/host/err" &
host=$!
pids+=("$host")
wait_for_line "$work/host/out" "^lan host search port " || fail "the host did not publish its game"
port=$(sed -n 's/^lan host search port \([0-9]*\) .*/\1/p' "$work/host/out")

clients=()
for c in $(seq $((players - 1))); do
    mkdir "$work/c$c"
    timeout -s KILL $limit "$driver" --folder "$work/c$c" --join "127.0.0.1:$port" --sync 50 \
        >"$work/c$c/out" 2>"$work/c$c/err" &
    clients+=($!)
    pids+=($!)
done

victim=""
if [ -n "$kill_at" ]; then
    victim=$((players - 1))
    wait_for_line "$work/c$victim/out" "^lan sync $kill_at " || fail "client $victim never reached round $kill_at"
    # The driver itself, not the timeout that runs it.
    driver_pid=$(ps -o pid= --ppid "${clients[$((victim - 1))]}")
    [ -n "$driver_pid" ] || fail "client $victim's process is gone"
    kill -9 $driver_pid
fi

wait "$host" || fail "the host ended with status $?"
for c in $(seq $((players - 1))); do
    wait "${clients[$((c - 1))]}"
    status=$?
    [ "$c" = "$victim" ] || [ $status = 0 ] || fail "client $c ended with status $status"
done

digests() { grep -E '^lan (sync|end) ' "$1"; }
digests "$work/host/out" >"$work/host.lines"
rounds=$(grep -c '^lan sync ' "$work/host.lines")
grep -q '^lan end ' "$work/host.lines" || fail "the host printed no end line"
[ "$rounds" -ge 3 ] || fail "the host printed only $rounds sync rounds"
for c in $(seq $((players - 1))); do
    digests "$work/c$c/out" >"$work/c$c.lines"
    if [ "$c" = "$victim" ]; then
        got=$(wc -l <"$work/c$c.lines")
        head -n "$got" "$work/host.lines" | cmp -s - "$work/c$c.lines" ||
            fail "the killed client's digests differ from the host's"
    else
        cmp -s "$work/host.lines" "$work/c$c.lines" ||
            fail "client $c's digests differ from the host's: $(diff "$work/host.lines" "$work/c$c.lines" | head -n 4)"
    fi
done

if [ -n "$victim" ]; then
    # The host noticed: its count of connected clients fell by one while the game went on.
    grep -q "^lan clients $((players - 2))\$" "$work/host/out" || fail "the host never freed the killed client's slot"
    after=$(sed -n "/^lan clients $((players - 2))\$/,\$p" "$work/host/out" | grep -c '^lan sync ')
    [ "$after" -ge 1 ] || fail "the host ran no sync round after the client was killed"
fi
echo "$players machines agree at $rounds sync rounds and the end"
