/*
 * Checks the transform state, the primitive batch and the device hooks by setting globals through
 * the exports and reading back what they derive. Without a device there is no current batch;
 * creating one supplies a batch and a guard band, and releasing it takes both away. Vertices and
 * triangles go into the current batch, and a flush submits it, swaps to another and begins that
 * one. The recording device logs these calls, so tests compare both their order and their
 * contents.
 */
#include "SceneFixture.h"

#include "pixmoor/device2d/core/CpuFeatures.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/screen/RenderSurface.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"
#include "pixmoor/scene3d/Transform.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

using kvplat::D3DCall;

class TransformBatch : public SceneTest {
protected:
    static std::vector<float> E() {
        return {EffectiveTranslation[0], EffectiveTranslation[1], EffectiveTranslation[2]};
    }

    // Reduces the log to the kinds of call, so a test can compare their order without their
    // arguments.
    static std::vector<D3DCall> Calls(const kvplat::RecordingDevice& device) {
        std::vector<D3DCall> calls;
        for (const kvplat::D3DRecord& r : device.Log())
            calls.push_back(r.call);
        return calls;
    }

    // Vertices and triangles as a filler would add them.
    static void Fill(int32_t vertices, int32_t triangles) {
        // Needs a device, since the current batch is null without one. The write pointer and the
        // vertex count must move together.
        PrimitiveBatch* b = CurrentBatch;
        for (int32_t i = 0; i < vertices; ++i)
            *b->writePointer++ = BatchVertex{float(i), 0, 1, 1, 0xFFFFFFFFu, 0, 0, 0};
        b->vertexCount += vertices;
        if (triangles == 0)
            return;
        // The indices are all 0 because only their number matters: 300 triangles make 900 of them.
        std::vector<uint16_t> indices(size_t(3 * triangles), 0);
        ASSERT_TRUE(AddBatchTriangles(indices.data(), triangles));
    }

    // The runs are byte pairs, a 3 followed by a triangle count, so one run holds at most 255
    // triangles.
    static std::vector<uint8_t> Runs() {
        return {CurrentBatch->runs, CurrentBatch->runs + CurrentBatch->runCount};
    }
};

TEST_F(TransformBatch, TheEffectiveTranslationFollowsMatrixTranslationAndPivot) {
    dod_3dTrans_SetPivotPoint(1, 0, 0);
    EXPECT_EQ(E(), (std::vector<float>{-1, 0, 0}));
    float x = 1, y = 0, z = 0;
    // The pivot itself must land on the origin: (1, 0, 0) + (-1, 0, 0) = (0, 0, 0).
    TransformPoint(&x, &y, &z);
    EXPECT_EQ(std::vector<float>({x, y, z}), (std::vector<float>{0, 0, 0}));

    dod_3dTrans_SetTranslation(1, 2, 3);
    // The matrix is stored by rows, so multiplying by P = (1, 0, 0) picks out its first column,
    // (0, 1, 0).
    const float quarterTurn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    dod_3dTrans_LoadMatrix(quarterTurn);
    EXPECT_EQ(CurrentTranslation[1], 2.0f);
    EXPECT_EQ(CurrentPivot[0], 1.0f);
    EXPECT_EQ(E(), (std::vector<float>{1, 1, 3})) << "T - M P with M P = (0, 1, 0)";
    // The polygon path's copy runs backwards: E.z and m8 first.
    EXPECT_EQ(PolygonTransform.effective[0], 3.0f);
    // In the reversed copy element k sits at index 8 - k, so m1 is at 7.
    EXPECT_EQ(PolygonTransform.matrix[7], -1.0f) << "m1";

    PolygonTransformCopy before;
    std::memcpy(&before, &PolygonTransform, sizeof before);
    const float light[9] = {2, 0, 0, 0, 2, 0, 0, 0, 2};
    dod_3dTrans_SetLightMatrix(light);
    // Setting the light matrix must leave the polygon path's copy unchanged byte for byte.
    EXPECT_EQ(std::memcmp(&before, &PolygonTransform, sizeof before), 0);
    EXPECT_EQ(E(), (std::vector<float>{1, 1, 3}));
    EXPECT_EQ(LightMatrix[8], 2.0f);

    dod_3dTrans_LoadIdentityMatrix();
    EXPECT_EQ(E(), (std::vector<float>{0, 2, 3})) << "T - P";
}

TEST_F(TransformBatch, TheSseCopiesAreBuiltWithTheSseBit) {
    const uint32_t saved = g_CpuFeatures;
    // The bit has to be set before the setters run, because they build the copies; it is restored
    // ahead of the checks.
    g_CpuFeatures |= kCpuSSE;
    const float m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    dod_3dTrans_SetTranslation(10, 20, 30);
    dod_3dTrans_LoadMatrix(m);
    g_CpuFeatures = saved;
    // The first column, 1, 4, 7, is stored in reverse behind a leading 0. The matrix entries
    // checked next are each repeated four times, so index 5 holds four sixes.
    EXPECT_EQ(std::vector<float>(SseTransform.columns[0], SseTransform.columns[0] + 4),
              (std::vector<float>{0, 7, 4, 1}));
    EXPECT_EQ(std::vector<float>(SseTransform.matrix[5], SseTransform.matrix[5] + 4),
              (std::vector<float>{6, 6, 6, 6}));
    EXPECT_EQ(SseTransform.effectiveVector[2], 30.0f);
    EXPECT_EQ(SseTransform.signMask[3], 0x80000000u);
}

TEST_F(TransformBatch, WithoutADeviceNothingIsBatchedAndScenesAreNotBegun) {
    EXPECT_EQ(CurrentBatch, nullptr);
    // A flush without a batch must simply return.
    FlushPrimitiveBatch();
    EXPECT_EQ(CurrentBatch, nullptr);
    const uint16_t triangle[3] = {0, 1, 2};
    EXPECT_FALSE(AddBatchTriangles(triangle, 1));
    CVideoOffscreenTexture surface;
    EXPECT_EQ(surface.BeginScene(), 0);
    EXPECT_EQ(g_GuardBand.right, 0);
}

TEST_F(TransformBatch, TheDeviceGetsTheBatchesAndItsGuardBandIsClamped) {
    kvplat::RecordingDevice& device = UseDevice({-1e10f, 1e10f, -5.5f, 2047.9f});
    // Limits beyond the int range are clamped, since converting such a float directly is undefined
    // in C++. The others are cut towards zero: -5.5 gives -5 and 2047.9 gives 2047.
    EXPECT_EQ(g_GuardBand.left, INT_MIN);
    EXPECT_EQ(g_GuardBand.right, INT_MAX);
    EXPECT_EQ(g_GuardBand.top, -5);
    EXPECT_EQ(g_GuardBand.bottom, 2047);
    CVideoOffscreenTexture surface;
    EXPECT_EQ(surface.BeginScene(), 1);
    surface.SetFogColour(0xFF102030u);
    surface.EndScene();
    EXPECT_EQ(Calls(device),
              (std::vector<D3DCall>{D3DCall::BeginScene, D3DCall::FogColour, D3DCall::EndScene}));
    EXPECT_EQ(device.Log()[1].colour, 0xFF102030u);
    ASSERT_NE(CurrentBatch, nullptr);
    PrimitiveBatch* first = CurrentBatch;
    device.ClearLog();

    // Vertices without triangles: no swap, but the batch is reset.
    Fill(3, 0);
    FlushPrimitiveBatch();
    EXPECT_TRUE(device.Log().empty());
    EXPECT_EQ(CurrentBatch, first);
    EXPECT_EQ(CurrentBatch->vertexCount, 0);
    EXPECT_EQ(CurrentBatch->writePointer, CurrentBatch->vertexArray);

    Fill(4, 300);
    // 300 triangles do not fit one run's byte, so they split into 255 and 45; ten more then raise
    // the 45 to 55.
    EXPECT_EQ(Runs(), (std::vector<uint8_t>{3, 255, 3, 45}));
    Fill(0, 10);
    EXPECT_EQ(Runs(), (std::vector<uint8_t>{3, 255, 3, 55})) << "the last run grows";
    // Set by hand so that the flush's reset to -1 can be seen below.
    BatchBase = 0;
    FlushPrimitiveBatch();
    EXPECT_EQ(Calls(device),
              (std::vector<D3DCall>{D3DCall::SubmitBatch, D3DCall::SwapBatches, D3DCall::BeginBatch}));
    const kvplat::D3DRecord& submitted = device.Log()[0];
    EXPECT_EQ(submitted.vertices.size(), 4u);
    // 310 triangles of three indices each.
    EXPECT_EQ(submitted.indices.size(), 930u);
    EXPECT_EQ(submitted.runs, (std::vector<uint8_t>{3, 255, 3, 55}));
    // Fill left this word 0, so the flush itself wrote the fog value.
    EXPECT_EQ(submitted.vertices[3][5], 0xFF000000u) << "fogged with the fog table unusable";
    EXPECT_NE(CurrentBatch, first) << "swapped";
    EXPECT_EQ(CurrentBatch->runCount, 0);
    EXPECT_EQ(BatchBase, -1);

    // A new run is opened when the last one is full.
    Fill(0, 255);
    Fill(0, 1);
    EXPECT_EQ(Runs(), (std::vector<uint8_t>{3, 255, 3, 1}));

    ReleaseDirect3DDevice();
    EXPECT_EQ(CurrentBatch, nullptr);
    EXPECT_EQ(g_GuardBand.left, 0);
}

TEST_F(TransformBatch, TheHooksAndRenderStatesReachTheDeviceInOrder) {
    kvplat::RecordingDevice& device = UseDevice();
    const QuadVertex quad[4] = {{0, 0, 1, 0, 0}, {1, 0, 1, 1, 0}, {1, 1, 1, 1, 1}, {0, 1, 1, 0, 1}};
    BindTextureHook(7);
    SubmitQuadHook(quad);
    SubmitLineHook(quad);
    ClearBufferHook(3, 0xFF00FF00u, 0.5f);
    // A repeated code is not sent again, so these eight setter calls give five writes. The first
    // z-buffer mode of 0 is still written; only its repeat is dropped.
    for (int32_t code : {11, 11, 12})
        SetZWriteState(code);
    for (int32_t code : {7, 8, 8})
        SetFogRenderMode(code);
    SetZBufferMode(0);
    SetZBufferMode(0);
    EXPECT_EQ(Calls(device),
              (std::vector<D3DCall>{D3DCall::BindTexture, D3DCall::Quad, D3DCall::Line, D3DCall::Clear,
                                    D3DCall::RenderState, D3DCall::RenderState, D3DCall::RenderState,
                                    D3DCall::RenderState, D3DCall::RenderState}));
    const auto states = device.Calls(D3DCall::RenderState);
    std::vector<int32_t> values;
    for (const auto& s : states)
        values.push_back(s.value);
    EXPECT_EQ(values, (std::vector<int32_t>{11, 12, 7, 8, 0})) << "each written only when it differs";
    const auto clear = device.Calls(D3DCall::Clear)[0];
    EXPECT_EQ(clear.value, 3);
    EXPECT_EQ(clear.colour, 0xFF00FF00u);
    EXPECT_EQ(clear.depth, 0.5f);
    EXPECT_EQ(device.Calls(D3DCall::Quad)[0].corners[2].u, 1.0f);
}

}  // namespace
