// The building overlay: construction progress drawn as site, built part and fade band, and fire.
#include "TileTestFixture.h"

using namespace tiletest;

namespace {

// Outside the indices 1 to 120 that cols.bmp uses, so a site pixel can't be taken for a tile
// pixel.
constexpr uint8_t kSiteIndex = 200;

class TileOverlayTest : public TileTest {
protected:
    // The base SetUp comes first, since it enters the scratch folder and starts the graphics that
    // the writes and loads below rely on.
    void SetUp() override {
        TileTest::SetUp();
        // Each column has its own index, so a drawn pixel's colour tells which texture column it
        // came from.
        WriteTexture("tiles/cols.bmp", 120, 64, [](int32_t x, int32_t) { return uint8_t(1 + x); });
        WriteTexture("tiles/site.bmp", 40, 64, [](int32_t, int32_t) { return kSiteIndex; });
        // Fire set 1: frames 0..5, the loop from 3; set 2: frames 0..3, the loop from 1.
        m_fire1 = FireSet(6, 3, 100);
        m_fire2 = FireSet(4, 1, 250);
        g_FireFrameSets[0] = LoadFireSet(m_fire1);
        g_FireFrameSets[1] = LoadFireSet(m_fire2);

        // A 1 x 1 building 60 high whose site set covers the whole picture, with four fire points.
        LetFile file = OneCellTile(9, "tiles/cols.bmp");
        // OneCellTile makes a picture 40 high. The strips were cut from that one, so they have to
        // be computed again from the new picture.
        file.picture = {0, 0, 34, 60};
        file.strips = LetStripRects(file.picture, 1, 1);
        LetFrameSet site;
        site.frames = {{0, 0, 34, 60}};
        site.texture = "tiles/site.bmp";
        // The first two points burn with fire set 1 and the last two with set 2, which is why the
        // tests check m_fire[0..1] and m_fire[2..3] against different loops.
        site.params = {LetFirePoint(10, 30), LetFirePoint(20, 30), LetFirePoint(10, 50),
                       LetFirePoint(20, 50)};
        file.records.push_back({kLetRecordSite, site});
        WriteTile("tiles/house.let", file);
        ASSERT_TRUE(m_tile.LoadFile("tiles/house.let"));
    }

    // The params hold the frame time first, then the loop's first frame. Frames are 6 wide from
    // column 40, so six of them end at column 76, inside the 120 wide texture.
    static LetFrameSet FireSet(uint32_t frames, uint32_t first, uint32_t frameTime) {
        LetFrameSet set;
        set.params = {frameTime, first};
        for (uint32_t i = 0; i < frames; ++i)
            set.frames.push_back({40 + 6 * i, 0, 6, 8});
        set.texture = "tiles/cols.bmp";
        return set;
    }
    // Goes through the writer's bytes so that the set is read by the real loader. The cursor
    // points into the local buffer, which therefore has to live until Load returns.
    static std::unique_ptr<CSpriteFrameSet> LoadFireSet(const LetFrameSet& body) {
        std::vector<uint8_t> bytes;
        AppendLetFrameSet(bytes, body);
        LetCursor cursor(bytes.data(), bytes.size());
        auto set = std::make_unique<CSpriteFrameSet>();
        set->Load(cursor, nullptr, -1);
        return set;
    }
    // The 1 added here matches the one in the cols.bmp writer: column 10 has palette entry 11.
    static uint32_t Tile(int32_t textureX) { return Rgb(RampPalette()[uint32_t(1 + textureX)]); }

    LetFrameSet m_fire1;
    LetFrameSet m_fire2;
    CBuiltTile m_tile;
};

TEST_F(TileOverlayTest, UnderConstructionTheBuiltPartRisesThroughAFadeBandOverTheSite) {
    // 25 less a tenth of 100 gives 15.
    m_tile.SetOverlay(25, 100, 50, 100, false);
    // Not burning with the overlay active: the shown progress is a tenth of the total lower.
    EXPECT_EQ(m_tile.m_done, 15);
    EXPECT_EQ(m_tile.GetOverlayState(), 1);
    EXPECT_EQ(m_tile.GetBuiltHeight(), 9u);  // 15 x 60 / 100

    BeginCanvas(120, 120);
    // Drawn at (50, 100), the picture covers columns 50 to 83 and rows 40 to 99, so the 9 built
    // rows are 91 to 99.
    m_tile.Draw(50, 100, 0);
    EXPECT_PRED2(Near, Pixel(50, 99), Tile(0)) << "the built rows";
    EXPECT_PRED2(Near, Pixel(60, 91), Tile(10));
    const uint32_t site = Rgb(RampPalette()[kSiteIndex]);
    EXPECT_PRED2(Near, Pixel(50, 50), site) << "above the band only the site";
    // The band lies on top of the built part, in rows 69 to 90, so row 85 is well inside it.
    const uint32_t band = Pixel(50, 85);
    EXPECT_FALSE(Near(band, site) || Near(band, Tile(0))) << "inside the band the two are blended";
    EXPECT_PRED2(Near, Pixel(50, 90 - 23), site) << "the band is 22 rows";
}

TEST_F(TileOverlayTest, FinishedAndNotBurningTheStripIsDrawnPlainly) {
    m_tile.SetOverlay(100, 100, 50, 100, false);
    EXPECT_EQ(m_tile.GetOverlayState(), 0);
    BeginCanvas(120, 120);
    m_tile.Draw(50, 100, 0);
    // Row 41 is near the top of the picture, so tile colour here means the strip is drawn at full
    // height and not the site.
    EXPECT_PRED2(Near, Pixel(50, 41), Tile(0));
}

TEST_F(TileOverlayTest, SameProgressTwiceInvalidatesNothing) {
    // Empties the region first, so the dirty rectangle found below comes from SetOverlay alone.
    ClearDirty();
    m_tile.SetOverlay(100, 100, 50, 100, false);
    EXPECT_TRUE(IsDirty(50, 40, 84, 100));
    ClearDirty();
    m_tile.SetOverlay(100, 100, 50, 100, false);
    EXPECT_TRUE(NothingDirty());
}

TEST_F(TileOverlayTest, FireFromHalfDoneShowsTheIgnitionFramesBelowItStartsInsideTheLoop) {
    m_tile.SetOverlay(80, 100, 50, 100, true);
    EXPECT_EQ(std::vector<int8_t>(m_tile.m_fire, m_tile.m_fire + 4), (std::vector<int8_t>{0, 0, 0, 0}));
    EXPECT_EQ(m_tile.m_done, 30) << "done above 50 is lowered by 50";
    EXPECT_EQ(m_tile.GetOverlayState(), 2);

    // A fresh tile, so nothing carries over from the call above. Exactly 50 still counts as half
    // done for the fire, but isn't lowered.
    CBuiltTile exactly;
    ASSERT_TRUE(exactly.LoadFile("tiles/house.let"));
    exactly.SetOverlay(50, 100, 50, 100, true);
    EXPECT_EQ(exactly.m_done, 50);
    EXPECT_EQ(exactly.m_fire[3], 0);

    // The starting frame may be any in the loop, so the test checks ranges over 20 tiles, with 10
    // to 29 done: 3 to 5 for set 1, 1 to 3 for set 2.
    for (int i = 0; i < 20; ++i) {
        CBuiltTile low;
        ASSERT_TRUE(low.LoadFile("tiles/house.let"));
        low.SetOverlay(uint16_t(10 + i), 100, 50, 100, true);
        for (int p = 0; p < 2; ++p)
            EXPECT_TRUE(low.m_fire[p] >= 3 && low.m_fire[p] < 6) << int(low.m_fire[p]);
        for (int p = 2; p < 4; ++p)
            EXPECT_TRUE(low.m_fire[p] >= 1 && low.m_fire[p] < 4) << int(low.m_fire[p]);
    }

    // Done 0 while burning: burnt out, only the darkened site remains.
    m_tile.SetOverlay(0, 100, 50, 100, true);
    // A frame of -1 marks a point without fire.
    EXPECT_EQ(std::vector<int8_t>(m_tile.m_fire, m_tile.m_fire + 4), (std::vector<int8_t>{-1, -1, -1, -1}));
    BeginCanvas(120, 120);
    m_tile.Draw(50, 100, 0);
    const uint32_t site = Rgb(RampPalette()[kSiteIndex]);
    const uint32_t dark = Pixel(50, 99);
    EXPECT_NE(dark, 0u);
    // Masking out one component, green, makes the comparison a plain one of brightness; the site's
    // green is 55. The check for non-zero above rules out an undrawn pixel.
    EXPECT_LT(dark & 0xFF00, site & 0xFF00) << "darkened";
}

TEST_F(TileOverlayTest, FireFramesStepOnTheClockIntoTheirLoop) {
    // 60 is above half, so all four fires start at frame 0, with the clock at 0 from the fixture.
    m_tile.SetOverlay(60, 100, 50, 100, true);
    FrameClock::Set(1);
    m_tile.Tick(50, 100, 0);
    EXPECT_EQ(m_tile.m_fire[0], 1);
    EXPECT_EQ(m_tile.m_fire[2], 1);
    // One due time serves the whole tile: 1 + 100. Set 2's points step by it too, going from 1 to
    // 2 at time 200 although their own frame time is 250.
    EXPECT_EQ(m_tile.m_nextFireTime, 101u) << "fire set 1's frame time";
    FrameClock::Set(50);
    m_tile.Tick(50, 100, 0);
    EXPECT_EQ(m_tile.m_fire[0], 1) << "not yet";
    FrameClock::Set(200);
    m_tile.Tick(50, 100, 0);
    EXPECT_TRUE(m_tile.m_fire[0] >= 3 && m_tile.m_fire[0] < 6) << "frame 2 = first - 1 jumps into the loop";
    EXPECT_EQ(m_tile.m_fire[2], 2);
    // Steps of 101 are longer than the frame time of 100, so the fires keep stepping, and 27 ticks
    // are enough to wrap loops of three frames many times.
    for (uint32_t t = 300; t < 3000; t += 101) {
        FrameClock::Set(t);
        m_tile.Tick(50, 100, 0);
        EXPECT_TRUE(m_tile.m_fire[0] >= 3 && m_tile.m_fire[0] < 6);
        EXPECT_TRUE(m_tile.m_fire[2] >= 1 && m_tile.m_fire[2] < 4);
    }
}

// A total of 0 counts as finished: nothing divides by it.
TEST_F(TileOverlayTest, TotalZeroCountsAsFinished) {
    m_tile.SetOverlay(5, 0, 50, 100, false);
    EXPECT_EQ(m_tile.GetBuiltHeight(), 60u);
    BeginCanvas(120, 120);
    m_tile.Draw(50, 100, 0);
    EXPECT_PRED2(Near, Pixel(50, 41), Tile(0)) << "the whole strip built";
    // Nothing is expected of the values here; burning with 0 of 0 done only has to get through
    // drawing and ticking without a division by zero.
    m_tile.SetOverlay(0, 0, 50, 100, true);
    m_tile.Draw(50, 100, 0);
    m_tile.Tick(50, 100, 0);
}

TEST_F(TileOverlayTest, PlainTileCountsAsFinished) {
    CObjectTile plain;
    ASSERT_TRUE(plain.LoadFile("tiles/house.let"));
    EXPECT_EQ(plain.GetBuiltHeight(), 60u);
    EXPECT_EQ(plain.GetOverlayState(), 0);
    // Starts zeroed, so the 34 x 60 can only come from the call, which finds the site frame
    // although no overlay was ever set.
    TileRect rect{};
    EXPECT_NE(plain.GetSecondSprite(&rect), nullptr);
    EXPECT_EQ(rect.w, 34u);
    EXPECT_EQ(rect.h, 60u);
}

}  // namespace
