// The view's map files from the game folder: a grid file with its centre and attack offset,
// malformed ones falling back to the default grid with one message, the spawn and node lists
// read beside them, node classes of other maps, and the shader picture of a sea battle.
#include "TownViewFixture.h"

#include <string>
#include <vector>

#include "2DLib/TextureRegistry.h"
#include "GridFileBytes.h"
#include "common/ByteIO.h"
#include "common/MessageSink.h"
#include "common/Random.h"

namespace {

// Writes a grid file: a 16-bit zero, 32-bit width and height, then 4-byte cells for two layers,
// row by row. A 30 x 60 file without extras is 10 + 2 * 1800 * 4 = 14410 bytes long.
std::vector<uint8_t> GridFile(uint32_t w, uint32_t h, const std::vector<int32_t>& extra) {
    ByteWriter out;
    out.U16(0);
    out.U32(w);
    out.U32(h);
    // The index runs on through both layers, so a swapped or shifted layer shows: in a 30 x 60
    // file the object layer starts at k = 1800, with index 1800 % 7 = 1.
    for (uint32_t k = 0; k < 2 * w * h; ++k) {
        out.U16(static_cast<uint16_t>(k % 7));
        out.U8(0);
        out.U8(0);
    }
    // The tests pass either nothing or four values: centre column and row, then attack column and
    // row.
    for (int32_t v : extra)
        out.I32(v);
    return out.Buffer();
}

// Each class is its number, a cell count and that many column, row pairs. Classes 1 to 3 are left
// out, so a reader has to go by the class number and not by position.
std::vector<uint8_t> SpawnFile() {
    ByteWriter out;
    out.U32(0);  // forest animals
    out.U32(2);
    for (int32_t v : {1, 2, 3, 4})
        out.I32(v);
    out.U32(4);  // camp sites
    out.U32(1);
    out.I32(2);
    out.I32(5);
    return out.Buffer();
}

// One level deeper than the spawn file: class, path count, then for each path a node count and its
// pairs. Class 4 stands before class 3, so the order in the file is not sorted.
std::vector<uint8_t> NodeFile() {
    ByteWriter out;
    out.U32(4);  // two fishing boat paths
    out.U32(2);
    // Path 0 has the single node (0, 0), path 1 the single node (10, 20).
    for (int p = 0; p < 2; ++p) {
        out.U32(1);
        out.I32(10 * p);
        out.I32(20 * p);
    }
    out.U32(3);  // one official's path
    out.U32(1);
    out.U32(2);
    for (int32_t v : {5, 6, 7, 8})
        out.I32(v);
    return out.Buffer();
}

class TownViewMapFiles : public TownViewTest {
protected:
    void SetUp() override {
        TownViewTest::SetUp();
        TownViewGridAccess::SetPaths(*m_view, "iso/maps");
        // The receiver captures this fixture, so TearDown must put the old one back before the
        // fixture is gone.
        m_oldReceiver = SetMessageReceiver([this](const std::string& m) { m_messages.push_back(m); });
    }
    void TearDown() override {
        SetMessageReceiver(m_oldReceiver);
        TownViewTest::TearDown();
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        // Built from the iterator range, the string keeps the zero bytes that fill these files.
        WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // Expects success for malformed and missing grid files too: the view then falls back and still
    // reports true.
    void Load(int32_t map) {
        TownViewGridAccess::SetMapId(*m_view, map);
        EXPECT_TRUE(m_view->LoadMapFiles());
    }

    std::vector<std::string> m_messages;
    MessageReceiver m_oldReceiver;
};

TEST_F(TownViewMapFiles, AGridFileWithItsListsIsLoadedAndCentred) {
    // A size unlike the file's, so that 30 x 60 can only come from loading.
    m_view->m_grid.Allocate(2, 2);
    Write("iso/maps/5.grd", GridFile(30, 60, {20, 40, 3, 4}));
    Write("iso/maps/5.spw", SpawnFile());
    Write("iso/maps/5.nod", NodeFile());
    Load(5);
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(m_view->m_grid.columns, 30u);
    EXPECT_EQ(m_view->m_grid.rows, 60u);
    EXPECT_EQ(m_view->m_grid.At(kGroundLayer, 1, 0)->index, 1);
    EXPECT_EQ(m_view->m_grid.At(kObjectLayer, 0, 0)->index, (30 * 60) % 7);
    EXPECT_EQ(m_view->m_pixelWidth, 30 * kTileW);
    // Two rows share one step of kTileH + 1 pixels, so 60 rows give 30 * 22 = 660.
    EXPECT_EQ(m_view->m_pixelHeight, 30 * (kTileH + 1));
    EXPECT_EQ(m_view->m_originColumn, 20 - m_view->GetVisibleColumns() / 2);
    // With 7 visible columns and 11 visible rows the origin is column 20 - 3 = 17 and row 40 - 5 =
    // 35, made even: 34.
    EXPECT_EQ(m_view->m_originRow, (40 - m_view->GetVisibleRows() / 2) & ~1);
    EXPECT_EQ(m_view->m_scrollX, (m_view->m_originColumn + 1) * kTileW - 17);
    EXPECT_EQ(m_view->m_attackColumn, 0) << "a town's own map takes no attack offset";
    EXPECT_EQ(m_view->m_spawnCells[0], (std::vector<SpawnCell>{{1, 2}, {3, 4}}));
    EXPECT_EQ(m_view->m_spawnCells[4], (std::vector<SpawnCell>{{2, 5}}));
    EXPECT_EQ(m_view->m_nodePaths[4].size(), 2u);
    // One flag for each path of class 4, both free after loading.
    EXPECT_EQ(m_view->m_fishingPathFree, (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(m_view->m_nodePaths[3], (std::vector<NodePath>{{{5, 6}, {7, 8}}}));

    // The attack map of the same town takes its offset; a later load starts without it.
    Write("iso/maps/133.grd", GridFile(30, 60, {20, 40, 3, 4}));
    // 5 | 0x80 is 133, the number in the file name above.
    Load(5 | 0x80);
    EXPECT_EQ(m_view->m_attackColumn, 3);
    EXPECT_EQ(m_view->m_attackRow, 4);
    EXPECT_TRUE(m_view->m_spawnCells[0].empty()) << "the attack map has no spawn file";
    Load(5);
    EXPECT_EQ(m_view->m_attackColumn, 0);
}

TEST_F(TownViewMapFiles, MalformedGridFilesGiveTheDefaultGridAndOneMessage) {
    std::vector<uint8_t> shortByOne = GridFile(30, 60, {});
    shortByOne.pop_back();
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        uint32_t claimedColumns;
    };
    // 0x10000 * 0x10000 wraps to 0 in 32 bits, so a size check on a 32-bit product would take that
    // file for an empty grid. For 300 x 10 cells, 8 * 3000 is the size of both layers.
    const Case cases[] = {
        {"short", shortByOne, 30},
        {"lying counts", Header(900, 1000, 64), 900},
        {"w x h overflowing 32 bits", Header(0x10000, 0x10000, 64), 0x10000},
        {"300 columns", Header(300, 10, 8 * 3000 + 8), 300},
        {"no rows", Header(30, 0, 64), 30},
        {"header cut", {0, 0, 30, 0}, 30},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        Write("iso/maps/7.grd", c.file);
        Write("iso/maps/7.spw", SpawnFile());
        Load(7);
        EXPECT_EQ(m_messages.size(), 1u) << c.what;
        // Compares with the claimed width instead of naming the default grid's size.
        EXPECT_NE(m_view->m_grid.columns, c.claimedColumns) << c.what;
        EXPECT_EQ(m_view->m_originColumn, 0) << c.what;
        EXPECT_EQ(m_view->m_originRow, 0) << c.what;
        EXPECT_EQ(m_view->m_spawnCells[0].size(), 2u) << c.what << ": the spawn file is still read";
    }
    // A missing grid file is no fault: no message.
    m_messages.clear();
    Load(8);
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(TownViewMapFiles, NodeClassesOfOtherMapsAndSpawnCells) {
    Write("iso/maps/12.nod", NodeFile());
    Write("iso/maps/12.spw", SpawnFile());
    // Starts at 99 so that the call has to write the count itself.
    uint32_t count = 99;
    std::vector<NodePath> paths;
    m_view->LoadNodePaths(12, 4, &count, &paths);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(paths.size(), 2u);
    // The vector still holds the two paths of the call before, so this also shows that a lookup
    // without a result empties it.
    m_view->LoadNodePaths(12, 1, &count, &paths);
    EXPECT_EQ(count, 0u) << "a class the file lacks";
    EXPECT_TRUE(paths.empty());
    m_view->LoadNodePaths(13, 4, &count, &paths);
    EXPECT_EQ(count, 0u) << "a map without a node file";
    EXPECT_EQ(m_view->LoadNodePaths(12, 3), (std::vector<NodePath>{{{5, 6}, {7, 8}}}));
    // Spawn cells as indexes of the shown grid (12 columns).
    EXPECT_EQ(m_view->LoadSpawnCells(12, 4), (std::vector<uint32_t>{2 + 5 * kColumns}));
    // An index is column + row * 12: (1, 2) gives 25 and (3, 4) gives 51.
    EXPECT_EQ(m_view->LoadSpawnCells(12, 0), (std::vector<uint32_t>{1 + 2 * kColumns, 3 + 4 * kColumns}));
    EXPECT_TRUE(m_view->LoadSpawnCells(12, 5).empty());
}

TEST_F(TownViewMapFiles, ASeaBattleDrawsItsShaderOnlyFromConfiguredOnes) {
    WritePicture("iso/maps/255.tga", 8, 8, 0xFF2040A0u);
    TownViewGridAccess::SetMapId(*m_view, 255);
    for (int32_t count : {0, -3}) {
        TownViewGridAccess::SetSeaBattleShaders(*m_view, count);
        // An unchanged generator state proves that no random number was drawn when there is no
        // shader to choose from.
        const uint32_t before = g_UiRandom.State();
        m_view->LoadShaderTexture();
        EXPECT_EQ(m_view->m_shaderTexture, nullptr) << count;
        EXPECT_EQ(g_UiRandom.State(), before) << count;
    }
    TownViewGridAccess::SetSeaBattleShaders(*m_view, 1);
    m_view->LoadShaderTexture();
    EXPECT_NE(m_view->m_shaderTexture, nullptr);
    // A town's own shader by its map id.
    WritePicture("iso/maps/3.tga", 8, 8, 0xFF2040A0u);
    TownViewGridAccess::SetMapId(*m_view, 3);
    m_view->LoadShaderTexture();
    EXPECT_NE(m_view->m_shaderTexture, nullptr);
    // The picture of map 3 is still loaded here, so a failed load must also drop the old texture.
    TownViewGridAccess::SetMapId(*m_view, 4);
    m_view->LoadShaderTexture();
    EXPECT_EQ(m_view->m_shaderTexture, nullptr) << "no picture for the map";
}

}  // namespace

namespace {

// The mouse map's texture section as the data writes it.
constexpr const char* kMouseMapSection =
    "[TEX22000]\nTextureFile = iso/mousemap.tga\nUseAlpha = false\nUseColorKey = false\n"
    "BlendMode = normal\nCount = 1\nOffsetNSize0 = 0 0 36 24\n";

TEST_F(TownViewMapFiles, TheMouseMapIsLockedAndItsRegistrationGivenBack) {
    WritePicture("iso/mousemap.tga", 36, 24, 0xFF808080u);
    WriteFile("scripts/tex_gen.ini", kMouseMapSection);
    // Must match the number in the section name TEX22000.
    m_view->m_detectBitmap = 22000;
    // Nobody has it: the view registers it for as long as it keeps it locked.
    m_view->LockMouseMap();
    EXPECT_TRUE(m_view->m_mouseMapLocked);
    EXPECT_NE(m_view->m_mouseMap, nullptr);
    EXPECT_NE(m_view->m_mouseMapPixels.pixels, nullptr);
    EXPECT_EQ(g_TextureRegistry.GetTextureRefCount(22000), 1);
    m_view->UnlockMouseMap();
    EXPECT_FALSE(m_view->m_mouseMapLocked);
    // The registry answers -1 for an id it does not hold, so the view's own registration is gone.
    EXPECT_EQ(g_TextureRegistry.GetTextureRefCount(22000), -1);
    // A list that holds it already keeps its own count.
    ASSERT_TRUE(g_TextureRegistry.AddTexture("./scripts/tex_gen.ini", 22000));
    m_view->LockMouseMap();
    EXPECT_TRUE(m_view->m_mouseMapLocked);
    EXPECT_EQ(g_TextureRegistry.GetTextureRefCount(22000), 1);
    // The view did not register the texture this time, so unlocking must leave the count at 1.
    m_view->UnlockMouseMap();
    EXPECT_EQ(g_TextureRegistry.GetTextureRefCount(22000), 1);
    // An id without a section locks nothing.
    m_view->m_detectBitmap = 22001;
    m_view->LockMouseMap();
    EXPECT_FALSE(m_view->m_mouseMapLocked);
    EXPECT_EQ(m_view->m_mouseMap, nullptr);
}

}  // namespace
