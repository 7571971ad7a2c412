// Ships and captains coming into being and going: new ship entries by kind, the removal of a
// ship from every list that may hold it, new captains, and a new ship's place in its town.
#include "common/IndexChain.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/RoutePointList.h"
#include "fleet/ShipStates.h"
#include "fleet/TownChartPoints.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

// Ships live in one table and are threaded into chains by index: m_nextInList carries the port,
// sea, shipyard, convoy and free lists, m_nextOfOwner the owner's fleet. CreateShip takes a free
// entry, sets state and links by kind, then lets PlaceInTown reset position and voyage. RemoveShip
// undoes those links and hands the entry back last, because the free list reuses m_nextInList.
// ChangeShipOwner moves a ship from one owner chain to another, or passes it to HandShipToPirates.
void CShip::FreeRoute() {
    DropRoute();
    m_routeIndex = 0;
    m_detourMark = 0;
    if (m_owner == CurrentSession().m_currentPlayer)
        Views().navMap->InvalidateShipRoute(GetIndex());
}

// Meant for a fresh entry: convoy, sea links and captain are overwritten, not unlinked or freed,
// so a ship still holding any of them would leave them dangling.
void CShip::PlaceInTown(uint8_t town, uint32_t now) {
    m_convoy = kNone16;
    m_seaPrev = kNone16;
    m_seaNext = kNone16;
    // The harbour table has kTownCount rows; for a number beyond them the position stays as it
    // was.
    if (town < kTownCount) {
        // Positions carry 16 fractional bits, so a harbourX of 100 is stored as 6553600.
        m_x = g_TownChartPoints[town].harbourX * 65536;
        m_y = g_TownChartPoints[town].harbourY * 65536;
    }
    DropRoute();
    m_plannedArrival = 0;
    m_stepX = 0;
    m_stepY = 0;
    m_speedFigure = 0;
    m_routeIndex = 0;
    m_originTown = town;
    m_destTown = town;
    m_currentTown = town;
    m_changeFlags = SHIP_CHANGED_ALL;
    m_chaseTarget = kNone16;
    m_crew = 0;
    m_captain = kNone16;
    m_readiness = 0;
    m_arrivalTick = now;
    m_shipsInSight[0] = kNone16;
    m_shipsInSight[1] = kNone16;
}

// On failure index is kNone16 and the result null. Both arguments are checked before an entry is
// taken, so a refused call uses none up.
CShip* CFleet::CreateShip(uint16_t& index, uint8_t town, int kind) {
    index = kNone16;
    if (kind < NEW_SHIP_UNDER_CONSTRUCTION || kind > NEW_SHIP_WEATHER)
        return nullptr;
    // For weather, town is a slot number with its own limit.
    if (town >= (kind == NEW_SHIP_WEATHER ? kWeatherSlotCount : kTownCount))
        return nullptr;
    const uint16_t i = TakeShipEntry();
    if (i == kNone16)
        return nullptr;
    const uint32_t now = g_World.GetTick();
    CShip& ship = m_ships[i];
    ship.Init(now);
    switch (kind) {
    case NEW_SHIP_UNDER_CONSTRUCTION: {
        ship.m_state = kShipStateUnderConstruction;
        // New hulls join at the tail, so the yard's list keeps building order; in an empty list
        // the head itself takes the index.
        uint16_t& head = g_Towns[town].m_shipyard.constructionList;
        uint16_t last = kNone16;
        for (uint16_t k : ShipChain(head, &CShip::m_nextInList))
            last = k;
        (last == kNone16 ? head : m_ships[last].m_nextInList) = i;
        break;
    }
    case NEW_SHIP_IN_PORT:
        ship.m_state = kShipStateInPort;
        ship.m_nextInList = m_portListHead;
        m_portListHead = i;
        break;
    case NEW_SHIP_LAID_UP:
        ship.m_state = kShipStateLaidUp;
        // Shifts the last decision back by a different amount per entry, so laid-up ships do not
        // all fall due together. With a low byte of 3 and index 5 the tick lies 768 + 1280 = 2048
        // before now. The arithmetic is unsigned and wraps early in a game.
        ship.m_lastDecisionTick = now - (ship.m_lastDecisionTick & 0xFF) * 256 - i * 256u;
        ship.m_nextInList = m_portListHead;
        m_portListHead = i;
        break;
    case NEW_SHIP_PIRATE:
        ship.m_state = kShipStatePirate;
        ship.m_nextInList = kNone16;
        // The low byte of the clock sets how far back the tick goes: at 1000000 it is 64, giving
        // 1000000 - 65536 = 934464.
        ship.m_lastDecisionTick = now - (now & 0xFF) * 1024;
        break;
    default:
        ship.m_state = kShipStateWeather;
        ship.m_convoy = kNone16;
        ship.m_nextOfOwner = kNone16;
        ship.m_nextInList = kNone16;
        break;
    }
    // Runs after the switch without harm, since it leaves m_state, m_nextInList and
    // m_lastDecisionTick alone; it does not set m_finalDest either, hence the next line.
    ship.PlaceInTown(town, now);
    ship.m_finalDest = town;
    index = i;
    return &ship;
}

// Goes by membership of the free list, not by m_state, at the cost of a walk along the list.
bool CFleet::IsShipFree(uint16_t index) const {
    for (uint16_t i : ShipChain(m_shipFreeHead, &CShip::m_nextInList))
        if (i == index)
            return true;
    return false;
}

// The link argument picks which chain is meant. FindChainLink yields the slot that holds the ship,
// be it the head or a predecessor's link, so both cases are one assignment: in 4, 7, 9, removing 7
// writes 9 into the link of 4. A ship not in the chain gives false and changes nothing.
bool CFleet::UnlinkShip(uint16_t& head, uint16_t CShip::*link, uint16_t ship) {
    uint16_t* at = FindChainLink(
        head, GetShipCapacity(), [this, link](uint16_t i) -> uint16_t& { return m_ships[i].*link; },
        [ship](uint16_t i) { return i == ship; });
    if (!at)
        return false;
    *at = m_ships[ship].*link;
    m_ships[ship].*link = kNone16;
    return true;
}

void CFleet::RemoveShip(uint16_t ship) {
    if (ship >= GetShipCapacity())
        return;
    Views().shipSideMenu->OnShipRemoved(ship, kFirstFreeShipState);
    Views().shipList->OnShipStateChanged(ship, kFirstFreeShipState);
    m_ships[ship].FreeRoute();
    if (m_ships[ship].m_captain < GetCaptainCapacity())
        FreeCaptain(m_ships[ship].m_captain);
    m_ships[ship].m_captain = kNone16;
    if (m_ships[ship].m_seaPrev < GetShipCapacity() || m_ships[ship].m_seaNext < GetShipCapacity())
        UnlinkShipChain(ship);
    m_ships[ship].m_seaPrev = kNone16;
    m_ships[ship].m_seaNext = kNone16;
    // An entry already on the free list must not be released twice, which would tie the list into
    // a loop.
    if (IsShipFree(ship))
        return;

    CShip& s = m_ships[ship];
    s.m_state = kShipStateFree;
    if (s.m_owner < g_World.GetTraderCount()) {
        UnlinkShip(g_World.GetTrader(s.m_owner)->m_firstShip, &CShip::m_nextOfOwner, ship);
    } else {
        // A pirate ship's owner is kNone8, which does not tell its band, so the bands are tried in
        // turn.
        for (CPirateBand& band : m_bands)
            if (UnlinkShip(band.m_firstShip, &CShip::m_nextOfOwner, ship))
                break;
    }
    s.m_nextOfOwner = kNone16;

    // The lists share one link field, so the search stops at the first that held the ship; the
    // shipyards are searched when neither port nor sea list did.
    if (!UnlinkShip(m_portListHead, &CShip::m_nextInList, ship) &&
        !UnlinkShip(m_seaListHead, &CShip::m_nextInList, ship)) {
        for (CTown& town : g_Towns)
            if (UnlinkShip(town.m_shipyard.constructionList, &CShip::m_nextInList, ship) ||
                UnlinkShip(town.m_shipyard.repairList, &CShip::m_nextInList, ship))
                break;
    }
    // Needs m_convoy still set, and unlinks first so that the convoy's figures are recomputed
    // without this ship.
    if (CConvoy* convoy = GetConvoy(s.m_convoy)) {
        UnlinkShip(convoy->m_firstMember, &CShip::m_nextInList, ship);
        convoy->UpdateFromMembers();
    }
    s.m_convoy = kNone16;
    ReleaseShipEntry(ship);
}

uint16_t CFleet::CreateCaptain(int kind) {
    const uint16_t index = TakeCaptainEntry();
    if (index == kNone16)
        return kNone16;
    CCaptain& captain = m_captains[index];
    captain.m_link = kNone16;
    captain.InitRandom(index, kind == 0);
    return index;
}

// The two prices are separate, so what the seller earns need not equal what the buyer pays.
// Pirates pay nothing here.
bool CFleet::ChangeShipOwner(uint16_t ship, uint8_t newOwner, int32_t salePrice, int32_t purchasePrice,
                             uint8_t town) {
    CShip* s = GetLiveShip(ship);
    // kNone8 stands for the pirates and must be let past the trader range check.
    const bool toPirates = newOwner == kNone8;
    if (!s || (newOwner >= g_World.GetTraderCount() && !toPirates) || town >= kTownCount)
        return false;
    if (s->m_owner < g_World.GetTraderCount()) {
        CTrader& seller = *g_World.GetTrader(s->m_owner);
        UnlinkShip(seller.m_firstShip, &CShip::m_nextOfOwner, ship);
        seller.Earn(CTrader::ACC_OTHER_INCOME, salePrice);
        s->m_formerOwner = s->m_owner;
    }
    Views().shipSideMenu->OnShipRemoved(ship, s->m_state);
    Views().shipList->OnShipStateChanged(ship, s->m_state);
    if (toPirates) {
        HandShipToPirates(ship, town);
        return true;
    }

    CTrader& buyer = *g_World.GetTrader(newOwner);
    s->m_owner = newOwner;
    s->m_nextOfOwner = buyer.m_firstShip;
    buyer.m_firstShip = ship;
    buyer.Spend(CTrader::ACC_OTHER_EXPENSES, purchasePrice);
    s->m_changeFlags |= SHIP_CHANGED_OWNER | SHIP_CHANGED_STATE | SHIP_CHANGED_TOWN;
    s->m_state = kShipStateInPort;
    s->m_currentTown = s->m_originTown = s->m_destTown = s->m_finalDest = town;
    s->m_tradeBalance = 0;
    s->m_account2 = 0;
    s->m_arrivalTick = g_World.GetTick();
    s->m_flags = 0;
    s->m_homeTown = buyer.m_homeTown;
    s->m_stateTimer = 0;
    return true;
}

// The ship joins the band whose home lies nearest the town's harbour (the first of equals),
// bands made first when there are none, and leaves the town for the band's home.
void CFleet::HandShipToPirates(uint16_t ship, uint8_t town) {
    // Stays 0 when the bands have just been made: the first one takes the ship without comparing
    // distances.
    uint16_t taker = 0;
    if (m_bands.empty()) {
        MakePirateBands(3);
        for (uint32_t b = 0; b < 3; ++b)
            m_bands[b].CreateShip(ship + town + b);
    } else {
        // 64-bit values keep the squared distances from overflowing; squares order the bands as
        // the true distances would, so no root is needed.
        const int64_t hx = g_TownChartPoints[town].harbourX, hy = g_TownChartPoints[town].harbourY;
        int64_t best = -1;
        for (uint16_t b = 0; b < m_bands.size(); ++b) {
            const int64_t dx = m_bands[b].m_homeX - hx, dy = m_bands[b].m_homeY - hy;
            if (best < 0 || dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                taker = b;
            }
        }
    }
    CPirateBand* nearest = &m_bands[taker];
    CShip& s = m_ships[ship];
    s.m_nextOfOwner = nearest->m_firstShip;
    nearest->m_firstShip = ship;
    s.SetCourse(kNone8, nearest->m_homeX, nearest->m_homeY, ship);
    s.m_changeFlags |= SHIP_CHANGED_OWNER;
    s.m_owner = kNone8;
    s.m_state = ShipState::kLeaving;
}

// Slot 0 counts human traders, slot 1 the others; pirate ships are left out because the walk
// follows traders' chains. A human with three ships, one of them sunk and one of the rest with a
// captain, adds 2 to total[0] and 1 to withCaptain[0].
void CFleet::CountShipsWithCaptain(int32_t (&withCaptain)[2], int32_t (&total)[2]) const {
    withCaptain[0] = withCaptain[1] = total[0] = total[1] = 0;
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t) {
        const CTrader& trader = *g_World.GetTrader(t);
        const int kind = trader.IsHuman() ? 0 : 1;
        for (uint16_t i : ShipChain(trader.m_firstShip, &CShip::m_nextOfOwner)) {
            const CShip& s = m_ships[i];
            if (!s.IsLive() || s.m_state == kShipStateSunk)
                continue;
            ++total[kind];
            withCaptain[kind] += s.m_captain < m_captains.size();
        }
    }
}
