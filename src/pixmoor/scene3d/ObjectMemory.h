#pragma once
// The memory of the 3D objects: geometry blocks counted in g_GeometryMemory, and the
// allocation groups that own every block of one object, so that freeing the group frees the
// object with all its data.
#include "pixmoor/scene3d/WorldObject.h"

#include <cstdint>

extern int32_t g_GeometryMemory;

// A 32-byte aligned block; size + 64 bytes are counted. Null for a size <= 0 or one for which
// size + 64 would overflow.
void* AllocGeometry(int32_t size);
// Null is ignored.
void FreeGeometry(void* block);
// The size given to AllocGeometry.
int32_t GeometryBlockSize(const void* block);

struct AllocationGroup {
    AllocationGroup* next;
    WorldObject* record;  // the first block
    int32_t count;
    void** blocks;
};

// The head of the group list; the list ends at a sentinel group, not at null.
extern AllocationGroup* g_AllocationGroups;

// A group pushed at the front, whose zeroed first block is its record; null when out of memory.
AllocationGroup* NewAllocationGroup();
void* AllocGroupBlock(AllocationGroup* group, int32_t size);
void FreeGroupBlock(AllocationGroup* group, void* block);
AllocationGroup* FindAllocationGroup(const WorldObject* record);
void FreeAllocationGroup(AllocationGroup* group);
void FreeAllAllocationGroups();

// Cached angles 1234.0 (not computed), sines 0, cosines 1.
void ResetCachedAngles(WorldObject* object);
// The cached angles reset and both matrices identity.
void ResetObjectTransform(WorldObject* object);
