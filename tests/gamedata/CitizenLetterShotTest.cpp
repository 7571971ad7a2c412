// The citizen statistics, the letter settings and the chat line drawn from the game folder's
// data on an 800 x 600 screen over a fresh demo game, each loaded with its real loader as the
// game screen's set-up and the info side menu load it, written to build/shots/windows/ for review.
#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/ViperButton.h"
#include "ShotScreen.h"
#include "common/Views.h"
#include "dialogs/ChatEntryLine.h"
#include "dialogs/CitizenStatsDialog.h"
#include "dialogs/LetterSettingsDialog.h"
#include "drawables/DrawFixture.h"
#include "files/IniCache.h"
#include "kvdriver/DemoWorld.h"
#include "platform/InputScript.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

namespace fs = std::filesystem;

namespace {

// Puts three windows of the game into a known state and saves a picture of each; the assertions
// cover loading, opening and the capture itself, not the look. The fixture brings up the screen,
// then the shared textures and buttons, then the game and its current player. The test changes
// town or trader records in the global world before Open, so that a window opens on them, and
// hands the drawables to Shoot.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Names town 0 as the shown one, the same entry of g_Towns that the test changes; the two have to
// stay in step.
class HomeTownView : public ILightningView {
public:
    bool Exists() const override { return true; }
    int ShownTown() const override { return 0; }
};

class CitizenLetterShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(shots::StartScreen(m_window, "citizens and letters test"));
        // The parchments' list (the template buttons' pictures among them) and the side menus'
        // (the letter settings' check mark).
        ASSERT_TRUE(g_TextureRegistry.LoadList("./scripts/parchment.ini", 16000));
        ASSERT_TRUE(g_TextureRegistry.LoadList("./scripts/sidemenu.ini", 20000));
        ASSERT_TRUE(CParchmentBase::LoadTextures());
        for (int32_t n = 0; n < kSharedButtonCount; ++n)
            g_SharedButtons[n].LoadFromIni("./scripts/buttons.ini", n);
        DemoNewGame game;
        game.year = 1300;
        m_player = StartDemoPlayerGame(game, DemoPlayer{});
        ASSERT_NE(m_player, 0xFFFF);
        g_GameSession.m_currentPlayer = m_player;
        // A bare pointer to a fixture member, so ResetViews in TearDown has to run while the
        // fixture still exists.
        Views().townView = &m_view;
    }
    void TearDown() override {
        ResetViews();
        ResetSimulation();
        for (CViperButton& b : g_SharedButtons)
            b.Reset();
        CDialogBG::ResetSharedSettings();
        shots::StopScreen(m_window);
    }
    // Every dialog's construction resets the dialogs' shared settings: loaded after it.
    static void LoadDialogSettings() {
        CDialogBG::LoadSharedSettings("./scripts/parchment.ini", 0);
        ASSERT_GT(CDialogBG::GetTileSize(), 0);
    }

    // Paints on target -1, copies that to target -3, swaps, and reads back what the window
    // presented. List order is paint order: a window goes first, its controls after it. Hidden
    // drawables are skipped, so a caller may list controls whatever their state.
    void Shoot(const std::string& name, std::initializer_list<CDrawable*> drawn) {
        dod_SetRenderDest(-1);
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFF4A5A66);
        dod_FillSolidRect(0, 0, kWidth, kHeight);
        // The constant colour outlasts the fill, so it goes back to full white before the
        // drawables paint.
        dod_SetConstantColor(0xFFFFFFFF);
        for (CDrawable* d : drawn)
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
        EXPECT_TRUE(kvplat::WriteFramePng(frame, (dir / (name + ".png")).string().c_str()));
    }

    CGameWindow m_window;
    HomeTownView m_view;
    uint16_t m_player = 0;
};

TEST_F(CitizenLetterShotTest, TheCitizensTheLetterSettingsAndTheChatLine) {
    CTown& town = g_Towns[0];
    // The two targets lie one below and one above half the current value: a satisfaction of 40
    // gives 19 here and 21 for entry 2.
    town.m_satisfactionTarget[0] = town.m_satisfaction[0] / 2 - 1;  // rising
    town.m_satisfactionTarget[2] = town.m_satisfaction[2] / 2 + 1;  // falling
    town.m_housing[2] = uint16_t(town.m_citizens[2]);               // crowded
    CCitizenStatsDialog citizens;
    LoadDialogSettings();
    ASSERT_TRUE(citizens.LoadFromIni("./scripts/parchment.ini", 0));
    ASSERT_GT(citizens.GetArrowTexture(), 0);
    citizens.Open();
    ASSERT_TRUE(citizens.IsShown());
    Shoot("citizens", {&citizens, &citizens.GetCloseButton()});
    citizens.Close();

    CLetterSettingsDialog letters;
    // Constructing this second dialog has reset what was loaded for the first, so the settings are
    // read again.
    LoadDialogSettings();
    ASSERT_TRUE(letters.LoadFromIni("./scripts/parchment.ini", 3));
    g_World.GetTrader(m_player)->m_letterSettings[1] = 2;
    // Six option bits with bit 4 cleared: 63 - 16 = 47. One option is off among five that are on,
    // so the picture shows both states.
    g_World.GetTrader(m_player)->m_letterOptions = 63 & ~(1 << 4);
    letters.Open();
    ASSERT_TRUE(letters.IsShown());
    // The marks stand at the end of the list so that they are painted over the toggles.
    Shoot("letters", {&letters,
                      &letters.GetMinusButton(0),
                      &letters.GetPlusButton(0),
                      &letters.GetNoticeToggle(0),
                      &letters.GetSoundToggle(0),
                      &letters.GetMinusButton(1),
                      &letters.GetPlusButton(1),
                      &letters.GetNoticeToggle(1),
                      &letters.GetSoundToggle(1),
                      &letters.GetMinusButton(2),
                      &letters.GetPlusButton(2),
                      &letters.GetNoticeToggle(2),
                      &letters.GetSoundToggle(2),
                      &letters.GetEventToggle(),
                      &letters.GetCloseButton(),
                      &letters.GetNoticeMark(0),
                      &letters.GetSoundMark(0),
                      &letters.GetNoticeMark(1),
                      &letters.GetSoundMark(1),
                      &letters.GetNoticeMark(2),
                      &letters.GetSoundMark(2),
                      &letters.GetEventMark()});
    letters.Close();

    CChatEntryLine chat;
    ASSERT_TRUE(chat.LoadFromIni("./scripts/ScreenGame.ini", 0));
    chat.Open();
    // The literal is split because a hex escape takes all the hex digits that follow it: unsplit,
    // \xFC would swallow the b, e and c of "beck". The space after \xA7 ends that escape by
    // itself.
    chat.SetEntryText("Good winds to all merchants of L\xFC"
                      "beck! \xA7 3");
    Shoot("chat", {&chat.GetEditBox()});
    chat.Close();
}

}  // namespace
