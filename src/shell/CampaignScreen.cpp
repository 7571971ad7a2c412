/*
 * Builds the campaign list from the missions ini and hands the chosen campaign to the mission
 * screen. LoadFromIni fills the entries, Prepare readies the list for a run, and Update either
 * starts a campaign at once or lets the list take input. StartCampaign swaps the two screens in
 * g_ScreenList and runs the mission screen's modal loop inside this screen's Update. Update
 * returns -1 to stay, -2 for back and -3 when the mission screen ended with anything but -2.
 */
#include "shell/MissionScreen.h"

#include "2DLib/GameWindow.h"
#include "2DLib/ScreenList.h"
#include "files/IniCache.h"

#include <algorithm>
#include <cstdio>

CCampaignScreen* g_CampaignScreen = nullptr;

namespace {
constexpr int32_t kMissionScreenId = 10;
}

CCampaignScreen::CCampaignScreen() : CQuestListScreen("CCampaignScreen") {}

CCampaignScreen::~CCampaignScreen() = default;

std::string CCampaignScreen::GetClassName() const { return "CCampaignScreen"; }

bool CCampaignScreen::LoadFromIni(const char* file, int32_t index) {
    const bool loaded = LoadWidgets(file, index, kScreenId, "Continue");
    // Campaign 0 is the tutorial; the settings byte holds campaigns up to 15.
    const int32_t count =
        std::clamp(g_IniCache.GetInt("GENERAL", "CampaignCount", 0, kMissionsIni), 0, kMaxCampaigns);
    m_entries.clear();
    // The count includes campaign 0, so a CampaignCount of 4 yields Campaign_1 to Campaign_3 as
    // entries 0 to 2.
    for (int32_t c = 1; c < count; ++c) {
        char section[32];
        std::snprintf(section, sizeof section, "Campaign_%d", c);
        QuestRecord record;
        char text[4096] = {};
        g_IniCache.GetString(section, "Name", "", text, sizeof text, kMissionsIni);
        record.name = text;
        g_IniCache.GetString(section, "Text", "Default", text, sizeof text, kMissionsIni);
        record.description = WithLineBreaks(text);
        SetPicture(record, g_IniCache.GetInt(section, "Texture", -1, kMissionsIni));
        m_entries.push_back(std::move(record));
    }
    m_openCount = int32_t(m_entries.size());
    m_selected = m_entries.empty() ? -1 : 0;
    return loaded;
}

void CCampaignScreen::Prepare(bool autoStart) {
    m_openCount = int32_t(m_entries.size());
    // With an empty list this leaves -1, which StartCampaign refuses.
    if (m_selected >= m_openCount)
        m_selected = m_openCount - 1;
    ResetScrollers();
    m_autoStart = autoStart;
}

void CCampaignScreen::Reset() { ResetList(); }

int32_t CCampaignScreen::StartCampaign() {
    CMissionScreen* missions = g_MissionScreen;
    if (!missions || m_selected < 0 || m_selected >= int32_t(m_entries.size()))
        return -1;
    g_ScreenList.Push(missions, kMissionScreenId);
    g_ScreenList.Remove(this);
    // Entries count from 0 but campaigns from 1, because the tutorial is left out of the list.
    missions->LoadCampaign(m_selected + 1);
    const int32_t result = missions->ModalLoop();
    if (result != -2) {
        g_ScreenList.Remove(missions);
        return -3;
    }
    // Only -2 leads back to this list, so it goes on the screen list again and everything is
    // redrawn over the missions.
    g_ScreenList.Push(this, kScreenId);
    g_ScreenList.Remove(missions);
    g_ScreenList.AddDirtyRect({0, 0, g_ScreenWidth, g_ScreenHeight});
    Invalidate();
    return -1;
}

int32_t CCampaignScreen::Update() {
    if (m_autoStart) {
        // Cleared first, so that coming back from the missions shows the list instead of starting
        // again.
        m_autoStart = false;
        return StartCampaign();
    }
    bool back = false;
    const bool start = UpdateList(&back);
    if (back)
        return -2;
    return start ? StartCampaign() : -1;
}

void CCampaignScreen::Draw(intptr_t target, Point3 origin) {
    DrawList(target, origin, "Campaign", "Choose campaign");
}
