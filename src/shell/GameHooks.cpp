#include "shell/GameHooks.h"

#include "gamescreen/GameScreen.h"

void ApplyTownViewDisplayOptions(const uint8_t[6]) {}

void ReleaseSeaRouter() {}

void UpdateGameScreenMusic() {
    if (CGameScreen* screen = TheGameScreen(); screen && screen->IsSetUp())
        screen->UpdateMusic();
}

void SetGameScreenMusicTimes(uint32_t nextMusic, uint32_t nextAtmosphere) {
    if (CGameScreen* screen = TheGameScreen())
        screen->m_music.SetTimes(nextMusic, nextAtmosphere);
}
