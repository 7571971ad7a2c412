// The guild window and the lender dialog drawn from the game folder's data on an 800 x 600
// screen over the animation panel, with a small world: a player who is a guild member with ships
// in port, public convoys, members, a discovered trading centre, a running auction, loan offers
// and requests, own loans, granted loans and share offers. Each page goes to
// build/shots/windows/guild-<page>.png or lender-<mode>.png for review.
#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "ShotScreen.h"
#include "buildings/GuildParchment.h"
#include "buildings/LenderDialog.h"
#include "common/GameSettings.h"
#include "common/Views.h"
#include "drawables/DrawFixture.h"
#include "files/IniCache.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "gamescreen/AnimationPanel.h"
#include "platform/InputScript.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/ExplorationMap.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Builds one small world by hand and photographs the guild window and the lender dialog page by
// page; apart from loading and one check of a trading centre, the result is judged by eye. The
// fixture loads the graphics data first, then fills the global world, fleet and event queue, and
// creates the two windows last. Each shot sets a page or mode, ticks the window so that it can
// bring itself up to date, and draws panel, window and controls from back to front. Traders, ships
// and convoys refer to each other by index, so the order of creation matters.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Shared by the town view and the world's records: the windows show this town, so its ships, loans
// and auction have to be filed under the same number.
constexpr uint8_t kTown = 2;

class GuildTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
    int ShownTown() const override { return kTown; }
};

class GuildLenderShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shots::StartScreen(m_window, "guild window test"));
        for (int32_t id : {16014, 16030, 16031})
            ASSERT_TRUE(g_TextureRegistry.AddTexture("./scripts/tex_gen.ini", id)) << id;
        // Takes the sign textures out of the registry, so it has to follow the AddTexture calls
        // above.
        SetSignTexturesFromRegistry();
        ASSERT_TRUE(CParchmentBase::LoadTextures());
        // Texture list 16000 of parchment.ini, which every game loads before the windows.
        ASSERT_TRUE(g_TextureRegistry.LoadList("./scripts/parchment.ini", 16000));
        ASSERT_TRUE(g_TextureRegistry.LoadList("./scripts/BuildingParchment.ini", 32000));
        for (int32_t n = 0; n < kSharedButtonCount; ++n)
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        m_panel = std::make_unique<CAnimationPanel>();
        ASSERT_TRUE(m_panel->LoadFromIni("./scripts/animation.ini", 0));
        m_panel->SetSize(451, 537, 0);
        // The global is a bare pointer to the fixture's panel. TearDown sets it to null before the
        // panel is destroyed, and closes the two windows before that.
        g_AnimationPanel = m_panel.get();
        Views().townView = &m_view;

        ResetSimulation();
        g_NameGenerator.LoadFromIni();
        g_World.Reset(0);
        g_World.SetDate(0, 1402);
        // With 256 ticks to a day this moves the clock on by 100 days and about half a day, which
        // leaves room for events dated in the past, such as the discovery 30 days ago.
        g_World.m_tick += 100 * 256 + 130;
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        m_player = MakeTrader("Jorin", "Tallowmere", 1, kTown);
        g_GameSession.m_currentPlayer = m_player;
        MakeWorld();

        m_guild = std::make_unique<CGuildParchment>();
        m_guild->SetSize(425, 510, 0);
        ASSERT_TRUE(m_guild->LoadFromIni("./scripts/BuildingParchment.ini", 0));
        m_lender = std::make_unique<CLenderDialog>();
        m_lender->SetSize(425, 510, 0);
        ASSERT_TRUE(m_lender->LoadFromIni("./scripts/BuildingParchment.ini", 0));
    }
    void TearDown() override {
        m_guild->Close();
        m_guild->ReleaseControls();
        m_guild.reset();
        m_lender->Close();
        m_lender->ReleaseControls();
        m_lender.reset();
        g_AnimationPanel = nullptr;
        m_panel.reset();
        for (CViperButton& button : g_SharedButtons)
            button.Reset();
        ResetViews();
        ResetSimulation();
        // The guild test switches the global game type, which would otherwise carry over into
        // later tests.
        g_GameSettings = GameSettings{};
        shots::StopScreen(m_window);
    }

    // Returns the new trader's index. Whatever the home town, the trader is a guild member in
    // kTown, so all those made here belong to the guild on show.
    uint16_t MakeTrader(const char* first, const char* family, uint8_t male, uint8_t home) {
        const uint16_t t = g_World.AddTrader(home, 0, 0, 0);
        CTrader& trader = *g_World.GetTrader(t);
        trader.m_firstName = first;
        trader.m_familyName = family;
        trader.m_male = male;
        // 93440 is 365 x 256, a year of ticks, so the trader is 34 years and 20 days old at the
        // current tick.
        trader.m_birthTick = g_World.m_tick - 34 * 93440 - 20 * 256;
        trader.m_companyValue = 160000;
        trader.m_money = 52000;
        trader.m_guildMask = 1u << kTown;
        trader.m_socialRank[home] = 2;
        // The standings are indexed one higher than the town, while the social rank is not. A
        // trader with home 5 gets the rank at index 5, but the standings at index 3, for town 2.
        trader.m_standingA[kTown + 1] = 6.0f;
        trader.m_standingB[kTown + 1] = 4.0f;
        return t;
    }
    // Creates a ship in kTown, overwrites its values and returns its index, which CreateShip hands
    // back through its first argument. Capacity and crew grow with the class: class 2 gets 48000
    // and 28. A hullPercent of 86 gives a hull of 17200 out of 20000.
    uint16_t Ship(uint16_t owner, uint8_t cls, const char* name, int32_t hullPercent) {
        uint16_t index = 0;
        CShip* ship = g_Fleet.CreateShip(index, kTown, NEW_SHIP_IN_PORT);
        ship->m_owner = static_cast<uint8_t>(owner);
        ship->m_class = cls;
        ship->m_currentTown = kTown;
        ship->m_state = 0;
        ship->m_convoy = kNone16;
        ship->m_capacity = (cls + 1) * 16000;
        ship->m_maxHull = 20000;
        ship->m_hull = 20000 * hullPercent / 100;
        ship->m_crew = static_cast<uint16_t>(12 + 8 * cls);
        std::snprintf(ship->m_name, sizeof ship->m_name, "%s", name);
        CTrader& t = *g_World.GetTrader(owner);
        // Puts the ship at the head of its owner's list. The old head has to be saved as the
        // successor before it is replaced, or the owner's earlier ships would be lost from the
        // list.
        ship->m_nextOfOwner = t.m_firstShip;
        t.m_firstShip = index;
        return index;
    }
    void MakeWorld() {
        CTrader& me = *g_World.GetTrader(m_player);
        me.m_spouseTown = 3;
        me.m_spouseFirstName = 4;
        me.m_spouseBytes[0] = 2;
        me.m_shipCount = 3;
        // The share offer and the auction address these two as m_player + 1 and m_player + 2, so
        // they have to be created straight after the player and in this order.
        MakeTrader("Aldis", "Brennwick", 0, 5);
        MakeTrader("Harro", "Mossgard", 1, 9);
        g_World.FindKontor(m_player, kTown, true)->m_buildDays = 0;
        Ship(m_player, 2, "Grey Heron", 86);
        Ship(m_player, 1, "Little Auk", 64);
        // Three public convoys: two in port, one at sea.
        const struct {
            uint16_t state, timer;
            uint8_t from, to;
            const char* name;
        } convoys[] = {
            {0, 600, kTown, 7, "Sea Lark"}, {1, 200, kTown, 11, "Wind Rose"}, {13, 0, 4, 15, "Dune Star"}};
        for (const auto& c : convoys) {
            const uint16_t leader = Ship(m_player, 3, c.name, 92);
            g_Fleet.m_ships[leader].m_weaponStrength = 40;
            CConvoy convoy;
            convoy.m_owner = static_cast<uint8_t>(m_player);
            convoy.m_state = c.state;
            convoy.m_timer = c.timer;
            convoy.m_originTown = c.from;
            convoy.m_destTown = c.to;
            // A convoy of a single ship: the leader is also the first member, and its m_nextInList
            // ends the chain at once.
            convoy.m_leader = leader;
            convoy.m_firstMember = leader;
            convoy.m_next = g_Fleet.m_convoyListHead;
            g_Fleet.m_ships[leader].m_nextInList = kNone16;
            // The head is set to the index that push_back is about to fill: with 5 entries in the
            // vector it becomes 5. So the size has to be read before the push, and m_next has to
            // take the old head before this line. The last convoy added comes first in the list.
            g_Fleet.m_convoyListHead = static_cast<uint16_t>(g_Fleet.m_convoys.size());
            g_Fleet.m_convoys.push_back(convoy);
        }
        // A trading centre found by the player.
        CExpeditionDestination& d = g_World.m_destinations[0];
        d.m_id = 7;
        d.m_type = 0;
        d.m_discoveryTick = g_World.GetTick() - 256 * 30;
        d.m_discoverer = static_cast<uint8_t>(m_player);
        d.m_wanted[0] = 8;
        d.m_wanted[1] = 12;
        d.m_offered[0] = 9;
        d.m_offered[1] = 4;
        // Bit 0 belongs to destination 0, the one filled in above.
        me.m_exploration.m_flags |= 1;
        // The chart's points along the way there are known.
        for (const ExplorationPoint& p : CExplorationMap::GetPointTable())
            if (p.x > 150)
                me.m_exploration.DiscoverNearest(p.x, p.y);
        // Loans: the town's offers and requests, two own loans and one granted.
        g_Towns[kTown].m_loanOffers[0] = TownLoanOffer{{0, 0, 0}, 8, 1500};
        g_Towns[kTown].m_loanOffers[1] = TownLoanOffer{{0, 0, 0}, 16, 4000};
        g_Towns[kTown].m_depositRequests[0] = TownLoanOffer{{2, 5, 7}, 10, 2500};
        g_Towns[kTown].m_depositRequests[1] = TownLoanOffer{{4, 0x83, 2}, 20, 6000};
        // 255 stands on the side of a loan that is no trader. The player borrows in the first two
        // and lends in the third; the second is filed under town 6 instead of the town on show.
        const struct {
            uint8_t borrower, lender;
            uint16_t repay;
            uint8_t town;
        } loans[] = {{static_cast<uint8_t>(m_player), 255, 3200, kTown},
                     {static_cast<uint8_t>(m_player), 255, 5400, 6},
                     {255, static_cast<uint8_t>(m_player), 2900, kTown}};
        for (const auto& l : loans) {
            // 1792 is 7 x 256, a week of ticks, so the loan falls due in six weeks. The number
            // written at kLoanWeeksAt has to match this.
            EventRecord* r = g_EventQueue.Schedule(g_World.GetTick() + 1792 * 6, EREIGNIS_KREDITE);
            r->SetU8(9, 3);
            r->SetU8(10, 6);
            r->SetU8(11, 9);
            // The sum lent is nine tenths of the repayment: 2880 for 3200.
            r->SetU16(kLoanAmountAt, static_cast<uint16_t>(l.repay * 9 / 10));
            r->SetU16(kLoanToRepayAt, l.repay);
            r->SetU8(kLoanWeeksAt, 6);
            r->SetU8(kLoanLenderAt, l.lender);
            r->SetU8(kLoanBorrowerAt, l.borrower);
            r->SetU32(kLoanTickAt, l.town);
        }
        // An open share offer of another company.
        EventRecord* s = g_EventQueue.Schedule(g_World.GetTick() + 1792, EREIGNIS_ANTEILE);
        s->SetU8(kShareCompanyAt, static_cast<uint8_t>(m_player + 1));
        s->SetU8(kShareHolderAt, 255);
        s->SetU8(kSharePercentAt, 20);
        s->SetU8(kShareAvailableAt, 20);
    }

    // Paints the panel, then the window, then the visible controls, so that each layer covers the
    // one before, and returns the frame read back after the swap. The controls are passed in
    // because their set differs between the windows and between kinds of game.
    kvplat::PresentedFrame Draw(CBuildingWindow& window, std::initializer_list<CDrawable*> controls) {
        dod_SetRenderDest(-1);
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFF4A5A66);
        dod_FillSolidRect(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFFFFFFFF);
        m_panel->Draw(-1, {0, 0, 0});
        window.Draw(-1, {0, 0, 0});
        for (CDrawable* control : controls)
            if (control->IsVisible())
                control->Draw(-1, {0, 0, 0});
        dod_SetRenderSource(-1);
        dod_SetRenderDest(-3);
        dod_Blt_RC(0);
        dod_SetRenderDest(-1);
        dod_SwapBuffer(2);
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
        return frame;
    }
    static void Write(const kvplat::PresentedFrame& frame, const std::string& name) {
        const fs::path dir = fs::path(KV_SHOTS_DIR) / "windows";
        fs::create_directories(dir);
        EXPECT_TRUE(kvplat::WriteFramePng(frame, (dir / (name + ".png")).string().c_str()));
    }
    // Leaves the panel closed with animation 1 chosen. Draw calls the panel's own Draw without
    // asking IsVisible first.
    void OpenPanel() {
        m_panel->OpenCentered();
        m_panel->ShowAnimation(1);
        m_panel->Close();
    }

    CGameWindow m_window;
    GuildTownView m_view;
    std::unique_ptr<CAnimationPanel> m_panel;
    std::unique_ptr<CGuildParchment> m_guild;
    std::unique_ptr<CLenderDialog> m_lender;
    uint16_t m_player = 0;
};

TEST_F(GuildLenderShotTest, TheGuildPages) {
    OpenPanel();
    m_guild->Open();
    CGuildParchment& g = *m_guild;
    // The casts give all elements one type, so that auto can deduce an initializer_list of
    // CDrawable pointers to pass to Draw.
    const auto controls = {static_cast<CDrawable*>(&g.CloseButton()),
                           static_cast<CDrawable*>(&g.JoinButton()),
                           static_cast<CDrawable*>(&g.OfferButton()),
                           static_cast<CDrawable*>(&g.MemberPrev()),
                           static_cast<CDrawable*>(&g.MemberNext()),
                           static_cast<CDrawable*>(&g.ShipMinus()),
                           static_cast<CDrawable*>(&g.ShipPlus()),
                           static_cast<CDrawable*>(&g.RegisterButton()),
                           static_cast<CDrawable*>(&g.NoteButton(0)),
                           static_cast<CDrawable*>(&g.NoteButton(1)),
                           static_cast<CDrawable*>(&g.ConvoyScroller().GetScrollbar())};
    const auto shot = [&](int page, const char* name) {
        g.SetPage(page);
        g.Tick();
        const kvplat::PresentedFrame frame = Draw(g, controls);
        Write(frame, std::string("guild-") + name);
    };
    // The join page is meant for a trader outside the guild, so the membership in this town is
    // taken away for one shot and given back before the members page.
    g_World.GetTrader(m_player)->m_guildMask = 0;
    shot(CGuildParchment::PAGE_JOIN, "join");
    g_World.GetTrader(m_player)->m_guildMask = 1u << kTown;
    shot(CGuildParchment::PAGE_MEMBERS, "members");
    shot(CGuildParchment::PAGE_CONVOYS, "convoys");
    shot(CGuildParchment::PAGE_CENTRES, "trading-centres");
    EXPECT_TRUE(g.Centre(0).shown);
    // Hover the centre so that its texts show.
    Point3 at{};
    g.GetPosition(&at);
    // Mouse positions are on the screen, so the window's position and the chart's offset of 12,
    // 100 inside it are added to the centre's own. The event value 0 carries no button.
    g.OnMouse({at.x + 12 + g.Centre(0).x, at.y + 100 + g.Centre(0).y, 0}, 0);
    // Uses the same name as the shot before and so replaces it with the picture that shows the
    // texts.
    Write(Draw(g, controls), "guild-trading-centres");
    shot(CGuildParchment::PAGE_AUCTIONS, "auctions");
    // The hall with a running auction of two ships, a bid received on the first.
    const uint16_t a = Ship(m_player + 1, 3, "Storm Petrel", 58), b = Ship(m_player + 2, 0, "Sandpiper", 95);
    EventRecord* r = g_EventQueue.Schedule(g_World.GetTick() + 10, EREIGNIS_VERSTEIGERUNG);
    // The lots are 16-bit ship indices two bytes apart, and kNone16 ends the list after the
    // second.
    r->SetU16(kAuctionLotAt, a);
    r->SetU16(kAuctionLotAt + 2, b);
    r->SetU16(kAuctionLotAt + 4, kNone16);
    r->SetU16(kAuctionPriceAt, 16400);
    r->SetU16(kAuctionStepAt, 600);
    r->SetU8(kAuctionStateAt, 5);
    r->SetU8(kAuctionTownAt, kTown);
    r->SetU8(kAuctionBidderAt, static_cast<uint8_t>(m_player + 1));
    // The town refers to its auction by the record's index in the queue, not by pointer.
    g_Towns[kTown].m_auctionRecord = g_EventQueue.IndexOf(r);
    g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
    // The window is closed and opened again so that it starts afresh with the new auction and game
    // type.
    g.Close();
    g.Open();
    shot(CGuildParchment::PAGE_HALL, "hall");
    // The hot-seat hall: a maximum bid for the shown ship, with its own buttons.
    g_GameSettings.m_gameType = GameSettings::kHotSeat;
    g.Close();
    g.Open();
    g.SetPage(CGuildParchment::PAGE_HALL);
    g.Tick();
    // The standing price of 16400 plus the step of 600 gives 17000, one step above the bid
    // received.
    g.BidBox().SetValue(17000);
    g.Tick();
    // The hot-seat hall gets its own list, because the bid box and the hall's buttons are not
    // among the controls used for the other pages.
    Write(Draw(g, {&g.CloseButton(), &g.OfferButton(), &g.HallPrev(), &g.HallNext(), &g.BidBox(),
                   &g.BidMinus(), &g.BidPlus()}),
          "guild-hall-hot-seat");
}

TEST_F(GuildLenderShotTest, TheLenderModes) {
    OpenPanel();
    m_lender->Open();
    CLenderDialog& d = *m_lender;
    const auto controls = {
        static_cast<CDrawable*>(&d.CloseButton()), static_cast<CDrawable*>(&d.ConfirmButton()),
        static_cast<CDrawable*>(&d.MinusButton()), static_cast<CDrawable*>(&d.PlusButton())};
    // The side page's curtain once a mode is chosen.
    m_panel->m_textAreaTop = 205;
    // The mode is set before the selection, since the index refers to that mode's list; -1 selects
    // no row. The same open dialog passes through all six modes.
    const auto shot = [&](int mode, const char* name, int select) {
        d.SetMode(mode);
        d.Select(select);
        d.Tick();
        Write(Draw(d, controls), std::string("lender-") + name);
    };
    shot(CLenderDialog::MODE_TAKE, "take-loan", 0);
    shot(CLenderDialog::MODE_REPAY, "repay", 0);
    shot(CLenderDialog::MODE_GRANT, "grant-loan", 1);
    shot(CLenderDialog::MODE_BUY, "buy-shares", 0);
    shot(CLenderDialog::MODE_SELL, "sell-shares", -1);
    shot(CLenderDialog::MODE_GRANTED, "granted", -1);
}

}  // namespace
