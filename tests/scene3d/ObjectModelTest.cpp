/*
 * Exercises the scene's registered records: worlds, objects, levels of detail, lights and the
 * geometry memory they are held in. A typical test builds a small graph through the dod_ calls,
 * then checks both the returned value and the raw links, because a refused call must leave the
 * lists as they were. Several tests go on using a pointer after its record was freed. Such a
 * pointer may be compared or handed to a call that looks it up, but the tests do not read through
 * it. The totals in g_GeometryMemory and the object list are global, so they are compared with a
 * baseline taken at the start of the test.
 */
#include "SceneFixture.h"

#include "pixmoor/device2d/core/AlignedMemory.h"
#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/device2d/core/MemoryWatch.h"
#include "pixmoor/scene3d/ObjectMemory.h"
#include "pixmoor/scene3d/Transform.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

// Fixture whose helpers build levels of detail and copy linked lists into vectors, so that a test
// can compare a whole list, order included, in one expression.
class ObjectModel : public SceneTest {
protected:
    // A level of detail as the object file reader leaves it: a registered record of its own
    // group.
    static ZObject* MakeZObject(float maxDistanceSq) {
        // The new group's record holds the distance, and the returned pointer is the ZObject view
        // of that same record. The handle is registered last, once the distance is set. A level
        // made here belongs to no object until a test adds it.
        AllocationGroup* group = NewAllocationGroup();
        group->record->maxDistanceSq = maxDistanceSq;
        ZObject* z = ZObjectOf(group->record);
        AddZObjectHandle(z);
        return z;
    }

    // The first link comes from the object itself, the later ones from the record behind each
    // ZObject. The walk stops at 16 levels, so a chain that loops gives a vector of wrong length
    // instead of hanging the test.
    static std::vector<ZObject*> Chain(WorldObject* object) {
        std::vector<ZObject*> levels;
        for (ZObject* z = object->nextLevel; z && levels.size() < 16; z = RecordOfZObject(z)->nextLevel)
            levels.push_back(z);
        return levels;
    }

    // The members of a child list, at most 16, so that a loop shows as a long list.
    static std::vector<WorldObject*> Children(WorldObject* head) {
        std::vector<WorldObject*> list;
        for (WorldObject* o = head; o && list.size() < 16; o = o->nextSibling)
            list.push_back(o);
        return list;
    }
};

// Distances along a chain may stay equal or grow but not shrink, counted from the object's own
// maximum distance.
TEST_F(ObjectModel, TheLevelChainAcceptsEqualDistancesAndRefusesSmallerOnes) {
    WorldObject* world = dod_CreateWorld();
    WorldObject* object = dod_AddNullObject(world, 0, 0, 0, 0, 1.0f);
    // The object's limit of 4 is the lower bound for the first level. Level 4 is accepted as equal
    // and 9 follows it. Then 3 is refused because it is below the object's 4, and 5 because it is
    // below the last level's 9, although it is above the object's limit.
    object->maxDistanceSq = 4.0f;
    ZObject* equal = MakeZObject(4.0f);
    ZObject* far = MakeZObject(9.0f);
    ZObject* belowObject = MakeZObject(3.0f);
    ZObject* belowLast = MakeZObject(5.0f);

    EXPECT_EQ(dod_AddZObjectToObject(equal, object), 1);
    EXPECT_EQ(dod_AddZObjectToObject(far, object), 1);
    EXPECT_EQ(dod_AddZObjectToObject(belowObject, object), 0);
    EXPECT_EQ(dod_AddZObjectToObject(belowLast, object), 0);
    EXPECT_EQ(dod_AddZObjectToObject(equal, object), 0) << "already in the chain: a loop";
    // Three additions were refused but only two boxes are expected: adding a level that is already
    // in the chain fails without a message.
    const auto boxes = kvplat::GetDialogSink();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.rfind("Die Maximaldistanz", 0), 0u) << "message 23";
    EXPECT_EQ(boxes[1].text.rfind("In dem Objekt", 0), 0u) << "message 24";
    EXPECT_EQ(Chain(object), (std::vector<ZObject*>{equal, far}));

    // Removing the last level succeeds with a null result; a level not in the chain shows
    // message 25 and answers the box.
    EXPECT_EQ(dod_RemoveZObject(far, object), 0);
    EXPECT_EQ(Chain(object), (std::vector<ZObject*>{equal}));
    // Emptied so that the single box expected next can only come from the failed removal.
    kvplat::ClearDialogSink();
    EXPECT_NE(dod_RemoveZObject(far, object), 0);
    ASSERT_EQ(kvplat::GetDialogSink().size(), 1u);
    EXPECT_EQ(kvplat::GetDialogSink()[0].text,
              "Das ZObjekt kann nicht im angegebenen Objekt gefunden werden\n");

    // A freed level left in a chain is a stale link: removal answers the count and changes
    // nothing.
    EXPECT_EQ(dod_FreeZObject(equal), 1);
    // The second free of the same pointer answers 0, because the first one ended its registration.
    EXPECT_EQ(dod_FreeZObject(equal), 0);
    // The chain still holds the freed level, and the level asked for is not in it. The answer is 1
    // here, unlike the removals above, so a nonzero result does not mean that something was
    // unlinked.
    EXPECT_EQ(dod_RemoveZObject(belowLast, object), 1);
    EXPECT_EQ(object->nextLevel, equal);
}

// Freeing a world does not visit its children. The child keeps a parent pointer to a record that
// is gone, and the calls that would follow that pointer have to refuse it.
TEST_F(ObjectModel, FreeingAWorldLeavesItsChildrenWithAStaleParent) {
    WorldObject* world = dod_CreateWorld();
    WorldObject* child = dod_AddNullObject(world, 1, 2, 3, 0, 5.0f);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->kind, kKindNullObject);
    EXPECT_EQ(child->position[2], 3.0f);
    EXPECT_EQ(child->subtreeRadius, 5.0f);
    EXPECT_EQ(dod_FreeWorld(world), 1);
    EXPECT_EQ(dod_SetActiveWorld(nullptr), nullptr) << "the freed world is no longer active";
    // Only the address is compared; the freed world is not read.
    EXPECT_EQ(child->parent, world) << "not detached";
    // Detaching would have to change the parent's child list, which no longer exists, so it is
    // refused. Cloning is refused as well, but the child can still be freed, once.
    EXPECT_EQ(dod_RemoveChildObject(child), 0);
    EXPECT_EQ(dod_CloneObject(child), nullptr);
    EXPECT_EQ(dod_FreeObject(child), 1);
    EXPECT_EQ(dod_FreeObject(child), 0);
}

// Freeing an object, unlike freeing a world, clears the parent pointer of its children in both
// lists, while the links between the siblings stay as they were.
TEST_F(ObjectModel, FreeingAParentLeavesItsChildrenLinkedWithANullParent) {
    WorldObject* world = dod_CreateWorld();
    WorldObject* parent = dod_AddNullObject(world, 0, 0, 0, 0, 1.0f);
    WorldObject* a = dod_AddNullObject(parent, 0, 0, 0, 0, 1.0f);
    WorldObject* b = dod_AddNullObject(parent, 0, 0, 0, 0, 1.0f);
    // The argument before the radius picks the list: 0 is the child list and 1 the attachment
    // list. That is why this object is missing from the list checked next.
    WorldObject* attached = dod_AddNullObject(parent, 0, 0, 0, 1, 1.0f);
    EXPECT_EQ(Children(parent->firstChild), (std::vector<WorldObject*>{b, a})) << "pushed at the front";
    EXPECT_EQ(a->prevSibling, b);

    EXPECT_EQ(dod_FreeObject(parent), 1);
    EXPECT_EQ(Children(world->firstChild), std::vector<WorldObject*>{}) << "detached from the world";
    for (WorldObject* o : {a, b, attached})
        EXPECT_EQ(o->parent, nullptr);
    // The two former children still point at each other, although no parent heads their list any
    // more.
    EXPECT_EQ(b->nextSibling, a);
    EXPECT_EQ(a->prevSibling, b);
    // Without a live parent a child may be added again.
    EXPECT_EQ(dod_AddChildObject(attached, world, 0, 0, 0, 0, 1.0f), attached);
}

// A clone gets copies of what belongs to one instance, with the links inside the copied tree
// pointing at copied nodes. Mesh blocks are shared by address.
TEST_F(ObjectModel, AClonesOwnsItsTextureListAndNodeTreeAndSharesItsMeshes) {
    WorldObject* world = dod_CreateWorld();
    WorldObject* source = dod_AddNullObject(world, 0, 0, 0, 0, 1.0f);
    // The blocks are taken from the object's own group, so they are released together with the
    // object.
    AllocationGroup* group = FindAllocationGroup(source);
    ASSERT_NE(group, nullptr);
    // Texture ids {5, 7}, a node tree root -> (first, second) and a mesh block.
    auto* ids = static_cast<uint32_t*>(AllocGroupBlock(group, 3 * 4));
    ids[0] = 5, ids[1] = 7, ids[2] = kIndexListEnd;
    source->indexList = ids;
    ObjectNode* nodes[3];
    for (int i = 0; i < 3; ++i) {
        nodes[i] = static_cast<ObjectNode*>(AllocGroupBlock(group, int32_t(sizeof(ObjectNode))));
        // The block is cleared first, because only some links are set below and the others have to
        // read as null.
        std::memset(static_cast<void*>(nodes[i]), 0, sizeof(ObjectNode));
        nodes[i]->workOffset = 80 * i;
    }
    nodes[0]->firstChild = nodes[1];
    nodes[1]->parent = nodes[2]->parent = nodes[0];
    nodes[1]->nextSibling = nodes[2];
    nodes[2]->prevSibling = nodes[1];
    // Four slots for three nodes. The last holds kNodeTableEnd, which ends the table, so the copy
    // must carry it over too.
    auto** table = static_cast<ObjectNode**>(AllocGroupBlock(group, 4 * int32_t(sizeof(ObjectNode*))));
    table[0] = nodes[0], table[1] = nodes[1], table[2] = nodes[2], table[3] = kNodeTableEnd;
    source->rootNode = nodes[0];
    source->nodeTable = table;
    // The contents are never written or read here; only the address matters for the sharing check.
    source->polygons = AllocGroupBlock(group, 16);

    WorldObject* clone = dod_CloneObject(source);
    ASSERT_NE(clone, nullptr);
    // Cloning a clone shows that the copied list and tree are complete enough to be a source
    // themselves.
    WorldObject* second = dod_CloneObject(clone);
    ASSERT_NE(second, nullptr);
    for (WorldObject* c : {clone, second}) {
        SCOPED_TRACE(c == clone ? "clone" : "clone of the clone");
        EXPECT_TRUE(c->flags & kObjectFlagClone);
        EXPECT_EQ(c->parent, world) << "the copied parent stays";
        EXPECT_EQ(c->nextSibling, nullptr);
        EXPECT_EQ(c->polygons, source->polygons) << "meshes are shared";
        // Different address, same contents: a copied pointer would pass the content check below,
        // so the address is compared first.
        ASSERT_NE(c->indexList, source->indexList);
        EXPECT_EQ(std::vector<uint32_t>(c->indexList, c->indexList + 3),
                  (std::vector<uint32_t>{5, 7, kIndexListEnd}));
        ASSERT_NE(c->nodeTable, source->nodeTable);
        EXPECT_EQ(c->nodeTable[3], kNodeTableEnd);
        ObjectNode* root = c->rootNode;
        // The root pointer and the first table entry must name the same copied node. Two separate
        // copies of the root would fail here.
        EXPECT_EQ(root, c->nodeTable[0]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NE(c->nodeTable[i], nodes[i]);
        // These links are compared with the clone's own table. A node copied byte by byte without
        // adjusting its links would still point into the source tree.
        EXPECT_EQ(root->firstChild, c->nodeTable[1]);
        EXPECT_EQ(c->nodeTable[1]->nextSibling, c->nodeTable[2]);
        EXPECT_EQ(c->nodeTable[2]->prevSibling, c->nodeTable[1]);
        EXPECT_EQ(c->nodeTable[2]->parent, root);
    }
    EXPECT_EQ(Children(world->firstChild), std::vector<WorldObject*>{source}) << "clones are in no list";
    EXPECT_EQ(dod_FreeObject(clone), 1);
    // Read after the first clone is gone: the second was made from it, so a tree shared between
    // the two would be stale by now.
    EXPECT_EQ(second->nodeTable[0]->firstChild, second->nodeTable[1]) << "each clone owns its tree";
}

// Lights are linked newest first. A setter works only on the light kind it belongs to, and removal
// only on a live light.
TEST_F(ObjectModel, LightsAreRemovedOnceAndOnlyAsLights) {
    LightRecord* sun = dod_AddDirectionalLight(0, 0, 255, 0x80112233u, 9);
    LightRecord* lamp = dod_AddPointLight(1, 2, 3, 0xFFFFFFFFu, 4, 0.5f);
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(g_LightList, lamp);
    // The direction is stored negated and with length 255: (0, 0, 255) becomes -255 in z, and (3,
    // 0, 0) further down becomes -255 in x, not -3.
    EXPECT_EQ(sun->vector[2], -255.0f);
    // The colour 0x80112233 is split into two words with one channel in each half. Green 0x22 sits
    // above alpha 0x80, giving 0x00220080, and blue 0x33 sits above red 0x11, giving 0x00330011.
    EXPECT_EQ(sun->colourAG, 0x22u * 65536 + 0x80);
    EXPECT_EQ(sun->colourRB, 0x33u * 65536 + 0x11);
    EXPECT_EQ(dod_SetLightPosition(sun, 1, 1, 1), 0) << "not a point light";
    EXPECT_EQ(dod_SetLightDirection(lamp, 1, 0, 0), 0) << "not a directional light";
    EXPECT_EQ(dod_SetLightDirection(sun, 3, 0, 0), 1);
    EXPECT_FLOAT_EQ(sun->vector[0], -255.0f);

    WorldObject* world = dod_CreateWorld();
    // The world is a live record, so only the check of its kind can refuse it.
    EXPECT_EQ(dod_RemoveLight(reinterpret_cast<LightRecord*>(world)), 0) << "a record of another kind";
    EXPECT_EQ(dod_RemoveLight(sun), 1);
    EXPECT_EQ(dod_RemoveLight(sun), 0);
    EXPECT_EQ(dod_SetLightColor(sun, 0), nullptr);
    EXPECT_EQ(g_LightList, lamp);
    // The sun was added first and stood behind the lamp, so removing it must leave the lamp as
    // both head and end of the list.
    EXPECT_EQ(lamp->next, nullptr);
}

// Whatever a record takes, its group blocks and cloned lists included, is given back when that
// record is freed.
TEST_F(ObjectModel, GeometryMemoryReturnsToItsBaseline) {
    const int32_t baseline = g_GeometryMemory;
    WorldObject* world = dod_CreateWorld();
    EXPECT_GT(g_GeometryMemory, baseline);
    WorldObject* object = dod_AddNullObject(world, 0, 0, 0, 0, 1.0f);
    auto* ids = static_cast<uint32_t*>(AllocGroupBlock(FindAllocationGroup(object), 8));
    ids[0] = 1, ids[1] = kIndexListEnd;
    object->indexList = ids;
    WorldObject* clone = dod_CloneObject(object);
    LightRecord* light = dod_AddPointLight(0, 0, 0, 0, 0, 1.0f);
    EXPECT_EQ(dod_FreeObject(clone), 1);
    EXPECT_EQ(dod_RemoveLight(light), 1);
    EXPECT_EQ(dod_FreeObject(object), 1);
    EXPECT_EQ(dod_FreeWorld(world), 1);
    EXPECT_EQ(g_GeometryMemory, baseline);

    // This world is left to dod_FreeAllObjects on purpose. The result equals the baseline only if
    // no other records were live when the test began.
    dod_CreateWorld();
    dod_FreeAllObjects();
    EXPECT_EQ(g_GeometryMemory, baseline);
}

// Each block is counted as its size plus 64 bytes, so 1 counts as 65 and 100 as 164.
TEST_F(ObjectModel, BlocksAre32ByteAlignedAndSizesNearTheLimitAreRefused) {
    const int32_t baseline = g_GeometryMemory;
    for (int32_t size : {1, 31, 32, 100}) {
        void* block = AllocGeometry(size);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
        EXPECT_EQ(g_GeometryMemory, baseline + size + 64);
        // Fills the whole requested size, so that the block is really used to its last byte before
        // it is freed.
        std::memset(block, 0xAB, size_t(size));
        FreeGeometry(block);
    }
    // With the 64 extra bytes, INT_MAX - 63 is the smallest size whose total no longer fits in an
    // int32_t; INT_MAX - 64 would still reach exactly INT_MAX. Zero and negative sizes are refused
    // too.
    for (int32_t size : {0, -1, INT_MAX - 63, INT_MAX})
        EXPECT_EQ(AllocGeometry(size), nullptr) << size;
    EXPECT_EQ(g_GeometryMemory, baseline);
}

TEST_F(ObjectModel, TheMemoryWatchHearsOfGeometryOnlyWhileItExists) {
    CMemoryWatchDialog::ResetCounters();
    // Allocated while no watch is set, so the counters must stay at 0 although g_GeometryMemory
    // has grown.
    void* unseen = AllocGeometry(100);
    EXPECT_EQ(CMemoryWatchDialog::GetGeometryMemory().current, 0);
    CMemoryWatchDialog watch;
    g_MemoryWatch = &watch;
    void* seen = AllocGeometry(200);
    // The watch is given the running total, not the size of one block, so the 164 bytes of the
    // unseen block show up now.
    EXPECT_EQ(CMemoryWatchDialog::GetGeometryMemory().current, g_GeometryMemory);
    FreeGeometry(seen);
    EXPECT_EQ(CMemoryWatchDialog::GetGeometryMemory().current, g_GeometryMemory);
    // The peak was reached while the 200-byte block was live: 200 + 64 = 264 above the total that
    // remains after its release.
    EXPECT_EQ(CMemoryWatchDialog::GetGeometryMemory().highest, g_GeometryMemory + 264);
    // Cleared before the next free and before the local watch goes out of scope, since the global
    // would otherwise point at a destroyed object.
    g_MemoryWatch = nullptr;
    FreeGeometry(unseen);
    CMemoryWatchDialog::ResetCounters();

    // The aligned buffers below the geometry blocks.
    EXPECT_EQ(AllocAligned(-1), nullptr);
    EXPECT_EQ(AllocAligned(INT64_MAX), nullptr);
    // Unlike AllocGeometry, a size of 0 gives a real, aligned buffer here, which has to be freed.
    void* buffer = AllocAligned(0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 32, 0u);
    FreeAligned(buffer);
    FreeAligned(nullptr);
}

// Every refused call answers its failure value, changes nothing, and leaves every walk
// finite.
TEST_F(ObjectModel, HandlesThatAreNotLiveRecordsOfTheRightKindAreRefused) {
    WorldObject* world = dod_CreateWorld();
    WorldObject* parent = dod_AddNullObject(world, 0, 0, 0, 0, 1.0f);
    WorldObject* child = dod_AddNullObject(parent, 0, 0, 0, 0, 1.0f);
    WorldObject* grandchild = dod_AddNullObject(child, 0, 0, 0, 1, 1.0f);
    // A second world, so that moves between two separate trees can be tried, as well as hanging a
    // root below its own child.
    WorldObject* loose = dod_CreateWorld();
    WorldObject* looseChild = dod_AddNullObject(loose, 0, 0, 0, 0, 1.0f);
    WorldObject* freed = dod_CreateWorld();
    dod_FreeWorld(freed);
    // Names the active world explicitly after several were created, so that the check behind the
    // table can tell whether a refused call replaced it.
    dod_SetActiveWorld(world);
    LightRecord* light = dod_AddPointLight(0, 0, 0, 0, 0, 1.0f);
    // It has the kind of a world and differs from a real one in not being registered, so a check
    // of the kind alone would let it through.
    WorldObject fake{};
    fake.kind = kKindWorld;
    auto* lightAsObject = reinterpret_cast<WorldObject*>(light);

    struct Case {
        const char* what;
        intptr_t result;
    };
    // The calls run in order while the table is being filled, before the first expectation.
    // Pointers and counts are both widened to intptr_t, so a null pointer and a 0 can be checked
    // by one loop.
    const Case cases[] = {
        {"unregistered parent", intptr_t(dod_AddChildObject(loose, &fake, 0, 0, 0, 0, 1))},
        {"unregistered child", intptr_t(dod_AddChildObject(&fake, world, 0, 0, 0, 0, 1))},
        {"unregistered null-object parent", intptr_t(dod_AddNullObject(&fake, 0, 0, 0, 0, 1))},
        {"unregistered detach", dod_RemoveChildObject(&fake)},
        {"unregistered clone", intptr_t(dod_CloneObject(&fake))},
        {"unregistered free", dod_FreeObject(&fake)},
        {"unregistered world free", dod_FreeWorld(&fake)},
        {"unregistered active world", intptr_t(dod_SetActiveWorld(&fake))},
        {"freed world made active", intptr_t(dod_SetActiveWorld(freed))},
        {"freed world as parent", intptr_t(dod_AddNullObject(freed, 0, 0, 0, 0, 1))},
        {"freed world freed again", dod_FreeWorld(freed)},
        {"object freed as a world", dod_FreeWorld(parent)},
        {"object made the active world", intptr_t(dod_SetActiveWorld(parent))},
        {"light as an object", dod_FreeObject(lightAsObject)},
        {"light cloned", intptr_t(dod_CloneObject(lightAsObject))},
        {"z-chain of a light", dod_AddZObjectToObject(ZObjectOf(world), lightAsObject)},
        {"object as a light", intptr_t(dod_SetLightColor(reinterpret_cast<LightRecord*>(world), 1))},
        {"unregistered z-object", dod_AddZObjectToObject(ZObjectOf(&fake), world)},
        {"child added twice", intptr_t(dod_AddChildObject(child, parent, 0, 0, 0, 0, 1))},
        {"child added to another parent", intptr_t(dod_AddChildObject(child, loose, 0, 0, 0, 0, 1))},
        {"linked parent below its grandchild",
         intptr_t(dod_AddChildObject(parent, grandchild, 0, 0, 0, 0, 1))},
        {"root below its own child", intptr_t(dod_AddChildObject(loose, looseChild, 0, 0, 0, 0, 1))},
        {"object below itself", intptr_t(dod_AddChildObject(loose, loose, 0, 0, 0, 0, 1))},
        {"list 2", intptr_t(dod_AddNullObject(world, 0, 0, 0, 2, 1))},
        {"list 2 child", intptr_t(dod_AddChildObject(loose, world, 0, 0, 0, 2, 1))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, 0) << c.what;

    EXPECT_EQ(dod_SetActiveWorld(world), world) << "the active world is unchanged";
    // From here on the lists are compared with the tree as it was built, since a refused call
    // could return 0 and still have changed a link.
    EXPECT_EQ(Children(world->firstChild), std::vector<WorldObject*>{parent});
    EXPECT_EQ(Children(parent->firstChild), std::vector<WorldObject*>{child});
    EXPECT_EQ(Children(child->firstAttachment), std::vector<WorldObject*>{grandchild});
    EXPECT_EQ(Children(loose->firstChild), std::vector<WorldObject*>{looseChild});
    EXPECT_EQ(Children(looseChild->firstChild), std::vector<WorldObject*>{});
    EXPECT_EQ(parent->parent, world);
    EXPECT_EQ(light->kind, kLightPoint);

    // Once detached, the child may move.
    EXPECT_EQ(dod_RemoveChildObject(child), 1);
    // The same add was refused in the table while the child was linked. List 1 is chosen this
    // time, so the child appears among the attachments of its new parent.
    EXPECT_EQ(dod_AddChildObject(child, loose, 0, 0, 0, 1, 1), child);
    EXPECT_EQ(Children(loose->firstAttachment), std::vector<WorldObject*>{child});

    dod_FreeAllObjects();
    EXPECT_EQ(dod_SetActiveWorld(nullptr), nullptr) << "no world is active after all are freed";
}

TEST_F(ObjectModel, TheCurrentTransformIgnoresNullMatricesAndUnregisteredObjects) {
    // Not the identity, so that a call which resets the matrix instead of ignoring its argument
    // would be noticed.
    const float rotation[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    dod_3dTrans_LoadMatrix(rotation);
    dod_3dTrans_SetLightMatrix(rotation);
    const std::vector<float> before(CurrentMatrix, CurrentMatrix + 9);
    dod_3dTrans_LoadMatrix(nullptr);
    dod_3dTrans_SetLightMatrix(nullptr);
    WorldObject fake{};
    dod_3dTrans_FromObject(&fake);
    // Both matrices were loaded with the same rotation, so one saved copy serves for both
    // comparisons.
    EXPECT_EQ(std::vector<float>(CurrentMatrix, CurrentMatrix + 9), before);
    EXPECT_EQ(std::vector<float>(LightMatrix, LightMatrix + 9), before);
}

// A failed load must leave nothing behind: neither geometry memory nor an entry in the global
// object list. A null file name is answered like a missing file.
TEST_F(ObjectModel, ObjectsFromFilesThatCannotBeReadAreNull) {
    const int32_t baseline = g_GeometryMemory;
    const int objects = g_GlobalDODObjectList.GetCount();
    EXPECT_EQ(dod_LoadObject("no-such-object.6do", 1, 10.0), nullptr);
    EXPECT_EQ(dod_LoadZObject("no-such-object.6do", 1, 10.0), nullptr);
    EXPECT_EQ(dod_LoadObject(nullptr, 1, 10.0), nullptr);
    EXPECT_EQ(g_GeometryMemory, baseline);
    EXPECT_EQ(g_GlobalDODObjectList.GetCount(), objects);
}

}  // namespace
