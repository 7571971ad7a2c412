// Frame sets drawn strip by strip, their records, and the course arrow's outline.
#include <cmath>

#include "TileTestFixture.h"
#include "townview/CourseArrow.h"

using namespace tiletest;

namespace {

class SpriteFrameSetTest : public TileTest {
protected:
    void SetUp() override {
        TileTest::SetUp();
        WriteTexture("tiles/cols.bmp", 120, 64, [](int32_t x, int32_t) { return uint8_t(1 + x); });
    }
    // A set of one 30 x 10 frame at texture (60, 0), placed at (offsetX, 20) in the picture.
    CSpriteFrameSet& LoadSet(int32_t offsetX) {
        LetFrameSet body;
        body.x = offsetX;
        body.y = 20;
        body.frames = {{60, 0, 30, 10}};
        body.texture = "tiles/cols.bmp";
        std::vector<uint8_t> bytes;
        AppendLetFrameSet(bytes, body);
        LetCursor cursor(bytes.data(), bytes.size());
        m_set.Load(cursor, nullptr, -1);
        EXPECT_FALSE(cursor.Failed());
        return m_set;
    }
    CSpriteFrameSet m_set;
};

// Strip 1 of a 2 x 1 tile: texture columns 17..50, 40 high from row 0.
const TileRect kStrip{17, 0, 34, 40};

TEST_F(SpriteFrameSetTest, FrameIsCutToTheStripsColumns) {
    struct Case {
        const char* what;
        int32_t offsetX;
        int32_t first;  // drawn screen columns (x = 100 is the strip's left edge); -1 none
        int32_t last;
        int32_t firstTextureColumn;
    };
    const Case cases[] = {
        {"inside", 20, 103, 132, 60},
        {"reaching in from the left", 5, 100, 117, 72},
        {"reaching out on the right", 40, 123, 133, 60},
        {"wider than the strip on both sides", 10, 100, 133, 67},
        {"just left of the strip", -13, -1, -1, 0},
        {"just right of the strip", 51, -1, -1, 0},
    };
    for (const Case& c : cases) {
        LoadSet(c.offsetX);
        if (std::string(c.what) == "wider than the strip on both sides")
            m_set.m_frames[0].w = 60;
        BeginCanvas(200, 100);
        m_set.DrawFrame(100, 80, kStrip, 0);
        // Row 80 - 40 + 20 = 60 is the frame's top row.
        const std::vector<int32_t> columns = DrawnColumns(60);
        if (c.first < 0) {
            EXPECT_TRUE(DrawnColumns(60).empty()) << c.what;
            continue;
        }
        ASSERT_FALSE(columns.empty()) << c.what;
        EXPECT_EQ(columns.front(), c.first) << c.what;
        EXPECT_EQ(columns.back(), c.last) << c.what;
        EXPECT_EQ(columns.size(), size_t(c.last - c.first + 1)) << c.what;
        EXPECT_PRED2(Near, Pixel(c.first, 60), Rgb(RampPalette()[uint32_t(1 + c.firstTextureColumn)]))
            << c.what;
        EXPECT_TRUE(DrawnColumns(59).empty()) << c.what;
    }
}

TEST_F(SpriteFrameSetTest, InvalidationCoversTheWholeFrameNotOnlyTheStrip) {
    CSpriteFrameSet& set = LoadSet(5);
    ClearDirty();
    set.InvalidateFrame(100, 80, kStrip, 0);
    // left = 100 + 5 - 17, top = 80 + 20 - 40 - 0.
    EXPECT_TRUE(IsDirty(88, 60, 118, 70));
    EXPECT_FALSE(IsDirty(0, 0, 88, 600));
    EXPECT_FALSE(IsDirty(118, 0, 800, 600));
    EXPECT_FALSE(IsDirty(0, 70, 800, 600));
    ClearDirty();
    set.InvalidateFrame(100, 80, kStrip, 1);  // no such frame
    EXPECT_TRUE(NothingDirty());
}

TEST_F(SpriteFrameSetTest, RecordWithoutNameHasNoColourKeyAndUsesTheDefaultTexture) {
    CMemoryTexture* tileTexture = nullptr;
    ASSERT_TRUE(TileTextureCache::GetOrLoad("tiles/cols.bmp", &tileTexture, 0, 0));
    LetFrameSet plain;
    plain.params = {100, 1};
    plain.frames = {{0, 0, 4, 4}};
    LetFrameSet named = plain;
    named.texture = "tiles/COLS.bmp";
    named.colourKey = 0x123456;
    std::vector<uint8_t> bytes;
    AppendLetFrameSet(bytes, plain);
    const size_t plainSize = bytes.size();
    AppendLetFrameSet(bytes, named);
    EXPECT_EQ(plainSize, 4u + 8 + 8 + 4 + 16 + 4) << "L = 0 ends the record";

    LetCursor cursor(bytes.data(), bytes.size());
    FrameSetList list;
    CSpriteFrameSet* first = AppendFrameSet(list, cursor, tileTexture);
    EXPECT_EQ(cursor.Position(), plainSize);
    CSpriteFrameSet* second = AppendFrameSet(list, cursor, nullptr);
    EXPECT_EQ(cursor.Remaining(), 0u);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(first->m_texture, tileTexture);
    EXPECT_EQ(second->m_texture, tileTexture) << "the same file in another case is shared";
    EXPECT_EQ(first->GetParam(0), 100u);
    EXPECT_EQ(first->GetParam(1), 1u);
    EXPECT_EQ(first->GetParam(2), 0u);
    FreeFrameSetList(list);
    EXPECT_TRUE(list.empty());
}

// The tip V3 lies on the target or, for short arrows, beyond it at 20; the shaft ends V1, V5.
TEST(CourseArrow, KeepsItsHeadAndGrowsItsShaft) {
    struct Case {
        int32_t toX, toY;  // from (100, 100)
        float tipDistance;
        float shaftLength;  // from the base to V1
    };
    const Case cases[] = {
        {100, 85, 20.0f, 0.0f},   // 15 up: template size, the head reaches past the target
        {100, 0, 100.0f, 80.0f},  // 100 up: shaft 80, head 20
        {200, 100, 100.0f, 80.0f}, {100, 200, 100.0f, 80.0f}, {40, 180, 100.0f, 80.0f},  // 60 left, 80 down
    };
    for (const Case& c : cases) {
        CCourseArrow arrow;
        arrow.Set(100, 100, c.toX, c.toY);
        ASSERT_FALSE(arrow.IsEmpty());
        const auto& v = arrow.GetPoints();
        const float dx = float(c.toX - 100);
        const float dy = float(c.toY - 100);
        const float length = std::sqrt(dx * dx + dy * dy);
        const float ux = dx / length;
        const float uy = dy / length;
        EXPECT_NEAR(v[3].x, 100 + ux * c.tipDistance, 0.01f) << c.toX << "," << c.toY;
        EXPECT_NEAR(v[3].y, 100 + uy * c.tipDistance, 0.01f) << c.toX << "," << c.toY;
        // The shaft's sides V0-V1 and V6-V5 run along the direction, 20 apart.
        const float alongV1 = (v[1].x - 100) * ux + (v[1].y - 100) * uy;
        EXPECT_NEAR(alongV1, c.shaftLength, 0.01f);
        EXPECT_NEAR(std::hypot(v[0].x - v[6].x, v[0].y - v[6].y), 20.0f, 0.01f);
        EXPECT_NEAR(std::hypot(v[2].x - v[4].x, v[2].y - v[4].y), 40.0f, 0.01f);
    }
}

TEST_F(SpriteFrameSetTest, ArrowBetweenEqualPointsDrawsAndInvalidatesNothing) {
    CCourseArrow arrow;
    arrow.Set(50, 50, 150, 50);
    arrow.Set(70, 70, 70, 70);
    EXPECT_TRUE(arrow.IsEmpty());
    BeginCanvas(200, 200);
    dod_SetConstantColor(0xFFFFFFFFu);
    arrow.Draw();
    for (int32_t y = 0; y < 200; y += 5)
        EXPECT_TRUE(DrawnColumns(y).empty()) << y;
    ClearDirty();
    arrow.Invalidate();
    EXPECT_TRUE(NothingDirty());

    // A real arrow is drawn moved by the scroll and the view's top, and marks its box.
    TileViewFrame view{0, 40, 800, 560, 10, 20};
    arrow.Set(50, 100, 150, 100);
    BeginCanvas(200, 200);
    dod_SetConstantColor(0xFFFFFFFFu);
    arrow.Draw(view);
    EXPECT_NE(Pixel(140, 120), 0u) << "the tip at (150 - 10, 100 - 20 + 40)";
    ClearDirty();
    arrow.Invalidate(view);
    EXPECT_TRUE(IsDirty(40, 100, 141, 141));
    EXPECT_FALSE(IsDirty(0, 0, 800, 99));
}

}  // namespace
