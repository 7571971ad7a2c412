#pragma once
// The geometry of a table drawn on a window: its origin, columns of their own widths and
// spacings, rows of one height, and an optional head row. It answers cell rectangles and hit
// tests; the owner draws the cells. Defined by a section "Chart%u" of a layout file.
#include "2DLib/Point3.h"
#include "pixmoor/device2d/core/DodTypes.h"

#include <cstdint>
#include <vector>

// A "Columns" value above this fails the load; no real table comes near it.
constexpr int32_t kMaxChartColumns = 1024;

class CChartLayout {
public:
    CChartLayout() = default;
    virtual ~CChartLayout();

    // Reads section "Chart<index>" of the file, replacing what was loaded. False (and the layout
    // cleared) when "Columns" is negative or above kMaxChartColumns.
    bool LoadFromIni(const char* file, uint32_t index);
    // Rows and the height that follows from them (the head row counted only with a head font).
    void SetRows(int32_t rows);
    void SetPosition(int32_t x, int32_t y) { m_origin = {x, y, 0}; }
    // False for a column or row outside the table.
    bool GetCellRect(int32_t column, int32_t row, DodRect* rect) const;
    bool GetCellPos(int32_t column, int32_t row, Point3* position) const;
    bool GetColumnPos(int32_t column, Point3* position) const;
    // True for every point inside the table; column and row are -1 where the point lies in a
    // spacing (or beyond the last one).
    bool HitTest(const Point3& point, int32_t* column, int32_t* row) const;

    int32_t GetRows() const { return m_rows; }
    int32_t GetColumns() const { return static_cast<int32_t>(m_columnWidths.size()); }
    // 0 for a column outside the table.
    int32_t GetColumnWidth(int32_t column) const;
    int32_t GetColumnSpacing(int32_t column) const;
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetRowHeight() const { return m_rowHeight; }
    int32_t GetRowSpacing() const { return m_rowSpacing; }
    int32_t GetHeadHeight() const { return m_headHeight; }
    int32_t GetHeadFont() const { return m_headFont; }
    int32_t GetFont() const { return m_font; }
    // The origin to the origin plus width and height.
    void GetRect(DodRect* rect) const;
    void GetPosition(Point3* position) const { *position = m_origin; }
    // No columns, no rows, every value 0, no head row.
    void Clear();

private:
    // The left edge of a column (it must lie in the table).
    int64_t ColumnLeft(int32_t column) const;
    // The top of a row's cells.
    int64_t RowTop(int32_t row) const;
    void UpdateHeight(bool countHead);

    Point3 m_origin;
    int32_t m_rowHeight = 0;
    int32_t m_rows = 0;
    std::vector<int32_t> m_columnWidths;
    std::vector<int32_t> m_columnSpacings;
    int32_t m_rowSpacing = 0;
    int32_t m_headFont = -1;
    int32_t m_font = 0;
    int32_t m_headHeight = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
