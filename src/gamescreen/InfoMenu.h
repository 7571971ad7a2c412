#pragma once
// The info side menu: the letters page, the chronicle of the day and the letter settings. One
// static object that every game loads again; its pages come later.
#include <cstdint>
#include <string>

#include "2DLib/MenuBase.h"
#include "dialogs/LetterSettingsDialog.h"

class CInfoMenu : public CMenuBase {
public:
    CInfoMenu();
    ~CInfoMenu() override;
    std::string GetClassName() const override;
    bool LoadFromIni(const char* file, int32_t section) override;
    // Frees what the game loaded (the letter settings too); the menu leaves the side-menu area.
    void Release();
    // Opens the letters page (the letters button, F7).
    void ShowLettersPage();
    // Builds and shows the chronicle of the day (the date button).
    void ShowChronicleOfDay();

    bool IsLoaded() const { return m_loaded; }
    int32_t LettersPageOpens() const { return m_lettersPageOpens; }
    int32_t ChronicleOpens() const { return m_chronicleOpens; }
    CLetterSettingsDialog& GetLetterSettings() { return m_letterSettings; }

private:
    CLetterSettingsDialog m_letterSettings;
    bool m_loaded = false;
    int32_t m_lettersPageOpens = 0;
    int32_t m_chronicleOpens = 0;
};

extern CInfoMenu g_InfoMenu;
