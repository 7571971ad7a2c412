/*
 * Fills batch vertices from mesh arrays in separate passes over the same destination: positions,
 * texture coordinates, colours, then lighting, which multiplies the colours already stored and so
 * has to follow the colour pass. Positions go four at a time through SSE or one at a time through
 * a plain loop, which also finishes what is left of an SSE run. Normals arrive as floats, signed
 * bytes or indices into a table of directions; that table and the byte scales are filled during
 * static initialisation. Lighting reads one shared light set, so PrepareVertexLights must run
 * again after the matrices, the light list or the ambient colour change.
 */
#include "pixmoor/scene3d/VertexRoutines.h"

#include "pixmoor/device2d/core/CpuFeatures.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/scene3d/Scene.h"
#include "pixmoor/scene3d/Transform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <xmmintrin.h>

namespace {

// Copying the bytes lets a source record start at any address; a cast and dereference would need
// an aligned float there.
float LoadF(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}
uint32_t LoadU(const uint8_t* p) {
    uint32_t u;
    std::memcpy(&u, p, 4);
    return u;
}
int16_t LoadS(const uint8_t* p) {
    int16_t s;
    std::memcpy(&s, p, 2);
    return s;
}

// The stride is in bytes, not vertices. It is widened before the multiplication so that a large
// stride times index does not overflow 32 bits.
BatchVertex* At(BatchVertex* first, int32_t stride, int32_t i) {
    return reinterpret_cast<BatchVertex*>(reinterpret_cast<uint8_t*>(first) + std::ptrdiff_t(stride) * i);
}

// The unit normal table: the twelve corners of an icosahedron, four points on each of its 30
// edges and six inside each of its 20 faces (each edge and face divided into five).
struct Vec {
    double x, y, z;
};
// The length must not be zero, or the division yields no usable direction.
Vec Normalised(Vec v) {
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}
// The point at fraction t of the angle from a to b (both unit vectors).
Vec AlongArc(Vec a, Vec b, double t) {
    // The two vectors must be neither equal nor opposite, since s would then be zero or nearly so.
    // Neighbouring icosahedron corners are about 63.4 degrees apart, so the table's edges meet
    // this.
    const double angle = std::acos(a.x * b.x + a.y * b.y + a.z * b.z);
    const double s = std::sin(angle);
    const double ka = std::sin((1.0 - t) * angle) / s, kb = std::sin(t * angle) / s;
    return {ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z};
}

void PutRow(int row, Vec v) {
    // Truncation goes towards zero, so both signs shrink alike: 127 x 0.894 = 113.6 is stored as
    // 113, and its negative as -113.
    UnitNormalTable[row][0] = int8_t(std::trunc(127.0 * v.x));
    UnitNormalTable[row][1] = int8_t(std::trunc(127.0 * v.y));
    UnitNormalTable[row][2] = int8_t(std::trunc(127.0 * v.z));
    UnitNormalTable[row][3] = 0;
}

void BuildUnitNormalTable() {
    constexpr double kPi = 3.14159265358979323846;
    Vec corner[12];
    // Height and radius of the two rings of five corners. h squared is 0.2 and r squared is 0.8,
    // so every ring corner has length 1.
    const double h = 1.0 / std::sqrt(5.0), r = 2.0 / std::sqrt(5.0);
    corner[0] = {0, -1, 0};
    for (int i = 0; i < 5; ++i) {
        // The upper ring is turned by half a step, 36 degrees, against the lower one, so each
        // lower corner lies between two upper ones. The edge and face lists below depend on this
        // numbering.
        const double low = (72.0 * i) * kPi / 180.0, high = (36.0 + 72.0 * i) * kPi / 180.0;
        corner[1 + i] = {r * std::cos(low), -h, r * std::sin(low)};
        corner[6 + i] = {r * std::cos(high), h, r * std::sin(high)};
    }
    corner[11] = {0, 1, 0};
    int row = 0;
    for (const Vec& c : corner)
        PutRow(row++, c);
    // The poles are stored one short of full length.
    UnitNormalTable[0][1] = -126;
    UnitNormalTable[11][1] = 126;
    static constexpr int kEdges[30][2] = {
        {0, 1}, {0, 2}, {0, 3}, {0, 4},  {0, 5},  {1, 2},  {2, 3},  {3, 4},  {4, 5},  {5, 1},
        {1, 6}, {2, 7}, {3, 8}, {4, 9},  {5, 10}, {1, 10}, {2, 6},  {3, 7},  {4, 8},  {5, 9},
        {6, 7}, {7, 8}, {8, 9}, {9, 10}, {10, 6}, {11, 6}, {11, 7}, {11, 8}, {11, 9}, {11, 10}};
    // The row number is what mesh data stores as a normal index, so the order of the edges, and of
    // the points along each, is part of the data format. Corners take rows 0 to 11, and these 30 x
    // 4 points take rows 12 to 131.
    for (const auto& e : kEdges)
        for (int k = 1; k <= 4; ++k)
            PutRow(row++, AlongArc(corner[e[0]], corner[e[1]], k / 5.0));
    static constexpr int kFaces[20][3] = {{0, 1, 2},  {0, 2, 3},  {0, 3, 4},  {0, 4, 5},   {0, 5, 1},
                                          {1, 6, 10}, {2, 7, 6},  {3, 8, 7},  {4, 9, 8},   {5, 10, 9},
                                          {1, 2, 6},  {2, 3, 7},  {3, 4, 8},  {4, 5, 9},   {5, 1, 10},
                                          {6, 7, 11}, {7, 8, 11}, {8, 9, 11}, {9, 10, 11}, {10, 6, 11}};
    // Inside a face (a, b, c): the grid points (5 - j - k) a + j b + k c with j, k >= 1, taken
    // j = 1, 2, 3 and within each j, k = 1 .. 4 - j, pushed out onto the sphere.
    for (const auto& f : kFaces) {
        const Vec a = corner[f[0]], b = corner[f[1]], c = corner[f[2]];
        for (int j = 1; j <= 3; ++j)
            for (int k = 1; k <= 4 - j; ++k) {
                // The three weights add up to 5 and none is zero, which keeps the point off the
                // edges already stored. For j = 1, k = 2 the weights are 2, 1 and 2. The 20 x 6
                // points take rows 132 to 251.
                const double i = 5.0 - j - k;
                PutRow(row++, Normalised({i * a.x + j * b.x + k * c.x, i * a.y + j * b.y + k * c.y,
                                          i * a.z + j * b.z + k * c.z}));
            }
    }
    for (; row < 256; ++row)
        PutRow(row, {0, 0, 0});
}

void BuildNormalByteScales() {
    for (int b = 0; b < 256; ++b) {
        // The table is indexed by the raw byte, so 0xFF means -1 and gives -1/127. The clamp makes
        // 0x80, which is -128, give exactly -1 instead of going slightly past it.
        const int k = std::max(int(int8_t(uint8_t(b))), -127);
        NormalByteScale[b] = float(k) / 127.0f;
        NormalByteHalfScale[b] = float(k) / 254.0f;
    }
}

// Runs while static objects are initialised. The tables are defined further down without
// initialisers, so they are zeroed before this and not overwritten after it; an initialiser
// computed at run time would wipe what is built here. Code in another source file that runs during
// static initialisation may still see zeros.
const bool g_tablesBuilt = [] {
    BuildUnitNormalTable();
    BuildNormalByteScales();
    InitVertexScaleConstants();
    return true;
}();

// ---- lighting ----

// v rounded to the nearest integer through the mantissa of v + 2^23 (v is never negative),
// then 255 at most.
uint32_t ChannelFactor(float v) {
    // From 2^23 upwards neighbouring floats are 1 apart, so the addition itself rounds and the low
    // 23 bits hold the integer: 127.5 gives 128, and 300 gives 300, which is then limited to 255.
    // This relies on the default rounding mode and on v staying below 2^23; eight lights plus
    // ambient reach only a few thousand.
    const uint32_t b = std::bit_cast<uint32_t>(v + 8388608.0f) & 0x7FFFFF;
    return b > 255 ? 255 : b;
}

uint32_t Scaled(uint32_t colour, const uint32_t (&factor)[3]) {
    // The shift divides by 256, not 255, so even the largest factor darkens a little: 255 x 255 =
    // 65025 becomes 254. No product can carry into the neighbouring channel.
    const uint32_t b = ((colour & 0xFF) * factor[0]) >> 8;
    const uint32_t g = (((colour >> 8) & 0xFF) * factor[1]) >> 8;
    const uint32_t r = (((colour >> 16) & 0xFF) * factor[2]) >> 8;
    return (colour & 0xFF000000u) | r << 16 | g << 8 | b;
}

// One loop per slot count, so that no inner loop asks how many lights there are.
template <int Slots, typename Normal> void LightLoop(BatchVertex* dst, int32_t n, Normal normal) {
    const VertexLightSet& s = VertexLights;
    for (int32_t v = 0; v < n; ++v) {
        float nv[3];
        normal(v, nv);
        // An array of length zero is not allowed, so the version without lights keeps one unused
        // element.
        float d[Slots > 0 ? Slots : 1];
        for (int i = 0; i < Slots; ++i) {
            const float dot =
                nv[0] * s.direction[i][0] + nv[1] * s.direction[i][1] + nv[2] * s.direction[i][2];
            // A light behind the surface adds nothing; a negative dot product would otherwise take
            // away light given by the others, and could make the sum negative, which ChannelFactor
            // cannot handle.
            d[i] = dot > 0.0f ? dot : 0.0f;
        }
        uint32_t factor[3];
        for (int c = 0; c < 3; ++c) {
            float sum = s.ambient[c];
            for (int i = 0; i < Slots; ++i)
                sum += d[i] * s.colour[i][c];
            factor[c] = ChannelFactor(sum);
        }
        dst[v].colour = Scaled(dst[v].colour, factor);
    }
}

template <typename Normal> void Light(BatchVertex* dst, int32_t n, Normal normal) {
    if (n < 1)
        return;
    // slotCount is the rounded count from PrepareVertexLights, so these cases must match the
    // values it can produce. A count of 0 takes the default, where the ambient colour alone sets
    // the factors.
    switch (VertexLights.slotCount) {
    case 1: LightLoop<1>(dst, n, normal); break;
    case 2: LightLoop<2>(dst, n, normal); break;
    case 4: LightLoop<4>(dst, n, normal); break;
    case 8: LightLoop<8>(dst, n, normal); break;
    default: LightLoop<0>(dst, n, normal); break;
    }
}

// u, v from a normal and the first two rows of the current matrix.
void EnvCoords(BatchVertex& v, const float* n) {
    const float* m = CurrentMatrix;
    // Adding 0.5 centres the result. With a normal of length 0.5 and a matrix row of length 1 the
    // dot product lies in -0.5 to 0.5, so u and v lie in 0 to 1; this is why the byte and index
    // forms use the 1/254 scales.
    v.tu = n[0] * m[0] + n[1] * m[1] + n[2] * m[2] + 0.5f;
    v.tv = n[0] * m[3] + n[1] * m[4] + n[2] * m[5] + 0.5f;
}

}  // namespace

int8_t UnitNormalTable[256][4];
float NormalByteScale[256];
float NormalByteHalfScale[256];
VertexScaleConstants g_VertexScales;
VertexLightSet VertexLights;

void InitVertexScaleConstants() {
    g_VertexScales.normalRow = 1.0f / 127.0f;
    g_VertexScales.normalRowHalf = 1.0f / 254.0f;
    g_VertexScales.shortCoord = 8.0f / 65535.0f;
    g_VertexScales.byteCoord = 1.0f / 255.0f;
}

// ---- positions ----

void ProjectVertices(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                     int32_t n) {
    if (g_CpuFeatures & kCpuSSE)
        ProjectVerticesSse(dst, dstStride, cursor, srcStride, n);
    else
        ProjectVerticesPlain(dst, dstStride, cursor, srcStride, n);
}

namespace {

// The plain projection of positions read by load (model coordinates already divided by the
// scale, with the translation e likewise), depth and 1/depth scaled back.
template <typename Load>
void ProjectPlain(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                  const float* e, float depthScale, float rhwScale, int32_t n, Load load) {
    const float* m = CurrentMatrix;
    for (int32_t i = 0; i < n; ++i, cursor += srcStride) {
        float x, y, z;
        load(cursor, x, y, z);
        const float zc = m[6] * x + m[7] * y + m[8] * z + e[2];
        // The depth is not tested here, so the caller has to keep vertices with a depth of zero
        // away from this loop.
        const float w = 1.0f / zc;
        BatchVertex* v = At(dst, dstStride, i);
        v->sx = w * ((m[0] * x + m[1] * y + m[2] * z + e[0]) * g_ProjScaleX) + g_ProjCentreX;
        v->sy = w * ((m[3] * x + m[4] * y + m[5] * z + e[1]) * g_ProjScaleY) + g_ProjCentreY;
        // With positions left undivided both scales are 1. With a position scale of 0.5, a true
        // depth of 10 arrives as zc = 20 and w = 0.05; the factors 0.5 and 2 restore a depth of 10
        // and a reciprocal of 0.1.
        v->sz = zc * depthScale;
        v->rhw = w * rhwScale;
    }
}

// Function objects, so that each projection inlines its own loads.
constexpr auto LoadFloats = [](const uint8_t* p, float& x, float& y, float& z) {
    x = LoadF(p);
    y = LoadF(p + 4);
    z = LoadF(p + 8);
};
constexpr auto LoadShorts = [](const uint8_t* p, float& x, float& y, float& z) {
    x = LoadS(p);
    y = LoadS(p + 2);
    z = LoadS(p + 4);
};

}  // namespace

void ProjectVerticesPlain(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                          int32_t n) {
    ProjectPlain(dst, dstStride, cursor, srcStride, EffectiveTranslation, 1.0f, 1.0f, n, LoadFloats);
}

namespace {

// The SSE copies of the transform in registers, taken once per call: the vector stores may
// alias anything, so constants read from memory inside the loop would be read again each step.
struct Projection4 {
    __m128 m[9], e[3], scaleX, scaleY, centreX, centreY, two;
    // Both the shared copy and the effective argument are read with aligned loads, so each row
    // must start on a 16-byte boundary. Every lane serves a different vertex, so each row has to
    // hold one value four times.
    explicit Projection4(const float (*effective)[4]) {
        const SseTransformCopy& k = SseTransform;
        for (int i = 0; i < 9; ++i)
            m[i] = _mm_load_ps(k.matrix[i]);
        for (int i = 0; i < 3; ++i)
            e[i] = _mm_load_ps(effective[i]);
        scaleX = _mm_load_ps(k.projScaleX);
        scaleY = _mm_load_ps(k.projScaleY);
        centreX = _mm_load_ps(k.projCentreX);
        centreY = _mm_load_ps(k.projCentreY);
        two = _mm_load_ps(k.two);
    }
};

// Four model positions (x, y, z rows, already scaled) to screen positions, with the refined
// reciprocal w = r (2 - z r).
struct Projected4 {
    __m128 sx, sy, z, w;
};
[[gnu::always_inline]] inline Projected4 Project4(const Projection4& k, __m128 x, __m128 y, __m128 z) {
    auto row = [&](int r) {
        return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(k.m[3 * r], x), _mm_mul_ps(k.m[3 * r + 1], y)),
                                     _mm_mul_ps(k.m[3 * r + 2], z)),
                          k.e[r]);
    };
    Projected4 p;
    p.z = row(2);
    // The estimate is good to about 12 bits. If r is (1 - d) / z, the next step gives (1 - d
    // squared) / z, which roughly doubles the correct bits without a division. The result can
    // still differ from the plain path's 1 / z in the last bits.
    const __m128 r = _mm_rcp_ps(p.z);
    p.w = _mm_mul_ps(r, _mm_sub_ps(k.two, _mm_mul_ps(p.z, r)));
    p.sx = _mm_add_ps(_mm_mul_ps(p.w, _mm_mul_ps(row(0), k.scaleX)), k.centreX);
    p.sy = _mm_add_ps(_mm_mul_ps(p.w, _mm_mul_ps(row(1), k.scaleY)), k.centreY);
    return p;
}

// The four results transposed into (sx, sy, depth, 1/depth) per vertex, stored whole.
[[gnu::always_inline]] inline void Store4(BatchVertex* dst, int32_t dstStride, int32_t first,
                                          const Projected4& p, __m128 depthScale, __m128 rhwScale) {
    __m128 sx = p.sx, sy = p.sy, z = _mm_mul_ps(p.z, depthScale), w = _mm_mul_ps(p.w, rhwScale);
    _MM_TRANSPOSE4_PS(sx, sy, z, w);
    // After the transpose the names no longer fit: sx holds the whole of the first vertex, sy the
    // second, z the third and w the fourth. Each store writes 16 bytes from the sx field, so sx,
    // sy, sz and rhw must stay adjacent and in that order in BatchVertex.
    _mm_storeu_ps(&At(dst, dstStride, first)->sx, sx);
    _mm_storeu_ps(&At(dst, dstStride, first + 1)->sx, sy);
    _mm_storeu_ps(&At(dst, dstStride, first + 2)->sx, z);
    _mm_storeu_ps(&At(dst, dstStride, first + 3)->sx, w);
}

// x, y and z of four float positions. Packed positions (stride 12) are three loads and a
// shuffle; wider records are one load each (the fourth float is still inside the record).
template <int Kind>
[[gnu::always_inline]] inline void Load4(const uint8_t* at, int32_t stride, __m128& x, __m128& y, __m128& z) {
    if constexpr (Kind == 12) {
        // The 48 bytes hold exactly four positions: a is x0 y0 z0 x1, b is y1 z1 x2 y2, c is z2 x3
        // y3 z3. Nothing is read past the fourth position.
        const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(at));
        const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(at + 16));
        const __m128 c = _mm_loadu_ps(reinterpret_cast<const float*>(at + 32));
        // The inner shuffles give x0 x0 x1 x1 and x2 x2 x3 x3, and the outer one takes every
        // second lane, leaving x0 x1 x2 x3. The y and z rows are built the same way.
        x = _mm_shuffle_ps(_mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 3, 0, 0)),
                           _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 2, 0));
        y = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)),
                           _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
        z = _mm_shuffle_ps(_mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)),
                           _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 0, 0)), _MM_SHUFFLE(2, 0, 2, 0));
    } else if constexpr (Kind == 16) {
        __m128 r0 = _mm_loadu_ps(reinterpret_cast<const float*>(at));
        __m128 r1 = _mm_loadu_ps(reinterpret_cast<const float*>(at + stride));
        __m128 r2 = _mm_loadu_ps(reinterpret_cast<const float*>(at + 2 * stride));
        __m128 r3 = _mm_loadu_ps(reinterpret_cast<const float*>(at + 3 * stride));
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        x = r0;
        y = r1;
        z = r2;
    } else {
        // Here a 16-byte load could run past the end of the last record, so only the 12 bytes of
        // each position are read.
        const uint8_t* p[4] = {at, at + stride, at + 2 * stride, at + 3 * stride};
        x = _mm_setr_ps(LoadF(p[0]), LoadF(p[1]), LoadF(p[2]), LoadF(p[3]));
        y = _mm_setr_ps(LoadF(p[0] + 4), LoadF(p[1] + 4), LoadF(p[2] + 4), LoadF(p[3] + 4));
        z = _mm_setr_ps(LoadF(p[0] + 8), LoadF(p[1] + 8), LoadF(p[2] + 8), LoadF(p[3] + 8));
    }
}

}  // namespace

namespace {

// Kind 12: packed positions; 16: records of 16 bytes or more; 0: any other stride.
template <int Kind>
int32_t ProjectFours(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                     int32_t n) {
    const __m128 one = _mm_set1_ps(1.0f);
    // A local cursor: the vector stores may alias anything, the caller's cursor included.
    const uint8_t* at = cursor;
    const Projection4 k(SseTransform.effective);
    int32_t i = 0;
    // Only whole groups are handled: n = 10 does 8 vertices and returns 8, and any n below 4
    // returns 0 with the cursor where it was.
    for (; i + 4 <= n; i += 4, at += 4 * srcStride) {
        __m128 x, y, z;
        Load4<Kind>(at, srcStride, x, y, z);
        Store4(dst, dstStride, i, Project4(k, x, y, z), one, one);
    }
    cursor = at;
    return i;
}

}  // namespace

void ProjectVerticesSse(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                        int32_t n) {
    const int32_t i = srcStride == 12   ? ProjectFours<12>(dst, dstStride, cursor, srcStride, n)
                      : srcStride >= 16 ? ProjectFours<16>(dst, dstStride, cursor, srcStride, n)
                                        : ProjectFours<0>(dst, dstStride, cursor, srcStride, n);
    // The cursor already stands at vertex i, so only the destination needs moving. The tail uses
    // CurrentMatrix and EffectiveTranslation while the groups used SseTransform; the two must
    // describe the same transform, or the last vertices would not line up with the rest.
    if (i < n)
        ProjectVerticesPlain(At(dst, dstStride, i), dstStride, cursor, srcStride, n - i);
}

void ProjectShortVertices(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                          float scale, int32_t n) {
    if (g_CpuFeatures & kCpuSSE)
        ProjectShortVerticesSse(dst, dstStride, cursor, srcStride, scale, n);
    else
        ProjectShortVerticesPlain(dst, dstStride, cursor, srcStride, scale, n);
}

// The scale is folded into the depth and 1/depth, and the translation divided by it once: the
// screen position is the same ratio either way.
void ProjectShortVerticesPlain(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                               float scale, int32_t n) {
    // The scale must not be zero. Dividing the translation once per call saves three
    // multiplications for each vertex.
    const float inv = 1.0f / scale;
    const float e[3] = {EffectiveTranslation[0] * inv, EffectiveTranslation[1] * inv,
                        EffectiveTranslation[2] * inv};
    ProjectPlain(dst, dstStride, cursor, srcStride, e, scale, inv, n, LoadShorts);
}

void ProjectShortVerticesSse(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                             float scale, int32_t n) {
    const float inv = 1.0f / scale;
    // Projection4 loads these rows with aligned loads, hence the alignment, and each row repeats
    // its value in all four lanes.
    alignas(16) float effective[3][4];
    for (int r = 0; r < 3; ++r)
        for (float& lane : effective[r])
            lane = EffectiveTranslation[r] * inv;
    const __m128 depthScale = _mm_set1_ps(scale), rhwScale = _mm_set1_ps(inv);
    const uint8_t* at = cursor;
    const Projection4 k(effective);
    int32_t i = 0;
    for (; i + 4 <= n; i += 4, at += 4 * srcStride) {
        const uint8_t* p[4] = {at, at + srcStride, at + 2 * srcStride, at + 3 * srcStride};
        auto lanes = [&](int offset) {
            return _mm_cvtepi32_ps(_mm_setr_epi32(LoadS(p[0] + offset), LoadS(p[1] + offset),
                                                  LoadS(p[2] + offset), LoadS(p[3] + offset)));
        };
        // The offsets are in bytes: x, y and z are consecutive 16-bit values at 0, 2 and 4.
        Store4(dst, dstStride, i, Project4(k, lanes(0), lanes(2), lanes(4)), depthScale, rhwScale);
    }
    cursor = at;
    // The tail gets the original scale, not inv, because the plain routine works out its own
    // reciprocal.
    if (i < n)
        ProjectShortVerticesPlain(At(dst, dstStride, i), dstStride, cursor, srcStride, scale, n - i);
}

void CopyModelPositions(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                        int32_t n) {
    // The positions stay untransformed and rhw is not written, so these vertices still have to be
    // projected before they can be drawn.
    for (int32_t i = 0; i < n; ++i, cursor += srcStride) {
        BatchVertex* v = At(dst, dstStride, i);
        v->sx = LoadF(cursor);
        v->sy = LoadF(cursor + 4);
        v->sz = LoadF(cursor + 8);
    }
}

void ScaleShortPositions(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                         float scale, int32_t n) {
    for (int32_t i = 0; i < n; ++i, cursor += srcStride) {
        BatchVertex* v = At(dst, dstStride, i);
        v->sx = scale * float(LoadS(cursor));
        v->sy = scale * float(LoadS(cursor + 2));
        v->sz = scale * float(LoadS(cursor + 4));
    }
}

// ---- texture coordinates ----

void CopyTexCoords(BatchVertex* dst, const uint8_t*& cursor, int32_t n) {
    for (int32_t i = 0; i < n; ++i, cursor += 8) {
        dst[i].tu = LoadF(cursor);
        dst[i].tv = LoadF(cursor + 4);
    }
}

void TexCoordsFromShorts(BatchVertex* dst, const uint8_t*& cursor, int32_t n) {
    const float k = g_VertexScales.shortCoord;
    for (int32_t i = 0; i < n; ++i, cursor += 4) {
        // u is the low half and v the high half, both unsigned. The full range 0 to 65535 maps to
        // 0 to 8, so a stored 8192 is about 1.0 and a texture can repeat up to eight times.
        const uint32_t uv = LoadU(cursor);
        dst[i].tu = float(uv & 0xFFFF) * k;
        dst[i].tv = float(uv >> 16) * k;
    }
}

void TexCoordsFromBytes(BatchVertex* dst, const uint8_t*& cursor, int32_t n) {
    const float k = g_VertexScales.byteCoord;
    for (int32_t i = 0; i < n; ++i, cursor += 2) {
        dst[i].tu = float(cursor[0]) * k;
        dst[i].tv = float(cursor[1]) * k;
    }
}

void EnvTexCoordsFromFloatNormals(BatchVertex* dst, const uint8_t*& cursor, int32_t stride, int32_t n) {
    // Rounds the stride down to a multiple of 4, so 14 becomes 12. A stride of 0 to 3 becomes 0,
    // and every vertex then reads the same normal.
    stride &= ~3;
    for (int32_t i = 0; i < n; ++i, cursor += stride) {
        const float nv[3] = {LoadF(cursor), LoadF(cursor + 4), LoadF(cursor + 8)};
        EnvCoords(dst[i], nv);
    }
}

void EnvTexCoordsFromByteNormals(BatchVertex* dst, const uint8_t*& cursor, int32_t n) {
    for (int32_t i = 0; i < n; ++i, cursor += 3) {
        // The bytes index the table directly without a sign conversion, because the table is
        // already laid out by raw byte value.
        const float nv[3] = {NormalByteHalfScale[cursor[0]], NormalByteHalfScale[cursor[1]],
                             NormalByteHalfScale[cursor[2]]};
        EnvCoords(dst[i], nv);
    }
}

void EnvTexCoordsFromNormalIndices(BatchVertex* dst, const uint8_t*& cursor, int32_t n) {
    const float k = g_VertexScales.normalRowHalf;
    for (int32_t i = 0; i < n; ++i, ++cursor) {
        // Indices 252 to 255 select zero rows, which put the vertex at u = v = 0.5, the middle of
        // the map.
        const int8_t* row = UnitNormalTable[*cursor];
        const float nv[3] = {float(row[0]) * k, float(row[1]) * k, float(row[2]) * k};
        EnvCoords(dst[i], nv);
    }
}

// ---- colours ----

void CopyVertexColours(BatchVertex* dst, const uint8_t*& cursor, int32_t stride, int32_t n) {
    if (!cursor)
        return;
    for (int32_t i = 0; i < n; ++i, cursor += stride)
        dst[i].colour = LoadU(cursor);
}

void PaletteVertexColours(BatchVertex* dst, const uint8_t*& cursor, const uint32_t* palette, int32_t n) {
    // With a null palette the cursor does not advance either, so a caller with further data behind
    // the indices cannot rely on it having moved. The palette needs an entry for every index used,
    // up to 256.
    if (!cursor || !palette)
        return;
    for (int32_t i = 0; i < n; ++i, ++cursor)
        dst[i].colour = palette[*cursor];
}

void SetConstantVertexColour(BatchVertex* dst, uint32_t colour, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        dst[i].colour = colour;
}

void CopyColourTexCoords(BatchVertex* dst, const uint8_t*& cursor, int32_t srcStride, int32_t n) {
    for (int32_t i = 0; i < n; ++i, cursor += srcStride) {
        dst[i].colour = LoadU(cursor);
        dst[i].tu = LoadF(cursor + 4);
        dst[i].tv = LoadF(cursor + 8);
    }
}

void CopyColourTexCoordsColuv(BatchVertex* dst, const uint8_t*& cursor, int32_t n) {
    // Skips the three position floats to reach the colour. The step back afterwards leaves the
    // cursor at the start of a vertex, n x 24 bytes on, instead of in the middle of one.
    cursor += 12;
    CopyColourTexCoords(dst, cursor, 24, n);
    cursor -= 12;
}

// ---- lighting ----

int32_t PrepareVertexLights() {
    VertexLightSet& s = VertexLights;
    // Clearing the whole set matters beyond dropping old lights: slots that the rounding of
    // slotCount adds must have zero direction and colour so that they contribute nothing.
    s = VertexLightSet{};
    const float* m = CurrentMatrix;
    const float* l = LightMatrix;
    int32_t taken = 0;
    // The list is walked no further than any list the library keeps can be long.
    int32_t left = 4096;
    for (const LightRecord* light = g_LightList; light && taken < kVertexLightSlots && left-- > 0;
         light = light->next) {
        // Skipped lights use up no slot, so directional lights further down the list can still
        // fill all eight.
        if (light->kind != kLightDirectional || (light->lightFlags & 1))
            continue;
        const float* d = light->vector;
        float ld[3];
        for (int r = 0; r < 3; ++r)
            ld[r] = l[3 * r] * d[0] + l[3 * r + 1] * d[1] + l[3 * r + 2] * d[2];
        // Multiplies by the transpose of the current matrix, which undoes its rotation as long as
        // the matrix is a pure rotation. Bringing the lights into model space once spares turning
        // every normal. The 1/255 makes the direction unit length when the light's vector has
        // length 255.
        for (int c = 0; c < 3; ++c)
            s.direction[taken][c] = (m[c] * ld[0] + m[3 + c] * ld[1] + m[6 + c] * ld[2]) * (1.0f / 255.0f);
        const uint32_t colour = light->colour;
        for (int c = 0; c < 4; ++c)
            s.colour[taken][c] = float((colour >> (8 * c)) & 0xFF);
        ++taken;
    }
    // Rounds up to a count that Light has a loop for: 3 becomes 4, and 5 to 7 become 8.
    s.slotCount = taken <= 2 ? taken : taken <= 4 ? 4 : 8;
    for (int c = 0; c < 4; ++c)
        s.ambient[c] = float((g_AmbientColor >> (8 * c)) & 0xFF);
    return s.slotCount;
}

void LightFloatNormals(BatchVertex* dst, const uint8_t*& cursor, int32_t stride, int32_t n) {
    stride &= ~3;
    const uint8_t* at = cursor;
    // The start is captured by value because Light asks for normals by vertex number; the caller's
    // cursor moves once, after the loop. The test on n keeps a negative count from moving it
    // backwards.
    Light(dst, n, [at, stride](int32_t v, float* nv) {
        const uint8_t* p = at + std::ptrdiff_t(v) * stride;
        nv[0] = LoadF(p);
        nv[1] = LoadF(p + 4);
        nv[2] = LoadF(p + 8);
    });
    if (n > 0)
        cursor += std::ptrdiff_t(n) * stride;
}

void LightNormalIndices(BatchVertex* dst, const uint8_t*& cursor, int32_t stride, int32_t n) {
    const uint8_t* at = cursor;
    Light(dst, n, [at, stride](int32_t v, float* nv) {
        const int8_t* row = UnitNormalTable[at[std::ptrdiff_t(v) * stride]];
        // The cast turns the signed entry back into the raw byte the table expects: -127 becomes
        // index 129, which holds -1. Using the entry unconverted would index before the table.
        for (int c = 0; c < 3; ++c)
            nv[c] = NormalByteScale[uint8_t(row[c])];
    });
    if (n > 0)
        cursor += std::ptrdiff_t(n) * stride;
}

void LightByteNormals(BatchVertex* dst, const uint8_t*& cursor, int32_t stride, int32_t n) {
    const uint8_t* at = cursor;
    Light(dst, n, [at, stride](int32_t v, float* nv) {
        const uint8_t* p = at + std::ptrdiff_t(v) * stride;
        for (int c = 0; c < 3; ++c)
            nv[c] = NormalByteScale[p[c]];
    });
    if (n > 0)
        cursor += std::ptrdiff_t(n) * stride;
}

void ApplyAmbientLight(BatchVertex* dst, int32_t n) {
    // Uses the ambient colour stored by PrepareVertexLights, so that must have run even when no
    // light is wanted. An ambient value of 128 turns a channel of 200 into 200 x 128 / 256 = 100.
    const uint32_t factor[3] = {ChannelFactor(VertexLights.ambient[0]),
                                ChannelFactor(VertexLights.ambient[1]),
                                ChannelFactor(VertexLights.ambient[2])};
    for (int32_t i = 0; i < n; ++i)
        dst[i].colour = Scaled(dst[i].colour, factor);
}
