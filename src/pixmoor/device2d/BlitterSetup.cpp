/*
 * Points the five blitter banks at versions matching g_CpuFeatures and logs each step. The feature
 * word is read at the moment of the call, so a later change to it reaches a bank only when its
 * set-up runs again.
 */
#include "pixmoor/device2d/BlitterSetup.h"

#include "pixmoor/device2d/Blitters.h"
#include "pixmoor/device2d/StartupLog.h"
#include "pixmoor/scene3d/SceneFrame.h"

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
