// World-state images of older versions: each part of the image by its version, whole images
// of chosen versions loading and saving again as the current version, and damaged ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "OldImageWriter.h"
#include "ScratchGameFolder.h"
#include "common/ByteIO.h"
#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "common/LzPacker.h"
#include "common/MessageSink.h"
#include "common/SaveVersions.h"
#include "fleet/Fleet.h"
#include "fleet/FleetCheck.h"
#include "kvdriver/DemoRun.h"
#include "kvdriver/DemoWorld.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/ExpeditionDestination.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

bool Load(const std::vector<uint8_t>& image, std::string* error, size_t size = SIZE_MAX) {
    ResetSimulation();
    return g_GameSession.LoadState(image.data(), std::min(size, image.size()), error);
}

class OldImage : public ::testing::Test {
protected:
    void TearDown() override {
        ResetSimulation();
        g_GameSettings = GameSettings();
    }
};

// The driver's world after a few days, with settings that differ from the defaults.
void FixtureWorld() {
    SetUpDemoWorld(0, 1300);
    ASSERT_TRUE(RunDemoDays(5));
    g_GameSettings = GameSettings();
    g_GameSettings.m_startYear = 1390;
    g_GameSettings.m_tradeDifficulty = 2;
    g_GameSettings.m_saveDay = 9;
    g_GameSettings.m_saveMonth = 4;
    g_GameSettings.m_saveYear = 1311;
    g_GameSettings.m_saveHomeTown = 6;
    g_GameSettings.m_resolutionOption = 3;
    g_GameSettings.m_musicVolume = 99;
    g_GameSession.m_msPerTickNormal = 100;
    g_GameSession.m_msPerTickFast = 3;
}

// The settings and tick lengths by version. What an image does not hold takes the record's
// defaults, not the values of the game that ran before the load.
TEST_F(OldImage, SettingsAndTickLengthsByVersion) {
    struct Case {
        uint32_t version;
        int32_t startYear;
        uint8_t tradeDifficulty, day, month;
        uint16_t year;
        uint8_t homeTown, resolution, music;
        uint32_t msNormal;
    };
    const GameSettings fresh;
    const Case cases[] = {
        {3, fresh.m_startYear, 0, 0, 0, 0, 0, 0, 0, 55}, {4, fresh.m_startYear, 0, 0, 0, 0, 0, 0, 0, 55},
        {5, 1390, 2, 1, 1, 1300, 0, 0, 0, 55},           {13, 1390, 2, 1, 1, 1300, 0, 0, 0, 55},
        {14, 1390, 2, 9, 4, 1311, 6, 3, 0, 55},          {15, 1390, 2, 9, 4, 1311, 6, 3, 0, 100},
        {16, 1390, 2, 9, 4, 1311, 6, 3, 99, 100},
    };
    for (const Case& c : cases) {
        FixtureWorld();
        const std::vector<uint8_t> image = WriteOldImage(c.version);
        // The running game's values, which must not leak into the loaded one.
        ResetSimulation();
        g_GameSettings.m_startYear = 1375;
        g_GameSettings.m_tradeDifficulty = 1;
        g_GameSettings.m_musicVolume = 200;
        g_GameSettings.m_saveYear = 1399;
        g_GameSession.m_msPerTickNormal = 55;
        std::string error;
        ASSERT_TRUE(g_GameSession.LoadState(image.data(), image.size(), &error))
            << c.version << ": " << error;
        const GameSettings& s = g_GameSettings;
        EXPECT_EQ(s.m_startYear, c.startYear) << c.version;
        EXPECT_EQ(s.m_tradeDifficulty, c.tradeDifficulty) << c.version;
        EXPECT_EQ(s.m_saveDay, c.day) << c.version;
        EXPECT_EQ(s.m_saveMonth, c.month) << c.version;
        EXPECT_EQ(s.m_saveYear, c.year) << c.version;
        EXPECT_EQ(s.m_saveHomeTown, c.homeTown) << c.version;
        EXPECT_EQ(s.m_resolutionOption, c.resolution) << c.version;
        EXPECT_EQ(s.m_musicVolume, c.music) << c.version;
        EXPECT_EQ(g_GameSession.m_msPerTickNormal, c.msNormal) << c.version;
    }
}

int LiveShips() {
    int live = 0;
    for (const CShip& ship : g_Fleet.m_ships)
        live += ship.IsLive() ? 1 : 0;
    return live;
}

// Whole images of older versions, each with a fleet of an older format, load, pass the fleet's
// list check and the letters' check, save as the current version, and that image loads to the
// same world (after two rounds, as a load reverses the towns' extra records). Town 0's first
// blockade bit is cleared up to version 80.
TEST_F(OldImage, OlderVersionsLoadAndSaveAsCurrent) {
    struct Case {
        uint32_t version, fleetFormat;
    };
    const Case cases[] = {{0, 0},   {4, 1},   {10, 3},  {14, 4},  {15, 5},  {30, 8},  {31, 9},
                          {37, 10}, {40, 12}, {48, 13}, {50, 14}, {51, 16}, {68, 17}, {70, 18},
                          {74, 19}, {75, 20}, {80, 20}, {81, 21}, {85, 21}};
    std::vector<std::string> messages;
    const MessageReceiver before = SetMessageReceiver([&](const std::string& m) { messages.push_back(m); });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " fleet format " << c.fleetFormat);
        FixtureWorld();
        g_Towns[0].m_stateFlags |= TSF_BLOCKADE_1;
        g_Towns[1].m_stateFlags |= TSF_BLOCKADE_1;
        const std::vector<uint8_t> old = WriteOldImage(c.version, c.fleetFormat);
        const int ships = LiveShips();
        std::string error;
        ASSERT_TRUE(Load(old, &error)) << error;
        EXPECT_EQ(LiveShips(), ships);
        EXPECT_TRUE(CheckFleetLists(&error)) << error;
        messages.clear();
        g_Letters.Validate();
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_GT(g_Fleet.GetShipCapacity(), 0);
        EXPECT_EQ((g_Towns[0].m_stateFlags & TSF_BLOCKADE_1) != 0, c.version > 80);
        EXPECT_NE(g_Towns[1].m_stateFlags & TSF_BLOCKADE_1, 0u);
        // A save stores its moment into the settings first.
        SaveCurrentImage();
        const uint64_t digest = HashSimulation();

        // A load links the towns' extra records in reverse: the second round has them back.
        for (int round = 0; round < 2; ++round) {
            const std::vector<uint8_t> current = SaveCurrentImage();
            EXPECT_EQ(current[2] | current[3] << 8, static_cast<int>(kSaveVersion));
            ASSERT_TRUE(Load(current, &error)) << error;
        }
        EXPECT_EQ(HashSimulation(), digest);
    }
    SetMessageReceiver(before);
}

std::vector<uint8_t> DestinationBytes(const CExpeditionDestination& d) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    d.Save(out);
    return bytes;
}

// Records whose layout moved, through whole images: the tavern's captain list head stood in
// the town's reserved word before version 11; the train-oil word is saved from version 74 (older
// towns take the fixed one of their place); twelve destinations from 72, the last two of an
// older world drawn afresh.
TEST_F(OldImage, MovedFieldsThroughWholeImages) {
    for (uint32_t version : {10u, 11u, 70u, 72u, 73u, 74u}) {
        FixtureWorld();
        g_Towns[3].m_reservedWord = 7;
        g_Towns[3].m_tavern.captainListHead = 0xFFFF;
        g_Towns[5].m_townWord = 0xBEEF;
        g_World.m_destinations[11].Init(11, 3, 4, 5);
        const std::vector<uint8_t> saved11 = DestinationBytes(g_World.m_destinations[11]);
        std::string error;
        ASSERT_TRUE(Load(WriteOldImage(version), &error)) << version << ": " << error;

        const bool oldTavern = version < kSaveVersionTavern;
        EXPECT_EQ(g_Towns[3].m_tavern.captainListHead, oldTavern ? 7 : 0xFFFF) << version;
        EXPECT_EQ(g_Towns[3].m_reservedWord, oldTavern ? 600 : 7) << version;
        EXPECT_EQ(g_Towns[5].m_townWord == 0xBEEF, version >= kSaveVersionTownWord) << version;
        CExpeditionDestination fresh;
        fresh.Init(11, 255, 0, 1);
        const std::vector<uint8_t> loaded11 = DestinationBytes(g_World.m_destinations[11]);
        EXPECT_EQ(loaded11, version >= kSaveVersionHousingCapacity ? saved11 : DestinationBytes(fresh))
            << version;
    }
}

// The player-given ship names are saved from version 49; an older image leaves none.
TEST_F(OldImage, PlayerGivenShipNamesFromVersion49) {
    for (uint32_t version : {37u, 48u, 49u, 86u}) {
        FixtureWorld();
        uint16_t index = 0;
        ASSERT_TRUE(g_NameGenerator.FindOrAddShipName("Grey Heron", index));
        const uint16_t end = g_NameGenerator.GetShipNameEnd();
        ASSERT_GT(end, g_NameGenerator.GetShipNameCount());
        std::string error;
        ASSERT_TRUE(Load(WriteOldImage(version), &error)) << version << ": " << error;
        const bool kept = version >= kSaveVersionPlayerShipNames;
        EXPECT_EQ(g_NameGenerator.GetShipNameEnd(), kept ? end : g_NameGenerator.GetShipNameCount())
            << version;
    }
}

// The image's own parts by version: bytes that a version does not hold make its image fail
// at the end, and an image missing what it holds is cut short.
TEST_F(OldImage, ImagePartsByVersion) {
    struct Case {
        uint32_t version;
        size_t extra;  // bytes of the next version's layout (an image that is too long)
    };
    // 40: no sieges and no separator after the sea battles; 70: sieges without the gate
    // choice; 50: the sea battles without the encounter table.
    const Case cases[] = {{40, 4}, {40, 20 * 82}, {70, 20}, {50, 4}, {30, 1}, {4, 4}};
    for (const Case& c : cases) {
        FixtureWorld();
        std::vector<uint8_t> image = WriteOldImage(c.version);
        std::string error;
        ASSERT_TRUE(Load(image, &error)) << c.version << ": " << error;
        image.insert(image.end(), c.extra, 0);
        EXPECT_FALSE(Load(image, &error)) << c.version;
        EXPECT_NE(error.find("image end"), std::string::npos) << c.version << ": " << error;
    }
}

// A cut old image fails with a message naming where, wherever it is cut.
TEST_F(OldImage, CutOldImagesFail) {
    for (uint32_t version : {4u, 40u, 70u}) {
        FixtureWorld();
        const std::vector<uint8_t> image = WriteOldImage(version);
        for (size_t cut : {size_t{3}, size_t{30}, image.size() / 2, image.size() - 83, image.size() - 1}) {
            std::string error;
            EXPECT_FALSE(Load(image, &error, cut)) << version << " cut at " << cut;
            EXPECT_FALSE(error.empty()) << version << " cut at " << cut;
        }
    }
}

// Old saved games as files: packed by the game's packer, loaded by the load driver; a damaged
// one leaves the running game as it was.
class OldSaveFile : public ScratchGameFolderTest {
protected:
    void SetUp() override { EnterScratchFolder("oldsave"); }
    void TearDown() override {
        ResetSimulation();
        g_GameSettings = GameSettings();
        LeaveScratchFolder();
    }
    const std::filesystem::path m_single = std::filesystem::path("Save") / "Ein";
};

TEST_F(OldSaveFile, PackedOldFilesLoadAndDamagedOnesChangeNothing) {
    FixtureWorld();
    const uint32_t tick = g_World.GetTick();
    WriteOldSaveFile(m_single / "old40.kvg", 40, 12);
    const std::vector<uint8_t> packed = ReadFile(m_single / "old40.kvg");
    ASSERT_GT(packed.size(), 100u);
    // Damaged copies, the last three stored unpacked: one byte short, a fleet whose ship count
    // is more than the image holds, and a ship's owner list that runs in a circle.
    WriteFile(m_single / "cut.kvg", std::vector<uint8_t>(packed.begin(), packed.end() - packed.size() / 3));
    size_t fleet = 0;
    const std::vector<uint8_t> image = WriteOldImage(40, 12, &fleet);
    const size_t shipCount = fleet + 2 + 2 * 9;
    const uint16_t ships = static_cast<uint16_t>(image[shipCount] | image[shipCount + 1] << 8);
    ASSERT_GT(ships, 0);
    const size_t firstShip = fleet + 34 + 20 * (image[fleet + 18] | image[fleet + 19] << 8);
    struct Damage {
        const char* name;
        size_t at;
        uint16_t value;
        size_t cut;
    };
    const Damage damages[] = {
        {"short", 0, 0, 1},
        {"lying", shipCount, 0xFFF0, 0},
        {"circle", firstShip + 2, 0, 0},  // ship 0's next of owner: itself
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes = image;
        if (d.at) {
            bytes[d.at] = static_cast<uint8_t>(d.value);
            bytes[d.at + 1] = static_cast<uint8_t>(d.value >> 8);
        }
        bytes.resize(bytes.size() - d.cut);
        std::vector<uint8_t> stored(4);
        const int32_t header = -static_cast<int32_t>(bytes.size());
        std::memcpy(stored.data(), &header, 4);
        stored.insert(stored.end(), bytes.begin(), bytes.end());
        WriteFile(m_single / (std::string(d.name) + ".kvg"), stored);
    }

    ResetSimulation();
    std::string error;
    ASSERT_TRUE(g_GameSession.LoadGame("old40", 0, false, GameSettings::kSinglePlayer, &error)) << error;
    EXPECT_EQ(g_World.GetTick(), tick);
    EXPECT_TRUE(CheckFleetLists(&error)) << error;
    ASSERT_TRUE(g_Fleet.m_ships[0].IsLive());
    const uint64_t running = HashSimulation();
    const std::pair<const char*, const char*> expected[] = {
        {"cut", ""}, {"short", ""}, {"lying", "need at least"}, {"circle", "circle"}};
    for (const auto& [name, report] : expected) {
        EXPECT_FALSE(g_GameSession.LoadGame(name, 0, false, GameSettings::kSinglePlayer, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_NE(error.find(report), std::string::npos) << name << ": " << error;
        EXPECT_EQ(HashSimulation(), running) << name;
    }
}

// The driver loads an old saved game from its game folder, runs 30 days and saves it as the
// current version, which the game loads again.
TEST_F(OldSaveFile, TheDriverRunsAnOldSaveAndSavesItAsCurrent) {
    FixtureWorld();
    const uint32_t tick = g_World.GetTick();
    WriteOldSaveFile(m_single / "old40.kvg", 40, 12);
    ResetSimulation();
    const std::string command = std::string(KV_DRIVER_PATH) + " --folder '" + m_folder.string() +
                                "' --load old40 --days 30 --save now86 > driver.txt 2>&1";
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> output = ReadFile(m_folder / "driver.txt");
    ASSERT_EQ(status, 0) << std::string(output.begin(), output.end());
    const std::string text(output.begin(), output.end());
    EXPECT_NE(text.find("loaded old40"), std::string::npos) << text;
    EXPECT_NE(text.find("day 30 "), std::string::npos) << text;
    EXPECT_NE(text.find("saved now86"), std::string::npos) << text;

    std::vector<uint8_t> image;
    const std::vector<uint8_t> saved = ReadFile(m_single / "now86.kvg");
    ASSERT_EQ(LzUnpackImage(saved.data(), saved.size(), &image), LzStatus::Ok);
    ASSERT_GE(image.size(), 4u);
    EXPECT_EQ(image[2] | image[3] << 8, static_cast<int>(kSaveVersion));
    std::string error;
    ASSERT_TRUE(g_GameSession.LoadGame("now86", 0, false, GameSettings::kSinglePlayer, &error)) << error;
    EXPECT_GE(g_World.GetTick(), tick + 30 * kTicksPerDay);
    EXPECT_TRUE(CheckFleetLists(&error)) << error;
}

}  // namespace
