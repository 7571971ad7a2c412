// Worlds, objects and their level-of-detail chains. Handles given by callers are checked
// against the registries before use: an address that is not a live record of the right kind
// is refused with the export's failure value and changes nothing.
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/device2d/core/ResourceSource.h"
#include "pixmoor/device2d/core/ResourceStream.h"
#include "pixmoor/scene3d/ObjectFile.h"
#include "pixmoor/scene3d/Scene.h"

#include <cstring>

WorldObject* g_ActiveWorld = nullptr;

namespace {

bool IsObject(const WorldObject* object) { return object && IsObjectHandle(object); }
bool IsWorld(const WorldObject* world) { return IsObject(world) && world->kind == kKindWorld; }

bool IsStale(const WorldObject* link) { return link && !IsObjectHandle(link); }

// Calls f for each live member of a child list. A member that is no longer registered ends
// the walk, and so does a list longer than the registry (it could only be a loop).
template <typename F> void ForEachChild(WorldObject* head, F f) {
    int32_t left = g_GlobalDODObjectList.GetCount();
    for (WorldObject* o = head; o && IsObjectHandle(o) && left-- > 0;) {
        WorldObject* next = o->nextSibling;
        f(o);
        o = next;
    }
}

// The parent the object really hangs under: its parent link when that is a live record
// whose child lists hold the object (a clone keeps its source's parent link but is in no
// list), else null.
WorldObject* LinkedParentOf(const WorldObject* object) {
    WorldObject* parent = object->parent;
    if (!parent || !IsObjectHandle(parent))
        return nullptr;
    bool found = false;
    auto match = [&](WorldObject* child) { found = found || child == object; };
    ForEachChild(parent->firstChild, match);
    ForEachChild(parent->firstAttachment, match);
    return found ? parent : nullptr;
}

bool IsAncestorOrSelf(const WorldObject* candidate, const WorldObject* object) {
    int32_t left = g_GlobalDODObjectList.GetCount();
    for (const WorldObject* o = object; o && left-- >= 0; o = LinkedParentOf(o))
        if (o == candidate)
            return true;
    return false;
}

void LinkChild(WorldObject* child, WorldObject* parent, float x, float y, float z, int32_t list,
               float radius) {
    WorldObject*& head = list == 0 ? parent->firstChild : parent->firstAttachment;
    child->nextSibling = head;
    if (head)
        head->prevSibling = child;
    child->prevSibling = nullptr;
    head = child;
    child->parent = parent;
    child->position[0] = x;
    child->position[1] = y;
    child->position[2] = z;
    child->subtreeRadius = radius;
    ResetObjectTransform(child);
}

int32_t DetachObject(WorldObject* object) {
    if (!IsObject(object) || CountStaleLinks(object) || !object->parent)
        return 0;
    WorldObject* next = object->nextSibling;
    WorldObject* prev = object->prevSibling;
    if (next)
        next->prevSibling = prev;
    if (prev)
        prev->nextSibling = next;
    WorldObject* parent = object->parent;
    if (parent->firstChild == object)
        parent->firstChild = next;
    if (parent->firstAttachment == object)
        parent->firstAttachment = next;
    object->parent = object->prevSibling = object->nextSibling = nullptr;
    return 1;
}

bool InChain(WorldObject* object, ZObject* zobject) {
    int32_t left = g_GlobalZObjectList.GetCount();
    for (ZObject* z = ZObjectOf(object); z && left-- >= 0; z = RecordOfZObject(z)->nextLevel) {
        if (z == zobject)
            return true;
        if (z != ZObjectOf(object) && !IsZObjectHandle(z))
            break;
    }
    return false;
}

// Copies a block that ends with an end-mark entry into a new block of the group, reading no
// further than the source block's size. Null when it cannot be made.
template <typename T>
T* CopyEndMarkedBlock(AllocationGroup* group, const T* source, T endMark, int32_t* entries) {
    const int32_t capacity = GeometryBlockSize(source) / int32_t(sizeof(T));
    int32_t n = 0;
    while (n < capacity && source[n] != endMark)
        ++n;
    auto* copy = static_cast<T*>(AllocGroupBlock(group, int32_t(sizeof(T)) * (n + 1)));
    if (!copy)
        return nullptr;
    std::memcpy(static_cast<void*>(copy), source, sizeof(T) * size_t(n));
    copy[n] = endMark;
    if (entries)
        *entries = n;
    return copy;
}

// The clone's own node table and nodes: every node link is re-pointed to the copy of the
// node it named, found by the target's table entry (work offset / 80).
bool CloneNodes(AllocationGroup* group, WorldObject* clone) {
    int32_t count = 0;
    ObjectNode** table = CopyEndMarkedBlock(group, clone->nodeTable, kNodeTableEnd, &count);
    if (!table)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!table[i])
            continue;
        auto* node = static_cast<ObjectNode*>(AllocGroupBlock(group, int32_t(sizeof(ObjectNode))));
        if (!node)
            return false;
        std::memcpy(static_cast<void*>(node), table[i], sizeof(ObjectNode));
        table[i] = node;
    }
    auto repoint = [&](ObjectNode* target) -> ObjectNode* {
        if (!target)
            return nullptr;
        const int32_t index = target->workOffset / 80;
        return index >= 0 && index < count ? table[index] : nullptr;
    };
    // The links still name the source's nodes, whose work offsets the copies share.
    for (int32_t i = 0; i < count; ++i) {
        ObjectNode* node = table[i];
        if (!node)
            continue;
        node->parent = repoint(node->parent);
        node->nextSibling = repoint(node->nextSibling);
        node->prevSibling = repoint(node->prevSibling);
        node->firstChild = repoint(node->firstChild);
    }
    clone->rootNode = repoint(clone->rootNode);
    clone->nodeTable = table;
    return true;
}

WorldObject* LoadObjectFile(const char* name, WorldObject** loaded) {
    *loaded = nullptr;
    if (!name)
        return nullptr;
    CResourceStream stream(g_ArchiveContainer);
    if (!stream.Open(name, 64))
        return nullptr;
    *loaded = ReadObjectFile(stream);
    stream.Close();
    return *loaded;
}

void SetLevel(WorldObject* object, uint32_t userValue, double maxDistance) {
    object->maxDistanceSq = float(maxDistance * maxDistance);
    object->nextLevel = nullptr;
    object->userValue = int32_t(userValue);
}

}  // namespace

int32_t CountStaleLinks(const WorldObject* object) {
    int32_t stale = 0;
    for (const WorldObject* link : {object->parent, object->nextSibling, object->prevSibling,
                                    object->firstChild, object->firstAttachment})
        stale += IsStale(link) ? 1 : 0;
    int32_t left = g_GlobalZObjectList.GetCount();
    for (ZObject* z = object->nextLevel; z && left-- >= 0; z = RecordOfZObject(z)->nextLevel) {
        if (!IsZObjectHandle(z))
            return stale + 1;
    }
    return stale;
}

DOD_API WorldObject* dod_CreateWorld() {
    AllocationGroup* group = NewAllocationGroup();
    if (!group)
        return nullptr;
    WorldObject* world = group->record;
    ResetCachedAngles(world);
    world->kind = kKindWorld;
    g_ActiveWorld = world;
    g_AmbientColor = 0xFFFFFFFFu;
    SplitAmbientColour();
    AddObjectHandle(world);
    return world;
}

// Null is allowed (nothing is drawn); anything else must be a live world.
DOD_API WorldObject* dod_SetActiveWorld(WorldObject* world) {
    if (world && !IsWorld(world))
        return nullptr;
    WorldObject* previous = g_ActiveWorld;
    g_ActiveWorld = world;
    return previous;
}

// The world's children are not freed: their parent link becomes stale.
DOD_API int32_t dod_FreeWorld(WorldObject* world) {
    if (!IsWorld(world))
        return 0;
    FreeAllocationGroup(FindAllocationGroup(world));
    if (g_ActiveWorld == world)
        g_ActiveWorld = nullptr;
    return RemoveObjectHandle(world);
}

DOD_API WorldObject* dod_LoadObject(const char* name, uint32_t userValue, double maxDistance) {
    WorldObject* object = nullptr;
    if (!LoadObjectFile(name, &object))
        return nullptr;
    AddObjectHandle(object);
    SetLevel(object, userValue, maxDistance);
    ResetObjectTransform(object);
    return object;
}

// The child must not hang in a live parent's list (the caller detaches it first), and must
// be neither the parent nor one of its ancestors: either would close a loop. A child whose
// parent was freed, and a clone, may be added.
DOD_API WorldObject* dod_AddChildObject(WorldObject* child, WorldObject* parent, float x, float y, float z,
                                        int32_t list, float radius) {
    if (!IsObject(child) || !IsObject(parent) || (list != 0 && list != 1))
        return nullptr;
    if (CountStaleLinks(parent))
        return nullptr;
    if (LinkedParentOf(child) || IsAncestorOrSelf(child, parent))
        return nullptr;
    LinkChild(child, parent, x, y, z, list, radius);
    return child;
}

DOD_API WorldObject* dod_AddNullObject(WorldObject* parent, float x, float y, float z, int32_t list,
                                       float radius) {
    if (!IsObject(parent) || (list != 0 && list != 1) || CountStaleLinks(parent))
        return nullptr;
    AllocationGroup* group = NewAllocationGroup();
    if (!group)
        return nullptr;
    WorldObject* object = group->record;
    AddObjectHandle(object);
    LinkChild(object, parent, x, y, z, list, radius);
    object->kind = kKindNullObject;
    return object;
}

DOD_API int32_t dod_RemoveChildObject(WorldObject* object) { return DetachObject(object); }

// The clone owns its texture id list and node tree; meshes, polygons and the z-chain stay
// the source's.
DOD_API WorldObject* dod_CloneObject(WorldObject* object) {
    if (!IsObject(object) || CountStaleLinks(object))
        return nullptr;
    AllocationGroup* group = NewAllocationGroup();
    if (!group)
        return nullptr;
    WorldObject* clone = group->record;
    std::memcpy(static_cast<void*>(clone), object, sizeof(WorldObject));
    clone->flags |= kObjectFlagClone;
    clone->nextSibling = clone->prevSibling = nullptr;
    clone->firstChild = clone->firstAttachment = nullptr;
    bool made = true;
    if (clone->indexList) {
        clone->indexList = CopyEndMarkedBlock(group, object->indexList, kIndexListEnd, nullptr);
        made = clone->indexList != nullptr;
    }
    if (made && clone->rootNode && clone->nodeTable)
        made = CloneNodes(group, clone);
    if (!made) {
        FreeAllocationGroup(group);
        return nullptr;
    }
    ResetCachedAngles(clone);
    AddObjectHandle(clone);
    return clone;
}

// With valid links the object is detached and its children keep their sibling links with a
// null parent; whatever the links, its group is freed.
DOD_API int32_t dod_FreeObject(WorldObject* object) {
    if (!IsObject(object))
        return 0;
    if (!CountStaleLinks(object)) {
        DetachObject(object);
        auto orphan = [](WorldObject* child) { child->parent = nullptr; };
        ForEachChild(object->firstChild, orphan);
        ForEachChild(object->firstAttachment, orphan);
    }
    FreeAllocationGroup(FindAllocationGroup(object));
    if (g_ActiveWorld == object)
        g_ActiveWorld = nullptr;
    return RemoveObjectHandle(object);
}

DOD_API void dod_FreeAllObjects() {
    ClearObjectHandles();
    ClearZObjectHandles();
    FreeAllAllocationGroups();
    g_ActiveWorld = nullptr;
}

// A level of detail keeps no texture list and no node tree of its own.
DOD_API ZObject* dod_LoadZObject(const char* name, uint32_t userValue, double maxDistance) {
    WorldObject* record = nullptr;
    if (!LoadObjectFile(name, &record))
        return nullptr;
    ZObject* zobject = ZObjectOf(record);
    AddZObjectHandle(zobject);
    SetLevel(record, userValue, maxDistance);
    AllocationGroup* group = FindAllocationGroup(record);
    FreeGroupBlock(group, record->indexList);
    if (record->nodeTable) {
        const int32_t capacity = GeometryBlockSize(record->nodeTable) / int32_t(sizeof(ObjectNode*));
        for (int32_t i = 0; i < capacity && record->nodeTable[i] != kNodeTableEnd; ++i)
            FreeGroupBlock(group, record->nodeTable[i]);
        FreeGroupBlock(group, record->nodeTable);
    }
    record->indexList = nullptr;
    record->nodeTable = nullptr;
    return zobject;
}

// Appends the z-object at the end of the object's chain; distances never decrease along it.
// A z-object already in the chain is refused: linking it again would close a loop.
DOD_API int32_t dod_AddZObjectToObject(ZObject* zobject, WorldObject* object) {
    if (!IsObject(object) || !zobject || !IsZObjectHandle(zobject) || CountStaleLinks(object))
        return 0;
    if (InChain(object, zobject))
        return 0;
    WorldObject* level = RecordOfZObject(zobject);
    if (level->maxDistanceSq < object->maxDistanceSq) {
        ReportZObjectDistanceConflict();
        return 0;
    }
    WorldObject* last = object;
    while (last->nextLevel)
        last = RecordOfZObject(last->nextLevel);
    if (level->maxDistanceSq < last->maxDistanceSq) {
        ReportZObjectChainConflict();
        return 0;
    }
    level->nextLevel = nullptr;
    last->nextLevel = zobject;
    return 1;
}

DOD_API intptr_t dod_RemoveZObject(ZObject* zobject, WorldObject* object) {
    if (!IsObject(object) || !zobject || !IsZObjectHandle(zobject))
        return 0;
    if (const int32_t stale = CountStaleLinks(object))
        return stale;
    for (WorldObject* previous = object; previous->nextLevel;
         previous = RecordOfZObject(previous->nextLevel)) {
        if (previous->nextLevel == zobject) {
            ZObject* successor = RecordOfZObject(zobject)->nextLevel;
            previous->nextLevel = successor;
            return reinterpret_cast<intptr_t>(successor);
        }
    }
    return ReportZObjectNotFound();
}

// The caller removes the z-object from its chain first.
DOD_API int32_t dod_FreeZObject(ZObject* zobject) {
    if (!zobject || !IsZObjectHandle(zobject))
        return 0;
    FreeAllocationGroup(FindAllocationGroup(RecordOfZObject(zobject)));
    return RemoveZObjectHandle(zobject);
}
