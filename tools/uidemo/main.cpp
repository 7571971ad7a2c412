// uidemo: the 2D layer as the game starts it. It probes the settings, starts the graphics
// library, makes the main window, mounts the archives, makes the back buffers' clippers and
// opens the screen, in the shell's order; then each frame it pumps the window's messages,
// clears the frame, draws two filled rectangles (one per fill texture, with their edge rings),
// a lamp animation whose frames follow its timer while a motion carries it round a loop, and
// a cross at the pointer, and presents; at the end it shuts down in the
// shell's order (archives, then the library). The colours, the cross's size and the
// rectangles come from "scripts/uidemo.ini", which only the demo's archive holds, read through
// the INI cache.
//
//   uidemo [--frames N] [--archives PATTERN] [--script] [--expect-hash HEX] [--screenshot FILE]
//
// --frames 0 (the default with a display) runs until Escape or a quit signal. --script moves
// the pointer along a fixed path (headless only) on the test clock, so every frame is 20 ms
// after the last, and prints the last frame's hash;
// --expect-hash fails unless it matches; --screenshot writes the last frame as a PNG file. Pointer positions
// are printed in frame pixels.
#include "2DLib/Animation2D.h"
#include "2DLib/FilledRect.h"
#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/IniCache.h"
#include "2DLib/Motion2D.h"
#include "2DLib/TextureRegistry.h"
#include "platform/Dialog.h"
#include "platform/DisplayWindow.h"
#include "platform/Image.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr const char* kIniFile = "./scripts/uidemo.ini";

struct Options {
    int frames = -1;
    std::string archives = "uidemo%d.cpr";
    bool script = false;
    std::string expectHash;
    std::string screenshot;
};

bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--frames" && hasValue)
            options->frames = std::atoi(argv[++i]);
        else if (arg == "--archives" && hasValue)
            options->archives = argv[++i];
        else if (arg == "--expect-hash" && hasValue)
            options->expectHash = argv[++i];
        else if (arg == "--screenshot" && hasValue)
            options->screenshot = argv[++i];
        else if (arg == "--script")
            options->script = true;
        else
            return false;
    }
    return true;
}

// FNV-1a over the presented pixels.
uint64_t FrameHash(const kvplat::PresentedFrame& frame) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint32_t pixel : frame.pixels) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (pixel >> (8 * i)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

// Writes the frame as a 32-bit PNG file.
bool WriteScreenshot(const kvplat::PresentedFrame& frame, const char* file) {
    kvplat::VexImage image;
    kvplat::VexInit(&image);
    image.src.pixels = const_cast<uint32_t*>(frame.pixels.data());
    image.src.width = frame.width;
    image.src.height = frame.height;
    image.src.bytesPerPixel = 4;
    image.src.pixelFormat = kvplat::kPixFmtARGB32;
    image.src.pitch = frame.width * 4;
    const bool saved = kvplat::VexSaveBitmap(&image, kvplat::kVexSavePng, file);
    image.src.pixels = nullptr;
    kvplat::VexFree(&image);
    return saved;
}

// The pointer path of --script: inside, on the edges and beyond them (clamped to the frame).
struct Point {
    int32_t x, y;
};
constexpr Point kPath[] = {{100, 100}, {400, 300}, {799, 599}, {900, -40}, {250, 420}};

struct Look {
    uint32_t background;
    uint32_t cross;
    int32_t size;
};

Look ReadLook() {
    Look look{};
    look.background = uint32_t(g_IniCache.GetInt("Demo", "Background", int32_t(0xFF000000), kIniFile));
    look.cross = uint32_t(g_IniCache.GetInt("Demo", "CrossColour", int32_t(0xFFFFFFFF), kIniFile));
    look.size = g_IniCache.GetInt("Demo", "CrossSize", 8, kIniFile);
    return look;
}

constexpr int kRectCount = 2;

// A filled rectangle of a section "FilledRect%d": place, size, fill value, rings and their
// edge words.
void ReadFilledRect(int index, CFilledRect* rect) {
    char section[32];
    std::snprintf(section, sizeof section, "FilledRect%d", index);
    rect->SetPosition(g_IniCache.GetInt(section, "X", 0, kIniFile),
                      g_IniCache.GetInt(section, "Y", 0, kIniFile), 0);
    rect->SetSize(g_IniCache.GetInt(section, "Width", 0, kIniFile),
                  g_IniCache.GetInt(section, "Height", 0, kIniFile), 0);
    rect->SetFill(uint32_t(g_IniCache.GetInt(section, "Fill", int32_t(kFillTexture0), kIniFile)));
    rect->SetBorderWidth(g_IniCache.GetInt(section, "Rings", 1, kIniFile));
    for (int ring = 0; ring < 3; ++ring) {
        char key[16];
        std::snprintf(key, sizeof key, "Edges%d", ring);
        rect->SetEdgeColour(ring,
                            uint16_t(g_IniCache.GetInt(section, key, rect->GetEdgeColour(ring), kIniFile)));
    }
}

// The lamp and the path it follows.
struct Lamp {
    C2DAnimation animation;
    C2DMotion motion;
};

constexpr int32_t kLampId = 900;

void DrawFrame(const Look& look, CFilledRect* rects, Lamp* lamp) {
    dod_SetRenderDest(-1);
    dod_SetConstantColor(look.background);
    dod_FillSolidRect(0, 0, g_ScreenWidth, g_ScreenHeight);
    for (int i = 0; i < kRectCount; ++i)
        rects[i].Draw(-1, {0, 0, 0});
    Point3 at{};
    if (lamp->motion.GetPosition(&at))
        lamp->animation.SetPosition(at.x, at.y, 0);
    lamp->animation.Draw(-1, {0, 0, 0});
    dod_SetConstantColor(look.cross);
    DrawScreenLine(g_MouseX - look.size, g_MouseY, g_MouseX + look.size, g_MouseY);
    DrawScreenLine(g_MouseX, g_MouseY - look.size, g_MouseX, g_MouseY + look.size);
    dod_SetConstantColor(0xFFFFFFFFu);
    // Present the whole frame: the offscreen buffer onto the back buffer through the current
    // back buffer's clipper, then to the window.
    dod_ResetClipper();
    dod_AddClipRect_4i(0, 0, g_ScreenWidth, g_ScreenHeight);
    dod_SetRenderSource(-1);
    dod_SetRenderDest(-3);
    dod_Blt_RC(0);
    dod_SetRenderDest(-1);
    dod_SwapBuffer(2);
}

int Fail(const char* text) {
    std::fprintf(stderr, "uidemo: %s\n", text);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: uidemo [--frames N] [--archives PATTERN] [--script] [--expect-hash HEX] "
                             "[--screenshot FILE]\n");
        return 2;
    }
    const bool headless = kvplat::IsHeadless();
    if (options.frames < 0)
        options.frames = headless ? static_cast<int>(std::size(kPath)) : 0;
    if (options.script && !headless)
        return Fail("--script needs KORVALEN_HEADLESS=1");

    if (options.script)
        kvplat::UseTestClock(true, 0);

    // The shell's start-up order.
    if (!ProbeGraphicsConfig(".", g_GraphicsConfig))
        return Fail("Error loading DOD settings.");
    g_GraphicsConfig.fullScreen = false;
    g_GraphicsConfig.width = kWidth;
    g_GraphicsConfig.height = kHeight;
    g_GraphicsConfig.colourDepth = 16;
    if (!StartGraphics(g_GraphicsConfig))
        return Fail("Error initialising DOD.");
    CGameWindow window;
    if (!window.Create(g_GraphicsConfig, kWidth, kHeight, "uidemo")) {
        StopGraphics();
        return Fail("Error setting up the main window.");
    }
    MountArchives(options.archives.c_str());
    for (CClipRegion*& clipper : g_BackBufferClippers)
        clipper = dod_GetRectClipper();
    int result = 0;
    if (!SetDisplayMode(window.GetWindow(), g_GraphicsConfig)) {
        result = Fail("The resolution 800x600x16 could not be initialised.");
    } else {
        dod_SetActiveClipper(g_BackBufferClippers[g_CurrentBackBuffer]);
        const Look look = ReadLook();
        // The fill shades are looked up as the rectangles are made, so they load first.
        if (!g_TextureRegistry.LoadList(kIniFile, 15000) || !g_TextureRegistry.Find(kFillTextureIds[0]) ||
            !g_TextureRegistry.Find(kFillTextureIds[1]))
            result = Fail("the fill textures could not be loaded");
        CFilledRect rects[kRectCount];
        for (int i = 0; i < kRectCount; ++i)
            ReadFilledRect(i, &rects[i]);
        Lamp lamp;
        if (!g_TextureRegistry.LoadList(kIniFile, kLampId) ||
            !lamp.animation.LoadFromIni(kIniFile, kLampId) || !lamp.motion.LoadFromIni(kIniFile, kLampId))
            result = Fail("the lamp could not be loaded");
        lamp.animation.SetRunning(true, true);
        std::printf("uidemo: background %08" PRIX32 ", cross %08" PRIX32 " size %d\n", look.background,
                    look.cross, look.size);
        int32_t lastX = -1;
        int32_t lastY = -1;
        for (int frame = 0; options.frames == 0 || frame < options.frames; ++frame) {
            if (options.script)
                kvplat::InjectPointer(window.GetWindow(), kPath[frame % std::size(kPath)].x,
                                      kPath[frame % std::size(kPath)].y);
            if (!window.PumpMessages() || (KeyStateTable[kvplat::VK_ESCAPE] & 1))
                break;
            StepFrameClock();
            if (g_MouseX != lastX || g_MouseY != lastY) {
                std::printf("pointer %d, %d\n", g_MouseX, g_MouseY);
                lastX = g_MouseX;
                lastY = g_MouseY;
            }
            DrawFrame(look, rects, &lamp);
        }
        kvplat::PresentedFrame presented;
        if (kvplat::ReadPresentedFrame(window.GetWindow(), &presented)) {
            char hash[32];
            std::snprintf(hash, sizeof hash, "%016" PRIx64, FrameHash(presented));
            std::printf("frame hash %s after %" PRIu32 " presents at %" PRIu32
                        " ms; %dx%d, pixel at the pointer %08" PRIX32 "\n",
                        hash, presented.presentCount, FrameClock::Now(), presented.width, presented.height,
                        presented.width > g_MouseX && presented.height > g_MouseY
                            ? presented.Pixel(g_MouseX, g_MouseY)
                            : 0);
            if (!options.screenshot.empty() && !WriteScreenshot(presented, options.screenshot.c_str()))
                result = Fail(("the screenshot could not be written to " + options.screenshot).c_str());
            if (!options.expectHash.empty() && options.expectHash != hash)
                result = Fail(("the frame hash should be " + options.expectHash).c_str());
        } else if (!options.expectHash.empty()) {
            result = Fail("no frame to hash");
        }
    }

    // The shell's shutdown order.
    g_TextureRegistry.Clear();
    UnmountArchives();
    StopGraphics();
    window.Destroy();
    if (GetGraphicsModule())
        result = Fail("the graphics library is still loaded");
    for (const kvplat::DialogRecord& box : kvplat::GetDialogSink()) {
        std::fprintf(stderr, "uidemo: reported: %s\n", box.text.c_str());
        result = 1;
    }
    return result;
}
