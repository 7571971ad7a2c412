#pragma once
// Registries of live library objects: a doubly linked list of pointer values with a
// 256-bucket hash index, so handles given to the exports can be tested quickly and all
// objects of a kind walked in the order they were added.
#include "pixmoor/device2d/core/FixedMemBlockManager.h"

#include <cstdint>

// One entry of the hash index.
struct HandleEntry {
    uintptr_t value;
    HandleEntry* nextInBucket;
};

// The hash index: a count and 256 bucket chains.
class CHandleListBase {
public:
    static constexpr int kBucketCount = 256;

    CHandleListBase() = default;
    virtual ~CHandleListBase() = default;
    CHandleListBase(const CHandleListBase&) = delete;
    CHandleListBase& operator=(const CHandleListBase&) = delete;

    // Bucket of a value: the sum of its four low bytes and their carries, mod 256.
    static unsigned BucketOf(uintptr_t v) {
        return static_cast<unsigned>((v + (v >> 8) + (v >> 16) + (v >> 24)) & 0xFF);
    }
    int GetCount() const { return m_Count; }

protected:
    void LinkBucket(HandleEntry* entry);
    // Takes the entry out of its bucket; false when it is not there.
    bool UnlinkBucket(HandleEntry* entry);
    HandleEntry* FindInBucket(uintptr_t value) const;

    int m_Count = 0;
    HandleEntry* m_Buckets[kBucketCount] = {};
};

// A list node: the index entry plus the list links.
struct HandleNode : HandleEntry {
    HandleNode* prev;
    HandleNode* next;
};

class CHandleList : public CHandleListBase {
public:
    CHandleList();
    ~CHandleList() override;

    // A new node at the head (Add) or the end (AddTail); duplicates are allowed.
    // False only when no node could be allocated.
    bool Add(uintptr_t value);
    bool AddTail(uintptr_t value);
    bool Add(const void* p) { return Add(reinterpret_cast<uintptr_t>(p)); }
    // Removes the first node of the value's bucket holding the value; false when absent.
    bool Remove(uintptr_t value);
    bool Remove(const void* p) { return Remove(reinterpret_cast<uintptr_t>(p)); }
    // Remove the value of the first or last node; the value, 0 when empty.
    uintptr_t RemoveFirst();
    uintptr_t RemoveLast();
    void RemoveAll();

    bool Contains(uintptr_t value) const { return FindInBucket(value) != nullptr; }
    bool Contains(const void* p) const { return Contains(reinterpret_cast<uintptr_t>(p)); }
    HandleNode* Find(uintptr_t value) const { return static_cast<HandleNode*>(FindInBucket(value)); }

    HandleNode* GetFirst() const;
    HandleNode* GetLast() const;
    // The position's value; the position moves to the next (previous) node, null past the
    // end. A null position gives 0.
    uintptr_t StepForward(HandleNode** position) const;
    uintptr_t StepBackward(HandleNode** position) const;
    // The node n steps before the last; null outside 0 .. count - 1.
    HandleNode* GetAt(int n) const;
    // Moves the node to the bucket of a new value.
    void ReKey(HandleNode* node, uintptr_t value);

private:
    HandleNode* NewNode(uintptr_t value);
    void Unlink(HandleNode* node);
    // Removes the node's value (as Remove does); the value, 0 for no node.
    uintptr_t RemoveValueOf(const HandleNode* node);

    HandleNode m_Head;  // m_Head.next is the first node
    HandleNode m_Tail;  // m_Tail.prev is the last node
    CFixedMemBlockManager m_Alloc;
};

// A handle list that carries a name for the developers.
class CNamedHandleList : public CHandleList {
public:
    explicit CNamedHandleList(const char* name) : m_Name(name) {}
    const char* GetName() const { return m_Name; }

private:
    const char* m_Name;
};
