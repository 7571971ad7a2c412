// Drawing a world: what reaches the device, in which order, and what the pass leaves behind.
#include "MeshFixture.h"
#include "PolygonTestSupport.h"

#include "pixmoor/scene3d/FloatMode.h"
#include "pixmoor/scene3d/Hierarchy.h"
#include "pixmoor/scene3d/MeshHandlers.h"
#include "pixmoor/scene3d/ObjectMemory.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"
#include "pixmoor/scene3d/SceneBuffers.h"

#include <cfenv>
#include <cmath>
#include <cstring>

namespace {

using kvplat::D3DCall;

// Draws small worlds and reads the result back from the recording device. Each mesh has a colour
// of its own, so a list of colours tells which meshes were drawn and in what order.
class SceneDraw : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The pass needs the mesh vertex buffer, so a failed allocation stops the test here.
        ASSERT_NE(AllocMeshVertexBuffer(), nullptr);
    }
    void TearDown() override {
        FreeSceneBuffers();
        dod_CleanupSorttable();
        SceneTest::TearDown();
    }

    // An object of kind 101 at z with one point group of a triangle facing the camera, drawn
    // in the given colour.
    static WorldObject* Triangle(WorldObject* parent, float z, uint32_t colour, float maxDistance = 1.0e6f) {
        // The object goes into child list 0, the list that dod_DrawScene walks.
        WorldObject* o = dod_AddNullObject(parent, 0, 0, z, 0, 5.0f);
        GiveTriangleMesh(o, colour, maxDistance);
        return o;
    }
    // The colours of the first vertex of each strip or fan drawn.
    static std::vector<uint32_t> DrawnColours(const kvplat::RecordingDevice& device) {
        // Word 4 of a vertex is its colour, after sx, sy, sz and rhw. One entry is taken per draw
        // call, so a mesh drawn twice would appear twice.
        std::vector<uint32_t> colours;
        for (const auto& list : Drawn(device))
            colours.push_back(list[0][4]);
        return colours;
    }
};

TEST_F(SceneDraw, AWorldWithoutListZeroChildrenDrawsNothing) {
    kvplat::RecordingDevice& device = UseDevice();
    WorldObject* world = dod_CreateWorld();
    Triangle(world, 10, 0xFF00FF00u)->parent = world;
    // Unlinks the triangle again, which leaves the world with a single child in list 1. The scene
    // then answers 0 and the device sees no call, not even BeginScene.
    dod_RemoveChildObject(world->firstChild);
    dod_AddNullObject(world, 0, 0, 10, 1, 5.0f);
    EXPECT_EQ(dod_DrawScene(nullptr), 0);
    EXPECT_TRUE(device.Log().empty());
    dod_SetActiveWorld(nullptr);
    EXPECT_EQ(dod_DrawScene(nullptr), 0);
}

TEST_F(SceneDraw, NullObjectsAreWalkedAndDeferredObjectsComeLastInReverse) {
    kvplat::RecordingDevice& device = UseDevice();
    ASSERT_EQ(dod_InitSorttable(4, 8192), 1);
    WorldObject* world = dod_CreateWorld();
    WorldObject* holder = dod_AddNullObject(world, 0, 0, 0, 0, 100.0f);
    WorldObject* first = Triangle(holder, 10, 0xFF000001u);
    WorldObject* second = Triangle(holder, 12, 0xFF000002u);
    WorldObject* sorted = Triangle(world, 14, 0xFF000003u);
    // 0x800 defers an object to the end of the pass, while 0x40000 sends its polygons through the
    // sort table.
    first->flags |= 0x800;
    second->flags |= 0x800;
    sorted->flags |= 0x40000;
    EXPECT_EQ(dod_DrawScene(nullptr), 1);
    // A new child goes to the front of its list: the walk meets the second, then the first;
    // the deferred ones follow the sorted polygon in the reverse order.
    ASSERT_EQ(holder->firstChild, second);
    const std::vector<uint32_t> expected = {0xFF000003u, 0xFF000001u, 0xFF000002u};
    EXPECT_EQ(DrawnColours(device), expected);
    EXPECT_EQ(g_SortFlags, 0u);
    EXPECT_EQ(device.Calls(D3DCall::BeginScene).size(), 1u);
    EXPECT_EQ(device.Calls(D3DCall::EndScene).size(), 1u);
}

TEST_F(SceneDraw, LevelsOfDetailAndSubtreeCulling) {
    ActiveViewport view;
    kvplat::RecordingDevice& device = UseDevice();
    WorldObject* world = dod_CreateWorld();
    // lodDistanceSq is 100 x the distance scale at z = 10.
    const float atTen = 100.0f * g_LodDistanceScale;
    // The limit is inclusive: the first triangle's limit equals the computed distance, and the
    // second's is one float step smaller.
    Triangle(world, 10, 0xFF000001u, atTen);
    Triangle(world, 10, 0xFF000002u, std::nextafter(atTen, 0.0f));
    // The sphere of radius 1 lies wholly beyond the far plane. The child's own z is g_FarZ + 50 -
    // g_FarZ - 40 = 10, well in view, so only the rejected parent can keep it from being drawn.
    WorldObject* far = dod_AddNullObject(world, 0, 0, g_FarZ + 50.0f, 0, 1.0f);
    Triangle(far, -g_FarZ - 40.0f, 0xFF000003u);
    EXPECT_EQ(dod_DrawScene(nullptr), 1);
    const std::vector<uint32_t> expected = {0xFF000001u};
    EXPECT_EQ(DrawnColours(device), expected) << "exactly at the distance draws; beyond does not; the far "
                                                 "subtree is skipped although its child lies inside";
}

TEST_F(SceneDraw, WithoutADeviceNothingIsDrawnAndTheStateComesBack) {
    WorldObject* world = dod_CreateWorld();
    Triangle(world, 10, 0xFF000001u);
    // Sets each switch to a known value before the pass, so that a value the pass leaves behind
    // shows in the checks below.
    dod_SetZWrite(0);
    dod_SetZBufferMode(3);
    dod_EnableFog(1);
    dod_SetRenderDest(-2);
    const intptr_t dest = dod_GetRenderDest(), source = dod_GetRenderSource();
    SceneStatistics* stats = nullptr;
    // Surrounds the one counter that may change with two that must not: a and c are checked after
    // the draw, b is not.
    struct Counters {
        int32_t a, b, c;
    } counters{4, 5, 6};
    stats = reinterpret_cast<SceneStatistics*>(&counters);
    // A rounding mode other than the default, so the check fails if the pass leaves its own mode
    // or the default behind. It goes back to nearest straight after, to keep later arithmetic
    // unaffected.
    std::fesetround(FE_UPWARD);
    EXPECT_EQ(dod_DrawScene(stats), 1);
    EXPECT_EQ(std::fegetround(), FE_UPWARD);
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(ZWriteState, 12);
    EXPECT_EQ(ZBufferMode, 3);
    EXPECT_EQ(FogRenderMode, 7);
    EXPECT_EQ(dod_GetRenderDest(), dest);
    EXPECT_EQ(dod_GetRenderSource(), source);
    EXPECT_EQ(counters.a, 4);
    EXPECT_EQ(counters.c, 6);
}

// Both are globals because the draw callback is a plain function pointer, and a lambda converted
// to one cannot capture.
WorldObject* g_reentered = nullptr;
// Starts at -1, a value other than the expected 0, so a callback that never ran is noticed.
int32_t g_innerResult = -1;

TEST_F(SceneDraw, ACallFromADrawCallbackFindsTheSceneBusy) {
    UseDevice();
    WorldObject* world = dod_CreateWorld();
    g_reentered = Triangle(world, 10, 0xFF000001u);
    // The nested call comes while the outer scene is still being drawn. It must answer 0 and leave
    // the outer pass, and the caller's rounding mode, undisturbed.
    g_reentered->preDrawCallback = [](WorldObject*) { g_innerResult = dod_DrawScene(nullptr); };
    std::fesetround(FE_DOWNWARD);
    EXPECT_EQ(dod_DrawScene(nullptr), 1);
    EXPECT_EQ(std::fegetround(), FE_DOWNWARD);
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(g_innerResult, 0);
    g_reentered->preDrawCallback = nullptr;
}

TEST_F(SceneDraw, DrawingOneObjectLeavesItsLinksAsTheyWere) {
    kvplat::RecordingDevice& device = UseDevice();
    WorldObject* world = dod_CreateWorld();
    WorldObject* a = Triangle(world, 10, 0xFF000001u);
    WorldObject* b = Triangle(world, 10, 0xFF000002u);
    WorldObject* child = dod_AddNullObject(b, 0, 0, 1, 0, 1.0f);
    // Whole copies, compared byte by byte afterwards, so a link detached for the draw and not put
    // back is caught in the object or in its parent.
    const WorldObject before = *b, worldBefore = *world;
    dod_3dTrans_SetTranslation(0, 0, 20);
    dod_DrawSingleObject(b);
    EXPECT_EQ(DrawnColours(device), std::vector<uint32_t>{0xFF000002u});
    EXPECT_EQ(std::memcmp(&before, b, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&worldBefore, world, sizeof worldBefore), 0);
    EXPECT_EQ(b->firstChild, child);
    EXPECT_TRUE(b->nextSibling == a || b->prevSibling == a);
    // The copy has the same contents at another address, so being registered depends on the
    // address and not on the fields.
    WorldObject fake = *b;
    device.ClearLog();
    dod_DrawSingleObject(&fake);
    EXPECT_TRUE(device.Log().empty()) << "an unregistered object is not drawn";
}

// A polygon tree: the root splits at z = 0 of the object and holds a two-sided triangle (3)
// and a one-sided one (4); its first subtree draws 1, its second 2, which lies far behind;
// the subtrees' triangles are two-sided.
TEST_F(SceneDraw, TreesWalkByTheEyeSideAndCullLargeNodes) {
    ActiveViewport view;
    kvplat::RecordingDevice& device = UseDevice();
    WorldObject* world = dod_CreateWorld();
    WorldObject* o = dod_AddNullObject(world, 0, 0, 10, 0, 5000.0f);
    GiveTriangleMesh(o, 0xFF000001u, 1.0e6f);
    AllocationGroup* group = FindAllocationGroup(o);
    // The mesh was built as kind 101; from here its points are kept, but its polygons come from
    // the tree assigned below.
    o->kind = 102;
    // Colour entries 1 to 4, which the polygons select by index; the low byte of each drawn colour
    // therefore names its polygon.
    o->extraBlock[1] = 0xFF000001u;
    o->extraBlock[2] = 0xFF000002u;
    o->extraBlock[3] = 0xFF000003u;
    o->extraBlock[4] = 0xFF000004u;
    // Three nodes of 44 bytes and four polygons of 24 make 132 + 96 = 228. Links inside the block
    // are byte offsets from its start, and 0 means none, which works because offset 0 is the root.
    auto* tree = static_cast<unsigned char*>(AllocGroupBlock(group, 228));
    std::memset(tree, 0, 228);
    auto node = [&](uint32_t at, uint32_t first, uint32_t second, float z, float radius, uint32_t list) {
        // The splitting plane z = 0 with normal (0, 0, 1), then the centre (0, 0, z) and the
        // radius of the bounding sphere.
        const float values[8] = {0, 0, 1, 0, 0, 0, z, radius};
        std::memcpy(tree + at, &first, 4);
        std::memcpy(tree + at + 4, &second, 4);
        std::memcpy(tree + at + 8, values, sizeof values);
        std::memcpy(tree + at + 40, &list, 4);
    };
    auto polygon = [&](uint32_t at, uint8_t colour, bool twoSided, uint32_t next) {
        // The last byte holds the corner count in its low bits and 8 for two-sided, so a two-sided
        // triangle is 3 | 8 = 11.
        const unsigned char head[4] = {kPolygonList, 0, 0, uint8_t(3 | (twoSided ? 8 : 0))};
        const uint32_t corners[3] = {0, 1, 2};
        std::memcpy(tree + at, head, 4);
        std::memcpy(tree + at + 4, &next, 4);
        std::memcpy(tree + at + 8, corners, 12);
        std::memset(tree + at + 20, colour, 3);
    };
    // The root's subtrees start at 92 and 160, and its own list at 44 goes on at 68.
    node(0, 92, 160, 0, 1, 44);
    polygon(44, 3, true, 68);
    polygon(68, 4, false, 0);
    node(92, 0, 0, 0, 1, 136);
    polygon(136, 1, true, 0);
    // Only the sphere lies far behind the camera. The polygon uses the same corners 0, 1, 2 as the
    // others, so it is still drawn unless the node itself is culled.
    node(160, 0, 0, -1000, 2, 204);
    polygon(204, 2, true, 0);
    o->polygons = tree;
    // Between the radii in use: the second subtree's 2 is above it, the other nodes' 1 is below.
    o->treeCullRadius = 1.5f;
    struct Case {
        uint32_t flags;
        std::vector<uint32_t> colours;
    };
    // The eye lies on the negative side of every plane: second subtree, two-sided, first.
    const Case cases[] = {
        {0, {0xFF000002u, 0xFF000003u, 0xFF000001u}},
        {0x4000, {0xFF000001u, 0xFF000003u, 0xFF000002u}},
        {0x20, {0xFF000003u, 0xFF000001u}},
    };
    // The object stands at z = 10, so in its space the eye is at z = -10, the negative side.
    // 0x4000 reverses the walk and 0x20 switches on the culling that drops colour 2. Colour 4, the
    // one-sided polygon, is missing from all three results.
    for (const Case& c : cases) {
        // Clears both tested flags first, so no case inherits one from the case before.
        o->flags = (o->flags & ~0x4020u) | c.flags;
        device.ClearLog();
        EXPECT_EQ(dod_DrawScene(nullptr), 1);
        EXPECT_EQ(DrawnColours(device), c.colours) << std::hex << c.flags;
    }
}

TEST_F(SceneDraw, PlanarShadowsLieOnTheirPlane) {
    kvplat::RecordingDevice& device = UseDevice();
    WorldObject* world = dod_CreateWorld();
    WorldObject* o = Triangle(world, 10, 0xFF000001u);
    // The normal, then a point on the plane: y = -2.
    ShadowPlane plane{{0, 1, 0}, {0, -2, 0}};
    o->shadowPlane = &plane;
    o->flags |= 0x10000;
    o->overrideColour = 0x80000000u;
    LightRecord* light = dod_AddDirectionalLight(0.3f, -1.0f, -0.2f, 0xFFFFFFFFu, 0);
    ASSERT_NE(light, nullptr);
    // Bit 0 of lightFlags switches a light off. Without a light there is no direction to cast
    // along, and the object itself is not drawn in its place.
    light->lightFlags |= 1;
    EXPECT_EQ(dod_DrawScene(nullptr), 1);
    EXPECT_TRUE(Drawn(device).empty()) << "no enabled light, no shadow";

    light->lightFlags &= ~1u;
    device.ClearLog();
    EXPECT_EQ(dod_DrawScene(nullptr), 1);
    const auto drawn = Drawn(device);
    ASSERT_EQ(drawn.size(), 1u);
    for (const kvplat::TLWords& v : drawn[0]) {
        const float z = F(v[2]);
        // Undoes the projection with the vertex's own depth to get the camera-space height, which
        // has to be that of the plane.
        const float y = (F(v[1]) - g_ProjCentreY) * z / g_ProjScaleY;
        EXPECT_NEAR(y, -2.0f, 1e-4f);
        EXPECT_EQ(v[4], 0x80000000u) << "the override colour";
    }
    // The plane is a local variable while the object outlives this function, so the pointer must
    // not stay in it.
    o->shadowPlane = nullptr;
}

// The same, cast by a node tree: the skinned corners (1, -1), (1, 1), (-1, 0) at z = 10 go
// down the light (0, -1, -1) onto y = -2, p - (p.y + 2) (0, 1, 1).
TEST_F(SceneDraw, NodeTreesCastShadowsOfTheirSkinnedPoints) {
    kvplat::RecordingDevice& device = UseDevice();
    WorldObject* world = dod_CreateWorld();
    WorldObject* o = dod_AddNullObject(world, 0, 0, 10, 0, 5.0f);
    GiveSkinnedTriangle(o, 0xFF000001u, false);
    ShadowPlane plane{{0, 1, 0}, {0, -2, 0}};
    o->shadowPlane = &plane;
    o->flags |= 0x10000;
    o->overrideColour = 0x80000000u;
    ASSERT_NE(dod_AddDirectionalLight(0, -1, -1, 0xFFFFFFFFu, 0), nullptr);
    EXPECT_EQ(dod_DrawScene(nullptr), 1);
    const auto drawn = Drawn(device);
    ASSERT_EQ(drawn.size(), 1u);
    // The corner (1, -1, 10) is 1 above the plane and lands at (1, -2, 9); (1, 1, 10) is 3 above
    // and lands at z = 7; (-1, 0, 10) is 2 above and lands at z = 8.
    const float expected[3][3] = {{1, -2, 9}, {1, -2, 7}, {-1, -2, 8}};
    ASSERT_EQ(drawn[0].size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const kvplat::TLWords& v = drawn[0][size_t(i)];
        const float z = F(v[2]);
        EXPECT_NEAR(z, expected[i][2], 1e-4f) << i;
        EXPECT_NEAR((F(v[0]) - g_ProjCentreX) * z / g_ProjScaleX, expected[i][0], 1e-4f) << i;
        EXPECT_NEAR((F(v[1]) - g_ProjCentreY) * z / g_ProjScaleY, expected[i][1], 1e-4f) << i;
        EXPECT_EQ(v[4], 0x80000000u);
    }
    o->shadowPlane = nullptr;
}

// Lit skinned polygons take the normals turned by their node, each frame afresh: ambient
// 0xFF000000 and a light 0xFF808080 shining down give 127 per colour lane on the turned
// normal (0, 1, 0), so white becomes 0xFE7E7E7E; shining up it adds nothing.
TEST_F(SceneDraw, LitSkinnedPolygonsUseTheirTurnedNormals) {
    kvplat::RecordingDevice& device = UseDevice();
    WorldObject* world = dod_CreateWorld();
    WorldObject* o = dod_AddNullObject(world, 0, 0, 10, 0, 5.0f);
    GiveSkinnedTriangle(o, 0xFFFFFFFFu, true);
    // Black ambient, so whatever the colour lanes hold comes from the light alone.
    dod_SetLightColorAmbient(0xFF000000u);
    LightRecord* light = dod_AddDirectionalLight(0, -1, 0, 0xFF808080u, 0);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(dod_DrawScene(nullptr), 1);
    // 127 * 255 >> 8 = 126 = 0x7E in each colour lane, and 255 * 255 >> 8 = 254 = 0xFE in alpha.
    ASSERT_EQ(DrawnColours(device), std::vector<uint32_t>{0xFE7E7E7Eu});
    // The lit colours cached by the first frame are not taken again.
    ASSERT_EQ(dod_SetLightDirection(light, 0, 1, 0), 1);
    device.ClearLog();
    EXPECT_EQ(dod_DrawScene(nullptr), 1);
    EXPECT_EQ(DrawnColours(device), std::vector<uint32_t>{0xFE000000u});
}

TEST_F(SceneDraw, LightingAddsWholeStepsOfTheLightInTwoLanes) {
    // LightVertex is called directly here and not from within dod_DrawScene, so the test sets the
    // float mode itself for its whole scope.
    PipelineFloatMode mode;
    g_AmbientColor = 0xFF808080u;
    // Must follow the assignment, since the lanes that lighting adds to are split from
    // g_AmbientColor.
    SplitAmbientColour();
    LightRecord* light = dod_AddDirectionalLight(0, 0, -1, 0xFF808080u, 0);
    ASSERT_NE(light, nullptr);
    const float normal[3] = {0, 0, 1};
    struct Case {
        float d;
        uint32_t colour, lit;
    };
    // At d = 255 a lane gains 255 * 0x80 >> 8 = 127, which fills the ambient 128 to 255, and 255 *
    // 255 >> 8 gives 0xFE. The ambient alone gives 128 * 255 >> 8 = 0x7F. A black vertex stays
    // black however strong the light is.
    const Case cases[] = {
        {255.0f, 0xFFFFFFFFu, 0xFEFEFEFEu},
        {-0.3f, 0xFFFFFFFFu, 0xFE7F7F7Fu},  // behind: the ambient alone
        {0.9f, 0xFFFFFFFFu, 0xFE7F7F7Fu},   // below one step
        {200.7f, 0xFF000000u, 0xFE000000u},
    };
    for (const Case& c : cases) {
        // With the normal (0, 0, 1), the dot product with (0, 0, d) is d itself, so each case sets
        // the light's strength directly.
        light->toLight[0] = light->toLight[1] = 0;
        light->toLight[2] = c.d;
        EXPECT_EQ(LightVertex(normal, c.colour), c.lit) << c.d;
    }
    // d = 200.7 adds 200 x 0x80 >> 8 = 100 to the ambient 0x80 lanes.
    light->toLight[2] = 200.7f;
    // The lane sum is 128 + 100 = 228, and 228 * 255 >> 8 = 227. The fraction .7 must not count,
    // or the sum could come out higher.
    EXPECT_EQ(LightVertex(normal, 0xFFFFFFFFu) & 0xFF, (228u * 255u) >> 8);
}

}  // namespace
