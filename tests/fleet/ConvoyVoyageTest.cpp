// A convoy's voyage: its cycle through the fleet tick, the escort fees at the destination, the
// hull wear at sea, expedition losses and the return from an expedition, and the shipyard's
// daily repair work on ships and convoys.
#include <string>
#include <utility>

#include "ConvoyFixture.h"
#include "common/Goods.h"
#include "common/NoticeKinds.h"
#include "fleet/EventQueue.h"
#include "fleet/RoutePointList.h"
#include "world/MessageList.h"

namespace {

using ConvoyVoyage = ConvoyWorld;

int32_t Money(uint8_t trader) { return static_cast<int32_t>(g_World.GetTrader(trader)->m_money); }

const CMessage* NewestLetter(uint8_t trader) {
    return g_Letters.GetLetter(g_World.GetTrader(trader)->m_firstLetter);
}

// Runs the tick until the convoy has docked or is gone; the runs of convoy states seen after
// each pass (255 once the convoy is freed).
std::vector<uint16_t> SailConvoy(uint16_t c) {
    std::vector<uint16_t> runs;
    for (int pass = 0; pass < 20000; ++pass) {
        ++g_World.m_tick;
        g_Fleet.Tick(g_World.m_tick);
        const uint16_t state = g_Fleet.m_convoys[c].m_state;
        if (runs.empty() || runs.back() != state)
            runs.push_back(state);
        if (state == 255 || (runs.size() > 3 && state == 0))
            break;
    }
    return runs;
}

// The player's escort and a crayer of his sail together from town 0 to town 6 as a private
// convoy: waiting, leaving the harbour, at sea, entering the harbour, in port, and together
// still. When another player's crayer has joined, the convoy is open: it breaks up on docking
// and that player pays the escort fee.
TEST_F(ConvoyVoyage, TheCycleThroughTheTick) {
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "private");
        Fresh();
        const uint16_t escort = Escort(kHuman, 0);
        const uint16_t own = InPort(kHuman, 0);
        const uint16_t c = g_Fleet.CreateConvoy(escort, !open, 1, 6);
        ASSERT_NE(c, kNone16);
        ASSERT_TRUE(g_Fleet.AddShipToConvoy(escort, own));
        uint16_t guest = kNone16;
        if (open) {
            guest = InPort(kOtherHuman, 0);
            ASSERT_TRUE(g_Fleet.AddShipToConvoy(escort, guest));
        } else {
            g_Fleet.m_ships[escort].m_destTown = 6;  // a private convoy is sent by its leader's course
            g_Fleet.m_convoys[c].m_state = 0;
        }
        const int32_t guestMoney = Money(kOtherHuman);
        const std::vector<uint16_t> runs = SailConvoy(c);
        if (open) {
            EXPECT_EQ(runs, (std::vector<uint16_t>{1, 2, 13, 3, 255}));
            EXPECT_EQ(Money(kOtherHuman), guestMoney - 10) << "an empty crayer counts as 100";
            for (uint16_t s : {escort, own, guest}) {
                EXPECT_EQ(g_Fleet.m_ships[s].m_convoy, kNone16);
                EXPECT_TRUE(Contains(List(g_Fleet.m_portListHead), s));
            }
        } else {
            EXPECT_EQ(runs, (std::vector<uint16_t>{1, 2, 13, 3, 0}));
            EXPECT_EQ(Members(c), (std::vector<uint16_t>{own, escort}));
            EXPECT_TRUE(m_notices.Has(kHuman, kNoticeConvoyArrived));
        }
        for (uint16_t s : {escort, own}) {
            EXPECT_EQ(g_Fleet.m_ships[s].m_state, 0);
            EXPECT_EQ(g_Fleet.m_ships[s].m_currentTown, 6);
        }
        ExpectSoundLists();
    }
}

// A convoy about to leave town 3 for town 5: a leader that may not lead keeps it in port; a
// member that is not seaworthy stays behind, idle, while the rest leave with their cargo
// counted as under way to town 5.
TEST_F(ConvoyVoyage, Departure) {
    for (bool leaderFit : {true, false}) {
        SCOPED_TRACE(leaderFit);
        Fresh();
        const uint16_t l = Escort(kHuman, 3), sound = InPort(kHuman, 3), unmanned = InPort(kHuman, 3);
        const uint16_t c = g_Fleet.CreateConvoy(l, false, 0, 5);
        ASSERT_TRUE(g_Fleet.AddShipToConvoy(l, sound));
        ASSERT_TRUE(g_Fleet.AddShipToConvoy(l, unmanned));
        g_Fleet.m_ships[unmanned].m_crew = 7;  // a crayer needs 8
        g_Fleet.m_ships[sound].m_cargo[GOOD_SALT] = 2000;
        if (!leaderFit)
            g_Fleet.FreeCaptain(g_Fleet.m_ships[l].m_captain);
        CConvoy& cv = g_Fleet.m_convoys[c];
        cv.m_state = 2;

        EXPECT_EQ(cv.Depart(), leaderFit);
        const CShip& L = g_Fleet.m_ships[l];
        if (!leaderFit) {
            EXPECT_EQ(cv.m_state, 0);
            EXPECT_EQ(L.m_state, 0);
            EXPECT_EQ(L.m_destTown, 3);
            EXPECT_EQ(L.m_changeFlags, 0x00A0);
            EXPECT_EQ(Members(c).size(), 3u);
            EXPECT_EQ(g_GoodsEnRoute[5][GOOD_SALT], 0);
            continue;
        }
        EXPECT_EQ(cv.m_state, 2);
        EXPECT_EQ(cv.m_timer, 1);
        EXPECT_EQ(Members(c), (std::vector<uint16_t>{sound, l}));
        EXPECT_EQ(g_Fleet.m_ships[sound].m_state, 2);
        EXPECT_EQ(g_Fleet.m_ships[sound].m_plannedArrival, L.m_plannedArrival);
        EXPECT_EQ(g_GoodsEnRoute[5][GOOD_SALT], 2000);
        const CShip& behind = g_Fleet.m_ships[unmanned];
        EXPECT_EQ(behind.m_state, 0);
        EXPECT_EQ(behind.m_destTown, 3);
        EXPECT_EQ(behind.m_convoy, kNone16);
        EXPECT_TRUE(Contains(List(g_Fleet.m_portListHead), unmanned));
        ExpectSoundLists();
    }
}

// An open convoy of the player lies in its destination, town 6, having come from town 0
// (distance 4 x 20: root 8). The other player's two crayers carry 50 (counted as 100) and
// 10,000 (isqrt 100): ((100 x 8 + 99) / 100) x 10 = 80; the computer's empty one pays
// ((10 x 8 + 99) / 100) x 10 = 10. Broken up anywhere else, nobody pays and the player's
// fighting name suffers for the three guests.
TEST_F(ConvoyVoyage, EscortFees) {
    for (bool arrived : {true, false}) {
        SCOPED_TRACE(arrived ? "at the destination" : "before it");
        Fresh();
        const uint16_t escort = Escort(kHuman, 6);
        const uint16_t poor = InPort(kOtherHuman, 6), rich = InPort(kOtherHuman, 6);
        const uint16_t computer = InPort(kComputer, 6), own = InPort(kHuman, 6);
        const uint16_t c = Wrap({escort, poor, computer, rich, own});
        g_Fleet.m_ships[poor].m_cargoValue = 50;
        g_Fleet.m_ships[rich].m_cargoValue = 10000;
        CConvoy& cv = g_Fleet.m_convoys[c];
        cv.m_flags = 0;
        cv.m_originTown = 0;
        cv.m_destTown = arrived ? 6 : 7;
        const int32_t before[3] = {Money(kHuman), Money(kOtherHuman), Money(kComputer)};
        const int16_t reputation = g_World.GetTrader(kHuman)->m_reputation;

        g_Fleet.DissolveConvoy(c);
        const int32_t fees = arrived ? 90 : 0;
        EXPECT_EQ(Money(kHuman), before[0] + fees);
        EXPECT_EQ(Money(kOtherHuman), before[1] - (arrived ? 80 : 0));
        EXPECT_EQ(Money(kComputer), before[2] - (arrived ? 10 : 0));
        // Only the last foreign owner handled (the computer, one ship) raises the name.
        EXPECT_EQ(g_World.GetTrader(kHuman)->m_reputation, reputation + (arrived ? 1 * 20 : -3 * 30));
        if (arrived) {
            ASSERT_NE(NewestLetter(kOtherHuman), nullptr);
            EXPECT_EQ(NewestLetter(kOtherHuman)->m_kind, kLetterEscortFee);
            EXPECT_EQ(NewestLetter(kOtherHuman)->GetPayloadU32(0), 80u);
            ASSERT_NE(NewestLetter(kHuman), nullptr);
            EXPECT_EQ(NewestLetter(kHuman)->m_kind, kLetterEscortIncome);
            EXPECT_EQ(NewestLetter(kHuman)->GetPayloadU32(0), 90u);
        }
        EXPECT_FALSE(g_Fleet.m_convoys[c].IsLive());
        for (uint16_t s : {escort, poor, rich, computer, own})
            EXPECT_TRUE(Contains(List(g_Fleet.m_portListHead), s));
        ExpectSoundLists();
    }
}

// A convoy at sea on its way east: every member is put on the leader's new position and loses
// hull by its owner: the towns' own merchants on ticks 40, 80 and 120 of every 128, everyone
// else on every 4th tick.
TEST_F(ConvoyVoyage, WearAtSea) {
    struct Case {
        uint8_t owner;
        uint32_t tick;
        int32_t loss;
    };
    const Case cases[] = {{5, 40, 1},      {5, 80, 1},      {5, 120, 1},   {5, 168, 1},
                          {5, 41, 0},      {5, 4, 0},       {5, 128, 0},   {kHuman, 4, 1},
                          {kHuman, 40, 1}, {kHuman, 42, 0}, {kHuman, 0, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.owner * 1000 + k.tick);
        Fresh();
        const uint16_t l = InPort(k.owner, 3), m = InPort(k.owner, 3);
        const uint16_t c = Wrap({l, m});
        CShip& L = g_Fleet.m_ships[l];
        L.m_x = 100 << 16;
        L.m_y = 100 << 16;
        L.m_stepX = 1 << 16;
        L.m_route = new RoutePointList{{{100, 100}, {900, 100}}};
        L.m_routeOwned = 1;
        L.m_routeIndex = 1;
        g_Fleet.m_convoys[c].m_state = kShipStateAtSea;
        g_World.m_tick = 0x20000 + k.tick;
        EXPECT_EQ(g_Fleet.m_convoys[c].MoveStep(false), 1);
        for (uint16_t s : {l, m}) {
            EXPECT_EQ(g_Fleet.m_ships[s].m_hull, 10000 - k.loss);
            EXPECT_EQ(g_Fleet.m_ships[s].m_x, 101 << 16);
        }
    }
}

// A member worn to nothing leaves the convoy for the sea list, where the sea pass sinks it;
// when that is the leader, the voyage ends.
TEST_F(ConvoyVoyage, AMemberSinkingAtSea) {
    for (bool leaderSinks : {false, true}) {
        SCOPED_TRACE(leaderSinks);
        Fresh();
        const uint16_t l = InPort(kHuman, 3), m = InPort(kHuman, 3);
        const uint16_t c = Wrap({l, m});
        g_Fleet.m_convoys[c].m_state = kShipStateAtSea;
        const uint16_t sinking = leaderSinks ? l : m;
        g_Fleet.m_ships[sinking].m_hull = 1;
        g_World.m_tick = 0x20004;
        EXPECT_EQ(g_Fleet.m_convoys[c].MoveStep(false), leaderSinks ? 0 : 1);
        const CShip& s = g_Fleet.m_ships[sinking];
        EXPECT_EQ(s.m_hull, 0);
        EXPECT_EQ(s.m_state, kShipStateAtSea);
        EXPECT_EQ(s.m_convoy, kNone16);
        EXPECT_EQ(g_Fleet.m_seaListHead, sinking);
        EXPECT_EQ(Members(c), (std::vector<uint16_t>{leaderSinks ? m : l}));
        EXPECT_EQ(g_Fleet.m_convoys[c].m_leader, leaderSinks ? kNone16 : l);
    }
}

// Three unarmed snaikkas in fair weather: (30 + 21) / 30 = 1 ship is lost, the one with the
// smallest hull (the last of equals), with a third of the money. Two ships lose none, and
// neither does a well-armed convoy; every ship afloat takes the sea's wear either way.
TEST_F(ConvoyVoyage, ExpeditionLosses) {
    struct Case {
        const char* name;
        int ships;
        int32_t strength;
        int lost;
        int32_t money;
    };
    const Case cases[] = {{"three unarmed", 3, 0, 1, 2000},
                          {"two unarmed", 2, 0, 0, 3000},
                          {"three well armed", 3, 50, 0, 3000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh();
        g_World.m_moneyScale = 5;  // read as 0
        std::vector<uint16_t> ships;
        const int32_t hulls[3] = {5000, 3000, 3000};
        for (int n = 0; n < k.ships; ++n) {
            const uint16_t s = InPort(kHuman, 3, SHIP_SNAIKKA);
            g_Fleet.m_ships[s].m_hull = hulls[n];
            g_Fleet.m_ships[s].m_weaponStrength = k.strength;
            ships.push_back(s);
        }
        const uint16_t c = Wrap(ships);
        g_Fleet.m_convoys[c].m_voyageMoney = 3000;
        g_Fleet.m_convoys[c].ApplyExpeditionLosses();
        EXPECT_EQ(g_World.m_moneyScale, 0);
        EXPECT_EQ(g_Fleet.m_convoys[c].m_voyageMoney, k.money);
        for (int n = 0; n < k.ships; ++n) {
            const int32_t hull = g_Fleet.m_ships[ships[n]].m_hull;
            if (k.lost && n == 2) {
                EXPECT_EQ(hull, 0);
            } else {
                EXPECT_GT(hull, 0);
                EXPECT_LT(hull, hulls[n]);
            }
        }
    }
}

// Back from an expedition begun 1000 ticks ago: the sunk leader and third ship are lost (the
// first with the date a day ago, the other on a date between start and now by its index), the
// survivor comes back at the west exit, leads with the lost leader's captain and sails for the
// convoy's origin; the gold on board is paid once.
TEST_F(ConvoyVoyage, ReturnFromExpedition) {
    const uint16_t a = Escort(kHuman, 3), b = InPort(kHuman, 3), d = InPort(kHuman, 3);
    const uint16_t c = Wrap({a, b, d});
    const uint16_t captain = g_Fleet.m_ships[a].m_captain;
    CConvoy& cv = g_Fleet.m_convoys[c];
    cv.m_state = 17;
    cv.m_originTown = 23;  // taken modulo 20
    cv.m_voyageMoney = 500;
    g_Fleet.m_ships[a].m_hull = 0;
    g_Fleet.m_ships[b].m_hull = 12000;
    g_Fleet.m_ships[d].m_hull = -5;
    const uint32_t now = g_World.m_tick;
    const uint32_t start = now - 1000;
    const int32_t money = Money(kHuman);

    g_Fleet.m_convoys[c].ReturnFromExpedition(start);
    EXPECT_EQ(Members(c), (std::vector<uint16_t>{b}));
    for (uint16_t lost : {a, d}) {
        EXPECT_EQ(g_Fleet.m_ships[lost].m_state, 15);
        EXPECT_EQ(g_Fleet.m_ships[lost].m_convoy, kNone16);
    }
    // The letters, newest first: the third ship, then the leader.
    const CMessage* letter = NewestLetter(kHuman);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->m_kind, kLetterExpeditionLoss);
    EXPECT_EQ(letter->GetPayloadU32(0), start + 1000u * (d + 10u) / (g_Fleet.GetShipCapacity() + 10u));
    letter = g_Letters.GetLetter(letter->m_next);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->GetPayloadU32(0), now - 256);
    EXPECT_TRUE(m_notices.Has(kHuman, kNoticeExpeditionLosses));
    EXPECT_TRUE(m_notices.Has(kHuman, kNoticeExpeditionBack));

    const CShip& s = g_Fleet.m_ships[b];
    EXPECT_EQ(cv.m_leader, b);
    EXPECT_EQ(s.m_captain, captain);
    EXPECT_EQ(s.m_hull, 10000);
    EXPECT_EQ(s.m_state, kShipStateAtSea);
    EXPECT_EQ(s.m_destTown, 3);
    EXPECT_EQ(cv.m_state, kShipStateAtSea);
    EXPECT_EQ(cv.m_destTown, 3);
    EXPECT_EQ(Money(kHuman), money + 500);
    EXPECT_EQ(cv.m_voyageMoney, 0);
    EXPECT_FALSE(cv.HasFarPoint());
}

// Each expedition that comes back adds 51 to its owner's experience, up to 51,200.
TEST_F(ConvoyVoyage, ExperienceFromAnExpedition) {
    const std::pair<uint16_t, uint16_t> cases[] = {{0, 51},        {51148, 51199}, {51149, 51200},
                                                   {51150, 51200}, {51200, 51200}, {60000, 51200}};
    for (const auto& [before, after] : cases) {
        SCOPED_TRACE(before);
        Fresh();
        const uint16_t c = Wrap({InPort(kHuman, 3)});
        g_World.GetTrader(kHuman)->m_experience = before;
        g_Fleet.m_convoys[c].ReturnFromExpedition(g_World.m_tick);
        EXPECT_EQ(g_World.GetTrader(kHuman)->m_experience, after);
    }
}

// A day's work of 100 points at the shipyard of town 3: a ship on an automatic trade route
// leaves after it, repaired or not; a ship brought to full hull leaves (its owner told whether
// it was repaired or upgraded); others stay. Every ship gains a readiness level.
TEST_F(ConvoyVoyage, RepairsOfSingleShips) {
    struct Case {
        const char* name;
        int32_t hull;
        uint16_t flags;
        uint16_t state;
        bool leaves;
        int32_t hullAfter;
        uint32_t notice;  // 0 none
    };
    const Case cases[] = {
        {"under way", 1000, 0, 6, false, 1100, 0},
        {"on a route", 1000, SHIP_AUTO_ROUTE, 6, true, 1100, 0},
        {"on a route and fitted to fight", 1000, SHIP_AUTO_ROUTE | SHIP_FITTED_TO_FIGHT, 6, false, 1100, 0},
        {"repaired", 9950, 0, 6, true, 10000, kNoticeShipRepaired},
        {"upgraded", 9950, 0, 7, true, 10000, kNoticeShipUpgraded},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh();
        m_notices.seen.clear();
        const uint16_t s = InPort(kHuman, 3);
        CShip& ship = g_Fleet.m_ships[s];
        ship.m_hull = k.hull;
        ship.m_flags = k.flags;
        ship.m_state = k.state;
        ship.m_readiness = 0x250;
        g_Fleet.RemoveFromPortList(s);
        g_Towns[3].m_shipyard.repairList = s;

        g_Fleet.AdvanceShipRepairs(3, 100);
        EXPECT_EQ(ship.m_hull, k.hullAfter);
        EXPECT_EQ(ship.m_readiness, 0x350);
        EXPECT_EQ(g_Towns[3].m_shipyard.weekWork, static_cast<uint32_t>(k.hullAfter - k.hull));
        EXPECT_EQ(ship.m_state, k.leaves ? 5 : k.state);
        EXPECT_EQ(g_Towns[3].m_shipyard.repairList, k.leaves ? kNone16 : s);
        EXPECT_EQ(g_Fleet.m_portListHead, k.leaves ? s : kNone16);
        EXPECT_EQ(m_notices.Has(kHuman, k.notice), k.notice != 0);
        ExpectSoundLists();
    }
}

// Convoys under repair: one led on a route leaves after the day with every member at full
// hull; one not yet mended stays; one mended now leaves.
TEST_F(ConvoyVoyage, RepairsOfConvoys) {
    struct Case {
        const char* name;
        uint16_t leaderFlags;
        int32_t hulls[2];
        bool leaves;
    };
    const Case cases[] = {
        {"on a route", SHIP_AUTO_ROUTE, {1000, 5000}, true},
        {"under way", 0, {1000, 9990}, false},
        {"mended", 0, {9950, 9990}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh();
        m_notices.seen.clear();
        const uint16_t l = InPort(kHuman, 3), m = InPort(kHuman, 3);
        const uint16_t c = Wrap({l, m});
        g_Fleet.m_ships[l].m_flags = k.leaderFlags;
        g_Fleet.m_ships[l].m_hull = k.hulls[0];
        g_Fleet.m_ships[m].m_hull = k.hulls[1];
        // Into the town's convoy repair list, as the tick sends it there.
        g_Fleet.m_convoys[c].m_state = 4;
        Tick();
        ASSERT_EQ(g_Towns[3].m_shipyard.convoyRepairList, c);

        g_Fleet.AdvanceShipRepairs(3, 100);
        const CConvoy& cv = g_Fleet.m_convoys[c];
        EXPECT_EQ(g_Fleet.m_convoyListHead, k.leaves ? c : kNone16);
        EXPECT_EQ(g_Towns[3].m_shipyard.convoyRepairList, k.leaves ? kNone16 : c);
        EXPECT_EQ(cv.m_state, k.leaves ? 0 : 6);
        for (int n = 0; n < 2; ++n) {
            const CShip& s = g_Fleet.m_ships[n == 0 ? l : m];
            EXPECT_EQ(s.m_hull, k.leaves ? 10000 : std::min(k.hulls[n] + 100, 10000));
            EXPECT_EQ(s.m_state, k.leaves ? 0 : 6);
        }
        EXPECT_EQ(m_notices.Has(kHuman, kNoticeShipRepaired), k.leaves);
        ExpectSoundLists();
    }
}

}  // namespace

namespace {

using ConvoyExpedition = ConvoyWorld;

// A convoy of the player whose route ends at sea: inside the west exit (x below 130, y between
// 1400 and 1800) with a far point it leaves the chart on an expedition; anywhere else, or
// without a far point, it lies still where it is and its owner hears of it.
TEST_F(ConvoyExpedition, TheWestExit) {
    struct Case {
        int16_t x, y;
        int16_t farX, farY;
        bool leaves;
    };
    const Case cases[] = {
        {129, 1401, 20, 30, true},      {129, 1799, 20, 30, true},  {130, 1500, 20, 30, false},
        {100, 1400, 20, 30, false},     {100, 1800, 20, 30, false}, {100, 1500, -1, 30, false},
        {100, 1500, 0x7FFF, 30, false}, {100, 1500, 20, -1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y) + " far " + std::to_string(k.farX) +
                     "," + std::to_string(k.farY));
        Fresh();
        m_notices.seen.clear();
        const uint16_t l = InPort(kHuman, 3), m = InPort(kHuman, 3);
        const uint16_t c = Wrap({l, m});
        CConvoy& cv = g_Fleet.m_convoys[c];
        cv.m_state = kShipStateAtSea;
        cv.m_farX = k.farX;
        cv.m_farY = k.farY;
        CShip& L = g_Fleet.m_ships[l];
        L.m_x = k.x << 16;
        L.m_y = k.y << 16;
        L.m_route = new RoutePointList{{{k.x, k.y}}};
        L.m_routeOwned = 1;
        const uint32_t now = g_World.m_tick;

        EXPECT_EQ(cv.MoveStep(false), k.leaves ? 0 : 1);
        EXPECT_EQ(L.m_route, nullptr);
        const EventRecord* record = g_EventQueue.GetRecord(g_EventQueue.m_head);
        if (k.leaves) {
            EXPECT_EQ(cv.m_state, 17);
            for (uint16_t s : {l, m}) {
                EXPECT_EQ(g_Fleet.m_ships[s].m_state, 17);
                EXPECT_EQ(g_Fleet.m_ships[s].m_x, 30000 << 16);
            }
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->m_type, EREIGNIS_EXPEDITION);
            EXPECT_EQ(record->U16(8), c);
            EXPECT_EQ(record->U16(10), 0);
            EXPECT_EQ(record->U32(12), now);
            if (k.farY < 0) {
                EXPECT_EQ(cv.m_farX, 246 - (l & 15)) << "an unset far point is made up";
                EXPECT_EQ(cv.m_farY, -(l & 15));
            }
        } else {
            EXPECT_EQ(cv.m_state, kShipStateAtSea);
            EXPECT_EQ(record, nullptr);
            EXPECT_TRUE(m_notices.Has(kHuman, kNoticeConvoyArrived));
        }
    }
}

// The expedition's length is divided by the convoy's minimum speed; a speed of 0 read from
// elsewhere does not stop it.
TEST_F(ConvoyExpedition, NoSpeedAtAll) {
    const uint16_t c = Wrap({InPort(kHuman, 3)});
    g_Fleet.m_convoys[c].m_minSpeed = 0;
    EXPECT_TRUE(g_Fleet.m_convoys[c].StartExpedition());
    EXPECT_EQ(g_Fleet.m_convoys[c].m_state, 17);
}

// The guild lists the trader-owned escorts that are open and shown, in port or at sea.
TEST_F(ConvoyExpedition, TheGuildsListOfEscorts) {
    struct Case {
        uint8_t owner;
        uint16_t flags;
        uint16_t state;
        bool listed;
    };
    const Case cases[] = {
        {kHuman, 0, 1, true},
        {kHuman, 0, 3, true},
        {kHuman, 0, 13, true},
        {kHuman, 0, 4, false},
        {kHuman, 0, 16, false},
        {kHuman, CONVOY_PRIVATE, 1, false},
        {kHuman, CONVOY_HIDDEN, 1, false},
        {kNone8, 0, 13, false},
        {kComputer, CONVOY_SMALL_SHIPS, 0, true},
    };
    std::vector<uint16_t> expected;
    for (const Case& k : cases) {
        const uint16_t c = Wrap({InPort(kHuman, 3)});
        g_Fleet.m_convoys[c].m_owner = k.owner;
        g_Fleet.m_convoys[c].m_flags = k.flags;
        g_Fleet.m_convoys[c].m_state = k.state;
        if (k.listed)
            expected.insert(expected.begin(), c);  // the convoy list runs newest first
    }
    EXPECT_EQ(g_Fleet.ListConvoys(), expected);
}

}  // namespace
