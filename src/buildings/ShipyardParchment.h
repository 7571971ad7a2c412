#pragma once
// The shipyard window: the local player commissions new ships, follows and cancels his
// contracts, and has the ships he keeps in the town repaired, extended and renamed. Five
// pages: 0 repair, 1 new ship, 2 contracts, 3 extension, 4 renaming. The window reads the town,
// trader and fleet records afresh on every tick and draw; every action is a posted command.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/CellValue.h"
#include "2DLib/ChartLayout.h"
#include "2DLib/EditBox.h"
#include "2DLib/ScrollListHelper.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/BuildingWindows.h"
#include "common/GameCommand.h"
#include "world/Town.h"

// Raw materials of a new ship by type and the shipyard's quality level, in the good's own unit
// (barrels or loads): timber, cloth, iron goods, hemp, pitch.
extern const uint8_t ShipMaterialNeeds[4][3][5];
// Raw materials of one extension stage by type: timber, pitch, iron goods.
extern const uint8_t ShipExtensionNeeds[4][3];

// A ship name cut into the commands that carry it: the first twelve bytes as a set, each
// further twelve as an append, the last piece zero-filled. The bytes go as they are (CP1252).
std::vector<GameCommand> ShipNameCommands(const std::string& name, uint16_t ship);

class CShipyardParchment : public CBuildingWindow {
public:
    enum Page : int32_t {
        PAGE_NONE = -1,
        PAGE_REPAIR,
        PAGE_NEW_SHIP,
        PAGE_CONTRACTS,
        PAGE_EXTEND,
        PAGE_RENAME,
        kPageCount
    };
    static constexpr int32_t kVisibleRows = 18;
    static constexpr int32_t kRowPitch = 16;
    static constexpr int32_t kFadeMs = 500;

    CShipyardParchment();
    ~CShipyardParchment() override;
    std::string GetClassName() const override;

    // Texture list 32000 of the file, section "Werftparchment", the name box "TextBox0", the
    // previous and next buttons "Button0" and "Button1". False without "ChartFile".
    bool LoadFromIni(const char* file, int32_t section) override;
    void Open() override;
    void Close() override;
    void ReleaseControls() override;
    void Tick() override;
    void Draw(intptr_t target, Point3 origin) override;
    void OnMouse(const Point3& point, int32_t event) override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void ExcludeFromClip() override;
    void InvalidateRect(const DodRect& rect) override;
    // The shipyard side page's page buttons, 0..4.
    void SelectPage(int page);

    // ---- what tests and the review pictures read ----
    int32_t GetPage() const { return m_page; }
    int32_t GetTown() const { return m_town; }
    int32_t GetSelectedType() const { return m_type; }
    int32_t GetSelectedShip() const { return m_ship; }
    int32_t GetStage() const { return m_stage; }
    const std::vector<uint16_t>& GetShipList() const { return m_list; }
    bool IsOrdered() const { return m_ordered; }
    uint32_t GetBuildBegin() const { return m_buildBegin; }
    int32_t GetRowCount() const { return m_rowCount; }
    int32_t GetSelectedRow() const { return m_selectedRow; }
    int32_t GetSelectedContract() const { return m_contractShip; }
    int32_t GetHoveredRow() const { return m_hoveredRow; }
    bool IsAwaitingReply() const { return m_awaitingReply; }
    bool IsInConvoy() const { return m_inConvoy; }
    bool HasShips() const { return m_hasShips; }
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetCondition() const { return m_condition; }
    int32_t GetCrew() const { return m_crew; }
    int32_t GetConvoyShips() const { return m_convoyShips; }
    int32_t GetTotalCost() const { return m_totalCost; }
    int32_t GetDays() const { return m_days; }
    int32_t GetNeed(int material) const { return m_need[material]; }
    // The mouse area of the contract rows: its bottom edge.
    int32_t RowAreaBottom() const;
    // The contract rows the page draws now: the first and one past the last.
    int32_t FirstDrawnRow() const;
    int32_t EndDrawnRow() const;
    CViperButton& CloseButton() { return m_close; }
    CViperButton& PreviousButton() { return m_previous; }
    CViperButton& NextButton() { return m_next; }
    CViperButton& MinusButton() { return m_minus; }
    CViperButton& PlusButton() { return m_plus; }
    CViperButton& ConfirmButton() { return m_confirm; }
    CViperEditBox& NameBox() { return m_nameBox; }
    CScrollListHelper& ScrollList() { return m_scroll; }

private:
    const CTown* Town() const;
    // The ships of the town's construction list, in list order.
    std::vector<uint16_t> BuildList() const;
    void FetchList(int kind);
    void Changed();
    void ChangedUpperHalf();
    // Previous and next over the ship list; true when the selection moved.
    bool BrowseShips();
    void StartFade(int32_t previous);
    void LoadBuildCosts();
    void PlaceControls();
    void AddControls();
    void RemoveControls();
    void ShowBrowse(bool shown);
    void PostName();

    void TickNewShip();
    void TickContracts();
    void TickRepair();
    void TickExtend();
    void TickRename();
    void TickFade();

    void DrawShipPicture(intptr_t target);
    void DrawShipFrame(intptr_t target, int32_t shipType, bool convoy, uint8_t alpha);
    void DrawIconRow(intptr_t target, const std::vector<std::pair<int32_t, int32_t>>& left,
                     const std::vector<std::pair<int32_t, int32_t>>& right, int32_t captainAfter);
    void DrawMaterialTable(intptr_t target, int rows, const int* goods, int32_t yShift);
    void DrawNewShip(intptr_t target);
    void DrawContracts(intptr_t target);
    void DrawRepair(intptr_t target);
    void DrawExtend(intptr_t target);
    void DrawRename(intptr_t target);
    void DrawNoShips(intptr_t target, const char* first);
    int32_t FrameHeight() const;
    int32_t FrameWidth() const;

    CViperButton m_close;
    CViperButton m_previous;
    CViperButton m_next;
    CViperButton m_minus;
    CViperButton m_plus;
    CViperButton m_confirm;
    CViperEditBox m_nameBox;
    CCellValue m_nameValue;
    CScrollListHelper m_scroll;
    CChartLayout m_chart;
    CTextBlock m_text;
    bool m_controlsAdded = false;

    int32_t m_page = PAGE_NONE;
    int32_t m_town = 0;
    int32_t m_type = 0;
    int32_t m_ship = 0;
    int32_t m_stage = 0;
    std::vector<uint16_t> m_list;
    int32_t m_previousSelection = -1;
    uint32_t m_fadeStart = 0;
    bool m_ordered = false;
    uint32_t m_buildBegin = 0;
    int32_t m_hoveredRow = -1;
    int32_t m_selectedRow = -1;
    int32_t m_contractShip = -1;
    int32_t m_firstRow = -1;
    int32_t m_rowCount = -1;
    bool m_awaitingReply = false;
    bool m_inConvoy = false;
    bool m_hasShips = false;
    bool m_nameSent = false;
    bool m_affordable = false;

    int32_t m_capacity = 0;
    uint8_t m_largeSlots = 0;
    uint8_t m_smallSlots = 0;
    uint8_t m_knots = 0;
    int32_t m_crew = 0;
    int32_t m_days = 0;
    int32_t m_wages = 0;
    int32_t m_convoyShips = 0;
    int32_t m_condition = 0;
    int32_t m_totalCost = 0;
    bool m_hasCaptain = false;
    int32_t m_need[5] = {};
    int32_t m_held[5] = {};
    int32_t m_toBuy[5] = {};
    int32_t m_purchase[5] = {};
    ShipBuildCostRecord m_buildCosts;
    ShipExtensionCostRecord m_upgradeCosts;

    // The icons: capacity, money, ship pictures, speed, crew, small and large weapons, days,
    // condition, convoy, captain.
    int32_t m_warenId = 0;
    int32_t m_kohleId = 0;
    int32_t m_schniggeId = 0;
    int32_t m_knotenId = 0;
    int32_t m_crewId = 0;
    int32_t m_smallWeaponsId = 0;
    int32_t m_largeWeaponsId = 0;
    int32_t m_timeId = 0;
    int32_t m_herzId = 0;
    int32_t m_konvoiId = 0;
    int32_t m_kapitaenId = 0;
    int32_t m_confirmX = 0;
    int32_t m_confirmY = 0;
    std::string m_chartFile;
    std::string m_listFile;
    bool m_listLoaded = false;
};
