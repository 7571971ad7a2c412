// The ranking of the traders from index 20 up: their scores, and the final table of eight.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "world/TraderRanking.h"

namespace {

class TraderRankingTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        AddTraders(0);
    }
    // A computer trader (or a player's) of the home town.
    static CTrader& Add(bool computer, uint8_t home = 2) {
        const uint16_t i = g_World.AddTrader(home, computer ? 1 : 0, 0, 0);
        return *g_World.GetTrader(i);
    }
};

// Score = 2 L + 3 (R + 2 S) +- trunc(sqrt(|V| / 100)), never below 0.
TEST_F(TraderRankingTest, ScoresWorkedByHand) {
    g_Towns[5].m_stateFlags |= 0x40;  // a league town where standing counts
    CTrader& a = Add(false);
    a.m_standingA[5] = 10.0f;
    a.m_standingB[5] = 5.0f;    // L = 50
    a.m_socialRank[2] = 3;      // S = 3
    a.m_companyValue = 250000;  // 6 points: level 0; +sqrt(2500) = 50
    CTrader& b = Add(true);
    b.m_fightFame = 10;        // the fighting ladder's level 9 counts as 2
    b.m_socialRank[2] = 1;     // 3 (2 + 2) = 12
    b.m_companyValue = -9999;  // -sqrt(99) = -9
    CTrader& c = Add(true);
    c.m_experience = 20 << 8;   // level 2: 6
    c.m_companyValue = -40000;  // -sqrt(400) = -20: below zero, so 0
    const std::vector<TraderRankEntry> entries = RankTraders(true);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].trader, 20);
    EXPECT_EQ(entries[0].score, 100 + 18 + 50);
    EXPECT_EQ(entries[0].standing, 50);
    EXPECT_EQ(entries[1].trader, 21);
    EXPECT_EQ(entries[1].score, 3);
    EXPECT_EQ(entries[2].trader, 22);
    EXPECT_EQ(entries[2].score, 0);
    EXPECT_EQ(entries[2].value, -40000);
    // The objective achieved counts the standing once more.
    EXPECT_EQ(RankTraders(true, true)[0].score, 168 + 50);
}

// The final table lists every player's trader and the best others up to eight, highest first;
// a trader held for a joining player counts as a player's.
TEST_F(TraderRankingTest, TheFinalTableHoldsThePlayersAndTheBestOthers) {
    const int32_t values[12] = {0,      9000000, 100,     4000000, 0,     1000000,
                                250000, 2250000, 6250000, 40000,   90000, 160000};
    for (int i = 0; i < 12; ++i) {
        CTrader& t = Add(i != 0 && i != 4);
        t.m_companyValue = values[i];  // the value orders them: 21, 28, 23, 27, 25, 26, 31, 30, 29, 22
    }
    g_World.GetTrader(20 + 11)->m_flags |= CTrader::kHeldForPlayer;
    const std::vector<TraderRankEntry> table = RankTraders(false);
    ASSERT_EQ(table.size(), 12u);
    const uint16_t expected[8] = {21, 28, 23, 27, 25, 31, 20, 24};
    for (int p = 0; p < 8; ++p)
        EXPECT_EQ(table[p].trader, expected[p]) << p;
    for (int p = 0; p < 8; ++p)
        EXPECT_TRUE(table[p].listed) << p;
    for (size_t p = 8; p < table.size(); ++p)
        EXPECT_FALSE(table[p].listed) << p;
    EXPECT_EQ(table[5].computer, 0);  // the held trader
    EXPECT_EQ(GetWinningTrader(), 21);
}

TEST_F(TraderRankingTest, NoTraderAboveTheTownMerchantsNoWinner) {
    EXPECT_TRUE(RankTraders(false).empty());
    EXPECT_EQ(GetWinningTrader(), g_World.GetTraderCount());
}

}  // namespace
