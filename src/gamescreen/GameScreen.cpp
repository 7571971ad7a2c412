#include "gamescreen/GameScreen.h"

CGameScreen::CGameScreen() : CScreen("CGameScreen") {}

CGameScreen::~CGameScreen() = default;

std::string CGameScreen::GetClassName() const { return "CGameScreen"; }

void CGameScreen::LayoutForResolution() {}

void CGameScreen::Teardown() {}

void CGameScreen::InvalidateAll() { Invalidate(); }
