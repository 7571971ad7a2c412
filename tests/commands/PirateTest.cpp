// The pirates: bands and their waiting convoys, the band pass, convoys sailing out and coming
// home, target choice and chase decisions, pirate ships made beside a ship, the arming of
// ships, ships handed to the pirates and the band and pirate-captain commands.
#include <algorithm>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "common/GameTime.h"
#include "common/SessionLink.h"
#include "fleet/BandPositions.h"
#include "fleet/FleetCheck.h"
#include "fleet/RoutePointList.h"
#include "fleet/TownChartPoints.h"
#include "world/PoliticsCommands.h"

namespace {

// The session as the fleet sees it: its role, the free places of the outgoing block, and the
// commands the world posted.
struct RecordingSession : ISessionEvents {
    // Ample room by default, so a test that expects a posted command fails only for reasons of the
    // pirates; tests of the limit lower it.
    uint32_t freeSlots = 52;
    std::vector<GameCommand> posted;
    uint32_t FreeCommandSlots() override { return freeSlots; }
    // Commands are kept and not executed. A posted order therefore leaves the world as it is until
    // a test runs it through Exec.
    void PostFromSimulation(const GameCommand& cmd) override { posted.push_back(cmd); }
};

class PirateTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        g_World.m_tick = 40 * kTicksPerDay + 100;
        // Role 0 is the host, the one that posts the pirates' commands; 1 makes this a client.
        m_state.m_role = 0;
        LinkSession(&m_state, &m_session);
    }
    void TearDown() override {
        // The link points at members of this fixture, so it is cut before they are destroyed.
        LinkSession(nullptr, nullptr);
        CommandTest::TearDown();
    }

    // Takes the command by value, because ExecuteCommand works on the command it is handed and
    // needs one it can change.
    static CommandResult Exec(GameCommand cmd) { return ExecuteCommand(cmd); }
    static void ExpectListsSound() {
        std::string error;
        EXPECT_TRUE(CheckFleetLists(&error)) << error;
    }
    // The link is a pointer to a member, so one helper can follow whichever of the ships' lists a
    // test asks for.
    static std::vector<uint16_t> Chain(uint16_t head, uint16_t CShip::*link) {
        std::vector<uint16_t> out;
        for (uint16_t s : g_Fleet.ShipChain(head, link))
            out.push_back(s);
        return out;
    }
    // The size check ends the walk when a damaged list runs in a circle, so a test fails instead
    // of hanging. A head at or past the capacity, such as kNone16, gives an empty list.
    static std::vector<uint16_t> Convoys(uint16_t head) {
        std::vector<uint16_t> out;
        for (uint16_t c = head; c < g_Fleet.GetConvoyCapacity() && out.size() <= g_Fleet.GetConvoyCapacity();
             c = Convoy(c).m_next)
            out.push_back(c);
        return out;
    }
    static bool Contains(const std::vector<uint16_t>& list, uint16_t v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    }

    // A trader's ship sailing at (x, y): single in the sea list and in the sea chain.
    static uint16_t AtSea(uint8_t owner, int32_t x, int32_t y) {
        const uint16_t s = AddShip(owner, kTown);
        Ship(s).m_state = kShipStateAtSea;
        Ship(s).m_currentTown = kNone8;
        Place(s, x, y);
        // Linked into the chain before it becomes the list's head, as the chain takes its starting
        // point from the ship that is the head until now.
        g_Fleet.LinkIntoSeaChain(s, kNone16);  // after the sea list's first ship
        Ship(s).m_nextInList = g_Fleet.m_seaListHead;
        g_Fleet.m_seaListHead = s;
        return s;
    }
    // Positions are fixed point with whole pixels in the upper 16 bits, which is why the checks
    // shift m_x right by 16. It moves the ship only: one already in the sea chain needs
    // ResortInSeaChain afterwards.
    static void Place(uint16_t s, int32_t x, int32_t y) {
        Ship(s).m_x = x << 16;
        Ship(s).m_y = y << 16;
    }
    // A pirate convoy of cogs at (x, y) in the convoy list, its leader in the sea chain (after
    // the first ship of the sea list, so some ship must be at sea).
    static uint16_t Pirates(int32_t x, int32_t y, int count = 1) {
        // Builds the convoy by hand instead of through the band commands, so its ships belong to
        // no band until a test puts them into one. Crew 30 and weapons 100 are the strength the
        // chase cases measure against.
        std::vector<uint16_t> ships;
        for (int i = 0; i < count; ++i) {
            const uint16_t s = AddShip(kNone8, kTown, 60000, SHIP_COG);
            CShip& ship = Ship(s);
            ship.m_state = kShipStatePirate;
            ship.m_currentTown = kNone8;
            ship.m_crew = 30;
            ship.m_weaponStrength = 100;
            ship.m_captain = g_Fleet.CreateCaptain(1);
            Place(s, x, y);
            ships.push_back(s);
        }
        uint16_t convoy = g_Fleet.TakeConvoyEntry();
        // Clears whatever an earlier user left in the entry before the fields are filled.
        Convoy(convoy) = CConvoy();
        CConvoy& c = Convoy(convoy);
        c.m_owner = kNone8;
        c.m_state = kShipStatePirate;
        c.m_flags = CONVOY_PRIVATE;
        c.m_currentTown = kNone8;
        // Points at the field that has to receive the next ship. With ships A and B, m_firstMember
        // becomes A, A's m_nextInList becomes B, and the line after the loop ends the list at B.
        uint16_t* link = &c.m_firstMember;
        for (uint16_t m : ships) {
            *link = m;
            Ship(m).m_convoy = convoy;
            link = &Ship(m).m_nextInList;
        }
        *link = kNone16;
        c.m_leader = ships[0];
        c.m_next = g_Fleet.m_convoyListHead;
        g_Fleet.m_convoyListHead = convoy;
        // Only the leader enters the sea chain; the other members are reached through the convoy.
        g_Fleet.LinkIntoSeaChain(ships[0], kNone16);
        return convoy;
    }
    // Three bands, each with its first ship waiting at home (band i at position 2 i).
    static void ThreeBands() {
        for (uint32_t b = 0; b < 3; ++b)
            ASSERT_TRUE(Exec(GameCommand(CMD_CREATE_PIRATE_BAND, b, 2 * b, 3)).IsDone());
    }

    SessionState m_state;
    RecordingSession m_session;
};

// --- bands ---------------------------------------------------------------------------------

TEST_F(PirateTest, ABandsFirstShipWaitsAtHomeForRepair) {
    // 0x25 is 37, and 37 modulo 16 gives position 5. Naming band 1 of 3 creates all three, but
    // only this one gets a home and a ship.
    ASSERT_TRUE(Exec(GameCommand(CMD_CREATE_PIRATE_BAND, 1, 0x25, 3)).IsDone());
    ASSERT_EQ(g_Fleet.GetPirateBandCount(), 3);
    const CPirateBand& band = g_Fleet.m_bands[1];
    EXPECT_EQ(band.GetPositionIndex(), 5);
    EXPECT_EQ(g_Fleet.m_bands[0].GetPositionIndex(), 16);  // a band without home yet
    const std::vector<uint16_t> ships = Chain(band.m_firstShip, &CShip::m_nextOfOwner);
    ASSERT_EQ(ships.size(), 1u);
    const CShip& s = Ship(ships[0]);
    EXPECT_EQ(s.m_owner, kNone8);
    EXPECT_EQ(s.Class(), SHIP_COG);
    // A hull of 1 makes the ship as good as wrecked, so it has to be repaired before or at its
    // first sailing.
    EXPECT_EQ(s.m_hull, 1);
    EXPECT_LT(s.m_captain, g_Fleet.GetCaptainCapacity());
    EXPECT_EQ(s.m_x >> 16, kBandPositions[5].x);
    EXPECT_EQ(s.m_y >> 16, kBandPositions[5].y);
    for (uint8_t slot : s.m_weaponSlots)
        EXPECT_NE(slot, kSlotEmpty);
    const std::vector<uint16_t> waiting = Convoys(band.m_firstWaitingConvoy);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(Convoy(waiting[0]).m_state, 0);
    EXPECT_EQ(Convoy(waiting[0]).m_firstMember, ships[0]);
    // A waiting convoy hangs in its band's own list alone. In the fleet's list as well, it would
    // be handled as a convoy at sea.
    EXPECT_FALSE(Contains(Convoys(g_Fleet.m_convoyListHead), waiting[0]));

    // A second ship for the band keeps the first in its list; another count starts afresh and
    // gives the old bands up.
    ASSERT_TRUE(Exec(GameCommand(CMD_CREATE_PIRATE_BAND, 1, 7, 3)).IsDone());
    EXPECT_EQ(Chain(g_Fleet.m_bands[1].m_firstShip, &CShip::m_nextOfOwner).size(), 2u);
    EXPECT_EQ(g_Fleet.CountBandShips(), 2u);
    // A captured ship leaves its band's list; another band does not find it.
    const uint16_t captured = g_Fleet.m_bands[1].m_firstShip;
    EXPECT_FALSE(g_Fleet.m_bands[0].RemoveShip(captured));
    EXPECT_TRUE(g_Fleet.m_bands[1].RemoveShip(captured));
    EXPECT_EQ(Chain(g_Fleet.m_bands[1].m_firstShip, &CShip::m_nextOfOwner), ships);
    // The count changes from 3 to 2, so the one ship left over is released and just the new one
    // remains.
    ASSERT_TRUE(Exec(GameCommand(CMD_CREATE_PIRATE_BAND, 0, 3, 2)).IsDone());
    EXPECT_EQ(g_Fleet.GetPirateBandCount(), 2);
    EXPECT_EQ(g_Fleet.CountBandShips(), 1u);
    int pirates = 0;
    // Goes through the whole ship table, because a ship dropped from its band but never freed
    // would not show up in the bands' own count.
    for (const CShip& ship : g_Fleet.m_ships)
        pirates += ship.IsLive() && ship.m_owner == kNone8;
    EXPECT_EQ(pirates, 1);
    ExpectListsSound();

    // More than five bands is refused and changes nothing.
    const uint64_t before = Digest();
    EXPECT_FALSE(Exec(GameCommand(CMD_CREATE_PIRATE_BAND, 0, 3, 6)).IsDone());
    EXPECT_EQ(Digest(), before);
}

TEST_F(PirateTest, ReleasingTheBandsSinksTheirShipsAtSeaAndFreesTheWaiting) {
    AtSea(kPlayer, 500, 500);
    ThreeBands();
    const uint16_t waiting = Chain(g_Fleet.m_bands[2].m_firstShip, &CShip::m_nextOfOwner)[0];
    // Pirates needs a ship at sea to link behind, which is what the player's ship above is for.
    const uint16_t out = Convoy(Pirates(400, 400)).m_leader;
    g_Fleet.m_bands[0].m_firstShip = out;  // the band's only ship at sea
    // The chain starts with the ship itself, so this ends the band's list right after it. The ship
    // that band 0 had before is now reached only through its waiting convoy.
    Ship(Chain(g_Fleet.m_bands[0].m_firstShip, &CShip::m_nextOfOwner)[0]).m_nextOfOwner = kNone16;

    // Setting the difficulty serves as the trigger here, as it releases all bands.
    ASSERT_TRUE(Exec(GameCommand(CMD_SET_DIFFICULTY, 0, 2, 1, 1)).IsDone());
    EXPECT_EQ(g_Fleet.GetPirateBandCount(), 0);
    EXPECT_EQ(g_Fleet.GetLiveShip(waiting), nullptr);
    ASSERT_NE(g_Fleet.GetLiveShip(out), nullptr);
    // The ship at sea is still linked into the sea chain and its convoy, so it is not freed on the
    // spot. It keeps its entry with a hull of 0, while the waiting ship is freed at once.
    EXPECT_EQ(Ship(out).m_hull, 0);
    EXPECT_EQ(Ship(out).m_nextOfOwner, kNone16);
    ExpectListsSound();
}

// A waiting convoy sails once its timer is at least its damage / 1400 band passes.
TEST_F(PirateTest, TheBandPassWaitsForRepairThenPostsTheSailing) {
    // The division drops the remainder: 1399 / 1400 is 0 and 4199 / 1400 is 2. The first pass
    // already moves the timer to 1, so thresholds 0 and 1 both mean one pass. 1000000 / 1400 would
    // be 714, yet the convoy leaves at pass 254, which shows that the wait has a ceiling.
    struct Case {
        int32_t damage;
        int passes;
    } cases[] = {{0, 1}, {1399, 1}, {2800, 2}, {4199, 2}, {1000000, 254}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        ResetSimulation();
        // The reset empties the world, so the traders have to be added again before the bands are
        // made.
        for (int t = 0; t < kTownCount + 1; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t % kTownCount), 1, 0, 0);
        ThreeBands();
        CPirateBand& band = g_Fleet.m_bands[1];
        const uint16_t ship = band.m_firstShip;
        Ship(ship).m_hull = Ship(ship).m_maxHull - c.damage;
        // Without this the timer would still hold the 256 of a new band, and every case would sail
        // at the first pass.
        Convoy(band.m_firstWaitingConvoy).m_timer = 0;  // as a convoy just come home
        m_session.posted.clear();
        int passes = 0;
        // 300 lies above the longest wait of 254, so a convoy that never sails fails the check
        // instead of looping forever.
        while (m_session.posted.empty() && passes < 300) {
            band.Tick();
            ++passes;
        }
        EXPECT_EQ(passes, c.passes);
        ASSERT_EQ(m_session.posted.size(), 1u);
        const GameCommand& sail = m_session.posted[0];
        EXPECT_EQ(sail.type, static_cast<uint32_t>(CMD_PIRATE_BAND_SAIL));
        EXPECT_EQ(sail.p1, 1u);
        // Posting leaves the convoy in the waiting list; it is taken out when the order is
        // executed. That is why the head can still be compared here.
        EXPECT_EQ(sail.p2, band.m_firstWaitingConvoy);
        // A fourth parameter of 0 asks for a repaired convoy, and 1 would send it out as scrap.
        EXPECT_EQ(sail.p4, 0u);
    }
    // A new band's convoy starts with a timer of 256: it sails at the first pass, repaired by
    // the sailing. With four free places or fewer in the outgoing block nothing is posted.
    m_session.posted.clear();
    m_session.freeSlots = 4;
    g_Fleet.m_bands[0].Tick();
    EXPECT_TRUE(m_session.posted.empty());
    m_session.freeSlots = 5;
    // The pass without room left the convoy waiting, so the next pass with room tries again and no
    // sailing is lost.
    g_Fleet.m_bands[0].Tick();
    EXPECT_EQ(m_session.posted.size(), 1u);
}

// A client's band pass only runs the timers on, and they wrap; the digest does not see them,
// and a host that loads them still sends the convoys out.
TEST_F(PirateTest, AClientsWrappedTimersStayOutOfTheDigestAndStillSendTheConvoyOut) {
    AtSea(kPlayer, 500, 500);
    ThreeBands();
    CPirateBand& band = g_Fleet.m_bands[0];
    Ship(band.m_firstShip).m_hull = Ship(band.m_firstShip).m_maxHull - 1000000;  // waits 254 passes
    const uint16_t waiting = band.m_firstWaitingConvoy;
    // The value a new convoy gets, written out because the wrapped result below is computed from
    // it.
    Convoy(waiting).m_timer = 256;
    const uint64_t before = HashSimulation();

    // As a client the pass adds 7500 to the timer each time and posts nothing, since the order has
    // to come from the host.
    m_state.m_role = 1;
    for (int pass = 0; pass < 9; ++pass)
        band.Tick();
    // 256 + 67500 = 67756, and less 65536 that leaves 2220.
    EXPECT_EQ(Convoy(waiting).m_timer, static_cast<uint16_t>(256 + 9 * 7500));  // wrapped: 2220
    EXPECT_TRUE(m_session.posted.empty());
    // Timers of waiting convoys run differently on host and client, so hashing them would report a
    // difference between worlds that agree in everything else.
    EXPECT_EQ(HashSimulation(), before);
    // A convoy at sea still counts with its timer.
    const uint16_t atSea = Pirates(300, 300);
    const uint64_t withPirates = HashSimulation();
    Convoy(atSea).m_timer = 9;
    EXPECT_NE(HashSimulation(), withPirates);

    m_state.m_role = 0;
    // The wrapped 2220 is still above the ceiling of 254, so one pass as host is enough despite
    // the heavy damage. A wrap to a lower value would only delay the sailing.
    band.Tick();
    ASSERT_EQ(m_session.posted.size(), 1u);
    EXPECT_EQ(m_session.posted[0].p2, waiting);
}

TEST_F(PirateTest, ASailingConvoyLeavesHomeArmedAndRepairedOrAsScrap) {
    for (uint32_t scrap : {0u, 1u}) {
        SCOPED_TRACE(scrap);
        ResetSimulation();
        for (int t = 0; t < kTownCount + 2; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t % kTownCount), t == kPlayer ? 0 : 1, 0, 0);
        AtSea(kPlayer, 500, 500);
        ThreeBands();
        // Noted before the order, because sailing empties the waiting list and the convoy could no
        // longer be found through the band.
        const uint16_t convoy = g_Fleet.m_bands[2].m_firstWaitingConvoy;
        const uint16_t ship = Convoy(convoy).m_firstMember;
        ASSERT_TRUE(Exec(GameCommand(CMD_PIRATE_BAND_SAIL, 2, convoy, 20, scrap)).IsDone());
        EXPECT_EQ(g_Fleet.m_bands[2].m_firstWaitingConvoy, kNone16);
        EXPECT_TRUE(Contains(Convoys(g_Fleet.m_convoyListHead), convoy));
        EXPECT_EQ(Convoy(convoy).m_state, kShipStatePirate);
        EXPECT_EQ(Convoy(convoy).m_flags, CONVOY_PRIVATE);
        EXPECT_EQ(Convoy(convoy).m_leader, ship);
        const CShip& s = Ship(ship);
        EXPECT_EQ(s.m_state, kShipStatePirate);
        // Scrap leaves with a hull of 0, while the other case is repaired in full, although the
        // ship was made with a hull of 1.
        EXPECT_EQ(s.m_hull, scrap ? 0 : s.m_maxHull);
        // Band 2 has its home at position 4, and the convoy starts from there.
        EXPECT_EQ(s.m_x >> 16, kBandPositions[4].x);
        EXPECT_EQ(s.m_readiness, 0x700);
        EXPECT_EQ(s.m_destTown, kNone8);
        // The home town is the low four bits of the ship's index: ship 18 would get town 2.
        EXPECT_EQ(s.m_homeTown, ship & 15);
        EXPECT_GT(s.m_weaponStrength, 0);
        // One neighbour is enough, since a ship at either end of the chain has a single one. The
        // player's ship at sea supplies it.
        EXPECT_TRUE(s.m_seaPrev < g_Fleet.GetShipCapacity() || s.m_seaNext < g_Fleet.GetShipCapacity());
        ExpectListsSound();
        // It is no longer waiting: a second order finds nothing, as does one for no band.
        const uint64_t before = Digest();
        // The order looks the convoy up in the band's waiting list, so one delivered twice is
        // harmless. Band 3 is the first index past the three that exist.
        EXPECT_FALSE(Exec(GameCommand(CMD_PIRATE_BAND_SAIL, 2, convoy, 20, 0)).IsDone());
        EXPECT_FALSE(Exec(GameCommand(CMD_PIRATE_BAND_SAIL, 3, convoy, 20, 0)).IsDone());
        EXPECT_EQ(Digest(), before);
    }
}

// --- the routing of pirate convoys -----------------------------------------------------------

// A convoy is weak when one member lacks crew, hull or weapons: at its band's home it is
// taken in to wait; a sound convoy hunts the first ship at sea outside towns and shallows.
TEST_F(PirateTest, AWeakConvoyAtHomeIsTakenInASoundOneHunts) {
    // Each function spoils a single property, so every limit is tested on its own while the other
    // values stay good.
    struct Case {
        const char* what;
        void (*weaken)(CShip&);
        bool home;
    } cases[] = {
        {"weapons 17", [](CShip& s) { s.m_weaponStrength = 17; }, true},
        {"crew below the class's least", [](CShip& s) { s.m_crew = 9; }, true},
        {"hull below four fifths", [](CShip& s) { s.m_hull = s.m_maxHull * 4 / 5 - 8; }, true},
        {"sound", [](CShip&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSimulation();
        for (int t = 0; t < kTownCount + 2; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t % kTownCount), t == kPlayer ? 0 : 1, 0, 0);
        m_session.posted.clear();
        // Serves twice: as the prey of the sound convoy, and as the ship at sea that Pirates
        // needs.
        const uint16_t prey = AtSea(kPlayer, 1000, 700);
        ThreeBands();
        const BandPosition home = kBandPositions[2];  // band 1's
        const uint16_t convoy = Pirates(home.x, home.y, 2);
        const uint16_t leader = Convoy(convoy).m_leader;
        const uint16_t second = Ship(leader).m_nextInList;
        // The second ship is weakened and not the leader, so the convoy counts as weak only if all
        // its members are examined.
        c.weaken(Ship(second));
        // Leaves the leader without a captain while the second still has one, which makes the
        // handing over visible in the result.
        g_Fleet.FreeCaptain(Ship(leader).m_captain);  // the second's captain goes to the leader
        const uint16_t secondCaptain = Ship(second).m_captain;
        const int32_t capacity = Ship(second).m_capacity;

        // True means the convoy has been taken out of the fleet's list into the band's. A caller
        // walking that list must not go on from the convoy's m_next after that.
        const bool taken = g_Fleet.RoutePirateConvoy(convoy);
        EXPECT_EQ(taken, c.home);
        if (c.home) {
            EXPECT_FALSE(Contains(Convoys(g_Fleet.m_convoyListHead), convoy));
            EXPECT_EQ(g_Fleet.m_bands[1].m_firstWaitingConvoy, convoy);
            EXPECT_EQ(Convoy(convoy).m_state, 0);
            EXPECT_EQ(Ship(leader).m_seaPrev, kNone16);
            EXPECT_EQ(Ship(leader).m_seaNext, kNone16);
            // Ships at home are parked at the largest coordinate, far off the map, so nothing at
            // sea comes near them.
            EXPECT_EQ(Ship(second).m_x, 0x7FFFFFFF);
            EXPECT_EQ(Ship(second).m_level, 1);
            // The stay at home also raises the ship to level 1, and the fittings cost 16000 of its
            // capacity.
            EXPECT_EQ(Ship(second).m_capacity, capacity - 16000);
            EXPECT_EQ(Ship(leader).m_captain, secondCaptain);
            EXPECT_EQ(Ship(second).m_captain, kNone16);
            // The captain's training goes through a posted command and is not applied directly, so
            // it reaches the players of a network game in the same way as other commands.
            ASSERT_EQ(m_session.posted.size(), 1u);
            EXPECT_EQ(m_session.posted[0].type, static_cast<uint32_t>(CMD_TRAIN_CAPTAIN));
            EXPECT_EQ(m_session.posted[0].p1, leader);
            EXPECT_EQ(m_session.posted[0].p2, 3u);
        } else {
            ASSERT_NE(Ship(leader).m_route, nullptr);
            // The hunt is a route whose last point is the prey's position at this moment; the ship
            // itself is not given as a destination town.
            EXPECT_EQ(Ship(leader).m_route->m_points.back(), (RoutePoint{1000, 700}));
            EXPECT_EQ(Ship(leader).m_destTown, kNone8);
            EXPECT_NE(g_Fleet.GetLiveShip(prey), nullptr);
        }
        ExpectListsSound();
    }
    // Away from home a weak convoy sets course for the home of the band that holds its leader.
    const uint16_t away = Pirates(1000, 900, 2);
    const uint16_t leader = Convoy(away).m_leader;
    Ship(Ship(leader).m_nextInList).m_weaponStrength = 17;
    // Puts the leader at the front of band 2's list. Pirates assigns no band, and without one
    // there would be no home to steer for.
    Ship(leader).m_nextOfOwner = g_Fleet.m_bands[2].m_firstShip;
    g_Fleet.m_bands[2].m_firstShip = leader;
    // False although the convoy is weak: it is only on its way and stays in the fleet's list until
    // it arrives.
    EXPECT_FALSE(g_Fleet.RoutePirateConvoy(away));
    ASSERT_NE(Ship(leader).m_route, nullptr);
    EXPECT_EQ(Ship(leader).m_route->m_points.back(), (RoutePoint{kBandPositions[4].x, kBandPositions[4].y}));
}

// --- target choice and the chase -------------------------------------------------------------

TEST_F(PirateTest, TheEasyPiratesNoticeWithinSixtyAndKeepChasingWithinSeventy) {
    ASSERT_TRUE(Exec(GameCommand(CMD_SET_DIFFICULTY, 0, 1, 1, 1)).IsDone());
    // The limits themselves are excluded: 3600 is not below 3600 and 4900 is not below 4900. A
    // target already chosen is measured against the wider pursuit range, so a ship at 60, 36 with
    // its 4896 is kept, though it would not have been noticed.
    struct Case {
        int32_t dx, dy;
        bool kept;  // the target was chosen before
        bool result;
    } cases[] = {
        {60, 0, false, false},  // 3600
        {59, 10, false, true},  // 3581
        {70, 0, true, false},   // 4900
        {60, 36, true, true},   // 4896
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
        const uint16_t target = AtSea(kPlayer, 1000 + c.dx, 1000 + c.dy);
        const uint16_t leader = Convoy(Pirates(1000, 1000)).m_leader;
        // Slot 0 holds the chosen target, and finding one there is what switches to the pursuit
        // range.
        if (c.kept)
            Ship(leader).m_shipsInSight[0] = target;
        EXPECT_EQ(g_Fleet.AcquireTarget(leader), c.result);
        // A target that got away is cleared from the slot, so the next search starts with the
        // shorter range again.
        EXPECT_EQ(Ship(leader).m_shipsInSight[0], c.result ? target : kNone16);
        // Out of the way of the next case.
        Place(target, 20, 20);
        Place(leader, 2000, 20);
        // The positions were changed directly, so both ships have to be moved to their new places
        // in the chain. Left alone, the next search could go through it in the wrong order.
        g_Fleet.ResortInSeaChain(target);
        g_Fleet.ResortInSeaChain(leader);
    }
    // The nearest of several wins; weather areas are no targets.
    const uint16_t far = AtSea(kPlayer, 1030, 1500);
    const uint16_t near = AtSea(kPlayer, 1020, 1500);
    const uint16_t weather = AtSea(kPlayer, 1001, 1500);
    Ship(weather).m_state = kShipStateWeather;
    const uint16_t leader = Convoy(Pirates(1000, 1500)).m_leader;
    EXPECT_TRUE(g_Fleet.AcquireTarget(leader));
    EXPECT_EQ(Ship(leader).m_shipsInSight[0], near);
    (void)far;
}

TEST_F(PirateTest, PiratesChaseOnlyPlayersShipsTheyCanCatchAndBeat) {
    const uint8_t kComputer = kRival;
    // Makes the rival a computer trader, whose ships follow other rules than those of a player.
    Trader(kComputer).m_flags = 1;
    struct Case {
        const char* what;
        uint8_t owner;
        int32_t distance;
        void (*setUp)(uint16_t target, uint16_t leader);
        int result;
        bool chased;
    } cases[] = {
        {"a player's ship", kPlayer, 100, [](uint16_t, uint16_t) {}, 0, true},
        {"a town merchant's ship", 19, 100, [](uint16_t, uint16_t) {}, 0, false},
        {"the ship of the trader that hired them", kPlayer, 100,
         [](uint16_t, uint16_t l) { Ship(l).m_formerOwner = kPlayer; }, 0, false},
        {"a computer's first ship", kComputer, 100, [](uint16_t, uint16_t) {}, 0, false},
        {"a computer's second ship", kComputer, 100,
         [](uint16_t t, uint16_t) {
             // The new ship takes the first place in the trader's list, so the target is no longer
             // the first ship and may be chased.
             Trader(kComputer).m_firstShip = AddShip(kComputer, kTown);
             (void)t;
         },
         0, true},
        {"a stronger ship", kPlayer, 100,
         [](uint16_t t, uint16_t) {
             // Each value is one above the pirate's 30 and 100. Both have to be higher to scare
             // the pirates off, as the next case shows with weapons of 500 and the smaller crew.
             Ship(t).m_crew = 31;
             Ship(t).m_weaponStrength = 101;
         },
         0, false},
        {"a ship only better armed", kPlayer, 100,
         [](uint16_t t, uint16_t) { Ship(t).m_weaponStrength = 500; }, 0, true},
        {"a faster ship", kPlayer, 100, [](uint16_t t, uint16_t) { Ship(t).m_class = SHIP_SNAIKKA; }, 0,
         false},
        {"within twenty pixels", kPlayer, 20, [](uint16_t, uint16_t) {}, 1, true},
        {"just beyond", kPlayer, 21, [](uint16_t, uint16_t) {}, 0, true},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows lie 200 pixels apart, so the ships left by earlier cases stay well away from the
        // pair under test.
        const int32_t y = 100 + 200 * row++;
        const uint16_t target = AtSea(c.owner, 1000 + c.distance, y);
        CShip& t = Ship(target);
        // The starting point is a target of the pirates' own class with less crew and fewer
        // weapons, so it can be caught and beaten. Each case then changes one thing about it.
        t.m_class = SHIP_COG;
        t.m_crew = 20;
        t.m_weaponStrength = 50;
        const uint16_t leader = Convoy(Pirates(1000, y)).m_leader;
        // DecideChase judges the target that AcquireTarget has put into slot 0, so the test sets
        // it by hand.
        Ship(leader).m_shipsInSight[0] = target;
        c.setUp(target, leader);
        // 1 means the target is close enough to attack, at 20 pixels or less; 0 covers both a
        // chase that goes on and one given up.
        EXPECT_EQ(g_Fleet.DecideChase(leader), c.result);
        EXPECT_EQ(Ship(leader).m_shipsInSight[0], c.chased ? target : kNone16);
        // Slot 1 is filled only while the chase goes on. An attack leaves it empty, and so does
        // giving up, which clears slot 0 too.
        EXPECT_EQ(Ship(leader).m_shipsInSight[1], c.chased && c.result == 0 ? target : kNone16);
    }
    // A leader still pausing after a fight decides nothing and keeps its target.
    const uint16_t target = AtSea(kPlayer, 1100, 3000);
    const uint16_t leader = Convoy(Pirates(1000, 3000)).m_leader;
    Ship(leader).m_shipsInSight[0] = target;
    // Any decision would touch one of the two slots, so finding both unchanged shows that the
    // pause is checked first.
    Ship(leader).m_stateTimer = 512;
    EXPECT_EQ(g_Fleet.DecideChase(leader), 0);
    EXPECT_EQ(Ship(leader).m_shipsInSight[0], target);
    EXPECT_EQ(Ship(leader).m_shipsInSight[1], kNone16);
}

// --- arming ----------------------------------------------------------------------------------

TEST_F(PirateTest, ArmingTakesTheHeaviestKindTheBudgetAllowsAndTheSmithsHave) {
    // The budget is three times the strength in mode 1 and six times in mode 2, so 20 gives 60 or
    // 120. Kinds up to 2 need no stock, as the last case shows. From kind 3 on the search stops at
    // the first kind missing, so a finished 5 is out of reach without a 4.
    struct Case {
        const char* what;
        int32_t strength;
        int mode;
        std::vector<int> stocked;
        int heaviest;
    } cases[] = {
        {"budget 60, kinds up to 4", 20, 1, {3, 4}, 1},
        {"budget 120, kinds up to 4", 20, 2, {3, 4}, 4},
        {"kind 5 without kind 4", 500, 1, {3, 5}, 3},
        {"nothing heavy finished", 500, 1, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All towns are emptied, because the weapons may come from any of them and not just from
        // the town where the ship lies.
        for (CTown& town : g_Towns)
            std::fill(std::begin(town.m_goods.m_shipWeapons), std::end(town.m_goods.m_shipWeapons),
                      uint16_t{0});
        for (int kind : c.stocked)
            g_Towns[7].m_goods.m_shipWeapons[kind] = 1;
        const uint16_t ship = AddShip(kNone8, kTown, 200000, SHIP_HOLK);
        Ship(ship).m_level = 2;
        // EquipShip takes the strength through a pointer and can write to it, so it gets a copy
        // and the case stays as it was.
        int32_t strength = c.strength;
        g_Fleet.EquipShip(ship, &strength, c.mode);
        int heaviest = -1;
        for (uint8_t slot : Ship(ship).m_weaponSlots)
            if (slot < kShipWeaponKinds)
                heaviest = std::max<int>(heaviest, slot);
        EXPECT_EQ(heaviest, c.heaviest);
        EXPECT_GT(Ship(ship).m_crew, 0);
        EXPECT_LE(Ship(ship).m_armedCrew, Ship(ship).m_crew);
    }
    // Without a ship only the strength is measured: the average of the armed traders' ships.
    const uint16_t a = AddShip(kPlayer, kTown), b = AddShip(kRival, kTown), pirate = AddShip(kNone8, kTown);
    Ship(a).m_weaponStrength = 30;
    Ship(b).m_weaponStrength = 61;
    Ship(pirate).m_weaponStrength = 1000;
    int32_t strength = -1;
    g_Fleet.EquipShip(kNone16, &strength, 2);
    EXPECT_EQ(strength, 45);
}

// --- pirate ships beside a ship, ships handed to the pirates ---------------------------------

TEST_F(PirateTest, APirateShipBesideAShipMakesTheBandsAndAttacksAtOnce) {
    const uint16_t reference = AtSea(kPlayer, 812, 633);
    // There are no bands at this point, so the call has to make them before it can give the ship
    // to one.
    const uint16_t pirate = g_Fleet.CreatePirateShip(reference, 5);  // class by 5 mod 3: a holk
    ASSERT_NE(pirate, kNone16);
    ASSERT_EQ(g_Fleet.GetPirateBandCount(), 3);
    // Each band still gets its usual waiting ship; the new one comes on top and leads a convoy of
    // its own in the fleet's list.
    for (const CPirateBand& band : g_Fleet.m_bands)
        EXPECT_NE(band.m_firstWaitingConvoy, kNone16);
    EXPECT_EQ(g_Fleet.m_bands[0].m_firstShip, pirate);
    EXPECT_EQ(g_Fleet.m_bands[1].GetPositionIndex(), 5);  // seed 2 + 3
    const CShip& s = Ship(pirate);
    EXPECT_EQ(s.Class(), SHIP_HOLK);
    EXPECT_EQ(s.m_level, 2);
    EXPECT_EQ(s.m_state, kShipStatePirate);
    EXPECT_EQ(s.m_x, Ship(reference).m_x);
    EXPECT_EQ(s.m_shipsInSight[0], reference);
    // Both slots are set, the same state DecideChase leaves during a chase, so the pirate does not
    // have to look for its target first.
    EXPECT_EQ(s.m_shipsInSight[1], reference);
    // That is 204.
    EXPECT_EQ(g_Fleet.m_captains[s.m_captain].m_skills[2], 2 * 51 + 102);
    const uint16_t convoy = g_Fleet.m_convoyListHead;
    EXPECT_EQ(Convoy(convoy).m_leader, pirate);
    EXPECT_EQ(Convoy(convoy).m_timer, 0);
    EXPECT_NE(Convoy(convoy).m_flags & CONVOY_NEW_PIRATES, 0);
    ExpectListsSound();
    // No pirate beside a ship that is not there.
    EXPECT_EQ(g_Fleet.CreatePirateShip(9999, 5), kNone16);
}

TEST_F(PirateTest, AShipSoldToNoTraderGoesToTheNearestBand) {
    // Without bands three are made and band 0 takes the ship.
    const uint16_t first = AddShip(kPlayer, kTown);
    Ship(first).m_nextInList = g_Fleet.m_portListHead;
    g_Fleet.m_portListHead = first;
    // The seller is paid although no trader stands on the other side: the 500 appear on the
    // player's account without being taken from another.
    const int64_t money = Trader(kPlayer).m_money;
    ASSERT_TRUE(g_Fleet.ChangeShipOwner(first, kNone8, 500, 0, kTown));
    ASSERT_EQ(g_Fleet.GetPirateBandCount(), 3);
    EXPECT_EQ(g_Fleet.m_bands[0].m_firstShip, first);
    EXPECT_EQ(Ship(first).m_owner, kNone8);
    // Remembering the seller has an effect later, because DecideChase spares the ships of the
    // trader named here.
    EXPECT_EQ(Ship(first).m_formerOwner, kPlayer);
    EXPECT_EQ(Ship(first).m_state, 2);
    EXPECT_FALSE(Contains(Chain(Trader(kPlayer).m_firstShip, &CShip::m_nextOfOwner), first));
    EXPECT_EQ(Trader(kPlayer).m_money, money + 500);

    // With bands the one whose home lies nearest the town's harbour takes it, and the ship
    // sails for that home.
    const int16_t hx = g_TownChartPoints[kTown].harbourX, hy = g_TownChartPoints[kTown].harbourY;
    const RoutePoint nearHome{static_cast<int16_t>(hx + 10), static_cast<int16_t>(hy - 10)};
    // Band 0 is 300 pixels away, squared 90000, while the other two are at 10 and 10, squared 200.
    // Band 0 therefore has to lose although it comes first.
    g_Fleet.m_bands[0].m_homeX = static_cast<int16_t>(hx + 300);
    g_Fleet.m_bands[0].m_homeY = hy;
    for (int b : {1, 2}) {
        g_Fleet.m_bands[b].m_homeX = nearHome.x;
        g_Fleet.m_bands[b].m_homeY = nearHome.y;
    }
    const uint16_t second = AddShip(kPlayer, kTown);
    ASSERT_TRUE(g_Fleet.ChangeShipOwner(second, kNone8, 0, 0, kTown));
    // On equal distance the lower index wins, which keeps the choice the same on every machine.
    EXPECT_EQ(g_Fleet.m_bands[1].m_firstShip, second);  // the first of two alike
    ASSERT_NE(Ship(second).m_route, nullptr);
    EXPECT_EQ(Ship(second).m_route->m_points.back(), nearHome);
}

// --- hiring a pirate captain ------------------------------------------------------------------

TEST_F(PirateTest, AHiredPirateCaptainTakesTheShipToThePirates) {
    auto tavernCaptain = [] {
        const uint16_t c = g_Fleet.CreateCaptain(1);
        // Hiring takes a captain out of the town's tavern list, so the captain has to be linked
        // into it first.
        g_Fleet.m_captains[c].m_link = g_Towns[kTown].m_tavern.captainListHead;
        g_Towns[kTown].m_tavern.captainListHead = c;
        return c;
    };
    auto inPort = [](uint8_t owner) {
        const uint16_t s = AddShip(owner, kTown);
        Ship(s).m_nextInList = g_Fleet.m_portListHead;
        g_Fleet.m_portListHead = s;
        return s;
    };
    // The only captain in this tavern, so the list must be empty once he has been hired.
    const uint16_t captain = tavernCaptain();

    // Refusals change nothing.
    const uint16_t captained = inPort(kPlayer);
    Ship(captained).m_captain = g_Fleet.CreateCaptain(1);
    const uint16_t merchants = inPort(19);
    const uint16_t member = AddShip(kPlayer, kTown);
    AddConvoy(kPlayer, kTown, {AddShip(kPlayer, kTown), member});
    const uint16_t ship = inPort(kPlayer);
    // Taken after all the ships are in place, so that only the refused commands could change it.
    const uint64_t before = Digest();
    for (const GameCommand& cmd : {GameCommand(CMD_HIRE_PIRATE_CAPTAIN, captain, captained, 0, 0),
                                   GameCommand(CMD_HIRE_PIRATE_CAPTAIN, captain, merchants, 0, 0),
                                   GameCommand(CMD_HIRE_PIRATE_CAPTAIN, captain, member, 0, 0),
                                   GameCommand(CMD_HIRE_PIRATE_CAPTAIN, 9999, ship, 0, 0)}) {
        EXPECT_FALSE(Exec(cmd).IsDone()) << cmd.p2;
    }
    EXPECT_EQ(Digest(), before);

    // A known starting value: the hiring adds 0x500, which makes 0x7500.
    Trader(kPlayer).m_penalty = 0x7000;
    Ship(ship).m_crew = 3;
    ASSERT_TRUE(Exec(GameCommand(CMD_HIRE_PIRATE_CAPTAIN, captain, ship, 4, 2)).IsDone());
    const CShip& s = Ship(ship);
    EXPECT_EQ(s.m_captain, captain);
    EXPECT_EQ(s.m_owner, kNone8);
    EXPECT_EQ(s.m_state, 2);
    EXPECT_EQ(s.m_crew, 8);
    EXPECT_EQ(Trader(kPlayer).m_penalty, 0x7500);
    EXPECT_EQ(g_Towns[kTown].m_tavern.captainListHead, kNone16);
    // Stops the test here if no event was queued, as kNone16 must not be used as an index into the
    // records.
    ASSERT_NE(g_EventQueue.m_head, kNone16);
    const EventRecord& r = g_EventQueue.m_records[g_EventQueue.m_head];
    EXPECT_EQ(r.m_type, EREIGNIS_ANKLAGE);
    // The 2 is the command's last parameter, which sets how the accusation's date is worked out
    // from the current tick.
    EXPECT_EQ(r.m_due, AccusationTick(g_World.GetTick(), 2));
    EXPECT_EQ(r.U8(8), kPlayer);
    EXPECT_EQ(r.U8(9), kTown);
    // The record keeps the ship's name and not its index, so the accusation can still name the
    // ship after it has gone.
    EXPECT_EQ(r.U16(22), s.m_nameIndex);
    ExpectListsSound();
}

TEST_F(PirateTest, OnlyTheHostMakesBandsAndSendsThemOut) {
    const uint16_t own = AddShip(kPlayer, kTown), rivals = AddShip(kRival, kTown);
    struct Case {
        GameCommand cmd;
        uint32_t slot;
        bool runs;
    } cases[] = {
        {GameCommand(CMD_CREATE_PIRATE_BAND, 0, 1, 3), 2, false},
        {GameCommand(CMD_CREATE_PIRATE_BAND, 0, 1, 3), 0, true},
        {GameCommand(CMD_PIRATE_BAND_SAIL, 0, 0, 20), 2, false},
        {GameCommand(CMD_PIRATE_BAND_SAIL, 0, 0, 20), 0, true},
        {GameCommand(CMD_HIRE_PIRATE_CAPTAIN, 0, own, 0, 0), 2, true},
        {GameCommand(CMD_HIRE_PIRATE_CAPTAIN, 0, rivals, 0, 0), 2, false},
    };
    // The loop variable is a plain reference because the stamp is written into the case's own
    // command.
    for (Case& c : cases) {
        StampCommand(c.cmd, c.slot, kPlayer);
        // Only permission is asked, so the band commands need no bands to exist. Their two slots
        // differ in nothing but the stamp, while for the hiring the owner of the ship decides.
        EXPECT_EQ(PeerMayRun(c.cmd), c.runs) << CommandTypeOf(c.cmd) << " slot " << c.slot;
    }
}

}  // namespace
