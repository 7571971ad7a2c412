// The render-state switches, the per-screen block's start values and the sort settings.
#include "SceneFixture.h"

#include "pixmoor/device2d/core/RenderState.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"
#include "pixmoor/scene3d/SceneBuffers.h"

namespace {

// Gives each test a saved copy of the live render state to change freely, and puts it back
// afterwards.
class RenderSwitchTest : public SceneTest {
protected:
    // The live state is kept aside, since restoring a fresh block zeroes the projection.
    void SetUp() override {
        SceneTest::SetUp();
        CreateRenderStateBlock(&m_live);
        SaveRenderState(m_live);
    }
    void TearDown() override {
        // The restore reads m_live, so it has to come before the block is freed; the base fixture
        // is torn down last.
        RestoreRenderState(m_live);
        FreeRenderStateBlock(&m_live);
        g_RenderState = RenderState{};
        dod_CleanupSorttable();
        SceneTest::TearDown();
    }
    // Owned by the fixture: made in SetUp and released in TearDown.
    RenderStateBlock* m_live = nullptr;
};

TEST_F(RenderSwitchTest, DepthWriteAnswersWhetherItWasOn) {
    struct Case {
        int32_t before, on, result, after;
    };
    // 11 is on, 12 is off and -1 is not set. The answer is 1 only when the state before was 11, so
    // "not set" counts as off, and a nonzero argument such as 5 switches on.
    const Case cases[] = {{-1, 5, 0, 11}, {11, 5, 1, 11}, {12, 5, 0, 11}, {11, 0, 1, 12}, {-1, 0, 0, 12}};
    for (const Case& c : cases) {
        ZWriteState = c.before;
        EXPECT_EQ(dod_SetZWrite(c.on), c.result) << c.before << " " << c.on;
        EXPECT_EQ(ZWriteState, c.after);
    }
    ZBufferMode = -1;
    EXPECT_EQ(dod_SetZBufferMode(3), 0xFF) << "the low byte of 'not set'";
    EXPECT_EQ(dod_SetZBufferMode(1), 3);
    // Fog answers like depth write: not set and off both give 0, and only the third call finds it
    // on.
    FogRenderMode = -1;
    EXPECT_EQ(dod_EnableFog(0), 0);
    EXPECT_EQ(dod_EnableFog(1), 0);
    EXPECT_EQ(dod_EnableFog(1), 1);
    EXPECT_EQ(FogRenderMode, 7);
    EXPECT_EQ(dod_EnableBackfaceCulling(0), 0xFF) << "culling starts on";
}

TEST_F(RenderSwitchTest, DrawModesInstallTheirPairAndOthersChangeNothing) {
    dod_SetPolygonDrawMode(1);
    EXPECT_EQ(DrawStripCallback, kPolygonDrawPairs[1].strip);
    EXPECT_EQ(DrawFanCallback, kPolygonDrawPairs[1].fan);
    // Modes 2 and -1 have no pair here, so the callbacks of mode 1 must stay installed.
    dod_SetPolygonDrawMode(2);
    dod_SetPolygonDrawMode(-1);
    EXPECT_EQ(DrawStripCallback, kPolygonDrawPairs[1].strip);
    dod_SetPolygonDrawMode(0);
    EXPECT_EQ(DrawFanCallback, kPolygonDrawPairs[0].fan);
}

TEST_F(RenderSwitchTest, ABlockNeverSavedRestoresTheStartValues) {
    RenderStateBlock* block = nullptr;
    CreateRenderStateBlock(&block);
    ASSERT_NE(block, nullptr);
    // Making a block sets the live fog defaults, which the block itself does not hold.
    EXPECT_EQ(g_RenderState.fogMode, 1);
    EXPECT_EQ(g_RenderState.fogEnd, 100.0f);
    EXPECT_EQ(g_RenderState.fogDensity, 0.1f);
    // These live values differ from the ones the block captured, so the checks below can tell a
    // restore from a state left alone.
    ZWriteState = 11;
    g_SortScale = 4.0f;
    g_NodeWorkCount = 7;
    RestoreRenderState(block);
    EXPECT_EQ(g_RenderState.fogMode, 0);
    EXPECT_EQ(g_RenderState.fogStart, 0.0f);
    EXPECT_EQ(g_RenderState.fogEnd, 0.0f);
    EXPECT_EQ(g_RenderState.fogDensity, 0.0f);
    EXPECT_EQ(ZWriteState, -1);
    EXPECT_EQ(CullingEnabled, 0xFF);
    EXPECT_EQ(g_SortScale, 1.0f) << "the scene state as it stood when the block was made";
    EXPECT_EQ(g_NodeWorkCount, 100);
    EXPECT_EQ(g_BlitScaleX, 0x10000);
    FreeRenderStateBlock(&block);
    EXPECT_EQ(block, nullptr);
}

TEST_F(RenderSwitchTest, ARestoredBlockForgetsAWorldFreedMeanwhile) {
    RenderStateBlock* block = nullptr;
    CreateRenderStateBlock(&block);
    WorldObject* world = dod_CreateWorld();
    SaveRenderState(block);
    // The first restore shows that a living world comes back. After the world is freed, the same
    // saved block must give null instead of a dangling pointer.
    RestoreRenderState(block);
    EXPECT_EQ(g_ActiveWorld, world);
    dod_FreeObject(world);
    RestoreRenderState(block);
    EXPECT_EQ(g_ActiveWorld, nullptr);
    FreeRenderStateBlock(&block);
}

// Each block keeps its own light list head over one shared set of lights. A light removed
// leaves every list that holds it, whichever block is live, so no list is left holding it.
TEST_F(RenderSwitchTest, BlocksKeepTheirLightsAndARemovedLightLeavesEveryList) {
    LightRecord* shared = dod_AddDirectionalLight(0, 0, 1, 0xFFFFFFFFu, 0);
    RenderStateBlock *a = nullptr, *b = nullptr;
    CreateRenderStateBlock(&a);
    CreateRenderStateBlock(&b);
    // Added after both blocks were made, so it belongs to the live list alone, which is then saved
    // into a. Both lists end in the same tail: onlyA before shared, and later onlyB before shared.
    LightRecord* onlyA = dod_AddPointLight(0, 0, 0, 0xFFFFFFFFu, 0, 1.0f);
    SaveRenderState(a);
    RestoreRenderState(b);
    EXPECT_EQ(g_LightList, shared) << "a new block starts from the lights as they stand";
    LightRecord* onlyB = dod_AddPointLight(1, 1, 1, 0xFFFFFFFFu, 0, 1.0f);
    EXPECT_EQ(dod_RemoveLight(shared), 1) << "held by both lists, behind a light of each";
    EXPECT_EQ(g_LightList, onlyB);
    EXPECT_EQ(onlyB->next, nullptr);
    // Saves the list with onlyB at its head, so that removing onlyB while a is live has a kept
    // list to change.
    SaveRenderState(b);

    RestoreRenderState(a);
    EXPECT_EQ(g_LightList, onlyA);
    EXPECT_EQ(onlyA->next, nullptr) << "the shared light left this list too";
    EXPECT_EQ(dod_RemoveLight(onlyB), 1) << "a light of the kept list goes while another is live";
    EXPECT_EQ(g_LightList, onlyA);
    // The head saved in b was onlyB itself; its removal has to move that head on, here to null.
    RestoreRenderState(b);
    EXPECT_EQ(g_LightList, nullptr);
    EXPECT_EQ(dod_RemoveLight(onlyB), 0) << "removed already";

    // A light whose only list went with its block can still be removed.
    FreeRenderStateBlock(&a);
    EXPECT_EQ(dod_RemoveLight(onlyA), 1);
    FreeRenderStateBlock(&b);
}

TEST_F(RenderSwitchTest, SortSettingsRefuseOutOfRangeValues) {
    ASSERT_EQ(dod_InitSorttable(4, 1000), 1);
    // Set to something other than 1.0, because a successful init resets the scale to 1.0 and a
    // refused one must leave it alone.
    dod_SetSortScaleValue(2.0f);
    struct Case {
        int32_t bits, bytes;
    };
    // Each entry lies just outside a limit: bits go up to 16, and INT32_MAX - 511 is one byte more
    // than the largest size accepted below. Adding 512 to it would overflow int32_t.
    const Case refused[] = {{17, 100}, {-1, 100}, {4, -1}, {4, INT32_MAX - 511}};
    for (const Case& c : refused) {
        EXPECT_EQ(dod_InitSorttable(c.bits, c.bytes), 0) << c.bits << " " << c.bytes;
        EXPECT_EQ(g_SortBits, 4);
        EXPECT_EQ(g_SortBufferSize, 1000);
        EXPECT_EQ(g_SortScale, 2.0f);
    }
    EXPECT_EQ(dod_InitSorttable(16, INT32_MAX - 512), 1);
    EXPECT_EQ(g_SortScale, 1.0f);
    EXPECT_EQ(dod_EnableSortFlags(6), 6u);
    // The answer is the mask that was applied, ~1, and not the remaining flags. Bit 0 was already
    // clear in 6, so the flags do not change.
    EXPECT_EQ(dod_DisableSortFlags(1), 0xFFFFFFFEu);
    EXPECT_EQ(g_SortFlags, 6u);
    EXPECT_EQ(dod_CleanupSorttable(), 0);
    EXPECT_EQ(g_SortFlags, 0u);
    EXPECT_EQ(g_SortBits, 0);
}

TEST_F(RenderSwitchTest, SceneBuffersGrowAndAreReusedWhenSettingsShrink) {
    ASSERT_EQ(dod_InitSorttable(3, 4096), 1);
    ASSERT_TRUE(SizeSceneBuffers());
    // Three sort bits give 1 << 3 = 8 buckets and the mask 7.
    EXPECT_EQ(g_SortMask, 7);
    EXPECT_EQ(NodeWorkBytes(), 32000);
    // Valid offsets are multiples of 80 that leave room for a whole record: 31920 = 399 * 80 is
    // the last, 32000 is the end of the buffer, 81 falls inside a record and -80 lies before the
    // start.
    EXPECT_TRUE(IsNodeWorkOffset(31920));
    EXPECT_FALSE(IsNodeWorkOffset(32000));
    EXPECT_FALSE(IsNodeWorkOffset(81));
    EXPECT_FALSE(IsNodeWorkOffset(-80));
    const unsigned char* work = NodeWorkBuffer;
    // Smaller settings change the mask but keep the allocation, which the unchanged pointer below
    // confirms.
    ASSERT_EQ(dod_InitSorttable(1, 0), 1);
    ASSERT_TRUE(SizeSceneBuffers());
    EXPECT_EQ(g_SortMask, 1);
    EXPECT_EQ(NodeWorkBuffer, work);
    FreeSceneBuffers();
    EXPECT_EQ(NodeWorkBuffer, nullptr);
    EXPECT_EQ(NodeWorkBytes(), 0);
}

}  // namespace
