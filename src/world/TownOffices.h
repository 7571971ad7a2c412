#pragma once
// Walks over the trading offices of a town and over an office's businesses, on the bounded
// chains of the pools.
#include <cstdint>

#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

template <class F> void ForEachTownKontor(const CTown& town, F&& f) {
    for (uint16_t index : TownKontors(town))
        f(*g_World.GetKontor(index), index);
}

template <class F> void ForEachKontorBusiness(const CKontor& kontor, F&& f) {
    for (uint16_t index : KontorBusinesses(kontor))
        f(*g_World.GetBusiness(index));
}

// The sum of the workers of every business of every office in the town.
inline int64_t SumKontorWorkers(const CTown& town) {
    int64_t sum = 0;
    ForEachTownKontor(town, [&sum](CKontor& kontor, uint16_t) {
        ForEachKontorBusiness(kontor, [&sum](CBusiness& b) { sum += b.m_workers; });
    });
    return sum;
}
