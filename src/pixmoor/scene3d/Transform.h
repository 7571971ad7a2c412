#pragma once
// The current transform: matrix M (row-major m0..m8, applied to column vectors), translation
// T and pivot P, kept in the render state so that each screen keeps its own; and the
// effective translation E = T - M P, so a point p maps to M p + E = M (p - P) + T.
#include "pixmoor/device2d/core/RenderState.h"

#include <cstdint>

extern float (&CurrentMatrix)[9];
extern float (&CurrentTranslation)[3];
extern float (&CurrentPivot)[3];
extern float (&EffectiveTranslation)[3];
extern float (&LightMatrix)[9];

// The copy the polygon path reads: pivot, translation and E as (z, y, x), then the matrix
// m8 down to m0, so the z row comes first.
struct PolygonTransformCopy {
    float pivot[3];
    float translation[3];
    float effective[3];
    float matrix[9];
};
extern PolygonTransformCopy PolygonTransform;

// The vector copies for the SSE vertex transform, built while the processor has SSE.
struct alignas(16) SseTransformCopy {
    float matrix[9][4];     // each entry in all four lanes
    float effective[3][4];  // E.x, E.y, E.z likewise
    float projScaleX[4], projScaleY[4], projCentreX[4], projCentreY[4];
    float two[4];
    uint32_t signMask[4];
    float columns[3][4];       // (0, m6, m3, m0), (0, m7, m4, m1), (0, m8, m5, m2)
    float effectiveVector[4];  // (E.x, E.y, E.z, 0)
    float projScale[4];        // (scale x, scale y, 0, 0)
    float projCentre[4];       // (centre x, centre y, 0, 0)
};
extern SseTransformCopy SseTransform;

// Replaces (x, y, z) by M (x, y, z) + E.
void TransformPoint(float* x, float* y, float* z);
