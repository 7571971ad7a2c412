// The lender dialog on a small headless game: the local player in the shown town with the
// town's loan offers and requests, loans and share records in the event queue, the dialog's
// modes chosen as the lender side page does and its rows picked with the mouse. Commands are read
// from the session's journal.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/SGLFont.h"
#include "buildings/LenderDialog.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

// Answers for the town window: whatever asks Views().townView for the shown town gets the number
// the fixture stored in `town`, without a real view.
class LenderTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
    int ShownTown() const override { return town; }
    int town = 0;
};

// Rebuilds the global world, session and event queue state for each test, then drives the dialog
// by mouse events and ticks. A test acts, calls Tick, and then reads the mode, the buttons or the
// journal, so a tick left out shows the state from before the action.
class LenderDialogTest : public WidgetTest {
protected:
    static constexpr uint8_t kTown = 7;

    void SetUp() override {
        WidgetTest::SetUp();
        // The hint font the lists measure their rows by, as the game's font 1.
        WriteFile("scripts/hintfont.ini", "[Font1]\nParams = 8 12 0\nFont = fonts/font.tga\nType = fixed\n");
        ASSERT_TRUE(g_Fonts[1].LoadFromIni("./scripts/hintfont.ini", 1));
        ResetSimulation();
        // The session is a global object, so it is destroyed and constructed again in place. Its
        // address stays the same while flags and journal left by an earlier test are gone.
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        // One trader per town comes first, which gives the local player the index kTownCount. The
        // assertion below pins that, since the tests narrow this index to one byte for the loan
        // and share records.
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        m_player = g_World.AddTrader(kTown, 0, 0, 0);
        ASSERT_EQ(m_player, kTownCount);
        // Well above the 4000 below which a player without debts is refused loans, so tests that
        // say nothing about company value get their offers.
        Player().m_companyValue = 100000;
        g_GameSession.m_currentPlayer = m_player;
        g_GameSession.SetCommandJournal(true);
        m_view.town = kTown;
        // The global keeps a pointer into this fixture, so TearDown has to call ResetViews before
        // the fixture is destroyed.
        Views().townView = &m_view;
        std::string buttons;
        for (int n : {0, 4, 5})
            buttons += "[Button" + std::to_string(n) +
                       "]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = 20 16\n";
        WriteFile("scripts/buttons.ini", buttons);
        g_SharedButtons[0].LoadFromIni("./scripts/buttons.ini", 0);
        WriteFile("scripts/BuildingParchment.ini", "[Bankparchment]\nBestaet2DPos = 164 440 0\n");
        m_dialog = std::make_unique<CLenderDialog>();
        m_dialog->SetSize(425, 510, 0);
        ASSERT_TRUE(m_dialog->LoadFromIni("./scripts/BuildingParchment.ini", 0));
    }
    // Takes things down in dependency order: the dialog is closed and destroyed while the shared
    // button, the view and the session still exist, and the base fixture goes last.
    void TearDown() override {
        if (m_dialog->IsVisible())
            m_dialog->Close();
        m_dialog->ReleaseControls();
        m_dialog.reset();
        g_SharedButtons[0].Reset();
        ResetViews();
        g_GameSession.SetCommandJournal(false);
        ResetSimulation();
        WidgetTest::TearDown();
    }

    CTrader& Player() { return *g_World.GetTrader(m_player); }
    // The mode is chosen after Open, as the side page does it, and the tick then brings the
    // buttons up to date for that mode.
    void OpenAt(int mode) {
        m_dialog->Open();
        m_dialog->SetMode(mode);
        m_dialog->Tick();
    }
    // Returns the commands journalled since the previous call. Switching the journal on again
    // restarts it, so a test that calls this twice does not see the first batch again.
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    static void Click(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        button.OnMouse({}, kMouseLeftReleased);
    }
    // A left click on the dialog's list at row height `dy` below the list's first row.
    void ClickList(int32_t dy) {
        // The scroll bar's top serves as the vertical origin of the list, and x lies 80 to the
        // right of the dialog's edge. `dy` may be negative for lists that start above the bar.
        Point3 bar{}, at{};
        m_dialog->ListA().GetScrollbar().GetPosition(&bar);
        m_dialog->GetPosition(&at);
        m_dialog->OnMouse({at.x + 80, bar.y + dy, 0}, kMouseLeftReleased);
    }
    // Puts a running loan straight into the event queue, without a command. A lender of 255 is the
    // value that loans taken from the town's offers carry as well.
    EventRecord* AddLoan(uint8_t borrower, uint8_t lender, uint16_t repayment, uint8_t town = kTown) {
        EventRecord* r = g_EventQueue.Schedule(g_World.GetTick() + 1792, EREIGNIS_KREDITE);
        EXPECT_NE(r, nullptr);
        // The amount lent is nine tenths of the repayment, so 4000 to repay means 3600 lent. The
        // product is formed in int and cannot overflow for a 16-bit repayment.
        r->SetU16(kLoanAmountAt, static_cast<uint16_t>(repayment * 9 / 10));
        r->SetU16(kLoanToRepayAt, repayment);
        r->SetU8(kLoanWeeksAt, 1);
        r->SetU8(kLoanLenderAt, lender);
        r->SetU8(kLoanBorrowerAt, borrower);
        // The town number is written as a whole 32-bit value here. The test with the far loan
        // depends on it to place the loan outside the shown town.
        r->SetU32(kLoanTickAt, town);
        return r;
    }

    LenderTownView m_view;
    std::unique_ptr<CLenderDialog> m_dialog;
    uint16_t m_player = 0;
};

TEST_F(LenderDialogTest, TakingALoanPostsItsSixteenBytesAndShowsTheReceipt) {
    g_Towns[kTown].m_loanOffers[0] = TownLoanOffer{{0, 0, 0}, 8, 1000};
    g_Towns[kTown].m_loanOffers[1] = TownLoanOffer{{0, 0, 0}, 12, 3000};
    OpenAt(CLenderDialog::MODE_TAKE);
    ASSERT_EQ(m_dialog->GetOfferCount(), 2);
    EXPECT_FALSE(m_dialog->ConfirmButton().IsEnabled()) << "no row chosen";
    // The offers start 20 above the scroll bar's top and are 70 high, so the second band begins at
    // 50 and this click at 55 falls 5 inside it.
    ClickList(-20 + 70 + 5);  // the second offer's band
    EXPECT_EQ(m_dialog->GetSelected(), 1);
    m_dialog->Tick();
    ASSERT_TRUE(m_dialog->ConfirmButton().IsEnabled());
    // Copied before the click, so the expected bytes do not depend on what the dialog holds once
    // it has changed its mode.
    const LoanRecord offer = m_dialog->Offer(1);
    Click(m_dialog->ConfirmButton());
    m_dialog->Tick();
    EXPECT_EQ(m_dialog->GetMode(), CLenderDialog::MODE_RECEIVED);
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, uint32_t(CMD_GRANT_LOAN));
    const uint32_t amountAndRepay = uint32_t(offer.amount) | uint32_t(offer.repayment) << 16;
    // One byte per field from the lowest up: rate, rank and the first two names. The casts come
    // before the shifts so that the top byte is shifted as unsigned.
    EXPECT_EQ(posted[0].p1, uint32_t(offer.rate) | uint32_t(offer.rank) << 8 |
                                uint32_t(offer.names[0]) << 16 | uint32_t(offer.names[1]) << 24);
    EXPECT_EQ(posted[0].p2, amountAndRepay);
    EXPECT_EQ(posted[0].p3,
              uint32_t(offer.term) | uint32_t(offer.kind) << 8 | 255u << 16 | uint32_t(m_player) << 24);
    // The low byte is the town and the next byte is 1, which makes 7 + 256 = 263.
    EXPECT_EQ(posted[0].p4, uint32_t(kTown) | 1u << 8);
    EXPECT_EQ(m_dialog->GetOwnLoanCount(), 1);
}

// With three loans running the button is hidden altogether, unlike the case of no chosen row,
// where it stays visible but disabled.
TEST_F(LenderDialogTest, ThreeOwnLoansShowNoConfirmButton) {
    g_Towns[kTown].m_loanOffers[0] = TownLoanOffer{{0, 0, 0}, 8, 1000};
    for (int i = 0; i < 3; ++i)
        AddLoan(static_cast<uint8_t>(m_player), 255, 1000);
    OpenAt(CLenderDialog::MODE_TAKE);
    EXPECT_EQ(m_dialog->GetOwnLoanCount(), 3);
    EXPECT_FALSE(m_dialog->ConfirmButton().IsVisible());
}

TEST_F(LenderDialogTest, RefusalsAndTheOfferListsEnd) {
    g_Towns[kTown].m_loanOffers[0] = TownLoanOffer{{0, 0, 0}, 8, 1000};
    g_Towns[kTown].m_loanOffers[1] = TownLoanOffer{{0, 0, 0}, 60, 60000};
    // A valid offer behind the oversized one: a count of 1 proves that the list stops there,
    // whereas skipping the bad entry would give 2. Repayments are stored in 16 bits, which hold at
    // most 65535.
    g_Towns[kTown].m_loanOffers[2] = TownLoanOffer{{0, 0, 0}, 8, 1000};
    Player().m_companyValue = 1000000;
    OpenAt(CLenderDialog::MODE_TAKE);
    EXPECT_EQ(m_dialog->GetOfferCount(), 1) << "an offer repaying more than 65000 ends the list";
    // Negative counts are refusal codes. The block is tested while the company value is still
    // high, and is lifted again before the low value is tried, so each code has a single cause.
    // Calling SetMode with the same mode evaluates the offers anew.
    Player().m_loanBlock = 1;
    m_dialog->SetMode(CLenderDialog::MODE_TAKE);
    EXPECT_EQ(m_dialog->GetOfferCount(), -1) << "bad payment practice";
    Player().m_loanBlock = 0;
    Player().m_companyValue = 3999;
    m_dialog->SetMode(CLenderDialog::MODE_TAKE);
    EXPECT_EQ(m_dialog->GetOfferCount(), -2) << "a company value below 4000 and no debts";
    // Has no expectation of its own; it runs the drawing code while the offer count is negative.
    m_dialog->Draw(0, {});
}

TEST_F(LenderDialogTest, RepayingNeedsTheWholeSum) {
    AddLoan(static_cast<uint8_t>(m_player), 255, 4000);
    // One coin short, then the exact sum. The short case must come first, because it leaves the
    // loan in place for the second pass.
    for (int32_t money : {3999, 4000}) {
        SCOPED_TRACE(money);
        Player().m_money = money;
        OpenAt(CLenderDialog::MODE_REPAY);
        ClickList(2);
        EXPECT_EQ(m_dialog->GetSelected(), 0);
        m_dialog->Tick();
        // Lack of money does not disable the button. The cash is checked on confirming, which
        // leads to MODE_REPAID either way, with -1 as the sum and no command when it falls short.
        ASSERT_TRUE(m_dialog->ConfirmButton().IsEnabled());
        Click(m_dialog->ConfirmButton());
        m_dialog->Tick();
        EXPECT_EQ(m_dialog->GetMode(), CLenderDialog::MODE_REPAID);
        const std::vector<GameCommand> posted = Posted();
        if (money < 4000) {
            EXPECT_EQ(m_dialog->GetSumRepaid(), -1) << "the cash message";
            EXPECT_TRUE(posted.empty());
        } else {
            EXPECT_EQ(m_dialog->GetSumRepaid(), 4000);
            ASSERT_EQ(posted.size(), 1u);
            EXPECT_EQ(posted[0],
                      GameCommand(CMD_REPAY_LOAN, m_player, m_dialog->Loans().empty() ? posted[0].p2 : 0));
            // In the listed loans m_next carries the index of the record itself, and that index is
            // what the command sends as p2.
            EXPECT_EQ(g_EventQueue.ListLoansOfBorrower(m_player)[0].m_next, posted[0].p2)
                << "the record's index";
        }
        m_dialog->Close();
    }
}

TEST_F(LenderDialogTest, AFarLoanCannotStaySelected) {
    // The same click selects a loan of the shown town in the repayment test, so the town alone
    // makes the difference here.
    AddLoan(static_cast<uint8_t>(m_player), 255, 4000, kTown + 1);
    OpenAt(CLenderDialog::MODE_REPAY);
    ClickList(2);
    m_dialog->Tick();
    EXPECT_EQ(m_dialog->GetSelected(), -1) << "no office, no ship and not this town";
}

TEST_F(LenderDialogTest, TenOwnLoansShowTheScrollBarNineDoNot) {
    for (int i = 0; i < 9; ++i)
        AddLoan(static_cast<uint8_t>(m_player), 255, 1000);
    OpenAt(CLenderDialog::MODE_REPAY);
    EXPECT_FALSE(m_dialog->ListA().GetScrollbar().IsVisible());
    AddLoan(static_cast<uint8_t>(m_player), 255, 1000);
    // The tenth loan was added while the dialog was open; choosing the mode again makes it read
    // the loans afresh.
    m_dialog->SetMode(CLenderDialog::MODE_REPAY);
    EXPECT_TRUE(m_dialog->ListA().GetScrollbar().IsVisible());
}

TEST_F(LenderDialogTest, GrantingALoanAtAChosenInterest) {
    g_Towns[kTown].m_depositRequests[0] = TownLoanOffer{{3, 4, 5}, 10, 2000};
    ASSERT_NE(g_World.FindKontor(m_player, kTown, true), nullptr);
    Player().m_money = 5000;
    OpenAt(CLenderDialog::MODE_GRANT);
    ASSERT_EQ(m_dialog->GetRequestCount(), 1);
    Point3 bar{}, at{};
    m_dialog->ListA().GetScrollbar().GetPosition(&bar);
    m_dialog->GetPosition(&at);
    m_dialog->OnMouse({at.x + 80, bar.y + 5, 0}, kMouseLeftReleased);
    m_dialog->Tick();
    // The first confirmation leads to the terms page, and the command follows from the second one,
    // after the interest has been set.
    Click(m_dialog->ConfirmButton());
    m_dialog->Tick();
    ASSERT_EQ(m_dialog->GetMode(), CLenderDialog::MODE_TERMS);
    m_dialog->Tick();
    EXPECT_TRUE(m_dialog->MinusButton().IsVisible());
    // More clicks than needed, to test both ends of the range 0 to 4. From level 0, five clicks on
    // plus would reach 5 if nothing stopped them.
    for (int i = 0; i < 3; ++i) {
        Click(m_dialog->MinusButton());
        m_dialog->Tick();
    }
    EXPECT_EQ(m_dialog->GetInterestLevel(), 0);
    EXPECT_FALSE(m_dialog->MinusButton().IsEnabled());
    for (int i = 0; i < 5; ++i) {
        Click(m_dialog->PlusButton());
        m_dialog->Tick();
    }
    EXPECT_EQ(m_dialog->GetInterestLevel(), 4);
    EXPECT_FALSE(m_dialog->PlusButton().IsEnabled());
    // Taken after the interest was chosen, since the level is stored in the request's `kind`:
    // level 4 gives kind 4.
    LoanRecord expected = m_dialog->Request(0);
    EXPECT_EQ(expected.kind, 4);
    Click(m_dialog->ConfirmButton());
    m_dialog->Tick();
    EXPECT_EQ(m_dialog->GetMode(), CLenderDialog::MODE_LENT);
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    GameCommand cmd;
    // ToCommand supplies the parameters and the type is set separately, so the comparison covers
    // the whole command.
    expected.ToCommand(cmd);
    cmd.type = CMD_GRANT_LOAN;
    EXPECT_EQ(posted[0], cmd);
    EXPECT_EQ(LoanRecord::FromCommand(posted[0]).lender, m_player);
}

// Counted from 0, the quarter days are days 90, 181 and 273 of a 365-day year. The result lies
// strictly after `now`: the first tick of 1 April already gives 1 July, and the tick before it
// still gives 1 April.
TEST(LenderDividend, TheNextQuarterDay) {
    const uint32_t year = kTicksPerYear * 3;
    const struct {
        uint32_t now, next;
        const char* name;
    } cases[] = {
        {year + 90 * kTicksPerDay, year + 181 * kTicksPerDay, "1 April after the day's start gives 1 July"},
        {year + 90 * kTicksPerDay - 1, year + 90 * kTicksPerDay, "the last tick of 31 March"},
        {year + 300 * kTicksPerDay, year + kTicksPerYear, "after 1 October: 1 January"},
        {year, year + 90 * kTicksPerDay, "new year's day"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextDividendDate(c.now), c.next) << c.name;
}

TEST_F(LenderDialogTest, ShareEntriesTravelWholeAndOwnSharesFollowTheBitPattern) {
    const ShareListEntry e{21, 15, 255, 20, 12345, 40};
    const GameCommand cmd = ShareCommand(e);
    EXPECT_EQ(cmd, GameCommand(CMD_BUY_SHARES, 21u | 15u << 8 | 255u << 16 | 20u << 24, 12345, 40));

    // The own company's share on offer: 5 x ((low four bits of (now div 1024) / 1987 in f32) div 3).
    Player().m_companyValue = 100000;
    for (uint32_t now : {0u, 1024u * 100, 1024u * 5000, 1024u * 77777}) {
        SCOPED_TRACE(now);
        g_World.m_tick = now;
        const uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(now / 1024) / 1987.0f);
        // For now = 1024 * 5000, 5000 / 1987 as a float ends in the bits 1011, which is 11; 11 / 3
        // = 3 and 5 * 3 = 15 percent are on offer, at 15 * 1000. The bits give 25 at most, so the
        // cap of 45 does not bind while the player holds everything.
        const int32_t r = std::min<int32_t>(5 * static_cast<int32_t>((bits & 15) / 3), 100 - 55);
        const std::vector<ShareListEntry> own = g_EventQueue.ListLocalPlayerShares(m_player);
        ASSERT_FALSE(own.empty());
        EXPECT_EQ(own[0].available, r);
        EXPECT_EQ(own[0].price, r * 1000);
    }
}

TEST_F(LenderDialogTest, OwnCompanyAtFiftyFivePercentOffersNothing) {
    EventRecord* r = g_EventQueue.Schedule(g_World.GetTick() + 100, EREIGNIS_ANTEILE);
    ASSERT_NE(r, nullptr);
    // Another trader holds 45 % of the player's company.
    const uint16_t other = g_World.AddTrader(kTown, 0, 0, 0);
    r->SetU8(kShareCompanyAt, static_cast<uint8_t>(m_player));
    r->SetU8(kShareHolderAt, static_cast<uint8_t>(other));
    r->SetU8(kSharePercentAt, 45);
    r->SetU8(kShareAvailableAt, 0);
    // At this tick the bit pattern alone would offer 15 percent, so the 0 expected below comes
    // from the 55 percent floor: 100 - 45 = 55 held, and 55 - 55 = 0 left to sell.
    g_World.m_tick = 1024 * 5000;
    OpenAt(CLenderDialog::MODE_SELL);
    ASSERT_FALSE(m_dialog->OwnShares().empty());
    EXPECT_EQ(m_dialog->OwnShares()[0].held, 55);
    EXPECT_EQ(m_dialog->OwnShares()[0].available, 0);
    // Selected directly, without the mouse; the following tick has to drop the choice.
    m_dialog->Select(0);
    m_dialog->Tick();
    EXPECT_EQ(m_dialog->GetSelected(), -1) << "nothing on offer: deselected";
    EXPECT_FALSE(m_dialog->ConfirmButton().IsEnabled());
}

}  // namespace
