#pragma once
// The common base of every place where ships move freely on a plane (the sea battles and the
// harbour traffic): up to 255 participant ships in one-byte slots, kept in a used and a free
// list, and a contact tracker of 768 axis-aligned boxes. Once per step the tracker sorts the
// box edges incrementally (they stay almost sorted from step to step), keeps the x and y
// overlap matrices up to date with the swaps, and reports every overlapping pair, in both
// orders, to the scene's one virtual operation. Fixed arrays only: nothing is allocated while
// a scene runs.
#include <cstdint>
#include <memory>

class CBattleShip;
class CSeaBattle;

class CShipScene {
public:
    static constexpr int kSlotCount = 255;
    static constexpr uint8_t kNoSlot = 255;
    static constexpr int kBoxCount = 768;
    static constexpr uint16_t kNoBox = 0xFFFF;
    static constexpr uint16_t kNoEdge = 0xFFFF;
    static constexpr int kEdgeCount = 2 * kBoxCount;
    static constexpr int kRowWords = kBoxCount / 32;

    CShipScene();
    virtual ~CShipScene();
    CShipScene(const CShipScene&) = delete;
    CShipScene& operator=(const CShipScene&) = delete;

    // The contact operation: boxes a and b overlap. The base does nothing.
    virtual void OnSceneEvent(uint16_t boxA, uint16_t boxB);
    // The sea battle this scene is, or null (the harbour traffic).
    virtual CSeaBattle* AsSeaBattle() { return nullptr; }

    // --- participant slots ---
    // Takes a free slot (the free head, or the given free slot) and puts it at the head of the
    // used list; kNoSlot when none is free or the given slot is not free.
    uint8_t TakeSlot(uint8_t wanted = kNoSlot);
    // Puts a ship into a slot taken before.
    void SetShip(uint8_t slot, std::unique_ptr<CBattleShip> ship);
    // Destroys the slot's ship and returns the slot to the head of the free list; false when
    // the slot holds no ship.
    bool RemoveShip(uint8_t slot);
    CBattleShip* GetShip(uint32_t slot) const { return slot < kSlotCount ? m_ships[slot].get() : nullptr; }

    // --- contact boxes ---
    // A new box of the kind and owner, or kNoBox when all 768 are in use. Its overlap bits
    // are set by the next update, when the sort moves its edges into place.
    uint16_t AddContactBox(uint8_t kind, uint8_t owner, int16_t left, int16_t top, int16_t right,
                           int16_t bottom);
    // New edges for a box; re-sorted by the next update. Nothing for kNoBox or a box not in use.
    void SetContactBox(uint16_t box, int16_t left, int16_t top, int16_t right, int16_t bottom);
    // Frees a box: its edges leave both lists and its row and column are cleared. Nothing for
    // kNoBox or a box not in use.
    void RemoveContactBox(uint16_t box);
    // Sorts the edges, updates the overlap matrices and reports every overlapping pair.
    void UpdateContacts();

    bool IsBoxInUse(uint16_t box) const { return box < kBoxCount && m_boxInUse[box]; }
    bool BoxesOverlap(uint16_t a, uint16_t b) const { return Bit(m_contacts, a, b); }
    uint16_t GetBoxHighWater() const { return m_boxHighWater; }

    // --- the record ---
    std::unique_ptr<CBattleShip> m_ships[kSlotCount];
    uint8_t m_prevSlot[kSlotCount];
    uint8_t m_nextSlot[kSlotCount];
    uint8_t m_usedHead = kNoSlot;
    uint8_t m_freeHead = 0;
    uint8_t m_shipCount = 0;

    uint8_t m_boxKind[kBoxCount] = {};
    uint8_t m_boxOwner[kBoxCount] = {};
    uint16_t m_freeBoxHead = 0;
    uint16_t m_nextFreeBox[kBoxCount];
    int16_t m_xEdge[kEdgeCount] = {};
    uint16_t m_xNext[kEdgeCount];
    uint16_t m_xPrev[kEdgeCount];
    uint16_t m_xHead = kNoEdge;
    int16_t m_yEdge[kEdgeCount] = {};
    uint16_t m_yNext[kEdgeCount];
    uint16_t m_yPrev[kEdgeCount];
    uint16_t m_yHead = kNoEdge;
    uint32_t m_xOverlap[kBoxCount][kRowWords] = {};
    uint32_t m_yOverlap[kBoxCount][kRowWords] = {};
    uint32_t m_contacts[kBoxCount][kRowWords] = {};
    uint16_t m_boxHighWater = 0;

protected:
    // Destroys every participant still in a slot (owners whose ships read their fields call it
    // from their own destructor).
    void DestroyShips();
    // Every slot free, chained in order from slot 0, as a new scene has them. The slots must
    // hold no ships.
    void ResetSlotLists();

private:
    static bool Bit(const uint32_t (&m)[kBoxCount][kRowWords], uint32_t a, uint32_t b) {
        return (m[a][b >> 5] >> (b & 31)) & 1;
    }
    static void SortEdges(int16_t* coord, uint16_t* next, uint16_t* prev, uint16_t& head,
                          uint32_t (&overlap)[kBoxCount][kRowWords]);
    static void InsertEdgePair(uint16_t first, uint16_t* next, uint16_t* prev, uint16_t& head);
    static void UnlinkEdge(uint16_t edge, uint16_t* next, uint16_t* prev, uint16_t& head);

    bool m_boxInUse[kBoxCount] = {};
};
