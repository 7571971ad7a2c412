/*
 * Counts pirate activity from two sources: a chase callback and a look at the fleet in each Day
 * call. Both feed a set of monthly counters and a set for the whole run. Day prints the monthly
 * set and starts it again on the first of a month, while PrintRun prints the run's set and leaves
 * it alone.
 */
#include "PirateWatch.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/IndexChain.h"
#include "fleet/ChaseTrace.h"
#include "fleet/Fleet.h"
#include "fleet/FleetCheck.h"
#include "world/World.h"

namespace {
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Walks one convoy chain from its head. With piratesAtSea set, a convoy counts only if it has no
// owner and is in the pirate state; without it, each convoy in the chain counts.
uint32_t CountConvoys(uint16_t head, bool piratesAtSea) {
    uint32_t n = 0;
    for (uint16_t c : IndexChain(head, g_Fleet.GetConvoyCapacity(),
                                 [](uint16_t i) { return g_Fleet.m_convoys[i].m_next; }))
        n += !piratesAtSea ||
             (g_Fleet.m_convoys[c].m_owner == kNone8 && g_Fleet.m_convoys[c].m_state == kShipStatePirate);
    return n;
}
}  // namespace

uint32_t PirateConvoysAtSea() { return CountConvoys(g_Fleet.m_convoyListHead, true); }

uint32_t PirateConvoysWaiting() {
    uint32_t n = 0;
    for (const CPirateBand& band : g_Fleet.m_bands)
        n += CountConvoys(band.m_firstWaitingConvoy, false);
    return n;
}

PirateWatch::PirateWatch() {
    // The callback holds this object's address, so the watch must stay where it is and clear the
    // callback before it goes.
    SetChaseTrace([this](uint16_t leader, uint16_t target, bool attack) { OnChase(leader, target, attack); });
}

PirateWatch::~PirateWatch() { SetChaseTrace({}); }

// A leader that keeps after the same target is one chase, however often it sets its course.
void PirateWatch::OnChase(uint16_t leader, uint16_t target, bool attack) {
    // New entries hold kNone16, so a leader's first target counts as a chase. Targets 3, 3, 5, 3
    // make three chases, while attacks are counted on each call.
    if (leader >= m_lastTarget.size())
        m_lastTarget.resize(leader + 1u, kNone16);
    if (m_lastTarget[leader] != target) {
        m_lastTarget[leader] = target;
        ++m_chases;
        ++m_runChases;
    }
    if (attack) {
        ++m_attacks;
        ++m_runAttacks;
    }
}

void PirateWatch::Day(uint32_t day) {
    std::string error;
    if (!CheckFleetLists(&error)) {
        std::printf("pirates fleet check day %u  %s\n", day, error.c_str());
        ++m_failed;
        ++m_runFailed;
    }
    const uint32_t atSea = PirateConvoysAtSea();
    // The maxima are brought up to date before the month's line is printed, so that line includes
    // today's number.
    m_mostAtSea = std::max(m_mostAtSea, atSea);
    m_runMostAtSea = std::max(m_runMostAtSea, atSea);
    m_runMostWaiting = std::max(m_runMostWaiting, PirateConvoysWaiting());
    if (g_World.m_day != 1)
        return;
    // January is month 0 and gives 11, Dec, of the year before.
    const int month = (g_World.m_month + 11) % 12;
    const uint32_t year = g_World.m_month % 12 == 0 ? g_World.m_year - 1u : g_World.m_year;
    std::printf("pirates %s %u  at sea %u most %u  waiting %u  band ships %u  chases %u  attacks tried %u  "
                "fleet checks failed %u\n",
                kMonths[month], year, atSea, m_mostAtSea, PirateConvoysWaiting(), g_Fleet.CountBandShips(),
                m_chases, m_attacks, m_failed);
    m_chases = m_attacks = m_failed = 0;
    // The new month's maximum starts from the convoys already at sea, not from zero.
    m_mostAtSea = atSea;
}

void PirateWatch::PrintRun() const {
    std::printf(
        "pirates in the run  chases %u  attacks tried %u  most at sea %u  most waiting %u  fleet checks "
        "failed %u\n",
        m_runChases, m_runAttacks, m_runMostAtSea, m_runMostWaiting, m_runFailed);
}
