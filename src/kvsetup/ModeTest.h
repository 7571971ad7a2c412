#pragma once
// The test of one display mode: the graphics library is loaded afresh, the game's archives
// mounted, a background picture and a font loaded from them; a full-screen screen in the mode
// shows the picture stretched over it with the mode written in its corner for up to four
// seconds (Escape or the left mouse button end it sooner); then everything is unloaded again.
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/Archive.h"
#include "platform/DisplayWindow.h"

#include <cstdint>
#include <string>

// The screen the test window opened; null when there is none.
extern CVideoPrimarySurface* g_testScreen;

// How long the picture is shown, and how often the keys are read meanwhile (milliseconds).
constexpr uint32_t kModeTestShowTime = 4000;
constexpr uint32_t kModeTestPollInterval = 10;

// The window that owns the test screen while it is shown.
class CModeTestWindow {
public:
    CModeTestWindow() = default;
    ~CModeTestWindow() { OnDestroy(); }
    CModeTestWindow(const CModeTestWindow&) = delete;
    CModeTestWindow& operator=(const CModeTestWindow&) = delete;

    void SetTestParams(int32_t width, int32_t height, int32_t bits, CMemoryTexture* background,
                       CGameFont* font);
    // Makes the window and opens the full-screen screen in it on the named adapter ("" the
    // default device); false when either fails (nothing is left open).
    bool OnCreate(const char* title, const std::string& adapter);
    // Draws the picture and the mode text once and shows them.
    void OnPaint();
    // Closes the screen (the desktop comes back) and the window.
    void OnDestroy();

    ScreenMode m_mode{};
    CMemoryTexture* m_background = nullptr;
    CGameFont* m_font = nullptr;
    kvplat::DisplayWindow* m_window = nullptr;
};

class ModeTestContext {
public:
    // Loads everything for one test on the named adapter ("" the default device).
    explicit ModeTestContext(const std::string& adapter);
    // Releases everything: font texture, font, background, the library, the archives.
    virtual ~ModeTestContext();
    ModeTestContext(const ModeTestContext&) = delete;
    ModeTestContext& operator=(const ModeTestContext&) = delete;

    // 1 when the test screen was opened and shown, 2 when it could not be opened or the
    // library is not there.
    int32_t RunTestWindow(int32_t width, int32_t height, int32_t bits);

    void* m_library = nullptr;
    CMemoryTexture* m_background = nullptr;
    CMemoryTexture* m_fontTexture = nullptr;
    CGameFont* m_font = nullptr;
    kvplat::ArcContainer* m_container = nullptr;
    std::string m_adapter;
    // A quit (interrupt or terminate signal) arrived during the show.
    bool m_quitAsked = false;
};

// The characters of the font picture, one glyph cell each: a blank, "!" to "~", then the
// accented letters in Latin-1 (118 characters).
extern const char kModeTestCharacterSet[];
