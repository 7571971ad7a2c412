// The shipyard block of the town record: its save layout, and the figures of a new ship.
#include <algorithm>
#include <limits>

#include "common/ByteIO.h"
#include "common/Goods.h"
#include "common/SaveVersions.h"
#include "fleet/Fleet.h"
#include "world/Town.h"

namespace {
using Sy = TownShipyard;
constexpr double kFloatMax = std::numeric_limits<float>::max();
using fields::Member;
using fields::Wire;

constexpr fields::Field<Sy> kLayout[] = {
    Member<&Sy::totalWork>(Wire::U32),
    Member<&Sy::weekWork>(Wire::U32),
    // Not a number, or infinite, only in a damaged file: the worker target truncates it.
    Member<&Sy::experience>(Wire::F32).Refuse(-kFloatMax, kFloatMax,
                                              "a shipyard experience that is not a number"),
    Member<&Sy::constructionList>(Wire::U16),
    Member<&Sy::repairList>(Wire::U16),
    Member<&Sy::convoyRepairList>(Wire::U16).Since(kSaveVersionTownInfo).Default(kNone16),
    Member<&Sy::qualityLevels>(Wire::I8),
    Member<&Sy::capacityBonus>(Wire::U8),
};
}  // namespace

fields::Layout<TownShipyard> TownShipyard::SaveLayout() { return kLayout; }

namespace {
// Capacity in loads by class and quality level 0..2, and the class's cap.
constexpr int32_t kNewShipLoads[4][3] = {{15, 19, 23}, {28, 31, 34}, {45, 48, 52}, {55, 59, 65}};
constexpr int32_t kNewShipLoadCap[4] = {25, 35, 55, 70};
constexpr int32_t kHullPerLoad = 2800;
}  // namespace

void CTown::SetNewShipSpecs(uint16_t ship, int shipClass) const {
    CShip* s = g_Fleet.GetShip(ship);
    if (!s || shipClass < 0 || shipClass > 3)
        return;
    const int level = std::clamp<int>(m_shipyard.qualityLevels[shipClass], 0, 2);
    const int32_t loads = std::min(kNewShipLoads[shipClass][level] + m_shipyard.capacityBonus[shipClass],
                                   kNewShipLoadCap[shipClass]);
    s->m_class = static_cast<uint8_t>(shipClass);
    s->m_level = 0;
    s->m_capacity = loads * kUnitsPerLoad;
    s->m_maxHull = loads * kHullPerLoad;
}

void CTown::QueueShipForRepair(uint16_t ship) {
    if (!g_Fleet.GetShip(ship))
        return;
    uint16_t last = kNone16;
    for (uint16_t k : g_Fleet.ShipChain(m_shipyard.repairList, &CShip::m_nextInList)) {
        if (k == ship)
            return;
        last = k;
    }
    g_Fleet.m_ships[ship].m_nextInList = kNone16;
    (last == kNone16 ? m_shipyard.repairList : g_Fleet.m_ships[last].m_nextInList) = ship;
}
