// The commands that schedule and settle timed affairs: loans, shares, auction bids, delivery
// orders, the mission registers and letters, and the timed events the host orders.
#include <algorithm>

#include "CommandFixture.h"
#include "common/GameTime.h"
#include "world/LoanRecord.h"
#include "world/MessageList.h"

namespace {

constexpr uint16_t kYear = 1300;
// Client number stamped on commands sent as a peer. Exec sends its commands without a stamp, and
// the tests treat those as coming from the host.
constexpr uint32_t kClient = 2;

// Starts each test on day 100 with 100,000 in both traders' purses, so money can be checked as
// plain sums. A test reads the free head before a command runs and afterwards looks up the record
// at that index to see what the command scheduled.
class EventCommandTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        SetDay(100);
        for (uint8_t t : {kPlayer, kRival})
            Trader(t).m_money = 100000;
    }
    static void SetDay(uint32_t day) { g_World.SetDate(static_cast<uint16_t>(day), kYear); }
    // First tick of a day. Adding ticks to the result gives a point inside that day or beyond it.
    static uint32_t DayTick(uint32_t day, uint32_t year = kYear) {
        return (year * kDaysPerYear + day) * kTicksPerDay;
    }
    static uint32_t Now() { return g_World.GetTick(); }

    // The index the next scheduled record takes.
    static uint16_t NextRecord() { return g_EventQueue.m_freeHead; }
    static EventRecord& Record(uint16_t index) { return g_EventQueue.m_records[index]; }
    // Puts a record into the queue without a command, for tests that need an auction, a mission or
    // a record of the wrong type to act on. It returns the index because commands name records by
    // index.
    static uint16_t AddRecord(uint32_t due, uint16_t type) {
        EventRecord* r = g_EventQueue.Schedule(due);
        r->m_type = type;
        // Cleared so that fields a test does not set start at 0. The interest test, for one,
        // expects exactly 0x04 after setting a single bit.
        std::fill(std::begin(r->m_payload), std::end(r->m_payload), uint8_t{0});
        return g_EventQueue.IndexOf(r);
    }
    static CommandResult Exec(GameCommand cmd) { return ExecuteCommand(cmd); }
    // Runs a command as a client acting for the given trader. The command is taken by value, so
    // the stamp stays off the caller's copy.
    static CommandResult ExecFrom(GameCommand cmd, uint32_t trader) {
        StampCommand(cmd, kClient, trader);
        return ExecuteCommand(cmd);
    }
    // Kinds of a trader's letters in the order of his chain, starting at his first letter. An
    // empty result means he has none.
    static std::vector<uint8_t> Letters(uint8_t trader) {
        std::vector<uint8_t> kinds;
        for (uint16_t i : g_Letters.Chain(Trader(trader).m_firstLetter))
            kinds.push_back(g_Letters.GetLetter(i)->m_kind);
        return kinds;
    }
    // The check is an EXPECT because a fatal ASSERT needs a function returning void. A failure is
    // reported, but the index is still returned.
    static uint16_t AddLetter(uint8_t trader, uint8_t kind) {
        CMessage* letter = nullptr;
        const uint16_t index = g_Letters.AddLetter(trader, kind, letter);
        EXPECT_NE(letter, nullptr);
        return index;
    }
    // Builds a loan with a fixed term of 4 weeks and kind 9. Party 255 stands for the citizens.
    // Slots 0 to 2 are the town's loan offers, 3 to 5 its deposit requests, and the tests use 6
    // for a loan that belongs to no slot.
    static GameCommand Loan(uint8_t lender, uint8_t borrower, uint16_t lent, uint16_t toRepay, uint8_t town,
                            uint8_t slot) {
        return GameCommand(CMD_GRANT_LOAN, 0, Halves(lent, toRepay), Bytes(4, 9, lender, borrower),
                           Bytes(town, slot, 0, 0));
    }
};

// --- loans ---

class LoanCommandTest : public EventCommandTest {
protected:
    void SetUp() override {
        EventCommandTest::SetUp();
        CTown& town = g_Towns[kTown];
        // Every slot gets its own amount, 1000 to 1002 and 2000 to 2002, so a changed amount shows
        // which slot a command touched. Terms differ too: 4 weeks for offers, 6 for requests.
        for (int s = 0; s < 3; ++s) {
            town.m_loanOffers[s] = TownLoanOffer{{0, 1, 2}, 4, static_cast<uint16_t>(1000 + s)};
            town.m_depositRequests[s] = TownLoanOffer{{0, 1, 2}, 6, static_cast<uint16_t>(2000 + s)};
        }
        Trader(kPlayer).m_companyValue = 100000;  // credit 50,000; 200 more on each offer
    }
    // Lists offers before requests, so the position in the result equals the slot number used in
    // the command. A slot that has been taken shows as 0.
    static std::vector<uint16_t> SlotAmounts() {
        std::vector<uint16_t> amounts;
        for (const TownLoanOffer& o : g_Towns[kTown].m_loanOffers)
            amounts.push_back(o.amount);
        for (const TownLoanOffer& o : g_Towns[kTown].m_depositRequests)
            amounts.push_back(o.amount);
        return amounts;
    }
};

// A loan between two traders keeps the amounts, term and kind of the command, and 8,000 moves from
// the rival to the player at once.
TEST_F(LoanCommandTest, ALoanWithoutASlotLeavesTheOffersAloneAndKeepsItsTerms) {
    const uint16_t loan = NextRecord();
    ASSERT_TRUE(Exec(Loan(kRival, kPlayer, 8000, 9000, kTown, 6)).IsDone());
    EXPECT_EQ(SlotAmounts(), (std::vector<uint16_t>{1000, 1001, 1002, 2000, 2001, 2002}));
    EXPECT_EQ(Trader(kPlayer).m_money, 108000);
    EXPECT_EQ(Trader(kRival).m_money, 92000);
    const EventRecord& r = Record(loan);
    EXPECT_EQ(r.m_type, EREIGNIS_KREDITE);
    // The 4 weeks come from the command's term byte, counted from the current tick.
    EXPECT_EQ(r.m_due, Now() + 4 * kTicksPerWeek);
    EXPECT_EQ(r.U16(kLoanAmountAt), 8000);
    EXPECT_EQ(r.U16(kLoanToRepayAt), 9000);
    EXPECT_EQ(r.U8(kLoanKindAt), 9);  // kept as given; the lender's booking takes class 4
    // The low byte of the tick gives way to the town number, so one field holds both and the
    // stored tick is exact only to blocks of 256.
    EXPECT_EQ(r.U32(kLoanTickAt), (Now() & ~0xFFu) | kTown);
}

// The citizens' offer of slot 2 to the player: (1002 + 200) rounded to 50, four weeks at
// trunc(3000 / sqrt(4 x 1200) + 15) = 58 tenths of a percent a week, whatever the command says.
TEST_F(LoanCommandTest, ALoanOfTheCitizensTakesItsSlotWithTheTermsTheTownOffers) {
    const uint16_t loan = NextRecord();
    // 60,000 and 1 are deliberately absurd: neither may reach the record, because the town's own
    // terms replace them.
    ASSERT_TRUE(Exec(Loan(255, kPlayer, 60000, 1, kTown, 2)).IsDone());
    EXPECT_EQ(SlotAmounts(), (std::vector<uint16_t>{1000, 1001, 0, 2000, 2001, 2002}));
    EXPECT_EQ(Trader(kPlayer).m_money, 101200);
    const EventRecord& r = Record(loan);
    EXPECT_EQ(r.U16(kLoanAmountAt), 1200);
    // The weekly rate compounds: 1200 x 1.058^4 = 1503.57, and the fraction is dropped. Simple
    // interest over four weeks would give only 1478.
    EXPECT_EQ(r.U16(kLoanToRepayAt), 1503);
    EXPECT_EQ(r.U8(kLoanReminderAt), 58);  // a rate: the first falling due reminds
    EXPECT_EQ(r.m_due, Now() + 4 * kTicksPerWeek);
    // The slot is taken: a second loan of it is refused.
    EXPECT_FALSE(Exec(Loan(255, kPlayer, 1200, 1503, kTown, 2)).IsDone());
}

// In the other direction the request's amount is used as it stands: 2001 is neither raised by 200
// nor rounded to 50, unlike an offer to a borrower.
TEST_F(LoanCommandTest, ALoanToTheCitizensTakesTheRequestsAmountAndTermAtTheClassChosen) {
    const uint16_t loan = NextRecord();
    // The 50 and 50 in the command are ignored, as is its term of 4 weeks: slot 4 is the second
    // request, with 2001 for 6 weeks.
    ASSERT_TRUE(Exec(Loan(kRival, 255, 50, 50, kTown, 4)).IsDone());
    EXPECT_EQ(SlotAmounts(), (std::vector<uint16_t>{1000, 1001, 1002, 2000, 0, 2002}));
    EXPECT_EQ(Trader(kRival).m_money, 100000 - 2001);
    const EventRecord& r = Record(loan);
    EXPECT_EQ(r.U16(kLoanAmountAt), 2001);
    // The command carries kind 9 here as well. A loan between traders stores the 9, but a loan to
    // the citizens ends up with 4.
    EXPECT_EQ(r.U8(kLoanKindAt), 4);
    EXPECT_EQ(r.m_due, Now() + 6 * kTicksPerWeek);
    // The repayment is worked out by the town's own function from the same amount, term and kind,
    // so this test follows the formula if it changes. The last check makes sure that the result
    // includes some interest.
    LoanRecord expected;
    expected.amount = 2001;
    expected.term = 6;
    expected.kind = 4;
    CTown::ComputeLoanRepayment(expected);
    EXPECT_EQ(r.U16(kLoanToRepayAt), expected.repayment);
    EXPECT_GT(expected.repayment, 2001);
}

// Each refused loan must leave the world's digest as it was, so a command has to finish its checks
// before it changes anything.
TEST_F(LoanCommandTest, ALoanIsRefusedBeyondTheTownsTheSlotsOrTheLendersMoney) {
    // 500 is below both the 800 of the loan without a slot and the 2000 of the request in slot 3,
    // so both cases fail on the lender's money.
    Trader(kRival).m_money = 500;
    g_Towns[kTown].m_loanOffers[1].amount = 0;
    const uint64_t before = Digest();
    struct Case {
        const char* what;
        GameCommand cmd;
    };
    for (const Case& c :
         {Case{"the lender's money", Loan(kRival, kPlayer, 800, 900, kTown, 6)},
          Case{"no town", Loan(255, kPlayer, 800, 900, kTownCount, 6)},
          Case{"no trader", Loan(255, 40, 800, 900, kTown, 6)},
          Case{"an empty slot", Loan(255, kPlayer, 800, 900, kTown, 1)},
          Case{"a request the lender cannot pay", Loan(kRival, 255, 800, 900, kTown, 3)},
          Case{"a trader on both sides of a slot", Loan(kRival, kPlayer, 800, 900, kTown, 0)},
          Case{"the citizens on both sides of a request", Loan(255, 255, 800, 900, kTown, 3)}}) {
        EXPECT_FALSE(Exec(c.cmd).IsDone()) << c.what;
        EXPECT_EQ(Digest(), before) << c.what;
    }
    // Too little credit: half the company value less the debts below 2,000.
    Trader(kPlayer).m_companyValue = 3999;
    // Half of 3999 is 1999, one short of the 2,000 needed, and the player has no debts since every
    // loan above was refused. Slot 0 still holds its 1000, so credit is what stops this loan.
    EXPECT_FALSE(Exec(Loan(255, kPlayer, 800, 900, kTown, 0)).IsDone());
}

// A loan is repaid early, even by a borrower who cannot afford it, and the record then stays in
// the queue until its due tick. It must not pay a second time when that tick comes.
TEST_F(EventCommandTest, RepayingSettlesBothSidesWithoutAMoneyTestAndTheRecordEndsQuietly) {
    const uint16_t loan = NextRecord();
    ASSERT_TRUE(Exec(Loan(kRival, kPlayer, 8000, 9000, kTown, 6)).IsDone());
    Trader(kPlayer).m_money = 1000;
    EXPECT_FALSE(Exec(GameCommand(CMD_REPAY_LOAN, kRival, loan)).IsDone());  // not the borrower
    ASSERT_TRUE(Exec(GameCommand(CMD_REPAY_LOAN, kPlayer, loan)).IsDone());
    // 1000 - 9000: the full repayment is taken and the purse goes below zero.
    EXPECT_EQ(Trader(kPlayer).m_money, -8000);
    EXPECT_EQ(Trader(kRival).m_money, 92000 + 9000);
    // Both parties become 255. This marks the loan as settled, which is why the second repayment
    // is refused and the due date moves no money.
    EXPECT_EQ(Record(loan).U8(kLoanBorrowerAt), 255);
    EXPECT_EQ(Record(loan).U8(kLoanLenderAt), 255);
    EXPECT_FALSE(Exec(GameCommand(CMD_REPAY_LOAN, kPlayer, loan)).IsDone());  // once only
    // Copied before the dispatch, because the record is freed by it.
    const uint32_t due = Record(loan).m_due;
    g_World.m_tick = due;
    g_EventQueue.Dispatch(due);
    EXPECT_EQ(Record(loan).m_type, kEventTypeFree);
    EXPECT_EQ(Trader(kPlayer).m_money, -8000);
}

// Asks only whether a peer may send the command and never runs it. The commands can therefore name
// auctions, orders and offers that do not exist.
TEST_F(EventCommandTest, TheCommandsActForTheirTraderOrComeFromTheHost) {
    struct Case {
        const char* what;
        GameCommand cmd;
        uint32_t trader;
        bool runs;
    };
    // Most rows come in pairs, one sent by the trader concerned and one by somebody else. In the
    // share commands the last two bytes are seller and buyer, with 255 for the open side. A loan
    // between two traders is refused even when its lender sends it. The client of trader 255 must
    // fail although 255 matches both parties, since 255 means no trader.
    const Case cases[] = {
        {"a trader lends to the citizens", Loan(kRival, 255, 100, 110, kTown, 4), kRival, true},
        {"not for another lender", Loan(kRival, 255, 100, 110, kTown, 4), kPlayer, false},
        {"the citizens lend to the borrower", Loan(255, kPlayer, 100, 110, kTown, 1), kPlayer, true},
        {"not to another", Loan(255, kPlayer, 100, 110, kTown, 1), kRival, false},
        {"a loan of no slot", Loan(255, kPlayer, 100, 110, kTown, 6), kPlayer, false},
        {"a trader's loan to a trader", Loan(kRival, kPlayer, 100, 110, kTown, 1), kRival, false},
        {"a buyer", GameCommand(CMD_BUY_SHARES, Bytes(kRival, 5, 255, kPlayer), 10), kPlayer, true},
        {"a seller", GameCommand(CMD_BUY_SHARES, Bytes(kPlayer, 5, kPlayer, 255), 10), kPlayer, true},
        {"someone else's sale", GameCommand(CMD_BUY_SHARES, Bytes(kRival, 5, kRival, 255), 10), kPlayer,
         false},
        {"an offer's buyer answers it", GameCommand(CMD_ANSWER_PLAYER_OFFER, 7, kRival, kPlayer, 0), kPlayer,
         true},
        {"not a third trader", GameCommand(CMD_ANSWER_PLAYER_OFFER, 7, kRival, 5, 0), kPlayer, false},
        {"a client of no trader", GameCommand(CMD_ANSWER_PLAYER_OFFER, 7, 255, 255, 0), 255, false},
        {"a delivery for its trader", GameCommand(CMD_ACCEPT_DELIVERY, 0, 0, 0, Bytes(0, 0, kPlayer, 0)),
         kPlayer, true},
        {"not for another", GameCommand(CMD_ACCEPT_DELIVERY, 0, 0, 0, Bytes(0, 0, kPlayer, 0)), kRival,
         false},
        {"an offer of its maker", GameCommand(CMD_MAKE_PLAYER_OFFER, 0, 0, Bytes(kPlayer, kRival, kTown, 2)),
         kPlayer, true},
        {"not in another's name", GameCommand(CMD_MAKE_PLAYER_OFFER, 0, 0, Bytes(kPlayer, kRival, kTown, 2)),
         kRival, false},
        {"a bid of the bidder", GameCommand(CMD_BID_AT_AUCTION, kRival, 0, 100), kRival, true},
        {"host only: the end condition", GameCommand(CMD_SET_END_CONDITION, 1, 1), kPlayer, false},
        {"host only: a plague", GameCommand(CMD_START_PLAGUE, 1, 1), kPlayer, false},
        {"host only: an auction", GameCommand(CMD_START_SHIP_AUCTION, 1), kPlayer, false},
    };
    for (const Case& c : cases) {
        // Stamped on a copy, because the table is const.
        GameCommand cmd = c.cmd;
        StampCommand(cmd, kClient, c.trader);
        EXPECT_EQ(PeerMayRun(cmd), c.runs) << c.what;
    }
}

// The rival first sells 10 shares of his own company to the open side for 600, then the player
// buys these 10 for 1300. The prices are totals for the whole lot, not per share.
TEST_F(EventCommandTest, TheShareCommandTradesThroughTheOffer) {
    Trader(kRival).m_companyValue = 10000;
    ASSERT_TRUE(Exec(GameCommand(CMD_BUY_SHARES, Bytes(kRival, 10, kRival, 255), 600)).IsDone());
    EXPECT_EQ(Trader(kRival).m_money, 100600);
    EXPECT_EQ(g_EventQueue.SharesOutside(kRival), 10);
    // Nothing is available until the offer's record has run.
    EXPECT_TRUE(g_EventQueue.ListShareOffers(kPlayer).empty());
    ASSERT_TRUE(Exec(GameCommand(CMD_BUY_SHARES, Bytes(kRival, 10, 255, kPlayer), 1300)).IsDone());
    EXPECT_EQ(Trader(kPlayer).m_money, 98700);
    // The player still has 98,700, so it is not money that stops the second purchase: the 10
    // shares offered are gone.
    EXPECT_FALSE(Exec(GameCommand(CMD_BUY_SHARES, Bytes(kRival, 10, 255, kPlayer), 1300)).IsDone());
}

// --- auctions ---

TEST_F(EventCommandTest, ABidMustBeatTheCurrentBidInABiddingState) {
    const uint16_t auction = AddRecord(Now() + 10, EREIGNIS_VERSTEIGERUNG);
    // The starting values are chosen to differ from what a bid writes: state 5 becomes 4, the
    // rounds drop from 9 to 0, and bidder 3 is neither of the two traders who bid.
    Record(auction).SetU8(kAuctionStateAt, 5);
    Record(auction).SetU16(kAuctionPriceAt, 2000);
    Record(auction).SetU16(kAuctionRoundsAt, 9);
    Record(auction).SetU8(kAuctionBidderAt, 3);
    struct Case {
        const char* what;
        uint8_t bidder;
        uint32_t bid;
        bool taken;
    };
    // The rows build on each other and must stay in this order. After 2500 is taken, the player
    // may not outbid himself with 3000, and the rival needs more than 2500. The bid of 0x10000 is
    // 65,536, which the rival could pay from his 100,000, so that row fails only because the price
    // field has 16 bits.
    const Case cases[] = {
        {"equal to the current bid", kPlayer, 2000, false},
        {"above it", kPlayer, 2500, true},
        {"the highest bidder again", kPlayer, 3000, false},
        {"the same bid by another", kRival, 2500, false},
        {"more than the bidder's money", kRival, 200000, false},
        {"beyond the price field", kRival, 0x10000, false},
        {"a higher one by another", kRival, 2600, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Exec(GameCommand(CMD_BID_AT_AUCTION, c.bidder, auction, c.bid)).IsDone(), c.taken)
            << c.what;
    EXPECT_EQ(Record(auction).U16(kAuctionPriceAt), 2600);
    EXPECT_EQ(Record(auction).U8(kAuctionBidderAt), kRival);
    EXPECT_EQ(Record(auction).U8(kAuctionStateAt), 4);
    EXPECT_EQ(Record(auction).U16(kAuctionRoundsAt), 0);
    // 9000 is affordable, above 2600 and not from the highest bidder, so the refusal can only come
    // from state 7.
    Record(auction).SetU8(kAuctionStateAt, 7);
    EXPECT_FALSE(Exec(GameCommand(CMD_BID_AT_AUCTION, kPlayer, auction, 9000)).IsDone());
}

// An auction keeps one interest bit per human trader, numbered by his place among the humans and
// not by his trader index.
TEST_F(EventCommandTest, TheInterestBitCountsOnlyTheHumanTraders) {
    g_World.AddTrader(kTown, 1, 0, 0);                         // 22, a computer trader
    const uint16_t third = g_World.AddTrader(kTown, 0, 0, 0);  // 23, the third human trader
    const uint16_t auction = AddRecord(Now() + 10, EREIGNIS_VERSTEIGERUNG);
    ASSERT_TRUE(Exec(GameCommand(CMD_SET_AUCTION_INTEREST, third, auction, 1)).IsDone());
    // Bit 2 for the third human. If computer trader 22 were counted, trader 23 would get 0x08
    // instead.
    EXPECT_EQ(Record(auction).U8(kAuctionInterestAt), 0x04);
    ASSERT_TRUE(Exec(GameCommand(CMD_SET_AUCTION_INTEREST, kPlayer, auction, 1)).IsDone());
    ASSERT_TRUE(Exec(GameCommand(CMD_SET_AUCTION_INTEREST, third, auction, 0)).IsDone());
    // Setting the player's bit gave 0x05, and clearing the third trader's 0x04 leaves 0x01, so
    // each command touches its own bit alone.
    EXPECT_EQ(Record(auction).U8(kAuctionInterestAt), 0x01);
    EXPECT_FALSE(Exec(GameCommand(CMD_SET_AUCTION_INTEREST, 22, auction, 1)).IsDone());
    // A record of another type is refused, so the interest bit cannot be written into a loan's
    // payload.
    const uint16_t other = AddRecord(Now() + 10, EREIGNIS_KREDITE);
    EXPECT_FALSE(Exec(GameCommand(CMD_SET_AUCTION_INTEREST, kPlayer, other, 1)).IsDone());
}

TEST_F(EventCommandTest, AFollowUpUpdatesTheBiddersRecordOrSchedulesOne) {
    const uint16_t auction = AddRecord(Now() + 10, EREIGNIS_VERSTEIGERUNG);
    // The town is not part of the follow-up command; it has to be copied from the auction's
    // record.
    Record(auction).SetU8(kAuctionTownAt, kOtherTown);
    const uint16_t follow = NextRecord();
    // The top bit is not part of the limit: 0x80001234 is stored as 0x1234.
    ASSERT_TRUE(Exec(GameCommand(CMD_AUCTION_FOLLOW_UP, 0x80001234u, auction, 77, 21)).IsDone());
    const EventRecord& r = Record(follow);
    EXPECT_EQ(r.m_type, EREIGNIS_CT_AUCTION_BID);
    EXPECT_EQ(r.m_due, Now() + 1);
    EXPECT_EQ(r.U32(kFollowLimitAt), 0x1234u);
    EXPECT_EQ(r.U16(kFollowAuctionAt), auction);
    EXPECT_EQ(r.U16(kFollowShipAt), 77);
    EXPECT_EQ(r.U8(kFollowBidderAt), 21);
    EXPECT_EQ(r.U8(kFollowTownAt), kOtherTown);
    // The same bidder and auction again: the limit in his existing record is replaced instead of a
    // second record being scheduled.
    ASSERT_TRUE(Exec(GameCommand(CMD_AUCTION_FOLLOW_UP, 5000, auction, 77, 21)).IsDone());
    EXPECT_EQ(Record(follow).U32(kFollowLimitAt), 5000u);
    EXPECT_EQ(NextRecord(), follow + 1);  // no second record
}

// The boundary is exact: one tick short of forty days is refused, and forty days to the tick is
// accepted.
TEST_F(EventCommandTest, AnAuctionIsScheduledOnlyFortyDaysAhead) {
    EXPECT_FALSE(Exec(GameCommand(CMD_SCHEDULE_AUCTION, Now() + 40 * kTicksPerDay - 1, 3)).IsDone());
    const uint16_t auction = NextRecord();
    ASSERT_TRUE(Exec(GameCommand(CMD_SCHEDULE_AUCTION, Now() + 40 * kTicksPerDay, 23)).IsDone());
    EXPECT_EQ(Record(auction).m_type, EREIGNIS_VERSTEIGERUNG);
    EXPECT_EQ(Record(auction).U8(kAuctionStateAt), 0);
    // There are twenty towns, so 23 is brought into range as the remainder, 23 - 20 = 3.
    EXPECT_EQ(Record(auction).U8(kAuctionTownAt), 3);
}

// --- delivery orders ---

class DeliveryTest : public EventCommandTest {
protected:
    void SetUp() override {
        EventCommandTest::SetUp();
        // Offers 2 and 4 belong to the same town and offer 5 to another. Offer 5 shares good 7
        // with offer 2, which shows that the town, not the good, decides which offers are cleared.
        g_World.m_deliveryOffers[2] = TownDeliveryOffer{kTown, 7, 1, 12, Now() + 3000, 150};
        g_World.m_deliveryOffers[4] = TownDeliveryOffer{kTown, 9, 0, 5, Now() + 4000, 90};
        g_World.m_deliveryOffers[5] = TownDeliveryOffer{kOtherTown, 7, 0, 5, Now() + 4000, 90};
    }
    // The accept command as the town hall posts it for the offer.
    static GameCommand Accept(const TownDeliveryOffer& o, uint8_t trader) {
        // The deadline is moved to the last tick of its block of 256, so 0x1234 would be sent as
        // 0x12FF. The amount is sent in both halves, and the trader shares the last half with the
        // flag, which sits in the byte above him.
        return GameCommand(
            CMD_ACCEPT_DELIVERY, Bytes(o.m_town, o.m_good, 4, 6), o.m_dueTick | 0xFF,
            Halves(o.m_amount, o.m_amount),
            Halves(static_cast<uint16_t>(o.m_price), static_cast<uint16_t>(trader | o.m_flag << 8)));
    }
};

TEST_F(DeliveryTest, AnOfferedOrderIsTakenIntoAFreeSlotAndTheTownsOffersGo) {
    // Built before the command runs, because accepting the order clears the offer it is read from.
    const GameCommand cmd = Accept(g_World.m_deliveryOffers[2], kPlayer);
    const uint16_t order = NextRecord();
    ASSERT_TRUE(Exec(cmd).IsDone());
    EXPECT_EQ(g_Towns[kTown].m_tavern.deliveryOrders[0], order);
    const EventRecord& r = Record(order);
    EXPECT_EQ(r.m_type, EREIGNIS_LIEFERUNG);
    // The record falls due at the rounded deadline of the command, not at the offer's own tick.
    EXPECT_EQ(r.m_due, cmd.p2);
    EXPECT_EQ(r.U8(22), kPlayer);
    EXPECT_EQ(r.U16(20), 150);
    EXPECT_EQ(Letters(kPlayer), std::vector<uint8_t>{kLetterDeliveryOrder});
    for (int i : {2, 4})
        EXPECT_EQ(g_World.m_deliveryOffers[i].m_town, 255) << i;
    EXPECT_EQ(g_World.m_deliveryOffers[5].m_town, kOtherTown);
}

// The town's offer is checked against the command, so a client cannot improve the terms. Four
// altered copies of a valid command are refused, and then the valid one itself when both order
// slots are taken.
TEST_F(DeliveryTest, AnOrderTheTownDoesNotOfferOrHasNoSlotForDoesNothing) {
    const GameCommand good = Accept(g_World.m_deliveryOffers[4], kPlayer);
    struct Case {
        const char* what;
        GameCommand cmd;
    };
    GameCommand richer = good, larger = good, later = good, elsewhere = good;
    // Adds to the low half, the price: 90 becomes 590 without a carry into the trader's half.
    richer.p4 += 500;
    larger.p3 = Halves(250, 250);
    // A full block of 256 is needed here. The low byte stays 0xFF, so the command still looks
    // properly rounded and only the block is wrong.
    later.p2 += 256;
    elsewhere.p1 = Bytes(kOtherTown + 1, 9, 4, 6);
    const uint64_t before = Digest();
    for (const Case& c : {Case{"a higher reward", richer}, Case{"more units", larger},
                          Case{"a later deadline", later}, Case{"another town", elsewhere}}) {
        EXPECT_FALSE(Exec(c.cmd).IsDone()) << c.what;
        EXPECT_EQ(Digest(), before) << c.what;
    }
    g_Towns[kTown].m_tavern.deliveryOrders[0] = 3;
    g_Towns[kTown].m_tavern.deliveryOrders[1] = 4;
    // A new digest is needed because filling the two slots changed the world.
    const uint64_t full = Digest();
    EXPECT_FALSE(Exec(good).IsDone());
    EXPECT_EQ(Digest(), full);
}

// --- missions ---

TEST_F(EventCommandTest, AMissionShipFillsTheRegisterItsLetterNames) {
    // The letter links everything: its payload names the mission record and the register to fill.
    // The command brings the ship, and the letter disappears once the ship is assigned.
    const uint16_t ship = AddShip(kPlayer, kTown);
    const uint16_t mission = AddRecord(Now() + 100, EREIGNIS_MISSION);
    ASSERT_TRUE(g_EventQueue.AllocateRegisters(mission, 4));
    const uint16_t letter = AddLetter(kPlayer, kLetterShipRequest);
    CMessage& l = *g_Letters.GetLetter(letter);
    l.m_subKind = kTown;
    l.SetPayloadU16(0, mission);
    // Register 2 of the four allocated, counted from 0; the ship's index must turn up there.
    l.SetPayloadU16(4, 2);
    ASSERT_TRUE(
        Exec(GameCommand(CMD_ASSIGN_MISSION_SHIP, ship, 0, Bytes(kTown, kOtherTown, 0, 0) | mission << 16))
            .IsDone());
    EXPECT_EQ((*g_EventQueue.GetRegisters(mission))[2], ship);
    EXPECT_TRUE(Letters(kPlayer).empty());
}

TEST_F(EventCommandTest, ARenewedLocationLetterIsPaidAndTheInformantLeaves) {
    const uint16_t letter = AddLetter(kPlayer, kLetterLocation);
    g_Towns[kTown].m_tavern.informant = 4;
    // The last parameter packs two values: bits 0 to 4 hold the town and the bits above hold the
    // value 5, which ends up in the letter's payload.
    ASSERT_TRUE(
        Exec(GameCommand(CMD_RENEW_MISSION_LETTER, kPlayer, letter, 500, 0x5u << 5 | kTown)).IsDone());
    EXPECT_EQ(g_Letters.GetLetter(letter)->m_kind, kLetterMap);
    EXPECT_EQ(g_Letters.GetLetter(letter)->GetPayloadU16(2), 0x5);
    EXPECT_EQ(Trader(kPlayer).m_money, 100000 - 500);
    EXPECT_EQ(g_Towns[kTown].m_tavern.informant, 255);
    // Bits 0..4 beyond the towns leave every informant where he is.
    g_Towns[kTown].m_tavern.informant = 4;
    // 31 is the largest value five bits can hold and lies beyond the twenty towns. The renewal
    // still succeeds, at a price of 0, and just skips the informant.
    ASSERT_TRUE(Exec(GameCommand(CMD_RENEW_MISSION_LETTER, kPlayer, letter, 0, 31)).IsDone());
    EXPECT_EQ(g_Towns[kTown].m_tavern.informant, 4);
}

// Sets up a mission with three registers and a question letter to the player that asks for
// register 1. The letter's detail block ties the question to the mission, and this is what a
// client's answer is checked against.
class MissionAnswerTest : public EventCommandTest {
protected:
    void SetUp() override {
        EventCommandTest::SetUp();
        m_mission = AddRecord(Now() + 100, EREIGNIS_MISSION);
        ASSERT_TRUE(g_EventQueue.AllocateRegisters(m_mission, 3));
        m_question = AddLetter(kPlayer, kLetterMissionFirst + 1);
        // Bytes 4 to 7 hold the question's value, low byte first. It starts at 42 so that the
        // reset to 0 after an answer can be seen.
        uint8_t detail[CMessage::kDetailSize] = {5, 0, 0, 0, 42, 0, 0, 0};
        // The mission's index is split over bytes 8 and 9, low byte first.
        detail[8] = static_cast<uint8_t>(m_mission);
        detail[9] = static_cast<uint8_t>(m_mission >> 8);
        detail[10] = 1;  // the register asked for
        g_Letters.GetLetter(m_question)->SetBlocks(detail, "Why?", 5);
    }
    GameCommand Answer(uint32_t reg, uint32_t value) const {
        return GameCommand(CMD_SET_MISSION_VALUE, m_mission, reg, value, m_question);
    }
    uint32_t Register(int i) const { return (*g_EventQueue.GetRegisters(m_mission))[i]; }
    uint32_t QuestionValue() const {
        const uint8_t* d = g_Letters.GetLetter(m_question)->Detail();
        // The top byte is widened to unsigned before the shift, since moving a set bit 7 up by 24
        // would run into the sign bit of an int.
        return d[4] | d[5] << 8 | d[6] << 16 | static_cast<uint32_t>(d[7]) << 24;
    }
    uint16_t m_mission = 0, m_question = 0;
};

TEST_F(MissionAnswerTest, AnAnswerSetsTheRegisterAndMarksTheQuestionAnswered) {
    ASSERT_TRUE(ExecFrom(Answer(1, 7), kPlayer).IsDone());
    EXPECT_EQ(Register(1), 7u);
    EXPECT_EQ(QuestionValue(), 0u);
    // The host may set any register below the count.
    EXPECT_TRUE(Exec(Answer(2, 9)).IsDone());
    EXPECT_EQ(Register(2), 9u);
    EXPECT_FALSE(Exec(Answer(3, 9)).IsDone());
}

// A client's answer must match the letter in three ways: the trader it was sent to, the register
// it asks for and the mission it names. Each refusal leaves the world unchanged.
TEST_F(MissionAnswerTest, AClientMayAnswerOnlyItsOwnQuestion) {
    const uint64_t before = Digest();
    EXPECT_FALSE(ExecFrom(Answer(1, 7), kRival).IsDone());   // another trader's mission
    EXPECT_FALSE(ExecFrom(Answer(2, 7), kPlayer).IsDone());  // a register the letter does not ask
    EXPECT_EQ(Digest(), before);
    const uint16_t otherMission = AddRecord(Now() + 100, EREIGNIS_MISSION);
    ASSERT_TRUE(g_EventQueue.AllocateRegisters(otherMission, 3));
    // Taken again because adding the second mission changed the world.
    const uint64_t withOther = Digest();
    GameCommand foreign = Answer(1, 7);
    // The mission is swapped but the question stays, so the letter still names the first mission
    // and the answer is refused.
    foreign.p1 = otherMission;
    EXPECT_FALSE(ExecFrom(foreign, kPlayer).IsDone());  // its question names another record
    EXPECT_EQ(Digest(), withOther);
}

// --- offers and letters ---

TEST_F(EventCommandTest, AnAnsweredOfferTakesBothItsLetters) {
    // Lays out an offer letter: the offer's number in payload bytes 0 to 3, then the seller at 4
    // and the buyer at 6.
    auto offerLetter = [&](uint8_t trader, uint8_t kind, uint32_t id) {
        CMessage& l = *g_Letters.GetLetter(AddLetter(trader, kind));
        l.SetPayloadU32(0, id);
        l.SetPayloadU16(4, kRival);
        l.SetPayloadU16(6, kPlayer);
    };
    offerLetter(kRival, kLetterSellerMemo, 77);
    // A second memo with the same parties but another number. It must survive, which shows that
    // letters are matched by the offer's number and not just by kind and trader.
    offerLetter(kRival, kLetterSellerMemo, 78);
    offerLetter(kPlayer, kLetterOffer, 77);
    ASSERT_TRUE(Exec(GameCommand(CMD_ANSWER_PLAYER_OFFER, 77, kRival, kPlayer, 1)).IsDone());
    EXPECT_EQ(Letters(kRival), std::vector<uint8_t>{kLetterSellerMemo});
    EXPECT_TRUE(Letters(kPlayer).empty());
    EXPECT_EQ(g_Letters.GetLetter(Trader(kRival).m_firstLetter)->GetPayloadU32(0), 78u);
}

TEST_F(EventCommandTest, TheLetterCommandsReachTheTradersLetters) {
    const uint16_t a = AddLetter(kPlayer, kLetterWages);
    const uint16_t b = AddLetter(kPlayer, kLetterRents);
    ASSERT_TRUE(Exec(GameCommand(CMD_MARK_LETTER_READ, kPlayer, a)).IsDone());
    // The unread mark is a bit within the month field, so it has to be masked out for the check.
    EXPECT_EQ(g_Letters.GetLetter(a)->m_month & kLetterUnread, 0);
    EXPECT_NE(g_Letters.GetLetter(b)->m_month & kLetterUnread, 0);
    ASSERT_TRUE(Exec(GameCommand(CMD_DELETE_LETTER, kPlayer, b)).IsDone());
    EXPECT_EQ(Letters(kPlayer), std::vector<uint8_t>{kLetterWages});
    // The first parameter carries the trader in its low half and settings 1 and 2 in its high
    // half. The next holds settings 3 to 6, and the last settings 7 and 8 followed by the options
    // byte, 21.
    ASSERT_TRUE(Exec(GameCommand(CMD_SET_LETTER_SETTINGS, kPlayer | Halves(0, 0x0201), Bytes(3, 4, 5, 6),
                                 Bytes(7, 8, 21, 0)))
                    .IsDone());
    EXPECT_EQ(std::vector<uint8_t>(Trader(kPlayer).m_letterSettings, Trader(kPlayer).m_letterSettings + 8),
              (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Trader(kPlayer).m_letterOptions, 21);
    // Letter a still exists, so the refusal comes from trader 99.
    EXPECT_FALSE(Exec(GameCommand(CMD_DELETE_LETTER, 99, a)).IsDone());
}

TEST_F(EventCommandTest, TheEndConditionClearsEveryLetter) {
    AddLetter(kPlayer, kLetterWages);
    AddLetter(kRival, kLetterRents);
    const uint16_t end = NextRecord();
    ASSERT_TRUE(Exec(GameCommand(CMD_SET_END_CONDITION, 0x10002, 0x30004)).IsDone());
    EXPECT_EQ(g_Letters.CountLetters(kPlayer), 0u);
    EXPECT_EQ(g_Letters.CountLetters(kRival), 0u);
    EXPECT_EQ(g_Letters.GetCount(), 0);
    EXPECT_EQ(Record(end).m_type, EREIGNIS_ENDBEDINGUNG);
    EXPECT_EQ(Record(end).m_due, Now() + kTicksPerDay);
    // Both conditions are stored as 16 bits: of 0x10002 and 0x30004 the low halves 2 and 4 are
    // kept in these fields.
    EXPECT_EQ(Record(end).U16(8), 2);
    EXPECT_EQ(Record(end).U16(10), 4);
}

// --- timed events ---

TEST_F(EventCommandTest, APlagueOrderedForAnEarlierDayStartsTheNextDay) {
    SetDay(100);
    // Moves the clock into the day, so that now and the start of today are different ticks.
    g_World.m_tick += 77;
    struct Case {
        uint16_t day;
        uint32_t due;
    };
    // Day 99 is past and moves to the start of day 101. Day 100 is today and keeps its own start,
    // although that lies 77 ticks back. Day 130 stays as ordered.
    for (const Case c : {Case{99, DayTick(101)}, Case{100, DayTick(100)}, Case{130, DayTick(130)}}) {
        const uint16_t plague = NextRecord();
        ASSERT_TRUE(Exec(GameCommand(CMD_START_PLAGUE, 0x31323334, 5, 6, Halves(c.day, 3))).IsDone());
        EXPECT_EQ(Record(plague).m_type, EREIGNIS_SEUCHEINDERSTADT);
        EXPECT_EQ(Record(plague).m_due, c.due) << c.day;
        EXPECT_EQ(Record(plague).U32(8), 0x31323334u);
        // The payload keeps the day that was ordered, even where the due tick was moved to a later
        // one.
        EXPECT_EQ(Record(plague).U32(20), Halves(c.day, 3));
    }
    const uint16_t fire = NextRecord();
    // A fire is ordered by tick instead of by day, and a tick already past is raised to the
    // current one.
    ASSERT_TRUE(Exec(GameCommand(CMD_START_FIRE, Now() - 5, 1, 2, 3)).IsDone());
    EXPECT_EQ(Record(fire).m_due, Now());
    EXPECT_EQ(Record(fire).m_type, EREIGNIS_FEUERINDERSTADT);
}

TEST_F(EventCommandTest, TownLogicOrderedOnDay58FallsInThisYearOnDay59InTheNext) {
    struct Case {
        uint32_t today;
        uint32_t year;
    };
    // The event is counted from day 59. On day 58 that is still ahead this year; from day 59 on,
    // the next year's is used.
    for (const Case c : {Case{58, kYear}, Case{59, kYear + 1u}}) {
        SetDay(c.today);
        const uint16_t logic = NextRecord();
        ASSERT_TRUE(Exec(GameCommand(CMD_SCHEDULE_TOWN_LOGIC, 0x3, 0x70, 0, 0)).IsDone());
        EXPECT_EQ(Record(logic).m_type, EREIGNIS_STADTLOGIK);
        // The first two parameters shift the start: 3 days after day 59 gives day 62, and 0x70
        // puts it 112 ticks into that day.
        EXPECT_EQ(Record(logic).m_due, DayTick(59 + 3, c.year) + 0x70) << c.today;
    }
}

// More towns outside the league than the list has places: eight are entered and the random
// bytes follow untouched; fewer towns leave 255 in the places left over.
TEST_F(EventCommandTest, TheTownLogicListHoldsEightPlacesAndNothingBeyondThePayload) {
    const uint32_t words[4] = {0x11112227, 0x33334447, 0x55556667, 0x77778887};  // no swaps
    // With towns 0 to 2 in the league, the list begins at town 3, and its eight places end at town
    // 10 although 17 towns qualify.
    for (int t : {0, 1, 2})
        g_Towns[t].m_stateFlags |= TSF_LEAGUE;  // 17 towns without the flag
    AddRecord(Now() + 1, EREIGNIS_KREDITE);     // the pool exists; the record after the next is free
    const uint16_t logic = NextRecord();
    // Guards the write to the neighbouring record below, which would otherwise go past the end of
    // the pool.
    ASSERT_LT(logic + 1u, g_EventQueue.m_records.size());
    EventRecord& after = Record(static_cast<uint16_t>(logic + 1));
    // Fills the neighbour with a marker byte. A list running over the payload would overwrite some
    // of it, and the count of 16 would fall short.
    std::fill(std::begin(after.m_payload), std::end(after.m_payload), uint8_t{0xAB});
    ASSERT_TRUE(Exec(GameCommand(CMD_SCHEDULE_TOWN_LOGIC, words[0], words[1], words[2], words[3])).IsDone());
    EXPECT_EQ(std::vector<uint8_t>(Record(logic).m_payload, Record(logic).m_payload + 8),
              (std::vector<uint8_t>{3, 4, 5, 6, 7, 8, 9, 10}));
    // The random bytes start right behind the eight places: each word gives its low half, the
    // first at offset 16 and the last at 22.
    EXPECT_EQ(Record(logic).U16(16), 0x2227);
    EXPECT_EQ(Record(logic).U16(22), 0x8887);
    EXPECT_EQ(std::count(after.m_payload, after.m_payload + 16, 0xAB), 16);

    // All towns join the league first, then three leave it, so the earlier flags cannot affect the
    // short list.
    for (int t = 0; t < kTownCount; ++t)
        g_Towns[t].m_stateFlags |= TSF_LEAGUE;
    for (int t : {4, 11, 19})
        g_Towns[t].m_stateFlags &= ~TSF_LEAGUE;
    const uint16_t few = NextRecord();
    ASSERT_TRUE(Exec(GameCommand(CMD_SCHEDULE_TOWN_LOGIC, words[0], words[1], words[2], words[3])).IsDone());
    EXPECT_EQ(std::vector<uint8_t>(Record(few).m_payload, Record(few).m_payload + 8),
              (std::vector<uint8_t>{4, 11, 19, 255, 255, 255, 255, 255}));
    // With every swap: places 0..7 turned over by the words' clear bits.
    const uint16_t shuffled = NextRecord();
    ASSERT_TRUE(Exec(GameCommand(CMD_SCHEDULE_TOWN_LOGIC, 0, 0, 0, 0)).IsDone());
    std::vector<uint8_t> order(Record(shuffled).m_payload, Record(shuffled).m_payload + 8);
    // Sorted because the order after the swaps is not what matters here: the swaps must neither
    // lose nor repeat an entry.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<uint8_t>{4, 11, 19, 255, 255, 255, 255, 255}));
}

TEST_F(EventCommandTest, AnAccusationFallsOnADayStartAndItsChargeStopsAt7) {
    g_World.m_tick += 200;
    // Set apart from the town of the accusation, so the check at offset 11 can tell the two towns
    // apart.
    Trader(kRival).m_homeTown = kOtherTown;
    const uint16_t accusation = NextRecord();
    ASSERT_TRUE(Exec(GameCommand(CMD_SCHEDULE_ACCUSATION, kRival, 12, 100, kTown)).IsDone());
    const EventRecord& r = Record(accusation);
    EXPECT_EQ(r.m_type, EREIGNIS_ANKLAGE);
    // The tick reached, 300 past the start of day 100, is cut back to the start of its day, and
    // 384 ticks are added to that.
    EXPECT_EQ(r.m_due, DayTick(101) + 384);  // 200 + 100 ticks run into the next day
    EXPECT_EQ(r.U8(8), kRival);
    EXPECT_EQ(r.U8(9), kTown);
    EXPECT_EQ(r.U8(11), kOtherTown);
    EXPECT_EQ(r.U32(12), Now());
    // The charge of 12 is cut to 7, the highest kept.
    EXPECT_EQ(r.U8(16), 7);
    Record(accusation).SetU8(17, 1);  // announced: the trial waits for its draws
    ASSERT_TRUE(Exec(GameCommand(CMD_UPDATE_ACCUSATION, accusation, 0x10005, 0x20006)).IsDone());
    // Only the low halves of 0x10005 and 0x20006 are taken as draws.
    EXPECT_EQ(Record(accusation).U16(18), 5);
    EXPECT_EQ(Record(accusation).U16(20), 6);
    const uint16_t other = AddRecord(Now() + 1, EREIGNIS_KREDITE);
    EXPECT_FALSE(Exec(GameCommand(CMD_UPDATE_ACCUSATION, other, 1, 2)).IsDone());
    EXPECT_FALSE(Exec(GameCommand(CMD_SCHEDULE_ACCUSATION, 60, 1, 0, kTown)).IsDone());
}

TEST_F(EventCommandTest, APepperShipIsScheduledAtItsTick) {
    const uint16_t pepper = NextRecord();
    ASSERT_TRUE(Exec(GameCommand(CMD_SCHEDULE_PEPPER, Now() + 900, 4000, 0x1207)).IsDone());
    EXPECT_EQ(Record(pepper).m_type, EREIGNIS_PFEFFER);
    EXPECT_EQ(Record(pepper).m_due, Now() + 900);
    // The arrival tick is kept in the payload as well as in the due field.
    EXPECT_EQ(Record(pepper).U32(8), Now() + 900);
    EXPECT_EQ(Record(pepper).U32(12), 4000u);
    // This field is a single byte: of 0x1207 it holds the low byte, 7.
    EXPECT_EQ(Record(pepper).U8(16), 7);
}

}  // namespace
