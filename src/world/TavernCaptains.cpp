// The captains waiting in a town's tavern: a list through the captains' link words, head in
// the tavern block. Every walk is bounded by the captain pool, so a damaged list (a bad index,
// a circle) ends instead of hanging the town's day.
#include "common/IndexChain.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "world/Town.h"

namespace {
auto TavernList(uint16_t head) {
    return IndexChain(head, g_Fleet.GetCaptainCapacity(),
                      [](uint16_t i) { return g_Fleet.m_captains[i].m_link; });
}

// The captain reserved for the player, else the first free one, among those whose offered
// state is the one asked for; none when no captain fits.
uint16_t FindInList(uint16_t head, uint32_t player, bool offered) {
    uint16_t free = kNone16;
    for (uint16_t index : TavernList(head)) {
        const CCaptain& c = g_Fleet.m_captains[index];
        if (c.IsOfferedInTavern() != offered)
            continue;
        if (c.m_reservedFor == player)
            return index;
        if (c.m_reservedFor == kNone8 && free == kNone16)
            free = index;
    }
    return free;
}
}  // namespace

uint16_t CTown::FindTavernCaptainFor() const {
    return FindInList(m_tavern.captainListHead, CurrentSession().m_currentPlayer, true);
}

uint16_t CTown::FindTavernCaptain(uint32_t player) const {
    return FindInList(m_tavern.captainListHead, player, false);
}

uint16_t CTown::AddTavernCaptain(int kind) {
    const uint16_t index = g_Fleet.CreateCaptain(kind);
    if (CCaptain* c = g_Fleet.GetCaptain(index)) {
        c->m_link = m_tavern.captainListHead;
        m_tavern.captainListHead = index;
    }
    return index;
}

bool CTown::RemoveTavernCaptain(uint16_t captain) {
    uint16_t* link = FindChainLink(
        m_tavern.captainListHead, g_Fleet.GetCaptainCapacity(),
        [](uint16_t i) -> uint16_t& { return g_Fleet.m_captains[i].m_link; },
        [captain](uint16_t i) { return i == captain; });
    if (!link)
        return false;
    CCaptain& c = g_Fleet.m_captains[captain];
    *link = c.m_link;
    c.m_link = kNone16;
    return true;
}

void CTown::PushTavernCaptain(uint16_t& otherHead) {
    CCaptain* c = g_Fleet.GetCaptain(otherHead);
    if (!c)
        return;
    const uint16_t index = otherHead;
    otherHead = c->m_link;
    c->m_link = m_tavern.captainListHead;
    m_tavern.captainListHead = index;
}
