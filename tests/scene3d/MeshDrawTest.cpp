// Mesh files drawn through the export into the recording device: the batch's vertices,
// indices, runs and texture binds.
#include "MeshFileFixture.h"
#include "PolygonTestSupport.h"

#include "pixmoor/scene3d/Scene.h"

#include <bit>

namespace {

// Builds mesh images block by block, loads them through the export and compares what the recording
// device received with values worked out by hand. DrawAndSubmit clears the device log before it
// draws and flushes, so Binds sees the last draw alone. Floats are compared as bit patterns,
// because a recorded vertex is an array of words. g_MeshStatistics and GeometryClipFlags are
// globals shared by the tests, and the statistics add up over draws until they are reset.
uint32_t U(float f) { return std::bit_cast<uint32_t>(f); }

// Vertices 0 and 1 have normals towards the first light, 2 and 3 towards the second, so each pair
// shows one light plus ambient. Vertex colours scale that sum while alpha passes through: vertex 1
// keeps its 0x80.
TEST_F(MeshTest, ATwoLightFoggedMeshMatchesTheHandWorkedBatch) {
    // Lights shining along +z (towards the light: -z) and along -y (towards: +y).
    dod_AddDirectionalLight(0, 0, 1, 0xFF804020u, 0);
    dod_AddDirectionalLight(0, -1, 0, 0xFF002040u, 0);
    dod_SetLightColorAmbient(0xFF101010u);
    dod_EnableFog(1);
    dod_SetFogLinear(0.0f, 100.0f);

    // The group block holds pairs of texture slot and triangle count: {0, 2, 1, 1} gives slot 0
    // two triangles and slot 1 one. That last triangle, 0 2 1, reverses the winding of 0 1 2 and
    // is the one culled.
    MeshWriter w;
    w.Block<uint32_t>(kMeshTextures, {31, 32})
        .Block<float>(kMeshPositions, {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0})
        .Block<float>(kMeshNormals, {0, 0, -1, 0, 0, -1, 0, 1, 0, 0, 1, 0})
        .Block<uint32_t>(kMeshColours, {0xFFFFFFFFu, 0x80FFFFFFu, 0xFFFFFFFFu, 0xFF808080u})
        .Block<float>(kMeshTexCoords, {0, 0, 1, 0, 1, 1, 0, 1})
        .Block<uint8_t>(kMeshIndices, {0, 1, 2, 0, 2, 3, 0, 2, 1})
        .Block<uint8_t>(kMeshGroups, {0, 2, 1, 1})
        .Box(-1, -1, 0, 2, 2, 0.5f)
        .Draw()
        .End();
    QuorlMesh* mesh = Load(w);
    ASSERT_NE(mesh, nullptr);
    const kvplat::D3DRecord batch = DrawAndSubmit(mesh);

    // Depth 8, so 1/z = 0.125: screen x = 320 + 256 x / 8, screen y = 240 - 256 y / 8.
    // Facing the first light: ambient 16 + (32, 64, 128) = blue 48, green 80, red 144; facing
    // the second: 16 + (64, 32, 0). A byte becomes byte x factor / 256.
    // Fog: depth 8 is entry round(8 x 4095 / 100) = 328, depth 8.0078 x 255 / 100 = 20.4,
    // so the factor is 255 - 20 = 235.
    const uint32_t fog = 235u << 24;
    // Words in order: screen x and y, depth, 1/z, colour, fog in the top byte, u, v. Vertex 3
    // starts from 0x80 in each channel, so its blue is 80 x 128 / 256 = 40 = 0x28.
    const kvplat::TLWords expected[4] = {
        {U(288), U(272), U(8), U(0.125f), 0xFF8F4F2Fu, fog, U(0), U(0)},
        {U(352), U(272), U(8), U(0.125f), 0x808F4F2Fu, fog, U(1), U(0)},
        {U(352), U(208), U(8), U(0.125f), 0xFF0F2F4Fu, fog, U(1), U(1)},
        {U(288), U(208), U(8), U(0.125f), 0xFF081828u, fog, U(0), U(1)},
    };
    // This has to stop the test on a mismatch, as the loop below indexes four vertices.
    ASSERT_EQ(batch.vertices.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(batch.vertices[i], expected[i]) << "vertex " << i;
    EXPECT_EQ(batch.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3})) << "the back face of group 1 dropped";
    EXPECT_EQ(batch.runs, (std::vector<uint8_t>{3, 2})) << "no run for a group that kept nothing";
    // Texture 32 is bound although its group kept no triangle.
    EXPECT_EQ(Binds(), (std::vector<int32_t>{31, 32}));
    EXPECT_EQ(g_MeshStatistics.drawn, 1u);
    EXPECT_EQ(g_MeshStatistics.litVertices, 4u);

    // The caller's texture list replaces the mesh's own.
    const uint32_t own[2] = {7, 8};
    // The log was cleared by this call, so the binds 31 and 32 of the first draw are gone.
    DrawAndSubmit(mesh, own);
    EXPECT_EQ(Binds(), (std::vector<int32_t>{7, 8}));
}

// Blocks apply in file order, so a draw block is judged by the box and cone that stand before it,
// and one without a box counts as culled.
TEST_F(MeshTest, BoxesDecideWhichDrawBlocksDraw) {
    struct Case {
        const char* what;
        MeshWriter mesh;
        size_t vertices;
        // Both count draw blocks, not triangles or meshes.
        uint32_t culled, drawn;
    };
    // The left box ends at x = -38, which at depth 8 is screen x 320 - 1216 = -896. The far box
    // starts at depth 150 + 8 = 158, past 100. The one across near spans depths -5 to 5, but at x
    // = 100 it is outside the view, so crossing the near plane does not save it.
    Case cases[] = {
        {"a draw before any box", SquareMesh().Draw().Box(-1, -1, 0, 2, 2, 0).End(), 0, 1, 0},
        {"left of the screen, then visible",
         SquareMesh().Box(-40, -1, 0, 2, 2, 0).Draw().Draw().Box(-1, -1, 0, 2, 2, 0).Draw().End(), 4, 2, 1},
        {"beyond far", SquareMesh().Box(-1, -1, 150, 2, 2, 1).Draw().End(), 0, 1, 0},
        {"across near, beside the frustum", SquareMesh().Box(100, -1, -13, 10, 2, 10).Draw().End(), 0, 1, 0},
        {"a cone facing away",
         SquareMesh().Box(-1, -1, 0, 2, 2, 0).Block<float>(kMeshCone, {0, 0, 1, 0.5f}).Draw().End(), 0, 1, 0},
        {"a cone facing the eye",
         SquareMesh().Box(-1, -1, 0, 2, 2, 0).Block<float>(kMeshCone, {0, 0, -1, 0.5f}).Draw().End(), 4, 0,
         1},
    };
    for (const Case& c : cases) {
        // The counters add up, so without this a case would see the totals of those before it.
        ResetMeshStatistics();
        QuorlMesh* mesh = Load(c.mesh);
        ASSERT_NE(mesh, nullptr) << c.what;
        EXPECT_EQ(DrawAndSubmit(mesh).vertices.size(), c.vertices) << c.what;
        EXPECT_EQ(g_MeshStatistics.culled, c.culled) << c.what;
        EXPECT_EQ(g_MeshStatistics.drawn, c.drawn) << c.what;
    }
}

TEST_F(MeshTest, APartlyOffScreenBoxInsideTheGuardBandIsDrawnDirectly) {
    dod_EnableFog(1);
    dod_SetFogLinear(0.0f, 16.0f);
    // x from -11 to -9 at depth 8: screen x from -32 to 32, partly left of the screen but
    // well inside the guard band's -1000.
    QuorlMesh* mesh = Load(SquareMesh(-10.0f).Box(-11, -1, 0, 2, 2, 0).Draw().End());
    ASSERT_NE(mesh, nullptr);
    const kvplat::D3DRecord batch = DrawAndSubmit(mesh);
    // Bit 0x4 marks the box as crossing the left screen edge; 0x40 joins it below, once the guard
    // band is crossed too.
    EXPECT_EQ(GeometryClipFlags, 0x4u);
    ASSERT_EQ(batch.vertices.size(), 4u);
    // 320 + 256 x -11 / 8 = -32, left unclipped.
    EXPECT_EQ(F(batch.vertices[0][0]), -32.0f);
    EXPECT_EQ(batch.vertices[0][5], 127u << 24) << "half way into the fog: 255 - 128";
    EXPECT_TRUE(Drawn(*m_device).empty()) << "nothing through the polygon path";

    // Beyond the guard band the clipping path takes the triangles.
    QuorlMesh* wide = Load(SquareMesh(-40.0f).Box(-61, -1, 0, 60, 2, 0).Draw().End());
    // The box runs from x = -61 to -1, screen -1632 to 288, so it is past -1000 yet still partly
    // visible. The square's own vertices lie at -992 to -928, inside the band: the box chooses the
    // path, not the vertices.
    const kvplat::D3DRecord none = DrawAndSubmit(wide);
    EXPECT_EQ(GeometryClipFlags, 0x44u);
    EXPECT_TRUE(none.vertices.empty());
}

TEST_F(MeshTest, ABoxAcrossTheNearPlaneDrawsThroughThePolygonPath) {
    // Replaces the fixture's depth of 8, so the box spans depths -1 to 6 around the near plane
    // while the square lies wholly in front at 5.
    dod_3dTrans_SetTranslation(0, 0, 0);
    QuorlMesh* mesh = Load(SquareMesh(0.0f, 5.0f).Box(-1, -1, -1, 2, 2, 7).Draw().End());
    ASSERT_NE(mesh, nullptr);
    const kvplat::D3DRecord batch = DrawAndSubmit(mesh);
    EXPECT_TRUE(batch.vertices.empty());
    EXPECT_EQ(GeometryClipFlags & 0x2u, 0x2u);
    const auto lists = Drawn(*m_device);
    ASSERT_EQ(lists.size(), 2u) << "each triangle handed on as it stands";
    // 256 / 5 is not exact in binary, hence the tolerance.
    EXPECT_NEAR(F(lists[0][0][0]), 320.0f - 256.0f / 5.0f, 1e-3f);
}

TEST_F(MeshTest, CullingSkipsTheVerticesOfDroppedTriangles) {
    // Vertex 4 belongs only to a triangle that faces away.
    MeshWriter w;
    // Palette index 200 of vertex 4 is far past the three entries given, so it relies on the
    // palette being filled up.
    w.Block<float>(kMeshPositions, {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0, 0, 3, 0})
        .Block<uint8_t>(kMeshNormalIndices, {0, 0, 0, 0, 0})
        .Block<uint8_t>(kMeshPaletteColours, {2, 2, 2, 2, 200})
        .Block<int32_t>(kMeshPalette, {3, 0x11111111, 0x22222222, 0x33333333})
        .Block<uint8_t>(kMeshIndices, {0, 1, 2, 0, 2, 3, 2, 3, 4})
        .Block<uint8_t>(kMeshGroups, {0, 3})
        .Box(-1, -1, 0, 2, 4, 0)
        .Draw()
        .End();
    QuorlMesh* mesh = Load(w);
    ASSERT_NE(mesh, nullptr);
    const kvplat::D3DRecord batch = DrawAndSubmit(mesh);
    EXPECT_EQ(batch.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(g_MeshStatistics.litVertices, 4u);
    EXPECT_EQ(batch.vertices.size(), 5u) << "the skipped vertex keeps its place";
    // A 3-entry palette repeats its last entry up to 255.
    for (int i = 3; i < 256; ++i)
        ASSERT_EQ(MeshPalette[i], 0x33333333u) << i;
    // 0x33 is 51, and 51 x 255 / 256 = 50.8 is cut to 50 = 0x32; the alpha byte stays 0x33.
    EXPECT_EQ(batch.vertices[0][4], 0x33323232u) << "palette 2 under white ambient light: x 255 / 256";

    dod_EnableBackfaceCulling(0);
    const kvplat::D3DRecord all = DrawAndSubmit(mesh);
    EXPECT_EQ(all.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 2, 3, 4}));
    // The count was not reset: 4 from the first draw plus all 5 now.
    EXPECT_EQ(g_MeshStatistics.litVertices, 9u);
}

// The list export returns how many ids it wrote, the smaller of the room offered and the list's
// length.
TEST_F(MeshTest, TextureListsCountersAndTheOldDrawExport) {
    QuorlMesh* mesh = Load(MeshWriter().Block<uint32_t>(kMeshTextures, {10, 11, 12, 13, 14}).End());
    ASSERT_NE(mesh, nullptr);
    uint32_t ids[5] = {};
    EXPECT_EQ(dod_GetLocalTextureList(mesh, ids, 2), 2);
    EXPECT_EQ(ids[1], 11u);
    EXPECT_EQ(ids[2], 0u);
    // Room for 9 is claimed while ids holds 5, so the copy must stop at the end of the mesh's
    // list.
    EXPECT_EQ(dod_GetLocalTextureList(mesh, ids, 9), 5);
    EXPECT_EQ(dod_GetLocalTextureList(mesh, nullptr, 2), 0);
    EXPECT_EQ(dod_GetLocalTextureList(mesh, ids, 0), 0);
    EXPECT_EQ(dod_GetLocalTextureList(nullptr, ids, 2), 0);
    QuorlMesh* bare = Load(MeshWriter().Block<uint32_t>(kMeshTextures, {}).End());
    EXPECT_EQ(dod_GetLocalTextureList(bare, ids, 5), 0);

    EXPECT_EQ(dod_DrawMesh(nullptr), -3);
    // Non-zero values, so that the zeros below can only come from dod_Flip.
    g_MeshStatistics = MeshStatistics{1, 2, 3};
    dod_Flip();
    EXPECT_EQ(g_MeshStatistics.culled, 0u);
    EXPECT_EQ(g_MeshStatistics.drawn, 0u);
    EXPECT_EQ(g_MeshStatistics.litVertices, 0u);
}

}  // namespace
