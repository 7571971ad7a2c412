# Sourced by the driver run scripts before anything else: the driver's path from their first
# argument, and a headless run in a fresh working folder that is removed on exit.
set -u
driver=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export KORVALEN_HEADLESS=1
