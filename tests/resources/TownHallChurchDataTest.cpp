// The town hall and church windows' data in the game folder: the church's section loads through
// its window, and every picture the two windows draw by id is in texture list 32000 with the
// frames they draw.
#include "2DLib/GraphicsArchives.h"
#include "2DLib/TextureRegistry.h"
#include "ResourceFixture.h"
#include "buildings/ChurchParchment.h"
#include "buildings/TownHallParchment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFile = "./scripts/BuildingParchment.ini";

class TownHallChurchDataTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        fs::current_path(KV_GAME_DIR);
        MountArchives("kvarch%d_eng_demo.cpr");
    }
    void TearDown() override {
        g_TextureRegistry.Clear();
        fs::current_path(m_dir);
        ResourceTest::TearDown();
    }
};

TEST_F(TownHallChurchDataTest, TheWindowsFindTheirPictures) {
    CChurchParchment church;
    church.SetSize(425, 510, 0);
    ASSERT_TRUE(church.LoadFromIni(kFile, 0));
    CTownHallParchment hall;
    hall.SetSize(425, 510, 0);
    ASSERT_TRUE(hall.LoadFromIni(kFile, 0));
    EXPECT_TRUE(g_TextureRegistry.HasSubTexture(church.GetPastorTexture(), 0));
    const struct {
        int32_t id;
        int32_t frames;
    } pictures[] = {{16001, 39}, {16058, 4}, {16059, 1}, {16054, 1}, {20013, 1}, {20017, 1}, {32006, 1},
                    {32007, 1},  {32008, 1}, {32009, 1}, {32010, 1}, {31062, 1}, {31063, 1}};
    for (const auto& p : pictures)
        for (int32_t frame = 0; frame < p.frames; ++frame)
            EXPECT_TRUE(g_TextureRegistry.HasSubTexture(p.id, frame)) << p.id << " frame " << frame;
    // The two windows count the list once each; releasing them lets it go.
    EXPECT_EQ(g_TextureRegistry.GetListRefCount(32000), 2);
    hall.ReleaseControls();
    church.ReleaseControls();
    EXPECT_EQ(g_TextureRegistry.GetListRefCount(32000), -1);
}

}  // namespace
