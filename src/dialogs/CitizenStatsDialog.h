#pragma once
// The statistics of the citizens of the town the town view shows: per class (rich, wealthy,
// poor) its number and mood with a trend arrow, the number of beggars, and a warning when a
// class lacks dwellings. It only reads the town; the values follow it every frame.
// Created and loaded by the game screen's set-up; opened from the top bar.
#include <cstdint>
#include <string>

#include "2DLib/ParchmentBase.h"
#include "2DLib/ViperButton.h"

class CPackedTexture;
class CTown;

// What the dialog shows of a town, worked out from its record.
struct CitizenStatsValues {
    int32_t count[4] = {};  // rich, wealthy, poor, beggars
    int16_t mood[3] = {};   // 0 "annoyed" .. 5 "very happy"
    uint8_t trend[3] = {};  // 0 below, 1 above, 2 equal
    bool shortage = false;
    bool operator==(const CitizenStatsValues&) const = default;
};

class CCitizenStatsDialog : public CDialogBG {
public:
    static constexpr int32_t kWidth = 288;
    static constexpr int32_t kHeight = 160;

    CCitizenStatsDialog();
    ~CCitizenStatsDialog() override;
    std::string GetClassName() const override;
    // The arrow's texture from section "CitizenStats<index>" of the file; true.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // Nothing when already open; else closes the topmost parchment and shows the dialog over
    // the town view.
    void Open() override;
    void Close() override;
    void Tick() override;
    void Draw(intptr_t target, Point3 origin) override;
    void ExcludeFromClip() override;
    // Closes the window and forgets what it showed.
    void Reset();

    // The mood level of a satisfaction, and its name.
    static int16_t MoodLevel(int32_t satisfaction);
    static const char* MoodName(int16_t level);
    // The values of a town.
    static CitizenStatsValues ValuesOf(const CTown& town);

    const CitizenStatsValues& GetValues() const { return m_values; }
    int32_t GetArrowTexture() const { return m_arrowTexId; }
    CViperButton& GetCloseButton() { return m_closeButton; }
    bool IsShown() const { return m_shown; }

private:
    // The town the view shows; null without one.
    static const CTown* ShownTown();

    CViperButton m_closeButton;
    int32_t m_arrowTexId = 0;
    CitizenStatsValues m_values;
    bool m_shown = false;
};

// Made by the game screen's set-up, null between games.
extern CCitizenStatsDialog* g_CitizenStatsDialog;
