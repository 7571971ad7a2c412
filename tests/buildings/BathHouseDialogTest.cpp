// The bath house: the bath and its record, the texts by the days since the last bath, and the
// conversation with a councillor with its bribe, answers and refusals.
#include "buildings/BathHouseDialog.h"
#include "TownDialogFixture.h"
#include "common/CommandTypes.h"
#include "common/GameTime.h"
#include "common/Random.h"

namespace {

// Follows the dialog from Open through SelectPerson to a bath or a bribe, with Tick calls in
// between to update the controls and act on clicks. Person 0 is the bath and person n + 1 the
// councillor in seat n. Three pieces of shared state steer the outcome: the world tick, the
// player's last bath in m_reserved, and g_UiRandom, from which the bribe price is drawn. Posted
// commands are not executed here, so a test that needs their effect writes the field itself.
class BathHouseDialogTest : public TownDialogTest {
protected:
    // 25600 at 256 ticks a day. It is far enough from zero that taking off the longest interval
    // used below, 0x1600 = 5632, still leaves a positive tick.
    static constexpr uint32_t kStart = 100 * kTicksPerDay;

    void SetUp() override {
        TownDialogTest::SetUp();
        // The clock must be set before MakeDialog, because building the dialog already posts a
        // command that is stamped from the current tick.
        g_World.m_tick = kStart;
        Player().m_money = 50000;
        // Seat 1 is the town's own councillor of rank byte 4; the player has rank 0 at home.
        Town().m_council.m_rankBytes[1] = 4;
        Town().m_council.m_seats[1] = 255;
        MakeDialog();
    }
    void TearDown() override {
        DropDialog();
        TownDialogTest::TearDown();
    }
    void MakeDialog() {
        m_dialog = std::make_unique<CBathHouseDialog>();
        m_dialog->SetSize(425, 510, 0);
        m_dialog->LoadFromIni("./scripts/BuildingParchment.ini", 0);
    }
    // TearDown comes here as well and dereferences m_dialog, so a test that drops the dialog has
    // to build another before it ends.
    void DropDialog() {
        if (m_dialog->IsVisible())
            m_dialog->Close();
        m_dialog->ReleaseControls();
        m_dialog.reset();
    }
    // The price the dialog will draw next, without disturbing the generator.
    int32_t NextPrice(uint8_t seat) {
        // Working out the cost advances the generator. Putting the copy back lets the dialog draw
        // the same price, provided nothing else draws from g_UiRandom between this call and the
        // bribe.
        const CRandom saved = g_UiRandom;
        const int32_t price = Town().GetCouncillorBribeCost(m_player, seat);
        g_UiRandom = saved;
        return price;
    }
    void Bribe(int32_t amount) {
        // The first Tick lets the bribe button become enabled for the new amount; without it the
        // click would meet a disabled button. The second Tick acts on the click.
        m_dialog->AmountBox().SetValue(amount);
        m_dialog->Tick();
        Click(m_dialog->BribeButton());
        m_dialog->Tick();
    }

    std::unique_ptr<CBathHouseDialog> m_dialog;
};

TEST_F(BathHouseDialogTest, TheSetUpRecordsABathTenDaysAheadForATraderOnly) {
    // SetUp leaves the journal alone after building the dialog, so the command from the building
    // is still in it.
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], GameCommand(CMD_VISIT_BATH_HOUSE, m_player, kStart + 2560));
    // The command sets the last bath; the first bath then reads as a long-awaited one.
    Player().m_reserved = static_cast<int32_t>(kStart + 2560);
    // The last bath now lies 2560 ticks ahead, which makes the elapsed time negative; such a time
    // counts as a long one.
    m_dialog->Open();
    m_dialog->SelectPerson(0);
    EXPECT_EQ(m_dialog->BodyText(), "\\f1_A bath at last! After more than 3 weeks.");

    // Without a trader of the world nothing is posted.
    DropDialog();
    g_GameSession.m_currentPlayer = 200;
    // Closing the dialog with the bath chosen has posted a bath record. It is cleared here so it
    // cannot be taken for one from the new dialog.
    Posted();
    MakeDialog();
    EXPECT_TRUE(Posted().empty());
}

TEST_F(BathHouseDialogTest, BathTextsByTheTimeSinceTheLastBath) {
    // In ticks, with 256 to the day: below 0x600 = 1536 (6 days) the player is still wet, from
    // there to 0x15FF the bath is an ordinary one, and from 0x1600 = 5632 (22 days) it is long
    // awaited. Both sides of each limit are listed.
    const struct {
        int64_t since;
        const char* text;
    } cases[] = {
        {0x5FF, "\\f1_You are not really dry from your last bath."},
        {0x600, "\\f1_Such a bath always makes one feel good."},
        {0x6FF, "\\f1_Such a bath always makes one feel good."},
        {0x15FF, "\\f1_Such a bath always makes one feel good."},
        {0x1600, "\\f1_A bath at last! After more than 3 weeks."},
        {-300, "\\f1_A bath at last! After more than 3 weeks."},  // the last bath lies ahead
    };
    for (const auto& c : cases) {
        Player().m_reserved = static_cast<int32_t>(kStart - c.since);
        m_dialog->Open();
        m_dialog->SelectPerson(0);
        EXPECT_EQ(m_dialog->GetMode(), CBathHouseDialog::MODE_BATH);
        EXPECT_EQ(m_dialog->TitleText(), "Have a bath");
        EXPECT_EQ(m_dialog->BodyText(), c.text) << c.since;
        m_dialog->Close();
    }
}

TEST_F(BathHouseDialogTest, TheBathIsRecordedOnceAtTheChangeOfPersonOrAtClosing) {
    Posted();
    m_dialog->Open();
    m_dialog->SelectPerson(0);
    EXPECT_TRUE(Posted().empty());
    // The clock moves between choosing the bath and leaving it, which shows that the record
    // carries the time of leaving: kStart + 7, not kStart.
    g_World.m_tick = kStart + 7;
    m_dialog->Close();
    EXPECT_EQ(Posted(), std::vector<GameCommand>{GameCommand(CMD_VISIT_BATH_HOUSE, m_player, kStart + 7)});

    m_dialog->Open();
    m_dialog->SelectPerson(0);
    g_World.m_tick = kStart + 9;
    // Changing to another person ends the bath and posts it. The Close further down must then add
    // nothing, or one bath would be recorded twice.
    m_dialog->SelectPerson(2);
    EXPECT_EQ(Posted(), std::vector<GameCommand>{GameCommand(CMD_VISIT_BATH_HOUSE, m_player, kStart + 9)});
    // The dialog keeps the tick itself, since the posted command has not reached the player's
    // data.
    EXPECT_EQ(m_dialog->GetLastBathTick(), kStart + 9);
    m_dialog->Close();
    EXPECT_TRUE(Posted().empty());
}

TEST_F(BathHouseDialogTest, ARefusedBribeSilencesTheCouncillorUntilAnOpeningADayLater) {
    m_dialog->Open();
    // Person 2 sits in seat 1, hence the 1 passed to NextPrice and HasRefused below.
    m_dialog->SelectPerson(2);
    m_dialog->Tick();
    EXPECT_TRUE(m_dialog->AreBribeControlsShown());
    const int32_t price = NextPrice(1);
    Posted();
    Bribe(price - 500);
    // The refusal names the seat, the player and the town; the amount is posted as 0, unlike an
    // accepted bribe, which carries its sum.
    EXPECT_EQ(Posted(), std::vector<GameCommand>{GameCommand(CMD_BRIBE_REFUSED, 1, m_player, 0, kTown)});
    EXPECT_EQ(m_dialog->GetMode(), CBathHouseDialog::MODE_ANSWER);
    EXPECT_NE(m_dialog->BodyText().find("What am I supposed to do with this pittance?"), std::string::npos);
    EXPECT_FALSE(m_dialog->AreBribeControlsShown());

    // Choosing the person sets the text, but the bribe controls follow at the Tick, so the two
    // belong together.
    const auto talk = [&] {
        m_dialog->SelectPerson(2);
        m_dialog->Tick();
    };
    talk();
    EXPECT_EQ(m_dialog->BodyText(), "\\f1_\"Are you there again?! Let me have my bath in peace, please.\"");
    EXPECT_FALSE(m_dialog->AreBribeControlsShown());
    // The others still talk.
    m_dialog->SelectPerson(1);
    EXPECT_NE(m_dialog->BodyText().find("Greetings"), std::string::npos);

    // Reopened exactly a day later: still refused; more than a day after that opening: forgotten.
    m_dialog->Close();
    g_World.m_tick = kStart + 256;
    m_dialog->Open();
    talk();
    EXPECT_TRUE(m_dialog->HasRefused(1));
    m_dialog->Close();
    // The limit is strict: 256 ticks after the first opening the refusal still held, 257 ticks
    // after the second it is gone.
    g_World.m_tick = kStart + 256 + 257;
    m_dialog->Open();
    talk();
    EXPECT_FALSE(m_dialog->HasRefused(1));
    EXPECT_TRUE(m_dialog->AreBribeControlsShown());
}

TEST_F(BathHouseDialogTest, AcceptedBribesByTheirSize) {
    const struct {
        double factor;
        uint8_t answer;
        const char* words;
    } cases[] = {
        {1.0, CBathHouseDialog::ANSWER_ACCEPTED, "Aha, a bribe eh!"},
        {1.5, CBathHouseDialog::ANSWER_GLADLY, "Oh, that's a very enticing sum."},
    };
    for (const auto& c : cases) {
        m_dialog->Open();
        m_dialog->SelectPerson(2);
        m_dialog->Tick();
        // The price is asked for anew in each round, because the bribe before it has moved the
        // generator on.
        const int32_t price = NextPrice(1);
        const auto amount = static_cast<int32_t>(price * c.factor);
        Posted();
        Bribe(amount);
        EXPECT_EQ(Posted(), std::vector<GameCommand>{GameCommand(CMD_BRIBE_COUNCILLOR, 1, m_player,
                                                                 static_cast<uint32_t>(amount), kTown)});
        EXPECT_EQ(m_dialog->GetAnswer(), c.answer) << c.factor;
        EXPECT_NE(m_dialog->BodyText().find(c.words), std::string::npos);
        m_dialog->Close();
    }
}

TEST_F(BathHouseDialogTest, GreetingsByTheSeatHolder) {
    // A trader whose home is another town, so that seat 2 is held by neither the player nor the
    // town's own councillor.
    const uint16_t rival = g_World.AddTrader(2, 0, 0, 0);
    Town().m_council.m_seats[0] = static_cast<uint8_t>(m_player);
    Town().m_council.m_seats[2] = static_cast<uint8_t>(rival);
    m_dialog->Open();
    // Person 1 is the player's own seat 0, where there is nobody to bribe and the controls stay
    // hidden. Person 2 is the town's councillor from SetUp, person 3 the rival.
    const struct {
        int person;
        const char* words;
        bool controls;
    } cases[] = {
        {1, "So we meet again", false},
        {2, "Greetings", true},
        {3, "Ah! You're here as well", true},
    };
    for (const auto& c : cases) {
        m_dialog->SelectPerson(c.person);
        m_dialog->Tick();
        EXPECT_NE(m_dialog->BodyText().find(c.words), std::string::npos) << c.person;
        EXPECT_EQ(m_dialog->AreBribeControlsShown(), c.controls) << c.person;
    }
}

TEST_F(BathHouseDialogTest, PlusRisesBy500UpToTheMoneyAndTheBribeNeedsAnAmount) {
    // Not a multiple of 500, so the last step has to be cut: 1000 + 500 would be 1500, but the
    // amount stops at 1200.
    Player().m_money = 1200;
    m_dialog->Open();
    m_dialog->SelectPerson(2);
    m_dialog->Tick();
    EXPECT_FALSE(m_dialog->BribeButton().IsEnabled());
    EXPECT_FALSE(m_dialog->MinusButton().IsEnabled());
    std::vector<int32_t> values;
    // Held down: one step per repeat.
    CViperButton& plus = m_dialog->PlusButton();
    plus.OnMouseEnter(0);
    plus.OnMouse({}, kMouseLeftHeld);
    // The fourth round has nothing left to add and shows that holding the button at the limit
    // leaves the amount at 1200.
    for (int i = 0; i < 4; ++i) {
        FrameClock::Advance(400);  // past the start delay and every repeat delay
        m_dialog->Tick();
        values.push_back(m_dialog->AmountBox().GetNumber());
    }
    plus.OnMouse({}, kMouseLeftReleased);
    EXPECT_EQ(values, (std::vector<int32_t>{500, 1000, 1200, 1200}));
    m_dialog->Tick();
    EXPECT_FALSE(m_dialog->PlusButton().IsEnabled());
    EXPECT_TRUE(m_dialog->BribeButton().IsEnabled());
    // Money gone: the amount follows it down.
    Player().m_money = -50;
    // Two frames pass before the checks. The debt of 50 counts as no money at all: the amount ends
    // at 0, not at -50.
    m_dialog->Tick();
    m_dialog->Tick();
    EXPECT_EQ(m_dialog->AmountBox().GetNumber(), 0);
    EXPECT_FALSE(m_dialog->BribeButton().IsEnabled());
}

}  // namespace
