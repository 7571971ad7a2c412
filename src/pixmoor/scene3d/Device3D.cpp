/*
 * Forwards the library's drawing hooks to a single 3D device held in a global pointer.
 * CreateDirect3DDevice sets that pointer and the guard band, ReleaseDirect3DDevice clears both,
 * and each hook in between tests the pointer before using it. Vertices and corners are first
 * copied out of the library's own structures into plain word arrays or QuadCorner arrays, which is
 * the form the device calls take.
 */
#include "pixmoor/scene3d/Device3D.h"

#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"
#include "platform/d3d/Direct3DDevice.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

kvplat::Direct3DDevice* g_Direct3DDevice = nullptr;
GuardBand g_GuardBand;

namespace {

// A device limit as an i32 screen coordinate: clamped into the i32 range, NaN as 0.
int32_t GuardLimit(float v) {
    // NaN fails both comparisons below and would reach the cast, whose result is then undefined.
    if (std::isnan(v))
        return 0;
    if (v <= float(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    // As a float the i32 maximum rounds up to 2147483648, so >= stops each value the cast could
    // not hold; the next float down, 2147483520, still fits.
    if (v >= float(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return int32_t(v);
}

template <size_t N> std::array<kvplat::QuadCorner, N> Corners(const QuadVertex* q) {
    std::array<kvplat::QuadCorner, N> c{};
    for (size_t i = 0; i < N; ++i)
        c[i] = kvplat::QuadCorner{q[i].x, q[i].y, q[i].z, q[i].u, q[i].v};
    return c;
}

std::vector<kvplat::TLWords> DeviceWords(const BatchVertex* v, int32_t count) {
    // A negative count yields an empty list; converted directly to size_t it would ask for a huge
    // one.
    std::vector<kvplat::TLWords> words(size_t(count > 0 ? count : 0));
    for (size_t i = 0; i < words.size(); ++i)
        std::memcpy(words[i].data(), &v[i], sizeof(kvplat::TLWords));
    return words;
}

// The list holds pointers, so the vertices need not be adjacent in memory. Only the leading
// sizeof(kvplat::TLWords) bytes of each are taken.
std::vector<kvplat::TLWords> DeviceWords(PolyVertex* const* list, int32_t count) {
    std::vector<kvplat::TLWords> words(size_t(count > 0 ? count : 0));
    for (size_t i = 0; i < words.size(); ++i)
        std::memcpy(words[i].data(), list[i], sizeof(kvplat::TLWords));
    return words;
}

void DeviceDrawStrip(int32_t count, PolyVertex* const* vertices) {
    if (g_Direct3DDevice)
        g_Direct3DDevice->DrawStrip(DeviceWords(vertices, count));
}

void DeviceDrawFan(int32_t count, PolyVertex* const* vertices) {
    if (g_Direct3DDevice)
        g_Direct3DDevice->DrawFan(DeviceWords(vertices, count));
}

}  // namespace

const PolygonDrawPair kPolygonDrawPairs[2] = {{DeviceDrawStrip, DeviceDrawFan},
                                              {DeviceDrawStrip, DeviceDrawFan}};

int32_t CreateDirect3DDevice(kvplat::Direct3DDevice* device) {
    // A second device is refused until the first is released, so the batches are never set up
    // twice for a live device.
    if (!device || g_Direct3DDevice)
        return 0;
    g_Direct3DDevice = device;
    InitPrimitiveBatches();
    const kvplat::Direct3DCaps caps = device->Caps();
    // The values follow GuardBand's field order: left, right, top, bottom.
    g_GuardBand = GuardBand{GuardLimit(caps.guardBandLeft), GuardLimit(caps.guardBandRight),
                            GuardLimit(caps.guardBandTop), GuardLimit(caps.guardBandBottom)};
    return 1;
}

void ReleaseDirect3DDevice() {
    ResetPrimitiveBatches();
    // Only the pointer is dropped; the device object still belongs to the caller.
    g_Direct3DDevice = nullptr;
    g_GuardBand = GuardBand{};
}

void BatchBeginHook(const PrimitiveBatch*) {
    if (g_Direct3DDevice)
        g_Direct3DDevice->BeginBatch();
}

void BatchSubmitHook(const PrimitiveBatch* batch) {
    if (!g_Direct3DDevice || !batch)
        return;
    // Vertices, indices and runs are copied into vectors, so the device's arguments do not point
    // into the batch's own arrays.
    g_Direct3DDevice->SubmitBatch(DeviceWords(batch->vertexArray, batch->vertexCount),
                                  std::vector<uint16_t>(batch->indices, batch->indices + batch->indexCount),
                                  std::vector<uint8_t>(batch->runs, batch->runs + batch->runCount));
}

void BatchSwapHook() {
    if (g_Direct3DDevice)
        g_Direct3DDevice->SwapBatches();
}

void BindTextureHook(int32_t textureId) {
    if (g_Direct3DDevice)
        g_Direct3DDevice->BindTexture(textureId);
}

void SubmitQuadHook(const QuadVertex* corners) {
    if (g_Direct3DDevice && corners)
        g_Direct3DDevice->Quad(Corners<4>(corners));
}

void SubmitClippedQuadHook(const QuadVertex* corners) {
    if (g_Direct3DDevice && corners)
        g_Direct3DDevice->ClippedQuad(Corners<4>(corners));
}

void SubmitLineHook(const QuadVertex* ends) {
    if (g_Direct3DDevice && ends)
        g_Direct3DDevice->Line(Corners<2>(ends));
}

void ClearBufferHook(int32_t flags, uint32_t colour, float depth) {
    if (g_Direct3DDevice)
        g_Direct3DDevice->Clear(flags, colour, depth);
}

// Without a device the result is 0.
int32_t DeviceBeginScene() { return g_Direct3DDevice ? g_Direct3DDevice->BeginScene() : 0; }

void DeviceEndScene() {
    if (g_Direct3DDevice)
        g_Direct3DDevice->EndScene();
}

void DeviceSetFogColour(uint32_t colour) {
    if (g_Direct3DDevice)
        g_Direct3DDevice->SetFogColour(colour);
}
