#pragma once
// A town view on the headless graphics library with a grid of its own and a test kind of tile:
// a picture cut into the strips of its footprint, with a small memory texture for the pixel
// tests, that counts the invalidations it is asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "../widgets/WidgetFixture.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/IsoFootprint.h"
#include "townview/LightningView.h"

// Reaches the view's INI values, which only its LoadFromIni sets.
class TownViewGridAccess {
public:
    static void SetPaths(CLightningView& view, const std::string& folder) {
        view.m_paths[CLightningView::kTownPath] = folder;
        view.m_paths[CLightningView::kTownFormat] = "grd";
        view.m_paths[CLightningView::kSpawnFormat] = "spw";
        view.m_paths[CLightningView::kNodesFormat] = "nod";
        view.m_paths[CLightningView::kShaderFormat] = "tga";
    }
    static void SetMapId(CLightningView& view, int32_t map) { view.m_mapId = map; }
    static void SetSeaBattleShaders(CLightningView& view, int32_t count) {
        view.m_seaBattleShaderCnt = count;
    }
    static void SetMaxCreatureStripHeight(CLightningView& view, int32_t rows) {
        view.m_maxCreatureStripHeight = rows;
    }
};

class TestTile : public CIsoAnim {
public:
    TestTile(uint16_t id, uint32_t category, uint32_t fw, uint32_t fh, int32_t pictureHeight,
             CMemoryTexture* texture = nullptr)
        : m_id(id), m_category(category), m_fw(fw), m_fh(fh), m_height(pictureHeight), m_texture(texture) {
        for (const IsoRect& r : IsoStrips(fw, fh, pictureHeight))
            m_strips.push_back({static_cast<uint32_t>(r.x), static_cast<uint32_t>(r.y),
                                static_cast<uint32_t>(r.w), static_cast<uint32_t>(r.h)});
    }
    // Strips of chosen heights (one per strip), all at the picture's top.
    void SetStripHeights(const std::vector<uint32_t>& heights) {
        for (size_t k = 0; k < m_strips.size() && k < heights.size(); ++k)
            m_strips[k].h = heights[k];
    }
    void ReleaseGraphics() override {}
    void Draw(int32_t, int32_t, uint32_t) override {}
    void DrawWhole(int32_t, int32_t, uint32_t) override {}
    void InvalidateWhole(int32_t, int32_t) override { ++invalidated; }
    void DrawShadow(int32_t, int32_t, uint32_t) override {}
    void InvalidateShadow(int32_t, int32_t, uint32_t) override {}
    void InvalidateStrip(uint32_t, int32_t, int32_t) override {}
    bool LoadFile(const char*) override { return true; }
    uint32_t GetFootprintWidth() const override { return m_fw; }
    uint32_t GetFootprintHeight() const override { return m_fh; }
    uint32_t GetCategory() const override { return m_category; }
    const TileRect* GetStripRects() const override { return m_strips.data(); }
    uint16_t GetTileId() const override { return m_id; }
    CMemoryTexture* GetTexture() const override { return m_texture; }
    CMemoryTexture* GetSecondSprite(TileRect* rect) const override {
        if (rect)
            *rect = siteRect;
        return siteTexture;
    }
    int32_t GetOverlayState() const override { return overlayState; }
    void Tick(int32_t, int32_t, uint32_t) override {}
    uint32_t GetPictureWidth() const override { return 17 * (m_fw + m_fh); }
    uint32_t GetPictureHeight() const override { return static_cast<uint32_t>(m_height); }
    void SetOverlay(uint16_t, uint16_t, int32_t, int32_t, bool) override {}
    uint32_t GetBuiltHeight() const override { return builtHeight; }

    int invalidated = 0;
    // A building under construction: its site picture and how much of it stands.
    int32_t overlayState = 0;
    CMemoryTexture* siteTexture = nullptr;
    TileRect siteRect{};
    uint32_t builtHeight = 0;

private:
    uint16_t m_id;
    uint32_t m_category;
    uint32_t m_fw;
    uint32_t m_fh;
    int32_t m_height;
    CMemoryTexture* m_texture;
    std::vector<TileRect> m_strips;
};

class TownViewTest : public WidgetTest {
protected:
    static constexpr int32_t kTileW = 34;
    static constexpr int32_t kTileH = 21;
    static constexpr uint32_t kColumns = 12;
    static constexpr uint32_t kRows = 24;

    void SetUp() override {
        WidgetTest::SetUp();
        m_view = std::make_unique<CLightningView>();
        m_view->m_tileSize = {kTileW, kTileH, 0};
        m_view->m_downVector = {17, 11, 0};
        m_view->SetSize(6 * kTileW, 5 * (kTileH + 1), 1);
        m_view->SetPosition(0, 0, 0);
        m_view->m_grid.Allocate(kColumns, kRows);
    }
    void TearDown() override {
        m_view.reset();
        for (CMemoryTexture* t : m_textures)
            dod_FreeMemoryTexture(t);
        WidgetTest::TearDown();
    }
    TestTile* AddTile(uint16_t id, uint32_t category, uint32_t fw, uint32_t fh, int32_t pictureHeight,
                      CMemoryTexture* texture = nullptr) {
        auto tile = std::make_unique<TestTile>(id, category, fw, fh, pictureHeight, texture);
        TestTile* raw = tile.get();
        EXPECT_TRUE(m_view->GetTiles().Add(std::move(tile), id));
        // Loaded tiles, not per-map instances: clearing a footprint keeps them.
        m_view->GetTiles().FinishLoading();
        return raw;
    }
    TownCell& Cell(int layer, uint32_t column, uint32_t row) {
        return *m_view->m_grid.At(layer, column, row);
    }
    // The cell one step away (the step is assumed to stay inside).
    std::pair<uint32_t, uint32_t> Step(uint32_t column, uint32_t row, uint8_t direction) const {
        m_view->StepCell(&column, &row, direction);
        return {column, row};
    }
    // A 32-bit texture: pixels for which opaque(x, y) is false get the texture's colour key.
    template <class F> CMemoryTexture* Texture(int32_t w, int32_t h, F opaque) {
        CMemoryTexture* t = dod_CreateMemoryTexture(w, h, 1);
        EXPECT_NE(t, nullptr);
        m_textures.push_back(t);
        const intptr_t handle = reinterpret_cast<intptr_t>(t);
        const uint32_t key = dod_GetColorKey(handle);
        TextureLockRecord rec{};
        EXPECT_TRUE(dod_LockTexture(handle, &rec, 2));
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rec.pixels) + y * rec.pitch)[x] =
                    opaque(x, y) ? 0xFF208040u : (key | 0xFF000000u);
        dod_UnlockTexture(handle);
        return t;
    }

    std::unique_ptr<CLightningView> m_view;
    std::vector<CMemoryTexture*> m_textures;
};
