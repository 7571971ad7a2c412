#pragma once
// The screens: a screen owns a window's connection to the display (display mode, the visible
// primary surface, the back buffer its render surface draws on, the window clipper) and
// hooks the window's procedure. Exactly one screen is active; the placeholder screen made at
// start-up stands in when the caller has none.
//
// The surface set is one for the library, shared by all screens; the screen that switched
// last built it. It stays when a screen is destroyed and goes with the last screen.
#include "pixmoor/device2d/core/DodTypes.h"
#include "pixmoor/device2d/core/RenderState.h"
#include "pixmoor/device2d/screen/VideoSurface.h"
#include "platform/DisplaySurface.h"

#include <cstdint>
#include <vector>

class CVideoOffscreenTexture;

// A display mode as a screen asks for it.
struct ScreenModeKey {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    int32_t fullScreen = 0;
    bool operator==(const ScreenModeKey&) const = default;
};

struct SurfaceSet {
    kvplat::DisplaySurface* primary = nullptr;       // what the window shows
    kvplat::DisplaySurface* renderTarget = nullptr;  // the back buffer; null when none could be made
    kvplat::DisplaySurface* lockSurface = nullptr;   // the back buffer, or the primary without one
    kvplat::DisplayClipper* clipper = nullptr;       // windowed screens only
    int32_t complexFlippingChain = 0;                // the back buffer is attached to the primary
    // Where the primary may differ from the back buffer: the areas written on either since
    // the last present, or everything (new surfaces, a mode switch, a restore, a new size, a
    // failed present). A present copies only these.
    std::vector<kvplat::DisplayRect> stale;
    bool wholeStale = true;
    kvplat::DisplayRect presentedArea;  // what the last present covered, in back-buffer pixels
};

struct DisplayBookkeeping {
    kvplat::DisplaySettings desktop;      // read when the first screen was made
    kvplat::DisplaySettings lastApplied;  // last given to ChangeDisplaySettings
    ScreenModeKey lastAppliedMode;        // all zero after the surfaces were released
    int32_t screenCount = 0;
    int32_t switchInProgress = 0;
    int32_t suppressWindowMessages = 0;
    int32_t restoreNeeded = 0;
    uint32_t queryCancelAutoPlay = 0;
};

extern SurfaceSet g_SurfaceSet;
extern DisplayBookkeeping g_Display;

// Records an area written on the back buffer or the primary (other surfaces are ignored), so
// that the next present brings it to the screen.
void MarkPresentStale(const kvplat::DisplaySurface* surface, const kvplat::DisplayRect& area);
// The next present copies the whole frame.
void MarkWholePresentStale();

class CVideoPrimarySurface : public CVideoSurface {
public:
    CVideoPrimarySurface();
    ~CVideoPrimarySurface() override;

    int32_t Create(int32_t, int32_t, uint32_t) override { return 0; }
    int32_t DiscardImage() override { return 0; }
    int32_t SetPalette(const uint32_t*) override { return 0; }
    int32_t DrawBitmapRect(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {
        return 0;
    }
    void PrepareImage() override {}
    void Prefetch() override {}
    // Lost surfaces are restored first; what was copied is shown at once.
    int32_t CopyFromRenderSource(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t width,
                                 int32_t height, uint32_t blitFlags) override;
    int32_t CopyClipFromRenderSource(uint32_t blitFlags) override;
    // Drawn in software straight into the visible surface (a 16-bit one through a 32-bit
    // copy of the area), clipped like any texture, and shown at once.
    void DrawBitmapRectAlphaMap(intptr_t alphaMap, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
                                int32_t width, int32_t height, int32_t clipWidth,
                                int32_t clipHeight) override;
    void CopyAllFromRenderSource(int32_t unused) override;
    void DrawLine(float x1, float y1, float x2, float y2) override;
    void FillSolidRect(int32_t x, int32_t y, int32_t width, int32_t height) override;

    // 0 when the window is null or not a live window, or the screen already has one.
    virtual int32_t AttachWindow(kvplat::DisplayWindow* window, const char* adapterString);
    // -1 for a windowed screen (the caller copies instead), else 0.
    virtual int32_t Flip(uint32_t presentFlags);
    // Copies the render surface onto this screen as CopyFromRenderSource (0, 0, 0, 0, width,
    // height) does, but only where the screen may differ from it, and shows the result.
    int32_t PresentRenderSurface(CVideoOffscreenTexture* renderSurface, int32_t width, int32_t height,
                                 uint32_t presentFlags);
    // Stores the mode; switches at once when this screen is active. 1.
    virtual int32_t SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                                   int32_t fullScreen);
    virtual int32_t GetDisplayMode(uint32_t* width, uint32_t* height, uint32_t* bitsPerPixel,
                                   int32_t* fullScreen);
    // Makes the screen active and builds its display state; 1 on success.
    virtual int32_t SwitchScreenMode();
    virtual void Deactivate();

    void SetSize(int32_t width, int32_t height);
    void RestoreSurfaces();
    int ShowMessageBox(const char* text, const char* caption, uint32_t type);
    // The window while it exists, else null.
    kvplat::DisplayWindow* LiveWindow() const;
    ScreenModeKey ModeKey() const { return {m_ModeWidth, m_ModeHeight, m_ModeBits, m_FullScreen}; }

    kvplat::DisplayWindow* m_Window = nullptr;
    int32_t m_FullScreen = 0;
    int32_t m_RefreshRate = 0;
    uint32_t m_ModeWidth = 0;
    uint32_t m_ModeHeight = 0;
    uint32_t m_ModeBits = 0;
    int32_t m_ViewportWidth = 0;
    int32_t m_ViewportHeight = 0;
    CVideoOffscreenTexture* m_RenderSurface = nullptr;
    RenderStateBlock* m_RenderState = nullptr;
    const char* m_AdapterString = nullptr;  // the caller's text, not copied
    kvplat::WindowProc m_OldWindowProc = nullptr;

protected:
    void MakeActive();
    // Restores the surfaces when the display was lost to another application.
    void RestoreIfNeeded();
    bool BuildSurfaces();
    // Runs a software drawing on a view of the visible surface within `area` and shows the
    // area.
    template <class Draw> void DrawOnScreen(DodRect area, Draw&& draw);

    // The 32-bit copy of the drawn area of a 16-bit screen, kept between draws.
    std::vector<uint32_t> m_DrawScratch;
};

// The placeholder screen: no window, never touches the display.
class CNullScreen : public CVideoPrimarySurface {
public:
    int32_t SwitchScreenMode() override;
    void Deactivate() override;
    // Makes its render surface and render-state block and becomes the active screen. 1.
    virtual int32_t Init();
};

// The active screen, null before start-up and after shutdown.
CVideoPrimarySurface* ActiveScreen();
CNullScreen* PlaceholderScreen();
// True for a screen that exists (made and not yet deleted).
bool IsLiveScreen(const CVideoPrimarySurface* screen);
// Start-up: the placeholder screen, initialised and switched to. Shutdown: deleted.
void CreatePlaceholderScreen();
void DeletePlaceholderScreen();

void RestoreActiveScreenSurfaces();
// Puts the desktop's display settings back when they were changed.
void RestoreDesktopMode();
// Releases the surface set.
void FreeDirectSurfaces();
