// Changes of the town ground: buildings occupying and giving back their footprints, the street
// network that grows with them, towers, wall cells, the inside of the wall and gate sites.
//
// Row neighbours are reached by index arithmetic (index +- columns); anything that would leave
// the cell array reads as blocked ground and is never written.
#include <algorithm>

#include "world/BuildingTypes.h"
#include "world/TownLotMap.h"

namespace {
constexpr uint8_t kFree = 0x20;
constexpr uint8_t kMark = 0x40;
constexpr uint8_t kInside = CTownLotMap::kInsideWall;
constexpr uint8_t kOccupied = 11;
constexpr uint8_t kStreet = 2;
constexpr uint8_t kPath = 4;
constexpr uint8_t kFishingSite = 14;
constexpr uint8_t kShore = 30;
constexpr uint8_t kOutsideMarker = 17;
constexpr uint8_t kBarrier13 = 13;
constexpr size_t kMostSearchEntries = 1000;

// Thresholds of the side connections per lot class; 255 never connects (classes 2, 5 and the
// large classes 6..11, which have no side streets of their own).
constexpr uint8_t kSideThresholdA[kLotClassCount] = {1, 4, 255, 1, 3, 255, 255, 255, 255, 255, 255, 255};
constexpr uint8_t kSideThresholdB[kLotClassCount] = {4, 1, 255, 4, 1, 255, 255, 255, 255, 255, 255, 255};

// Gate sites per side: steps down-right and up-right from the gate cell, and the lot class.
struct GateSite {
    int8_t s1, s2, lotClass;
};
constexpr GateSite kGateSites[4][8] = {
    {{-3, 2, 0}, {-3, -5, 0}, {-3, 1, 1}, {-3, -5, 1}, {-3, 2, 3}, {-3, -5, 3}, {-3, 4, 4}, {-3, -5, 4}},
    {{1, -3, 0}, {-5, -3, 0}, {2, -3, 1}, {-5, -3, 1}, {3, -3, 3}, {-5, -3, 3}, {3, -3, 4}, {-5, -3, 4}},
    {{3, -5, 0}, {3, 2, 0}, {4, -5, 1}, {4, 1, 1}, {5, -5, 3}, {5, 2, 3}, {5, -5, 4}, {5, 4, 4}},
    {{-5, 4, 0}, {1, 4, 0}, {-5, 3, 1}, {2, 3, 1}, {-5, 4, 3}, {3, 4, 3}, {-5, 6, 4}, {3, 6, 4}},
};

bool IsFree(uint8_t cell) { return (cell & kFree) != 0; }
// Street or path ground: a low value once the inside bit is left out.
bool IsStreetOrPath(uint8_t cell) { return (cell & kFree) == 0 && (cell & 0x7F) < 5; }
}  // namespace

// The anchors whose class-i footprints would overlap the footprint (A, B) at the cell lose bit i.
void CTownLotMap::ClearClassBitsAround(int row, int column, int a, int b) {
    for (int i = 0; i <= 4; ++i) {
        const int ai = kLotClassWidth[i], bi = kLotClassDepth[i];
        for (int da = -(ai - 1); da <= a - 1; ++da)
            for (int db = -(bi - 1); db <= b - 1; ++db) {
                int r, c;
                if (Step(row, column, -da - db, -da + db, r, c) && IsFree(Cell(r, c)))
                    Cell(r, c) = static_cast<uint8_t>(Cell(r, c) & ~(1u << i));
            }
    }
}

// Anchors round a cleared footprint regain classes 0, 1, 3 and 4 where those fit again.
void CTownLotMap::ReopenClassBitsAround(int row, int column, int a, int b) {
    for (int i : {0, 1, 3, 4}) {
        const int ai = kLotClassWidth[i], bi = kLotClassDepth[i];
        for (int da = -(ai - 1); da <= a - 1; ++da)
            for (int db = -(bi - 1); db <= b - 1; ++db) {
                int r, c;
                if (Step(row, column, -da - db, -da + db, r, c) && CanPlaceFootprint(r, c, i))
                    Cell(r, c) = static_cast<uint8_t>(Cell(r, c) | (1u << i));
            }
    }
}

void CTownLotMap::SetFootprint(int row, int column, int a, int b, uint8_t value, uint8_t keep) {
    ForEachFootprintCell(row, column, a, b, [&](int r, int c) {
        Cell(r, c) = static_cast<uint8_t>((Cell(r, c) & keep) | value);
    });
}

void CTownLotMap::OccupyFootprint(int row, int column, bool /*streetFlag*/, int type, int orientation) {
    if (!InGrid(row, column) || type < 0 || type >= BT_COUNT)
        return;
    const int cls = LotClassOf(type, orientation);
    int want;
    if (type == BT_FISHERMAN)
        want = kFishingSite;
    else if (type <= BT_LAST_PRODUCTION)
        want = (1 << cls) | kFree;
    else if (IsHouseType(type))
        want = orientation == 224 ? 162 : 161;
    else
        want = (1 << cls) | 160;
    if ((Cell(row, column) & want) != want)
        return;
    const int a = kLotClassWidth[cls], b = kLotClassDepth[cls];
    SetFootprint(row, column, a, b, kOccupied, kInside);
    ClearClassBitsAround(row, column, a, b);
    if (type != BT_FISHERMAN) {
        ConnectFootprintToStreets(row, column, cls);
        ConnectSidesToStreets(row, column, cls);
        OpenNeighbourSites(row, column, cls);
        MarkPairedSites(row);
    }
    m_changed = 1;
}

// A building that touches no street or path gets a street to the nearest one.
void CTownLotMap::ConnectFootprintToStreets(int row, int column, int lotClass) {
    if (lotClass == 5)
        return;
    const int a = kLotClassWidth[lotClass], b = kLotClassDepth[lotClass];
    // The ring round the footprint, starting up-right of the anchor.
    struct Run {
        int count, dx, dy;
    };
    const Run runs[] = {{a - 1, -1, -1}, {1, -2, 0}, {b - 1, -1, 1}, {1, 0, 2},
                        {a - 1, 1, 1},   {1, 2, 0},  {b - 1, 1, -1}};
    std::vector<int> ring;
    int x = column + 1;
    int y = 2 * row + (column & 1) - 1;
    auto add = [&]() {
        if (x < 0 || y < 0)
            return;
        const int r = (y - (x & 1)) / 2;
        if (InGrid(r, x))
            ring.push_back(Index(r, x));
    };
    add();
    for (const Run& run : runs)
        for (int k = 0; k < run.count; ++k) {
            x += run.dx;
            y += run.dy;
            add();
        }
    for (int i : ring)
        if ((At(i) & 0x7F) < 5)
            return;
    for (int i : SearchStreet(ring))
        LayStreetAt(i);
}

// Breadth first from the start cells over free ground and paths to the nearest street; the
// path from the street end back to a start cell, or nothing.
std::vector<int> CTownLotMap::SearchStreet(const std::vector<int>& starts) {
    struct Entry {
        int index;
        int from;
    };
    std::vector<Entry> list;
    list.reserve(kMostSearchEntries);
    for (int s : starts) {
        if (list.size() == kMostSearchEntries)
            break;
        list.push_back({s, -1});
        Put(s, static_cast<uint8_t>(At(s) | kMark));
    }
    int found = -1;
    bool full = false;
    for (size_t e = 0; e < list.size() && found < 0 && !full; ++e) {
        const int i = list[e].index;
        const int row = (i & 1) ? m_columns : -m_columns;
        for (int n : {i - 1, i + 1, i + row - 1, i + row + 1}) {
            if (n < 0 || n >= Size())
                continue;
            const uint8_t cell = m_cells[n];
            if ((cell & kFree) == 0 && (cell & kMark) == 0 && (cell & 0x7F) <= 3) {
                found = static_cast<int>(e);
                break;
            }
            const bool freeUnmarked = (cell & (kFree | kMark)) == kFree;
            const bool path = (cell & 0x7F) == kPath;
            if (!freeUnmarked && !path)
                continue;
            if (list.size() == kMostSearchEntries) {
                full = true;
                break;
            }
            if (freeUnmarked)
                m_cells[n] = static_cast<uint8_t>(cell | kMark);
            list.push_back({n, static_cast<int>(e)});
        }
    }
    for (const Entry& e : list)
        Put(e.index, static_cast<uint8_t>(At(e.index) & ~kMark));
    std::vector<int> path;
    for (int e = found; e >= 0; e = list[e].from)
        path.push_back(list[e].index);
    return path;
}

// Lays a street two cells wide at the cell, shifted left where the ground to the right is
// blocked.
void CTownLotMap::LayStreetAt(int index) {
    auto blocked = [&](int i) { return !IsFree(At(i)) && !IsStreetOrPath(At(i)); };
    const int w = m_columns;
    int b = index;
    if (index & 1) {
        if (!blocked(index + 1))
            b = blocked(index + w + 1) ? index - 1 : index;
        else if (!blocked(index + w + 1))
            b = index + w - 1;
        else
            b = index - 2;
    } else {
        if (blocked(index - w + 1))
            b = blocked(index + 1) ? index - 2 : index - 1;
        else if (blocked(index + 1))
            b = index - w - 1;
    }
    const int between = (b & 1) ? b + w + 1 : b - w + 1;
    for (int i : {b, b + 1, b + 2, between}) {
        const uint8_t cell = At(i);
        if (i >= 0 && i < Size() && (IsFree(cell) || (cell & 0x7F) == kPath))
            m_cells[i] = static_cast<uint8_t>((cell & 0xC0) | kStreet);
    }
    const int anchor = b + 2;
    if (anchor >= 0 && anchor < Size())
        ClearClassBitsAround(anchor / w, anchor % w, 2, 2);
}

// Rows of buildings long enough get streets at both ends.
void CTownLotMap::ConnectSidesToStreets(int row, int column, int lotClass) {
    const int a = kLotClassWidth[lotClass], b = kLotClassDepth[lotClass];
    const int thresholdA = kSideThresholdA[lotClass], thresholdB = kSideThresholdB[lotClass];
    // From the cell (x, y) follows occupied cells in the direction; the first cell after the run.
    auto follow = [&](int x, int y, int dx, int dy, int& count) {
        count = 0;
        for (;;) {
            x += dx;
            y += dy;
            int r, c;
            if (!Step(0, 0, x, y, r, c) || (Cell(r, c) & 63) != kOccupied)
                return (x >= 0 && y >= 0 && Step(0, 0, x, y, r, c)) ? Index(r, c) : -1;
            ++count;
        }
    };
    const int x0 = column, y0 = 2 * row + (column & 1);
    auto line = [&](int x, int y, int len, int dx, int dy, int threshold) {
        if (threshold == 255)
            return;
        int n1, n2;
        const int first = follow(x, y, -dx, -dy, n1);
        const int last = follow(x + (len - 1) * dx, y + (len - 1) * dy, dx, dy, n2);
        if (n1 + n2 < threshold)
            return;
        if (first >= 0)
            ConnectCellToStreets(first);
        if (last >= 0)
            ConnectCellToStreets(last);
    };
    // The A lines of B cells (down-left from the anchor's line, each one up-left of the last).
    for (int i = 0; i < a; ++i)
        line(x0 - i, y0 - i, b, -1, 1, thresholdA);
    // The B lines of A cells (up-left, each one down-left of the last).
    for (int j = 0; j < b; ++j)
        line(x0 - j, y0 + j, a, -1, -1, thresholdB);
}

void CTownLotMap::ConnectCellToStreets(int index) {
    if (index < 0 || index >= Size() || !IsFree(m_cells[index]))
        return;
    for (int i : SearchStreet({index}))
        LayStreetAt(i);
    m_cells[index] = static_cast<uint8_t>((m_cells[index] & kInside) | kStreet);
}

void CTownLotMap::OpenNeighbourSites(int row, int column, int lotClass) {
    int count = 0;
    const NeighbourSite* sites = NeighbourSites(lotClass, count);
    const bool inside = (Cell(row, column) & kInside) != 0;
    for (int k = 0; k < count; ++k) {
        // d1 steps down-right (+1, +1), then d2 steps up-right (+1, -1).
        const int d1 = sites[k].d1, d2 = sites[k].d2;
        int r, c;
        if (!Step(row, column, d1 + d2, d1 - d2, r, c))
            continue;
        if (CanPlaceFootprint(r, c, sites[k].lotClass) && (!inside || (Cell(r, c) & kInside)))
            Cell(r, c) = static_cast<uint8_t>(Cell(r, c) | (1u << sites[k].lotClass));
    }
}

void CTownLotMap::MarkPairedSites(int row) {
    const int first = std::max(3, row - 6), last = std::min(row + 7, m_rows - 4);
    for (int r = first; r <= last; ++r)
        for (int c = 0; c < m_columns; ++c) {
            const int i = Index(r, c);
            if ((At(i) & 0x21) == 0x21 && (At(i - m_columns - 2) & 0x21) == 0x21)
                m_cells[i] = static_cast<uint8_t>(m_cells[i] | 0x08);
        }
}

void CTownLotMap::ClearFootprint(int row, int column, int type, int orientation) {
    if (!InGrid(row, column) || type < 0 || type >= BT_COUNT)
        return;
    const int i = Index(row, column);
    const int w = m_columns;
    if (type == BT_FISHERMAN) {
        Put(i, kFishingSite);
        const int shore[2][3] = {{i + w - 1, i + w - 2, i + w - 3}, {i - 3, i + 2 * w - 2, i - w - 1}};
        Put(i - 1, kShore);
        Put(i - 2, kShore);
        for (int s : shore[(i & 1) ? 0 : 1])
            Put(s, kShore);
    } else if (type == BT_TOWN_GATE_A || type == BT_TOWN_GATE_B) {
        constexpr uint8_t kPattern[6] = {kFree, kPath, 3, 3, kPath, kFree};
        const bool a = type == BT_TOWN_GATE_A;
        const int walkDy = a ? 1 : -1;  // down-left for gate 37, up-left for 38
        for (int line = 0; line < 2; ++line) {
            int x = column - line, y = 2 * row + (column & 1) + (line == 0 ? 0 : (a ? -1 : 1));
            for (int k = 0; k < 6; ++k, x -= 1, y += walkDy) {
                int r, c;
                if (Step(0, 0, x, y, r, c))
                    Cell(r, c) = static_cast<uint8_t>((Cell(r, c) & 0xC0) | kPattern[k]);
            }
        }
    } else {
        const int cls = LotClassOf(type, orientation);
        const int a = kLotClassWidth[cls], b = kLotClassDepth[cls];
        SetFootprint(row, column, a, b, kFree, kInside);
        if (type < BT_LARGE_WELL)
            ReopenClassBitsAround(row, column, a, b);
        if (type >= BT_GATE_TOWER) {
            const int other = (i & 1) ? w : -w;
            for (int n : {i - 1, i + 1, i - 2, i + 2, i - w, i + w, i + other - 1, i + other + 1})
                if ((At(n) & 63) == kOutsideMarker)
                    Put(n, static_cast<uint8_t>((At(n) & kInside) | kFree));
            for (int r = row; r < row + 4; ++r)
                for (int c = column - 3; c <= column; ++c) {
                    if (!InGrid(r, c))
                        continue;
                    const int k = Index(r, c);
                    if (At(k) == kBarrier13)
                        continue;
                    if ((At(k - 1) == kBarrier13 && At(k + 1) == kBarrier13) ||
                        (At(k - w) == kBarrier13 && At(k + w) == kBarrier13))
                        m_cells[k] = kBarrier13;
                }
        }
    }
    m_changed = 1;
}

void CTownLotMap::MarkTowerCells(int row, int column) {
    if (!InGrid(row, column))
        return;
    SetFootprint(row, column, 2, 2, kOccupied, kInside);
    ClearClassBitsAround(row, column, 2, 2);
    m_changed = 1;
}

void CTownLotMap::MarkWallCells(int row, int column) {
    if (!InGrid(row, column))
        return;
    const int i = Index(row, column);
    constexpr uint8_t kWall = 5;
    for (int n : {i, i - 1, i - 2, (i & 1) ? i + m_columns - 1 : i - m_columns - 1})
        Put(n, kWall);
    m_changed = 1;
}

// Flood fill from point 0 through a ring queue of 4 x (rows + columns) cell indexes; every
// index fits its 16 bits since maps are at most 254 x 254 cells.
void CTownLotMap::MarkInsideWall(uint32_t* leastRoom) {
    if (!InGrid(m_points[0].row, m_points[0].column))
        return;
    for (uint8_t& c : m_cells)
        c &= static_cast<uint8_t>(~kInside);
    std::vector<uint16_t> queue(static_cast<size_t>(4 * (m_rows + m_columns)));
    size_t read = 0, write = 0;
    const int start = Index(m_points[0].row, m_points[0].column);
    m_cells[start] |= kInside;
    queue[write++] = static_cast<uint16_t>(start);
    size_t most = 1;
    auto barrier = [](uint8_t cell) {
        const int low = cell & 63;
        return (low >= 5 && low <= 10) || low == 12 || low == 13;
    };
    while (read != write) {
        const int i = queue[read];
        read = (read + 1) % queue.size();
        const int row = (i & 1) ? m_columns : -m_columns;
        for (int n : {i - 1, i + 1, i + 1 + row, i - 1 + row}) {
            if (n < 0 || n >= Size() || (m_cells[n] & kInside) || barrier(m_cells[n]))
                continue;
            m_cells[n] |= kInside;
            queue[write] = static_cast<uint16_t>(n);
            write = (write + 1) % queue.size();
            const size_t queued = (write + queue.size() - read) % queue.size();
            most = std::max(most, queued == 0 ? queue.size() : queued);
        }
    }
    if (leastRoom)
        *leastRoom = static_cast<uint32_t>(queue.size() - most);
    m_changed = 1;
}

// Marks (bit 6) the ground outside the gates: from the outside markers next to the marked gate
// cells over every cell below 64; wall and site codes are marked but not crossed.
void CTownLotMap::MarkOutsideGround() {
    const int w = m_columns;
    std::vector<int> queue;
    for (int i = 0; i < Size(); ++i) {
        if (m_cells[i] != kOutsideMarker + kInside)
            continue;
        for (int n : {i + 2 * w + 2, i - 2 * w - 2, i - 2 * w + 2, i + 2 * w - 2})
            if (At(n) == kOutsideMarker) {
                m_cells[n] |= kMark;
                queue.push_back(n);
                break;
            }
    }
    for (size_t q = 0; q < queue.size(); ++q) {
        const int i = queue[q];
        const int low = m_cells[i] & 63;
        if (((low >= 5 && low <= 10) || (low >= 12 && low <= 16)))
            continue;
        const int row = (i & 1) ? w : -w;
        for (int n : {i - 1, i + 1, i + 1 + row, i - 1 + row}) {
            if (n < 0 || n >= Size() || m_cells[n] >= 64)
                continue;
            m_cells[n] |= kMark;
            queue.push_back(n);
        }
    }
}

void CTownLotMap::OpenGateSites(int row, int column, int type) {
    if (!InGrid(row, column) || (type != BT_TOWN_GATE_A && type != BT_TOWN_GATE_B))
        return;
    const int i = Index(row, column);
    const bool a = type == BT_TOWN_GATE_A;
    const int across = a ? i + m_columns : i - m_columns;
    const int sideAcross = a ? 0 : 1, sideLeft = a ? 2 : 3;
    int side;
    if (At(across) & kInside) {
        side = sideAcross;
    } else if (At(i - 4) & kInside) {
        side = sideLeft;
    } else {
        MarkOutsideGround();
        side = (At(across) & kMark) ? sideAcross : (At(i - 4) & kMark) ? sideLeft : sideAcross;
        for (uint8_t& c : m_cells)
            c &= static_cast<uint8_t>(~kMark);
    }
    for (const GateSite& s : kGateSites[side]) {
        int r, c;
        if (Step(row, column, s.s1 + s.s2, s.s1 - s.s2, r, c) && CanPlaceFootprint(r, c, s.lotClass))
            Cell(r, c) = static_cast<uint8_t>(Cell(r, c) | (1u << s.lotClass));
    }
    m_changed = 1;
}
