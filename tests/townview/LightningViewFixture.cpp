#include "LightningViewFixture.h"

namespace lvtest {

bool HeadlessGraphics::Start() {
    g_GraphicsConfig = GraphicsConfig{};
    g_GraphicsConfig.dllName = KV_GAME_DIR "/libpixmoor.so";
    g_GraphicsConfig.width = 800;
    g_GraphicsConfig.height = 600;
    g_GraphicsConfig.colourDepth = 32;
    if (!StartGraphics(g_GraphicsConfig) || !m_window.Create(g_GraphicsConfig, 800, 600, "town view test"))
        return false;
    m_started = true;
    for (CClipRegion*& clipper : g_BackBufferClippers)
        clipper = dod_GetRectClipper();
    if (!SetDisplayMode(m_window.GetWindow(), g_GraphicsConfig))
        return false;
    g_CurrentBackBuffer = 0;
    dod_SetActiveClipper(g_BackBufferClippers[0]);
    g_ScreenList.Clear();
    return true;
}

}  // namespace lvtest
