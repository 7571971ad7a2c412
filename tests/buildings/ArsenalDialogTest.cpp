// The arsenal: who sees the buttons, what "Form unit" and "Dismiss unit" check before they
// post, and the row selection by the mouse.
#include "buildings/ArsenalDialog.h"
#include "TownDialogFixture.h"
#include "common/CommandTypes.h"

namespace {

// Each test plays a few frames by hand: it changes the town's data, calls Tick so the dialog takes
// that in, sends mouse events, ticks again so a press is acted on, and then reads the posted
// commands or the dialog's state. The fixture builds a new dialog per test on top of the town and
// player of the base fixture. The selected row links the parts: the mouse sets it, the two buttons
// are enabled by it, and it travels in the command.
class ArsenalDialogTest : public TownDialogTest {
protected:
    void SetUp() override {
        TownDialogTest::SetUp();
        m_dialog = std::make_unique<CArsenalDialog>();
        UseTiles();
        ASSERT_TRUE(m_dialog->LoadFromIni("./scripts/BuildingParchment.ini", 0));
        EXPECT_FALSE(m_dialog->IsVisible());
    }
    void TearDown() override {
        // A test may end with the dialog already closed, as the close button test could, so Close
        // is called for a visible one alone. The dialog goes before the base fixture tears the
        // town down, the reverse of SetUp.
        if (m_dialog->IsVisible())
            m_dialog->Close();
        m_dialog->ReleaseControls();
        m_dialog.reset();
        TownDialogTest::TearDown();
    }
    void BecomeMayor() { Town().m_council.m_mayor = static_cast<uint8_t>(m_player); }
    // A release at a point of the dialog, relative to its top-left corner.
    void ReleaseAt(int32_t x, int32_t y) {
        Point3 at{};
        // Reading the position at each release keeps the tests independent of where the dialog was
        // placed.
        m_dialog->GetPosition(&at);
        m_dialog->OnMouse({at.x + x, at.y + y, 0}, kMouseLeftReleased);
    }
    // Rows are 20 pixels high, so row 2 is hit at y = 121 + 40 = 161. The x of 100 lies within the
    // rows' width.
    void SelectRow(int row) { ReleaseAt(100, 121 + 20 * row); }

    std::unique_ptr<CArsenalDialog> m_dialog;
};

TEST_F(ArsenalDialogTest, ButtonsOnlyForTheMayorFromTheNextFrameOn) {
    // Any value that differs from the player's number would do here; it is set openly so the test
    // does not lean on the fixture's default.
    Town().m_council.m_mayor = 255;
    m_dialog->Open();
    ASSERT_TRUE(m_dialog->IsVisible());
    EXPECT_EQ(m_dialog->GetMapWidth(), 13);
    EXPECT_EQ(m_dialog->GetMapHeight(), 13);
    m_dialog->Tick();
    EXPECT_FALSE(m_dialog->IsMayor());
    EXPECT_FALSE(m_dialog->FormButton().IsVisible());
    EXPECT_FALSE(m_dialog->DismissButton().IsVisible());

    BecomeMayor();
    m_dialog->Tick();
    EXPECT_TRUE(m_dialog->IsMayor());
    EXPECT_TRUE(m_dialog->FormButton().IsVisible());
    EXPECT_TRUE(m_dialog->DismissButton().IsVisible());
    // Nothing selected yet: both disabled.
    EXPECT_FALSE(m_dialog->FormButton().IsEnabled());
    EXPECT_FALSE(m_dialog->DismissButton().IsEnabled());
}

TEST_F(ArsenalDialogTest, FormUnitChecksBeggarsThenWeapons) {
    BecomeMayor();
    // Each of the first two cases falls one short in a single condition, so the message names the
    // check that failed. 20 beggars with 50 swords is the smallest pair that posts.
    const struct {
        int32_t beggars, swords;
        uint8_t message;
        bool posts;
    } cases[] = {
        {19, 500, CArsenalDialog::MSG_BEGGARS, false},
        {20, 49, CArsenalDialog::MSG_WEAPONS, false},
        {20, 50, CArsenalDialog::MSG_NONE, true},
    };
    for (const auto& c : cases) {
        Town().m_citizens[CITIZENS_BEGGARS] = c.beggars;
        Town().m_goods.m_stock[20] = c.swords;
        m_dialog->Open();
        m_dialog->Tick();
        SelectRow(0);
        m_dialog->Tick();
        ASSERT_TRUE(m_dialog->FormButton().IsEnabled());
        // The result is dropped on purpose: the call clears out earlier commands, so the count
        // below covers this click alone.
        Posted();
        Click(m_dialog->FormButton());
        m_dialog->Tick();
        EXPECT_EQ(m_dialog->GetMessage(), c.message) << c.beggars << " beggars, " << c.swords << " swords";
        const std::vector<GameCommand> posted = Posted();
        if (c.posts) {
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0], GameCommand(CMD_ARSENAL_RECRUIT, 0, kTown));
        } else {
            EXPECT_TRUE(posted.empty());
        }
        m_dialog->Close();
    }
}

TEST_F(ArsenalDialogTest, DismissNeedsUnitsOnDutyNotInTraining) {
    BecomeMayor();
    Town().m_guardRecruited[2] = 3;
    m_dialog->Open();
    m_dialog->Tick();
    SelectRow(2);
    m_dialog->Tick();
    EXPECT_EQ(m_dialog->GetSelectedRow(), 2);
    EXPECT_TRUE(m_dialog->FormButton().IsEnabled());
    EXPECT_FALSE(m_dialog->DismissButton().IsEnabled());

    // The row stays selected; one standing unit and a Tick are enough to enable the button, while
    // the three recruited ones above were not.
    Town().m_guardStanding[2] = 1;
    m_dialog->Tick();
    ASSERT_TRUE(m_dialog->DismissButton().IsEnabled());
    Posted();
    Click(m_dialog->DismissButton());
    m_dialog->Tick();
    // The row is the first parameter, 2 here and 0 for the recruiting above, followed by the town.
    EXPECT_EQ(Posted(), std::vector<GameCommand>{GameCommand(CMD_ARSENAL_DISMISS, 2, kTown)});
}

TEST_F(ArsenalDialogTest, RowsByTheMouseAndAClickOutsideClearsTheSelection) {
    BecomeMayor();
    m_dialog->Open();
    m_dialog->Tick();
    Point3 at{};
    m_dialog->GetPosition(&at);
    // The row bounds are exclusive: y = top + 120 lies outside, top + 121 in row 0.
    m_dialog->OnMouse({at.x + 100, at.y + 120, 0}, kMouseMove);
    EXPECT_EQ(m_dialog->GetHoveredRow(), CArsenalDialog::kNoRow);
    // 165 - 121 = 44, and 44 / 20 gives row 2.
    m_dialog->OnMouse({at.x + 100, at.y + 165, 0}, kMouseMove);
    EXPECT_EQ(m_dialog->GetHoveredRow(), 2);
    // No Tick is needed before the check: the mouse event itself sets the selection. The buttons
    // catch up at the next Tick.
    SelectRow(3);
    EXPECT_EQ(m_dialog->GetSelectedRow(), 3);
    // y = 150 is level with row 1, so it is x = 360 alone that puts this release outside the rows.
    ReleaseAt(360, 150);
    EXPECT_EQ(m_dialog->GetSelectedRow(), CArsenalDialog::kNoRow);
    EXPECT_EQ(m_dialog->GetHoveredRow(), CArsenalDialog::kNoRow);
    m_dialog->Tick();
    EXPECT_FALSE(m_dialog->FormButton().IsEnabled());
    EXPECT_FALSE(m_dialog->DismissButton().IsEnabled());
}

TEST_F(ArsenalDialogTest, TheCloseButtonClosesAndTheDialogOpensAgain) {
    m_dialog->Open();
    Click(m_dialog->CloseButton());
    m_dialog->Tick();
    EXPECT_FALSE(m_dialog->IsVisible());
    EXPECT_FALSE(m_dialog->IsOpen());
    // A second Open must bring back the controls too, not just the window, hence the check of the
    // close button.
    m_dialog->Open();
    EXPECT_TRUE(m_dialog->IsVisible());
    EXPECT_TRUE(m_dialog->CloseButton().IsVisible());
}

}  // namespace
