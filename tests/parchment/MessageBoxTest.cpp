/*
 * Builds message boxes and checks their layout, line cutting, fallbacks, modal result and painted
 * pixels. Most tests call Build and read the box's lines, buttons and size directly, with no frame
 * run. The modal test goes through SetMessage, whose loop calls Update, so a scripted subclass
 * feeds pointer input from inside that call. The drawing test shows the box, steps the fixture and
 * reads pixels back.
 */
#include "ParchmentFixture.h"

#include "2DLib/ScreenList.h"
#include "2DLib/ViperDialog.h"
#include "platform/WindowMessages.h"

#include <string>

namespace {

// A message box that clicks one of its buttons by script while it runs modally: the pointer
// moves over the button, presses and releases in three frames.
class CScriptedBox : public CViperMessageBox {
public:
    // The button is kept as an index and looked up on each Update, because SetMessage builds the
    // box only after this constructor has run.
    CScriptedBox(kvplat::DisplayWindow* window, int32_t button) : m_window(window), m_target(button) {}
    int32_t Update() override {
        // The child offset is relative to the box, so the box position is added to get window
        // coordinates. Two more pixels put the pointer inside the button instead of on its corner.
        Point3 offset{};
        if (GetChildOffset(&GetButton(m_target), &offset)) {
            const int32_t x = GetX() + offset.x + 2;
            const int32_t y = GetY() + offset.y + 2;
            // Nothing is injected while m_frame is 0. Move, press and release each get an Update
            // of their own, so the base class sees every state before the next one arrives.
            if (m_frame == 1)
                kvplat::InjectPointer(m_window, x, y);
            else if (m_frame == 2)
                kvplat::InjectButton(m_window, kvplat::VK_LBUTTON, true);
            else if (m_frame == 3)
                kvplat::InjectButton(m_window, kvplat::VK_LBUTTON, false);
        }
        // A box that never answers ends the run rather than the test.
        if (++m_frame > 50)
            return -99;
        return CViperMessageBox::Update();
    }
    int32_t m_frame = 0;

private:
    kvplat::DisplayWindow* m_window;
    int32_t m_target;
};

using MessageBoxTest = ParchmentTest;

// Starting from -1 makes an offset that was never filled in differ from the positions expected
// here.
Point3 OffsetOf(CScreen& screen, CDrawable* child) {
    Point3 offset{-1, -1, -1};
    screen.GetChildOffset(child, &offset);
    return offset;
}

}  // namespace

// With W = 40 the plain box is 40 + 50 = 90 wide, and its lines start at (90 - 50) / 2 = 20. The
// picture case is 40 wider, so they start at 40. Lines are 11 apart: 20, 31, 42 without a picture
// and 35, 46, 57 with one.
TEST_F(MessageBoxTest, LinesStackInTheMiddleOfTheBox) {
    WriteFile("scripts/box.ini", "[TIMER0]\nCount = 1\nTimes = 1000\n"
                                 "[ANIM5]\nCount = 1\nFrameCount0 = 1\nFrame0 = 900 0 0 0 0 30 20 0\n"
                                 "TimerCount = 1\nTimers = ./scripts/box.ini\nTimerIDs = 0\n");
    struct Case {
        const char* name;
        const char* file;
        int32_t width, height, firstY, pictureY;
    };
    // The widest line is 5 characters of 8 pixels: W = 40.
    for (const Case& c : {Case{"no picture", "", 90, 106, 20, -1},
                          Case{"a picture", "./scripts/box.ini", 130, 136, 35, 58}}) {
        SCOPED_TRACE(c.name);
        CViperMessageBox box;
        box.Build("abc\nde\nfghij", 0, 0, c.file, 5);
        EXPECT_EQ(box.GetLineCount(), 3);
        EXPECT_EQ(box.GetWidth(), c.width);
        EXPECT_EQ(box.GetHeight(), c.height);
        for (int32_t i = 0; i < 3; ++i) {
            const Point3 at = OffsetOf(box, &box.GetLine(i));
            EXPECT_EQ(at.x, (c.width - 50) / 2);
            EXPECT_EQ(at.y, c.firstY + 11 * i) << i;
        }
        EXPECT_EQ(box.HasPicture(), c.pictureY >= 0);
        if (box.HasPicture()) {
            const Point3 at = OffsetOf(box, &box.GetPicture());
            EXPECT_EQ(at.x, 5);
            EXPECT_EQ(at.y, c.pictureY);
        }
        // The box is centred on an 800 x 600 screen: 90 x 106 lands at 355, 247.
        EXPECT_EQ(box.GetX(), (800 - c.width) / 2);
        EXPECT_EQ(box.GetY(), (600 - c.height) / 2);
    }
}

TEST_F(MessageBoxTest, LinesAreCutAtNewlinesUpToTen) {
    struct Case {
        std::string text;
        int32_t lines;
        const char* last;
    };
    // A trailing newline still opens a second, empty line. Of eleven pieces the last one kept is
    // "10", so the eleventh is dropped and not joined to the tenth.
    for (const Case& c : {Case{"one line", 1, "one line"}, Case{"ends\n", 2, ""},
                          Case{"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11", 10, "10"}}) {
        SCOPED_TRACE(c.text);
        CViperMessageBox box;
        box.Build(c.text, 0, 0, "", -1);
        ASSERT_EQ(box.GetLineCount(), c.lines);
        EXPECT_EQ(box.GetLine(c.lines - 1).GetText(), c.last);
    }
}

TEST_F(MessageBoxTest, FontsAndTypesOutsideTheirRangesFallBack) {
    CViperMessageBox box;
    EXPECT_TRUE(box.SetDialogFont(-1));
    EXPECT_FALSE(box.SetDialogFont(6));
    // Font numbers on both sides of the range end as font 0, for the lines and the buttons alike.
    for (const int32_t font : {7, -1, -5}) {
        box.Build("text", 0, font, "", -1);
        EXPECT_EQ(box.GetLine(0).GetFont(), 0) << font;
        EXPECT_EQ(box.GetButton(0).GetFont(), 0) << font;
    }
    box.Build("text", 5, 0, "", -1);
    EXPECT_EQ(box.GetType(), 0);
    EXPECT_EQ(box.GetButton(0).GetText(), "Ok");
    EXPECT_TRUE(box.GetButton(0).IsVisible());
    EXPECT_FALSE(box.GetButton(1).IsVisible());
    // The same box is built again, so the second button, hidden by the one-button type, has to
    // come back visible and enabled.
    box.Build("text", 2, 0, "", -1);
    EXPECT_EQ(box.GetButton(0).GetText(), "Ja");
    EXPECT_EQ(box.GetButton(1).GetText(), "Nein");
    EXPECT_TRUE(box.GetButton(1).IsEnabled());
}

TEST_F(MessageBoxTest, SetMessageReturnsTheCodeOfTheButtonClicked) {
    struct Case {
        int32_t type, button, result;
    };
    // The result is the button index plus one. Type 5 behaves like type 0 here, so its first
    // button answers 1.
    for (const Case& c : {Case{0, 0, 1}, Case{1, 0, 1}, Case{1, 1, 2}, Case{2, 1, 2}, Case{5, 0, 1}}) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.button));
        CScriptedBox box(m_window.GetWindow(), c.button);
        EXPECT_EQ(box.SetMessage("Save the game?", c.type, 0, "", -1), c.result);
        // A count below 10 shows that the click ended the loop, well before the 50 frame limit.
        EXPECT_LT(box.m_frame, 10);
        EXPECT_EQ(g_ScreenList.GetTopScreen(), &m_screen) << "the box left the stack";
    }
}

TEST_F(MessageBoxTest, TheBoxDrawsItsFillAndFrame) {
    CViperMessageBox box;
    box.Build("abc", 0, 0, "", -1);
    box.SetFillColor(0xFF0000C0u);
    box.Show();
    Step(2);
    const int32_t x = box.GetX();
    const int32_t y = box.GetY();
    // Three pixels in from the corner is past the frame, so this reads the fill. The right edge is
    // sampled at x + width - 1, the last column inside the box.
    EXPECT_TRUE(PixelIs(x + 3, y + 3, 0x0000C0u)) << std::hex << Pixel(x + 3, y + 3);
    EXPECT_TRUE(PixelIs(x, y + 3, 0xAAAAAAu)) << "the light left edge";
    EXPECT_TRUE(PixelIs(x + box.GetWidth() - 1, y + 3, 0)) << "the dark right edge";
    box.Hide();
}
