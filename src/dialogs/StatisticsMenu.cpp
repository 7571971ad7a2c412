/*
 * Runs a side menu that picks which statistic a separate window shows, with a row of category
 * buttons above a list of check buttons. A category is a run of consecutive entries in the
 * statistics table, so a start index plus the option's position gives the statistic handed to the
 * window. Tick finds clicks by comparing the cells bound to the check buttons with the remembered
 * selection, so code that changes one must change the other. LoadFromIni has to come before an
 * opening, which goes through BeginOpen and OnOpenFinished; BeginClose and OnCloseFinished undo
 * their work in turn.
 */
#include "dialogs/StatisticsMenu.h"

#include <algorithm>
#include <cstring>

#include "2DLib/AnimButton.h"
#include "2DLib/LayoutValues.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "common/GameSettings.h"
#include "common/SessionLink.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "shell/OptionsScreen.h"

CStatisticsMenu g_StatisticsMenu;

namespace {
constexpr const char* kSection = "SIDEMENU_STATISTIK";
constexpr const char* kDefaultFile = "./scripts/default.ini";
constexpr const char* kButtonsIni = "./scripts/buttons.ini";
constexpr int32_t kOptionTemplate = 4;
constexpr int32_t kTitleFont = 3;
constexpr uint32_t kTitleShade = 0xFFEFD7C0u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kHover = 0xFF0020CCu;
// The category buttons from left to right.
constexpr int kRowOrder[kStatCategoryCount] = {2, 3, 0, 1};
}  // namespace

CStatisticsMenu::CStatisticsMenu() : CMenuBase("CStatisticsMenu") {}

CStatisticsMenu::~CStatisticsMenu() = default;

std::string CStatisticsMenu::GetClassName() const { return "CStatisticsMenu"; }

// Hot seat counts as multiplayer here, so the game speed is left alone in that mode too.
bool CStatisticsMenu::IsSinglePlayer() {
    const SessionState& s = CurrentSession();
    return (s.m_flags & (kSessionNetwork | kSessionInternet | kSessionHotSeat)) == 0;
}

// Reads the entry after the category's own, so starts of 7 and 12 give a size of 5. A category out
// of range gives 0, which makes the loops over the options treat all of them as unused.
int CStatisticsMenu::CategorySize(uint16_t category) const {
    return category < kStatCategoryCount ? m_groupStart[category + 1] - m_groupStart[category] : 0;
}

bool CStatisticsMenu::LoadFromIni(const char* file, int32_t /*section*/) {
    const std::string buttonFile = ReadLayoutString(kSection, "BtnFile", kDefaultFile, file);
    const std::string windowFile = ReadLayoutString(kSection, "PrmFile", kDefaultFile, file);
    const int32_t firstButton = g_IniCache.GetInt(kSection, "firstButtonID", 0, file);
    const int32_t windowSection = g_IniCache.GetInt(kSection, "ParchmentID", 0, file);
    // A provisional place for the whole row; OnMoved spreads the buttons once their sizes are
    // known.
    const Point3 row = GetRowPos();
    for (int i = 0; i < kStatCategoryCount; ++i) {
        m_categoryButtons[i].LoadFromIni(buttonFile.c_str(), firstButton + i);
        m_categoryButtons[i].SetPosition(row.x, row.y, row.z);
    }
    // One template serves all options. The copies are made before the loop below binds values,
    // because each button needs a cell of its own.
    m_optionButtons[0].LoadFromIni(kButtonsIni, kOptionTemplate);
    for (int i = 1; i < kStatOptionCount; ++i)
        m_optionButtons[0].CopyTo(&m_optionButtons[i]);
    for (int i = 0; i < kStatOptionCount; ++i) {
        CViperButton& b = m_optionButtons[i];
        b.SetTextColours(kBlack, kHover, b.GetDisabledColour());
        b.BindValue(&m_optionCells[i]);
        b.SetType(kButtonCheck);
    }
    m_window.LoadFromIni(windowFile.c_str(), windowSection);
    m_titleHeight = static_cast<uint16_t>(FontOrFirst(kTitleFont).GetCellHeight());
    m_category = kStatOpeningCategory;
    // The target must hold kStatGroupCount + 1 = 7 entries, since the end of the last group is
    // copied as well.
    std::copy(std::begin(g_StatGroupStart), std::end(g_StatGroupStart), m_groupStart);
    m_controlsAdded = false;
    // Needs the loaded button sizes and m_titleHeight, so it cannot move further up.
    OnMoved();
    m_loaded = true;
    return true;
}

// The buttons leave the top screen before they are reset, while m_loaded falls last.
void CStatisticsMenu::Reset() {
    AddButtons(true, true, false);
    m_controlsAdded = false;
    for (CViperButton& b : m_categoryButtons)
        b.Reset();
    for (CViperButton& b : m_optionButtons)
        b.Reset();
    m_window.ReleaseControls();
    CMenuBase::Reset();
    m_savedSpeed = -1;
    m_loaded = false;
}

// The count rises on every call, even when the menu is already active and nothing else happens.
void CStatisticsMenu::Open() {
    ++m_openCount;
    if (GetActive() == this && m_menuState != kMenuClosed)
        return;
    SwitchTo(this, 0);
}

void CStatisticsMenu::Close() {
    if (GetActive() == this && m_menuState != kMenuClosing && m_menuState != kMenuClosed)
        SwitchTo(nullptr, 0);
}

// Adds the chosen sets to the top screen or, with add false, removes them. Without a top screen it
// does nothing, and the caller is not told.
void CStatisticsMenu::AddButtons(bool categories, bool options, bool add) {
    CScreen* top = g_ScreenList.GetTopScreen();
    if (!top)
        return;
    auto apply = [&](CViperButton& b) {
        if (add)
            top->AddChild(&b);
        else
            top->RemoveChild(&b);
    };
    if (categories)
        for (CViperButton& b : m_categoryButtons)
            apply(b);
    if (options)
        for (CViperButton& b : m_optionButtons)
            apply(b);
}

void CStatisticsMenu::OnMoved() {
    const Point3 row = GetRowPos();
    int32_t widths = 0;
    Point3 size[kStatCategoryCount]{};
    for (int i = 0; i < kStatCategoryCount; ++i) {
        m_categoryButtons[i].GetSize(&size[i]);
        widths += size[i].x;
    }
    // Four buttons have five gaps, counting both edges: a menu 400 wide with buttons totalling 300
    // gives 20. Buttons wider than the menu give 0 instead of a negative gap that would make them
    // overlap.
    const int32_t gap = std::max(0, (m_size.x - widths) / 5);
    int32_t x = m_position.x + gap;
    for (int k : kRowOrder) {
        m_categoryButtons[k].SetPosition(x, row.y, row.z);
        x += size[k].x + gap;
    }
    Point3 option{};
    m_optionButtons[0].GetSize(&option);
    // The list starts two and a half title heights down and advances by one and a half button
    // heights: a title height of 20 starts it at 50, and buttons 20 high follow every 30.
    int32_t y = m_position.y + m_titleHeight * 5 / 2;
    for (CViperButton& b : m_optionButtons) {
        b.SetPosition(m_position.x + (m_size.x - option.x) / 2, y, m_position.z + 1);
        y += option.y * 3 / 2;
    }
}

// Fits the option buttons to m_category and ticks the one whose statistic the window shows. With a
// start of 7 and statistic 9 shown, that is option 2; if the window shows a statistic of another
// category, none is ticked. Cell and m_selected are set together so that Tick does not take the
// change for a click.
void CStatisticsMenu::CaptionOptions() {
    const int count = CategorySize(m_category);
    const int current = m_window.GetStatistic();
    for (int k = 0; k < kStatOptionCount; ++k) {
        CViperButton& b = m_optionButtons[k];
        const int statistic = m_groupStart[m_category] + k;
        const bool used = k < count;
        const char* caption =
            used && statistic < kStatisticCount ? g_Statistics[statistic].shortCaption : " ";
        b.SetText(caption);
        b.SetCheckText(caption);
        b.SetEnabled(used);
        b.SetVisible(used);
        m_selected[k] = used && statistic == current;
        m_optionCells[k].SetFlag(m_selected[k]);
    }
}

// Changes the list alone: the window keeps its statistic until an option is ticked.
void CStatisticsMenu::SelectCategory(uint16_t category) {
    if (category >= kStatCategoryCount)
        return;
    m_category = category;
    CaptionOptions();
    InvalidateArea();
}

void CStatisticsMenu::BeginOpen() {
    OnMoved();
    m_savedSpeed = -1;
    m_category = kStatOpeningCategory;
    std::fill(std::begin(m_selected), std::end(m_selected), false);
    m_selected[0] = true;
    // The buttons may still be on the screen from a closing that was followed at once by a
    // reopening; the flag stops them being added twice.
    if (!m_controlsAdded) {
        AddButtons(true, false, true);
        for (CViperButton& b : m_categoryButtons) {
            b.SetVisible(true);
            b.SetEnabled(true);
        }
        AddButtons(false, true, true);
        for (int k = 0; k < kStatOptionCount; ++k) {
            CViperButton& b = m_optionButtons[k];
            const int statistic = m_groupStart[kStatOpeningCategory] + k;
            const char* caption = statistic < kStatisticCount ? g_Statistics[statistic].shortCaption : " ";
            b.SetText(caption);
            b.SetCheckText(caption);
            // Options start hidden and disabled; CaptionOptions later shows those the category
            // uses.
            b.SetVisible(false);
            b.SetEnabled(false);
        }
        m_controlsAdded = true;
    }
    CMenuBase::BeginOpen();
    CParchmentBase::CloseTop();
    m_window.Open();
    // Every opening shows the company overview on its first statistic.
    m_window.SelectStatistic(m_groupStart[kStatOpeningCategory]);
}

void CStatisticsMenu::OnOpenFinished() {
    CaptionOptions();
    if (IsSinglePlayer() && g_OptionsScreen) {
        // Read before the speed is changed, since BeginClose compares this same setting with
        // kStatSlowSpeed.
        m_savedSpeed = g_GameSettings.m_speedOption;
        g_OptionsScreen->SetGameSpeed(kStatSlowSpeed);
    }
    InvalidateArea();
}

void CStatisticsMenu::BeginClose() {
    // Taken before the base class call, which may change the state.
    const bool wasClosed = m_menuState == kMenuClosed;
    CMenuBase::BeginClose();
    m_window.Close();
    for (CViperButton& b : m_optionButtons) {
        b.SetEnabled(false);
        b.SetVisible(false);
    }
    // The speed comes back only while it is still the one the menu set: a speed the player
    // chose meanwhile stays.
    if (IsSinglePlayer() && g_OptionsScreen && !wasClosed && m_savedSpeed >= 0 &&
        g_GameSettings.m_speedOption == kStatSlowSpeed)
        g_OptionsScreen->SetGameSpeed(m_savedSpeed);
    // -1 means there is no speed to restore, so a repeated BeginClose cannot set it again.
    m_savedSpeed = -1;
}

void CStatisticsMenu::OnCloseFinished() {
    // When this menu is itself the pending one, the buttons stay on the screen for BeginOpen to
    // reuse.
    if (m_controlsAdded && GetPending() != this) {
        AddButtons(true, true, false);
        m_controlsAdded = false;
    }
    CMenuBase::OnCloseFinished();
}

// Category clicks count while the menu is still opening, but options are handled only once it is
// open.
void CStatisticsMenu::Tick() {
    CMenuBase::Tick();
    if (m_menuState != kMenuOpen && m_menuState != kMenuOpening)
        return;
    for (int i = 0; i < kStatCategoryCount; ++i)
        if (m_categoryButtons[i].WasClicked())
            SelectCategory(static_cast<uint16_t>(i));
    if (m_menuState != kMenuOpen)
        return;
    const int count = CategorySize(m_category);
    int ticked = -1;
    for (int k = 0; k < kStatOptionCount; ++k) {
        CViperButton& b = m_optionButtons[k];
        const bool on = m_optionCells[k].GetFlag();
        // Unused or hidden options are cleared, so a leftover tick cannot select a statistic
        // beyond the category's end.
        if (k >= count || !b.IsVisible()) {
            m_optionCells[k].SetFlag(false);
            m_selected[k] = false;
            continue;
        }
        if (on && !m_selected[k])
            ticked = k;
        else if (!on && m_selected[k])
            m_optionCells[k].SetFlag(true);  // the selected one cannot be unticked
    }
    // Makes the options exclusive. If option 1 was selected and 3 is ticked, both cells are set at
    // this point, and the loop leaves only 3. Of several ticked in one pass, the highest wins.
    if (ticked >= 0) {
        for (int k = 0; k < kStatOptionCount; ++k) {
            m_selected[k] = k == ticked;
            m_optionCells[k].SetFlag(k == ticked);
        }
        m_window.SelectStatistic(m_groupStart[m_category] + ticked);
        InvalidateArea();
        return;
    }
    const int current = m_window.GetStatistic();
    // With nothing selected, the tick follows the window if its statistic lies in this category: a
    // start of 7, a count of 5 and statistic 9 mark option 2.
    if (std::none_of(std::begin(m_selected), std::end(m_selected), [](bool b) { return b; }) &&
        current >= m_groupStart[m_category] && current < m_groupStart[m_category] + count) {
        const int k = current - m_groupStart[m_category];
        m_selected[k] = true;
        m_optionCells[k].SetFlag(true);
    }
}

void CStatisticsMenu::Draw(intptr_t target, Point3 origin) {
    CMenuBase::Draw(target, origin);
    if (m_menuState != kMenuOpen || m_category >= kStatCategoryCount)
        return;
    DodRect area{};
    if (!VisibleAreaAt(*this, origin, &area))
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_GetConstantColor();
    const CSGLFont& font = FontOrFirst(kTitleFont);
    const int32_t x = origin.x + m_position.x + m_size.x / 2;
    // Under the row of category buttons.
    Point3 row{};
    // Button 0 stands for the whole row, as OnMoved gives all category buttons the same height on
    // the screen.
    m_categoryButtons[0].GetPosition(&row);
    // The lower of the two places wins. With the menu at 100 and a title height of 20 the first is
    // 110; a row at 105 with buttons 30 high gives 137, so the title moves down clear of them.
    const int32_t y = std::max(origin.y + m_position.y + m_titleHeight / 2,
                               origin.y + row.y + m_categoryButtons[0].GetHeight() + 2);
    const char* title = g_StatGroupTitles[m_category];
    // The light copy goes first and the black one over it, a pixel up and left, which leaves a
    // light edge at the lower right.
    dod_SetConstantColor(kTitleShade);
    font.DrawText(target, x, y, title, kAlignCentre);
    dod_SetConstantColor(kBlack);
    font.DrawText(target, x - 1, y - 1, title, kAlignCentre);
    // Colour and render target are global drawing state, so both are put back for whatever draws
    // next.
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}

void CStatisticsMenu::RenderToTexture() { CMenuBase::RenderToTexture(); }
