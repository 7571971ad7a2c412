// The fleet's answers to the windows: which ships of a trader lie in a town, and the figures of
// an owner's ships.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "fleet/Fleet.h"
#include "session/SimulationState.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

constexpr uint8_t kTown = 6;

class FleetQueries : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSimulation();
        ASSERT_EQ(g_World.AddTrader(kTown, 0, 0, 0), 0);
    }
    void TearDown() override { ResetSimulation(); }

    // A crayer of trader 0 lying in the town, appended to the owner list.
    CShip& Ship(uint16_t& index, int kind = NEW_SHIP_IN_PORT, uint8_t town = kTown) {
        CShip* ship = g_Fleet.CreateShip(index, town, kind);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = 0;
        ship->m_class = SHIP_CRAYER;
        ship->m_capacity = 4000;
        ship->m_maxHull = 1000;
        ship->m_hull = 1000;
        uint16_t* link = &g_World.GetTrader(0)->m_firstShip;
        while (*link != kNone16)
            link = &g_Fleet.m_ships[*link].m_nextOfOwner;
        *link = index;
        return g_Fleet.m_ships[index];
    }
    // Crew, captain and three bombardments: enough to lead a convoy.
    static void FitToLead(CShip& s) {
        s.m_capacity = 20000;
        s.m_crew = 20;
        s.m_captain = g_Fleet.CreateCaptain(1);
        for (int slot = 0; slot < 6; slot += 2) {
            s.m_weaponSlots[slot] = 4;
            s.m_weaponSlots[slot + 1] = kSlotHeavySecondHalf;
        }
        s.UpdateLoad();
    }
};

// One ship of each sort, all of trader 0 in the town:
//   a: empty, no captain, full hull          b: damaged, with captain, level 2
//   c: on its automatic route                d: a cog in state 1, hold full
//   e: fit to lead a convoy                   f: lying in another town
TEST_F(FleetQueries, ListsTheTradersShipsInTheTownByKind) {
    uint16_t a, b, c, d, e, f;
    Ship(a);
    CShip& sb = Ship(b);
    sb.m_hull = 200;
    sb.m_level = 2;
    sb.m_captain = g_Fleet.CreateCaptain(1);
    Ship(c).m_flags = SHIP_AUTO_ROUTE;
    CShip& sd = Ship(d);
    sd.m_class = SHIP_COG;
    sd.m_state = 1;
    sd.m_cargo[GOOD_TIMBER] = 4000;
    CShip& se = Ship(e);
    FitToLead(se);
    ASSERT_TRUE(se.CanLeadConvoy());
    const int32_t strength = se.m_weaponStrength;
    Ship(f, NEW_SHIP_IN_PORT, kTown + 1);
    g_World.GetTrader(0)->m_guildMask = 1u << kTown;

    struct Case {
        int kind;
        int32_t minStrength;
        std::vector<uint16_t> listed;
    };
    const Case cases[] = {
        {0, 0, {a, b, d, e}},         {1, 0, {b}},        {2, 0, {a, d, e}},     {3, 0, {a, c, d}},
        {4, 0, {a, b, c, e}},         {5, 0, {a, c, d}},  {6, 0, {a, b, d, e}},  {7, 0, {a, b, d, e}},
        {8, 0, {a, b, e, e}},  // e once for its room and once as a possible escort
        {8, strength + 1, {a, b, e}}, {9, strength, {e}}, {9, strength + 1, {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(g_Fleet.ListTraderShipsInTown(0, kTown, k.kind, k.minStrength), k.listed) << k.kind;

    g_World.GetTrader(0)->m_guildMask = 1u << (kTown + 1);
    EXPECT_TRUE(g_Fleet.ListTraderShipsInTown(0, kTown, 6, 0).empty()) << "town outside the mask";
    EXPECT_TRUE(g_Fleet.ListTraderShipsInTown(1, kTown, 0, 0).empty()) << "no such trader";
    EXPECT_TRUE(g_Fleet.ListTraderShipsInTown(0, kTown, 10, 0).empty()) << "no such kind";
}

// Many ships that are both roomy and escorts: the list grows with what it names.
TEST_F(FleetQueries, KindEightListsBeyondTheShipCount) {
    std::vector<uint16_t> ships;
    for (int i = 0; i < 70; ++i) {
        uint16_t index;
        FitToLead(Ship(index));
        ships.push_back(index);
    }
    const std::vector<uint16_t> listed = g_Fleet.ListTraderShipsInTown(0, kTown, 8, 0);
    ASSERT_GT(listed.size(), g_Fleet.GetShipCapacity());
    std::vector<uint16_t> twice = ships;
    twice.insert(twice.end(), ships.begin(), ships.end());
    EXPECT_EQ(listed, twice);
}

TEST_F(FleetQueries, ChainStatsCountNeitherShipsUnderConstructionNorSunkOnes) {
    uint16_t a, b;
    Ship(a, NEW_SHIP_UNDER_CONSTRUCTION).m_crew = 7;
    Ship(b, NEW_SHIP_UNDER_CONSTRUCTION).m_voyageCount = 3;
    const ShipChainStats none = g_Fleet.SumShipChainStats(a);
    EXPECT_EQ(none.withCaptain, 0);
    EXPECT_EQ(none.averageLoad, 0);
    EXPECT_EQ(none.hullPercent, 0);
    EXPECT_EQ(none.crew, 0);

    // Sailed twice with 1000 units in all, never sailed, and sunk (not counted).
    uint16_t c, d, e;
    CShip& sailed = Ship(c);
    sailed.m_shippedCargoSum = 1000.0f;
    sailed.m_voyageCount = 2;
    sailed.m_hull = 500;
    sailed.m_crew = 12;
    sailed.m_captain = g_Fleet.CreateCaptain(1);
    CShip& idle = Ship(d);
    idle.m_crew = 8;
    CShip& sunk = Ship(e);
    sunk.m_state = 15;
    sunk.m_crew = 99;
    const ShipChainStats stats = g_Fleet.SumShipChainStats(a);
    EXPECT_EQ(stats.withCaptain, 1);
    EXPECT_EQ(stats.averageLoad, (50000 + 0) / 2) << "the ship that never sailed counts 0";
    EXPECT_EQ(stats.hullPercent, 1500 / 20);
    EXPECT_EQ(stats.crew, 20);
}

// The goods under way are counted again from the sea list and the convoys at sea; whatever the
// table held before is gone.
TEST_F(FleetQueries, GoodsInTransitAreRecountedFromWhatSails) {
    g_GoodsEnRoute[9][GOOD_BEER] = 777;
    auto sailing = [](uint8_t dest, int32_t fish) {
        uint16_t i;
        CShip& s = *g_Fleet.CreateShip(i, 0, NEW_SHIP_PIRATE);
        s.m_state = kShipStateAtSea;
        s.m_destTown = dest;
        s.m_cargo[GOOD_FISH] = fish;
        return i;
    };
    // Single ships at sea: one bound for town 4, one for a free point.
    for (uint16_t i : {sailing(4, 2000), sailing(kNone8, 8000)}) {
        g_Fleet.m_ships[i].m_nextInList = g_Fleet.m_seaListHead;
        g_Fleet.m_seaListHead = i;
    }
    // Convoys to town 4: one at sea with two members, one still in port.
    for (uint16_t state : {uint16_t{kShipStateAtSea}, uint16_t{0}}) {
        const uint16_t c = g_Fleet.TakeConvoyEntry();
        CConvoy& convoy = g_Fleet.m_convoys[c];
        convoy.m_state = state;
        convoy.m_destTown = 4;
        convoy.m_firstMember = sailing(4, 400);
        g_Fleet.m_ships[convoy.m_firstMember].m_nextInList = sailing(4, 600);
        convoy.m_next = g_Fleet.m_convoyListHead;
        g_Fleet.m_convoyListHead = c;
    }
    g_Fleet.RecountGoodsInTransit();
    EXPECT_EQ(g_GoodsEnRoute[4][GOOD_FISH], 2000 + 400 + 600);
    EXPECT_EQ(g_GoodsEnRoute[9][GOOD_BEER], 0);
}

}  // namespace
