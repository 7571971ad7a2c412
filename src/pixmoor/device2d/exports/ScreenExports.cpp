// The screen exports: creating screens and switching their modes, presenting frames (the
// offscreen buffer to the render surface on the back buffer, the render surface to the
// visible screen) and screenshots.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/device2d/core/RenderState.h"
#include "pixmoor/device2d/core/StartupLog.h"
#include "pixmoor/device2d/exports/TextureManager.h"
#include "pixmoor/device2d/screen/RenderSurface.h"
#include "pixmoor/device2d/screen/VideoPrimarySurface.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/device2d/texture/TextureCache.h"
#include "platform/DiskPath.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Counts the automatic screenshot names from 0 for each load of the library.
int32_t g_screenshotCounter = 0;
// Stands in for a null mode in dod_InitScreen, which resets it each time because the settings are
// then written into it.
ScreenMode g_defaultMode{640, 480, 16, 60};

// Null without an active screen, or when that screen has no render surface.
CVideoOffscreenTexture* ActiveRenderSurface() {
    CVideoPrimarySurface* screen = ActiveScreen();
    return screen ? screen->m_RenderSurface : nullptr;
}

void PresentScreen(uint32_t presentFlags) {
    FlushPrimitiveBatch();
    CVideoPrimarySurface* screen = ActiveScreen();
    if (!screen)
        return;
    // Bit 0 asks for a flip. Only a result of -1 falls through to the copy below; any other result
    // ends the present.
    if ((presentFlags & 0x1) && screen->Flip(presentFlags) != -1)
        return;
    CVideoOffscreenTexture* renderSurface = screen->m_RenderSurface;
    if (!renderSurface)
        return;
    // The copy needs the render surface as the source; the caller's own choice is put back
    // afterwards.
    const intptr_t source = dod_SetRenderSource(-3);
    screen->PresentRenderSurface(renderSurface, renderSurface->m_Viewport.Width(),
                                 renderSurface->m_Viewport.Height(), presentFlags);
    dod_SetRenderSource(source);
}

// The offscreen buffer onto the render surface, the size of its viewport.
void OffscreenToRenderSurface(uint32_t blitFlags) {
    // Without a render surface the size is 0 by 0, and the blit is still issued with that empty
    // rectangle.
    CVideoOffscreenTexture* renderSurface = ActiveRenderSurface();
    const int32_t width = renderSurface ? renderSurface->m_Viewport.Width() : 0;
    const int32_t height = renderSurface ? renderSurface->m_Viewport.Height() : 0;
    // Both setters return the previous selection, which is restored after the blit.
    const intptr_t source = dod_SetRenderSource(-1);
    const intptr_t dest = dod_SetRenderDest(-3);
    dod_Blt(0, 0, 0, 0, width, height, blitFlags);
    dod_SetRenderSource(source);
    dod_SetRenderDest(dest);
}

const char* ScreenshotExtension(int32_t format) {
    if (format == 1 || format == 2)
        return ".bmp";
    if (format >= 3 && format <= 6)
        return ".tga";
    // Only the tens from 110 to 200 are JPEG formats: 150 gives ".jpg", 155 gives no extension.
    if (format >= 110 && format <= 200 && format % 10 == 0)
        return ".jpg";
    return "";
}

}  // namespace

void DestroyActiveScreen() {
    LogStartupStep("DestroyActiveScreen");
    CVideoPrimarySurface* active = ActiveScreen();
    CNullScreen* placeholder = PlaceholderScreen();
    if (!active || active == placeholder)
        return;
    // The placeholder takes over before the delete, so the active screen is not the one being
    // destroyed. The placeholder itself is never deleted here.
    if (placeholder)
        placeholder->SwitchScreenMode();
    delete active;
}

DOD_API CVideoPrimarySurface* dod_InitScreen(void* window, int32_t fullScreen, const char* adapterString,
                                             ScreenMode* mode) {
    if (!mode) {
        g_defaultMode = ScreenMode{640, 480, 16, 60};
        mode = &g_defaultMode;
    }
    // The settings win over the arguments, and forcefullscreen, tested last, wins over
    // forcewindow. A zero size, depth or rate keeps the caller's value; the others are written
    // into the caller's own record.
    if (g_GlSettings.forcewindow)
        fullScreen = 0;
    if (g_GlSettings.forcefullscreen)
        fullScreen = 1;
    if (g_GlSettings.ScreenWidth)
        mode->width = uint32_t(g_GlSettings.ScreenWidth);
    if (g_GlSettings.ScreenHeight)
        mode->height = uint32_t(g_GlSettings.ScreenHeight);
    if (g_GlSettings.ScreenDepth)
        mode->bitsPerPixel = uint32_t(g_GlSettings.ScreenDepth);
    if (g_GlSettings.RefreshRate)
        mode->refreshRate = uint32_t(g_GlSettings.RefreshRate);

    // The window and the mode must be set before SwitchScreenMode, which puts them into effect.
    auto* screen = new CVideoPrimarySurface;
    screen->AttachWindow(static_cast<kvplat::DisplayWindow*>(window), adapterString);
    screen->SetDisplayMode(mode->width, mode->height, mode->bitsPerPixel, fullScreen ? 1 : 0);
    FlushPrimitiveBatch();
    if (screen->SwitchScreenMode())
        return screen;
    // The switch can also fail after the screen became active; then the normal destruction brings
    // the placeholder back and deletes the screen.
    if (ActiveScreen() == screen) {
        dod_DestroyActiveScreen();
    } else {
        // The switch failed before the screen became active: it goes, and the placeholder
        // stands in again.
        delete screen;
        // Only when nothing is active: a screen that is still active from before stays.
        if (!ActiveScreen() && PlaceholderScreen())
            PlaceholderScreen()->SwitchScreenMode();
    }
    return nullptr;
}

DOD_API int32_t dod_SwitchScreenMode(const ScreenMode* mode) {
    FlushPrimitiveBatch();
    CVideoPrimarySurface* screen = ActiveScreen();
    if (!screen || !mode)
        return 0;
    uint32_t width = 0, height = 0, bits = 0;
    int32_t fullScreen = 0;
    // The old mode is kept for the way back. The full-screen flag is carried over, so this call
    // changes only size and depth.
    screen->GetDisplayMode(&width, &height, &bits, &fullScreen);
    if (screen->SetDisplayMode(mode->width, mode->height, mode->bitsPerPixel, fullScreen) &&
        screen->SwitchScreenMode())
        return 1;
    // Reached when either step failed: the old mode is set and switched to again, and the caller
    // still gets 0.
    screen->SetDisplayMode(width, height, bits, fullScreen);
    screen->SwitchScreenMode();
    return 0;
}

DOD_API int32_t dod_SwitchActiveScreen(CVideoPrimarySurface* screen) {
    FlushPrimitiveBatch();
    // Null selects the placeholder; if there is none, the call counts as done.
    if (!screen)
        screen = PlaceholderScreen();
    if (!screen)
        return 1;
    // Checked before the first call through the pointer, since the caller may hold a screen that
    // has been deleted.
    if (!IsLiveScreen(screen))
        return 0;
    return screen->SwitchScreenMode();
}

DOD_API int32_t dod_DestroyActiveScreen() {
    DestroyActiveScreen();
    return 0;
}

DOD_API int32_t dod_SwapBuffer(uint32_t presentFlags) {
    PresentScreen(presentFlags);
    return 0;
}

DOD_API int32_t dod_OffscreenToFront() {
    OffscreenToRenderSurface(0);
    // Bit 0 is clear in both values, so PresentScreen goes straight to the copy and never tries a
    // flip.
    PresentScreen(g_GlSettings.WaitVBL ? 2 : 0);
    return 0;
}

DOD_API int32_t dod_Flip() {
    ResetMeshStatistics();
    OffscreenToRenderSurface(2);
    // Both values have bit 0 set, so a flip is tried first; WaitVBL adds bit 1.
    PresentScreen(g_GlSettings.WaitVBL ? 3 : 1);
    return 0;
}

DOD_API int32_t dod_OffscreenToFront_RC() {
    // Two clipped copies in a row, offscreen buffer to render surface and then on to the screen,
    // without PresentScreen. The selections saved here are the caller's; those returned by the
    // later setters are dropped.
    const intptr_t source = dod_SetRenderSource(-1);
    const intptr_t dest = dod_SetRenderDest(-3);
    dod_Blt_RC(0);
    dod_SetRenderSource(-3);
    dod_SetRenderDest(-2);
    dod_Blt_RC(0);
    dod_SetRenderSource(source);
    dod_SetRenderDest(dest);
    return 0;
}

DOD_API int32_t dod_GetCursorData(int32_t* cursor) {
    CVideoPrimarySurface* screen = ActiveScreen();
    kvplat::DisplayWindow* window = screen ? screen->LiveWindow() : nullptr;
    int32_t x = 0, y = 0;
    if (!window || !kvplat::GetCursorClientPos(window, &x, &y))
        return 0;
    // The scales are 16.16 fixed point, 0x10000 being 1. With a scale of 0x8000, x = 100 becomes
    // (100 * 32768) >> 16 = 50. The product is taken in 64 bits because 40000 * 65536 would
    // already overflow 32.
    const int64_t fx = g_BlitScaled ? g_BlitScaleX : 0x10000;
    const int64_t fy = g_BlitScaled ? g_BlitScaleY : 0x10000;
    // A null record is allowed; the caller then gets only the flag.
    if (cursor) {
        cursor[0] = int32_t((int64_t(x) * fx) >> 16);
        cursor[1] = int32_t((int64_t(y) * fy) >> 16);
        cursor[2] = g_GlSettings.CursorFlag;
    }
    return g_GlSettings.CursorFlag;
}

DOD_API int32_t dod_GrabScreen(int32_t format, const char* fileName) {
    FlushPrimitiveBatch();
    char name[1024];
    // The first automatic name with format 1 is "grabs/Grab_0000.bmp". The counter moves on even
    // if the grab fails later, so numbers can be skipped.
    const int length = fileName
                           ? std::snprintf(name, sizeof name, "%s", fileName)
                           : std::snprintf(name, sizeof name, "grabs/Grab_%.4d", int(g_screenshotCounter++));
    // Added to a caller's name as well: "shot" with format 1 becomes "shot.bmp".
    const char* extension = ScreenshotExtension(format);
    // A name that does not fit with its extension is refused rather than cut.
    if (length < 0 || size_t(length) + std::strlen(extension) >= sizeof name)
        return -1;
    // The extra byte copies the terminating zero.
    std::memcpy(name + length, extension, std::strlen(extension) + 1);
    CVideoOffscreenTexture* renderSurface = ActiveRenderSurface();
    if (!renderSurface)
        return -1;
    // Only automatic names get their folder made. An error there is not reported; the result comes
    // from SaveImage.
    if (!fileName) {
        std::error_code error;
        std::filesystem::create_directories(kvplat::ResolveDiskPath("grabs"), error);
    }
    return renderSurface->SaveImage(format, kvplat::ResolveDiskPath(name).c_str());
}

DOD_API void dod_CheckWindowSize() {}
DOD_API void dod_Wait() {}
