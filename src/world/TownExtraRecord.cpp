#include "world/TownExtraRecord.h"

#include "common/ByteIO.h"
#include "common/Indexes.h"
#include "world/Business.h"
#include "world/Town.h"

void CTownExtraRecord::Init(uint16_t maximumRate, uint8_t town, uint8_t type) {
    uint16_t rate = maximumRate < kMaxRate ? maximumRate : kMaxRate;
    m_town = town;
    m_type = type;
    m_maximumRate = rate;
    m_currentRate = rate;
    m_amount = 0;
    m_value = 0;
}

void CTownExtraRecord::DailyUpdate() {
    if (m_town >= kTownCount) return;
    int good = GetWorkforceOutputGood(m_type);
    if (good < 0) return;

    // League-wide need of the good today: the businesses' inputs and the citizens' demand.
    int64_t demand = 0;
    for (int t = 0; t < kTownCount; ++t)
        demand += static_cast<int64_t>(g_Towns[t].m_goods.m_usedToday[good]) + g_Towns[t].m_demandToday[good];

    CTown& town = g_Towns[m_town];
    int64_t s = town.m_goods.m_stock[good];
    int64_t t0 = town.m_thresholds[good][0];
    int64_t t1 = town.m_thresholds[good][1];
    int64_t t2 = town.m_thresholds[good][2];

    int64_t target;
    if (s >= t2) {
        target = 0;
    } else {
        int64_t m = t0 + (t1 - t0) * 3 / 5;
        if (s <= m)
            target = kMaxRate;
        else
            target = t2 > m ? (m - s) * kMaxRate / (t2 - m) + kMaxRate : 0;
    }

    int64_t rate;
    if (target >= m_currentRate) {
        int next = m_currentRate + 10;
        m_currentRate = static_cast<uint16_t>(next < m_maximumRate ? next : m_maximumRate);
        rate = m_currentRate;
    } else {
        rate = target;
        if (m_currentRate > 6) m_currentRate = static_cast<uint16_t>(m_currentRate - 2);
    }

    m_amount = static_cast<uint32_t>((demand * rate) >> 10);
    town.m_goods.m_stock[good] += static_cast<int32_t>(m_amount);
}

// The two rates and the spare value are stored high byte first.
void CTownExtraRecord::Save(ByteWriter& w) const {
    w.U32(m_amount);
    w.U16BE(m_maximumRate);
    w.U16BE(m_currentRate);
    w.U8(m_type);
    w.U8(m_town);
    w.U16BE(m_value);
}

bool CTownExtraRecord::Load(ByteReader& r, uint32_t version) {
    if (!r.Need(GetLoadSize(version))) return false;
    if (version >= 69) {
        m_amount = r.U32();
        m_maximumRate = r.U16BE();
        m_currentRate = r.U16BE();
        m_type = r.U8();
        m_town = r.U8();
        m_value = r.U16BE();
    } else {
        // Older record: type at 6, town at 7, one rate at 8 (both rates), amount at 12.
        r.Skip(6);
        m_type = r.U8();
        m_town = r.U8();
        int32_t rate = r.I32();
        if (rate < 0) rate = 0;
        if (rate > kMaxRate) rate = kMaxRate;
        m_maximumRate = m_currentRate = static_cast<uint16_t>(rate);
        m_amount = r.U32();
        m_value = 0;
    }
    return r.Ok();
}
