// The fleet tick: readiness in port and at sea, sunk ships of human and computer traders, ships
// that do not belong in the port list, the way to the shipyard's repair list, the local
// player's counts and a town attack that finds no battle slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "FleetTestLists.h"
#include "common/MessageSink.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/FleetCheck.h"
#include "fleet/RoutePointList.h"
#include "fleet/TownChartPoints.h"
#include "session/SimulationState.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

// A battle list that refuses a number of requests, then hands out slot 7.
struct Battles : ISeaBattleListView {
    int refusals = 1000;
    int asked = 0;
    std::vector<std::vector<int>> started;
    int CreateTownAttackBattle() override {
        ++asked;
        return refusals-- > 0 ? -1 : 7;
    }
    void StartTownAttack(int slot, uint16_t leader, uint8_t town) override {
        started.push_back({slot, leader, town});
    }
};

// What the harbour scene of the shown town hears: (kind, ship) with kind 'L'eaving, 'A'rriving
// or 'P'ort.
struct HarbourScene : IHarbourTrafficView {
    std::vector<std::pair<char, uint16_t>> heard;
    void OnShipLeaving(uint16_t ship, int) override { heard.push_back({'L', ship}); }
    void OnShipArriving(uint16_t ship) override { heard.push_back({'A', ship}); }
    void OnShipInPort(uint16_t ship) override { heard.push_back({'P', ship}); }
};

RoutePoint Harbour(int town) { return {g_TownChartPoints[town].harbourX, g_TownChartPoints[town].harbourY}; }

// The fleet tests' world, with the battle list and the harbour scene listening.
class FleetTick : public FleetWorld {
protected:
    void SetUp() override {
        FleetWorld::SetUp();
        Views().seaBattles = &m_battles;
        Views().harbourTraffic = &m_harbour;
    }

    // A ship of the owner at sea on a straight route, at the head of the sea list.
    uint16_t AtSea(uint8_t owner, std::vector<RoutePoint> route, int32_t x, int32_t y) {
        const uint16_t i = InPort(owner, 0);
        g_Fleet.RemoveFromPortList(i);
        CShip& s = g_Fleet.m_ships[i];
        s.m_state = kShipStateAtSea;
        s.m_x = x << 16;
        s.m_y = y << 16;
        if (!route.empty()) {
            s.m_route = new RoutePointList{std::move(route)};
            s.m_routeOwned = 1;
        }
        g_Fleet.PutOnSeaList(i);
        return i;
    }

    Battles m_battles;
    HarbourScene m_harbour;
};

// A computer ship's voyage from town 0 to town 6 (its home), pass by pass. It has just come to
// town 0 and waits there caution + 64 ticks; idle again, it decides to sail; it spends exactly
// 64 passes in the harbour each way, putting to sea on the pass where its timer reads 64. Its
// owner takes no wear (caution 0), so on docking it is sent to the shipyard and queued there.
TEST_F(FleetTick, OneVoyageOfAComputerShip) {
    g_World.GetTrader(kComputer)->m_homeTown = 6;
    const uint16_t i = InPort(kComputer, 0);
    CShip& s = g_Fleet.m_ships[i];
    s.m_homeTown = 6;
    s.m_finalDest = 0;
    s.m_originTown = 5;
    s.m_arrivalTick = g_World.m_tick;
    s.m_readiness = 0x300;  // fit to sail

    // Runs of (state after the pass, number of passes).
    std::vector<std::pair<uint16_t, int>> runs;
    uint16_t timerBeforeSea = 0;
    for (int pass = 0; pass < 5000 && runs.size() < 8; ++pass) {
        const uint16_t before = s.m_state;
        const uint16_t timer = s.m_stateTimer;
        Tick();
        if (before == 2 && s.m_state == kShipStateAtSea)
            timerBeforeSea = timer;
        if (!runs.empty() && runs.back().first == s.m_state)
            ++runs.back().second;
        else
            runs.push_back({s.m_state, 1});
    }
    ASSERT_EQ(runs.size(), 8u);
    const int atSea = runs[3].second;
    EXPECT_GT(atSea, 0);
    EXPECT_EQ(runs, (std::vector<std::pair<uint16_t, int>>{
                        {1, 65}, {0, 1}, {2, 65}, {13, atSea}, {3, 65}, {0, 1}, {4, 1}, {6, 1}}));
    EXPECT_EQ(timerBeforeSea, 64);
    EXPECT_EQ(s.m_currentTown, 6);
    EXPECT_EQ(s.m_originTown, 6);
    EXPECT_EQ(s.m_x >> 16, Harbour(6).x);
    EXPECT_EQ(s.m_voyageCount, 1);
    EXPECT_EQ(g_Towns[6].m_shipCounter, 1);
    EXPECT_EQ(List(g_Towns[6].m_shipyard.repairList), (std::vector<uint16_t>{i}));
    EXPECT_TRUE(List(g_Fleet.m_portListHead).empty());
    ExpectSoundLists();
    EXPECT_EQ(m_harbour.heard, (std::vector<std::pair<char, uint16_t>>{{'L', i}, {'A', i}}));
}

// Readiness in port rises one unit a tick once the ship has lain there 256 ticks, up to 0x700;
// at sea it falls one unit every 32 ticks and stays at level -1. The display hears of a new level.
TEST_F(FleetTick, Readiness) {
    struct Case {
        const char* name;
        bool atSea;
        uint32_t tick;
        uint32_t lainFor;  // ticks since the arrival
        int16_t before;
        int16_t after;
        bool levelChanged;
    };
    const Case cases[] = {
        {"256 ticks in port are not enough", false, 0x10001, 256, 0x0300, 0x0300, false},
        {"after 257 it rises", false, 0x10001, 257, 0x0300, 0x0301, false},
        {"a new level is shown", false, 0x10001, 1000, 0x02FF, 0x0300, true},
        {"the cap is 0x700", false, 0x10001, 1000, 0x06FF, 0x0700, false},
        {"at the cap it stays", false, 0x10001, 1000, 0x0700, 0x0700, false},
        {"at sea between the 32nd ticks", true, 0x10001, 0, 0x0300, 0x0300, false},
        {"at sea on a 32nd tick", true, 0x10020, 0, 0x0300, 0x02FF, true},
        {"a fraction falls without a new level", true, 0x10020, 0, 0x0310, 0x030F, false},
        {"level -1 falls no further", true, 0x10020, 0, static_cast<int16_t>(0xFF00),
         static_cast<int16_t>(0xFFFF), true},
        {"its fraction does", true, 0x10020, 0, static_cast<int16_t>(0xFFFF), static_cast<int16_t>(0xFFFE),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        g_World.m_tick = c.tick;
        const uint16_t i = c.atSea ? AtSea(kHuman, {}, 500, 500) : InPort(kHuman, 0);
        CShip& s = g_Fleet.m_ships[i];
        s.m_arrivalTick = c.tick - c.lainFor;
        s.m_readiness = c.before;
        s.m_changeFlags = 0;
        g_Fleet.Tick(c.tick);
        EXPECT_EQ(s.m_readiness, c.after);
        EXPECT_EQ((s.m_changeFlags & SHIP_CHANGED_READINESS) != 0, c.levelChanged);
    }
}

// A ship sinks when its hull wears down to 0 at sea: the human player's wreck leaves every list
// but stays in state 15 with a notice, the computer's is freed in the same pass. A wreck in
// the port list goes the same ways.
TEST_F(FleetTick, SunkShipsOfHumanAndComputerTraders) {
    g_World.m_tick = 0x10003;  // the next tick wears every player's hull
    const uint16_t human = AtSea(kHuman, {{600, 400}}, 300, 200);
    const uint16_t computer = AtSea(kComputer, {{600, 400}}, 310, 200);
    const uint16_t other = AtSea(kOtherHuman, {{600, 400}}, 320, 200);
    g_Fleet.m_ships[human].m_hull = g_Fleet.m_ships[computer].m_hull = 1;
    g_Fleet.m_ships[human].m_nameIndex = 77;
    g_Fleet.m_ships[human].m_shipsInSight[0] = other;
    const uint16_t humanWreck = InPort(kHuman, 4, 15);
    const uint16_t computerWreck = InPort(kComputer, 4, 15);
    g_Fleet.m_ships[humanWreck].m_x = 5 << 16;

    Tick();
    const CShip& h = g_Fleet.m_ships[human];
    EXPECT_EQ(h.m_state, 15);
    EXPECT_EQ(h.m_hull, 0);
    EXPECT_EQ(h.m_route, nullptr);
    EXPECT_EQ(h.m_shipsInSight[0], kNone16);
    EXPECT_EQ(g_Fleet.m_ships[computer].m_state, kShipStateFree);
    EXPECT_EQ(List(g_Fleet.m_seaListHead), (std::vector<uint16_t>{other}));
    EXPECT_EQ(m_notices.seen, (std::vector<std::vector<uint32_t>>{{kHuman, 0, 300, 200, 22, 77}}));

    const CShip& hw = g_Fleet.m_ships[humanWreck];
    EXPECT_EQ(hw.m_state, 15);
    EXPECT_EQ(hw.m_x, Harbour(4).x << 16);  // put back on its harbour point
    EXPECT_EQ(g_Fleet.m_ships[computerWreck].m_state, kShipStateFree);
    EXPECT_TRUE(List(g_Fleet.m_portListHead).empty());
    ExpectSoundLists();

    // A kept wreck is in no list, so later passes leave it alone.
    Tick();
    EXPECT_EQ(h.m_state, 15);
    EXPECT_EQ(hw.m_state, 15);
}

// A ship in a state that has no business in the port list is freed, and the ship behind it
// is still handled in the same pass.
TEST_F(FleetTick, AShipAtSeaFoundInThePortListIsFreed) {
    const uint16_t behind = InPort(kHuman, 3, 5);
    const uint16_t stray = InPort(kHuman, 3, kShipStateAtSea);
    ASSERT_EQ(List(g_Fleet.m_portListHead), (std::vector<uint16_t>{stray, behind}));
    Tick();
    EXPECT_EQ(g_Fleet.m_ships[stray].m_state, kShipStateFree);
    EXPECT_EQ(g_Fleet.m_ships[behind].m_state, 0);
    EXPECT_EQ(m_harbour.heard, (std::vector<std::pair<char, uint16_t>>{{'P', behind}}));
    EXPECT_EQ(List(g_Fleet.m_portListHead), (std::vector<uint16_t>{behind}));
    ExpectSoundLists();
}

// A ship ordered to the shipyard joins the end of its town's repair list in state 6; a second
// request does not put it there twice.
TEST_F(FleetTick, AShipForRepairJoinsTheEndOfTheRepairList) {
    const uint16_t queued = InPort(kHuman, 6);
    g_Fleet.RemoveFromPortList(queued);
    g_Fleet.m_ships[queued].m_state = 6;
    g_Towns[6].QueueShipForRepair(queued);
    const uint16_t lying = InPort(kComputer, 6);
    const uint16_t ordered = InPort(kHuman, 6, 4);
    g_Fleet.m_ships[ordered].m_stateTimer = 9;

    Tick();
    const CShip& s = g_Fleet.m_ships[ordered];
    EXPECT_EQ(s.m_state, 6);
    EXPECT_EQ(s.m_stateTimer, 0);
    EXPECT_EQ(List(g_Towns[6].m_shipyard.repairList), (std::vector<uint16_t>{queued, ordered}));
    EXPECT_EQ(List(g_Fleet.m_portListHead), (std::vector<uint16_t>{lying}));
    ExpectSoundLists();

    g_Towns[6].QueueShipForRepair(queued);
    g_Towns[6].QueueShipForRepair(ordered);
    EXPECT_EQ(List(g_Towns[6].m_shipyard.repairList), (std::vector<uint16_t>{queued, ordered}));
    ExpectSoundLists();
}

// The four counts of the local player's fleet are rebuilt on every pass: single ships in port
// in states 0..4, 8 and 9, single ships at sea, convoys in port and at sea. Nobody else's count.
TEST_F(FleetTick, TheLocalPlayersCounts) {
    for (uint16_t state : {0, 1, 2, 3, 4, 5, 8, 9, 10})
        InPort(kHuman, 2, state);
    InPort(kComputer, 2, 0);
    AtSea(kHuman, {{900, 900}}, 100, 100);
    AtSea(kHuman, {{900, 900}}, 120, 100);
    AtSea(kOtherHuman, {{900, 900}}, 140, 100);
    // Convoys: the player's in port (state 1) and at sea, and someone else's at sea.
    for (auto [owner, state] : {std::pair{kHuman, 1}, {kHuman, 13}, {kOtherHuman, 13}}) {
        const uint16_t leader = InPort(owner, 2);
        g_Fleet.RemoveFromPortList(leader);
        g_Fleet.m_ships[leader].m_state = static_cast<uint16_t>(state);
        const uint16_t c = g_Fleet.AllocateConvoyFor(g_Fleet.m_convoyListHead, leader);
        ASSERT_NE(c, kNone16);
        g_Fleet.m_convoys[c].m_timer = 5;
        g_Fleet.m_ships[leader].m_stateTimer = 5;
    }
    g_Fleet.m_localCounts[0] = 99;

    Tick();
    EXPECT_EQ(std::vector<uint16_t>(g_Fleet.m_localCounts, g_Fleet.m_localCounts + 4),
              (std::vector<uint16_t>{7, 2, 1, 1}));
    // Counted anew, not added up: the ship for repair has left the port, and the one back
    // from the shipyard (state 5) lies idle now.
    Tick();
    EXPECT_EQ(std::vector<uint16_t>(g_Fleet.m_localCounts, g_Fleet.m_localCounts + 4),
              (std::vector<uint16_t>{7, 2, 1, 1}));
}

// A ship that reaches the town it attacks while every battle slot is taken stays at sea: in
// the sea list and the sea chain, in state 13 with its route, and it asks again on each pass
// until a slot is free. Then it leaves the list and the chain as a one-ship convoy in state 18.
TEST_F(FleetTick, ATownAttackWithoutABattleSlotKeepsItsAttackerAtSea) {
    const RoutePoint h = Harbour(3);
    const uint16_t neighbour = AtSea(kComputer, {{900, 900}}, h.x - 50, h.y);
    const uint16_t attacker = AtSea(kComputer, {{static_cast<int16_t>(h.x - 1), h.y}, h}, h.x - 1, h.y);
    CShip& s = g_Fleet.m_ships[attacker];
    s.m_routeIndex = 1;
    s.m_stepX = 0x10000;
    s.m_attackFlag = 1;
    s.m_destTown = 3;
    s.m_hull = 10000;
    m_battles.refusals = 3;

    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        Tick();
        EXPECT_EQ(m_battles.asked, pass);
        EXPECT_EQ(s.m_state, kShipStateAtSea);
        EXPECT_EQ(s.m_currentTown, kNone8);
        EXPECT_EQ(s.m_convoy, kNone16);
        EXPECT_NE(s.m_route, nullptr);
        EXPECT_EQ(s.m_x >> 16, h.x);
        EXPECT_EQ(List(g_Fleet.m_seaListHead), (std::vector<uint16_t>{attacker, neighbour}));
        EXPECT_EQ(g_Fleet.m_ships[neighbour].m_seaNext, attacker);
        ExpectSoundLists();
    }
    EXPECT_TRUE(m_battles.started.empty());

    Tick();
    EXPECT_EQ(m_battles.started, (std::vector<std::vector<int>>{{7, attacker, 3}}));
    EXPECT_EQ(s.m_state, kShipStateAttackingTown);
    EXPECT_EQ(List(g_Fleet.m_seaListHead), (std::vector<uint16_t>{neighbour}));
    EXPECT_EQ(g_Fleet.m_ships[neighbour].m_seaNext, kNone16);
    const CConvoy* convoy = g_Fleet.GetConvoy(s.m_convoy);
    ASSERT_NE(convoy, nullptr);
    EXPECT_EQ(convoy->m_flags, CONVOY_TEMPORARY | CONVOY_PRIVATE);
    EXPECT_EQ(convoy->m_state, kShipStateAttackingTown);
    EXPECT_EQ(convoy->m_firstMember, attacker);
    EXPECT_EQ(g_Fleet.m_convoyListHead, kNone16);  // held by the battle, in no list
}

// A convoy at the town it attacks waits in the convoy list in state 18, its leader in the sea
// chain, until a battle slot is free; the town is the one kept in its origin field.
TEST_F(FleetTick, AConvoyWaitingForABattleSlot) {
    const uint16_t other = AtSea(kHuman, {{900, 900}}, 100, 100);
    const uint16_t leader = AtSea(kComputer, {}, 300, 100);
    g_Fleet.RemoveFromSeaList(leader);
    g_Fleet.LinkIntoSeaChain(leader, kNone16);
    g_Fleet.m_ships[leader].m_state = kShipStateAttackingTown;
    const uint16_t c = g_Fleet.AllocateConvoyFor(g_Fleet.m_convoyListHead, leader);
    ASSERT_NE(c, kNone16);
    g_Fleet.m_convoys[c].m_originTown = 12;
    m_battles.refusals = 1;

    Tick();
    EXPECT_EQ(g_Fleet.m_convoyListHead, c);
    EXPECT_EQ(g_Fleet.m_convoys[c].m_state, kShipStateAttackingTown);
    EXPECT_EQ(g_Fleet.m_ships[other].m_seaNext, leader);
    EXPECT_TRUE(m_battles.started.empty());

    Tick();
    EXPECT_EQ(m_battles.started, (std::vector<std::vector<int>>{{7, leader, 12}}));
    EXPECT_EQ(g_Fleet.m_convoyListHead, kNone16);
    EXPECT_EQ(g_Fleet.m_ships[other].m_seaNext, kNone16);
}

// A pirate ship at sea becomes a one-ship pirate convoy at the head of the convoy list, its
// place in the sea chain kept; a pirate ship without hull is removed.
TEST_F(FleetTick, PiratesAtSeaBecomeConvoys) {
    const uint16_t trader = AtSea(kHuman, {{900, 900}}, 100, 100);
    g_Fleet.m_bands.resize(1);
    auto pirateAt = [](int32_t x, int32_t hull) {
        uint16_t i = kNone16;
        CShip& s = *g_Fleet.CreateShip(i, 0, NEW_SHIP_PIRATE);
        s.m_x = x << 16;
        s.m_maxHull = 1000;
        s.m_hull = hull;
        s.m_nextOfOwner = g_Fleet.m_bands[0].m_firstShip;
        g_Fleet.m_bands[0].m_firstShip = i;
        g_Fleet.PutOnSeaList(i);
        return i;
    };
    const uint16_t pirate = pirateAt(200, 1000);
    const uint16_t wreck = pirateAt(300, 0);
    ExpectSoundLists();

    Tick();
    EXPECT_EQ(g_Fleet.m_ships[wreck].m_state, kShipStateFree);
    EXPECT_EQ(List(g_Fleet.m_seaListHead), (std::vector<uint16_t>{trader}));
    const uint16_t c = g_Fleet.m_convoyListHead;
    const CConvoy* convoy = g_Fleet.GetLiveConvoy(c);
    ASSERT_NE(convoy, nullptr);
    EXPECT_EQ(convoy->m_state, kShipStatePirate);
    EXPECT_EQ(convoy->m_owner, kNone8);
    EXPECT_EQ(convoy->m_leader, pirate);
    EXPECT_EQ(convoy->m_firstMember, pirate);
    EXPECT_EQ(g_Fleet.m_ships[pirate].m_convoy, c);
    EXPECT_EQ(g_Fleet.m_ships[pirate].m_nextInList, kNone16);
    EXPECT_EQ(g_Fleet.m_ships[trader].m_seaNext, pirate);
    ExpectSoundLists();
}

}  // namespace
