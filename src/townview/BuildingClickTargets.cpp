/*
 * Carries out what a click on a town building asks for, on the game's global pages, dialogs and
 * menus, or passes it to a substitute. Callers fetch the object through BuildingClickTargets() and
 * need not know which of the two they get. The default object keeps no state: it reads the globals
 * at the moment of the click, and where a page or window does not exist the click has no effect.
 */
#include "townview/BuildingClickTargets.h"

#include "2DLib/DialogParchment.h"
#include "buildings/ArsenalDialog.h"
#include "buildings/BuildingInfoPage.h"
#include "buildings/BuildingPages.h"
#include "buildings/BuildingWindows.h"
#include "buildings/DwellingPage.h"
#include "buildings/HospitalDialog.h"
#include "buildings/RivalOfficeDialog.h"
#include "buildings/TownInfoDialog.h"
#include "buildings/WeaponSmithParchment.h"
#include "dialogs/TradeParchment.h"
#include "gamescreen/ShipList.h"
#include "gamescreen/SideMenuShip.h"
#include "townview/ShownBattle.h"

namespace {

// Null when the page has not been created, so callers must test the result.
CBuildingSidePage* PageOf(BuildingPageKind page) {
    switch (page) {
    case BuildingPageKind::MarketHall: return g_MarketHallPage;
    case BuildingPageKind::Shipyard: return g_ShipyardPage;
    case BuildingPageKind::Tavern: return g_TavernPage;
    case BuildingPageKind::TownHall: return g_TownHallPage;
    case BuildingPageKind::Church: return g_ChurchPage;
    case BuildingPageKind::Lender: return g_LenderPage;
    case BuildingPageKind::Guild: return g_GuildPage;
    case BuildingPageKind::BathHouse: return g_BathHousePage;
    case BuildingPageKind::Kontor: return g_KontorPage;
    }
    // Reached only by a value outside the enumeration. With no default case, a compiler can warn
    // when a new kind is left out above.
    return nullptr;
}

CBuildingWindow* WindowOf(BuildingWindowKind window) {
    switch (window) {
    case BuildingWindowKind::kWeaponSmith: return g_WeaponSmithParchment;
    case BuildingWindowKind::kArsenal: return g_ArsenalDialog;
    case BuildingWindowKind::kRivalOffice: return g_RivalOfficeDialog;
    }
    return nullptr;
}

class GameClickTargets final : public IBuildingClickTargets {
public:
    void ShowPage(BuildingPageKind kind) override {
        if (CBuildingSidePage* page = PageOf(kind)) {
            // Reset comes before Show so that the page does not open on an earlier selection. The
            // result is dropped on purpose.
            static_cast<void>(page->ResetSelection());
            page->Show(0);
        }
    }
    void ShowDwelling(std::unique_ptr<BuildingCellRecord> cell) override {
        // The record is handed over only if the page exists; otherwise the parameter still owns it
        // and frees it on return. The other methods that take a cell work the same way.
        if (g_DwellingPage)
            g_DwellingPage->Show(std::move(cell));
    }
    void ShowBuildingInfo(std::unique_ptr<BuildingCellRecord> cell) override {
        if (g_BuildingInfoPage)
            g_BuildingInfoPage->Show(std::move(cell));
    }
    void OpenWindow(BuildingWindowKind kind) override {
        if (CBuildingWindow* window = WindowOf(kind))
            window->Open();
    }
    void OpenTownInfo(int town) override {
        if (g_TownInfoDialog)
            g_TownInfoDialog->Open(town);
    }
    void OpenWellInfo(uint8_t owner) override {
        if (g_WellInfoDialog)
            g_WellInfoDialog->Open(owner);
    }
    void OpenCelebration(std::unique_ptr<BuildingCellRecord> cell) override {
        if (g_CelebrationDialog)
            g_CelebrationDialog->Open(std::move(cell));
    }
    void OpenHospital(std::unique_ptr<BuildingCellRecord> cell) override {
        if (g_HospitalDialog)
            g_HospitalDialog->Open(std::move(cell));
    }
    void OpenTownShipList(uint8_t town, uint16_t player) override {
        if (!g_ShipList)
            return;
        ShipListQuery query;
        query.mode = kShipListTownShips;
        query.town = town;
        // In this mode the field carries the player, not a count.
        query.traderOrCount = player;
        query.includeOthers = 1;
        g_ShipList->Open(std::move(query));
    }
    uint32_t GetSelectedShips(const uint16_t** ships) override {
        *ships = nullptr;
        // Without a menu the caller gets a count of 0 and the null pointer set above, never a
        // stale one.
        return g_ShipMenu ? g_ShipMenu->GetSelectedShips(ships, nullptr, false) : 0;
    }
    void ClearShipSelection() override {
        if (g_ShipMenu)
            g_ShipMenu->SetSelection(nullptr);
    }
    void OpenShipTrade() override {
        if (g_ShipMenu)
            g_ShipMenu->OpenTradeWindow();
    }
    void OpenTrade(int32_t mode, uint16_t subject, uint8_t town) override {
        if (g_TradeParchment)
            static_cast<void>(g_TradeParchment->Open(mode, subject, town));
    }
    void ShowMessage(const char* text) override {
        // The parchment has no buttons, so it is marked closable.
        ParchmentParams p;
        p.text = text;
        p.framed = 0;
        p.buttonCount = 0;
        p.trader = 255;
        p.sealPicture = 255;
        p.aspect = 0.4f;
        p.closable = 1;
        ShowGameParchment(p);
    }
    void ClickAttackMapCell(int32_t column, int32_t row) override {
        shown_battle::ClickBuilding(column, row);
    }
};

GameClickTargets s_gameTargets;
// Not owned: whoever installs an object must keep it alive and install null before destroying it.
IBuildingClickTargets* s_targets = nullptr;

}  // namespace

// Decided anew at each call, so a reference kept across SetBuildingClickTargets may point to the
// former object.
IBuildingClickTargets& BuildingClickTargets() { return s_targets ? *s_targets : s_gameTargets; }

void SetBuildingClickTargets(IBuildingClickTargets* targets) { s_targets = targets; }
