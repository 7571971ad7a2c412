// The build side menu's data in the game folder: its files pass the layout lint, the section
// names its layout values, the five tabs load from the file it names with their pictures in the
// side menus' texture list, the back button loads from the template buttons, and the menu itself
// loads and lays its buttons out inside its area.
#include "2DLib/GraphicsArchives.h"
#include "2DLib/MenuBase.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "LayoutLint.h"
#include "ResourceFixture.h"
#include "files/IniCache.h"
#include "gamescreen/BuildMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSideMenuIni = "./scripts/sidemenu.ini";
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr const char* kSection = "SIDEMENU_BUILD";

class BuildMenuDataTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        fs::current_path(KV_GAME_DIR);
        MountArchives("kvarch%d_eng_demo.cpr");
        ASSERT_TRUE(g_TextureRegistry.LoadList(kSideMenuIni, 20000));
        ASSERT_TRUE(g_TextureRegistry.LoadList(kParchmentIni, 16000));
    }
    void TearDown() override {
        g_TextureRegistry.ReleaseList(kParchmentIni, 16000);
        g_TextureRegistry.ReleaseList(kSideMenuIni, 20000);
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

TEST_F(BuildMenuDataTest, TheLayoutLintPassesOverTheMenusFiles) {
    EXPECT_EQ(LintReport({kSideMenuIni, Text("BtnFile"), "./scripts/buttons.ini", "./scripts/tex_gen.ini",
                          "./scripts/default.ini"}),
              "");
}

TEST_F(BuildMenuDataTest, TheTabsTheBackButtonAndTheMoneyIconLoad) {
    for (const char* key : {"HeadlineY", "Seitenrand", "Spaltenbreite", "MoneyTexID", "firstButtonID"})
        EXPECT_GE(Int(key), 0) << key;
    const std::string file = Text("BtnFile");
    for (int32_t i = 0; i < kBuildTabCount; ++i) {
        CViperButton tab;
        tab.LoadFromIni(file.c_str(), Int("firstButtonID") + i);
        EXPECT_TRUE(tab.GetStateDrawable(1) != nullptr) << "tab " << i;
        EXPECT_GT(tab.GetWidth(), 1) << "tab " << i;
    }
    CViperButton back;
    back.LoadFromIni("./scripts/buttons.ini", 4);
    EXPECT_GT(back.GetWidth(), 1);
    // The total line's icon and the unit signs the detail page draws by their ids (the front end's
    // list 1 holds the signs and stays loaded for the whole run).
    ASSERT_TRUE(g_TextureRegistry.LoadList("./scripts/options.ini", 1));
    for (int32_t id : {Int("MoneyTexID"), 16014, 16030, 16031}) {
        const CPackedTexture* texture = g_TextureRegistry.Find(id);
        ASSERT_NE(texture, nullptr) << id;
        TexRect rect{};
        EXPECT_TRUE(texture->GetRect(0, &rect)) << id;
        EXPECT_GT(rect.width, 0) << id;
    }
    g_TextureRegistry.ReleaseList("./scripts/options.ini", 1);
}

TEST_F(BuildMenuDataTest, TheMenuLoadsAndItsButtonsFitItsArea) {
    CBuildMenu menu;
    menu.SetSize(216, 338, 0);
    ASSERT_TRUE(menu.LoadFromIni(kSideMenuIni, 0));
    EXPECT_EQ(menu.m_headlineY, Int("HeadlineY"));
    EXPECT_EQ(menu.m_moneyTexId, Int("MoneyTexID"));
    // The column of the counts leaves room for the labels on the detail page.
    EXPECT_GT(216 - 2 * menu.m_margin - 3 * menu.m_columnWidth, 50);
    const int32_t bottom = menu.GetY() + menu.GetHeight();
    for (int32_t i = 0; i < kBuildChoiceCount; ++i) {
        CViperButton& choice = menu.GetChoice(i);
        EXPECT_GE(choice.GetX(), menu.GetX()) << i;
        EXPECT_LE(choice.GetX() + choice.GetWidth(), menu.GetX() + menu.GetWidth()) << i;
        EXPECT_LE(choice.GetY() + choice.GetHeight(), bottom) << i;
    }
    EXPECT_LE(menu.GetBackButton().GetY() + menu.GetBackButton().GetHeight(), bottom);
    EXPECT_LT(menu.GetWallButton().GetY() + menu.GetWallButton().GetHeight(), menu.GetBackButton().GetY());
    EXPECT_EQ(menu.GetBackButton().GetText(), "back");
    EXPECT_EQ(menu.GetStreetButton().GetText(), "build street");
    menu.ReleaseControls();
}

}  // namespace
