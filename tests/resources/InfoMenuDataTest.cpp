// The info side menu's data in the game folder: its files pass the layout lint, the section's
// buttons and scroll bar load from the file it names, the buttons' pictures are in the side
// menus' texture list and the chronicle's separator and the location frame in the parchments'.
#include "2DLib/GraphicsArchives.h"
#include "2DLib/KVScrollbar.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "LayoutLint.h"
#include "ResourceFixture.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSideMenuIni = "./scripts/sidemenu.ini";
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr const char* kSection = "SIDEMENU_INFOS";

class InfoMenuDataTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        fs::current_path(KV_GAME_DIR);
        MountArchives("kvarch%d_eng_demo.cpr");
    }
    void TearDown() override {
        fs::current_path(m_dir);
        ResourceTest::TearDown();
    }
    static std::string Text(const char* key) {
        char value[256] = {};
        EXPECT_TRUE(g_IniCache.Lookup(kSection, key, value, sizeof value, kSideMenuIni)) << key;
        return value;
    }
    static int32_t Int(const char* key) { return g_IniCache.GetInt(kSection, key, -1, kSideMenuIni); }
};

TEST_F(InfoMenuDataTest, TheLayoutLintPassesOverTheMenusFiles) {
    EXPECT_EQ(LintReport({kSideMenuIni, kParchmentIni, Text("BtnFile"), "./scripts/tex_gen.ini",
                          "./scripts/default.ini"}),
              "");
}

TEST_F(InfoMenuDataTest, TheSectionNamesTheFilesFontsAndDialog) {
    EXPECT_EQ(Text("PrmFile"), kParchmentIni);
    EXPECT_EQ(Int("ParchmentID"), 3);
    // Both fonts exist and differ, so that an unread letter's title stands out.
    EXPECT_GE(Int("InfoGFont"), 0);
    EXPECT_LE(Int("InfoUFont"), 5);
    EXPECT_NE(Int("InfoGFont"), Int("InfoUFont"));
}

TEST_F(InfoMenuDataTest, TheFiveButtonsAndTheScrollBarLoadWithTheirPictures) {
    ASSERT_TRUE(g_TextureRegistry.LoadList(kSideMenuIni, 20000));
    ASSERT_TRUE(g_TextureRegistry.LoadList(kParchmentIni, 16000));
    const std::string file = Text("BtnFile");
    const int32_t first = Int("firstButtonID");
    for (int32_t i = 1; i <= 5; ++i) {
        CViperButton button;
        EXPECT_TRUE(button.LoadFromIni(file.c_str(), first + i)) << "button " << i;
        EXPECT_GT(button.GetWidth(), 0) << "button " << i;
        EXPECT_GT(button.GetHeight(), 0) << "button " << i;
    }
    CKVScrollbar bar;
    EXPECT_TRUE(bar.LoadFromIni(file.c_str(), Int("ScrollbarID")));
    EXPECT_GT(bar.GetThumbWidth(), 0);
    // Drawn by their ids: the chronicle's separator and the location letters' frame.
    for (int32_t id : {16220, 21004}) {
        const CPackedTexture* texture = g_TextureRegistry.Find(id);
        ASSERT_NE(texture, nullptr) << id;
        TexRect rect{};
        EXPECT_TRUE(texture->GetRect(0, &rect)) << id;
        EXPECT_GT(rect.width, 0) << id;
    }
    g_TextureRegistry.ReleaseList(kParchmentIni, 16000);
    g_TextureRegistry.ReleaseList(kSideMenuIni, 20000);
}

}  // namespace
