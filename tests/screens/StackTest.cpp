// The screen stack and its frame step: the stack's edges, quitting, mouse messages around a
// push, screenshots, removal in full-redraw mode, system keys, the cursor's hot spot, and
// frames drawn through dirty rectangles against whole redraws.
#include "StackFixture.h"

#include "2DLib/FilledRect.h"
#include "common/FrameClock.h"

#include <cinttypes>
#include <filesystem>
#include <memory>

namespace {

using ScreenStackTest = StackTest;

// The 64-bit FNV-1a hash over the four bytes of each pixel. Shifting out the lowest byte first
// gives the same result on machines of either byte order.
uint64_t FrameHash(const kvplat::PresentedFrame& frame) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint32_t pixel : frame.pixels)
        for (int i = 0; i < 4; ++i) {
            hash ^= (pixel >> (8 * i)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    return hash;
}

// A whole-screen backdrop of one colour.
struct Backdrop : CFilledRect {
    // Without a border the fill reaches the edges, so a pixel at the rim has the plain colour too.
    explicit Backdrop(uint32_t colour, int32_t width = 800, int32_t height = 600) {
        SetBorderWidth(0);
        SetFill(colour);
        SetSize(width, height, 1);
    }
};

TEST_F(ScreenStackTest, AnEmptyStackAnswersMinusTwoAndStillPresents) {
    // Counted from here because frames may have been presented before. Two steps must add two,
    // even with no screen to draw.
    const uint32_t before = Frame().presentCount;
    EXPECT_EQ(g_ScreenList.Step(), -2);
    EXPECT_EQ(g_ScreenList.Step(), -2);
    EXPECT_EQ(Frame().presentCount, before + 2);
}

TEST_F(ScreenStackTest, AQuitMessageEndsThisAndEveryLaterStepWithoutUpdates) {
    CProbeScreen screen;
    screen.Place(0, 0, 800, 600);
    screen.Show();
    EXPECT_EQ(g_ScreenList.Step(), -1);
    // Taken after one normal step, so the later comparison shows that the quit stops ticks and
    // updates altogether.
    const int32_t ticks = screen.ticks;
    const int32_t updates = screen.updates;
    const uint32_t presents = Frame().presentCount;

    kvplat::InjectQuit();
    EXPECT_EQ(g_ScreenList.Step(), -2);
    EXPECT_TRUE(g_QuitRequested);
    EXPECT_EQ(g_ScreenList.Step(), -2);
    EXPECT_EQ(screen.RunModal(), -2);  // a modal run after the quit ends at once

    EXPECT_EQ(screen.ticks, ticks);
    EXPECT_EQ(screen.updates, updates);
    // Frames are still presented after the quit: two steps and the one made by RunModal add three.
    EXPECT_EQ(Frame().presentCount, presents + 3);
    screen.Hide();
}

TEST_F(ScreenStackTest, AModalRunEndsWithTheFirstResultOtherThanMinusOne) {
    struct Counting : CProbeScreen {
        // Answers -1 twice and 5 on the third call, so the run must take three updates and return
        // 5.
        int32_t Update() override { return ++updates == 3 ? 5 : -1; }
    } screen;
    screen.Place(0, 0, 800, 600);
    EXPECT_EQ(screen.RunModal(), 5);
    EXPECT_EQ(screen.updates, 3);
    // The modal run takes its screen off the stack again when it ends.
    EXPECT_EQ(g_ScreenList.GetTopScreen(), nullptr);
}

TEST_F(ScreenStackTest, AClickQueuedBeforeAPushIsDroppedAndOneAfterItArrives) {
    CProbeScreen screen;
    screen.Place(0, 0, 800, 600);
    CProbe probe(800, 600, 0xFF0000FFu);
    screen.AddChildXYZ(&probe, 0, 0, 0);
    // Queued while the stack is still empty; the Show below must drop the press and the release.
    Pointer(50, 50);
    Button(true);
    Button(false);
    screen.Show();
    g_ScreenList.Step();
    // The second step makes sure the click was dropped and not just delayed by a frame.
    g_ScreenList.Step();
    EXPECT_TRUE(probe.buttonDowns.empty());
    EXPECT_TRUE(probe.buttonUps.empty());

    // Press and release get a step of their own here. The pointer was not moved again, but the
    // probe covers the whole screen, so the click lands on it wherever the pointer is.
    Button(true);
    g_ScreenList.Step();
    Button(false);
    g_ScreenList.Step();
    EXPECT_EQ(probe.buttonDowns, std::vector<int32_t>{1});
    EXPECT_EQ(probe.buttonUps, std::vector<int32_t>{kMouseLeftReleased});
    screen.Hide();
}

TEST_F(ScreenStackTest, CtrlAndSWriteOneScreenshotAndTheClockRunsOnEvenly) {
    const std::filesystem::path oldFolder = std::filesystem::current_path();
    // Automatic screenshots go to a folder below the working one, so the test's own folder is made
    // current to keep them out of the way.
    std::filesystem::current_path(m_folder.Path());
    kvplat::InjectKey(Window(), kvplat::VK_CONTROL, true);
    kvplat::InjectKey(Window(), 'S', true);
    const uint32_t clock = FrameClock::Now();
    g_ScreenList.Step();
    g_ScreenList.Step();  // both keys still held: no second picture
    const uint32_t after = FrameClock::Now();
    // The working folder belongs to the whole process, so it is put back before the checks.
    std::filesystem::current_path(oldFolder);

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path("grabs")))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path("grabs/Grab_0000.bmp")));
    EXPECT_EQ(after - clock, 40u) << "the test clock: 20 ms a frame, the picture took no frame time";
    // The entry is back to 0 although no release was sent, so S held down does not count as a new
    // press.
    EXPECT_EQ(KeyStateTable['S'], 0);
}

TEST_F(ScreenStackTest, RemovingAScreenDeactivatesItOnlyInDirtyRectangleMode) {
    for (const bool fullRedraw : {false, true}) {
        SCOPED_TRACE(fullRedraw ? "full redraw" : "dirty rectangles");
        g_GraphicsConfig.forceRedraw = fullRedraw;
        CProbeScreen lower, upper;
        lower.Place(0, 0, 800, 600);
        upper.Place(100, 100, 200, 200);
        lower.Show();
        upper.Show();
        // Showing the second screen may count too, so the count is taken after both Show calls and
        // the difference belongs to Remove alone.
        const int32_t before = upper.deactivations;
        EXPECT_EQ(g_ScreenList.Remove(&upper), &upper);
        EXPECT_EQ(upper.deactivations - before, fullRedraw ? 0 : 1);
        // The screen is no longer on the stack, so a second removal answers null.
        EXPECT_EQ(g_ScreenList.Remove(&upper), nullptr);
        EXPECT_EQ(g_ScreenList.GetTopScreen(), &lower);
        lower.Hide();
    }
}

TEST_F(ScreenStackTest, ARemovedChildOfACentredScreenIsRedrawnWhereItWas) {
    Stop();
    Start(1024, 768);
    CProbeScreen screen;
    screen.Place(112, 84, 800, 600);
    Backdrop backdrop(0xFF404040u);
    CProbe probe(50, 50, 0xFF0000FFu);
    screen.AddChild(&backdrop);
    screen.AddChildXYZ(&probe, 10, 10, 0);
    screen.Show();
    g_ScreenList.Step();
    // The probe's corner is at 112 + 10 = 122, so it covers x 122 to 171, and 142 lies inside.
    ASSERT_EQ(Frame().Pixel(112 + 30, 84 + 30), 0xFF0000FFu);
    screen.RemoveChild(&probe);
    g_ScreenList.Step();
    // The area to redraw must include the screen's own corner. Counted from 0 it would cover x 10
    // to 59, miss this pixel and leave the probe's blue standing.
    EXPECT_EQ(Frame().Pixel(112 + 30, 84 + 30), 0xFF404040u);
    screen.Hide();
}

TEST_F(ScreenStackTest, F10ReachesTheTopScreenWhenReleasedNotWhenPressed) {
    CProbeScreen screen;
    screen.Place(0, 0, 800, 600);
    screen.Show();
    kvplat::InjectKey(Window(), kvplat::VK_F10, true);
    g_ScreenList.Step();
    // The press alone must deliver nothing; the release then delivers the key once.
    EXPECT_TRUE(screen.keys.empty());
    kvplat::InjectKey(Window(), kvplat::VK_F10, false);
    g_ScreenList.Step();
    EXPECT_EQ(screen.keys, std::vector<uint32_t>{kvplat::VK_F10});
    screen.Hide();
}

TEST_F(ScreenStackTest, TheCursorIsDrawnAtThePointerLessItsHotSpot) {
    // One 6 x 6 part of a texture that is not registered: a bevelled frame, light along the top
    // and left, black along the bottom and right.
    m_folder.Write("cursor.ini", "[ANIM15000]\nCount=1\nFrameCount0=1\nFrame0=777 0 0 0 0 6 6 0\n"
                                 "TimerCount=1\nTimerIDs=0\n");
    C2DAnimation cursor;
    ASSERT_TRUE(cursor.LoadFromIni(m_folder.Path("cursor.ini").c_str(), 15000));
    g_ScreenList.SetCursor(0, &cursor);
    // The hot spot is the point in the picture that sits on the pointer: 100 - 4 = 96 and 100 - 8
    // = 92 give the upper left corner.
    ASSERT_TRUE(g_ScreenList.SetCursorHotSpot(0, {4, 8, 0}));
    g_GraphicsConfig.forceRedraw = true;
    CProbeScreen screen;
    screen.Place(0, 0, 800, 600);
    Backdrop backdrop(0xFF404040u);
    screen.AddChild(&backdrop);
    screen.Show();
    Pointer(100, 100);
    g_ScreenList.Step();
    const kvplat::PresentedFrame frame = Frame();
    // The picture covers x 96 to 101 and y 92 to 97. The first two checks are its opposite
    // corners, the next three are pixels just outside its edges, and the last is the pointer's own
    // position, which lies below the picture.
    EXPECT_EQ(frame.Pixel(96, 92), 0xFFAAAAAAu);
    EXPECT_EQ(frame.Pixel(101, 97), 0xFF000000u);
    EXPECT_EQ(frame.Pixel(95, 92), 0xFF404040u);
    EXPECT_EQ(frame.Pixel(96, 91), 0xFF404040u);
    EXPECT_EQ(frame.Pixel(102, 97), 0xFF404040u);
    EXPECT_EQ(frame.Pixel(100, 100), 0xFF404040u);
    screen.Hide();
    // The cursor is a local object, so the list must let go of it before the test returns.
    g_ScreenList.RestoreCursor(0);
}

TEST_F(ScreenStackTest, LoadingTheCursorsNeedsTheListAndBothAnimations) {
    // Both animation sections share this body; the cases differ just in which section headers are
    // there.
    const std::string anim = "Count=1\nFrameCount0=1\nFrame0=777 0 0 0 0 6 6 0\nTimerCount=1\nTimerIDs=0\n";
    const std::string list = "[TEXLIST15000]\nCount=0\n";
    struct Case {
        const char* name;
        std::string text;
        bool loads;
    };
    const Case cases[] = {
        {"list and both animations", list + "[ANIM15000]\n" + anim + "[ANIM15001]\n" + anim, true},
        {"the second animation missing", list + "[ANIM15000]\n" + anim, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder folder;
        folder.Write("default.ini", c.text);
        EXPECT_EQ(g_ScreenList.LoadCursors(folder.Path("default.ini").c_str(), kCursorListId), c.loads);
        // The 3D mode must be on after a failed load as well as after a good one.
        EXPECT_TRUE(g_ScreenList.Get3DMode());
    }
    // The list number is -1 and this folder holds no such file, so there is nothing to load.
    EXPECT_FALSE(g_ScreenList.LoadCursors(m_folder.Path("default.ini").c_str(), -1));
}

TEST_F(ScreenStackTest, TheConsumingReadClearsThePressedBitAndKeepsTheHeldBit) {
    // Reading clears bit 0 and leaves the others: 3 becomes 2 and 0xFF becomes 0xFE. A value of 2
    // still reads as set and stays, so a held key answers on later reads too.
    const struct {
        uint8_t before, after;
        bool set;
    } cases[] = {{0, 0, false}, {1, 0, true}, {2, 2, true}, {3, 2, true}, {0xFF, 0xFE, true}};
    for (const auto& c : cases) {
        KeyStateTable[0x41] = c.before;
        EXPECT_EQ(ConsumeKeyState(0x41), c.set) << int(c.before);
        EXPECT_EQ(KeyStateTable[0x41], c.after) << int(c.before);
    }
}

// A screen of filled rectangles and probes with the pointer, under a cursor with a hot spot,
// passing over them: the frame drawn through dirty rectangles is the frame drawn whole, and it
// has one fixed hash.
uint64_t RunScriptedScreen(StackTest& test, const TestFolder& folder, bool fullRedraw) {
    // Set before the screen is shown, so the whole run is drawn in one mode.
    g_GraphicsConfig.forceRedraw = fullRedraw;
    folder.Write("cursor.ini",
                 "[ANIM7]\nCount=1\nFrameCount0=1\nFrame0=777 0 0 0 0 9 7 0\nTimerCount=1\nTimerIDs=0\n");
    C2DAnimation cursor;
    EXPECT_TRUE(cursor.LoadFromIni(folder.Path("cursor.ini").c_str(), 7));
    g_ScreenList.SetCursor(0, &cursor);
    g_ScreenList.SetCursorHotSpot(0, {2, 3, 0});
    CProbeScreen screen;
    screen.Place(0, 0, 800, 600);
    Backdrop backdrop(0xFF203040u);
    Backdrop band(0xFF806040u, 600, 40);
    // The band covers x 100 to 699 and y 500 to 539, below the two probes.
    band.SetLayoutPos(100, 500);
    CProbe a(120, 80, 0xFF0000FFu);
    CProbe b(120, 80, 0xFFFFFF00u);
    screen.AddChild(&backdrop);
    screen.AddChild(&band);
    screen.AddChildXYZ(&a, 100, 100, 0);
    screen.AddChildXYZ(&b, 300, 150, 0);
    screen.Show();
    // The path starts on the backdrop, enters a at 150, 130 and b at 350, 170, leaves both, and
    // ends in b. Probes change colour on the way and the cursor must be wiped from its old places,
    // so a missed dirty rectangle shows in the last frame.
    const struct { int32_t x, y; } path[] = {{10, 10}, {150, 130}, {350, 170}, {600, 400}, {320, 160}};
    for (const auto& p : path) {
        test.PointerAt(p.x, p.y);
        g_ScreenList.Step();
    }
    screen.Hide();
    // The list drops its use of the local cursor before this function returns.
    g_ScreenList.RestoreCursor(0);
    return FrameHash(test.LastFrame());
}

TEST_F(ScreenStackTest, DirtyRectangleFramesMatchWholeRedrawsAndHaveAFixedHash) {
    const uint64_t dirty = RunScriptedScreen(*this, m_folder, false);
    // A restart between the runs keeps the second from inheriting anything left in the buffers by
    // the first.
    Stop();
    Start(800, 600);
    const uint64_t full = RunScriptedScreen(*this, m_folder, true);
    // Equality shows that both modes agree; the fixed value below also catches a change that
    // alters both in the same way.
    EXPECT_EQ(dirty, full);
    char text[32];
    // Padded to 16 digits to match the literal, and compared as text so that a failure prints the
    // new hash in hexadecimal.
    std::snprintf(text, sizeof text, "%016" PRIx64, dirty);
    EXPECT_STREQ(text, "8e0545cc99039b4f");
}

}  // namespace
