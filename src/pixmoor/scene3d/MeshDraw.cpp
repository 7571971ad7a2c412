// Drawing a mesh: the block walk fills the draw state, the bounding box decides visibility and
// clipping, and each draw block either writes its vertices and triangles straight into the
// primitive batch or hands every triangle to the clipping polygon path.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/scene3d/Device3D.h"
#include "pixmoor/scene3d/Mesh.h"
#include "pixmoor/scene3d/PolygonPath.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"
#include "pixmoor/scene3d/RenderStateSetters.h"
#include "pixmoor/scene3d/Transform.h"
#include "pixmoor/scene3d/VertexRoutines.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Starts as culled, so draw blocks are turned away until a box block has been classified.
uint32_t GeometryClipFlags = kGeometryCulled;
// Totals over all meshes since the last reset; litVertices is counted on the direct path.
MeshStatistics g_MeshStatistics;
uint32_t MeshPalette[256];

namespace {

// Vertices are shaded in pieces of at most this many; the direct path also calls the fog step
// after each piece.
constexpr int32_t kChunk = 32;

// Goes through memcpy because packed mesh data is not guaranteed to be aligned for a float load.
float LoadF(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

// A projected coordinate rounded to the nearest integer, NaN as 0; far enough out that every
// comparison with a screen or guard-band limit still comes out the same.
int64_t RoundScreen(float v) {
    const float r = std::nearbyint(v);
    // Must come before the conversion: clamp lets a NaN through, and converting one to an integer
    // is undefined.
    if (std::isnan(r))
        return 0;
    // The limits fit easily in 64 bits, so infinities and huge values from depths close to 0
    // convert with a defined result.
    return int64_t(std::clamp(r, -1.0e12f, 1.0e12f));
}

// The draw state resolved: strides, counts and the element each array starts at.
struct MeshArrays {
    // Derived from the position block alone; the other per-vertex arrays are then checked against
    // it.
    int32_t n = 0;
    const uint8_t* positions = nullptr;
    int32_t positionStride = 0;
    float scale = 1.0f;  // 16-bit positions
    int32_t normalStride = 0;
    int32_t texStride = 0;
    // Stays 0 for one constant colour, so the cursor keeps pointing at that single entry.
    int32_t colourStride = 0;
    int32_t groupCount = 0;
};

// The product is taken in 64 bits so it cannot wrap. A null array is refused even when n is 0.
bool Covers(const uint8_t* data, uint32_t bytes, int32_t n, int32_t stride) {
    return data && uint64_t(bytes) >= uint64_t(n) * uint64_t(stride);
}

// The formats must be known, every array must hold n elements, the groups' triangles must lie
// in the index list and name vertices below n; otherwise nothing is drawn.
bool ResolveMeshState(const MeshDrawState& s, MeshArrays& a) {
    // The element count is the block size divided by the record size, rounded down, so odd
    // trailing bytes are ignored.
    switch (s.positionFormat) {
    case 1: a.positionStride = 36, a.n = int32_t(s.positionBytes / 36), a.positions = s.positions; break;
    case 2: a.positionStride = 12, a.n = int32_t(s.positionBytes / 12), a.positions = s.positions; break;
    case 3:
        if (s.positionBytes < 4)
            return false;
        a.positionStride = 6;
        // The leading scale is included in the division but is smaller than one record, so it adds
        // no vertex: ten vertices take 4 + 60 = 64 bytes, and 64 / 6 is 10. The Covers test below
        // refuses sizes where it would, such as 12 bytes, which give 2 vertices but hold only 8
        // bytes after the scale.
        a.n = int32_t(s.positionBytes / 6);
        a.scale = LoadF(s.positions);
        a.positions = s.positions + 4;
        if (!Covers(a.positions, s.positionBytes - 4, a.n, 6))
            return false;
        break;
    default: return false;
    }
    // Beyond this limit the byte-sized indices could not name every vertex, and the fixed arrays
    // of both draw paths would overflow.
    if (a.n > kMeshMaxVertices)
        return false;
    static constexpr int32_t kNormalStrides[4] = {0, 12, 1, 3};
    // Normals are required even if no light turns out to be active, since the number of lights is
    // known only later.
    if (s.normalFormat < 1 || s.normalFormat > 3)
        return false;
    a.normalStride = kNormalStrides[s.normalFormat];
    if (!Covers(s.normals, s.normalBytes, a.n, a.normalStride))
        return false;
    // Indexed by mode. Modes 4 to 6 hold normals instead of coordinates, hence 12 bytes for
    // floats, 3 for signed bytes and 1 for a table index.
    static constexpr int32_t kTexStrides[7] = {0, 8, 4, 2, 12, 3, 1};
    if (s.texCoordMode > 6)
        return false;
    a.texStride = kTexStrides[s.texCoordMode];
    if (s.texCoordMode != 0 && !Covers(s.texCoords, s.texCoordBytes, a.n, a.texStride))
        return false;
    switch (s.colourMode) {
    case 1: a.colourStride = 4; break;
    case 2: a.colourStride = 1; break;
    case 3: a.colourStride = 0; break;
    default: return false;
    }
    // A constant colour needs one 4-byte entry whatever n is, so it is checked apart from its
    // stride of 0.
    if (!Covers(s.colours, s.colourBytes, s.colourMode == 3 ? 1 : a.n,
                s.colourMode == 3 ? 4 : a.colourStride))
        return false;
    if (!s.hasIndices || !s.hasGroups || !s.indices || !s.groups)
        return false;
    // A group is two bytes: the texture slot, then the triangle count, so no group has more than
    // 255 triangles.
    a.groupCount = int32_t(s.groupBytes / 2);
    uint64_t triangles = 0;
    for (int32_t g = 0; g < a.groupCount; ++g)
        triangles += s.groups[2 * g + 1];
    // Each triangle takes three index bytes; groups of 10 and 20 triangles need at least 90.
    if (3 * triangles > s.indexBytes)
        return false;
    // Both draw paths index their vertex arrays without further checks and rely on this loop.
    for (uint64_t i = 0; i < 3 * triangles; ++i)
        if (s.indices[i] >= a.n)
            return false;
    return true;
}

// The group's texture: its slot of the texture list; 0 without a list or past its end.
int32_t GroupTexture(const MeshDrawState& s, uint8_t slot) {
    // Slots are bounded by the count from the mesh's texture block, also when the caller supplied
    // the list.
    return s.textures && slot < s.textureCount ? int32_t(s.textures[slot]) : 0;
}

// Texture coordinates, colours and lighting of count vertices from the cursors, which advance.
struct VertexCursors {
    const uint8_t* tex;
    const uint8_t* colour;
    const uint8_t* normal;
};

// Moves the cursors by the same distance Shade would, so texture coordinates, colours and normals
// stay in step with the vertex number.
void Skip(const MeshArrays& a, VertexCursors& c, int32_t count) {
    c.tex += std::ptrdiff_t(count) * a.texStride;
    c.colour += std::ptrdiff_t(count) * a.colourStride;
    c.normal += std::ptrdiff_t(count) * a.normalStride;
}

// Colours are written before lighting, because the lighting routines work on vertices that already
// hold their colour.
void Shade(const MeshDrawState& s, const MeshArrays& a, VertexCursors& c, BatchVertex* d, int32_t count,
           bool lit) {
    switch (s.texCoordMode) {
    case 1: CopyTexCoords(d, c.tex, count); break;
    case 2: TexCoordsFromShorts(d, c.tex, count); break;
    case 3: TexCoordsFromBytes(d, c.tex, count); break;
    case 4: EnvTexCoordsFromFloatNormals(d, c.tex, 12, count); break;
    case 5: EnvTexCoordsFromByteNormals(d, c.tex, count); break;
    case 6: EnvTexCoordsFromNormalIndices(d, c.tex, count); break;
    default:
        for (int32_t i = 0; i < count; ++i)
            d[i].tu = d[i].tv = 0.0f;
        break;
    }
    switch (s.colourMode) {
    case 1: CopyVertexColours(d, c.colour, 4, count); break;
    case 2: PaletteVertexColours(d, c.colour, s.palette, count); break;
    default: {
        uint32_t colour;
        std::memcpy(&colour, c.colour, 4);
        SetConstantVertexColour(d, colour, count);
        break;
    }
    }
    // Without a directional light the ambient colour alone colours the vertices.
    if (!lit) {
        ApplyAmbientLight(d, count);
        // The ambient step reads no normals, so this cursor is moved by hand to stay level with
        // the others.
        c.normal += std::ptrdiff_t(count) * a.normalStride;
        return;
    }
    switch (s.normalFormat) {
    case 1: LightFloatNormals(d, c.normal, 12, count); break;
    case 2: LightNormalIndices(d, c.normal, 1, count); break;
    default: LightByteNormals(d, c.normal, 3, count); break;
    }
}

// Commits a group's indices and records its run as two bytes. The triangle count fits in one byte
// because the group's own count came from one.
void AppendRun(PrimitiveBatch* b, int32_t kept) {
    b->indexCount += 3 * kept;
    b->runs[b->runCount++] = 3;
    b->runs[b->runCount++] = uint8_t(kept);
}

// Relies on DrawMeshBatch having checked that a batch exists and made room in it. Positions are
// projected first, because culling compares screen positions; only then is it known which vertices
// need shading.
int32_t DrawDirect(const MeshDrawState& s, const MeshArrays& a, bool lit) {
    PrimitiveBatch* b = CurrentBatch;
    const int32_t base = b->vertexCount;
    BatchVertex* first = b->vertexArray + base;
    uint8_t used[kMeshMaxVertices];
    // Without culling every vertex counts as used and is shaded; with it, the kept triangles mark
    // theirs below.
    std::memset(used, CullingEnabled ? 0 : 1, sizeof used);
    const uint8_t* cursor = a.positions;
    if (s.positionFormat == 3)
        ProjectShortVertices(first, 32, cursor, 6, a.scale, a.n);
    else
        ProjectVertices(first, 32, cursor, a.positionStride, a.n);

    const uint8_t* index = s.indices;
    for (int32_t g = 0; g < a.groupCount; ++g) {
        BindTextureHook(GroupTexture(s, s.groups[2 * g]));
        const int32_t count = s.groups[2 * g + 1];
        // The count moves only in AppendRun, so the group's indices are written ahead of it and a
        // group with nothing kept leaves the batch's counts unchanged.
        uint16_t* out = b->indices + b->indexCount;
        int32_t kept = 0;
        for (int32_t t = 0; t < count; ++t) {
            const uint8_t* tri = index + 3 * t;
            if (CullingEnabled) {
                if (!FacesScreen(first[tri[0]], first[tri[1]], first[tri[2]]))
                    continue;
                used[tri[0]] = used[tri[1]] = used[tri[2]] = 1;
            }
            // Mesh indices start at 0 for each mesh, batch indices at the start of the batch: with
            // base 100, triangle 0, 1, 2 becomes 100, 101, 102.
            for (int k = 0; k < 3; ++k)
                *out++ = uint16_t(base + tri[k]);
            ++kept;
        }
        if (kept > 0)
            AppendRun(b, kept);
        // Steps over the dropped triangles as well, to reach the next group's first index.
        index += 3 * count;
    }

    // Vertices no kept triangle uses are stepped over, in runs, without colouring or lighting.
    VertexCursors c{s.texCoords, s.colours, s.normals};
    for (int32_t chunk = 0; chunk < a.n; chunk += kChunk) {
        const int32_t end = std::min(a.n, chunk + kChunk);
        for (int32_t v = chunk; v < end;) {
            int32_t run = 1;
            // Groups neighbours with the same mark, within the chunk: marks 1 1 0 0 0 1 give runs
            // of 2, 3 and 1.
            while (v + run < end && used[v + run] == used[v])
                ++run;
            if (used[v]) {
                Shade(s, a, c, first + v, run, lit);
                g_MeshStatistics.litVertices += uint32_t(run);
            } else {
                Skip(a, c, run);
            }
            // Skipped vertices still take their place in the batch, because the indices written
            // above count them.
            b->writePointer += run;
            b->vertexCount += run;
            v += run;
        }
        FogNewBatchVertices();
    }
    return 0;
}

// Colours and lights each vertex once in model space, then feeds the triangles one by one to the
// polygon path, which transforms them itself. Nothing is projected here, and the local copy leaves
// the batch's vertex array alone.
int32_t DrawClipped(const MeshDrawState& s, const MeshArrays& a, bool lit) {
    BatchVertex local[kMeshMaxVertices];
    const uint8_t* cursor = a.positions;
    VertexCursors c{s.texCoords, s.colours, s.normals};
    for (int32_t chunk = 0; chunk < a.n; chunk += kChunk) {
        const int32_t count = std::min(kChunk, a.n - chunk);
        if (s.positionFormat == 3)
            ScaleShortPositions(local + chunk, 32, cursor, 6, a.scale, count);
        else
            CopyModelPositions(local + chunk, 32, cursor, a.positionStride, count);
        Shade(s, a, c, local + chunk, count, lit);
    }
    const uint8_t* index = s.indices;
    for (int32_t g = 0; g < a.groupCount; ++g) {
        BindTextureHook(GroupTexture(s, s.groups[2 * g]));
        const int32_t count = s.groups[2 * g + 1];
        for (int32_t t = 0; t < count; ++t, index += 3) {
            for (int k = 0; k < 3; ++k) {
                const BatchVertex& v = local[index[k]];
                PolyVertex& w = g_PolygonWork.slots[k];
                w.colour = v.colour;
                w.specular = 0xFF000000u;
                w.tu = v.tu;
                w.tv = v.tv;
                // In this path sx, sy and sz of the local vertices hold model coordinates, not
                // screen positions.
                w.ox = v.sx;
                w.oy = v.sy;
                w.oz = v.sz;
            }
            // The work area is shared with the other polygon callers, so the count is set for each
            // triangle.
            g_PolygonWork.transformCount = 3;
            TransformPolygonVertices();
        }
    }
    return 0;
}

// A corner in camera space.
void CameraCorner(const float* p, float* out) {
    // The nine matrix entries are used row by row, and the translation is added after the
    // rotation.
    const float* m = CurrentMatrix;
    const float* e = EffectiveTranslation;
    out[0] = m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + e[0];
    out[1] = m[3] * p[0] + m[4] * p[1] + m[5] * p[2] + e[1];
    out[2] = m[6] * p[0] + m[7] * p[1] + m[8] * p[2] + e[2];
}

}  // namespace

uint32_t ClassifyBoundingBox(const float* origin, const float* extent) {
    float corners[8][3];
    for (int k = 0; k < 8; ++k) {
        // Each bit of k adds one extent: corner 5 (binary 101) takes the x and z extents but not
        // y.
        const float p[3] = {origin[0] + ((k & 1) ? extent[0] : 0.0f),
                            origin[1] + ((k & 2) ? extent[1] : 0.0f),
                            origin[2] + ((k & 4) ? extent[2] : 0.0f)};
        CameraCorner(p, corners[k]);
    }
    const GuardBand& guard = g_GuardBand;
    // flags gathers what is true of some corner, common what is true of all eight.
    uint32_t flags = 0, common = 0xFFFFFFFFu;
    for (const float* c : corners) {
        uint32_t code = 0;
        // Corners outside the depth range get just that code and are not projected, so the
        // division below sees only depths between near and far.
        if (c[2] < g_NearZ) {
            code = 0x2;
        } else if (c[2] > g_FarZ) {
            code = 0x1;
        } else {
            const float r = 1.0f / c[2];
            const int64_t sx = RoundScreen(c[0] * g_ProjScaleX * r + g_ProjCentreX);
            const int64_t sy = RoundScreen(c[1] * g_ProjScaleY * r + g_ProjCentreY);
            // The low bit means off the screen, the second bit also past the guard band. With
            // guard.left -1000, sx -50 gives 0x4, which needs no clipping, while sx -1000 gives
            // 0x44, whose 0x40 is in kNeedsClipping.
            if (sx <= 0)
                code |= sx < int64_t(guard.left) + 1 ? 0x44 : 0x4;
            else if (sx > g_ScreenW - 1)
                code |= sx > int64_t(guard.right) - 1 ? 0x88 : 0x8;
            if (sy <= 0)
                code |= sy < int64_t(guard.top) + 1 ? 0x110 : 0x10;
            else if (sy > g_ScreenH - 1)
                code |= sy > int64_t(guard.bottom) - 1 ? 0x220 : 0x20;
        }
        flags |= code;
        common &= code;
    }
    // A bit shared by all eight corners puts the whole box outside one limit. Corners that are out
    // on different sides share none, and the box may still cross the view.
    if (common != 0)
        return kGeometryCulled;
    // With all depths in range every corner was projected, so the side codes are complete.
    if (!(flags & 0x3))
        return flags;
    // Corners before the near plane have no screen position: test all eight against the four
    // side planes through the eye, the sense reversed behind the eye.
    const float w = float(g_ScreenW), h = float(g_ScreenH);
    uint32_t side = 0xFF;
    for (const float* c : corners) {
        const float x = c[0], y = c[1], z = c[2];
        // This is the screen x multiplied by z, so its sign places the point against the left edge
        // without a division; the next three do the same for the other edges.
        const float l = g_ProjScaleX * x + g_ProjCentreX * z;
        const float r = w * z - g_ProjScaleX * x - g_ProjCentreX * z;
        const float t = g_ProjScaleY * y + g_ProjCentreY * z;
        const float b = h * z - g_ProjScaleY * y - g_ProjCentreY * z;
        uint32_t code = 0;
        if (!(z < 0.0f)) {
            code |= (l < 0 ? 0x4 : 0) | (r < 0 ? 0x8 : 0) | (t < 0 ? 0x10 : 0) | (b < 0 ? 0x20 : 0);
        } else {
            code |= (l >= 0 ? 0x8 : 0) | (r >= 0 ? 0x4 : 0) | (t >= 0 ? 0x20 : 0) | (b >= 0 ? 0x10 : 0);
        }
        // Keeps the sides shared by all corners so far; once none is left the box cannot be ruled
        // out and the rest need no test.
        side &= code;
        if (side == 0)
            return flags;
    }
    return kGeometryCulled;
}

int32_t DrawMeshBatch(MeshDrawState& s) {
    if (s.sizeTag != kMeshStateTag)
        return -3;
    // Has to precede the clipping test, since the culled value has all bits set and would pass for
    // a box that needs clipping. It also spares culled meshes the array checks.
    if (GeometryClipFlags == kGeometryCulled) {
        ++g_MeshStatistics.culled;
        return -4;
    }
    const bool clipping = (GeometryClipFlags & kNeedsClipping) != 0;
    MeshArrays a;
    if (!ResolveMeshState(s, a))
        return -3;
    // The direct path writes into the batch, which exists only with a device.
    if (!clipping && !CurrentBatch)
        return -3;
    if (PrimitiveBatch* b = CurrentBatch) {
        // Makes room before anything is written. Every index byte can become one batch index, and
        // the run reserve is two and a half times the group bytes, so two groups (4 bytes) ask for
        // 10. The wider types keep the sums from overflowing.
        if (b->vertexCount + a.n >= kBatchVertices ||
            b->indexCount + int64_t(s.indexBytes) >= kBatchIndices ||
            b->runCount + int64_t(s.groupBytes) * 5 / 2 >= kBatchRunBytes)
            FlushPrimitiveBatch();
        FogNewBatchVertices();
    }
    ++g_MeshStatistics.drawn;
    // Done once per draw; the result chooses between full lighting and ambient alone for all its
    // vertices.
    const bool lit = PrepareVertexLights() > 0;
    return clipping ? DrawClipped(s, a, lit) : DrawDirect(s, a, lit);
}

// The state keeps pointers into the mesh image, so the image must stay loaded while it is in use.
// Settings persist after a draw block, so a later one need only replace what differs.
void ApplyMeshBlock(MeshDrawState& s, const MeshBlock& b, const uint32_t* textures) {
    auto positions = [&](uint8_t format) {
        s.positionFormat = format;
        s.positionBytes = b.size;
        s.positions = b.data;
    };
    auto normals = [&](uint8_t format) {
        s.normalFormat = format;
        s.normals = b.data;
        s.normalBytes = b.size;
    };
    auto texCoords = [&](uint8_t mode) {
        s.texCoordMode = mode;
        s.texCoords = b.data;
        s.texCoordBytes = b.size;
    };
    auto colours = [&](uint8_t mode) {
        s.colourMode = mode;
        s.colours = b.data;
        s.colourBytes = b.size;
    };
    switch (b.kind) {
    case kMeshPositions36: positions(1); break;
    case kMeshPositions: positions(2); break;
    case kMeshShortPositions: positions(3); break;
    case kMeshNormals: normals(1); break;
    case kMeshNormalIndices: normals(2); break;
    case kMeshByteNormals: normals(3); break;
    case kMeshTexCoords: texCoords(1); break;
    case kMeshShortTexCoords: texCoords(2); break;
    case kMeshByteTexCoords: texCoords(3); break;
    case kMeshEnvFloatNormals: texCoords(4); break;
    case kMeshEnvByteNormals: texCoords(5); break;
    case kMeshEnvNormalIndices: texCoords(6); break;
    case kMeshNoTexCoords:
        s.texCoordMode = 0;
        s.texCoords = nullptr;
        s.texCoordBytes = 0;
        break;
    case kMeshColours: colours(1); break;
    case kMeshPaletteColours: colours(2); break;
    case kMeshConstantColour: colours(3); break;
    case kMeshIndices:
        s.hasIndices = 1;
        s.indexBytes = b.size;
        s.indices = b.data;
        break;
    case kMeshGroups:
        s.hasGroups = 1;
        s.groupBytes = b.size;
        s.groups = b.data;
        break;
    case kMeshTextures:
        // The count comes from the mesh's block even when the caller's list is used, so that list
        // needs at least as many entries. Without a texture block neither list is set and the
        // groups get texture 0.
        s.textures = textures ? textures : reinterpret_cast<const uint32_t*>(b.data);
        s.textureCount = b.size / 4;
        break;
    case kMeshPalette: {
        // A count below 1 leaves the palette as it was; above 256 (or beyond the block) the
        // entries that fit are taken.
        int32_t count = 0;
        if (b.size >= 4)
            std::memcpy(&count, b.data, 4);
        // The smallest of the stated count, the table size and the entries present: a count of 300
        // in a block of 164 bytes gives min(300, 256, 40) = 40.
        count = std::min({count, 256, int32_t((b.size - std::min<uint32_t>(b.size, 4)) / 4)});
        if (count < 1)
            break;
        std::memcpy(MeshPalette, b.data + 4, size_t(count) * 4);
        // Repeats the last entry to the end, so that a colour byte past the count does not pick up
        // an earlier mesh's palette.
        std::fill(MeshPalette + count, MeshPalette + 256, MeshPalette[count - 1]);
        s.palette = MeshPalette;
        break;
    }
    case kMeshBox:
        // The first three floats are the origin, the next three the extents. A shorter block
        // leaves the previous result standing.
        if (b.size >= 24) {
            float box[6];
            std::memcpy(box, b.data, sizeof box);
            GeometryClipFlags = ClassifyBoundingBox(box, box + 3);
        }
        break;
    case kMeshCone:
        // Can only cull, not bring a mesh back. A later box block overwrites the result, so the
        // cone has to follow its box.
        if (GeometryClipFlags != kGeometryCulled && b.size >= 16) {
            float cone[4];
            std::memcpy(cone, b.data, sizeof cone);
            const float* m = CurrentMatrix;
            // The right side is the z part of the rotated direction; the translation plays no
            // role. With direction 0, 0, 1 and limit 0.5, an m[8] of 0.8 culls the mesh and 0.3
            // keeps it.
            if (cone[3] <= cone[0] * m[6] + cone[1] * m[7] + cone[2] * m[8])
                GeometryClipFlags = kGeometryCulled;
        }
        break;
    // The result is dropped, so a refused or culled draw does not stop the blocks after it.
    case kMeshDraw: DrawMeshBatch(s); break;
    default: break;
    }
}

DOD_API void dod_DrawQuorlMesh(QuorlMesh* mesh, const uint32_t* textures) {
    if (!mesh)
        return;
    // A fresh state and the culled flag keep the previous mesh's arrays and box from applying to
    // this one.
    MeshDrawState state;
    GeometryClipFlags = kGeometryCulled;
    WalkMeshBlocks(MeshImageBytes(mesh), MeshImageLength(mesh), [&](const MeshBlock& b) {
        ApplyMeshBlock(state, b, textures);
        // Continues through all blocks to the end marker, as one mesh may hold several draw
        // blocks.
        return true;
    });
}

DOD_API int32_t dod_DrawMesh(void*) { return -3; }

void ForgetBatchVertexBuffer() { BatchBase = -1; }

// The counters otherwise keep adding up from mesh to mesh.
void ResetMeshStatistics() { g_MeshStatistics = MeshStatistics{}; }
