/*
 * Lists the savegames of one folder, shows the settings of the selected one, and loads or deletes
 * it. Mouse and button input set the hovered, selected and pending rows; Update hands a valid
 * pending row to RunPendingLoad, which draws the loading picture and calls LoadSave. The row
 * numbers index m_names and m_times, which run in parallel, so a rescan resets them. Prepare
 * chooses the folder and fills the list, and relies on LoadFromIni having set up the widgets and
 * the row height. Update returns -1 to stay, -2 to go back and -3 after a load.
 */
#include "shell/LoadGameScreen.h"
#include "shell/NetworkSetupScreen.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "common/ByteIO.h"
#include "common/CommandTypes.h"
#include "common/SaveVersions.h"
#include "common/Views.h"
#include "fleet/MissionList.h"
#include "gamescreen/GameScreen.h"
#include "platform/DiskPath.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "shell/CreditsScreen.h"
#include "shell/GameApp.h"
#include "shell/GameScreenEntry.h"
#include "shell/LaterScreens.h"
#include "shell/MainMenuScreen.h"
#include "shell/MessageScreen.h"
#include "shell/NewGameTables.h"
#include "shell/OptionsScreen.h"
#include "shell/SoundManager.h"
#include "world/TownNames.h"
#include "world/World.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

CLoadGameScreen* g_LoadGameScreen = nullptr;

namespace {
constexpr int32_t kLoadScreenId = 6;
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr int32_t kParchmentTextures = 16000;
constexpr int32_t kScrollbarSection = 1;
constexpr int32_t kLoadingSection = 52;
constexpr int32_t kBackgroundSection = 40;
constexpr int32_t kUnusedSection = 41;
constexpr int32_t kTabSection = 3;
constexpr int32_t kTextButtonSection = 4;
constexpr int32_t kTabX = 90;
constexpr int32_t kTabY = 425;
constexpr int32_t kTabGap = 7;
constexpr Point3 kLoadPos{596, 525, 0};
constexpr Point3 kBackPos{425, 525, 0};
constexpr int32_t kDeleteY = 435;
constexpr Point3 kCaptionPos{380, 10, 0};
constexpr int32_t kCaptionWidth = 400;
constexpr int32_t kCaptionHeight = 80;
constexpr int32_t kCaptionFont = 5;
constexpr int32_t kListFont = 2;
constexpr int32_t kTitleFont = 5;
constexpr int32_t kListLeft = 428;
constexpr int32_t kListRight = 720;
constexpr int32_t kListTop = 138;
constexpr int32_t kListHeight = 364;
// Added to the list's left edge: the time column starts at 428 + 155 = 583.
constexpr int32_t kTimeOffset = 155;
constexpr int32_t kScrollbarX = 736;
constexpr uint32_t kDoublePressMs = 500;
constexpr uint32_t kHoverColour = 0xFFF16800u;
constexpr uint32_t kSelectedColour = 0xFFD34000u;
constexpr uint32_t kTextDisabled = 0xFF808080u;
// LoadSave's two loops start here, so traders 0 to 19 are neither counted nor taken over.
constexpr uint16_t kFirstPlayerTrader = 20;
constexpr uint16_t kPlayerFlag = 0x8000;
constexpr uint8_t kNoFolder = 255;
constexpr int32_t kDescriptionLabelX = 225;
constexpr int32_t kDescriptionValueX = 245;
constexpr int32_t kDescriptionTop = 107;
constexpr int32_t kDescriptionLineGap = 3;
constexpr int32_t kTypeLabelY = 404;

// Header bytes the description and the load read.
enum HeaderByte : size_t {
    kSpeedByte = 4,
    kGoalByte = 8,
    kCapitalByte = 9,
    kGameTypeByte = 13,
    kDifficultyByte = 14,
    kObjectiveByte = 15,
    kNeedsByte = 23,
    kProductionByte = 25,
    kDayByte = 26,
    kMonthByte = 27,
    // Covers bytes 28 and 29, low byte first.
    kYearWord = 28,
    kHomeTownByte = 30,
    kResolutionByte = 31,
    kDepthByte = 32,
    kDetailByte = 36,
    kTooltipByte = 37,
    kVideoByte = 38,
};

// Feeds the directory scan. An unknown code gives null, on which ScanSaves leaves the list empty.
const char* FolderPattern(uint8_t code) {
    switch (code) {
    case CLoadGameScreen::kFolderSingle: return "save/ein";
    case CLoadGameScreen::kFolderCampaign: return "save/kam";
    case CLoadGameScreen::kFolderMulti: return "save/mehr";
    default: return nullptr;
    }
}

// Prefix for single files, used by DeleteSave. For the three known codes it must name the same
// folder as FolderPattern, or a listed save could not be deleted.
const char* FolderPath(uint8_t code) {
    switch (code) {
    case CLoadGameScreen::kFolderSingle: return "save\\ein\\";
    case CLoadGameScreen::kFolderCampaign: return "save\\kam\\";
    case CLoadGameScreen::kFolderMulti: return "save\\mehr\\";
    default: return "save\\";
    }
}

// The letters of an extension compared without regard to case.
bool IsSaveExtension(const fs::path& file) {
    std::string ext = file.extension().string();
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char of a non-ASCII name can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".kvg";
}

// The file clock's epoch differs between platforms, so the time is converted to the system clock
// first; FormatSaveTime needs seconds since 1970.
int64_t UnixSeconds(fs::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

// Without an options screen each option reads as 0.
int32_t Option(const char* key) { return g_OptionsScreen ? g_OptionsScreen->GetOption(key) : 0; }

// The player's own display settings stay whatever a save holds.
void KeepLocalDisplay(GameSettings& settings) {
    settings.m_resolutionOption = uint8_t(Option("AUFLOESUNG"));
    settings.m_colourDepthOption = uint8_t(Option("FARBTIEFE"));
    settings.m_detailLevel = uint8_t(Option("DETAILS"));
}

// Decodes with the layout of the current kSaveVersion; the image has to hold kSaveSize bytes.
GameSettings FromImage(const uint8_t image[GameSettings::kSaveSize]) {
    GameSettings settings;
    ByteReader in(image, GameSettings::kSaveSize);
    fields::Read(GameSettings::SaveLayout(), settings, in, kSaveVersion);
    return settings;
}

CMainWindow* MainWindow() { return g_MainMenuScreen ? g_MainMenuScreen->GetWindow() : nullptr; }
}  // namespace

CLoadGameScreen::CLoadGameScreen() : CScreen("CLoadGameScreen") {}

CLoadGameScreen::~CLoadGameScreen() = default;

std::string CLoadGameScreen::GetClassName() const { return "CLoadGameScreen"; }

bool CLoadGameScreen::LoadFromIni(const char* file, int32_t index) {
    const bool loaded = CScreen::LoadFromIni(file, index);
    // Comes after the base's load so that the screen's own id, 6, stands in place of index.
    SetIniIndex(kLoadScreenId);
    g_TextureRegistry.LoadList(kParchmentIni, kParchmentTextures);

    // The loading picture and its caption are prepared here but not added as children;
    // AddLoadingPictureTo does that when a load begins.
    m_loadingPicture.LoadFromIni(file, kLoadingSection);
    m_loadingCaption.SetFont(kCaptionFont);
    m_loadingCaption.SetTextColor(0);
    m_loadingCaption.SetSize(kCaptionWidth, kCaptionHeight, 0);
    m_loadingCaption.SetPosition(kCaptionPos.x, kCaptionPos.y, 0);
    m_loadingCaption.BindValue(&m_loadingText);
    m_loadingCaption.SetText("Loading game...");
    m_background.LoadFromIni(file, kBackgroundSection);
    m_unusedPicture.LoadFromIni(file, kUnusedSection);

    // The folder tabs: single player, and the campaign 7 pixels below it.
    CViperButton& single = m_tabs[0];
    single.LoadFromIni(file, kTabSection);
    single.SetType(kButtonCheck);
    single.SetText("Single player game");
    single.SetTextColours(kFrontEndCaption, kFrontEndCaptionHot, kTextDisabled);
    single.SetStateSound(kStatePressed, kFrontEndClickSound);
    single.SetPosition(kTabX, kTabY + single.GetHeight(), 0);
    // The second tab gets just its text and place afterwards, so styling meant for both tabs
    // belongs before this copy. With tabs 20 high the first stands at y 445 and the second at 445
    // + 20 + 7 = 472.
    single.CopyTo(&m_tabs[2]);
    m_tabs[2].SetText("Campaign");
    m_tabs[2].SetPosition(kTabX, single.GetY() + single.GetHeight() + kTabGap, 0);
    for (int32_t tab : {0, 2}) {
        m_tabs[tab].BindValue(&m_tabValues[tab]);
        AddChild(&m_tabs[tab]);
    }

    m_loadButton.LoadFromIni(file, kTextButtonSection);
    m_loadButton.SetText("Load");
    m_loadButton.SetTextColours(kFrontEndCaption, kFrontEndCaptionHot, kTextDisabled);
    m_loadButton.SetStateSound(kStatePressed, kFrontEndClickSound);
    // Back and Delete take their look from this button, so colours and sound are set before the
    // copies. Delete gets its place in Prepare, where the widths are used to centre it.
    m_loadButton.CopyTo(&m_backButton);
    m_loadButton.CopyTo(&m_deleteButton);
    m_loadButton.SetPosition(kLoadPos.x, kLoadPos.y, 0);
    m_backButton.SetText("Back");
    m_backButton.SetPosition(kBackPos.x, kBackPos.y, 0);
    m_deleteButton.SetText("Delete savegame");
    AddChild(&m_loadButton);
    AddChild(&m_backButton);
    AddChild(&m_deleteButton);

    // At least 1, because VisibleRows and OnMouse divide by it. It must be set before the
    // scrollbar, whose length comes from VisibleRows.
    m_rowHeight = std::max(FontOrFirst(kListFont).GetHeight(), 1);
    CKVScrollbar& bar = m_scroller.GetScrollbar();
    bar.LoadFromIni(kParchmentIni, kScrollbarSection);
    // The bar spans whole rows: with rows 15 high, 364 / 15 gives 24 rows, so it runs from 138 to
    // 138 + 360 = 498.
    bar.Setup({kScrollbarX, kListTop, kScrollbarX, kListTop + VisibleRows() * m_rowHeight}, 0, m_rowHeight,
              this);
    m_scroller.SetRowCount(0);
    return loaded;
}

int32_t CLoadGameScreen::VisibleRows() const { return kListHeight / m_rowHeight; }

// Screen y of a row relative to the first one shown: with first row 3 and rows 14 high, row 5 is
// at 138 + 2 * 14 = 166. Draw adds the window's origin.
int32_t CLoadGameScreen::RowTop(int32_t row) const {
    return kListTop + (row - m_scroller.GetFirstRow()) * m_rowHeight;
}

int32_t CLoadGameScreen::ListBottom() const {
    // The rows really on show, fewer than VisibleRows when the list is short or scrolled to its
    // end. Four names 14 high end at 138 + 56 = 194, and OnMouse treats y 194 as outside.
    const int32_t shown =
        std::min<int32_t>(VisibleRows(), int32_t(m_names.size()) - m_scroller.GetFirstRow());
    return kListTop + std::max(shown, 0) * m_rowHeight;
}

void CLoadGameScreen::InvalidateList() {
    // The whole screen is marked, not just the list, because the description on the left changes
    // with the selection too.
    g_ScreenList.AddDirtyRect({0, 0, g_ScreenWidth, g_ScreenHeight});
    Invalidate();
}

uint8_t CLoadGameScreen::FolderCode() const {
    // The network context decides before the tab does: its tabs are hidden and m_currentTab stays
    // 0 there.
    if (m_context == kContextNetwork)
        return kFolderMulti;
    return m_currentTab == 2 ? kFolderCampaign : kFolderSingle;
}

// Fills in a default header, so DescribeHeader has a valid date when no save has been read. The
// year is stored twice, in bytes 0 and 1 and in bytes 28 and 29: 1300 is 0x0514, so 0x14 goes
// first and 0x05 second.
void CLoadGameScreen::ResetHeader() {
    std::fill(std::begin(m_header), std::end(m_header), uint8_t(0));
    const uint16_t year = 1300;
    m_header[0] = uint8_t(year & 0xFF);
    m_header[1] = uint8_t(year >> 8);
    m_header[10] = 1;
    m_header[12] = 1;
    m_header[11] = 12;
    m_header[kDayByte] = 10;
    m_header[kMonthByte] = 10;
    m_header[kYearWord] = uint8_t(year & 0xFF);
    m_header[kYearWord + 1] = uint8_t(year >> 8);
}

// Chooses between the menu and the network context and starts with a fresh list. It also takes off
// the loading picture, which a successful load leaves attached to this screen.
void CLoadGameScreen::Prepare(int32_t networkFlag, int32_t networkArgument, int32_t) {
    RemoveLoadingPictureFrom(this);
    m_currentTab = 0;
    m_tabs[0].SetChecked(false);
    m_tabs[2].SetChecked(false);
    m_context = networkFlag == 0 ? kContextMenu : kContextNetwork;
    m_networkArgument = networkFlag == 0 ? 0 : networkArgument;
    // Centred on the tabs: with a tab 200 wide and a button 160 wide, x is 90 + 40 / 2 = 110.
    m_deleteButton.SetPosition(kTabX + (m_tabs[0].GetWidth() - m_deleteButton.GetWidth()) / 2, kDeleteY, 0);
    // From the menu the list opens on the folder of the current game's type; other types keep the
    // single player tab.
    if (m_context == kContextMenu) {
        if (g_GameSettings.m_gameType == kFolderSingle)
            m_currentTab = 0;
        else if (g_GameSettings.m_gameType == kFolderCampaign)
            m_currentTab = 2;
    }
    ResetHeader();
    Refresh();
}

void CLoadGameScreen::Refresh() {
    m_done = false;
    // Must come before SetRowCount below, which needs the new number of names.
    ScanSaves();
    m_loadButton.SetText("Load");
    for (int32_t tab : {0, 2})
        m_tabs[tab].SetVisible(m_context == kContextMenu);
    if (m_context == kContextMenu)
        m_tabs[m_currentTab].SetChecked(true);
    m_scroller.SetRowCount(int32_t(m_names.size()));
    m_pendingRow = -1;
    InvalidateList();
}

void CLoadGameScreen::ScanSaves() {
    // Row numbers of the old list mean nothing in the new one, so they go before the names do.
    m_hoveredRow = m_selectedRow = m_pendingRow = -1;
    m_names.clear();
    m_times.clear();
    m_deleteButton.SetVisible(false);
    const char* pattern = FolderPattern(FolderCode());
    if (!pattern)
        return;
    struct Entry {
        std::string name;
        int64_t time;
    };
    std::vector<Entry> found;
    std::error_code ec;
    // With the error code passed in, a folder that does not exist yields an empty list instead of
    // an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(kvplat::ResolveDiskPath(pattern), ec)) {
        std::error_code fileError;
        if (!entry.is_regular_file(fileError) || !IsSaveExtension(entry.path()))
            continue;
        // A file whose time cannot be read, for example because it has just been removed, is left
        // out.
        const fs::file_time_type written = entry.last_write_time(fileError);
        if (fileError)
            continue;
        found.push_back({entry.path().stem().string(), UnixSeconds(written)});
    }
    // The folder's listing has no order of its own: by name first, then newest first, so that
    // saves of the same minute always list alike.
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // Has to be the stable sort, or the name order made above would be lost among equal times.
    // With b and a both at 100 and c at 200, the list reads c, a, b.
    std::stable_sort(found.begin(), found.end(),
                     [](const Entry& a, const Entry& b) { return a.time > b.time; });
    for (const Entry& entry : found) {
        m_names.push_back(entry.name);
        m_times.push_back(FormatSaveTime(entry.time));
    }
}

std::string CLoadGameScreen::FormatSaveTime(int64_t unixSeconds) {
    const std::time_t time = std::time_t(unixSeconds);
    std::tm local{};
    localtime_r(&time, &local);
    char text[32];
    // Local time, month first: 9 March, 14:05 becomes "03-09    14:05". The 14 characters and the
    // end mark fit easily into text.
    std::strftime(text, sizeof text, "%m-%d    %H:%M", &local);
    return text;
}

void CLoadGameScreen::DeleteSave(int32_t row) {
    if (row < 0 || row >= int32_t(m_names.size()))
        return;
    const std::string base = std::string(FolderPath(FolderCode())) + m_names[size_t(row)];
    // A save is a pair of files. The listing looks at the .kvg alone, so a .kvh left behind would
    // not show up there.
    for (const char* ext : {".kvh", ".kvg"}) {
        std::error_code ec;
        fs::remove(kvplat::ResolveDiskPath(base + ext), ec);
    }
    // Both lists lose the same row to stay parallel. Later rows move up by one, so the caller must
    // drop row numbers it still holds, as AskDelete does with the selection.
    m_names.erase(m_names.begin() + row);
    m_times.erase(m_times.begin() + row);
}

void CLoadGameScreen::AddLoadingPictureTo(CScreen* screen) {
    if (!screen)
        return;
    // The check keeps a second call from adding the same child twice. The picture is added before
    // the caption, the order in which ShowLoadingPicture draws them.
    if (screen->FindChild(&m_loadingPicture) < 0)
        screen->AddChild(&m_loadingPicture);
    if (screen->FindChild(&m_loadingCaption) < 0)
        screen->AddChild(&m_loadingCaption);
}

void CLoadGameScreen::RemoveLoadingPictureFrom(CScreen* screen) {
    if (!screen)
        return;
    screen->RemoveChild(&m_loadingPicture);
    screen->RemoveChild(&m_loadingCaption);
}

// Draws and presents a frame by hand, because LoadSave runs inside the same Update and no ordinary
// frame comes until it has finished.
void CLoadGameScreen::ShowLoadingPicture() {
    g_ScreenList.AddDirtyRect({0, 0, 800, 600});
    // -1 draws into the back buffer.
    m_loadingPicture.Draw(-1, {});
    m_loadingCaption.Draw(-1, {});
    g_ScreenList.PresentFrame();
}

void CLoadGameScreen::FreeList() {
    m_names.clear();
    m_times.clear();
    m_hoveredRow = m_selectedRow = m_pendingRow = -1;
}

void CLoadGameScreen::ClearSelection() {
    m_selectedRow = -1;
    m_deleteButton.SetVisible(false);
    InvalidateList();
}

// The row must be a valid index; OnMouse checks it first.
void CLoadGameScreen::SelectRow(int32_t row) {
    m_selectedRow = row;
    m_deleteButton.SetVisible(true);
    ResetHeader();
    // Whatever a failed read left in m_header is replaced by the defaults. The row stays selected,
    // and a load of it fails at LoadSave's own header read.
    if (!g_GameSession.ReadSaveHeader(m_names[size_t(row)].c_str(), m_header, FolderCode()))
        ResetHeader();
    InvalidateList();
}

void CLoadGameScreen::OnMouse(const Point3& point, int32_t code) {
    const bool inList =
        point.x >= kListLeft && point.x <= kListRight && point.y >= kListTop && point.y < ListBottom();
    if (inList) {
        // The row under the pointer counts from the first one shown: with first row 3, rows 14
        // high and y 170, (170 - 138) / 14 = 2 gives row 5.
        const int32_t row = m_scroller.GetFirstRow() + (point.y - kListTop) / m_rowHeight;
        if (row != m_hoveredRow)
            InvalidateList();
        m_hoveredRow = row;
        if (code != kMouseLeftReleased || row < 0 || row >= int32_t(m_names.size()))
            return;
        // A second press on the selected row within half a second loads it; a press on
        // another row only selects.
        const uint32_t now = g_FrameTime;
        // Only notes the row; the load itself starts in the next Update. Presses on the selected
        // row at 1000 and 1400 ms load it, while at 1000 and 1600 ms they do not, but the second
        // one starts a new half second.
        if (row == m_selectedRow && now - m_lastPressTime <= kDoublePressMs)
            m_pendingRow = row;
        else if (row != m_selectedRow)
            SelectRow(row);
        m_lastPressTime = now;
        return;
    }
    if (m_hoveredRow >= 0)
        InvalidateList();
    m_hoveredRow = -1;
    if (code != kMouseLeftReleased)
        return;
    const auto over = [&](CDrawable& widget) {
        const int32_t x = widget.GetX(), y = widget.GetY();
        return widget.IsVisible() && point.x >= x && point.x < x + widget.GetWidth() && point.y >= y &&
               point.y < y + widget.GetHeight();
    };
    // The scrollbar's area, x 720 to 751 and y 138 to 501.
    const bool onBar = point.x >= kListRight && point.x < kScrollbarX + 16 && point.y >= kListTop &&
                       point.y < kListTop + kListHeight;
    // A press elsewhere drops the selection. Load and Delete are exempt because Update still needs
    // m_selectedRow to act on their click, and the bar so that scrolling keeps the selection.
    if (!over(m_loadButton) && !over(m_deleteButton) && !onBar)
        ClearSelection();
}

void CLoadGameScreen::HandleTabs() {
    if (m_context != kContextMenu)
        return;
    for (int32_t tab : {0, 2}) {
        const bool clicked = m_tabs[tab].WasClicked();
        // Counts a tab as chosen when it was clicked, or when it is checked without being the
        // current one. The first such tab is handled and ends the loop.
        if (!clicked && !(m_tabs[tab].IsChecked() && tab != m_currentTab))
            continue;
        if (tab != m_currentTab) {
            m_tabs[0].SetChecked(false);
            m_tabs[2].SetChecked(false);
            m_currentTab = tab;
            // The new folder's scan clears the selection, so a Load click in the same Update finds
            // no row.
            ScanSaves();
            m_scroller.SetRowCount(int32_t(m_names.size()));
        }
        // The current tab stays checked, however often it is clicked.
        m_tabs[m_currentTab].SetChecked(true);
        m_tabs[m_currentTab].SetTextColours(kFrontEndCaption, kFrontEndCaptionHot, kTextDisabled);
        InvalidateList();
        return;
    }
}

void CLoadGameScreen::AskDelete() {
    if (m_selectedRow < 0 || !g_MessageScreen)
        return;
    char line[160];
    std::snprintf(line, sizeof line, "delete this savegame '%s'?", m_names[size_t(m_selectedRow)].c_str());
    g_MessageScreen->Setup("Do you really want to", line, kMessageYesNo);
    // -3 is the answer that confirms the deletion; other results leave the save and its selection
    // alone.
    if (g_MessageScreen->RunModal() == -3) {
        DeleteSave(m_selectedRow);
        const int32_t rows = int32_t(m_names.size());
        m_scroller.SetRowCount(rows);
        CKVScrollbar& bar = m_scroller.GetScrollbar();
        const int32_t position = bar.PeekScrollPosition();
        if (position > 0)
            bar.SetScrollPosition(position - m_rowHeight);
        m_scroller.UpdateRows();
        m_selectedRow = -1;
        m_deleteButton.SetVisible(false);
    }
    InvalidateList();
}

void CLoadGameScreen::DropFailedLoad() {
    // A running game that the failed load left untouched goes on; anything the load replaced
    // is emptied, so no half-loaded game is played.
    if (m_worldReplaced || !m_gameWasRunning)
        g_GameSession.ResetWorld();
    m_worldReplaced = false;
}

void CLoadGameScreen::RefuseLoad() {
    DropFailedLoad();
    if (g_MessageScreen) {
        g_MessageScreen->Setup("The savegame could not be loaded.", "", kMessageOk);
        g_MessageScreen->RunModal();
    }
    InvalidateList();
}

// Needs a valid m_pendingRow, which Update checks. The name is copied because both FreeList and
// ScanSaves empty m_names.
int32_t CLoadGameScreen::RunPendingLoad() {
    const std::string name = m_names[size_t(m_pendingRow)];
    AddLoadingPictureTo(this);
    ShowLoadingPicture();
    if (!LoadSave(name, FolderCode())) {
        // Taken off before RefuseLoad opens its message.
        RemoveLoadingPictureFrom(this);
        RefuseLoad();
        // A failed load is not tried again: the list is read afresh, nothing pending.
        ScanSaves();
        m_scroller.SetRowCount(int32_t(m_names.size()));
        m_pendingRow = -1;
        return -1;
    }
    // A network load ends here: the display mode is left as it is, and LoadSave has not entered
    // the game screen.
    if (m_context == kContextNetwork) {
        FreeList();
        return -3;
    }
    m_done = true;
    if (g_GameSettings.m_gameType == kFolderCampaign && g_MissionScreen)
        g_MissionScreen->SetCampaignFromGame();
    // The display mode the options hold for this machine.
    GraphicsConfig mode = g_GraphicsConfig;
    // These hold the options screen's values, not the save's, since LoadSave ran KeepLocalDisplay.
    // An index outside the tables leaves that part of the present mode unchanged.
    const uint8_t resolution = g_GameSettings.m_resolutionOption;
    const uint8_t depth = g_GameSettings.m_colourDepthOption;
    if (resolution < kResolutionCount)
        mode.width = kResolutionWidths[resolution], mode.height = kResolutionHeights[resolution];
    if (depth < kDepthCount)
        mode.colourDepth = kDepthBits[depth];
    CMainWindow* window = MainWindow();
    if (window && SetDisplayMode(window->GetWindow(), mode)) {
        // The game screen was set up or reset during LoadSave, before the mode changed, so it is
        // laid out again for the new size.
        if (CGameScreen* game = TheGameScreen()) {
            game->LayoutForResolution();
            game->SetSize(mode.width, mode.height, 0);
            game->InvalidateAll();
        }
    } else {
        // With no window, or when the mode is refused, both options fall back to entry 0.
        g_GameSettings.m_resolutionOption = 0;
        g_GameSettings.m_colourDepthOption = 0;
    }
    FreeList();
    return -3;
}

int32_t CLoadGameScreen::Update() {
    if (ConsumeKeyState(kvplat::VK_ESCAPE)) {
        KeyStateTable[kvplat::VK_ESCAPE] = 0;
        FreeList();
        return -2;
    }
    // Runs before HandleTabs, so after a change of tab the button is disabled from the next Update
    // on.
    m_loadButton.SetEnabled(m_selectedRow >= 0);
    HandleTabs();
    if (m_backButton.WasClicked()) {
        m_backButton.SetState(kStateNeutral);
        FreeList();
        return -2;
    }
    if (m_loadButton.WasClicked()) {
        m_loadButton.SetState(kStateNeutral);
        // Load and a double press meet in m_pendingRow. With nothing selected this is -1, and the
        // range test below lets it pass without a load.
        m_pendingRow = m_selectedRow;
    }
    if (m_deleteButton.WasClicked()) {
        m_deleteButton.SetState(kStateNeutral);
        AskDelete();
    }
    if (m_pendingRow >= 0 && m_pendingRow < int32_t(m_names.size()))
        return RunPendingLoad();
    m_pendingRow = -1;
    if (m_scroller.Update())
        InvalidateList();
    return -1;
}

// Order matters: the header supplies the settings, LoadGame the world, and the player's trader is
// taken over before the game screen opens. False at any step leads RunPendingLoad to RefuseLoad,
// where the two flags set here decide whether the world is reset.
bool CLoadGameScreen::LoadSave(const std::string& name, uint8_t folderCode) {
    if (Views().harbourTraffic)
        Views().harbourTraffic->Reset();
    m_worldReplaced = false;
    // Taken before anything is loaded, because LoadGame may change both the player and the
    // traders.
    m_gameWasRunning = g_GameSession.m_currentPlayer < g_World.m_traderCount;
    uint8_t image[GameSettings::kSaveSize] = {};
    if (!g_GameSession.ReadSaveHeader(name.c_str(), image, folderCode))
        return false;
    g_GameSettings = FromImage(image);
    KeepLocalDisplay(g_GameSettings);

    if (!m_gameWasRunning && g_SoundManager)
        g_SoundManager->FadeOutMusic();
    if (!EnsureSeaRouter().ok)
        return false;
    g_MissionList.Clear();

    const bool keep = m_context == kContextNetwork && m_networkArgument != 0;
    if (!g_GameSession.LoadGame(name.c_str(), 0, keep, folderCode))
        return false;
    // From here on a failure makes DropFailedLoad reset the world, even if a game was running
    // before.
    m_worldReplaced = true;
    // The folder decides the game type, whatever the file says; RunPendingLoad and Prepare rely on
    // it.
    g_GameSettings.m_gameType = folderCode;
    // Applied again so that this machine's display options stand even if LoadGame wrote to the
    // settings.
    KeepLocalDisplay(g_GameSettings);

    uint32_t humans = 0;
    for (uint16_t t = kFirstPlayerTrader; t < g_World.m_traderCount; ++t)
        if (g_World.GetTrader(t)->m_flags == 0)
            ++humans;
    char gameName[20] = {};
    // Cuts a longer name to 19 characters and always ends it with a zero.
    std::snprintf(gameName, sizeof gameName, "%s", name.c_str());
    g_GameSession.StartHost(humans, false, gameName);
    // A network game stops at the hosted session: no trader is taken over and no game screen is
    // opened here.
    if (m_context == kContextNetwork)
        return true;

    // kNoPlayer marks that nothing was found yet and ends the search at the first trader carrying
    // the player flag.
    uint16_t player = kNoPlayer;
    for (uint16_t t = kFirstPlayerTrader; t < g_World.m_traderCount && player == kNoPlayer; ++t)
        if ((g_World.GetTrader(t)->m_flags & kPlayerFlag) != 0)
            player = t;
    // A save without a player's trader has nobody to take over: it is not played.
    if (player == kNoPlayer)
        return false;
    GameCommand takeOver(CMD_TAKE_OVER_TRADER, uint32_t(g_GameSession.m_role), player);
    // Run at once rather than posted, because the steps below depend on its result. The speed
    // command after it is posted, and its result does not matter to the load.
    if (!g_GameSession.ExecuteNow(takeOver).IsDone())
        return false;
    static_cast<void>(
        g_GameSession.PostCommand(GameCommand(CMD_SET_SPEED, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0xFFFFFFFFu)));

    if (!EnterGameScreen())
        return false;
    // Must follow EnterGameScreen, since ShowHomeTown uses the town view without testing for null.
    ShowHomeTown(g_World.GetTrader(player)->m_homeTown, true);
    // Unlike the display options, tooltips and films follow the loaded settings, so the options
    // screen is brought into line with them.
    if (g_OptionsScreen) {
        g_OptionsScreen->m_tooltips = g_GameSettings.m_tooltipsOn;
        g_OptionsScreen->m_videos = g_GameSettings.m_filmsOn;
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> CLoadGameScreen::DescribeHeader(const uint8_t h[40]) {
    std::vector<std::pair<std::string, std::string>> lines = DescribeGameSettings(FromImage(h), false);
    char date[32];
    // Month, day, year: month 5, day 7 and year bytes 0x14 and 0x05 give " 5- 7-1300", which the
    // loop below turns into "05-07-1300".
    std::snprintf(date, sizeof date, "%2i-%2i-%i", int(h[kMonthByte]), int(h[kDayByte]),
                  int(h[kYearWord] | h[kYearWord + 1] << 8));
    // Day and month are written with two places, a blank place as '0'.
    for (size_t i : {size_t(0), size_t(3)})
        if (date[i] == ' ')
            date[i] = '0';
    lines.push_back({"Date of game", date});
    const uint8_t home = h[kHomeTownByte];
    // The byte counts towns from 1, so 1 is town 0; 0 or a value above kTownCount shows an empty
    // name.
    lines.push_back({"Home town", home >= 1 && home <= kTownCount ? GetTownName(home - 1) : ""});
    return lines;
}

void CLoadGameScreen::Draw(intptr_t target, Point3 origin) {
    Point3 at;
    if (!PlaceInClip(origin, &at))
        return;
    m_background.Draw(target, at);
    // The old target and colour are kept and put back before the child widgets are drawn.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(kFrontEndCaption);
    DrawShadowedText(target, kTitleFont, at.x + 586, at.y + 27, "Load game", kAlignCentre);
    const CSGLFont& font = FontOrFirst(kListFont);
    if (m_selectedRow >= 0) {
        font.DrawText(target, at.x + kDescriptionLabelX, at.y + 50, "Game description", kAlignCentre);
        int32_t y = kDescriptionTop;
        for (const auto& [label, value] : DescribeHeader(m_header)) {
            if (!label.empty())
                font.DrawText(target, at.x + kDescriptionLabelX, at.y + y, label.c_str(), kAlignRight);
            font.DrawText(target, at.x + kDescriptionValueX, at.y + y, value.c_str(), kAlignLeft);
            y += font.GetHeight() + kDescriptionLineGap;
        }
    }
    const char* kind = m_context == kContextNetwork ? "Multiplayer game" : "Type of game";
    // Above the Delete button, which shows between it and the tabs.
    font.DrawText(target, at.x + 206, at.y + kTypeLabelY, kind, kAlignCentre);

    if (m_names.empty()) {
        const char* empty = m_context == kContextNetwork ? "(no multiplayer savegames found)"
                            : m_currentTab == 2          ? "(no campaign savegames found)"
                                                         : "(no single player savegames found)";
        font.DrawText(target, at.x + kListLeft, at.y + kListTop, empty, kAlignLeft);
    }
    const int32_t first = m_scroller.GetFirstRow();
    // Capped at the number of names, so a short or fully scrolled list does not read past its end.
    const int32_t last = std::min<int32_t>(int32_t(m_names.size()), first + VisibleRows());
    for (int32_t row = first; row < last; ++row) {
        // Hovering wins over selection: the selected row shows the hover colour while the pointer
        // is on it.
        const uint32_t colour = row == m_hoveredRow    ? kHoverColour
                                : row == m_selectedRow ? kSelectedColour
                                                       : kFrontEndCaption;
        dod_SetConstantColor(colour);
        const int32_t y = at.y + RowTop(row);
        font.DrawText(target, at.x + kListLeft, y, m_names[size_t(row)].c_str(), kAlignLeft);
        font.DrawText(target, at.x + kListLeft + kTimeOffset, y, m_times[size_t(row)].c_str(), kAlignLeft);
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
    // Draws the children last, over the background, and gets the original origin rather than the
    // placed one.
    CScreen::Draw(target, origin);
}
