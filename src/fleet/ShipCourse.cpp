// A ship's course and movement: setting a course, the per-tick step along the route, the step
// vector and heading of a leg, the speed from class, load and hull, travel times, and the
// small operations around leaving, cancelling, sharing and repairing a route.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/RoutePointList.h"
#include "fleet/SeaRouter.h"
#include "fleet/TownChartPoints.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

// Indexed by Class(). GetSpeed scales these down by load and hull: an empty, undamaged ship of the
// first class makes 635 * 256 >> 10 = 158. GetTravelDays uses only their ratio to 635.
const int32_t g_ShipClassSpeed[4] = {635, 693, 520, 578};
const int32_t g_MinCrewByClass[4] = {5, 8, 10, 12};

// The row is the town left and the column the town sailed to; the two directions may differ
// slightly (0 to 5 is 29, 5 to 0 is 28). GetTravelDays reads an entry as sixteenths of a day.
const uint8_t g_TownTravelTable[kTownCount][kTownCount] = {
    {0, 17, 41, 73, 54, 29, 4, 74, 57, 94, 27, 18, 66, 48, 85, 89, 94, 40, 60, 74},
    {17, 0, 37, 78, 49, 19, 14, 79, 54, 90, 33, 19, 71, 52, 90, 95, 100, 30, 56, 80},
    {41, 38, 0, 84, 20, 32, 37, 85, 16, 55, 39, 24, 77, 57, 96, 100, 105, 42, 21, 85},
    {73, 78, 84, 0, 98, 83, 73, 9, 100, 138, 47, 60, 64, 55, 31, 40, 40, 94, 104, 48},
    {54, 49, 20, 98, 0, 40, 51, 99, 28, 59, 53, 38, 91, 71, 110, 114, 119, 50, 25, 99},
    {28, 19, 32, 83, 40, 0, 26, 84, 48, 81, 38, 23, 76, 57, 95, 99, 104, 11, 47, 84},
    {4, 14, 38, 73, 51, 26, 0, 73, 54, 91, 27, 16, 66, 48, 85, 89, 94, 36, 57, 74},
    {74, 79, 85, 9, 99, 84, 73, 0, 101, 139, 48, 60, 64, 55, 30, 39, 39, 94, 105, 47},
    {57, 54, 16, 100, 28, 47, 54, 101, 0, 51, 56, 40, 93, 74, 112, 117, 122, 58, 18, 102},
    {94, 90, 55, 138, 59, 81, 91, 138, 51, 0, 93, 78, 131, 111, 150, 154, 159, 91, 35, 139},
    {27, 33, 39, 47, 53, 38, 27, 47, 56, 93, 0, 15, 40, 23, 59, 63, 68, 49, 59, 48},
    {18, 19, 24, 60, 38, 23, 16, 60, 41, 78, 15, 0, 53, 33, 72, 76, 81, 34, 44, 61},
    {66, 71, 77, 64, 91, 76, 66, 64, 93, 131, 40, 53, 0, 38, 72, 74, 82, 87, 97, 44},
    {48, 52, 57, 55, 71, 57, 48, 55, 74, 111, 23, 33, 38, 0, 67, 71, 76, 67, 77, 51},
    {85, 91, 96, 31, 110, 95, 85, 30, 112, 150, 59, 72, 72, 67, 0, 13, 20, 106, 116, 39},
    {89, 95, 100, 40, 114, 99, 89, 39, 117, 154, 63, 76, 74, 71, 13, 0, 31, 110, 120, 38},
    {94, 100, 105, 40, 119, 105, 94, 39, 122, 159, 68, 81, 82, 76, 20, 31, 0, 115, 125, 52},
    {40, 30, 42, 93, 50, 11, 36, 94, 58, 91, 49, 34, 87, 67, 106, 110, 115, 0, 57, 95},
    {60, 56, 21, 104, 25, 47, 57, 104, 18, 35, 59, 44, 97, 77, 116, 120, 125, 57, 0, 105},
    {74, 80, 85, 48, 99, 85, 74, 47, 102, 139, 48, 61, 44, 51, 39, 39, 52, 95, 105, 0},
};

namespace {

// Fraction of a pixel's middle. SetStep counts on a leg starting here: its rounding then puts the
// last step inside the target pixel whichever way the ship sails.
constexpr int32_t kMidPixel = 0x7FFF;
constexpr int32_t kLoadFactorFull = 4096;
constexpr uint32_t kSailCommandFreeSlots = 5;

RoutePoint Harbour(int town) { return {g_TownChartPoints[town].harbourX, g_TownChartPoints[town].harbourY}; }

// The shift rounds down rather than toward zero, so a ship a fraction left of or above the chart
// reads -1 and IsOffChart notices it.
int32_t PixelPart(int32_t fixed) { return fixed >> 16; }
int32_t WithFraction(int32_t fixed, int32_t fraction) {
    return static_cast<int32_t>((static_cast<uint32_t>(fixed) & 0xFFFF0000u) |
                                static_cast<uint32_t>(fraction));
}

bool IsLocalPlayer(uint8_t owner) { return owner == CurrentSession().m_currentPlayer; }

void TellChart(uint8_t owner, uint16_t ship) {
    if (IsLocalPlayer(owner))
        Views().navMap->InvalidateShipRoute(ship);
}

// C++ division cuts toward zero, but StepsOnPixel needs rounding down: -7 / 2 must give -4, not
// -3.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The steps k (16.16 position p, step s != 0) at which the integer part of p + k*s is r.
void StepsOnPixel(int64_t p, int64_t s, int64_t r, int64_t& lo, int64_t& hi) {
    // Pixel r covers the positions r * 65536 to r * 65536 + 65535. With p = 32767, s = 20000 and r
    // = 1 the distances are 32769 and 98304, so steps 2 to 4 lie on the pixel. The double minus
    // turns FloorDiv into rounding up for the lower bound. When no step hits the pixel, lo ends up
    // above hi.
    const int64_t first = r * 65536 - p, last = r * 65536 + 65535 - p;
    if (s > 0) {
        lo = -FloorDiv(-first, s);
        hi = FloorDiv(last, s);
    } else {
        // With a negative step the upper edge of the pixel is met first, so the two ends change
        // places.
        lo = -FloorDiv(-last, s);
        hi = FloorDiv(first, s);
    }
}

// The far edges themselves, kChartWidth and kChartHeight, still count as on the chart.
bool IsOffChart(int32_t x, int32_t y) { return x < 0 || x > kChartWidth || y < 0 || y > kChartHeight; }

}  // namespace

// Fixed-point product of three factors. A full load takes 614 of 4096, about 15 percent. For the
// first class, fully loaded and undamaged: 3482 * 635 >> 12 = 539, then 539 * 256 >> 10 = 134,
// against 158 when empty.
uint32_t CShip::GetSpeed() const {
    // A ship not yet fitted out (capacity 0) sails as if empty, and a load far past the
    // capacity as a full stop of the load factor; the hull factor needs a maximum hull.
    int64_t loadFactor = m_capacity != 0 ? int64_t{m_cargoLoad} * 614 / m_capacity : 0;
    // Without the cap the difference below could go negative and wrap to a huge unsigned speed. At
    // the cap the base is 0.
    loadFactor = std::min<int64_t>(loadFactor, kLoadFactorFull);
    const uint32_t base = static_cast<uint32_t>(kLoadFactorFull - loadFactor) *
                              static_cast<uint32_t>(g_ShipClassSpeed[Class()]) >>
                          12;
    // Wear counts only between 30 and 70 percent of the hull: 0.3 * 130 + 165 = 204 and 0.7 * 130
    // + 165 = 256. Even the worst hull keeps about four fifths of the speed.
    int64_t hullFactor = m_maxHull > 0 ? int64_t{m_hull} * 130 / m_maxHull + 165 : 204;
    hullFactor = std::clamp<int64_t>(hullFactor, 204, 256);
    const uint32_t speed = base * static_cast<uint32_t>(hullFactor) >> 10;
    // GetRouteTravelTime divides by the result, so it must not be 0.
    return std::max<uint32_t>(speed, 1);
}

// Splits the way to the target into a whole number of equal ticks and picks the heading. Speed 128
// is one pixel a tick. The caller sets both fractions to kMidPixel first, since MoveStep
// recognises a route point only when the ship stands on its exact pixel.
void CShip::SetStep(uint32_t speed, int32_t targetX, int32_t targetY) {
    const int32_t dx = targetX - PixelPart(m_x);
    const int32_t dy = targetY - PixelPart(m_y);
    const double s = static_cast<double>(std::max<uint32_t>(speed, 1));
    const int64_t legs =
        1 + static_cast<int64_t>(128.0 *
                                 std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy) / s);
    auto step = [legs](int32_t d) -> int32_t {
        if (d == 0)
            return 0;
        // The extra half pixel makes up for cutting the quotient. For 100 pixels at speed 158
        // there are 82 legs and a step of 6586368 / 82 = 80321; from fraction 32767 the ship ends
        // at 6619089, still on pixel 100. An axis with no distance gets step 0, or this half pixel
        // would make it drift.
        const int64_t scaled = int64_t{d} * 65536 + (d > 0 ? 0x8000 : -0x7FFF);
        return static_cast<int32_t>(scaled / legs);
    };
    m_stepX = step(dx);
    m_stepY = step(dy);

    const uint64_t ax = static_cast<uint64_t>(std::llabs(m_stepX));
    const uint64_t ay = static_cast<uint64_t>(std::llabs(m_stepY));
    int base;
    uint64_t a, b;
    // Headings run in sixteenths of a circle: 1 is left, 5 up, 9 right, 13 down. Each quadrant
    // adds 0 to 4 to its base, with a being the axis the quadrant starts from and b the one it
    // ends on.
    if (m_stepX <= 0 && m_stepY <= 0) {
        base = 1, a = ax, b = ay;
    } else if (m_stepX > 0 && m_stepY <= 0) {
        base = 5, a = ay, b = ax;
    } else if (m_stepX > 0) {
        base = 9, a = ax, b = ay;
    } else {
        base = 13, a = ay, b = ax;
    }
    int add;
    // The smaller step over the larger is compared with about 0.589 and 0.196 in 16-bit fixed
    // point, avoiding division by a zero step. Steps (300, 100) give base 9 and a ratio of 0.33,
    // so add is 1 and the heading 10.
    if (a > b)
        add = b * 65536 > a * 38604 ? 2 : (b * 65536 > a * 12868 ? 1 : 0);
    else
        add = a * 65536 > b * 38604 ? 2 : (a * 65536 > b * 12868 ? 3 : 4);
    m_heading = static_cast<uint8_t>((base + add) & 15);
}

// Ticks for the whole route from its first point, whatever m_routeIndex says, at the present load
// and hull. The length is estimated without a root as 16 * longer + 7 * shorter side, so a leg of
// 30 by 40 counts 850 instead of 800. Times 8 this matches the 128 per pixel of SetStep.
uint32_t CShip::GetRouteTravelTime(const RoutePointList* route) const {
    if (!route)
        return 0;
    uint32_t sum = 0;
    for (size_t k = 1; k < route->m_points.size(); ++k) {
        const uint32_t dx = static_cast<uint32_t>(std::abs(route->m_points[k].x - route->m_points[k - 1].x));
        const uint32_t dy = static_cast<uint32_t>(std::abs(route->m_points[k].y - route->m_points[k - 1].y));
        sum += 16 * std::max(dx, dy) + 7 * std::min(dx, dy);
    }
    return sum * 8 / GetSpeed();
}

uint32_t CShip::GetTravelDays(uint8_t town) const {
    // At sea (current town 255) there is no row to read.
    if (m_currentTown >= kTownCount || town >= kTownCount)
        return 1;
    // In 256ths of a day, rounded up at the end. An entry of 41 gives 656, hence 3 days; at class
    // speed 520 it becomes 801, hence 4 days. The result is at least 1, even for the town the ship
    // lies in.
    uint32_t q = g_TownTravelTable[m_currentTown][town] * 16u;
    if (Class() != SHIP_SNAIKKA)
        q = q * 635 / static_cast<uint32_t>(g_ShipClassSpeed[Class()]);
    return q > 0 ? (q + 255) / 256 : 1;
}

// Replaces the current route by a new one from the ship's own pixel. The step stays 0 and the
// index 0: when the route begins at that pixel, the next MoveStep finds the ship on point 0 and
// sets up the first real leg there.
void CShip::SetCourse(uint32_t destination, int32_t x, int32_t y, uint16_t ship) {
    // Any destination that is no town sails to the free point (x, y).
    RoutePoint target{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    if (destination < kTownCount)
        target = Harbour(static_cast<int>(destination));
    m_destTown = static_cast<uint8_t>(std::min<uint32_t>(destination, kNone8));
    RoutePointList request;
    request.m_points = {{static_cast<int16_t>(PixelPart(m_x)), static_cast<int16_t>(PixelPart(m_y))}, target};
    m_x = WithFraction(m_x, kMidPixel);
    m_y = WithFraction(m_y, kMidPixel);
    m_routeIndex = 0;
    m_detourMark = 0;
    m_stepX = 0;
    m_stepY = 0;
    // The old list has to go before BuildRoute puts a new one into m_route. The returned flag
    // tells whether the ship has the list to itself, which CopyRouteFrom relies on.
    DropRoute();
    m_routeOwned = g_SeaRouter.BuildRoute(request, m_route);
    m_plannedArrival = static_cast<int32_t>(g_World.GetTick() + GetRouteTravelTime(m_route));
    TellChart(m_owner, ship);
}

// One tick at sea. False means the voyage is over: the hull is used up, or the ship reached a
// town, to dock or to attack it. True means the ship stays at sea, also when it lies still without
// a route.
bool CShip::MoveStep(uint16_t ship) {
    const uint32_t tick = g_World.GetTick();
    // Owners numbered below kTownCount lose 3 hull points in 128 ticks, the others 32.
    if (m_owner < kTownCount) {
        const uint32_t t = tick & 127;
        if (t == 40 || t == 80 || t == 120)
            --m_hull;
    } else if ((tick & 3) == 0) {
        --m_hull;
    }
    if (m_hull <= 0)
        return false;

    if (!m_route) {
        const CTrader* trader = m_owner < g_World.GetTraderCount() ? g_World.GetTrader(m_owner) : nullptr;
        if (trader && !trader->IsHuman()) {
            m_attackFlag = 0;
            // The XOR gives a ship one tick in 64 of its own (ship 5 acts at ticks 5, 69, 133), so
            // ships without a route don't all post at once. The course goes out as a command
            // instead of being set here, and only while more than kSailCommandFreeSlots slots are
            // free.
            if (((ship ^ tick) & 63) == 0 && CurrentSession().m_role == 0 &&
                SessionEvents().FreeCommandSlots() > kSailCommandFreeSlots) {
                const uint8_t town = m_destTown < kTownCount ? m_destTown : trader->m_homeTown % kTownCount;
                const RoutePoint harbour = Harbour(town);
                SessionEvents().PostFromSimulation(GameCommand(CMD_SHIP_SAIL_TO, ship, town,
                                                               static_cast<uint32_t>(harbour.x),
                                                               static_cast<uint32_t>(harbour.y)));
            }
        }
        return true;
    }

    m_x += m_stepX;
    m_y += m_stepY;
    const int32_t px = PixelPart(m_x), py = PixelPart(m_y);
    // A ship that missed its point and sailed off the chart gets a new course from inside it.
    if ((m_stepX != 0 || m_stepY != 0) && IsOffChart(px, py)) {
        RestartCourse(ship);
        return true;
    }
    const int32_t count = m_route->Count();
    if (m_routeIndex >= count)
        return true;
    // Mark 0 stands for none. The mark lapses once the ship is more than 72 pixels away from it on
    // either axis.
    if (m_detourMark != 0 && m_detourMark < count) {
        const RoutePoint mark = m_route->m_points[m_detourMark];
        if (std::abs(mark.x - px) > 72 || std::abs(mark.y - py) > 72)
            m_detourMark = 0;
    }
    const RoutePoint target = m_route->m_points[m_routeIndex];
    if (px != target.x || py != target.y)
        return true;

    ++m_routeIndex;
    if (m_routeIndex < count) {
        // Drop what is left of the old leg's fraction; carried over, it could push the end of the
        // next leg off its pixel.
        m_x = WithFraction(m_x, kMidPixel);
        m_y = WithFraction(m_y, kMidPixel);
        const uint32_t s = GetSpeed();
        const RoutePoint next = m_route->m_points[m_routeIndex];
        SetStep(s, next.x, next.y);
        if ((static_cast<uint32_t>(m_speedFigure) ^ s) & ~0xFu)
            m_changeFlags |= SHIP_CHANGED_MOVEMENT;
        m_speedFigure = static_cast<int32_t>(s * 64 / 115 + 4);
        return true;
    }

    m_changeFlags |= SHIP_CHANGED_MOVEMENT;
    m_stepX = 0;
    m_stepY = 0;
    m_speedFigure = 0;
    const TownAtPoint at = CSeaRouter::FindTownAtPoint({static_cast<int16_t>(px), static_cast<int16_t>(py)});
    if (at.town < kTownCount) {
        m_changeFlags |= SHIP_CHANGED_TOWN | SHIP_CHANGED_STATE;
        // Reaching a town with the attack flag set opens the attack only if the route had more
        // than one point. A route of a single point means no way was made, so the ship forgets
        // town and destination and stays at sea.
        if (m_attackFlag) {
            if (count > 1) {
                m_state = kShipStateAttackingTown;
                m_currentTown = static_cast<uint8_t>(at.town);
                return false;
            }
            m_currentTown = kNone8;
            m_destTown = kNone8;
            return true;
        }
        m_x = at.point.x * 65536;
        m_y = at.point.y * 65536;
        m_currentTown = static_cast<uint8_t>(at.town);
        return false;
    }
    // End of the route in open water. Without a route the next MoveStep takes the branch at the
    // top, where a ship of a computer trader asks for a new course; a human owner is told instead.
    DropRoute();
    m_plannedArrival = 0;
    TellChart(m_owner, ship);
    m_changeFlags |= SHIP_CHANGED_TOWN;
    const CTrader* trader = m_owner < g_World.GetTraderCount() ? g_World.GetTrader(m_owner) : nullptr;
    if (trader && trader->IsHuman())
        SessionEvents().InterruptForEvent(m_owner, 0, static_cast<uint32_t>(px), static_cast<uint32_t>(py), 8,
                                          ship);
    return true;
}

// Must run while m_currentTown still names the port, since origin and start point come from it;
// PutShipToSea clears it only afterwards. A route already set is kept, and one is built only when
// there is none and the destination is a town.
void CShip::PrepareDeparture() {
    m_stepX = 0;
    m_stepY = 0;
    m_originTown = m_currentTown;
    if (m_currentTown < kTownCount) {
        const RoutePoint harbour = Harbour(m_currentTown);
        m_x = harbour.x * 65536;
        m_y = harbour.y * 65536;
        if (!m_route && m_destTown < kTownCount) {
            RoutePointList request;
            request.m_points = {harbour, Harbour(m_destTown)};
            m_routeOwned = g_SeaRouter.BuildRoute(request, m_route);
            m_plannedArrival = static_cast<int32_t>(g_World.GetTick() + GetRouteTravelTime(m_route));
        }
    }
    m_routeIndex = 0;
    m_detourMark = 0;
    m_heading = m_heading < 8 ? static_cast<uint8_t>((m_heading - 4) & 7) : 2;
}

// Takes the first valid town of current, origin and destination, and town 0 if none is.
void CShip::SnapToTown() {
    uint8_t town = m_currentTown;
    if (town >= kTownCount)
        town = m_originTown;
    if (town >= kTownCount)
        town = m_destTown;
    if (town >= kTownCount)
        town = 0;
    m_x = Harbour(town).x * 65536;
    m_y = Harbour(town).y * 65536;
}

// The ship stays on its pixel, with the fraction cleared. In port the destination becomes the town
// it lies in, which DecideInPort reads as just arrived rather than about to leave; at sea it
// becomes no town.
void CShip::CancelVoyage(uint16_t ship) {
    DropRoute();
    m_plannedArrival = 0;
    TellChart(m_owner, ship);
    m_changeFlags |= SHIP_CHANGED_MOVEMENT | SHIP_CHANGED_STATE | SHIP_CHANGED_TOWN;
    m_x = WithFraction(m_x, 0);
    m_y = WithFraction(m_y, 0);
    m_stepX = 0;
    m_stepY = 0;
    m_speedFigure = 0;
    m_routeIndex = 0;
    m_detourMark = 0;
    m_destTown = m_currentTown;
}

// Does nothing if this ship has a route or the other has none. Position and step come along
// because a step fits only the place it was worked out for. An owned list is copied, so that each
// ship can drop its own; an unowned one is shared. Destination and planned arrival are not taken
// over.
void CShip::CopyRouteFrom(const CShip& other) {
    if (m_route || !other.m_route)
        return;
    m_x = other.m_x;
    m_y = other.m_y;
    m_stepX = other.m_stepX;
    m_stepY = other.m_stepY;
    m_speedFigure = other.m_speedFigure;
    m_routeIndex = other.m_routeIndex;
    m_detourMark = other.m_detourMark;
    if (other.m_routeOwned) {
        m_route = new RoutePointList(*other.m_route);
        m_routeOwned = 1;
    } else {
        m_route = other.m_route;
        m_routeOwned = 0;
    }
}

// Tests whether the stored step still leads onto the next route point and plots a new course if
// not. MoveStep waits for the exact pixel, so a step that passes beside it would carry the ship on
// until it left the chart.
void CShip::RepairRouteAfterLoad(uint16_t ship) {
    if (!m_route)
        return;
    const int32_t count = m_route->Count();
    if (m_routeIndex < count) {
        const RoutePoint r = m_route->m_points[m_routeIndex];
        const int32_t px = PixelPart(m_x), py = PixelPart(m_y);
        bool consistent;
        if (m_stepX == 0 && m_stepY == 0) {
            consistent = px == r.x && py == r.y;
        } else if (m_stepX == 0) {
            consistent = px == r.x && (m_stepY > 0 ? r.y > py : r.y < py);
        } else if (m_stepY == 0) {
            consistent = py == r.y && (m_stepX > 0 ? r.x > px : r.x < px);
        } else {
            // Some k in the window puts the ship on R's pixel: the steps on R's column and
            // on its row overlap inside the window.
            const int64_t kx = (int64_t{r.x} * 65536 - m_x) / m_stepX;
            const int64_t ky = (int64_t{r.y} * 65536 - m_y) / m_stepY;
            int64_t lo = std::max<int64_t>(0, std::min(kx, ky)), hi = std::max(kx, ky) + 2;
            int64_t xlo, xhi, ylo, yhi;
            StepsOnPixel(m_x, m_stepX, r.x, xlo, xhi);
            StepsOnPixel(m_y, m_stepY, r.y, ylo, yhi);
            lo = std::max({lo, xlo, ylo});
            hi = std::min({hi, xhi, yhi});
            consistent = lo <= hi;
        }
        if (consistent)
            return;
    }
    RestartCourse(ship);
}

void CShip::RestartCourse(uint16_t ship) {
    if (!m_route)
        return;
    // The ship is taken out of the chain before its position changes and linked in again at the
    // new one.
    if (IsOffChart(PixelPart(m_x), PixelPart(m_y))) {
        g_Fleet.UnlinkShipChain(ship);
        m_x = 100 * 65536;
        m_y = 100 * 65536;
        g_Fleet.LinkIntoSeaChain(ship, kNone16);
    }
    if (m_destTown < kTownCount) {
        SetCourse(m_destTown, 0, 0, ship);
    } else if (m_route->Count() > 0) {
        // Copied by value, because SetCourse drops the list that holds the point.
        const RoutePoint last = m_route->m_points.back();
        SetCourse(kNone8, last.x, last.y, ship);
    }
}

// Readiness counts by its signed high byte: 0x0100 is the least that passes, 0x00FF fails. Cargo
// may fill the capacity exactly but not exceed it.
bool CShip::IsSeaworthy() const {
    const bool hullOk =
        m_captain >= g_Fleet.GetCaptainCapacity() || int64_t{m_maxHull} <= int64_t{m_hull} * 5;
    const bool stateOk = m_state < 15 && m_state != 7 && m_state != 9 && m_state != 10 && m_state != 11 &&
                         m_state != kShipStateUnderConstruction;
    return m_crew >= g_MinCrewByClass[Class()] &&
           static_cast<int8_t>(static_cast<uint16_t>(m_readiness) >> 8) > 0 && m_cargoLoad <= m_capacity &&
           hullOk && stateOk;
}

// A ship already in a convoy is excused from the rule that at least half the hull must be left;
// crew, weapons, captain and a clear attack flag are asked of both.
bool CShip::CanLeadConvoy() const {
    const bool hullOk = m_convoy < g_Fleet.GetConvoyCapacity() || int64_t{m_hull} * 2 >= m_maxHull;
    return m_crew >= 20 && hullOk && m_weaponStrength >= 67 && m_captain < g_Fleet.GetCaptainCapacity() &&
           m_attackFlag == 0;
}

// A convoy member is judged by what its leader sees and by the convoy's state, not by its own
// sight list. In both cases a ship standing on a town's point does not count as alone.
bool CShip::IsAloneAtSea() const {
    bool alone;
    if (m_convoy == kNone16) {
        alone = m_shipsInSight[0] == kNone16 && m_shipsInSight[1] == kNone16 && m_state == kShipStateAtSea;
    } else {
        const CConvoy* convoy = g_Fleet.GetConvoy(m_convoy);
        const CShip* leader = convoy ? g_Fleet.GetShip(convoy->m_leader) : nullptr;
        alone = leader && leader->m_shipsInSight[0] == kNone16 && leader->m_shipsInSight[1] == kNone16 &&
                convoy->m_owner == m_owner && convoy->m_state == kShipStateAtSea &&
                (convoy->m_flags & 0x02) != 0;
    }
    return alone && CSeaRouter::GetTownIndexAtPoint(
                        {static_cast<int16_t>(PixelPart(m_x)), static_cast<int16_t>(PixelPart(m_y))}) < 0;
}

void CFleet::PutShipToSea(uint16_t ship) {
    if (ship >= GetShipCapacity())
        return;
    CShip& s = m_ships[ship];
    s.m_arrivalTick = g_World.GetTick();
    s.UpdateLoad();
    s.PrepareDeparture();
    s.m_changeFlags |= SHIP_CHANGED_TOWN | SHIP_CHANGED_STATE;
    s.m_state = kShipStateAtSea;
    s.m_stateTimer = 0;
    s.m_currentTown = kNone8;
    int32_t shipped = 0;
    if (s.m_destTown < kTownCount) {
        for (int g = 0; g < kGoodsCount; ++g) {
            const int32_t amount = s.m_cargo[g];
            if (amount <= 0)
                continue;
            // Goods under way are booked to the destination here and taken off again by Dock, so
            // both must see the same m_destTown and cargo. A voyage to a free point books nothing.
            g_GoodsEnRoute[s.m_destTown][g] += amount;
            if (s.m_originTown < kTownCount)
                g_Towns[s.m_originTown].m_tradeBalance[g] += amount;
            shipped += amount;
        }
    }
    LinkIntoSeaChain(ship, m_seaListHead);
    if (CTrader* trader = s.m_owner < g_World.GetTraderCount() ? g_World.GetTrader(s.m_owner) : nullptr) {
        ++trader->m_departures;
        trader->m_loadRatioSum += static_cast<float>(shipped);
        ++s.m_voyageCount;
        s.m_shippedCargoSum += static_cast<float>(shipped);
        TellChart(s.m_owner, ship);
    } else {
        // An owner number without a trader marks a pirate; this replaces the at-sea state set
        // above.
        s.m_state = kShipStatePirate;
    }
}

void CFleet::PutOnSeaList(uint16_t ship) {
    if (ship >= GetShipCapacity())
        return;
    // The chain is given the old list head, so this comes before the ship becomes the head itself.
    LinkIntoSeaChain(ship, m_seaListHead);
    m_ships[ship].UpdateLoad();
    m_ships[ship].m_nextInList = m_seaListHead;
    m_seaListHead = ship;
    m_ships[ship].m_currentTown = kNone8;
}

bool CFleet::RemoveFromSeaList(uint16_t ship) {
    if (ship >= GetShipCapacity())
        return true;
    UnlinkShipChain(ship);
    UnlinkShip(m_seaListHead, &CShip::m_nextInList, ship);
    // Other ships at sea may still have this one in sight; a number left behind would keep
    // IsAloneAtSea false for them. The result is true even for a number out of range.
    for (uint16_t i : ShipChain(m_seaListHead, &CShip::m_nextInList))
        for (uint16_t& seen : m_ships[i].m_shipsInSight)
            if (seen == ship)
                seen = kNone16;
    return true;
}

// The port list and the sea list share the link m_nextInList, so a ship can be on only one of them
// and must leave it before joining the other.
void CFleet::RemoveFromPortList(uint16_t ship) {
    if (ship < GetShipCapacity())
        UnlinkShip(m_portListHead, &CShip::m_nextInList, ship);
}

void CFleet::ClearChangeFlags() {
    for (CShip& s : m_ships)
        s.m_changeFlags = 0;
    for (CConvoy& c : m_convoys)
        c.m_changeFlags = 0;
}
