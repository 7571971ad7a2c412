/*
 * Selects the versions used by the five blitter banks from g_CpuFeatures and logs each step as
 * done. The word must be final before these run, since each set-up passes on the value it holds at
 * that moment.
 */
#include "pixmoor/device2d/blit/BlitterSetup.h"

#include "pixmoor/device2d/blit/Blitters.h"
#include "pixmoor/device2d/core/CpuFeatures.h"
#include "pixmoor/device2d/core/StartupLog.h"

// Each set-up points its bank at the versions the CPU feature word allows.
void SetupPlainBlitters() {
    SetupPlainBlitBank(g_CpuFeatures);
    LogStartupStep("SetupPlainBlitters");
}
void SetupStretchBlitters() {
    SetupStretchBlitBank(g_CpuFeatures);
    LogStartupStep("SetupStretchBlitters");
}
void SetupFilteredBlitters() {
    SetupFilteredBlitBank(g_CpuFeatures);
    LogStartupStep("SetupFilteredBlitters");
}
void SetupSpareBlitters() {
    SetupSpareBlitBank(g_CpuFeatures);
    LogStartupStep("SetupSpareBlitters");
}
void SetupRectFillers() {
    SetupRectFillBank(g_CpuFeatures);
    LogStartupStep("SetupRectFillers");
}
