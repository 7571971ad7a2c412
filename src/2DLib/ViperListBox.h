#pragma once
// The list box: a grid of text cells in columns of their own widths, one page of rows shown at a
// time and scrolled by its own scroll bar, one selected row marked by its text colour, cells
// optionally framed so that the rows look raised, and rows sortable by a column. Loaded from
// "ListBox<n>".
#include "2DLib/CellValue.h"
#include "2DLib/FilledRect.h"
#include "2DLib/SGL2DScrollbar.h"
#include "2DLib/TextBox.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// The comparisons of SortByColumn: by the bound texts in byte order (a missing cell sorts as an
// empty text); negative, 0 or positive.
using ListCompare = int (*)(const CCellValue* a, const CCellValue* b);
int CompareCellTextAscending(const CCellValue* a, const CCellValue* b);
int CompareCellTextDescending(const CCellValue* a, const CCellValue* b);

// The colour operations answer this outside the grid.
constexpr uint32_t kNoCellColour = 0x80000000u;
// The alignment argument's default: horizontal centre, vertical centre.
constexpr int32_t kDefaultCellAlign = -1;
// The frame type that stands for the list's header type.
constexpr int32_t kListHeaderFrame = 255;

class CViperListBox : public CDrawable, public IScrollListener {
public:
    CViperListBox();
    explicit CViperListBox(const char* className);
    ~CViperListBox() override;

    std::string GetClassName() const override;
    // Always true.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void OnMouse(const Point3& point, int32_t code) override;
    // Down and Up move the selection while selection colouring is on.
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void SetSizeFromRect(const DodRect& rect) override;
    void SetSize3(const Point3& size) override;
    void Render(intptr_t target) override;
    void Draw(intptr_t target, Point3 origin) override;
    void AddDirtyToClip(Point3 origin) override;
    void Tick() override;
    void OnScrollChanged(CSGL2DScrollbar* bar) override;

    void Reset();
    int32_t AddColumn(const CCellValue* header, int32_t frameType, int32_t width);
    int32_t SetColumn(int32_t column, const CCellValue* header, int32_t frameType, int32_t width);
    void RemoveColumn(int32_t column, bool keepProportions);
    // The value is bound to the cell (not owned); null keeps the cell's own.
    int32_t InsertCell(int32_t row, int32_t column, CCellValue* value, int32_t frameType, int32_t align);
    int32_t AppendCell(int32_t column, CCellValue* value, int32_t frameType, int32_t align);
    int32_t SetCell(int32_t row, int32_t column, CCellValue* value, int32_t frameType, int32_t align);
    void RemoveCell(int32_t row, int32_t column);
    void Clear();
    CCellValue* GetCellValue(int32_t row, int32_t column) const;
    CViperTextBox* GetCell(int32_t row, int32_t column) const;
    bool SetCellBackground(int32_t row, int32_t column, CDrawable* background);
    CDrawable* GetCellBackground(int32_t row, int32_t column) const;
    uint32_t GetCellTextColor(int32_t row, int32_t column) const;
    uint32_t GetCellBackgroundColor(int32_t row, int32_t column) const;
    uint32_t GetTextColor() const { return m_textColour; }
    uint32_t GetHighlightColor() const { return m_highlightColour; }
    int32_t Select(int32_t row);
    int32_t GetSelection() const { return m_selection; }
    // Row -1: every row.
    bool SetRowTextColor(int32_t row, uint32_t colour);
    // Only while selection colouring is off.
    bool SetCellTextColor(int32_t row, int32_t column, uint32_t colour);
    uint32_t GetRowColor(int32_t row) const;
    bool SetSelectionColouring(bool on);
    bool IsSelectionColouring() const { return m_selectionColouring; }
    bool TakeSelectionChanged() { return std::exchange(m_selectionChanged, false); }
    bool TakeScrollChanged() { return std::exchange(m_scrollChanged, false); }
    bool SetFirstVisibleRow(int32_t row);
    int32_t GetFirstVisibleRow() const { return m_firstVisible; }
    int32_t GetLastVisibleRow() const;
    int32_t GetRowCount() const { return static_cast<int32_t>(m_cells.size()); }
    int32_t GetColumnCount() const { return static_cast<int32_t>(m_widths.size()); }
    int32_t GetColumnWidth(int32_t column) const;
    int32_t GetPageStart() const { return m_bar.GetPageStart(); }
    int32_t GetPageSize() const { return m_bar.GetPageSize(); }
    bool IsHeaderShown() const { return m_headerShown; }
    bool IsScrollShown() const { return m_scrollShown; }
    void SetScrollShown(bool shown);
    int32_t GetHeaderType() const { return m_headerType; }
    int32_t GetListType() const { return m_listType; }
    int32_t GetRowHeight() const { return m_rowHeight; }
    void SetRowHeight(int32_t height);
    void SetScrollWidth(int32_t width);
    bool SetHeaderFrame(int32_t frameType);
    bool SetAllCellFrames(int32_t frameType, int32_t align);
    Point3 GetContentSize() const;
    bool SetScrollHeight(int32_t height);
    void SetScrollYOffset(int32_t offset);
    int32_t GetScrollYOffset() const { return m_scrollYOffset; }
    void SetBackgroundFill(uint32_t fill);
    void SetBackgroundEdges(uint16_t word);
    int32_t SortByColumn(int32_t column, ListCompare compare, int32_t firstRow, int32_t rowCount);
    CSGL2DScrollbar& GetScrollbar() { return m_bar; }
    Point3 GetScrollbarPos() const { return m_barPos; }
    bool IsDraggingBar() const { return m_dragging; }

protected:
    // Rows below 1 pixel high count as 1.
    int32_t RowPitch() const { return m_rowHeight < 1 ? 1 : m_rowHeight; }
    int32_t Page() const { return GetHeight() / RowPitch(); }
    void UpdateRange();
    void LayoutColumns();
    void LayoutRows(int32_t requested);
    // The cell's width for its column: one less than the column, ending before a shown bar.
    int32_t CellWidth(int32_t column) const;
    int32_t ColumnX(int32_t column) const;
    void ApplyHeaderFrame(int32_t column, int32_t frameType);
    void ApplyCellFrame(int32_t row, int32_t column, int32_t frameType, int32_t align);
    void ReapplyFrames();
    bool InGrid(int32_t row, int32_t column) const {
        return row >= 0 && row < GetRowCount() && column >= 0 && column < GetColumnCount();
    }

    std::vector<std::vector<std::unique_ptr<CViperTextBox>>> m_cells;
    std::vector<std::unique_ptr<CViperTextBox>> m_headers;
    std::vector<int32_t> m_widths;
    int32_t m_rowHeight = 10;
    CSGL2DScrollbar m_bar;
    uint32_t m_textColour = 0xFF808000u;
    uint32_t m_highlightColour = 0xFF008080u;
    int32_t m_selection = -1;
    uint32_t m_savedColour = 0xFF808000u;
    int32_t m_font = 0;
    bool m_headerShown = false;
    int32_t m_colourLines = 1;
    int8_t m_headerType = 0;
    int32_t m_listType = 0;
    bool m_scrollShown = false;
    int32_t m_firstVisible = 0;
    int32_t m_scrollWidth = 0;
    int32_t m_scrollHeight = -1;
    int32_t m_scrollYOffset = 0;
    Point3 m_barPos{};
    uint32_t m_rowColours[2] = {0x80000000u, 0x40000000u};
    CFilledRect m_backgroundRect;
    bool m_dragging = false;
    int32_t m_lastEvent = 0;
    bool m_selectionColouring = true;
    bool m_selectionChanged = false;
    bool m_scrollChanged = false;
};
