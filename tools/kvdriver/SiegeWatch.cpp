/*
 * Prints a status line per town on each call while its siege runs, and one more on the first call
 * that finds it over.
 */
#include "SiegeWatch.h"

#include <cstdio>

#include "battle/TownSiege.h"

namespace {
const char* PhaseName(SiegePhase phase) {
    switch (phase) {
    case SiegePhase::March: return "march";
    case SiegePhase::Battle: return "battle";
    case SiegePhase::Occupation: return "occupation";
    case SiegePhase::Withdrawal: return "withdrawal";
    default: return "idle";
    }
}
}  // namespace

void SiegeWatch::Day(uint32_t day) {
    // kTownCount must not exceed the 20 entries of m_running.
    for (int t = 0; t < kTownCount; ++t) {
        const CTownSiege& siege = g_TownSieges[t];
        const bool running = siege.IsRunning();
        // m_running[t] still holds the last call's state here, which gives the closing line, so it
        // may be updated only after this test.
        if (running || m_running[t])
            std::printf(
                "siege day %u  town %d  phase %s  attackers %u %u %u %u %u  defenders %u %u %u %u towers %u  "
                "gate %s\n",
                day, t, PhaseName(siege.GetPhase()), siege.AttackerUnits(0), siege.AttackerUnits(1),
                siege.AttackerUnits(2), siege.AttackerUnits(3), siege.AttackerUnits(4),
                siege.DefenderUnits(0), siege.DefenderUnits(1), siege.DefenderUnits(2),
                siege.DefenderUnits(3), siege.CountIntactTowers(), siege.m_gateOpen ? "open" : "shut");
        m_running[t] = running;
    }
}
