// The shipyard's daily repair work: the ships of a town's repair list and the convoys of its
// convoy repair list take the day's work points and go back to port once repaired.
#include <algorithm>
#include <cstdint>

#include "common/NoticeKinds.h"
#include "common/SimMath.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "world/Town.h"

namespace {

constexpr uint16_t kRepaired = 5;
constexpr uint16_t kQueuedForRepair = 6;
constexpr uint16_t kReadinessLevel = 0x100;

// A route ship leaves after one day's work, whether repaired or not.
bool RunsRouteOnly(const CShip& s) { return s.m_flags == SHIP_AUTO_ROUTE; }

// Adds the day's work to the hull; returns the work the hull took.
int64_t Mend(CShip& s, int32_t work) {
    const int32_t old = s.m_hull;
    s.m_changeFlags |= SHIP_CHANGED_HULL;
    s.m_hull = SimClamp32(int64_t{old} + work);
    if (s.m_hull < s.m_maxHull)
        return work;
    s.m_hull = s.m_maxHull;
    return int64_t{s.m_maxHull} - old;
}

}  // namespace

void CFleet::AdvanceShipRepairs(uint8_t town, int32_t work) {
    if (town >= kTownCount)
        return;
    TownShipyard& yard = g_Towns[town].m_shipyard;
    const uint16_t capacity = GetShipCapacity();

    uint16_t* link = &yard.repairList;
    for (uint32_t steps = 0; *link < capacity && steps <= capacity; ++steps) {
        const uint16_t i = *link;
        CShip& s = m_ships[i];
        if (s.m_readiness < kReadinessCap) {
            s.m_readiness = static_cast<int16_t>(s.m_readiness + kReadinessLevel);
            s.m_changeFlags |= SHIP_CHANGED_READINESS;
        } else {
            s.m_readiness = kReadinessCap;
        }
        const uint16_t queuedAs = s.m_state;
        yard.weekWork = static_cast<uint32_t>(yard.weekWork + Mend(s, work));
        const bool repaired = s.m_hull >= s.m_maxHull;
        if (!repaired && !RunsRouteOnly(s)) {
            link = &s.m_nextInList;
            continue;
        }
        *link = s.m_nextInList;
        if (repaired)
            NotifyHuman(s.m_owner, 0, 0,
                        queuedAs == kQueuedForRepair ? kNoticeShipRepaired : kNoticeShipUpgraded, i);
        s.m_state = kRepaired;
        s.m_stateTimer = 0;
        s.m_nextInList = m_portListHead;
        m_portListHead = i;
        Views().harbourTraffic->OnShipInPort(i);
    }

    uint16_t* convoyLink = &yard.convoyRepairList;
    const uint16_t convoys = GetConvoyCapacity();
    for (uint32_t steps = 0; *convoyLink < convoys && steps <= convoys; ++steps) {
        const uint16_t c = *convoyLink;
        CConvoy& cv = m_convoys[c];
        cv.m_state = kQueuedForRepair;
        bool unfinished = false;
        for (uint16_t m : ShipChain(cv.m_firstMember, &CShip::m_nextInList)) {
            yard.weekWork = static_cast<uint32_t>(yard.weekWork + Mend(m_ships[m], work));
            m_ships[m].m_state = kQueuedForRepair;
            unfinished = unfinished || m_ships[m].m_hull < m_ships[m].m_maxHull;
        }
        const CShip* leader = GetShip(cv.m_leader);
        if (unfinished && !(leader && RunsRouteOnly(*leader))) {
            convoyLink = &cv.m_next;
            continue;
        }
        *convoyLink = cv.m_next;
        RestoreConvoyToPort(c);
        for (uint16_t m : ShipChain(m_convoys[c].m_firstMember, &CShip::m_nextInList)) {
            m_ships[m].m_changeFlags |= SHIP_CHANGED_HULL;
            m_ships[m].m_hull = m_ships[m].m_maxHull;
        }
        if (leader) {
            Views().harbourTraffic->OnShipInPort(m_convoys[c].m_leader);
            NotifyHuman(m_convoys[c].m_owner, 0, 0, kNoticeShipRepaired, m_convoys[c].m_leader);
        }
    }
}
