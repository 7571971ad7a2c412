// The ship menu's crew, trading and battle actions on a small headless game: the trading
// toggles against the trading window, the crew page's controls, and the deck page in a sea
// battle shown to the local player. What the menu does is read from the command journal.
#include "ShipMenuFixture.h"

#include "battle/BattleShip.h"
#include "battle/SeaBattle.h"
#include "battle/SeaBattleList.h"
#include "common/CommandTypes.h"
#include "dialogs/TradeParchment.h"
#include "fleet/Captain.h"
#include "platform/WindowMessages.h"
#include "session/CommandTable.h"
#include "townview/ShownBattle.h"
#include "townview/TownViewPorts.h"

#include <array>
#include <cstring>

namespace {

// The town view as the deck page asks it: shown or not, and the map it shows.
class BattleMapView : public ILightningViewPort {
public:
    bool IsShown() const override { return shown; }
    int ShownMapId() const override { return map; }
    // The defaults pass for a sea battle's water map, so a test spoils just the field it wants to
    // see fail.
    bool shown = true;
    int map = 255;
};

// Fixture for the menu's actions. A test opens a ship through the base fixture, clicks widgets,
// lets Frames run the menu, and compares Posted with the commands it expects. The trade window,
// the shown battle, the key table and the journal are globals, which is why TearDown puts each of
// them back.
class ShipMenuCrewTest : public ShipMenuTest {
protected:
    void SetUp() override {
        ShipMenuTest::SetUp();
        g_GameSession.SetCommandJournal(true);
        g_TradeParchment = &m_window;
        // Goes last because it writes through m_menu, which has to exist by then.
        Wire();
    }
    void TearDown() override {
        // Closed while g_TradeParchment still points at it; the pointer is dropped just after.
        if (m_window.IsOpen())
            m_window.Close();
        g_TradeParchment = nullptr;
        // A port installed by a test can be an object local to the test's body, as in the knots
        // test, so it must not stay installed for the next test.
        ResetPorts();
        g_SeaBattleList.m_shownBattle = CSeaBattleList::kNoSlot;
        // The deck test sets this entry by hand; a bit left over would look like a key press to
        // the next test.
        KeyStateTable[kvplat::VK_END] = 0;
        g_GameSession.SetCommandJournal(false);
        // Takes away the commands that the test's clicks posted, so that none of them reaches the
        // next test.
        g_GameSession.m_outgoing.FreeChain();
        g_GameSession.m_outgoing.Reset();
        ShipMenuTest::TearDown();
    }

    // The page controls as the layout file makes them: toggles bound to their values, the
    // arrows and "+"/"-" held down to repeat.
    void Wire() {
        // Sets up the menu that m_menu holds at this moment. A test that calls NewMenu has to call
        // Wire again before it clicks toggles or held buttons.
        CSideMenu_Ship& m = *m_menu;
        for (int32_t t = 0; t < 4; ++t) {
            m.m_tradeToggles[t].SetType(kButtonCheck);
            // Button and value share the index t, so a click on toggle t shows up in
            // m_tradeToggleValues[t].
            m.m_tradeToggles[t].BindValue(&m.m_tradeToggleValues[t]);
        }
        m.m_boardBtn.SetType(kButtonCheck);
        m.m_boardBtn.BindValue(&m.m_boardValue);
        // Click looks at this type to decide whether to leave the button down, so these four need
        // Release after the frame.
        for (CViperButton* b :
             {&m.m_crewPlusBtn, &m.m_crewMinusBtn, &m.m_weaponsLeftBtn, &m.m_weaponsRightBtn})
            b->SetType(kButtonPermanent);
        m.m_sailorsBox.BindValue(&m.m_sailorsValue);
    }
    // Frames on the game clock too: held buttons repeat by it.
    void Frames(int32_t count, int32_t ms = 20) {
        for (int32_t i = 0; i < count; ++i) {
            // The clock moves before the menu's frame, so the frame already sees the later time.
            FrameClock::Advance(static_cast<uint32_t>(ms));
            ShipMenuTest::Frames(1, ms);
        }
    }
    // A press and release over the button; a permanent button reports the press at once.
    static void Click(CViperButton& button) {
        // The pointer has to enter first; then the held and released codes make up one whole
        // click.
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        // For the held kind the sequence is Click, Frames(1), Release. Without the Release the
        // button would stay down through later frames and go on repeating.
        if (button.GetType() == kButtonPermanent) {
            button.SetState(kStatePressed);
            return;  // released by Release after the frame
        }
        button.OnMouse({}, kMouseLeftReleased);
    }
    static void Release(CViperButton& button) { button.OnMouse({}, kMouseLeftReleased); }

    // Returns the commands journalled since the last call, in the order they were posted.
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        // Switching the journal on again starts it afresh. The knots test depends on this: it
        // reads one order, presses again and expects an empty list. Calling Posted twice for the
        // same commands therefore gives nothing the second time, so keep the result if it is
        // needed again.
        g_GameSession.SetCommandJournal(true);
        return out;
    }

    // A sea battle between the own ship and a rival's, shown to the local player; the own
    // ship's participant.
    CBattleShip& Battle(uint16_t own) {
        // The slot number serves twice: it finds the battle here, and below it marks the battle as
        // the one shown, which is where the menu and shown_battle::Get look. Call Battle before
        // Open with SEL_BATTLE.
        const int slot = g_SeaBattleList.CreateBattle();
        CSeaBattle* battle = g_SeaBattleList.GetBattle(static_cast<uint32_t>(slot));
        EXPECT_NE(battle, nullptr);
        const uint16_t foe = Ship(static_cast<uint8_t>(m_rival), 255);
        // The own ship goes into the first list and the rival's into the second, one ship a side.
        EXPECT_TRUE(battle->FormSides(std::vector<uint16_t>{own}, std::vector<uint16_t>{foe}));
        g_SeaBattleList.m_shownBattle = static_cast<uint8_t>(slot);
        // The participant belongs to the battle and the caller gets a reference to it, so a test
        // can change sail level, reload or boarding flag and see the menu react.
        CBattleShip* participant = battle->FindBattleShip(own);
        EXPECT_NE(participant, nullptr);
        return *participant;
    }

    // Lives in the fixture, so it outlasts the test body; g_TradeParchment points at it from SetUp
    // to TearDown.
    CTradeParchment m_window;
};

// ---- the battle orders' bytes -------------------------------------------------------------------

TEST_F(ShipMenuCrewTest, BattleOrdersCarryTheSlotAsGroupAndOneMaskBit) {
    // The group is slot / 64, and the remainder picks one of 64 mask bits. For slot 254 that is
    // group 3, remainder 62; 62 is in the upper half, so bit 30 of the high word is set,
    // 0x40000000.
    struct Case {
        uint8_t slot;
        uint8_t group;
        uint32_t high;  // bytes 8-11: slots 32-63 of the group
        uint32_t low;   // bytes 12-15: slots 0-31
    };
    const Case cases[] = {
        {0, 0, 0, 0x1},  {31, 0, 0, 0x80000000u},  {32, 0, 0x1, 0},          {63, 0, 0x80000000u, 0},
        {64, 1, 0, 0x1}, {127, 1, 0x80000000u, 0}, {254, 3, 0x40000000u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.slot));
        const GameCommand cmd = CSideMenu_Ship::BattleOrder(CMD_BATTLE_SET_B, 9, 3, c.slot);
        // The order is compared as raw bytes as well as by field, so moving a field in GameCommand
        // fails here even if the names still match.
        std::array<uint8_t, 20> bytes{};
        std::memcpy(bytes.data(), &cmd, bytes.size());
        EXPECT_EQ(bytes[0], CMD_BATTLE_SET_B);
        // Byte 4 holds the battle's index and byte 5 the ordered value, the 9 and 3 passed above.
        EXPECT_EQ(bytes[4], 9);
        EXPECT_EQ(bytes[5], 3);
        EXPECT_EQ(bytes[6], c.group);
        EXPECT_EQ(bytes[7], 0);
        // The half with slots 32-63 comes before the one with slots 0-31; swapping them would
        // address another ship.
        EXPECT_EQ(cmd.p2, c.high);
        EXPECT_EQ(cmd.p3, c.low);
        EXPECT_EQ(cmd.p4, 0u);
    }
}

TEST_F(ShipMenuCrewTest, KnotsCells) {
    // The expected cells fit (x + width / 8) / (width / 4) in whole numbers. At width 120, x 44
    // gives 59 / 30 = 1 and x 45 gives 60 / 30 = 2. Below width 4 the quarter is 0, so there is no
    // cell and the answer is 255, as for x off the scale. At width 10, x 9 gives 10 / 2 = 5, which
    // is held to 4.
    struct Case {
        int32_t width;
        int32_t x;
        uint8_t cell;
    };
    // A 120-pixel scale: cells of 30 pixels, the outer two 15.
    const Case cases[] = {
        {120, 0, 0},   {120, 14, 0},  {120, 15, 1},   {120, 44, 1},    {120, 45, 2}, {120, 104, 3},
        {120, 105, 4}, {120, 119, 4}, {120, -1, 255}, {120, 120, 255}, {3, 0, 255},  {3, 2, 255},
        {0, 0, 255},   {4, 0, 0},     {4, 3, 3},      {10, 9, 4},  // a width no multiple of 4 stays within
                                                                   // the five cells
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.x));
        EXPECT_EQ(CSideMenu_Ship::KnotsCellAt(c.x, c.width), c.cell);
    }
}

// ---- trading ------------------------------------------------------------------------------------

TEST_F(ShipMenuCrewTest, OpeningTradeShowsTheTogglesOnlyWithAnOffice) {
    // The player has an office in town 5 and none in town 4; the loop opens the same kind of ship
    // in both.
    g_World.FindKontor(m_player, 5, true);
    for (const uint8_t town : {uint8_t{4}, uint8_t{5}}) {
        const bool office = town == 5;
        SCOPED_TRACE(office ? "office" : "no office");
        // A new menu for each town, so no tab or toggle carries over from the last round.
        NewMenu();
        Wire();
        Open({Ship(static_cast<uint8_t>(m_player), town)});
        // Takes the mode back to -1, so the mode checked below comes from this opening.
        m_window.Reset();
        m_menu->OpenTradeWindow();
        EXPECT_TRUE(m_window.IsOpen());
        // Mode 1 is town and ship trade, which needs no office; just the tab and the toggles
        // depend on one.
        EXPECT_EQ(m_window.GetMode(), 1);
        EXPECT_EQ(m_menu->GetTab(), office ? TAB_TRADING : TAB_GOODS);
        EXPECT_EQ(m_menu->m_tradeToggles[kToggleTownShip].IsChecked(), office);
        EXPECT_EQ(m_menu->m_tradeToggles[kToggleTownShip].IsVisible(), office);
        // A negative marker means that no trade marking is set.
        EXPECT_EQ(m_menu->m_tradingMarker >= 0, office);
        EXPECT_TRUE(m_menu->m_tradeToggles[kToggleWeapons].IsEnabled());
    }
}

TEST_F(ShipMenuCrewTest, AConvoyTradesInModeFourWithoutWeapons) {
    const uint16_t leader = Ship(static_cast<uint8_t>(m_player), 4);
    // The leader is the first ship of the list, and it is the one the menu is opened on.
    Convoy({leader, Ship(static_cast<uint8_t>(m_player), 4)});
    Open({leader}, SEL_CONVOY);
    ASSERT_EQ(m_menu->GetView(), VIEW_OWN_CONVOY);
    m_menu->OpenTradeWindow();
    EXPECT_EQ(m_window.GetMode(), 4);
    // The single ship in the test above has this toggle enabled; a convoy has it disabled.
    EXPECT_FALSE(m_menu->m_tradeToggles[kToggleWeapons].IsEnabled());
    // A foreign ship's menu opens nothing.
    NewMenu();
    // Clears the mode 4 left by the convoy. A mode of -1 at the end then shows that the foreign
    // ship's menu did not touch the window.
    m_window.Reset();
    Open({Ship(static_cast<uint8_t>(m_rival), 4)});
    m_menu->OpenTradeWindow();
    EXPECT_FALSE(m_window.IsOpen());
    EXPECT_EQ(m_window.GetMode(), -1);
}

TEST_F(ShipMenuCrewTest, ShipOfficePressedWhileTownShipIsDownSwitchesTheWindowInTheSameFrame) {
    const uint16_t ship = Ship(static_cast<uint8_t>(m_player), 4);
    g_World.FindKontor(m_player, 4, true);
    Open({ship});
    m_menu->OpenTradeWindow();
    Frames(1);
    ASSERT_EQ(m_menu->GetTab(), TAB_TRADING);
    // The starting point: town and ship is down and the window is in mode 1.
    ASSERT_EQ(m_window.GetMode(), 1);

    // Each toggle is a check button of its own, so after the click two of them are down. The one
    // frame that follows has to keep the newly pressed one, lift the other and move the window
    // from mode 1 to 0.
    Click(m_menu->m_tradeToggles[kToggleShipOffice]);
    Frames(1);
    EXPECT_EQ(m_window.GetMode(), 0);
    EXPECT_FALSE(m_menu->m_tradeToggles[kToggleTownShip].IsChecked());
    EXPECT_TRUE(m_menu->m_tradeToggles[kToggleShipOffice].IsChecked());

    // Town and office: the window trades for the owner.
    Click(m_menu->m_tradeToggles[kToggleTownOffice]);
    Frames(1);
    EXPECT_EQ(m_window.GetMode(), 2);
    EXPECT_FALSE(m_menu->m_tradeToggles[kToggleShipOffice].IsChecked());
    EXPECT_TRUE(Posted().empty()) << "trading is the window's";
}

TEST_F(ShipMenuCrewTest, ALeavingShipEndsTradingAndClosesTheWindowUnlessTownOffice) {
    // Each row names the toggle, the window mode it leads to, and whether the window outlives the
    // ship's departure. Town and office trade has no part for the ship, so that window stays.
    struct Case {
        const char* name;
        int32_t toggle;
        int32_t mode;
        bool stays;
    };
    const Case cases[] = {
        {"town and ship", kToggleTownShip, 1, false},
        {"ship weapons", kToggleWeapons, 5, false},
        {"town and office", kToggleTownOffice, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMenu();
        Wire();
        const uint16_t ship = Ship(static_cast<uint8_t>(m_player), 4);
        g_World.FindKontor(m_player, 4, true);
        Open({ship});
        m_menu->OpenTradeWindow();
        // OpenTradeWindow already puts town and ship down; clicking it again would lift it.
        if (c.toggle != kToggleTownShip)
            Click(m_menu->m_tradeToggles[c.toggle]);
        Frames(1);
        ASSERT_EQ(m_window.GetMode(), c.mode);

        g_Fleet.m_ships[ship].m_state = 4;  // sets sail
        Frames(1);
        // The tab leaves trading in all three cases, even where the window stays open.
        EXPECT_EQ(m_menu->GetTab(), TAB_GOODS);
        EXPECT_EQ(m_window.IsOpen(), c.stays);
        EXPECT_LT(m_menu->m_tradingMarker, 0);
        for (const CViperButton& toggle : m_menu->m_tradeToggles) {
            EXPECT_FALSE(toggle.IsChecked());
            EXPECT_FALSE(toggle.IsVisible());
        }
        // The window is shared by all rounds, so the one that stayed open is closed before the
        // next.
        if (m_window.IsOpen())
            m_window.Close();
    }
}

// ---- the crew page --------------------------------------------------------------------------------

TEST_F(ShipMenuCrewTest, DismissingSailors) {
    const uint16_t ship = Ship(static_cast<uint8_t>(m_player), 4);
    // The crew is the upper limit for the number of sailors to dismiss.
    g_Fleet.m_ships[ship].m_crew = 3;
    Open({ship});
    Click(m_menu->m_crewBtn);
    Frames(1);
    CSideMenu_Ship& m = *m_menu;
    ASSERT_EQ(m.GetTab(), TAB_CREW);
    EXPECT_EQ(m.m_sailorsBox.GetNumber(), 0);
    EXPECT_FALSE(m.m_dismissSailorsBtn.IsEnabled()) << "nothing to dismiss at 0";
    EXPECT_FALSE(m.m_crewMinusBtn.IsEnabled());

    // "+" held: once at once, then the value stops at the crew.
    Click(m.m_crewPlusBtn);
    Frames(1);
    Release(m.m_crewPlusBtn);
    // With the press above this makes five against a crew of three, so the last two must change
    // nothing.
    for (int i = 0; i < 4; ++i) {
        Click(m.m_crewPlusBtn);
        Frames(1);
        Release(m.m_crewPlusBtn);
    }
    EXPECT_EQ(m.m_sailorsBox.GetNumber(), 3);
    EXPECT_FALSE(m.m_crewPlusBtn.IsEnabled());
    Click(m.m_crewMinusBtn);
    Frames(1);
    Release(m.m_crewMinusBtn);
    EXPECT_EQ(m.m_sailorsBox.GetNumber(), 2);
    EXPECT_TRUE(m.m_dismissSailorsBtn.IsEnabled());
    // Choosing a number posts nothing; the order goes out with the dismiss button.
    EXPECT_TRUE(Posted().empty());

    Click(m.m_dismissSailorsBtn);
    Frames(1);
    EXPECT_EQ(Posted(), std::vector<GameCommand>{GameCommand(CMD_DISMISS_SAILORS, ship, 2)});
    // The box drops to 0 with the order itself, although m_crew is still 3 because the test does
    // not carry the command out.
    EXPECT_EQ(m.m_sailorsBox.GetNumber(), 0);
    // The button's state follows the emptied box one frame later.
    Frames(1);
    EXPECT_FALSE(m.m_dismissSailorsBtn.IsEnabled());

    // The crew shrinks below the box's value: the box follows.
    m.m_sailorsBox.SetValue(3);
    g_Fleet.m_ships[ship].m_crew = 1;
    // The crew is written directly here, so the test also raises the change flag that goes with
    // it.
    g_Fleet.m_ships[ship].m_changeFlags = SHIP_CHANGED_CREW;
    Frames(1);
    EXPECT_EQ(m.m_sailorsBox.GetNumber(), 1);
}

TEST_F(ShipMenuCrewTest, CrewControlsByPlace) {
    struct Case {
        const char* name;
        uint16_t state;
        uint8_t attackFlag;
        bool inPort;
        bool dismissCaptain;
    };
    const Case cases[] = {
        {"in port", 0, 0, true, true},
        {"in port, attack mode on", 0, 1, true, false},
        {"waiting to sail", 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMenu();
        Wire();
        const uint16_t ship = Ship(static_cast<uint8_t>(m_player), 4);
        CShip& s = g_Fleet.m_ships[ship];
        s.m_crew = 5;
        // With a captain aboard, the dismiss button's state depends on the place and the attack
        // mode alone.
        s.m_captain = g_Fleet.CreateCaptain(1);
        s.m_attackFlag = c.attackFlag;
        Open({ship});
        // The state changes after Open, so the page meets a ship that was still in port when the
        // menu was opened.
        s.m_state = c.state;
        Click(m_menu->m_crewBtn);
        Frames(1);
        CSideMenu_Ship& m = *m_menu;
        // 2 lies strictly between 0 and the crew of 5, so neither end of the range can be what
        // disables \"+\", \"-\" or the dismiss button.
        m.m_sailorsBox.SetValue(2);
        Frames(1);
        EXPECT_EQ(m.m_crewPlusBtn.IsEnabled(), c.inPort);
        EXPECT_EQ(m.m_crewMinusBtn.IsEnabled(), c.inPort);
        EXPECT_EQ(m.m_sailorsBox.IsEnabled(), c.inPort);
        EXPECT_EQ(m.m_dismissSailorsBtn.IsEnabled(), c.inPort);
        EXPECT_EQ(m.m_dismissCaptainBtn.IsEnabled(), c.dismissCaptain);
        // Clicked in every case: a disabled button must swallow the click and post nothing.
        Click(m.m_dismissCaptainBtn);
        Frames(1);
        const auto posted = Posted();
        if (c.dismissCaptain)
            EXPECT_EQ(posted, std::vector<GameCommand>{GameCommand(CMD_DISMISS_CAPTAIN, ship)});
        else
            EXPECT_TRUE(posted.empty());
    }
}

TEST_F(ShipMenuCrewTest, AttackModeAndSwords) {
    const uint16_t ship = Ship(static_cast<uint8_t>(m_player), 255);
    CShip& s = g_Fleet.m_ships[ship];
    s.m_crew = 5;
    s.m_captain = g_Fleet.CreateCaptain(1);
    // No armed sailor but swords in the cargo: arming is possible and disarming is not, which the
    // two arrows show below.
    s.m_armedCrew = 0;
    s.m_cargo[GOOD_SWORD] = 20;
    s.m_x = s.m_y = 1 << 16;  // in open water, off every town
    Open({ship});
    Click(m_menu->m_crewBtn);
    Frames(1);
    CSideMenu_Ship& m = *m_menu;
    ASSERT_TRUE(s.IsAloneAtSea());
    EXPECT_TRUE(m.m_pirateBtn.IsEnabled());
    EXPECT_FALSE(m.m_weaponsRightBtn.IsEnabled()) << "the crew carries no sword";
    EXPECT_TRUE(m.m_weaponsLeftBtn.IsEnabled());

    Click(m.m_pirateBtn);
    Frames(1);
    // The caption names the mode the next press would order, so it reads \"Civil\" once attack
    // mode has been ordered.
    EXPECT_EQ(m.m_pirateBtn.GetText(), "Civil");
    // Stands for the effect of the command, which is journalled but not carried out here. The next
    // press then orders 0.
    s.m_attackFlag = 1;
    Click(m.m_pirateBtn);
    Frames(1);
    EXPECT_EQ(m.m_pirateBtn.GetText(), "Pirate");
    Click(m.m_weaponsLeftBtn);
    Frames(1);
    Release(m.m_weaponsLeftBtn);
    // Again the command's effect by hand: with one sword on the crew, the right arrow has
    // something to give back.
    s.m_armedCrew = 1;
    Frames(1);
    Click(m.m_weaponsRightBtn);
    Frames(1);
    Release(m.m_weaponsRightBtn);
    const std::vector<GameCommand> expected = {
        GameCommand(CMD_SET_ATTACK_MODE, ship, 1), GameCommand(CMD_SET_ATTACK_MODE, ship, 0),
        GameCommand(CMD_ARM_CREW, ship, 1, 0),  // a sword from the cargo to the crew
        GameCommand(CMD_ARM_CREW, ship, 1, 1),  // and back
    };
    EXPECT_EQ(Posted(), expected);
}

TEST_F(ShipMenuCrewTest, TheCaptainsAge) {
    // 93440 ticks make one year of age, rounded down, so one tick short of 30 years is 29. A birth
    // after now must give 0: subtracting 101 from 100 unsigned would wrap to 4294967295, an age of
    // 45964.
    struct Case {
        uint32_t now;
        uint32_t birth;
        uint32_t age;
    };
    const Case cases[] = {
        {93440 * 30, 0, 30}, {93440 * 30 - 1, 0, 29},
        {100, 100, 0},       {100, 101, 0},  // born after now: a damaged save
        {0, 0xFFFFFFFFu, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSideMenu_Ship::CaptainAge(c.now, c.birth), c.age) << c.now << " " << c.birth;

    // The crew page keeps the age for its drawing.
    g_World.m_tick = 93440 * 40;
    const uint16_t ship = Ship(static_cast<uint8_t>(m_player), 4);
    g_Fleet.m_ships[ship].m_captain = g_Fleet.CreateCaptain(1);
    CCaptain* captain = g_Fleet.GetCaptain(g_Fleet.m_ships[ship].m_captain);
    captain->m_birthTick = g_World.m_tick + 5;
    Open({ship});
    Click(m_menu->m_crewBtn);
    Frames(1);
    EXPECT_EQ(m_menu->m_captainAge, 0u);
    // Only the birth tick changes, with no reopening, so the age must be worked out anew in the
    // frame.
    captain->m_birthTick = g_World.m_tick - 93440 * 2;
    Frames(1);
    EXPECT_EQ(m_menu->m_captainAge, 2u);
}

// ---- the deck page --------------------------------------------------------------------------------

TEST_F(ShipMenuCrewTest, DeckPageInASeaBattle) {
    const uint16_t ship = Ship(static_cast<uint8_t>(m_player), 255);
    g_Fleet.m_ships[ship].m_weaponStrength = 50;
    CBattleShip& me = Battle(ship);
    me.m_sailLevel = 2;
    me.m_boardOrder = 1;
    // Both entries at 100 mean that neither broadside can fire; one at 0 is enough to enable the
    // button again below.
    me.m_reload[0] = me.m_reload[1] = 100;
    CSeaBattle* battle = shown_battle::Get();
    Open({ship}, SEL_BATTLE);
    CSideMenu_Ship& m = *m_menu;
    ASSERT_EQ(m.GetTab(), TAB_DECK);
    EXPECT_EQ(m.m_knotsCurrent, 2);
    EXPECT_TRUE(m.m_boardBtn.IsChecked()) << "the toggle starts as the participant boards";
    Frames(1);
    EXPECT_FALSE(m.m_fireBtn.IsEnabled()) << "both broadsides reloading";
    // The reload becomes a shift in pixels for the guns on the deck picture: 100 * 2 / 25 = 8.
    EXPECT_EQ(m.m_recoil[0], 100 * 2 / 25);

    // The battle's boarding flag changes: the toggle follows, no order.
    me.m_boardOrder = 0;
    Frames(1);
    EXPECT_FALSE(m.m_boardBtn.IsChecked());
    EXPECT_TRUE(Posted().empty());

    // The player's toggle is an order for this participant.
    KeyStateTable[kvplat::VK_END] = 3;
    Click(m.m_boardBtn);
    me.m_reload[1] = 0;
    Frames(1);
    EXPECT_EQ(KeyStateTable[kvplat::VK_END], 2) << "the End key's press is taken";
    EXPECT_TRUE(m.m_fireBtn.IsEnabled());
    Click(m.m_fireBtn);
    Frames(1);
    // The battle's slot goes into a single byte of the order, hence the narrowing.
    const uint8_t index = static_cast<uint8_t>(battle->m_slot);
    const std::vector<GameCommand> expected = {
        CSideMenu_Ship::BattleOrder(CMD_BATTLE_SET_A, index, 1, me.m_slot),
        CSideMenu_Ship::BattleOrder(CMD_BATTLE_ORDER, index, 1, me.m_slot),
    };
    // Kept in a variable because Posted empties the journal and the first order is used again
    // below.
    const auto posted = Posted();
    EXPECT_EQ(posted, expected);

    // The battle's own handler reads the order as meant for this ship.
    if (!posted.empty()) {
        // A copy, since the posted list is const. Carrying it out checks that the handler reads
        // group and mask the way BattleOrder writes them; m_boardOrder was 0 before, so the 1
        // comes from this order.
        GameCommand board = posted[0];
        EXPECT_TRUE(ExecuteCommand(board).IsDone());
        EXPECT_EQ(me.m_boardOrder, 1);
    }

    // No battle: no participant, the speed from the ship's own speed.
    g_SeaBattleList.m_shownBattle = CSeaBattleList::kNoSlot;
    g_Fleet.m_ships[ship].m_speedFigure = 20;
    Frames(1);
    EXPECT_EQ(m.m_battleParticipant, nullptr);
    EXPECT_FALSE(m.m_boardBtn.IsEnabled());
    EXPECT_FALSE(m.m_fireBtn.IsEnabled());
    EXPECT_EQ(m.m_knotsCurrent, 4);
    // m_reload[0] is still 100 in the battle, but without a participant the recoil has to fall
    // back to 0.
    EXPECT_EQ(m.m_recoil[0], 0);
}

TEST_F(ShipMenuCrewTest, KnotsReactOnlyOnABattleMapAndNotToTheOrderedLevel) {
    // The deck set's first two frames: a 20-pixel speed symbol and a 120-pixel scale.
    WritePicture("pics/deck.tga", 140, 20, 0xFF808080u);
    // The 140-pixel picture holds both frames side by side: the symbol at 0-19 and the scale at
    // 20-139.
    WriteFile("scripts/deck.ini", "[TEX1]\nTextureFile = pics/deck.tga\nUseAlpha = false\nCount = 2\n"
                                  "OffsetNSize0 = 0 0 20 20\nOffsetNSize1 = 20 0 120 20\n");
    CPackedTexture deck;
    ASSERT_TRUE(deck.LoadFromIni("./scripts/deck.ini", 1));
    const uint16_t ship = Ship(static_cast<uint8_t>(m_player), 255);
    CBattleShip& me = Battle(ship);
    me.m_sailLevel = 2;
    BattleMapView view;
    InstallPorts(&view, nullptr, nullptr);
    Open({ship}, SEL_BATTLE);
    CSideMenu_Ship& m = *m_menu;
    // The menu keeps a bare pointer to this local texture, which is why the last line of the test
    // takes it out again.
    m.m_layout.deckTex = &deck;
    m.m_layout.knoten2DPos = {10, 100, 0};
    Point3 origin{};
    m.GetPosition(&origin);
    // The scale starts after the layout's offset of 10 and the symbol's 20 pixels.
    const int32_t left = origin.x + 10 + 20;
    // Cells are 30 pixels apart, the first and last half as wide.
    const auto press = [&](int32_t cell, int32_t code) {
        // Cell 3 is pressed at 90: (90 + 15) / 30 = 3. Cell 4 would land on 120, one past the
        // scale, and is held to 119.
        g_MouseX = left + std::min(cell * 30, 119);
        g_MouseY = origin.y + 100 + 5;
        m.OnMouse({g_MouseX, g_MouseY, 0}, code);
    };
    ASSERT_EQ(m.m_knotsCurrent, 2);

    struct Case {
        const char* name;
        bool shown;
        int map;
    };
    // Each case breaks one of the two conditions: the first has the right map but a hidden view,
    // the second a shown view with the wrong map.
    for (const Case& c : {Case{"view hidden", false, 255}, Case{"a town's map", true, 3}}) {
        SCOPED_TRACE(c.name);
        view.shown = c.shown;
        view.map = c.map;
        press(3, kMouseMove);
        press(3, kMouseLeftHeld);
        EXPECT_EQ(m.m_knotsHover, 255);
        EXPECT_TRUE(Posted().empty());
    }

    view.shown = true;
    view.map = 255;  // a sea battle's water map
    press(3, kMouseMove);
    EXPECT_EQ(m.m_knotsHover, 3);
    // Level 2 is the sail level the ship already has, so pressing it gives no order.
    press(2, kMouseLeftHeld);
    EXPECT_TRUE(Posted().empty()) << "the current level";
    press(4, kMouseLeftHeld);
    const uint8_t index = static_cast<uint8_t>(shown_battle::Get()->m_slot);
    EXPECT_EQ(Posted(),
              std::vector<GameCommand>{CSideMenu_Ship::BattleOrder(CMD_BATTLE_SET_B, index, 4, me.m_slot)});
    // The ordered level stays marked as chosen until the ship reaches it, and the press clears the
    // hover mark.
    EXPECT_EQ(m.m_knotsChosen, 4);
    EXPECT_EQ(m.m_knotsHover, 255);
    // The ship still sails at 2, so it is the pending choice that stops a second order for 4.
    press(4, kMouseLeftHeld);
    EXPECT_TRUE(Posted().empty()) << "already ordered";
    // Five pixels left of the scale, which is over the speed symbol.
    g_MouseX = left - 5;
    m.OnMouse({g_MouseX, g_MouseY, 0}, kMouseMove);
    EXPECT_EQ(m.m_knotsHover, 255) << "off the scale";

    // The ship reaches the ordered level: it is the current one and nothing is pending.
    me.m_sailLevel = 4;
    Frames(1);
    EXPECT_EQ(m.m_knotsCurrent, 4);
    EXPECT_EQ(m.m_knotsChosen, 255);
    m.m_layout.deckTex = nullptr;
}

}  // namespace
