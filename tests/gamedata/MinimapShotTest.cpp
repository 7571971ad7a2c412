// The town minimap of the first town drawn from the game folder's data: the view loads its tiles
// and shows the town, the minimap is built from the grid and the shaded background and written,
// three times enlarged, to build/shots/minimap.png for review.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "2DLib/GraphicsArchives.h"
#include "drawables/DrawFixture.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/DisplayWindow.h"
#include "platform/InputScript.h"
#include "session/SimulationState.h"
#include "townview/LightningView.h"
#include "townview/TileTextureCache.h"
#include "townview/TownMap.h"

namespace fs = std::filesystem;

namespace {

// Draws a town's minimap off the normal game loop and turns its texture into a picture file. The
// fixture prepares graphics, archives and an empty simulation; the test then creates view and map,
// publishes both through globals, loads the tiles and shows town 0. The map's texture is locked,
// copied pixel by pixel at three times its size and unlocked before the result is judged and
// written.
class MinimapShot : public DrawTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists("kvarch0_eng_demo.cpr")) << "not run in a game folder";
        g_GraphicsConfig = GraphicsConfig{};
        ASSERT_TRUE(ProbeGraphicsConfig(".", g_GraphicsConfig));
        g_GraphicsConfig.width = 800;
        g_GraphicsConfig.height = 600;
        g_GraphicsConfig.colourDepth = 32;
        ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
        ASSERT_TRUE(m_window.Create(g_GraphicsConfig, 800, 600, "minimap shot"));
        MountArchives("kvarch%d_eng_demo.cpr");
        for (CClipRegion*& clipper : g_BackBufferClippers)
            clipper = dod_GetRectClipper();
        ASSERT_TRUE(SetDisplayMode(m_window.GetWindow(), g_GraphicsConfig));
        dod_SetActiveClipper(g_BackBufferClippers[0]);
        ResetSimulation();
    }
    // The globals are plain pointers, so they are cleared before the objects they name are
    // destroyed. Cached tile textures are freed next, ahead of the base class's own teardown.
    void TearDown() override {
        g_TownMap = nullptr;
        g_TownView = nullptr;
        m_map.reset();
        m_view.reset();
        TileTextureCache::FreeAll();
        UnmountArchives();
        ResetSimulation();
        DrawTest::TearDown();
    }
    std::unique_ptr<CLightningView> m_view;
    std::unique_ptr<CTownMap> m_map;
};

TEST_F(MinimapShot, TheFirstTownFromAbove) {
    m_view = std::make_unique<CLightningView>();
    m_map = std::make_unique<CTownMap>();
    g_TownView = m_view.get();
    g_TownMap = m_map.get();
    // View and map share the 800-pixel width: the view takes 0 to 599, the map 600 to 799.
    m_map->SetPosition(600, 40, 0);
    m_map->SetSize(200, 200, 0);
    m_view->SetPosition(0, 40, 0);
    m_view->SetSize(600, 500, 0);
    ASSERT_TRUE(m_view->LoadData());
    m_view->ShowMap(0, true, false);
    ASSERT_GT(m_map->GetTextureWidth(), 1);
    ASSERT_GT(m_map->GetTextureHeight(), 0);
    TextureLockRecord lock{};
    CMemoryTexture* texture = m_map->GetMapTexture();
    ASSERT_TRUE(dod_LockTexture(reinterpret_cast<intptr_t>(texture), &lock, 1));
    constexpr int kScale = 3;
    kvplat::PresentedFrame frame;
    frame.width = lock.width * kScale;
    frame.height = lock.height * kScale;
    frame.pixels.resize(size_t(frame.width) * size_t(frame.height));
    size_t coloured = 0;
    for (int32_t y = 0; y < frame.height; ++y)
        for (int32_t x = 0; x < frame.width; ++x) {
            // Integer division repeats each source pixel in a 3 x 3 block: columns 0, 1 and 2 read
            // source 0, column 3 reads source 1. The pitch counts bytes, so the row is found
            // through a byte pointer before the cast to 32-bit pixels.
            const uint32_t pixel = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(lock.pixels) + (y / kScale) * lock.pitch)[x / kScale];
            // Alpha is forced to full so the picture is opaque, while the count below looks at
            // colour alone. Each source pixel counts nine times, as it does in the frame's size,
            // so the share of coloured pixels stays true.
            frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)] = pixel | 0xFF000000u;
            coloured += (pixel & 0xFFFFFF) != 0 ? 1 : 0;
        }
    dod_UnlockTexture(reinterpret_cast<intptr_t>(texture));
    EXPECT_GT(coloured, frame.pixels.size() / 2) << "most of the town has a colour";
    fs::create_directories(KV_SHOTS_DIR);
    EXPECT_TRUE(kvplat::WriteFramePng(frame, (fs::path(KV_SHOTS_DIR) / "minimap.png").string().c_str()));
}

}  // namespace
