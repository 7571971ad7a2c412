// Trading offices: daily costs, rent and warehouse rent, the build countdown, automatic trade
// and its limits, stock balancing, extension costs and the office's own bookkeeping.
#include "TraderFixture.h"
#include "world/BuildingInfo.h"

class KontorTest : public TraderTest {
protected:
    void SetUp() override {
        TraderTest::SetUp();
        AddTraders();
        SetUpTown(kTown);
        g_World.SetDate(100, 1300);
    }
    static constexpr uint16_t kTown = 3;
};

TEST_F(KontorTest, DailyOfficeTaxAndHouseTax) {
    g_Towns[kTown].m_upkeepRate = 7;
    CKontor& k = Office(kPlayer, kTown);
    k.m_productionBuildings = 3;
    k.m_houses = 2;
    k.ChargeDailyCosts();
    k.ChargeDailyCosts();
    const CTrader& p = Trader(kPlayer);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_OFFICE_TAX_WEEK], 2 * 42);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_OFFICE_TAX_PERIOD], 2 * 42);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_HOUSE_TAX_WEEK], 2 * 14);
    EXPECT_EQ(k.m_weeklyStats[CKontor::STAT_OFFICE_TAX][0], 2 * 42);
    EXPECT_EQ(p.m_money, 1000000);  // settled weekly, not now
}

TEST_F(KontorTest, AdministratorWageAndWeeklyShift) {
    CKontor& k = Office(kPlayer, kTown);
    g_Fleet.m_captains.resize(3);
    k.m_administrator = 2;
    k.m_houses = 4;
    k.m_productionBuildings = 5;
    k.UpdateAdministratorWage();
    EXPECT_EQ(g_Fleet.m_captains[2].m_wage, 19);
    k.m_administrator = 3;  // not a captain record: nothing
    k.UpdateAdministratorWage();

    for (int s = 0; s < CKontor::kStatisticCount; ++s)
        k.m_weeklyStats[s][0] = 10 + s;
    k.m_goods.m_status = 0x00050001;
    k.ShiftWeeklyStatistics();
    for (int s = 0; s < CKontor::kStatisticCount; ++s) {
        EXPECT_EQ(k.m_weeklyStats[s][1], 10 + s);
        EXPECT_EQ(k.m_weeklyStats[s][0], 0);
    }
    EXPECT_EQ(k.m_goods.m_status, 0x00010000u);
}

// Rent per class rounds up in 1/256 coin; the day's arrays and history slot start empty;
// the administrator's pay is an office wage.
TEST_F(KontorTest, RentWagesAndAFreshDay) {
    CKontor& k = Office(kPlayer, kTown);
    k.m_tenants[0] = 1;
    k.m_tenants[1] = 1;
    k.m_tenants[2] = 1;
    g_Fleet.m_captains.resize(1);
    g_Fleet.m_captains[0].m_wage = 12;
    k.m_administrator = 0;
    k.m_goods.m_usedToday[4] = 5;
    k.m_goods.m_producedToday[4] = 5;
    const uint32_t slot = (g_World.GetTick() >> 8) % 8;
    k.m_goods.m_history[7][slot] = 9;
    k.m_goods.m_history[7][(slot + 1) % 8] = 9;
    Trader(kPlayer).m_idleMasks[kTown] = 0xFF;
    k.DailyUpdate(0);
    const CTrader& p = Trader(kPlayer);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_RENT_WEEK], 2 + 1 + 1);
    EXPECT_EQ(k.m_weeklyStats[CKontor::STAT_RENT][0], 4);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_OFFICE_WAGES_WEEK], 12);
    EXPECT_EQ(k.m_weeklyStats[CKontor::STAT_WAGES][0], 12);
    EXPECT_EQ(k.m_workersToday, 1);
    EXPECT_EQ(k.m_workerCapacity, 1);
    EXPECT_EQ(k.m_goods.m_usedToday[4], 0);
    EXPECT_EQ(k.m_goods.m_producedToday[4], 0);
    EXPECT_EQ(k.m_goods.m_history[7][slot], 0);
    EXPECT_EQ(k.m_goods.m_history[7][(slot + 1) % 8], 9);
    EXPECT_EQ(p.m_idleMasks[kTown], 0u);
}

// One coin a day for every started load above the free storage of the level.
TEST_F(KontorTest, WarehouseRent) {
    struct Case {
        uint8_t level;
        int32_t stock;
        int32_t rent;
    };
    for (Case c : {Case{0, 100000, 0}, Case{0, 100001, 1}, Case{0, 102000, 1}, Case{0, 102001, 2},
                   Case{1, 200001, 1}, Case{3, 400000, 0}, Case{3, 404001, 3}}) {
        TraderTest::Clear();
        AddTraders();
        CKontor& k = Office(kPlayer, kTown);
        k.m_extensionLevel = c.level;
        k.m_goods.m_stock[GOOD_TIMBER] = c.stock - 1;
        k.m_goods.m_stock[GOOD_WINE] = 1;
        k.DailyUpdate(0);
        EXPECT_EQ(Trader(kPlayer).m_accounts[CTrader::ACC_WAREHOUSE_RENT_WEEK], c.rent)
            << "level " << int(c.level) << " stock " << c.stock;
        EXPECT_EQ(Trader(kPlayer).m_accounts[CTrader::ACC_WAREHOUSE_RENT_PERIOD], c.rent);
    }
}

// A founded office counts down its 40 build days; the local player's town view follows it.
TEST_F(KontorTest, FoundingCountdownAndExtensionCompletion) {
    RecordingTownView view(kTown);
    Views().townView = &view;
    g_Towns[kTown].m_lotMap.m_points[1] = TownPoint{5, 6};
    CKontor& k = Office(kPlayer, kTown);
    k.Reset(true);
    k.m_owner = kPlayer;
    k.m_town = kTown;
    EXPECT_EQ(k.m_buildDays, 40);
    for (int day = 0; day < 39; ++day)
        k.DailyUpdate(0);
    EXPECT_EQ(k.m_buildDays, 1);
    ASSERT_EQ(view.overlays.size(), 39u);
    EXPECT_EQ(view.overlays[0].c, 1);
    EXPECT_EQ(view.overlays[38].c, 39);
    EXPECT_EQ(view.overlays[38].a, 5);
    EXPECT_EQ(view.overlays[38].b, 6);
    k.DailyUpdate(0);
    EXPECT_EQ(k.m_buildDays, 0);
    EXPECT_EQ(k.m_extensionLevel, 0);
    k.DailyUpdate(0);
    EXPECT_EQ(view.overlays.size(), 40u);

    // An extension being built: its level is taken over when the days run out.
    k.m_flags = 2 << 2;
    k.m_buildDays = 2;
    EXPECT_EQ(k.GetExtensionLevel(), 2);
    EXPECT_EQ(k.GetFreeStorage(), 100000);
    k.DailyUpdate(0);
    EXPECT_EQ(k.m_extensionLevel, 0);
    k.DailyUpdate(0);
    EXPECT_EQ(k.m_extensionLevel, 2);
    EXPECT_EQ(k.m_flags, 0);
    EXPECT_EQ(k.GetExtensionLevel(), 2);
    EXPECT_EQ(k.GetFreeStorage(), 300000);
}

// A human owner's stock-balancing flag is dropped the next day without trading.
TEST_F(KontorTest, HumanOwnerLosesStockBalancing) {
    CKontor& k = Office(kPlayer, kTown);
    k.m_flags = CKontor::KF_STOCK_BALANCING | CKontor::KF_AUTO_TRADE;
    k.m_keepAmount[GOOD_FISH] = 10000;
    k.m_tradePrice[GOOD_FISH] = 1;
    k.m_goods.m_stock[GOOD_FISH] = 30000;
    g_Towns[kTown].m_goods.m_stock[GOOD_FISH] = 15000;
    k.DailyUpdate(0);
    EXPECT_EQ(k.m_flags, CKontor::KF_AUTO_TRADE);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_FISH], 30000);
    EXPECT_EQ(g_Towns[kTown].m_goods.m_stock[GOOD_FISH], 15000);
    EXPECT_EQ(Trader(kPlayer).m_money, 1000000);
}

// Selling above the keep amount stops where the town's price falls to the set price.
TEST_F(KontorTest, AutomaticSaleStopsAtTheTradePrice) {
    CKontor& k = Office(kPlayer, kTown);
    int32_t& market = g_Towns[kTown].m_goods.m_stock[GOOD_FISH];
    k.m_tradePrice[GOOD_FISH] = 353;  // per load
    k.m_keepAmount[GOOD_FISH] = 10000;
    k.m_goods.m_stock[GOOD_FISH] = 50000;
    market = 20000;
    const int32_t level = g_PriceTable.GetSellableAmount(GOOD_FISH, kTown, 353.0f);
    ASSERT_GT(level, 20000);
    const int32_t q = level - 20000;
    const int32_t revenue = g_PriceTable.GetSaleRevenue(GOOD_FISH, kTown, q);
    k.RunAutoTradeDaily();
    EXPECT_EQ(market, level);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_FISH], 50000 - q);
    CTrader& p = Trader(kPlayer);
    EXPECT_EQ(p.m_money, 1000000 + revenue);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_AUTO_SALES], revenue);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_SALES], 0);

    // Nothing more: the town's price is at the limit.
    k.RunAutoTradeDaily();
    EXPECT_EQ(market, level);

    // The surplus above the keep amount bounds the sale.
    market = 20000;
    k.m_goods.m_stock[GOOD_FISH] = 11000;
    k.RunAutoTradeDaily();
    EXPECT_EQ(market, 21000);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_FISH], 10000);
}

// Buying up to the keep amount while the price stays within the limit, and only when the
// whole cost can be paid.
TEST_F(KontorTest, AutomaticPurchaseLimits) {
    CKontor& k = Office(kPlayer, kTown);
    CTrader& p = Trader(kPlayer);
    int32_t& market = g_Towns[kTown].m_goods.m_stock[GOOD_FISH];
    k.m_tradePrice[GOOD_FISH] = -600;
    k.m_keepAmount[GOOD_FISH] = 30000;
    market = 30000;
    const int32_t floor = g_PriceTable.GetBuyableAmount(GOOD_FISH, kTown, 600.0f, 0);
    const int32_t q = 30000 - floor;
    ASSERT_GT(q, 0);
    const int32_t cost = g_PriceTable.GetPurchaseCost(GOOD_FISH, kTown, q);

    // One coin short of the whole cost: nothing happens.
    p.m_money = cost - 1;
    k.RunAutoTradeDaily();
    EXPECT_EQ(market, 30000);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_FISH], 0);
    EXPECT_EQ(p.m_money, cost - 1);

    p.m_money = cost;
    k.RunAutoTradeDaily();
    EXPECT_EQ(market, floor);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_FISH], q);
    EXPECT_EQ(p.m_money, 0);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_AUTO_PURCHASES], cost);
    EXPECT_EQ(k.m_weeklyStats[CKontor::STAT_PURCHASES][0], cost);
    EXPECT_FLOAT_EQ(k.m_averagePrice[GOOD_FISH], static_cast<float>(cost) / static_cast<float>(q));

    // The keep amount bounds the purchase.
    market = 30000;
    p.m_money = 1000000;
    k.m_goods.m_stock[GOOD_FISH] = 29000;
    k.RunAutoTradeDaily();
    EXPECT_EQ(k.m_goods.m_stock[GOOD_FISH], 30000);
    EXPECT_EQ(market, 29000);
}

// A town with less than one load or barrel has nothing for sale (its price is 0); the office
// takes nothing for free.
TEST_F(KontorTest, NothingIsBoughtFromAnEmptyMarket) {
    CKontor& k = Office(kPlayer, kTown);
    int32_t& market = g_Towns[kTown].m_goods.m_stock[GOOD_GRAIN];
    market = 1999;
    k.m_tradePrice[GOOD_GRAIN] = -100000;
    k.m_keepAmount[GOOD_GRAIN] = 5000;
    k.m_goods.m_usedToday[GOOD_GRAIN] = 5000;
    k.RunAutoTradeDaily();
    k.BuyMissingDaily();
    EXPECT_EQ(market, 1999);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_GRAIN], 0);

    CKontor& c = Office(kComputer, kTown);
    c.m_keepAmount[GOOD_GRAIN] = 5000;
    g_Towns[kTown].m_thresholds[GOOD_GRAIN][0] = 100;
    c.BalanceStockDaily();
    EXPECT_EQ(market, 1999);
    EXPECT_EQ(c.m_goods.m_stock[GOOD_GRAIN], 0);
}

// What the businesses lacked today is bought while the price is at most 1.3 x the base price.
TEST_F(KontorTest, BuyingWhatTheBusinessesLack) {
    CKontor& k = Office(kPlayer, kTown);
    CTrader& p = Trader(kPlayer);
    int32_t& market = g_Towns[kTown].m_goods.m_stock[GOOD_GRAIN];
    market = 30000;  // at T2: factor 0.8
    k.m_goods.m_usedToday[GOOD_GRAIN] = 6000;
    k.m_goods.m_stock[GOOD_GRAIN] = 1000;
    const int32_t cost = g_PriceTable.GetPurchaseCost(GOOD_GRAIN, kTown, 5000);
    k.BuyMissingDaily();
    EXPECT_EQ(k.m_goods.m_stock[GOOD_GRAIN], 6000);
    EXPECT_EQ(market, 25000);
    EXPECT_EQ(p.m_money, 1000000 - cost);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_AUTO_PURCHASES], cost);

    // Near T0 the factor is about 1.5: too dear.
    market = 11000;
    k.m_goods.m_usedToday[GOOD_GRAIN] = 12000;
    k.BuyMissingDaily();
    EXPECT_EQ(k.m_goods.m_stock[GOOD_GRAIN], 6000);
    EXPECT_EQ(market, 11000);
}

// A computer owner's surplus goes to the market: up to T1 at the market's price, the rest at
// the base price, and the market receives every unit it paid for.
TEST_F(KontorTest, BalancingSellsTheSurplusAndTheMarketReceivesIt) {
    CKontor& k = Office(kComputer, kTown);
    CTrader& c = Trader(kComputer);
    int32_t& market = g_Towns[kTown].m_goods.m_stock[GOOD_FISH];
    k.m_keepAmount[GOOD_FISH] = 10000;
    k.m_goods.m_stock[GOOD_FISH] = 30000;
    market = 15000;  // T1 = 20,000
    const int32_t revenue = g_PriceTable.GetSaleRevenue(GOOD_FISH, kTown, 5000) +
                            static_cast<int32_t>(15000.0f * g_GoodBasePrice[GOOD_FISH]);
    k.BalanceStockDaily();
    EXPECT_EQ(k.m_goods.m_stock[GOOD_FISH], 10000);
    EXPECT_EQ(market, 35000);
    EXPECT_EQ(c.m_money, 1000000 + revenue);
    EXPECT_EQ(c.m_accounts[CTrader::ACC_AUTO_SALES], revenue);

    // Above T3 everything goes at the base price; the market still takes it all.
    market = 45000;
    k.m_goods.m_stock[GOOD_FISH] = 30000;
    k.BalanceStockDaily();
    EXPECT_EQ(market, 65000);
    EXPECT_EQ(c.m_money, 1000000 + revenue + static_cast<int32_t>(20000.0f * g_GoodBasePrice[GOOD_FISH]));

    // Weapons are not balanced.
    k.m_keepAmount[GOOD_SWORD] = 0;
    k.m_goods.m_stock[GOOD_SWORD] = 500;
    k.BalanceStockDaily();
    EXPECT_EQ(k.m_goods.m_stock[GOOD_SWORD], 500);
}

// What is missing is bought down to the town's T0, even into debt.
TEST_F(KontorTest, BalancingBuysDownToTheFirstThresholdEvenIntoDebt) {
    CKontor& k = Office(kComputer, kTown);
    CTrader& c = Trader(kComputer);
    c.m_money = 0;
    int32_t& market = g_Towns[kTown].m_goods.m_stock[GOOD_FISH];
    market = 12000;  // T0 = 10,000
    k.m_keepAmount[GOOD_FISH] = 5000;
    const int32_t cost = g_PriceTable.GetPurchaseCost(GOOD_FISH, kTown, 2000);
    k.m_flags = CKontor::KF_STOCK_BALANCING;
    k.DailyUpdate(0);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_FISH], 2000);
    EXPECT_EQ(market, 10000);
    EXPECT_EQ(c.m_money, -cost);
    EXPECT_EQ(k.m_weeklyStats[CKontor::STAT_PURCHASES][0], cost);
    EXPECT_EQ(k.m_flags, CKontor::KF_STOCK_BALANCING);
}

TEST_F(KontorTest, ExtensionCosts) {
    CKontor& k = Office(kPlayer, kTown);
    CTrader& p = Trader(kPlayer);
    p.m_money = 1000;
    KontorExtensionCosts costs;
    costs.level = 1;
    k.GetExtensionCosts(costs);
    EXPECT_EQ(costs.money, 2500);
    EXPECT_EQ(costs.moneyMissing, 1500);
    EXPECT_EQ(costs.buildDays, 42);
    EXPECT_EQ(costs.needed[0], 4);
    EXPECT_EQ(costs.needed[1], 4);
    EXPECT_EQ(costs.needed[2], 10);
    EXPECT_EQ(costs.missing[2], 10);  // nothing anywhere

    costs = KontorExtensionCosts();
    costs.level = 3;
    k.GetExtensionCosts(costs);
    EXPECT_EQ(costs.money, 9000);
    EXPECT_EQ(costs.buildDays, 21 * 7);
    EXPECT_EQ(costs.needed[0], 15);
    EXPECT_EQ(costs.needed[1], 15);
    EXPECT_EQ(costs.needed[2], 46);

    // The current level again costs nothing.
    k.m_extensionLevel = 2;
    costs = KontorExtensionCosts();
    costs.level = 2;
    k.GetExtensionCosts(costs);
    EXPECT_EQ(costs.money, 0);
    EXPECT_EQ(costs.buildDays, 0);
    EXPECT_EQ(costs.needed[2], 0);
    EXPECT_EQ(costs.moneyMissing, 0);
}

// Material comes from the office, the ships in port with clear flags and the market; the
// building starts only when nothing is missing.
TEST_F(KontorTest, BuildingAnExtension) {
    CKontor& k = Office(kPlayer, kTown);
    CTrader& p = Trader(kPlayer);
    CTown& town = g_Towns[kTown];
    town.m_goods.m_stock[GOOD_TIMBER] = 100000;     // 50 loads
    town.m_goods.m_stock[GOOD_IRON_GOODS] = 10000;  // 50 barrels
    k.m_goods.m_stock[GOOD_TILES] = 16000 + 500;    // 8 loads and a part
    CShip& idle = AddShip(kPlayer, kTown);
    idle.m_cargo[GOOD_TILES] = 4000;   // 2 loads (ships hold whole units only)
    idle.m_cargo[GOOD_TIMBER] = 2000;  // 1 load
    CShip& busy = AddShip(kPlayer, kTown);
    busy.m_flags = 1;  // on a route: not counted
    busy.m_cargo[GOOD_TILES] = 50000;

    KontorExtensionCosts costs;
    costs.level = 1;
    k.GetExtensionCosts(costs);
    EXPECT_EQ(costs.available[0], 1);
    EXPECT_EQ(costs.available[2], 10);
    EXPECT_EQ(costs.bought[0], 3);
    EXPECT_EQ(costs.bought[1], 4);
    EXPECT_EQ(costs.bought[2], 0);
    EXPECT_EQ(costs.missing[2], 0);
    const int32_t market = g_PriceTable.GetPurchaseCost(GOOD_TIMBER, kTown, 6000) +
                           g_PriceTable.GetPurchaseCost(GOOD_IRON_GOODS, kTown, 800);
    EXPECT_EQ(costs.marketCost[0] + costs.marketCost[1] + costs.marketCost[2], market);

    ASSERT_TRUE(k.BuildExtension(1));
    EXPECT_EQ(p.m_money, 1000000 - 2500 - market);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_BUILDING], 2500 + market);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_TIMBER], 94000);
    EXPECT_EQ(town.m_goods.m_stock[GOOD_IRON_GOODS], 9200);
    // Tiles: 10 loads, the ships first (their whole loads), then the office.
    CShip& idleNow = g_Fleet.m_ships[0];
    EXPECT_EQ(idleNow.m_cargo[GOOD_TILES], 0);
    EXPECT_EQ(idleNow.m_cargo[GOOD_TIMBER], 0);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_TILES], 500);
    EXPECT_EQ(g_Fleet.m_ships[1].m_cargo[GOOD_TILES], 50000);
    EXPECT_EQ(k.m_buildDays, 42);
    EXPECT_EQ(k.GetExtensionLevel(), 1);

    // The level being built cannot be asked for again.
    EXPECT_FALSE(k.BuildExtension(1));
    for (int d = 0; d < 42; ++d)
        k.DailyUpdate(0);
    EXPECT_EQ(k.m_extensionLevel, 1);

    // Missing material: refused, nothing taken.
    const int32_t money = p.m_money;
    EXPECT_FALSE(k.BuildExtension(2));
    EXPECT_EQ(p.m_money, money);
    EXPECT_EQ(k.m_buildDays, 0);
}

TEST_F(KontorTest, OfficeValue) {
    CKontor& k = Office(kPlayer, kTown);
    k.m_goods.m_stock[GOOD_WINE] = 1000;
    k.m_goods.m_stock[GOOD_FISH] = -50;
    const int32_t stock = static_cast<int32_t>(1000.0f * g_GoodBasePrice[GOOD_WINE]);
    EXPECT_EQ(k.GetValue(kTown), stock);
    EXPECT_EQ(k.GetValue(0), CKontor::kBaseValue + stock);
    EXPECT_EQ(CKontor::kBaseValue, 22094);
}

TEST_F(KontorTest, AveragePrices) {
    CKontor& k = Office(kPlayer, kTown);
    k.AddStockAtUnitPrice(GOOD_WINE, 0, 9.0f);  // nothing
    k.AddStockAtUnitPrice(GOOD_WINE, 200, 0.5f);
    k.AddStockAtUnitPrice(GOOD_WINE, 200, 1.0f);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_WINE], 400);
    EXPECT_FLOAT_EQ(k.m_averagePrice[GOOD_WINE], 0.75f);
    k.AddStockAtTotalCost(GOOD_GRAIN, 2000, 100);
    k.AddStockAtTotalCost(GOOD_GRAIN, 2000, 300);
    EXPECT_FLOAT_EQ(k.m_averagePrice[GOOD_GRAIN], 0.1f);
    k.AddStockAtTotalCost(GOOD_SWORD, 10, 120);
    int32_t prices[kGoodsCount];
    k.GetAveragePrices(prices);
    EXPECT_EQ(prices[GOOD_WINE], 150);   // per barrel
    EXPECT_EQ(prices[GOOD_GRAIN], 200);  // per load
    EXPECT_EQ(prices[GOOD_SWORD], 120);  // per piece of 10 units

    k.m_goods.m_producedToday[GOOD_WINE] = 1000;
    k.m_goods.m_producedToday[GOOD_TIMBER] = 4000;
    float weekly[kTradeGoodsCount];
    k.GetWeeklyProduction(weekly);
    EXPECT_FLOAT_EQ(weekly[GOOD_WINE], 35.0f);
    EXPECT_FLOAT_EQ(weekly[GOOD_TIMBER], 14.0f);
}

// Building material: ships lying in the town (state below 4) give first, the remainder of a
// ship that gave only part is cut to whole loads; the office gives last.
TEST_F(KontorTest, BuildingMaterialFromShipsThenOffice) {
    CKontor& k = Office(kPlayer, kTown);
    CShip& away = AddShip(kPlayer, 4);
    away.m_cargo[GOOD_TILES] = 9000;
    CShip& leaving = AddShip(kPlayer, kTown, 5);
    leaving.m_cargo[GOOD_TILES] = 9000;
    CShip& second = AddShip(kPlayer, kTown);
    second.m_cargo[GOOD_TILES] = 4500;
    CShip& first = AddShip(kPlayer, kTown, 3);
    first.m_cargo[GOOD_TILES] = 3000;
    k.m_goods.m_stock[GOOD_TILES] = 1000;

    int32_t amount = 5000;
    k.TakeBuildingMaterial(GOOD_TILES, amount);
    EXPECT_EQ(amount, 0);
    EXPECT_EQ(g_Fleet.m_ships[3].m_cargo[GOOD_TILES], 0);     // gave all 3,000
    EXPECT_EQ(g_Fleet.m_ships[2].m_cargo[GOOD_TILES], 2000);  // gave 2,000, 2,500 cut to 2,000
    EXPECT_NE(g_Fleet.m_ships[2].m_changeFlags & SHIP_CHANGED_CARGO, 0);
    EXPECT_EQ(g_Fleet.m_ships[1].m_cargo[GOOD_TILES], 9000);
    EXPECT_EQ(g_Fleet.m_ships[0].m_cargo[GOOD_TILES], 9000);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_TILES], 1000);

    // Enough in the office: the ships are left alone; a shortfall stays in the amount.
    k.m_goods.m_stock[GOOD_TILES] = 6000;
    amount = 6000;
    k.TakeBuildingMaterial(GOOD_TILES, amount);
    EXPECT_EQ(amount, 0);
    EXPECT_EQ(g_Fleet.m_ships[2].m_cargo[GOOD_TILES], 2000);
    amount = 3000;
    k.TakeBuildingMaterial(GOOD_TILES, amount);
    EXPECT_EQ(amount, 1000);
    EXPECT_EQ(g_Fleet.m_ships[2].m_cargo[GOOD_TILES], 0);
}

TEST_F(KontorTest, FeastSupplies) {
    CKontor& k = Office(kPlayer, kTown);
    k.m_goods.m_stock[GOOD_GRAIN] = 5000;
    k.m_goods.m_stock[GOOD_BEER] = 100;
    k.m_goods.m_stock[GOOD_SALT] = 1000;
    g_Towns[kTown].m_goods.m_stock[GOOD_GRAIN] = 20000;
    const int32_t grain = g_PriceTable.GetPurchaseCost(GOOD_GRAIN, kTown, 2000);
    // 5 guests: grain 30 units rounded up to a load; beer 20 rounded to a barrel, more than
    // the 100 held; no salt.
    EXPECT_EQ(k.ConsumeFeastSupplies(5), grain);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_GRAIN], 3000);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_BEER], 0);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_SALT], 1000);

    // Famine doubles the need: 400 guests want 4,800 grain, two loads rounded up to 6,000.
    g_Towns[kTown].m_stateFlags = 0x1000;
    k.m_goods.m_stock[GOOD_GRAIN] = 7000;
    k.ConsumeFeastSupplies(400);
    EXPECT_EQ(k.m_goods.m_stock[GOOD_GRAIN], 1000);
}

// Finished lots count; a business whose type has no finished building leaves the chain, a
// new type gets a business; houses give places by their kind.
TEST_F(KontorTest, RecountBuildings) {
    CKontor& k = Office(kPlayer, kTown);
    CTown& town = g_Towns[kTown];
    AddLot(town, k.m_firstProductionLot, 10, 0);
    AddLot(town, k.m_firstProductionLot, 10, 0);
    AddLot(town, k.m_firstProductionLot, 10, 50);
    AddLot(town, k.m_firstProductionLot, 5, 0);
    AddLot(town, k.m_firstHouseLot, 21, 0);
    AddLot(town, k.m_firstHouseLot, 24, 9);
    AddLot(town, k.m_firstHouseLot, 29, 0);
    const uint16_t old = g_World.AllocateBusiness();
    g_World.GetBusiness(old)->Init(kTown, 12, 1);
    k.m_firstBusiness = old;
    const uint16_t keep = g_World.AllocateBusiness();
    g_World.GetBusiness(keep)->Init(kTown, 10, 1);
    g_World.GetBusiness(old)->m_next = keep;

    k.RecountBuildings();
    EXPECT_EQ(k.m_productionBuildings, 3);
    EXPECT_EQ(k.m_houses, 2);
    EXPECT_EQ(k.m_housingCapacity[0], 80);
    EXPECT_EQ(k.m_housingCapacity[1], 140);
    EXPECT_EQ(k.m_housingCapacity[2], 280);
    for (uint16_t i = 4; i < 7; ++i)
        EXPECT_EQ(town.m_lots[i].owner, kPlayer);

    // Chain: the new brewers' business at the head, then the kept sawmill business.
    ASSERT_LT(k.m_firstBusiness, g_World.GetBusinessPoolSize());
    const CBusiness& head = *g_World.GetBusiness(k.m_firstBusiness);
    EXPECT_EQ(head.m_type, 5);
    EXPECT_EQ(head.m_finishedCapacity, 30);
    EXPECT_EQ(head.m_next, keep);
    EXPECT_EQ(g_World.GetBusiness(keep)->m_finishedCapacity, 60);
    EXPECT_EQ(g_World.GetBusiness(keep)->m_next, kNone16);  // the salt makers' business is gone
}

// Under siege only the finished lots inside the wall are favoured, except the fishermen's.
TEST_F(KontorTest, StaffingUnderSiege) {
    CKontor& k = Office(kPlayer, kTown);
    CTown& town = g_Towns[kTown];
    town.m_lotMap.m_rows = 4;
    town.m_lotMap.m_columns = 4;
    town.m_lotMap.m_cells.assign(16, 0);
    town.m_lotMap.Cell(1, 1) = 0x80;
    AddLot(town, k.m_firstProductionLot, 10, 0, 1, 1);  // inside
    AddLot(town, k.m_firstProductionLot, 10, 0, 2, 2);  // outside
    AddLot(town, k.m_firstProductionLot, 10, 7, 1, 1);  // unfinished
    AddLot(town, k.m_firstProductionLot, 4, 0, 3, 3);   // fishermen outside
    AddLot(town, k.m_firstProductionLot, 13, 0, 0, 0);  // coal miners
    k.RecountBuildings();
    town.m_stateFlags = 0x10;
    for (uint16_t b = k.m_firstBusiness; b < g_World.GetBusinessPoolSize();
         b = g_World.GetBusiness(b)->m_next)
        if (g_World.GetBusiness(b)->m_type == 13)
            g_World.GetBusiness(b)->m_workers = 17;
    // Outside the wall the coal miners are not favoured under siege: all but one of their
    // workers are let go before the count is taken.
    EXPECT_EQ(k.StaffBusinesses(), 1);
    EXPECT_EQ(k.m_productionBuildings, 4);
    for (uint16_t b = k.m_firstBusiness; b < g_World.GetBusinessPoolSize();
         b = g_World.GetBusiness(b)->m_next) {
        const CBusiness& business = *g_World.GetBusiness(b);
        if (business.m_type == 10) {
            EXPECT_EQ(business.m_totalCapacity, 90);
            EXPECT_EQ(business.m_finishedCapacity, 60);
            EXPECT_EQ(business.m_favouredCapacity, 30);
        } else if (business.m_type == 4) {
            EXPECT_EQ(business.m_favouredCapacity, 30);
        } else if (business.m_type == 13) {
            EXPECT_EQ(business.m_favouredCapacity, 0);
        }
    }
}

TEST_F(KontorTest, BuildingInformation) {
    CKontor& k = Office(kPlayer, kTown);
    CTown& town = g_Towns[kTown];
    AddLot(town, k.m_firstProductionLot, 16, 0, 3, 8);
    AddLot(town, k.m_firstProductionLot, 16, 12, 5, 9);
    BuildingInfoRecord info;
    EXPECT_FALSE(k.DescribeBuildingAt(info, 3, 3));
    EXPECT_EQ(info.type, 27);
    ASSERT_TRUE(k.DescribeBuildingAt(info, 9, 5));  // column 9, row 5
    EXPECT_EQ(info.type, 16);
    EXPECT_EQ(info.owner, kPlayer);
    EXPECT_EQ(info.finished, 0);
    EXPECT_EQ(info.remainingDays, 12);
    EXPECT_EQ(info.buildingCount, 1);
}
