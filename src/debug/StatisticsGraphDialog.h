#pragma once
// The debug window's statistics chart (dialog 152): line charts of one town's history and of
// every trader's history, drawn with pens at fixed pixel positions of the dialog's client
// area. 58 chart types (ten town or trader charts, two per good) over four periods. It reads
// the statistics history only.
#include <cstdint>
#include <string>

#include "debug/DebugControls.h"
#include "debug/DebugDialog.h"

class CStatisticsGraphDialog : public CDebugDialog {
public:
    enum Period : int32_t { PERIOD_DAYS, PERIOD_WEEKS, PERIOD_MONTHS, PERIOD_YEARS };
    static constexpr int32_t kChartTypes = 58;
    // The dialog's client area in pixels (521 x 335 dialog units); points of a line are kept
    // inside it.
    static constexpr int32_t kClientWidth = DialogUnitsToPixelsX(521);
    static constexpr int32_t kClientHeight = DialogUnitsToPixelsY(335);

    // Control ids of the template.
    enum Control : uint32_t {
        IDC_DAYS = 1109,
        IDC_WEEKS = 1110,
        IDC_MONTHS = 1111,
        IDC_TOWN_TEXT = 1112,
        IDC_TITLE = 1113,
        IDC_YEARS = 1114,
        IDC_TYPE_PREV = 1115,
        IDC_TYPE_NEXT = 1116,
        IDC_TOWN_PREV = 1117,
        IDC_TOWN_NEXT = 1118,
    };

    // The dialog for a town (0..19), laid out from its template.
    explicit CStatisticsGraphDialog(uint16_t town = 0);

    // Town text, period days, type 0, the fixed geometry, step 25, the scale.
    bool OnInitDialog() override;
    // The buttons: each ends with the scale and a repaint.
    void OnDays();
    void OnWeeks();
    void OnMonths();
    void OnYears();
    void OnTownPrev();
    void OnTownNext();
    void OnTypePrev();
    void OnTypeNext();

    void ComputeScale();
    // Draws axes and the chart of the type on the canvas, in client coordinates.
    void OnPaint(CDebugCanvas& dc) override;

    // The title of a chart type ("" for none).
    static std::string Title(int32_t type);

    int32_t m_town = 0;
    std::string m_title;
    std::string m_townText;
    int32_t m_left = 30;
    int32_t m_right = 780;
    int32_t m_bottom = 500;
    int32_t m_top = 50;
    int32_t m_step = 25;
    float m_scale = 0.0f;
    int32_t m_zeroLine = 0;
    int32_t m_type = 0;
    int32_t m_period = PERIOD_DAYS;

protected:
    void OnCommand(uint32_t id, uint16_t code) override;

private:
    // The town and title texts to their statics.
    void WriteTexts();
    // After a button: the scale again and the texts to the controls.
    void Changed();
    void StepTown(int32_t delta);
    void StepType(int32_t delta);
    void PaintValueLabels(CDebugCanvas& dc);
    void PaintTownChart(CDebugCanvas& dc);
    void PaintTraderChart(CDebugCanvas& dc);
    void PaintGoodChart(CDebugCanvas& dc);
    void ReferenceLine(CDebugCanvas& dc, const char* label, float value, float scale);
};
