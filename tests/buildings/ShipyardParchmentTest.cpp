// The shipyard window on a small headless game: the local player's ships and the yard's
// contracts in the shown town, the window loaded from a small layout file with the shared
// template buttons, its pages chosen and ticked as the shipyard side page and the frame do.
// Commands are read from the session's journal and run through the session where a test needs
// their effect.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/DialogParchment.h"
#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/ScreenList.h"
#include "buildings/ShipyardParchment.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Views.h"
#include "fleet/Convoy.h"
#include "fleet/EscortFitting.h"
#include "fleet/Fleet.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

// Tells the window which town is shown; the window reads it through Views().townView when it
// opens.
class YardTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
    int ShownTown() const override { return town; }
    int town = 0;
};

// Tests act through Click and MouseAt and then call Tick themselves, since neither helper runs a
// frame. Posted reads what the window sent without carrying it out, and RunPosted also carries it
// out. The difference shows what the window changes by itself and what waits for the world to
// change.
class ShipyardParchmentTest : public WidgetTest {
protected:
    static constexpr uint8_t kTown = 5;
    using P = CShipyardParchment;

    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        std::destroy_at(&g_GameSession);
        // The session is built anew in place, so its flags, player and journal have to be set
        // afterwards.
        std::construct_at(&g_GameSession);
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        m_player = g_World.AddTrader(kTown, 1, 0, 0);
        m_rival = g_World.AddTrader(kTown, 1, 0, 0);
        g_World.GetTrader(m_rival)->m_firstName = "Ada";
        g_World.GetTrader(m_rival)->m_familyName = "Quill";
        g_World.GetTrader(m_player)->m_money = 100000;
        // A market with the raw materials of any order.
        for (int good : {GOOD_TIMBER, GOOD_CLOTH, GOOD_IRON_GOODS, GOOD_HEMP, GOOD_PITCH})
            g_Towns[kTown].m_goods.m_stock[good] = 50 * GoodUnitSize(good);
        g_Towns[kTown].m_businesses[WF_SHIPYARD_WORKERS].m_workers = 10;
        g_GameSession.m_currentPlayer = m_player;
        g_GameSession.SetCommandJournal(true);
        m_view.town = kTown;
        // A plain pointer to a member of the fixture; ResetViews in TearDown takes it out before
        // the fixture is gone.
        Views().townView = &m_view;
        // The same button sections go into both layout files, once for the shared templates and
        // once for the window's own file.
        std::string buttons;
        for (int n : {0, 4, 5})
            buttons += "[Button" + std::to_string(n) +
                       "]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = 20 16\n";
        WriteFile("scripts/buttons.ini", buttons);
        for (int n : {0, 4, 5})
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        WriteFile("scripts/BuildingParchment.ini",
                  buttons +
                      "[TextBox0]\nSize = 140 20\nFont = 0\n"
                      "[Werftparchment]\nBestaet2DPos = 164 446 0\nChartFile = ./scripts/WerftChart.ini\n");
        WriteFile("scripts/WerftChart.ini",
                  "[Chart0]\nColumns = 11\nRows = 5\nRowHeight = 18\nRowSpacing = 2\nHeadFontID = -1\n"
                  "ColumnSize = 90 20 20 20 30 25 25 20 20 20 40\n");
        m_window = std::make_unique<CShipyardParchment>();
        m_window->SetSize(425, 510, 0);
        // The layout files and shared buttons must exist by now. The window is hidden afterwards,
        // so that Open starts from a closed window.
        ASSERT_TRUE(m_window->LoadFromIni("./scripts/BuildingParchment.ini", 0));
        m_window->SetVisible(false);
        m_dialog = std::make_unique<CDialogParchment>();
        // The window puts its questions through this global pointer. TearDown clears it before the
        // dialog is destroyed, so it does not dangle.
        g_DialogParchment = m_dialog.get();
    }
    void TearDown() override {
        // Some tests close the window themselves, others leave it open; it is closed before its
        // controls are released.
        if (m_window->IsVisible())
            m_window->Close();
        m_window->ReleaseControls();
        m_window.reset();
        m_dialog->Reset();
        g_DialogParchment = nullptr;
        m_dialog.reset();
        for (int n : {0, 4, 5})
            g_SharedButtons[n].Reset();
        ResetViews();
        g_GameSession.SetCommandJournal(false);
        ResetSimulation();
        WidgetTest::TearDown();
    }

    void OpenAt(int page) {
        m_window->Open();
        // Open leaves the window without a page, so the page is chosen next, and the Tick brings
        // its figures and buttons up to date.
        m_window->SelectPage(page);
        m_window->Tick();
    }
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        // The journal is restarted once its commands are copied. Calling this and ignoring the
        // result is how the tests discard earlier commands.
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    // The posted commands run as a frame of the game runs them.
    static std::vector<GameCommand> RunPosted() {
        std::vector<GameCommand> posted = Posted();
        // Each command is copied before it runs, so the returned list shows them as they were
        // posted even if running one alters it.
        for (GameCommand cmd : posted)
            ExecuteCommand(cmd);
        return posted;
    }
    static void Click(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        button.OnMouse({}, kMouseLeftReleased);
    }
    // A ship of the owner lying in the town.
    uint16_t Docked(uint8_t owner, int shipClass, const char* name = "Gull") {
        // CreateShip writes the new ship's index here; the helper returns the index, and tests
        // look the ship up again in the fleet.
        uint16_t i = kNone16;
        CShip* s = g_Fleet.CreateShip(i, kTown, NEW_SHIP_IN_PORT);
        EXPECT_NE(s, nullptr);
        s->m_owner = owner;
        s->m_class = static_cast<uint8_t>(shipClass);
        s->m_maxHull = 10000;
        // 6000 of 10000 is a condition of 60 percent, so the ship has something to repair.
        s->m_hull = 6000;
        s->m_capacity = 20000;
        s->m_crew = 20;
        s->m_readiness = 0x300;
        std::snprintf(s->m_name, sizeof s->m_name, "%s", name);
        CTrader& trader = *g_World.GetTrader(owner);
        // Links the ship in at the head of its owner's chain; the old head is stored first, or the
        // owner's other ships would be lost.
        s->m_nextOfOwner = trader.m_firstShip;
        trader.m_firstShip = i;
        // Comes last, once the ship's capacity and crew are in place.
        s->UpdateLoad();
        return i;
    }
    // A ship on the town's stocks for the owner.
    uint16_t Contract(uint8_t owner, int shipClass, int32_t hull = 0) {
        // The hull stands for the progress of the work: 0 is a ship not yet begun, a positive
        // value one in work. Only the owner's chain is linked here; the tests rely on CreateShip
        // to put the ship on the yard's list.
        uint16_t i = kNone16;
        CShip* s = g_Fleet.CreateShip(i, kTown, NEW_SHIP_UNDER_CONSTRUCTION);
        EXPECT_NE(s, nullptr);
        s->m_owner = owner;
        s->m_class = static_cast<uint8_t>(shipClass);
        s->m_maxHull = 20000;
        s->m_hull = hull;
        CTrader& trader = *g_World.GetTrader(owner);
        s->m_nextOfOwner = trader.m_firstShip;
        trader.m_firstShip = i;
        return i;
    }
    void MouseAt(int32_t dx, int32_t dy, int32_t event) {
        // Offsets are counted from the window's corner, so the tests do not depend on where it
        // stands on the screen.
        m_window->OnMouse({m_window->GetX() + dx, m_window->GetY() + dy, 0}, event);
    }

    YardTownView m_view;
    std::unique_ptr<CShipyardParchment> m_window;
    std::unique_ptr<CDialogParchment> m_dialog;
    uint16_t m_player = 0;
    uint16_t m_rival = 0;
};

TEST_F(ShipyardParchmentTest, OpenedShowsOnlyTheCloseButtonUntilAPageIsChosen) {
    m_window->Open();
    EXPECT_EQ(m_window->GetPage(), P::PAGE_NONE);
    EXPECT_EQ(m_window->GetTown(), kTown);
    EXPECT_TRUE(m_window->CloseButton().IsVisible());
    for (CViperButton* b : {&m_window->PreviousButton(), &m_window->NextButton(), &m_window->ConfirmButton(),
                            &m_window->MinusButton(), &m_window->PlusButton()})
        EXPECT_FALSE(b->IsVisible());
    Click(m_window->CloseButton());
    // The click alone does not close the window; the next frame does.
    m_window->Tick();
    EXPECT_FALSE(m_window->IsVisible());
}

TEST_F(ShipyardParchmentTest, TypesTheYardCannotBuildAreSkippedBothWays) {
    // A quality level of -1 marks a type the yard cannot build. From type 0, Previous passes over
    // 3 and 2 to reach 1, and Next from 1 passes over 2 and 3 back to 0.
    g_Towns[kTown].m_shipyard.qualityLevels[2] = -1;
    g_Towns[kTown].m_shipyard.qualityLevels[3] = -1;
    OpenAt(P::PAGE_NEW_SHIP);
    Click(m_window->PreviousButton());
    m_window->Tick();
    EXPECT_EQ(m_window->GetSelectedType(), 1);
    Click(m_window->NextButton());
    m_window->Tick();
    EXPECT_EQ(m_window->GetSelectedType(), 0);
    // With every type open the cycle runs through all four.
    g_Towns[kTown].m_shipyard.qualityLevels[2] = 0;
    g_Towns[kTown].m_shipyard.qualityLevels[3] = 0;
    // Large ships depend on more than the quality level, so the rest is skipped if the town cannot
    // build them.
    if (!g_Towns[kTown].CanBuildShipType(3))
        GTEST_SKIP() << "the fixture town has no room for large ships";
    Click(m_window->PreviousButton());
    m_window->Tick();
    EXPECT_EQ(m_window->GetSelectedType(), 3);
}

TEST_F(ShipyardParchmentTest, AnOrderPostsItsCommandShowsTodayAndIsListedOnceItRan) {
    // A tick other than zero, so that a begin date left at zero would not pass for today.
    g_World.m_tick = 0x30000;
    OpenAt(P::PAGE_NEW_SHIP);
    Click(m_window->NextButton());
    m_window->Tick();
    ASSERT_EQ(m_window->GetSelectedType(), 1);
    // The needs come from the table row for type 1 at the yard's current quality level, one figure
    // for each of five materials.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(m_window->GetNeed(k), ShipMaterialNeeds[1][g_Towns[kTown].m_shipyard.qualityLevels[1]][k]);
    ASSERT_TRUE(m_window->ConfirmButton().IsEnabled()) << "the player pays and the town supplies";
    Posted();
    Click(m_window->ConfirmButton());
    m_window->Tick();
    // The order is also carried out, because the contract list further down shows the yard's ships
    // and would stay empty if the command were only posted.
    const std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], GameCommand(CMD_ORDER_SHIP, 1, m_player, kTown, 0));
    // The window has had no frame since the command ran, so this state was set when the order was
    // posted.
    EXPECT_TRUE(m_window->IsOrdered());
    EXPECT_FALSE(m_window->ConfirmButton().IsVisible());
    // Nothing was on the stocks: work begins today.
    EXPECT_EQ(m_window->GetBuildBegin(), g_World.GetTick());
    // Page 1 again: the material table, no confirmation.
    m_window->SelectPage(P::PAGE_NEW_SHIP);
    EXPECT_FALSE(m_window->IsOrdered());
    m_window->SelectPage(P::PAGE_CONTRACTS);
    m_window->Tick();
    EXPECT_EQ(m_window->GetRowCount(), 1);
}

TEST_F(ShipyardParchmentTest, NoContractsShowsNoConfirmButton) {
    OpenAt(P::PAGE_CONTRACTS);
    EXPECT_EQ(m_window->GetRowCount(), 0);
    EXPECT_FALSE(m_window->ConfirmButton().IsVisible());
}

// The rows begin at 112 and are 16 high, so eighteen of them end at 112 + 18 * 16 = 400. The
// nineteenth begins there: it is drawn in part but does not react to the mouse.
TEST_F(ShipyardParchmentTest, NineteenContractsScrollAndTheMouseAreaEndsAtFourHundred) {
    for (int n = 0; n < 19; ++n)
        Contract(n % 2 ? m_rival : m_player, n % 4);
    OpenAt(P::PAGE_CONTRACTS);
    EXPECT_EQ(m_window->GetRowCount(), 19);
    EXPECT_TRUE(m_window->ScrollList().GetScrollbar().IsVisible());
    // Eighteen whole rows and the nineteenth, cut by the band, drawn under them.
    EXPECT_EQ(m_window->EndDrawnRow() - m_window->FirstDrawnRow(), 19);
    EXPECT_EQ(m_window->RowAreaBottom(), m_window->GetY() + 400);
    // (399 - 112) / 16 is 17 in whole numbers, the last row that can be hit; one pixel further
    // down there is none.
    MouseAt(100, 399, kMouseMove);
    EXPECT_EQ(m_window->GetHoveredRow(), 17);
    MouseAt(100, 400, kMouseMove);
    EXPECT_EQ(m_window->GetHoveredRow(), -1);
}

TEST_F(ShipyardParchmentTest, AClickOnARivalsContractKeepsTheSelection) {
    // The own contract is made first and takes row 0, from 112; the rival's takes row 1, from 128.
    // The extra 3 in the clicks below lands inside the row.
    const uint16_t own = Contract(m_player, 0);
    Contract(m_rival, 1);
    OpenAt(P::PAGE_CONTRACTS);
    // Nothing selected: the rival's row selects nothing.
    MouseAt(100, 112 + 16 + 3, kMouseLeftReleased);
    m_window->Tick();
    EXPECT_EQ(m_window->GetSelectedContract(), -1);
    EXPECT_FALSE(m_window->ConfirmButton().IsEnabled());
    MouseAt(100, 112 + 3, kMouseLeftReleased);
    m_window->Tick();
    EXPECT_EQ(m_window->GetSelectedContract(), own);
    MouseAt(100, 112 + 16 + 3, kMouseLeftReleased);
    m_window->Tick();
    EXPECT_EQ(m_window->GetSelectedContract(), own);
    EXPECT_TRUE(m_window->ConfirmButton().IsEnabled());
    // Outside the rows a click clears it.
    MouseAt(20, 300, kMouseLeftReleased);
    EXPECT_EQ(m_window->GetSelectedContract(), -1);
}

// A contract in work gets a notice without buttons and no command. One not yet begun gets a
// question with two answers, and its command waits for the first of them.
TEST_F(ShipyardParchmentTest, CancellingAShipInWorkOnlyNotesItAndYesCancelsAnUnbegunOne) {
    const uint16_t begun = Contract(m_player, 0, 500);
    const uint16_t fresh = Contract(m_player, 1, 0);
    OpenAt(P::PAGE_CONTRACTS);
    MouseAt(100, 112 + 3, kMouseLeftReleased);
    ASSERT_EQ(m_window->GetSelectedContract(), begun);
    Posted();
    Click(m_window->ConfirmButton());
    m_window->Tick();
    EXPECT_TRUE(m_dialog->IsOpen());
    EXPECT_EQ(m_dialog->GetButtonCount(), 0);
    // Showing the notice also drops the selection, so the same contract has to be chosen again
    // before another attempt.
    EXPECT_EQ(m_window->GetSelectedContract(), -1);
    // The notice is ended before the next click, since both cases use the same dialog.
    m_dialog->Finish(kParchmentNoAnswer);
    m_window->Tick();
    EXPECT_TRUE(Posted().empty());

    MouseAt(100, 112 + 16 + 3, kMouseLeftReleased);
    ASSERT_EQ(m_window->GetSelectedContract(), fresh);
    Click(m_window->ConfirmButton());
    m_window->Tick();
    ASSERT_TRUE(m_window->IsAwaitingReply());
    EXPECT_EQ(m_dialog->GetButtonCount(), 2);
    // A frame while the question is still open, to show that waiting alone posts nothing.
    m_window->Tick();
    EXPECT_TRUE(Posted().empty()) << "nothing before the answer";
    m_dialog->Finish(kParchmentFirstAnswer);
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], GameCommand(CMD_CANCEL_SHIP_ORDER, m_player, kTown, fresh, 0));
    EXPECT_FALSE(m_window->IsAwaitingReply());
}

// Two docked ships joined in a convoy count as one entry, listed under the leader. Crew and
// condition are averages, while the capacity is a sum.
TEST_F(ShipyardParchmentTest, AConvoyIsRepairedWholeWithItsAveragesAndSummedCapacity) {
    const uint16_t leader = Docked(m_player, 3, "Lead");
    FitAsEscort(g_Fleet.m_ships[leader]);
    const uint16_t member = Docked(m_player, 1, "Follow");
    // Set after the ship is fitted as an escort, so the expected figures rest on these values
    // whatever the fitting changed.
    g_Fleet.m_ships[leader].m_capacity = 60000;
    g_Fleet.m_ships[leader].m_crew = 30;
    g_Fleet.m_ships[member].m_hull = 8000;
    g_Fleet.m_ships[member].m_crew = 10;
    GameCommand create(CMD_CREATE_CONVOY, leader, 1, 0, 0);
    // Both commands are run directly and must succeed, or the repair page would list two single
    // ships.
    ASSERT_TRUE(ExecuteCommand(create).IsDone());
    const uint16_t convoy = g_Fleet.m_ships[leader].m_convoy;
    ASSERT_NE(convoy, kNone16);
    GameCommand join(CMD_JOIN_CONVOY, leader, member, 0, 0);
    ASSERT_TRUE(ExecuteCommand(join).IsDone());
    Posted();
    OpenAt(P::PAGE_REPAIR);
    ASSERT_EQ(m_window->GetShipList().size(), 1u);
    EXPECT_EQ(m_window->GetSelectedShip(), leader);
    EXPECT_TRUE(m_window->IsInConvoy());
    EXPECT_EQ(m_window->GetConvoyShips(), 2);
    // The average crew, (30 + 10) / 2 = 20.
    EXPECT_EQ(m_window->GetCrew(), 20);
    // The hulls are 6000 and 8000 of 10000, so 60 and 80 percent give 70.
    EXPECT_EQ(m_window->GetCondition(), (60 + 80) / 2);
    // 80000 units of hold at 200 to a barrel are 400 barrels.
    EXPECT_EQ(m_window->GetCapacity(), (60000 + 20000) / 200);
    EXPECT_EQ(m_window->GetTotalCost(), g_Towns[kTown].GetRepairCostOfGroup(leader));
    Click(m_window->ConfirmButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    // The command names the convoy and not its leader, and one command covers both ships.
    EXPECT_EQ(posted[0], GameCommand(CMD_REPAIR_CONVOY, convoy, 0, 0, 0));
}

// The repair list follows the world and not the click: the ship stays listed while the command is
// only posted, and goes with the first frame after it ran.
TEST_F(ShipyardParchmentTest, TheOnlyShipLeavesTheRepairListOnceTheCommandRan) {
    const uint16_t ship = Docked(m_player, 1);
    OpenAt(P::PAGE_REPAIR);
    Posted();
    Click(m_window->ConfirmButton());
    m_window->Tick();
    EXPECT_EQ(m_window->GetShipList().size(), 1u) << "nothing changes before the command runs";
    EXPECT_TRUE(m_window->ConfirmButton().IsVisible());
    const std::vector<GameCommand> posted = RunPosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], GameCommand(CMD_REPAIR_SHIP, ship, 0, 0, 0));
    // This frame reads the ships again and finds none left to repair, so the button goes too.
    m_window->Tick();
    EXPECT_TRUE(m_window->GetShipList().empty());
    EXPECT_FALSE(m_window->ConfirmButton().IsVisible());
}

TEST_F(ShipyardParchmentTest, AStageOneShipCyclesBetweenItsStageAndTwo) {
    const uint16_t ship = Docked(m_player, 1);
    // A ship already at stage 1 can choose between 1 and 2. Both buttons wrap round within these
    // two, so Minus from 1 leads to 2 and stage 0 does not come up.
    g_Fleet.m_ships[ship].m_level = 1;
    OpenAt(P::PAGE_EXTEND);
    EXPECT_EQ(m_window->GetStage(), 1);
    EXPECT_FALSE(m_window->ConfirmButton().IsEnabled()) << "nothing to add";
    const struct {
        // A reference to the window's own button, so the clicks below reach the window and not a
        // copy.
        CViperButton& button;
        int32_t stage;
    } steps[] = {{m_window->MinusButton(), 2},
                 {m_window->PlusButton(), 1},
                 {m_window->PlusButton(), 2},
                 {m_window->MinusButton(), 1}};
    for (const auto& step : steps) {
        Click(step.button);
        m_window->Tick();
        EXPECT_EQ(m_window->GetStage(), step.stage);
    }
    Click(m_window->PlusButton());
    m_window->Tick();
    ASSERT_EQ(m_window->GetStage(), 2);
    // The figure belongs to the chosen stage; the ship itself still stands at 60 percent.
    EXPECT_EQ(m_window->GetCondition(), 115);
    ASSERT_TRUE(m_window->ConfirmButton().IsEnabled()) << "paid and supplied";
    Posted();
    Click(m_window->ConfirmButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    // The command carries the stage to be reached, not the number of stages to add.
    EXPECT_EQ(posted[0], GameCommand(CMD_SHIPYARD_REPAIR, ship, 2, 0, 0));
    // Here the ship leaves the page as soon as the command is posted, although it has not run. The
    // repair page waits for the command instead.
    EXPECT_FALSE(m_window->HasShips());
}

// Twelve bytes a command, in p1..p3 from the lowest byte up, the last piece zero-filled.
TEST(ShipNameCommandsTest, CutsTheBytesIntoPiecesOfTwelve) {
    // The letters outside ASCII are single bytes here, so the name has 30 characters and 30 bytes,
    // cut into 12 + 12 + 6.
    const std::string name = "Gr\xF6\xDF Hoffnung von der Ostk\xFC"
                             "ste";
    ASSERT_EQ(name.size(), 30u);
    const std::vector<GameCommand> cmds = ShipNameCommands(name, 7);
    ASSERT_EQ(cmds.size(), 3u);
    std::string rebuilt;
    size_t lengths[3] = {};
    for (size_t n = 0; n < cmds.size(); ++n) {
        EXPECT_EQ(cmds[n].type, n == 0 ? CMD_SET_SHIP_NAME : CMD_APPEND_SHIP_NAME);
        EXPECT_EQ(cmds[n].p4, 7u);
        char bytes[12];
        const uint32_t words[3] = {cmds[n].p1, cmds[n].p2, cmds[n].p3};
        // Undoes the packing: byte k sits in word k / 4, shifted by 8 * (k % 4). Byte 5, for
        // example, is the second byte of p2.
        for (int k = 0; k < 12; ++k)
            bytes[k] = static_cast<char>(words[k / 4] >> (8 * (k % 4)));
        // A full piece has no closing zero, so the length must be limited to 12; the last piece
        // ends at its first zero.
        lengths[n] = strnlen(bytes, 12);
        rebuilt.append(bytes, lengths[n]);
    }
    EXPECT_EQ(lengths[0], 12u);
    EXPECT_EQ(lengths[1], 12u);
    EXPECT_EQ(lengths[2], 6u);
    EXPECT_EQ(rebuilt, name);
    EXPECT_EQ(cmds[0].p1, 0xDFF67247u) << "G r \xF6 \xDF from the low byte";
    // An empty name still makes one command, all of it filling.
    EXPECT_EQ(ShipNameCommands("", 7).size(), 1u);
}

TEST_F(ShipyardParchmentTest, RenamingPostsThePiecesAndReturnPostsAnUnchangedName) {
    const uint16_t ship = Docked(m_player, 0, "Gull");
    OpenAt(P::PAGE_RENAME);
    EXPECT_EQ(m_window->NameBox().GetText(), "Gull");
    EXPECT_FALSE(m_window->ConfirmButton().IsEnabled());
    Posted();
    // Return with the ship's own name still posts it.
    m_window->OnKey(13, 0, 0);
    std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, static_cast<uint32_t>(CMD_SET_SHIP_NAME));
    // "Gull" from the low byte up: 47, 75, 6C, 6C.
    EXPECT_EQ(posted[0].p1, 0x6C6C7547u);
    EXPECT_EQ(posted[0].p4, ship);
    // A new name of 30 characters: three commands, and the ship carries it once they ran.
    const std::string name(30, 'x');
    m_window->NameBox().SetText(name);
    // The frame compares the box with the ship's name and enables the button once they differ.
    m_window->Tick();
    EXPECT_TRUE(m_window->ConfirmButton().IsEnabled());
    Click(m_window->ConfirmButton());
    m_window->Tick();
    // The ship's name is complete only after all the pieces have run in order: the first sets it
    // and the other two append.
    posted = RunPosted();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(std::string(g_Fleet.m_ships[ship].m_name), name);
}

// Opening, ticking and drawing the window must not change the simulation. The hash is taken after
// the ships are made and before the window opens.
TEST_F(ShipyardParchmentTest, AHundredFramesLeaveTheWorldAsItWas) {
    Docked(m_player, 1);
    // The negative hull would show up a display that corrects it in the ship itself. This contract
    // is made first, and the last check expects it at the head of the yard's list.
    Contract(m_player, 2, -40);
    Contract(m_rival, 0, 0);
    const uint64_t before = HashSimulation();
    m_window->Open();
    for (int frame = 0; frame < 100; ++frame) {
        // A page is chosen at frames 0, 20, 40, 60 and 80, and the remainder keeps the number
        // within the window's pages.
        if (frame % 20 == 0)
            m_window->SelectPage((frame / 20) % P::kPageCount);
        StepFrameClock();
        m_window->Tick();
        // Drawing is part of the frame, so that a change made while painting would show in the
        // hash as well.
        m_window->Draw(-1, {});
    }
    EXPECT_EQ(HashSimulation(), before);
    EXPECT_EQ(g_Fleet.m_ships[g_Towns[kTown].m_shipyard.constructionList].m_hull, -40);
}

}  // namespace
