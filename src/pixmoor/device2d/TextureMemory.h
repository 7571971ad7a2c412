#pragma once
// The texture cache's three memory sums, in bytes, each mirrored into the memory watch
// (which keeps the highest value and shows both):
//   system memory: height x pitch of every pixel block of memory and hardware textures;
//   cache: the same over the textures that are not static (budget "TextureCacheSize");
//   video: the mipmap chains of the textures resident for 3D drawing ("VideoMemorySize").
#include <cstdint>

namespace TextureMemory {

int64_t GetSystemMemory();
int64_t GetCacheMemory();
int64_t GetVideoMemory();

void SetSystemMemory(int64_t bytes);
void SetCacheMemory(int64_t bytes);
void SetVideoMemory(int64_t bytes);

void AddSystemMemory(int64_t delta);
void AddCacheMemory(int64_t delta);
void AddVideoMemory(int64_t delta);

// The budgets of gl.cfg, read when used so that a changed setting counts at once.
int64_t CacheBudget();
int64_t VideoBudget();

// All three sums to 0 (a fresh start-up).
void Reset();

} // namespace TextureMemory
