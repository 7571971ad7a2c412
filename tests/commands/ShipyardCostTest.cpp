// What the shipyard and the smith ask: the figures of a new ship's order, of a repair and of an
// extension, the build queue's completion ticks, and the smith's counts and prices.
#include "ShipyardFixture.h"

namespace {

TEST_F(ShipyardTest, HolkOrderFiguresAtQualityTwoWithBonus) {
    Yard().m_shipyard.qualityLevels[SHIP_HOLK] = 2;
    Yard().m_shipyard.capacityBonus[SHIP_HOLK] = 3;
    Yard().m_shipyard.experience = 5.9f;
    SetWorkers(kTown, 4);
    Stocked(kPlayer, 30);

    ShipBuildCostRecord rec;
    ASSERT_TRUE(Yard().GetShipBuildCosts(rec, SHIP_HOLK, kPlayer));
    EXPECT_EQ(rec.capacityFigure, 68);  // min(65 + 3, 70)
    EXPECT_EQ(rec.days, 68 * 28 / 4 + 28);
    EXPECT_EQ(rec.price, (2 * 300 + 5) * 68);  // rate 300 above 60 loads; nothing to buy
    const int32_t row2[5] = {21, 4, 5, 1, 9};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rec.taken[i], row2[i]) << i;
        EXPECT_EQ(rec.toBuy[i], 0) << i;
    }
    EXPECT_EQ(rec.slotValues[1], 6);
    EXPECT_EQ(rec.quality, 2);

    // The ordered holk gets those figures.
    const uint16_t ship = Order(kPlayer, SHIP_HOLK);
    ASSERT_NE(ship, kNone16);
    EXPECT_EQ(Ship(ship).m_capacity, 68 * 2000);
    EXPECT_EQ(Ship(ship).m_maxHull, 68 * 2800);

    // A player short of the price gets the record filled and a refusal.
    Stocked(kPlayer, 30);
    Trader(kPlayer).m_money = rec.price - 1;
    ShipBuildCostRecord poor;
    EXPECT_FALSE(Yard().GetShipBuildCosts(poor, SHIP_HOLK, kPlayer));
    EXPECT_EQ(poor.capacityFigure, 68);
    // A computer trader orders without money.
    Stocked(kComputer, 30);
    Trader(kComputer).m_money = 0;
    EXPECT_TRUE(Yard().GetShipBuildCosts(poor, SHIP_HOLK, kComputer));
}

TEST_F(ShipyardTest, LargeClassesNeitherBuiltNorOrderedWhileTheTownHasNoRoomForThem) {
    Stocked(kPlayer, 30);
    Yard().m_stateFlags |= TSF_NO_LARGE_SHIPS;
    Yard().m_shipyard.qualityLevels[SHIP_SNAIKKA] = -1;
    struct Case {
        int shipClass;
        bool built;
    } const cases[] = {
        {SHIP_SNAIKKA, false}, {SHIP_CRAYER, true}, {SHIP_COG, false}, {SHIP_HOLK, false}, {4, false}};
    for (const Case& c : cases) {
        ShipBuildCostRecord rec;
        EXPECT_EQ(Yard().CanBuildShipType(c.shipClass), c.built) << c.shipClass;
        EXPECT_EQ(Yard().GetShipBuildCosts(rec, c.shipClass, kPlayer), c.built) << c.shipClass;
        EXPECT_EQ(Order(kPlayer, c.shipClass) != kNone16, c.built) << c.shipClass;
    }
}

TEST_F(ShipyardTest, MaterialsBoughtInTheTownAreCutToItsStock) {
    // A snaikka at level 0 needs 5 loads of timber: 2 at hand, 3 to buy, the town has 2.
    CKontor& office = Stocked(kPlayer, 30);
    office.m_goods.m_stock[GOOD_TIMBER] = 2 * kUnitsPerLoad + 1999;
    Stock(kTown, GOOD_TIMBER) = 2 * kUnitsPerLoad + 500;
    ShipBuildCostRecord rec;
    EXPECT_FALSE(Yard().GetShipBuildCosts(rec, SHIP_SNAIKKA, kPlayer));
    EXPECT_EQ(rec.available[0], 2);
    EXPECT_EQ(rec.taken[0], 2);
    EXPECT_EQ(rec.toBuy[0], 2);
    EXPECT_EQ(rec.marketCost[0], g_PriceTable.GetPurchaseCost(GOOD_TIMBER, kTown, 3 * kUnitsPerLoad));
    EXPECT_EQ(Order(kPlayer, SHIP_SNAIKKA), kNone16);

    // With the third load in town the order goes through: the office keeps its part load.
    Stock(kTown, GOOD_TIMBER) = 3 * kUnitsPerLoad + 500;
    ASSERT_TRUE(Yard().GetShipBuildCosts(rec, SHIP_SNAIKKA, kPlayer));
    const int32_t money = Trader(kPlayer).m_money;
    ASSERT_NE(Order(kPlayer, SHIP_SNAIKKA), kNone16);
    EXPECT_EQ(office.m_goods.m_stock[GOOD_TIMBER], 1999);
    EXPECT_EQ(Stock(kTown, GOOD_TIMBER), 500);
    EXPECT_EQ(Trader(kPlayer).m_money, money - rec.price);
    EXPECT_EQ(Trader(kPlayer).m_accounts[ACC_SHIPYARD], rec.price);
}

TEST_F(ShipyardTest, RepairCostChargesAtLeastAHundredthAndFollowsTheExperienceBands) {
    // 5 missing points of 2800 are charged as 28: 200,000 x 28 x 330 / 5,600,000 + 1.
    const uint16_t ship = Docked(kPlayer, kTown);
    Ship(ship).m_capacity = 200000;
    Ship(ship).m_maxHull = 2800;
    Ship(ship).m_hull = 2795;
    EXPECT_EQ(Yard().GetRepairCost(ship), 331);

    // A whole hull of a 2000-unit ship costs the rate + 1.
    Ship(ship).m_capacity = 2000;
    Ship(ship).m_hull = 0;
    struct Band {
        float experience;
        int32_t cost;
    } const bands[] = {{0.0f, 331},  {2.9f, 331},  {3.0f, 316}, {8.0f, 301},
                       {13.0f, 271}, {20.0f, 271}, {20.5f, 286}};
    for (const Band& b : bands) {
        Yard().m_shipyard.experience = b.experience;
        EXPECT_EQ(Yard().GetRepairCost(ship), b.cost) << b.experience;
    }

    // A ship without maximum hull costs nothing; a convoy costs the sum of its members.
    Ship(ship).m_maxHull = 0;
    EXPECT_EQ(Yard().GetRepairCost(ship), 0);
    Ship(ship).m_maxHull = 2800;
    const uint16_t other = Docked(kPlayer, kTown);
    AddConvoy(kPlayer, kTown, {ship, other});
    EXPECT_EQ(Yard().GetRepairCostOfGroup(other), Yard().GetRepairCost(ship) + Yard().GetRepairCost(other));
}

TEST_F(ShipyardTest, RepairDaysByWorkersAndOverAConvoy) {
    const uint16_t ship = Docked(kPlayer, kTown);
    Ship(ship).m_maxHull = 10000;
    Ship(ship).m_hull = 10000 - 4200;
    struct Case {
        uint16_t workers;
        int32_t days;
    } const cases[] = {{0, 7}, {5, 7}, {6, 7}, {7, 6}, {42, 1}};
    for (const Case& c : cases) {
        SetWorkers(kTown, c.workers);
        EXPECT_EQ(Yard().GetShipRepairDays(ship), c.days) << c.workers;
    }

    // The convoy takes as long as its worst member; one day less while the town's day is still
    // to come (ticks before 8 x 3 + 7 of the day).
    SetWorkers(kTown, 7);
    const uint16_t worse = Docked(kPlayer, kTown);
    Ship(worse).m_hull = 10000 - 7000;
    AddConvoy(kPlayer, kTown, {ship, worse});
    g_World.m_tick = 50 * 256 + 31;
    EXPECT_EQ(Yard().GetRepairDays(ship, false), 10);
    g_World.m_tick = 50 * 256 + 30;
    EXPECT_EQ(Yard().GetRepairDays(ship, false), 9);
    EXPECT_EQ(Yard().GetRepairDays(ship, true), 10);
}

TEST_F(ShipyardTest, BuildQueueCompletionOfThreeShipsOnTheStocks) {
    Stocked(kPlayer, 100);
    SetWorkers(kTown, 10);  // 1,000 points a day
    const uint16_t a = Order(kPlayer, SHIP_SNAIKKA), b = Order(kPlayer, SHIP_SNAIKKA),
                   c = Order(kPlayer, SHIP_SNAIKKA);
    ASSERT_NE(c, kNone16);
    ASSERT_EQ(Ship(a).m_maxHull, 42000);
    Ship(a).m_hull = 10000;
    Ship(b).m_hull = -5;  // counted as 0
    const uint32_t today = 100 * 256;
    g_World.m_tick = today + 200;  // the town's day has run
    // a: 32 days of work; b: 28 days' delay and 74 days; c: 56 days' delay and 116 days.
    EXPECT_EQ(Yard().GetBuildQueueInfo(a), today + 32 * 256);
    EXPECT_EQ(Yard().GetBuildQueueInfo(b), today + (28 + 74) * 256);
    EXPECT_EQ(Yard().GetBuildQueueInfo(c), today + (56 + 116) * 256);
    // The whole list ends with its last ship; an empty list gives 0.
    EXPECT_EQ(Yard().GetBuildQueueInfo(CTown::kWholeBuildList), today + (56 + 116) * 256);
    EXPECT_EQ(g_Towns[kNear].GetBuildQueueInfo(CTown::kWholeBuildList), 0u);
    EXPECT_EQ(Ship(b).m_hull, -5);  // the question changes no ship
    g_World.m_tick = today + 5;     // the town's day still comes today
    EXPECT_EQ(Yard().GetBuildQueueInfo(a), today + 31 * 256);
    EXPECT_EQ(Yard().GetBuildQueueInfo(Docked(kPlayer, kTown)), 0u);
}

TEST_F(ShipyardTest, ShipyardWithoutWorkersCountsAsOneForOrdersAndTakesNoExtension) {
    Stocked(kPlayer, 100);
    SetWorkers(kTown, 0);
    ShipBuildCostRecord rec;
    ASSERT_TRUE(Yard().GetShipBuildCosts(rec, SHIP_SNAIKKA, kPlayer));
    EXPECT_EQ(rec.days, 15 * 28 + 28);
    const uint16_t ordered = Order(kPlayer, SHIP_SNAIKKA);
    ASSERT_NE(ordered, kNone16);
    g_World.m_tick = 100 * 256 + 200;
    EXPECT_EQ(Yard().GetBuildQueueInfo(ordered), 100 * 256 + (28 + 420) * 256u);

    const uint16_t ship = Docked(kPlayer, kTown);
    ShipExtensionCostRecord ext;
    EXPECT_FALSE(Yard().GetShipUpgradeCosts(ext, ship, 1));
    EXPECT_EQ(ext.days, 0);
    EXPECT_FALSE(g_Fleet.StartShipRepair(ship, 1));
    EXPECT_EQ(Ship(ship).m_level, 0);
}

TEST_F(ShipyardTest, ExtensionLevelsAndMoney) {
    Stocked(kPlayer, 100);
    SetWorkers(kTown, 7);
    Yard().m_shipyard.experience = 10.0f;
    const uint16_t ship = Docked(kPlayer, kTown);  // a crayer: 5 work units a level
    ShipExtensionCostRecord rec;

    // Quality 10 and 5 work units: 2,250, then the repair of the ship.
    ASSERT_TRUE(Yard().GetShipUpgradeCosts(rec, ship, 1));
    EXPECT_EQ(rec.workUnits, 5);
    EXPECT_EQ(rec.money, 2250 + Yard().GetRepairCost(ship));
    EXPECT_EQ(rec.days, (28 * 5 + 6) / 7 + Yard().GetRepairDays(ship, false));
    EXPECT_EQ(rec.capacityAfter, 20000 / 2000 - 5);
    EXPECT_EQ(rec.slotValues[0], 4);
    EXPECT_EQ(rec.slotValues[1], 0);

    // At level 1, two levels asked give one; at level 2 the record is cleared.
    Ship(ship).m_level = 1;
    ASSERT_TRUE(Yard().GetShipUpgradeCosts(rec, ship, 2));
    EXPECT_EQ(rec.workUnits, 5);
    EXPECT_EQ(rec.taken[0], 3);
    EXPECT_EQ(rec.slotValues[0], 2);
    EXPECT_EQ(rec.slotValues[1], 4);
    Ship(ship).m_level = 2;
    EXPECT_FALSE(Yard().GetShipUpgradeCosts(rec, ship, 1));
    EXPECT_EQ(rec.money, 0);
    EXPECT_EQ(rec.workUnits, 0);
    EXPECT_EQ(rec.slotValues[1], 0);

    // Too poor for it: the record holds the figures, the answer is no.
    Ship(ship).m_level = 0;
    Trader(kPlayer).m_money = 2000;
    EXPECT_FALSE(Yard().GetShipUpgradeCosts(rec, ship, 1));
    EXPECT_EQ(rec.workUnits, 5);
}

TEST_F(ShipyardTest, SmithCountsAndPricesOverTheFiveDayCycle) {
    CTown& town = Yard();
    town.m_smithProgress[2] = 2500;  // toward a large catapult (2,000 a piece)
    town.m_goods.m_shipWeapons[2] = 1;
    EXPECT_EQ(town.GetShipWeaponCount(2), 2);
    EXPECT_EQ(town.GetShipWeaponCount(6), 0);
    EXPECT_EQ(town.GetShipWeaponPrice(6), 0u);

    // Town 3: (3 + day) mod 5 steps of 3 on 163 x the factor.
    const uint32_t kind0[5] = {335, 338, 326, 329, 332};
    const uint32_t kind5[5] = {2291, 2294, 2282, 2285, 2288};
    for (uint16_t day = 0; day < 5; ++day) {
        g_World.m_dayOfYear = day;
        EXPECT_EQ(town.GetShipWeaponPrice(0), kind0[day]) << day;
        EXPECT_EQ(town.GetShipWeaponPrice(5), kind5[day]) << day;
    }
}

}  // namespace
