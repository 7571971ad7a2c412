#pragma once
// The per-vertex routines that turn mesh and vertex-set arrays into transformed-and-lit
// batch vertices: projection of float or 16-bit positions with the current transform, texture
// coordinates (copied, unpacked, or from normals as an environment map), colours, and
// directional lighting with up to eight lights and the ambient colour.
//
// Every routine takes the first destination vertex, the source cursor (advanced past what it
// read), a stride or constants, and a count n; a count below 1 does nothing. Destinations are
// n consecutive 32-byte vertices unless a destination stride is given.
#include "pixmoor/scene3d/PrimitiveBatch.h"

#include <cstdint>

// 256 rows (x, y, z, 0) of signed bytes: 127 x a unit vector, truncated; rows 252..255 zero.
extern int8_t UnitNormalTable[256][4];
// A byte read as signed k: max(k, -127) / 127, and the same / 254.
extern float NormalByteScale[256];
extern float NormalByteHalfScale[256];

// 1/127, 1/254, 8/65535 and 1/255: normal rows, normal rows for environment mapping, 16-bit
// and byte texture coordinates.
struct VertexScaleConstants {
    float normalRow;
    float normalRowHalf;
    float shortCoord;
    float byteCoord;
};
extern VertexScaleConstants g_VertexScales;
void InitVertexScaleConstants();

// ---- positions ----
// Float positions to screen x, y, depth and 1/depth; the other fields are left as they are.
// The SSE form does four vertices a step; ProjectVertices picks it when the processor has SSE.
void ProjectVertices(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                     int32_t n);
void ProjectVerticesPlain(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                          int32_t n);
void ProjectVerticesSse(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                        int32_t n);
// The same for 16-bit positions times scale.
void ProjectShortVertices(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                          float scale, int32_t n);
void ProjectShortVerticesPlain(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                               float scale, int32_t n);
void ProjectShortVerticesSse(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                             float scale, int32_t n);
// Model-space positions into the first three fields, for the clipping path.
void CopyModelPositions(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                        int32_t n);
void ScaleShortPositions(BatchVertex* dst, int32_t dstStride, const uint8_t*& cursor, int32_t srcStride,
                         float scale, int32_t n);

// ---- texture coordinates ----
void CopyTexCoords(BatchVertex* dst, const uint8_t*& cursor, int32_t n);
void TexCoordsFromShorts(BatchVertex* dst, const uint8_t*& cursor, int32_t n);
void TexCoordsFromBytes(BatchVertex* dst, const uint8_t*& cursor, int32_t n);
// u = n . row 0 + 0.5, v = n . row 1 + 0.5 of the current matrix.
void EnvTexCoordsFromFloatNormals(BatchVertex* dst, const uint8_t*& cursor, int32_t stride, int32_t n);
void EnvTexCoordsFromByteNormals(BatchVertex* dst, const uint8_t*& cursor, int32_t n);
void EnvTexCoordsFromNormalIndices(BatchVertex* dst, const uint8_t*& cursor, int32_t n);

// ---- colours ----
// Nothing is written when the cursor (or the palette) is null.
void CopyVertexColours(BatchVertex* dst, const uint8_t*& cursor, int32_t stride, int32_t n);
void PaletteVertexColours(BatchVertex* dst, const uint8_t*& cursor, const uint32_t* palette, int32_t n);
void SetConstantVertexColour(BatchVertex* dst, uint32_t colour, int32_t n);
// Colour, u and v: three words of each source element, or from the fourth field of 24-byte
// COLUV vertices.
void CopyColourTexCoords(BatchVertex* dst, const uint8_t*& cursor, int32_t srcStride, int32_t n);
void CopyColourTexCoordsColuv(BatchVertex* dst, const uint8_t*& cursor, int32_t n);

// ---- lighting ----
constexpr int32_t kVertexLightSlots = 8;
struct VertexLightSet {
    int32_t slotCount = 0;                       // 0, 1, 2, 4 or 8
    float direction[kVertexLightSlots][3] = {};  // unit vector towards the light, model space
    float colour[kVertexLightSlots][4] = {};     // blue, green, red, alpha, 0..255
    float ambient[4] = {};                       // blue, green, red, alpha, 0..255
    float dots[kVertexLightSlots] = {};
};
extern VertexLightSet VertexLights;

// Takes the first eight enabled directional lights into the light set; the slot count.
int32_t PrepareVertexLights();
// Light the vertex colours (blue, green, red; alpha kept) with the light set.
void LightFloatNormals(BatchVertex* dst, const uint8_t*& cursor, int32_t stride, int32_t n);
void LightNormalIndices(BatchVertex* dst, const uint8_t*& cursor, int32_t stride, int32_t n);
void LightByteNormals(BatchVertex* dst, const uint8_t*& cursor, int32_t stride, int32_t n);
// Each of blue, green and red becomes (byte x ambient) / 256.
void ApplyAmbientLight(BatchVertex* dst, int32_t n);
