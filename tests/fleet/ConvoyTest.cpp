// Convoys made, joined, led and left: the join conditions, the choice of a leader, the
// recomputation from the members by the leader's state, leaving in each convoy state, computer
// ships joining a waiting escort, and a convoy pool that cannot grow.
#include <functional>

#include "ConvoyFixture.h"
#include "common/NoticeKinds.h"

namespace {

using ConvoyMembership = ConvoyWorld;

// An open convoy of the human player's escort waits in town 3, bound for town 5, for five
// days; the other player's crayer lying there asks to join. Each row changes one thing.
TEST_F(ConvoyMembership, JoinConditions) {
    struct Case {
        const char* name;
        std::function<void(CConvoy&, CShip&)> change;
        bool joins;
    };
    auto crew = [](uint8_t shipClass, uint16_t sailors) {
        return [=](CConvoy&, CShip& s) {
            s.m_class = shipClass;
            s.m_crew = sailors;
        };
    };
    const Case cases[] = {
        {"as it is", [](CConvoy&, CShip&) {}, true},
        {"snaikka with 5", crew(SHIP_SNAIKKA, 5), true},
        {"snaikka with 4", crew(SHIP_SNAIKKA, 4), false},
        {"crayer with 8", crew(SHIP_CRAYER, 8), true},
        {"crayer with 7", crew(SHIP_CRAYER, 7), false},
        {"cog with 10", crew(SHIP_COG, 10), true},
        {"cog with 9", crew(SHIP_COG, 9), false},
        {"holk with 12", crew(SHIP_HOLK, 12), true},
        {"holk with 11", crew(SHIP_HOLK, 11), false},
        {"a fifth of its hull", [](CConvoy&, CShip& s) { s.m_hull = 2000; }, true},
        {"less than a fifth", [](CConvoy&, CShip& s) { s.m_hull = 1999; }, false},
        {"private, another owner", [](CConvoy& c, CShip&) { c.m_flags |= CONVOY_PRIVATE; }, false},
        {"private, a ship of its owner without crew",
         [](CConvoy& c, CShip& s) {
             c.m_flags |= CONVOY_PRIVATE;
             c.m_owner = kOtherHuman;
             s.m_crew = 0;
         },
         true},
        {"temporary", [](CConvoy& c, CShip&) { c.m_flags |= CONVOY_TEMPORARY; }, false},
        {"small ships only, a crayer", [](CConvoy& c, CShip&) { c.m_flags |= CONVOY_SMALL_SHIPS; }, true},
        {"small ships only, a cog",
         [](CConvoy& c, CShip& s) {
             c.m_flags |= CONVOY_SMALL_SHIPS;
             s.m_class = SHIP_COG;
         },
         false},
        {"a cog bound for a town closed to large ships",
         [](CConvoy&, CShip& s) {
             s.m_class = SHIP_COG;
             g_Towns[5].m_stateFlags |= TSF_NO_LARGE_SHIPS;
         },
         false},
        {"a crayer bound there", [](CConvoy&, CShip&) { g_Towns[5].m_stateFlags |= TSF_NO_LARGE_SHIPS; },
         true},
        {"waiting as long as the convoy",
         [](CConvoy& c, CShip& s) {
             s.m_state = 1;
             s.m_stateTimer = c.m_timer;
         },
         true},
        {"waiting longer than the convoy",
         [](CConvoy& c, CShip& s) {
             s.m_state = 1;
             s.m_stateTimer = static_cast<uint16_t>(c.m_timer + 1);
         },
         false},
        {"lying in another town", [](CConvoy&, CShip& s) { s.m_currentTown = 4; }, false},
        {"leaving the harbour", [](CConvoy&, CShip& s) { s.m_state = 2; }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh();
        const uint16_t escort = Escort(kHuman, 3);
        const uint16_t c = g_Fleet.CreateConvoy(escort, false, 5, 5);
        ASSERT_NE(c, kNone16);
        ASSERT_EQ(g_Fleet.m_convoys[c].m_timer, 5 * 256);
        const uint16_t ship = InPort(kOtherHuman, 3);
        g_Fleet.m_ships[ship].m_flags = SHIP_AUTO_ROUTE;
        k.change(g_Fleet.m_convoys[c], g_Fleet.m_ships[ship]);

        EXPECT_EQ(g_Fleet.AddShipToConvoy(escort, ship), k.joins);
        const CShip& s = g_Fleet.m_ships[ship];
        if (k.joins) {
            EXPECT_EQ(Members(c), (std::vector<uint16_t>{ship, escort}));
            EXPECT_EQ(s.m_convoy, c);
            EXPECT_EQ(s.m_flags & SHIP_AUTO_ROUTE, 0);
            EXPECT_FALSE(Contains(List(g_Fleet.m_portListHead), ship));
        } else {
            EXPECT_EQ(Members(c), (std::vector<uint16_t>{escort}));
            EXPECT_EQ(s.m_convoy, kNone16);
            EXPECT_EQ(s.m_flags, SHIP_AUTO_ROUTE);
            EXPECT_TRUE(Contains(List(g_Fleet.m_portListHead), ship));
        }
        ExpectSoundLists();
    }
}

// The leader that stays, and the choices made when it may not: a fit member (which takes over
// the old leader's trade route), a member with a captain, any member of the owner, and in a
// pirate convoy the first ship afloat under a new captain.
TEST_F(ConvoyMembership, SelectLeader) {
    {
        SCOPED_TRACE("a fit member takes over");
        const uint16_t old = Escort(kHuman, 3);
        const uint16_t plain = InPort(kHuman, 3);
        const uint16_t fit = Escort(kHuman, 3);
        const uint16_t c = Wrap({old, plain, fit});
        CShip& o = g_Fleet.m_ships[old];
        o.m_crew = 0;  // a member no longer able to stay in the lead
        o.m_routeStop = 7;
        o.m_flags = SHIP_AUTO_ROUTE;
        EXPECT_TRUE(g_Fleet.m_convoys[c].SelectLeader());
        EXPECT_EQ(g_Fleet.m_convoys[c].m_leader, fit);
        EXPECT_EQ(g_Fleet.m_ships[fit].m_routeStop, 7);
        EXPECT_EQ(g_Fleet.m_ships[fit].m_flags & SHIP_AUTO_ROUTE, SHIP_AUTO_ROUTE);
        EXPECT_EQ(o.m_routeStop, kNone16);

        o.m_crew = 20;
        g_Fleet.m_convoys[c].m_leader = old;
        EXPECT_TRUE(g_Fleet.m_convoys[c].SelectLeader());
        EXPECT_EQ(g_Fleet.m_convoys[c].m_leader, old) << "a sound leader stays";
    }
    {
        SCOPED_TRACE("a captain, then anyone of the owner, then anyone");
        Fresh();
        const uint16_t a = InPort(kHuman, 3);
        const uint16_t b = InPort(kHuman, 3);
        const uint16_t c = Wrap({a, b});
        CConvoy& cv = g_Fleet.m_convoys[c];
        g_Fleet.m_ships[b].m_captain = g_Fleet.CreateCaptain(0);
        cv.m_leader = kNone16;
        EXPECT_TRUE(cv.SelectLeader());
        EXPECT_EQ(cv.m_leader, b);
        EXPECT_NE(cv.m_flags & CONVOY_TEMPORARY, 0);

        g_Fleet.FreeCaptain(g_Fleet.m_ships[b].m_captain);
        cv.m_leader = kNone16;
        EXPECT_FALSE(cv.SelectLeader());
        EXPECT_EQ(cv.m_leader, a);

        cv.m_owner = kOtherHuman;
        cv.m_leader = kNone16;
        cv.m_changeFlags = 0;
        EXPECT_FALSE(cv.SelectLeader());
        EXPECT_EQ(cv.m_leader, a);
        EXPECT_EQ(cv.m_owner, kHuman) << "the convoy passes to its first member's owner";
        EXPECT_EQ(cv.m_changeFlags, CONVOY_CHANGED_OWNER);
    }
    {
        SCOPED_TRACE("pirates at sea");
        Fresh();
        const uint16_t sunk = InPort(kHuman, 3);
        const uint16_t afloat = InPort(kHuman, 3);
        const uint16_t c = Wrap({sunk, afloat});
        for (uint16_t m : {sunk, afloat}) {
            CShip& s = g_Fleet.m_ships[m];
            s.m_owner = kNone8;
            s.m_state = kShipStatePirate;
            s.m_currentTown = kNone8;
        }
        g_Fleet.m_ships[sunk].m_hull = 0;
        g_Fleet.m_ships[sunk].m_x = 300 << 16;
        g_Fleet.m_ships[afloat].m_x = 500 << 16;
        CConvoy& cv = g_Fleet.m_convoys[c];
        cv.m_owner = kNone8;
        cv.m_flags |= CONVOY_TEMPORARY;
        // The sunk leader lies in the sea chain beside another ship at sea.
        const uint16_t other = InPort(kOtherHuman, 4);
        g_Fleet.RemoveFromPortList(other);
        g_Fleet.m_ships[other].m_x = 100 << 16;
        g_Fleet.PutOnSeaList(other);
        g_Fleet.LinkIntoSeaChain(sunk, other);
        ASSERT_EQ(g_Fleet.m_ships[other].m_seaNext, sunk);

        EXPECT_TRUE(cv.SelectLeader());
        EXPECT_EQ(cv.m_leader, afloat);
        EXPECT_LT(g_Fleet.m_ships[afloat].m_captain, g_Fleet.GetCaptainCapacity());
        EXPECT_EQ(cv.m_flags & CONVOY_TEMPORARY, 0);
        EXPECT_EQ(g_Fleet.m_ships[sunk].m_seaPrev, kNone16);
        EXPECT_EQ(g_Fleet.m_ships[other].m_seaNext, afloat) << "the new leader takes the old one's place";
    }
}

// The convoy is recomputed from the chain [M, L], where M belongs to another owner and L is
// the leader in the given state.
TEST_F(ConvoyMembership, UpdateFromMembersByTheLeadersState) {
    struct Case {
        uint16_t leaderState;
        int result;
        uint16_t convoyState;  // when the leader is dropped: the state it leaves behind
        bool leaderInChain;
    };
    const Case cases[] = {
        {0, 1, 0, true},   {1, 1, 1, true},   {13, 1, 13, true},  {14, 1, 13, true},
        {16, 1, 16, true}, {7, 0, 0, true},   {12, 0, 0, true},   {15, 0, 13, true},
        {19, 0, 9, false}, {20, 0, 9, false}, {255, 0, 9, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.leaderState);
        Fresh();
        const uint16_t leader = InPort(kHuman, 3);
        const uint16_t other = InPort(kOtherHuman, 3);
        const uint16_t c = Wrap({other, leader});
        CConvoy& cv = g_Fleet.m_convoys[c];
        cv.m_leader = leader;
        cv.m_state = 9;
        cv.m_flags = CONVOY_PRIVATE;
        CShip& L = g_Fleet.m_ships[leader];
        L.m_state = k.leaderState;
        L.m_stateTimer = 40;
        L.m_originTown = 2;
        L.m_destTown = 6;
        L.m_capacity = 4000;

        EXPECT_EQ(cv.UpdateFromMembers(), k.result);
        EXPECT_EQ(cv.m_state, k.convoyState);
        EXPECT_EQ(Contains(Members(c), leader), k.leaderInChain);
        EXPECT_TRUE(Contains(Members(c), other));
        if (k.result) {
            EXPECT_EQ(cv.m_leader, leader);
            EXPECT_EQ(L.m_state, k.convoyState);
            EXPECT_EQ(cv.m_capacity, 4000) << "only the owner's ships count";
            EXPECT_EQ(cv.m_flags & CONVOY_PRIVATE, 0) << "a foreign member makes it open";
            const CShip& m = g_Fleet.m_ships[other];
            EXPECT_EQ(m.m_state, k.convoyState);
            EXPECT_EQ(m.m_destTown, 6);
            EXPECT_EQ(m.m_stateTimer, k.convoyState == 1 ? 0 : 40)
                << "a waiting convoy takes the longest wait";
        } else {
            EXPECT_EQ(cv.m_leader, kNone16);
            EXPECT_EQ(cv.m_flags, CONVOY_PRIVATE);
        }
    }
    {
        SCOPED_TRACE("a leader that is no longer a member");
        Fresh();
        const uint16_t a = InPort(kHuman, 3);
        const uint16_t b = InPort(kHuman, 3);
        const uint16_t c = Wrap({a});
        g_Fleet.m_convoys[c].m_leader = b;
        EXPECT_EQ(g_Fleet.m_convoys[c].UpdateFromMembers(), 0);
        EXPECT_EQ(g_Fleet.m_convoys[c].m_leader, kNone16);
    }
}

// The middle member of [L, M, N] leaves a convoy lying in town 3 (bound for town 5) in each
// state the convoy can have.
TEST_F(ConvoyMembership, LeavingInEachConvoyState) {
    struct Case {
        uint16_t convoyState;
        uint16_t convoyTimer;
        uint16_t state;
        uint16_t timer;
        bool atSea;
    };
    const Case cases[] = {
        {0, 0, 0, 0, false},   {1, 30, 1, 0, false},  {4, 0, 4, 0, false},  {5, 0, 0, 0, false},
        {3, 20, 3, 20, false}, {2, 20, 3, 44, false}, {2, 64, 3, 0, false}, {13, 0, 13, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.convoyState * 100 + k.convoyTimer);
        Fresh();
        const uint16_t l = InPort(kHuman, 3), m = InPort(kHuman, 3), n = InPort(kHuman, 3);
        const uint16_t c = Wrap({l, m, n});
        CConvoy& cv = g_Fleet.m_convoys[c];
        cv.m_state = k.convoyState;
        cv.m_timer = k.convoyTimer;
        cv.m_destTown = 5;
        if (k.atSea) {
            cv.m_currentTown = kNone8;
            for (uint16_t s : {l, m, n}) {
                g_Fleet.m_ships[s].m_x = (s == m ? 1001 : 1000) << 16;
                g_Fleet.m_ships[s].m_currentTown = kNone8;
                g_Fleet.m_ships[s].m_stepX = 1 << 16;
                g_Fleet.m_ships[s].m_speedFigure = 50;
            }
            const uint16_t anchor = InPort(kOtherHuman, 4);
            g_Fleet.RemoveFromPortList(anchor);
            g_Fleet.m_ships[anchor].m_x = 10 << 16;
            g_Fleet.PutOnSeaList(anchor);
            g_Fleet.LinkIntoSeaChain(l, anchor);
        }
        g_Fleet.LeaveConvoy(m);
        const CShip& s = g_Fleet.m_ships[m];
        EXPECT_EQ(Members(c), (std::vector<uint16_t>{l, n}));
        EXPECT_EQ(s.m_convoy, kNone16);
        EXPECT_EQ(s.m_state, k.state);
        EXPECT_EQ(s.m_stateTimer, k.timer);
        EXPECT_EQ(s.m_changeFlags & 0x1068, 0x1068);
        if (k.atSea) {
            EXPECT_EQ(g_Fleet.m_seaListHead, m);
            EXPECT_EQ(s.m_currentTown, kNone8);
            EXPECT_EQ(g_Fleet.m_ships[l].m_seaNext, m) << "linked in behind the leader";
            EXPECT_EQ(s.m_stepX, 0);
            EXPECT_EQ(s.m_speedFigure, 0);
        } else {
            EXPECT_EQ(g_Fleet.m_portListHead, m);
            EXPECT_EQ(s.m_currentTown, 3);
            EXPECT_EQ(s.m_destTown, 3);
        }
        ExpectSoundLists();
    }
}

// A leader that leaves at sea, or while the convoy leaves the harbour, takes every member
// with it; one that leaves in port leaves the others behind.
TEST_F(ConvoyMembership, ALeaderLeaving) {
    for (uint16_t state : {13, 2, 1}) {
        SCOPED_TRACE(state);
        Fresh();
        const uint16_t l = InPort(kHuman, 3), m = InPort(kHuman, 3);
        const uint16_t c = Wrap({l, m});
        g_Fleet.m_convoys[c].m_state = state;
        g_Fleet.LeaveConvoy(l);
        if (state == 1) {
            EXPECT_EQ(Members(c), (std::vector<uint16_t>{m}));
            EXPECT_EQ(g_Fleet.m_convoys[c].m_leader, l) << "until the convoy is recomputed";
        } else {
            EXPECT_TRUE(Members(c).empty());
            EXPECT_EQ(g_Fleet.m_ships[m].m_convoy, kNone16);
        }
    }
}

// A leader leaves its convoy in town 3, and the port pass handles it as a single ship on the
// next tick; the convoy pass then finds the convoy leaderless and breaks it up instead of
// driving the ship again as its leader. A computer's convoy lying at its destination: the
// leader's decision is made once (a wait of caution + 64 ticks, not the leader's 512). A
// player's convoy on its last tick of waiting: the leader, now idle, does not leave the harbour.
TEST_F(ConvoyMembership, ALeaderThatLeftIsNotDrivenTwice) {
    struct Case {
        uint8_t owner;
        uint16_t state;
        uint8_t destination;
        uint16_t leaderState;
        uint16_t leaderTimer;
    };
    const Case cases[] = {{kComputer, 0, 3, 1, 64}, {kHuman, 1, 5, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        Fresh();
        const uint16_t l = InPort(k.owner, 3), m = InPort(k.owner, 3);
        const uint16_t c = Wrap({l, m});
        for (uint16_t s : {l, m}) {
            CShip& ship = g_Fleet.m_ships[s];
            ship.m_state = k.state;
            ship.m_originTown = 3;
            ship.m_destTown = ship.m_finalDest = k.destination;
        }
        g_Fleet.m_convoys[c].UpdateFromMembers();
        ASSERT_EQ(g_Fleet.m_convoys[c].m_state, k.state);
        g_Fleet.LeaveConvoy(l);
        Tick();
        EXPECT_EQ(g_Fleet.m_ships[l].m_state, k.leaderState);
        EXPECT_EQ(g_Fleet.m_ships[l].m_stateTimer, k.leaderTimer);
        EXPECT_EQ(g_Fleet.m_ships[m].m_convoy, kNone16);
        EXPECT_FALSE(g_Fleet.m_convoys[c].IsLive());
        ExpectSoundLists();
    }
}

// A computer ship about to sail from town 3 to town 5.
uint16_t AboutToSail(uint16_t ship) {
    CShip& s = g_Fleet.m_ships[ship];
    s.m_destTown = 5;
    s.m_state = 2;
    return ship;
}

// A computer ship about to sail joins the open convoy waiting in its town for its
// destination; with more than five open convoys waiting anywhere and none for it, it sails
// alone; otherwise it has an escorted convoy made for itself when it may lead one.
TEST_F(ConvoyMembership, JoiningAWaitingConvoy) {
    {
        SCOPED_TRACE("joining");
        const uint16_t escort = Escort(kHuman, 3);
        const uint16_t c = g_Fleet.CreateConvoy(escort, false, 5, 5);
        const uint16_t elsewhere = AboutToSail(InPort(kComputer, 3));
        g_Fleet.m_ships[elsewhere].m_destTown = 6;
        const uint16_t ship = AboutToSail(InPort(kComputer, 3));
        uint16_t next = 0;
        EXPECT_TRUE(g_Fleet.m_ships[ship].JoinWaitingConvoy(next));
        EXPECT_EQ(next, elsewhere) << "the link that followed the ship";
        EXPECT_EQ(Members(c), (std::vector<uint16_t>{ship, escort}));
        EXPECT_EQ(g_Fleet.m_ships[ship].m_state, 1);
        EXPECT_EQ(g_Fleet.m_ships[ship].m_convoy, c);
        EXPECT_FALSE(g_Fleet.m_ships[elsewhere].JoinWaitingConvoy(next)) << "bound elsewhere, unfit to lead";
        EXPECT_EQ(g_Fleet.m_ships[elsewhere].m_state, 2);
        EXPECT_EQ(List(g_Fleet.m_portListHead), (std::vector<uint16_t>{elsewhere}));
        ExpectSoundLists();
    }
    for (int waiting : {5, 6}) {
        SCOPED_TRACE(waiting);
        Fresh();
        for (int k = 0; k < waiting; ++k)
            ASSERT_NE(g_Fleet.CreateConvoy(Escort(kHuman, 4), false, 5, 7), kNone16);
        const uint16_t ship = Escort(kComputer, 3);
        AboutToSail(ship);
        uint16_t next = 0;
        const bool left = g_Fleet.m_ships[ship].JoinWaitingConvoy(next);
        EXPECT_EQ(left, waiting == 5);
        if (waiting == 5) {
            const uint16_t c = g_Fleet.m_convoyListHead;
            EXPECT_EQ(Members(c), (std::vector<uint16_t>{ship}));
            const CConvoy& cv = g_Fleet.m_convoys[c];
            EXPECT_EQ(cv.m_flags, 0) << "an open convoy";
            EXPECT_EQ(cv.m_destTown, 5);
            EXPECT_EQ(cv.m_state, 1);
            EXPECT_EQ(cv.m_timer, 5 * 256);
        } else {
            EXPECT_EQ(g_Fleet.m_ships[ship].m_state, 2);
            EXPECT_EQ(g_Fleet.m_ships[ship].m_convoy, kNone16);
        }
        ExpectSoundLists();
    }
}

// With every entry of the convoy pool taken and the pool at its cap, neither a player's
// convoy nor a wrapped ship can be had; the ship stays as it was.
TEST_F(ConvoyMembership, NoConvoyAtThePoolsCap) {
    const uint16_t escort = Escort(kHuman, 3);
    while (g_Fleet.TakeConvoyEntry() != kNone16) {
    }
    const uint16_t capacity = g_Fleet.GetConvoyCapacity();
    EXPECT_EQ(g_Fleet.CreateConvoy(escort, false, 5, 5), kNone16);
    uint16_t head = kNone16;
    EXPECT_EQ(g_Fleet.AllocateConvoyFor(head, escort), kNone16);
    const CShip& s = g_Fleet.m_ships[escort];
    EXPECT_EQ(s.m_convoy, kNone16);
    EXPECT_EQ(s.m_state, 0);
    EXPECT_EQ(s.m_destTown, 3);
    EXPECT_EQ(head, kNone16);
    EXPECT_EQ(g_Fleet.GetConvoyCapacity(), capacity);
    EXPECT_EQ(List(g_Fleet.m_portListHead), (std::vector<uint16_t>{escort}));
}

}  // namespace
