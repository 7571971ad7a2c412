#pragma once
// The driver's stand-ins for the hot-seat page and the game screen: the hot-seat start of a new
// game with several players at one machine, turns handed on while time stands, and a recording
// message ticker.
#include <cstdint>

// Starts a hot-seat game of the players (2..8) the way the hot-seat page does: the new game,
// per player its trader (command 131) and names (134, 135), then the speed (160) and hot seat
// (152). False (reported) when no world was built.
bool StartHotSeatGame(uint32_t players, uint32_t seed, int32_t startYear);

// Runs the hot-seat game for the days. A player who has the turn ends it after a fixed number of
// frames, as the game screen does when the player is done. Prints one line per change of turn
// (day, tick, player, notice kind) and warns when world time moved during a turn. False when the
// game stands still for good.
bool RunHotSeatDays(uint32_t days);

// Prints every line the game screen's tickers get, with the tick and the local player, while
// installed.
void InstallNoticePrinter();
