// The labour market of the sea: new captains in the taverns, the sailors each trader may hire
// per town, and captains who quit their ships.
#include <algorithm>

#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/ShipStates.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {

constexpr int kTavernPlaces = 23;  // the towns and three places that never take a captain
constexpr int kBeggars = 3;

// The ship of some trader whose captain is the given one, none when no ship has him.
uint16_t FindShipOfCaptain(uint16_t captain) {
    for (int t = static_cast<int>(g_World.GetTraderCount()) - 1; t >= 0; --t) {
        for (uint16_t ship : TraderShips(*g_World.GetTrader(static_cast<uint16_t>(t)))) {
            const CShip* s = g_Fleet.GetLiveShip(ship);
            if (s && s->m_captain == captain)
                return ship;
        }
    }
    return kNone16;
}

}  // namespace

// Adds a captain to one tavern when too few are on offer for the ships without one.
uint32_t HandleCaptainUpdate(CEventQueue& queue, uint16_t index, uint32_t /*now*/) {
    bool has[kTavernPlaces] = {};
    int offered = 0;
    const uint32_t traders = g_World.GetTraderCount();
    for (int t = 0; t < kTownCount; ++t) {
        has[t] = g_Towns[t].FindTavernCaptain(traders) != kNone16;
        offered += has[t] ? 1 : 0;
    }
    EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    if (offered >= 8) {
        record->m_due += 7 * 256;
        return 1;
    }
    int32_t withCaptain[2] = {};
    int32_t total[2] = {};
    g_Fleet.CountShipsWithCaptain(withCaptain, total);
    const int32_t need = (total[0] + 1) / 2 + total[1] / 5 - withCaptain[0] - withCaptain[1];
    if (offered > need && offered > 1) {
        record->m_due += 4 * 256;
        return 1;
    }
    uint32_t step = (record->U32(12) + 3) % 21;
    if (step == 0)
        step = 3;
    else if (step == 20)
        step = 2;
    for (int t = kTownCount; t < kTavernPlaces; ++t)
        has[t] = true;
    uint32_t town = record->U32(8) % kTownCount;
    // The step lies in 2..19 and 23 is prime, so the walk reaches every place; at least one
    // town is free since fewer than 8 have a captain.
    while (has[town])
        town = (step + town) % kTavernPlaces;
    record->SetU32(12, step);
    record->SetU32(8, town);
    record->m_due += 2 * 256;
    g_Towns[town].AddTavernCaptain(1);
    return 1;
}

// Twice a day the sailors each trader may hire in a town grow toward the town's beggars.
uint32_t HandleNewSailors(CEventQueue& queue, uint16_t index, uint32_t /*now*/) {
    for (uint16_t t = kTownCount; t < g_World.GetTraderCount(); ++t) {
        CTrader& trader = *g_World.GetTrader(t);
        trader.m_dayCounter = std::min<uint8_t>(trader.m_dayCounter, 20);
        for (int i = 0; i < kTownCount; ++i) {
            const int32_t beggars = std::clamp(g_Towns[i].m_citizens[kBeggars], 0, 100);
            const int32_t limit = beggars * trader.m_dayCounter / 20;
            uint8_t& offer = trader.m_townBytes[i];
            offer = offer >= limit ? static_cast<uint8_t>(limit) : static_cast<uint8_t>(offer + 1);
        }
    }
    if (EventRecord* record = queue.GetRecord(index))
        record->m_due = (record->m_due | 127) + 64;
    return 1;
}

// A captain who quit leaves his ship once its state allows it.
uint32_t HandleCaptainLeaves(CEventQueue& queue, uint16_t index, uint32_t /*now*/) {
    EventRecord* record = queue.GetRecord(index);
    if (!record)
        return 0;
    const uint32_t captain = record->U32(12);
    if (captain >= g_Fleet.GetCaptainCapacity())
        return 0;
    uint32_t shipIndex = record->U32(8);
    const CShip* found = g_Fleet.GetLiveShip(shipIndex);
    if (!found || found->m_captain != captain) {
        shipIndex = FindShipOfCaptain(static_cast<uint16_t>(captain));
        if (shipIndex == kNone16)
            return 0;
        record->SetU32(8, shipIndex);
    }
    CShip& ship = *g_Fleet.GetLiveShip(shipIndex);
    const bool leadsConvoy = [&] {
        const CConvoy* convoy = g_Fleet.GetLiveConvoy(ship.m_convoy);
        return convoy && convoy->m_leader == shipIndex;
    }();
    switch (ship.m_state) {
    case ShipState::kIdle:
    case ShipState::kWaiting:
        if (leadsConvoy)
            g_Fleet.DissolveConvoy(ship.m_convoy);
        break;
    case 2:
    case 9:
    case 13:
    case 14:
    case 17:
    case 18: record->m_due += 64; return 1;
    case ShipState::kEntering: record->m_due += 65 - std::min<uint32_t>(ship.m_stateTimer, 65); return 1;
    case 4:
    case 5:
    case 6:
        if (leadsConvoy) {
            record->m_due += 32;
            return 1;
        }
        break;
    case 7:
    case 10:
    case 11:
    case 12: break;
    case ShipState::kHarbourGuard:
        ship.m_state = ShipState::kIdle;
        if (ship.m_currentTown < kTownCount) {
            CTown& town = g_Towns[ship.m_currentTown];
            if (town.m_harbourGuardShip == shipIndex) {
                town.m_harbourGuardShip = kNone16;
                town.m_harbourGuardPay = 0;
            }
        }
        break;
    default: return 0;
    }
    g_Fleet.FreeCaptain(ship.m_captain);
    return 0;
}
