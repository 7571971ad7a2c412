// The computer traders' decisions: stock targets, fleet marks, emergency loans, houses and
// guilds, the auction bid and the league's ships. What they start is read from the outgoing
// command block of a fresh session.
#include <cstring>
#include <memory>

#include "TraderFixture.h"
#include "common/CommandTypes.h"
#include "fleet/EventQueue.h"
#include "world/MessageList.h"
#include "world/ShipValue.h"

namespace {

class ComputerTraderTest : public TraderTest {
protected:
    void SetUp() override {
        TraderTest::SetUp();
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_role = 0;
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        g_GameSession.m_currentPlayer = kPlayer;
        AddTraders();
    }

    static std::vector<GameCommand> Outgoing() {
        std::vector<GameCommand> all;
        for (const CCommandBlock* b = &g_GameSession.m_outgoing; b; b = b->Next())
            for (uint32_t i = 0; i < b->m_count; ++i)
                all.push_back(b->m_cmds[i]);
        return all;
    }
    static std::vector<GameCommand> Posted(uint32_t type) {
        std::vector<GameCommand> of;
        for (const GameCommand& c : Outgoing())
            if (c.type == type)
                of.push_back(c);
        return of;
    }
    static void FillQueue(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_TRUE(g_GameSession.PostCommand(GameCommand(200, i)));
    }

    // A decision record of the trader with the given counters.
    static uint16_t PassRecord(uint16_t trader, uint8_t buildSkip, uint8_t four, uint8_t month) {
        EventRecord* r = g_EventQueue.Schedule(1000);
        r->m_type = EREIGNIS_HANDLER;
        r->SetU16(8, trader);
        r->SetU8(14, buildSkip);
        r->SetU8(16, four);
        r->SetU8(17, month);
        return g_EventQueue.IndexOf(r);
    }

    // A town whose lot map takes a house anywhere, with its church at (10, 10).
    static void HouseGround(int t) {
        CTownLotMap& map = g_Towns[t].m_lotMap;
        ASSERT_TRUE(map.Resize(24, 24));
        for (int r = 0; r < 24; ++r)
            for (int c = 0; c < 24; ++c)
                map.Cell(r, c) = 163;
        map.m_points[0] = {12, 12};
        map.m_points[3] = {10, 10};
    }
};

TEST_F(ComputerTraderTest, StockTargetsRoundNeedsUpToWholeUnitsByTheTownsMultiplier) {
    struct Case {
        uint32_t townFlags;
        int good;
        int32_t need;
        int32_t keep;
    };
    const Case cases[] = {
        {0, GOOD_TIMBER, 1000, 16000},       // 14 x 1000 is 7 loads exactly: still one more
        {0, GOOD_TIMBER, 0, 0},              // no need, nothing kept
        {0x0008, GOOD_TIMBER, 1000, 30000},  // plague: 28
        {0x0200, GOOD_SALT, 100, 3600},      // blockade: 35, barrels of 200
        {0x0000, GOOD_SALT, 1, 200},         // a single unit of need keeps a barrel
        {0x0010, GOOD_GRAIN, 2000, 58000},   // siege: 28 x 2000 = 56000 -> 29 loads
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.need);
        g_Towns[3].m_stateFlags = c.townFlags;
        CKontor& office = Office(kComputer, 3);
        office.m_keepAmount[c.good] = 12345;
        office.m_goods.m_usedToday[c.good] = c.need;
        office.m_flags = 0;
        Trader(kComputer).AISetStockTargets();
        EXPECT_EQ(office.m_keepAmount[c.good], c.keep);
        EXPECT_TRUE(office.m_flags & CKontor::KF_STOCK_BALANCING);
    }
}

TEST_F(ComputerTraderTest, FleetReviewMarksOneLargerShipWhileFewerThanAQuarterAreMarked) {
    CTrader& t = Trader(kComputer);
    CShip& snaikka = AddShip(kComputer, 1);
    snaikka.m_class = SHIP_SNAIKKA;
    for (int i = 0; i < 6; ++i)
        AddShip(kComputer, 1).m_class = SHIP_COG;
    CShip& first = g_Fleet.m_ships[t.m_firstShip];
    first.m_level = 2;
    // 7 ships, none marked: the first ship that is no snaikka gets the mark, its level stays 2.
    t.AIReviewFleet(kComputer);
    EXPECT_TRUE(first.m_flags & SHIP_FITTED_TO_FIGHT);
    EXPECT_EQ(first.m_level, 2);
    // One marked of 7 is not fewer than 7 / 4 = 1: nothing more.
    t.AIReviewFleet(kComputer);
    int marked = 0;
    for (const CShip& s : g_Fleet.m_ships)
        marked += (s.m_flags & SHIP_FITTED_TO_FIGHT) != 0;
    EXPECT_EQ(marked, 1);
    EXPECT_FALSE(g_Fleet.m_ships[0].m_flags & SHIP_FITTED_TO_FIGHT) << "the snaikka is never marked";
}

TEST_F(ComputerTraderTest, EmergencyLoansByKindOfTraderAndCompanyValue) {
    struct Case {
        const char* what;
        bool limited;
        uint8_t loanBlock;
        int32_t value;
        bool asks;
        uint32_t amount, repay, weeks;
    };
    const Case cases[] = {
        {"loan block", false, 1, 60000, false, 0, 0, 0},
        {"limited with a loan block", true, 1, 60000, true, 50000, 0, 1},
        {"small company", false, 0, 60000, true, 15000, 13125, 12},
        {"large company", false, 0, 2000000, true, 25000, 21875, 12},
        {"exactly 100,000", false, 0, 100000, true, 25000, 21875, 12},
        {"in debt", false, 0, -1, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_GameSession.m_outgoing.FreeChain();
        g_GameSession.m_outgoing.Reset();
        CTrader& t = Trader(kComputer);
        t.m_flags = c.limited ? 2 : 1;
        t.m_loanBlock = c.loanBlock;
        t.m_companyValue = c.value;
        t.m_money = 4999;
        t.m_socialRank[1] = 3;
        t.RequestEmergencyLoan(kComputer);
        const std::vector<GameCommand> loans = Posted(CMD_GRANT_LOAN);
        ASSERT_EQ(loans.size(), c.asks ? 1u : 0u);
        if (!c.asks)
            continue;
        const GameCommand& l = loans[0];
        EXPECT_EQ(l.p1, 3u << 8);  // rate 0, the home town's rank
        EXPECT_EQ(l.p2 & 0xFFFF, c.amount);
        EXPECT_EQ(l.p2 >> 16, c.repay);
        EXPECT_EQ(l.p3, c.weeks | (255u << 16) | (uint32_t{kComputer} << 24));  // citizens lend
        EXPECT_EQ(l.p4 & 0xFF, 1u);
        EXPECT_GE((l.p4 >> 8) & 0xFF, 6u) << "no loan offer of the town";
    }
}

TEST_F(ComputerTraderTest, DecisionPassCountsItsPassesAndAsksForMoneyBelow5000) {
    CTrader& t = Trader(kComputer);
    t.m_caution = 40;
    t.m_companyValue = 60000;
    Office(kComputer, 1).m_goods.m_usedToday[GOOD_BEER] = 1000;
    const uint16_t r = PassRecord(kComputer, 0, 3, 30);
    t.m_money = 5000;
    EXPECT_EQ(t.RunAI(r), 256u + 40u);
    // Both counters ran over: targets set (the office's keep amount), counters back to 0.
    EXPECT_EQ(g_EventQueue.m_records[r].U8(16), 0);
    EXPECT_EQ(g_EventQueue.m_records[r].U8(17), 0);
    EXPECT_GT(g_World.FindKontor(kComputer, 1, false)->m_keepAmount[GOOD_BEER], 0);
    EXPECT_TRUE(Posted(CMD_GRANT_LOAN).empty()) << "5,000 is not short";
    t.m_money = 4999;
    t.RunAI(r);
    EXPECT_EQ(g_EventQueue.m_records[r].U8(16), 1);
    EXPECT_EQ(g_EventQueue.m_records[r].U8(17), 1);
    EXPECT_EQ(Posted(CMD_GRANT_LOAN).size(), 1u);
}

// A client sets the stock targets and marks like any machine, and posts nothing.
TEST_F(ComputerTraderTest, AClientPostsNoLoanHouseOrGuild) {
    g_GameSession.m_role = 1;
    HouseGround(1);
    g_Towns[1].m_citizens[CITIZENS_RICH] = 500;
    g_Towns[1].m_housing[CITIZENS_RICH] = 100;
    CTrader& t = Trader(kComputer);
    t.m_money = 100;
    t.m_companyValue = 60000;
    CKontor& office = Office(kComputer, 1);
    office.m_goods.m_usedToday[GOOD_FISH] = 1000;
    const uint16_t r = PassRecord(kComputer, 0, 3, 0);
    t.RunAI(r);
    EXPECT_TRUE(Outgoing().empty());
    EXPECT_EQ(office.m_keepAmount[GOOD_FISH], 16000);
    // The same pass on the machine that draws asks for the loan and the house.
    g_GameSession.m_role = 0;
    g_EventQueue.m_records[r].SetU8(16, 3);
    t.RunAI(r);
    EXPECT_EQ(Posted(CMD_GRANT_LOAN).size(), 1u);
    EXPECT_EQ(Posted(CMD_BUILD_BUILDING).size(), 1u);
}

TEST_F(ComputerTraderTest, HousesGoWhereAClassIsFullestAboveNinetyEightPercent) {
    struct Case {
        const char* what;
        int32_t citizens[3];
        uint16_t housing[3];
        int busySlots;
        int houseInSlot;  // a house type under construction, or -1
        int type;         // the house built, -1 none
    };
    const Case cases[] = {
        {"all at 98 %", {98, 98, 98}, {100, 100, 100}, 0, -1, -1},
        {"wealthy at 99 %", {98, 99, 50}, {100, 100, 100}, 0, -1, 24},
        {"poor fullest", {98, 99, 200}, {100, 100, 100}, 0, -1, 27},
        {"small rich housing takes citizens x 100", {2, 99, 99}, {10, 100, 100}, 0, -1, 21},
        {"a rich house going up", {2, 99, 99}, {10, 100, 100}, 1, 22, 24},
        {"six busy slots", {500, 500, 500}, {100, 100, 100}, 6, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_GameSession.m_outgoing.FreeChain();
        g_GameSession.m_outgoing.Reset();
        CTown& town = g_Towns[5];
        town.ClearLots();
        HouseGround(5);
        for (int k = 0; k < 3; ++k) {
            town.m_citizens[k] = c.citizens[k];
            town.m_housing[k] = c.housing[k];
        }
        for (uint16_t& slot : town.m_constructionSlots)
            slot = kNone16;
        for (int s = 0; s < c.busySlots; ++s) {
            uint16_t head = kNone16;
            town.m_constructionSlots[s] =
                AddLot(town, head, static_cast<uint8_t>(c.houseInSlot >= 0 ? c.houseInSlot : 5), 3);
        }
        Office(kComputer, 5);
        Trader(kComputer).AIPlanBuildings(kComputer);
        const std::vector<GameCommand> built = Posted(CMD_BUILD_BUILDING);
        ASSERT_EQ(built.size(), c.type < 0 ? 0u : 1u);
        if (c.type < 0)
            continue;
        EXPECT_EQ(built[0].p1 & 0xFFFF, kComputer | (5u << 8));
        EXPECT_EQ(built[0].p2 & 0xFF, static_cast<uint32_t>(c.type));
    }
}

TEST_F(ComputerTraderTest, PlannersWaitWhile43PlacesAreTaken) {
    HouseGround(1);
    g_Towns[1].m_citizens[CITIZENS_POOR] = 500;
    g_Towns[1].m_housing[CITIZENS_POOR] = 100;
    Office(kComputer, 1);
    FillQueue(43);
    Trader(kComputer).AIPlanBuildings(kComputer);
    EXPECT_TRUE(Posted(CMD_BUILD_BUILDING).empty());
    g_GameSession.m_outgoing.FreeChain();
    g_GameSession.m_outgoing.Reset();
    FillQueue(42);
    Trader(kComputer).AIPlanBuildings(kComputer);
    EXPECT_EQ(Posted(CMD_BUILD_BUILDING).size(), 1u);
}

TEST_F(ComputerTraderTest, GuildChoiceNeedsStandingAboveOneAndAFeeTheTraderCanPay) {
    CTrader& t = Trader(kComputer);
    Office(kComputer, 2);
    Office(kComputer, 4);
    Office(kComputer, 6);
    t.m_standingA[2] = 0.5f;
    t.m_standingB[2] = 0.5f;  // exactly 1.0: not enough
    t.m_standingA[4] = 3.0f;
    t.m_standingA[6] = 5.0f;
    t.m_guildMask = 1u << 6;  // already a member where the standing is best
    // The trader joins where the standing is best once the fee is at most a quarter of its
    // money, and pays half of it.
    const int32_t fee = g_Towns[4].GetGuildEntryFee(kComputer);
    ASSERT_GT(fee, 0);
    t.m_money = 4 * fee - 1;
    t.AIJoinGuild(kComputer);
    EXPECT_TRUE(Outgoing().empty()) << "a quarter of the money is one short of the fee";
    t.m_money = 4 * fee;
    t.AIJoinGuild(kComputer);
    const std::vector<GameCommand> joins = Posted(CMD_JOIN_GUILD);
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].p1, kComputer);
    EXPECT_EQ(joins[0].p2, 4u);
    EXPECT_EQ(joins[0].p3, static_cast<uint32_t>(fee / 2));
}

TEST_F(ComputerTraderTest, AuctionBids) {
    CTrader& t = Trader(kComputer);
    CShip& ship = AddShip(kComputer, 1);
    ship.m_class = SHIP_COG;
    ship.m_maxHull = ship.m_hull = 100;
    const uint16_t s = t.m_firstShip;
    const int64_t value = EstimateShipValue(1, s);
    ASSERT_GT(value, 0);
    struct Case {
        const char* what;
        int32_t target, capacity;
        uint8_t boldness, caution;
        int64_t factor;
    };
    const Case cases[] = {
        {"no fleet", 1000, 0, 0, 0, 1200},
        {"far below target, capped", 100000, 1, 255, 0, 1250},
        {"below target", 1000, 500, 50, 0, 50 * 2 * 1000 / 500 + 800},
        {"at target", 1000, 1000, 30, 100, (500 - 100) + 400 + 30},
        {"huge target, 64-bit products", 2000000000, 2000000000, 10, 0, 500 + 400 + 10},
        {"no target", 0, 1000, 30, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.m_fleetTarget = c.target;
        t.m_fleetCapacity = c.capacity;
        t.m_boldness = c.boldness;
        t.m_caution = c.caution;
        EXPECT_EQ(t.GetAuctionBid(kComputer, s, 1), static_cast<int32_t>(value * c.factor >> 10));
    }
    // Never above 1,250 below target, whatever the boldness.
    t.m_caution = 0;
    for (int cap = 1; cap < 1000; cap += 37) {
        t.m_fleetTarget = 1000;
        t.m_fleetCapacity = cap;
        t.m_boldness = 255;
        EXPECT_LE(t.GetAuctionBid(kComputer, s, 1), static_cast<int32_t>(value * 1250 >> 10));
    }
    // No bid: a human, a large ship for a limited trader, a town without home or office.
    t.m_fleetTarget = 1000;
    t.m_fleetCapacity = 500;
    EXPECT_EQ(Trader(kPlayer).GetAuctionBid(kPlayer, s, 0), 0);
    EXPECT_EQ(t.GetAuctionBid(kComputer, s, 7), 0);
    Office(kComputer, 7);
    EXPECT_GT(t.GetAuctionBid(kComputer, s, 7), 0);
    ship.m_class = SHIP_HOLK;
    t.m_flags = 2;
    EXPECT_EQ(t.GetAuctionBid(kComputer, s, 1), 0);
}

TEST_F(ComputerTraderTest, LeagueTakesTheTwoStrongestShipsThatMaySail) {
    CTrader& t = Trader(kComputer);
    struct Ship {
        int32_t strength;
        uint16_t state;
        int32_t hull;
        bool convoy;
        uint8_t cls;
    };
    // Added in this order, so the chain runs from the last to the first.
    const Ship ships[] = {
        {50, 0, 100, false, SHIP_CRAYER},   // second best
        {90, 0, 100, true, SHIP_CRAYER},    // in a convoy
        {95, 8, 100, false, SHIP_CRAYER},   // state 8 may not go
        {99, 0, 0, false, SHIP_CRAYER},     // no hull
        {30, 13, 100, false, SHIP_CRAYER},  // at sea, weakest
        {70, 11, 100, false, SHIP_HOLK},    // the best, a large ship (class bit 1)
    };
    std::vector<uint16_t> index;
    for (const Ship& s : ships) {
        CShip& ship = AddShip(kComputer, 1, s.state);
        ship.m_weaponStrength = s.strength;
        ship.m_hull = s.hull;
        ship.m_class = s.cls;
        ship.m_convoy = s.convoy ? 0 : kNone16;
        index.push_back(t.m_firstShip);
    }
    uint16_t first = 0, second = 0;
    EXPECT_TRUE(t.FindShipsForLeague(first, second, 1));
    EXPECT_EQ(first, index[5]);
    EXPECT_EQ(second, index[0]);
    // A town that blocks large ships: the holk stays out.
    g_Towns[1].m_stateFlags |= TSF_NO_LARGE_SHIPS;
    EXPECT_TRUE(t.FindShipsForLeague(first, second, 1));
    EXPECT_EQ(first, index[0]);
    EXPECT_EQ(second, index[4]);
    EXPECT_FALSE(Trader(kPlayer).FindShipsForLeague(first, second, 1));
    EXPECT_EQ(first, kNone16);
    EXPECT_EQ(second, kNone16);
}

TEST_F(ComputerTraderTest, LeagueRequestSendsComputerShipsFromTheDrawingMachineOnlyAndWritesToHumans) {
    const uint16_t ships[2] = {4, kNone16};
    g_Fleet.m_ships.resize(5);
    g_Fleet.m_ships[4].m_nameIndex = 77;
    for (int role : {1, 0}) {
        g_GameSession.m_role = role;
        Trader(kComputer).RequestLeagueShips(ships, kComputer, 9, 12);
        const std::vector<GameCommand> sail = Posted(CMD_SHIP_SAIL_TO);
        ASSERT_EQ(sail.size(), role == 0 ? 1u : 0u) << "role " << role;
    }
    EXPECT_EQ(Posted(CMD_SHIP_SAIL_TO)[0].p1, 4u);
    EXPECT_EQ(Posted(CMD_SHIP_SAIL_TO)[0].p2, 9u);

    // A human trader gets the letter on every machine, as world state does.
    g_GameSession.m_role = 1;
    g_World.m_dayOfYear = 100;
    g_World.m_aldermanTown = 3;
    CTrader& human = Trader(kPlayer);
    human.m_firstNameIndex = 0x12;
    human.m_familyNameIndex = 0x34;
    human.RequestLeagueShips(ships, kPlayer, 9, 12);
    ASSERT_NE(human.m_firstLetter, kNone16);
    const CMessage& letter = *g_Letters.GetLetter(human.m_firstLetter);
    EXPECT_EQ(letter.m_kind, kLetterLeagueShips);
    EXPECT_EQ(letter.m_subKind, 3);
    EXPECT_EQ(letter.GetPayloadU16(0), 0x1234);
    EXPECT_EQ(letter.GetPayloadU16(2), (12 + 100) * 32 + 9);
    EXPECT_EQ(letter.GetPayloadU16(4), 77);
    EXPECT_EQ(letter.GetPayloadU16(6), 0);
}

}  // namespace

namespace {
// The business planner: the league lacks tiles, town 5 makes them well and holds none, so a
// brickworks goes up there. It goes to a competitor who keeps too few tiles and has money, else
// to a town merchant with an office there; a town whose stock reaches its first threshold gets
// none.
TEST_F(ComputerTraderTest, BusinessPlannerBuildsWhatTheLeagueLacks) {
    constexpr uint16_t kMerchant = 5;
    constexpr int kBrickworks = 17;
    struct Case {
        const char* what;
        int32_t competitorMoney;
        int32_t keep, held;  // the competitor's office: tiles kept and held
        int32_t townStock;
        int owner;  // the trader who builds, -1 nobody
    };
    const Case cases[] = {
        {"a competitor keeping no tiles", 50000, 0, 0, 0, kComputer},
        {"a competitor holding less than half its keep", 50000, 10000, 4999, 0, kComputer},
        {"a competitor holding half its keep", 50000, 10000, 5000, 0, kMerchant},
        {"a competitor without the money", 40000, 0, 0, 0, kMerchant},
        {"tiles at the first threshold", 50000, 0, 0, 5000, -1},
    };
    g_World.m_tick = (1300 * kDaysPerYear + 100) * kTicksPerDay;  // in summer: no winter demands
    g_World.UpdateDate();
    for (CTown& town : g_Towns) {
        town.m_stateFlags = 0;
        town.m_population = 1000;
    }
    CTown& town = g_Towns[5];
    town.m_stateFlags = TSF_LEAGUE;
    HouseGround(5);
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 24; ++c)
            town.m_lotMap.Cell(r, c) = 191;  // free ground for every lot class 0..5
    for (uint16_t& slot : town.m_constructionSlots)
        slot = kNone16;
    town.m_businesses[kBrickworks].m_next = 1024;
    town.m_demandToday[GOOD_TILES] = 100000;  // against 1,000 made: the largest need
    town.m_goods.m_producedToday[GOOD_TILES] = 1000;
    town.m_thresholds[GOOD_TILES][0] = 5000;
    Trader(kMerchant).m_flags = 3;     // a town merchant
    Trader(kPlayer).m_money = 100000;  // keeps the planner running
    Office(kMerchant, 5);
    CKontor& office = Office(kComputer, 5);  // listed first in the town
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_GameSession.m_outgoing.FreeChain();
        g_GameSession.m_outgoing.Reset();
        Trader(kComputer).m_money = c.competitorMoney;
        office.m_keepAmount[GOOD_TILES] = c.keep;
        office.m_goods.m_stock[GOOD_TILES] = c.held;
        town.m_goods.m_stock[GOOD_TILES] = c.townStock;
        EventRecord* r = g_EventQueue.Schedule(g_World.GetTick());
        r->m_type = EREIGNIS_CT_BUSINESSES;
        std::memset(r->m_payload, 0, sizeof r->m_payload);
        g_EventQueue.Dispatch(g_World.GetTick());
        const std::vector<GameCommand> built = Posted(CMD_BUILD_BUILDING);
        ASSERT_EQ(built.size(), c.owner < 0 ? 0u : 1u);
        if (c.owner < 0)
            continue;
        EXPECT_EQ(built[0].p1 & 0xFFFF, static_cast<uint32_t>(c.owner) | (5u << 8));
        EXPECT_EQ(built[0].p2 & 0xFF, static_cast<uint32_t>(kBrickworks));
    }
}
}  // namespace
