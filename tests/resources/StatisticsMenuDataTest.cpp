// The statistics menu's data in the game folder: its files pass the layout lint, its four
// category buttons load with their pictures from the file its section names, and its window's
// section and choice list lie in the parchments' file.
#include "2DLib/GraphicsArchives.h"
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
constexpr const char* kSection = "SIDEMENU_STATISTIK";

class StatisticsMenuDataTest : public ResourceTest {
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

TEST_F(StatisticsMenuDataTest, TheFilesPassTheLintAndTheButtonsLoadWithTheirPictures) {
    const std::string buttons = Text("BtnFile");
    const std::string window = Text("PrmFile");
    EXPECT_EQ(window, "./scripts/parchment.ini");
    EXPECT_EQ(LintReport({kSideMenuIni, window, buttons, "./scripts/buttons.ini", "./scripts/tex_gen.ini",
                          "./scripts/default.ini"}),
              "");
    ASSERT_TRUE(g_TextureRegistry.LoadList(kSideMenuIni, 20000));
    const int32_t first = Int("firstButtonID");
    for (int32_t i = 0; i < 4; ++i) {
        CViperButton button;
        EXPECT_TRUE(button.LoadFromIni(buttons.c_str(), first + i)) << i;
        EXPECT_EQ(button.GetWidth(), 22) << i;
        EXPECT_EQ(button.GetHeight(), 22) << i;
        EXPECT_NE(button.GetStateDrawable(1), nullptr) << i;
    }
    // The window's section and, after it, its choice list's.
    const std::string section = "Parchment" + std::to_string(Int("ParchmentID"));
    const std::string choice = "Parchment" + std::to_string(Int("ParchmentID") + 1);
    char value[64] = {};
    EXPECT_TRUE(g_IniCache.Lookup(section.c_str(), "DrawXmin", value, sizeof value, window.c_str()));
    EXPECT_TRUE(g_IniCache.Lookup(choice.c_str(), "ScrollID", value, sizeof value, window.c_str()));
    for (const char* key : {"Farbe0", "Farbe1", "Farbe2", "Farbe3"})
        EXPECT_NE(g_IniCache.GetInt(section.c_str(), key, 0, window.c_str()), 0) << key;
}

}  // namespace
