// The settings dialogs opened from the debug window's menu: game speed, town choice and ship
// or convoy choice, driven through their controls as a user drives them.
#include "DebugFixture.h"

#include "common/CommandTypes.h"
#include "common/SessionLink.h"
#include "debug/DebugChoiceDialogs.h"
#include "world/TownNames.h"

namespace {

constexpr uint32_t kReturn = 0x0D, kEscape = 0x1B;

// Builds on the fixture's demo world and command journal: a test opens a dialog through the
// window, works its controls and then compares what was posted or which choice the window holds.
class ChoiceDialogs : public DebugJournalTest {
protected:
    // Reduces the journal to its commands in posting order. Tests compare the whole list, so an
    // extra command fails as surely as a missing one.
    std::vector<GameCommand> Posted() const {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        return out;
    }
    // The player owns ships 0 and 1 only, lying in the given towns.
    void GiveShips(uint8_t firstTown, uint8_t secondTown) {
        // A failed ASSERT in a helper leaves only the helper: the test is marked as failed, but
        // its body runs on.
        ASSERT_GE(g_Fleet.GetShipCapacity(), 2);
        CTrader& p = Player();
        // The owner's chain starts here and runs through m_nextOfOwner: ship 0, ship 1, then
        // 0xFFFF as its end.
        p.m_firstShip = 0;
        const uint8_t towns[2] = {firstTown, secondTown};
        for (uint16_t s = 0; s < 2; ++s) {
            CShip& ship = g_Fleet.m_ships[s];
            ship.m_owner = static_cast<uint8_t>(m_player);
            ship.m_nextOfOwner = s == 0 ? 1 : 0xFFFF;
            ship.m_state = 0;
            ship.m_currentTown = towns[s];
            // 0xFFFF stands for no convoy and no captain; tests that need a convoy set it
            // afterwards.
            ship.m_convoy = 0xFFFF;
            ship.m_captain = 0xFFFF;
            ship.m_flags = 0;
            std::snprintf(ship.m_name, sizeof ship.m_name, "Schiff%u", s);
        }
    }
    static std::vector<std::string> Entries(const CDebugListControl& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetCount(); ++i)
            out.push_back(list.GetItemText(i));
        return out;
    }
};

TEST_F(ChoiceDialogs, PauseStopsTimeAndClosesOnlyWhileAGameRuns) {
    const uint32_t flags = g_GameSession.m_flags;
    for (bool running : {true, false}) {
        // Both rounds expect exactly one command, so switching the journal on again has to drop
        // the entry of the round before.
        g_GameSession.SetCommandJournal(true);
        // Sets or clears the running bit alone; the other session flags keep their values.
        g_GameSession.m_flags = running ? flags | kSessionGameRunning : flags & ~kSessionGameRunning;
        CDebugWnd window;
        // The command returns while the dialog is still open, which is why the test can fetch it
        // from the window and press its controls.
        ASSERT_TRUE(window.OnCommand(ID_GAME_SPEED));
        CDebugDialog* dialog = window.GetActiveDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetCaption(), "Optionen");
        ASSERT_TRUE(dialog->Press(CDebugOptionsDialog::IDC_PAUSE));
        // The stop command is posted in both rounds; just the closing of the dialog depends on the
        // running flag.
        EXPECT_EQ(Posted(), std::vector<GameCommand>{GameCommand(CMD_STOP_TIME)}) << running;
        EXPECT_EQ(window.GetActiveDialog() == nullptr, running) << running;
    }
    g_GameSession.m_flags = flags;
}

TEST_F(ChoiceDialogs, SpeedButtonsPostTheModeWithTheAutosaveBox) {
    struct Case {
        uint32_t button;
        bool autosave;
        // Expected fourth argument of the command, 1 for the fast button and 0 for the normal one;
        // the autosave box follows as the fifth.
        uint32_t mode;
    } cases[] = {{CDebugOptionsDialog::IDC_FAST, true, 1},
                 {CDebugOptionsDialog::IDC_FAST, false, 1},
                 {CDebugOptionsDialog::IDC_NORMAL, true, 0}};
    for (const Case& c : cases) {
        g_GameSession.SetCommandJournal(true);
        CDebugWnd window;
        ASSERT_TRUE(window.OnCommand(ID_GAME_SPEED));
        CDebugDialog& dialog = *window.GetActiveDialog();
        // Each newly opened dialog starts with the box clear, so a single press is enough to set
        // it.
        EXPECT_EQ(dialog.Item<CDebugCheckBox>(CDebugOptionsDialog::IDC_AUTOSAVE)->GetCheck(), 0);
        if (c.autosave)
            dialog.Press(CDebugOptionsDialog::IDC_AUTOSAVE);
        dialog.Press(c.button);
        EXPECT_EQ(Posted(), std::vector<GameCommand>{GameCommand(CMD_SET_SPEED, 0xFFFFFFFF, 0xFFFFFFFF,
                                                                 c.mode, c.autosave ? 1 : 0)})
            << c.button << " " << c.autosave;
        EXPECT_EQ(window.GetActiveDialog(), nullptr);
    }
}

TEST_F(ChoiceDialogs, TheTownChoiceOffersThePlayersTownsUntilAlle) {
    // Home in town 2, no office, ships in towns 7 and 12: present in three towns.
    Player().m_homeTown = 2;
    // With 0xFFFF the office chain is empty, so just the home town and the ships' towns enter the
    // presence mask.
    Player().m_firstKontor = 0xFFFF;
    GiveShips(7, 12);
    // Bit t stands for town t, here 4 + 128 + 4096 = 4228. If this premise fails, the list below
    // would be compared with the wrong towns.
    ASSERT_EQ(Player().GetPresenceTownMask(), (1u << 2) | (1u << 7) | (1u << 12));
    CDebugWnd window;
    window.m_town = 7;
    ASSERT_TRUE(window.OnCommand(ID_CHOOSE_TOWN));
    CDebugDialog* dialog = window.GetActiveDialog();
    ASSERT_NE(dialog, nullptr);
    auto* towns = dialog->Item<CDebugComboBox>(CTownSelectDialog::IDC_TOWNS);
    std::vector<std::string> three = {GetTownName(2), GetTownName(7), GetTownName(12)};
    // The box sorts its entries without regard to case, so the expected names need the same order;
    // the order of the town numbers may differ from it.
    std::sort(three.begin(), three.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    EXPECT_EQ(Entries(*towns), three);
    EXPECT_EQ(towns->GetItemText(towns->GetCurSel()), GetTownName(7)) << "the current town is preselected";

    // Escape is the cancel command, which is "alle": every town, the dialog stays open.
    window.OnKeyDown(kEscape, 1);
    // The same dialog object has to remain, its list refilled, or the pointer to the combo box
    // could not be used further.
    ASSERT_EQ(window.GetActiveDialog(), dialog);
    EXPECT_EQ(towns->GetCount(), kTownCount);
    // Compared by item data and not by row: town 7 stays chosen although its row can move when the
    // list grows.
    EXPECT_EQ(towns->GetItemData(towns->GetCurSel()), 7u);
    // Rows follow the sorted names, so the row of town 12 has to be looked up by its text.
    const int twelve = towns->FindString(GetTownName(12));
    ASSERT_GE(twelve, 0);
    dialog->Select(CTownSelectDialog::IDC_TOWNS, twelve);
    window.OnKeyDown(kReturn, 1);  // the default button: OK
    EXPECT_EQ(window.GetActiveDialog(), nullptr);
    EXPECT_EQ(window.m_town, 12);
}

TEST_F(ChoiceDialogs, TheTownChoiceWithoutAPlayerOffersAllAndAnEmptyListGivesTownZero) {
    // Starts at 5 so that the 0 expected at the end can only have been written through the pointer
    // given to the dialog.
    uint16_t town = 5;
    // The mask has 24 bits set, more than there are towns; bits past the last town must add no
    // entry.
    CTownSelectDialog all(&town, 0xFFFFFF);
    ASSERT_TRUE(all.Open());
    EXPECT_EQ(all.Item<CDebugComboBox>(CTownSelectDialog::IDC_TOWNS)->GetCount(), kTownCount);
    CTownSelectDialog none(&town, 0);
    ASSERT_TRUE(none.Open());
    none.Press(CDebugDialog::IDOK);
    EXPECT_EQ(none.GetResult(), CDebugDialog::IDOK);
    EXPECT_EQ(town, 0) << "no entry: a value above 19 becomes 0";
}

TEST_F(ChoiceDialogs, AConvoyLeadersShipIsMarkedAndPreselected) {
    GiveShips(3, 3);
    if (g_Fleet.m_convoys.empty())
        g_Fleet.m_convoys.resize(1);
    // Ship 1 leads convoy 0 and ship 0 is a plain member, so the two entries must end in different
    // marks.
    g_Fleet.m_convoys[0].m_leader = 1;
    g_Fleet.m_ships[0].m_convoy = 0;
    g_Fleet.m_ships[1].m_convoy = 0;
    g_Fleet.m_ships[1].m_flags = SHIP_AUTO_ROUTE;
    // Shown as "20 L" in the entry: 40000 units at 2000 to the load.
    g_Fleet.m_ships[0].m_capacity = 40000;
    CDebugWnd window;
    // The window's present ship is handed to the dialog and decides which entry is selected on
    // opening.
    window.m_ship = 1;
    window.m_convoy = 0;
    ASSERT_TRUE(window.OnCommand(ID_CHOOSE_SHIP));
    CDebugDialog* dialog = window.GetActiveDialog();
    ASSERT_NE(dialog, nullptr);
    const auto* items = dialog->Item<CDebugComboBox>(CSelectShipDialog::IDC_ITEMS);
    ASSERT_EQ(items->GetCount(), 2);
    const std::string chosen = items->GetItemText(items->GetCurSel());
    EXPECT_EQ(items->GetItemData(items->GetCurSel()), 1u);
    EXPECT_TRUE(chosen.ends_with(" A[Führer]")) << chosen;
    // With two rows, 1 minus the selected row is the other one, whichever way the names were
    // sorted.
    const std::string other = items->GetItemText(1 - items->GetCurSel());
    const std::string town = GetTownName(3);
    // Ship 0 has no flags set, so its text lacks the " A" that the auto route puts before the mark
    // of ship 1.
    const std::string expected =
        "Nr.0: " + std::string(debugpages::ShipTypeName(g_Fleet.m_ships[0].Class())) + " 'Schiff0'  in " +
        town + " ( 20 L )[Konvoi]";
    EXPECT_EQ(other, expected);
    dialog->Press(CDebugDialog::IDCANCEL);
    EXPECT_EQ(window.m_ship, 1) << "cancel keeps the choice";
    // Choosing the other entry and OK: the ship is taken and the convoy dropped.
    ASSERT_TRUE(window.OnCommand(ID_CHOOSE_SHIP));
    CDebugDialog* again = window.GetActiveDialog();
    ASSERT_NE(again, nullptr);
    // Has to be worked out before the selection changes, since it is relative to the preselected
    // row.
    const int otherRow = 1 - again->Item<CDebugComboBox>(CSelectShipDialog::IDC_ITEMS)->GetCurSel();
    again->Select(CSelectShipDialog::IDC_ITEMS, otherRow);
    // Read before OK is pressed, because the window gives up the dialog once it ends.
    const uint32_t picked = again->Item<CDebugComboBox>(CSelectShipDialog::IDC_ITEMS)->GetItemData(otherRow);
    again->Press(CDebugDialog::IDOK);
    EXPECT_EQ(picked, 0u);
    EXPECT_EQ(window.m_ship, picked);
    // The window held convoy 0 until now; taking a ship resets it to 0xFFFF, so ship and convoy
    // are not selected together.
    EXPECT_EQ(window.m_convoy, 0xFFFF);
}

TEST_F(ChoiceDialogs, APlayerWithoutAShipCancelsTheShipChoice) {
    // An empty ship chain: the dialog finds no entry to offer.
    Player().m_firstShip = 0xFFFF;
    CDebugWnd window;
    window.m_ship = 4;
    EXPECT_FALSE(window.IsCommandEnabled(ID_CHOOSE_SHIP));
    int result = 0;
    // The menu command is disabled here, so the dialog is started directly. It ends itself during
    // set-up: DoModal still returns true, and the callback has already stored the result by then.
    ASSERT_TRUE(
        window.DoModal(std::make_unique<CSelectShipDialog>(CSelectShipDialog::kShipsOfTrader, m_player, 4),
                       [&](CDebugDialog& d) { result = d.GetResult(); }));
    EXPECT_EQ(result, CDebugDialog::IDCANCEL);
    EXPECT_EQ(window.GetActiveDialog(), nullptr);
    EXPECT_EQ(window.m_ship, 4);
}

TEST_F(ChoiceDialogs, TheConvoyChoiceListsTheTradersConvoysOrSaysThereIsNone) {
    g_Fleet.m_convoyListHead = 0xFFFF;
    CSelectShipDialog none(CSelectShipDialog::kConvoysOfTrader, m_player, 0);
    ASSERT_TRUE(none.Open());
    const auto* items = none.Item<CDebugComboBox>(CSelectShipDialog::IDC_ITEMS);
    // The note is itself an entry. Its data 0xFFFFFF has 0xFFFF in the low 16 bits, the value used
    // for no convoy.
    ASSERT_EQ(items->GetCount(), 1);
    EXPECT_EQ(items->GetItemText(0), "kein Konvoi gefunden");
    EXPECT_EQ(items->GetItemData(0), 0xFFFFFFu);

    // Two convoys in the list: one of the player in town 3 with both flags, one of another
    // trader at sea; mode 2 lists the player's, mode 1 those in town 3.
    if (g_Fleet.m_convoys.size() < 2)
        g_Fleet.m_convoys.resize(2);
    // References are taken only after the resize, which may move the records.
    CConvoy& mine = g_Fleet.m_convoys[0];
    CConvoy& theirs = g_Fleet.m_convoys[1];
    mine.m_owner = static_cast<uint8_t>(m_player);
    mine.m_currentTown = 3;
    // Both low bits are set, which gives "[GP]" in the text; with no flags the brackets stay but
    // are empty, as for the other convoy.
    mine.m_flags = 3;
    mine.m_next = 1;
    // Trader 0 has to be someone other than the demo player, or the player's list would show both
    // convoys.
    theirs.m_owner = 0;
    theirs.m_currentTown = 255;
    theirs.m_flags = 0;
    theirs.m_next = 0xFFFF;
    g_Fleet.m_convoyListHead = 0;
    const std::string mineText = "Konvoi 0 von " + std::string(debugpages::TraderFirstName(m_player)) + " " +
                                 debugpages::TraderFamilyName(m_player) + " in " + GetTownName(3) + "[GP]";
    CSelectShipDialog ofPlayer(CSelectShipDialog::kConvoysOfTrader, m_player, 0);
    ASSERT_TRUE(ofPlayer.Open());
    EXPECT_EQ(Entries(*ofPlayer.Item<CDebugComboBox>(CSelectShipDialog::IDC_ITEMS)),
              std::vector<std::string>{mineText});
    // Filters by place instead of owner. 255 is the town value of a convoy at sea, so convoy 1
    // matches and the player's convoy in town 3 does not.
    CSelectShipDialog inTown(CSelectShipDialog::kConvoysInTown, m_player, 0, 255);
    ASSERT_TRUE(inTown.Open());
    EXPECT_EQ(Entries(*inTown.Item<CDebugComboBox>(CSelectShipDialog::IDC_ITEMS)),
              std::vector<std::string>{"Konvoi 1 von " + std::string(debugpages::TraderFirstName(0)) + " " +
                                       debugpages::TraderFamilyName(0) + " auf See[]"});

    CDebugWnd window;
    // Any ship number would do; it is set so that its reset to 0xFFFF below can be seen.
    window.m_ship = 2;
    ASSERT_TRUE(window.OnCommand(ID_CHOOSE_CONVOY));
    // OK without choosing takes the entry that is selected on opening.
    window.GetActiveDialog()->Press(CDebugDialog::IDOK);
    EXPECT_EQ(window.m_convoy, 0);
    EXPECT_EQ(window.m_ship, 0xFFFF);
}

}  // namespace
