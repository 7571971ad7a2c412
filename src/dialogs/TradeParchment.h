#pragma once
// The trading window: the local player buys and sells goods between a town and one of his
// ships, convoys or his trading office, and moves goods and weapons between a ship or convoy
// and his office in the same town. It reads the world's records and changes the world only by
// posting commands. One instance for the whole game, loaded once from "./scripts/parchment.ini"
// section "Tradeparchment0"; opening it in another mode re-targets it.
#include "2DLib/CellValue.h"
#include "2DLib/ChartLayout.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/Point3.h"
#include "2DLib/ViperButton.h"
#include "common/GameCommand.h"

#include <cstdint>
#include <memory>
#include <string>

class CKontor;

// The six modes; "left" and "right" are the table's columns 1 and 4.
enum TradeMode : int32_t {
    ShipKontor = 0,         // ship | the ship owner's office (ship index)
    TownShip = 1,           // town market | ship (ship index)
    TownKontor = 2,         // town market | office (trader index)
    ConvoyKontor = 3,       // convoy | office (convoy index)
    TownConvoy = 4,         // town market | convoy (convoy index)
    ShipKontorWeapons = 5,  // ship | office, the rows are weapons (ship index)
};

// The layout values of "Tradeparchment<n>".
struct TradeParchmentLayout {
    int32_t fassTexId = 0;
    int32_t lastTexId = 0;
    int32_t moneyTexId = 0;
    int32_t chartId = 0;
    int32_t kontorTexId = 0;
    int32_t marktTexId = 0;
    int32_t schiffTexId = 0;
    int32_t titleYPos = 0;
    int32_t infoYPos = 0;
    int32_t infoXOffs = 0;
    int32_t quantitySpacing = 0;
    Point3 chart2DPos{};
    Point3 quantity2DPos{};
    Point3 price2DPos{};
    Point3 close2DPos{};
    Point3 leftImg2DPos{};
    Point3 rightImg2DPos{};
    std::string chartFile;
};

class CTradeParchment : public CDialogBG {
public:
    static constexpr int32_t kRows = 20;
    static constexpr int32_t kColumns = 6;
    // Per good, and element 24 for a side's load in barrels.
    static constexpr int32_t kSideSlots = 25;
    static constexpr uint32_t kPriceHidden = 0x00FFFFFFu;

    CTradeParchment();
    ~CTradeParchment() override;
    CTradeParchment(const CTradeParchment&) = delete;
    CTradeParchment& operator=(const CTradeParchment&) = delete;

    std::string GetClassName() const override;
    // Reads the section, the table, the row buttons (copies of the shared templates by the
    // width of their column, repeating while held), the three step buttons and the close button.
    // True only when ChartFile names a file and the barrel, load and money textures exist.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // Opens the window, or re-targets it when it is open. False (and nothing stored) for a mode
    // outside 0..5, a town outside the twenty, or in modes 0, 1, 3 and 4 a ship or convoy
    // leader that is not lying in port.
    bool Open(int32_t mode, uint16_t id, uint8_t town);
    void Tick() override;
    // The buttons and the keys '1', '2' and '3'; posts the trades asked for.
    void HandleInput();
    void Draw(intptr_t target, Point3 origin) override;
    // Hides the window and takes its controls off the screen; mode and subject stay stored.
    void Close() override;
    // Closes and forgets everything loaded and shown.
    void Reset();
    void ExcludeFromClip() override;

    // ---- what the window shows, for its owner and tests ----
    int32_t GetMode() const { return m_mode; }
    int32_t GetSubject() const { return m_subjectId; }
    int32_t GetTown() const { return m_townIndex; }
    int32_t GetStep() const { return m_step; }
    int32_t GetHoverRow() const { return m_hoverRow; }
    int32_t GetHoverColumn() const { return m_hoverColumn; }
    int32_t LeftUnits(int32_t slot) const { return m_leftUnits[slot]; }
    int32_t RightUnits(int32_t slot) const { return m_rightUnits[slot]; }
    int32_t BuyUnitPrice(int32_t good) const { return m_buyUnitPrice[good]; }
    int32_t SellUnitPrice(int32_t good) const { return m_sellUnitPrice[good]; }
    int32_t AveragePrice(int32_t good) const { return m_averagePrice[good]; }
    int32_t ShipWeaponCount(int32_t kind) const { return m_shipWeaponCount[kind]; }
    int32_t KontorWeaponCount(int32_t kind) const { return m_kontorWeaponCount[kind]; }
    int32_t GetLeftCapacity() const { return m_leftCapacity; }
    int32_t GetRightCapacity() const { return m_rightCapacity; }
    const std::string& GetLeftText() const { return m_leftText; }
    const std::string& GetRightText() const { return m_rightText; }
    const std::string& GetPriceText() const { return m_priceText; }
    bool IsTooExpensive() const { return m_tooExpensive; }
    int32_t GetNoRoomSide() const { return m_noRoomSide; }
    uint32_t GetPriceColour() const { return m_priceColour; }
    int32_t GetCentreX() const { return m_centreX; }
    const TradeParchmentLayout& GetLayout() const { return m_layout; }
    const CChartLayout& GetChart() const { return m_chart; }
    int32_t GetRowCount() const { return m_rowCount; }
    // The row's buy or "<" button (column 2) and sell or ">" button (column 3); null outside.
    CViperButton* GetRowButton(int32_t row, int32_t column);
    CViperButton& GetStepButton(int32_t step) { return m_stepButtons[step]; }
    CViperButton& GetCloseButton() { return m_closeButton; }
    // The good a row shows in the mode (a weapon kind 0..5 for rows 4..9 of mode 5); -1 none.
    int32_t GoodOfRow(int32_t row) const;
    // The hover cell as the mouse gives it; the step after it reads the cell.
    void SetHoverCell(int32_t column, int32_t row);

    // Refreshers, each true when anything shown changed.
    bool RefreshShipCargo(bool force);
    bool RefreshConvoyCargo(bool force);
    bool RefreshKontorStock();
    bool RefreshTownStock();
    void RefreshWeaponsMode();
    void UpdateUnitPrices();

private:
    bool IsTownMode() const { return m_mode == TownShip || m_mode == TownKontor || m_mode == TownConvoy; }
    bool IsOfficeMode() const { return m_mode == ShipKontor || m_mode == ConvoyKontor; }
    // The step amount in display units for a good from the source side's units.
    int32_t StepAmount(int32_t sourceUnits) const;
    void ClearCounts();
    void Post(const GameCommand& cmd);
    void HandleTownRows();
    void HandleOfficeRows();
    void HandleWeaponRows();
    void UpdateHoverPrice();
    void UpdateKontorRoomFlag();
    void RebuildInfoTexts();
    void SetArrowCaptions();
    void SetRowButtonsShown();
    void PlaceControls();
    void RemoveControls();
    // Invalidation in window coordinates: the columns of the table, a row's cells, the price
    // area and the info line.
    void InvalidateColumn(int32_t column);
    void InvalidateRowCells(int32_t row);
    void InvalidatePriceArea();
    void InvalidateInfoLine();
    void InvalidateSidePictures();
    void InvalidateWindowRect(const DodRect& screenRect);
    // The office of the mode: the local player's in the town.
    const CKontor* Office() const;
    int32_t OfficeCapacity() const;

    void DrawRow(intptr_t target, const DodRect& window, int32_t row);
    void DrawHeads(intptr_t target);

    int32_t m_mode = -1;
    int32_t m_subjectId = -1;
    int32_t m_townIndex = -1;
    int32_t m_step = 0;
    int32_t m_hoverRow = -1;
    int32_t m_hoverColumn = -1;
    int32_t m_leftUnits[kSideSlots] = {};
    int32_t m_rightUnits[kSideSlots] = {};
    int32_t m_buyUnitPrice[kRows] = {};
    int32_t m_sellUnitPrice[kRows] = {};
    int32_t m_averagePrice[24] = {};
    int32_t m_shipWeaponCount[6] = {};
    int32_t m_kontorWeaponCount[6] = {};
    int32_t m_leftCapacity = 0;
    int32_t m_rightCapacity = 0;
    std::string m_leftText;
    std::string m_rightText;
    std::string m_priceText = "0";
    bool m_tooExpensive = false;
    int32_t m_noRoomSide = 0;
    bool m_forceRefresh = false;
    uint32_t m_priceColour = kPriceHidden;
    uint32_t m_nextFadeTick = 0;
    int32_t m_moneyFrame = 0;
    int32_t m_centreX = 0;
    bool m_shown = false;

    TradeParchmentLayout m_layout;
    CChartLayout m_chart;
    int32_t m_rowCount = 0;
    std::unique_ptr<CViperButton[]> m_buyButtons;
    std::unique_ptr<CViperButton[]> m_sellButtons;
    CViperButton m_stepButtons[3];
    CCellValue m_stepValues[3];
    CViperButton m_closeButton;

    CPackedTexture* m_barrelTex = nullptr;
    CPackedTexture* m_loadTex = nullptr;
    CPackedTexture* m_moneyTex = nullptr;
    CPackedTexture* m_kontorTex = nullptr;
    CPackedTexture* m_marketTex = nullptr;
    CPackedTexture* m_shipTex = nullptr;
};

// Made by the game screen's set-up, null between games.
extern CTradeParchment* g_TradeParchment;
