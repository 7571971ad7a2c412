// The town's population in the view: the walker pools of the four citizen classes and the
// children, the first population when a town is shown, the streams of arriving and leaving
// citizens, the balance of wanderers, the fixed walkers and the town official.
#include <algorithm>

#include "battle/TownSiege.h"
#include "common/FrameClock.h"
#include "common/IsoGeometry.h"
#include "common/Random.h"
#include "townview/LightningView.h"
#include "townview/TownAxes.h"
#include "townview/TownSiegeView.h"
#include "townview/creatures/Buerger.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/CreatureFactory.h"
#include "world/Town.h"

namespace {

// A stream tick every 1558 ms.
constexpr uint32_t kStreamTick = 1558;
// Removals and off-screen placements keep this far from the visible view (pixels).
constexpr int32_t kOffScreenMargin = 50;
// PickSpawnCell draws this many random cells before it falls back on the prepared list of spawn
// cells.
constexpr uint32_t kRandomSpawnTries = 50;
// Citizens per wandering figure.
constexpr int64_t kCitizensPerWanderer = 50;
// During a plague, a siege and the siege's withdrawal these divisors replace the usual 50 in
// UpdateWalkers. A class of 1000 citizens keeps 20 wanderers in quiet times, 10 in a plague, 5 in
// a siege and 1 during the withdrawal.
constexpr int64_t kCitizensPerWandererPlague = 100;
constexpr int64_t kCitizensPerWandererSiege = 200;
constexpr int64_t kCitizensPerWandererWithdrawal = 10000;
// The town record keeps no children per class; these stand in: one child per 100 citizens of
// every class (children per 10000).
constexpr int64_t kChildFactors[kCitizenClassCount] = {100, 100, 100, 100};
constexpr uint32_t kTypeChild = 3;
constexpr uint32_t kTypeCrier = 5;
constexpr uint32_t kTypeJuggler = 6;
constexpr uint32_t kTypeOfficial = 7;
constexpr uint32_t kTypeGuard = 8;
// The first of three consecutive type ids. SyncWallDefenders adds the defender kind less one, so
// kinds 1, 2 and 3 become types 9, 10 and 11.
constexpr uint32_t kTypeWallArcher = 9;
constexpr uint32_t kTypeRat = 26;
// The town number is added to this and to the next constant, so a guard of town 5 is made with
// 0x10005 and a wall defender of the same town with 0x10085.
constexpr uint32_t kGuardParameter = 0x10000;
constexpr uint32_t kWallDefenderParameter = 0x10080;
// The spawn classes of the walkers: town cells (1), the juggler's (2) and the criers' (3).
constexpr int kSpawnTown = 1;
constexpr int kSpawnJuggler = 2;
constexpr int kSpawnCrier = 3;
// The market stalls a crier stands beside.
constexpr uint32_t kCategoryStall = 6;
// The wall's lots that hold no defender.
constexpr uint8_t kBuildingTypeNoDefender = 34;
// The official's direction at the end of his path, by town.
constexpr uint8_t kOfficialFinalDirection[kTownCount] = {0x20, 0xE0, 0xE0, 0xA0, 0x60, 0xA0, 0x60,
                                                         0x60, 0x60, 0xA0, 0xE0, 0x20, 0x60, 0x60,
                                                         0xE0, 0x60, 0xA0, 0x60, 0x60, 0xA0};
// SpawnFixedWalkers tries the directions in this order and stops at the first stall, so the order
// decides which way a crier between two stalls faces.
constexpr uint8_t kDiagonals[4] = {iso::kUpRight, iso::kDownRight, iso::kDownLeft, iso::kUpLeft};

uint8_t RandomDiagonal() { return kDiagonals[g_UiRandom.Next() % 4]; }

// The siege's end has begun (its withdrawal counts down).
bool SiegeEnding(int town) { return town >= 0 && g_TownSieges[town].m_withdrawalCountdown != 0; }

// A diagonal from a cell's map point toward a point: right (or straight) down 0x60, up 0x20,
// left down 0xA0, up 0xE0.
uint8_t DiagonalToward(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    // Ties follow from the strict comparisons: an equal x counts as right and an equal y as up.
    // From (100, 50) to (100, 80) the answer is down right, from (100, 50) to (40, 50) it is up
    // left.
    if (toX < fromX)
        return toY > fromY ? iso::kDownLeft : iso::kUpLeft;
    return toY > fromY ? iso::kDownRight : iso::kUpRight;
}

}  // namespace

// ---- cells and the town ----

int CLightningView::WalkerTown() const { return m_mapId >= 0 && m_mapId < kTownCount ? m_mapId : -1; }

// Figures on a cell form a linked list: the cell names the first figure and its slice, and that
// slice's link names the next pair. With the list 7, 12 and ownId 7, the first entry is passed
// over and 12 gives true. A cell outside the grid's figure layer holds nobody.
bool CLightningView::HoldsOtherFigure(uint32_t column, uint32_t row, uint16_t ownId) const {
    const TownCell* cell = CellAt(column, row, kFigureLayer);
    if (!cell)
        return false;
    uint16_t id = cell->index;
    uint8_t slice = cell->strip;
    // The list ends at id 0, at a figure the registry no longer holds, and after as many
    // entries as figures could stand there.
    for (uint32_t steps = 0; id != 0 && steps <= 0xFFFF; ++steps) {
        // A foreign id counts as soon as it is met, before the registry is asked; the lookup below
        // serves to get past the walker's own entries.
        if (id != ownId)
            return true;
        const CCreature* figure = GetCreature(id);
        const CreatureSliceLink* link = figure ? figure->SliceLink(slice) : nullptr;
        if (!link)
            return false;
        // Id and slice have to move on together: a figure keeps a separate link for each slice,
        // and the old slice number would follow the wrong list.
        id = link->nextId;
        slice = link->nextSlice;
    }
    return false;
}

// The lot map's byte for a grid cell, or 0 when no town is shown or the cell lies outside the map.
// PickSpawnCell reads bit 0x80 of it, so such cells count as not being lot cells.
uint8_t CLightningView::LotMapByte(uint32_t column, uint32_t row) const {
    const int town = WalkerTown();
    if (town < 0)
        return 0;
    // The lot map names the grid's columns as its rows.
    const CTownLotMap& map = g_Towns[town].m_lotMap;
    const int lotRow = static_cast<int>(column);
    const int lotColumn = static_cast<int>(row);
    // The size limits reject values that would turn negative as int. The cell vector's length is
    // tested apart from the map's dimensions, so a map whose cells are not filled yet gives 0
    // instead of a read past the end.
    if (column > 0x7FFFFFFF || row > 0x7FFFFFFF || !map.InGrid(lotRow, lotColumn) ||
        static_cast<size_t>(lotRow) * size_t(map.m_columns) + size_t(lotColumn) >= map.m_cells.size())
        return 0;
    return map.Cell(lotRow, lotColumn);
}

// Takes map pixels, not the 16.16 positions of figures. With a scroll of 1000, a width of 800 and
// a margin of 50, x is outside below 950 and from 1850 on. The 64-bit differences cannot overflow
// for any pair of 32-bit coordinates.
bool CLightningView::IsOutsideView(int32_t x, int32_t y, int32_t margin) const {
    const int64_t vx = int64_t{x} - m_scrollX;
    const int64_t vy = int64_t{y} - m_scrollY;
    return vx < -margin || vx >= int64_t{GetWidth()} + margin || vy < -margin ||
           vy >= int64_t{GetHeight()} + margin;
}

bool CLightningView::IsShownSiegeActive() const {
    const int town = WalkerTown();
    return town >= 0 && g_TownSieges[town].IsActive();
}

// -1 stands for no town on view, so a caller has to test for it before using the result as a path
// index.
int CLightningView::ShownSiegeExitPath() const {
    const int town = WalkerTown();
    return town >= 0 ? g_TownSiegeViews[town].ApproachPath() : -1;
}

// Gives the position in 16.16 fixed point, as AddCreature and PutOnPath take it: map pixel 3
// becomes 0x30000. The cell's map point is first lowered by the down vector's y. The shifts are
// done unsigned because a map coordinate may be negative.
void CLightningView::CellBottomPoint(uint32_t column, uint32_t row, int32_t* x, int32_t* y) const {
    int32_t mx = 0;
    int32_t my = 0;
    CellToMap(column, row, &mx, &my);
    *x = static_cast<int32_t>(static_cast<uint32_t>(mx) << 16);
    *y = static_cast<int32_t>(static_cast<uint32_t>(my + m_downVector[1]) << 16);
}

// Finds a free cell in two stages: random draws over the whole grid, then a pass through the
// prepared list. The outputs are written only on success, so a caller must not use them after
// false.
bool CLightningView::PickSpawnCell(uint32_t* column, uint32_t* row, bool onLotCells, bool offScreen) const {
    if (m_grid.Empty())
        return false;
    auto qualifies = [&](uint32_t c, uint32_t r) {
        if (!m_grid.Contains(c, r))
            return false;
        // The lot bit has to equal the request, so asking for cells without it also turns lot
        // cells away. Walkability is tested with figure id 0, since the new figure has no id yet.
        const bool lot = (LotMapByte(c, r) & 0x80) != 0;
        if (lot != onLotCells || !IsCellWalkable(c, r, uint16_t{0}))
            return false;
        if (!offScreen)
            return true;
        // The cell's map point is what must lie beyond the margin, so a figure does not pop up in
        // sight of the player.
        int32_t x = 0;
        int32_t y = 0;
        CellToMap(c, r, &x, &y);
        return IsOutsideView(x, y, kOffScreenMargin);
    };
    for (uint32_t k = 0; k < kRandomSpawnTries; ++k) {
        const uint32_t c = static_cast<uint32_t>(g_UiRandom.Next()) % m_grid.columns;
        const uint32_t r = static_cast<uint32_t>(g_UiRandom.Next()) % m_grid.rows;
        if (qualifies(c, r)) {
            *column = c;
            *row = r;
            return true;
        }
    }
    // Random draws can miss when few cells qualify, for example when most of the town is on
    // screen. List 1 holds the candidates for lot cells, list 0 the others.
    const std::vector<SpawnCell>& cells = m_spawnCells[onLotCells ? 1 : 0];
    if (cells.empty())
        return false;
    // The pass begins at a random entry and wraps round, so each entry is tested at most once and
    // the first ones are not favoured. With 5 cells and a start of 3 the order is 3, 4, 0, 1, 2.
    const size_t start = static_cast<size_t>(g_UiRandom.Next()) % cells.size();
    for (size_t k = 0; k < cells.size(); ++k) {
        const SpawnCell& cell = cells[(start + k) % cells.size()];
        if (cell.column >= 0 && cell.row >= 0 && qualifies(uint32_t(cell.column), uint32_t(cell.row))) {
            *column = uint32_t(cell.column);
            *row = uint32_t(cell.row);
            return true;
        }
    }
    return false;
}

// ---- making and removing walkers ----

CCreature* CLightningView::SpawnWalkerAt(uint32_t column, uint32_t row, uint32_t type, uint8_t direction,
                                         uint32_t kind) {
    int32_t x = 0;
    int32_t y = 0;
    CellBottomPoint(column, row, &x, &y);
    // AddCreature takes the kind before the direction, the reverse of this method's own
    // parameters. The result can be null, and the callers enter the figure in a pool or list
    // themselves.
    return AddCreature(x, y, type, kind, direction, 0, nullptr);
}

// Combines PickSpawnCell on lot cells with SpawnWalkerAt. Null means that no cell qualified or no
// figure was made; the regular updates simply try again at a later tick.
CCreature* CLightningView::SpawnWalker(uint32_t type, bool offScreen, uint8_t direction, uint32_t kind) {
    uint32_t column = 0;
    uint32_t row = 0;
    if (!PickSpawnCell(&column, &row, true, offScreen))
        return nullptr;
    return SpawnWalkerAt(column, row, type, direction, kind);
}

// Returns a position in the list, not a figure id, or -1 when nobody can be removed unseen. Ids
// the registry no longer knows are passed over.
int CLightningView::FirstOffScreen(const std::vector<uint16_t>& ids, size_t count) const {
    for (size_t i = 0; i < count && i < ids.size(); ++i) {
        const CCreature* figure = GetCreature(ids[i]);
        if (figure && IsOutsideView(figure->MapX(), figure->MapY(), kOffScreenMargin))
            return static_cast<int>(i);
    }
    return -1;
}

// Takes the position within the pool, not the figure's id; ForgetWalker translates from one to the
// other. A pool number out of range, such as the -1 of a type without a pool, is ignored.
void CLightningView::RemoveFromWalkerPool(int pool, uint16_t index) {
    if (pool >= 0 && pool < kWalkerPoolCount)
        m_walkerPools[static_cast<size_t>(pool)].Remove(index);
}

// The last child fills the gap, which saves moving the rest but changes the order: removing
// position 0 from 4, 7, 9 leaves 9, 7. Positions found earlier are no longer valid afterwards.
void CLightningView::RemoveChild(uint16_t index) {
    if (index >= m_children.size())
        return;
    m_children[index] = m_children.back();
    m_children.pop_back();
}

// Drops the id from the bookkeeping and leaves the figure itself alone. The type decides between a
// citizen pool and the child list; types kept in neither, such as rats, pass through without
// effect.
void CLightningView::ForgetWalker(uint16_t id, uint32_t type) {
    const int pool = WalkerPoolOfType(type);
    if (pool >= 0) {
        const int index = m_walkerPools[static_cast<size_t>(pool)].Find(id);
        if (index >= 0)
            RemoveFromWalkerPool(pool, static_cast<uint16_t>(index));
    } else if (type == kTypeChild) {
        const auto it = std::find(m_children.begin(), m_children.end(), id);
        if (it != m_children.end())
            RemoveChild(static_cast<uint16_t>(it - m_children.begin()));
    }
}

// Moves a citizen from the arriving part of his pool to the active part. From then on he counts in
// the balance of wanderers and can be picked for a departure.
void CLightningView::OnWalkerArrived(CCreature& figure) {
    const int pool = WalkerPoolOfType(figure.GetTypeId());
    if (pool < 0)
        return;
    WalkerPool& walkers = m_walkerPools[static_cast<size_t>(pool)];
    const int index = walkers.Find(figure.m_id);
    if (index >= 0)
        walkers.ArrivingToActive(static_cast<uint16_t>(index));
}

// Forgets the ids without removing the figures from the registry. Figures that should disappear as
// well have to be removed while the pools still name them, as RemoveWalkers does.
void CLightningView::FreeWalkerPools() {
    for (WalkerPool& pool : m_walkerPools)
        pool.Clear();
    m_children.clear();
    m_children.shrink_to_fit();
}

// Removes the figures of the citizen pools; children are not in these and stay. The ids are copied
// first so that the removals cannot disturb a pool while it is being read.
void CLightningView::RemoveWalkers() {
    std::vector<uint16_t> ids;
    for (const WalkerPool& pool : m_walkerPools)
        for (uint16_t i = 0; i < pool.Size(); ++i)
            ids.push_back(pool.At(i));
    for (uint16_t id : ids)
        if (CCreature* figure = GetCreature(id))
            OnCreatureRemoved(figure);
}

// Treats the citizens on their way in or out alike: the leaving ones join the arriving ones, then
// each is told to leave the town. A pool keeps its active walkers first, so with 6 active and 3
// arriving after the join, positions 6 to 8 are visited and the wanderers are untouched.
void CLightningView::ActivatePendingWalkers() {
    for (WalkerPool& pool : m_walkerPools) {
        pool.JoinLeavingToArriving();
        for (uint16_t i = pool.Active(); i < pool.Active() + pool.Arriving(); ++i) {
            CCreature* figure = GetCreature(pool.At(i));
            CBuerger* citizen = AsBuerger(figure);
            const CreatureAnimSet* set = figure ? figure->GetSet() : nullptr;
            if (citizen && set)
                citizen->LeaveTown(*set);
        }
    }
}

// ---- the counts ----

uint32_t CLightningView::GetChildrenTarget() const {
    // No children are wanted without a town, during a siege or in a plague. UpdateWalkers then
    // takes the existing ones away one by one as they leave the view.
    const int town = WalkerTown();
    if (town < 0 || IsShownSiegeActive() || (g_Towns[town].m_stateFlags & TSF_PLAGUE))
        return 0;
    int64_t s = 0;
    for (int k = 0; k < kCitizenClassCount; ++k)
        s += kChildFactors[k] * g_Towns[town].m_citizens[k];
    s = std::max<int64_t>(s, 0);
    // Rounds up, so a single citizen already brings a child. For 1050 citizens the sum is 105000,
    // and 114999 / 10000 gives 11 children.
    return static_cast<uint32_t>((s + 9999) / 10000);
}

// Brings the figures on the wall in line with the town's standing guards of kinds 1 to 3. With
// removeExtra set, as in the running update, figures come and go out of sight only; without it, as
// when a town is first shown, they may be placed in plain view.
void CLightningView::SyncWallDefenders(bool removeExtra) {
    const int town = WalkerTown();
    if (town < 0)
        return;
    const CTown& t = g_Towns[town];
    CTownSiegeView& siege = g_TownSiegeViews[town];
    // Archers, crossbowmen and musketeers: the siege's defender lists 1..3.
    if (removeExtra) {
        for (int kind = 1; kind <= 3; ++kind) {
            // The first kind with too many figures uses up the whole call: at most one is removed,
            // and the return below skips the additions even if none was out of sight. The other
            // kinds wait for a later tick.
            if (siege.DefenderFigures(kind) <= t.m_guardStanding[kind])
                continue;
            const std::vector<uint32_t> listed = siege.DefenderList(kind);
            for (uint32_t handle : listed) {
                CCreature* figure = GetCreature(handle);
                if (figure && IsOutsideView(figure->MapX(), figure->MapY(), kOffScreenMargin)) {
                    OnCreatureRemoved(figure);
                    break;
                }
            }
            return;
        }
    }
    uint32_t missing[4] = {};
    uint32_t total = 0;
    for (int kind = 1; kind <= 3; ++kind) {
        // The difference is taken as a signed int because the list may be longer than the guard: 5
        // standing and 7 listed give -2, which counts as 0 missing. Entry 0 stays unused, as the
        // swordsmen walk the town instead.
        const int gap = int{t.m_guardStanding[kind]} - siege.DefenderFigures(kind);
        missing[kind] = gap > 0 ? uint32_t(gap) : 0;
        total += missing[kind];
    }
    if (total < 1)
        return;
    std::vector<const TownLot*> places;
    // Wall lots are told by their owner byte, which is 255 less the wall stage: at stage 1 it is
    // 254. Lots with a row or column of 255 or a remaining value other than 0 are left out.
    const uint8_t wallOwner = static_cast<uint8_t>(255 - t.GetWallStage());
    for (const TownLot& lot : t.m_lots)
        if (lot.owner == wallOwner && lot.remaining == 0 && lot.type != kBuildingTypeNoDefender &&
            lot.row != 255 && lot.column != 255)
            places.push_back(&lot);
    if (places.empty())
        return;
    // Yields one index into places per missing figure, counted over all three kinds.
    const std::vector<uint32_t> chosen = ChooseWallPlaces(uint32_t(places.size()), total, g_UiRandom);
    size_t k = 0;
    // k runs on across the kinds: with 2, 0 and 1 missing, the first kind uses entries 0 and 1 and
    // the third entry 2. A place that is skipped still uses up its entry. The chosen list
    // therefore needs at least total entries, while the indexes in it are capped to the last
    // place.
    for (int kind = 1; kind <= 3; ++kind)
        for (uint32_t m = 0; m < missing[kind]; ++m, ++k) {
            const TownLot& lot = *places[std::min<size_t>(chosen[k], places.size() - 1)];
            const GridCellPos at = LotToGrid(lot.row, lot.column, m_attackColumn, m_attackRow);
            if (at.column < 0 || at.row < 0 || !m_grid.Contains(uint32_t(at.column), uint32_t(at.row)))
                continue;
            int32_t x = 0;
            int32_t y = 0;
            CellToMap(uint32_t(at.column), uint32_t(at.row), &x, &y);
            // A place in sight is passed over. The gap remains, so a later tick draws places anew.
            if (removeExtra && !IsOutsideView(x, y, kOffScreenMargin))
                continue;
            CCreature* figure =
                SpawnWalkerAt(uint32_t(at.column), uint32_t(at.row), kTypeWallArcher + uint32_t(kind - 1),
                              iso::kUpRight, uint32_t(town) + kWallDefenderParameter);
            // The counts above come from the siege view's lists and not from the walker pools, so
            // the new figure has to be entered there.
            if (figure)
                siege.AdoptDefender(kind, figure->m_id);
        }
}

// ---- showing a town ----

void CLightningView::SpawnFixedWalkers() {
    // One juggler is set on a randomly chosen cell of his list, while below every crier cell is
    // tried. A town without such cells simply gets none.
    const std::vector<SpawnCell>& jugglers = m_spawnCells[kSpawnJuggler];
    if (!jugglers.empty()) {
        const SpawnCell& cell = jugglers[static_cast<size_t>(g_UiRandom.Next()) % jugglers.size()];
        if (cell.column >= 0 && cell.row >= 0 && m_grid.Contains(uint32_t(cell.column), uint32_t(cell.row)))
            SpawnWalkerAt(uint32_t(cell.column), uint32_t(cell.row), kTypeJuggler, iso::kDownRight, 0);
    }
    for (const SpawnCell& cell : m_spawnCells[kSpawnCrier]) {
        if (cell.column < 0 || cell.row < 0 || !m_grid.Contains(uint32_t(cell.column), uint32_t(cell.row)))
            continue;
        for (uint8_t d : kDiagonals) {
            uint32_t c = uint32_t(cell.column);
            uint32_t r = uint32_t(cell.row);
            // StepCell moves c and r in place, which is why they are fresh copies for each
            // direction. A step off the grid leaves no object and the next direction is tried.
            const TownCell* object = StepCell(&c, &r, d) ? CellAt(c, r, kObjectLayer) : nullptr;
            const CIsoAnim* tile = object ? TileOf(*object) : nullptr;
            if (!tile || tile->GetCategory() != kCategoryStall)
                continue;
            int32_t x = 0;
            int32_t y = 0;
            CellBottomPoint(uint32_t(cell.column), uint32_t(cell.row), &x, &y);
            // The crier stands 8 pixels to the right of the cell's point when he faces down right
            // or up left, else 8 to the left, and 5 pixels higher. The shift by 16 turns pixels
            // into the fixed-point position.
            const int32_t side = (d == iso::kDownRight || d == iso::kUpLeft) ? 8 : -8;
            AddCreature(x + static_cast<int32_t>(static_cast<uint32_t>(side) << 16), y - (5 << 16),
                        kTypeCrier, 0, d, 0, nullptr);
            break;
        }
    }
    // A random wait: (0 to 59999 + 60000) / 2 gives 30000 to 59999 ms.
    const uint32_t timer = FrameClock::Now() + (static_cast<uint32_t>(g_UiRandom.Next()) % 60000 + 60000) / 2;
    // 0 means that no official is due, so a sum that wraps round to exactly 0 is stored as 1.
    m_officialTimer = timer ? timer : 1;
}

// Runs every frame and acts once per timer. A siege only holds him back: the timer stays set, and
// he sets out on the first frame after the siege.
void CLightningView::SpawnOfficial() {
    const int town = WalkerTown();
    if (town < 0 || m_officialTimer == 0 || FrameClock::Now() < m_officialTimer || IsShownSiegeActive())
        return;
    // Cleared before the path is examined, so a town without a usable path is not examined again
    // each frame. SpawnFixedWalkers sets the next timer.
    m_officialTimer = 0;
    const auto& paths = m_nodePaths[kNodeClassOfficial];
    // A path of fewer than two points has nowhere to walk.
    if (paths.empty() || paths[0].size() < 2)
        return;
    // The direction he ends with travels in the kind argument, while the walking direction is
    // given as up right.
    AddCreature(0, 0, kTypeOfficial, kOfficialFinalDirection[town], iso::kUpRight, 0, nullptr);
}

// Plays the arrivals and departures in advance. Three cursors walk the approach paths one cell per
// pass, a pass standing for one stream tick, and figures that fall due are set down where a cursor
// is. They end up spread along the paths as if the stream had been running. Returns the number of
// passes, or 0 without a town or with too few paths.
uint32_t CLightningView::RunStreamsAhead() {
    const auto& arrivals = m_nodePaths[kNodeClassApproach];
    const auto& throughs = m_nodePaths[kNodeClassSide];
    const int town = WalkerTown();
    if (town < 0 || arrivals.size() < 3 || throughs.size() < 3)
        return 0;
    struct Cursor {
        uint32_t column = 0;
        uint32_t row = 0;
        uint8_t direction = 0;
        // The path point the cursor is heading for. It starts at 1 because point 0 is where the
        // cursor stands at first.
        uint32_t node = 1;
        uint32_t steps = 0;
        bool finished = false;
    };
    auto headFor = [&](Cursor& cursor, const MapPoint& node) {
        int32_t x = 0;
        int32_t y = 0;
        CellToMap(cursor.column, cursor.row, &x, &y);
        // The direction is set once per leg and kept until the next point is reached.
        cursor.direction = DiagonalToward(x, y, node.x, node.y);
    };
    Cursor cursors[3];
    for (size_t p = 0; p < 3; ++p) {
        const NodePath& path = arrivals[p];
        // Both paths of a pair need a start and a target, since the departing figures use the
        // through path of the same number.
        if (path.size() < 2 || throughs[p].size() < 2) {
            cursors[p].finished = true;
            continue;
        }
        MapToCell(path[0].x, path[0].y, &cursors[p].column, &cursors[p].row);
        headFor(cursors[p], path[1]);
    }
    // A cursor stepping past its node diagonally never reaches it: it also ends at the grid's
    // edge or after this many steps.
    const uint32_t longest = 4 * (m_grid.columns + m_grid.rows);
    const CTown& t = g_Towns[town];
    // All times start at 0, so every class has an arrival and a departure due at once. With one
    // figure per pass these first ones queue up over several passes.
    uint32_t arrivalTime[kWalkerPoolCount] = {};
    uint32_t departureTime[kWalkerPoolCount] = {};
    uint32_t now = 0;
    uint32_t passes = 0;
    while (!(cursors[0].finished && cursors[1].finished && cursors[2].finished)) {
        ++passes;
        // At most one figure a pass: the first class whose arrival or departure is due.
        int due = -1;
        bool arriving = false;
        for (int k = 0; k < kWalkerPoolCount && due < 0; ++k) {
            const int cls = kWalkerPoolClass[k];
            if (arrivalTime[k] <= now) {
                due = k, arriving = true;
                // The interval is added to the old due time, not to now, so a class that had to
                // wait keeps its backlog and catches up.
                arrivalTime[k] +=
                    WalkerInterval(WalkerArrivalRate(t.m_citizens[cls], t.m_yesterdayCitizens[cls]));
            } else if (departureTime[k] <= now) {
                due = k, arriving = false;
                departureTime[k] +=
                    WalkerInterval(WalkerDepartureRate(t.m_citizens[cls], t.m_yesterdayCitizens[cls]));
            }
        }
        if (due >= 0) {
            // The path is drawn without regard to finished cursors. If the drawn one has ended,
            // the figure is dropped although its schedule has already moved on, so the stream
            // thins out instead of crowding the remaining paths.
            const size_t p = static_cast<size_t>(g_UiRandom.Next()) % 3;
            const Cursor& cursor = cursors[p];
            if (!cursor.finished) {
                const uint32_t type = kWalkerPoolTypes[due];
                CCreature* figure =
                    AddCreature(0, 0, type, (arriving ? kArrivalParameter : kThroughParameter) + uint32_t(p),
                                iso::kUpRight, 0, nullptr);
                CBuerger* citizen = AsBuerger(figure);
                const CreatureAnimSet* set = figure ? figure->GetSet() : nullptr;
                if (citizen && set) {
                    int32_t x = 0;
                    int32_t y = 0;
                    WalkerPool& pool = m_walkerPools[static_cast<size_t>(due)];
                    if (arriving) {
                        // An arriving citizen stands on the cursor's cell, walks the same way and
                        // heads for the same point. The point number is capped at 255 to fit its
                        // byte.
                        CellBottomPoint(cursor.column, cursor.row, &x, &y);
                        citizen->PutOnPath(*set, x, y, cursor.direction, kWalkArriving, uint8_t(p),
                                           uint8_t(std::min<uint32_t>(cursor.node, 255)));
                        pool.AddArriving(figure->m_id);
                    } else {
                        uint32_t c = cursor.column;
                        uint32_t r = cursor.row;
                        // Departing citizens use the cell beside the cursor. Directions are bytes
                        // with 0x40 as a quarter turn, so from 0x60 the step goes toward 0x20, and
                        // from 0x20 the byte wraps to 0xE0.
                        StepCell(&c, &r, static_cast<uint8_t>(cursor.direction - 0x40));
                        if (m_grid.Contains(c, r)) {
                            CellBottomPoint(c, r, &x, &y);
                            const uint32_t count = uint32_t(throughs[p].size());
                            // The through path is counted from its other end: with 10 points and
                            // the cursor heading for point 3, the figure heads for point 7. A
                            // through path that is too short gives 0 instead of wrapping round.
                            const uint32_t node = count > cursor.node ? count - cursor.node : 0;
                            citizen->PutOnPath(*set, x, y, static_cast<uint8_t>(cursor.direction + 0x80),
                                               kWalkThrough, uint8_t(p),
                                               uint8_t(std::min<uint32_t>(node, 255)));
                            pool.AddLeaving(figure->m_id);
                        } else {
                            // The figure was already made before its cell was known, so it has to
                            // be taken out again when that cell lies off the grid.
                            OnCreatureRemoved(figure);
                        }
                    }
                } else if (figure) {
                    OnCreatureRemoved(figure);
                }
            }
        }
        // Each cursor one cell on.
        for (size_t p = 0; p < 3; ++p) {
            // The cursors move after the placing, so the first pass can still set a figure on the
            // path's first cell.
            Cursor& cursor = cursors[p];
            if (cursor.finished)
                continue;
            const NodePath& path = arrivals[p];
            if (!StepCell(&cursor.column, &cursor.row, cursor.direction) || ++cursor.steps >= longest) {
                cursor.finished = true;
                continue;
            }
            uint32_t nc = 0;
            uint32_t nr = 0;
            MapToCell(path[cursor.node].x, path[cursor.node].y, &nc, &nr);
            if (nc == cursor.column && nr == cursor.row) {
                ++cursor.node;
                // Ends the walk before the last leg: on two paths of 5 points the cursor stops on
                // reaching point 3. The shorter path of the pair decides. This also keeps
                // path[cursor.node] in range at the next pass.
                if (cursor.node + 1 >= path.size() || cursor.node + 1 >= throughs[p].size()) {
                    cursor.finished = true;
                    continue;
                }
                headFor(cursor, path[cursor.node]);
            }
            // A gate ahead ends it.
            uint32_t ac = cursor.column;
            // The look ahead works on copies, so the cursor itself stays on this side of the gate.
            uint32_t ar = cursor.row;
            const TownCell* ahead =
                StepCell(&ac, &ar, cursor.direction) ? CellAt(ac, ar, kObjectLayer) : nullptr;
            const CIsoAnim* tile = ahead ? TileOf(*ahead) : nullptr;
            if (tile && tile->GetCategory() == kCategoryWallGate)
                cursor.finished = true;
        }
        now += kStreamTick;
    }
    return passes;
}

// Fills the view when a town is shown. The pools are emptied first, so figures of a town shown
// before have to be gone by then. Juggler, criers and the official's timer come before the test
// for paths and walkers, and so appear even where no citizens walk.
void CLightningView::PopulateTown() {
    FreeWalkerPools();
    const int town = WalkerTown();
    if (town < 0)
        return;
    SpawnFixedWalkers();
    if (m_nodePaths[kNodeClassApproach].size() < 3 || m_nodePaths[kNodeClassSide].size() < 3 ||
        !AreWalkersEnabled())
        return;
    const CTown& t = g_Towns[town];
    // 1. Wanderers of the four classes.
    for (int k = 0; k < kWalkerPoolCount; ++k) {
        // A negative count is treated as 0. The division rounds up: 120 citizens give 169 / 50 = 3
        // wanderers. UpdateWalkers keeps the same number in quiet times, so it has nothing to
        // correct right after this.
        const int64_t count = std::max<int32_t>(t.m_citizens[kWalkerPoolClass[k]], 0);
        const int64_t figures = (count + kCitizensPerWanderer - 1) / kCitizensPerWanderer;
        for (int64_t n = 0; n < figures; ++n)
            if (CCreature* figure = SpawnWalker(kWalkerPoolTypes[k], false, RandomDiagonal(), 0))
                m_walkerPools[static_cast<size_t>(k)].AddActive(figure->m_id);
    }
    // 2. Children.
    const uint32_t children = GetChildrenTarget();
    for (uint32_t n = 0; n < children; ++n)
        if (CCreature* figure = SpawnWalker(kTypeChild, false, RandomDiagonal(), 0))
            m_children.push_back(figure->m_id);
    // 3. Guards, while the town is not attacked.
    const bool siege = IsShownSiegeActive();
    // In a siege, and while its withdrawal counts down, no guards are placed here. The swordsmen
    // are handed to the siege view's list, which is where UpdateWalkers later counts them.
    if (!siege && !SiegeEnding(town)) {
        if (IsCreatureTypeBuilt(kTypeGuard))
            for (uint32_t n = 0; n < t.m_guardStanding[0]; ++n)
                if (CCreature* figure =
                        SpawnWalker(kTypeGuard, false, iso::kUpRight, uint32_t(town) + kGuardParameter))
                    g_TownSiegeViews[town].AdoptDefender(CTownSiegeView::kSwordsman, figure->m_id);
        SyncWallDefenders(false);
    }
    // 4. Plague rats.
    if ((t.m_stateFlags & TSF_PLAGUE) && IsCreatureTypeBuilt(kTypeRat))
        for (int32_t n = 0; n < t.m_population / 50; ++n)
            SpawnWalker(kTypeRat, false, RandomDiagonal(), 0);
    // 5. The streams run ahead, so that the paths carry walkers when the town is first shown.
    if (!siege)
        RunStreamsAhead();
    // 6. The real schedules.
    const uint32_t now = FrameClock::Now();
    // The run ahead kept its own times from 0, and these are not carried over. The pools start
    // with a full interval from the present clock.
    for (int k = 0; k < kWalkerPoolCount; ++k) {
        const int cls = kWalkerPoolClass[k];
        WalkerPool& pool = m_walkerPools[static_cast<size_t>(k)];
        pool.m_nextArrival =
            now + WalkerInterval(WalkerArrivalRate(t.m_citizens[cls], t.m_yesterdayCitizens[cls]));
        pool.m_nextDeparture =
            now + WalkerInterval(WalkerDepartureRate(t.m_citizens[cls], t.m_yesterdayCitizens[cls]));
    }
    m_nextStreamTick = now + kStreamTick;
}

// Called every frame, but does its work at most once per stream tick. Each step changes few
// figures at a time, so the population drifts toward its targets instead of jumping.
void CLightningView::UpdateWalkers() {
    const int town = WalkerTown();
    const uint32_t now = FrameClock::Now();
    if (town < 0 || m_nodePaths[kNodeClassApproach].size() != 3 || m_nodePaths[kNodeClassSide].size() != 3 ||
        !AreWalkersEnabled() || now <= m_nextStreamTick)
        return;
    // Counted from now and not from the missed deadline, so after a long frame there is one tick
    // and no burst to catch up.
    m_nextStreamTick = now + kStreamTick;
    const CTown& t = g_Towns[town];
    const bool siege = IsShownSiegeActive();
    auto arrivalRate = [&](int k) {
        return WalkerArrivalRate(t.m_citizens[kWalkerPoolClass[k]],
                                 t.m_yesterdayCitizens[kWalkerPoolClass[k]]);
    };
    auto departureRate = [&](int k) {
        return WalkerDepartureRate(t.m_citizens[kWalkerPoolClass[k]],
                                   t.m_yesterdayCitizens[kWalkerPoolClass[k]]);
    };
    // 1. One arrival a tick at most; during a siege only the schedule moves on.
    for (int k = 0; k < kWalkerPoolCount; ++k) {
        WalkerPool& pool = m_walkerPools[static_cast<size_t>(k)];
        // Lower pools go first. Because of the break below, another class that is due as well
        // keeps its time and gets its turn at a later tick.
        if (pool.m_nextArrival >= now)
            continue;
        if (!siege) {
            const uint32_t path = static_cast<uint32_t>(g_UiRandom.Next()) % 3;
            if (CCreature* figure = AddCreature(0, 0, kWalkerPoolTypes[k], kArrivalParameter + path,
                                                iso::kUpRight, 0, nullptr))
                pool.AddArriving(figure->m_id);
        }
        // The schedule moves on even when no figure was made, so arrivals held back by a siege do
        // not pile up for its end.
        pool.m_nextArrival = now + WalkerInterval(arrivalRate(k));
        break;
    }
    // 2. Departures: the first wanderer that can join a through path.
    if (!siege)
        for (int k = 0; k < kWalkerPoolCount; ++k) {
            // Unlike the arrivals, each class may send one walker off in the same tick. If none of
            // its wanderers can join a path, the departure time stays in the past, and the step
            // after this one deals with it.
            WalkerPool& pool = m_walkerPools[static_cast<size_t>(k)];
            if (pool.m_nextDeparture >= now)
                continue;
            for (uint16_t i = 0; i < pool.Active(); ++i) {
                CCreature* figure = GetCreature(pool.At(i));
                CBuerger* citizen = AsBuerger(figure);
                const CreatureAnimSet* set = figure ? figure->GetSet() : nullptr;
                if (!citizen || !set)
                    continue;
                bool joined = false;
                for (uint32_t p = 0; p < 3 && !joined; ++p) {
                    // StartOnPath gets these by pointer, so every path is tried with a fresh copy
                    // of the figure's own position and direction.
                    int32_t x = figure->m_x;
                    int32_t y = figure->m_y;
                    uint8_t direction = figure->m_direction;
                    joined = citizen->StartOnPath(*set, &x, &y, &direction, kThroughParameter + p, false);
                }
                if (joined) {
                    // This changes the active range the loop runs over, so the loop is left right
                    // after it.
                    pool.ActiveToLeaving(i);
                    pool.m_nextDeparture = now + WalkerInterval(departureRate(k));
                    break;
                }
            }
        }
    // 3. A class whose departures are long overdue sends a walker out from a gate.
    for (int k = 0; k < kWalkerPoolCount; ++k) {
        WalkerPool& pool = m_walkerPools[static_cast<size_t>(k)];
        const uint32_t rate = departureRate(k);
        // With a rate of 100 the limit is 8000000 / 300 = 26666 ms overdue. The first comparison
        // keeps the unsigned difference from wrapping, and the rate must be above 0 for both
        // divisions.
        if (now <= pool.m_nextDeparture || now - pool.m_nextDeparture <= 8000000u / (3 * rate))
            continue;
        if (!siege) {
            const uint32_t path = static_cast<uint32_t>(g_UiRandom.Next()) % 3;
            if (CCreature* figure = AddCreature(0, 0, kWalkerPoolTypes[k], kThroughParameter + path,
                                                iso::kUpRight, 0, nullptr))
                pool.AddLeaving(figure->m_id);
        }
        // A shorter wait than the limit above: 2000000 / 400 = 5000 ms at a rate of 100. In a
        // siege the time moves on without a walker.
        pool.m_nextDeparture = now + 2000000u / (4 * rate);
        break;
    }
    // 4. The balance of wanderers.
    int64_t ratio = kCitizensPerWanderer;
    // A siege takes precedence over a plague when both hold.
    if (siege)
        ratio = SiegeEnding(town) ? kCitizensPerWandererWithdrawal : kCitizensPerWandererSiege;
    else if (t.m_stateFlags & TSF_PLAGUE)
        ratio = kCitizensPerWandererPlague;
    for (int k = 0; k < kWalkerPoolCount; ++k) {
        WalkerPool& pool = m_walkerPools[static_cast<size_t>(k)];
        const int64_t active = pool.Active();
        const int64_t count = t.m_citizens[kWalkerPoolClass[k]];
        // The two tests leave a gap so that the number settles. With 120 citizens and a ratio of
        // 50, 2 wanderers are too few (100 < 120), 4 are too many (120 < 150), and 3 satisfy both.
        // Walkers still arriving or leaving are not counted.
        if (ratio * active < count) {
            if (CCreature* figure = SpawnWalker(kWalkerPoolTypes[k], true, RandomDiagonal(), 0))
                pool.AddActive(figure->m_id);
        } else if (count < ratio * (active - 1)) {
            // At most one wanderer per class is removed a tick, and one in sight is left alone
            // until he walks out of view.
            for (uint16_t i = 0; i < pool.Active(); ++i) {
                CCreature* figure = GetCreature(pool.At(i));
                if (figure && IsOutsideView(figure->MapX(), figure->MapY(), kOffScreenMargin)) {
                    OnCreatureRemoved(figure);
                    break;
                }
            }
        }
    }
    // 5. Children.
    const uint32_t target = GetChildrenTarget();
    // One child comes or goes per tick, in both cases outside the view.
    if (m_children.size() < target) {
        if (CCreature* figure = SpawnWalker(kTypeChild, true, RandomDiagonal(), 0))
            m_children.push_back(figure->m_id);
    } else if (m_children.size() > target) {
        const int index = FirstOffScreen(m_children, m_children.size());
        if (CCreature* figure = index >= 0 ? GetCreature(m_children[size_t(index)]) : nullptr)
            OnCreatureRemoved(figure);
    }
    // 6. Guards.
    if (!siege && !SiegeEnding(town)) {
        // Swordsmen follow the same rule as the children, one per tick and out of sight, but are
        // counted through the siege view's list. While a siege runs or withdraws, neither they nor
        // the wall defenders are adjusted here.
        CTownSiegeView& siegeView = g_TownSiegeViews[town];
        const int listed = siegeView.DefenderFigures(CTownSiegeView::kSwordsman);
        if (listed < t.m_guardStanding[0] && IsCreatureTypeBuilt(kTypeGuard)) {
            if (CCreature* figure =
                    SpawnWalker(kTypeGuard, true, iso::kUpRight, uint32_t(town) + kGuardParameter))
                siegeView.AdoptDefender(CTownSiegeView::kSwordsman, figure->m_id);
        } else if (listed > t.m_guardStanding[0]) {
            const std::vector<uint32_t> guards = siegeView.DefenderList(CTownSiegeView::kSwordsman);
            for (uint32_t handle : guards) {
                CCreature* figure = GetCreature(handle);
                if (figure && IsOutsideView(figure->MapX(), figure->MapY(), kOffScreenMargin)) {
                    OnCreatureRemoved(figure);
                    break;
                }
            }
        }
        SyncWallDefenders(true);
    }
    // 8. Plague rats, one a tick.
    if ((t.m_stateFlags & TSF_PLAGUE) && IsCreatureTypeBuilt(kTypeRat)) {
        // Rats are kept in no pool or list, so they are counted by going through the registry; ids
        // start at 1 because 0 means no figure. The target rounds down: a population of 1020 gives
        // 20 rats, one below 50 gives none.
        int32_t rats = 0;
        for (uint32_t id = 1; id <= GetCreatures().GetHighestId(); ++id)
            if (const CCreature* figure = GetCreature(id))
                rats += figure->GetTypeId() == kTypeRat;
        if (rats < t.m_population / 50)
            SpawnWalker(kTypeRat, true, RandomDiagonal(), 0);
    }
}
