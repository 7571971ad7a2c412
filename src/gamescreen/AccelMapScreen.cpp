#include "gamescreen/AccelMapScreen.h"

CAccelMapScreen* g_AccelMapScreen = nullptr;

CAccelMapScreen::CAccelMapScreen() : CScreen("CAccelMapScreen") {}

CAccelMapScreen::~CAccelMapScreen() = default;

std::string CAccelMapScreen::GetClassName() const { return "CAccelMapScreen"; }

bool CAccelMapScreen::LoadFromIni(const char*, int32_t section) {
    m_loadedIndex = section;
    ++m_loadCount;
    return true;
}

void CAccelMapScreen::Release() { m_loadedIndex = -1; }

void CAccelMapScreen::Prepare() {}

int32_t CAccelMapScreen::Update() { return 0; }
