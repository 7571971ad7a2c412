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

inline auto TownKontors(const CTown& town) {
    return g_World.KontorChain(town.m_firstKontor, &CKontor::m_nextInTown);
}
inline auto TraderKontors(const CTrader& trader) {
    return g_World.KontorChain(trader.m_firstKontor, &CKontor::m_nextOfOwner);
}
inline auto KontorBusinesses(const CKontor& kontor) { return g_World.BusinessChain(kontor.m_firstBusiness); }

inline auto ShipChain(uint16_t first, uint16_t CShip::*link) { return g_Fleet.ShipChain(first, link); }
inline auto TraderShips(const CTrader& trader) {
    return ShipChain(trader.m_firstShip, &CShip::m_nextOfOwner);
}

// The fleet's list of live convoys.
inline auto ConvoyList() {
    return IndexChain(g_Fleet.m_convoyListHead, g_Fleet.GetConvoyCapacity(),
                      [](uint16_t i) { return g_Fleet.m_convoys[i].m_next; });
}

// A lot list of the town (production lots, houses, the wall) through the lots' next field.
inline auto LotChain(const CTown& town, uint16_t first) {
    return IndexChain(first, town.GetLotCapacity(), [&town](uint16_t i) { return town.m_lots[i].next; });
}
