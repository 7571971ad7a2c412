#pragma once
// The front-end screens the main menu makes and opens whose own pages come later: each loads
// its "SCREEN" section, offers the preparation call the menu makes (doing nothing yet) and
// answers its first frame with -2, so the menu comes straight back.
#include "2DLib/Screen.h"
#include "common/Views.h"
#include "shell/LoadGameScreen.h"
#include "shell/NetworkSetupScreen.h"
#include "shell/NewGameScreen.h"

#include <cstdint>

class CFrontEndStandIn : public CScreen {
public:
    // The screen id the screen is shown with (its texture list).
    CFrontEndStandIn(const char* className, int32_t screenId);
    std::string GetClassName() const override;
    bool LoadFromIni(const char* file, int32_t index) override;
    // -2: back to the menu.
    int32_t Update() override;

private:
    const char* m_className;
    int32_t m_screenId;
};

// Missions read its campaign and mission numbers and tell it of a mission won (through the
// view seam, as the screen's view while it exists).
class CMissionScreen : public CFrontEndStandIn, public IMissionScreenView {
public:
    CMissionScreen() : CFrontEndStandIn("CMissionScreen", 10) {}
    virtual void LoadCampaign(int32_t campaign);
    // A campaign game that is left records where the campaign stands.
    virtual void SetCampaignFromGame();
    virtual void Unload();

    int32_t CampaignNumber() const override { return m_campaignNumber; }
    int32_t MissionNumber() const override { return m_missionNumber; }
    // The campaign's progress is kept with the screen's pages, which come later.
    void RecordMissionWon() override {}

    int32_t m_campaignNumber = 0;
    int32_t m_missionNumber = 0;
};

class CCampaignScreen : public CFrontEndStandIn {
public:
    CCampaignScreen() : CFrontEndStandIn("CCampaignScreen", 11) {}
    // reentered: the menu opens the screen again by itself after a campaign game.
    virtual void Prepare(bool reentered);
    virtual void Unload();
};

class CGameEndScreen : public CFrontEndStandIn {
public:
    CGameEndScreen() : CFrontEndStandIn("CGameEndScreen", 12) {}
    // Whether the objective was achieved, and the trader who won.
    virtual void Prepare(bool /*objectiveAchieved*/, uint8_t /*winner*/) {}
};

extern CMissionScreen* g_MissionScreen;
extern CCampaignScreen* g_CampaignScreen;
extern CGameEndScreen* g_GameEndScreen;
