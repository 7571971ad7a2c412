// The citizens' loans of the lender's window: the offers to the local player, the citizens'
// own requests, and the loan entry as the loan command carries it.
#include <gtest/gtest.h>

#include "TownTestUtil.h"
#include "common/SessionLink.h"
#include "session/GameSession.h"
#include "world/LoanRecord.h"
#include "world/Trader.h"

namespace {

constexpr uint8_t kTown = 4;
constexpr uint16_t kPlayer = 20;

class LoanOffers : public ::testing::Test {
protected:
    void SetUp() override {
        towntest::ResetWorld(100);
        for (int t = 0; t <= kPlayer; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t % kTownCount), t == kPlayer ? 0 : 1, 0, 0);
        m_session.m_currentPlayer = kPlayer;
        LinkSession(&m_session, nullptr);
        CTrader& p = Player();
        p.m_homeTown = 2;
        p.m_socialRank[2] = 3;
        p.m_firstNameIndex = 17;
        p.m_familyNameIndex = 41;
        p.m_companyValue = 100000;  // credit 50000, 200 added to every offer
        p.m_standingA[kTown] = 4.0f;
        p.m_standingB[kTown] = 3.0f;  // 0.5 x 4 + 3 = 5: the rate falls by 5 / 3 = 1
    }
    void TearDown() override {
        LinkSession(&g_GameSession, &g_GameSession);
        ResetViews();
        ResetSimulation();
    }
    static CTrader& Player() { return *g_World.GetTrader(kPlayer); }
    static CTown& Town() { return g_Towns[kTown]; }
    static void Offer(int slot, uint16_t amount, uint8_t term) {
        Town().m_loanOffers[slot].amount = amount;
        Town().m_loanOffers[slot].term = term;
    }

    SessionState m_session;
};

// Rate = trunc(3000 / sqrt(term x amount) + 15 - 1); the repayment grows once a week in
// single precision: 2600 x 1.038^6 and 5200 x 1.026^12.
TEST_F(LoanOffers, RateAndRepaymentOfTwoSlots) {
    Offer(0, 2400, 6);
    Offer(2, 5000, 12);  // slot 1 empty
    LoanRecord records[3];
    bool changed = false;
    ASSERT_EQ(Town().GetLoanOffers(records, changed), 2);
    EXPECT_TRUE(changed);

    struct Want {
        uint8_t slot, term, rate;
        uint16_t amount, repayment;
    };
    const Want want[] = {{0, 6, 38, 2600, 3252}, {2, 12, 26, 5200, 7075}};
    for (int i = 0; i < 2; ++i) {
        const LoanRecord& r = records[i];
        EXPECT_EQ(r.slot, want[i].slot) << i;
        EXPECT_EQ(r.term, want[i].term) << i;
        EXPECT_EQ(r.amount, want[i].amount) << i;
        EXPECT_EQ(r.rate, want[i].rate) << i;
        EXPECT_EQ(r.repayment, want[i].repayment) << i;
        EXPECT_EQ(r.kind, LoanRecord::kCitizenLoan);
        EXPECT_EQ(r.lender, LoanRecord::kCitizens);
        EXPECT_EQ(r.borrower, kPlayer);
        EXPECT_EQ(r.town, kTown);
        EXPECT_EQ(r.rank, 3);
        EXPECT_EQ(r.names[0], 17);
        EXPECT_EQ(r.names[1], 41);
    }
}

// The listing ends at an amount beyond the credit and at a repayment above 65000
// (45200 x 1.016^24 = 65117); a repayment just below stays.
TEST_F(LoanOffers, ListingEnds) {
    struct Case {
        const char* what;
        uint16_t first, third;
        int count;
    };
    const Case cases[] = {
        {"repayment 60246 is listed", 40000, 2000, 3},
        {"repayment 65117 ends the list", 45000, 2000, 1},
        {"amount 50200 above the credit 50000 ends the list", 50000, 2000, 1},
    };
    for (const Case& c : cases) {
        Offer(0, 2400, 6);
        Offer(1, c.first, 24);
        Offer(2, c.third, 6);
        LoanRecord records[3];
        bool changed = false;
        EXPECT_EQ(Town().GetLoanOffers(records, changed), c.count) << c.what;
    }
}

TEST_F(LoanOffers, RefusedPlayers) {
    Offer(0, 2400, 6);
    LoanRecord records[3];
    bool changed = false;
    Player().m_companyValue = 3999;  // credit 1999
    EXPECT_EQ(Town().GetLoanOffers(records, changed), -2);
    Player().m_companyValue = 100000;
    Player().m_accounts[CTrader::ACC_DEBT] = 48001;
    EXPECT_EQ(Town().GetLoanOffers(records, changed), -2);
    Player().m_loanBlock = 1;
    EXPECT_EQ(Town().GetLoanOffers(records, changed), -1);
    m_session.m_currentPlayer = kNoPlayer;
    EXPECT_EQ(Town().GetLoanOffers(records, changed), 0);
    EXPECT_FALSE(changed);
}

// A slot whose amount and bonus round down to 0 is passed over (its rate would divide by 0);
// the next slot is still offered.
TEST_F(LoanOffers, ZeroAmountSlotIsSkipped) {
    Player().m_companyValue = 4000;  // credit 2000, 8 added
    Offer(0, 30, 6);                 // (30 + 8) / 50 x 50 = 0
    Offer(1, 1000, 6);
    LoanRecord records[3];
    bool changed = false;
    ASSERT_EQ(Town().GetLoanOffers(records, changed), 1);
    EXPECT_EQ(records[0].slot, 1);
    EXPECT_EQ(records[0].amount, 1000);
    EXPECT_EQ(records[0].rate, 3000 / 77 + 15 - 1);  // sqrt(6000) = 77.46
}

TEST_F(LoanOffers, ChangedFlagFollowsTheRecords) {
    Offer(0, 2400, 6);
    LoanRecord records[3];
    bool changed = false;
    Town().GetLoanOffers(records, changed);
    ASSERT_TRUE(changed);
    changed = false;
    Town().GetLoanOffers(records, changed);
    EXPECT_FALSE(changed) << "the same offers again";
    Player().m_standingB[kTown] = 40.0f;  // counts as 30: rate 38 - 10 + 1 = 29
    Town().GetLoanOffers(records, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(records[0].rate, 29);
}

// What the loan command can check an offer against: the same rate and repayment for the
// record's borrower, whoever shows the window.
TEST_F(LoanOffers, AnOfferRecomputedForItsBorrower) {
    Offer(0, 2400, 6);
    LoanRecord records[3];
    bool changed = false;
    ASSERT_EQ(Town().GetLoanOffers(records, changed), 1);
    LoanRecord copy = records[0];
    copy.rate = 1;
    copy.repayment = 2600;
    m_session.m_currentPlayer = 0;
    ASSERT_TRUE(Town().ComputeOfferRepayment(copy));
    EXPECT_EQ(copy, records[0]);
    copy.amount = 60000;
    copy.term = 24;
    EXPECT_FALSE(Town().ComputeOfferRepayment(copy)) << "repays more than 65000";
    copy.borrower = 200;
    EXPECT_FALSE(Town().ComputeOfferRepayment(copy));
}

// The citizens' requests: rate = trunc((kind + 8) x (sqrt(1 / (term x amount)) x 300 + 1.2)).
TEST_F(LoanOffers, DepositRequests) {
    Town().m_depositRequests[0] = {{4, 9, 10}, 6, 2000};
    Town().m_depositRequests[2] = {{1, 2, 3}, 20, 8000};
    LoanRecord records[3];
    bool changed = false;
    ASSERT_EQ(Town().GetDepositOffers(records, changed), 2);
    EXPECT_TRUE(changed);
    EXPECT_EQ(records[0].slot, 3);
    EXPECT_EQ(records[0].rate, 39);
    EXPECT_EQ(records[0].repayment, 2516);
    EXPECT_EQ(records[0].rank, 4);
    EXPECT_EQ(records[0].names[1], 10);
    EXPECT_EQ(records[0].lender, kPlayer);
    EXPECT_EQ(records[0].borrower, LoanRecord::kCitizens);
    EXPECT_EQ(records[1].slot, 5);
    EXPECT_EQ(records[1].rate, 19);  // 10 x 1.95 = 19.5
    EXPECT_EQ(records[1].repayment, 11656);
}

TEST(LoanRepayment, FromKindTermAndAmount) {
    struct Case {
        const char* what;
        uint8_t kind, term;
        uint16_t amount;
        uint8_t rate;
        uint16_t repayment;
    };
    const Case cases[] = {
        {"kind 4", 4, 37, 30000, 17, 55975},
        {"above 65000", 4, 52, 60000, 16, 65000},
        {"a tiny loan's rate stays a byte", 0, 1, 1, 255, 1},
        {"no term", 2, 0, 5000, 0, 5000},
        {"no amount", 2, 10, 0, 0, 0},
    };
    for (const Case& c : cases) {
        LoanRecord r;
        r.kind = c.kind;
        r.term = c.term;
        r.amount = c.amount;
        CTown::ComputeLoanRepayment(r);
        EXPECT_EQ(r.rate, c.rate) << c.what;
        EXPECT_EQ(r.repayment, c.repayment) << c.what;
    }
}

TEST(LoanRecordWords, TheCommandCarriesTheSixteenBytes) {
    LoanRecord r;
    r.rate = 0x11;
    r.rank = 0x22;
    r.names[0] = 0x33;
    r.names[1] = 0x44;
    r.amount = 0x5566;
    r.repayment = 0x7788;
    r.term = 0x99;
    r.kind = 2;
    r.lender = 255;
    r.borrower = 20;
    r.town = 7;
    r.slot = 1;
    GameCommand cmd(39);
    r.ToCommand(cmd);
    EXPECT_EQ(cmd.p1, 0x44332211u);
    EXPECT_EQ(cmd.p2, 0x77885566u);
    EXPECT_EQ(cmd.p3, 0x14FF0299u);
    EXPECT_EQ(cmd.p4, 0x00000107u);
    EXPECT_EQ(cmd.type, 39u);
    EXPECT_EQ(LoanRecord::FromCommand(cmd), r);
}

}  // namespace
