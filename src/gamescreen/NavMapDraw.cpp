// How the sea chart paints itself: background, routes, towns, markers and ships, in that
// order, through the clip region of the frame cut to the chart and around open parchments.
#include <algorithm>
#include <cstdio>

#include "2DLib/GameWindow.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextureRegistry.h"
#include "common/GameSettings.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "fleet/SeaRouter.h"
#include "gamescreen/NavMap.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

constexpr int32_t kHarbourIconsId = 30010;
constexpr int32_t kWaypointLabelId = 30033;
constexpr int32_t kBattleMarkerId = 30034;
constexpr int32_t kSelectionMarkerId = 30039;

// Colours are packed as alpha, red, green, blue. DrawShip masks off the top byte of a plate colour
// and puts the ship's fade alpha there, while DrawShips and DrawFadingShips pass the plate colour
// whole to the selection marker, so there the 0xff byte does count.
constexpr uint32_t kPlateOwn = 0xff0000ff;
constexpr uint32_t kPlateHuman = 0xffff0000;
constexpr uint32_t kPlateComputer = 0xffffffff;
constexpr uint32_t kPlateHostile = 0xff000000;
constexpr uint32_t kRouteEdgeColor = 0x80315a8c;
constexpr uint32_t kBandColor = 0xff646464;
constexpr uint32_t kTownNameColor = 0xffffe288;
constexpr uint32_t kTradeRouteBarColor = 0xffc8c800;
// A route whose predecessor this frame drew this many segments is drawn from its plain points.
constexpr int32_t kPlainRouteSegments = 67;

// While time runs fast the fast-forward map is shown instead of the chart.
bool FastForwardRunning() { return CurrentSession().m_speedMode == kSpeedFast; }

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

// Matching the session's player number is not enough: the number must also lie inside the trader
// table, so with no such trader no ship counts as the player's own.
bool IsLocalTrader(uint32_t owner) { return owner == LocalPlayer() && owner < g_World.GetTraderCount(); }

// The range test comes before the cast to 16 bits, so an owner number past the table gives null
// instead of wrapping round to some other trader. Callers treat null as a ship without a trader.
const CTrader* TraderOf(uint32_t owner) {
    return owner < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(owner)) : nullptr;
}

// Right and bottom edges are exclusive: a rectangle whose right edge equals chart.left merely
// touches the chart and does not count as visible.
bool Visible(const DodRect& rect, const DodRect& chart) {
    return rect.left < chart.right && chart.left < rect.right && rect.top < chart.bottom &&
           chart.top < rect.bottom;
}

void DrawText(intptr_t target, int font, int32_t x, int32_t y, const char* text, int32_t mode,
              uint32_t colour) {
    // The constant colour is shared drawing state, so the previous one is put back; callers in the
    // middle of their own drawing rely on finding it unchanged.
    const uint32_t old = dod_SetConstantColor(colour);
    g_Fonts[font].DrawText(target, x, y, text, mode);
    dod_SetConstantColor(old);
}

// The ship a ship is drawn as: its convoy's leader when it sails in one.
uint16_t DrawnShip(uint16_t index) {
    const CShip* ship = g_Fleet.GetShip(index);
    // Each failed lookup falls back to the ship itself, so a convoy without a usable leader still
    // has its members shown. The result is not checked when the index passed in is itself bad,
    // which is why callers look the ship up again.
    if (!ship || ship->m_convoy == kNone16)
        return index;
    const CConvoy* convoy = g_Fleet.GetConvoy(ship->m_convoy);
    if (!convoy || convoy->m_leader == kNone16 || !g_Fleet.GetShip(convoy->m_leader))
        return index;
    return convoy->m_leader;
}

}  // namespace

std::string HarbourCountText(int32_t count) {
    char text[16];
    // The count is capped so that it stays a single digit on the small harbour icon: 4 gives "4",
    // 12 gives "9".
    std::snprintf(text, sizeof text, "%i", std::min(count, 9));
    return text;
}

void BuildRouteDrawPolyline(const RoutePointList& route, ChartPolyline* out) {
    const std::vector<RoutePoint>& p = route.m_points;
    // With fewer than three points there is no inner corner to work on, and the empty route also
    // leaves here, before p[0] and p.back() are touched.
    if (p.size() < 3) {
        out->points = p;
        return;
    }
    RoutePointList list;
    list.m_points.reserve(p.size() * 2);
    list.m_points.push_back(p[0]);
    // Each inner point is handed over with both neighbours, while the end points are copied as
    // they are. A route of four points makes two calls, for i = 1 and i = 2. Writing i + 1 < size
    // avoids subtracting from an unsigned size.
    for (size_t i = 1; i + 1 < p.size(); ++i)
        AddRouteCornerPoints(p[i - 1], p[i], p[i + 1], list, true);
    list.m_points.push_back(p.back());
    // Corner points of neighbouring bends can coincide, and a repeated point would give DrawRoute
    // a segment of no length.
    RemoveRepeatedPoints(list);
    out->points = std::move(list.m_points);
}

// Draws one frame of a sheet with its top left corner at screen position x, y, tinted by colour.
// Destination, source and constant colour are saved and put back in reverse order, so the call can
// be placed anywhere in the chart's drawing.
void CNavMap::DrawFrame(intptr_t target, CPackedTexture* texture, int32_t frame, int32_t x, int32_t y,
                        uint32_t colour) {
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    // A null sheet or an unknown frame draws nothing and leaves the drawing state alone. Several
    // callers pass the result of a registry lookup straight in and depend on this.
    if (!texture || !texture->GetFrame(frame, &image, &rect))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
    const uint32_t oldColour = dod_SetConstantColor(colour);
    dod_DrawBitmapRect(rect.x, rect.y, x, y, rect.width, rect.height);
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
}

void CNavMap::Draw(intptr_t target, Point3 /*origin*/) {
    const DodRect chart = ChartRect();
    if (!IsVisible() || !dod_IsRectInClippingRegion(&chart))
        return;
    // The frame's clip region, cut to the chart and around the open parchments.
    CClipRegion* clipper = dod_GetRectClipper();
    // Making the new clipper active returns the frame's own one, which is then copied into it. The
    // cuts below therefore change the copy, and the frame's region comes back untouched at the
    // end.
    CClipRegion* frameClipper = dod_SetActiveClipper(clipper);
    dod_CopyClipper(frameClipper);
    const int32_t screenRight = std::max(g_ScreenWidth, chart.right);
    // Four strips are removed in turn: above, right of, below and left of the chart. The 4096
    // margins carry the outer strips well past the screen edges, and screenRight covers a chart
    // that reaches beyond the screen width.
    dod_SubClipRect_4i(0, 0, screenRight, chart.top);
    dod_SubClipRect_4i(chart.right, chart.top, screenRight + 4096, chart.bottom + 4096);
    dod_SubClipRect_4i(0, chart.bottom, chart.right, chart.bottom + 4096);
    dod_SubClipRect_4i(-4096, chart.top, chart.left, chart.bottom);
    CParchmentBase::ExcludeAllFromClip();

    // The Draw... helpers take their target from this member, so they may run only between this
    // line and the reset to -1 at the end of the function.
    m_drawTarget = target;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_GetConstantColor();
    const int32_t oldMode = dod_SetTextMode(1);
    // Setting the source to 0 is the way to learn the old one for the restore below; the
    // background and DrawFrame set the real sources.
    const intptr_t oldSource = dod_SetRenderSource(0);
    // Animations hold map positions, so they get the shift from map to screen as their origin.
    // DrawRoute builds the same shift for its points.
    const Point3 animOrigin{-m_scrollX, ChartTop() - m_scrollY, 0};

    // The background at the scroll position.
    CMemoryTexture* image = nullptr;
    TexRect whole{};
    if (m_background && m_background->GetFrame(0, &image, &whole)) {
        dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
        dod_SetConstantColor(0xffffffff);
        // The scroll offset moves the source, while the destination stays at the chart corner. The
        // size is cut to what is left of the picture: if it is 2000 wide and scrolled by 1500, an
        // 800 wide chart copies just 500 columns.
        dod_DrawBitmapRect(whole.x + m_scrollX, whole.y + m_scrollY, chart.left, chart.top,
                           std::min(GetWidth(), whole.width - m_scrollX),
                           std::min(GetHeight(), whole.height - m_scrollY));
    }
    // An x of -1 means that no point is grabbed. The dragged point is centred on the grab position
    // and drawn at alpha 0x64, about 40 percent, so the chart shows through.
    if (m_courseDrag && m_dragGrab.x != -1) {
        TexRect point{};
        if (m_dragPoint && m_dragPoint->GetRect(0, &point))
            DrawFrame(target, m_dragPoint, 0, MapToScreenX(m_dragGrab.x) - point.width / 2,
                      MapToScreenY(m_dragGrab.y) - point.height / 2, 0x64ffffff);
    }
    for (C2DAnimation& anim : m_anim2)
        if (anim.IsRunning())
            anim.Draw(target, animOrigin);
    for (C2DAnimation& anim : m_anim7)
        if (anim.IsRunning())
            anim.Draw(target, animOrigin);
    // From here on the call order is the stacking order: later calls paint over earlier ones, so
    // routes lie under town buttons and names, and ships lie over both.
    DrawSelectedRoutes();
    if (m_waypointFlag.IsRunning())
        m_waypointFlag.Draw(target, animOrigin);
    DrawTownButtons();
    DrawBattleMarkers();
    DrawTownNames();
    DrawEventIcons();
    DrawHarbourMarkers();
    DrawBand();
    DrawWaypointLabels();
    DrawIcebergs();
    DrawFadingShips();
    DrawShips();
    for (C2DAnimation* anim :
         {&m_anim1[0], &m_anim1[1], &m_weatherAnims[0], &m_weatherAnims[1], &m_weatherAnims[2],
          &m_anim3to6[0], &m_anim3to6[1], &m_anim3to6[2], &m_anim3to6[3]})
        if (anim->IsRunning())
            anim->Draw(target, animOrigin);
    // The break makes this group exclusive: just the first running animation is drawn, even when
    // several run at once. The other groups draw every one that runs.
    for (C2DAnimation& anim : m_anim8to15) {
        if (anim.IsRunning()) {
            anim.Draw(target, animOrigin);
            break;
        }
    }
    for (C2DAnimation* anim : {&m_anim16, &m_anim17})
        if (anim->IsRunning())
            anim->Draw(target, animOrigin);
    DrawStormsAndCalms();

    dod_SetRenderSource(oldSource);
    dod_SetTextMode(oldMode);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
    // The frame's clipper must be active again before the chart's copy is freed, otherwise the
    // active clipper would be the freed one.
    dod_SetActiveClipper(frameClipper);
    dod_FreeRectClipper(clipper);
    // This has to follow the switch back, so that the rectangle is added to the frame's region and
    // not to the freed copy. Clearing it afterwards makes the addition happen once; an empty
    // rectangle, with left not below right, is skipped.
    if (m_copiedRect.left < m_copiedRect.right) {
        dod_AddClipRect_r(&m_copiedRect);
        m_copiedRect = {};
    }
    m_drawTarget = -1;
}

// ---- towns ----

void CNavMap::DrawTownButtons() {
    const DodRect chart = ChartRect();
    const CTrader* local = g_World.GetTraderCount() > LocalPlayer() ? TraderOf(LocalPlayer()) : nullptr;
    for (int t = 0; t < kTownCount; ++t) {
        const ChartPoint at = TownButtonPos(t);
        const int32_t x = MapToScreenX(at.x);
        const int32_t y = MapToScreenY(at.y);
        if (!Visible({x, y, x + 26, y + 26}, chart))
            continue;
        // The player's home town takes precedence over a kontor mark. Without a local trader the
        // home look cannot occur.
        const int32_t look = local && local->m_homeTown == t ? 1 : m_kontorMarks[t] ? 2 : 0;
        // Pressed takes precedence over hovered, as a pressed button is usually under the pointer
        // too.
        const int32_t state = m_pressedTown == t ? 2 : m_hoveredTown == t ? 1 : 0;
        // The sheet holds three states for each look, in the order normal, hovered, pressed. A
        // hovered home town gives 3 * 1 + 1 = frame 4, a pressed town with a kontor mark 3 * 2 + 2
        // = frame 8.
        DrawFrame(m_drawTarget, m_townButtons, 3 * look + state, x, y, 0xffffffff);
    }
}

void CNavMap::DrawBattleMarkers() {
    CPackedTexture* marker = g_TextureRegistry.Find(kBattleMarkerId);
    TexRect frame{};
    // The frame size is needed to centre the marker on the battle position, so without it no
    // marker can be placed.
    if (!marker || !marker->GetRect(0, &frame))
        return;
    for (const BattleMarker& battle : m_battleMarkers)
        DrawFrame(m_drawTarget, marker, 0, MapToScreenX(battle.x) - frame.width / 2,
                  MapToScreenY(battle.y) - frame.height / 2, 0xffffffff);
}

void CNavMap::DrawTownNames() {
    static constexpr int32_t kShadow[4][2] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
    for (int t = 0; t < kTownCount; ++t) {
        const int32_t mode = kNameLabelAlign[t] == 'l' ? 1 : 2;
        const int32_t x = MapToScreenX(kNameLabelPos[t].x);
        const int32_t y = MapToScreenY(kNameLabelPos[t].y);
        const char* name = GetTownName(t);
        // Four black copies, one pixel off along each diagonal, form an outline. They must come
        // before the coloured name, which would otherwise be partly covered.
        for (const auto& d : kShadow)
            DrawText(m_drawTarget, 3, x + d[0], y + d[1], name, mode, 0xff000000);
        DrawText(m_drawTarget, 3, x, y, name, mode, kTownNameColor);
    }
}

// Picks at most one icon for each of a town's two slots from its packed state word. The slots are
// decided independently, and an invalid town number gets the default, empty result.
CNavMap::TownIcons CNavMap::GetTownIcons(int town) const {
    TownIcons icons;
    if (town < 0 || town >= kTownCount)
        return icons;
    const uint32_t state = g_World.m_townInfo.GetKnownTownState(static_cast<uint8_t>(town));
    // Bits 18 to 22 hold a good's number, and 0x1F, all five bits set, means none. A state of
    // 0xC0000 gives good 3. A state word of zero therefore means good 0, not "no good".
    const uint32_t good = (state >> 18) & 0x1F;
    // The order of the tests is the priority in the first slot: bit 0x1000 hides a missing good,
    // and a missing good hides bit 0x10000.
    if (state & 0x1000) {
        icons.firstFrame = 6;
        icons.firstCode = 0x1000;
    } else if (good != 0x1F) {
        icons.missingGood = static_cast<int32_t>(good);
        // This code stands for "a good is missing" in the result; it is not a bit tested in the
        // state word.
        icons.firstCode = 0x20000;
    } else if (state & 0x10000) {
        icons.firstFrame = 5;
        icons.firstCode = 0x10000;
    }
    static constexpr struct {
        uint32_t bit;
        int32_t frame;
    } kSecond[] = {{0x8000, 11}, {0x8, 10}, {0x10, 8}, {0x800, 9}};
    // The first match wins, so the table order is the priority. A state with both 0x8 and 0x10 set
    // shows frame 10, because 0x8 is listed earlier.
    for (const auto& second : kSecond) {
        if (state & second.bit) {
            icons.secondFrame = second.frame;
            icons.secondCode = second.bit;
            break;
        }
    }
    return icons;
}

void CNavMap::DrawEventIcons() {
    const DodRect chart = ChartRect();
    for (int t = 0; t < kTownCount; ++t) {
        const int32_t x = MapToScreenX(kEventIconPos[t].x);
        const int32_t y = MapToScreenY(kEventIconPos[t].y);
        if (!Visible({x, y, x + 40, y + 20}, chart))
            continue;
        const TownIcons icons = GetTownIcons(t);
        // The number of the missing good is directly the frame in its own icon sheet, so this slot
        // draws from one of two sheets.
        if (icons.missingGood >= 0)
            DrawFrame(m_drawTarget, m_missingGoodIcons, icons.missingGood, x, y, 0xffffffff);
        else if (icons.firstFrame >= 0)
            DrawFrame(m_drawTarget, m_eventIcons, icons.firstFrame, x, y, 0xffffffff);
        // The second icon keeps its place 20 pixels to the right even when the first slot is
        // empty.
        if (icons.secondFrame >= 0)
            DrawFrame(m_drawTarget, m_eventIcons, icons.secondFrame, x + 20, y, 0xffffffff);
    }
}

// Fills one mark per town in two passes. The player's own ships must be counted first, because the
// second pass reads those counts to decide which foreign ships are reported. In both mark fields 2
// stands for a trader with zero flags and 3 for one with flags set; convoyMark 1 is a convoy led
// by the player.
void CNavMap::CountHarbourMarks(std::array<HarbourMark, kTownCount>* marks, bool forTooltips) const {
    marks->fill(HarbourMark{});
    const uint32_t player = LocalPlayer();
    const CTrader* local = TraderOf(player);
    if (!local)
        return;
    auto counted = [forTooltips](const CShip& ship) {
        // The town test also protects the array access in both passes, since m_currentTown is used
        // as the index into marks.
        if (ship.m_state >= 4 || ship.m_currentTown >= kTownCount)
            return false;
        return !forTooltips || (ship.m_state != kShipStateUnderConstruction && ship.m_state != 6);
    };
    auto leaderOwner = [](const CShip& ship) -> uint32_t {
        const CConvoy* convoy = g_Fleet.GetConvoy(ship.m_convoy);
        if (!convoy)
            return kNone8;
        return g_Fleet.GetShipOwner(convoy->m_leader);
    };
    for (uint16_t i : g_Fleet.ShipChain(local->m_firstShip, &CShip::m_nextOfOwner)) {
        const CShip& ship = *g_Fleet.GetShip(i);
        if (!counted(ship))
            continue;
        HarbourMark& mark = (*marks)[ship.m_currentTown];
        ++mark.ships;
        // The largest ship class in town is kept because DrawHarbourMarkers uses it directly as
        // the frame number of the harbour icon.
        mark.largestType = std::max(mark.largestType, ship.Class());
        if (ship.m_convoy != kNone16) {
            // Convoy ships are counted in ships as well, so convoyShips is a part of that number
            // and not an addition to it.
            ++mark.convoyShips;
            if (leaderOwner(ship) == player)
                mark.convoyMark = 1;
        }
    }
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t) {
        if (t == player)
            continue;
        const CTrader& trader = *g_World.GetTrader(t);
        const int32_t kind = trader.m_flags != 0 ? 3 : 2;
        for (uint16_t i : g_Fleet.ShipChain(trader.m_firstShip, &CShip::m_nextOfOwner)) {
            const CShip& ship = *g_Fleet.GetShip(i);
            if (!counted(ship))
                continue;
            HarbourMark& mark = (*marks)[ship.m_currentTown];
            // Foreign ships show up only where the player has a counted ship or a kontor mark;
            // elsewhere they are passed over.
            if (mark.ships == 0 && !m_kontorMarks[ship.m_currentTown])
                continue;
            const CConvoy* convoy = ship.m_convoy != kNone16 ? g_Fleet.GetConvoy(ship.m_convoy) : nullptr;
            if (!convoy) {
                // Marks are overwritten, not combined: when ships of several traders lie in one
                // town, the last one visited in trader order decides the icon.
                mark.shipMark = kind;
            } else if (leaderOwner(ship) == player) {
                mark.convoyMark = 1;
            } else if (convoy->m_flags & CONVOY_PRIVATE) {
                // A private convoy is reported as the owner's ship, not as a convoy.
                mark.shipMark = kind;
            } else {
                const CTrader* leader = TraderOf(leaderOwner(ship));
                // For any other convoy the kind comes from the leader's trader, not from the owner
                // of the ship at hand. A leader without a trader counts as kind 2.
                mark.convoyMark = leader && leader->m_flags != 0 ? 3 : 2;
            }
        }
    }
}

void CNavMap::DrawHarbourMarkers() {
    std::array<HarbourMark, kTownCount> marks;
    CountHarbourMarks(&marks, false);
    CPackedTexture* icons = g_TextureRegistry.Find(kHarbourIconsId);
    const DodRect chart = ChartRect();
    for (int t = 0; t < kTownCount; ++t) {
        const HarbourMark& mark = marks[static_cast<size_t>(t)];
        const int32_t x = MapToScreenX(kHarbourMarkerPos[t].x);
        const int32_t y = MapToScreenY(kHarbourMarkerPos[t].y);
        // The count holds the player's ships only, so a town with nothing but foreign ships gets
        // no harbour icon, though the small marks below can still appear.
        if (mark.ships > 0 && Visible({x, y, x + 55, y + 25}, chart)) {
            DrawFrame(m_drawTarget, icons, mark.largestType, x, y, 0xffffffff);
            DrawText(m_drawTarget, 0, x + 10, y + 4, HarbourCountText(mark.ships).c_str(), 3, 0xff000000);
            TexRect icon{};
            // The second number is placed from the right edge of the icon, whose width depends on
            // its class, so the frame size has to be known first.
            if (mark.convoyShips > 0 && icons && icons->GetRect(mark.largestType, &icon))
                DrawText(m_drawTarget, 0, x + icon.width - 10, y + 4,
                         HarbourCountText(mark.convoyShips).c_str(), 2, 0xff000000);
        }
        const int32_t ix = MapToScreenX(kEventIconPos[t].x);
        const int32_t iy = MapToScreenY(kEventIconPos[t].y) + 20;
        // These marks share the position of the event icons, one row of 20 pixels lower: ships on
        // the left, convoys on the right. Values below 2 draw nothing, so a convoy led by the
        // player gets no mark.
        if (mark.shipMark >= 2)
            DrawFrame(m_drawTarget, m_eventIcons, mark.shipMark == 2 ? 4 : 3, ix, iy, 0xffffffff);
        if (mark.convoyMark >= 2)
            DrawFrame(m_drawTarget, m_eventIcons, mark.convoyMark == 2 ? 1 : 0, ix + 20, iy, 0xffffffff);
    }
}

// ---- band, waypoints, routes ----

void CNavMap::DrawBand() {
    // An x1 of -1 means that no band is being pulled. The outline is drawn edge by edge, so it
    // does not matter which corner the band was started from.
    if (m_band.x1 == -1)
        return;
    const float x1 = static_cast<float>(m_band.x1 - m_scrollX);
    const float x2 = static_cast<float>(m_band.x2 - m_scrollX);
    const float y1 = static_cast<float>(m_band.y1 - m_scrollY);
    const float y2 = static_cast<float>(m_band.y2 - m_scrollY);
    const uint32_t oldColour = dod_SetConstantColor(kBandColor);
    const uint32_t oldBlend = dod_SetBlendMode(3);
    dod_DrawLine(x1, y1, x2, y1);
    dod_DrawLine(x2, y1, x2, y2);
    dod_DrawLine(x2, y2, x1, y2);
    dod_DrawLine(x1, y2, x1, y1);
    dod_SetBlendMode(oldBlend);
    dod_SetConstantColor(oldColour);
}

void CNavMap::DrawWaypointLabels() {
    CPackedTexture* background = g_TextureRegistry.Find(kWaypointLabelId);
    // While the flag animation runs, the last waypoint gets no label: three waypoints then show
    // labels 0 and 1. With no waypoints the count becomes -1 and the loop does not run.
    const int32_t count = std::min(m_waypointCount, 8) - (m_waypointFlag.IsRunning() ? 1 : 0);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t x = MapToScreenX(m_waypoints[i].x);
        const int32_t y = MapToScreenY(m_waypoints[i].y);
        DrawFrame(m_drawTarget, background, 7, x - 9, y - 9, 0xffffffff);
        DrawText(m_drawTarget, 0, x - 4, y - 14, m_waypointLabels[i].c_str(), 3, 0xff000000);
    }
}

// Draws each segment as three parallel lines, a core in the route colour and a half transparent
// edge on either side. It leaves the constant colour changed, so the caller has to restore it.
void CNavMap::DrawRoute(intptr_t /*target*/, const ChartPolyline& line) {
    const int32_t dx0 = -m_scrollX;
    const int32_t dy0 = ChartTop() - m_scrollY;
    for (size_t i = 0; i + 1 < line.points.size(); ++i) {
        const float x1 = static_cast<float>(line.points[i].x + dx0);
        const float y1 = static_cast<float>(line.points[i].y + dy0);
        const float x2 = static_cast<float>(line.points[i + 1].x + dx0);
        const float y2 = static_cast<float>(line.points[i + 1].y + dy0);
        // The edges are shifted by one pixel across the segment's main direction. From (0,0) to
        // (10,3) the segment is flat, so they go above and below; from (0,0) to (3,10) they go
        // left and right. An exact diagonal counts as steep.
        const bool steep = std::abs(line.points[i + 1].y - line.points[i].y) >=
                           std::abs(line.points[i + 1].x - line.points[i].x);
        const float ox = steep ? 1.0f : 0.0f;
        const float oy = steep ? 0.0f : 1.0f;
        dod_SetConstantColor(m_routeColor);
        dod_DrawLine(x1, y1, x2, y2);
        dod_SetConstantColor(kRouteEdgeColor);
        dod_DrawLine(x1 - ox, y1 - oy, x2 - ox, y2 - oy);
        dod_DrawLine(x1 + ox, y1 + oy, x2 + ox, y2 + oy);
    }
}

void CNavMap::DrawSelectedRoutes() {
    const std::vector<uint16_t>* selection = SelectedShips();
    if (!selection)
        return;
    const uint32_t oldColour = dod_GetConstantColor();
    // A course being planned replaces the routes of the selected ships for as long as the preview
    // exists.
    if (m_coursePreview) {
        DrawRoute(m_drawTarget, *m_coursePreview);
        dod_SetConstantColor(oldColour);
        return;
    }
    std::vector<uint16_t> drawn;
    int32_t lastSegments = 0;
    for (uint16_t selected : *selection) {
        // Selected ships of one convoy all resolve to its leader, so the list of drawn ships keeps
        // its route from being painted several times, which would also thicken the half
        // transparent edges.
        const uint16_t index = DrawnShip(selected);
        if (std::find(drawn.begin(), drawn.end(), index) != drawn.end())
            continue;
        drawn.push_back(index);
        const CShip* ship = g_Fleet.GetShip(index);
        if (!ship || ship->m_state == kShipStateSunk || !IsLocalTrader(ship->m_owner) || !ship->m_route ||
            ship->m_route->Count() < 2)
            continue;
        // The cache is indexed by ship number and grows on demand. The reference below is taken
        // after the resize, which may move the elements.
        if (index >= m_routeCache.size())
            m_routeCache.resize(static_cast<size_t>(index) + 1);
        std::unique_ptr<ChartPolyline>& cached = m_routeCache[index];
        // An existing entry is used without comparing it to the ship's route, so whoever changes a
        // route must clear its entry for the new course to show.
        if (!cached) {
            cached = std::make_unique<ChartPolyline>();
            // Only the building of a missing entry looks at the previous route's length. If that
            // had 68 points, so 67 segments, this one is stored without corner points and stays
            // that way until its entry is cleared.
            if (lastSegments >= kPlainRouteSegments)
                cached->points = ship->m_route->m_points;
            else
                BuildRouteDrawPolyline(*ship->m_route, cached.get());
        }
        DrawRoute(m_drawTarget, *cached);
        lastSegments = static_cast<int32_t>(cached->points.size()) - 1;
    }
    dod_SetConstantColor(oldColour);
}

// ---- ships ----

CNavMap::PlateLook CNavMap::GetPlateLook(const CShip& ship) const {
    const CTrader* owner = TraderOf(ship.m_owner);
    // The order of the tests matters: an own ship keeps its look even with the attack flag set,
    // and a pirate or attacking ship looks hostile whatever trader owns it.
    if (IsLocalTrader(ship.m_owner))
        return {kPlateOwn, 0xffffffff, false};
    if (ship.m_state == kShipStatePirate || !owner || ship.m_attackFlag)
        return {kPlateHostile, 0xffffffff, true};
    if (owner->m_flags != 0)
        return {kPlateComputer, 0xff000000, true};
    return {kPlateHuman, 0xffffffff, true};
}

// Paints name plate, convoy size, trade route bar and then the sprite, so that the sprite covers
// the plate where they overlap. The position is in map pixels, and alpha must be 0 to 255 because
// it is shifted into the top byte of each colour.
void CNavMap::DrawShip(intptr_t target, int32_t shipIndex, int32_t frame, int32_t mapX, int32_t mapY,
                       uint32_t alpha) {
    const CShip* ship = g_Fleet.GetShip(static_cast<uint32_t>(shipIndex));
    DodRect sprite{};
    if (!ship || !GetSpriteRect(ship->Class(), frame, mapX, mapY, &sprite))
        return;
    const uint32_t a = alpha << 24;
    const PlateLook look = GetPlateLook(*ship);
    TexRect plate{};
    if (m_namePlate && m_namePlate->GetRect(0, &plate)) {
        // Own plates start at the sprite's left edge, all others end at its right edge.
        const int32_t px = look.rightAligned ? sprite.right - plate.width : sprite.left;
        const int32_t py = sprite.top;
        DrawFrame(target, m_namePlate, 0, px, py, a | (look.plate & 0xffffff));
        if (ship->m_convoy != kNone16) {
            if (const CConvoy* convoy = g_Fleet.GetConvoy(ship->m_convoy)) {
                char text[16];
                std::snprintf(text, sizeof text, "%i", static_cast<int>(convoy->GetShipCount()));
                DrawText(target, 0, px + 7, py + 3, text, 1, a | (look.number & 0xffffff));
            }
        }
        if (IsLocalTrader(ship->m_owner) && (ship->m_flags & SHIP_AUTO_ROUTE)) {
            const uint32_t old = dod_SetConstantColor(a | (kTradeRouteBarColor & 0xffffff));
            dod_FillSolidRect(px + 3, py + 3, plate.width - 6, 2);
            dod_SetConstantColor(old);
        }
    }
    // This test spares the sprite alone; the plate has already been drawn and is left to the clip
    // region.
    if (Visible(sprite, ChartRect()))
        DrawFrame(target, GetShipSheet(ship->Class()), frame, sprite.left, sprite.top, a | 0xffffff);
}

void CNavMap::DrawSelectionMarker(intptr_t target, const DodRect& sprite, uint32_t colour, int32_t lift) {
    CPackedTexture* marker = g_TextureRegistry.Find(kSelectionMarkerId);
    TexRect frame{};
    if (!marker || !marker->GetRect(0, &frame))
        return;
    // The marker is centred over the sprite and ends lift pixels above it. For a sprite from 100
    // to 140 with top 50, a marker of 20 by 12 and a lift of 3 lands at x = 110, y = 35.
    const int32_t x = (sprite.left + sprite.right) / 2 - frame.width / 2;
    DrawFrame(target, marker, 0, x, sprite.top - lift - frame.height, colour);
}

void CNavMap::DrawShips() {
    const std::vector<uint16_t>* selection = SelectedShips();
    // All ships are painted before any marker, so a neighbouring ship cannot cover the marker of
    // another.
    for (const VisibleShip& entry : m_visibleShips)
        DrawShip(m_drawTarget, entry.ship, entry.frame, entry.x, entry.y, 255);
    for (const VisibleShip& entry : m_visibleShips) {
        const CShip* ship = g_Fleet.GetShip(static_cast<uint32_t>(entry.ship));
        DodRect sprite{};
        if (!ship || !GetSpriteRect(ship->Class(), entry.frame, entry.x, entry.y, &sprite))
            continue;
        bool selected = false;
        // A selected convoy member counts for its leader as well, since the leader is the ship
        // drawn in its place.
        if (selection)
            for (uint16_t s : *selection)
                selected = selected || s == entry.ship || DrawnShip(s) == entry.ship;
        if (selected)
            DrawSelectionMarker(m_drawTarget, sprite, GetPlateLook(*ship).plate, m_bobOffset);
        if (entry.ship == m_chaseTarget && !IsLocalTrader(ship->m_owner))
            DrawSelectionMarker(m_drawTarget, sprite, (uint32_t(m_blinkAlpha) << 24) | 0x808080, 0);
    }
}

// Rebuilds the list DrawShips paints from and invalidates the screen where ships were and where
// they are now. When the chart is hidden or there is no local trader, the new list stays empty,
// but the old places are still cleared.
void CNavMap::UpdateVisibleShips() {
    std::vector<VisibleShip> old;
    old.swap(m_visibleShips);
    const DodRect chart = ChartRect();
    const uint32_t player = LocalPlayer();
    const CTrader* local = TraderOf(player);
    if (IsVisible() && local) {
        auto list = [&](uint16_t index) {
            const CShip* ship = g_Fleet.GetShip(index);
            if (!ship)
                return;
            // The same ship can be sighted by several own ships, and a leader comes up once for
            // each convoy member, so repeats are dropped here.
            for (const VisibleShip& listed : m_visibleShips)
                if (listed.ship == index)
                    return;
            // Positions are fixed point with 16 fraction bits: 0x648000 is 100.5 and gives map
            // pixel 100. The heading serves as the sprite frame.
            const VisibleShip entry{ship->m_heading, ship->m_x >> 16, ship->m_y >> 16, index};
            DodRect sprite{};
            if (GetSpriteRect(ship->Class(), entry.frame, entry.x, entry.y, &sprite) &&
                Visible(sprite, chart))
                m_visibleShips.push_back(entry);
        };
        for (uint16_t i : g_Fleet.ShipChain(local->m_firstShip, &CShip::m_nextOfOwner)) {
            const CShip& own = *g_Fleet.GetShip(i);
            if (own.m_state != kShipStateAtSea)
                continue;
            for (uint16_t seen : own.m_shipsInSight) {
                const CShip* other = g_Fleet.GetShip(seen);
                if (other && (other->m_state == kShipStateAtSea || other->m_state == kShipStatePirate))
                    list(seen);
            }
            list(DrawnShip(i));
        }
    }
    for (const VisibleShip& entry : old) {
        const CShip* ship = g_Fleet.GetShip(static_cast<uint32_t>(entry.ship));
        // An own ship with no step on either axis has not moved, so its old place needs no
        // separate invalidation; if it is still listed, the loop below covers it.
        if (!ship || (ship->m_owner == player && ship->m_stepX == 0 && ship->m_stepY == 0))
            continue;
        DodRect sprite{};
        if (GetSpriteRect(ship->Class(), entry.frame, entry.x, entry.y, &sprite))
            InvalidateScreenRect(sprite);
    }
    // Ships further down the chart are painted later and so lie in front. The stable sort keeps
    // ships with the same y in listing order.
    std::stable_sort(m_visibleShips.begin(), m_visibleShips.end(),
                     [](const VisibleShip& a, const VisibleShip& b) { return a.y < b.y; });
    for (const VisibleShip& entry : m_visibleShips) {
        const CShip* ship = g_Fleet.GetShip(static_cast<uint32_t>(entry.ship));
        DodRect sprite{};
        if (ship && GetSpriteRect(ship->Class(), entry.frame, entry.x, entry.y, &sprite)) {
            InvalidateScreenRect(sprite);
            PlaySoundEvent(4, static_cast<uint16_t>(entry.ship), entry.x, entry.y, 0);
        }
    }
}

void CNavMap::AddFadingShip(uint16_t ship) {
    if (g_GameSettings.m_gameType == 0 || FastForwardRunning())
        return;
    // A ship already fading keeps its progress; a second entry would draw it twice and start it
    // again at full alpha.
    for (const FadingShip& fading : m_fadingShips)
        if (fading.ship == ship)
            return;
    m_fadingShips.push_back({ship, 255, g_World.GetTick()});
}

void CNavMap::DrawFadingShips() {
    const uint32_t now = g_World.GetTick();
    const std::vector<uint16_t>* selection = SelectedShips();
    for (size_t i = 0; i < m_fadingShips.size();) {
        FadingShip& fading = m_fadingShips[i];
        const CShip* ship = g_Fleet.GetShip(static_cast<uint32_t>(fading.ship));
        if (!ship) {
            // After an erase the next entry moves into slot i, so i is not advanced. The reference
            // to the erased entry must not be used any more.
            m_fadingShips.erase(m_fadingShips.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The ship is drawn before its alpha is lowered, so a new entry appears once at full
        // strength.
        DrawShip(m_drawTarget, fading.ship, ship->m_heading, ship->m_x >> 16, ship->m_y >> 16,
                 static_cast<uint32_t>(std::clamp(fading.alpha, 0, 255)));
        // A whole fade takes 10 world ticks; a part of a step rounds up so that ten single
        // ticks fade it out too.
        const uint32_t ticks = now - fading.lastStepTick;
        // Five ticks take (5 * 255 + 9) / 10 = 128. Several draws within one tick take (0 + 9) /
        // 10 = 0, so the frame rate does not speed up the fade. The 64-bit product keeps a long
        // gap between draws from overflowing the multiplication.
        fading.alpha -= static_cast<int32_t>((static_cast<uint64_t>(ticks) * 255 + 9) / 10);
        fading.lastStepTick = now;
        // An alpha of exactly 0 is kept until the next step. A ship whose current town is its
        // destination is dropped at once, however far its fade has come.
        if (fading.alpha < 0 || ship->m_currentTown == ship->m_destTown) {
            m_fadingShips.erase(m_fadingShips.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    if (!selection)
        return;
    for (const FadingShip& fading : m_fadingShips) {
        const CShip* ship = g_Fleet.GetShip(static_cast<uint32_t>(fading.ship));
        // Here a ship must itself be in the selection; unlike in DrawShips, a selected convoy
        // member does not mark its leader.
        if (!ship || ship->m_state >= kShipStateSunk ||
            std::find(selection->begin(), selection->end(), fading.ship) == selection->end())
            continue;
        DodRect sprite{};
        if (GetSpriteRect(ship->Class(), ship->m_heading, ship->m_x >> 16, ship->m_y >> 16, &sprite))
            DrawSelectionMarker(m_drawTarget, sprite, GetPlateLook(*ship).plate, m_bobOffset);
    }
}
