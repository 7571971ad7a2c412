// The readers of the grid, spawn and node files: what a well-formed file gives, and what a
// short, lying or oversized one falls back to.
#include "townview/TownGrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GridFileBytes.h"
#include "common/ByteIO.h"

namespace {

// A grid file of w x h cells; cell (c, r) of layer 0 holds tile c + 1 and of layer 1 tile
// 100 + r, strip r, overdraw c. extra: the i32 pairs after the layers.
std::vector<uint8_t> GridFile(uint32_t w, uint32_t h, const std::vector<int32_t>& extra = {}) {
    // The layout is a 10-byte header (a u16, then width and height as u32) followed by two layers
    // of 4-byte cells, row by row. That makes 10 + 8 x w x h bytes before the pairs in extra.
    ByteWriter out;
    out.U16(0x1234);
    out.U32(w);
    out.U32(h);
    for (int layer = 0; layer < 2; ++layer)
        for (uint32_t r = 0; r < h; ++r)
            for (uint32_t c = 0; c < w; ++c) {
                // One layer's tile follows the column and the other's the row, so swapped axes or
                // swapped layers give a wrong number. Cell (1, 2) of layer 1 becomes tile 102,
                // strip 2, overdraw 1.
                out.U16(static_cast<uint16_t>(layer == 0 ? c + 1 : 100 + r));
                out.U8(static_cast<uint8_t>(layer == 0 ? 0 : r));
                out.U8(static_cast<uint8_t>(layer == 0 ? 0 : c));
            }
    for (int32_t v : extra)
        out.I32(v);
    return out.Buffer();
}

TEST(TownMapFiles, AGridFileGivesItsLayersCentreAndAttackOffset) {
    // The first pair after the layers is the centre, the second the attack offset, which may be
    // negative. Unequal sides of 3 and 4 keep columns and rows apart.
    const std::vector<uint8_t> file = GridFile(3, 4, {1, 2, -5, 6});
    TownGridFile grid;
    ASSERT_TRUE(ReadTownGridFile(file.data(), file.size(), grid, nullptr));
    EXPECT_EQ(grid.grid.columns, 3u);
    EXPECT_EQ(grid.grid.rows, 4u);
    EXPECT_EQ(grid.grid.At(kGroundLayer, 2, 3)->index, 3);
    EXPECT_EQ(*grid.grid.At(kObjectLayer, 1, 2), (TownCell{102, 2, 1}));
    EXPECT_EQ(*grid.grid.At(kFigureLayer, 1, 2), TownCell{}) << "the figure layer starts empty";
    // Columns run from 0 to 2, so column 3 has no cell.
    EXPECT_EQ(grid.grid.At(kGroundLayer, 3, 0), nullptr);
    EXPECT_TRUE(grid.hasCentre);
    EXPECT_EQ(grid.centreColumn, 1);
    EXPECT_EQ(grid.centreRow, 2);
    EXPECT_TRUE(grid.hasAttackOffset);
    EXPECT_EQ(grid.attackColumn, -5);
    EXPECT_EQ(grid.attackRow, 6);
}

TEST(TownMapFiles, PairsAfterTheLayersAreTakenOnlyWhole) {
    struct Case {
        const char* what;
        std::vector<int32_t> extra;
        size_t cut;  // bytes cut from the end
        bool centre;
        bool attack;
    };
    // Each pair takes 8 bytes. With {7, 8, 9, 10} cut by 4 bytes, the centre is whole but only the
    // 9 is left of the offset, and it must not reach attackColumn. The file as a whole is still
    // accepted.
    const Case cases[] = {
        {"layers only", {}, 0, false, false},
        {"centre only: attack offset stays (0, 0)", {7, 8}, 0, true, false},
        {"half an attack offset", {7, 8, 9, 10}, 4, true, false},
        {"half a centre", {7, 8}, 4, false, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = GridFile(2, 2, c.extra);
        file.resize(file.size() - c.cut);
        TownGridFile grid;
        ASSERT_TRUE(ReadTownGridFile(file.data(), file.size(), grid, nullptr)) << c.what;
        EXPECT_EQ(grid.hasCentre, c.centre) << c.what;
        EXPECT_EQ(grid.hasAttackOffset, c.attack) << c.what;
        EXPECT_EQ(grid.attackColumn, 0) << c.what;
        EXPECT_EQ(grid.attackRow, 0) << c.what;
    }
}

TEST(TownMapFiles, MalformedGridFilesAreRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    // A 4 x 6 grid needs 10 + 8 x 24 = 202 bytes, so 201 must be refused.
    std::vector<uint8_t> shortByOne = GridFile(4, 6);
    shortByOne.pop_back();
    // The counts have to be checked without 32-bit wrapping: 0x10000 x 0x10000 wraps to 0 cells,
    // for which 4096 bytes would seem plenty. The 300-column file has exactly the bytes it needs,
    // 8 x 600, so its width alone is the reason to refuse it.
    const Case cases[] = {
        {"empty", {}},
        {"header cut short", {0, 0, 4, 0, 0, 0, 6, 0}},
        {"no columns", Header(0, 6, 64)},
        {"no rows", Header(4, 0, 64)},
        {"one byte short of its layers", shortByOne},
        {"counts lying about the size", Header(1000, 1000, 4096)},
        {"w x h past 32 bits", Header(0x10000, 0x10001, 4096)},
        {"w x h wrapping to a small number", Header(0x10000, 0x10000, 4096)},
        {"a million cells", Header(256, 4096, 64)},
        {"300 columns", Header(300, 2, 8 * 600)},
    };
    for (const Case& c : cases) {
        TownGridFile grid;
        // The grid starts filled, so the check for an empty one below proves that a refusal clears
        // what was there.
        grid.grid.Allocate(2, 2);
        std::string why;
        EXPECT_FALSE(ReadTownGridFile(c.file.data(), c.file.size(), grid, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        EXPECT_TRUE(grid.grid.Empty()) << c.what;
    }
    // The widest grid a byte can name, and the largest one below the bound, are read.
    for (auto [w, h] : {std::pair{256u, 2u}, std::pair{256u, 4095u}}) {
        // 256 x 4095 is 1,048,320 cells, one row below the refused 256 x 4096. The zero bytes fill
        // both layers exactly, at 8 bytes a cell.
        const std::vector<uint8_t> file = Header(w, h, size_t{8} * w * h);
        TownGridFile grid;
        EXPECT_TRUE(ReadTownGridFile(file.data(), file.size(), grid, nullptr)) << w << " x " << h;
    }
}

// Builds a class, a cell count and the cells as i32 pairs. The lie changes the written count only,
// not the cells that follow.
std::vector<uint8_t> SpawnRecord(uint32_t spawnClass, const std::vector<SpawnCell>& cells, int32_t lie = 0) {
    ByteWriter out;
    out.U32(spawnClass);
    out.U32(static_cast<uint32_t>(static_cast<int32_t>(cells.size()) + lie));
    for (const SpawnCell& cell : cells) {
        out.I32(cell.column);
        out.I32(cell.row);
    }
    return out.Buffer();
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(TownMapFiles, SpawnRecordsAreReadUntilOneRunsPastTheEnd) {
    const std::vector<uint8_t> first = SpawnRecord(0, {{1, 2}, {3, 4}});
    const std::vector<uint8_t> second = SpawnRecord(4, {{5, 6}});
    // Even a class that is not kept must be stepped over by its count, or the record after it
    // would be read from the wrong place.
    const std::vector<uint8_t> foreign = SpawnRecord(9, {{7, 7}});
    // The count says 2 but one cell follows. The record is dropped whole, so class 1 stays empty
    // instead of getting the one good cell.
    const std::vector<uint8_t> lying = SpawnRecord(1, {{8, 8}}, 1);
    // The count becomes 0x40000001. Times 8 bytes a cell, that wraps to 8 in 32 bits, exactly the
    // bytes present, so the size must be worked out in a wider type or by division.
    const std::vector<uint8_t> huge = SpawnRecord(1, {{8, 8}}, 0x40000000);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        size_t class0, class1, class4;
    };
    const Case cases[] = {
        {"two records", Join({first, second}), 2, 0, 1},
        {"a class above 4 is passed over", Join({first, foreign, second}), 2, 0, 1},
        {"a count one too large at the end", Join({first, second, lying}), 2, 0, 1},
        {"a count of a billion ends the reading", Join({first, huge}), 2, 0, 0},
        {"a record cut in its header", Join({first, {1, 0, 0}}), 2, 0, 0},
        {"empty", {}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SpawnLists lists;
        ReadSpawnFile(c.file.data(), c.file.size(), lists);
        EXPECT_EQ(lists[0].size(), c.class0) << c.what;
        EXPECT_EQ(lists[1].size(), c.class1) << c.what;
        EXPECT_EQ(lists[4].size(), c.class4) << c.what;
    }
    SpawnLists lists;
    const std::vector<uint8_t> file = Join({first, second});
    ReadSpawnFile(file.data(), file.size(), lists);
    EXPECT_EQ(lists[0][1], (SpawnCell{3, 4}));
    EXPECT_EQ(lists[4][0], (SpawnCell{5, 6}));
}

// A node record; lie is added to the point count of its last path.
std::vector<uint8_t> NodeRecord(uint32_t nodeClass, const std::vector<NodePath>& paths, int32_t lie = 0,
                                int32_t pathLie = 0) {
    ByteWriter out;
    out.U32(nodeClass);
    // The path count can lie separately from the point counts, since a reader has to check both
    // against the bytes left.
    out.U32(static_cast<uint32_t>(static_cast<int32_t>(paths.size()) + pathLie));
    for (size_t i = 0; i < paths.size(); ++i) {
        // Only the last path's count is falsified, so the paths before it remain readable.
        const int32_t n = static_cast<int32_t>(paths[i].size()) + (i + 1 == paths.size() ? lie : 0);
        out.U32(static_cast<uint32_t>(n));
        for (const MapPoint& p : paths[i]) {
            out.I32(p.x);
            out.I32(p.y);
        }
    }
    return out.Buffer();
}

TEST(TownMapFiles, NodeRecordsAreReadUntilOneRunsPastTheEnd) {
    const NodePath a = {{10, 20}, {30, 40}};
    const NodePath b = {{-1, -2}};
    const std::vector<uint8_t> official = NodeRecord(3, {a, b});
    const std::vector<uint8_t> boats = NodeRecord(4, {b, a, b});
    const std::vector<uint8_t> foreign = NodeRecord(6, {a});
    // Path a is whole and only b claims a point too many, yet class 1 must end up empty: a record
    // is taken complete or not at all.
    const std::vector<uint8_t> lyingPoints = NodeRecord(1, {a, b}, 1);
    // The count becomes 0x40000000. At 4 bytes for each path's own count, the least a path can
    // take, the total wraps to 0 in 32 bits.
    const std::vector<uint8_t> lyingPaths = NodeRecord(2, {a}, 0, 0x3FFFFFFF);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        size_t class3, class4;
    };
    const Case cases[] = {
        {"two records", Join({official, boats}), 2, 3},
        {"a class above 5 is passed over", Join({official, foreign, boats}), 2, 3},
        {"a point count too large at the end", Join({official, boats, lyingPoints}), 2, 3},
        {"a path count of a billion ends the reading", Join({official, lyingPaths, boats}), 2, 0},
        {"the first record cut short", std::vector<uint8_t>(boats.begin(), boats.end() - 1), 0, 0},
    };
    for (const Case& c : cases) {
        NodeClassLists lists;
        std::vector<uint8_t> free;
        ReadNodeFile(c.file.data(), c.file.size(), lists, free);
        EXPECT_EQ(lists[3].size(), c.class3) << c.what;
        EXPECT_EQ(lists[4].size(), c.class4) << c.what;
        // Each path of class 4 gets one entry in free, set to 1, so the list is as long as
        // lists[4] and empty when that class is.
        EXPECT_EQ(free, std::vector<uint8_t>(c.class4, 1)) << c.what;
        EXPECT_TRUE(lists[1].empty()) << c.what;
    }
    NodeClassLists lists;
    std::vector<uint8_t> free;
    const std::vector<uint8_t> file = Join({official, boats});
    ReadNodeFile(file.data(), file.size(), lists, free);
    EXPECT_EQ(lists[3][0], a);
    EXPECT_EQ(lists[4][2], b);
}

TEST(TownMapFiles, OneNodeClassIsFoundPastTheOthers) {
    const NodePath a = {{10, 20}, {30, 40}};
    const NodePath b = {{-1, -2}};
    // Class 0 comes first with three paths, so finding class 2 depends on stepping over every path
    // of the record before it.
    const std::vector<uint8_t> file =
        Join({NodeRecord(0, {a, a, a}), NodeRecord(2, {b, a}), NodeRecord(5, {a})});
    EXPECT_EQ(ReadNodeClass(file.data(), file.size(), 2), (std::vector<NodePath>{b, a}));
    EXPECT_EQ(ReadNodeClass(file.data(), file.size(), 5), (std::vector<NodePath>{a}));
    EXPECT_TRUE(ReadNodeClass(file.data(), file.size(), 3).empty()) << "a class the file lacks";
    std::vector<uint8_t> cut = file;
    // Four bytes are the last y of the class 5 record, which spoils that record and leaves class 2
    // before it whole.
    cut.resize(cut.size() - 4);
    EXPECT_TRUE(ReadNodeClass(cut.data(), cut.size(), 5).empty()) << "a class cut short";
    EXPECT_EQ(ReadNodeClass(cut.data(), cut.size(), 2).size(), 2u) << "a whole class before the cut";
}

}  // namespace
