// The town hall and church windows drawn from the game folder's data on an 800 x 600 screen over
// the animation panel: the town hall's pages (notices, harbour guard, move, cellar, town,
// league, conference) and the church's (feeding, decoration, extension), written to
// build/shots/windows/ for review.
#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "ShotScreen.h"
#include "buildings/ChurchParchment.h"
#include "buildings/TownHallParchment.h"
#include "common/GameTime.h"
#include "common/Views.h"
#include "drawables/DrawFixture.h"
#include "files/IniCache.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "gamescreen/AnimationPanel.h"
#include "gamescreen/SideMenuShip.h"
#include "platform/InputScript.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/Kontor.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/TownSetupTables.h"
#include "world/Trader.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint8_t kTown = 3;
constexpr uint8_t kHome = 0;

// Answers that the town view exists and shows kTown, which is town 3, while the player's home is
// town 0. The windows are thus seen by a trader away from home.
class ShownTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
    int ShownTown() const override { return kTown; }
};

class TownHallChurchShotTest : public ::testing::Test {
protected:
    // Builds the screen and pictures first, then the panel and the ship menu, and last the world.
    // A failed assertion ends it early; TearDown runs all the same and copes with pointers that
    // are still null.
    void SetUp() override {
        ASSERT_TRUE(shots::StartScreen(m_window, "town hall window test"));
        for (int32_t id : {16014, 16030, 16031})
            ASSERT_TRUE(g_TextureRegistry.AddTexture("./scripts/tex_gen.ini", id)) << id;
        // Comes after the textures above are registered, since the signs are taken from the
        // registry.
        SetSignTexturesFromRegistry();
        ASSERT_TRUE(CParchmentBase::LoadTextures());
        for (int32_t n = 0; n < kSharedButtonCount; ++n)
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        m_panel = std::make_unique<CAnimationPanel>();
        ASSERT_TRUE(m_panel->LoadFromIni("./scripts/animation.ini", 0));
        m_panel->SetSize(451, 537, 0);
        // The global is a plain pointer to the panel owned by this fixture, as is g_ShipMenu
        // below; TearDown clears both before the objects go.
        g_AnimationPanel = m_panel.get();
        // The ship side menu draws the rating balls.
        g_TextureRegistry.LoadList("./scripts/sidemenu.ini", 20000);
        m_shipMenu = std::make_unique<CSideMenu_Ship>();
        m_shipMenu->LoadFromIni("./scripts/sidemenu.ini", 0);
        g_ShipMenu = m_shipMenu.get();
        Views().townView = &m_view;

        ResetSimulation();
        g_World.Reset(0);
        g_World.SetDate(0, 1402);
        // Moves the clock on by 40 days and 130 ticks from the date just set.
        g_World.m_tick += 40 * kTicksPerDay + 130;
        // Each new trader's home is the trader count before the call, so while the count runs up
        // to kTownCount every step uses the next town. The player is added after them.
        while (g_World.GetTraderCount() < kTownCount)
            g_World.AddTrader(static_cast<uint8_t>(g_World.GetTraderCount()), 1, 0, 0);
        m_player = g_World.AddTrader(kHome, 0, 0, 0);
        g_GameSession.m_currentPlayer = m_player;
        CTrader& me = *g_World.GetTrader(m_player);
        me.m_male = 1;
        me.m_money = 60000;
        me.m_companyValue = 180000;
        me.m_reputation = 30;
        me.m_socialRank[kHome] = 4;
        // Called for its effect: it gives the player an office in kTown, which ChurchPages looks
        // up again and stocks.
        g_World.FindKontor(m_player, kTown, true);
        // Names and councils as a new game has them, so the politics pages name people.
        g_NameGenerator.LoadFromIni();
        for (int t = 0; t < kTownCount; ++t) {
            // Takes over just the league bit from the table and leaves the town's other flags as
            // the reset set them.
            g_Towns[t].m_stateFlags |= town_setup::kInitialStateFlags[t] & TSF_LEAGUE;
            // The seed is fixed and differs by town, for example 9173 + 31 * 3 = 9266 for town 3,
            // so every run gets the same councils with the same names.
            g_Towns[t].InitCouncil(9173u + 31u * static_cast<uint32_t>(t), 57u);
        }
        // The two indices must be set before the update calls, which make the name texts from
        // them.
        me.m_firstNameIndex = 5;
        me.m_familyNameIndex = 9;
        me.UpdateFirstName();
        me.UpdateFamilyName();
        g_Towns[kTown].m_population = 5200;
        g_Towns[kTown].m_citizens[3] = 300;
    }
    // Clears the globals before the objects behind them are destroyed, and stops the screen last,
    // when the panel, the menu and the shared buttons have let go.
    void TearDown() override {
        g_ShipMenu = nullptr;
        g_AnimationPanel = nullptr;
        m_shipMenu.reset();
        m_panel.reset();
        for (CViperButton& button : g_SharedButtons)
            button.Reset();
        ResetViews();
        ResetSimulation();
        shots::StopScreen(m_window);
    }

    // Draws the panel, the window over it and the visible controls on top, then presents the frame
    // and saves it under name. A second call with the same name replaces the first picture.
    void Write(CDrawable& window, const std::vector<CDrawable*>& controls, const std::string& name) {
        dod_SetRenderDest(-1);
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFF4A5A66);
        dod_FillSolidRect(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFFFFFFFF);
        m_panel->Draw(-1, {0, 0, 0});
        window.Draw(-1, {0, 0, 0});
        // Hidden controls are skipped, so one list can serve all pages of a window.
        for (CDrawable* control : controls)
            if (control->IsVisible())
                control->Draw(-1, {0, 0, 0});
        dod_SetRenderSource(-1);
        dod_SetRenderDest(-3);
        dod_Blt_RC(0);
        dod_SetRenderDest(-1);
        dod_SwapBuffer(2);
        kvplat::PresentedFrame frame;
        ASSERT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
        const fs::path dir = fs::path(KV_SHOTS_DIR) / "windows";
        fs::create_directories(dir);
        EXPECT_TRUE(kvplat::WriteFramePng(frame, (dir / (name + ".png")).string().c_str()));
    }
    // Leaves the panel closed but with its place and animation set; Write draws it by a direct
    // call whatever its state.
    void OpenPanel(int animation) {
        m_panel->OpenCentered();
        m_panel->ShowAnimation(animation);
        m_panel->Close();
    }

    CGameWindow m_window;
    ShownTownView m_view;
    std::unique_ptr<CAnimationPanel> m_panel;
    std::unique_ptr<CSideMenu_Ship> m_shipMenu;
    uint16_t m_player = 0;
};

TEST_F(TownHallChurchShotTest, TownHallPages) {
    TownDeliveryOffer& offer = g_World.m_deliveryOffers[2];
    offer.m_town = kTown;
    offer.m_good = GOOD_BEER;
    offer.m_amount = 40;
    offer.m_price = 48;
    offer.m_flag = 0;
    offer.m_dueTick = g_World.m_tick + 20 * kTicksPerDay;
    // The second offer is a copy, so it shares the town, the amount of 40, the price of 48 and the
    // due tick; just its flag and its good are changed.
    g_World.m_deliveryOffers[5] = offer;
    g_World.m_deliveryOffers[5].m_flag = 1;
    g_World.m_deliveryOffers[5].m_good = GOOD_TIMBER;
    // A guard of a rival, so the guard page shows its owner and icons.
    uint16_t index = 0;
    if (CShip* ship = g_Fleet.CreateShip(index, kTown, NEW_SHIP_IN_PORT)) {
        ship->m_owner = 1;
        ship->m_weaponStrength = 400;
        ship->m_crew = 42;
        ship->m_maxHull = 1000;
        ship->m_hull = 870;
        std::snprintf(ship->m_name, sizeof ship->m_name, "%s", "Steadfast");
        g_Towns[kTown].m_harbourGuardShip = index;
    }
    // An election due in 10 ticks, filled byte by byte: the towns are 4, 5, 6 and 7 with counts of
    // 17, 7, 3 and 11.
    EventRecord* election = g_EventQueue.Schedule(g_World.m_tick + 10, EREIGNIS_AELDERMANNWAHL);
    const uint8_t votes[4] = {17, 7, 3, 11};
    for (int i = 0; i < 4; ++i) {
        election->SetU8(kElectionTownsAt + i, static_cast<uint8_t>(i + 4));
        election->SetU8(kElectionCountedAt + i, votes[i]);
    }
    election->SetU8(kElectionMaskAt, 0xFF);

    CTownHallParchment hall;
    hall.SetSize(425, 510, 0);
    ASSERT_TRUE(hall.LoadFromIni("./scripts/BuildingParchment.ini", 0));
    OpenPanel(7);
    hall.Open();
    // One name for each page number, in page order. With fewer names than pages the rest would be
    // null, which the std::string built below cannot take.
    const char* names[CTownHallParchment::kPageCount] = {"notices", "guard",      "move",  "town",
                                                         "league",  "conference", "cellar"};
    for (int page = 0; page < CTownHallParchment::kPageCount; ++page) {
        SCOPED_TRACE(names[page]);
        hall.SetPage(page);
        hall.Tick();
        // The row position is asked for before the first draw here and once more after it, when
        // the rows have been laid out.
        if (page == CTownHallParchment::PAGE_CONFERENCE)
            hall.OnMouse({hall.GetPositionX() + 100, hall.GetOptionRowsTop() + 3, 0}, kMouseMove);
        // Two draws: the first lays out the option rows the second shows hovered.
        Write(hall,
              {&hall.CloseButton(), &hall.MoveButton(), &hall.PostGuardButton(), &hall.PostNewGuardButton(),
               &hall.GuardMinus(), &hall.GuardPlus(), &hall.AcceptButton(), &hall.NoticeMinus(),
               &hall.NoticePlus(), &hall.VoteButton(), &hall.YesButton(), &hall.NoButton()},
              std::string("townhall-") + names[page]);
        // Written under the same file name as the loop's own shot of this page, so the picture
        // with the hovered row is the one that stays.
        if (page == CTownHallParchment::PAGE_CONFERENCE) {
            hall.OnMouse({hall.GetPositionX() + 100, hall.GetOptionRowsTop() + 3, 0}, kMouseMove);
            Write(hall, {&hall.CloseButton(), &hall.VoteButton()}, "townhall-conference");
        }
    }
    // The guard too weak: the town looks for a new one, with the rating asked for in the text.
    if (CShip* ship = g_Fleet.GetShip(index))
        ship->m_weaponStrength = 30;
    // The loop ended on another page, so the guard's page is chosen again and ticked, now that the
    // ship's strength has dropped from 400 to 30.
    hall.SetPage(CTownHallParchment::PAGE_OUTRIGGER);
    hall.Tick();
    Write(hall, {&hall.CloseButton(), &hall.PostGuardButton(), &hall.GuardMinus(), &hall.GuardPlus()},
          "townhall-guard-wanted");
    hall.Close();
    // Closing must drop the rating picture; a window that held on to it would fail here.
    EXPECT_EQ(hall.GetRatingTexture(), nullptr);
    hall.ReleaseControls();
}

TEST_F(TownHallChurchShotTest, ChurchPages) {
    CKontor& office = *g_World.FindKontor(m_player, kTown, true);
    // Stock is kept in units, so loads and barrels are multiplied out; fish asks GoodUnitSize for
    // its factor.
    office.m_goods.m_stock[GOOD_GRAIN] = 12 * kUnitsPerLoad;
    office.m_goods.m_stock[GOOD_BEER] = 30 * kUnitsPerBarrel;
    office.m_goods.m_stock[GOOD_FISH] = 4 * GoodUnitSize(GOOD_FISH);
    office.m_goods.m_stock[GOOD_WINE] = 6 * kUnitsPerBarrel;
    g_Towns[kTown].m_church.m_dayCounter = 1000;
    // Half of the first stage's target is paid, so the extension page shows work in progress. An
    // odd target is rounded down.
    g_Towns[kTown].m_church.m_paid = CChurchProject::GetStageTarget(0) / 2;

    CChurchParchment church;
    church.SetSize(425, 510, 0);
    ASSERT_TRUE(church.LoadFromIni("./scripts/BuildingParchment.ini", 0));
    OpenPanel(3);
    church.Open();
    // Takes the list by value and appends the window's own controls, five single ones and four for
    // each food row. Anything passed in is drawn first, beneath them.
    const auto controls = [&](std::vector<CDrawable*> extra) {
        extra.push_back(&church.CloseButton());
        extra.push_back(&church.ActionButton());
        extra.push_back(&church.AmountBox());
        extra.push_back(&church.MinusButton());
        extra.push_back(&church.PlusButton());
        for (int row = 0; row < kChurchFoodRows; ++row) {
            extra.push_back(&church.StockBox(row));
            extra.push_back(&church.LessButton(row));
            extra.push_back(&church.MoreButton(row));
            extra.push_back(&church.DonationBox(row));
        }
        return extra;
    };
    const auto write = [&](const std::string& name) { Write(church, controls({}), name); };
    church.SetPage(CChurchParchment::PAGE_FEEDING);
    church.Tick();
    // The donations are entered after the first Tick has set up the page; the second Tick lets the
    // window take them in before the picture.
    church.DonationBox(0).SetValue(5);
    church.DonationBox(3).SetValue(12);
    church.Tick();
    write("church-feeding");
    church.SetPage(CChurchParchment::PAGE_DECORATION);
    // The same amount box serves this page and the extension page, so the value is entered anew
    // after each change of page.
    church.AmountBox().SetValue(1500);
    church.Tick();
    write("church-decoration");
    church.SetPage(CChurchParchment::PAGE_EXTENSION);
    church.AmountBox().SetValue(5000);
    church.Tick();
    write("church-extension");
    // The decorated church.
    g_Towns[kTown].m_church.m_fund = 12000;
    church.SetPage(CChurchParchment::PAGE_EXTENSION);
    church.Tick();
    // Pins the step from money to decoration: a fund of 12000 has to give level 5.
    EXPECT_EQ(church.GetDonationLevel(), 5);
    write("church-extension-decorated");
    church.Close();
    church.ReleaseControls();
}

}  // namespace
