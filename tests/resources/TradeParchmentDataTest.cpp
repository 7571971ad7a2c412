// The trading window's data as the game folder holds it: "Tradeparchment0" of parchment.ini and
// its table load through the window's own loader, which answers true only with the table file
// and the barrel, load and money signs; every picture it names exists with its frames, the
// table has the six columns and 20 rows the window needs, the names fit their column, and the
// row buttons are copies of the templates that repeat while held.
#include "2DLib/GraphicsArchives.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "LayoutLint.h"
#include "ResourceFixture.h"
#include "common/Goods.h"
#include "dialogs/TradeParchment.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr const char* kButtonsIni = "./scripts/buttons.ini";

class TradeParchmentDataTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        fs::current_path(KV_GAME_DIR);
        MountArchives("kvarch%d_eng_demo.cpr");
        ASSERT_TRUE(g_TextureRegistry.LoadList(kParchmentIni, 16000));
        for (int32_t i = 0; i < kSharedButtonCount; ++i)
            g_SharedButtons[i].LoadFromIni(kButtonsIni, i);
    }
    void TearDown() override {
        for (CViperButton& b : g_SharedButtons)
            b.Reset();
        g_TextureRegistry.ReleaseList(kParchmentIni, 16000);
        fs::current_path(m_dir);
        ResourceTest::TearDown();
    }
};

TEST_F(TradeParchmentDataTest, TheFilePassesTheLint) {
    EXPECT_EQ(LintReport({kParchmentIni, kButtonsIni, "./scripts/tex_gen.ini", "./scripts/default.ini"}), "");
}

TEST_F(TradeParchmentDataTest, TheSectionAndItsTableLoadWithEveryPicture) {
    CTradeParchment window;
    const bool loaded = window.LoadFromIni(kParchmentIni, 0);
    const TradeParchmentLayout& l = window.GetLayout();
    ASSERT_TRUE(loaded) << l.chartFile << " " << l.fassTexId << " " << l.lastTexId << " " << l.moneyTexId;
    const struct {
        int32_t id;
        int32_t frames;
    } pictures[] = {{l.fassTexId, 1},   {l.lastTexId, 1},  {l.moneyTexId, 2},
                    {l.kontorTexId, 1}, {l.marktTexId, 1}, {l.schiffTexId, 1}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.id);
        const CPackedTexture* tex = g_TextureRegistry.Find(p.id);
        ASSERT_NE(tex, nullptr);
        EXPECT_NE(tex->GetImage(), nullptr);
        EXPECT_EQ(tex->GetRectCount(), p.frames);
    }

    const CChartLayout& chart = window.GetChart();
    EXPECT_EQ(chart.GetColumns(), CTradeParchment::kColumns);
    EXPECT_EQ(chart.GetRows(), CTradeParchment::kRows);
    EXPECT_EQ(window.GetRowCount(), CTradeParchment::kRows);
    // The goods' column holds the longest name in the table's font.
    const CSGLFont& font = FontOrFirst(chart.GetFont());
    for (int32_t g = 0; g < kGoodsCount; ++g)
        EXPECT_LE(font.GetTextWidth(g_GoodNames[g]), chart.GetColumnWidth(0)) << g_GoodNames[g];
    // The buy and sell buttons: the template for their column's width, repeating while held,
    // no wider than their column and the spacing after it.
    for (int32_t c : {2, 3}) {
        CViperButton* b = window.GetRowButton(0, c);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetType(), kButtonPermanent);
        EXPECT_GT(b->GetWidth(), 1);
        EXPECT_LE(b->GetWidth(), chart.GetColumnWidth(c) + chart.GetColumnSpacing(c));
    }
    EXPECT_EQ(window.GetStepButton(2).GetType(), kButtonCheck);
    EXPECT_EQ(window.GetStepButton(2).GetText(), "Max");
}

TEST_F(TradeParchmentDataTest, WithoutTheTableFileOrASignTheLoadIsRefused) {
    const fs::path own = fs::path(m_dir) / "own.ini";
    const auto write = [&](const std::string& keys) {
        std::FILE* f = std::fopen(own.string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(("[Tradeparchment0]\n" + keys).c_str(), f);
        std::fclose(f);
    };
    struct Case {
        const char* name;
        std::string keys;
        bool loads;
    };
    const std::string table = "ChartFile = ./scripts/parchment.ini\nChartID = 10\n";
    const Case cases[] = {
        {"all", table + "FassTexID = 16060\nLastTexID = 16061\nMoneyTexID = 16062\n", true},
        {"no table file", "FassTexID = 16060\nLastTexID = 16061\nMoneyTexID = 16062\n", false},
        {"no barrel", table + "LastTexID = 16061\nMoneyTexID = 16062\n", false},
        {"no load", table + "FassTexID = 16060\nMoneyTexID = 16062\n", false},
        {"no money", table + "FassTexID = 16060\nLastTexID = 16061\nMoneyTexID = 15999\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(c.keys);
        g_IniCache.Clear();
        CTradeParchment window;
        EXPECT_EQ(window.LoadFromIni(own.string().c_str(), 0), c.loads);
    }
}

}  // namespace
