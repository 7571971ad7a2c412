#include "shell/GameScreenEntry.h"

#include "common/Indexes.h"
#include "common/Views.h"
#include "gamescreen/GameScreen.h"

bool EnterGameScreen() {
    // Minimal stand-in until the game screen's set-up is merged: the screen as it is.
    return TheGameScreen() != nullptr;
}

void ShowHomeTown(int32_t homeTown, bool loadedGame) {
    if (homeTown < 0 || homeTown >= kTownCount)
        return;
    ILightningView& town = *Views().townView;
    town.ShowMap(homeTown, loadedGame, false);
    if (loadedGame)
        town.SetShown(true);
}

void LeaveGameScreen() {
    if (CGameScreen* screen = TheGameScreen())
        screen->Teardown();
}
