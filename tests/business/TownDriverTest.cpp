// The town's own businesses through their day: production into the town's store, the worker
// target of each kind, the reserve, direct hiring and labour requests; the smithy's product,
// the builders and the town guard.
#include <vector>

#include "BusinessFixture.h"

namespace {

class TownDay : public BusinessTest {
protected:
    void SetUp() override {
        BusinessTest::SetUp();
        SetThresholds(Town());
        SetCitizens(Town(), 200, 200, 400, 200);
        Town().m_satisfaction[CITIZENS_POOR] = 10;
    }
    CBusiness& Business(int type, int workers, uint32_t productivity = 1024) {
        CBusiness& b = Town().m_businesses[type];
        b.m_workers = static_cast<uint16_t>(workers);
        b.m_productivity = productivity;
        return b;
    }
    static int32_t Requested(int16_t key) {
        int32_t sum = 0;
        for (int i = 0; i < g_LabourRequests.Size(); ++i)
            if (g_LabourRequests[i].key == key)
                sum += g_LabourRequests[i].count;
        return sum;
    }
};

TEST_F(TownDay, NothingWithoutWorkers) {
    CBusiness& b = Business(WF_FOREST_WARDENS, 0);
    b.m_favouredCapacity = 5;
    b.ProduceDaily(Town().m_goods);
    EXPECT_EQ(Town().m_goods.m_stock[GOOD_TIMBER], 0);
    EXPECT_EQ(b.m_workers, 0);
    EXPECT_EQ(b.m_favouredCapacity, 5);
    EXPECT_EQ(g_LabourRequests.Size(), 0);
}

// Above its fourth threshold the output is thrown away but the inputs stay used; the business
// then wants a single worker and the rest wait in the reserve.
TEST_F(TownDay, OutputAboveTheFourthThresholdIsDiscarded) {
    CGoodsStore& store = Town().m_goods;
    store.m_stock[GOOD_POTTERY] = 40001;
    store.m_stock[GOOD_TIMBER] = 1000;
    CBusiness& b = Business(WF_POTTERS, 30);
    b.ProduceDaily(store);
    EXPECT_EQ(store.m_stock[GOOD_POTTERY], 40001);
    EXPECT_EQ(store.m_stock[GOOD_TIMBER], 600);
    EXPECT_EQ(store.m_producedToday[GOOD_POTTERY], 400);
    EXPECT_EQ(b.m_workers, 1);
    EXPECT_EQ(b.m_favouredCapacity, 29);
}

// The consumption balance takes the day's growth of the output stock; the pending production
// uses the town cap.
TEST_F(TownDay, ProductionIsBookedInTheTownsFigures) {
    Town().m_consumptionBalance[GOOD_WOOL] = 100;
    Town().m_goods.m_stock[GOOD_WOOL] = 50000;  // above T3: wants 1 worker, keeps 29 in reserve
    CBusiness& b = Business(WF_SHEPHERDS, 30);
    b.ProduceDaily(Town().m_goods);
    EXPECT_EQ(Town().m_consumptionBalance[GOOD_WOOL], 100 + 1000);
    // Shepherds' cap 70: 70 x 1024 x 100 / 3 >> 10.
    EXPECT_EQ(Town().m_pendingProduction[GOOD_WOOL], 2333);
}

// Below target the reserve is used first; a small business then hires directly up to 30.
TEST_F(TownDay, ReserveFirstThenDirectHiringUpTo30) {
    CBusiness& b = Business(WF_WEAVERS, 10);
    b.m_favouredCapacity = 3;
    Town().m_goods.m_stock[GOOD_WOOL] = 100000;
    // Cloth at 0, below T0: target 18; the reserve gives 3, then 17 are hired up to 30.
    b.ProduceDaily(Town().m_goods);
    EXPECT_EQ(b.m_favouredCapacity, 0);
    EXPECT_EQ(b.m_workers, 30);
    EXPECT_EQ(Town().m_citizens[CITIZENS_BEGGARS], 200 - 4 * 17);
    EXPECT_EQ(g_LabourRequests.Size(), 0);
}

// Short of beggars, a small business hires what it can and asks for the rest of its need.
TEST_F(TownDay, NeedBeyondThe30IsHiredOrRequested) {
    SetCitizens(Town(), 200, 200, 400, 12);
    CBusiness& b = Business(WF_WEAVERS, 25);
    Town().m_goods.m_stock[GOOD_WOOL] = 100000;
    // Target 33, need 8 > 30 - 25: three hired from twelve beggars, five requested.
    b.ProduceDaily(Town().m_goods);
    EXPECT_EQ(b.m_workers, 28);
    EXPECT_EQ(Requested(WF_WEAVERS), 5);
}

// At 30 workers or more (60 for grain) the whole need goes to the labour market.
TEST_F(TownDay, LargeBusinessesAskTheLabourMarket) {
    Town().m_goods.m_stock[GOOD_WOOL] = 100000;
    CBusiness& weavers = Business(WF_WEAVERS, 40);
    weavers.ProduceDaily(Town().m_goods);
    EXPECT_EQ(weavers.m_workers, 40);
    EXPECT_EQ(Requested(WF_WEAVERS), 8);

    // 40 grain growers are below their 60: they hire directly.
    CBusiness& grain = Business(WF_GRAIN_GROWERS, 40, 683);
    grain.ProduceDaily(Town().m_goods);
    EXPECT_EQ(grain.m_workers, 60);
    EXPECT_EQ(Requested(WF_GRAIN_GROWERS), 0);
}

TEST_F(TownDay, ShipyardWorkersFollowTheShipyardsQuality) {
    Town().m_goods.m_stock[GOOD_PITCH] = 100000;
    CBusiness& b = Business(WF_SHIPYARD_WORKERS, 30, 666);
    Town().m_shipyard.experience = 2.9f;  // 3 x 2 + 10
    b.ProduceDaily(Town().m_goods);
    EXPECT_EQ(b.m_workers, 16);

    // At most 40: 24 more are needed, 2 can be hired from 8 beggars; a request holds 12 at most.
    Town().m_shipyard.experience = 25.0f;
    SetCitizens(Town(), 200, 200, 400, 8);
    b.ProduceDaily(Town().m_goods);
    EXPECT_EQ(b.m_workers, 18);
    EXPECT_EQ(Requested(WF_SHIPYARD_WORKERS), 12);
}

// The builders: 5 wanted per construction slot worked on, at least 5; the target moves one
// worker a day toward it.
TEST_F(TownDay, BricklayersMoveTowardTheBuildingWork) {
    CTown& town = Town();
    SetCitizens(town, 200, 200, 400, 0);  // nobody to hire directly
    town.m_lots.assign(8, TownLot{});
    for (int i = 0; i < 3; ++i) {
        town.m_lots[i].owner = 255;
        town.m_lots[i].type = 31;
        town.m_lots[i].remaining = 20;
    }
    town.m_constructionSlots[1] = 0;
    town.m_constructionSlots[3] = 1;
    town.m_constructionSlots[5] = 2;
    CBusiness& b = Business(WF_BRICKLAYERS, 10);
    b.ProduceDaily(town.m_goods);
    // Ten work units over three slots (compacted to the front): 5, 4 and 1; 15 wanted.
    EXPECT_EQ(town.m_constructionSlots[0], 0);
    EXPECT_EQ(town.m_constructionSlots[1], 1);
    EXPECT_EQ(town.m_constructionSlots[2], 2);
    EXPECT_EQ(town.m_constructionSlots[3], kNone16);
    EXPECT_EQ(town.m_lots[0].remaining, 15);
    EXPECT_EQ(town.m_lots[1].remaining, 16);
    EXPECT_EQ(town.m_lots[2].remaining, 19);
    EXPECT_EQ(b.m_workers, 10);
    EXPECT_EQ(Requested(WF_BRICKLAYERS), 1);

    // Nothing to build: at least 5, one worker fewer a day.
    town.m_constructionSlots[0] = town.m_constructionSlots[1] = town.m_constructionSlots[2] = kNone16;
    b.ProduceDaily(town.m_goods);
    EXPECT_EQ(b.m_workers, 9);
}

TEST_F(TownDay, FinishedBuildingFreesItsSlot) {
    CTown& town = Town();
    town.m_lots.assign(4, TownLot{});
    town.m_lots[2].owner = 255;
    town.m_lots[2].type = 31;
    town.m_lots[2].remaining = 3;
    town.m_constructionSlots[0] = 2;
    EXPECT_EQ(town.AdvanceConstruction(10), 5);
    EXPECT_EQ(town.m_lots[2].remaining, 0);
    EXPECT_EQ(town.m_constructionSlots[0], kNone16);
    EXPECT_EQ(town.AdvanceConstruction(10), 0);
}

// The shown town's view follows the work: done of the type's time; wells show nothing.
TEST_F(TownDay, ShownTownSeesTheBuildingGrow) {
    struct View : ILightningView {
        bool Exists() const override { return true; }
        int ShownTown() const override { return kTown; }
        void SetTileOverlay(int row, int column, int done, int total, int) override {
            calls.push_back({row, column, done, total});
        }
        std::vector<std::vector<int>> calls;
    } view;
    Views().townView = &view;
    CTown& town = Town();
    town.m_lots.assign(2, TownLot{});
    town.m_lots[0] = {7, 9, 255, WF_WEAVERS, kNone16, 150, 0};  // weaving mill, 200 work
    town.m_lots[1] = {8, 4, 255, 31, kNone16, 20, 0};           // a well
    town.m_constructionSlots[0] = 0;
    town.m_constructionSlots[1] = 1;
    town.AdvanceConstruction(6);
    ASSERT_EQ(view.calls.size(), 1u);
    EXPECT_EQ(view.calls[0], (std::vector<int>{7, 9, 55, 200}));
    EXPECT_EQ(town.m_lots[1].remaining, 19);
    ResetViews();
}

// --- smithy -----------------------------------------------------------------------------

class Smithy : public TownDay {
protected:
    void SetUp() override {
        TownDay::SetUp();
        CTown& town = Town();
        for (int k = 0; k < 4; ++k)
            town.m_thresholds[GOOD_SWORD + k][2] = 1000;
        town.m_goods.m_stock[GOOD_SWORD] = 500;   // 512 of 1024
        town.m_goods.m_stock[GOOD_BOW] = 300;     // 307
        town.m_goods.m_stock[GOOD_CROSSBOW] = 0;  // 0
        town.m_goods.m_stock[GOOD_CARBINE] = 0;
        town.m_goods.m_stock[GOOD_IRON_ORE] = 1;
        // 20 x 128 / ((3 x 3 + 10) mod 6 + 1000 / 512 + 5) = 365.
        for (uint16_t& w : town.m_goods.m_shipWeapons)
            w = 20;
    }
};

// With little shipyard work the smith considers swords and bows, and ship weapons 0 and 1.
TEST_F(Smithy, AYoungShipyardLimitsTheChoice) {
    Town().m_goods.m_shipWeapons[2] = 0;
    EXPECT_EQ(Town().m_businesses[WF_SMITHY].ChooseSmithyProduct(), GOOD_BOW);
    Town().m_goods.m_shipWeapons[1] = 2;
    EXPECT_EQ(Town().m_businesses[WF_SMITHY].ChooseSmithyProduct(), kSmithyFirstShipWeapon + 1);
}

TEST_F(Smithy, MoreShipyardWorkOpensMoreWeapons) {
    Town().m_shipyard.totalWork = 420000;  // crossbows and ship weapons 0..2
    EXPECT_EQ(Town().m_businesses[WF_SMITHY].ChooseSmithyProduct(), GOOD_CROSSBOW);
    Town().m_goods.m_stock[GOOD_CROSSBOW] = 900;
    Town().m_goods.m_shipWeapons[2] = 0;
    EXPECT_EQ(Town().m_businesses[WF_SMITHY].ChooseSmithyProduct(), kSmithyFirstShipWeapon + 2);
    Town().m_shipyard.totalWork = 3 * 420000;  // carbines too
    Town().m_goods.m_shipWeapons[2] = 20;
    EXPECT_EQ(Town().m_businesses[WF_SMITHY].ChooseSmithyProduct(), GOOD_CARBINE);
}

TEST_F(Smithy, NoSwordsWithoutIronOre) {
    CTown& town = Town();
    for (uint16_t& w : town.m_goods.m_shipWeapons)
        w = 100;
    town.m_goods.m_stock[GOOD_BOW] = 900;
    EXPECT_EQ(town.m_businesses[WF_SMITHY].ChooseSmithyProduct(), GOOD_SWORD);
    town.m_goods.m_stock[GOOD_IRON_ORE] = 0;
    EXPECT_EQ(town.m_businesses[WF_SMITHY].ChooseSmithyProduct(), GOOD_BOW);
    town.m_goods.m_stock[GOOD_BOW] = 1000;  // nothing below its mark
    EXPECT_EQ(town.m_businesses[WF_SMITHY].ChooseSmithyProduct(), kSmithyNothingShort);
}

// The town's smithy makes what it chose and keeps 5 workers.
TEST_F(Smithy, TownSmithyMakesItsChoice) {
    CTown& town = Town();
    for (int g : {GOOD_TIMBER, GOOD_LEATHER, GOOD_IRON_GOODS, GOOD_HEMP})
        town.m_goods.m_stock[g] = 1000;
    CBusiness& b = Business(WF_SMITHY, 8);
    b.ProduceDaily(town.m_goods);
    // 40 x 8 x 1024 >> 14 = 20 bows.
    EXPECT_EQ(town.m_goods.m_stock[GOOD_BOW], 320);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_SWORD], 500);
    EXPECT_EQ(b.m_workers, 5);
}

// --- guard ------------------------------------------------------------------------------

class Guard : public TownDay {
protected:
    void SetUp() override {
        TownDay::SetUp();
        CTown& town = Town();
        for (int k = 0; k < 4; ++k)
            town.m_goods.m_stock[GOOD_SWORD + k] = 1000;
        town.m_guardStanding[0] = town.m_guardStanding[1] = 1;
        Business(WF_SOLDIERS, 10, 666);
    }
    CBusiness& Soldiers() { return Town().m_businesses[WF_SOLDIERS]; }
};

TEST_F(Guard, BesiegedTownRaisesOneUnitOfEachKind) {
    CTown& town = Town();
    town.m_stateFlags |= TSF_SIEGE;
    town.m_goods.m_stock[GOOD_BEER] = 1000;
    Soldiers().ProduceDaily(town.m_goods);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_BEER], 1000);  // and drinks nothing
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(town.m_guardRecruited[k], 1) << k;
    EXPECT_EQ(Soldiers().m_workers, 30);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_SWORD], 950);
    EXPECT_EQ(town.m_citizens[CITIZENS_BEGGARS], 200 - 80);
    EXPECT_EQ(g_LabourRequests.Size(), 0);
}

// Soldiers are five a unit: a guard bigger than its units shrinks (four poor become beggars
// per soldier). Then the swords follow the population, the other kinds the wall, a unit a day.
TEST_F(Guard, SoldiersFollowTheirUnits) {
    CTown& town = Town();
    Soldiers().m_workers = 20;
    Soldiers().ManageTownGuard();
    // 20 -> 10 soldiers: beggars 240, poor 360. 1000 / 80 = 12 sword units wanted: one is
    // recruited (20 beggars become poor); a wall of size 1 wants no other kind: the bow unit
    // goes (20 poor become beggars).
    EXPECT_EQ(town.m_guardRecruited[0], 1);
    EXPECT_EQ(town.m_guardStanding[1], 0);
    EXPECT_EQ(Soldiers().m_workers, 10);
    EXPECT_EQ(town.m_citizens[CITIZENS_BEGGARS], 240);
    EXPECT_EQ(town.m_citizens[CITIZENS_POOR], 360);
    EXPECT_EQ(town.m_population, 1000);
}

// Once a week the recruits of each kind become standing units.
TEST_F(Guard, RecruitsJoinTheStandingGuardWeekly) {
    CTown& town = Town();
    town.m_guardRecruited[2] = 2;
    Soldiers().m_workers = 20;
    g_World.SetDate(kDayOfYear + 6, kYear);  // a seventh day
    town.m_stateFlags |= TSF_SIEGE;          // keep step 4 from choosing
    for (int k = 0; k < 4; ++k)
        town.m_goods.m_stock[GOOD_SWORD + k] = 0;
    Soldiers().ManageTownGuard();
    EXPECT_EQ(town.m_guardRecruited[2], 1);
    EXPECT_EQ(town.m_guardStanding[2], 1);
    EXPECT_EQ(Soldiers().m_workers, 20);
}

// A human mayor pays the guard on the first day of a month, and changes nothing else.
TEST_F(Guard, HumanMayorPaysOnTheFirstOfTheMonth) {
    AddTraders(1, 0);
    CTown& town = Town();
    town.m_council.m_mayor = 0;
    town.m_guardRecruited[3] = 1;
    Soldiers().m_workers = 15;
    CTrader& mayor = *g_World.GetTrader(0);
    const int32_t money = mayor.m_money;

    Soldiers().ManageTownGuard();  // the 10th
    EXPECT_EQ(mayor.m_money, money);

    g_World.SetDate(120, kYear);  // 1 May
    Soldiers().ManageTownGuard();
    EXPECT_EQ(mayor.m_money, money - (1000 + 800 + 1400));
    EXPECT_EQ(mayor.m_accounts[CTrader::ACC_OTHER_EXPENSES], 3200);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(town.m_guardRecruited[k], k == 3 ? 1 : 0) << k;
}

TEST_F(Guard, RecruitingNeedsBeggarsWeaponsAndRoom) {
    CTown& town = Town();
    SetCitizens(town, 100, 100, 100, 19);
    town.HireGuardUnit(0);
    EXPECT_EQ(town.m_guardRecruited[0], 0);  // 19 beggars are too few

    SetCitizens(town, 100, 100, 100, 20);
    town.m_goods.m_stock[GOOD_SWORD] = 49;
    town.HireGuardUnit(0);
    EXPECT_EQ(town.m_guardRecruited[0], 0);

    // A town whose wall has no stage yet (entry points 1 and 2 still there) holds 10 a kind.
    town.m_lotMap.m_entryPoints[1] = {3, 4};
    town.m_lotMap.m_entryPoints[2] = {5, 6};
    town.m_goods.m_stock[GOOD_SWORD] = 1000;
    SetCitizens(town, 100, 100, 100, 500);
    town.m_guardStanding[0] = 9;
    town.HireGuardUnit(0);
    EXPECT_EQ(town.m_guardRecruited[0], 1);
    EXPECT_EQ(Soldiers().m_workers, 15);
    town.HireGuardUnit(0);
    EXPECT_EQ(town.m_guardRecruited[0], 1);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_SWORD], 950);
}

TEST_F(Guard, DismissingNeedsMoreThanFourSoldiers) {
    CTown& town = Town();
    SetCitizens(town, 100, 100, 100, 0);
    Soldiers().m_workers = 5;
    town.DismissGuardUnit(1);
    EXPECT_EQ(town.m_guardStanding[1], 0);
    EXPECT_EQ(Soldiers().m_workers, 0);
    EXPECT_EQ(town.m_citizens[CITIZENS_POOR], 80);
    EXPECT_EQ(town.m_citizens[CITIZENS_BEGGARS], 20);

    Soldiers().m_workers = 4;
    town.DismissGuardUnit(0);
    EXPECT_EQ(town.m_guardStanding[0], 1);
}

}  // namespace
