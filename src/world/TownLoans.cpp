// The citizens' loans shown in the lender's window: the loans they offer the local player,
// the loans they ask of him, and the rate and repayment of a loan from its kind, term and
// amount.
#include <algorithm>
#include <cmath>

#include "common/SessionLink.h"
#include "world/LoanRecord.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {
constexpr int32_t kMinCredit = 2000;
constexpr int32_t kCreditPerBonus = 500;  // company value per coin added to an offer
constexpr int32_t kMaxBonus = 2000;
constexpr int32_t kAmountStep = 50;
constexpr float kMaxRepayment = 65000.0f;
constexpr int kMaxStandingBonus = 30;
constexpr int kOfferSlots = 3;

// A rate in tenths of a percent as the record's byte: never from an infinite or NaN value.
bool RateByte(float rate, uint8_t& out) {
    if (!std::isfinite(rate))
        return false;
    out = static_cast<uint8_t>(std::clamp(rate, 0.0f, 255.0f));
    return true;
}

// The sum repaid after the term: the amount grows by the weekly rate, one single-precision
// multiplication a week. Stops once the sum has passed the most a record holds.
float RepaymentAfter(uint16_t amount, uint8_t rate, uint8_t weeks) {
    const float factor = 1.0f + static_cast<float>(rate) * 0.001f;
    float sum = static_cast<float>(amount);
    for (int w = 0; w < weeks && sum <= kMaxRepayment; ++w)
        sum *= factor;
    return sum;
}

// The part of the standing that lowers the citizens' rate: half the first standing plus the
// second, truncated; above 30 or negative it counts as 30.
int StandingBonus(const CTrader& trader, uint8_t town) {
    const float v = 0.5f * trader.m_standingA[town] + trader.m_standingB[town];
    if (!(v > -1.0f && v < static_cast<float>(kMaxStandingBonus + 1)))
        return kMaxStandingBonus;
    return static_cast<int>(v);
}

// Rate and repayment of a citizens' offer of the record's amount and term to a borrower with
// the standing bonus s: false when the rate is no number or the repayment passes 65000.
bool OfferTerms(LoanRecord& record, int s) {
    const float weeksTimesAmount = static_cast<float>(record.term) * static_cast<float>(record.amount);
    if (!RateByte(3000.0f / std::sqrt(weeksTimesAmount) + 15.0f - static_cast<float>(s / 3), record.rate))
        return false;
    const float repayment = RepaymentAfter(record.amount, record.rate, record.term);
    if (repayment > kMaxRepayment)
        return false;
    record.repayment = static_cast<uint16_t>(repayment);
    return true;
}

// Stores the record at its place, noting whether anything differs from what was there.
void Store(LoanRecord& at, const LoanRecord& record, bool& changed) {
    if (!(at == record))
        changed = true;
    at = record;
}
}  // namespace

int CTown::GetLoanOffers(LoanRecord (&records)[3], bool& changed) const {
    return GetLoanOffersOf(CurrentSession().m_currentPlayer, records, changed);
}

int CTown::GetLoanOffersOf(uint32_t player, LoanRecord (&records)[3], bool& changed) const {
    if (player >= g_World.GetTraderCount())
        return 0;
    const CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(player));
    if (trader.m_loanBlock != 0)
        return -1;
    const int64_t credit =
        static_cast<int64_t>(trader.m_companyValue / 2) - trader.m_accounts[CTrader::ACC_DEBT];
    if (credit < kMinCredit)
        return -2;
    const int s = StandingBonus(trader, m_index);
    const int32_t bonus = std::min(trader.m_companyValue / kCreditPerBonus, kMaxBonus);
    const uint8_t home = trader.m_homeTown < kTownCount ? trader.m_homeTown : 0;

    int count = 0;
    for (int k = 0; k < kOfferSlots; ++k) {
        const TownLoanOffer& offer = m_loanOffers[k];
        if (offer.amount == 0 || offer.term == 0)
            continue;
        const int32_t amount = (offer.amount + bonus) / kAmountStep * kAmountStep;
        if (amount > credit)
            break;
        // A small slot with a small bonus rounds to nothing: no loan to offer (and its rate
        // would divide by 0).
        if (amount <= 0)
            continue;
        LoanRecord record;
        record.lender = LoanRecord::kCitizens;
        record.borrower = static_cast<uint8_t>(player);
        record.town = m_index;
        record.slot = static_cast<uint8_t>(k);
        record.kind = LoanRecord::kCitizenLoan;
        record.rank = trader.m_socialRank[home];
        record.names[0] = trader.m_firstNameIndex;
        record.names[1] = trader.m_familyNameIndex;
        record.term = offer.term;
        // An amount beyond 16 bits would repay more than 65000 as well: the list ends.
        if (amount > 0xFFFF)
            break;
        record.amount = static_cast<uint16_t>(amount);
        if (!OfferTerms(record, s))
            break;
        Store(records[count++], record, changed);
    }
    return count;
}

int CTown::GetDepositOffers(LoanRecord (&records)[3], bool& changed) const {
    const uint32_t player = CurrentSession().m_currentPlayer;
    int count = 0;
    for (int k = 0; k < kOfferSlots; ++k) {
        const TownLoanOffer& request = m_depositRequests[k];
        if (request.amount == 0 || request.term == 0)
            continue;
        LoanRecord record;
        record.lender = static_cast<uint8_t>(player);
        record.borrower = LoanRecord::kCitizens;
        record.kind = LoanRecord::kCitizenLoan;
        record.town = m_index;
        record.slot = static_cast<uint8_t>(LoanRecord::kFirstRequestSlot + k);
        record.amount = request.amount;
        record.term = request.term;
        record.rank = request.citizen[0];
        record.names[0] = request.citizen[1];
        record.names[1] = request.citizen[2];
        ComputeLoanRepayment(record);
        Store(records[count++], record, changed);
    }
    return count;
}

bool CTown::ComputeOfferRepayment(LoanRecord& record) const {
    if (record.borrower >= g_World.GetTraderCount() || record.term == 0 || record.amount == 0)
        return false;
    return OfferTerms(record, StandingBonus(*g_World.GetTrader(record.borrower), m_index));
}

void CTown::ComputeLoanRepayment(LoanRecord& record) {
    // A loan of nothing, or for no time, grows by nothing.
    if (record.term == 0 || record.amount == 0) {
        record.rate = 0;
        record.repayment = record.amount;
        return;
    }
    const float weeksTimesAmount = static_cast<float>(record.term) * static_cast<float>(record.amount);
    const float rate =
        static_cast<float>(record.kind + 8) * (std::sqrt(1.0f / weeksTimesAmount) * 300.0f + 1.2f);
    if (!RateByte(rate, record.rate))
        record.rate = 0;
    const float repayment = RepaymentAfter(record.amount, record.rate, record.term);
    if (repayment > kMaxRepayment || repayment < static_cast<float>(record.amount))
        record.repayment = static_cast<uint16_t>(kMaxRepayment);
    else
        record.repayment = static_cast<uint16_t>(repayment);
}
