#pragma once
// The index chains of the world's pools, each as one bounded walk (see IndexChain): a town's
// offices, a trader's offices and ships, an office's businesses, a lot list of a town, and the
// ships of any list that a ship's link field continues (a convoy's members, an owner chain).
#include <cstdint>

#include "common/IndexChain.h"
#include "fleet/Fleet.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

inline auto KontorChain(uint16_t first, uint16_t CKontor::*link) {
    return IndexChain(first, g_World.GetKontorPoolSize(),
                      [link](uint16_t i) { return g_World.GetKontor(i)->*link; });
}
inline auto TownKontors(const CTown& town) { return KontorChain(town.m_firstKontor, &CKontor::m_nextInTown); }
inline auto TraderKontors(const CTrader& trader) {
    return KontorChain(trader.m_firstKontor, &CKontor::m_nextOfOwner);
}

inline auto KontorBusinesses(const CKontor& kontor) {
    return IndexChain(kontor.m_firstBusiness, g_World.GetBusinessPoolSize(),
                      [](uint16_t i) { return g_World.GetBusiness(i)->m_next; });
}

inline auto ShipChain(uint16_t first, uint16_t CShip::*link) {
    return IndexChain(first, g_Fleet.GetShipCapacity(), [link](uint16_t i) { return g_Fleet.m_ships[i].*link; });
}
inline auto TraderShips(const CTrader& trader) { return ShipChain(trader.m_firstShip, &CShip::m_nextOfOwner); }

// A lot list of the town (production lots, houses, the wall) through the lots' next field.
inline auto LotChain(const CTown& town, uint16_t first) {
    return IndexChain(first, town.GetLotCapacity(), [&town](uint16_t i) { return town.m_lots[i].next; });
}
