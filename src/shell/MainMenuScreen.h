#pragma once
// The main menu, screen 1 of the front end. It holds the display-mode table and makes the
// other front-end screens when it loads. For now its page is a plain start screen: the game's
// title in font 5 and "Press a key" in font 4 under the software cursor; a key, or a release of
// the left button, quits the program.
#include "2DLib/Screen.h"
#include "shell/DisplayModeTable.h"

#include <memory>

class COptionsScreen;

class CMainMenuScreen : public CScreen {
public:
    CMainMenuScreen();
    ~CMainMenuScreen() override;
    std::string GetClassName() const override;

    // Loads the screen's section and makes the other front-end screens; false when it fails.
    bool LoadFromIni(const char* file, int32_t index) override;
    // Readies the menu for its next modal run.
    virtual void Prepare();
    // Frees the menu's click map while a game runs (none is loaded yet).
    virtual void ReleaseRegionMap();

    int32_t Update() override;
    void Draw(intptr_t target, Point3 origin) override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void OnLButtonUp(uint32_t code, int32_t x, int32_t y) override;

    CDisplayModeTable& GetDisplayModes() { return m_displayModes; }

private:
    CDisplayModeTable m_displayModes;
    std::unique_ptr<COptionsScreen> m_options;
    int32_t m_result = -1;
};

// The main window's menu.
extern CMainMenuScreen* g_MainMenuScreen;

// The start screen's look, for its tests.
constexpr const char* kStartScreenTitle = "Korvalen 2";
constexpr const char* kStartScreenPrompt = "Press a key";
constexpr uint32_t kStartScreenBackground = 0xFF1C2430u;
constexpr uint32_t kStartScreenTitleColour = 0xFFE8C870u;
constexpr uint32_t kStartScreenPromptColour = 0xFFFFFFFFu;
// Centre line of the texts and the top of each.
constexpr int32_t kStartScreenCentreX = 400;
constexpr int32_t kStartScreenTitleY = 230;
constexpr int32_t kStartScreenPromptY = 330;
