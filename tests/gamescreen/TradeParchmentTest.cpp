// The trading window on a small headless game: a table layout of its own (no pictures), the
// local player's ship, convoy and office in town 4, the buttons pressed by hand and the window
// ticked by hand. What it posts is read from the command journal.
#include "ShipMenuFixture.h"

#include "2DLib/GameWindow.h"
#include "common/CommandTypes.h"
#include "common/FrameClock.h"
#include "common/Goods.h"
#include "dialogs/TradeParchment.h"
#include "shell/GameApp.h"
#include "world/Kontor.h"
#include "world/Town.h"

#include <string>
#include <vector>

namespace {

constexpr uint8_t kTown = 4;
constexpr const char* kLayout = "./trade.ini";

// Runs one real trading window on the fixture's game world. SetUp writes the layout, stocks the
// town and starts the command journal. A case then opens the window on a subject, ticks it, picks
// a step with a number key and presses a row button, and Posted() reads what the window sent.
// Nothing runs between calls: the window sees a key, a button or a changed ship in the next Tick,
// so each helper ticks by itself.
class TradeParchmentTest : public ShipMenuTest {
protected:
    void SetUp() override {
        ShipMenuTest::SetUp();
        // RowOf searches GoodsDisplayOrder, so the order has to be sorted before a row is looked
        // up.
        SortGoodsDisplayOrder();
        // ChartFile points back to this same file, so one file holds both the window's section and
        // its chart. The columns are 60 + 5 * 20 = 160 wide, with 10 of spacing between them.
        WriteFile("trade.ini",
                  "[Tradeparchment0]\nChartFile = ./trade.ini\nChartID = 0\nChart2DPos = 10 40 0\n"
                  "[Chart0]\nColumns = 6\nColumnSize = 60 20 20 20 20 20\n"
                  "ColumnSpacing = 2 2 2 2 2 0\nRows = 20\nRowHeight = 10\nHeadHeight = 0\n");
        g_GameSession.SetCommandJournal(true);
        g_World.FindTrader(m_player)->m_money = 1000000;
        // Fifty whole units of each trade good, and 50 * 10 = 500 of the goods behind them. Grain
        // at 2000 a load gives 100000, the amount the Max purchase for the office expects.
        for (int g = 0; g < kGoodsCount; ++g)
            g_Towns[kTown].m_goods.m_stock[g] = 50 * (g < kTradeGoodsCount ? GoodUnitSize(g) : 10);
        m_window.LoadFromIni(kLayout, 0);
        g_TradeParchment = &m_window;
    }
    void TearDown() override {
        // The global pointer refers to a member of this fixture, so it is cleared here, before the
        // fixture is destroyed and the pointer would dangle.
        m_window.Reset();
        g_TradeParchment = nullptr;
        // The key table is global. A key set by SelectStep must not stay down for the next test if
        // the window did not take it.
        for (uint8_t k : {'1', '2', '3'})
            KeyStateTable[k] = 0;
        g_GameSession.SetCommandJournal(false);
        g_GameSession.m_outgoing.FreeChain();
        g_GameSession.m_outgoing.Reset();
        ShipMenuTest::TearDown();
    }
    // Reverse lookup in the display order. The result is -1 for a good outside the first kRows
    // entries, and callers pass it on as a row unchecked, so ask for displayed goods.
    static int32_t RowOf(int32_t good) {
        for (int32_t r = 0; r < CTradeParchment::kRows; ++r)
            if (GoodsDisplayOrder[r] == good)
                return r;
        return -1;
    }
    // A ship of the player in the town with an empty hold of the capacity and the cargo given.
    uint16_t CargoShip(int32_t capacity, int good = 0, int32_t cargo = 0, uint8_t owner = 255) {
        const uint16_t s = Ship(owner == 255 ? static_cast<uint8_t>(m_player) : owner, kTown);
        CShip& ship = g_Fleet.m_ships[s];
        ship.m_capacity = capacity;
        ship.m_cargo[good] = cargo;
        ship.m_avgPrice[good] = 2.0f;
        ship.UpdateLoad();
        return s;
    }
    // A press on a permanent button reports at once; it is let go after the frame.
    void Press(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        button.SetState(kStatePressed);
        FrameClock::Advance(20);
        m_window.Tick();
        button.OnMouse({}, kMouseLeftReleased);
        button.OnMouseLeave(0);
    }
    // Step 0 is key '1' and step 2 is key '3'. Keep to 0 to 2, since TearDown clears those three
    // keys and no others.
    void SelectStep(int32_t step) {
        KeyStateTable['1' + step] = 1;
        m_window.Tick();
    }
    // Reading also empties: the journal is switched on anew after the copy, and the tests rely on
    // it starting empty from there. Calling this and dropping the result discards what was posted
    // so far.
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        g_GameSession.SetCommandJournal(true);
        return out;
    }

    CTradeParchment m_window;
};

// (mode, step, good, room, holding) -> the exact command or none.
TEST_F(TradeParchmentTest, TheButtonsPostTheAmountsTheStepsAndTheRoomGive) {
    const uint32_t me = m_player;
    // The player stands in the low 16 bits and the town above them, so town 4 adds 0x00040000. The
    // shift binds tighter than the or.
    const uint32_t townWord = me | uint32_t{kTown} << 16;
    // One row of the table. When posts is false the command fields are not looked at, and third is
    // compared in the ship and office mode alone; the town modes expect townWord there.
    struct Case {
        const char* name;
        int32_t mode;
        int32_t step;
        int good;
        int32_t capacity;   // the ship's
        int32_t holding;    // units of the good on the ship, or in the office for mode 2
        int32_t otherLoad;  // wine (barrels) on board besides the good
        int32_t column;     // 2 buy or "<", 3 sell or ">"
        bool posts;
        uint32_t type, amount;  // the command when one is posted
        uint32_t third;         // p3 for office modes (player and direction)
    };
    // Amounts are in base units: a barrel is 200, a load 2000. Steps 0, 1 and 2 mean one, five and
    // Max. Buying is cut to whole units that fit: five barrels are 1000, room for 400 leaves 400,
    // while 600 of room holds no load of grain. Selling rounds down too: 750 of beer gives 3
    // barrels or 600, and 4100 of grain gives 2 loads or 4000. Load 600 on capacity 200 leaves
    // room of -400.
    const Case cases[] = {
        {"Max on a bulk good with room for 3 barrels", TownShip, 2, GOOD_GRAIN, 600, 0, 0, 2, false, 0, 0, 0},
        {"step 5 on a barrel good with room for 2 barrels", TownShip, 1, GOOD_BEER, 400, 0, 0, 2, true,
         CMD_BUY_INTO_SHIP, 400, 0},
        {"step 1 on a bulk good with room for a load", TownShip, 0, GOOD_GRAIN, 2000, 0, 0, 2, true,
         CMD_BUY_INTO_SHIP, 2000, 0},
        {"an overloaded ship has negative room: nothing", TownShip, 0, GOOD_BEER, 200, 0, 600, 2, false, 0, 0,
         0},
        {"selling Max sells whole barrels only", TownShip, 2, GOOD_BEER, 4000, 750, 0, 3, true,
         CMD_SELL_FROM_SHIP, 600, 0},
        {"selling with nothing held posts nothing", TownShip, 0, GOOD_BEER, 4000, 0, 0, 3, false, 0, 0, 0},
        {"the office is never cut by room: Max buys the town's stock", TownKontor, 2, GOOD_GRAIN, 0, 0, 0, 2,
         true, CMD_BUY_INTO_KONTOR, 50 * 2000, 0},
        {"the office sells its whole loads", TownKontor, 2, GOOD_GRAIN, 0, 4100, 0, 3, true,
         CMD_SELL_FROM_KONTOR, 4000, 0},
        {"into the office: a load of grain", ShipKontor, 0, GOOD_GRAIN, 8000, 4000, 0, 3, true,
         CMD_SHIP_KONTOR_GOODS, 2000, me},
        {"out of the office cut to a full ship: nothing", ShipKontor, 0, GOOD_BEER, 200, 0, 200, 2, false, 0,
         0, 0},
    };
    CKontor* office = g_World.FindKontor(static_cast<uint16_t>(me), kTown, true);
    ASSERT_NE(office, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one office, so its stock of the good is set afresh each time and nothing
        // is left from an earlier row.
        office->m_goods.m_stock[c.good] = c.mode == TownKontor ? c.holding : 0;
        // Ten units lie ready in the office, so when nothing is posted the cause is the full ship
        // and not an empty store.
        if (c.mode == ShipKontor && c.column == 2)
            office->m_goods.m_stock[c.good] = 10 * GoodUnitSize(c.good);
        const uint16_t ship = CargoShip(c.capacity, c.good, c.mode == TownKontor ? 0 : c.holding);
        // CargoShip worked out the load before the wine came aboard, so it has to be worked out
        // again.
        if (c.otherLoad > 0) {
            g_Fleet.m_ships[ship].m_cargo[GOOD_WINE] = c.otherLoad;
            g_Fleet.m_ships[ship].UpdateLoad();
        }
        // The subject is a trader's number in the office mode and a ship's index in the others.
        const uint16_t subject = c.mode == TownKontor ? static_cast<uint16_t>(me) : ship;
        ASSERT_TRUE(m_window.Open(c.mode, subject, kTown));
        m_window.Tick();
        SelectStep(c.step);
        ASSERT_EQ(m_window.GetStep(), c.step);
        // Drops whatever opening and choosing the step may have posted, so the journal holds the
        // press alone.
        Posted();
        Press(*m_window.GetRowButton(RowOf(c.good), c.column));
        const std::vector<GameCommand> posted = Posted();
        if (!c.posts) {
            EXPECT_TRUE(posted.empty());
        } else {
            ASSERT_EQ(posted.size(), 1u);
            // The halves of this word swap with the mode: between ship and office the ship is low
            // and the good high, in the town modes the good is low and the subject high.
            const uint32_t p2 = c.mode == ShipKontor ? subject | uint32_t(c.good) << 16
                                                     : uint32_t(c.good) | uint32_t{subject} << 16;
            const uint32_t p3 = c.mode == ShipKontor ? c.third : townWord;
            EXPECT_EQ(posted[0], GameCommand(c.type, c.amount, p2, p3, 0));
        }
        // Open on an open window re-targets it, so closing makes each case start from a closed
        // one.
        m_window.Close();
    }
}

// Weapon kinds start at row 4, so kind 1 is on row 5 and kind 3 on row 7. Towards the office the
// town word carries the top bit, 0x80000004 for town 4; towards the ship it is the plain town.
TEST_F(TradeParchmentTest, ShipWeaponsGoToTheOfficeWithTheTownBitAndRowsFromTenAreHidden) {
    g_World.FindKontor(static_cast<uint16_t>(m_player), kTown, true)->m_goods.m_shipWeapons[3] = 2;
    const uint16_t ship = CargoShip(20000);
    // The slot stores the kind of weapon and not a number of them: slot 0 set to 1 is counted as
    // one weapon of kind 1.
    g_Fleet.m_ships[ship].m_weaponSlots[0] = 1;
    ASSERT_TRUE(m_window.Open(ShipKontorWeapons, ship, kTown));
    m_window.Tick();
    for (int32_t r = 0; r < CTradeParchment::kRows; ++r)
        EXPECT_EQ(m_window.GetRowButton(r, 2)->IsVisible(), r < 10) << r;
    EXPECT_EQ(m_window.ShipWeaponCount(1), 1);
    EXPECT_EQ(m_window.KontorWeaponCount(3), 2);
    Posted();
    Press(*m_window.GetRowButton(4 + 1, 3));
    Press(*m_window.GetRowButton(4 + 3, 2));
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0], GameCommand(CMD_SHIP_KONTOR_WEAPONS, 1, kTown | 0x80000000u, ship, 1));
    EXPECT_EQ(posted[1], GameCommand(CMD_SHIP_KONTOR_WEAPONS, 3, kTown, ship, 1));
}

TEST_F(TradeParchmentTest, KeyThreeSelectsMaxAndTheCheckedStepStaysChecked) {
    ASSERT_TRUE(m_window.Open(TownShip, CargoShip(4000), kTown));
    m_window.Tick();
    EXPECT_EQ(m_window.GetStep(), 0);
    SelectStep(2);
    EXPECT_EQ(m_window.GetStep(), 2);
    EXPECT_TRUE(m_window.GetStepButton(2).IsChecked());
    EXPECT_FALSE(m_window.GetStepButton(0).IsChecked());
    EXPECT_EQ(KeyStateTable['3'], 0) << "the window takes the key";
    // Unchecking the checked step (a click on it) checks it again.
    m_window.GetStepButton(2).SetChecked(false);
    // The checked state is put right in the frame and not in SetChecked, so the Tick is needed
    // before looking.
    m_window.Tick();
    EXPECT_EQ(m_window.GetStep(), 2);
    EXPECT_TRUE(m_window.GetStepButton(2).IsChecked());
}

TEST_F(TradeParchmentTest, OpenRefusesAShipAwayWithoutChangingWhatIsShownAndReTargetsAnOpenWindow) {
    const uint16_t ship = CargoShip(4000);
    ASSERT_TRUE(m_window.Open(TownShip, ship, kTown));
    // Town 255 puts the ship in no town, so Open must fail and leave mode, subject and visibility
    // as they were.
    const uint16_t away = Ship(static_cast<uint8_t>(m_player), 255);
    EXPECT_FALSE(m_window.Open(ShipKontor, away, kTown));
    EXPECT_EQ(m_window.GetMode(), TownShip);
    EXPECT_EQ(m_window.GetSubject(), ship);
    EXPECT_TRUE(m_window.IsOpen());
    m_window.Tick();
    EXPECT_TRUE(m_window.IsOpen()) << "the shown ship still lies in port";
    // Re-targeting keeps the place and shows arrows in an office mode.
    const int32_t x = m_window.GetX();
    g_World.FindKontor(static_cast<uint16_t>(m_player), kTown, true);
    ASSERT_TRUE(m_window.Open(ShipKontor, ship, kTown));
    EXPECT_EQ(m_window.GetX(), x);
    EXPECT_EQ(x % 4, 0);
    EXPECT_EQ(m_window.GetRowButton(0, 2)->GetText(), "<");
    EXPECT_EQ(m_window.GetRowButton(0, 3)->GetText(), ">");
    // The ship sails: the next frame closes the window.
    g_Fleet.m_ships[ship].m_state = 4;
    m_window.Tick();
    EXPECT_FALSE(m_window.IsOpen());
}

// The rival's 1000 of beer would make 7 barrels and a capacity of 4000 if it were counted. The
// player's own 400 gives 2 barrels on a capacity of 1000.
TEST_F(TradeParchmentTest, AConvoyCountsOnlyThePlayersMembers) {
    const uint16_t own = CargoShip(1000, GOOD_BEER, 400);
    const uint16_t rival = CargoShip(3000, GOOD_BEER, 1000, static_cast<uint8_t>(m_rival));
    const uint16_t convoy = Convoy({own, rival}, 0);
    ASSERT_TRUE(m_window.Open(TownConvoy, convoy, kTown));
    m_window.Tick();
    EXPECT_EQ(m_window.RightUnits(GOOD_BEER), 2);
    EXPECT_EQ(m_window.GetRightCapacity(), 1000);
    EXPECT_EQ(m_window.RightUnits(24), 2);
    // The own member bought at 2 a unit: 400 a barrel.
    EXPECT_EQ(m_window.AveragePrice(GOOD_BEER), 400);
}

TEST_F(TradeParchmentTest, AFrameWithoutChangesAddsNoDirtyRectangle) {
    const uint16_t ship = CargoShip(4000);
    ASSERT_TRUE(m_window.Open(TownShip, ship, kTown));
    m_window.Tick();
    // The order matters: flags are cleared, one frame lets the window settle, and the rectangle is
    // emptied last. Otherwise drawing left over from opening would count as a change in the frame
    // under test.
    g_Fleet.ClearChangeFlags();
    m_window.Tick();
    m_window.ClearDirtyRect();
    m_window.Tick();
    EXPECT_TRUE(m_window.IsDirtyRectEmpty());
    // A change of the ship's cargo is shown on the next frame.
    g_Fleet.m_ships[ship].m_cargo[GOOD_BEER] = 400;
    // Writing m_cargo directly skips the ship's own bookkeeping, so the recount follows before the
    // window is asked to show the 2 barrels.
    g_Fleet.m_ships[ship].RecountAfterTrade();
    m_window.Tick();
    EXPECT_EQ(m_window.RightUnits(GOOD_BEER), 2);
    EXPECT_FALSE(m_window.IsDirtyRectEmpty());
}

TEST_F(TradeParchmentTest, ThePriceFadesOutInAQuarterOfASecondOffThePriceColumns) {
    g_World.FindKontor(static_cast<uint16_t>(m_player), kTown, true);
    ASSERT_TRUE(m_window.Open(TownKontor, static_cast<uint16_t>(m_player), kTown));
    DodRect cell{};
    ASSERT_TRUE(m_window.GetChart().GetCellRect(2, RowOf(GOOD_BEER), &cell));
    FrameClock::Advance(20);
    Pointer(cell.left + 2, cell.top + 2);
    EXPECT_EQ(m_window.GetHoverColumn(), 2);
    EXPECT_EQ(m_window.GetPriceColour(), 0xFFFFFFFFu);
    EXPECT_NE(m_window.GetPriceText(), "0");
    Pointer(2, 2);
    int32_t ms = 0;
    // The limit of 1000 ms ends the loop when the price never fades, and the upper bound below
    // then fails. At 20 ms a frame a fade of 250 ms ends between 240 and 260, and the bounds leave
    // some frames of play on both sides.
    while (m_window.GetPriceColour() != CTradeParchment::kPriceHidden && ms < 1000) {
        FrameClock::Advance(20);
        Step();
        ms += 20;
    }
    EXPECT_GE(ms, 160);
    EXPECT_LE(ms, 300);
}

}  // namespace
