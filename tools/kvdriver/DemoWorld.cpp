/*
 * Starts games without a screen by driving the global session, world and settings directly.
 * StartDemoGame is the core: it resets the simulation, sees to navigation data and town maps,
 * rebuilds the session and runs the queued commands. AddDemoPlayer has to follow a started game,
 * because it reads g_GameSettings and posts to that same session. The remaining game functions
 * prepare settings for these two. Fixture data are made on first need and shared by later games of
 * the process.
 */
#include "DemoWorld.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "NavDataWriter.h"
#include "TownMapWriter.h"
#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/GameSettings.h"
#include "common/Random.h"
#include "common/Views.h"
#include "files/ArchiveFile.h"
#include "files/ArchiveFileImage.h"
#include "files/IniCache.h"
#include "fleet/SeaRouter.h"
#include "session/GameSession.h"
#include "session/PlayerCommands.h"
#include "session/SimulationState.h"
#include "world/TownLotMap.h"
#include "world/World.h"

namespace {

// Limits the passes StartDemoGame makes over the queue. Commands may post further commands, so one
// pass need not empty it, and without a limit a queue that keeps refilling would hang the driver.
constexpr int kMostSetUpFrames = 64;

// The four images of the chart fixture, computed once per process.
const std::vector<uint8_t>* ChartFixtureImages(std::string* error) {
    static std::vector<uint8_t> images[4];
    static bool made = false;
    if (!made) {
        NavDataSet set = MakeChartFixture();
        // The made flag is set only after both computations succeed, so a failed call returns null
        // and the next call starts over with a new set.
        if (!ComputeNavMatrix(set, error) || !ComputeFixedRoutes(set, error))
            return nullptr;
        EncodeNavData(set, images);
        made = true;
    }
    return images;
}

// Takes the new-game sequence out of the outgoing queue and puts back all but the traders'
// commands.
void DropTraderCommands(CGameSession& session) {
    // The commands to keep are copied out before the chain is emptied, then posted again in their
    // old order. This has to happen between StartNewGame, which queues the sequence, and the first
    // RunCommands.
    std::vector<GameCommand> kept;
    for (const CCommandBlock* b = &session.m_outgoing; b; b = b->Next())
        for (uint32_t i = 0; i < b->m_count; ++i)
            if (b->m_cmds[i].type != CMD_CREATE_TOWN_TRADERS && b->m_cmds[i].type != CMD_CREATE_COMPETITORS)
                kept.push_back(b->m_cmds[i]);
    session.m_outgoing.FreeChain();
    session.m_outgoing.Reset();
    for (const GameCommand& cmd : kept)
        static_cast<void>(session.PostCommand(cmd));
}

// The fixture towns' folder; removed when the process ends.
struct FixtureTownFolder {
    std::string path;
    // Set before the fixtures are written, so a failed attempt is not repeated; path then stays
    // empty and the destructor has nothing to delete.
    bool tried = false;
    ~FixtureTownFolder() {
        if (!path.empty()) {
            // The error_code form reports a failed removal here instead of throwing a filesystem
            // error out of a destructor.
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    }
};

// Points the town-map loader at the game folder's maps or else the fixture towns until the
// scope ends.
class TownMapSource {
public:
    TownMapSource() : m_before(CTownLotMap::LayoutFolder()) {
        CTownLotMap::SetLayoutFolder(GameFolderHasTownMaps() ? std::string() : DemoTownMapFolder());
    }
    ~TownMapSource() { CTownLotMap::SetLayoutFolder(m_before); }
    // A copy would put the old folder back a second time, possibly while another scope still
    // relies on its own.
    TownMapSource(const TownMapSource&) = delete;
    TownMapSource& operator=(const TownMapSource&) = delete;

private:
    std::string m_before;
};

}  // namespace

bool GameFolderHasTownMaps() {
    CArchiveFileImage probe;
    // One file stands for the whole set: a folder that has this map but lacks others still counts
    // as having town maps, and the fixtures are then not used.
    return probe.Create(g_GameArchiveContainer, "iso/towns/stadtplatz00.tow") != nullptr;
}

const std::string& DemoTownMapFolder() {
    static FixtureTownFolder folder;
    if (!folder.tried) {
        folder.tried = true;
        // The process id in the name keeps drivers that run at the same time from writing into, or
        // deleting, each other's folder.
        const std::filesystem::path where =
            std::filesystem::temp_directory_path() / ("kvdemo_towns_" + std::to_string(::getpid()));
        std::string error;
        if (WriteTownFixtures(where.string(), &error)) {
            folder.path = where.string();
        } else {
            std::fprintf(stderr, "town fixture: %s\n", error.c_str());
            std::error_code ec;
            // A failed write may leave some of the files behind. They are removed here because
            // path stays empty and the destructor will not do it.
            std::filesystem::remove_all(where, ec);
        }
    }
    return folder.path;
}

bool GameFolderHasNavigation() {
    char probe[8] = {};
    // Only whether the key is found matters; the text read into probe is dropped.
    return g_IniCache.Lookup("Navmap0", "Navigationsmatrix", probe, sizeof probe, "./scripts/scrollmaps.ini");
}

bool EnsureDemoNavigation() {
    // True does not mean that the router is loaded: with data in the game folder nothing is loaded
    // at this point. A router filled by an earlier game of the process is kept as it is.
    if (g_SeaRouter.IsLoaded() || GameFolderHasNavigation())
        return true;
    std::string error;
    const std::vector<uint8_t>* images = ChartFixtureImages(&error);
    if (!images) {
        std::fprintf(stderr, "chart fixture: %s\n", error.c_str());
        return false;
    }
    static const std::string kNames[4] = {"fixture grid", "fixture nav points", "fixture table",
                                          "fixture routes"};
    // Names and images are matched by position, so kNames must keep the order in which
    // EncodeNavData fills the four images.
    const RouterLoadResult loaded = g_SeaRouter.LoadImages(kNames, images);
    if (!loaded.ok)
        std::fprintf(stderr, "chart fixture: %s\n", loaded.reason.c_str());
    return loaded.ok;
}

bool StartDemoGame(const GameSettings& settings, uint32_t seed, bool withTraders) {
    ResetViews();
    ResetSimulation();
    g_GameSettings = settings;
    if (!EnsureDemoNavigation())
        return false;
    // Must live until the function returns, so that town maps read by StartNewGame or by the
    // commands run below come from the chosen folder.
    const TownMapSource townMaps;

    // A fresh local single-player session, as the new-game screen has it.
    std::destroy_at(&g_GameSession);
    // The global session is rebuilt in place, so references to it elsewhere keep the same address.
    // Role and flags are set afterwards because the constructor would overwrite them.
    std::construct_at(&g_GameSession);
    FrameClock::Set(0);
    CGameSession& session = g_GameSession;
    session.m_role = 0;
    session.m_flags = kSessionSinglePlayer;
    if (!session.StartNewGame(seed))
        return false;
    if (!withTraders)
        DropTraderCommands(session);
    // The sequence and what its commands post in turn; time stands still meanwhile.
    for (int frame = 0; frame < kMostSetUpFrames && session.OutgoingHeadCount() != 0; ++frame)
        session.RunCommands();
    // Success is judged by the running flag, not by an empty queue: the loop may also have ended
    // at its limit, or the commands may have run without starting a game.
    return (session.m_flags & kSessionGameRunning) != 0;
}

void SetUpDemoWorld(uint32_t seed, uint16_t year, bool withTraders) {
    GameSettings settings;
    settings.m_startYear = year;
    // Seed 0 gives production 0, and any other seed, such as 7, gives 1.
    settings.m_townProduction = seed != 0 ? 1 : 0;
    if (!StartDemoGame(settings, seed, withTraders))
        std::fprintf(stderr, "no new world for seed %u\n", seed);
}

GameSettings DemoGameSettings(const DemoNewGame& game) {
    GameSettings settings;
    settings.m_startYear = static_cast<int32_t>(game.year);
    settings.m_townProduction = game.production;
    settings.m_pirateActivity = game.pirates;
    settings.m_objective = game.objective;
    settings.m_objectiveParam = game.duration;
    // A single-player game runs the free-play missions of letters "a" and "s".
    if (game.singlePlayer)
        settings.m_gameType = GameSettings::kSinglePlayer;
    return settings;
}

uint16_t StartDemoPlayerGame(const DemoNewGame& game, const DemoPlayer& player) {
    if (!StartDemoGame(DemoGameSettings(game), game.seed)) {
        std::fprintf(stderr, "kvdriver: no new game was started\n");
        return 0xFFFF;
    }
    // The player comes second because making the trader needs the running session and the settings
    // StartDemoGame stored. The same seed serves both steps, so one number repeats the whole game.
    return AddDemoPlayer(player, game.seed);
}

uint16_t AddDemoPlayer(const DemoPlayer& player, uint32_t seed) {
    CGameSession& session = g_GameSession;
    const GameSettings& settings = g_GameSettings;
    // The screen draws the day and word from its own generator; the driver from the seed, so
    // a run repeats.
    CRandom draw(seed ^ 0x5EA5u);
    // The day lies in 0..364. Day and word come from one generator, so swapping the two draws
    // would change both values for a given seed.
    const uint16_t day = static_cast<uint16_t>(draw.Next() % 365);
    const uint16_t word = static_cast<uint16_t>(draw.Next());
    // Turns the setting round: 0 gives 3, 1 gives 2, and 3 or more gives 0. Without the cap a
    // setting of 5 would give -2, which wraps to 254 in a uint8_t.
    const uint8_t ships = static_cast<uint8_t>(3 - std::min<uint8_t>(settings.m_shipsPerTrader, 3));
    const GameCommand create =
        MakeCreatePlayerCommand(static_cast<uint32_t>(std::max(session.m_role, 0)), settings.m_difficulty,
                                player.homeTown, settings.m_startingCapital, ships, player.male, day, word);
    // Remembered because the create command reports its result only through m_currentPlayer: an
    // unchanged value, or one outside the trader list, means no trader was made.
    const uint32_t before = session.m_currentPlayer;
    if (!session.PostCommand(create) ||
        !session.PostCommand(
            GameCommand(CMD_SET_SPEED, MsPerTickOfSpeed(settings.m_speedOption), 2, 0, 0xFFFFFFFF))) {
        std::fprintf(stderr, "kvdriver: the player's commands could not be queued\n");
        return 0xFFFF;
    }
    session.RunCommands();
    if (session.m_currentPlayer == before || session.m_currentPlayer >= g_World.GetTraderCount()) {
        std::fprintf(stderr, "kvdriver: no trader was made for the player\n");
        return 0xFFFF;
    }
    const uint16_t trader = static_cast<uint16_t>(session.m_currentPlayer);
    // The names need the trader's index, so they cannot be queued with the create command. A
    // failure here is reported but the index is still returned, since the trader exists; if the
    // first name fails, the surname is not posted.
    if (!PostNamePieces(CMD_SET_TRADER_FIRST_NAME, trader, player.firstName) ||
        !PostNamePieces(CMD_SET_TRADER_SURNAME, trader, player.familyName))
        std::fprintf(stderr, "kvdriver: the player's name could not be queued\n");
    session.RunCommands();
    return trader;
}
