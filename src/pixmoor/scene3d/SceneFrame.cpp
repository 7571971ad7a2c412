/*
 * Prepares the tables and state the 3D side starts from and times work in processor cycles.
 * InitBlitters relies on g_CpuFeatures being set already and narrows it before the blitter set-up
 * runs. The timing functions and CCycleTimer share one global start and span, so only one
 * measurement can run at a time.
 */
#include "pixmoor/scene3d/SceneFrame.h"

#include "pixmoor/device2d/blit/BlitterSetup.h"
#include "pixmoor/device2d/core/DrawState.h"
#include "pixmoor/device2d/core/StartupLog.h"
#include "pixmoor/scene3d/Hierarchy.h"
#include "pixmoor/scene3d/Scene.h"

#include <cstdlib>
#include <cstring>
#include <x86intrin.h>

namespace {
uint32_t g_sceneBufferHeads[8];
uint32_t g_reciprocals[kReciprocalCount];

// The pipeline's own start-up step: nothing to prepare in this library.
void PipelineStartHook() { LogStartupStep("PipelineStartHook"); }

uint64_t ReadTimeStampCounter() { return __rdtsc(); }
}  // namespace

void ResetSceneBuffers() {
    std::memset(g_sceneBufferHeads, 0, sizeof g_sceneBufferHeads);
    LogStartupStep("ResetSceneBuffers");
}

void BuildReciprocalTable() {
    g_reciprocals[0] = 0;
    // Starts at 1 to avoid dividing by zero. The division truncates: entry 3 is 65536 / 3 = 21845.
    for (int i = 1; i < kReciprocalCount; ++i)
        g_reciprocals[i] = 0x10000u / static_cast<uint32_t>(i);
    LogStartupStep("BuildReciprocalTable");
}

// An index outside 0 to 2047 gives 0, the same answer as entry 0.
uint32_t GetReciprocal(int i) { return i >= 0 && i < kReciprocalCount ? g_reciprocals[i] : 0; }

void InitBlitters() {
    // UpdatePolygonTransform tests the same SSE bit, so clearing it here also stops the SSE matrix
    // copies from being built.
    if (!(g_CpuFeatures & kCpuFXSR))
        g_CpuFeatures &= ~kCpuSSE;
    LogStartupStep("InitBlitters");
    SetupPlainBlitters();
    SetupStretchBlitters();
    SetupFilteredBlitters();
    SetupSpareBlitters();
    SetupRectFillers();
    BuildSoaOffsetTable();
    LogStartupStep("BuildSoaOffsetTable");
    SelectSseRoutines();
    LogStartupStep("SelectSseRoutines");
    PipelineStartHook();
}

void ResetPipelineState() {
    g_RenderState = RenderState{};
    CurrentDrawState().constantColor = 0xFFFFFFFFu;
    CurrentDrawState().blendMode = 0;
    ResetSseConstantBlock();
    LogStartupStep("ResetPipelineState");
}

uint64_t g_CycleStart = 0;
uint64_t g_CycleSpan = 0;
uint64_t (*CycleCounterSource)() = ReadTimeStampCounter;

void StartCycleCounter() { g_CycleStart = CycleCounterSource(); }

// Unsigned subtraction keeps the span right even if the counter wraps once between the two reads.
void StopCycleCounter() { g_CycleSpan = CycleCounterSource() - g_CycleStart; }

void CCycleTimer::Start() { StartCycleCounter(); }

uint64_t CCycleTimer::Stop() {
    StopCycleCounter();
    return g_CycleSpan;
}
