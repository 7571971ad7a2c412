/*
 * Lists the missions of one campaign, starts the chosen one from its savegame and keeps the
 * player's progress on disk. LoadCampaign fills the list and must run before the screen is used;
 * campaign 0 holds the tutorial missions, which are all open, while the others open one by one.
 * Update passes a start to StartMission, which loads through the shared load game screen and then
 * marks the kind of game in the settings. WriteProgress records a won mission, which the next
 * LoadCampaign reads back.
 */
#include "shell/MissionScreen.h"

#include "2DLib/GameWindow.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "fleet/MissionList.h"
#include "gamescreen/GameTutorial.h"
#include "gamescreen/NavMap.h"
#include "platform/DiskPath.h"
#include "session/GameSession.h"
#include "shell/LoadGameScreen.h"
#include "shell/MessageScreen.h"
#include "shell/SoundManager.h"
#include "townview/LightningView.h"
#include "townview/ShownBattle.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

CMissionScreen* g_MissionScreen = nullptr;

namespace {
constexpr int32_t kMissionTextures = 41000;
constexpr int32_t kChartCentreX = 990;
constexpr int32_t kChartCentreY = 1339;

std::string IniText(const char* section, const char* key, const char* def) {
    char text[4096] = {};
    g_IniCache.GetString(section, key, def, text, sizeof text, kMissionsIni);
    return text;
}

// The progress file's 137 bytes; a file that is missing or of another length reads as zeros
// (and *repair tells that it must be written so).
std::vector<uint8_t> ReadProgressBytes(bool* repair) {
    std::vector<uint8_t> bytes(kProgressFileSize, 0);
    std::ifstream in(kvplat::ResolveDiskPath(kProgressFile), std::ios::binary);
    std::vector<uint8_t> read;
    if (in)
        read.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    *repair = read.size() != size_t(kProgressFileSize);
    if (!*repair)
        bytes = read;
    return bytes;
}

bool WriteProgressBytes(const std::vector<uint8_t>& bytes) {
    std::ofstream out(kvplat::ResolveDiskPath(kProgressFile), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushed before the state is tested, so that a failed write shows in the result; a file that
    // could not be opened gives false too.
    out.flush();
    return bool(out);
}
}  // namespace

CMissionScreen::CMissionScreen() : CQuestListScreen("CMissionScreen") {}

CMissionScreen::~CMissionScreen() = default;

std::string CMissionScreen::GetClassName() const { return "CMissionScreen"; }

bool CMissionScreen::LoadFromIni(const char* file, int32_t index) {
    const bool loaded = LoadWidgets(file, index, kScreenId, "Start");
    g_TextureRegistry.LoadList(kMissionsIni, kMissionTextures);
    return loaded;
}

void CMissionScreen::LoadCampaign(int32_t campaign) {
    // A mission that started leaves the loading picture among this screen's children, so it is
    // taken off when the list is next filled.
    if (g_LoadGameScreen)
        g_LoadGameScreen->RemoveLoadingPictureFrom(this);
    m_campaign = campaign;
    char section[32];
    std::snprintf(section, sizeof section, "Campaign_%d", campaign);
    m_campaignName = IniText(section, "Name", "");
    // The settings byte holds missions 0..15 only.
    const int32_t count =
        std::clamp(g_IniCache.GetInt(section, "QuestCount", 0, kMissionsIni), 0, kMaxMissions);
    m_entries.assign(size_t(count), QuestRecord{});
    for (int32_t n = 0; n < count; ++n) {
        char key[32];
        QuestRecord& record = m_entries[size_t(n)];
        std::snprintf(key, sizeof key, "QuestName_%d", n);
        record.name = IniText(section, key, "");
        std::snprintf(key, sizeof key, "QuestText_%d", n);
        record.description = WithLineBreaks(IniText(section, key, ""));
        std::snprintf(key, sizeof key, "QuestTexture_%d", n);
        SetPicture(record, g_IniCache.GetInt(section, key, -1, kMissionsIni));
    }
    int32_t selected = 0;
    if (campaign > 0) {
        // Progress 3 opens missions 0 to 3 and selects 3. After all of 10 missions are won,
        // progress 10 is cut below to 10 open missions with 9 selected.
        const int32_t progress = ReadProgress();
        m_openCount = progress + 1;
        selected = progress;
    } else {
        m_openCount = count;
    }
    m_openCount = std::min(m_openCount, count);
    selected = std::min(selected, count - 1);
    // Filling the same campaign again keeps the player's choice instead of jumping to the newest
    // mission.
    if (campaign == m_previousCampaign)
        selected = std::min(m_selected, count - 1);
    // -1 in an empty campaign: nothing is selected.
    m_selected = selected;
    m_previousCampaign = campaign;
    ResetScrollers();
}

// The campaign's byte is the number of its next mission, 0 at the start. Reading also rewrites a
// file of the wrong length as zeros, and a campaign outside the file counts as 0.
int32_t CMissionScreen::ReadProgress() {
    bool repair = false;
    const std::vector<uint8_t> bytes = ReadProgressBytes(&repair);
    if (repair)
        WriteProgressBytes(bytes);
    return m_campaign >= 0 && m_campaign < kProgressFileSize ? bytes[size_t(m_campaign)] : 0;
}

bool CMissionScreen::WriteProgress(int32_t wonMission) {
    if (m_campaign < 0 || m_campaign >= kProgressFileSize || wonMission < 0)
        return false;
    bool repair = false;
    std::vector<uint8_t> bytes = ReadProgressBytes(&repair);
    uint8_t& progress = bytes[size_t(m_campaign)];
    // Winning an earlier mission again must not take progress back: with progress 3, a win of
    // mission 1 changes nothing and still counts as success.
    if (wonMission < progress)
        return true;
    // A win of mission 3 stores 4; the limit of 255 keeps the number within its byte.
    progress = uint8_t(std::min(wonMission + 1, 255));
    return WriteProgressBytes(bytes);
}

// The byte holds the campaign in its upper four bits and the mission in the lower: 37 is campaign
// 2, mission 5. Values below 16 name no numbered campaign and change nothing. Setting
// m_previousCampaign too makes the next LoadCampaign(2) keep mission 5 selected.
void CMissionScreen::SetCampaignFromGame() {
    const uint8_t position = g_GameSettings.m_campaignPosition;
    if (position < 16)
        return;
    m_campaign = m_previousCampaign = position >> 4;
    m_selected = position & 15;
    if (g_CampaignScreen)
        g_CampaignScreen->SetSelected(m_campaign - 1);
}

// Campaign 2, mission 5 gives "0205".
std::string CMissionScreen::GetMissionSaveName() const {
    char name[16];
    std::snprintf(name, sizeof name, "%02d%02d", int(m_campaign), int(m_selected));
    return name;
}

void CMissionScreen::Reset() { ResetList(); }

// On failure it returns false with the reason in m_startFailure, which Update shows to the player.
bool CMissionScreen::StartMission() {
    m_startFailure.clear();
    CLoadGameScreen* loader = g_LoadGameScreen;
    if (!loader) {
        m_startFailure = "There is no loader for the mission.";
        return false;
    }
    if (g_SoundManager)
        g_SoundManager->FadeOutMusic();
    // The picture is put on the screen before the load, which holds up the frame loop until it is
    // done.
    loader->AddLoadingPictureTo(this);
    loader->ShowLoadingPicture();

    std::string name;
    // Read before the load and put back afterwards for a campaign mission; a tutorial keeps the
    // speed the load left.
    const int32_t speed = g_GameSettings.m_speedOption;
    if (m_campaign == 0) {
        // A tutorial mission brings its overlay, which names the save it plays on.
        delete g_TutorialOverlay;
        g_TutorialOverlay = new CGameTutorial;
        name = g_TutorialOverlay->GetSaveName(kTutorialIni, m_selected);
        g_TutorialOverlay->LoadFromIni(kTutorialIni, m_selected);
        loader->SetContext(CLoadGameScreen::kContextMenu);
    } else {
        name = GetMissionSaveName();
        loader->SetContext(CLoadGameScreen::kContextMission);
    }
    // An empty name counts as a failed load without calling the loader.
    const bool loaded = !name.empty() && loader->LoadSave(name, GameSettings::kMission);
    if (!loaded) {
        // Undoes the preparations in full: picture, world and overlay, so that the list can be
        // used again.
        loader->RemoveLoadingPictureFrom(this);
        loader->DropFailedLoad();
        m_startFailure = "The mission's savegame '" + name + "' is missing or could not be read.";
        delete g_TutorialOverlay;
        g_TutorialOverlay = nullptr;
        return false;
    }
    // The load was given the mission type for both kinds, so a campaign game gets its own type
    // only here, once the load is over.
    if (m_campaign == 0) {
        g_GameSettings.m_gameType = GameSettings::kMission;
    } else {
        g_GameSettings.m_gameType = GameSettings::kCampaign;
        // The reverse of SetCampaignFromGame: campaign 2, mission 5 becomes 2 * 16 + 5 = 37. It
        // works because LoadCampaign allows no mission above 15.
        g_GameSettings.m_campaignPosition = uint8_t(m_campaign * 16 + m_selected);
        g_GameSettings.m_speedOption = speed;
        g_MissionList.ScanFiles();
    }
    g_World.ResetTradersLetterSettings();
    if (!shown_battle::Get() && g_TownView)
        g_TownView->ShowMap(0, false, false);
    if (g_NavMap)
        g_NavMap->CenterOn(kChartCentreX, kChartCentreY);
    // Started last, when the loaded world, town view and chart are in place.
    if (m_campaign == 0 && g_TutorialOverlay)
        g_TutorialOverlay->Start();
    return true;
}

int32_t CMissionScreen::Update() {
    bool back = false;
    const bool start = UpdateList(&back);
    if (back)
        return -2;
    if (!start)
        return -1;
    if (StartMission())
        return -3;
    // A mission that cannot be loaded leaves the player here, told why.
    if (g_MessageScreen) {
        g_MessageScreen->Setup("The mission could not be started.", m_startFailure.c_str(), kMessageOk);
        g_MessageScreen->RunModal();
    }
    // The whole screen is marked for redrawing, as the loading picture and the message box were
    // shown over the list.
    g_ScreenList.AddDirtyRect({0, 0, g_ScreenWidth, g_ScreenHeight});
    Invalidate();
    return -1;
}

void CMissionScreen::Draw(intptr_t target, Point3 origin) {
    DrawList(target, origin, m_campaignName.c_str(), "Choose mission");
}
