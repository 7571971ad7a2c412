/*
 * Compares the loan records in the event queue with a copy kept from the previous call and turns
 * the differences into printed grants and monthly sums lent and repaid. AfterDay does the
 * comparing; on the first of a month it has PrintMonth print and clear the sums before the new day
 * adds to them. Shares and offer slots are not tracked but read from the world at the moment of
 * printing. PrintBefore stands apart and changes no state. A loan granted and settled between two
 * AfterDay calls leaves no trace.
 */
#include "LoanReport.h"

#include <cstdio>

#include "fleet/EventQueue.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A loan still to be settled: something to repay and a party on each side.
bool IsOpen(const EventRecord& r) {
    // One side may be the citizens, but a record naming them as both lender and borrower does not
    // count, whatever its sum.
    return r.m_type == EREIGNIS_KREDITE && r.U16(kLoanToRepayAt) != 0 &&
           !(r.U8(kLoanLenderAt) == kLoanCitizens && r.U8(kLoanBorrowerAt) == kLoanCitizens);
}
}  // namespace

void LoanReport::PrintMonth() {
    const CEventQueue& q = g_EventQueue;

    uint32_t offers = 0;
    // A town adds up to six: three loan offers and three deposit requests, each counted when its
    // amount is not zero.
    for (const CTown& town : g_Towns)
        for (int slot = 0; slot < 3; ++slot)
            offers += (town.m_loanOffers[slot].amount != 0) + (town.m_depositRequests[slot].amount != 0);
    uint32_t held = 0, holdings = 0, offered = 0, playerHeld = 0;
    for (uint16_t i : q.Chain(q.m_head)) {
        const EventRecord& r = q.m_records[i];
        if (r.m_type != EREIGNIS_ANTEILE)
            continue;
        // An open offer carries this mark in place of a holder, so it goes to the offered sum
        // alone and must not reach held or holdings.
        if (r.U8(kShareHolderAt) == kShareOpenOffer) {
            offered += r.U8(kSharePercentAt);
            continue;
        }
        held += r.U8(kSharePercentAt);
        ++holdings;
        if (r.U8(kShareHolderAt) == m_player)
            playerHeld += r.U8(kSharePercentAt);
    }
    // m_month counts from 0: in January (0 + 11) % 12 gives 11, Dec, and the year goes back by
    // one; in March (2 + 11) % 12 gives 1, Feb, of the same year.
    std::printf(
        "loans month %s %u  running %u  lent %lld  repaid %lld  offer slots %u  shares held %u%% in %u "
        "holdings (player %u%%)  offered %u%%  player dividends %u (%lld)\n",
        kMonths[(g_World.m_month + 11) % 12], g_World.m_month == 0 ? g_World.m_year - 1u : g_World.m_year,
        m_running, static_cast<long long>(m_lent), static_cast<long long>(m_repaid), offers, held, holdings,
        playerHeld, offered, m_dividends, static_cast<long long>(m_dividendSum));
    // m_running stays, as AfterDay counts it afresh. The seen letters stay too, or dividend
    // letters still in the chain would be counted again.
    m_lent = m_repaid = 0;
    m_dividends = 0;
    m_dividendSum = 0;
}

void LoanReport::PrintBefore() {
    const CTrader* player = m_player < g_World.GetTraderCount() ? g_World.GetTrader(m_player) : nullptr;
    if (player && player->m_homeTown < kTownCount) {
        const CTown& town = g_Towns[player->m_homeTown];
        // Slots 0 to 2 are the loan offers and 3 to 5 the deposit requests, so slot 4 is
        // m_depositRequests[1].
        for (int slot = 0; slot < 6; ++slot) {
            const TownLoanOffer& o = slot < 3 ? town.m_loanOffers[slot] : town.m_depositRequests[slot - 3];
            std::printf("loans before  town %u  slot %d  amount %u  weeks %u\n", town.m_index, slot, o.amount,
                        o.term);
        }
    }
    for (uint16_t t = 20; t < g_World.GetTraderCount(); ++t) {
        const CTrader& trader = *g_World.GetTrader(t);
        if (!trader.IsHuman())
            std::printf("loans before  company %u  value %d  money %d\n", t, trader.m_companyValue,
                        static_cast<int32_t>(trader.m_money));
    }
}

void LoanReport::AfterDay(uint32_t day) {
    const CEventQueue& q = g_EventQueue;
    // The first of a month closes the month before, whose figures end with yesterday.
    if (g_World.m_day == 1)
        PrintMonth();
    // Added entries start closed, so an open loan found in a new record counts as granted below.
    if (m_loans.size() < q.m_records.size())
        m_loans.resize(q.m_records.size());
    m_running = 0;
    for (uint16_t i = 0; i < q.m_records.size(); ++i) {
        const EventRecord& r = q.m_records[i];
        Loan& seen = m_loans[i];
        const bool open = IsOpen(r);
        const bool same =
            open && seen.open && seen.tick == r.U32(kLoanTickAt) && seen.amount == r.U16(kLoanAmountAt);
        // A loan that vanished or gave way to another is taken as settled in full. If 1000 was
        // owed and 400 is seen next, 600 is added; when the record then closes, the last 400
        // follow.
        if (seen.open && !same)
            m_repaid += seen.toRepay;
        else if (same && r.U16(kLoanToRepayAt) < seen.toRepay)
            m_repaid += seen.toRepay - r.U16(kLoanToRepayAt);
        if (open && !same) {
            m_lent += r.U16(kLoanAmountAt);
            std::printf(
                "loans granted day %u  record %u  lender %u  borrower %u  town %u  lent %u  to repay %u  "
                "due %u\n",
                day, i, r.U8(kLoanLenderAt), r.U8(kLoanBorrowerAt), r.U8(kLoanTickAt), r.U16(kLoanAmountAt),
                r.U16(kLoanToRepayAt), r.m_due);
        }
        seen = open ? Loan{true, r.U32(kLoanTickAt), r.U16(kLoanAmountAt), r.U16(kLoanToRepayAt)} : Loan{};
        m_running += open ? 1 : 0;
    }

    // The player's dividend letters that arrived: percentage x growth / 400 each.
    if (m_player < g_World.GetTraderCount()) {
        for (uint16_t i : g_Letters.Chain(g_World.GetTrader(m_player)->m_firstLetter)) {
            // The kind is tested before the insert, so only dividend letters enter the set, and
            // one that stays in the chain for days counts once.
            const CMessage& letter = *g_Letters.GetLetter(i);
            if (letter.m_kind != kLetterDividendIncome ||
                !m_seenDividendLetters.insert({i, letter.DateTick()}).second)
                continue;
            ++m_dividends;
            // Growth is read as signed, so a negative one lowers the sum. The 64-bit product comes
            // before the division: 20 percent and a growth of 5000 give 100000 / 400 = 250.
            m_dividendSum += static_cast<int64_t>(letter.m_payload[0]) *
                             static_cast<int32_t>(letter.GetPayloadU32(4)) / 400;
        }
    }
}
