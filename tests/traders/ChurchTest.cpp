// The church's project: donations to the fund, payments towards the extension, the stages
// supplied from the town's stock over the days, and feeding the poor.
#include "TraderFixture.h"
#include "common/CommandTypes.h"
#include "session/CommandTable.h"
#include "world/ChurchProject.h"
#include "world/TownCommands.h"

namespace {

constexpr uint8_t kTown = 3;
constexpr uint16_t kWitness = 22;  // a second human trader: what a standing change should be

class ChurchTest : public TraderTest {
protected:
    void SetUp() override {
        TraderTest::SetUp();
        AddTraders();
        g_World.AddTrader(0, 0, 0, 0);
        SetUpTown(kTown);
        g_World.m_moneyScale = 0;
        Trader(kPlayer).m_money = 100000;
    }
    static CChurchProject& Church() { return g_Towns[kTown].m_church; }
    // The church standing the player should have gained for a counted amount.
    static float GainFor(int32_t amount) {
        CTrader& w = Trader(kWitness);
        const float before = w.m_standingPartsA[kTown][1];
        w.AddChurchStanding(kTown, amount);
        const float gain = w.m_standingPartsA[kTown][1] - before;
        w.m_standingPartsA[kTown][1] = before;
        w.m_standingPartsB[kTown][1] = 0.0f;
        return gain;
    }
    static float PlayerChurchStanding() { return Trader(kPlayer).m_standingPartsA[kTown][1]; }
    // An open stage: its pause over.
    static void OpenStage(uint8_t stage, int32_t paid = 0) {
        Church().m_stage = stage;
        Church().m_dayCounter = 101;
        Church().m_paid = paid;
    }
};

TEST_F(ChurchTest, DonationsFillTheFundUpToItsCap) {
    struct Case {
        const char* what;
        uint8_t scale;
        int32_t fund, money, amount;
        int32_t fundAfter, paid, counted;
    };
    const Case cases[] = {
        {"20000 into an empty fund at scale 0", 0, 0, 100000, 20000, 11999, 20000, 12000},
        {"within the cap", 0, 1000, 100000, 500, 1500, 500, 500},
        {"scale 2 triples the cap", 2, 0, 100000, 20000, 20000, 20000, 20000},
        {"less money than the amount", 0, 0, 700, 5000, 700, 700, 700},
        {"a fund above the cap counts nothing", 0, 15000, 100000, 10, 11999, 10, 0},
        {"no money, no donation", 0, 100, 0, 5000, 100, 0, 0},
        {"a negative amount changes nothing", 0, 100, 1000, -500, 100, 0, 0},
    };
    for (const Case& c : cases) {
        Clear();
        SetUp();
        g_World.m_moneyScale = c.scale;
        Church().m_fund = c.fund;
        Trader(kPlayer).m_money = c.money;
        Church().Donate(kPlayer, kTown, c.amount);
        EXPECT_EQ(Church().m_fund, c.fundAfter) << c.what;
        EXPECT_EQ(Trader(kPlayer).m_money, c.money - c.paid) << c.what;
        EXPECT_EQ(Trader(kPlayer).m_accounts[CTrader::ACC_OTHER_EXPENSES], c.paid) << c.what;
        EXPECT_FLOAT_EQ(PlayerChurchStanding(), GainFor(c.counted)) << c.what;
    }
}

TEST_F(ChurchTest, StagePaymentsTakeOnlyWhatIsMissing) {
    struct Case {
        const char* what;
        uint8_t stage;
        uint32_t counter;
        int32_t paid, money, amount;
        int32_t taken;
    };
    const Case cases[] = {
        // Stage 1 asks 40000: 1000 more than missing takes only the 10000 missing.
        {"overpayment", 1, 101, 30000, 100000, 11000, 10000},
        {"a part", 1, 101, 30000, 100000, 4000, 4000},
        {"at most the money", 0, 101, 0, 3000, 5000, 3000},
        {"the pause after a stage", 1, 100, 0, 100000, 5000, 0},
        {"all stages done", 3, 500, 0, 100000, 5000, 0},
        {"paid in full", 2, 101, 60000, 100000, 5000, 0},
        {"a negative amount", 0, 101, 0, 100000, -5000, 0},
    };
    for (const Case& c : cases) {
        Clear();
        SetUp();
        Church().m_stage = c.stage;
        Church().m_dayCounter = c.counter;
        Church().m_paid = c.paid;
        Trader(kPlayer).m_money = c.money;
        const int32_t target = Church().PayStage(kPlayer, kTown, c.amount);
        EXPECT_EQ(target, CChurchProject::GetStageTarget(c.stage)) << c.what;
        EXPECT_EQ(Church().m_paid, c.paid + c.taken) << c.what;
        EXPECT_EQ(Trader(kPlayer).m_money, c.money - c.taken) << c.what;
        EXPECT_FLOAT_EQ(PlayerChurchStanding(), GainFor(c.taken)) << c.what;
    }
}

TEST_F(ChurchTest, TargetsFollowTheMoneyScale) {
    const int32_t want[5][3] = {{20000, 40000, 60000},
                                {30000, 55000, 80000},
                                {40000, 70000, 100000},
                                {50000, 85000, 120000},
                                {60000, 100000, 140000}};
    for (uint8_t s = 0; s < 5; ++s) {
        g_World.m_moneyScale = s;
        for (int stage = 0; stage < 3; ++stage)
            EXPECT_EQ(CChurchProject::GetStageTarget(stage), want[s][stage]) << int{s} << " " << stage;
        EXPECT_EQ(CChurchProject::GetStageTarget(3), 0);
    }
}

TEST_F(ChurchTest, TheFundDecaysByAHundredADay) {
    Church().m_fund = 150;
    Church().AdvanceDaily(kTown);
    EXPECT_EQ(Church().m_fund, 50);
    Church().AdvanceDaily(kTown);
    EXPECT_EQ(Church().m_fund, 0);
}

TEST_F(ChurchTest, StageProgress) {
    struct Case {
        uint8_t stage;
        uint32_t counter;
        int32_t paid;
        int progress;
    };
    const Case cases[] = {
        {0, 101, 0, 0},     {0, 101, 6666, 0}, {0, 101, 6667, 1}, {1, 101, 39999, 2},
        {1, 101, 40000, 3}, {1, 100, 0, 4},    {2, 0, 0, 4},      {3, 0, 0, 5},
        {3, 500, 0, 5},     {200, 101, 0, 5},  {0, 101, -50, 0},
    };
    for (const Case& c : cases) {
        Church().m_stage = c.stage;
        Church().m_dayCounter = c.counter;
        Church().m_paid = c.paid;
        EXPECT_EQ(Church().GetStageProgress(), c.progress)
            << int{c.stage} << " " << c.counter << " " << c.paid;
    }
}

// Stage 0 paid in full: the town gives timber, iron goods and tiles out of its stock above
// half its first threshold (5000 units of a load good, 500 of a barrel good) until all 20,
// 20 and 50 are in; the church tile of the shown town changes; 40 days later stage 1 is
// planned and its payments open on day 101.
TEST_F(ChurchTest, AStageFromPaymentToCompletion) {
    RecordingTownView view(kTown);
    Views().townView = &view;
    CTown& town = g_Towns[kTown];
    town.m_lotMap.m_points[3] = {7, 9};
    int32_t* stock = town.m_goods.m_stock;
    stock[GOOD_TIMBER] = 5000 + 12 * 2000 + 1999;  // 12 loads above the floor
    stock[GOOD_IRON_GOODS] = 500 + 20 * 200;       // all 20 barrels
    stock[GOOD_TILES] = 5000;                      // nothing above the floor

    OpenStage(0);
    EXPECT_EQ(Church().PayStage(kPlayer, kTown, 25000), 20000);
    EXPECT_EQ(Church().GetStageProgress(), 3);

    Church().AdvanceDaily(kTown);
    EXPECT_EQ(Church().m_timber, 12);
    EXPECT_EQ(Church().m_ironGoods, 20);
    EXPECT_EQ(Church().m_tiles, 0);
    EXPECT_EQ(stock[GOOD_TIMBER], 5000 + 1999);
    EXPECT_EQ(stock[GOOD_IRON_GOODS], 500);
    EXPECT_EQ(stock[GOOD_TILES], 5000);
    EXPECT_EQ(Church().m_paid, 20000);

    // The market fills up in parts.
    stock[GOOD_TIMBER] += 20 * 2000;
    stock[GOOD_TILES] += 30 * 2000;
    Church().AdvanceDaily(kTown);
    EXPECT_EQ(Church().m_timber, 20);
    EXPECT_EQ(Church().m_tiles, 30);
    EXPECT_EQ(stock[GOOD_TIMBER], 5000 + 1999 + 12 * 2000);
    EXPECT_TRUE(view.tiles.empty());

    stock[GOOD_TILES] += 40 * 2000;
    Church().AdvanceDaily(kTown);
    EXPECT_EQ(stock[GOOD_TILES], 5000 + 40 * 2000 - 20 * 2000);
    EXPECT_EQ(Church().m_paid, 0);
    EXPECT_EQ(Church().m_dayCounter, 0u);
    EXPECT_EQ(Church().m_timber + Church().m_ironGoods + Church().m_tiles, 0);
    EXPECT_EQ(Church().m_stage, 0);
    ASSERT_EQ(view.tiles.size(), 1u);
    EXPECT_EQ(view.tiles[0].a, 7);
    EXPECT_EQ(view.tiles[0].b, 9);
    EXPECT_EQ(view.tiles[0].c, 4);
    EXPECT_EQ(view.tiles[0].d, town.GetRegionGroup());

    EXPECT_EQ(Church().GetStageProgress(), 4);
    for (int day = 1; day < 40; ++day)
        Church().AdvanceDaily(kTown);
    EXPECT_EQ(Church().m_stage, 0);
    Church().AdvanceDaily(kTown);
    EXPECT_EQ(Church().m_stage, 1);
    for (int day = 41; day <= 100; ++day)
        Church().AdvanceDaily(kTown);
    EXPECT_EQ(Church().PayStage(kPlayer, kTown, 100), 40000);
    EXPECT_EQ(Church().m_paid, 0) << "day 100 is still the pause";
    Church().AdvanceDaily(kTown);
    Church().PayStage(kPlayer, kTown, 100);
    EXPECT_EQ(Church().m_paid, 100);
    EXPECT_EQ(Church().GetStageProgress(), 0);
}

// After the last stage the church reads 4 for forty days, then 5 for good.
TEST_F(ChurchTest, TheLastStage) {
    for (int g : {GOOD_TIMBER, GOOD_IRON_GOODS, GOOD_TILES})
        g_Towns[kTown].m_goods.m_stock[g] = 1000000;
    OpenStage(2, 60000);
    Church().AdvanceDaily(kTown);
    EXPECT_EQ(Church().m_dayCounter, 0u);
    EXPECT_EQ(Church().GetStageProgress(), 4);
    for (int day = 0; day < 40; ++day)
        Church().AdvanceDaily(kTown);
    EXPECT_EQ(Church().m_stage, 3);
    EXPECT_EQ(Church().GetStageProgress(), 5);
    for (int day = 0; day < 200; ++day)
        Church().AdvanceDaily(kTown);
    EXPECT_EQ(Church().GetStageProgress(), 5);
    EXPECT_EQ(Church().PayStage(kPlayer, kTown, 100), 0);
    EXPECT_EQ(Trader(kPlayer).m_money, 100000);
}

// 2 loads of grain with 1.5 loads in the office: 1 load from the office, the other from the
// ships in port in chain order; a ship elsewhere gives nothing.
TEST_F(ChurchTest, FeedingThePoorFromTheOfficeThenTheShips) {
    CKontor& office = Office(kPlayer, kTown);
    office.m_goods.m_stock[GOOD_GRAIN] = 3000;
    office.m_goods.m_stock[GOOD_WINE] = 1000;
    AddShip(kPlayer, kTown).m_cargo[GOOD_GRAIN] = 10000;
    AddShip(kPlayer, kTown).m_cargo[GOOD_GRAIN] = 4000;
    AddShip(kPlayer, 5).m_cargo[GOOD_GRAIN] = 10000;  // first in the chain
    const uint16_t amounts[5] = {2, 0, 0, 0, 3};      // grain in loads, wine in barrels
    const int32_t value = g_PriceTable.GetSaleRevenue(GOOD_GRAIN, kTown, 4000) +
                          g_PriceTable.GetSaleRevenue(GOOD_WINE, kTown, 600);
    FeedThePoor(kPlayer, kTown, amounts);
    EXPECT_EQ(office.m_goods.m_stock[GOOD_GRAIN], 1000);
    EXPECT_EQ(office.m_goods.m_stock[GOOD_WINE], 400);
    EXPECT_EQ(g_Fleet.m_ships[2].m_cargo[GOOD_GRAIN], 10000);
    EXPECT_EQ(g_Fleet.m_ships[1].m_cargo[GOOD_GRAIN], 2000);
    EXPECT_EQ(g_Fleet.m_ships[0].m_cargo[GOOD_GRAIN], 10000);
    EXPECT_NE(g_Towns[kTown].m_stateFlags & TSF_POOR_FED, 0u);
    EXPECT_FLOAT_EQ(PlayerChurchStanding(), GainFor(value));
}

TEST_F(ChurchTest, FeedingWithoutAnOfficeTakesFromTheShips) {
    CShip& ship = AddShip(kPlayer, kTown);
    ship.m_cargo[GOOD_BEER] = 800;  // 4 of the 6 barrels wanted
    const uint16_t amounts[5] = {0, 6, 0, 0, 0};
    FeedThePoor(kPlayer, kTown, amounts);
    EXPECT_EQ(ship.m_cargo[GOOD_BEER], 0);
    EXPECT_FLOAT_EQ(PlayerChurchStanding(), GainFor(g_PriceTable.GetSaleRevenue(GOOD_BEER, kTown, 800)));
}

// Commands 47 and 48 with an amount of 0 or a negative one (an amount that would pay the
// trader out of the church) leave the world as it was.
TEST_F(ChurchTest, NonPositiveAmountsFromACommandChangeNothing) {
    OpenStage(1, 1000);
    Church().m_fund = 5000;
    const uint64_t before = HashSimulation();
    for (uint32_t type : {CMD_PAY_CHURCH_STAGE, CMD_DONATE_TO_CHURCH})
        for (int32_t amount : {0, -1, -30000, INT32_MIN}) {
            GameCommand cmd(type, kPlayer, kTown, static_cast<uint32_t>(amount));
            ExecuteCommand(cmd);
        }
    EXPECT_EQ(HashSimulation(), before);
    GameCommand pay(CMD_PAY_CHURCH_STAGE, kPlayer, kTown, 500);
    ExecuteCommand(pay);
    EXPECT_EQ(Church().m_paid, 1500);
}

}  // namespace
