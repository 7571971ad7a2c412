/*
 * Lets the player form a convoy from the ships selected in the ship menu, or join one lying in the
 * same town. Open takes a copy of the selection and BuildChoices turns it into a list of numbers,
 * each either a form code or a convoy index. Tick rebuilds that list while the dialog waits, so it
 * follows the fleet, and acts on OK. Forming a public convoy takes a further step, in which a town
 * list reports back through m_townDone and m_townResult. The dialog changes no ship or convoy
 * itself; it closes and then passes the decision to g_ShipMenu.
 */
#include "dialogs/CreateConvoyDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "2DLib/AnimButton.h"
#include "2DLib/DialogParchment.h"
#include "2DLib/GameWindow.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "buildings/InfoPageDraw.h"
#include "files/IniCache.h"
#include "fleet/Convoy.h"
#include "fleet/Fleet.h"
#include "fleet/Ship.h"
#include "gamescreen/SideMenuShip.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "world/TownSetupTables.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace infopage;

CCreateConvoyDialog* g_CreateConvoyDialog = nullptr;

namespace {

constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr int32_t kOkTemplate = 3;
constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kListFont = 1;
constexpr int32_t kBottomMargin = 48;
// Bits of a town's rules: the first makes membership in that very town's guild necessary for a
// public convoy, the second bars ships of class 2 and above from the town as a destination.
constexpr uint32_t kLocalGuildRule = 0x80;
constexpr uint32_t kNoLargeShips = 0x20;
constexpr uint32_t kSelectedColour = 0xFF003C8Cu;
constexpr uint32_t kHoveredColour = 0xFF0020CCu;
// The smallest crew for joining a public convoy, indexed by ship class, so a class must lie in 0
// to 3.
const int32_t kMinCrew[4] = {5, 8, 10, 12};

// Two numbers are enough, and z is then 0: "-40 8" gives {-40, 8, 0}. With fewer than two the
// whole fallback is used, not a mixture of both.
Point3 ReadPos(const char* section, const char* key, const char* file, Point3 fallback) {
    char text[64];
    g_IniCache.GetString(section, key, "", text, sizeof text, file);
    Point3 p{};
    return std::sscanf(text, "%d %d %d", &p.x, &p.y, &p.z) >= 2 ? p : fallback;
}

// The towns' rules: the world's table of the towns' initial flags.
uint32_t TownRules(uint8_t town) { return town < kTownCount ? town_setup::kInitialStateFlags[town] : 0; }

// The length is bounded by the field, so a name that fills it without a terminating zero is not
// read past its end. A convoy whose leader is not found gets an empty name.
std::string LeaderName(const CConvoy& convoy) {
    const CShip* leader = g_Fleet.GetShip(convoy.m_leader);
    return leader ? std::string(leader->m_name, strnlen(leader->m_name, sizeof leader->m_name))
                  : std::string();
}

}  // namespace

CCreateConvoyDialog::CCreateConvoyDialog() : CDialogBG("CCreateConvoyDialog") {
    m_ok.SetVisible(false);
    m_closeButton.SetVisible(false);
    SetVisible(false);
}

CCreateConvoyDialog::~CCreateConvoyDialog() = default;

std::string CCreateConvoyDialog::GetClassName() const { return "CCreateConvoyDialog"; }

// The settings come from the given file, but the two positions come from the section of the same
// name in kParchmentIni. The load fails without a file for the town list, since a public convoy
// needs that list to ask for its destination.
bool CCreateConvoyDialog::LoadFromIni(const char* file, int32_t section) {
    if (!file)
        return false;
    const std::string name = "CreateKonvoi" + std::to_string(section);
    char text[256] = {};
    g_IniCache.GetString(name.c_str(), "SelectionParchmentFile", "", text, sizeof text, file);
    m_selectionFile = text;
    m_selectionSection = g_IniCache.GetInt(name.c_str(), "SelectionParchmentID", 0, file);
    m_listWidth = std::max(16, g_IniCache.GetInt(name.c_str(), "ListXSize", 240, file));
    m_scrollbar = g_IniCache.GetInt(name.c_str(), "ScrollbarID", 1, file);
    m_closePos = ReadPos(name.c_str(), "CloseBtn2DPos", kParchmentIni, {-40, 8, 0});
    m_listPos = ReadPos(name.c_str(), "ListOffset2DPos", kParchmentIni, {20, 40, 0});
    if (m_selectionFile.empty())
        return false;
    m_towns.LoadFromIni(m_selectionFile.c_str(), m_selectionSection);
    return true;
}

bool CCreateConvoyDialog::SaveToIni(const char*, int32_t) { return false; }

// Each town has one bit in the guild mask, so town 5 is tested with 0x20. In a town with the local
// rule only its own bit counts; elsewhere membership in any guild will do. The check for town < 32
// keeps the shift within the width of the mask.
bool CCreateConvoyDialog::MayFormPublic(uint8_t town) {
    const uint32_t local = LocalPlayer();
    if (!IsTraderOwner(local))
        return false;
    const CTrader& trader = *g_World.GetTrader(static_cast<uint16_t>(local));
    if (TownRules(town) & kLocalGuildRule)
        return town < 32 && (trader.m_guildMask & (1u << town)) != 0;
    return trader.m_guildMask != 0;
}

// The form entries come first, followed by the joinable convoys in the order of the fleet's list.
// The result depends only on the arguments and the current state of the game, so Tick can call it
// again and compare.
std::vector<int32_t> CCreateConvoyDialog::BuildChoices(const std::vector<uint16_t>& ships, uint8_t town,
                                                       bool largeShip) {
    std::vector<int32_t> out;
    bool canLead = false, canJoinPublic = false;
    for (uint16_t index : ships) {
        const CShip* ship = g_Fleet.GetShip(index);
        if (!ship)
            continue;
        // One suitable ship in the selection is enough for each of the two flags; the others need
        // not qualify. For joining a public convoy the hull must be above a fifth of its maximum:
        // with a maximum of 200, 41 passes and 40 does not.
        canLead |= ship->CanLeadConvoy();
        canJoinPublic |= static_cast<int32_t>(ship->m_crew) >= kMinCrew[ship->Class()] &&
                         int64_t{ship->m_hull} * 5 > ship->m_maxHull;
    }
    if (canLead) {
        out.push_back(kFormPrivate);
        if (MayFormPublic(town))
            out.push_back(kFormPublic);
    }
    const uint32_t local = LocalPlayer();
    const uint16_t count = g_Fleet.GetConvoyCapacity();
    // An index at or beyond the capacity ends the list. The guard also stops the walk after as
    // many steps as there are places, so a list linked in a circle cannot hang the game.
    for (uint16_t c = g_Fleet.m_convoyListHead, guard = 0; c < count && guard < count;
         c = g_Fleet.GetConvoy(c)->m_next, ++guard) {
        const CConvoy& convoy = *g_Fleet.GetConvoy(c);
        if (convoy.m_currentTown != town || (convoy.m_state != 0 && convoy.m_state != 1))
            continue;
        // A public convoy is offered when a selected ship is fit for it, whoever owns it. A
        // private one is offered only to its owner, without the crew and hull test.
        const bool isPublic = (convoy.m_flags & CONVOY_PRIVATE) == 0;
        const bool offered = isPublic ? canJoinPublic : convoy.m_owner == local;
        if (!offered)
            continue;
        // A convoy bound for a town closed to large ships is left out if one is selected. A
        // destination outside the town table does not exclude it.
        if (largeShip && convoy.m_destTown < kTownCount && (TownRules(convoy.m_destTown) & kNoLargeShips))
            continue;
        out.push_back(c);
    }
    return out;
}

// The form codes are compared before the number is taken as a convoy index. For an index without a
// convoy the name is left empty.
std::string CCreateConvoyDialog::ChoiceText(int32_t choice) {
    if (choice == kFormPrivate)
        return "Form private convoy";
    if (choice == kFormPublic)
        return "Form public convoy";
    const CConvoy* convoy = choice >= 0 ? g_Fleet.GetConvoy(static_cast<uint32_t>(choice)) : nullptr;
    char text[96];
    std::snprintf(text, sizeof text, "Enter convoy %s", convoy ? LeaderName(*convoy).c_str() : "");
    return text;
}

const char* CCreateConvoyDialog::NothingPossibleText() {
    return "\\c\\f0_\nConvoy cannot be formed\n\n\\l\\f1_You have not chosen a suitable convoy leader.\n\n"
           "Requirements for a convoy leader:\n\\t16057_";
}

// At least 1, because VisibleRows and OnMouse divide by it.
int32_t CCreateConvoyDialog::RowHeight() const { return std::max(1, FontOrFirst(kListFont).GetHeight()); }

int32_t CCreateConvoyDialog::RowTop() const { return m_position.y + m_listPos.y; }

// The space between the list's top and the bottom margin, in whole rows: a height of 300 with the
// list at 40 leaves 212 pixels, which is 13 rows of 16.
int32_t CCreateConvoyDialog::VisibleRows() const {
    return std::max(0, (m_size.y - m_listPos.y - kBottomMargin) / RowHeight());
}

// The first selected ship decides the town, and a single ship of class 2 or above makes the whole
// selection count as large. If there is nothing to choose, only a message appears, and the topmost
// parchment is not closed by this method, because CloseTop comes after that check.
void CCreateConvoyDialog::Open() {
    if (!g_ShipMenu)
        return;
    const uint16_t* ships = nullptr;
    uint8_t kind = 0;
    const uint32_t count = g_ShipMenu->GetSelectedShips(&ships, &kind, false);
    // A null list is taken as empty, whatever count came with it.
    m_ships.assign(ships, ships + (ships ? count : 0));
    // Tick compares this number with the menu's to notice that the selection has changed.
    m_generation = g_ShipMenu->GetSelectionGeneration();
    const CShip* first = m_ships.empty() ? nullptr : g_Fleet.GetShip(m_ships[0]);
    m_town = first ? first->m_currentTown : 255;
    m_largeShip = false;
    for (uint16_t s : m_ships)
        if (const CShip* ship = g_Fleet.GetShip(s))
            m_largeShip |= ship->Class() >= 2;
    m_choices = BuildChoices(m_ships, m_town, m_largeShip);
    if (m_choices.empty()) {
        if (g_DialogParchment) {
            static const char* const kOk[1] = {"OK"};
            ParchmentParams params;
            params.text = NothingPossibleText();
            params.buttonCount = 1;
            params.captions = kOk;
            g_DialogParchment->Show(params);
        }
        return;
    }
    CParchmentBase::CloseTop();
    AddToTopScreen(this);
    // The buttons must have their templates before Layout runs, since it uses the OK button's
    // width and height to place it.
    g_SharedButtons[kOkTemplate].CopyTo(&m_ok);
    g_SharedButtons[kCloseTemplate].CopyTo(&m_closeButton);
    m_ok.SetText("OK");
    AddToTopScreen(&m_ok);
    AddToTopScreen(&m_closeButton);
    m_selected = kNoChoice;
    m_hovered = -1;
    m_choosing = false;
    m_shown = true;
    Layout();
    SetVisible(true);
    m_ok.SetVisible(true);
    m_ok.SetEnabled(false);
    m_closeButton.SetVisible(true);
    CParchmentBase::Open();
}

// Sizes the window to the list and centres it over the town view, or over the screen without one.
// It runs again when the choices change, as their number sets the height.
void CCreateConvoyDialog::Layout() {
    const int32_t t = std::max(GetTileSize(), 1);
    DodRect area{0, 0, g_ScreenWidth, g_ScreenHeight};
    if (CDrawable* view = GetParchmentViews().townView) {
        Point3 at{};
        view->GetPosition(&at);
        area = {at.x, at.y, at.x + view->GetWidth(), at.y + view->GetHeight()};
    }
    // Rounded up to whole tiles: a list 240 wide with 20 on either side needs 280, which becomes
    // 288 with tiles of 32.
    const int32_t w = (m_listWidth + 2 * m_listPos.x + t - 1) / t * t;
    const int32_t wanted = m_listPos.y + RowHeight() * static_cast<int32_t>(m_choices.size()) + kBottomMargin;
    // The height is capped at the whole tiles that fit into the area, but never falls below one
    // tile.
    const int32_t h = std::min((wanted + t - 1) / t * t, std::max(t, (area.bottom - area.top) / t * t));
    CreateTileMap(w, h, false);
    SetSize(w, h, 0);
    const int32_t x = (area.left + (area.right - area.left - w) / 2) / 4 * 4;
    const int32_t y = area.top + (area.bottom - area.top - h) / 2;
    SetPosition(x, y, 0);
    // The x offset counts from the right edge, so -40 puts the button's left side 40 pixels inside
    // it.
    m_closeButton.SetPosition(x + w + m_closePos.x, y + m_closePos.y, 1);
    m_ok.SetPosition(x + (w - m_ok.GetWidth()) / 2, y + h - m_ok.GetHeight() - 12, 1);
    g_ScreenList.AddDirtyRect(ScreenRect());
}

// Keeps the choice itself and not its row, so the selection stays on the same convoy when a
// rebuilt list moves it. A row outside the list clears the selection.
void CCreateConvoyDialog::Select(int32_t row) {
    m_selected =
        row >= 0 && row < static_cast<int32_t>(m_choices.size()) ? m_choices[size_t(row)] : kNoChoice;
}

// While a town is being chosen, only the town list is watched; otherwise the choices are refreshed
// before the buttons are looked at.
void CCreateConvoyDialog::Tick() {
    if (!m_shown)
        return;
    if (m_choosing) {
        // The answer is taken only when the list has closed and has also set the flag.
        if (m_towns.IsListOpen() || m_townDone == 0)
            return;
        m_choosing = false;
        // 255 means that no town was picked: the dialog stays open with its selection, and OK can
        // be pressed again.
        if (m_townResult != 255) {
            const uint8_t town = m_townResult;
            Close();
            if (g_ShipMenu)
                g_ShipMenu->FormConvoy(true, town);
            return;
        }
        m_ok.SetEnabled(m_selected != kNoChoice);
        return;
    }
    // The choices belong to the ships copied in Open, so a new selection in the menu closes the
    // dialog.
    if (!g_ShipMenu || g_ShipMenu->GetSelectionGeneration() != m_generation) {
        Close();
        return;
    }
    // Convoys can arrive, leave or change state while the dialog is open. The selection is dropped
    // only if its own entry has gone, so a convoy joining the list does not disturb it.
    std::vector<int32_t> now = BuildChoices(m_ships, m_town, m_largeShip);
    if (now != m_choices) {
        m_choices = std::move(now);
        if (std::find(m_choices.begin(), m_choices.end(), m_selected) == m_choices.end())
            m_selected = kNoChoice;
        Layout();
    }
    m_ok.SetEnabled(m_selected != kNoChoice);
    if (m_closeButton.WasClicked()) {
        Close();
        return;
    }
    if (!m_ok.WasClicked() || m_selected == kNoChoice)
        return;
    if (m_selected == kFormPrivate) {
        Close();
        g_ShipMenu->FormConvoy(false, 0);
    } else if (m_selected == kFormPublic) {
        SelectionRequest request;
        request.kind = SELECT_TOWN;
        // The ships' present town is no destination, and with a large ship selected neither are
        // the towns closed to such ships.
        for (uint8_t town = 0; town < kTownCount; ++town)
            if (town != m_town && !(m_largeShip && (TownRules(town) & kNoLargeShips)))
                request.items.push_back(town);
        // Both fields are reset before the list opens, so an earlier answer cannot be taken for
        // the new one. The request holds pointers to them, so they have to be members that outlast
        // this call.
        m_townDone = 0;
        m_townResult = 255;
        request.done = &m_townDone;
        request.result = &m_townResult;
        m_towns.Open(std::move(request));
        m_ok.SetEnabled(false);
        m_choosing = true;
    } else {
        // Neither form code is left here, so the number is a convoy index that BuildChoices took
        // from a 16-bit value, and the cast loses nothing.
        const uint16_t convoy = static_cast<uint16_t>(m_selected);
        Close();
        g_ShipMenu->JoinConvoy(convoy);
    }
}

// Finds the row under the pointer for the hover colour and selects it when the left button is
// released. A release off the rows clears the selection. Input is ignored while the town list is
// in use.
void CCreateConvoyDialog::OnMouse(const Point3& point, int32_t code) {
    if (!m_shown || m_choosing)
        return;
    const int32_t rowH = RowHeight();
    // Points above the list are ruled out before the division, which rounds towards zero: 5 pixels
    // above the first row would otherwise give row 0. With the list's top at 100 and rows of 16, y
    // = 135 gives row 2.
    const bool inList = point.x >= m_position.x + m_listPos.x &&
                        point.x < m_position.x + m_listPos.x + m_listWidth && point.y >= RowTop();
    const int32_t row = inList ? (point.y - RowTop()) / rowH : -1;
    const bool onRow =
        row >= 0 && row < std::min<int32_t>(VisibleRows(), static_cast<int32_t>(m_choices.size()));
    m_hovered = onRow ? row : -1;
    if (code == kMouseLeftReleased) {
        Select(onRow ? row : -1);
        g_ScreenList.AddDirtyRect(ScreenRect());
    }
}

// Also closes a town list that is still open, so no choice of town goes on without the dialog. The
// copied ships are kept; Reset clears them.
void CCreateConvoyDialog::Close() {
    m_choosing = false;
    if (m_towns.IsListOpen())
        m_towns.Close();
    m_choices.clear();
    SetVisible(false);
    if (IsOpen())
        CDialogBG::Close();
    RemoveFromTopScreen(this);
    RemoveFromTopScreen(&m_ok);
    RemoveFromTopScreen(&m_closeButton);
    // The results are ignored on purpose: asking takes up a click still waiting, so that it does
    // not act when the dialog is next opened.
    m_ok.WasClicked();
    m_closeButton.WasClicked();
    m_ok.SetVisible(false);
    m_closeButton.SetVisible(false);
    m_shown = false;
}

void CCreateConvoyDialog::Reset() {
    if (m_shown || IsOpen())
        Close();
    m_ships.clear();
}

void CCreateConvoyDialog::ExcludeFromClip() {
    if (!m_shown)
        return;
    const DodRect rect = ScreenRect();
    // The border of GetAlphaPixels stays in the clip area, so the views behind are still drawn
    // beneath the window's translucent edge.
    const int32_t e = GetAlphaPixels();
    dod_SubClipRect_4i(rect.left + e, rect.top + e, rect.right - e, rect.bottom - e);
}

// Does nothing; Layout and OnMouse report the window's whole rectangle to the screen list
// themselves.
void CCreateConvoyDialog::InvalidateRect(const DodRect&) {}

void CCreateConvoyDialog::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!m_shown || !VisibleAreaAt(*this, origin, &r))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawBackground(r);
    DrawShadows(r);
    const int32_t cx = m_position.x + m_size.x / 2, ty = m_position.y + GetTileSize() / 2;
    DrawTextIn(target, kHeadingFont, cx + 1, ty + 1, "Chooses an action", kAlignCentre, kHeadingShade);
    DrawTextIn(target, kHeadingFont, cx, ty, "Chooses an action", kAlignCentre, kBlack);
    const int32_t rows = std::min<int32_t>(VisibleRows(), static_cast<int32_t>(m_choices.size()));
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t choice = m_choices[size_t(row)];
        // The selected colour wins over the hover colour when the pointer rests on the selected
        // row.
        const uint32_t colour = choice == m_selected ? kSelectedColour
                                : row == m_hovered   ? kHoveredColour
                                                     : kBlack;
        DrawTextIn(target, kListFont, m_position.x + m_listPos.x, RowTop() + row * RowHeight(),
                   ChoiceText(choice).c_str(), kAlignLeft, colour);
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
