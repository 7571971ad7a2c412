// The fixed records of the fleet section besides captains and ships: the 44-byte convoy, the
// 104-byte pirate band and the 12-byte weather slot, each written and read field by field.
#include "common/ByteIO.h"
#include "fleet/Convoy.h"
#include "fleet/FleetFormats.h"
#include "fleet/PirateBand.h"

namespace {
using fields::Member;
using fields::Wire;
using V = CConvoy;
using B = CPirateBand;
using W = WeatherSlot;

// Before format 7 the record carried 8 unused bytes (2 before the owner, 2 after the class
// mask, 4 after the capacity); before 6 it had no money.
constexpr fields::Field<V> kConvoyLayout[] = {
    fields::Pad<V>(2).Until(kFleetFormatConvoy44),
    Member<&V::m_owner>(Wire::U8),
    Member<&V::m_classMask>(Wire::U8),
    fields::Pad<V>(2).Until(kFleetFormatConvoy44),
    Member<&V::m_expeditionChoice>(Wire::U8),
    Member<&V::m_capacity>(Wire::I32),
    fields::Pad<V>(4).Until(kFleetFormatConvoy44),
    Member<&V::m_next>(Wire::U16),
    Member<&V::m_firstMember>(Wire::U16),
    Member<&V::m_minSpeed>(Wire::U32),
    Member<&V::m_leader>(Wire::U16),
    Member<&V::m_state>(Wire::U16),
    Member<&V::m_flags>(Wire::U16),
    Member<&V::m_timer>(Wire::U16),
    Member<&V::m_changeFlags>(Wire::U32),
    Member<&V::m_currentTown>(Wire::U16),
    Member<&V::m_originTown>(Wire::U8),
    Member<&V::m_destTown>(Wire::U8),
    Member<&V::m_farX>(Wire::I16),
    Member<&V::m_farY>(Wire::I16),
    Member<&V::m_expeditionWord>(Wire::U32),
    Member<&V::m_voyageMoney>(Wire::I32).Since(kFleetFormatConvoyMoney).Default(0),
    fields::Fixup<V>([](V& v, uint32_t format) { v.m_state = RenumberOldState(v.m_state, format); }),
};

// Before format 21 two unused bytes followed the home position (106-byte records); before 14
// the second word headed a list of waiting ships, which the fleet's loader wraps into convoys.
constexpr fields::Field<B> kBandLayout[] = {
    Member<&B::m_firstShip>(Wire::U16),
    Member<&B::m_firstWaitingConvoy>(Wire::U16),
    Member<&B::m_homeX>(Wire::I16),
    Member<&B::m_homeY>(Wire::I16),
    fields::Pad<B>(2).Until(kFleetFormatBand104),
    Member<&B::m_spare>(Wire::I32),
};

// The fade counter is saved but starts again at 0 after a load (the owner sets it).
constexpr fields::Field<W> kWeatherLayout[] = {
    Member<&W::m_ship>(Wire::U16), Member<&W::m_duration>(Wire::U16), Member<&W::m_x>(Wire::I16),
    Member<&W::m_y>(Wire::I16),    Member<&W::m_kind>(Wire::U16),     Member<&W::m_fade>(Wire::U16),
};
}  // namespace

fields::Layout<CConvoy> CConvoy::SaveLayout() { return kConvoyLayout; }

void CConvoy::Save(ByteWriter& out) const { fields::Write(SaveLayout(), *this, out, kFleetFormat); }

bool CConvoy::Load(ByteReader& in, uint32_t format, std::string* error) {
    return LoadFleetRecord(SaveLayout(), *this, in, format, "convoy record", error, kFleetFormatFirst);
}

fields::Layout<CPirateBand> CPirateBand::SaveLayout() { return kBandLayout; }

void CPirateBand::Save(ByteWriter& out) const { fields::Write(SaveLayout(), *this, out, kFleetFormat); }

bool CPirateBand::Load(ByteReader& in, uint32_t format, std::string* error) {
    return LoadFleetRecord(SaveLayout(), *this, in, format, "pirate band record", error, kFleetFormatRanges);
}

fields::Layout<WeatherSlot> WeatherSlot::SaveLayout() { return kWeatherLayout; }
