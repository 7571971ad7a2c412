/*
 * Carries out, describes, saves and searches offers in which one trader sells another goods, a
 * ship or money for a price. An offer lives in a chain and is picked out by id, seller and buyer
 * together. Execute settles it against the world's traders, offices and fleet, then turns it into
 * an empty money offer that stays in the chain until a caller removes it. The text for a letter is
 * built on request from the offer's current state.
 */
#include "world/PlayerOffer.h"

#include <algorithm>
#include <cstdio>

#include "common/ByteIO.h"
#include "common/Goods.h"
#include "common/SaveVersions.h"
#include "fleet/Fleet.h"
#include "world/MessageList.h"
#include "world/World.h"

namespace {
using fields::Member;
using fields::Wire;

// Extra data: a length word and that many bytes. None is written; what is read is passed over.
void WriteNoExtra(const CPlayerOffer&, ByteWriter& out, uint32_t) { out.U16(0); }
// The length word is read first and then gives the distance to skip: a length of 5 passes over 7
// bytes in all.
void SkipExtra(CPlayerOffer&, ByteReader& in, uint32_t) { in.Skip(in.U16()); }
uint32_t NoExtraSize(const CPlayerOffer*, uint32_t) { return 2; }
constexpr fields::Hooks<CPlayerOffer> kExtra = {&WriteNoExtra, &SkipExtra, &NoExtraSize};

// The order of the entries is the byte order in the save, and reading and writing share it, so
// moving one breaks existing saves.
constexpr fields::Field<CPlayerOffer> kLayout[] = {
    Member<&CPlayerOffer::m_id>(Wire::U32),    Member<&CPlayerOffer::m_price>(Wire::I32),
    Member<&CPlayerOffer::m_seller>(Wire::U8), Member<&CPlayerOffer::m_buyer>(Wire::U8),
    Member<&CPlayerOffer::m_town>(Wire::U8),   Member<&CPlayerOffer::m_kind>(Wire::U8),
    Member<&CPlayerOffer::m_object>(Wire::U8), fields::Custom(kExtra),
};
}  // namespace

fields::Layout<CPlayerOffer> CPlayerOffer::SaveLayout() { return kLayout; }

void CPlayerOffer::Save(ByteWriter& out, bool hasNext) const {
    fields::Write(SaveLayout(), *this, out, kSaveVersion);
    out.U8(hasNext ? 1 : 0);
}

// Returns the flag that Save puts behind the record: true means another offer follows in the
// stream.
bool CPlayerOffer::Load(ByteReader& in) {
    fields::Read(SaveLayout(), *this, in, kSaveVersion);
    return in.U8() != 0;
}

// --- the offer taken ---

namespace {
// Units of one load or barrel of an offered good.
int32_t OfferUnit(uint16_t good) { return GoodUnitSize(good); }
}  // namespace

// Every refusal comes before the first money movement, so false leaves both purses as they were.
bool CPlayerOffer::Execute() {
    const uint16_t traders = g_World.GetTraderCount();
    if (m_seller >= traders || m_buyer >= traders)
        return false;
    CTrader& seller = *g_World.GetTrader(m_seller);
    CTrader& buyer = *g_World.GetTrader(m_buyer);
    // Having exactly the price is enough: 500 buys at 500, 499 does not.
    if (m_price > 0 && buyer.m_money < m_price)
        return false;
    // Nothing is paid for what cannot be delivered.
    CKontor* office = nullptr;
    if (m_kind == KIND_GOODS) {
        office = IsValidGood(Good()) ? g_World.FindKontor(m_buyer, m_town, false) : nullptr;
        if (!office)
            return false;
    } else if (m_kind == KIND_SHIP) {
        if (!g_Fleet.HandOverOfferedShip(Ship(), m_seller, m_buyer))
            return false;
    }

    // The price changes hands here for every kind; the switch below enters it in the accounts that
    // fit the kind. Widening before the negation keeps the smallest 32-bit value from overflowing.
    buyer.AddMoney(-static_cast<int64_t>(m_price));
    seller.AddMoney(m_price);
    switch (m_kind) {
    case KIND_SHIP:
        buyer.BookToAccount(CTrader::ACC_OTHER_EXPENSES, m_price);
        seller.BookToAccount(CTrader::ACC_OTHER_INCOME, m_price);
        break;
    case KIND_MONEY:
        buyer.Earn(CTrader::ACC_OTHER_INCOME, Money());
        seller.BookToAccount(CTrader::ACC_OTHER_EXPENSES, Money());
        buyer.BookToAccount(CTrader::ACC_OTHER_EXPENSES, m_price);
        seller.BookToAccount(CTrader::ACC_OTHER_INCOME, m_price);
        break;
    default:
        // The price covers the whole delivery, not one unit: 5 barrels of 10 units each enter
        // stock as 50 units costing m_price together.
        office->AddStockAtTotalCost(Good(), Amount() * OfferUnit(Good()), m_price);
        buyer.BookToAccount(CTrader::ACC_PURCHASES, m_price);
        seller.BookToAccount(CTrader::ACC_SALES, m_price);
        break;
    }
    // Spent: its later removal gives nothing back.
    m_kind = KIND_MONEY;
    // Cleared only now, because the bookings above still read both amounts.
    m_price = 0;
    SetMoney(0);
    return true;
}

size_t CPlayerOffer::Describe(std::string& out) const {
    static const char* const kClassTexts[4] = {"a snaikka", "a crayer", "a cog", "a holk"};
    char line[160];
    switch (m_kind) {
    case KIND_GOODS: {
        const bool valid = IsValidGood(Good());
        std::snprintf(line, sizeof line, "%u %s %s", Amount(),
                      valid && g_GoodIsBarrel[Good()] ? "barrels" : "loads",
                      valid ? g_GoodNames[Good()] : "");
        break;
    }
    case KIND_SHIP: {
        const CShip* ship = g_Fleet.GetLiveShip(Ship());
        // The ship is looked up each time the text is made, so one lost since the offer was made
        // gets the substitute text.
        if (ship)
            std::snprintf(line, sizeof line, "the %s, %s with %i\\L loading capacity.", ship->m_name,
                          kClassTexts[ship->Class()], ship->m_capacity / kUnitsPerLoad);
        else
            std::snprintf(line, sizeof line, "a ship that is no longer to be had.");
        break;
    }
    // An executed offer also ends up here, whatever it sold, and reads as 0 money.
    default: std::snprintf(line, sizeof line, "%i\\C.", Money()); break;
    }
    out = line;
    std::snprintf(line, sizeof line, "\nFor which I demand %u\\C.\n", static_cast<uint32_t>(m_price));
    out += line;
    return out.size();
}

// --- the chain ---

bool CPlayerOffer::Exists(const Chain& chain, uint32_t id, uint8_t seller, uint8_t buyer) {
    return std::any_of(chain.begin(), chain.end(),
                       [&](const CPlayerOffer& o) { return o.Names(id, seller, buyer); });
}

void CPlayerOffer::FreeChain(Chain& chain, size_t at) {
    if (at < chain.size())
        chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(at), chain.end());
}

// Cuts the chain behind position at and returns the cut part in order; the offer at that position
// stays. With 5 offers and at 1, two remain and three are returned.
CPlayerOffer::Chain CPlayerOffer::Clear(Chain& chain, size_t at) {
    Chain rest;
    if (at + 1 < chain.size()) {
        rest.assign(chain.begin() + static_cast<std::ptrdiff_t>(at + 1), chain.end());
        chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(at + 1), chain.end());
    }
    return rest;
}

size_t CPlayerOffer::DescribeForLetter(const Chain& chain, const CMessage& letter, std::string& out) {
    out.clear();
    const uint32_t id = letter.GetPayloadU32(0);
    const uint16_t seller = letter.GetPayloadU16(4), buyer = letter.GetPayloadU16(6);
    for (const CPlayerOffer& o : chain)
        if (o.m_id == id && o.m_seller == seller && o.m_buyer == buyer)
            return o.Describe(out);
    // Zero means no match and leaves out empty; a described offer always has text, so its length
    // is never zero.
    return 0;
}
