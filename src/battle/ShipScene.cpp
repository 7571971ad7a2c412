/*
 * Keeps a scene's ships in slots and finds which contact boxes overlap. Slots move between a free
 * and a used list, while boxes come from a free chain of their own. Adding or moving a box leaves
 * its edges unsorted; UpdateContacts then sorts both edge lists, flips overlap bits as edges pass
 * each other, and calls OnSceneEvent for pairs that overlap on both axes. The bits have to agree
 * with the list order, so links and bits must change together.
 */
#include "battle/ShipScene.h"

#include <bit>
#include <cstring>

#include "battle/BattleShip.h"

CShipScene::CShipScene() {
    ResetSlotLists();
    for (int b = 0; b < kBoxCount; ++b)
        m_nextFreeBox[b] = b + 1 < kBoxCount ? static_cast<uint16_t>(b + 1) : kNoBox;
    for (int e = 0; e < kEdgeCount; ++e) {
        m_xNext[e] = m_xPrev[e] = kNoEdge;
        m_yNext[e] = m_yPrev[e] = kNoEdge;
    }
}

CShipScene::~CShipScene() { DestroyShips(); }

void CShipScene::ResetSlotLists() {
    for (int i = 0; i < kSlotCount; ++i) {
        // The byte casts supply the list ends: 0 - 1 and 254 + 1 both become 255, which is
        // kNoSlot.
        m_prevSlot[i] = static_cast<uint8_t>(i - 1);
        m_nextSlot[i] = static_cast<uint8_t>(i + 1);
    }
    m_prevSlot[0] = kNoSlot;
    m_usedHead = kNoSlot;
    m_freeHead = 0;
    m_shipCount = 0;
}

// The slot lists and m_shipCount are left as they were; ResetSlotLists is what restores them.
void CShipScene::DestroyShips() {
    for (auto& ship : m_ships)
        ship.reset();
}

void CShipScene::OnSceneEvent(uint16_t, uint16_t) {}

uint8_t CShipScene::TakeSlot(uint8_t wanted) {
    if (m_shipCount == kSlotCount)
        return kNoSlot;
    uint8_t slot = wanted == kNoSlot ? m_freeHead : wanted;
    if (slot >= kSlotCount || m_ships[slot])
        return kNoSlot;
    if (wanted != kNoSlot) {
        // The chosen slot must be on the free list.
        bool free = false;
        // A slot taken but not yet given a ship also has an empty m_ships entry, so only this walk
        // along the free list tells the two apart. The count n bounds the walk.
        uint8_t s = m_freeHead;
        for (int n = 0; s != kNoSlot && n < kSlotCount; ++n, s = m_nextSlot[s]) {
            if (s == slot) {
                free = true;
                break;
            }
        }
        if (!free)
            return kNoSlot;
    }
    const uint8_t prev = m_prevSlot[slot];
    const uint8_t next = m_nextSlot[slot];
    if (prev == kNoSlot)
        m_freeHead = next;
    else
        m_nextSlot[prev] = next;
    if (next != kNoSlot)
        m_prevSlot[next] = prev;
    m_prevSlot[slot] = kNoSlot;
    m_nextSlot[slot] = m_usedHead;
    if (m_usedHead != kNoSlot)
        m_prevSlot[m_usedHead] = slot;
    m_usedHead = slot;
    ++m_shipCount;
    return slot;
}

void CShipScene::SetShip(uint8_t slot, std::unique_ptr<CBattleShip> ship) {
    if (slot < kSlotCount)
        m_ships[slot] = std::move(ship);
}

bool CShipScene::RemoveShip(uint8_t slot) {
    if (slot >= kSlotCount || !m_ships[slot])
        return false;
    // The ship's destructor runs while the slot is still on the used list and counted in
    // m_shipCount.
    m_ships[slot].reset();
    const uint8_t prev = m_prevSlot[slot];
    const uint8_t next = m_nextSlot[slot];
    if (prev == kNoSlot)
        m_usedHead = next;
    else
        m_nextSlot[prev] = next;
    if (next != kNoSlot)
        m_prevSlot[next] = prev;
    m_prevSlot[slot] = kNoSlot;
    m_nextSlot[slot] = m_freeHead;
    if (m_freeHead != kNoSlot)
        m_prevSlot[m_freeHead] = slot;
    m_freeHead = slot;
    --m_shipCount;
    return true;
}

// The pair goes to the front whatever its coordinates. In list order the new box then ends before
// every other edge, which agrees with its empty overlap bits, and the swaps of the next sort set
// the bits as its edges move back.
void CShipScene::InsertEdgePair(uint16_t first, uint16_t* next, uint16_t* prev, uint16_t& head) {
    const uint16_t second = first + 1;
    next[second] = head;
    prev[second] = first;
    if (head != kNoEdge)
        prev[head] = second;
    next[first] = second;
    prev[first] = kNoEdge;
    head = first;
}

void CShipScene::UnlinkEdge(uint16_t edge, uint16_t* next, uint16_t* prev, uint16_t& head) {
    const uint16_t p = prev[edge];
    const uint16_t n = next[edge];
    if (p == kNoEdge)
        head = n;
    else
        next[p] = n;
    if (n != kNoEdge)
        prev[n] = p;
    next[edge] = prev[edge] = kNoEdge;
}

uint16_t CShipScene::AddContactBox(uint8_t kind, uint8_t owner, int16_t left, int16_t top, int16_t right,
                                   int16_t bottom) {
    const uint16_t box = m_freeBoxHead;
    // An empty free chain leaves kNoBox, 0xFFFF, in the head, so this test catches it.
    if (box >= kBoxCount)
        return kNoBox;
    m_freeBoxHead = m_nextFreeBox[box];
    m_boxInUse[box] = true;
    m_boxKind[box] = kind;
    m_boxOwner[box] = owner;
    // The odd edge is the right or bottom one: box 5 has edges 10 and 11, and edge >> 1 leads back
    // to 5.
    m_xEdge[2 * box] = left;
    m_xEdge[2 * box + 1] = right;
    m_yEdge[2 * box] = top;
    m_yEdge[2 * box + 1] = bottom;
    InsertEdgePair(static_cast<uint16_t>(2 * box), m_xNext, m_xPrev, m_xHead);
    InsertEdgePair(static_cast<uint16_t>(2 * box), m_yNext, m_yPrev, m_yHead);
    if (box + 1 > m_boxHighWater)
        m_boxHighWater = static_cast<uint16_t>(box + 1);
    return box;
}

void CShipScene::SetContactBox(uint16_t box, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (!IsBoxInUse(box))
        return;
    // The links stay as they are: reordering here would miss the bit changes that SortEdges makes
    // with its swaps.
    m_xEdge[2 * box] = left;
    m_xEdge[2 * box + 1] = right;
    m_yEdge[2 * box] = top;
    m_yEdge[2 * box + 1] = bottom;
}

void CShipScene::RemoveContactBox(uint16_t box) {
    if (!IsBoxInUse(box))
        return;
    m_boxInUse[box] = false;
    m_nextFreeBox[box] = m_freeBoxHead;
    m_freeBoxHead = box;
    for (uint16_t e = static_cast<uint16_t>(2 * box); e <= 2 * box + 1; ++e) {
        UnlinkEdge(e, m_xNext, m_xPrev, m_xHead);
        UnlinkEdge(e, m_yNext, m_yPrev, m_yHead);
    }
    // Overlap bits otherwise change only when edges swap, so any left here would pass to the next
    // box with this number. That is why its column in the other rows is cleared as well.
    std::memset(m_xOverlap[box], 0, sizeof m_xOverlap[box]);
    std::memset(m_yOverlap[box], 0, sizeof m_yOverlap[box]);
    const uint32_t mask = ~(uint32_t{1} << (box & 31));
    for (int row = 0; row < kBoxCount; ++row) {
        m_xOverlap[row][box >> 5] &= mask;
        m_yOverlap[row][box >> 5] &= mask;
    }
    if (box + 1 == m_boxHighWater)
        --m_boxHighWater;
}

// Bubble passes over one edge list until a pass makes no swap. A swap that moves a right edge
// before another box's left edge ends their overlap on this axis; one that moves a left edge
// before another box's right edge begins it.
void CShipScene::SortEdges(int16_t* coord, uint16_t* next, uint16_t* prev, uint16_t& head,
                           uint32_t (&overlap)[kBoxCount][kRowWords]) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        uint16_t a = head;
        while (a != kNoEdge && next[a] != kNoEdge) {
            const uint16_t b = next[a];
            // Equal coordinates are not swapped; otherwise two equal edges would trade places in
            // pass after pass and the sort would not end.
            if (coord[a] <= coord[b]) {
                a = b;
                continue;
            }
            // b moves in front of a.
            const uint16_t p = prev[a];
            const uint16_t n = next[b];
            if (p == kNoEdge)
                head = b;
            else
                next[p] = b;
            prev[b] = p;
            next[b] = a;
            prev[a] = b;
            next[a] = n;
            if (n != kNoEdge)
                prev[n] = a;
            swapped = true;

            const uint32_t boxA = a >> 1;
            const uint32_t boxB = b >> 1;
            if (boxA == boxB)
                continue;  // an inverted box never overlaps itself
            const bool aRight = a & 1;
            const bool bRight = b & 1;
            // Example: box 0 spans 0..10 and new box 1 spans 20..30, so the list starts as 20, 30,
            // 0, 10. Moving 0 before 30 sets the bit, and moving 10 before 20 in the next pass
            // clears it. The bits can be relied on only after the last pass.
            if (bRight && !aRight) {
                overlap[boxA][boxB >> 5] &= ~(uint32_t{1} << (boxB & 31));
                overlap[boxB][boxA >> 5] &= ~(uint32_t{1} << (boxA & 31));
            } else if (!bRight && aRight) {
                overlap[boxA][boxB >> 5] |= uint32_t{1} << (boxB & 31);
                overlap[boxB][boxA >> 5] |= uint32_t{1} << (boxA & 31);
            }
        }
    }
}

void CShipScene::UpdateContacts() {
    SortEdges(m_xEdge, m_xNext, m_xPrev, m_xHead, m_xOverlap);
    SortEdges(m_yEdge, m_yNext, m_yPrev, m_yHead, m_yOverlap);
    // A contact may remove boxes (a sunk ship, a salvo that hit), so the bounds are read anew.
    for (uint32_t i = 0; i < m_boxHighWater; ++i) {
        const uint32_t words = (m_boxHighWater + 31u) / 32u;
        for (uint32_t w = 0; w < words; ++w) {
            // This is a copy, so a call that removes a box does not stop the remaining pairs of
            // the word from being reported.
            uint32_t bits = m_xOverlap[i][w] & m_yOverlap[i][w];
            m_contacts[i][w] = bits;
            while (bits != 0) {
                const uint32_t k = static_cast<uint32_t>(std::countr_zero(bits));
                // Clears the lowest set bit, the one just read into k. With w = 2 and k = 3 the
                // partner is box 67.
                bits &= bits - 1;
                OnSceneEvent(static_cast<uint16_t>(i), static_cast<uint16_t>(32 * w + k));
            }
        }
    }
}
