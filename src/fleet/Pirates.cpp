// The pirates at sea: pirate ships made beside a ship, the pirates' target choice and chase
// decision, the routing of pirate convoys and the arming of ships.
#include <algorithm>

#include "battle/SeaBattleList.h"
#include "fleet/BandPositions.h"
#include "fleet/ChaseTrace.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "fleet/RoutePointList.h"
#include "fleet/SeaRouter.h"
#include "fleet/ShallowAreas.h"
#include "fleet/ShipStates.h"
#include "fleet/TownChartPoints.h"
#include "world/Town.h"
#include "world/World.h"

namespace {
ChaseTrace g_chaseTrace;

constexpr uint8_t kPlayerTraderStart = 20;  // traders from here on are players and competitors
// Squared chart pixels: 400 is a distance of 20.
constexpr int64_t kAttackDistance2 = 400;
constexpr int64_t kRouteNearTarget2 = 10;
constexpr int32_t kWeakWeaponStrength = 18;
constexpr uint32_t kNoSpeed = 0xFFFFFFFFu;
// Where a large pirate fleet goes when the town it picked is where it already lies.
constexpr RoutePoint kFallbackTownTarget{267, 436};

// Positions are fixed point with 16 fraction bits, so the shift leaves whole chart pixels.
int32_t PixelX(const CShip& s) { return s.m_x >> 16; }
int32_t PixelY(const CShip& s) { return s.m_y >> 16; }
int64_t Distance2(const CShip& a, const CShip& b) {
    const int64_t dx = PixelX(a) - PixelX(b), dy = PixelY(a) - PixelY(b);
    return dx * dx + dy * dy;
}

// The pirate classes a seed picks (snaikka, crayer, holk) and their levels.
constexpr uint8_t kPirateClassBySeed[3] = {SHIP_SNAIKKA, SHIP_CRAYER, SHIP_HOLK};
}  // namespace

// Hands back the trace that was set before, so that a caller can restore it.
ChaseTrace SetChaseTrace(ChaseTrace trace) {
    ChaseTrace before = std::move(g_chaseTrace);
    g_chaseTrace = std::move(trace);
    return before;
}

// The seed modulo 3 settles class, level, captain's skill and arming together. Seed 5 gives 2: a
// holk of level 2, skill 2 * 51 + 102 = 204, armed in mode 2 with the doubled budget. Returns
// kNone16 when the reference is not live or no ship or convoy entry is to be had.
uint16_t CFleet::CreatePirateShip(uint16_t reference, uint32_t seed) {
    if (!GetLiveShip(reference))
        return kNone16;
    uint16_t i = kNone16;
    if (!CreateShip(i, 0, NEW_SHIP_PIRATE))
        return kNone16;
    const uint32_t c = seed % 3;
    g_Towns[0].SetNewShipSpecs(i, kPirateClassBySeed[c]);
    {
        CShip& s = m_ships[i];
        s.m_hull = s.m_maxHull;
        s.m_level = c == 2 ? 2 : 1;
        s.m_capacity -= s.m_level * kPirateCapacityPerLevel[s.Class()];
        s.InitWeaponSlots();
    }
    GiveShipName(i);
    m_ships[i].m_crew = static_cast<uint16_t>(m_ships[i].GetMaxCrew());
    const uint16_t captain = CreateCaptain(1);
    m_ships[i].m_captain = captain;
    if (CCaptain* cap = GetCaptain(captain))
        cap->m_skills[2] = static_cast<uint8_t>(c * 51 + 102);
    // With -1 EquipShip measures the traders' strength itself.
    int32_t strength = -1;
    EquipShip(i, &strength, static_cast<int>(c));
    m_ships[i].UpdateLoad();

    // The new ship needs a band to belong to. The three homes never coincide: with c = 1 the
    // position seeds are 1, 4 and 7. References to the ships are taken only after this block,
    // which creates more ships.
    if (m_bands.empty()) {
        MakePirateBands(3);
        for (uint32_t b = 0; b < 3; ++b)
            m_bands[b].CreateShip(c + 3 * b);
    }
    CShip& s = m_ships[i];
    const CShip& r = m_ships[reference];
    s.m_nextOfOwner = m_bands[0].m_firstShip;
    m_bands[0].m_firstShip = i;
    s.m_state = kShipStatePirate;
    s.m_x = r.m_x;
    s.m_y = r.m_y;
    s.m_currentTown = kNone8;  // at sea, not in the town it was made in
    // The first entry is the target AcquireTarget tries to keep; the second is where
    // RoutePirateConvoy may start its hunt.
    s.m_shipsInSight[0] = s.m_shipsInSight[1] = reference;
    s.m_stateTimer = 0;
    const uint16_t convoy = AllocateConvoyFor(m_convoyListHead, i);
    if (convoy >= GetConvoyCapacity()) {
        RemoveShip(i);
        return kNone16;
    }
    m_convoys[convoy].m_timer = 0;
    m_convoys[convoy].m_flags |= CONVOY_NEW_PIRATES;
    // The position must be set by now, because AcquireTarget relies on the sea chain being sorted
    // by x.
    LinkIntoSeaChain(i, kNone16);
    return i;
}

// Leaves the leader's target in m_shipsInSight[0]; false means there is none. Owner and fairness
// are not looked at here, DecideChase does that.
bool CFleet::AcquireTarget(uint16_t leader) {
    CShip* l = GetLiveShip(leader);
    if (!l)
        return false;
    // A current target still at sea and within pursuit range is kept, even when another ship is
    // nearer.
    if (const CShip* t = GetLiveShip(l->m_shipsInSight[0]);
        t && (t->m_state == kShipStateAtSea || t->m_state == ShipState::kAtSeaToo) &&
        Distance2(*l, *t) < m_pursuitRange2)
        return true;
    l->m_shipsInSight[0] = kNone16;
    int64_t bound = m_acquisitionRange2;
    const int32_t x = PixelX(*l);
    const uint16_t capacity = GetShipCapacity();
    // Nearest first; among equal distances the first one found.
    auto consider = [&](uint16_t k) {
        const CShip& other = m_ships[k];
        if (other.m_state == kShipStateWeather)
            return;
        const int64_t d2 = Distance2(*l, other);
        if (d2 < bound) {
            bound = d2;
            l->m_shipsInSight[0] = k;
        }
    };
    uint32_t steps = 0;
    // The chain runs in x order, so the walk can stop at the first ship beyond the scan width. The
    // step count ends it should the links form a ring.
    for (uint16_t k = l->m_seaPrev;
         k < capacity && steps++ <= capacity && PixelX(m_ships[k]) >= x - m_scanHalfWidth;
         k = m_ships[k].m_seaPrev)
        consider(k);
    steps = 0;
    for (uint16_t k = l->m_seaNext;
         k < capacity && steps++ <= capacity && PixelX(m_ships[k]) <= x + m_scanHalfWidth;
         k = m_ships[k].m_seaNext)
        consider(k);
    return l->m_shipsInSight[0] != kNone16;
}

// Returns 1 only when the target is close enough to attack. 0 covers both giving up, with
// m_shipsInSight[0] cleared, and a chase that goes on; m_shipsInSight[1] is set only when a new
// route to the target is needed.
int CFleet::DecideChase(uint16_t leader) {
    CShip* l = GetLiveShip(leader);
    if (!l)
        return 0;
    l->m_shipsInSight[1] = kNone16;
    const uint16_t target = l->m_shipsInSight[0];
    const CShip* t = GetLiveShip(target);
    const CConvoy* pirates = GetLiveConvoy(l->m_convoy);
    // While the state timer runs the target is kept, but nothing is decided about it.
    if (!t || l->m_stateTimer != 0 || !pirates)
        return 0;
    const CTrader* owner = t->m_owner >= kPlayerTraderStart ? TraderOf(t->m_owner) : nullptr;
    // Spared are the leader's former owner, traders below index 20 and, for traders that are not
    // human, the ship at the head of their list.
    const bool fair = owner && t->m_owner != l->m_formerOwner &&
                      (t->m_state == kShipStateAtSea || t->m_state == ShipState::kAtSeaToo) &&
                      (owner->IsHuman() || owner->m_firstShip != target);
    if (!fair) {
        l->m_shipsInSight[0] = kNone16;
        return 0;
    }
    // The pirates count with their fastest ship, the target's convoy with its slowest.
    uint32_t pirateStrength = 0, pirateCrew = 0, pirateSpeed = 0;
    for (uint16_t m : ShipChain(pirates->m_firstMember, &CShip::m_nextInList)) {
        pirateStrength += static_cast<uint32_t>(m_ships[m].m_weaponStrength);
        pirateCrew += m_ships[m].m_crew;
        pirateSpeed = std::max(pirateSpeed, CSeaBattleList::GetShipSpeed(m));
    }
    uint32_t targetStrength = 0, targetCrew = 0, targetSpeed = kNoSpeed;
    auto addTarget = [&](uint16_t m) {
        targetStrength += static_cast<uint32_t>(m_ships[m].m_weaponStrength);
        targetCrew += m_ships[m].m_crew;
        targetSpeed = std::min(targetSpeed, CSeaBattleList::GetShipSpeed(m));
    };
    if (const CConvoy* convoy = GetLiveConvoy(t->m_convoy)) {
        for (uint16_t m : ShipChain(convoy->m_firstMember, &CShip::m_nextInList))
            addTarget(m);
    } else {
        addTarget(target);
    }
    // The pirates need at least 95 percent of the target's speed: against 100, a speed of 95
    // passes (1900 >= 1900) and 94 does not. Besides that, being equal in either crew or weapons
    // is enough.
    const bool chase = targetSpeed != kNoSpeed && uint64_t{pirateSpeed} * 20 >= uint64_t{targetSpeed} * 19 &&
                       (pirateCrew >= targetCrew || pirateStrength >= targetStrength);
    if (!chase) {
        l->m_shipsInSight[0] = kNone16;
        return 0;
    }
    const bool attack = Distance2(*l, *t) <= kAttackDistance2;
    if (g_chaseTrace)
        g_chaseTrace(leader, target, attack);
    if (attack) {
        l->FreeRoute();
        return 1;
    }
    // A route that still ends near the target is kept, which saves routing anew on each small
    // move. An end 3 pixels off on one axis (9) is kept, one off by 3 and 1 (10) is not.
    if (l->m_route && l->m_route->Count() > 0) {
        const RoutePoint end = l->m_route->m_points.back();
        const int64_t dx = end.x - PixelX(*t), dy = end.y - PixelY(*t);
        if (dx * dx + dy * dy < kRouteNearTarget2)
            return 0;
    }
    l->FreeRoute();
    l->m_shipsInSight[1] = target;
    return 0;
}

// True means that the convoy has gone home and left the sea; otherwise the result is false,
// whether a course was set or the convoy was not usable.
bool CFleet::RoutePirateConvoy(uint16_t convoy) {
    CConvoy* c = GetLiveConvoy(convoy);
    if (!c || c->m_leader >= GetShipCapacity())
        return false;
    const uint16_t leader = c->m_leader;
    bool weak = false;
    uint32_t members = 0;
    uint16_t last = leader;
    for (uint16_t m : ShipChain(c->m_firstMember, &CShip::m_nextInList)) {
        const CShip& s = m_ships[m];
        // One weak member makes the whole convoy weak. The hull must be at about 80 percent: of
        // 1000 points, 800 gives 100 * 10 and passes, 799 gives 99 * 10 and is weak.
        weak = weak || s.m_crew < g_MinCrewByClass[s.Class()] || (s.m_hull / 8) * 10 < s.m_maxHull ||
               s.m_weaponStrength < kWeakWeaponStrength;
        ++members;
        last = m;
    }
    const CShip& M = m_ships[last];
    const RoutePoint at{static_cast<int16_t>(PixelX(M)), static_cast<int16_t>(PixelY(M))};
    // This position changes with the tick and stays the target when none of the branches below
    // finds a better one.
    const BandPosition& fallback = kBandPositions[g_World.GetTick() & 15];
    RoutePoint target{fallback.x, fallback.y};

    if (weak) {
        for (CPirateBand& band : m_bands) {
            if (band.m_homeX != at.x || band.m_homeY != at.y)
                continue;
            // Both unlinks must precede ReturnConvoy, which reuses the convoy's next link for the
            // waiting list and moves the ships off the chart.
            UnlinkConvoy(m_convoyListHead, convoy);
            UnlinkShipChain(leader);
            band.ReturnConvoy(convoy);
            return true;
        }
        // Not at a band's home yet: the convoy heads for the home of the band that holds its
        // leader.
        for (const CPirateBand& band : m_bands) {
            bool holds = false;
            for (uint16_t s : ShipChain(band.m_firstShip, &CShip::m_nextOfOwner))
                holds = holds || s == leader;
            if (holds) {
                target = {band.m_homeX, band.m_homeY};
                break;
            }
        }
    } else if (members > m_bands.size() && members > 3) {
        // A large fleet goes for a league town.
        const CShip& L = m_ships[leader];
        // Picks the league town number n, counted from 0 in town order. Captain 5, day 40 and an
        // odd leader give 5 + 10 + 1 = 16, masked to 0: the first league town. With too few league
        // towns the fallback position stays.
        uint32_t n = ((L.m_captain & 7u) + g_World.m_dayOfYear / 4u + (leader & 1u)) & 15u;
        for (int town = 0; town < kTownCount; ++town) {
            if ((g_Towns[town].m_stateFlags & TSF_LEAGUE) == 0)
                continue;
            if (n-- == 0) {
                target = {g_TownChartPoints[town].harbourX, g_TownChartPoints[town].harbourY};
                break;
            }
        }
        if (target == at)
            target = kFallbackTownTarget;
    } else {
        // It hunts: the first ship at sea outside the towns and the shallows.
        const uint16_t start = M.m_shipsInSight[1] < GetShipCapacity() ? M.m_shipsInSight[1] : m_seaListHead;
        // The start ship is itself the first candidate, so a ship in sight is preferred to the
        // rest of the list.
        for (uint16_t k : ShipChain(start, &CShip::m_nextInList)) {
            const CShip& s = m_ships[k];
            if (s.m_state != kShipStateAtSea)
                continue;
            const RoutePoint p{static_cast<int16_t>(PixelX(s)), static_cast<int16_t>(PixelY(s))};
            if (CSeaRouter::FindTownAtPoint(p).town != kTownCount || InShallowArea(p.x, p.y, true))
                continue;
            target = p;
            break;
        }
    }
    m_ships[leader].SetCourse(kNone8, target.x, target.y, leader);
    const uint16_t first = m_convoys[convoy].m_firstMember;
    // At 1 hull point the first ship makes the convoy count as weak at the next call, which then
    // turns it homeward.
    if (m_ships[leader].m_routeOwned == 0 && leader != first && first < GetShipCapacity())
        m_ships[first].m_hull = 1;
    return false;
}

// Strips the ship of cargo and weapons and arms it anew. A measured strength is written back, so a
// caller arming several ships measures once; with kNone16 as the ship it only measures.
void CFleet::EquipShip(uint16_t ship, int32_t* strength, int mode) {
    if (!strength)
        return;
    if (*strength == -1)
        *strength = MeasureTradersWeaponStrength();
    CShip* s = GetLiveShip(ship);
    if (!s)
        return;
    s->m_armedCrew = 0;
    std::fill(std::begin(s->m_cargo), std::end(s->m_cargo), 0);
    std::fill(std::begin(s->m_avgPrice), std::end(s->m_avgPrice), 0.0f);
    s->m_changeFlags |= SHIP_CHANGED_CARGO;
    s->m_passengerLoads = 0;
    s->m_travellerFlag = 0;
    // The arming below fills only slots that read kSlotEmpty after InitWeaponSlots, so the reset
    // must come before that call.
    std::fill(std::begin(s->m_weaponSlots), std::end(s->m_weaponSlots), kSlotEmpty);
    s->InitWeaponSlots();
    int64_t free = s->UpdateLoad();

    // A strength of 60 gives a budget of 80 in mode 0, 100 in mode 1 and 200 in mode 2.
    int64_t budget = int64_t{*strength} + 40;
    if (mode == 0)
        budget = budget * 4 / 5;
    else if (mode == 2)
        budget *= 2;

    // The heaviest kind: the heavy kinds that some town's weapon smith has finished, each only
    // after the one before it.
    int k = 2;
    for (int kind = 3; kind < kShipWeaponKinds && k == kind - 1; ++kind)
        for (const CTown& town : g_Towns)
            if (town.m_goods.m_shipWeapons[kind] > 0) {
                k = kind;
                break;
            }
    // Steps down to a kind of which four fit the budget; kind 0 is taken even when they do not.
    while (k > 0 && budget < 4 * int64_t{g_WeaponStrength[k]})
        --k;

    int64_t sum = 0;
    bool full = false;
    // Lighter kinds fill what the heavier ones left free. A heavy weapon takes an even slot and
    // the one after it.
    for (int kind = k; kind >= 0 && !full; --kind) {
        const int32_t weight = g_WeaponWeight[kind];
        const bool heavy = IsHeavyWeapon(kind);
        for (int j = 0; j < kWeaponSlotCount && free >= weight; ++j) {
            uint8_t* slots = s->m_weaponSlots;
            if (heavy ? (j % 2 == 0 && slots[j] == kSlotEmpty && slots[j + 1] == kSlotEmpty)
                      : slots[j] == kSlotEmpty) {
                slots[j] = static_cast<uint8_t>(kind);
                if (heavy)
                    slots[j + 1] = kSlotHeavySecondHalf;
                sum += g_WeaponStrength[kind];
                free -= weight;
            }
            // The budget is tested only after each fourth slot, so the sum may end above it.
            if ((j & 3) == 3 && sum > budget) {
                full = true;
                break;
            }
        }
    }

    // The crew varies with the ship's index, not by chance, so the same ship gets the same figure
    // again. A snaikka gets 5 to 6 men, a crayer 8 to 11.
    const int32_t e = ship & 3;
    int32_t crew = 0;
    switch (s->Class()) {
    case SHIP_SNAIKKA: crew = (e * 5 + 50) / 10; break;
    case SHIP_CRAYER: crew = (e * 8 + 88) / 10; break;
    case SHIP_COG: crew = s->GetMaxCrew() * (9 - (ship & 1)) / 10; break;
    default: crew = s->GetMaxCrew() * (10 - e) / 10; break;
    }
    s->m_crew = static_cast<uint16_t>(crew);
    // Each armed man needs 10 units of free capacity: with a crew of 20 and 150 free, 15 are
    // armed.
    s->m_armedCrew =
        static_cast<uint16_t>(int64_t{crew} * 10 < free ? crew : std::max<int64_t>(free / 10, 0));
    // The load is worked out again now that weapons and armed crew are aboard.
    s->UpdateLoad();
}
