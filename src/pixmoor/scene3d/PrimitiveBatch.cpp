/*
 * Gathers transformed triangles in one of two batches and hands the filled one on through hooks.
 * Index triples go in with a run list of {3, count} byte pairs; a flush fogs the vertices still
 * unfogged, submits the current batch, swaps the two and begins the other. Both batch pointers
 * must be set first: without them a flush does nothing and adding triangles fails. The
 * render-state switches share no data with the batches and call the device only on a change.
 */
#include "pixmoor/scene3d/PrimitiveBatch.h"

#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/scene3d/Device3D.h"
#include "platform/d3d/Direct3DDevice.h"

#include <algorithm>
#include <cmath>

PrimitiveBatch* CurrentBatch = nullptr;
PrimitiveBatch* OtherBatch = nullptr;
int32_t BatchBase = -1;
int32_t& FogRenderMode = g_RenderState.fogRenderMode;
int32_t& ZWriteState = g_RenderState.zWriteState;
int32_t& ZBufferMode = g_RenderState.zBufferMode;

namespace {

struct BatchStorage {
    BatchVertex vertices[kBatchVertices];
    uint8_t runs[kBatchRunBytes];
    uint16_t indices[kBatchIndices];
};
BatchStorage g_batchStorage[2];
PrimitiveBatch g_batches[2];

void ResetBatch(PrimitiveBatch& b) {
    b.foggedCount = 0;
    b.runCount = 0;
    b.vertexCount = 0;
    // A runStart of -1 can't equal runCount, so the first triangles after a reset open a new run.
    b.runStart = -1;
    b.runState = -1;
    b.indexCount = 0;
    b.writePointer = b.vertexArray;
}

void WriteRenderState(int32_t& current, int32_t value, kvplat::RenderStateKind kind) {
    if (current == value)
        return;
    current = value;
    if (g_Direct3DDevice)
        g_Direct3DDevice->SetRenderState(kind, value);
}

}  // namespace

int32_t InitPrimitiveBatches() {
    if (CurrentBatch || OtherBatch)
        return 1;
    for (int i = 0; i < 2; ++i) {
        g_batches[i] = PrimitiveBatch{};
        g_batches[i].vertexArray = g_batchStorage[i].vertices;
        g_batches[i].runs = g_batchStorage[i].runs;
        g_batches[i].indices = g_batchStorage[i].indices;
        ResetBatch(g_batches[i]);
    }
    CurrentBatch = &g_batches[0];
    OtherBatch = &g_batches[1];
    return 1;
}

void ResetPrimitiveBatches() {
    CurrentBatch = nullptr;
    OtherBatch = nullptr;
}

void FlushPrimitiveBatch() {
    if (!CurrentBatch || !OtherBatch)
        return;
    // With no runs there is no submit and no swap, but the reset below still drops any vertices
    // already written.
    if (CurrentBatch->runCount > 0) {
        FogNewBatchVertices();
        BatchSubmitHook(CurrentBatch);
        std::swap(CurrentBatch, OtherBatch);
        BatchSwapHook();
        BatchBeginHook(CurrentBatch);
    }
    ResetBatch(*CurrentBatch);
    ForgetBatchVertexBuffer();
}

bool FacesScreen(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) {
    // With g_YAxis -1, a (0,0), b (0,10) and c (10,0) give (0 - 100) x -1 = 100, which faces the
    // screen.
    const float cross = ((b.sx - a.sx) * (c.sy - a.sy) - (b.sy - a.sy) * (c.sx - a.sx)) * g_YAxis;
    return !std::signbit(cross);
}

bool AddBatchTriangles(const uint16_t* indices, int32_t count) {
    PrimitiveBatch* b = CurrentBatch;
    if (!b || !indices || count <= 0)
        return false;
    // Whole new pairs needed at worst, as if the last run could not be extended.
    const int64_t pairs = (int64_t(count) + 254) / 255;
    // Sums are 64-bit so that a huge count can't wrap. Into an empty batch 2048 triangles just
    // fit: 6144 indices and 9 pairs, 18 run bytes.
    if (int64_t(b->indexCount) + 3 * int64_t(count) > kBatchIndices ||
        int64_t(b->runCount) + 2 * pairs > kBatchRunBytes)
        return false;
    std::copy(indices, indices + 3 * count, b->indices + b->indexCount);
    b->indexCount += 3 * count;
    int32_t left = count;
    // No other run was opened since the last one: it grows first, up to 255 triangles.
    if (b->runStart == b->runCount && b->runCount >= 2) {
        uint8_t& last = b->runs[b->runCount - 1];
        // With 200 triangles in the last run and 100 to add, 55 fill it to 255 and 45 open a new
        // pair.
        const int32_t add = std::min<int32_t>(left, 255 - last);
        last = uint8_t(last + add);
        left -= add;
    }
    while (left > 0) {
        const int32_t n = std::min<int32_t>(left, 255);
        b->runs[b->runCount++] = 3;
        b->runs[b->runCount++] = uint8_t(n);
        left -= n;
    }
    // Marks the last run as open to growth until runStart or runCount changes.
    b->runStart = b->runCount;
    return true;
}

void FogNewBatchVertices() {
    PrimitiveBatch* b = CurrentBatch;
    if (!b || b->vertexCount <= b->foggedCount)
        return;
    ApplyVertexFog(b->vertexArray + b->foggedCount, b->vertexCount - b->foggedCount);
    b->foggedCount = b->vertexCount;
}

void SetFogRenderMode(int32_t code) {
    WriteRenderState(FogRenderMode, code, kvplat::RenderStateKind::FogMode);
}
void SetZWriteState(int32_t code) {
    WriteRenderState(ZWriteState, code, kvplat::RenderStateKind::DepthWrite);
}
void SetZBufferMode(int32_t mode) {
    WriteRenderState(ZBufferMode, mode, kvplat::RenderStateKind::DepthBuffer);
}
