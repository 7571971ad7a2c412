// The local player's side of a running battle: switching the town view to it and back, the
// ship selection taken from the side menu, the course arrows, the orders given with the mouse
// and the keys, and the clouds over the water. None of it changes the battle: every order
// leaves as a game command that runs alike on every machine, while the view, the selection,
// the arrows and the clouds exist on this machine alone.
#include <algorithm>

#include "battle/BattleMath.h"
#include "battle/BattleShip.h"
#include "battle/Salvo.h"
#include "battle/SeaBattle.h"
#include "battle/SeaBattleList.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "common/Views.h"

namespace {
// Virtual-key codes of the battle keys.
constexpr uint32_t kKeySpace = 0x20;
constexpr uint32_t kKeyPageUp = 0x21;
constexpr uint32_t kKeyPageDown = 0x22;
constexpr uint32_t kKeyEnd = 0x23;
constexpr uint32_t kKeyNumpad0 = 0x60;
// The cloud figure kind, and the clouds' grid of 8 columns of 552 by 7 rows of 562 pixels.
constexpr int kCloudKind = 20;
constexpr uint32_t kCloudColumns = 8;
constexpr uint32_t kNoSelection = 255;  // the selection holds at most 255 ships
}  // namespace

// --- showing the battle ---------------------------------------------------------------------

void CSeaBattle::ShowMap() { Views().townView->CreateBattleMap(m_planeWidth, m_viewHeight); }

// The clouds come last because they are figures of the town view and go into the map just created.
void CSeaBattle::ShowBattleMap() {
    ShowMap();
    Views().townView->SetShown(true);
    Views().navMap->SetShown(false);
    Views().gameScreen->HideTooltip();
    CreateClouds();
}

// The command makes the change of leadership on every machine, while the lines after it switch
// this screen at once. The tiles go in after the map has been created.
void CSeaBattle::EnterView() {
    PostFromSimulation(GameCommand(CMD_BATTLE_DECISION, m_slot, LocalPlayer(), 0));
    g_SeaBattleList.m_shownBattle = static_cast<uint8_t>(m_slot);
    ShowBattleMap();
    PlaceObstacleTiles();
}

// Undoes what the view holds for this battle: its open message, the ship and salvo figures, then
// the battle figures. The ships fight on under the computer once the posted decision runs.
void CSeaBattle::LeaveView() {
    if (m_messageOpen) {
        m_messageOpen = 0;
        if (Views().parchment->IsVisible())
            Views().parchment->CloseTop();
        g_SeaBattleList.m_parchmentBusy = 0;
    }
    g_SeaBattleList.m_shownBattle = CSeaBattleList::kNoSlot;
    PostFromSimulation(GameCommand(CMD_BATTLE_DECISION, m_slot, LocalPlayer(), 1));
    // Figures are removed while the town view is still shown; the switch back to the navigation
    // map is the last step.
    ILightningView& view = *Views().townView;
    for (int side = 0; side < 2; ++side) {
        for (uint16_t slot : SideSlots(side)) {
            CBattleShip* ship = GetShip(slot);
            if (ship && ship->m_figure != 0) {
                view.RemoveFigure(ship->m_figure);
                ship->m_figure = 0;
            }
        }
    }
    for (CSalvo* salvo : m_salvos) {
        if (!salvo)
            continue;
        for (uint32_t& figure : salvo->m_figures) {
            if (figure != 0)
                view.RemoveFigure(figure);
            figure = 0;
        }
    }
    Views().battleFigures->RemoveBattleFigures(*this);
    Views().navMap->SetShown(true);
    view.SetShown(false);
}

// Both arrays have kObstacleCount places, and unused ones are skipped, so gaps between used
// entries do no harm.
void CSeaBattle::PlaceObstacleTiles() const {
    ILightningView& view = *Views().townView;
    for (int i = 0; i < kObstacleCount; ++i) {
        const BattleObstacle& island = m_islands[i];
        const BattleObstacle& rock = m_rocks[i];
        if (island.IsUsed())
            view.PlaceIslandTile(island.column, island.row, island.width, island.height);
        if (rock.IsUsed())
            view.PlaceRockTile(rock.column, rock.row, rock.width, rock.height);
    }
}

// --- clouds -----------------------------------------------------------------------------------

uint32_t CSeaBattle::CloudDrift() const {
    const int32_t strength = m_windStrength;
    const int32_t dx = (strength * battle::Sin(m_windDirection) * 72) >> 16;
    // The factor 1584 is 72 * 22, so dy uses the same 72 as dx, scaled by 22/34 to view rows.
    // Multiplying before dividing keeps the precision.
    const int32_t dy = strength * battle::Cos(m_windDirection) * 1584 / 34;
    // Packs both speeds into one word: the upper half of dy, negated, goes to the top 16 bits and
    // dx to the bottom. A dx of 5 and a dy of 0x30000 give 0xFFFD0005, which is -3 above and 5
    // below. A negative dx borrows one from the top half.
    return static_cast<uint32_t>(dx) - (static_cast<uint32_t>(dy) & 0xFFFF0000u);
}

// Fills only the places whose cloud is missing or gone from the view, so calling it again does not
// double the clouds.
void CSeaBattle::CreateClouds() {
    ILightningView& view = *Views().townView;
    const uint32_t drift = CloudDrift();
    for (uint32_t i = 0; i < kCloudCount; ++i) {
        if (m_clouds[i] != 0 && view.HasFigure(m_clouds[i]))
            continue;
        // The clouds exist only in this view: the machine's own generator places them.
        const uint32_t ry = static_cast<uint32_t>(g_UiRandom.Next());
        const uint32_t rx = static_cast<uint32_t>(g_UiRandom.Next());
        // Each cloud starts in the middle half of its grid cell, which keeps neighbours apart.
        // Cloud 10 is in column 2, row 1, so x lies between 1242 and 1517 and y between 702 and
        // 982. The unsigned random values keep the remainders from going negative.
        const int32_t x = static_cast<int32_t>(rx % 276 + (i % kCloudColumns) * 552 + 138);
        const int32_t y = static_cast<int32_t>(ry % 281 + (i / kCloudColumns) * 562 + 140);
        // The view takes positions in 16.16 fixed point, hence the factor 65536.
        m_clouds[i] = view.AddCreature(x * 65536, y * 65536, kCloudKind, drift, 0, 0);
    }
}

void CSeaBattle::DrawEffects() {
    ILightningView& view = *Views().townView;
    // Forgets clouds the view has dropped before anything is drawn. Their places stay empty until
    // CreateClouds runs again.
    for (uint32_t& cloud : m_clouds)
        if (cloud != 0 && !view.HasFigure(cloud))
            cloud = 0;
    // All shadows are drawn before the first cloud, so that no shadow falls on top of a cloud. The
    // top byte goes from 50 down to 40 across the eight columns.
    for (uint32_t i = 0; i < kCloudCount; ++i)
        if (m_clouds[i] != 0)
            view.DrawCloudShadow(m_clouds[i], (50u - ((i % 8) * 25 >> 4)) << 24);
    // Here the top byte goes from 128 down to 100 by column, with white in the lower 24 bits.
    for (uint32_t i = 0; i < kCloudCount; ++i)
        if (m_clouds[i] != 0)
            view.DrawCloud(m_clouds[i], (128u - 4 * (i % 8)) << 24 | 0xFFFFFFu);
}

// --- orders ---------------------------------------------------------------------------------

SlotMasks CSeaBattle::MarkLocalSelection(bool skipBoarding) const {
    // The selection mirrors the side menu without testing who leads a ship, so this is where ships
    // of other players are left out. The entry is checked against the count before it is used as
    // an index.
    const uint32_t local = LocalPlayer();
    SlotMasks masks;
    for (uint32_t k = 0; k < kNoSelection && m_selection[k]; ++k) {
        const CBattleShip* ship = m_selection[k];
        if (ship->m_entry >= m_entryCount || m_entryTrader[ship->m_entry] != local)
            continue;
        if (skipBoarding && (ship->m_flags & BSF_BOARDING))
            continue;
        masks.Mark(ship->m_slot);
    }
    return masks;
}

// Sends one command for each group that has a marked ship, built by the caller's make. The queue
// is checked anew for every group because each post may fill it, so an order can reach some groups
// and not others.
template <class Make> void CSeaBattle::PostGroups(const SlotMasks& masks, Make make) const {
    for (uint32_t g = 0; g < SlotMasks::kGroups; ++g) {
        // A full outgoing queue drops the group's order without a word.
        if (!masks.Any(g) || QueuedCommandCount() >= kOrderQueueLimit)
            continue;
        PostFromSimulation(make(g, masks.high[g], masks.low[g]));
    }
}

// The first argument holds the battle slot in bits 0 to 7, the value in bits 8 to 15 and the group
// from bit 16: battle 3, value 1 and group 1 give 0x00010103.
void CSeaBattle::PostMaskedOrder(uint32_t type, uint8_t value, const SlotMasks& masks) const {
    PostGroups(masks, [&](uint32_t g, uint32_t high, uint32_t low) {
        return GameCommand(type, (m_slot & 0xFFu) | uint32_t{value} << 8 | g << 16, high, low);
    });
}

void CSeaBattle::OrderShipsToPoint(int32_t x, int32_t y, uint8_t post) {
    const uint32_t local = LocalPlayer();
    SlotMasks masks;
    for (uint32_t k = 0; k < kNoSelection && m_selection[k]; ++k) {
        CBattleShip* ship = m_selection[k];
        if (ship->m_entry >= m_entryCount || m_entryTrader[ship->m_entry] != local)
            continue;
        // Stored under the ship's place in the selection, the same index by which HandleInput
        // reads it for the arrows. Rows shrink by 22/34, so 340 becomes 220.
        m_courseFrom[k] = ViewPoint{ship->X(), ship->Y() * 22 / 34};
        m_moveOrderX = x;
        m_moveOrderY = y * 22 / 34;
        // A nonzero value makes Step post the order again after each step and keeps the arrows on.
        // If no local ship is selected, the previous point and repeat state stay untouched.
        m_moveOrderRepeat = post;
        masks.Mark(ship->m_slot);
    }
    if (!post)
        return;
    // Coordinates travel as their low 16 bits, and the casts to unsigned keep a negative one from
    // spilling into neighbouring fields. The group sits at bit 8 here, unlike in PostMaskedOrder,
    // because x takes the upper half.
    PostGroups(masks, [&](uint32_t g, uint32_t high, uint32_t low) {
        return GameCommand(CMD_BATTLE_MOVE_TO,
                           (m_slot & 0xFFu) | g << 8 | (static_cast<uint32_t>(x) & 0xFFFF) << 16,
                           static_cast<uint32_t>(y) & 0xFFFF, high, low);
    });
}

void CSeaBattle::OrderAttackOnShip(uint32_t figure) {
    // Ships that are not drawn have figure 0, so without this test a click on nothing would match
    // the first of them.
    if (figure == 0)
        return;
    const int participants = m_sideShipCount[0] + m_sideShipCount[1];
    int target = -1;
    for (int slot = 0; slot < participants && slot < kSlotCount && target < 0; ++slot) {
        const CBattleShip* ship = GetShip(slot);
        if (ship && ship->m_figure == figure)
            target = slot;
    }
    // A figure of no participant names no target: nothing is ordered.
    if (target < 0)
        return;
    // Ships already boarding are left out, so an attack order does not give them a new target.
    PostMaskedOrder(CMD_BATTLE_SET, static_cast<uint8_t>(target), MarkLocalSelection(true));
}

void CSeaBattle::OrderBoarding(uint8_t board) {
    PostMaskedOrder(CMD_BATTLE_SET_A, board, MarkLocalSelection(false));
}

void CSeaBattle::OrderSailLevel(uint8_t level) {
    PostMaskedOrder(CMD_BATTLE_SET_B, level, MarkLocalSelection(false));
    // The menu shows the new level at once, although the ships take it only when the command runs.
    Views().shipSideMenu->SetDisplayedSailLevel(level);
    Views().shipSideMenu->InvalidateKnots();
}

void CSeaBattle::OrderFireAtWill() { PostMaskedOrder(CMD_BATTLE_ORDER, 1, MarkLocalSelection(false)); }

// --- the shown battle's frame ---------------------------------------------------------------

void CSeaBattle::HandleInput() {
    ILightningView& view = *Views().townView;
    const uint32_t local = LocalPlayer();

    // Course arrows: shown for one frame after a pointing, or while the move order repeats.
    if (m_courseFrom[0].x != -1 && m_selection[0]) {
        for (uint32_t k = 0; k < kNoSelection && m_selection[k]; ++k) {
            CBattleShip* ship = m_selection[k];
            if (ship->m_entry < m_entryCount && m_entryTrader[ship->m_entry] == local &&
                ship->m_figure != 0 &&
                !view.SetCourseArrow(ship->m_figure, m_courseFrom[k].x, m_courseFrom[k].y, m_moveOrderX,
                                     m_moveOrderY, m_moveOrderRepeat == 0))
                ship->m_figure = 0;  // the view no longer has the figure
            // After a single pointing the start is cleared here, so the arrow is gone in the next
            // frame. A repeating order keeps it.
            if (m_moveOrderRepeat == 0)
                m_courseFrom[k].x = -1;
        }
    }

    // The selection follows the side menu's: its ships that fight here, side A first.
    const std::vector<uint16_t>* chosen = Views().shipSideMenu->GetSelectedShips();
    // Compares the address of the list, not its contents: the selection is rebuilt when the menu
    // hands over another list. A null list empties it.
    if (chosen != m_selectionSource) {
        uint32_t count = 0;
        for (int side = 0; side < 2; ++side) {
            for (uint16_t slot : SideSlots(side)) {
                CBattleShip* ship = GetShip(slot);
                if (!ship || count >= kNoSelection || !chosen)
                    continue;
                const uint16_t index = static_cast<uint16_t>(ship->m_shipIndex);
                if (std::find(chosen->begin(), chosen->end(), index) != chosen->end())
                    m_selection[count++] = ship;
            }
        }
        // Every loop over the selection stops at the first null, so the rest must be cleared or
        // ships of an earlier, longer selection would still receive orders.
        std::fill(std::begin(m_selection) + count, std::end(m_selection), nullptr);
        m_selectionSource = chosen;
    }

    const int participants = m_sideShipCount[0] + m_sideShipCount[1];
    for (int slot = 0; slot < participants && slot < kSlotCount; ++slot)
        if (CBattleShip* ship = GetShip(slot))
            ship->UpdateFigure();
    // A salvo object may exist without being in use, so both are checked before its figures are
    // updated.
    for (int s = 0; s < kSalvoCount; ++s)
        if (CSalvo* salvo = m_salvos[s]; salvo && IsSalvoUsed(s))
            salvo->UpdateFigures();

    // Keys act only with ships selected; both fire keys are read (and cleared) together.
    IKeyboardView& keys = *Views().keyboard;
    if (!m_selection[0])
        return;
    // Read into two variables because a direct || would skip the second key when the first is
    // down, leaving it to fire again in a later frame.
    const bool space = keys.ConsumeKey(kKeySpace);
    const bool numpad = keys.ConsumeKey(kKeyNumpad0);
    if (space || numpad)
        OrderFireAtWill();
    if (keys.ConsumeKey(kKeyEnd)) {
        // One key both starts and stops boarding. If any selected ship has no boarding order, all
        // get one: 1, 0, 1 sends 1, while 1, 1, 1 sends 0.
        bool someNotBoarding = false;
        for (uint32_t k = 0; k < kNoSelection && m_selection[k]; ++k)
            someNotBoarding = someNotBoarding || m_selection[k]->m_boardOrder == 0;
        OrderBoarding(someNotBoarding ? 1 : 0);
    }
    if (keys.ConsumeKey(kKeyPageUp)) {
        // The whole selection goes to one level above its highest, so mixed ships end up alike: 0
        // and 1 both become 2 if full sail is above 1. At full sail the level stays.
        uint8_t highest = 0;
        for (uint32_t k = 0; k < kNoSelection && m_selection[k]; ++k)
            highest = std::max(highest, m_selection[k]->m_orderedSail);
        OrderSailLevel(highest >= CShipMotion::kFullSail ? CShipMotion::kFullSail
                                                         : static_cast<uint8_t>(highest + 1));
    }
    if (keys.ConsumeKey(kKeyPageDown)) {
        // Works from the lowest level instead, so ships at 1 and 2 both go to 0. The test for 0
        // keeps the subtraction from wrapping to 255.
        uint8_t lowest = CShipMotion::kFullSail;
        for (uint32_t k = 0; k < kNoSelection && m_selection[k]; ++k)
            lowest = std::min(lowest, m_selection[k]->m_orderedSail);
        OrderSailLevel(lowest == 0 ? 0 : static_cast<uint8_t>(lowest - 1));
    }
}
