/*
 * Checks how the world hands out, grows and takes back its records for traders, offices and
 * businesses, and what follows from that in the towns. Records refer to one another by 16-bit
 * index, and an index outside the pool ends a chain, so links stay valid when a pool grows. A
 * trader has to exist before an office can be founded for it, and businesses hang on an office.
 * The tests act on the shared g_World and g_Towns and set the fields they depend on directly. The
 * last ones cover the reset, the letter settings and the feast held by a computer trader.
 */
#include <vector>

#include "WorldFixture.h"
#include "common/GameCommand.h"
#include "common/Random.h"

using PoolTest = WorldTest;

// No trader has been added before, so the first one gets index 0. The letter options start with
// all six bits set.
TEST_F(PoolTest, NewTraderSetUp) {
    uint16_t index = g_World.AddTrader(7, 0, 12, 34);
    ASSERT_EQ(index, 0);
    const CTrader* t = g_World.GetTrader(0);
    EXPECT_EQ(t->m_homeTown, 7);
    EXPECT_EQ(t->m_money, 1000000);
    EXPECT_EQ(t->m_firstShip, kNone16);
    EXPECT_EQ(t->m_firstKontor, kNone16);
    EXPECT_EQ(t->m_flags, 0);
    EXPECT_EQ(t->m_candidate, 1);
    EXPECT_EQ(t->m_boldness, 12);
    EXPECT_EQ(t->m_caution, 34);
    EXPECT_EQ(t->m_letterOptions, 63);
    EXPECT_EQ(t->m_townBytes[19], 50);
}

// The 46th trader grows the array from 45 to 50 records; the records move with what they own.
TEST_F(PoolTest, TraderArrayGrowsTo45ThenByFive) {
    static const char kFamily[] = "Family";
    static const char kFirst[] = "First";
    for (int i = 0; i < 45; ++i)
        ASSERT_EQ(g_World.AddTrader(0, 1, 0, 0), i);
    EXPECT_EQ(g_World.GetTraderCapacity(), 45);
    // This pointer is good only until the array grows. After the 46th trader the record is fetched
    // again by its index.
    CTrader* early = g_World.GetTrader(3);
    early->m_familyName = kFamily;
    early->m_firstName = kFirst;
    early->m_exploration.m_bits[5] = 0xDEADBEEF;
    early->m_exploration.m_flags = 7;
    early->m_waypoints.reset(new uint16_t[64]);
    early->m_waypoints[0] = 99;
    // The bare address is kept to show that ownership of the buffer moves with the record: a copy
    // would have another address.
    uint16_t* waypoints = early->m_waypoints.get();

    EXPECT_EQ(g_World.AddTrader(1, 1, 0, 0), 45);
    EXPECT_EQ(g_World.GetTraderCapacity(), 50);
    EXPECT_EQ(g_World.GetTraderCount(), 46);
    const CTrader* moved = g_World.GetTrader(3);
    EXPECT_EQ(moved->m_familyName, kFamily);
    EXPECT_EQ(moved->m_firstName, kFirst);
    EXPECT_EQ(moved->m_exploration.m_bits[5], 0xDEADBEEFu);
    EXPECT_EQ(moved->m_exploration.m_flags, 7u);
    EXPECT_EQ(moved->m_waypoints.get(), waypoints);  // moved, not copied or freed
    EXPECT_EQ(moved->m_waypoints[0], 99);

    // Traders 47 to 50 fill the room left and must not grow the array; the 51st takes it to 55.
    for (int i = 46; i < 50; ++i)
        g_World.AddTrader(0, 1, 0, 0);
    EXPECT_EQ(g_World.GetTraderCapacity(), 50);
    g_World.AddTrader(0, 1, 0, 0);
    EXPECT_EQ(g_World.GetTraderCapacity(), 55);
}

// The first office makes a pool of 64 records, the 65th grows it to 96.
TEST_F(PoolTest, OfficePoolGrowsTo64ThenBy32) {
    // The players get the numbers from 20 up, here 20 to 23; the numbers below belong to the
    // towns' own merchants.
    AddTraders(4);
    EXPECT_EQ(g_World.GetKontorPoolSize(), 0);
    int founded = 0;
    for (uint16_t trader = 20; trader < 24; ++trader) {
        for (uint16_t town = 0; town < kTownCount; ++town) {
            ASSERT_NE(g_World.FindKontor(trader, town, true), nullptr);
            ++founded;
            // The size is checked after each founding, so growth that comes one office too early
            // or too late is noticed.
            EXPECT_EQ(g_World.GetKontorPoolSize(), founded <= 64 ? 64 : 96) << "office " << founded;
        }
    }
    // Every office sits on its owner's chain and its town's list exactly once.
    for (uint16_t town = 0; town < kTownCount; ++town) {
        int inTown = 0;
        // The walk ends at an index that is not below the pool size, which includes kNone16. That
        // the lists are whole after the growth to 96 shows that the links survived it.
        for (uint16_t k = g_Towns[town].m_firstKontor; k < g_World.GetKontorPoolSize();
             k = g_World.GetKontor(k)->m_nextInTown) {
            EXPECT_EQ(g_World.GetKontor(k)->m_town, town);
            ++inTown;
        }
        EXPECT_EQ(inTown, 4);
    }
    for (uint16_t trader = 20; trader < 24; ++trader) {
        int owned = 0;
        for (uint16_t k = g_World.GetTrader(trader)->m_firstKontor; k < g_World.GetKontorPoolSize();
             k = g_World.GetKontor(k)->m_nextOfOwner) {
            EXPECT_EQ(g_World.GetKontor(k)->m_owner, trader);
            ++owned;
        }
        EXPECT_EQ(owned, kTownCount);
    }
}

TEST_F(PoolTest, FoundingAnOfficeTwiceReturnsTheExistingOne) {
    AddTraders(1);
    // A tick other than 0 shows that the founding time is taken from the world clock.
    g_World.m_tick = 4242;
    CKontor* first = g_World.FindKontor(20, 5, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_owner, 20);
    EXPECT_EQ(first->m_town, 5);
    EXPECT_EQ(first->m_foundingTick, 4242u);
    EXPECT_EQ(first->m_buildDays, 0);  // the trader's first office needs no building time
    // Both list heads are noted, because a second founding that took a record or linked the office
    // again would change one of them.
    uint16_t freeHead = g_World.m_kontorFreeHead;
    uint16_t chain = g_World.GetTrader(20)->m_firstKontor;
    EXPECT_EQ(g_World.FindKontor(20, 5, true), first);
    EXPECT_EQ(g_World.m_kontorFreeHead, freeHead);
    EXPECT_EQ(g_World.GetTrader(20)->m_firstKontor, chain);
    EXPECT_EQ(g_World.FindKontor(20, 5, false), first);
    // A further office is built over 40 days.
    CKontor* second = g_World.FindKontor(20, 6, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_buildDays, 40);
    // A new office is put at the head of its owner's chain.
    EXPECT_EQ(g_World.GetKontorIndex(second), g_World.GetTrader(20)->m_firstKontor);
}

// The town number is out of range, the trader does not exist, or founding is not allowed by the
// last argument. None of these may create the pool, so its size stays 0.
TEST_F(PoolTest, FindKontorRefusesBadArguments) {
    AddTraders(1);
    EXPECT_EQ(g_World.FindKontor(20, 20, true), nullptr);
    EXPECT_EQ(g_World.FindKontor(21, 0, true), nullptr);
    EXPECT_EQ(g_World.FindKontor(20, 0, false), nullptr);
    EXPECT_EQ(g_World.GetKontorPoolSize(), 0);
    EXPECT_EQ(g_World.GetKontor(0), nullptr);
    // A record that is not in the pool has no index, and kNone16 is the answer instead of a number
    // worked out from its address.
    CKontor outside;
    EXPECT_EQ(g_World.GetKontorIndex(&outside), kNone16);
}

TEST_F(PoolTest, FoundingTellsTheChartAndTheShownTown) {
    struct Chart : INavMapView {
        // Trader and town are packed into one number: trader 20 in town 4 is recorded as 2004.
        void SetKontorMark(uint16_t trader, int town) override { marks.push_back(trader * 100 + town); }
        std::vector<int> marks;
    } chart;
    struct View : ILightningView {
        bool Exists() const override { return true; }
        int ShownTown() const override { return 4; }
        void PlaceKontorBuilding(uint16_t trader, int town) override {
            placed.push_back(trader * 100 + town);
        }
        std::vector<int> placed;
    } view;
    Views().navMap = &chart;
    Views().townView = &view;
    AddTraders(1);
    g_World.FindKontor(20, 4, true);
    g_World.FindKontor(20, 5, true);
    g_World.FindKontor(4, 4, true);  // a town's own merchant: no building placed
    EXPECT_EQ(chart.marks, (std::vector<int>{2004, 2005, 404}));
    // Town 5 is not the one shown and trader 4 is a town merchant, so one building is placed
    // although the chart got three marks.
    EXPECT_EQ(view.placed, (std::vector<int>{2004}));
}

TEST_F(PoolTest, BusinessPoolGrowsTo128ThenBy64) {
    uint16_t first = g_World.AllocateBusiness();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(g_World.GetBusinessPoolSize(), 128);
    // A record that is handed out is cut from the free list; without that, its next index would
    // lead into the free records.
    EXPECT_EQ(g_World.GetBusiness(first)->m_next, kNone16);
    EXPECT_EQ(g_World.GetBusiness(1)->m_type, 0xFF);  // new records start as 0xFF bytes
    EXPECT_EQ(g_World.GetBusiness(1)->m_productivity, 0xFFFFFFFFu);
    for (int i = 1; i < 128; ++i)
        ASSERT_EQ(g_World.AllocateBusiness(), i);
    // The 129th record does not fit into 128, so the pool grows by 64.
    EXPECT_EQ(g_World.AllocateBusiness(), 128);
    EXPECT_EQ(g_World.GetBusinessPoolSize(), 192);
}

namespace {
struct LeaveCase {
    int32_t poor, wealthy;
    uint16_t workers;
    int32_t poorAfter, wealthyAfter;
};
}  // namespace

// Freeing a staffed business sends four citizens per worker out of town: half from the
// poor, the rest (and what the poor lack) from the wealthy.
TEST_F(PoolTest, FreeingABusinessRemovesTheWorkersFamilies) {
    const LeaveCase cases[] = {
        {100, 100, 10, 80, 80},
        {5, 100, 10, 0, 65},
        {5, 10, 10, 0, 0},
        {100, 100, 0, 100, 100},
    };
    for (const LeaveCase& c : cases) {
        CTown& town = g_Towns[2];
        town.m_citizens[CITIZENS_RICH] = 7;
        town.m_citizens[CITIZENS_WEALTHY] = c.wealthy;
        town.m_citizens[CITIZENS_POOR] = c.poor;
        town.m_citizens[CITIZENS_BEGGARS] = 3;
        // -1 cannot be a real sum, so it shows whether the population was worked out again.
        town.m_population = -1;
        uint16_t b = g_World.AllocateBusiness();
        g_World.GetBusiness(b)->m_workers = c.workers;
        g_World.GetBusiness(b)->m_town = 2;
        g_World.FreeBusiness(b);
        EXPECT_EQ(town.m_citizens[CITIZENS_POOR], c.poorAfter);
        EXPECT_EQ(town.m_citizens[CITIZENS_WEALTHY], c.wealthyAfter);
        // A business without workers changes no town figure.
        EXPECT_EQ(town.m_population, c.workers ? 7 + c.poorAfter + c.wealthyAfter + 3 : -1);
    }
}

TEST_F(PoolTest, FreeingABusinessTwiceChangesNothing) {
    uint16_t a = g_World.AllocateBusiness();
    uint16_t b = g_World.AllocateBusiness();
    CTown& town = g_Towns[1];
    town.m_citizens[CITIZENS_POOR] = 1000;
    town.m_citizens[CITIZENS_WEALTHY] = 1000;
    g_World.GetBusiness(b)->m_workers = 10;
    g_World.GetBusiness(b)->m_town = 1;
    g_World.FreeBusiness(b);
    EXPECT_EQ(g_World.m_businessFreeHead, b);
    EXPECT_EQ(town.m_citizens[CITIZENS_POOR], 980);
    // Freeing the record again must not link it once more: as head of the free list it would then
    // point to itself, and the free records behind it would be lost.
    uint16_t next = g_World.GetBusiness(b)->m_next;
    g_World.FreeBusiness(b);
    EXPECT_EQ(g_World.m_businessFreeHead, b);
    EXPECT_EQ(g_World.GetBusiness(b)->m_next, next);
    EXPECT_EQ(town.m_citizens[CITIZENS_POOR], 980);
    EXPECT_EQ(town.m_citizens[CITIZENS_WEALTHY], 980);
    g_World.FreeBusiness(60000);  // outside the pool: ignored
    EXPECT_EQ(g_World.m_businessFreeHead, b);
    // The freed records come back first.
    EXPECT_EQ(g_World.AllocateBusiness(), b);
    g_World.FreeBusiness(a);
    EXPECT_EQ(g_World.AllocateBusiness(), a);
}

TEST_F(PoolTest, RemoveKontorFreesTheOfficeAndItsBusinesses) {
    AddTraders(2);
    CKontor* k = g_World.FindKontor(20, 3, true);
    g_World.FindKontor(21, 3, true);
    uint16_t index = g_World.GetKontorIndex(k);
    uint16_t b1 = g_World.AllocateBusiness();
    uint16_t b2 = g_World.AllocateBusiness();
    // Without workers no families leave, and the test is about the links alone.
    g_World.GetBusiness(b1)->m_workers = 0;
    g_World.GetBusiness(b2)->m_workers = 0;
    // Builds the chain by hand, from the office to b1 and on to b2. Both have to be freed along
    // with the office.
    g_World.GetBusiness(b1)->m_next = b2;
    g_World.GetKontor(index)->m_firstBusiness = b1;
    g_World.RemoveKontor(20, 3);
    EXPECT_TRUE(g_World.GetKontor(index)->IsFree());
    EXPECT_EQ(g_World.m_kontorFreeHead, index);
    EXPECT_EQ(g_World.GetTrader(20)->m_firstKontor, kNone16);
    EXPECT_EQ(g_World.FindKontor(20, 3, false), nullptr);
    ASSERT_NE(g_World.FindKontor(21, 3, false), nullptr);  // the neighbour stays listed
    // Which of the two is freed last is left open, so either may be the head.
    uint16_t head = g_World.m_businessFreeHead;
    EXPECT_TRUE(head == b1 || head == b2);
}

TEST_F(PoolTest, RivalOfficesLeaveOutTownMerchantsAndTheLocalPlayer) {
    AddTraders(3);
    g_World.FindKontor(5, 8, true);
    CKontor* a = g_World.FindKontor(20, 8, true);
    g_World.FindKontor(21, 8, true);
    CKontor* c = g_World.FindKontor(22, 8, true);
    a->m_productionBuildings = 2;
    a->m_houses = 1;
    c->m_houses = 4;
    std::vector<uint16_t> list = g_World.ListRivalKontors(8, 21);
    // Newest office first in the town's list.
    EXPECT_EQ(list, (std::vector<uint16_t>{2, 22, 20, 4, 3}));
    // A town without offices gives a list with just the count 0.
    EXPECT_EQ(g_World.ListRivalKontors(9, 21), (std::vector<uint16_t>{0}));
}

TEST_F(PoolTest, ResetEmptiesTheStoresAndKeepsTheStandingFactor) {
    AddTraders(1);
    g_World.FindKontor(20, 1, true);
    g_World.AllocateBusiness();
    g_World.m_standingFactor = 1.2f;
    g_World.m_alderman = 20;
    g_World.m_deliveryOffers[3].m_town = 4;
    g_World.m_shortageMasks[7] = 3;
    g_World.m_moneyScale = 3;
    g_World.m_offers.push_back(CPlayerOffer());
    // The argument becomes both the current tick and the start tick. The free heads go to 0, which
    // equals the pool size and so means that nothing is free.
    g_World.Reset(777);
    EXPECT_EQ(g_World.GetTraderCount(), 0);
    EXPECT_EQ(g_World.GetTraderCapacity(), 0);
    EXPECT_EQ(g_World.GetKontorPoolSize(), 0);
    EXPECT_EQ(g_World.GetBusinessPoolSize(), 0);
    EXPECT_EQ(g_World.m_kontorFreeHead, 0);
    EXPECT_EQ(g_World.m_businessFreeHead, 0);
    EXPECT_TRUE(g_World.m_offers.empty());
    EXPECT_EQ(g_World.m_tick, 777u);
    EXPECT_EQ(g_World.m_startTick, 777u);
    EXPECT_EQ(g_World.m_alderman, 255);
    EXPECT_EQ(g_World.m_deliveryOffers[3].m_town, 255);
    EXPECT_EQ(g_World.m_deliveryOffers[3].m_good, 255);
    EXPECT_EQ(g_World.m_shortageMasks[7], 0);
    EXPECT_EQ(g_World.m_moneyScale, 0);
    EXPECT_EQ(g_World.m_optionByte4, 0);
    // An exact comparison is right here because the value must not have been touched.
    EXPECT_EQ(g_World.m_standingFactor, 1.2f);
}

TEST_F(PoolTest, LetterSettingsReset) {
    AddTraders(1);
    CTrader* t = g_World.GetTrader(20);
    t->m_letterOptions = 1;
    // Index 4 lies beyond the three settings the letter classes use, so the reset has to cover
    // more than those.
    t->m_letterSettings[4] = 9;
    g_World.ResetTradersLetterSettings();
    EXPECT_EQ(t->m_letterOptions, 63);
    EXPECT_EQ(t->m_letterSettings[4], 0);
    EXPECT_EQ(t->m_byteAfterOptions, 255);
}

// The feast of a computer trader: only once the feast town is due, and only by a computer
// trader holding an office there.
TEST_F(PoolTest, ComputerFeastIsPostedForADueTown) {
    AddTraders(2);                                        // 20 and 21 are human
    uint16_t competitor = g_World.AddTrader(3, 1, 0, 0);  // 22 is a computer trader
    g_World.FindKontor(competitor, 6, true);
    g_World.FindKontor(21, 6, true);
    g_Towns[6].m_population = 1000;  // 1000 mod 11 = 10: 15 steps of two days
    g_World.m_feastTown = 6;
    g_World.m_feastDueTick = 5000;
    g_World.m_tick = 5000;
    GameCommand cmd;
    // The due tick itself is still too early: the tick has to be greater than 5000.
    EXPECT_FALSE(g_World.ScheduleComputerFeast(20, cmd));  // not yet past the due tick
    g_World.m_tick = 5001;
    // The next feast town is drawn at random. The seed makes the draw repeatable, and the checks
    // below read the town back and do not expect a certain one.
    g_SimRandom.Seed(12345);
    ASSERT_TRUE(g_World.ScheduleComputerFeast(20, cmd));
    EXPECT_EQ(cmd.type, 86u);
    // Trader 21 also has an office in the town but is human, so the feast goes to trader 22.
    EXPECT_EQ(cmd.p1, competitor);
    // 15 steps of 512 ticks are 7680, which puts the feast at tick 12681.
    EXPECT_EQ(cmd.p2, 5001u + 15 * 512);
    EXPECT_EQ(cmd.p3, 6u);
    EXPECT_EQ(cmd.p4, 0u);
    EXPECT_LT(g_World.m_feastTown, kTownCount);
    // The next date is 13 days plus the number of the new town: town 4 would give 17 days, or 4352
    // ticks.
    EXPECT_EQ(g_World.m_feastDueTick, 5001u + (13u + g_World.m_feastTown) * 256);
}

TEST_F(PoolTest, ComputerFeastGivesUpWithoutAComputerRival) {
    AddTraders(3);  // human players 20..22
    g_World.FindKontor(21, 6, true);
    g_World.FindKontor(22, 6, true);
    g_World.m_feastTown = 6;
    g_World.m_feastDueTick = 0;
    g_World.m_tick = 10;
    GameCommand cmd;
    EXPECT_FALSE(g_World.ScheduleComputerFeast(20, cmd));
    // The due date moves on although no feast was posted; otherwise the same town would come up
    // again on the next call.
    EXPECT_EQ(g_World.m_feastDueTick, 10u + (13u + g_World.m_feastTown) * 256);
    g_World.m_feastTown = 9;  // nobody there at all
    g_World.m_feastDueTick = 0;
    EXPECT_FALSE(g_World.ScheduleComputerFeast(20, cmd));
    // After both refusals the command still has its default contents.
    EXPECT_EQ(cmd, GameCommand());
}
