/*
 * Owns the memory that drawing a scene works in: the node work buffer, the mesh vertex buffer and
 * the sizes of the sort buffers. The sort exports only store settings; SizeSceneBuffers compares
 * them with the sizes last made and allocates when one has to grow. It must therefore run before a
 * draw uses the buffers, and FreeSceneBuffers forgets the sizes so that the next call makes them
 * anew.
 */
#include "pixmoor/scene3d/SceneBuffers.h"

#include "pixmoor/device2d/core/AlignedMemory.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/StartupLog.h"
#include "pixmoor/scene3d/PolygonPath.h"
#include "pixmoor/scene3d/Scene.h"

#include <climits>

int32_t g_SortBufferSize = 0;
int32_t g_NodeWorkCount = 100;
unsigned char* NodeWorkBuffer = nullptr;
unsigned char* MeshVertexBuffer = nullptr;

namespace {
int32_t g_nodeWorkCountMade = 0;
int32_t g_sortBitsMade = -1;  // -1: no bucket table
int32_t g_sortBytesMade = 0;
}  // namespace

int32_t NodeWorkBytes() { return NodeWorkBuffer ? g_nodeWorkCountMade * kNodeWorkBytesPerCount : 0; }

bool IsNodeWorkOffset(int32_t offset) {
    // With 100 counts the buffer has 32000 bytes, so 31920 is the last offset accepted. The 64-bit
    // sum can't wrap for a large offset.
    return offset >= 0 && offset % kNodeWorkRecordBytes == 0 &&
           int64_t(offset) + kNodeWorkRecordBytes <= int64_t(NodeWorkBytes());
}

bool SizeSceneBuffers() {
    if (g_NodeWorkCount > g_nodeWorkCountMade || !NodeWorkBuffer) {
        // The old buffer goes first and its contents are not kept. If the new one fails, a made
        // count of 0 lets the next call try again.
        FreeAligned(NodeWorkBuffer);
        NodeWorkBuffer =
            static_cast<unsigned char*>(AllocAligned(int64_t(g_NodeWorkCount) * kNodeWorkBytesPerCount));
        g_nodeWorkCountMade = NodeWorkBuffer ? g_NodeWorkCount : 0;
    }
    const int32_t bits = g_SortBits, bytes = g_SortBufferSize;
    if (!HaveSortBuffers() || bits > g_sortBitsMade || bytes > g_sortBytesMade) {
        // Each size keeps the larger of made and asked: with 10 bits and 4096 bytes made, asking
        // for 8 and 8192 makes 10 and 8192.
        const int32_t makeBits = bits > g_sortBitsMade ? bits : g_sortBitsMade;
        const int32_t makeBytes = bytes > g_sortBytesMade ? bytes : g_sortBytesMade;
        if (SetupSortBuffers(makeBits, makeBytes)) {
            g_sortBitsMade = makeBits;
            g_sortBytesMade = makeBytes;
        } else {
            g_sortBitsMade = -1;
            g_sortBytesMade = 0;
        }
        // The setting stays at the bits asked for, even when a larger table was made.
        g_SortBits = bits;
    }
    UseSortBuffers(bits, bytes);
    return NodeWorkBuffer && HaveSortBuffers();
}

void* AllocMeshVertexBuffer() {
    if (!MeshVertexBuffer)
        MeshVertexBuffer = static_cast<unsigned char*>(AllocAligned(kMeshVertexBufferBytes));
    LogStartupStep("AllocMeshVertexBuffer");
    return MeshVertexBuffer;
}

void FreeSceneBuffers() {
    FreeAligned(MeshVertexBuffer);
    FreeAligned(NodeWorkBuffer);
    MeshVertexBuffer = nullptr;
    NodeWorkBuffer = nullptr;
    g_nodeWorkCountMade = 0;
    // The bits setting outlives the buffers, so a later draw rebuilds the same table.
    const int32_t bits = g_SortBits;
    FreeSortBuffers();
    g_SortBits = bits;
    g_sortBitsMade = -1;
    g_sortBytesMade = 0;
    g_ActiveWorld = nullptr;
    LogStartupStep("FreeSceneBuffers");
}

void RestoreRenderStateHook() {}

DOD_API int32_t dod_InitSorttable(int32_t bits, int32_t bufferBytes) {
    // The polygon buffer is made 512 bytes larger than asked.
    if (bits < 0 || bits > 16 || bufferBytes < 0 || bufferBytes > INT32_MAX - 512)
        return 0;
    g_SortBits = bits;
    g_SortBufferSize = bufferBytes;
    g_SortScale = 1.0f;
    return 1;
}

DOD_API int32_t dod_CleanupSorttable() {
    g_SortScale = 1.0f;
    g_SortFlags = 0;
    g_SortBits = 0;
    g_SortBufferSize = 0;
    return 0;
}

DOD_API float dod_SetSortScaleValue(float scale) {
    g_SortScale = scale;
    return scale;
}

DOD_API uint32_t dod_EnableSortFlags(uint32_t bits) {
    g_SortFlags |= bits;
    return bits;
}

DOD_API uint32_t dod_DisableSortFlags(uint32_t bits) {
    g_SortFlags &= ~bits;
    // Returns the complement of the argument, not the flags that remain.
    return ~bits;
}
