// The stand-in library's exports with their real signatures, for the tests that read what the
// wrappers pass through or what the start-up code asks of the library.
#include "pixmoor/device2d/core/DodExports.h"

#include <cstdlib>

extern "C" void kvfake_Count(const char* name);
extern "C" int kvfake_CallCount(const char* name);

namespace {
void* g_archive = nullptr;
struct Dimensions {
    int32_t left, top, right, bottom;
    float nearZ, farZ;
};
Dimensions g_dimensions{};
int g_nextClipper = 0;
CClipRegion* g_clippers[8] = {};
}  // namespace

// Initialises unless KVFAKE_INIT_FAILS is set; with KVFAKE_INIT_FAILS_AFTER=n only the first n
// starts while the library stays loaded succeed.
DOD_API int32_t dod_InitHardware() {
    kvfake_Count("dod_InitHardware");
    if (std::getenv("KVFAKE_INIT_FAILS"))
        return 0;
    const char* after = std::getenv("KVFAKE_INIT_FAILS_AFTER");
    return after && kvfake_CallCount("dod_InitHardware") > std::atoi(after) ? 0 : 1;
}

DOD_API void* dod_SetArchive(void* container) {
    kvfake_Count("dod_SetArchive");
    void* previous = g_archive;
    g_archive = container;
    return previous;
}

DOD_API int32_t dod_SetScreenDimensions(int32_t left, int32_t top, int32_t right, int32_t bottom, float nearZ,
                                        float farZ) {
    kvfake_Count("dod_SetScreenDimensions");
    g_dimensions = Dimensions{left, top, right, bottom, nearZ, farZ};
    return right - left + bottom - top;
}

// Distinct addresses for the clippers the start-up keeps.
DOD_API CClipRegion* dod_GetRectClipper() {
    kvfake_Count("dod_GetRectClipper");
    static char storage[8];
    return reinterpret_cast<CClipRegion*>(&storage[g_nextClipper++ % 8]);
}

DOD_API void dod_FreeRectClipper(CClipRegion* clipper) {
    kvfake_Count("dod_FreeRectClipper");
    for (CClipRegion*& c : g_clippers)
        if (!c) {
            c = clipper;
            break;
        }
}

extern "C" __attribute__((visibility("default"))) void* kvfake_Archive() { return g_archive; }
extern "C" __attribute__((visibility("default"))) void kvfake_Dimensions(int32_t* ints, float* floats) {
    ints[0] = g_dimensions.left;
    ints[1] = g_dimensions.top;
    ints[2] = g_dimensions.right;
    ints[3] = g_dimensions.bottom;
    floats[0] = g_dimensions.nearZ;
    floats[1] = g_dimensions.farZ;
}

// A screen opens and switches unless KVFAKE_SCREEN_FAILS is set.
DOD_API CVideoPrimarySurface* dod_InitScreen(void*, int32_t, const char*, ScreenMode*) {
    kvfake_Count("dod_InitScreen");
    static char screen;
    return std::getenv("KVFAKE_SCREEN_FAILS") ? nullptr : reinterpret_cast<CVideoPrimarySurface*>(&screen);
}

DOD_API int32_t dod_SwitchScreenMode(const ScreenMode*) {
    kvfake_Count("dod_SwitchScreenMode");
    return std::getenv("KVFAKE_SCREEN_FAILS") ? 0 : 1;
}

// The last filled rectangle or line, as four numbers.
namespace {
float g_lastShape[4] = {};
}

DOD_API void dod_FillSolidRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    kvfake_Count("dod_FillSolidRect");
    g_lastShape[0] = float(x), g_lastShape[1] = float(y), g_lastShape[2] = float(width),
    g_lastShape[3] = float(height);
}

DOD_API void dod_DrawLine(float x1, float y1, float x2, float y2) {
    kvfake_Count("dod_DrawLine");
    g_lastShape[0] = x1, g_lastShape[1] = y1, g_lastShape[2] = x2, g_lastShape[3] = y2;
}

extern "C" __attribute__((visibility("default"))) void kvfake_LastShape(float* out) {
    for (int i = 0; i < 4; ++i)
        out[i] = g_lastShape[i];
}
