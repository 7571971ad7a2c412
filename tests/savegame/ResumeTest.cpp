// The driver's world saved on day 30 and loaded again goes on as the run that never stopped.
#include <string>
#include <vector>

#include "SaveGameFixture.h"
#include "common/ByteIO.h"
#include "world/World.h"

namespace {

std::vector<uint8_t> StateImage() {
    std::vector<uint8_t> image;
    ByteWriter out(image);
    g_GameSession.SaveState(out);
    return image;
}

TEST_F(SaveGameTest, ALoadedRunGoesOnAsTheUninterruptedOne) {
    SetUpDemoWorld(5, 1300);
    ASSERT_TRUE(RunDemoDays(30));
    std::string error;
    ASSERT_TRUE(SaveDemoGame("day30", &error)) << error;
    const uint32_t savedAt = g_World.GetTick();
    ASSERT_TRUE(RunDemoDays(30));
    const std::vector<uint8_t> uninterrupted = StateImage();
    const uint64_t digest = HashSimulation();

    // Another world runs in between, so nothing of the first is left but the files.
    SetUpDemoWorld(8, 1310);
    ASSERT_TRUE(RunDemoDays(2));
    ASSERT_TRUE(LoadDemoGame("day30", &error)) << error;
    EXPECT_EQ(g_World.GetTick(), savedAt);
    ASSERT_TRUE(RunDemoDays(30));
    EXPECT_EQ(StateImage(), uninterrupted);
    EXPECT_EQ(HashSimulation(), digest);
}

}  // namespace
