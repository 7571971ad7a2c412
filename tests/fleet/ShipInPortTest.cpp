// A computer trader's ship lying in a town: where it goes next, what it buys and sells, whom it
// hires.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "session/SimulationState.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

constexpr uint8_t kHome = 0;

class ShipInPort : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSimulation();
        g_World.m_tick = 0x12345;
        m_trader = g_World.AddTrader(kHome, 1, 0, kCaution);
        ASSERT_LT(m_trader, g_World.GetTraderCount());
    }
    void TearDown() override { ResetSimulation(); }

    // A seaworthy cog of the trader lying in the town, empty.
    CShip& Cog(uint8_t town) {
        CShip* ship = g_Fleet.CreateShip(m_ship, town, NEW_SHIP_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = static_cast<uint8_t>(m_trader);
        g_World.GetTrader(m_trader)->m_firstShip = m_ship;
        ship->m_class = SHIP_COG;
        ship->m_capacity = 8000;
        ship->m_maxHull = 1000;
        ship->m_hull = 1000;
        ship->m_crew = static_cast<uint16_t>(g_MinCrewByClass[SHIP_COG]);
        ship->m_readiness = 0x300;
        ship->m_homeTown = kHome;
        return *ship;
    }
    CTrader& Trader() { return *g_World.GetTrader(m_trader); }

    static constexpr uint8_t kCaution = 64;  // the shipyard line is 448/512 of the hull
    uint16_t m_trader = kNone16;
    uint16_t m_ship = kNone16;
};

// Back from a trip to town 3, the ship sells there and heads home; right after its arrival a
// worn hull sends it to the shipyard, later in the same town it only waits.
TEST_F(ShipInPort, JustArrivedWornShipGoesToTheShipyardOnce) {
    struct Case {
        int32_t hull;
        uint16_t state;
    };
    const Case cases[] = {{874, 4}, {875, 1}};  // 448 x 1000 / 512 = 875
    for (const Case& c : cases) {
        SetUp();
        CShip& ship = Cog(3);
        ship.m_originTown = 2;
        ship.m_finalDest = 3;
        ship.m_hull = c.hull;
        ship.DecideInPort();
        EXPECT_EQ(ship.m_state, c.state) << c.hull;
        EXPECT_EQ(ship.m_originTown, 3);
        EXPECT_EQ(ship.m_finalDest, kHome) << "the trip ends: the target becomes home";
        if (c.state == 4) {
            EXPECT_EQ(ship.m_destTown, 3);
            EXPECT_EQ(ship.m_stateTimer, 0);
            ship.m_state = 0;
            ship.m_destTown = 3;
            ship.DecideInPort();
            EXPECT_EQ(ship.m_state, 1) << "no second shipyard test in the same town";
        }
        EXPECT_EQ(ship.m_stateTimer, kCaution + 64);
        TearDown();
    }
}

// Leaving home for target 5 by way of destination 11: with at most a quarter of the hold free
// after buying for the target it sails straight there.
TEST_F(ShipInPort, LeavingShipSailsToTheTargetWhenAtMostAQuarterIsFree) {
    struct Case {
        int32_t cargo;
        uint8_t dest;
    };
    const Case cases[] = {{6000, 5}, {5800, 11}};  // free 2000 = 8000 >> 2, then 2200
    for (const Case& c : cases) {
        SetUp();
        CShip& ship = Cog(kHome);
        ship.m_originTown = kHome;
        ship.m_destTown = 11;
        ship.m_finalDest = 5;
        ship.m_cargo[GOOD_SALT] = c.cargo;
        ASSERT_TRUE(ship.IsSeaworthy());
        ship.DecideInPort();
        EXPECT_EQ(ship.m_state, 2) << c.cargo;
        EXPECT_EQ(ship.m_destTown, c.dest) << c.cargo;
        TearDown();
    }
}

// Missing sailors come from the town's beggars, but the last beggar always stays.
TEST_F(ShipInPort, HiringNeverTakesTheLastBeggar) {
    struct Case {
        int32_t beggars;
        int32_t hired;
    };
    const int32_t need = g_MinCrewByClass[SHIP_COG];
    const Case cases[] = {{0, 0}, {1, 0}, {4, 3}, {need + 1, need}, {500, need}};
    for (const Case& c : cases) {
        SetUp();
        CShip& ship = Cog(7);
        ship.m_crew = 0;
        CTown& town = g_Towns[7];
        town.m_citizens[CITIZENS_BEGGARS] = c.beggars;
        town.m_population = 1000;
        ship.PrepareOrWait();
        EXPECT_EQ(ship.m_crew, c.hired) << c.beggars;
        EXPECT_EQ(town.m_citizens[CITIZENS_BEGGARS], c.beggars - c.hired);
        EXPECT_EQ(town.m_population, 1000 - c.hired);
        TearDown();
    }
}

// A ship fitted for fighting hires toward its crew room in the destination; one beggar stays.
TEST_F(ShipInPort, FittedShipHiresFromTheDestinationKeepingOneBeggar) {
    CShip& ship = Cog(7);
    ship.m_flags = SHIP_FITTED_TO_FIGHT;
    ship.m_crew = 0;
    ship.m_destTown = 9;
    g_Towns[9].m_citizens[CITIZENS_BEGGARS] = 6;
    g_Towns[9].m_population = 100;
    g_Towns[7].m_citizens[CITIZENS_BEGGARS] = 50;
    ship.HireCrew();
    EXPECT_EQ(g_Towns[9].m_citizens[CITIZENS_BEGGARS], 1);
    EXPECT_EQ(g_Towns[9].m_population, 95);
    EXPECT_EQ(g_Towns[7].m_citizens[CITIZENS_BEGGARS], 50);
    EXPECT_EQ(ship.m_crew, g_MinCrewByClass[SHIP_COG]) << "raised to the minimum crew";
}

// Weapons go in from the heaviest kind down: a heavy one needs a pair of empty slots, a light
// one takes a lone slot first. Swords arm the crew as far as the stock goes, in whole tens.
TEST_F(ShipInPort, ArmingFillsSlotsByKindAndArmsTheCrewFromTheSwordStock) {
    CShip& ship = Cog(3);
    const uint8_t slots[6] = {kSlotEmpty, kSlotEmpty, kSlotEmpty, kSlotNone, kSlotEmpty, 5};
    std::copy(std::begin(slots), std::end(slots), ship.m_weaponSlots);
    ship.m_crew = 20;
    uint16_t weapons[kShipWeaponKinds] = {1, 0, 0, 0, 2, 2};  // kind 4 heavy, 5 and 0 light
    g_Towns[3].m_goods.m_stock[GOOD_SWORD] = 155;
    ship.Arm(weapons);
    const uint8_t armed[6] = {5, 0, 5, kSlotNone, kSlotEmpty, 5};
    EXPECT_TRUE(std::equal(std::begin(armed), std::end(armed), ship.m_weaponSlots));
    EXPECT_EQ(weapons[4], 2) << "no pair of empty slots left for the heavy ones";
    EXPECT_EQ(weapons[5], 0);
    EXPECT_EQ(weapons[0], 0);
    EXPECT_EQ(ship.m_armedCrew, 15);
    EXPECT_EQ(g_Towns[3].m_goods.m_stock[GOOD_SWORD], 5);

    g_Towns[3].m_goods.m_stock[GOOD_SWORD] = 250;
    ship.Arm(weapons);
    EXPECT_EQ(ship.m_armedCrew, 20);
    EXPECT_EQ(g_Towns[3].m_goods.m_stock[GOOD_SWORD], 200);

    // A snaikka carries no ship weapons and is no longer fitted to fight.
    CShip& small = Cog(3);
    small.m_class = SHIP_SNAIKKA;
    small.m_flags = SHIP_FITTED_TO_FIGHT;
    small.m_weaponSlots[0] = kSlotEmpty;
    small.Arm(weapons);
    EXPECT_EQ(small.m_weaponSlots[0], kSlotEmpty);
    EXPECT_EQ(small.m_flags, 0);
}

// The home office first takes what it lacks below its keep amount; the rest is sold, the owner
// receiving 6/5 of the revenue and the books and the trip result the revenue itself.
TEST_F(ShipInPort, SellAllCargoFillsTheHomeOfficeThenPaysSixFifths) {
    CShip& ship = Cog(4);
    ship.m_cargo[GOOD_GRAIN] = 10000;
    ship.m_avgPrice[GOOD_GRAIN] = 0.1f;
    CKontor* office = g_World.FindKontor(m_trader, kHome, true);
    ASSERT_NE(office, nullptr);
    office->m_keepAmount[GOOD_GRAIN] = 6000;
    office->m_goods.m_stock[GOOD_GRAIN] = 2000;
    g_Towns[4].m_goods.m_stock[GOOD_GRAIN] = 3000;
    g_Towns[4].m_thresholds[GOOD_GRAIN][0] = 10000;
    g_Towns[4].m_thresholds[GOOD_GRAIN][1] = 20000;
    g_Towns[4].m_thresholds[GOOD_GRAIN][2] = 30000;
    g_Towns[4].m_thresholds[GOOD_GRAIN][3] = 40000;
    const int32_t revenue = g_PriceTable.GetSaleRevenue(GOOD_GRAIN, 4, 6000);
    ASSERT_GT(revenue, 5);
    const int32_t money = Trader().m_money;

    ship.SellAllCargo();
    EXPECT_EQ(office->m_goods.m_stock[GOOD_GRAIN], 6000);
    EXPECT_EQ(ship.m_cargo[GOOD_GRAIN], 0);
    EXPECT_EQ(g_Towns[4].m_goods.m_stock[GOOD_GRAIN], 9000);
    EXPECT_EQ(Trader().m_money - money, revenue * 6 / 5);
    EXPECT_EQ(Trader().m_accounts[CTrader::ACC_AUTO_SALES], revenue);
    EXPECT_EQ(ship.m_tradeBalance, revenue);
}

// A good worth carrying is bought at 5/6 of the town's price, priced at the stock before the
// purchase; the books and the trip result carry the full price.
TEST_F(ShipInPort, BuyGoodsForPaysFiveSixthsOfThePrice) {
    CShip& ship = Cog(2);
    CTown& here = g_Towns[2];
    CTown& there = g_Towns[6];
    here.m_goods.m_stock[GOOD_GRAIN] = 50000;
    const int32_t cheap[4] = {1000, 2000, 3000, 4000};
    const int32_t scarce[4] = {10000, 40000, 60000, 80000};
    for (int k = 0; k < 4; ++k) {
        here.m_thresholds[GOOD_GRAIN][k] = cheap[k];
        there.m_thresholds[GOOD_GRAIN][k] = scarce[k];
    }
    const int32_t cost = g_PriceTable.GetPurchaseCost(GOOD_GRAIN, 2, 8000);
    ASSERT_GT(cost, 5);
    const int32_t money = Trader().m_money;

    ship.BuyGoodsFor(6);
    EXPECT_EQ(ship.m_cargo[GOOD_GRAIN], 8000) << "as much as the hold takes";
    EXPECT_EQ(here.m_goods.m_stock[GOOD_GRAIN], 42000);
    EXPECT_EQ(money - Trader().m_money, cost * 5 / 6);
    EXPECT_EQ(Trader().m_accounts[CTrader::ACC_AUTO_PURCHASES], cost);
    EXPECT_EQ(ship.m_tradeBalance, -cost);
}

// From town 4 to target 1 (49 sixteenths): a stop on the way counts while the two legs are
// shorter than 49 + 49/5 = 58. Town 11 makes 38 + 19 = 57, town 2 makes 20 + 38 = 58.
TEST_F(ShipInPort, WaypointMustBeShorterThanTheDirectWayAndAFifth) {
    struct Case {
        uint32_t mask;
        int32_t population1;
        int32_t population11;
        uint8_t dest;
    };
    const Case cases[] = {
        {1u << 2, 0, 0, 1},                    // exactly the limit: no stop
        {1u << 11, 0, 0, 11},                  // one below: the stop
        {(1u << 1) | (1u << 11), 5, 0, 1},     // the greater score wins
        {(1u << 1) | (1u << 11), 0, 0, 11},    // equal scores: the later town
        {(1u << 1) | (1u << 11), 200, 0, 11},  // 100 + 200 wraps to 44
    };
    for (const Case& c : cases) {
        SetUp();
        CShip& ship = Cog(4);
        ship.m_hull = 100;
        ship.m_finalDest = 1;
        ship.m_destTown = 1;
        g_Towns[1].m_population = c.population1;
        g_Towns[11].m_population = c.population11;
        ship.ChooseWaypoint(c.mask);
        EXPECT_EQ(ship.m_destTown, c.dest) << c.mask << " " << c.population1;
        TearDown();
    }
}

struct Notices : ISessionEvents {
    std::vector<uint32_t> kinds;
    void InterruptForEvent(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t kind, uint32_t) override {
        kinds.push_back(kind);
    }
};

// Docking takes the cargo off the goods under way to the town (never below 0) and tells a
// player whose ship sails on its own that it has arrived.
TEST_F(ShipInPort, DockingSettlesTheGoodsUnderWayAndTellsThePlayer) {
    struct Case {
        uint16_t flags;
        uint16_t convoy;
        bool told;
    };
    const Case cases[] = {{0, kNone16, true}, {SHIP_AUTO_ROUTE, kNone16, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SetUp();
        Notices notices;
        LinkSession(nullptr, &notices);
        g_World.GetTrader(m_trader)->m_flags = 0;
        CShip& ship = Cog(8);
        ship.m_state = 3;
        ship.m_destTown = 8;
        ship.m_flags = c.flags;
        ship.m_convoy = c.convoy;
        ship.m_cargo[GOOD_FISH] = 4000;
        ship.m_cargo[GOOD_WINE] = 600;
        g_GoodsEnRoute[8][GOOD_FISH] = 6000;
        g_GoodsEnRoute[8][GOOD_WINE] = 200;
        ship.Dock();
        EXPECT_EQ(ship.m_state, 0);
        EXPECT_EQ(ship.m_arrivalTick, g_World.GetTick());
        EXPECT_EQ(g_GoodsEnRoute[8][GOOD_FISH], 2000);
        EXPECT_EQ(g_GoodsEnRoute[8][GOOD_WINE], 0);
        EXPECT_EQ(g_Towns[8].m_shipCounter, 1);
        EXPECT_EQ(notices.kinds, c.told ? std::vector<uint32_t>{5} : std::vector<uint32_t>{}) << c.flags;
        LinkSession(nullptr, nullptr);
        TearDown();
    }
}

// Only a player hears of a sunk ship: a letter to the home town with where the ship went down.
TEST_F(ShipInPort, SunkLetterGoesToAPlayerOnly) {
    CShip& ship = Cog(2);
    ship.m_x = 1234 << 16;
    ship.m_y = 567 << 16;
    ship.PostSunkLetter(m_ship);
    EXPECT_EQ(Trader().m_firstLetter, kNone16) << "a computer trader gets no letter";

    Trader().m_flags = 0;
    ship.PostSunkLetter(m_ship);
    const CMessage* letter = g_Letters.GetLetter(Trader().m_firstLetter);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->m_kind, 27);
    EXPECT_EQ(letter->m_subKind, kHome);
    EXPECT_EQ(letter->GetPayloadU16(0), 1234);
    EXPECT_EQ(letter->GetPayloadU16(2), 567);
    EXPECT_EQ(letter->GetPayloadU16(4), m_ship);
}

// A player's ship on its automatic route, lying in town 5. Freed stops on its way are passed
// over; a route whose stops all lie behind it, or have nothing to do, ends with the reason.
TEST_F(ShipInPort, RouteStepPassesFreedStopsAndEndsWithItsReason) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint8_t, uint16_t>> stops;  // town, next
        uint16_t shipStop;
        uint16_t state;
        uint8_t dest;
        std::vector<uint32_t> notices;
    };
    const Case cases[] = {
        {"freed stop, then a stop elsewhere", {{255, 1}, {3, 1}}, 0, 2, 3, {}},
        {"only freed stops", {{255, 0}}, 0, 0, 9, {0}},
        {"no stop", {}, kNone16, 0, 9, {0}},
        {"a ring with no work", {{5, 1}, {8, 0}}, 0, 1, 9, {32}},
    };
    for (const Case& c : cases) {
        SetUp();
        Notices notices;
        LinkSession(nullptr, &notices);
        for (const auto& [town, next] : c.stops) {
            TradeRouteStop& stop = g_TradeRoutePool.m_stops.emplace_back();
            stop.m_town = town;
            stop.m_next = next;
        }
        CShip& ship = Cog(5);
        g_World.GetTrader(m_trader)->m_flags = 0;
        ship.m_flags = SHIP_AUTO_ROUTE;
        ship.m_routeStop = c.shipStop;
        ship.m_originTown = 5;
        ship.m_destTown = 9;
        ship.TradeRouteStep();
        EXPECT_EQ(ship.m_state, c.state) << c.what;
        EXPECT_EQ(ship.m_destTown, c.dest) << c.what;
        EXPECT_EQ(notices.kinds, c.notices) << c.what;
        EXPECT_EQ((ship.m_flags & SHIP_AUTO_ROUTE) == 0, !c.notices.empty()) << c.what;
        LinkSession(nullptr, nullptr);
        TearDown();
    }
}

}  // namespace
