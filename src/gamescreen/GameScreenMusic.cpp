// The game screen's music: the sea, region and town titles of "./scripts/sound.ini". The
// tables are not read yet, so no title plays.
#include "gamescreen/GameScreen.h"

void CGameScreen::UpdateMusic() {}

void CGameScreen::SwitchMusic(int /*view*/) {}

void CGameScreen::PlayTownMusic(int /*town*/) {}
