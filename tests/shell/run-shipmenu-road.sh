#!/usr/bin/env bash
# Runs in a copy of the game folder: korvalen headless under the ship menu road script given. It
# must write its three shots, show no message box, end with exit code 0, and its probes must see
# the menu: the ship's name in ink, the crew and deck buttons switching the page, and the foreign
# ship's spyglass.
set -u
script=$1
. "$(dirname "$0")/road.sh"
run_road "$script" shipmenu shipmenu-deck shipmenu-foreign

name=$(pixel 150 596 297)
goods=$(pixel 150 610 378)
crew=$(pixel 160 610 378)
crewDeck=$(pixel 160 692 502)
deck=$(pixel 170 692 502)
rim=$(pixel 3660 607 510)
[ -n "$name" ] && [ -n "$goods" ] && [ -n "$crew" ] && [ -n "$crewDeck" ] && [ -n "$deck" ] && [ -n "$rim" ] ||
  fail "a probe is missing"
within "$name" 00 40 00 40 00 40 || fail "no ship name in ink at the menu's top line ($name)"
# The morale sign is a yellow face: on the crew page only.
within "$crew" C0 FF A0 FF 00 90 || fail "the crew button shows no morale sign ($crew)"
[ "$goods" != "$crew" ] || fail "the goods page shows the crew page's sign"
# The deck picture's planks: on the deck page only.
within "$deck" A0 E0 80 C0 40 90 || fail "the deck button shows no deck ($deck)"
[ "$crewDeck" != "$deck" ] || fail "the crew page shows the deck"
# The spyglass's brass rim.
within "$rim" A0 FF 80 E0 00 80 || fail "no spyglass for the foreign ship ($rim)"
echo "korvalen: the ship menu shows the own ship's goods, crew and deck pages and a trader's ship in the spyglass, exit 0"
