/*
 * Keeps a set of disjoint rectangles in a tree ordered by horizontal position: each sibling list
 * is sorted by left edge, and children lie within their parent's left-right span. Query gathers
 * the rectangles overlapping an area into a linked hit list, which adding, subtracting and
 * iterating work from. Add and Subtract cut rectangles into pieces on a pending list, then merge
 * each piece with a hit that shares a whole edge or put it into the tree. Merged rectangles wait
 * on a second list and are tried again until no partner is found. The nodes come from one pool
 * shared by all regions.
 */
#include "pixmoor/device2d/clip/ClipRegion.h"

#include "pixmoor/device2d/core/FixedMemBlockManager.h"

#include <cstdint>

namespace {
// One pool of nodes for every region, set up when the first region is made and released
// when the library is unloaded.
CFixedMemBlockManager& NodePool() {
    static CFixedMemBlockManager pool;
    return pool;
}

// Compares left and right edges only, so a child may lie far above or below its parent. Equal
// spans contain each other.
bool ContainsHorizontally(const ClipNode* outer, const ClipNode* inner) {
    return outer->rect.left <= inner->rect.left && inner->rect.right <= outer->rect.right;
}

// The rectangle enlarged by 1 on every side (held at the ends of the integer range).
int32_t Less1(int32_t v) { return v > INT32_MIN ? v - 1 : v; }
int32_t More1(int32_t v) { return v < INT32_MAX ? v + 1 : v; }
DodRect Grown(const DodRect& r) { return {Less1(r.left), Less1(r.top), More1(r.right), More1(r.bottom)}; }

// Visits every node that holds a rectangle, depth-first in index order.
template <class Node, class Visit> void ForEachRectNode(Node* node, Visit&& visit) {
    for (; node; node = node->nextSibling) {
        if (!node->IsBucket())
            visit(node);
        // Node is named outright because firstChild is a plain ClipNode* even in a const node;
        // deduction would turn a const walk into a mutable one.
        ForEachRectNode<Node>(node->firstChild, visit);
    }
}

int CountList(const ClipNode* first) {
    int n = 0;
    for (; first; first = first->nextSibling)
        ++n;
    return n;
}
}  // namespace

CClipRegion::CClipRegion() {
    if (!NodePool().IsSetUp())
        NodePool().Setup(32, static_cast<int>(sizeof(ClipNode)));
}

CClipRegion::~CClipRegion() {
    // Unlinking writes to the nodes, so the hit list is emptied before the tree gives them back to
    // the pool.
    ClearHits();
    FreeTree(m_Root.firstChild);
    m_Root.firstChild = nullptr;
}

// ---- nodes ----

ClipNode* CClipRegion::NewNode(const DodRect& rect) {
    auto* node = static_cast<ClipNode*>(NodePool().Allocate());
    if (!node)
        return nullptr;
    *node = ClipNode{};
    node->rect = rect;
    // Buckets are counted along with rectangles, so the node count can exceed the number of
    // rectangles.
    ++m_NodeCount;
    return node;
}

void CClipRegion::FreeNode(ClipNode* node) {
    if (!node)
        return;
    NodePool().Free(node);
    --m_NodeCount;
}

void CClipRegion::FreeTree(ClipNode* first) {
    while (first) {
        // The links are read before FreeNode, since a node must not be used once it is back in the
        // pool.
        ClipNode* next = first->nextSibling;
        FreeTree(first->firstChild);
        FreeNode(first);
        first = next;
    }
}

// ---- hit list ----

void CClipRegion::PushHit(ClipNode* node) {
    // A node has one pair of hit links, so linking it twice would break the list.
    if (node->inHits)
        return;
    node->hitPrev = nullptr;
    // New hits go to the front, so iteration runs in the reverse of the order in which the tree
    // was walked.
    node->hitNext = m_HitHead;
    if (m_HitHead)
        m_HitHead->hitPrev = node;
    m_HitHead = node;
    node->inHits = 1;
    ++m_HitCount;
}

void CClipRegion::UnlinkHit(ClipNode* node) {
    if (!node->inHits)
        return;
    if (node->hitPrev)
        node->hitPrev->hitNext = node->hitNext;
    else
        m_HitHead = node->hitNext;
    if (node->hitNext)
        node->hitNext->hitPrev = node->hitPrev;
    node->hitPrev = node->hitNext = nullptr;
    node->inHits = 0;
    --m_HitCount;
}

void CClipRegion::ClearHits() {
    while (m_HitHead)
        UnlinkHit(m_HitHead);
    m_HitCount = 0;
}

void CClipRegion::Query(const DodRect& rect) {
    // The list is reused when the same rectangle is asked for again, as when Intersects is
    // followed by BeginIteration with that rectangle as the filter. An empty rectangle gives an
    // empty list, which is kept as a valid answer too.
    if (m_QueryState == 2 && m_Query == rect)
        return;
    ClearHits();
    m_Query = rect;
    if (!RectIsEmpty(rect)) {
        // Depth-first over the lists; a list is sorted by left edge, so it ends at the first
        // node starting right of the query.
        struct Walker {
            CClipRegion* self;
            const DodRect& q;
            void Walk(ClipNode* node) {
                for (; node && node->rect.left <= q.right; node = node->nextSibling) {
                    // Children lie within their parent's span, so a node ending at or before the
                    // query's left edge rules out its whole subtree. Later siblings may still
                    // reach the query.
                    if (node->rect.right <= q.left)
                        continue;
                    if (!node->IsBucket() && RectsOverlap(node->rect, q))
                        self->PushHit(node);
                    Walk(node->firstChild);
                }
            }
        } walker{this, rect};
        walker.Walk(m_Root.firstChild);
    }
    m_QueryState = 2;
}

// ---- the index ----

void CClipRegion::InsertInto(ClipNode* parent, ClipNode* node) {
    // Goes down into the first sibling that starts further left and spans the node. A node with an
    // equal left edge is placed in front instead: adding span 0-5 to a list with 0-10 makes them
    // siblings, while adding 0-10 to a list with 0-5 takes 0-5 under it.
    ClipNode** link = &parent->firstChild;
    while (*link && (*link)->rect.left < node->rect.left) {
        ClipNode* child = *link;
        if (ContainsHorizontally(child, node)) {
            InsertInto(child, node);
            return;
        }
        link = &child->nextSibling;
    }
    node->nextSibling = *link;
    *link = node;
    // Following siblings that lie inside the new node move under it.
    ClipNode** follow = &node->nextSibling;
    while (*follow && (*follow)->rect.left <= node->rect.right) {
        ClipNode* sibling = *follow;
        if (ContainsHorizontally(node, sibling)) {
            *follow = sibling->nextSibling;
            sibling->nextSibling = nullptr;
            // The sibling brings its own subtree along. A split made by this call changes only
            // lists below the new node, so follow stays valid.
            InsertInto(node, sibling);
        } else {
            follow = &sibling->nextSibling;
        }
    }
    // Comes last because a split rearranges the list that the pointers above walk. A 17th entry
    // triggers it; the list of a bucket is not split here.
    if (m_Split && (parent == &m_Root || !parent->IsBucket()) && CountList(parent->firstChild) > kMaxSiblings)
        SplitChildren(parent);
}

void CClipRegion::InsertRect(ClipNode* node) {
    node->nextSibling = nullptr;
    InsertInto(&m_Root, node);
    // Pieces inserted early can become partners for later ones, and FindMergePartner looks only in
    // the hit list.
    if (m_QueryState == 2 && RectsOverlap(node->rect, m_Query))
        PushHit(node);
}

void CClipRegion::SplitChildren(ClipNode* owner) {
    ClipNode* first = owner->firstChild;
    if (!first)
        return;
    ClipNode* last = first;
    while (last->nextSibling)
        last = last->nextSibling;
    // The bounds are taken before any child moves. The right bound is the last child's right edge,
    // which need not be the largest; a child reaching past it fits neither half and stays in the
    // list.
    const int32_t left = first->rect.left;
    const int32_t right = last->rect.right;
    // Widened to 64 bits because a span can exceed int32_t: from -2000000000 to 2000000000 it is
    // 4000000000, and mid comes out as 0.
    const int32_t mid = static_cast<int32_t>(left + (static_cast<int64_t>(right) - left) / 2);
    const DodRect halves[2] = {{left, 0, mid, 0}, {mid, 0, right, 0}};

    for (const DodRect& half : halves) {
        // With a span of width 1, mid equals left and the first half is empty.
        if (half.left >= half.right)
            continue;
        // An existing bucket of the same interval takes the children; a new bucket is made
        // only when some child fits, so lists whose children all straddle the middle do
        // not collect empty buckets.
        ClipNode* bucket = nullptr;
        for (ClipNode* c = owner->firstChild; c; c = c->nextSibling)
            if (c->IsBucket() && c->rect.left == half.left && c->rect.right == half.right)
                bucket = c;
        const bool existing = bucket != nullptr;
        ClipNode** link = &owner->firstChild;
        while (*link) {
            ClipNode* child = *link;
            if (child != bucket && child->rect.left >= half.left && child->rect.right <= half.right) {
                if (!bucket) {
                    // Allocated before the child is unlinked, so a failure leaves the list whole.
                    bucket = NewNode(half);
                    if (!bucket)
                        return;
                }
                *link = child->nextSibling;
                child->nextSibling = nullptr;
                InsertInto(bucket, child);
                continue;
            }
            link = &child->nextSibling;
        }
        // A new bucket stays out of the list until the scan is over, then goes in at its sorted
        // place.
        if (bucket && !existing) {
            ClipNode** at = &owner->firstChild;
            while (*at && (*at)->rect.left < bucket->rect.left)
                at = &(*at)->nextSibling;
            bucket->nextSibling = *at;
            *at = bucket;
        }
    }
}

// Hands back the address of the pointer that leads to the target, so the caller can unlink it with
// one write. A failed descent does not end the search, since spans of siblings may overlap: 4-6
// can sit under 0-10 or under its sibling 2-12.
bool CClipRegion::FindLink(ClipNode* parent, const ClipNode* target, ClipNode*** link, ClipNode** owner) {
    for (ClipNode** at = &parent->firstChild; *at; at = &(*at)->nextSibling) {
        ClipNode* child = *at;
        if (child == target) {
            *link = at;
            *owner = parent;
            return true;
        }
        // The list is sorted, so no sibling from here on can be the target or contain it.
        if (child->rect.left > target->rect.left)
            return false;
        if (ContainsHorizontally(child, target) && FindLink(child, target, link, owner))
            return true;
    }
    return false;
}

void CClipRegion::RemoveFromTree(ClipNode* node) {
    // The node is taken out but not freed; the caller still owns it and can go on reading its
    // rectangle.
    UnlinkHit(node);
    ClipNode** link = nullptr;
    ClipNode* parent = nullptr;
    if (!FindLink(&m_Root, node, &link, &parent))
        return;
    *link = node->nextSibling;
    node->nextSibling = nullptr;
    ClipNode* child = node->firstChild;
    node->firstChild = nullptr;
    while (child) {
        ClipNode* next = child->nextSibling;
        child->nextSibling = nullptr;
        // The child's span lies within the removed node's and so within the parent's, which keeps
        // the containment rule when it moves up with its subtree.
        InsertInto(parent, child);
        child = next;
    }
    // A bucket left empty goes too.
    if (parent != &m_Root && parent->IsBucket() && !parent->firstChild) {
        // The recursion unlinks the bucket before it is freed, and goes on upwards if that empties
        // another bucket.
        RemoveFromTree(parent);
        FreeNode(parent);
    }
}

// ---- add and subtract ----

void CClipRegion::PushPending(const DodRect& piece) {
    ClipNode* node = NewNode(piece);
    if (!node)
        return;
    node->listLink = m_Pending;
    m_Pending = node;
}

// Splits the piece along a hit edge that runs through it and carries on with both parts from the
// same hit, since earlier hits were already found to miss the piece. With piece {0,0,10,10} and
// hit {4,0,6,10}, the cut at 6 leaves {6,0,10,10} pending, the cut at 4 leaves {0,0,4,10}, and
// {4,0,6,10} is dropped as covered. Once no edge crosses the piece, testing its top-left corner is
// enough.
void CClipRegion::CutAgainstHits(const DodRect& p, ClipNode* hit) {
    for (ClipNode* h = hit; h; h = h->hitNext) {
        const DodRect& r = h->rect;
        const bool vertical = r.top < p.bottom && p.top < r.bottom;
        const bool horizontal = r.left < p.right && p.left < r.right;
        if (vertical && r.right > p.left && r.right < p.right) {
            CutAgainstHits({r.right, p.top, p.right, p.bottom}, h);
            CutAgainstHits({p.left, p.top, r.right, p.bottom}, h);
            return;
        }
        if (vertical && r.left > p.left && r.left < p.right) {
            CutAgainstHits({r.left, p.top, p.right, p.bottom}, h);
            CutAgainstHits({p.left, p.top, r.left, p.bottom}, h);
            return;
        }
        if (horizontal && r.top > p.top && r.top < p.bottom) {
            CutAgainstHits({p.left, r.top, p.right, p.bottom}, h);
            CutAgainstHits({p.left, p.top, p.right, r.top}, h);
            return;
        }
        if (horizontal && r.bottom > p.top && r.bottom < p.bottom) {
            CutAgainstHits({p.left, r.bottom, p.right, p.bottom}, h);
            CutAgainstHits({p.left, p.top, p.right, r.bottom}, h);
            return;
        }
        // No edge of the hit crosses the piece: it lies wholly inside or outside the hit.
        if (p.left >= r.left && p.left < r.right && p.top >= r.top && p.top < r.bottom)
            return;
    }
    // Pieces are parked rather than inserted, because InsertRect would change the hit list while
    // the recursion is still walking it.
    PushPending(p);
}

// Slices p along the hole's edges until the parts no longer overlap it. For p {0,0,10,10} and hole
// {4,4,6,6} the pieces are {0,0,4,10}, {6,0,10,10}, {4,0,6,4} and {4,6,6,10}: full-height strips
// at the sides, short pieces above and below.
void CClipRegion::CutAway(const DodRect& p, const DodRect& hole) {
    if (!RectsOverlap(p, hole)) {
        PushPending(p);
        return;
    }
    if (hole.right > p.left && hole.right < p.right) {
        CutAway({p.left, p.top, hole.right, p.bottom}, hole);
        CutAway({hole.right, p.top, p.right, p.bottom}, hole);
    } else if (hole.left > p.left && hole.left < p.right) {
        CutAway({p.left, p.top, hole.left, p.bottom}, hole);
        CutAway({hole.left, p.top, p.right, p.bottom}, hole);
    } else if (hole.top > p.top && hole.top < p.bottom) {
        CutAway({p.left, p.top, p.right, hole.top}, hole);
        CutAway({p.left, hole.top, p.right, p.bottom}, hole);
    } else if (hole.bottom > p.top && hole.bottom < p.bottom) {
        CutAway({p.left, p.top, p.right, hole.bottom}, hole);
        CutAway({p.left, hole.bottom, p.right, p.bottom}, hole);
    }
    // else the piece lies inside the hole and is dropped
}

// Only an entire shared edge qualifies, so that the union of the two is again a rectangle.
ClipNode* CClipRegion::FindMergePartner(const DodRect& p) const {
    for (ClipNode* s = m_HitHead; s; s = s->hitNext) {
        const DodRect& r = s->rect;
        if (r.left == p.left && r.right == p.right && (r.top == p.bottom || r.bottom == p.top))
            return s;
        if (r.top == p.top && r.bottom == p.bottom && (r.left == p.right || r.right == p.left))
            return s;
    }
    return nullptr;
}

void CClipRegion::MergeOrInsert(ClipNode* node) {
    ClipNode* s = FindMergePartner(node->rect);
    if (!s) {
        InsertRect(node);
        return;
    }
    // Has to come before the rectangle changes: FindLink searches by the old left and right edges,
    // and the tree's order depends on them.
    RemoveFromTree(s);
    DodRect& r = s->rect;
    const DodRect& p = node->rect;
    if (r.left == p.left && r.right == p.right) {
        if (r.top == p.bottom)
            r.top = p.top;
        else
            r.bottom = p.bottom;
    } else if (r.left == p.right) {
        // Example: s {4,0,6,10} and piece {0,0,4,10} meet at 4, and s becomes {0,0,6,10}.
        r.left = p.left;
    } else {
        r.right = p.right;
    }
    // The partner now carries the union and waits here, because its larger shape may match further
    // neighbours.
    s->listLink = m_Reinsert;
    m_Reinsert = s;
    FreeNode(node);
}

void CClipRegion::MergePendingAndRegrow() {
    while (m_Pending) {
        ClipNode* p = m_Pending;
        m_Pending = p->listLink;
        p->listLink = nullptr;
        MergeOrInsert(p);
    }
    // This ends because each round either puts one rectangle into the tree or fuses two into one.
    while (m_Reinsert) {
        ClipNode* g = m_Reinsert;
        m_Reinsert = g->listLink;
        g->listLink = nullptr;
        // Touching does not count as overlap, so the query is widened: around {0,0,10,10} it
        // reaches 11 and finds a neighbour starting at 10. The rectangle itself is out of the tree
        // and cannot turn up.
        Query(Grown(g->rect));
        MergeOrInsert(g);
    }
}

void CClipRegion::FinishOperation() {
    // The set has changed and the last query may have been for a re-inserted rectangle, so the
    // next Query has to walk the tree again.
    m_Split = 0;
    ClearHits();
    m_QueryState = 0;
}

void CClipRegion::Add(const DodRect& rect) {
    if (RectIsEmpty(rect))
        return;
    Query(rect);
    m_Split = 1;
    // Only the new rectangle is cut, not the ones it meets. If it is already covered no piece is
    // left, yet the call still counts as an add.
    CutAgainstHits(rect, m_HitHead);
    MergePendingAndRegrow();
    ++m_AddCount;
    FinishOperation();
}

void CClipRegion::Subtract(const DodRect& rect) {
    if (RectIsEmpty(rect))
        return;
    // Rectangles touching the hole take part too, so they can merge with the pieces.
    Query(Grown(rect));
    m_Split = 1;
    for (ClipNode* h = m_HitHead; h;) {
        // Read first, because RemoveFromTree clears the node's hit links. The node is freed last,
        // as CutAway still needs its rectangle.
        ClipNode* next = h->hitNext;
        if (RectsOverlap(h->rect, rect)) {
            RemoveFromTree(h);  // takes only h out of the hit list
            CutAway(h->rect, rect);
            FreeNode(h);
        }
        h = next;
    }
    MergePendingAndRegrow();
    ++m_SubtractCount;
    FinishOperation();
}

// ---- iteration and the rest ----

void CClipRegion::SetFilter(const DodRect* rect) {
    if (rect) {
        m_Filter = *rect;
        m_FilterOn = 1;
    } else {
        m_FilterOn = 0;
    }
}

// Counts the current hits and not the set, so it is 0 once an Add or Subtract has run, until a
// query or iteration fills the list.
int CClipRegion::GetCount() const { return m_HitCount; }

const ClipNode* CClipRegion::BeginIteration() {
    if (m_FilterOn) {
        Query(m_Filter);
    } else {
        ClearHits();
        ForEachRectNode(m_Root.firstChild, [this](ClipNode* node) { PushHit(node); });
        // The list now holds the whole set and answers no particular query, so it must not be
        // reused by Query.
        m_QueryState = 0;
    }
    return m_HitHead;
}

const DodRect* CClipRegion::NextRect(const ClipNode** cursor) {
    if (!cursor || !*cursor)
        return nullptr;
    const ClipNode* node = *cursor;
    *cursor = node->hitNext;
    // Points into the node, so it holds only while that rectangle stays in the set.
    return &node->rect;
}

// The iteration filter is left as it was.
void CClipRegion::Reset() {
    ClearHits();
    FreeTree(m_Root.firstChild);
    m_Root.firstChild = nullptr;
    m_AddCount = m_SubtractCount = m_Reserved = 0;
    m_NodeCount = m_HitCount = 0;
    m_QueryState = 0;
}

void CClipRegion::GetInfo(ClipperInfo* info) const {
    if (!info)
        return;
    info->addCount = m_AddCount;
    info->subtractCount = m_SubtractCount;
    info->nodeCount = m_NodeCount;
    info->hitCount = m_HitCount;
    info->reserved = m_Reserved;
}

// Copies the shape directly, buckets included, without InsertInto. Only the rectangle is carried
// over, so clones start outside any hit list.
void CClipRegion::CopyTree(ClipNode** destination, const ClipNode* source) {
    for (; source; source = source->nextSibling) {
        ClipNode* clone = NewNode(source->rect);
        if (!clone)
            return;
        *destination = clone;
        CopyTree(&clone->firstChild, source->firstChild);
        destination = &clone->nextSibling;
    }
}

void CClipRegion::CopyFrom(const CClipRegion& source) {
    // Copying a region onto itself would first empty it.
    if (&source == this)
        return;
    Reset();
    if (source.m_Root.firstChild)
        CopyTree(&m_Root.firstChild, source.m_Root.firstChild);
    m_AddCount = source.m_AddCount;
    m_SubtractCount = source.m_SubtractCount;
    m_NodeCount = source.m_NodeCount;
    m_Reserved = source.m_Reserved;
    m_Filter = source.m_Filter;
    m_FilterOn = source.m_FilterOn;
    m_HitCount = 0;
    m_QueryState = 0;
}

bool CClipRegion::Intersects(const DodRect& rect) {
    if (RectIsEmpty(rect))
        return false;
    // The matches stay in the hit list, where BeginIteration can take them over. An iteration in
    // progress walks that same list.
    Query(rect);
    return m_HitCount > 0;
}

std::vector<DodRect> CClipRegion::GetRects() const {
    std::vector<DodRect> out;
    ForEachRectNode<const ClipNode>(m_Root.firstChild,
                                    [&out](const ClipNode* node) { out.push_back(node->rect); });
    return out;
}

bool CClipRegion::ValidateIndex() const {
    struct Checker {
        bool Walk(const ClipNode* parent, const ClipNode* node, bool root) {
            const ClipNode* prev = nullptr;
            for (; node; node = node->nextSibling) {
                if (prev && prev->rect.left > node->rect.left)
                    return false;
                // The root's own rectangle is all zero and bounds nothing, so containment is
                // tested from the second level down.
                if (!root && !ContainsHorizontally(parent, node))
                    return false;
                if (!node->IsBucket() && RectIsEmpty(node->rect))
                    return false;
                if (!Walk(node, node->firstChild, false))
                    return false;
                prev = node;
            }
            return true;
        }
    } checker;
    if (!checker.Walk(&m_Root, m_Root.firstChild, true))
        return false;
    const std::vector<DodRect> rects = GetRects();
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            if (RectsOverlap(rects[i], rects[j]))
                return false;
    return true;
}
