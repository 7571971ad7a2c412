#!/usr/bin/env bash
# Runs a program headless in a fresh copy of a game folder, so that it may write the settings
# file, saves and screenshots without touching the build's own folder. The copy is removed
# afterwards; with KV_KEEP_GAME_COPY set it stays and its path is printed.
#
#   run-in-game-copy.sh GAME_DIR PROGRAM [ARGS...]
#
# A PROGRAM without a slash is a program of the copied folder (it then finds the copy's
# libraries); any other path runs as given, with the copy as its current folder.
set -euo pipefail
if [ $# -lt 2 ] || [ ! -d "$1" ]; then
  echo "usage: run-in-game-copy.sh GAME_DIR PROGRAM [ARGS...]" >&2
  exit 2
fi
game_dir=$1
program=$2
shift 2
copy=$(mktemp -d "${TMPDIR:-/tmp}/kv_game.XXXXXX")
if [ -n "${KV_KEEP_GAME_COPY:-}" ]; then
  echo "game folder copy: $copy" >&2
else
  trap 'rm -rf "$copy"' EXIT
fi
cp -a "$game_dir/." "$copy/"
# Screenshots of earlier runs in the build's folder are not part of the game.
rm -rf "$copy/grabs"
case "$program" in
  */*) ;;
  *) program="./$program" ;;
esac
cd "$copy"
export KORVALEN_HEADLESS=1
"$program" "$@"
