// The trading window in a new game through the window layer: the market place's trade opens it
// on the player's office in the home town, clicks on buy buttons and the Max step buy goods
// there (the town's stock falls, the office's rises), and the window over the town view is
// written to the shots folder as trade.png for review.
#include "FrontEndFixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "2DLib/Graphics.h"
#include "common/Goods.h"
#include "common/SessionLink.h"
#include "dialogs/TradeParchment.h"
#include "gamescreen/GameScreen.h"
#include "platform/Image.h"
#include "shell/GameApp.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/LightningView.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

using namespace kvtest;

namespace {

class TradeWindowGameTest : public FrontEndTest {
protected:
    void TearDown() override {
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    // A press and release at the middle of the button.
    void ClickOn(CViperButton& button) {
        Point3 at{};
        button.GetPosition(&at);
        MoveTo(at.x + button.GetWidth() / 2, at.y + button.GetHeight() / 2);
        Frames(1);
        LeftButton(true);
        Frames(1);
        LeftButton(false);
        Frames(2);
    }
    static int32_t RowOf(int32_t good) {
        for (int32_t r = 0; r < CTradeParchment::kRows; ++r)
            if (GoodsDisplayOrder[r] == good)
                return r;
        return -1;
    }
};

TEST_F(TradeWindowGameTest, TheMarketPlaceTradeBuysForTheOfficeAndTheWindowIsShot) {
    GraphicsConfig mode = g_GraphicsConfig;
    mode.colourDepth = 32;
    ASSERT_TRUE(SetDisplayMode(g_GraphicsConfig.window, mode));
    SinglePlayerChoice choice;
    choice.firstName = "Ada";
    choice.surname = "Brand";
    choice.homeTown = HomeTownWorldIndex(2);
    std::string why;
    ASSERT_TRUE(StartSinglePlayerGame(choice, &why)) << why;
    ASSERT_NE(g_TownView, nullptr);
    ASSERT_NE(g_TradeParchment, nullptr);
    Frames(2);

    const uint16_t player = static_cast<uint16_t>(CurrentSession().m_currentPlayer);
    const uint8_t town = static_cast<uint8_t>(g_TownView->GetMapId());
    CKontor* office = g_World.FindKontor(player, town, false);
    ASSERT_NE(office, nullptr) << "the player starts with an office in his home town";
    CTradeParchment& window = *g_TradeParchment;
    ASSERT_TRUE(window.Open(TownKontor, player, town));
    Frames(2);
    ASSERT_TRUE(window.IsOpen());
    EXPECT_EQ(window.GetX() % 4, 0);

    // One barrel good the town has in stock at step 1, then a bulk good at "Max" with the key '3'.
    int32_t barrelGood = -1;
    for (int32_t r = 0; r < CTradeParchment::kRows && barrelGood < 0; ++r) {
        const int32_t g = GoodsDisplayOrder[r];
        if (g_GoodIsBarrel[g] && g_Towns[town].m_goods.m_stock[g] >= 2 * kUnitsPerBarrel)
            barrelGood = g;
    }
    ASSERT_GE(barrelGood, 0) << "the town sells no barrel good";
    const int32_t bulkGood = GOOD_GRAIN;
    const int32_t beforeBeer = office->m_goods.m_stock[barrelGood];
    const int32_t townBeer = g_Towns[town].m_goods.m_stock[barrelGood];
    ClickOn(*window.GetRowButton(RowOf(barrelGood), 2));
    EXPECT_EQ(office->m_goods.m_stock[barrelGood], beforeBeer + kUnitsPerBarrel);
    EXPECT_EQ(g_Towns[town].m_goods.m_stock[barrelGood], townBeer - kUnitsPerBarrel);

    ClickOn(window.GetStepButton(1));
    EXPECT_EQ(window.GetStep(), 1);
    ClickOn(*window.GetRowButton(RowOf(bulkGood), 2));
    EXPECT_GT(office->m_goods.m_stock[bulkGood], 0);
    EXPECT_EQ(window.RightUnits(bulkGood), office->m_goods.m_stock[bulkGood] / kUnitsPerLoad);

    // The pointer over the good's buy price shows what five barrels cost.
    CViperButton& beerBuy = *window.GetRowButton(RowOf(barrelGood), 2);
    Point3 at{};
    beerBuy.GetPosition(&at);
    MoveTo(at.x + 4, at.y + 4);
    Frames(2);
    EXPECT_EQ(window.GetHoverColumn(), 2);
    EXPECT_NE(window.GetPriceText(), "0");

    g_TownView->InvalidateView(true);
    Frames(2);
    kvplat::PresentedFrame frame;
    ASSERT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
    const char* env = std::getenv("KORVALEN_SHOTS");
    const std::filesystem::path folder = env && *env ? env : KV_GAME_DIR "/../shots";
    std::filesystem::create_directories(folder);
    std::vector<uint32_t> pixels(size_t(frame.width) * size_t(frame.height));
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x)
            pixels[size_t(y) * size_t(frame.width) + size_t(x)] = frame.Pixel(x, y) | 0xFF000000u;
    EXPECT_TRUE(kvplat::VexSaveArgbPixels(pixels.data(), frame.width, frame.height, kvplat::kVexSavePng,
                                          (folder / "trade.png").string().c_str()));
}

}  // namespace
