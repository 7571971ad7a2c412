#pragma once
// Prepared mission saves for the mission screen's and the tutorial's tests: a single-player game
// from a home town, saved as the game saves it and moved into the mission save folder.
#include <filesystem>
#include <string>

#include "FrontEndFixture.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "gamescreen/GameScreen.h"
#include "platform/DiskPath.h"
#include "session/GameSession.h"
#include "shell/SinglePlayerStart.h"

namespace kvtest {

// A single-player game from the home town, running with its game screen set up.
inline void StartPreparedGame(uint8_t homeTown) {
    g_GameSettings = GameSettings{};
    g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
    SinglePlayerChoice choice;
    choice.homeTown = homeTown;
    std::string why;
    ASSERT_TRUE(StartSinglePlayerGame(choice, &why)) << why;
    g_GameSession.RunCommands();
}

// The game saved under the name and moved to "MISSAV"; the game screen and the world are gone
// afterwards.
inline void PrepareMissionSave(const char* name, uint8_t homeTown) {
    namespace fs = std::filesystem;
    StartPreparedGame(homeTown);
    GameCommand save(CMD_SAVE_GAME, 0);
    PackCommandText(save, 2, name, 12);
    ASSERT_TRUE(g_GameSession.PostCommand(save));
    g_GameSession.RunCommands();
    const fs::path from = kvplat::ResolveDiskPath("Save/Ein");
    const fs::path to = fs::path(kvplat::ResolveDiskPath(".")) / "MISSAV";
    fs::create_directories(to);
    for (const char* ext : {".kvg", ".kvh"})
        fs::rename(from / (std::string(name) + ext), to / (std::string(name) + ext));
    TheGameScreen()->Teardown();
    g_GameSession.ResetWorld();
}

}  // namespace kvtest
