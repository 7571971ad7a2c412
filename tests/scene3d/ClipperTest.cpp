/*
 * Sends small polygons through the scene's submit path to a recording device and checks what
 * clipping against the near distance and the screen edges makes of them. The tests build corners
 * in camera or screen space, submit them and read the recorded draw calls back as lists of vertex
 * words. The log is shared by the whole test, so it has to be cleared before a submission whose
 * output is to be read alone. Most positions are compared exactly, because a cut must land on its
 * boundary and not merely near it.
 */
#include "PolygonTestSupport.h"

#include "pixmoor/scene3d/FloatMode.h"

#include <algorithm>
#include <cmath>

namespace {

using kvplat::D3DCall;
using Lists = std::vector<std::vector<kvplat::TLWords>>;

class Clipper : public SceneTest {
protected:
    ActiveViewport m_view;  // 640 x 480, near 0.1, far 100
    kvplat::RecordingDevice* m_rec = nullptr;

    void SetUp() override {
        SceneTest::SetUp();
        m_rec = &UseDevice();
    }

    // The fans of one submitted polygon.
    Lists Fans(const std::vector<PolyVertex>& corners) {
        // Without this the result would also hold the fans of earlier submissions in the same
        // test.
        m_rec->ClearLog();
        Submit(corners);
        Lists fans;
        // Other kinds of draw call, such as Strip, are passed over, so an empty result means that
        // no fan was drawn, not that nothing was.
        for (const kvplat::D3DRecord& r : m_rec->Calls(D3DCall::Fan))
            fans.push_back(r.vertices);
        return fans;
    }

    static int32_t CountX(const std::vector<kvplat::TLWords>& fan, float x) {
        return int32_t(
            std::count_if(fan.begin(), fan.end(), [x](const kvplat::TLWords& w) { return F(w[0]) == x; }));
    }
};

TEST_F(Clipper, AVertexBehindNearGivesAQuadWithTwoNearVertices) {
    // Two edges run from depth -1 to depth 2 and each crosses the near distance once. The corner
    // behind is replaced by those two cuts, and with the two kept corners that makes four
    // vertices.
    const Lists fans = Fans({CameraVertex(0, 0, -1), CameraVertex(0.1f, 0, 2), CameraVertex(0, 0.1f, 2)});
    ASSERT_EQ(fans.size(), 1u);
    ASSERT_EQ(fans[0].size(), 4u);
    int32_t onNear = 0;
    for (const kvplat::TLWords& w : fans[0]) {
        if (F(w[2]) != g_NearZ)
            continue;
        ++onNear;
        // The match is exact, so a cut has to carry the stored inverse of the near distance; an
        // interpolated value that is off by one rounding step fails.
        EXPECT_EQ(F(w[3]), g_InvNearZ);
    }
    EXPECT_EQ(onNear, 2);
    EXPECT_TRUE(Fans({CameraVertex(0, 0, -1), CameraVertex(1, 0, -2), CameraVertex(0, 1, -2)}).empty())
        << "wholly behind";
}

TEST_F(Clipper, ScreenCutsLandExactlyOnTheEdges) {
    // Only the first corner is outside. Both edges that meet there are cut at x = 0, so exactly
    // two vertices of the fan have that x; the right side mirrors this at g_ClipMaxX.
    const Lists left = Fans({ScreenVertex(-10, 100), ScreenVertex(100, 100), ScreenVertex(100, 200)});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(CountX(left[0], 0.0f), 2);
    const Lists right = Fans({ScreenVertex(700, 100), ScreenVertex(600, 100), ScreenVertex(600, 200)});
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(CountX(right[0], g_ClipMaxX), 2);
}

TEST_F(Clipper, ATriangleAcrossBothSidesGivesAPentagonClosedAlongEachSide) {
    // One corner left of the screen, one right of it, one inside; the fan in boundary order.
    const Lists fans = Fans({ScreenVertex(-100, 100), ScreenVertex(800, 100), ScreenVertex(320, 400)});
    ASSERT_EQ(fans.size(), 1u);
    const auto& fan = fans[0];
    ASSERT_EQ(fan.size(), 5u);
    EXPECT_EQ(CountX(fan, 0.0f), 2);
    EXPECT_EQ(CountX(fan, g_ClipMaxX), 2);
    // The two vertices on each side follow each other around the boundary.
    for (float side : {0.0f, g_ClipMaxX}) {
        int32_t adjacent = 0;
        // The modulo also pairs the last vertex with the first. Two neighbours on a side count
        // once, while two vertices separated by others count zero.
        for (size_t i = 0; i < fan.size(); ++i)
            adjacent += F(fan[i][0]) == side && F(fan[(i + 1) % fan.size()][0]) == side;
        EXPECT_EQ(adjacent, 1) << side;
    }
}

TEST_F(Clipper, AVertexOnAPlaneIsEmittedUnchanged) {
    const PolyVertex onNear = CameraVertex(0, 0, g_NearZ);
    const PolyVertex onLeft = ScreenVertex(0.0f, 50, 2);
    const PolyVertex onRight = ScreenVertex(g_ClipMaxX, 60, 3);
    for (const PolyVertex& on : {onNear, onLeft, onRight}) {
        // The other corners leave through the top edge, so the triangle is clipped.
        const Lists fans = Fans({on, ScreenVertex(300, -50, 2), ScreenVertex(320, 100, 2)});
        ASSERT_EQ(fans.size(), 1u);
        // The corner was submitted first and must come out first with every word equal, so lying
        // on a plane counts as inside and causes no recomputation.
        EXPECT_EQ(fans[0][0], Words(on));
    }
}

TEST_F(Clipper, AStripWithThreeInsideVerticesClipsOnlyTheRest) {
    const std::vector<PolyVertex> strip = {ScreenVertex(10, 10), ScreenVertex(100, 10), ScreenVertex(10, 100),
                                           ScreenVertex(700, 100), ScreenVertex(-50, 150)};
    m_rec->ClearLog();
    Submit(strip);
    // Taken before the calls to Fans below, which clear the log.
    const Lists drawn = Drawn(*m_rec);
    ASSERT_EQ(m_rec->Calls(D3DCall::Strip).size(), 1u);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], (std::vector<kvplat::TLWords>{Words(strip[0]), Words(strip[1]), Words(strip[2])}));
    const std::vector<PolyVertex> second = {strip[1], strip[2], strip[3]};
    const std::vector<PolyVertex> third = {strip[2], strip[3], strip[4]};
    EXPECT_EQ(Fans(second)[0], drawn[1]) << "triangle 1, 2, 3";
    EXPECT_EQ(Fans(third)[0], drawn[2]) << "triangle 2, 3, 4";
}

TEST_F(Clipper, HalfwayColoursRoundWithTheCurrentMode) {
    // Near 0.1 lies halfway between depths 0 and 0.2, so both cuts have t = 0.5.
    const std::vector<PolyVertex> triangle = {CameraVertex(0, 0, 0.0f, 0xFF000000u),
                                              CameraVertex(0.01f, 0, 0.2f, 0xFFFFFFFFu),
                                              CameraVertex(0, 0.01f, 0.2f, 0xFFFFFFFFu)};
    struct Case {
        bool pipeline;
        uint32_t colour;
    };
    // The colour channels run from 0x00 to 0xFF, and the two modes must differ by one step, 0x7F
    // against 0x7E. Alpha is 0xFF at both ends and stays so.
    for (const Case c : {Case{false, 0xFF7F7F7Fu}, Case{true, 0xFF7E7E7Eu}}) {
        SCOPED_TRACE(c.pipeline ? "pipeline" : "default");
        Lists fans;
        if (c.pipeline) {
            // Lives only to the end of this block, so it covers the submission but not the checks.
            PipelineFloatMode mode;
            fans = Fans(triangle);
        } else {
            fans = Fans(triangle);
        }
        ASSERT_EQ(fans.size(), 1u);
        int32_t cuts = 0;
        for (const kvplat::TLWords& w : fans[0]) {
            if (F(w[2]) != g_NearZ)
                continue;
            ++cuts;
            EXPECT_EQ(w[4], c.colour);
        }
        EXPECT_EQ(cuts, 2);
    }
}

// A polygon of many corners clips exactly as its strip triangles clipped one by one, for
// up to 20 corners: new vertices never overwrite corners that later triangles need.
TEST_F(Clipper, LargePolygonsClipLikeTheirTrianglesAlone) {
    for (int32_t n : {12, 20}) {
        SCOPED_TRACE(n);
        // A wide ellipse around the screen's centre, crossing every edge; corner 0 outside.
        std::vector<PolyVertex> boundary;
        for (int32_t i = 0; i < n; ++i) {
            const float a = 6.2831853f * float(i) / float(n);
            // Each corner gets its own depth and blue value, so a corner overwritten by a new
            // vertex shows up in the comparison. The largest blue is 19 x 12 = 228, which still
            // fits its byte.
            boundary.push_back(ScreenVertex(320 + 420 * std::cos(a), 240 + 300 * std::sin(a),
                                            1 + float(i) / 8, 0xFF000000u | uint32_t(i * 12)));
        }
        const std::vector<PolyVertex> strip = StripOrder(boundary);
        m_rec->ClearLog();
        Submit(strip);
        const Lists whole = Drawn(*m_rec);
        Lists alone;
        for (int32_t k = 0; k + 2 < n; ++k) {
            m_rec->ClearLog();
            Submit({strip[size_t(k)], strip[size_t(k + 1)], strip[size_t(k + 2)]});
            for (const auto& list : Drawn(*m_rec))
                alone.push_back(list);
        }
        // Keeps the equality below from passing on two empty results: 12 corners must give more
        // than 6 lists.
        EXPECT_GT(whole.size(), size_t(n / 2));
        EXPECT_EQ(whole, alone);
    }
}

}  // namespace
