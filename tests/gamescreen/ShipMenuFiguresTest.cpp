// The ship menu's figures: the error foreign figures carry, the gun rating and value stack
// counts, the status texts by state, the travel days, and the condition of a ship without a
// maximum hull. A small world: the local player (trader 0), a computer trader (trader 1).
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "common/GameTime.h"
#include "fleet/Fleet.h"
#include "fleet/RoutePointList.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/SideMenuShip.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/TownNames.h"
#include "world/World.h"

namespace {

class ShipMenuFigures : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSimulation();
        ASSERT_EQ(g_World.AddTrader(0, 0, 0, 0), 0);
        ASSERT_EQ(g_World.AddTrader(1, 1, 0, 0), 1);
        g_GameSession.m_currentPlayer = 0;
    }
    void TearDown() override {
        g_GameSession.m_currentPlayer = kNoPlayer;
        ResetSimulation();
    }

    // A ship of the owner; ships are made until one has the wanted pool index.
    static CShip& ShipAt(uint16_t wanted, uint8_t owner) {
        uint16_t index = kNone16;
        CShip* ship = nullptr;
        do {
            ship = g_Fleet.CreateShip(index, 0, NEW_SHIP_IN_PORT);
        } while (ship && index < wanted);
        EXPECT_EQ(index, wanted);
        ship = g_Fleet.GetShip(wanted);
        ship->m_owner = owner;
        return *ship;
    }

    static void Select(CSideMenu_Ship& menu, uint16_t ship, ShipMenuView view) {
        ShipSelection selection{{ship}, 0};
        menu.SetSelection(&selection);
        menu.m_view = view;
    }

    CSideMenu_Ship m_menu;
};

TEST_F(ShipMenuFigures, ForeignFiguresDeviateByTheirIndexAndOwnOnesNever) {
    struct Case {
        uint16_t index;
        uint8_t owner;
        int32_t strength;
        uint16_t crew;
        int32_t load;
        int32_t shownStrength;
        uint32_t shownCrew;
        uint32_t shownLoad;
        const char* what;
    };
    // Capacity 20000 and a maximum crew of at least 20 for every ship made here.
    const Case cases[] = {
        // Index 10: strength percentage 0; crew (10 mod 40) - 20 = -10; load (10 mod 70) - 35 = -25.
        {10, 1, 100, 10, 4000, 100, 11, 5000, "index 10 shows the strength exactly"},
        // Index 0: -10 % on strength (10 % high), -20 % on crew, -35 % on the barrels.
        {0, 1, 100, 10, 4000, 110, 12, 5400, "index 0 shows them 10 % high"},
        // Index 30: strength percentage 0; a crew of 0 is never shown as 0.
        {30, 1, 50, 0, 0, 50, 1, 0, "a crew of 0 shows as 1"},
        // A load past the capacity once deviated stops at the capacity; the whole part of a
        // negative fraction is -1, so one sailor shows as two.
        {0, 1, 0, 1, 19000, 0, 2, 20000, "the load is clamped to the capacity"},
        // Large values: value x 65536 x p passes 32 bits; the 64-bit result is exact.
        {0, 1, 1000000, 10, 0, 1100000, 12, 0, "a large strength deviates without overflow"},
        {0, 0, 100, 10, 4000, 100, 10, 4000, "the local player's ship is shown exactly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSimulation();
        ASSERT_EQ(g_World.AddTrader(0, 0, 0, 0), 0);
        ASSERT_EQ(g_World.AddTrader(1, 1, 0, 0), 1);
        CShip& ship = ShipAt(c.index, c.owner);
        ship.m_capacity = 20000;
        ship.m_weaponStrength = c.strength;
        ship.m_crew = c.crew;
        ship.m_cargoLoad = c.load;
        ship.m_extraWeight = 401;
        ShipInfo info;
        m_menu.FillShipInfo(&info, c.index);
        EXPECT_EQ(info.gunStrength, c.shownStrength);
        EXPECT_EQ(info.crew, c.shownCrew);
        EXPECT_EQ(info.goodsLoad, c.shownLoad);
        EXPECT_EQ(info.extraLoad, 600u) << "rounded up to whole barrels";
        EXPECT_EQ(info.ship, c.index);
    }
}

TEST_F(ShipMenuFigures, ConditionDeviatesWithinZeroToAHundred) {
    EXPECT_EQ(CSideMenu_Ship::DeviateCondition(50, 10), 50);
    EXPECT_EQ(CSideMenu_Ship::DeviateCondition(50, 0), 55);
    EXPECT_EQ(CSideMenu_Ship::DeviateCondition(100, 0), 100) << "never above 100";
    EXPECT_EQ(CSideMenu_Ship::DeviateCondition(0, 19), 0);
    // The same value always deviates the same way, and the 64-bit amount equals the 32-bit one
    // wherever that did not overflow.
    EXPECT_EQ(CSideMenu_Ship::DeviationOf(999, -10), -100);
    EXPECT_EQ(CSideMenu_Ship::DeviationOf(INT32_MAX, -35), -751619277);
}

TEST_F(ShipMenuFigures, AShipWithoutMaximumHullHasConditionZero) {
    CShip& ship = ShipAt(0, 0);
    ship.m_maxHull = 0;
    ship.m_hull = 500;
    EXPECT_EQ(CSideMenu_Ship::ConditionOf(ship), 0);
    Select(m_menu, 0, VIEW_OWN_SHIP);
    m_menu.m_condition = 77;
    m_menu.UpdateCondition();
    EXPECT_EQ(m_menu.m_condition, 0);

    ship.m_maxHull = 1000;
    ship.m_hull = 999;
    m_menu.UpdateCondition();
    EXPECT_EQ(m_menu.m_condition, 99);
}

TEST(ShipMenuRating, BallsByGunStrength) {
    struct Case {
        int32_t strength;
        int32_t large, small;
        bool half;
    };
    const Case cases[] = {
        {0, 0, 0, false},         {-3, 0, 0, false},  // nothing
        {9, 0, 1, false},                             // one small ball
        {1, 0, 1, false},         {8, 0, 1, false},   // below 9 drawn as 9
        {10, 0, 2, false},        {11, 0, 2, true},   {12, 0, 3, false},
        {420, 4, 4, true},        {421, 5, 0, false},  // five large balls and nothing more
        {INT32_MAX, 5, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strength);
        const CSideMenu_Ship::RatingBalls balls = CSideMenu_Ship::RatingOf(c.strength);
        EXPECT_EQ(balls.large, c.large);
        EXPECT_EQ(balls.small, c.small);
        EXPECT_EQ(balls.half, c.half);
    }
}

TEST(ShipMenuValueStack, IconsByValue) {
    const std::pair<uint32_t, int32_t> cases[] = {
        {0, 0},     {1, 1},     {3249, 1},  {3250, 2},   {9250, 3},   {63249, 5},
        {63250, 6}, {93258, 6}, {93259, 7}, {129249, 7}, {129250, 8}, {UINT32_MAX, 8},
    };
    for (const auto& [value, count] : cases)
        EXPECT_EQ(CSideMenu_Ship::ValueStackCount(value), count) << value;
}

TEST_F(ShipMenuFigures, StatusTextsByState) {
    CShip& ship = ShipAt(0, 0);
    CShip& leader = ShipAt(1, 0);
    RoutePointList route;
    ship.m_currentTown = 3;
    ship.m_destTown = 5;
    m_menu.m_repairDays = 4;
    m_menu.m_travelDays = 1;
    struct Case {
        uint16_t state;
        bool course;
        int32_t speed;
        uint8_t dest;
        std::string place;
        std::string days;
        CPackedTexture* icon;
    };
    CPackedTexture repair, sailing, anchor, sunken;
    CPackedTexture status[kShipStatusTextureCount];
    CPackedTexture* saved[kShipStatusTextureCount];
    for (int32_t i = 0; i < kShipStatusTextureCount; ++i) {
        saved[i] = g_ShipStatusTextures[i];
        g_ShipStatusTextures[i] = &status[i];
    }
    m_menu.m_layout.repairTex = &repair;
    m_menu.m_layout.sailingTex = &sailing;
    m_menu.m_layout.anchorTex = &anchor;
    m_menu.m_layout.sunkenTex = &sunken;
    const std::string town3 = GetTownName(3);
    const std::string town5 = GetTownName(5);
    const Case cases[] = {
        {0, false, 0, 5, town3, "", &anchor},
        {6, false, 0, 5, town3, "4 days", &repair},
        {7, false, 0, 5, town3, "4 days", g_ShipStatusTextures[5]},
        {9, false, 0, 5, town3, "", g_ShipStatusTextures[6]},
        {10, false, 0, 5, "Auction", "", g_ShipStatusTextures[4]},
        {11, false, 0, 5, "Offered", "", g_ShipStatusTextures[3]},
        {13, false, 10, 5, "at sea", "", &anchor},
        {13, true, 10, 5, town5, "1 day", &sailing},
        {14, true, 0, 5, town5, "", &sailing},  // not moving: no days
        {2, false, 10, 5, town5, "1 day", &sailing},
        {16, false, 10, 200, "at sea", "1 day", &sailing},
        {15, false, 0, 5, "Sunk", "", &sunken},
        {17, false, 0, 5, "Expedition", "", &sailing},
        {18, false, 0, 5, "Sea battle", "", &sailing},
        {12, false, 0, 5, town3, "", &anchor},
        {20, false, 0, 5, "", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << (c.course ? " with course" : ""));
        ship.m_state = c.state;
        ship.m_route = c.course ? &route : nullptr;
        ship.m_speedFigure = c.speed;
        ship.m_destTown = c.dest;
        std::string place = "x";
        std::string days = "x";
        CPackedTexture* icon = &repair;
        m_menu.GetStatusText(&place, &days, &icon, ship);
        EXPECT_EQ(place, c.place);
        EXPECT_EQ(days, c.days);
        EXPECT_EQ(icon, c.icon);
    }
    // A convoy member at sea follows its leader's course.
    const uint16_t convoy = g_Fleet.TakeConvoyEntry();
    g_Fleet.m_convoys[convoy].m_state = 0;
    g_Fleet.m_convoys[convoy].m_leader = 1;
    ship.m_convoy = convoy;
    ship.m_state = 13;
    ship.m_route = nullptr;
    leader.m_route = &route;
    std::string place;
    std::string days;
    CPackedTexture* icon = nullptr;
    m_menu.GetStatusText(&place, &days, &icon, ship);
    EXPECT_EQ(place, town5);
    EXPECT_EQ(icon, &sailing);
    ship.m_route = leader.m_route = nullptr;
    for (int32_t i = 0; i < kShipStatusTextureCount; ++i)
        g_ShipStatusTextures[i] = saved[i];
}

TEST_F(ShipMenuFigures, TravelDaysCountFromTheStartOfToday) {
    CShip& ship = ShipAt(0, 0);
    Select(m_menu, 0, VIEW_OWN_SHIP);
    g_World.m_tick = 10 * kTicksPerDay + 200;
    struct Case {
        uint16_t state;
        uint32_t arrival;
        int32_t days;
    };
    const Case cases[] = {
        {13, 13 * kTicksPerDay + 10, 3},
        {2, 11 * kTicksPerDay, 1},
        {14, 10 * kTicksPerDay + 100, 0},  // later today
        {3, 9 * kTicksPerDay, 0},          // past
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrival);
        ship.m_state = c.state;
        ship.m_arrivalTick = c.arrival;
        m_menu.m_travelDays = -1;
        m_menu.UpdateTravelDays();
        EXPECT_EQ(m_menu.m_travelDays, c.days);
    }
    // Other states leave the days as they are.
    ship.m_state = 0;
    m_menu.m_travelDays = 7;
    m_menu.UpdateTravelDays();
    EXPECT_EQ(m_menu.m_travelDays, 7);
}

TEST_F(ShipMenuFigures, TheOwnShipsCargoTableCountsGoodsPacketsAndTraveller) {
    CShip& ship = ShipAt(0, 0);
    Select(m_menu, 0, VIEW_OWN_SHIP);
    ship.m_cargo[2] = 400;
    ship.m_cargo[21] = 30;
    ship.m_changeFlags = 0;
    m_menu.m_goodsRows = -1;
    m_menu.UpdateGoodsTable();
    EXPECT_EQ(m_menu.m_goodsRows, 2);
    EXPECT_EQ(m_menu.m_goodsAmount[2], 400);

    // Without a recount or a cargo change the cache stays.
    ship.m_travellerFlag = 1;
    ship.m_passengerLoads = 2;
    m_menu.UpdateGoodsTable();
    EXPECT_EQ(m_menu.m_goodsRows, 2);
    ship.m_changeFlags = SHIP_CHANGED_CARGO;
    m_menu.UpdateGoodsTable();
    EXPECT_EQ(m_menu.m_goodsRows, 4);
}

TEST_F(ShipMenuFigures, ConvoyGoodsAverageTheMembersPricesByAmount) {
    CShip& a = ShipAt(0, 0);
    CShip& b = ShipAt(1, 0);
    CShip& other = ShipAt(2, 1);
    a.m_cargo[3] = 200;
    a.m_avgPrice[3] = 1.0f;  // 200 a barrel
    b.m_cargo[3] = 600;
    b.m_avgPrice[3] = 2.0f;  // 400 a barrel
    b.m_cargo[0] = 2000;
    b.m_avgPrice[0] = 0.5f;
    other.m_cargo[5] = 2000;  // another owner's: not counted
    ShipSelection selection{{0, 1, 2}, SEL_CONVOY};
    m_menu.SetSelection(&selection);
    m_menu.m_view = VIEW_OWN_CONVOY;
    m_menu.m_goodsRows = -1;
    m_menu.UpdateConvoyGoods(0);
    EXPECT_EQ(m_menu.m_goodsRows, 2);
    EXPECT_EQ(m_menu.m_goodsAmount[3], 800);
    EXPECT_EQ(m_menu.m_goodsPrice[3], 350);
    EXPECT_EQ(m_menu.m_goodsPrice[0], 1000);
    EXPECT_EQ(m_menu.m_goodsAmount[5], 0);
    EXPECT_EQ(m_menu.m_sumGoods, 2800u);
}

}  // namespace
