/*
 * Loads the frame counts and frame times of the animated scenes once, in the constructor, and
 * afterwards only hands them out through range-checked getters. Drawing is independent of these
 * settings: Draw places four fixed pieces around the window's centre line, each through DrawPiece,
 * which looks its picture up anew every time.
 */
#include "gamescreen/BuildingAnimations.h"

#include "2DLib/Drawable.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <algorithm>
#include <cstdio>

CBuildingAnimations* g_BuildingAnimations = nullptr;

namespace {
constexpr const char* kFile = "scripts/animation.ini";
constexpr const char* kSection = "GebaeudeAni";
constexpr int32_t kFrameTexture = 31013;
constexpr int32_t kSideTexture = 31014;

// Switches the render source only for its own copy and puts the old one back, so pieces from
// different textures can follow one another.
void DrawPiece(int32_t id, int32_t rect, int32_t x, int32_t y) {
    CMemoryTexture* image = nullptr;
    TexRect r{};
    if (!g_TextureRegistry.GetSubTexture(id, rect, &image, &r) || !image || r.width <= 0 || r.height <= 0)
        return;
    const intptr_t old = dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
    dod_DrawBitmapRect(r.x, r.y, x, y, r.width, r.height);
    dod_SetRenderSource(old);
}
}  // namespace

CBuildingAnimations::CBuildingAnimations() {
    const int32_t anims = g_IniCache.GetInt(kSection, "Anims", 0, kFile);
    // The tables hold 19 animations; a negative count reads none.
    const int32_t read = std::clamp(anims, 0, kMaxAnimations);
    // The clamp has to come first: it keeps the loop inside both tables and the count within a
    // byte.
    m_animationCount = static_cast<uint8_t>(read);
    char key[32];
    for (int32_t i = 0; i < read; ++i) {
        std::snprintf(key, sizeof key, "FramesAni%d", i);
        m_frames[i] = static_cast<uint8_t>(g_IniCache.GetInt(kSection, key, 0, kFile));
        std::snprintf(key, sizeof key, "FrameTime%d", i);
        m_frameTimes[i] = static_cast<uint8_t>(g_IniCache.GetInt(kSection, key, 0, kFile));
    }
}

CBuildingAnimations::~CBuildingAnimations() { Free(); }

void CBuildingAnimations::Free() {
    if (m_framePictures) {
        // Single entries may be null, so each is tested. Clearing pointer and counts afterwards
        // makes a second call, such as the destructor's, harmless.
        for (uint8_t i = 0; i < m_pictureCount; ++i)
            if (m_framePictures[i])
                dod_FreeMemoryTexture(m_framePictures[i]);
        delete[] m_framePictures;
    }
    m_framePictures = nullptr;
    m_loadedCount = 0;
    m_pictureCount = 0;
}

uint8_t CBuildingAnimations::GetFrames(int32_t animation) const {
    return animation >= 0 && animation < kMaxAnimations ? m_frames[animation] : 0;
}

uint8_t CBuildingAnimations::GetFrameTime(int32_t animation) const {
    return animation >= 0 && animation < kMaxAnimations ? m_frameTimes[animation] : 0;
}

void CBuildingAnimations::Draw(const CDrawable& window) const {
    const int32_t x = window.GetX(), y = window.GetY();
    // The pieces hang on the window's middle, not its left edge: at x 100 and width 400 the middle
    // is 300, and the side pieces stand at 160 and 432.
    const int32_t c = x + window.GetWidth() / 2;
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawPiece(kFrameTexture, 0, c - 140, y + 55);
    DrawPiece(kFrameTexture, 1, c - 140, y + 55 + 152);
    DrawPiece(kSideTexture, 0, c - 140, y + 55 + 8);
    DrawPiece(kSideTexture, 1, c + 132, y + 55 + 8);
    dod_SetConstantColor(oldColour);
}
