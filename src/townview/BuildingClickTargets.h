#pragma once
// What a click on a building of the town view opens: the side pages, the house and business
// pages, the building dialogs and windows, the ship list, the ship menu's trading and
// selection, the trading window, the message parchment and the shown battle. The game's goes
// to the global objects; tests install a recording one.
#include <cstdint>
#include <memory>

#include "buildings/BuildingCell.h"
#include "buildings/BuildingPageLinks.h"

// The windows opened with their plain Open.
enum class BuildingWindowKind { kWeaponSmith, kArsenal, kRivalOffice };

class IBuildingClickTargets {
public:
    virtual ~IBuildingClickTargets() = default;
    // The page's ResetSelection, then its Show with 0.
    virtual void ShowPage(BuildingPageKind page) = 0;
    // The house and business pages take the record.
    virtual void ShowDwelling(std::unique_ptr<BuildingCellRecord> cell) = 0;
    virtual void ShowBuildingInfo(std::unique_ptr<BuildingCellRecord> cell) = 0;
    virtual void OpenWindow(BuildingWindowKind window) = 0;
    virtual void OpenTownInfo(int town) = 0;
    virtual void OpenWellInfo(uint8_t owner) = 0;
    virtual void OpenCelebration(std::unique_ptr<BuildingCellRecord> cell) = 0;
    virtual void OpenHospital(std::unique_ptr<BuildingCellRecord> cell) = 0;
    // The ship list of the ships lying in a town (the local player's first, then the others').
    virtual void OpenTownShipList(uint8_t town, uint16_t player) = 0;
    // The ship menu: its selection (count, ships valid until the next change), clearing it and
    // its trading window for the shown ship or convoy.
    virtual uint32_t GetSelectedShips(const uint16_t** ships) = 0;
    virtual void ClearShipSelection() = 0;
    virtual void OpenShipTrade() = 0;
    // The trading window in a mode for a subject and a town.
    virtual void OpenTrade(int32_t mode, uint16_t subject, uint8_t town) = 0;
    // The message parchment with a text: no buttons, no seal, aspect 0.4.
    virtual void ShowMessage(const char* text) = 0;
    // A right click on the tile at a cell of a town's attack map, for the shown battle.
    virtual void ClickAttackMapCell(int32_t column, int32_t row) = 0;
};

// The targets in use: the installed ones, else the game's.
IBuildingClickTargets& BuildingClickTargets();
// Installs targets (null: back to the game's).
void SetBuildingClickTargets(IBuildingClickTargets* targets);
