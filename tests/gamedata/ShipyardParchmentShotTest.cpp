// The shipyard window drawn from the game folder's data on an 800 x 600 screen, over the
// animation panel: each of its five pages for a player with ships in the town (one leading a
// convoy) and contracts on the stocks, written to build/shots/windows/shipyard-<page>.png for
// review.
#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "ShotScreen.h"
#include "buildings/ShipyardParchment.h"
#include "common/CommandTypes.h"
#include "common/Views.h"
#include "dialogs/AutoTradeParchment.h"
#include "drawables/DrawFixture.h"
#include "files/IniCache.h"
#include "fleet/Convoy.h"
#include "fleet/EscortFitting.h"
#include "fleet/Fleet.h"
#include "gamescreen/AnimationPanel.h"
#include "platform/InputScript.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"
#include "world/Trader.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Draws two of the game's windows on the real graphics library without a visible player and saves
// them as pictures. The fixture first loads the art and fills the global world, fleet and town
// with a small scene, then makes the shipyard window over it. The tests open a window, draw it and
// its controls onto the back buffer, present that and read the frame back for the file. The world,
// the shared buttons, the views and the panel pointer are global, so the tear-down has to undo
// them before the screen closes.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint8_t kTown = 0;

// Stands in for the real town view and reports town 0 as shown, the same town in which the fixture
// docks its ships and places its contracts. If the two differed, the window would be asked about a
// town without the scene.
class HomeTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
    int ShownTown() const override { return kTown; }
};

class ShipyardParchmentShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shots::StartScreen(m_window, "shipyard window test"));
        // What the main menu and the game screen's set-up load before the window.
        for (int32_t id : {16014, 16030, 16031})
            ASSERT_TRUE(g_TextureRegistry.AddTexture("./scripts/tex_gen.ini", id)) << id;
        // Takes the sign textures out of the registry, so it has to follow the loop that adds
        // them.
        SetSignTexturesFromRegistry();
        ASSERT_TRUE(CParchmentBase::LoadTextures());
        for (int32_t n = 0; n < kSharedButtonCount; ++n)
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        m_panel = std::make_unique<CAnimationPanel>();
        ASSERT_TRUE(m_panel->LoadFromIni("./scripts/animation.ini", 0));
        m_panel->SetSize(451, 537, 0);
        // The global views keep a bare pointer to a member of this fixture; ResetViews in the
        // tear-down drops it before the fixture is gone.
        Views().townView = &m_view;

        ResetSimulation();
        g_World.Reset(0);
        g_World.SetDate(0, 1402);
        // Moves the clock on by 40 * 256 + 130 = 10370 ticks, which is forty days and just over
        // half a day.
        g_World.m_tick += 40 * kTicksPerDayHere + 130;
        m_player = g_World.AddTrader(kTown, 1, 0, 0);
        g_GameSession.m_currentPlayer = m_player;
        // Needs m_player, because the scene's ships, money and office are all hung on that trader.
        MakeYard();

        m_yard = std::make_unique<CShipyardParchment>();
        m_yard->SetSize(425, 510, 0);
        ASSERT_TRUE(m_yard->LoadFromIni("./scripts/BuildingParchment.ini", 0));
    }
    // Goes roughly backwards through the set-up: the window lets go of its controls first, then
    // the panel and the shared buttons, and the screen closes last because StopScreen frees the
    // textures and fonts they were drawn with.
    void TearDown() override {
        m_yard->Close();
        m_yard->ReleaseControls();
        m_yard.reset();
        // Cleared before the panel is freed, so the global never points at a destroyed panel.
        g_AnimationPanel = nullptr;
        m_panel.reset();
        for (CViperButton& button : g_SharedButtons)
            button.Reset();
        ResetViews();
        ResetSimulation();
        shots::StopScreen(m_window);
    }

    static constexpr uint32_t kTicksPerDayHere = 256;

    // Makes a ship lying in port and puts it at the head of its owner's chain, so the newest ship
    // comes first. The index returned is what the convoy commands need. Capacity and crew grow
    // with the class: class 0 gets 10000 and 8 men, class 3 gets 40000 and 20 men.
    uint16_t Docked(uint8_t owner, int shipClass, const char* name, int32_t hull) {
        uint16_t i = kNone16;
        CShip* s = g_Fleet.CreateShip(i, kTown, NEW_SHIP_IN_PORT);
        s->m_owner = owner;
        s->m_class = static_cast<uint8_t>(shipClass);
        s->m_maxHull = 10000;
        // The callers pass less than the maximum, so each docked ship has damage to repair: 7200
        // of 10000 leaves 2800 missing.
        s->m_hull = hull;
        s->m_capacity = (shipClass + 1) * 10000;
        s->m_crew = static_cast<uint16_t>(8 + 4 * shipClass);
        s->m_readiness = 0x300;
        std::snprintf(s->m_name, sizeof s->m_name, "%s", name);
        CTrader& trader = *g_World.GetTrader(owner);
        // The old head must be saved in the new ship before the trader's head is replaced; the
        // other way round the ship would point at itself and the rest of the chain would be lost.
        s->m_nextOfOwner = trader.m_firstShip;
        trader.m_firstShip = i;
        s->UpdateLoad();
        return i;
    }
    // Links the ship as Docked does, but creates it under construction and leaves name, crew and
    // capacity alone. The hull is set against a maximum of 20000, so 3000 is 15 percent and 0 is a
    // ship with nothing built yet.
    void Contract(uint8_t owner, int shipClass, int32_t hull) {
        uint16_t i = kNone16;
        CShip* s = g_Fleet.CreateShip(i, kTown, NEW_SHIP_UNDER_CONSTRUCTION);
        s->m_owner = owner;
        s->m_class = static_cast<uint8_t>(shipClass);
        s->m_maxHull = 20000;
        s->m_hull = hull;
        CTrader& trader = *g_World.GetTrader(owner);
        s->m_nextOfOwner = trader.m_firstShip;
        trader.m_firstShip = i;
    }
    void MakeYard() {
        CTrader& trader = *g_World.GetTrader(m_player);
        trader.m_firstName = "Jorin";
        trader.m_familyName = "Tallowmere";
        trader.m_money = 60000;
        // A second trader, so that one of the three contracts belongs to somebody other than the
        // player.
        const uint16_t rival = g_World.AddTrader(kTown, 1, 0, 0);
        g_World.GetTrader(rival)->m_firstName = "Ada";
        g_World.GetTrader(rival)->m_familyName = "Quillworth";
        CTown& town = g_Towns[kTown];
        town.m_businesses[WF_SHIPYARD_WORKERS].m_workers = 12;
        for (int good : {GOOD_TIMBER, GOOD_CLOTH, GOOD_IRON_GOODS, GOOD_HEMP, GOOD_PITCH})
            town.m_goods.m_stock[good] = 12 * GoodUnitSize(good);
        // Overwrites the twelve units the loop has just given, leaving pitch as the one scarce
        // material beside four plentiful ones.
        town.m_goods.m_stock[GOOD_PITCH] = 1 * GoodUnitSize(GOOD_PITCH);
        CKontor& office = *g_World.FindKontor(m_player, kTown, true);
        office.m_goods.m_stock[GOOD_TIMBER] = 4 * kUnitsPerLoad;
        const uint16_t lead = Docked(static_cast<uint8_t>(m_player), 3, "Silver Heron", 7200);
        FitAsEscort(g_Fleet.m_ships[lead]);
        const uint16_t member = Docked(static_cast<uint8_t>(m_player), 1, "Marten", 5400);
        // The convoy is made through the game's own commands instead of by setting fields. The
        // join names the lead ship, so it has to run after the create.
        GameCommand create(CMD_CREATE_CONVOY, lead, 1, 0, 0);
        ExecuteCommand(create);
        GameCommand join(CMD_JOIN_CONVOY, lead, member, 0, 0);
        ExecuteCommand(join);
        // These two stay outside the convoy; with the pair above, the port holds one ship of each
        // class from 0 to 3.
        Docked(static_cast<uint8_t>(m_player), 2, "Sea Lantern", 6100);
        Docked(static_cast<uint8_t>(m_player), 0, "Wren", 9000);
        Contract(static_cast<uint8_t>(m_player), 2, 3000);
        Contract(static_cast<uint8_t>(rival), 3, 0);
        Contract(static_cast<uint8_t>(m_player), 1, 0);
    }

    // Paints from back to front: a plain ground, the panel, the window, then the window's
    // controls, which are drawn separately here. The finished buffer is copied, swapped and read
    // back as the frame returned.
    kvplat::PresentedFrame Draw() {
        dod_SetRenderDest(-1);
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFF4A5A66);
        dod_FillSolidRect(0, 0, kWidth, kHeight);
        // Back to opaque white, so that the panel and window are not drawn with the ground's
        // colour still set.
        dod_SetConstantColor(0xFFFFFFFF);
        m_panel->Draw(-1, {0, 0, 0});
        m_yard->Draw(-1, {0, 0, 0});
        for (CDrawable* control : std::initializer_list<CDrawable*>{
                 &m_yard->CloseButton(), &m_yard->PreviousButton(), &m_yard->NextButton(),
                 &m_yard->MinusButton(), &m_yard->PlusButton(), &m_yard->ConfirmButton(), &m_yard->NameBox(),
                 &m_yard->ScrollList().GetScrollbar()})
            if (control->IsVisible())
                control->Draw(-1, {0, 0, 0});
        dod_SetRenderSource(-1);
        dod_SetRenderDest(-3);
        dod_Blt_RC(0);
        dod_SetRenderDest(-1);
        dod_SwapBuffer(2);
        kvplat::PresentedFrame frame;
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot stand
        // in a function that returns a frame.
        EXPECT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
        return frame;
    }

    CGameWindow m_window;
    HomeTownView m_view;
    std::unique_ptr<CAnimationPanel> m_panel;
    std::unique_ptr<CShipyardParchment> m_yard;
    uint16_t m_player = 0;
};

TEST_F(ShipyardParchmentShotTest, TheFivePagesOverThePanel) {
    // Indexed by page number, so the order must follow the page constants. A new page needs a name
    // here, or its entry is null when the file name is put together.
    const char* names[CShipyardParchment::kPageCount] = {"repair", "newship", "contracts", "extend",
                                                         "rename"};
    // The shipyard's scene with the side page's curtain, as the page leaves the panel.
    g_AnimationPanel = m_panel.get();
    m_panel->OpenCentered();
    m_panel->ShowAnimation(2);
    m_panel->Close();
    m_panel->m_textAreaTop = 210;
    m_yard->Open();
    uint32_t previous = 0;
    for (int page = 0; page < CShipyardParchment::kPageCount; ++page) {
        SCOPED_TRACE(names[page]);
        m_yard->SelectPage(page);
        // Enter, held and released together make one click on the plus button, so this page is
        // pictured after a step has been asked for.
        if (page == CShipyardParchment::PAGE_EXTEND) {
            m_yard->Tick();
            m_yard->PlusButton().OnMouseEnter(0);
            m_yard->PlusButton().OnMouse({}, kMouseLeftHeld);
            m_yard->PlusButton().OnMouse({}, kMouseLeftReleased);
        }
        m_yard->Tick();
        m_yard->Tick();
        const kvplat::PresentedFrame frame = Draw();
        // An FNV-1a style hash taken over whole pixels instead of bytes; the unsigned product is
        // meant to wrap.
        uint32_t hash = 2166136261u;
        // Covers just the window's rectangle. The 510 and 425 repeat the size given in SetUp and
        // have to change with it.
        for (int y = m_yard->GetY(); y < m_yard->GetY() + 510; ++y)
            for (int x = m_yard->GetX(); x < m_yard->GetX() + 425; ++x)
                hash = (hash ^ frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)]) * 16777619u;
        // Compares with the page before, to catch a page change that leaves the picture as it was.
        // The first page is compared with the starting 0.
        EXPECT_NE(hash, previous);
        previous = hash;
        const fs::path dir = fs::path(KV_SHOTS_DIR) / "windows";
        fs::create_directories(dir);
        EXPECT_TRUE(kvplat::WriteFramePng(
            frame, (dir / (std::string("shipyard-") + names[page] + ".png")).string().c_str()));
    }
}

// The automatic trade dialog over the town view's place, on a stop of a two-stop route with a
// purchase, a sale and an office transfer, written to build/shots/windows/autotrade.png.
TEST_F(ShipyardParchmentShotTest, TheAutomaticTradeDialog) {
    // A dialog made resets the dialogs' shared settings: they are loaded after it.
    CAutoTradeParchment dialog;
    CDialogBG::LoadSharedSettings("./scripts/parchment.ini", 0);
    ASSERT_TRUE(dialog.LoadFromIni("./scripts/parchment.ini", 0));
    const uint16_t a = g_TradeRoutePool.AllocateStop(), b = g_TradeRoutePool.AllocateStop();
    // The defaults go in before the fields below are written, so the test's own values stand on
    // top of them.
    for (uint16_t s : {a, b})
        g_TradeRoutePool.GetStop(s)->SetDefaultContents();
    TradeRouteStop& stop = *g_TradeRoutePool.GetStop(a);
    stop.m_town = kTown;
    // The two stops point at each other, a to b and b to a, which closes the route into a ring.
    stop.m_next = b;
    g_TradeRoutePool.GetStop(b)->m_town = 3;
    g_TradeRoutePool.GetStop(b)->m_next = a;
    // The three orders differ in their signs: amount above zero with a limit below zero, both
    // above zero, and an amount below zero with a limit of zero.
    stop.m_amount[GOOD_BEER] = 10 * kUnitsPerBarrel;
    stop.m_priceLimit[GOOD_BEER] = -60;
    stop.m_amount[GOOD_TIMBER] = 4 * kUnitsPerLoad;
    stop.m_priceLimit[GOOD_TIMBER] = 120;
    stop.m_amount[GOOD_CLOTH] = -3 * kUnitsPerBarrel;
    stop.m_priceLimit[GOOD_CLOTH] = 0;
    uint16_t ship = kNone16;
    // Walks to the end of the player's chain and keeps the last index. New ships are linked in at
    // the front, so the end is the far side from the latest contract. An empty chain would leave
    // kNone16.
    for (uint16_t i : g_Fleet.ShipChain(g_World.GetTrader(m_player)->m_firstShip, &CShip::m_nextOfOwner))
        ship = i;
    dialog.Open(a, ship, false);
    ASSERT_TRUE(dialog.IsOpen());
    dod_SetRenderDest(-1);
    dod_ResetClipper();
    dod_AddClipRect_4i(0, 0, kWidth, kHeight);
    dod_SetConstantColor(0xFF4A5A66);
    dod_FillSolidRect(0, 0, kWidth, kHeight);
    dod_SetConstantColor(0xFFFFFFFF);
    dialog.Draw(-1, {0, 0, 0});
    std::vector<CDrawable*> controls = {&dialog.CloseButton(), &dialog.NextButton(), &dialog.PreviousButton(),
                                        &dialog.UndoButton(),  &dialog.Legend(0),    &dialog.Legend(1)};
    // Adds twelve controls for each good: the handle, five order buttons, and minus, box and plus
    // for both amount and price.
    for (int g = 0; g < CAutoTradeParchment::kGoods; ++g) {
        controls.push_back(&dialog.DragHandle(g));
        for (int k = 0; k < 5; ++k)
            controls.push_back(&dialog.OrderButton(g, static_cast<RouteOrder>(k)));
        for (CDrawable* d : std::initializer_list<CDrawable*>{&dialog.AmountMinus(g), &dialog.AmountBox(g),
                                                              &dialog.AmountPlus(g), &dialog.PriceMinus(g),
                                                              &dialog.PriceBox(g), &dialog.PricePlus(g)})
            controls.push_back(d);
    }
    for (CDrawable* d : controls)
        if (d->IsVisible())
            d->Draw(-1, {0, 0, 0});
    dod_SetRenderSource(-1);
    dod_SetRenderDest(-3);
    dod_Blt_RC(0);
    dod_SetRenderDest(-1);
    dod_SwapBuffer(2);
    kvplat::PresentedFrame frame;
    ASSERT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
    const fs::path dir = fs::path(KV_SHOTS_DIR) / "windows";
    fs::create_directories(dir);
    EXPECT_TRUE(kvplat::WriteFramePng(frame, (dir / "autotrade.png").string().c_str()));
    // Done while the screen is still up, because the textures are freed in the tear-down; the
    // shared settings are static and would otherwise outlast this test.
    dialog.Reset();
    CDialogBG::ResetSharedSettings();
}

}  // namespace
