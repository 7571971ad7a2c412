#pragma once
// The distance field that leads a siege's figures to their current goal: one u16 per
// town-grid cell (0 not reached yet, 0xFFFF blocked, else the path cost from the source in
// half steps: +2 to an edge neighbour, +3 to a corner neighbour). It is filled lazily from a
// bucket queue: a query expands it only until the queried cell is reached.
#include <cstddef>
#include <cstdint>
#include <memory>

// What the field spreads over: which cells the siege's figures may cross. With guardRoad the
// road outside the wall counts only as the siege's rules allow it.
class ISiegeGround {
public:
    virtual ~ISiegeGround() = default;
    virtual bool IsCellPassable(int x, int y, bool guardRoad) const = 0;
    // Whether the road rule holds while the field spreads (a burning target is left).
    virtual bool GuardsRoad() const = 0;
};

// One step from a town-grid cell in an iso direction (0x00 up two rows, 0x20 up-right, 0x40
// right, ..., 0xE0 up-left); odd rows sit half a cell to the right. The cell is changed
// anyway; false when it left a grid of that size (or the direction is no walking direction).
bool StepSiegeCell(int& x, int& y, uint8_t direction, int width, int height);

class CSiegeDistanceField {
public:
    static constexpr uint16_t kUnreached = 0;
    static constexpr uint16_t kBlocked = 0xFFFF;
    static constexpr uint16_t kHighestCost = 0xFFFE;
    static constexpr uint32_t kPoolStep = 50;

    // Allocates the cells for a grid of that size (once; a second call with the same size keeps
    // them). False, leaving no field, when the size is empty or the memory cannot be had.
    bool Allocate(int width, int height);
    // Frees the cells and the queue's nodes.
    void Free();
    bool Exists() const { return m_cells != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool InGrid(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // The cell's value; 0 outside the grid or without a field.
    uint16_t Value(int x, int y) const;

    // Every cell unreached, the queue dropped, the level back to 2.
    void Clear();
    // Seeds from the cell: the cell itself when it is passable, else the first passable cell
    // along each diagonal (blocked cells on the way are marked; a direction ends at a cell that
    // only the road rule forbids, and after 3 steps unless seedAll).
    void Seed(int x, int y, bool seedAll, const ISiegeGround& ground);
    // Takes the next cell of the queue and spreads to its eight neighbours; false when the
    // queue is dry.
    bool Expand(const ISiegeGround& ground);
    // Expands until the cell holds a value; false when the queue runs dry first.
    bool Reach(int x, int y, const ISiegeGround& ground);
    // The value shifted right by one; -1 without a field, outside the grid, or unreachable.
    int16_t GetPathDistance(int x, int y, const ISiegeGround& ground);

    // The cell becomes blocked; neighbours whose value came through it are recomputed.
    void BlockCell(int x, int y);
    // Recomputes a reached cell from its neighbours (and in turn the cells that came through it).
    void RepairCell(int x, int y);

    // The bucket queue.
    void PushCell(int x, int y);
    bool PopCell(int& x, int& y);
    bool QueueEmpty() const { return m_head == kNoNode; }
    uint32_t Level() const { return m_level; }
    size_t PoolSize() const { return m_poolSize; }
    // Most nodes the pool may hold for this grid.
    size_t PoolBound() const { return m_poolBound; }
    // Whether a push found the pool at its bound; the expansion stopped there.
    bool Overflowed() const { return m_overflowed; }

    // Tests: the most cells an allocation may ask for (0: no limit).
    static void SetAllocationLimitForTests(size_t cells) { s_allocationLimit = cells; }

private:
    static constexpr uint32_t kNoNode = 0xFFFFFFFF;
    struct Node {
        uint16_t x;
        uint16_t y;
        uint32_t next;
    };

    uint16_t& At(int x, int y) { return m_cells[static_cast<size_t>(y) * m_width + x]; }
    uint16_t Get(int x, int y) const { return m_cells[static_cast<size_t>(y) * m_width + x]; }
    void Relax(int x, int y, uint32_t cost, bool guardRoad, const ISiegeGround& ground);
    uint32_t TakeNode();
    void DropQueue();
    int FirstBucket() const;
    void ShiftBuckets(int by);

    static inline size_t s_allocationLimit = 0;

    std::unique_ptr<uint16_t[]> m_cells;
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<Node[]> m_nodes;
    size_t m_poolSize = 0;
    size_t m_poolBound = 0;
    uint32_t m_free = kNoNode;
    uint32_t m_head = kNoNode;
    // Tails of the buckets: value at most the level, level + 1, level + 2, and later.
    uint32_t m_tail[4] = {kNoNode, kNoNode, kNoNode, kNoNode};
    uint32_t m_level = 2;
    bool m_overflowed = false;
    bool m_overflowReported = false;
};
