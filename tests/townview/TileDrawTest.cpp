// The base tile's drawing and dirty rectangles, and the winter whitening of its palette, checked
// by pixels on a canvas and by the back buffer's dirty region.
#include "TileTestFixture.h"

using namespace tiletest;

namespace {

// Texture pixel (x, y) has index 1 + x, so each column shows which texture column it came from.
uint32_t ColourOfColumn(int32_t textureX) { return Rgb(RampPalette()[uint32_t(1 + textureX)]); }

class TileDrawTest : public TileTest {
protected:
    void SetUp() override {
        TileTest::SetUp();
        WriteTexture("tiles/cols.bmp", 120, 64, [](int32_t x, int32_t) { return uint8_t(1 + x); });
    }
    // A tile of the given footprint over a picture at (2, 4) of the texture, 30 high.
    CObjectTile& Tile(uint32_t fw, uint32_t fh, std::vector<LetRecord> records = {}) {
        LetFile file = OneCellTile(7, "tiles/cols.bmp");
        file.fw = fw;
        file.fh = fh;
        file.picture = {2, 4, 17 * (fw + fh), 30};
        file.strips = LetStripRects(file.picture, fw, fh);
        file.records = std::move(records);
        WriteTile("tiles/t.let", file);
        m_tile = std::make_unique<CObjectTile>();
        EXPECT_TRUE(m_tile->LoadFile("tiles/t.let"));
        return *m_tile;
    }
    std::unique_ptr<CObjectTile> m_tile;
};

TEST_F(TileDrawTest, OneCellTileDrawsItsWholePictureAboveThePosition) {
    CObjectTile& tile = Tile(1, 1);
    EXPECT_EQ(tile.GetStripCount(), 1u);
    BeginCanvas(120, 120);
    tile.DrawWhole(50, 100, 0xFFFFFFFFu);
    EXPECT_PRED2(Near, Pixel(50, 70), ColourOfColumn(2)) << "top-left at (x, y - picture height)";
    EXPECT_PRED2(Near, Pixel(83, 99), ColourOfColumn(35));
    EXPECT_EQ(Pixel(49, 70), 0u);
    EXPECT_EQ(Pixel(50, 69), 0u);
    EXPECT_EQ(Pixel(50, 100), 0u);
    EXPECT_EQ(Pixel(84, 99), 0u);
}

TEST_F(TileDrawTest, WidePictureStartsFootprintWidthLessOneStripsLeft) {
    CObjectTile& tile = Tile(3, 1);
    BeginCanvas(120, 120);
    tile.DrawWhole(60, 100, 0xFFFFFFFFu);
    // Strip 0 is 17 wide: the picture starts 2 x 17 left of x and is 68 wide.
    EXPECT_PRED2(Near, Pixel(26, 80), ColourOfColumn(2));
    EXPECT_EQ(Pixel(25, 80), 0u);
    EXPECT_PRED2(Near, Pixel(93, 80), ColourOfColumn(69));
    EXPECT_EQ(Pixel(94, 80), 0u);
}

TEST_F(TileDrawTest, StripsDrawTheirOwnColumnsAndTheRightEdgeOneStripFurther) {
    CObjectTile& tile = Tile(2, 2);  // strips 17, 34, 17 wide
    BeginCanvas(120, 120);
    tile.Draw(40, 100, 0);  // the left half of the left cell
    EXPECT_EQ(DrawnColumns(99),
              (std::vector<int32_t>{40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56}));
    EXPECT_PRED2(Near, Pixel(40, 99), ColourOfColumn(2));

    BeginCanvas(120, 120);
    tile.Draw(40, 100, 2);  // strip fw: drawn one strip width right of the cell's x
    const std::vector<int32_t> columns = DrawnColumns(90);
    ASSERT_FALSE(columns.empty());
    EXPECT_EQ(columns.front(), 57);
    EXPECT_EQ(columns.back(), 73);
    EXPECT_PRED2(Near, Pixel(57, 90), ColourOfColumn(2 + 51));
}

TEST_F(TileDrawTest, ShadowLiesWhereItsOffsetPlacesItInThePicture) {
    LetFrameSet shadow;
    shadow.x = 2 + 5;   // texture coordinates: 5 right of the picture's left edge
    shadow.y = 4 + 26;  // and 26 below its top
    shadow.frames = {{80, 40, 10, 6}};
    CObjectTile& tile = Tile(1, 1, {{kLetRecordShadow, shadow}});
    ASSERT_TRUE(tile.HasShadow());
    BeginCanvas(120, 120);
    tile.DrawShadow(50, 100, 0);
    // The picture's top-left is at (50, 70): the shadow at (55, 96), 10 x 6.
    EXPECT_PRED2(Near, Pixel(55, 96), ColourOfColumn(80));
    EXPECT_PRED2(Near, Pixel(64, 101), ColourOfColumn(89));
    EXPECT_EQ(Pixel(54, 96), 0u);
    EXPECT_EQ(Pixel(55, 95), 0u);

    ClearDirty();
    tile.InvalidateShadow(50, 100, 0);
    EXPECT_TRUE(IsDirty(55, 96, 65, 102));
    EXPECT_FALSE(IsDirty(0, 0, 55, 600));
    EXPECT_FALSE(IsDirty(0, 102, 800, 600));
}

TEST_F(TileDrawTest, InvalidationCoversThePictureAndStaysInsideTheView) {
    CObjectTile& tile = Tile(2, 1);
    ClearDirty();
    tile.InvalidateWhole(100, 200);
    EXPECT_TRUE(IsDirty(83, 170, 134, 200));
    EXPECT_FALSE(IsDirty(0, 0, 83, 600));
    EXPECT_FALSE(IsDirty(134, 0, 800, 600));
    EXPECT_FALSE(IsDirty(0, 200, 800, 600));

    ClearDirty();
    tile.InvalidateStrip(0, 100, 200);  // 17 wide, one row step lower than the picture
    EXPECT_TRUE(IsDirty(100, 200 - 19, 117, 200));
    EXPECT_FALSE(IsDirty(0, 0, 100, 600));
    EXPECT_FALSE(IsDirty(117, 0, 800, 600));
    EXPECT_FALSE(IsDirty(0, 0, 800, 200 - 19));

    // A picture reaching above the view's top is cut at it.
    m_view->SetPosition(0, 40, 0);
    ClearDirty();
    tile.InvalidateWhole(100, 50);
    EXPECT_TRUE(IsDirty(83, 40, 134, 50));
    EXPECT_FALSE(IsDirty(0, 0, 800, 40));
}

TEST_F(TileDrawTest, MaskedStripTakesItsAlphaFromTheFogMask) {
    // The mask beside the texture: opaque in the left half of the picture, clear in the right.
    WriteTexture("tiles/fogmaps/cols.bmp", 120, 64,
                 [](int32_t x, int32_t) { return uint8_t(x < 19 ? 255 : 0); });
    CObjectTile& tile = Tile(1, 1);
    ASSERT_NE(tile.GetGraphics()->m_fogMask, nullptr);
    BeginCanvas(120, 120);
    tile.DrawMasked(50, 100, 0);
    EXPECT_PRED2(Near, Pixel(50, 90), ColourOfColumn(2));
    EXPECT_EQ(Pixel(80, 90), 0u);

    CTileGraphics noMask;
    CLetReader reader;
    ASSERT_TRUE(reader.ReadTileFile("tiles/t.let", noMask));
    noMask.m_fogMask = nullptr;
    BeginCanvas(120, 120);
    CTileBase::DrawStripMasked(noMask, 50, 100, 0);
    EXPECT_TRUE(DrawnColumns(90).empty()) << "no mask, nothing drawn";
}

TEST(TileWinter, WhitensTowardsTheBrightestComponent) {
    struct Case {
        uint32_t entry;
        uint32_t index;
        int32_t amount;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFFC86432, 230, 40, 0xFFDC8C5A},   // (200, 100, 50): t = 220 -> (220, 140, 90)
        {0xFFC86432, 224, 40, 0xFFDC804E},   // amount x 0.7 = 28: (220, 128, 78)
        {0xFFC86432, 240, 40, 0xFFDCAC7A},   // amount x 1.8 = 72: (220, 172, 122)
        {0xFFC86432, 247, 40, 0xFFDC8C5A},   // past the 1.8 band: the amount itself
        {0x80F00A0A, 230, 40, 0x80F03232},   // bright (240): t = 240, alpha kept
        {0xFFEAEAEA, 230, 110, 0xFFFEFEFE},  // 234 + 20 = 254
        {0xFFFAFA00, 230, 40, 0xFFFAFA28},   // components equal to t stay
    };
    for (const Case& c : cases)
        EXPECT_EQ(TileTextureCache::WhitenEntry(c.entry, c.index, c.amount), c.expected)
            << std::hex << c.entry << " at " << std::dec << c.index;
}

TEST_F(TileDrawTest, WinterChangesOnlyEntries224UpOfFlaggedTexturesAndZeroRestores) {
    // Column 0 of the picture has index 100, column 1 index 230.
    WriteTexture("tiles/snow.bmp", 34, 40, [](int32_t x, int32_t) { return uint8_t(x == 0 ? 100 : 230); });
    LetFile file = OneCellTile(3, "tiles/snow.bmp");
    file.params = {1};
    WriteTile("tiles/snow.let", file);
    CObjectTile tile;
    ASSERT_TRUE(tile.LoadFile("tiles/snow.let"));
    const uint32_t summer100 = Rgb(RampPalette()[100]);
    const uint32_t summer230 = Rgb(RampPalette()[230]);  // (230, 25, 115)

    auto draw = [&] {
        BeginCanvas(40, 50);
        tile.DrawWhole(0, 45, 0xFFFFFFFFu);
    };
    TileTextureCache::ApplyWinter(40);
    EXPECT_EQ(TileTextureCache::GetWinterAmount(), 40);
    draw();
    EXPECT_PRED2(Near, Pixel(0, 20), summer100);
    EXPECT_PRED2(Near, Pixel(1, 20), 0xFA419Bu) << "(230, 25, 115) whitened towards 250 by 40";
    TileTextureCache::ApplyWinter(0);
    draw();
    EXPECT_PRED2(Near, Pixel(1, 20), summer230);
}

TEST_F(TileDrawTest, FreeingTheCacheLeavesNoWinterForTheNextTextures) {
    WriteTexture("tiles/snow.bmp", 34, 40, [](int32_t, int32_t) { return uint8_t(230); });
    LetFile file = OneCellTile(3, "tiles/snow.bmp");
    file.params = {1};
    WriteTile("tiles/snow.let", file);
    TileTextureCache::ApplyWinter(110);
    TileTextureCache::FreeAll();
    EXPECT_EQ(TileTextureCache::GetWinterAmount(), 0);
    // A tile loaded afterwards shows its summer colours.
    CObjectTile tile;
    ASSERT_TRUE(tile.LoadFile("tiles/snow.let"));
    BeginCanvas(40, 50);
    tile.DrawWhole(0, 45, 0xFFFFFFFFu);
    EXPECT_PRED2(Near, Pixel(1, 20), Rgb(RampPalette()[230]));
}

}  // namespace
