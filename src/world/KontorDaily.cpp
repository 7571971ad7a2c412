// A trading office's day, run from its town's daily update.
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/World.h"

namespace {
constexpr int kSmeltingWorksType = 13;
}

// The staffing itself is built with the offices' daily work; the pass reports the workers of
// the office's smelting works, which the town's well demand counts.
int32_t CKontor::StaffBusinesses() {
    const uint32_t limit = g_World.GetBusinessPoolSize();
    uint16_t index = m_firstBusiness;
    for (uint32_t steps = 0; steps < limit && index < limit; ++steps) {
        const CBusiness& b = *g_World.GetBusiness(index);
        if (b.m_type == kSmeltingWorksType) return b.m_workers;
        index = b.m_next;
    }
    return 0;
}

// Production, automatic trade, rent, wages and building days are built with the offices'
// daily work.
void CKontor::DailyUpdate(uint16_t /*dayOfYear*/) {}
