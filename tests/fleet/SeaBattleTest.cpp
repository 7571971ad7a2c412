// Ships and convoys going into sea battles and coming back: the battle slot asked for first,
// the sides taken out of every list, the chase, the hand-back after a battle and the
// accusations a fight leaves.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "ConvoyFixture.h"
#include "ScriptedBattles.h"
#include "SeaWorld.h"
#include "fleet/EventQueue.h"
#include "fleet/RoutePointList.h"
#include "fleet/SeaBattleRecords.h"
#include "world/MessageList.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kPirate = kNone8;

std::vector<uint16_t> Convoys() {
    std::vector<uint16_t> out;
    for (uint16_t c : IndexChain(g_Fleet.m_convoyListHead, g_Fleet.GetConvoyCapacity(),
                                 [](uint16_t i) { return g_Fleet.m_convoys[i].m_next; }))
        out.push_back(c);
    return out;
}

bool InSeaChain(uint16_t ship) {
    const CShip& s = g_Fleet.m_ships[ship];
    return s.m_seaPrev != kNone16 || s.m_seaNext != kNone16;
}

// The accusation records in due order: (due, accused, victim, charge, ship name).
std::vector<std::vector<uint32_t>> Accusations() {
    std::vector<std::vector<uint32_t>> out;
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head)) {
        const EventRecord& r = g_EventQueue.m_records[i];
        if (r.m_type == EREIGNIS_ANKLAGE)
            out.push_back(
                {r.m_due, r.U8(kAccusedAt), r.U8(kOtherPartyAt), r.U8(kChargeAt), r.U16(kDeedShipNameAt)});
    }
    return out;
}

class SeaBattles : public SeaWorld {
protected:
    void SetUp() override {
        SeaWorld::SetUp();
        Views().seaBattles = &m_battles;
        // Someone far off, so that the sea list is never empty.
        m_bystander = Sailing(kComputer, 40, 40);
    }

    ScriptedBattles m_battles;
    uint16_t m_bystander = kNone16;
};

// What a refused battle must leave alone: each ship's state, lists and chain links, each
// convoy's state, flags and list link, and the list heads.
std::vector<uint32_t> Snapshot() {
    std::vector<uint32_t> out{g_Fleet.m_seaListHead, g_Fleet.m_convoyListHead, g_Fleet.m_portListHead};
    for (const CShip& s : g_Fleet.m_ships)
        out.insert(out.end(), {s.m_state, s.m_convoy, s.m_nextInList, s.m_seaPrev, s.m_seaNext,
                               static_cast<uint32_t>(s.m_x), s.m_changeFlags});
    for (const CConvoy& c : g_Fleet.m_convoys)
        out.insert(out.end(), {c.m_state, c.m_flags, c.m_next, c.m_firstMember, c.m_leader});
    return out;
}

TEST_F(SeaBattles, WithEveryBattleSlotTakenBothSidesStayAsTheyWere) {
    const uint16_t attacker = Sailing(kHuman, 1000, 1000);
    g_Fleet.m_ships[attacker].m_attackFlag = 1;
    const uint16_t lead = SailingEscort(kComputer, 1010, 1000);
    SeaConvoy({lead, Sailing(kComputer, 1010, 1000)});
    m_battles.freeSlots = 0;
    const std::vector<uint32_t> before = Snapshot();

    EXPECT_FALSE(g_Fleet.StartSeaBattle(attacker, lead));
    EXPECT_EQ(m_battles.asked, 1);
    EXPECT_EQ(Snapshot(), before);
    ExpectSoundLists();
}

// Only ships at sea in the sea list or in a listed convoy meet in battle: a pirate convoy waiting
// with its band, a ship in port or the same ship twice change nothing.
TEST_F(SeaBattles, ShipsOutsideTheSeaListsAreNotDrawnIntoABattle) {
    const uint16_t trader = Sailing(kHuman, 1000, 1000);
    const uint16_t waiting = Sailing(kPirate, 1005, 1000);
    g_Fleet.RemoveFromSeaList(waiting);
    g_Fleet.m_ships[waiting].m_nextInList = kNone16;
    g_Fleet.m_bands.resize(1);
    ASSERT_NE(g_Fleet.AllocateConvoyFor(g_Fleet.m_bands[0].m_firstWaitingConvoy, waiting), kNone16);
    const uint16_t inPort = ConvoyWorld::InPort(kComputer, 3);
    const std::vector<uint32_t> before = Snapshot();

    EXPECT_FALSE(g_Fleet.StartSeaBattle(trader, waiting));
    EXPECT_FALSE(g_Fleet.StartSeaBattle(inPort, trader));
    EXPECT_FALSE(g_Fleet.StartSeaBattle(trader, trader));
    EXPECT_EQ(m_battles.asked, 0);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(SeaBattles, BothSidesLeaveEveryListForTheBattle) {
    const uint16_t attacker = Sailing(kHuman, 1000, 1000);
    g_Fleet.m_ships[attacker].m_attackFlag = 1;
    const uint16_t lead = SailingEscort(kComputer, 1010, 1000);
    const uint16_t member = Sailing(kComputer, 1010, 1000);
    const uint16_t defence = SeaConvoy({lead, member});
    const uint16_t pirate = Sailing(kPirate, 2000, 900);
    const uint16_t victim = Sailing(kOtherHuman, 2005, 900);

    ASSERT_TRUE(g_Fleet.StartSeaBattle(attacker, member));
    ASSERT_TRUE(g_Fleet.StartSeaBattle(pirate, victim));

    ASSERT_EQ(m_battles.battles.size(), 2u);
    const auto& first = m_battles.battles[0];
    EXPECT_EQ(first.slot, 0);
    EXPECT_EQ(first.shipA, attacker);
    EXPECT_EQ(first.shipB, member);
    EXPECT_EQ(first.convoyB, defence);
    // A single trader ship sails in a temporary private convoy marked as the aggressor.
    const CConvoy& wrap = g_Fleet.m_convoys[first.convoyA];
    EXPECT_EQ(wrap.m_flags & 0x32, 0x32);
    EXPECT_EQ(wrap.m_state, kShipStateAttackingTown);
    EXPECT_EQ(wrap.m_firstMember, attacker);
    const CConvoy& other = g_Fleet.m_convoys[defence];
    EXPECT_EQ(other.m_state, kShipStateAttackingTown);
    EXPECT_EQ(other.m_flags & CONVOY_AGGRESSOR, 0);
    for (uint16_t s : {attacker, lead, member, victim})
        EXPECT_EQ(g_Fleet.m_ships[s].m_state, kShipStateAttackingTown) << s;
    // A pirate keeps its state, in a convoy of its own.
    EXPECT_EQ(g_Fleet.m_ships[pirate].m_state, kShipStatePirate);
    EXPECT_EQ(g_Fleet.m_convoys[m_battles.battles[1].convoyA].m_state, kShipStatePirate);

    EXPECT_EQ(List(g_Fleet.m_seaListHead), (std::vector<uint16_t>{m_bystander}));
    EXPECT_TRUE(Convoys().empty());
    for (uint16_t s : {attacker, lead, member, pirate, victim})
        EXPECT_FALSE(InSeaChain(s)) << s;
}

// Squared distances around 400 at a tick that re-aims: below 400 the battle starts, at 400 the
// pursuer only sets a course for where the target will be four ticks on.
TEST_F(SeaBattles, AChaseFiresBelowASquaredDistanceOf400) {
    const std::vector<std::tuple<int32_t, int32_t, bool>> cases = {
        {19, 6, true},    // 397
        {20, 0, false},   // 400
        {12, 16, false},  // 400
    };
    for (const auto& [dx, dy, fires] : cases) {
        Fresh();
        m_battles = ScriptedBattles();
        m_bystander = Sailing(kComputer, 40, 40);
        g_World.m_tick = 0x10000;  // a multiple of 8
        const uint16_t p = Sailing(kHuman, 1000, 1000);
        const uint16_t t = Sailing(kPirate, 1000 + dx, 1000 + dy);
        g_Fleet.m_ships[t].m_stepX = 3 << 16;
        g_Fleet.m_ships[p].m_chaseTarget = t;

        EXPECT_EQ(g_Fleet.PursueTarget(p), fires) << dx << "," << dy;
        EXPECT_EQ(m_battles.battles.size(), fires ? 1u : 0u);
        if (fires) {
            EXPECT_EQ(g_Fleet.m_ships[p].m_chaseTarget, kNone16);
            continue;
        }
        const CShip& s = g_Fleet.m_ships[p];
        EXPECT_EQ(s.m_chaseTarget, t);
        ASSERT_NE(s.m_route, nullptr);
        EXPECT_EQ(s.m_route->m_points.back(),
                  (RoutePoint{static_cast<int16_t>(1000 + dx + 12), static_cast<int16_t>(1000 + dy)}));
    }
}

TEST_F(SeaBattles, ALargeShipGivesUpAChaseIntoShallowWater) {
    for (const auto& [shipClass, givesUp] : std::vector<std::pair<uint8_t, bool>>{
             {SHIP_SNAIKKA, false}, {SHIP_CRAYER, false}, {SHIP_COG, true}, {SHIP_HOLK, true}}) {
        Fresh();
        m_bystander = Sailing(kComputer, 40, 40);
        g_World.m_tick = 0x10001;
        const uint16_t p = Sailing(kHuman, 1500, 1400, shipClass);
        const uint16_t t = Sailing(kPirate, 1530, 1400);
        g_Fleet.m_ships[p].m_chaseTarget = t;
        EXPECT_FALSE(g_Fleet.PursueTarget(p));
        EXPECT_EQ(g_Fleet.m_ships[p].m_chaseTarget, givesUp ? kNone16 : t) << int{shipClass};
    }
}

// Without a free slot the pursuer keeps its target, stays in the sea list and is moved once by
// the pass, as far as a twin on the same course that chases nobody.
TEST_F(SeaBattles, APursuitWithoutASlotStepsItsShipOnce) {
    m_battles.freeSlots = 0;
    const uint16_t twin = Sailing(kHuman, 1000, 1200);
    g_Fleet.m_ships[twin].SetCourse(kNone8, 1900, 1200, twin);
    const uint16_t p = Sailing(kHuman, 1000, 1000);
    g_Fleet.m_ships[p].SetCourse(kNone8, 1900, 1000, p);
    const uint16_t t = Sailing(kPirate, 1010, 1000);
    g_Fleet.m_ships[p].m_chaseTarget = t;

    Tick();

    EXPECT_GE(m_battles.asked, 1);
    EXPECT_GT(g_Fleet.m_ships[p].m_x, 1000 << 16);
    EXPECT_EQ(g_Fleet.m_ships[p].m_x, g_Fleet.m_ships[twin].m_x);
    EXPECT_EQ(g_Fleet.m_ships[p].m_chaseTarget, t);
    EXPECT_TRUE(Contains(List(g_Fleet.m_seaListHead), p));
    ExpectSoundLists();
}

// A pirate convoy that sees a trader at sea but finds no battle slot sails on in the convoy
// list; with a slot both sides go to the battle.
TEST_F(SeaBattles, APirateAttackWaitsForAFreeSlot) {
    const uint16_t leader = Sailing(kPirate, 1200, 700);
    const uint16_t pirates = SeaConvoy({leader, Sailing(kPirate, 1200, 700)});
    const uint16_t target = Sailing(kComputer, 1210, 700);
    // Both under way, so that neither voyage ends in the passes of the test.
    g_Fleet.m_ships[leader].SetCourse(kNone8, 1900, 700, leader);
    g_Fleet.m_ships[target].SetCourse(kNone8, 1900, 700, target);
    auto sight = [&] {
        g_Fleet.m_convoys[pirates].m_flags |= CONVOY_NEW_PIRATES;
        g_Fleet.m_ships[leader].m_shipsInSight[0] = target;
    };
    m_battles.freeSlots = 0;
    sight();
    Tick();
    EXPECT_EQ(m_battles.asked, 1);
    EXPECT_EQ(Convoys(), (std::vector<uint16_t>{pirates}));
    EXPECT_EQ(g_Fleet.m_convoys[pirates].m_state, kShipStatePirate);
    EXPECT_TRUE(Contains(List(g_Fleet.m_seaListHead), target));
    EXPECT_EQ(g_Fleet.m_ships[target].m_state, kShipStateAtSea);
    ExpectSoundLists();

    m_battles.freeSlots = 1;
    sight();
    Tick();
    ASSERT_EQ(m_battles.battles.size(), 1u);
    EXPECT_EQ(m_battles.battles[0].shipA, leader);
    EXPECT_EQ(m_battles.battles[0].shipB, target);
    EXPECT_TRUE(Convoys().empty());
    EXPECT_FALSE(Contains(List(g_Fleet.m_seaListHead), target));
    EXPECT_EQ(g_Fleet.m_convoys[m_battles.battles[0].convoyB].m_flags, 0x12);
}

// A trader's single ship comes back alone even when its side held; a pirate convoy that keeps
// a leader stays together and pauses 512 ticks before it chases again.
TEST_F(SeaBattles, ASingleTraderShipIsAlwaysSetFreeAndPiratesRegroup) {
    const uint16_t trader = Sailing(kHuman, 1000, 1000);
    const uint16_t pirate = Sailing(kPirate, 1005, 1000);
    const uint16_t second = Sailing(kPirate, 1005, 1000);
    const uint16_t band = SeaConvoy({pirate, second});
    const uint16_t captain = g_Fleet.CreateCaptain(1);
    g_Fleet.m_ships[pirate].m_captain = captain;
    ASSERT_TRUE(g_Fleet.StartSeaBattle(trader, pirate));
    const uint16_t wrap = m_battles.battles[0].convoyA;
    g_Fleet.m_ships[pirate].m_hull = 0;

    m_battles.End(0, 1);

    EXPECT_FALSE(g_Fleet.GetLiveConvoy(wrap) && g_Fleet.m_convoys[wrap].m_firstMember == trader);
    EXPECT_EQ(g_Fleet.m_ships[trader].m_convoy, kNone16);
    EXPECT_EQ(g_Fleet.m_ships[trader].m_state, kShipStateAtSea);
    EXPECT_TRUE(Contains(List(g_Fleet.m_seaListHead), trader));
    const CConvoy& kept = g_Fleet.m_convoys[band];
    EXPECT_EQ(Convoys(), (std::vector<uint16_t>{band}));
    EXPECT_EQ(kept.m_state, kShipStatePirate);
    EXPECT_EQ(kept.m_timer, 512);
    EXPECT_EQ(kept.m_leader, second);
    EXPECT_EQ(Members(band), (std::vector<uint16_t>{second}));
    EXPECT_FALSE(g_Fleet.m_ships[pirate].IsLive());
    EXPECT_TRUE(InSeaChain(second));
    // The winner learns which captain went down with the pirate.
    const CMessage* letter = g_Letters.GetLetter(g_World.GetTrader(kHuman)->m_firstLetter);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->m_kind, 84);
    EXPECT_EQ(letter->GetPayloadU16(2), captain);
    EXPECT_EQ(letter->GetPayloadU16(4), pirate);
    ExpectSoundLists();
}

// The town's harbour guard comes out as a one-ship battle convoy outside every list; the town
// has no guard afterwards. Nothing for a town of 20 or more or a town without a guard.
TEST_F(SeaBattles, TheHarbourGuardSailsOutAlone) {
    EXPECT_EQ(g_Fleet.LaunchHarbourGuard(20), kNone16);
    EXPECT_EQ(g_Fleet.LaunchHarbourGuard(4), kNone16);
    const uint16_t guard = ConvoyWorld::InPort(kHuman, 4, SHIP_HOLK);
    CShip& s = g_Fleet.m_ships[guard];
    s.m_state = 8;
    s.m_cargo[3] = 400;
    s.m_attackFlag = 1;
    g_Towns[4].m_harbourGuardShip = guard;

    const uint16_t convoy = g_Fleet.LaunchHarbourGuard(4);

    ASSERT_NE(g_Fleet.GetLiveConvoy(convoy), nullptr);
    EXPECT_EQ(g_Fleet.m_convoys[convoy].m_firstMember, guard);
    EXPECT_EQ(g_Fleet.m_convoys[convoy].m_flags & CONVOY_TEMPORARY, CONVOY_TEMPORARY);
    EXPECT_EQ(g_Towns[4].m_harbourGuardShip, kNone16);
    EXPECT_EQ(s.m_state, kShipStateAttackingTown);
    EXPECT_EQ(s.m_cargo[3], 0);
    EXPECT_EQ(s.m_attackFlag, 0);
    EXPECT_EQ(s.m_currentTown, kNone8);
    EXPECT_EQ(s.m_destTown, 4);
    EXPECT_FALSE(Contains(List(g_Fleet.m_portListHead), guard));
    EXPECT_TRUE(Convoys().empty());
}

// Only the local player's ships forget a ship they saw, and each in its first matching slot.
TEST_F(SeaBattles, OnlyTheLocalPlayersShipsForgetASightedShip) {
    const uint16_t pirate = Sailing(kPirate, 500, 500);
    const uint16_t own = Sailing(kHuman, 510, 500);
    const uint16_t other = Sailing(kOtherHuman, 510, 500);
    for (uint16_t s : {own, other})
        g_Fleet.m_ships[s].m_shipsInSight[0] = g_Fleet.m_ships[s].m_shipsInSight[1] = pirate;
    g_Fleet.ForgetSightedShip(pirate);
    EXPECT_EQ(g_Fleet.m_ships[own].m_shipsInSight[0], kNone16);
    EXPECT_EQ(g_Fleet.m_ships[own].m_shipsInSight[1], pirate);
    EXPECT_EQ(g_Fleet.m_ships[other].m_shipsInSight[0], pirate);
}

// A computer trader's convoy of an escort leader and one more ship back from a battle with a
// pirate: kept or broken up by the leader's fate and the side's defeat.
TEST_F(SeaBattles, ATraderConvoyComesBackByItsLeadersFate) {
    enum Leader { Afloat, Sunk, None };
    struct Case {
        const char* name;
        Leader leader;
        bool memberCanLead;
        int lost;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"leader afloat, side held", Afloat, false, 0, true},
        {"leader afloat, side lost", Afloat, false, 1, false},
        {"leader sunk, a member can lead", Sunk, true, 0, true},
        {"leader sunk, nobody can lead", Sunk, false, 0, false},
        {"no leader, one is found", None, false, 0, true},
        {"no leader, side lost", None, false, 1, false},
    };
    for (const Case& k : cases) {
        Fresh();
        m_battles = ScriptedBattles();
        m_bystander = Sailing(kComputer, 40, 40);
        const uint16_t lead = SailingEscort(kComputer, 1000, 1000);
        const uint16_t member =
            k.memberCanLead ? SailingEscort(kComputer, 1000, 1000) : Sailing(kComputer, 1000, 1000);
        const uint16_t convoy = SeaConvoy({lead, member});
        const uint16_t pirate = Sailing(kPirate, 1005, 1000);
        ASSERT_TRUE(g_Fleet.StartSeaBattle(pirate, lead)) << k.name;
        g_Fleet.m_ships[pirate].m_hull = 0;
        if (k.leader == Sunk)
            g_Fleet.m_ships[lead].m_hull = 0;
        if (k.leader == None)
            g_Fleet.m_convoys[convoy].m_leader = kNone16;

        m_battles.End(0, k.lost ? 1 : 0);

        const bool leaderLives = k.leader != Sunk;
        EXPECT_EQ(g_Fleet.m_ships[lead].IsLive(), leaderLives) << k.name;
        if (k.kept) {
            EXPECT_EQ(Convoys(), (std::vector<uint16_t>{convoy})) << k.name;
            EXPECT_EQ(g_Fleet.m_convoys[convoy].m_state, kShipStateAtSea) << k.name;
            EXPECT_EQ(g_Fleet.m_convoys[convoy].m_leader, leaderLives ? lead : member) << k.name;
            EXPECT_EQ(g_Fleet.m_ships[member].m_state, kShipStateAtSea) << k.name;
        } else {
            EXPECT_FALSE(Contains(Convoys(), convoy)) << k.name;
            EXPECT_EQ(g_Fleet.m_ships[member].m_convoy, kNone16) << k.name;
            EXPECT_TRUE(Contains(List(g_Fleet.m_seaListHead), member)) << k.name;
            EXPECT_EQ(Contains(List(g_Fleet.m_seaListHead), lead), leaderLives) << k.name;
        }
        ExpectSoundLists();
    }
}

// The only escort fit to lead besides the sunk leader sank too: the convoy breaks up rather
// than be led by a wreck, and the ship afloat sails on alone.
TEST_F(SeaBattles, AConvoyIsNeverLeftToASunkShip) {
    const uint16_t lead = SailingEscort(kComputer, 1000, 1000);
    const uint16_t escort = SailingEscort(kComputer, 1000, 1000);
    const uint16_t afloat = Sailing(kComputer, 1000, 1000);
    const uint16_t convoy = SeaConvoy({lead, escort, afloat});
    const uint16_t pirate = Sailing(kPirate, 1005, 1000);
    ASSERT_TRUE(g_Fleet.StartSeaBattle(pirate, lead));
    for (uint16_t sunk : {lead, escort, pirate})
        g_Fleet.m_ships[sunk].m_hull = 0;

    m_battles.End(0, 0);

    EXPECT_FALSE(Contains(Convoys(), convoy));
    EXPECT_FALSE(g_Fleet.m_ships[lead].IsLive());
    EXPECT_FALSE(g_Fleet.m_ships[escort].IsLive());
    EXPECT_TRUE(Contains(List(g_Fleet.m_seaListHead), afloat));
    EXPECT_EQ(g_Fleet.m_ships[afloat].m_convoy, kNone16);
    ExpectSoundLists();
}

// Sunk members: a human player's wreck stays as a record (state 15, in no list), a computer's
// is freed; the owner's fight tally falls by the ships lost, the winner's rises, between 0
// and 250.
TEST_F(SeaBattles, SunkShipsAndTheFightTallies) {
    const std::vector<std::tuple<uint8_t, uint8_t, uint8_t, uint8_t, uint8_t>> cases = {
        // loser, loser's tally, winner's tally, loser's after, winner's after
        {kHuman, 1, 249, 0, 250},
        {kComputer, 10, 100, 8, 102},
    };
    for (const auto& [loser, before, winnerBefore, after, winnerAfter] : cases) {
        Fresh();
        m_battles = ScriptedBattles();
        m_bystander = Sailing(kComputer, 40, 40);
        const uint8_t winner = loser == kHuman ? kComputer : kHuman;
        const std::vector<uint16_t> ships = {Sailing(loser, 1000, 1000), Sailing(loser, 1000, 1000),
                                             Sailing(loser, 1000, 1000)};
        SeaConvoy(ships);
        const uint16_t attacker = Sailing(winner, 1005, 1000);
        g_World.GetTrader(loser)->m_fightFame = before;
        g_World.GetTrader(winner)->m_fightFame = winnerBefore;
        ASSERT_TRUE(g_Fleet.StartSeaBattle(attacker, ships[1]));
        g_Fleet.m_ships[ships[0]].m_hull = 0;
        g_Fleet.m_ships[ships[2]].m_hull = -5;

        m_battles.End(0, 1);

        EXPECT_EQ(g_World.GetTrader(loser)->m_fightFame, after);
        EXPECT_EQ(g_World.GetTrader(winner)->m_fightFame, winnerAfter);
        for (uint16_t sunk : {ships[0], ships[2]}) {
            const CShip& s = g_Fleet.m_ships[sunk];
            if (loser == kHuman) {
                EXPECT_EQ(s.m_state, 15);
                EXPECT_FALSE(Contains(List(g_Fleet.m_seaListHead), sunk));
            } else {
                EXPECT_FALSE(s.IsLive());
            }
        }
        EXPECT_TRUE(Contains(List(g_Fleet.m_seaListHead), ships[1]));
        ExpectSoundLists();
    }
}

// The accusation after a battle between convoys 3 and 7 (the tick's last digit r decides with
// the aggressor marks and the convoys' members), and after a battle without a second convoy.
TEST_F(SeaBattles, WhoIsAccusedAfterABattle) {
    struct Case {
        const char* name;
        bool aggressorA, aggressorB;
        uint32_t r;
        uint16_t memberA;     // a's only member
        uint16_t firstCrewB;  // crew of b's sunk first member (ship 12)
        std::vector<uint8_t> accused;
    };
    const std::vector<Case> cases = {
        {"a attacked, r is a's digit", true, false, 3, 11, 20, {kHuman}},
        {"a attacked, b's first afloat member has r's digit", true, false, 5, 11, 20, {kHuman}},
        {"a attacked, nobody has r's digit", true, false, 2, 11, 20, {}},
        {"a attacked, b's sunk first member counts by its crew", true, false, 2, 11, 14, {kHuman}},
        {"nobody attacked", false, false, 3, 11, 20, {}},
        {"b attacked, r is not b's digit", false, true, 1, 11, 20, {kComputer}},
        {"b attacked, r is b's digit, a's member differs", false, true, 7, 11, 20, {}},
        {"b attacked, r is b's digit, a's member matches", false, true, 7, 17, 20, {kComputer}},
        {"both attacked", true, true, 3, 11, 20, {kHuman, kComputer}},
    };
    for (const Case& k : cases) {
        Fresh();
        g_Towns[0].m_goods.m_stock[0] = 24;  // last digit 4
        uint16_t i = kNone16;
        while (g_Fleet.GetShipCapacity() < 20 || i < 19)
            g_Fleet.CreateShip(i, 0, NEW_SHIP_PIRATE);
        while (g_Fleet.GetConvoyCapacity() < 8)
            g_Fleet.TakeConvoyEntry();
        auto convoy = [](uint16_t index, uint8_t owner, bool aggressor, std::vector<uint16_t> members) {
            CConvoy& c = g_Fleet.m_convoys[index];
            c.m_state = kShipStateAttackingTown;
            c.m_owner = owner;
            c.m_flags = aggressor ? CONVOY_AGGRESSOR : 0;
            c.m_firstMember = members[0];
            c.m_leader = members.back();
            for (size_t m = 0; m < members.size(); ++m) {
                CShip& s = g_Fleet.m_ships[members[m]];
                s.m_owner = owner;
                s.m_hull = 100;
                s.m_nextInList = m + 1 < members.size() ? members[m + 1] : kNone16;
                s.m_nameIndex = static_cast<uint16_t>(members[m] + 100);
            }
        };
        convoy(3, kHuman, k.aggressorA, {k.memberA});
        convoy(7, kComputer, k.aggressorB, {12, 15});
        g_Fleet.m_ships[12].m_hull = 0;
        g_Fleet.m_ships[12].m_crew = k.firstCrewB;
        g_World.m_tick = 0x10000 - 0x10000 % 10 + k.r;

        g_Fleet.ScheduleAccusation(3, 7);

        std::vector<std::vector<uint32_t>> expected;
        const uint32_t now = g_World.m_tick;
        for (uint8_t who : k.accused)
            expected.push_back(who == kHuman
                                   ? std::vector<uint32_t>{now + 1280 + 3, kHuman, kComputer, 2,
                                                           static_cast<uint32_t>(k.memberA + 100)}
                                   : std::vector<uint32_t>{now + 1280 + 7, kComputer, kHuman, 2, 115});
        EXPECT_EQ(Accusations(), expected) << k.name;
    }
}

// Without a second convoy the accused is convoy a's owner when (r XOR a) AND 14 is 0; nobody
// is named as victim.
TEST_F(SeaBattles, AccusationWithoutASecondConvoy) {
    for (const auto& [r, accused] :
         std::vector<std::pair<uint32_t, bool>>{{3, true}, {2, true}, {5, false}, {0, false}}) {
        Fresh();
        uint16_t ship = kNone16;
        g_Fleet.CreateShip(ship, 0, NEW_SHIP_PIRATE);
        while (g_Fleet.GetConvoyCapacity() < 4)
            g_Fleet.TakeConvoyEntry();
        CConvoy& c = g_Fleet.m_convoys[3];
        c.m_state = kShipStateAttackingTown;
        c.m_owner = kComputer;
        c.m_firstMember = c.m_leader = ship;
        g_Fleet.m_ships[ship].m_nameIndex = 9;
        g_World.m_tick = 0x10000 - 0x10000 % 10 + r;

        g_Fleet.ScheduleAccusation(3, CFleet::kNoSecondConvoy);

        const std::vector<std::vector<uint32_t>> expected =
            accused ? std::vector<std::vector<uint32_t>>{{g_World.m_tick + 1283, kComputer, 0, 2, 9}}
                    : std::vector<std::vector<uint32_t>>{};
        EXPECT_EQ(Accusations(), expected) << r;
    }
}

}  // namespace
