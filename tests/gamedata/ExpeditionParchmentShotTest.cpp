// The expedition parchment drawn from the game folder's data on an 800 x 600 screen without a
// town view: a convoy with one ship in bad condition, three known destinations, a destination
// target and a free point chosen; written to build/shots/windows/expedition.png for review.
// Also the chart's point table as the game reads it from scripts/Expeditionen.dat.
#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "buildings/ExpeditionParchment.h"
#include "common/Views.h"
#include "drawables/DrawFixture.h"
#include "files/IniCache.h"
#include "fleet/Convoy.h"
#include "fleet/Fleet.h"
#include "platform/InputScript.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/ExpeditionDestination.h"
#include "world/ExplorationMap.h"
#include "world/Trader.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Checks the chart's point table against the destinations' own positions, then plays a short mouse
// session on the expedition window and saves the result as a picture. The fixture starts graphics,
// archives, fonts and shared buttons before it resets the world and adds the player. The second
// test fills the global world and fleet by hand, opens the window for that convoy and sends it
// mouse events, with a Tick after each click so that the window can act on it. Draw then captures
// what is on the screen.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

class ExpeditionParchmentShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists("kvarch0_eng_demo.cpr")) << "not run in a game folder";
        g_GraphicsConfig = GraphicsConfig{};
        g_GraphicsConfig.dllName = GraphicsLibraryPath();
        g_GraphicsConfig.width = kWidth;
        g_GraphicsConfig.height = kHeight;
        g_GraphicsConfig.colourDepth = 32;
        ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
        ASSERT_TRUE(m_window.Create(g_GraphicsConfig, kWidth, kHeight, "expedition parchment test"));
        // The loop variable is a reference to the pointer, so the new regions are stored in the
        // global array; slot 0 is made active below.
        for (CClipRegion*& clipper : g_BackBufferClippers)
            clipper = dod_GetRectClipper();
        ASSERT_TRUE(SetDisplayMode(m_window.GetWindow(), g_GraphicsConfig));
        dod_SetActiveClipper(g_BackBufferClippers[0]);
        MountArchives("kvarch%d_eng_demo.cpr");
        // Drops a table kept from an earlier test, so that the next GetPointTable reads this
        // folder's data. TearDown does the same for the tests that follow.
        CExplorationMap::ForgetPointTable();
        for (int32_t i = 0; i < kFontCount; ++i)
            ASSERT_TRUE(g_Fonts[i].LoadFromIni(kFontsIniFile, i)) << i;
        ASSERT_TRUE(CParchmentBase::LoadTextures());
        for (int32_t n = 0; n < kSharedButtonCount; ++n)
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        ResetSimulation();
        g_World.Reset(0);
        g_World.SetDate(0, 1402);
        m_player = g_World.AddTrader(0, 1, 0, 0);
        g_GameSession.m_currentPlayer = m_player;
    }
    void TearDown() override {
        // The point table test creates no parchment, hence the check. The window is closed and
        // destroyed first, while the fonts, textures and graphics library it draws with are still
        // there.
        if (m_parchment) {
            m_parchment->Close();
            m_parchment->ReleaseControls();
            m_parchment.reset();
        }
        for (CViperButton& button : g_SharedButtons)
            button.Reset();
        CExplorationMap::ForgetPointTable();
        ResetViews();
        ResetSimulation();
        CParchmentBase::FreeTextures();
        FreeGlobalFonts();
        g_TextureRegistry.Clear();
        UnmountArchives();
        g_IniCache.Clear();
        StopGraphics();
        m_window.Destroy();
    }

    kvplat::PresentedFrame Draw() {
        dod_SetRenderDest(-1);
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFF4A5A66);
        dod_FillSolidRect(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFFFFFFFF);
        m_parchment->Draw(-1, {0, 0, 0});
        EP& p = *m_parchment;
        // The controls are painted separately, after the window, so that they lie on top of it.
        // The element type is spelled out because the pointers have different types.
        for (CDrawable* control : std::initializer_list<CDrawable*>{
                 &p.CloseButton(), &p.GoButton(), &p.PlusButton(), &p.MinusButton(), &p.GoldBox(),
                 &p.TargetButton(0), &p.TargetButton(1), &p.PriorityButton(0), &p.PriorityButton(1)})
            if (control->IsVisible())
                control->Draw(-1, {0, 0, 0});
        dod_SetRenderSource(-1);
        dod_SetRenderDest(-3);
        dod_Blt_RC(0);
        dod_SetRenderDest(-1);
        dod_SwapBuffer(2);
        kvplat::PresentedFrame frame;
        // EXPECT and not ASSERT: a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
        return frame;
    }

    using EP = CExpeditionParchment;
    CGameWindow m_window;
    std::unique_ptr<EP> m_parchment;
    uint16_t m_player = 0;
};

TEST_F(ExpeditionParchmentShotTest, ThePointTableOfTheDataAndItsDiscovery) {
    const std::vector<ExplorationPoint>& points = CExplorationMap::GetPointTable();
    ASSERT_EQ(points.size(), 41u);
    for (uint32_t id = 0; id < points.size(); ++id) {
        int16_t x = 0, y = 0;
        // Two sources give a point's position, the loaded table and the destination class, and
        // they have to agree for each of the ids 0 to 40.
        ASSERT_TRUE(CExpeditionDestination::GetPosition(id, x, y));
        EXPECT_EQ(points[id].x, x) << id;
        EXPECT_EQ(points[id].y, y) << id;
    }
    for (const uint32_t id : {0u, 17u, 21u, 40u}) {
        // A fresh map for each id, so that an earlier discovery cannot count. Asked at a point's
        // exact coordinates, the nearest point is that point at distance 0, and no other may be
        // marked.
        CExplorationMap map;
        map.DiscoverNearest(points[id].x, points[id].y);
        EXPECT_TRUE(map.IsDiscovered(id)) << id;
        for (uint32_t other = 0; other < points.size(); ++other) {
            if (other != id) {
                EXPECT_FALSE(map.IsDiscovered(other)) << id << " " << other;
            }
        }
    }
}

TEST_F(ExpeditionParchmentShotTest, TheParchmentWithTwoTargets) {
    CTrader& trader = *g_World.GetTrader(m_player);
    trader.m_money = 12000;
    // The western coast known too, so the whole chart shows.
    for (const uint32_t id : {3u, 8u, 14u, 25u, 33u})
        trader.m_exploration.DiscoverNearest(CExplorationMap::GetPointTable()[id].x,
                                             CExplorationMap::GetPointTable()[id].y);
    // Bits 0 to 2, one for each of the three destinations filled in below.
    trader.m_exploration.m_flags = 0x7;
    // All three ids are among the points discovered above, so the destinations lie on known parts
    // of the chart.
    const uint8_t ids[3] = {3, 14, 25};
    for (int i = 0; i < 3; ++i) {
        g_World.m_destinations[i].Init(ids[i], 0, 1, 2);
        g_World.m_destinations[i].m_discoveryTick = 0;
    }
    uint16_t ships[2] = {};
    for (uint16_t& s : ships) {
        CShip* ship = g_Fleet.CreateShip(s, 0, NEW_SHIP_IN_PORT);
        ASSERT_NE(ship, nullptr);
        ship->m_owner = static_cast<uint8_t>(m_player);
    }
    for (uint16_t s : ships)
        g_Fleet.m_ships[s].m_maxHull = g_Fleet.m_ships[s].m_hull = 300;
    // The second ship is left with a third of its hull, 100 of 300, while the first is whole; this
    // gives the one bad ship expected below.
    g_Fleet.m_ships[ships[1]].m_hull = 100;
    const uint16_t c = g_Fleet.TakeConvoyEntry();
    CConvoy& convoy = g_Fleet.m_convoys[c];
    convoy.m_state = 0;
    convoy.m_owner = static_cast<uint8_t>(m_player);
    convoy.m_flags = CONVOY_PRIVATE;
    // Membership is kept in both directions: the convoy names its first ship, the ships are
    // chained through m_nextInList up to kNone16, and each ship names the convoy in m_convoy. All
    // of these have to agree.
    convoy.m_leader = convoy.m_firstMember = ships[0];
    convoy.m_voyageMoney = 1500;
    g_Fleet.m_ships[ships[0]].m_nextInList = ships[1];
    g_Fleet.m_ships[ships[1]].m_nextInList = kNone16;
    for (uint16_t s : ships)
        g_Fleet.m_ships[s].m_convoy = c;

    m_parchment = std::make_unique<EP>();
    ASSERT_TRUE(m_parchment->LoadFromIni("./scripts/parchment.ini", 4));
    m_parchment->SetConvoy(c);
    m_parchment->Open();
    ASSERT_TRUE(m_parchment->IsVisible());
    EXPECT_FALSE(m_parchment->IsZoomed());
    EXPECT_EQ(m_parchment->GetBadShips(), 1u);
    // Without a town view the window centres in (0, 80, 500 x 500).
    EXPECT_EQ(m_parchment->GetX(), (500 - m_parchment->GetWidth()) / 2);
    // Destination 0 as target 1, then a free point chosen.
    const EP::Marker at = m_parchment->GetMarker(0);
    m_parchment->OnMouse({at.x + 1, at.y, 0}, kMouseLeftReleased);
    m_parchment->Tick();
    CViperButton& first = m_parchment->TargetButton(0);
    // The button gets the whole course of a click: enter, held, released. The pointer leaves it
    // only after the Tick that handles the click.
    first.OnMouseEnter(0);
    first.OnMouse({}, kMouseLeftHeld);
    first.OnMouse({}, kMouseLeftReleased);
    m_parchment->Tick();
    first.OnMouseLeave(0);
    EXPECT_EQ(m_parchment->GetTarget(0).destination, 0);
    const Point3 chart = m_parchment->ChartOrigin();
    // OnMouse takes screen positions, so the offset of 120, 110 is added to the chart's origin.
    // This choice is not asserted; it shows in the picture.
    m_parchment->OnMouse({chart.x + 120, chart.y + 110, 0}, kMouseLeftReleased);
    m_parchment->Tick();
    const kvplat::PresentedFrame frame = Draw();
    fs::create_directories(fs::path(KV_SHOTS_DIR) / "windows");
    EXPECT_TRUE(kvplat::WriteFramePng(
        frame, (fs::path(KV_SHOTS_DIR) / "windows" / "expedition.png").string().c_str()));
}

}  // namespace
