#pragma once
// The display in place of the system's display-driver interface: desktop settings, the
// cooperative level and display mode of a window, and the surfaces a screen draws on.
//
// A primary surface is what its window shows: the display mode's size in full screen, the
// desktop's size in a window (the client area is its top-left part). Blits into a primary
// are collected as dirty rectangles and shown by PresentSurface, which converts them to the
// window's 32-bit frame. Offscreen surfaces are plain pixel blocks we own, 16-bit (565) or
// 32-bit, that keep their pixels for as long as they exist. Surfaces are never lost here: the
// restore calls succeed and change nothing.
#include "platform/DisplayWindow.h"

#include <cstdint>

namespace kvplat {

struct DisplaySurface;
struct DisplayClipper;

// Results of the display calls.
enum DisplayResult : int32_t {
    DISP_OK = 0,
    DISP_GENERIC = -1,
    DISP_INVALIDPARAMS = -2,
    DISP_INVALIDRECT = -3,
    DISP_INVALIDMODE = -4,
    DISP_OUTOFMEMORY = -5,
    DISP_SURFACELOST = -6,
    DISP_WRONGMODE = -7,
    DISP_NOTFLIPPABLE = -8,
    DISP_NOEXCLUSIVEMODE = -9,
    DISP_NOTLOCKED = -10,
    DISP_NOTIMPL = -11,
};

// Desktop display settings.
struct DisplaySettings {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t refreshRate = 0;
    bool operator==(const DisplaySettings&) const = default;
};

// The desktop as it was when the display was first asked.
bool GetDesktopSettings(DisplaySettings* settings);
// The display's settings by number (the desktop first, then the game's modes); false past the end.
bool EnumDisplaySettingsAt(uint32_t index, DisplaySettings* settings);
// Records the settings as the desktop's current ones. The real desktop is never changed:
// frames are scaled to it instead.
bool ChangeDisplaySettings(const DisplaySettings& settings);
DisplaySettings GetCurrentDisplaySettings();

// Exclusive (full-screen) or normal use of the display by a window. Normal use of a window
// that had the display exclusively gives its frame back and restores the display mode.
int32_t SetCooperativeLevel(DisplayWindow* window, bool exclusive);
// The size and depth of the frame an exclusive window shows; depths of 16 and 32 bits, sizes
// up to 4096. Needs exclusive use.
int32_t SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
void RestoreDisplayMode();
// The display mode set; false when none is set (the desktop shows).
bool GetDisplayMode(uint32_t* width, uint32_t* height, uint32_t* bitsPerPixel);

// Pixel-format flags of a surface description.
enum : uint32_t { DISP_PF_RGB = 0x40, DISP_PF_ALPHAPIXELS = 0x1, DISP_PF_PALETTEINDEXED8 = 0x20 };

// Size and pixel format of a surface; pixels and pitch while it is locked.
struct SurfaceDesc {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    void* pixels = nullptr;
    uint32_t bitsPerPixel = 0;
    uint32_t formatFlags = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
};

// The primary surface of a window with `backBuffers` attached back buffers (0 or 1; more
// cannot be had). Its depth is the display mode's, else `bitsPerPixel` (16 or 32).
int32_t CreatePrimarySurface(DisplayWindow* window, int32_t backBuffers, uint32_t bitsPerPixel,
                             DisplaySurface** surface);
// The back buffer attached to a primary (one more reference to it).
int32_t GetAttachedBackBuffer(DisplaySurface* primary, DisplaySurface** backBuffer);
// A plain surface of 16 or 32 bits, cleared to black.
int32_t CreateOffscreenSurface(int32_t width, int32_t height, uint32_t bitsPerPixel,
                               DisplaySurface** surface);
void ReleaseSurface(DisplaySurface* surface);

int32_t GetSurfaceDesc(const DisplaySurface* surface, SurfaceDesc* desc);
int32_t LockSurface(DisplaySurface* surface, SurfaceDesc* desc);
int32_t UnlockSurface(DisplaySurface* surface);
// Always DISP_OK: our surfaces are never lost.
int32_t RestoreSurface(DisplaySurface* surface);
bool IsSurfaceLost(const DisplaySurface* surface);

// Copies a rectangle between surfaces of equal-sized rectangles, converting the pixel
// format; the rectangles must lie inside their surfaces. A primary with a clipper takes only
// what falls into its window's client area.
int32_t BltSurface(DisplaySurface* destination, const DisplayRect& destRect, DisplaySurface* source,
                   const DisplayRect& sourceRect);
// A primary with an attached back buffer shows the whole back buffer; the back buffer keeps
// its pixels (nothing is swapped), so partly redrawn frames stay whole.
int32_t FlipSurface(DisplaySurface* primary);
// Shows what was blitted into the primary since the last present on its window.
void PresentSurface(DisplaySurface* primary);
// Marks a rectangle of a primary whose pixels were written through a lock, so that the
// next present shows it.
void AddDirtyRect(DisplaySurface* primary, const DisplayRect& rect);
bool IsPrimarySurface(const DisplaySurface* surface);
// The window a primary shows its pixels in; null once that window was destroyed.
DisplayWindow* GetPrimaryWindow(const DisplaySurface* primary);

// The clipper of a windowed primary: it keeps blits inside the window's client area.
int32_t CreateClipper(DisplayClipper** clipper);
int32_t SetClipperWindow(DisplayClipper* clipper, DisplayWindow* window);
int32_t AttachClipper(DisplaySurface* primary, DisplayClipper* clipper);
void ReleaseClipper(DisplayClipper* clipper);

}  // namespace kvplat
