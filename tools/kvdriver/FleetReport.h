#pragma once
// The driver's --fleet lines: what the single player's ships need to sail as a convoy, so that
// posted commands can be checked against the world they change. (The run itself adds a line
// "fleet day D  type T  done|refused|not built" for each posted command that ran.)
#include <cstdint>

// One line per ship of the trader (town, state, crew, captain, weapon strength, convoy, and
// whether it can lead a convoy), then for the trader's home town the captains waiting in its
// tavern, the sailors the trader may still hire there and the beggars, the smith's ship weapons
// and the weapons in the trader's office there. Each line starts with "fleet <when>".
void PrintPlayerFleet(const char* when, uint16_t trader);
