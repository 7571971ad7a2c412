# Sourced by the LAN run scripts before anything else: the driver run prologue (the driver's
# path, a headless run in a fresh working folder), any machine still running stopped on exit,
# and host_search_port LOG, which waits for the host of that log to publish its game and prints
# the search port (nothing when it never does).
. "$(dirname "${BASH_SOURCE[0]}")/driver-run-prologue.sh"
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
host_search_port() {
    local port=
    for _ in $(seq 1 300); do
        port=$(sed -n 's/^lan host search port \([0-9]*\).*/\1/p' "$1")
        [ -n "$port" ] && break
        sleep 0.1
    done
    echo "$port"
}
