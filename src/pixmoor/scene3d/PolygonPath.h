#pragma once
// The polygon path: a convex polygon of 3 to 20 corners in strip order in the work area is
// transformed, projected, tested for facing, classified against the view volume and the
// screen, and handed on as one strip, as clipped fans, or into the depth-sort buckets.
#include "pixmoor/scene3d/PolygonTypes.h"

#include <cstdint>

constexpr int32_t kPolygonMaxCorners = 20;
// 20 corners and 12 scratch slots for the clipper above them: the clipper takes new vertices
// from the top slot downwards, so it never overwrites a corner a later triangle needs.
constexpr int32_t kPolygonSlots = 32;
constexpr int32_t kFanListSize = 28;

struct PolygonWorkArray {
    PolyVertex slots[kPolygonSlots];
    int32_t transformCount;
    int32_t vertexCount;
    PolyVertex* stripList[kPolygonMaxCorners];  // entry i is slot i
    int32_t listCursor;                         // index in stripList of the current triangle
    int32_t insideCount;
    int32_t polygonTexture;
    int32_t boundTexture;
    int32_t newSlotCursor;
    PolyVertex* fanList[kFanListSize];
    PolyVertex* sortList[kPolygonMaxCorners];
};
extern PolygonWorkArray g_PolygonWork;

extern PolygonDrawFn DrawStripCallback;
extern PolygonDrawFn DrawFanCallback;

// The per-object values the scene drawing sets while it draws an object.
extern uint32_t ObjectFlags;
extern uint32_t OverrideColour;

// Depth sorting: while g_SortFlags is set, polygons go into the buckets and DrawSortTable
// draws them far to near.
extern uint32_t g_SortFlags;
extern float g_SortScale;
extern int32_t g_SortBits;
extern int32_t g_SortMask;

// Makes the bucket table (1 << bucketBits heads) and the polygon buffer (bufferBytes, of
// which up to 512 bytes before its end are usable) afresh; false when they cannot be made.
bool SetupSortBuffers(int32_t bucketBits, int32_t bufferBytes);
void FreeSortBuffers();
// Uses the first 1 << bucketBits heads and bufferBytes of the buffers made (no more than was
// made), and empties them.
void UseSortBuffers(int32_t bucketBits, int32_t bufferBytes);
bool HaveSortBuffers();
// Empties every bucket and the polygon buffer.
void ClearSortBuckets();

void TransformPolygonVertices();
void SubmitPolygon(int32_t count);
void ClassifyPolygon();
void DrawInsideStrip(int32_t count, PolyVertex* const* list);
void InsertSortedStrip(int32_t count, PolyVertex* const* list);
void InsertSortedFan(int32_t count, PolyVertex* const* list);
void DrawSortTable();
void ClipPolygonStrip();
// The fan output of the clipper: texture bind, then the buckets or the fan callback.
void DrawClippedFan(int32_t count, PolyVertex* const* list);

// The bucket a sort key lands in: the key rounded with the current rounding mode, 0 when it
// is negative or NaN, the last bucket when it is larger.
int32_t SortBucketOf(float key);
