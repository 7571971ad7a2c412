// New ships by kind, the removal of a ship from every place it can be, new captains, the
// fleet's list check and the sea chain's cutting of links that do not point back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FleetFixture.h"
#include "fleet/TownChartPoints.h"

namespace {

// One kind of new ship with the state it should get and the lists as they should read after it has
// joined ship 0 (under construction) and ship 1 (in port). The order inside the two vectors
// counts, since it shows at which end a ship was put in.
struct KindCase {
    const char* name;
    int kind;
    uint16_t state;
    std::vector<uint16_t> construction;  // town 5's construction list afterwards
    std::vector<uint16_t> port;
    uint32_t lastDecision;  // of the new ship, index 2
};

// WithParamInterface adds the parameter to a fixture that is already a googletest fixture, so
// these cases share the List helper and kNow with the plain SmallFleet tests.
class CreateShipByKind : public SmallFleet, public ::testing::WithParamInterface<KindCase> {};

TEST_P(CreateShipByKind, StateListPositionAndTicks) {
    const KindCase& c = GetParam();
    // Two ships go in first so that neither list is empty; in an empty list, front and back could
    // not be told apart. The expected index 2 relies on the pool being empty at the start.
    uint16_t first = kNone16, second = kNone16, index = kNone16;
    ASSERT_NE(g_Fleet.CreateShip(first, 5, NEW_SHIP_UNDER_CONSTRUCTION), nullptr);
    ASSERT_NE(g_Fleet.CreateShip(second, 5, NEW_SHIP_IN_PORT), nullptr);
    const uint8_t town = c.kind == NEW_SHIP_WEATHER ? 3 : 5;  // a weather object names its slot
    const CShip* ship = g_Fleet.CreateShip(index, town, c.kind);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(ship->m_state, c.state);
    EXPECT_EQ(List(g_Towns[5].m_shipyard.constructionList), c.construction);
    EXPECT_EQ(List(g_Fleet.m_portListHead), c.port);
    EXPECT_EQ(ship->m_lastDecisionTick, c.lastDecision);
    EXPECT_EQ(ship->m_arrivalTick, kNow);
    // Positions are fixed point with the whole chart units in the upper 16 bits, hence the shift
    // of the harbour point.
    EXPECT_EQ(ship->m_x, g_TownChartPoints[town].harbourX << 16);
    EXPECT_EQ(ship->m_y, g_TownChartPoints[town].harbourY << 16);
    EXPECT_EQ(ship->m_originTown, town);
    EXPECT_EQ(ship->m_destTown, town);
    EXPECT_EQ(ship->m_currentTown, town);
    EXPECT_EQ(ship->m_finalDest, town);
    EXPECT_EQ(ship->m_readiness, 0);
    EXPECT_EQ(ship->m_changeFlags, SHIP_CHANGED_ALL);
    // Creation links the ship into no convoy and no owner's list; that is left to the caller.
    EXPECT_EQ(ship->m_convoy, kNone16);
    EXPECT_EQ(ship->m_nextOfOwner, kNone16);
}

// A ship in port or laid up goes in front of ship 1, one under construction goes behind ship 0,
// and pirates and weather objects join neither list. The last decision of the laid-up ship lies
// 0x44 * 256 = 17408 ticks back, that of the pirate 0x42 * 1024 = 67584. The names become part of
// the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CreateShipByKind,
    ::testing::Values(KindCase{"UnderConstruction", NEW_SHIP_UNDER_CONSTRUCTION, 12, {0, 2}, {1}, kNow},
                      KindCase{"InPort", NEW_SHIP_IN_PORT, 0, {0}, {2, 1}, kNow},
                      KindCase{"LaidUp", NEW_SHIP_LAID_UP, 10, {0}, {2, 1}, kNow - 0x42 * 256 - 2 * 256},
                      KindCase{"Pirate", NEW_SHIP_PIRATE, 16, {0}, {1}, kNow - 0x42 * 1024},
                      KindCase{"Weather", NEW_SHIP_WEATHER, 19, {0}, {1}, kNow}),
    [](const ::testing::TestParamInfo<KindCase>& param) { return std::string(param.param.name); });

TEST_F(SmallFleet, CreationAtThePoolCapsChangesNothing) {
    g_Fleet.m_ships.resize(65472);
    // A free head equal to the pool size means that no entry is free, so creation would have to
    // grow the pool, which the cap forbids.
    g_Fleet.m_shipFreeHead = 65472;  // every entry taken
    g_Fleet.m_captains.resize(65472);
    g_Fleet.m_captainFreeHead = 65472;
    for (int kind : {NEW_SHIP_UNDER_CONSTRUCTION, NEW_SHIP_IN_PORT}) {
        // Starts at a number that could be a real index, so that the reset to kNone16 on failure
        // can be seen.
        uint16_t index = 7;
        EXPECT_EQ(g_Fleet.CreateShip(index, 5, kind), nullptr);
        EXPECT_EQ(index, kNone16);
    }
    EXPECT_EQ(g_Fleet.GetShipCapacity(), 65472);
    EXPECT_EQ(g_Fleet.m_portListHead, kNone16);
    EXPECT_EQ(g_Towns[5].m_shipyard.constructionList, kNone16);
    EXPECT_EQ(g_Fleet.CreateCaptain(1), kNone16);
    EXPECT_EQ(g_Fleet.GetCaptainCapacity(), 65472);
}

TEST_F(SmallFleet, TownsAndKindsOutOfRangeCreateNothing) {
    // Each call breaks one rule: a town just past the last one, a weather slot of 16, and an
    // unknown kind with a valid town. The capacity of 0 at the end shows that a refused call adds
    // no entry to the pool.
    uint16_t index = 0;
    EXPECT_EQ(g_Fleet.CreateShip(index, kTownCount, NEW_SHIP_IN_PORT), nullptr);
    EXPECT_EQ(g_Fleet.CreateShip(index, 16, NEW_SHIP_WEATHER), nullptr);
    EXPECT_EQ(g_Fleet.CreateShip(index, 0, 5), nullptr);
    EXPECT_EQ(index, kNone16);
    EXPECT_EQ(g_Fleet.GetShipCapacity(), 0);
}

TEST_F(SmallFleet, NewCaptainsServeNowhereAndCarryNoFiller) {
    const uint16_t a = g_Fleet.CreateCaptain(0);
    const uint16_t b = g_Fleet.CreateCaptain(1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    const CCaptain& captain = g_Fleet.m_captains[b];
    EXPECT_EQ(captain.m_link, kNone16);
    EXPECT_EQ(g_Fleet.m_captains[a].m_tavern, 0);  // kind 0 is never offered to players
    EXPECT_EQ(captain.m_word, 0);
    EXPECT_EQ(captain.m_flag, 0);
    EXPECT_EQ(captain.m_reservedFor, kNone8);
}

// Every link of the fleet, to see that a second removal changes nothing.
std::vector<uint16_t> AllLinks() {
    // Ship states go in beside the links, so an entry that changes between live and free shows up
    // too. Freed entries are read like the others. Two results compare equal only if the pool has
    // also kept its size. Trader 0 and convoy 0 must exist.
    std::vector<uint16_t> links = {g_Fleet.m_shipFreeHead,
                                   g_Fleet.m_portListHead,
                                   g_Fleet.m_seaListHead,
                                   g_Fleet.m_captainFreeHead,
                                   g_World.GetTrader(0)->m_firstShip,
                                   g_Fleet.m_convoys[0].m_firstMember};
    for (const CShip& s : g_Fleet.m_ships)
        links.insert(links.end(), {s.m_nextInList, s.m_nextOfOwner, s.m_seaPrev, s.m_seaNext, s.m_state});
    for (const CTown& town : g_Towns)
        links.insert(links.end(), {town.m_shipyard.constructionList, town.m_shipyard.repairList});
    return links;
}

TEST_F(SmallFleet, RemovingAShipFromEachPlaceAndTwice) {
    struct Place {
        const char* name;
        // Both are functions because the table is filled before Build() runs; the ship numbers and
        // list heads may be read only after the fleet of the current round stands.
        std::function<uint16_t()> pick;
        std::function<uint16_t()> head;  // the list the ship was in
    };
    const Place places[] = {
        {"port list", [this] { return m_port[0]; }, [] { return g_Fleet.m_portListHead; }},
        {"sea list", [this] { return m_sea[1]; }, [] { return g_Fleet.m_seaListHead; }},
        {"construction list", [this] { return m_built; },
         [] { return g_Towns[2].m_shipyard.constructionList; }},
        {"convoy members", [this] { return m_members[0]; },
         [] { return g_Fleet.m_convoys[0].m_firstMember; }},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        ResetSimulation();
        g_World.m_tick = kNow;
        Build();
        const uint16_t ship = place.pick();
        // The list and the captain must be noted before the removal, which takes the ship out of
        // the one and clears its link to the other.
        const std::vector<uint16_t> before = List(place.head());
        const uint16_t captain = g_Fleet.m_ships[ship].m_captain;
        g_Fleet.RemoveShip(ship);

        std::vector<uint16_t> expected;
        for (uint16_t s : before)
            if (s != ship)
                expected.push_back(s);
        EXPECT_EQ(List(place.head()), expected);
        const CShip& removed = g_Fleet.m_ships[ship];
        EXPECT_EQ(removed.m_state, kShipStateFree);
        // The freed entry becomes the head of the free list; a captain on board goes back to the
        // head of the captains' own free list in the same way.
        EXPECT_EQ(g_Fleet.m_shipFreeHead, ship);
        EXPECT_EQ(removed.m_captain, kNone16);
        EXPECT_EQ(removed.m_seaPrev, kNone16);
        EXPECT_EQ(removed.m_seaNext, kNone16);
        // The owner's list runs through a link of its own, so List has to be told which member to
        // follow.
        for (uint16_t s : List(g_World.GetTrader(0)->m_firstShip, &CShip::m_nextOfOwner))
            EXPECT_NE(s, ship);
        if (ship == m_sea[1]) {
            // The sea chain closes over the removed middle ship.
            EXPECT_EQ(g_Fleet.m_ships[m_sea[0]].m_seaNext, m_sea[2]);
            EXPECT_EQ(g_Fleet.m_ships[m_sea[2]].m_seaPrev, m_sea[0]);
        }
        if (captain != kNone16) {
            EXPECT_EQ(g_Fleet.m_captainFreeHead, captain);
        }
        std::string error;
        EXPECT_TRUE(CheckFleetLists(&error)) << error;

        // Taken after the first removal, so that the second one must find the ship already free
        // and leave all these links as they are.
        const std::vector<uint16_t> once = AllLinks();
        g_Fleet.RemoveShip(ship);
        EXPECT_EQ(AllLinks(), once);
        EXPECT_TRUE(CheckFleetLists(&error)) << error;
    }
    g_Fleet.RemoveShip(g_Fleet.GetShipCapacity());  // outside the pool: nothing
}

TEST_F(SmallFleet, ListCheckReportsEachDamage) {
    struct Damage {
        const char* name;
        // A plain function pointer, so the lambdas can capture nothing and get the fixture's ship
        // numbers as arguments.
        void (*apply)(const std::vector<uint16_t>& port, const std::vector<uint16_t>& sea);
        const char* report;
    };
    // Each entry breaks one rule in a healthy fleet. The cycle works because port[1] already leads
    // to port[0], so the link back closes a ring. The ship in two lists stays in the port list
    // while town 9's repair list also starts with it. In the x order case the first ship at sea
    // jumps to 900 but keeps its place at the front of a chain sorted by rising x.
    const Damage damages[] = {
        {"cycle", [](const auto& port, const auto&) { g_Fleet.m_ships[port[0]].m_nextInList = port[1]; },
         "circle"},
        {"two lists", [](const auto& port, const auto&) { g_Towns[9].m_shipyard.repairList = port[0]; },
         "another list"},
        {"live ship freed", [](const auto& port, const auto&) { g_Fleet.m_shipFreeHead = port[1]; },
         "free list"},
        {"x order", [](const auto&, const auto& sea) { g_Fleet.m_ships[sea[0]].m_x = 900 << 16; }, "x order"},
        {"owner list", [](const auto& port, const auto&) { g_World.GetTrader(0)->m_firstShip = port[1]; },
         "owner"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        ResetSimulation();
        g_World.m_tick = kNow;
        Build();
        damage.apply(m_port, m_sea);
        std::string error;
        EXPECT_FALSE(CheckFleetLists(&error));
        // The report needs to contain the expected words only somewhere in its text.
        EXPECT_NE(error.find(damage.report), std::string::npos) << error;
    }
}

// Resorting a ship whose neighbour does not link back cuts that link and keeps the neighbour.
TEST_F(SmallFleet, SeaChainCutsLinksThatDoNotPointBack) {
    struct Case {
        const char* name;
        int32_t newX;
        // Tells which neighbour of the middle ship b loses its link to b: a before it, or z behind
        // it.
        bool cutBefore;
    };
    for (const Case& c : {Case{"toward the head", 50, true}, Case{"toward the tail", 400, false}}) {
        SCOPED_TRACE(c.name);
        ResetSimulation();
        Build();
        const uint16_t a = m_sea[0], b = m_sea[1], z = m_sea[2];
        // Half of one link is broken: b still names the neighbour, but the neighbour no longer
        // names b. It is the neighbour on the side b is about to move to, so the resort has to
        // meet it.
        if (c.cutBefore)
            g_Fleet.m_ships[a].m_seaNext = kNone16;
        else
            g_Fleet.m_ships[z].m_seaPrev = kNone16;
        // Changing x alone leaves the chain out of order until the resort. With x at 50, b would
        // pass a; with 400 it would pass z.
        g_Fleet.m_ships[b].m_x = c.newX << 16;
        g_Fleet.ResortInSeaChain(b);
        // The side with the broken neighbour ends at b, while the sound link on the other side
        // stays: b keeps z in the first case and a in the second.
        EXPECT_EQ(c.cutBefore ? g_Fleet.m_ships[b].m_seaPrev : g_Fleet.m_ships[b].m_seaNext, kNone16);
        EXPECT_EQ(c.cutBefore ? g_Fleet.m_ships[b].m_seaNext : g_Fleet.m_ships[b].m_seaPrev,
                  c.cutBefore ? z : a);
        // Had b been moved past its neighbour, it would now stand before a or behind z; both outer
        // ends being open shows that it was not.
        EXPECT_EQ(g_Fleet.m_ships[a].m_seaPrev, kNone16);
        EXPECT_EQ(g_Fleet.m_ships[z].m_seaNext, kNone16);
    }
}

}  // namespace
