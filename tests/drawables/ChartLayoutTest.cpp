/*
 * Checks how CChartLayout turns INI sections into table geometry. The fixture writes one INI file
 * with five chart sections; its tests load a section by index and compare sizes, positions and hit
 * tests with hand-computed numbers. The last test stands apart: it writes a small file for each
 * pair of row height and spacing and compares HitTest with a plain walk. The INI cache is global
 * and shared by the tests, so it is emptied around the loads.
 */
#include "2DLib/ChartLayout.h"
#include "DrawFixture.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ChartLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_IniCache.Clear();
        file = WriteFile(folder, "charts.ini",
                         "[Chart1]\nColumns=3\nRows=4\nFontID=2\nRowHeight=20\nRowSpacing=2\n"
                         "HeadFontID=1\nHeadHeight=15\nPos=100 50\nColumnSize=100\t50 80\n"
                         "ColumnSpacing=10 5\n"
                         "[Chart2]\nColumns=2\nRows=2\nRowHeight=10\nHeadFontID=-1\nPos=7 9\n"
                         "ColumnSize=30\n"
                         "[Chart3]\nColumns=-1\n"
                         "[Chart4]\nColumns=2147483647\nColumnSize=5\n"
                         "[Chart5]\nColumns=2\nRows=1000000000\nRowHeight=1\nRowSpacing=0\n"
                         "ColumnSize=x 9999999999\nPos=99999999999\t5\n");
    }
    void TearDown() override { g_IniCache.Clear(); }
    TestFolder folder;
    std::string file;
};

TEST_F(ChartLayoutTest, WidthsSpacingsAndTheHeadRow) {
    CChartLayout chart;
    ASSERT_TRUE(chart.LoadFromIni(file.c_str(), 1));
    // 100 + 50 + 80 for the columns plus 10 + 5 for the two gaps.
    EXPECT_EQ(chart.GetWidth(), 245);
    EXPECT_EQ(chart.GetHeight(), 4 * 20 + 3 * 2 + 15);
    Point3 p;
    ASSERT_TRUE(chart.GetColumnPos(2, &p));
    // The columns before it and their gaps come first: 100 + (100 + 10) + (50 + 5) = 265. The head
    // height is not added to y here.
    EXPECT_EQ(p, (Point3{265, 50, 0}));
    DodRect r;
    ASSERT_TRUE(chart.GetCellRect(2, 1, &r));
    EXPECT_EQ(r.left, 265);
    // Below the origin come the head of 15 and one row step of 20 + 2. Right and bottom are
    // exclusive: 265 + 80 and 87 + 20.
    EXPECT_EQ(r.top, 50 + 15 + 22);
    EXPECT_EQ(r.right, 345);
    EXPECT_EQ(r.bottom, 50 + 15 + 22 + 20);
    EXPECT_EQ(chart.GetColumnSpacing(2), 0) << "no value given after the last column";
    EXPECT_EQ(chart.GetColumnWidth(3), 0);
    EXPECT_EQ(chart.GetColumnWidth(-1), 0);
}

TEST_F(ChartLayoutTest, IndexesOutsideTheTableGiveFalse) {
    CChartLayout chart;
    ASSERT_TRUE(chart.LoadFromIni(file.c_str(), 1));
    struct Case {
        int32_t column, row;
        bool inside;
    };
    const Case cases[] = {{0, 0, true},
                          {2, 3, true},
                          {3, 0, false},
                          {0, 4, false},
                          {-1, 0, false},
                          {0, -1, false},
                          {INT32_MIN, INT32_MIN, false}};
    for (const Case& c : cases) {
        DodRect r{1, 2, 3, 4};
        Point3 p{5, 6, 7};
        EXPECT_EQ(chart.GetCellRect(c.column, c.row, &r), c.inside) << c.column << ", " << c.row;
        EXPECT_EQ(chart.GetCellPos(c.column, c.row, &p), c.inside) << c.column << ", " << c.row;
        if (c.row == 0) {
            EXPECT_EQ(chart.GetColumnPos(c.column, &p), c.inside) << c.column;
        }
    }
}

TEST_F(ChartLayoutTest, HitTestFindsCellsAndGaps) {
    CChartLayout chart;
    ASSERT_TRUE(chart.LoadFromIni(file.c_str(), 1));
    // Columns at 100..199, 210..259, 265..344; rows from 65 every 22 pixels, 20 high.
    struct Case {
        int32_t x, y;
        bool inside;
        int32_t column, row;
    };
    // The hit area spans x 100 to 345 and y 65 to 151, far edges included: 345 = 100 + 245 and 151
    // = 50 + 101. The head is no part of it, so y 64 misses. In a gap the result stays true and
    // only the index on that axis is -1; outside, both are -1.
    const Case cases[] = {
        {100, 65, true, 0, 0},    {205, 65, true, -1, 0}, {262, 70, true, -1, 0},  {265, 87, true, 2, 1},
        {150, 86, true, 0, -1},   {345, 65, true, -1, 0}, {99, 65, false, -1, -1}, {346, 65, false, -1, -1},
        {100, 64, false, -1, -1}, {344, 150, true, 2, 3}, {344, 151, true, 2, -1}, {344, 152, false, -1, -1},
    };
    for (const Case& c : cases) {
        // 99 is no index of this chart, so a miss that left the outputs untouched would show up.
        int32_t column = 99;
        int32_t row = 99;
        EXPECT_EQ(chart.HitTest({c.x, c.y, 0}, &column, &row), c.inside) << c.x << ", " << c.y;
        EXPECT_EQ(column, c.column) << c.x << ", " << c.y;
        EXPECT_EQ(row, c.row) << c.x << ", " << c.y;
    }
}

TEST_F(ChartLayoutTest, WithoutHeadFontTheFirstCellStartsAtTheOrigin) {
    CChartLayout chart;
    ASSERT_TRUE(chart.LoadFromIni(file.c_str(), 2));
    Point3 p;
    ASSERT_TRUE(chart.GetCellPos(0, 0, &p));
    // With HeadFontID=-1 no head height is added to y, so row 0 begins at 9 itself.
    EXPECT_EQ(p, (Point3{7, 9, 0}));
    EXPECT_EQ(chart.GetWidth(), 30) << "the missing second width is 0";
    chart.SetRows(5);
    EXPECT_EQ(chart.GetHeight(), 50);
}

TEST_F(ChartLayoutTest, ColumnCountsOutOfBoundsFailTheLoad) {
    CChartLayout chart;
    // A good load first gives the chart three columns and head font 1, so the failing load has
    // values to reset.
    ASSERT_TRUE(chart.LoadFromIni(file.c_str(), 1));
    for (uint32_t index : {3u, 4u}) {
        EXPECT_FALSE(chart.LoadFromIni(file.c_str(), index)) << index;
        EXPECT_EQ(chart.GetColumns(), 0) << index;
        EXPECT_EQ(chart.GetHeadFont(), -1) << index;
    }
}

TEST_F(ChartLayoutTest, HugeRowCountsAndBadWidthsStayBounded) {
    CChartLayout chart;
    ASSERT_TRUE(chart.LoadFromIni(file.c_str(), 5));
    EXPECT_EQ(chart.GetColumnWidth(0), 0) << "not a number";
    EXPECT_EQ(chart.GetColumnWidth(1), 0) << "beyond 32 bits";
    EXPECT_EQ(chart.GetHeight(), 1000000000);
    Point3 origin;
    chart.GetPosition(&origin);
    EXPECT_EQ(origin, (Point3{0, 5, 0})) << "a position beyond 32 bits reads as 0";
    chart.SetRows(INT32_MAX);
    EXPECT_EQ(chart.GetHeight(), INT32_MAX) << "clamped, not wrapped";
}

TEST(ChartRowsTest, RowHitsMatchAWalkOverTheRows) {
    // The row search against a plain walk, for spacings positive, zero and negative.
    struct Case {
        int32_t rowHeight, rowSpacing;
    };
    // The steps from row to row are 22, 10, 6, 5 and 0. With 10 and -4 the rows overlap and the
    // earlier one wins: y 7 lies in rows 0 and 1 and gives 0. Rows of height 0 are never hit, and
    // with a step of 0 only row 0 can be found.
    for (const Case c : {Case{20, 2}, Case{10, 0}, Case{10, -4}, Case{0, 5}, Case{5, -5}}) {
        CChartLayout chart;
        TestFolder folder;
        const std::string ini = WriteFile(
            folder, "c.ini",
            "[Chart0]\nColumns=1\nColumnSize=10\nRows=6\nHeadFontID=-1\nRowHeight=" +
                std::to_string(c.rowHeight) + "\nRowSpacing=" + std::to_string(c.rowSpacing) + "\n");
        g_IniCache.Clear();
        ASSERT_TRUE(chart.LoadFromIni(ini.c_str(), 0));
        for (int32_t y = 0; y <= chart.GetHeight(); ++y) {
            int32_t expected = -1;
            int32_t d = 0;
            for (int32_t r = 0; r < 6; ++r) {
                // No lower bound is needed, because the walk stops below as soon as the next row
                // would start after y.
                if (y < d + c.rowHeight) {
                    expected = r;
                    break;
                }
                d += c.rowHeight + c.rowSpacing;
                if (d > y)
                    break;
            }
            int32_t column = 0;
            int32_t row = 0;
            chart.HitTest({0, y, 0}, &column, &row);
            EXPECT_EQ(row, expected) << "height " << c.rowHeight << " spacing " << c.rowSpacing << " y " << y;
        }
    }
    g_IniCache.Clear();
}

}  // namespace
