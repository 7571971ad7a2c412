// The ship menu's layout loader on small layout files of known values: ids, pictures, layout
// values and positions land where the pages read them, the widgets come from the files and
// templates the section names, missing keys give 0 or the default file, and the crew page's
// wide buttons take the template their caption fits; after loading, the tables have the rows
// that fit the menu.
#include "widgets/WidgetFixture.h"

#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "gamescreen/SideMenuShip.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kMenuFile = "./scripts/shipfix.ini";
// Template widths 40, 56, 72, 120, 200: a button's width tells which template it copies.
constexpr int32_t kTemplateWidths[5] = {40, 56, 72, 120, 200};

class ShipMenuLayoutTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        std::string templates;
        for (int32_t n = 0; n < 5; ++n)
            templates += "[Button" + std::to_string(n) +
                         "]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = " +
                         std::to_string(kTemplateWidths[n]) + " 26\n";
        WriteFile("scripts/templates.ini", templates);
        for (int32_t n = 0; n < 5; ++n)
            g_SharedButtons[n].LoadFromIni("./scripts/templates.ini", n);

        // The menu's buttons and number box; the scroll bar in a file of its own.
        std::string buttons;
        for (int32_t n = 1; n <= 7; ++n)
            buttons += "[Button" + std::to_string(n) +
                       "]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = " +
                       std::to_string(20 + n) + " 18\n";
        buttons += "[TextBox3]\nSize = 36 20\nFont = 0\n";
        WriteFile("scripts/shipbtn.ini", buttons);
        WriteFile("scripts/shipbar.ini",
                  "[KVSCROLLBAR4]\nUpButtonID = 1\nDownButtonID = 2\nScrollButtonID = 3\n"
                  "Files = ./scripts/shipbar.ini\nBackgroundTexID = 900\n"
                  "[Button1]\nMotion = -1\nSize = 16 16\n[Button2]\nMotion = -1\nSize = 16 16\n"
                  "[Button3]\nMotion = -1\nSize = 16 24\n");
        // One picture registered (the deck sheet, three frames); the others name no texture.
        WritePicture("art/deckfix.tga", 48, 16, 0xFF808080u);
        WriteFile("scripts/texfix.ini",
                  "[TEX900]\nTextureFile = art/deckfix.tga\nCount = 1\nOffsetNSize0 = 0 0 16 16\n"
                  "[TEX901]\nTextureFile = art/deckfix.tga\nCount = 3\nOffsetNSize0 = 0 0 16 16\n"
                  "OffsetNSize1 = 16 0 16 16\nOffsetNSize2 = 32 0 16 16\n");
        ASSERT_TRUE(g_TextureRegistry.AddTexture("./scripts/texfix.ini", 900));
        ASSERT_TRUE(g_TextureRegistry.AddTexture("./scripts/texfix.ini", 901));
    }
    void TearDown() override {
        m_menu.reset();
        for (CViperButton& b : g_SharedButtons)
            b.Reset();
        g_TextureRegistry.Clear();
        WidgetTest::TearDown();
    }

    void WriteMenu(const std::string& extra) {
        WriteFile(
            "scripts/shipfix.ini",
            "[SideMenuShip2]\nBtnFile = ./scripts/shipbtn.ini\nScrollbarFile = ./scripts/shipbar.ini\n"
            "GoodsBtnID = 1\nCrewBtnID = 2\nDeckBtnID = 3\nKonvoiBuildBtnID = 4\nKonvoiDissolveBtnID = 5\n"
            "KonvoiShowBtnID = 6\nAutoTradeBtnID = 7\nMatrosenEntlassenBtnID = 3\nScrollbarID = 4\n"
            "ChartID = 5\nGoodsChartID = 6\nAutoTradeChartID = 7\n"
            "DeckTexID = 901\nKnotenTexID = 555\nHolkTex2ID = 900\nKoggeBackTexID = 901\n"
            "DeckTopLine = 70000\nDeckBottomLine = -3\nTextXOffset = 11\nShipInfoHeadFontID = 3\n"
            "WeaponsCrewColor = 0xFF9A4A2A\nGoodsColor = 0x803A7A3A\nShipInfoSymbolSpacing = 7\n"
            "Goods2DPos = 1 -2 3\nDeck2DPos = 8 200 0\nKnoten2DPos = 24 150 0\nHeuer2DPos = 14 134\n"
            "Moral2DPos = 14 104 0\nMatrosenEntlassen2DPos = 48 232 0\n"
            "[Chart5]\nColumns = 3\nColumnSize = 90 60 24\nFontID = 0\nRowHeight = 16\nRowSpacing = 2\n"
            "HeadFontID = 0\nHeadHeight = 20\nPos = 10 100\n"
            "[Chart6]\nColumns = 3\nColumnSize = 50 80 40\nRowHeight = 16\nHeadFontID = -1\nPos = 10 112\n"
            "[Chart7]\nColumns = 3\nColumnSize = 14 60 120\nRowHeight = 26\nRowSpacing = 2\nPos = 4 90\n"
            "[SIDEMENU_STATISTIK]\nParchmentID = 1\n" +
                extra);
        m_menu = std::make_unique<CSideMenu_Ship>();
        // The side menus' size; the tables' rows fill it from their tops down.
        m_menu->SetSize(216, 338, 1);
        ASSERT_TRUE(m_menu->LoadFromIni(kMenuFile, 2));
    }

    std::unique_ptr<CSideMenu_Ship> m_menu;
};

bool Same(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST_F(ShipMenuLayoutTest, IdsValuesPicturesAndPositionsLandInTheLayout) {
    WriteMenu("");
    const ShipMenuLayout& l = m_menu->m_layout;
    EXPECT_EQ(l.btnFile, "./scripts/shipbtn.ini");
    EXPECT_EQ(l.scrollbarFile, "./scripts/shipbar.ini");
    const std::pair<int32_t, int32_t> ids[] = {
        {l.goodsBtnId, 1},          {l.crewBtnId, 2},
        {l.deckBtnId, 3},           {l.konvoiBuildBtnId, 4},
        {l.konvoiDissolveBtnId, 5}, {l.konvoiShowBtnId, 6},
        {l.autoTradeBtnId, 7},      {l.matrosenEntlassenBtnId, 3},
        {l.scrollbarId, 4},         {l.chartId, 5},
        {l.goodsChartId, 6},        {l.autoTradeChartId, 7},
        {l.parchmentId, 1},
    };
    for (size_t i = 0; i < std::size(ids); ++i)
        EXPECT_EQ(ids[i].first, ids[i].second) << "id " << i;

    // A registered id gives its texture (the same id may serve two keys); an unregistered one
    // and a missing key leave the picture empty.
    EXPECT_EQ(l.deckTex, g_TextureRegistry.Find(901));
    EXPECT_EQ(l.ownShipTex[2], g_TextureRegistry.Find(901));
    EXPECT_EQ(l.convoyShipTex[3], g_TextureRegistry.Find(900));
    EXPECT_EQ(l.singleShipTex[3], nullptr);
    EXPECT_EQ(l.knotenTex, nullptr);
    EXPECT_EQ(l.maskeTex, nullptr);

    // The deck lines are 16-bit; colours keep their alpha.
    EXPECT_EQ(l.deckTopLine, int16_t(70000 - 65536));
    EXPECT_EQ(l.deckBottomLine, -3);
    EXPECT_EQ(l.textXOffset, 11);
    EXPECT_EQ(l.shipInfoHeadFontId, 3);
    EXPECT_EQ(l.weaponsCrewColor, 0xFF9A4A2Au);
    EXPECT_EQ(l.goodsColor, 0x803A7A3Au);
    EXPECT_EQ(l.shipInfoSymbolSpacing, 7);

    // Positions: a pair gives z 0, a missing key 0 0 0; the deck key serves button and picture.
    EXPECT_TRUE(Same(l.goods2DPos, {1, -2, 3}));
    EXPECT_TRUE(Same(l.deck2DPos, {8, 200, 0}));
    EXPECT_TRUE(Same(l.knoten2DPos, {24, 150, 0}));
    EXPECT_TRUE(Same(l.heuer2DPos, {14, 134, 0}));
    EXPECT_TRUE(Same(l.moral2DPos, {14, 104, 0}));
    EXPECT_TRUE(Same(l.matrosenEntlassen2DPos, {48, 232, 0}));
    EXPECT_TRUE(Same(l.crew2DPos, {0, 0, 0}));

    // Rows as many as fit between a table's head and the menu's bottom:
    // (338 - y - head height) / (row height + spacing).
    EXPECT_EQ(m_menu->m_pageTable.GetRows(), (338 - 100 - 20) / 18);
    EXPECT_EQ(m_menu->m_goodsTable.GetRows(), (338 - 112) / 16);
    EXPECT_EQ(m_menu->m_routeTable.GetRows(), (338 - 90) / 28);
}

TEST_F(ShipMenuLayoutTest, WidgetsComeFromTheNamedFilesAndTemplates) {
    WriteFile("scripts/parchment.ini", "[Autotradeparchment0]\nDragButtonID = 9\n"
                                       "[Button9]\nMotion = -1\nSize = 64 26\nType = normal\n");
    WriteMenu("");
    CSideMenu_Ship& m = *m_menu;
    EXPECT_EQ(m.m_layout.dragButtonId, 9);
    // The menu buttons by id: button n of the fixture is 20 + n wide.
    const std::pair<CViperButton*, int32_t> menuButtons[] = {
        {&m.m_goodsBtn, 1},       {&m.m_crewBtn, 2},           {&m.m_deckBtn, 3},
        {&m.m_konvoiBuildBtn, 4}, {&m.m_konvoiDissolveBtn, 5}, {&m.m_konvoiShowBtn, 6},
        {&m.m_autoTradeBtn, 7},
    };
    for (const auto& [button, id] : menuButtons) {
        EXPECT_TRUE(button->IsVisible()) << "button " << id;
        EXPECT_EQ(button->GetWidth(), 20 + id) << "button " << id;
    }
    EXPECT_EQ(m.m_sailorsBox.GetWidth(), 36);
    for (CScrollListHelper* list : {&m.m_memberList, &m.m_goodsList, &m.m_routeList})
        EXPECT_EQ(list->GetScrollbar().GetBackgroundTextureId(), 900)
            << "the scroll bar's section did not load";
    EXPECT_EQ(m.m_pageTable.GetColumnWidth(1), 60);
    EXPECT_EQ(m.m_goodsTable.GetColumnWidth(0), 50);
    EXPECT_EQ(m.m_routeTable.GetRowHeight(), 26);

    // Page controls: template, caption and type.
    struct Control {
        CViperButton* button;
        int32_t templ;
        const char* caption;
        int32_t type;
    };
    // With 8-pixel cells every caption of more than 12 characters is wider than 96 pixels. The
    // toggles' captions follow the view (null: not checked here).
    const Control controls[] = {
        {&m.m_tradeToggles[kToggleTownOffice], 4, nullptr, kButtonCheck},
        {&m.m_tradeToggles[kToggleWeapons], 4, nullptr, kButtonCheck},
        {&m.m_crewMinusBtn, 0, "-", kButtonPermanent},
        {&m.m_crewPlusBtn, 0, "+", kButtonPermanent},
        {&m.m_dismissSailorsBtn, 4, "dismiss sailors", kButtonNormal},
        {&m.m_dismissCaptainBtn, 4, "dismiss captain", kButtonNormal},
        {&m.m_pirateBtn, 4, "Pirate", kButtonNormal},
        {&m.m_weaponsLeftBtn, 1, "<", kButtonPermanent},
        {&m.m_weaponsRightBtn, 1, ">", kButtonPermanent},
        {&m.m_boardBtn, 2, "Board", kButtonCheck},
        {&m.m_fireBtn, 2, "Fire", kButtonNormal},
        {&m.m_routeGoodsBtns[0], 3, "Goods", kButtonNormal},
        {&m.m_routeGoodsBtns[kRouteRowCount - 1], 3, "Goods", kButtonNormal},
        {&m.m_activeBtn, 0, "", kButtonNormal},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.caption ? c.caption : "toggle");
        EXPECT_EQ(c.button->GetWidth(), kTemplateWidths[c.templ]);
        if (c.caption) {
            EXPECT_EQ(c.button->GetText(), c.caption);
        }
        EXPECT_EQ(c.button->GetType(), c.type);
    }
    // Check buttons toggle their own values.
    m.m_boardBtn.SetChecked(true);
    m.m_tradeToggles[kToggleTownShip].SetChecked(true);
    EXPECT_TRUE(m.m_boardBtn.IsChecked());
    EXPECT_TRUE(m.m_tradeToggles[kToggleTownShip].IsChecked());
    EXPECT_FALSE(m.m_tradeToggles[kToggleShipOffice].IsChecked());

    // Every route row has the draggable town button of the parchment's section.
    for (int32_t row = 0; row < kRouteRowCount; ++row) {
        EXPECT_EQ(m.m_routeTownBtns[row].GetWidth(), 64) << "row " << row;
        EXPECT_TRUE(m.m_routeTownBtns[row].IsDraggable()) << "row " << row;
    }
}

TEST_F(ShipMenuLayoutTest, MissingKeysGiveZeroAndTheDefaultFile) {
    WriteFile("scripts/empty.ini", "[Other]\nA = 1\n");
    CSideMenu_Ship menu;
    EXPECT_TRUE(menu.LoadFromIni("./scripts/empty.ini", 0));
    EXPECT_EQ(menu.m_layout.btnFile, "./scripts/default.ini");
    EXPECT_EQ(menu.m_layout.scrollbarFile, "./scripts/default.ini");
    EXPECT_EQ(menu.m_layout.goodsBtnId, 0);
    EXPECT_EQ(menu.m_layout.deckTex, nullptr);
    EXPECT_EQ(menu.m_layout.textXOffset, 0);
    EXPECT_TRUE(Same(menu.m_layout.deck2DPos, {0, 0, 0}));
}

TEST_F(ShipMenuLayoutTest, ACaptionTakesTheFirstTemplateItFits) {
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 0}, {16, 0}, {17, 1}, {32, 1}, {33, 2}, {48, 2}, {49, 3}, {96, 3}, {97, 4}, {500, 4},
    };
    for (const auto& [width, templ] : cases)
        EXPECT_EQ(CSideMenu_Ship::CaptionTemplate(width), templ) << "width " << width;
}

}  // namespace
