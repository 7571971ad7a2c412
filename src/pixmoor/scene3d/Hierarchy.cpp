/*
 * Places the object hierarchy and node trees in camera space and transforms mesh vertices into the
 * numbered blocks of MeshVertexBuffer. RecalcHierarchy works from the world downwards, as a
 * child's placement is built from its parent's finished matrix and translation. TransformNodeTree
 * then fills the node work records, which the skinned routines read, so it has to run before them.
 * Shadows take two steps: points go into block 5, then the projection flattens them into blocks 2
 * and 1. The work is dispatched through TransformRoutines, which starts with plain forms and can
 * be switched to SSE ones.
 */
#include "pixmoor/scene3d/Hierarchy.h"

#include "pixmoor/device2d/core/CpuFeatures.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/scene3d/FloatMode.h"
#include "pixmoor/scene3d/Scene.h"
#include "pixmoor/scene3d/SceneBuffers.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace {
// Four vertices share a 48-byte pack holding a row of four x, then four y, then four z. Vertex 6
// is in pack 1, lane 2, so its entry is 48 + 8 = 56, the byte offset of its x.
void FillSoaOffsets(uint32_t* table) {
    for (uint32_t i = 0; i < 128; ++i)
        table[i] = (i / 4) * 48 + (i % 4) * 4;
}
}  // namespace

// Filled when the library is loaded as well, so that nothing reads it empty.
uint32_t SoaOffsetTable[128];
static const bool g_soaFilled = (FillSoaOffsets(SoaOffsetTable), true);

void BuildSoaOffsetTable() {
    (void)g_soaFilled;
    FillSoaOffsets(SoaOffsetTable);
}

// Blocks count from 1, so block 3 starts two block sizes into the buffer. Block 1 holds screen x,
// screen y and 1/z, block 2 camera-space points, block 3 normals, block 4 the colour keys in
// component 1, and block 5 the points awaiting shadow projection.
float* MeshBlock(int32_t block) {
    return reinterpret_cast<float*>(MeshVertexBuffer + size_t(block - 1) * kMeshBlockBytes);
}

namespace {

using Matrix = float[3][4];

// Component c of vertex i in a structure-of-arrays block.
float& Soa(float* block, int32_t i, int32_t c) {
    // The table gives bytes and each component row is 16 bytes further on; dividing by 4 makes a
    // float index. The y of vertex 6 is (56 + 16) / 4 = float 18. The mask keeps the lookup inside
    // the 128 entries.
    return block[(SoaOffsetTable[i & 127] + 16u * uint32_t(c)) / 4];
}

void Identity(float (*m)[4]) {
    std::memset(m, 0, sizeof(Matrix));
    m[0][0] = m[1][1] = m[2][2] = 1.0f;
}

// Rx, Ry, Rz from the cached sines and cosines.
void AxisMatrix(const RotationAngle& r, int32_t axis, float (*m)[4]) {
    Identity(m);
    // The other two axes are taken in cyclic order, which puts the minus sign in the right place
    // for each axis: axis 0 gives a = 1, b = 2, while axis 1 gives a = 2, b = 0.
    const int32_t a = (axis + 1) % 3, b = (axis + 2) % 3;
    m[a][a] = r.cosine;
    m[a][b] = -r.sine;
    m[b][a] = r.sine;
    m[b][b] = r.cosine;
}

void Multiply(const float (*a)[4], const float (*b)[4], float (*out)[4]) {
    // The product is built in a temporary, so out may be the same matrix as a or b. The fourth
    // column takes no part and comes out as 0.
    Matrix r = {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    std::memcpy(out, r, sizeof r);
}

// The three axes in the order they act on a point, first to last.
template <int First, int Second, int Third> void BuildOrder(RotationAngle* rotation, float (*local)[4]) {
    Matrix m1, m2, m3, t;
    AxisMatrix(rotation[First], First, m1);
    AxisMatrix(rotation[Second], Second, m2);
    AxisMatrix(rotation[Third], Third, m3);
    // Points are column vectors, so the rightmost factor acts first: the result is m3 x m2 x m1.
    // BuildOrder<0, 1, 2> therefore turns a point about x, then y, then z.
    Multiply(m3, m2, t);
    Multiply(t, m1, local);
}

// Fills rotation entries 6 and 7: the local matrix stays as it was last stored, whatever the
// angles say.
void KeepMatrix(RotationAngle*, float (*)[4]) {}

void ProductPlain(const float (*a)[4], const float (*b)[4], float (*out)[4]) { Multiply(a, b, out); }
void ProductSwappedPlain(const float (*a)[4], const float (*b)[4], float (*out)[4]) { Multiply(b, a, out); }

// out must not be the same array as p, since p is read again after out's first component has been
// written.
void Rotate(const float (*m)[4], const float* p, float* out) {
    for (int i = 0; i < 3; ++i)
        out[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2];
}

bool NotNearer(float z) { return !(std::bit_cast<int32_t>(z) < std::bit_cast<int32_t>(g_NearZ)); }

// One camera-space vertex into blocks 2 and, when not nearer than near, 1.
void StoreVertex(int32_t i, float x, float y, float z) {
    float* camera = MeshBlock(2);
    Soa(camera, i, 0) = x;
    Soa(camera, i, 1) = y;
    Soa(camera, i, 2) = z;
    // A vertex nearer than near leaves its block 1 slot as it was, so its depth in block 2 has to
    // be checked before the screen values are used.
    if (NotNearer(z)) {
        float* screen = MeshBlock(1);
        const float r = 1.0f / z;
        // With centre 320, scale 500, x = 2 and z = 4, screen x is 320 + 500 * 2 * 0.25 = 570.
        Soa(screen, i, 0) = g_ProjCentreX + g_ProjScaleX * x * r;
        Soa(screen, i, 1) = g_ProjCentreY + g_ProjScaleY * y * r;
        Soa(screen, i, 2) = r;
    }
}

// Point i of a structure-of-arrays section.
void SectionPoint(const float* section, int32_t i, float* p) {
    // The cast is only there because Soa returns a writable reference; the section is just read.
    float* s = const_cast<float*>(section);
    for (int c = 0; c < 3; ++c)
        p[c] = Soa(s, i, c);
}

void GroupPlain(const float (*m)[4], const float* t, const float* section, int32_t last) {
    // last is the index of the final point, not a count: 0 transforms one point and -1 none.
    for (int32_t i = 0; i <= last && i < kMeshGroupPoints; ++i) {
        float p[3], c[3];
        SectionPoint(section, i, p);
        Rotate(m, p, c);
        StoreVertex(i, c[0] + t[0], c[1] + t[1], c[2] + t[2]);
    }
}

// Normals rotated into block 3; each vertex's lighting colour key is cleared.
void GroupNormalsPlain(const float (*m)[4], const float*, const float* section, int32_t last) {
    // The translation parameter is unnamed because a direction has no position; it is present so
    // that the signature matches the other group routines.
    float* normals = MeshBlock(3);
    float* cache = MeshBlock(4);
    for (int32_t i = 0; i <= last && i < kMeshGroupPoints; ++i) {
        float p[3], c[3];
        SectionPoint(section, i, p);
        Rotate(m, p, c);
        for (int k = 0; k < 3; ++k)
            Soa(normals, i, k) = c[k];
        Soa(cache, i, 1) = 0.0f;
    }
}

// Camera-space points into block 5, for the planar shadows.
void GroupShadowPlain(const float (*m)[4], const float* t, const float* section, int32_t last) {
    float* out = MeshBlock(5);
    for (int32_t i = 0; i <= last && i < kMeshGroupPoints; ++i) {
        float p[3], c[3];
        SectionPoint(section, i, p);
        Rotate(m, p, c);
        for (int k = 0; k < 3; ++k)
            Soa(out, i, k) = c[k] + t[k];
    }
}

}  // namespace

const NodeWork* NodeWorkAt(int32_t offset) {
    return IsNodeWorkOffset(offset) ? reinterpret_cast<const NodeWork*>(NodeWorkBuffer + offset) : nullptr;
}

// The pivot is taken off before the turn and is not added back here, so translation is where the
// pivot itself lands. With no rotation, pivot 1 and translation 5 take a coordinate of 3 to 7.
void SkinPoint(const NodeWork& n, const float* p, float* out) {
    const float q[3] = {p[0] - n.pivot[0], p[1] - n.pivot[1], p[2] - n.pivot[2]};
    Rotate(n.matrix, q, out);
    for (int k = 0; k < 3; ++k)
        out[k] += n.translation[k];
}

namespace {

// The run's nodes, or false when an offset is refused; n2 is null for a one-node run.
bool RunNodes(const SkinnedRunHeader* run, const NodeWork** n1, const NodeWork** n2) {
    *n1 = NodeWorkAt(run->node1);
    *n2 = run->node2 == -1 ? nullptr : NodeWorkAt(run->node2);
    // A node2 of -1 means there is no second node, whereas any other offset that is refused fails
    // the whole run.
    return *n1 && (run->node2 == -1 || *n2);
}

// The run's nodes, and its points inside the buffer from vertex first on.
bool RunFits(const SkinnedRunHeader* run, int32_t first, const NodeWork** n1, const NodeWork** n2) {
    // last is compared with the room left after first, because first + last could overflow. Were
    // kMeshGroupPoints 128, a run starting at 120 could have a last of at most 7.
    return RunNodes(run, n1, n2) && run->last >= 0 && first >= 0 && first < kMeshGroupPoints &&
           run->last < kMeshGroupPoints - first;
}

// Where a skinned run goes: camera space and screen, its normals, or the shadow block.
enum class SkinTarget { Camera, Normals, Shadow };

// A normal turns with its nodes' matrices alone, weighted as the points are.
void SkinPackNormal(const float* pack, int32_t lane, const NodeWork& n1, const NodeWork* n2, float* out) {
    // A pack is 16 floats: four x, four y, four z and four weights, with lane choosing the column.
    const float p[3] = {pack[lane], pack[4 + lane], pack[8 + lane]};
    Rotate(n1.matrix, p, out);
    if (n2) {
        float b[3];
        Rotate(n2->matrix, p, b);
        // The weight belongs to the first node and the remainder to the second. The blended normal
        // is not brought back to unit length.
        const float w = pack[12 + lane];
        for (int c = 0; c < 3; ++c)
            out[c] = w * out[c] + (1.0f - w) * b[c];
    }
}

template <SkinTarget Target> bool SkinnedPlain(const SkinnedRunHeader* run, int32_t first) {
    const NodeWork *n1, *n2;
    if (!RunFits(run, first, &n1, &n2))
        return false;
    // The packs lie in memory directly behind the run header.
    const auto* packs = reinterpret_cast<const float*>(run + 1);
    for (int32_t k = 0; k <= run->last; ++k) {
        // Point 6 is in the second pack, which starts at float 16, at lane 6 % 4 = 2. Packs count
        // from the start of the run, while the destination index counts from first.
        const float* pack = packs + (k / 4) * 16;
        const int32_t i = first + k;
        float p[3], a[3];
        if constexpr (Target == SkinTarget::Normals) {
            SkinPackNormal(pack, k % 4, *n1, n2, a);
            for (int c = 0; c < 3; ++c)
                Soa(MeshBlock(3), i, c) = a[c];
            Soa(MeshBlock(4), i, 1) = 0.0f;
        } else if constexpr (Target == SkinTarget::Shadow) {
            SkinPackPoint(pack, k % 4, *n1, n2, p, a);
            for (int c = 0; c < 3; ++c)
                Soa(MeshBlock(5), i, c) = a[c];
        } else {
            SkinPackPoint(pack, k % 4, *n1, n2, p, a);
            StoreVertex(i, a[0], a[1], a[2]);
        }
    }
    return true;
}

// A light almost parallel to the plane leaves the point where it is.
void ShadowProjectionPlain(const float* plane, const float* light, int32_t last) {
    const float nl = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2];
    float* shadow = MeshBlock(5);
    for (int32_t i = 0; i <= last && i < kMeshGroupPoints; ++i) {
        float p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = Soa(shadow, i, c);
        if (std::fabs(nl) > 0.001f) {
            // t is chosen so that p - t * light satisfies the plane equation. For plane (0, 1, 0,
            // 0), light (1, -1, 0) and point (2, 3, 5), nl is -1 and t is -3, so the point lands
            // at (5, 0, 5).
            const float t = (plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3]) / nl;
            for (int c = 0; c < 3; ++c)
                p[c] -= t * light[c];
        }
        // Results go to blocks 2 and 1; block 5 is only read, so the same points can be projected
        // again onto another plane.
        StoreVertex(i, p[0], p[1], p[2]);
    }
}

// ---- the vector forms ----

// Block 1 for four points from their camera-space lanes: 1/z by the estimate and one step.
void ProjectLanes(__m128 x, __m128 y, __m128 z, __m128* sx, __m128* sy, __m128* r) {
    const SseConstantLayout& k = *SseConstantBlock;
    __m128 e = _mm_rcp_ps(z);
    // One Newton step, e * (2 - e * z), sharpens the coarse estimate: for z = 4 and e = 0.249 it
    // gives 0.249 * 1.004 = 0.249996.
    e = _mm_mul_ps(e, _mm_sub_ps(_mm_load_ps(k.two), _mm_mul_ps(e, z)));
    *r = e;
    *sx = _mm_add_ps(_mm_load_ps(k.projCentreX), _mm_mul_ps(_mm_mul_ps(_mm_load_ps(k.projScaleX), x), e));
    *sy = _mm_add_ps(_mm_load_ps(k.projCentreY), _mm_mul_ps(_mm_mul_ps(_mm_load_ps(k.projScaleY), y), e));
}

// Four points' camera lanes into a pack of blocks 2 and 1.
void StorePack(int32_t p, const __m128* c) {
    float* camera = MeshBlock(2) + p * 12;
    // Unlike StoreVertex there is no near test here: block 1 is overwritten for all four lanes,
    // including points at or behind the camera, whose screen values are meaningless.
    float* screen = MeshBlock(1) + p * 12;
    __m128 s[3];
    ProjectLanes(c[0], c[1], c[2], &s[0], &s[1], &s[2]);
    for (int r = 0; r < 3; ++r) {
        _mm_storeu_ps(camera + r * 4, c[r]);
        _mm_storeu_ps(screen + r * 4, s[r]);
    }
}

void BroadcastTransform(const float (*m)[4], const float* t) {
    // The projection is loaded only if the block does not exist yet. A later change of projection
    // reaches the vector code only through another call to LoadSseProjectionConstants.
    if (!SseConstantBlock)
        LoadSseProjectionConstants();
    SseConstantLayout& k = *SseConstantBlock;
    for (int i = 0; i < 9; ++i)
        _mm_store_ps(k.matrix[i], _mm_set1_ps(m[i / 3][i % 3]));
    // A null translation is broadcast as zero.
    for (int i = 0; i < 3; ++i)
        _mm_store_ps(k.translation[i], _mm_set1_ps(t ? t[i] : 0.0f));
}

// Four points through the broadcast matrix, with or without the broadcast translation.
template <bool Translate> void TransformLanes(__m128 x, __m128 y, __m128 z, __m128* out) {
    const SseConstantLayout& k = *SseConstantBlock;
    for (int r = 0; r < 3; ++r) {
        out[r] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(k.matrix[r * 3]), x),
                                       _mm_mul_ps(_mm_load_ps(k.matrix[r * 3 + 1]), y)),
                            _mm_mul_ps(_mm_load_ps(k.matrix[r * 3 + 2]), z));
        if constexpr (Translate)
            out[r] = _mm_add_ps(out[r], _mm_load_ps(k.translation[r]));
    }
}

// Packs of a 1536-byte section, the last one whole: into blocks 2 and 1, the normals into
// block 3 (colour keys cleared), or into block 5.
enum class GroupTarget { Camera, Normals, Shadow };

template <GroupTarget Target>
void GroupSse(const float (*m)[4], const float* t, const float* section, int32_t last) {
    // A last of -1 has to leave here, since -1 / 4 + 1 is 1 and would still transform a pack.
    if (last < 0)
        return;
    BroadcastTransform(m, t);
    // Rounds up to whole packs: a last of 5 gives 2 packs, so points 6 and 7 are read and written
    // too. The section must be readable to the end of its last pack.
    const int32_t packs = (last < kMeshGroupPoints ? last : kMeshGroupPoints - 1) / 4 + 1;
    for (int32_t p = 0; p < packs; ++p) {
        const float* in = section + p * 12;
        if (p + 1 < packs)
            _mm_prefetch(reinterpret_cast<const char*>(in + 12), _MM_HINT_T0);
        const __m128 x = _mm_loadu_ps(in), y = _mm_loadu_ps(in + 4), z = _mm_loadu_ps(in + 8);
        __m128 c[3];
        TransformLanes<Target != GroupTarget::Normals>(x, y, z, c);
        if constexpr (Target == GroupTarget::Camera) {
            StorePack(p, c);
        } else {
            float* out = MeshBlock(Target == GroupTarget::Normals ? 3 : 5) + p * 12;
            for (int r = 0; r < 3; ++r)
                _mm_storeu_ps(out + r * 4, c[r]);
            // Offset 4 within the pack is the row of component 1, so one store clears the keys of
            // four vertices.
            if constexpr (Target == GroupTarget::Normals)
                _mm_storeu_ps(MeshBlock(4) + p * 12 + 4, _mm_setzero_ps());
        }
    }
}

// Four points through one node: matrix x (p - pivot) + translation; normals by the matrix alone.
template <bool Normal> void SkinLanes(const NodeWork& n, __m128 x, __m128 y, __m128 z, __m128* out) {
    if constexpr (!Normal) {
        x = _mm_sub_ps(x, _mm_set1_ps(n.pivot[0]));
        y = _mm_sub_ps(y, _mm_set1_ps(n.pivot[1]));
        z = _mm_sub_ps(z, _mm_set1_ps(n.pivot[2]));
    }
    for (int r = 0; r < 3; ++r) {
        out[r] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(n.matrix[r][0]), x),
                                       _mm_mul_ps(_mm_set1_ps(n.matrix[r][1]), y)),
                            _mm_mul_ps(_mm_set1_ps(n.matrix[r][2]), z));
        if constexpr (!Normal)
            out[r] = _mm_add_ps(out[r], _mm_set1_ps(n.translation[r]));
    }
}

template <SkinTarget Target> bool SkinnedSse(const SkinnedRunHeader* run, int32_t first) {
    constexpr bool kNormal = Target == SkinTarget::Normals;
    const NodeWork *n1, *n2;
    if (!RunFits(run, first, &n1, &n2))
        return false;
    if (!SseConstantBlock)
        LoadSseProjectionConstants();
    const auto* packs = reinterpret_cast<const float*>(run + 1);
    const int32_t block = Target == SkinTarget::Camera ? 2 : Target == SkinTarget::Normals ? 3 : 5;
    float* out = MeshBlock(block);
    float* screen = MeshBlock(1);
    const __m128 one = _mm_set1_ps(1.0f);
    for (int32_t p = 0; p <= run->last / 4; ++p) {
        const float* in = packs + p * 16;
        if (p < run->last / 4)
            _mm_prefetch(reinterpret_cast<const char*>(in + 16), _MM_HINT_T0);
        const __m128 x = _mm_loadu_ps(in), y = _mm_loadu_ps(in + 4), z = _mm_loadu_ps(in + 8);
        __m128 a[3];
        SkinLanes<kNormal>(*n1, x, y, z, a);
        // Both nodes transform the same source lanes, and the results are then mixed lane by lane
        // with weights w and 1 - w.
        if (n2) {
            __m128 b[3];
            SkinLanes<kNormal>(*n2, x, y, z, b);
            const __m128 w = _mm_loadu_ps(in + 12), v = _mm_sub_ps(one, w);
            for (int c = 0; c < 3; ++c)
                a[c] = _mm_add_ps(_mm_mul_ps(w, a[c]), _mm_mul_ps(v, b[c]));
        }
        // Rows 0 to 2 hold the transformed lanes; rows 3 to 5 are filled only for the camera
        // target, with screen x, screen y and 1/z.
        alignas(16) float lanes[6][4];
        for (int c = 0; c < 3; ++c)
            _mm_store_ps(lanes[c], a[c]);
        if constexpr (Target == SkinTarget::Camera) {
            __m128 s[3];
            ProjectLanes(a[0], a[1], a[2], &s[0], &s[1], &s[2]);
            for (int c = 0; c < 3; ++c)
                _mm_store_ps(lanes[3 + c], s[c]);
        }
        // The run may start anywhere in a pack of the buffer, so the lanes are placed one by one.
        const int32_t count = run->last - p * 4 + 1 < 4 ? run->last - p * 4 + 1 : 4;
        // The final pack may be partly used: with last 9, pack 2 places 9 - 8 + 1 = 2 lanes. The
        // spare lanes are dropped, so vertices following the run in the buffer keep their values.
        for (int32_t l = 0; l < count; ++l) {
            const int32_t i = first + p * 4 + l;
            for (int c = 0; c < 3; ++c) {
                Soa(out, i, c) = lanes[c][l];
                if constexpr (Target == SkinTarget::Camera)
                    Soa(screen, i, c) = lanes[3 + c][l];
            }
            if constexpr (kNormal)
                Soa(MeshBlock(4), i, 1) = 0.0f;
        }
    }
    return true;
}

// Whole packs of block 5 onto the plane; block 1 is written for every point.
void ShadowProjectionSse(const float* plane, const float* light, int32_t last) {
    // As in GroupSse, a negative last would otherwise still come out as one pack.
    if (last < 0)
        return;
    if (!SseConstantBlock)
        LoadSseProjectionConstants();
    const float nl = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2];
    // nl is the same for the whole group, so either all points move or none do. Points that stay
    // are still copied from block 5 to blocks 2 and 1.
    const bool moves = std::fabs(nl) > 0.001f;
    const __m128 n[3] = {_mm_set1_ps(plane[0]), _mm_set1_ps(plane[1]), _mm_set1_ps(plane[2])};
    const __m128 d = _mm_set1_ps(plane[3]), divisor = _mm_set1_ps(nl);
    const __m128 l[3] = {_mm_set1_ps(light[0]), _mm_set1_ps(light[1]), _mm_set1_ps(light[2])};
    const float* shadow = MeshBlock(5);
    const int32_t packs = (last < kMeshGroupPoints ? last : kMeshGroupPoints - 1) / 4 + 1;
    for (int32_t p = 0; p < packs; ++p) {
        __m128 c[3];
        for (int r = 0; r < 3; ++r)
            c[r] = _mm_loadu_ps(shadow + p * 12 + r * 4);
        if (moves) {
            const __m128 s = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(n[0], c[0]), _mm_mul_ps(n[1], c[1])),
                                                   _mm_mul_ps(n[2], c[2])),
                                        d);
            const __m128 t = _mm_div_ps(s, divisor);
            for (int r = 0; r < 3; ++r)
                c[r] = _mm_sub_ps(c[r], _mm_mul_ps(t, l[r]));
        }
        StorePack(p, c);
    }
}

// Rows of A x B (or B x A); the fourth lane of each row written as 0.
template <bool Swapped> void ProductSse(const float (*a)[4], const float (*b)[4], float (*out)[4]) {
    const float(*left)[4] = Swapped ? b : a;
    const float(*right)[4] = Swapped ? a : b;
    // Clearing the fourth lane of the right-hand rows keeps whatever is in that column out of the
    // sums, so the output column is 0 as in the plain product.
    const __m128 mask = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 r0 = _mm_and_ps(_mm_loadu_ps(right[0]), mask), r1 = _mm_and_ps(_mm_loadu_ps(right[1]), mask),
                 r2 = _mm_and_ps(_mm_loadu_ps(right[2]), mask);
    __m128 rows[3];
    for (int i = 0; i < 3; ++i)
        rows[i] = _mm_add_ps(
            _mm_add_ps(_mm_mul_ps(_mm_set1_ps(left[i][0]), r0), _mm_mul_ps(_mm_set1_ps(left[i][1]), r1)),
            _mm_mul_ps(_mm_set1_ps(left[i][2]), r2));
    // Stored only after all three rows are computed, so out may be either input matrix.
    for (int i = 0; i < 3; ++i)
        _mm_storeu_ps(out[i], rows[i]);
}

// The node's rotation always comes from its angles (nodes ignore flag 0x8000).
template <typename Record> void UpdateAngles(Record* r) {
    for (RotationAngle& a : r->rotation) {
        // Sine and cosine are recomputed only when the angle's bits change. Comparing bits also
        // lets an unchanged NaN match itself, while 0.0 and -0.0 count as different. Code that
        // sets an angle need not touch the cached values.
        if (std::bit_cast<uint32_t>(a.angle) != std::bit_cast<uint32_t>(a.cachedAngle)) {
            a.sine = std::sin(a.angle);
            a.cosine = std::cos(a.angle);
            a.cachedAngle = a.angle;
        }
    }
    // The low three flag bits choose the axis order: 0 is x, y, z and 3 is y, z, x, while 6 and 7
    // keep the stored matrix.
    TransformRoutines.rotation[r->flags & 7](r->rotation, r->localMatrix);
}

// The node tree with the products of one form; the vector form also turns the positions four
// lanes at a time.
template <bool Vector> void NodeTree(ObjectNode* node, const float (*pm)[4], const float* pt) {
    constexpr MatrixProduct product = Vector ? ProductSse<false> : ProductPlain;
    constexpr MatrixProduct swapped = Vector ? ProductSse<true> : ProductSwappedPlain;
    // A node tree longer than the node work buffer could only be a loop.
    for (int32_t left = 4096; node && left-- > 0; node = node->nextSibling) {
        UpdateAngles(node);
        product(pm, node->localMatrix, node->worldMatrix);
        if constexpr (Vector) {
            // Matrix times vector as a sum of columns: each column of pm is scaled by one
            // coordinate of the position, giving x, y and z of the result in one register.
            const __m128 moved = _mm_add_ps(
                _mm_add_ps(
                    _mm_mul_ps(_mm_setr_ps(pm[0][0], pm[1][0], pm[2][0], 0), _mm_set1_ps(node->position[0])),
                    _mm_mul_ps(_mm_setr_ps(pm[0][1], pm[1][1], pm[2][1], 0), _mm_set1_ps(node->position[1]))),
                _mm_mul_ps(_mm_setr_ps(pm[0][2], pm[1][2], pm[2][2], 0), _mm_set1_ps(node->position[2])));
            alignas(16) float lanes[4];
            _mm_store_ps(lanes, _mm_add_ps(moved, _mm_setr_ps(pt[0], pt[1], pt[2], 0)));
            for (int k = 0; k < 3; ++k)
                node->worldTranslation[k] = lanes[k];
        } else {
            float moved[3];
            Rotate(pm, node->position, moved);
            for (int k = 0; k < 3; ++k)
                node->worldTranslation[k] = moved[k] + pt[k];
        }
        // A record outside the buffer is not written; the node's children still move with it.
        if (IsNodeWorkOffset(node->workOffset)) {
            auto* work = reinterpret_cast<NodeWork*>(NodeWorkBuffer + node->workOffset);
            std::memcpy(work->matrix, node->worldMatrix, sizeof work->matrix);
            // With this flag the record's matrix becomes worldMatrix x extraMatrix, so the extra
            // turn acts on a point first. It goes into the work record alone; children still
            // inherit the plain worldMatrix.
            if (node->flags & 0x400)
                swapped(node->extraMatrix, node->worldMatrix, work->matrix);
            for (int k = 0; k < 3; ++k) {
                work->translation[k] = node->worldTranslation[k];
                work->pivot[k] = node->pivot[k];
            }
            work->translation[3] = work->pivot[3] = 0.0f;
        }
        if (node->firstChild)
            NodeTree<Vector>(node->firstChild, node->worldMatrix, node->worldTranslation);
    }
}

}  // namespace

// The 32 spare bytes cover the rounding up in ResetSseConstantBlock, which moves the start by at
// most 31. The alignment is needed because _mm_load_ps and _mm_store_ps fault on addresses that
// are not multiples of 16.
alignas(32) static unsigned char g_sseArea[sizeof(SseConstantLayout) + 32];
SseConstantLayout* SseConstantBlock = nullptr;

void ResetSseConstantBlock() {
    const uintptr_t at = (reinterpret_cast<uintptr_t>(g_sseArea) + 31) & ~uintptr_t(31);
    SseConstantBlock = reinterpret_cast<SseConstantLayout*>(at);
    SseConstantLayout& k = *SseConstantBlock;
    // Everything is zeroed first, so the projection, matrix and translation lanes stay 0 until
    // they are loaded.
    k = SseConstantLayout{};
    k.laneMask1[1] = 0x80000000u;
    k.laneMask01[0] = k.laneMask01[1] = 0x80000000u;
    k.laneMask2[2] = 0x80000000u;
    for (int i = 0; i < 4; ++i) {
        k.one[i] = k.oneAgain[i] = 1.0f;
        k.two[i] = 2.0f;
        k.sign[i] = 0x80000000u;
    }
}

// Writes each projection value into four equal lanes and leaves the rest of the block alone, apart
// from creating it on first use. It has to be repeated whenever the projection changes.
void LoadSseProjectionConstants() {
    if (!SseConstantBlock)
        ResetSseConstantBlock();
    SseConstantLayout& k = *SseConstantBlock;
    for (int i = 0; i < 4; ++i) {
        k.projScaleX[i] = g_ProjScaleX;
        k.projScaleY[i] = g_ProjScaleY;
        k.projCentreX[i] = g_ProjCentreX;
        k.projCentreY[i] = g_ProjCentreY;
    }
}

// The first list is indexed by flags & 7, so its order is part of the meaning of an object's
// flags. The remaining entries have to follow the field order of TransformRoutineTable.
const TransformRoutineTable kPlainTransformRoutines = {
    {BuildOrder<0, 1, 2>, BuildOrder<0, 2, 1>, BuildOrder<1, 0, 2>, BuildOrder<1, 2, 0>, BuildOrder<2, 0, 1>,
     BuildOrder<2, 1, 0>, KeepMatrix, KeepMatrix},
    ProductPlain,
    ProductSwappedPlain,
    NodeTree<false>,
    GroupPlain,
    GroupNormalsPlain,
    GroupShadowPlain,
    SkinnedPlain<SkinTarget::Camera>,
    SkinnedPlain<SkinTarget::Normals>,
    SkinnedPlain<SkinTarget::Shadow>,
    ShadowProjectionPlain,
};

const TransformRoutineTable kSseTransformRoutines = {
    {BuildOrder<0, 1, 2>, BuildOrder<0, 2, 1>, BuildOrder<1, 0, 2>, BuildOrder<1, 2, 0>, BuildOrder<2, 0, 1>,
     BuildOrder<2, 1, 0>, KeepMatrix, KeepMatrix},
    ProductSse<false>,
    ProductSse<true>,
    NodeTree<true>,
    GroupSse<GroupTarget::Camera>,
    GroupSse<GroupTarget::Normals>,
    GroupSse<GroupTarget::Shadow>,
    SkinnedSse<SkinTarget::Camera>,
    SkinnedSse<SkinTarget::Normals>,
    SkinnedSse<SkinTarget::Shadow>,
    ShadowProjectionSse,
};

// A modifiable copy, so routines can be replaced one by one while both constant tables stay
// intact.
TransformRoutineTable TransformRoutines = kPlainTransformRoutines;

void SelectSseRoutines() {
    // Without the SSE bit the table is left as it is. The rotation builders are not copied below
    // because both tables list the same ones.
    if (!(g_CpuFeatures & kCpuSSE))
        return;
    const TransformRoutineTable& s = kSseTransformRoutines;
    TransformRoutines.product = s.product;
    TransformRoutines.productSwapped = s.productSwapped;
    TransformRoutines.nodeTree = s.nodeTree;
    TransformRoutines.group = s.group;
    TransformRoutines.groupNormals = s.groupNormals;
    TransformRoutines.groupShadow = s.groupShadow;
    TransformRoutines.skinned = s.skinned;
    TransformRoutines.skinnedNormals = s.skinnedNormals;
    TransformRoutines.skinnedShadow = s.skinnedShadow;
    TransformRoutines.shadowProjection = s.shadowProjection;
}

void UpdateLocalMatrix(WorldObject* object) {
    // An object with this flag keeps the localMatrix already stored in it, and its angles are not
    // looked at.
    if (object->flags & 0x8000)
        return;
    UpdateAngles(object);
}

void PlaceWorldRoot(WorldObject* world) {
    UpdateLocalMatrix(world);
    std::memcpy(world->worldMatrix, world->localMatrix, sizeof world->worldMatrix);
    float turned[3];
    Rotate(world->worldMatrix, world->pivot, turned);
    // The world turns about its pivot and moves against its position, so the pivot itself ends at
    // pivot - position. Unrotated with position (10, 0, 0), the translation is (-10, 0, 0).
    for (int k = 0; k < 3; ++k)
        world->worldTranslation[k] = world->pivot[k] - turned[k] - world->position[k];
}

// The parent's world matrix and translation and the object's localMatrix must already be up to
// date.
void PlaceUnderParent(WorldObject* object, const WorldObject* parent) {
    TransformRoutines.product(parent->worldMatrix, object->localMatrix, object->worldMatrix);
    const float moved[3] = {object->position[0] + object->pivot[0], object->position[1] + object->pivot[1],
                            object->position[2] + object->pivot[2]};
    float a[3], b[3];
    Rotate(parent->worldMatrix, moved, a);
    Rotate(object->worldMatrix, object->pivot, b);
    // Subtracting the turned pivot makes the object rotate about it. Under an unrotated parent at
    // the origin, with position (5, 0, 0), pivot (1, 0, 0) and half a turn about z, the
    // translation is 6 + 1 = 7, and the pivot lands at -1 + 7 = 6, just as it would unrotated.
    for (int k = 0; k < 3; ++k)
        object->worldTranslation[k] = a[k] + parent->worldTranslation[k] - b[k];
}

// p receives the untransformed source point and out the skinned one. The weight is read only when
// there is a second node: with w = 0.25 and node results 8 and 4, the blend is 2 + 3 = 5.
void SkinPackPoint(const float* pack, int32_t lane, const NodeWork& n1, const NodeWork* n2, float* p,
                   float* out) {
    p[0] = pack[lane];
    p[1] = pack[4 + lane];
    p[2] = pack[8 + lane];
    SkinPoint(n1, p, out);
    if (n2) {
        float b[3];
        SkinPoint(*n2, p, b);
        const float w = pack[12 + lane];
        for (int c = 0; c < 3; ++c)
            out[c] = w * out[c] + (1.0f - w) * b[c];
    }
}

namespace {

// Lists 0 and 1 of every object below the world, children before the next sibling. The
// walk stops at records that are not live objects and at depths only a loop could reach.
void RecalcChildren(WorldObject* first, const WorldObject* parent, int32_t depth) {
    if (depth > 256)
        return;
    int32_t left = g_GlobalDODObjectList.GetCount();
    // The handle is checked before any field of the record is read. The object count bounds the
    // walk, as a longer sibling list would have to repeat itself.
    for (WorldObject* o = first; o && IsObjectHandle(o) && left-- > 0; o = o->nextSibling) {
        // The local matrix is needed by the placement, and the placement by everything below the
        // object, so this order is fixed.
        UpdateLocalMatrix(o);
        PlaceUnderParent(o, parent);
        RecalcChildren(o->firstChild, o, depth + 1);
        RecalcChildren(o->firstAttachment, o, depth + 1);
    }
}

}  // namespace

void RecalcHierarchy() {
    WorldObject* world = g_ActiveWorld;
    if (!world)
        return;
    // Rounding toward zero applies to the whole walk and ends when the function returns.
    PipelineFloatMode mode;
    PlaceWorldRoot(world);
    RecalcChildren(world->firstChild, world, 0);
}

// The parent's world matrix and translation are read as they stand, so they must have been
// recalculated first. No rounding mode is set here; the caller's applies.
void TransformNodeTree(ObjectNode* node, const WorldObject* parent) {
    TransformRoutines.nodeTree(node, parent->worldMatrix, parent->worldTranslation);
}

DOD_API void dod_RecalcHirarchy() { RecalcHierarchy(); }
