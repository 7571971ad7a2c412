// The town ground's geometry, its site searches, placement tests and build-menu masks.
//
// The grid is staggered: odd columns sit half a row lower. In doubled rows y = 2 x row +
// (column mod 2) and x = column, a step up-left is (x - 1, y - 1), down-left (x - 1, y + 1),
// up-right (x + 1, y - 1), down-right (x + 1, y + 1). A footprint of class (A, B) covers the
// cells anchor + i x up-left + j x down-left (i < A, j < B); the anchor is its rightmost cell.
#include "common/Views.h"
#include "world/BuildingTypes.h"
#include "world/TownLotMap.h"

namespace {
constexpr uint8_t kFree = 0x20;
constexpr uint8_t kInside = CTownLotMap::kInsideWall;
// Compared as a whole byte: inside bit 128 plus ground code 4, so the same ground outside the wall
// (4) or with the search mark does not match.
constexpr uint8_t kHouseLot = 132;
constexpr uint8_t kFishingSite = 14;
constexpr uint8_t kLargeWellSite = 15;
constexpr uint8_t kBarrier13 = 13;

// Search bits a type's site needs (cell AND mask = want), or an exact value.
struct SiteTest {
    bool none = false;
    bool exact = false;
    int want = 0;
    // In bit mode each wanted bit must be set and extra bits are ignored; in exact mode the whole
    // byte counts, including inside bit and search mark.
    bool Passes(uint8_t cell) const { return !none && (exact ? cell == want : (cell & want) == want); }
};

// 161 is inside 128 + free 32 + class bit 0, and 162 has class bit 1 instead. An orientation other
// than 224 takes the first.
int HouseWant(int orientation) { return orientation == 224 ? 162 : 161; }
}  // namespace

// Up-left of (5, 4) gives x = 3, y = 10 - 1 = 9, row (9 - 1) / 2 = 4, so (4, 3); up-left of (5, 3)
// gives x = 2, y = 11 - 1 = 10, so (5, 2). dx and dy must be both even or both odd, or the halving
// rounds to a cell that was not meant.
bool CTownLotMap::Step(int row, int column, int dx, int dy, int& toRow, int& toColumn) const {
    const int x = column + dx;
    const int y = 2 * row + (column & 1) + dy;
    // The outputs stay unwritten here, while a miss past the lower or right edge does write them,
    // so callers must go by the result.
    if (x < 0 || y < 0)
        return false;
    toColumn = x;
    toRow = (y - (x & 1)) / 2;
    return InGrid(toRow, toColumn);
}

// The start cell, then rings k = 1, 2, ... round it (every second column, so each ring keeps to
// one column parity); fails once a whole ring lies outside the grid.
template <class F> bool CTownLotMap::RingSearch(int& row, int& column, F&& test) const {
    if (InGrid(row, column) && test(row, column))
        return true;
    // Ring k reaches k columns but only about k / 2 rows to each side, hence the factor 2; a
    // search normally ends earlier, at the first ring with no cell in the grid.
    const int maxRing = 2 * (m_rows + m_columns) + 4;
    for (int k = 1; k <= maxRing; ++k) {
        // Top row of the ring. For an even column and k = 1 it is row - 1, so the ring is (row -
        // 1, column - 1), (row, column - 1), (row, column + 1), (row - 1, column + 1): the four
        // touching cells. For an odd column those lie in row and row + 1, so nothing is
        // subtracted.
        const int r0 = row - k / 2 - ((k & 1) && (column & 1) == 0 ? 1 : 0);
        const int c0 = column - k;
        bool anyInside = false;
        auto visit = [&](int r, int c) {
            if (!InGrid(r, c))
                return false;
            anyInside = true;
            if (!test(r, c))
                return false;
            row = r;
            column = c;
            return true;
        };
        // The four loops go down the left side, right along the bottom, up the right side and left
        // along the top. Each leaves its last corner to the next, so the 4 x k cells are visited
        // once, and this order decides between hits in the same ring.
        for (int r = r0; r < r0 + k; ++r)
            if (visit(r, c0))
                return true;
        for (int c = c0; c <= c0 + 2 * k - 2; c += 2)
            if (visit(r0 + k, c))
                return true;
        for (int r = r0 + k; r > r0; --r)
            if (visit(r, c0 + 2 * k))
                return true;
        for (int c = c0 + 2 * k; c >= c0 + 2; c -= 2)
            if (visit(r0, c))
                return true;
        if (!anyInside)
            return false;
    }
    return false;
}

bool CTownLotMap::FindBuildSite(int& row, int& column, int type, int orientation, bool inside) const {
    if (type < 0 || type >= BT_COUNT)
        return false;
    // The search runs on copies, so a failure leaves the caller's cell as given. If point 0 is
    // unset (255/255), the first ring already lies outside and the search fails.
    int r = row, c = column;
    if (!InGrid(r, c)) {
        r = m_points[0].row;
        c = m_points[0].column;
    }
    if (type == BT_FISHERMAN) {
        if (!FindShoreSite(r, c))
            return false;
        row = r;
        column = c;
        return true;
    }
    SiteTest t;
    const int cls = LotClassOf(type, orientation);
    if (type <= BT_LAST_PRODUCTION)
        t.want = (1 << cls) | kFree | (inside ? kInside : 0);
    else if (IsHouseType(type))
        t.want = HouseWant(orientation);
    else if (type == BT_WELL)
        t.want = 160;
    else if (type == BT_GATE_TOWER || type == BT_TOWN_WALL)
        t.none = true;
    else if (type == BT_TOWN_GATE_A || type == BT_TOWN_GATE_B) {
        // As wanted bits, 7 would also match 15; the gate needs precisely this wall code.
        t.exact = true;
        t.want = type == BT_TOWN_GATE_A ? 7 : 8;
    } else
        t.want = (1 << cls) | 160;
    if (t.none || !RingSearch(r, c, [&](int rr, int cc) { return t.Passes(Cell(rr, cc)); }))
        return false;
    row = r;
    column = c;
    return true;
}

bool CTownLotMap::FindShoreSite(int& row, int& column) const {
    return RingSearch(row, column, [&](int r, int c) { return Cell(r, c) == kFishingSite; });
}

bool CTownLotMap::FindNearestFreeLot(int& row, int& column) const {
    return RingSearch(row, column, [&](int r, int c) {
        const int i = Index(r, c);
        if (At(i) != kHouseLot)
            return false;
        const bool odd = (i & 1) != 0;
        // The cell is the middle of the triple, and the two tests below are the two diagonals
        // through it. With 10 columns, index 34 (even) pairs 35 with 23, then 33 with 25. The
        // index gives the column's parity only because the column count is even.
        const int down = odd ? m_columns : -m_columns;  // the row neighbour's row
        if (At(i + 1) == kHouseLot && At(i + down - 1) == kHouseLot)
            return true;
        return At(i - 1) == kHouseLot && At(i + down + 1) == kHouseLot;
    });
}

bool CTownLotMap::FindLargeWellSite(int& row, int& column, int& orientation) const {
    row = column = 255;
    // Runs downwards without stopping, so the last match written is the lowest index. Without a
    // match the orientation is left untouched.
    for (int i = Size() - 1; i >= 0; --i) {
        if ((m_cells[i] & 0x7F) != kLargeWellSite)
            continue;
        row = i / m_columns;
        column = i % m_columns;
        orientation = At(i + m_columns - 2) == kBarrier13 ? 160 : 96;
    }
    return row != 255;
}

bool CTownLotMap::IsSiteFreeFor(int row, int column, int type, int orientation) const {
    if (!InGrid(row, column) || type < 0 || type >= BT_COUNT)
        return false;
    const uint8_t cell = Cell(row, column);
    int want;
    if (type == BT_FISHERMAN)
        return (cell & 63) == kFishingSite;
    if (IsHouseType(type))
        want = HouseWant(orientation);
    else if (type == BT_WELL)
        want = 160;
    else if (type == BT_HOSPITAL)
        want = 168;
    else
        want = (1 << LotClassOf(type, orientation)) | kFree;
    // Only the anchor is read: its class bit stands for the whole footprint, since occupying
    // ground clears that bit on overlapping anchors.
    return (cell & want) == want;
}

int CTownLotMap::IsCellFreeFor(int type, int row, int column, bool inside) const {
    if (!InGrid(row, column) || type < 0 || type >= BT_COUNT)
        return 0;
    const uint8_t cell = Cell(row, column);
    // A cell of 163 carries both class bits and gives 3.
    if (IsHouseType(type))
        return ((cell & 161) == 161 ? 1 : 0) | ((cell & 162) == 162 ? 2 : 0);
    const int cls = LotClassOf(type, 32);
    // Class 5 shifts to 32, the free bit itself, so it asks for no class bit; higher classes would
    // run into the mark and inside bits.
    if (cls > 5)
        return 0;
    const int want = (1 << cls) | ((inside || type == BT_HOSPITAL) ? 160 : kFree);
    return (cell & want) == want ? 1 : 0;
}

bool CTownLotMap::CanPlaceFootprint(int row, int column, int lotClass) const {
    if (lotClass < 0 || lotClass >= kLotClassCount || !InGrid(row, column))
        return false;
    const int a = kLotClassWidth[lotClass], b = kLotClassDepth[lotClass];
    const int y = 2 * row + (column & 1);
    // ForEachFootprintCell skips cells outside the grid, so a footprint over the edge must be
    // refused here. The tests cover top, bottom and left; the anchor is the rightmost cell. A 2 x
    // 2 footprint at row 0, column 4 has y = 0 and fails as 1 < 2.
    if (y + 1 < a || 2 * m_rows < y + b || column + 2 < a + b)
        return false;
    bool free = true;
    ForEachFootprintCell(row, column, a, b, [&](int r, int c) { free = free && (Cell(r, c) & kFree) != 0; });
    return free;
}

// --- masks -----------------------------------------------------------------------------------

void CTownLotMap::MaskFootprint(std::vector<uint8_t>& mask, int row, int column, int lotClass) const {
    // Masks are indexed column x rows + row, unlike m_cells: with 10 rows, cell (3, 2) is byte 23.
    ForEachFootprintCell(row, column, kLotClassWidth[lotClass], kLotClassDepth[lotClass],
                         [&](int r, int c) { mask[static_cast<size_t>(c) * m_rows + r] = 1; });
}

std::vector<uint8_t> CTownLotMap::BuildPlacementMask(int type, bool inside) {
    m_changed = 0;
    const int cls = LotClassOf(type, 32);
    if (cls > 5)
        return {};
    // Types above 29 other than BT_PORT_TOWER need the inside bit even when the caller passes
    // false.
    const int want = (1 << cls) | kFree | ((inside || (type > 29 && type != BT_PORT_TOWER)) ? kInside : 0);
    std::vector<uint8_t> mask(m_cells.size(), 0);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c)
            if ((Cell(r, c) & want) == want)
                MaskFootprint(mask, r, c, cls);
    return mask;
}

std::vector<uint8_t> CTownLotMap::BuildHouseLotMask() {
    m_changed = 0;
    std::vector<uint8_t> mask(m_cells.size(), 0);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c) {
            if ((Cell(r, c) & 161) == 161)
                MaskFootprint(mask, r, c, 0);
            if ((Cell(r, c) & 162) == 162)
                MaskFootprint(mask, r, c, 1);
        }
    return mask;
}

std::vector<uint8_t> CTownLotMap::BuildFishingSiteMask() {
    m_changed = 0;
    std::vector<uint8_t> mask(m_cells.size(), 0);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c)
            if ((Cell(r, c) & 63) == kFishingSite)
                MaskFootprint(mask, r, c, 0);
    return mask;
}

std::vector<uint8_t> CTownLotMap::BuildShipyardSiteMask() {
    m_changed = 0;
    std::vector<uint8_t> mask(m_cells.size(), 0);
    // The ground is not tested; with point 1 outside the grid the mask is full size but all zero.
    if (InGrid(m_points[1].row, m_points[1].column))
        MaskFootprint(mask, m_points[1].row, m_points[1].column, 3);
    return mask;
}

int CTownLotMap::PaveStreetCells(bool showFlag) {
    int row = m_points[0].row, column = m_points[0].column;
    if (!InGrid(row, column))
        return 0;
    constexpr int kMostPaved = 16;
    constexpr int kStreetTile = 23;
    ILightningView* view = Views().townView;
    // RingSearch serves as a nearest-first walk here: the test paves as a side effect and returns
    // true only at the 16th cell, to stop it. Values 130 and 131 carry the inside bit, so streets
    // outside the wall stay as they are.
    int paved = 0;
    RingSearch(row, column, [&](int r, int c) {
        uint8_t& cell = Cell(r, c);
        if (cell != 130 && cell != 131)
            return false;
        cell = 129;
        if (showFlag)
            view->PlaceTile(r, c, kStreetTile, static_cast<uint32_t>(r + (r + 1) * c), 255);
        return ++paved == kMostPaved;
    });
    if (paved > 0)
        m_changed = 1;
    return paved;
}
