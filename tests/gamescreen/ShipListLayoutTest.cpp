// The ship list's layout and drawing: the loader's result, the size and place of the dialog
// over the town view, how the visible rows are shared between the two tables, the row
// buttons, the foreign ships' estimates, the red hull, the owner texts, and what is drawn
// (white tiles under the fixture's solid 8 x 12 font, probed by pixels).
#include "ShipListFixture.h"

#include "2DLib/FilledRect.h"
#include "2DLib/PackedTexture.h"

#include <gtest/gtest.h>

namespace {

using Ships = std::vector<uint16_t>;

class ShipListLayoutTest : public ShipListTest {
protected:
    void SetUp() override {
        ShipListTest::SetUp();
        m_view.SetPosition(0, 0, 0);
        m_view.SetSize(640, 300, 0);
        GetParchmentViews().townView = &m_view;
    }
    void TearDown() override {
        CDialogBG::SetTileTexture(nullptr);
        // The picture goes before the graphics library stops.
        m_tiles.reset();
        ShipListTest::TearDown();
    }

    // Own ships, then foreign ones, listed as given ships.
    void OpenWith(int32_t own, int32_t other) {
        Ships ships;
        char name[16];
        for (int32_t i = 0; i < own; ++i) {
            std::snprintf(name, sizeof name, "O%02d", i);
            ships.push_back(Ship(kPlayer, name, kNone8));
        }
        for (int32_t i = 0; i < other; ++i) {
            std::snprintf(name, sizeof name, "F%02d", i);
            ships.push_back(Ship(1, name, kNone8));
        }
        m_list->Open(GivenQuery(ships, 0, 0));
    }

    // White dialog tiles, so that the black and red texts show.
    void WhiteTiles() {
        WritePicture("pics/tiles.tga", 32, 32, 0xFFFFFFFFu);
        std::string ini = "[TEX700]\nTextureFile = pics/tiles.tga\nUseAlpha = false\nCount = 39\n";
        for (int32_t i = 0; i < 39; ++i)
            ini += "OffsetNSize" + std::to_string(i) + " = 0 0 32 32\n";
        WriteFile("scripts/tiles.ini", ini);
        m_tiles = std::make_unique<CPackedTexture>();
        ASSERT_TRUE(m_tiles->LoadFromIni("./scripts/tiles.ini", 700));
        CDialogBG::SetTileTexture(m_tiles.get());
    }
    Point3 TableAt(int32_t table) {
        Point3 at{};
        m_list->GetTable(table).GetPosition(&at);
        return at;
    }

    CFilledRect m_view;
    std::unique_ptr<CPackedTexture> m_tiles;
};

TEST_F(ShipListLayoutTest, TheLoaderReportsWhatLoaded) {
    EXPECT_TRUE(m_list->LoadFromIni(kFile, 0));
    EXPECT_EQ(m_list->GetTable(0).GetColumns(), 5);
    EXPECT_EQ(m_list->GetDeleteTemplate().GetWidth(), 20);
    EXPECT_EQ(m_list->GetChangeButton(1).GetWidth(), 40);
    // No such section; a table file without the table; no table file at all.
    EXPECT_FALSE(m_list->LoadFromIni(kFile, 7));
    WriteLayout("./scripts/missing.ini");
    EXPECT_FALSE(m_list->LoadFromIni(kFile, 0));
    WriteLayout("");
    EXPECT_FALSE(m_list->LoadFromIni(kFile, 0));
    EXPECT_EQ(m_list->GetTable(0).GetColumns(), 0);
}

TEST_F(ShipListLayoutTest, AShortTableShowsAllItsRowsTheOtherGetsTheRest) {
    // A view of 300 gives a dialog of 288: room for 7 rows under two heads, 9 under one.
    const struct {
        int32_t own, other;
        int32_t rowsOwn, rowsOther;
        int32_t height;
    } cases[] = {
        {2, 10, 2, 5, 288},
        {10, 1, 6, 1, 288},
        {10, 10, 3, 4, 288},
        {20, 0, 9, 0, 288},
        {0, 20, 0, 9, 288},
        {3, 3, 3, 3, 288},
        // Everything fits: the second table's head counts twice, which takes it to 7 tiles.
        {1, 1, 1, 1, 224},
    };
    for (const auto& c : cases) {
        OpenWith(c.own, c.other);
        EXPECT_EQ(m_list->GetVisibleRows(0), c.rowsOwn) << c.own << "/" << c.other;
        EXPECT_EQ(m_list->GetVisibleRows(1), c.rowsOther) << c.own << "/" << c.other;
        EXPECT_EQ(m_list->GetHeight(), c.height) << c.own << "/" << c.other;
        EXPECT_EQ(m_list->GetWidth(), 480);
        // The scroll list shows its bar only for more rows than are visible.
        EXPECT_EQ(m_list->GetList(0).IsShown(), c.own > c.rowsOwn) << c.own << "/" << c.other;
        ResetSimulation();
        for (uint8_t t = 0; t < 3; ++t)
            g_World.AddTrader(t, t, 0, 0);
    }
}

TEST_F(ShipListLayoutTest, TheDialogCentresOverTheViewWithTheOldFourPixelStep) {
    const struct {
        int32_t viewX, viewY, viewHeight;
        int32_t x, y;
    } cases[] = {
        {0, 0, 600, 80, 16},   // centred: 80 is a multiple of 4; y at most half a tile down
        {2, 10, 600, 84, 26},  // 82 steps on by 82 mod 4 = 2
        {1, 0, 600, 82, 16},   // 81 steps on by 1 only: not aligned, as the layout always had it
        {0, 0, 140, 80, 6},    // a low view: centred in it
    };
    for (const auto& c : cases) {
        m_view.SetPosition(c.viewX, c.viewY, 0);
        m_view.SetSize(640, c.viewHeight, 0);
        OpenWith(1, 0);
        EXPECT_EQ(m_list->GetX(), c.x) << c.viewX;
        EXPECT_EQ(m_list->GetY(), c.y) << c.viewX;
        EXPECT_EQ(TableAt(0).x, c.x + 28);
        EXPECT_EQ(TableAt(0).y, c.y + 40);
    }
}

TEST_F(ShipListLayoutTest, RowsOfNoHeightGiveNoRows) {
    WriteLayout(kFile, 0, 0);
    m_list->LoadFromIni(kFile, 0);
    m_view.SetSize(640, 64, 0);
    OpenWith(5, 5);
    EXPECT_TRUE(m_list->IsOpen());
    EXPECT_EQ(m_list->GetVisibleRows(0), 0);
    EXPECT_EQ(m_list->GetVisibleRows(1), 0);
    Step();
}

TEST_F(ShipListLayoutTest, RowButtonsStandLeftOfTheVisibleOwnRows) {
    // A narrower delete template tells the two apart.
    WriteLayout(kFile, 18, 2, 18);
    m_list->LoadFromIni(kFile, 0);
    const uint16_t sunk = Ship(kPlayer, "Anna", 0, kShipStateSunk);
    const uint16_t away = Ship(kPlayer, "Berta", kNone8);
    g_Fleet.m_ships[away].m_state = 17;
    Ship(kPlayer, "Cora", kNone8);
    m_list->Open(TraderQuery());
    ASSERT_EQ(m_list->GetRowButtonCount(), 3);
    const Point3 at = TableAt(0);
    for (int32_t row = 0; row < 3; ++row) {
        const CViperButton* button = m_list->GetRowButton(row);
        EXPECT_EQ(button->GetX(), at.x - (18 + 2)) << row;
        EXPECT_EQ(button->GetY(), at.y + 24 + 20 * row) << row;
        EXPECT_TRUE(button->IsVisible());
        EXPECT_EQ(button->GetWidth(), row == 0 ? 18 : 20) << row;
        EXPECT_EQ(button->IsEnabled(), row != 1) << row;
    }
    EXPECT_EQ(m_screen.FindChild(m_list->GetRowButton(2)) >= 0, true);
    // The image button beside the own head row covers the button column, one row high.
    CShipListImageButton& corner = m_list->GetImageButton(0);
    EXPECT_EQ(corner.GetX(), at.x - 20);
    EXPECT_EQ(corner.GetY(), at.y);
    EXPECT_EQ(corner.GetWidth(), 20);
    EXPECT_EQ(corner.GetHeight(), 20);
    static_cast<void>(sunk);
}

TEST_F(ShipListLayoutTest, EstimatesOfForeignShips) {
    // Load by index mod 70 (-35 % .. +34 %), strength by index mod 20 (-10 % .. +9 %), computed
    // so that loads beyond 32 bits of L << 16 still come out right.
    const struct {
        int32_t load, capacity;
        uint32_t index;
        uint32_t shown;
    } loads[] = {
        {20000, 100000, 0, 135},
        {20000, 100000, 69, 66},
        {20000, 100000, 35, 100},
        {20000, 20000, 0, 100},
        {200, 100000, 0, 2},
        {200, 100000, 69, 1},
        {0, 100000, 0, 0},
        {8000000, 20000000, 70, 54000},
        {8000000, 20000000, 139, 26400},
    };
    for (const auto& c : loads)
        EXPECT_EQ(CShipList::EstimateLoad(c.load, c.capacity, c.index), c.shown) << c.load << " #" << c.index;
    const struct {
        int32_t strength;
        uint32_t index;
        int32_t shown;
    } strengths[] = {{100, 0, 110}, {100, 19, 91}, {100, 10, 100}, {40000, 20, 44000}, {0, 0, 0}};
    for (const auto& c : strengths)
        EXPECT_EQ(CShipList::EstimateStrength(c.strength, c.index), c.shown) << c.strength << " #" << c.index;
}

TEST_F(ShipListLayoutTest, AHullBelowFortyPercentIsRed) {
    const struct {
        int32_t hull, maxHull;
        bool low;
    } cases[] = {{40, 100, false}, {39, 100, true}, {2, 5, false},
                 {1, 3, true},     {0, 0, false},   {5, 0, false}};
    for (const auto& c : cases) {
        CShip ship;
        ship.m_hull = c.hull;
        ship.m_maxHull = c.maxHull;
        EXPECT_EQ(CShipList::IsHullLow(ship), c.low) << c.hull << "/" << c.maxHull;
    }

    WhiteTiles();
    const uint16_t worn = Ship(kPlayer, "Anna");
    const uint16_t sound = Ship(kPlayer, "Berta");
    g_Fleet.m_ships[worn].m_hull = 39;
    g_Fleet.m_ships[worn].m_maxHull = 100;
    g_Fleet.m_ships[sound].m_hull = 40;
    g_Fleet.m_ships[sound].m_maxHull = 100;
    m_list->Open(TraderQuery());
    Step();
    const Point3 at = TableAt(0);
    EXPECT_TRUE(PixelIs(at.x + 2, at.y + 24 + 4, 0xFF0000));
    EXPECT_TRUE(PixelIs(at.x + 2, at.y + 44 + 4, 0x000000));
    // Hovered, the worn ship's name takes the hover colour.
    Hover(0, 0);
    Step();
    EXPECT_TRUE(PixelIs(at.x + 2, at.y + 24 + 4, 0x0020CC));
}

TEST_F(ShipListLayoutTest, OwnerTexts) {
    CTrader& named = *g_World.GetTrader(1);
    named.m_firstName = "Greta";
    named.m_familyName = "Holm";
    CTrader& family = *g_World.GetTrader(2);
    family.m_firstName = "";
    family.m_familyName = "Rask";
    const struct {
        uint8_t owner;
        uint8_t attack;
        const char* text;
    } cases[] = {{1, 0, "G. Holm"}, {2, 0, "Rask"}, {1, 1, "Pirate"}, {kNone8, 0, "Pirate"}};
    for (const auto& c : cases) {
        CShip ship;
        ship.m_owner = c.owner;
        ship.m_attackFlag = c.attack;
        EXPECT_EQ(CShipList::OwnerText(ship), c.text);
    }
}

TEST_F(ShipListLayoutTest, WithoutShipsOnlyTheHeadlineAndANoteAreDrawn) {
    WhiteTiles();
    m_list->Open(TraderQuery());
    EXPECT_EQ(m_list->GetRowButtonCount(), 0);
    Step();
    const Point3 at = TableAt(0);
    // "No ships available" runs on where a head row would have only "Ship".
    EXPECT_TRUE(PixelIs(at.x + 100, at.y + 4, 0x000000));
    EXPECT_TRUE(PixelIs(at.x + 100, at.y + 24 + 4, 0xFFFFFF));

    Ship(kPlayer, "Anna");
    m_list->Tick();
    Step();
    EXPECT_TRUE(PixelIs(at.x + 100, at.y + 4, 0xFFFFFF));
    EXPECT_TRUE(PixelIs(at.x + 2, at.y + 4, 0x000000));
}

TEST_F(ShipListLayoutTest, AnEmptyChartFileStillOpens) {
    WriteLayout("");
    EXPECT_FALSE(m_list->LoadFromIni(kFile, 0));
    Ship(kPlayer, "Anna");
    Ship(1, "Rota");
    m_list->Open(TownQuery(0, 1));
    EXPECT_TRUE(m_list->IsOpen());
    EXPECT_EQ(m_list->GetOwnCount(), 1u);
    Step();
    m_list->Tick();
    EXPECT_TRUE(m_list->IsOpen());
}

TEST_F(ShipListLayoutTest, TheChangeButtonsSwitchTheValueColumns) {
    OpenWith(1, 0);
    EXPECT_TRUE(m_list->GetChangeButton(0).IsVisible());
    EXPECT_FALSE(m_list->GetChangeButton(1).IsVisible());
    CViperButton& change = m_list->GetChangeButton(0);
    EXPECT_EQ(change.GetX(), m_list->GetX() + 480 - 84);
    EXPECT_EQ(change.GetY(), m_list->GetY() + m_list->GetHeight() - 31);
    Pointer(change.GetX() + 2, change.GetY() + 2);
    Step();
    Button(true);
    Step();
    Button(false);
    Step(2);
    EXPECT_EQ(m_list->GetView(), 1u);
    EXPECT_FALSE(m_list->GetChangeButton(0).IsVisible());
    EXPECT_TRUE(m_list->GetChangeButton(1).IsVisible());
}

}  // namespace

namespace {

TEST_F(ShipListLayoutTest, ItsWidgetsStayAboveTheDialogWhenTheRowsChange) {
    Ship(kPlayer, "Anna");
    m_list->Open(TraderQuery());
    // A new ship: the next frame lays the dialog out again and brings it to the top.
    Ship(kPlayer, "Berta");
    m_list->Tick();
    ASSERT_EQ(m_list->GetRowButtonCount(), 2);
    const int32_t dialog = m_screen.FindChild(m_list.get());
    ASSERT_GE(dialog, 0);
    EXPECT_GT(m_screen.FindChild(&m_list->GetCloseButton()), dialog);
    EXPECT_GT(m_screen.FindChild(&m_list->GetChangeButton(0)), dialog);
    EXPECT_GT(m_screen.FindChild(&m_list->GetImageButton(0)), dialog);
    EXPECT_GT(m_screen.FindChild(m_list->GetRowButton(1)), dialog);
}

}  // namespace
