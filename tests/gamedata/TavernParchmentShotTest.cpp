// The tavern window drawn from the game folder's data on an 800 x 600 screen, over the
// animation panel: each guest page and answer built so far, with a ship in port, a captain, a
// pirate, the informer and the traveller in the town, written to
// build/shots/windows/tavern-<page>.png for review.
#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "ShotScreen.h"
#include "buildings/TavernParchment.h"
#include "common/Views.h"
#include "drawables/DrawFixture.h"
#include "files/IniCache.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "gamescreen/AnimationPanel.h"
#include "platform/InputScript.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint8_t kTown = 0;

// A minimal town view that exists and shows town kTown at all times. Code that asks which town is
// on screen gets the tavern's town without a real view being loaded.
class HomeTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
    int ShownTown() const override { return kTown; }
};

class TavernParchmentShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shots::StartScreen(m_window, "tavern window test"));
        for (int32_t id : {16014, 16030, 16031})
            ASSERT_TRUE(g_TextureRegistry.AddTexture("./scripts/tex_gen.ini", id)) << id;
        SetSignTexturesFromRegistry();
        ASSERT_TRUE(CParchmentBase::LoadTextures());
        // The shared buttons are globals that outlive the fixture, which is why TearDown resets
        // each of them.
        for (int32_t n = 0; n < kSharedButtonCount; ++n)
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        m_panel = std::make_unique<CAnimationPanel>();
        ASSERT_TRUE(m_panel->LoadFromIni("./scripts/animation.ini", 0));
        m_panel->SetSize(451, 537, 0);
        // The pointer refers to a member of the fixture, so TearDown must call ResetViews before
        // the fixture is destroyed.
        Views().townView = &m_view;

        ResetSimulation();
        g_World.Reset(0);
        g_World.SetDate(0, 1402);
        g_World.m_tick += 40 * 256 + 130;
        // The player must exist before MakeTavern runs, because that method looks the trader up
        // through m_player.
        m_player = g_World.AddTrader(kTown, 1, 0, 0);
        g_GameSession.m_currentPlayer = m_player;
        MakeTavern();

        m_tavern = std::make_unique<CTavernParchment>();
        m_tavern->SetSize(425, 510, 0);
        ASSERT_TRUE(m_tavern->LoadFromIni("./scripts/BuildingParchment.ini", 0));
    }
    // The window closes and lets go of its controls before it is destroyed, then the panel goes
    // and the shared buttons are reset. The screen is stopped only when no drawable is left in
    // use.
    void TearDown() override {
        m_tavern->Close();
        m_tavern->ReleaseControls();
        m_tavern.reset();
        m_panel.reset();
        for (CViperButton& button : g_SharedButtons)
            button.Reset();
        ResetViews();
        ResetSimulation();
        shots::StopScreen(m_window);
    }

    // Fills the world with what the pages show. It relies on m_player and the world date being
    // set, as deadlines are counted from the current tick. A failed ASSERT in here ends this
    // method only; SetUp carries on after it.
    void MakeTavern() {
        CTrader& trader = *g_World.GetTrader(m_player);
        trader.m_male = 1;
        trader.m_firstName = "Jorin";
        trader.m_familyName = "Tallowmere";
        trader.m_money = 40000;
        trader.m_townBytes[kTown] = 27;
        CShip* ship = g_Fleet.CreateShip(m_ship, kTown, NEW_SHIP_IN_PORT);
        ASSERT_NE(ship, nullptr);
        ship->m_owner = static_cast<uint8_t>(m_player);
        ship->m_class = SHIP_COG;
        ship->m_capacity = 60000;
        ship->m_maxHull = 1000;
        // The hull is at 870 of 1000, so the ship is 87 percent sound and not in perfect repair.
        ship->m_hull = 870;
        ship->m_crew = 14;
        std::snprintf(ship->m_name, sizeof ship->m_name, "%s", "Grey Heron");
        // Ship and trader are linked from both sides: m_owner names the trader on the ship, and
        // m_firstShip starts the trader's list of ships.
        trader.m_firstShip = m_ship;
        CTown& town = g_Towns[kTown];
        // Two captains are added with different tavern bytes, 10 and 120. The index that comes
        // back is checked against the captain capacity before it is used on the array, and kNone8
        // leaves each captain reserved for nobody.
        for (uint8_t tavernByte : {10, 120}) {
            const uint16_t c = town.AddTavernCaptain(1);
            ASSERT_LT(c, g_Fleet.GetCaptainCapacity());
            g_Fleet.m_captains[c].m_tavern = tavernByte;
            g_Fleet.m_captains[c].m_reservedFor = kNone8;
        }
        town.m_tavern.informant = 2;
        town.m_tavern.traveller = 255;
        town.m_tavern.travellerDestination = 7;
        town.m_tavern.travellerFare = 1250;
        // 12 * 256 puts the deadline 3072 ticks after the current one, so the offer is still open
        // when the page is drawn.
        town.m_tavern.travellerDeadline = g_World.m_tick + 12 * 256;
        // The weapons dealer with swords and bows, the office with a few bows.
        town.m_goods.m_stock[GOOD_SWORD] = 400;
        town.m_goods.m_stock[GOOD_BOW] = 120;
        town.m_tavern.weaponsDealer = 255;
        CKontor* office = g_World.FindKontor(m_player, kTown, true);
        ASSERT_NE(office, nullptr);
        office->m_goods.m_stock[GOOD_BOW] = 60;
        // Three rivals with offices for the burglar.
        while (g_World.GetTraderCount() < kTownCount)
            g_World.AddTrader(kTown, 1, 0, 0);
        // The loop above has already brought the world up to kTownCount traders, so the three
        // named rivals come on top of that number.
        const char* rivals[3][2] = {{"Piet", "Dorn"}, {"Anna", "de Vries"}, {"Cas", "Ahl"}};
        for (const auto& name : rivals) {
            // The rivals are added with town 3, not kTown, so each one needs the FindKontor call
            // below to have an office in the tavern's town.
            const uint16_t t = g_World.AddTrader(3, 1, 0, 0);
            CTrader& rival = *g_World.GetTrader(t);
            rival.m_firstName = name[0];
            rival.m_familyName = name[1];
            rival.m_companyValue = 250000;
            ASSERT_NE(g_World.FindKontor(t, kTown, true), nullptr);
        }
        town.m_tavern.burglar = 255;
        // The surplus seller with too much grain.
        town.m_tavern.surplusBuyer = 255;
        town.m_goods.m_stock[GOOD_GRAIN] = 160000;
        // A supply contract: 6 barrels of wine, 4 still to bring, on the ship.
        EventRecord* order = g_EventQueue.Schedule(g_World.m_tick + 9000);
        ASSERT_NE(order, nullptr);
        order->m_type = EREIGNIS_LIEFERUNG;
        // The contract's details go into the record by byte offset, and each width must fit before
        // the next field: the 32-bit tick at 12 ends at 15, and the 16-bit values follow at 16, 18
        // and 20.
        order->SetU8(8, kTown);
        order->SetU8(9, GOOD_WINE);
        // This is the same tick the record was scheduled for, so the contract's own date and its
        // place in the queue agree.
        order->SetU32(12, g_World.m_tick + 9000);
        order->SetU16(16, 4);
        order->SetU16(18, 6);
        order->SetU16(20, 140);
        order->SetU8(22, static_cast<uint8_t>(m_player));
        // The tavern keeps the record's index in the queue, not a pointer to it.
        town.m_tavern.deliveryOrders[0] = g_EventQueue.IndexOf(order);
        // Seven barrels of 200 units make 1400, more than the four still owed, so the ship can
        // meet the contract.
        ship->m_cargo[GOOD_WINE] = 7 * 200;
    }

    // Paints one complete frame and returns it as read back from the window. It checks with EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    kvplat::PresentedFrame Draw() {
        dod_SetRenderDest(-1);
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFF4A5A66);
        dod_FillSolidRect(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFFFFFFFF);
        // The panel is drawn first so that the tavern window covers it.
        m_panel->Draw(-1, {0, 0, 0});
        m_tavern->Draw(-1, {0, 0, 0});
        // Which controls are visible depends on the page, so every one is offered here and the
        // hidden ones are skipped.
        const auto drawIfShown = [](CDrawable& control) {
            if (control.IsVisible())
                control.Draw(-1, {0, 0, 0});
        };
        drawIfShown(m_tavern->CloseButton());
        drawIfShown(m_tavern->ActionButton());
        drawIfShown(m_tavern->PreviousShip());
        drawIfShown(m_tavern->NextShip());
        drawIfShown(m_tavern->MinusButton());
        drawIfShown(m_tavern->PlusButton());
        drawIfShown(m_tavern->AmountBox());
        drawIfShown(m_tavern->RemainderBox());
        for (int k = 0; k < 4; ++k) {
            drawIfShown(m_tavern->BuyButton(k));
            drawIfShown(m_tavern->SellButton(k));
        }
        // The scroll bar is drawn with its buttons by a call of its own, and only when the list of
        // rivals is long enough to need it.
        if (m_tavern->IsRivalScrollShown())
            m_tavern->RivalScroll().GetScrollbar().DrawWithButtons(-1, {0, 0, 0});
        for (int q = 0; q < 3; ++q)
            drawIfShown(m_tavern->QuantityButton(q));
        dod_SetRenderSource(-1);
        dod_SetRenderDest(-3);
        dod_Blt_RC(0);
        dod_SetRenderDest(-1);
        dod_SwapBuffer(2);
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
        return frame;
    }

    void Shot(const char* name) {
        const kvplat::PresentedFrame frame = Draw();
        const fs::path dir = fs::path(KV_SHOTS_DIR) / "windows";
        fs::create_directories(dir);
        EXPECT_TRUE(
            kvplat::WriteFramePng(frame, (dir / (std::string("tavern-") + name + ".png")).string().c_str()));
    }

    CGameWindow m_window;
    HomeTownView m_view;
    std::unique_ptr<CAnimationPanel> m_panel;
    std::unique_ptr<CTavernParchment> m_tavern;
    uint16_t m_player = 0;
    uint16_t m_ship = 0;
};

TEST_F(TavernParchmentShotTest, TheGuestPagesOverThePanel) {
    m_panel->OpenCentered();
    m_panel->ShowAnimation(1);
    m_panel->Close();
    m_tavern->Open();
    const struct {
        int page;
        const char* name;
    } pages[] = {
        {CTavernParchment::PAGE_SAILORS, "sailors"},   {CTavernParchment::PAGE_CAPTAIN, "captain"},
        {CTavernParchment::PAGE_INFORMER, "informer"}, {CTavernParchment::PAGE_TRAVELLER, "traveller"},
        {CTavernParchment::PAGE_PIRATE, "pirate"},     {CTavernParchment::PAGE_WEAPONS, "weapons"},
        {CTavernParchment::PAGE_BURGLAR, "burglar"},   {CTavernParchment::PAGE_SURPLUS, "surplus"},
        {CTavernParchment::PAGE_SUPPLY, "supply"},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        // The page is checked after the tick, so a page that the tick itself leaves again is
        // reported under the name in the trace.
        m_tavern->SetPage(p.page);
        if (p.page == CTavernParchment::PAGE_BURGLAR)
            m_tavern->SelectRival(1);
        m_tavern->Tick();
        EXPECT_EQ(m_tavern->GetPage(), p.page);
        Shot(p.name);
    }
    // The captain's answer after the hire.
    m_tavern->SetPage(CTavernParchment::PAGE_CAPTAIN);
    m_tavern->Tick();
    // The hire goes through the button like a real click: the pointer enters, the left button is
    // held, then released. The tick that follows comes before the new page is checked.
    m_tavern->ActionButton().OnMouseEnter(0);
    m_tavern->ActionButton().OnMouse({}, kMouseLeftHeld);
    m_tavern->ActionButton().OnMouse({}, kMouseLeftReleased);
    m_tavern->Tick();
    EXPECT_EQ(m_tavern->GetPage(), CTavernParchment::PAGE_CAPTAIN_HIRED);
    Shot("captain-hired");

    // Eight rivals: the list moves left for its scroll bar, scrolled down by one row.
    m_tavern->Close();
    // With the three from MakeTavern these five make eight. They are added while the window is
    // closed, so it opens again on the full list.
    const char* more[5][2] = {
        {"Eva", "Kort"}, {"Dirk", "Mols"}, {"Bo", "Zand"}, {"Fen", "Borg"}, {"Ina", "Vos"}};
    for (const auto& name : more) {
        const uint16_t t = g_World.AddTrader(3, 1, 0, 0);
        CTrader& rival = *g_World.GetTrader(t);
        rival.m_firstName = name[0];
        rival.m_familyName = name[1];
        rival.m_companyValue = 90000;
        ASSERT_NE(g_World.FindKontor(t, kTown, true), nullptr);
    }
    m_tavern->Open();
    m_tavern->SetPage(CTavernParchment::PAGE_BURGLAR);
    ASSERT_TRUE(m_tavern->IsRivalScrollShown());
    CKVScrollbar& bar = m_tavern->RivalScroll().GetScrollbar();
    // One step of the bar is one row, so the first row shown becomes 1 once the window has ticked.
    bar.ScrollDown(bar.GetStep());
    // Rivals count from 0, so 7 is the last of the eight.
    m_tavern->SelectRival(7);
    m_tavern->Tick();
    EXPECT_EQ(m_tavern->GetFirstRivalRow(), 1);
    Shot("burglar-scroll");
}

}  // namespace
