// The town choice list's data as the game folder holds it: the section the ship menu names in
// sidemenu.ini gives a font and a scroll bar that load with their pictures, and the list's
// close and sort buttons load from buttons.ini.
#include "2DLib/GraphicsArchives.h"
#include "2DLib/KVScrollbar.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "LayoutLint.h"
#include "ResourceFixture.h"
#include "files/IniCache.h"
#include "gamescreen/SelectionParchment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSideMenuIni = "./scripts/sidemenu.ini";
constexpr const char* kParchmentIni = "./scripts/parchment.ini";

class SelectionListDataTest : public ResourceTest {
protected:
    // The base SetUp moves into the temporary folder, so the switch to the game folder has to
    // follow it. The archives and both lists are then opened by paths relative to that folder. A
    // failed ASSERT here skips the test body, but TearDown still runs.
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
        // Returns to the folder the base SetUp chose, so that the base TearDown starts from the
        // state it left.
        fs::current_path(m_dir);
        ResourceTest::TearDown();
    }
};

TEST_F(SelectionListDataTest, TheTownChoiceListLoadsItsSectionAndScrollBar) {
    // The default of -1 makes a missing key fail the check below. The number is then used twice:
    // as part of a section name, where 1 gives "Parchment1", and as the argument to the list's own
    // loader.
    const int32_t section = g_IniCache.GetInt("SIDEMENU_STATISTIK", "ParchmentID", -1, kSideMenuIni);
    ASSERT_GE(section, 0);
    const std::string name = "Parchment" + std::to_string(section);
    std::string missing;
    ASSERT_TRUE(LayoutHasSection(kSideMenuIni, name, &missing)) << missing;
    const int32_t font = g_IniCache.GetInt(name.c_str(), "Font", -1, kSideMenuIni);
    // Valid font indices are 0 to 5, and a missing key gives -1, which fails the first check.
    EXPECT_GE(font, 0);
    EXPECT_LT(font, 6);

    const int32_t scroll = g_IniCache.GetInt(name.c_str(), "ScrollID", -1, kSideMenuIni);
    CKVScrollbar bar;
    ASSERT_TRUE(bar.LoadFromIni(kSideMenuIni, scroll)) << "KVSCROLLBAR" << scroll;
    EXPECT_NE(g_TextureRegistry.Find(bar.GetBackgroundTextureId()), nullptr);
    EXPECT_GT(bar.GetThumbWidth(), 1);

    CSelectionParchment list;
    // The list is loaded from the same section, so its getters must return the font and scroll
    // numbers read directly from the INI file above.
    ASSERT_TRUE(list.LoadFromIni(kSideMenuIni, section));
    EXPECT_EQ(list.GetFontIndex(), font);
    EXPECT_EQ(list.GetScrollId(), scroll);
    EXPECT_TRUE(list.GetCloseButton().IsVisible());
    EXPECT_TRUE(list.GetSortButton().IsVisible());
    EXPECT_GT(list.GetSortButton().GetWidth(), 1);

    // An empty report means the lint found nothing; comparing text rather than a flag makes a
    // failure print the findings.
    EXPECT_EQ(LintReport({kSideMenuIni, kParchmentIni, "./scripts/shipmenu.ini", "./scripts/buttons.ini",
                          "./scripts/tex_gen.ini", "./scripts/default.ini"}),
              "");
}

}  // namespace
