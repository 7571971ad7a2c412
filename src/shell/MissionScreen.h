#pragma once
// The mission screen lists the missions of one campaign (campaign 0 is the tutorial), shows the
// selected one's picture and description and starts it from its prepared save; it keeps each
// campaign's progress in "optionen.dat". The campaign screen lists the campaigns the same way.
// Both share the list screen below: background, picture, the list and the description with
// their scrollers, two text buttons.
#include "2DLib/Animation2D.h"
#include "2DLib/Screen.h"
#include "2DLib/ScrollListHelper.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "common/Views.h"

#include <cstdint>
#include <string>
#include <vector>

class CMemoryTexture;

// A mission or a campaign as the list shows it.
struct QuestRecord {
    std::string name;
    std::string description;
    CMemoryTexture* picture = nullptr;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool hasPicture = false;
};

constexpr const char* kMissionsIni = "./scripts/missions_eng.ini";
constexpr const char* kProgressFile = "optionen.dat";
constexpr int32_t kProgressFileSize = 137;
// Byte 20 of the game settings holds the campaign in four bits and the mission in four.
constexpr int32_t kMaxCampaigns = 16;
constexpr int32_t kMaxMissions = 16;

class CQuestListScreen : public CScreen {
public:
    explicit CQuestListScreen(const char* className);
    ~CQuestListScreen() override;

    void OnMouse(const Point3& point, int32_t code) override;

    const std::vector<QuestRecord>& GetEntries() const { return m_entries; }
    int32_t GetSelected() const { return m_selected; }
    int32_t GetHovered() const { return m_hovered; }
    int32_t GetOpenCount() const { return m_openCount; }
    CTextButton& GetStartButton() { return m_startButton; }
    CTextButton& GetBackButton() { return m_backButton; }
    CScrollListHelper& GetListScroller() { return m_listScroller; }
    // The screen point of a list row (for a click on it).
    Point3 RowPoint(int32_t entry) const;
    // The description's lines as laid out for drawing (each text run's text joined).
    std::vector<std::string> DescriptionLines();

protected:
    // The widgets and geometry; screen id, start caption.
    bool LoadWidgets(const char* file, int32_t index, int32_t screenId, const char* startCaption);
    // Reads Texture-style ids into a record's picture.
    static void SetPicture(QuestRecord& record, int32_t textureId);
    // "\n" (backslash and n) becomes a line break.
    static std::string WithLineBreaks(const std::string& text);
    // The list's scroller sized for the entries, the description's hidden, measured again.
    void ResetScrollers();
    // Selection, hover and the scrollers; true when a start was asked for (Start, or a double
    // press on the selected entry). Sets *back for Escape or Back.
    bool UpdateList(bool* back);
    // Background, heading, label, picture, names, description, children.
    void DrawList(intptr_t target, Point3 origin, const char* heading, const char* label);
    // Removes the children and frees the entries.
    void ResetList();
    int32_t VisibleRows() const;

    C2DAnimation m_background;
    CScrollListHelper m_textScroller;
    CScrollListHelper m_listScroller;
    CTextButton m_backButton;
    CTextButton m_startButton;
    CTextBlock m_textBlock;

    std::vector<QuestRecord> m_entries;
    int32_t m_openCount = 0;
    int32_t m_selected = 0;
    int32_t m_hovered = -1;
    int32_t m_textHeight = -1;
    bool m_doublePress = false;
    Point3 m_mouse;
    int32_t m_mouseEvent = 0;
    uint32_t m_lastPressTime = 0;
    bool m_hasLastPress = false;
    int32_t m_rowHeight = 1;
    int32_t m_lineHeight = 1;
};

class CMissionScreen : public CQuestListScreen, public IMissionScreenView {
public:
    static constexpr int32_t kScreenId = 10;

    CMissionScreen();
    ~CMissionScreen() override;
    std::string GetClassName() const override;

    bool LoadFromIni(const char* file, int32_t index) override;
    // Reads the campaign's missions and opens those reached so far (every one for campaign 0).
    virtual void LoadCampaign(int32_t campaign);
    // The current campaign's progress from "optionen.dat", which is made (or repaired to 137
    // zero bytes) when missing or of another length.
    int32_t ReadProgress();
    // Raises the current campaign's progress to the mission after the one won; nothing
    // changes when it stands there or beyond. False when the file could not be written.
    bool WriteProgress(int32_t wonMission);
    // After a campaign save was loaded: the campaign and mission from byte 20 of the settings.
    virtual void SetCampaignFromGame();
    // "ccmm": campaign and selected mission, two digits each.
    std::string GetMissionSaveName() const;
    // Removes the children, resets the widgets and frees the missions.
    void Reset();
    // -1 stay, -2 back, -3 a mission was started.
    int32_t Update() override;
    void Draw(intptr_t target, Point3 origin) override;

    int32_t CampaignNumber() const override { return m_campaign; }
    int32_t MissionNumber() const override { return m_selected; }
    void RecordMissionWon() override { WriteProgress(m_selected); }

    const std::string& GetCampaignName() const { return m_campaignName; }
    // Why the last start failed ("" after a start that worked).
    const std::string& GetStartFailure() const { return m_startFailure; }
    void SetSelected(int32_t mission) { m_selected = mission; }

private:
    // Loads the selected mission's save; false with the reason kept.
    bool StartMission();

    std::string m_campaignName;
    int32_t m_campaign = 0;
    int32_t m_previousCampaign = -1;
    std::string m_startFailure;
};

class CCampaignScreen : public CQuestListScreen {
public:
    static constexpr int32_t kScreenId = 11;

    CCampaignScreen();
    ~CCampaignScreen() override;
    std::string GetClassName() const override;

    bool LoadFromIni(const char* file, int32_t index) override;
    // Before each use; autoStart starts the selected campaign at the next Update.
    virtual void Prepare(bool autoStart);
    void Reset();
    // -1 stay, -2 back, -3 a mission was started.
    int32_t Update() override;
    void Draw(intptr_t target, Point3 origin) override;

    void SetSelected(int32_t entry) { m_selected = entry; }
    bool IsAutoStart() const { return m_autoStart; }

private:
    int32_t StartCampaign();

    bool m_autoStart = false;
};

extern CMissionScreen* g_MissionScreen;
extern CCampaignScreen* g_CampaignScreen;
