// The world's section of the save game.
#include <vector>

#include "common/ByteIO.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
constexpr uint32_t kFixedPartBound = 146;  // 143 bytes written, with room to spare

// Bytes of one business pool record in a section of the version.
uint32_t BusinessRecordSize(uint32_t v) {
    if (v >= 77) return 20;
    if (v >= 5) return 16;
    if (v >= 3) return 26;
    return 24;
}

void ReadDeliveryOffer(ByteReader& in, TownDeliveryOffer& offer) {
    offer.m_town = in.U8();
    offer.m_good = in.U8();
    offer.m_flag = in.U8();
    offer.m_amount = in.U8();
    offer.m_dueTick = in.U32();
    offer.m_price = in.I32();
}
} // namespace

uint32_t CWorld::GetSaveSize() const {
    uint32_t size = kFixedPartBound + kDestinationCount * CExpeditionDestination::kSaveSize;
    size += static_cast<uint32_t>(m_businesses.size()) * CBusiness::kSaveSize;
    for (const CKontor& k : m_kontors) size += k.GetSaveSize();
    size += static_cast<uint32_t>(m_traderCount) * CTrader::kSaveSize;
    size += m_townInfo.GetSaveSize();
    size += static_cast<uint32_t>(m_offers.size()) * CPlayerOffer::kSaveSize;
    return size;
}

void CWorld::Save(ByteWriter& out) {
    // Every record on the office free list is written as free.
    size_t size = m_kontors.size();
    size_t steps = 0;
    for (uint16_t k = m_kontorFreeHead; k < size && steps < size; k = m_kontors[k].m_nextOfOwner, ++steps)
        m_kontors[k].m_owner = kNone16;

    out.U32(kSectionMagic);
    out.U8(m_day);
    out.U8(m_month);
    out.U16(m_year);
    out.U16(m_dayOfYear);
    out.U16(GetBusinessPoolSize());
    out.U16(GetKontorPoolSize());
    out.U16(m_traderCount);
    out.F32(m_standingFactor);
    out.U8(m_expeditionFeatDone);
    out.U8(m_moneyScale);
    out.U8(m_optionByte3);
    out.U8(m_optionByte4);
    out.U32(m_startTick);
    out.U32(m_tick);
    out.U16(m_businessFreeHead);
    out.U16(m_kontorFreeHead);
    out.U8(m_alderman);
    out.U8(m_aldermanTown);
    for (const TownDeliveryOffer& offer : m_deliveryOffers) {
        out.U8(offer.m_town);
        out.U8(offer.m_good);
        out.U8(offer.m_flag);
        out.U8(offer.m_amount);
        out.U32(offer.m_dueTick);
        out.I32(offer.m_price);
    }
    out.Bytes(m_shortageMasks, kTownCount);
    for (const CBusiness& b : m_businesses) b.Save(out);
    for (const CKontor& k : m_kontors) k.Save(out);
    for (uint16_t i = 0; i < m_traderCount; ++i) m_traders[i].Save(out);
    m_townInfo.Save(out);
    for (const CExpeditionDestination& d : m_destinations) d.Save(out);
    out.U8(m_offers.empty() ? 0 : 1);
    for (size_t i = 0; i < m_offers.size(); ++i) m_offers[i].Save(out, i + 1 < m_offers.size());
}

bool CWorld::Load(ByteReader& in, uint32_t version, std::string* error) {
    if (version > kSaveVersion) version = kSaveVersion;
    std::string message;
    CWorld loaded{NoDraw{}};
    bool ok = loaded.LoadSection(in, version, message) && loaded.CheckLoaded(message);
    if (!ok) {
        in.Fail();
        if (error) *error = "world section: " + message;
        return false;
    }
    // The feast schedule is not part of the section: it stays as it was.
    uint8_t feastTown = m_feastTown;
    uint32_t feastDueTick = m_feastDueTick;
    *this = std::move(loaded);
    m_feastTown = feastTown;
    m_feastDueTick = feastDueTick;
    return true;
}

bool CWorld::LoadSection(ByteReader& in, uint32_t v, std::string& error) {
    in.U32();  // magic word; the version is the one the caller passes
    m_day = in.U8();
    m_month = in.U8();
    m_year = in.U16();
    m_dayOfYear = in.U16();
    uint16_t businessCount = in.U16();
    uint16_t kontorCount = in.U16();
    m_traderCount = in.U16();
    m_standingFactor = v >= 73 ? in.F32() : 1.0f;
    if (v >= 76) {
        m_expeditionFeatDone = in.U8() != 0 ? 1 : 0;
        m_moneyScale = in.U8();
        m_optionByte3 = in.U8();
        m_optionByte4 = in.U8();
    } else {
        m_expeditionFeatDone = m_moneyScale = m_optionByte3 = m_optionByte4 = 0;
    }
    m_startTick = v >= 59 ? in.U32() : 0;
    m_tick = in.U32();
    m_businessFreeHead = in.U16();
    m_kontorFreeHead = in.U16();
    if (v >= 60) {
        m_alderman = in.U8();
        m_aldermanTown = in.U8();
    } else {
        m_alderman = 255;
        m_aldermanTown = 0;
    }
    for (TownDeliveryOffer& offer : m_deliveryOffers) offer.Clear();
    if (v >= 82) {
        for (TownDeliveryOffer& offer : m_deliveryOffers) ReadDeliveryOffer(in, offer);
    } else if (v >= 67) {
        for (int i = 0; i < 5; ++i) ReadDeliveryOffer(in, m_deliveryOffers[i]);
    } else if (v >= 60) {
        for (int i = 0; i < 5; ++i) {
            TownDeliveryOffer& offer = m_deliveryOffers[i];
            offer.m_town = in.U8();
            offer.m_good = in.U8();
            offer.m_price = in.I8();
            offer.m_amount = in.U8();
            offer.m_dueTick = in.U32();
        }
    }
    if (v >= 60)
        in.Bytes(m_shortageMasks, kTownCount);
    if (in.Failed()) {
        error = "the fixed part is cut short";
        return false;
    }
    if (m_month > 11) {
        error = "month out of range";
        return false;
    }

    // Businesses.
    uint32_t businessSize = BusinessRecordSize(v);
    if (!in.NeedRecords(businessCount, businessSize)) {
        error = "the business pool does not fit in the section";
        return false;
    }
    m_businesses.resize(businessCount);
    for (CBusiness& b : m_businesses) {
        if (v >= 5)
            b.Load(in, v);
        else if (v >= 3)
            b.LoadOld26(in);
        else
            b.LoadOld24(in);
    }

    // Trading offices: a free record takes 6 bytes, a used one more.
    if (!in.NeedRecords(kontorCount, CKontor::kFreeSaveSize)) {
        error = "the office pool does not fit in the section";
        return false;
    }
    m_kontors.resize(kontorCount);
    for (CKontor& k : m_kontors) {
        if (!k.Load(in, v)) {
            error = "an office record is cut short";
            return false;
        }
    }

    // Traders; the capacity becomes the count.
    if (!in.NeedRecords(m_traderCount, CTrader::SaveSizeForVersion(v))) {
        error = "the traders do not fit in the section";
        return false;
    }
    m_traders = std::vector<CTrader>(m_traderCount);
    for (CTrader& t : m_traders) {
        if (!t.Load(in, v)) {
            error = "a trader record is cut short";
            return false;
        }
    }

    if (v >= 9) {
        m_townInfo.Load(in);
    } else {
        m_townInfo.m_rows.clear();
        m_townInfo.InitRing();
    }
    if (in.Failed()) {
        error = "the town information does not fit in the section";
        return false;
    }

    if (v >= 72) {
        for (CExpeditionDestination& d : m_destinations) d.Load(in);
    } else if (v >= 22) {
        for (int i = 0; i < 10; ++i) m_destinations[i].Load(in);
        for (int i = 10; i < kDestinationCount; ++i) m_destinations[i].Init(static_cast<uint8_t>(i), 255, 0, 1);
    } else {
        for (int i = 0; i < kDestinationCount; ++i) m_destinations[i].Init(static_cast<uint8_t>(i), 255, 0, 1);
    }

    m_offers.clear();
    if (v >= 25 && in.U8() != 0) {
        // Every node takes 19 bytes at least, so a short section ends the chain.
        bool more = true;
        while (more && in.Ok()) {
            CPlayerOffer offer;
            more = offer.Load(in);
            if (in.Ok()) m_offers.push_back(offer);
        }
    }
    if (v >= 26 && v <= 29) in.Skip(2u * in.U16());
    if (in.Failed()) {
        error = "the section is cut short";
        return false;
    }
    return true;
}

// The lists that the world walks must stay inside their pools and end.
bool CWorld::CheckLoaded(std::string& error) const {
    size_t businessCount = m_businesses.size();
    size_t kontorCount = m_kontors.size();
    std::vector<uint8_t> businessSeen(businessCount, 0);
    std::vector<uint8_t> kontorSeen(kontorCount, 0);

    for (uint16_t b = m_businessFreeHead; b < businessCount; b = m_businesses[b].m_next) {
        if (businessSeen[b]) {
            error = "the business free list runs in a circle";
            return false;
        }
        businessSeen[b] = 1;
    }
    for (uint16_t k = m_kontorFreeHead; k < kontorCount; k = m_kontors[k].m_nextOfOwner) {
        if (kontorSeen[k]) {
            error = "the office free list runs in a circle";
            return false;
        }
        if (!m_kontors[k].IsFree()) {
            error = "an office in use lies on the free list";
            return false;
        }
        kontorSeen[k] = 1;
    }
    for (const CKontor& kontor : m_kontors) {
        if (kontor.IsFree()) continue;
        if (kontor.m_owner >= m_traderCount || kontor.m_town >= kTownCount) {
            error = "an office names no trader or no town";
            return false;
        }
        for (uint16_t b = kontor.m_firstBusiness; b < businessCount; b = m_businesses[b].m_next) {
            if (businessSeen[b]) {
                error = "a business belongs to two lists";
                return false;
            }
            if (m_businesses[b].m_type >= kWorkforceTypeCount) {
                error = "a business of an unknown type";
                return false;
            }
            businessSeen[b] = 1;
        }
    }
    for (uint16_t t = 0; t < m_traderCount; ++t) {
        for (uint16_t k = m_traders[t].m_firstKontor; k < kontorCount; k = m_kontors[k].m_nextOfOwner) {
            if (kontorSeen[k] || m_kontors[k].m_owner != t) {
                error = "a trader's office chain is broken";
                return false;
            }
            kontorSeen[k] = 1;
        }
    }
    return true;
}
