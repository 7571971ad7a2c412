#pragma once
// The automatic trade dialog: the goods orders of one stop of a trade route. Each of the first
// 20 goods has one order (buy from the town up to a price, sell to it down to a price, take
// from or put into the player's office, or none) with an amount, and the goods are handled in
// an order the player rearranges by dragging their name labels. Every change is posted at once
// as a command; the dialog never writes the stop.
#include <cstdint>
#include <memory>
#include <string>

#include "2DLib/CellValue.h"
#include "2DLib/ChartLayout.h"
#include "2DLib/EditBox.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ViperButton.h"
#include "common/GameCommand.h"

// The order of one good at a stop, from the signs of its price and amount.
enum RouteOrder : int32_t { ToKontor = 0, ToTown = 1, FromKontor = 2, FromTown = 3, NoOrder = 4 };
RouteOrder RouteOrderOf(int32_t price, int32_t amount);
// The order that follows a click on the order button, with and without an office in the town.
RouteOrder NextRouteOrder(RouteOrder order, bool office);
// Command 88 for a good of a stop: the good and its place in the handling order, the signed
// amount and price. False, with nothing filled, for a stop, good or place out of range.
bool MakeRouteStopGoodCommand(uint32_t stop, uint32_t good, uint32_t place, int32_t amount, int32_t price,
                              GameCommand& cmd);

class CAutoTradeParchment : public CDialogBG {
public:
    static constexpr int32_t kGoods = 20;
    static constexpr int32_t kMaxPrice = 10000;

    CAutoTradeParchment();
    ~CAutoTradeParchment() override;
    std::string GetClassName() const override;
    // Section "Autotradeparchment<n>", its table from ChartFile and the widgets of every good.
    // False when ChartFile is empty.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // Shows a stop of the ship's route (the local player's members of its convoy with the flag).
    void Open(uint32_t stop, uint16_t ship, bool convoy);
    void Close() override;
    // Ends a drag in progress as a drop.
    bool Deactivate() override;
    // Closes the window and forgets what it showed.
    void Reset();
    void Tick() override;
    void Draw(intptr_t target, Point3 origin) override;
    void ExcludeFromClip() override;
    bool IsOpen() const { return m_stop >= 0; }

    // ---- what tests and the review picture read ----
    int32_t OpenCount() const { return m_openCount; }
    uint32_t GetStop() const { return m_lastStop; }
    uint16_t GetShip() const { return m_ship; }
    bool IsConvoy() const { return m_convoy; }
    RouteOrder GetOrder(int good) const { return m_kind[good]; }
    int32_t GetRowGood(int row) const { return m_rowGood[row]; }
    int32_t RowOf(int good) const;
    int32_t GetRememberedPrice(int good) const { return m_remembered[good]; }
    int32_t GetBarrels() const { return m_barrels; }
    int32_t GetLoads() const { return m_loads; }
    CViperButton& OrderButton(int good, RouteOrder kind) { return m_orders[good][kind]; }
    CScrollButton& DragHandle(int good) { return m_handles[good]; }
    CNumberEditBox& AmountBox(int good) { return m_amountBoxes[good]; }
    CNumberEditBox& PriceBox(int good) { return m_priceBoxes[good]; }
    CViperButton& AmountMinus(int good) { return m_amountMinus[good]; }
    CViperButton& AmountPlus(int good) { return m_amountPlus[good]; }
    CViperButton& PriceMinus(int good) { return m_priceMinus[good]; }
    CViperButton& PricePlus(int good) { return m_pricePlus[good]; }
    CViperButton& CloseButton() { return m_close; }
    CViperButton& NextButton() { return m_nextStop; }
    CViperButton& PreviousButton() { return m_previousStop; }
    CViperButton& UndoButton() { return m_undo; }
    CViperButton& Legend(int n) { return m_legend[n]; }
    const CChartLayout& Chart() const { return m_chart; }
    // The row pitch of the table and the top of its first row.
    int32_t RowPitch() const;
    int32_t FirstRowTop() const;

private:
    void ApplyEdits();
    void InputStep();
    void PlaceRow(int row);
    void ShowByKind(int good);
    void Post(int good, int32_t amount, int32_t price) const;
    int32_t Unit(int good) const;
    int32_t AmountOf(int good) const;
    int32_t PriceOf(int good) const;
    void OpenStopAt(uint32_t stop);
    void AddControls();
    void RemoveControls();
    void Changed() const;
    int32_t RowAt(int32_t y) const;

    CChartLayout m_chart;
    CScrollButton m_handles[kGoods];
    CViperButton m_orders[kGoods][5];
    CNumberEditBox m_amountBoxes[kGoods];
    CNumberEditBox m_priceBoxes[kGoods];
    CCellValue m_amountValues[kGoods];
    CCellValue m_priceValues[kGoods];
    CViperButton m_amountMinus[kGoods];
    CViperButton m_amountPlus[kGoods];
    CViperButton m_priceMinus[kGoods];
    CViperButton m_pricePlus[kGoods];
    CViperButton m_close;
    CViperButton m_nextStop;
    CViperButton m_previousStop;
    CViperButton m_undo;
    CViperButton m_legend[2];
    bool m_loaded = false;
    bool m_controlsAdded = false;

    int32_t m_stop = -1;
    uint32_t m_lastStop = 0;
    uint16_t m_ship = 0xFFFF;
    bool m_convoy = false;
    int32_t m_openCount = 0;
    RouteOrder m_kind[kGoods] = {};
    RouteOrder m_kindAtOpen[kGoods] = {};
    int32_t m_amountAtOpen[kGoods] = {};
    int32_t m_priceAtOpen[kGoods] = {};
    int32_t m_rowAtOpen[kGoods] = {};
    int32_t m_remembered[kGoods] = {};
    // The boxes' values as last posted or set, to find typed edits.
    int32_t m_shownAmount[kGoods] = {};
    int32_t m_shownPrice[kGoods] = {};
    int32_t m_rowGood[kGoods] = {};
    int32_t m_dragRow = -1;
    int32_t m_hoverRow = -1;
    uint32_t m_highlight = 0xFF003C8Cu;
    int32_t m_barrels = 0;
    int32_t m_loads = 0;

    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    int32_t m_headlineFont = 0;
    int32_t m_font = 1;
    Point3 m_closePos{};
    Point3 m_nextPos{};
    Point3 m_prevPos{};
};

// Made by the game screen's set-up, null between games.
extern CAutoTradeParchment* g_AutoTradeParchment;
