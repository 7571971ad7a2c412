/*
 * Shows finished frames in a window or in full screen and moves the display from one screen to
 * another. The screens share one set of display surfaces, g_SurfaceSet, and one record of modes
 * and flags, g_Display. A window is attached first, then a mode is stored, and SwitchScreenMode
 * makes the screen active and rebuilds the surfaces when the mode or window differs. Software
 * drawing records the areas it touched, so that PresentRenderSurface can copy just those.
 * Returning to a full-screen application only raises a flag in the window procedure, and the next
 * draw, copy or flip restores the surfaces.
 */
#include "pixmoor/device2d/screen/VideoPrimarySurface.h"

#include "pixmoor/device2d/clip/ClipRegion.h"
#include "pixmoor/device2d/core/Adapters.h"
#include "pixmoor/device2d/core/DisplayErrors.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/DrawState.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/HandleList.h"
#include "pixmoor/device2d/core/MessageBox.h"
#include "pixmoor/device2d/core/StateQuery.h"
#include "pixmoor/device2d/screen/RenderSurface.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/device2d/texture/TextureCache.h"
#include "pixmoor/device2d/texture/VideoTextureList.h"
#include "platform/Dialog.h"
#include "platform/Time.h"

#include <algorithm>
#include <vector>

SurfaceSet g_SurfaceSet;
DisplayBookkeeping g_Display;

namespace {

// A screen enters in its constructor and leaves in its destructor. ScreenHook finds its screen
// here, and FreeDirectSurfaces uses the list to clear pointers to released surfaces.
CHandleList g_liveScreens;
// Owned by this pointer from CreatePlaceholderScreen to DeletePlaceholderScreen. It is a screen
// like the others, so it also counts in screenCount and stands in the live list.
CNullScreen* g_placeholder = nullptr;

// Attempts at switching a screen back on after the display lost its mode.
constexpr int kMaxRestoreAttempts = 20;

// Lowers a counter when the scope ends.
class CScopeCounter {
public:
    // The counter must already have been raised by the caller; only the lowering happens here.
    explicit CScopeCounter(int32_t* counter) : m_Counter(counter) {}
    ~CScopeCounter() { --*m_Counter; }
    CScopeCounter(const CScopeCounter&) = delete;
    CScopeCounter& operator=(const CScopeCounter&) = delete;

private:
    int32_t* m_Counter;
};

CVideoPrimarySurface* FindScreenOfWindow(const kvplat::DisplayWindow* window) {
    HandleNode* pos = g_liveScreens.GetFirst();
    while (pos) {
        auto* screen = reinterpret_cast<CVideoPrimarySurface*>(g_liveScreens.StepForward(&pos));
        if (screen && screen->m_Window == window)
            return screen;
    }
    return nullptr;
}

// The window procedure of every screen's window.
intptr_t ScreenHook(kvplat::DisplayWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Showing a window or changing the mode during a switch sends messages of its own. They end
    // here, so they neither resize a half-built screen nor reach the window's earlier procedure.
    if (g_Display.suppressWindowMessages)
        return 0;
    CVideoPrimarySurface* screen = FindScreenOfWindow(window);
    if (!screen)
        return 0;
    // Windows reads 1 as a request to cancel AutoPlay, which would otherwise open over the screen.
    if (message == g_Display.queryCancelAutoPlay)
        return 1;
    if (screen->m_FullScreen) {
        switch (message) {
        case kvplat::WM_ACTIVATEAPP:
            // Coming back only raises the flag, which leaves the restoring to the next
            // RestoreIfNeeded outside the window procedure. Going away gives the desktop its own
            // mode back at once.
            if (wParam)
                g_Display.restoreNeeded = 1;
            else
                RestoreDesktopMode();
            return 0;
        // Moves and sizes of a full-screen window stop here without SetSize: its size is that of
        // the mode, not that of the window.
        case kvplat::WM_MOVE:
        case kvplat::WM_SIZE:
        case kvplat::WM_WINDOWPOSCHANGING:
        case kvplat::WM_WINDOWPOSCHANGED: return 0;
        case kvplat::WM_SYSCOMMAND: {
            // Windows keeps the low four bits of a system command for itself, so they are masked
            // off before comparing: 0xF012, sent for a drag by the caption, becomes 0xF010, the
            // move command.
            const uintptr_t command = wParam & 0xFFF0;
            if (command == kvplat::SC_SIZE || command == kvplat::SC_MOVE || command == kvplat::SC_MAXIMIZE ||
                command == kvplat::SC_MONITORPOWER)
                return 0;
            break;
        }
        default: break;
        }
    } else if (message == kvplat::WM_SIZE && screen == ActiveScreen()) {
        // The client width is in the low word and the height in the high word: 0x01E00280 gives
        // 640 by 480. An inactive screen is skipped because SetSize also resizes the shared
        // offscreen buffer; it reads its client size when it is switched to. The message still
        // goes on to the earlier procedure.
        screen->SetSize(int32_t(uint32_t(lParam) & 0xFFFF), int32_t((uint32_t(lParam) >> 16) & 0xFFFF));
    }
    return screen->m_OldWindowProc ? screen->m_OldWindowProc(window, message, wParam, lParam) : 0;
}

// The active screen shows the library's boxes so that they can be seen in full screen.
int ActiveScreenMessageBox(const char* text, const char* caption, uint32_t type) {
    if (CVideoPrimarySurface* screen = ActiveScreen())
        return screen->ShowMessageBox(text, caption, type);
    return kvplat::ShowMessageBox(caption, text, type);
}

// Without an active screen the caller's values stay as they were.
void ActiveScreenMode(ScreenMode* mode) {
    if (CVideoPrimarySurface* screen = ActiveScreen()) {
        int32_t fullScreen = 0;
        screen->GetDisplayMode(&mode->width, &mode->height, &mode->bitsPerPixel, &fullScreen);
        mode->refreshRate = uint32_t(screen->m_RefreshRate);
    }
}

// A refusal is already reported here, so the caller only has to give up.
bool SetLevel(kvplat::DisplayWindow* window, bool exclusive) {
    if (kvplat::SetCooperativeLevel(window, exclusive) == kvplat::DISP_OK)
        return true;
    ShowLibraryMessage(11);
    return false;
}

// Desktop settings for the screen's mode: in full screen the first listed entry of its
// size and depth (none listed changes nothing), in a window the desktop's own.
void ApplyDesktopSettings(const ScreenModeKey& mode) {
    if (mode.fullScreen) {
        kvplat::DisplaySettings entry;
        for (uint32_t i = 0; kvplat::EnumDisplaySettingsAt(i, &entry); ++i) {
            if (entry.width != mode.width || entry.height != mode.height ||
                entry.bitsPerPixel != mode.bitsPerPixel)
                continue;
            // lastApplied changes only after the display accepted the entry. An entry already in
            // force is not set again, and one that was refused is tried again at the next rebuild.
            // Either way the search ends with this first match.
            if (!(entry == g_Display.lastApplied) && kvplat::ChangeDisplaySettings(entry))
                g_Display.lastApplied = entry;
            return;
        }
    } else if (!(g_Display.desktop == g_Display.lastApplied) &&
               kvplat::ChangeDisplaySettings(g_Display.desktop)) {
        g_Display.lastApplied = g_Display.desktop;
    }
}

// A separate back buffer of the primary's size; without one the primary itself is locked.
void CreateBackBuffer(int32_t width, int32_t height, uint32_t bitsPerPixel) {
    kvplat::ReleaseSurface(g_SurfaceSet.renderTarget);
    g_SurfaceSet.renderTarget = nullptr;
    kvplat::DisplaySurface* back = nullptr;
    int32_t result = kvplat::CreateOffscreenSurface(width, height, bitsPerPixel, &back);  // video memory
    if (result != kvplat::DISP_OK)
        result = kvplat::CreateOffscreenSurface(width, height, bitsPerPixel, &back);  // system memory
    if (result != kvplat::DISP_OK) {
        FormatDirectDrawError(result, "lpDD2->CreateSurface( &ddsd, &lpDDSBack, NULL );");
        // The render target stays null in this case, so PresentRenderSurface cannot track changes
        // and copies the whole frame each time.
        g_SurfaceSet.lockSurface = g_SurfaceSet.primary;
        return;
    }
    g_SurfaceSet.renderTarget = back;
    g_SurfaceSet.lockSurface = back;
}

// A primary that cannot be described counts as 32 bits deep.
uint32_t PrimaryBits(const kvplat::DisplaySurface* primary) {
    kvplat::SurfaceDesc d;
    return kvplat::GetSurfaceDesc(primary, &d) == kvplat::DISP_OK ? d.bitsPerPixel : 32;
}

// Asks for the longest flipping chain first: two back buffers with TrippleBuffer set, then one,
// then a plain primary with a separate back buffer. complexFlippingChain is 1 only when a chain
// was obtained. The earlier surfaces must be released before the call, because the shared pointers
// are overwritten.
bool CreatePrimarySurfaces(kvplat::DisplayWindow* window, uint32_t bits) {
    g_SurfaceSet.complexFlippingChain = 0;
    kvplat::DisplaySurface* primary = nullptr;
    const int32_t backBuffers = g_GlSettings.TrippleBuffer ? 2 : 1;
    int32_t result = kvplat::CreatePrimarySurface(window, backBuffers, bits, &primary);
    if (result != kvplat::DISP_OK && backBuffers == 2)
        result = kvplat::CreatePrimarySurface(window, 1, bits, &primary);
    if (result != kvplat::DISP_OK) {
        result = kvplat::CreatePrimarySurface(window, 0, bits, &primary);
        if (result != kvplat::DISP_OK) {
            FormatDirectDrawError(result, "lpDD2->CreateSurface (nonecomplex primary)");
            return false;
        }
        g_SurfaceSet.primary = primary;
        kvplat::SurfaceDesc d;
        kvplat::GetSurfaceDesc(primary, &d);
        CreateBackBuffer(d.width, d.height, d.bitsPerPixel);
        return true;
    }
    // Stored before the back buffer is looked up, so that after a failure there FreeDirectSurfaces
    // still finds the primary and releases it.
    g_SurfaceSet.primary = primary;
    g_SurfaceSet.complexFlippingChain = 1;
    kvplat::DisplaySurface* back = nullptr;
    result = kvplat::GetAttachedBackBuffer(primary, &back);
    if (result != kvplat::DISP_OK) {
        FormatDirectDrawError(result, "lpDDSPrimary->GetAttachedSurface");
        return false;
    }
    // Both pointers name the same surface. FreeDirectSurfaces releases it through renderTarget and
    // treats lockSurface as a mere alias.
    g_SurfaceSet.renderTarget = back;
    g_SurfaceSet.lockSurface = back;
    return true;
}

bool CreateWindowedSurfaces(kvplat::DisplayWindow* window, uint32_t bits) {
    g_SurfaceSet.complexFlippingChain = 0;
    kvplat::DisplaySurface* primary = nullptr;
    const int32_t result = kvplat::CreatePrimarySurface(window, 0, bits, &primary);
    if (result != kvplat::DISP_OK) {
        FormatDirectDrawError(result, "lpDD2->CreateSurface(&ddsd, &lpDDSPrimary, NULL);");
        return false;
    }
    g_SurfaceSet.primary = primary;
    // BuildSurfaces has just created the clipper. It has no window yet; SwitchScreenMode gives it
    // one after the surfaces are built.
    kvplat::AttachClipper(primary, g_SurfaceSet.clipper);
    kvplat::SurfaceDesc d;
    kvplat::GetSurfaceDesc(primary, &d);
    CreateBackBuffer(d.width, d.height, PrimaryBits(primary));
    return true;
}

kvplat::DisplayRect ToDisplayRect(const DodRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Past this many areas a present copies the whole frame: one large copy beats many small ones.
constexpr size_t kMaxStaleAreas = 256;

}  // namespace

// Notes an area that the next present has to copy. Writes to the back buffer count because the
// primary lacks them, and writes to the primary count because they cover what was presented there.
// Areas are kept as given, without merging or clipping; PresentRenderSurface cuts them to the
// presented area.
void MarkPresentStale(const kvplat::DisplaySurface* surface, const kvplat::DisplayRect& area) {
    if (!surface || (surface != g_SurfaceSet.renderTarget && surface != g_SurfaceSet.primary))
        return;
    if (g_SurfaceSet.wholeStale || area.left >= area.right || area.top >= area.bottom)
        return;
    // With 256 areas stored, the next one empties the list and asks for a whole copy instead.
    if (g_SurfaceSet.stale.size() >= kMaxStaleAreas) {
        MarkWholePresentStale();
        return;
    }
    g_SurfaceSet.stale.push_back(area);
}

void MarkWholePresentStale() {
    g_SurfaceSet.wholeStale = true;
    g_SurfaceSet.stale.clear();
}

// ---- library-wide ----

CVideoPrimarySurface* ActiveScreen() { return static_cast<CVideoPrimarySurface*>(g_ActiveScreen); }
CNullScreen* PlaceholderScreen() { return g_placeholder; }
bool IsLiveScreen(const CVideoPrimarySurface* screen) { return screen && g_liveScreens.Contains(screen); }

void RestoreActiveScreenSurfaces() {
    if (CVideoPrimarySurface* screen = ActiveScreen())
        screen->RestoreSurfaces();
}

void RestoreDesktopMode() {
    if (g_Display.lastApplied == g_Display.desktop)
        return;
    kvplat::ChangeDisplaySettings(g_Display.desktop);
    g_Display.lastApplied = g_Display.desktop;
}

// Releases the surfaces all screens share. Primitive batches are dropped first, and the clipper is
// detached from the primary before it is released. Clearing lastAppliedMode tells the next
// SwitchScreenMode that nothing is built for any mode.
void FreeDirectSurfaces() {
    ResetPrimitiveBatches();
    if (g_SurfaceSet.primary)
        kvplat::AttachClipper(g_SurfaceSet.primary, nullptr);
    kvplat::ReleaseClipper(g_SurfaceSet.clipper);
    kvplat::ReleaseSurface(g_SurfaceSet.renderTarget);
    kvplat::ReleaseSurface(g_SurfaceSet.primary);
    g_SurfaceSet = SurfaceSet{};
    g_Display.lastAppliedMode = ScreenModeKey{};
    // No screen or render surface may keep pointing at the released surfaces.
    HandleNode* pos = g_liveScreens.GetFirst();
    while (pos) {
        auto* screen = reinterpret_cast<CVideoPrimarySurface*>(g_liveScreens.StepForward(&pos));
        screen->m_Surface = nullptr;
        if (screen->m_RenderSurface)
            screen->m_RenderSurface->m_Surface = nullptr;
    }
}

void CreatePlaceholderScreen() {
    if (g_placeholder)
        return;
    // Registered before any message can be compared with it in ScreenHook; Windows gives the same
    // number to everyone who registers this name.
    g_Display.queryCancelAutoPlay = kvplat::RegisterWindowMessage("QueryCancelAutoPlay");
    g_placeholder = new CNullScreen;
    g_placeholder->Init();
    g_placeholder->SwitchScreenMode();
    SetScreenMessageBoxHandler(&ActiveScreenMessageBox);
    SetActiveScreenModeQuery(&ActiveScreenMode);
}

void DeletePlaceholderScreen() {
    if (!g_placeholder)
        return;
    // The handlers go first, so that a message box or mode query during the deletion no longer
    // goes through a screen. The global pointer is cleared before the delete for the same reason:
    // PlaceholderScreen then answers null while the destructor runs.
    SetScreenMessageBoxHandler(nullptr);
    SetActiveScreenModeQuery(nullptr);
    CNullScreen* placeholder = g_placeholder;
    g_placeholder = nullptr;
    delete placeholder;
}

// ---- the screen ----

CVideoPrimarySurface::CVideoPrimarySurface() {
    // The desktop's settings are read before the first screen can change them, since
    // RestoreDesktopMode later returns to this record. They are read again only after the count
    // has fallen back to zero.
    if (g_Display.screenCount == 0) {
        kvplat::GetDesktopSettings(&g_Display.desktop);
        g_Display.lastApplied = g_Display.desktop;
    }
    ++g_Display.screenCount;
    g_liveScreens.Add(this);
}

CVideoPrimarySurface::~CVideoPrimarySurface() {
    // Deactivate saves into the render state block and calls the render surface, so it has to run
    // before either is freed.
    if (ActiveScreen() == this)
        CVideoPrimarySurface::Deactivate();
    // Once the screen is off the list, a message that still arrives at ScreenHook finds no screen
    // and is answered with 0, instead of reaching an object that is being destroyed.
    g_liveScreens.Remove(this);
    if (kvplat::DisplayWindow* window = LiveWindow())
        kvplat::SetWindowProc(window, m_OldWindowProc);
    FreeRenderStateBlock(&m_RenderState);
    // Other screens may still use the shared surfaces, so only the last screen to go releases them
    // and, further down, returns the desktop to its own mode.
    if (--g_Display.screenCount == 0)
        FreeDirectSurfaces();
    // The primary belongs to the shared set and not to this screen. The pointer is dropped before
    // the base class frees its image, and FreeDirectSurfaces could not clear it because the screen
    // has already left the live list.
    m_Surface = nullptr;
    CVideoSurface::FreeImage();
    if (g_Display.screenCount == 0)
        RestoreDesktopMode();
    delete m_RenderSurface;
    m_RenderSurface = nullptr;
}

// The window belongs to the caller, who may destroy it before the screen, so the stored pointer is
// checked at each use and a dead window becomes null.
kvplat::DisplayWindow* CVideoPrimarySurface::LiveWindow() const {
    return kvplat::IsLiveWindow(m_Window) ? m_Window : nullptr;
}

// The two globals change together, so drawing through the active render surface ends up on the
// active screen.
void CVideoPrimarySurface::MakeActive() {
    g_ActiveScreen = this;
    g_ActiveRenderSurface = m_RenderSurface;
}

int32_t CVideoPrimarySurface::AttachWindow(kvplat::DisplayWindow* window, const char* adapterString) {
    // A dead window or a second attach answers 0 before anything has changed; a screen keeps its
    // first window for life.
    if (!kvplat::IsLiveWindow(window) || m_Window)
        return 0;
    m_Window = window;
    m_AdapterString = adapterString;
    m_RenderSurface = new CVideoOffscreenTexture;
    m_RenderSurface->SetOwner(this);
    // m_Window is set by now, so ScreenHook can find this screen from the first message on. The
    // procedure it replaces is kept, both to pass messages on and to put it back in the
    // destructor.
    m_OldWindowProc = kvplat::SetWindowProc(window, &ScreenHook);
    CreateRenderStateBlock(&m_RenderState);
    return 1;
}

// Only the active screen switches at once; another one takes the new mode at its next
// SwitchScreenMode. The 1 says that the mode was stored, not that a switch succeeded.
int32_t CVideoPrimarySurface::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                                             int32_t fullScreen) {
    m_ModeWidth = width;
    m_ModeHeight = height;
    m_ModeBits = bitsPerPixel;
    m_FullScreen = fullScreen;
    if (ActiveScreen() == this)
        SwitchScreenMode();
    return 1;
}

int32_t CVideoPrimarySurface::GetDisplayMode(uint32_t* width, uint32_t* height, uint32_t* bitsPerPixel,
                                             int32_t* fullScreen) {
    if (width)
        *width = m_ModeWidth;
    if (height)
        *height = m_ModeHeight;
    if (bitsPerPixel)
        *bitsPerPixel = m_ModeBits;
    if (fullScreen)
        *fullScreen = m_FullScreen;
    return 1;
}

// The render state is saved while this screen is still the active one, and SwitchScreenMode
// applies it again on return. The shared surfaces are left alone, so a screen with the same mode
// and window can take over without a rebuild.
void CVideoPrimarySurface::Deactivate() {
    SaveRenderState(m_RenderState);
    if (m_RenderSurface)
        m_RenderSurface->Leave();
    g_ActiveScreen = nullptr;
    g_ActiveRenderSurface = nullptr;
}

// Expects FreeDirectSurfaces to have run, and stops with false at the first step that fails. What
// was built up to then stays in g_SurfaceSet for the next FreeDirectSurfaces.
bool CVideoPrimarySurface::BuildSurfaces() {
    kvplat::DisplayWindow* window = LiveWindow();
    // A window keeps the depth of its mode; depths the display does not have become 32 bits.
    const uint32_t bits = m_ModeBits == 16 ? 16u : 32u;
    if (m_FullScreen) {
        // A DirectDraw mode change can lose surfaces in video memory, so the textures are given up
        // before it.
        g_VideoTextureList.FreeAllVideoTextures();
        kvplat::SetWindowFullScreen(window, true);
        // DirectDraw lets a window change the display mode only at the exclusive level, so the
        // level comes before SetDisplayMode.
        if (!SetLevel(window, true))
            return false;
        // The display is asked for the mode's own depth, while the surfaces use the adjusted one:
        // a 24-bit mode is set as 24 bits but gets 32-bit surfaces.
        if (kvplat::SetDisplayMode(m_ModeWidth, m_ModeHeight, m_ModeBits) != kvplat::DISP_OK) {
            ShowLibraryMessage(12);
            return false;
        }
        if (!SetLevel(window, true))
            return false;
        if (!CreatePrimarySurfaces(window, bits)) {
            ShowLibraryMessage(13);
            return false;
        }
        return true;
    }
    // A windowed screen owns its window's mode too: the caller may have made the window cover
    // the desktop before the settings turned full screen off.
    kvplat::SetWindowFullScreen(window, false);
    if (!SetLevel(window, false))
        return false;
    if (kvplat::CreateClipper(&g_SurfaceSet.clipper) != kvplat::DISP_OK)
        return false;
    return CreateWindowedSurfaces(window, bits);
}

int32_t CVideoPrimarySurface::SwitchScreenMode() {
    // A call made while a switch is running answers 1 and leaves the work to the outer call.
    // ShowMessageBox, for one, ends with a switch of its own, which would otherwise start again
    // inside the first if a box came up during it.
    if (g_Display.switchInProgress++ != 0) {
        --g_Display.switchInProgress;
        return 1;
    }
    // The count was raised in the test above; from here on each return lowers it.
    CScopeCounter guard(&g_Display.switchInProgress);
    if (CVideoPrimarySurface* active = ActiveScreen())
        active->Deactivate();
    // The former screen is already deactivated at this point, so a failure here leaves no screen
    // active.
    if (!CreateDirectDraw(m_AdapterString))
        return 0;
    MakeActive();
    RestoreRenderState(m_RenderState);

    kvplat::DisplayWindow* window = LiveWindow();
    bool rebuilt = false;
    // The surfaces stay as they are for the mode they were built for; here a primary belongs
    // to one window, so another window needs its own as well.
    if (!(ModeKey() == g_Display.lastAppliedMode) || !g_SurfaceSet.primary ||
        kvplat::GetPrimaryWindow(g_SurfaceSet.primary) != window) {
        // Raised for as long as the window and the surfaces do not match. Each way out below
        // lowers it again, or ScreenHook would go on swallowing the window's messages.
        g_Display.suppressWindowMessages = 1;
        FreeDirectSurfaces();
        kvplat::ShowDisplayWindow(window, true);
        ApplyDesktopSettings(ModeKey());
        kvplat::ShowDisplayWindow(window, true);
        if (!BuildSurfaces()) {
            g_Display.suppressWindowMessages = 0;
            return 0;
        }
        // Recorded only after a complete build. A failed one leaves the key as FreeDirectSurfaces
        // cleared it, so the next switch builds again.
        g_Display.lastAppliedMode = ModeKey();
        rebuilt = m_FullScreen != 0;
    }
    int32_t width = int32_t(m_ModeWidth), height = int32_t(m_ModeHeight);
    // In full screen the size is that of the mode. A window uses its client area, which may differ
    // from the stored mode, and one whose client area cannot be read counts as 0 by 0.
    if (!m_FullScreen && !kvplat::GetClientSize(window, &width, &height))
        width = height = 0;
    SetSize(width, height);
    if (g_SurfaceSet.clipper)
        kvplat::SetClipperWindow(g_SurfaceSet.clipper, window);
    DescribeSurface(g_SurfaceSet.primary, this);
    m_Surface = g_SurfaceSet.primary;
    // This follows SetSize because MakeCurrent activates the viewport, which must already have the
    // new size. Without a back buffer it answers 0 and the switch fails.
    if (!m_RenderSurface || !m_RenderSurface->MakeCurrent()) {
        g_Display.suppressWindowMessages = 0;
        return 0;
    }
    g_Display.suppressWindowMessages = 0;
    // Another screen or mode may have left other pixels on the primary.
    MarkWholePresentStale();
    if (rebuilt)
        kvplat::InvalidateWindow(window);
    return 1;
}

// Gives the screen, its viewport and the shared offscreen buffer one common size, so a window
// resized to 800 by 600 also gets the projection centre 400, 300. The near and far distances are
// handed back unchanged, since SetViewport overwrites both. The primary is marked stale because
// the presented area changes with the size.
void CVideoPrimarySurface::SetSize(int32_t width, int32_t height) {
    MarkWholePresentStale();
    m_ViewportWidth = width;
    m_ViewportHeight = height;
    // The viewport takes the new size as well, so presenting and 2D drawing stay 1:1 until
    // a caller sets other dimensions.
    if (m_RenderSurface) {
        CRenderViewport& viewport = m_RenderSurface->m_Viewport;
        viewport.SetScreenSize(width, height);
        viewport.SetViewport(0, 0, width, height, viewport.nearZ, viewport.farZ);
    }
    if (g_OffscreenBuffer)
        g_OffscreenBuffer->Create(width, height, 0);
}

void CVideoPrimarySurface::RestoreSurfaces() {
    kvplat::DisplayWindow* window = LiveWindow();
    // A minimised window has nothing to show. restoreNeeded keeps its value on this way out, so a
    // raised flag leads to another attempt at the next draw.
    if (window && kvplat::IsWindowMinimised(window))
        return;
    g_VideoTextureList.FreeAllVideoTextures();
    if (g_SurfaceSet.primary && g_SurfaceSet.lockSurface) {
        const int32_t result = kvplat::RestoreSurface(g_SurfaceSet.primary);
        if (result == kvplat::DISP_OK) {
            // When no separate back buffer could be made, lockSurface is the primary itself.
            kvplat::RestoreSurface(g_SurfaceSet.lockSurface);
        } else if (result == kvplat::DISP_WRONGMODE) {
            // The desktop changed under us: build the screen again until it takes.
            g_Display.lastAppliedMode = ScreenModeKey{};
            // The loop ends with the first switch that succeeds or after 20 failures. With
            // g_MessageBoxSwitch at 0 each failure also waits 100 ms, two seconds in all, which
            // gives the display time to settle.
            for (int attempt = 0; attempt < kMaxRestoreAttempts && !SwitchScreenMode(); ++attempt) {
                ShowLibraryMessage(14);
                if (!g_MessageBoxSwitch)
                    kvplat::Sleep(100);
            }
        }
    }
    if (m_RenderSurface)
        m_RenderSurface->OnRestore();
    MarkWholePresentStale();
    kvplat::InvalidateWindow(window);
    g_Display.restoreNeeded = 0;
}

// Flips, presents, copies and software draws start with this call, so a flag raised by ScreenHook
// is dealt with before the surfaces are touched.
void CVideoPrimarySurface::RestoreIfNeeded() {
    if (g_Display.restoreNeeded)
        RestoreSurfaces();
}

int32_t CVideoPrimarySurface::Flip(uint32_t) {
    RestoreIfNeeded();
    // A windowed primary has no chain to flip, so the caller gets -1 and has to present by
    // copying.
    if (!m_FullScreen)
        return -1;
    int32_t result = kvplat::FlipSurface(m_Surface);
    if (result != kvplat::DISP_OK) {
        // The surfaces may have been lost since the last frame, so they are restored and the flip
        // is tried once more. m_Surface is read again because a rebuild replaces it.
        RestoreSurfaces();
        result = kvplat::FlipSurface(m_Surface);
    }
    // A flip shows the whole back buffer: the primary holds it all now.
    if (result == kvplat::DISP_OK && m_Surface == g_SurfaceSet.primary) {
        g_SurfaceSet.wholeStale = false;
        g_SurfaceSet.stale.clear();
    }
    return 0;
}

int32_t CVideoPrimarySurface::PresentRenderSurface(CVideoOffscreenTexture* renderSurface, int32_t width,
                                                   int32_t height, uint32_t presentFlags) {
    RestoreIfNeeded();
    // The stale list describes only the shared back buffer and the primary. It can be relied on
    // when this screen stands on that primary and the render surface, being the current render
    // source, stands on that back buffer. Any other pairing copies the whole frame and leaves it
    // marked stale for the next tracked present.
    const bool tracked = m_Surface && m_Surface == g_SurfaceSet.primary && renderSurface &&
                         CurrentDrawState().renderSource == renderSurface && renderSurface->m_Surface &&
                         renderSurface->m_Surface == g_SurfaceSet.renderTarget;
    // The area the whole copy would cover, in pixels of both surfaces.
    CopyRect whole{0, 0, 0, 0, width, height};
    ScaleCopyRect(whole);
    if (!tracked ||
        !ClipCopyRect(whole, renderSurface->m_Width, renderSurface->m_Height, m_Width, m_Height)) {
        MarkWholePresentStale();
        const int32_t result = CVideoSurface::CopyFromRenderSource(0, 0, 0, 0, width, height, presentFlags);
        kvplat::PresentSurface(m_Surface);
        return result;
    }
    const kvplat::DisplayRect area{int32_t(whole.dx), int32_t(whole.dy), int32_t(whole.dx + whole.width),
                                   int32_t(whole.dy + whole.height)};
    std::vector<kvplat::DisplayRect> copies;
    // A changed area can hold pixels that no earlier present copied, so the list is not enough and
    // the area is copied whole. Otherwise the swap takes the list over and leaves an empty one,
    // which the copies below can add to without changing the vector being walked.
    if (g_SurfaceSet.wholeStale || area != g_SurfaceSet.presentedArea)
        copies.push_back(area);
    else
        copies.swap(g_SurfaceSet.stale);
    // Lowered before the copying, so that finding it raised afterwards means something marked the
    // whole frame stale in the meantime.
    g_SurfaceSet.wholeStale = false;
    int32_t result = 0;
    for (const kvplat::DisplayRect& c : copies) {
        // Recorded areas may reach past the presented one. With an area of 640 by 480, a stale
        // rectangle from 600, 400 to 700, 500 is cut to 600, 400 to 640, 480 and copies 40 by 80
        // pixels.
        const kvplat::DisplayRect r{std::max(c.left, area.left), std::max(c.top, area.top),
                                    std::min(c.right, area.right), std::min(c.bottom, area.bottom)};
        if (r.left >= r.right || r.top >= r.bottom)
            continue;
        const CopyRect copy{r.left, r.top, r.left, r.top, r.right - r.left, r.bottom - r.top};
        // A failed copy does not stop the others; the answer becomes -3 and the next present
        // copies everything.
        if (BlitFromVideo(renderSurface, copy, presentFlags) != 0)
            result = -3;
    }
    // The copies themselves were recorded as written on the primary; they are in step now. A
    // copy that failed, or a restore on the way, leaves the next present to copy everything.
    const bool disturbed = g_SurfaceSet.wholeStale;
    g_SurfaceSet.stale.clear();
    g_SurfaceSet.wholeStale = disturbed || result != 0;
    g_SurfaceSet.presentedArea = area;
    kvplat::PresentSurface(m_Surface);
    return result;
}

// Shows a box above a full-screen display by returning to the desktop's mode and hiding the window
// while the box is open. Message suppression is lifted for that time, because the box may come up
// in the middle of a switch.
int CVideoPrimarySurface::ShowMessageBox(const char* text, const char* caption, uint32_t type) {
    const int32_t suppress = g_Display.suppressWindowMessages;
    g_Display.suppressWindowMessages = 0;
    RestoreDesktopMode();
    kvplat::DisplayWindow* window = LiveWindow();
    kvplat::ShowDisplayWindow(window, false);
    const int result = kvplat::ShowMessageBox(caption, text, type);
    kvplat::ShowDisplayWindow(window, true);
    SwitchScreenMode();
    // Put back last, because SwitchScreenMode lowers the flag when it runs through.
    g_Display.suppressWindowMessages = suppress;
    return result;
}

int32_t CVideoPrimarySurface::CopyFromRenderSource(int32_t sx, int32_t sy, int32_t dx, int32_t dy,
                                                   int32_t width, int32_t height, uint32_t blitFlags) {
    RestoreIfNeeded();
    const int32_t result = CVideoSurface::CopyFromRenderSource(sx, sy, dx, dy, width, height, blitFlags);
    kvplat::PresentSurface(m_Surface);
    return result;
}

int32_t CVideoPrimarySurface::CopyClipFromRenderSource(uint32_t blitFlags) {
    RestoreIfNeeded();
    const int32_t result = CVideoSurface::CopyClipFromRenderSource(blitFlags);
    kvplat::PresentSurface(m_Surface);
    return result;
}

// The common frame of the software draws: restore, lock, cut the area to the surface, draw, record
// the change, unlock and show. The callback keeps using screen coordinates; when it gets a view of
// the area alone, the view carries the area's left and top. Without a surface or a lock the draw
// is dropped.
template <class Draw> void CVideoPrimarySurface::DrawOnScreen(DodRect area, Draw&& draw) {
    RestoreIfNeeded();
    kvplat::SurfaceDesc d;
    if (!m_Surface || kvplat::LockSurface(m_Surface, &d) != kvplat::DISP_OK)
        return;
    // Keeps the pixel addresses computed below inside the locked surface. An area that ends up
    // empty skips the drawing but still reaches the unlock.
    area = IntersectRects(area, DodRect{0, 0, d.width, d.height});
    if (!RectIsEmpty(area)) {
        if (d.bitsPerPixel == 32) {
            draw(SurfaceView{static_cast<uint8_t*>(d.pixels), uint32_t(d.pitch), d.width, d.height, 4,
                             kvplat::kPixFmtARGB32, false});
        } else {
            // The software drawing writes 32-bit pixels: it works on a 32-bit copy of the area,
            // kept between calls so that a draw allocates only when the area outgrows it.
            const int32_t w = area.right - area.left, h = area.bottom - area.top;
            if (m_DrawScratch.size() < size_t(w) * size_t(h))
                m_DrawScratch.resize(size_t(w) * size_t(h));
            const int32_t bytes = int32_t(d.bitsPerPixel / 8);
            // The address of the area's first pixel: at 10, 5 on a 16-bit surface with a pitch of
            // 1280 bytes it is 5 * 1280 + 10 * 2 = 6420 bytes in.
            uint8_t* const first = static_cast<uint8_t*>(d.pixels) + size_t(area.top) * size_t(d.pitch) +
                                   size_t(area.left) * size_t(bytes);
            const kvplat::VexGfxDef screenArea{first, nullptr, w, h, bytes, kvplat::kPixFmtRGB565, d.pitch};
            const kvplat::VexGfxDef scratchArea{m_DrawScratch.data(),  nullptr, w, h, 4,
                                                kvplat::kPixFmtARGB32, w * 4};
            kvplat::VexImage image;
            kvplat::VexInit(&image);
            image.src = screenArea;
            image.dst = scratchArea;
            // The screen's pixels are read first because the way back writes the whole area:
            // pixels the callback leaves alone must hold what was on screen, and blending needs
            // them too.
            kvplat::VexConvertRaw(&image);
            draw(SurfaceView{reinterpret_cast<uint8_t*>(m_DrawScratch.data()), uint32_t(w) * 4, w, h, 4,
                             kvplat::kPixFmtARGB32, false, area.left, area.top});
            image.src = scratchArea;
            image.dst = screenArea;
            kvplat::VexConvertRaw(&image);
            kvplat::VexFree(&image);
        }
        kvplat::AddDirtyRect(m_Surface, ToDisplayRect(area));
        // The draw covered part of what was last presented, so the next present has to copy this
        // area again from the back buffer.
        MarkPresentStale(m_Surface, ToDisplayRect(area));
    }
    kvplat::UnlockSurface(m_Surface);
    kvplat::PresentSurface(m_Surface);
}

void CVideoPrimarySurface::DrawBitmapRectAlphaMap(intptr_t alphaMap, int32_t sx, int32_t sy, int32_t dx,
                                                  int32_t dy, int32_t width, int32_t height,
                                                  int32_t clipWidth, int32_t clipHeight) {
    // The larger of the size and the clip size covers whatever the draw may touch. The sums are
    // made in 64 bits and capped: a dx of 2147483600 with a width of 100 would wrap to a negative
    // right edge in 32 bits.
    const DodRect area{dx, dy,
                       int32_t(std::min<int64_t>(INT32_MAX, int64_t(dx) + std::max(width, clipWidth))),
                       int32_t(std::min<int64_t>(INT32_MAX, int64_t(dy) + std::max(height, clipHeight)))};
    DrawOnScreen(area, [&](const SurfaceView& screen) {
        DrawBitmapRectAlphaMapOn(screen, alphaMap, sx, sy, dx, dy, width, height, clipWidth, clipHeight);
    });
}

void CVideoPrimarySurface::CopyAllFromRenderSource(int32_t) {
    CMemoryTexture* source = CurrentDrawState().renderSource;
    if (!source)
        return;
    // The area has the source's full size from the top left corner; DrawOnScreen cuts off what the
    // screen cannot hold.
    const int32_t w = source->GetWidth(), h = source->GetHeight();
    DrawOnScreen(DodRect{0, 0, w, h}, [&](const SurfaceView& screen) { CopyAllFromRenderSourceOn(screen); });
}

void CVideoPrimarySurface::DrawLine(float x1, float y1, float x2, float y2) {
    // The bounding box of the rounded end points, one pixel wider on every side; a NaN end
    // point counts as 0, as the line drawing rounds it.
    auto bound = [](float v) { return v == v ? int32_t(std::clamp(v, -2.0e9f, 2.0e9f)) : 0; };
    // Right and bottom are exclusive, hence the 2: a line from 10, 20 to 50, 20 gives 9, 19 to 52,
    // 22. The margin also absorbs the cut fractions, as 50.7 becomes 50 here but rounds to 51. The
    // clamp to two thousand million leaves room for the margin in 32 bits.
    const DodRect area{std::min(bound(x1), bound(x2)) - 1, std::min(bound(y1), bound(y2)) - 1,
                       std::max(bound(x1), bound(x2)) + 2, std::max(bound(y1), bound(y2)) + 2};
    DrawOnScreen(area, [&](const SurfaceView& screen) { DrawLineOn(screen, x1, y1, x2, y2); });
}

void CVideoPrimarySurface::FillSolidRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The far edges are summed in 64 bits and capped, so a very large width reaches the screen's
    // edge instead of wrapping round. A width or height of zero gives an empty area and draws
    // nothing.
    const DodRect area{x, y, int32_t(std::min<int64_t>(INT32_MAX, int64_t(x) + width)),
                       int32_t(std::min<int64_t>(INT32_MAX, int64_t(y) + height))};
    DrawOnScreen(area, [&](const SurfaceView& screen) { FillSolidRectOn(screen, x, y, width, height); });
}

// ---- the placeholder screen ----

int32_t CNullScreen::Init() {
    // A repeated Init keeps the render surface and the state block it already has, then makes the
    // screen active and sets the state, render source and destination again.
    if (!m_RenderSurface) {
        m_RenderSurface = new CNullRenderSurface;
        m_RenderSurface->SetOwner(this);
    }
    MakeActive();
    if (!m_RenderState)
        CreateRenderStateBlock(&m_RenderState);
    RestoreRenderState(m_RenderState);
    dod_SetRenderSource(0);
    dod_SetRenderDest(-1);
    return 1;
}

// Takes over without touching the display: no window, mode or surface is changed, and the shared
// surfaces stay for the screen they were built for. That screen can then return without a rebuild.
int32_t CNullScreen::SwitchScreenMode() {
    if (ActiveScreen() == this)
        return 1;
    if (CVideoPrimarySurface* active = ActiveScreen())
        active->Deactivate();
    MakeActive();
    RestoreRenderState(m_RenderState);
    m_Surface = nullptr;
    // The answer is ignored because the placeholder counts as active even when there is no back
    // buffer to describe.
    if (m_RenderSurface)
        m_RenderSurface->MakeCurrent();
    return 1;
}

void CNullScreen::Deactivate() { CVideoPrimarySurface::Deactivate(); }
