// Standing, experience and social rank: the monthly rank steps at their exact thresholds, the
// rank level, the readers, and the events that move the standing parts.
#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "TraderFixture.h"

class StandingTest : public TraderTest {
protected:
    void SetUp() override {
        TraderTest::SetUp();
        AddTraders();
    }
};

// One rank step a month, at the exact standing and company-value thresholds.
TEST_F(StandingTest, RankStepsAtTheirThresholds) {
    struct Case {
        uint8_t rank;
        float a;
        float b;
        bool member;
        int32_t value;
        uint8_t expected;
    };
    const Case cases[] = {
        {0, 5.0f, 2.01f, false, 100001, 1},
        {0, 5.0f, 2.0f, false, 100001, 0},  // B must exceed 2
        {0, 4.99f, 3.0f, false, 100001, 0},
        {0, 5.0f, 3.0f, false, 100000, 0},    // the value must exceed 100,000
        {0, 99.0f, 99.0f, true, 9999999, 1},  // one step a month at most
        {1, 5.0f, 7.0f, false, 200001, 2},
        {1, 5.0f, 6.99f, false, 200001, 1},
        {1, 5.0f, 7.0f, false, 200000, 1},
        {2, 5.0f, 10.0f, true, 300001, 3},
        {2, 5.0f, 10.0f, false, 300001, 2},  // guild membership needed from here on
        {2, 4.99f, 10.0f, true, 300001, 2},
        {3, 10.0f, 15.0f, true, 500001, 4},
        {3, 10.0f, 14.99f, true, 500001, 3},
        {3, 10.0f, 15.0f, true, 500000, 3},
        {4, 20.0f, 20.0f, true, 900001, 5},
        {4, 19.99f, 20.0f, true, 900001, 4},
        {4, 20.0f, 20.0f, false, 900001, 4},
        {5, 99.0f, 99.0f, true, 9999999, 5},   // rank 5 is the top of the ladder
        {6, 0.0f, 0.0f, true, 0, 5},           // no longer mayor: 5 for a guild member
        {6, 99.0f, 99.0f, false, 9999999, 2},  // else 2
        {7, 0.0f, 0.0f, true, 0, 5},
        {7, 0.0f, 0.0f, false, 0, 2},
        {3, 0.0f, 0.0f, false, 0, 3},  // ranks never fall otherwise
    };
    const uint8_t t = 5;
    for (const Case& c : cases) {
        CTrader& p = Trader(kPlayer);
        p.m_socialRank[t] = c.rank;
        p.m_standingA[t] = c.a;
        p.m_standingB[t] = c.b;
        p.m_guildMask = c.member ? 1u << t : 0;
        p.m_companyValue = c.value;
        p.UpdateSocialRanks(kPlayer);
        EXPECT_EQ(p.m_socialRank[t], c.expected)
            << "rank " << int(c.rank) << " A " << c.a << " B " << c.b << " value " << c.value;
    }
}

TEST_F(StandingTest, MayorAndAldermanRanks) {
    CTrader& p = Trader(kPlayer);
    g_Towns[4].m_council.m_mayor = kPlayer;
    p.UpdateSocialRanks(kPlayer);
    EXPECT_EQ(p.m_socialRank[4], 6);
    EXPECT_EQ(p.m_socialRank[3], 0);

    g_World.m_alderman = kPlayer;
    p.UpdateSocialRanks(kPlayer);
    for (uint8_t r : p.m_socialRank)
        EXPECT_EQ(r, 7);

    // Out of both offices: back to 5 as a guild member of the town, else 2.
    g_World.m_alderman = 255;
    g_Towns[4].m_council.m_mayor = 255;
    p.m_guildMask = 1u << 4;
    p.UpdateSocialRanks(kPlayer);
    EXPECT_EQ(p.m_socialRank[4], 5);
    EXPECT_EQ(p.m_socialRank[3], 2);
}

// Points are the whole experience points plus the company value in 40,000s; fight fame wins
// when fame / 120 exceeds points / 200.
TEST_F(StandingTest, RankLevelFromExperienceValueAndFame) {
    struct Case {
        uint8_t experiencePoints;
        int32_t value;
        uint8_t fame;
        uint8_t expected;
    };
    const Case cases[] = {
        {9, 39999, 0, 0}, {9, 40000, 0, 1},   {19, 0, 0, 1},  {20, 0, 0, 2},  {29, 0, 0, 2},
        {30, 0, 0, 3},    {50, 0, 0, 4},      {100, 0, 0, 5}, {150, 0, 0, 6}, {199, 0, 0, 6},
        {200, 0, 0, 7},   {0, 8000000, 0, 7}, {0, 0, 4, 0},   {0, 0, 5, 8},   {0, 0, 10, 9},
        {0, 0, 20, 10},   {0, 0, 35, 11},     {0, 0, 65, 12}, {0, 0, 90, 13}, {0, 0, 120, 14},
        {60, 0, 36, 4},  // 36 / 120 = 0.3 = 60 / 200: not more, the trading ladder
        {60, 0, 37, 11},
    };
    for (const Case& c : cases) {
        CTrader& p = Trader(kPlayer);
        p.m_experience = static_cast<uint16_t>(c.experiencePoints << 8);
        p.m_companyValue = c.value;
        p.m_fightFame = c.fame;
        EXPECT_EQ(p.GetRankLevel(), c.expected)
            << int(c.experiencePoints) << " points, value " << c.value << ", fame " << int(c.fame);
    }
}

TEST_F(StandingTest, TitlesAreTheSystemsTexts) {
    const char* male[] = {"shopkeeper", "trader",   "merchant",   "travelling merchant",
                          "Councillor", "Korvalen", "Lord Mayor", "Fleet Master"};
    const char* female[] = {"shopkeeper", "trader",   "merchant",      "travelling merchant",
                            "Councillor", "Korvalen", "Lord Mayoress", "Fleet Mistress"};
    for (uint8_t r = 0; r < 8; ++r) {
        EXPECT_STREQ(CTrader::GetSocialRankTitle(r, true), male[r]);
        EXPECT_STREQ(CTrader::GetSocialRankTitle(r, false), female[r]);
    }
    EXPECT_EQ(CTrader::GetSocialRankTitle(8, true), nullptr);
    const char* levels[] = {"inexperienced", "well-mannered", "competent",    "experienced", "successful",
                            "clever",        "sophisticated", "unbelievable", "impetuous",   "brave",
                            "daring",        "courageous",    "aggressive",   "ruthless",    "dangerous"};
    for (uint8_t l = 0; l < 15; ++l)
        EXPECT_STREQ(CTrader::GetRankLevelText(l), levels[l]);
    EXPECT_EQ(CTrader::GetRankLevelText(15), nullptr);
}

TEST_F(StandingTest, Readers) {
    CTrader& p = Trader(kPlayer);
    // Home rank class: ranks below 4 as they are, 4 gives 3, higher 4.
    const uint8_t classes[8] = {0, 1, 2, 3, 3, 4, 4, 4};
    for (uint8_t r = 0; r < 8; ++r) {
        p.m_socialRank[p.m_homeTown] = r;
        EXPECT_EQ(p.GetHomeRankClass(), classes[r]);
    }

    // Mean standing: the whole part of sum x 0.05, or 1 below a sum of 20.
    for (float& a : p.m_standingA)
        a = 0.95f;
    EXPECT_EQ(p.GetMeanStandingA(), 1);
    for (float& a : p.m_standingA)
        a = 3.0f;
    EXPECT_EQ(p.GetMeanStandingA(), 3);
    EXPECT_EQ(p.GetMeanStandingB(), 1);

    // Product only where both are positive.
    p.m_standingB[2] = 4.0f;
    EXPECT_FLOAT_EQ(p.GetStandingProduct(2), 12.0f);
    EXPECT_FLOAT_EQ(p.GetStandingProduct(3), 0.0f);
    EXPECT_FLOAT_EQ(p.GetStandingProduct(20), 0.0f);

    // League score: towns with flag 0x40 or 0x80, each term capped at 1,444.
    g_Towns[2].m_stateFlags = 0x40;
    g_Towns[6].m_stateFlags = 0x80;
    g_Towns[7].m_stateFlags = 0x10;
    p.m_standingA[6] = 100.0f;
    p.m_standingB[6] = 100.0f;
    p.m_standingB[7] = 5.0f;
    EXPECT_FLOAT_EQ(p.GetLeagueStandingScore(), 12.0f + 1444.0f);
}

// A sale into a town below its second threshold raises the fading parts by the classes'
// weights; only the units up to the threshold count.
TEST_F(StandingTest, SaleCountsOnlyUnitsUpToTheSecondThreshold) {
    SetUpTown(3);  // 100 rich, 200 wealthy, 300 poor; grain T1 = 20,000
    CTrader& p = Trader(kPlayer);
    g_Towns[3].m_goods.m_stock[GOOD_GRAIN] = 20000 - 4;
    p.BookSale(3, GOOD_GRAIN, 70, 10, false);
    // Grain weights (3, 3, 4): A = (300 x 4 + 200 x 3) u, B = (100 x 3 + 200 x 3) u.
    const float u = 4.0f / 20000.0f / 600.0f;
    EXPECT_FLOAT_EQ(p.m_standingPartsA[3][1], 1800.0f * u);
    EXPECT_FLOAT_EQ(p.m_standingPartsB[3][1], 900.0f * u);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_SALES], 70);

    // Above the threshold: the account grows, the standing does not.
    g_Towns[3].m_goods.m_stock[GOOD_GRAIN] = 20001;
    p.BookSale(3, GOOD_GRAIN, 30, 10, true);
    EXPECT_FLOAT_EQ(p.m_standingPartsA[3][1], 1800.0f * u);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_AUTO_SALES], 30);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_SALES], 70);
}

TEST_F(StandingTest, SaleMultipliers) {
    SetUpTown(3);
    struct Case {
        uint16_t trader;
        float factor;
        uint32_t flags;
        uint8_t good;
        float multiplier;
    };
    const Case cases[] = {
        {kPlayer, 1.2f, 0, GOOD_FISH, 1.2f},          // human: standing factor
        {kComputer, 1.2f, 0, GOOD_FISH, 1.0f},        // computer: none
        {kComputer, 1.0f, 0x1000, GOOD_GRAIN, 2.0f},  // famine doubles grain
        {kComputer, 1.0f, 0x1000, GOOD_FISH, 1.0f},
        {kComputer, 1.0f, 0x0008, GOOD_FISH, 1.5f},  // plague, siege, blockade, pirates, fire
        {kComputer, 1.0f, 0x8000, GOOD_FISH, 1.5f},
        {kComputer, 1.0f, 0x1010, GOOD_GRAIN, 3.0f},
    };
    for (const Case& c : cases) {
        CTrader& t = Trader(c.trader);
        t.m_standingPartsA[3][1] = 0.0f;
        g_World.m_standingFactor = c.factor;
        g_Towns[3].m_stateFlags = c.flags;
        g_Towns[3].m_goods.m_stock[c.good] = 0;
        t.BookSale(3, c.good, 0, 2000, false);
        const uint8_t w = c.good == GOOD_GRAIN ? 3 : 4;   // wealthy weight
        const uint8_t pw = c.good == GOOD_GRAIN ? 4 : 3;  // poor weight
        const float base = (300.0f * pw + 200.0f * w) * (2000.0f / 20000.0f / 600.0f);
        EXPECT_NEAR(t.m_standingPartsA[3][1], base * c.multiplier, 1e-5)
            << "flags " << c.flags << " good " << int(c.good);
    }
}

// Buying lowers the standing while the stock is below half the second threshold (rounded
// up); weapons change no standing; a town without citizens changes nothing.
TEST_F(StandingTest, PurchaseLowersStandingBelowHalfTheThreshold) {
    SetUpTown(3);
    CTrader& p = Trader(kComputer);
    g_Towns[3].m_goods.m_stock[GOOD_FISH] = 9000;  // H = 10,000
    p.BookPurchase(3, GOOD_FISH, 500, 3000, true);
    const float u = 1000.0f / 10000.0f / 600.0f;
    EXPECT_FLOAT_EQ(p.m_standingPartsA[3][1], -(300.0f * 3 + 200.0f * 4) * u);
    EXPECT_FLOAT_EQ(p.m_standingPartsB[3][1], -(100.0f * 3 + 200.0f * 4) * u);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_AUTO_PURCHASES], 500);

    p.m_standingPartsA[3][1] = 0.0f;
    g_Towns[3].m_goods.m_stock[GOOD_FISH] = 10000;
    p.BookPurchase(3, GOOD_FISH, 1, 100, false);
    p.BookPurchase(3, GOOD_SWORD, 1, 100, false);
    EXPECT_FLOAT_EQ(p.m_standingPartsA[3][1], 0.0f);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_PURCHASES], 2);

    SetUpTown(4, 0, 0, 0);
    p.BookSale(4, GOOD_FISH, 1, 100, false);
    p.BookPurchase(4, GOOD_FISH, 1, 100, false);
    EXPECT_FLOAT_EQ(p.m_standingPartsA[4][1], 0.0f);
}

TEST_F(StandingTest, BookingsSaturate) {
    CTrader& p = Trader(kPlayer);
    p.m_accounts[CTrader::ACC_AUTO_SALES] = INT_MAX - 5;
    p.BookSale(3, GOOD_FISH, 100, 1, true);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_AUTO_SALES], INT_MAX);
}

TEST_F(StandingTest, WellsAndHospitals) {
    CTrader& p = Trader(kPlayer);
    g_World.m_standingFactor = 1.2f;
    // No citizens: nothing.
    p.AddBuildingStanding(2);
    p.AddPublicWorksStanding(2, true);
    p.AddPublicWorksStanding(2, false);
    EXPECT_FLOAT_EQ(p.m_standingPartsA[2][0], 0.0f);

    SetUpTown(2, 0, 0, 2000);
    g_Towns[2].m_wells = 3;  // 3 x 2,500 / 2,000 = 3: below 5
    p.AddBuildingStanding(2);
    EXPECT_FLOAT_EQ(p.m_standingPartsA[2][0], 0.12f);
    EXPECT_FLOAT_EQ(p.m_standingPartsB[2][0], 0.12f);
    g_Towns[2].m_wells = 4;  // 5: enough wells
    p.AddBuildingStanding(2);
    EXPECT_FLOAT_EQ(p.m_standingPartsA[2][0], 0.12f);

    g_Towns[2].m_hospitals = 0;
    p.AddPublicWorksStanding(2, true);
    EXPECT_FLOAT_EQ(p.m_standingPartsA[2][0], 0.12f + 1.2f);
    g_Towns[2].m_hospitals = 1;  // 100,000 / 2,000 = 50: too many
    p.AddPublicWorksStanding(2, true);
    p.AddPublicWorksStanding(2, false);
    EXPECT_FLOAT_EQ(p.m_standingPartsB[2][0], 0.12f + 1.2f + 0.012f);
}

// The simple events on the fading parts, with the standing factor 1.2 for the human player.
TEST_F(StandingTest, EventsMoveTheFadingParts) {
    g_World.m_standingFactor = 1.2f;
    g_World.m_moneyScale = 1;
    struct Case {
        const char* name;
        std::function<void(CTrader&)> event;
        float a;
        float b;
    };
    const Case cases[] = {
        {"lower", [](CTrader& t) { t.LowerStanding(6); }, -1.0f, -1.0f},
        {"citizens", [](CTrader& t) { t.LowerCitizenStanding(6); }, 0.0f, -2.0f},
        {"accusation 0", [](CTrader& t) { t.LowerStandingForAccusation(6, 0); }, 0.0f, -2.0f},
        {"accusation 1", [](CTrader& t) { t.LowerStandingForAccusation(6, 1); }, 0.0f, -4.0f},
        {"accusation 4", [](CTrader& t) { t.LowerStandingForAccusation(6, 4); }, 0.0f, -6.0f},
        {"empty feast", [](CTrader& t) { t.AddFeastStanding(6, 0); }, -1.0f, -1.0f},
        {"feast", [](CTrader& t) { t.AddFeastStanding(6, 3); }, 1.8f, 1.8f},
        {"bribe", [](CTrader& t) { t.AddBribeStanding(6, 20000); }, 0.0f, 2.4f},
        {"bribe cap", [](CTrader& t) { t.AddBribeStanding(6, 90000); }, 0.0f, 3.6f},
        {"church", [](CTrader& t) { t.AddChurchStanding(6, 10000); }, 1.8f, 1.8f},
        {"loan", [](CTrader& t) { t.GrantLoan(6, 1, 40000); }, 1.8f, 1.8f},
        {"shipyard", [](CTrader& t) { t.AddTradeStanding(6, 5600); }, 0.1f, 0.1f},
        {"attack", [](CTrader& t) { t.LowerStandingForAttack(6); }, 0.0f, -3.0f},
    };
    for (const Case& c : cases) {
        TraderTest::Clear();
        AddTraders();
        g_World.m_standingFactor = 1.2f;
        g_World.m_moneyScale = 1;
        CTrader& p = Trader(kPlayer);
        c.event(p);
        EXPECT_NEAR(p.m_standingPartsA[6][1], c.a, 1e-5) << c.name;
        EXPECT_NEAR(p.m_standingPartsB[6][1], c.b, 1e-5) << c.name;
        EXPECT_FLOAT_EQ(p.m_standingPartsA[5][1], 0.0f) << c.name;
        EXPECT_FLOAT_EQ(p.m_standingPartsA[6][0], 0.0f) << c.name;
    }
}

// The shipyard's trade standing is the one gain scaled for computer traders.
TEST_F(StandingTest, TradeStandingFactorAppliesToComputerTraders) {
    g_World.m_standingFactor = 0.8f;
    Trader(kComputer).AddTradeStanding(2, 5600);
    EXPECT_FLOAT_EQ(Trader(kComputer).m_standingPartsA[2][1], 0.08f);
}

TEST_F(StandingTest, AttacksFightsAndFame) {
    CTrader& p = Trader(kPlayer);
    g_Towns[2].m_stateFlags = 0x40;
    g_Towns[9].m_stateFlags = 0x40;
    p.m_loanBlock = 1;
    p.m_reputation = -32740;
    p.LowerStandingForAttack(20);  // every league town
    EXPECT_FLOAT_EQ(p.m_standingPartsB[2][1], -3.0f);
    EXPECT_FLOAT_EQ(p.m_standingPartsB[9][1], -3.0f);
    EXPECT_FLOAT_EQ(p.m_standingPartsB[3][1], 0.0f);
    EXPECT_EQ(p.m_reputation, -32768);
    EXPECT_EQ(p.m_loanBlock, 0);
    p.LowerStandingForAttack(20);
    EXPECT_EQ(p.m_loanBlock, 0);

    p.m_reputation = 0;
    p.m_fightCount = 120;
    p.ChangeFightReputation(10, true);
    EXPECT_EQ(p.m_reputation, 200);
    EXPECT_EQ(p.m_fightCount, 127);
    EXPECT_FLOAT_EQ(p.m_standingPartsA[11][1], 1.0f);
    p.ChangeFightReputation(5, false);
    EXPECT_EQ(p.m_reputation, 50);
    EXPECT_FLOAT_EQ(p.m_standingPartsA[11][1], 0.0f);

    p.m_penalty = -32000;
    p.RaiseStandingAllTowns();
    EXPECT_EQ(p.m_penalty, -32768);
    EXPECT_FLOAT_EQ(p.m_standingPartsB[11][1], 1.0f);

    // Experience gains stop at 200.0.
    p.m_experience = 51200 - 1000;
    p.AddExpeditionFame();
    EXPECT_EQ(p.m_experience, 51200);
    EXPECT_FLOAT_EQ(p.m_standingPartsB[0][0], 1.0f);
    p.AddDiscoveryFame();
    EXPECT_EQ(p.m_experience, 51200);
    EXPECT_FLOAT_EQ(p.m_standingPartsB[19][0], 1.5f);
    p.m_experience = 0;
    p.AddDiscoveryFame();
    EXPECT_EQ(p.m_experience, 384);
}

TEST_F(StandingTest, JoiningAGuild) {
    CTrader& p = Trader(kPlayer);
    p.m_money = 1000;
    p.m_exploration.m_bits[2] = 0x10;
    g_GuildExploration = CExplorationMap();
    EXPECT_FALSE(p.JoinGuild(kPlayer, 20, 10));
    EXPECT_FALSE(p.JoinGuild(kPlayer, 3, 1001));
    ASSERT_TRUE(p.JoinGuild(kPlayer, 3, 1000));
    EXPECT_EQ(p.m_money, 0);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_OTHER_EXPENSES], 1000);
    EXPECT_EQ(p.m_guildMask, 1u << 3);
    EXPECT_EQ(g_GuildExploration.m_bits[2], 0x10u);
    EXPECT_FLOAT_EQ(p.m_standingPartsB[3][0], 1.0f);
    EXPECT_FLOAT_EQ(p.m_standingA[3], 0.01f);
    EXPECT_FLOAT_EQ(p.m_standingB[3], 1.0f);
    EXPECT_FALSE(p.JoinGuild(kPlayer, 3, 0));  // already a member
    g_GuildExploration = CExplorationMap();
}
