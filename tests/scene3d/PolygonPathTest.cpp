/*
 * Follows polygons from their corners to the draw calls that a recording device logs. Corners are
 * transformed and projected, back faces are dropped, and what lies on the screen goes out as a
 * strip, while a polygon crossing the edge is clipped into fans. With sorting switched on,
 * polygons wait in a table until DrawSortTable runs. The stages share g_PolygonWork, and the sort
 * buffers have to be set up before the sort flag is used.
 */
#include "PolygonTestSupport.h"

#include "pixmoor/scene3d/FloatMode.h"

#include <cmath>
#include <limits>

namespace {

using kvplat::D3DCall;

// Fixture that keeps a viewport active for the whole test and feeds corners through the current
// transform.
class PolygonPath : public SceneTest {
protected:
    ActiveViewport m_view;  // 640 x 480: scales 256 and -256, centre (320, 240)

    // Object-space corners through the current transform.
    static void Transform(const std::vector<std::array<float, 3>>& corners) {
        // Each slot is cleared before its corner is written, so nothing from an earlier polygon
        // remains. The count has to be set before the transform runs, and the number of corners
        // must not exceed the slots.
        for (size_t i = 0; i < corners.size(); ++i) {
            PolyVertex& v = g_PolygonWork.slots[i];
            v = PolyVertex{};
            v.ox = corners[i][0], v.oy = corners[i][1], v.oz = corners[i][2];
            v.colour = 0xFFFFFFFFu;
        }
        g_PolygonWork.transformCount = int32_t(corners.size());
        TransformPolygonVertices();
    }
};

TEST_F(PolygonPath, APointIsTransformedAndProjected) {
    UseDevice();
    dod_3dTrans_SetTranslation(0, 0, 1);
    // The first corner moves to z = 1 + 1 = 2, so rhw is 1/2. Then sx = 320 + 256 * 1 * 0.5 = 448
    // and sy = 240 - 256 * 1 * 0.5 = 112; the vertical scale is negative because screen y grows
    // downwards.
    Transform({{1, 1, 1}, {2, 1, 1}, {1, 2, 1}});
    const PolyVertex& v = g_PolygonWork.slots[0];
    EXPECT_EQ(v.sz, 2.0f);
    EXPECT_EQ(v.rhw, 0.5f);
    EXPECT_EQ(v.sx, 448.0f);
    EXPECT_EQ(v.sy, 112.0f);
    EXPECT_EQ(v.cx, 1.0f);
}

// The test looks at the sign bit, not at the value: a determinant of +0 is drawn and one of -0 is
// dropped, although the two compare equal.
TEST_F(PolygonPath, BackFacesAreDroppedByTheSignBitOfTheDeterminant) {
    struct Case {
        const char* what;
        std::vector<std::array<float, 3>> corners;
        bool negativeZeros;  // a transform whose zeros are all -0, which keeps -0 positions
        bool drawn;
    };
    const float z = -0.0f;
    const Case cases[] = {
        {"D = 1", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, false, true},
        {"D = -1", {{0, 0, 1}, {0, 1, 1}, {1, 0, 1}}, false, false},
        {"D = +0, edge-on", {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}, false, true},
        {"D = -0", {{-1, -1, 1}, {z, z, 1}, {0, z, 1}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvplat::RecordingDevice& device = UseDevice();
        // Adding +0 to -0 gives +0, so an ordinary matrix or a translation of +0 would lose the
        // negative zeros this case depends on.
        if (c.negativeZeros) {
            const float m[9] = {1, z, z, z, 1, z, z, z, 1};
            dod_3dTrans_LoadMatrix(m);
            dod_3dTrans_SetTranslation(z, z, z);
        }
        Transform(c.corners);
        EXPECT_EQ(!Drawn(device).empty(), c.drawn);
        // The device is released inside the loop, so the log read for one case holds no calls from
        // another.
        ReleaseDirect3DDevice();
        Reset();
    }
}

TEST_F(PolygonPath, AnInsideQuadGoesOutAsOneStripAndAnOutsideThirdVertexClipsEveryTriangle) {
    kvplat::RecordingDevice& device = UseDevice();
    const std::vector<PolyVertex> quad = StripOrder(
        {ScreenVertex(10, 10), ScreenVertex(100, 10), ScreenVertex(100, 100), ScreenVertex(10, 100)});
    Submit(quad);
    ASSERT_EQ(device.Calls(D3DCall::Strip).size(), 1u);
    const auto strip = device.Calls(D3DCall::Strip)[0].vertices;
    ASSERT_EQ(strip.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(strip[i], Words(g_PolygonWork.slots[i])) << "slot " << i;
    EXPECT_TRUE(device.Calls(D3DCall::Fan).empty());

    // Starts a new log, so that the counts below belong to the second polygon alone.
    device.ClearLog();
    std::vector<PolyVertex> third = quad;
    // 700 lies right of the last column, 639. Slots 0 and 1 are still inside, and the four
    // vertices make 4 - 2 = 2 triangles.
    third[2].sx = 700;  // slot 2, the first vertex outside
    Submit(third);
    EXPECT_TRUE(device.Calls(D3DCall::Strip).empty()) << "two leading vertices make no strip";
    EXPECT_EQ(device.Calls(D3DCall::Fan).size(), 2u) << "n - 2 triangles clipped";
}

TEST_F(PolygonPath, ScreenTestsCompareBitPatterns) {
    struct Case {
        float sx;
        bool inside;
    };
    // The bit pattern of 639.0f is 0x441FC000. The next float up is already outside, and a NaN has
    // a larger pattern, so it is refused as well. -0 is refused for its sign bit, although it
    // equals 0.
    const Case cases[] = {{-0.0f, false},
                          {0.0f, true},
                          {639.0f, true},
                          {std::nextafter(639.0f, 1e9f), false},
                          {std::numeric_limits<float>::quiet_NaN(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sx);
        kvplat::RecordingDevice& device = UseDevice();
        Submit({ScreenVertex(c.sx, 10), ScreenVertex(100, 10), ScreenVertex(100, 100)});
        EXPECT_EQ(device.Calls(D3DCall::Strip).size(), c.inside ? 1u : 0u);
        ReleaseDirect3DDevice();
    }
}

TEST_F(PolygonPath, WithoutCallbacksAPolygonIsDropped) {
    kvplat::RecordingDevice& device = UseDevice();
    DrawStripCallback = nullptr;
    DrawFanCallback = nullptr;
    Submit({ScreenVertex(10, 10), ScreenVertex(100, 10), ScreenVertex(100, 100)});
    // The first triangle is fully inside and would need the strip callback; this one has a corner
    // at x = -10 and would need the fan callback.
    Submit({ScreenVertex(-10, 10), ScreenVertex(100, 10), ScreenVertex(100, 100)});
    EXPECT_TRUE(Drawn(device).empty());
}

TEST_F(PolygonPath, SortKeysRoundWithTheCurrentModeAndAreClamped) {
    ASSERT_TRUE(SetupSortBuffers(3, 4096));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float key;
        bool pipeline;
        int32_t bucket;
    };
    // Under the default mode ties go to the even number, so 2.5 gives 2 and 3.5 gives 4, while 2.9
    // gives 3 but only 2 in the pipeline mode. Results are held within 0 to 7, so 9 and 1e30 land
    // in bucket 7, and negative keys and NaN in bucket 0.
    const Case cases[] = {
        {2.9f, true, 2},  {2.5f, false, 2},  {3.5f, false, 4},   {2.9f, false, 3}, {-0.4f, false, 0},
        {9.0f, false, 7}, {1e30f, false, 7}, {-1e30f, false, 0}, {nan, false, 0},  {-nan, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        int32_t bucket;
        if (c.pipeline) {
            // The mode lasts as long as this object, so the inner block has to end before the
            // rounding mode is checked below.
            PipelineFloatMode mode;
            bucket = SortBucketOf(c.key);
        } else {
            bucket = SortBucketOf(c.key);
        }
        EXPECT_EQ(bucket, c.bucket);
        EXPECT_EQ(std::fegetround(), FE_TONEAREST) << "the caller's mode is back";
    }
}

TEST_F(PolygonPath, SortedPolygonsAreDrawnFarToNearAndNewestFirstWithinABucket) {
    kvplat::RecordingDevice& device = UseDevice();
    ASSERT_TRUE(SetupSortBuffers(3, 4096));
    // From here on submitted polygons are stored in the sort table instead of being drawn.
    g_SortFlags = 1;
    // Average depths 2, 2 and 50 (beyond the last bucket), marked by their first x.
    Submit({ScreenVertex(1, 0, 2), ScreenVertex(100, 10, 2), ScreenVertex(100, 100, 2)});
    Submit({ScreenVertex(2, 0, 2), ScreenVertex(100, 10, 2), ScreenVertex(100, 100, 2)});
    Submit({ScreenVertex(3, 0, 50), ScreenVertex(100, 10, 50), ScreenVertex(100, 100, 50)});
    EXPECT_TRUE(Drawn(device).empty()) << "only sorted so far";
    g_PolygonWork.boundTexture = -2;  // as at the start of a scene pass
    DrawSortTable();
    const auto drawn = Drawn(device);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(F(drawn[0][0][0]), 3.0f) << "the far key first";
    EXPECT_EQ(F(drawn[1][0][0]), 2.0f) << "then the newer of one bucket";
    EXPECT_EQ(F(drawn[2][0][0]), 1.0f);
    // Immediate polygons carry no texture; -1 is bound once, when it changes.
    const auto binds = device.Calls(D3DCall::BindTexture);
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].value, -1);
}

TEST_F(PolygonPath, AFullPolygonBufferDropsPolygonsSilently) {
    kvplat::RecordingDevice& device = UseDevice();
    // 512 usable bytes before the limit: a triangle record takes 16 + 3 x 84 = 268.
    ASSERT_TRUE(SetupSortBuffers(1, 1024));
    g_SortFlags = 1;
    const std::vector<PolyVertex> triangle = {ScreenVertex(1, 0), ScreenVertex(100, 10),
                                              ScreenVertex(100, 100)};
    // Records start at 0, 268 and 536. The first two positions are below 512, so both are stored,
    // the second one running past the limit to 536. The third and later ones are dropped, which
    // leaves two of five.
    for (int i = 0; i < 5; ++i)
        Submit(triangle);
    DrawSortTable();
    EXPECT_EQ(Drawn(device).size(), 2u) << "written while the position was below the limit";
}

}  // namespace
