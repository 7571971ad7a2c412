// Loans between traders and the towns' citizens: the loan record falling due (reminder,
// seizure, payment of the lender), the standing updater that keeps the towns' loan offers
// filled, and the finders the bookkeeping and the lender's window read.
#include <algorithm>
#include <cstdint>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "fleet/EventQueue.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr uint32_t kLoanRetryTicks = 10 * kTicksPerDay;
constexpr int kOfferSlots = 6;

// The reminder and the repayment letters: the town, the sum and the tick of the loan.
void PostLoanLetter(uint8_t trader, uint8_t kind, uint8_t town, uint32_t amount, uint32_t loanTick) {
    CMessage letter;
    letter.m_kind = kind;
    letter.m_subKind = town;
    letter.SetPayloadU32(0, amount);
    letter.SetPayloadU32(4, loanTick);
    g_Letters.Post(trader, letter);
}

TownLoanOffer& OfferSlot(CTown& town, int slot) {
    return slot < 3 ? town.m_loanOffers[slot] : town.m_depositRequests[slot - 3];
}

int CountFilledOffers() {
    int n = 0;
    for (CTown& town : g_Towns)
        for (int slot = 0; slot < kOfferSlots; ++slot)
            n += OfferSlot(town, slot).amount != 0 ? 1 : 0;
    return n;
}

uint32_t Draw() { return static_cast<uint32_t>(g_SimRandom.Next()); }
uint32_t DrawBelow(uint32_t n) { return n == 0 ? 0 : Draw() % n; }

// A new citizen's offer for the slot, posted for every machine.
void PostNewOffer(uint8_t townIndex, int slot) {
    const CTown& town = g_Towns[townIndex];
    const uint32_t firstName = DrawBelow(g_NameGenerator.GetMaleCount());
    const uint32_t familyName = DrawBelow(g_NameGenerator.GetFamilyAndPirateCount());
    const int64_t base = std::min<int64_t>(
        static_cast<int64_t>(town.m_citizens[CITIZENS_RICH]) + town.m_citizens[CITIZENS_WEALTHY] / 2, 2000);
    int64_t amount = 0;
    uint32_t weeks = 0;
    switch (slot) {
    case 0:
        amount = base + 2000 + (Draw() & 1023);
        weeks = 6 + (Draw() & 3);
        break;
    case 1:
        amount = 2 * base + 4000 + (Draw() & 2047);
        weeks = 12 + (Draw() & 7);
        break;
    case 2:
        amount = 4 * base + 8000 + (Draw() & 4095);
        weeks = 24 + (Draw() & 15);
        break;
    default: {
        // Only 0 or 4,096 from the first draw: the citizens' requests keep this spread.
        const int64_t step = Draw() & 4096;
        amount = base + step + 2000 + (Draw() & 16383);
        weeks = 6 + (Draw() & 31);
        break;
    }
    }
    amount = std::clamp<int64_t>(amount, 0, 0xFFFF);
    const int64_t rate = std::clamp<int64_t>(amount / 5000 + DrawBelow(5) - 2, 0, 7);
    GameCommand cmd;
    cmd.type = CMD_SET_TOWN_LOAN_OFFER;
    cmd.p1 = static_cast<uint32_t>(rate) | (firstName & 0xFF) << 8 | (familyName & 0xFF) << 16 |
             (weeks & 0xFF) << 24;
    cmd.p2 = static_cast<uint32_t>(amount);
    cmd.p4 = static_cast<uint32_t>(slot) << 8 | townIndex;
    PostFromSimulation(cmd);
}

std::vector<EventRecord> ListLoans(const CEventQueue& queue, int partyAt, uint16_t trader) {
    std::vector<EventRecord> list;
    for (uint16_t i : queue.Chain(queue.m_head)) {
        const EventRecord& r = queue.m_records[i];
        if (r.m_type == EREIGNIS_KREDITE && r.U8(partyAt) == trader) {
            list.push_back(r);
            list.back().m_next = i;
        }
    }
    return list;
}

}  // namespace

void CEventQueue::SumLoansOfTrader(uint16_t trader, int32_t* net, int32_t* debt) const {
    int64_t lent = 0, borrowed = 0;
    for (uint16_t i : Chain(m_head)) {
        const EventRecord& r = m_records[i];
        if (r.m_type != EREIGNIS_KREDITE)
            continue;
        if (r.U8(kLoanLenderAt) == trader)
            lent += r.U16(kLoanToRepayAt);
        if (r.U8(kLoanBorrowerAt) == trader)
            borrowed += r.U16(kLoanToRepayAt);
    }
    *net = static_cast<int32_t>(std::clamp<int64_t>(lent - borrowed, INT32_MIN, INT32_MAX));
    *debt = static_cast<int32_t>(std::min<int64_t>(borrowed, INT32_MAX));
}

std::vector<EventRecord> CEventQueue::ListLoansOfBorrower(uint16_t trader) const {
    return ListLoans(*this, kLoanBorrowerAt, trader);
}

std::vector<EventRecord> CEventQueue::ListLoansOfLender(uint16_t trader) const {
    return ListLoans(*this, kLoanLenderAt, trader);
}

uint32_t CEventQueue::HandleLoan(uint16_t index, uint32_t /*now*/) {
    EventRecord* record = GetRecord(index);
    if (!record)
        return 0;
    const uint32_t toRepay = record->U16(kLoanToRepayAt);
    const uint8_t lenderIndex = record->U8(kLoanLenderAt);
    const uint8_t borrowerIndex = record->U8(kLoanBorrowerAt);
    if (toRepay == 0 || (lenderIndex == kLoanCitizens && borrowerIndex == kLoanCitizens))
        return 0;
    CTrader* lender = g_World.FindTrader(lenderIndex);
    CTrader* borrower = g_World.FindTrader(borrowerIndex);
    // A party that no longer exists ends the loan.
    if ((lenderIndex != kLoanCitizens && !lender) || (borrowerIndex != kLoanCitizens && !borrower))
        return 0;
    const uint32_t loanTick = record->U32(kLoanTickAt);
    const uint8_t town = static_cast<uint8_t>(loanTick);

    if (!borrower) {
        // The citizens repay a trader's loan in full.
        lender->AddMoney(toRepay);
        if (lender->IsHuman())
            PostLoanLetter(lenderIndex, kLetterLoanRepaid, town, toRepay, loanTick);
        return 0;
    }
    if (record->U8(kLoanReminderAt) != 0) {
        if (borrower->IsHuman())
            PostLoanLetter(borrowerIndex, kLetterLoanReminder, town, toRepay, loanTick);
        record->SetU8(kLoanReminderAt, 0);
        record->m_due += kLoanRetryTicks;
        return 1;
    }

    // Collection: money and goods in the loan town, then at home when that raised too little.
    record->SetU8(kLoanWeeksAt, 0);
    int32_t owed = static_cast<int32_t>(toRepay);
    borrower->SeizeGoodsForDebt(&owed, borrowerIndex, town);
    const uint8_t home = borrower->m_homeTown;
    if (home != town && static_cast<int64_t>(owed) * 10 > static_cast<int64_t>(toRepay) * 9)
        borrower->SeizeGoodsForDebt(&owed, borrowerIndex, home);
    owed = std::max(owed, 0);
    if (lender)
        lender->AddMoney(static_cast<int64_t>(toRepay) - owed);
    else if (!borrower->IsHuman())
        return 0;  // a computer trader's debt to the citizens ends with the collection
    if (owed <= 0)
        return 0;
    record = GetRecord(index);
    record->SetU16(kLoanToRepayAt, static_cast<uint16_t>(owed));
    record->m_due += kLoanRetryTicks;
    return 1;
}

uint32_t CEventQueue::HandleLoanUpdater(uint16_t index, uint32_t /*now*/) {
    EventRecord* record = GetRecord(index);
    if (!record)
        return 1;
    const int n = CountFilledOffers();
    record->m_due += static_cast<uint32_t>(n) + (n >= 91 ? 256u : (n > 60 ? 192u : 144u));
    const int queued = static_cast<int>(QueuedCommandCount());
    int budget = 42 - queued;
    if (n >= 91 && queued < 30)
        budget = 12;
    else if (n > 60 && n < 91 && queued < 34)
        budget = 8;
    else if (n <= 60)
        budget = std::min(budget, 120 - n);

    if (g_World.GetTraderCount() <= 20)
        return 1;
    if (!DrawsForWorld()) {
        // Only the drawing machine walks the towns; the cursor is its own (not in the digest).
        record->SetU8(kLoanUpdaterCursorAt, 0);
        return 1;
    }
    uint8_t cursor = record->U8(kLoanUpdaterCursorAt);
    // A full round of towns without a free slot ends the walk as well.
    int idleTowns = 0;
    while (budget > 0 && idleTowns < kTownCount) {
        cursor = cursor >= kTownCount - 1 ? 0 : static_cast<uint8_t>(cursor + 1);
        CTown& town = g_Towns[cursor];
        if (n > 60) {
            PostNewOffer(cursor, static_cast<int>((DrawBelow(1536) & ~255u) >> 8));
            --budget;
            continue;
        }
        bool posted = false;
        for (int first : {0, 3}) {
            for (int slot = first; slot < first + 3; ++slot) {
                if (OfferSlot(town, slot).amount != 0)
                    continue;
                if (budget > 0) {
                    PostNewOffer(cursor, slot);
                    --budget;
                    posted = true;
                }
                break;
            }
        }
        idleTowns = posted ? 0 : idleTowns + 1;
    }
    record = GetRecord(index);
    record->SetU8(kLoanUpdaterCursorAt, cursor);
    return 1;
}
