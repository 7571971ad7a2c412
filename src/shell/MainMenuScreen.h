#pragma once
// The main menu, screen 1 of the front end and its hub. One painted picture holds the eight
// entries; which entry the mouse is over is read from the region map, an invisible 8-bit
// picture in which every pixel holds the number of its entry (255 off the entries). The entry
// under the mouse is lit with its highlight image, one the mouse has left fades out over half
// a second, and a click runs the entry's screen modally on top of the menu. Its load makes
// every other front-end screen; it also holds the display-mode table.
#include "2DLib/Animation2D.h"
#include "2DLib/Screen.h"
#include "pixmoor/device2d/core/TextureRecords.h"
#include "shell/DisplayModeTable.h"

#include <cstdint>
#include <string>

class CMainWindow;
class CPackedTexture;

constexpr int32_t kMenuEntryCount = 8;
constexpr int32_t kNoMenuEntry = 255;
// The strip of the screen in which entries are hit: x below this, y above the other.
constexpr int32_t kMenuStripRight = 427;
constexpr int32_t kMenuStripTop = 186;
constexpr uint32_t kMenuFadeMs = 500;
constexpr int32_t kMenuClickSound = 8000;
constexpr int32_t kRegionMapTexture = 12;
constexpr int32_t kHighlightTexture = 14;
// Top-left corners of the entries' highlight images.
extern const Point3 kMenuHighlightPos[kMenuEntryCount];

class CMainMenuScreen : public CScreen {
public:
    CMainMenuScreen();
    ~CMainMenuScreen() override;
    std::string GetClassName() const override;

    // Loads the menu, its sounds, textures, pictures and music, and makes and loads every
    // other front-end screen; false when the menu's own or the options screen's load failed.
    bool LoadFromIni(const char* file, int32_t index) override;
    // Before each modal run: shows the menu, starts its music and locks the region map.
    virtual void Prepare();
    // After the run that ended the menu's use: the region map is unlocked.
    virtual void ReleaseRegionMap();

    // -1 stay, -3 a game has been set up, -5 quit.
    int32_t Update() override;
    void Draw(intptr_t target, Point3 origin) override;
    void OnMouse(const Point3& point, int32_t code) override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    // The other front-end screens deleted and their pointers cleared; the sign textures too.
    void DeleteScreens();

    CDisplayModeTable& GetDisplayModes() { return m_displayModes; }
    // The window whose intro flag decides the title picture; without one the intro counts as
    // played.
    void SetWindow(CMainWindow* window) { m_window = window; }
    CMainWindow* GetWindow() const { return m_window; }

    // The entry byte of the region map at a screen point: 255 outside the map or while it is
    // not locked.
    int32_t RegionAt(int32_t x, int32_t y) const;
    int32_t GetCurrentEntry() const { return m_currentEntry; }
    int32_t GetPendingEntry() const { return m_pendingEntry; }
    bool IsPressed() const { return m_pressed; }
    bool IsActivated() const { return m_activate; }
    bool IsFarewell() const { return m_farewell; }
    uint32_t GetFadeDeadline(int32_t entry) const { return m_fadeDeadline[entry]; }
    const std::string& GetMenuMusic() const { return m_menuMusic; }
    bool IsRegionMapLocked() const { return m_regionLocked; }

private:
    bool IsIntroPlayed() const;
    void SetIntroPlayed();
    // Draws sub-image entry of the highlight texture at the entry's place.
    void DrawHighlight(int32_t entry, Point3 at) const;
    void AddStripToDirty() const;
    void StartFade(int32_t entry);

    CDisplayModeTable m_displayModes;
    C2DAnimation m_menuPicture;
    CPackedTexture* m_regionMap = nullptr;
    CPackedTexture* m_highlights = nullptr;
    TextureLockRecord m_regionPixels{};
    bool m_regionLocked = false;
    int32_t m_pendingEntry = -1;
    std::string m_menuMusic;
    int32_t m_currentEntry = kNoMenuEntry;
    int32_t m_pressedEntry = kNoMenuEntry;
    uint32_t m_fadeDeadline[kMenuEntryCount] = {};
    bool m_activate = false;
    bool m_pressed = false;
    bool m_farewell = false;
    bool m_seen = false;
    C2DAnimation m_farewellPicture;
    C2DAnimation m_titlePicture;
    CMainWindow* m_window = nullptr;
};

// The main window's menu.
extern CMainMenuScreen* g_MainMenuScreen;
