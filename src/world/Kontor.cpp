// The trading office record: set-up, its save section, stock and average prices, the daily
// office tax and the weekly figures, its value and what feasts and buildings take from it.
#include "world/Kontor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/ByteIO.h"
#include "common/SaveVersions.h"
#include "common/SimMath.h"
#include "fleet/Fleet.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
constexpr int32_t kFreeStorage[CKontor::kMaxExtensionLevel + 1] = {100000, 200000, 300000, 400000};
constexpr uint16_t kShipStateLoadingLimit = 4;  // ships below this state can hand over cargo
// Feast food and drink per guest unit: grain, meat, fish, beer, salt, honey, spices, wine.
constexpr int32_t kFeastPerGuest[8] = {3, 2, 2, 2, 0, 1, 0, 2};
}  // namespace

CKontor::CKontor() {
    m_goods.Clear();
    Reset(false);
}

// Leaves the record free, since the owner becomes 0xFFFF; whoever founds an office has to set
// owner, town and list links afterwards.
void CKontor::Reset(bool founding) {
    m_owner = m_nextOfOwner = m_town = m_nextInTown = 0xFFFF;
    m_firstBusiness = m_firstProductionLot = m_firstHouseLot = 0xFFFF;
    m_productionBuildings = 0;
    m_houses = 0;
    std::memset(m_housingCapacity, 0, sizeof m_housingCapacity);
    std::memset(m_tenants, 0, sizeof m_tenants);
    m_flags = 0;
    m_extensionLevel = 0;
    m_buildDays = founding ? kFoundingBuildDays : 0;
    m_administrator = 0xFFFF;
    std::memset(m_tradePrice, 0, sizeof m_tradePrice);
    std::memset(m_keepAmount, 0, sizeof m_keepAmount);
    std::memset(m_averagePrice, 0, sizeof m_averagePrice);
    std::memset(m_weeklyStats, 0, sizeof m_weeklyStats);
    m_workersToday = 0;
    m_workerCapacity = 0;
    m_goods.Clear();
}

namespace {
using K = CKontor;
using fields::Member;
using fields::Wire;

// Average prices are per unit; refused beyond this (and NaN), so that a load's or barrel's
// price stays a 32-bit figure. Stock and keep amounts are bounded as every goods amount.
constexpr float kAveragePriceLimit = 10000.0f;

// These two conditions look at the owner of the record being read or written, which is why the
// owner has to be the first field of the layout.
bool Free(const K& k) { return k.IsFree(); }
bool Used(const K& k) { return !k.IsFree(); }
// Records before the housing capacity house as many as their tenants.
void CapacityFromTenants(K& k, uint32_t) {
    // Works on tenants already read, so its entry in the layout must stay behind theirs.
    std::memcpy(k.m_housingCapacity, k.m_tenants, sizeof k.m_tenants);
}

// A free record is the owner and two links, 3 * 2 = 6 bytes. The links appear twice because a used
// record keeps them at other positions. The Pad entries step over bytes that only older versions
// have; removing one would shift whatever follows it in those saves.
constexpr fields::Field<K> kLayout[] = {
    Member<&K::m_owner>(Wire::U16),
    Member<&K::m_nextOfOwner>(Wire::U16).When(&Free),
    Member<&K::m_nextInTown>(Wire::U16).When(&Free),

    fields::Nested<&K::m_goods, &CGoodsStore::SaveLayout>().When(&Used),
    Member<&K::m_foundingTick>(Wire::U32).Since(kSaveVersionFoundingTick).Default(0).When(&Used),
    Member<&K::m_nextOfOwner>(Wire::U16).When(&Used),
    Member<&K::m_town>(Wire::U16).When(&Used),
    Member<&K::m_nextInTown>(Wire::U16).When(&Used),
    Member<&K::m_firstBusiness>(Wire::U16).When(&Used),
    Member<&K::m_productionBuildings>(Wire::U16).When(&Used),
    Member<&K::m_houses>(Wire::U16).Since(kSaveVersionChurch).When(&Used),
    fields::Pad<K>(2).Since(kSaveVersionChurch).Until(kSaveVersionOfficeSpare).When(&Used),
    Member<&K::m_firstProductionLot>(Wire::U16).When(&Used),
    fields::Pad<K>(2).Until(kSaveVersionAccounts).When(&Used),  // an old value where the tenants are
    Member<&K::m_tenants>(Wire::U16).Since(kSaveVersionAccounts).When(&Used),
    Member<&K::m_housingCapacity>(Wire::U16).Since(kSaveVersionHousingCapacity).When(&Used),
    fields::Fixup<K>(&CapacityFromTenants).Until(kSaveVersionHousingCapacity).When(&Used),
    Member<&K::m_firstHouseLot>(Wire::U16).When(&Used),
    fields::Pad<K>(2).Until(kSaveVersionOfficeSpare).When(&Used),
    Member<&K::m_flags>(Wire::U16).When(&Used),
    Member<&K::m_extensionLevel>(Wire::U8).When(&Used),
    Member<&K::m_buildDays>(Wire::U8).When(&Used),
    Member<&K::m_administrator>(Wire::U16).When(&Used),
    Member<&K::m_tradePrice>(Wire::I32).When(&Used),
    Member<&K::m_keepAmount>(Wire::I32).When(&Used).Refuse(0, kStockAmountLimit,
                                                           "a keep amount out of range"),
    Member<&K::m_averagePrice>(Wire::F32)
        .Since(kSaveVersionAveragePrices)
        .When(&Used)
        .Refuse(-kAveragePriceLimit, kAveragePriceLimit, "an average price out of range"),
    Member<&K::m_weeklyStats>(Wire::I32).Since(kSaveVersionWeeklyStats).When(&Used),
    Member<&K::m_workersToday>(Wire::U16).Since(kSaveVersionWeeklyStats).When(&Used),
    Member<&K::m_workerCapacity>(Wire::U16).Since(kSaveVersionWeeklyStats).When(&Used),
    fields::Pad<K>(8).Until(kSaveVersionWeeklyStats).When(&Used),
};

// The size of a record depends on whether it is free, so the size calculation needs a sample that
// counts as used. Any owner other than 0xFFFF would do.
const CKontor& UsedProbe() {
    static const CKontor probe = [] {
        CKontor k;
        k.m_owner = 0;
        return k;
    }();
    return probe;
}
}  // namespace

fields::Layout<CKontor> CKontor::SaveLayout() { return kLayout; }

void CKontor::Save(ByteWriter& out) const { fields::Write(SaveLayout(), *this, out, kSaveVersion); }

uint32_t CKontor::UsedSaveSizeForVersion(uint32_t v) { return fields::SizeOf(SaveLayout(), v, &UsedProbe()); }

bool CKontor::Load(ByteReader& in, uint32_t v) {
    // Read into a fresh record; a short one leaves this record as it was.
    CKontor loaded;
    fields::Read(SaveLayout(), loaded, in, v);
    if (in.Failed())
        return false;
    *this = loaded;
    return true;
}

// Null for an owner index at or past the trader count, so callers have to check the result.
CTrader* CKontor::Owner() const {
    return m_owner < g_World.GetTraderCount() ? g_World.GetTrader(m_owner) : nullptr;
}

uint8_t CKontor::GetExtensionLevel() const {
    // Flag bits 2 and 3 hold the level under construction: 0x0008 gives 2. During founding the
    // flags start at 0, which gives level 0.
    if (m_buildDays != 0)
        return static_cast<uint8_t>((m_flags & KF_EXTENSION_MASK) >> 2);
    return m_extensionLevel;
}

int32_t CKontor::GetFreeStorage() const {
    // Counts the finished level only, unlike GetExtensionLevel. The level is loaded from a save
    // without a range check, so the minimum keeps the index inside the table.
    return kFreeStorage[std::min<int>(m_extensionLevel, kMaxExtensionLevel)];
}

// --- stock and prices ----------------------------------------------------------------------

void CKontor::AddStockAtUnitPrice(int good, int32_t amount, float unitPrice) {
    if (!IsValidGood(good) || amount < 1)
        return;
    int32_t& stock = m_goods.m_stock[good];
    float& average = m_averagePrice[good];
    // With no stock the old average has no weight and the new price replaces it. Otherwise the two
    // are weighted by amount: 100 units at 2.0 added to 300 at 4.0 give 3.5.
    if (stock <= 0)
        average = unitPrice;
    else
        average = (static_cast<float>(amount) * unitPrice + average * static_cast<float>(stock)) /
                  static_cast<float>(amount + stock);
    // The stock grows only after the average is formed, because the formula needs the old amount.
    stock += amount;
}

void CKontor::AddStockAtTotalCost(int good, int32_t amount, int32_t totalCost) {
    if (!IsValidGood(good))
        return;
    int32_t& stock = m_goods.m_stock[good];
    const int32_t old = stock;
    stock += amount;
    // An amount of 0 is accepted and spreads the cost over the existing stock: 200 units at 1.0
    // with a cost of 100 become 1.5 each. If no stock results, the average stays and a division by
    // zero is avoided.
    if (stock > 0)
        m_averagePrice[good] =
            (static_cast<float>(totalCost) + static_cast<float>(old) * m_averagePrice[good]) /
            static_cast<float>(stock);
}

void CKontor::GetAveragePrices(int32_t out[kGoodsCount]) const {
    for (int g = 0; g < kGoodsCount; ++g) {
        // A barrel holds 200 units and a load 2000, so a unit price of 0.25 shows as 50 per barrel
        // or 500 per load. Adding 0.5 rounds to whole coins.
        const float unit = g >= kTradeGoodsCount ? 10.0f : (g_GoodIsBarrel[g] ? 200.0f : 2000.0f);
        out[g] = static_cast<int32_t>(m_averagePrice[g] * unit + 0.5f);
    }
}

void CKontor::GetWeeklyProduction(float out[kTradeGoodsCount]) const {
    // The factors are 1/200 and 1/2000: 400 units a day of a barrel good make 2800 a week, or 14
    // barrels.
    for (int g = 0; g < kTradeGoodsCount; ++g)
        out[g] = static_cast<float>(m_goods.m_producedToday[g] * 7) * (g_GoodIsBarrel[g] ? 0.005f : 0.0005f);
}

void CKontor::TakeBuildingMaterial(int good, int32_t& amount) {
    if (!IsValidGood(good) || amount <= 0)
        return;
    int32_t& stock = m_goods.m_stock[good];
    // Ships are touched only if the office alone cannot cover the amount, but then they give
    // before the office does. With 5000 wanted, 3000 in the office and 4000 aboard, the ship gives
    // 4000 and the office 1000. What is left in amount at the end is the shortfall.
    if (stock < amount && HasTown() && m_owner < g_World.GetTraderCount()) {
        const int32_t unit = ShipCargoUnit(good);
        for (uint16_t s : TraderShips(*g_World.GetTrader(m_owner))) {
            if (amount <= 0)
                break;
            CShip* ship = g_Fleet.GetShip(s);
            if (ship->m_currentTown == m_town && ship->m_state < kShipStateLoadingLimit &&
                ship->m_cargo[good] > 0) {
                int32_t& cargo = ship->m_cargo[good];
                if (cargo < amount) {
                    amount -= cargo;
                    cargo = 0;
                } else {
                    cargo = RoundToUnit(cargo - amount, unit);
                    amount = 0;
                }
                // The cargo was changed directly, so the ship has to be flagged and its load
                // figure brought up to date here.
                ship->m_changeFlags |= SHIP_CHANGED_CARGO;
                ship->UpdateLoad();
            }
        }
    }
    // A negative stock gives nothing. The amount cannot be below 0 here, which the clamp needs for
    // valid bounds.
    const int32_t taken = std::clamp(stock, 0, amount);
    stock -= taken;
    amount -= taken;
}

// --- costs and people ----------------------------------------------------------------------

void CKontor::ChargeDailyCosts() {
    CTrader* owner = Owner();
    if (!owner || !HasTown())
        return;
    const int32_t rate = g_Towns[m_town].m_upkeepRate;
    // The extra 1 stands for the office itself: a rate of 10 with 3 production buildings and 2
    // houses costs 60.
    const int32_t tax = rate * (m_productionBuildings + m_houses + 1);
    owner->BookToAccount(CTrader::ACC_OFFICE_TAX_WEEK, tax);
    owner->BookToAccount(CTrader::ACC_OFFICE_TAX_PERIOD, tax);
    m_weeklyStats[STAT_OFFICE_TAX][0] += tax;
    // The houses' part, 20 in that example, is also booked to an account of its own; the tax above
    // already contains it.
    owner->BookToAccount(CTrader::ACC_HOUSE_TAX_WEEK, static_cast<int64_t>(rate) * m_houses);
}

void CKontor::UpdateAdministratorWage() {
    // The wage is 10 plus 1 for each house and production building, so 4 houses and 6 buildings
    // make 20. Without a captain record nothing happens.
    if (CCaptain* captain = g_Fleet.GetCaptain(m_administrator))
        captain->m_wage = m_houses + m_productionBuildings + 10;
}

void CKontor::ShiftWeeklyStatistics() {
    for (auto& sum : m_weeklyStats) {
        sum[1] = sum[0];
        sum[0] = 0;
    }
    // The status word follows the same pattern: the low half moves to the high half, the old high
    // half is dropped and the low half starts empty. 0x00010003 becomes 0x00030000.
    m_goods.m_status = (m_goods.m_status & 0xFFFFu) << 16;
}

// --- value and feasts ----------------------------------------------------------------------

int32_t CKontor::GetValue(uint8_t ownerHomeTown) const {
    // The sum is 64-bit and is limited to 32 bits only on return. An office in the owner's home
    // town gets no base value, but its lots and stock still count.
    int64_t value = m_town == ownerHomeTown ? 0 : kBaseValue;
    if (HasTown()) {
        const CTown& town = g_Towns[m_town];
        for (uint16_t first : {m_firstProductionLot, m_firstHouseLot})
            for (uint16_t lot : LotChain(town, first))
                value += town.GetBuildingValue(lot);
    }
    // Goods count at base price, cut to whole coins per good; a negative stock does not lower the
    // value.
    for (int g = 0; g < kGoodsCount; ++g)
        if (m_goods.m_stock[g] > 0)
            value += static_cast<int32_t>(static_cast<float>(m_goods.m_stock[g]) * g_GoodBasePrice[g]);
    return SimClamp32(value);
}

int32_t CKontor::ConsumeFeastSupplies(int32_t guests) {
    if (!HasTown())
        return 0;
    const bool famine = (g_Towns[m_town].m_stateFlags & TSF_FAMINE) != 0;
    int32_t value = 0;
    for (int g = 0; g < 8; ++g) {
        const int32_t unit = GoodUnitSize(g);
        // 100 guests need 100 * 3 * 2 = 600 units of the first good, and twice that in a famine.
        // Goods with a figure of 0 drop out at the next check.
        int64_t need = static_cast<int64_t>(guests) * kFeastPerGuest[g] * (famine ? 4 : 2);
        if (need <= 0)
            continue;
        // Rounds up to whole trade units: with a unit of 200, a need of 700 becomes 800.
        need = (need + unit - 1) / unit * unit;
        int32_t& stock = m_goods.m_stock[g];
        if (stock >= need) {
            value += g_PriceTable.GetPurchaseCost(g, m_town, static_cast<int32_t>(need));
            stock -= static_cast<int32_t>(need);
        } else {
            // When the stock falls short, the feast takes what is there and only that part is
            // valued; the caller gets no separate sign of the shortage.
            value += g_PriceTable.GetPurchaseCost(g, m_town, stock);
            stock = 0;
        }
    }
    return value;
}
