// A click on a building of the town view: the building's side page, the page of a house or
// business, a dialog or window, the ship list or the trading; on attack maps the selection and
// the port towers' targets.
#include "2DLib/GameWindow.h"
#include "2DLib/ScreenList.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "platform/WindowMessages.h"
#include "townview/BuildingClickTargets.h"
#include "townview/LightningView.h"
#include "townview/WallTiles.h"
#include "world/World.h"

namespace {

// Routes a click on a cell of the view to the page, window, trade or message it calls for.
// OnBuildingClick finds the cell's tile and category, settles attack and battle maps by itself,
// and hands a town's left clicks to OnTownLeftClick and right clicks on the market to
// OnMarketRightClick. Results go out through BuildingClickTargets(), which also supplies the ship
// selection that the two market methods read. On a town map, a left click on no tile or on a
// category without an action clears that selection, unless Ctrl is held.
constexpr int32_t kLeftClick = -2;
constexpr int32_t kRightClick = -3;
constexpr uint32_t kMarketPlace = 22;
constexpr int32_t kTradeTownOffice = 2;
// Ships in states below this lie ready in port for trading.
constexpr uint16_t kFirstBusyShipState = 4;
// Tiles under construction or burning show no page: overlay states above this.
constexpr int32_t kLastOpenOverlayState = 1;

// Shown when two or more ships are selected, and also after a market right click when the player's
// one selected ship is in another town.
constexpr const char* kSelectSingleShip =
    "\f1_\n\nIn order to trade, you must select a single ship or convoy in this town.";
constexpr const char* kNeedOfficeOrShip =
    "\f1_\n\nIn order to trade, you must at least have a trading office, a selected ship or a selected "
    "convoy in the town.";

uint16_t LocalPlayer() { return static_cast<uint16_t>(CurrentSession().m_currentPlayer); }

// The Ctrl key read from the key-state table and consumed: held stays, pressed goes.
bool ReadCtrlHeld() {
    // The state is copied before the key is consumed, because consuming changes the table entry
    // this test depends on.
    const uint8_t state = KeyStateTable[kvplat::VK_CONTROL];
    static_cast<void>(ConsumeKeyState(kvplat::VK_CONTROL));
    return (state & 2) != 0;
}

// Gives null both for an index without a ship and for a ship that is no longer live, so callers
// need a single test.
const CShip* LiveShip(uint16_t index) {
    const CShip* ship = g_Fleet.GetShip(index);
    return ship && ship->IsLive() ? ship : nullptr;
}

}  // namespace

// The layer only decides which cell is looked up. Without a cell or tile the category becomes
// kTileCategoryCount, which matches no building.
void CLightningView::OnBuildingClick(uint32_t column, uint32_t row, int layer, int32_t event) {
    IBuildingClickTargets& targets = BuildingClickTargets();
    // 1.
    const TownCell* cell = CellAt(column, row, layer);
    const CIsoAnim* tile = cell ? TileOf(*cell) : nullptr;
    const uint32_t category = tile ? tile->GetCategory() : kTileCategoryCount;
    // The event is tested first, so a right click leaves the Ctrl key's state unconsumed.
    const bool ctrlHeld = event == kLeftClick && ReadCtrlHeld();
    // 2. Attack and battle maps: the selection, and the port towers' targets.
    if (m_mapId >= kFirstNonTownMap) {
        if (event == kLeftClick && !ctrlHeld)
            targets.ClearShipSelection();
        if (event == kRightClick && tile && category == kCategoryPortTower) {
            // The target gets the clicked cell itself, while the marker below is placed from the
            // object's base cell, so it stands at the same spot whichever part of the tower was
            // hit.
            targets.ClickAttackMapCell(int32_t(column), int32_t(row));
            uint32_t baseColumn = column, baseRow = row;
            FindObjectBaseCell(&baseColumn, &baseRow, layer);
            int32_t x = 0, y = 0;
            // CellToScreen takes cells relative to the view's origin, hence the subtraction.
            CellToScreen(int32_t(baseColumn) - m_originColumn, int32_t(baseRow) - m_originRow, &x, &y);
            if (auto* tower = dynamic_cast<CPortTowerTile*>(TileOf(*cell)))
                tower->ShowTargetMarker(x + m_tileSize[0], y);
        }
        return;
    }
    // A negative map id means there is no town to act on, so the selection stays as it is too.
    if (m_mapId < 0)
        return;
    // 3. and 4.
    if (event == kLeftClick) {
        if (tile)
            OnTownLeftClick(column, row, category, *tile, ctrlHeld);
        else if (!ctrlHeld)
            targets.ClearShipSelection();
    } else if (event == kRightClick && tile && category == kMarketPlace) {
        OnMarketRightClick();
    }
}

// Ctrl matters only at the very end: a category with an action behaves the same with or without
// it.
void CLightningView::OnTownLeftClick(uint32_t column, uint32_t row, uint32_t category, const CIsoAnim& tile,
                                     bool ctrlHeld) {
    IBuildingClickTargets& targets = BuildingClickTargets();
    // The tile's front cell, for the pages and dialogs that take one.
    const auto cellRecord = [&] {
        // Works on copies, since FindObjectBaseCell overwrites its arguments and the well's case
        // still needs the clicked cell. Each call builds a new record, whose ownership passes to
        // the target.
        uint32_t c = column, r = row;
        FindObjectBaseCell(&c, &r, kObjectLayer);
        auto record = std::make_unique<BuildingCellRecord>();
        record->column = int32_t(c);
        record->row = int32_t(r);
        return record;
    };
    const bool open = tile.GetOverlayState() <= kLastOpenOverlayState;
    switch (category) {
    case 0: targets.ShowPage(BuildingPageKind::MarketHall); return;
    case 1: targets.ShowPage(BuildingPageKind::Shipyard); return;
    case 2: targets.ShowPage(BuildingPageKind::Tavern); return;
    case 3: targets.ShowPage(BuildingPageKind::TownHall); return;
    case 4: targets.ShowPage(BuildingPageKind::Church); return;
    case 5: targets.ShowPage(BuildingPageKind::Lender); return;
    case 6: targets.OpenCelebration(cellRecord()); return;
    case 7: targets.ShowPage(BuildingPageKind::Guild); return;
    case 8: targets.OpenWindow(BuildingWindowKind::kWeaponSmith); return;
    case 9: targets.ShowPage(BuildingPageKind::BathHouse); return;
    case 10: targets.OpenTownInfo(ShownTown()); return;
    case 11: targets.OpenWindow(BuildingWindowKind::kArsenal); return;
    case 21: targets.OpenTownShipList(uint8_t(ShownTown()), LocalPlayer()); return;
    case kMarketPlace: OpenTownTrade(); return;
    case 42:
    case 80:
    case 81:
        // A closed house still returns here, so clicking it keeps the ship selection.
        if (open)
            targets.ShowDwelling(cellRecord());
        return;
    case 44: targets.ShowPage(BuildingPageKind::Kontor); return;
    case 45: targets.OpenWindow(BuildingWindowKind::kRivalOffice); return;
    case 82: {
        // The value shown for a well is read from the figure layer's cell at the clicked place,
        // not from the tile; a missing cell counts as 0.
        const TownCell* owner = CellAt(column, row, kFigureLayer);
        targets.OpenWellInfo(owner ? owner->overdraw : 0);
        return;
    }
    case 101: targets.OpenHospital(cellRecord()); return;
    default: break;
    }
    // Category 95 is left out of the range and ends like plain ground: a click on it clears the
    // selection. Category 101 has already returned from the switch.
    if (category >= 83 && category <= 100 && category != 95) {
        if (open)
            targets.ShowBuildingInfo(cellRecord());
        return;
    }
    if (!ctrlHeld)
        targets.ClearShipSelection();
}

void CLightningView::OnMarketRightClick() {
    IBuildingClickTargets& targets = BuildingClickTargets();
    const uint16_t* ships = nullptr;
    const uint32_t count = targets.GetSelectedShips(&ships);
    if (count >= 2) {
        targets.ShowMessage(kSelectSingleShip);
        return;
    }
    // Right clicks with no ship selected, or with a dead or foreign one, pass without a message.
    if (count == 0 || !ships)
        return;
    const CShip* ship = LiveShip(ships[0]);
    if (!ship || ship->m_owner != LocalPlayer())
        return;
    if (ship->m_currentTown == ShownTown())
        targets.OpenShipTrade();
    else
        targets.ShowMessage(kSelectSingleShip);
}

// Tries the selected ship first, then the office, and explains what is needed if neither serves. A
// single ship that is elsewhere or busy doesn't stop the office from opening.
void CLightningView::OpenTownTrade() {
    IBuildingClickTargets& targets = BuildingClickTargets();
    const int town = ShownTown();
    const uint16_t player = LocalPlayer();
    // 1. and 2. One of the player's ships ready in this town trades itself.
    const uint16_t* ships = nullptr;
    const uint32_t count = targets.GetSelectedShips(&ships);
    if (count == 1 && ships) {
        const CShip* ship = LiveShip(ships[0]);
        // State 3 still trades from the ship; state 4 falls through to the office.
        if (ship && ship->m_currentTown == town && ship->m_owner == player &&
            ship->m_state < kFirstBusyShipState) {
            targets.OpenShipTrade();
            return;
        }
    }
    // 3. Otherwise the player's office in the town.
    if (town >= 0 && town < kTownCount && g_World.FindKontor(player, uint16_t(town), false)) {
        if (count > 0)
            targets.ClearShipSelection();
        targets.OpenTrade(kTradeTownOffice, player, uint8_t(town));
        return;
    }
    // 4.
    targets.ShowMessage(count >= 2 ? kSelectSingleShip : kNeedOfficeOrShip);
}
