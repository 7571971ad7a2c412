// The tavern's informant: the news rules on their own, then the whole talk in a small league
// where the local player's news of the towns has chosen ages.
#include <gtest/gtest.h>

#include "TavernFixture.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "world/MessageList.h"
#include "world/TavernNews.h"
#include "world/TavernTables.h"

using namespace towntest;

TEST(TavernNews, TheFirstRuleThatFitsGivesTextAndWeight) {
    constexpr uint32_t kNoGood = 31u << 18;
    constexpr uint32_t kWine = TSF_OUT_OF_STOCK | (GOOD_SPICES << 18);
    constexpr uint32_t kGrain = TSF_OUT_OF_STOCK | (GOOD_GRAIN << 18);
    struct Case {
        uint32_t known, actual;
        const char* text;
        uint32_t weight;
    };
    const Case cases[] = {
        {kNoGood, kNoGood | TSF_SIEGE, "The town of Oslo is surrounded by an army.", 2},
        {kNoGood | TSF_SIEGE, kNoGood, "The siege of Oslo has been lifted.", 2},
        // The siege comes first, whatever else changed.
        {kNoGood | TSF_SIEGE, kGrain | TSF_PLAGUE | TSF_BAD_HARVEST, "The siege of Oslo has been lifted.", 2},
        {kNoGood, kNoGood | TSF_PLAGUE, "An epidemic has broken out in Oslo.", 1},
        {kNoGood | TSF_PLAGUE, kNoGood, "The danger of an epidemic in Oslo was checked.", 1},
        {kNoGood, kNoGood | TSF_FIRE, "A great fire has broken out in Oslo.", 1},
        {kNoGood | TSF_FIRE, kNoGood, "The fire in Oslo was extinguished.", 1},
        {kNoGood, kNoGood | TSF_FAMINE, "There is starvation in Oslo.", 1},
        {kNoGood | TSF_FAMINE, kNoGood, "A period of starvation in Oslo has ended.", 1},
        {kNoGood, kGrain, "In Oslo is grain out of stock.", 1},
        {kNoGood, kWine, "In Oslo are spices out of stock.", 1},
        // Back in stock: the good field names none, so there is nothing to tell.
        {kGrain, kNoGood, "", 1},
        // The harvest is told from the actual state alone.
        {kNoGood | TSF_BAD_HARVEST, kNoGood | TSF_BAD_HARVEST | TSF_ICE,
         "I expect a bad harvest in Oslo this year.", 2},
        {kNoGood, kNoGood | TSF_GOOD_HARVEST, "The weather conditions in Oslo point to a very good harvest.",
         1},
        {kNoGood, kNoGood | TSF_WINTER, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TavernNews news = ComposeTavernNews(13, c.known, c.actual);
        EXPECT_EQ(news.text, c.text);
        EXPECT_EQ(news.weight, c.weight);
    }
}

namespace {
constexpr uint32_t kNoGood = 31u << 18;
constexpr uint8_t kTavernTown = 15;

class InformantTest : public TavernTest {
protected:
    void SetUp() override {
        TavernTest::SetUp();
        g_World.m_tick = 100 * kTicksPerDay + 3;
        for (CTown& town : g_Towns) {
            town.m_stateFlags = kNoGood;
            SetFloorThresholds(town);
            for (int g = 0; g < kGoodsCount; ++g)
                town.m_goods.m_stock[g] = town.T(g, 1);
        }
        g_World.m_townInfo.InitRing();
        // The player's news of every town is a day old.
        g_World.m_townInfo.m_rows.resize(2);
        row = &*(g_World.m_townInfo.m_rows[0] = std::make_unique<CTownInfoHistory::Row>());
        row->fill(1);
        // Informant 1 sits here and tells of group 1: towns 12, 13, 10, 11, 8 and 2.
        tavern = &g_Towns[kTavernTown];
        tavern->m_tavern.informant = 1;
        tavern->m_goods.m_stock[GOOD_SWORD] = 0;
    }
    CTownInfoHistory::Row* row = nullptr;
    CTown* tavern = nullptr;
};
}  // namespace

TEST_F(InformantTest, NewsOfATownThePlayerHasNotHeardOfForMoreThanThreeDays) {
    g_Towns[13].m_stateFlags |= TSF_SIEGE;
    g_Towns[10].m_stateFlags |= TSF_PLAGUE;
    (*row)[13] = 4;
    (*row)[10] = 3;  // fresh enough: the plague is no news
    const InformantOffer offer = tavern->BuildTavernInfoText();
    EXPECT_EQ(offer.kind, 65u);
    EXPECT_EQ(offer.player, kPlayer);
    EXPECT_EQ(offer.subject, kTavernTown);
    EXPECT_EQ(offer.newsTown, 13u);
    EXPECT_EQ(offer.price, 120u);  // (13 AND 1) + 2 + 9, in tens
    EXPECT_EQ(offer.text, "\"The town of Oslo is surrounded by an army.\"");
    EXPECT_EQ(offer.firstName, 11);
    EXPECT_EQ(offer.familyName, 11);

    // The town with the most changed bits wins; on a tie the first of the group.
    (*row)[10] = 9;
    g_Towns[12].m_stateFlags |= TSF_FIRE;
    (*row)[12] = 15;
    EXPECT_EQ(tavern->BuildTavernInfoText().newsTown, 12u);
    g_Towns[10].m_stateFlags |= TSF_FAMINE;
    const InformantOffer most = tavern->BuildTavernInfoText();
    EXPECT_EQ(most.newsTown, 10u);
    EXPECT_EQ(most.text, "\"An epidemic has broken out in Aalborg.\"");
    EXPECT_EQ(most.price, 100u);
}

// With no news to tell: a piece of map, a shortage, a plenty, then chatter.
TEST_F(InformantTest, WithoutNewsThePreferenceRunsMapShortagePlentyChatter) {
    (*row)[13] = 3;
    g_Towns[13].m_stateFlags |= TSF_SIEGE;  // not old enough to be news

    CMessage letter;
    letter.m_kind = kLetterMap;
    letter.SetPayloadU16(2, 0x1FE);  // every cell but the first bought
    g_Letters.Post(kPlayer, letter);
    const uint16_t letterIndex = g_World.GetTrader(kPlayer)->m_firstLetter;
    ASSERT_LT(letterIndex, g_Letters.GetCount());
    g_Towns[13].m_goods.m_stock[GOOD_GRAIN] = 100;   // a shortage
    g_Towns[8].m_goods.m_stock[GOOD_FISH] = 0;       // a worse one
    g_Towns[10].m_goods.m_stock[GOOD_WOOL] = 60000;  // a plenty
    g_Towns[2].m_goods.m_stock[GOOD_MEAT] = 45000;   // a smaller one

    g_UiRandom.Seed(77);
    CRandom ui = g_UiRandom;
    InformantOffer offer = tavern->BuildTavernInfoText();
    EXPECT_EQ(offer.kind, 74u);
    EXPECT_EQ(offer.subject, letterIndex);
    EXPECT_EQ(offer.newsTown, 1u * 32 + kTavernTown);
    EXPECT_EQ(offer.price, ((static_cast<uint32_t>(ui.Next()) & 15) + 10) * 10);
    EXPECT_EQ(offer.text, "\"I have here a precious piece of map for you.\"");

    g_Letters.Clear();
    offer = tavern->BuildTavernInfoText();
    EXPECT_EQ(offer.kind, 65u);
    EXPECT_EQ(offer.subject, kTavernTown);
    EXPECT_EQ(offer.newsTown, 0xFFFFu);
    EXPECT_EQ(offer.price, 210u);  // Stockholm: (8 AND 3) + 21
    EXPECT_EQ(offer.text,
              "\"There is a great shortage of fish in Stockholm. The prices paid for these goods will be "
              "correspondingly high.\"");
    g_Towns[8].m_goods.m_stock[GOOD_FISH] = 20000;
    EXPECT_EQ(tavern->BuildTavernInfoText().text,
              "\"There is a great shortage of grain in Oslo. The prices paid for "
              "these goods will be correspondingly high.\"");

    g_Towns[13].m_goods.m_stock[GOOD_GRAIN] = 20000;
    offer = tavern->BuildTavernInfoText();
    EXPECT_EQ(offer.price, 180u);  // Aalborg: (10 AND 3) + 16
    EXPECT_EQ(offer.text,
              "\"A large quantity of wool is available in Aalborg at the moment, and therefore, at a "
              "rather good price.\"");

    g_Towns[10].m_goods.m_stock[GOOD_WOOL] = 20000;
    EXPECT_NE(tavern->BuildTavernInfoText().text.find("meat is available in Bisbee"), std::string::npos);
    g_Towns[2].m_goods.m_stock[GOOD_MEAT] = 20000;
    offer = tavern->BuildTavernInfoText();
    EXPECT_EQ(offer.kind, 65u);
    EXPECT_EQ(offer.subject, kTavernTown);
    EXPECT_NE(offer.text.find("people currently live in"), std::string::npos) << offer.text;
}

TEST_F(InformantTest, ChatterByTheSwordStock) {
    // The informant of town 0 tells of group 3 (towns 1, 5, 17), whose fourth place is empty.
    tavern->m_tavern.informant = 0;
    CTown& stetin = g_Towns[1];
    CTown& gdansk = g_Towns[5];
    for (CTown* t : {&stetin, &gdansk}) {
        SetCitizens(*t, 100, 200, 300, 42);
        t->m_demandToday[GOOD_BEER] = 1234;
        t->m_upkeepRate = 37;
    }
    CTrader& mayor = *g_World.GetTrader(kRival);
    mayor.m_firstName = "Ada";
    mayor.m_familyName = "Brenner";
    stetin.m_council.m_mayor = kRival;
    gdansk.m_council.m_mayor = kRival;

    // The sword stock AND 3 picks the subject, the draw the town; the price is
    // ((swords + town + group 3) AND 3) + 7, in tens.
    struct Row {
        int32_t swords;
        uint32_t draw;  // random AND 3
        const char* text;
        uint32_t price;
    };
    const Row rows[] = {
        {0, 0, "\"642 people currently live in Stetin. 42 of them are beggars.\"", 70},
        {5, 1, "\"I am personally acquainted with Lord Mayor Ada Brenner from Gdansk.\"", 80},
        // The fourth place is empty: the second town is taken.
        {6, 3, "\"1234 litres of beer are drunk in Gdansk everyday, would you believe it! Old drunkards.\"",
         90},
        {7, 0, "\"I think the local trade tax of 37 gold in Stetin is too high.\"", 100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        tavern->m_goods.m_stock[GOOD_SWORD] = r.swords;
        uint32_t seed = 1;
        while ((CRandom(seed).Next() & 3) != static_cast<int>(r.draw))
            ++seed;
        g_UiRandom.Seed(seed);
        const InformantOffer offer = tavern->BuildTavernInfoText();
        EXPECT_EQ(offer.text, r.text);
        EXPECT_EQ(offer.price, r.price);
        EXPECT_EQ(offer.firstName, 12);
    }
}

// Thresholds closer than 128 units give the shortage and plenty scores no scale: such a
// town and good are passed over instead of dividing by zero.
TEST_F(InformantTest, ThresholdsWithoutScaleArePassedOver) {
    struct Case {
        const char* what;
        int good;
        int32_t t0, t1, t2, stock;
    };
    const Case cases[] = {
        {"shortage below T0 of 100", GOOD_GRAIN, 100, 20000, 30000, 50},
        {"plenty above T2 less than 128 over T1", GOOD_WOOL, 10, 20000, 20100, 50000},
        {"plenty below T2 with T1 under 128", GOOD_FISH, 10, 100, 90000, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTown& t = g_Towns[11];
        SetFloorThresholds(t);
        for (int g = 0; g < kGoodsCount; ++g)
            t.m_goods.m_stock[g] = t.T(g, 1);
        t.m_thresholds[c.good][0] = c.t0;
        t.m_thresholds[c.good][1] = c.t1;
        t.m_thresholds[c.good][2] = c.t2;
        t.m_goods.m_stock[c.good] = c.stock;
        const InformantOffer offer = tavern->BuildTavernInfoText();
        EXPECT_NE(offer.text.find("people currently live in"), std::string::npos) << offer.text;
    }
}

// Every town lies in exactly one group, and that group is the town's region.
TEST_F(TavernTest, EveryTownHasOneRegionGroup) {
    int seen[kTownCount] = {};
    for (int group = 0; group < kTownGroupCount; ++group)
        for (uint8_t town : g_TownGroups[group])
            if (town < kTownCount) {
                ++seen[town];
                EXPECT_EQ(g_Towns[town].GetRegionGroup(), group) << int(town);
            }
    for (int t = 0; t < kTownCount; ++t)
        EXPECT_EQ(seen[t], 1) << t;
}
