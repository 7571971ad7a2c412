/*
 * Lets the player pick one or two targets on an exploration chart and a sum of gold, and posts
 * them as one command for the convoy in m_convoy. Open checks the convoy, lays out the window and
 * turns the known destinations into markers in screen coordinates, so position and zoom must be
 * settled before the markers are made. A mouse click sets the chosen marker, Tick moves it into a
 * target slot when a target button is pressed, and BuildCommand turns the slots back into world
 * coordinates. Across all of this a negative x means an unset point.
 */
#include "buildings/ExpeditionParchment.h"

#include <algorithm>
#include <cstring>

#include "2DLib/AnimButton.h"
#include "2DLib/GameWindow.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Goods.h"
#include "dialogs/ExplorationTexture.h"
#include "files/IniCache.h"
#include "fleet/Convoy.h"
#include "fleet/Fleet.h"
#include "fleet/Ship.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/ExpeditionDestination.h"
#include "world/ExplorationMap.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace infopage;

namespace {

constexpr int32_t kFixedTextHeight = CExpeditionParchment::kTextHeight;
constexpr int32_t kDepth = 100;
constexpr int32_t kGoldBoxSection = 1;
constexpr int32_t kStepTemplate = 0;
constexpr int32_t kTargetTemplate = 2;
constexpr int32_t kGoTemplate = 4;
constexpr int32_t kCloseTemplate = 5;
// Reach of a click around a marker in pixels, used as a half-open square in HitMarker.
constexpr int32_t kHitReach = 4;
constexpr int32_t kPriorityDestinations = 6;  // only destinations 0..5 offer a choice of goods
constexpr uint32_t kWarningRed = 0xFFFF0000u;
// Without a town view the window centres in this rectangle.
constexpr DodRect kNoViewArea{0, 80, 500, 580};

// Null when the local player has no entry in the trader table; Open then refuses, and GoldMaximum
// counts his money as zero.
const CTrader* LocalTraderRecord() {
    const uint32_t local = LocalPlayer();
    return local < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(local)) : nullptr;
}

// Reads the text as it stands in the box, so digits being typed count at once. The number is
// parsed wide and then limited to 32 bits, so an overlong entry ends at the limit instead of
// wrapping round.
int32_t BoxValue(const CNumberEditBox& box) {
    return static_cast<int32_t>(std::clamp<int64_t>(ReadLeadingNumber(box.GetText()), INT32_MIN, INT32_MAX));
}

// A missing texture gives an empty rectangle. DrawFrameAt then draws nothing, and the tiling loops
// in DrawFrame test for that zero before they divide by it.
TexRect FrameRect(const CPackedTexture* texture, int32_t frame) {
    TexRect rect{};
    if (texture)
        texture->GetRect(frame, &rect);
    return rect;
}

// Part of a texture's frame (from the frame's corner plus sx, sy) at (x, y).
void DrawPart(const CPackedTexture* texture, int32_t frame, int32_t sx, int32_t sy, int32_t x, int32_t y,
              int32_t w, int32_t h) {
    TexRect rect{};
    if (!texture || !texture->GetImage() || !texture->GetRect(frame, &rect) || w <= 0 || h <= 0)
        return;
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(texture->GetImage()));
    // The size is cut to what remains of the frame after the offset, so neighbouring pictures in
    // the same image do not show: of a frame 200 wide, offset 12 leaves at most 188.
    dod_DrawBitmapRect(rect.x + sx, rect.y + sy, x, y, std::min(w, rect.width - sx),
                       std::min(h, rect.height - sy));
    dod_SetRenderSource(oldSource);
}

void DrawFrameAt(const CPackedTexture* texture, int32_t frame, int32_t x, int32_t y) {
    const TexRect rect = FrameRect(texture, frame);
    DrawPart(texture, frame, 0, 0, x, y, rect.width, rect.height);
}

const char* GoodName(uint8_t good) { return good < kGoodsCount ? g_GoodNames[good] : ""; }

// Ids from kTradingPlaceCount upwards share one name, since only the trading places have names of
// their own.
const char* DestinationName(uint8_t id) {
    return id < CExpeditionDestination::kTradingPlaceCount ? CExpeditionDestination::GetName(id)
                                                           : "indian tribe";
}

}  // namespace

CExpeditionParchment::CExpeditionParchment() : CBuildingWindow("CExpeditionParchment") {
    for (CViperButton* b : {&m_close, &m_go, &m_plus, &m_minus, &m_targetButtons[0], &m_targetButtons[1],
                            &m_priorityButtons[0], &m_priorityButtons[1]})
        b->SetVisible(false);
    m_gold.SetVisible(false);
    SetVisible(false);
}

CExpeditionParchment::~CExpeditionParchment() { FreePicture(); }

std::string CExpeditionParchment::GetClassName() const { return "CExpeditionParchment"; }

// With a null file the sizes and picture numbers keep their values and no list is loaded, yet the
// textures are looked up and the buttons copied again. The shared button templates must be filled
// before this runs.
bool CExpeditionParchment::LoadFromIni(const char* file, int32_t section) {
    CBuildingWindow::LoadFromIni(file, section);
    if (file) {
        const std::string name = "Parchment" + std::to_string(section);
        m_lo = g_IniCache.GetInt(name.c_str(), "LO_Size", 12, file);
        m_re = g_IniCache.GetInt(name.c_str(), "RE_Size", 14, file);
        m_un = g_IniCache.GetInt(name.c_str(), "UN_Size", 15, file);
        m_title = g_IniCache.GetInt(name.c_str(), "TitelHoehe", 400, file);
        m_idBack = g_IniCache.GetInt(name.c_str(), "IDBack", 21000, file);
        m_idFrame = g_IniCache.GetInt(name.c_str(), "IDRahmen", 31002, file);
        g_TextureRegistry.LoadList(file, kTextureList);
        m_gold.LoadFromIni(file, kGoldBoxSection);
        m_gold.BindValue(&m_goldValue);
    }
    m_paper = g_TextureRegistry.Find(kPaperTexture);
    m_back[0] = g_TextureRegistry.Find(m_idBack);
    // Three consecutive numbers belong together: m_idBack is the plain chart, the next one the
    // zoomed chart, and the one after that the marker sheet.
    m_back[1] = g_TextureRegistry.Find(m_idBack + 1);
    m_frame = g_TextureRegistry.Find(m_idFrame);
    m_markerSheet = g_TextureRegistry.Find(m_idBack + 2);
    g_SharedButtons[kCloseTemplate].CopyTo(&m_close);
    g_SharedButtons[kGoTemplate].CopyTo(&m_go);
    m_go.SetText("let's go");
    // Both step buttons come from one template and differ just by the caption set after the copy.
    // The target and priority buttons below share a template in the same way.
    g_SharedButtons[kStepTemplate].CopyTo(&m_plus);
    g_SharedButtons[kStepTemplate].CopyTo(&m_minus);
    m_plus.SetText("+");
    m_minus.SetText("-");
    m_plus.SetType(kButtonPermanent);
    m_minus.SetType(kButtonPermanent);
    const char* const captions[2] = {"1. target", "2. target"};
    for (int i = 0; i < 2; ++i) {
        g_SharedButtons[kTargetTemplate].CopyTo(&m_targetButtons[i]);
        g_SharedButtons[kTargetTemplate].CopyTo(&m_priorityButtons[i]);
        m_targetButtons[i].SetText(captions[i]);
        m_priorityButtons[i].SetText("priority");
    }
    m_gold.SetMinimum(0);
    // Hidden once more after the copying, so that nothing appears before PlaceControls shows the
    // controls.
    for (CViperButton* b : {&m_close, &m_go, &m_plus, &m_minus, &m_targetButtons[0], &m_targetButtons[1],
                            &m_priorityButtons[0], &m_priorityButtons[1]})
        b->SetVisible(false);
    m_gold.SetVisible(false);
    SetVisible(false);
    return true;
}

bool CExpeditionParchment::SaveToIni(const char*, int32_t) { return false; }

// Resets the controls and the gold value, but not the chart picture; Close and the destructor free
// that.
void CExpeditionParchment::ReleaseControls() {
    for (CViperButton* b : {&m_close, &m_go, &m_plus, &m_minus, &m_targetButtons[0], &m_targetButtons[1],
                            &m_priorityButtons[0], &m_priorityButtons[1]})
        b->Reset();
    m_gold.Reset();
    m_goldValue.Clear();
}

// Clearing the pointer makes repeated calls harmless, which Open, Close and the destructor rely
// on.
void CExpeditionParchment::FreePicture() {
    if (m_picture) {
        dod_FreeMemoryTexture(m_picture);
        m_picture = nullptr;
    }
}

// ---- geometry ----

void CExpeditionParchment::ZoomToPicture(int32_t x, int32_t y, bool zoom, int32_t& px, int32_t& py) {
    // The zoomed chart starts at world point (186, 16) and spreads 53 world units over 100 pixels:
    // x 292 becomes 106 * 100 / 53 = 200. Unzoomed, a pixel is a world unit.
    px = zoom ? (x - 186) * 100 / 53 : x;
    py = zoom ? (y - 16) * 100 / 53 : y;
}

// The inverse of ZoomToPicture, except for rounding: pixel 200 returns to 292, but pixel 199
// becomes 291, which maps forward to 198. ChartPointOf therefore reads a destination's position
// from the table.
void CExpeditionParchment::PictureToWorld(int32_t px, int32_t py, bool zoom, int32_t& x, int32_t& y) {
    x = zoom ? px * 53 / 100 + 186 : px;
    y = zoom ? py * 53 / 100 + 16 : py;
}

// A marker at x 100 is hit by clicks from 97 to 104, and likewise in y. Unknown destinations
// cannot be hit, and where markers overlap the lowest index wins.
int CExpeditionParchment::HitMarker(const Marker* markers, const bool* known, int32_t mx, int32_t my) {
    for (int i = 0; i < kDestinations; ++i) {
        const Marker& m = markers[i];
        if (known[i] && m.x >= mx - kHitReach && m.x < mx + kHitReach && m.y >= my - kHitReach &&
            m.y < my + kHitReach)
            return i;
    }
    return -1;
}

// Going up, the sum is formed in 64 bits so that it cannot overflow near the limit, and it stops
// at the maximum. Going down, a value of one step or less becomes 0.
int32_t CExpeditionParchment::GoldStep(int32_t value, bool up, int32_t maximum) {
    if (up)
        return static_cast<int32_t>(std::min<int64_t>(int64_t{value} + kGoldStep, maximum));
    return value > kGoldStep ? value - kGoldStep : 0;
}

// Screen position of the chart's upper left corner. Drawing, hit testing and the conversion to
// world coordinates all start from it, so the layout of the title and borders need be changed here
// alone.
Point3 CExpeditionParchment::ChartOrigin() const {
    return {m_position.x + m_lo, m_position.y + m_title + m_lo, 0};
}

int32_t CExpeditionParchment::ExpeditionMoney() const {
    const CConvoy* c = g_Fleet.GetConvoy(m_convoy);
    return c ? c->m_voyageMoney : 0;
}

int32_t CExpeditionParchment::GoldMaximum() const {
    const CTrader* t = LocalTraderRecord();
    const int64_t money = t ? int64_t{static_cast<int32_t>(t->m_money)} : 0;
    // The box shows the expedition's total gold, so what is already aboard counts on top of the
    // trader's money: 3000 coins and 500 aboard allow 3500. A debt of 200 with 500 aboard leaves
    // 300, and a negative sum becomes 0.
    return static_cast<int32_t>(std::clamp<int64_t>(money + ExpeditionMoney(), 0, INT32_MAX));
}

int32_t CExpeditionParchment::GetGold() const { return BoxValue(m_gold); }

// Run on each tick because the trader's money changes while the window is open. It lowers an entry
// that has become too high and never raises one.
void CExpeditionParchment::UpdateGoldLimits() {
    m_gold.SetMaximum(GoldMaximum());
    if (BoxValue(m_gold) > m_gold.GetMaximum())
        m_gold.SetValue(m_gold.GetMaximum());
}

void CExpeditionParchment::DirtyArea(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    g_ScreenList.AddDirtyRect({left, top, right, bottom});
}

// ---- opening and closing ----

bool CExpeditionParchment::IsVisible() const { return m_shown && CDialogBG::IsVisible(); }

void CExpeditionParchment::Open() {
    // The convoy is asked for before anything is shown: an index of a convoy that is gone
    // opens nothing.
    if (m_shown || !LocalTraderRecord() || !g_Fleet.GetLiveConvoy(m_convoy))
        return;
    const int32_t width = kChartWidth + m_lo + m_re;
    const int32_t height = kFixedTextHeight + kChartHeight + m_lo + m_un + m_title;
    DodRect area = kNoViewArea;
    if (CDrawable* view = GetParchmentViews().townView) {
        Point3 at{};
        view->GetPosition(&at);
        area = {at.x, at.y, at.x + view->GetWidth(), at.y + view->GetHeight()};
    }
    // Size and position come first: PlaceControls, ChartOrigin and the markers below are all
    // computed from them.
    SetSize(width, height, 0);
    SetPosition(area.left + (area.right - area.left - width) / 2,
                area.top + (area.bottom - area.top - height) / 2, kDepth);
    CParchmentBase::Open();
    AddToTopScreen(this);
    PlaceControls();

    // The limit goes in before the value, so the starting sum is not entered under a maximum left
    // from an earlier opening. The box starts with the gold already aboard; leaving it there sends
    // nothing more.
    m_gold.SetMaximum(GoldMaximum());
    m_gold.SetValue(ExpeditionMoney());

    const CConvoy* convoy = g_Fleet.GetConvoy(m_convoy);
    m_badShips = 0;
    for (uint16_t s : g_Fleet.ShipChain(convoy->m_firstMember, &CShip::m_nextInList)) {
        // A ship counts as bad below half its full hull: of 200, 99 counts and 100 does not. The
        // count is taken once on opening and picks the warning in DrawTexts.
        const CShip& ship = g_Fleet.m_ships[s];
        if (ship.m_hull < ship.m_maxHull / 2)
            ++m_badShips;
    }

    FreePicture();
    static ExplorationPicture picture;
    // The static record keeps its contents between openings, so it is emptied before the trader's
    // exploration is written into it.
    picture = ExplorationPicture{};
    LocalTraderRecord()->BuildExplorationPicture(picture);
    m_picture = CreateExplorationTexture(picture);
    // Needed before the marker loop, which converts positions by this zoom.
    m_zoom = picture.zoom;
    m_flags = picture.flags;

    const Point3 chart = ChartOrigin();
    const uint32_t now = g_World.GetTick();
    for (int i = 0; i < kDestinations; ++i) {
        const CExpeditionDestination& d = g_World.m_destinations[i];
        int16_t x = 0, y = 0;
        // Starting at -1 makes a destination without a position fail the bounds test below, just
        // like one outside the chart section. Both end up unknown, and so neither drawn nor
        // clickable.
        int32_t px = -1, py = -1;
        if (CExpeditionDestination::GetPosition(d.m_id, x, y))
            ZoomToPicture(x, y, m_zoom != 0, px, py);
        if (px < 0 || px >= kChartWidth || py < 0 || py >= kChartHeight) {
            m_markers[i] = Marker{};
            m_known[i] = false;
            continue;
        }
        m_markers[i] = {static_cast<int16_t>(chart.x + px), static_cast<int16_t>(chart.y + py)};
        // Two conditions must hold: the discovery lies before the present tick, and the trader's
        // own bit is set. Destination 5, for example, needs the bit worth 32.
        m_known[i] = d.m_discoveryTick < now && ((m_flags >> i) & 1) != 0;
    }
    m_selected = kNoSelection;
    m_markers[kChosen] = Marker{};
    m_targets[0] = m_targets[1] = Target{};
    m_shown = true;
    SetVisible(true);
    // Runs on the emptied selection and targets, so the window opens with the go, target and
    // priority buttons disabled.
    UpdateEnabling();
    g_ScreenList.AddDirtyRect(ScreenRect());
}

void CExpeditionParchment::PlaceControls() {
    const int32_t left = m_position.x, top = m_position.y, width = m_size.x, height = m_size.y;
    // The gold box's height sets the spacing, and rows are placed upwards from the bottom edge.
    // With a box 20 high, line is 26, the go button sits 13 above the close button, the gold row
    // 52 above it and the priority row another 91 higher. DrawTexts measures its texts with the
    // same unit, so both must be changed together.
    const int32_t h = m_gold.GetHeight(), line = h + 6;
    const int32_t y0 = top + height - m_un - m_close.GetHeight() - 3;
    m_close.SetPosition(left + width - m_re - m_close.GetWidth() - 3, y0, kDepth + 1);
    m_go.SetPosition(left + (width - m_go.GetWidth()) / 2, y0 - line / 2, kDepth + 1);
    const int32_t y1 = y0 - line / 2 - 3 * line / 2;
    const int32_t boxX = left + (width - m_gold.GetWidth()) / 2;
    m_gold.SetPosition(boxX, y1, kDepth + 1);
    m_plus.SetPosition(boxX + m_gold.GetWidth() + 5, y1, kDepth + 1);
    m_minus.SetPosition(boxX - 5 - m_minus.GetWidth(), y1, kDepth + 1);
    const int32_t y2 = y1 - line - 5 * line / 2;
    m_targetButtons[0].SetPosition(left + 2 * m_lo, y2 - line, kDepth + 1);
    m_priorityButtons[0].SetPosition(left + 2 * m_lo, y2, kDepth + 1);
    m_targetButtons[1].SetPosition(left + m_lo + width / 2, y2 - line, kDepth + 1);
    m_priorityButtons[1].SetPosition(left + m_lo + width / 2, y2, kDepth + 1);
    for (CViperButton* b : {&m_close, &m_go, &m_plus, &m_minus, &m_targetButtons[0], &m_targetButtons[1],
                            &m_priorityButtons[0], &m_priorityButtons[1]}) {
        // The result is dropped on purpose: a click left from an earlier opening would otherwise
        // act on the first tick. Close does the same.
        b->WasClicked();
        AddToTopScreen(b);
        b->SetVisible(true);
    }
    AddToTopScreen(&m_gold);
    m_gold.SetVisible(true);
}

// Works on a window that is not shown too, as each part is tested or may simply be repeated. The
// screen area is marked for redrawing just when the window was visible, so m_shown is cleared
// after that.
void CExpeditionParchment::Close() {
    if (IsOpen())
        CParchmentBase::Close();
    for (CViperButton* b : {&m_close, &m_go, &m_plus, &m_minus, &m_targetButtons[0], &m_targetButtons[1],
                            &m_priorityButtons[0], &m_priorityButtons[1]}) {
        RemoveFromTopScreen(b);
        b->WasClicked();
        b->SetVisible(false);
    }
    if (m_gold.IsActive())
        m_gold.Deactivate();
    RemoveFromTopScreen(&m_gold);
    m_gold.SetVisible(false);
    RemoveFromTopScreen(this);
    SetVisible(false);
    if (m_shown)
        g_ScreenList.AddDirtyRect(ScreenRect());
    m_shown = false;
    FreePicture();
}

void CExpeditionParchment::InvalidateRect(const DodRect&) {}

void CExpeditionParchment::ExcludeFromClip() {
    if (!m_shown)
        return;
    const DodRect r = ScreenRect();
    dod_SubClipRect_4i(r.left, r.top, r.right, r.bottom);
}

// ---- input ----

void CExpeditionParchment::OnMouse(const Point3& point, int32_t code) {
    CBuildingWindow::OnMouse(point, code);
    if (!m_shown || code != kMouseLeftReleased)
        return;
    const Point3 chart = ChartOrigin();
    if (point.x < chart.x || point.x >= chart.x + kChartWidth || point.y < chart.y ||
        point.y >= chart.y + kChartHeight)
        return;
    const Marker old = m_markers[kChosen];
    const uint16_t oldSelected = m_selected;
    const int hit = HitMarker(m_markers, m_known, point.x, point.y);
    Marker at{static_cast<int16_t>(point.x), static_cast<int16_t>(point.y)};
    // A hit snaps the point to the marker's own position, so clicking slightly beside a
    // destination still chooses that destination. Elsewhere on the chart the clicked point itself
    // is kept as a free point.
    if (hit >= 0) {
        m_selected = static_cast<uint16_t>(hit);
        at = m_markers[hit];
    } else {
        m_selected = kFreePoint;
    }
    m_markers[kChosen] = at;
    // The lines below the chart depend on the selection, not on the exact point. Moving a free
    // point to another free point therefore leaves them as they are, while a new kind of selection
    // needs the large area redrawn.
    if (m_selected != oldSelected || old.x < 0) {
        // The chart and the lines below it (the height reaches further than needed).
        DirtyArea(chart.x, chart.y, m_position.x + m_size.x - m_re - m_lo,
                  m_position.y + 4 * m_title + m_lo + kChartHeight);
    } else {
        DirtyArea(std::min(old.x, at.x), std::min(old.y, at.y), std::max(old.x, at.x) + 8,
                  std::max(old.y, at.y) + 8);
    }
}

// Moves the chosen point into slot i and clears the choice, so the next target needs a new click
// on the chart. A target already in the slot is overwritten and its priority goes back to the
// first offered good.
void CExpeditionParchment::TakeTarget(int i) {
    Target& t = m_targets[i];
    t.point = m_markers[kChosen];
    t.destination = m_selected < kDestinations ? static_cast<uint8_t>(m_selected) : kFreePoint;
    t.priority = 0;
    m_markers[kChosen] = Marker{};
    m_selected = kNoSelection;
    DirtyArea(m_position.x + m_lo, m_position.y + m_title + m_lo, m_position.x + m_size.x - m_re,
              m_position.y + m_size.y - m_un - m_lo);
}

void CExpeditionParchment::UpdateEnabling() {
    const bool anyTarget = m_targets[0].point.x >= 0 || m_targets[1].point.x >= 0;
    m_go.SetEnabled(anyTarget);
    const bool chosen = m_markers[kChosen].x >= 0;
    for (int i = 0; i < 2; ++i) {
        m_targetButtons[i].SetEnabled(chosen);
        const Target& t = m_targets[i];
        // The button asks for both: a target in the slot, and a destination with a choice of
        // goods. A coast point has no such destination and leaves it disabled.
        m_priorityButtons[i].SetEnabled(t.point.x >= 0 && t.destination < kPriorityDestinations);
    }
    m_minus.SetEnabled(BoxValue(m_gold) > 0);
}

void CExpeditionParchment::Tick() {
    CBuildingWindow::Tick();
    if (!m_shown)
        return;
    // A convoy that is gone (sunk, dissolved) leaves nothing to send.
    if (!g_Fleet.GetLiveConvoy(m_convoy)) {
        Close();
        return;
    }
    // Comes before the go button is read, so the amount sent respects the money the trader has on
    // this tick.
    UpdateGoldLimits();
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    if (m_go.WasClicked() && m_go.IsEnabled()) {
        // When just the second target was taken, it moves up to the first slot, because the
        // command needs a first target. The emptied slot is reset, so the place is not sent twice.
        if (m_targets[0].point.x <= 0) {
            m_targets[0] = m_targets[1];
            m_targets[1] = Target{};
        }
        GameCommand cmd;
        if (BuildCommand(cmd))
            static_cast<void>(g_GameSession.PostCommand(cmd));
        // The window closes whether or not a command could be built and posted.
        Close();
        return;
    }
    for (int i = 0; i < 2; ++i)
        if (m_targetButtons[i].WasClicked() && m_targetButtons[i].IsEnabled())
            TakeTarget(i);
    for (int i = 0; i < 2; ++i) {
        CViperButton& b = m_priorityButtons[i];
        if (b.WasClicked() && b.IsEnabled()) {
            // Flips between 0 and 1, the index of the offered good that DrawTexts shows for the
            // target and BuildCommand sends as a flag.
            m_targets[i].priority ^= 1;
            const int32_t from = i == 0 ? m_position.x + m_lo : m_position.x + m_size.x / 2;
            const int32_t to = i == 0 ? m_position.x + m_size.x / 2 : m_position.x + m_size.x;
            DirtyArea(from, b.GetY(), to, b.GetY() + b.GetHeight());
        }
    }
    if (m_plus.WasClicked())
        m_gold.SetValue(GoldStep(BoxValue(m_gold), true, m_gold.GetMaximum()));
    else if (m_minus.WasClicked())
        m_gold.SetValue(GoldStep(BoxValue(m_gold), false, m_gold.GetMaximum()));
    // Last, so that the buttons already reflect the targets taken and the gold changed on this
    // tick.
    UpdateEnabling();
}

// ---- the command ----

void CExpeditionParchment::ChartPointOf(const Target& t, int16_t& x, int16_t& y) const {
    // A destination gives its own world position. The pixel conversion below serves coast points,
    // and destinations for which GetPosition finds nothing.
    if (t.destination < kDestinations) {
        const CExpeditionDestination& d = g_World.m_destinations[t.destination];
        if (CExpeditionDestination::GetPosition(d.m_id, x, y))
            return;
    }
    const Point3 chart = ChartOrigin();
    int32_t wx = 0, wy = 0;
    PictureToWorld(t.point.x - chart.x, t.point.y - chart.y, m_zoom != 0, wx, wy);
    // On the zoomed chart the leftmost 16 pixel columns would convert to world x 186 to 193; they
    // all stand for x 10 instead. The y is converted as usual.
    if (m_zoom && t.point.x - chart.x < 16)
        wx = 10;
    x = static_cast<int16_t>(wx);
    y = static_cast<int16_t>(wy);
}

bool CExpeditionParchment::BuildCommand(GameCommand& cmd) const {
    cmd = GameCommand();
    // The first target carries the expedition; a choice without one posts nothing.
    const bool promoted = m_targets[0].point.x <= 0;
    // Repeats the promotion made in Tick, so the result is right for a caller that has not moved
    // the slots. A promoted target leaves no second one.
    const Target& first = promoted ? m_targets[1] : m_targets[0];
    const Target* second = !promoted && m_targets[1].point.x >= 0 ? &m_targets[1] : nullptr;
    if (first.point.x < 0 || !g_Fleet.GetLiveConvoy(m_convoy))
        return false;
    // The second point starts as kUnsetTarget in both coordinates and is sent that way when one
    // target was chosen.
    int16_t x1 = 0, y1 = 0, x2 = kUnsetTarget, y2 = kUnsetTarget;
    ChartPointOf(first, x1, y1);
    if (second)
        ChartPointOf(*second, x2, y2);
    const auto pair = [](int16_t x, int16_t y) {
        // x fills the low and y the high 16 bits: (292, 122) becomes 0x007A0124. The step through
        // uint16_t keeps a negative x from spreading its sign bits over y.
        return static_cast<uint32_t>(static_cast<uint16_t>(x)) |
               static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
    };
    const auto flag = [](const Target* t) { return t ? static_cast<uint32_t>(t->priority & 1) : 0u; };
    cmd.type = CMD_SEND_EXPEDITION;
    // Just the gold to be added is sent: 3500 in the box with 500 aboard gives 3000. An entry at
    // or below what is aboard gives 0, so lowering the box returns no gold.
    cmd.p1 = static_cast<uint32_t>(std::max(0, BoxValue(m_gold) - ExpeditionMoney()));
    cmd.p2 = pair(x1, y1);
    cmd.p3 = pair(x2, y2);
    // The convoy sits in the low bits, the first target's priority at bit 16 and the second's at
    // bit 24. Convoy 5 with both set gives 0x01010005.
    cmd.p4 = m_convoy | flag(&first) << 16 | flag(second) << 24;
    return true;
}

// ---- drawing ----

void CExpeditionParchment::DrawFrame(intptr_t target) {
    const int32_t left = m_position.x, top = m_position.y;
    const int32_t right = left + m_size.x, bottom = top + m_size.y;
    DrawPart(m_paper, 0, m_lo, m_lo, left + m_lo, top + m_lo, m_size.x - m_lo - m_re, m_title);
    const TexRect piece = FrameRect(m_frame, 4);
    DrawFrameAt(m_frame, 0, left, top);
    DrawFrameAt(m_frame, 1, right - FrameRect(m_frame, 1).width, top);
    DrawFrameAt(m_frame, 2, right - FrameRect(m_frame, 2).width, bottom - FrameRect(m_frame, 2).height);
    DrawFrameAt(m_frame, 3, left, bottom - FrameRect(m_frame, 3).height);
    // The division gives whole pieces, so the edge is tiled without cutting one. The test keeps a
    // missing frame picture from causing a division by zero.
    if (piece.width > 0)
        for (int32_t n = 0; n < kChartWidth / piece.width; ++n) {
            DrawFrameAt(m_frame, 4, left + m_lo + n * piece.width, top);
            DrawFrameAt(m_frame, 5, left + m_lo + n * piece.width, bottom - m_un);
        }
    const TexRect side = FrameRect(m_frame, 7);
    if (side.height > 0)
        for (int32_t n = 0; n < (m_size.y - m_un - m_lo) / side.height; ++n) {
            DrawFrameAt(m_frame, 7, left, top + m_lo + n * side.height);
            DrawFrameAt(m_frame, 6, right - m_re, top + m_lo + n * side.height);
        }
    const int32_t cx = (left + right) / 2;
    // The heading is written twice, first one pixel right and down in the shade colour, then in
    // black over it.
    DrawTextIn(target, kHeadingFont, cx + 1, top + 2 * m_lo + 1, "start expedition", kAlignCentre,
               kHeadingShade);
    DrawTextIn(target, kHeadingFont, cx, top + 2 * m_lo, "start expedition", kAlignCentre, kBlack);
}

void CExpeditionParchment::DrawChart() {
    const Point3 chart = ChartOrigin();
    // Painted from back to front: the chart, the exploration picture, the known destinations, the
    // chosen point and the targets. A later layer covers an earlier one, so a taken target shows
    // on top of its destination's marker.
    DrawPart(m_back[m_zoom ? 1 : 0], 0, 0, 0, chart.x, chart.y, kChartWidth, kChartHeight);
    if (m_picture) {
        const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(m_picture));
        dod_DrawBitmapRect(0, 0, chart.x, chart.y, kChartWidth, kChartHeight);
        dod_SetRenderSource(oldSource);
    }
    for (int i = 0; i < kDestinations; ++i)
        if (m_known[i])
            DrawFrameAt(m_markerSheet, 0, m_markers[i].x - 3, m_markers[i].y - 3);
    if (m_markers[kChosen].x >= 0)
        DrawFrameAt(m_markerSheet, 1, m_markers[kChosen].x - 3, m_markers[kChosen].y - 3);
    for (const Target& t : m_targets)
        if (t.point.x >= 0)
            DrawFrameAt(m_markerSheet, 2, t.point.x - 2, t.point.y - 2);
}

void CExpeditionParchment::DrawTexts(intptr_t target) {
    const int32_t left = m_position.x, right = left + m_size.x, bottom = m_position.y + m_size.y;
    const int32_t areaTop = ChartOrigin().y + kChartHeight;
    // The paper is laid again below the chart before the texts, otherwise the lines of the
    // previous selection would show through.
    DrawPart(m_paper, 0, m_lo, m_lo, left + m_lo, areaTop, right - m_re - (left + m_lo),
             bottom - m_un - areaTop);
    const int32_t line = m_gold.GetHeight() + 6;
    const int32_t x = left + 2 * m_lo;
    const int32_t y = bottom - m_un - 3 * line - 3 - m_close.GetHeight();
    DrawTextIn(target, 0, x, y, "How much gold do you want the expedition to take with them?", kAlignLeft,
               kBlack);
    if (m_badShips == 1)
        DrawTextIn(target, 0, x, y - line, "One expedition ship is in a bad condition.", kAlignLeft,
                   kWarningRed);
    else if (m_badShips > 1)
        DrawTextIn(target, 0, x, y - line, "Several expedition ships are in a bad condition!", kAlignLeft,
                   kWarningRed);
    const int32_t y2 = y - line - 7 * line / 2;
    DrawTextIn(target, 0, x, y2, "Offer of goods:", kAlignLeft, kBlack);
    DrawTextIn(target, 0, x, y2 - line, "Demand for goods:", kAlignLeft, kBlack);
    DrawTextIn(target, 0, x, y2 - 2 * line, "Chosen location:", kAlignLeft, kBlack);
    // The values start at one common column, measured from this label in the font in use, so the
    // three rows line up when the font changes.
    const int32_t value = x + FontOrFirst(0).GetTextWidth("Demand for goods:") + 10;
    if (m_selected < kDestinations) {
        const CExpeditionDestination& d = g_World.m_destinations[m_selected];
        DrawTextIn(target, 0, value, y2 - 2 * line, DestinationName(d.m_id), kAlignLeft, kBlack);
        // Offered goods are shown for trading places alone; the wanted goods below are shown for a
        // tribe as well.
        if (d.m_id < CExpeditionDestination::kTradingPlaceCount) {
            DrawTextIn(target, 0, value, y2, GoodName(d.m_offered[0]), kAlignLeft, kBlack);
            DrawTextIn(target, 0, value + 84, y2, GoodName(d.m_offered[1]), kAlignLeft, kBlack);
        }
        DrawTextIn(target, 0, value, y2 - line, GoodName(d.m_wanted[0]), kAlignLeft, kBlack);
        DrawTextIn(target, 0, value + 84, y2 - line, GoodName(d.m_wanted[1]), kAlignLeft, kBlack);
    } else if (m_selected == kFreePoint && m_markers[kChosen].x >= 0) {
        DrawTextIn(target, 0, value, y2 - 2 * line, "coast", kAlignLeft, kBlack);
    }
    const int32_t buttonWidth = m_targetButtons[0].GetWidth();
    const int32_t columns[2] = {left + 3 * m_lo + buttonWidth, left + 2 * m_lo + buttonWidth + m_size.x / 2};
    const int32_t targetY = y2 + line;
    for (int i = 0; i < 2; ++i) {
        const Target& t = m_targets[i];
        if (t.point.x < 0)
            continue;
        // A coast point has no entry in the destination table, so the loop moves on before the
        // table is read.
        if (t.destination >= kDestinations) {
            DrawTextIn(target, 0, columns[i], targetY, "coast", kAlignLeft, kBlack);
            continue;
        }
        const CExpeditionDestination& d = g_World.m_destinations[t.destination];
        DrawTextIn(target, 0, columns[i], targetY, DestinationName(d.m_id), kAlignLeft, kBlack);
        if (d.m_id < CExpeditionDestination::kTradingPlaceCount)
            DrawTextIn(target, 0, columns[i], targetY + line, GoodName(d.m_offered[t.priority & 1]),
                       kAlignLeft, kBlack);
    }
    // The hint in font 1, or in font 0 where font 1 is too wide for the text area.
    const char* hint = "Choose a destination on the chart and then click the destination.";
    const int32_t hintFont = FontOrFirst(1).GetTextWidth(hint) <= kChartWidth ? 1 : 0;
    DrawTextIn(target, hintFont, (left + right) / 2, areaTop + line / 2, hint, kAlignCentre, kBlack);
}

void CExpeditionParchment::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!m_shown || !VisibleAreaAt(*this, origin, &r))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    // White as the constant colour while the pictures are drawn; the previous colour and target
    // return at the end. The origin serves the visibility test alone, since all drawing goes by
    // m_position.
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawFrame(target);
    DrawChart();
    DrawTexts(target);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
