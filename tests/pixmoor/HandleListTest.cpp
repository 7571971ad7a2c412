/*
 * Tests the storage and lookup layers behind the handle registries. CFixedMemBlockManager hands
 * out fixed-size items and reuses freed ones, CHandleList keeps values in a linked order and also
 * finds them through hash buckets, and the registries are global lists that record which addresses
 * are known handles. The last test checks the registry error reports through the dialog sink.
 */
#include "pixmoor/device2d/core/HandleList.h"
#include "pixmoor/device2d/core/FixedMemBlockManager.h"
#include "pixmoor/device2d/core/HandleRegistry.h"
#include "platform/Dialog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// StepBackward returns the value at the position and moves the position on, so the loop ends when
// it becomes null. From GetLast this yields the oldest Add first.
std::vector<uintptr_t> WalkBackward(const CHandleList& list) {
    std::vector<uintptr_t> out;
    HandleNode* pos = list.GetLast();
    while (pos)
        out.push_back(list.StepBackward(&pos));
    return out;
}

std::vector<uintptr_t> WalkForward(const CHandleList& list) {
    std::vector<uintptr_t> out;
    HandleNode* pos = list.GetFirst();
    while (pos)
        out.push_back(list.StepForward(&pos));
    return out;
}

TEST(FixedMemBlockManager, FreedItemsComeBackNewestFirstBeforeFreshSpace) {
    // Four items of 20 bytes per block, so the three live items and the fresh fourth one all fit
    // in the first block.
    CFixedMemBlockManager pool(4, 20);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(pool.GetHandedOutCount(), 3);
    pool.Free(a);
    pool.Free(c);
    EXPECT_EQ(pool.GetFreeCount(), 2);
    // The free items form a stack: a was freed before c, so c comes back first and then a.
    EXPECT_EQ(pool.Allocate(), c);
    EXPECT_EQ(pool.Allocate(), a);
    EXPECT_EQ(pool.GetFreeCount(), 0);
    EXPECT_EQ(pool.GetHandedOutCount(), 3);  // reuse does not count as fresh
    void* d = pool.Allocate();
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    EXPECT_NE(d, c);
    EXPECT_EQ(pool.GetHandedOutCount(), 4);
}

TEST(FixedMemBlockManager, ItemsSpanBlocksWithoutOverlapping) {
    CFixedMemBlockManager pool(3, 24);
    std::vector<unsigned char*> items;
    // At three items per block, 20 items need seven blocks. Each item is filled over its full 24
    // bytes with its own index.
    for (int i = 0; i < 20; ++i) {
        auto* p = static_cast<unsigned char*>(pool.Allocate());
        ASSERT_NE(p, nullptr);
        for (int k = 0; k < 24; ++k)
            p[k] = static_cast<unsigned char>(i);
        items.push_back(p);
    }
    // Checked only after all items are written, so that a later item overlapping an earlier one is
    // noticed.
    for (int i = 0; i < 20; ++i)
        for (int k = 0; k < 24; ++k)
            ASSERT_EQ(items[i][k], i) << "item " << i << " was overwritten";
    EXPECT_EQ(std::set<unsigned char*>(items.begin(), items.end()).size(), 20u);
}

TEST(FixedMemBlockManager, NotSetUpHandsOutNothing) {
    CFixedMemBlockManager empty;
    EXPECT_EQ(empty.Allocate(), nullptr);
    CFixedMemBlockManager zero(0, 0);
    EXPECT_EQ(zero.GetStride(), 0);
    EXPECT_EQ(zero.GetBlockSize(), 0);
    EXPECT_EQ(zero.Allocate(), nullptr);
    CFixedMemBlockManager noItems(0, 16);
    EXPECT_EQ(noItems.Allocate(), nullptr);
}

TEST(FixedMemBlockManager, DestroyClearsEverything) {
    CFixedMemBlockManager pool(2, 8);
    // The second Allocate takes back the item just freed, so one item is still handed out when
    // Destroy runs. Destroy also clears the stride, and the pool then hands out nothing, like one
    // that was never set up.
    pool.Free(pool.Allocate());
    pool.Allocate();
    pool.Destroy();
    EXPECT_EQ(pool.GetStride(), 0);
    EXPECT_EQ(pool.GetHandedOutCount(), 0);
    EXPECT_EQ(pool.GetFreeCount(), 0);
    EXPECT_EQ(pool.Allocate(), nullptr);
}

TEST(HandleList, AddKeepsInsertionOrderFromTheLastNodeBackward) {
    CHandleList list;
    EXPECT_EQ(list.GetLast(), nullptr);
    EXPECT_EQ(list.GetFirst(), nullptr);
    for (uintptr_t v : {10u, 20u, 30u})
        list.Add(v);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(WalkBackward(list), (std::vector<uintptr_t>{10, 20, 30}));
    EXPECT_EQ(WalkForward(list), (std::vector<uintptr_t>{30, 20, 10}));
    // AddTail inserts at the GetLast end, ahead of the oldest value. GetAt counts from that same
    // end, so index 0 is 5 and index 3 is 30.
    list.AddTail(5);
    EXPECT_EQ(WalkBackward(list), (std::vector<uintptr_t>{5, 10, 20, 30}));
    ASSERT_NE(list.GetAt(0), nullptr);
    EXPECT_EQ(list.GetAt(0)->value, 5u);
    EXPECT_EQ(list.GetAt(3)->value, 30u);
    EXPECT_EQ(list.GetAt(4), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);
}

TEST(HandleList, DuplicatesMakeTwoNodesAndRemoveTakesOne) {
    CHandleList list;
    list.Add(0x1234);
    // The list does not check for a value it already holds; code that adds a handle twice must
    // remove it twice.
    list.Add(0x1234);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(list.Remove(0x1234));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(list.Contains(0x1234));
    EXPECT_TRUE(list.Remove(0x1234));
    EXPECT_FALSE(list.Contains(0x1234));
    EXPECT_FALSE(list.Remove(0x1234));
    EXPECT_EQ(list.GetFirst(), nullptr);
}

TEST(HandleList, ValuesSharingABucketStayApart) {
    // 0x100 and 0x001 have the same byte sum, so they share a bucket.
    ASSERT_EQ(CHandleListBase::BucketOf(0x100), CHandleListBase::BucketOf(0x001));
    CHandleList list;
    list.Add(0x100);
    list.Add(0x001);
    list.Add(0x010);
    // Removes one of two nodes in the same bucket; the other must stay reachable both by lookup
    // and in the linked order.
    EXPECT_TRUE(list.Remove(0x100));
    EXPECT_TRUE(list.Contains(0x001));
    EXPECT_TRUE(list.Contains(0x010));
    EXPECT_FALSE(list.Contains(0x100));
    EXPECT_EQ(WalkBackward(list), (std::vector<uintptr_t>{0x001, 0x010}));
}

TEST(HandleList, RemoveFirstLastAllAndReKey) {
    CHandleList list;
    for (uintptr_t v = 1; v <= 40; ++v)  // more than one allocator block
        list.Add(v);
    // First is the newest value, 40, and last the oldest, 1, which leaves 2 to 39, or 38 nodes.
    EXPECT_EQ(list.RemoveFirst(), 40u);
    EXPECT_EQ(list.RemoveLast(), 1u);
    EXPECT_EQ(list.GetCount(), 38);
    HandleNode* node = list.Find(7);
    ASSERT_NE(node, nullptr);
    // The byte sum changes from 7 to 2 + 188 = 190, so the node has to be filed again under its
    // new value or Find(700) could miss it. The node itself stays the same, so pointers to it
    // remain valid.
    list.ReKey(node, 700);
    EXPECT_FALSE(list.Contains(7));
    EXPECT_TRUE(list.Contains(700));
    EXPECT_EQ(list.Find(700), node);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetLast(), nullptr);
    // An empty list returns 0, which looks the same as a stored 0, so callers that need to tell
    // them apart must check the count.
    EXPECT_EQ(list.RemoveLast(), 0u);
    HandleNode* none = nullptr;
    EXPECT_EQ(list.StepForward(&none), 0u);
}

TEST(HandleRegistry, RegistriesAddTestAndClear) {
    // Only the addresses matter, as distinct handle values. The registries are global, so the test
    // takes out each address before these locals go out of scope.
    int texture = 0, object = 0, zobject = 0, font = 0, light = 0;
    EXPECT_STREQ(g_GlobalTextureList.GetName(), "GlobalTextureList");
    AddTextureHandle(&texture);
    AddObjectHandle(&object);
    AddZObjectHandle(&zobject);
    AddFontHandle(&font);
    AddLightHandle(&light);
    EXPECT_TRUE(IsTextureHandle(&texture));
    EXPECT_FALSE(IsTextureHandle(&object));
    EXPECT_TRUE(IsObjectHandle(&object));
    EXPECT_TRUE(IsZObjectHandle(&zobject));
    EXPECT_TRUE(g_GlobalFontList.Contains(&font));
    EXPECT_TRUE(g_GlobalLightsList.Contains(&light));
    RemoveTextureHandle(&texture);
    EXPECT_FALSE(IsTextureHandle(&texture));
    ClearObjectHandles();
    ClearZObjectHandles();
    EXPECT_FALSE(IsObjectHandle(&object));
    EXPECT_FALSE(IsZObjectHandle(&zobject));
    RemoveFontHandle(&font);
    RemoveLightHandle(&light);
    EXPECT_EQ(g_GlobalFontList.GetCount(), 0);
    EXPECT_EQ(g_GlobalLightsList.GetCount(), 0);
}

TEST(HandleRegistry, ReportersShowTheirTextsAndCutLongDescriptions) {
    kvplat::ClearDialogSink();
    ReportZObjectNotFound();
    ReportZObjectChainConflict();
    ReportZObjectDistanceConflict();
    ReportUnlockZeroCount("tex.tga");
    const std::string longName(5000, 'x');
    ReportLockUncached(longName.c_str());
    ReportUnlockUncached(nullptr);
    // The sink keeps the boxes in call order, so the index matches the order of the report calls
    // above.
    auto boxes = kvplat::GetDialogSink();
    ASSERT_EQ(boxes.size(), 6u);
    for (const auto& b : boxes)
        EXPECT_EQ(b.caption, "DOD");
    EXPECT_EQ(boxes[0].text, "Das ZObjekt kann nicht im angegebenen Objekt gefunden werden\n");
    // rfind with start position 0 can match only at the beginning, so it works as a starts-with
    // test.
    EXPECT_EQ(boxes[1].text.rfind("In dem Objekt", 0), 0u);
    EXPECT_EQ(boxes[2].text.rfind("Die Maximaldistanz", 0), 0u);
    EXPECT_EQ(boxes[3].text, "CMemoryTexture::Unlock\n\nLockCount is ZERO\n\ntex.tga");
    EXPECT_EQ(boxes[4].text.rfind("CMemoryTexture::Lock\n\nReferenzing uncached texture\n\nxxx", 0), 0u);
    // The 5000-character name must be cut so that the whole message stays below 1024 characters.
    EXPECT_LT(boxes[4].text.size(), 1024u);
    // A null description is shown as empty text after the fixed part.
    EXPECT_EQ(boxes[5].text, "CMemoryTexture::Unlock\n\nReferenzing uncached texture\n\n");
}

}  // namespace
