#include "pixmoor/scene3d/SceneFrame.h"

#include "pixmoor/device2d/blit/BlitterSetup.h"
#include "pixmoor/device2d/core/DrawState.h"
#include "pixmoor/device2d/core/StartupLog.h"
#include "pixmoor/scene3d/Scene.h"

#include <cstdlib>
#include <cstring>

namespace {
uint32_t g_sceneBufferHeads[8];
uint32_t g_reciprocals[kReciprocalCount];

// The three set-up routines of the 3D pipeline.
void SetupTransformPipeline() { LogStartupStep("SetupTransformPipeline"); }
void SetupClipPipeline() { LogStartupStep("SetupClipPipeline"); }
void SetupRasterPipeline() { LogStartupStep("SetupRasterPipeline"); }
}  // namespace

void ResetSceneBuffers() {
    std::memset(g_sceneBufferHeads, 0, sizeof g_sceneBufferHeads);
    LogStartupStep("ResetSceneBuffers");
}

void BuildReciprocalTable() {
    g_reciprocals[0] = 0;
    for (int i = 1; i < kReciprocalCount; ++i)
        g_reciprocals[i] = 0x10000u / static_cast<uint32_t>(i);
    LogStartupStep("BuildReciprocalTable");
}

uint32_t GetReciprocal(int i) { return i >= 0 && i < kReciprocalCount ? g_reciprocals[i] : 0; }

void InitBlitters() {
    if (!(g_CpuFeatures & kCpuFXSR))
        g_CpuFeatures &= ~kCpuSSE;
    LogStartupStep("InitBlitters");
    SetupPlainBlitters();
    SetupStretchBlitters();
    SetupFilteredBlitters();
    SetupSpareBlitters();
    SetupRectFillers();
    SetupTransformPipeline();
    SetupClipPipeline();
    SetupRasterPipeline();
}

void ResetPipelineState() {
    g_RenderState = RenderState{};
    CurrentDrawState().constantColor = 0xFFFFFFFFu;
    CurrentDrawState().blendMode = 0;
    LogStartupStep("ResetPipelineState");
}
