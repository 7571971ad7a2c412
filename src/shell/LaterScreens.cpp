#include "shell/LaterScreens.h"

CMissionScreen* g_MissionScreen = nullptr;
CCampaignScreen* g_CampaignScreen = nullptr;
CGameEndScreen* g_GameEndScreen = nullptr;

CFrontEndStandIn::CFrontEndStandIn(const char* className, int32_t screenId)
    : CScreen(className), m_className(className), m_screenId(screenId) {}

bool CFrontEndStandIn::LoadFromIni(const char* file, int32_t index) {
    const bool loaded = CScreen::LoadFromIni(file, index);
    // Set after the base's load, so the constructor's id replaces index.
    SetIniIndex(m_screenId);
    return loaded;
}

std::string CFrontEndStandIn::GetClassName() const { return m_className; }

int32_t CFrontEndStandIn::Update() { return -2; }

void CMissionScreen::LoadCampaign(int32_t) {}

void CMissionScreen::SetCampaignFromGame() {}

void CMissionScreen::Unload() {}

void CCampaignScreen::Prepare(bool) {}

void CCampaignScreen::Unload() {}
