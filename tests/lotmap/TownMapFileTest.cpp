// The .tow file: a map written by the tools' writer loads back whole; missing and malformed
// files fall back to layout 0 and then to an empty grid, each bad file reported; resizing.
#include <gtest/gtest.h>

#include "LotMapFixture.h"
#include "common/ByteIO.h"

namespace {

// Builds the 3 x 6 sample map the tests share. The mark overwrites the whole byte of cell (0, 0),
// the bit set by the second drawing included, so a test can tell by that one cell which layout was
// loaded.
CTownLotMap Layout(uint8_t mark) {
    CTownLotMap map = Drawn({"..SS..", "+1UH~F", "LLOOQ."}, {"******", "      ", "*     "});
    map.m_points[3] = TownPoint{2, 5};
    map.m_entryPoints[1] = TownPoint{1, 1};
    map.Cell(0, 0) = mark;
    return map;
}

// Writes v low byte first over four bytes that must already exist. The cast to unsigned keeps the
// shifts well defined for negative values: -3 becomes FD FF FF FF.
void Put32(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}

TEST_F(LotMapTest, AWrittenMapLoadsBackWhole) {
    const CTownLotMap written = Layout(0xA0);
    Write(written, 5);
    CTownLotMap map;
    ASSERT_TRUE(map.LoadFromFile(5));
    EXPECT_EQ(map, written);
    EXPECT_EQ(DescribeTownMap(map), (std::vector<std::string>{"..SS..", "+1UH~F", "LLOOQ."}));
    // The grid comparison by text does not show the top bit: 0xA0 at (0, 0) is drawn as a plain
    // '.'. This checks it directly, 1 for 'S' plus 128 for the '*' drawn over it.
    EXPECT_EQ(map.Cell(0, 2), 128 + 1);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(LotMapTest, AMissingLayoutLoadsLayoutZero) {
    Write(Layout(0x21), 0);
    CTownLotMap map;
    ASSERT_TRUE(map.LoadFromFile(7));
    EXPECT_EQ(map.Cell(0, 0), 0x21);
    // Falling back from a layout that does not exist is silent, unlike falling back from a
    // malformed one.
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(LotMapTest, WithoutAnyLayoutTheGridIsEmpty) {
    // Starts from a filled map, so the checks prove that a failed load clears old cells, points
    // and entry points.
    CTownLotMap map = Layout(0x21);
    EXPECT_FALSE(map.LoadFromFile(7));
    EXPECT_EQ(map.m_rows, 0);
    EXPECT_EQ(map.m_columns, 0);
    EXPECT_TRUE(map.m_cells.empty());
    EXPECT_FALSE(map.HasEntryPoint(1));
    EXPECT_EQ(map.m_points[3], TownPoint{});
}

// Every malformed file is reported and replaced by layout 0; a malformed layout 0 leaves an
// empty grid.
TEST_F(LotMapTest, MalformedFilesFallBackAndAreReported) {
    // 50 bytes: a 32-byte header, with rows at offset 0 and columns at 4, then 3 x 6 cells.
    const std::vector<uint8_t> good = EncodeTownMap(Layout(0x20));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"39 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 39)});
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    cases.push_back({"one byte too many", longer});
    std::vector<uint8_t> shorter(good.begin(), good.end() - 1);
    cases.push_back({"one byte short", shorter});
    // The length matches 5 x 3 cells, so only the odd column count can be the reason for refusal;
    // the 255-row file below likewise has its exact length.
    std::vector<uint8_t> odd(32 + 5 * 3, 32);
    Put32(odd, 0, 5);
    Put32(odd, 4, 3);
    cases.push_back({"odd columns", odd});
    std::vector<uint8_t> tall(32 + 255 * 2, 32);
    Put32(tall, 0, 255);
    Put32(tall, 4, 2);
    cases.push_back({"255 rows", tall});
    std::vector<uint8_t> negative = good;
    Put32(negative, 0, -3);
    cases.push_back({"negative rows", negative});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        // Layout 0 is written afresh in each round, because the second half of the round before
        // replaced it with malformed bytes.
        Write(Layout(0x3F), 0);
        WriteBytes(c.bytes, 4);
        CTownLotMap map;
        ASSERT_TRUE(map.LoadFromFile(4));
        EXPECT_EQ(map.Cell(0, 0), 0x3F);
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_NE(m_messages[0].find("stadtplatz04.tow"), std::string::npos) << m_messages[0];

        m_messages.clear();
        // When layout 0 itself is the malformed one, it is reported once, not a second time as its
        // own fallback.
        WriteBytes(c.bytes, 0);
        CTownLotMap empty = Layout(0x3F);
        EXPECT_FALSE(empty.LoadFromFile(0));
        EXPECT_EQ(empty.m_rows, 0);
        EXPECT_TRUE(empty.m_cells.empty());
        EXPECT_EQ(m_messages.size(), 1u);
    }
}

// The save image is held to the same limits as the file.
TEST_F(LotMapTest, SaveImagesOutsideTheLimitsFail) {
    for (auto [rows, columns] : {std::pair{255, 2}, std::pair{2, 255}, std::pair{4, 3}}) {
        SCOPED_TRACE(rows * 1000 + columns);
        std::vector<uint8_t> bytes(32 + static_cast<size_t>(rows) * columns, 32);
        Put32(bytes, 0, rows);
        Put32(bytes, 4, columns);
        CTownLotMap map = Layout(0x22);
        // A refused save image leaves the map untouched, whereas a failed LoadFromFile empties it.
        const CTownLotMap before = map;
        ByteReader r(bytes);
        EXPECT_FALSE(map.Load(r, CTownLotMap::kNewestVersion));
        EXPECT_EQ(map, before);
    }
    // 254 is the largest size accepted in both directions, and it is even as the column count must
    // be.
    std::vector<uint8_t> widest(32 + 254 * 254, 32);
    Put32(widest, 0, 254);
    Put32(widest, 4, 254);
    ByteReader r(widest);
    CTownLotMap map;
    EXPECT_TRUE(map.Load(r, CTownLotMap::kNewestVersion));
}

TEST_F(LotMapTest, ResizeKeepsTheOverlapAndDropsPointsOutside) {
    CTownLotMap map = Layout(0x25);
    map.m_points[0] = TownPoint{1, 2};
    map.m_points[1] = TownPoint{2, 1};
    map.m_points[5] = TownPoint{2, 5};
    // Of the first points, (1, 2) lies within 2 x 4 and stays; (2, 1) fails on its row and (2, 5)
    // on both, so they are reset.
    ASSERT_TRUE(map.Resize(2, 4));
    EXPECT_EQ(DescribeTownMap(map), (std::vector<std::string>{"5.SS", "+1UH"}));
    EXPECT_EQ(map.m_points[0], (TownPoint{1, 2}));
    EXPECT_EQ(map.m_points[1], TownPoint{});
    EXPECT_EQ(map.m_points[3], TownPoint{});
    EXPECT_EQ(map.m_points[5], (TownPoint{2, 5}));  // points 4..7 stay
    EXPECT_TRUE(map.HasEntryPoint(1));

    // Growing fills the new cells with plain ground; the '~' and 'F' cut off before do not return.
    ASSERT_TRUE(map.Resize(3, 6));
    EXPECT_EQ(DescribeTownMap(map), (std::vector<std::string>{"5.SS..", "+1UH..", "......"}));

    // Odd columns and 255 rows are refused here too, and the map keeps its size.
    EXPECT_FALSE(map.Resize(3, 5));
    EXPECT_FALSE(map.Resize(255, 4));
    EXPECT_EQ(map.m_columns, 6);

    // Zero by zero is a valid size, and it drops the entry point at (1, 1), which is now outside.
    ASSERT_TRUE(map.Resize(0, 0));
    EXPECT_TRUE(map.m_cells.empty());
    EXPECT_FALSE(map.HasEntryPoint(1));
}

}  // namespace
