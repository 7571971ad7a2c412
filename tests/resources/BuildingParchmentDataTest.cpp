// The building windows' shared file in the game folder: it passes the layout lint, its demolish
// button and its two number boxes load through their own loaders with their looks and sizes,
// and its texture list holds the title banner every window draws.
#include "2DLib/EditBox.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "LayoutLint.h"
#include "ResourceFixture.h"
#include "buildings/KontorParchment.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFile = "./scripts/BuildingParchment.ini";

class BuildingParchmentDataTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        fs::current_path(KV_GAME_DIR);
        MountArchives("kvarch%d_eng_demo.cpr");
        ASSERT_TRUE(g_TextureRegistry.LoadList(kFile, 32000));
    }
    void TearDown() override {
        g_TextureRegistry.ReleaseList(kFile, 32000);
        fs::current_path(m_dir);
        ResourceTest::TearDown();
    }
};

TEST_F(BuildingParchmentDataTest, TheLayoutLintPasses) {
    EXPECT_EQ(LintReport({kFile, "./scripts/KontorChart.ini", "./scripts/Gesichter.ini",
                          "./scripts/tex_gen.ini", "./scripts/default.ini"}),
              "");
}

// The trading office window loads through its own loader: its section names the table's file,
// whose material table has the three column groups the extension form heads; both pictures and
// all twenty faces exist.
TEST_F(BuildingParchmentDataTest, TheTradingOfficeWindowAndTheFacesLoad) {
    CKontorParchment window;
    window.SetSize(425, 510, 0);
    EXPECT_TRUE(window.LoadFromIni(kFile, 0));
    const CChartLayout& chart = window.Chart();
    EXPECT_EQ(chart.GetColumns(), 10);
    EXPECT_EQ(chart.GetRows(), 3);
    EXPECT_GT(chart.GetRowHeight(), 0);
    for (int32_t id : {g_IniCache.GetInt("Kontorparchment", "KohleID", 0, kFile),
                       g_IniCache.GetInt("Kontorparchment", "TimeID", 0, kFile)}) {
        const CPackedTexture* texture = g_TextureRegistry.Find(id);
        ASSERT_NE(texture, nullptr) << id;
        TexRect rect{};
        EXPECT_TRUE(texture->GetRect(0, &rect)) << id;
    }
    // The amount boxes come from TextBox1 and are wide enough for 9999 in font 0.
    EXPECT_GE(window.AmountBox(0).GetWidth(), 32);
    for (int32_t face = 35000; face < 35020; ++face)
        EXPECT_TRUE(g_TextureRegistry.HasSubTexture(face, 0)) << face;
    window.ReleaseControls();
    EXPECT_EQ(g_TextureRegistry.GetListRefCount(35000), -1);
}

TEST_F(BuildingParchmentDataTest, TheSectionsLoadThroughTheirWidgetsLoaders) {
    CViperButton demolish;
    demolish.LoadFromIni(kFile, 3);
    for (int32_t state = 0; state < 4; ++state)
        EXPECT_NE(demolish.GetStateDrawable(state), nullptr) << state;
    EXPECT_EQ(demolish.GetWidth(), 26);

    // The level box and the number box: entries that load, framed, wide enough for their
    // figures in font 0.
    for (const auto& [section, width] : {std::pair{1, 36}, std::pair{4, 72}}) {
        CNumberEditBox box;
        EXPECT_TRUE(box.LoadFromIni(kFile, section)) << section;
        EXPECT_EQ(box.GetWidth(), width) << section;
        EXPECT_EQ(box.GetFont(), 0) << section;
        EXPECT_TRUE(box.IsEnabled()) << section;
    }

    // The title banner is drawn centred 146 pixels either side of the window's middle.
    const CPackedTexture* banner = g_TextureRegistry.Find(31006);
    ASSERT_NE(banner, nullptr);
    TexRect rect{};
    ASSERT_TRUE(banner->GetRect(0, &rect));
    EXPECT_EQ(rect.width, 292);
    EXPECT_GT(rect.height, 20);
}

// The guild window's and the lender's sections: every picture the guild names is in list 32000
// with the frames the window draws (two sheets, the book's frame 0 and the larger ships' 3..5),
// the trading centres' three map pictures are in list 16000 of parchment.ini, the hall's ship
// buttons load, and the lender's confirm button sits inside the window above its close button.
TEST_F(BuildingParchmentDataTest, TheGuildAndLenderSectionsNameWhatTheyDraw) {
    const struct {
        const char* key;
        int32_t frames;
    } pictures[] = {{"PergamentID", 2}, {"CrewID", 1}, {"HerzID", 1},
                    {"KapitaenID", 1},  {"BuchID", 6}, {"HakenID", 1}};
    for (const auto& p : pictures) {
        const int32_t id = g_IniCache.GetInt("Gildeparchment", p.key, 0, kFile);
        const CPackedTexture* texture = g_TextureRegistry.Find(id);
        ASSERT_NE(texture, nullptr) << p.key;
        TexRect rect{};
        EXPECT_TRUE(texture->GetRect(p.frames - 1, &rect)) << p.key;
        EXPECT_GT(rect.width, 0) << p.key;
    }
    EXPECT_EQ(g_IniCache.GetInt("Gildeparchment", "PergamentID", 0, kFile), 32004);
    // The convoy columns' icons and the notice's tick, drawn by id.
    for (int32_t id : {32045, 20013, 20017, 16054, 20008})
        EXPECT_NE(g_TextureRegistry.Find(id), nullptr) << id;

    const int32_t back = g_IniCache.GetInt("Gildeparchment", "IDBack", 0, kFile);
    EXPECT_EQ(back, 21000);
    ASSERT_TRUE(g_TextureRegistry.LoadList("./scripts/parchment.ini", 16000));
    for (int32_t i = 0; i < 3; ++i) {
        const CPackedTexture* texture = g_TextureRegistry.Find(back + i);
        ASSERT_NE(texture, nullptr) << back + i;
        TexRect rect{};
        ASSERT_TRUE(texture->GetRect(0, &rect));
        if (i < 2) {
            EXPECT_EQ(rect.width, 400);
            EXPECT_EQ(rect.height, 150);
        }
    }
    g_TextureRegistry.ReleaseList("./scripts/parchment.ini", 16000);

    CViperButton ship;
    ship.LoadFromIni(kFile, 1);
    EXPECT_NE(ship.GetStateDrawable(1), nullptr);
    EXPECT_GT(ship.GetWidth(), 0);

    int32_t pos[3] = {-1, -1, -1};
    ASSERT_EQ(std::sscanf(ReadLayoutString("Bankparchment", "Bestaet2DPos", "", kFile).c_str(), "%d %d %d",
                          &pos[0], &pos[1], &pos[2]),
              3);
    EXPECT_GE(pos[0], 0);
    EXPECT_LE(pos[0] + 200, 425);
    EXPECT_LE(pos[1] + 26, 510 - 26);
}

}  // namespace
