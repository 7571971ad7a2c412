/*
 * Keeps pointer-sized values in two structures at once: a doubly linked list for order and 256
 * hash chains for lookup. Each node belongs to both, so adding links it into its bucket and then
 * into the list, and removal undoes both before the node's memory goes back to the block
 * allocator. Two sentinel nodes stand at the ends, which spares the link code an empty-list case;
 * the accessors turn them into null.
 */
#include "pixmoor/device2d/core/HandleList.h"

void CHandleListBase::LinkBucket(HandleEntry* entry) {
    // New entries go to the front of the chain, so a lookup meets the newest duplicate first.
    // Example: 0x00401234 gives 0x34 + 0x12 + 0x40 + 0x00 = 0x86, bucket 134.
    HandleEntry*& head = m_Buckets[BucketOf(entry->value)];
    entry->nextInBucket = head;
    head = entry;
}

bool CHandleListBase::UnlinkBucket(HandleEntry* entry) {
    HandleEntry** link = &m_Buckets[BucketOf(entry->value)];
    while (*link) {
        if (*link == entry) {
            *link = entry->nextInBucket;
            entry->nextInBucket = nullptr;
            return true;
        }
        link = &(*link)->nextInBucket;
    }
    return false;
}

HandleEntry* CHandleListBase::FindInBucket(uintptr_t value) const {
    for (HandleEntry* e = m_Buckets[BucketOf(value)]; e; e = e->nextInBucket)
        if (e->value == value)
            return e;
    return nullptr;
}

CHandleList::CHandleList() : m_Alloc(16, static_cast<int>(sizeof(HandleNode))) {
    m_Head = HandleNode{};
    m_Tail = HandleNode{};
    m_Head.next = &m_Tail;
    m_Tail.prev = &m_Head;
}

CHandleList::~CHandleList() { RemoveAll(); }

HandleNode* CHandleList::NewNode(uintptr_t value) {
    auto* node = static_cast<HandleNode*>(m_Alloc.Allocate());
    if (!node)
        return nullptr;
    node->value = value;
    node->nextInBucket = nullptr;
    node->prev = node->next = nullptr;
    LinkBucket(node);
    ++m_Count;
    return node;
}

bool CHandleList::Add(uintptr_t value) {
    HandleNode* node = NewNode(value);
    if (!node)
        return false;
    node->prev = &m_Head;
    node->next = m_Head.next;
    // The old first node must be reached through m_Head.next before that link is overwritten.
    m_Head.next->prev = node;
    m_Head.next = node;
    return true;
}

bool CHandleList::AddTail(uintptr_t value) {
    HandleNode* node = NewNode(value);
    if (!node)
        return false;
    node->next = &m_Tail;
    node->prev = m_Tail.prev;
    m_Tail.prev->next = node;
    m_Tail.prev = node;
    return true;
}

void CHandleList::Unlink(HandleNode* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    node->prev = node->next = nullptr;
}

bool CHandleList::Remove(uintptr_t value) {
    HandleNode* node = Find(value);
    if (!node)
        return false;
    UnlinkBucket(node);
    Unlink(node);
    m_Alloc.Free(node);
    --m_Count;
    return true;
}

uintptr_t CHandleList::RemoveValueOf(const HandleNode* node) {
    if (!node)
        return 0;
    // Copied first, because Remove frees a node and this pointer may then be dead.
    const uintptr_t value = node->value;
    Remove(value);
    return value;
}

uintptr_t CHandleList::RemoveFirst() { return RemoveValueOf(GetFirst()); }

uintptr_t CHandleList::RemoveLast() { return RemoveValueOf(GetLast()); }

void CHandleList::RemoveAll() {
    while (m_Count > 0 && GetLast())
        RemoveLast();
}

HandleNode* CHandleList::GetFirst() const { return m_Head.next == &m_Tail ? nullptr : m_Head.next; }

HandleNode* CHandleList::GetLast() const { return m_Tail.prev == &m_Head ? nullptr : m_Tail.prev; }

uintptr_t CHandleList::StepForward(HandleNode** position) const {
    if (!position || !*position)
        return 0;
    HandleNode* node = *position;
    *position = node->next == &m_Tail ? nullptr : node->next;
    return node->value;
}

uintptr_t CHandleList::StepBackward(HandleNode** position) const {
    if (!position || !*position)
        return 0;
    HandleNode* node = *position;
    *position = node->prev == &m_Head ? nullptr : node->prev;
    return node->value;
}

// Index 0 is the last node, so a list filled with Add alone counts from its oldest value. With 3
// nodes, n = 2 walks back twice to the first.
HandleNode* CHandleList::GetAt(int n) const {
    if (n < 0 || n >= m_Count)
        return nullptr;
    HandleNode* node = GetLast();
    while (node && n-- > 0)
        node = node->prev == &m_Head ? nullptr : node->prev;
    return node;
}

void CHandleList::ReKey(HandleNode* node, uintptr_t value) {
    if (!node)
        return;
    // Must run while the old value is still in the node, since the bucket is computed from it. The
    // node's place in the list stays the same.
    UnlinkBucket(node);
    node->value = value;
    LinkBucket(node);
}
