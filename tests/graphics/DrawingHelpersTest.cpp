/*
 * Checks two separate helpers: one draws a line on the screen through the graphics library, the
 * other reads up to three integers from a key of a settings file. The first is judged by which
 * library call it makes and with what shape, the second by its result and by the values it leaves
 * alone.
 */
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "FakeLibrary.h"
#include "TestFolder.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(DrawScreenLineTest, StraightLinesAreOnePixelRectanglesWithBothEnds) {
    g_GraphicsConfig = GraphicsConfig{};
    g_GraphicsConfig.dllName = KV_FAKE_COMPLETE;
    ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
    FakeLibrary fake(KV_FAKE_COMPLETE);
    struct Case {
        int32_t x1, y1, x2, y2;
        const char* call;
        std::array<float, 4> shape;  // x, y, width, height of a rectangle; the ends of a line
    };
    // Both ends belong to the line, so y 20 to 25 gives a height of 6 and x 30 to 20 a width of
    // 11, starting at the smaller coordinate. A single point gives a 1 by 1 rectangle, and a
    // slanted line goes to the library as its two ends.
    const Case cases[] = {
        {10, 20, 10, 25, "dod_FillSolidRect", {10, 20, 1, 6}},
        {10, 25, 10, 20, "dod_FillSolidRect", {10, 20, 1, 6}},
        {7, 7, 7, 7, "dod_FillSolidRect", {7, 7, 1, 1}},
        {30, 5, 20, 5, "dod_FillSolidRect", {20, 5, 11, 1}},
        {0, 0, 3, 4, "dod_DrawLine", {0, 0, 3, 4}},
    };
    for (const Case& c : cases) {
        // Without this, the count of 1 would fail from the second rectangle on.
        fake.Reset();
        DrawScreenLine(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(fake.Calls(c.call), 1) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
        std::array<float, 4> shape{};
        fake.LastShape(shape.data());
        EXPECT_EQ(shape, c.shape) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
    StopGraphics();
}

TEST(ReadIntTripleTest, ThreeNumbersOfAKey) {
    TestFolder folder;
    folder.Write("t.ini", "[S]\nAll=1 -2 3\nOne=7\nEmpty=\n");
    const std::string file = folder.Path("t.ini");
    // The cache is global; emptying it before and after keeps settings read from one test's files
    // out of another's.
    g_IniCache.Clear();
    struct Case {
        const char* key;
        bool found;
        std::array<int32_t, 3> values;  // starting from 9, 9, 9
    };
    const Case cases[] = {
        {"All", true, {1, -2, 3}},
        {"One", true, {7, 9, 9}},
        {"Empty", false, {9, 9, 9}},
        {"Missing", false, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        // The nines show which values were written: "One" fills just the first and still counts as
        // found, while an empty or missing key changes nothing.
        std::array<int32_t, 3> values{9, 9, 9};
        EXPECT_EQ(ReadIntTriple(values.data(), "S", c.key, file.c_str()), c.found) << c.key;
        EXPECT_EQ(values, c.values) << c.key;
    }
    g_IniCache.Clear();
}

}  // namespace
