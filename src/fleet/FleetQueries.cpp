// Read-only questions the windows, the town logic and the events ask of the fleet.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "fleet/Fleet.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

bool InPortReady(const CShip& s) { return s.m_state <= 1; }
bool RunsRoute(const CShip& s) { return (s.m_flags & SHIP_AUTO_ROUTE) != 0; }
bool HasCaptain(const CShip& s) { return s.m_captain < g_Fleet.GetCaptainCapacity(); }

// Goods units one ship carries out of port on an average voyage, times 100. A ship that never
// sailed has no average; one whose sum is not a usable number counts as 0 too.
int32_t AverageShipped(const CShip& s) {
    if (s.m_voyageCount == 0)
        return 0;
    // A sum of 30 over 4 voyages gives 750, which stands for 7.5 units a voyage.
    const float average = s.m_shippedCargoSum * 100.0f / static_cast<float>(s.m_voyageCount);
    // Converting a float outside the int32_t range is undefined, so the range is tested before the
    // cast. The upper limit is 2^31 itself, because INT32_MAX has no exact float value.
    if (!std::isfinite(average) || average <= -2147483648.0f || average >= 2147483648.0f)
        return 0;
    return static_cast<int32_t>(average);
}

}  // namespace

// Makes one pass over the trader's owner list and lets kind pick the filter, so the result keeps
// the order of that list. An unknown trader or kind gives an empty list, and minStrength matters
// only to kinds 8 and 9.
std::vector<uint16_t> CFleet::ListTraderShipsInTown(uint16_t trader, uint8_t town, int kind,
                                                    int32_t minStrength) {
    std::vector<uint16_t> out;
    if (trader >= g_World.GetTraderCount() || kind < 0 || kind > 9)
        return out;
    const CTrader& owner = *g_World.GetTrader(trader);
    // Kind 6 is kind 7 with a condition: the trader's guild mask must have the town's bit, for
    // town 3 the value 8. Towns from 32 on are refused first, since shifting a 32-bit value that
    // far is undefined.
    if (kind == 6) {
        if (town >= 32 || (owner.m_guildMask & (1u << town)) == 0)
            return out;
        kind = 7;
    }
    // Gives the convoy only to its leader. The walk meets the trader's other ships in the convoy
    // too, and this keeps the convoy from being handled once for each of them.
    auto leads = [this](const CShip& s, uint16_t index) -> CConvoy* {
        CConvoy* convoy = GetConvoy(s.m_convoy);
        return convoy && convoy->m_leader == index ? convoy : nullptr;
    };
    auto members = [this](const CConvoy& convoy) {
        return ShipChain(convoy.m_firstMember, &CShip::m_nextInList);
    };

    for (uint16_t i : ShipChain(owner.m_firstShip, &CShip::m_nextOfOwner)) {
        CShip& s = m_ships[i];
        if (s.m_currentTown != town)
            continue;
        const bool inConvoy = s.m_convoy != kNone16;
        switch (kind) {
        case 0:
            if (InPortReady(s) && !RunsRoute(s))
                out.push_back(i);
            break;
        case 1:
            if (RunsRoute(s))
                break;
            if (inConvoy) {
                const CConvoy* convoy = leads(s, i);
                if (!convoy || (convoy->m_flags & CONVOY_PRIVATE) == 0 || convoy->m_state > 1)
                    break;
                // The first damaged member settles it: the leader is listed once for the whole
                // convoy, and the break leaves only this inner loop.
                for (uint16_t m : members(*convoy))
                    if (m_ships[m].m_hull < m_ships[m].m_maxHull) {
                        out.push_back(i);
                        break;
                    }
            } else if (InPortReady(s) && s.m_hull < s.m_maxHull) {
                out.push_back(i);
            }
            break;
        case 2:
            if (!inConvoy && InPortReady(s) && s.m_level < 2 && !RunsRoute(s))
                out.push_back(i);
            break;
        case 3:
            if (!InPortReady(s))
                break;
            if (inConvoy) {
                // Here the members without a captain are listed themselves, not their leader;
                // members of another owner are left out.
                if (const CConvoy* convoy = leads(s, i); convoy && !RunsRoute(s))
                    for (uint16_t m : members(*convoy))
                        if (m_ships[m].m_owner == trader && !HasCaptain(m_ships[m]))
                            out.push_back(m);
            } else if (!HasCaptain(s)) {
                out.push_back(i);
            }
            break;
        case 4:
            if (InPortReady(s) && (s.Class() == SHIP_SNAIKKA || s.Class() == SHIP_CRAYER))
                out.push_back(i);
            break;
        case 5:
            // The hull must be above a quarter of its maximum: with a maximum of 200, 50 fails and
            // 51 passes. The product is taken in 64 bits so that it cannot overflow.
            if (!HasCaptain(s) && !inConvoy && int64_t{s.m_hull} * 4 > s.m_maxHull && InPortReady(s))
                out.push_back(i);
            break;
        case 7:
            if (!inConvoy && !RunsRoute(s) && InPortReady(s))
                out.push_back(i);
            break;
        case 8: {
            if (!InPortReady(s) || RunsRoute(s))
                break;
            const CConvoy* convoy = inConvoy ? leads(s, i) : nullptr;
            if (inConvoy && !convoy)
                break;
            // The ship needs more than 10 of one goods kind from kTradeGoodsCount on, or more than
            // 10 free room; exactly 10 is not enough. For a convoy only the leader is tested, yet
            // all of the trader's members are then listed.
            bool armsOrRoom = false;
            for (int g = kTradeGoodsCount; g < kGoodsCount; ++g)
                armsOrRoom = armsOrRoom || s.m_cargo[g] > 10;
            armsOrRoom = armsOrRoom || s.QueryFreeRoom() > 10;  // asked by the windows: writes nothing
            if (!armsOrRoom)
                break;
            if (convoy) {
                for (uint16_t m : members(*convoy))
                    if (m_ships[m].m_owner == trader)
                        out.push_back(m);
            } else {
                out.push_back(i);
            }
            break;
        }
        case 9:
            if (!inConvoy && InPortReady(s) && s.CanLeadConvoy() && s.m_weaponStrength >= minStrength)
                out.push_back(i);
            break;
        }
    }
    // Escorts that could lead the listed ships follow them; a ship may be named twice.
    if (kind == 8) {
        // The nested call goes no deeper, because kind 9 never reaches this branch.
        const std::vector<uint16_t> leaders = ListTraderShipsInTown(trader, town, 9, minStrength);
        out.insert(out.end(), leaders.begin(), leaders.end());
    }
    return out;
}

// Adds up in 64 bits and narrows only at the end, so a long chain cannot overflow the sums on the
// way.
ShipChainStats CFleet::SumShipChainStats(uint16_t firstShip) const {
    ShipChainStats stats;
    int64_t counted = 0;
    int64_t loadSum = 0;
    int64_t hullSum = 0;
    int64_t maxHullSum = 0;
    int64_t crew = 0;
    for (uint16_t i : ShipChain(firstShip, &CShip::m_nextOfOwner)) {
        const CShip& s = m_ships[i];
        // Skipped ships count nowhere, neither in the crew nor in the divisor of the average load.
        // A ship that has never sailed does count there, with a load of 0.
        if (s.m_state == kShipStateUnderConstruction || s.m_state == 15)
            continue;
        ++counted;
        if (HasCaptain(s))
            ++stats.withCaptain;
        crew += s.m_crew;
        loadSum += AverageShipped(s);
        // A negative hull adds nothing instead of lowering the sum, while the ship's maximum still
        // counts.
        if (s.m_hull > 0)
            hullSum += s.m_hull;
        maxHullSum += s.m_maxHull;
    }
    stats.crew = static_cast<int32_t>(std::min<int64_t>(crew, INT32_MAX));
    if (counted > 0)
        stats.averageLoad = static_cast<int32_t>(loadSum / counted);
    // The divisor is a hundredth of the maximum, rounded down: 150 of 400 gives 150 / 4 = 37. A
    // maximum sum below 100 makes it 0, and hullPercent then keeps its initial value.
    if (const int64_t divisor = maxHullSum / 100; counted > 0 && divisor != 0)
        stats.hullPercent =
            static_cast<int32_t>(std::clamp<int64_t>(hullSum / divisor, INT32_MIN, INT32_MAX));
    return stats;
}

// The counts are cleared before the trader is checked, so an unknown trader leaves zeros and not
// the figures of the last call.
void CFleet::CountTraderShips(uint16_t trader) {
    std::fill(std::begin(m_localCounts), std::end(m_localCounts), 0);
    if (trader >= g_World.GetTraderCount())
        return;
    enum { kSingleInPort, kSingleAtSea, kConvoyInPort, kConvoyAtSea };
    for (uint16_t i : ShipChain(g_World.GetTrader(trader)->m_firstShip, &CShip::m_nextOfOwner)) {
        const CShip& s = m_ships[i];
        if (s.m_convoy != kNone16) {
            const CConvoy* convoy = s.m_convoy < m_convoys.size() ? &m_convoys[s.m_convoy] : nullptr;
            // A convoy counts once, through its leader and by the leader's own state; a leader
            // owned by another trader leaves it out of this count.
            if (!convoy || convoy->m_leader != i)
                continue;
            if (s.m_state < 5)
                ++m_localCounts[kConvoyInPort];
            else if (s.m_state == kShipStateAtSea)
                ++m_localCounts[kConvoyAtSea];
        } else if (s.m_state <= 4 || s.m_state == 8 || s.m_state == 9) {
            ++m_localCounts[kSingleInPort];
        } else if (s.m_state == kShipStateAtSea) {
            ++m_localCounts[kSingleAtSea];
        }
    }
}

// Rebuilds the table from nothing, in two passes: ships of the sea list, then members of convoys
// at sea. A convoy's member does not lie in the sea list as well (CheckFleetLists holds the lists
// to that), so no cargo is added twice.
void CFleet::RecountGoodsInTransit() {
    std::memset(g_GoodsEnRoute, 0, sizeof g_GoodsEnRoute);
    auto addCargo = [](const CShip& s, uint8_t town) {
        for (int g = 0; g < kGoodsCount; ++g)
            g_GoodsEnRoute[town][g] += s.m_cargo[g];
    };
    for (uint16_t i : ShipChain(m_seaListHead, &CShip::m_nextInList))
        if (m_ships[i].m_destTown < kTownCount)
            addCargo(m_ships[i], m_ships[i].m_destTown);
    const auto convoys = IndexChain(m_convoyListHead, static_cast<uint32_t>(m_convoys.size()),
                                    [this](uint16_t c) { return m_convoys[c].m_next; });
    for (uint16_t c : convoys) {
        const CConvoy& convoy = m_convoys[c];
        if (convoy.m_state != kShipStateAtSea || convoy.m_destTown >= kTownCount)
            continue;
        // Members count towards the convoy's destination; their own m_destTown is not consulted.
        for (uint16_t m : ShipChain(convoy.m_firstMember, &CShip::m_nextInList))
            addCargo(m_ships[m], convoy.m_destTown);
    }
}

void CFleet::ReplaceRouteStop(uint16_t oldStop, uint16_t newStop) {
    // Goes over the whole pool, so ships of every owner are changed; free entries keep their old
    // stop.
    for (CShip& s : m_ships)
        if (s.IsLive() && s.m_routeStop == oldStop)
            s.m_routeStop = newStop;
}

uint32_t CFleet::CountBandShips() const {
    uint32_t n = 0;
    // Bands chain their ships through the same next-of-owner link as traders do.
    for (const CPirateBand& band : m_bands)
        for ([[maybe_unused]] uint16_t s : ShipChain(band.m_firstShip, &CShip::m_nextOfOwner))
            ++n;
    return n;
}

// Averages over armed ships only: strengths 0, 30 and 50 give 40. Ships whose owner is not a
// trader index are left out, and with no armed ship the result is 0.
int32_t CFleet::MeasureTradersWeaponStrength() const {
    const uint16_t traders = g_World.GetTraderCount();
    int64_t sum = 0;
    int64_t armed = 0;
    for (const CShip& ship : m_ships) {
        if (ship.IsLive() && ship.m_owner < traders && ship.m_weaponStrength > 0) {
            sum += ship.m_weaponStrength;
            ++armed;
        }
    }
    return armed ? static_cast<int32_t>(sum / armed) : 0;
}
