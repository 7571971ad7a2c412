#pragma once
// The way into the game screen shared by the new game and the load: the screen set up for the
// game (or, after a load inside a running game, only its state reset), the home town in the
// town view and the sea chart centred on it.
#include <cstdint>

// Sets up the game screen from "./scripts/ScreenGame.ini" (index 0), or resets its state when
// the town view exists already. False when the set-up could not make its windows; whatever it
// made is torn down again then.
bool EnterGameScreen();
// The town view on the home town's map and the chart centred on the town's point; a loaded
// game forces the map (the town builds its view objects) and hides the chart.
void ShowHomeTown(int32_t homeTown, bool loadedGame);
