#pragma once
// The 3D side's share in the library's start-up and shutdown and the blitter set-up order.
#include "pixmoor/device2d/core/CpuFeatures.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/RenderState.h"
#include "pixmoor/scene3d/SceneBuffers.h"

#include <cstdint>

// Clears the eight scene-buffer heads so the first frame starts empty.
void ResetSceneBuffers();
// Fills the 2048 reciprocals: entry 0 is 0, entry i is 0x10000 / i.
void BuildReciprocalTable();
uint32_t GetReciprocal(int i);
constexpr int kReciprocalCount = 2048;
// Runs once after g_CpuFeatures is set: drops the SSE bit without FXSR, then sets up the
// blitter banks and the 3D pipeline in their fixed order.
void InitBlitters();
// The 3D pipeline's work area and state variables to their start values.
void ResetPipelineState();

// The time-stamp counter at the last start, and the 64-bit difference at the last stop.
extern uint64_t g_CycleStart;
extern uint64_t g_CycleSpan;
// Where the counter is read; tests put their own counter here.
extern uint64_t (*CycleCounterSource)();
void StartCycleCounter();
void StopCycleCounter();

// Times a stretch of work in processor cycles.
class CCycleTimer {
public:
    void Start();
    // The cycles since Start.
    uint64_t Stop();
};
