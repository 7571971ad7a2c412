#include "pixmoor/device2d/clip/Clipping.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The clip state as the start-up leaves it.
class ClippingTest : public ::testing::Test {
protected:
    void SetUp() override { CreateDefaultClipper(); }
    void TearDown() override {
        dod_SetActiveClipper(nullptr);
        for (CClipRegion* c : m_made)
            dod_FreeClipper(c);
        DeleteDefaultClipper();
        CurrentDrawState().clip = ClipState{};
    }
    CClipRegion* Make() {
        CClipRegion* c = dod_CreateClipper();
        m_made.push_back(c);
        return c;
    }
    // The clip rectangles a drawing call over `dest` would be clipped to.
    static std::vector<DodRect> DrawPasses(const DodRect* dest) {
        std::vector<DodRect> out;
        if (BeginClipRects(dest)) {
            do
                out.push_back(CurrentDrawState().clip.currentClip);
            while (NextClipRect());
        }
        return out;
    }
    std::vector<CClipRegion*> m_made;
};

TEST_F(ClippingTest, ModeSwitchAndClipRect) {
    EXPECT_EQ(dod_Get2dClippingMode(), 0);
    EXPECT_EQ(dod_Set2dClippingMode(3), 0);
    EXPECT_EQ(CurrentDrawState().clip.blitterClip, 1);
    EXPECT_EQ(dod_Set2dClippingMode(0), 3);
    EXPECT_EQ(CurrentDrawState().clip.blitterClip, 0);

    dod_SetClipRect_4i(1, 2, 3, 4);
    DodRect r{};
    dod_GetClipRect_r(&r);
    EXPECT_EQ(r, (DodRect{1, 2, 3, 4}));
    const DodRect s{5, 6, 7, 8};
    dod_SetClipRect_r(&s);
    int32_t l, t, rt, b;
    dod_GetClipRect_4i(&l, &t, &rt, &b);
    EXPECT_EQ((DodRect{l, t, rt, b}), s);
    dod_SetClipRect(0, 0, 640, 480);
    dod_GetClipRect_r(&r);
    EXPECT_EQ(r, (DodRect{0, 0, 640, 480}));
}

TEST_F(ClippingTest, IsRectInClippingRegionByMode) {
    dod_SetClipRect_4i(0, 0, 100, 100);
    CClipRegion* c = Make();
    dod_SetActiveClipper(c);
    dod_AddClipRect_4i(200, 200, 300, 300);
    struct Case {
        int32_t mode;
        DodRect r;
        int32_t expected;
    };
    const Case cases[] = {
        {0, {1000, 1000, 1001, 1001}, 1},
        {1, {50, 50, 60, 60}, 1},
        {1, {100, 0, 120, 10}, 0},  // only touches the clip rectangle
        {1, {250, 250, 260, 260}, 0},
        {2, {250, 250, 260, 260}, 1},
        {2, {50, 50, 60, 60}, 0},
        {3, {250, 250, 260, 260}, 1},  // the clip rectangle is not tested in mode 3
        {3, {300, 300, 310, 310}, 0},
        {7, {250, 250, 260, 260}, 0},
    };
    for (const Case& k : cases) {
        dod_Set2dClippingMode(k.mode);
        EXPECT_EQ(dod_IsRectInClippingRegion_r(&k.r), k.expected) << "mode " << k.mode;
        EXPECT_EQ(dod_IsRectInClippingRegion(&k.r), k.expected);
        EXPECT_EQ(dod_IsRectInClippingRegion_4i(k.r.left, k.r.top, k.r.right, k.r.bottom), k.expected);
    }
    // With the default clipper active nothing is in the region in modes 2 and 3.
    dod_SetActiveClipper(nullptr);
    dod_Set2dClippingMode(2);
    EXPECT_EQ(dod_IsRectInClippingRegion_4i(250, 250, 260, 260), 0);
}

TEST_F(ClippingTest, ClipperHandlesAndTheDefaultClipper) {
    CClipRegion* a = Make();
    CClipRegion* b = Make();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(dod_SetActiveClipper(a), CurrentDrawState().clip.defaultClipper);
    EXPECT_EQ(dod_SetActiveClipper(b), a);
    dod_AddClipRect_4i(0, 0, 10, 10);
    // Freeing the default clipper does nothing.
    dod_FreeClipper(CurrentDrawState().clip.defaultClipper);
    dod_FreeRectClipper(nullptr);
    ASSERT_NE(CurrentDrawState().clip.defaultClipper, nullptr);
    // Freeing the active clipper makes the default clipper active.
    m_made.erase(std::find(m_made.begin(), m_made.end(), b));
    dod_FreeRectClipper(b);
    EXPECT_EQ(CurrentDrawState().clip.activeClipper, CurrentDrawState().clip.defaultClipper);
    // Operations on the default clipper change nothing.
    dod_AddClipRect_4i(0, 0, 10, 10);
    ClipperInfo info{9, 9, 9, 9, 9};
    dod_GetActiveClipperInfo(&info);
    EXPECT_EQ(info.addCount, 0u);
    EXPECT_EQ(info.nodeCount, 0);
    CClipRegion* rectClipper = dod_GetRectClipper();
    EXPECT_NE(rectClipper, nullptr) << "GetRectClipper makes a clipper too";
    m_made.push_back(rectClipper);
}

// A clipper is live from its creation to its release; an address freed already is left
// alone, so a second release deletes nothing.
TEST_F(ClippingTest, AClipperFreedTwiceIsFreedOnce) {
    CClipRegion* c = dod_CreateClipper();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(IsLiveClipper(c));
    EXPECT_TRUE(IsLiveClipper(CurrentDrawState().clip.defaultClipper));
    EXPECT_FALSE(IsLiveClipper(nullptr));
    dod_FreeClipper(c);
    EXPECT_FALSE(IsLiveClipper(c));
    dod_FreeClipper(c);
    dod_FreeRectClipper(c);
    EXPECT_NE(CurrentDrawState().clip.activeClipper, nullptr);
}

TEST_F(ClippingTest, ActiveClipperOperations) {
    CClipRegion* a = Make();
    CClipRegion* src = Make();
    dod_SetActiveClipper(src);
    const DodRect r{0, 0, 50, 50};
    dod_AddClipRect_r(&r);
    const DodRect hole{10, 10, 20, 20};
    dod_SubClipRect_r(&hole);
    dod_SubClipRect_4i(40, 40, 50, 50);
    dod_SetActiveClipper(a);
    dod_CopyClipper(src);
    ClipperInfo info{};
    dod_GetActiveClipperInfo(&info);
    EXPECT_EQ(info.addCount, 1u);
    EXPECT_EQ(info.subtractCount, 2u);
    dod_Set2dClippingMode(2);
    EXPECT_EQ(dod_IsRectInClippingRegion_4i(12, 12, 18, 18), 0);
    EXPECT_EQ(dod_IsRectInClippingRegion_4i(12, 12, 18, 21), 1);
    EXPECT_EQ(dod_IsRectInClippingRegion_4i(42, 42, 48, 48), 0);
    // Copying the active clipper onto itself keeps it.
    dod_CopyClipper(a);
    EXPECT_EQ(dod_IsRectInClippingRegion_4i(0, 0, 5, 5), 1);
    dod_ResetClipper();
    EXPECT_EQ(dod_IsRectInClippingRegion_4i(0, 0, 50, 50), 0);
    dod_GetActiveClipperInfo(&info);
    EXPECT_EQ(info.addCount, 0u);
    // Before start-up (no clipper at all) the info is zero.
    DeleteDefaultClipper();
    info = ClipperInfo{1, 1, 1, 1, 1};
    dod_GetActiveClipperInfo(&info);
    EXPECT_EQ(info.addCount, 0u);
    EXPECT_EQ(info.hitCount, 0);
    dod_AddClipRect_4i(0, 0, 1, 1);  // harmless without a clipper
}

TEST_F(ClippingTest, DrawingIteratesTheClipRects) {
    const DodRect dest{0, 0, 100, 100};
    EXPECT_EQ(DrawPasses(&dest).size(), 1u) << "mode 0 draws once, unclipped";

    dod_Set2dClippingMode(1);
    dod_SetClipRect_4i(10, 10, 50, 50);
    EXPECT_EQ(DrawPasses(&dest), (std::vector<DodRect>{{10, 10, 50, 50}}));
    const DodRect outside{50, 0, 60, 10};
    EXPECT_TRUE(DrawPasses(&outside).empty());

    CClipRegion* c = Make();
    dod_SetActiveClipper(c);
    dod_AddClipRect_4i(0, 0, 20, 20);
    dod_AddClipRect_4i(60, 60, 80, 80);
    dod_Set2dClippingMode(2);
    auto passes = DrawPasses(&dest);
    std::sort(passes.begin(), passes.end(),
              [](const DodRect& a, const DodRect& b) { return a.left < b.left; });
    EXPECT_EQ(passes, (std::vector<DodRect>{{0, 0, 20, 20}, {60, 60, 80, 80}}));
    const DodRect small{0, 0, 5, 5};
    EXPECT_EQ(DrawPasses(&small), (std::vector<DodRect>{{0, 0, 20, 20}}));
    EXPECT_TRUE(DrawPasses(&outside).empty());

    // Mode 3 cuts every clipper rectangle to the clip rectangle; one outside it is empty.
    dod_Set2dClippingMode(3);
    passes = DrawPasses(nullptr);
    std::sort(passes.begin(), passes.end(),
              [](const DodRect& a, const DodRect& b) { return a.left < b.left; });
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[0], (DodRect{10, 10, 20, 20}));
    EXPECT_TRUE(RectIsEmpty(passes[1]));

    // The clipper iteration for copies ignores the mode.
    dod_Set2dClippingMode(0);
    int n = 0;
    if (BeginClipperRects(nullptr))
        do
            ++n;
        while (NextClipperRect());
    EXPECT_EQ(n, 2);
}

TEST_F(ClippingTest, TextBatchSharesOneClipperQuery) {
    CClipRegion* c = Make();
    dod_SetActiveClipper(c);
    dod_AddClipRect_4i(0, 0, 20, 20);
    dod_AddClipRect_4i(100, 0, 120, 20);
    dod_Set2dClippingMode(2);
    const DodRect line{0, 0, 50, 10};
    ASSERT_TRUE(BeginTextClip(&line));
    // Every glyph restarts the same filtered iteration, whatever rectangle it passes.
    const DodRect glyph{110, 0, 115, 10};
    EXPECT_EQ(DrawPasses(&glyph), (std::vector<DodRect>{{0, 0, 20, 20}}));
    EXPECT_EQ(DrawPasses(&glyph), (std::vector<DodRect>{{0, 0, 20, 20}}));
    EndTextClip();
    EXPECT_EQ(DrawPasses(&glyph), (std::vector<DodRect>{{100, 0, 120, 20}}));
    const DodRect nowhere{50, 50, 60, 60};
    EXPECT_FALSE(BeginTextClip(&nowhere));
    EXPECT_EQ(CurrentDrawState().clip.textBatch, 0);
}

TEST_F(ClippingTest, LinesAreClippedToTheCurrentClip) {
    CurrentDrawState().clip.currentClip = {0, 0, 11, 11};  // inclusive range 0..10
    struct Case {
        float x0, y0, x1, y1;
        bool visible;
        float ex0, ey0, ex1, ey1;
    };
    const Case cases[] = {
        {2, 2, 8, 8, true, 2, 2, 8, 8},       {8, 8, 2, 2, true, 2, 2, 8, 8},  // ordered so that x0 < x1
        {-10, 5, 20, 5, true, 0, 5, 10, 5},                                    // horizontal, cut at both ends
        {5, -5, 5, 15, true, 5, 0, 5, 10},                                     // vertical, cut to the y range
        {5, 15, 5, -5, true, 5, 10, 5, 0},                                     // vertical keeps its direction
        {12, -5, 12, 15, false, 0, 0, 0, 0},                                   // vertical outside the x range
        {-5, -5, 15, 15, true, 0, 0, 10, 10},                                  // diagonal through corners
        {-5, 20, 20, 20, false, 0, 0, 0, 0},                                   // below
        {0, 20, 20, 0, true, 10, 10, 10, 10},  // touches only the corner (10,10)
        {-20, 0, -1, 10, false, 0, 0, 0, 0},   // left of the range
    };
    for (const Case& k : cases) {
        float x0 = k.x0, y0 = k.y0, x1 = k.x1, y1 = k.y1;
        const bool visible = ClipLineToCurrentClip(x0, y0, x1, y1);
        EXPECT_EQ(visible, k.visible) << k.x0 << "," << k.y0 << " - " << k.x1 << "," << k.y1;
        if (visible && k.visible) {
            EXPECT_FLOAT_EQ(x0, k.ex0);
            EXPECT_FLOAT_EQ(y0, k.ey0);
            EXPECT_FLOAT_EQ(x1, k.ex1);
            EXPECT_FLOAT_EQ(y1, k.ey1);
        }
    }
    CurrentDrawState().clip.currentClip = {5, 5, 5, 9};  // empty
    float a = 0, b = 0, c = 10, d = 10;
    EXPECT_FALSE(ClipLineToCurrentClip(a, b, c, d));
}

}  // namespace
