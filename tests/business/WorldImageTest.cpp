// The world-state image: what a save writes, that a load brings back the same world, and that
// a damaged, cut or foreign image fails at the section it breaks in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "OldImageWriter.h"
#include "common/ByteIO.h"
#include "common/GameSettings.h"
#include "common/SaveVersions.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "kvdriver/DemoRun.h"
#include "kvdriver/DemoWorld.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/ExplorationMap.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"
#include "world/World.h"

namespace {

std::vector<uint8_t> Save() { return SaveCurrentImage(); }

// Loads into a cleared world, as the save driver does.
bool Load(const std::vector<uint8_t>& image, std::string* error = nullptr, size_t size = SIZE_MAX) {
    ResetSimulation();
    return g_GameSession.LoadState(image.data(), std::min(size, image.size()), error);
}

void PutU32(std::vector<uint8_t>& image, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        image[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

class WorldImage : public ::testing::Test {
protected:
    void TearDown() override { ResetSimulation(); }
};

// --- the settings in the image --------------------------------------------------------------

// The empty world of a reset, with a date and a player.
void SmallWorld(uint8_t homeTown) {
    ResetSimulation();
    g_World.Reset(0);
    g_World.SetDate(0, 1402);
    g_World.m_day = 5;
    g_World.m_month = 2;  // March
    const uint16_t player = g_World.AddTrader(homeTown, 0, 0, 0);
    ASSERT_NE(player, kNone16);
    g_GameSession.m_currentPlayer = player;
}

TEST_F(WorldImage, SettingsHoldTheMomentOfSavingAndComeBack) {
    struct Case {
        uint32_t flags;
        uint8_t expectedHome;
    };
    for (const Case c : {Case{kSessionSinglePlayer, 7}, Case{kSessionNetwork, 0}}) {
        SmallWorld(7);
        g_GameSession.m_flags = c.flags;
        g_GameSettings.m_tradeDifficulty = 2;
        g_GameSettings.m_seaBattleDifficulty = 2;
        g_GameSettings.m_startYear = 1390;
        g_GameSettings.m_musicVolume = 99;
        g_GameSettings.m_citizenNeeds = 2;
        const std::vector<uint8_t> image = Save();
        EXPECT_EQ(g_GameSettings.m_saveDay, 5);
        EXPECT_EQ(g_GameSettings.m_saveMonth, 3);
        EXPECT_EQ(g_GameSettings.m_saveYear, 1402);
        EXPECT_EQ(g_GameSettings.m_saveHomeTown, c.expectedHome);
        // Bytes 26..30 of the settings, after the 4-byte magic.
        EXPECT_EQ(image[4 + 26], 5);
        EXPECT_EQ(image[4 + 27], 3);
        EXPECT_EQ(image[4 + 28] | image[4 + 29] << 8, 1402);
        EXPECT_EQ(image[4 + 30], c.expectedHome);

        g_GameSettings = GameSettings();
        std::string error;
        ASSERT_TRUE(Load(image, &error)) << error;
        EXPECT_EQ(g_GameSettings.m_startYear, 1390);
        EXPECT_EQ(g_GameSettings.m_saveHomeTown, c.expectedHome);
        EXPECT_EQ(g_GameSettings.m_musicVolume, 99);
        // The copies of settings elsewhere follow: the sale factor, the battles' difficulty and
        // the citizens' needs.
        CPriceTable hard;
        hard.SetSaleFactor(2);
        EXPECT_EQ(g_PriceTable.m_saleFactor0, hard.m_saleFactor0);
        EXPECT_EQ(g_GameSession.m_seaBattleDifficulty, 2);
        EXPECT_EQ(CTown::GetCitizenNeedsLevel(), 2);
    }
}

// A fast tick length above 4 ms comes back as 2 ms; others as they were.
TEST_F(WorldImage, FastTickLengthAboveFourComesBackAsTwo) {
    struct Case {
        uint32_t stored, loaded;
    };
    for (const Case c : {Case{25, 2}, Case{5, 2}, Case{4, 4}, Case{3, 3}, Case{0, 0}}) {
        SmallWorld(1);
        g_GameSession.m_msPerTickNormal = 100;
        g_GameSession.m_msPerTickFast = c.stored;
        const std::vector<uint8_t> image = Save();
        std::string error;
        ASSERT_TRUE(Load(image, &error)) << error;
        EXPECT_EQ(g_GameSession.m_msPerTickFast, c.loaded) << c.stored;
        EXPECT_EQ(g_GameSession.m_msPerTickNormal, 100u);
    }
}

// The guild's shared exploration record is rebuilt from its members' records only.
TEST_F(WorldImage, GuildRecordRebuiltFromTheMembers) {
    SmallWorld(1);
    const uint16_t outsider = g_World.AddTrader(2, 0, 0, 0);
    CTrader& member = *g_World.GetTrader(0);
    member.m_guildMask = 0x4;
    member.m_exploration.m_bits[1] = 0x30;
    member.m_exploration.m_flags = 0x2;
    g_World.GetTrader(outsider)->m_exploration.m_bits[5] = 0x1;
    g_GuildExploration.m_bits[9] = 0x80;  // not saved: gone after the load
    std::string error;
    ASSERT_TRUE(Load(Save(), &error)) << error;
    CExplorationMap expected;
    expected.m_bits[1] = 0x30;
    expected.m_flags = 0x2;
    EXPECT_EQ(std::memcmp(&g_GuildExploration, &expected, sizeof expected), 0);
}

// --- the driver's world -------------------------------------------------------------------------

// The driver's world after 30 days, with a fast tick length the loader keeps. Its towns have
// the fixed set-up's extra records, which give one town two of them.
std::vector<uint8_t> DemoImage() {
    SetUpDemoWorld(0, 1300);
    EXPECT_TRUE(RunDemoDays(30));
    g_GameSession.m_msPerTickFast = 4;
    return Save();
}

void ReverseExtraRecords() {
    for (CTown& town : g_Towns)
        town.m_extraRecords.reverse();
}

TEST_F(WorldImage, SizeIsWhatTheSaveWrites) {
    SetUpDemoWorld(5, 1300);
    ASSERT_TRUE(RunDemoDays(30));
    const uint32_t size = g_GameSession.GetStateSize();
    EXPECT_EQ(Save().size(), size);
}

// A load links each extra record at the head of its town's list: a save of the loaded world
// differs from the first in that order alone, and a second round gives the first image back.
TEST_F(WorldImage, RoundTripsReverseOnlyTheExtraRecords) {
    const std::vector<uint8_t> first = DemoImage();
    ASSERT_TRUE(std::any_of(g_Towns, g_Towns + kTownCount, [](const CTown& t) {
        return std::distance(t.m_extraRecords.begin(), t.m_extraRecords.end()) >= 2;
    })) << "the driver's world needs a town with two extra records";
    // The towns stand on their maps with their first buildings, which come back as they were.
    std::vector<CTownLotMap> maps;
    std::vector<std::vector<TownLot>> lots;
    for (const CTown& town : g_Towns) {
        ASSERT_GT(town.m_lotMap.m_rows, 0) << "town " << int(town.m_index) << " has no map";
        ASSERT_GT(town.GetLotCapacity(), 0) << "town " << int(town.m_index) << " has no buildings";
        maps.push_back(town.m_lotMap);
        lots.push_back(town.m_lots);
    }

    std::string error;
    ASSERT_TRUE(Load(first, &error)) << error;
    for (const CTown& town : g_Towns) {
        EXPECT_EQ(town.m_lotMap, maps[town.m_index]) << "town " << int(town.m_index);
        EXPECT_EQ(town.m_lots, lots[town.m_index]) << "town " << int(town.m_index);
    }
    const std::vector<uint8_t> second = Save();
    ASSERT_EQ(second.size(), first.size());
    EXPECT_NE(second, first);
    ReverseExtraRecords();
    EXPECT_EQ(Save(), first);

    ASSERT_TRUE(Load(second, &error)) << error;
    EXPECT_EQ(Save(), first);
}

// An image of a newer version is read as the current one; the head takes any older one (its
// sections are read by their own versions).
TEST_F(WorldImage, VersionGates) {
    std::vector<uint8_t> image = DemoImage();
    std::string error;
    PutU32(image, 0, 0xAFFEu | (kSaveVersion + 1) << 16);
    EXPECT_TRUE(Load(image, &error)) << error;

    PutU32(image, 0, 0xAFFEu | 85u << 16);
    error.clear();
    Load(image, &error);
    EXPECT_EQ(error.find("image head"), std::string::npos) << error;

    PutU32(image, 0, 0x12345678u);
    EXPECT_FALSE(Load(image, &error));
    EXPECT_NE(error.find("image head"), std::string::npos) << error;
}

// Where each section starts in an image of the current world, by name.
struct Section {
    std::string name;
    size_t start;
    size_t size;
};

std::vector<Section> SectionsOf() {
    std::vector<Section> sections;
    size_t at = 0;
    auto add = [&](const std::string& name, size_t size) {
        sections.push_back({name, at, size});
        at += size;
    };
    add("image head", 4);
    add("game settings", GameSettings::kSaveSize);
    add("tick lengths", 8);
    for (int t = 0; t < kTownCount; ++t)
        add("town " + std::to_string(t), g_Towns[t].GetSaveSize());
    add("separators after the towns", 8);
    add("goods en route", sizeof g_GoodsEnRoute);
    add("world section", g_World.GetSaveSize());
    add("separator after the world section", 4);
    add("fleet section", g_Fleet.GetSaveSize());
    add("letter section", g_Letters.GetSaveSize());
    add("separator after the letters", 4);
    add("trade-route stops", 4);
    add("separator after the trade-route stops", 4);
    add("event section", g_EventQueue.GetSaveSize());
    add("separator after the events", 4);
    add("sea battles", 5);
    add("separator after the sea battles", 4);
    add("name section", g_NameGenerator.GetSaveSize());
    add("separator after the names", 4);
    for (int t = 0; t < kTownCount; ++t)
        add("siege controller of town " + std::to_string(t), 83);
    return sections;
}

// Cut at the start of a section, or inside it: the load fails naming the section it needs.
TEST_F(WorldImage, CutImagesFailNamingTheSection) {
    const std::vector<uint8_t> image = DemoImage();
    const std::vector<Section> sections = SectionsOf();
    ASSERT_EQ(sections.back().start + sections.back().size, image.size());
    std::string error;
    for (const Section& s : sections) {
        if (s.size == 0)
            continue;
        for (size_t cut : {s.start, s.start + s.size / 2, s.start + s.size - 1}) {
            error.clear();
            EXPECT_FALSE(Load(image, &error, cut)) << s.name << " cut at " << cut;
            EXPECT_EQ(error.rfind(s.name + ":", 0), 0u) << "cut at " << cut << ": " << error;
        }
    }
    // Bytes after the last section are not an image either.
    std::vector<uint8_t> longer = image;
    longer.push_back(0);
    EXPECT_FALSE(Load(longer, &error));
    EXPECT_NE(error.find("image end"), std::string::npos) << error;
}

// The stores not built yet take only their empty sections; a siege record that does not hold
// together fails naming its town.
TEST_F(WorldImage, SectionsOfStoresNotBuiltOnlyEmpty) {
    const std::vector<uint8_t> image = DemoImage();
    const std::vector<Section> sections = SectionsOf();
    auto start = [&](const std::string& name) {
        return std::find_if(sections.begin(), sections.end(),
                            [&](const Section& s) { return s.name == name; })
            ->start;
    };
    struct Case {
        const char* section;
        size_t offset;
        uint8_t value;
    };
    const Case cases[] = {
        {"sea battles", 0, 1},                     // one battle
        {"sea battles", 1, 1},                     // one ship's encounter list
        {"siege controller of town 19", 81, 101},  // more than 100 targets
        {"siege controller of town 7", 82, 0},     // a current target beyond no targets
    };
    std::string error;
    ASSERT_TRUE(Load(image, &error)) << error;
    for (const Case& c : cases) {
        std::vector<uint8_t> changed = image;
        changed[start(c.section) + c.offset] = c.value;
        error.clear();
        EXPECT_FALSE(Load(changed, &error)) << c.section;
        EXPECT_EQ(error.rfind(std::string(c.section) + ":", 0), 0u) << error;
    }
    // An empty stop pool's free head ends its free list whatever it holds.
    std::vector<uint8_t> head = image;
    head[start("trade-route stops")] = 9;
    EXPECT_TRUE(Load(head, &error)) << error;
}

}  // namespace

namespace {

// The stops come back with the world; a ship's stop that the pool does not hold reads as none.
TEST_F(WorldImage, RouteStopsComeBackAndAStopPastThePoolReadsAsNone) {
    std::string error;
    ASSERT_TRUE(Load(DemoImage(), &error)) << error;
    std::vector<uint16_t> ships;
    for (uint16_t s = 0; s < g_Fleet.GetShipCapacity() && ships.size() < 2; ++s)
        if (g_Fleet.GetLiveShip(s))
            ships.push_back(s);
    ASSERT_EQ(ships.size(), 2u);
    const uint16_t a = g_TradeRoutePool.AllocateStop();
    const uint16_t b = g_TradeRoutePool.AllocateStop();
    g_TradeRoutePool.GetStop(a)->m_next = b;
    g_TradeRoutePool.GetStop(b)->m_next = a;
    g_TradeRoutePool.GetStop(b)->m_town = 6;
    g_Fleet.m_ships[ships[0]].m_routeStop = b;
    g_Fleet.m_ships[ships[1]].m_routeStop = 400;
    const std::vector<uint8_t> image = Save();
    ASSERT_TRUE(Load(image, &error)) << error;
    EXPECT_EQ(g_TradeRoutePool.GetCount(), CTradeRoutePool::kGrowth);
    EXPECT_EQ(g_TradeRoutePool.GetStop(a)->m_next, b);
    EXPECT_EQ(g_TradeRoutePool.GetStop(b)->m_town, 6);
    EXPECT_EQ(g_Fleet.m_ships[ships[0]].m_routeStop, b);
    EXPECT_EQ(g_Fleet.m_ships[ships[1]].m_routeStop, kNone16);
    EXPECT_EQ(image.size(), g_GameSession.GetStateSize());
}

}  // namespace
