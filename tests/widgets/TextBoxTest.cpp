// Text, edit and number boxes: the layout keys and their defaults, the decoration's edges, the
// three text styles, keys typed through the window layer (CP1252 characters included), the
// caret's place and blinking, and the number entry's range.
#include "WidgetFixture.h"

#include "2DLib/EditBox.h"
#include "2DLib/FilledRect.h"
#include "2DLib/ViperButton.h"
#include "files/IniCache.h"
#include "platform/WindowMessages.h"

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace kvplat;

constexpr const char* kFile = "./scripts/boxes.ini";
// These colours carry no alpha. PixelIs ignores it, and comparisons with a getter add 0xFF000000.
constexpr uint32_t kGrey = 0xAAAAAA;
constexpr uint32_t kRed = 0xFF0000;

class TextBoxTest : public WidgetTest {
protected:
    // Writes the sections and loads the box from the first.
    template <typename Box> void Load(Box* box, const std::string& sections) {
        // A test may load several layouts under the same file name, so the cache is emptied before
        // the new text is written; otherwise an earlier version could be read again.
        g_IniCache.Clear();
        WriteFile("scripts/boxes.ini", sections);
        ASSERT_TRUE(box->LoadFromIni(kFile, 0));
    }
    // An edit box of 200 x 20 at (100, 200) on the screen, left aligned, active.
    void PlaceEditBox(CViperEditBox* box, const std::string& keys = "") {
        // The extra keys are appended to the same section, so they have to be complete lines that
        // end in a newline.
        Load(box, "[TextBox0]\nSize = 200 20\nPos = 100 200\nHAlign = left\n" + keys);
        m_screen.AddChild(box);
        // The box must be a child before it can be made the active one, which is the one that
        // receives the typed keys.
        m_screen.SetActiveChild(box);
    }
};

TEST_F(TextBoxTest, EmptySectionGivesTheDefaults) {
    CViperTextBox box;
    Load(&box, "[TextBox0]\n");
    for (int32_t edge = 0; edge < 4; ++edge)
        EXPECT_EQ(box.GetEdgeColour(edge), 0xFF000000u | kGrey) << "edge " << edge;
    // Each inset adds up the two edges on its axis, one pixel per visible edge, so four default
    // edges give 2 and 2.
    EXPECT_EQ(box.GetHorizontalInset(), 2);
    EXPECT_EQ(box.GetVerticalInset(), 2);
    EXPECT_EQ(box.GetBackgroundColor(), 0x80000000u);
    EXPECT_EQ(box.GetTextColor(), 0xFFAAAAAAu);
    EXPECT_EQ(box.GetHighlightColor(), 0xFFFFFFFFu);
    EXPECT_EQ(box.GetHAlign(), kAlignCentre);
    EXPECT_EQ(box.GetVAlign(), kAlignVCenter);
    EXPECT_EQ(box.GetSpecial(), kTextPlain);
    EXPECT_FALSE(box.IsEnabled());
    EXPECT_TRUE(box.IsVisible());
    EXPECT_EQ(box.GetText(), "");
}

TEST_F(TextBoxTest, DecorationFieldsKeepThreeBitsAndOnlyPaletteEntriesDraw) {
    struct Case {
        const char* decoration;  // left top right bottom
        uint32_t left, top, right, bottom;
        int32_t hInset, vInset;
    };
    // The palette entries that draw: 1 is grey, 2 black and 3 white, each opaque; 0 means no edge.
    constexpr uint32_t g = 0xFFAAAAAA, k = 0xFF000000, w = 0xFFFFFFFF;
    const Case cases[] = {
        {"9 9 9 9", g, g, g, g, 2, 2},  // 9 keeps 1
        {"2 0 3 1", k, 0, w, g, 2, 1},
        {"5 6 7 12", 0, 0, 0, 0, 0, 0},  // 5..7 (and 12 as 4) have no palette colour: no edge
        {"none", 0, 0, 0, 0, 0, 0},
    };
    // Only the low three bits of a field count: 9 & 7 = 1 is grey, 12 & 7 = 4 draws nothing. In "2
    // 0 3 1" left and right both show (inset 2), but of top and bottom only the bottom does (inset
    // 1).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decoration);
        CViperTextBox box;
        Load(&box, std::string("[TextBox0]\nDecoration = ") + c.decoration + "\n");
        EXPECT_EQ(box.GetEdgeColour(0), c.left);
        // The getter numbers the edges left, right, top, bottom, while the layout key lists them
        // left, top, right, bottom.
        EXPECT_EQ(box.GetEdgeColour(1), c.right);
        EXPECT_EQ(box.GetEdgeColour(2), c.top);
        EXPECT_EQ(box.GetEdgeColour(3), c.bottom);
        EXPECT_EQ(box.GetHorizontalInset(), c.hInset);
        EXPECT_EQ(box.GetVerticalInset(), c.vInset);
    }
}

TEST_F(TextBoxTest, TextStylesDrawShadowAndOutlineInTheSpecialColour) {
    // "A" at the box's left edge, centred in its height: its block covers x 300..307, y 304..315.
    struct Case {
        const char* special;
        bool right;  // special colour one pixel right of the glyph
        bool above;  // and one pixel above it
    };
    // The mixed spellings also check that the style name is read without regard to case.
    const Case cases[] = {{"none", false, false}, {"Shadow", true, false}, {"OUTLINE", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.special);
        CViperTextBox box;
        Load(&box,
             std::string("[TextBox0]\nSize = 100 20\nPos = 300 300\nDecoration = 0 0 0 0\nBackground = 0\n"
                         "HAlign = left\nTextColor = 0xFF0000FF\nTextSpecColor = 0xFFFF0000\n"
                         "Text = A\nSpecial = ") +
                 c.special + "\n");
        m_screen.AddChild(&box);
        Step();
        // The fixture's glyphs are solid blocks, so one point inside stands for the glyph. x 308
        // is the first column to its right and y 303 the first row above it; with no edges and no
        // background, both stay black unless the style draws there.
        EXPECT_TRUE(PixelIs(303, 308, 0x0000FF)) << "the glyph";
        EXPECT_EQ(PixelIs(308, 308, kRed), c.right);
        EXPECT_EQ(PixelIs(303, 303, kRed), c.above);
        // The box leaves the screen before it goes out of scope, and the extra frame wipes its
        // pixels before the next case.
        m_screen.RemoveChild(&box);
        Step();
    }
}

TEST_F(TextBoxTest, FontNumberOutsideTheSixDrawsWithFontZero) {
    CViperTextBox box;
    Load(&box,
         "[TextBox0]\nSize = 100 20\nPos = 300 300\nDecoration = 0 0 0 0\nBackground = 0\nHAlign = left\n"
         "VAlign = top\nTextColor = 0xFF00FF00\nText = A\nFont = 9\n"
         "[Button0]\nMotion = -1\nNeutral = -1\nDisable = -1\nPressed = -1\nHover = -1\nSize = 40 12\n"
         "Pos = 500 300\nAlign = left\nFontID = -3\nText = A\nTextCL = 0xFF00FF00\n");
    CViperButton button;
    ASSERT_TRUE(button.LoadFromIni(kFile, 0));
    m_screen.AddChild(&box);
    m_screen.AddChild(&button);
    // Only font 0 is loaded by the fixture, so green pixels at both places show that 9 and -3 both
    // fell back to it. Top alignment without edges puts the box's glyph at y 300 to 311, around
    // the probed 305.
    Step();
    EXPECT_TRUE(PixelIs(303, 305, 0x00FF00)) << "the box's text";
    EXPECT_TRUE(PixelIs(503, 305, 0x00FF00)) << "the button's caption";
}

// One key of a typed sequence: its virtual key and the text it types (UTF-8), if any.
struct Typed {
    uint32_t key;
    const char* text;
};

TEST_F(TextBoxTest, KeysEditTheTextAtTheCaret) {
    struct Case {
        const char* what;
        const char* start;
        const char* allowed;  // null: any character
        int32_t maxWidth;     // 0: no width limit
        std::vector<Typed> keys;
        const char* text;
        // The index counts the characters before the caret, so it equals the text's length at the
        // end.
        int32_t caret;
        bool active;
    };
    // Some traces: with "ab", Left moves the caret to 1 and X makes "aXb" with the caret at 2. The
    // width limit of 24 is three cells of 8, so "ab" (16) fits and "abc" (24) does not. In the
    // Escape case the text goes "oldx", "old", "ol"; Escape brings back "old" but leaves the caret
    // at 2.
    const Case cases[] = {
        {"insert before the last character",
         "",
         nullptr,
         0,
         {{'A', "a"}, {'B', "b"}, {VK_LEFT, nullptr}, {'X', "X"}},
         "aXb",
         2,
         true},
        {"home, delete, end, backspace",
         "abc",
         nullptr,
         0,
         {{VK_HOME, nullptr}, {VK_DELETE, nullptr}, {VK_END, nullptr}, {VK_BACK, nullptr}},
         "b",
         1,
         true},
        {"the name set refuses other characters",
         "",
         g_NameChars.c_str(),
         0,
         {{'A', "a"}, {'1', "!"}, {'B', "\xC3\x9F"}, {'C', "_"}},
         "a\xDF",
         2,
         true},
        {"with no set every printable character", "", nullptr, 0, {{'1', "!"}, {'C', "_"}}, "!_", 2, true},
        {"the width limit refuses the character that reaches it",
         "",
         nullptr,
         24,
         {{'A', "a"}, {'B', "b"}, {'C', "c"}},
         "ab",
         2,
         true},
        {"Escape restores the text of the activation",
         "old",
         nullptr,
         0,
         {{'X', "x"}, {VK_BACK, nullptr}, {VK_BACK, nullptr}, {VK_ESCAPE, nullptr}},
         "old",
         2,
         false},
        {"Return ends the entry", "ab", nullptr, 0, {{'C', "c"}, {VK_RETURN, nullptr}}, "abc", 3, false},
        {"umlaut, sharp s and euro arrive in CP1252",
         "",
         nullptr,
         0,
         {{VK_OEM_7, "\xC3\xA4"}, {VK_OEM_4, "\xC3\x9F"}, {'E', "\xE2\x82\xAC"}},
         "\xE4\xDF\x80",
         3,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CViperEditBox box;
        PlaceEditBox(&box);
        box.SetText(c.start);
        // The activation takes the text as it is now.
        m_screen.SetActiveChild(nullptr);
        // PlaceEditBox already activated the box while it was empty. Dropping and renewing the
        // activation makes c.start the text that Escape goes back to.
        m_screen.SetActiveChild(&box);
        if (c.allowed)
            box.SetAllowedChars(c.allowed);
        if (c.maxWidth) {
            // The width by itself is only a number; SetWidthLimit turns the check on.
            box.SetMaxWidth(c.maxWidth);
            box.SetWidthLimit(true);
        }
        for (const Typed& key : c.keys)
            Key(key.key, key.text);
        EXPECT_EQ(box.GetText(), c.text);
        EXPECT_EQ(box.GetCaretIndex(), c.caret);
        EXPECT_EQ(box.IsActive(), c.active);
        // The box lives for one pass of the loop but the screen for the whole test, so it is taken
        // out before it is destroyed.
        m_screen.RemoveChild(&box);
    }
}

TEST_F(TextBoxTest, ClickPlacesTheCaretAtTheCharacterUnderThePointer) {
    // "abcd" from x 102 (the inset counts both side edges): characters 8 pixels wide.
    struct Case {
        int32_t x;
        int32_t caret;
    };
    // The index is (x - 102) / 8 cut off and kept within the text: 121 gives 19 / 8 = 2, and 126
    // gives exactly 3. A click left of the text gives 0, one far to the right gives the length, 4.
    const Case cases[] = {{100, 0}, {121, 2}, {126, 3}, {290, 4}};
    CViperEditBox box;
    PlaceEditBox(&box);
    box.SetText("abcd");
    for (const Case& c : cases) {
        // The pointer moves first because the button events carry no position of their own.
        Pointer(c.x, 210);
        Button(true);
        Button(false);
        EXPECT_EQ(box.GetCaretIndex(), c.caret) << "click at " << c.x;
        EXPECT_TRUE(box.IsActive());
    }
    // The caret stands after the characters before it.
    EXPECT_EQ(box.GetCaretPosition().x, 2 + 4 * kCell);
}

TEST_F(TextBoxTest, CaretFadesOverTheBlinkPeriodAndStartsAgain) {
    CViperEditBox box;
    PlaceEditBox(&box, "CursorCol = 0xFFFF00FF\nBackground = 0xFF000000\n");
    box.SetText("ab");
    m_screen.SetActiveChild(nullptr);
    m_screen.SetActiveChild(&box);
    EXPECT_EQ(box.GetCaretAlpha(), 255);
    // Each 20 ms frame takes 20 * 255 / 1000 + 1 = 6 off the alpha.
    Step();
    EXPECT_EQ(box.GetCaretAlpha(), 249);
    // The caret position is relative to the box, so the box's place on the screen is added.
    const int32_t x = 100 + box.GetCaretPosition().x;
    const int32_t y = 200 + box.GetCaretPosition().y;
    // Alpha 249 over the black background turns 0xFF into 0xF9 in the red and blue channels.
    EXPECT_TRUE(PixelIs(x, y + 2, 0xF900F9)) << "the caret in its colour, nearly opaque";
    Step(9);
    EXPECT_EQ(box.GetCaretAlpha(), 195);
    // After about one period the alpha wraps round to full again.
    Step(33);
    // 1 + 9 + 33 = 43 frames take off 258, which leaves -3; adding 256 gives 253, so the caret
    // starts again almost opaque.
    EXPECT_EQ(box.GetCaretAlpha(), 255 - 43 * 6 + 256);
    box.Deactivate();
    Step();
    EXPECT_TRUE(PixelIs(x, y + 2, 0x000000)) << "no caret once the entry ended";
}

TEST_F(TextBoxTest, NumberBoxKeepsItsTextAWholeNumberInRange) {
    struct Case {
        const char* what;
        int32_t minimum, maximum;
        const char* start;
        std::vector<Typed> keys;
        // Needs one entry for each key, since the loop below indexes it with the key's number.
        std::vector<std::string> shown;  // after each key
        int32_t value;
    };
    // The range is applied after each key. With 1 to 50, "17" and a 3 make 173, which becomes
    // "50"; two removals leave "5" and then nothing, which becomes the minimum "1". Among the
    // twelve digits, the tenth passes INT_MAX and later ones stay there.
    const Case cases[] = {
        {"one to fifty",
         1,
         50,
         "1",
         {{'7', "7"}, {'3', "3"}, {VK_BACK, nullptr}, {VK_BACK, nullptr}},
         {"17", "50", "5", "1"},
         1},
        {"a leading zero goes", 0, 50, "1", {{VK_HOME, nullptr}, {'0', "0"}}, {"1", "1"}, 1},
        {"a removal keeps the caret where it was",
         0,
         50,
         "25",
         {{VK_HOME, nullptr}, {VK_DELETE, nullptr}, {'3', "3"}},
         {"25", "5", "35"},
         35},
        {"twelve digits give the maximum",
         0,
         INT_MAX,
         "0",
         {{'9', "9"},
          {'9', "9"},
          {'9', "9"},
          {'9', "9"},
          {'9', "9"},
          {'9', "9"},
          {'9', "9"},
          {'9', "9"},
          {'9', "9"},
          {'9', "9"},
          {'9', "9"},
          {'9', "9"}},
         {"9", "99", "999", "9999", "99999", "999999", "9999999", "99999999", "999999999", "2147483647",
          "2147483647", "2147483647"},
         INT_MAX},
        {"letters are no digits", 0, 50, "4", {{'A', "a"}}, {"4"}, 4},
        {"Escape restores and stays active",
         0,
         50,
         "12",
         {{'3', "3"}, {VK_ESCAPE, nullptr}},
         {"50", "12"},
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CNumberEditBox box;
        Load(&box, "[TextBox0]\nSize = 200 20\nPos = 100 200\n");
        box.SetMinimum(c.minimum);
        box.SetMaximum(c.maximum);
        // The start text is set before the activation because that is the text Escape returns to,
        // "12" in the last case.
        box.SetText(c.start);
        m_screen.AddChild(&box);
        m_screen.SetActiveChild(&box);
        for (size_t i = 0; i < c.keys.size(); ++i) {
            Key(c.keys[i].key, c.keys[i].text);
            EXPECT_EQ(box.GetText(), c.shown[i]) << "after key " << i;
        }
        EXPECT_EQ(box.GetNumber(), c.value);
        EXPECT_TRUE(box.IsActive());
        // This holds even where the text ends as it began, as with "4" and a letter, so the flag
        // does not mean that the text differs.
        EXPECT_TRUE(box.IsChanged());
        m_screen.RemoveChild(&box);
    }

    CNumberEditBox box;
    Load(&box, "[TextBox0]\nSize = 200 20\n");
    box.SetMaximum(50);
    box.SetText("007");
    // Ending the entry also tidies a text set from code: "007" becomes "7", although no key was
    // typed.
    box.Deactivate();
    EXPECT_EQ(box.GetText(), "7");
    box.SetValue(70);
    EXPECT_EQ(box.GetText(), "50");
    EXPECT_EQ(box.GetNumber(), 50);
    // Texts of 23 and 15 digits give the same number, so the reading stops growing at some limit
    // and cannot overflow.
    EXPECT_EQ(ReadLeadingNumber("99999999999999999999999"), ReadLeadingNumber("999999999999999"))
        << "long texts saturate";
    // The result is wider than 32 bits, so a number just above INT_MAX is still seen as too large
    // and can be clamped.
    EXPECT_GT(ReadLeadingNumber("2147483648"), int64_t{INT_MAX});
}

}  // namespace
