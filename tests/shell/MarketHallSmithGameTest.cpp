// A new game through the window layer: the market hall opened by a click on its building and its
// three pages chosen on the side page (each page's area of the presented frame hashed), and the
// weapon smith opened by a click on his workshop, where the player with an office buys a ship
// weapon (command 85) that then lies in the office. Commands are read from the session's journal.
// The fixture writes its review frames below KV_SHOTS_DIR (the build defines it for files naming it).
#include "TownBuildingFixture.h"

#include <filesystem>
#include <string>
#include <vector>

#include "2DLib/Graphics.h"
#include "2DLib/MenuBase.h"
#include "buildings/BuildingPages.h"
#include "buildings/MarketHallParchment.h"
#include "buildings/WeaponSmithParchment.h"
#include "common/CommandTypes.h"
#include "common/Goods.h"
#include "gamescreen/GameScreen.h"
#include "session/GameSession.h"
#include "townview/IsoAnim.h"
#include "townview/LightningView.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;

namespace {

constexpr uint32_t kMarketHallCategory = 0;
constexpr uint32_t kWeaponSmithCategory = 8;

class MarketHallSmithGameTest : public TownBuildingGameTest {};

TEST_F(MarketHallSmithGameTest, TheMarketHallShowsTheTownsGoodsOnItsThreePages) {
    StartGame();
    ASSERT_NE(g_MarketHallParchment, nullptr);
    CTown& town = g_Towns[m_town];
    // A stock the stock page must show in whole units, the remainder cut off.
    town.m_goods.m_stock[GOOD_BEER] = 7 * GoodUnitSize(GOOD_BEER) + GoodUnitSize(GOOD_BEER) / 2;
    Point3 at{};
    ASSERT_TRUE(BuildingInSight(kMarketHallCategory, &at));
    ClickAt(at.x, at.y);
    ASSERT_NE(g_MarketHallPage, nullptr);
    ASSERT_TRUE(FramesUntil(
        [] {
            return CMenuBase::GetActive() == g_MarketHallPage &&
                   g_MarketHallPage->GetMenuState() == kMenuOpen;
        },
        100));
    Frames(20);
    CMarketHallParchment& hall = *g_MarketHallParchment;
    ASSERT_TRUE(hall.IsVisible());
    EXPECT_EQ(hall.GetTown(), m_town);

    const char* names[] = {"markethall-stock", "markethall-production", "markethall-consumption"};
    const uint64_t expected[] = {0xf52b65010325c72cull, 0x3e93fa4b7b52612full, 0x48c8dc2f02b3c4c3ull};
    uint64_t hashes[3] = {};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(g_MarketHallPage->GetButton(page).IsVisible());
        Click(g_MarketHallPage->GetButton(page));
        ASSERT_TRUE(FramesUntil([&] { return hall.GetPage() == page; }, 50));
        Frames(2);
        if (page == CMarketHallParchment::PAGE_STOCK) {
            EXPECT_EQ(hall.GetFigure(0, GOOD_BEER), 7);
            EXPECT_EQ(hall.GetFigure(1, GOOD_BEER),
                      g_PriceTable.GetPurchaseCost(GOOD_BEER, m_town, GoodUnitSize(GOOD_BEER)));
            EXPECT_EQ(hall.GetFigure(2, GOOD_BEER),
                      g_PriceTable.GetSaleRevenue(GOOD_BEER, m_town, GoodUnitSize(GOOD_BEER)));
        }
        hashes[page] = AreaHash(hall, names[page]);
        EXPECT_EQ(hashes[page], expected[page]) << std::hex << hashes[page];
        Frames(1);
        EXPECT_EQ(AreaHash(hall, names[page]), hashes[page]) << "a frame without a change draws the same";
    }
    EXPECT_NE(hashes[0], hashes[1]);
    EXPECT_NE(hashes[1], hashes[2]);
    ClickOn(hall.CloseButton());
    Frames(2);
    EXPECT_FALSE(hall.IsVisible());
}

TEST_F(MarketHallSmithGameTest, ThePlayerWithAnOfficeBuysAShipWeaponFromTheSmith) {
    StartGame();
    ASSERT_NE(g_WeaponSmithParchment, nullptr);
    CTrader& me = *g_World.GetTrader(m_player);
    me.m_money = 100000;
    CKontor* office = g_World.FindKontor(m_player, uint16_t(m_town), false);
    ASSERT_NE(office, nullptr) << "a new game gives the player an office in his home town";
    CTown& town = g_Towns[m_town];
    constexpr int kind = 1;
    town.m_goods.m_shipWeapons[kind] = 3;
    const uint16_t held = office->m_goods.m_shipWeapons[kind];

    Point3 at{};
    ASSERT_TRUE(BuildingInSight(kWeaponSmithCategory, &at));
    ClickAt(at.x, at.y);
    CWeaponSmithParchment& smith = *g_WeaponSmithParchment;
    ASSERT_TRUE(FramesUntil([&] { return smith.IsVisible(); }, 50));
    Frames(2);
    EXPECT_EQ(smith.GetTown(), m_town);
    EXPECT_FALSE(smith.HasNoOffice());
    ASSERT_TRUE(smith.BuyButton(kind).IsVisible());
    ASSERT_TRUE(smith.BuyButton(kind).IsEnabled());
    const int32_t price = smith.GetPrice(kind);
    ASSERT_EQ(price, int32_t(town.GetShipWeaponPrice(kind)));
    const uint64_t before = AreaHash(smith, "smith");

    g_GameSession.SetCommandJournal(true);
    Click(smith.BuyButton(kind));
    Frames(2);
    const std::vector<GameCommand> posted = Posted(CMD_SMITH_WEAPON_TRADE);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], GameCommand(CMD_SMITH_WEAPON_TRADE, m_player, uint32_t(kind), uint32_t(price),
                                     uint32_t(m_town)));
    EXPECT_EQ(office->m_goods.m_shipWeapons[kind], held + 1);
    EXPECT_EQ(me.m_money, 100000 - price);
    ASSERT_TRUE(FramesUntil([&] { return smith.GetOfficeCount(kind) == held + 1; }, 10));
    Frames(2);
    EXPECT_NE(AreaHash(smith, "smith"), before) << "the row shows the new counts";
    ClickOn(smith.CloseButton());
    Frames(2);
    EXPECT_FALSE(smith.IsVisible());
}

}  // namespace
