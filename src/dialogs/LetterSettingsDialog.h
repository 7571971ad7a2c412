#pragma once
// The letter settings of the info side menu: per letter class (official writings, personal
// information, trade information) how long letters are kept, whether a notice shows and a sound
// plays when one arrives, and whether event sounds play. The dialog edits a copy of the local
// player's settings; closing posts them as commands and keeps them in ".\KV.CFG" [BRIEFEINST].
// It belongs to the info side menu, which loads, opens, closes and unloads it.
#include <cstdint>
#include <string>

#include "2DLib/Animation2D.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/ViperButton.h"

// What the dialog edits: the keep levels 0..5 of the three classes, the event sound switch and
// the notice flags (bit i a sound for class i, bit 3 + i a notice).
struct LetterSettingsCopy {
    uint8_t keep[3] = {};
    bool eventSound = false;
    uint8_t flags = 0;
};

class CLetterSettingsDialog : public CDialogBG {
public:
    static constexpr int32_t kClassCount = 3;
    static constexpr int32_t kMostKeep = 5;

    CLetterSettingsDialog();
    ~CLetterSettingsDialog() override;
    std::string GetClassName() const override;
    // Section "Parchment<index>" of the file, the widgets, and OPTIONEN and SOUND of ".\KV.CFG"
    // (read, not used: the dialog always starts from the trader record).
    bool LoadFromIni(const char* file, int32_t section) override;
    // Writes OPTIONEN and SOUND to [BRIEFEINST] of ".\KV.CFG"; false when no write succeeded
    // or the local player is no trader.
    bool SaveToIni(const char* file, int32_t section) override;
    // Only for a local player who is a trader: copies the settings and shows the dialog.
    void Open() override;
    // Hides the dialog, posts the settings (94, then 95) and keeps them in KV.CFG.
    void Close() override;
    void Tick() override;
    void Draw(intptr_t target, Point3 origin) override;
    void ExcludeFromClip() override;
    // Closes the dialog and releases its widgets.
    void Unload();
    bool IsLoaded() const { return m_loaded; }
    bool IsShown() const { return m_shown; }

    const LetterSettingsCopy& GetCopy() const { return m_copy; }
    CViperButton& GetMinusButton(int32_t c) { return m_minus[c]; }
    CViperButton& GetPlusButton(int32_t c) { return m_plus[c]; }
    CViperButton& GetNoticeToggle(int32_t c) { return m_notice[c]; }
    CViperButton& GetSoundToggle(int32_t c) { return m_sound[c]; }
    CViperButton& GetEventToggle() { return m_event; }
    CViperButton& GetCloseButton() { return m_closeButton; }
    // The check marks over the toggles: notice and sound per class, then the event sound.
    C2DAnimation& GetNoticeMark(int32_t c) { return m_marks[2 * c]; }
    C2DAnimation& GetSoundMark(int32_t c) { return m_marks[2 * c + 1]; }
    C2DAnimation& GetEventMark() { return m_marks[2 * kClassCount]; }

    // The text of a keep level.
    static const char* KeepText(int32_t level);
    // The configuration file and its section.
    static constexpr const char* kConfigFile = ".\\KV.CFG";
    static constexpr const char* kConfigSection = "BRIEFEINST";

private:
    struct Layout {
        int32_t sizeX = 11;
        int32_t sizeY = 16;
        int32_t fontNorm = 1;
        int32_t fontBold = 0;
        int32_t smallStep = 21;
        int32_t largeStep = 42;
    };
    // The local player's trader index, or -1 when it is no trader.
    static int32_t LocalTrader();
    void Place();
    void ShowWidgets(bool shown);
    // The "-" and "+" buttons' enabling and the check marks' visibility from the copy.
    void UpdateControls();
    // The widgets in drawing order, for adding and removing them.
    template <class F> void ForEachWidget(F f);

    Layout m_layout;
    LetterSettingsCopy m_copy;
    CViperButton m_minus[kClassCount];
    CViperButton m_plus[kClassCount];
    CViperButton m_notice[kClassCount];
    CViperButton m_sound[kClassCount];
    CViperButton m_event;
    CViperButton m_closeButton;
    C2DAnimation m_marks[2 * kClassCount + 1];
    // Where the drawing puts each class's rows (y of its name line), from the last placing.
    int32_t m_classY[kClassCount] = {};
    int32_t m_eventY = 0;
    int32_t m_textX = 0;
    bool m_loaded = false;
    bool m_shown = false;
};
