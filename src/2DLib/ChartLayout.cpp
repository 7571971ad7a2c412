#include "2DLib/ChartLayout.h"

#include "files/IniCache.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// Sums of layout values are kept in 64 bits and stored clamped, so that no value of a file
// makes the arithmetic wrap.
int32_t Clamp32(int64_t value) {
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The decimal numbers of a list separated by blanks or tabs, into the first values of out (the
// others stay 0). A token that is not a whole number within 32 bits counts as 0.
void ReadNumberList(const char* text, std::vector<int32_t>* out) {
    size_t i = 0;
    const char* p = text;
    while (*p != '\0' && i < out->size()) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == '\0')
            break;
        const char* end = p;
        while (*end != '\0' && *end != ' ' && *end != '\t')
            ++end;
        int32_t value = 0;
        const auto result = std::from_chars(p, end, value);
        (*out)[i++] = (result.ec == std::errc() && result.ptr == end) ? value : 0;
        p = end;
    }
}

}  // namespace

CChartLayout::~CChartLayout() = default;

void CChartLayout::Clear() {
    m_origin = {};
    m_rowHeight = 0;
    m_rows = 0;
    m_columnWidths.clear();
    m_columnSpacings.clear();
    m_rowSpacing = 0;
    m_headFont = -1;
    m_font = 0;
    m_headHeight = 0;
    m_width = 0;
    m_height = 0;
}

bool CChartLayout::LoadFromIni(const char* file, uint32_t index) {
    char section[32];
    std::snprintf(section, sizeof section, "Chart%u", index);
    Clear();
    const int32_t columns = g_IniCache.GetInt(section, "Columns", 0, file);
    if (columns < 0 || columns > kMaxChartColumns)
        return false;
    m_rows = g_IniCache.GetInt(section, "Rows", 0, file);
    m_font = g_IniCache.GetInt(section, "FontID", 0, file);
    m_rowHeight = g_IniCache.GetInt(section, "RowHeight", 0, file);
    m_rowSpacing = g_IniCache.GetInt(section, "RowSpacing", 0, file);
    m_headFont = g_IniCache.GetInt(section, "HeadFontID", 0, file);
    m_headHeight = g_IniCache.GetInt(section, "HeadHeight", 0, file);
    char text[1024];
    g_IniCache.GetString(section, "Pos", "0 0", text, sizeof text, file);
    std::vector<int32_t> origin(2, 0);
    ReadNumberList(text, &origin);
    m_origin = {origin[0], origin[1], 0};
    m_columnWidths.assign(size_t(columns), 0);
    m_columnSpacings.assign(size_t(columns), 0);
    g_IniCache.GetString(section, "ColumnSize", "", text, sizeof text, file);
    ReadNumberList(text, &m_columnWidths);
    g_IniCache.GetString(section, "ColumnSpacing", "", text, sizeof text, file);
    ReadNumberList(text, &m_columnSpacings);
    m_width = columns == 0 ? 0 : Clamp32(ColumnLeft(columns - 1) - m_origin.x + m_columnWidths.back());
    // The loaded height counts the head row whether or not it has a font.
    UpdateHeight(true);
    return true;
}

void CChartLayout::UpdateHeight(bool countHead) {
    int64_t height = int64_t{m_rows} * m_rowHeight + (int64_t{m_rows} - 1) * m_rowSpacing;
    if (countHead)
        height += m_headHeight;
    m_height = Clamp32(height);
}

void CChartLayout::SetRows(int32_t rows) {
    m_rows = rows;
    UpdateHeight(m_headFont != -1);
}

int64_t CChartLayout::ColumnLeft(int32_t column) const {
    int64_t left = m_origin.x;
    for (int32_t i = 0; i < column; ++i)
        left += int64_t{m_columnWidths[size_t(i)]} + m_columnSpacings[size_t(i)];
    return left;
}

int64_t CChartLayout::RowTop(int32_t row) const {
    int64_t top = m_origin.y + int64_t{row} * (int64_t{m_rowHeight} + m_rowSpacing);
    if (m_headFont != -1)
        top += m_headHeight;
    return top;
}

bool CChartLayout::GetCellRect(int32_t column, int32_t row, DodRect* rect) const {
    if (column < 0 || column >= GetColumns() || row < 0 || row >= m_rows)
        return false;
    const int64_t left = ColumnLeft(column);
    const int64_t top = RowTop(row);
    *rect = {Clamp32(left), Clamp32(top), Clamp32(left + m_columnWidths[size_t(column)]),
             Clamp32(top + m_rowHeight)};
    return true;
}

bool CChartLayout::GetCellPos(int32_t column, int32_t row, Point3* position) const {
    if (column < 0 || column >= GetColumns() || row < 0 || row >= m_rows)
        return false;
    *position = {Clamp32(ColumnLeft(column)), Clamp32(RowTop(row)), 0};
    return true;
}

bool CChartLayout::GetColumnPos(int32_t column, Point3* position) const {
    if (column < 0 || column >= GetColumns())
        return false;
    *position = {Clamp32(ColumnLeft(column)), m_origin.y, m_origin.z};
    return true;
}

bool CChartLayout::HitTest(const Point3& point, int32_t* column, int32_t* row) const {
    *column = -1;
    *row = -1;
    const int64_t px = point.x;
    const int64_t py = point.y;
    // The head height bounds the area from above even for a table without a head font.
    if (px < m_origin.x || px > int64_t{m_origin.x} + m_width || py < int64_t{m_origin.y} + m_headHeight ||
        py > int64_t{m_origin.y} + m_height)
        return false;
    int64_t a = m_origin.x;
    for (int32_t i = 0; i < GetColumns(); ++i) {
        if (px < a + m_columnWidths[size_t(i)]) {
            *column = i;
            break;
        }
        a += int64_t{m_columnWidths[size_t(i)]} + m_columnSpacings[size_t(i)];
        if (a > px)
            break;
    }
    // Rows are found by division, as the walk row by row would find them: a file's row count
    // must not set the length of a loop.
    const int64_t d = RowTop(0);
    if (py >= d && m_rows > 0) {
        const int64_t offset = py - d;
        const int64_t step = int64_t{m_rowHeight} + m_rowSpacing;
        // The first row whose cells reach below the point; the walk gets there only when the
        // row does not start below the point.
        int64_t r = 0;
        if (step > 0 && offset >= m_rowHeight)
            r = (offset - m_rowHeight) / step + 1;
        if (r < m_rows && r * step <= offset && offset - r * step < m_rowHeight)
            *row = static_cast<int32_t>(r);
    }
    return true;
}

int32_t CChartLayout::GetColumnWidth(int32_t column) const {
    return column >= 0 && column < GetColumns() ? m_columnWidths[size_t(column)] : 0;
}

int32_t CChartLayout::GetColumnSpacing(int32_t column) const {
    return column >= 0 && column < GetColumns() ? m_columnSpacings[size_t(column)] : 0;
}

void CChartLayout::GetRect(DodRect* rect) const {
    *rect = {m_origin.x, m_origin.y, Clamp32(int64_t{m_origin.x} + m_width),
             Clamp32(int64_t{m_origin.y} + m_height)};
}
