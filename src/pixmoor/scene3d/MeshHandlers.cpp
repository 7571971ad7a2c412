/*
 * Turns one mesh polygon record at a time into corners in g_PolygonWork.slots, then passes them on
 * to be classified, clipped or drawn. g_MeshContext has to be set first, and the record's kind
 * picks the handler from MeshPolygonHandlers. List polygons read vertices already placed in the
 * mesh blocks; tree polygons transform their points into those same blocks on first use; sprites
 * bypass them. Block 4 holds the transform keys and the lit colours, so ResetTreeCache has to run
 * before tree polygons of another object or placement.
 */
#include "pixmoor/scene3d/MeshHandlers.h"

#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/scene3d/Hierarchy.h"
#include "pixmoor/scene3d/PolygonPath.h"
#include "pixmoor/scene3d/Scene.h"

#include <bit>
#include <cstring>

// Borrowed pointers, not freed here. Without an object, tree polygons and sprites draw nothing,
// while list polygons go on untextured.
MeshDrawContext g_MeshContext;
// Counts calls of LightVertex, not single lights; a cache hit leaves it unchanged.
uint32_t g_LightEvaluations = 0;

namespace {

// Bounds the walk in LightVertex, so that a light list that loops still ends.
constexpr int32_t kMaxLights = 4096;

// Signed integer order matches float order against a positive bound: a negative float has its sign
// bit set and so compares below it.
int32_t Bits(float f) { return std::bit_cast<int32_t>(f); }

// The table gives byte offsets, hence the division by 4. Components of one vertex lie 16 bytes, or
// four floats, apart.
float* Component(int32_t block, int32_t vertex, int32_t c) {
    return MeshBlock(block) + (SoaOffsetTable[vertex & 127] + 16u * uint32_t(c)) / 4;
}
// Word 0 is the transform key, word 1 the unlit colour and word 2 its lit result.
uint32_t& CacheWord(int32_t vertex, int32_t c) {
    return *reinterpret_cast<uint32_t*>(Component(4, vertex, c));
}

int32_t TextureOf(uint32_t slot) {
    const uint32_t* list = g_MeshContext.object ? g_MeshContext.object->indexList : nullptr;
    if (!list)
        return -1;
    // The list ends at its end mark; a slot past it has no texture.
    for (uint32_t i = 0; i <= slot; ++i)
        if (list[i] == kIndexListEnd)
            return -1;
    return int32_t(list[slot]);
}

uint32_t PaletteColour(uint8_t index) {
    return g_MeshContext.palette ? g_MeshContext.palette[index] : 0xFFFFFFFFu;
}

// Clamps the two 16-bit lanes separately: 0x01200040 becomes 0x00FF0040.
uint32_t Saturate(uint32_t lanes) {
    uint32_t lo = lanes & 0xFFFF, hi = lanes >> 16;
    lo = lo >= 256 ? 255 : lo;
    hi = hi >= 256 ? 255 : hi;
    return lo | hi << 16;
}

// Lit colour through the cache of a buffer vertex: reused while its unlit colour is the same.
uint32_t CachedLight(uint32_t& key, uint32_t& lit, const float* normal, uint32_t colour) {
    // The key is the colour alone, so whoever changes the vertex's normal must also clear the
    // cached pair.
    if (key == colour)
        return lit;
    key = colour;
    lit = LightVertex(normal, colour);
    return lit;
}

void ReadSoa(const unsigned char* block, uint32_t point, float* out) {
    // Point 133, for example, is entry 5 of the second block.
    const unsigned char* at = block + size_t(point / 128) * kMeshBlockBytes + SoaOffsetTable[point % 128];
    for (int c = 0; c < 3; ++c)
        std::memcpy(&out[c], at + 16 * c, 4);
}

// A corner's colour (palette, light through the vertex's cache, override) and, with flag bit
// 1, its texture coordinates from the record.
void CornerColourAndUv(PolyVertex& v, int32_t slot, uint32_t unlit, const float* normal, uint8_t flags,
                       const unsigned char* uv, int32_t k) {
    v.colour = unlit;
    if (flags & 1)
        v.colour = CachedLight(CacheWord(slot, 1), CacheWord(slot, 2), normal, v.colour);
    // Comes after lighting, so the override replaces the lit colour while the cache is still
    // updated.
    if (ObjectFlags & 0x10000)
        v.colour = OverrideColour;
    if (flags & 2) {
        std::memcpy(&v.tu, uv + 8 * k, 4);
        std::memcpy(&v.tv, uv + 8 * k + 4, 4);
    }
    v.specular = 0xFF000000u;
}

// The projected and camera-space position of a buffer vertex.
void CornerPosition(PolyVertex& v, int32_t slot) {
    v.sx = *Component(1, slot, 0);
    v.sy = *Component(1, slot, 1);
    v.rhw = *Component(1, slot, 2);
    v.cx = *Component(2, slot, 0);
    v.cy = *Component(2, slot, 1);
    v.sz = *Component(2, slot, 2);
}

}  // namespace

uint32_t LightVertex(const float* n, uint32_t colour) {
    ++g_LightEvaluations;
    uint32_t accAG = 0, accRB = 0;
    int32_t left = kMaxLights;
    for (const LightRecord* l = g_LightList; l && left-- > 0; l = l->next) {
        if (l->lightFlags & 1)
            continue;
        // Adding 2^23 moves the integer part of the dot product into the low mantissa bits: a sum
        // of 256 gives 0x4B000100, so k is 256 and the light counts in full. A sum of -1 gives
        // 0x4AFFFFFE, where bit 19 is set, and the light is skipped. Being volatile, d is rounded
        // to float after each step.
        volatile float d = 8388608.0f + n[0] * l->toLight[0];
        d = d + n[1] * l->toLight[1];
        d = d + n[2] * l->toLight[2];
        const uint32_t bits = std::bit_cast<uint32_t>(float(d));
        if (bits & (1u << 19))
            continue;
        const uint32_t k = bits & 0x7FFFF;
        accAG += ((k * l->colourAG) >> 8) & 0x00FF00FF;
        accRB += ((k * l->colourRB) >> 8) & 0x00FF00FF;
    }
    // The low lanes hold alpha and red, the high lanes green and blue. A channel of 255 under a
    // full lane gives 255 * 255 >> 8 = 254.
    const uint32_t ag = Saturate(accAG + AmbientAG), rb = Saturate(accRB + AmbientRB);
    const uint32_t a = ((colour >> 24) * (ag & 0xFFFF)) >> 8, g = (((colour >> 8) & 0xFF) * (ag >> 16)) >> 8;
    const uint32_t r = (((colour >> 16) & 0xFF) * (rb & 0xFFFF)) >> 8,
                   b = ((colour & 0xFF) * (rb >> 16)) >> 8;
    return a << 24 | r << 16 | g << 8 | b;
}

// A transform key is only an offset into the points and does not name the object, so entries left
// from another object would pass as current.
void ResetTreeCache() {
    for (int32_t i = 0; i < kMeshGroupPoints; ++i) {
        CacheWord(i, 0) = 0xFFFFFFFFu;
        CacheWord(i, 1) = 0;
    }
}

void DrawListPolygon(const unsigned char* r) {
    PolygonWorkArray& w = g_PolygonWork;
    const int32_t n = r[3] & 7;
    if (n < 3)
        return;
    const uint8_t flags = r[1];
    w.polygonTexture = (flags & 6) ? TextureOf(r[2]) : -1;
    // Corners are byte pairs, vertex then palette index, padded to four bytes: with n = 3 the
    // coordinates start at 16.
    const unsigned char* uv = r + 8 + ((2 * n + 3) & ~3);
    for (int32_t k = 0; k < n; ++k) {
        const int32_t v = r[8 + 2 * k] & 127;
        PolyVertex& s = w.slots[k];
        const float normal[3] = {*Component(3, v, 0), *Component(3, v, 1), *Component(3, v, 2)};
        CornerColourAndUv(s, v, PaletteColour(r[9 + 2 * k]), normal, flags, uv, k);
        // Bit 2 takes the coordinates from block 6, but the record's own win when both bits are
        // set.
        if (!(flags & 2) && (flags & 4)) {
            s.tu = *Component(6, v, 0);
            s.tv = *Component(6, v, 1);
        }
        CornerPosition(s, v);
    }
    w.vertexCount = n;
    ClassifyPolygon();
}

void DrawTreePolygon(const unsigned char* r) {
    PolygonWorkArray& w = g_PolygonWork;
    const int32_t n = r[3] & 7;
    const WorldObject* o = g_MeshContext.object;
    if (n < 3 || !o || !g_MeshContext.points)
        return;
    const uint8_t flags = r[1];
    w.polygonTexture = (flags & 2) ? TextureOf(r[2]) : -1;
    const unsigned char* palette = r + 8 + 4 * n;
    // The palette bytes are padded likewise: with n = 3 they start at 20 and the coordinates at
    // 24.
    const unsigned char* uv = palette + ((n + 3) & ~3);
    for (int32_t k = 0; k < n; ++k) {
        uint32_t p;
        std::memcpy(&p, r + 8 + 4 * k, 4);
        // Points 5 and 133 share entry 5 and evict each other. Each corner is copied to its slot
        // before the next is read, so both may occur in one polygon.
        const int32_t s = int32_t(p % 128);
        const uint32_t key = (p / 128) * uint32_t(kMeshBlockBytes) + SoaOffsetTable[s];
        if (CacheWord(s, 0) != key) {
            CacheWord(s, 0) = key;
            float q[3];
            ReadSoa(g_MeshContext.points, p, q);
            float c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = o->worldMatrix[i][0] * q[0] + o->worldMatrix[i][1] * q[1] +
                       o->worldMatrix[i][2] * q[2] + o->worldTranslation[i];
            for (int i = 0; i < 3; ++i)
                *Component(2, s, i) = c[i];
            // A point before the near plane is not projected; block 1 keeps its old values and
            // only the camera-space position is current.
            if (!(Bits(c[2]) < Bits(g_NearZ))) {
                const float rhw = 1.0f / c[2];
                *Component(1, s, 0) = c[0] * g_ProjScaleX * rhw + g_ProjCentreX;
                *Component(1, s, 1) = c[1] * g_ProjScaleY * rhw + g_ProjCentreY;
                *Component(1, s, 2) = rhw;
            }
            if ((flags & 1) && g_MeshContext.normals) {
                ReadSoa(g_MeshContext.normals, p, q);
                for (int i = 0; i < 3; ++i)
                    *Component(3, s, i) = o->worldMatrix[i][0] * q[0] + o->worldMatrix[i][1] * q[1] +
                                          o->worldMatrix[i][2] * q[2];
                // A new normal outdates the lit colour. Zero for both is a true pair, since colour
                // 0 always lights to 0.
                CacheWord(s, 1) = CacheWord(s, 2) = 0;
            }
        }
        PolyVertex& v = w.slots[k];
        CornerPosition(v, s);
        v.ox = *Component(3, s, 0);
        v.oy = *Component(3, s, 1);
        v.oz = *Component(3, s, 2);
        const float normal[3] = {v.ox, v.oy, v.oz};
        CornerColourAndUv(v, s, PaletteColour(palette[k]), normal, flags, uv, k);
    }
    w.vertexCount = n;
    ClassifyPolygon();
}

void DrawSprite(const unsigned char* r) {
    const WorldObject* o = g_MeshContext.object;
    if (!o)
        return;
    PolygonWorkArray& w = g_PolygonWork;
    float centre[3], half[2], uv[8];
    uint32_t colour, slot;
    std::memcpy(centre, r + 8, 12);
    std::memcpy(half, r + 20, 8);
    std::memcpy(&colour, r + 28, 4);
    std::memcpy(&slot, r + 32, 4);
    std::memcpy(uv, r + 36, 32);
    w.polygonTexture = TextureOf(slot);
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = o->worldMatrix[i][0] * centre[0] + o->worldMatrix[i][1] * centre[1] +
               o->worldMatrix[i][2] * centre[2] + o->worldTranslation[i];
    // All four corners share the centre's depth, so one test accepts or drops the whole sprite.
    if (Bits(c[2]) < Bits(g_NearZ) || Bits(c[2]) > Bits(g_FarZ))
        return;
    const float rhw = 1.0f / c[2];
    const float dx[4] = {-half[0], half[0], -half[0], half[0]},
                dy[4] = {-half[1], -half[1], half[1], half[1]};
    // Corners are in strip order, while the record's coordinates run round the quad, so the last
    // two are swapped.
    const int pair[4] = {0, 1, 3, 2};
    bool inside = true;
    for (int k = 0; k < 4; ++k) {
        PolyVertex& v = w.slots[k];
        v.cx = c[0] + dx[k];
        v.cy = c[1] + dy[k];
        v.sz = c[2];
        v.rhw = rhw;
        v.sx = v.cx * g_ProjScaleX * rhw + g_ProjCentreX;
        v.sy = v.cy * g_ProjScaleY * rhw + g_ProjCentreY;
        v.tu = uv[2 * pair[k]];
        v.tv = uv[2 * pair[k] + 1];
        v.colour = colour;
        v.specular = 0xFF000000u;
        // Compared as unsigned, a negative coordinate exceeds any positive limit, so one test
        // covers both edges.
        inside = inside && std::bit_cast<uint32_t>(v.sx) <= std::bit_cast<uint32_t>(g_ClipMaxX) &&
                 std::bit_cast<uint32_t>(v.sy) <= std::bit_cast<uint32_t>(g_ClipMaxY);
    }
    w.vertexCount = 4;
    // Sprites skip ClassifyPolygon, so these are reset here.
    w.insideCount = 0;
    w.listCursor = 0;
    if (inside)
        DrawInsideStrip(4, w.stripList);
    else
        ClipPolygonStrip();
}

namespace {
void DrawNothing(const unsigned char*) {}
}  // namespace

// Kinds 4, 8 and 20 land on entries 1, 2 and 5. A point group, 120 / 4 = 30, lies outside the
// table and must not be dispatched through it.
const MeshPolygonHandler MeshPolygonHandlers[8] = {DrawNothing, DrawListPolygon, DrawSprite,  DrawNothing,
                                                   DrawNothing, DrawTreePolygon, DrawNothing, DrawNothing};
