/*
 * Keeps a running byte count of geometry memory and ties the blocks of one object to a group that
 * is freed as a unit. A new group gets its zeroed record as block 0 and goes to the front of a
 * singly linked list that ends at a static sentinel, so walks compare with the sentinel's address
 * and not with null. Later blocks join through AllocGroupBlock, and freeing the group unlinks it
 * and returns each block to the counter.
 */
#include "pixmoor/scene3d/ObjectMemory.h"

#include "pixmoor/device2d/core/AlignedMemory.h"
#include "pixmoor/device2d/core/MemoryWatch.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

int32_t g_GeometryMemory = 0;

namespace {
AllocationGroup g_groupSentinel{};

void CountGeometry(int64_t delta) {
    // The sum is made in unsigned arithmetic, so a total past the int32 range wraps instead of
    // being undefined signed overflow.
    g_GeometryMemory = int32_t(uint32_t(g_GeometryMemory) + uint32_t(delta));
    if (g_MemoryWatch)
        CMemoryWatchDialog::SetGeometryMemory(g_GeometryMemory);
}
}  // namespace

AllocationGroup* g_AllocationGroups = &g_groupSentinel;

WorldObject* RecordOfZObject(ZObject* zobject) {
    if (!zobject)
        return nullptr;
    // A ZObject pointer is the address of maxDistanceSq inside the record, so stepping back by
    // that field's offset gives the record; ZObjectOf is the inverse.
    return reinterpret_cast<WorldObject*>(reinterpret_cast<char*>(zobject) -
                                          offsetof(WorldObject, maxDistanceSq));
}

ZObject* ZObjectOf(WorldObject* record) {
    return record ? reinterpret_cast<ZObject*>(&record->maxDistanceSq) : nullptr;
}

void* AllocGeometry(int32_t size) {
    if (size <= 0 || size > std::numeric_limits<int32_t>::max() - 64)
        return nullptr;
    void* block = AllocAligned(size);
    if (block)
        CountGeometry(int64_t(size) + 64);
    return block;
}

void FreeGeometry(void* block) {
    if (!block)
        return;
    // The size has to be read while the block still exists, because the counter must drop by the
    // same size + 64 that AllocGeometry added.
    const int64_t size = AlignedSize(block);
    FreeAligned(block);
    CountGeometry(-(size + 64));
}

int32_t GeometryBlockSize(const void* block) { return int32_t(AlignedSize(block)); }

AllocationGroup* NewAllocationGroup() {
    auto* group = static_cast<AllocationGroup*>(std::calloc(1, sizeof(AllocationGroup)));
    if (!group)
        return nullptr;
    auto* record = static_cast<WorldObject*>(AllocGroupBlock(group, int32_t(sizeof(WorldObject))));
    if (!record) {
        std::free(group);
        return nullptr;
    }
    std::memset(static_cast<void*>(record), 0, sizeof(WorldObject));
    group->record = record;
    group->next = g_AllocationGroups;
    g_AllocationGroups = group;
    return group;
}

void* AllocGroupBlock(AllocationGroup* group, int32_t size) {
    if (!group)
        return nullptr;
    void* block = AllocGeometry(size);
    if (!block)
        return nullptr;
    // The pointer array grows by one entry per block. The new array is complete before the old one
    // is freed, so a failed allocation leaves the group as it was.
    auto** blocks = static_cast<void**>(std::malloc(sizeof(void*) * size_t(group->count + 1)));
    if (!blocks) {
        FreeGeometry(block);
        return nullptr;
    }
    if (group->count > 0)
        std::memcpy(blocks, group->blocks, sizeof(void*) * size_t(group->count));
    blocks[group->count] = block;
    std::free(group->blocks);
    group->blocks = blocks;
    ++group->count;
    return block;
}

void FreeGroupBlock(AllocationGroup* group, void* block) {
    if (!group || !block)
        return;
    for (int32_t i = 0; i < group->count; ++i) {
        if (group->blocks[i] != block)
            continue;
        FreeGeometry(block);
        // Closes the gap and keeps the order: with count 4 and i 1, the two pointers after the
        // hole move down.
        std::memmove(group->blocks + i, group->blocks + i + 1, sizeof(void*) * size_t(group->count - i - 1));
        --group->count;
        return;
    }
}

AllocationGroup* FindAllocationGroup(const WorldObject* record) {
    if (!record)
        return nullptr;
    for (AllocationGroup* g = g_AllocationGroups; g != &g_groupSentinel; g = g->next)
        if (g->record == record)
            return g;
    return nullptr;
}

void FreeAllocationGroup(AllocationGroup* group) {
    if (!group || group == &g_groupSentinel)
        return;
    // link points at the pointer that leads to the current group, so the head and a middle group
    // are unlinked the same way.
    for (AllocationGroup** link = &g_AllocationGroups; *link != &g_groupSentinel; link = &(*link)->next) {
        if (*link == group) {
            *link = group->next;
            break;
        }
    }
    for (int32_t i = 0; i < group->count; ++i)
        FreeGeometry(group->blocks[i]);
    std::free(group->blocks);
    std::free(group);
}

void FreeAllAllocationGroups() {
    // Ends because each call unlinks the head it is given.
    while (g_AllocationGroups != &g_groupSentinel)
        FreeAllocationGroup(g_AllocationGroups);
}

void ResetCachedAngles(WorldObject* object) {
    for (RotationAngle& r : object->rotation) {
        r.cachedAngle = 1234.0f;
        r.sine = 0.0f;
        r.cosine = 1.0f;
    }
}

void ResetObjectTransform(WorldObject* object) {
    ResetCachedAngles(object);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            object->localMatrix[row][col] = (row == col) ? 1.0f : 0.0f;
            object->worldMatrix[row][col] = (row == col) ? 1.0f : 0.0f;
        }
}
