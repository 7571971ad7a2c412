/*
 * Keeps the ship, convoy and captain pools as growing arrays whose unused entries form free lists
 * threaded through the records' own link fields. A take pops the list's head and a release pushes
 * onto it, so the entry freed last is reused first. A head at or beyond the pool's size means the
 * list is empty, and the next take then grows the pool by a block. Clear returns all three pools
 * to that empty state.
 */
#include "fleet/Fleet.h"

#include <cstring>

#include "common/Views.h"
#include "fleet/RoutePointList.h"

CFleet g_Fleet;

namespace {
// Fresh captain and convoy memory starts as 0xFF bytes, as the pools have always had it.
template <typename T> T FilledWithFF() {
    // T must be a plain record that may be overwritten byte by byte, as no member keeps its
    // constructed value.
    T record;
    std::memset(static_cast<void*>(&record), 0xFF, sizeof(record));
    return record;
}
}  // namespace

CFleet::CFleet() = default;

CFleet::~CFleet() { FreeShipRoutes(); }

void CFleet::FreeShipRoutes() {
    for (CShip& ship : m_ships)
        ship.DropRoute();
}

// Routes are dropped while the ship records still exist, because they are reached only through
// them. A head of 0 on an empty pool makes the next take grow it.
void CFleet::Clear(uint16_t nameStart, uint16_t nameSeed) {
    ReleasePirateBands();
    m_captains.clear();
    m_captainFreeHead = 0;
    FreeShipRoutes();
    m_ships.clear();
    m_shipFreeHead = 0;
    m_convoys.clear();
    m_convoyFreeHead = 0;
    m_portListHead = kNone16;
    m_seaListHead = kNone16;
    m_convoyListHead = kNone16;

    m_nameCursor = nameStart;
    // The step always ends up within 15 to 285: a masked seed of 290 becomes 5 and then 155, while
    // 511 becomes 226.
    uint16_t step = nameSeed & 0x1FF;
    if (step > 285)
        step -= 285;
    if (step <= 14)
        step += 150;
    m_nameStep = step;

    m_spareWord = 0xFFFF;
    for (WeatherSlot& slot : m_weather)
        slot.Reset();
    for (uint16_t& count : m_localCounts)
        count = 0;
}

// A released entry stays inside the pool, so the index check alone would still return it.
CShip* CFleet::GetLiveShip(uint32_t index) {
    CShip* ship = GetShip(index);
    return ship && ship->IsLive() ? ship : nullptr;
}

CConvoy* CFleet::GetLiveConvoy(uint32_t index) {
    CConvoy* convoy = GetConvoy(index);
    return convoy && convoy->IsLive() ? convoy : nullptr;
}

uint16_t CFleet::TakeShipEntry() {
    if (m_shipFreeHead >= m_ships.size()) {
        const size_t old = m_ships.size();
        // The cap keeps every index and the capacity itself within 16 bits; ships stop at 65,472
        // entries.
        if (old + kShipGrowth > kNone16)
            return kNone16;
        m_ships.resize(old + kShipGrowth);
        // The last new entry links to the new size, which ends the list: after the first growth
        // entry 63 points to 64.
        for (size_t i = old; i < m_ships.size(); ++i)
            m_ships[i].m_nextInList = static_cast<uint16_t>(i + 1);
        m_shipFreeHead = static_cast<uint16_t>(old);
        // The navigation map's route cache has to cover each ship index before one is handed out.
        Views().navMap->ResizeRouteCache(GetShipCapacity());
    }
    uint16_t index = m_shipFreeHead;
    m_shipFreeHead = m_ships[index].m_nextInList;
    return index;
}

uint16_t CFleet::TakeConvoyEntry() {
    if (m_convoyFreeHead >= m_convoys.size()) {
        const size_t old = m_convoys.size();
        if (old + kConvoyGrowth > kNone16)
            return kNone16;
        m_convoys.resize(old + kConvoyGrowth, FilledWithFF<CConvoy>());
        for (size_t i = old; i < m_convoys.size(); ++i) {
            m_convoys[i].m_next = static_cast<uint16_t>(i + 1);
            m_convoys[i].m_state = kConvoyStateNew;
        }
        m_convoyFreeHead = static_cast<uint16_t>(old);
    }
    uint16_t index = m_convoyFreeHead;
    m_convoyFreeHead = m_convoys[index].m_next;
    return index;
}

uint16_t CFleet::TakeCaptainEntry() {
    if (m_captainFreeHead >= m_captains.size()) {
        const size_t old = m_captains.size();
        if (old + kCaptainGrowth > kNone16)
            return kNone16;
        // The flag is a 0/1 byte: the 0xFF of fresh memory is the 1 a loaded game reads it as,
        // so a running and a loaded fleet hold the same bytes.
        CCaptain fresh = FilledWithFF<CCaptain>();
        fresh.m_flag = 1;
        m_captains.resize(old + kCaptainGrowth, fresh);
        for (size_t i = old; i < m_captains.size(); ++i)
            m_captains[i].m_link = static_cast<uint16_t>(i + 1);
        m_captainFreeHead = static_cast<uint16_t>(old);
    }
    uint16_t index = m_captainFreeHead;
    m_captainFreeHead = m_captains[index].m_link;
    return index;
}

// The caller must not release an entry twice, as that would make the free list circular.
void CFleet::ReleaseShipEntry(uint16_t index) {
    CShip* ship = GetShip(index);
    if (!ship)
        return;
    ship->DropRoute();
    ship->m_state = kShipStateFree;
    ship->m_nextInList = m_shipFreeHead;
    m_shipFreeHead = index;
}

bool CFleet::IsConvoyFree(uint16_t index) const {
    for (uint16_t i : IndexChain(m_convoyFreeHead, static_cast<uint32_t>(m_convoys.size()),
                                 [this](uint16_t k) { return m_convoys[k].m_next; }))
        if (i == index)
            return true;
    return false;
}

bool CFleet::IsCaptainFree(uint16_t index) const {
    for (uint16_t i : IndexChain(m_captainFreeHead, static_cast<uint32_t>(m_captains.size()),
                                 [this](uint16_t k) { return m_captains[k].m_link; }))
        if (i == index)
            return true;
    return false;
}

// The index is copied first, then cleared even when nothing is released.
void CFleet::ReleaseConvoyEntry(uint16_t& index) {
    uint16_t i = index;
    index = kNone16;
    if (i >= m_convoys.size() || IsConvoyFree(i))
        return;
    m_convoys[i].m_state = kConvoyStateFree;
    m_convoys[i].m_next = m_convoyFreeHead;
    m_convoyFreeHead = i;
}

// Release changes only the captain's link and sets no free mark, so walking the free list is what
// detects a second release.
void CFleet::FreeCaptain(uint16_t& index) {
    uint16_t i = index;
    index = kNone16;
    if (i >= m_captains.size() || IsCaptainFree(i))
        return;
    m_captains[i].m_link = m_captainFreeHead;
    m_captainFreeHead = i;
}
