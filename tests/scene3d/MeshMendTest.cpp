// Damaged mesh images: a broken chain is refused at load, and a draw block whose state does
// not fit its arrays draws nothing.
#include "MeshFileFixture.h"

#include "pixmoor/scene3d/Scene.h"

#include <fstream>

namespace {

// The square's blocks with one block replaced or added, then a visible box and a draw.
MeshWriter Square(uint32_t kind, const std::vector<uint8_t>& data) {
    // Blocks are applied in file order, so a block added here overrides the square's own block of
    // the same kind, and the square's other arrays stay intact.
    MeshWriter w = SquareMesh();
    return w.Block(kind, data).Box(-1, -1, 0, 2, 2, 0).Draw().End();
}

// Zero bytes for count triples of floats, 12 bytes each: Floats(3) is 36 bytes, one vertex short
// of the square's four.
std::vector<uint8_t> Floats(int count) { return std::vector<uint8_t>(size_t(count) * 12, 0); }

// The load refuses a chain that leaves the image or lacks a whole end marker, including an empty
// file and a bare header.
TEST_F(MeshTest, ABrokenBlockChainLoadsNothing) {
    std::vector<uint8_t> pastTheEnd = SquareMesh().End().Bytes();
    // The header takes 4 bytes and the first block's kind 4 more, so byte 8 is the low byte of its
    // size. The payload starts at 12, and 12 + 200 = 212 lies past the image's 172 bytes.
    pastTheEnd[8] = 200;  // the positions' size
    std::vector<uint8_t> noEnd = SquareMesh().Bytes();
    std::vector<uint8_t> cutEnd = SquareMesh().End().Bytes();
    cutEnd.resize(cutEnd.size() - 1);
    const std::vector<uint8_t> images[] = {pastTheEnd, noEnd, cutEnd, {}, {0, 0, 0, 0}};
    for (const std::vector<uint8_t>& image : images) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // it is loaded.
        std::ofstream("bad.qm", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        EXPECT_EQ(dod_LoadQuorlMesh("bad.qm"), nullptr) << image.size() << " bytes";
    }
    EXPECT_EQ(dod_LoadQuorlMesh("missing.qm"), nullptr);
    QuorlMesh* least = Load(MeshWriter().End());
    EXPECT_NE(least, nullptr) << "a header and an end marker";
    // With no draw block the walk has to come through with nothing to do.
    DrawAndSubmit(least);
}

// The arrays are checked against each other at the draw block, not at load: the meshes here all
// load, and a misfit shows as nothing drawn and nothing counted.
TEST_F(MeshTest, ADrawStateThatDoesNotFitItsArraysDrawsNothing) {
    struct Case {
        const char* what;
        MeshWriter mesh;
        size_t vertices;
        uint32_t drawn;
    };
    // 300 vertices with every array of that length.
    MeshWriter many;
    // The indices use vertices 0 to 2 alone, so the arrays agree with each other and it is the
    // count of 300 that is refused; a byte index could reach no further than 255.
    many.Block(kMeshPositions, std::vector<float>(300 * 3, 0.0f))
        .Block(kMeshNormals, std::vector<float>(300 * 3, 0.0f))
        .Block(kMeshColours, std::vector<uint32_t>(300, 0xFFFFFFFFu))
        .Block<uint8_t>(kMeshIndices, {0, 1, 2})
        .Block<uint8_t>(kMeshGroups, {0, 1})
        .Box(-1, -1, 0, 2, 2, 0)
        .Draw()
        .End();
    // The first case is the control: adding a block does not itself stop the draw. With four
    // vertices the highest index is 3, so 4 fails. Three triangles need nine indices where the
    // list has six. Eight bytes hold two colours or one pair of texture coordinates.
    Case cases[] = {
        {"the square as it is", Square(kMeshNoTexCoords, {}), 4, 1},
        {"300 vertices", many, 0, 0},
        {"an index byte not below n", Square(kMeshIndices, {0, 1, 2, 0, 2, 4}), 0, 0},
        {"groups past the index list", Square(kMeshGroups, {0, 3}), 0, 0},
        {"normals for three vertices", Square(kMeshNormals, Floats(3)), 0, 0},
        {"colours for two vertices", Square(kMeshColours, std::vector<uint8_t>(8, 0xFF)), 0, 0},
        {"texture coordinates for one vertex", Square(kMeshTexCoords, std::vector<uint8_t>(8, 0)), 0, 0},
        {"16-bit positions shorter than their count",
         Square(kMeshShortPositions, std::vector<uint8_t>(26, 0)), 0, 0},
    };
    for (const Case& c : cases) {
        ResetMeshStatistics();
        QuorlMesh* mesh = Load(c.mesh);
        ASSERT_NE(mesh, nullptr) << c.what;
        EXPECT_EQ(DrawAndSubmit(mesh).vertices.size(), c.vertices) << c.what;
        EXPECT_EQ(g_MeshStatistics.drawn, c.drawn) << c.what;
    }
}

TEST_F(MeshTest, PalettesOfNoEntriesOrTooManyAndTextureSlotsPastTheList) {
    // The first word is the entry count. Entry 255 is 0xFF0000FF and entry 299 would be
    // 0x2B00012B, so the check below can tell where the copy stopped.
    std::vector<uint32_t> big = {300};
    for (uint32_t i = 0; i < 300; ++i)
        big.push_back(0x01000000u * (i % 256) + i);
    QuorlMesh* mesh = Load(
        MeshWriter().Block<int32_t>(kMeshPalette, {2, 0x0A, 0x0B}).Block<int32_t>(kMeshPalette, {0}).End());
    // Walking the blocks fills MeshPalette even though the mesh has no draw block.
    DrawAndSubmit(mesh);
    EXPECT_EQ(MeshPalette[1], 0x0Bu) << "an empty palette is ignored";
    EXPECT_EQ(MeshPalette[200], 0x0Bu);
    mesh = Load(MeshWriter().Block(kMeshPalette, big).End());
    DrawAndSubmit(mesh);
    EXPECT_EQ(MeshPalette[255], 0xFF0000FFu) << "the first 256 entries";
    // MeshPalette is global and keeps its content between draws, so an ignored block leaves the
    // entries of the big palette in place.
    mesh = Load(MeshWriter().Block<int32_t>(kMeshPalette, {-5, 0x0C}).End());
    DrawAndSubmit(mesh);
    EXPECT_EQ(MeshPalette[255], 0xFF0000FFu) << "a negative count is ignored";

    // Slot 3 of a two-entry list, and any slot without a list, bind texture 0.
    MeshWriter w = SquareMesh();
    // These groups override the square's own: one triangle in slot 1, which is texture 41, and one
    // in slot 3, which the list does not have.
    w.Block<uint8_t>(kMeshGroups, {1, 1, 3, 1})
        .Block<uint32_t>(kMeshTextures, {40, 41})
        .Box(-1, -1, 0, 2, 2, 0)
        .Draw();
    DrawAndSubmit(Load(w.End()));
    EXPECT_EQ(Binds(), (std::vector<int32_t>{41, 0}));
    DrawAndSubmit(Load(SquareMesh().Box(-1, -1, 0, 2, 2, 0).Draw().End()));
    EXPECT_EQ(Binds(), (std::vector<int32_t>{0}));
}

// The white point light at the origin must not change the colours: only directional lights count
// for these meshes, and with none the result is vertex colour times ambient.
TEST_F(MeshTest, WithoutDirectionalLightsEveryDrawBlockTakesTheAmbientColour) {
    dod_SetLightColorAmbient(0xFF808080u);
    dod_AddPointLight(0, 0, 0, 0xFFFFFFFFu, 0, 100.0f);
    QuorlMesh* mesh = Load(SquareMesh().Box(-1, -1, 0, 2, 2, 0).Draw().Draw().End());
    const kvplat::D3DRecord batch = DrawAndSubmit(mesh);
    ASSERT_EQ(batch.vertices.size(), 8u) << "the second draw block draws too";
    EXPECT_EQ(batch.vertices[0][4], 0xFF7F7F7Fu) << "255 x 128 / 256";
    EXPECT_EQ(batch.vertices[7][4], 0xFF7F7F7Fu);
    // Both draw blocks share one batch, so the second one's indices are raised by the four
    // vertices before them.
    EXPECT_EQ(batch.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

TEST_F(MeshTest, WithoutADeviceTheDirectPathDrawsNothingAndTheClippingPathWorks) {
    ReleaseDirect3DDevice();
    QuorlMesh* mesh = Load(SquareMesh().Box(-1, -1, 0, 2, 2, 0).Draw().End());
    // The state is gathered by hand, leaving out the draw block, so that DrawMeshBatch can be
    // called directly and its result checked.
    MeshDrawState state;
    WalkMeshBlocks(MeshImageBytes(mesh), MeshImageLength(mesh), [&](const MeshBlock& b) {
        if (b.kind != kMeshDraw)
            ApplyMeshBlock(state, b, nullptr);
        return true;
    });
    // DrawMeshBatch chooses its path by these flags; zero means the direct path, which needs the
    // device's batch.
    ASSERT_EQ(GeometryClipFlags, 0u);
    EXPECT_EQ(DrawMeshBatch(state), -3);
    EXPECT_EQ(g_MeshStatistics.drawn, 0u);
    dod_DrawQuorlMesh(mesh, nullptr);
    EXPECT_EQ(g_MeshStatistics.drawn, 0u);
    EXPECT_EQ(g_MeshStatistics.litVertices, 0u);

    // Set by hand to force the clipping path for the same state.
    GeometryClipFlags = 0x2;
    EXPECT_EQ(DrawMeshBatch(state), 0) << "the clipping path needs no batch";
    EXPECT_EQ(g_MeshStatistics.drawn, 1u);
}

}  // namespace
