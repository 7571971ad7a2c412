// Loans falling due, the towns' loan offers kept filled, and company shares: dividends, what is
// on offer, the share trade and the lists the windows read.
#include <algorithm>
#include <bit>

#include "EventFixture.h"
#include "common/CommandTypes.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "session/CommandTable.h"
#include "world/MessageList.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kTown = 3;
constexpr uint8_t kHome = 5;
// These indexes rely on the order in SetUp: one trader for each town comes first, then these
// three. A change to that order or to the town count makes them name other traders.
constexpr uint8_t kPlayer = 20;
constexpr uint8_t kRival = 21;
constexpr uint8_t kComputer = 22;
constexpr uint16_t kYear = 1300;

using Session = RecordingSession;

// Starts each test with three traders without money, so balances can be compared as plain sums,
// and on day 10, well before the first quarter start the tests use.
class LoanShareTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        // Role 0 is the machine that draws and posts the updater's offers; one test switches to 1
        // to act as a client.
        m_session.m_role = 0;
        LinkSession(&m_session, &m_events);
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        g_World.AddTrader(kHome, 0, 0, 0);  // the player
        g_World.AddTrader(kHome, 0, 0, 0);  // a human rival
        g_World.AddTrader(kHome, 1, 0, 0);  // a computer trader
        for (uint8_t t : {kPlayer, kRival, kComputer})
            Trader(t).m_money = 0;
        SetNow(DayTick(10));
    }

    static CTrader& Trader(uint8_t index) { return *g_World.GetTrader(index); }
    // The day counts from 0 within the year, so 90, 181 and 273 are the quarter starts used below.
    static uint32_t DayTick(uint32_t day, uint16_t year = kYear) {
        return (year * kDaysPerYear + day) * kTicksPerDay;
    }
    // The kinds of the trader's letters, newest first.
    static std::vector<uint8_t> Letters(uint8_t trader) {
        std::vector<uint8_t> kinds;
        for (uint16_t i : g_Letters.Chain(Trader(trader).m_firstLetter))
            kinds.push_back(g_Letters.GetLetter(i)->m_kind);
        return kinds;
    }
    // Walks the due list, so the result is in due order and a record that has ended no longer
    // appears. The tests rely on both.
    static std::vector<uint16_t> RecordsOfType(uint16_t type) {
        std::vector<uint16_t> found;
        for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head))
            if (g_EventQueue.m_records[i].m_type == type)
                found.push_back(i);
        return found;
    }

    // A loan through the grant command: offer slot 6 (none), the town kTown.
    static uint16_t Grant(uint8_t lender, uint8_t borrower, uint16_t lent, uint16_t toRepay, uint8_t weeks,
                          uint8_t reminder = 0) {
        // Two amounts share one word and four bytes another. 3000 lent and 3300 to repay give 3000
        // | 3300 << 16; lender 21, borrower 20 and one week give 0x14150101.
        GameCommand cmd(CMD_GRANT_LOAN, reminder, lent | static_cast<uint32_t>(toRepay) << 16,
                        weeks | 1u << 8 | static_cast<uint32_t>(lender) << 16 |
                            static_cast<uint32_t>(borrower) << 24,
                        kTown | 6u << 8);
        // Has to be read before the command runs, because the grant takes this record and moves
        // the free head on.
        const uint16_t next = g_EventQueue.m_freeHead;  // the record the grant takes
        EXPECT_TRUE(ExecuteCommand(cmd).IsDone());
        return next;
    }

    // A share record scheduled by hand.
    static uint16_t AddShare(uint32_t due, uint8_t company, uint8_t holder, uint8_t percent, uint32_t value,
                             uint32_t lastChange = 0, uint8_t available = 0) {
        // The value is the company value from which the next dividend measures growth. A
        // lastChange of 0 puts the last change far in the past, so it does not hold back an offer.
        const uint16_t i = Add(due, EREIGNIS_ANTEILE);
        EventRecord& r = g_EventQueue.m_records[i];
        r.SetU32(kShareTickAt, lastChange);
        r.SetU32(kShareValueAt, value);
        r.SetU8(kShareCompanyAt, company);
        r.SetU8(kShareHolderAt, holder);
        r.SetU8(kSharePercentAt, percent);
        r.SetU8(kShareAvailableAt, available);
        return i;
    }

    Session m_events;
};

// --- loans ---

TEST_F(LoanShareTest, AReminderComesFirstAndTheLoanIsCollectedTenDaysLater) {
    const uint16_t loan = Grant(kLoanCitizens, kPlayer, 5000, 5600, 2, /*reminder*/ 1);
    ASSERT_NE(loan, kNone16);
    EXPECT_EQ(Trader(kPlayer).m_money, 5000);
    const uint32_t due = g_World.GetTick() + 2 * kTicksPerWeek;
    EXPECT_EQ(g_EventQueue.m_records[loan].m_due, due);
    // Enough for the 5600 owed, so the later checks can tell a reminder, which leaves 9000, from a
    // collection, which leaves 3400.
    Trader(kPlayer).m_money = 9000;

    RunTo(due);
    EXPECT_EQ(Letters(kPlayer), std::vector<uint8_t>{kLetterLoanReminder});
    EXPECT_EQ(Trader(kPlayer).m_money, 9000);
    // The reminder uses the same record: it is moved on by ten days instead of being ended.
    EXPECT_EQ(g_EventQueue.m_records[loan].m_due, due + 10 * kTicksPerDay);

    // One tick before the new date nothing may have been taken yet.
    RunTo(due + 10 * kTicksPerDay - 1);
    EXPECT_EQ(Trader(kPlayer).m_money, 9000);
    RunTo(due + 10 * kTicksPerDay);
    EXPECT_EQ(Trader(kPlayer).m_money, 9000 - 5600);
    EXPECT_TRUE(RecordsOfType(EREIGNIS_KREDITE).empty());
}

TEST_F(LoanShareTest, TheCitizensAlwaysRepayInFull) {
    Trader(kRival).m_money = 4000;
    // The citizens stand in the borrower's place without being a trader, so there is no balance to
    // check on their side. The rival lends all he has and gets back 4700.
    const uint16_t loan = Grant(kRival, kLoanCitizens, 4000, 4700, 1);
    ASSERT_NE(loan, kNone16);
    EXPECT_EQ(Trader(kRival).m_money, 0);
    RunTo(g_EventQueue.m_records[loan].m_due);
    EXPECT_EQ(Trader(kRival).m_money, 4700);
    EXPECT_EQ(Letters(kRival), std::vector<uint8_t>{kLetterLoanRepaid});
    EXPECT_TRUE(RecordsOfType(EREIGNIS_KREDITE).empty());
}

TEST_F(LoanShareTest, ABorrowerWithNothingPaysNothingAndTheDebtReturnsEveryTenDays) {
    Trader(kRival).m_money = 3000;
    const uint16_t loan = Grant(kRival, kPlayer, 3000, 3300, 1);
    // Takes away the 3000 the grant paid out, so the collection finds nothing.
    Trader(kPlayer).m_money = 0;
    uint32_t due = g_EventQueue.m_records[loan].m_due;
    // In each round the same record stays, still owing 3300: nothing is added for the delay, and
    // the date moves by ten days from the last one.
    for (int round = 0; round < 3; ++round) {
        RunTo(due);
        EXPECT_EQ(Trader(kRival).m_money, 0);
        ASSERT_EQ(RecordsOfType(EREIGNIS_KREDITE), std::vector<uint16_t>{loan});
        EXPECT_EQ(g_EventQueue.m_records[loan].U16(kLoanToRepayAt), 3300);
        due += 10 * kTicksPerDay;
        EXPECT_EQ(g_EventQueue.m_records[loan].m_due, due);
    }
    // Money found later goes to the lender, and the loan ends.
    Trader(kPlayer).m_money = 5000;
    RunTo(due);
    EXPECT_EQ(Trader(kRival).m_money, 3300);
    EXPECT_EQ(Trader(kPlayer).m_money, 1700);
    EXPECT_TRUE(RecordsOfType(EREIGNIS_KREDITE).empty());
}

// With 1000 in cash against 21875 owed, the collection takes the 1000 and drops the rest. The
// record ends instead of returning after ten days as in the test before.
TEST_F(LoanShareTest, AComputerTradersDebtToTheCitizensEndsWithTheCollection) {
    Grant(kLoanCitizens, kComputer, 25000, 21875, 12);
    Trader(kComputer).m_money = 1000;
    RunTo(g_World.GetTick() + 12 * kTicksPerWeek);
    EXPECT_EQ(Trader(kComputer).m_money, 0);
    EXPECT_TRUE(RecordsOfType(EREIGNIS_KREDITE).empty());
}

TEST_F(LoanShareTest, TheSumsAndListsOfLoansNameEachRecord) {
    Trader(kRival).m_money = 10000;
    const uint16_t a = Grant(kRival, kPlayer, 2000, 2500, 3);
    const uint16_t b = Grant(kLoanCitizens, kPlayer, 1000, 1200, 1);
    const uint16_t c = Grant(kRival, kLoanCitizens, 3000, 3900, 2);
    int32_t net = 0, debt = 0;
    g_EventQueue.SumLoansOfTrader(kPlayer, &net, &debt);
    // Both sums count what is to be repaid, not what was lent. The player owes 2500 + 1200; the
    // rival is owed 2500 + 3900 = 6400 and owes nothing, so his net is positive.
    EXPECT_EQ(net, -3700);
    EXPECT_EQ(debt, 3700);
    g_EventQueue.SumLoansOfTrader(kRival, &net, &debt);
    EXPECT_EQ(net, 6400);
    EXPECT_EQ(debt, 0);

    // In the copies these lists return, m_next holds the record's own index in the queue and not a
    // link, so a caller can name the record.
    auto indexes = [](const std::vector<EventRecord>& list) {
        std::vector<uint16_t> out;
        for (const EventRecord& r : list)
            out.push_back(r.m_next);
        return out;
    };
    // In due order: one week, two weeks, three weeks.
    EXPECT_EQ(indexes(g_EventQueue.ListLoansOfBorrower(kPlayer)), (std::vector<uint16_t>{b, a}));
    EXPECT_EQ(indexes(g_EventQueue.ListLoansOfLender(kRival)), (std::vector<uint16_t>{c, a}));
    EXPECT_TRUE(g_EventQueue.ListLoansOfBorrower(kComputer).empty());
    EXPECT_EQ(g_EventQueue.ListLoansOfLender(kRival)[1].U16(kLoanToRepayAt), 2500);
}

// --- the loan updater ---

TEST_F(LoanShareTest, WithEveryOfferFilledTheUpdaterRunsAboutEveryDayAndAHalfAndReplacesRandomSlots) {
    // Fills all six slots of each town, three loan offers and three deposit requests, so the
    // updater finds no empty one and has to replace.
    for (CTown& town : g_Towns)
        for (int s = 0; s < 3; ++s)
            town.m_loanOffers[s].amount = town.m_depositRequests[s].amount = 1000;
    const uint32_t start = g_World.GetTick();
    const uint16_t updater = Add(start, EREIGNIS_KREDITUPDATER);
    RunTo(start);
    // The delay grows with the number of filled slots: 120 here, six in each of 20 towns, on top
    // of 256 ticks. In the next test a single filled slot adds 1 to 144.
    EXPECT_EQ(g_EventQueue.m_records[updater].m_due, start + 120 + 256);
    ASSERT_EQ(m_events.posted.size(), 12u);
    std::vector<uint32_t> slots;
    for (const GameCommand& c : m_events.posted) {
        EXPECT_EQ(c.type, CMD_SET_TOWN_LOAN_OFFER);
        // p4 holds the town in its low byte and the slot above it: 0 to 2 are loan offers, 3 to 5
        // deposit requests.
        slots.push_back(c.p4 >> 8);
        EXPECT_LT(c.p4 >> 8, 6u);
    }
    // Towns in turn from the one after the cursor; slots drawn, not in order.
    EXPECT_EQ(m_events.posted[0].p4 & 0xFF, 1u);
    EXPECT_EQ(m_events.posted[11].p4 & 0xFF, 12u);
    std::sort(slots.begin(), slots.end());
    // After sorting, a difference between first and last shows that at least two different slots
    // were drawn.
    EXPECT_NE(slots.front(), slots.back());
    EXPECT_EQ(g_EventQueue.m_records[updater].U8(kLoanUpdaterCursorAt), 12);
}

TEST_F(LoanShareTest, WithFewOffersTheUpdaterFillsTheFirstEmptySlotOfEachKindAndOnlyTheHostDraws) {
    g_Towns[1].m_loanOffers[0].amount = 500;
    // More than the cap, so the expected amount below is built on 2,000 and not on 5,000.
    g_Towns[1].m_citizens[CITIZENS_RICH] = 5000;  // the base stops at 2,000
    const uint32_t start = g_World.GetTick();
    const uint16_t updater = Add(start, EREIGNIS_KREDITUPDATER);
    m_events.freeSlots = 52 - 36;  // six places left of the budget
    RunTo(start);
    EXPECT_EQ(g_EventQueue.m_records[updater].m_due, start + 1 + 144);
    ASSERT_EQ(m_events.posted.size(), 6u);
    const GameCommand& first = m_events.posted[0];
    EXPECT_EQ(first.p4, 1u << 8 | 1u);  // town 1: slot 0 is taken, slot 1 is the first empty one
    const uint32_t amount = first.p2;
    // Twice the base of 2,000 plus 4,000 gives 8,000, and the draw adds 0 to 2,047, so the amount
    // lies between 8,000 and 10,047.
    EXPECT_GE(amount, 2 * 2000 + 4000u);
    EXPECT_LE(amount, 2 * 2000 + 4000u + 2047);
    // The top byte of p1 holds the weeks, 12 plus a draw of 0 to 7.
    const uint32_t weeks = first.p1 >> 24;
    EXPECT_GE(weeks, 12u);
    EXPECT_LE(weeks, 19u);
    EXPECT_LE(first.p1 & 0xFF, 7u);
    // Slot 3 is the first deposit request, empty in town 1. The next command goes on to town 2,
    // whose first loan offer is empty.
    EXPECT_EQ(m_events.posted[1].p4, 3u << 8 | 1u);
    EXPECT_EQ(m_events.posted[2].p4, 0u << 8 | 2u);

    // A client moves the record alike but draws nothing, and keeps no cursor of its own.
    m_events.posted.clear();
    m_session.m_role = 1;
    // An unchanged generator state shows that the client's run took no draw from g_SimRandom.
    const uint32_t rng = g_SimRandom.State();
    RunTo(g_EventQueue.m_records[updater].m_due);
    EXPECT_TRUE(m_events.posted.empty());
    EXPECT_EQ(g_SimRandom.State(), rng);
    EXPECT_EQ(g_EventQueue.m_records[updater].U8(kLoanUpdaterCursorAt), 0);
}

// Only the drawing machine moves the cursor, so the digest of the world leaves it out.
TEST_F(LoanShareTest, TheUpdatersCursorIsNotPartOfTheDigest) {
    const uint16_t updater = Add(g_World.GetTick() + 5, EREIGNIS_KREDITUPDATER);
    const uint64_t before = HashSimulation();
    g_EventQueue.m_records[updater].SetU8(kLoanUpdaterCursorAt, 7);
    EXPECT_EQ(HashSimulation(), before);
    // The byte beside the cursor must change the digest. Without this check, a digest that left
    // out the whole record would pass as well.
    g_EventQueue.m_records[updater].SetU8(kLoanUpdaterCursorAt + 1, 7);
    EXPECT_NE(HashSimulation(), before);
}

// --- dividends ---

TEST_F(LoanShareTest, AHoldingPaysItsDividendAtTheQuarterStartWithLettersToBoth) {
    const uint32_t quarter = DayTick(90);
    Trader(kPlayer).m_companyValue = 200000;
    Trader(kPlayer).m_money = 50000;
    // The base of 120000 against a company value of 200000 leaves a growth of 80000 to pay on.
    const uint16_t holding = AddShare(quarter - 100, kPlayer, kRival, 20, 120000);
    RunTo(quarter - 100);  // between quarters only the resale part changes
    // A holding normally comes back after 768 ticks, which would step over the quarter start 100
    // ticks away, so the date is set to the quarter start itself.
    EXPECT_EQ(g_EventQueue.m_records[holding].m_due, quarter);
    EXPECT_EQ(Trader(kRival).m_money, 0);

    RunTo(quarter);
    // A quarter of the holder's share in the growth: 20 % of 80000 is 16000, and a fourth of that
    // is 4000.
    const int32_t h = 20 * 80000 / 400;
    EXPECT_EQ(Trader(kRival).m_money, h);
    EXPECT_EQ(Trader(kPlayer).m_money, 50000 - h);
    EXPECT_EQ(Trader(kRival).m_accounts[CTrader::ACC_OTHER_INCOME], h);
    EXPECT_EQ(Trader(kPlayer).m_accounts[CTrader::ACC_OTHER_EXPENSES], h);
    EXPECT_EQ(Letters(kPlayer), std::vector<uint8_t>{kLetterDividendPaid});
    EXPECT_EQ(Letters(kRival), std::vector<uint8_t>{kLetterDividendIncome});
    const EventRecord& r = g_EventQueue.m_records[holding];
    // The base moves up to the present value, so the same growth is not paid again next quarter.
    EXPECT_EQ(r.U32(kShareValueAt), 200000u);
    // The record index spreads the next runs over a day: index 0 comes back after 256 ticks, index
    // 255 after 511.
    EXPECT_EQ(r.m_due, quarter + 256 + (holding & 255u));
}

TEST_F(LoanShareTest, AHoldingWhoseCompanyDidNotGrowPaysNothingButTakesTheNewBase) {
    const uint32_t quarter = DayTick(181);
    SetNow(quarter);
    Trader(kPlayer).m_companyValue = 90000;
    Trader(kPlayer).m_money = 50000;
    const uint16_t holding = AddShare(quarter, kPlayer, kRival, 20, 100000);
    RunTo(quarter);
    EXPECT_EQ(Trader(kRival).m_money, 0);
    EXPECT_EQ(Trader(kPlayer).m_money, 50000);
    EXPECT_TRUE(Letters(kRival).empty());
    // The base also follows a fall. A later rise is then counted from 90000, not from the old
    // 100000.
    EXPECT_EQ(g_EventQueue.m_records[holding].U32(kShareValueAt), 90000u);
}

TEST_F(LoanShareTest, ADividendTheOwnerCannotPayBecomesDebtRecordsOfAtMost65535) {
    // h = 40 x 10,000,000 / 400 = 1,000,000 ... with 1,000 in cash: 999,000 owed.
    const uint32_t quarter = DayTick(273);
    SetNow(quarter);
    CTrader& owner = Trader(kPlayer);
    owner.m_companyValue = 10100000;
    owner.m_money = 1000;
    AddShare(quarter, kPlayer, kRival, 40, 100000);
    RunTo(quarter);
    EXPECT_EQ(owner.m_money, 0);
    // The holder receives the full dividend at once, although the owner had 1,000: what is missing
    // becomes the owner's debt to the citizens, not to the holder.
    EXPECT_EQ(Trader(kRival).m_money, 1000000);
    EXPECT_EQ(owner.m_loanBlock, 2);
    EXPECT_EQ(Letters(kPlayer), std::vector<uint8_t>{kLetterDividendDebt});
    const std::vector<uint16_t> debts = RecordsOfType(EREIGNIS_KREDITE);
    int64_t owed = 0;
    for (uint16_t i : debts) {
        const EventRecord& d = g_EventQueue.m_records[i];
        EXPECT_EQ(d.m_due, quarter + 20 * kTicksPerDay);
        EXPECT_EQ(d.U8(kLoanBorrowerAt), kPlayer);
        EXPECT_EQ(d.U8(kLoanLenderAt), kLoanCitizens);
        EXPECT_EQ(d.U8(kLoanKindAt), kLoanKindDividendDebt);
        // In these debt records the byte at kLoanTickAt holds the owner's home town.
        EXPECT_EQ(d.U8(kLoanTickAt), kHome);
        owed += d.U16(kLoanToRepayAt);
    }
    // The amount to repay is a 16-bit field, so the debt is split: 15 records of 65535 make
    // 983025, and a sixteenth takes the remaining 15975.
    EXPECT_EQ(debts.size(), 16u);
    EXPECT_EQ(owed, 999000);
    int32_t net = 0, debt = 0;
    g_EventQueue.SumLoansOfTrader(kPlayer, &net, &debt);
    EXPECT_EQ(debt, 999000);
}

TEST_F(LoanShareTest, ADividendOf100000BecomesTwoDebtRecords) {
    const uint32_t quarter = DayTick(90);
    SetNow(quarter);
    Trader(kPlayer).m_companyValue = 2000000;
    // A base of 0 makes the whole company value count as growth, and the owner has no money, so
    // all 100000 becomes debt: 65535 and then 34465.
    AddShare(quarter, kPlayer, kComputer, 20, 0);  // h = 20 x 2,000,000 / 400
    RunTo(quarter);
    std::vector<uint16_t> amounts;
    for (uint16_t i : RecordsOfType(EREIGNIS_KREDITE))
        amounts.push_back(g_EventQueue.m_records[i].U16(kLoanToRepayAt));
    EXPECT_EQ(amounts, (std::vector<uint16_t>{65535, 34465}));
    EXPECT_EQ(Trader(kComputer).m_money, 100000);
}

// --- what is on offer ---

TEST_F(LoanShareTest, TheOpenOfferAndAHoldingChangeWhatIsAvailableBetweenQuarters) {
    Trader(kPlayer).m_companyValue = 50;
    const uint32_t now = g_World.GetTick();
    const uint16_t offer = AddShare(now, kPlayer, kShareOpenOffer, 15, 0, 0);
    RunTo(now);
    // Long after the last change, a small company puts everything on offer.
    EXPECT_EQ(g_EventQueue.m_records[offer].U8(kShareAvailableAt), 15);
    EXPECT_EQ(g_EventQueue.m_records[offer].m_due, now + kTicksPerWeek);

    // A holding of a small company has nothing for resale.
    const uint16_t holding = AddShare(now + 5, kPlayer, kRival, 10, 1000, 0, 10);
    RunTo(now + 5);
    EXPECT_EQ(g_EventQueue.m_records[holding].U8(kShareAvailableAt), 0);
    // A holding is looked at again after 768 ticks, while the open offer above waits a whole week.
    EXPECT_EQ(g_EventQueue.m_records[holding].m_due, now + 5 + 768);
}

// --- the share trade ---

TEST_F(LoanShareTest, TheOwnerKeepsAtLeast55PercentOfHisCompany) {
    Trader(kPlayer).m_companyValue = 100000;
    AddShare(DayTick(40), kPlayer, kRival, 40, 100000);
    // 40 % outside: 10 % more is cut to 5 %, paid for the 5 % sold.
    EXPECT_TRUE(g_EventQueue.BuyShares(kPlayer, 10, kPlayer, 255, 8000));
    // The price falls with the percentage: 8000 x 5 / 10 = 4000.
    EXPECT_EQ(Trader(kPlayer).m_money, 4000);
    // Counts holdings and the open offer together: 40 held by the rival and the 5 just offered.
    EXPECT_EQ(g_EventQueue.SharesOutside(kPlayer), 45);
    const std::vector<uint16_t> shares = RecordsOfType(EREIGNIS_ANTEILE);
    ASSERT_EQ(shares.size(), 2u);
    // The new offer comes first in due order because it is due at the next tick, ahead of the
    // rival's holding on day 40.
    const EventRecord& offer = g_EventQueue.m_records[shares[0]];  // due at the next tick
    EXPECT_EQ(offer.U8(kShareHolderAt), kShareOpenOffer);
    EXPECT_EQ(offer.U8(kSharePercentAt), 5);
    EXPECT_EQ(offer.U32(kShareValueAt), 100000u);
    EXPECT_EQ(offer.m_due, g_World.GetTick() + 1);
    // 45 % outside: nothing more.
    EXPECT_FALSE(g_EventQueue.BuyShares(kPlayer, 5, kPlayer, 255, 4000));
    // A refused trade leaves the owner's money as it was.
    EXPECT_EQ(Trader(kPlayer).m_money, 4000);
}

TEST_F(LoanShareTest, ABuyerTakesFromTheOfferIntoOneHolding) {
    const uint32_t now = g_World.GetTick();
    // Holds 20 %, of which 10 are marked available. The base of 7777 is an odd value, so it can be
    // recognised in the buyer's holding later.
    const uint16_t offer = AddShare(now + 100, kRival, kShareOpenOffer, 20, 7777, 0, 10);
    Trader(kPlayer).m_money = 30000;
    struct Case {
        uint8_t percent;
        int32_t price;
        bool done;
    };
    // No money, more than the offer holds, then two purchases into the same holding.
    for (const Case& c :
         {Case{5, 40000, false}, Case{25, 1000, false}, Case{5, 10000, true}, Case{10, 10000, true}})
        EXPECT_EQ(g_EventQueue.BuyShares(kRival, c.percent, 255, kPlayer, c.price), c.done) << int(c.percent);
    EXPECT_EQ(Trader(kPlayer).m_money, 10000);
    EXPECT_EQ(g_EventQueue.m_records[offer].U8(kSharePercentAt), 5);
    // The 15 % sold exceeds the 10 that were available; the count stops at 0 instead of wrapping
    // round.
    EXPECT_EQ(g_EventQueue.m_records[offer].U8(kShareAvailableAt), 0);
    std::vector<uint16_t> holdings;
    for (uint16_t i : RecordsOfType(EREIGNIS_ANTEILE))
        if (g_EventQueue.m_records[i].U8(kShareHolderAt) == kPlayer)
            holdings.push_back(i);
    // The second purchase must add to the holding made by the first, 5 + 10 = 15, and not create
    // another record.
    ASSERT_EQ(holdings.size(), 1u);
    EXPECT_EQ(g_EventQueue.m_records[holdings[0]].U8(kSharePercentAt), 15);
    EXPECT_EQ(g_EventQueue.m_records[holdings[0]].U32(kShareValueAt), 7777u);
    // Selling part of it back puts it on the offer again.
    EXPECT_TRUE(g_EventQueue.BuyShares(kRival, 30, kPlayer, 255, 3000));
    // He asks to sell 30 but holds 15, so 15 are sold for half the price, 1500. The emptied
    // holding stays in the list with 0 %, and the offer is back at 5 + 15 = 20.
    EXPECT_EQ(g_EventQueue.m_records[holdings[0]].U8(kSharePercentAt), 0);
    EXPECT_EQ(g_EventQueue.m_records[offer].U8(kSharePercentAt), 20);
    EXPECT_EQ(Trader(kPlayer).m_money, 10000 + 3000 * 15 / 30);
}

// --- the share window's lists ---

TEST_F(LoanShareTest, TheListsPriceOffersAndHoldings) {
    Trader(kRival).m_companyValue = 100000;
    Trader(kComputer).m_companyValue = 100;
    Trader(kPlayer).m_companyValue = 30000;
    const uint32_t now = g_World.GetTick();
    AddShare(now + 10, kRival, kShareOpenOffer, 20, 0, 0, 10);
    AddShare(now + 20, kComputer, kShareOpenOffer, 10, 0, 0, 5);
    AddShare(now + 30, kComputer, kShareOpenOffer, 10, 0, 0, 0);  // nothing available: not listed
    AddShare(now + 40, kRival, kPlayer, 15, 0, 0, 5);
    AddShare(now + 50, kComputer, kPlayer, 5, 0, 0, 5);

    const std::vector<ShareListEntry> offers = g_EventQueue.ListShareOffers(kPlayer);
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0].company, kRival);
    // Buying costs 6 x (value / 500 + 1) for each percent available: 6 x 201 = 1206, times 10 is
    // 12060. The added 1 keeps the price of a tiny company above zero, as in the second offer, 5 x
    // 6 = 30.
    EXPECT_EQ(offers[0].price, 10 * 6 * (100000 / 500 + 1));
    // What the player already holds of that company, taken from his own record and not from the
    // offer.
    EXPECT_EQ(offers[0].held, 15);
    EXPECT_EQ(offers[0].seller, 255);
    EXPECT_EQ(offers[0].buyer, kPlayer);
    EXPECT_EQ(offers[1].price, 5 * 6);
    EXPECT_EQ(offers[1].held, 5);

    const std::vector<ShareListEntry> own = g_EventQueue.ListLocalPlayerShares(kPlayer);
    ASSERT_EQ(own.size(), 3u);
    // Entry 0 is the player's own company, so his holdings start at 1.
    EXPECT_EQ(own[1].company, kRival);
    // Selling pays value / 100 + 1 for each percent, 1001 here against 1206 when buying. 255 in
    // the buyer's place marks a sale to no particular trader.
    EXPECT_EQ(own[1].price, 5 * (100000 / 100 + 1));
    EXPECT_EQ(own[1].held, 15);
    EXPECT_EQ(own[2].price, 5 * 2);
    EXPECT_EQ(own[2].seller, kPlayer);
    EXPECT_EQ(own[2].buyer, 255);
}

TEST_F(LoanShareTest, TheOwnEntryOffersUpToWhatLeaves55PercentAtHome) {
    Trader(kPlayer).m_companyValue = 30000;
    for (uint32_t day : {10u, 200u, 300u}) {
        SetNow(DayTick(day));
        const uint32_t now = g_World.GetTick();
        const float f = static_cast<float>(now >> 10) / 1987.0f;
        // The low four bits of the float, 0 to 15, become steps of 5 from 0 to 25: 7 gives 2 x 5 =
        // 10, and 15 gives 25. The division must stay in single precision, because a double would
        // have other low bits. The result can change every 1024 ticks.
        const int32_t r = static_cast<int32_t>(std::bit_cast<uint32_t>(f) & 15u) / 3 * 5;
        const ShareListEntry e = g_EventQueue.ListLocalPlayerShares(kPlayer)[0];
        EXPECT_EQ(e.available, r) << day;
        // 30000 / 100 = 300 for each percent, here without the added 1 of a holding's price.
        EXPECT_EQ(e.price, r * 300) << day;
        EXPECT_EQ(e.held, 100);
    }
    // With 40 % outside at most 5 % more; with an offer changed this week, nothing.
    const uint32_t now = g_World.GetTick();
    AddShare(now + 10, kPlayer, kRival, 40, 0);
    EXPECT_LE(g_EventQueue.ListLocalPlayerShares(kPlayer)[0].available, 5);
    // An offer of 0 % leaves the outside share at 40, so the fall to nothing comes from its recent
    // change alone.
    AddShare(now + 10, kPlayer, kShareOpenOffer, 0, 0, now - 100);
    EXPECT_EQ(g_EventQueue.ListLocalPlayerShares(kPlayer)[0].available, 0);
    EXPECT_EQ(g_EventQueue.ListLocalPlayerShares(kPlayer)[0].price, 0);
}

}  // namespace
