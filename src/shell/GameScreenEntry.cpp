#include "shell/GameScreenEntry.h"

#include "common/Indexes.h"
#include "common/Views.h"
#include "gamescreen/ChartTables.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/NavMap.h"
#include "session/GameSession.h"
#include "world/Town.h"

namespace {
// Both starts name the same file; the file layer ignores the letter case of names.
constexpr const char* kGameScreenIni = "./scripts/ScreenGame.ini";
constexpr int kNoBattleShown = 255;
}  // namespace

bool EnterGameScreen() {
    CGameScreen* screen = TheGameScreen();
    if (!screen)
        return false;
    // A load inside a running game keeps the windows and starts the screen's state afresh.
    if (screen->IsSetUp()) {
        screen->ResetState();
        return true;
    }
    if (screen->Setup(kGameScreenIni, 0))
        return true;
    screen->Teardown();
    return false;
}

void ShowHomeTown(int32_t homeTown, bool loadedGame) {
    if (homeTown < 0 || homeTown >= kTownCount)
        return;
    ILightningView& town = *Views().townView;
    if (loadedGame) {
        if (g_NavMap)
            g_NavMap->ClearGameState();
        // A battle of the player under way is shown instead of the town.
        // The forced map switch builds the town's view objects itself.
        if (Views().seaBattles->ShownBattle() == kNoBattleShown)
            town.ShowMap(homeTown, true, false);
    } else {
        town.ShowMap(homeTown, false, false);
    }
    if (g_NavMap) {
        g_NavMap->CenterOn(kTownChartPos[homeTown].x, kTownChartPos[homeTown].y);
        if (loadedGame)
            g_NavMap->SetShown(false);
    }
    if (loadedGame)
        town.SetShown(true);
}
