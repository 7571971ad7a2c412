// The lights: one list shared by all worlds, whose head each screen keeps, and the ambient
// colour. A light handle must be registered and of a light kind.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/scene3d/ObjectMemory.h"
#include "pixmoor/scene3d/Scene.h"

#include <cmath>
#include <cstring>

LightRecord* g_LightList = nullptr;
uint32_t g_AmbientColor = 0xFFFFFFFFu;
uint32_t AmbientAG = 0;
uint32_t AmbientRB = 0;

namespace {

bool IsLight(const LightRecord* light) {
    return light && IsLightHandle(light) && (light->kind == kLightDirectional || light->kind == kLightPoint);
}

void SetColour(LightRecord* light, uint32_t colour) {
    light->colour = colour;
    const uint32_t a = colour >> 24, r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    light->colourAG = g * 65536 + a;
    light->colourRB = b * 65536 + r;
}

// Minus the unit direction times 255.
void SetDirection(LightRecord* light, float dx, float dy, float dz) {
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float scale = length / 255.0f;
    light->vector[0] = -(dx / scale);
    light->vector[1] = -(dy / scale);
    light->vector[2] = -(dz / scale);
}

LightRecord* NewLight(uint8_t kind, uint32_t colour, uint32_t param) {
    auto* light = static_cast<LightRecord*>(AllocGeometry(int32_t(sizeof(LightRecord))));
    if (!light)
        return nullptr;
    std::memset(static_cast<void*>(light), 0, sizeof(LightRecord));
    light->kind = kind;
    light->next = g_LightList;
    g_LightList = light;
    SetColour(light, colour);
    light->param = param;
    return light;
}

}  // namespace

void SplitAmbientColour() {
    const uint32_t c = g_AmbientColor;
    AmbientAG = (c >> 24) + ((c >> 8) & 0xFF) * 65536;
    AmbientRB = ((c >> 16) & 0xFF) + (c & 0xFF) * 65536;
}

DOD_API LightRecord* dod_AddDirectionalLight(float dx, float dy, float dz, uint32_t colour, uint32_t param) {
    LightRecord* light = NewLight(kLightDirectional, colour, param);
    if (!light)
        return nullptr;
    SetDirection(light, dx, dy, dz);
    AddLightHandle(light);
    return light;
}

DOD_API LightRecord* dod_AddPointLight(float x, float y, float z, uint32_t colour, uint32_t param,
                                       float strength) {
    LightRecord* light = NewLight(kLightPoint, colour, param);
    if (!light)
        return nullptr;
    light->vector[0] = x;
    light->vector[1] = y;
    light->vector[2] = z;
    light->strength = strength;
    AddLightHandle(light);
    return light;
}

DOD_API LightRecord* dod_SetLightColor(LightRecord* light, uint32_t colour) {
    if (!IsLight(light))
        return nullptr;
    SetColour(light, colour);
    return light;
}

DOD_API int32_t dod_SetLightDirection(LightRecord* light, float dx, float dy, float dz) {
    if (!IsLight(light) || light->kind != kLightDirectional)
        return 0;
    SetDirection(light, dx, dy, dz);
    return 1;
}

DOD_API int32_t dod_SetLightPosition(LightRecord* light, float x, float y, float z) {
    if (!IsLight(light) || light->kind != kLightPoint)
        return 0;
    light->vector[0] = x;
    light->vector[1] = y;
    light->vector[2] = z;
    return 1;
}

DOD_API uint32_t dod_SetLightColorAmbient(uint32_t colour) {
    g_AmbientColor = colour;
    SplitAmbientColour();
    return colour;
}

DOD_API int32_t dod_RemoveLight(LightRecord* light) {
    if (!IsLight(light))
        return 0;
    // Each screen keeps its own list head, so a light may be held by another screen's list
    // (or, once that screen is gone, by none): it leaves all of them before it is freed.
    UnlinkLight(light);
    RemoveLightHandle(light);
    FreeGeometry(light);
    return 1;
}
