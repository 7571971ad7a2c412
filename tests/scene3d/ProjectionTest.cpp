/*
 * Checks how the parameters of a viewport become global projection state: blit scales, projection
 * scales and centre, near and far reciprocals, and frustum planes. Setters called on an
 * ActiveViewport show in the globals at once, while a CRenderViewport keeps its values to itself
 * until Activate. The last test goes through the dod_ exports instead; its calls build on each
 * other, so their order matters.
 */
#include "SceneFixture.h"

#include <cmath>

namespace {

using Projection = SceneTest;

TEST_F(Projection, AFreshViewportOnA640By480Screen) {
    ActiveViewport v;
    // The blit scales are 16.16 fixed point, so 65536 stands for 1.0 and g_BlitScaled stays 0.
    EXPECT_EQ(g_BlitScaleX, 65536);
    EXPECT_EQ(g_BlitScaleY, 65536);
    EXPECT_EQ(g_BlitScaled, 0);
    EXPECT_EQ(g_ProjScaleX, 256.0f);
    EXPECT_EQ(g_ProjScaleY, -256.0f);
    EXPECT_EQ(g_ProjCentreX, 320.0f);
    EXPECT_EQ(g_ProjCentreY, 240.0f);
    EXPECT_EQ(g_LodDistanceScale, 6.25f);
    EXPECT_EQ(g_ClipMaxX, 639.0f);
    EXPECT_EQ(g_InvNearZ, 1.0f / 0.1f);
}

TEST_F(Projection, DegenerateParametersAreAbsorbed) {
    struct Case {
        const char* what;
        void (*set)(CViewport&);
        void (*check)();
    };
    // Each case gets its own ActiveViewport, so a case states its whole change. In the last one
    // 0x7FFFFFFF * 65536 / 640 is about 2.2e11, far beyond 32 bits, so the expected scale is the
    // largest int32_t.
    const Case cases[] = {
        {"larger screen", [](CViewport& v) { v.SetScreenSize(800, 600); },
         [] {
             // 800 / 640 and 600 / 480 are both 1.25, and 1.25 * 65536 = 81920.
             EXPECT_EQ(g_BlitScaleX, 81920);
             EXPECT_EQ(g_BlitScaleY, 81920);
             EXPECT_EQ(g_BlitScaled, 1);
             EXPECT_EQ(g_BlitScaleXf, 1.25f);
             EXPECT_EQ(g_ProjCentreX, 400.0f);
         }},
        {"far below 0.1", [](CViewport& v) { v.SetViewport(0, 0, 640, 480, 0.1f, 0.05f); },
         [] {
             // The far distance 0.05 is raised to 0.1, and its reciprocal is taken from the raised
             // value.
             EXPECT_EQ(g_FarZ, 0.1f);
             EXPECT_EQ(g_InvFarZ, 1.0f / 0.1f);
         }},
        {"near 0", [](CViewport& v) { v.SetViewport(0, 0, 640, 480, 0.0f, 100.0f); },
         [] { EXPECT_EQ(g_InvNearZ, 1.0f); }},
        {"viewport width 0", [](CViewport& v) { v.SetViewport(0, 0, 0, 480, 0.1f, 100.0f); },
         [] {
             // A width of 0 cannot serve as a divisor, so both axes fall back to 1.0, although the
             // height is valid.
             EXPECT_EQ(g_BlitScaleX, 65536);
             EXPECT_EQ(g_BlitScaleY, 65536);
             EXPECT_EQ(g_BlitScaled, 0);
         }},
        {"y axis mode 2", [](CViewport& v) { v.SetYAxis(2); }, [] { EXPECT_EQ(g_YAxis, -1.0f); }},
        {"y axis mode 1", [](CViewport& v) { v.SetYAxis(1); }, [] { EXPECT_EQ(g_ProjScaleY, 256.0f); }},
        {"huge screen", [](CViewport& v) { v.SetScreenSize(0x7FFFFFFF, 480); },
         [] { EXPECT_EQ(g_BlitScaleX, 0x7FFFFFFF) << "kept in range, computed in 64 bits"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActiveViewport v;
        c.set(v.viewport);
        c.check();
    }
}

TEST_F(Projection, AnInactiveViewportOnlyStoresItsParameters) {
    ActiveViewport active;
    CRenderViewport other;
    // The zoom must not reach the globals yet, since another viewport is active; Activate
    // publishes it.
    other.SetZoom(600.0f, 600.0f);
    EXPECT_EQ(g_ProjScaleX, 256.0f);
    other.Activate();
    EXPECT_EQ(g_ProjScaleX, 600.0f);
}

TEST_F(Projection, TheSidePlanesAreUnitPlanesThroughTheScreenEdges) {
    ActiveViewport v;
    // Unequal zooms and an off-centre origin give the four side planes different slopes, so a
    // swapped pair would show.
    v.viewport.SetZoom(300.0f, 200.0f);
    v.viewport.SetCentre(200, 100);
    for (const float* p : g_FrustumPlanes)
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.0f, 1e-6f);
    // Camera points that project onto the four edges lie on their planes.
    const float z = 10.0f;
    // The projection solved for the camera coordinate: x = (sx - centre) * z / scale. With centre
    // 200 and zoom 300, the left edge at z = 10 is -200 * 10 / 300 = -6.67 and the right edge is
    // 440 * 10 / 300 = 14.67.
    const float left[3] = {-g_ProjCentreX * z / g_ProjScaleX, 0, z};
    const float right[3] = {(640.0f - g_ProjCentreX) * z / g_ProjScaleX, 0, z};
    const float top[3] = {0, -g_ProjCentreY * z / g_ProjScaleY, z};
    const float bottom[3] = {0, (480.0f - g_ProjCentreY) * z / g_ProjScaleY, z};
    const float* onPlane[4] = {left, right, top, bottom};
    for (int i = 0; i < 4; ++i) {
        // Planes 2 to 5 are left, right, top and bottom, in the order of onPlane; 0 and 1 are near
        // and far.
        const float* p = g_FrustumPlanes[2 + i];
        const float* q = onPlane[i];
        EXPECT_NEAR(p[0] * q[0] + p[1] * q[1] + p[2] * q[2] + p[3], 0.0f, 1e-4f) << "plane " << 2 + i;
        // The centre of the view is inside every plane.
        EXPECT_GT(p[0] * 0 + p[1] * 0 + p[2] * z + p[3], 0.0f) << "plane " << 2 + i;
    }
    EXPECT_EQ(g_FrustumPlanes[0][3], -g_NearZ);
    EXPECT_EQ(g_FrustumPlanes[1][3], g_FarZ);
}

// No screen is open: the exports act on the library's own viewport.
TEST_F(Projection, TheExportsSetTheViewportAndReadTheProjectionState) {
    EXPECT_EQ(dod_GetProjectionData(nullptr), nullptr);
    dod_SetZoomFactor(256.0f, 256.0f, 1.0f);
    dod_SetYAxis(0);
    EXPECT_EQ(dod_SetScreenDimensions(100, 50, 640, 480, 0.1f, 100.0f), 0) << "the fog colour";
    ProjectionData data{};
    ASSERT_EQ(dod_GetProjectionData(&data), &data);
    EXPECT_EQ(data.values[0], 256.0f);
    EXPECT_EQ(data.values[1], -256.0f);

    dod_SetScreenDimensions(100, 50, 800, 600, 1.0f, 1000.0f);
    ASSERT_NE(g_ActiveViewport, nullptr);
    // The 100 and 50 passed as left and top are stored as 0, and the centre is half the screen
    // size.
    EXPECT_EQ(g_ActiveViewport->viewportLeft, 0);
    EXPECT_EQ(g_ActiveViewport->viewportTop, 0);
    EXPECT_EQ(g_ProjCentreX, 400.0f);
    EXPECT_EQ(g_ProjCentreY, 300.0f);
    EXPECT_EQ(ConstantZ, 1.0f) << "the constant depth follows the near distance";
    dod_Set3DOrigin(10, 20);
    EXPECT_EQ(g_ProjCentreX, 10.0f);
    dod_SetYAxis(2);
    EXPECT_EQ(g_YAxis, -1.0f);
    dod_SetYAxis(1);
    EXPECT_EQ(g_YAxis, 1.0f);
    dod_SetYAxis(0);

    // The setter answers the value it replaces, here the near distance 1.0 set above.
    EXPECT_EQ(dod_SetConstantZVal(0.5f), 1.0f);
    EXPECT_EQ(dod_SetConstantZVal(0.5f), 0.5f) << "an unchanged value answers itself";
}

}  // namespace
