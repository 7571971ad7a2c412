// The shipyard block of the town record: its save layout.
#include "common/ByteIO.h"
#include "common/SaveVersions.h"
#include "world/Town.h"

namespace {
using Sy = TownShipyard;
using fields::Member;
using fields::Wire;

constexpr fields::Field<Sy> kLayout[] = {
    Member<&Sy::totalWork>(Wire::U32),
    Member<&Sy::weekWork>(Wire::U32),
    Member<&Sy::experience>(Wire::F32),
    Member<&Sy::constructionList>(Wire::U16),
    Member<&Sy::repairList>(Wire::U16),
    Member<&Sy::convoyRepairList>(Wire::U16).Since(kSaveVersionTownInfo).Default(kNone16),
    Member<&Sy::qualityLevels>(Wire::I8),
    Member<&Sy::capacityBonus>(Wire::U8),
};
}  // namespace

fields::Layout<TownShipyard> TownShipyard::SaveLayout() { return kLayout; }
