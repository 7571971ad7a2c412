#!/usr/bin/env bash
# Runs in a copy of the game folder: korvalen headless under the build menu road script given. It
# must write its two shots, show no message box, end with exit code 0, and the street order must
# show on the streets' page: the share of paved streets changes between frames 190 and 200.
set -u
script=$1
. "$(dirname "$0")/road.sh"
run_road "$script" buildmenu-list buildmenu

# The pixels a probe saw at a frame, in order, as one line.
pixels() { sed -n "s/^probe $1 pixel [0-9]* [0-9]* \\([0-9A-F]*\\)\$/\\1/p" <<<"$out" | tr '\n' ' '; }
before=$(pixels 190)
after=$(pixels 200)
[ "$(wc -w <<<"$before")" -eq 3 ] && [ "$(wc -w <<<"$after")" -eq 3 ] || fail "a probe is missing"
# The probes lie on the lower left stroke of the units digit: the share's next value turns its
# ink on or off (5 to 6 inks it, 6 to 7 clears it), on all three probes at once.
dark() { local v=$((16#$1)); [ $((((v >> 16) & 255) + ((v >> 8) & 255) + (v & 255))) -lt 300 ]; }
inked() { local n=0; for p in $1; do ! dark "$p" || n=$((n + 1)); done; echo $n; }
b=$(inked "$before") a=$(inked "$after")
{ [ "$b" -eq 0 ] && [ "$a" -eq 3 ]; } || { [ "$b" -eq 3 ] && [ "$a" -eq 0 ]; } ||
  fail "the share of paved streets did not change after the street order ($before / $after)"
echo "korvalen: the build menu shows the streets' costs and the street order paves, exit 0"
