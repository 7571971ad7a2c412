/*
 * Finds shipyard activity by comparing sets of ship indexes from successive calls. Start records
 * the ships on the stocks and in repair; Day compares fresh sets with those, adds to the month's
 * and the run's counts and keeps the fresh sets. Without Start, the first Day would count every
 * ship on the stocks as ordered. Work begun and finished between two calls is not seen.
 */
#include "ShipyardWatch.h"

#include <cstdio>

#include "fleet/Fleet.h"
#include "world/Town.h"

namespace {
constexpr uint16_t kUnderConstruction = 12;
}  // namespace

std::set<uint16_t> ShipyardWatch::OnStocks() {
    std::set<uint16_t> ships;
    for (const CTown& town : g_Towns)
        for (uint16_t s : g_Fleet.ShipChain(town.m_shipyard.constructionList, &CShip::m_nextInList))
            ships.insert(s);
    return ships;
}

std::set<uint16_t> ShipyardWatch::InRepair() {
    std::set<uint16_t> ships;
    for (const CTown& town : g_Towns) {
        for (uint16_t s : g_Fleet.ShipChain(town.m_shipyard.repairList, &CShip::m_nextInList))
            ships.insert(s);
        // Convoys in repair have a list of their own. Their member ships are added one by one, so
        // a convoy of three adds three.
        const auto convoys = IndexChain(town.m_shipyard.convoyRepairList, g_Fleet.GetConvoyCapacity(),
                                        [](uint16_t c) { return g_Fleet.m_convoys[c].m_next; });
        for (uint16_t c : convoys)
            for (uint16_t s : g_Fleet.ShipChain(g_Fleet.m_convoys[c].m_firstMember, &CShip::m_nextInList))
                ships.insert(s);
    }
    return ships;
}

void ShipyardWatch::Start() {
    m_building = OnStocks();
    m_repairing = InRepair();
}

void ShipyardWatch::Day() {
    Counts day;
    // If 4 and 7 were on the stocks and now 7 and 9 are, 9 is ordered and 4 is built, given that 4
    // is live and past construction.
    const std::set<uint16_t> building = OnStocks();
    for (uint16_t s : building)
        day.ordered += m_building.count(s) == 0;
    // A ship that left the stocks alive was launched; a cancelled order's entry is free.
    for (uint16_t s : m_building) {
        const CShip* ship = g_Fleet.GetLiveShip(s);
        day.built += building.count(s) == 0 && ship && ship->m_state != kUnderConstruction;
    }
    const std::set<uint16_t> repairing = InRepair();
    // A ship that left the lists because it no longer exists is not a repair, hence the live test.
    for (uint16_t s : m_repairing)
        day.repaired += repairing.count(s) == 0 && g_Fleet.GetLiveShip(s) != nullptr;
    m_building = building;
    m_repairing = repairing;
    for (Counts* c : {&m_month, &m_run}) {
        c->ordered += day.ordered;
        c->built += day.built;
        c->repaired += day.repaired;
    }
}

void ShipyardWatch::PrintMonth(const char* month, uint32_t year) {
    std::printf("shipyards %s %u  ordered %u built %u repaired %u\n", month, year, m_month.ordered,
                m_month.built, m_month.repaired);
    // Only the month starts again; m_run goes on adding up for PrintRun.
    m_month = Counts();
}

void ShipyardWatch::PrintRun() const {
    std::printf("shipyards in the run  ordered %u built %u repaired %u\n", m_run.ordered, m_run.built,
                m_run.repaired);
}
