#pragma once
// A clipper: a set of disjoint rectangles that grows by union and shrinks by difference,
// merging neighbours that share a whole edge, with a horizontal index so the rectangles
// overlapping a query are found without scanning the whole set.
#include "pixmoor/device2d/core/DodTypes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// A node of the index. A node whose top and bottom are both 0 is a bucket: a horizontal
// interval that only holds children; every other node holds one rectangle of the set.
struct ClipNode {
    ClipNode* nextSibling;
    ClipNode* firstChild;
    ClipNode* hitPrev;
    ClipNode* hitNext;
    ClipNode* listLink;  // pending and re-insert lists
    DodRect rect;
    uint8_t inHits;

    bool IsBucket() const { return rect.top == 0 && rect.bottom == 0; }
};

inline bool RectIsEmpty(const DodRect& r) { return r.left >= r.right || r.top >= r.bottom; }
// Touching rectangles do not overlap.
inline bool RectsOverlap(const DodRect& a, const DodRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// The common part; empty when they do not overlap.
inline DodRect IntersectRects(const DodRect& a, const DodRect& b) {
    return DodRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                   std::min(a.bottom, b.bottom)};
}
inline bool operator==(const DodRect& a, const DodRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class CClipRegion {
public:
    // A list under one node holding more than this many entries is split into buckets.
    static constexpr int kMaxSiblings = 16;

    CClipRegion();
    virtual ~CClipRegion();
    CClipRegion(const CClipRegion&) = delete;
    CClipRegion& operator=(const CClipRegion&) = delete;

    virtual void Add(const DodRect& rect);
    virtual void Subtract(const DodRect& rect);
    // The iteration filter; null clears it.
    virtual void SetFilter(const DodRect* rect);
    // Number of rectangles in the hit list.
    virtual int GetCount() const;
    // Fills the hit list (rectangles overlapping the filter, or all) and returns its head,
    // the iteration cursor.
    virtual const ClipNode* BeginIteration();
    // The cursor's rectangle; the cursor moves to the next hit (null after the last).
    virtual const DodRect* NextRect(const ClipNode** cursor);
    // Empties the set and zeroes the statistics.
    virtual void Reset();
    virtual void GetInfo(ClipperInfo* info) const;
    // Clones a sibling list with all descendants to *destination.
    virtual void CopyTree(ClipNode** destination, const ClipNode* source);
    virtual void CopyFrom(const CClipRegion& source);
    // Whether any rectangle of the set overlaps the rectangle (false for an empty one).
    virtual bool Intersects(const DodRect& rect);

    // Every rectangle of the set (in index order).
    std::vector<DodRect> GetRects() const;
    // Checks the index: sibling lists sorted by left edge, children horizontally inside
    // their parent, rectangles pairwise disjoint. Used by the tests.
    bool ValidateIndex() const;

protected:
    void Query(const DodRect& rect);
    void ClearHits();
    void PushHit(ClipNode* node);
    void UnlinkHit(ClipNode* node);

    ClipNode* NewNode(const DodRect& rect);
    void FreeNode(ClipNode* node);
    void FreeTree(ClipNode* first);

    void InsertInto(ClipNode* parent, ClipNode* node);
    void InsertRect(ClipNode* node);
    void SplitChildren(ClipNode* owner);
    bool FindLink(ClipNode* parent, const ClipNode* target, ClipNode*** link, ClipNode** owner);
    void RemoveFromTree(ClipNode* node);

    void CutAgainstHits(const DodRect& piece, ClipNode* hit);
    void CutAway(const DodRect& piece, const DodRect& hole);
    void PushPending(const DodRect& piece);
    ClipNode* FindMergePartner(const DodRect& r) const;
    void MergeOrInsert(ClipNode* node);
    void MergePendingAndRegrow();
    void FinishOperation();

    // Statistics.
    uint32_t m_AddCount = 0;
    uint32_t m_SubtractCount = 0;
    int32_t m_NodeCount = 0;
    int32_t m_HitCount = 0;
    uint32_t m_Reserved = 0;

    int32_t m_Split = 0;  // 1 only while an add or subtract runs
    DodRect m_Query{};
    ClipNode* m_Pending = nullptr;
    ClipNode* m_Reinsert = nullptr;
    ClipNode* m_HitHead = nullptr;
    ClipNode m_Root{};
    DodRect m_Filter{};
    uint8_t m_FilterOn = 0;
    uint8_t m_QueryState = 0;  // 2: the hit list holds exactly the rectangles overlapping m_Query
};

// The always-present empty clipper: it takes nothing and hands out no rectangle.
class CDefaultClipper : public CClipRegion {
public:
    void Add(const DodRect&) override {}
    void Subtract(const DodRect&) override {}
    void SetFilter(const DodRect*) override {}
    int GetCount() const override { return 1; }
    const ClipNode* BeginIteration() override { return nullptr; }
    const DodRect* NextRect(const ClipNode** cursor) override {
        if (cursor)
            *cursor = nullptr;
        return nullptr;
    }
    void Reset() override {}
    void GetInfo(ClipperInfo* info) const override {
        if (info)
            *info = ClipperInfo{};
    }
    void CopyFrom(const CClipRegion&) override {}
    bool Intersects(const DodRect&) override { return false; }
};
