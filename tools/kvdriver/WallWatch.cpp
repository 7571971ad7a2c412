/*
 * Prints a monthly snapshot of each town's walls, wells, streets and building slots, read straight
 * from the world with nothing kept between calls.
 */
#include "WallWatch.h"

#include <cstdio>

#include "world/BuildingTypes.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}  // namespace

void WallWatch::Day() {
    if (g_World.m_day != 1)
        return;
    // The line is labelled with the month just ended, months counting from 0: in January 1301, 0 +
    // 11 gives 11, Dec, and the year drops to 1300.
    const int month = (g_World.m_month + 11) % 12;
    const unsigned year = g_World.m_month == 0 ? g_World.m_year - 1u : g_World.m_year;
    for (const CTown& town : g_Towns) {
        unsigned pending = 0, largeWells = 0, slots = 0;
        for ([[maybe_unused]] uint16_t i : LotChain(town, town.m_pendingWallList))
            ++pending;
        for (uint16_t i : LotChain(town, town.m_publicList))
            if (town.m_lots[i].type == BT_LARGE_WELL)
                ++largeWells;
        // 0xFFFF marks a free slot, so the count is of slots in use.
        for (uint16_t s : town.m_constructionSlots)
            if (s != 0xFFFF)
                ++slots;
        std::printf(
            "walls %s %u  town %2u  stage %d  wall size %u  pending %u  towers %u  wells %u  large wells %u  "
            "paved %u of %u  slots %u\n",
            kMonths[month], year, town.m_index, town.GetWallStage(), town.m_wallSize, pending, town.m_towers,
            town.m_wells - 1u, largeWells, town.m_pavedStreetCells, town.m_streetCells, slots);
    }
}
