// The automatic trade dialog on the ship menu's headless world: a route of the player's ship,
// the dialog loaded from a small layout file with the shared template buttons, opened on a stop
// and worked by clicks, drags and the frame. Commands are read from the session's journal.
#include "ShipMenuFixture.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "common/CommandTypes.h"
#include "common/Goods.h"
#include "dialogs/AutoTradeParchment.h"
#include "fleet/Convoy.h"
#include "world/Kontor.h"
#include "world/TradeRoutePool.h"

#include <string>
#include <vector>

namespace {

constexpr uint8_t kTown = 2;
constexpr const char* kLayout = "./autotrade.ini";

// Holds a loaded dialog, published through the global pointer, and one ship of the player in the
// town. The dialog reacts to clicks, typed text and drags in its Tick, so the tests tick after the
// input and then read the journal.
class AutoTradeParchmentTest : public ShipMenuTest {
protected:
    void SetUp() override {
        ShipMenuTest::SetUp();
        CDialogBG::SetTileSize(16);
        std::string buttons;
        for (int n = 0; n < 6; ++n)
            buttons += "[Button" + std::to_string(n) +
                       "]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = 20 16\n";
        WriteFile("scripts/buttons.ini", buttons);
        // The shared buttons are filled before the dialog loads its own layout, in which they do
        // not appear.
        for (int n = 0; n < 6; ++n)
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        std::string layout =
            "[Autotradeparchment0]\nChartFile = ./autotrade.ini\nDragButtonID = 20\nVonStadtButtonID = 21\n"
            "VonKontorButtonID = 22\nAnStadtButtonID = 23\nAnKontorButtonID = 24\nLegende1ID = 25\n"
            "Legende2ID = 26\nOffsetX = 16\nOffsetY = 44\nFontID = 1\nClose2DPos = 480 12 0\n"
            "NextCityPos = 530 300 0\nPrevCityPos = 458 300 0\n"
            "[Chart0]\nColumns = 10\nRows = 20\nRowHeight = 26\nHeadFontID = 0\nHeadHeight = 18\n"
            "ColumnSize = 62 72 16 36 18 16 28 16 44 16\nColumnSpacing = 2 4 26 0 2 26 2 26 2\n";
        // The seven button sections 20 to 26 are the ones the layout names, from DragButtonID = 20
        // to Legende2ID = 26.
        for (int n = 20; n <= 26; ++n)
            layout += "[Button" + std::to_string(n) +
                      "]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = 28 22\n";
        WriteFile("autotrade.ini", layout);
        ASSERT_TRUE(m_dialog.LoadFromIni(kLayout, 0));
        g_AutoTradeParchment = &m_dialog;
        g_GameSession.SetCommandJournal(true);
        m_ship = Ship(static_cast<uint8_t>(m_player), kTown);
        g_Fleet.m_ships[m_ship].m_capacity = 40000;
        // The capacity is written straight into the ship, so its load figures are brought up to
        // date afterwards.
        g_Fleet.m_ships[m_ship].UpdateLoad();
    }
    void TearDown() override {
        m_dialog.Reset();
        // The pointer would otherwise outlive the dialog, which is a member of the test and goes
        // away with it.
        g_AutoTradeParchment = nullptr;
        for (CViperButton& b : g_SharedButtons)
            b.Reset();
        g_GameSession.SetCommandJournal(false);
        g_GameSession.m_outgoing.FreeChain();
        g_GameSession.m_outgoing.Reset();
        ShipMenuTest::TearDown();
    }
    // A ring of stops in the towns; the first one's goods in the order given.
    static std::vector<uint16_t> Ring(const std::vector<uint8_t>& towns) {
        std::vector<uint16_t> stops;
        for (const uint8_t town : towns) {
            const uint16_t s = g_TradeRoutePool.AllocateStop();
            g_TradeRoutePool.GetStop(s)->SetDefaultContents();
            // The town is written after the default contents, so that the defaults cannot replace
            // it.
            g_TradeRoutePool.GetStop(s)->m_town = town;
            stops.push_back(s);
        }
        // The last stop leads back to the first by the remainder: with two stops 0 leads to 1 and
        // 1 to 0. A single stop leads to itself, which is the case where the dialog switches its
        // two stop buttons off.
        for (size_t k = 0; k < stops.size(); ++k)
            g_TradeRoutePool.GetStop(stops[k])->m_next = stops[(k + 1) % stops.size()];
        return stops;
    }
    // Returns the commands of every type, unlike a filter by kind, so a test that expects one
    // command also fails on an unwanted extra one. The journal starts afresh afterwards.
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    // Enters, presses and releases the button without ticking the dialog; the caller has to tick
    // before it looks at the result.
    static void Click(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        button.OnMouse({}, kMouseLeftReleased);
    }
    static GameCommand Cmd88(uint32_t stop, uint32_t good, uint32_t place, int32_t amount, int32_t price) {
        // The second parameter packs the good into the low 16 bits and its row into the high ones:
        // good 7 in row 19 is 0x00130007. Negative amounts and prices travel as two's complement.
        return GameCommand(CMD_SET_ROUTE_STOP_GOOD, stop, good | place << 16, static_cast<uint32_t>(amount),
                           static_cast<uint32_t>(price));
    }
    // A drag of the good's label that ends with the pointer at y (window x + 100).
    void DragTo(int good, int32_t y, int32_t x = -1) {
        CScrollButton& handle = m_dialog.DragHandle(good);
        // The first Tick sees the drag running. The second one, with the flag taken back and the
        // pointer already at its final place, handles the drop, so the pointer has to be set
        // between the two.
        handle.SetDragged(true);
        m_dialog.Tick();
        handle.SetPosition(handle.GetX(), handle.GetY() + 5, 0);
        Pointer(x >= 0 ? x : m_dialog.GetX() + 100, y);
        handle.SetDragged(false);
        m_dialog.Tick();
    }

    CAutoTradeParchment m_dialog;
    uint16_t m_ship = 0;
};

TEST(RouteOrderTest, KindsFromTheSignsAndTheCycleWithAndWithoutAnOffice) {
    // The sign of the price tells buying (negative) from selling (positive) in the town. With a
    // price of 0 the sign of the amount tells taking from the office from storing there. An amount
    // of 0 is no order, whatever the price.
    const struct {
        int32_t price, amount;
        RouteOrder kind;
    } signs[] = {{-40, 200, FromTown}, {40, 200, ToTown}, {0, 200, FromKontor},
                 {0, -200, ToKontor},  {-40, 0, NoOrder}, {0, 0, NoOrder}};
    for (const auto& s : signs)
        EXPECT_EQ(RouteOrderOf(s.price, s.amount), s.kind) << s.price << " " << s.amount;
    // Without an office the two office orders drop out of the cycle, so selling goes straight back
    // to no order. An office order left from earlier still has a way out: FromKontor goes on to
    // ToTown.
    const struct {
        RouteOrder from;
        RouteOrder withOffice, without;
    } cycle[] = {{NoOrder, FromTown, FromTown},
                 {FromTown, ToTown, ToTown},
                 {ToTown, FromKontor, NoOrder},
                 {FromKontor, ToKontor, ToTown},
                 {ToKontor, NoOrder, NoOrder}};
    for (const auto& c : cycle) {
        EXPECT_EQ(NextRouteOrder(c.from, true), c.withOffice) << c.from;
        EXPECT_EQ(NextRouteOrder(c.from, false), c.without) << c.from;
    }
}

TEST_F(AutoTradeParchmentTest, CommandEightyEightCarriesSignsAndIsCheckedBeforePosting) {
    const std::vector<uint16_t> stops = Ring({kTown});
    GameCommand cmd;
    ASSERT_TRUE(MakeRouteStopGoodCommand(stops[0], 7, 19, -2000, -350, cmd));
    EXPECT_EQ(cmd, Cmd88(stops[0], 7, 19, -2000, -350));
    EXPECT_EQ(cmd.p3, 0xFFFFF830u);
    // Each row breaks one limit by exactly one step: the stop count is the first index past the
    // stops, and goods and rows both run from 0 to 19. A refused command must leave the caller's
    // object as it was.
    const struct {
        uint32_t stop, good, place;
    } bad[] = {{g_TradeRoutePool.GetCount(), 0, 0}, {stops[0], 20, 0}, {stops[0], 0, 20}};
    for (const auto& b : bad) {
        GameCommand untouched(1, 2, 3, 4, 5);
        EXPECT_FALSE(MakeRouteStopGoodCommand(b.stop, b.good, b.place, 1, 1, untouched));
        EXPECT_EQ(untouched, GameCommand(1, 2, 3, 4, 5));
    }
}

TEST_F(AutoTradeParchmentTest, AOneStopRouteHasNoPreviousOrNextStop) {
    const std::vector<uint16_t> one = Ring({kTown});
    m_dialog.Open(one[0], m_ship, false);
    EXPECT_TRUE(m_dialog.IsOpen());
    EXPECT_FALSE(m_dialog.NextButton().IsEnabled());
    EXPECT_FALSE(m_dialog.PreviousButton().IsEnabled());
    const std::vector<uint16_t> two = Ring({kTown, 3});
    m_dialog.Open(two[0], m_ship, false);
    EXPECT_TRUE(m_dialog.NextButton().IsEnabled());
    Click(m_dialog.NextButton());
    m_dialog.Tick();
    EXPECT_EQ(m_dialog.GetStop(), two[1]);
    Click(m_dialog.PreviousButton());
    m_dialog.Tick();
    EXPECT_EQ(m_dialog.GetStop(), two[0]);
}

TEST_F(AutoTradeParchmentTest, BuyingAgainRestoresTheLastPriceOrTheBasePrice) {
    const std::vector<uint16_t> stops = Ring({kTown});
    TradeRouteStop& stop = *g_TradeRoutePool.GetStop(stops[0]);
    const int barrel = GOOD_BEER, bulk = GOOD_TIMBER;
    // One good counted in barrels and one counted in the larger bulk unit are needed, because the
    // price shown depends on the unit.
    ASSERT_TRUE(g_GoodIsBarrel[barrel]);
    ASSERT_FALSE(g_GoodIsBarrel[bulk]);
    for (int g : {barrel, bulk}) {
        stop.m_priceLimit[g] = 0;
        stop.m_amount[g] = 0;
    }
    // A good sold at 77 before and now without an order keeps nothing but its base price.
    m_dialog.Open(stops[0], m_ship, false);
    for (int g : {barrel, bulk}) {
        // The price is for a whole unit of the good: the base price times the unit's size, with
        // the fraction cut off.
        const int32_t base = static_cast<int32_t>(g_GoodBasePrice[g] * static_cast<float>(GoodUnitSize(g)));
        EXPECT_EQ(m_dialog.GetOrder(g), NoOrder);
        Posted();
        Click(m_dialog.OrderButton(g, NoOrder));
        m_dialog.Tick();
        EXPECT_EQ(m_dialog.GetOrder(g), FromTown);
        const std::vector<GameCommand> posted = Posted();
        ASSERT_EQ(posted.size(), 1u);
        // The amount is still 0, which RouteOrderOf would read as no order; the dialog therefore
        // keeps the chosen order itself. The price goes out negative because this is a buying
        // order.
        EXPECT_EQ(posted[0], Cmd88(stops[0], g, m_dialog.RowOf(g), 0, -base));
    }
    // The price typed last is the one a later buy order takes up again.
    m_dialog.PriceBox(barrel).SetText("77");
    m_dialog.Tick();
    // Each pass clicks the button of the order now shown, then ticks: buying becomes selling, and
    // selling becomes no order. The comma joins both calls into one loop body.
    for (RouteOrder k : {FromTown, ToTown})
        Click(m_dialog.OrderButton(barrel, k)), m_dialog.Tick();
    ASSERT_EQ(m_dialog.GetOrder(barrel), NoOrder) << "no office in the town";
    Posted();
    Click(m_dialog.OrderButton(barrel, NoOrder));
    m_dialog.Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    // The price was typed as a positive 77; the buying order turns the sign.
    EXPECT_EQ(posted[0], Cmd88(stops[0], barrel, m_dialog.RowOf(barrel), 0, -77));
}

TEST_F(AutoTradeParchmentTest, TheOfficeOrdersAreOfferedOnlyWithAnOffice) {
    const std::vector<uint16_t> stops = Ring({kTown});
    // The last argument lets the lookup found the office when the trader has none there.
    g_World.FindKontor(static_cast<uint16_t>(m_player), kTown, true);
    m_dialog.Open(stops[0], m_ship, false);
    const int g = GOOD_BEER;
    // The two office orders differ just in the sign of the amount, so an amount other than 0 is
    // set before cycling through them.
    m_dialog.AmountBox(g).SetValue(3);
    const RouteOrder expected[] = {FromTown, ToTown, FromKontor, ToKontor, NoOrder};
    for (RouteOrder next : expected) {
        Click(m_dialog.OrderButton(g, m_dialog.GetOrder(g)));
        m_dialog.Tick();
        EXPECT_EQ(m_dialog.GetOrder(g), next);
    }
}

TEST_F(AutoTradeParchmentTest, UndoPostsTwentyCommands) {
    const std::vector<uint16_t> stops = Ring({kTown});
    m_dialog.Open(stops[0], m_ship, false);
    Click(m_dialog.OrderButton(GOOD_SALT, m_dialog.GetOrder(GOOD_SALT)));
    m_dialog.Tick();
    Posted();
    Click(m_dialog.UndoButton());
    m_dialog.Tick();
    const std::vector<GameCommand> posted = Posted();
    // One good was touched, but undoing posts one command for each of the 20 goods, with the
    // amount and price that the stop in the pool holds.
    ASSERT_EQ(posted.size(), 20u);
    const TradeRouteStop& stop = *g_TradeRoutePool.GetStop(stops[0]);
    for (const GameCommand& c : posted) {
        const uint32_t good = c.p2 & 0xFFFF;
        EXPECT_EQ(c.type, static_cast<uint32_t>(CMD_SET_ROUTE_STOP_GOOD));
        EXPECT_EQ(static_cast<int32_t>(c.p3), stop.m_amount[good]);
        EXPECT_EQ(static_cast<int32_t>(c.p4), stop.m_priceLimit[good]);
    }
}

TEST_F(AutoTradeParchmentTest, DropsAboveAndBelowTheTableAndOnTheirOwnRow) {
    const std::vector<uint16_t> stops = Ring({kTown});
    m_dialog.Open(stops[0], m_ship, false);
    const int g = m_dialog.GetRowGood(5);
    Posted();
    // Three pixels into row 5, the row the good already has: a drop there changes nothing and
    // posts nothing.
    DragTo(g, m_dialog.FirstRowTop() + 5 * m_dialog.RowPitch() + 3);
    EXPECT_TRUE(Posted().empty()) << "its own row";
    EXPECT_EQ(m_dialog.RowOf(g), 5);
    DragTo(g, m_dialog.FirstRowTop() - 10);
    std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    // A drop above the table counts as row 0, so the high half of the parameter is 0 and the good
    // stands alone.
    EXPECT_EQ(posted[0].p2, static_cast<uint32_t>(g));
    EXPECT_EQ(m_dialog.RowOf(g), 0);
    DragTo(g, m_dialog.FirstRowTop() + 25 * m_dialog.RowPitch());
    posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    // Row 25 lies below the table's 20 rows, so the drop is held to the last row, 19.
    EXPECT_EQ(posted[0].p2, static_cast<uint32_t>(g) | 19u << 16);
    EXPECT_EQ(m_dialog.GetRowGood(19), g);
}

TEST_F(AutoTradeParchmentTest, AConvoysAmountsReachTheSumOfThePlayersMembers) {
    const uint16_t lead = Ship(static_cast<uint8_t>(m_player), kTown);
    // The leader gets a capacity different from the 40000 of the other ship, so the sum cannot be
    // mistaken for either ship's own space.
    g_Fleet.m_ships[lead].m_capacity = 60000;
    g_Fleet.m_ships[lead].UpdateLoad();
    const uint16_t convoy = Convoy({lead, m_ship});
    const std::vector<uint16_t> stops = Ring({kTown});
    m_dialog.Open(stops[0], lead, true);
    const int32_t barrels = static_cast<int32_t>(g_Fleet.GetConvoyCargoSpace(convoy, kUnitsPerBarrel));
    EXPECT_EQ(m_dialog.GetBarrels(), barrels);
    // More than the leader alone can carry, so the other member's space has been added.
    EXPECT_GT(barrels, static_cast<int32_t>(g_Fleet.m_ships[lead].GetCargoSpace(kUnitsPerBarrel)));
    // A typed amount beyond it is cut to it.
    const int g = GOOD_BEER;
    // The amount is typed under a buying order, so the command carries it with a positive sign.
    Click(m_dialog.OrderButton(g, NoOrder));
    m_dialog.Tick();
    Posted();
    m_dialog.AmountBox(g).SetText(std::to_string(barrels + 50));
    m_dialog.Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    // The box counts barrels while the command counts units, so the limit is multiplied by the
    // units in a barrel.
    EXPECT_EQ(static_cast<int32_t>(posted[0].p3), barrels * kUnitsPerBarrel);
}

}  // namespace
