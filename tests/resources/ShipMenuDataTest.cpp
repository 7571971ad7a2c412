// The ship side menu's data as the game folder holds it: its files pass the layout lint, every
// picture its section names is in a list loaded while the menu shows and has the frames the
// menu draws, its widgets and tables load from the files the section names and fit the menu,
// and the automatic-trade sign and the route rows' town button load.
#include "2DLib/Animation2D.h"
#include "2DLib/ChartLayout.h"
#include "2DLib/EditBox.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/KVScrollbar.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "LayoutLint.h"
#include "ResourceFixture.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSideMenuIni = "./scripts/sidemenu.ini";
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr const char* kSection = "SideMenuShip0";

class ShipMenuDataTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        fs::current_path(KV_GAME_DIR);
        MountArchives("kvarch%d_eng_demo.cpr");
        // The lists loaded while a side menu shows.
        ASSERT_TRUE(g_TextureRegistry.LoadList(kSideMenuIni, 20000));
        ASSERT_TRUE(g_TextureRegistry.LoadList(kParchmentIni, 16000));
    }
    void TearDown() override {
        g_TextureRegistry.ReleaseList(kParchmentIni, 16000);
        g_TextureRegistry.ReleaseList(kSideMenuIni, 20000);
        fs::current_path(m_dir);
        ResourceTest::TearDown();
    }

    static int32_t Int(const char* key, const char* section = kSection, const char* file = kSideMenuIni) {
        return g_IniCache.GetInt(section, key, -1, file);
    }
    static std::string Text(const char* key) {
        char value[256];
        g_IniCache.GetString(kSection, key, "", value, sizeof value, kSideMenuIni);
        return value;
    }
    static CPackedTexture* Tex(const char* key) { return g_TextureRegistry.Find(Int(key)); }
    static TexRect Frame(const char* key, int32_t frame) {
        TexRect rect;
        if (CPackedTexture* t = Tex(key))
            t->GetRect(frame, &rect);
        return rect;
    }
    static Point3 Pos(const char* key) {
        int32_t v[3] = {-1, -1, -1};
        std::sscanf(Text(key).c_str(), "%d %d %d", &v[0], &v[1], &v[2]);
        return {v[0], v[1], v[2]};
    }
    // The side menus' one size: their parchment picture's.
    static TexRect Menu() {
        TexRect rect;
        if (CPackedTexture* t = g_TextureRegistry.Find(Int("ParchmentTexID", "MENUBASE0")))
            t->GetRect(0, &rect);
        return rect;
    }
};

TEST_F(ShipMenuDataTest, TheLayoutLintPassesOverTheMenusFiles) {
    const std::string btnFile = Text("BtnFile");
    ASSERT_FALSE(btnFile.empty());
    std::vector<std::string> files = {
        kSideMenuIni,           kParchmentIni, btnFile, "./scripts/buttons.ini", "./scripts/tex_gen.ini",
        "./scripts/default.ini"};
    if (Text("ScrollbarFile") != btnFile)
        files.push_back(Text("ScrollbarFile"));
    EXPECT_EQ(LintReport(files), "");
}

TEST_F(ShipMenuDataTest, EveryPictureIsLoadedWithTheFramesTheMenuDraws) {
    struct Case {
        const char* key;
        int32_t frames;
    };
    // Frame counts the pages use: the deck sheet 0..18, morale 0..4 and wages 5, three skills.
    const Case cases[] = {
        {"KnotenTexID", 1},        {"ZustandTexID", 1},   {"CrewSmallTexID", 1},  {"KaptainTexID", 1},
        {"WeaponsTexID", 1},       {"KugelBigTexID", 1},  {"KugelSmallTexID", 1}, {"SunkenTexID", 1},
        {"SailingTexID", 1},       {"AnchorTexID", 1},    {"RepairTexID", 1},     {"MegaFassTexID", 1},
        {"MegaFassWhiteTexID", 1}, {"FassTexID", 1},      {"LastTexID", 1},       {"WarenwertTexID", 1},
        {"MoralHeuerTexID", 6},    {"BonusTexID", 3},     {"WaffenTexID", 1},     {"LagerTexID", 1},
        {"DeckTexID", 19},         {"SchniggeTexID", 1},  {"KraierTexID", 1},     {"KoggeTexID", 1},
        {"HolkTexID", 1},          {"SchniggeTex2ID", 1}, {"KraierTex2ID", 1},    {"KoggeTex2ID", 1},
        {"HolkTex2ID", 1},         {"MaskeTexID", 1},     {"PiratTexID", 1},      {"SchniggeBackTexID", 1},
        {"KraierBackTexID", 1},    {"KoggeBackTexID", 1}, {"HolkBackTexID", 1},   {"AutoTradeTexID", 1},
    };
    std::set<int32_t> ids;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const int32_t id = Int(c.key);
        ASSERT_GT(id, 0) << "a missing key reads as 0 and leaves the picture empty";
        ids.insert(id);
        CPackedTexture* t = g_TextureRegistry.Find(id);
        ASSERT_NE(t, nullptr) << "texture " << id << " is in no list loaded while the menu shows";
        EXPECT_GE(t->GetRectCount(), c.frames);
        for (int32_t f = 0; f < c.frames; ++f) {
            TexRect rect;
            ASSERT_TRUE(t->GetRect(f, &rect));
            // Frame 4 of the deck sheet is not drawn.
            if (!(c.frames == 19 && f == 4)) {
                EXPECT_GT(rect.width, 0) << "frame " << f;
                EXPECT_GT(rect.height, 0) << "frame " << f;
            }
        }
    }
    EXPECT_EQ(ids.size(), std::size(cases)) << "two keys share a picture";
}

TEST_F(ShipMenuDataTest, PicturesFitTheMenuAndTheRelationsItDrawsThemBy) {
    const TexRect menu = Menu();
    ASSERT_GT(menu.width, 0);
    // The spyglass moves the picture within its margins: every picture is at least the mask's
    // size, and the mask stands inside the menu.
    const TexRect mask = Frame("MaskeTexID", 0);
    EXPECT_LE(mask.width, menu.width);
    EXPECT_LE(mask.height, menu.height / 2 + menu.height / 4);
    for (const char* key : {"SchniggeTexID", "KraierTexID", "KoggeTexID", "HolkTexID", "SchniggeTex2ID",
                            "KraierTex2ID", "KoggeTex2ID", "HolkTex2ID"}) {
        const TexRect pic = Frame(key, 0);
        EXPECT_GT(pic.width, mask.width) << key;
        EXPECT_GT(pic.height, mask.height) << key;
    }
    for (const char* key : {"SchniggeBackTexID", "KraierBackTexID", "KoggeBackTexID", "HolkBackTexID"})
        EXPECT_LE(Frame(key, 0).width, menu.width) << key;

    // Deck: both gun rows lie inside the deck picture, and the twelfth slot of a row ends inside it.
    const TexRect deck = Frame("DeckTexID", 5);
    const int32_t top = Int("DeckTopLine"), bottom = Int("DeckBottomLine");
    EXPECT_GT(top, 0);
    EXPECT_LT(top, bottom);
    EXPECT_LT(bottom, deck.height);
    const int32_t step = (deck.width - 66) / 12 + 2;
    for (int32_t f = 6; f <= 18; ++f) {
        const TexRect gun = Frame("DeckTexID", f);
        EXPECT_LE(gun.width, step) << "gun frame " << f << " overlaps the next slot";
        EXPECT_LE(13 + 11 * step + gun.width, deck.width) << "gun frame " << f;
    }
    const Point3 at = Pos("Deck2DPos");
    EXPECT_GE(at.x, 0);
    EXPECT_LE(at.x + deck.width, menu.width);
    EXPECT_LE(at.y + deck.height, menu.height);
    // Speed scale: five marks as wide as the sailing icon fit on it, and it ends inside the menu.
    const TexRect scale = Frame("DeckTexID", 1);
    const int32_t mark = Frame("SailingTexID", 0).width;
    EXPECT_GE(scale.width - 5 * mark, 0);
    const Point3 knots = Pos("Knoten2DPos");
    EXPECT_LE(knots.x + Frame("DeckTexID", 0).width + scale.width + Frame("DeckTexID", 2).width, menu.width);
    EXPECT_LE(knots.y + scale.height, at.y) << "the speed scale runs into the deck picture";
}

TEST_F(ShipMenuDataTest, WidgetsAndTablesLoadFromTheFilesTheSectionNames) {
    const std::string btnFile = Text("BtnFile");
    const char* buttons[] = {"CrewBtnID",           "GoodsBtnID",      "AutoTradeBtnID", "KonvoiBuildBtnID",
                             "KonvoiDissolveBtnID", "KonvoiShowBtnID", "DeckBtnID"};
    std::set<int32_t> sections;
    for (const char* key : buttons) {
        SCOPED_TRACE(key);
        ASSERT_GT(Int(key), 0);
        EXPECT_TRUE(sections.insert(Int(key)).second) << "shares its section";
        CViperButton button;
        button.LoadFromIni(btnFile.c_str(), Int(key));
        EXPECT_TRUE(button.IsVisible());
        // The six places of the menu row share the side menu's width.
        EXPECT_LE(6 * button.GetWidth(), Menu().width);
        for (int32_t state = 0; state < 4; ++state) {
            ASSERT_NE(button.GetStateDrawable(state), nullptr) << "state " << state;
            EXPECT_NE(button.GetStateDrawable(state)->GetPart(0, 0, nullptr), nullptr) << "state " << state;
        }
    }
    CNumberEditBox sailors;
    EXPECT_TRUE(sailors.LoadFromIni(btnFile.c_str(), Int("MatrosenEntlassenBtnID")));
    EXPECT_GT(sailors.GetWidth(), 1);
    CKVScrollbar bar;
    EXPECT_TRUE(bar.LoadFromIni(Text("ScrollbarFile").c_str(), Int("ScrollbarID")));

    // Each table lies inside the menu and has room for rows under its head:
    // (menu height - y - head height) / (row height + spacing).
    for (const char* key : {"ChartID", "GoodsChartID", "AutoTradeChartID"}) {
        SCOPED_TRACE(key);
        CChartLayout chart;
        ASSERT_TRUE(chart.LoadFromIni(kSideMenuIni, uint32_t(Int(key))));
        EXPECT_GE(chart.GetColumns(), 3);
        Point3 at;
        chart.GetPosition(&at);
        EXPECT_GE(at.x, 0);
        EXPECT_LE(at.x + chart.GetWidth(), Menu().width);
        const int32_t pitch = chart.GetRowHeight() + chart.GetRowSpacing();
        ASSERT_GT(pitch, 0);
        EXPECT_GE((Menu().height - at.y - chart.GetHeadHeight()) / pitch, 5);
    }
}

TEST_F(ShipMenuDataTest, TheTradeSignTheTownButtonAndTheTownChoiceListAreNamed) {
    // ANIM29: the automatic-trade sign runs through its frames.
    C2DAnimation sign;
    ASSERT_TRUE(sign.LoadFromIni(kSideMenuIni, 29));
    EXPECT_GT(sign.GetSetCount(), 1);
    for (int32_t set = 0; set < sign.GetSetCount(); ++set)
        EXPECT_NE(sign.GetPart(set, 0, nullptr), nullptr) << "set " << set;

    const int32_t drag = Int("DragButtonID", "Autotradeparchment0", kParchmentIni);
    ASSERT_GT(drag, 0);
    CViperButton town;
    town.LoadFromIni(kParchmentIni, drag);
    EXPECT_TRUE(town.IsVisible());
    EXPECT_GT(town.GetWidth(), 1);
    ASSERT_NE(town.GetStateDrawable(1), nullptr);
    EXPECT_NE(town.GetStateDrawable(1)->GetPart(0, 0, nullptr), nullptr);

    EXPECT_EQ(Int("ParchmentID", "SIDEMENU_STATISTIK"), 1);
}

}  // namespace
