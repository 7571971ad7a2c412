/*
 * Starts the shell on a game folder, shows one screen with the fonts and default objects, and
 * shuts down again, turning failures into a non-zero exit code. RunGameFolder reads the arguments,
 * starts the graphics and creates the window, then calls Run for everything that needs them. Run
 * loads the fonts before it builds CSheetScreen, because the layout is measured from them. The
 * screen's Update counts frames, moves the pointer and takes the font picture at fixed frames, and
 * a result other than -1 ends it. Run then hashes the last presented frame and takes the cursor
 * picture while the window still exists.
 */
#include "GameFolder.h"

#include "2DLib/Animation2D.h"
#include "2DLib/FilledRect.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/Motion2D.h"
#include "2DLib/SGLFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "2DLib/Timer2D.h"
#include "files/IniCache.h"
#include "platform/Dialog.h"
#include "platform/DisplayWindow.h"
#include "platform/InputScript.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr const char* kArchivePattern = "kvarch%d_eng_demo.cpr";
constexpr const char* kDefaultIni = "./scripts/default.ini";
constexpr int32_t kSheetLeft = 36;
// 800 - 36 - 12 leaves 752 pixels for the characters; the left margin holds the font numbers.
constexpr int32_t kSheetWidth = kWidth - kSheetLeft - 12;

// Where the scripted pointer rests: clear of the text for the font sheet, then over the panel.
constexpr int32_t kSheetShotFrame = 6;
// Leaves several frames after the pointer has moved to the panel, so that the last one presented
// shows it there.
constexpr int32_t kLastFrame = 12;
constexpr int32_t kRestX = 772, kRestY = 500;
constexpr int32_t kPanelX = 80, kPanelY = 520;

// Always returns 1, so a caller can report and leave in one statement.
int Fail(const std::string& text) {
    std::fprintf(stderr, "uidemo: %s\n", text.c_str());
    return 1;
}

// The fonts' character set cut into lines no wider than the sheet, in the font's own widths.
std::vector<std::string> SheetLines(const CSGLFont& font) {
    // Starts with one empty line, so that back() is valid from the first character on.
    std::vector<std::string> lines(1);
    for (int32_t i = 0; i < kFontCharacterCount; ++i) {
        const std::string longer = lines.back() + kFontCharacterSet[i];
        // If the longer text measures 756, over the 752 allowed, the character opens the next
        // line. The test for an empty line lets a character wider than the sheet stand alone
        // instead of leaving a blank line before it.
        if (!lines.back().empty() && font.GetTextWidth(longer.c_str()) > kSheetWidth)
            lines.emplace_back(1, kFontCharacterSet[i]);
        else
            lines.back() = longer;
    }
    return lines;
}

// All six fonts, each with its number and its 118 characters, drawn with CSGLFont::DrawText.
class CFontSheet : public CDrawable {
public:
    CFontSheet() : CDrawable("CFontSheet") {}
    std::string GetClassName() const override { return "CFontSheet"; }
    // The sheet has no settings of its own, so loading and saving both report failure.
    bool LoadFromIni(const char*, int32_t) override { return false; }
    bool SaveToIni(const char*, int32_t) override { return false; }
    // The sheet's height for the loaded fonts.
    int32_t Measure() const {
        // Must add up the same steps as Draw, one font height a line and 6 after each font: two
        // lines of height 10 take 26. A change to the spacing there belongs here too.
        int32_t height = 0;
        for (const CSGLFont& font : g_Fonts)
            height += int32_t(SheetLines(font).size()) * font.GetHeight() + 6;
        return height;
    }
    void Draw(intptr_t target, Point3 origin) override {
        if (!m_shown)
            return;
        // The constant colour is shared by all drawing, so the old one is put back at the end;
        // otherwise later drawables would take on the sheet's white.
        const uint32_t oldColour = dod_GetConstantColor();
        const int32_t x = origin.x + m_position.x;
        int32_t y = origin.y + m_position.y;
        for (int32_t i = 0; i < kFontCount; ++i) {
            const CSGLFont& font = g_Fonts[i];
            dod_SetConstantColor(0xFFE8C870u);
            // Font 4 writes the number of every font, so the numbers look alike. With the sheet at
            // x 36 they stand at x 12.
            g_Fonts[4].DrawText(target, x - kSheetLeft + 12, y, std::to_string(i).c_str(), 1);
            dod_SetConstantColor(0xFFFFFFFFu);
            for (const std::string& line : SheetLines(font)) {
                font.DrawText(target, x, y, line.c_str(), 1);
                y += font.GetHeight();
            }
            y += 6;
        }
        dod_SetConstantColor(oldColour);
    }
};

class CSheetScreen : public CScreen {
public:
    CSheetScreen(kvplat::DisplayWindow* window, bool script, int32_t frames, const std::string& shots)
        : m_window(window), m_script(script), m_frames(frames), m_shots(shots) {}

    // Every object comes from the game folder: the screen's defaults, the filled rectangle's two
    // shades, the default panel, timer and motion of "./scripts/default.ini".
    bool Build() {
        LoadFromIni(kDefaultIni, 0);
        m_backdrop.SetBorderWidth(0);
        m_backdrop.SetFill(0xFF46566Au);
        m_backdrop.SetSize(GetWidth(), GetHeight(), 1);
        AddChildXYZ(&m_backdrop, 0, 0, 0);
        m_sheet.SetSize(kSheetWidth, m_sheet.Measure(), 1);
        AddChildXYZ(&m_sheet, kSheetLeft, 8, 0);
        // The shades fill what the sheet leaves free. A sheet 300 high puts their top at 316 and
        // makes them 188 high; whatever the sheet's height, they end at 504, above the panel's
        // base position.
        const int32_t shadesTop = 8 + m_sheet.GetHeight() + 8;
        const uint32_t fills[2] = {kFillTexture0, kFillTexture1};
        for (int i = 0; i < 2; ++i) {
            m_shades[i].SetFill(fills[i]);
            m_shades[i].SetBorderWidth(2);
            m_shades[i].SetEdgeColour(0, 0x2121);
            m_shades[i].SetEdgeColour(1, 0x3333);
            m_shades[i].SetSize(300, kHeight - shadesTop - 96, 1);
            // The two stand at x 60 and 440, each 300 wide, which leaves a gap of 80 between them.
            AddChildXYZ(&m_shades[i], 60 + i * 380, shadesTop, 0);
        }
        if (!m_panel.LoadFromIni(kDefaultIni, 0) || !m_motion.LoadFromIni(kDefaultIni, 0))
            return false;
        Point3 at{};
        if (!m_motion.GetPosition(&at))
            return false;
        // The motion's position shifts the panel from its base at (60, 510): a position of (5, 3)
        // puts it at (65, 513). With no shift the scripted pointer at (80, 520) is 20 right of and
        // 10 below its corner.
        AddChildXYZ(&m_panel, kPanelX - 20 + at.x, kPanelY - 10 + at.y, 0);
        return true;
    }

    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override {
        CScreen::OnKey(key, repeat, flags);
        // Control, Shift or Alt pressed alone leaves the screen open.
        if (key != kvplat::VK_CONTROL && key != kvplat::VK_SHIFT && key != kvplat::VK_MENU)
            m_result = 0;
    }

    int32_t Update() override {
        ++m_frame;
        if (m_script) {
            if (m_frame == 1)
                kvplat::InjectPointer(m_window, kRestX, kRestY);
            // The frame before this one shows the sheet with the pointer at rest.
            if (m_frame == kSheetShotFrame) {
                // The picture is taken before the pointer moves on, so that the cursor does not
                // cover the text.
                if (!Shoot("fonts.png"))
                    m_result = 1;
                kvplat::InjectPointer(m_window, kPanelX, kPanelY);
            }
            if (m_frame >= kLastFrame && m_result == -1)
                m_result = 0;
        }
        // If --frames 6 falls together with a failed font picture, m_result is already 1 here; the
        // test for -1 keeps the limit from turning that into a success.
        if (m_frames > 0 && m_frame >= m_frames && m_result == -1)
            m_result = 0;
        return m_result;
    }

    bool Shoot(const char* name) const {
        // Without --shots there is nothing to write, which counts as success.
        if (m_shots.empty())
            return true;
        kvplat::PresentedFrame frame;
        const std::string file = m_shots + "/" + name;
        return kvplat::ReadPresentedFrame(m_window, &frame) && kvplat::WriteFramePng(frame, file.c_str());
    }

    int32_t Frames() const { return m_frame; }

private:
    kvplat::DisplayWindow* m_window;
    bool m_script;
    int32_t m_frames;
    std::string m_shots;
    CFilledRect m_backdrop;
    CFontSheet m_sheet;
    CFilledRect m_shades[2];
    C2DAnimation m_panel;
    C2DMotion m_motion;
    int32_t m_frame = 0;
    int32_t m_result = -1;
};

// The shell's start-up on the game folder, its screen, then the shell's shutdown.
int Run(CGameWindow& window, bool script, int32_t frames, const std::string& shots) {
    MountArchives(kArchivePattern);
    if (!GetArchiveContainer())
        std::printf("uidemo: no data archive; files are read from the folder\n");
    // The loop variable is a reference to the pointer, so the assignment fills the array itself
    // and not a copy.
    for (CClipRegion*& clipper : g_BackBufferClippers)
        clipper = dod_GetRectClipper();
    if (!SetDisplayMode(window.GetWindow(), g_GraphicsConfig))
        return Fail("The resolution (800x600x16) could not be initialised.");
    dod_SetActiveClipper(g_BackBufferClippers[g_CurrentBackBuffer]);
    // The shell tests only the last font; here every font must load, as a failed one would stay a
    // blank font without a word.
    LoadGlobalFonts(kFontsIniFile);
    for (int32_t i = 0; i < kFontCount; ++i)
        if (!g_Fonts[i].IsLoaded() || !g_Fonts[i].GetHandle())
            return Fail("Error loading font. (font " + std::to_string(i) + ")");
    if (!g_ScreenList.LoadCursors(kDefaultIni, kCursorListId))
        return Fail("Error loading standard settings.");
    // Switched off again by RunGameFolder's shutdown, which also runs after the failed returns
    // above.
    g_IniCache.EnableCache(true);

    CSheetScreen screen(window.GetWindow(), script, frames, shots);
    if (!screen.Build())
        return Fail("the default panel, timer or motion of " + std::string(kDefaultIni) + " did not load");
    const int32_t ended = screen.RunModal();
    std::printf("uidemo: the game folder's screen ended with %d after %d frames\n", ended, screen.Frames());
    // A key, the script's end and the frame limit all give 0; the screen sets 1 only for a failed
    // picture.
    if (ended != 0)
        return Fail("the font sheet could not be written");
    kvplat::PresentedFrame presented;
    if (!kvplat::ReadPresentedFrame(window.GetWindow(), &presented))
        return Fail("no frame was presented");
    std::printf("frame hash %016" PRIx64 " after %" PRIu32 " presents\n", kvplat::FrameHash(presented),
                presented.presentCount);
    if (!screen.Shoot("cursor.png"))
        return Fail("the cursor picture could not be written");
    return 0;
}

}  // namespace

int RunGameFolder(int argc, char** argv) {
    int32_t frames = 0;
    std::string shots;
    // Starts at 2, as argv[1] is the --game switch itself.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option without its value fails this test and ends in the usage text.
        if (arg == "--frames" && i + 1 < argc) {
            // Text that is no number gives 0, which means no frame limit.
            frames = std::atoi(argv[++i]);
        } else if (arg == "--shots" && i + 1 < argc) {
            shots = argv[++i];
        } else {
            std::fprintf(stderr, "usage: uidemo --game [--frames N] [--shots DIR]\n");
            return 2;
        }
    }
    const bool script = kvplat::IsHeadless();
    // Switched on before the start-up, so that everything from there on runs on the test clock.
    if (script)
        kvplat::UseTestClock(true, 0);

    // The shell's start-up order: settings, library, window; then (in Run) the archives, the
    // display mode, the fonts and the default objects.
    if (!ProbeGraphicsConfig(".", g_GraphicsConfig))
        return Fail("Error loading DOD settings.");
    g_GraphicsConfig.fullScreen = true;  // gl.cfg's forcewindow keeps a desktop run in a window
    g_GraphicsConfig.width = kWidth;
    g_GraphicsConfig.height = kHeight;
    g_GraphicsConfig.colourDepth = 16;
    if (!StartGraphics(g_GraphicsConfig))
        return Fail("Error initialising DOD.");
    // The failures above return at once. From here on no path returns early, so the shutdown below
    // runs whether the window, Run or neither failed.
    CGameWindow window;
    int result = window.Create(g_GraphicsConfig, kWidth, kHeight, "uidemo: the game folder")
                     ? Run(window, script, frames, shots)
                     : Fail("Error setting up the main window.");

    // The shell's shutdown order.
    g_IniCache.EnableCache(false);
    // The screen was local to Run, so its drawables are gone before the fonts and textures they
    // use are released.
    FreeGlobalFonts();
    g_ScreenList.Clear();
    g_TextureRegistry.Clear();
    UnmountArchives();
    StopGraphics();
    window.Destroy();
    if (GetGraphicsModule())
        result = Fail("the graphics library is still loaded");
    // Each recorded box is printed and sets the result to 1, even if the run itself went well.
    for (const kvplat::DialogRecord& box : kvplat::GetDialogSink())
        result = Fail("reported: " + box.text);
    return result;
}
