// The ship list's data as the game folder holds it: its table file passes the layout lint, and
// "ShipList0" of parchment.ini loads through the list's own loader with every picture, its row
// and change buttons, its scroll bar and a five-column table whose rows hold the status icons
// and row buttons.
#include "2DLib/Animation2D.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "LayoutLint.h"
#include "ResourceFixture.h"
#include "files/IniCache.h"
#include "gamescreen/ShipList.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr const char* kButtonsIni = "./scripts/buttons.ini";
constexpr int32_t kCloseTemplate = 5;

class ShipListDataTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        fs::current_path(KV_GAME_DIR);
        MountArchives("kvarch%d_eng_demo.cpr");
        ASSERT_TRUE(g_TextureRegistry.LoadList(kParchmentIni, 16000));
        g_SharedButtons[kCloseTemplate].LoadFromIni(kButtonsIni, kCloseTemplate);
    }
    void TearDown() override {
        g_SharedButtons[kCloseTemplate].Reset();
        g_TextureRegistry.ReleaseList(kParchmentIni, 16000);
        fs::current_path(m_dir);
        ResourceTest::TearDown();
    }
};

// A button with a picture in each of its four states.
void ExpectFourLooks(const CViperButton& button, const char* what) {
    EXPECT_GT(button.GetWidth(), 1) << what;
    for (int32_t state = 0; state < 4; ++state) {
        const C2DAnimation* look = button.GetStateDrawable(state);
        ASSERT_NE(look, nullptr) << what << " state " << state;
        EXPECT_NE(look->GetPart(0, 0, nullptr), nullptr) << what << " state " << state;
    }
}

TEST_F(ShipListDataTest, TheTableFilePassesTheLint) {
    char file[256] = {};
    g_IniCache.GetString("ShipList0", "ChartFile", "", file, sizeof file, kParchmentIni);
    ASSERT_NE(file[0], 0);
    EXPECT_EQ(LintReport({file}), "");
}

TEST_F(ShipListDataTest, TheSectionLoadsWithEveryPartItNames) {
    CShipList list;
    ASSERT_TRUE(list.LoadFromIni(kParchmentIni, 0));
    const ShipListLayout& l = list.GetLayout();
    const CPackedTexture* pictures[] = {l.sunkenTex, l.sailingTex, l.anchorTex,  l.kaptainTex, l.moneyTex,
                                        l.goodsTex,  l.crewTex,    l.weaponsTex, l.repairTex,  l.buildTex};
    for (size_t i = 0; i < std::size(pictures); ++i) {
        ASSERT_NE(pictures[i], nullptr) << "picture " << i;
        EXPECT_NE(pictures[i]->GetImage(), nullptr) << "picture " << i;
    }
    // Every status icon has the size the sailing icon gives them all.
    EXPECT_GT(l.statusIconWidth, 0);
    for (const CPackedTexture* icon : {l.sunkenTex, l.anchorTex, l.repairTex, l.buildTex}) {
        TexRect rect{};
        ASSERT_TRUE(icon->GetRect(0, &rect));
        EXPECT_EQ(rect.width, l.statusIconWidth);
        EXPECT_EQ(rect.height, l.statusIconHeight);
    }

    ExpectFourLooks(list.GetDeleteTemplate(), "delete");
    ExpectFourLooks(list.GetGotoTemplate(), "goto");
    ExpectFourLooks(list.GetChangeButton(0), "change");
    ExpectFourLooks(list.GetChangeButton(1), "change back");
    EXPECT_GT(list.GetCloseButton().GetWidth(), 1);
    EXPECT_GT(list.GetList(0).GetScrollbar().GetThumbWidth(), 0);
    EXPECT_EQ(list.GetDeleteTemplate().GetWidth(), list.GetGotoTemplate().GetWidth());

    for (int32_t t = 0; t < 2; ++t) {
        CChartLayout& table = list.GetTable(t);
        EXPECT_EQ(table.GetColumns(), 5);
        EXPECT_GE(table.GetHeadFont(), 0);
        // A row holds a status icon and a row button, and the head row the head icons.
        EXPECT_GE(table.GetRowHeight(), l.statusIconHeight);
        EXPECT_GE(table.GetRowHeight() + table.GetRowSpacing(), list.GetGotoTemplate().GetHeight());
        for (const CPackedTexture* icon : {l.moneyTex, l.goodsTex, l.crewTex, l.weaponsTex}) {
            TexRect rect{};
            ASSERT_TRUE(icon->GetRect(0, &rect));
            EXPECT_LE(rect.height, table.GetHeadHeight());
            EXPECT_LE(rect.width, table.GetColumnWidth(3));
        }
    }
    list.Reset();
}

}  // namespace
