#pragma once
// Walks over the trading offices of a town and over an office's businesses. Both lists are
// chains of pool indexes; a walk stops at the first index outside the pool and after as many
// steps as the pool has records, so a damaged chain cannot loop.
#include <cstdint>

#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

template <class F>
void ForEachTownKontor(const CTown& town, F&& f) {
    uint16_t index = town.m_firstKontor;
    const uint32_t limit = g_World.GetKontorPoolSize();
    for (uint32_t steps = 0; steps < limit; ++steps) {
        CKontor* kontor = g_World.GetKontor(index);
        if (!kontor) return;
        const uint16_t next = kontor->m_nextInTown;
        f(*kontor, index);
        index = next;
    }
}

template <class F>
void ForEachKontorBusiness(const CKontor& kontor, F&& f) {
    uint16_t index = kontor.m_firstBusiness;
    const uint32_t limit = g_World.GetBusinessPoolSize();
    for (uint32_t steps = 0; steps < limit && index < limit; ++steps) {
        CBusiness& business = *g_World.GetBusiness(index);
        index = business.m_next;
        f(business);
    }
}

// The sum of the workers of every business of every office in the town.
inline int64_t SumKontorWorkers(const CTown& town) {
    int64_t sum = 0;
    ForEachTownKontor(town, [&sum](CKontor& kontor, uint16_t) {
        ForEachKontorBusiness(kontor, [&sum](CBusiness& b) { sum += b.m_workers; });
    });
    return sum;
}
