// Loading tile files: the records, the shared textures and the files refused as malformed.
#include "townview/TileFile.h"
#include "TileTestFixture.h"

using namespace tiletest;

namespace {

// Tests the tile file reader by building files in memory and loading them back. Set makes the
// frame set of one record, a LetFile collects the records, WriteLetFile turns it into bytes, and
// Load passes these through a file to CLetReader, which fills a CTileGraphics. Damaged input comes
// from changing either the description or the finished bytes. ParseLetFile and SkipLetRecord,
// which walk the same format, are held against the writer as well. Textures have to be written
// before a load, since a tile whose texture is missing is refused.
LetFrameSet Set(int32_t x, int32_t y, std::vector<LetRect> frames, std::vector<uint32_t> params = {},
                std::string texture = "", uint32_t key = 0) {
    LetFrameSet set;
    set.x = x;
    set.y = y;
    set.frames = std::move(frames);
    set.params = std::move(params);
    set.texture = std::move(texture);
    set.colourKey = key;
    return set;
}

class TileFileTest : public TileTest {
protected:
    // A 64 x 64 picture whose pixel (x, y) has index 1 + (x + y) % 200.
    void Ramp(const std::string& name) {
        WriteTexture(name, 64, 64, [](int32_t x, int32_t y) { return uint8_t(1 + (x + y) % 200); });
    }
    // Each call overwrites the same file and uses a new reader, so one load cannot lean on the
    // reader state of another.
    bool Load(const std::vector<uint8_t>& bytes, CTileGraphics& g) {
        WriteFile("tiles/t.let", bytes);
        CLetReader reader;
        return reader.ReadTileFile("tiles/t.let", g);
    }
};

TEST_F(TileFileTest, ReadsHeaderStripsRecordsAndFirePoints) {
    Ramp("tiles/house.bmp");
    Ramp("tiles/fogmaps/house.bmp");
    Ramp("tiles/site.bmp");
    LetFile file = OneCellTile(120, "tiles/house.bmp");
    file.category = 44;
    file.fw = 2;
    file.fh = 1;
    // The width is 17 * (2 + 1) = 51, exactly what the two strips of a 2 x 1 tile cover: 17 + 34.
    file.picture = {4, 2, 51, 40};
    file.strips = LetStripRects(file.picture, 2, 1);
    // The first parameter becomes the texture flags, hence the 1 expected below.
    file.params = {1, 77};
    // A shadow set on the tile's texture (no name, so no colour key follows), a record the base
    // does not take, and a site set with its own texture and two fire points.
    file.records.push_back({kLetRecordShadow, Set(3, 30, {{0, 50, 20, 8}})});
    // This test never writes tiles/none.bmp, so the load succeeds only if a record that is not
    // taken is passed over without its texture.
    file.records.push_back({7, Set(0, 0, {{0, 0, 1, 1}, {1, 1, 2, 2}}, {5, 6, 7}, "tiles/none.bmp", 9)});
    file.records.push_back(
        {kLetRecordSite,
         Set(10, 12, {{0, 0, 30, 30}}, {LetFirePoint(5, 20), 0, LetFirePoint(0, 9)}, "tiles/site.bmp")});
    CTileGraphics g;
    ASSERT_TRUE(Load(WriteLetFile(file), g));

    EXPECT_EQ(g.m_tileId, 120);
    EXPECT_EQ(g.m_category, 44u);
    EXPECT_EQ(g.m_textureFlags, 1u);
    EXPECT_EQ(g.m_footprintWidth, 2u);
    ASSERT_EQ(g.m_strips.size(), 2u);
    EXPECT_EQ(g.m_strips[0].x, 4u);
    EXPECT_EQ(g.m_strips[1].w, 34u);
    EXPECT_NE(g.m_texture, nullptr);
    EXPECT_NE(g.m_fogMask, nullptr) << "the mask beside the texture in fogmaps/";
    ASSERT_NE(g.m_shadow, nullptr);
    EXPECT_EQ(g.m_shadow->m_texture, g.m_texture);
    EXPECT_EQ(g.m_shadow->m_y, 30);
    ASSERT_NE(g.m_site, nullptr);
    EXPECT_NE(g.m_site->m_texture, g.m_texture);
    EXPECT_EQ(g.m_siteFogMask, nullptr) << "no mask file for the site: none, and the tile still loads";

    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(g.GetFirePoint(0, &x, &y));
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 20);
    EXPECT_FALSE(g.GetFirePoint(1, &x, &y)) << "both halves 0";
    // One half may be 0: (0, 9) is a point, and only a parameter with both halves 0 means none.
    ASSERT_TRUE(g.GetFirePoint(2, &x, &y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 9);
    EXPECT_FALSE(g.GetFirePoint(3, &x, &y)) << "beyond the parameters";
}

TEST_F(TileFileTest, FilesNamingOneTextureInAnotherCaseShareItAndEitherFlagEnablesWinter) {
    Ramp("tiles/Roofs.bmp");
    CTileGraphics plain;
    CTileGraphics winter;
    LetFile a = OneCellTile(1, "tiles/Roofs.bmp");
    LetFile b = OneCellTile(2, "TILES/ROOFS.BMP");
    b.params = {4};
    ASSERT_TRUE(Load(WriteLetFile(a), plain));
    EXPECT_FALSE(TileTextureCache::HasSavedPalette(plain.m_texture)) << "flags 0: no winter";
    ASSERT_TRUE(Load(WriteLetFile(b), winter));
    EXPECT_EQ(plain.m_texture, winter.m_texture);
    EXPECT_EQ(TileTextureCache::GetEntryCount(), 1u);
    // The flags of both files are joined, 0 | 4 = 4, and seen through the first tile too, although
    // it asked for none.
    EXPECT_EQ(TileTextureCache::GetFlags(plain.m_texture), 4u);
    // The palette has to be saved on the second load, when the texture is already in the cache.
    EXPECT_TRUE(TileTextureCache::HasSavedPalette(plain.m_texture));
}

// Outside input: every one of these files is refused, and the good file after them still loads.
TEST_F(TileFileTest, MalformedFilesAreRefusedAndTheRestLoads) {
    Ramp("tiles/ramp.bmp");
    LetFile good = OneCellTile(5, "tiles/ramp.bmp");
    good.records.push_back({kLetRecordShadow, Set(0, 0, {{0, 40, 20, 8}})});
    const std::vector<uint8_t> bytes = WriteLetFile(good);
    // Offsets in the good file: the parameter count at 36, the strip at 40, the name length
    // at 56, the record count after the name, the record's frame count 20 bytes after that.
    const size_t nameLength = 56;
    // The name has 14 characters and a NUL: 56 + 4 + 14 + 1 = 75.
    const size_t recordCount = nameLength + 4 + good.texture.size() + 1;
    // Passes the record count, the record's kind, its parameter count of 0 and the two offsets: 75
    // + 20 = 95.
    const size_t frameCount = recordCount + 4 + 4 + 4 + 8;
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> out = bytes;
        // Numbers are stored low byte first.
        for (int i = 0; i < 4; ++i)
            out[at + size_t(i)] = uint8_t(value >> (8 * i));
        return out;
    };
    // Writes the file anew after the change, so its counts and lengths still fit the data; patched
    // is for counts that contradict it.
    auto with = [&](const std::function<void(LetFile&)>& change) {
        LetFile file = good;
        change(file);
        return WriteLetFile(file);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The two huge counts are chosen for their products: 0x40000000 parameters of 4 bytes and
    // 0x10000000 frames of 16 bytes both make 2^32, which is 0 in 32 bits, so a size worked out
    // that way would seem to fit.
    const Case cases[] = {
        {"empty", {}},
        {"wrong magic",
         [&] {
             auto out = bytes;
             out[1] = 'X';
             return out;
         }()},
        {"cut inside the header", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20)},
        {"cut inside the record", std::vector<uint8_t>(bytes.begin(), bytes.end() - 3)},
        {"parameter count past the end", patched(36, 0x40000000)},
        {"name length past the end", patched(nameLength, 5000)},
        {"record count past the end", patched(recordCount, 3)},
        {"frame count past the end", patched(frameCount, 0x10000000)},
        {"footprint 0", with([](LetFile& f) {
             // A footprint has fw + fh - 1 strips, so 0 x 1 has none; clearing them leaves the
             // footprint as the only thing wrong.
             f.fw = 0;
             f.strips.clear();
         })},
        {"footprint of 17", with([](LetFile& f) {
             // 1 + 17 - 1 = 17 strips, again matching, so the refusal must come from the size
             // itself.
             f.fh = 17;
             f.strips.resize(17);
         })},
        {"picture outside its texture", with([](LetFile& f) {
             // 40 + 34 = 74 runs past the texture's width of 64.
             f.picture = {40, 0, 34, 40};
         })},
        {"strip outside its texture", with([](LetFile& f) { f.strips[0].h = 65; })},
        {"frame outside its texture", with([](LetFile& f) {
             // Too far both ways: 50 + 20 = 70 and 60 + 8 = 68, against 64.
             f.records[0].set.frames[0] = {50, 60, 20, 8};
         })},
        {"texture missing", with([](LetFile& f) { f.texture = "tiles/missing.bmp"; })},
        {"no texture name", with([](LetFile& f) { f.texture.clear(); })},
    };
    for (const Case& c : cases) {
        CTileGraphics g;
        EXPECT_FALSE(Load(c.bytes, g)) << c.what;
        // This includes the cases whose fault lies in a record, behind a header, strips and
        // texture name that are all good.
        EXPECT_EQ(g.m_texture, nullptr) << c.what << ": a refused file leaves nothing behind";
        EXPECT_TRUE(g.m_strips.empty()) << c.what;
    }
    CTileGraphics g;
    // The good file comes last to show that the refusals spoiled nothing the loads share.
    EXPECT_TRUE(Load(bytes, g));
    EXPECT_NE(g.m_shadow, nullptr);
}

// Cut anywhere, a file with records of every kind is refused, by the loader and the parser alike.
TEST_F(TileFileTest, EveryTruncationIsRefused) {
    Ramp("tiles/ramp.bmp");
    LetFile file = OneCellTile(5, "tiles/ramp.bmp");
    file.params = {1, 2};
    file.records.push_back({kLetRecordShadow, Set(0, 0, {{0, 40, 20, 8}})});
    // With a parameter, a name and a colour key, this record lets the cuts fall inside every kind
    // of field.
    file.records.push_back({3, Set(1, 2, {{0, 0, 4, 4}}, {9}, "tiles/ramp.bmp", 5)});
    file.records.push_back(
        {kLetRecordSite, Set(0, 0, {{0, 0, 34, 40}}, {LetFirePoint(3, 4)}, "tiles/ramp.bmp")});
    const std::vector<uint8_t> bytes = WriteLetFile(file);
    CLetReader reader;
    // Runs from no bytes at all to one byte short; the same reader serves each length, so a
    // refusal must not upset the next read.
    for (size_t size = 0; size < bytes.size(); ++size) {
        CTileGraphics g;
        EXPECT_FALSE(reader.ReadTileData(bytes.data(), size, g)) << size;
        LetFile parsed;
        EXPECT_FALSE(ParseLetFile(bytes.data(), size, parsed)) << size;
    }
    CTileGraphics g;
    EXPECT_TRUE(reader.ReadTileData(bytes.data(), bytes.size(), g));
    EXPECT_NE(g.m_site, nullptr);
}

TEST_F(TileFileTest, NameWithoutNulIsTakenUpToItsLength) {
    Ramp("tiles/ramp.bmp");
    std::vector<uint8_t> bytes = WriteLetFile(OneCellTile(5, "tiles/ramp.bmpXY"));
    // "tiles/ramp.bmpXY" + NUL is 17 bytes; claim 14 and drop the tail: "tiles/ramp.bmp".
    const size_t at = 56;
    // The low byte is enough, as the old length of 17 leaves the three higher bytes 0.
    bytes[at] = 14;
    // Removes bytes 74 to 76, the X, the Y and the NUL, so the record count follows the name
    // directly.
    bytes.erase(bytes.begin() + long(at + 4 + 14), bytes.begin() + long(at + 4 + 17));
    CTileGraphics g;
    EXPECT_TRUE(Load(bytes, g));
}

TEST_F(TileFileTest, WriterAndParserAgree) {
    LetFile file = OneCellTile(300, "t.bmp");
    file.fw = 3;
    file.fh = 2;
    file.strips = LetStripRects(file.picture, 3, 2);
    file.params = {0, 1, 2};
    file.records.push_back({9, Set(-4, 7, {{1, 2, 3, 4}}, {8}, "other.bmp", 0xFF00FF)});
    // A set without frames or a name is valid and must survive the round trip.
    file.records.push_back({kLetRecordShadow, Set(0, 0, {})});
    const std::vector<uint8_t> bytes = WriteLetFile(file);
    LetFile back;
    ASSERT_TRUE(ParseLetFile(bytes.data(), bytes.size(), back));
    // Comparing the rewritten bytes checks every stored field at once.
    EXPECT_EQ(WriteLetFile(back), bytes);
    // Offsets are signed, so -4 must not come back as a huge positive number.
    EXPECT_EQ(back.records[0].set.x, -4);
    EXPECT_EQ(back.records[0].set.colourKey, 0xFF00FFu);
    EXPECT_FALSE(ParseLetFile(bytes.data(), bytes.size() - 1, back));

    // Skipping a record walks exactly over it, named texture and colour key included.
    LetCursor cursor(bytes.data(), bytes.size());
    // Counted back from the end: the first record takes 58 bytes, with 10 for "other.bmp" and its
    // NUL, and the second, with no parameters, frames or name, takes 24.
    const size_t firstRecord = bytes.size() - (4 + 4 + 4 + 8 + 4 + 16 + 4 + 10 + 4) - (4 + 4 + 8 + 4 + 4);
    // The extra 4 bytes are the record's kind, which the caller reads before SkipLetRecord walks
    // the rest.
    ASSERT_TRUE(cursor.Skip(firstRecord + 4));
    EXPECT_TRUE(SkipLetRecord(cursor));
    EXPECT_EQ(cursor.ReadU32(), kLetRecordShadow);
    EXPECT_TRUE(SkipLetRecord(cursor));
    EXPECT_EQ(cursor.Remaining(), 0u);
    // With nothing left to read, skipping fails instead of counting as an empty record.
    EXPECT_FALSE(SkipLetRecord(cursor));
}

TEST(LetStripRects, FollowTheIsoStripsAtThePicturesCorner) {
    const std::vector<LetRect> strips = LetStripRects({100, 50, 51, 60}, 2, 1);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ(strips[0].x, 100u);
    EXPECT_EQ(strips[0].w, 17u);
    EXPECT_EQ(strips[1].x, 117u);
    EXPECT_EQ(strips[1].w, 34u);
    EXPECT_EQ(strips[0].y, 50u);
    // A footprint side of 0 gives no strips at all.
    EXPECT_TRUE(LetStripRects({0, 0, 34, 21}, 0, 1).empty());
}

}  // namespace
