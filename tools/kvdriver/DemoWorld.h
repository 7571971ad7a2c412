#pragma once
// The worlds the headless driver, the tests and the benchmarks run: a new game started the way
// the new-game screen starts one, its command sequence executed at once through a fresh local
// single-player session. The navigation data are the game folder's when it has them, else the
// chart fixture; the town maps the game folder's when it has them, else the fixture towns.
#include <cstdint>
#include <string>

#include "common/GameSettings.h"

// The local player of a driver's game, as the new-game screen sets it up.
struct DemoPlayer {
    std::string firstName = "Karl";
    std::string familyName = "Ostmann";
    uint8_t homeTown = 0;
    bool male = true;
};

// After a new game has started: the player's trader as the new-game screen makes it (command
// 131 from the game settings, the speed command, then the names as 134 and 135), with the
// day of birth and the AI word drawn from the seed. The trader index, or 0xFFFF (reported)
// when none was made.
uint16_t AddDemoPlayer(const DemoPlayer& player, uint32_t seed);

// Resets the simulation, takes the settings and starts a new game drawn from the seed. Without
// traders only the new-world command runs: the towns alone, no merchants and no ships. False
// (reported) when no world was built.
bool StartDemoGame(const GameSettings& settings, uint32_t seed, bool withTraders = true);

// A new game of the year with the default settings otherwise: seed 0 sets the towns up from
// the fixed tables ("realistic" town production), any other seed from a seed ("random").
void SetUpDemoWorld(uint32_t seed, uint16_t year, bool withTraders = true);

// The choices of a new game as the new-game screen takes them, for the games the driver and the
// data build's demo save start.
struct DemoNewGame {
    uint32_t year = 1300;
    uint32_t seed = 1;
    uint8_t production = GameSettings().m_townProduction;  // 0 the fixed town set-up, 1 seeded
    uint8_t pirates = GameSettings().m_pirateActivity;
    uint8_t objective = 0;
    uint8_t duration = 0;
    bool singlePlayer = true;  // false: a LAN host's game, whose players come through the lobby
};

// The game settings of those choices, the rest the defaults.
GameSettings DemoGameSettings(const DemoNewGame& game);

// A single-player new game started as the new-game screen starts one: the world from the
// choices and the seed, then the player's trader (AddDemoPlayer). The trader index, or 0xFFFF
// (reported) when no game or no trader was made.
uint16_t StartDemoPlayerGame(const DemoNewGame& game, const DemoPlayer& player);

// Puts the chart fixture into the sea router unless the router is loaded or the game folder
// has navigation data of its own (the new-world command loads those). False (reported) when
// the fixture does not load.
bool EnsureDemoNavigation();
// Whether the game folder (the current folder) names navigation data of its own.
bool GameFolderHasNavigation();

// Whether the game folder (its archives or plain files) holds the first town's map.
bool GameFolderHasTownMaps();
// The folder of the fixture towns, written once per process into the temporary directory and
// removed at exit; empty (reported) when they cannot be written.
const std::string& DemoTownMapFolder();
