/*
 * Keeps a scrolling grid of text boxes, stored row by row, with headers and widths held in step
 * with the columns. Columns must exist before cells: AddColumn first, then InsertCell at column 0
 * opens a row and further calls fill its other columns. Changes to size, rows or scroll position
 * end in LayoutRows, which places and shows one page of rows and brings the scrollbar into line.
 * The selection is shown by recolouring a row's text, with the former colour kept in
 * m_savedColour. Mouse and key input feed Select and LayoutRows, which leave their traces in
 * m_selectionChanged and m_scrollChanged.
 */
#include "2DLib/ViperListBox.h"

#include "2DLib/LayoutValues.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ViperButton.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

constexpr uint32_t kVkUp = 38;
constexpr uint32_t kVkDown = 40;
// Edge palette entries.
constexpr int32_t kGrey = 1;
constexpr int32_t kBlack = 2;

// Returns a reference, so the empty text has to be static to outlive the call. A missing value
// thereby compares like an empty string.
const std::string& TextOf(const CCellValue* value) {
    static const std::string empty;
    return value ? value->GetText() : empty;
}

}  // namespace

// Plain character comparison: "10" sorts before "9" and "B" before "a". Missing values come first.
int CompareCellTextAscending(const CCellValue* a, const CCellValue* b) {
    return TextOf(a).compare(TextOf(b));
}

// The operands are swapped, so missing values come last.
int CompareCellTextDescending(const CCellValue* a, const CCellValue* b) {
    return TextOf(b).compare(TextOf(a));
}

CViperListBox::CViperListBox() : CViperListBox("CViperListBox") {}

CViperListBox::CViperListBox(const char* className) : CDrawable(className) { CViperListBox::Reset(); }

CViperListBox::~CViperListBox() = default;

std::string CViperListBox::GetClassName() const { return "CViperListBox"; }

void CViperListBox::Reset() {
    CDrawable::Reset();
    m_cells.clear();
    m_headers.clear();
    m_widths.clear();
    m_rowHeight = 10;
    m_bar.Reset();
    m_bar.SetListener(this);
    m_textColour = m_savedColour = 0xFF808000u;
    m_highlightColour = 0xFF008080u;
    // -1 means that no row is selected; Select itself does not go below 0.
    m_selection = -1;
    m_font = 0;
    m_headerShown = false;
    m_colourLines = 1;
    m_headerType = 0;
    m_listType = 0;
    m_scrollShown = false;
    m_firstVisible = 0;
    m_scrollWidth = 0;
    // A value below 1 makes the bar as tall as the list, see SetSize3.
    m_scrollHeight = -1;
    m_scrollYOffset = 0;
    m_barPos = {};
    m_rowColours[0] = 0x80000000u;
    m_rowColours[1] = 0x40000000u;
    m_backgroundRect.Reset();
    m_backgroundRect.SetFill(0);
    m_backgroundRect.SetEdgeColours(0);
    SetBackground(&m_backgroundRect);
    m_dragging = false;
    m_lastEvent = 0;
    m_selectionColouring = true;
    m_selectionChanged = m_scrollChanged = false;
}

// The row height, bar width, bar height and scroll switch are read before SetSize3, which lays out
// the bar and columns from them. No columns or cells are read here; the caller adds them.
bool CViperListBox::LoadFromIni(const char* file, int32_t index) {
    const LayoutSection at = OpenLayoutSection(file, "ListBox", index);
    const char* f = at.File();
    const char* section = at.name;
    // Colours pass through a signed integer and are cast back, which keeps their bits even when
    // the top one is set.
    m_textColour = m_savedColour = uint32_t(g_IniCache.GetInt(section, "FGColor", 2, f));
    m_highlightColour = uint32_t(g_IniCache.GetInt(section, "HLColor", 1, f));
    SetBackgroundFill(uint32_t(g_IniCache.GetInt(section, "BGColor", 0, f)));
    m_font = g_IniCache.GetInt(section, "HeaderFont", 0, f);
    m_rowHeight = g_IniCache.GetInt(section, "HeaderHeight", 10, f);
    const int32_t shown =
        PickLayoutWord(ReadLayoutString(section, "Scroll", "false", f).c_str(), {{"true", 1}, {"yes", 1}}, 0);
    m_scrollShown = shown != 0;
    const Point3 size = ReadLayoutPair(section, "Size", "0 0", f, true, {});
    SetLayoutPos3(ReadLayoutPair(section, "Pos", "0 0", f, false, {1, 1, 0}));
    m_scrollWidth = g_IniCache.GetInt(section, "ScrollWidth", 0, f);
    m_headerType = int8_t(g_IniCache.GetInt(section, "HeaderType", 0, f));
    m_listType = g_IniCache.GetInt(section, "ListType", 0, f);
    for (int32_t i = 0; i < 2; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "Color%d", i);
        m_rowColours[i] = uint32_t(g_IniCache.GetInt(section, key, int32_t(0xB2000000u), f));
    }
    m_colourLines = std::max(0, g_IniCache.GetInt(section, "ColorLines", 0, f));
    m_bar.SetThumbColor(uint32_t(g_IniCache.GetInt(section, "BarFGColor", 2, f)));
    m_bar.SetActiveThumbColor(uint32_t(g_IniCache.GetInt(section, "BarHLColor", 1, f)));
    m_scrollHeight = g_IniCache.GetInt(section, "ScrollHeight", -1, f);
    SetScrollYOffset(g_IniCache.GetInt(section, "ScrollYOffset", 0, f));
    SetSize3(size);
    LoadSounds(section, f);
    LoadTooltips(section, f);
    // Draw skips a list whose index is still -1, so this also makes the list drawable.
    SetIniIndex(at.index);
    SetVisible(true);
    return true;
}

bool CViperListBox::SaveToIni(const char*, int32_t) { return true; }

// Lays out everything that depends on the size. The base call comes first because GetWidth is used
// by the steps below. The setters for row height, scroll width, scroll height and scroll
// visibility come through here too, with the size unchanged.
void CViperListBox::SetSize3(const Point3& size) {
    CDrawable::SetSize3(size);
    m_backgroundRect.SetSize3(size);
    m_bar.SetSize3({m_scrollWidth, m_scrollHeight < 1 ? size.y : m_scrollHeight, 0});
    // The page size is kept at 1 or more even when the list is too low for a full row.
    m_bar.SetPageSize(std::max(Page(), 1));
    m_barPos = {size.x - m_scrollWidth, 0, 0};
    m_bar.SetPosition3(m_barPos);
    UpdateRange();
    const int32_t columns = GetColumnCount();
    const int32_t room = size.x - (m_scrollShown ? m_scrollWidth : 0);
    // Asks for an equal share per column, replacing widths set earlier: 210 wide with a shown bar
    // of 10 and four columns gives 50 each. The division drops the remainder. With no columns the
    // loop does not run, so there is no division by zero.
    for (int32_t c = 0; c < columns; ++c)
        SetColumn(c, nullptr, kListHeaderFrame, room / columns);
    LayoutRows(m_firstVisible);
}

// Takes right and bottom as width and height; left and top are ignored. The bar then gets the full
// height, whatever m_scrollHeight says.
void CViperListBox::SetSizeFromRect(const DodRect& rect) {
    SetSize3({rect.right, rect.bottom, m_size.z});
    m_bar.SetSize3({m_scrollWidth, rect.bottom, 0});
}

// The range is the largest useful first row: 25 rows with a page of 10 give 15, and rows that fit
// on one page give 0.
void CViperListBox::UpdateRange() { m_bar.SetRange(std::max(GetRowCount() - Page(), 0)); }

// Sums the widths to the left of the column. The column must be 0 to the column count; the count
// itself gives the total width, which several callers use.
int32_t CViperListBox::ColumnX(int32_t column) const {
    return std::accumulate(m_widths.begin(), m_widths.begin() + column, 0);
}

int32_t CViperListBox::GetColumnWidth(int32_t column) const {
    return column >= 0 && column < GetColumnCount() ? m_widths[size_t(column)] : 0;
}

// One pixel is left free between columns, and the last column stops at a shown bar. With a list of
// 200, a bar of 10 and two columns of 100, the last cell starts at 100 and is cut from 99 to 90.
int32_t CViperListBox::CellWidth(int32_t column) const {
    int32_t width = m_widths[size_t(column)] - 1;
    const int32_t x = ColumnX(column);
    const int32_t barLeft = GetWidth() - m_scrollWidth;
    if (m_scrollShown && column == GetColumnCount() - 1 && x + width > barLeft)
        width = barLeft - x;
    return std::max(width, 0);
}

int32_t CViperListBox::AddColumn(const CCellValue* header, int32_t frameType, int32_t width) {
    auto box = std::make_unique<CViperTextBox>();
    box->SetTextColor(m_textColour);
    box->SetHighlightColor(m_highlightColour);
    box->SetFont(m_font);
    box->SetEnabled(false);
    m_headers.push_back(std::move(box));
    // Header, width and an empty slot in each row are added together before SetColumn runs, since
    // it indexes all of them by column.
    m_widths.push_back(0);
    for (auto& row : m_cells)
        row.emplace_back();
    return SetColumn(GetColumnCount() - 1, header, frameType, width);
}

// Returns the column, or -1 for a bad index. A null header keeps the present caption.
int32_t CViperListBox::SetColumn(int32_t column, const CCellValue* header, int32_t frameType, int32_t width) {
    const int32_t columns = GetColumnCount();
    if (column < 0 || column >= columns)
        return -1;
    const int32_t listWidth = GetWidth();
    const int32_t others = ColumnX(columns) - m_widths[size_t(column)];
    // -1, or more than the list's width, asks for the room that is left: list 200, others 150 and
    // a bar of 10 give 40. If nothing is left, the column gets an equal share of the list.
    if (width == -1 || width > listWidth) {
        width = listWidth - others - (m_scrollShown ? m_scrollWidth : 0);
        if (width < 0)
            width = listWidth / columns;
    }
    // A column wider than the room left takes the difference from the others; a single column
    // has no others to take it from.
    const int32_t difference = listWidth - others - width;
    // For a list of 200, two other columns of 60 and a new width of 100, the difference is -20 and
    // both others shrink to 50. The division rounds toward zero, so a few pixels may stay over.
    if (difference < 0 && columns > 1)
        for (int32_t c = 0; c < columns; ++c)
            if (c != column)
                m_widths[size_t(c)] += difference / (columns - 1);
    m_widths[size_t(column)] = width;
    if (header)
        m_headers[size_t(column)]->SetText(header->GetText());
    ApplyHeaderFrame(column, frameType);
    LayoutColumns();
    return column;
}

// Sets horizontal places and sizes; a cell's y is kept, because LayoutRows decides it. Empty slots
// are skipped.
void CViperListBox::LayoutColumns() {
    for (int32_t c = 0; c < GetColumnCount(); ++c) {
        const int32_t x = ColumnX(c);
        CViperTextBox& header = *m_headers[size_t(c)];
        header.SetSize(std::max(m_widths[size_t(c)] - 1, 0), m_rowHeight, 0);
        header.SetPosition(x, 0, 0);
        for (auto& row : m_cells) {
            if (CViperTextBox* cell = row[size_t(c)].get()) {
                cell->SetSize(CellWidth(c), m_rowHeight, 0);
                cell->SetPosition(x, cell->GetY(), 0);
            }
        }
    }
    Invalidate();
}

// With keepProportions the freed width is shared out by size: removing 30 beside columns of 100
// and 50 makes them 120 and 60. Otherwise the others keep their widths and move left.
void CViperListBox::RemoveColumn(int32_t column, bool keepProportions) {
    if (column < 0 || column >= GetColumnCount())
        return;
    const int32_t freed = m_widths[size_t(column)];
    m_headers.erase(m_headers.begin() + column);
    m_widths.erase(m_widths.begin() + column);
    for (auto& row : m_cells)
        row.erase(row.begin() + column);
    // Summed once before the loop, which changes the widths. It is 0 after the last column goes,
    // and the test below then avoids a division by zero.
    const int32_t remaining = ColumnX(GetColumnCount());
    if (keepProportions && remaining > 0) {
        for (int32_t& width : m_widths)
            width += int32_t(int64_t(freed) * width / remaining);
    }
    LayoutColumns();
}

// kListHeaderFrame stands for the list's own m_headerType. Types other than 0, 1 and 127 leave the
// decoration as it is.
void CViperListBox::ApplyHeaderFrame(int32_t column, int32_t frameType) {
    if (frameType == kListHeaderFrame)
        frameType = m_headerType;
    CViperTextBox& header = *m_headers[size_t(column)];
    if (frameType == 0)
        header.SetDecoration(0u);
    else if (frameType == 1)
        header.SetDecoration(DecorationWord(kGrey, kGrey, kBlack, 0));
    else if (frameType == 127)
        header.SetDecoration(DecorationWord(kGrey, kGrey, kBlack, kBlack));
}

// A type outside 0..127 returns early, so the alignment is not applied either. An unknown type
// inside that range keeps the old frame but still sets the alignment.
void CViperListBox::ApplyCellFrame(int32_t row, int32_t column, int32_t frameType, int32_t align) {
    if (frameType < 0 || frameType >= 128 || !InGrid(row, column))
        return;
    CViperTextBox* cell = m_cells[size_t(row)][size_t(column)].get();
    if (!cell)
        return;
    // Types 1 and 2 close the frame just at the first and last rows of the page, so a column looks
    // like one tall box. With first visible row 5 and a page of 10, row 14 is the last. The result
    // depends on the scroll position at the time of the call.
    const bool first = row == m_firstVisible;
    const bool last = !first && m_firstVisible + Page() == row + 1;
    switch (frameType) {
    case 0: cell->SetDecoration(0u); break;
    case 1: cell->SetDecoration(DecorationWord(kGrey, first ? kGrey : 0, kBlack, last ? kBlack : 0)); break;
    case 2: cell->SetDecoration(DecorationWord(kGrey, first ? kGrey : 0, kGrey, last ? kGrey : 0)); break;
    case 127: cell->SetDecoration(DecorationWord(kGrey, kGrey, kBlack, kBlack)); break;
    default: break;
    }
    // The low 16 bits are the horizontal and the high bits the vertical alignment. The default
    // marker means here that the present alignment stays.
    if (align != kDefaultCellAlign) {
        cell->SetHAlign(align & 0xFFFF);
        cell->SetVAlign(align >> 16);
    }
}

// Goes by m_listType for the whole grid, so a different frame type given to a single cell gives
// way at the next Select or sort.
void CViperListBox::ReapplyFrames() {
    for (int32_t r = 0; r < GetRowCount(); ++r)
        for (int32_t c = 0; c < GetColumnCount(); ++c)
            ApplyCellFrame(r, c, m_listType, kDefaultCellAlign);
}

// Column 0 inserts a new row and moves later rows down; another column fills or reuses a slot of
// an existing row. A row at or beyond the end is appended, which works for column 0 alone. With
// three rows, (7, 0) returns 3, and (3, 1) then fills that row's second column.
int32_t CViperListBox::InsertCell(int32_t row, int32_t column, CCellValue* value, int32_t frameType,
                                  int32_t align) {
    if (column < 0 || column >= GetColumnCount() || row < 0)
        return -1;
    if (row >= GetRowCount()) {
        if (column != 0)
            return -1;
        row = GetRowCount();
    }
    if (column == 0) {
        std::vector<std::unique_ptr<CViperTextBox>> fresh(static_cast<size_t>(GetColumnCount()));
        m_cells.insert(m_cells.begin() + row, std::move(fresh));
    }
    auto& slot = m_cells[size_t(row)][size_t(column)];
    if (!slot)
        slot = std::make_unique<CViperTextBox>();
    CViperTextBox& cell = *slot;
    // A provisional place; LayoutRows below sets the final one for visible rows.
    const int32_t y = (row - m_firstVisible) * m_rowHeight;
    cell.SetSize(CellWidth(column), m_rowHeight, 0);
    cell.SetPosition(ColumnX(column), y > 0 ? y : 0, 0);
    cell.SetTextColor(m_textColour);
    cell.SetHighlightColor(m_highlightColour);
    cell.SetBackgroundColor(0);
    cell.SetFont(m_font);
    cell.SetEnabled(false);
    // The range has to count the new row before LayoutRows moves the bar within it.
    UpdateRange();
    SetCell(row, column, value, frameType, align);
    LayoutRows(m_bar.GetPos());
    Invalidate();
    return row;
}

// The row passed is one past the end, so this succeeds for column 0. The other columns are filled
// by InsertCell with the row returned here.
int32_t CViperListBox::AppendCell(int32_t column, CCellValue* value, int32_t frameType, int32_t align) {
    return InsertCell(GetRowCount(), column, value, frameType, align);
}

// A null value keeps the one already bound. The slot must have been filled by InsertCell,
// otherwise the result is -1. Frame type -1 means the list's own type.
int32_t CViperListBox::SetCell(int32_t row, int32_t column, CCellValue* value, int32_t frameType,
                               int32_t align) {
    if (!InGrid(row, column) || !m_cells[size_t(row)][size_t(column)])
        return -1;
    CViperTextBox& cell = *m_cells[size_t(row)][size_t(column)];
    if (value)
        cell.BindValue(value);
    if (align == kDefaultCellAlign)
        align = 3 | (kAlignVCenter << 16);
    ApplyCellFrame(row, column, frameType == -1 ? m_listType : frameType, align);
    cell.Relayout();
    return row;
}

// Removing column 0 removes the whole row and moves later rows up; in another column the slot is
// just emptied. That is why code walking a row tests for null cells.
void CViperListBox::RemoveCell(int32_t row, int32_t column) {
    if (!InGrid(row, column))
        return;
    if (column > 0) {
        m_cells[size_t(row)][size_t(column)].reset();
    } else {
        m_cells.erase(m_cells.begin() + row);
        UpdateRange();
        LayoutRows(m_bar.GetPos());
    }
    Invalidate();
}

// Takes the columns away too, so AddColumn is needed before new cells. Colours, font and sizes
// stay, and the selection becomes 0 rather than the -1 of Reset.
void CViperListBox::Clear() {
    m_cells.clear();
    m_headers.clear();
    m_widths.clear();
    m_bar.SetRange(0);
    m_bar.SetPos(0);
    m_selection = 0;
    m_firstVisible = 0;
    Invalidate();
}

CViperTextBox* CViperListBox::GetCell(int32_t row, int32_t column) const {
    return InGrid(row, column) ? m_cells[size_t(row)][size_t(column)].get() : nullptr;
}

CCellValue* CViperListBox::GetCellValue(int32_t row, int32_t column) const {
    CViperTextBox* cell = GetCell(row, column);
    return cell ? cell->GetValue() : nullptr;
}

bool CViperListBox::SetCellBackground(int32_t row, int32_t column, CDrawable* background) {
    CViperTextBox* cell = GetCell(row, column);
    return cell && cell->SetBackground(background);
}

CDrawable* CViperListBox::GetCellBackground(int32_t row, int32_t column) const {
    CViperTextBox* cell = GetCell(row, column);
    return cell ? cell->GetBackground() : nullptr;
}

uint32_t CViperListBox::GetCellTextColor(int32_t row, int32_t column) const {
    CViperTextBox* cell = GetCell(row, column);
    return cell ? cell->GetTextColor() : kNoCellColour;
}

uint32_t CViperListBox::GetCellBackgroundColor(int32_t row, int32_t column) const {
    CViperTextBox* cell = GetCell(row, column);
    return cell ? cell->GetBackgroundColor() : kNoCellColour;
}

// Row -1 colours the whole list.
bool CViperListBox::SetRowTextColor(int32_t row, uint32_t colour) {
    if (row < -1 || row >= GetRowCount())
        return false;
    for (int32_t r = row < 0 ? 0 : row; r < (row < 0 ? GetRowCount() : row + 1); ++r)
        for (auto& cell : m_cells[size_t(r)])
            if (cell)
                cell->SetTextColor(colour);
    Invalidate();
    return true;
}

// Refused while selection colouring is on, because Select then owns the text colours and would
// overwrite this one.
bool CViperListBox::SetCellTextColor(int32_t row, int32_t column, uint32_t colour) {
    CViperTextBox* cell = GetCell(row, column);
    if (m_selectionColouring || !cell)
        return false;
    cell->SetTextColor(colour);
    Invalidate();
    return true;
}

// The first cell speaks for the row, so the selected row reports the highlight colour while
// selection colouring is on.
uint32_t CViperListBox::GetRowColor(int32_t row) const {
    CViperTextBox* cell = GetCell(row, 0);
    return cell ? cell->GetTextColor() : m_savedColour;
}

// Returns the previous setting, so that a caller can put it back.
bool CViperListBox::SetSelectionColouring(bool on) { return std::exchange(m_selectionColouring, on); }

// Clamps the row to the list: -1 gives 0, and 12 in a list of 10 gives 9. It does not scroll;
// SetFirstVisibleRow does that.
int32_t CViperListBox::Select(int32_t row) {
    if (row < 0)
        row = 0;
    if (row >= GetRowCount() && GetRowCount() > 0)
        row = GetRowCount() - 1;
    // The old row gets its colour back before the new one's is read. Without this order, selecting
    // the same row twice would save the highlight colour as its normal colour.
    if (m_selectionColouring && m_selection >= 0 && m_selection < GetRowCount())
        SetRowTextColor(m_selection, m_savedColour);
    m_selection = row;
    ReapplyFrames();
    // An empty list keeps the requested row but has no cells to colour.
    if (m_selectionColouring && row < GetRowCount()) {
        CViperTextBox* first = GetCell(row, 0);
        // Just the first cell's colour is saved, so a row of mixed colours has a single colour
        // once it is deselected.
        m_savedColour = first ? first->GetTextColor() : m_textColour;
        SetRowTextColor(row, m_highlightColour);
    }
    Invalidate();
    return row;
}

bool CViperListBox::SetFirstVisibleRow(int32_t row) {
    m_bar.SetPos(std::clamp(row, 0, m_bar.GetRange()));
    LayoutRows(row);
    return true;
}

// Gives -1 for an empty list, so loops up to this row do not run. First row 5, a page of 10 and 12
// rows give 11.
int32_t CViperListBox::GetLastVisibleRow() const {
    return std::min(m_firstVisible + Page(), GetRowCount()) - 1;
}

void CViperListBox::OnScrollChanged(CSGL2DScrollbar* bar) { LayoutRows(bar->GetPos()); }

// Clamps the requested first row so that the last page stays full: 25 rows, a page of 10 and a
// request for 20 give 15. Rows 15 to 24 are then placed from y 0 down and the others hidden.
void CViperListBox::LayoutRows(int32_t requested) {
    const int32_t rows = GetRowCount();
    const int32_t page = Page();
    int32_t first = std::max(requested, 0);
    if (rows > page)
        first = std::min(first, rows - page);
    else
        first = 0;
    for (int32_t r = 0; r < rows; ++r) {
        const bool shown = r >= first && r < first + page;
        for (auto& cell : m_cells[size_t(r)]) {
            if (!cell)
                continue;
            if (shown) {
                cell->SetPosition(cell->GetX(), (r - first) * m_rowHeight, 0);
                cell->Invalidate();
            }
            cell->SetVisible(shown);
        }
    }
    // The flag is raised just for a real change, not for a repeated layout at the same position.
    if (first != m_firstVisible) {
        m_firstVisible = first;
        m_scrollChanged = true;
    }
    // The test for a difference also ends the round trip: should SetPos report back through
    // OnScrollChanged, the second pass finds the position equal and stops.
    if (m_bar.GetPos() != first && first <= m_bar.GetRange())
        m_bar.SetPos(first);
    Invalidate();
}

void CViperListBox::SetScrollShown(bool shown) {
    m_scrollShown = shown;
    SetSize3(m_size);
}

void CViperListBox::SetRowHeight(int32_t height) {
    m_rowHeight = height;
    SetSize3(m_size);
}

void CViperListBox::SetScrollWidth(int32_t width) {
    m_scrollWidth = std::max(width, 0);
    SetSize3(m_size);
}

bool CViperListBox::SetHeaderFrame(int32_t frameType) {
    for (int32_t c = 0; c < GetColumnCount(); ++c)
        ApplyHeaderFrame(c, frameType);
    return true;
}

// The type is not stored. -1 means the list's own type, and the default alignment is resolved here
// because ApplyCellFrame would take it as "leave unchanged".
bool CViperListBox::SetAllCellFrames(int32_t frameType, int32_t align) {
    for (int32_t r = 0; r < GetRowCount(); ++r)
        for (int32_t c = 0; c < GetColumnCount(); ++c)
            ApplyCellFrame(r, c, frameType == -1 ? m_listType : frameType,
                           align == kDefaultCellAlign ? 3 | (kAlignVCenter << 16) : align);
    Invalidate();
    return true;
}

// The height is that of the first cell, not of all rows, and 0 without one.
Point3 CViperListBox::GetContentSize() const {
    int32_t width = ColumnX(GetColumnCount());
    if (m_scrollShown)
        width -= m_scrollWidth;
    CViperTextBox* first = GetCell(0, 0);
    return {width, first ? first->GetHeight() : 0, 0};
}

bool CViperListBox::SetScrollHeight(int32_t height) {
    m_scrollHeight = height;
    SetSize3(m_size);
    return true;
}

// An offset outside the list's height counts as 0. Otherwise the bar sits two pixels above the
// offset, so 20 gives y 18.
void CViperListBox::SetScrollYOffset(int32_t offset) {
    if (offset < 0 || offset > GetHeight())
        offset = 0;
    m_scrollYOffset = offset;
    m_barPos = {GetWidth() - m_scrollWidth - 1, offset < 1 ? 0 : offset - 2, 0};
    m_bar.SetPosition3(m_barPos);
}

void CViperListBox::SetBackgroundFill(uint32_t fill) {
    m_backgroundRect.SetFill(fill);
    Invalidate();
}

void CViperListBox::SetBackgroundEdges(uint16_t word) {
    m_backgroundRect.SetEdgeColours(word);
    Invalidate();
}

// Returns the number of rows in the sorted span, or 0 for bad arguments. A negative rowCount runs
// to the end: 20 rows, firstRow 5 and rowCount 30 sort 15 rows.
int32_t CViperListBox::SortByColumn(int32_t column, ListCompare compare, int32_t firstRow, int32_t rowCount) {
    const int32_t rows = GetRowCount();
    if (column < 0 || column >= GetColumnCount() || compare == nullptr || firstRow < 0 || firstRow >= rows)
        return 0;
    const int32_t end = rowCount < 0 ? rows : std::min(rows, firstRow + rowCount);
    // An empty slot gives the comparison function a null, which a caller's own function has to
    // accept.
    const auto key = [column](const std::vector<std::unique_ptr<CViperTextBox>>& row) -> const CCellValue* {
        const CViperTextBox* cell = row[size_t(column)].get();
        return cell ? cell->GetValue() : nullptr;
    };
    // Whole rows move, so cells stay with their row. The sort is stable: sorting by a minor column
    // and then by a major one gives a two-level order.
    std::stable_sort(m_cells.begin() + firstRow, m_cells.begin() + end,
                     [&](const auto& a, const auto& b) { return compare(key(a), key(b)) < 0; });
    Select(0);
    SetFirstVisibleRow(0);
    // Select has already set the frames, but for the old scroll position; the first and last
    // visible rows may differ after the move to the top.
    ReapplyFrames();
    return end - firstRow;
}

// The point is relative to the list. A shown scrollbar is served first and, when it takes the
// event, the rows do not see it.
void CViperListBox::OnMouse(const Point3& point, int32_t code) {
    CDrawable::OnMouse(point, code);
    if (m_scrollShown) {
        const Point3 onBar{point.x - m_barPos.x, point.y - m_barPos.y, point.z};
        m_bar.OnMouse(onBar, code);
        const bool overBar =
            onBar.x >= 0 && onBar.y >= 0 && onBar.x < m_bar.GetWidth() && onBar.y < m_bar.GetHeight();
        // A drag that began on the bar goes on while the button is held, even when the pointer
        // leaves the bar.
        if (overBar || (code == kMouseLeftHeld && m_dragging)) {
            m_dragging = code == kMouseLeftHeld;
            LayoutRows(m_bar.GetPos());
            m_lastEvent = code;
            Invalidate();
            return;
        }
    }
    const int32_t last = GetLastVisibleRow();
    for (int32_t c = 0; c < GetColumnCount(); ++c) {
        for (int32_t r = m_firstVisible; r <= last; ++r) {
            CViperTextBox* cell = GetCell(r, c);
            if (!cell || !cell->HitTest3(point))
                continue;
            // Only the start of a press and the release select.
            if (code == kMouseLeftReleased || (code == kMouseLeftHeld && m_lastEvent != kMouseLeftHeld)) {
                m_selectionChanged = true;
                Select(r);
            }
            // The cell gets a plain move in its own coordinates whatever the event was, so it does
            // not see the click.
            cell->OnMouse({point.x - cell->GetX(), point.y - cell->GetY(), point.z}, kMouseMove);
        }
    }
    if (code != kMouseLeftHeld)
        m_dragging = false;
    // Remembered so that the next held event can be told from the start of a press.
    m_lastEvent = code;
    Invalidate();
}

// Keys do nothing further when selection colouring is off. Another key than up or down selects the
// current row again and still raises m_selectionChanged. Select keeps the steps inside the list,
// so up on row 0 stays there.
void CViperListBox::OnKey(uint32_t key, uint32_t repeat, uint32_t flags) {
    CDrawable::OnKey(key, repeat, flags);
    if (!m_selectionColouring)
        return;
    if (ConsumeKeyState(kVkDown))
        Select(m_selection + 1);
    else if (ConsumeKeyState(kVkUp))
        Select(m_selection - 1);
    else
        Select(m_selection);
    m_selectionChanged = true;
}

void CViperListBox::Tick() { m_bar.Tick(); }

void CViperListBox::Render(intptr_t target) { Draw(target, {0, 0, 0}); }

void CViperListBox::Draw(intptr_t target, Point3 origin) {
    if (m_iniIndex == -1 || !m_shown)
        return;
    const int32_t x = origin.x + m_position.x;
    const int32_t y = origin.y + m_position.y;
    if (!dod_IsRectInClippingRegion_4i(x, y, x + GetWidth(), y + GetHeight()))
        return;
    // The base draw comes first, so that what it paints lies beneath the rows; the bar comes last.
    CDrawable::Draw(target, origin);
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldBlend = dod_SetBlendMode(1);
    const uint32_t oldColour = dod_SetConstantColor(m_active ? m_highlightColour : m_textColour);
    const Point3 at{x, y, origin.z};
    const int32_t last = GetLastVisibleRow();
    for (int32_t r = m_firstVisible; r <= last; ++r) {
        for (auto& cell : m_cells[size_t(r)]) {
            if (!cell)
                continue;
            cell->Draw(target, at);
            // The cell has just been painted, so its pending redraw area is dropped.
            cell->ClearDirtyRect();
        }
    }
    if (m_scrollShown)
        m_bar.Draw(target, at);
    dod_SetConstantColor(oldColour);
    dod_SetBlendMode(oldBlend);
    dod_SetRenderDest(oldDest);
}

// Works in two ways. If the list or its background changed, the whole list is marked once and
// covers cells and bar. Otherwise the visible cells and the shown bar add their own areas, so one
// changed cell does not repaint the list.
void CViperListBox::AddDirtyToClip(Point3 origin) {
    if (!IsDirtyRectEmpty() || !m_backgroundRect.IsDirtyRectEmpty()) {
        Invalidate();
        CDrawable::AddDirtyToClip(origin);
        // Its change is covered by the whole area; left set, it would force a full repaint on the
        // next call as well.
        m_backgroundRect.ClearDirtyRect();
        return;
    }
    CDrawable::AddDirtyToClip(origin);
    // Cells and bar are placed relative to the list, so they need its corner as their origin.
    const Point3 at{origin.x + m_position.x, origin.y + m_position.y, origin.z};
    const int32_t last = GetLastVisibleRow();
    for (int32_t r = m_firstVisible; r <= last; ++r)
        for (auto& cell : m_cells[size_t(r)])
            if (cell)
                cell->AddDirtyToClip(at);
    if (m_scrollShown)
        m_bar.AddDirtyToClip(at);
}
