// The guild window on a small headless game: the local player in the shown town, the window
// loaded from a small layout file with the shared template buttons, its pages chosen and ticked
// as the guild side page and the frame do. Commands are read from the session's journal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2DLib/SGLFont.h"
#include "buildings/GuildParchment.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameSettings.h"
#include "common/Views.h"
#include "dialogs/ExplorationTexture.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/TextureRecords.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/ExplorationMap.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

// Tests the guild window page by page: joining, members, convoys, trading centres, the auction
// hall and the registering of ships. The helpers write ships, convoys and auction records straight
// into the fleet and the event queue; the window reads these when a page is chosen or ticked and
// answers with commands in the journal. Nothing executes those commands, so several tests also
// check that the world is still unchanged. The last two tests leave the window aside and follow
// the exploration picture into a texture and onto the screen.
class GuildTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
    int ShownTown() const override { return town; }
    int town = 0;
};

class GuildParchmentTest : public WidgetTest {
protected:
    static constexpr uint8_t kTown = 4;

    void SetUp() override {
        WidgetTest::SetUp();
        // The hint font the lists measure their rows by, as the game's font 1.
        WriteFile("scripts/hintfont.ini", "[Font1]\nParams = 8 12 0\nFont = fonts/font.tga\nType = fixed\n");
        ASSERT_TRUE(g_Fonts[1].LoadFromIni("./scripts/hintfont.ini", 1));
        // Simulation and session are brought back to a fresh state before traders are added and
        // flags set; done later, this would wipe them.
        ResetSimulation();
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
        // The towns' own merchants first: the players count from index 20.
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        m_player = g_World.AddTrader(kTown, 0, 0, 0);
        // Tests rely on this numbering: trader t below kTownCount is the merchant of town t, and
        // the player is the first number after them.
        ASSERT_EQ(m_player, kTownCount);
        g_GameSession.m_currentPlayer = m_player;
        g_GameSession.SetCommandJournal(true);
        m_view.town = kTown;
        Views().townView = &m_view;
        std::string buttons;
        for (int n : {0, 1, 4, 5})
            buttons += "[Button" + std::to_string(n) +
                       "]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = 20 16\n";
        WriteFile("scripts/buttons.ini", buttons);
        // These template buttons are globals shared beyond this window. They are loaded before the
        // window is built and reset in TearDown, so that no other test finds them filled.
        for (int n : {0, 1, 4, 5})
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        WriteFile(
            "scripts/BuildingParchment.ini",
            "[Button1]\nMotion = -1\nDisable = -1\nNeutral = -1\nPressed = -1\nHover = -1\nSize = 20 16\n"
            "[TextBox4]\nSize = 60 20\nFont = 0\n"
            "[Gildeparchment]\nIDBack = 21000\nPergamentID = 32004\n");
        m_window = std::make_unique<CGuildParchment>();
        m_window->SetSize(425, 510, 0);
        ASSERT_TRUE(m_window->LoadFromIni("./scripts/BuildingParchment.ini", 0));
    }
    void TearDown() override {
        if (m_window->IsShown())
            m_window->Close();
        m_window->ReleaseControls();
        m_window.reset();
        for (int n : {0, 1, 4, 5})
            g_SharedButtons[n].Reset();
        // The view pointer leads into this fixture and must be cleared before the fixture is
        // destroyed.
        ResetViews();
        g_GameSession.SetCommandJournal(false);
        // The hot seat test changes the game type; putting the settings back keeps that from
        // reaching later tests.
        g_GameSettings = GameSettings{};
        ResetSimulation();
        WidgetTest::TearDown();
    }

    CTrader& Player() { return *g_World.GetTrader(m_player); }
    // Open alone leaves the window on no page, so the page has to be chosen after it. The Tick
    // then sets the state of the page's buttons.
    void OpenAt(int page) {
        m_window->Open();
        m_window->SetPage(page);
        m_window->Tick();
    }
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        // Done after the copying, so the commands are safe in the result whatever happens to the
        // old journal.
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    static void Click(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        button.OnMouse({}, kMouseLeftReleased);
    }
    // Membership is one bit per town in the mask, bit 4 for kTown. The bit is set directly, since
    // a posted join command would not be carried out here.
    uint16_t AddMember() {
        const uint16_t t = g_World.AddTrader(kTown, 0, 0, 0);
        g_World.GetTrader(t)->m_guildMask |= 1u << kTown;
        return t;
    }
    // A public convoy of the player in port (state 0) or at sea, sailing in `ticks`.
    uint16_t AddConvoy(uint16_t state, uint16_t ticks) {
        // Taken before the push_back, when the size is still the index the new convoy will get.
        const uint16_t index = static_cast<uint16_t>(g_Fleet.m_convoys.size());
        CConvoy c;
        c.m_owner = static_cast<uint8_t>(m_player);
        c.m_state = state;
        c.m_timer = ticks;
        c.m_next = kNone16;
        g_Fleet.m_convoys.push_back(c);
        // Appended at the end of the list, so the list order is the order of creation.
        uint16_t* link = &g_Fleet.m_convoyListHead;
        // Follows the links to the one that ends the list and hangs the new convoy there; for an
        // empty list that is the head itself. The pointer leads into the vector, so it must be
        // taken after push_back, which may move the elements.
        while (*link != kNone16)
            link = &g_Fleet.m_convoys[*link].m_next;
        *link = index;
        return index;
    }
    uint16_t AddShipInPort(uint8_t cls = 2) {
        uint16_t index = 0;
        CShip* ship = g_Fleet.CreateShip(index, kTown, NEW_SHIP_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = static_cast<uint8_t>(m_player);
        ship->m_class = cls;
        ship->m_currentTown = kTown;
        ship->m_state = 0;
        ship->m_convoy = kNone16;
        // The new ship goes to the front of the owner's list, so the newest comes first. The old
        // head has to be saved in the ship before it is overwritten.
        ship->m_nextOfOwner = Player().m_firstShip;
        Player().m_firstShip = index;
        return index;
    }
    // A running auction record of the town in the state, with the ships in its slots.
    EventRecord* StartAuction(uint8_t state, std::vector<uint16_t> ships, uint16_t price = 5000,
                              uint16_t step = 200) {
        // Ten ticks ahead, so the record is pending and not yet due; no test here moves the clock
        // on afterwards.
        EventRecord* r = g_EventQueue.Schedule(g_World.GetTick() + 10, EREIGNIS_VERSTEIGERUNG);
        EXPECT_NE(r, nullptr);
        // The lots are 16-bit slots side by side, and those without a ship get kNone16. One ship
        // therefore fills slot 0 and leaves the rest marked empty; ships beyond kAuctionLots are
        // left out.
        for (int s = 0; s < kAuctionLots; ++s)
            r->SetU16(kAuctionLotAt + 2 * s, s < static_cast<int>(ships.size()) ? ships[s] : kNone16);
        r->SetU16(kAuctionPriceAt, price);
        r->SetU16(kAuctionStepAt, step);
        r->SetU8(kAuctionStateAt, state);
        r->SetU8(kAuctionTownAt, kTown);
        // The town's own merchant has the same number as the town, so the auction starts with a
        // highest bidder who is not the player.
        r->SetU8(kAuctionBidderAt, kTown);
        // The town points to its auction by the record's index, the same number that the bid
        // commands carry.
        g_Towns[kTown].m_auctionRecord = g_EventQueue.IndexOf(r);
        return r;
    }

    GuildTownView m_view;
    std::unique_ptr<CGuildParchment> m_window;
    uint16_t m_player = 0;
};

TEST_F(GuildParchmentTest, FeeByHomeTownStandingAndCompanyValue) {
    // The standing counts in whole steps of 3000 and without its sign: -2.7 gives two, 30000 - 2 *
    // 3000 = 24000, while 9 steps would leave 3000 and are held at 15000. The company value adds
    // 50 per full 500: 100499 / 500 = 200, so 10000 on top. For 50000000 the charge would be
    // 5000000 and is cut to 60000.
    const struct {
        const char* name;
        int town;
        float standingB;
        int32_t value;
        int32_t fee;
    } cases[] = {
        {"home town", kTown, 0.0f, 0, 20000},
        {"another town", kTown + 1, 0.0f, 0, 30000},
        {"standing of -2.7 takes two steps off", kTown + 1, -2.7f, 0, 24000},
        {"the standing's discount stops at 15000", kTown + 1, 9.0f, 0, 15000},
        {"50 a full 500 of company value", kTown, 0.0f, 100499, 20000 + 50 * 200},
        {"the value's charge stops at 60000", kTown, 0.0f, 50000000, 80000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player().m_standingB[c.town] = c.standingB;
        Player().m_companyValue = c.value;
        EXPECT_EQ(GuildFeeForLocalPlayer(c.town), c.fee);
        // The standing is kept per town, so it is cleared here; the company value needs no such
        // step because each case overwrites it.
        Player().m_standingB[c.town] = 0.0f;
    }
    // 200 is no trader's number, so neither standing nor company value can be looked up and a flat
    // fee comes back.
    g_GameSession.m_currentPlayer = 200;
    EXPECT_EQ(GuildFeeForLocalPlayer(kTown), 10000) << "a player who is no trader of the world";
}

TEST_F(GuildParchmentTest, JoinPostsTheFeeAndWelcomes) {
    // One coin below the fee of 20000, to catch a comparison that lets the player in too early.
    Player().m_money = 19999;
    OpenAt(CGuildParchment::PAGE_JOIN);
    EXPECT_EQ(m_window->GetFee(), 20000);
    EXPECT_FALSE(m_window->JoinButton().IsEnabled()) << "the money is below the fee";
    Player().m_money = 20000;
    m_window->Tick();
    ASSERT_TRUE(m_window->JoinButton().IsEnabled());
    Click(m_window->JoinButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    // The fee travels in the command with player and town; the money itself is not touched by the
    // window.
    EXPECT_EQ(posted[0], GameCommand(CMD_JOIN_GUILD, m_player, kTown, 20000));
    EXPECT_EQ(m_window->GetPage(), CGuildParchment::PAGE_WELCOME);
    EXPECT_EQ(Player().m_guildMask, 0u) << "nothing joined before the command step";
}

TEST_F(GuildParchmentTest, OpensOnNoPageAndIgnoresSwitchesBetweenHighPages) {
    m_window->Open();
    EXPECT_TRUE(m_window->IsShown());
    EXPECT_EQ(m_window->GetPage(), CGuildParchment::PAGE_NONE);
    // There is nothing to compare: drawing without a page just has to return.
    m_window->Draw(0, {});
    m_window->SetPage(CGuildParchment::PAGE_ENDED);
    EXPECT_EQ(m_window->GetPage(), CGuildParchment::PAGE_NONE) << "255 to 6: both above 5";
    // Members is a low page, so the switch from there to the welcome page goes through. The ended
    // page then comes from another high page and is ignored like the first attempt. Moving between
    // two high pages takes a low one in between.
    m_window->SetPage(CGuildParchment::PAGE_MEMBERS);
    m_window->SetPage(CGuildParchment::PAGE_WELCOME);
    EXPECT_EQ(m_window->GetPage(), CGuildParchment::PAGE_WELCOME);
    m_window->SetPage(CGuildParchment::PAGE_ENDED);
    EXPECT_EQ(m_window->GetPage(), CGuildParchment::PAGE_WELCOME);
}

TEST_F(GuildParchmentTest, ConvoysInPortFirstByTimeThenAtSeaAndTheBarFromSix) {
    // States 0 and 1 both count as in port and are sorted by timer: 100, 100, 900, with the equal
    // ones in order of creation. The convoys in state 13 follow in list order, although their
    // timer of 0 would put them first in a sort by time alone.
    const uint16_t late = AddConvoy(0, 900);
    const uint16_t sea1 = AddConvoy(13, 0);
    const uint16_t early = AddConvoy(1, 100);
    const uint16_t sea2 = AddConvoy(13, 0);
    const uint16_t tie = AddConvoy(0, 100);
    OpenAt(CGuildParchment::PAGE_CONVOYS);
    EXPECT_EQ(m_window->Convoys(), (std::vector<uint16_t>{early, tie, late, sea1, sea2}));
    EXPECT_FALSE(m_window->ConvoyScroller().GetScrollbar().IsVisible()) << "five convoys";
    AddConvoy(13, 0);
    // Choosing the page that is already shown reads the convoys again; this is how the sixth gets
    // into the list.
    m_window->SetPage(CGuildParchment::PAGE_CONVOYS);
    EXPECT_EQ(m_window->Convoys().size(), 6u);
    EXPECT_TRUE(m_window->ConvoyScroller().GetScrollbar().IsVisible()) << "six convoys";
}

TEST_F(GuildParchmentTest, MemberArrowsWrapAndOneMemberDisablesThem) {
    Player().m_guildMask = 1u << kTown;
    OpenAt(CGuildParchment::PAGE_MEMBERS);
    ASSERT_EQ(m_window->Members().size(), 1u);
    EXPECT_FALSE(m_window->MemberPrev().IsEnabled());
    EXPECT_FALSE(m_window->MemberNext().IsEnabled());

    AddMember();
    const uint16_t third = AddMember();
    // The assignment replaces the whole mask, so the bit for kTown that AddMember has set is gone
    // and this trader must not be listed.
    g_World.GetTrader(AddMember())->m_guildMask = 1u << (kTown + 1);  // another town's guild
    // The member list is gathered when the page is chosen, so it has to be chosen again to include
    // the new ones.
    m_window->SetPage(CGuildParchment::PAGE_MEMBERS);
    m_window->Tick();
    ASSERT_EQ(m_window->Members().size(), 3u);
    EXPECT_TRUE(m_window->MemberPrev().IsEnabled());
    // One back from the first of three is the last, index 2; Next from there returns to 0. The
    // members stand in the order of their trader numbers, which makes the last one added to this
    // guild the third.
    Click(m_window->MemberPrev());
    m_window->Tick();
    EXPECT_EQ(m_window->ShownMember(), 2);
    EXPECT_EQ(m_window->Members()[2].trader, third);
    Click(m_window->MemberNext());
    m_window->Tick();
    EXPECT_EQ(m_window->ShownMember(), 0);
}

// The shown member's paragraphs: the age in whole years of 93440 ticks, the marriage line.
TEST_F(GuildParchmentTest, TheMemberPageCountsWholeYears) {
    Player().m_guildMask = 1u << kTown;
    // Five years in, so that both birth ticks below stay positive after the subtraction.
    g_World.m_tick = 5 * 93440;
    Player().m_male = 1;
    Player().m_spouseTown = 255;
    // One tick short of a year gives 0 and exactly 93440 ticks give 1: the age is rounded down.
    const struct {
        uint32_t born;
        const char* age;
    } cases[] = {{g_World.m_tick - 93439, "\\f1_Age: 0 years"},
                 {g_World.m_tick - 93440, "\\f1_Age: 1 years"}};
    for (const auto& c : cases) {
        // The birth tick is changed while the window is closed, and each case opens it afresh so
        // that the lines are made from the new value.
        Player().m_birthTick = c.born;
        OpenAt(CGuildParchment::PAGE_MEMBERS);
        const std::vector<std::string> lines = m_window->MemberLines();
        ASSERT_EQ(lines.size(), 6u);
        EXPECT_EQ(lines[2], c.age);
        EXPECT_EQ(lines[3], "\\f1_not married");
        m_window->Close();
    }
}

TEST_F(GuildParchmentTest, ATradingCentreIsHoveredWithinFifteenPixels) {
    // The destination is made one the player has found before the page is chosen. The others keep
    // their reset state, which the last check of this test uses.
    CExpeditionDestination& d = g_World.m_destinations[0];
    d.m_id = 5;
    d.m_discoveryTick = 0;
    d.m_discoverer = static_cast<uint8_t>(m_player);
    Player().m_exploration.m_flags |= 1;
    OpenAt(CGuildParchment::PAGE_CENTRES);
    const CGuildParchment::TradingCentre& c = m_window->Centre(0);
    ASSERT_TRUE(c.shown);
    Point3 at{};
    m_window->GetPosition(&at);
    // The map is 400 pixels wide and centred in the window's 425: 25 / 2 = 12 pixels in, and 100
    // down. The centre's coordinates count from this corner.
    const int32_t left = at.x + (425 - 400) / 2, top = at.y + 100;
    // The limit is exclusive: 15 pixels to the side no longer hit the centre, 14 do.
    m_window->OnMouse({left + c.x + 15, top + c.y, 0}, 0);
    EXPECT_EQ(m_window->HoveredCentre(), -1) << "15 pixels away";
    m_window->OnMouse({left + c.x + 14, top + c.y, 0}, 0);
    EXPECT_EQ(m_window->HoveredCentre(), 0) << "14 pixels away";
    EXPECT_FALSE(m_window->Centre(1).shown) << "an undiscovered destination";
}

// ---- auctions ----

TEST(GuildAuctionText, OfferSentence) {
    // The counts run from snaikka up to holk, while the sentence goes from the largest class down
    // and skips the zeros. A single ship is written as a word and several as a number, with "and"
    // before the last entry.
    const struct {
        uint8_t counts[4];
        const char* text;
    } cases[] = {
        {{0, 0, 2, 1}, "\\f1_Offered will be one holk and 2 cogs."},
        {{2, 0, 0, 0}, "\\f1_Offered will be 2 snaikkas."},
        {{1, 1, 0, 1}, "\\f1_Offered will be one holk, one crayer and one snaikka."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AuctionOfferSentence(c.counts), c.text);
}

TEST(GuildAuctionText, ConditionWords) {
    // Each word holds from its lower limit up: 40 begins "bad", 60 "need of repair" and 90
    // "undamaged". Where "good" begins is not pinned down here beyond lying above 60 and no later
    // than 89.
    const struct {
        int32_t percent;
        const char* word;
    } cases[] = {{39, "catastrophic"}, {40, "bad"},       {59, "bad"},       {60, "need of repair"},
                 {89, "good"},         {90, "undamaged"}, {100, "undamaged"}};
    for (const auto& c : cases)
        EXPECT_STREQ(ConditionWord(c.percent), c.word) << c.percent;
}

TEST_F(GuildParchmentTest, LiveHallOffersOnlyWhatThePlayerMayBid) {
    const uint16_t ship = AddShipInPort();
    EventRecord* r = StartAuction(5, {ship}, 5000, 200);
    // Exactly the present bid plus one step, 5000 + 200, so the button is just allowed.
    Player().m_money = 5200;
    OpenAt(CGuildParchment::PAGE_HALL);
    m_window->Tick();
    EXPECT_TRUE(m_window->OfferButton().IsVisible());
    EXPECT_EQ(m_window->OfferButton().GetText(), "Offer 200 more gold");
    ASSERT_TRUE(m_window->OfferButton().IsEnabled());
    Click(m_window->OfferButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    // The bid is sent as the new total, 5200, not as the step of 200, along with the index of the
    // auction's record.
    EXPECT_EQ(posted[0], GameCommand(CMD_BID_AT_AUCTION, m_player, g_Towns[kTown].m_auctionRecord, 5200));

    Player().m_money = 5199;
    m_window->Tick();
    EXPECT_FALSE(m_window->OfferButton().IsEnabled()) << "bid and step above the money";
    Player().m_money = 9000;
    // The record is changed directly, as another bid would change it. With 9000 in the purse,
    // money cannot be the reason for the disabled button.
    r->SetU8(kAuctionBidderAt, static_cast<uint8_t>(m_player));
    m_window->Tick();
    EXPECT_FALSE(m_window->OfferButton().IsEnabled()) << "already the highest bidder";
}

TEST_F(GuildParchmentTest, HotSeatHallBrowsesShipsAndPostsItsMaximumBid) {
    // The game type is set before the window opens; it changes the hall from raising a running bid
    // to entering a maximum for each ship.
    g_GameSettings.m_gameType = GameSettings::kHotSeat;
    const uint16_t a = AddShipInPort(), b = AddShipInPort(), c = AddShipInPort();
    StartAuction(4, {a, b, c});
    Player().m_money = 20000;
    OpenAt(CGuildParchment::PAGE_HALL);
    m_window->Tick();
    EXPECT_TRUE(m_window->HallPrev().IsVisible());
    m_window->BidBox().SetValue(1500);
    // The arrow wraps from ship 0 to 2. The 1500 was entered for the ship being left, so it must
    // fall back to 0 and not become a bid for another one.
    Click(m_window->HallPrev());
    m_window->Tick();
    EXPECT_EQ(m_window->HallShip(), 2) << "from the first to the third";
    EXPECT_EQ(m_window->BidBox().GetNumber(), 0);

    Click(m_window->BidPlus());
    m_window->Tick();
    EXPECT_EQ(m_window->BidBox().GetNumber(), 500);
    // One more frame before the offer button is checked, now that the amount is no longer 0.
    m_window->Tick();
    ASSERT_TRUE(m_window->OfferButton().IsEnabled());
    Click(m_window->OfferButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u) << "posted, never executed on this machine alone";
    // The command names the ship itself, c, and not its place in the hall, so it stays valid
    // whichever lot was shown.
    EXPECT_EQ(posted[0],
              GameCommand(CMD_AUCTION_FOLLOW_UP, 500, g_Towns[kTown].m_auctionRecord, c, m_player));
    uint32_t limit = 0;
    EXPECT_EQ(g_EventQueue.FindAuctionBid(static_cast<uint8_t>(m_player), kTown, c, &limit), kNone16)
        << "no bid record before the command step";
}

TEST_F(GuildParchmentTest, AnAuctionEndingElsewhereClosesTheOpenHall) {
    StartAuction(5, {AddShipInPort()});
    OpenAt(CGuildParchment::PAGE_HALL);
    // The auction that ends belongs to another town than the one shown, and the open hall is
    // closed all the same. No Tick follows, so EndAuction itself has to switch the page and hide
    // the button.
    m_window->EndAuction(kTown + 3);
    EXPECT_EQ(m_window->GetPage(), CGuildParchment::PAGE_ENDED);
    EXPECT_FALSE(m_window->OfferButton().IsVisible());
}

TEST_F(GuildParchmentTest, OneOwnShipDisablesTheShipButtonsAndRegisteringPostsIt) {
    Player().m_guildMask = 1u << kTown;
    const uint16_t ship = AddShipInPort();
    OpenAt(CGuildParchment::PAGE_AUCTIONS);
    m_window->Tick();
    EXPECT_EQ(m_window->OwnShips(), (std::vector<uint16_t>{ship}));
    EXPECT_TRUE(m_window->RegisterButton().IsVisible());
    EXPECT_FALSE(m_window->ShipMinus().IsEnabled());
    EXPECT_FALSE(m_window->ShipPlus().IsEnabled());
    // The new ship is picked up by a Tick alone, whereas the convoy and member tests choose their
    // page again to see additions.
    AddShipInPort();
    m_window->Tick();
    EXPECT_TRUE(m_window->ShipPlus().IsEnabled());

    Click(m_window->RegisterButton());
    m_window->Tick();
    const std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    // The type is compared alone; the ship named in p1 is used below to ask about its auction.
    EXPECT_EQ(posted[0].type, uint32_t(CMD_START_SHIP_AUCTION));
    EXPECT_FALSE(m_window->RegisterButton().IsVisible());
    // begin starts at 0 so that the -1 expected below must have been written by the call.
    int32_t price = 0, begin = 0;
    g_EventQueue.GetShipAuctionInfo(posted[0].p1, &price, &begin);
    EXPECT_EQ(begin, -1) << "the ship goes up only at the command step";
}

TEST_F(GuildParchmentTest, TheResultLogKeepsTheFourNewestSales) {
    m_window->BeginAuction();
    // Ships 0 to 4 are sold in turn and the log holds four, so ship 0 drops out. The sales are
    // read from the oldest to the newest: entry 0 is ship 1, entry 3 is ship 4.
    for (int i = 0; i < 5; ++i)
        m_window->AddAuctionBid(static_cast<uint8_t>(20 + i), static_cast<uint16_t>(i), 1000u + i);
    ASSERT_EQ(m_window->SaleCount(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(m_window->GetSale(k).ship, k + 1);
    // A new auction starts with an empty log; results of the one before must not show in it.
    m_window->BeginAuction();
    EXPECT_EQ(m_window->SaleCount(), 0);
}

}  // namespace

namespace {

// The picture's bytes and palette become an 8-bit texture: the pixels row by row, each palette
// entry one ARGB word from its blue, green, red and alpha bytes.
TEST_F(GuildParchmentTest, TheExplorationPictureBecomesAPalettizedTexture) {
    // Static because the pixels alone take 400 * 150 = 60000 bytes, a lot to put on the stack.
    static ExplorationPicture picture;
    // The factor 3 makes rows and columns differ, so swapped axes or a wrong row length would
    // show. Values wrap at 256: the pixel at (399, 0) is 399 - 256 = 143.
    for (int y = 0; y < ExplorationPicture::kHeight; ++y)
        for (int x = 0; x < ExplorationPicture::kWidth; ++x)
            picture.pixels[y][x] = static_cast<uint8_t>(x + 3 * y);
    // 10, 20 and 30 are 0x0A, 0x14 and 0x1E. With red above green above blue and the alpha on top,
    // entry 200 = 0xC8 becomes 0xC81E140A.
    for (int j = 0; j < 256; ++j) {
        picture.palette[j][0] = 10;
        picture.palette[j][1] = 20;
        picture.palette[j][2] = 30;
        picture.palette[j][3] = static_cast<uint8_t>(j);
    }
    CMemoryTexture* texture = CreateExplorationTexture(picture);
    ASSERT_NE(texture, nullptr);
    TextureLockRecord lock{};
    // Pixels and palette can be read between lock and unlock; the pointers in the record must not
    // be used after dod_UnlockTexture.
    ASSERT_TRUE(dod_LockTexture(reinterpret_cast<intptr_t>(texture), &lock, 1));
    ASSERT_NE(lock.palette, nullptr);
    EXPECT_EQ(lock.width, 400);
    EXPECT_EQ(lock.height, 150);
    const auto* pixels = static_cast<const uint8_t*>(lock.pixels);
    // The samples include both ends of the first row and a point in the last one. Rows are stepped
    // by the pitch, which may be larger than the width of 400.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{399, 0}, std::pair{17, 149}, std::pair{250, 77}})
        EXPECT_EQ(pixels[size_t(y) * size_t(lock.pitch) + size_t(x)], uint8_t(x + 3 * y)) << x << "," << y;
    EXPECT_EQ(lock.palette[0], 0x001E140Au);
    EXPECT_EQ(lock.palette[200], 0xC81E140Au);
    dod_UnlockTexture(reinterpret_cast<intptr_t>(texture));
    // The caller owns the created texture and has to free it.
    dod_FreeMemoryTexture(texture);
}

}  // namespace

namespace {

// Drawn over the map, the fog's density is each palette entry's alpha: a cleared cell shows the
// picture beneath as it is, a fogged one (200) mostly the fog's grey.
TEST_F(GuildParchmentTest, TheExplorationPictureBlendsItsFogOverWhatLiesBeneath) {
    static ExplorationPicture picture;
    // The left half uses palette entry 0 and the right half entry 200. As the alpha equals the
    // entry's index, the left is fully clear and the right covers 200/255: over white that gives
    // (255 * 55 + 50 * 200) / 255 = 94, or 0x5E.
    for (int y = 0; y < ExplorationPicture::kHeight; ++y)
        for (int x = 0; x < ExplorationPicture::kWidth; ++x)
            picture.pixels[y][x] = x < 200 ? 0 : 200;
    for (int j = 0; j < 256; ++j) {
        picture.palette[j][0] = picture.palette[j][1] = picture.palette[j][2] = 50;
        picture.palette[j][3] = static_cast<uint8_t>(j);
    }
    CMemoryTexture* texture = CreateExplorationTexture(picture);
    ASSERT_NE(texture, nullptr);
    dod_SetRenderDest(-1);
    dod_ResetClipper();
    // The clip area is set to the whole screen after the reset, so neither the white fill nor the
    // picture is cut off.
    dod_AddClipRect_4i(0, 0, 640, 480);
    dod_SetConstantColor(0xFFFFFFFFu);
    // A known white ground is needed, since the expected colours depend on what lies under the
    // fog.
    dod_FillSolidRect(0, 0, 640, 480);
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(texture));
    // The picture is placed 10 pixels in and down, so its halves meet at x = 210; the two pixels
    // tested, at x = 60 and x = 360, lie well inside either half.
    dod_DrawBitmapRect(0, 0, 10, 10, ExplorationPicture::kWidth, ExplorationPicture::kHeight);
    dod_SetRenderSource(oldSource);
    dod_SetRenderSource(-1);
    dod_SetRenderDest(-3);
    dod_Blt_RC(0);
    dod_SetRenderDest(-1);
    dod_SwapBuffer(2);
    // Freed after the drawing is done and the texture is no longer the render source.
    dod_FreeMemoryTexture(texture);
    // Alpha 0 must leave the white as it was, without a trace of the entry's grey of 50.
    EXPECT_TRUE(PixelIs(60, 60, 0xFFFFFF)) << std::hex << Pixel(60, 60);
    // 55/255 of the white and 200/255 of the grey.
    EXPECT_TRUE(PixelIs(360, 60, 0x5E5E5E)) << std::hex << Pixel(360, 60);
}

}  // namespace
