/*
 * Walks the player's letters after each day and prints the route reports not printed before; at
 * the end it walks the player's ships and prints those with a route stop. With a player index at
 * or above the trader count both do nothing.
 */
#include "RouteWatch.h"

#include <cstdio>

#include "fleet/Fleet.h"
#include "world/MessageList.h"
#include "world/TradeRoutePool.h"
#include "world/Trader.h"
#include "world/World.h"

void RouteWatch::Day(uint32_t day) {
    if (m_player >= g_World.GetTraderCount())
        return;
    uint16_t at = g_World.GetTrader(m_player)->m_firstLetter;
    // The step limit ends the walk even if the links form a ring.
    for (uint32_t steps = 0; steps < CMessageList::kMaxRecords; ++steps) {
        const CMessage* letter = g_Letters.GetLetter(at);
        if (!letter)
            break;
        // The kind is tested first, so only route reports enter m_seen. Date and balance in the
        // key keep apart letters that use the same index at different times.
        if (letter->m_kind == kLetterRouteReport &&
            m_seen.emplace(at, letter->DateTick(), letter->GetPayloadU32(4)).second)
            std::printf("route day %u  %02u.%02u.%u  town %u  ship %u  balance %d\n", day, letter->m_day,
                        (letter->m_month & kLetterMonthMask) + 1u, letter->m_year, letter->m_subKind,
                        letter->GetPayloadU16(0), static_cast<int32_t>(letter->GetPayloadU32(4)));
        at = letter->m_next;
    }
}

void RouteWatch::PrintRun() const {
    if (m_player >= g_World.GetTraderCount())
        return;
    for (uint16_t s : g_Fleet.ShipChain(g_World.GetTrader(m_player)->m_firstShip, &CShip::m_nextOfOwner)) {
        const CShip& ship = g_Fleet.m_ships[s];
        const TradeRouteStop* stop = g_TradeRoutePool.GetStop(ship.m_routeStop);
        if (!stop)
            continue;
        int64_t cargo = 0;
        for (int32_t c : ship.m_cargo)
            cargo += c;
        std::printf("route ship %u  stop %u  town %u  running %u  cargo %lld\n", s, ship.m_routeStop,
                    stop->m_town, ship.m_flags & SHIP_AUTO_ROUTE, static_cast<long long>(cargo));
    }
}
