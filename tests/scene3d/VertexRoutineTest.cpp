// The per-vertex routines: lighting with the light set, texture coordinates, the normal tables
// and the two forms of the projection.
#include "SceneFixture.h"

#include "pixmoor/device2d/core/CpuFeatures.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/scene3d/Transform.h"
#include "pixmoor/scene3d/VertexRoutines.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

class VertexRoutines : public SceneTest {
protected:
    void TearDown() override {
        dod_SetLightColorAmbient(0xFFFFFFFFu);
        SceneTest::TearDown();
    }

    // One vertex of the given colour lit with a float normal.
    static uint32_t LitFloat(uint32_t colour, float nx, float ny, float nz) {
        BatchVertex v{};
        v.colour = colour;
        const float normal[3] = {nx, ny, nz};
        const uint8_t* cursor = reinterpret_cast<const uint8_t*>(normal);
        LightFloatNormals(&v, cursor, 12, 1);
        EXPECT_EQ(cursor, reinterpret_cast<const uint8_t*>(normal) + 12);
        return v.colour;
    }
};

TEST_F(VertexRoutines, ThreeLightsTakeFourSlotsAndOnlyEnabledDirectionalLightsCount) {
    dod_SetLightColorAmbient(0xFF000000u);
    // Shining along +z, +x and -y: towards the lights is -z, -x and +y.
    dod_AddDirectionalLight(0, 0, 1, 0xFF000080u, 0);   // blue 128
    dod_AddDirectionalLight(1, 0, 0, 0xFF004000u, 0);   // green 64
    dod_AddDirectionalLight(0, -1, 0, 0xFF200000u, 0);  // red 32
    EXPECT_EQ(PrepareVertexLights(), 4);
    for (float c : VertexLights.colour[3])
        EXPECT_EQ(c, 0.0f) << "the fourth slot is the spare light";
    // Facing all three at once: each channel gets its light's share of 1/sqrt(3).
    const float k = 1.0f / std::sqrt(3.0f);
    const uint32_t all = LitFloat(0xFFFFFFFFu, -k, k, -k);
    EXPECT_EQ(all, 0xFF000000u | uint32_t(255 * 18 / 256) << 16 | uint32_t(255 * 37 / 256) << 8 |
                       uint32_t(255 * 74 / 256))
        << "32, 64, 128 x 0.577 rounded: 18, 37, 74";

    // A flagged directional light and a point light change nothing.
    LightRecord* flagged = dod_AddDirectionalLight(0, 0, 1, 0xFFFFFFFFu, 0);
    flagged->lightFlags = 1;
    dod_AddPointLight(0, 0, -5, 0xFFFFFFFFu, 0, 10.0f);
    EXPECT_EQ(PrepareVertexLights(), 4);
    EXPECT_EQ(LitFloat(0xFFFFFFFFu, -k, k, -k), all);

    // Five lights take eight slots, two take two, none takes none.
    dod_AddDirectionalLight(0, 1, 0, 0xFF010101u, 0);
    dod_AddDirectionalLight(0, 1, 0, 0xFF010101u, 0);
    EXPECT_EQ(PrepareVertexLights(), 8);
    while (g_LightList)
        dod_RemoveLight(g_LightList);
    dod_AddDirectionalLight(0, 1, 0, 0xFF010101u, 0);
    dod_AddDirectionalLight(0, 1, 0, 0xFF010101u, 0);
    EXPECT_EQ(PrepareVertexLights(), 2);
}

TEST_F(VertexRoutines, LightDirectionsFollowTheLightMatrixAndTheModelTransform) {
    dod_SetLightColorAmbient(0xFF000000u);
    dod_AddDirectionalLight(0, 0, 1, 0xFF0000FFu, 0);  // towards the light: -z
    // The light matrix turns -z into +x; the model is turned so that model +y is camera +x:
    // in model space the light lies along +y.
    const float lightTurn[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    dod_3dTrans_SetLightMatrix(lightTurn);
    const float modelTurn[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    dod_3dTrans_LoadMatrix(modelTurn);
    ASSERT_EQ(PrepareVertexLights(), 1);
    EXPECT_NEAR(VertexLights.direction[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(VertexLights.direction[0][1], 1.0f, 1e-6f);
    EXPECT_NEAR(VertexLights.direction[0][2], 0.0f, 1e-6f);
    EXPECT_EQ(LitFloat(0xFF0000FFu, 0, 1, 0), 0xFF0000FEu);
    EXPECT_EQ(LitFloat(0xFF0000FFu, 0, -1, 0), 0xFF000000u);
}

TEST_F(VertexRoutines, WithoutLightOnTheNormalOnlyTheAmbientColourScalesTheBytes) {
    dod_SetLightColorAmbient(0x40806010u);  // alpha 64, red 128, green 96, blue 16
    dod_AddDirectionalLight(0, 0, 1, 0xFFFFFFFFu, 0);
    PrepareVertexLights();
    const uint32_t colour = 0x7FC8A0FFu;
    const uint32_t expected = 0x7F000000u | uint32_t(0xC8 * 128 / 256) << 16 |
                              uint32_t(0xA0 * 96 / 256) << 8 | uint32_t(0xFF * 16 / 256);
    EXPECT_EQ(LitFloat(colour, 0, 0, 1), expected) << "facing away: alpha kept, the rest x ambient / 256";
    BatchVertex v{};
    v.colour = colour;
    ApplyAmbientLight(&v, 1);
    EXPECT_EQ(v.colour, expected);

    while (g_LightList)
        dod_RemoveLight(g_LightList);
    dod_SetLightColorAmbient(0xFFFFFFFFu);
    EXPECT_EQ(PrepareVertexLights(), 0);
    v.colour = 0xFFFFFFFFu;
    ApplyAmbientLight(&v, 1);
    EXPECT_EQ(v.colour, 0xFFFEFEFEu) << "255 x 255 / 256";
    ApplyAmbientLight(&v, 0);
    EXPECT_EQ(v.colour, 0xFFFEFEFEu) << "a count of 0 does nothing";
}

TEST_F(VertexRoutines, PackedCoordinatesAndByteNormalsUnpackToTheirRanges) {
    const uint32_t shorts[2] = {0xFFFF0000u, 0x8000FFFFu};
    const uint8_t* cursor = reinterpret_cast<const uint8_t*>(shorts);
    BatchVertex v[2]{};
    TexCoordsFromShorts(v, cursor, 2);
    EXPECT_EQ(v[0].tu, 0.0f);
    EXPECT_EQ(v[0].tv, 8.0f);
    EXPECT_EQ(v[1].tu, 8.0f);
    EXPECT_EQ(cursor, reinterpret_cast<const uint8_t*>(shorts + 2));
    const uint8_t bytes[2] = {255, 0};
    cursor = bytes;
    TexCoordsFromBytes(v, cursor, 1);
    EXPECT_EQ(v[0].tu, 1.0f);
    EXPECT_EQ(v[0].tv, 0.0f);

    // 0x80 is -1 in lighting and -0.5 in environment mapping, as is 0x81.
    EXPECT_EQ(NormalByteScale[0x80], -1.0f);
    EXPECT_EQ(NormalByteScale[0x81], -1.0f);
    EXPECT_EQ(NormalByteScale[0x7F], 1.0f);
    const uint8_t normal[3] = {0x80, 0x7F, 0};
    cursor = normal;
    EnvTexCoordsFromByteNormals(v, cursor, 1);
    EXPECT_EQ(v[0].tu, 0.0f) << "-0.5 + 0.5";
    EXPECT_EQ(v[0].tv, 1.0f) << "0.5 + 0.5";
    // Lighting with the light straight along -x: the normal's x of -1 faces it fully.
    dod_SetLightColorAmbient(0xFF000000u);
    dod_AddDirectionalLight(1, 0, 0, 0xFFFFFFFFu, 0);
    PrepareVertexLights();
    const uint8_t facing[3] = {0x80, 0, 0};
    cursor = facing;
    v[0].colour = 0xFF808080u;
    LightByteNormals(v, cursor, 3, 1);
    EXPECT_EQ(v[0].colour, 0xFF7F7F7Fu) << "128 x 255 / 256";
}

TEST_F(VertexRoutines, TheUnitNormalTableIsTheDividedIcosahedron) {
    const int8_t first[8][3] = {{0, -126, 0},    {113, -56, 0},   {35, -56, 108}, {-91, -56, 66},
                                {-91, -56, -66}, {35, -56, -108}, {91, 56, 66},   {-35, 56, 108}};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(UnitNormalTable[r][c], first[r][c]) << "row " << r << " component " << c;
    EXPECT_EQ(UnitNormalTable[11][1], 126);
    for (int r = 252; r < 256; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(UnitNormalTable[r][c], 0) << r;
    for (int r = 1; r < 252; ++r) {
        if (r == 11)
            continue;
        const int8_t* row = UnitNormalTable[r];
        const double length = std::sqrt(double(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]));
        EXPECT_GE(length, 125.0) << r;
        EXPECT_LE(length, 127.0) << r;
        EXPECT_EQ(row[3], 0);
    }
    // The first point of edge 0-1 lies a fifth of the way round from the pole.
    EXPECT_LT(UnitNormalTable[12][1], -100);
    EXPECT_GT(UnitNormalTable[12][0], 20);
    // Every row but the empty ones is a different direction.
    for (int a = 0; a < 252; ++a)
        for (int b = a + 1; b < 252; ++b)
            EXPECT_NE(std::memcmp(UnitNormalTable[a], UnitNormalTable[b], 3), 0) << a << " " << b;
}

TEST_F(VertexRoutines, TheSseProjectionAgreesWithThePlainOneForEveryTail) {
    const uint32_t saved = g_CpuFeatures;
    g_CpuFeatures |= kCpuSSE;
    ActiveViewport view;
    const float turn[9] = {0.8f, -0.6f, 0, 0.6f, 0.8f, 0, 0, 0, 1};
    dod_3dTrans_SetTranslation(1, -2, 30);
    dod_3dTrans_LoadMatrix(turn);
    g_CpuFeatures = saved;
    // Positions in a 36-byte stride; 16-bit ones scaled by 0.25 name the same points.
    std::vector<float> floats;
    std::vector<int16_t> shorts;
    for (int i = 0; i < 11; ++i) {
        const int16_t p[3] = {int16_t(4 * (i - 5)), int16_t(12 - 4 * i), int16_t(8 * i)};
        for (int c = 0; c < 9; ++c)
            floats.push_back(c < 3 ? 0.25f * float(p[c]) : 99.0f);
        shorts.insert(shorts.end(), p, p + 3);
    }
    for (int32_t n = 1; n <= 11; ++n) {
        BatchVertex plain[11]{}, sse[11]{}, shortPlain[11]{}, shortSse[11]{};
        const uint8_t* a = reinterpret_cast<const uint8_t*>(floats.data());
        const uint8_t* b = a;
        ProjectVerticesPlain(plain, 32, a, 36, n);
        ProjectVerticesSse(sse, 32, b, 36, n);
        EXPECT_EQ(a, b);
        EXPECT_EQ(a, reinterpret_cast<const uint8_t*>(floats.data()) + 36 * n);
        const uint8_t* c = reinterpret_cast<const uint8_t*>(shorts.data());
        const uint8_t* d = c;
        ProjectShortVerticesPlain(shortPlain, 32, c, 6, 0.25f, n);
        ProjectShortVerticesSse(shortSse, 32, d, 6, 0.25f, n);
        EXPECT_EQ(c, d);
        for (int32_t i = 0; i < n; ++i) {
            for (const BatchVertex* other : {&sse[i], &shortPlain[i], &shortSse[i]}) {
                EXPECT_NEAR(other->sx, plain[i].sx, 1e-3f) << n << " " << i;
                EXPECT_NEAR(other->sy, plain[i].sy, 1e-3f) << n << " " << i;
                EXPECT_NEAR(other->sz, plain[i].sz, 1e-5f * plain[i].sz) << n << " " << i;
                EXPECT_NEAR(other->rhw, plain[i].rhw, 1e-6f * plain[i].rhw) << n << " " << i;
            }
        }
        // The plain form against the transform worked out directly.
        const float x = floats[0], y = floats[1], z = floats[2];
        const float zc = z + 30.0f;
        EXPECT_FLOAT_EQ(plain[0].sz, zc);
        EXPECT_NEAR(plain[0].sx, (0.8f * x - 0.6f * y + 1.0f) * g_ProjScaleX / zc + g_ProjCentreX, 1e-3f);
        EXPECT_EQ(sse[n - 1].colour, 0u) << "only the position fields are written";
    }
}

}  // namespace
