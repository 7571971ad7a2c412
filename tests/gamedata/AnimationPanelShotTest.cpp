// The animation panel drawn from the game folder's animation.ini on an 800 x 600 screen, as
// the building windows open it: every entry's scene inside the tiled frame, open and with the
// curtain line its window writes, written to build/shots/windows for review. The frame's inner
// ink line runs unbroken round the picture, and the curtain covers the lower part.
#include "2DLib/GameWindow.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/TextureRegistry.h"
#include "drawables/DrawFixture.h"
#include "files/IniCache.h"
#include "gamescreen/AnimationPanel.h"
#include "platform/DisplayWindow.h"
#include "platform/InputScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint32_t kBackdrop = 0xFF4A5A66;
constexpr uint32_t kFrameInk = 0xFF2A2018;

class AnimationPanelShotTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists("kvarch0_eng_demo.cpr")) << "not run in a game folder";
        g_GraphicsConfig = GraphicsConfig{};
        g_GraphicsConfig.dllName = GraphicsLibraryPath();
        g_GraphicsConfig.width = kWidth;
        g_GraphicsConfig.height = kHeight;
        g_GraphicsConfig.colourDepth = 32;
        ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
        ASSERT_TRUE(m_window.Create(g_GraphicsConfig, kWidth, kHeight, "animation panel test"));
        for (CClipRegion*& clipper : g_BackBufferClippers)
            clipper = dod_GetRectClipper();
        ASSERT_TRUE(SetDisplayMode(m_window.GetWindow(), g_GraphicsConfig));
        dod_SetActiveClipper(g_BackBufferClippers[0]);
        MountArchives("kvarch%d_eng_demo.cpr");
        // As the game screen's set-up makes it.
        m_panel = std::make_unique<CAnimationPanel>();
        ASSERT_TRUE(m_panel->LoadFromIni("./scripts/animation.ini", 0));
        m_panel->SetSize(451, 537, 0);
    }
    void TearDown() override {
        m_panel.reset();
        g_TextureRegistry.Clear();
        UnmountArchives();
        g_IniCache.Clear();
        StopGraphics();
        m_window.Destroy();
    }

    kvplat::PresentedFrame Draw() {
        dod_SetRenderDest(-1);
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, kWidth, kHeight);
        dod_SetConstantColor(kBackdrop);
        dod_FillSolidRect(0, 0, kWidth, kHeight);
        dod_SetConstantColor(0xFFFFFFFF);
        m_panel->Draw(-1, {0, 0, 0});
        dod_SetRenderSource(-1);
        dod_SetRenderDest(-3);
        dod_Blt_RC(0);
        dod_SetRenderDest(-1);
        dod_SwapBuffer(2);
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
        return frame;
    }
    static uint32_t At(const kvplat::PresentedFrame& f, int x, int y) {
        return f.pixels[size_t(y) * size_t(f.width) + size_t(x)] | 0xFF000000u;
    }
    // Within a few steps per channel: the library's modulated blit rounds the colours down.
    static bool Near(uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 4)
                return false;
        return true;
    }
    static void WriteShot(const kvplat::PresentedFrame& frame, const std::string& name) {
        const fs::path folder = fs::path(KV_SHOTS_DIR) / "windows";
        fs::create_directories(folder);
        EXPECT_TRUE(kvplat::WriteFramePng(frame, (folder / (name + ".png")).string().c_str()));
    }

    CGameWindow m_window;
    std::unique_ptr<CAnimationPanel> m_panel;
};

TEST_F(AnimationPanelShotTest, EveryEntryInTheFrameOpenAndUnderItsCurtain) {
    // The entries as the side pages and the weapon smith show them, with the curtain line the
    // page or window writes: the tavern 225, the shipyard 210, the lender 205, the smith its
    // first row at 110; the other windows set theirs per page (205 stands for them here).
    const struct {
        int entry;
        const char* name;
        uint16_t curtain;
    } shots[] = {{0, "tavern", 225},     {1, "office", 205},    {2, "shipyard", 210},
                 {3, "church", 205},     {4, "lender", 205},    {5, "market-hall", 205},
                 {6, "guild-hall", 205}, {7, "town-hall", 205}, {8, "bath-house", 205},
                 {9, "smithy", 110},     {10, "back-room", 205}};
    ASSERT_EQ(m_panel->GetEntryCount(), int32_t(std::size(shots)));
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        m_panel->OpenCentered();
        m_panel->ShowAnimation(shot.entry);
        const int px = m_panel->GetX(), py = m_panel->GetY();
        ASSERT_EQ(px, 175);
        ASSERT_EQ(py, 33);
        const kvplat::PresentedFrame open = Draw();
        WriteShot(open, std::string("panel-") + shot.name);
        // The frame's inner line closes round the 425 x 510 picture at (px + 12, py + 12).
        for (int y = py + 12; y < py + 522; y += 37) {
            EXPECT_TRUE(Near(At(open, px + 11, y), kFrameInk)) << "left at " << y;
            EXPECT_TRUE(Near(At(open, px + 437, y), kFrameInk)) << "right at " << y;
        }
        for (int x = px + 12; x < px + 437; x += 31) {
            EXPECT_TRUE(Near(At(open, x, py + 11), kFrameInk)) << "top at " << x;
            EXPECT_TRUE(Near(At(open, x, py + 522), kFrameInk)) << "bottom at " << x;
        }
        // The page's first choice closes the panel and writes its curtain line.
        m_panel->Close();
        m_panel->m_textAreaTop = shot.curtain;
        const kvplat::PresentedFrame curtained = Draw();
        WriteShot(curtained, std::string("panel-") + shot.name + "-curtain");
        const int above = py + shot.curtain - 118 - 10, below = py + shot.curtain + 40;
        EXPECT_EQ(At(curtained, px + 200, above), At(open, px + 200, above));
        EXPECT_NE(At(curtained, px + 200, below), At(open, px + 200, below));
    }
}

}  // namespace
