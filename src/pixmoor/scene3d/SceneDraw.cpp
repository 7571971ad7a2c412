// dod_DrawScene: the active world's tree walked, placed, culled against the view volume,
// each visible object's level of detail handed to the polygon handlers; deferred objects
// after the depth-sorted polygons.
#include "pixmoor/device2d/core/CpuFeatures.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/scene3d/FloatMode.h"
#include "pixmoor/scene3d/Hierarchy.h"
#include "pixmoor/scene3d/MeshHandlers.h"
#include "pixmoor/scene3d/ObjectMemory.h"
#include "pixmoor/scene3d/PolygonPath.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"
#include "pixmoor/scene3d/Scene.h"
#include "pixmoor/scene3d/SceneBuffers.h"
#include "pixmoor/scene3d/Transform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// These two limits end the recursion through objects and tree nodes, and the walk of the light
// list, even if links form a loop.
constexpr int32_t kMaxDepth = 256;
constexpr int32_t kMaxLights = 4096;

bool g_drawing = false;
// Head of a list linked through deferredNext, filled during the traversal and drawn after the
// sorted polygons.
WorldObject* g_deferred = nullptr;

bool IsLive(const WorldObject* o) { return o && IsObjectHandle(o); }

void Rotate(const float (*m)[4], const float* p, float* out) {
    // Only the 3 x 3 part is used, so directions and offsets turn without moving. The output must
    // not overlap the input, which is read again for each row.
    for (int i = 0; i < 3; ++i)
        out[i] = m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2];
}

// The level whose distance is first not below the object's: its own pair, then the chain.
WorldObject* SelectLevel(WorldObject* o) {
    // Squared distances are compared, so no root is needed. For an object at 400, levels with
    // limits 100 and 900 give the second one; past the last limit the result is null and no mesh
    // is drawn. The limits have to rise along the chain, since the first match wins.
    const float distance = std::fabs(o->lodDistanceSq);
    // At most 64 levels are looked at, so a chain that loops still ends.
    int32_t left = 64;
    for (WorldObject* level = o; level && left-- > 0;) {
        if (std::fabs(level->maxDistanceSq) >= distance)
            return level;
        ZObject* next = level->nextLevel;
        level = next && IsZObjectHandle(next) ? RecordOfZObject(next) : nullptr;
    }
    return nullptr;
}

void LightForObject(const WorldObject* o) {
    const WorldObject* world = g_ActiveWorld;
    int32_t left = kMaxLights;
    for (LightRecord* l = g_LightList; l && left-- > 0; l = l->next) {
        if (l->kind != kLightPoint)
            continue;
        float v[3];
        // Takes the light into camera space and then makes it relative to the object's origin. The
        // results go into the shared light record, so they hold only until the next object is lit;
        // directional lights are skipped and keep the vector that RunPipeline gave them.
        Rotate(world->worldMatrix, l->vector, v);
        for (int i = 0; i < 3; ++i)
            v[i] += world->worldTranslation[i] - o->worldTranslation[i];
        // Scales the vector to length 255 and also serves as the falloff: strength 10 at distance
        // 20 gives k = 12.75 and an intensity of 127.
        const float k = 255.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i)
            l->toLight[i] = v[i] * k;
        const float s = std::trunc(l->strength) * k;
        l->intensity = s < 255.0f ? int32_t(s) : 255;
    }
}

// a . (b x c) of a list polygon's first three corners in camera space (the eye at the origin).
float FacingDeterminant(const unsigned char* r) {
    float a[3], b[3], c[3];
    for (int i = 0; i < 3; ++i) {
        // The corner indices sit in bytes 8, 10 and 12; the mask keeps each of them within a
        // 128-point group.
        const int32_t v = r[8 + 2 * i] & 127;
        float* out = i == 0 ? a : i == 1 ? b : c;
        for (int k = 0; k < 3; ++k)
            out[k] = MeshBlock(2)[(SoaOffsetTable[v] + 16 * k) / 4];
    }
    // The sign tells on which side of the triangle's plane the eye lies; a triangle seen edge-on
    // gives zero.
    return a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) +
           a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// Kind 101: each point group record brings the next 128-point section of the point and
// normal blocks. Each call gives the group's last point index, or -1 when there is none.
struct SectionGroups {
    const WorldObject* o;
    const unsigned char* points;
    const unsigned char* normals;
    int64_t pointBytes, normalBytes;
    int64_t section = 0;

    SectionGroups(const WorldObject* object, const WorldObject* level)
        : o(object), points(static_cast<const unsigned char*>(level->pointBlock)),
          normals(static_cast<const unsigned char*>(level->secondPointBlock)),
          pointBytes(points ? GeometryBlockSize(points) : 0),
          normalBytes(normals ? GeometryBlockSize(normals) : 0) {}

    const float* Section(const unsigned char* block, int64_t bytes) const {
        // A section is handed out only when it lies whole inside the block; a block cut short
        // gives null for the rest.
        return block && (section + 1) * kMeshBlockBytes <= bytes
                   ? reinterpret_cast<const float*>(block + section * kMeshBlockBytes)
                   : nullptr;
    }
    // Into blocks 2 and 1, the normals into block 3 when the record asks for them.
    int32_t Draw(const unsigned char* r) {
        const int32_t last = r[2] < kMeshGroupPoints ? r[2] : kMeshGroupPoints - 1;
        const float* s = Section(points, pointBytes);
        if (s) {
            TransformRoutines.group(o->worldMatrix, o->worldTranslation, s, last);
            // Normals are directions, so they are passed with no translation.
            if (const float* n = Section(normals, normalBytes); n && (r[3] & 1))
                TransformRoutines.groupNormals(o->worldMatrix, nullptr, n, last);
        }
        // The section advances even when nothing was transformed, so later groups still meet their
        // own points.
        ++section;
        return s ? last : -1;
    }
    // Into block 5, for the planar shadows.
    int32_t Shadow(const unsigned char* r) {
        const int32_t last = r[2] < kMeshGroupPoints ? r[2] : kMeshGroupPoints - 1;
        const float* s = Section(points, pointBytes);
        if (s)
            TransformRoutines.groupShadow(o->worldMatrix, o->worldTranslation, s, last);
        ++section;
        return s ? last : -1;
    }
};

// A node tree: each point group record takes the runs of the skinned point block up to the
// next group end, and its normals the same runs of the normal block.
struct SkinnedGroups {
    const unsigned char* points;
    const unsigned char* normals;
    int64_t pointBytes, normalBytes;
    // Points and normals have separate cursors, which move on from one group record to the next.
    int64_t at = 0, normalAt = 0;

    explicit SkinnedGroups(const WorldObject* level)
        : points(static_cast<const unsigned char*>(level->pointBlock)),
          normals(static_cast<const unsigned char*>(level->secondPointBlock)),
          pointBytes(points ? GeometryBlockSize(points) : 0),
          normalBytes(normals ? GeometryBlockSize(normals) : 0) {}

    // One group's runs from cursor on through the routine (none: passed over); the group's
    // last point index, or -1 when no run was taken. A run that does not fit ends the block.
    static int32_t Runs(const unsigned char* block, int64_t size, int64_t& cursor, SkinnedTransform routine) {
        int32_t first = 0;
        bool any = false;
        while (cursor + 16 <= size) {
            SkinnedRunHeader h;
            std::memcpy(&h, block + cursor, sizeof h);
            // The block end is tested before the cursor moves, so every later call stops on it
            // again. A group end is stepped over first, so the next call starts with the next
            // group.
            if (h.last == kSkinnedBlockEnd)
                break;
            cursor += 16;
            if (h.last < 0)
                break;
            // Points come in packs of four: a last index of 5 means six points, hence 5 / 4 + 1 =
            // 2 packs.
            const int64_t packs = int64_t(h.last / 4 + 1) * kSkinnedPackBytes;
            if (cursor + packs > size) {
                // Moving the cursor to the end makes every later call return -1 instead of reading
                // the rest as headers.
                cursor = size;
                break;
            }
            // Once the group is full, further runs are still stepped over so that the cursor
            // reaches the group's end.
            if (first < kMeshGroupPoints) {
                const auto* run = reinterpret_cast<const SkinnedRunHeader*>(block + cursor - 16);
                // The routine gets the run with its header and the group index of its first point.
                // That index moves on even when the routine declines the run, so later runs keep
                // their places.
                const bool taken = !routine || routine(run, first);
                any = any || taken;
                first = int32_t(std::min<int64_t>(kMeshGroupPoints, int64_t(first) + h.last + 1));
            }
            cursor += packs;
        }
        return any ? first - 1 : -1;
    }
    int32_t Draw(const unsigned char* r) {
        const int32_t last = Runs(points, pointBytes, at, TransformRoutines.skinned);
        // Normals that are not wanted are still passed over with a null routine; otherwise the
        // next group would read this group's normals.
        if (normals)
            Runs(normals, normalBytes, normalAt, (r[3] & 1) ? TransformRoutines.skinnedNormals : nullptr);
        return last;
    }
    int32_t Shadow(const unsigned char*) {
        return Runs(points, pointBytes, at, TransformRoutines.skinnedShadow);
    }
};

// The polygon list: point groups fill the mesh vertex buffer; list polygons are drawn when
// they face the camera, other kinds by their handler.
template <typename Groups> void DrawPolygonList(const WorldObject* level, Groups groups) {
    // The groups object arrives by value, so its cursors start afresh for each draw.
    const auto* list = static_cast<const unsigned char*>(level->polygons);
    if (!list || !level->pointBlock)
        return;
    const int64_t size = GeometryBlockSize(list);
    // Polygons are skipped until a group has been transformed, and again after one that failed,
    // because their indices would pick points left by another group.
    bool haveGroup = false;
    uint32_t at = 0;
    for (int32_t guard = 0; int64_t(at) + 8 <= size && guard < 1 << 20; ++guard) {
        const unsigned char* r = list + at;
        if (r[0] == kPointGroup) {
            haveGroup = groups.Draw(r) >= 0;
        } else if (haveGroup && r[0] < 32 && r[0] % 4 == 0) {
            if (r[0] == kPolygonList) {
                // Tests the sign bit, not the value, so a determinant of +0 is still drawn.
                if (!std::signbit(FacingDeterminant(r)))
                    DrawListPolygon(r);
            } else {
                // Kinds 0 to 28 in steps of four select the handlers 0 to 7.
                MeshPolygonHandlers[r[0] / 4](r);
            }
        }
        uint32_t next;
        std::memcpy(&next, r + 4, 4);
        // Offsets have to rise, so a next of 0 ends the list and a link backwards can't loop.
        if (next <= at)
            return;
        at = next;
    }
}

// Planar shadows: each group in camera space once, then for every enabled light its points
// moved along the light onto the plane and the group's polygons drawn in the override colour
// with the facing test reversed.
template <typename Groups> void DrawPlanarShadows(WorldObject* o, const WorldObject* level, Groups groups) {
    const ShadowPlane* shadowPlane = o->shadowPlane;
    const auto* list = static_cast<const unsigned char*>(level->polygons);
    if (!shadowPlane || !list || !level->pointBlock)
        return;
    const WorldObject* world = g_ActiveWorld;
    float plane[4], q[3];
    // The plane's normal only turns with the world, while its point also moves. Both end up in
    // camera space, where the group's points are.
    Rotate(world->worldMatrix, shadowPlane->normal, plane);
    Rotate(world->worldMatrix, shadowPlane->point, q);
    for (int i = 0; i < 3; ++i)
        q[i] += world->worldTranslation[i];
    // Completes n . x + d = 0 for the plane: a point q on it gives d = -(n . q).
    plane[3] = -(plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2]);
    const int64_t size = GeometryBlockSize(list);
    const uint32_t colour = o->overrideColour;
    for (uint32_t at = 0, guard = 0; int64_t(at) + 8 <= size && guard < 1u << 20; ++guard) {
        const unsigned char* group = list + at;
        uint32_t next;
        std::memcpy(&next, group + 4, 4);
        // A record that isn't a point group gives -1, so the light loop below doesn't run for it
        // and the outer loop just steps on.
        const int32_t last = group[0] == kPointGroup ? groups.Shadow(group) : -1;
        int32_t left = kMaxLights;
        for (const LightRecord* l = g_LightList; last >= 0 && l && left-- > 0; l = l->next) {
            // Bit 0 of the light's flags takes it out of the shadows.
            if (l->lightFlags & 1)
                continue;
            TransformRoutines.shadowProjection(plane, l->toLight, last);
            // A point light fades the shadow through its alpha: alpha 128 with intensity 127 gives
            // 16256 / 256, rounded down to 63. Other lights use the colour unchanged.
            OverrideColour =
                l->kind == kLightPoint
                    ? (colour & 0x00FFFFFFu) | ((((colour >> 24) * uint32_t(l->intensity)) >> 8) << 24)
                    : colour;
            // The polygons up to the next group.
            uint32_t pat = next;
            // The same polygons are walked again for each light, because the projected points
            // differ. The test of next against at keeps a last group from running over the list's
            // start.
            for (uint32_t g2 = 0; next > at && int64_t(pat) + 8 <= size && g2 < 1u << 20; ++g2) {
                const unsigned char* r = list + pat;
                if (r[0] == kPointGroup)
                    break;
                if (r[0] == kPolygonList && !(FacingDeterminant(r) > 0.0f))
                    DrawListPolygon(r);
                uint32_t after;
                std::memcpy(&after, r + 4, 4);
                if (after <= pat)
                    break;
                pat = after;
            }
        }
        // Puts the unfaded colour back, so that the last light's alpha doesn't carry over.
        OverrideColour = colour;
        if (next <= at)
            return;
        at = next;
    }
}

struct TreeWalk {
    // Nodes and their polygon records share this one block, and all offsets count from its start.
    const unsigned char* nodes;
    int64_t size;
    float eye[3];
    bool swap;
    bool cull;  // flag 0x20: large nodes are tested against the planes
    float cullRadius;
    float planes[6][4];  // the view volume in object space
};

// The six planes in object space: normals turned back by the transposed world matrix, the
// distance unchanged in meaning (n . T + d).
void ObjectSpacePlanes(const WorldObject* o, float (*out)[4]) {
    for (int k = 0; k < 6; ++k) {
        const float* p = g_FrustumPlanes[k];
        // From n . (M x + T) + d: the turned normal is the transpose of M times n, and the rest is
        // the constant n . T + d.
        for (int i = 0; i < 3; ++i)
            out[k][i] =
                o->worldMatrix[0][i] * p[0] + o->worldMatrix[1][i] * p[1] + o->worldMatrix[2][i] * p[2];
        out[k][3] = p[0] * o->worldTranslation[0] + p[1] * o->worldTranslation[1] +
                    p[2] * o->worldTranslation[2] + p[3];
    }
}

// Tree node: {first, second (offsets), plane a, b, c, d, sphere x, y, z, r, polygon list}.
void WalkTree(const TreeWalk& t, uint32_t at, int32_t depth) {
    // Offset 0 is the root at depth 0 and means no child at any deeper level.
    if (at == 0 && depth > 0)
        return;
    if (depth > kMaxDepth || int64_t(at) + 48 > t.size)
        return;
    const unsigned char* n = t.nodes + at;
    uint32_t first, second, polygons;
    float plane[4];
    std::memcpy(&first, n, 4);
    std::memcpy(&second, n + 4, 4);
    std::memcpy(plane, n + 8, 16);
    std::memcpy(&polygons, n + 40, 4);
    if (t.cull) {
        float sphere[4];
        std::memcpy(sphere, n + 24, 16);
        // Only spheres larger than cullRadius are tested; smaller ones are walked as they are. A
        // centre 5 outside a plane with radius 3 gives -2 and drops the whole subtree, so the
        // sphere must enclose the node's children too.
        if (sphere[3] > t.cullRadius)
            for (const float* p : t.planes)
                if (p[0] * sphere[0] + p[1] * sphere[1] + p[2] * sphere[2] + p[3] + sphere[3] < 0.0f)
                    return;
    }
    // Decides which side of the splitting plane the eye is on; an eye on the plane counts as in
    // front.
    const float s = t.eye[0] * plane[0] + t.eye[1] * plane[1] + t.eye[2] * plane[2] + plane[3];
    const bool front = s >= 0;
    // With the eye in front the order is the first child, this node's polygons, then the second
    // child; with the eye behind, the children change places. The swap flag reverses either order.
    uint32_t a = front ? first : second, b = front ? second : first;
    if (t.swap)
        std::swap(a, b);
    if (a)
        WalkTree(t, a, depth + 1);
    for (uint32_t p = polygons, guard = 0; p && int64_t(p) + 8 <= t.size && guard < 4096; ++guard) {
        const unsigned char* r = t.nodes + p;
        const bool twoSided = r[3] & 8;
        // For kinds below 8 the flag picks the side: clear draws only with the eye in front of the
        // plane, set only with the eye behind it. Kinds 8 to 15 are drawn from both sides. Adding
        // 16 moves the tree's kinds to handlers 4 to 7.
        if ((r[0] >= 8 || twoSided != front) && r[0] < 16)
            MeshPolygonHandlers[(r[0] + 16) / 4 & 7](r);
        uint32_t next;
        std::memcpy(&next, r + 4, 4);
        if (next <= p)
            break;
        p = next;
    }
    if (b)
        WalkTree(t, b, depth + 1);
}

// Declared ahead because the two functions call each other: a traversal draws objects, and a drawn
// object traverses its attachments.
void DrawObject(WorldObject* o);

void TraverseObjects(WorldObject* first, WorldObject* parent, int32_t depth) {
    if (depth > kMaxDepth)
        return;
    // A sibling chain can't be longer than the number of objects there are, so this count ends one
    // that loops.
    int32_t left = g_GlobalDODObjectList.GetCount();
    for (WorldObject* o = first; IsLive(o) && left-- > 0; o = o->nextSibling) {
        o->deferredNext = nullptr;
        // Runs before the matrices are made, so a position or rotation that the callback changes
        // counts in this draw.
        if (o->preDrawCallback)
            o->preDrawCallback(o);
        UpdateLocalMatrix(o);
        // Needs the local matrix just updated, and must come before the children are visited,
        // since they are placed under this object.
        PlaceUnderParent(o, parent);
        bool subtreeOut = false, ownOut = false;
        for (const float* p : g_FrustumPlanes) {
            // Both spheres share the object's origin as centre and differ only in radius. One is
            // outside as soon as it lies wholly beyond a single plane.
            const float d = p[0] * o->worldTranslation[0] + p[1] * o->worldTranslation[1] +
                            p[2] * o->worldTranslation[2] + p[3];
            subtreeOut = subtreeOut || std::signbit(d + o->subtreeRadius);
            ownOut = ownOut || std::signbit(d + o->ownRadius);
        }
        o->subtreeVisible = subtreeOut ? 0 : 0x80;
        o->ownVisible = ownOut ? 0 : 0x80;
        if (!ownOut) {
            const float* t = o->worldTranslation;
            // With the default scale of 6.25 an object 10 units away gets 100 x 6.25 = 625, which
            // SelectLevel compares with the levels' limits.
            o->lodDistanceSq = (t[0] * t[0] + t[1] * t[1] + t[2] * t[2]) * g_LodDistanceScale;
            if (o->flags & 0x800) {
                // Deferring holds back the object's own mesh and its attachments; its children are
                // still visited in this pass.
                o->deferredNext = g_deferred;
                g_deferred = o;
            } else {
                DrawObject(o);
            }
        }
        if (o->postDrawCallback)
            o->postDrawCallback(o);
        // Depends on the subtree's sphere alone: an object that is itself out of view can still
        // have visible children, while a subtree out of view is skipped whole.
        if (!subtreeOut && o->firstChild)
            TraverseObjects(o->firstChild, o, depth + 1);
    }
}

void DrawLevel(WorldObject* o, WorldObject* level) {
    // All state comes from the object, also when another record supplies the level; the level only
    // brings the geometry. The state has to be in place before the first polygon, because the
    // handlers receive just the polygon record.
    SetFogRenderMode(o->flags & 0x20000 ? 7 : 8);
    SetZWriteState(o->flags & 0x200 ? 12 : 11);
    // Bits 6 to 8 hold the depth-buffer mode: flags of 0x140 give mode 5.
    SetZBufferMode(int32_t((o->flags >> 6) & 7));
    g_SortFlags = (o->flags & 0x40000) ? 1 : 0;
    ObjectFlags = o->flags;
    OverrideColour = o->overrideColour;
    // Comes before the drawing because the planar shadows read the direction and intensity written
    // here.
    LightForObject(o);
    g_MeshContext =
        MeshDrawContext{o, static_cast<const unsigned char*>(level->pointBlock),
                        static_cast<const unsigned char*>(level->secondPointBlock), level->extraBlock};
    // Polygon trees cast no shadows.
    const bool shadows = (o->flags & 0x10000) != 0;
    if (level->kind == 102 && !shadows) {
        ResetTreeCache();
        const float savedFar = g_FarZ, savedInvFar = g_InvFarZ;
        // A limit shorter than the current far distance replaces it for this tree only. The view
        // volume's planes keep the original distance, and both globals are put back after the
        // walk.
        if (o->treeFarLimit > 0 && o->treeFarLimit < g_FarZ) {
            g_FarZ = o->treeFarLimit;
            g_InvFarZ = 1.0f / g_FarZ;
        }
        TreeWalk t{static_cast<const unsigned char*>(level->polygons),
                   0,
                   {},
                   (o->flags & 0x4000) != 0,
                   (o->flags & 0x20) != 0,
                   o->treeCullRadius,
                   {}};
        if (t.cull)
            ObjectSpacePlanes(o, t.planes);
        if (t.nodes) {
            t.size = GeometryBlockSize(t.nodes);
            // The camera in object space: -(M^T x T).
            for (int i = 0; i < 3; ++i)
                t.eye[i] = -(o->worldMatrix[0][i] * o->worldTranslation[0] +
                             o->worldMatrix[1][i] * o->worldTranslation[1] +
                             o->worldMatrix[2][i] * o->worldTranslation[2]);
            // The root lies at offset 0 of the block.
            WalkTree(t, 0, 0);
        }
        g_FarZ = savedFar;
        g_InvFarZ = savedInvFar;
    } else if (level->kind == 101) {
        if (shadows)
            DrawPlanarShadows(o, level, SectionGroups(o, level));
        else
            DrawPolygonList(level, SectionGroups(o, level));
    } else if (level->kind != 102 && level->rootNode && level->pointBlock) {
        TransformNodeTree(level->rootNode, o);
        if (shadows)
            DrawPlanarShadows(o, level, SkinnedGroups(level));
        else
            DrawPolygonList(level, SkinnedGroups(level));
    }
}

void DrawObject(WorldObject* o) {
    // Flag 0x10 or a distance limit of zero leaves out the object's own mesh, but its attachments
    // are still traversed below.
    if (!(o->flags & 0x10) && o->maxDistanceSq != 0.0f) {
        if (WorldObject* level = SelectLevel(o))
            DrawLevel(o, level);
    }
    TraverseObjects(o->firstAttachment, o, 1);
}

void RunPipeline(WorldObject* world) {
    PipelineFloatMode mode;
    g_PolygonWork.polygonTexture = -1;
    g_PolygonWork.boundTexture = -2;
    SplitAmbientColour();
    if (g_CpuFeatures & kCpuSSE)
        LoadSseProjectionConstants();
    ClearSortBuckets();
    g_deferred = nullptr;
    // The world's matrix must be ready before the lights are turned and the children placed.
    PlaceWorldRoot(world);
    int32_t left = kMaxLights;
    for (LightRecord* l = g_LightList; l && left-- > 0; l = l->next)
        if (l->kind == kLightDirectional)
            Rotate(world->worldMatrix, l->vector, l->toLight);
    TraverseObjects(world->firstChild, world, 0);
    DrawSortTable();
    // Pushed at the front, so drawn in the reverse of the traversal's order.
    int32_t count = g_GlobalDODObjectList.GetCount();
    for (WorldObject* o = g_deferred; o && count-- > 0;) {
        // Read before the draw, since a traversal clears deferredNext in each object it visits.
        WorldObject* next = o->deferredNext;
        DrawObject(o);
        o = next;
    }
    g_deferred = nullptr;
}

}  // namespace

DOD_API int32_t dod_DrawScene(SceneStatistics*) {
    // A draw callback that calls back in finds the scene busy.
    if (g_drawing)
        return 0;
    WorldObject* world = g_ActiveWorld;
    if (!world)
        return 0;
    SizeSceneBuffers();
    if (!world->firstChild)
        return 0;
    // Stays set through all callbacks and is cleared only at the end, so every path after this
    // point has to reach that line.
    g_drawing = true;
    const intptr_t source = dod_GetRenderSource(), dest = dod_GetRenderDest();
    dod_SetRenderSource(0);
    dod_SetRenderDest(-1);
    // Each switch returns its former state, which is handed back once the scene is done, whether
    // or not it could begin.
    const int32_t zWrite = dod_SetZWrite(1);
    const uint8_t zBuffer = dod_SetZBufferMode(0);
    const int32_t fog = dod_EnableFog(0);
    if (DeviceBeginScene()) {
        SetZBufferMode(0);
        SetZWriteState(11);
        RunPipeline(world);
        DeviceEndScene();
    }
    dod_EnableFog(fog);
    dod_SetRenderSource(source);
    dod_SetRenderDest(dest);
    dod_SetZWrite(zWrite);
    dod_SetZBufferMode(zBuffer);
    g_SortFlags = 0;
    ObjectFlags = 0;
    UpdatePolygonTransform();
    g_drawing = false;
    return 1;
}

DOD_API void dod_DrawSingleObject(WorldObject* object) {
    WorldObject* world = g_ActiveWorld;
    if (!world || !IsLive(object) || object == world)
        return;
    // Draws one object alone by turning the active world into a bare parent for it. Both records
    // are changed in place and then put back from these copies, which also undoes whatever the
    // draw wrote into them.
    const WorldObject savedWorld = *world, savedObject = *object;
    std::memset(world, 0, sizeof *world);
    world->kind = kKindWorld;
    // Without children, attachments or siblings the traversal reaches nothing but this object.
    object->firstChild = object->firstAttachment = nullptr;
    object->parent = object->nextSibling = object->prevSibling = nullptr;
    world->firstChild = object;
    object->parent = world;
    // Large radii let the object pass the view test unless its origin lies more than 10000 units
    // outside a plane.
    object->subtreeRadius = object->ownRadius = 10000.0f;
    for (RotationAngle& r : world->rotation) {
        r.cachedAngle = 1234.0f;
        // Sine 0 and cosine 1 mean no rotation, so the world adds no turn of its own.
        r.sine = 0.0f;
        r.cosine = 1.0f;
    }
    object->flags |= 0x8000;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            object->localMatrix[i][j] = CurrentMatrix[i * 3 + j];
        object->position[i] = EffectiveTranslation[i];
        object->pivot[i] = CurrentPivot[i];
    }
    std::memset(object->worldMatrix, 0, sizeof object->worldMatrix);
    object->worldMatrix[0][0] = object->worldMatrix[1][1] = object->worldMatrix[2][2] = 1.0f;
    // If a scene is already being drawn this returns at once with nothing drawn, and the records
    // are still restored.
    dod_DrawScene(nullptr);
    *world = savedWorld;
    *object = savedObject;
}
