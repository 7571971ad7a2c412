// The attack-map data a battle at a town reads itself: the view's geometry and file names from
// the INI file, the attack offset from the grid file, the shore from the node file; missing,
// short and foreign files give nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScratchGameFolder.h"
#include "battle/AttackMapData.h"
#include "battle/TownAttackBattle.h"
#include "common/ByteIO.h"

namespace {

// Small grid and node files are built byte by byte in a scratch folder, then read back through the
// attackmap functions and CTownAttackBattle::SetupShore. SetUp writes this INI text before each
// test, while GridFile and NodeFile supply the binary map data. The readers are checked first,
// then the shore points and contact box a battle makes from them. Paths are relative, so the
// scratch folder must be the working folder during every read and write.
constexpr const char* kIni =
    "[LIGHTNINGVIEW0]\r\nTownPath=./iso/towns\r\nTownFormat=grd\r\nNodesFormat=nod\r\n"
    "TileSize=64 31 0\r\nDownVector=32 16 0\r\n";

// A grid file of w x h cells with the centre pair and then the given tail bytes.
std::vector<uint8_t> GridFile(uint32_t w, uint32_t h, const std::vector<int32_t>& tail) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.U16(0);
    out.U32(w);
    out.U32(h);
    // Eight bytes per cell: with the 10-byte header, a 2 x 3 grid puts the centre pair at byte 58
    // and the tail at byte 66.
    out.Zeros(8u * w * h);
    // Differs from the offsets the tests use, so a reader that took this pair for the offset would
    // be noticed.
    out.I32(3);  // centre column and row
    out.I32(4);
    for (int32_t v : tail)
        out.I32(v);
    return bytes;
}

struct NodeRecord {
    uint32_t nodeClass;
    std::vector<std::vector<std::pair<int32_t, int32_t>>> paths;
};
// Each record is its class, its path count, then each path as a point count and x, y pairs.
// Records carry no byte length, so a reader can pass one only by walking its paths.
std::vector<uint8_t> NodeFile(const std::vector<NodeRecord>& records) {
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    for (const NodeRecord& r : records) {
        out.U32(r.nodeClass);
        out.U32(static_cast<uint32_t>(r.paths.size()));
        for (const auto& path : r.paths) {
            out.U32(static_cast<uint32_t>(path.size()));
            for (auto [x, y] : path) {
                out.I32(x);
                out.I32(y);
            }
        }
    }
    return bytes;
}

class AttackMapData : public ScratchGameFolderTest {
protected:
    void SetUp() override {
        EnterScratchFolder("attackmap");
        // The length comes from the string, which leaves the terminating null out of the file.
        WriteFile("scripts/iso.ini", std::vector<uint8_t>(kIni, kIni + std::string(kIni).size()));
    }
    void TearDown() override { LeaveScratchFolder(); }

    static std::string MapFile(uint32_t mapId, const char* extension) {
        return "iso/towns/" + std::to_string(mapId) + "." + extension;
    }
};

TEST_F(AttackMapData, SettingsComeFromTheViewsSection) {
    const attackmap::Settings s = attackmap::ReadSettings();
    EXPECT_EQ(s.townPath, "./iso/towns");
    EXPECT_EQ(s.townFormat, "grd");
    EXPECT_EQ(s.nodesFormat, "nod");
    EXPECT_EQ(s.grid.tileWidth, 64);
    EXPECT_EQ(s.grid.tileHeight, 31);
    EXPECT_EQ(s.grid.downX, 32);
    EXPECT_EQ(s.grid.downY, 16);
    EXPECT_TRUE(s.HasGeometry());
    EXPECT_EQ(attackmap::MapFileName(s.townPath, 131, s.townFormat), "./iso/towns/131.grd");
}

TEST_F(AttackMapData, TheOffsetFollowsTheCentrePairOnlyWhenTheFileHoldsIt) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;  // empty: no file
        int32_t column, row;
    };
    std::vector<uint8_t> cut = GridFile(2, 3, {5, -7});
    // Drops the row but leaves the column whole; the expected result is 0, 0 and not 5, 0, so half
    // a pair counts for nothing.
    cut.resize(cut.size() - 4);
    std::vector<uint8_t> header = GridFile(2, 3, {});
    // Six bytes hold the first field and the width, but not the height.
    header.resize(6);
    // A header naming more cells than the file holds.
    std::vector<uint8_t> beyond;
    ByteWriter out(beyond);
    out.U16(0);
    // 0x10000 x 0x10000 is 2^32 cells, a product that wraps to 0 in 32 bits.
    out.U32(0x10000);
    out.U32(0x10000);
    out.Zeros(16);
    const Case cases[] = {
        {"present", GridFile(2, 3, {5, -7}), 5, -7},
        {"missing", {}, 0, 0},
        {"only the centre pair", GridFile(2, 3, {}), 0, 0},
        {"cut inside the offset", cut, 0, 0},
        {"cut inside the header", header, 0, 0},
        {"a size beyond the file", beyond, 0, 0},
    };
    const attackmap::Settings s = attackmap::ReadSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(MapFile(131, "grd"));
        if (!c.file.empty())
            WriteFile(MapFile(131, "grd"), c.file);
        // Starting from 99 shows that a failed read sets both values to 0 instead of leaving them
        // alone.
        int32_t column = 99, row = 99;
        // Town 3 goes with map file 131.
        attackmap::ReadAttackOffset(s, 3, column, row);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
    }
}

TEST_F(AttackMapData, NodePathsOfAClassAreReadPastOtherClasses) {
    WriteFile(MapFile(131, "nod"),
              NodeFile({{2, {{{1, 1}}, {{2, 2}, {3, 3}}}}, {5, {{{10, 20}, {30, 40}, {50, 60}}, {{7, 8}}}}}));
    const attackmap::Settings s = attackmap::ReadSettings();
    const std::vector<attackmap::NodePath> shore = attackmap::ReadNodePaths(s, 131, 5, 50);
    // Must stop the test on a mismatch, since the next lines index both paths.
    ASSERT_EQ(shore.size(), 2u);
    EXPECT_EQ(shore[0], (attackmap::NodePath{{10, 20}, {30, 40}, {50, 60}}));
    EXPECT_EQ(shore[1], (attackmap::NodePath{{7, 8}}));
    EXPECT_TRUE(attackmap::ReadNodePaths(s, 131, 4, 50).empty());  // no such class
    EXPECT_TRUE(attackmap::ReadNodePaths(s, 132, 5, 50).empty());  // no such file
    // At most maxPoints points of a path are kept.
    std::vector<std::pair<int32_t, int32_t>> many;
    for (int i = 0; i < 60; ++i)
        many.push_back({i, i});
    WriteFile(MapFile(131, "nod"), NodeFile({{5, {many}}}));
    const std::vector<attackmap::NodePath> cutTo50 = attackmap::ReadNodePaths(s, 131, 5, 50);
    ASSERT_EQ(cutTo50.size(), 1u);
    EXPECT_EQ(cutTo50[0].size(), 50u);
    EXPECT_EQ(cutTo50[0].back(), (attackmap::MapPoint{49, 49}));
}

TEST_F(AttackMapData, ANodeFileCutShortOrClaimingTooMuchGivesNoPaths) {
    std::vector<uint8_t> cut = NodeFile({{5, {{{10, 20}, {30, 40}}}}});
    // Leaves one byte of the last y. The complete first point is not returned either.
    cut.resize(cut.size() - 3);
    std::vector<uint8_t> huge;
    ByteWriter out(huge);
    out.U32(5);
    out.U32(1);
    out.U32(0x7FFFFFFF);  // points the file does not hold
    const attackmap::Settings s = attackmap::ReadSettings();
    for (const std::vector<uint8_t>& file : {cut, huge}) {
        WriteFile(MapFile(131, "nod"), file);
        EXPECT_TRUE(attackmap::ReadNodePaths(s, 131, 5, 50).empty());
    }
}

TEST_F(AttackMapData, TheShoreComesFromThePathOrTheTownsOwnLine) {
    // Only the first path of class 5 becomes the shore, so the point (1, 1) must not appear in the
    // count.
    WriteFile(MapFile(131, "nod"), NodeFile({{5, {{{100, 110}, {400, 220}, {900, 0}}, {{1, 1}}}}}));
    CTownAttackBattle path;
    path.m_town = 3;
    path.SetupShore();
    ASSERT_EQ(path.m_shorePointCount, 3);
    EXPECT_EQ(path.m_shoreX[1], 400);
    // Y is stretched by 17/11 and x is kept: 220 becomes 340.
    EXPECT_EQ(path.m_shoreY[1], 220 * 17 / 11);
    ASSERT_TRUE(path.IsBoxInUse(path.m_shoreBox));
    EXPECT_EQ(path.m_boxKind[path.m_shoreBox], CTownAttackBattle::kBoxShore);
    // The box is the points' extent widened by 200 on each side: x from -100 to 1100, y from -200
    // to 540. An edge pair sits at twice the box index, low edge first.
    EXPECT_EQ(path.m_xEdge[2 * path.m_shoreBox], 100 - 200);
    EXPECT_EQ(path.m_xEdge[2 * path.m_shoreBox + 1], 900 + 200);
    EXPECT_EQ(path.m_yEdge[2 * path.m_shoreBox], 0 - 200);
    EXPECT_EQ(path.m_yEdge[2 * path.m_shoreBox + 1], 340 + 200);

    // Town 0 has no node file: its built-in line, cell by cell.
    CTownAttackBattle builtIn;
    builtIn.m_town = 0;
    builtIn.SetupShore();
    EXPECT_EQ(builtIn.m_shorePointCount, 17);
    EXPECT_EQ(builtIn.m_shoreX[0], 32);  // cell (0, 146): an even row
    // Row 146 lies 146 x 16 = 73 x 32 = 2336 down, plus 15 for half a tile: 2351, which scales to
    // 3633 after integer division.
    EXPECT_EQ(builtIn.m_shoreY[0], (73 * 32 + 15) * 17 / 11);
    EXPECT_TRUE(builtIn.IsBoxInUse(builtIn.m_shoreBox));

    // Town 9 has neither: no shore, no box.
    CTownAttackBattle none;
    none.m_town = 9;
    none.SetupShore();
    EXPECT_EQ(none.m_shorePointCount, 0);
    EXPECT_FALSE(none.IsBoxInUse(none.m_shoreBox));
}

TEST_F(AttackMapData, WithoutTheViewsSettingsNoBuiltInShoreIsPlaced) {
    std::filesystem::remove("scripts/iso.ini");
    // Keeps settings read earlier from standing in for the removed file.
    g_IniCache.Clear();
    CTownAttackBattle battle;
    // Town 0 has a built-in line, so an empty shore here can only come from the lack of settings.
    battle.m_town = 0;
    battle.SetupShore();
    EXPECT_EQ(battle.m_shorePointCount, 0);
    EXPECT_FALSE(battle.IsBoxInUse(battle.m_shoreBox));
}

}  // namespace
