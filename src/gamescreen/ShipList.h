#pragma once
// The "Ship overview" parchment: a dialog over the game screen that lists ships in two tables,
// the ships of one trader (the own table) and below it ships of other owners. From it the
// player selects ships (the selection is the ship side menu's; the list mirrors it), goes to a
// ship on the chart or in the town view, removes sunk ships and switches the value columns
// between load and value and crew and weapons. Rows are rebuilt from the world every frame.
//
// ShipList.cpp holds the rows, the input and the actions; ShipListLayout.cpp the layout file,
// the placing of the dialog and its widgets, and the drawing.
#include "2DLib/ChartLayout.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScrollListHelper.h"
#include "2DLib/ViperButton.h"
#include "common/Views.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPackedTexture;
class CMemoryTexture;
class CShip;

// List modes.
constexpr uint8_t kShipListTraderShips = 0;  // every ship of a trader
constexpr uint8_t kShipListGivenShips = 1;   // a given list of ships
constexpr uint8_t kShipListTownShips = 2;    // the ships lying in a town

// What a caller asks the list to show, built for one call of CShipList::Open.
struct ShipListQuery {
    uint8_t mode = kShipListTraderShips;
    uint8_t town = 0xFF;  // mode 2
    // Modes 0 and 2: the trader. Mode 1: the number of listed ships (at most ships.size()).
    uint16_t traderOrCount = 0xFFFF;
    // Mode 1: the listed ships; the list takes them over.
    std::vector<uint16_t> ships;
    // Mode 2: non-zero adds the ships of every other trader lying in the town.
    uint32_t includeOthers = 0;
    // Mode 1: the trader whose ships form the own table.
    uint16_t ownTrader = 0xFFFF;
    // Mode 1: a ship of another owner stays only while one of the local player's ships has it
    // in sight.
    uint32_t keepTargeted = 0;
    // Mode 1: 1 the first listed ship becomes the selection, 2 every ship of the own table.
    uint32_t passOn = 0;
};

// A button drawn as one picture: the rectangle of a texture at a source point, at the button's
// own size.
class CShipListImageButton : public CViperButton {
public:
    CShipListImageButton();
    ~CShipListImageButton() override;
    // The frame's image and its top-left corner as the source point; none for a missing frame.
    void SetPicture(const CPackedTexture* texture, int32_t frame);
    void Draw(intptr_t target, Point3 origin) override;
    CMemoryTexture* GetImage() const { return m_image; }
    Point3 GetSource() const { return m_source; }

private:
    CMemoryTexture* m_image = nullptr;
    Point3 m_source{};
};

// The layout file's values ("ShipList%u" of the parchment file).
struct ShipListLayout {
    CPackedTexture* sunkenTex = nullptr;
    CPackedTexture* sailingTex = nullptr;
    CPackedTexture* anchorTex = nullptr;
    CPackedTexture* kaptainTex = nullptr;
    CPackedTexture* moneyTex = nullptr;
    CPackedTexture* goodsTex = nullptr;
    CPackedTexture* crewTex = nullptr;
    CPackedTexture* weaponsTex = nullptr;
    CPackedTexture* repairTex = nullptr;
    CPackedTexture* buildTex = nullptr;
    int32_t chartId = 0;
    int32_t deleteBtnId = 0;
    int32_t gotoBtnId = 0;
    int32_t scrollbarId = 0;
    int32_t changeBtnId = 0;
    int32_t changeBtn2Id = 0;
    int32_t buttonsXOffset = 0;
    Point3 chart2DPos{};
    int32_t titleYPos = 0;
    Point3 closeBtn2DPos{};
    Point3 changeBtn2DPos{};
    std::string chartFile;
    // The first sub-rectangle of SailingTexID: every status icon's size.
    int32_t statusIconWidth = 0;
    int32_t statusIconHeight = 0;
};

class CShipList : public CDialogBG, public IShipListView {
public:
    CShipList();
    ~CShipList() override;
    CShipList(const CShipList&) = delete;
    CShipList& operator=(const CShipList&) = delete;

    // ---- the parchment's operations ----
    std::string GetClassName() const override;
    // Reads "ShipList<index>" of the file: the textures, both scroll bars, the row templates,
    // the change buttons and the copied close button, and both tables from ChartFile. True when
    // the section, its table layout and the row templates loaded.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void OnMouse(const Point3& point, int32_t code) override;
    void Draw(intptr_t target, Point3 origin) override;
    // The whole area once; later changes are invalidated explicitly.
    void AddDirtyToClip(Point3 origin) override;
    void InvalidateRect(const DodRect& rect) override;
    void Tick() override;
    void Close() override;
    void ExcludeFromClip() override;

    // ---- the list's own operations ----
    // Closes an open list first; a query of an unknown mode is ignored.
    void Open(ShipListQuery query);
    // The rows from the world; true when anything changed.
    bool BuildRows();
    // Sizes and places the dialog, its tables, scroll bars and buttons.
    void Layout();
    // The row action of an own row: remove a sunk ship, or go to the ship and close.
    void OnButtons(int32_t row);
    // Closes the list and returns every field to its default.
    void Reset();
    void OnShipStateChanged(uint16_t ship, uint16_t state) override;

    // Sorts ships[first, end) by name with strcmp, swapping i and a later j whenever j's name
    // compares below i's.
    static void SortByName(std::vector<uint16_t>& ships, size_t first, size_t end);
    // The deviated figures the other table shows for a foreign ship of the index.
    static uint32_t EstimateLoad(int32_t load, int32_t capacity, uint32_t index);
    static int32_t EstimateStrength(int32_t strength, uint32_t index);
    // A hull below 40 % of its maximum; never for a maximum of 0.
    static bool IsHullLow(const CShip& ship);
    // "%.1s. %s", the family name alone without a first name, or "Pirate".
    static std::string OwnerText(const CShip& ship);

    // ---- what tests and the drawing read ----
    uint8_t GetMode() const { return m_mode; }
    uint32_t GetTrader() const { return m_trader; }
    uint32_t GetTown() const { return m_town; }
    uint32_t GetOwnCount() const { return m_ownCount; }
    uint32_t GetOtherCount() const { return m_otherCount; }
    const std::vector<uint16_t>& GetShips() const { return m_ships; }
    uint32_t GetView() const { return m_view; }
    int32_t GetOwnHover() const { return m_hover[0]; }
    int32_t GetOtherHover() const { return m_hover[1]; }
    const ShipListLayout& GetLayout() const { return m_layout; }
    CChartLayout& GetTable(int32_t which) { return m_tables[which & 1]; }
    CScrollListHelper& GetList(int32_t which) { return m_lists[which & 1]; }
    CViperButton& GetCloseButton() { return m_closeButton; }
    CViperButton& GetChangeButton(int32_t which) { return m_changeButtons[which & 1]; }
    CViperButton& GetDeleteTemplate() { return m_deleteTemplate; }
    CViperButton& GetGotoTemplate() { return m_gotoTemplate; }
    CShipListImageButton& GetImageButton(int32_t which) { return m_imageButtons[which & 1]; }
    int32_t GetRowButtonCount() const { return static_cast<int32_t>(m_rowButtons.size()); }
    CViperButton* GetRowButton(int32_t row) const;
    // The visible rows the layout gave each table.
    int32_t GetVisibleRows(int32_t which) const { return m_tables[which & 1].GetRows(); }
    // For tests: the layout without a file.
    ShipListLayout& EditLayout() { return m_layout; }

private:
    // ---- rows ----
    bool BuildTraderRows();
    bool BuildGivenRows();
    bool BuildTownRows();
    // The ships of the trader lying in the list's town; traders from high to low for others.
    std::vector<uint16_t> ShipsInTown(uint32_t trader) const;
    bool IsOwnShip(uint16_t ship) const;
    // Whether one of the local player's ships has the ship in sight.
    static bool IsTargetedByLocalPlayer(uint16_t ship);
    // The selection's first ship belongs to the local player.
    bool SelectionIsOwn() const;
    bool InLastSelection(uint16_t ship) const;
    void SelectOnly(uint16_t ship, uint8_t kind);
    void SetSelection(std::vector<uint16_t> ships, uint8_t kind);
    // The ship is shown on the chart or in the town view.
    void ShowShip(const CShip& ship, uint16_t index);

    // ---- per frame ----
    void MirrorSelection();
    void UpdateHover();
    bool TickButtons();

    // ---- layout and drawing (ShipListLayout.cpp) ----
    void FreeRowButtons();
    void CreateRowButtons();
    void PlaceRowButtons();
    // The screen rectangle of a table row (the own table with its button column); empty for a
    // row not shown.
    DodRect RowRect(int32_t table, int32_t row) const;
    void InvalidateRow(int32_t table, int32_t row);
    void InvalidateTableArea(int32_t table, bool withButtons);
    void InvalidateValueColumns();
    void InvalidateScreenRect(const DodRect& rect);
    void InvalidateWhole();
    void DrawHeadRow(intptr_t target, int32_t table);
    void DrawOwnRow(intptr_t target, int32_t row, int32_t y);
    void DrawOtherRow(intptr_t target, int32_t row, int32_t y);
    uint32_t RowColour(int32_t table, int32_t row, uint16_t ship) const;
    void AttachWidgets(bool attach);

    CScrollListHelper m_lists[2];
    CChartLayout m_tables[2];
    uint8_t m_mode = 0;
    uint32_t m_trader = 0xFFFF;
    uint32_t m_town = 0xFFFF;
    uint32_t m_includeOthers = 0;
    uint32_t m_count = 0;
    uint32_t m_ownCount = 0;
    uint32_t m_otherCount = 0;
    // Own ships first, then the others; each part sorted by name.
    std::vector<uint16_t> m_ships;
    // The ship side menu's selection as last seen: its generation and a copy of its ships.
    uint32_t m_selectionGeneration = 0;
    bool m_selectionSeen = false;
    std::vector<uint16_t> m_selection;
    int32_t m_hover[2] = {-1, -1};
    CViperButton m_closeButton;
    CViperButton m_changeButtons[2];
    CViperButton m_deleteTemplate;
    CViperButton m_gotoTemplate;
    std::vector<std::unique_ptr<CViperButton>> m_rowButtons;
    CShipListImageButton m_imageButtons[2];
    uint32_t m_view = 0;
    uint8_t m_keepTargeted = 1;
    uint32_t m_lastClickTime = 0;
    int32_t m_lastClickRow = -1;
    ShipListLayout m_layout;
    bool m_attached = false;
};

// Made by the game screen's set-up, null between games.
extern CShipList* g_ShipList;
