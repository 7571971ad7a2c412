// The crew transfer dialog on the ship menu's headless world: two of the player's ships in one
// town, the dialog loaded with the shared template buttons. Commands are read from the
// session's journal.
#include "ShipMenuFixture.h"

#include "2DLib/FrameClockStep.h"
#include "common/CommandTypes.h"
#include "common/Goods.h"
#include "dialogs/CrewTransferDialog.h"
#include "fleet/Convoy.h"
#include "session/SimulationState.h"

#include <string>
#include <vector>

namespace {

// Both ships lie here, and ShipMenuTest's Ship() takes this number as the town of a ship.
constexpr uint8_t kTown = 2;

// Gives the tests ships A and B of one player in one town and a loaded dialog. A test drives
// buttons with Press and Release, lets the dialog poll them with Tick, and reads the outcome from
// Posted.
class CrewTransferDialogTest : public ShipMenuTest {
protected:
    void SetUp() override {
        ShipMenuTest::SetUp();
        // The first test's expected size depends on this value: 416 is 26 tiles of 16 and 192 is
        // 12.
        CDialogBG::SetTileSize(16);
        std::string buttons;
        for (int n = 0; n < 6; ++n)
            buttons += "[Button" + std::to_string(n) +
                       "]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = 20 16\n";
        // The file has to exist before the templates load, and the templates are filled before the
        // dialog's own LoadFromIni.
        WriteFile("scripts/buttons.ini", buttons);
        for (int n = 0; n < 6; ++n)
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        ASSERT_TRUE(m_dialog.LoadFromIni("./scripts/parchment.ini", 0));
        g_GameSession.SetCommandJournal(true);
        m_a = Ship(static_cast<uint8_t>(m_player), kTown);
        m_b = Ship(static_cast<uint8_t>(m_player), kTown);
        // Equal ships with plenty of room and ten sailors, so a transfer is possible either way
        // until a test changes one of them.
        for (uint16_t s : {m_a, m_b}) {
            g_Fleet.m_ships[s].m_capacity = 40000;
            g_Fleet.m_ships[s].m_crew = 10;
        }
    }
    // The buttons, the session and its outgoing chain are globals that outlive the fixture. They
    // are emptied here so that posted commands don't reach the next test, and the base goes last
    // because SetUp started it first.
    void TearDown() override {
        m_dialog.Reset();
        for (CViperButton& b : g_SharedButtons)
            b.Reset();
        g_GameSession.SetCommandJournal(false);
        g_GameSession.m_outgoing.FreeChain();
        g_GameSession.m_outgoing.Reset();
        ShipMenuTest::TearDown();
    }
    // Copies the commands out before the journal is switched on again, which starts it afresh.
    // Each call therefore returns what was posted since the call before.
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    // Leaves the left button held. A repeating button acts in a Tick while it is held, so the
    // caller steps the clock and ticks before Release.
    void Press(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
    }
    void Release(CViperButton& button) { button.OnMouse({}, kMouseLeftReleased); }
    CShip& A() { return g_Fleet.m_ships[m_a]; }
    CShip& B() { return g_Fleet.m_ships[m_b]; }

    CCrewTransferDialog m_dialog;
    uint16_t m_a = 0;
    uint16_t m_b = 0;
};

// Each refused pair breaks one condition and keeps the others. The good pair opened afterwards
// shows that the refusals come from the pairs and not from the dialog's setup.
TEST_F(CrewTransferDialogTest, OpenRefusesPairsItCannotShow) {
    const uint16_t elsewhere = Ship(static_cast<uint8_t>(m_player), 5);
    const uint16_t atSea = Ship(static_cast<uint8_t>(m_player), kTown, 3);
    const uint16_t rival = Ship(static_cast<uint8_t>(g_World.AddTrader(1, 0, 0, 0)), kTown);
    const struct {
        const char* what;
        uint16_t a, b;
    } refused[] = {{"different towns", m_a, elsewhere},
                   {"not in port", atSea, m_b},
                   {"another owner", m_a, rival},
                   {"the same ship twice", m_a, m_a}};
    for (const auto& r : refused) {
        m_dialog.Open(r.a, r.b);
        EXPECT_FALSE(m_dialog.IsShown()) << r.what;
        EXPECT_FALSE(m_dialog.IsVisible()) << r.what;
    }
    m_dialog.Open(m_a, m_b);
    EXPECT_TRUE(m_dialog.IsShown());
    EXPECT_EQ(m_dialog.GetWidth(), 416);
    EXPECT_EQ(m_dialog.GetHeight(), 192);
    // A ship that leaves port closes it.
    B().m_state = 3;
    // The ship's state was changed directly in the fleet, so the dialog learns of it when it
    // ticks.
    m_dialog.Tick();
    EXPECT_FALSE(m_dialog.IsShown());
}

// Each case sets the convoy flags, A's swords and B's free room, then reads the buttons after a
// fresh Open and Tick.
TEST_F(CrewTransferDialogTest, EnableRules) {
    // Convoy 0 is used by index below, so there must be at least one entry.
    if (g_Fleet.m_convoys.empty())
        g_Fleet.m_convoys.resize(1);
    const uint16_t convoy = 0;
    A().m_convoy = convoy;
    struct Case {
        const char* what;
        uint16_t convoyFlags;  // of A's convoy, A its leader
        int32_t weaponsOnA;    // units of swords
        int32_t freeOnB;       // free room left on B
        bool captainToB, sailorsToB, weaponsToB;
    };
    // The last two cases differ by one unit: with 9 free a weapon does not fit, with 10 it does. A
    // sailor needs more than 10, so that button stays off in both, while a captain needs no such
    // room.
    const Case cases[] = {
        {"a public convoy's leader gives no captain or sailors", 0, 10, 2000, false, false, true},
        {"a private convoy's leader gives", CONVOY_PRIVATE, 10, 2000, true, true, true},
        {"no weapon on A", CONVOY_PRIVATE, 0, 2000, true, true, false},
        {"nine units of room for a weapon", CONVOY_PRIVATE, 10, 9, true, false, false},
        {"ten units of room for a weapon", CONVOY_PRIVATE, 10, 10, true, false, true},
    };
    // Both ships have a captain, so the captain row turns on the convoy's flags and not on a
    // missing captain.
    A().m_captain = g_Fleet.CreateCaptain(0);
    B().m_captain = g_Fleet.CreateCaptain(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Fleet.GetConvoy(convoy)->m_flags = c.convoyFlags;
        g_Fleet.GetConvoy(convoy)->m_leader = m_a;
        A().m_cargo[GOOD_SWORD] = c.weaponsOnA;
        // The capacity that leaves exactly the free room wanted over the crew's own weight.
        B().m_capacity = 0;
        // With capacity 0 the free room is minus the load. For a load of 500 it reads -500, and
        // 2000 - (-500) = 2500 leaves 2000 free.
        B().m_capacity = c.freeOnB - B().QueryFreeRoom();
        ASSERT_EQ(B().QueryFreeRoom(), c.freeOnB);
        m_dialog.Open(m_a, m_b);
        m_dialog.Tick();
        // The second argument picks the column: false gives from A to B, true from B to A.
        EXPECT_EQ(m_dialog.Button(CCrewTransferDialog::ROW_CAPTAIN, false).IsEnabled(), c.captainToB);
        EXPECT_EQ(m_dialog.Button(CCrewTransferDialog::ROW_SAILORS, false).IsEnabled(), c.sailorsToB);
        EXPECT_EQ(m_dialog.Button(CCrewTransferDialog::ROW_WEAPONS, false).IsEnabled(), c.weaponsToB);
        // The leader may always receive.
        EXPECT_TRUE(m_dialog.Button(CCrewTransferDialog::ROW_CAPTAIN, true).IsEnabled());
        EXPECT_TRUE(m_dialog.Button(CCrewTransferDialog::ROW_SAILORS, true).IsEnabled());
        m_dialog.Close();
    }
}

// Idle ticks must neither post a command nor change the simulation; a press then posts commands
// with one unit each.
TEST_F(CrewTransferDialogTest, OneUnitPerClickAndPerRepeatWithTheWorldUntouched) {
    A().m_captain = g_Fleet.CreateCaptain(0);
    A().m_cargo[GOOD_BOW] = 20;
    m_dialog.Open(m_a, m_b);
    // Taken after Open, so the comparison covers just the hundred idle ticks.
    const uint64_t before = HashSimulation();
    for (int frame = 0; frame < 100; ++frame) {
        StepFrameClock();
        m_dialog.Tick();
    }
    EXPECT_EQ(HashSimulation(), before);
    EXPECT_TRUE(Posted().empty());

    // A's captain goes to B: the right column, a button that repeats while held.
    CViperButton& captain = m_dialog.Button(CCrewTransferDialog::ROW_CAPTAIN, false);
    // The Tick between press and release is what posts the command; the clock is stepped first so
    // that the button sees time pass.
    Press(captain);
    StepFrameClock();
    m_dialog.Tick();
    Release(captain);
    CViperButton& weapons = m_dialog.Button(CCrewTransferDialog::ROW_WEAPONS, false);
    Press(weapons);
    StepFrameClock();
    m_dialog.Tick();
    Release(weapons);
    // The ship that gives comes first and the one that receives second. Posted keeps the order of
    // the presses.
    EXPECT_EQ(Posted(), (std::vector<GameCommand>{{CMD_SWAP_CAPTAINS, m_a, m_b, 0},
                                                  {CMD_TRANSFER_HAND_WEAPONS, m_a, m_b, 1}}));

    // Held down, the sailors button moves one sailor a repeat: the first at once, the next after
    // the start delay.
    CViperButton& sailors = m_dialog.Button(CCrewTransferDialog::ROW_SAILORS, true);
    // This is the left column, so the sailors go from B to A and the expected command names m_b
    // first.
    Press(sailors);
    int posted = 0;
    for (int frame = 0; frame < 200; ++frame) {
        StepFrameClock();
        m_dialog.Tick();
        // Posted restarts the journal in every frame, so adding up the sizes counts no command
        // twice.
        const std::vector<GameCommand> now = Posted();
        for (const GameCommand& c : now)
            EXPECT_EQ(c, (GameCommand{CMD_TRANSFER_SAILORS, m_b, m_a, 1}));
        posted += static_cast<int>(now.size());
    }
    Release(sailors);
    // More than one command proves the repeat; fewer than the 200 frames proves that it keeps a
    // delay and does not fire per frame.
    EXPECT_GT(posted, 1);
    EXPECT_LT(posted, 200);
}

}  // namespace
