// The trading office record: set-up, its save section, stock and average prices, the daily
// office tax and the weekly figures, its value and what feasts and buildings take from it.
#include "world/Kontor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/ByteIO.h"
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
} // namespace

CKontor::CKontor() {
    m_goods.Clear();
    Reset(false);
}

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

void CKontor::Save(ByteWriter& out) const {
    out.U16(m_owner);
    if (IsFree()) {
        out.U16(m_nextOfOwner);
        out.U16(m_nextInTown);
        return;
    }
    m_goods.Save(out);
    out.U32(m_foundingTick);
    out.U16(m_nextOfOwner);
    out.U16(m_town);
    out.U16(m_nextInTown);
    out.U16(m_firstBusiness);
    out.U16(m_productionBuildings);
    out.U16(m_houses);
    out.U16(m_firstProductionLot);
    for (uint16_t v : m_tenants) out.U16(v);
    for (uint16_t v : m_housingCapacity) out.U16(v);
    out.U16(m_firstHouseLot);
    out.U16(m_flags);
    out.U8(m_extensionLevel);
    out.U8(m_buildDays);
    out.U16(m_administrator);
    for (int32_t v : m_tradePrice) out.I32(v);
    for (int32_t v : m_keepAmount) out.I32(v);
    for (float v : m_averagePrice) out.F32(v);
    for (const auto& pair : m_weeklyStats) {
        out.I32(pair[0]);
        out.I32(pair[1]);
    }
    out.U16(m_workersToday);
    out.U16(m_workerCapacity);
}

uint32_t CKontor::UsedSaveSizeForVersion(uint32_t v) {
    uint32_t size = 2 + CGoodsStore::SizeForVersion(v);
    if (v >= 52) size += 4;
    size += 5 * 2;
    if (v >= 10) size += v <= 65 ? 4 : 2;
    size += 2 + (v == 0 ? 2 : 6);
    if (v >= 72) size += 6;
    size += 2 + (v < 66 ? 2 : 0);
    size += 2 + 1 + 1 + 2 + 96 + 96;
    if (v >= 8) size += 96;
    size += v >= 24 ? 44 : 8;
    return size;
}

bool CKontor::Load(ByteReader& in, uint32_t v) {
    // A used record is read only when it is there in full.
    if (!in.Need(kFreeSaveSize)) return false;
    const uint16_t owner = static_cast<uint16_t>(in.Data()[in.Pos()] | (in.Data()[in.Pos() + 1] << 8));
    if (owner != 0xFFFF && !in.Need(UsedSaveSizeForVersion(v))) return false;
    CKontor loaded;
    loaded.LoadFields(in, v);
    if (in.Failed()) return false;
    *this = loaded;
    return true;
}

void CKontor::LoadFields(ByteReader& in, uint32_t v) {
    m_foundingTick = 0;
    m_owner = in.U16();
    if (IsFree()) {
        m_nextOfOwner = in.U16();
        m_nextInTown = in.U16();
        return;
    }
    m_goods.Load(in, v);
    if (v >= 52) m_foundingTick = in.U32();
    m_nextOfOwner = in.U16();
    m_town = in.U16();
    m_nextInTown = in.U16();
    m_firstBusiness = in.U16();
    m_productionBuildings = in.U16();
    if (v >= 10) {
        m_houses = in.U16();
        if (v <= 65) in.Skip(2);
    }
    m_firstProductionLot = in.U16();
    if (v == 0) {
        in.Skip(2);  // an old value stands where the tenants are
    } else {
        for (uint16_t& t : m_tenants) t = in.U16();
    }
    if (v >= 72) {
        for (uint16_t& c : m_housingCapacity) c = in.U16();
    } else {
        std::memcpy(m_housingCapacity, m_tenants, sizeof m_tenants);
    }
    m_firstHouseLot = in.U16();
    if (v < 66) in.Skip(2);
    m_flags = in.U16();
    m_extensionLevel = in.U8();
    m_buildDays = in.U8();
    m_administrator = in.U16();
    for (int32_t& p : m_tradePrice) p = in.I32();
    for (int32_t& k : m_keepAmount) k = in.I32();
    if (v >= 8)
        for (float& a : m_averagePrice) a = in.F32();
    if (v >= 24) {
        for (auto& pair : m_weeklyStats) {
            pair[0] = in.I32();
            pair[1] = in.I32();
        }
        m_workersToday = in.U16();
        m_workerCapacity = in.U16();
    } else {
        in.Skip(8);
    }
}

CTrader* CKontor::Owner() const {
    return m_owner < g_World.GetTraderCount() ? g_World.GetTrader(m_owner) : nullptr;
}

uint8_t CKontor::GetExtensionLevel() const {
    if (m_buildDays != 0) return static_cast<uint8_t>((m_flags & KF_EXTENSION_MASK) >> 2);
    return m_extensionLevel;
}

int32_t CKontor::GetFreeStorage() const {
    return kFreeStorage[std::min<int>(m_extensionLevel, kMaxExtensionLevel)];
}

// --- stock and prices ----------------------------------------------------------------------

void CKontor::AddStockAtUnitPrice(int good, int32_t amount, float unitPrice) {
    if (!IsValidGood(good) || amount < 1) return;
    int32_t& stock = m_goods.m_stock[good];
    float& average = m_averagePrice[good];
    if (stock <= 0)
        average = unitPrice;
    else
        average = (static_cast<float>(amount) * unitPrice + average * static_cast<float>(stock)) /
                  static_cast<float>(amount + stock);
    stock += amount;
}

void CKontor::AddStockAtTotalCost(int good, int32_t amount, int32_t totalCost) {
    if (!IsValidGood(good)) return;
    int32_t& stock = m_goods.m_stock[good];
    const int32_t old = stock;
    stock += amount;
    if (stock > 0)
        m_averagePrice[good] = (static_cast<float>(totalCost) + static_cast<float>(old) * m_averagePrice[good]) /
                               static_cast<float>(stock);
}

void CKontor::GetAveragePrices(int32_t out[kGoodsCount]) const {
    for (int g = 0; g < kGoodsCount; ++g) {
        const float unit = g >= kTradeGoodsCount ? 10.0f : (g_GoodIsBarrel[g] ? 200.0f : 2000.0f);
        out[g] = static_cast<int32_t>(m_averagePrice[g] * unit + 0.5f);
    }
}

void CKontor::GetWeeklyProduction(float out[kTradeGoodsCount]) const {
    for (int g = 0; g < kTradeGoodsCount; ++g)
        out[g] = static_cast<float>(m_goods.m_producedToday[g] * 7) * (g_GoodIsBarrel[g] ? 0.005f : 0.0005f);
}

void CKontor::TakeBuildingMaterial(int good, int32_t& amount) {
    if (!IsValidGood(good) || amount <= 0) return;
    int32_t& stock = m_goods.m_stock[good];
    if (stock < amount && HasTown() && m_owner < g_World.GetTraderCount()) {
        const int32_t unit = ShipCargoUnit(good);
        for (uint16_t s : TraderShips(*g_World.GetTrader(m_owner))) {
            if (amount <= 0) break;
            CShip* ship = g_Fleet.GetShip(s);
            if (ship->m_currentTown == m_town && ship->m_state < kShipStateLoadingLimit && ship->m_cargo[good] > 0) {
                int32_t& cargo = ship->m_cargo[good];
                if (cargo < amount) {
                    amount -= cargo;
                    cargo = 0;
                } else {
                    cargo = RoundToUnit(cargo - amount, unit);
                    amount = 0;
                }
                ship->m_changeFlags |= SHIP_CHANGED_CARGO;
                ship->UpdateLoad();
            }
        }
    }
    const int32_t taken = std::clamp(stock, 0, amount);
    stock -= taken;
    amount -= taken;
}

// --- costs and people ----------------------------------------------------------------------

void CKontor::ChargeDailyCosts() {
    CTrader* owner = Owner();
    if (!owner || !HasTown()) return;
    const int32_t rate = g_Towns[m_town].m_upkeepRate;
    const int32_t tax = rate * (m_productionBuildings + m_houses + 1);
    owner->BookToAccount(CTrader::ACC_OFFICE_TAX_WEEK, tax);
    owner->BookToAccount(CTrader::ACC_OFFICE_TAX_PERIOD, tax);
    m_weeklyStats[STAT_OFFICE_TAX][0] += tax;
    owner->BookToAccount(CTrader::ACC_HOUSE_TAX_WEEK, static_cast<int64_t>(rate) * m_houses);
}

void CKontor::UpdateAdministratorWage() {
    if (CCaptain* captain = g_Fleet.GetCaptain(m_administrator))
        captain->m_wage = m_houses + m_productionBuildings + 10;
}

void CKontor::ShiftWeeklyStatistics() {
    for (auto& sum : m_weeklyStats) {
        sum[1] = sum[0];
        sum[0] = 0;
    }
    m_goods.m_status = (m_goods.m_status & 0xFFFFu) << 16;
}

// --- value and feasts ----------------------------------------------------------------------

int32_t CKontor::GetValue(uint8_t ownerHomeTown) const {
    int64_t value = m_town == ownerHomeTown ? 0 : kBaseValue;
    if (HasTown()) {
        const CTown& town = g_Towns[m_town];
        for (uint16_t first : {m_firstProductionLot, m_firstHouseLot})
            for (uint16_t lot : LotChain(town, first)) value += town.GetBuildingValue(lot);
    }
    for (int g = 0; g < kGoodsCount; ++g)
        if (m_goods.m_stock[g] > 0)
            value += static_cast<int32_t>(static_cast<float>(m_goods.m_stock[g]) * g_GoodBasePrice[g]);
    return SimClamp32(value);
}

int32_t CKontor::ConsumeFeastSupplies(int32_t guests) {
    if (!HasTown()) return 0;
    const bool famine = (g_Towns[m_town].m_stateFlags & TSF_FAMINE) != 0;
    int32_t value = 0;
    for (int g = 0; g < 8; ++g) {
        const int32_t unit = GoodUnitSize(g);
        int64_t need = static_cast<int64_t>(guests) * kFeastPerGuest[g] * (famine ? 4 : 2);
        if (need <= 0) continue;
        need = (need + unit - 1) / unit * unit;
        int32_t& stock = m_goods.m_stock[g];
        if (stock >= need) {
            value += g_PriceTable.GetPurchaseCost(g, m_town, static_cast<int32_t>(need));
            stock -= static_cast<int32_t>(need);
        } else {
            value += g_PriceTable.GetPurchaseCost(g, m_town, stock);
            stock = 0;
        }
    }
    return value;
}
