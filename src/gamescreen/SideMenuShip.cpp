/*
 * Runs the side panel for the ships or the convoy the player has picked, and keeps it in step with
 * the fleet each frame. A selection enters through SetSelection, waits in m_incoming while an old
 * page slides out, and becomes m_ships through Adopt, which raises m_generation so that readers
 * notice the change. BeginOpen then picks m_view and m_tab, and these steer Tick, OnMouse,
 * ShowPageWidgets and EnableButtons. Ships are held as fleet indices and looked up again on use,
 * so results need a null test. PruneSelection and RefreshConvoyMembers return false once they have
 * replaced the selection; callers that depend on it must then stop.
 */
#include "gamescreen/SideMenuShip.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/ScreenList.h"
#include "battle/SeaBattle.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "dialogs/CreateConvoyDialog.h"
#include "dialogs/TradeParchment.h"
#include "fleet/Fleet.h"
#include "platform/WindowMessages.h"
#include "townview/ShownBattle.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

CSideMenu_Ship* g_ShipMenu = nullptr;

namespace {

// Ship states the menu tells apart.
constexpr uint16_t kStateIdle = 0;
constexpr uint16_t kStateWaiting = 1;
// Inclusive upper bound: IsShipInspectable applies its town rules to states 0 to 6.
constexpr uint16_t kStateLastInTown = 6;
constexpr uint16_t kStateAuction = 10;
constexpr uint16_t kStateOffered = 11;
constexpr uint16_t kStateAtSea = 13;
constexpr uint16_t kStatePirate = 16;
constexpr uint16_t kStateExpedition = 17;
constexpr uint16_t kStateAttackingTown = 18;
// Trading window modes the menu's toggles ask for.
constexpr int32_t kTradeShipOffice = 0;
constexpr int32_t kTradeTownShip = 1;
constexpr int32_t kTradeConvoyOffice = 3;
constexpr int32_t kTradeTownConvoy = 4;
constexpr int32_t kTradeWeapons = 5;
// Ships in convoys whose state has both bits may not leave them.
constexpr uint16_t kNoDissolveBits = 0x02 | 0x10;

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

bool IsOwn(const CShip& ship) { return ship.m_owner == LocalPlayer(); }

// Ships in these states leave the player's reach: the menu lets go of them.
bool IsOutOfReach(uint16_t state) {
    return state == kStateAuction || state == kStateOffered || state == kStateExpedition;
}

// The ship's convoy when it has one that is not a town attack.
CConvoy* UsableConvoy(const CShip& ship) {
    CConvoy* convoy = g_Fleet.GetLiveConvoy(ship.m_convoy);
    return convoy && !(convoy->m_flags & CONVOY_TEMPORARY) ? convoy : nullptr;
}

// The owner of a convoy: its leader's, or the convoy's own while it has no leader.
uint32_t ConvoyOwner(const CConvoy& convoy) {
    const CShip* leader = SelectedShipRecord(convoy.m_leader);
    return leader ? leader->m_owner : convoy.m_owner;
}

// Calls fn for each member of the convoy's chain; the walk stops after as many steps as the
// pool has ships, so a broken chain cannot loop.
template <typename Fn> void ForEachMember(const CConvoy& convoy, Fn fn) {
    // The capacity bounds both the index and the step count, so an index at or past it ends the
    // chain. With 100 ships, a chain that runs 5, 8, 5, 8 stops after 100 calls, and fn then sees
    // the same ships repeatedly. Returning false from fn ends the walk early. The next index is
    // read after fn returns, so fn must leave the chain links alone.
    const uint16_t capacity = g_Fleet.GetShipCapacity();
    uint16_t m = convoy.m_firstMember;
    for (uint32_t steps = 0; m < capacity && steps < capacity; ++steps) {
        const CShip& ship = g_Fleet.m_ships[m];
        if (!fn(m, ship))
            return;
        m = ship.m_nextInList;
    }
}

std::string Pair(const char* a, const char* b) {
    // Longer captions are cut to 63 characters and stay terminated; "Town" and "Office" give "Town
    // <-> Office".
    char text[64];
    std::snprintf(text, sizeof text, "%s <-> %s", a, b);
    return text;
}

void ShowAndEnable(CDrawable& widget, bool shown, bool enabled) {
    widget.SetVisible(shown);
    widget.SetEnabled(enabled);
}

bool IsConvoyView(ShipMenuView view) { return view == VIEW_OWN_CONVOY || view == VIEW_FOREIGN_CONVOY; }

bool IsSliding(int32_t state) { return state == kMenuOpening || state == kMenuClosing; }

}  // namespace

// Reset reads m_widgetsAttached before it writes it, so that field needs its starting value from
// the class declaration.
CSideMenu_Ship::CSideMenu_Ship() : CMenuBase("CSideMenu_Ship") { Reset(); }

CSideMenu_Ship::~CSideMenu_Ship() = default;

std::string CSideMenu_Ship::GetClassName() const { return "CSideMenu_Ship"; }

void CSideMenu_Ship::Reset() {
    // Widgets are detached before the base class is reset, and the flag keeps attaching and
    // detaching in pairs.
    if (m_widgetsAttached) {
        AttachWidgets(false);
        m_widgetsAttached = false;
    }
    // The generation moves on only when a selection is really dropped. It is never set back to
    // zero here, because owner keys are made from it and have to differ between selections.
    if (m_ships)
        ++m_generation;
    m_ships.reset();
    m_incoming.reset();
    m_kind = m_incomingKind = 0;
    m_currentMember = 0;
    m_displayedSail = 0;
    CMenuBase::Reset();
    ShowPageWidgets(true);
    // ShowPageWidgets(true) does not cover these main buttons, so they are hidden separately.
    for (CViperButton* button : {&m_goodsBtn, &m_deckBtn, &m_crewBtn, &m_konvoiBuildBtn, &m_konvoiDissolveBtn,
                                 &m_konvoiShowBtn, &m_autoTradeBtn})
        button->SetVisible(false);
    m_view = VIEW_SHIPS;
    m_tab = TAB_GOODS;
    m_departureText.clear();
    m_info = ShipInfo{};
    m_hoverRow = m_pressedRow = kNoRow;
    m_remembered = -1;
    m_shownConvoy = 0xFFFF;
    m_notInspectable = false;
    m_tradingMarker = -1;
    m_routeStopCount = m_routeFirstRow = 0;
    m_townChoicePending = m_dragging = m_autoTradeDialogOpen = false;
    m_chosenTown = 0;
    m_clickedRow = m_draggedRow = kNoRow;
    m_knotsHover = m_knotsChosen = m_knotsCurrent = 255;
    m_lastBoarding = m_lastBoardingShadow = 0;
    m_recoil[0] = m_recoil[1] = 0;
    m_battleParticipant = nullptr;
    m_condition = m_repairDays = m_travelDays = 0;
    m_sumCrew = m_sumCapacity = m_sumGoods = m_sumExtraLoad = 0;
    m_sumGunStrength = 0;
    // -1 differs from every real row count, including an empty table's 0. The own ship and own
    // convoy pages set it again before they go to the goods page.
    m_goodsRows = -1;
    std::fill(std::begin(m_goodsAmount), std::end(m_goodsAmount), 0);
    std::fill(std::begin(m_goodsPrice), std::end(m_goodsPrice), 0);
    m_captainAge = 0;
    std::fill(std::begin(m_captainSkills), std::end(m_captainSkills), uint8_t{0});
    m_spyX = m_spyY = m_spyStepX = m_spyStepY = 0;
    m_spyNextTime = 0;
    for (CChartLayout* table : {&m_pageTable, &m_goodsTable, &m_routeTable})
        table->Clear();
    for (CScrollListHelper* list : {&m_memberList, &m_goodsList, &m_routeList})
        list->Reset();
}

void CSideMenu_Ship::ResetCaptions() {
    m_tradeToggles[kToggleTownOffice].SetText(Pair("Town", "Office"));
    m_tradeToggles[kToggleWeapons].SetText("Ship weapons");
    m_lastCurrentStop = -1;
    // Each table gets as many rows as fit between its head and the menu's bottom; a table
    // whose rows have no height gets none.
    for (CChartLayout* table : {&m_pageTable, &m_goodsTable, &m_routeTable}) {
        Point3 at{};
        table->GetPosition(&at);
        // Worked in 64 bits so that extreme layout values cannot overflow. With a menu height of
        // 600, a table at y 150, a head of 30 and rows of 20 plus 1 spacing, the room is 420 and
        // the pitch 21, which gives 20 rows. The division drops a row that would fit only in part.
        const int64_t pitch = int64_t{table->GetRowHeight()} + table->GetRowSpacing();
        const int64_t room = int64_t{GetHeight()} - at.y - table->GetHeadHeight();
        table->SetRows(pitch > 0 && room > 0 ? static_cast<int32_t>(room / pitch) : 0);
    }
}

// ---- the selection ----------------------------------------------------------------------------

void CSideMenu_Ship::Adopt(std::unique_ptr<std::vector<uint16_t>> ships, uint8_t kind) {
    // Takes ownership of the list. The callers here pass either null or a list with at least one
    // ship, which is why code elsewhere may call front() after testing only the pointer. The kind
    // is zeroed along with a null list, so a set kind bit also means that a list exists.
    m_ships = std::move(ships);
    m_kind = m_ships ? kind : 0;
    // Until the convoy's member chain is walked, the first ship is the current member.
    m_currentMember = 0;
    ++m_generation;
}

void CSideMenu_Ship::ClearSelection() { SetSelection(nullptr); }

// Used when the wanted page is the one already sliding out: the slide turns round instead of
// finishing and starting again. The caller still has to adopt the new list and renew the owner
// key.
void CSideMenu_Ship::ReverseSlide() {
    m_menuState = kMenuOpening;
    MirrorStart(g_FrameTime);
    // Nothing takes the area after this menu any more.
    s_pending = nullptr;
}

// Empties the caller's selection by moving its ships out; a null or empty one closes the menu.
// Otherwise it tries the cheap cases first: a group replaced in place, then the same ship or
// convoy, which is either left as it is or brought back by reversing its slide. Whatever remains
// goes through a full page change.
void CSideMenu_Ship::SetSelection(ShipSelection* selection) {
    std::unique_ptr<std::vector<uint16_t>> next;
    uint8_t kind = 0;
    if (selection && !selection->ships.empty()) {
        next = std::make_unique<std::vector<uint16_t>>(std::move(selection->ships));
        kind = selection->kind;
    }
    if (selection)
        selection->ships.clear();
    // A selection still waiting from an earlier call is dropped, so the latest call wins.
    m_incoming.reset();

    if (!next) {
        // The active side menu slides out; it still shows the old selection while it goes.
        CMenuBase::SwitchTo(nullptr, 0);
        Adopt(nullptr, 0);
        return;
    }

    const int32_t state = GetMenuState();
    const bool showing = state == kMenuOpen || state == kMenuOpening;
    if (state != kMenuClosed) {
        const bool group = (kind & SEL_GROUP) || next->size() > 1;
        // A group replaces a group in place.
        if (m_view == VIEW_SHIPS && group) {
            // The list changes but the kind already shown is kept. If the menu is still opening,
            // nothing more is needed here, because OnOpenFinished sets the row count through
            // ShowPageWidgets.
            Adopt(std::move(next), m_kind);
            if (state == kMenuOpen) {
                m_memberList.SetRowCount(static_cast<int32_t>(GetSelectedCount()));
                InvalidateTable();
            } else if (state == kMenuClosing) {
                ReverseSlide();
            }
            // The owner key has to match the generation of the selection on show, so every
            // adoption in place renews it.
            m_ownerKey = static_cast<intptr_t>(m_generation);
            return;
        }
        // The same single ship.
        if ((m_view == VIEW_OWN_SHIP || m_view == VIEW_FOREIGN_SHIP) && next->size() == 1) {
            const uint16_t ship = next->front();
            if (showing) {
                // Picking the ship already on show changes nothing, not even the generation. With
                // the convoy flag set it goes on, since the player then wants the convoy's page
                // instead.
                if (GetSelectedCount() > 0 && ship == m_ships->front() && !(kind & SEL_CONVOY))
                    return;
            } else if (m_remembered >= 0 && ship == static_cast<uint16_t>(m_remembered)) {
                ReverseSlide();
                Adopt(std::move(next), 0);
                m_ownerKey = static_cast<intptr_t>(m_generation);
                return;
            }
        }
        // The same convoy.
        if (IsConvoyView(m_view) && (kind & SEL_CONVOY)) {
            // Any member may be picked, so convoys are compared by their leader and not by the
            // ship given. With members 4, 9, 12 and leader 9, m_currentMember is 1; picking 12
            // finds leader 9, which equals SelectedAt(1), and the call returns.
            const CShip* ship = SelectedShipRecord(next->front());
            const CConvoy* convoy = ship ? g_Fleet.GetLiveConvoy(ship->m_convoy) : nullptr;
            const uint16_t leader = convoy ? convoy->m_leader : kNone16;
            if (leader != kNone16) {
                if (showing) {
                    if (leader == SelectedAt(static_cast<int32_t>(m_currentMember)))
                        return;
                } else if (m_remembered >= 0 && leader == static_cast<uint16_t>(m_remembered)) {
                    ReverseSlide();
                    // The list holds just the picked ship at first. m_shownConvoy must be set
                    // before RefreshConvoyMembers, which looks up that convoy and replaces the
                    // list with all its members. The forced call is needed because the convoy may
                    // have no change flags.
                    Adopt(std::move(next), SEL_CONVOY);
                    m_ownerKey = static_cast<intptr_t>(m_generation);
                    m_shownConvoy = ship->m_convoy;
                    RefreshConvoyMembers(true);
                    return;
                }
            }
        }
    }

    // Another page: the menu slides out with the old selection and in with the new one. The
    // generation the new selection will have is the owner key, unique per selection.
    m_incoming = std::move(next);
    m_incomingKind = kind;
    // One ahead of the current generation, because Adopt will raise it by one when it takes the
    // waiting list.
    const intptr_t key = static_cast<intptr_t>(m_generation + 1);
    CMenuBase::SwitchTo(this, key);
    // BeginOpen takes the waiting list if the switch got that far; if it is still here, it is
    // adopted now.
    if (m_incoming)
        Adopt(std::move(m_incoming), m_incomingKind);
    // Runs after the adoption, since it reads the new list. Until the chain is walked, the list
    // holds only what the caller named, which for a convoy can be a single member.
    if (m_kind & SEL_CONVOY) {
        const CShip* ship = SelectedShipRecord(m_ships->front());
        m_shownConvoy = ship ? ship->m_convoy : 0xFFFF;
        RefreshConvoyMembers(true);
    }
}

// The pointer handed out leads into m_ships and is valid only until the selection changes. For a
// convoy without wholeConvoy, only the current member is reported: with 4, 9, 12 and
// m_currentMember 1, the caller gets a pointer to 9 and a count of 1. With wholeConvoy it gets all
// three. Both out parameters may be null.
uint32_t CSideMenu_Ship::GetSelectedShips(const uint16_t** ships, uint8_t* kind, bool wholeConvoy) const {
    if (kind)
        *kind = m_kind;
    if (!m_ships || m_ships->empty()) {
        if (ships)
            *ships = nullptr;
        return 0;
    }
    if (m_kind == SEL_CONVOY && !wholeConvoy) {
        const uint32_t member = m_currentMember < m_ships->size() ? m_currentMember : 0;
        if (ships)
            *ships = m_ships->data() + member;
        return 1;
    }
    if (ships)
        *ships = m_ships->data();
    return static_cast<uint32_t>(m_ships->size());
}

// Decides how a click on a ship should select it. A battle on show takes precedence; otherwise the
// first click on a convoy's ship picks the convoy, and a click on a member while that convoy is
// shown returns 0 and so picks the ship alone.
uint8_t CSideMenu_Ship::GetSelectionKind(uint16_t ship) const {
    if (shown_battle::Get())
        return SEL_BATTLE;
    const CShip* record = SelectedShipRecord(ship);
    if (!record || !g_Fleet.GetLiveConvoy(record->m_convoy))
        return 0;
    // Already showing that convoy: the ship is picked as a single one.
    if (m_ships && !m_ships->empty() && m_kind == SEL_CONVOY) {
        const CShip* shown = SelectedShipRecord(m_ships->front());
        if (shown && shown->m_convoy == record->m_convoy)
            return 0;
    }
    return SEL_CONVOY;
}

uint16_t CSideMenu_Ship::SelectedAt(int32_t position) const {
    // Positions outside the list, negative ones included, give kNone16, so callers can pass a row
    // without checking it first.
    if (!m_ships || position < 0 || static_cast<size_t>(position) >= m_ships->size())
        return kNone16;
    return (*m_ships)[static_cast<size_t>(position)];
}

CShip* CSideMenu_Ship::ShownShip() const {
    // Convoy pages describe the current member, which is the leader if it is in the list; the
    // other pages describe the first ship.
    if (IsConvoyView(m_view))
        return SelectedShipRecord(SelectedAt(static_cast<int32_t>(m_currentMember)));
    return SelectedShipRecord(SelectedAt(0));
}

void CSideMenu_Ship::SelectAllBut(uint16_t ship) {
    // Works on a copy, because SetSelection empties what it is given. Taking 7 from 3, 7, 8 leaves
    // a group of two; taking it from 3, 7 leaves one ship, so the menu changes to that ship's own
    // page; taking the last one leaves nothing and closes the menu.
    ShipSelection rest{m_ships ? *m_ships : std::vector<uint16_t>{}, 0};
    RemoveIndexFromArray(rest.ships, ship);
    SetSelection(&rest);
}

void CSideMenu_Ship::SelectOnly(uint16_t ship) {
    ShipSelection one{{ship}, 0};
    SetSelection(&one);
}

void CSideMenu_Ship::ShowConvoyOfShip() {
    if (GetSelectedCount() == 0)
        return;
    ShipSelection convoy{{m_ships->front()}, SEL_CONVOY};
    SetSelection(&convoy);
}

// ---- opening and closing ----------------------------------------------------------------------

void CSideMenu_Ship::BeginOpen() {
    // The waiting list has to be adopted first, as the choice of view below depends on the new
    // ships and kind.
    if (m_incoming)
        Adopt(std::move(m_incoming), m_incomingKind);
    const uint32_t count = GetSelectedCount();
    // A convoy counts as one subject however many ships are listed, so its flag overrides both the
    // count and the group flag. Two loose ships, or one ship with the group flag, get the list
    // page.
    const bool single = (!(m_kind & SEL_GROUP) && count < 2) || (m_kind & SEL_CONVOY);
    const CShip* first = SelectedShipRecord(SelectedAt(0));
    if (single && count > 0) {
        // A temporary convoy yields null here, so its ship gets a single-ship page even though the
        // convoy flag is set.
        const CConvoy* convoy = first && (m_kind & SEL_CONVOY) ? UsableConvoy(*first) : nullptr;
        if (!convoy) {
            // A ship that has gone is handled as a foreign one: the tick lets go of it.
            if (first && IsOwn(*first)) {
                m_view = VIEW_OWN_SHIP;
                m_tab = (m_kind & SEL_BATTLE) ? TAB_DECK : TAB_GOODS;
            } else {
                m_view = VIEW_FOREIGN_SHIP;
                m_tab = TAB_SPYGLASS;
            }
        } else {
            m_shownConvoy = first->m_convoy;
            if (ConvoyOwner(*convoy) == LocalPlayer()) {
                m_view = VIEW_OWN_CONVOY;
                m_tab = TAB_SHIPS;
            } else {
                m_view = VIEW_FOREIGN_CONVOY;
                m_tab = TAB_SPYGLASS;
            }
        }
    } else {
        m_view = VIEW_SHIPS;
        m_tab = TAB_SHIPS;
    }

    m_departureText.clear();
    m_notInspectable = false;
    // The widgets stay attached when this menu follows itself, so they are attached only if the
    // last close removed them.
    if (!m_widgetsAttached) {
        AttachWidgets(true);
        m_widgetsAttached = true;
    }
    EnableButtons();

    switch (m_view) {
    case VIEW_OWN_SHIP:
        if (m_tab == TAB_GOODS) {
            m_goodsRows = -1;
            UpdateGoodsTable();
        }
        m_tradeToggles[kToggleTownShip].SetText(Pair("Town", "Ship"));
        m_tradeToggles[kToggleShipOffice].SetText(Pair("Ship", "Office"));
        break;
    // The group page starts with its first ship as the one pointed at, so details can be shown
    // before the mouse reaches the table.
    case VIEW_SHIPS: m_hoverRow = 0; break;
    case VIEW_OWN_CONVOY:
        m_goodsRows = -1;
        UpdateConvoyGoods(static_cast<uint8_t>(LocalPlayer()));
        UpdateConvoySums(static_cast<uint8_t>(LocalPlayer()));
        // The same two toggles serve ships and convoys, so their captions are set at each opening.
        // The other two never change and get theirs in ResetCaptions.
        m_tradeToggles[kToggleTownShip].SetText(Pair("Town", "Convoy"));
        m_tradeToggles[kToggleShipOffice].SetText(Pair("Convoy", "Office"));
        break;
    case VIEW_FOREIGN_CONVOY:
        if (const CShip* member = ShownShip()) {
            UpdateConvoyGoods(member->m_owner);
            UpdateConvoySums(member->m_owner);
        }
        UpdateDepartureText();
        break;
    default: break;
    }

    // The page is drawn into the slide picture with its widgets, which then hide while the
    // menu slides.
    ShowPageWidgets(false);
    CMenuBase::BeginOpen();
    ShowPageWidgets(true);
}

void CSideMenu_Ship::OnOpenFinished() {
    CMenuBase::OnOpenFinished();
    // The slide is over, so the real widgets come back in place of their picture.
    ShowPageWidgets(false);
    InvalidateArea();
}

void CSideMenu_Ship::BeginClose() {
    if (g_CreateConvoyDialog && g_CreateConvoyDialog->IsOpen())
        g_CreateConvoyDialog->Close();
    // An open town list belongs to the ship going away: its choice must not reach the next one.
    if (m_townChoice.IsListOpen())
        m_townChoice.Close();
    // SetSelection compares a new pick with this index while the menu slides out, and reverses the
    // slide on a match. It is set only from a fully open page. Groups need no entry, because any
    // group may replace another during the slide.
    m_remembered = -1;
    if (m_view != VIEW_SHIPS && GetMenuState() == kMenuOpen) {
        const uint16_t shown =
            IsConvoyView(m_view) ? SelectedAt(static_cast<int32_t>(m_currentMember)) : SelectedAt(0);
        if (shown != kNone16)
            m_remembered = shown;
    }
    if (g_TradeParchment && g_TradeParchment->IsOpen())
        g_TradeParchment->Close();
    CloseConvoyQuestion();
    CMenuBase::BeginClose();
    // The widgets are hidden after the base call, in the same order as in BeginOpen, because
    // RenderToTexture draws only those that are visible.
    ShowPageWidgets(true);
}

void CSideMenu_Ship::OnCloseFinished() {
    m_remembered = -1;
    m_pressedRow = kNoRow;
    m_shownConvoy = 0xFFFF;
    // If this menu is itself next, the selection and the attached widgets are left for the coming
    // BeginOpen.
    if (GetPending() != this) {
        // Another menu takes the area: the selection goes with this one.
        if (m_ships)
            Adopt(nullptr, 0);
        if (m_widgetsAttached) {
            AttachWidgets(false);
            m_widgetsAttached = false;
        }
    }
    CMenuBase::OnCloseFinished();
}

void CSideMenu_Ship::RenderToTexture() {
    // The derived values are brought up to date before the base class draws the page, so the slide
    // picture does not show old numbers.
    UpdateTravelDays();
    UpdateCondition();
    if (IsConvoyView(m_view)) {
        const CShip* member = ShownShip();
        UpdateConvoySums(m_view == VIEW_OWN_CONVOY ? static_cast<uint8_t>(LocalPlayer())
                                                   : (member ? member->m_owner : kNone8));
    }
    CMenuBase::RenderToTexture();
    if (!s_slideTexture)
        return;
    // The page's own widgets are children of the screen: they join the picture here, at the
    // menu's place in it.
    const intptr_t target = reinterpret_cast<intptr_t>(s_slideTexture);
    // Widgets have screen positions while the picture starts at the menu's corner. With the menu
    // at x 800, a widget at 830 is drawn at 30.
    const Point3 origin{-m_position.x, -m_position.y, -m_position.z};
    for (CScrollListHelper* list : {&m_memberList, &m_goodsList, &m_routeList})
        if (list->GetScrollbar().IsVisible())
            list->GetScrollbar().DrawWithButtons(target, origin);
    for (CDrawable* widget :
         {static_cast<CDrawable*>(&m_tradeToggles[0]), static_cast<CDrawable*>(&m_tradeToggles[1]),
          static_cast<CDrawable*>(&m_tradeToggles[2]), static_cast<CDrawable*>(&m_tradeToggles[3]),
          static_cast<CDrawable*>(&m_dismissCaptainBtn), static_cast<CDrawable*>(&m_crewMinusBtn),
          static_cast<CDrawable*>(&m_crewPlusBtn), static_cast<CDrawable*>(&m_sailorsBox),
          static_cast<CDrawable*>(&m_dismissSailorsBtn), static_cast<CDrawable*>(&m_pirateBtn),
          static_cast<CDrawable*>(&m_weaponsLeftBtn), static_cast<CDrawable*>(&m_weaponsRightBtn),
          static_cast<CDrawable*>(&m_boardBtn), static_cast<CDrawable*>(&m_fireBtn)})
        if (widget->IsVisible())
            widget->Draw(target, origin);
}

// ---- the frame ----------------------------------------------------------------------------------

void CSideMenu_Ship::OpenTab(ShipMenuTab tab) {
    // The tab must be set first, since ShowPageWidgets reads it to decide what is visible.
    m_tab = tab;
    ShowPageWidgets(false);
    InvalidateArea();
}

void CSideMenu_Ship::OpenAutoTradePage() {
    CParchmentBase::CloseTop();
    OpenTab(TAB_AUTOTRADE);
    // Comes after OpenTab, because ShowPageWidgets hides this button on other tabs and leaves it
    // untouched on the auto trade tab.
    m_activeBtn.SetVisible(true);
}

bool CSideMenu_Ship::AskTradeMode(int32_t toggle, int32_t mode, uint16_t subject, uint8_t town) {
    // True means that the window was opened just now. A checked toggle whose mode is already on
    // show returns false, so the window is not reopened every frame and the caller's chain goes on
    // to its next test.
    if (!g_TradeParchment || !m_tradeToggles[toggle].IsChecked() || g_TradeParchment->GetMode() == mode)
        return false;
    g_TradeParchment->Open(mode, subject, town);
    return true;
}

void CSideMenu_Ship::OpenCreateConvoyDialog() {
    if (g_CreateConvoyDialog && !g_CreateConvoyDialog->IsOpen())
        g_CreateConvoyDialog->Open();
}

// Acts only while the menu is fully open. Each view first checks that its ships still exist and
// returns as soon as the selection has been replaced, because everything after that point would
// work on the old page. At most one branch of a button chain is taken per frame.
void CSideMenu_Ship::Tick() {
    CMenuBase::Tick();
    if (GetMenuState() != kMenuOpen)
        return;
    // Done before the views read the trade toggles below.
    SyncTrading();
    switch (m_view) {
    case VIEW_FOREIGN_SHIP: {
        CShip* ship = ShownShip();
        if (!ship || IsOutOfReach(ship->m_state)) {
            ClearSelection();
            return;
        }
        const bool inspectable = IsShipInspectable(SelectedAt(0));
        // The flag is the opposite of inspectable, so equal values mean that it is out of date. If
        // the ship has just come into view, both are true: the flag turns false and the page is
        // redrawn once.
        if (m_notInspectable == inspectable) {
            m_notInspectable = !inspectable;
            InvalidateArea();
        }
        if (inspectable && m_konvoiShowBtn.WasClicked()) {
            ShowConvoyOfShip();
            return;
        }
        if (inspectable) {
            if (ship->m_changeFlags)
                InvalidateArea();
            UpdateCondition();
        }
        AnimateSpyglass(m_layout.singleShipTex[ship->Class()]);
        break;
    }
    case VIEW_OWN_SHIP: {
        CShip* ship = ShownShip();
        if (!ship || IsOutOfReach(ship->m_state) || !IsOwn(*ship)) {
            ClearSelection();
            return;
        }
        if (m_konvoiShowBtn.WasClicked()) {
            ShowConvoyOfShip();
            return;
        }
        if (m_autoTradeBtn.WasClicked()) {
            OpenAutoTradePage();
        } else if (m_konvoiBuildBtn.WasClicked()) {
            OpenCreateConvoyDialog();
        } else if (m_konvoiDissolveBtn.WasClicked()) {
            AskConvoyQuestion();
        } else if (m_crewBtn.WasClicked()) {
            // The box can ask for no more sailors than the ship has, and starts at 0 each time the
            // page opens.
            m_sailorsBox.SetMaximum(ship->m_crew);
            m_sailorsBox.SetValue(0);
            OpenTab(TAB_CREW);
        } else if (m_deckBtn.WasClicked()) {
            if (m_tab != TAB_DECK)
                OpenTab(TAB_DECK);
        } else if (AskTradeMode(kToggleTownShip, kTradeTownShip, SelectedAt(0), ship->m_currentTown) ||
                   AskTradeMode(kToggleShipOffice, kTradeShipOffice, SelectedAt(0), ship->m_currentTown) ||
                   AskTradeMode(kToggleWeapons, kTradeWeapons, SelectedAt(0), ship->m_currentTown)) {
            // The trading window follows the toggle.
        } else if (m_goodsBtn.WasClicked()) {
            m_goodsRows = -1;
            m_goodsList.Reset();
            OpenTab(TAB_GOODS);
        }
        // Runs on every tab of the own ship page, not just on the goods tab.
        UpdateGoodsTable();
        if (m_tab == TAB_CREW)
            OnCrewPage();
        else if (m_tab == TAB_DECK)
            OnDeckPage();
        else if (ship->m_changeFlags)
            InvalidateArea();
        UpdateTravelDays();
        UpdateCondition();
        break;
    }
    case VIEW_SHIPS: {
        // False means that ships were dropped and the selection was replaced, so this frame is
        // finished for the page.
        if (!PruneSelection())
            return;
        UpdateHoverRow();
        UpdateTravelDays();
        UpdateCondition();
        const CShip* hovered = SelectedShipRecord(SelectedAt(m_hoverRow));
        if (m_memberList.Update() || (hovered && hovered->m_changeFlags))
            InvalidateTable();
        if (m_konvoiBuildBtn.WasClicked())
            OpenCreateConvoyDialog();
        break;
    }
    case VIEW_OWN_CONVOY: {
        if (!g_Fleet.GetLiveConvoy(m_shownConvoy)) {
            ClearSelection();
            return;
        }
        if (m_goodsBtn.WasClicked() && m_tab != TAB_GOODS) {
            m_goodsRows = -1;
            OpenTab(TAB_GOODS);
        } else if (m_konvoiShowBtn.WasClicked() && m_tab != TAB_SHIPS) {
            OpenTab(TAB_SHIPS);
        } else if (m_konvoiDissolveBtn.WasClicked()) {
            AskConvoyQuestion();
        } else if (m_autoTradeBtn.WasClicked()) {
            OpenAutoTradePage();
        } else if (const CShip* first = SelectedShipRecord(SelectedAt(0))) {
            if (!AskTradeMode(kToggleTownShip, kTradeTownConvoy, m_shownConvoy, first->m_currentTown))
                AskTradeMode(kToggleShipOffice, kTradeConvoyOffice, m_shownConvoy, first->m_currentTown);
        }
        // Checked before the sums, because a convoy that has left on an expedition or lost all its
        // members has cleared the selection.
        if (!RefreshConvoyMembers(false))
            return;
        UpdateConvoyGoods(static_cast<uint8_t>(LocalPlayer()));
        UpdateConvoySums(static_cast<uint8_t>(LocalPlayer()));
        if (m_tab == TAB_GOODS) {
            if (m_goodsList.Update())
                InvalidateTable();
        } else if (m_tab == TAB_SHIPS) {
            // The result can be ignored here: outside the group view the call never drops ships,
            // it only redraws the table for changed ones.
            PruneSelection();
            if (m_memberList.Update())
                InvalidateTable();
            UpdateHoverRow();
        }
        UpdateTravelDays();
        break;
    }
    case VIEW_FOREIGN_CONVOY: {
        CShip* member = ShownShip();
        if (!member || !g_Fleet.GetLiveConvoy(m_shownConvoy)) {
            ClearSelection();
            return;
        }
        // Contact with a foreign convoy can come and go while the page is open. When it is lost,
        // the ship list is closed and the page falls back to the spyglass.
        const bool inspectable = IsShipInspectable(SelectedAt(static_cast<int32_t>(m_currentMember)));
        if (m_notInspectable == inspectable) {
            m_notInspectable = !inspectable;
            InvalidateArea();
            if (m_notInspectable && m_tab == TAB_SHIPS)
                OpenTab(TAB_SPYGLASS);
        }
        if (m_konvoiShowBtn.WasClicked() && inspectable)
            OpenTab(TAB_SHIPS);
        if (!RefreshConvoyMembers(false))
            return;
        // Looked up again, because the refresh may have replaced the list or moved the current
        // member.
        member = ShownShip();
        if (!member)
            return;
        UpdateConvoyGoods(member->m_owner);
        UpdateConvoySums(member->m_owner);
        UpdateDepartureText();
        if (m_tab == TAB_SHIPS) {
            PruneSelection();
            if (m_memberList.Update())
                InvalidateTable();
            UpdateHoverRow();
        } else {
            AnimateSpyglass(m_layout.convoyShipTex[member->Class()]);
        }
        break;
    }
    }
    OnRoutePage();
    // Comes last so that the buttons reflect what the clicks and refreshes of this frame changed.
    EnableButtons();
}

bool CSideMenu_Ship::CanFormConvoy() const {
    const uint32_t count = GetSelectedCount();
    if (count == 0)
        return false;
    const CShip* first = SelectedShipRecord(m_ships->front());
    if (!first)
        return false;
    // Every ship must be own, idle or waiting, outside any live convoy, and in the same town as
    // the first. One failing ship is enough to refuse, and a single suitable ship is enough to
    // allow.
    for (const uint16_t index : *m_ships) {
        const CShip* ship = SelectedShipRecord(index);
        if (!ship || g_Fleet.GetLiveConvoy(ship->m_convoy) ||
            (ship->m_state != kStateIdle && ship->m_state != kStateWaiting) ||
            ship->m_currentTown != first->m_currentTown || !IsOwn(*ship))
            return false;
    }
    return true;
}

void CSideMenu_Ship::EnableButtons() {
    const CShip* ship = ShownShip();
    const bool inspectable = !m_notInspectable;
    // Every view shows these five; convoy build and convoy show share a place and take turns.
    for (CViperButton* button : {&m_goodsBtn, &m_crewBtn, &m_deckBtn, &m_autoTradeBtn, &m_konvoiDissolveBtn})
        button->SetVisible(true);
    switch (m_view) {
    case VIEW_SHIPS:
        for (CViperButton* button :
             {&m_goodsBtn, &m_crewBtn, &m_deckBtn, &m_autoTradeBtn, &m_konvoiDissolveBtn})
            button->SetEnabled(false);
        ShowAndEnable(m_konvoiBuildBtn, true, CanFormConvoy());
        m_konvoiShowBtn.SetVisible(false);
        break;
    case VIEW_OWN_SHIP: {
        for (CViperButton* button : {&m_goodsBtn, &m_crewBtn, &m_deckBtn})
            button->SetEnabled(true);
        // In a usable convoy the ship gives up auto trade and building, and the button that shows
        // the convoy takes the build button's place.
        if (ship && UsableConvoy(*ship)) {
            m_autoTradeBtn.SetEnabled(false);
            m_konvoiBuildBtn.SetVisible(false);
            // The state number is tested as bits, and the button is blocked only if both are set.
            // State 18 is 16 + 2 and is refused; state 16 has only one of the two and is allowed.
            m_konvoiDissolveBtn.SetEnabled((ship->m_state & kNoDissolveBits) != kNoDissolveBits);
            ShowAndEnable(m_konvoiShowBtn, true, true);
        } else {
            // A captain index below the pool's capacity means that the ship has a captain; auto
            // trade for a lone ship depends on it.
            const bool captain = ship && ship->m_captain < g_Fleet.GetCaptainCapacity();
            m_autoTradeBtn.SetEnabled(captain);
            ShowAndEnable(m_konvoiBuildBtn, true,
                          ship && (ship->m_state == kStateIdle || ship->m_state == kStateWaiting));
            m_konvoiDissolveBtn.SetEnabled(false);
            m_konvoiShowBtn.SetVisible(false);
        }
        break;
    }
    case VIEW_OWN_CONVOY: {
        const CShip* first = SelectedShipRecord(SelectedAt(0));
        m_goodsBtn.SetEnabled(true);
        m_crewBtn.SetEnabled(false);
        m_deckBtn.SetEnabled(false);
        m_autoTradeBtn.SetEnabled(true);
        m_konvoiBuildBtn.SetVisible(false);
        m_konvoiDissolveBtn.SetEnabled(first && (first->m_state & kNoDissolveBits) != kNoDissolveBits);
        ShowAndEnable(m_konvoiShowBtn, true, true);
        break;
    }
    case VIEW_FOREIGN_SHIP:
    case VIEW_FOREIGN_CONVOY:
        for (CViperButton* button :
             {&m_goodsBtn, &m_crewBtn, &m_deckBtn, &m_autoTradeBtn, &m_konvoiDissolveBtn})
            button->SetEnabled(false);
        m_konvoiBuildBtn.SetVisible(false);
        if (m_view == VIEW_FOREIGN_SHIP)
            ShowAndEnable(m_konvoiShowBtn, true,
                          ship && g_Fleet.GetLiveConvoy(ship->m_convoy) && inspectable);
        else
            ShowAndEnable(m_konvoiShowBtn, true, inspectable);
        break;
    }
}

// With hideAll it hides the page's widgets and returns, which is used for sliding and resetting.
// Otherwise it works out visibility from m_view, m_tab and the shown ship, so those must be
// settled before the call. The main tab buttons belong to EnableButtons.
void CSideMenu_Ship::ShowPageWidgets(bool hideAll) {
    CViperButton* crewControls[] = {&m_crewMinusBtn,   &m_crewPlusBtn,     &m_dismissSailorsBtn,
                                    &m_weaponsLeftBtn, &m_weaponsRightBtn, &m_dismissCaptainBtn,
                                    &m_pirateBtn};
    const auto hideRoute = [&] {
        for (int32_t row = 0; row < kRouteRowCount; ++row) {
            m_routeGoodsBtns[row].SetVisible(false);
            m_routeTownBtns[row].SetVisible(false);
        }
        m_autoTradeAnim.SetVisible(false);
        m_activeBtn.SetVisible(false);
    };
    if (hideAll) {
        for (CScrollListHelper* list : {&m_memberList, &m_goodsList, &m_routeList})
            list->GetScrollbar().SetVisible(false);
        for (CViperButton& toggle : m_tradeToggles)
            toggle.SetVisible(false);
        hideRoute();
        for (CViperButton* button : crewControls)
            button->SetVisible(false);
        m_sailorsBox.SetVisible(false);
        m_boardBtn.SetVisible(false);
        m_fireBtn.SetVisible(false);
        return;
    }

    const bool listShown = m_view == VIEW_SHIPS || (IsConvoyView(m_view) && m_tab == TAB_SHIPS);
    if (listShown) {
        m_memberList.SetRowCount(static_cast<int32_t>(GetSelectedCount()));
        if (m_view == VIEW_OWN_CONVOY && IsSliding(GetMenuState()))
            m_memberList.GetScrollbar().SetVisible(false);
    } else {
        m_memberList.GetScrollbar().SetVisible(false);
    }
    // The row count can still be -1 if no goods have been counted, hence the lower limit of 0.
    if (m_tab == TAB_GOODS)
        m_goodsList.SetRowCount(std::max(m_goodsRows, 0));
    else
        m_goodsList.GetScrollbar().SetVisible(false);
    // On the auto trade tab the route widgets are left as they are; this function only hides them
    // elsewhere.
    if (m_tab != TAB_AUTOTRADE) {
        hideRoute();
        m_routeList.GetScrollbar().SetVisible(false);
    }

    const CShip* ship = ShownShip();
    const bool deck = m_tab == TAB_DECK;
    m_fireBtn.SetVisible(deck);
    m_boardBtn.SetVisible(deck);
    SetUpDeckPage(deck && ship);

    const bool crew = m_tab == TAB_CREW;
    for (CViperButton* button : crewControls)
        button->SetVisible(crew);
    m_sailorsBox.SetVisible(crew);
    // The captain's buttons were shown with the rest of the crew controls above, and are hidden
    // again here if the ship has no captain.
    const bool captain = crew && ship && ship->m_captain < g_Fleet.GetCaptainCapacity();
    m_dismissCaptainBtn.SetVisible(captain);
    m_pirateBtn.SetVisible(captain);
    if (captain)
        m_pirateBtn.SetText(ship->m_state == kStatePirate || ship->m_attackFlag ? "Civil" : "Pirate");

    for (CViperButton& toggle : m_tradeToggles)
        toggle.SetVisible(m_tab == TAB_TRADING);
}

// Rebuilds the member list from the convoy's chain. Without force it does nothing unless the
// convoy has change flags. False means exactly that the selection was cleared; true is also
// returned when there is no live convoy, so it does not promise that one exists.
bool CSideMenu_Ship::RefreshConvoyMembers(bool force) {
    const CConvoy* convoy = g_Fleet.GetLiveConvoy(m_shownConvoy);
    // A ship named with the convoy flag but without a convoy is shown alone.
    if (!convoy)
        return true;
    if (convoy->m_state == kStateExpedition) {
        ClearSelection();
        return false;
    }
    if (!force && convoy->m_changeFlags == 0)
        return true;

    std::vector<uint16_t> members;
    uint32_t capacity = 0;
    ForEachMember(*convoy, [&](uint16_t index, const CShip& ship) {
        // Ships at or above this state limit are left out of the list. Capacity counts own ships
        // only, with negative values taken as 0: own ships of 300 and -20 and a foreign one of 500
        // give 300.
        if (ship.m_state < kFirstFreeShipState) {
            members.push_back(index);
            if (IsOwn(ship))
                capacity += static_cast<uint32_t>(std::max(ship.m_capacity, 0));
        }
        return true;
    });
    m_sumCapacity = capacity;
    if (members.empty()) {
        ClearSelection();
        return false;
    }
    // The comparison includes the order, so a reordered chain counts as a change too. An equal
    // list is kept, which leaves the generation and the owner key alone.
    if (!m_ships || *m_ships != members) {
        // A changed member list is a new selection list, so readers that compare notice it.
        Adopt(std::make_unique<std::vector<uint16_t>>(std::move(members)), m_kind);
        m_ownerKey = static_cast<intptr_t>(m_generation);
        InvalidateArea();
    }
    // Worked out even when the list is unchanged, since the leader may differ, and Adopt has set
    // the position to 0 if it is new. A leader missing from the list falls back to the first
    // member.
    const auto leader = std::find(m_ships->begin(), m_ships->end(), convoy->m_leader);
    m_currentMember = leader != m_ships->end() ? static_cast<uint32_t>(leader - m_ships->begin()) : 0;
    m_memberList.SetRowCount(static_cast<int32_t>(m_ships->size()));
    if (IsSliding(GetMenuState()) || m_tab != TAB_SHIPS)
        m_memberList.GetScrollbar().SetVisible(false);
    return true;
}

// In the group view it drops ships that are gone, no longer own or out of reach, and returns false
// if there were any. The other views keep their list, and for them the result is always true.
bool CSideMenu_Ship::PruneSelection() {
    if (!m_ships)
        return true;
    if (m_view == VIEW_SHIPS) {
        std::vector<uint16_t> rest;
        for (const uint16_t index : *m_ships) {
            const CShip* ship = SelectedShipRecord(index);
            if (ship && IsOwn(*ship) && !IsOutOfReach(ship->m_state))
                rest.push_back(index);
        }
        // Ships are only ever left out, so comparing sizes is enough to see a change. If none
        // remain, SetSelection gets an empty list and closes the menu.
        if (rest.size() != m_ships->size()) {
            ShipSelection kept{std::move(rest), 0};
            SetSelection(&kept);
            // Positions have shifted, so the row pointed at is worked out again for the new list.
            UpdateHoverRow();
            return false;
        }
    }
    // One changed ship is enough, because the whole table is redrawn at once.
    for (const uint16_t index : *m_ships) {
        const CShip* ship = SelectedShipRecord(index);
        if (ship && (ship->m_changeFlags & 1)) {
            InvalidateTable();
            break;
        }
    }
    return true;
}

// ---- mouse --------------------------------------------------------------------------------------

void CSideMenu_Ship::UpdateHoverRow() {
    const int32_t count = static_cast<int32_t>(GetSelectedCount());
    // The table is tested in the menu's own coordinates, so the menu's position is taken off the
    // mouse position.
    const Point3 at{g_MouseX - m_position.x, g_MouseY - m_position.y, 0};
    int32_t column = -1;
    int32_t row = -1;
    int32_t hover = kNoRow;
    if (m_pageTable.HitTest(at, &column, &row)) {
        if (row >= 0) {
            // Adds the scroll offset: with first row 5, the third visible row is position 7. If
            // the list has only 7 ships, positions end at 6 and the row counts as empty. A hit on
            // the table without a row also selects nothing.
            const int32_t position = m_memberList.GetFirstRow() + row;
            hover = position < count ? position : kNoRow;
        }
    } else if (m_view == VIEW_SHIPS) {
        // Off the table the group keeps showing the last ship pointed at.
        hover = std::min(m_hoverRow, count - 1);
        if (hover < 0)
            hover = kNoRow;
    }
    if (hover != m_hoverRow) {
        m_hoverRow = hover;
        InvalidateArea();
    }
}

// The row comes from m_hoverRow, which Tick updates, not from the point given here. The held
// button only marks a row; the choice is made on release, for the row pointed at by then. On the
// deck page the mouse goes to the sail speed handling instead.
void CSideMenu_Ship::OnMouse(const Point3& point, int32_t code) {
    CMenuBase::OnMouse(point, code);
    if (GetMenuState() != kMenuOpen)
        return;
    if (m_view == VIEW_OWN_SHIP && m_tab == TAB_DECK) {
        OnKnotsMouse(code);
        return;
    }
    const bool list = m_view == VIEW_SHIPS || (IsConvoyView(m_view) && m_tab == TAB_SHIPS);
    if (!list)
        return;
    const uint16_t ship = SelectedAt(m_hoverRow);
    if (code == kMouseLeftHeld) {
        // While the button is held the mark follows the mouse, and the table is redrawn only when
        // the row changes.
        if (ship != kNone16 && m_pressedRow != m_hoverRow) {
            m_pressedRow = m_hoverRow;
            InvalidateTable();
        }
        return;
    }
    if (code != kMouseLeftReleased)
        return;
    // The mark is removed before the choice is made, even if the button was released away from any
    // ship.
    if (m_pressedRow != kNoRow) {
        m_pressedRow = kNoRow;
        InvalidateTable();
    }
    if (ship == kNone16)
        return;
    if (KeyStateTable[kvplat::VK_CONTROL] & 2) {
        // An own convoy keeps its members.
        if (m_view != VIEW_OWN_CONVOY)
            SelectAllBut(ship);
        return;
    }
    SelectOnly(ship);
}

// ---- what the menu may show ---------------------------------------------------------------------

bool CSideMenu_Ship::IsShipInspectable(uint16_t index) const {
    // Tells whether the player may see details of a ship. Own ships and convoys with an own member
    // pass at once. Otherwise it depends on the state: a shared battle on show, contact at sea, or
    // a presence in the town.
    const CShip* ship = SelectedShipRecord(index);
    if (!ship)
        return false;
    const uint32_t local = LocalPlayer();
    if (ship->m_owner == local)
        return true;
    uint16_t state = ship->m_state;
    uint16_t leader = kNone16;
    if (const CConvoy* convoy = g_Fleet.GetLiveConvoy(ship->m_convoy)) {
        // The convoy's state stands in for the ship's own in every test below.
        state = convoy->m_state;
        leader = convoy->m_leader;
        bool ownMember = false;
        // The walk stops at the first own member, so the variable keeps true; otherwise it ends
        // with the last member's false.
        ForEachMember(*convoy, [&](uint16_t, const CShip& member) {
            ownMember = member.m_owner == local;
            return !ownMember;
        });
        if (ownMember)
            return true;
    }
    if (state == kStatePirate || state == kStateAttackingTown)
        if (const CSeaBattle* battle = shown_battle::Get())
            if (battle->FindBattleShip(index))
                return true;
    const uint16_t capacity = g_Fleet.GetShipCapacity();
    if (state == kStateAtSea || state == kStatePirate) {
        for (uint16_t i = 0; i < capacity; ++i) {
            const CShip& own = g_Fleet.m_ships[i];
            if (!own.IsLive() || own.m_owner != local)
                continue;
            // Sighting the convoy's leader counts as sighting the ship. Empty slots must be
            // skipped, because leader is kNone16 for a ship without a convoy and an empty slot
            // would match it.
            for (const uint16_t partner : own.m_shipsInSight)
                if (partner != kNone16 && (partner == index || partner == leader))
                    return true;
        }
        return false;
    }
    if (state <= kStateLastInTown) {
        const uint8_t town = ship->m_currentTown;
        // Without a valid town number the three town tests below have nothing to compare with.
        if (town >= kTownCount)
            return false;
        for (uint16_t i = 0; i < capacity; ++i) {
            const CShip& own = g_Fleet.m_ships[i];
            if (own.IsLive() && own.m_owner == local && own.m_currentTown == town &&
                own.m_state < kShipStateInPortLimit)
                return true;
        }
        // The player number is checked before it is narrowed to 16 bits, so a larger value cannot
        // turn into another owner's number.
        if (local < kNone16 && g_World.FindKontor(static_cast<uint16_t>(local), town, false))
            return true;
        // Having the town itself on show is the last way to see ships in it.
        const ILightningView* view = Views().townView;
        return view->IsShown() && view->ShownTown() == town;
    }
    return false;
}

// ---- calls from the fleet and the town view ------------------------------------------------------

void CSideMenu_Ship::OnShipRemoved(uint16_t ship, uint16_t) {
    if (!IsVisible() || !m_ships)
        return;
    // Single-ship pages close if their ship goes, and groups carry on without it. Convoy pages are
    // not handled here; they follow through OnConvoyRemoved and RefreshConvoyMembers.
    if (m_view == VIEW_OWN_SHIP || m_view == VIEW_FOREIGN_SHIP) {
        if (m_ships->front() == ship) {
            ClearSelection();
            // Closing may have stored the ship's index. It is forgotten, so that a later pick with
            // the same index gets a full page change and not the old page sliding back.
            m_remembered = -1;
        }
    } else if (m_view == VIEW_SHIPS) {
        if (std::find(m_ships->begin(), m_ships->end(), ship) != m_ships->end())
            SelectAllBut(ship);
    }
}

// The convoy is recognised through the first ship's own entry, so this must be called while its
// ships still name it.
void CSideMenu_Ship::OnConvoyRemoved(uint16_t convoy) {
    if (!IsVisible() || !IsConvoyView(m_view) || !m_ships)
        return;
    const CShip* first = SelectedShipRecord(m_ships->front());
    if (first && first->m_convoy == convoy) {
        ClearSelection();
        m_remembered = -1;
    }
}

bool CSideMenu_Ship::ShowsConvoyPage() const {
    return IsVisible() && IsConvoyView(m_view) && m_tab == TAB_SHIPS;
}

// Forced, so the chain is walked even if the convoy has no change flags.
void CSideMenu_Ship::RebuildConvoyPage() { RefreshConvoyMembers(true); }

void CSideMenu_Ship::RefreshPage() {
    // Only the own ship page reacts, and it goes to the deck tab whichever tab was open.
    if (m_view == VIEW_OWN_SHIP)
        OpenTab(TAB_DECK);
}

void CSideMenu_Ship::InvalidateTable() {
    Point3 table{};
    m_pageTable.GetPosition(&table);
    // The strip runs from the table's top to the menu's bottom, across the full width. With the
    // menu at y 100, a height of 600 and the table at 150, it covers 250 to 700. The inner limit
    // keeps the clamp's bounds in order if the height is negative.
    const int32_t top = m_position.y + std::clamp(table.y, 0, std::max(GetHeight(), 0));
    g_ScreenList.AddDirtyRect({m_position.x, top, m_position.x + GetWidth(), m_position.y + GetHeight()});
}

const std::vector<uint16_t>* CSideMenu_Ship::GetSelectedShips() const {
    // An empty selection is reported as null, so callers need one test. The pointer is valid until
    // the next selection is adopted.
    return m_ships && !m_ships->empty() ? m_ships.get() : nullptr;
}

void CSideMenu_Ship::SetDisplayedSailLevel(uint8_t level) { m_displayedSail = level; }

// ---- the page actions -----------------------------------------------------------------------------
// The route page's actions come with the route page; until then these do nothing. Crew,
// trading and battle are in SideMenuShipCrew.cpp, the convoys in SideMenuShipConvoy.cpp.

bool RemoveIndexFromArray(std::vector<uint16_t>& ships, uint16_t value) {
    // Removes the first match only and keeps the order: taking 4 from 4, 7, 4 leaves 7, 4. A
    // missing value leaves the list untouched and returns false.
    const auto it = std::find(ships.begin(), ships.end(), value);
    if (it == ships.end())
        return false;
    ships.erase(it);
    return true;
}

// Callers pass the result of SelectedAt straight in, kNone16 included, and test the record for
// null.
CShip* SelectedShipRecord(uint16_t ship) { return g_Fleet.GetLiveShip(ship); }
