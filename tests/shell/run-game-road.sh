#!/usr/bin/env bash
# Runs in a copy of the game folder: korvalen headless under the game road script given. It must
# write its shots, show no message box of any kind, end with exit code 0, and leave the new game
# screen's choices in ".\KV.CFG".
set -u
script=$1
. "$(dirname "$0")/road.sh"
run_road "$script" newgame details game-800 game-1024 game-1280
config=$(tr -d '\r' <KV.CFG)
for line in VORNAME=Ada NAME=Brand STADT=2 STARTJAHR=1350 SCHWIERIGKEIT=1; do
  grep -qx "$line" <<<"$config" || fail "$line not written to KV.CFG"
done
echo "korvalen: new game with the chosen names, home town, year and difficulty, the game at three sizes, exit 0"
