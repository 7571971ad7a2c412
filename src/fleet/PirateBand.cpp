// The pirate bands: their ships, the convoys waiting at home for repair, the band pass that
// sends them out again and the convoys coming home. The band array itself (made on demand,
// released whole) is the fleet's.
#include <algorithm>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "fleet/BandPositions.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"
#include "world/World.h"

namespace {
// Hull points of damage that keep a waiting convoy home for one more band pass.
constexpr int32_t kRepairPerPass = 1400;
constexpr uint16_t kLongestWait = 254;
// A client's waiting timers only run on, by this much a pass; the host never reads them.
constexpr uint16_t kClientTimerStep = 7500;
// Free places of the outgoing command block the band pass and the homecoming leave to others.
constexpr uint32_t kSailFreeSlots = 4;
constexpr uint32_t kTrainFreeSlots = 10;
constexpr int32_t kReadyToSail = 0x700;
constexpr uint8_t kCogClass = 2;
constexpr int kTopLevel = 2;

bool IsHost() { return CurrentSession().m_role == 0; }

auto WaitingConvoys(const CFleet& fleet, uint16_t head) {
    return IndexChain(head, fleet.GetConvoyCapacity(),
                      [&fleet](uint16_t c) { return fleet.m_convoys[c].m_next; });
}
}  // namespace

uint16_t CPirateBand::GetIndex() const { return static_cast<uint16_t>(this - g_Fleet.m_bands.data()); }

void CPirateBand::Release(CFleet& fleet) {
    // The ships first, so that freeing the waiting convoys finds them in no band list.
    std::vector<uint16_t> ships;
    for (uint16_t s : fleet.ShipChain(m_firstShip, &CShip::m_nextOfOwner))
        ships.push_back(s);
    m_firstShip = kNone16;
    for (uint16_t s : ships) {
        fleet.m_ships[s].m_nextOfOwner = kNone16;
        fleet.m_ships[s].m_hull = 0;
    }
    std::vector<uint16_t> waiting;
    for (uint16_t c : WaitingConvoys(fleet, m_firstWaitingConvoy))
        waiting.push_back(c);
    m_firstWaitingConvoy = kNone16;
    for (uint16_t c : waiting) {
        fleet.m_convoys[c].m_next = kNone16;
        fleet.FreeConvoy(c);
    }
}

void CFleet::ReleasePirateBands() {
    for (CPirateBand& band : m_bands)
        band.Release(*this);
    m_bands.clear();
}

void CFleet::MakePirateBands(uint16_t count) {
    ReleasePirateBands();
    m_bands.resize(count);
}

uint16_t CPirateBand::CreateShip(uint32_t positionSeed) {
    CFleet& fleet = g_Fleet;
    const BandPosition& home = kBandPositions[positionSeed & 15];
    m_homeX = home.x;
    m_homeY = home.y;
    uint16_t index = kNone16;
    if (!fleet.CreateShip(index, 0, NEW_SHIP_PIRATE))
        return kNone16;
    // A band that still has ships keeps them behind the new one.
    fleet.m_ships[index].m_nextOfOwner = m_firstShip;
    m_firstShip = index;
    g_Towns[0].SetNewShipSpecs(index, kCogClass);
    CShip* s = &fleet.m_ships[index];
    s->InitWeaponSlots();
    fleet.GiveShipName(index);
    for (uint8_t& slot : s->m_weaponSlots)
        if (slot == kSlotEmpty)
            slot = 0;
    s->m_nextInList = kNone16;
    s->m_owner = kNone8;
    s->m_homeTown = 0;
    const uint16_t captain = fleet.CreateCaptain(1);
    s = &fleet.m_ships[index];
    s->m_captain = captain;
    s->m_hull = s->m_maxHull;
    s->m_x = m_homeX * 65536;
    s->m_y = m_homeY * 65536;
    std::fill(std::begin(m_spare), std::end(m_spare), 0);
    s->UpdateLoad();
    const uint16_t convoy = fleet.AllocateConvoyFor(m_firstWaitingConvoy, index);
    if (convoy < fleet.GetConvoyCapacity())
        fleet.m_convoys[convoy].m_state = 0;
    // It first waits at home for repair.
    fleet.m_ships[index].m_hull = 1;
    return index;
}

bool CPirateBand::RemoveShip(uint16_t ship) {
    return g_Fleet.UnlinkShip(m_firstShip, &CShip::m_nextOfOwner, ship);
}

int CPirateBand::GetPositionIndex() const {
    for (int i = 0; i < kBandPositionCount; ++i)
        if (m_homeX == kBandPositions[i].x && m_homeY == kBandPositions[i].y)
            return i;
    return kBandPositionCount;
}

// The waiting timers are the host's alone: a client only lets them run on (they wrap), and
// the host sends a convoy out once its timer is at least the wait its damage asks, so that a
// client's save loaded on a host still sends its convoys out. The simulation's digest leaves
// these timers out.
void CPirateBand::Tick() {
    CFleet& fleet = g_Fleet;
    if (!IsHost()) {
        for (uint16_t c : WaitingConvoys(fleet, m_firstWaitingConvoy))
            fleet.m_convoys[c].m_timer = static_cast<uint16_t>(fleet.m_convoys[c].m_timer + kClientTimerStep);
        return;
    }
    int32_t strength = -1;  // measured once, when the first convoy sails
    for (uint16_t c : WaitingConvoys(fleet, m_firstWaitingConvoy)) {
        CConvoy& convoy = fleet.m_convoys[c];
        int32_t damage = 0;
        for (uint16_t m : fleet.ShipChain(convoy.m_firstMember, &CShip::m_nextInList))
            damage = std::max(damage, fleet.m_ships[m].m_maxHull - fleet.m_ships[m].m_hull);
        const int32_t wait = std::min<int32_t>(damage / kRepairPerPass, kLongestWait);
        ++convoy.m_timer;
        if (convoy.m_timer < wait || SessionEvents().FreeCommandSlots() <= kSailFreeSlots)
            continue;
        if (strength == -1)
            fleet.EquipShip(kNone16, &strength, 2);
        PostFromSimulation(
            GameCommand(CMD_PIRATE_BAND_SAIL, GetIndex(), c, static_cast<uint32_t>(strength), 0));
    }
}

bool CPirateBand::TakeConvoy(uint16_t convoy, int32_t strength, uint32_t scrap) {
    CFleet& fleet = g_Fleet;
    if (convoy >= fleet.GetConvoyCapacity() || !fleet.UnlinkConvoy(m_firstWaitingConvoy, convoy))
        return false;
    const uint32_t now = g_World.GetTick();
    const uint16_t leader = fleet.m_convoys[convoy].m_leader;
    std::vector<uint16_t> members;
    for (uint16_t m : fleet.ShipChain(fleet.m_convoys[convoy].m_firstMember, &CShip::m_nextInList))
        members.push_back(m);
    for (uint16_t m : members) {
        CShip* s = &fleet.m_ships[m];
        s->m_x = m_homeX * 65536;
        s->m_y = m_homeY * 65536;
        s->m_readiness = kReadyToSail;
        s->m_state = kShipStatePirate;
        s->m_attackFlag = 0;
        fleet.EquipShip(m, &strength, 1);
        s->m_hull = scrap == 1 ? 0 : s->m_maxHull;
        s->m_owner = kNone8;
        s->m_homeTown = s->m_finalDest = static_cast<uint8_t>(m & 15);
        s->m_heading = 0;
        s->m_convoy = convoy;
        s->m_tradeBalance = 0;
        s->m_account2 = 0;
        s->m_shippedCargoSum = 0.0f;
        s->m_voyageCount = 0;
        s->m_flags = 0;
        if (s->m_routeStop < g_TradeRoutePool.GetCount())
            g_TradeRoutePool.FreeRoute(s->m_routeStop, false);
        s->m_routeStop = kNone16;
        if (m == leader) {
            if (s->m_captain >= fleet.GetCaptainCapacity()) {
                const uint16_t captain = fleet.CreateCaptain(1);
                s = &fleet.m_ships[m];
                s->m_captain = captain;
            }
        } else {
            fleet.FreeCaptain(s->m_captain);
        }
        if (s->m_seaPrev < fleet.GetShipCapacity() || s->m_seaNext < fleet.GetShipCapacity())
            fleet.UnlinkShipChain(m);
        s->m_stepX = s->m_stepY = 0;
        s->m_speedFigure = 0;
        s->m_originTown = 0;
        s->m_destTown = kNone8;
        s->m_currentTown = kNone8;
        s->m_chaseTarget = kNone16;
        s->FreeRoute();
        s->m_stateTimer = 0;
        s->m_arrivalTick = now;
        s->m_plannedArrival = 0x7FFFFFFF;
        s->m_shipsInSight[0] = s->m_shipsInSight[1] = kNone16;
        s->UpdateLoad();
    }
    CConvoy& c = fleet.m_convoys[convoy];
    c.m_owner = kNone8;
    c.m_expeditionChoice[0] = c.m_expeditionChoice[1] = 0;
    c.m_state = kShipStatePirate;
    c.m_flags = CONVOY_PRIVATE;
    c.m_timer = 0;
    c.m_changeFlags = 0xFFFF;
    c.m_currentTown = kNone8;
    c.m_originTown = 0;
    c.m_destTown = kNone8;
    c.m_farX = c.m_farY = 0;
    c.m_expeditionWord = 0;
    c.m_voyageMoney = 0;
    c.UpdateFromMembers();
    fleet.RelinkConvoy(convoy);
    return true;
}

void CPirateBand::ReturnConvoy(uint16_t convoy) {
    CFleet& fleet = g_Fleet;
    if (convoy >= fleet.GetConvoyCapacity())
        return;
    CConvoy& c = fleet.m_convoys[convoy];
    if (c.m_firstMember >= fleet.GetShipCapacity()) {
        fleet.FreeConvoy(convoy);
        return;
    }
    c.m_state = 0;
    c.m_timer = 0;
    if (c.m_leader >= fleet.GetShipCapacity())
        c.SelectLeader();
    const uint16_t leader = fleet.m_convoys[convoy].m_leader;
    for (uint16_t m : fleet.ShipChain(fleet.m_convoys[convoy].m_firstMember, &CShip::m_nextInList)) {
        CShip& s = fleet.m_ships[m];
        s.m_x = s.m_y = 0x7FFFFFFF;  // off the chart while home
        std::fill(std::begin(s.m_cargo), std::end(s.m_cargo), 0);
        std::fill(std::begin(s.m_avgPrice), std::end(s.m_avgPrice), 0.0f);
        if (m != leader) {
            CShip* l = fleet.GetShip(leader);
            if (l && l->m_captain >= fleet.GetCaptainCapacity()) {
                l->m_captain = s.m_captain;
                s.m_captain = kNone16;
            } else {
                fleet.FreeCaptain(s.m_captain);
            }
        }
        if (s.m_level < kTopLevel) {
            ++s.m_level;
            s.InitWeaponSlots();
            s.m_capacity -= kPirateCapacityPerLevel[s.Class()];
        }
    }
    const CShip* l = fleet.GetShip(leader);
    if (IsHost() && SessionEvents().FreeCommandSlots() > kTrainFreeSlots && l &&
        l->m_captain < fleet.GetCaptainCapacity())
        PostFromSimulation(GameCommand(CMD_TRAIN_CAPTAIN, leader, 3, 0, 0));
    CConvoy& home = fleet.m_convoys[convoy];
    home.m_next = m_firstWaitingConvoy;
    m_firstWaitingConvoy = convoy;
}
