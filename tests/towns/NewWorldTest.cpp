// The towns of a new world: production places from the fixed table and from a seed, the
// workforce and citizens, the shipyards' start, the extra supply records and the export shares.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

#include "TownTestUtil.h"
#include "common/ByteIO.h"
#include "common/GameTime.h"
#include "common/SaveVersions.h"
#include "world/TownSetup.h"
#include "world/TownSetupTables.h"

namespace {

using towntest::ResetWorld;

constexpr float kLow = 10.0f / 11.0f;
constexpr float kHigh = 10.0f / 9.0f;

uint16_t Word(int town, int type) { return g_Towns[town].m_businesses[type].m_next; }
float Factor(int town, int type) { return g_Towns[town].m_businesses[type].GetTownFactor(); }

// Every town's productivity words, type by type.
std::vector<uint16_t> Words(int type) {
    std::vector<uint16_t> words;
    for (int t = 0; t < kTownCount; ++t)
        words.push_back(Word(t, type));
    return words;
}

void SetUpTowns(uint32_t seed) {
    ResetWorld(97, 1300);
    if (seed)
        SetupSeededTowns(0, seed);
    else
        SetupDefaultTowns(0);
}

// A new world's towns up to their stocks and export shares, as the new-world command makes them.
void PrimeTowns(uint32_t seed, uint32_t dayOfYear = 97) {
    SetUpTowns(seed);
    PrimeTownEconomies(dayOfYear);
    PlaceInitialTownBuildings(seed);
    BalanceGoodsAcrossTowns();
}

TEST(NewWorldTowns, ResetGivesEveryTownItsStartingTables) {
    ResetWorld(0);
    g_Towns[5].m_businesses[WF_BREWERS].m_workers = 40;
    g_Towns[5].m_goods.m_stock[GOOD_SWORD] = 70;
    ResetTownTables();
    const CTown& town = g_Towns[5];
    EXPECT_EQ(town.m_index, 5);
    EXPECT_EQ(town.m_businesses[WF_BREWERS].m_workers, 0);
    EXPECT_EQ(town.m_businesses[WF_BREWERS].m_type, WF_BREWERS);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_GRAIN], 100000);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_SWORD], 0);
    EXPECT_EQ(town.T(GOOD_TILES, 0), 1);
    EXPECT_EQ(town.T(GOOD_TILES, 3), 4);
    EXPECT_EQ(town.m_upkeepRate, 40);
    EXPECT_EQ(town.m_satisfaction[CITIZENS_POOR], 50);
    EXPECT_EQ(g_Towns[9].m_stateFlags, 0xA0u);
    EXPECT_EQ(g_Towns[16].m_stateFlags, 0xE0u);
    EXPECT_EQ(g_Towns[19].m_stateFlags, 0u);
}

// Seed 0: every code of the table, at its first and last towns and types.
TEST(NewWorldTowns, SeedZeroFollowsTheCodeTable) {
    SetUpTowns(0);
    struct Case {
        int type, town;
        uint16_t word;
        float factor;
    } cases[] = {
        {0, 0, 666, 1.0f},                 // code 3, the type's own productivity
        {0, 2, 1024, 1.0f},                // code 6
        {0, 11, 341, 1.0f},                // code 1
        {3, 0, 0, 0.0f},                   // code 0
        {4, 0, 1024, kLow},                // code 7
        {19, 1, 1024, kHigh},              // code 5
        {20, 19, 683, 1.0f},               // code 3 in the last cell
        {WF_SALT_MAKERS, 18, 1024, 1.0f},  // code 6
        {WF_POTTERS, 16, 1024, kLow},      // code 7
        {WF_WINE_MAKERS, 16, 1024, 1.0f},  // the only wine town
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " town " << c.town);
        EXPECT_EQ(Word(c.town, c.type), c.word);
        EXPECT_EQ(Factor(c.town, c.type), c.factor);
    }
    EXPECT_EQ(g_Towns[8].m_townWord, 720u);
    EXPECT_EQ(g_Towns[19].m_townWord, 1024u);
    EXPECT_EQ(g_Towns[3].m_townWord, 0u);

    // Wine: one town makes it, none else.
    int producers = 0;
    for (uint16_t w : Words(WF_WINE_MAKERS))
        producers += w != 0;
    EXPECT_EQ(producers, 1);
}

// The record keeps its 20-byte image: the factor's bits are bytes 12..15 and the reserve
// fraction stays at 16..19.
TEST(NewWorldTowns, FactorIsSavedInBytesTwelveToFifteen) {
    SetUpTowns(0);
    CBusiness& b = g_Towns[0].m_businesses[4];
    b.m_level = 0.25f;
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    b.Save(w);
    ASSERT_EQ(bytes.size(), CBusiness::kSaveSize);
    uint32_t factorBits = 0, levelBits = 0;
    std::memcpy(&factorBits, &bytes[12], 4);
    std::memcpy(&levelBits, &bytes[16], 4);
    EXPECT_EQ(factorBits, std::bit_cast<uint32_t>(kLow));
    EXPECT_EQ(levelBits, std::bit_cast<uint32_t>(0.25f));
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 1024);

    CBusiness loaded;
    ByteReader r(bytes.data(), bytes.size());
    loaded.Load(r, kSaveVersion);
    EXPECT_EQ(loaded.GetTownFactor(), kLow);
}

// All four class words of type 19 are 0x0005: each class has five places at 1024 and no
// factor places, and each class has five towns, so every town makes swords at 1024.
TEST(NewWorldTowns, EverySeedGivesEveryTownASmithy) {
    for (uint32_t seed : {1u, 77u, 0x12345678u, 0xFFFFFFFFu}) {
        SetUpTowns(seed);
        for (int t = 0; t < kTownCount; ++t) {
            EXPECT_EQ(Word(t, WF_SMITHY), 1024) << "seed " << seed << " town " << t;
            EXPECT_EQ(Factor(t, WF_SMITHY), t < 4 ? 1.0f : 0.0f) << "seed " << seed << " town " << t;
        }
    }
}

// A class with more factor places than production places loses its factor places; one with
// as many keeps them.
TEST(NewWorldTowns, ClassWithTooManyFactorPlacesLosesThem) {
    // Type 15's classes: town 14 and 15 are class 1, town 16 class 0; the rest class 2.
    const uint16_t kept[4] = {0x0001, 0x0101, 0x0000, 0x0000};
    const uint16_t lost[4] = {0x0001, 0x0201, 0x0000, 0x0000};
    for (uint32_t seed : {3u, 1000u, 0xABCDEFu}) {
        SetUpTowns(0);
        EXPECT_TRUE(PlaceSeededType(WF_WINE_MAKERS, seed, kept));
        int low = 0;
        for (int t = 0; t < kTownCount; ++t)
            low += Word(t, WF_WINE_MAKERS) != 0 && Factor(t, WF_WINE_MAKERS) == kLow;
        EXPECT_EQ(low, 1) << seed;

        EXPECT_TRUE(PlaceSeededType(WF_WINE_MAKERS, seed, lost));
        int producers = 0;
        for (int t = 0; t < kTownCount; ++t) {
            producers += Word(t, WF_WINE_MAKERS) != 0;
            EXPECT_NE(Factor(t, WF_WINE_MAKERS), kLow) << seed << " town " << t;
        }
        EXPECT_EQ(producers, 2) << seed;
    }
}

// Places in a class that has no town, and the factor place that goes with them, can never be
// given: both loops end after a whole cycle without a place, keeping what they gave.
TEST(NewWorldTowns, UnsatisfiableClassWordsEndThePlaceLoops) {
    // Type 15 has no town of class 3.
    const uint16_t words[4] = {0x0001, 0x0000, 0x0000, 0x0101};
    for (uint32_t seed : {1u, 12345u, 0xFFFFFFFFu}) {
        SetUpTowns(0);
        EXPECT_FALSE(PlaceSeededType(WF_WINE_MAKERS, seed, words));
        for (int t = 0; t < kTownCount; ++t) {
            EXPECT_EQ(Word(t, WF_WINE_MAKERS), t == 16 ? 1024 : 0) << seed << " town " << t;
            EXPECT_EQ(Factor(t, WF_WINE_MAKERS), t < 4 ? 1.0f : 0.0f) << seed << " town " << t;
        }
    }
}

// The place loops start and step by the seed's low bits; after each type the seed turns right
// by 5 bits, so its high bits reach the later types. Seeds 64 x 23 x 11 apart agree in bits
// 0..5, in seed mod 23 and in (seed >> 4) mod 22: the first type's places are the same.
TEST(NewWorldTowns, HighSeedBitsReachOnlyLaterTypes) {
    constexpr uint32_t kApart = 64 * 23 * 11;
    for (uint32_t seed : {5u, 1234u, 987654u}) {
        SetUpTowns(seed);
        std::vector<std::vector<uint16_t>> first;
        for (int type = 0; type < kWorkforceTypeCount; ++type)
            first.push_back(Words(type));
        SetUpTowns(seed + kApart);
        EXPECT_EQ(Words(0), first[0]) << seed;
        int differing = 0;
        for (int type = 1; type < kWorkforceTypeCount; ++type)
            differing += Words(type) != first[type];
        EXPECT_GT(differing, 0) << seed;
    }
}

// The built-in class words can always be given out in full.
TEST(NewWorldTowns, BuiltInClassWordsAreAlwaysSatisfied) {
    SetUpTowns(0);
    for (uint32_t seed = 1; seed < 200000; seed += 97)
        for (int type = 0; type < kWorkforceTypeCount; ++type)
            ASSERT_TRUE(PlaceSeededType(type, seed * 2654435761u, town_setup::kClassWords[type]))
                << "seed " << seed << " type " << type;
}

TEST(NewWorldTowns, SeededPlacesKeepTheClassCounts) {
    // Type 0: class 0 has 4 places at 1024 and 5 at 666 over its 9 towns.
    for (uint32_t seed : {9u, 4242u, 0x80000001u}) {
        SetUpTowns(seed);
        int full = 0, own = 0;
        for (int t : {0, 1, 3, 4, 5, 6, 7, 16, 17}) {
            full += Word(t, 0) == 1024;
            own += Word(t, 0) == 666;
        }
        EXPECT_EQ(full, 4) << seed;
        EXPECT_EQ(own, 5) << seed;
    }
}

TEST(NewWorldTowns, WorkforceByDayOfYear) {
    struct Case {
        uint32_t day;
        int32_t n;
    } cases[] = {
        {0, 5500},        // (1 + 0) x 5500
        {97, 5519},       // (1 + 194 / 54750) x 5500 = 5519.49
        {364, 5573},      // (1 + 728 / 54750) x 5500 = 5573.13
        {4672097, 5519},  // counted from the lowest start tick
    };
    for (const Case& c : cases)
        EXPECT_EQ(NewWorldWorkforce(c.day), c.n) << c.day;
}

TEST(NewWorldTowns, CitizensFollowTheWorkers) {
    ResetWorld(0);
    CTown& town = g_Towns[2];
    town.Reset(2);
    town.m_businesses[WF_SOLDIERS].m_workers = 10;
    town.m_businesses[WF_SHIPYARD_WORKERS].m_workers = 5;
    town.m_businesses[WF_SKIN_HUNTERS].m_workers = 100;
    town.m_businesses[WF_SMITHY].m_workers = 8;
    town.m_businesses[WF_SKIN_HUNTERS].m_next = 683;
    town.m_businesses[WF_FISHERMEN].m_next = 768;
    town.m_businesses[WF_WINE_MAKERS].m_next = 1024;
    SettleTownCitizens(town);
    // 123 workers: l = 492; rich 49, wealthy 147, poor 492 - 196 = 296, beggars 492 / 17 = 28.
    EXPECT_EQ(town.m_citizens[CITIZENS_RICH], 49);
    EXPECT_EQ(town.m_citizens[CITIZENS_WEALTHY], 147);
    EXPECT_EQ(town.m_citizens[CITIZENS_POOR], 296);
    EXPECT_EQ(town.m_citizens[CITIZENS_BEGGARS], 28);
    EXPECT_EQ(town.m_population, 520);
    EXPECT_EQ(town.m_yesterdayCitizens[CITIZENS_POOR], 296);
    // 683 x 1.5 = 1024.5, 768 x 0.85 = 652.8, 1024 x 1.1 = 1126.4, each cut down.
    EXPECT_EQ(town.m_businesses[WF_SKIN_HUNTERS].m_productivity, 1024u);
    EXPECT_EQ(town.m_businesses[WF_FISHERMEN].m_productivity, 652u);
    EXPECT_EQ(town.m_businesses[WF_WINE_MAKERS].m_productivity, 1126u);
}

// Towns get workers only in trades they can run; a business without its first worker is
// never given more, even when its type has budget left.
TEST(NewWorldTowns, BusinessWithoutWorkersGetsNone) {
    for (uint32_t seed : {0u, 31337u}) {
        SetUpTowns(seed);
        // Nobody can brew: the brewers' budget can never be placed.
        for (CTown& town : g_Towns)
            town.m_businesses[WF_BREWERS].m_next = 0;
        PrimeTownEconomies(97);
        for (int t = 0; t < kTownCount; ++t)
            for (int type = WF_BRICKLAYERS; type < kWorkforceTypeCount; ++type) {
                const CBusiness& b = g_Towns[t].m_businesses[type];
                if (b.m_next <= 400) {
                    EXPECT_EQ(b.m_workers, 0) << seed << " town " << t << " type " << type;
                    EXPECT_EQ(b.m_favouredCapacity, 0) << seed << " town " << t << " type " << type;
                }
            }
    }
}

TEST(NewWorldTowns, PrimedTownsHoldPeopleAndStocks) {
    PrimeTowns(0);
    int32_t people = 0;
    for (const CTown& town : g_Towns) {
        people += town.m_population;
        EXPECT_EQ(town.m_guardStanding[0], 1);
        EXPECT_EQ(town.m_goods.m_stock[GOOD_SWORD], 300);
        EXPECT_EQ(town.m_goods.m_stock[GOOD_BOW], 200);
        EXPECT_EQ(town.m_goods.m_stock[GOOD_GRAIN], town.T(GOOD_GRAIN, 1));
        EXPECT_GT(town.T(GOOD_GRAIN, 1), 0);
        EXPECT_GT(town.m_citizens[CITIZENS_RICH], 0);
    }
    // Day 97: n = 5519. Every town first takes 20 of it and one worker per trade it runs,
    // smithies and pitch distilleries more: 15 + runs + 4 per smithy workers for 20 + runs + 5
    // per smithy + 1 per pitch distillery. The rest is shared out in full, so the towns hold
    // 5519 - 20 x 5 - 16 smithies - 7 pitch distilleries = 5396 workers, and 4 citizens per
    // worker with a seventeenth more, each town's seventeenth rounded down.
    constexpr int32_t kCitizens = 4 * 5396;
    EXPECT_LE(people, kCitizens + kCitizens / 17);
    EXPECT_GT(people, kCitizens + kCitizens / 17 - kTownCount);
}

TEST(NewWorldTowns, ShipyardsStartByYear) {
    struct Case {
        uint32_t year;
        uint32_t work;
    } cases[] = {{1300, 0}, {1349, 0}, {1350, 0}, {1351, 28000}, {1400, 1400000}, {1401, 1400000}};
    for (const Case& c : cases) {
        ResetWorld(0);
        TownShipyard& yard = g_Towns[7].m_shipyard;
        yard.weekWork = 99;
        yard.experience = 3.5f;
        yard.repairList = 4;
        yard.qualityLevels[2] = -1;
        yard.capacityBonus[0] = 2;
        InitTownsForStartYear(c.year);
        EXPECT_EQ(yard.totalWork, c.work) << c.year;
        EXPECT_EQ(yard.weekWork, 0u);
        EXPECT_EQ(yard.experience, 0.0f);
        EXPECT_EQ(yard.repairList, kNone16);
        EXPECT_EQ(yard.qualityLevels[2], 0);
        EXPECT_EQ(yard.capacityBonus[0], 0);
        EXPECT_EQ(g_Towns[19].m_shipyard.totalWork, c.work);
    }
}

// (town, type, rate) of every extra record.
std::multiset<std::tuple<int, int, int>> ExtraRecords() {
    std::multiset<std::tuple<int, int, int>> records;
    for (int t = 0; t < kTownCount; ++t)
        for (const CTownExtraRecord& r : g_Towns[t].m_extraRecords)
            records.insert({r.m_town, r.m_type, r.m_maximumRate});
    return records;
}

TEST(NewWorldTowns, SeedZeroPlacesTheFixedSupplies) {
    SetUpTowns(0);
    PlaceInitialTownBuildings(0);
    const std::multiset<std::tuple<int, int, int>> expected = {{0, 12, 300}, {3, 12, 150},  {7, 12, 250},
                                                               {7, 15, 100}, {14, 15, 400}, {8, 3, 50},
                                                               {13, 3, 50},  {12, 3, 50}};
    EXPECT_EQ(ExtraRecords(), expected);
    // The newest record leads the town's list.
    EXPECT_EQ(g_Towns[7].m_extraRecords.front().m_type, 15);
}

// A group's six candidates name some towns twice; still no town gets two records of a group.
TEST(NewWorldTowns, NoTownGetsTwoRecordsOfAGroup) {
    for (uint32_t seed = 1; seed < 3000; seed += 7) {
        SetUpTowns(0);
        PlaceInitialTownBuildings(seed * 2654435761u);
        const auto records = ExtraRecords();
        ASSERT_EQ(records.size(), 9u) << seed;
        std::set<std::pair<int, int>> seen;
        for (const auto& [town, type, rate] : records)
            EXPECT_TRUE(seen.insert({town, type}).second)
                << "seed " << seed << " town " << town << " type " << type;
        // Wine has three candidate towns, so each of them gets one.
        for (int town : {7, 14, 15})
            EXPECT_EQ(seen.count({town, 15}), 1u) << seed;
    }
}

TEST(NewWorldTowns, ExportSharesSplitTheShortageOverTheSurplus) {
    ResetWorld(0);
    ResetTownTables();
    // Fish: town 0 makes 1000 more than it needs, town 1 500 more, town 2 lacks 300.
    auto set = [](int town, int32_t produced, int32_t demand, int32_t used) {
        for (int g = 0; g < kGoodsCount; ++g) {
            CTown& t = g_Towns[town];
            t.m_goods.m_producedToday[g] = t.m_demandToday[g] = t.m_goods.m_usedToday[g] = 0;
        }
        g_Towns[town].m_goods.m_producedToday[GOOD_FISH] = produced;
        g_Towns[town].m_demandToday[GOOD_FISH] = demand;
        g_Towns[town].m_goods.m_usedToday[GOOD_FISH] = used;
    };
    for (int t = 0; t < kTownCount; ++t)
        set(t, 0, 0, 0);
    set(0, 1500, 400, 100);
    set(1, 600, 100, 0);
    set(2, 0, 200, 100);
    g_Towns[3].m_pendingProduction[GOOD_FISH] = 77;
    BalanceGoodsAcrossTowns();
    // ratio = 300 x 100 / 1500 = 20.
    EXPECT_EQ(g_Towns[0].m_pendingProduction[GOOD_FISH], 200);
    EXPECT_EQ(g_Towns[0].m_averageOutflow[GOOD_FISH], 200);
    EXPECT_EQ(g_Towns[1].m_pendingProduction[GOOD_FISH], 100);
    EXPECT_EQ(g_Towns[2].m_pendingProduction[GOOD_FISH], 0);
    EXPECT_EQ(g_Towns[3].m_pendingProduction[GOOD_FISH], 0);
    EXPECT_EQ(g_Towns[0].m_pendingProduction[GOOD_GRAIN], 0);
}

// Without wall lines or building sites, the towns keep the materials of the buildings they
// could not start: one port tower and the first house of each class.
TEST(NewWorldTowns, FinishingWithoutSitesLeavesTheMaterials) {
    PrimeTowns(0);
    const CTown& town = g_Towns[4];
    const int32_t timber = town.m_goods.m_stock[GOOD_TIMBER];
    const int32_t tiles = town.m_goods.m_stock[GOOD_TILES];
    FinishTownSetup();
    EXPECT_EQ(town.m_goods.m_stock[GOOD_TIMBER] - timber, (20 + 20 + 10 + 2) * kUnitsPerLoad);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_TILES] - tiles, (20 + 50 + 40 + 25) * kUnitsPerLoad);
    EXPECT_EQ(town.m_wallList, kNone16);
}

TEST(NewWorldTowns, SameSeedSameTowns) {
    auto snapshot = [] {
        std::vector<int32_t> v;
        for (const CTown& town : g_Towns) {
            for (const CBusiness& b : town.m_businesses)
                v.insert(v.end(), {b.m_next, b.m_workers, static_cast<int32_t>(b.m_productivity)});
            v.insert(v.end(), std::begin(town.m_citizens), std::end(town.m_citizens));
            v.insert(v.end(), std::begin(town.m_goods.m_stock), std::end(town.m_goods.m_stock));
            v.insert(v.end(), std::begin(town.m_averageOutflow), std::end(town.m_averageOutflow));
        }
        return v;
    };
    PrimeTowns(4711);
    const auto first = snapshot();
    PrimeTowns(4711);
    EXPECT_EQ(snapshot(), first);
    PrimeTowns(4712);
    EXPECT_NE(snapshot(), first);
}

}  // namespace
