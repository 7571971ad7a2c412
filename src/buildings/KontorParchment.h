#pragma once
// The trading office window: the local player's account book and control desk for his office
// in the town the town view shows. Six pages: the weekly balance with its forecast, the stock of
// goods with the week's production and consumption, the weapons, the warehouse with the order
// form for an extension, the automatic purchase worked by an administrator, and the personal
// page. It reads the office afresh on every tick and draw and changes nothing itself: each action
// is a posted command.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/CellValue.h"
#include "2DLib/ChartLayout.h"
#include "2DLib/EditBox.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/BuildingWindows.h"
#include "common/Goods.h"
#include "world/Kontor.h"

class CKontor;

constexpr int32_t kKontorRows = kTradeGoodsCount;
constexpr int32_t kKontorMaxAmount = 9999;
// The automatic purchase's price limit: buy at any price.
constexpr uint32_t kKontorBuyAnyPrice = 0xFFFF0000u;

// The page's forecast of one weekly sum from this week's figure so far: k days of the week have
// been booked (the sums booked at the town's daily slot count one day more, the basic tax is
// charged before the slot). With nothing to go on on the week's first day the forecast is last
// week's figure.
int32_t KontorForecast(int32_t thisWeek, int32_t lastWeek, int32_t k, bool chargedAtDayStart);

class CKontorParchment : public CBuildingWindow {
public:
    enum Page : int32_t {
        PAGE_NONE = -1,
        PAGE_OVERVIEW,
        PAGE_GOODS,
        PAGE_WEAPONS,
        PAGE_WAREHOUSE,
        PAGE_PURCHASE,
        PAGE_PERSONAL,
        kPageCount
    };

    CKontorParchment();
    ~CKontorParchment() override;
    std::string GetClassName() const override;

    // Texture lists 32000 of the file and 35000 of the faces' file, section "Kontorparchment",
    // the amount boxes from "TextBox1". True only when "ChartFile" names the table's file.
    bool LoadFromIni(const char* file, int32_t section) override;
    // Centred on the town view, with its controls on the top screen; no page yet.
    void Open() override;
    void Close() override;
    void ReleaseControls() override;
    // The page's tick, then the close button.
    void Tick() override;
    void Draw(intptr_t target, Point3 origin) override;
    void ExcludeFromClip() override;
    void InvalidateRect(const DodRect& rect) override;
    // The office side page's tab choice, 0..5 (the page's SetPage).
    void SelectPage(int page);

    // ---- what tests and the review pictures read ----
    int32_t GetPage() const { return m_page; }
    int32_t GetTown() const { return m_town; }
    int32_t GetBalance(int i) const { return m_balance[i]; }
    int32_t GetForecastSum() const { return m_forecastSum; }
    int32_t GetLastWeekSum() const { return m_lastWeekSum; }
    const std::string& GetWeekText() const { return m_weekText; }
    bool IsUnderstaffed(int row) const { return m_understaffed[row]; }
    int32_t GetRowValue(int row) const { return m_rowValues[row]; }
    int8_t GetTargetSelection() const { return m_selection; }
    bool IsOrdered() const { return m_ordered; }
    uint8_t GetRemainingDays() const { return m_remainingDays; }
    const KontorExtensionCosts& GetCosts() const { return m_costs; }
    CViperButton& CloseButton() { return m_closeButton; }
    CViperButton& ActionButton() { return m_actionButton; }
    CViperButton& MinusButton() { return m_minus; }
    CViperButton& PlusButton() { return m_plus; }
    CViperButton& RowMinus(int row) { return m_rowMinus[row]; }
    CViperButton& RowPlus(int row) { return m_rowPlus[row]; }
    CNumberEditBox& AmountBox(int row) { return m_boxes[row]; }
    const CChartLayout& Chart() const { return m_chart; }
    // The lines page 5 would draw, in order (headings and their texts).
    std::vector<std::string> PersonalLines() const;
    bool WarehouseFullyExtended() const;

private:
    // The office of the local player in the shown town, or null.
    const CKontor* Office() const;
    void ShowRows(bool shown);
    void PlaceControls();
    void AddControls();
    void RemoveControls();
    void CopyControls();
    void Changed();
    // An automatic purchase setting of a row's good for the amount in barrels or loads.
    void PostAutotrade(int row, int32_t amount) const;

    void TickOverview();
    void TickGoods();
    void TickWeapons();
    void TickWarehouse();
    void TickPurchase();

    void DrawOverview(intptr_t target);
    void DrawGoods(intptr_t target);
    void DrawWeapons(intptr_t target);
    void DrawWarehouse(intptr_t target);
    void DrawPurchase(intptr_t target);
    void DrawPersonal(intptr_t target);
    // A figure right-aligned at x with the sign texture drawn from x on.
    void DrawFigure(intptr_t target, int32_t font, int32_t x, int32_t y, const char* text, uint32_t colour,
                    const CPackedTexture* sign);
    const CPackedTexture* UnitSign(int good) const;

    CViperButton m_closeButton;
    CViperButton m_actionButton;
    CViperButton m_minus;
    CViperButton m_plus;
    CViperButton m_rowMinus[kKontorRows];
    CViperButton m_rowPlus[kKontorRows];
    CNumberEditBox m_boxes[kKontorRows];
    CCellValue m_boxValues[kKontorRows];
    CChartLayout m_chart;
    CTextBlock m_text;
    bool m_controlsAdded = false;

    int32_t m_page = PAGE_NONE;
    int32_t m_town = 0;
    int32_t m_rowValues[kKontorRows] = {};
    float m_production[kKontorRows] = {};
    float m_consumption[kKontorRows] = {};
    bool m_understaffed[kKontorRows] = {};
    int32_t m_balance[10] = {};
    int32_t m_forecastSum = 0;
    int32_t m_lastWeekSum = 0;
    int32_t m_buildings[4] = {};
    std::string m_weekText;
    int8_t m_selection = 0;
    KontorExtensionCosts m_costs;
    int32_t m_marketCosts[3] = {};
    int32_t m_required = 0;
    int32_t m_own = 0;
    int32_t m_rented = 0;
    uint8_t m_remainingDays = 0;
    uint8_t m_targetCapacity = 0;
    bool m_ordered = false;
    // The focused amount box's value last posted, and which box it was (-1 none).
    int32_t m_focusedRow = -1;
    int32_t m_postedValue = -1;

    int32_t m_actionX = 0;
    int32_t m_kohleId = 0;
    int32_t m_timeId = 0;
    std::string m_chartFile;
    std::string m_listFile;
    bool m_facesLoaded = false;
    bool m_listLoaded = false;
};
