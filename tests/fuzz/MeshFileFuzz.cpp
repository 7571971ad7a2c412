// The mesh file is outside input: any bytes must load or be refused without a fault, and a
// loaded mesh must walk and draw (direct path into the batch, or the clipping path) without
// reading outside its image. The header word, which the library does not read, picks the
// culling and the lights, so that the fuzzer reaches every lighting loop.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/scene3d/Device3D.h"
#include "pixmoor/scene3d/Mesh.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"
#include "pixmoor/scene3d/Scene.h"
#include "platform/d3d/Direct3DDevice.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

std::string Path() {
    static const std::string path = [] {
        char folder[] = "/tmp/kv-mesh-fuzz-XXXXXX";
        const char* made = mkdtemp(folder);
        if (!made)
            std::abort();
        return std::string(made) + "/in.qm";
    }();
    return path;
}

LightRecord g_lights[3];

kvplat::RecordingDevice& Device() {
    static kvplat::RecordingDevice device({-2000.0f, 2640.0f, -2000.0f, 2480.0f});
    static const bool made = [] {
        CreateDirect3DDevice(&device);
        dod_3dTrans_SetTranslation(0, 0, 8);
        for (int i = 0; i < 3; ++i) {
            g_lights[i].kind = kLightDirectional;
            g_lights[i].colour = 0xFF406080u;
            g_lights[i].vector[i] = -255.0f;
        }
        return true;
    }();
    (void)made;
    return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kvplat::RecordingDevice& device = Device();
    const std::string in = Path();
    std::FILE* f = std::fopen(in.c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    QuorlMesh* mesh = dod_LoadQuorlMesh(in.c_str());
    if (!mesh)
        return 0;
    const uint8_t options = MeshImageBytes(mesh)[0];
    CullingEnabled = options & 1;
    // 0 to 3 directional lights, chained.
    const int lights = (options >> 1) & 3;
    g_LightList = lights ? &g_lights[0] : nullptr;
    for (int i = 0; i < 3; ++i)
        g_lights[i].next = i + 1 < lights ? &g_lights[i + 1] : nullptr;
    uint32_t ids[8];
    if (dod_GetLocalTextureList(mesh, ids, 8) > 8)
        std::abort();
    const uint32_t callerIds[4] = {1, 2, 3, 4};
    dod_DrawQuorlMesh(mesh, (options & 8) ? callerIds : nullptr);
    FlushPrimitiveBatch();
    device.ClearLog();
    dod_FreeQuorlMesh(mesh);
    return 0;
}
