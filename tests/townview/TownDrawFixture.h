#pragma once
// The town view's drawing on a small map: tiles of one flat colour each, placed by the view's
// own footprint code, figures drawn by a stand-in, and the frame read back from the window as it
// was presented.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "LightningViewFixture.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/DisplayWindow.h"
#include "platform/Image.h"
#include "townview/IsoFootprint.h"

namespace tdtest {

using CallLog = std::vector<std::string>;

// A 32-bit memory texture of one colour (the caller frees it).
inline CMemoryTexture* SolidTexture(int32_t w, int32_t h, uint32_t colour) {
    CMemoryTexture* texture = dod_CreateMemoryTexture(w, h, 1);
    TextureLockRecord lock{};
    if (!texture || !dod_LockTexture(reinterpret_cast<intptr_t>(texture), &lock, 3))
        return texture;
    for (int32_t row = 0; row < lock.height; ++row) {
        auto* pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lock.pixels) +
                                                   size_t(row) * size_t(lock.pitch));
        for (int32_t i = 0; i < lock.width; ++i)
            pixels[i] = colour;
    }
    dod_UnlockTexture(reinterpret_cast<intptr_t>(texture));
    return texture;
}

// A tile whose strips are rectangles of its colour; every call is written to the log as
// "<kind> <id> <strip>". Ground tiles draw into the draw target from a texture of their colour.
class PaintTile : public CIsoAnim {
public:
    PaintTile(uint16_t id, uint32_t category, uint32_t fw, uint32_t fh, int32_t height, uint32_t colour,
              CallLog* log)
        : m_id(id), m_category(category), m_fw(fw), m_fh(fh), m_height(height), m_colour(colour), m_log(log) {
        for (const IsoRect& r : IsoStrips(fw, fh, height))
            m_strips.push_back({uint32_t(r.x), uint32_t(r.y), uint32_t(r.w), uint32_t(r.h)});
    }
    ~PaintTile() override {
        if (m_texture)
            dod_FreeMemoryTexture(m_texture);
    }
    void ReleaseGraphics() override {}
    void Draw(int32_t x, int32_t y, uint32_t strip) override {
        m_log->push_back("D " + std::to_string(m_id) + " " + std::to_string(strip) + " " + std::to_string(x) +
                         " " + std::to_string(y));
        Fill(StripLeft(x, strip), y - int32_t(m_strips[strip].h), int32_t(m_strips[strip].w),
             int32_t(m_strips[strip].h), m_colour);
    }
    void DrawMasked(int32_t, int32_t, uint32_t strip) override { Log("M", strip); }
    void DrawToTarget(CViewDrawTarget* target, int32_t x, int32_t y, uint32_t strip) override {
        Log("G", strip);
        const TileRect& r = m_strips[strip];
        target->Blit(Texture(), StripLeft(x, strip), y - int32_t(r.h), 0, 0, int32_t(r.w), int32_t(r.h));
    }
    void DrawWhole(int32_t x, int32_t y, uint32_t colour) override {
        Log("W", colour);
        const int32_t left = x - int32_t(m_fw - 1) * int32_t(m_strips[0].w);
        Fill(left, y - m_height, int32_t(GetPictureWidth()), m_height, colour);
    }
    void InvalidateWhole(int32_t, int32_t) override {}
    bool HasShadow() const override { return m_shadow; }
    void DrawShadow(int32_t, int32_t, uint32_t strip) override { Log("S", strip); }
    void InvalidateShadow(int32_t, int32_t, uint32_t) override {}
    void InvalidateStrip(uint32_t, int32_t, int32_t) override {}
    bool LoadFile(const char*) override { return true; }
    uint32_t GetFootprintWidth() const override { return m_fw; }
    uint32_t GetFootprintHeight() const override { return m_fh; }
    uint32_t GetCategory() const override { return m_category; }
    const TileRect* GetStripRects() const override { return m_strips.data(); }
    uint16_t GetTileId() const override { return m_id; }
    CMemoryTexture* GetTexture() const override { return m_texture; }
    CMemoryTexture* GetSecondSprite(TileRect*) const override { return nullptr; }
    int32_t GetOverlayState() const override { return 0; }
    void Tick(int32_t x, int32_t y, uint32_t strip) override {
        m_log->push_back("T " + std::to_string(m_id) + " " + std::to_string(strip) + " " + std::to_string(x) +
                         " " + std::to_string(y));
    }
    uint32_t GetPictureWidth() const override { return 17 * (m_fw + m_fh); }
    uint32_t GetPictureHeight() const override { return uint32_t(m_height); }
    void SetOverlay(uint16_t, uint16_t, int32_t, int32_t, bool) override {}
    uint32_t GetBuiltHeight() const override { return uint32_t(m_height); }

    bool m_shadow = false;

private:
    int32_t StripLeft(int32_t x, uint32_t strip) const {
        return strip >= m_fw ? x + int32_t(m_strips[strip].w) : x;
    }
    void Log(const char* kind, uint32_t value) const {
        m_log->push_back(std::string(kind) + " " + std::to_string(m_id) + " " + std::to_string(value));
    }
    static void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
        const uint32_t old = dod_SetConstantColor(colour);
        dod_FillSolidRect(x, y, w, h);
        dod_SetConstantColor(old);
    }
    CMemoryTexture* Texture() {
        if (!m_texture)
            m_texture = SolidTexture(34, 200, m_colour);
        return m_texture;
    }

    uint16_t m_id;
    uint32_t m_category;
    uint32_t m_fw;
    uint32_t m_fh;
    int32_t m_height;
    uint32_t m_colour;
    CallLog* m_log;
    std::vector<TileRect> m_strips;
    CMemoryTexture* m_texture = nullptr;
};

// The tiles of the fixture map.
constexpr uint16_t kGround = 1;
constexpr uint16_t kWater = 2;
constexpr uint16_t kHouse = 10;  // 1 x 1, one row pair high
constexpr uint16_t kHall = 11;   // 3 x 2, 80 pixels
constexpr uint16_t kTower = 12;  // 1 x 1, 130 pixels: reaches five row pairs up
constexpr uint32_t kGroundColour = 0xFF3C7832u;
constexpr uint32_t kWaterColour = 0xFF2850A0u;
constexpr uint32_t kHouseColour = 0xFFC83C28u;
constexpr uint32_t kHallColour = 0xFFDCB43Cu;
constexpr uint32_t kTowerColour = 0xFF8C50B4u;

// The view at (0, 40), 238 x 154 (7 columns, 15 rows), on a 16 x 40 map of ground with water
// in the top rows.
class TownDrawTest : public lvtest::ViewTest {
protected:
    static constexpr int32_t kViewX = 0;
    static constexpr int32_t kViewY = 40;
    static constexpr int32_t kViewW = 238;
    static constexpr int32_t kViewH = 154;
    static constexpr uint32_t kColumns = 16;
    static constexpr uint32_t kRows = 40;

    void SetUp() override {
        lvtest::ViewTest::SetUp();
        if (HasFatalFailure())
            return;
        m_window = m_graphics->Window();
        SetIsoAnimMaker(nullptr);
        // The frame's clipping: by the dirty region.
        dod_Set2dClippingMode(2);
    }

    // The loaded view with the fixture's tiles and map; the offscreen target unless told.
    CLightningView& MapView(bool offscreen = true) {
        WriteIni(m_iniLines);
        CLightningView& view = View();
        view.SetPosition(kViewX, kViewY, 0);
        view.SetSize(kViewW, kViewH, 0);
        view.LoadData();
        view.SetDisplayOption(kOptionOffscreen, offscreen ? 1 : 0);
        view.CreateDrawTarget(offscreen);
        view.InitDrawTarget(kViewW, kViewH, kViewX, kViewY);
        AddTile(kGround, 40, 1, 1, 21, kGroundColour);
        AddTile(kWater, 14, 1, 1, 21, kWaterColour);
        AddTile(kHouse, 0, 1, 1, 42, kHouseColour);
        AddTile(kHall, 3, 3, 2, 80, kHallColour);
        AddTile(kTower, 4, 1, 1, 130, kTowerColour);
        view.GetTiles().FinishLoading();
        view.CreateDefaultGrid(kColumns, kRows);
        view.SetVisible(true);
        m_log.clear();
        return view;
    }
    PaintTile* AddTile(uint16_t id, uint32_t category, uint32_t fw, uint32_t fh, int32_t height,
                       uint32_t colour) {
        auto tile = std::make_unique<PaintTile>(id, category, fw, fh, height, colour, &m_log);
        PaintTile* kept = tile.get();
        View().GetTiles().Add(std::move(tile), id);
        return kept;
    }
    PaintTile* Tile(uint16_t id) { return static_cast<PaintTile*>(View().GetTiles().Get(id)); }
    void Place(uint32_t column, uint32_t row, uint16_t tile) {
        View().WriteFootprint(column, row, tile, View().GetTiles().Get(tile)->GetCategory() == 14 ? 0 : 1);
    }
    // A figure slice standing on a cell (the figure layer's head of the cell).
    void PutFigure(uint32_t column, uint32_t row, uint16_t figure, uint8_t slice) {
        TownCell* cell = View().CellAt(column, row, kFigureLayer);
        ASSERT_NE(cell, nullptr);
        cell->index = figure;
        cell->strip = slice;
    }
    // Figures log "F <id> <slice>" and their shadows "H <id> <slice>".
    void LogFigures() {
        View().SetFigureStandIn([this](uint16_t figure, uint8_t slice, bool shadow) {
            m_log.push_back(std::string(shadow ? "H " : "F ") + std::to_string(figure) + " " +
                            std::to_string(slice));
        });
    }

    // One frame with the whole screen dirty, or with the dirty region as it is.
    void FullFrame() {
        g_ScreenList.AddDirtyRect({0, 0, g_ScreenWidth, g_ScreenHeight});
        Frame();
    }
    void Frame() {
        View().Draw(-1, {});
        g_ScreenList.PresentFrame();
    }
    kvplat::PresentedFrame Presented() const {
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(m_window, &frame));
        return frame;
    }
    uint32_t Pixel(int32_t x, int32_t y) const { return Presented().Pixel(x, y) & 0xFFFFFFu; }
    // The presented frame as a picture file.
    bool SaveFrame(const std::string& name) const {
        kvplat::PresentedFrame frame = Presented();
        return kvplat::VexSaveArgbPixels(frame.pixels.data(), frame.width, frame.height, kvplat::kVexSavePng,
                                         name.c_str());
    }
    // FNV-1a over the view's presented pixels.
    uint64_t ViewHash() const {
        const kvplat::PresentedFrame frame = Presented();
        uint64_t hash = 1469598103934665603ull;
        for (int32_t y = kViewY; y < kViewY + kViewH; ++y)
            for (int32_t x = kViewX; x < kViewX + kViewW; ++x) {
                hash ^= frame.Pixel(x, y) & 0xFFFFFFu;
                hash *= 1099511628211ull;
            }
        return hash;
    }
    // The position of a call in the log, or -1.
    int Find(const std::string& call) const {
        for (size_t i = 0; i < m_log.size(); ++i)
            if (m_log[i] == call)
                return int(i);
        return -1;
    }
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& call : m_log)
            n += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    // The settings MapView writes; a test changes them before.
    void SetIni(const std::string& key, const std::string& value) {
        for (std::string& line : m_iniLines)
            if (line.rfind(key + "=", 0) == 0) {
                line = key + "=" + value;
                return;
            }
        m_iniLines.push_back(key + "=" + value);
    }

    CallLog m_log;
    std::vector<std::string> m_iniLines = lvtest::IsoIniLines();
    kvplat::DisplayWindow* m_window = nullptr;
};

}  // namespace tdtest
