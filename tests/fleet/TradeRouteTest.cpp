// The trade route stops: the pool's rings, trading at a stop, the save section and the route
// commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ByteIO.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "fleet/ShipCommands.h"
#include "session/SimulationState.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

// The default port of Cog and TradeOnly, and the town for which SetUp fills in thresholds.
constexpr uint8_t kTown = 4;

// Fixture with one trader, four captains and an empty stop pool. Ships and stops are named by
// index, because the arrays behind g_Fleet and g_TradeRoutePool can grow and leave references
// taken earlier dangling.
class TradeRoute : public ::testing::Test {
protected:
    // Tests that loop over cases call SetUp and TearDown by hand around each round, so this must
    // work when run again. It starts from ResetSimulation for that reason. It does not empty
    // m_ships, so after a second round ShipNo still counts from the first ship of the test.
    void SetUp() override {
        ResetSimulation();
        m_trader = g_World.AddTrader(0, 1, 0, 64);
        ASSERT_LT(m_trader, g_World.GetTraderCount());
        Trader().m_flags = 0;  // a player
        // Default captains 0 to 3 exist, so the tests can give a ship captain 0 or 1 and set that
        // captain's skills.
        g_Fleet.m_captains.resize(4);
        for (int k = 0; k < 4; ++k) {
            CTown& town = g_Towns[kTown];
            // Four rising steps: grain 10,000 to 40,000 and wine 1,000 to 4,000.
            town.m_thresholds[GOOD_GRAIN][k] = 10000 * (k + 1);
            town.m_thresholds[GOOD_WINE][k] = 1000 * (k + 1);
        }
    }
    void TearDown() override { ResetSimulation(); }

    // A seaworthy cog of the trader in port at the town, with captain 0, empty.
    CShip& Cog(uint8_t town = kTown) {
        // CreateShip writes the new ship's index here; the owner's chain and m_ships both need it.
        uint16_t index = kNone16;
        CShip* ship = g_Fleet.CreateShip(index, town, NEW_SHIP_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = static_cast<uint8_t>(m_trader);
        // The ship goes to the head of the owner's chain. The old head must be copied into the
        // ship before m_firstShip is overwritten, or the ships already chained would be lost.
        ship->m_nextOfOwner = Trader().m_firstShip;
        Trader().m_firstShip = index;
        ship->m_class = SHIP_COG;
        ship->m_capacity = 20000;
        ship->m_maxHull = ship->m_hull = 1000;
        ship->m_crew = static_cast<uint16_t>(g_MinCrewByClass[SHIP_COG]);
        ship->m_captain = 0;
        ship->m_readiness = 0x300;
        // The returned reference lasts only until the fleet grows. Tests with two ships therefore
        // ignore both results and fetch the ships with ShipNo once both exist.
        m_ships.push_back(index);
        return *ship;
    }
    CTrader& Trader() { return *g_World.GetTrader(m_trader); }
    // The i-th ship made (looked up again: the fleet may have grown).
    CShip& ShipNo(size_t i) { return g_Fleet.m_ships[m_ships[i]]; }
    // A ring of new stops at the towns, in order.
    static std::vector<uint16_t> Ring(const std::vector<uint8_t>& towns) {
        // Each new stop is inserted behind the last one by taking over its link. This relies on a
        // fresh stop linking to itself: with stops 0 and 1, stop 0 links to 0, stop 1 takes that
        // 0, then stop 0 gets 1, and the ring is closed.
        std::vector<uint16_t> stops;
        for (uint8_t town : towns) {
            const uint16_t s = g_TradeRoutePool.AllocateStop();
            g_TradeRoutePool.GetStop(s)->m_town = town;
            if (!stops.empty()) {
                // Taken after AllocateStop, since growing the pool may move the stops.
                TradeRouteStop& before = *g_TradeRoutePool.GetStop(stops.back());
                g_TradeRoutePool.GetStop(s)->m_next = before.m_next;
                before.m_next = s;
            }
            stops.push_back(s);
        }
        return stops;
    }
    static TradeRouteStop& Stop(uint16_t s) { return *g_TradeRoutePool.GetStop(s); }
    static std::vector<uint16_t> Walk(uint16_t from) {
        // Gives the stops in link order, beginning with from. The bound of 50 ends the walk on a
        // ring that does not lead back to its start; the result then fails the comparison instead
        // of hanging the test.
        std::vector<uint16_t> order{from};
        for (uint16_t at = Stop(from).m_next; at != from && order.size() < 50; at = Stop(at).m_next)
            order.push_back(at);
        return order;
    }
    static std::vector<uint8_t> Save() {
        ByteWriter out;
        g_TradeRoutePool.Save(out);
        return out.Buffer();
    }
    // One trade at the ship's stop, which sells or buys only the good.
    void TradeOnly(CShip& ship, int good, int32_t limit, int32_t amount, CKontor* office = nullptr) {
        // The ship gets a new one-stop ring whose other goods have amount 0. As the tests use it,
        // a positive limit sells to the town, a negative one buys from it, and limit 0 with an
        // office and a negative amount unloads into the office.
        const uint16_t s = Ring({kTown})[0];
        for (int g = 0; g < kGoodsCount; ++g)
            Stop(s).m_priceLimit[g] = Stop(s).m_amount[g] = 0;
        Stop(s).m_priceLimit[good] = limit;
        Stop(s).m_amount[good] = amount;
        // TradeAtStop gets only the ship's index and finds the stop through this field, so it must
        // be set first.
        ship.m_routeStop = s;
        g_TradeRoutePool.TradeAtStop(ship.GetIndex(), office);
    }

    // Index of the trader made by SetUp, owner of the ships from Cog.
    uint16_t m_trader = kNone16;
    // Fleet indices in the order the ships were made, for ShipNo.
    std::vector<uint16_t> m_ships;
};

TEST_F(TradeRoute, NewStopHoldsTheGoodsInOrderAndTheirUnitPrices) {
    const int32_t limits[kGoodsCount] = {110, 956, 439, 34, 28,  110, 279, 220, 206,  676,  82,   55,
                                         255, 224, 879, 33, 879, 439, 171, 57,  2000, 1600, 2400, 2800};
    const TradeRouteStop& s = Stop(g_TradeRoutePool.AllocateStop());
    // The first stop of an empty pool has index 0, so a link of 0 is a link to itself: a ring of
    // one.
    EXPECT_EQ(s.m_next, 0);
    // The count is the size of the pool, free stops included, so one allocation shows a whole
    // growth step.
    EXPECT_EQ(g_TradeRoutePool.GetCount(), CTradeRoutePool::kGrowth);
    for (int g = 0; g < kGoodsCount; ++g) {
        EXPECT_EQ(s.m_goods[g], g);
        EXPECT_EQ(s.m_priceLimit[g], limits[g]) << g;
        EXPECT_EQ(s.m_amount[g], 0);
    }
}

// The pool stops growing before its count reaches none.
TEST_F(TradeRoute, FullPoolGivesNoneAndStaysAsItWas) {
    g_TradeRoutePool.m_stops.resize(0xFFFF - CTradeRoutePool::kGrowth);
    // A free head equal to the count means that no stop is free, so the next allocation would have
    // to grow the pool, and one more step would bring the count to exactly 0xFFFF.
    g_TradeRoutePool.m_freeHead = g_TradeRoutePool.GetCount();
    EXPECT_EQ(g_TradeRoutePool.AllocateStop(), kNone16);
    EXPECT_EQ(g_TradeRoutePool.GetCount(), 0xFFFF - CTradeRoutePool::kGrowth);
    CShip& ship = Cog();
    GameCommand add(CMD_ADD_ROUTE_STOP, ship.GetIndex(), 3);
    EXPECT_FALSE(CmdAddRouteStop(add).IsDone());
    EXPECT_EQ(ship.m_routeStop, kNone16);
}

TEST_F(TradeRoute, StopTradesWholeUnitsOnly) {
    CShip& ship = Cog();
    CKontor* office = g_World.FindKontor(m_trader, kTown, true);
    ASSERT_NE(office, nullptr);
    ship.m_cargo[GOOD_GRAIN] = 6000;
    // A load of grain is 2,000, so the 3,000 asked for comes down to one load and 4,000 of the
    // 6,000 stay aboard.
    TradeOnly(ship, GOOD_GRAIN, 0, -3000, office);
    EXPECT_EQ(office->m_goods.m_stock[GOOD_GRAIN], 2000) << "one load into the office";
    EXPECT_EQ(ship.m_cargo[GOOD_GRAIN], 4000);

    // A sale cut to 2,500 of grain sells one load.
    g_Towns[kTown].m_goods.m_stock[GOOD_GRAIN] = 0;
    TradeOnly(ship, GOOD_GRAIN, 1, 2500);
    EXPECT_EQ(ship.m_cargo[GOOD_GRAIN], 2000) << "2,500 cut to one load";
    EXPECT_EQ(g_Towns[kTown].m_goods.m_stock[GOOD_GRAIN], 2000);
}

// The captain's trade skill lowers the price: skill 0 pays all, 128 pays 95 %.
TEST_F(TradeRoute, CaptainSkillLowersThePurchasePrice) {
    // Full price of two loads at a stock of 60,000. The loop sets the same stock again after each
    // reset, because the purchase must start from the stock that this cost was worked out for.
    const int32_t cost = [] {
        g_Towns[kTown].m_goods.m_stock[GOOD_GRAIN] = 60000;
        return g_PriceTable.GetPurchaseCost(GOOD_GRAIN, kTown, 4000);
    }();
    // With a cost near zero, rounding could hide the difference between the two skills.
    ASSERT_GT(cost, 100);
    struct Case {
        uint8_t skill;
        int32_t paid;
    };
    // The discount is skill / 2560. For skill 128 that leaves 2432 / 2560, so a cost of 1,000
    // comes down to 950.
    for (const Case& c : {Case{0, cost}, Case{128, cost * (2560 - 128) / 2560}}) {
        SetUp();
        g_Towns[kTown].m_goods.m_stock[GOOD_GRAIN] = 60000;
        g_Fleet.m_captains[0].m_skills[1] = c.skill;
        CShip& ship = Cog();
        Trader().m_money = 1000000;
        // The limit of -100000 lets the ship pay far more than the goods cost, so only the skill
        // decides what is paid.
        TradeOnly(ship, GOOD_GRAIN, -100000, 4000);
        EXPECT_EQ(ship.m_cargo[GOOD_GRAIN], 4000) << int{c.skill};
        EXPECT_EQ(1000000 - Trader().m_money, c.paid) << int{c.skill};
        EXPECT_EQ(ship.m_tradeBalance, -c.paid);
        EXPECT_EQ(g_Towns[kTown].m_goods.m_stock[GOOD_GRAIN], 56000);
        TearDown();
    }
    // Both fractions reduce to 19/20, so they round down to the same whole number.
    EXPECT_EQ(cost * (2560 - 128) / 2560, cost * 95 / 100);
}

// Money for two fifths of five loads buys two.
TEST_F(TradeRoute, MoneyLimitsThePurchaseToWholeLoads) {
    g_Towns[kTown].m_goods.m_stock[GOOD_GRAIN] = 60000;
    const int32_t cost = g_PriceTable.GetPurchaseCost(GOOD_GRAIN, kTown, 10000);
    CShip& ship = Cog();
    // The extra 1 makes up for the division rounding down; without it the money could fall just
    // short of two loads.
    Trader().m_money = cost * 2 / 5 + 1;
    TradeOnly(ship, GOOD_GRAIN, -100000, 10000);
    EXPECT_EQ(ship.m_cargo[GOOD_GRAIN], 4000);

    // Money, wanted amount, its full cost and the good: 1000 / 2500 of five loads is two loads, or
    // 4,000.
    EXPECT_EQ(MoneyLimitedAmount(1000, 10000, 2500, GOOD_GRAIN), 4000);
    // A billion in money times 100 loads passes 32 bits.
    EXPECT_EQ(MoneyLimitedAmount(1000000000, 200000, 2000000000, GOOD_GRAIN), 100000);
    // A load of wine is 200, so 200,000 is 1,000 loads. The money covers just under 500 of them,
    // which is cut to 499 loads, or 99,800.
    EXPECT_EQ(MoneyLimitedAmount(999999999, 200000, 2000000000, GOOD_WINE), 99800);
}

// Session listener that keeps the kind of each interrupt and drops its other arguments, so a test
// can compare the whole sequence of notices.
struct Letters : ISessionEvents {
    std::vector<uint32_t> kinds;
    void InterruptForEvent(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t kind, uint32_t) override {
        kinds.push_back(kind);
    }
};

// The balance stop reports the trip to a single ship's owner and starts it again; inside a
// convoy the stop writes nothing and the balance stays.
TEST_F(TradeRoute, BalanceStopReportsOnlyOutsideAConvoy) {
    for (const bool convoy : {false, true}) {
        SetUp();
        CShip& ship = Cog();
        ship.m_tradeBalance = 777;
        // The convoy number alone puts the ship in a convoy here; the test creates no convoy.
        ship.m_convoy = convoy ? 0 : kNone16;
        // A fresh stop has amount 0 for each good, so no trade changes the 777 before the balance
        // is handled.
        const uint16_t s = Ring({kTown})[0];
        Stop(s).m_flags = TradeRouteStop::kBalance;
        ship.m_routeStop = s;
        g_TradeRoutePool.TradeAtStop(ship.GetIndex(), nullptr);
        // In the convoy round the trader has no letter, and the lookup must give null for that.
        const CMessage* letter = g_Letters.GetLetter(Trader().m_firstLetter);
        EXPECT_EQ(letter != nullptr, !convoy);
        EXPECT_EQ(ship.m_tradeBalance, convoy ? 777 : 0);
        if (letter) {
            EXPECT_EQ(letter->m_kind, kLetterRouteReport);
            EXPECT_EQ(letter->GetPayloadU32(4), 777u);
        }
        TearDown();
    }
}

TEST_F(TradeRoute, WornHullEndsTheRouteWithANotice) {
    Letters notices;
    LinkSession(nullptr, &notices);
    CShip& ship = Cog();
    ship.m_flags = SHIP_AUTO_ROUTE;
    ship.m_hull = 99;
    // With nothing to trade, the hull of 99 out of 1,000 is what ends the route. The test expects
    // exactly one notice.
    TradeOnly(ship, GOOD_GRAIN, 0, 0);
    EXPECT_EQ(ship.m_flags & SHIP_AUTO_ROUTE, 0);
    EXPECT_EQ(notices.kinds, std::vector<uint32_t>{31});
    // The listener is a local of this test, so it has to be unlinked before it goes out of scope;
    // TearDown runs only after that.
    LinkSession(nullptr, nullptr);
}

TEST_F(TradeRoute, RemovingTheOnlyStopLeavesItsShipsWithoutARoute) {
    Cog();
    Cog();
    CShip& a = ShipNo(0);
    CShip& b = ShipNo(1);
    const uint16_t s = Ring({kTown})[0];
    a.m_routeStop = b.m_routeStop = s;
    // The command names ship a alone, but b stands at the same stop and must lose it too, or it
    // would point at a freed stop.
    GameCommand remove(CMD_EDIT_ROUTE_STOP, s, 0, 20, a.GetIndex());
    EXPECT_TRUE(CmdEditRouteStop(remove).IsDone());
    EXPECT_EQ(a.m_routeStop, kNone16);
    EXPECT_EQ(b.m_routeStop, kNone16);
    EXPECT_TRUE(g_TradeRoutePool.IsFree(s));
}

// MoveStop on a ring A B C D of which the ship stands at A.
TEST_F(TradeRoute, MoveStopCases) {
    struct Case {
        const char* what;
        int a, b;  // ring places; -1 for a stop outside the ring
        bool balance;
        std::vector<int> ring;  // afterwards, walked from the ship's stop, by places
        // Place of the one stop that carries the balance mark afterwards.
        int balanceAt;
        // Place of the stop at which the ship stands afterwards.
        int shipAt;
    };
    const Case cases[] = {
        {"a = b marks the balance", 2, 2, true, {0, 1, 2, 3}, 2, 0},
        {"a already after b", 2, 1, true, {0, 1, 2, 3}, 2, 0},
        {"a after b", 1, 3, false, {0, 2, 3, 1}, 0, 0},
        {"a after b with the balance", 3, 0, true, {0, 3, 1, 2}, 3, 0},
        {"b outside the ring frees a, the ship moves on", 0, -1, false, {1, 2, 3}, 1, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        const std::vector<uint16_t> r = Ring({1, 2, 3, 5});
        // A ring of its own in the same pool: a valid stop that cannot be reached from the ship's
        // stop.
        const uint16_t outside = Ring({7})[0];
        Stop(r[0]).m_flags = TradeRouteStop::kBalance;
        // Only a stop index is needed, not a ship: MoveStop takes it by reference and changes it
        // when that stop is freed.
        uint16_t ship = r[0];
        auto at = [&](int place) { return place < 0 ? outside : r[place]; };
        g_TradeRoutePool.MoveStop(ship, at(c.a), at(c.b), c.balance);
        EXPECT_EQ(ship, r[c.shipAt]) << c.what;
        std::vector<uint16_t> expected;
        for (int p : c.ring)
            expected.push_back(r[p]);
        EXPECT_EQ(Walk(ship), expected) << c.what;
        for (uint16_t s : expected)
            EXPECT_EQ((Stop(s).m_flags & TradeRouteStop::kBalance) != 0, s == r[c.balanceAt]) << c.what;
        TearDown();
    }
    // The order moves and marks only stops of the ship's own ring.
    SetUp();
    CShip& ship = Cog();
    const std::vector<uint16_t> own = Ring({1, 2});
    const std::vector<uint16_t> other = Ring({3, 5});
    ship.m_routeStop = own[0];
    // Both stops are the same, which asks only for the balance mark. They lie in the other ring,
    // so the order is refused and the flag stays clear; the same order on own[1] below succeeds.
    GameCommand mark(CMD_MOVE_ROUTE_STOP, ship.GetIndex(), other[1], other[1], 1);
    EXPECT_FALSE(CmdMoveRouteStop(mark).IsDone());
    EXPECT_EQ(Stop(other[1]).m_flags, 0);
    GameCommand move(CMD_MOVE_ROUTE_STOP, ship.GetIndex(), own[1], own[1], 1);
    EXPECT_TRUE(CmdMoveRouteStop(move).IsDone());
    EXPECT_EQ(Stop(own[1]).m_flags, TradeRouteStop::kBalance);

    // A one-stop ring at the ship's stop is freed.
    const uint16_t alone = Ring({2})[0];
    uint16_t current = alone;
    g_TradeRoutePool.MoveStop(current, alone, Ring({3})[0], false);
    EXPECT_EQ(current, kNone16);
    EXPECT_TRUE(g_TradeRoutePool.IsFree(alone));
}

TEST_F(TradeRoute, GoodsMoveInTheActionOrderAndTheOrderIsRepaired) {
    const uint16_t s = Ring({kTown})[0];
    auto set = [&](uint32_t good, uint32_t place) {
        // The good is in the low 16 bits and the place in the high 16: good 5 to place 7 is
        // 0x00070005. The amount 4000 and the limit -90 follow.
        GameCommand cmd(CMD_SET_ROUTE_STOP_GOOD, s, good | place << 16, 4000, static_cast<uint32_t>(-90));
        return CmdSetRouteStopGood(cmd).IsDone();
    };
    auto order = [&] { return std::vector<uint8_t>(Stop(s).m_goods, Stop(s).m_goods + 24); };
    std::vector<uint8_t> start = order();
    // Goods 2 and 5 trade places, so good 5 starts at place 2 and a good's number no longer equals
    // its place. Code that confuses the two fails here.
    Stop(s).m_goods[2] = 5;
    Stop(s).m_goods[5] = 2;
    start = order();
    ASSERT_TRUE(set(5, 7));
    std::vector<uint8_t> moved = start;
    moved.erase(moved.begin() + 2);
    moved.insert(moved.begin() + 7, 5);
    EXPECT_EQ(order(), moved) << "places 3..7 moved to 2..6";
    ASSERT_TRUE(set(5, 2));
    EXPECT_EQ(order(), start) << "and back";

    // Good 3 at places 4 and 9: place 9 keeps it, place 4 takes the lowest good missing.
    for (int i = 0; i < 24; ++i)
        Stop(s).m_goods[i] = static_cast<uint8_t>(i);
    Stop(s).m_goods[4] = 3;
    Stop(s).m_goods[9] = 3;
    Stop(s).m_goods[3] = 4;
    Stop(s).m_goods[20] = 30;  // an unused slot
    // Good 0 is already at place 0, so this changes the order only by repairing it. Goods 9 and 20
    // are the missing ones: place 4 takes 9, which leaves 20 for place 20.
    ASSERT_TRUE(set(0, 0));
    EXPECT_EQ(Stop(s).m_goods[9], 3);
    EXPECT_EQ(Stop(s).m_goods[4], 9);
    EXPECT_EQ(Stop(s).m_goods[20], 20);

    // Amount and limit stand even when the place keeps the order.
    const std::vector<uint8_t> kept = order();
    // The places run from 0 to 23, so 24 is the first one past the end. Nothing moves, but the
    // command still succeeds.
    ASSERT_TRUE(set(GOOD_WINE, 24));
    EXPECT_EQ(order(), kept);
    EXPECT_EQ(Stop(s).m_amount[GOOD_WINE], 4000);
    EXPECT_EQ(Stop(s).m_priceLimit[GOOD_WINE], -90);
}

TEST_F(TradeRoute, ConvoyMemberStartsTheRouteThroughItsLeader) {
    Cog();
    Cog();
    CShip& leader = ShipNo(0);
    CShip& member = ShipNo(1);
    member.m_captain = 1;
    leader.m_crew = 40;
    leader.m_weaponStrength = 100;
    GameCommand make(CMD_CREATE_CONVOY, leader.GetIndex(), 1);
    ASSERT_TRUE(CmdCreateConvoy(make).IsDone());
    GameCommand join(CMD_JOIN_CONVOY, leader.GetIndex(), member.GetIndex());
    ASSERT_TRUE(CmdJoinConvoy(join).IsDone());
    ASSERT_EQ(member.m_convoy, leader.m_convoy);
    // The stop is added through the member but lands on the leader; the member's own m_routeStop
    // stays none.
    GameCommand add(CMD_ADD_ROUTE_STOP, member.GetIndex(), 7);
    ASSERT_TRUE(CmdAddRouteStop(add).IsDone());
    ASSERT_NE(leader.m_routeStop, kNone16);
    EXPECT_EQ(member.m_routeStop, kNone16);
    // A new stop has amount 0 for each good, so it is given one load of grain to buy before the
    // route is started.
    Stop(leader.m_routeStop).m_priceLimit[GOOD_GRAIN] = -100000;
    Stop(leader.m_routeStop).m_amount[GOOD_GRAIN] = 2000;
    GameCommand start(CMD_START_TRADE_ROUTE, member.GetIndex(), 1);
    ASSERT_TRUE(CmdStartTradeRoute(start).IsDone());
    EXPECT_EQ(leader.m_flags & SHIP_AUTO_ROUTE, SHIP_AUTO_ROUTE);
    EXPECT_EQ(member.m_flags & SHIP_AUTO_ROUTE, 0);
}

// --- the save section ---

TEST_F(TradeRoute, SavedRingsLoadAsTheyWere) {
    const std::vector<uint16_t> one = Ring({1, 2});
    const std::vector<uint16_t> two = Ring({3, 4, 5});
    Stop(two[1]).m_flags = TradeRouteStop::kBalance;
    Stop(one[0]).m_amount[GOOD_SALT] = -4000;
    // 30 is no good. Loading must keep it as stored and not repair it, or the second save would
    // differ from the first.
    Stop(one[0]).m_goods[0] = 30;
    const std::vector<uint8_t> saved = Save();
    ASSERT_EQ(saved.size(), g_TradeRoutePool.GetSaveSize());
    // Emptied first, so that what is compared below can come only from the loaded bytes.
    g_TradeRoutePool.Clear();
    ByteReader in(saved);
    std::string why;
    ASSERT_TRUE(g_TradeRoutePool.Load(in, &why)) << why;
    EXPECT_EQ(Save(), saved);
    EXPECT_EQ(Walk(two[0]), two);
    EXPECT_EQ(Walk(one[0]), one);
    EXPECT_EQ(Stop(two[1]).m_flags, TradeRouteStop::kBalance);

    // The second word is the count, 0. The first word is 7, and the next allocation must still
    // give stop 0.
    const uint8_t empty[4] = {7, 0, 0, 0};
    ByteReader none(empty, sizeof empty);
    ASSERT_TRUE(g_TradeRoutePool.Load(none, &why)) << why;
    EXPECT_EQ(g_TradeRoutePool.GetCount(), 0);
    EXPECT_EQ(g_TradeRoutePool.AllocateStop(), 0) << "an empty pool grows from 0";
}

TEST_F(TradeRoute, MalformedSectionsFailAndChangeNothing) {
    Ring({1, 2});
    const std::vector<uint8_t> good = Save();
    // Copies the good section and overwrites one 16-bit word, low byte first.
    auto withU16 = [&](size_t at, uint16_t v) {
        std::vector<uint8_t> b = good;
        b[at] = static_cast<uint8_t>(v);
        b[at + 1] = static_cast<uint8_t>(v >> 8);
        return b;
    };
    const size_t record = TradeRouteStop::kSaveSize;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    // The section has a head of 4 bytes with the count at byte 2, then 150 records that each begin
    // with their link. Stops 0 and 1 form the ring and stop 2 is the first free one. Link 150 is
    // therefore just outside, and linking the last record, 149, back to 2 closes the free list
    // into a circle.
    const Case cases[] = {
        {"a head cut short", {1, 0, 1}},
        {"more stops than bytes", withU16(2, 151)},
        {"a last record cut short", cut},
        {"a ring stop linking outside", withU16(4 + 0, 150)},
        {"a free stop linking outside", withU16(4 + 2 * record, 900)},
        {"a free list in a circle", withU16(4 + 149 * record, 2)},
    };
    for (const Case& c : cases) {
        std::string why;
        ByteReader in(c.bytes);
        EXPECT_FALSE(g_TradeRoutePool.Load(in, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        // Each refused load must leave the pool exactly as it was, so the next case starts from
        // the same state.
        EXPECT_EQ(Save(), good) << c.what;
    }
}

// A stop whose town is out of range (a damaged save) never has work and trades nothing; a
// ship's stop beyond the pool reads as none when the world is loaded.
TEST_F(TradeRoute, StopWithATownOutOfRangeHasNoWork) {
    CShip& ship = Cog();
    ship.m_cargo[GOOD_GRAIN] = 4000;
    const uint16_t s = Ring({30})[0];
    Stop(s).m_priceLimit[GOOD_GRAIN] = 1;
    Stop(s).m_amount[GOOD_GRAIN] = 4000;
    ship.m_routeStop = s;
    EXPECT_FALSE(g_TradeRoutePool.StopHasWork(ship.GetIndex()));
    g_TradeRoutePool.TradeAtStop(ship.GetIndex(), nullptr);
    EXPECT_EQ(ship.m_cargo[GOOD_GRAIN], 4000);

    // Only the town changes, which shows that it alone kept the stop from having work.
    Stop(s).m_town = kTown;
    EXPECT_TRUE(g_TradeRoutePool.StopHasWork(ship.GetIndex()));
    // In a fresh stop each good stands at the place of its own number, so this takes grain out of
    // the action order while its amount and limit stay set. 24 is the first value past the goods.
    Stop(s).m_goods[GOOD_GRAIN] = 200;
    Stop(s).m_goods[1] = 24;
    g_Towns[kTown].m_goods.m_stock[GOOD_GRAIN] = 0;
    g_TradeRoutePool.TradeAtStop(ship.GetIndex(), nullptr);
    EXPECT_EQ(ship.m_cargo[GOOD_GRAIN], 4000) << "slots past the goods are skipped";
}

// --- the route in port, on a ring of two stops: sell grain here, buy grain in town 7 ---

class TwoStopRing : public TradeRoute {
protected:
    // Makes two new stops at each call. The other goods keep their starting limits, since an
    // amount of 0 is enough to keep them from being traded. Selling 100,000 at a limit of 1
    // empties the hold, whatever it carries.
    void MakeRing() {
        const std::vector<uint16_t> r = Ring({kTown, 7});
        m_here = r[0];
        m_there = r[1];
        for (int g = 0; g < kGoodsCount; ++g)
            Stop(m_here).m_amount[g] = Stop(m_there).m_amount[g] = 0;
        Stop(m_here).m_priceLimit[GOOD_GRAIN] = 1;
        Stop(m_here).m_amount[GOOD_GRAIN] = 100000;
        Stop(m_there).m_priceLimit[GOOD_GRAIN] = -100000;
        Stop(m_there).m_amount[GOOD_GRAIN] = 4000;
    }
    uint16_t m_here = kNone16;
    uint16_t m_there = kNone16;
};

TEST_F(TwoStopRing, ShipSellsAtItsStopAndHeadsForTheNext) {
    MakeRing();
    CShip& ship = Cog();
    ship.m_cargo[GOOD_GRAIN] = 6000;
    ship.m_flags = SHIP_AUTO_ROUTE;
    // The stop is in the town where Cog put the ship, so the ship can trade at once.
    ship.m_routeStop = m_here;
    ship.m_originTown = 2;
    const int32_t money = Trader().m_money;
    // One step does it all: it sells the three loads, moves on to the next stop, sets course for
    // that stop's town and leaves the route running.
    ship.TradeRouteStep();
    EXPECT_EQ(ship.m_cargo[GOOD_GRAIN], 0);
    EXPECT_GT(Trader().m_money, money);
    EXPECT_EQ(ship.m_routeStop, m_there);
    EXPECT_EQ(ship.m_destTown, 7);
    EXPECT_EQ(ship.m_flags & SHIP_AUTO_ROUTE, SHIP_AUTO_ROUTE);
}

TEST_F(TwoStopRing, ConvoyTradesEveryMemberAndTheLeaderHeadsOn) {
    Cog();
    Cog();
    CShip& leader = ShipNo(0);
    CShip& member = ShipNo(1);
    leader.m_crew = 40;
    leader.m_weaponStrength = 100;
    // Without a captain of its own, the member can trade only by using the leader's, and only for
    // the length of the trade: the checks below find its captain and route stop still none.
    member.m_captain = kNone16;
    GameCommand make(CMD_CREATE_CONVOY, leader.GetIndex(), 1);
    ASSERT_TRUE(CmdCreateConvoy(make).IsDone());
    GameCommand join(CMD_JOIN_CONVOY, leader.GetIndex(), member.GetIndex());
    ASSERT_TRUE(CmdJoinConvoy(join).IsDone());
    MakeRing();
    leader.m_cargo[GOOD_GRAIN] = member.m_cargo[GOOD_GRAIN] = 4000;
    leader.m_flags = SHIP_AUTO_ROUTE;
    leader.m_routeStop = m_here;
    CConvoy& convoy = g_Fleet.m_convoys[leader.m_convoy];
    convoy.m_currentTown = kTown;
    // The count changes only when the pool grows, so the walk at the end also checks that the
    // links of the ring are untouched.
    const uint16_t count = g_TradeRoutePool.GetCount();
    convoy.TradeAtRouteStop();
    EXPECT_EQ(leader.m_cargo[GOOD_GRAIN], 0);
    EXPECT_EQ(member.m_cargo[GOOD_GRAIN], 0) << "a member without captain trades with the leader's";
    EXPECT_EQ(member.m_captain, kNone16);
    EXPECT_EQ(leader.m_routeStop, m_there);
    EXPECT_EQ(member.m_routeStop, kNone16);
    EXPECT_EQ(leader.m_destTown, 7);
    EXPECT_EQ(g_TradeRoutePool.GetCount(), count);
    EXPECT_EQ(Walk(m_here), (std::vector<uint16_t>{m_here, m_there})) << "the ring is as it was";
}

}  // namespace
