// The animation panel and the building animations: placement on the town view, the closed
// panel's band and fill, the frame, an entry without a picture, and the decoration pieces of
// the church and tavern windows with the settings' bounds (probes on the presented frame).
#include "EventFixture.h"

#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "gamescreen/AnimationPanel.h"
#include "gamescreen/BuildingAnimations.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <cstdlib>

using namespace event_fixture;

namespace {

// Puts the panel under the game screen with freshly written settings. The panel is a member of the
// test, so it is taken out of the screen again before the base fixture is torn down.
class AnimationPanelTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        WriteAnimationIni(27);
        ASSERT_TRUE(m_panel.LoadFromIni("./scripts/animation.ini", 0));
        m_panel.SetSize(451, 537, 0);
        m_game->AddChildAt(&m_panel, {});
    }
    void TearDown() override {
        m_game->RemoveChild(&m_panel);
        EventTest::TearDown();
    }
    // The pixel's alpha-blended tan over the orange picture, for a band line of alpha a.
    static uint32_t Blend(uint32_t under, uint32_t over, uint32_t alpha) {
        // Mixes each colour channel by itself in whole numbers. For 0xD2C18A over black with alpha
        // 0x82 = 130, red is 210 * 130 / 255 = 107, green 98 and blue 70, so the result is
        // 0x6B6246. The top byte stays 0, which is why callers mask the pixel they compare.
        uint32_t out = 0;
        for (int shift : {0, 8, 16}) {
            const uint32_t a = under >> shift & 0xFF, b = over >> shift & 0xFF;
            out |= ((a * (255 - alpha) + b * alpha) / 255) << shift;
        }
        return out;
    }
    // Compares channel by channel and allows a difference up to and including the tolerance: 100
    // against 110 passes, 100 against 111 does not. The channels become signed before the
    // subtraction, since an unsigned difference below zero would wrap.
    static bool Near(uint32_t a, uint32_t b, int tolerance = 10) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance)
                return false;
        return true;
    }

    CAnimationPanel m_panel;
};

TEST_F(AnimationPanelTest, OpenCenteredPlacesThePanelOnTheTownView) {
    m_panel.SetVisible(false);
    // The hole and the text area get values other than 0 first, so the checks below show that
    // opening resets them.
    m_panel.m_hole = {1, 2, 3, 4};
    m_panel.m_textAreaTop = 9;
    m_panel.OpenCentered();
    EXPECT_EQ(m_panel.GetX(), 175);
    EXPECT_EQ(m_panel.GetY(), 33);
    EXPECT_EQ(m_panel.GetZ(), 100);
    EXPECT_TRUE(m_panel.IsOpened());
    EXPECT_EQ(m_panel.m_textAreaTop, 0);
    EXPECT_EQ(m_panel.m_hole.right, 0);
    EXPECT_FALSE(m_panel.IsVisible()) << "opening shows nothing yet";
    EXPECT_EQ(m_panel.GetEntryCount(), 2);
    EXPECT_EQ(m_panel.GetEntryFrames(0), 3);
}

TEST_F(AnimationPanelTest, ClosedWithATextAreaTheBandRisesToTheFill) {
    m_panel.OpenCentered();
    m_panel.ShowAnimation(0);
    // Set after opening, because opening puts the text area's top back to 0, and before the panel
    // is closed and drawn.
    m_panel.m_textAreaTop = 205;
    m_panel.Close();
    EXPECT_TRUE(m_panel.IsVisible()) << "closing without hiding keeps the frame on screen";
    const kvplat::PresentedFrame f = Frame();
    const int32_t px = 175, py = 33, h = 537, x = px + 200;
    const auto at = [&](int32_t y) { return f.Pixel(x, y) & 0xFFFFFF; };
    EXPECT_TRUE(Near(at(py + 86), kOrange)) << "the picture unchanged";
    EXPECT_TRUE(Near(at(py + 87), kOrange)) << "alpha 0";
    EXPECT_TRUE(Near(at(py + 216), Blend(kOrange, 0xD2C18A, 129)));
    EXPECT_TRUE(Near(at(py + 217), Blend(kOrange, 0xD2C18A, 0x82)));
    // Below the picture (486 high, from py + 12) the fill lies over the black backdrop.
    EXPECT_TRUE(Near(at(py + h - 13), Blend(0, 0xD2C18A, 0x82)));
    EXPECT_TRUE(Near(at(py + h - 12), 0xFFFFFF)) << "the frame below the fill";
    EXPECT_TRUE(Near(f.Pixel(px + 1, py + 1) & 0xFFFFFF, 0xFFFFFF)) << "corner";
    // The panel is 451 wide, so offset 450 is its last column.
    EXPECT_TRUE(Near(f.Pixel(px + 451 - 1, py + 300) & 0xFFFFFF, 0xFFFFFF)) << "right edge";
    SaveShot("animpanel.png");

    m_panel.Hide();
    EXPECT_FALSE(m_panel.IsVisible());
}

TEST_F(AnimationPanelTest, AnEntryWithoutAPictureDrawsOnlyTheRest) {
    // Entry 1 names no texture, entry 7 is outside the table: the frame and fill only.
    for (int32_t entry : {1, 7}) {
        SCOPED_TRACE(entry);
        m_panel.OpenCentered();
        m_panel.ShowAnimation(entry);
        m_panel.Close();
        const kvplat::PresentedFrame f = Frame();
        EXPECT_TRUE(Near(f.Pixel(375, 200) & 0xFFFFFF, Blend(0, 0xD2C18A, 0x82)));
        EXPECT_TRUE(Near(f.Pixel(176, 34) & 0xFFFFFF, 0xFFFFFF));
    }
}

// Tests the pieces drawn around a window and the limits on the settings; each test writes its own
// settings before it constructs the object that reads them.
class BuildingAnimationsTest : public EventTest {
protected:
    void WriteSettings(int32_t anims) {
        std::string s = "[GebaeudeAni]\nAnims = " + std::to_string(anims) + "\n";
        // Forty pairs are written whatever the count says, so the limit has to come from the
        // reader. The values differ by index: entry 4 has 5 frames and time 9, entry 18 has 19
        // frames and time 37, so a shifted index would show.
        for (int32_t i = 0; i < 40; ++i)
            s += "FramesAni" + std::to_string(i) + " = " + std::to_string(i + 1) + "\nFrameTime" +
                 std::to_string(i) + " = " + std::to_string(2 * i + 1) + "\n";
        WriteAnimationIni(27, {}, s);
    }
};

TEST_F(BuildingAnimationsTest, TheSettingsKeepAtMostNineteenAnimations) {
    struct Case {
        int32_t anims;
        uint8_t kept;
    };
    for (const Case& c : {Case{0, 0}, Case{5, 5}, Case{40, 19}, Case{-3, 0}}) {
        SCOPED_TRACE(c.anims);
        WriteSettings(c.anims);
        CBuildingAnimations a;
        EXPECT_EQ(a.GetAnimationCount(), c.kept);
        EXPECT_EQ(a.GetCurrentAnimation(), 255);
        // Index 18 is the last one that can be kept. With a smaller count it reads 0, although the
        // file has a value for it.
        EXPECT_EQ(a.GetFrames(18), c.kept > 18 ? 19 : 0);
        EXPECT_EQ(a.GetFrameTime(c.kept ? c.kept - 1 : 0), c.kept ? 2 * (c.kept - 1) + 1 : 0);
        a.Free();
        EXPECT_EQ(a.GetPictureCount(), 0);
    }
}

TEST_F(BuildingAnimationsTest, TheFourPiecesStandByTheWindow) {
    WriteSettings(0);
    CBuildingAnimations a;
    // The window's centre is x = 100 + 600 / 2 = 400, the c of the positions below.
    CFilledRect window;
    window.SetPosition(100, 50, 0);
    window.SetSize(600, 300, 0);
    // Draw straight into the back buffer over black.
    const auto draw = [&] {
        dod_SetRenderDest(-1);
        dod_SetConstantColor(0xFF000000u);
        dod_FillSolidRect(0, 0, 800, 600);
        a.Draw(window);
        // The clip is opened to the whole 800 by 600 area before the copy, so that no narrower
        // rectangle set during drawing can cut the frame the probes read.
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, 800, 600);
        dod_SetRenderSource(-1);
        dod_SetRenderDest(-3);
        dod_Blt_RC(0);
        dod_SetRenderDest(-1);
        dod_SwapBuffer(2);
    };
    draw();
    // c = 400: the first piece at (260, 105), the second 152 below, the third at (260, 113),
    // the fourth at (532, 113).
    EXPECT_TRUE(PixelIs(260, 105, kGreen));
    EXPECT_FALSE(PixelIs(259, 105, kGreen));
    EXPECT_TRUE(PixelIs(260, 257, kGreen));
    EXPECT_TRUE(PixelIs(532, 113 + 139, kGreen));
    EXPECT_TRUE(PixelIs(539, 113, kGreen));
    EXPECT_FALSE(PixelIs(540, 113, kGreen));
    EXPECT_FALSE(PixelIs(531, 200, kGreen));
    SaveShot("buildinganims.png");

    // Without texture 31014 its two pieces are left out; 31013's stay.
    WriteFile("scripts/animation.ini",
              "[TEXLIST31000]\nCount = 1\nFiles = ./scripts/animation.ini\nIDs = 31013\n"
              "[TEX31013]\nTextureFile = art/deco.tga\nUseAlpha = true\nCount = 1\nOffsetNSize0 = 0 0 280 8\n");
    // The new settings have the same path as the ones already read, so the cached file and the
    // loaded textures are dropped before the list is loaded again.
    g_IniCache.Clear();
    g_TextureRegistry.Clear();
    ASSERT_TRUE(g_TextureRegistry.LoadList("./scripts/animation.ini", 31000));
    draw();
    EXPECT_TRUE(PixelIs(260, 105, kGreen));
    EXPECT_FALSE(PixelIs(260, 257, kGreen)) << "31013 has no second rectangle";
    // Both side pieces came from 31014: neither the right one at x 539 nor the left one at x 261
    // is drawn now.
    EXPECT_FALSE(PixelIs(539, 150, kGreen));
    EXPECT_FALSE(PixelIs(261, 150, kGreen));
}

}  // namespace
