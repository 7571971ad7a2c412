#pragma once
// The side page of a production building: its type, owner and construction state, and for a
// finished building its production, workers, weekly cost and goods. For the local player's own
// finished business it offers the production level 0..100 with "-", "+" and a number box and
// posts each change as command 77; for the player's own building it offers demolition, which
// the dwelling page's question confirms. It opens no window.
#include <cstdint>
#include <memory>
#include <string>

#include "2DLib/CellValue.h"
#include "2DLib/EditBox.h"
#include "2DLib/MenuBase.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/BuildingCell.h"
#include "world/BuildingInfo.h"

class CBuildingInfoPage : public CMenuBase {
public:
    static constexpr int32_t kMostLevel = 100;

    CBuildingInfoPage();
    ~CBuildingInfoPage() override;
    CBuildingInfoPage(const CBuildingInfoPage&) = delete;
    CBuildingInfoPage& operator=(const CBuildingInfoPage&) = delete;

    std::string GetClassName() const override;
    // "-" and "+" from template button 0, the level box and the demolish button from
    // "./scripts/BuildingParchment.ini". True.
    bool LoadFromIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;
    void Tick() override;
    // Shown with the clicked building's cell, which the page takes. A record for the cell the
    // page already holds is freed and the held one kept (so the page, already open for it,
    // stays as it is); any other replaces the held one.
    void Show(std::unique_ptr<BuildingCellRecord> cell);
    // The slot without a record: the page keeps the cell it holds.
    void Show(intptr_t ownerKey) override;
    void RenderToTexture() override;
    void BeginClose() override;
    void BeginOpen() override;
    void OnCloseFinished() override;
    void OnOpenFinished() override;

    // Teardown: the controls reset and the cell record freed.
    void ReleaseControls();
    bool IsLoaded() const { return m_loaded; }
    // Whether its number entry holds the keyboard (Return then belongs to it).
    bool NumberEntryHasKeyboard() const;

    // The local player owns the building.
    bool IsOwnBuilding() const;
    // The local player owns it and it is finished.
    bool IsOwnBusiness() const;
    const BuildingCellRecord* GetCell() const { return m_cell.get(); }
    const BuildingInfoRecord& GetInfo() const { return m_info; }
    uint8_t GetShownTown() const { return m_town; }
    bool IsLevelEditPending() const { return m_levelEditPending; }
    CViperButton& GetMinusButton() { return m_minusBtn; }
    CViperButton& GetPlusButton() { return m_plusBtn; }
    CViperButton& GetDemolishButton() { return m_demolishBtn; }
    CNumberEditBox& GetLevelBox() { return m_levelBox; }

private:
    // The building's record anew; false when nothing stands at the cell any more.
    bool RefreshInfo();
    // Command 77 with the box's level.
    void PostLevel() const;
    void PlaceControls();
    // Whether demolition is allowed now: no siege, or the cell lies inside the wall.
    bool DemolishAllowed() const;
    // The owner's rank title, first and family name; empty for the town.
    std::string OwnerLine() const;
    void DrawGoodsLists(intptr_t target, int32_t pageLeft, int32_t top);

    CViperButton m_minusBtn;
    CViperButton m_plusBtn;
    CViperButton m_demolishBtn;
    CNumberEditBox m_levelBox;
    CCellValue m_levelValue;
    CTextBlock m_textBlock;
    BuildingInfoRecord m_info;
    std::unique_ptr<BuildingCellRecord> m_cell;
    uint8_t m_town = 0;
    bool m_levelEditPending = false;
    bool m_loaded = false;
};

// Made by the game screen's set-up, null between games.
extern CBuildingInfoPage* g_BuildingInfoPage;

// Whether the building information page's number entry holds the keyboard.
bool BuildingNumberEntryHasFocus();
