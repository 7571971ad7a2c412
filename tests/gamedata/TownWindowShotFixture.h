/*
 * Prepares everything a building window needs to open and be drawn, and takes it away again. A
 * derived fixture calls StartTownWindows from its SetUp and then makes its windows, which find the
 * town view, panel and player through global state. The set-up runs from screen and textures to
 * buttons and panel, then the views, and the world last. StopTownWindows must come after the
 * derived fixture has destroyed its windows, since it ends the panel, the shared buttons and the
 * screen they use.
 */
#pragma once
// The review pictures of the town's building windows and dialogs: the screen, the shared
// parchment pictures and buttons, the animation panel, a stand-in town view and a small world
// whose player holds an office in town 0 and is its mayor, with a few businesses and a guard.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <tuple>

#include "2DLib/FilledRect.h"
#include "2DLib/GameWindow.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "ShotScreen.h"
#include "buildings/BuildingPageLinks.h"
#include "common/Views.h"
#include "gamescreen/AnimationPanel.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "shell/GameApp.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/NameGenerator.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

class TownWindowShotTest : public ::testing::Test {
protected:
    static constexpr int kShotWidth = 800;
    static constexpr int kShotHeight = 600;
    static constexpr uint8_t kShotTown = 0;

    class ShotTownView : public ILightningView {
    public:
        bool Exists() const override { return true; }
        int ShownTown() const override { return kShotTown; }
    };

    // The screen under `title` and the world above; false assertions stop the test.
    void StartTownWindows(const char* title) {
        // Fatal assertions in here return from this function alone, so the caller has to test
        // HasFatalFailure before going on.
        ASSERT_TRUE(shots::StartScreen(m_window, title));
        for (int32_t id : {16014, 16030, 16031})
            ASSERT_TRUE(g_TextureRegistry.AddTexture("./scripts/tex_gen.ini", id)) << id;
        SetSignTexturesFromRegistry();
        ASSERT_TRUE(CParchmentBase::LoadTextures());
        for (int32_t n = 0; n < kSharedButtonCount; ++n)
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        m_panel = std::make_unique<CAnimationPanel>();
        ASSERT_TRUE(m_panel->LoadFromIni("./scripts/animation.ini", 0));
        m_panel->SetSize(451, 537, 0);
        Views().townView = &m_view;
        m_townView.SetPosition(0, 0, 0);
        m_townView.SetSize(kShotWidth, kShotHeight, 0);
        m_townView.SetVisible(true);
        GetParchmentViews().townView = &m_townView;
        SortGoodsDisplayOrder();
        g_NameGenerator.LoadFromIni();

        ResetSimulation();
        g_World.Reset(0);
        g_World.SetDate(0, 1402);
        // Moves the clock on by 40 * 256 + 130 = 10370 ticks.
        g_World.m_tick += 40 * 256 + 130;
        // The fillers all live in town 1, which leaves the player as the first trader made here
        // with a home in the shot town.
        while (g_World.GetTraderCount() < 20)
            g_World.AddTrader(1, 1, 0, 0);
        m_player = g_World.AddTrader(kShotTown, 0, 0, 0);
        g_GameSession.m_currentPlayer = m_player;
        CTrader& player = *g_World.GetTrader(m_player);
        player.m_male = 1;
        player.m_firstName = "Jorin";
        player.m_familyName = "Tallowmere";
        player.m_money = 40000;
        player.m_homeTown = kShotTown;
        player.m_socialRank[kShotTown] = 2;
        CKontor& office = *g_World.FindKontor(m_player, kShotTown, true);
        office.m_goods.m_stock[GOOD_BEER] = 30 * kUnitsPerBarrel;
        office.m_goods.m_stock[GOOD_TIMBER] = 12 * kUnitsPerLoad;
        CTown& town = g_Towns[kShotTown];
        town.m_population = 4271;
        // The council keeps the mayor's trader index in one byte, so the player's index has to
        // stay below 256.
        town.m_council.m_mayor = static_cast<uint8_t>(m_player);
        town.m_guardStanding[0] = 2;
        town.m_guardRecruited[1] = 1;
        town.m_guardStanding[3] = 1;
        // The tuples hold plain ints, hence the casts to the narrower and unsigned fields.
        for (auto [type, workers, productivity] :
             {std::tuple{WF_GRAIN_GROWERS, 20, 1300}, std::tuple{WF_FISHERMEN, 10, 1100},
              std::tuple{WF_BREWERS, 8, 500}}) {
            town.m_businesses[type].m_workers = static_cast<uint16_t>(workers);
            town.m_businesses[type].m_productivity = static_cast<uint32_t>(productivity);
        }
        town.m_wells = 3;
    }
    // Undoes StartTownWindows; the windows made by a test go first.
    void StopTownWindows() {
        m_panel.reset();
        for (CViperButton& button : g_SharedButtons)
            button.Reset();
        // Drops the pointer to m_townView, which would otherwise outlive this fixture.
        GetParchmentViews() = {};
        ResetViews();
        ResetSimulation();
        shots::StopScreen(m_window);
    }

    CGameWindow m_window;
    ShotTownView m_view;
    // The screen-sized rectangle that the parchments know as the town view; m_view answers
    // separately which town is shown.
    CFilledRect m_townView;
    std::unique_ptr<CAnimationPanel> m_panel;
    uint16_t m_player = 0;
};
