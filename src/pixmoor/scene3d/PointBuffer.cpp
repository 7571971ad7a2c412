// dod_RotatePointBuffer: every mesh point of an object's own level in object, camera and
// screen space, from the object's current placement.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/scene3d/FloatMode.h"
#include "pixmoor/scene3d/Hierarchy.h"
#include "pixmoor/scene3d/ObjectMemory.h"
#include "pixmoor/scene3d/SceneBuffers.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint8_t kPointGroupKind = 120;

// p is the object-space position and c the camera-space one. For a point nearer than the near
// plane, sx and sy keep what the caller's buffer held.
void Write(RotatedPoint& out, const float* p, const float* c) {
    out.x = p[0];
    out.y = p[1];
    out.z = p[2];
    out.cx = c[0];
    out.cy = c[1];
    out.cz = c[2];
    // The floats are compared as signed integers, which orders non-negative values as floats do. A
    // negative depth has its sign bit set and so counts as less than a positive near plane, which
    // also keeps the division away from zero.
    if (!(std::bit_cast<int32_t>(c[2]) < std::bit_cast<int32_t>(g_NearZ))) {
        out.sx = g_ProjCentreX + g_ProjScaleX * c[0] / c[2];
        out.sy = g_ProjCentreY + g_ProjScaleY * c[1] / c[2];
    }
}

// The translation is taken from worldTranslation; the fourth column of worldMatrix is not read
// here.
void Place(const WorldObject* o, const float* p, float* c) {
    for (int i = 0; i < 3; ++i)
        c[i] = o->worldMatrix[i][0] * p[0] + o->worldMatrix[i][1] * p[1] + o->worldMatrix[i][2] * p[2] +
               o->worldTranslation[i];
}

// Point p of a block of 128-point sections.
void ReadPoint(const unsigned char* block, int32_t p, float* out) {
    // Point 130 lies in section 1 at entry 2. Its x, y and z are 16 bytes apart, starting at the
    // table's offset for that entry.
    const unsigned char* at = block + size_t(p / kMeshGroupPoints) * kMeshBlockBytes;
    for (int c = 0; c < 3; ++c)
        std::memcpy(&out[c], at + SoaOffsetTable[p % kMeshGroupPoints] + 16 * c, 4);
}

// The runs of the skinned point block, within the block's size.
void RotateSkinned(WorldObject* o, RotatedPoint* out) {
    // The node tree is transformed before the loop fetches any node work for the runs.
    TransformNodeTree(o->rootNode, o);
    const auto* block = static_cast<const unsigned char*>(o->pointBlock);
    const int64_t size = GeometryBlockSize(block);
    int32_t written = 0;
    for (int64_t at = 0; at + 16 <= size;) {
        SkinnedRunHeader h;
        std::memcpy(&h, block + at, sizeof h);
        at += 16;
        if (h.last == kSkinnedBlockEnd)
            return;
        // Any other negative value is a run without points: only its 16-byte header is skipped.
        if (h.last < 0)
            continue;
        // last is an index, not a count: last 5 means six points in 5 / 4 + 1 = 2 packs of four.
        // The 64-bit product cannot wrap for a large last.
        const int64_t packBytes = int64_t(h.last / 4 + 1) * kSkinnedPackBytes;
        const NodeWork* n1 = NodeWorkAt(h.node1);
        const NodeWork* n2 = h.node2 == -1 ? nullptr : NodeWorkAt(h.node2);
        // A run that does not fit the block, the nodes or the output is refused whole, while the
        // points of earlier runs stay written.
        if (at + packBytes > size || !n1 || (h.node2 != -1 && !n2) || written + h.last + 1 > o->pointCount)
            return;
        for (int32_t k = 0; k <= h.last; ++k) {
            float pack[16];
            std::memcpy(pack, block + at + (k / 4) * kSkinnedPackBytes, sizeof pack);
            float p[3], c[3];
            SkinPackPoint(pack, k % 4, *n1, n2, p, c);
            Write(out[written++], p, c);
        }
        at += packBytes;
    }
}

// Each point group record of the polygon list brings the next 128-point section.
void RotateListed(WorldObject* o, RotatedPoint* out) {
    const auto* polygons = static_cast<const unsigned char*>(o->polygons);
    const auto* points = static_cast<const unsigned char*>(o->pointBlock);
    const int64_t size = polygons ? GeometryBlockSize(polygons) : 0;
    const int64_t pointBytes = GeometryBlockSize(points);
    int32_t written = 0, section = 0;
    uint32_t at = 0;
    // A record needs 8 readable bytes, since its link is at offset 4; the guard also bounds the
    // number of records visited.
    for (int32_t guard = 0; polygons && int64_t(at) + 8 <= size && guard < 65536; ++guard) {
        if (polygons[at] == kPointGroupKind) {
            // The byte at offset 2 is the last point's index: 9 gives 10 points, and 200 is held
            // to one full section of 128.
            const int32_t count =
                polygons[at + 2] < kMeshGroupPoints ? polygons[at + 2] + 1 : kMeshGroupPoints;
            for (int32_t k = 0; k < count && written < o->pointCount; ++k) {
                if (int64_t(section + 1) * kMeshBlockBytes > pointBytes)
                    return;
                float p[3], c[3];
                ReadPoint(points + size_t(section) * kMeshBlockBytes, k, p);
                Place(o, p, c);
                Write(out[written++], p, c);
            }
            ++section;
            if (written >= o->pointCount)
                return;
        }
        uint32_t next;
        std::memcpy(&next, polygons + at + 4, 4);
        // Links are offsets from the start of the list. Zero ends it, and a link that does not
        // move forward stops the walk, so it cannot circle.
        if (next == 0 || next <= at)
            return;
        at = next;
    }
}

}  // namespace

// out must have room for pointCount entries. A root node selects the skinned path even for kind
// 102; without one, kind 102 reads its sections straight through and other kinds follow the
// polygon list.
DOD_API void dod_RotatePointBuffer(WorldObject* object, RotatedPoint* out, int32_t) {
    if (!object || !IsObjectHandle(object) || !out || !object->pointBlock || object->pointCount <= 0)
        return;
    SizeSceneBuffers();
    PipelineFloatMode mode;
    if (object->rootNode) {
        RotateSkinned(object, out);
    } else if (object->kind == 102) {
        // Dividing first counts whole sections only: a block of two and a half sections gives 256
        // points, and points beyond that are not written.
        const int64_t fits = GeometryBlockSize(object->pointBlock) / kMeshBlockBytes * kMeshGroupPoints;
        const auto* points = static_cast<const unsigned char*>(object->pointBlock);
        for (int32_t p = 0; p < object->pointCount && p < fits; ++p) {
            float q[3], c[3];
            ReadPoint(points, p, q);
            Place(object, q, c);
            Write(out[p], q, c);
        }
    } else {
        RotateListed(object, out);
    }
}
