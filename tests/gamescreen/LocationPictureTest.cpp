// The picture of a location letter, built from a small 8-bit chart of known pixels with a cell
// frame whose rim alone is opaque and a marker sheet whose frame 7 is red: where the cut-out lies,
// the sepia colours, the revealed and hidden cells, the marker, and the drawing state after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "2DLib/PackedTexture.h"
#include "2DLib/TextureRegistry.h"
#include "gamescreen/LocationPicture.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/Image.h"
#include "widgets/WidgetFixture.h"
#include "world/MessageList.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kCellW = 20;
constexpr int32_t kCellH = 16;
constexpr int32_t kChartW = 2400;
constexpr int32_t kChartH = 1800;
constexpr uint32_t kRim = 0xFF00FF00u;
constexpr uint32_t kMarker = 0xFFFF0000u;
constexpr int32_t kMarkerSize = 6;

intptr_t Handle(CMemoryTexture* t) { return reinterpret_cast<intptr_t>(t); }

// Drawn pixels are blended: each channel within a little of the colour.
bool Near(uint32_t pixel, uint32_t colour) {
    for (int shift : {0, 8, 16, 24})
        if (std::abs(int(pixel >> shift & 0xFF) - int(colour >> shift & 0xFF)) > 8)
            return false;
    return true;
}

// The chart's palette index at a chart pixel: a pattern that differs between neighbours.
uint8_t ChartIndex(int32_t x, int32_t y) { return uint8_t((x * 7 + y * 13) & 0xFF); }
// The chart's palette: a spread of colours with full alpha.
uint32_t ChartColour(int32_t i) {
    return 0xFF000000u | uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2);
}

class LocationPictureTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // The cell frame: a one-pixel rim, clear inside.
        std::vector<uint32_t> frame(size_t(kCellW) * kCellH, 0u);
        for (int32_t y = 0; y < kCellH; ++y)
            for (int32_t x = 0; x < kCellW; ++x)
                if (x == 0 || y == 0 || x == kCellW - 1 || y == kCellH - 1)
                    frame[size_t(y) * kCellW + size_t(x)] = kRim;
        SavePixels("art/frame.tga", frame, kCellW, kCellH);
        // Eight marker frames side by side; only frame 7 is red.
        std::vector<uint32_t> marks(size_t(8 * kMarkerSize) * kMarkerSize, 0xFF0000FFu);
        for (int32_t y = 0; y < kMarkerSize; ++y)
            for (int32_t x = 7 * kMarkerSize; x < 8 * kMarkerSize; ++x)
                marks[size_t(y) * 8 * kMarkerSize + size_t(x)] = kMarker;
        SavePixels("art/marks.tga", marks, 8 * kMarkerSize, kMarkerSize);
        std::string ini =
            "[TEX21004]\nTextureFile = art/frame.tga\nUseAlpha = true\nCount = 1\nOffsetNSize0 = 0 0 " +
            std::to_string(kCellW) + " " + std::to_string(kCellH) +
            "\n[TEX30033]\nTextureFile = art/marks.tga\nUseAlpha = true\nCount = 8\n";
        for (int32_t f = 0; f < 8; ++f)
            ini += "OffsetNSize" + std::to_string(f) + " = " + std::to_string(f * kMarkerSize) + " 0 " +
                   std::to_string(kMarkerSize) + " " + std::to_string(kMarkerSize) + "\n";
        WriteFile("scripts/pictures.ini", ini);

        m_chart = dod_CreateMemoryTexture(kChartW, kChartH, 0x20);
        ASSERT_NE(m_chart, nullptr);
        TextureLockRecord lock{};
        ASSERT_TRUE(dod_LockTexture(Handle(m_chart), &lock, 2));
        for (int32_t y = 0; y < kChartH; ++y)
            for (int32_t x = 0; x < kChartW; ++x)
                static_cast<uint8_t*>(lock.pixels)[int64_t{y} * lock.pitch + x] = ChartIndex(x, y);
        dod_UnlockTexture(Handle(m_chart));
        uint32_t palette[256];
        for (int32_t i = 0; i < 256; ++i)
            palette[i] = ChartColour(i);
        dod_ChangePalette(m_chart, palette);
    }
    void TearDown() override {
        if (m_picture)
            dod_FreeMemoryTexture(m_picture);
        if (m_chart)
            dod_FreeMemoryTexture(m_chart);
        g_TextureRegistry.Clear();
        WidgetTest::TearDown();
    }
    void SavePixels(const std::string& name, const std::vector<uint32_t>& pixels, int32_t w,
                    int32_t h) const {
        const fs::path path = fs::path(m_folder.Path()) / name;
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(kvplat::VexSaveArgbPixels(pixels.data(), w, h, 4, path.string().c_str()));
    }
    void LoadPictures(bool frame, bool marker) {
        if (frame) {
            ASSERT_TRUE(g_TextureRegistry.AddTexture("./scripts/pictures.ini", kLocationFrameTexture));
        }
        if (marker) {
            ASSERT_TRUE(g_TextureRegistry.AddTexture("./scripts/pictures.ini", kLocationMarkerTexture));
        }
    }
    static void Letter(CMessage& letter, uint16_t mask, uint16_t x, uint16_t y) {
        letter.m_kind = kLetterMap;
        letter.SetPayloadU16(2, mask);
        letter.SetPayloadU16(4, x);
        letter.SetPayloadU16(6, y);
    }
    CMemoryTexture* Build(const CMessage& letter) {
        return BuildLocationPicture(letter, m_chart, TexRect{0, 0, kChartW, kChartH});
    }
    // The picture's pixels, row by row.
    std::vector<uint32_t> Pixels(CMemoryTexture* picture) {
        TextureLockRecord lock{};
        std::vector<uint32_t> out;
        EXPECT_TRUE(dod_LockTexture(Handle(picture), &lock, 1));
        if (!lock.pixels)
            return out;
        for (int32_t y = 0; y < lock.height; ++y)
            for (int32_t x = 0; x < lock.width; ++x)
                out.push_back(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(lock.pixels) +
                                                                int64_t{y} * lock.pitch)[x]);
        dod_UnlockTexture(Handle(picture));
        return out;
    }

    CMemoryTexture* m_chart = nullptr;
    CMemoryTexture* m_picture = nullptr;
};

TEST(LocationCutOutTest, TheCutOutStaysInsideTheAllowedAreaAndTheMarkerOnThePoint) {
    // A 3 x 3 cut-out of 60 x 48 pixels (cells 20 x 16).
    struct Case {
        const char* where;
        int32_t x, y;
        int32_t left, top;
    };
    const Case cases[] = {
        {"inside", 1000, 800, 970, 776},
        {"left edge", 70, 800, kLocationAreaLeft, 776},
        {"right edge", 2330, 800, kLocationAreaRight - 60, 776},
        {"top edge", 1000, 0, 970, kLocationAreaTop},
        {"bottom edge", 1000, 1735, 970, kLocationAreaBottom - 48},
        {"top left corner", 0, 0, kLocationAreaLeft, kLocationAreaTop},
        {"bottom right corner", 65535, 65535, kLocationAreaRight - 60, kLocationAreaBottom - 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const LocationCutOut cut = PlaceLocationCutOut(c.x, c.y, kCellW, kCellH);
        EXPECT_EQ(cut.left, c.left);
        EXPECT_EQ(cut.top, c.top);
        // The marker is the point seen from the cut-out's corner (outside it when the point is).
        EXPECT_EQ(cut.markerX, c.x - c.left);
        EXPECT_EQ(cut.markerY, c.y - c.top);
    }
}

TEST(LocationCutOutTest, SepiaColoursKeepAlphaAndFollowTheGreyOfTheColour) {
    struct Case {
        uint32_t in, out;
    };
    const Case cases[] = {
        {0xFF000000u, 0xFF000000u},  // black stays black
        {0xFFFFFFFFu, 0xFFFFFF7Fu},  // white: red and green full, blue half
        {0x80808080u, 0x80E08020u},  // middle grey, alpha kept
        {0xFFFF0000u, 0xFF7F4000u},  // pure red: its grey is dark
    };
    for (const Case& c : cases)
        EXPECT_EQ(SepiaColour(c.in), c.out) << std::hex << c.in;
}

TEST_F(LocationPictureTest, RevealedCellsShowTheChartInSepiaUnderTheFrameAndHiddenCellsAreClear) {
    LoadPictures(true, true);
    CMessage letter;
    // Cells 0 (top left) and 4 (centre) revealed.
    Letter(letter, 0x11, 1000, 800);
    m_picture = Build(letter);
    ASSERT_NE(m_picture, nullptr);
    const std::vector<uint32_t> px = Pixels(m_picture);
    ASSERT_EQ(px.size(), size_t(9 * kCellW * kCellH));
    const LocationCutOut cut = PlaceLocationCutOut(1000, 800, kCellW, kCellH);
    const int32_t width = 3 * kCellW;
    auto at = [&](int32_t x, int32_t y) { return px[size_t(y) * size_t(width) + size_t(x)]; };
    for (int32_t cell = 0; cell < 9; ++cell) {
        SCOPED_TRACE(testing::Message() << "cell " << cell);
        const int32_t x0 = (cell % 3) * kCellW, y0 = (cell / 3) * kCellH;
        if (cell != 0 && cell != 4) {
            for (int32_t y = y0; y < y0 + kCellH; ++y)
                for (int32_t x = x0; x < x0 + kCellW; ++x)
                    ASSERT_EQ(at(x, y), 0u) << x << "," << y;
            continue;
        }
        EXPECT_TRUE(Near(at(x0, y0), kRim)) << std::hex << at(x0, y0);
        EXPECT_TRUE(Near(at(x0 + kCellW - 1, y0 + kCellH - 1), kRim));
        // Inside the rim and away from the marker: the chart's pixel through the sepia palette.
        const int32_t x = x0 + 3, y = y0 + 3;
        EXPECT_EQ(at(x, y), SepiaColour(ChartColour(ChartIndex(cut.left + x, cut.top + y))));
    }
    // The marker's red square is centred on the point (the centre cell's middle here).
    int32_t minX = width, maxX = -1, minY = 3 * kCellH, maxY = -1;
    for (int32_t y = 0; y < 3 * kCellH; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (Near(at(x, y), kMarker)) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    EXPECT_EQ(minX, cut.markerX - kMarkerSize / 2);
    EXPECT_EQ(maxX, cut.markerX - kMarkerSize / 2 + kMarkerSize - 1);
    EXPECT_EQ(minY, cut.markerY - kMarkerSize / 2);
    EXPECT_EQ(maxY, cut.markerY - kMarkerSize / 2 + kMarkerSize - 1);
}

TEST_F(LocationPictureTest, TheDrawingStateIsAsBefore) {
    LoadPictures(true, true);
    CMessage letter;
    Letter(letter, 0x1FF, 100, 100);
    const int32_t mode = dod_Set2dClippingMode(1);
    const intptr_t dest = dod_SetRenderDest(-1);
    const intptr_t source = dod_SetRenderSource(Handle(m_chart));
    const uint32_t colour = dod_SetConstantColor(0x80402010u);
    // The library gives its own handle for the back buffer: what a set returns is compared.
    const intptr_t destBefore = dod_SetRenderDest(-1);
    m_picture = Build(letter);
    ASSERT_NE(m_picture, nullptr);
    EXPECT_EQ(dod_Set2dClippingMode(mode), 1);
    EXPECT_EQ(dod_SetRenderDest(dest), destBefore);
    EXPECT_EQ(dod_SetRenderSource(source), Handle(m_chart));
    EXPECT_EQ(dod_SetConstantColor(colour), 0x80402010u);
}

TEST_F(LocationPictureTest, WithoutTheFrameOrAnEightBitChartThereIsNoPicture) {
    CMessage letter;
    Letter(letter, 0x1FF, 1000, 800);
    // No frame picture: no size for the picture.
    EXPECT_EQ(Build(letter), nullptr);
    LoadPictures(true, false);
    // A 32-bit chart has no palette to turn sepia.
    CMemoryTexture* colourChart = dod_CreateMemoryTexture(64, 64, 0x3);
    ASSERT_NE(colourChart, nullptr);
    EXPECT_EQ(BuildLocationPicture(letter, colourChart, TexRect{0, 0, 64, 64}), nullptr);
    dod_FreeMemoryTexture(colourChart);
    EXPECT_EQ(BuildLocationPicture(letter, nullptr, TexRect{}), nullptr);
    // Without the marker sheet the picture is made all the same.
    m_picture = Build(letter);
    EXPECT_NE(m_picture, nullptr);
}

TEST_F(LocationPictureTest, ACutOutBeyondASmallChartLeavesThatPartClear) {
    LoadPictures(true, false);
    CMessage letter;
    Letter(letter, 0x1FF, 1000, 800);
    // A chart rectangle that ends inside the cut-out: the rest of the cut-out stays clear
    // (under the frame's clear inside), nothing is read past the rectangle.
    const LocationCutOut cut = PlaceLocationCutOut(1000, 800, kCellW, kCellH);
    const TexRect small{0, 0, cut.left + 30, cut.top + 24};
    m_picture = BuildLocationPicture(letter, m_chart, small);
    ASSERT_NE(m_picture, nullptr);
    const std::vector<uint32_t> px = Pixels(m_picture);
    const int32_t width = 3 * kCellW;
    auto at = [&](int32_t x, int32_t y) { return px[size_t(y) * size_t(width) + size_t(x)]; };
    EXPECT_EQ(at(25, 20), SepiaColour(ChartColour(ChartIndex(cut.left + 25, cut.top + 20))));
    EXPECT_EQ(at(45, 20), 0u);
    EXPECT_EQ(at(25, 40), 0u);
}

}  // namespace
