// pixdemo: the graphics library as the game uses it. libpixmoor.so is loaded by file name and
// every export is bound by name through DodBinding; a missing one ends the demo at start-up. It
// opens a window (in memory when there is no display), creates a screen on it, draws two
// textures, a filled rectangle and a line of text into the offscreen buffer, presents a few
// frames the way the game's frame loop does, and saves a screenshot.
//
//   pixdemo [frames] [screenshot name]     defaults: 120 frames with a display, 1 without; "pixdemo"
#include "DemoFont.h"
#include "pixmoor/DodBinding.h"
#include "platform/DisplayWindow.h"
#include "platform/Time.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Texture = CMemoryTexture*;

// The folder of this program, where libpixmoor.so is built next to it.
std::string ProgramFolder() {
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0)
        return ".";
    std::string p(path.data(), size_t(n));
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

intptr_t Handle(Texture t) { return reinterpret_cast<intptr_t>(t); }

// Fills a texture's pixels through a write lock.
template <class Paint> bool Paint32(const DodBinding& p, Texture t, Paint&& paint) {
    TextureLockRecord rec{};
    if (!p.dod_LockTexture(Handle(t), &rec, 2))
        return false;
    for (int32_t y = 0; y < rec.height; ++y) {
        auto* row =
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rec.pixels) + size_t(y) * size_t(rec.pitch));
        for (int32_t x = 0; x < rec.width; ++x)
            row[x] = paint(x, y);
    }
    p.dod_UnlockTexture(Handle(t));
    return true;
}

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;

}  // namespace

int main(int argc, char** argv) {
    // A window on the display when there is one; otherwise everything stays in memory.
    kvplat::DisplayWindow* window = kvplat::CreateDisplayWindow("pixmoor demo", kWidth, kHeight);
    if (!window && !kvplat::IsHeadless()) {
        std::fprintf(stderr, "pixdemo: no display; drawing in memory\n");
        setenv("KORVALEN_HEADLESS", "1", 1);
        window = kvplat::CreateDisplayWindow("pixmoor demo", kWidth, kHeight);
    }
    if (!window) {
        std::fprintf(stderr, "pixdemo: no window\n");
        return 1;
    }
    const bool onScreen = !kvplat::IsMemoryWindow(window);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : (onScreen ? 120 : 1);
    const std::string shotName = argc > 2 ? argv[2] : "pixdemo";

    const std::string libraryPath = ProgramFolder() + "/libpixmoor.so";
    void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "pixdemo: cannot load %s: %s\n", libraryPath.c_str(), dlerror());
        kvplat::DestroyDisplayWindow(window);
        return 1;
    }
    DodBinding p{};
    const bool bound = BindDodExports(library, p, [](const char* name) {
        std::fprintf(stderr, "pixdemo: libpixmoor.so has no export %s\n", name);
    });
    if (!bound || !p.dod_InitHardware()) {
        std::fprintf(stderr, "pixdemo: the library did not start\n");
        dlclose(library);
        kvplat::DestroyDisplayWindow(window);
        return 1;
    }
    ScreenMode mode{kWidth, kHeight, 32, 0};
    if (!p.dod_InitScreen(window, 0, nullptr, &mode)) {
        std::fprintf(stderr, "pixdemo: the screen did not open\n");
        p.dod_ShotDown();
        dlclose(library);
        kvplat::DestroyDisplayWindow(window);
        return 1;
    }

    // Texture 1: a colour gradient. Texture 2: a ring on the key colour magenta, which the
    // colour key makes transparent.
    Texture gradient = p.dod_CreateMemoryTexture(128, 128, 0);
    Paint32(p, gradient, [](int32_t x, int32_t y) {
        return 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 | uint32_t(255 - x - y / 2);
    });
    p.dod_SetColorKey(0xFF00FF);
    Texture ring = p.dod_CreateMemoryTexture(64, 64, 0x7);
    Paint32(p, ring, [](int32_t x, int32_t y) {
        const int32_t dx = x - 32, dy = y - 32, d = dx * dx + dy * dy;
        return d < 30 * 30 && d > 18 * 18 ? 0xFFFFD040u : 0xFFFF00FFu;
    });
    // The font: glyphs drawn into a texture with alpha, then measured by the library.
    const std::string characters = DemoFontCharacters();
    const int32_t glyphsWidth = int32_t(characters.size()) * kDemoCellWidth;
    Texture glyphs = p.dod_CreateMemoryTexture(glyphsWidth, kDemoCellHeight, 0x3);
    TextureLockRecord rec{};
    if (p.dod_LockTexture(Handle(glyphs), &rec, 2)) {
        for (int32_t y = 0; y < rec.height; ++y)
            std::memset(static_cast<uint8_t*>(rec.pixels) + size_t(y) * size_t(rec.pitch), 0,
                        size_t(rec.width) * 4);
        DrawDemoGlyphs(static_cast<uint32_t*>(rec.pixels), rec.pitch / 4);
        p.dod_UnlockTexture(Handle(glyphs));
    }
    CGameFont* font = p.dod_MemoryFont_CreateProportional(characters.c_str(), glyphs, kDemoCellWidth,
                                                          kDemoCellHeight, kDemoScale, 4 * kDemoScale);

    // The frame loop of the game: draw into the offscreen buffer (-1), copy the clipper's
    // rectangles onto the back buffer (-3) and show it.
    CClipRegion* clipper = p.dod_CreateClipper();
    p.dod_SetActiveClipper(clipper);
    const char* text = "KORVALEN - PIXMOOR DEMO 800X600";
    for (int frame = 0; frame < frames; ++frame) {
        if (onScreen && !kvplat::PumpWindowMessages())
            break;
        p.dod_SetRenderDest(-1);
        p.dod_SetBlendMode(1);
        p.dod_SetConstantColor(0xFF203040);
        p.dod_FillSolidRect(0, 0, kWidth, kHeight);
        p.dod_SetConstantColor(0xFFFFFFFF);
        p.dod_SetRenderSource(Handle(gradient));
        p.dod_DrawBitmapRect(0, 0, 40, 40, 128, 128);
        p.dod_StretchBitmapRect(0, 0, 200, 40, 128, 128, 256, 128);
        p.dod_SetRenderSource(Handle(ring));
        p.dod_DrawBitmapRect(0, 0, 500 + (frame * 3) % 200, 60, 64, 64);
        // A filled rectangle, half transparent, and its outline.
        p.dod_SetConstantColor(0x80E04020);
        p.dod_FillSolidRect(40, 220, 300, 120);
        p.dod_SetConstantColor(0xFFFFFFFF);
        p.dod_DrawLine(40, 220, 339, 220);
        p.dod_DrawLine(339, 220, 339, 339);
        p.dod_DrawLine(339, 339, 40, 339);
        p.dod_DrawLine(40, 339, 40, 220);
        // A line of text, centred.
        if (font) {
            p.dod_SetFont(font);
            p.dod_SetTextMode(3);
            p.dod_SetConstantColor(0xFFFFE080);
            p.dod_DrawText(kWidth / 2, 420, text);
            p.dod_SetConstantColor(0xFFFFFFFF);
        }
        p.dod_ResetClipper();
        p.dod_AddClipRect_4i(0, 0, kWidth, kHeight);
        p.dod_SetRenderSource(-1);
        p.dod_SetRenderDest(-3);
        p.dod_Blt_RC(0);
        p.dod_SetRenderDest(-1);
        p.dod_SwapBuffer(2);
        if (onScreen)
            kvplat::Sleep(16);
    }
    if (font)
        std::printf("pixdemo: text \"%s\" is %d pixels wide\n", text, p.dod_StrLen(text));

    const int32_t grabbed = p.dod_GrabScreen(2, shotName.c_str());
    if (grabbed == 0)
        std::printf("pixdemo: %d frames shown %s; screenshot %s.bmp\n", frames,
                    onScreen ? "in a window" : "in memory", shotName.c_str());
    else
        std::fprintf(stderr, "pixdemo: the screenshot could not be written\n");

    p.dod_SetActiveClipper(nullptr);
    p.dod_FreeClipper(clipper);
    if (font)
        p.dod_FreeFont(font);
    p.dod_FreeMemoryTexture(glyphs);
    p.dod_FreeMemoryTexture(ring);
    p.dod_FreeMemoryTexture(gradient);
    p.dod_DestroyActiveScreen();
    p.dod_ShotDown();
    dlclose(library);
    kvplat::DestroyDisplayWindow(window);
    return grabbed == 0 ? 0 : 1;
}
