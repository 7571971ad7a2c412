// Saving and loading whole games through their files: round trips of the driver's world, the
// folders of each kind of game, the names a save command may carry, the files a load must
// refuse without touching the running game, and saves that fail on the way to the disk.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CprWriter.h"
#include "SaveGameFixture.h"
#include "battle/TownSiege.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/FleetCheck.h"
#include "fleet/RoutePointList.h"
#include "fleet/ShipCommands.h"
#include "session/CommandTable.h"
#include "world/MessageList.h"
#include "world/StatHistory.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSingle = fs::path("Save") / "Ein";

TEST_F(SaveGameTest, TheDriversMonthRoundTripsThroughItsFiles) {
    DemoMonth();
    // The new game's end condition clears every letter; a chronicle entry of the month.
    {
        CMessage news;
        news.m_kind = kLetterFamine;
        news.m_subKind = 2;
        g_Letters.Post(CMessageList::kToChronicle, news);
    }
    // What the files must carry: ships at sea on the towns' fixed routes and on routes of their
    // own, convoys, letters and events.
    bool fixedRoute = false, ownRoute = false, convoy = false;
    // One ship goes on to the last point of its route as a free point of the chart: a route
    // of its own, saved with its points.
    for (uint16_t s = 0; s < g_Fleet.GetShipCapacity(); ++s) {
        CShip& ship = g_Fleet.m_ships[s];
        if (ship.m_state == kShipStateAtSea && ship.m_convoy >= g_Fleet.GetConvoyCapacity() && ship.m_route &&
            !ship.m_routeOwned && ship.m_route->Count() > 1) {
            const RoutePoint last = ship.m_route->m_points.back();
            ship.SetCourse(kNone8, last.x, last.y, s);
            break;
        }
    }
    for (const CShip& ship : g_Fleet.m_ships) {
        if (ship.m_state != kShipStateAtSea || !ship.m_route)
            continue;
        (ship.m_routeOwned ? ownRoute : fixedRoute) = true;
    }
    for (const CConvoy& c : g_Fleet.m_convoys)
        convoy = convoy || c.IsLive();
    EXPECT_TRUE(fixedRoute);
    EXPECT_TRUE(ownRoute);
    EXPECT_TRUE(convoy);
    EXPECT_TRUE(std::any_of(g_Towns, g_Towns + kTownCount, [](const CTown& t) {
        return std::distance(t.m_extraRecords.begin(), t.m_extraRecords.end()) >= 2;
    })) << "a town with two extra records shows their order turned round by a load";
    EXPECT_GT(g_Letters.GetCount(), 0);
    EXPECT_GT(g_EventQueue.GetCapacity(), 0);

    ASSERT_EQ(Save("month"), SaveResult::Written);
    const std::vector<uint8_t> first = ReadFile(kSingle / "month.kvg");
    ASSERT_FALSE(first.empty());
    const std::vector<uint8_t> history = ReadFile(kSingle / "month.kvh");
    EXPECT_EQ(Unpacked(history), g_StatHistory.SaveImage());  // the history as it stands

    std::string error;
    ASSERT_TRUE(g_GameSession.LoadGame("month", 0, false, GameSettings::kSinglePlayer, &error)) << error;
    std::string why;
    EXPECT_TRUE(CheckFleetLists(&why)) << why;
    EXPECT_EQ(g_GameSession.m_flags, kSessionGameRunning);
    ASSERT_EQ(Save("again"), SaveResult::Written);
    const std::vector<uint8_t> second = ReadFile(kSingle / "again.kvg");
    EXPECT_NE(second, first);  // the towns' extra records come back in reverse order
    EXPECT_EQ(ReadFile(kSingle / "again.kvh"), history);

    ASSERT_TRUE(g_GameSession.LoadGame("again", 0, false, GameSettings::kSinglePlayer, &error)) << error;
    ASSERT_EQ(Save("third"), SaveResult::Written);
    EXPECT_EQ(ReadFile(kSingle / "third.kvg"), first);
}

// The driver's world after 400 days holds a yearly snapshot and yearly trader samples; its
// history file, loaded and saved again, comes out byte for byte as it was written, and the
// loaded game goes on with the history's digest.
TEST_F(SaveGameTest, AYearsHistoryRoundTripsByteForByte) {
    SetUpDemoWorld(0, 1300);
    ASSERT_TRUE(RunDemoDays(400));
    g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
    ASSERT_EQ(g_StatHistory.Yearly().size(), 1u);
    ASSERT_FALSE(g_StatHistory.TraderHistories().empty());
    EXPECT_EQ(g_StatHistory.TraderHistories().front().m_yearly.size(), 1u);
    ASSERT_EQ(Save("year"), SaveResult::Written);
    const auto history =
        std::find_if(SimulationObjects().begin(), SimulationObjects().end(),
                     [](const SimulationObject& o) { return o.name == std::string("g_StatHistory"); });
    ASSERT_NE(history, SimulationObjects().end());
    const uint64_t saved = HashSimulationObject(*history);

    g_StatHistory.Clear();
    std::string error;
    ASSERT_TRUE(g_GameSession.LoadGame("year", 0, false, GameSettings::kSinglePlayer, &error)) << error;
    EXPECT_EQ(HashSimulationObject(*history), saved);
    ASSERT_EQ(Save("again"), SaveResult::Written);
    EXPECT_EQ(ReadFile(kSingle / "again.kvh"), ReadFile(kSingle / "year.kvh"));
}

TEST_F(SaveGameTest, AHumanTraderIsPlayedByTheComputerAfterALoad) {
    DemoMonth();
    ASSERT_GT(g_World.GetTraderCount(), 20);
    g_World.GetTrader(20)->m_flags = 0;
    ASSERT_EQ(Save("human"), SaveResult::Written);
    std::string error;
    ASSERT_TRUE(g_GameSession.LoadGame("human", 0, true, GameSettings::kSinglePlayer, &error)) << error;
    EXPECT_EQ(g_World.GetTrader(20)->m_flags, 0x8001);
    // The packed files are kept as they lie on the disk for joining peers.
    EXPECT_EQ(g_GameSession.m_keptWorldState, ReadFile(kSingle / "human.kvg"));
    EXPECT_EQ(g_GameSession.m_keptStatistics, ReadFile(kSingle / "human.kvh"));
}

// Every kind of game saves into its folder and loads from it; a long name is cut to 12.
TEST_F(SaveGameTest, EachKindOfGameHasItsFolder) {
    struct Case {
        uint8_t type;
        const char* folder;
    } cases[] = {
        {GameSettings::kHotSeat, "Mehr"},   {GameSettings::kLanHost, "Mehr"},
        {GameSettings::kLanClient, "Mehr"}, {GameSettings::kSinglePlayer, "Ein"},
        {GameSettings::kMission, "Mis"},    {GameSettings::kCampaign, "Kam"},
    };
    g_World.SetDate(40, 1333);
    for (const Case& c : cases) {
        g_GameSettings.m_gameType = c.type;
        ASSERT_EQ(Save("FifteenLetters!"), SaveResult::Written) << int(c.type);
        const fs::path folder = fs::path("Save") / c.folder;
        EXPECT_TRUE(fs::is_regular_file(folder / "FifteenLette.kvg")) << int(c.type);
        EXPECT_TRUE(fs::is_regular_file(folder / "FifteenLette.kvh")) << int(c.type);
        g_World.SetDate(1, 1301);
        std::string error;
        EXPECT_TRUE(g_GameSession.LoadGame("FifteenLetters!", 0, false, c.type, &error)) << error;
        EXPECT_EQ(g_World.m_year, 1333) << int(c.type);
        uint8_t header[GameSettings::kSaveSize] = {};
        EXPECT_TRUE(g_GameSession.ReadSaveHeader("FifteenLette", header, c.type));
        EXPECT_EQ(header[13], c.type);
        fs::remove_all("Save");
    }
    uint8_t header[GameSettings::kSaveSize];
    EXPECT_FALSE(g_GameSession.ReadSaveHeader("FifteenLette", header, 255));
}

// A mission's start state comes from the data container when no such file lies on the disk.
TEST_F(SaveGameTest, AMissionStartStateComesFromTheDataContainer) {
    g_World.SetDate(100, 1350);
    g_GameSettings.m_gameType = GameSettings::kMission;
    ASSERT_EQ(Save("start1"), SaveResult::Written);
    const std::vector<uint8_t> kvg = ReadFile(fs::path("Save") / "Mis" / "start1.kvg");
    fs::remove_all("Save");
    std::vector<uint8_t> zip;
    std::string error;
    ASSERT_TRUE(BuildCprArchive({{"MISSAV/start1.kvg", kvg}}, true, zip, error)) << error;
    WriteFile("data.cpr", zip);
    g_GameArchiveContainer = kvplat::ArcCreateContainerEx("missions", 0);
    ASSERT_TRUE(kvplat::ArcAppendArchive(g_GameArchiveContainer, "data.cpr"));

    g_World.SetDate(1, 1301);
    ASSERT_TRUE(g_GameSession.LoadGame("start1", 0, false, GameSettings::kMission, &error)) << error;
    EXPECT_EQ(g_World.m_year, 1350);
}

// An automatic save while autosave is off writes nothing and tries again a minute later.
TEST_F(SaveGameTest, AutosaveOffWritesNothing) {
    FrameClock::Set(5000);
    g_GameSession.m_autosaveOn = 0;
    g_GameSession.m_autosaveInterval = 900000;
    GameCommand cmd = SaveCommand("AUTO", true);
    g_GameSession.ExecuteSessionCommand(cmd);
    EXPECT_FALSE(fs::exists("Save"));
    EXPECT_EQ(g_GameSession.m_nextAutosave, 5000u + 60000u);
    g_GameSession.m_autosaveOn = 1;
    cmd = SaveCommand("AUTO", true);
    g_GameSession.ExecuteSessionCommand(cmd);
    EXPECT_TRUE(fs::is_regular_file(fs::path("Save") / "Mehr" / "AUTO.kvg"));
    EXPECT_EQ(g_GameSession.m_nextAutosave, 5000u + 900000u);
}

// A stored image loads like a packed one, and a game without its history loads with an empty one.
TEST_F(SaveGameTest, AStoredImageWithoutHistoryLoads) {
    DemoMonth();
    ASSERT_EQ(Save("packed"), SaveResult::Written);
    const std::vector<uint8_t> image = Unpacked(ReadFile(kSingle / "packed.kvg"));
    std::vector<uint8_t> stored(4);
    const uint32_t header = static_cast<uint32_t>(-static_cast<int32_t>(image.size()));
    std::memcpy(stored.data(), &header, 4);
    stored.insert(stored.end(), image.begin(), image.end());
    WriteFile(kSingle / "stored.kvg", stored);

    std::string error;
    ASSERT_TRUE(g_GameSession.LoadGame("packed", 0, false, GameSettings::kSinglePlayer, &error)) << error;
    EXPECT_GT(g_StatHistory.m_daysSampled, 0);
    g_StatHistory.Clear();  // what a game without its history has
    const uint64_t packedWorld = HashSimulation();
    const std::vector<uint64_t> objects = ObjectHashes();
    ASSERT_TRUE(g_GameSession.LoadGame("stored", 0, false, GameSettings::kSinglePlayer, &error)) << error;
    EXPECT_EQ(HashSimulation(), packedWorld) << Changed(objects);

    uint8_t fromStored[GameSettings::kSaveSize], fromPacked[GameSettings::kSaveSize];
    ASSERT_TRUE(g_GameSession.ReadSaveHeader("stored", fromStored, GameSettings::kSinglePlayer));
    ASSERT_TRUE(g_GameSession.ReadSaveHeader("packed", fromPacked, GameSettings::kSinglePlayer));
    EXPECT_EQ(std::memcmp(fromStored, fromPacked, sizeof fromStored), 0);
    EXPECT_EQ(std::memcmp(fromStored, image.data() + 4, sizeof fromStored), 0);
    // A file too short for the record, or the empty image, has no header to show.
    WriteFile(kSingle / "short.kvg", std::vector<uint8_t>(stored.begin(), stored.begin() + 20));
    WriteFile(kSingle / "empty.kvg", {0, 0, 0, 0});
    EXPECT_FALSE(g_GameSession.ReadSaveHeader("short", fromStored, GameSettings::kSinglePlayer));
    EXPECT_FALSE(g_GameSession.ReadSaveHeader("empty", fromStored, GameSettings::kSinglePlayer));
    EXPECT_FALSE(g_GameSession.ReadSaveHeader("missing", fromStored, GameSettings::kSinglePlayer));
}

// The name comes from a command any peer may send: only a plain file name is taken, alike on
// every machine, and a refusal is reported.
TEST_F(SaveGameTest, OnlyPlainFileNamesAreSaved) {
    g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
    const char* refused[] = {"..\\x", "../x",   "a\\b",      "a/b", "C:x",
                             "",      "a\x01b", "tab\tname", "x..", "del\x7F"};
    for (const char* name : refused) {
        m_messages.clear();
        m_screen.shown.clear();
        EXPECT_EQ(Save(name), SaveResult::Failed) << name;
        EXPECT_EQ(m_messages.size(), 1u) << name;
        EXPECT_EQ(m_screen.shown.size(), 1u) << name;
        EXPECT_FALSE(g_GameSession.LoadGame(name, 0, false, GameSettings::kSinglePlayer)) << name;
    }
    // Nothing was written anywhere: the folder itself is made only for a name it takes.
    for (const auto& entry : fs::recursive_directory_iterator("."))
        EXPECT_NE(entry.path().extension(), ".kvg") << entry.path();
    for (const char* name : {"Game 1", "autosave", "x.y", "NETWORK", "1402-03-05"}) {
        EXPECT_EQ(Save(name), SaveResult::Written) << name;
        EXPECT_TRUE(fs::is_regular_file(kSingle / (std::string(name) + ".kvg"))) << name;
        EXPECT_TRUE(g_GameSession.LoadGame(name, 0, false, GameSettings::kSinglePlayer)) << name;
    }
}

// A writer that fails one step of one file, as a full disk or a denied folder would.
struct FailingWriter : CDiskSaveFileWriter {
    enum Step { kOpen, kWrite, kClose };
    Step step;
    std::string extension;  // of the file that fails
    bool Failing(const std::string& path) const { return path.find(extension) != std::string::npos; }
    bool Open(const std::string& path, std::string& why) override {
        m_current = path;
        if (step == kOpen && Failing(path)) {
            why = "cannot open " + path + ": access denied";
            return false;
        }
        return CDiskSaveFileWriter::Open(path, why);
    }
    bool Write(const void* data, size_t size, std::string& why) override {
        if (step == kWrite && Failing(m_current)) {
            CDiskSaveFileWriter::Write(data, size / 2, why);
            why = "cannot write " + m_current + ": no space left on the disk";
            return false;
        }
        return CDiskSaveFileWriter::Write(data, size, why);
    }
    bool Close(std::string& why) override {
        const bool closed = CDiskSaveFileWriter::Close(why);
        if (step == kClose && Failing(m_current)) {
            why = "cannot finish " + m_current + ": input/output error";
            return false;
        }
        return closed;
    }
    std::string m_current;
};

// Every failure on the way to the disk is reported to the player and the message sink, counts
// as a save for the autosave timer, and leaves the previous save of that name whole.
TEST_F(SaveGameTest, FailedWritesAreReportedAndKeepThePreviousSave) {
    g_World.SetDate(10, 1310);
    g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
    ASSERT_EQ(Save("kept"), SaveResult::Written);
    const std::vector<uint8_t> world = ReadFile(kSingle / "kept.kvg");
    const std::vector<uint8_t> history = ReadFile(kSingle / "kept.kvh");
    g_World.SetDate(20, 1320);  // a later save would differ

    for (const char* extension : {".kvg", ".kvh"})
        for (FailingWriter::Step step :
             {FailingWriter::kOpen, FailingWriter::kWrite, FailingWriter::kClose}) {
            FailingWriter writer;
            writer.step = step;
            writer.extension = extension;
            SetSaveFileWriter(&writer);
            m_messages.clear();
            m_screen.shown.clear();
            const std::string label = std::string(extension) + " step " + std::to_string(step);
            EXPECT_EQ(Save("kept"), SaveResult::Failed) << label;
            SetSaveFileWriter(nullptr);
            ASSERT_EQ(m_messages.size(), 1u) << label;
            EXPECT_NE(m_messages[0].find(extension), std::string::npos) << m_messages[0];
            EXPECT_EQ(m_screen.shown, m_messages) << label;
            EXPECT_EQ(ReadFile(kSingle / "kept.kvg"), world) << label;
            EXPECT_EQ(ReadFile(kSingle / "kept.kvh"), history) << label;
            for (const auto& entry : fs::directory_iterator(kSingle))
                EXPECT_NE(entry.path().extension(), ".tmp") << label;
        }

    // A real failure: the world file's name is taken by a folder.
    fs::create_directories(kSingle / "taken.kvg");
    m_messages.clear();
    EXPECT_EQ(Save("taken"), SaveResult::Failed);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("taken.kvg"), std::string::npos) << m_messages[0];
    EXPECT_TRUE(fs::is_directory(kSingle / "taken.kvg"));
    EXPECT_FALSE(fs::exists(kSingle / "taken.kvh"));
    EXPECT_FALSE(fs::exists(kSingle / "taken.kvg.tmp"));
}

// Where the fleet's section starts in the image of the running world.
size_t FleetSectionAt() {
    size_t at = 4 + GameSettings::kSaveSize + 8;
    for (const CTown& town : g_Towns)
        at += town.GetSaveSize();
    return at + 8 + sizeof g_GoodsEnRoute + g_World.GetSaveSize() + 4;
}

void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A damaged file either fails with its reason and leaves the running game as it was, or, for a
// changed value that is still valid data, loads into a sound world.
TEST_F(SaveGameTest, DamagedFilesLeaveTheRunningGameAsItWas) {
    DemoMonth();
    ASSERT_EQ(Save("good"), SaveResult::Written);
    const std::vector<uint8_t> file = ReadFile(kSingle / "good.kvg");
    const std::vector<uint8_t> image = Unpacked(file);
    const size_t fleet = FleetSectionAt();
    ASSERT_EQ(image[fleet], 21);  // the fleet's format word

    struct Case {
        std::string name;
        std::vector<uint8_t> bytes;  // the file
        bool mustFail;
    };
    std::vector<Case> cases;
    auto damagedImage = [&](const std::string& name, const std::function<void(std::vector<uint8_t>&)>& damage,
                            bool mustFail) {
        std::vector<uint8_t> copy = image;
        damage(copy);
        cases.push_back({name, Packed(copy), mustFail});
    };
    for (size_t cut :
         {size_t{0}, size_t{3}, size_t{4}, size_t{40}, file.size() / 3, file.size() / 2, file.size() - 5})
        cases.push_back({"file cut at " + std::to_string(cut),
                         std::vector<uint8_t>(file.begin(), file.begin() + cut), true});
    for (size_t cut : {size_t{10}, fleet, fleet + 40, image.size() / 2, image.size() - 1})
        damagedImage(
            "image cut at " + std::to_string(cut), [cut](auto& b) { b.resize(cut); }, true);
    {
        std::vector<uint8_t> huge = file;
        const uint32_t h = 0x3FFFFFFF;
        std::memcpy(huge.data(), &h, 4);
        cases.push_back({"H too large", huge, true});
    }
    damagedImage(
        "wrong magic", [](auto& b) { b[0] ^= 0x55; }, true);
    // An older version is read by its own layout now: the current body read that way either
    // fails or loads into a consistent world.
    damagedImage(
        "version 85", [](auto& b) { b[2] = 85; }, false);
    damagedImage(
        "fleet format 22", [fleet](auto& b) { b[fleet] = 22; }, true);
    const uint16_t atSea = g_Fleet.m_seaListHead;
    ASSERT_LT(atSea, g_Fleet.GetShipCapacity());
    damagedImage(
        "a ship in the port and the sea list", [fleet, atSea](auto& b) { PutU16(b, fleet + 8, atSea); },
        true);
    // Flipped bytes in the counts, lengths and links of each part of the fleet's header, and in
    // places spread over the whole image.
    for (size_t at = fleet + 2; at < fleet + 34; at += 1)
        damagedImage(
            "fleet header byte " + std::to_string(at - fleet), [at](auto& b) { b[at] ^= 0xFF; }, false);
    for (size_t at = 60; at < image.size(); at += image.size() / 97)
        damagedImage(
            "image byte " + std::to_string(at), [at](auto& b) { b[at] ^= 0x5A; }, false);

    const uint32_t tick = g_World.GetTick();
    for (const Case& c : cases) {
        WriteFile(kSingle / "bad.kvg", c.bytes);
        m_messages.clear();
        const uint64_t before = HashSimulation();
        const std::vector<uint64_t> objects = ObjectHashes();
        std::string error;
        if (!g_GameSession.LoadGame("bad", 0, false, GameSettings::kSinglePlayer, &error)) {
            EXPECT_TRUE(Reported(error)) << c.name;
            EXPECT_NE(error.find("bad.kvg"), std::string::npos) << c.name << ": " << error;
            EXPECT_EQ(HashSimulation(), before)
                << c.name << ": " << error << "; changed " << Changed(objects);
            continue;
        }
        EXPECT_FALSE(c.mustFail) << c.name;
        std::string why;
        EXPECT_TRUE(CheckFleetLists(&why)) << c.name << ": " << why;
    }
    // A world that stands at another tick than the expected one is refused alike.
    const uint64_t before = HashSimulation();
    std::string error;
    EXPECT_FALSE(g_GameSession.LoadGame("good", tick + 1, false, GameSettings::kSinglePlayer, &error));
    EXPECT_NE(error.find("tick"), std::string::npos) << error;
    EXPECT_EQ(HashSimulation(), before);
}

}  // namespace

namespace {

// A LAN host offers the game it loaded and plays the world loaded from the very bytes it sends
// (a town holds two extra records, which every load turns round). A client that loads those
// bytes stands where the host stands, whatever either ran before: neither the generator nor the
// towns' daily scratch is part of the files, and the digest compared in lockstep covers both.
// A load refused after the file was read (here: the saved world stands at another tick) puts
// back the sieges of the running game too, a siege begun after the save included.
TEST_F(SaveGameTest, ARefusedLoadKeepsTheRunningSieges) {
    DemoMonth();
    ASSERT_EQ(Save("good"), SaveResult::Written);
    g_TownSieges[0].Start(255, 0, 255);
    ASSERT_TRUE(g_TownSieges[0].IsRunning());
    const uint64_t before = HashSimulation();
    std::string error;
    EXPECT_FALSE(
        g_GameSession.LoadGame("good", g_World.GetTick() + 1, false, GameSettings::kSinglePlayer, &error));
    EXPECT_TRUE(g_TownSieges[0].IsRunning());
    EXPECT_EQ(HashSimulation(), before);
}

TEST_F(SaveGameTest, AClientLoadingTheHostsKeptGameStandsWhereTheHostStands) {
    DemoMonth();
    g_GameSettings.m_gameType = GameSettings::kLanHost;
    ASSERT_EQ(Save("offered"), SaveResult::Written);
    std::string error;
    ASSERT_TRUE(g_GameSession.LoadGame("offered", 0, true, GameSettings::kLanHost, &error)) << error;
    const uint64_t host = HashSimulation();
    const std::vector<uint8_t> sent = g_GameSession.m_keptWorldState;
    const std::vector<uint8_t> sentHistory = g_GameSession.m_keptStatistics;
    ASSERT_FALSE(sent.empty());

    // The client's machine ran another game before, whose world drew from the generator.
    SetUpDemoWorld(3, 1310);
    ASSERT_TRUE(RunDemoDays(5));
    g_SimRandom.Next();
    ASSERT_NE(HashSimulation(), host);
    g_GameSession.m_receivedWorldState = sent;
    g_GameSession.m_receivedStatistics = sentHistory;
    ASSERT_TRUE(g_GameSession.LoadTransferredState());
    g_GameSession.LoadTransferredStats();
    EXPECT_EQ(HashSimulation(), host);
}

// Waypoint lists are no part of the files. A list the host had half built when it offered its
// game is gone on the host as on the client, so a later order to sail along it is refused on
// both machines alike instead of sailing the ship on the host alone.
TEST_F(SaveGameTest, AHalfBuiltWaypointListIsOfferedToNoMachine) {
    DemoMonth();
    const uint8_t owner = 20;
    const uint16_t ship = g_World.GetTrader(owner)->m_firstShip;
    ASSERT_NE(g_Fleet.GetLiveShip(ship), nullptr);
    const auto waypoint = [ship](int32_t n, uint16_t x, uint16_t y) {
        GameCommand cmd(CMD_SET_SHIP_WAYPOINTS, ship, static_cast<uint32_t>(n), x, y);
        return ExecuteCommand(cmd);
    };
    ASSERT_TRUE(waypoint(0, 900, 1300).IsDone());
    ASSERT_TRUE(waypoint(1, 950, 1250).IsDone());
    g_GameSettings.m_gameType = GameSettings::kLanHost;
    ASSERT_EQ(Save("offered"), SaveResult::Written);
    std::string error;
    ASSERT_TRUE(g_GameSession.LoadGame("offered", 0, true, GameSettings::kLanHost, &error)) << error;
    EXPECT_EQ(g_World.GetTrader(owner)->m_waypoints, nullptr);
    const std::vector<uint8_t> sent = g_GameSession.m_keptWorldState;
    const std::vector<uint8_t> sentHistory = g_GameSession.m_keptStatistics;
    EXPECT_FALSE(waypoint(-1, 0, 0).IsDone());
    const uint64_t host = HashSimulation();

    // The client held a list in the game it ran before.
    SetUpDemoWorld(0, 1300);
    ASSERT_TRUE(RunDemoDays(1));
    ASSERT_TRUE(waypoint(0, 900, 1300).IsDone());
    g_GameSession.m_receivedWorldState = sent;
    g_GameSession.m_receivedStatistics = sentHistory;
    ASSERT_TRUE(g_GameSession.LoadTransferredState());
    g_GameSession.LoadTransferredStats();
    EXPECT_EQ(g_World.GetTrader(owner)->m_waypoints, nullptr);
    EXPECT_FALSE(waypoint(-1, 0, 0).IsDone());
    EXPECT_EQ(HashSimulation(), host);
}

}  // namespace
