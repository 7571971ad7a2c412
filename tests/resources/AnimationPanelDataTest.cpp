// The animation panel's and the building animations' data in the game folder: animation.ini
// passes the layout lint; every entry the side pages and windows show names a scene picture
// of the panel's inner size; the frame's eight pieces close exactly round that picture as the
// panel tiles them; and the window decoration's four pieces close round the windows' picture.
#include "2DLib/GraphicsArchives.h"
#include "2DLib/TextureRegistry.h"
#include "LayoutLint.h"
#include "ResourceFixture.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kAnimationIni = "./scripts/animation.ini";
constexpr int32_t kList = 31000;
// The panel: 451 x 537 with the picture at (12, 12), 425 x 510; 17 tiles along the top and
// bottom, 34 down the sides.
constexpr int32_t kPanelW = 451, kPanelH = 537, kInset = 12, kPictureW = 425, kPictureH = 510;

class AnimationPanelDataTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        fs::current_path(KV_GAME_DIR);
        MountArchives("kvarch%d_eng_demo.cpr");
        ASSERT_TRUE(g_TextureRegistry.LoadList(kAnimationIni, kList));
    }
    void TearDown() override {
        g_TextureRegistry.ReleaseList(kAnimationIni, kList);
        fs::current_path(m_dir);
        ResourceTest::TearDown();
    }
    static int32_t Int(const std::string& section, const char* key) {
        return g_IniCache.GetInt(section.c_str(), key, -1, kAnimationIni);
    }
    static TexRect Rect(const CPackedTexture* texture, int32_t index) {
        TexRect r{};
        EXPECT_TRUE(texture->GetRect(index, &r)) << "rectangle " << index;
        return r;
    }
};

TEST_F(AnimationPanelDataTest, TheLayoutLintPasses) {
    EXPECT_EQ(LintReport({kAnimationIni, "./scripts/tex_gen.ini"}), "");
}

TEST_F(AnimationPanelDataTest, EveryShownEntryNamesASceneOfThePanelsInnerSize) {
    // Shown by the nine side pages (0..8) and the weapon smith (9); the pages' animation hooks
    // name 0..6 and the tavern's 10.
    const int32_t count = Int("Animation", "Anims");
    ASSERT_GE(count, 11);
    for (int32_t n = 0; n <= 10; ++n) {
        SCOPED_TRACE("Anim" + std::to_string(n));
        const std::string section = "Anim" + std::to_string(n);
        EXPECT_GE(Int(section, "Animations"), 1);
        const CPackedTexture* scene = g_TextureRegistry.Find(Int(section, "BGID"));
        ASSERT_NE(scene, nullptr);
        EXPECT_NE(scene->GetImage(), nullptr);
        const TexRect r = Rect(scene, 0);
        EXPECT_EQ(r.width, kPictureW);
        EXPECT_EQ(r.height, kPictureH);
    }
}

TEST_F(AnimationPanelDataTest, TheFramePiecesCloseRoundThePicture) {
    const CPackedTexture* frame = g_TextureRegistry.Find(Int("Rahmen", "RahmenID"));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetRectCount(), 8);
    TexRect p[8];
    for (int32_t i = 0; i < 8; ++i)
        p[i] = Rect(frame, i);
    // Corners 0..3 (top left, top right, bottom right, bottom left), edges 4 top, 5 bottom,
    // 6 right, 7 left; the edges start 12 pixels in and are tiled 17 and 34 times.
    EXPECT_EQ(p[0].width, kInset);
    EXPECT_EQ(p[0].height, kInset);
    EXPECT_EQ(p[4].height, kInset) << "the top edge ends where the picture starts";
    EXPECT_EQ(p[7].width, kInset) << "the left edge ends where the picture starts";
    EXPECT_EQ(kInset + 17 * p[4].width, kPanelW - p[1].width) << "top edge meets its corner";
    EXPECT_EQ(kInset + 17 * p[5].width, kPanelW - p[2].width) << "bottom edge meets its corner";
    EXPECT_EQ(kInset + 34 * p[7].height, kPanelH - p[3].height) << "left edge meets its corner";
    EXPECT_EQ(kInset + 34 * p[6].height, kPanelH - p[2].height) << "right edge meets its corner";
    EXPECT_EQ(kPanelW - p[6].width, kInset + kPictureW) << "the right edge starts where the picture ends";
    EXPECT_EQ(kPanelH - p[5].height, kInset + kPictureH) << "the bottom edge starts where the picture ends";
    EXPECT_EQ(p[1].height, p[4].height);
    EXPECT_EQ(p[3].height, p[5].height);
    EXPECT_EQ(p[1].width, p[6].width);
    EXPECT_EQ(p[3].width, p[7].width);
}

TEST_F(AnimationPanelDataTest, TheBuildingAnimationsAndTheirDecorationLoad) {
    const int32_t count = Int("GebaeudeAni", "Anims");
    ASSERT_GE(count, 1);
    ASSERT_LE(count, 19);
    for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // Each is stored as a byte.
        const int32_t frames = Int("GebaeudeAni", ("FramesAni" + std::to_string(i)).c_str());
        const int32_t time = Int("GebaeudeAni", ("FrameTime" + std::to_string(i)).c_str());
        EXPECT_TRUE(frames >= 1 && frames <= 255) << frames;
        EXPECT_TRUE(time >= 1 && time <= 255) << time;
    }
    // Drawn round a window's picture: 31013's bars at c - 140 on y + 55 and y + 207, 31014's
    // sides at c - 140 and c + 132 from y + 63.
    const CPackedTexture* bars = g_TextureRegistry.Find(31013);
    const CPackedTexture* sides = g_TextureRegistry.Find(31014);
    ASSERT_NE(bars, nullptr);
    ASSERT_NE(sides, nullptr);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TexRect bar = Rect(bars, i), side = Rect(sides, i);
        EXPECT_EQ(bar.width, 280);
        EXPECT_EQ(bar.height, 8);
        EXPECT_EQ(side.width, 140 - 132);
        EXPECT_EQ(side.height, 152 - 8);
    }
}

}  // namespace
