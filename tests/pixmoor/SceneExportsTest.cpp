#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/RenderState.h"

#include <gtest/gtest.h>

namespace {

// No screen is open here: the projection comes from the stored zoom and viewport alone.
TEST(SceneExports, TheProjectionRecordFollowsTheZoomAndTheViewportCentre) {
    EXPECT_EQ(dod_GetProjectionData(nullptr), nullptr);

    ProjectionData data{};
    ASSERT_EQ(dod_GetProjectionData(&data), &data);
    EXPECT_EQ(data.values[0], 256.0f);
    EXPECT_EQ(data.values[1], -256.0f);
    EXPECT_EQ(data.values[4], 320.0f);
    EXPECT_EQ(data.values[5], 240.0f);

    EXPECT_EQ(dod_SetZoomFactor(400.0f, 600.0f, 1.0f), 1);
    // The origin is always 0, 0: the centre is the middle of the given size.
    dod_SetScreenDimensions(100, 50, 800, 600, 1.0f, 1000.0f);
    ASSERT_EQ(dod_GetProjectionData(&data), &data);
    EXPECT_EQ(data.values[0], 400.0f);
    EXPECT_EQ(data.values[1], -600.0f);
    EXPECT_EQ(data.values[2], 1.0f / 400.0f);
    EXPECT_EQ(data.values[4], 400.0f);
    EXPECT_EQ(data.values[5], 300.0f);
    EXPECT_EQ(data.values[10], 400.0f);
    EXPECT_EQ(g_RenderState.constantZ, 1.0f);
}

}  // namespace
