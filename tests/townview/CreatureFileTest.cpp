// The figure-file loader on files made with the writer: what a set keeps of its file, the
// frame time, the direction index, the shared textures, and the files it refuses (leaving the
// set as it was).
#include "CreatureTestFixture.h"

#include "townview/creatures/CreatureAnimSet.h"

namespace figtest {
namespace {

// Load() takes a described file through the writer, LoadBytes() takes a raw image, so damaged
// bytes reach the loader unrepaired. Both put it at the same path and each call replaces the file
// before it; what must outlast a second load has to be in the set.
class CreatureFileTest : public FigureTest {
protected:
    bool Load(const LcrFile& file, CreatureAnimSet& set) {
        WriteFigure("figures/test.lcr", file);
        return m_reader.LoadCreatureFile("figures/test.lcr", set, 0);
    }
    bool LoadBytes(const std::vector<uint8_t>& bytes, CreatureAnimSet& set) {
        WriteFile("figures/test.lcr", bytes);
        return m_reader.LoadCreatureFile("figures/test.lcr", set, 0);
    }
    CLcrReader m_reader;
};

TEST_F(CreatureFileTest, ASetKeepsItsHeaderFramesShadowsAndSlices) {
    // Two slices and a shadow are asked for because the checks below read slice 1 and the shadow
    // frame. The numbers follow from ManFile(), so a change to its rectangles or anchor changes
    // them here too.
    LcrFile file = ManFile(2, true);
    // Frame 1 of direction 0 has its anchor in neither slice: the anchor slice is then 0.
    LcrFrame outside = file.directions[0][0];
    outside.anchorX = 40;
    file.directions[0].push_back(outside);
    // First 0, last 1, code 3. The last frame exists only because direction 0 has just been given
    // a second one; the other directions keep a single frame and the file still loads.
    file.phases.push_back({0, 1, 3});
    CreatureAnimSet set;
    ASSERT_TRUE(Load(file, set));
    EXPECT_EQ(set.setIndex, 3);
    EXPECT_EQ(set.typeId, 5u);
    EXPECT_EQ(set.variant, 7u);
    EXPECT_EQ(set.speed, 40u);
    EXPECT_EQ(set.frameTime, 100u);
    EXPECT_EQ(set.directionCount, 8u);
    EXPECT_EQ(set.maxSlices, 2u);
    ASSERT_EQ(set.phases.size(), 2u);
    EXPECT_EQ(set.phases[1].last, 1u);
    EXPECT_NE(set.texture, nullptr);
    EXPECT_NE(set.shadowTexture, nullptr);
    // Inclusive corners give the size; the offsets are from the anchor.
    const CreatureFrame* frame = set.Frame(0, 0);
    ASSERT_NE(frame, nullptr);
    // The corners run from 0 to 15, so the width is 15 - 0 + 1 = 16. With the anchor at x 8 the
    // left edge lies at 0 - 8 = -8.
    EXPECT_EQ(frame->width, 16u);
    EXPECT_EQ(frame->height, 32u);
    EXPECT_EQ(frame->dx, -8);
    EXPECT_EQ(frame->dy, -30);
    // The shadow keeps its rectangle, placed by its own point.
    const CreatureFrame* shadow = set.Shadow(0, 0);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->width, 16u);
    // The shadow's own point (4, 2) takes the place of the rectangle's corner in the subtraction:
    // 4 - 8 = -4 across and 2 - 30 = -28 down.
    EXPECT_EQ(shadow->dx, 4 - 8);
    EXPECT_EQ(shadow->dy, 2 - 30);
    // The anchor x 8 lies in the second slice (8..15), the last holding it.
    EXPECT_EQ(set.directions[0].slices[0].anchor, 1u);
    // Slice 1 begins at x 8, the anchor's own column, hence an offset of 0.
    EXPECT_EQ(set.Slice(0, 0, 1)->dx, 0);
    EXPECT_EQ(set.directions[0].slices[1].anchor, 0u);
    // Beyond the set: nothing.
    EXPECT_EQ(set.Frame(0, 2), nullptr);
    // Two slices have the indices 0 and 1, so 2 is the first index past the end and gives null.
    EXPECT_EQ(set.Slice(0, 0, 2), nullptr);
    // FrameCount() takes a direction byte, not an index. With eight directions 0x20 is index 1,
    // which still has one frame, while direction 0 has two.
    EXPECT_EQ(set.FrameCount(0x20), 1u);
}

TEST_F(CreatureFileTest, FrameTimeIsAThousandByTheRateAndNeverZero) {
    const struct {
        uint32_t fps;
        uint32_t ms;
    } cases[] = {{0, 1}, {2000, 1}, {1000, 1}, {3, 333}, {10, 100}, {1, 1000}};
    // The division drops the remainder: 1000 / 3 gives 333. A rate of 2000 would come to 0 and is
    // raised to 1, and a rate of 0 gives 1 as well.
    for (const auto& c : cases) {
        LcrFile file = ManFile();
        file.fps = c.fps;
        CreatureAnimSet set;
        ASSERT_TRUE(Load(file, set)) << c.fps;
        EXPECT_EQ(set.frameTime, c.ms) << c.fps;
    }
}

// The full circle is 256, and a byte halfway between two directions goes to the higher one. For
// eight directions a step is 32: 15 + 16 = 31 gives 0, 16 + 16 = 32 gives 1, and 240 + 16 = 256
// gives 8, which wraps to 0.
TEST(CreatureDirectionTest, DirectionBytesPickTheNearestOfTheSetsDirections) {
    const struct {
        uint32_t n;
        uint8_t direction;
        uint32_t index;
    } cases[] = {{8, 240, 0},  {8, 16, 1},   {8, 15, 0},   {8, 0x60, 3}, {8, 0xE0, 7}, {16, 8, 1},
                 {4, 0x40, 1}, {4, 0x80, 2}, {4, 0xA0, 3}, {2, 0x80, 1}, {1, 0x80, 0}};
    for (const auto& c : cases) {
        CreatureAnimSet set;
        // No directionCount is set here, so the index has to come from the length of the vector.
        set.directions.resize(c.n);
        EXPECT_EQ(set.DirectionIndex(c.direction), c.index) << c.n << " " << int(c.direction);
    }
}

TEST_F(CreatureFileTest, FilesNamingOneTextureInAnyCaseShareIt) {
    LcrFile a = ManFile();
    LcrFile b = ManFile();
    b.texture = "FIGURES/Man.BMP";
    CreatureAnimSet first, second;
    ASSERT_TRUE(Load(a, first));
    ASSERT_TRUE(Load(b, second));
    // Equal pointers show that the second load got the first one's texture; a name compared with
    // its case would leave two entries in the cache.
    EXPECT_EQ(first.texture, second.texture);
    EXPECT_EQ(CreatureTextureCache::GetCount(), 1u);
}

// Unlike a malformed file, this one parses to its end, so the set is filled although the result is
// false. A caller can't take false to mean an unchanged set. The failed texture leaves no entry in
// the cache.
TEST_F(CreatureFileTest, AMissingTextureFailsTheLoadButFillsTheSet) {
    LcrFile file = ManFile();
    file.texture = "figures/none.bmp";
    CreatureAnimSet set;
    EXPECT_FALSE(Load(file, set));
    EXPECT_EQ(set.texture, nullptr);
    EXPECT_EQ(set.directionCount, 8u);
    EXPECT_EQ(CreatureTextureCache::GetCount(), 0u);
}

TEST_F(CreatureFileTest, TrailingRecordsAreWalkedAsFrameSetsOfTheTileFiles) {
    LcrFile file = ManFile();
    LetFrameSet named;
    named.params = {1, 2, 3};
    named.frames = {{0, 0, 4, 4}, {4, 0, 4, 4}};
    named.texture = "figures/extra.bmp";
    named.colourKey = 0xFF00FF;
    LetFrameSet plain;
    plain.frames = {{0, 0, 2, 2}};
    // Two records: the first holds both frame sets, the second is empty, so a record without sets
    // has to be accepted too.
    file.records = {{{named, plain}}, {}};
    const std::vector<uint8_t> bytes = WriteLcrFile(file);
    CreatureAnimSet set;
    EXPECT_TRUE(LoadBytes(bytes, set));
    // The same file one byte short ends inside the last frame set.
    CreatureAnimSet cut;
    EXPECT_FALSE(LoadBytes(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), cut));
    // Everything ahead of the trailing records was valid, yet the set is still empty: nothing is
    // stored in it until the whole file has been walked.
    EXPECT_EQ(cut.directionCount, 0u);
}

TEST(CreatureFileFormatTest, WriterAndParserAgree) {
    LcrFile file = ManFile(2, true);
    file.records = {{{LetFrameSet{{5}, 1, -2, {{1, 2, 3, 4}}, "a.tga", 9}}}};
    const std::vector<uint8_t> bytes = WriteLcrFile(file);
    LcrFile back;
    ASSERT_TRUE(ParseLcrFile(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.setIndex, file.setIndex);
    EXPECT_EQ(back.params, file.params);
    EXPECT_EQ(back.shadowTexture, file.shadowTexture);
    EXPECT_EQ(back.texture, file.texture);
    ASSERT_EQ(back.directions.size(), 8u);
    // The last direction is checked because a wrong size read in any earlier one would shift all
    // that follows it.
    EXPECT_EQ(back.directions[7][0].slices.size(), 2u);
    // The file holds the inclusive right corner, 15; the parser hands back a width, 16.
    EXPECT_EQ(back.directions[7][0].rect.w, 16u);
    ASSERT_EQ(back.records.size(), 1u);
    EXPECT_EQ(back.records[0].sets[0].texture, "a.tga");
    // A negative offset has to come back with its sign.
    EXPECT_EQ(back.records[0].sets[0].y, -2);
    std::vector<uint32_t> params;
    ASSERT_TRUE(ReadLcrParamBlock(bytes.data(), bytes.size(), params));
    EXPECT_EQ(params, (std::vector<uint32_t>{11, 22}));
    // The parameter block starts at byte 29 and its count takes four bytes, up to 32, so a length
    // of 31 cuts the count itself.
    EXPECT_FALSE(ReadLcrParamBlock(bytes.data(), 31, params));
}

// Byte offsets of the fixed header and of the first frame of ManFile() (one slice, no shadow):
// parameter block at 29 (4 + 8), phases at 41 (4 + 12), shadow name size at 57, direction 0's
// frame count at 61, its first frame at 65 (anchor 8, k 4, slice 16, corners 16).
constexpr size_t kDirectionsAt = 20;
// The phase count takes bytes 41 to 44, so this is the first frame number of phase 0.
constexpr size_t kPhaseFirstAt = 45;
constexpr size_t kShadowNameAt = 57;
constexpr size_t kFrameCountAt = 61;
constexpr size_t kSliceCountAt = 73;
constexpr size_t kSliceAt = 77;
// Left, top, right and bottom, four bytes each: + 8 is the right corner and + 12 the bottom one.
constexpr size_t kCornersAt = 93;

// Writes the value low byte first, as the file stores it. There is no range check: at + 4 must not
// exceed the size.
void Put(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

TEST_F(CreatureFileTest, MalformedFilesAreRefusedAndChangeNothing) {
    const std::vector<uint8_t> good = WriteLcrFile(ManFile());
    // The layout the offsets above describe.
    ASSERT_EQ(good[kSliceCountAt], 1);
    // If the layout moves, these checks stop the test before the cases damage other bytes than
    // their names say and are refused for another reason.
    ASSERT_EQ(good[kCornersAt + 8], 15);
    // Some values are chosen for 32-bit wrap-around: 0x40000000 parameters of four bytes come to
    // 0, and a name size of 0xFFFFFFF0 added to offset 61 gives 45, so a bounds check on the
    // wrapped result would pass. The last two offsets count back from the end and hold only while
    // ManFile() keeps its texture name and has no records.
    const struct {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"second byte 5", [](auto& b) { b[1] = 5; }},
        {"first byte 1", [](auto& b) { b[0] = 1; }},
        {"three directions", [](auto& b) { Put(b, kDirectionsAt, 3); }},
        {"no directions", [](auto& b) { Put(b, kDirectionsAt, 0); }},
        {"32 directions", [](auto& b) { Put(b, kDirectionsAt, 32); }},
        {"parameter count past the end", [](auto& b) { Put(b, 29, 0x40000000); }},
        {"phase count past the end", [](auto& b) { Put(b, 41, 1000); }},
        {"phase beyond the frames", [](auto& b) { Put(b, kPhaseFirstAt, 1); }},
        {"shadow name past the end", [](auto& b) { Put(b, kShadowNameAt, 0xFFFFFFF0u); }},
        {"frame count above the bound", [](auto& b) { Put(b, kFrameCountAt, 5000); }},
        {"frame count past the end", [](auto& b) { Put(b, kFrameCountAt, 300); }},
        {"slice count past the end", [](auto& b) { Put(b, kSliceCountAt, 200); }},
        {"slice outside the texture", [](auto& b) { Put(b, kSliceAt, 60); }},
        {"frame outside the texture", [](auto& b) { Put(b, kCornersAt + 12, 64); }},
        {"corners the wrong way round",
         [](auto& b) {
             // Both corners are needed: with the left one still at 0, a right corner of 0 would be
             // a valid frame one pixel wide.
             Put(b, kCornersAt + 8, 0);
             Put(b, kCornersAt, 9);
         }},
        {"main name past the end", [](auto& b) { Put(b, b.size() - 4 - 20, 0x7FFFFFFF); }},
        {"trailing records past the end", [](auto& b) { Put(b, b.size() - 4, 3); }},
        {"cut in the middle", [](auto& b) { b.resize(b.size() / 2); }},
    };
    for (const auto& c : cases) {
        // The set holds a loaded file before; a refused file leaves it so.
        CreatureAnimSet set;
        // This file differs from the damaged one in index, slice count and shadow, so a partial
        // overwrite shows in one of the three checks below.
        LcrFile before = ManFile(2, true);
        before.setIndex = 99;
        ASSERT_TRUE(Load(before, set));
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_FALSE(LoadBytes(bytes, set)) << c.what;
        EXPECT_EQ(set.setIndex, 99) << c.what;
        EXPECT_EQ(set.maxSlices, 2u) << c.what;
        EXPECT_TRUE(set.hasShadow) << c.what;
    }
}

TEST_F(CreatureFileTest, EveryShortenedFileIsRefused) {
    const std::vector<uint8_t> good = WriteLcrFile(ManFile(2, true));
    for (size_t size = 0; size < good.size(); ++size) {
        CreatureAnimSet set;
        // Read straight from memory, with no file written for each length. Length 0 is among them,
        // and the second slice and the shadow put their fields under the cut as well.
        EXPECT_FALSE(m_reader.LoadCreatureData(good.data(), size, set, 0)) << size;
        EXPECT_EQ(set.directionCount, 0u) << size;
    }
    // The full length must load, or the refusals above could come from the content instead of the
    // missing bytes.
    CreatureAnimSet set;
    EXPECT_TRUE(m_reader.LoadCreatureData(good.data(), good.size(), set, 0));
}

}  // namespace
}  // namespace figtest
