#include "world/ExpeditionDestination.h"

#include "common/ByteIO.h"
#include "common/Goods.h"
#include "common/SaveVersions.h"

namespace {
constexpr int kTradingPlaces = 21;
// Kind and default type of the trading places 0..20.
constexpr uint8_t kPlaceKind[kTradingPlaces] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 4, 4, 4, 5, 5, 5, 5};
constexpr uint8_t kPlaceType[kTradingPlaces] = {1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 0,
                                                1, 0, 1, 1, 1, 0, 0, 1, 0, 1};
// Per kind the offered pair, then the three wanted candidates; read as one flat table so that
// candidate 3 of a kind is the first candidate of the next kind's row (grain after kind 6).
constexpr uint8_t kOffered[7][2] = {{GOOD_WINE, GOOD_POTTERY},
                                    {GOOD_WINE, GOOD_CLOTH},
                                    {GOOD_CLOTH, GOOD_POTTERY},
                                    {GOOD_CLOTH, GOOD_POTTERY},
                                    {GOOD_SPICES, GOOD_POTTERY},
                                    {GOOD_SPICES, GOOD_CLOTH},
                                    {255, 255}};
constexpr uint8_t kWantedFlat[7 * 3 + 1] = {
    GOOD_BEER,       GOOD_PITCH, GOOD_SKINS, GOOD_BEER,       GOOD_PITCH, GOOD_SKINS,
    GOOD_BEER,       GOOD_PITCH, GOOD_SKINS, GOOD_IRON_GOODS, GOOD_HONEY, GOOD_PITCH,
    GOOD_IRON_GOODS, GOOD_HONEY, GOOD_PITCH, GOOD_IRON_GOODS, GOOD_HONEY, GOOD_PITCH,
    GOOD_IRON_GOODS, GOOD_WINE,  GOOD_WINE,  GOOD_GRAIN};
}  // namespace

void CExpeditionDestination::Init(uint8_t s0, uint8_t s1, uint8_t s2, uint8_t s3) {
    m_id = static_cast<uint8_t>(s0 % kIdCount);
    int kind;
    if (m_id < kTradingPlaces) {
        kind = kPlaceKind[m_id];
        m_type = (s1 == 0 || s1 == 1) ? s1 : kPlaceType[m_id];
    } else {
        kind = 6;
        m_type = 2;
    }
    m_offered[0] = kOffered[kind][0];
    m_offered[1] = kOffered[kind][1];
    m_discoverer = 255;
    m_spare = 0;
    m_discoveryTick = 0xFFFFFFFFu;
    m_stock[0] = m_stock[1] = 0;
    m_holding[0] = m_holding[1] = 0;
    const uint8_t* candidates = &kWantedFlat[kind * 3];
    m_wanted[0] = candidates[s2 % 3];
    m_wanted[1] = candidates[s3 & 3];
    if (m_wanted[1] == m_wanted[0]) {
        for (int i = 0; i < 3; ++i) {
            if (candidates[i] < kGoodsCount && candidates[i] != m_wanted[0]) {
                m_wanted[1] = candidates[i];
                break;
            }
        }
    }
}

// Filled in with the destinations' trade.
void CExpeditionDestination::RefillDaily() {}

namespace {
using D = CExpeditionDestination;
using fields::Member;
using fields::Wire;
constexpr fields::Field<D> kLayout[] = {
    Member<&D::m_offered>(Wire::U8),
    Member<&D::m_wanted>(Wire::U8),
    Member<&D::m_id>(Wire::U8),
    Member<&D::m_type>(Wire::U8),
    Member<&D::m_discoverer>(Wire::U8),
    Member<&D::m_spare>(Wire::U8),
    Member<&D::m_discoveryTick>(Wire::U32),
    Member<&D::m_stock>(Wire::I32),
    Member<&D::m_holding>(Wire::I32),
};
}  // namespace

fields::Layout<CExpeditionDestination> CExpeditionDestination::SaveLayout() { return kLayout; }

void CExpeditionDestination::Save(ByteWriter& out) const {
    fields::Write(SaveLayout(), *this, out, kSaveVersion);
}

void CExpeditionDestination::Load(ByteReader& in) { fields::Read(SaveLayout(), *this, in, kSaveVersion); }

// The chart distances come with the expedition voyage; until then an expedition has no length.
uint32_t ComputeExpeditionDistance(int16_t /*x*/, int16_t /*y*/) { return 0; }
