#pragma once
// The small pop-up list from which the player picks one entry: a good, a town, a trader or one
// part of a trade offer (gold, a good or a ship). Windows hold one as a member and open it when
// they need a choice; the list stands on the sea chart's area.
//
// The owner's protocol:
// 1. LoadFromIni once, with the owner's own file and section.
// 2. For each choice: Open with a request; the request's containers belong to the list from
//    then on until Close, and Open sets *done to 0.
// 3. Poll *done every frame: 1 = a row was clicked and *result holds the choice, -1 = closed
//    without a choice (its close button, or the owner's own Close). The result byte is
//    kSelectNothing for the "none" row, a blank row or a row past the entries.
// A list holds at most kMaxSelectionEntries entries, so that no entry reads as "nothing".
#include "2DLib/ParchmentBase.h"
#include "2DLib/ScrollListHelper.h"
#include "2DLib/ViperButton.h"

#include <cstdint>
#include <string>
#include <vector>

enum SelectionKind : uint16_t {
    SELECT_GOODS = 0,
    SELECT_TOWN = 1,
    SELECT_TRADER = 2,
    SELECT_OFFER = 3,
};

constexpr uint8_t kSelectNothing = 255;
constexpr uint32_t kMaxSelectionEntries = 254;
// An offer list shows at most this many rows at once and scrolls the rest.
constexpr int32_t kMaxOfferRows = 20;
constexpr int32_t kSortCriterionCount = 10;

// What the owner asks for. Kinds goods, town and trader list the items (good, town or trader
// indexes); the offer kind lists gold, goods with their amounts and units, and ships.
struct SelectionRequest {
    uint16_t kind = SELECT_GOODS;
    std::vector<uint8_t> items;
    // A figure per item to sort by; empty: no sort button.
    std::vector<int32_t> values;
    // Offer: 0 or 1 gold rows, the goods (parallel amounts and unit flags, non-zero for
    // barrels) and fleet ship indexes.
    uint16_t goldCount = 0;
    std::vector<uint8_t> offerGoods;
    std::vector<int32_t> offerAmounts;
    std::vector<uint8_t> offerUnitFlags;
    std::vector<uint16_t> offerShips;
    // Non-zero adds a last row that chooses nothing (not for offers).
    int32_t noneRow = 0;
    int32_t* done = nullptr;
    uint8_t* result = nullptr;
    // Caption of the sort button, 0..9.
    int32_t sortCriterion = 0;
};

class CSelectionParchment : public CDialogBG {
public:
    CSelectionParchment();
    ~CSelectionParchment() override;
    CSelectionParchment(const CSelectionParchment&) = delete;
    CSelectionParchment& operator=(const CSelectionParchment&) = delete;

    std::string GetClassName() const override;
    // Reads "Parchment%i" of the owner's file ("Font", "ScrollID"), the scroll bar from the same
    // file, and the close and sort buttons; clears the request. True.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void OnMouse(const Point3& point, int32_t code) override;
    void Draw(intptr_t target, Point3 origin) override;
    // Ignored: the list marks its own areas.
    void InvalidateRect(const DodRect& rect) override;
    void Tick() override;
    // Hides the list; when it was open the done flag becomes -1 if still 0 and the request's
    // containers are released.
    void Close() override;
    // Shows the list for the request already set (SetRequest).
    void Open() override;
    void ExcludeFromClip() override;

    // Takes the request over and opens the list for it.
    void Open(SelectionRequest request);
    void SetRequest(SelectionRequest request);
    void Reset();

    void SortGoodsByName();
    void SortTownsByName();
    void SortTradersByName();
    void SortByValue();
    // Names compared byte by byte as signed characters (those above 127 sort first), the shorter
    // of two equal prefixes first: below 0, 0 or above 0.
    static int32_t CompareNames(const char* a, const char* b);

    bool IsListOpen() const { return m_open != 0; }
    const SelectionRequest& GetRequest() const { return m_request; }
    int32_t GetFontIndex() const { return m_fontIndex; }
    int32_t GetScrollId() const { return m_scrollId; }
    int32_t GetRowHeight() const { return m_rowHeight; }
    int32_t GetVisibleRows() const { return m_visibleRows; }
    // All rows of the list, blank ones of an offer included.
    int32_t GetRowCount() const;
    int32_t GetSortMode() const { return m_sortMode; }
    int32_t GetHoveredRow() const { return m_hovered; }
    int32_t GetListLeft() const { return m_listLeft; }
    int32_t GetListTop() const { return m_listTop; }
    int32_t GetListWidth() const { return m_listWidth; }
    // The text of a row as drawn ("" for a blank row).
    std::string RowText(int32_t row) const;
    CScrollListHelper& GetScrollList() { return m_list; }
    CViperButton& GetCloseButton() { return m_closeButton; }
    CViperButton& GetSortButton() { return m_sortButton; }

private:
    // What a row of an offer shows.
    enum class OfferRow { Gold, Good, Ship, Blank };
    OfferRow OfferRowAt(int32_t row, int32_t* index) const;
    // The choice of a row: an item, an offer entry or nothing.
    uint8_t ResultOfRow(int32_t row) const;
    int32_t ListRight() const;
    void InvalidateRow(int32_t row);
    void InvalidateListArea();
    void InvalidateAll();
    void SortByName();
    // Bubble sort with early exit over the items (the values follow); before(a, b) true puts
    // item a before item b.
    template <typename Before> void BubbleSort(Before before);

    SelectionRequest m_request;
    int32_t m_fontIndex = 0;
    int32_t m_scrollId = 0;
    int32_t m_rowHeight = 0;
    int32_t m_open = 0;
    int32_t m_sortMode = 1;
    int32_t m_hovered = -1;
    int32_t m_visibleRows = 0;
    int32_t m_titleX = 0;
    int32_t m_titleY = 0;
    int32_t m_listLeft = 0;
    int32_t m_listTop = 0;
    int32_t m_listWidth = 0;
    CScrollListHelper m_list;
    CViperButton m_closeButton;
    CViperButton m_sortButton;
};
