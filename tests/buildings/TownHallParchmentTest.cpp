// The town hall window on a small headless game: the local player in a town of his own, the
// window loaded with the shared template buttons, its pages chosen and ticked as the side page
// and the frame do. Commands are read from the session's journal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2DLib/TextPictures.h"
#include "buildings/TownHallParchment.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/Council.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

// ShownTown answers with a plain field, so a test moves the window to another town by writing that
// field before opening it.
class HallTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
    int ShownTown() const override { return town; }
    int town = 0;
};

// Looks for the part inside single paragraphs, so a phrase split over two of them is not found. An
// empty page mentions nothing, which also lets a negative check pass.
bool Mentions(const std::vector<TownHallParagraph>& texts, const std::string& part) {
    for (const TownHallParagraph& p : texts)
        if (p.text.find(part) != std::string::npos)
            return true;
    return false;
}

class TownHallParchmentTest : public WidgetTest {
protected:
    static constexpr uint8_t kTown = 6;
    static constexpr uint8_t kHome = 2;

    // Order matters: the world is reset before traders are added, and the button templates and
    // layout file exist before the window loads.
    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        // The towns' own merchants first, as in a game: players come after them.
        while (g_World.GetTraderCount() < kTownCount)
            g_World.AddTrader(static_cast<uint8_t>(g_World.GetTraderCount()), 1, 0, 0);
        // The loop above leaves at least kTownCount traders, so the player's number lies behind
        // those of the merchants.
        m_player = g_World.AddTrader(kHome, 0, 0, 0);
        g_GameSession.m_currentPlayer = m_player;
        g_GameSession.SetCommandJournal(true);
        // The harbour guard terms depend on the ships' weapon strength. With all of it at zero, a
        // test's own ships are the only armed ones.
        for (CShip& ship : g_Fleet.m_ships)
            ship.m_weaponStrength = 0;
        // Clears every notice, so a page shows just those a test enters with SetNotice.
        for (TownDeliveryOffer& offer : g_World.m_deliveryOffers)
            offer.Clear();
        m_view.town = kTown;
        Views().townView = &m_view;
        // The templates: 0 the step buttons, 3 the check buttons, 4 the wide ones, 5 close.
        std::string buttons;
        for (int n : {0, 3, 4, 5})
            buttons += "[Button" + std::to_string(n) +
                       "]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = 20 16\n";
        WriteFile("scripts/buttons.ini", buttons);
        for (int n : {0, 3, 4, 5})
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        WriteFile("scripts/BuildingParchment.ini", "[TextBox1]\nSize = 36 16\n");
        m_window = std::make_unique<CTownHallParchment>();
        m_window->SetSize(425, 510, 0);
        // A failed load ends SetUp here and gtest skips the test body, but TearDown still runs.
        // The window is therefore created before this check.
        ASSERT_TRUE(m_window->LoadFromIni("./scripts/BuildingParchment.ini", 0));
    }
    // The window closes, lets its controls go and is destroyed while the button templates and the
    // town view are still in place. A test may have closed the window or released its controls
    // already, so Close is conditional and ReleaseControls has to bear a second call.
    void TearDown() override {
        if (m_window->IsVisible())
            m_window->Close();
        m_window->ReleaseControls();
        m_window.reset();
        for (int n : {0, 3, 4, 5})
            g_SharedButtons[n].Reset();
        ResetViews();
        g_GameSession.SetCommandJournal(false);
        ResetSimulation();
        WidgetTest::TearDown();
    }

    CTrader& Me() { return *g_World.GetTrader(m_player); }
    // Opens the window only when it is hidden, then selects the page, ticks once and returns the
    // composed text. Calling it again for the page already shown starts that page over, which the
    // tests use to try again after a refusal.
    std::vector<TownHallParagraph> OpenAt(int page) {
        if (!m_window->IsVisible())
            m_window->Open();
        m_window->SetPage(page);
        m_window->Tick();
        return m_window->ComposePage();
    }
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        // Restarting the journal empties it, so the next call reports only later commands.
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    // Plays a whole press, held and then released. The tests tick the window after a click before
    // they look at its effect.
    static void Click(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        button.OnMouse({}, kMouseLeftReleased);
    }
    void SetNotice(int i, uint8_t town, uint8_t good, uint8_t amount, int32_t price, bool bonus) {
        TownDeliveryOffer& offer = g_World.m_deliveryOffers[i];
        offer.m_town = town;
        offer.m_good = good;
        offer.m_amount = amount;
        offer.m_price = price;
        offer.m_flag = bonus ? 1 : 0;
        // The 17 extra ticks put the due time inside day 40 rather than at its start, so the
        // accept test can see how the posted command treats the rest of the day.
        offer.m_dueTick = 40 * kTicksPerDay + 17;
    }
    // A ship of the player lying in the town, fit to lead a convoy, with the weapon strength.
    uint16_t AddShip(int32_t strength) {
        // Each ship takes the next captain number, starting from 0, so eight entries cover eight
        // ships in one test.
        if (g_Fleet.m_captains.size() < 8)
            g_Fleet.m_captains.resize(8);
        uint16_t index = 0;
        CShip* ship = g_Fleet.CreateShip(index, kTown, NEW_SHIP_IN_PORT);
        // An ASSERT is not possible here, as gtest allows it only in functions that return void.
        EXPECT_NE(ship, nullptr);
        ship->m_owner = static_cast<uint8_t>(m_player);
        ship->m_currentTown = kTown;
        ship->m_state = 0;
        ship->m_crew = 30;
        ship->m_maxHull = ship->m_hull = 1000;
        ship->m_weaponStrength = strength;
        ship->m_captain = m_nextCaptain++;
        // 0xFFFF marks a ship that belongs to no convoy.
        ship->m_convoy = 0xFFFF;
        // Puts the new ship at the head of the player's ship list. The old head has to be saved in
        // the ship before m_firstShip is overwritten, or the earlier ships drop out of the list.
        ship->m_nextOfOwner = Me().m_firstShip;
        Me().m_firstShip = index;
        return index;
    }

    HallTownView m_view;
    // Created anew in each SetUp; TearDown destroys it before the templates are reset.
    std::unique_ptr<CTownHallParchment> m_window;
    uint16_t m_player = 0;
    uint16_t m_nextCaptain = 0;
};

// ---- pure rules ----

TEST(TownHallRulesTest, DishOfTheDayByTownAndDay) {
    const struct {
        int town;
        uint32_t day;
        int dish;
    } cases[] = {
        {0, 0, 0},  {1, 0, 1},  {3, 5, 24}, {19, 40, 22}, {5, 31, 7},  // the days repeat every 31 days
        {5, 0, 7},  {5, 1, 13},                                        // the next day another dish
        {6, 1, 16},  // and on the same day another town another one
    };
    for (const auto& c : cases) {
        // The 100 extra ticks set the time inside the day: the dish may depend on the day, not on
        // the hour. Day 31 gives town 5 the same dish 7 as day 0.
        EXPECT_EQ(TownHallDishOfDay(c.town, c.day * kTicksPerDay + 100), c.dish)
            << c.town << " day " << c.day;
        EXPECT_NE(std::string(TownHallDishTitle(c.dish)), "");
    }
}

TEST(TownHallRulesTest, HarbourGuardTerms) {
    // Nothing armed: level 20, strength 9 + 57 + 1, pay population / 100 + 300.
    HarbourGuardTerms none = ComputeHarbourGuardTerms(0, 12345);
    EXPECT_EQ(none.level, 20);
    // Both cases fit 9 + (level - 2)² / 5.6 + 1 with the quotient cut to a whole number: 18² / 5.6
    // gives 57 here, and 32² / 5.6 gives 182 for level 34 below.
    EXPECT_EQ(none.required, 67);
    // The 300 is 10 x level 20 + 100. The population part is an integer division, 12345 / 100 =
    // 123, so the pay is 423.
    EXPECT_EQ(none.pay, 12345 / 100 + 300);
    // A mean of 200: level sqrt(191 x 5.6) + 2 = 34, strength 9 + 182 + 1.
    HarbourGuardTerms armed = ComputeHarbourGuardTerms(200, 3000);
    // The 191 in the root is the mean of 200 less 9; the root is 32.7 and is cut to 32 before the
    // 2 is added.
    EXPECT_EQ(armed.level, 34);
    EXPECT_EQ(armed.required, 192);
    EXPECT_EQ(armed.pay, 30 + 340 + 100);
}

TEST(TownHallRulesTest, MovingFeeIsCappedAndNeverNegative) {
    // The fee is 13.27 percent of the company value. For 20000000 that would be 2654000, so the
    // cap of 1000000 applies.
    EXPECT_EQ(MovingFee(100000), 13270);
    EXPECT_EQ(MovingFee(20000000), 1000000);
    // A company in debt pays nothing rather than being paid for its move.
    EXPECT_EQ(MovingFee(-500000), 0);
}

// Icon 32010 counts five votes and one last icon shows a remainder: 7 is 5 + 2 and ends in 32007,
// while 19 is 15 + 4 and ends in 32009. An election row stops at three icons, so 17 looks like 15;
// a motion row stops at four, so 21 and 250 look alike.
TEST(TownHallRulesTest, VoteIcons) {
    const struct {
        int count;
        bool election;
        const char* icons;
    } cases[] = {
        {0, true, ""},
        {3, true, "\\t32008_"},
        {7, false, "\\t32010_\\t32007_"},
        {15, true, "\\t32010_\\t32010_\\t32010_"},
        {17, true, "\\t32010_\\t32010_\\t32010_"},
        {19, false, "\\t32010_\\t32010_\\t32010_\\t32009_"},
        {21, false, "\\t32010_\\t32010_\\t32010_\\t32010_"},
        {250, false, "\\t32010_\\t32010_\\t32010_\\t32010_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoteIcons(c.count, c.election), c.icons)
            << c.count << (c.election ? " election" : " motion");
}

// ---- notices ----

TEST_F(TownHallParchmentTest, WithoutNoticesThePageEmptiesItself) {
    const std::vector<TownHallParagraph> texts = OpenAt(CTownHallParchment::PAGE_NOTICES);
    EXPECT_TRUE(texts.empty());
    // The window itself leaves the notices page when there is nothing to list, although the test
    // has just selected it.
    EXPECT_EQ(m_window->GetPage(), CTownHallParchment::PAGE_NONE);
    EXPECT_FALSE(m_window->AcceptButton().IsVisible());
}

TEST_F(TownHallParchmentTest, NoticeButtonsStepThroughTheNonEmptyNotices) {
    SetNotice(1, 3, GOOD_BEER, 20, 50, false);
    SetNotice(4, 8, GOOD_TIMBER, 10, 90, true);
    std::vector<TownHallParagraph> texts = OpenAt(CTownHallParchment::PAGE_NOTICES);
    EXPECT_EQ(m_window->GetCurrentNotice(), 1);
    EXPECT_TRUE(Mentions(texts, "Price guarantee for"));
    EXPECT_TRUE(m_window->NoticePlus().IsEnabled());
    std::vector<int> seen;
    // From notice 1, plus skips the empty slots to 4, plus again wraps round to 1, and minus wraps
    // backwards to 4.
    for (CViperButton* button :
         {&m_window->NoticePlus(), &m_window->NoticePlus(), &m_window->NoticeMinus()}) {
        Click(*button);
        m_window->Tick();
        seen.push_back(m_window->GetCurrentNotice());
    }
    EXPECT_EQ(seen, (std::vector<int>{4, 1, 4}));
    texts = m_window->ComposePage();
    EXPECT_TRUE(Mentions(texts, "Bonus for"));
    EXPECT_TRUE(Mentions(texts, "per \\L"));

    // One notice: both buttons are shown and disabled.
    g_World.m_deliveryOffers[1].Clear();
    // ComposePage also updates the buttons, so no tick is needed. Notice 4 is current and the only
    // one left, which leaves nothing to step to.
    m_window->ComposePage();
    EXPECT_TRUE(m_window->NoticeMinus().IsVisible());
    EXPECT_FALSE(m_window->NoticeMinus().IsEnabled());
    EXPECT_FALSE(m_window->NoticePlus().IsEnabled());
}

TEST_F(TownHallParchmentTest, AcceptingANoticeNeedsAFameOf20) {
    SetNotice(2, 9, GOOD_BEER, 20, 70, true);
    // One below the limit: the click posts nothing, and the page shows the refusal in place of the
    // accept button.
    Me().m_reputation = 19;
    OpenAt(CTownHallParchment::PAGE_NOTICES);
    Click(m_window->AcceptButton());
    m_window->Tick();
    EXPECT_TRUE(Posted().empty());
    std::vector<TownHallParagraph> texts = m_window->ComposePage();
    EXPECT_TRUE(Mentions(texts, "Order will not be granted"));
    EXPECT_FALSE(m_window->AcceptButton().IsVisible());

    Me().m_reputation = 20;
    // Selecting the page again clears the refusal and brings the accept button back.
    OpenAt(CTownHallParchment::PAGE_NOTICES);
    Click(m_window->AcceptButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    const GameCommand& cmd = posted[0];
    EXPECT_EQ(cmd.type, static_cast<uint32_t>(CMD_ACCEPT_DELIVERY));
    // The contact: slot (good + window town + amount) mod 4 of the notice town's four.
    const int slot = (GOOD_BEER + kTown + 20) % 4;
    const TownCouncil& contacts = g_Towns[9].m_council;
    // One byte each from the low end: notice town, good and the contact's two names. The names
    // come from the same slot of the first four and the next four entries of m_furtherNames.
    EXPECT_EQ(cmd.p1, 9u | (GOOD_BEER << 8) | (uint32_t{contacts.m_furtherNames[slot]} << 16) |
                          (uint32_t{contacts.m_furtherNames[4 + slot]} << 24));
    // The due tick 40 x kTicksPerDay + 17 is posted with its low byte filled to 0xFF, so the 17 no
    // longer shows.
    EXPECT_EQ(cmd.p2, (40u * kTicksPerDay) | 0xFFu);
    EXPECT_EQ(cmd.p3, 20u | (20u << 16));
    // The price fills the low 16 bits, the player follows from bit 16 and the bonus flag is bit
    // 24. The player number has to stay below 256 to keep clear of the flag.
    EXPECT_EQ(cmd.p4, 70u | (uint32_t{m_player} << 16) | (1u << 24));
    texts = m_window->ComposePage();
    EXPECT_TRUE(Mentions(texts, "Order accepted"));
    EXPECT_TRUE(Mentions(texts, "You will get the bonus"));
}

// ---- harbour guard ----

TEST_F(TownHallParchmentTest, WithNoArmedShipTheGuardNeedsStrength67) {
    g_Towns[kTown].m_population = 4200;
    // 0xFFFF means no ship guards the harbour, which leads to state 1, the town looking for one.
    g_Towns[kTown].m_harbourGuardShip = 0xFFFF;
    std::vector<TownHallParagraph> texts = OpenAt(CTownHallParchment::PAGE_OUTRIGGER);
    EXPECT_EQ(m_window->GetStrengthLevel(), 20);
    EXPECT_EQ(m_window->GetRequiredStrength(), 67);
    // 42 + 300 = 342, the pay for level 20 with this population.
    EXPECT_EQ(m_window->GetGuardPay(), 4200 / 100 + 300);
    EXPECT_EQ(m_window->GetGuardState(), 1);
    EXPECT_TRUE(Mentions(texts, "is looking for an outrigger"));
    // The rating enters the text by its id in the text picture table, not by an address.
    ASSERT_NE(m_window->GetRatingId(), 0u);
    EXPECT_TRUE(Mentions(texts, "\\h" + std::to_string(m_window->GetRatingId()) + "_"));
    EXPECT_TRUE(Mentions(texts, "You have no suitable ship"));
    EXPECT_TRUE(m_window->PostGuardButton().IsVisible());
    EXPECT_FALSE(m_window->PostGuardButton().IsEnabled());
}

TEST_F(TownHallParchmentTest, TheOwnGuardListsOnlyStrongerShipsAndPostsTheHire) {
    const uint16_t guard = AddShip(200);
    AddShip(150);
    const uint16_t stronger = AddShip(250);
    g_Towns[kTown].m_harbourGuardShip = guard;
    g_Towns[kTown].m_harbourGuardPay = 555;
    std::vector<TownHallParagraph> texts = OpenAt(CTownHallParchment::PAGE_OUTRIGGER);
    EXPECT_EQ(m_window->GetGuardState(), 2);
    // With the player's own ship on guard, a successor has to beat it by at least one: 200 + 1 =
    // 201. That rules out the ship of 150 and the guard itself and leaves only the one of 250.
    EXPECT_EQ(m_window->GetRequiredStrength(), 201);
    EXPECT_EQ(m_window->GetSuitableShips(), (std::vector<uint16_t>{stronger}));
    EXPECT_TRUE(Mentions(texts, "is 555"));
    EXPECT_TRUE(m_window->PostNewGuardButton().IsVisible());
    EXPECT_FALSE(m_window->PostGuardButton().IsVisible());
    // A single suitable ship leaves nothing to step to.
    EXPECT_FALSE(m_window->GuardPlus().IsEnabled());

    Click(m_window->PostNewGuardButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    // The pay is read back from the window, so this checks that the offer and the command agree
    // rather than a certain amount.
    EXPECT_EQ(posted[0], GameCommand(CMD_HIRE_HARBOUR_GUARD, kTown, stronger, m_window->GetGuardPay()));
}

// ---- move ----

TEST_F(TownHallParchmentTest, MovingHome) {
    // The home town itself: its text, no button.
    m_view.town = kHome;
    std::vector<TownHallParagraph> texts = OpenAt(CTownHallParchment::PAGE_MOVE);
    EXPECT_TRUE(Mentions(texts, "is already your hometown."));
    EXPECT_FALSE(m_window->MoveButton().IsVisible());
    // OpenAt does not reopen a visible window, so it is closed here to open afresh over the next
    // town.
    m_window->Close();

    // Another town with an office: the fee, and the move posted when the money covers it.
    m_view.town = kTown;
    // The cases below rely on the player's office in this town; without one the test ends here.
    ASSERT_NE(g_World.FindKontor(m_player, kTown, true), nullptr);
    Me().m_companyValue = 200000;
    Me().m_money = 30000;
    texts = OpenAt(CTownHallParchment::PAGE_MOVE);
    // 13.27 percent of 200000 is 26540, which the 30000 in hand covers.
    EXPECT_EQ(m_window->GetMovingFee(), 26540);
    EXPECT_TRUE(Mentions(texts, "26540"));
    ASSERT_TRUE(m_window->MoveButton().IsVisible());
    Click(m_window->MoveButton());
    m_window->Tick();
    std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], GameCommand(CMD_MOVE_HOME_TOWN, m_player, kTown, 26540));
    EXPECT_TRUE(Mentions(m_window->ComposePage(), "your new hometown"));

    // In debt: the fee is 0, not a payment to the player.
    Me().m_companyValue = -400000;
    texts = OpenAt(CTownHallParchment::PAGE_MOVE);
    EXPECT_EQ(m_window->GetMovingFee(), 0);
    Click(m_window->MoveButton());
    m_window->Tick();
    posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    // The parameter is compared as unsigned, where a negative fee would turn up as a huge amount.
    EXPECT_EQ(posted[0].p3, 0u);

    // Not enough money: nothing posted, the refusal shown.
    Me().m_companyValue = 200000;
    // The fee is 26540 again, far above the 100 in hand.
    Me().m_money = 100;
    OpenAt(CTownHallParchment::PAGE_MOVE);
    Click(m_window->MoveButton());
    m_window->Tick();
    EXPECT_TRUE(Posted().empty());
    EXPECT_TRUE(Mentions(m_window->ComposePage(), "You do not have enough gold"));
}

// ---- town info ----

TEST_F(TownHallParchmentTest, TheMayorIsNamedByHisOrHerSex) {
    g_Towns[kTown].m_council.m_mayor = 253;  // a built-in member
    EXPECT_TRUE(Mentions(OpenAt(CTownHallParchment::PAGE_TOWN_INFO), "Lord Mayor of"));
    // The same byte also holds a trader number, so the player can be made mayor and the title
    // follows m_male.
    g_Towns[kTown].m_council.m_mayor = static_cast<uint8_t>(m_player);
    Me().m_male = 0;
    // The page is composed anew without reopening the window, so a change of mayor or sex shows at
    // once.
    std::vector<TownHallParagraph> texts = m_window->ComposePage();
    EXPECT_TRUE(Mentions(texts, "Lord Mayoress of"));
    Me().m_male = 1;
    texts = m_window->ComposePage();
    EXPECT_TRUE(Mentions(texts, "Lord Mayor of"));
    // The title for a man is not part of the one for a woman, because of the " of" that follows
    // it. This line makes sure that both do not appear together.
    EXPECT_FALSE(Mentions(texts, "Mayoress"));
}

TEST_F(TownHallParchmentTest, CandidacyButtonsActAsRadioButtons) {
    // The stored candidacy decides which of the two buttons is ticked when the page opens.
    Me().SetElectionCandidate(1);
    OpenAt(CTownHallParchment::PAGE_TOWN_INFO);
    ASSERT_TRUE(m_window->YesButton().IsChecked());
    ASSERT_FALSE(m_window->NoButton().IsChecked());
    // "No" while "Yes" is ticked: "Yes" goes, p2 = 0.
    Click(m_window->NoButton());
    m_window->Tick();
    EXPECT_FALSE(m_window->YesButton().IsChecked());
    EXPECT_TRUE(m_window->NoButton().IsChecked());
    std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], GameCommand(CMD_STAND_FOR_ELECTION, m_player, 0));
    // Unticking the ticked one ticks it again and posts nothing.
    Click(m_window->NoButton());
    m_window->Tick();
    EXPECT_TRUE(m_window->NoButton().IsChecked());
    EXPECT_TRUE(Posted().empty());
}

// ---- conference room ----

class ConferenceRoomTest : public TownHallParchmentTest {
protected:
    void SetUp() override {
        TownHallParchmentTest::SetUp();
        // Early in day 100, so that an election 50 ticks later still falls on the same day.
        g_World.m_tick = 100 * kTicksPerDay + 10;
        // Rank 4 in the home town is the lowest that admits the player; the closed conference test
        // below lowers it to 3.
        Me().m_socialRank[kHome] = 4;
        // The election pages are tested in the alderman's town, not in kTown.
        m_view.town = g_World.m_aldermanTown;
    }
    // Writes an election event straight into its record: candidates from towns 1 to 4 with the
    // given votes already counted. The tick and the player's rank have to be set first, as SetUp
    // does. Fewer than four votes in the braces are filled up with zeros.
    EventRecord* ScheduleElection(const uint8_t (&votes)[4]) {
        EventRecord* r = g_EventQueue.Schedule(g_World.m_tick + 50, EREIGNIS_AELDERMANNWAHL);
        for (int i = 0; i < 4; ++i) {
            r->SetU8(kElectionTownsAt + i, static_cast<uint8_t>(i + 1));
            r->SetU8(kElectionCountedAt + i, votes[i]);
        }
        r->SetU8(kElectionMaskAt, 0xFF);
        return r;
    }
};

TEST_F(ConferenceRoomTest, EqualTopVotesNameTheFirstAfterTheElection) {
    // The second and third candidates tie at 9 votes, and the earlier one has to be named.
    ScheduleElection({3, 9, 9, 2});
    std::vector<TownHallParagraph> texts = OpenAt(CTownHallParchment::PAGE_CONFERENCE);
    ASSERT_TRUE(Mentions(texts, "Election of fleet commander"));
    // Nine votes are drawn as one icon for five and one for the remaining four.
    EXPECT_TRUE(Mentions(texts, "\\t32010_\\t32009_"));
    // The next day the conference is closed and the page reports what it last drew.
    g_World.m_tick += kTicksPerDay;
    // The window reports the votes it kept from the page composed during the election, so that
    // page has to come first.
    texts = m_window->ComposePage();
    EXPECT_TRUE(Mentions(texts, "conference is closed"));
    const CouncilCandidates candidates = ListAldermanCandidates();
    // Index 1 is the second candidate, the first of the two with 9 votes.
    const std::string second = g_NameGenerator.GetFamilyName(candidates.familyNames[1]);
    EXPECT_TRUE(Mentions(texts, second + " from"));
    EXPECT_TRUE(Mentions(texts, "by 9 votes"));
}

TEST_F(ConferenceRoomTest, AVoteIsPostedOnce) {
    ScheduleElection({0, 0, 0, 0});
    ASSERT_TRUE(g_EventQueue.CanLocalPlayerVote(g_World.m_tick));
    OpenAt(CTownHallParchment::PAGE_CONFERENCE);
    std::vector<TownHallParagraph> texts = m_window->ComposePage();
    EXPECT_TRUE(m_window->VoteButton().IsVisible());
    // The vote button is already shown but stays disabled until an option is chosen.
    EXPECT_FALSE(m_window->VoteButton().IsEnabled());
    // The option rows begin where the draw put them; pick the third candidate.
    m_window->Draw(0, {});
    const int32_t top = m_window->GetOptionRowsTop();
    // Rows are 16 high: 2 x 16 + 3 is 35 below the top, three pixels into the row with index 2.
    // The mouse moves onto the row before the release chooses it.
    m_window->OnMouse({m_window->GetPositionX() + 100, top + 2 * 16 + 3, 0}, kMouseMove);
    m_window->OnMouse({m_window->GetPositionX() + 100, top + 2 * 16 + 3, 0}, kMouseLeftReleased);
    EXPECT_EQ(m_window->GetChosenOption(), 2);
    m_window->ComposePage();
    ASSERT_TRUE(m_window->VoteButton().IsEnabled());
    Click(m_window->VoteButton());
    m_window->Tick();
    // The second click comes after the vote has been posted and has to add nothing to the journal.
    Click(m_window->VoteButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], GameCommand(CMD_LEAGUE_VOTE, m_player, 2));
    EXPECT_FALSE(m_window->VoteButton().IsVisible());
}

TEST_F(ConferenceRoomTest, BelowCouncillorTheConferenceIsClosed) {
    // The election is still 50 ticks ahead, so it is the rank alone that closes the conference.
    // The five votes do not reach the page, since this window has never shown the election.
    ScheduleElection({5, 0, 0, 0});
    Me().m_socialRank[kHome] = 3;
    const std::vector<TownHallParagraph> texts = OpenAt(CTownHallParchment::PAGE_CONFERENCE);
    EXPECT_TRUE(Mentions(texts, "conference is closed"));
    // Opened after the vote: the counters start at zero, as the page reports.
    EXPECT_TRUE(Mentions(texts, "0 to 0 votes"));
    EXPECT_FALSE(m_window->VoteButton().IsVisible());
}

TEST_F(TownHallParchmentTest, TheRatingPictureLeavesWithTheWindow) {
    OpenAt(CTownHallParchment::PAGE_OUTRIGGER);
    ASSERT_NE(m_window->GetRatingTexture(), nullptr);
    // The id is noted before closing, because the table has to be searched for it once the window
    // has dropped its picture.
    const uint32_t id = m_window->GetRatingId();
    m_window->Close();
    EXPECT_EQ(m_window->GetRatingTexture(), nullptr);
    EXPECT_EQ(FindTextPicture(id), nullptr);
    // Opened again it gets a picture of its own again.
    OpenAt(CTownHallParchment::PAGE_CELLAR);
    EXPECT_NE(m_window->GetRatingTexture(), nullptr);
    EXPECT_TRUE(Mentions(m_window->ComposePage(), "Especially recommended today"));
    // The game screen's teardown lets the controls go with the window still open: the picture
    // goes too.
    const uint32_t second = m_window->GetRatingId();
    // TearDown later closes this window and releases its controls once more.
    m_window->ReleaseControls();
    EXPECT_EQ(m_window->GetRatingTexture(), nullptr);
    EXPECT_EQ(FindTextPicture(second), nullptr);
}

}  // namespace
