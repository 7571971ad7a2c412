// The town's save section: the 1652-byte fixed part, then the tavern, lots, shipyard, council,
// businesses, the harbour guard and the rest, then the extra records. Written at the current
// version; read by the section version with the gates of every older layout.
#include <memory>

#include "common/ByteIO.h"
#include "world/ExplorationMap.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// Town words of saves that predate the per-town productivity for train oil.
uint32_t OldTownWord(int town) {
    switch (town) {
    case 3:
    case 7:
        return 614;
    case 10:
    case 12:
    case 13:
    case 19:
        return 1024;
    default:
        return 0;
    }
}

void SaveI32Array(ByteWriter& w, const int32_t* a, int n) {
    for (int i = 0; i < n; ++i) w.I32(a[i]);
}

void LoadI32Array(ByteReader& r, int32_t* a, int n) {
    for (int i = 0; i < n; ++i) a[i] = r.I32();
}

void SaveOffer(ByteWriter& w, const TownLoanOffer& o) {
    w.Bytes(o.citizen, 3);
    w.U8(o.term);
    w.U16(o.amount);
}

void LoadOffer(ByteReader& r, TownLoanOffer& o) {
    r.Bytes(o.citizen, 3);
    o.term = r.U8();
    o.amount = r.U16();
}

// True when every good's thresholds are positive and strictly increasing, as the prices need.
bool ThresholdsUsable(const CTown& town) {
    for (int g = 0; g < kGoodsCount; ++g) {
        if (town.T(g, 0) <= 0) return false;
        for (int k = 1; k < 4; ++k)
            if (town.T(g, k) <= town.T(g, k - 1)) return false;
    }
    return true;
}

} // namespace

uint32_t CTown::GetSaveSize() const {
    uint32_t extra = 0;
    for (const CTownExtraRecord& rec : m_extraRecords) {
        (void)rec;
        extra += CTownExtraRecord::GetSaveSize();
    }
    return kFixedSaveSize + kTavernSaveSize + GetLotsSaveSize() + GetShipyardSaveSize() + kCouncilSaveSize +
           kWorkforceTypeCount * CBusiness::kSaveSize + kTailSaveSize + extra;
}

void CTown::SaveFixedPart(ByteWriter& w) const {
    m_goods.Save(w);
    w.U8(m_index);
    w.U8(m_famineCounter);
    w.U16(m_upkeepRate);
    w.U32(m_stateFlags);
    w.U32(m_townWord);
    w.U32(m_feastWord);
    w.I32(m_population);
    SaveI32Array(w, m_citizens, kCitizenClassCount);
    SaveI32Array(w, m_yesterdayCitizens, kCitizenClassCount);
    for (uint16_t h : m_housing) w.U16(h);
    for (int16_t s : m_satisfaction) w.I16(s);
    for (int16_t s : m_satisfactionTarget) w.I16(s);
    SaveI32Array(w, m_demandToday, kGoodsCount);
    SaveI32Array(w, m_tradeBalance, kGoodsCount);
    SaveI32Array(w, m_consumptionBalance, kGoodsCount);
    SaveI32Array(w, m_averageOutflow, kGoodsCount);
    SaveI32Array(w, m_pendingProduction, kGoodsCount);
    for (int g = 0; g < kGoodsCount; ++g) SaveI32Array(w, m_thresholds[g], 4);
    SaveI32Array(w, m_smithProgress, kSmithWeaponKinds);
}

void CTown::LoadFixedPart(ByteReader& r, uint32_t v) {
    m_goods.Load(r, v);
    r.U8();  // the index byte: the record's place in the town array decides
    m_famineCounter = r.U8();
    m_upkeepRate = r.U16();
    m_stateFlags = r.U32();
    m_townWord = v >= 74 ? r.U32() : OldTownWord(m_index);
    m_feastWord = r.U32();
    m_population = r.I32();
    LoadI32Array(r, m_citizens, kCitizenClassCount);
    if (v >= 47)
        LoadI32Array(r, m_yesterdayCitizens, kCitizenClassCount);
    else
        for (int c = 0; c < kCitizenClassCount; ++c) m_yesterdayCitizens[c] = m_citizens[c];
    for (uint16_t& h : m_housing) h = r.U16();
    for (int16_t& s : m_satisfaction) s = r.I16();
    for (int16_t& s : m_satisfactionTarget) s = r.I16();
    if (v >= 52 && v <= 54) r.Skip(12);
    LoadI32Array(r, m_demandToday, kGoodsCount);
    LoadI32Array(r, m_tradeBalance, kGoodsCount);
    LoadI32Array(r, m_consumptionBalance, kGoodsCount);
    LoadI32Array(r, m_averageOutflow, kGoodsCount);
    LoadI32Array(r, m_pendingProduction, kGoodsCount);
    for (int g = 0; g < kGoodsCount; ++g) LoadI32Array(r, m_thresholds[g], 4);
    if (v >= 17)
        LoadI32Array(r, m_smithProgress, kSmithWeaponKinds);
    else
        for (int32_t& p : m_smithProgress) p = 0;
}

void CTown::Save(ByteWriter& w) const {
    SaveFixedPart(w);
    SaveTavern(w);
    SaveLots(w);
    SaveShipyard(w);
    SaveCouncil(w);
    for (const CBusiness& b : m_businesses) b.Save(w);
    for (uint16_t d : m_immigrationRing) w.U16(d);
    w.I32(m_harbourGuardPay);
    w.U16(m_harbourGuardShip);
    w.U16(m_shipCounter);
    for (int k = 0; k < kGuardKinds; ++k) {
        w.U8(m_guardStanding[k]);
        w.U8(m_guardRecruited[k]);
    }
    w.U16(m_reservedWord);
    w.U16(m_auctionRecord);
    w.U32(m_winterValue);
    for (const TownLoanOffer& o : m_loanOffers) SaveOffer(w, o);
    for (const TownLoanOffer& o : m_depositRequests) SaveOffer(w, o);

    uint16_t count = 0;
    for (const CTownExtraRecord& rec : m_extraRecords) {
        (void)rec;
        ++count;
    }
    w.U16(count);
    for (const CTownExtraRecord& rec : m_extraRecords) rec.Save(w);
}

bool CTown::Load(ByteReader& r, uint32_t version) {
    // Read into a fresh record and take it over only when the whole section was good.
    auto fresh = std::make_unique<CTown>();
    fresh->Reset(m_index);
    if (!fresh->LoadRecord(r, version) || !r.Ok()) {
        r.Fail();
        return false;
    }
    // Run-time fields that the section does not hold stay as they were.
    for (int i = 0; i < 4; ++i) fresh->m_kontorSites[i] = m_kontorSites[i];
    for (int i = 0; i < 3; ++i) fresh->m_troubleTicks[i] = m_troubleTicks[i];
    *this = std::move(*fresh);
    return true;
}

bool CTown::LoadRecord(ByteReader& r, uint32_t v) {
    LoadFixedPart(r, v);
    if (!r.Ok()) return false;

    if (v < 11)
        ResetTavern();
    else if (!LoadTavern(r, v))
        return false;
    if (!LoadLots(r, v)) return false;
    if (!LoadShipyard(r, v) || !LoadCouncil(r, v)) return false;

    for (CBusiness& b : m_businesses) {
        if (v < 6) r.Skip(8);
        b.Load(r, v);
    }

    if (v < 49) r.Skip(96);
    for (uint16_t& d : m_immigrationRing) d = r.U16();
    if (v < 57) r.Skip(4);

    m_harbourGuardPay = v >= 62 ? r.I32() : 0;
    m_harbourGuardShip = r.U16();
    m_shipCounter = r.U16();
    if (v >= 65) {
        for (int k = 0; k < kGuardKinds; ++k) {
            m_guardStanding[k] = r.U8();
            m_guardRecruited[k] = r.U8();
        }
    } else {
        r.Skip(16);
    }

    m_reservedWord = r.U16();
    if (v < 11) {
        // Old records kept the tavern's captain list head here.
        m_tavern.captainListHead = m_reservedWord;
        m_reservedWord = 600;
    }
    m_auctionRecord = r.U16();

    m_winterValue = v >= 7 ? r.U32() : 0;
    if (v >= 29 && v < 45) r.Skip(4);
    if (v >= 45) {
        for (TownLoanOffer& o : m_loanOffers) LoadOffer(r, o);
        for (TownLoanOffer& o : m_depositRequests) LoadOffer(r, o);
    }

    // Extra records: the count must fit into what is left; each record read goes to the
    // head of the list, so the list comes back in reverse order.
    const uint16_t count = r.U16();
    const uint32_t recordSize = CTownExtraRecord::GetLoadSize(v) + (v < 6 ? 8 : 0);
    if (!r.NeedRecords(count, recordSize)) return false;
    m_extraRecords.clear();
    for (uint16_t i = 0; i < count; ++i) {
        if (v < 6) r.Skip(8);
        CTownExtraRecord rec;
        if (!rec.Load(r, v)) return false;
        m_extraRecords.push_front(rec);
    }

    // Old sections carry the guild's shared exploration record after each town; the guild
    // record is rebuilt from its members after the load, so it is passed over here.
    if (v >= 30 && v <= 83) r.Skip(CExplorationMap::kSaveSize);
    if (!r.Ok()) return false;

    // The thresholds follow from the record. A current record keeps the ones it was saved
    // with (the prices the game ran on) unless they are unusable; older records and bad
    // values are recomputed from the loaded state.
    if (v < CWorld::kSaveVersion || !ThresholdsUsable(*this)) ComputeStockThresholds();
    return true;
}
