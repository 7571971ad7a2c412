// The polygon handlers: the lit-colour cache, the override colour, sprites at the depth
// limits and the tree transform cache.
#include "PolygonTestSupport.h"

#include "pixmoor/scene3d/FloatMode.h"
#include "pixmoor/scene3d/Hierarchy.h"
#include "pixmoor/scene3d/MeshHandlers.h"
#include "pixmoor/scene3d/SceneBuffers.h"

#include <cmath>
#include <cstring>

namespace {

// Calls the polygon handlers directly on records made by hand, with no object walk before them.
// SetUp points the global g_MeshContext at the fixture's object and palette and allocates the
// shared vertex buffer; Place then fills vertices and LitTriangle writes a record over them. The
// result is read from the recording device, from the light evaluation counter or from
// g_PolygonWork.
class MeshHandlers : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_NE(AllocMeshVertexBuffer(), nullptr);
        std::memset(MeshVertexBuffer, 0, kMeshVertexBufferBytes);
        // The identity matrix keeps object and world directions equal, so normals and lights can
        // be given in the same axes.
        m_object = WorldObject{};
        for (int i = 0; i < 3; ++i)
            m_object.worldMatrix[i][i] = 1.0f;
        g_MeshContext = MeshDrawContext{&m_object, nullptr, nullptr, m_palette};
        m_palette[1] = 0xFFFFFFFFu;
        g_AmbientColor = 0xFF808080u;
        SplitAmbientColour();
        ObjectFlags = 0;
    }
    // The context points into this fixture, so it must be emptied before the fixture goes away.
    void TearDown() override {
        g_MeshContext = MeshDrawContext{};
        ObjectFlags = 0;
        FreeSceneBuffers();
        SceneTest::TearDown();
    }
    // Vertex v of the buffer at camera position (x, y, z), projected, with a normal toward the eye.
    static void Place(int32_t v, float x, float y, float z) {
        // SoaOffsetTable gives a byte offset to the vertex's x, and each further component lies 16
        // bytes on, past the same component of four vertices. Dividing by 4 turns bytes into a
        // float index.
        auto at = [v](int32_t block, int32_t c) -> float& {
            return MeshBlock(block)[(SoaOffsetTable[v] + 16 * c) / 4];
        };
        // Block 2 takes the camera position, block 1 the projected x, y and 1/z, block 3 the
        // normal. The normal's x and y stay at the zeros from SetUp.
        at(2, 0) = x;
        at(2, 1) = y;
        at(2, 2) = z;
        at(1, 0) = g_ProjCentreX + g_ProjScaleX * x / z;
        at(1, 1) = g_ProjCentreY + g_ProjScaleY * y / z;
        at(1, 2) = 1.0f / z;
        at(3, 2) = -1.0f;
    }
    // A lit list polygon over buffer vertices 0, 1, 2 in palette colour 1.
    static void LitTriangle(unsigned char* r) {
        // Byte 1 marks the record as lit and byte 3 is the corner count; from byte 8 come pairs of
        // vertex and palette index.
        const unsigned char bytes[16] = {kPolygonList, 1, 0, 3, 0, 0, 0, 0, 0, 1, 1, 1, 2, 1, 0, 0};
        std::memcpy(r, bytes, sizeof bytes);
    }
    WorldObject m_object{};
    uint32_t m_palette[256] = {};
};

TEST_F(MeshHandlers, ALitColourIsReusedAndTheOverrideWins) {
    kvplat::RecordingDevice& device = UseDevice();
    PipelineFloatMode mode;
    LightRecord* light = dod_AddDirectionalLight(0, 0, 1, 0xFF808080u, 0);
    ASSERT_NE(light, nullptr);
    // The direction is set by hand to exactly -z with length 255, so the light falls fully on the
    // normals (0, 0, -1) from Place.
    light->toLight[0] = light->toLight[1] = 0;
    light->toLight[2] = -255.0f;
    Place(0, -1, -1, 10);
    Place(1, 1, -1, 10);
    Place(2, 0, 1, 10);
    unsigned char r[16];
    LitTriangle(r);
    g_LightEvaluations = 0;
    DrawListPolygon(r);
    EXPECT_EQ(g_LightEvaluations, 3u);
    DrawListPolygon(r);
    EXPECT_EQ(g_LightEvaluations, 3u) << "the same unlit colour reuses the lit one";
    // This flag makes the handler take OverrideColour in place of the corner colours, though the
    // record still asks for light.
    ObjectFlags = 0x10000;
    OverrideColour = 0x40302010u;
    DrawListPolygon(r);
    const auto drawn = Drawn(device);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0][0][4], 0xFEFEFEFEu) << "ambient 0x80 and a full light of 0x80";
    EXPECT_EQ(drawn[1][2][4], 0xFEFEFEFEu);
    EXPECT_EQ(drawn[2][1][4], 0x40302010u) << "the override colour, also when lit";
}

TEST_F(MeshHandlers, SpritesAtTheDepthLimits) {
    kvplat::RecordingDevice& device = UseDevice();
    unsigned char r[kSpriteRecordBytes] = {};
    r[0] = kPolygonSprite;
    struct Case {
        float z;
        bool drawn;
    };
    // Both limits are inclusive. The neighbouring float on the outer side must already fail, which
    // pins the comparison exactly.
    const Case cases[] = {{g_NearZ, true},
                          {std::nextafter(g_NearZ, 0.0f), false},
                          {g_FarZ, true},
                          {std::nextafter(g_FarZ, 1e9f), false}};
    for (const Case& c : cases) {
        const float centreAndSize[5] = {0, 0, c.z, 0.001f, 0.001f};
        std::memcpy(r + 8, centreAndSize, sizeof centreAndSize);
        device.ClearLog();
        DrawSprite(r);
        EXPECT_EQ(!Drawn(device).empty(), c.drawn) << c.z;
    }
}

TEST_F(MeshHandlers, TreePointsSharingASlotAreTransformedEachTime) {
    UseDevice();
    // Points p and p + 128 land in the same cache slot; all lie in front of the camera.
    std::vector<float> points(2 * kMeshBlockBytes / 4, 0.0f);
    for (uint32_t p : {5u, 6u, 7u, 133u}) {
        const uint32_t at = (p / 128) * kMeshBlockBytes / 4 + SoaOffsetTable[p % 128] / 4;
        // Points 5, 6 and 7 get x = -1, 0 and 1; point 133 gets 5 - 6 + 0.5 = -0.5, so it can be
        // told from point 5 in the same slot.
        points[at] = float(p % 128) - 6.0f + (p > 128 ? 0.5f : 0.0f);
        points[at + 4] = p == 7 ? 1.0f : -1.0f;
        points[at + 8] = 10.0f;
    }
    g_MeshContext.points = reinterpret_cast<const unsigned char*>(points.data());
    ResetTreeCache();
    auto tree = [](uint32_t first) {
        unsigned char r[8 + 12 + 4] = {kPolygonTree, 0, 0, 3};
        const uint32_t idx[3] = {first, 6, 7};
        std::memcpy(r + 8, idx, sizeof idx);
        DrawTreePolygon(r);
        return g_PolygonWork.slots[0].cx;
    };
    EXPECT_EQ(tree(5), -1.0f);
    // A cache that trusted the slot alone would still give -1 here. The third call checks the same
    // in the other direction.
    EXPECT_EQ(tree(133), -0.5f);
    EXPECT_EQ(tree(5), -1.0f);
}

}  // namespace
