// The sea chart's tooltips: the travelling time to the town under the mouse for the one
// selected ship, and the texts of the towns' event icons and harbour marks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "2DLib/GameWindow.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "common/Goods.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "fleet/SeaRouter.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/NavMap.h"
#include "shell/OptionsScreen.h"
#include "world/World.h"

namespace {

constexpr uint16_t kStateInPort = 0;
constexpr uint16_t kStateAtSea = 13;
constexpr uint16_t kStatesInPort = 4;
constexpr uint16_t kStateAtRepairs = 6;
constexpr uint16_t kStateUnderConstruction = 12;

constexpr int32_t kIconReach = 19;  // an icon is hit up to 19 pixels right of and below its point
constexpr int32_t kIconSize = 20;
constexpr int32_t kCacheDistance = 50;

// The tooltip codes of the icons and marks.
constexpr uint32_t kPlague = 0x8;
constexpr uint32_t kSiege = 0x10;
constexpr uint32_t kPirates = 0x800;
constexpr uint32_t kFamine = 0x1000;
constexpr uint32_t kFire = 0x8000;
constexpr uint32_t kWeapons = 0x10000;
constexpr uint32_t kMissingGood = 0x20000;
constexpr uint32_t kPlayerShips = 0x40000;
constexpr uint32_t kCompetitorShips = 0x80000;
constexpr uint32_t kPlayerConvoys = 0x200000;
constexpr uint32_t kCompetitorConvoys = 0x400000;

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

std::string Format(const char* format, auto... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

bool Overlaps(const DodRect& a, const DodRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool IsComputer(uint32_t trader) {
    const CTrader* t = g_World.FindTrader(trader);
    return t && !t->IsHuman();
}

}  // namespace

void CNavMap::ShowChartTooltip(const std::string& text, int32_t x, int32_t y) {
    m_tooltipText = text;
    m_tooltipX = x;
    m_tooltipY = y;
    m_tooltipShown = true;
    SetTooltipChanged(true);
}

// ---- travelling time -------------------------------------------------------------------------

void CNavMap::RemoveTravelTooltip() {
    if (!m_travelTooltipShown)
        return;
    m_travelTooltipShown = false;
    m_tooltipText.clear();
    if (CGameScreen* screen = TheGameScreen())
        screen->ShowTooltip(false);
}

void CNavMap::UpdateTravelTimeTooltip() {
    const std::vector<uint16_t> selected = SelectedLiveShips();
    const CShip* s = selected.size() == 1 ? g_Fleet.GetLiveShip(selected[0]) : nullptr;
    const DodRect chart = ChartRect();
    const bool inside =
        g_MouseX >= chart.left && g_MouseX < chart.right && g_MouseY >= chart.top && g_MouseY < chart.bottom;
    if (!s || s->m_owner != LocalPlayer() || !inside) {
        RemoveTravelTooltip();
        return;
    }
    const ChartPoint mouse = ToMapPoint({g_MouseX, g_MouseY, 0});
    const TownAtPoint at = CSeaRouter::FindTownAtPoint({mouse.x, mouse.y});
    if (at.town >= kTownCount || (s->m_currentTown == at.town && s->m_state < kStatesInPort)) {
        m_travelCacheValid = false;
        RemoveTravelTooltip();
        return;
    }
    const bool sails = s->m_state == kStateAtSea || s->m_state == kStateInPort;
    if (!sails || (LargestConvoyType(selected[0]) >= 2 && IsRiverTarget(at.point.x, at.point.y, at.town))) {
        RemoveTravelTooltip();
        return;
    }
    int32_t days = 0;
    const int32_t x = s->m_x >> 16, y = s->m_y >> 16;
    if (at.town == s->m_destTown && s->m_currentTown != at.town) {
        const int64_t today = g_World.GetTick() & ~0xFFu;
        days = static_cast<int32_t>(std::max<int64_t>(0, (int64_t{s->m_plannedArrival} - today) / 256));
    } else if (m_travelCacheValid && m_travelCacheTown == at.town &&
               std::abs(x - m_travelCacheX) <= kCacheDistance &&
               std::abs(y - m_travelCacheY) <= kCacheDistance) {
        days = m_travelDays;
    } else {
        RoutePointList request;
        request.m_points = {{static_cast<int16_t>(x), static_cast<int16_t>(y)}, at.point};
        RoutePointList* route = nullptr;
        const uint8_t owned = g_SeaRouter.BuildRoute(request, route);
        days = static_cast<int32_t>(s->GetRouteTravelTime(route) / 256);
        if (owned)
            delete route;
        m_travelCacheValid = true;
        m_travelCacheTown = static_cast<uint8_t>(at.town);
        m_travelCacheX = x;
        m_travelCacheY = y;
        m_travelDays = days;
    }
    m_travelTooltipShown = true;
    ShowChartTooltip(days == 1 ? std::string("Travelling time: one day")
                               : Format("Travelling time: %i days", days),
                     g_MouseX, g_MouseY);
}

// ---- the icons' and marks' texts ---------------------------------------------------------------

// The other traders' ships and convoys lying in the town, counted the way the harbour marks
// are made: single ships and members of private convoys by their owner, open convoys once
// each by their leader's owner; convoys led by the local player do not count.
CNavMap::MarkCounts CNavMap::CountMarkShips(int town) const {
    MarkCounts counts;
    const uint32_t local = LocalPlayer();
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t) {
        const CTrader* trader = g_World.FindTrader(t);
        if (t == local || !trader)
            continue;
        for (uint16_t i : g_Fleet.ShipChain(trader->m_firstShip, &CShip::m_nextOfOwner)) {
            const CShip& s = g_Fleet.m_ships[i];
            if (s.m_currentTown != town || s.m_state >= kStatesInPort || s.m_state == kStateAtRepairs ||
                s.m_state == kStateUnderConstruction)
                continue;
            const CConvoy* c = g_Fleet.GetLiveConvoy(s.m_convoy);
            const CShip* leader = c ? g_Fleet.GetLiveShip(c->m_leader) : nullptr;
            if (leader && leader->m_owner == local)
                continue;
            if (!c || (c->m_flags & CONVOY_PRIVATE)) {
                ++(trader->IsHuman() ? counts.playerShips : counts.competitorShips);
                continue;
            }
            if (c->m_leader != i)
                continue;
            if (IsComputer(s.m_owner)) {
                ++counts.competitorConvoys;
            } else {
                ++counts.playerConvoys;
                counts.convoyOwner = s.m_owner;
            }
        }
    }
    return counts;
}

std::string CNavMap::MarkerTooltipText(uint32_t code, int town) const {
    switch (code) {
    case kPlague: return "There is an outbreak of the plague in the city";
    case kSiege: return "The town is under siege";
    case kPirates: return "The town is being attacked by pirates";
    case kFamine: return "There is famine in the town";
    case kFire: return "Fire in the town";
    case kWeapons: return "Weapons are needed in the city";
    case kMissingGood:
        return std::string(m_lastMissingGood >= 0 && m_lastMissingGood < kGoodsCount
                               ? g_GoodNames[m_lastMissingGood]
                               : "") +
               " " + "needed";
    default: break;
    }
    const MarkCounts counts = CountMarkShips(town);
    switch (code) {
    case kPlayerShips:
        return counts.playerShips >= 2 ? Format("%i %s", counts.playerShips,
                                                "Ships of fellow players are at anchor at the harbour")
                                       : std::string("The ship of a fellow player is at anchor at the port");
    case kCompetitorShips:
        return counts.competitorShips >= 2
                   ? Format("%i %s", counts.competitorShips, "Ships of competitors at anchor at the harbour")
                   : std::string("The ship of a competitor is at anchor at the harbour");
    case kPlayerConvoys: {
        if (counts.playerConvoys >= 2)
            return Format("%i convoys are waiting in the town", counts.playerConvoys);
        const CTrader* t = g_World.FindTrader(counts.convoyOwner);
        return Format("Convoy from %s %s is waiting in the town", t && t->m_firstName ? t->m_firstName : "",
                      t && t->m_familyName ? t->m_familyName : "");
    }
    case kCompetitorConvoys:
        return counts.competitorConvoys >= 2
                   ? Format("%i convoys are waiting in the town", counts.competitorConvoys)
                   : std::string("A convoy is waiting in the town");
    default: return {};
    }
}

bool CNavMap::SetMarkerTooltip(ChartPoint point, uint32_t code, int town) {
    if (!g_TooltipsOn || CParchmentBase::IsAnyOpen())
        return false;
    const int32_t dx = g_MouseX - MapToScreenX(point.x), dy = g_MouseY - MapToScreenY(point.y);
    if (dx < 0 || dx > kIconReach || dy < 0 || dy > kIconReach)
        return false;
    ShowChartTooltip(MarkerTooltipText(code, town), g_MouseX, g_MouseY - g_Fonts[0].GetCellHeight());
    return true;
}

namespace {
struct Icon {
    uint32_t code;
    int32_t x, y;
};
}  // namespace

void CNavMap::UpdateEventIconTooltips() {
    bool matched = false;
    for (int town = 0; town < kTownCount; ++town) {
        const TownIcons icons = GetTownIcons(town);
        const ChartPoint p = kEventIconPos[town];
        const Icon both[2] = {{icons.firstCode, p.x, p.y}, {icons.secondCode, p.x + 20, p.y}};
        for (const Icon& icon : both) {
            const int32_t x = MapToScreenX(icon.x), y = MapToScreenY(icon.y);
            const DodRect rect = {x, y, x + kIconSize, y + kIconSize};
            if (!icon.code || !Overlaps(rect, ChartRect()))
                continue;
            InvalidateKept(rect);
            if (matched)
                continue;
            if (icon.code == kMissingGood) {
                // A different good makes the screen take the new text.
                if (icons.missingGood != m_lastMissingGood)
                    SetTooltipChanged(true);
                m_lastMissingGood = icons.missingGood;
            }
            matched = SetMarkerTooltip({static_cast<int16_t>(icon.x), static_cast<int16_t>(icon.y)},
                                       icon.code, town);
        }
    }
    FinishMarkerTooltips(matched);
}

void CNavMap::UpdateHarbourMarkerTooltips() {
    std::array<HarbourMark, kTownCount> marks;
    CountHarbourMarks(&marks, true);
    bool matched = false;
    for (int town = 0; town < kTownCount; ++town) {
        const ChartPoint p = kEventIconPos[town];
        const HarbourMark& m = marks[static_cast<size_t>(town)];
        const Icon both[2] = {
            {m.shipMark == 2   ? kPlayerShips
             : m.shipMark == 3 ? kCompetitorShips
                               : 0u,
             p.x, p.y + 20},
            {m.convoyMark == 2   ? kPlayerConvoys
             : m.convoyMark == 3 ? kCompetitorConvoys
                                 : 0u,
             p.x + 20, p.y + 20},
        };
        for (const Icon& icon : both) {
            const int32_t x = MapToScreenX(icon.x), y = MapToScreenY(icon.y);
            const DodRect rect = {x, y, x + kIconSize, y + kIconSize};
            if (!icon.code || !Overlaps(rect, ChartRect()))
                continue;
            InvalidateKept(rect);
            if (!matched)
                matched = SetMarkerTooltip({static_cast<int16_t>(icon.x), static_cast<int16_t>(icon.y)},
                                           icon.code, town);
        }
    }
    FinishMarkerTooltips(matched);
}

// A match shows this frame's tooltip; without one an icon's old text goes, unless another
// tooltip of this frame (the travelling time, an icon found earlier) is showing.
void CNavMap::FinishMarkerTooltips(bool matched) {
    if (matched) {
        SetTooltipChanged(true);
        return;
    }
    if (m_tooltipShown || m_tooltipText.empty())
        return;
    m_tooltipText.clear();
    if (CGameScreen* screen = TheGameScreen())
        screen->ShowTooltip(false);
}
