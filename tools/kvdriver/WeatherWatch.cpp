/*
 * Counts weather by comparing each day's weather slots and ice flags with those seen the day
 * before. The constructor records what already exists, so it is not counted as new. Day must run
 * before PrintMonth on the first of a month, and its findings then still go into the month being
 * printed.
 */
#include "WeatherWatch.h"

#include <cstdio>

#include "world/Town.h"
#include "world/World.h"

namespace {
const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int kShownTowns[] = {0, 9, 12, 15};
// Squared reach, compared without a root: offsets 27 and 7 give 729 + 49 = 778, inside; 28 and 0
// give 784, outside.
constexpr int64_t kHitDistance2 = 783;
}  // namespace

WeatherWatch::WeatherWatch() {
    for (int t = 0; t < kTownCount; ++t)
        m_iced[t] = (g_Towns[t].m_stateFlags & TSF_ICE) != 0;
    for (int k = 0; k < CFleet::kWeatherSlotCount; ++k) {
        const WeatherSlot& slot = g_Fleet.m_weather[k];
        if (g_Fleet.IsWeatherSlotInUse(k))
            m_slots[k] = {slot.m_ship, slot.m_duration, slot.m_x, slot.m_y};
    }
}

void WeatherWatch::Day() {
    for (int k = 0; k < CFleet::kWeatherSlotCount; ++k) {
        const WeatherSlot& slot = g_Fleet.m_weather[k];
        SlotSeen& seen = m_slots[k];
        if (!g_Fleet.IsWeatherSlotInUse(k)) {
            // Clearing sets the duration to 0, so a later area with time to run counts as new even
            // at the same place.
            seen = SlotSeen();
            continue;
        }
        // An area's duration only runs down: a longer one, or another place, is a new area.
        const bool fresh = seen.ship != slot.m_ship || seen.x != slot.m_x || seen.y != slot.m_y ||
                           slot.m_duration > seen.duration;
        if (fresh)
            ++(slot.m_kind == 2 ? m_icebergs : m_storms);
        seen = {slot.m_ship, slot.m_duration, slot.m_x, slot.m_y};
        // Ships and convoy leaders at sea within the area's reach.
        for (const CShip& s : g_Fleet.m_ships) {
            if (s.m_state != kShipStateAtSea && s.m_state != kShipStatePirate)
                continue;
            // Ship positions carry 16 fraction bits, dropped here to match the slot's whole units.
            // A ship within two areas adds two ship days.
            const int64_t dx = (s.m_x >> 16) - slot.m_x, dy = (s.m_y >> 16) - slot.m_y;
            m_shipDays += dx * dx + dy * dy <= kHitDistance2;
        }
    }
    for (int t = 0; t < kTownCount; ++t) {
        const bool iced = (g_Towns[t].m_stateFlags & TSF_ICE) != 0;
        // Only the change from open to iced counts, so a harbour that stays frozen adds 1 once.
        m_frozen += iced && !m_iced[t];
        m_iced[t] = iced;
    }
}

void WeatherWatch::PrintMonth() {
    uint32_t areas = 0;
    for (int k = 0; k < CFleet::kWeatherSlotCount; ++k)
        areas += g_Fleet.IsWeatherSlotInUse(k);
    // The month just ended.
    const int month = (g_World.m_month + 11) % 12;
    const uint32_t year = g_World.m_month == 0 ? g_World.m_year - 1u : g_World.m_year;
    std::printf(
        "weather %s %u  storms %u  icebergs %u  harbours frozen %u  ship days in areas %u  areas now %u  "
        "winter levels",
        kMonths[month], year, m_storms, m_icebergs, m_frozen, m_shipDays, areas);
    for (int t : kShownTowns)
        std::printf(" t%d %u", t, g_Towns[t].m_winterValue >> 24);
    std::printf("\n");
    // The sums restart but the remembered slots and ice flags stay, so an area lasting into the
    // next month is not counted again.
    m_storms = m_icebergs = m_frozen = m_shipDays = 0;
}
