/*
 * Passes the shell's calls on to the town view and the game screen, and drops them while the
 * target does not exist.
 */
#include "shell/GameHooks.h"

#include "gamescreen/GameScreen.h"
#include "townview/LightningView.h"

void ApplyTownViewDisplayOptions(const uint8_t details[6]) {
    if (g_TownView)
        g_TownView->ApplyDisplayOptions(details);
}

void ReleaseSeaRouter() {}

void UpdateGameScreenMusic() {
    if (CGameScreen* screen = TheGameScreen(); screen && screen->IsSetUp())
        screen->UpdateMusic();
}

// Needs only an existing screen, not one that is set up.
void SetGameScreenMusicTimes(uint32_t nextMusic, uint32_t nextAtmosphere) {
    if (CGameScreen* screen = TheGameScreen())
        screen->m_music.SetTimes(nextMusic, nextAtmosphere);
}
