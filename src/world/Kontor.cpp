#include "world/Kontor.h"

#include <cstring>

#include "common/ByteIO.h"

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

void CKontor::Load(ByteReader& in, uint32_t v) {
    Reset(false);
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

// Filled in with the office's daily bookkeeping; the world tick already calls them in order.
void CKontor::ChargeDailyCosts() {}
void CKontor::ShiftWeeklyStatistics() {}
