// The trading office window drawn from the game folder's data on an 800 x 600 screen, over the
// animation panel as the office side page leaves it once a tab is chosen: each of the six pages
// of an office with stock, businesses, an administrator and a married owner, written to
// build/shots/office-<page>.png for review. The title banner and the figures' signs show.
#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "ShotScreen.h"
#include "buildings/KontorParchment.h"
#include "common/Views.h"
#include "drawables/DrawFixture.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "gamescreen/AnimationPanel.h"
#include "platform/InputScript.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/Business.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// The fixture brings up the screen and the shared pictures, then builds a world with one trader
// and fills an office for that trader with fixed figures. The test steps through the pages in
// order: it selects one, lets the window tick, composes a whole frame and reads it back from the
// display. A hash over the window's rectangle is compared with the one of the page before, and the
// frame then goes to disk as a picture. World, views and shared buttons are globals, so they are
// set before the window is used and reset afterwards.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint8_t kTown = 0;

// Answers in place of a real town view: one exists, and it shows town 0, the town where MakeOffice
// puts the office.
class HomeTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
    int ShownTown() const override { return kTown; }
};

class KontorParchmentShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shots::StartScreen(m_window, "office window test"));
        // What the main menu and the game screen's set-up load before the window.
        for (int32_t id : {16014, 16030, 16031})
            ASSERT_TRUE(g_TextureRegistry.AddTexture("./scripts/tex_gen.ini", id)) << id;
        SetSignTexturesFromRegistry();
        ASSERT_TRUE(CParchmentBase::LoadTextures());
        for (int32_t n = 0; n < kSharedButtonCount; ++n)
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        m_panel = std::make_unique<CAnimationPanel>();
        ASSERT_TRUE(m_panel->LoadFromIni("./scripts/animation.ini", 0));
        m_panel->SetSize(451, 537, 0);
        // The global keeps a plain pointer to a fixture member, so ResetViews has to run in
        // TearDown while m_view still exists.
        Views().townView = &m_view;

        ResetSimulation();
        g_World.Reset(0);
        g_World.SetDate(0, 1402);
        // Moves the clock on by 40 whole days and 130 ticks, 10370 in all, which ends just past
        // the middle of a 256-tick day. MakeOffice counts back from this tick and needs the
        // trader's number, so it runs last.
        g_World.m_tick += 40 * kTicksPerDayHere + 130;
        m_player = g_World.AddTrader(kTown, 1, 0, 0);
        g_GameSession.m_currentPlayer = m_player;
        MakeOffice();

        m_office = std::make_unique<CKontorParchment>();
        m_office->SetSize(425, 510, 0);
        ASSERT_TRUE(m_office->LoadFromIni("./scripts/BuildingParchment.ini", 0));
    }
    // The window closes and gives up its controls before it is destroyed. Window, panel and shared
    // buttons go before StopScreen ends the screen they were loaded on.
    void TearDown() override {
        m_office->Close();
        m_office->ReleaseControls();
        m_office.reset();
        m_panel.reset();
        for (CViperButton& button : g_SharedButtons)
            button.Reset();
        ResetViews();
        ResetSimulation();
        shots::StopScreen(m_window);
    }

    static constexpr uint32_t kTicksPerDayHere = 256;

    void MakeOffice() {
        CTrader& trader = *g_World.GetTrader(m_player);
        trader.m_male = 1;
        // 93440 is 365 days of 256 ticks, so the birth lies 31 years and 50 days back: 2896640 +
        // 12800 = 2909440 ticks. The odd 50 days keep the age clear of a birthday.
        trader.m_birthTick = g_World.m_tick - 31 * 93440 - 50 * kTicksPerDayHere;
        trader.m_firstName = "Jorin";
        trader.m_familyName = "Tallowmere";
        trader.m_spouseTown = 3;
        trader.m_spouseFirstName = 4;
        // Counted back the same way, 24 years and 100 days or 2268160 ticks, but stored as a
        // signed 32-bit number.
        trader.m_value1 = static_cast<int32_t>(g_World.m_tick - 24 * 93440 - 100 * kTicksPerDayHere);
        trader.m_byteAfterOptions = 6;
        trader.m_spouseStandingA = 2;
        trader.m_spouseStandingB = 1;
        trader.m_spouseBytes[0] = 2;
        trader.m_money = 40000;
        CKontor& office = *g_World.FindKontor(m_player, kTown, true);
        office.m_buildDays = 0;
        office.m_extensionLevel = 0;
        // Gives neighbouring goods different stocks without a table: g * 37 % 11 runs 0, 4, 8, 1,
        // 5 and so on, from 0 to 10 units. Good 0 and every eleventh after it stay empty, which
        // covers the zero case. Goods past the trade goods count in tens instead of their unit
        // size.
        for (int g = 0; g < kGoodsCount; ++g)
            office.m_goods.m_stock[g] = (g * 37 % 11) * (g < kTradeGoodsCount ? GoodUnitSize(g) : 10);
        // Has to follow the loop, which would overwrite it.
        office.m_goods.m_stock[GOOD_TIMBER] = 6 * kUnitsPerLoad;
        office.m_goods.m_producedToday[GOOD_FISH] = 900;
        office.m_goods.m_producedToday[GOOD_TRAIN_OIL] = 300;
        office.m_goods.m_producedToday[GOOD_GRAIN] = 4000;
        office.m_goods.m_usedToday[GOOD_SALT] = 250;
        office.m_goods.m_usedToday[GOOD_HEMP] = 2200;
        office.m_goods.m_shipWeapons[1] = 3;
        office.m_goods.m_status = 1u << 16;
        office.m_productionBuildings = 3;
        office.m_houses = 2;
        office.m_workersToday = 31;
        office.m_workerCapacity = 45;
        // Both arrays use index 2, so 33 tenants stand against room for 40.
        office.m_housingCapacity[2] = 40;
        office.m_tenants[2] = 33;
        const int32_t weekly[5][2] = {{120, 800}, {0, 1500}, {210, 900}, {40, 105}, {0, 60}};
        for (int s = 0; s < 5; ++s) {
            office.m_weeklyStats[s][0] = weekly[s][0];
            office.m_weeklyStats[s][1] = weekly[s][1];
        }
        // Each business is put in front of the office's linked list: it takes the old head as its
        // next, then becomes the head. The grain growers, added last with 20 of 20 workers,
        // therefore come before the fishermen with 8 of 15.
        for (auto [type, workers, wanted] :
             {std::tuple{WF_FISHERMEN, 8, 15}, std::tuple{WF_GRAIN_GROWERS, 20, 20}}) {
            const uint16_t b = g_World.AllocateBusiness();
            CBusiness& business = *g_World.GetBusiness(b);
            business.m_type = static_cast<uint8_t>(type);
            business.m_town = kTown;
            business.m_workers = static_cast<uint16_t>(workers);
            business.m_favouredCapacity = static_cast<uint16_t>(wanted);
            business.m_next = office.m_firstBusiness;
            office.m_firstBusiness = b;
        }
        // Grows the list to one captain if it is empty and never shrinks it, so entry 0 exists
        // before its wage is set and the office names 0 as administrator.
        g_Fleet.m_captains.resize(std::max<size_t>(g_Fleet.m_captains.size(), 1));
        g_Fleet.m_captains[0].m_wage = 15;
        office.m_administrator = 0;
        office.m_keepAmount[GOOD_BEER] = 12 * kUnitsPerBarrel;
        // One load below the 6 loads of timber in stock, so stock and kept amount differ.
        office.m_keepAmount[GOOD_TIMBER] = 5 * kUnitsPerLoad;
    }

    // Paints back to front on target -1: a plain background, the panel, the office over it, then
    // the office's controls, which are drawn here one by one.
    kvplat::PresentedFrame Draw() {
        dod_SetRenderDest(-1);
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFF4A5A66);
        dod_FillSolidRect(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFFFFFFFF);
        m_panel->Draw(-1, {0, 0, 0});
        m_office->Draw(-1, {0, 0, 0});
        // Pages differ in the controls they show, so hidden ones are skipped here.
        const auto drawIfShown = [](CDrawable& control) {
            if (control.IsVisible())
                control.Draw(-1, {0, 0, 0});
        };
        drawIfShown(m_office->CloseButton());
        drawIfShown(m_office->ActionButton());
        drawIfShown(m_office->MinusButton());
        drawIfShown(m_office->PlusButton());
        for (int row = 0; row < kKontorRows; ++row) {
            drawIfShown(m_office->RowMinus(row));
            drawIfShown(m_office->AmountBox(row));
            drawIfShown(m_office->RowPlus(row));
        }
        // Copies the finished picture from target -1 to -3 and makes -1 the destination again
        // before the swap. The frame is read only after the swap, since the read takes what the
        // window presents.
        dod_SetRenderSource(-1);
        dod_SetRenderDest(-3);
        dod_Blt_RC(0);
        dod_SetRenderDest(-1);
        dod_SwapBuffer(2);
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
        return frame;
    }

    CGameWindow m_window;
    HomeTownView m_view;
    std::unique_ptr<CAnimationPanel> m_panel;
    std::unique_ptr<CKontorParchment> m_office;
    uint16_t m_player = 0;
};

TEST_F(KontorParchmentShotTest, TheSixPagesOverThePanel) {
    const char* names[CKontorParchment::kPageCount] = {"overview",  "goods",    "weapons",
                                                       "warehouse", "purchase", "personal"};
    // The panel is opened to place it and choose its picture, then closed; Draw still paints it
    // beneath the office.
    m_panel->OpenCentered();
    m_panel->ShowAnimation(1);
    m_panel->Close();
    m_office->Open();
    // Centred on the screen, the window covers the panel's picture inside its frame.
    EXPECT_EQ(m_office->GetX(), m_panel->GetX() + 12);
    EXPECT_EQ(m_office->GetY(), m_panel->GetY() + 12);
    // Only neighbouring pages are compared. The first has no predecessor and is checked against 0.
    uint32_t previous = 0;
    for (int page = 0; page < CKontorParchment::kPageCount; ++page) {
        SCOPED_TRACE(names[page]);
        m_office->SelectPage(page);
        m_office->Tick();
        const kvplat::PresentedFrame frame = Draw();
        // Each page draws something of its own into the window.
        uint32_t hash = 2166136261u;
        // An FNV-1a style hash taking a whole pixel per step, so colour and position both count.
        // It covers just the window's 425 x 510 pixels; the panel's rim outside cannot make two
        // pages differ.
        for (int y = m_office->GetY(); y < m_office->GetY() + 510; ++y)
            for (int x = m_office->GetX(); x < m_office->GetX() + 425; ++x)
                hash = (hash ^ frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)]) * 16777619u;
        EXPECT_NE(hash, previous);
        previous = hash;
        fs::create_directories(KV_SHOTS_DIR);
        EXPECT_TRUE(kvplat::WriteFramePng(
            frame,
            (fs::path(KV_SHOTS_DIR) / (std::string("office-") + names[page] + ".png")).string().c_str()));
    }
}

}  // namespace
