#!/usr/bin/env bash
# Runs in a copy of the game folder: korvalen headless under the letter road script given. It must
# write its four shots, show no message box of any kind and end with exit code 0.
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
for shot in notice infomenu letter chronicle; do
  grep -q "^probe [0-9]* shot .*/$shot.png ok\$" <<<"$out" || fail "no $shot shot"
done
[ -z "$err" ] || fail "the run reported: $err"
echo "korvalen: a letter arrives, the info side menu shows and deletes it, the chronicle shows, exit 0"
