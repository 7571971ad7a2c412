// The weather control: where storms and icebergs form, which harbours freeze, and how the
// towns' winter values rise and fall. Every float step is single precision as written, so
// every machine reaches the same winter levels.
#include "fleet/WeatherControl.h"

#include <algorithm>
#include <bit>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/SeaRouter.h"
#include "fleet/TownChartPoints.h"
#include "fleet/WeatherZones.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr int64_t kWeatherSpacing2 = 5000;  // no new area this near an existing one (squared)
constexpr int kStormTries = 5;
constexpr int kIcebergTries = 24;
constexpr uint16_t kStormKindFirstOrder = 0;
constexpr uint16_t kStormKindSecondOrder = 1;
constexpr uint16_t kIcebergKind = 2;
constexpr uint8_t kWinterLevelCap = 4;
// The ice flag, the winter flag and the bit beside them, cleared while no winter lasts.
constexpr uint32_t kWinterFlags = TSF_ICE | TSF_WINTER | 0x4;

// The second order: the roughest zones first, then the middle ones, then the calm ones.
constexpr uint8_t kSecondOrder[kStormZoneCount] = {9, 10, 11, 12, 13, 4, 5, 6, 7, 8, 0, 1, 2, 3};

// Towns whose harbours may freeze: town 9 always in the season, the first list until day 78,
// the second until day 47.
constexpr uint8_t kIceTownAlways = 9;
constexpr uint8_t kIceTownsFirst[] = {13, 4, 17};
constexpr uint8_t kIceTownsSecond[] = {0, 16, 7, 3, 5, 17, 1, 15, 19, 9};

// Duration of a new storm or iceberg: 2560 to 3840 ticks (10 to 15 days).
uint32_t DrawWeatherDuration() {
    return static_cast<uint32_t>(static_cast<int64_t>(g_SimRandom.Next()) * 1280 / 32767 + 2560);
}

// Whether a weather area already lies within the spacing of the chart point.
bool NearWeatherArea(int32_t x, int32_t y) {
    for (int k = 0; k < CFleet::kWeatherSlotCount; ++k) {
        if (!g_Fleet.IsWeatherSlotInUse(k))
            continue;
        const CShip& w = g_Fleet.m_ships[g_Fleet.m_weather[k].m_ship];
        const int64_t dx = int64_t{w.m_x >> 16} - x, dy = int64_t{w.m_y >> 16} - y;
        if (dx * dx + dy * dy < kWeatherSpacing2)
            return true;
    }
    return false;
}

void PostWeather(uint16_t kind, uint32_t duration, int32_t x, int32_t y) {
    PostFromSimulation(
        GameCommand(CMD_ADD_WEATHER, kind, duration, static_cast<uint32_t>(x), static_cast<uint32_t>(y)));
}

// A harbour not yet ice-bound freezes with the chance of `below` in 1024. The ice period drawn
// is always 7 days; the command takes the tick at which the ice ends.
void MaybeFreeze(uint8_t town, uint32_t below) {
    if (g_Towns[town].m_stateFlags & TSF_ICE)
        return;
    if (static_cast<uint32_t>(g_SimRandom.Next() & 1023) >= below)
        return;
    uint32_t days = static_cast<uint32_t>(g_SimRandom.Next() - 3) & 7;
    days = std::max(days, kHarbourIceDays);
    PostFromSimulation(GameCommand(CMD_FREEZE_HARBOUR, town, g_World.GetTick() + days * kTicksPerDay));
}

uint32_t FloatBits(float f) { return std::bit_cast<uint32_t>(f); }

uint8_t WinterLevel(uint32_t value) { return static_cast<uint8_t>(value >> 24); }

}  // namespace

bool StormUsesFirstOrder(uint32_t dayOfYear) {
    const float f = static_cast<float>(dayOfYear) * 0.11111111f;
    return (FloatBits(f) & 0xF0u) != 0;
}

void RunStorm(CEventQueue& /*queue*/) {
    const int k = g_SimRandom.Below(kStormZoneCount);
    const bool first = StormUsesFirstOrder(g_World.m_dayOfYear);
    // The chance goes by the position in the order, in steps the two orders draw differently.
    float chance = 1.0f;
    if (first)
        chance = k <= 3 ? 0.6f : k <= 8 ? 0.8f : 1.0f;
    else
        chance = k <= 4 ? 0.6f : k <= 9 ? 0.8f : 1.0f;
    if (static_cast<float>(g_SimRandom.Next()) > chance * 32767.0f)
        return;
    const uint32_t duration = DrawWeatherDuration();
    const StormZone& zone = kStormZones[first ? k : kSecondOrder[k]];
    for (int tries = 0; tries < kStormTries; ++tries) {
        const int32_t cx = zone.x + g_SimRandom.Next() * zone.dx / 32768;
        const int32_t cy = zone.y + g_SimRandom.Next() * zone.dy / 32768;
        const RoutePoint p = CSeaRouter::CellToMap({cx, cy});
        if (g_SeaRouter.IsWater(p.x - 68, p.y - 68) && !NearWeatherArea(p.x, p.y)) {
            PostWeather(first ? kStormKindFirstOrder : kStormKindSecondOrder, duration, p.x, p.y);
            return;
        }
    }
}

void RunIcebergs(CEventQueue& /*queue*/) {
    const int32_t day = g_World.m_dayOfYear;
    for (const IcebergZone& zone : kIcebergZones) {
        if (int64_t{zone.weight} * 32767 < int64_t{g_SimRandom.Next()} * 1024)
            continue;
        if (day > zone.closedFrom && day < zone.closedTo)
            return;
        bool placed = false;
        for (int tries = 0; tries < kIcebergTries && !placed; ++tries) {
            const int32_t x = 3 * zone.x + 3 * g_SimRandom.Next() * zone.dx / 32768;
            const int32_t y = 3 * zone.y + 3 * g_SimRandom.Next() * zone.dy / 32768;
            if (g_SeaRouter.IsWater(x, y) && !NearWeatherArea(x + 68, y + 68)) {
                PostWeather(kIcebergKind, DrawWeatherDuration(), x + 68, y + 68);
                placed = true;
            }
        }
        if (!placed)
            return;
    }
}

void RunHarbourIce(CEventQueue& /*queue*/) {
    const uint32_t day = g_World.m_dayOfYear;
    if (day > 78 && day < 330)
        return;
    MaybeFreeze(kIceTownAlways, 2);
    if (day <= 78)
        for (uint8_t town : kIceTownsFirst)
            MaybeFreeze(town, 3);
    if (day <= 47)
        for (uint8_t town : kIceTownsSecond)
            MaybeFreeze(town, 3);
}

void RunWinter(CEventQueue& /*queue*/) {
    ILightningView& view = *Views().townView;
    const int shown = view.ShownTown();
    const bool showsTown = shown >= 0 && shown < kTownCount;
    const uint8_t before = showsTown ? WinterLevel(g_Towns[shown].m_winterValue) : 0;

    const uint32_t day = g_World.m_dayOfYear;
    const uint32_t now = g_World.GetTick();
    const uint32_t year = g_World.m_year;
    // The freezing's two factors of the day, from the float bit patterns of year / 1987 and
    // day of the month / 57.
    const uint32_t r1 = (FloatBits(static_cast<float>(year) / 1987.0f) & 1023) + 489;
    const uint32_t r2 = (FloatBits(static_cast<float>(g_World.m_day) / 57.0f) & 1023) + 512;
    for (int i = 0; i < kTownCount; ++i) {
        CTown& town = g_Towns[i];
        const int64_t x = g_TownChartPoints[i].harbourX, y = g_TownChartPoints[i].harbourY;
        if (day < 110) {
            const int64_t thaw = (3000 - x) * ((day + static_cast<uint32_t>(i)) & 7) * (now & 255) +
                                 (y + 2000) * ((year + 10 * day) >> 1);
            town.m_winterValue =
                static_cast<uint32_t>(std::max<int64_t>(int64_t{town.m_winterValue} - thaw, 0));
        } else if (day < 200) {
            town.m_winterValue = 0;
            town.m_stateFlags &= ~kWinterFlags;
        } else {
            uint32_t w = town.m_winterValue + static_cast<uint32_t>(3000 - y) * r2 +
                         static_cast<uint32_t>(x + 500) * r1;
            if (WinterLevel(w) > kWinterLevelCap)
                w = (w & 0x00FFFFFFu) | uint32_t{kWinterLevelCap} << 24;
            town.m_winterValue = w;
        }
    }
    if (showsTown && WinterLevel(g_Towns[shown].m_winterValue) != before)
        view.SetWinterLevel(WinterLevel(g_Towns[shown].m_winterValue));
}
