// Shares of the players' companies: one open offer per company and one holding per
// shareholder, each an event record. Each quarter a record pays the dividend from the growth of
// the company's value; between quarters the offer's and the holdings' available parts change.
// The share window reads the lists; the share command trades through BuyShares.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "common/GameTime.h"
#include "fleet/EventQueue.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// Days before each quarter, counted from 0, with 28 days in February: 31 + 28 + 31 = 90 for 1
// April.
constexpr uint32_t kQuarterStartDays[4] = {0, 90, 181, 273};
// A dividend debt is a loan record, whose amounts are 16-bit.
constexpr int64_t kMaxDebtRecord = 0xFFFF;
constexpr uint32_t kDebtTicks = 20 * kTicksPerDay;
constexpr uint8_t kMaxLoanBlock = 254;

uint32_t DayTick(uint32_t year, uint32_t day) { return (year * kDaysPerYear + day) * kTicksPerDay; }

// The first quarter start (the first tick of 1 January, 1 April, 1 July or 1 October of this
// year, or 1 January of the next) not before the tick.
uint32_t NextQuarterStart(uint32_t tick) {
    // The year comes from the world's date, not from the tick. A tick exactly on a quarter start
    // is returned unchanged, and HandleShares recognises the dividend run by that equality.
    const uint32_t year = g_World.m_year;
    for (uint32_t day : kQuarterStartDays)
        if (DayTick(year, day) >= tick)
            return DayTick(year, day);
    return DayTick(year + 1, 0);
}

// The type is tested first, because the company byte has this meaning only in a share record.
bool IsShare(const EventRecord& r, uint8_t company) {
    return r.m_type == EREIGNIS_ANTEILE && r.U8(kShareCompanyAt) == company;
}

// A dividend the owner cannot pay becomes debt records of at most 65,535 each, all due at
// the same tick, so none of it is cut off. The index of the running record may move.
void ScheduleDividendDebt(CEventQueue& queue, uint8_t owner, int64_t debt, uint32_t due) {
    const uint8_t home = g_World.GetTrader(owner)->m_homeTown;
    // The low byte of the tick is replaced by the owner's home town: tick 0x12345 with town 7 is
    // stored as 0x12307.
    const uint32_t loanTick = (g_World.GetTick() & ~0xFFu) | home;
    while (debt > 0) {
        // A debt of 150,000 becomes records of 65,535, 65,535 and 18,930.
        const uint16_t part = static_cast<uint16_t>(std::min(debt, kMaxDebtRecord));
        EventRecord* r = queue.Schedule(due, EREIGNIS_KREDITE);
        if (!r)
            return;
        r->SetU16(kLoanAmountAt, part);
        r->SetU16(kLoanToRepayAt, part);
        r->SetU8(kLoanKindAt, kLoanKindDividendDebt);
        r->SetU8(kLoanLenderAt, kLoanCitizens);
        r->SetU8(kLoanBorrowerAt, owner);
        r->SetU32(kLoanTickAt, loanTick);
        debt -= part;
    }
}

// The dividend of a holding: the owner pays it (or owes it), the holder receives it.
void PayDividend(CEventQueue& queue, uint8_t ownerIndex, uint8_t holderIndex, uint8_t percent, int64_t growth,
                 uint32_t now) {
    // A quarter of the holder's percentage of the growth, rounded down: 20 percent of a growth of
    // 10,000 gives 20 * 10,000 / 400 = 500.
    const int64_t h = static_cast<int64_t>(percent) * growth / 400;
    CTrader* owner = g_World.GetTrader(ownerIndex);
    owner->BookToAccount(CTrader::ACC_OTHER_EXPENSES, h);
    if (owner->m_money < h) {
        // The owner pays what cash he has and owes the rest: with 300 in hand and 500 due, 300 is
        // paid and 200 becomes debt. A negative balance pays nothing, so the whole dividend is
        // owed.
        const int64_t cash = std::max<int64_t>(owner->m_money, 0);
        const int64_t debt = h - cash;
        owner->AddMoney(-cash);
        // Added as an int and capped at 254, so the byte cannot wrap round to a small value.
        if (owner->m_loanBlock < kMaxLoanBlock)
            owner->m_loanBlock = static_cast<uint8_t>(std::min<int>(owner->m_loanBlock + 2, kMaxLoanBlock));
        if (owner->IsHuman()) {
            CMessage letter;
            letter.m_kind = kLetterDividendDebt;
            letter.m_subKind = owner->m_homeTown;
            letter.SetPayloadU32(0, static_cast<uint32_t>(std::min<int64_t>(h, INT32_MAX)));
            letter.SetPayloadU32(4, static_cast<uint32_t>(std::min<int64_t>(debt, INT32_MAX)));
            g_Letters.Post(ownerIndex, letter);
        }
        ScheduleDividendDebt(queue, ownerIndex, debt, now + kDebtTicks);
    } else {
        owner->AddMoney(-h);
        if (owner->IsHuman()) {
            const CTrader* holder = g_World.GetTrader(holderIndex);
            CMessage letter;
            letter.m_kind = kLetterDividendPaid;
            letter.m_subKind = owner->m_homeTown;
            letter.m_payload[0] = holder->m_firstNameIndex;
            letter.m_payload[1] = holder->m_familyNameIndex;
            letter.m_payload[2] = percent;
            letter.SetPayloadU32(4, static_cast<uint32_t>(std::clamp<int64_t>(growth, INT32_MIN, INT32_MAX)));
            g_Letters.Post(ownerIndex, letter);
        }
    }
    CTrader* holder = g_World.GetTrader(holderIndex);
    // The holder receives the full dividend at once, even when part of it has only become the
    // owner's debt.
    holder->Earn(CTrader::ACC_OTHER_INCOME, h);
    if (holder->IsHuman()) {
        CMessage letter;
        letter.m_kind = kLetterDividendIncome;
        letter.m_subKind = ownerIndex;
        letter.m_payload[0] = percent;
        letter.SetPayloadU32(4, static_cast<uint32_t>(std::clamp<int64_t>(growth, INT32_MIN, INT32_MAX)));
        g_Letters.Post(holderIndex, letter);
    }
}

uint8_t Lower(uint8_t value, int by) { return static_cast<uint8_t>(std::max(0, value - by)); }

}  // namespace

// Counts the open offer as well as the holdings. What the owner keeps has no record of its own; it
// is 100 minus this sum.
int32_t CEventQueue::SharesOutside(uint8_t company) const {
    int32_t sum = 0;
    for (uint16_t i : Chain(m_head))
        if (IsShare(m_records[i], company))
            sum += m_records[i].U8(kSharePercentAt);
    return sum;
}

// Runs one share record when it falls due and sets its next time. On a quarter start the dividend
// is settled; otherwise the part available for trade is worked out anew, by one rule for the open
// offer and another for a holding. The answer is 0 for a record without a company or without
// shares, and 1 for one that goes on.
uint32_t CEventQueue::HandleShares(uint16_t index, uint32_t now) {
    EventRecord* record = GetRecord(index);
    if (!record)
        return 0;
    const uint8_t companyIndex = record->U8(kShareCompanyAt);
    const uint8_t percent = record->U8(kSharePercentAt);
    CTrader* company = g_World.FindTrader(companyIndex);
    if (!company || percent == 0)
        return 0;
    const uint8_t holder = record->U8(kShareHolderAt);
    const uint32_t quarter = NextQuarterStart(record->m_due);
    const uint32_t lastChange = record->U32(kShareTickAt);
    const int64_t value = company->m_companyValue;

    if (record->m_due == quarter) {
        // The stored value is a signed number kept in 32 unsigned bits, hence the cast back before
        // the 64-bit subtraction.
        const int64_t growth = value - static_cast<int32_t>(record->U32(kShareValueAt));
        // The reference moves after a loss too, so later growth is measured from the lower value:
        // after 100,000, 80,000 and 90,000 the last quarter pays on 10,000.
        record->SetU32(kShareValueAt, static_cast<uint32_t>(company->m_companyValue));
        // Moves the record past the quarter start, so the same dividend is not paid twice; the low
        // byte of the index spreads the records over different ticks. This is written before
        // PayDividend, which may schedule new records.
        record->m_due += kTicksPerDay + (index & 255u);
        // Only a holding pays: what is still on offer belongs to nobody but the owner.
        if (growth >= 1 && holder < g_World.GetTraderCount())
            PayDividend(*this, companyIndex, holder, percent, growth, now);
        return 1;
    }

    if (holder == kShareOpenOffer) {
        // An offer rests 21 to 42 days after its last change before its available part is worked
        // out again; until then that part stays as it was.
        const uint32_t ready =
            (21u + (record->m_next & 3u) + (m_head & 15u) + (lastChange & 3u)) * kTicksPerDay + lastChange;
        if (ready < record->m_due) {
            int64_t available = percent;
            if (value > 100) {
                const int64_t grain = g_Towns[0].m_goods.m_stock[GOOD_GRAIN];
                // The richer the company and the higher the low four bits of the first town's
                // grain stock, the less is on offer. With value 800,000 and grain bits of 7, x = 8
                // * 50,000 / 100,000 = 4, so an offer of 40 percent has (8 - 4) * 5 = 20
                // available. Results below 5 are raised to 5.
                const int64_t x = ((grain & 15) + 1) * (value >> 4) / 100000;
                const int64_t u = (percent / 5 - x) * 5;
                available = u < 5 ? 5 : (u > percent ? percent : u);
            }
            // Never more on offer than the offer holds.
            record->SetU8(kShareAvailableAt, static_cast<uint8_t>(std::min<int64_t>(available, percent)));
        }
        // The cap at the quarter start makes the record fall due exactly then, which the dividend
        // test above needs.
        record->m_due = std::min(record->m_due + kTicksPerWeek + (lastChange & 31u), quarter);
        return 1;
    }

    uint8_t resale = 0;
    if (value > 100) {
        // Holders part with more when the company is worth less than at the last reference. With
        // 40 percent, a reference of 80,000 and a value of 60,000: 8 * 10,000 / 60,000 = 1; a tick
        // factor of 2 gives g = 2 and 10 percent for resale. The factor runs from 0 to 3, and at 0
        // nothing is for sale.
        const int64_t g = static_cast<int64_t>(percent / 5) * (record->U32(kShareValueAt) >> 3) / value *
                          ((now + companyIndex) & 3u);
        if (g > 0)
            resale = static_cast<uint8_t>(std::min<int64_t>({percent, 5 * g, 25}));
    }
    record->SetU8(kShareAvailableAt, resale);
    record->m_due = std::min(record->m_due + 3 * kTicksPerDay + (lastChange & 7u) * kTicksPerDay, quarter);
    return 1;
}

std::vector<ShareListEntry> CEventQueue::ListShareOffers(uint16_t localPlayer) const {
    std::vector<ShareListEntry> list;
    for (uint16_t i : Chain(m_head)) {
        const EventRecord& r = m_records[i];
        const uint8_t companyIndex = r.U8(kShareCompanyAt);
        const CTrader* company = g_World.FindTrader(companyIndex);
        // The company was looked up from a byte that only a share record uses this way, so the
        // result counts only after the type test.
        if (r.m_type != EREIGNIS_ANTEILE || r.U8(kShareHolderAt) != kShareOpenOffer ||
            r.U8(kShareAvailableAt) == 0 || !company)
            continue;
        ShareListEntry e;
        e.company = companyIndex;
        e.available = r.U8(kShareAvailableAt);
        e.seller = kShareOpenOffer;
        e.buyer = static_cast<uint8_t>(localPlayer);
        const int64_t value = company->m_companyValue;
        // Six per percent, multiplied by one more than the full 500s in the company's value: 10
        // percent at a value of 2,600 costs 10 * 6 * 6 = 360.
        const int64_t price = value > 500 ? e.available * 6 * (value / 500 + 1) : e.available * 6;
        e.price = static_cast<int32_t>(std::min<int64_t>(price, INT32_MAX));
        int32_t held = 0;
        if (companyIndex == localPlayer) {
            held = 100 - SharesOutside(companyIndex);
        } else {
            for (uint16_t j : Chain(m_head))
                if (IsShare(m_records[j], companyIndex) && m_records[j].U8(kShareHolderAt) == localPlayer)
                    held += m_records[j].U8(kSharePercentAt);
        }
        e.held = held > 100 ? 0 : held;
        list.push_back(e);
    }
    return list;
}

// The first entry is the player's own company, listed even when he may sell nothing of it; his
// holdings follow in chain order. An unknown player gets an empty list.
std::vector<ShareListEntry> CEventQueue::ListLocalPlayerShares(uint16_t localPlayer) const {
    std::vector<ShareListEntry> list;
    const CTrader* player =
        localPlayer < 256 ? g_World.FindTrader(static_cast<uint8_t>(localPlayer)) : nullptr;
    if (!player)
        return list;
    const uint8_t own = static_cast<uint8_t>(localPlayer);
    const uint32_t now = g_World.GetTick();

    // What the player may put on offer of his own company now.
    const int32_t kept = 100 - SharesOutside(own);
    bool offerIsOld = true;
    for (uint16_t i : Chain(m_head)) {
        const EventRecord& r = m_records[i];
        if (IsShare(r, own) && r.U8(kShareHolderAt) == kShareOpenOffer) {
            // A change to the open offer within the past week keeps the owner from offering more.
            // Without an open offer there is nothing to wait for.
            offerIsOld = now - r.U32(kShareTickAt) > kTicksPerWeek;
            break;
        }
    }
    ShareListEntry first;
    first.company = own;
    first.seller = own;
    first.buyer = kShareOpenOffer;
    first.held = kept;
    if (kept > 55 && offerIsOld) {
        // Draws 0 to 25 percent in steps of 5 from the low bits of a float. The input changes only
        // every 1,024 ticks, so listing again within that time gives the same draw. Bits of 11
        // give 11 / 3 * 5 = 15, and with 65 percent kept this is cut to 10, leaving the owner 55.
        const float f = static_cast<float>(now >> 10) / 1987.0f;
        int32_t r = static_cast<int32_t>(std::bit_cast<uint32_t>(f) & 15u) / 3 * 5;
        r = std::min(r, kept - 55);
        const int64_t value = player->m_companyValue;
        first.available = static_cast<uint8_t>(r);
        first.price = static_cast<int32_t>(std::min<int64_t>(value > 100 ? r * (value / 100) : r, INT32_MAX));
    }
    list.push_back(first);

    for (uint16_t i : Chain(m_head)) {
        const EventRecord& r = m_records[i];
        if (r.m_type != EREIGNIS_ANTEILE || r.U8(kShareHolderAt) != own)
            continue;
        ShareListEntry e;
        e.company = r.U8(kShareCompanyAt);
        e.available = r.U8(kShareAvailableAt);
        e.seller = own;
        e.buyer = kShareOpenOffer;
        e.held = r.U8(kSharePercentAt);
        int64_t price = static_cast<int64_t>(e.available) * 1000;
        if (const CTrader* company = g_World.FindTrader(e.company)) {
            const int64_t value = company->m_companyValue;
            price = value > 100 ? e.available * (value / 100 + 1) : e.available * 2;
        }
        e.price = static_cast<int32_t>(std::min<int64_t>(price, INT32_MAX));
        list.push_back(e);
    }
    return list;
}

// Trades between one trader and the company's open offer. Exactly one of seller and buyer must be
// a trader, and that decides the direction. The checks come before any record or account is
// changed, so a refusal leaves everything as it was.
bool CEventQueue::BuyShares(uint8_t company, uint8_t percent, uint8_t seller, uint8_t buyer, int32_t price) {
    CTrader* owner = g_World.FindTrader(company);
    CTrader* from = g_World.FindTrader(seller);
    CTrader* to = g_World.FindTrader(buyer);
    if (!owner || percent == 0 || price < 0 || (from != nullptr) == (to != nullptr))
        return false;
    const uint32_t now = g_World.GetTick();
    auto find = [&](uint8_t holder) -> int {
        for (uint16_t i : Chain(m_head))
            if (IsShare(m_records[i], company) && m_records[i].U8(kShareHolderAt) == holder)
                return i;
        return -1;
    };
    auto scheduleRecord = [&](uint32_t tick, uint32_t value, uint8_t holder, uint8_t pct) {
        EventRecord* r = Schedule(now + 1, EREIGNIS_ANTEILE);
        if (!r)
            return false;
        r->SetU32(kShareTickAt, tick);
        r->SetU32(kShareValueAt, value);
        r->SetU8(kShareCompanyAt, company);
        r->SetU8(kShareHolderAt, holder);
        r->SetU8(kSharePercentAt, pct);
        return true;
    };

    if (to) {
        const int offerIndex = find(kShareOpenOffer);
        if (to->m_money < price || offerIndex < 0)
            return false;
        EventRecord& offer = m_records[offerIndex];
        // An offer that no longer holds what is asked for sells nothing.
        if (offer.U8(kSharePercentAt) == 0 || offer.U8(kSharePercentAt) < percent)
            return false;
        offer.SetU8(kSharePercentAt, Lower(offer.U8(kSharePercentAt), percent));
        offer.SetU8(kShareAvailableAt, Lower(offer.U8(kShareAvailableAt), percent));
        // Restarts the offer's resting time in HandleShares and the owner's one-week wait in
        // ListLocalPlayerShares.
        offer.SetU32(kShareTickAt, now);
        const uint32_t value = offer.U32(kShareValueAt);
        to->Spend(CTrader::ACC_OTHER_EXPENSES, price);
        // Shares the owner buys back need no holding; leaving the offer is enough, since his part
        // is what the records do not cover.
        if (buyer == company)
            return true;
        const int holding = find(buyer);
        if (holding >= 0) {
            EventRecord& h = m_records[holding];
            h.SetU8(kSharePercentAt, static_cast<uint8_t>(std::min(255, h.U8(kSharePercentAt) + percent)));
            // Nothing of the enlarged holding is for resale until HandleShares next works out its
            // part.
            h.SetU8(kShareAvailableAt, 0);
            return true;
        }
        // A new holding takes over the offer's reference value, so its first dividend counts
        // growth from there.
        scheduleRecord(0, value, buyer, percent);
        return true;
    }

    // A sale onto the company's open offer: by the owner within the cap, or from a holding.
    int sold = percent;
    uint32_t value = 0;
    if (seller == company) {
        const int32_t outside = SharesOutside(company);
        if (outside > kSharesOutsideCap - 1)
            return false;
        // A request beyond the cap is cut, not refused: with two percent of room left, a sale of 5
        // sells 2.
        sold = std::min(sold, kSharesOutsideCap - outside);
        value = static_cast<uint32_t>(std::max<int32_t>(owner->m_companyValue, 0));
    } else {
        const int holding = find(seller);
        if (holding < 0 || m_records[holding].U8(kSharePercentAt) == 0)
            return false;
        EventRecord& h = m_records[holding];
        sold = std::min<int>(sold, h.U8(kSharePercentAt));
        h.SetU8(kSharePercentAt, Lower(h.U8(kSharePercentAt), sold));
        h.SetU8(kShareAvailableAt, Lower(h.U8(kShareAvailableAt), sold));
        h.SetU32(kShareTickAt, now);
        value = h.U32(kShareValueAt);
    }
    // A sale cut to fewer shares is paid for the shares sold.
    const int64_t paid = static_cast<int64_t>(price) * sold / percent;
    from->Earn(CTrader::ACC_OTHER_INCOME, paid);
    const int offerIndex = find(kShareOpenOffer);
    if (offerIndex >= 0) {
        EventRecord& offer = m_records[offerIndex];
        // Only the offer's total grows here; the added shares can be bought once HandleShares
        // raises the available part.
        offer.SetU8(kSharePercentAt, static_cast<uint8_t>(std::min(255, offer.U8(kSharePercentAt) + sold)));
        return true;
    }
    scheduleRecord(now, value, kShareOpenOffer, static_cast<uint8_t>(sold));
    return true;
}
