// The 3D exports through the built libpixmoor.so, bound by name as the game binds them.
#include "pixmoor/DodBinding.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

// Builds a whole scene through the bound function table, then takes it down one handle at a time.
// Later checks lean on earlier calls: the projection values come from the zoom, axis and origin
// set before them, and the final checks need the world made at the start.
TEST(SceneLibrary, AWorldWithAnObjectAndTwoLightsIsBuiltProjectedAndFreed) {
    // RTLD_NOW resolves the library's undefined functions at load, so an unresolved one fails here
    // and dlerror() can name it.
    void* library = dlopen(KV_GAME_DIR "/libpixmoor.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    DodBinding dod;
    ASSERT_TRUE(BindDodExports(library, dod));
    // Message boxes go off before the loads of missing.6do below, which are expected to fail.
    dod.dod_EnableMessageBoxes(0);

    WorldObject* world = dod.dod_CreateWorld();
    ASSERT_NE(world, nullptr);
    // The call answers the previous active world, so passing null both reads and clears it; the
    // next call puts the world back and answers null.
    EXPECT_EQ(dod.dod_SetActiveWorld(nullptr), world) << "a new world is the active one";
    EXPECT_EQ(dod.dod_SetActiveWorld(world), nullptr);
    WorldObject* object = dod.dod_AddNullObject(world, 1, 2, 3, 0, 5.0f);
    ASSERT_NE(object, nullptr);
    WorldObject* clone = dod.dod_CloneObject(object);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(dod.dod_AddChildObject(clone, world, 0, 0, 0, 1, 1.0f), clone) << "a clone is in no list";
    EXPECT_EQ(dod.dod_AddChildObject(clone, world, 0, 0, 0, 1, 1.0f), nullptr) << "now it is";
    // The object must leave the world's list first; otherwise the add below would be refused, as
    // the clone's second one was.
    EXPECT_EQ(dod.dod_RemoveChildObject(object), 1);
    EXPECT_EQ(dod.dod_AddChildObject(object, world, 0, 0, 0, 1, 1.0f), object);
    EXPECT_EQ(dod.dod_LoadObject("missing.6do", 0, 1.0), nullptr);
    EXPECT_EQ(dod.dod_LoadZObject("missing.6do", 0, 1.0), nullptr);
    EXPECT_EQ(dod.dod_AddZObjectToObject(nullptr, object), 0);
    EXPECT_EQ(dod.dod_RemoveZObject(nullptr, object), 0);

    LightRecord* sun = dod.dod_AddDirectionalLight(0, 0, 1, 0xFFFFFFFFu, 0);
    LightRecord* lamp = dod.dod_AddPointLight(1, 2, 3, 0xFF808080u, 0, 2.0f);
    ASSERT_NE(sun, nullptr);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(dod.dod_SetLightColor(sun, 0xFF0000FFu), sun);
    EXPECT_EQ(dod.dod_SetLightDirection(sun, 1, 0, 0), 1);
    EXPECT_EQ(dod.dod_SetLightPosition(lamp, 0, 0, 0), 1);
    EXPECT_EQ(dod.dod_SetLightColorAmbient(0xFF202020u), 0xFF202020u);

    EXPECT_EQ(dod.dod_SetZoomFactor(600.0f, 600.0f, 1.0f), 1);
    EXPECT_EQ(dod.dod_SetScreenDimensions(0, 0, 800, 600, 1.0f, 1000.0f), 0);
    dod.dod_SetYAxis(0);
    dod.dod_Set3DOrigin(400, 300);
    EXPECT_EQ(dod.dod_SetConstantZVal(0.5f), 1.0f);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    dod.dod_3dTrans_LoadIdentityMatrix();
    dod.dod_3dTrans_LoadMatrix(identity);
    dod.dod_3dTrans_SetTranslation(0, 0, 5);
    dod.dod_3dTrans_SetPivotPoint(0, 0, 0);
    dod.dod_3dTrans_SetLightMatrix(identity);
    dod.dod_3dTrans_FromObject(object);
    ProjectionData data{};
    ASSERT_EQ(dod.dod_GetProjectionData(&data), &data);
    EXPECT_EQ(data.values[0], 600.0f);
    // With the y axis set to 0 the vertical scale is the zoom negated: 600 becomes -600.
    EXPECT_EQ(data.values[1], -600.0f);
    EXPECT_EQ(data.values[4], 400.0f);
    EXPECT_EQ(data.values[5], 300.0f);

    EXPECT_EQ(dod.dod_FreeObject(clone), 1);
    // Freeing a handle a second time answers 0, and the same holds for the object, lights and
    // world below.
    EXPECT_EQ(dod.dod_FreeObject(clone), 0);
    EXPECT_EQ(dod.dod_FreeObject(object), 1);
    EXPECT_EQ(dod.dod_FreeObject(object), 0);
    EXPECT_EQ(dod.dod_RemoveLight(sun), 1);
    EXPECT_EQ(dod.dod_RemoveLight(sun), 0);
    EXPECT_EQ(dod.dod_RemoveLight(lamp), 1);
    EXPECT_EQ(dod.dod_RemoveLight(lamp), 0);
    EXPECT_EQ(dod.dod_FreeWorld(world), 1);
    EXPECT_EQ(dod.dod_FreeWorld(world), 0);
    EXPECT_EQ(dod.dod_FreeZObject(nullptr), 0);
    dod.dod_FreeAllObjects();
    // The freed world was the active one, so freeing it must also have cleared that pointer.
    EXPECT_EQ(dod.dod_SetActiveWorld(nullptr), nullptr);
    // The library is closed last because the functions in dod live inside it.
    dlclose(library);
}

}  // namespace
