// pixdemo: the graphics library as the game uses it. libpixmoor.so is loaded by file name and
// every export the demo calls is bound by name; a missing one ends the demo at start-up. It
// opens a window (in memory when there is no display), creates a screen on it, draws two
// textures, a filled rectangle and a line of text into the offscreen buffer, presents a few
// frames the way the game's frame loop does, and saves a screenshot.
//
//   pixdemo [frames] [screenshot name]     defaults: 120 frames with a display, 1 without; "pixdemo"
#include "DemoFont.h"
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

// The records the library's exports take.
struct ScreenMode {
    uint32_t width, height, bitsPerPixel, refreshRate;
};
struct LockRecord {
    void* pixels;
    uint32_t* palette;
    int32_t width, height, pitch;
};

using Texture = void*;
using Font = void*;
using Clipper = void*;

// The bound exports.
struct Pixmoor {
    int32_t (*InitHardware)();
    int32_t (*ShotDown)();
    void* (*InitScreen)(void*, int32_t, const char*, ScreenMode*);
    int32_t (*DestroyActiveScreen)();
    int32_t (*SwapBuffer)(uint32_t);
    int32_t (*GrabScreen)(int32_t, const char*);
    intptr_t (*SetRenderSource)(intptr_t);
    intptr_t (*SetRenderDest)(intptr_t);
    Texture (*CreateMemoryTexture)(int32_t, int32_t, uint32_t);
    void (*FreeMemoryTexture)(Texture);
    int32_t (*LockTexture)(intptr_t, LockRecord*, int32_t);
    void (*UnlockTexture)(intptr_t);
    uint32_t (*SetConstantColor)(uint32_t);
    uint32_t (*SetBlendMode)(uint32_t);
    uint32_t (*SetColorKey)(uint32_t);
    int32_t (*DrawBitmapRect)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
    int32_t (*StretchBitmapRect)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
    int32_t (*Blt_RC)(uint32_t);
    void (*FillSolidRect)(int32_t, int32_t, int32_t, int32_t);
    void (*DrawLine)(float, float, float, float);
    Clipper (*CreateClipper)();
    Clipper (*SetActiveClipper)(Clipper);
    void (*FreeClipper)(Clipper);
    void (*ResetClipper)();
    void (*AddClipRect_4i)(int32_t, int32_t, int32_t, int32_t);
    Font (*MemoryFont_CreateProportional)(const char*, Texture, int32_t, int32_t, int32_t, int32_t);
    void (*FreeFont)(Font);
    Font (*SetFont)(Font);
    int32_t (*SetTextMode)(int32_t);
    int32_t (*StrLen)(const char*);
    int32_t (*DrawText)(int32_t, int32_t, const char*);
};

template <typename Fn> bool Bind(void* library, const char* name, Fn& slot) {
    slot = reinterpret_cast<Fn>(dlsym(library, name));
    if (!slot)
        std::fprintf(stderr, "pixdemo: libpixmoor.so has no export %s\n", name);
    return slot != nullptr;
}

bool BindAll(void* lib, Pixmoor& p) {
    bool ok = true;
    ok &= Bind(lib, "dod_InitHardware", p.InitHardware);
    ok &= Bind(lib, "dod_ShotDown", p.ShotDown);
    ok &= Bind(lib, "dod_InitScreen", p.InitScreen);
    ok &= Bind(lib, "dod_DestroyActiveScreen", p.DestroyActiveScreen);
    ok &= Bind(lib, "dod_SwapBuffer", p.SwapBuffer);
    ok &= Bind(lib, "dod_GrabScreen", p.GrabScreen);
    ok &= Bind(lib, "dod_SetRenderSource", p.SetRenderSource);
    ok &= Bind(lib, "dod_SetRenderDest", p.SetRenderDest);
    ok &= Bind(lib, "dod_CreateMemoryTexture", p.CreateMemoryTexture);
    ok &= Bind(lib, "dod_FreeMemoryTexture", p.FreeMemoryTexture);
    ok &= Bind(lib, "dod_LockTexture", p.LockTexture);
    ok &= Bind(lib, "dod_UnlockTexture", p.UnlockTexture);
    ok &= Bind(lib, "dod_SetConstantColor", p.SetConstantColor);
    ok &= Bind(lib, "dod_SetBlendMode", p.SetBlendMode);
    ok &= Bind(lib, "dod_SetColorKey", p.SetColorKey);
    ok &= Bind(lib, "dod_DrawBitmapRect", p.DrawBitmapRect);
    ok &= Bind(lib, "dod_StretchBitmapRect", p.StretchBitmapRect);
    ok &= Bind(lib, "dod_Blt_RC", p.Blt_RC);
    ok &= Bind(lib, "dod_FillSolidRect", p.FillSolidRect);
    ok &= Bind(lib, "dod_DrawLine", p.DrawLine);
    ok &= Bind(lib, "dod_CreateClipper", p.CreateClipper);
    ok &= Bind(lib, "dod_SetActiveClipper", p.SetActiveClipper);
    ok &= Bind(lib, "dod_FreeClipper", p.FreeClipper);
    ok &= Bind(lib, "dod_ResetClipper", p.ResetClipper);
    ok &= Bind(lib, "dod_AddClipRect_4i", p.AddClipRect_4i);
    ok &= Bind(lib, "dod_MemoryFont_CreateProportional", p.MemoryFont_CreateProportional);
    ok &= Bind(lib, "dod_FreeFont", p.FreeFont);
    ok &= Bind(lib, "dod_SetFont", p.SetFont);
    ok &= Bind(lib, "dod_SetTextMode", p.SetTextMode);
    ok &= Bind(lib, "dod_StrLen", p.StrLen);
    ok &= Bind(lib, "dod_DrawText", p.DrawText);
    return ok;
}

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
template <class Paint> bool Paint32(const Pixmoor& p, Texture t, Paint&& paint) {
    LockRecord rec{};
    if (!p.LockTexture(Handle(t), &rec, 2))
        return false;
    for (int32_t y = 0; y < rec.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rec.pixels) + size_t(y) * size_t(rec.pitch));
        for (int32_t x = 0; x < rec.width; ++x)
            row[x] = paint(x, y);
    }
    p.UnlockTexture(Handle(t));
    return true;
}

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;

} // namespace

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
    Pixmoor p{};
    if (!BindAll(library, p) || !p.InitHardware()) {
        std::fprintf(stderr, "pixdemo: the library did not start\n");
        dlclose(library);
        kvplat::DestroyDisplayWindow(window);
        return 1;
    }
    ScreenMode mode{kWidth, kHeight, 32, 0};
    if (!p.InitScreen(window, 0, nullptr, &mode)) {
        std::fprintf(stderr, "pixdemo: the screen did not open\n");
        p.ShotDown();
        dlclose(library);
        kvplat::DestroyDisplayWindow(window);
        return 1;
    }

    // Texture 1: a colour gradient. Texture 2: a ring on the key colour magenta, which the
    // colour key makes transparent.
    Texture gradient = p.CreateMemoryTexture(128, 128, 0);
    Paint32(p, gradient, [](int32_t x, int32_t y) {
        return 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 | uint32_t(255 - x - y / 2);
    });
    p.SetColorKey(0xFF00FF);
    Texture ring = p.CreateMemoryTexture(64, 64, 0x7);
    Paint32(p, ring, [](int32_t x, int32_t y) {
        const int32_t dx = x - 32, dy = y - 32, d = dx * dx + dy * dy;
        return d < 30 * 30 && d > 18 * 18 ? 0xFFFFD040u : 0xFFFF00FFu;
    });
    // The font: glyphs drawn into a texture with alpha, then measured by the library.
    const std::string characters = DemoFontCharacters();
    Texture glyphs = p.CreateMemoryTexture(int32_t(characters.size()) * kDemoCellWidth, kDemoCellHeight, 0x3);
    LockRecord rec{};
    if (p.LockTexture(Handle(glyphs), &rec, 2)) {
        for (int32_t y = 0; y < rec.height; ++y)
            std::memset(static_cast<uint8_t*>(rec.pixels) + size_t(y) * size_t(rec.pitch), 0, size_t(rec.width) * 4);
        DrawDemoGlyphs(static_cast<uint32_t*>(rec.pixels), rec.pitch / 4);
        p.UnlockTexture(Handle(glyphs));
    }
    Font font = p.MemoryFont_CreateProportional(characters.c_str(), glyphs, kDemoCellWidth, kDemoCellHeight,
                                                kDemoScale, 4 * kDemoScale);

    // The frame loop of the game: draw into the offscreen buffer (-1), copy the clipper's
    // rectangles onto the back buffer (-3) and show it.
    Clipper clipper = p.CreateClipper();
    p.SetActiveClipper(clipper);
    const char* text = "KORVALEN - PIXMOOR DEMO 800X600";
    for (int frame = 0; frame < frames; ++frame) {
        if (onScreen && !kvplat::PumpWindowMessages())
            break;
        p.SetRenderDest(-1);
        p.SetBlendMode(1);
        p.SetConstantColor(0xFF203040);
        p.FillSolidRect(0, 0, kWidth, kHeight);
        p.SetConstantColor(0xFFFFFFFF);
        p.SetRenderSource(Handle(gradient));
        p.DrawBitmapRect(0, 0, 40, 40, 128, 128);
        p.StretchBitmapRect(0, 0, 200, 40, 128, 128, 256, 128);
        p.SetRenderSource(Handle(ring));
        p.DrawBitmapRect(0, 0, 500 + (frame * 3) % 200, 60, 64, 64);
        // A filled rectangle, half transparent, and its outline.
        p.SetConstantColor(0x80E04020);
        p.FillSolidRect(40, 220, 300, 120);
        p.SetConstantColor(0xFFFFFFFF);
        p.DrawLine(40, 220, 339, 220);
        p.DrawLine(339, 220, 339, 339);
        p.DrawLine(339, 339, 40, 339);
        p.DrawLine(40, 339, 40, 220);
        // A line of text, centred.
        if (font) {
            p.SetFont(font);
            p.SetTextMode(3);
            p.SetConstantColor(0xFFFFE080);
            p.DrawText(kWidth / 2, 420, text);
            p.SetConstantColor(0xFFFFFFFF);
        }
        p.ResetClipper();
        p.AddClipRect_4i(0, 0, kWidth, kHeight);
        p.SetRenderSource(-1);
        p.SetRenderDest(-3);
        p.Blt_RC(0);
        p.SetRenderDest(-1);
        p.SwapBuffer(2);
        if (onScreen)
            kvplat::Sleep(16);
    }
    if (font)
        std::printf("pixdemo: text \"%s\" is %d pixels wide\n", text, p.StrLen(text));

    const int32_t grabbed = p.GrabScreen(2, shotName.c_str());
    if (grabbed == 0)
        std::printf("pixdemo: %d frames shown %s; screenshot %s.bmp\n", frames,
                    onScreen ? "in a window" : "in memory", shotName.c_str());
    else
        std::fprintf(stderr, "pixdemo: the screenshot could not be written\n");

    p.SetActiveClipper(nullptr);
    p.FreeClipper(clipper);
    if (font)
        p.FreeFont(font);
    p.FreeMemoryTexture(glyphs);
    p.FreeMemoryTexture(ring);
    p.FreeMemoryTexture(gradient);
    p.DestroyActiveScreen();
    p.ShotDown();
    dlclose(library);
    kvplat::DestroyDisplayWindow(window);
    return grabbed == 0 ? 0 : 1;
}
