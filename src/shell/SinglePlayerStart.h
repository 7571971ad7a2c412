#pragma once
// The start of a single-player game once the new game screen has filled the game settings:
// the loading picture, the sea router, the session for one local player, the new world and
// the player's trader with its names, then the game screen set up for the home town. A start
// that fails leaves no game behind, so the session loop never enters an empty game screen.
#include <cstdint>
#include <string>

// The player's own choices that the start sends as commands (the rest is in g_GameSettings).
struct SinglePlayerChoice {
    std::string firstName;
    std::string surname;
    int32_t gender = 0;      // 0 male, 1 female
    int32_t homeTown = 0;    // the world's town index
    int32_t difficulty = 0;  // 0..4
    int32_t details[8] = {1, 1, 1, 1, 1, 1, 1, 2};
    int32_t speed = 2;  // 0..5
};

// Starts the game. True when it runs and the game screen is set up and shown; false when the
// sea router did not load, the new world was refused or the game screen could not be set up:
// then the world is reset, nothing of the game screen is left and *why says what failed.
bool StartSinglePlayerGame(const SinglePlayerChoice& choice, std::string* why);

// Posts a trader's name as pieces of a name command (first name or surname): p1 the trader
// with the piece's character offset in the high half, the text from p2. A piece ends after
// each character whose index is a positive multiple of 11; the last piece holds the
// terminating zero. False when a piece could not be queued.
bool PostStartNamePieces(uint32_t type, uint16_t trader, const std::string& name);
