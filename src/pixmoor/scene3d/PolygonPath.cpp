/*
 * Takes the corners in the work area from object space to a draw callback or the depth-sort
 * buckets. TransformPolygonVertices projects them, drops back faces and goes on through
 * SubmitPolygon to ClassifyPolygon, which draws a fully inside polygon as one strip and leaves the
 * rest to the clipper. Both outcomes meet in HandOn, which binds the texture and then either draws
 * or stores a copy. Stored polygons wait in linked lists, one per depth bucket, until
 * DrawSortTable walks them; ClearSortBuckets must run before the next set is collected. All stages
 * share g_PolygonWork, so one polygon is handled at a time.
 */
#include "pixmoor/scene3d/PolygonPath.h"

#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/scene3d/Transform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

PolygonWorkArray g_PolygonWork = [] {
    PolygonWorkArray w{};
    for (int32_t i = 0; i < kPolygonMaxCorners; ++i)
        w.stripList[i] = &w.slots[i];
    w.polygonTexture = -1;
    w.boundTexture = -1;
    return w;
}();

PolygonDrawFn DrawStripCallback = nullptr;
PolygonDrawFn DrawFanCallback = nullptr;
uint32_t ObjectFlags = 0;
uint32_t OverrideColour = 0;
uint32_t g_SortFlags = 0;
float g_SortScale = 1.0f;
int32_t g_SortBits = 0;
int32_t g_SortMask = 0;

namespace {

int32_t Bits(float f) { return std::bit_cast<int32_t>(f); }
uint32_t UBits(float f) { return std::bit_cast<uint32_t>(f); }

// The polygon buffer: records of a 16-byte head {kind, next, count, texture} and count
// vertices of 84 bytes. Links are byte offsets into the buffer, -1 for none.
struct SortedHead {
    uint32_t kind;  // 151 strip, 150 fan
    int32_t next;
    uint32_t count;
    int32_t texture;
};
static_assert(sizeof(SortedHead) == 16);
constexpr uint32_t kSortedStrip = 151;
constexpr uint32_t kSortedFan = 150;

int32_t* g_sortBuckets = nullptr;
unsigned char* g_sortBuffer = nullptr;
int32_t g_sortWrite = 0;  // write position
int32_t g_sortLimit = 0;  // no record starts at or after it
int32_t g_sortEnd = 0;    // the allocation's size
// The highest bucket index the table was allocated for; g_SortMask may be set lower but not above
// it.
int32_t g_sortMaskMade = 0;

void InsertSorted(uint32_t kind, int32_t count, PolyVertex* const* list) {
    // A record may start just below g_sortLimit and run past it, as the allocation goes on for
    // 1024 bytes: 12 vertices take 16 + 12 x 84 = 1024 and still fit. A longer one is dropped by
    // the next test if it would pass the end.
    if (!g_sortBuffer || g_sortWrite >= g_sortLimit)
        return;
    const int64_t size = int64_t(sizeof(SortedHead)) + int64_t(sizeof(PolyVertex)) * count;
    if (count <= 0 || g_sortWrite + size > g_sortEnd)
        return;
    const int32_t at = g_sortWrite;
    g_sortWrite += int32_t(size);
    auto* vertices = reinterpret_cast<PolyVertex*>(g_sortBuffer + at + sizeof(SortedHead));
    float sum = 0.0f;
    for (int32_t i = count - 1; i >= 0; --i) {
        // Only the first 32 bytes of each vertex are stored, so the draw callbacks can rely on no
        // later field of a sorted vertex.
        std::memcpy(&vertices[i], list[i], 32);
        sum += list[i]->sz;
    }
    // The key is the mean depth times the scale: depths 10, 20 and 30 with scale 2 give bucket 40,
    // if the table reaches that far.
    const int32_t bucket = SortBucketOf(sum / float(count) * g_SortScale);
    // The new record goes in front of the bucket's list, so within one bucket the polygon inserted
    // last is drawn first.
    const SortedHead head{kind, g_sortBuckets[bucket], uint32_t(count), g_PolygonWork.polygonTexture};
    std::memcpy(g_sortBuffer + at, &head, sizeof head);
    g_sortBuckets[bucket] = at;
}

void BindPolygonTexture(int32_t texture) {
    PolygonWorkArray& w = g_PolygonWork;
    if (texture != w.boundTexture) {
        w.boundTexture = texture;
        BindTextureHook(texture);
    }
}

}  // namespace

int32_t SortBucketOf(float key) {
    const float rounded = std::nearbyint(key);
    // Written as a negated test so that NaN also lands in bucket 0.
    if (!(rounded >= 0.0f))
        return 0;
    // Tested before the conversion, because turning a float beyond the int range into an int is
    // undefined.
    if (rounded > float(g_SortMask))
        return g_SortMask;
    return int32_t(rounded);
}

bool SetupSortBuffers(int32_t bucketBits, int32_t bufferBytes) {
    // The old buffers go first, so after a failed call there are none, whatever existed before.
    FreeSortBuffers();
    if (bucketBits < 0 || bucketBits > 20 || bufferBytes < 0 || bufferBytes > (1 << 30))
        return false;
    const int32_t buckets = 1 << bucketBits;
    g_sortBuckets = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * size_t(buckets)));
    g_sortBuffer = static_cast<unsigned char*>(std::malloc(size_t(bufferBytes) + 512));
    if (!g_sortBuckets || !g_sortBuffer) {
        FreeSortBuffers();
        return false;
    }
    g_SortBits = bucketBits;
    g_SortMask = g_sortMaskMade = buckets - 1;
    // For 65536 bytes the limit is 65024 and the end 66048. Below 512 bytes the limit is negative
    // and every insert is refused.
    g_sortLimit = bufferBytes - 512;
    g_sortEnd = bufferBytes + 512;
    ClearSortBuckets();
    return true;
}

void FreeSortBuffers() {
    std::free(g_sortBuckets);
    std::free(g_sortBuffer);
    g_sortBuckets = nullptr;
    g_sortBuffer = nullptr;
    g_SortBits = g_SortMask = g_sortMaskMade = 0;
    g_sortWrite = g_sortLimit = g_sortEnd = 0;
}

void UseSortBuffers(int32_t bucketBits, int32_t bufferBytes) {
    if (!g_sortBuckets)
        return;
    // g_sortEnd - 512 is the byte count given to SetupSortBuffers, so neither the mask nor the
    // limit can exceed what was allocated.
    g_SortMask = std::min((1 << std::clamp(bucketBits, 0, 20)) - 1, g_sortMaskMade);
    g_sortLimit = std::min(bufferBytes, g_sortEnd - 512) - 512;
    ClearSortBuckets();
}

bool HaveSortBuffers() { return g_sortBuckets != nullptr; }

void ClearSortBuckets() {
    if (!g_sortBuckets)
        return;
    // Heads above g_SortMask keep old values, so raising the mask calls for another clear, as
    // UseSortBuffers does.
    for (int32_t b = 0; b <= g_SortMask; ++b)
        g_sortBuckets[b] = -1;
    g_sortWrite = 0;
}

void TransformPolygonVertices() {
    PolygonWorkArray& w = g_PolygonWork;
    const int32_t n = w.transformCount;
    if (n < 3 || n > kPolygonMaxCorners)
        return;
    const PolygonTransformCopy& t = PolygonTransform;
    // The copy holds E and the matrix in reverse order: E.z first, then m8 .. m0.
    const float* m = t.matrix;
    const float* e = t.effective;
    for (int32_t i = 0; i < n; ++i) {
        PolyVertex& v = w.slots[i];
        const float x = m[8] * v.ox + m[7] * v.oy + m[6] * v.oz + e[2];
        const float y = m[5] * v.ox + m[4] * v.oy + m[3] * v.oz + e[1];
        const float z = m[2] * v.ox + m[1] * v.oy + m[0] * v.oz + e[0];
        v.sz = z;
        v.cy = y;
        v.cx = x;
        // A corner before the near plane keeps its old rhw, sx and sy. That is harmless because
        // ClassifyPolygon tests depth first and the clipper cuts at the near plane before it looks
        // at screen edges.
        if (!(Bits(z) < Bits(g_NearZ))) {
            v.rhw = 1.0f / z;
            v.sx = x * g_ProjScaleX * v.rhw + g_ProjCentreX;
            v.sy = y * g_ProjScaleY * v.rhw + g_ProjCentreY;
        }
    }
    // The determinant of the first three camera-space positions: a set sign bit (negative
    // or minus zero) is a back face.
    const PolyVertex& a = w.slots[0];
    const PolyVertex& b = w.slots[1];
    const PolyVertex& c = w.slots[2];
    // Corners (0,0,1), (1,0,1), (0,1,1) give +1 and are kept; swapping the last two gives -1 and
    // the polygon is dropped.
    const float d = a.cx * (b.cy * c.sz - b.sz * c.cy) + a.cy * (b.sz * c.cx - c.sz * b.cx) +
                    a.sz * (b.cx * c.cy - b.cy * c.cx);
    if (std::signbit(d))
        return;
    SubmitPolygon(n);
}

void SubmitPolygon(int32_t count) {
    PolygonWorkArray& w = g_PolygonWork;
    if (count < 3 || count > kPolygonMaxCorners)
        return;
    w.vertexCount = count;
    // With both values at -1, BindPolygonTexture sees no change and the hook is not called for
    // this polygon.
    w.polygonTexture = -1;
    w.boundTexture = -1;
    ClassifyPolygon();
}

void ClassifyPolygon() {
    PolygonWorkArray& w = g_PolygonWork;
    const int32_t n = w.vertexCount;
    if (n < 3 || n > kPolygonMaxCorners)
        return;
    w.insideCount = 0;
    w.listCursor = 0;
    for (int32_t i = 0; i < n; ++i) {
        const PolyVertex& v = w.slots[i];
        // The unsigned compare covers both screen edges at once: -1.0 has the pattern 0xBF800000,
        // which is above that of any positive limit. Depth is compared signed, so negative depths
        // fall below the near plane.
        const bool outside = Bits(v.sz) < Bits(g_NearZ) || Bits(v.sz) > Bits(g_FarZ) ||
                             UBits(v.sx) > UBits(g_ClipMaxX) || UBits(v.sy) > UBits(g_ClipMaxY);
        if (outside) {
            // insideCount now holds the length of the leading inside run, which the clipper uses:
            // with 6 corners and corner 4 the first outside, it draws a strip of 4 and clips the
            // remaining 2 triangles.
            ClipPolygonStrip();
            return;
        }
        ++w.insideCount;
    }
    DrawInsideStrip(n, w.stripList);
}

namespace {

// The polygon's texture bound when it changed, then into the buckets while sorting, else to
// the draw callback (none installed: the polygon is dropped).
void HandOn(uint32_t kind, PolygonDrawFn draw, int32_t count, PolyVertex* const* list) {
    BindPolygonTexture(g_PolygonWork.polygonTexture);
    if (g_SortFlags)
        InsertSorted(kind, count, list);
    else if (draw)
        draw(count, list);
}

}  // namespace

void DrawInsideStrip(int32_t count, PolyVertex* const* list) {
    HandOn(kSortedStrip, DrawStripCallback, count, list);
}

void DrawClippedFan(int32_t count, PolyVertex* const* list) {
    HandOn(kSortedFan, DrawFanCallback, count, list);
}

// Stores the strip whatever g_SortFlags says and without binding; the record takes the current
// polygonTexture.
void InsertSortedStrip(int32_t count, PolyVertex* const* list) { InsertSorted(kSortedStrip, count, list); }

void InsertSortedFan(int32_t count, PolyVertex* const* list) { InsertSorted(kSortedFan, count, list); }

void DrawSortTable() {
    if (!g_sortBuckets)
        return;
    PolygonWorkArray& w = g_PolygonWork;
    // Higher buckets hold greater depths, so counting down draws far to near. The lists are left
    // intact, and a second call would draw them again.
    for (int32_t b = g_SortMask; b >= 0; --b) {
        for (int32_t at = g_sortBuckets[b]; at >= 0;) {
            SortedHead head;
            std::memcpy(&head, g_sortBuffer + at, sizeof head);
            auto* vertices = reinterpret_cast<PolyVertex*>(g_sortBuffer + at + sizeof(SortedHead));
            BindPolygonTexture(head.texture);
            // Held to the size of sortList, which has 20 entries.
            const int32_t count =
                int32_t(head.count) < kPolygonMaxCorners ? int32_t(head.count) : kPolygonMaxCorners;
            for (int32_t i = 0; i < count; ++i)
                w.sortList[i] = &vertices[i];
            const PolygonDrawFn draw = head.kind == kSortedFan ? DrawFanCallback : DrawStripCallback;
            if (draw)
                draw(count, w.sortList);
            at = head.next;
        }
    }
}
