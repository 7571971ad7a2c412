// "./scripts/animation.ini" as the game folder holds it: the layout lint passes over it, and
// [Video] names a still picture for each of the 27 announcement kinds, each in list 31000 and
// loading from the archives.
#include "2DLib/GraphicsArchives.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/TextureRegistry.h"
#include "LayoutLint.h"
#include "ResourceFixture.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {
// Works from the game folder with its archives mounted, so the ids written in the ini file are
// checked against the pictures stored there. One test hands two layout files to the lint and
// expects an empty report. The other loads the texture list, follows each ini key to an id, a
// registered texture, its image and its rectangle, and releases the list at the end.
constexpr const char* kAnimationIni = "./scripts/animation.ini";

class AnimationDataTest : public ResourceTest {
protected:
    // The folder is changed before the archives are mounted, because the archive pattern and the
    // ini path are both relative.
    void SetUp() override {
        ResourceTest::SetUp();
        fs::current_path(KV_GAME_DIR);
        MountArchives("kvarch%d_eng_demo.cpr");
    }
    void TearDown() override {
        fs::current_path(m_dir);
        ResourceTest::TearDown();
    }
};

TEST_F(AnimationDataTest, TheLayoutLintPassesOverTheFile) {
    EXPECT_EQ(LintReport({kAnimationIni, "./scripts/tex_gen.ini"}), "");
}

TEST_F(AnimationDataTest, EveryKindHasAStillPictureThatLoads) {
    ASSERT_TRUE(g_TextureRegistry.LoadList(kAnimationIni, 31000));
    EXPECT_EQ(g_IniCache.GetInt("Video", "Anims", 0, kAnimationIni), 27);
    std::set<int32_t> sizes;
    for (int32_t kind = 0; kind < 27; ++kind) {
        SCOPED_TRACE(kind);
        char key[16];
        std::snprintf(key, sizeof key, "Name%d", kind);
        // Buffer and default both hold "x", so an empty result means the entry is there and empty;
        // a missing key would show up as "x".
        char film[64] = "x";
        g_IniCache.GetString("Video", key, "x", film, sizeof film, kAnimationIni);
        EXPECT_STREQ(film, "") << "the data set ships no films";
        std::snprintf(key, sizeof key, "Schluss%d", kind);
        const CPackedTexture* still = g_TextureRegistry.Find(g_IniCache.GetInt("Video", key, 0, kAnimationIni));
        ASSERT_NE(still, nullptr);
        ASSERT_NE(still->GetImage(), nullptr);
        TexRect r{};
        ASSERT_TRUE(still->GetRect(0, &r));
        // The film rectangle's width, and room for heading, text and buttons below.
        EXPECT_EQ(r.width, 400);
        EXPECT_LE(r.height, 220);
    }
    for (const char* key : {"BGID", "RahmenID", "PergamentID"}) {
        SCOPED_TRACE(key);
        const CPackedTexture* t = g_TextureRegistry.Find(g_IniCache.GetInt("Video", key, 0, kAnimationIni));
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->GetImage(), nullptr);
    }
    TexRect piece{};
    // Index 7 is the last of eight, counted from 0. The pointer needs no check here, since the
    // loop above has already ended the test if RahmenID names no texture.
    EXPECT_TRUE(g_TextureRegistry.Find(g_IniCache.GetInt("Video", "RahmenID", 0, kAnimationIni))->GetRect(7, &piece))
        << "the frame has eight pieces";
    g_TextureRegistry.ReleaseList(kAnimationIni, 31000);
}

}  // namespace
