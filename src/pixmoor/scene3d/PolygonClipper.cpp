// The polygon clipper: each strip triangle is cut against the near and far planes in camera
// space, then the screen's left, right, top and bottom edges. The stages pass edges, not
// polygons: each stage takes one edge (A, B) and hands edges on to the next, the last appends
// each edge's start vertex to the fan. Every plane remembers its first cut of the triangle;
// at its second crossing it passes the closing edge along the plane between the two cuts.
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/scene3d/PolygonPath.h"

#include <bit>

namespace {

enum Plane { kNear, kFar, kLeft, kRight, kTop, kBottom, kPlaneCount };

struct PlaneRecord {
    int32_t parity = -1;
    PolyVertex* firstCut = nullptr;
};
PlaneRecord g_planes[kPlaneCount];

int32_t Bits(float f) { return std::bit_cast<int32_t>(f); }
uint32_t UBits(float f) { return std::bit_cast<uint32_t>(f); }

// Which side of a stage's two planes a vertex lies on: 0 inside, else the plane.
int32_t DepthSide(const PolyVertex* v) {
    if (Bits(v->sz) < Bits(g_NearZ))
        return kNear;
    if (Bits(v->sz) > Bits(g_FarZ))
        return kFar;
    return -1;
}

// A screen coordinate: beyond the low plane when its sign bit is set, beyond the high one
// when its bit pattern, read unsigned, exceeds the limit's.
template <float PolyVertex::*coordinate, const float* limit, int32_t low, int32_t high>
int32_t ScreenSide(const PolyVertex* v) {
    const uint32_t bits = UBits(v->*coordinate);
    if (bits & 0x80000000u)
        return low;
    if (bits > UBits(*limit))
        return high;
    return -1;
}

constexpr auto XSide = ScreenSide<&PolyVertex::sx, &g_ClipMaxX, kLeft, kRight>;
constexpr auto YSide = ScreenSide<&PolyVertex::sy, &g_ClipMaxY, kTop, kBottom>;

// The next scratch slot, counted down from the top of the work area.
PolyVertex* NewVertex() {
    PolygonWorkArray& w = g_PolygonWork;
    PolyVertex* v = &w.slots[w.newSlotCursor];
    if (w.newSlotCursor > kPolygonMaxCorners)
        --w.newSlotCursor;
    return v;
}

// Each channel becomes p + (q - p) x i / 256, rounded down, two channels at a time in one
// word. i comes from t x 255 made an integer by adding 2^23 and taking the low 8 bits of the
// sum's bit pattern, so the current rounding mode rounds it.
uint32_t BlendColour(uint32_t p, uint32_t q, float t) {
    const float scaled = t * 255.0f;
    const float sum = scaled + 8388608.0f;
    const int64_t i = int64_t(std::bit_cast<uint32_t>(sum) & 0xFF);
    auto pair = [i](uint32_t a, uint32_t b) {
        const int64_t pa = int64_t(a & 0x00FF00FFu), pb = int64_t(b & 0x00FF00FFu);
        return uint32_t(pa + (((pb - pa) * i) >> 8)) & 0x00FF00FFu;
    };
    return pair(p, q) | (pair(p >> 8, q >> 8) << 8);
}

// The vertex on the depth plane d between p (outside) and q; r is the plane's stored
// reciprocal.
PolyVertex* CutDepth(const PolyVertex* p, const PolyVertex* q, float d, float r) {
    PolyVertex* n = NewVertex();
    const float t = (d - p->sz) / (q->sz - p->sz);
    n->cx = p->cx + (q->cx - p->cx) * t;
    n->cy = p->cy + (q->cy - p->cy) * t;
    n->sx = n->cx * g_ProjScaleX * r + g_ProjCentreX;
    n->sy = n->cy * g_ProjScaleY * r + g_ProjCentreY;
    n->rhw = r;
    n->sz = d;
    n->tu = p->tu + (q->tu - p->tu) * t;
    n->tv = p->tv + (q->tv - p->tv) * t;
    n->colour = BlendColour(p->colour, q->colour, t);
    return n;
}

// The vertex on a screen plane c between p (beyond it) and q, linear in screen space; depth,
// texture and colour follow the perspective-correct parameter.
PolyVertex* CutScreen(const PolyVertex* p, const PolyVertex* q, float c, bool alongX) {
    PolyVertex* n = NewVertex();
    const float ps = alongX ? p->sx : p->sy, qs = alongX ? q->sx : q->sy;
    const float t = (c - ps) / (qs - ps);
    if (alongX) {
        n->sx = c;
        n->sy = p->sy + (q->sy - p->sy) * t;
    } else {
        n->sy = c;
        n->sx = p->sx + (q->sx - p->sx) * t;
    }
    n->rhw = p->rhw + (q->rhw - p->rhw) * t;
    const float u = t * q->rhw / n->rhw;
    n->sz = p->sz + (q->sz - p->sz) * u;
    n->tu = p->tu + (q->tu - p->tu) * u;
    n->tv = p->tv + (q->tv - p->tv) * u;
    n->colour = BlendColour(p->colour, q->colour, u);
    return n;
}

using EdgeStage = void (*)(PolyVertex* a, PolyVertex* b);

void EmitClippedVertex(PolyVertex* a, PolyVertex*) {
    PolygonWorkArray& w = g_PolygonWork;
    if (w.insideCount < kFanListSize)
        w.fanList[w.insideCount++] = a;
}

// A crossing of a plane by the cut n: at the first one n is remembered; at the second the
// closing edge along the plane goes on, from the first cut to n when entering, from n to
// the first cut when leaving.
void Cross(int32_t plane, PolyVertex* n, bool entering, EdgeStage next) {
    PlaneRecord& r = g_planes[plane];
    if (r.parity == -1)
        r.firstCut = n;
    else if (entering)
        next(r.firstCut, n);
    else
        next(n, r.firstCut);
    r.parity = -r.parity;
}

PolyVertex* CutAt(int32_t plane, const PolyVertex* p, const PolyVertex* q) {
    switch (plane) {
    case kNear: return CutDepth(p, q, g_NearZ, g_InvNearZ);
    case kFar: return CutDepth(p, q, g_FarZ, g_InvFarZ);
    case kLeft: return CutScreen(p, q, 0.0f, true);
    case kRight: return CutScreen(p, q, g_ClipMaxX, true);
    case kTop: return CutScreen(p, q, 0.0f, false);
    default: return CutScreen(p, q, g_ClipMaxY, false);
    }
}

// One stage over its pair of planes. lowPlane is the plane whose outside is tested by the
// sign (left, top) or by the near test; the pair's mixed case differs between the depth
// stage and the screen stages.
template <int32_t (*Side)(const PolyVertex*), EdgeStage Next, bool screen>
void ClipStage(PolyVertex* a, PolyVertex* b) {
    const int32_t sa = Side(a), sb = Side(b);
    if (sa < 0 && sb < 0) {
        Next(a, b);
        return;
    }
    if (sa < 0) {  // leaving
        PolyVertex* n = CutAt(sb, b, a);
        Next(a, n);
        Cross(sb, n, false, Next);
        return;
    }
    if (sa == sb)
        return;
    const bool highToLow = screen && sb >= 0 && (sa == kRight || sa == kBottom);
    if (highToLow) {
        // From beyond the high plane to beyond the low one: the low plane's cut is made from
        // b towards a, the edge up to it enters across the high plane, then the low plane's
        // leaving crossing follows.
        PolyVertex* n = CutAt(sb, b, a);
        ClipStage<Side, Next, screen>(a, n);
        Cross(sb, n, false, Next);
        return;
    }
    // Entering (b inside, or beyond the other plane of the pair).
    PolyVertex* n = CutAt(sa, a, b);
    Cross(sa, n, true, Next);
    ClipStage<Side, Next, screen>(n, b);
}

void ClipEdgeY(PolyVertex* a, PolyVertex* b) { ClipStage<YSide, EmitClippedVertex, true>(a, b); }
void ClipEdgeX(PolyVertex* a, PolyVertex* b) { ClipStage<XSide, ClipEdgeY, true>(a, b); }
void ClipEdgeDepth(PolyVertex* a, PolyVertex* b) { ClipStage<DepthSide, ClipEdgeX, false>(a, b); }

}  // namespace

void ClipPolygonStrip() {
    PolygonWorkArray& w = g_PolygonWork;
    const int32_t n = w.vertexCount;
    int32_t triangles = n - 2;
    if (w.insideCount >= 3) {
        DrawInsideStrip(w.insideCount, w.stripList);
        w.listCursor += w.insideCount - 2;
        triangles = n - w.insideCount;
    }
    for (int32_t k = 0; k < triangles; ++k) {
        w.insideCount = 0;
        w.newSlotCursor = kPolygonSlots - 1;
        for (PlaneRecord& r : g_planes)
            r = PlaneRecord{};
        PolyVertex* t0 = w.stripList[w.listCursor];
        PolyVertex* t1 = w.stripList[w.listCursor + 1];
        PolyVertex* t2 = w.stripList[w.listCursor + 2];
        ClipEdgeDepth(t0, t1);
        ClipEdgeDepth(t1, t2);
        ClipEdgeDepth(t2, t0);
        if (w.insideCount >= 3)
            DrawClippedFan(w.insideCount, w.fanList);
        ++w.listCursor;
    }
}
