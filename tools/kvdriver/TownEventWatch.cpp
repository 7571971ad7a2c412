/*
 * Prints one line per call with counts from the taverns, shipyards, traders, letters and the event
 * queue. They are worked out afresh from the world each time, except for the burnt lots: m_burnt
 * remembers those, so they still count after a fire's record has left the queue.
 */
#include "TownEventWatch.h"

#include <cstdio>

#include "common/IndexChain.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {
constexpr uint8_t kFeastLetter = 36;
}

void TownEventWatch::Day(uint32_t day) {
    uint32_t captains = 0;
    uint32_t qualityLevels = 0;
    double experience = 0.0;
    for (const CTown& town : g_Towns) {
        // Being in the tavern's list is not enough; IsOfferedInTavern decides whether a captain
        // counts.
        const auto tavern = IndexChain(town.m_tavern.captainListHead, g_Fleet.GetCaptainCapacity(),
                                       [](uint16_t i) { return g_Fleet.m_captains[i].m_link; });
        for (uint16_t c : tavern)
            captains += g_Fleet.m_captains[c].IsOfferedInTavern() ? 1 : 0;
        experience += town.m_shipyard.experience;
        // Levels are signed, and zero or negative ones add nothing: 2, -1 and 3 give 5.
        for (int8_t level : town.m_shipyard.qualityLevels)
            qualityLevels += level > 0 ? static_cast<uint32_t>(level) : 0;
    }
    uint64_t sailors = 0;
    // Traders with an index below kTownCount are left out here, while the letters are counted for
    // all traders.
    for (uint16_t t = kTownCount; t < g_World.GetTraderCount(); ++t)
        for (uint8_t offer : g_World.GetTrader(t)->m_townBytes)
            sailors += offer;
    // A feast held leaves its letter with the host.
    uint32_t feastLetters = 0;
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t)
        for (uint16_t l : g_Letters.Chain(g_World.GetTrader(t)->m_firstLetter))
            feastLetters += g_Letters.m_records[l].m_kind == kFeastLetter ? 1 : 0;
    uint32_t feasts = 0;
    uint32_t plagues = 0;
    uint32_t fires = 0;
    for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head)) {
        const EventRecord& record = g_EventQueue.m_records[i];
        if (record.m_type == EREIGNIS_STADTFEST) {
            ++feasts;
        } else if (record.m_type == EREIGNIS_SEUCHEINDERSTADT) {
            ++plagues;
        } else if (record.m_type == EREIGNIS_FEUERINDERSTADT) {
            ++fires;
            // Assigned, not added: a fire seen with 2 and later with 5 counts 5, not 7. The word
            // at 8 is part of the key, so fires that use the same record in turn stay apart when
            // that word differs.
            m_burnt[{i, record.U32(8)}] = record.U16(12);
        }
    }
    // Covers the fires seen so far, while plagues, fires and feasts count only the records now in
    // the queue.
    uint32_t burnt = 0;
    for (const auto& entry : m_burnt)
        burnt += entry.second;
    std::printf(
        "events day %u  captains offered %u  sailors offered %llu  plagues %u  fires %u  lots burnt %u  "
        "shipyard experience %.2f  quality levels %u  feasts waiting %u  feast letters %u\n",
        day, captains, static_cast<unsigned long long>(sailors), plagues, fires, burnt, experience,
        qualityLevels, feasts, feastLetters);
}
