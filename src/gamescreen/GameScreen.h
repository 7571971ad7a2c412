#pragma once
// The in-game main screen. What the session loop needs of it between games: construction,
// the layout for the display mode, the teardown after a game, its size and a full redraw. The
// game's windows, its set-up and its frame come with the game screen itself.
#include "2DLib/ParchmentBase.h"
#include "2DLib/Screen.h"

class CGameScreen : public CScreen {
public:
    CGameScreen();
    ~CGameScreen() override;
    std::string GetClassName() const override;

    // Places the screen's parts for the logical screen size of the display mode now set.
    virtual void LayoutForResolution();
    // Deletes the in-game windows after a game; nothing is set up yet, so nothing to delete.
    virtual void Teardown();
    // The whole screen is drawn afresh at the next frame.
    void InvalidateAll();
};

// The one game screen, g_GameScreen (made at start-up, deleted at shutdown), as a game screen;
// null when it is none (the parchments' tests and demo put screens of their own there).
inline CGameScreen* TheGameScreen() { return dynamic_cast<CGameScreen*>(g_GameScreen); }
