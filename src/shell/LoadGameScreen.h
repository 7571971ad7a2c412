#pragma once
// The load game screen: the saved games of one save folder, newest first, the description of
// the selected one, deleting a save after a question and loading one, after which the game
// screen shows the loaded game. It also offers the "Loading game..." picture that the starts
// of a game show while the game is built.
#include "2DLib/Animation2D.h"
#include "2DLib/CellValue.h"
#include "2DLib/Screen.h"
#include "2DLib/ScrollListHelper.h"
#include "2DLib/TextBox.h"
#include "2DLib/ViperButton.h"
#include "common/GameSettings.h"

#include <cstdint>
#include <string>
#include <vector>

class CLoadGameScreen : public CScreen {
public:
    // Contexts: opened by the main menu (or in a game), by the network set-up, or by the
    // mission screen before it loads a campaign mission.
    static constexpr int32_t kContextNetwork = 0;
    static constexpr int32_t kContextMenu = 3;
    static constexpr int32_t kContextMission = 4;
    // Folder codes; each is also the kind of game a load gives.
    static constexpr uint8_t kFolderSingle = 3;
    static constexpr uint8_t kFolderCampaign = 5;
    static constexpr uint8_t kFolderMulti = 0;
    static constexpr int32_t kTabCount = 3;

    CLoadGameScreen();
    ~CLoadGameScreen() override;
    std::string GetClassName() const override;

    bool LoadFromIni(const char* file, int32_t index) override;
    // Before each use: network flag 0 opens the single-player and campaign saves, any other
    // the multiplayer ones with the network argument kept. The third value is not used.
    virtual void Prepare(int32_t networkFlag, int32_t networkArgument, int32_t unused = 0);
    // The list scanned again, the Load caption and the tabs set, no load pending.
    void Refresh();
    // The saves of the current folder, newest first; files of equal time in name order.
    void ScanSaves();
    // Deletes the row's ".kvh" and ".kvg" (a file that cannot be deleted is skipped) and
    // removes the row.
    void DeleteSave(int32_t row);
    // Loads the save into the world and enters the game screen. False when the header could
    // not be read, the game did not load or holds no player's trader (WorldReplaced then tells
    // whether the loaded world is in place and must be emptied).
    bool LoadSave(const std::string& name, uint8_t folderCode);
    bool WorldReplaced() const { return m_worldReplaced; }
    // After a load that failed: the world emptied unless a running game was left untouched.
    void DropFailedLoad();
    // The same, and the player told in the message box.
    void RefuseLoad();
    // Draws the loading picture and shows it at once, outside the frame loop.
    void ShowLoadingPicture();
    // The loading picture's two children, added to a screen that shows it or taken off again.
    void AddLoadingPictureTo(CScreen* screen);
    void RemoveLoadingPictureFrom(CScreen* screen);

    // -1 stay, -2 back, -3 a game was loaded.
    int32_t Update() override;
    void OnMouse(const Point3& point, int32_t code) override;
    void Draw(intptr_t target, Point3 origin) override;

    // The folder code of the context and tab; 255 for none.
    uint8_t FolderCode() const;
    // "%m-%d    %H:%M" of a file time.
    static std::string FormatSaveTime(int64_t unixSeconds);
    // The description lines of a header image: label and value, in drawing order.
    static std::vector<std::pair<std::string, std::string>> DescribeHeader(const uint8_t header[40]);

    int32_t GetContext() const { return m_context; }
    void SetContext(int32_t context) { m_context = context; }
    int32_t GetCurrentTab() const { return m_currentTab; }
    const std::vector<std::string>& GetNames() const { return m_names; }
    const std::vector<std::string>& GetTimes() const { return m_times; }
    int32_t GetSelectedRow() const { return m_selectedRow; }
    int32_t GetHoveredRow() const { return m_hoveredRow; }
    int32_t GetPendingRow() const { return m_pendingRow; }
    const uint8_t* GetHeader() const { return m_header; }
    CTextButton& GetLoadButton() { return m_loadButton; }
    CTextButton& GetBackButton() { return m_backButton; }
    CTextButton& GetDeleteButton() { return m_deleteButton; }
    CViperButton& GetTab(int32_t tab) { return m_tabs[tab]; }
    CScrollListHelper& GetScroller() { return m_scroller; }
    int32_t RowHeight() const { return m_rowHeight; }
    // The screen rectangle of the list row shown at a list index.
    int32_t RowTop(int32_t row) const;

private:
    void ResetHeader();
    void SelectRow(int32_t row);
    void ClearSelection();
    void FreeList();
    // Tabs of context 3: a tab clicked that is not the current one becomes current.
    void HandleTabs();
    void AskDelete();
    // The pending load; -1 to stay, -3 when a game was loaded.
    int32_t RunPendingLoad();
    int32_t VisibleRows() const;
    int32_t ListBottom() const;
    void InvalidateList();

    C2DAnimation m_loadingPicture;
    CViperTextBox m_loadingCaption;
    CCellValue m_loadingText;
    C2DAnimation m_background;
    C2DAnimation m_unusedPicture;
    CViperButton m_tabs[kTabCount];
    CCellValue m_tabValues[kTabCount];
    CTextButton m_loadButton;
    CTextButton m_backButton;
    CTextButton m_deleteButton;
    CScrollListHelper m_scroller;

    int32_t m_context = kContextMenu;
    int32_t m_networkArgument = 0;
    int32_t m_currentTab = 0;
    std::vector<std::string> m_names;
    std::vector<std::string> m_times;
    int32_t m_hoveredRow = -1;
    int32_t m_selectedRow = -1;
    int32_t m_pendingRow = -1;
    bool m_done = false;
    uint8_t m_header[GameSettings::kSaveSize] = {};
    uint32_t m_lastPressTime = 0;
    bool m_worldReplaced = false;
    bool m_gameWasRunning = false;
    int32_t m_rowHeight = 1;
};

// Made by the main menu's load, deleted with the main menu.
extern CLoadGameScreen* g_LoadGameScreen;
