// A trader's money and accounts change only through the trader's operations, which hold a sum
// at the 32-bit bounds rather than overflow (the sanitizer build reports any overflow), and the
// world tick caps money above 999,999,999 whichever way it got there.
#include <cctype>
#include <climits>
#include <cstdint>
#include <string>

#include "TraderFixture.h"
#include "world/Kontor.h"

namespace {

enum class Op { Add, Earn, Spend, Book };

struct MoneyCase {
    const char* name;
    Op op;
    int32_t money;
    int32_t account;
    int64_t amount;
    int32_t wantMoney;
    int32_t wantAccount;
};

const MoneyCase kCases[] = {
    {"a step below the top", Op::Add, INT_MAX - 10, 0, 5, INT_MAX - 5, 0},
    {"a step past the top stops there", Op::Add, INT_MAX - 10, 0, 11, INT_MAX, 0},
    {"a step past the bottom stops there", Op::Add, INT_MIN + 10, 0, -11, INT_MIN, 0},
    {"the largest step up", Op::Add, INT_MIN, 0, INT64_MAX, INT_MAX, 0},
    {"the largest step down", Op::Add, INT_MAX, 0, INT64_MIN, INT_MIN, 0},
    {"earnings fill money and account to the top", Op::Earn, INT_MAX - 1, INT_MAX - 1, 5, INT_MAX, INT_MAX},
    {"spending takes money to the bottom, the account to the top", Op::Spend, INT_MIN + 1, INT_MAX - 1, 5,
     INT_MIN, INT_MAX},
    {"spending the most negative amount", Op::Spend, 0, 0, INT64_MIN, INT_MAX, INT_MIN},
    {"spending the largest amount", Op::Spend, 0, 0, INT64_MAX, INT_MIN, INT_MAX},
    {"a booking below the bottom", Op::Book, 7, INT_MIN + 3, -10, 7, INT_MIN},
    {"a booking of the largest amount", Op::Book, 7, 1, INT64_MAX, 7, INT_MAX},
};

class MoneyTest : public TraderTest, public ::testing::WithParamInterface<MoneyCase> {};

TEST_P(MoneyTest, OperationsHoldAtTheBounds) {
    const MoneyCase& c = GetParam();
    AddTraders();
    CTrader& p = Trader(kPlayer);
    p.m_money = c.money;
    p.m_accounts[CTrader::ACC_OTHER_EXPENSES] = c.account;
    switch (c.op) {
    case Op::Add: p.AddMoney(c.amount); break;
    case Op::Earn: p.Earn(CTrader::ACC_OTHER_EXPENSES, c.amount); break;
    case Op::Spend: p.Spend(CTrader::ACC_OTHER_EXPENSES, c.amount); break;
    case Op::Book: p.BookToAccount(CTrader::ACC_OTHER_EXPENSES, c.amount); break;
    }
    EXPECT_EQ(static_cast<int32_t>(p.m_money), c.wantMoney);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_OTHER_EXPENSES], c.wantAccount);
}

INSTANTIATE_TEST_SUITE_P(Bounds, MoneyTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MoneyCase>& c) {
                             std::string name = c.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

class MoneyPathTest : public TraderTest {};

// The weekly settlement of a deep debtor stays at the bottom instead of wrapping to riches.
TEST_F(MoneyPathTest, WeeklySettlementOfADebtorHoldsAtTheBottom) {
    AddTraders();
    CTrader& p = Trader(kPlayer);
    p.m_money = INT_MIN + 100;
    p.m_accounts[CTrader::ACC_OFFICE_WAGES_WEEK] = 1000;
    g_World.m_tick = 0;  // day 0 settles
    g_World.UpdateDate();
    p.DailyUpdate(kPlayer);
    EXPECT_EQ(static_cast<int32_t>(p.m_money), INT_MIN);
}

// An office's daily tax booked onto accounts already near the top holds there.
TEST_F(MoneyPathTest, DailyOfficeTaxHoldsAccountsAtTheTop) {
    AddTraders();
    g_Towns[3].m_upkeepRate = 1000;
    CKontor* kontor = g_World.FindKontor(kPlayer, 3, true);
    ASSERT_NE(kontor, nullptr);
    kontor->m_houses = 4;
    CTrader& p = Trader(kPlayer);
    p.m_accounts[CTrader::ACC_OFFICE_TAX_WEEK] = INT_MAX - 1;
    p.m_accounts[CTrader::ACC_HOUSE_TAX_WEEK] = INT_MAX - 1;
    kontor->ChargeDailyCosts();
    EXPECT_EQ(p.m_accounts[CTrader::ACC_OFFICE_TAX_WEEK], INT_MAX);
    EXPECT_EQ(p.m_accounts[CTrader::ACC_HOUSE_TAX_WEEK], INT_MAX);
}

// The tick caps money that an operation took above the cap, and money that was set there
// before, even when the tick that follows runs no step at all; debts stay.
TEST_F(MoneyPathTest, TheTickCapsMoneyRaisedAboveTheCap) {
    AddTraders();
    g_World.Tick(g_World.GetTick() + 1, 0);  // a tick with nothing above the cap
    Trader(kPlayer).m_money = kMaxMoney - 10;
    Trader(kPlayer).Earn(CTrader::ACC_SALES, 100);
    Trader(kComputer).AddMoney(-2000000000);
    g_World.Tick(g_World.GetTick(), 0);
    EXPECT_EQ(static_cast<int32_t>(Trader(kPlayer).m_money), kMaxMoney);
    EXPECT_EQ(static_cast<int32_t>(Trader(kComputer).m_money), CWorld::kStartMoney - 2000000000);

    // Money may pass the cap and fall back before the tick ends: only the end is capped.
    Trader(kPlayer).AddMoney(50);
    Trader(kPlayer).AddMoney(-80);
    g_World.Tick(g_World.GetTick(), 0);
    EXPECT_EQ(static_cast<int32_t>(Trader(kPlayer).m_money), kMaxMoney - 30);
}

}  // namespace
