#pragma once
// The statistics window beside the statistics side menu: one of 28 statistics of the towns, the
// local player's company or the competing traders as a line chart over a period (or, for two
// of them, as a table), with up to four series, a legend whose entries can be exchanged, axis
// labels and a column of figures. It reads the statistics history and the world; it writes
// neither and posts nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/CellValue.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ViperButton.h"
#include "dialogs/StatisticsData.h"
#include "gamescreen/SelectionParchment.h"

class CStatisticsParchment : public CDialogBG {
public:
    CStatisticsParchment();
    ~CStatisticsParchment() override;
    CStatisticsParchment(const CStatisticsParchment&) = delete;
    CStatisticsParchment& operator=(const CStatisticsParchment&) = delete;

    std::string GetClassName() const override;
    // Section "Parchment<index>" of the file; the choice list loads from index + 1. True.
    bool LoadFromIni(const char* file, int32_t section) override;
    // Writes nothing: false.
    bool SaveToIni(const char* file, int32_t section) override;
    void Open() override;
    // Closes the choice list and the menu, removes and hides every control.
    void Close() override;
    void Tick() override;
    void Draw(intptr_t target, Point3 origin) override;
    void InvalidateRect(const DodRect& rect) override;
    void ExcludeFromClip() override;
    // From the menu's reset: series, buttons, choice list and background.
    void ReleaseControls();

    void SelectStatistic(int statistic);
    void SelectPeriod(int period);
    void SelectBalancePeriod(int period);
    // Builds the chart or table of the statistic and period again.
    void Reload();
    // Opens the choice list for a legend slot 0..3 (without the items the other series show)
    // or, for 4, the subject's towns or goods.
    void OpenChoice(int slot);

    // ---- what the menu, tests and the review pictures read ----
    int GetStatistic() const { return m_statistic; }
    int GetPeriod() const { return m_period; }
    int GetBalancePeriod() const { return m_balancePeriod; }
    const StatChart& GetChart() const { return m_chart; }
    const std::vector<StatFigure>& GetFigures() const { return m_figures; }
    const std::vector<StatTableRow>& GetTable() const { return m_table; }
    const std::string& GetTitle() const { return m_title; }
    StatChoices& Choices() { return m_choices; }
    int32_t GetReloadCount() const { return m_reloads; }
    DodRect PlotRect() const;
    CViperButton& GetCloseButton() { return m_closeButton; }
    CViperButton& GetPeriodButton(int i) { return m_periodButtons[i]; }
    CViperButton& GetBalanceButton(int i) { return m_balanceButtons[i]; }
    CViperButton& GetLegendButton(int i) { return m_legendButtons[i]; }
    CViperButton& GetSubjectButton() { return m_subjectButton; }
    CSelectionParchment& GetSelection() { return m_selection; }
    // What the window last showed of the history: days, weeks, months and long-term count.
    const uint32_t* GetSeenCounts() const { return m_seen; }

private:
    // The free trader slots: the local player first, then the richest traders not yet shown.
    void FillTraderSlots();
    // The history's counts differ from those the window last showed.
    bool HistoryChanged() const;
    void RememberHistory();
    void Layout();
    void Captions();
    void FinishChoice();
    void RadioGroup(CViperButton* buttons, CCellValue* cells, int count, int selected, int* changed);
    void AddControls(bool add);
    void DrawChart(intptr_t target);
    void DrawTable(intptr_t target, const std::vector<StatTableRow>& rows, int32_t top);
    void DrawFigures(intptr_t target, int32_t top);
    void Invalidate() const;

    std::string m_file;
    int32_t m_section = 0;
    int32_t m_drawXmin = 20;
    int32_t m_drawYmin = 32;
    int32_t m_fontLarge = 0;
    int32_t m_fontSmall = 1;
    uint32_t m_colours[kStatMaxSeries] = {};
    int32_t m_linePosX = 60;
    int32_t m_yearWidth = 0;
    int32_t m_weekWidth = 0;

    int m_statistic = 0;
    int m_period = kStatDays;
    int m_balancePeriod = 0;
    StatChoices m_choices;
    StatChart m_chart;
    std::vector<StatFigure> m_figures;
    std::vector<StatTableRow> m_table;
    std::vector<std::string> m_timeLabels;
    std::string m_title;
    float m_xStep = 0.0f;
    uint32_t m_seen[4] = {};
    int32_t m_reloads = 0;

    CViperButton m_closeTemplate;
    CViperButton m_subjectTemplate;
    CViperButton m_checkTemplate;
    CViperButton m_closeButton;
    CViperButton m_subjectButton;
    CViperButton m_legendButtons[kStatMaxSeries];
    CViperButton m_balanceButtons[4];
    CViperButton m_periodButtons[4];
    CCellValue m_balanceCells[4];
    CCellValue m_periodCells[4];
    bool m_controlsAdded = false;

    CSelectionParchment m_selection;
    int32_t m_choiceDone = 0;
    uint8_t m_choiceResult = kSelectNothing;
    int m_choiceSlot = -1;  // legend slot 0..3, 4 the subject
};
