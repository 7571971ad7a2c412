#pragma once
// The screen the review-picture tests draw on: the real graphics library started headless at
// 800 x 600 in 32 bits in a copy of the game folder, its archives mounted and the six fonts
// loaded, as the game's start-up leaves them; and its orderly end.
#include <gtest/gtest.h>

#include <filesystem>

#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextureRegistry.h"
#include "drawables/DrawFixture.h"
#include "files/IniCache.h"

namespace shots {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

inline ::testing::AssertionResult StartScreen(CGameWindow& window, const char* title) {
    if (!std::filesystem::exists("kvarch0_eng_demo.cpr"))
        return ::testing::AssertionFailure() << "not run in a game folder";
    g_GraphicsConfig = GraphicsConfig{};
    g_GraphicsConfig.dllName = GraphicsLibraryPath();
    g_GraphicsConfig.width = kWidth;
    g_GraphicsConfig.height = kHeight;
    g_GraphicsConfig.colourDepth = 32;
    if (!StartGraphics(g_GraphicsConfig) || !window.Create(g_GraphicsConfig, kWidth, kHeight, title))
        return ::testing::AssertionFailure() << "the graphics library or the window did not start";
    for (CClipRegion*& clipper : g_BackBufferClippers)
        clipper = dod_GetRectClipper();
    if (!SetDisplayMode(window.GetWindow(), g_GraphicsConfig))
        return ::testing::AssertionFailure() << "no display mode";
    dod_SetActiveClipper(g_BackBufferClippers[0]);
    MountArchives("kvarch%d_eng_demo.cpr");
    for (int32_t i = 0; i < kFontCount; ++i)
        if (!g_Fonts[i].LoadFromIni(kFontsIniFile, i))
            return ::testing::AssertionFailure() << "font " << i << " did not load";
    return ::testing::AssertionSuccess();
}

// Frees what the start and the parchments loaded and closes the screen.
inline void StopScreen(CGameWindow& window) {
    CParchmentBase::FreeTextures();
    FreeGlobalFonts();
    g_TextureRegistry.Clear();
    UnmountArchives();
    g_IniCache.Clear();
    StopGraphics();
    window.Destroy();
}

}  // namespace shots
