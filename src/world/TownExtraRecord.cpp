/*
 * Delivers goods into a town's stock once a day, at a rate counted in 1024ths of what all towns
 * together need of that good. The town's stock thresholds give a target rate; the kept rate climbs
 * or sinks in small steps, but a lower target limits the day's delivery at once. Saving and
 * loading share one field table, in which the section version picks the fields.
 */
#include "world/TownExtraRecord.h"

#include "common/ByteIO.h"
#include "common/Indexes.h"
#include "common/SaveVersions.h"
#include "world/Business.h"
#include "world/Town.h"

void CTownExtraRecord::Init(uint16_t maximumRate, uint8_t town, uint8_t type) {
    uint16_t rate = maximumRate < kMaxRate ? maximumRate : kMaxRate;
    m_town = town;
    m_type = type;
    m_maximumRate = rate;
    // Starts at the maximum, so the first delivery need not climb to it in steps of 10.
    m_currentRate = rate;
    m_amount = 0;
    m_value = 0;
}

void CTownExtraRecord::DailyUpdate() {
    if (m_town >= kTownCount)
        return;
    int good = GetWorkforceOutputGood(m_type);
    // A negative good means this workforce type has no output to deliver; the check also keeps it
    // from indexing the arrays below.
    if (good < 0)
        return;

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
        // Full rate up to m, then a straight fall to 0 at t2. With thresholds 100, 200 and 360, m
        // is 160; a stock of 260 gives -100 * 1024 / 200 + 1024 = 512.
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
        // Today's delivery drops to the target at once, while the kept rate loses only 2, so it
        // recovers quickly after a short glut.
        rate = target;
        if (m_currentRate > 6)
            m_currentRate = static_cast<uint16_t>(m_currentRate - 2);
    }

    // The shift divides by 1024: a demand of 3000 at rate 512 delivers 1500.
    m_amount = static_cast<uint32_t>((demand * rate) >> 10);
    town.m_goods.m_stock[good] += static_cast<int32_t>(m_amount);
}

namespace {
using X = CTownExtraRecord;
using fields::Member;
using fields::Wire;

// Older records hold one 32-bit rate for both rates, taken into 0..1024.
void WriteOldRate(const X& x, ByteWriter& out, uint32_t) { out.I32(x.m_maximumRate); }
void ReadOldRate(X& x, ByteReader& in, uint32_t) {
    int32_t rate = in.I32();
    if (rate < 0)
        rate = 0;
    // Clamped before the cast, since a larger value would wrap in 16 bits: 70000 would become
    // 4464.
    if (rate > X::kMaxRate)
        rate = X::kMaxRate;
    x.m_maximumRate = x.m_currentRate = static_cast<uint16_t>(rate);
}
uint32_t OldRateSize(const X*, uint32_t) { return 4; }
constexpr fields::Hooks<X> kOldRate = {&WriteOldRate, &ReadOldRate, &OldRateSize};

// The two rates and the spare value are stored high byte first. The older record has the
// type at 6, the town at 7, the rate at 8 and the amount at 12.
constexpr fields::Field<X> kLayout[] = {
    Member<&X::m_amount>(Wire::U32).Since(kSaveVersionExtraRates),
    Member<&X::m_maximumRate>(Wire::U16BE).Since(kSaveVersionExtraRates),
    Member<&X::m_currentRate>(Wire::U16BE).Since(kSaveVersionExtraRates),
    fields::Pad<X>(6).Until(kSaveVersionExtraRates),
    Member<&X::m_type>(Wire::U8),
    Member<&X::m_town>(Wire::U8),
    fields::Custom(kOldRate).Until(kSaveVersionExtraRates),
    Member<&X::m_amount>(Wire::U32).Until(kSaveVersionExtraRates),
    Member<&X::m_value>(Wire::U16BE).Since(kSaveVersionExtraRates).Default(0),
};
}  // namespace

fields::Layout<CTownExtraRecord> CTownExtraRecord::SaveLayout() { return kLayout; }

void CTownExtraRecord::Save(ByteWriter& w) const { fields::Write(SaveLayout(), *this, w, kSaveVersion); }

bool CTownExtraRecord::Load(ByteReader& r, uint32_t version) {
    // The size depends on the version, so the whole record is checked for before any field
    // changes.
    if (!r.Need(GetLoadSize(version)))
        return false;
    fields::Read(SaveLayout(), *this, r, version);
    return r.Ok();
}
