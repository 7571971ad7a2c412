// The built libpixmoor.so as a whole: every export is there, the programs' binding lists
// bind, and the exports of meshes, vertex sets and fog answer as
// built functions do, not with a fixed failure value.
#include "../pixmoor/TempFolder.h"
#include "2DLib/DodEntries.h"
#include "2DLib/GraphicsBinding.h"
#include "pixmoor/DodBinding.h"
#include "platform/Dialog.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kLibrary = KV_GAME_DIR "/libpixmoor.so";

constexpr const char* kExportNames[] = {
#define EXPORT_NAME(name) #name,
    DOD_EXPORT_LIST(EXPORT_NAME)
#undef EXPORT_NAME
};

TEST(LibraryExports, AllExportsAreThereAndBothBindingListsBind) {
    void* library = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    ASSERT_EQ(std::size(kExportNames), 187u);
    for (const char* name : kExportNames)
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    dlclose(library);

    ASSERT_EQ(kDodEntryCount, 181);
    ASSERT_EQ(kDodSetupEntryCount, 180);
    kvplat::ClearDialogSink();
    EXPECT_NE(LoadGraphicsDll(kLibrary.c_str()), nullptr);
    UnloadGraphicsDll();
    EXPECT_NE(LoadGraphicsDll(kLibrary.c_str(), DodSetupEntryTable, kDodSetupEntryCount), nullptr);
    UnloadGraphicsDll();
    EXPECT_TRUE(kvplat::GetDialogSink().empty());
}

TEST(LibraryExports, MeshVertexSetAndFogExportsAreBuilt) {
    TempWorkFolder folder;
    void* library = dlopen(kLibrary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    DodBinding dod;
    ASSERT_TRUE(BindDodExports(library, dod));
    dod.dod_EnableMessageBoxes(0);

    // Fog: the setters answer the fog colour.
    dod.dod_SetFogColor(0xFF102030u);
    EXPECT_EQ(dod.dod_SetFogLinear(1.0f, 50.0f), 0xFF102030u);
    EXPECT_EQ(dod.dod_SetFogExp(0.5f), 0xFF102030u);
    EXPECT_EQ(dod.dod_SetFogExp2(0.5f), 0xFF102030u);

    // A mesh: a header, a three-entry texture list, a box in front of the eye, a draw block
    // (which finds no arrays and draws nothing), the end.
    const uint32_t words[] = {0, 8, 12, 5, 6, 7, 9, 24, 0, 0, 0, 0, 0, 0, 10, 0, 0xFFFFFFFFu};
    std::vector<uint32_t> image(std::begin(words), std::end(words));
    const float box[6] = {-1, -1, 5, 2, 2, 1};
    std::memcpy(&image[8], box, sizeof box);
    folder.Write("mesh.qm", std::string(reinterpret_cast<const char*>(image.data()), image.size() * 4));
    QuorlMesh* mesh = dod.dod_LoadQuorlMesh("mesh.qm");
    ASSERT_NE(mesh, nullptr);
    uint32_t ids[4] = {};
    EXPECT_EQ(dod.dod_GetLocalTextureList(mesh, ids, 4), 3);
    EXPECT_EQ(ids[2], 7u);
    dod.dod_DrawQuorlMesh(mesh, nullptr);
    dod.dod_FreeQuorlMesh(mesh);
    EXPECT_EQ(dod.dod_DrawMesh(nullptr), -3);

    // Vertex sets: visible ones are taken (nothing is placed without a device, so the draws
    // answer -5); a box behind the eye is invisible.
    const Vertex3D_COLUV triangle[3] = {
        {0, 0, 5, 0xFFFFFFFFu, 0, 0}, {1, 0, 5, 0xFFFFFFFFu, 1, 0}, {0, 1, 5, 0xFFFFFFFFu, 0, 1}};
    const BoundingBox inFront{0, 0, 5, 1, 1, 0}, behind{0, 0, -5, 1, 1, 0};
    EXPECT_EQ(dod.dod_IsBBoxVisible(&inFront), 1);
    EXPECT_EQ(dod.dod_IsBBoxVisible(&behind), 0);
    EXPECT_EQ(dod.dod_SetVertexBuffer_COLUV(triangle, 3, &inFront), 0);
    EXPECT_EQ(dod.dod_DrawTriangleListVB(1), -5);
    const Vertex3D_COL positions[3] = {
        {0, 0, 5, 0xFFFFFFFFu}, {1, 0, 5, 0xFFFFFFFFu}, {0, 1, 5, 0xFFFFFFFFu}};
    const float values[2] = {0.0f, 1.0f};
    const IndexedVertex triples[3] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}};
    EXPECT_EQ(dod.dod_SetIndexedVertexBuffer(positions, 3, values, 2, triples, 3, &inFront), 0);
    const uint8_t list[3] = {0, 1, 2};
    EXPECT_EQ(dod.dod_DrawIndexedTriangleListVB(list, 1), -5);
    EXPECT_EQ(dod.dod_SetVertexBuffer_COLUV(triangle, 3, &behind), -4);
    dlclose(library);
}

}  // namespace
