#!/usr/bin/env bash
# Runs in a copy of the game folder: korvalen headless under the main-road script given. It must
# write its five shots, show no message box of any kind, keep tooltips off in ".\KV.CFG" and end
# with exit code 0 on the farewell key. Then the same run without "./scripts/fonts.ini" must end
# with exit code 1 and the font message in the dialog sink (stderr when headless).
set -u
script=$1
. "$(dirname "$0")/road.sh"
run_road "$script" title menu options credits load farewell
tr -d '\r' <KV.CFG | grep -qx "TOOLTIPS=0" || fail "TOOLTIPS=0 not written to KV.CFG"

rm scripts/fonts.ini
err=$(KORVALEN_SCRIPT="$script" ./korvalen /norescheck /nointro 2>&1 >/dev/null)
code=$?
echo "$err"
[ "$code" -eq 1 ] || fail "exit code $code without fonts.ini"
grep -q "Korvalen 2: Error loading font\." <<<"$err" || fail "no font message"
echo "korvalen: title, menu, options, credits, load game and farewell, exit 0; without fonts.ini exit 1 with the font message"
