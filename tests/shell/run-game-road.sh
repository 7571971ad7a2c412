#!/usr/bin/env bash
# Runs in a copy of the game folder: korvalen headless under the game road script given. It must
# write its shots, show no message box of any kind, end with exit code 0, and leave the new game
# screen's choices in ".\KV.CFG".
set -u
script=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

err_file=$(mktemp)
out=$(KORVALEN_SCRIPT="$script" ./korvalen /norescheck /nointro 2>"$err_file")
code=$?
err=$(cat "$err_file")
rm -f "$err_file"
echo "$out"
[ "$code" -eq 0 ] || fail "exit code $code"
for shot in newgame details game-800 game-1024 game-1280; do
  grep -q "^probe [0-9]* shot .*/$shot.png ok\$" <<<"$out" || fail "no $shot shot"
done
[ -z "$err" ] || fail "the run reported: $err"
config=$(tr -d '\r' <KV.CFG)
for line in VORNAME=Ada NAME=Brand STADT=2 STARTJAHR=1350 SCHWIERIGKEIT=1; do
  grep -qx "$line" <<<"$config" || fail "$line not written to KV.CFG"
done
echo "korvalen: new game with the chosen names, home town, year and difficulty, the game at three sizes, exit 0"
