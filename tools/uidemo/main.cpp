// uidemo: the 2D layer as the game starts it. It probes the settings, starts the graphics
// library, makes the main window, mounts the archives, makes the back buffers' clippers, opens
// the screen, loads the six fonts and the cursors, in the shell's order; then it runs one screen
// modally through the screen stack's frame step: a backdrop, two filled rectangles, three
// buttons whose look follows hover and press and whose tooltips show after the screen's delay,
// a lamp animation that a motion carries round a loop, and a text block with a centred headline,
// pictures and an initial, under the animated software cursor.
// A key ends the run with the screen's result (the key's code); Ctrl+S writes a screenshot
// into "grabs". At the end it shuts down in the shell's order. Everything it shows comes from
// "scripts/uidemo.ini", which only the demo's archive holds, read through the INI cache.
//
//   uidemo [--frames N] [--archives PATTERN] [--script] [--expect-hash HEX] [--screenshot FILE]
//          [--widgets | --parchment | --gallery]
//
// --frames N ends the run after N frames (0, the default with a display, runs until a key or a
// quit signal). --script plays a fixed run of input (headless only) on the test clock, so every
// frame is 20 ms after the last: hover, a tooltip, a press, Ctrl+S and a closing key; it prints
// the last frame's hash. --expect-hash fails unless it matches; --screenshot writes the last
// frame as a PNG file. --widgets shows the widget screen of "scripts/widgets.ini" instead, with
// the interface sounds on the digital output (its script ends with Escape, and on the null
// device it checks that the clicks' sounds were mixed). --parchment shows a test screen standing
// for the game screen: the message parchment with two answer buttons and a wax seal over a test
// view, then a side menu sliding open and shut with its animated row button, then a message box
// (its script answers the parchment with the second button, 11, and the box with "Abbruch", 2).
// --gallery shows every widget of the 2D layer on one screen ("scripts/gallery.ini"; its script
// ends with Escape).
#include "2DLib/Animation2D.h"
#include "2DLib/FilledRect.h"
#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/Motion2D.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/SoundEffectList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/TextureRegistry.h"
#include "GalleryDemo.h"
#include "GameFolder.h"
#include "MusicDemo.h"
#include "ParchmentDemo.h"
#include "ScriptInput.h"
#include "WidgetDemo.h"
#include "files/IniCache.h"
#include "platform/Dialog.h"
#include "platform/DiskPath.h"
#include "platform/DisplayWindow.h"
#include "platform/Image.h"
#include "platform/InputScript.h"
#include "platform/Sound.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr const char* kIniFile = "./scripts/uidemo.ini";
constexpr const char* kDemoFontsFile = "./scripts/uidemo_fonts.ini";
constexpr int32_t kScreenSection = 1;

struct Options {
    int frames = -1;
    std::string archives = "uidemo%d.cpr";
    bool script = false;
    std::string expectHash;
    std::string screenshot;
    bool widgets = false;
    bool parchment = false;
    bool gallery = false;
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
        else if (arg == "--widgets")
            options->widgets = true;
        else if (arg == "--parchment")
            options->parchment = true;
        else if (arg == "--gallery")
            options->gallery = true;
        else
            return false;
    }
    return true;
}

// A button of the demo: a coloured box whose colour follows the display state, with a tooltip.
class CDemoButton : public CDrawable {
public:
    CDemoButton() : CDrawable("CDemoButton") {}
    std::string GetClassName() const override { return "CDemoButton"; }
    // Section "DemoButton<n>" of the file.
    bool LoadFromIni(const char* file, int32_t section) override {
        char name[32];
        std::snprintf(name, sizeof name, "DemoButton%d", section);
        SetLayoutPos(g_IniCache.GetInt(name, "X", 0, file), g_IniCache.GetInt(name, "Y", 0, file));
        SetSize(g_IniCache.GetInt(name, "Width", 0, file), g_IniCache.GetInt(name, "Height", 0, file), 1);
        SetPosition(0, 0, 0);
        m_colours[kStateDisabled] = 0xFF606060u;
        m_colours[kStateNeutral] = uint32_t(g_IniCache.GetInt(name, "Neutral", int32_t(0xFF808080u), file));
        m_colours[kStateHover] = uint32_t(g_IniCache.GetInt(name, "Hover", int32_t(0xFFA0A0A0u), file));
        m_colours[kStatePressed] = uint32_t(g_IniCache.GetInt(name, "Pressed", int32_t(0xFFC0C0C0u), file));
        char text[256];
        g_IniCache.GetString(name, "Tooltip", "", text, sizeof text, file);
        m_tooltip = text;
        SetIniIndex(section);
        return true;
    }
    bool SaveToIni(const char*, int32_t) override { return false; }
    bool SetState(int32_t state) override {
        if (state != m_state)
            Invalidate();
        return CDrawable::SetState(state);
    }
    void GetCurrentTooltipText(std::string* text) const override { *text = m_tooltip; }
    void Draw(intptr_t target, Point3 origin) override {
        if (!m_shown)
            return;
        const intptr_t oldTarget = dod_SetRenderDest(target);
        const uint32_t oldColour = dod_SetConstantColor(m_colours[m_state & 3]);
        const int32_t x = origin.x + m_position.x;
        const int32_t y = origin.y + m_position.y;
        dod_FillSolidRect(x, y, GetWidth(), GetHeight());
        dod_SetConstantColor(0xFF000000u);
        DrawScreenLine(x, y + GetHeight() - 1, x + GetWidth() - 1, y + GetHeight() - 1);
        DrawScreenLine(x + GetWidth() - 1, y, x + GetWidth() - 1, y + GetHeight() - 1);
        dod_SetConstantColor(oldColour);
        dod_SetRenderDest(oldTarget);
    }

private:
    uint32_t m_colours[4] = {};
    std::string m_tooltip;
};

// A block of running text with codes: a centred headline, a line with pictures and a letter with
// an initial. Section "TextBlock": place, width, colour and the text ("\n" in it breaks lines).
class CDemoText : public CDrawable {
public:
    CDemoText() : CDrawable("CDemoText") {}
    std::string GetClassName() const override { return "CDemoText"; }
    bool LoadFromIni(const char* file, int32_t) override {
        const char* name = "TextBlock";
        SetLayoutPos(g_IniCache.GetInt(name, "X", 0, file), g_IniCache.GetInt(name, "Y", 0, file));
        SetPosition(0, 0, 0);
        m_colour = uint32_t(g_IniCache.GetInt(name, "Colour", int32_t(0xFFFFFFFFu), file));
        std::string text(4096, '\0');
        text.resize(size_t(g_IniCache.GetString(name, "Text", "", text.data(), int(text.size()), file)));
        for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at))
            text.replace(at, 2, "\n");
        m_text = text;
        // The block's height is its laid-out text's.
        const int32_t width = g_IniCache.GetInt(name, "Width", 0, file);
        CTextLayout layout;
        layout.Layout(m_text.c_str(), width, 0);
        SetSize(width, layout.GetTotalHeight(), 1);
        m_enabled = false;
        return !m_text.empty();
    }
    bool SaveToIni(const char*, int32_t) override { return false; }
    void Draw(intptr_t target, Point3 origin) override {
        if (!m_shown)
            return;
        const intptr_t oldTarget = dod_SetRenderDest(target);
        const uint32_t oldColour = dod_GetConstantColor();
        m_block.Draw(m_text.c_str(), origin.x + m_position.x, origin.y + m_position.y, GetWidth(), m_colour);
        dod_SetConstantColor(oldColour);
        dod_SetRenderDest(oldTarget);
    }

private:
    CTextBlock m_block;
    std::string m_text;
    uint32_t m_colour = 0;
};

constexpr int kRectCount = 2;
constexpr int kButtonCount = 3;
constexpr int32_t kLampId = 900;
constexpr int32_t kTextPicturesId = 32000;
constexpr uint32_t kInitialsCollection = 0;

// A filled rectangle of a section "FilledRect%d": place, size, fill value, rings and their
// edge words.
void ReadFilledRect(int index, CFilledRect* rect) {
    char section[32];
    std::snprintf(section, sizeof section, "FilledRect%d", index);
    rect->SetLayoutPos(g_IniCache.GetInt(section, "X", 0, kIniFile),
                       g_IniCache.GetInt(section, "Y", 0, kIniFile));
    rect->SetPosition(0, 0, 0);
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

// Hover the first button and rest there past the tooltip delay, press and release the second,
// Ctrl+S, then rest on the third button and end with Return.
constexpr ScriptFrame kScript[] = {
    {1, ScriptFrame::Pointer, 60, 60},
    {3, ScriptFrame::Pointer, 200, 320},
    {30, ScriptFrame::Pointer, 400, 320},
    {32, ScriptFrame::ButtonDown, 0, 0},
    {34, ScriptFrame::ButtonUp, 0, 0},
    {36, ScriptFrame::KeyDown, kvplat::VK_CONTROL, 0},
    {37, ScriptFrame::KeyDown, 'S', 0},
    {38, ScriptFrame::KeyUp, 'S', 0},
    {39, ScriptFrame::KeyUp, kvplat::VK_CONTROL, 0},
    {40, ScriptFrame::Pointer, 600, 330},
    {70, ScriptFrame::KeyDown, kvplat::VK_RETURN, 0},
};

class CDemoScreen : public CScreen {
public:
    CDemoScreen(kvplat::DisplayWindow* window, const Options& options)
        : m_window(window), m_options(options) {}

    bool Build() {
        if (!LoadFromIni(kIniFile, kScreenSection))
            return false;
        m_backdrop.SetBorderWidth(0);
        m_backdrop.SetFill(uint32_t(g_IniCache.GetInt("Demo", "Background", int32_t(0xFF000000), kIniFile)));
        m_backdrop.SetSize(GetWidth(), GetHeight(), 1);
        m_backdrop.SetPosition(0, 0, 0);
        AddChildXYZ(&m_backdrop, 0, 0, 0);
        for (int i = 0; i < kRectCount; ++i) {
            ReadFilledRect(i, &m_rects[i]);
            AddChild(&m_rects[i]);
        }
        for (int i = 0; i < kButtonCount; ++i) {
            m_buttons[i].LoadFromIni(kIniFile, i);
            AddChild(&m_buttons[i]);
        }
        if (!g_TextureRegistry.LoadList(kIniFile, kLampId) || !m_lamp.LoadFromIni(kIniFile, kLampId) ||
            !m_motion.LoadFromIni(kIniFile, kLampId))
            return false;
        m_lamp.SetRunning(true, true);
        AddChildXYZ(&m_lamp, 0, 0, 0);
        // The text block's picture and initials load before its layout is measured.
        if (!g_TextureRegistry.LoadList(kIniFile, kTextPicturesId) ||
            !g_DecoLetters.LoadFromIni(kIniFile, kInitialsCollection) || !m_text.LoadFromIni(kIniFile, 0))
            return false;
        AddChild(&m_text);
        return true;
    }

    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override {
        CScreen::OnKey(key, repeat, flags);
        const bool modifier = key == kvplat::VK_CONTROL || key == kvplat::VK_SHIFT || key == kvplat::VK_MENU;
        const bool screenshot = key == 'S' && (KeyStateTable[kvplat::VK_CONTROL] & 2) != 0;
        if (!modifier && !screenshot)
            m_result = int32_t(key);
    }

    int32_t Update() override {
        ++m_frame;
        MoveLamp();
        if (m_options.script)
            PlayScript();
        if (m_result == -1 && m_options.frames > 0 && m_frame >= m_options.frames)
            m_result = 0;
        return m_result;
    }

    int32_t Frames() const { return m_frame; }

private:
    // The lamp follows its motion: its old and new areas are redrawn.
    void MoveLamp() {
        Point3 at{};
        Point3 now{};
        m_lamp.GetPosition(&now);
        if (!m_motion.GetPosition(&at) || (at.x == now.x && at.y == now.y))
            return;
        m_lamp.Invalidate();
        g_ScreenList.InvalidateDrawable({GetX(), GetY(), 0}, &m_lamp);
        m_lamp.SetPosition(at.x, at.y, 0);
        m_lamp.Invalidate();
    }

    void PlayScript() { PlayScriptFrame(m_window, kScript, m_frame); }

    kvplat::DisplayWindow* m_window;
    const Options& m_options;
    CFilledRect m_backdrop;
    CFilledRect m_rects[kRectCount];
    CDemoButton m_buttons[kButtonCount];
    C2DAnimation m_lamp;
    C2DMotion m_motion;
    CDemoText m_text;
    int32_t m_frame = 0;
    int32_t m_result = -1;
};

int Fail(const char* text) {
    std::fprintf(stderr, "uidemo: %s\n", text);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--game") == 0)
        return RunGameFolder(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--music") == 0)
        return RunMusicDemo(argc, argv);
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: uidemo [--frames N] [--archives PATTERN] [--script] [--expect-hash HEX] "
                             "[--screenshot FILE] [--widgets | --parchment | --gallery]\n");
        return 2;
    }
    const bool headless = kvplat::IsHeadless();
    if (options.frames < 0)
        options.frames = headless && !options.script ? 5 : 0;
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
        // Fonts without a fonts file are blank ones of their default size: the tooltips then
        // show their boxes only. The demo's fonts have a file of their own: the game's
        // "./scripts/fonts.ini" lies on the disk beside it and would be read first.
        if (!LoadGlobalFonts(kDemoFontsFile))
            std::printf("uidemo: the fonts did not load; texts are blank\n");
        if (!g_ScreenList.LoadCursors(kIniFile, kCursorListId))
            result = Fail("Error loading standard settings.");
        g_IniCache.EnableCache(true);
        if (C2DAnimation* pointer = g_ScreenList.GetCursor(0))
            pointer->SetRunning(true, true);

        // The widget screen's buttons sound through the list, which reads the archives.
        if (options.widgets && !StartInterfaceSounds(g_GraphicsConfig))
            std::printf("uidemo: no sound output opened; the buttons are silent\n");
        const bool capture = options.widgets && g_DigitalDriver && kvplat::SndIsNullDevice(g_DigitalDriver);
        if (capture)
            kvplat::SndCaptureOutput(g_DigitalDriver, true);
        CDemoScreen screen(window.GetWindow(), options);
        CWidgetDemoScreen widgets(window.GetWindow(), options.script, options.frames);
        CParchmentDemoScreen parchment(window.GetWindow(), options.script, options.frames);
        CGalleryScreen gallery(window.GetWindow(), options.script, options.frames);
        CScreen& shown = options.widgets     ? static_cast<CScreen&>(widgets)
                         : options.parchment ? static_cast<CScreen&>(parchment)
                         : options.gallery   ? static_cast<CScreen&>(gallery)
                                             : screen;
        const bool built = result == 0 && (options.widgets     ? widgets.Build()
                                           : options.parchment ? parchment.Build()
                                           : options.gallery   ? gallery.Build()
                                                               : screen.Build());
        if (result == 0 && !built)
            result = Fail("the demo screen could not be built");
        // The scripted Ctrl+S must write the first screenshot afresh.
        const std::string grab = kvplat::ResolveDiskPath("grabs/Grab_0000.bmp");
        if (options.script && !options.widgets && !options.parchment && !options.gallery)
            std::filesystem::remove(grab);
        if (result == 0) {
            const int32_t ended = shown.RunModal();
            std::printf("uidemo: the screen ended with %d after %d frames at %" PRIu32 " ms\n", ended,
                        options.widgets     ? widgets.Frames()
                        : options.parchment ? parchment.Frames()
                        : options.gallery   ? gallery.Frames()
                                            : screen.Frames(),
                        FrameClock::Now());
            const bool scripted = options.script && options.frames == 0;
            if (options.parchment) {
                if (scripted && parchment.Answer() != 11)
                    result = Fail("the parchment's callback should receive 11");
                if (scripted && parchment.BoxResult() != 2)
                    result = Fail("the message box should return 2 for \"Abbruch\"");
            } else if (options.gallery) {
                std::printf("uidemo: %s\n", gallery.Summary().c_str());
                if (scripted && ended != int32_t(kvplat::VK_ESCAPE))
                    result = Fail("the scripted run should end with Escape");
            } else if (options.widgets) {
                std::printf("uidemo: %s\n", widgets.Summary().c_str());
                if (scripted && ended != int32_t(kvplat::VK_ESCAPE))
                    result = Fail("the scripted run should end with Escape");
            } else {
                if (scripted && ended != int32_t(kvplat::VK_RETURN))
                    result = Fail("the scripted run should end with Return");
                if (scripted && !std::filesystem::exists(grab))
                    result = Fail("Ctrl+S wrote no grabs/Grab_0000.bmp");
            }
            if (capture) {
                const std::vector<uint8_t> mixed = kvplat::SndTakeCapturedOutput(g_DigitalDriver);
                const size_t sounding =
                    size_t(std::count_if(mixed.begin(), mixed.end(), [](uint8_t b) { return b != 0; }));
                std::printf("uidemo: the null device mixed %zu bytes of interface sound, %zu not silent\n",
                            mixed.size(), sounding);
                if (scripted && sounding == 0)
                    result = Fail("the clicks played no interface sound");
            }
            kvplat::PresentedFrame presented;
            if (kvplat::ReadPresentedFrame(window.GetWindow(), &presented)) {
                char hash[32];
                std::snprintf(hash, sizeof hash, "%016" PRIx64, kvplat::FrameHash(presented));
                std::printf("frame hash %s after %" PRIu32 " presents; %dx%d\n", hash, presented.presentCount,
                            presented.width, presented.height);
                if (!options.screenshot.empty() &&
                    !kvplat::WriteFramePng(presented, options.screenshot.c_str()))
                    result = Fail(("the screenshot could not be written to " + options.screenshot).c_str());
                if (!options.expectHash.empty() && options.expectHash != hash)
                    result = Fail(("the frame hash should be " + options.expectHash).c_str());
            } else if (!options.expectHash.empty()) {
                result = Fail("no frame to hash");
            }
        }
    }

    // The shell's shutdown order.
    StopInterfaceSounds();
    g_IniCache.EnableCache(false);
    FreeGlobalFonts();
    g_DecoLetters.Clear();
    g_ScreenList.Clear();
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
