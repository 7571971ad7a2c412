// Vertex sets of up to 256 vertices with their bounding box, and triangle lists that index
// into the current set. A set wholly inside the depth range and the guard band is transformed
// once into the primitive batch and every list only appends indices; a set that needs
// clipping sends each triangle through the render destination's polygon path; an invisible
// set makes every list a no-op.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/device2d/texture/MemoryTexture.h"
#include "pixmoor/device2d/texture/StandingObjects.h"
#include "pixmoor/device2d/texture/VideoTextureList.h"
#include "pixmoor/scene3d/Mesh.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"
#include "pixmoor/scene3d/VertexRoutines.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kSetLimit = 256;
constexpr int32_t kListLimit = 2048;
constexpr int32_t kChunk = 32;

// The current set: the caller's arrays (which must stay valid while it is in use, since a
// flush makes the next draw send them again) and a copy of its box.
struct VertexBufferState {
    int32_t bufferKind = 0;  // 0 none, 1 COLUV, 2 indexed
    const Vertex3D_COLUV* vertices = nullptr;
    int32_t vertexCount = 0;
    const Vertex3D_COL* positions = nullptr;
    int32_t positionCount = 0;
    const float* values = nullptr;
    int32_t valueCount = 0;
    const IndexedVertex* triples = nullptr;
    int32_t tripleCount = 0;
    BoundingBox box{};
};
VertexBufferState g_set;

bool InSetRange(int32_t count) { return count >= 0 && count <= kSetLimit; }

int32_t Forget() {
    g_set.bufferKind = 0;
    g_set.vertices = nullptr;
    g_set.positions = nullptr;
    g_set.values = nullptr;
    g_set.triples = nullptr;
    BatchBase = -1;
    return -3;
}

// The set's vertex count as the triangle lists index it.
int32_t SetCount() { return g_set.bufferKind == 1 ? g_set.vertexCount : g_set.tripleCount; }

uint32_t Classify(const BoundingBox& box) {
    const float origin[3] = {box.ox, box.oy, box.oz}, extent[3] = {box.ex, box.ey, box.ez};
    return ClassifyBoundingBox(origin, extent);
}

// Writes the set's vertices at the batch's write position, 32 at a time, each chunk fogged.
void PlaceVertices() {
    PrimitiveBatch* b = CurrentBatch;
    if (g_set.bufferKind == 1) {
        const auto* source = reinterpret_cast<const uint8_t*>(g_set.vertices);
        for (int32_t done = 0; done < g_set.vertexCount; done += kChunk) {
            const int32_t count = std::min(kChunk, g_set.vertexCount - done);
            const uint8_t* position = source;
            ProjectVertices(b->writePointer, 32, position, int32_t(sizeof(Vertex3D_COLUV)), count);
            CopyColourTexCoordsColuv(b->writePointer, source, count);
            b->writePointer += count;
            b->vertexCount += count;
            FogNewBatchVertices();
        }
        return;
    }
    BatchVertex projected[kSetLimit];
    const auto* positions = reinterpret_cast<const uint8_t*>(g_set.positions);
    ProjectVertices(projected, 32, positions, int32_t(sizeof(Vertex3D_COL)), g_set.positionCount);
    for (int32_t done = 0; done < g_set.tripleCount; done += kChunk) {
        const int32_t count = std::min(kChunk, g_set.tripleCount - done);
        for (int32_t i = 0; i < count; ++i) {
            const IndexedVertex& t = g_set.triples[done + i];
            BatchVertex& v = b->writePointer[i];
            v = projected[t.position];
            v.colour = g_set.positions[t.position].colour;
            v.tu = g_set.values[t.u];
            v.tv = g_set.values[t.v];
        }
        b->writePointer += count;
        b->vertexCount += count;
        FogNewBatchVertices();
    }
}

// Steps 2 to 6 of a set call, once the arguments are stored and checked.
int32_t PlaceSet(int32_t kind) {
    g_set.bufferKind = kind;
    const int32_t count = SetCount();
    if (CurrentBatch && CurrentBatch->vertexCount + count >= kBatchVertices)
        FlushPrimitiveBatch();
    FogNewBatchVertices();
    // Without a batch (no device) nothing is placed and the set never counts as in the batch.
    BatchBase = CurrentBatch ? CurrentBatch->vertexCount : -1;
    GeometryClipFlags = Classify(g_set.box);
    if (GeometryClipFlags & kNeedsClipping)
        return GeometryClipFlags == kGeometryCulled ? -4 : 0;
    if (CurrentBatch)
        PlaceVertices();
    return 0;
}

int32_t SetColuv(const Vertex3D_COLUV* vertices, int32_t count, const BoundingBox* box) {
    g_set.bufferKind = 0;
    if (!vertices || !box || !InSetRange(count))
        return Forget();
    g_set.vertices = vertices;
    g_set.vertexCount = count;
    g_set.box = *box;
    return PlaceSet(1);
}

int32_t SetIndexed(const Vertex3D_COL* positions, int32_t positionCount, const float* values,
                   int32_t valueCount, const IndexedVertex* triples, int32_t tripleCount,
                   const BoundingBox* box) {
    g_set.bufferKind = 0;
    if (!positions || !values || !triples || !box || !InSetRange(positionCount) || !InSetRange(valueCount) ||
        !InSetRange(tripleCount))
        return Forget();
    // Every triple must name a position and two values that exist.
    for (int32_t i = 0; i < tripleCount; ++i) {
        const IndexedVertex& t = triples[i];
        if (t.position >= positionCount || t.u >= valueCount || t.v >= valueCount)
            return Forget();
    }
    g_set.positions = positions;
    g_set.positionCount = positionCount;
    g_set.values = values;
    g_set.valueCount = valueCount;
    g_set.triples = triples;
    g_set.tripleCount = tripleCount;
    g_set.box = *box;
    return PlaceSet(2);
}

// The set's vertex i as a COLUV vertex.
Vertex3D_COLUV SetVertex(int32_t i) {
    if (g_set.bufferKind == 1)
        return g_set.vertices[i];
    const IndexedVertex& t = g_set.triples[i];
    const Vertex3D_COL& p = g_set.positions[t.position];
    return Vertex3D_COLUV{p.x, p.y, p.z, p.colour, g_set.values[t.u], g_set.values[t.v]};
}

// One triangle of set vertices through the render destination's clipping polygon path.
void DrawClippedTriangle(const int32_t (&corner)[3]) {
    const Vertex3D_COLUV v[3] = {SetVertex(corner[0]), SetVertex(corner[1]), SetVertex(corner[2])};
    const PrimitiveCorners c{
        reinterpret_cast<const uint8_t*>(v), int32_t(sizeof(Vertex3D_COLUV)), 12, 16, nullptr, 3};
    ResolveSurfaceHandle(dod_GetRenderDest())->Draw3dPolygon(c);
}

// The i-th triangle's three set-local vertices: from the list, or 3i, 3i + 1, 3i + 2.
void Triangle(const uint8_t* list, int32_t i, int32_t (&corner)[3]) {
    for (int k = 0; k < 3; ++k)
        corner[k] = list ? list[3 * i + k] : 3 * i + k;
}

int32_t DrawList(const uint8_t* list, int32_t count) {
    if (count < 0 || count > kListLimit || g_set.bufferKind == 0)
        return -3;
    const int32_t setCount = SetCount();
    if (!list && 3 * count > setCount)
        return -3;
    if (count == 0)
        return 0;
    if (PrimitiveBatch* b = CurrentBatch) {
        if (b->indexCount + 3 * count > kBatchIndices - 1)
            FlushPrimitiveBatch();
        if (CurrentBatch->runCount + 2 >= kBatchRunBytes)
            FlushPrimitiveBatch();
    }
    BindTextureHook(GetCurrentTextureId());

    if (!(GeometryClipFlags & kNeedsClipping) && BatchBase < 0) {
        // The batch was flushed since the set call: the set goes in again, and is classified
        // again, since a flush may come from a new transform.
        if (g_set.bufferKind == 1)
            SetColuv(g_set.vertices, g_set.vertexCount, &g_set.box);
        else
            SetIndexed(g_set.positions, g_set.positionCount, g_set.values, g_set.valueCount, g_set.triples,
                       g_set.tripleCount, &g_set.box);
        if (!(GeometryClipFlags & kNeedsClipping) && BatchBase < 0)
            return -5;
    }
    if (GeometryClipFlags & kNeedsClipping) {
        if (GeometryClipFlags == kGeometryCulled)
            return 0;
        for (int32_t i = 0; i < count; ++i) {
            int32_t corner[3];
            Triangle(list, i, corner);
            if (corner[0] < setCount && corner[1] < setCount && corner[2] < setCount)
                DrawClippedTriangle(corner);
        }
        return 0;
    }
    const BatchVertex* first = CurrentBatch->vertexArray + BatchBase;
    uint16_t indices[3 * kListLimit];
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t corner[3];
        Triangle(list, i, corner);
        // A triangle naming a vertex the set does not have is dropped.
        if (corner[0] >= setCount || corner[1] >= setCount || corner[2] >= setCount)
            continue;
        if (CullingEnabled && !FacesScreen(first[corner[0]], first[corner[1]], first[corner[2]]))
            continue;
        for (int k = 0; k < 3; ++k)
            indices[3 * kept + k] = uint16_t(BatchBase + corner[k]);
        ++kept;
    }
    if (kept > 0)
        AddBatchTriangles(indices, kept);
    return 0;
}

}  // namespace

DOD_API int32_t dod_SetVertexBuffer_COLUV(const Vertex3D_COLUV* vertices, int32_t count,
                                          const BoundingBox* box) {
    return SetColuv(vertices, count, box);
}

DOD_API int32_t dod_SetIndexedVertexBuffer(const Vertex3D_COL* positions, int32_t positionCount,
                                           const float* values, int32_t valueCount,
                                           const IndexedVertex* vertices, int32_t vertexCount,
                                           const BoundingBox* box) {
    return SetIndexed(positions, positionCount, values, valueCount, vertices, vertexCount, box);
}

DOD_API int32_t dod_DrawIndexedTriangleListVB(const uint8_t* triangles, int32_t count) {
    if (!triangles)
        return -3;
    return DrawList(triangles, count);
}

DOD_API int32_t dod_DrawTriangleListVB(int32_t count) { return DrawList(nullptr, count); }

DOD_API int32_t dod_IsBBoxVisible(const BoundingBox* box) {
    return box && Classify(*box) != kGeometryCulled ? 1 : 0;
}
