// The selection list parchment: what a click gives its owner (the done flag and the result
// byte), the offer's rows, the sort button, the name order, scrolling and the cut to the
// chart's height. The list stands on the logical screen (no chart), 16-pixel tiles, rows in
// font 0 (12-pixel cells: 13-pixel rows); its close and sort buttons come from a small
// buttons.ini.
#include "widgets/WidgetFixture.h"

#include "2DLib/GameWindow.h"
#include "common/Goods.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "gamescreen/SelectionParchment.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/TownNames.h"
#include "world/World.h"

#include "world/NameGenerator.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int32_t kTile = 16;
constexpr int32_t kRow = 13;
constexpr uint8_t kUntouched = 77;

// The still buttons: the sort button (4) 96 x 20, the close button (5) 20 x 20.
std::string Buttons() {
    std::string text = "[TIMER0]\nCount = 1\nTimes = 1000\n"
                       "[MOTION2D0]\nCount = 2\nWayPoints = 0 0 0  0 0 0\nTimer = 0\n";
    text += "[Button4]\nMFile = ./scripts/buttons.ini\nSize = 96 20\nPos = 0 0\n";
    text += "[Button5]\nMFile = ./scripts/buttons.ini\nSize = 20 20\nPos = 0 0\n";
    return text;
}

class SelectionListTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        LinkSession(&g_GameSession, &g_GameSession);
        WriteFile("scripts/buttons.ini", Buttons());
        WriteFile("scripts/owner.ini", "[Parchment1]\nFont = 0\nScrollID = 1\n");
        CDialogBG::SetTileSize(kTile);
        ASSERT_TRUE(m_list.LoadFromIni("./scripts/owner.ini", 1));
        ASSERT_EQ(m_list.GetRowHeight(), kRow);
    }
    void TearDown() override {
        m_list.Close();
        CDialogBG::ResetSharedSettings();
        ResetSimulation();
        WidgetTest::TearDown();
    }

    SelectionRequest Request(uint16_t kind, std::vector<uint8_t> items = {}) {
        SelectionRequest r;
        r.kind = kind;
        r.items = std::move(items);
        r.done = &m_done;
        r.result = &m_result;
        return r;
    }
    static SelectionRequest Offer(uint16_t gold, std::vector<uint8_t> goods, std::vector<uint16_t> ships) {
        SelectionRequest r;
        r.kind = SELECT_OFFER;
        r.goldCount = gold;
        r.offerAmounts.assign(goods.size(), 12);
        r.offerUnitFlags.assign(goods.size(), 1);
        r.offerGoods = std::move(goods);
        r.offerShips = std::move(ships);
        return r;
    }
    void Open(SelectionRequest r) {
        m_done = 5;
        m_result = kUntouched;
        m_list.Open(std::move(r));
    }
    // The screen point of a row in view.
    Point3 RowPoint(int32_t shown) const {
        return {m_list.GetX() + m_list.GetListLeft() + 4,
                m_list.GetY() + m_list.GetListTop() + shown * kRow + 2, 0};
    }
    void ClickRow(int32_t shown) {
        m_list.OnMouse(RowPoint(shown), kMouseMove);
        m_list.OnMouse(RowPoint(shown), kMouseLeftReleased);
    }
    static void Click(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        button.OnMouse({}, kMouseLeftReleased);
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (int32_t r = 0; r < m_list.GetRowCount(); ++r)
            rows.push_back(m_list.RowText(r));
        return rows;
    }

    CSelectionParchment m_list;
    int32_t m_done = 5;
    uint8_t m_result = kUntouched;
};

TEST_F(SelectionListTest, WhatTheOwnerReads) {
    // Goods 1 meat, 7 wine, 4 salt, listed by name: meat, salt, wine, and "none".
    const auto goods = [this] {
        SelectionRequest r = Request(SELECT_GOODS, {1, 7, 4});
        r.noneRow = 1;
        return r;
    };
    const auto offer = [this] {
        SelectionRequest r = Offer(1, {3, 9}, {0});
        r.done = &m_done;
        r.result = &m_result;
        return r;
    };
    struct Case {
        const char* name;
        std::function<SelectionRequest()> request;
        int32_t row;  // -1 the close button, -2 the owner closes the list
        int32_t done;
        uint8_t result;
    };
    const Case cases[] = {
        {"a good", goods, 1, 1, 4},
        {"the none row", goods, 3, 1, kSelectNothing},
        {"the close button", goods, -1, -1, kUntouched},
        {"the owner closes", goods, -2, -1, kUntouched},
        {"no result byte: a click closes without a choice",
         [&] {
             SelectionRequest r = goods();
             r.result = nullptr;
             return r;
         },
         0, -1, kUntouched},
        {"offer: the gold", offer, 0, 1, 0},
        {"offer: the blank row after the gold", offer, 1, 1, kSelectNothing},
        {"offer: the first good", offer, 2, 1, 1},
        {"offer: the second good", offer, 3, 1, 2},
        {"offer: the blank row after the goods", offer, 4, 1, kSelectNothing},
        {"offer: the ship", offer, 5, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.request());
        ASSERT_TRUE(m_list.IsListOpen());
        EXPECT_EQ(m_done, 0);
        if (c.row == -1) {
            Click(m_list.GetCloseButton());
            m_list.Tick();
        } else if (c.row == -2) {
            m_list.Close();
        } else {
            ClickRow(c.row);
        }
        EXPECT_EQ(m_done, c.done);
        EXPECT_EQ(m_result, c.result);
        EXPECT_FALSE(m_list.IsListOpen());
        // The request's containers go at the closing; the owner's flag is kept.
        EXPECT_TRUE(m_list.GetRequest().items.empty());
        EXPECT_TRUE(m_list.GetRequest().offerGoods.empty());
        m_list.Close();
        EXPECT_EQ(m_done, c.done) << "a second closing leaves the flag";
    }
}

TEST_F(SelectionListTest, AnOfferListsGoldGoodsAndShipsWithBlankRowsBetween) {
    uint16_t index = kNone16;
    CShip* ship = g_Fleet.CreateShip(index, 0, NEW_SHIP_IN_PORT);
    ASSERT_NE(ship, nullptr);
    std::snprintf(ship->m_name, sizeof ship->m_name, "Swift");
    Open(Offer(1, {3, 9}, {index}));
    const std::string shipRow = std::string(CNameGenerator::GetShipClassName(ship->Class())) + " Swift";
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Gold", "", g_GoodNames[3], g_GoodNames[9], "", shipRow}));
    EXPECT_EQ(m_list.GetVisibleRows(), 6);
    Step();  // drawn once with its amounts and unit signs

    // Groups that are empty take no blank row.
    m_list.Close();
    Open(Offer(0, {3}, {index}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{g_GoodNames[3], "", shipRow}));
}

TEST_F(SelectionListTest, TheSortButtonSwitchesBetweenNameAndValue) {
    SelectionRequest r = Request(SELECT_GOODS, {1, 7, 4});
    r.values = {10, 30, 20};  // meat 10, wine 30, salt 20
    r.sortCriterion = 3;
    Open(std::move(r));
    CViperButton& sort = m_list.GetSortButton();
    EXPECT_TRUE(sort.IsVisible());
    EXPECT_TRUE(sort.IsEnabled());
    EXPECT_EQ(sort.GetText(), "stock");
    EXPECT_EQ(m_list.GetRequest().items, (std::vector<uint8_t>{1, 4, 7}));

    Click(sort);
    m_list.Tick();
    EXPECT_EQ(m_list.GetSortMode(), 0);
    EXPECT_EQ(sort.GetText(), "according to name");
    EXPECT_EQ(m_list.GetRequest().items, (std::vector<uint8_t>{7, 4, 1}));
    EXPECT_EQ(m_list.GetRequest().values, (std::vector<int32_t>{30, 20, 10}));
    ClickRow(0);
    EXPECT_EQ(m_result, 7) << "the choice is the item now in the row";

    // Without values there is no sort button; a new opening starts sorted by name.
    Open(Request(SELECT_GOODS, {7, 1}));
    EXPECT_FALSE(m_list.GetSortButton().IsVisible());
    EXPECT_FALSE(m_list.GetSortButton().IsEnabled());
    EXPECT_EQ(m_list.GetSortMode(), 1);
    EXPECT_EQ(m_list.GetRequest().items, (std::vector<uint8_t>{1, 7}));
}

TEST_F(SelectionListTest, NamesCompareAsSignedBytes) {
    struct Case {
        const char* a;
        const char* b;
        int32_t sign;
    };
    const Case cases[] = {
        {"\xC5sa", "Berg", -1},  // above 127: before the plain letters
        {"Berg", "Bergen", -1},  // the shorter of equal prefixes first
        {"Berg", "Berg", 0},    {"berg", "Berg", 1}, {"", "A", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int32_t got = CSelectionParchment::CompareNames(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign);
        const int32_t back = CSelectionParchment::CompareNames(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }

    // Traders by family name, then first name; an index that is no trader reads "no trader".
    const char* families[3] = {"Berg", "\xC5kerlund", "Berg"};
    const char* firsts[3] = {"Olaf", "Ingrid", "Anna"};
    for (int i = 0; i < 3; ++i) {
        CTrader* trader = g_World.GetTrader(g_World.AddTrader(kNone8, 0, 0, 0));
        trader->m_familyName = families[i];
        trader->m_firstName = firsts[i];
    }
    Open(Request(SELECT_TRADER, {0, 1, 200, 2}));
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{"no trader", "Ingrid \xC5kerlund", "Anna Berg", "Olaf Berg"}));
    ClickRow(0);
    EXPECT_EQ(m_result, kSelectNothing);
}

TEST_F(SelectionListTest, LongListsScrollWithinTheChart) {
    // An offer shows at most 20 rows.
    std::vector<uint8_t> goods(30);
    for (size_t i = 0; i < goods.size(); ++i)
        goods[i] = static_cast<uint8_t>(i % kGoodsCount);
    Open(Offer(0, goods, {}));
    EXPECT_EQ(m_list.GetVisibleRows(), kMaxOfferRows);
    EXPECT_TRUE(m_list.GetScrollList().IsShown());
    Step();

    // A list taller than the chart (here the screen) is cut to whole tiles of its height.
    m_list.Close();
    Open(Request(SELECT_TOWN, std::vector<uint8_t>(120, 3)));
    const int32_t height = m_list.GetHeight();
    EXPECT_EQ(height % kTile, 0);
    EXPECT_LE(height, g_ScreenHeight);
    EXPECT_GT(height, g_ScreenHeight - kTile);
    EXPECT_EQ(m_list.GetVisibleRows(), (height - 2 * kTile - m_list.GetListTop()) / kRow);
    EXPECT_TRUE(m_list.GetScrollList().IsShown());
    EXPECT_GE(m_list.GetY(), 0);
    Step();
}

TEST_F(SelectionListTest, NoEntryReadsAsNothing) {
    // Gold and 300 goods: the list keeps 254 entries, the last of them is 253, not "nothing".
    Open(Offer(1, std::vector<uint8_t>(300, 2), {}));
    ASSERT_EQ(m_list.GetRowCount(), 1 + 1 + 253);
    m_list.Close();
    SelectionRequest r = Offer(1, std::vector<uint8_t>(300, 2), {});
    r.done = &m_done;
    r.result = &m_result;
    Open(std::move(r));
    CKVScrollbar& bar = m_list.GetScrollList().GetScrollbar();
    bar.SetScrollPosition(bar.GetContentSize() - bar.GetPageSize());
    m_list.GetScrollList().Update();
    const int32_t first = m_list.GetScrollList().GetFirstRow();
    ClickRow(m_list.GetRowCount() - 1 - first);
    EXPECT_EQ(m_done, 1);
    EXPECT_EQ(m_result, 253);
}

TEST_F(SelectionListTest, WithoutTilesTheListClosesAtOnce) {
    CDialogBG::SetTileSize(0);
    Open(Request(SELECT_TOWN, {1, 2}));
    EXPECT_FALSE(m_list.IsListOpen());
    EXPECT_EQ(m_done, -1);
    EXPECT_EQ(m_result, kUntouched);
}

}  // namespace
