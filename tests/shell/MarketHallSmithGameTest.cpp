// A new game through the window layer: the market hall opened by a click on its building and its
// three pages chosen on the side page (each page's area of the presented frame hashed), and the
// weapon smith opened by a click on his workshop, where the player with an office buys a ship
// weapon (command 85) that then lies in the office. Commands are read from the session's journal.
#include "GameScreenFixture.h"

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

class MarketHallSmithGameTest : public GameScreenTest {
protected:
    void ClickAt(int32_t x, int32_t y) {
        MoveTo(x, y);
        Frames(1);
        LeftButton(true);
        Frames(1);
        LeftButton(false);
        Frames(1);
    }
    std::vector<GameCommand> Posted(uint32_t type) {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (CommandTypeOf(e.command) == type)
                out.push_back(e.command);
        return out;
    }
    // A point of the view on a tile of the category with no figure in front of it.
    static bool PointOnCategory(uint32_t category, Point3* at) {
        CLightningView& view = *g_TownView;
        for (int32_t y = view.GetY() + 20; y < view.GetY() + view.GetHeight() - 20; y += 3)
            for (int32_t x = view.GetX() + 20; x < view.GetX() + view.GetWidth() - 20; x += 3) {
                uint32_t column = 0, row = 0, fc = 0, fr = 0;
                uint16_t figure = 0;
                const int layer = view.PickCell(x, y, &column, &row);
                const TownCell* cell = view.CellAt(column, row, layer);
                const CIsoAnim* tile = cell ? view.TileOf(*cell) : nullptr;
                if (layer != kObjectLayer || !tile || tile->GetCategory() != category ||
                    (view.PickObject(x, y, &fc, &fr, &figure) && fr >= row))
                    continue;
                *at = {x, y, 0};
                return true;
            }
        return false;
    }
    // The building of the category in sight: the town's own when one is in view, else one put
    // on open ground and the view centred on it.
    bool BuildingInSight(uint32_t category, Point3* at) {
        CLightningView& view = *g_TownView;
        for (int32_t r = 12; r < view.GridHeight() - 12; ++r)
            for (int32_t c = 4; c < view.GridWidth() - 4; ++c) {
                const TownCell* object = view.CellAt(uint32_t(c), uint32_t(r), kObjectLayer);
                const CIsoAnim* tile = object ? view.TileOf(*object) : nullptr;
                if (tile && tile->GetCategory() == category) {
                    view.CenterOnCell(c, r);
                    view.InvalidateView(true);
                    Frames(2);
                    if (PointOnCategory(category, at))
                        return true;
                }
            }
        const uint16_t building = view.FindTile(category, 0, 1);
        if (building == 0)
            return false;
        for (int32_t r = 12; r < view.GridHeight() - 12; ++r)
            for (int32_t c = 4; c < view.GridWidth() - 4; ++c) {
                bool open = true;
                for (int32_t dr = -3; dr <= 1; ++dr)
                    for (int32_t dc = -1; dc <= 1; ++dc) {
                        const TownCell* object =
                            view.CellAt(uint32_t(c + dc), uint32_t(r + dr), kObjectLayer);
                        const TownCell* ground =
                            view.CellAt(uint32_t(c + dc), uint32_t(r + dr), kGroundLayer);
                        const CIsoAnim* tile = ground ? view.TileOf(*ground) : nullptr;
                        open = open && object && object->index == 0 && tile && tile->GetCategory() == 40;
                    }
                if (!open)
                    continue;
                view.SetCellTile(uint32_t(c), uint32_t(r), building);
                view.CenterOnCell(c, r);
                view.InvalidateView(true);
                Frames(2);
                return PointOnCategory(category, at);
            }
        return false;
    }
    // FNV-1a over the presented frame inside a drawable's rectangle; the frame is kept for review.
    uint64_t AreaHash(const CDrawable& area, const char* name) {
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        const std::filesystem::path dir = std::filesystem::path(KV_SHOTS_DIR) / "windows";
        std::filesystem::create_directories(dir);
        kvplat::WriteFramePng(frame, (dir / (std::string("game-") + name + ".png")).string().c_str());
        uint64_t hash = 1469598103934665603ull;
        for (int32_t y = area.GetY(); y < area.GetY() + area.GetHeight() && y < frame.height; ++y)
            for (int32_t x = area.GetX(); x < area.GetX() + area.GetWidth() && x < frame.width; ++x) {
                hash ^= frame.Pixel(x, y) & 0xFFFFFFu;
                hash *= 1099511628211ull;
            }
        return hash;
    }
};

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
