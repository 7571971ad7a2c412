/*
 * Constructs, destroys, names and invalidates the game screen.
 */
#include "gamescreen/GameScreen.h"

#include "dialogs/ChatEntryLine.h"

CGameScreen::CGameScreen() : CScreen("CGameScreen") {}

// Defaulted here because m_chatLine's unique_ptr needs the complete CChatEntryLine.
CGameScreen::~CGameScreen() = default;

std::string CGameScreen::GetClassName() const { return "CGameScreen"; }

void CGameScreen::InvalidateAll() { Invalidate(); }
