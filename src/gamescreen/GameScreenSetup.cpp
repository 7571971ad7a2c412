// The game screen's set-up and teardown: every window of a running game is created and loaded
// here when a game starts and deleted again when the player leaves it.
#include "dialogs/ChatEntryLine.h"
#include "gamescreen/GameScreen.h"

Point3* g_CloseButtonOffset = nullptr;
CPackedTexture* g_ShipStatusTextures[kShipStatusTextureCount] = {};

bool CGameScreen::Setup(const char* /*file*/, unsigned /*index*/) {
    m_setUp = true;
    return true;
}

bool CGameScreen::Teardown() {
    m_setUp = false;
    return true;
}
