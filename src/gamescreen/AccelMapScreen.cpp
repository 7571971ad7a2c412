/*
 * Shows a fast-running game as a scaled chart and drives the session while it is up. LoadFromIni
 * supplies the background and font, Prepare then sets the scale and clears an old stop request,
 * and from there on each Update gathers ships, date and money, marks the changed areas dirty and
 * runs the session's commands. Draw paints the markers and texts the last Update left behind.
 * Clicks, keys and the loss of fast speed all set m_stop, which Update turns into a return of -3.
 */
#include "gamescreen/AccelMapScreen.h"

#include <cstdio>
#include <cstring>

#include "2DLib/GameWindow.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/SessionLink.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/NavMap.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "world/Trader.h"
#include "world/World.h"

extern CIniCache g_IniCache;

CAccelMapScreen* g_AccelMapScreen = nullptr;

// Indexed by town number, so the order must match the towns'. Draw scales a point and uses it as
// the picture's top left corner: at 1200 x 900, {992, 1310} lands on (496, 655).
const std::array<AccelMapPoint, kTownCount> AccelMapTownPoints = {{
    {992, 1310}, {1235, 1377}, {1468, 674}, {913, 1354},  {1804, 784}, {1514, 1280}, {1077, 1305},
    {846, 1404}, {1469, 361},  {2234, 518}, {950, 810},   {1186, 992}, {723, 158},   {1024, 369},
    {409, 1532}, {161, 1407},  {678, 1644}, {1503, 1478}, {1825, 491}, {147, 815},
}};

namespace {

constexpr int32_t kTownList = 30037;
constexpr int32_t kTownList1280 = 30021;
constexpr int32_t kBoxTexture = 30038;
constexpr uint32_t kKeep = 0xFFFFFFFFu;
constexpr uint32_t kTextColour = 0xFFEFD7C0;

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

// Null when the player number has no trader; Update then gathers no ships or money, and Draw marks
// no home town.
const CTrader* LocalTrader() {
    const uint32_t player = LocalPlayer();
    return player < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(player)) : nullptr;
}

// One frame of a texture at a screen point; nothing when the frame is missing.
void DrawTextureFrame(CPackedTexture* texture, int32_t frame, int32_t x, int32_t y, uint32_t colour) {
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    if (!texture || !texture->GetFrame(frame, &image, &rect))
        return;
    // Draws into whatever render destination the caller has set. The old source and colour are put
    // back so that the next drawing call is not tinted.
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
    const uint32_t oldColour = dod_SetConstantColor(colour);
    dod_DrawBitmapRect(rect.x, rect.y, x, y, rect.width, rect.height);
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
}

void DrawFontText(intptr_t target, int32_t font, int32_t x, int32_t y, const std::string& text, int32_t mode,
                  uint32_t colour) {
    if (font < 0 || font >= kFontCount)
        return;
    const uint32_t old = dod_SetConstantColor(colour);
    g_Fonts[font].DrawText(target, x, y, text.c_str(), mode);
    dod_SetConstantColor(old);
}

// Centres the ship's picture on the marker's point. Both the dirty areas and Draw use this
// rectangle, so what is marked matches what is painted; without a picture it is empty.
DodRect MarkerRect(const CAccelMapScreen::ShipMarker& marker) {
    TexRect rect{};
    CPackedTexture* sheet = g_NavMap ? g_NavMap->GetShipSheet(marker.kind) : nullptr;
    if (!sheet || !sheet->GetRect(marker.frame, &rect))
        return {marker.x, marker.y, marker.x, marker.y};
    const int32_t left = marker.x - rect.width / 2;
    const int32_t top = marker.y - rect.height / 2;
    return {left, top, left + rect.width, top + rect.height};
}

}  // namespace

CAccelMapScreen::CAccelMapScreen() : CScreen("CAccelMapScreen") {}

CAccelMapScreen::~CAccelMapScreen() { Release(); }

bool CAccelMapScreen::LoadFromIni(const char* file, int32_t section) {
    m_loadedIndex = section;
    ++m_loadCount;
    CScreen::LoadFromIni(file, section);
    char name[32];
    std::snprintf(name, sizeof name, "Screen%d", section);
    // On a reload the background is still a child from the last load; taking it out first keeps it
    // from being inserted twice.
    if (m_backgroundAdded)
        RemoveChild(&m_background);
    m_background.LoadFromIni(file, g_IniCache.GetInt(name, "AnimBGID", 0, file));
    m_fontId = g_IniCache.GetInt(name, "FontID", 0, file);
    InsertChild(0, &m_background);
    m_backgroundAdded = true;
    return true;
}

void CAccelMapScreen::Release() {
    m_loadedIndex = -1;
    m_markers.clear();
    m_markers.shrink_to_fit();
    // The flag lets Release run again, as from the destructor after an explicit call, without
    // removing a child that is no longer there.
    if (m_backgroundAdded) {
        RemoveChild(&m_background);
        m_backgroundAdded = false;
    }
    m_background.Reset();
}

void CAccelMapScreen::Prepare() {
    m_stop = false;
    m_markers.clear();
    // Chart units to screen pixels: a width of 1280 gives 0.533, so chart x 1200 falls on pixel
    // 640. Update and Draw both rely on these factors.
    m_scaleX = g_ScreenWidth / 2400.0;
    m_scaleY = g_ScreenHeight / 1800.0;
}

void CAccelMapScreen::OnMouse(const Point3& /*point*/, int32_t code) {
    // Only the request is noted here; the next Update posts the speed change and ends the run.
    if ((code == -2 || code == -3) && g_GameSettings.m_gameType != GameSettings::kHotSeat)
        m_stop = true;
}

std::string CAccelMapScreen::GroupedMoney(int32_t money) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%i", money);
    const char* p = digits;
    std::string out;
    if (*p == '-')
        out += *p++;
    const size_t n = std::strlen(p);
    for (size_t i = 0; i < n; ++i) {
        // A dot goes in wherever the digits still to come are a multiple of three: 1234567 has 6
        // left at i = 1 and 3 left at i = 4, giving 1.234.567.
        if (i > 0 && (n - i) % 3 == 0)
            out += '.';
        out += p[i];
    }
    return out;
}

void CAccelMapScreen::InvalidateMarkers() {
    for (const ShipMarker& marker : m_markers)
        g_ScreenList.AddDirtyRect(MarkerRect(marker));
}

void CAccelMapScreen::InvalidateTextBox() {
    g_ScreenList.AddDirtyRect({g_ScreenWidth - 300, 40, g_ScreenWidth - 40, 75});
}

int32_t CAccelMapScreen::Update() {
    if (CGameScreen* screen = TheGameScreen())
        screen->UpdateMusic();
    if (g_GameSettings.m_gameType != GameSettings::kHotSeat) {
        // Each key is consumed whether or not another one already asked to stop.
        const bool escape = ConsumeKeyState(kvplat::VK_ESCAPE);
        const bool enter = ConsumeKeyState(kvplat::VK_RETURN);
        const bool f12 = ConsumeKeyState(kvplat::VK_F1 + 11);
        if (escape || enter || f12)
            m_stop = true;
    }
    // Applies to hot-seat games too, where keys and clicks are ignored, so there the end of the
    // fast speed is what closes the map.
    if (CurrentSession().m_speedMode != kSpeedFast)
        m_stop = true;
    if (m_stop) {
        if (g_GameSession.m_running)
            static_cast<void>(
                g_GameSession.PostCommand(GameCommand(CMD_SET_SPEED, kKeep, kKeep, kSpeedNormal, kKeep)));
        // Drops every recorded key, so that none pressed during the run acts on the screen that
        // follows.
        std::memset(KeyStateTable, 0, sizeof KeyStateTable);
        return -3;
    }

    // The old places must be marked before the list is cleared, or the ships' last pictures would
    // stay on the screen.
    InvalidateMarkers();
    m_markers.clear();
    if (const CTrader* local = LocalTrader()) {
        for (uint16_t i : g_Fleet.ShipChain(local->m_firstShip, &CShip::m_nextOfOwner)) {
            const CShip& ship = *g_Fleet.GetShip(i);
            if (ship.m_state != kShipStateAtSea)
                continue;
            const CShip* shown = &ship;
            // A ship in a convoy is shown with its leader's type, place and heading, so several
            // ships of one convoy give markers at the same point. The ship itself stands in when
            // the convoy or its leader cannot be found.
            if (ship.m_convoy != kNone16)
                if (const CConvoy* convoy = g_Fleet.GetConvoy(ship.m_convoy))
                    if (const CShip* leader = g_Fleet.GetShip(convoy->m_leader))
                        shown = leader;
            // The upper bits of the 16.16 fixed-point position are whole chart units; adding 0.5
            // rounds the scaled value to the nearest pixel.
            m_markers.push_back({shown->Class(), static_cast<int32_t>((shown->m_x >> 16) * m_scaleX + 0.5),
                                 static_cast<int32_t>((shown->m_y >> 16) * m_scaleY + 0.5),
                                 shown->m_heading});
        }
    }
    // Marks the new places as well, so ships that moved or just put to sea are painted.
    InvalidateMarkers();

    // The flag forces the first text, whatever value m_lastDay starts with. Months count from 0,
    // so month 4, day 12 reads 5-12 before the year.
    if (!m_dayShown || g_World.m_day != m_lastDay) {
        InvalidateTextBox();
        char date[32];
        std::snprintf(date, sizeof date, "%u-%u-%u", g_World.m_month + 1u, unsigned(g_World.m_day),
                      unsigned(g_World.m_year));
        m_dateText = date;
        m_lastDay = g_World.m_day;
        m_dayShown = true;
    }
    if (const CTrader* local = LocalTrader()) {
        const int32_t money = local->m_money;
        // Without the flag a trader with exactly 0 money would match the initial m_lastMoney and
        // get no text.
        if (!m_moneyShown || money != m_lastMoney) {
            InvalidateTextBox();
            m_moneyText = GroupedMoney(money);
            m_lastMoney = money;
            m_moneyShown = true;
        }
    }
    // Runs last, so the markers and texts show the state before this call's commands. A stopping
    // call returns earlier and does not get here.
    g_GameSession.RunCommands();
    return -1;
}

void CAccelMapScreen::Draw(intptr_t target, Point3 origin) {
    Point3 at{};
    if (!PlaceInClip(origin, &at))
        return;
    // Must come before the towns, ships and box, which are painted over it.
    CScreen::Draw(target, origin);
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFF);

    const bool wide = g_ScreenWidth == 1280;
    CPackedTexture* towns = g_TextureRegistry.Find(wide ? kTownList1280 : kTownList);
    // The two town lists number their frames differently: the home town is frame 3 at width 1280
    // and 1 otherwise, a town with a kontor mark 6 or 2, and the rest 0. The home town wins when
    // both apply.
    const int32_t base = wide ? 3 : 1;
    const CTrader* local = LocalTrader();
    for (int town = 0; town < kTownCount; ++town) {
        int32_t frame = 0;
        if (local && local->m_homeTown == town)
            frame = base;
        else if (g_NavMap && g_NavMap->HasKontorMark(town))
            frame = 2 * base;
        const AccelMapPoint& p = AccelMapTownPoints[static_cast<size_t>(town)];
        DrawTextureFrame(towns, frame, static_cast<int32_t>(p.x * m_scaleX),
                         static_cast<int32_t>(p.y * m_scaleY), 0xFFFFFFFF);
    }
    for (const ShipMarker& marker : m_markers) {
        const DodRect rect = MarkerRect(marker);
        if (g_NavMap)
            DrawTextureFrame(g_NavMap->GetShipSheet(marker.kind), marker.frame, rect.left, rect.top,
                             0xFFFFFFFF);
    }

    CPackedTexture* box = g_TextureRegistry.Find(kBoxTexture);
    TexRect boxRect{};
    if (box && box->GetRect(0, &boxRect)) {
        // The same picture in translucent black, 4 pixels right and down, makes the shadow; it has
        // to be drawn before the box itself.
        DrawTextureFrame(box, 0, g_ScreenWidth - boxRect.width - 36, 44, 0x78000000);
        DrawTextureFrame(box, 0, g_ScreenWidth - boxRect.width - 40, 40, 0xFFFFFFFF);
    }
    // Lies 40 pixels right of the box's true centre, as the box ends 40 short of the screen edge:
    // a box 260 wide at width 1280 spans 980 to 1240, while this gives 1150. The offsets below are
    // counted from here.
    const int32_t middle = g_ScreenWidth - boxRect.width / 2;
    // Each text is drawn light first and then black one pixel lower, which leaves a light rim
    // above the black letters.
    DrawFontText(target, m_fontId, middle - 17, 49, m_dateText, 0, kTextColour);
    DrawFontText(target, m_fontId, middle - 18, 50, m_dateText, 0, 0xFF000000);
    DrawTextureFrame(g_CurrencySignTexture, 0, middle - 50, 52, 0xFFFFFFFF);
    DrawFontText(target, m_fontId, middle - 50, 49, m_moneyText, 2, kTextColour);
    DrawFontText(target, m_fontId, middle - 50, 50, m_moneyText, 2, 0xFF000000);

    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
