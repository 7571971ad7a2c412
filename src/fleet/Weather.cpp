// The weather areas at sea: up to 16 storms and icebergs, each a ship entry in state 19 in the
// sea chain, so that the same neighbourhood walk as for ships finds the ships near it. Every
// 8th tick each area acts on the ships within its reach and runs down its duration.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/CommandParams.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/FleetRules.h"
#include "fleet/RoutePointList.h"
#include "fleet/SeaRouter.h"
#include "fleet/ShipCommands.h"

namespace {

constexpr int32_t kWeatherReach = 36;          // half-width of the box around an area, pixels
constexpr int64_t kWeatherHitDistance2 = 783;  // squared distance within which ships are hit
constexpr int64_t kDetourClearance2 = 1296;    // 36 squared: route points the detour skips
constexpr uint16_t kWeatherPassTicks = 8;      // ticks between two passes
constexpr uint16_t kFadeStep = 4;

// Storms of the weather control's first order wear hulls, those of its second set ships back;
// icebergs wear twice as hard.
enum WeatherKind : uint16_t { kWeatherStorm = 0, kWeatherSetBack = 1, kWeatherIceberg = 2 };

int64_t Distance2(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    const int64_t dx = int64_t{ax} - bx, dy = int64_t{ay} - by;
    return dx * dx + dy * dy;
}

int32_t PixelOf(int32_t fixed) { return fixed >> 16; }

// Steps a moving ship back by whole steps as long as it stays on its pixel: it loses its
// progress within the pixel.
void SetBackWithinPixel(CShip& s) {
    int64_t steps = INT64_MAX;
    auto limit = [&steps](int32_t pos, int32_t step) {
        if (step == 0)
            return;
        const int64_t fraction = int64_t{pos} - (int64_t{PixelOf(pos)} << 16);  // 0..65535
        const int64_t room = step > 0 ? fraction : 65535 - fraction;
        steps = std::min(steps, room / std::abs(int64_t{step}));
    };
    limit(s.m_x, s.m_stepX);
    limit(s.m_y, s.m_stepY);
    if (steps == INT64_MAX)
        return;
    s.m_x = static_cast<int32_t>(s.m_x - steps * s.m_stepX);
    s.m_y = static_cast<int32_t>(s.m_y - steps * s.m_stepY);
}

}  // namespace

CommandResult CmdAddWeather(GameCommand& cmd) {
    const int32_t x = Signed(cmd.p3), y = Signed(cmd.p4);
    if (!IsChartPoint(x, y))
        return Refuse(CommandRefusal::BadParameter);
    return g_Fleet.AddWeatherObject(static_cast<uint16_t>(cmd.p1), static_cast<uint16_t>(cmd.p2), x, y)
               ? kDone
               : Refuse(CommandRefusal::NoRoom);
}

bool CFleet::IsWeatherSlotInUse(int slot) const {
    return slot >= 0 && slot < kWeatherSlotCount && m_weather[slot].m_ship < m_ships.size();
}

bool CFleet::AddWeatherObject(uint16_t kind, uint16_t duration, int32_t x, int32_t y) {
    int k = 0;
    while (k < kWeatherSlotCount && IsWeatherSlotInUse(k))
        ++k;
    if (k == kWeatherSlotCount)
        return false;
    uint16_t index = kNone16;
    CShip* ship = CreateShip(index, static_cast<uint8_t>(k), NEW_SHIP_WEATHER);
    if (!ship)
        return false;
    WeatherSlot& slot = m_weather[k];
    slot.m_kind = kind;
    slot.m_duration = duration;
    slot.m_fade = 0;
    slot.m_ship = index;
    slot.m_x = static_cast<int16_t>(x);
    slot.m_y = static_cast<int16_t>(y);
    ship->m_x = x << 16;
    ship->m_y = y << 16;
    LinkIntoSeaChain(index, kNone16);
    if (Views().navMap->Exists())
        Views().navMap->SetWeatherRedraw();
    return true;
}

void CFleet::HitByWeather(uint16_t ship, uint16_t kind) {
    CShip& s = m_ships[ship];
    CConvoy* convoy = GetLiveConvoy(s.m_convoy);
    if (kind == kWeatherStorm || kind == kWeatherIceberg) {
        const int32_t loss = s.m_maxHull / (kind == kWeatherStorm ? 64 : 32);
        if (!convoy) {
            s.m_hull -= loss;
            s.m_changeFlags |= SHIP_CHANGED_HULL;
            return;
        }
        // Convoy members are spared their last hull point.
        for (uint16_t m : ShipChain(convoy->m_firstMember, &CShip::m_nextInList)) {
            CShip& member = m_ships[m];
            member.m_hull = std::max(member.m_hull - loss, 1);
            member.m_changeFlags |= SHIP_CHANGED_HULL;
        }
    } else if (kind == kWeatherSetBack && (s.m_stepX != 0 || s.m_stepY != 0)) {
        SetBackWithinPixel(s);
        if (convoy)
            for (uint16_t m : ShipChain(convoy->m_firstMember, &CShip::m_nextInList)) {
                m_ships[m].m_x = s.m_x;
                m_ships[m].m_y = s.m_y;
            }
    }
}

void CFleet::WeatherPass() {
    for (int k = 0; k < kWeatherSlotCount; ++k) {
        if (!IsWeatherSlotInUse(k))
            continue;
        WeatherSlot& slot = m_weather[k];
        const uint16_t w = slot.m_ship;
        m_ships[w].m_state = kShipStateWeather;
        const int32_t a = ShipX(w), b = PixelOf(m_ships[w].m_y);

        auto act = [&](uint16_t i) {
            CShip& s = m_ships[i];
            if (s.m_state == kShipStateWeather)
                return;
            const int32_t sx = ShipX(i), sy = PixelOf(s.m_y);
            if (sy < b - kWeatherReach || sy > b + kWeatherReach)
                return;
            if (s.m_captain < GetCaptainCapacity())
                AvoidWeather(i, a, b);
            if (Distance2(sx, sy, a, b) > kWeatherHitDistance2)
                return;
            HitByWeather(i, slot.m_kind);
        };
        // Both ways along the sea chain from the area, until the x distance passes the reach.
        // The walks are bounded by the pool, so a damaged chain that runs in a circle ends too.
        const uint16_t capacity = GetShipCapacity();
        uint16_t i = m_ships[w].m_seaPrev;
        for (uint32_t n = 0; i < capacity && n < capacity && ShipX(i) >= a - kWeatherReach; ++n) {
            act(i);
            i = m_ships[i].m_seaPrev;
        }
        i = m_ships[w].m_seaNext;
        for (uint32_t n = 0; i < capacity && n < capacity && ShipX(i) <= a + kWeatherReach; ++n) {
            act(i);
            i = m_ships[i].m_seaNext;
        }

        if (slot.m_fade != 0) {
            if (slot.m_fade <= kFadeStep) {
                slot.m_fade = 0;
                Views().navMap->SetWeatherRedraw();
            } else {
                slot.m_fade = static_cast<uint16_t>(slot.m_fade - kFadeStep);
            }
        }
        if (slot.m_duration >= kWeatherPassTicks) {
            slot.m_duration = static_cast<uint16_t>(slot.m_duration - kWeatherPassTicks);
            continue;
        }
        // The area ends: its entry goes straight back to the free list, blank as a free entry
        // of a loaded game, so that a running and a reloaded fleet hold the same bytes.
        UnlinkShipChain(w);
        m_ships[w] = CShip();
        ReleaseShipEntry(w);
        slot.m_ship = kNone16;
        if (slot.m_fade != 0)
            Views().navMap->SetWeatherRedraw();
    }
}

void CFleet::AvoidWeather(uint16_t ship, int32_t wx, int32_t wy) {
    CShip& s = m_ships[ship];
    if (!s.m_route || s.m_route->m_points.empty())
        return;
    const std::vector<RoutePoint>& points = s.m_route->m_points;
    const int32_t count = static_cast<int32_t>(points.size());
    const int32_t current = s.m_routeIndex;
    if (current >= count)
        return;
    int32_t exit = current;
    while (exit < count && Distance2(points[exit].x, points[exit].y, wx, wy) <= kDetourClearance2)
        ++exit;
    if (exit == count)
        return;
    // A detour made already for this area is not made again.
    if (s.m_detourMark != 0 && s.m_detourMark < count) {
        const RoutePoint mark = points[s.m_detourMark];
        if (std::abs(mark.x - wx) <= kWeatherReach && std::abs(mark.y - wy) <= kWeatherReach)
            return;
    }
    const RoutePoint here{static_cast<int16_t>(ShipX(ship)), static_cast<int16_t>(PixelOf(s.m_y))};
    const RoutePoint obstacle{static_cast<int16_t>(wx), static_cast<int16_t>(wy)};
    s.m_routeOwned = g_SeaRouter.InsertDetour(s.m_route, obstacle, here, exit, current, s.m_routeOwned);
    if (IsLocalPlayer(s.m_owner))
        Views().navMap->InvalidateShipRoute(ship);
    s.m_stepX = 0;
    s.m_stepY = 0;
    s.m_detourMark = s.m_routeIndex;
}
