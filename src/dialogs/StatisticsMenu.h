#pragma once
// The statistics side menu, opened by the game screen's statistics button: four categories
// of statistics and, below them, the statistics of the chosen category as a column of option
// buttons. It owns the statistics window, which opens and closes with it. While it is open in
// a single-player game, the game runs at its slowest speed. One static object that every game
// loads again.
#include <cstdint>
#include <string>

#include "2DLib/CellValue.h"
#include "2DLib/MenuBase.h"
#include "2DLib/ViperButton.h"
#include "common/Views.h"
#include "dialogs/StatisticsParchment.h"

constexpr int kStatCategoryCount = 4;
constexpr int kStatOptionCount = 7;
// The category every opening shows: the company overview.
constexpr uint16_t kStatOpeningCategory = 2;
// The slowest game speed, a day of 900 seconds.
constexpr int32_t kStatSlowSpeed = 5;

class CStatisticsMenu : public CMenuBase, public IStatisticsMenuView {
public:
    CStatisticsMenu();
    ~CStatisticsMenu() override;
    CStatisticsMenu(const CStatisticsMenu&) = delete;
    CStatisticsMenu& operator=(const CStatisticsMenu&) = delete;

    std::string GetClassName() const override;
    // Section "SIDEMENU_STATISTIK" of the file: the category buttons, the option buttons and
    // the statistics window. True.
    bool LoadFromIni(const char* file, int32_t section) override;
    // Buttons, the window's controls, the menu part.
    void Reset();
    // Makes this the shown side menu unless it already is and is not closed.
    void Open();
    // The seam's close: the side-menu area closes the menu when it is the one shown.
    void Close() override;

    void OnMoved() override;
    void BeginOpen() override;
    void OnOpenFinished() override;
    void BeginClose() override;
    void OnCloseFinished() override;
    void Draw(intptr_t target, Point3 origin) override;
    void Tick() override;
    void RenderToTexture() override;

    // Shows the category's statistics on the option buttons.
    void SelectCategory(uint16_t category);

    // ---- what tests and the game screen read ----
    bool IsLoaded() const { return m_loaded; }
    int32_t OpenCount() const { return m_openCount; }
    uint16_t GetCategory() const { return m_category; }
    int32_t GetSavedSpeed() const { return m_savedSpeed; }
    // The number of statistics the category offers.
    int CategorySize(uint16_t category) const;
    CViperButton& GetCategoryButton(int i) { return m_categoryButtons[i]; }
    CViperButton& GetOptionButton(int i) { return m_optionButtons[i]; }
    CStatisticsParchment& GetWindow() { return m_window; }

private:
    // Single player: neither a network game nor hot seat.
    static bool IsSinglePlayer();
    void CaptionOptions();
    void AddButtons(bool categories, bool options, bool add);

    CStatisticsParchment m_window;
    CViperButton m_categoryButtons[kStatCategoryCount];
    CViperButton m_optionButtons[kStatOptionCount];
    CCellValue m_optionCells[kStatOptionCount];
    bool m_selected[kStatOptionCount] = {};
    uint8_t m_groupStart[7] = {};
    uint16_t m_category = kStatOpeningCategory;
    uint16_t m_titleHeight = 0;
    int32_t m_savedSpeed = -1;
    bool m_controlsAdded = false;
    bool m_loaded = false;
    int32_t m_openCount = 0;
};

extern CStatisticsMenu g_StatisticsMenu;
