#include "shell/SinglePlayerStart.h"

#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/Random.h"
#include "fleet/MissionList.h"
#include "platform/Time.h"
#include "session/GameSession.h"
#include "session/PlayerCommands.h"
#include "shell/GameScreenEntry.h"
#include "shell/OptionsScreen.h"

#include <cstring>

namespace {
constexpr const char* kGameName = "KORVAL";
constexpr size_t kGameNameBuffer = 20;
constexpr size_t kPieceChars = 12;
constexpr size_t kPieceBreak = 11;
constexpr int kDaysInYear = 365;

// Nothing of a failed start stays: the world is emptied and the session closed again.
bool Fail(std::string* why, const std::string& reason) {
    g_GameSession.ResetWorld();
    if (why)
        *why = reason;
    return false;
}
}  // namespace

bool PostStartNamePieces(uint32_t type, uint16_t trader, const std::string& name) {
    char text[kPieceChars] = {};
    uint32_t offset = 0;
    const auto post = [&]() {
        GameCommand piece(type, trader | offset << 16);
        PackCommandText(piece, 2, text, int(kPieceChars));
        std::memset(text, 0, sizeof text);
        return g_GameSession.PostCommand(piece);
    };
    for (size_t i = 0; i < name.size(); ++i) {
        // Pieces break after every eleventh index, so each holds at most 12 characters.
        text[i - offset] = name[i];
        if (i > 0 && i % kPieceBreak == 0) {
            if (!post())
                return false;
            offset = uint32_t(i + 1);
        }
    }
    return post();
}

bool StartSinglePlayerGame(const SinglePlayerChoice& choice, std::string* why) {
    const RouterLoadResult router = EnsureSeaRouter();
    if (!router.ok)
        return Fail(why, "The sea charts could not be loaded.");

    char name[kGameNameBuffer] = {};
    std::memcpy(name, kGameName, std::strlen(kGameName));
    g_GameSession.StartHost(1, false, name);
    if (!g_GameSession.StartNewGame(kvplat::TimeGetTime()))
        return Fail(why, "The new game could not be started.");

    // The player's day of birth and the word of the trader's looks come from the UI's
    // generator: the values travel in the command.
    const int32_t role = g_GameSession.m_role;
    const uint16_t day = uint16_t(g_UiRandom.Next() % kDaysInYear);
    const uint16_t word = uint16_t(g_UiRandom.Next());
    const GameCommand create = MakeCreatePlayerCommand(
        uint32_t(role), uint8_t(choice.difficulty), uint8_t(choice.homeTown), uint8_t(choice.details[6] - 1),
        uint8_t(3 - choice.details[7]), choice.gender == 0, day, word);
    if (!g_GameSession.PostCommand(create))
        return Fail(why, "The new game could not be started.");

    g_GameSession.m_flags |= kSessionGameRunning;
    const GameCommand speed(CMD_SET_SPEED, TickLengthOfSpeed(choice.speed), 2, 0, 0xFFFFFFFFu);
    if (!g_GameSession.PostCommand(speed))
        return Fail(why, "The new game could not be started.");
    g_GameSession.RunCommands();
    // A new world that built nothing makes no traders: there is no game to enter.
    const uint32_t player = g_GameSession.m_currentPlayer;
    if (g_GameSession.m_newWorldFailed != 0 || player == kNoPlayer)
        return Fail(why, "The new world could not be made.");

    const uint16_t trader = uint16_t(player);
    if (!PostStartNamePieces(CMD_SET_TRADER_FIRST_NAME, trader, choice.firstName) ||
        !PostStartNamePieces(CMD_SET_TRADER_SURNAME, trader, choice.surname))
        return Fail(why, "The new game could not be started.");

    if (!EnterGameScreen())
        return Fail(why, "The game screen could not be set up.");
    ShowHomeTown(choice.homeTown, false);
    g_MissionList.ScanFiles();
    return true;
}
