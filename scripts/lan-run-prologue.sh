# Sourced by the LAN run scripts before anything else: the driver's path from their first
# argument, a headless run in a fresh working folder that is removed on exit (with any machine
# still running stopped), and host_search_port LOG, which waits for the host of that log to
# publish its game and prints the search port (nothing when it never does).
set -u
driver=$(readlink -f "$1")
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
export KORVALEN_HEADLESS=1
host_search_port() {
    local port=
    for _ in $(seq 1 300); do
        port=$(sed -n 's/^lan host search port \([0-9]*\).*/\1/p' "$1")
        [ -n "$port" ] && break
        sleep 0.1
    done
    echo "$port"
}
