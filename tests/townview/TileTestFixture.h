#pragma once
// Tile files on the real graphics library started headless: fixture tiles are written with the
// .let writer next to small 8-bit pictures in a scratch game folder, drawn into a memory
// texture whose pixels the tests read, and their dirty rectangles land in the back buffer's
// clip region, clipped to a town view that covers the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../HeadlessGraphics.h"
#include "LightningViewFixture.h"
#include "ScratchGameFolder.h"
#include "common/FrameClock.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/BuildingOverlay.h"
#include "townview/LetWriter.h"
#include "townview/LightningView.h"
#include "townview/SpriteFrameSet.h"
#include "townview/TileBase.h"
#include "townview/TileTextureCache.h"

namespace tiletest {

using Palette = std::vector<uint32_t>;  // 256 entries 0x00RRGGBB

// A palette whose entry i is a distinct grey-blue ramp, so each index has its own colour.
inline Palette RampPalette() {
    Palette palette(256);
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = (i << 16) | ((255 - i) << 8) | (i / 2);
    return palette;
}

inline uint32_t Rgb(uint32_t colour) { return colour & 0x00FFFFFFu; }

// Blits modulate by the constant colour, which may lose a little of each component: colours
// match when every component is within 3.
inline bool Near(uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d < -3 || d > 3)
            return false;
    }
    return true;
}

// An 8-bit BMP of w x h whose pixel (x, y) is index(x, y).
inline std::vector<uint8_t> Bmp8(int32_t w, int32_t h, const std::function<uint8_t(int32_t, int32_t)>& index,
                                 const Palette& palette = RampPalette()) {
    const uint32_t rowBytes = (uint32_t(w) + 3u) & ~3u;
    const uint32_t dataOffset = 14 + 40 + 1024;
    const uint32_t fileSize = dataOffset + rowBytes * uint32_t(h);
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(fileSize);
    u32(0);
    u32(dataOffset);
    u32(40);
    u32(uint32_t(w));
    u32(uint32_t(h));
    u16(1);
    u16(8);
    u32(0);
    u32(rowBytes * uint32_t(h));
    u32(2835);
    u32(2835);
    u32(256);
    u32(0);
    for (uint32_t i = 0; i < 256; ++i) {
        out.push_back(uint8_t(palette[i]));
        out.push_back(uint8_t(palette[i] >> 8));
        out.push_back(uint8_t(palette[i] >> 16));
        out.push_back(0);
    }
    for (int32_t y = h - 1; y >= 0; --y) {
        for (int32_t x = 0; x < w; ++x)
            out.push_back(index(x, y));
        for (uint32_t p = uint32_t(w); p < rowBytes; ++p)
            out.push_back(0);
    }
    return out;
}

// A 1 x 1 tile over the whole of a 34 x 40 picture at the texture's corner.
inline LetFile OneCellTile(uint16_t id, const std::string& texture) {
    LetFile file;
    file.id = id;
    file.category = 40;
    file.picture = {0, 0, 34, 40};
    file.fw = 1;
    file.fh = 1;
    file.strips = LetStripRects(file.picture, 1, 1);
    file.texture = texture;
    return file;
}

class TileTest : public ScratchGameFolderTest {
protected:
    void SetUp() override {
        EnterScratchFolder("tiles");
        ASSERT_TRUE(m_graphics->Start(lvtest::kGraphicsLibrary, "tile test"));
        m_view = std::make_unique<CLightningView>();
        m_view->SetPosition(0, 0, 0);
        m_view->SetSize(800, 600, 0);
        m_oldView = g_TownView;
        g_TownView = m_view.get();
        FrameClock::Set(0);
    }
    void TearDown() override {
        if (m_target)
            dod_FreeMemoryTexture(m_target);
        TileTextureCache::FreeAll();
        TileTextureCache::ApplyWinter(0);
        g_TownView = m_oldView;
        m_view.reset();
        m_graphics.reset();
        LeaveScratchFolder();
    }

    void WriteTexture(const std::string& name, int32_t w, int32_t h,
                      const std::function<uint8_t(int32_t, int32_t)>& index) {
        WriteFile(name, Bmp8(w, h, index));
    }
    void WriteTile(const std::string& name, const LetFile& file) { WriteFile(name, WriteLetFile(file)); }

    // A cleared 32-bit drawing surface of w x h that the tile drawing goes to.
    void BeginCanvas(int32_t w, int32_t h) {
        if (m_target)
            dod_FreeMemoryTexture(m_target);
        m_target = dod_CreateMemoryTexture(w, h, 1);
        ASSERT_NE(m_target, nullptr);
        m_w = w;
        m_h = h;
        TextureLockRecord record{};
        ASSERT_TRUE(dod_LockTexture(Handle(m_target), &record, 3));
        for (int32_t y = 0; y < h; ++y)
            std::memset(static_cast<uint8_t*>(record.pixels) + size_t(y) * size_t(record.pitch), 0,
                        size_t(w) * 4);
        dod_UnlockTexture(Handle(m_target));
        dod_SetRenderDest(Handle(m_target));
        dod_Set2dClippingMode(1);
        dod_SetClipRect_4i(0, 0, w, h);
        dod_SetConstantColor(0xFFFFFFFFu);
    }
    // The canvas pixel (0 where nothing was drawn), RGB only.
    uint32_t Pixel(int32_t x, int32_t y) {
        TextureLockRecord record{};
        if (!dod_LockTexture(Handle(m_target), &record, 1))
            return 0xDEADBEEF;
        uint32_t value = 0;
        std::memcpy(&value,
                    static_cast<uint8_t*>(record.pixels) + size_t(y) * size_t(record.pitch) + size_t(x) * 4,
                    4);
        dod_UnlockTexture(Handle(m_target));
        return Rgb(value);
    }
    // The columns of a row that hold anything.
    std::vector<int32_t> DrawnColumns(int32_t y) {
        std::vector<int32_t> columns;
        for (int32_t x = 0; x < m_w; ++x)
            if (Pixel(x, y) != 0)
                columns.push_back(x);
        return columns;
    }

    // The back buffer's dirty region emptied, for a check of what follows.
    void ClearDirty() {
        dod_SetActiveClipper(g_BackBufferClippers[0]);
        dod_ResetClipper();
    }
    bool IsDirty(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        dod_SetActiveClipper(g_BackBufferClippers[0]);
        const int32_t mode = dod_Set2dClippingMode(2);
        const bool dirty = dod_IsRectInClippingRegion_4i(left, top, right, bottom) != 0;
        dod_Set2dClippingMode(mode);
        return dirty;
    }
    bool NothingDirty() { return !IsDirty(0, 0, 800, 600); }

    static intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

    std::unique_ptr<HeadlessGraphics> m_graphics = std::make_unique<HeadlessGraphics>();
    std::unique_ptr<CLightningView> m_view;
    CLightningView* m_oldView = nullptr;
    CMemoryTexture* m_target = nullptr;
    int32_t m_w = 0;
    int32_t m_h = 0;
};

}  // namespace tiletest
