/*
 * Keeps the current object transform and the copies of it made for the polygon and SSE paths. The
 * matrix, translation, pivot and E are references into g_RenderState, so a write here changes the
 * render state directly. Except for the light matrix, a setter flushes the primitive batch, writes
 * the state with a matching E, and ends with UpdatePolygonTransform to rebuild the copies.
 * TransformPoint reads the state itself, not the copies.
 */
#include "pixmoor/scene3d/Transform.h"

#include "pixmoor/device2d/core/CpuFeatures.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/scene3d/WorldObject.h"

#include <algorithm>
#include <iterator>

float (&CurrentMatrix)[9] = g_RenderState.objectMatrix;
float (&CurrentTranslation)[3] = g_RenderState.translation;
float (&CurrentPivot)[3] = g_RenderState.pivot;
float (&EffectiveTranslation)[3] = g_RenderState.effectiveTranslation;
float (&LightMatrix)[9] = g_RenderState.lightMatrix;

PolygonTransformCopy PolygonTransform;
SseTransformCopy SseTransform;

namespace {

void Fill(float (&lanes)[4], float v) { std::fill(std::begin(lanes), std::end(lanes), v); }

// E = T - M P, every component stored as f32.
void RecomputeEffective() {
    const float* m = CurrentMatrix;
    const float* p = CurrentPivot;
    for (int r = 0; r < 3; ++r) {
        // With M a quarter turn, rows (0, -1, 0), (1, 0, 0), (0, 0, 1), P = (1, 0, 0) and T = (5,
        // 0, 0), M P is (0, 1, 0) and E is (5, -1, 0). The pivot then lands on M P + E = (5, 0,
        // 0), which is T.
        const float mp = m[3 * r] * p[0] + m[3 * r + 1] * p[1] + m[3 * r + 2] * p[2];
        EffectiveTranslation[r] = CurrentTranslation[r] - mp;
    }
}

// The translation or the pivot, with E following.
void SetTransformVector(float (&v)[3], float x, float y, float z) {
    // Batched vertices were already projected with the old transform, so the flush comes before
    // any write.
    FlushPrimitiveBatch();
    v[0] = x;
    v[1] = y;
    v[2] = z;
    RecomputeEffective();
    UpdatePolygonTransform();
}

void BuildSseCopies() {
    SseTransformCopy& s = SseTransform;
    const float* m = CurrentMatrix;
    const float* e = EffectiveTranslation;
    for (int i = 0; i < 9; ++i)
        Fill(s.matrix[i], m[i]);
    for (int i = 0; i < 3; ++i)
        Fill(s.effective[i], e[i]);
    // The projection values are taken as they stand at this call; a later change to them needs
    // another rebuild to show up here.
    Fill(s.projScaleX, g_ProjScaleX);
    Fill(s.projScaleY, g_ProjScaleY);
    Fill(s.projCentreX, g_ProjCentreX);
    Fill(s.projCentreY, g_ProjCentreY);
    Fill(s.two, 2.0f);
    std::fill(std::begin(s.signMask), std::end(s.signMask), 0x80000000u);
    for (int c = 0; c < 3; ++c) {
        s.columns[c][0] = 0.0f;
        s.columns[c][1] = m[6 + c];
        s.columns[c][2] = m[3 + c];
        s.columns[c][3] = m[c];
    }
    // E runs x, y, z from lane 0, while the columns above hold the z row in lane 1 and the x row
    // in lane 3, so the two do not line up lane for lane.
    s.effectiveVector[0] = e[0];
    s.effectiveVector[1] = e[1];
    s.effectiveVector[2] = e[2];
    s.effectiveVector[3] = 0.0f;
    s.projScale[0] = g_ProjScaleX;
    s.projScale[1] = g_ProjScaleY;
    s.projScale[2] = s.projScale[3] = 0.0f;
    s.projCentre[0] = g_ProjCentreX;
    s.projCentre[1] = g_ProjCentreY;
    s.projCentre[2] = s.projCentre[3] = 0.0f;
}

}  // namespace

void UpdatePolygonTransform() {
    PolygonTransformCopy& c = PolygonTransform;
    for (int i = 0; i < 3; ++i) {
        c.pivot[i] = CurrentPivot[2 - i];
        c.translation[i] = CurrentTranslation[2 - i];
        c.effective[i] = EffectiveTranslation[2 - i];
    }
    for (int i = 0; i < 9; ++i)
        c.matrix[i] = CurrentMatrix[8 - i];
    // Without the SSE bit SseTransform is left as it was, so a reader must test the bit before
    // using it.
    if (g_CpuFeatures & kCpuSSE)
        BuildSseCopies();
}

void TransformPoint(float* x, float* y, float* z) {
    const float* m = CurrentMatrix;
    const float* e = EffectiveTranslation;
    // The inputs are saved first because *x is overwritten before the y and z rows need it.
    const float px = *x, py = *y, pz = *z;
    *x = m[0] * px + m[1] * py + m[2] * pz + e[0];
    *y = m[3] * px + m[4] * py + m[5] * pz + e[1];
    *z = m[6] * px + m[7] * py + m[8] * pz + e[2];
}

DOD_API void dod_3dTrans_LoadIdentityMatrix() {
    FlushPrimitiveBatch();
    // With M the identity, M P is just P, so E reduces to T - P. T and P keep their values.
    for (int i = 0; i < 3; ++i)
        EffectiveTranslation[i] = CurrentTranslation[i] - CurrentPivot[i];
    for (int i = 0; i < 9; ++i)
        CurrentMatrix[i] = (i % 4 == 0) ? 1.0f : 0.0f;
    UpdatePolygonTransform();
}

// A null matrix changes nothing.
DOD_API void dod_3dTrans_LoadMatrix(const float* m) {
    if (!m)
        return;
    FlushPrimitiveBatch();
    std::copy(m, m + 9, CurrentMatrix);
    RecomputeEffective();
    UpdatePolygonTransform();
}

DOD_API void dod_3dTrans_SetTranslation(float x, float y, float z) {
    SetTransformVector(CurrentTranslation, x, y, z);
}

DOD_API void dod_3dTrans_SetPivotPoint(float x, float y, float z) {
    SetTransformVector(CurrentPivot, x, y, z);
}

// The object's camera-space transform as stored; E is taken as it is, not recomputed. An
// address that is not a registered object changes nothing.
DOD_API void dod_3dTrans_FromObject(const WorldObject* object) {
    if (!object || !IsObjectHandle(object))
        return;
    FlushPrimitiveBatch();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            CurrentMatrix[3 * r + c] = object->worldMatrix[r][c];
    // The stored E need not equal T - M P for the values copied beside it. It holds only until a
    // later matrix, translation or pivot call works E out again.
    for (int i = 0; i < 3; ++i) {
        CurrentTranslation[i] = object->position[i];
        CurrentPivot[i] = object->pivot[i];
        EffectiveTranslation[i] = object->worldTranslation[i];
    }
    UpdatePolygonTransform();
}

// The light matrix is in neither transform copy and does not move vertices, so nothing is flushed
// or rebuilt. Null keeps the previous matrix.
DOD_API void dod_3dTrans_SetLightMatrix(const float* m) {
    if (m)
        std::copy(m, m + 9, LightMatrix);
}
