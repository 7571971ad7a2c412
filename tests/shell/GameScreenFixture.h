#pragma once
// A new single-player game on the game screen for the tests that play through the window layer:
// Ada Brand in the third home town of the new-game list, at 32 bits, the mouse parked over the
// side area, the session's command journal started; the game screen torn down afterwards.
#include "FrontEndFixture.h"

#include <string>

#include "2DLib/Graphics.h"
#include "gamescreen/GameScreen.h"
#include "session/GameSession.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/LightningView.h"

namespace kvtest {

class GameScreenTest : public FrontEndTest {
protected:
    void TearDown() override {
        g_GameSession.SetCommandJournal(false);
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    void StartGame() {
        GraphicsConfig mode = g_GraphicsConfig;
        mode.colourDepth = 32;
        ASSERT_TRUE(SetDisplayMode(g_GraphicsConfig.window, mode));
        SinglePlayerChoice choice;
        choice.firstName = "Ada";
        choice.surname = "Brand";
        choice.homeTown = HomeTownWorldIndex(2);
        m_town = choice.homeTown;
        std::string why;
        ASSERT_TRUE(StartSinglePlayerGame(choice, &why)) << why;
        ASSERT_NE(g_TownView, nullptr);
        m_player = uint16_t(g_GameSession.m_currentPlayer);
        MoveTo(g_ScreenWidth - 60, g_ScreenHeight / 2);
        Frames(2);
        g_GameSession.SetCommandJournal(true);
    }
    // A click on the widget as the mouse makes it, and two frames for its effect.
    void Click(CDrawable& widget) {
        ClickOn(widget);
        Frames(2);
    }

    int m_town = 0;
    uint16_t m_player = 0;
};

}  // namespace kvtest
