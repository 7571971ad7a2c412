// The fog table and the per-vertex fog factor.
#include "SceneFixture.h"

#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/device2d/screen/RenderSurface.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"

#include <vector>

namespace {

// Runs each test with a far distance of 400, so that depths map to easy table entries: 100 lies at
// about entry 1024 and 200 at about 2048.
class FogTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        m_far = g_FarZ;
        m_invFar = g_InvFarZ;
        SetFar(400.0f);
    }
    void TearDown() override {
        SetFar(m_far);
        // SetFar has just computed an inverse of its own; the saved one is put back after it so
        // that the exact earlier value returns.
        g_InvFarZ = m_invFar;
        dod_SetFogExp(0.0f);
        SceneTest::TearDown();
    }

    // Keeps the distance and its inverse in step but leaves the fog table alone; a test that
    // changes the distance has to have the table rebuilt itself.
    static void SetFar(float farZ) {
        g_FarZ = farZ;
        g_InvFarZ = 1.0f / farZ;
    }

    // The fog factor a batch vertex at this depth receives.
    static uint32_t FactorAt(float depth) {
        BatchVertex v{};
        v.sz = depth;
        // A filler with all four bytes set, so the check for zero colour bytes proves that they
        // were written. The factor is returned from the top byte.
        v.specular = 0x12345678u;
        ApplyVertexFog(&v, 1);
        EXPECT_EQ(v.specular & 0x00FFFFFFu, 0u) << "red, green and blue are 0";
        return v.specular >> 24;
    }

    float m_far = 0.0f, m_invFar = 0.0f;
};

TEST_F(FogTest, LinearFogFallsFromStartToEnd) {
    dod_EnableFog(1);
    // The range covers the whole table, so an entry drops by one about every 16 steps: entry 2048
    // should be 255 - 128 = 127, give or take one.
    dod_SetFogLinear(0.0f, 400.0f);
    EXPECT_EQ(FogTableUnusable, 0);
    EXPECT_EQ(FogTable[0], 255);
    EXPECT_EQ(FogTable[4095], 0);
    for (int32_t i = 0; i < 4096; i += 16)
        EXPECT_NEAR(FogTable[i], 255 - i / 16, 1) << i;

    dod_SetFogLinear(100.0f, 200.0f);
    for (int32_t i = 0; i <= 1024; ++i)
        ASSERT_EQ(FogTable[i], 255) << i << ": depth up to 100";
    // Seven entries into a ramp of 1024, the drop is 7 / 1024 x 255, about 1.7, enough to show
    // after rounding.
    EXPECT_LT(FogTable[1031], 255);
    EXPECT_NEAR(FogTable[1536], 128, 1) << "half way";
    for (int32_t i = 2048; i < 4096; ++i)
        ASSERT_EQ(FogTable[i], 0) << i << ": depth from 200 on";

    // Vertices take their entry by depth x 4095 / far, rounded.
    EXPECT_EQ(FactorAt(50.0f), 255u);
    // 150 x 4095 / 400 is 1535.6, which rounds to entry 1536.
    EXPECT_EQ(FactorAt(150.0f), FogTable[1536]);
    EXPECT_EQ(FactorAt(300.0f), 0u);
    dod_EnableFog(0);
    EXPECT_EQ(FactorAt(300.0f), 255u) << "fog off";
}

TEST_F(FogTest, ModesWithoutATableFogNothing) {
    dod_EnableFog(1);
    dod_SetFogLinear(0.0f, 100.0f);
    // Full fog is established first, so the 255 expected below cannot be a leftover.
    ASSERT_EQ(FactorAt(200.0f), 0u);
    dod_SetFogExp(0.5f);
    EXPECT_EQ(FogRenderMode, 7);
    EXPECT_EQ(FogTableUnusable, 1);
    EXPECT_EQ(FactorAt(200.0f), 255u);
    EXPECT_EQ(FogTable[4095], 255);
    dod_SetFogExp2(0.5f);
    EXPECT_EQ(g_RenderState.fogMode, 3);
    EXPECT_EQ(g_RenderState.fogDensity, 0.5f);
    EXPECT_EQ(FactorAt(200.0f), 255u);

    dod_SetFogLinear(500.0f, 600.0f);
    EXPECT_EQ(FogTableUnusable, 1) << "a start beyond the far distance";
    EXPECT_EQ(FactorAt(399.0f), 255u);
    dod_SetFogLinear(-20.0f, -10.0f);
    EXPECT_EQ(FogTableUnusable, 1) << "an end before the eye";
}

TEST_F(FogTest, AnEndNotBeyondTheStartGivesAStep) {
    dod_EnableFog(1);
    struct Case {
        float start, end;
    };
    // Neither range has a positive length to divide by. The table jumps at the start instead: 100
    // of 400 is entry 1024, which is already 0 here although the ramp from 100 to 200 leaves it at
    // 255.
    for (const Case c : {Case{100.0f, 100.0f}, Case{100.0f, 50.0f}}) {
        dod_SetFogLinear(c.start, c.end);
        EXPECT_EQ(FogTableUnusable, 0) << c.end;
        EXPECT_EQ(FogTable[1023], 255) << c.end;
        EXPECT_EQ(FogTable[1024], 0) << c.end << ": from the start on";
        EXPECT_EQ(FogTable[4095], 0) << c.end;
    }
    dod_SetFogLinear(0.0f, 0.0f);
    EXPECT_EQ(FogTable[0], 0);
}

TEST_F(FogTest, TheTableFollowsTheFarDistanceAndOnlyChangesRebuildIt) {
    kvplat::RecordingDevice& device = UseDevice();
    CVideoOffscreenTexture surface;
    g_ActiveScreen = g_ActiveRenderSurface = &surface;
    // A different colour first, so the next call is a real change whatever an earlier test left
    // behind.
    dod_SetFogColor(0xFF000001u);
    device.ClearLog();
    dod_SetFogColor(0xFF405060u);
    dod_SetFogColor(0xFF405060u);
    EXPECT_EQ(dod_SetFogLinear(0.0f, 400.0f), 0xFF405060u);
    EXPECT_EQ(dod_SetFogLinear(0.0f, 400.0f), 0xFF405060u);
    const std::vector<kvplat::D3DRecord> colours = device.Calls(kvplat::D3DCall::FogColour);
    ASSERT_EQ(colours.size(), 2u) << "the colour, then the linear range; the repeats rebuild nothing";
    EXPECT_EQ(colours[0].colour, 0xFF405060u);

    // A far distance of 200 stretches the same range over twice the entries.
    EXPECT_NEAR(FogTable[2048], 128, 1);
    SetFar(200.0f);
    EXPECT_EQ(BuildFogTable(), 0xFF405060u);
    // The last entry now stands for depth 200, half way through the range of 0 to 400: 255 x 0.5 =
    // 127.5, stored as 128.
    EXPECT_EQ(FogTable[4095], 128);
    EXPECT_EQ(FogTableUnusable, 0);
    // The surface is local to this test, so the globals must let go of it before it is destroyed.
    g_ActiveScreen = g_ActiveRenderSurface = nullptr;
}

}  // namespace
