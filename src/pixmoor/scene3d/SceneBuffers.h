#pragma once
// The scene buffers: the depth-sort buckets and polygon buffer, the node work buffer and the
// mesh vertex buffer. They grow before a draw and are freed only at shutdown, so drawing a
// scene allocates nothing once they have their size.
#include <cstdint>

// The sort settings (g_SortBits, g_SortFlags and g_SortScale live with the polygon path).
extern int32_t g_SortBufferSize;
// Node records of 320 bytes the node work buffer holds.
extern int32_t g_NodeWorkCount;

constexpr int32_t kNodeWorkBytesPerCount = 320;
constexpr int32_t kNodeWorkRecordBytes = 80;
constexpr int32_t kMeshVertexBufferBytes = 9216;

extern unsigned char* NodeWorkBuffer;
extern unsigned char* MeshVertexBuffer;
// The node work buffer's size in bytes (0 before the first draw).
int32_t NodeWorkBytes();
// True when a node record at this byte offset lies whole inside the node work buffer.
bool IsNodeWorkOffset(int32_t offset);

// Grows the buffers to the current settings and resets the polygon buffer's write position.
// False when a buffer could not be made.
bool SizeSceneBuffers();
// The 9216-byte mesh vertex buffer, made once at start-up.
void* AllocMeshVertexBuffer();
// Frees every scene buffer and clears the active world.
void FreeSceneBuffers();
// Called after a screen's render state was restored; nothing to do.
void RestoreRenderStateHook();
