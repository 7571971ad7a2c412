/*
 * Keeps the three texture memory sums and passes each new total on to the memory watch. Both the
 * Set and the Add functions end in a setter, which stores the sum and then mirrors it.
 */
#include "pixmoor/device2d/TextureMemory.h"

#include "pixmoor/device2d/GlConfig.h"
#include "pixmoor/device2d/MemoryWatch.h"

namespace TextureMemory {
namespace {
int64_t g_system = 0;
int64_t g_cache = 0;
int64_t g_video = 0;
} // namespace

int64_t GetSystemMemory() { return g_system; }
int64_t GetCacheMemory() { return g_cache; }
int64_t GetVideoMemory() { return g_video; }

void SetSystemMemory(int64_t bytes) {
    g_system = bytes;
    CMemoryWatchDialog::SetSystemMemory(bytes);
}

void SetCacheMemory(int64_t bytes) {
    g_cache = bytes;
    CMemoryWatchDialog::SetCacheMemory(bytes);
}

void SetVideoMemory(int64_t bytes) {
    g_video = bytes;
    CMemoryWatchDialog::SetVideoMemory(bytes);
}

// The delta is signed: 4096 bytes with a delta of -1024 become 3072. Nothing stops a sum at zero,
// so additions and removals must balance.
void AddSystemMemory(int64_t delta) { SetSystemMemory(g_system + delta); }
void AddCacheMemory(int64_t delta) { SetCacheMemory(g_cache + delta); }
void AddVideoMemory(int64_t delta) { SetVideoMemory(g_video + delta); }

int64_t CacheBudget() { return g_GlSettings.TextureCacheSize; }
int64_t VideoBudget() { return g_GlSettings.VideoMemorySize; }

void Reset() {
    g_system = g_cache = g_video = 0;
}

} // namespace TextureMemory
