// What the object file reader links against beyond its own sources, for the fuzz build: the
// node work count at its start value, and no memory-watch dialog.
#include "pixmoor/device2d/core/MemoryWatch.h"
#include "pixmoor/scene3d/SceneBuffers.h"

int32_t g_NodeWorkCount = 100;
CMemoryWatchDialog* g_MemoryWatch = nullptr;
void CMemoryWatchDialog::SetGeometryMemory(int64_t) {}
