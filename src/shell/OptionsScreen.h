#pragma once
// The options screen as the session loop reads it: the player's options by their keys in the
// [OPTIONS] section of ".\KV.CFG" (AUFLOESUNG, FARBTIEFE, DETAILS, LSMUSIK, LSSOUND, LSVIDEO,
// TOOLTIPS, VIDEOS, SWAPSPEAKER). The screen's page and its load of the file come with the
// options screen itself; until then every option holds 0 unless set.
#include "2DLib/Screen.h"

#include <map>
#include <string>

class COptionsScreen : public CScreen {
public:
    COptionsScreen();
    ~COptionsScreen() override;
    std::string GetClassName() const override;

    // The option's value; 0 for one never set.
    int32_t GetOption(const char* key) const;
    void SetOption(const char* key, int32_t value);

private:
    std::map<std::string, int32_t> m_values;
};

// Made by the main menu's load, deleted with the main menu.
extern COptionsScreen* g_OptionsScreen;
