/*
 * Checks how a message parchment picks its size, buttons, seal and scroll position, and how its
 * answer reaches a callback. The fixture builds one CDialogParchment over known tiles, a known
 * view and a fixed layout; a test fills a ParchmentParams, calls Show and reads the getters or the
 * drawn pixels. A click is only latched, and the next Tick or Step turns it into a result, closes
 * the parchment and calls the callback. That callback, Record, gets just a number, so it reports
 * through the shared g_answers, which SetUp points at the parchment before a test can show
 * anything.
 */
#include "ParchmentFixture.h"

#include "2DLib/SGLFont.h"
#include "2DLib/TextureRegistry.h"
#include "world/Trader.h"
#include "world/World.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// What the callbacks saw.
struct Answers {
    // The three lists grow together, one entry for each call, so the same index in them describes
    // the same call.
    std::vector<int32_t> args;
    std::vector<int32_t> results;
    std::vector<int32_t> linesAtCall;
    CDialogParchment* parchment = nullptr;
    bool showAgain = false;
};
// Shared by the tests here, so SetUp replaces it whole; entries left from an earlier test would
// break the exact comparisons of the lists.
Answers g_answers;

// Notes the parchment's state at the moment of the call, because a later Show may change the
// result and the line count. With showAgain set it also calls Show from inside the callback, which
// itself runs inside the parchment's Tick.
void Record(int32_t arg) {
    g_answers.args.push_back(arg);
    g_answers.results.push_back(g_answers.parchment->GetResult());
    g_answers.linesAtCall.push_back(g_answers.parchment->GetLineCount());
    if (g_answers.showAgain) {
        // Cleared before Show, so that the second message's callback, this same function with
        // argument 2, does not open a third message.
        g_answers.showAgain = false;
        // Static storage keeps the caption array valid after this function returns, while the
        // second message is still open.
        static const char* const kCaption[] = {"Next"};
        ParchmentParams next;
        next.text = "Second";
        next.buttonCount = 1;
        next.captions = kCaption;
        next.width = 256;
        next.callback = Record;
        next.callbackArg = 2;
        g_answers.parchment->Show(next);
    }
}

// The blank after each word gives the layout a place to break at short intervals, so the same text
// can be wrapped at many widths. The count steers the size: 3000 words overflow the largest
// parchment, 120 leave room to shrink.
std::string Words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "word ";
    return text;
}

// Holds a fresh parchment for each test, with helpers that work out the expected sizes separately
// from the code under test.
class DialogParchmentTest : public ParchmentTest {
protected:
    void SetUp() override {
        ParchmentTest::SetUp();
        LoadTiles(kDialogTileCount);
        PlaceView(5, 50, 790, 500);
        m_parchment = std::make_unique<CDialogParchment>();
        // Constructing a dialog resets the class-wide settings: they load after it.
        CDialogBG::LoadSharedSettings("./scripts/tiles.ini", 0);
        // Fixed numbers that the expectations rely on: wrapped text gets the parchment width less
        // 48, the height has 40 set aside beside the text, and the first line starts 10 below the
        // top.
        CDialogParchment::Settings layout;
        layout.textXOffset = 16;
        layout.textYOffset = 10;
        layout.xReserved = 48;
        layout.yReserved = 40;
        layout.waxInnerCircle = 20;
        m_parchment->SetLayout(layout);
        g_SharedButtons[5].CopyTo(&m_parchment->GetCloseButton());
        g_answers = Answers{};
        // Must be set before a message with a callback is shown, as Record reads through this
        // pointer without a check.
        g_answers.parchment = m_parchment.get();
    }
    // The parchment goes before the base class tears down what it was built on. The world is
    // emptied as well, so traders added by one test are not found by the next.
    void TearDown() override {
        m_parchment.reset();
        g_World.Reset(0);
        ParchmentTest::TearDown();
    }
    // Leaves buttons, callback, frame and seal at their defaults for the test to fill in. The
    // aspect is height divided by width, so 0.4 asks for a parchment wider than it is high.
    ParchmentParams Message(const char* text, float aspect) const {
        ParchmentParams p;
        p.text = text;
        p.aspect = aspect;
        return p;
    }
    // The height the text needs at a parchment width, as Show counts it (not framed).
    int32_t Needed(const std::string& text, int32_t width) const {
        // Wraps the text at the width less xReserved, rounds the height up to whole font lines and
        // adds yReserved. With a font height of 12, a layout 50 high would count as 60 and the
        // result would be 100.
        CTextLayout layout;
        layout.Layout(text.c_str(), width - 48, 0);
        return (layout.GetTotalHeight() + kFontHeight - 1) / kFontHeight * kFontHeight + 40;
    }
    // The height is cut down to whole tiles of 32. A width of 736 at 0.4 gives 9.2 tiles, so 288;
    // 704 gives 8.8, so 256.
    static int32_t HeightAt(int32_t width, float aspect) {
        return static_cast<int32_t>(static_cast<float>(width) * aspect / 32.0f) * 32;
    }
    // Latches a click on a button as a press and release over it.
    static void Click(CDrawable* button) {
        // Nothing is answered yet after the release: the parchment looks at the latch in its next
        // Tick, so two calls before one Tick count as clicks in the same frame.
        button->OnMouseEnter(kMouseMove);
        button->OnMouse({1, 1, 0}, kMouseLeftHeld);
        button->OnMouse({1, 1, 0}, kMouseLeftReleased);
    }

    std::unique_ptr<CDialogParchment> m_parchment;
};

}  // namespace

// The view of 790 holds 24 whole tiles of 32, which gives the width of 768. The text is far too
// long for that size, so no shrinking follows and the starting size can be seen.
TEST_F(DialogParchmentTest, TheFirstSizeFillsTheViewAtTheAspect) {
    const std::string text = Words(3000);
    m_parchment->Show(Message(text.c_str(), 0.4f));
    EXPECT_EQ(m_parchment->GetWidth(), 768);
    EXPECT_EQ(m_parchment->GetHeight(), 288) << "9.6 tiles truncated to 9";
    // Centred in the view; the left edge moves right to a multiple of 4.
    EXPECT_EQ(m_parchment->GetX(), 16);
    // Half of the spare height, 106, lies above the parchment, so its top is at 156.
    EXPECT_EQ(m_parchment->GetY(), 50 + (500 - 288) / 2);
    EXPECT_TRUE(m_parchment->IsShown()) << "the text does not fit: the scroll bar shows";
    // IsOpen speaks of the message, while IsShown above speaks of the scroll bar.
    EXPECT_TRUE(m_parchment->IsOpen());
    // The map counts tiles, not pixels: 768 / 32 = 24 and 288 / 32 = 9.
    EXPECT_EQ(m_parchment->GetMapWidth(), 24);
    EXPECT_EQ(m_parchment->GetMapHeight(), 9);

    // Centred at 6 + 11 = 17, the edge goes on to 20; framed, the frame lies left of it.
    PlaceView(6, 50, 790, 500);
    m_parchment->Show(Message(text.c_str(), 0.4f));
    EXPECT_EQ(m_parchment->GetX(), 20);
    ParchmentParams framed = Message(text.c_str(), 0.4f);
    framed.framed = 1;
    m_parchment->Show(framed);
    EXPECT_EQ(m_parchment->GetX(), 20 - kCorner);
    EXPECT_EQ(m_parchment->GetWidth(), 768 + 2 * kCorner);
}

// The exact width depends on the font, so the test checks the rule instead: the chosen size holds
// the text and the next narrower one does not.
TEST_F(DialogParchmentTest, ShrinksWhileTheTextFitsThenStepsBackOnce) {
    const std::string text = Words(120);
    m_parchment->Show(Message(text.c_str(), 0.4f));
    const int32_t w = m_parchment->GetWidth();
    const int32_t h = m_parchment->GetHeight();
    ASSERT_LT(w, 768);
    EXPECT_EQ(h, HeightAt(w, 0.4f));
    EXPECT_EQ(w % 32, 0);
    // The comparison is strict: text that needs exactly the full height counts as not fitting,
    // which is why the line below accepts equality.
    EXPECT_LT(Needed(text, w), h) << "the chosen size holds the text";
    EXPECT_GE(Needed(text, w - 32), HeightAt(w - 32, 0.4f)) << "one tile narrower does not";
}

// Such a short text would fit a far smaller parchment, so only the minimum stops the shrinking.
// Widths go down in steps of 32, and 320 is the last one not below 300. Its height is 320 x 0.4 =
// 128, exactly 4 tiles.
TEST_F(DialogParchmentTest, ShrinkingStopsAtTheMinimumWidth) {
    CDialogParchment::Settings layout = m_parchment->GetLayout();
    layout.minXSize = 300;
    m_parchment->SetLayout(layout);
    m_parchment->Show(Message("Hi", 0.4f));
    EXPECT_EQ(m_parchment->GetWidth(), 320) << "288 would be below 300";
    EXPECT_EQ(m_parchment->GetHeight(), 128);
    EXPECT_FALSE(m_parchment->IsShown());
}

// Aspects that are zero, negative or not finite, an empty view and a tile size of 0 must still
// give a usable size. The minimum of 200 is rounded up to whole tiles, 7 x 32 = 224; without a
// tile size there is nothing to round to, so 200 stays.
TEST_F(DialogParchmentTest, SizesThatWouldDivideByNothingTakeTheMinimumWidth) {
    CDialogParchment::Settings layout = m_parchment->GetLayout();
    layout.minXSize = 200;
    m_parchment->SetLayout(layout);
    struct Case {
        const char* name;
        float aspect;
        int32_t viewWidth, viewHeight, tile;
        int32_t width;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case& c :
         {Case{"aspect 0", 0.0f, 790, 500, 32, 224}, Case{"negative aspect", -1.0f, 790, 500, 32, 224},
          Case{"aspect NaN", nan, 790, 500, 32, 224}, Case{"aspect infinite", inf, 790, 500, 32, 224},
          Case{"zero view", 0.4f, 0, 0, 32, 224}, Case{"no tile size", 0.4f, 790, 500, 0, 200}}) {
        SCOPED_TRACE(c.name);
        PlaceView(5, 50, c.viewWidth, c.viewHeight);
        // Set after PlaceView and before Show, because Show works out the size from both. With a
        // tile size of 0 no tile map is built, as the check further down expects.
        CDialogBG::SetTileSize(c.tile);
        m_parchment->Show(Message("Hi", c.aspect));
        EXPECT_EQ(m_parchment->GetWidth(), c.width);
        EXPECT_GT(m_parchment->GetHeight(), 0);
        EXPECT_EQ(m_parchment->HasTileMap(), c.tile > 0);
        m_parchment->Close();
    }
}

// The cases sit on both sides of the measured widths 16, 48 and 96: 14 letters measure 16 and
// still get the template 40 wide, 15 measure 17 and get the one 50 wide.
TEST_F(DialogParchmentTest, CaptionWidthsChooseTheTemplates) {
    // Font 1 draws one pixel a character: a caption of n letters measures n + 2 with its blanks.
    struct Case {
        int letters;
        int32_t width;  // of the template chosen
    };
    for (const Case& c :
         {Case{14, 40}, Case{15, 50}, Case{46, 60}, Case{47, 70}, Case{94, 70}, Case{95, 80}}) {
        SCOPED_TRACE(c.letters);
        const std::string caption(static_cast<size_t>(c.letters), 'a');
        const char* captions[] = {caption.c_str()};
        ParchmentParams p = Message("Question", 0.4f);
        p.buttonCount = 1;
        p.captions = captions;
        m_parchment->Show(p);
        ASSERT_EQ(m_parchment->GetButtonCount(), 1);
        EXPECT_EQ(m_parchment->GetButton(0)->GetWidth(), c.width);
        EXPECT_EQ(m_parchment->GetButton(0)->GetText(), caption);
        EXPECT_GE(m_screen.FindChild(m_parchment->GetButton(0)), 0);
        m_parchment->Close();
        // A negative index means not found, so closing has also taken the parchment off the
        // screen.
        EXPECT_LT(m_screen.FindChild(m_parchment.get()), 0);
    }
}

// Show on an open parchment first ends the old message as if nothing had been chosen: its callback
// gets its own argument 77 and sees result 0.
TEST_F(DialogParchmentTest, ANewShowFinishesTheOldMessageFirst) {
    const char* captions[] = {"Yes", "No"};
    ParchmentParams p = Message("First", 0.4f);
    p.buttonCount = 2;
    p.captions = captions;
    p.callback = Record;
    p.callbackArg = 77;
    m_parchment->Show(p);
    ASSERT_EQ(m_parchment->GetButtonCount(), 2);
    m_parchment->Show(Message("Second message", 0.4f));
    ASSERT_EQ(g_answers.args, std::vector<int32_t>{77});
    EXPECT_EQ(g_answers.results, std::vector<int32_t>{0});
    EXPECT_EQ(g_answers.linesAtCall, std::vector<int32_t>{0}) << "called before the new text is laid out";
    EXPECT_EQ(m_parchment->GetButtonCount(), 0);
    // Reusing the same parchment must leave one entry in the list of open ones, not two.
    EXPECT_EQ(g_OpenParchments.size(), 1u);
}

// A button's result is 10 plus its index. Button 2 is clicked first, but button 1 has the lower
// index and wins, so the result is 11. The callback still runs just once.
TEST_F(DialogParchmentTest, OfTwoClicksInOneFrameTheLowerButtonDecides) {
    const char* captions[] = {"One", "Two", "Three"};
    ParchmentParams p = Message("Choose", 0.4f);
    p.buttonCount = 3;
    p.captions = captions;
    p.callback = Record;
    p.callbackArg = 5;
    m_parchment->Show(p);
    Click(m_parchment->GetButton(2));
    Click(m_parchment->GetButton(1));
    m_parchment->Tick();
    EXPECT_EQ(m_parchment->GetResult(), 11);
    EXPECT_EQ(g_answers.args, std::vector<int32_t>{5});
    EXPECT_EQ(g_answers.results, std::vector<int32_t>{11});
    EXPECT_FALSE(m_parchment->IsOpen());
    EXPECT_FALSE(m_parchment->IsVisible());
}

// The closable flag governs CloseTop only: the parchment's own close button works even when it is
// 0, and reports result 0 because no button was chosen.
TEST_F(DialogParchmentTest, TheCloseButtonAndCloseTopAnswerNothing) {
    ParchmentParams p = Message("Note", 0.4f);
    p.closable = 0;
    p.callback = Record;
    m_parchment->Show(p);
    EXPECT_FALSE(CParchmentBase::CloseTop()) << "not closable";
    EXPECT_TRUE(m_parchment->IsOpen());
    Click(&m_parchment->GetCloseButton());
    m_parchment->Tick();
    EXPECT_FALSE(m_parchment->IsOpen());
    EXPECT_EQ(g_answers.results, std::vector<int32_t>{0});
}

TEST_F(DialogParchmentTest, ACallbackMayShowTheNextMessage) {
    const char* captions[] = {"Go"};
    ParchmentParams p = Message("First", 0.4f);
    p.buttonCount = 1;
    p.captions = captions;
    p.callback = Record;
    p.callbackArg = 1;
    // Makes Record open the second message during the first one's callback; the first Step must
    // not close or clear that new message after the callback returns.
    g_answers.showAgain = true;
    m_parchment->Show(p);
    Click(m_parchment->GetButton(0));
    Step();  // the screen ticks the parchment, which closes and opens again inside the tick
    EXPECT_EQ(g_answers.results, std::vector<int32_t>{10});
    ASSERT_TRUE(m_parchment->IsOpen());
    ASSERT_EQ(m_parchment->GetButtonCount(), 1);
    EXPECT_EQ(m_parchment->GetButton(0)->GetText(), "Next");
    EXPECT_GE(m_screen.FindChild(m_parchment->GetButton(0)), 0);
    Click(m_parchment->GetButton(0));
    // The second callback adds argument 2 with the result 10 for button 0, and with showAgain
    // already cleared the parchment stays closed.
    Step(2);
    EXPECT_EQ(g_answers.args, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(g_answers.results, (std::vector<int32_t>{10, 10}));
    EXPECT_FALSE(m_parchment->IsOpen());
}

// A reserve of 20 is too low for wax 30 high, so the band grows to 40 with a frame and to 50
// without one.
TEST_F(DialogParchmentTest, TheBandGrowsForTheSeal) {
    LoadWax(40, 30);
    m_parchment->SetWaxTexture(g_TextureRegistry.Find(901));
    CDialogParchment::Settings layout = m_parchment->GetLayout();
    layout.yReserved = 20;
    m_parchment->SetLayout(layout);
    struct Case {
        bool framed;
        int32_t band;
    };
    for (const Case& c : {Case{true, 40}, Case{false, 50}}) {
        SCOPED_TRACE(c.framed ? "framed" : "not framed");
        ParchmentParams p = Message("Sealed", 0.4f);
        p.framed = c.framed ? 1 : 0;
        p.sealLetter1 = 'K';
        p.sealLetter2 = 'V';
        m_parchment->Show(p);
        EXPECT_EQ(m_parchment->GetBandHeight(), c.band);
        const int32_t framedTile = c.framed ? kTile : 0;
        const int32_t x = m_parchment->GetX() + (c.framed ? kCorner : 0);
        const int32_t h = m_parchment->GetHeight();
        // Vertically the wax is centred in the band, then moved up by one tile when framed or by
        // 10 when not. Unframed, that is (50 - 30) / 2 - 10 = 0, so the seal starts right at the
        // top of the band.
        EXPECT_EQ(m_parchment->GetSealPos().x, x + 16);
        EXPECT_EQ(m_parchment->GetSealPos().y,
                  m_parchment->GetY() + h - c.band + (c.band - 30) / 2 - framedTile - (c.framed ? 0 : 10));
        EXPECT_EQ(m_parchment->GetWidth(), (c.framed ? 2 * kCorner : 0) + m_parchment->GetMapWidth() * kTile);
        m_parchment->Close();
    }
    // Without a seal the band stays.
    m_parchment->Show(Message("Plain", 0.4f));
    EXPECT_EQ(m_parchment->GetBandHeight(), 20);
}

// A valid trader index overrides the letters passed in, an index equal to the trader count clears
// both, and 255 names no trader, so the passed letters A and B are kept.
TEST_F(DialogParchmentTest, InitialsComeOnlyFromTradersThatExist) {
    g_World.Reset(0);
    const uint16_t index = g_World.AddTrader(3, 1, 0, 0);
    ASSERT_NE(index, 0xFFFF);
    CTrader* trader = g_World.GetTrader(index);
    trader->m_firstName = "Karl";
    trader->m_familyName = "Vogt";
    const uint16_t count = g_World.GetTraderCount();
    struct Case {
        int trader;
        char letter1, letter2;
    };
    for (const Case& c : {Case{index, 'K', 'V'}, Case{count, 0, 0}, Case{255, 'A', 'B'}}) {
        SCOPED_TRACE(c.trader);
        ParchmentParams p = Message("Letter", 0.4f);
        p.trader = static_cast<uint8_t>(c.trader);
        p.sealLetter1 = 'A';
        p.sealLetter2 = 'B';
        m_parchment->Show(p);
        EXPECT_EQ(m_parchment->GetSealLetter(0), c.letter1);
        EXPECT_EQ(m_parchment->GetSealLetter(1), c.letter2);
    }
    // An empty name gives no initial.
    trader->m_firstName = "";
    ParchmentParams p = Message("Letter", 0.4f);
    p.trader = static_cast<uint8_t>(index);
    m_parchment->Show(p);
    EXPECT_EQ(m_parchment->GetSealLetter(0), 0);
}

// With the width fixed at 320, 61 lines overflow the height and must scroll. The texture number in
// the text has to be registered before Show, because the layout needs the picture's size.
TEST_F(DialogParchmentTest, ALongTextScrollsByPixelsWithItsPictures) {
    WritePicture("pics/green.tga", 10, 10, 0xFF00FF00u);
    WriteFile("scripts/pics.ini", "[TEX20014]\nTextureFile = pics/green.tga\nUseAlpha = false\nCount = 1\n"
                                  "OffsetNSize0 = 0 0 10 10\n");
    ASSERT_TRUE(g_TextureRegistry.AddTexture("./scripts/pics.ini", 20014));
    std::string text = "\\t20014_\n";
    for (int i = 0; i < 60; ++i)
        text += "AB\n";
    ParchmentParams p = Message(text.c_str(), 0.0f);
    p.width = 320;
    m_parchment->Show(p);
    ASSERT_TRUE(m_parchment->IsShown());
    EXPECT_FALSE(m_parchment->IsSnapping()) << "the parchment scrolls by pixels";
    Step(2);
    // Not framed, width 320: the text is 272 wide and centred before the scroll bar, at
    // x + 28; it starts TextYOffset below the top.
    const int32_t tx = m_parchment->GetX() + 28;
    const int32_t ty = m_parchment->GetY() + 10;
    const int32_t line = m_parchment->GetLine(0).height;
    EXPECT_TRUE(PixelIs(tx + 5, ty + line - 3, 0x00FF00u)) << "the picture, bottom-aligned";
    EXPECT_TRUE(PixelIs(tx + 2, ty + line + 5, 0)) << "a text run in black";
    EXPECT_TRUE(PixelIs(tx - 3, ty + line + 5, kParchmentColour));

    // Six pixels are less than the first line's height, so the first line stays 0 and just the
    // pixel offset changes. The same picture and text pixels are then looked for 6 higher: line -
    // 3 becomes line - 9, and line + 5 becomes line - 1.
    m_parchment->GetScrollbar().SetScrollPosition(6);
    Step(2);
    EXPECT_EQ(m_parchment->GetPixelOffset(), 6);
    EXPECT_EQ(m_parchment->GetFirstLine(), 0);
    EXPECT_TRUE(PixelIs(tx + 5, ty + line - 9, 0x00FF00u)) << "the picture moved up with the text";
    EXPECT_TRUE(PixelIs(tx + 2, ty + line - 1, 0)) << "the text run moved up by 6";
}

TEST_F(DialogParchmentTest, TheSealShowsItsWaxAndTwoInitials) {
    CPackedTexture* wax = LoadWax(40, 40);
    m_parchment->SetWaxTexture(wax);
    ParchmentParams p = Message("Sealed", 0.4f);
    p.sealLetter1 = 'K';
    p.sealLetter2 = 'V';
    m_parchment->Show(p);
    Step(2);
    const Point3 seal = m_parchment->GetSealPos();
    // The wax is 40 x 40, so its centre lies 20 from its corner in both directions.
    const int32_t cx = seal.x + 20;
    const int32_t cy = seal.y + 20;
    // Letters 8 x 12; d = min(6 x (16 / 7), 20) = 12: the first at (cx - 6, cy - 8) from its
    // left edge, the second ending at cx + 6, 4 lower.
    EXPECT_TRUE(PixelIs(seal.x + 2, seal.y + 2, kWaxColour & 0xFFFFFFu));
    EXPECT_TRUE(PixelIs(cx - 5, cy - 7, 0)) << "the first initial alone";
    EXPECT_TRUE(PixelIs(cx + 5, cy + 7, 0)) << "the second initial alone";
    EXPECT_TRUE(PixelIs(cx + 5, cy - 7, kWaxColour & 0xFFFFFFu)) << "wax beside the first";
}
