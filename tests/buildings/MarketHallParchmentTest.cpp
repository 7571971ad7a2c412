// The market hall window: the figures of its three pages for the shown town and what shows.
#include "buildings/MarketHallParchment.h"
#include "TownDialogFixture.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"

namespace {

// The window is sized but hidden when a test begins, so each test decides when Open reads the
// shown town. The base fixture is set up first and torn down last, which keeps its town and world
// in place for as long as the window can be open.
class MarketHallTest : public TownDialogTest {
protected:
    void SetUp() override {
        TownDialogTest::SetUp();
        m_window.SetSize(425, 510, 0);
        m_window.SetVisible(false);
    }
    void TearDown() override {
        m_window.Close();
        TownDialogTest::TearDown();
    }
    CMarketHallParchment m_window;
};

// Stock of 200 units makes a barrel and 2000 a load. The same stock is read on two pages because
// the first cuts the fraction off and the second rounds it.
TEST_F(MarketHallTest, StockTruncatesProductionAndConsumptionRound) {
    CTown& town = Town();
    for (int good = 0; good < kTradeGoodsCount; ++good)
        for (int k = 0; k < 4; ++k)
            town.m_thresholds[good][k] = (k + 1) * 20000;
    town.m_goods.m_stock[GOOD_SALT] = 399;          // 1.995 barrels
    town.m_goods.m_stock[GOOD_TIMBER] = 4999;       // 2.4995 loads
    town.m_goods.m_producedToday[GOOD_BEER] = 100;  // 3.5 barrels a week
    town.m_demandToday[GOOD_FISH] = 900;            // 3.15 loads a week
    town.m_goods.m_usedToday[GOOD_HEMP] = 20;       // 0.07 loads a week: still 1
    town.m_goods.m_usedToday[GOOD_TIMBER] = 1000;   // 3.5 loads
    CKontor* office = g_World.FindKontor(m_player, kTown, true);
    ASSERT_NE(office, nullptr);
    office->m_goods.m_producedToday[GOOD_BEER] = 30;  // 1.05 barrels
    m_window.Open();
    ASSERT_TRUE(m_window.IsVisible());
    // Opening alone chooses no page; figures are read only after SelectPage.
    EXPECT_EQ(m_window.GetPage(), -1);

    m_window.SelectPage(0);
    EXPECT_EQ(m_window.GetFigure(0, GOOD_SALT), 1);
    EXPECT_EQ(m_window.GetFigure(0, GOOD_TIMBER), 2);
    // The price page values one whole unit, so the quantity asked for is 200 for a barrel good and
    // 2000 for a load good.
    EXPECT_EQ(m_window.GetFigure(1, GOOD_SALT), g_PriceTable.GetPurchaseCost(GOOD_SALT, kTown, 200));
    EXPECT_GT(m_window.GetFigure(1, GOOD_SALT), 0);
    EXPECT_EQ(m_window.GetFigure(2, GOOD_TIMBER), g_PriceTable.GetSaleRevenue(GOOD_TIMBER, kTown, 2000));
    // Nothing in stock: no stock and no purchase price.
    EXPECT_FALSE(m_window.ShowsFigure(0, GOOD_WINE));
    EXPECT_FALSE(m_window.ShowsFigure(1, GOOD_WINE));

    m_window.SelectPage(1);
    // 399 / 200 is 1.995, which the first page cut to 1 and this page rounds to 2.
    EXPECT_EQ(m_window.GetFigure(0, GOOD_SALT), 2);
    EXPECT_EQ(m_window.GetFigure(0, GOOD_TIMBER), 2);
    // A day's 100 times 7 is 700, and 700 / 200 = 3.5 rounds up to 4. The office's 30 a day gives
    // 210 / 200 = 1.05, shown as 1.
    EXPECT_EQ(m_window.GetFigure(1, GOOD_BEER), 4);
    EXPECT_EQ(m_window.GetFigure(2, GOOD_BEER), 1);

    m_window.SelectPage(2);
    EXPECT_EQ(m_window.GetFigure(1, GOOD_FISH), 3);
    // 20 * 7 / 2000 is 0.07 and would round to 0; a small use that is not zero still shows as 1.
    // The last check of this test shows that no use at all gives 0.
    EXPECT_EQ(m_window.GetFigure(2, GOOD_HEMP), 1);
    EXPECT_EQ(m_window.GetFigure(2, GOOD_TIMBER), 4);
    EXPECT_TRUE(m_window.ShowsFigure(3, GOOD_TIMBER));
    EXPECT_FALSE(m_window.ShowsFigure(3, GOOD_WINE));

    // The tick follows the town.
    town.m_goods.m_usedToday[GOOD_TIMBER] = 0;
    m_window.Tick();
    EXPECT_EQ(m_window.GetFigure(2, GOOD_TIMBER), 0);
}

// No production is entered here, so a figure shows because the town has a producer: a business
// with workers, or its town word.
TEST_F(MarketHallTest, ATownProducerShowsItsZero) {
    CTown& town = Town();
    town.m_businesses[8].m_workers = 3;   // grain farmers
    town.m_businesses[0].m_workers = 3;   // spices: never the town's
    town.m_businesses[13].m_workers = 0;  // iron ore miners without workers
    town.m_townWord = 5;                  // whaling yields train oil
    m_window.Open();
    m_window.SelectPage(1);
    EXPECT_TRUE(m_window.ShowsFigure(1, GOOD_GRAIN));
    EXPECT_TRUE(m_window.ShowsFigure(1, GOOD_TRAIN_OIL));
    EXPECT_FALSE(m_window.ShowsFigure(1, GOOD_SPICES));
    EXPECT_FALSE(m_window.ShowsFigure(1, GOOD_IRON_ORE));
    // The producer shows only on the production page.
    m_window.SelectPage(2);
    EXPECT_FALSE(m_window.ShowsFigure(1, GOOD_GRAIN));
}

TEST_F(MarketHallTest, OpeningWhileVisibleKeepsTheTownAndCloseClears) {
    m_window.Open();
    m_window.SelectPage(2);
    // The view moves to another town while the window is open. The second Open must keep town and
    // page, and the new town is taken up only by the Open after the close.
    m_view.town = 3;
    m_window.Open();
    EXPECT_EQ(m_window.GetTown(), kTown);
    EXPECT_EQ(m_window.GetPage(), 2);
    Click(m_window.CloseButton());
    m_window.Tick();
    EXPECT_FALSE(m_window.IsVisible());
    EXPECT_EQ(m_window.GetPage(), -1);
    m_window.Open();
    EXPECT_EQ(m_window.GetTown(), 3);
}

}  // namespace
