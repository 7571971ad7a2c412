// The church window on a small headless game: the local player's office in the shown town with
// food in store, the window loaded from a small layout file, its pages chosen and ticked as the
// church side page and the frame do. Commands are read from the session's journal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2DLib/FrameClockStep.h"
#include "buildings/ChurchParchment.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Views.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/ChurchProject.h"
#include "world/Kontor.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

// Runs the church window's feeding, decoration and extension pages against a real session and
// world. A test fills the office or the purse, opens the window on a page, works the buttons, and
// compares the posted command with the page the window moved to. The window learns its town from
// the view defined here, and stock, money and church stage from the world. Commands stay in the
// journal unexecuted, so a test sees what the window sent and not its effect on the town. Two
// plain tests check the rules for the thanks and the reaction without a window.
class ChurchTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
    int ShownTown() const override { return town; }
    int town = 0;
};

enum { kGrainRow, kMeatRow, kFishRow, kBeerRow, kWineRow };
// Maps a row of the feeding page to its good; the row enumerators above index this table, so the
// two must keep the same order.
constexpr int kRowGoods[5] = {GOOD_GRAIN, GOOD_MEAT, GOOD_FISH, GOOD_BEER, GOOD_WINE};

class ChurchParchmentTest : public WidgetTest {
protected:
    static constexpr uint8_t kTown = 4;

    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        // The global session is destroyed and built again in place to get a fresh object at the
        // same address. Flags, current player and journal have to be set after this, or they would
        // be lost.
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        // The loop brings the world up to one trader per town before the player is added, so the
        // player's number comes after the towns' merchants.
        while (g_World.GetTraderCount() < kTownCount)
            g_World.AddTrader(static_cast<uint8_t>(g_World.GetTraderCount()), 1, 0, 0);
        m_player = g_World.AddTrader(kTown, 0, 0, 0);
        g_GameSession.m_currentPlayer = m_player;
        g_GameSession.SetCommandJournal(true);
        m_office = g_World.FindKontor(m_player, kTown, true);
        ASSERT_NE(m_office, nullptr);
        // With the stores emptied, what a test puts in with Store is the whole stock, and exact
        // counts can be expected.
        for (int32_t& stock : m_office->m_goods.m_stock)
            stock = 0;
        m_view.town = kTown;
        // The global holds a plain pointer to a member of this fixture, so ResetViews in TearDown
        // has to run before the fixture goes away.
        Views().townView = &m_view;
        std::string buttons;
        for (int n : {0, 1, 4, 5})
            buttons += "[Button" + std::to_string(n) +
                       "]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = 20 16\n";
        // Both layout files have to exist before the window is loaded from them below.
        WriteFile("scripts/buttons.ini", buttons);
        WriteFile("scripts/BuildingParchment.ini",
                  "[TextBox1]\nSize = 36 16\nFont = 0\n[TextBox4]\nSize = 72 20\nFont = 0\n"
                  "[Kircheparchment]\nBestaet2DPos = 164 450 0\nPastorTexID = 32011\n");
        m_window = std::make_unique<CChurchParchment>();
        m_window->SetSize(425, 510, 0);
        ASSERT_TRUE(m_window->LoadFromIni("./scripts/BuildingParchment.ini", 0));
    }
    void TearDown() override {
        if (m_window->IsVisible())
            m_window->Close();
        m_window->ReleaseControls();
        m_window.reset();
        ResetViews();
        g_GameSession.SetCommandJournal(false);
        ResetSimulation();
        WidgetTest::TearDown();
    }

    // The office counts goods in small units while the window counts lots, hence the factor: 3
    // lots of beer are stored as 3 * GoodUnitSize(GOOD_BEER).
    void Store(int row, int32_t lots) {
        m_office->m_goods.m_stock[kRowGoods[row]] = lots * GoodUnitSize(kRowGoods[row]);
    }
    // The page is chosen on an open window, and the Tick then brings its buttons up to date before
    // a test looks at them.
    void OpenAt(int page) {
        m_window->Open();
        m_window->SetPage(page);
        m_window->Tick();
    }
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        // The commands are copied out before the journal is switched on again, so the result does
        // not depend on what that call does to the old entries.
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    // Sends the events alone, without a Tick; the window acts on the click at the caller's next
    // Tick.
    static void Click(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        button.OnMouse({}, kMouseLeftReleased);
    }
    // An auto-repeat button held for one tick: one step.
    void HoldForATick(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        // The repeat runs on time, so the frame clock has to move before the Tick or no step would
        // be made. The Tick after the release refreshes boxes and buttons for the new amount.
        StepFrameClock();
        m_window->Tick();
        button.OnMouse({}, kMouseLeftReleased);
        m_window->Tick();
    }

    ChurchTownView m_view;
    std::unique_ptr<CChurchParchment> m_window;
    CKontor* m_office = nullptr;
    uint16_t m_player = 0;
};

TEST(ChurchRulesTest, ThanksByTheValuePerBeggar) {
    // The limits are uneven: 10 is the first value of the middle answer and 50 its last, so 51
    // begins the best one.
    const struct {
        int32_t value;
        int thanks;
    } cases[] = {{0, 0}, {9, 0}, {10, 1}, {50, 1}, {51, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ChurchFeedingThanks(c.value), c.thanks) << c.value;
}

TEST(ChurchRulesTest, ReactionToAnExtensionPayment) {
    constexpr int32_t kTarget = 20000;
    // For a target of 20000, 1000 belongs to the answer above it and 5000 to the one below. From
    // the target on the reaction stays at 3, overpaid or not.
    const struct {
        int32_t amount;
        int reaction;
    } cases[] = {{999, 0}, {1000, 1}, {5000, 1}, {5001, 2}, {19999, 2}, {kTarget, 3}, {kTarget + 1, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(ChurchExtensionReaction(c.amount, kTarget), c.reaction) << c.amount;
}

TEST_F(ChurchParchmentTest, FeedingPostsTheLotsInSixteenBitHalves) {
    // Lots in store per row; the presses further down stay within them, so each press counts.
    const int32_t stock[5] = {5, 3, 2, 4, 0};
    for (int row = 0; row < 5; ++row)
        Store(row, stock[row]);
    OpenAt(CChurchParchment::PAGE_FEEDING);
    EXPECT_EQ(m_window->GetStock(kGrainRow), 5);
    // No wine in store: its row offers nothing.
    EXPECT_FALSE(m_window->MoreButton(kWineRow).IsEnabled());
    EXPECT_FALSE(m_window->LessButton(kGrainRow).IsEnabled());
    EXPECT_FALSE(m_window->ActionButton().IsEnabled());
    const int presses[5] = {2, 1, 1, 3, 0};
    for (int row = 0; row < 5; ++row)
        for (int i = 0; i < presses[row]; ++i)
            HoldForATick(m_window->MoreButton(row));
    // 4 lots of beer in store less the 3 offered: the stock box shows what would remain, before
    // anything is posted.
    EXPECT_EQ(m_window->StockBox(kBeerRow).GetText(), "1");
    EXPECT_EQ(m_window->DonationBox(kBeerRow).GetNumber(), 3);
    ASSERT_TRUE(m_window->ActionButton().IsEnabled());
    Click(m_window->ActionButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    // The lots are not packed in row order: grain (2) shares a word with beer (3), the two single
    // lots of meat and fish share the next, and wine has the last. The first word holds the player
    // in its low half and the town in its high half.
    EXPECT_EQ(posted[0], GameCommand(CMD_FEED_THE_POOR, m_player | (uint32_t{kTown} << 16), 2u | (3u << 16),
                                     1u | (1u << 16), 0u));
    EXPECT_EQ(m_window->GetPage(), CChurchParchment::PAGE_FEEDING_ANSWER);
    EXPECT_FALSE(m_window->DonationBox(kGrainRow).IsVisible());
    // The offer is cleared once posted, so coming back to the page does not start with the lots
    // already given.
    EXPECT_EQ(m_window->DonationBox(kGrainRow).GetNumber(), 0);
}

TEST_F(ChurchParchmentTest, TheValuePerBeggarAndTheThanks) {
    Store(kBeerRow, 10);
    CTown& town = g_Towns[kTown];
    // Index 3 holds the beggars, by whom the value is divided. Zero of them must not lead to a
    // division by zero.
    town.m_citizens[3] = 0;
    OpenAt(CChurchParchment::PAGE_FEEDING);
    for (int i = 0; i < 4; ++i)
        HoldForATick(m_window->MoreButton(kBeerRow));
    // The donation is valued at what a sale of the 4 lots in this town would bring, asked for in
    // small units as the price table expects.
    const int32_t total = g_PriceTable.GetSaleRevenue(GOOD_BEER, kTown, 4 * GoodUnitSize(GOOD_BEER));
    ASSERT_GT(total, 0);
    // No beggars: the whole value counts for each.
    EXPECT_EQ(m_window->GetValuePerBeggar(), total);
    // As many beggars as the total has coins: total / total = 1, which is below 10 and so earns
    // the first of the three thanks.
    town.m_citizens[3] = total;  // one coin each: the short thanks
    m_window->Tick();
    EXPECT_EQ(m_window->GetValuePerBeggar(), 1);
    Click(m_window->ActionButton());
    m_window->Tick();
    EXPECT_EQ(m_window->PageLines().at(1), "be grateful to you for your donations.");
}

TEST_F(ChurchParchmentTest, LargeStoresAreCutToWhatTheCommandCarries) {
    Store(kGrainRow, 20000);
    OpenAt(CChurchParchment::PAGE_FEEDING);
    // The stock is shown in full; the cut applies to the maximum of the donation box.
    EXPECT_EQ(m_window->GetStock(kGrainRow), 20000);
    EXPECT_EQ(m_window->DonationBox(kGrainRow).GetMaximum(), kChurchMaxLots);
}

TEST_F(ChurchParchmentTest, DecorationSteps) {
    g_World.GetTrader(m_player)->m_money = 10000;
    OpenAt(CChurchParchment::PAGE_DECORATION);
    EXPECT_FALSE(m_window->MinusButton().IsEnabled());
    EXPECT_FALSE(m_window->ActionButton().IsEnabled());
    // "+" 200 below the maximum: the maximum.
    m_window->AmountBox().SetValue(9800);
    m_window->Tick();
    HoldForATick(m_window->PlusButton());
    EXPECT_EQ(m_window->AmountBox().GetNumber(), 10000);
    // HoldForATick ends with a Tick after the release, so the button already reflects that the
    // maximum is reached.
    EXPECT_FALSE(m_window->PlusButton().IsEnabled());
    // The amount last entered is shown again when the page is chosen again.
    m_window->AmountBox().SetValue(700);
    // Gives the window a frame to take in the 700 before the page is left.
    m_window->Tick();
    m_window->SetPage(CChurchParchment::PAGE_FEEDING);
    m_window->SetPage(CChurchParchment::PAGE_DECORATION);
    EXPECT_EQ(m_window->AmountBox().GetNumber(), 700);
    m_window->Tick();
    Click(m_window->ActionButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], GameCommand(CMD_DONATE_TO_CHURCH, m_player, kTown, 700));
    // After posting, the window leaves the page and forgets the amount, so the 700 is not offered
    // a second time.
    EXPECT_EQ(m_window->GetPage(), CChurchParchment::PAGE_NONE);
    EXPECT_EQ(m_window->GetLastDecorationAmount(), 0);
}

TEST_F(ChurchParchmentTest, ExtensionPaymentOfTheTarget) {
    const int32_t target = CChurchProject::GetStageTarget(g_Towns[kTown].m_church.m_stage);
    g_Towns[kTown].m_church.m_dayCounter = 1000;
    // Five more than the target, so the purse does not limit the amount entered below.
    g_World.GetTrader(m_player)->m_money = target + 5;
    OpenAt(CChurchParchment::PAGE_EXTENSION);
    ASSERT_EQ(m_window->GetProgress(), 0);
    ASSERT_TRUE(m_window->AmountBox().IsVisible());
    m_window->AmountBox().SetValue(target);
    m_window->Tick();
    Click(m_window->ActionButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], GameCommand(CMD_PAY_CHURCH_STAGE, m_player, kTown, static_cast<uint32_t>(target)));
    EXPECT_EQ(m_window->GetPage(), CChurchParchment::PAGE_EXTENSION_ANSWER);
    // The amount equals the target, which already counts as the full payment, as in the reaction
    // table above.
    EXPECT_EQ(m_window->GetReaction(), 3);

    // All stages built: the text and no controls.
    g_Towns[kTown].m_church.m_stage = 3;
    // The window is on the answer page now; choosing the extension page again makes it read the
    // changed stage.
    m_window->SetPage(CChurchParchment::PAGE_EXTENSION);
    m_window->Tick();
    // A finished church has a progress value of its own, 5, where a stage without payments gave 0
    // above.
    EXPECT_EQ(m_window->GetProgress(), 5);
    EXPECT_FALSE(m_window->AmountBox().IsVisible());
    EXPECT_FALSE(m_window->ActionButton().IsVisible());
    EXPECT_EQ(m_window->PageLines(),
              (std::vector<std::string>{"We are not planning any further extension of our church."}));
}

TEST_F(ChurchParchmentTest, ReadsItsSection) { EXPECT_EQ(m_window->GetPastorTexture(), 32011); }

}  // namespace
