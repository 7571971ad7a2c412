#!/usr/bin/env bash
# Runs in a copy of the game folder: korvalen headless under the script given; it must draw the
# start screen and end with exit code 0 on the script's key. Then the same run without
# "./scripts/fonts.ini" must end with exit code 1 and the font message in the dialog sink
# (stderr when headless).
set -u
script=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(KORVALEN_SCRIPT="$script" ./korvalen /norescheck)
code=$?
echo "$out"
[ "$code" -eq 0 ] || fail "exit code $code after the key"
for probe in "pixel 400 150 FF182431" "pixel 404 245 FFE7C76B" "pixel 336 245 FFE7C76B" "pixel 369 335 FFFFFBFF"; do
  grep -q "^probe 3 $probe\$" <<<"$out" || fail "probe $probe not seen"
done
grep -q "^probe 3 shot .*start-screen.png ok\$" <<<"$out" || fail "no screenshot"

rm scripts/fonts.ini
err=$(KORVALEN_SCRIPT="$script" ./korvalen /norescheck 2>&1 >/dev/null)
code=$?
echo "$err"
[ "$code" -eq 1 ] || fail "exit code $code without fonts.ini"
grep -q "Korvalen 2: Error loading font\." <<<"$err" || fail "no font message"
echo "korvalen: start screen, key, exit 0; without fonts.ini exit 1 with the font message"
