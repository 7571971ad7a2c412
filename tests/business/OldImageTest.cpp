// World-state images of older versions: each part of the image by its version, whole images
// of chosen versions loading and saving again as the current version, and damaged ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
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
#include "world/TownInfoHistory.h"
#include "world/TownLotMap.h"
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

// Parts of the world that the driver's world leaves empty, set up by hand: a small lot map
// with lots of every numbering, a business in an office, a player's town news, two offers
// between players. Each comes back from an old image as it was, less what the version does
// not hold. Before version 40
// houses came in three kinds (today's 21, 24 and 27), public buildings three numbers higher.
TEST_F(OldImage, HandMadeWorldPartsThroughWholeImages) {
    const uint8_t types[] = {3, 20, 21, 24, 27, 30, 33, 41};
    for (uint32_t version :
         {0u, 2u, 3u, 4u, 5u, 9u, 14u, 15u, 18u, 19u, 25u, 26u, 39u, 40u, 47u, 48u, 76u, 77u, 85u}) {
        SCOPED_TRACE(testing::Message() << "version " << version);
        FixtureWorld();
        CTown& town = g_Towns[2];
        CTownLotMap& map = town.m_lotMap;
        map.m_rows = 2;
        map.m_columns = 4;
        map.m_cells = {191, 30, 5, 0, 191, 191, 30, 7};
        for (int i = 0; i < 4; ++i)
            map.m_entryPoints[i] = {static_cast<uint8_t>(i), 1};
        for (int i = 0; i < 8; ++i)
            map.m_points[i] = {static_cast<uint8_t>(i % 2), static_cast<uint8_t>(i % 4)};
        town.m_lots.assign(std::size(types), TownLot{});
        for (size_t i = 0; i < std::size(types); ++i) {
            TownLot& lot = town.m_lots[i];
            lot.row = static_cast<uint8_t>(i % 2);
            lot.column = static_cast<uint8_t>(i % 4);
            lot.owner = 255;
            lot.type = types[i];
            lot.next = i + 1 < std::size(types) ? static_cast<uint16_t>(i + 1) : 0xFFFF;
        }
        town.m_lotFreeHead = 0xFFFF;
        town.m_productionList = 0;
        town.m_church.m_fund = 1234;
        town.m_church.m_stage = 2;

        uint16_t office = 0;
        while (office < g_World.m_kontors.size() && g_World.m_kontors[office].IsFree())
            ++office;
        ASSERT_LT(office, g_World.m_kontors.size());
        CKontor& kontor = g_World.m_kontors[office];
        CBusiness business;
        business.m_productivity = 900;
        business.m_workers = 12;
        business.m_type = 4;
        business.m_town = static_cast<uint8_t>(kontor.m_town);
        business.m_next = kontor.m_firstBusiness;
        business.m_favouredCapacity = 30;
        business.m_finishedCapacity = 20;
        business.m_totalCapacity = 10;
        business.m_level = 1.5f;
        const uint16_t businessIndex = static_cast<uint16_t>(g_World.m_businesses.size());
        g_World.m_businesses.push_back(business);
        g_World.m_businessFreeHead = businessIndex + 1;
        kontor.m_firstBusiness = businessIndex;

        CTownInfoHistory::Row news{};
        for (int t = 0; t < kTownCount; ++t)
            news[t] = static_cast<uint8_t>(t % 16);
        g_World.m_townInfo.m_rows.clear();
        g_World.m_townInfo.m_rows.push_back(nullptr);
        g_World.m_townInfo.m_rows.push_back(std::make_unique<CTownInfoHistory::Row>(news));
        const CTownLotMap savedMap = map;
        g_World.m_offers.clear();
        for (uint32_t id : {5u, 6u}) {
            CPlayerOffer offer;
            offer.m_id = id;
            offer.m_price = -7 * static_cast<int32_t>(id);
            offer.m_seller = 20;
            offer.m_buyer = 21;
            offer.m_town = 4;
            offer.m_object[3] = static_cast<uint8_t>(id);
            g_World.m_offers.push_back(offer);
        }

        std::string error;
        ASSERT_TRUE(Load(WriteOldImage(version), &error)) << error;

        const CTown& loaded = g_Towns[2];
        ASSERT_EQ(loaded.m_lots.size(), std::size(types));
        for (size_t i = 0; i < std::size(types); ++i)
            EXPECT_EQ(loaded.m_lots[i].type, types[i]) << i;
        EXPECT_EQ(loaded.m_church.m_fund, version >= kSaveVersionChurch ? 1234 : 0);
        const CTownLotMap& lotMap = loaded.m_lotMap;
        if (version < kSaveVersionLotMap) {
            EXPECT_EQ(lotMap.m_rows, 0);
        } else {
            EXPECT_EQ(lotMap.m_cells, savedMap.m_cells);
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(lotMap.m_entryPoints[i],
                          version >= kSaveVersionEntryPoints ? savedMap.m_entryPoints[i] : TownPoint{})
                    << i;
            for (int i = 0; i < 8; ++i) {
                const bool held = i < 4 || (i < 6 && version >= kSaveVersionMorePoints) ||
                                  version >= kSaveVersionLastPoints;
                EXPECT_EQ(lotMap.m_points[i], held ? savedMap.m_points[i] : savedMap.m_points[0]) << i;
            }
        }

        ASSERT_GT(g_World.m_businesses.size(), businessIndex);
        const CBusiness& b = g_World.m_businesses[businessIndex];
        const bool capacities = version >= kSaveVersionBusinessCapacity;
        EXPECT_EQ(b.m_productivity, 900u);
        EXPECT_EQ(b.m_workers, 12);
        EXPECT_EQ(b.m_type, 4);
        EXPECT_EQ(b.m_favouredCapacity, 30);
        EXPECT_EQ(b.m_finishedCapacity, capacities ? 20 : 30);
        EXPECT_EQ(b.m_totalCapacity, capacities ? 10 : 30);
        EXPECT_EQ(b.m_level, 1.5f);
        EXPECT_EQ(g_World.m_kontors[office].m_firstBusiness, businessIndex);

        const auto& offers = g_World.m_offers;
        ASSERT_EQ(offers.size(), version >= kSaveVersionOffers ? 2u : 0u);
        for (size_t i = 0; i < offers.size(); ++i) {
            EXPECT_EQ(offers[i].m_id, 5 + i);
            EXPECT_EQ(offers[i].m_price, -7 * static_cast<int32_t>(5 + i));
            EXPECT_EQ(offers[i].m_buyer, 21);
            EXPECT_EQ(offers[i].m_object[3], 5 + i);
        }

        const auto& rows = g_World.m_townInfo.m_rows;
        if (version >= kSaveVersionTownInfo) {
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[0], nullptr);
            ASSERT_NE(rows[1], nullptr);
            EXPECT_EQ(*rows[1], news);
        } else {
            EXPECT_TRUE(rows.empty());
        }
    }
}

// Letter sections of every version, with a text letter and a mission letter: up to version 4
// the mission letter's detail block holds its first 8 bytes and the rest is filled in.
TEST_F(OldImage, LetterSectionsOfEveryVersion) {
    const uint8_t detail[CMessage::kDetailSize] = {0, 0, 0, 0, 7, 0, 0, 0, 0x34, 0x12, 3, 2, 1, 0, 0, 0};
    const uint8_t filled[CMessage::kDetailSize] = {0, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0, 0, 255, 0, 0, 0};
    const char data[] = "Title\0body";
    const char text[] = "Battle report";
    for (uint32_t letters : {1u, 2u, 4u, 5u}) {
        SCOPED_TRACE(testing::Message() << "letter version " << letters);
        FixtureWorld();
        g_Letters.m_reserved = 9;
        CMessage mission;
        mission.m_kind = 61;
        mission.SetBlocks(detail, data, sizeof data);
        g_Letters.Post(CMessageList::kToChronicle, mission);
        CMessage report;
        report.m_kind = 41;
        report.SetText(text, sizeof text);
        g_Letters.Post(CMessageList::kToChronicle, report);
        const uint16_t count = g_Letters.GetCount();
        std::string error;
        ASSERT_TRUE(Load(WriteOldImage(40, 12, nullptr, letters), &error)) << error;
        ASSERT_EQ(g_Letters.GetCount(), count);
        EXPECT_EQ(g_Letters.m_reserved, letters >= 2 ? 9 : 0);
        const CMessage* loadedMission = nullptr;
        const CMessage* loadedReport = nullptr;
        for (uint16_t i = 0; i < count; ++i) {
            const CMessage* m = g_Letters.GetLetter(i);
            loadedMission = m->m_kind == 61 ? m : loadedMission;
            loadedReport = m->m_kind == 41 ? m : loadedReport;
        }
        ASSERT_NE(loadedMission, nullptr);
        ASSERT_NE(loadedReport, nullptr);
        const uint8_t* expected = letters >= 5 ? detail : filled;
        EXPECT_TRUE(std::equal(expected + 4, expected + CMessage::kDetailSize, loadedMission->Detail() + 4));
        ASSERT_EQ(loadedMission->DataLength(), sizeof data);
        EXPECT_EQ(std::memcmp(loadedMission->Data(), data, sizeof data), 0);
        ASSERT_EQ(loadedReport->TextLength(), sizeof text);
        EXPECT_EQ(std::memcmp(loadedReport->Text(), text, sizeof text), 0);
    }
}

// A field of a record that images hold from a version on: the value set before writing comes
// back from those versions, older ones give the fallback.
template <class Record> struct GatedField {
    const char* name;
    uint32_t since;
    int64_t value, fallback;
    int64_t (*get)(const Record&);
};

template <class Record, size_t N>
void ExpectGatedFields(const GatedField<Record> (&fields)[N], const Record& loaded, uint32_t version) {
    for (const GatedField<Record>& f : fields)
        EXPECT_EQ(f.get(loaded), version >= f.since ? f.value : f.fallback) << f.name;
}

// A trader's fields by version: each comes back from the versions that hold it and takes its
// default in older ones (a fresh record's where the oldest layout lacks it), through the
// three layouts of the record.
TEST_F(OldImage, TraderFieldsByVersion) {
    using Field = GatedField<CTrader>;
    const Field fields[] = {
        {"money", 0, 4321, 0, [](const CTrader& t) -> int64_t { return t.m_money; }},
        {"birth tick", 0, 1300 * kTicksPerYear + 40 * kTicksPerDay, 0,
         [](const CTrader& t) -> int64_t { return t.m_birthTick; }},
        {"letter setting", 7, 4, 0, [](const CTrader& t) -> int64_t { return t.m_letterSettings[2]; }},
        {"experience", kSaveVersionTraderFixed112, 700, 0,
         [](const CTrader& t) -> int64_t { return t.m_experience; }},
        {"spouse town", kSaveVersionTraderFixed112, 6, 0,
         [](const CTrader& t) -> int64_t { return t.m_spouseTown; }},
        {"first value", kSaveVersionTraderFixed112, 66, 0,
         [](const CTrader& t) -> int64_t { return t.m_value1; }},
        {"first name", kSaveVersionTraderFixed, 5, 0,
         [](const CTrader& t) -> int64_t { return t.m_firstNameIndex; }},
        {"day counter", kSaveVersionTraderDayCounter, 9, 15,
         [](const CTrader& t) -> int64_t { return t.m_dayCounter; }},
        {"reputation", kSaveVersionReputation, -2, 0,
         [](const CTrader& t) -> int64_t { return t.m_reputation; }},
        {"second value less the first", kSaveVersionCouncil, 11, 0,
         [](const CTrader& t) -> int64_t { return t.m_value2 - t.m_value1; }},
        {"town byte", kSaveVersionTraderTownBytes, 3, 50,
         [](const CTrader& t) -> int64_t { return t.m_townBytes[3]; }},
        {"idle mask", kSaveVersionIdleMasks, 0x30, 0,
         [](const CTrader& t) -> int64_t { return t.m_idleMasks[2]; }},
        {"candidate", kSaveVersionCandidate, 0, 1, [](const CTrader& t) -> int64_t { return t.m_candidate; }},
        {"standing part", kSaveVersionStandingParts, 3, 0,
         [](const CTrader& t) -> int64_t { return static_cast<int64_t>(t.m_standingPartsA[1][0]); }},
        {"standing", 0, 8, 0,
         [](const CTrader& t) -> int64_t { return static_cast<int64_t>(t.m_standingB[19]); }},
        {"account 1", kSaveVersionAccounts, 11, 0,
         [](const CTrader& t) -> int64_t { return t.m_accounts[0]; }},
        {"account 7", kSaveVersionLotMap, 17, 0, [](const CTrader& t) -> int64_t { return t.m_accounts[6]; }},
        {"account 16", kSaveVersionTradeAccounts, 116, 0,
         [](const CTrader& t) -> int64_t { return t.m_accounts[15]; }},
        {"account 21", kSaveVersionTraderFixed, 121, 0,
         [](const CTrader& t) -> int64_t { return t.m_accounts[20]; }},
        {"account 22", kSaveVersionHouseTax, 122, 0,
         [](const CTrader& t) -> int64_t { return t.m_accounts[21]; }},
        {"exploration", kSaveVersionExploration, 0x101, 0,
         [](const CTrader& t) -> int64_t { return t.m_exploration.m_bits[4]; }},
        {"caution", 0, 13, 0, [](const CTrader& t) -> int64_t { return t.m_caution; }},
    };
    // Each gate of the record with the version before it.
    for (uint32_t version :
         {0u,  1u,  2u,  3u,  4u,  5u,  6u,  7u,  22u, 23u, 26u, 27u, 28u, 29u, 30u, 31u, 32u, 37u, 38u,
          39u, 42u, 43u, 45u, 46u, 54u, 55u, 56u, 57u, 58u, 59u, 63u, 64u, 77u, 78u, 82u, 83u, 86u}) {
        SCOPED_TRACE(testing::Message() << "version " << version);
        FixtureWorld();
        ASSERT_GT(g_World.m_traderCount, 20);
        CTrader& t = g_World.m_traders[20];
        t.m_money = 4321;
        t.m_birthTick = 1300 * kTicksPerYear + 40 * kTicksPerDay;
        t.m_male = 1;
        t.m_letterSettings[2] = 4;
        t.m_experience = 700;
        t.m_spouseTown = 6;
        t.m_firstNameIndex = 5;
        t.m_dayCounter = 9;
        t.m_reputation = -2;
        t.m_value1 = 66;
        t.m_value2 = 77;
        t.m_townBytes[3] = 3;
        t.m_idleMasks[2] = 0x30;
        t.m_candidate = 0;
        t.m_standingPartsA[1][0] = 3;
        t.m_standingB[19] = 8;
        for (int a : {0, 6, 15, 20, 21})
            t.m_accounts[a] = a == 0 ? 11 : a == 6 ? 17 : 101 + a;
        t.m_exploration.m_bits[4] = 0x101;
        t.m_caution = 13;
        std::string error;
        ASSERT_TRUE(Load(WriteOldImage(version), &error)) << error;
        const CTrader& loaded = g_World.m_traders[20];
        ExpectGatedFields(fields, loaded, version);
    }
}

// A town's fields by version, with its goods block, tavern, shipyard and council: each comes
// back from the versions that hold it and takes its reset value in older ones. The shipyard's
// bonus, after the convoy repair list of version 9, shows that gate.
TEST_F(OldImage, TownFieldsByVersion) {
    using Field = GatedField<CTown>;
    const Field fields[] = {
        {"goods status", kSaveVersionWeeklyStats, 1, 0,
         [](const CTown& t) -> int64_t { return t.m_goods.m_status; }},
        {"goods history", kSaveVersionGoodsHistory, 9, 0,
         [](const CTown& t) -> int64_t { return t.m_goods.m_history[2][3]; }},
        {"stock", 0, 6000, 0, [](const CTown& t) -> int64_t { return t.m_goods.m_stock[5]; }},
        {"yesterday's citizens apart", kSaveVersionYesterdayCitizens, 5, 0,
         [](const CTown& t) -> int64_t { return t.m_yesterdayCitizens[1] - t.m_citizens[1]; }},
        {"smith progress", kSaveVersionSmithy, 40, 0,
         [](const CTown& t) -> int64_t { return t.m_smithProgress[2]; }},
        {"informant", kSaveVersionTavern, 7, 255,
         [](const CTown& t) -> int64_t { return t.m_tavern.informant; }},
        {"surplus buyer", kSaveVersionTavernVisitors, 21, 255,
         [](const CTown& t) -> int64_t { return t.m_tavern.surplusBuyer; }},
        {"traveller fare", kSaveVersionTraveller, 300, 0,
         [](const CTown& t) -> int64_t { return t.m_tavern.travellerFare; }},
        {"shipyard bonus", 0, 2, 0, [](const CTown& t) -> int64_t { return t.m_shipyard.capacityBonus[3]; }},
        {"surcharge good", kSaveVersionCouncil, 7, 255,
         [](const CTown& t) -> int64_t { return t.m_council.m_surchargeGood; }},
        {"mayor", kSaveVersionMayor, 22, 255, [](const CTown& t) -> int64_t { return t.m_council.m_mayor; }},
        {"rank byte", kSaveVersionHarbourGuard, 3, 5,
         [](const CTown& t) -> int64_t { return t.m_council.m_rankBytes[1]; }},
        {"further name", kSaveVersionFurtherNames, 8, 0,
         [](const CTown& t) -> int64_t { return t.m_council.m_furtherNames[6]; }},
        {"harbour guard pay", kSaveVersionHarbourGuard, 500, 0,
         [](const CTown& t) -> int64_t { return t.m_harbourGuardPay; }},
        {"recruited guard", kSaveVersionGuardKinds, 3, 0,
         [](const CTown& t) -> int64_t { return t.m_guardRecruited[2]; }},
        {"immigration", 0, 4, 0, [](const CTown& t) -> int64_t { return t.m_immigrationRing[5]; }},
        {"winter", kSaveVersionWinter, 0x02000000, 0,
         [](const CTown& t) -> int64_t { return t.m_winterValue; }},
        {"loan offer", kSaveVersionLoanOffers, 800, 0,
         [](const CTown& t) -> int64_t { return t.m_loanOffers[1].amount; }},
    };
    // Each gate of the record with the version before it.
    for (uint32_t version :
         {0u,  6u,  7u,  8u,  9u,  10u, 11u, 12u, 13u, 16u, 17u, 20u, 21u, 23u, 24u, 33u, 34u, 44u, 45u,
          46u, 47u, 51u, 52u, 54u, 55u, 56u, 57u, 60u, 61u, 62u, 63u, 64u, 65u, 68u, 69u, 83u, 84u, 86u}) {
        SCOPED_TRACE(testing::Message() << "version " << version);
        FixtureWorld();
        CTown& t = g_Towns[4];
        t.m_goods.m_status = 1;
        t.m_goods.m_history[2][3] = 9;
        t.m_goods.m_stock[5] = 6000;
        t.m_yesterdayCitizens[1] = t.m_citizens[1] + 5;
        t.m_smithProgress[2] = 40;
        t.m_tavern.informant = 7;
        t.m_tavern.surplusBuyer = 21;
        t.m_tavern.travellerFare = 300;
        t.m_shipyard.capacityBonus[3] = 2;
        t.m_council.m_surchargeGood = 7;
        t.m_council.m_mayor = 22;
        t.m_council.m_rankBytes[1] = 3;
        t.m_council.m_furtherNames[6] = 8;
        t.m_harbourGuardPay = 500;
        t.m_guardRecruited[2] = 3;
        t.m_immigrationRing[5] = 4;
        t.m_winterValue = 0x02000000;
        t.m_loanOffers[1].amount = 800;
        std::string error;
        ASSERT_TRUE(Load(WriteOldImage(version), &error)) << error;
        ExpectGatedFields(fields, g_Towns[4], version);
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
