// The game screen's layout for the three logical screen widths.
#include "gamescreen/GameScreen.h"

void CGameScreen::LayoutForResolution() { LayoutTopBar(); }

void CGameScreen::LayoutTopBar() {}

int32_t CGameScreen::TopLeftWidth() const { return 0; }
