/*
 * Spreads path costs over the town grid from seeded cells, only as far as queries ask. Seed writes
 * cost 2 into the start cells and queues them; Reach calls Expand, which pops a cell and lets
 * Relax value and queue its neighbours. The queue holds coordinates, not costs, so PopCell reads
 * the cell again and notices what BlockCell or RepairCell changed meanwhile. Allocate must succeed
 * first, and Clear has to come before seeding a new goal, since Seed leaves old costs standing.
 */
#include "townview/SiegeDistanceField.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "common/IsoGeometry.h"
#include "common/MessageSink.h"

namespace {

// The eight neighbours in the order the field visits them: the four edge neighbours from the
// upper left clockwise, then the four corner neighbours from above clockwise.
constexpr uint8_t kNeighbourDirections[8] = {0xE0, 0x20, 0x60, 0xA0, 0x00, 0x40, 0x80, 0xC0};
// Loops over the table compare their index with this to choose +2 or +3, so the edge directions
// must stay in front.
constexpr int kEdgeNeighbours = 4;
// A cell passable only without the road rule costs this much more.
constexpr uint32_t kRoadPenalty = 256;

bool IsReached(uint16_t v) {
    return v != CSiegeDistanceField::kUnreached && v != CSiegeDistanceField::kBlocked;
}

// Keeps a long path from turning into a marker: 0xFFFE + 3 would be cut to 1 in 16 bits, and
// 0xFFFF would read as blocked.
uint16_t CapCost(uint32_t cost) {
    return static_cast<uint16_t>(std::min<uint32_t>(cost, CSiegeDistanceField::kHighestCost));
}

}  // namespace

// Callers step a copy of their cell, because x and y are written back even when the step leaves
// the grid.
bool StepSiegeCell(int& x, int& y, uint8_t direction, int width, int height) {
    iso::Grid grid;
    grid.columns = static_cast<uint32_t>(std::max(width, 0));
    grid.rows = static_cast<uint32_t>(std::max(height, 0));
    uint32_t column = static_cast<uint32_t>(x);
    uint32_t row = static_cast<uint32_t>(y);
    const bool inside = iso::StepCell(grid, column, row, direction);
    x = static_cast<int>(column);
    y = static_cast<int>(row);
    return inside;
}

// A repeated call with the same size keeps costs and queue as they are. The node bound is the cell
// count rounded up to a full step plus one step: 120 cells give 150 + 50 = 200 nodes.
bool CSiegeDistanceField::Allocate(int width, int height) {
    if (m_cells && width == m_width && height == m_height)
        return true;
    Free();
    // Queue nodes store each coordinate in 16 bits, which limits both sides.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return false;
    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (s_allocationLimit != 0 && cells > s_allocationLimit)
        return false;
    m_cells.reset(new (std::nothrow) uint16_t[cells]);
    if (!m_cells)
        return false;
    m_width = width;
    m_height = height;
    // A cell is queued when it is reached and re-filed in its own node, so one node a cell and
    // a step more (for cells a repair let fall back and reached again) bound every expansion.
    m_poolBound = (cells + kPoolStep - 1) / kPoolStep * kPoolStep + kPoolStep;
    // The new array is uninitialised, so it must be filled before anything reads it.
    Clear();
    return true;
}

void CSiegeDistanceField::Free() {
    m_cells.reset();
    m_width = m_height = 0;
    m_poolBound = 0;
    DropQueue();
    m_level = 2;
}

uint16_t CSiegeDistanceField::Value(int x, int y) const {
    return m_cells && InGrid(x, y) ? Get(x, y) : kUnreached;
}

// Resetting the overflow flag lets cells be queued again; the reported flag stays, so an object
// reports a full queue once.
void CSiegeDistanceField::Clear() {
    if (m_cells)
        std::fill_n(m_cells.get(), static_cast<size_t>(m_width) * m_height, kUnreached);
    DropQueue();
    m_level = 2;
    m_overflowed = false;
}

// The pool goes too, so every index into it must be reset with it. The level is left to the
// caller.
void CSiegeDistanceField::DropQueue() {
    m_nodes.reset();
    m_poolSize = 0;
    m_free = m_head = kNoNode;
    std::fill(std::begin(m_tail), std::end(m_tail), kNoNode);
}

// The level returns to 2 so that the seeds, at cost 2, land in the first bucket.
void CSiegeDistanceField::Seed(int x, int y, bool seedAll, const ISiegeGround& ground) {
    if (!m_cells || !InGrid(x, y))
        return;
    m_level = 2;
    const bool guardRoad = ground.GuardsRoad();
    if (ground.IsCellPassable(x, y, guardRoad)) {
        At(x, y) = 2;
        PushCell(x, y);
        return;
    }
    for (uint8_t direction : {uint8_t{0x20}, uint8_t{0x60}, uint8_t{0xA0}, uint8_t{0xE0}}) {
        int cx = x;
        int cy = y;
        for (int steps = 1; StepSiegeCell(cx, cy, direction, m_width, m_height); ++steps) {
            if (ground.IsCellPassable(cx, cy, guardRoad)) {
                At(cx, cy) = 2;
                PushCell(cx, cy);
                break;
            }
            // This cell is left unmarked, so that Relax can still reach it later at the road
            // penalty.
            if (ground.IsCellPassable(cx, cy, false))
                break;
            At(cx, cy) = kBlocked;
            // Without seedAll the third cell is still tested, and marked if blocked, before the
            // direction ends.
            if (!seedAll && steps >= 3)
                break;
        }
    }
}

// The first visit decides whether a cell is open, road only or blocked. Later visits can only
// lower the cost of a cell passable under the current rule. Lowering queues nothing: a node still
// waiting for the cell reads the new cost when popped.
void CSiegeDistanceField::Relax(int x, int y, uint32_t cost, bool guardRoad, const ISiegeGround& ground) {
    uint16_t& v = At(x, y);
    if (v == kUnreached) {
        if (ground.IsCellPassable(x, y, guardRoad)) {
            v = CapCost(cost);
            PushCell(x, y);
        } else if (guardRoad && ground.IsCellPassable(x, y, false)) {
            // From a cell of cost 10 an edge neighbour costs 12, but 12 + 256 = 268 if only the
            // road rule forbids it, so detours are preferred up to that difference.
            v = CapCost(cost + kRoadPenalty);
            PushCell(x, y);
        } else {
            v = kBlocked;
        }
    } else if (v != kBlocked && v > cost && ground.IsCellPassable(x, y, guardRoad)) {
        v = CapCost(cost);
    }
}

bool CSiegeDistanceField::Expand(const ISiegeGround& ground) {
    int x = 0;
    int y = 0;
    if (!m_cells || !PopCell(x, y))
        return false;
    const uint32_t base = Get(x, y);
    const bool guardRoad = ground.GuardsRoad();
    for (int i = 0; i < 8; ++i) {
        int nx = x;
        int ny = y;
        if (StepSiegeCell(nx, ny, kNeighbourDirections[i], m_width, m_height))
            Relax(nx, ny, base + (i < kEdgeNeighbours ? 2 : 3), guardRoad, ground);
    }
    return true;
}

// A blocked cell counts as holding a value, so this returns true for it.
bool CSiegeDistanceField::Reach(int x, int y, const ISiegeGround& ground) {
    if (!m_cells || !InGrid(x, y))
        return false;
    while (Get(x, y) == kUnreached)
        if (!Expand(ground))
            return false;
    return true;
}

// Halving turns the seed's 2 into 1, and both 4 (edge) and 5 (corner) into 2. A blocked cell gives
// 0x7FFF, not -1, so callers must tell the two apart.
int16_t CSiegeDistanceField::GetPathDistance(int x, int y, const ISiegeGround& ground) {
    if (!Reach(x, y, ground))
        return -1;
    return static_cast<int16_t>(Get(x, y) >> 1);
}

// The old cost is read before it is overwritten, as it identifies the dependants: with 10, edge
// neighbours at 12 and corner neighbours at 13 may have come through here. A node still queued for
// the cell is dropped by PopCell.
void CSiegeDistanceField::BlockCell(int x, int y) {
    if (!m_cells || !InGrid(x, y))
        return;
    const uint16_t old = Get(x, y);
    At(x, y) = kBlocked;
    if (!IsReached(old))
        return;
    for (int i = 0; i < 8; ++i) {
        int nx = x;
        int ny = y;
        const uint32_t through = old + (i < kEdgeNeighbours ? 2u : 3u);
        if (StepSiegeCell(nx, ny, kNeighbourDirections[i], m_width, m_height) && Get(nx, ny) == through)
            RepairCell(nx, ny);
    }
}

void CSiegeDistanceField::RepairCell(int x, int y) {
    if (!m_cells || !InGrid(x, y))
        return;
    // A depth-first walk over the cells whose value came through a changed cell, kept on a
    // stack of its own so that a long chain cannot exhaust the call stack.
    struct Frame {
        int x;
        int y;
        // The cost before the change; neighbours were derived from it, so they are matched against
        // it and not against the new one.
        uint32_t old;
        int next;
    };
    std::vector<Frame> stack;
    auto recompute = [&](int cx, int cy) {
        const uint16_t v = Get(cx, cy);
        if (!IsReached(v))
            return;
        // Corner neighbours count one more here and the common 2 is added below, giving the same
        // +2 and +3 as Expand. With no reached neighbour the cell falls back to unreached.
        uint32_t best = 0xFFFFFFFF;
        for (int i = 0; i < 8; ++i) {
            int nx = cx;
            int ny = cy;
            if (!StepSiegeCell(nx, ny, kNeighbourDirections[i], m_width, m_height))
                continue;
            const uint16_t w = Get(nx, ny);
            if (IsReached(w))
                best = std::min<uint32_t>(best, w + (i < kEdgeNeighbours ? 0u : 1u));
        }
        const uint16_t now = best == 0xFFFFFFFF ? kUnreached : CapCost(best + 2);
        if (now == v)
            return;
        At(cx, cy) = now;
        stack.push_back({cx, cy, v, 0});
    };
    recompute(x, y);
    while (!stack.empty()) {
        // recompute may push and so move the stack's storage; everything needed from top must be
        // read before that call.
        Frame& top = stack.back();
        if (top.next == 8) {
            stack.pop_back();
            continue;
        }
        const int i = top.next++;
        int nx = top.x;
        int ny = top.y;
        const uint32_t through = top.old + (i < kEdgeNeighbours ? 2u : 3u);
        if (StepSiegeCell(nx, ny, kNeighbourDirections[i], m_width, m_height) && Get(nx, ny) == through)
            recompute(nx, ny);
    }
}

// Nodes are linked by index, so the links survive the copy into a larger array. Growth happens
// only when the free list is empty, so no free node is lost when m_free is set to the first new
// one.
uint32_t CSiegeDistanceField::TakeNode() {
    if (m_free == kNoNode) {
        // The pool grows by a step, never past the bound the grid sets.
        const size_t grown = std::min(m_poolSize + kPoolStep, m_poolBound);
        if (grown <= m_poolSize)
            return kNoNode;
        std::unique_ptr<Node[]> nodes(new (std::nothrow) Node[grown]);
        if (!nodes)
            return kNoNode;
        std::copy_n(m_nodes.get(), m_poolSize, nodes.get());
        for (size_t i = m_poolSize; i < grown; ++i)
            nodes[i].next = i + 1 < grown ? static_cast<uint32_t>(i + 1) : kNoNode;
        m_free = static_cast<uint32_t>(m_poolSize);
        m_nodes = std::move(nodes);
        m_poolSize = grown;
    }
    const uint32_t node = m_free;
    m_free = m_nodes[node].next;
    return node;
}

// The cell's cost must be written before this call, since the bucket is derived from it.
void CSiegeDistanceField::PushCell(int x, int y) {
    if (!m_cells || !InGrid(x, y) || m_overflowed)
        return;
    const uint32_t node = TakeNode();
    if (node == kNoNode) {
        // The expansion stops here; the cells not reached yet stay unreached.
        m_overflowed = true;
        DropQueue();
        if (!m_overflowReported) {
            m_overflowReported = true;
            ReportMessage("siege: the distance field's queue is full (" + std::to_string(m_poolBound) +
                          " cells); the rest of the field stays unreached");
        }
        return;
    }
    m_nodes[node].x = static_cast<uint16_t>(x);
    m_nodes[node].y = static_cast<uint16_t>(y);
    const uint32_t v = Get(x, y);
    // At level 10, cost 10 goes to bucket 0, 11 to 1, 12 to 2, and 13 or 268 to 3.
    const int bucket = v <= m_level ? 0 : static_cast<int>(std::min<uint32_t>(v - m_level, 3));
    // The node goes behind the last node of its bucket or of an earlier one.
    uint32_t before = kNoNode;
    for (int b = bucket; b >= 0 && before == kNoNode; --b)
        before = m_tail[b];
    // No node in this bucket or an earlier one means that all queued nodes belong later, so this
    // one becomes the head.
    if (before == kNoNode) {
        m_nodes[node].next = m_head;
        m_head = node;
    } else {
        m_nodes[node].next = m_nodes[before].next;
        m_nodes[before].next = node;
    }
    m_tail[bucket] = node;
}

int CSiegeDistanceField::FirstBucket() const {
    for (int b = 0; b < 4; ++b)
        if (m_tail[b] != kNoNode)
            return b;
    return 4;
}

// Bucket 3 keeps its tail: its cells have mixed costs and are sorted again only when popped. The
// buckets shifted out must already be empty.
void CSiegeDistanceField::ShiftBuckets(int by) {
    for (int b = 0; b < 3; ++b)
        m_tail[b] = b + by < 3 ? m_tail[b + by] : kNoNode;
    m_level += static_cast<uint32_t>(by);
}

bool CSiegeDistanceField::PopCell(int& x, int& y) {
    while (m_head != kNoNode) {
        // The level follows the head: one on when the first bucket is spent, two when the next
        // one is empty too (or only later cells are left).
        const int first = FirstBucket();
        if (first == 1)
            ShiftBuckets(1);
        else if (first >= 2)
            ShiftBuckets(2);
        const uint32_t node = m_head;
        m_head = m_nodes[node].next;
        // A node that was its bucket's tail was also its last one, so the bucket is now empty.
        for (uint32_t& tail : m_tail)
            if (tail == node)
                tail = kNoNode;
        const int cx = m_nodes[node].x;
        const int cy = m_nodes[node].y;
        // Freed before the cell may be queued again, so that PushCell gets this very node back and
        // needs no growth.
        m_nodes[node].next = m_free;
        m_free = node;
        const uint16_t v = Get(cx, cy);
        // A cell blocked or let fall back since it was queued has nothing to spread.
        if (!IsReached(v))
            continue;
        // A late cell whose turn has not come is filed again by its distance to the risen level. A
        // lone cell of cost 268 at level 10 goes round until the level, rising by 2 each time,
        // reaches 268.
        if (v > m_level) {
            PushCell(cx, cy);
            continue;
        }
        x = cx;
        y = cy;
        return true;
    }
    DropQueue();
    m_level += 2;
    return false;
}
