// Vertex sets and the triangle lists that index them, read back from the recording device.
#include "PolygonTestSupport.h"
#include "SceneFixture.h"

#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/screen/RenderSurface.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/scene3d/Mesh.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"

#include <vector>

namespace {

using kvplat::D3DCall;

// A 640 x 480 viewport (scale 256, centre 320, 240, near 0.1, far 100), the camera 10 in
// front of the model, and a device whose guard band reaches 1000 pixels past the screen.
class VertexBufferTest : public SceneTest {
protected:
    // The base set-up must come first, as it puts the translation back to zero and would undo the
    // camera distance set here.
    void SetUp() override {
        SceneTest::SetUp();
        m_view = std::make_unique<ActiveViewport>();
        dod_3dTrans_SetTranslation(0, 0, 10);
    }
    // The viewport goes first, and its destructor clears the active viewport before the base class
    // resets the rest.
    void TearDown() override {
        m_view.reset();
        SceneTest::TearDown();
    }

    kvplat::RecordingDevice& Device() { return UseDevice({-1000.0f, 1640.0f, -1000.0f, 1480.0f}); }

    // n vertices on a small fan facing the camera: vertex i at angle i, all at z 0.
    static std::vector<Vertex3D_COLUV> Fan(int32_t n) {
        // Positions repeat every three vertices as (0, 0), (1, 0), (0, 1), so each group of three
        // is one triangle. The low colour byte and the last coordinate carry i, which lets a test
        // tell which vertex landed where.
        std::vector<Vertex3D_COLUV> v;
        for (int32_t i = 0; i < n; ++i)
            v.push_back(
                {float(i % 3 == 1), float(i % 3 == 2), 0.0f, 0xFF000000u + uint32_t(i), 0.5f, float(i)});
        return v;
    }

    // Vertices (and triangles) added straight into the batch, as another filler would.
    static void Fill(int32_t vertices, int32_t triangles) {
        // Writes through the current batch, so a device must exist before this is called.
        PrimitiveBatch* b = CurrentBatch;
        for (int32_t i = 0; i < vertices; ++i)
            *b->writePointer++ = BatchVertex{0, 0, 1, 1, 0, 0, 0, 0};
        b->vertexCount += vertices;
        std::vector<uint16_t> indices(size_t(3 * triangles), 0);
        if (triangles)
            AddBatchTriangles(indices.data(), triangles);
    }

    static std::vector<uint16_t> Indices() {
        return {CurrentBatch->indices, CurrentBatch->indices + CurrentBatch->indexCount};
    }
    static std::vector<uint8_t> Runs() {
        return {CurrentBatch->runs, CurrentBatch->runs + CurrentBatch->runCount};
    }

    // Three corner values followed by three sizes: x and y run from -1 to 1, and the box is flat
    // at z 0.
    static constexpr BoundingBox kBox{-1, -1, 0, 2, 2, 0};
    std::unique_ptr<ActiveViewport> m_view;
};

TEST_F(VertexBufferTest, AVisibleSetIsProjectedOnceAndListsAppendIndices) {
    Device();
    const std::vector<Vertex3D_COLUV> fan = Fan(6);
    ASSERT_EQ(dod_SetVertexBuffer_COLUV(fan.data(), 6, &kBox), 0);
    // BatchBase is the batch position of the set's first vertex. Drawing adds it to the set's own
    // indices, and -1 means the set is not in the batch.
    EXPECT_EQ(BatchBase, 0);
    ASSERT_EQ(CurrentBatch->vertexCount, 6);
    const BatchVertex& v1 = CurrentBatch->vertexArray[1];
    // Vertex 1 is at x = 1 and depth 10, so it lies 256 x 1 / 10 = 25.6 pixels right of the
    // centre.
    EXPECT_FLOAT_EQ(v1.sx, 320.0f + 25.6f);
    EXPECT_EQ(v1.sz, 10.0f);
    EXPECT_EQ(v1.colour, 0xFF000001u);
    EXPECT_EQ(v1.tv, 1.0f);
    EXPECT_EQ(v1.specular, 0xFF000000u) << "fogged as it entered";

    dod_EnableBackfaceCulling(0);
    const uint8_t triangles[6] = {0, 1, 2, 3, 5, 4};
    EXPECT_EQ(dod_DrawIndexedTriangleListVB(triangles, 2), 0);
    EXPECT_EQ(dod_DrawTriangleListVB(2), 0);
    // The second call numbers its vertices itself, 0 to 5, and reuses the six already placed.
    EXPECT_EQ(Indices(), (std::vector<uint16_t>{0, 1, 2, 3, 5, 4, 0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Runs(), (std::vector<uint8_t>{3, 4})) << "one run, extended";

    // With culling the clockwise triangle 3, 5, 4 is dropped; all back-facing adds nothing.
    dod_EnableBackfaceCulling(1);
    EXPECT_EQ(dod_DrawIndexedTriangleListVB(triangles, 2), 0);
    EXPECT_EQ(Runs(), (std::vector<uint8_t>{3, 5}));
    const uint8_t backwards[3] = {3, 5, 4};
    EXPECT_EQ(dod_DrawIndexedTriangleListVB(backwards, 1), 0);
    EXPECT_EQ(dod_DrawTriangleListVB(0), 0);
    EXPECT_EQ(Runs(), (std::vector<uint8_t>{3, 5}));
    // 6 indices from each of the first two draws and 3 from the culled one; the last two calls add
    // none.
    EXPECT_EQ(CurrentBatch->indexCount, 15);
}

TEST_F(VertexBufferTest, FlushesComeFirstAndAFlushedSetIsSentAgain) {
    kvplat::RecordingDevice& device = Device();
    // The set needs all its vertices in one batch, so the flush happens before any is placed and
    // the set then starts at 0.
    Fill(1800, 1);
    const std::vector<Vertex3D_COLUV> many = Fan(256);
    ASSERT_EQ(dod_SetVertexBuffer_COLUV(many.data(), 256, &kBox), 0);
    EXPECT_EQ(device.Calls(D3DCall::SubmitBatch).size(), 1u) << "1800 + 256 would not fit";
    EXPECT_EQ(BatchBase, 0);

    Fill(10, 0);
    const std::vector<Vertex3D_COLUV> fan = Fan(3);
    ASSERT_EQ(dod_SetVertexBuffer_COLUV(fan.data(), 3, &kBox), 0);
    // 256 vertices of the earlier set and 10 from Fill come before it.
    EXPECT_EQ(BatchBase, 266);
    EXPECT_EQ(dod_DrawTriangleListVB(1), 0);
    // The flush empties the batch but the set is remembered, so the next draw places its three
    // vertices again and indexes them from the new base.
    FlushPrimitiveBatch();
    EXPECT_EQ(BatchBase, -1);
    EXPECT_EQ(dod_DrawTriangleListVB(1), 0);
    EXPECT_EQ(BatchBase, 0) << "sent again into the new batch";
    EXPECT_EQ(Indices(), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(CurrentBatch->vertexCount, 3);
    const auto submitted = device.Calls(D3DCall::SubmitBatch);
    // One submission came from the set that did not fit, the other from the explicit flush.
    ASSERT_EQ(submitted.size(), 2u);
    EXPECT_EQ(submitted[1].indices, (std::vector<uint16_t>{266, 267, 268}));
}

TEST_F(VertexBufferTest, AnIndexedSetTakesPositionColourAndValuesFromItsTables) {
    Device();
    const Vertex3D_COL positions[3] = {
        {0, 0, 0, 0xFF0000FFu}, {1, 0, 0, 0xFF00FF00u}, {0, 1, 0, 0xFFFF0000u}};
    const float values[3] = {0.25f, 0.5f, 0.75f};
    // The first number of a triple picks the position and its colour, the second picks tu. The
    // last triple, {1, 0, 0}, therefore gives x = 1, green and 0.25.
    const IndexedVertex triples[4] = {{0, 0, 1}, {1, 2, 2}, {2, 1, 0}, {1, 0, 0}};
    ASSERT_EQ(dod_SetIndexedVertexBuffer(positions, 3, values, 3, triples, 4, &kBox), 0);
    ASSERT_EQ(CurrentBatch->vertexCount, 4);
    const BatchVertex& v = CurrentBatch->vertexArray[3];
    EXPECT_FLOAT_EQ(v.sx, 320.0f + 25.6f);
    EXPECT_EQ(v.colour, 0xFF00FF00u);
    EXPECT_EQ(v.tu, 0.25f);
    EXPECT_EQ(CurrentBatch->vertexArray[1].tu, 0.75f);

    // A triple naming a value or a position the tables do not have refuses the set.
    const IndexedVertex badValue[1] = {{0, 3, 0}};
    const IndexedVertex badPosition[1] = {{3, 0, 0}};
    EXPECT_EQ(dod_SetIndexedVertexBuffer(positions, 3, values, 3, badValue, 1, &kBox), -3);
    // A refused set also drops the one before it, so later draws cannot use the old vertices.
    EXPECT_EQ(BatchBase, -1);
    EXPECT_EQ(dod_DrawTriangleListVB(1), -3) << "the set is forgotten";
    EXPECT_EQ(dod_SetIndexedVertexBuffer(positions, 3, values, 3, badPosition, 1, &kBox), -3);
    // 257 positions are refused by count alone, although the triples only name 0 to 2.
    EXPECT_EQ(dod_SetIndexedVertexBuffer(positions, 257, values, 3, triples, 4, &kBox), -3);
    EXPECT_EQ(dod_SetVertexBuffer_COLUV(nullptr, 3, &kBox), -3);
}

TEST_F(VertexBufferTest, ArgumentsAndTrianglesOutsideTheSet) {
    Device();
    const std::vector<Vertex3D_COLUV> fan = Fan(6);
    ASSERT_EQ(dod_SetVertexBuffer_COLUV(fan.data(), 6, &kBox), 0);
    dod_EnableBackfaceCulling(0);
    // The set has vertices 0 to 5. Only the triangle naming 6 is dropped; the other is drawn and
    // the call still answers 0.
    const uint8_t triangles[6] = {0, 1, 6, 3, 4, 5};
    EXPECT_EQ(dod_DrawIndexedTriangleListVB(triangles, 2), 0);
    EXPECT_EQ(Indices(), (std::vector<uint16_t>{3, 4, 5})) << "vertex 6 is not in the set";
    // Here the count itself asks for too many vertices, so the whole call is refused instead of
    // one triangle.
    EXPECT_EQ(dod_DrawTriangleListVB(3), -3) << "9 vertices of a set of 6";
    EXPECT_EQ(dod_DrawTriangleListVB(-1), -3);
    EXPECT_EQ(dod_DrawTriangleListVB(2049), -3);
    EXPECT_EQ(dod_DrawIndexedTriangleListVB(nullptr, 1), -3);
    // Still the three indices of the first draw: none of the refused calls added any.
    EXPECT_EQ(CurrentBatch->indexCount, 3);
}

TEST_F(VertexBufferTest, WithoutADeviceSetsPlaceNothingAndDrawsAnswerMinusFive) {
    const std::vector<Vertex3D_COLUV> fan = Fan(3);
    // The box is visible, so the set is accepted with 0, but with no batch to hold it the base
    // stays -1.
    EXPECT_EQ(dod_SetVertexBuffer_COLUV(fan.data(), 3, &kBox), 0);
    EXPECT_EQ(BatchBase, -1);
    EXPECT_EQ(dod_DrawTriangleListVB(1), -5);
    const uint8_t triangle[3] = {0, 1, 2};
    EXPECT_EQ(dod_DrawIndexedTriangleListVB(triangle, 1), -5);
    // At camera distance 10 this box spans depths -10 to -9, wholly behind the eye. Its draw
    // answers 0 where the visible set's answered -5, so invisibility decides before the lack of a
    // device does.
    const BoundingBox behind{-1, -1, -20, 2, 2, 1};
    EXPECT_EQ(dod_SetVertexBuffer_COLUV(fan.data(), 3, &behind), -4);
    EXPECT_EQ(dod_DrawTriangleListVB(1), 0) << "an invisible set draws nothing";
}

TEST_F(VertexBufferTest, ASetAcrossTheNearPlaneDrawsEachTriangleThroughThePolygonPath) {
    kvplat::RecordingDevice& device = Device();
    CVideoOffscreenTexture surface;
    g_ActiveScreen = g_ActiveRenderSurface = &surface;
    const intptr_t dest = dod_SetRenderDest(-3);
    const Vertex3D_COLUV v[3] = {
        {-1, -1, -5, 0xFFFFFFFFu, 0, 0}, {1, -1, -5, 0xFFFFFFFFu, 1, 0}, {0, 1, -5, 0xFFFFFFFFu, 0, 1}};
    // The box spans depths -5 to 5 and so crosses the near plane, while the triangle itself lies
    // at depth 5. The box alone decides which path the set takes.
    const BoundingBox across{-1, -1, -15, 2, 2, 10};
    EXPECT_EQ(dod_SetVertexBuffer_COLUV(v, 3, &across), 0);
    EXPECT_EQ(GeometryClipFlags & 0x2u, 0x2u);
    EXPECT_EQ(CurrentBatch->vertexCount, 0) << "nothing placed";
    // Clears what came before, so the list read below can only come from this draw.
    device.ClearLog();
    EXPECT_EQ(dod_DrawTriangleListVB(1), 0);
    const auto lists = Drawn(device);
    ASSERT_EQ(lists.size(), 1u);
    // The first vertex is at x = -1 and depth 5, giving 320 - 51.2 = 268.8.
    EXPECT_NEAR(F(lists[0][0][0]), 320.0f - 256.0f / 5.0f, 1e-3f);
    dod_SetRenderDest(dest);
    // The surface is a local variable, so the globals must let go of it before it is destroyed.
    g_ActiveScreen = g_ActiveRenderSurface = nullptr;
}

TEST_F(VertexBufferTest, TheBoxTestCountsAProjectedZeroAsOutside) {
    // One row of the box test: the clip flags that setting a vertex set should leave, and the
    // visibility answer. The row past the guard band runs from x = -60 to -10, which is pixel
    // -1216, beyond the limit of -1000, to pixel 64, so it stays visible but carries 0x40 as well.
    struct Case {
        const char* what;
        BoundingBox box;
        uint32_t flags;
        int32_t visible;
    };
    // Screen x = 320 + 25.6 x at depth 10; x = -12.5 projects to exactly 0.
    const Case cases[] = {
        {"inside", {-1, -1, 0, 2, 2, 1}, 0, 1},
        {"a corner at x = 0", {-12.5f, -1, 0, 2, 2, 0}, 0x4, 1},
        {"a corner at x = 3", {-12.4f, -1, 0, 2, 2, 0}, 0, 1},
        {"beside the screen", {-40, -1, 0, 2, 2, 0}, kGeometryCulled, 0},
        {"past the guard band", {-60, -1, 0, 50, 2, 0}, 0x44, 1},
        {"behind the eye", {-1, -1, -30, 2, 2, 5}, kGeometryCulled, 0},
        {"beyond far", {-1, -1, 100, 2, 2, 5}, kGeometryCulled, 0},
        {"straddling near", {-1, -1, -20, 2, 2, 20}, 0x2, 1},
        {"straddling near beside the frustum", {100, -1, -20, 10, 2, 20}, kGeometryCulled, 0},
    };
    // The guard band comes from the device, so the row that reaches past it needs one.
    Device();
    const std::vector<Vertex3D_COLUV> fan = Fan(3);
    for (const Case& c : cases) {
        EXPECT_EQ(dod_IsBBoxVisible(&c.box), c.visible) << c.what;
        // Only the flags matter here, so the answer is not read; a culled box is refused but still
        // leaves its flag.
        dod_SetVertexBuffer_COLUV(fan.data(), 3, &c.box);
        EXPECT_EQ(GeometryClipFlags, c.flags) << c.what;
    }
    EXPECT_EQ(dod_IsBBoxVisible(nullptr), 0);
}

TEST_F(VertexBufferTest, OtherSafeForms) {
    // A batch vertex deeper than the far distance takes the last entry's fog, not entry 0's.
    dod_EnableFog(1);
    // Linear fog is complete at 50, so a depth of 250 should get a factor of 0. The factor sits in
    // the top byte of specular, where 0xFF means no fog.
    dod_SetFogLinear(10.0f, 50.0f);
    BatchVertex deep{};
    deep.sz = 250.0f;
    ApplyVertexFog(&deep, 1);
    EXPECT_EQ(deep.specular, uint32_t(FogTable[4095]) << 24);
    EXPECT_EQ(deep.specular, 0u);
    // A negative depth must be held at the first entry, or it would index before the start of the
    // table.
    deep.sz = -5.0f;
    ApplyVertexFog(&deep, 1);
    EXPECT_EQ(deep.specular, 0xFF000000u) << "before the eye: entry 0";
    dod_EnableFog(0);
}

}  // namespace
