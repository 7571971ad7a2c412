// The render state a screen's surface sets on its first use and keeps per screen, the quad
// vertices of its 2D drawing, and lines and polygons drawn on it one at a time.
#include "ScreenFixture.h"

#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/device2d/core/RenderState.h"
#include "pixmoor/device2d/text/GameFont.h"
#include "pixmoor/device2d/texture/VideoTextureList.h"
#include "pixmoor/scene3d/Device3D.h"
#include "pixmoor/scene3d/PolygonPath.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"
#include "pixmoor/scene3d/Transform.h"
#include "platform/d3d/Direct3DDevice.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

using kvplat::D3DCall;

// Drives the 2D and 3D drawing calls on real screens and checks two things: the library's global
// state, and the calls that reach a recording device put in place of the graphics device. A test
// that reads device calls installs the recorder after Start and before Open, because the first
// activation of a screen already sends render states. The drawing tests go through OpenForDrawing,
// which also picks the render destination and empties the log, so what they read comes from their
// own calls. The tests with two screens set state on each, switch back and forth and expect each
// screen's values to return.
class RenderStateTest : public ScreenTest {
protected:
    // The device is released first, while the recorder still exists: m_device goes with the
    // fixture object, after the base class has destroyed the screens and shut the library down.
    // The blit scales are globals that one test changes, so they go back to 1 for the next.
    void TearDown() override {
        ReleaseDirect3DDevice();
        g_BlitScaleXf = g_BlitScaleYf = 1.0f;
        ScreenTest::TearDown();
    }
    // The fixture owns the recorder and the library is given a plain pointer to it. The returned
    // reference holds until the next UseDevice or the end of the test.
    kvplat::RecordingDevice& UseDevice() {
        m_device = std::make_unique<kvplat::RecordingDevice>();
        EXPECT_EQ(CreateDirect3DDevice(m_device.get()), 1);
        return *m_device;
    }
    // A screen with the render surface as the render destination and an empty log.
    void OpenForDrawing() {
        Start();
        UseDevice();
        // A failed ASSERT leaves only this helper, not the calling test, so the log is then not
        // cleared.
        ASSERT_NE(Open(800, 600, 32, 0), nullptr);
        dod_SetRenderDest(-3);
        m_device->ClearLog();
    }
    // The recorder keeps vertices as raw 32-bit words; this reads a word's bits as a float without
    // converting the number, so 0x3F800000 gives 1.0.
    static float F(uint32_t word) { return std::bit_cast<float>(word); }
    std::unique_ptr<kvplat::RecordingDevice> m_device;
};

TEST_F(RenderStateTest, TheFirstActivationSetsTheDefaults) {
    Start();
    kvplat::RecordingDevice& device = UseDevice();
    ASSERT_NE(Open(800, 600, 32, 0), nullptr);
    EXPECT_EQ(DrawStripCallback, kPolygonDrawPairs[0].strip);
    EXPECT_EQ(DrawFanCallback, kPolygonDrawPairs[0].fan);
    EXPECT_EQ(CurrentDrawState().blendMode, 1u);
    EXPECT_EQ(dod_GetConstantColor(), 0xFFFFFFFFu);
    EXPECT_EQ(CullingEnabled, 1u);
    EXPECT_EQ(ConstantZ, 1.0f) << "the surface's high depth";
    EXPECT_EQ(QuadVertices[2].sz, 1.0f);
    EXPECT_EQ(QuadVertices[7].colour, 0xFFFFFFFFu);
    EXPECT_EQ(QuadVertices[0].specular, 0xFF000000u);
    // The three codes reach the device once each, in the order they are set.
    std::vector<std::pair<kvplat::RenderStateKind, int32_t>> codes;
    // Only the render state calls are compared, so other calls made while opening do not matter
    // here.
    for (const kvplat::D3DRecord& r : device.Calls(D3DCall::RenderState))
        codes.emplace_back(r.state, r.value);
    const std::vector<std::pair<kvplat::RenderStateKind, int32_t>> expected = {
        {kvplat::RenderStateKind::DepthBuffer, 1},
        {kvplat::RenderStateKind::DepthWrite, 12},
        {kvplat::RenderStateKind::FogMode, 8},
    };
    EXPECT_EQ(codes, expected);
}

// Vertices of the 2D quads carry colour, depth and 1/depth ready made, and the setters update them
// when a value changes instead of at each draw.
TEST_F(RenderStateTest, TheQuadVerticesFollowColourAndClampedDepth) {
    Start();
    ASSERT_NE(Open(800, 600, 32, 0), nullptr);
    // The same colour again rewrites only the blitters' copy.
    QuadVertices[3].colour = 0x12345678u;
    // Spoiling both copies shows which one the setter writes: the blitters' copy comes back, the
    // marked vertex stays.
    CurrentDrawState().constantColor = 0;
    EXPECT_EQ(dod_SetConstantColor(0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(CurrentDrawState().constantColor, 0xFFFFFFFFu);
    EXPECT_EQ(QuadVertices[3].colour, 0x12345678u);

    // A different colour does rewrite the vertices, the marked number 3 among them. The setter
    // returns the colour it replaces.
    EXPECT_EQ(dod_SetConstantColor(0x80402010u), 0xFFFFFFFFu);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(QuadVertices[i].colour, 0x80402010u) << i;
    // ConstantZ keeps the 5 as given while the vertices get the clamped 1, so the two may differ.
    // The reciprocal follows the clamped depth: 1/1 = 1 here, and 1/0.25 = 4 below.
    EXPECT_EQ(dod_SetConstantZVal(5.0f), 1.0f);
    EXPECT_EQ(ConstantZ, 5.0f);
    EXPECT_EQ(QuadVertices[4].sz, 1.0f) << "clamped to the surface's high depth";
    EXPECT_EQ(QuadVertices[4].rhw, 1.0f);
    dod_SetConstantZVal(0.25f);
    EXPECT_EQ(QuadVertices[4].sz, 0.25f);
    EXPECT_EQ(QuadVertices[4].rhw, 4.0f);
    // A depth change leaves the colour in the vertices alone.
    EXPECT_EQ(QuadVertices[4].colour, 0x80402010u);
}

TEST_F(RenderStateTest, TwoScreensKeepTheirOwnRenderState) {
    Start();
    CVideoPrimarySurface* first = Open(800, 600, 32, 0);
    ASSERT_NE(first, nullptr);
    // These four values all differ from the defaults, so a value leaking into the second screen
    // would show. Opening that screen also makes it the active one.
    dod_SetZWrite(1);
    dod_EnableBackfaceCulling(0);
    dod_SetConstantColor(0xFF112233u);
    dod_3dTrans_SetTranslation(1, 2, 3);
    CVideoPrimarySurface* second = Open(800, 600, 32, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ZWriteState, 12) << "the second screen's first use sets the defaults";
    EXPECT_EQ(dod_GetConstantColor(), 0xFFFFFFFFu);
    EXPECT_EQ(CurrentTranslation[0], 0.0f);

    ASSERT_EQ(dod_SwitchActiveScreen(first), 1);
    // 11 is what dod_SetZWrite(1) left on this screen, against the default 12 on the other.
    EXPECT_EQ(ZWriteState, 11);
    EXPECT_EQ(CullingEnabled, 0u);
    EXPECT_EQ(dod_GetConstantColor(), 0xFF112233u);
    EXPECT_EQ(CurrentTranslation[2], 3.0f);
    EXPECT_EQ(PolygonTransform.effective[0], 3.0f) << "the polygon path's copy is rebuilt";
    ASSERT_EQ(dod_SwitchActiveScreen(second), 1);
    EXPECT_EQ(ZWriteState, 12);
    EXPECT_EQ(CullingEnabled, 1u);
}

// The 2D drawing group per screen: clip rectangle, mode and the blitters' flag, current clip,
// active clipper and font. A clipper or font freed while its screen is not active is not
// installed again.
TEST_F(RenderStateTest, TwoScreensKeepTheirOwnClipStateAndFont) {
    // Both fonts draw from the one glyph texture, so it is freed last, after both fonts are gone.
    Start();
    CMemoryTexture* glyphs = dod_CreateMemoryTexture(8, 8, 0x3);
    CGameFont* fonts[2] = {dod_MemoryFont_CreateFixed("A", glyphs, 8, 8, 7),
                           dod_MemoryFont_CreateFixed("B", glyphs, 8, 8, 7)};
    CClipRegion* clippers[2] = {dod_CreateClipper(), dod_CreateClipper()};
    ASSERT_TRUE(fonts[0] && fonts[1] && clippers[0] && clippers[1]);
    struct Side {
        CVideoPrimarySurface* screen;
        DodRect rect, current;
        int32_t mode;
    };
    // The two sides differ in each rectangle and in the mode, so state taken from the wrong screen
    // cannot pass.
    Side sides[2] = {{nullptr, {10, 20, 30, 40}, {1, 1, 5, 5}, CLIP_CLIPPER_AND_RECT},
                     {nullptr, {1, 2, 3, 4}, {2, 2, 6, 6}, CLIP_NONE}};
    for (int i = 0; i < 2; ++i) {
        sides[i].screen = Open(800, 600, 32, 0);
        ASSERT_NE(sides[i].screen, nullptr);
        if (i == 1) {
            // A new screen starts from the state as it stood, but for the default clipper of
            // its first use.
            EXPECT_EQ(dod_Get2dClippingMode(), CLIP_CLIPPER_AND_RECT);
            EXPECT_EQ(GetCurrentFont(), fonts[0]);
            EXPECT_EQ(CurrentDrawState().clip.activeClipper, CurrentDrawState().clip.defaultClipper);
        }
        // Opening made this screen active, so the setters below write to its state. The current
        // clip is stored directly, after the rectangle and mode are set.
        dod_SetClipRect_r(&sides[i].rect);
        dod_Set2dClippingMode(sides[i].mode);
        CurrentDrawState().clip.currentClip = sides[i].current;
        dod_SetActiveClipper(clippers[i]);
        dod_SetFont(fonts[i]);
    }
    auto expectSide = [&](int i, CClipRegion* clipper, CGameFont* font) {
        const ClipState& clip = CurrentDrawState().clip;
        EXPECT_EQ(std::memcmp(&clip.clipRect, &sides[i].rect, sizeof(DodRect)), 0) << i;
        EXPECT_EQ(std::memcmp(&clip.currentClip, &sides[i].current, sizeof(DodRect)), 0) << i;
        EXPECT_EQ(clip.mode, sides[i].mode) << i;
        // The blitters' flag is derived from the mode: 1 for the first side, 0 for the second,
        // whose mode is CLIP_NONE.
        EXPECT_EQ(clip.blitterClip, sides[i].mode != CLIP_NONE ? 1 : 0) << i;
        EXPECT_EQ(clip.activeClipper, clipper) << i;
        EXPECT_EQ(GetCurrentFont(), font) << i;
    };
    // The second round shows that a state which has been put back once is also saved correctly
    // when its screen is left again.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(dod_SwitchActiveScreen(sides[i].screen), 1);
            expectSide(i, clippers[i], fonts[i]);
        }
    }
    // The second screen's clipper and font go while the first is active.
    ASSERT_EQ(dod_SwitchActiveScreen(sides[0].screen), 1);
    dod_FreeClipper(clippers[1]);
    dod_FreeFont(fonts[1]);
    ASSERT_EQ(dod_SwitchActiveScreen(sides[1].screen), 1);
    // The freed clipper is replaced by the screen's default one and the freed font by none, while
    // the rectangles and the mode still come back.
    expectSide(1, CurrentDrawState().clip.defaultClipper, nullptr);
    ASSERT_EQ(dod_SwitchActiveScreen(sides[0].screen), 1);
    expectSide(0, clippers[0], fonts[0]);
    // The clipper is taken out of use before it is freed. It is not the fixture's m_clipper, so
    // TearDown would not free it.
    dod_SetActiveClipper(nullptr);
    dod_FreeClipper(clippers[0]);
    dod_FreeFont(fonts[0]);
    dod_FreeMemoryTexture(glyphs);
}

TEST_F(RenderStateTest, AColuvQuadIsOneStripAfterABindOfTheCurrentTexture) {
    OpenForDrawing();
    const Vertex3D_COLUV quad[4] = {{-1, -1, 10, 0xFF000001u, 0, 0},
                                    {1, -1, 10, 0xFF000002u, 1, 0},
                                    {1, 1, 10, 0xFF000003u, 1, 1},
                                    {-1, 1, 10, 0xFF000004u, 0, 1}};
    EXPECT_EQ(dod_3dPoly_COLUV(quad, 4), 1);
    const auto& log = m_device->Log();
    // The exact count matters: a texture bind and one strip, with no render state sent in between.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].call, D3DCall::BindTexture);
    EXPECT_EQ(log[0].value, GetCurrentTextureId());
    ASSERT_EQ(log[1].call, D3DCall::Strip);
    ASSERT_EQ(log[1].vertices.size(), 4u);
    // Strip order: corners 0, 1, 3, 2.
    const uint32_t colours[4] = {0xFF000001u, 0xFF000002u, 0xFF000004u, 0xFF000003u};
    // Word 4 of a recorded vertex is its colour. Each corner has its own, so the colours reveal
    // the order.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(log[1].vertices[size_t(i)][4], colours[i]) << i;
    // Entry 2 of the strip is corner 3, whose texture coordinates are 0 and 1.
    EXPECT_EQ(F(log[1].vertices[2][6]), 0.0f);
    EXPECT_EQ(F(log[1].vertices[2][7]), 1.0f);
}

TEST_F(RenderStateTest, TwoDimensionalPolygonsAreScaledToScreenPixels) {
    OpenForDrawing();
    // Unequal scales tell the axes apart: the corner (10, 20) becomes (20, 10), x 100 becomes 200
    // and y 200 becomes 100.
    g_BlitScaleXf = 2.0f;
    g_BlitScaleYf = 0.5f;
    const Vertex3D tri[3] = {{10, 20, 0.5f}, {100, 20, 0.5f}, {10, 200, 0.5f}};
    EXPECT_EQ(dod_2dPoly(tri, 3), 1);
    const auto strips = m_device->Calls(D3DCall::Strip);
    ASSERT_EQ(strips.size(), 1u);
    const auto& v = strips[0].vertices;
    EXPECT_EQ(F(v[0][0]), 20.0f);
    EXPECT_EQ(F(v[0][1]), 10.0f);
    EXPECT_EQ(F(v[1][0]), 200.0f);
    EXPECT_EQ(F(v[2][1]), 100.0f);
    // Depth 0.5 gives 1/0.5 = 2. This vertex type has no colour of its own, so the constant colour
    // fills word 4.
    EXPECT_EQ(F(v[0][3]), 2.0f) << "1/z";
    EXPECT_EQ(v[0][4], 0xFFFFFFFFu) << "the constant colour";
}

TEST_F(RenderStateTest, ALineCrossingTheNearPlaneIsCutThere) {
    OpenForDrawing();
    // One end lies behind the camera and the other at depth 10, so only the first is moved, to the
    // near plane.
    const Vertex3D a{0, 0, -5}, b{0, 10, 10};
    EXPECT_EQ(dod_3dLine(&a, &b), 1);
    const auto lines = m_device->Calls(D3DCall::Line);
    ASSERT_EQ(lines.size(), 1u);
    const auto& ends = lines[0].corners;
    EXPECT_EQ(ends[0].z, g_NearZ);
    EXPECT_EQ(ends[1].z, 10.0f);
    // The far end has y/z = 10/10 = 1, so it lands one projection scale from the centre. The
    // recorded z stays the undivided depth.
    EXPECT_FLOAT_EQ(ends[1].y, g_ProjCentreY + g_ProjScaleY * 1.0f);
    const Vertex3D c{0, 0, -5}, d{0, 1, -1};
    EXPECT_EQ(dod_3dLine(&c, &d), 0) << "wholly behind the camera";
}

TEST_F(RenderStateTest, CornerCountsOutsideTheirLimitsDrawNothing) {
    OpenForDrawing();
    Vertex3D v[21];
    uint32_t index[21];
    for (int i = 0; i < 21; ++i) {
        // Twenty steps of 0.29 make 5.8 radians, less than a full turn, so the corners are
        // distinct points of a convex shape. Depth 10 puts them in front of the camera.
        const float a = float(i) * 0.29f;
        v[i] = {std::cos(a), std::sin(a), 10};
        index[i] = uint32_t(i);
    }
    struct Case {
        const char* what;
        int32_t drawn;
        int32_t (*draw)(const Vertex3D*, const uint32_t*);
    };
    // The cases sit on both sides of each limit: plain polygons take 3 to 8 corners, indexed ones
    // up to 20. A null vertex or index pointer also has to return 0.
    const Case cases[] = {
        {"2 corners", 0, [](const Vertex3D* p, const uint32_t*) { return dod_3dPoly(p, 2); }},
        {"8 corners", 1, [](const Vertex3D* p, const uint32_t*) { return dod_3dPoly(p, 8); }},
        {"9 corners", 0, [](const Vertex3D* p, const uint32_t*) { return dod_3dPoly(p, 9); }},
        {"9 in 2D", 0, [](const Vertex3D* p, const uint32_t*) { return dod_2dPoly(p, 9); }},
        {"20 indexed", 1,
         [](const Vertex3D* p, const uint32_t* i) { return dod_3dPoly_indexed_dw(p, i, 20); }},
        {"21 indexed", 0,
         [](const Vertex3D* p, const uint32_t* i) { return dod_3dPoly_indexed_dw(p, i, 21); }},
        {"no indices", 0,
         [](const Vertex3D* p, const uint32_t*) { return dod_2dPoly_indexed_dw(p, nullptr, 3); }},
        {"no vertices", 0, [](const Vertex3D*, const uint32_t*) { return dod_3dPoly(nullptr, 3); }},
    };
    for (const Case& c : cases) {
        m_device->ClearLog();
        EXPECT_EQ(c.draw(v, index), c.drawn) << c.what;
        // A polygon may go out as a strip or as a fan, so either counts as drawn.
        EXPECT_EQ(m_device->Calls(D3DCall::Strip).size() + m_device->Calls(D3DCall::Fan).size() > 0,
                  c.drawn == 1)
            << c.what;
    }
}

TEST_F(RenderStateTest, AMemoryTextureDestinationDrawsNothing) {
    OpenForDrawing();
    dod_SetRenderDest(-1);
    const Vertex3D tri[3] = {{0, 0, 10}, {1, 0, 10}, {0, 1, 10}};
    EXPECT_EQ(dod_3dPoly(tri, 3), 0);
    EXPECT_EQ(dod_3dLine(&tri[0], &tri[1]), 0);
    // The log has to be entirely empty: a refused draw must not even bind a texture.
    EXPECT_TRUE(m_device->Log().empty());
}

}  // namespace
