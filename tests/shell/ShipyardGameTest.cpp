// The shipyard window and the automatic trade dialog in a new game through the window layer:
// the player commissions a ship (command 42, then the contract on the yard's list once it ran),
// renames his ship (43 and 44) and sets a route stop's order (88). Each step is checked on the
// presented frame: the window's area changes with the step and holds still on a frame without
// one.
#include "FrontEndFixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "2DLib/Graphics.h"
#include "buildings/ShipyardParchment.h"
#include "common/CommandTypes.h"
#include "common/Goods.h"
#include "common/SessionLink.h"
#include "dialogs/AutoTradeParchment.h"
#include "fleet/Fleet.h"
#include "gamescreen/AnimationPanel.h"
#include "gamescreen/GameScreen.h"
#include "session/GameSession.h"
#include "shell/GameApp.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/LightningView.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"
#include "world/Trader.h"
#include "world/World.h"

using namespace kvtest;

namespace {

// Both tests follow one pattern: StartGame enters a new game, Posted is called once to empty the
// journal, ClickOn presses a button, and Posted then returns the commands of that click. After a
// few more frames the world has to hold the result and AreaHash has to differ from the value taken
// before.
class ShipyardGameTest : public FrontEndTest {
protected:
    void TearDown() override {
        g_GameSession.SetCommandJournal(false);
        // The game screen can be missing when the start failed. When there is one, it is torn down
        // before the base fixture cleans up.
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    // Aims at the button's centre: at x 100 with a width of 40 the pointer goes to 120. Move,
    // press and release each get a frame of their own, so the window layer sees them as separate
    // states.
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
    // A hash of the presented frame over the rectangle.
    uint32_t AreaHash(const CDrawable& d) {
        kvplat::PresentedFrame frame;
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // this method has to return a hash.
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        uint32_t hash = 2166136261u;
        // The rectangle is clipped to the frame: with x at -10 and a width of 50, columns 0 to 39
        // are read. A window wholly outside gives the start value, whatever is drawn. The mixing
        // is that of FNV-1a, applied to whole pixels, so the order of the pixels counts as well as
        // their colours.
        for (int32_t y = std::max(d.GetY(), 0); y < std::min(d.GetY() + d.GetHeight(), frame.height); ++y)
            for (int32_t x = std::max(d.GetX(), 0); x < std::min(d.GetX() + d.GetWidth(), frame.width); ++x)
                hash = (hash ^ frame.Pixel(x, y)) * 16777619u;
        return hash;
    }
    // The commands of the windows' kinds posted since the last call (the simulation posts its
    // own meanwhile).
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (e.command.type == CMD_ORDER_SHIP || e.command.type == CMD_SET_SHIP_NAME ||
                e.command.type == CMD_APPEND_SHIP_NAME || e.command.type == CMD_SET_ROUTE_STOP_GOOD)
                out.push_back(e.command);
        // Switching the journal on again starts it empty, which is what limits the next call to
        // newer commands. The matches were copied out before, so they outlive this.
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    void StartGame() {
        // A copy of the current configuration, so that only the colour depth changes and the
        // resolution stays.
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
        Frames(2);
        m_player = static_cast<uint16_t>(CurrentSession().m_currentPlayer);
        m_town = static_cast<uint8_t>(g_TownView->GetMapId());
        // Switched on last, so that commands posted while the game starts are not kept.
        g_GameSession.SetCommandJournal(true);
    }
    uint16_t m_player = 0;
    uint8_t m_town = 0;
};

TEST_F(ShipyardGameTest, ACommissionedShipIsListedAndARenamedShipCarriesItsName) {
    StartGame();
    ASSERT_NE(g_ShipyardParchment, nullptr);
    CShipyardParchment& yard = *g_ShipyardParchment;
    // Money and materials are written straight into the world, so that the order cannot fail for
    // want of either and the confirm button is enabled. Stocks are held in the goods' small
    // measure, hence 40 times the unit size.
    g_World.GetTrader(m_player)->m_money = 500000;
    for (int good : {GOOD_TIMBER, GOOD_CLOTH, GOOD_IRON_GOODS, GOOD_HEMP, GOOD_PITCH})
        g_Towns[m_town].m_goods.m_stock[good] = 40 * GoodUnitSize(good);
    // The shipyard's still scene behind the window, as its side page leaves the panel.
    ASSERT_NE(g_AnimationPanel, nullptr);
    g_AnimationPanel->OpenCentered();
    g_AnimationPanel->ShowAnimation(2);
    g_AnimationPanel->Close();
    yard.Open();
    yard.SelectPage(CShipyardParchment::PAGE_NEW_SHIP);
    Frames(3);
    ASSERT_TRUE(yard.ConfirmButton().IsEnabled());
    const uint32_t before = AreaHash(yard);
    Frames(1);
    EXPECT_EQ(AreaHash(yard), before) << "a frame without a change draws the same";
    // The result is dropped on purpose: the call only empties the journal before the click.
    Posted();
    ClickOn(yard.ConfirmButton());
    std::vector<GameCommand> posted = Posted();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted[0], GameCommand(CMD_ORDER_SHIP, 0, m_player, m_town, 0));
    Frames(3);
    EXPECT_TRUE(yard.IsOrdered());
    EXPECT_NE(AreaHash(yard), before) << "the confirmation replaces the material table";
    yard.SelectPage(CShipyardParchment::PAGE_CONTRACTS);
    Frames(3);
    int32_t own = 0;
    // The yard's list can hold other traders' ships, so only those owned by the player are
    // counted. The comparison adds 1 or 0.
    for (uint16_t i : g_Fleet.ShipChain(g_Towns[m_town].m_shipyard.constructionList, &CShip::m_nextInList))
        own += g_Fleet.m_ships[i].m_owner == m_player;
    EXPECT_EQ(own, 1);
    EXPECT_EQ(yard.GetRowCount(), 1);

    yard.SelectPage(CShipyardParchment::PAGE_RENAME);
    Frames(3);
    // The order and its contract have been checked by now; only the renaming needs a ship in port.
    if (yard.GetShipList().empty())
        GTEST_SKIP() << "the new game gives the player no ship in his home port";
    // The index is kept from before the click, since the name is later looked up in the fleet by
    // it.
    const uint16_t ship = static_cast<uint16_t>(yard.GetSelectedShip());
    const uint32_t named = AreaHash(yard);
    // 28 characters, more than one command carries: the name travels as one set command followed
    // by two appends. The set has to come first, as the appends add to what it wrote.
    const std::string name = "Morning Star of the Northern";
    yard.NameBox().SetText(name);
    Frames(2);
    Posted();
    ClickOn(yard.ConfirmButton());
    posted = Posted();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_SET_SHIP_NAME));
    EXPECT_EQ(posted[1].type, static_cast<uint32_t>(CMD_APPEND_SHIP_NAME));
    EXPECT_EQ(posted[2].type, static_cast<uint32_t>(CMD_APPEND_SHIP_NAME));
    // The commands are only posted by the click; these frames let them run before the fleet is
    // read.
    Frames(3);
    EXPECT_EQ(std::string(g_Fleet.m_ships[ship].m_name), name);
    EXPECT_NE(AreaHash(yard), named);
    yard.Close();
}

TEST_F(ShipyardGameTest, AStopsOrderIsSetInTheAutomaticTradeDialog) {
    StartGame();
    ASSERT_NE(g_AutoTradeParchment, nullptr);
    // Ends on the last ship of the owner's chain, or stays kNone16 when the player has none.
    uint16_t ship = kNone16;
    for (uint16_t i : g_Fleet.ShipChain(g_World.GetTrader(m_player)->m_firstShip, &CShip::m_nextOfOwner))
        ship = i;
    ASSERT_NE(ship, kNone16);
    const uint16_t stop = g_TradeRoutePool.AllocateStop();
    ASSERT_NE(stop, kNone16);
    g_TradeRoutePool.GetStop(stop)->SetDefaultContents();
    // Written after the default contents, so that they cannot overwrite the town.
    g_TradeRoutePool.GetStop(stop)->m_town = m_town;
    CAutoTradeParchment& dialog = *g_AutoTradeParchment;
    dialog.Open(stop, ship, false);
    Frames(3);
    ASSERT_TRUE(dialog.IsOpen());
    const int good = GOOD_BEER;
    ASSERT_EQ(dialog.GetOrder(good), NoOrder);
    const uint32_t before = AreaHash(dialog);
    Posted();
    // The button is addressed by the good and the order it shows now. One click moves the good
    // from NoOrder to FromTown.
    ClickOn(dialog.OrderButton(good, NoOrder));
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_SET_ROUTE_STOP_GOOD));
    EXPECT_EQ(posted[0].p1, stop);
    // The good is in the low 16 bits of p2, so the upper half is masked off.
    EXPECT_EQ(posted[0].p2 & 0xFFFF, static_cast<uint32_t>(good));
    EXPECT_LT(static_cast<int32_t>(posted[0].p4), 0) << "a purchase";
    Frames(3);
    EXPECT_EQ(dialog.GetOrder(good), FromTown);
    // The signed value of p4 arrives unchanged as the stop's price limit, so its negative sign
    // still marks the purchase there.
    EXPECT_EQ(g_TradeRoutePool.GetStop(stop)->m_priceLimit[good], static_cast<int32_t>(posted[0].p4));
    EXPECT_NE(AreaHash(dialog), before);
    dialog.Close();
}

}  // namespace
