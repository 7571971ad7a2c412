#include "pixmoor/device2d/BlitterSetup.h"

#include "pixmoor/device2d/StartupLog.h"

// The banks have only their plain versions so far; each set-up records that it ran.
void SetupPlainBlitters() { LogStartupStep("SetupPlainBlitters"); }
void SetupStretchBlitters() { LogStartupStep("SetupStretchBlitters"); }
void SetupFilteredBlitters() { LogStartupStep("SetupFilteredBlitters"); }
void SetupSpareBlitters() { LogStartupStep("SetupSpareBlitters"); }
void SetupRectFillers() { LogStartupStep("SetupRectFillers"); }
