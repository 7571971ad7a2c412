/*
 * Checks the translation between integer render handles and surface pointers, and the saving of
 * render state. Zero and small negative numbers stand for standing surfaces held in globals, while
 * a texture's handle is its own address. The fixture points the globals at its own members, so the
 * handle results depend on identity alone.
 */
#include "pixmoor/device2d/core/DrawState.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/scene3d/SceneFrame.h"

#include <gtest/gtest.h>

namespace {

// Stand-ins for the standing surfaces; only their addresses are used.
struct Standing : ::testing::Test {
    char nullTexture, offscreen, screen, renderSurface, texture;
    // The result must not be dereferenced: it points at a single char, not at a texture object.
    static CMemoryTexture* P(char& c) { return reinterpret_cast<CMemoryTexture*>(&c); }
    void SetUp() override {
        g_NullTexture = P(nullTexture);
        g_OffscreenBuffer = P(offscreen);
        g_ActiveScreen = P(screen);
        g_ActiveRenderSurface = P(renderSurface);
    }
    void TearDown() override {
        // The members die with the fixture, so the globals must not keep their addresses.
        g_NullTexture = g_OffscreenBuffer = g_ActiveScreen = g_ActiveRenderSurface = nullptr;
    }
};

TEST_F(Standing, RenderHandlesResolveAndEncode) {
    struct Case {
        intptr_t handle;
        CMemoryTexture* surface;
    };
    // Both -1 and -4 give the offscreen buffer, but encoding returns -4, so -1 does not survive a
    // round trip. Negative numbers without a surface, such as -5 and -100, give the null texture.
    const Case cases[] = {
        {0, P(nullTexture)},    {-1, P(offscreen)},
        {-4, P(offscreen)},     {-2, P(screen)},
        {-3, P(renderSurface)}, {-5, P(nullTexture)},
        {-100, P(nullTexture)}, {reinterpret_cast<intptr_t>(&texture), P(texture)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveSurfaceHandle(c.handle), c.surface) << c.handle;
    EXPECT_EQ(EncodeSurfaceHandle(P(nullTexture)), 0);
    EXPECT_EQ(EncodeSurfaceHandle(P(renderSurface)), -3);
    EXPECT_EQ(EncodeSurfaceHandle(P(screen)), -2);
    EXPECT_EQ(EncodeSurfaceHandle(P(offscreen)), -4) << "never -1";
    EXPECT_EQ(EncodeSurfaceHandle(P(texture)), reinterpret_cast<intptr_t>(&texture));
}

TEST_F(Standing, MissingObjectsGiveTheNullTexture) {
    g_ActiveScreen = nullptr;
    g_OffscreenBuffer = nullptr;
    EXPECT_EQ(GetRenderSurface(), nullptr);
    EXPECT_EQ(ResolveSurfaceHandle(-3), P(nullTexture)) << "no screen, no render surface";
    EXPECT_EQ(ResolveSurfaceHandle(-2), P(nullTexture));
    EXPECT_EQ(ResolveSurfaceHandle(-1), P(nullTexture));
}

TEST(RenderStateBlock, SaveAndRestoreTheLibraryState) {
    RenderStateBlock* block = nullptr;
    CreateRenderStateBlock(&block);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->constantColor, 0xFFFFFFFFu);
    CurrentDrawState().blendMode = 3;
    g_RenderState.scaleX = 0x8000;
    SaveRenderState(block);
    // Wiped in between, so the values 3 and 0x8000 can come only from the block.
    g_RenderState = RenderState{};
    CurrentDrawState().blendMode = 0;
    RestoreRenderState(block);
    EXPECT_EQ(CurrentDrawState().blendMode, 3u);
    EXPECT_EQ(g_RenderState.scaleX, 0x8000);
    FreeRenderStateBlock(&block);
    EXPECT_EQ(block, nullptr);
    g_RenderState = RenderState{};
    CurrentDrawState().blendMode = 0;
}

}  // namespace
