#pragma once
// The shell's calls into screens and services of the game that are not written yet. Each does
// what its owner does while it holds nothing: the town view does not exist before a game screen
// sets one up, and the sea router lives as long as the program.
#include <cstdint>

// The town view's effects by detail level (one six-byte row); nothing while no town view exists.
void ApplyTownViewDisplayOptions(const uint8_t details[6]);
// Frees the sea router at shutdown: it is the program's own object here, nothing to delete.
void ReleaseSeaRouter();
// The game screen's per-frame music and atmosphere choice: nothing while no game is set up.
void UpdateGameScreenMusic();
// Moves the game screen's next music and atmosphere start times.
void SetGameScreenMusicTimes(uint32_t nextMusic, uint32_t nextAtmosphere);

// The tutorial overlay of a running tutorial (gamescreen/GameTutorial.h); null while none runs.
class CGameTutorial;
extern CGameTutorial* g_TutorialOverlay;
