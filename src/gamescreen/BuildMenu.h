#pragma once
// The build side menu: the buildings the player may put up in the shown town. Created and
// loaded by the game screen's set-up; its rows come later.
#include <cstdint>
#include <string>

#include "2DLib/MenuBase.h"

class CBuildMenu : public CMenuBase {
public:
    CBuildMenu();
    ~CBuildMenu() override;
    std::string GetClassName() const override;
    bool LoadFromIni(const char* file, int32_t section) override;
    // Lets go of the menu's controls before it is deleted.
    void ReleaseControls();
    bool IsLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};

// Made by the game screen's set-up, null between games.
extern CBuildMenu* g_BuildMenu;
