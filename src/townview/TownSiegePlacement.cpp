// Where the siege's figures stand: the camp, the posts and the muster cell found from the town
// map's path data, the army placed in a spiral around a cell, the wall defenders along the wall
// and the two gate queues they form.
#include <algorithm>
#include <cstdlib>

#include "battle/TownSiege.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "townview/TownSiegeView.h"
#include "townview/TownViewPorts.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

// The iso distance measure of the camp search: rows plus doubled columns, squared.
int64_t IsoDistance2(int ax, int ay, int bx, int by) {
    // Doubling the column difference makes one column weigh as much as two rows. Between (10, 10)
    // and (11, 13) that gives 4 + 9 = 13. The result stays squared, so the limits compared with it
    // are squares as well.
    const int64_t dy = ay - by;
    const int64_t dx = 2 * static_cast<int64_t>(ax - bx);
    return dy * dy + dx * dx;
}

// The direction from one path point toward the next, as the posts and the muster take it.
uint8_t DirectionToward(const MapPoint& p, const MapPoint& q) {
    // The answer is one of the four diagonals. An equal x falls to the left-hand pair and an equal
    // y to the upward choice, so two identical points give 0xE0.
    if (p.x < q.x)
        return p.y < q.y ? 0x60 : 0x20;
    return p.y < q.y ? 0xA0 : 0xE0;
}

}  // namespace

// --- the camp, its points, the posts and the muster cell ---

void CTownSiegeView::FindCamp() {
    const CTownSiege* siege = Siege();
    const Cell gate = GateCell();
    // The gate cell and path 0 stand if no approach path comes near the gate. FindCampPoints and
    // FindPathPosts work out the two other approach paths from m_approachPath, so FindCamp has to
    // run before them.
    m_camp = gate;
    m_approachPath = 0;
    if (!siege)
        return;
    const std::vector<NodePath> paths = View().LoadNodePaths(m_town, kNodeClassApproach);
    for (int k = 0; k < 3 && k < static_cast<int>(paths.size()); ++k) {
        if (paths[k].empty())
            continue;
        for (const MapPoint& point : paths[k]) {
            const Cell cell = MapPointToCell(point.x, point.y);
            // Below 16 means up to three rows off, in the gate's own column or the one beside it.
            // The first path with such a point wins, even if a later one comes closer, and the
            // camp goes to that path's first point, not to the point near the gate.
            if (IsoDistance2(cell.x, cell.y, gate.x, gate.y) < 16) {
                m_camp = MapPointToCell(paths[k].front().x, paths[k].front().y);
                m_approachPath = k;
                return;
            }
        }
    }
}

// Picks marker cells from the town's camp sites: the site nearest to m_camp, further sites around
// it, and the sites nearest to the starts of the two approach paths not taken. FindPathPosts
// steers by the resulting m_extraPoints and so has to run later.
void CTownSiegeView::FindCampPoints() {
    const CTownSiege* siege = Siege();
    std::vector<Cell> sites;
    const int width = GridWidth();
    if (width > 0)
        for (uint32_t cell : View().LoadSpawnCells(m_town, kSpawnClassCampSites))
            sites.push_back({static_cast<int>(cell % static_cast<uint32_t>(width)),
                             static_cast<int>(cell / static_cast<uint32_t>(width))});
    auto nearest = [&](Cell to) {
        Cell best = to;
        int64_t bestDistance = -1;
        for (const Cell& site : sites) {
            const int64_t d = IsoDistance2(site.x, site.y, to.x, to.y);
            if (bestDistance < 0 || d < bestDistance) {
                best = site;
                bestDistance = d;
            }
        }
        return best;
    };
    const int wanted = siege ? std::clamp<int>(siege->m_campCount, 1, kCampPoints) : 1;
    std::fill(std::begin(m_campPoints), std::end(m_campPoints), Cell{});
    m_extraPoints[0] = m_extraPoints[1] = Cell{};
    m_campCentre = m_camp;
    m_campCount = 0;
    // A town without camp sites shows no camp.
    if (sites.empty())
        return;
    m_campPoints[0] = nearest(m_camp);
    m_campCount = 1;
    for (const Cell& site : sites) {
        if (m_campCount >= wanted)
            break;
        const int64_t d = IsoDistance2(site.x, site.y, m_campPoints[0].x, m_campPoints[0].y);
        // 1225 is 35 squared. d > 0 leaves out the first point itself, which is in the list too.
        // Sites are taken in list order, not by nearness, until the wanted number is reached.
        if (d > 0 && d < 1225)
            m_campPoints[m_campCount++] = site;
    }
    int64_t sx = 0;
    int64_t sy = 0;
    for (int i = 0; i < m_campCount; ++i) {
        sx += m_campPoints[i].x;
        sy += m_campPoints[i].y;
    }
    m_campCentre = {static_cast<int>(sx / m_campCount), static_cast<int>(sy / m_campCount)};
    const std::vector<NodePath> approach = View().LoadNodePaths(m_town, kNodeClassApproach);
    for (int c = 0; c < 2; ++c) {
        // Takes the two paths after the chosen one, modulo 3: with m_approachPath 1, c = 0 gives
        // path 2 and c = 1 gives path 0. FindPathPosts uses the same formula, so an index c means
        // the same path in both methods.
        const size_t k = static_cast<size_t>((m_approachPath + c + 1) % 3);
        if (k < approach.size() && !approach[k].empty())
            m_extraPoints[c] = nearest(MapPointToCell(approach[k].front().x, approach[k].front().y));
    }
}

// Fills four cells for each of the two other approach paths: the path's start, the end of the side
// path with the same index, a cell farther along the road, and that cell's neighbour a quarter
// turn to the left. PlacePosts chooses between the first and the second pair.
void CTownSiegeView::FindPathPosts() {
    const std::vector<NodePath> approach = View().LoadNodePaths(m_town, kNodeClassApproach);
    const std::vector<NodePath> side = View().LoadNodePaths(m_town, kNodeClassSide);
    for (int c = 0; c < 2; ++c) {
        const size_t k = static_cast<size_t>((m_approachPath + c + 1) % 3);
        Cell* posts = &m_postCells[4 * c];
        std::fill(posts, posts + 4, Cell{});
        m_postDirections[c] = 0;
        if (k >= approach.size() || approach[k].empty())
            continue;
        const NodePath& path = approach[k];
        posts[0] = MapPointToCell(path.front().x, path.front().y);
        if (k < side.size() && !side[k].empty())
            posts[1] = MapPointToCell(side[k].back().x, side[k].back().y);
        const uint8_t direction = path.size() >= 2 ? DirectionToward(path[0], path[1]) : 0;
        m_postDirections[c] = direction;
        // Along the road toward the extra point while it comes no farther from it.
        const Cell target = m_extraPoints[c];
        auto plain2 = [&](int x, int y) {
            const int64_t dx = x - target.x;
            const int64_t dy = y - target.y;
            return dx * dx + dy * dy;
        };
        int x = posts[0].x;
        int y = posts[0].y;
        // IsRoadAhead looks at the second cell ahead, so the walk stops once that cell is no
        // longer road. A step that keeps the distance to the extra point equal is still taken, and
        // the guard limits the walk to the number of grid cells.
        if (path.size() >= 2 && IsRoadAhead(x, y, direction) && Step(x, y, direction)) {
            for (int guard = GridWidth() * GridHeight(); guard > 0 && IsRoadAhead(x, y, direction); --guard) {
                int nx = x;
                int ny = y;
                if (!Step(nx, ny, direction) || plain2(nx, ny) > plain2(x, y))
                    break;
                x = nx;
                y = ny;
            }
        }
        posts[2] = {x, y};
        Step(x, y, static_cast<uint8_t>(direction - 0x40));
        posts[3] = {x, y};
    }
}

// Looks for the first passable cell beyond the obstacle on the entry path. walk(true) runs to the
// end of the passable stretch and walk(false) crosses to the next one: for passable, passable,
// blocked, blocked, passable it ends on the fifth cell. At the grid's edge the last cell reached
// is used.
void CTownSiegeView::FindMusterCell() {
    m_muster = GateInnerCell();
    const std::vector<NodePath> entries = View().LoadNodePaths(m_town, kNodeClassEntryOrShore);
    if (entries.empty() || entries.front().size() < 2)
        return;
    const NodePath& path = entries.front();
    const uint8_t direction = DirectionToward(path[0], path[1]);
    Cell cell = MapPointToCell(path[0].x, path[0].y);
    auto walk = [&](bool whilePassable) {
        while (IsCellPassable(cell.x, cell.y, false) == whilePassable) {
            Cell next = cell;
            if (!Step(next.x, next.y, direction))
                return;
            cell = next;
        }
    };
    walk(true);
    walk(false);
    m_muster = cell;
}

// --- the army around a cell ---

template <typename TryCell> void CTownSiegeView::WalkSpiral(int x, int y, TryCell tryCell) {
    // Ring 0 is the cell; ring r starts one step down-left of ring r - 1's start and runs r steps
    // up, right, down and left. The walk ends when tryCell says so, or once a ring has gone past
    // the grid on every side (every later ring lies wholly outside).
    const int width = GridWidth();
    const int height = GridHeight();
    if (width <= 0 || height <= 0)
        return;
    // tryCell returns true to go on and false to stop. After the centre it is called 4 * r times
    // for ring r, so 1 + 4 + 8 + 12 = 25 calls cover the centre and three rings.
    if (!tryCell(x, y))
        return;
    int startX = x;
    int startY = y;
    for (int ring = 1;; ++ring) {
        StepSiegeCell(startX, startY, 0xA0, width, height);
        int cx = startX;
        int cy = startY;
        int minX = cx, maxX = cx, minY = cy, maxY = cy;
        for (uint8_t direction : {uint8_t{0x00}, uint8_t{0x40}, uint8_t{0x80}, uint8_t{0xC0}}) {
            for (int i = 0; i < ring; ++i) {
                // Cells beyond the edge are offered too, since the ring keeps its shape there.
                // tryCell therefore has to test InGrid before it turns the cell into an index.
                if (!tryCell(cx, cy))
                    return;
                StepSiegeCell(cx, cy, direction, width, height);
                minX = std::min(minX, cx);
                maxX = std::max(maxX, cx);
                minY = std::min(minY, cy);
                maxY = std::max(maxY, cy);
            }
        }
        if (minX < 0 && minY < 0 && maxX >= width && maxY >= height)
            return;
    }
}

// Decides whether the siege's phase lets a figure stand on a cell. Defenders need the inner side
// of the wall or an open gate; attackers stand inside during the occupation and outside otherwise.
// While the field's source is the gate, its values also hold the attackers back.
bool CTownSiegeView::CanPlaceFigure(int x, int y, bool swordsman, bool defender) {
    const CTownSiege* siege = Siege();
    if (!siege || !m_field.Exists() || !InGrid(x, y))
        return false;
    if (!m_field.Reach(x, y, *this))
        return false;
    const bool inside = InsideWall(x, y);
    if (defender)
        return siege->m_gateOpen || inside;
    if (siege->m_occupationCountdown > 0)
        return inside;
    if (inside)
        return false;
    const Cell gate = GateCell();
    if (m_source == gate) {
        if (swordsman && siege->m_gateOpen)
            return true;
        const uint16_t value = m_field.Value(x, y);
        // Values 1 to 15 are barred to the attackers that get this far, and a swordsman needs at
        // least 24: at a value of 20 another kind may stand but a swordsman may not. With the gate
        // open, swordsmen have already been let through above.
        if (value >= 1 && value <= 15)
            return false;
        if (swordsman && value < 24)
            return false;
    }
    if (GetDistanceFromEntry(x, y) > 25)
        return true;
    return View().GroundCategory(CellIndex(x, y)) != 24;
}

// Hands the spiral's cells to the four kinds in turn, which mixes them: cell 0 goes to kind 0,
// cell 1 to kind 1, cell 4 to kind 0 again. A cell that its kind cannot use stays empty and does
// not pass to the next kind.
void CTownSiegeView::PlaceAttackers(int x, int y) {
    const CTownSiege* siege = Siege();
    if (!siege || !m_field.Exists())
        return;
    const bool leaving = siege->m_withdrawalCountdown > 0 || siege->m_occupationCountdown > 0;
    const uint32_t swordsmanParameter =
        static_cast<uint32_t>(m_town) + (leaving && WithinPlunderSpan() ? 0x20000u : 0u);
    int turn = 0;
    auto full = [&](int kind) {
        // The cap belongs in the comparison because AddAttacker refuses figures beyond it. Against
        // the bare unit count a large army would not read as full, and the spiral would run on
        // past the grid.
        return AttackerFigures(kind) >=
               std::min<int>(siege->AttackerUnits(kind), CTownSiege::kUnitCaps[kind]);
    };
    WalkSpiral(x, y, [&](int cx, int cy) {
        const int kind = turn;
        turn = (turn + 1) % 4;
        if (!full(kind) && InGrid(cx, cy) && m_field.Value(cx, cy) != CSiegeDistanceField::kBlocked &&
            View().IsCellWalkable(CellIndex(cx, cy)) && CanPlaceFigure(cx, cy, kind == kSwordsman, false))
            AddAttacker(kind, cx, cy,
                        kind == kSwordsman ? swordsmanParameter : static_cast<uint32_t>(m_town));
        // A pass of the four turns ends the placement once every list is full.
        return !(turn == 0 && full(0) && full(1) && full(2) && full(3));
    });
    if (siege->m_withdrawalCountdown == 0)
        PlacePosts();
}

void CTownSiegeView::PlacePosts() {
    const CTownSiege* siege = Siege();
    const bool early = siege->m_marchCountdown > siege->m_setOffTime;
    // Posts A(0), B(0), A(1), B(1) before the army sets off, C(0), D(0), C(1), D(1) after.
    const int cells[kPostSlots] = {early ? 0 : 2, early ? 1 : 3, early ? 4 : 6, early ? 5 : 7};
    // A post still in the view is kept, so a repeated call fills only the gaps. Each slot adds its
    // own multiple of 0x10000 to the parameter: slot 2 of town 5 gets 0x50005.
    for (int i = 0; i < kPostSlots; ++i) {
        if (m_posts[i] != 0 && View().HasFigure(m_posts[i]))
            continue;
        const Cell cell = m_postCells[cells[i]];
        m_posts[i] =
            InGrid(cell.x, cell.y)
                ? AddFigure(cell.x, cell.y, 8, static_cast<uint32_t>(m_town) + 0x30000u + 0x10000u * i)
                : 0;
        if (SiegeFigureFields* fields = Fields(m_posts[i])) {
            fields->post = 1;
            fields->postIndex = static_cast<uint8_t>(i);
        }
    }
}

void CTownSiegeView::PlaceGateDefenders(int x, int y) {
    const CTownSiege* siege = Siege();
    if (!siege || !m_field.Exists() || !siege->m_gateOpen || siege->m_occupationCountdown > 0)
        return;
    if (siege->m_withdrawalCountdown > 0 && WithinPlunderSpan())
        return;
    const int units = std::min<int>(siege->DefenderUnits(kSwordsman), kDefenderCap);
    WalkSpiral(x, y, [&](int cx, int cy) {
        if (DefenderFigures(kSwordsman) >= units)
            return false;
        if (InGrid(cx, cy) && m_field.Value(cx, cy) != CSiegeDistanceField::kBlocked &&
            View().IsCellWalkable(CellIndex(cx, cy)) && CanPlaceFigure(cx, cy, true, true))
            AddDefender(kSwordsman, cx, cy, 0x10000u + m_town);
        return DefenderFigures(kSwordsman) < units;
    });
}

// --- the wall defenders and their queues ---

bool CTownSiegeView::WallStep(int& x, int& y, uint8_t& direction) const {
    // Along the wall: straight on, else turned right, else turned left; a diagonal up step is
    // two cell steps, as the wall's tiles lie.
    const ILightningViewPort& view = View();
    // Turning back is not among the choices, so a dead end returns false. The position and
    // direction change only on success, and a step that leaves the grid ends the search without
    // trying the remaining turns.
    for (int turn : {0, 0x40, -0x40}) {
        const uint8_t d = static_cast<uint8_t>(direction + turn);
        if (!view.IsWalkableStep(x, y, d))
            continue;
        int nx = x;
        int ny = y;
        Step(nx, ny, d);
        if (d == 0x20 || d == 0xE0)
            Step(nx, ny, d);
        if (!InGrid(nx, ny))
            return false;
        x = nx;
        y = ny;
        direction = d;
        return true;
    }
    return false;
}

// The fronts come from the controller, which works them out from the attacked gate's lot.
void CTownSiegeView::RecomputeGateFronts() {
    int lx = 0;
    int ly = 0;
    bool percent = false;
    const CTownSiege* siege = Siege();
    if (!siege || !AttackedGate(lx, ly, percent)) {
        m_gateFronts[0] = m_gateFronts[1] = {};
        return;
    }
    for (int side = 0; side < 2; ++side)
        m_gateFronts[side] = {siege->m_gateFronts[side].x, siege->m_gateFronts[side].y};
}

// Makes up the missing figures of kinds 1 to 3, divided between the two sides of the attacked
// gate. Each side starts at its gate front, and the two set out in opposite directions.
// m_gateFronts has to be current before the call.
void CTownSiegeView::PlaceWallDefenders() {
    const CTownSiege* siege = Siege();
    int lx = 0;
    int ly = 0;
    bool percent = false;
    if (!siege || !AttackedGate(lx, ly, percent))
        return;
    int missing[4] = {};
    int n = 0;
    for (int kind = 1; kind < 4; ++kind) {
        missing[kind] =
            std::max(0, std::min<int>(siege->DefenderUnits(kind), kDefenderCap) - DefenderFigures(kind));
        n += missing[kind];
    }
    if (n <= 0)
        return;
    const bool ampersand = !percent;
    const uint8_t starts[2] = {static_cast<uint8_t>(ampersand ? 0xE0 : 0x20),
                               static_cast<uint8_t>(ampersand ? 0x60 : 0xA0)};
    for (int side = 0; side < 2; ++side) {
        int x = m_gateFronts[side].x;
        int y = m_gateFronts[side].y;
        uint8_t direction = starts[side];
        bool moving = InGrid(x, y);
        // These steps leave the front and the cells next to it free. Once the wall cannot be
        // followed further, moving stays false and the rest of this side's figures go on the cell
        // reached.
        for (int i = 0; i < 3 && moving; ++i)
            moving = WallStep(x, y, direction);
        // Adding side before halving keeps an odd total whole: for n = 7, side 0 gets 3 places and
        // side 1 gets 4.
        for (int placed = 0; placed < (n + side) / 2; ++placed) {
            int total = missing[1] + missing[2] + missing[3];
            if (total <= 0 || !InGrid(x, y))
                break;
            // The kind in proportion to the units still missing.
            int r = g_UiRandom.Below(total);
            int kind = 1;
            // Taking off one share after another finds the kind: with 2, 3 and 1 units missing, r
            // = 4 passes kind 1, becomes 2 and stops at kind 2.
            while (kind < 3 && r >= missing[kind]) {
                r -= missing[kind];
                ++kind;
            }
            const size_t before = m_defenders[kind].size();
            AddDefender(kind, x, y, 0x10080u + m_town);
            // AddDefender returns nothing, so a longer list is the sign that a figure was made.
            // Without this test back() could name an older figure or read an empty list.
            if (m_defenders[kind].size() > before) {
                --missing[kind];
                ++m_queueSize[side];
                if (SiegeFigureFields* fields = Fields(m_defenders[kind].back())) {
                    fields->onWall = 1;
                    fields->heading = direction;
                    fields->cellX = static_cast<uint16_t>(x);
                    fields->cellY = static_cast<uint16_t>(y);
                }
            }
            if (moving)
                moving = WallStep(x, y, direction);
        }
    }
}

// Counts the wall steps from a cell to whichever gate front comes first. A cell that is itself a
// front gives 0 steps and leaves firstStep untouched, which is why JoinGateQueue sets it
// beforehand.
bool CTownSiegeView::WalkToGateFront(int x, int y, uint8_t direction, int& front, int& steps,
                                     uint8_t& firstStep) const {
    // A walk round a wall that meets no gate front ends after as many steps as the grid has cells.
    const int limit = std::max(1, GridWidth() * GridHeight());
    steps = 0;
    for (;;) {
        for (int side = 0; side < 2; ++side)
            if (m_gateFronts[side] == Cell{x, y}) {
                front = side;
                return true;
            }
        if (steps >= limit || !WallStep(x, y, direction))
            return false;
        if (steps == 0)
            firstStep = direction;
        ++steps;
    }
}

// For orders 3, 3, 4, 9 and a call on the second figure with 4, the second takes 4, the third is
// pushed to 5 and the 9 stays. Counting stops at 255, because the next number would wrap to 0 in
// the byte.
void CTownSiegeView::RenumberChain(uint32_t figure, uint8_t number) {
    // Numbers n, n + 1, ... down the chain until a follower already holds a larger number or
    // the next one.
    for (int guard = 0; guard < 256; ++guard) {
        SiegeFigureFields* fields = Fields(figure);
        if (!fields || fields->order == number)
            return;
        fields->order = number;
        const SiegeFigureFields* follower = Fields(fields->follower);
        if (!follower || follower->order > number || number == 255)
            return;
        ++number;
        if (follower->order == number)
            return;
        figure = fields->follower;
    }
}

// Puts a wall figure into the queue of the front it can reach along the wall. A figure already
// queued is moved, since its old link is undone before the new one is made.
void CTownSiegeView::JoinGateQueue(uint32_t figure, int x, int y, bool keepDirection) {
    SiegeFigureFields* fields = Fields(figure);
    // Without an attacked gate there is no front to queue at.
    const bool anyFront =
        InGrid(m_gateFronts[0].x, m_gateFronts[0].y) || InGrid(m_gateFronts[1].x, m_gateFronts[1].y);
    if (!fields || !anyFront)
        return;
    const ILightningViewPort& view = View();
    uint8_t direction = 0xE0;
    if (keepDirection) {
        direction = fields->heading;
    } else {
        for (int i = 0; i < 4 && !view.IsWalkableStep(x, y, direction); ++i)
            direction = static_cast<uint8_t>(direction + 0x40);
    }
    int front = 0;
    int steps = 0;
    uint8_t firstStep = direction;
    if (!WalkToGateFront(x, y, direction, front, steps, firstStep)) {
        firstStep = static_cast<uint8_t>(direction + 0x80);
        if (!WalkToGateFront(x, y, firstStep, front, steps, firstStep)) {
            // No way along the wall to either front: the figure leaves the view.
            UnlinkFromQueue(figure);
            // UnlinkFromQueue reads the follower through the figure's fields and cuts the chain at
            // an id without any, so the figure may leave the view only after the unlinking.
            if (View().HasFigure(figure))
                View().RemoveFigure(figure);
            for (int kind = 0; kind < kDefenderKinds; ++kind)
                DropFromList(m_defenders[kind], m_defenderMarks[kind], figure);
            return;
        }
    }
    const uint8_t reverse = static_cast<uint8_t>(firstStep + 0x80);
    int order = steps;
    // A moving figure counts one up or down from its former number and does not take the measured
    // steps. The test needs the old heading, so it has to come before heading is overwritten.
    if (fields->moving)
        order = fields->heading == reverse ? fields->order - 1 : fields->order + 1;
    fields->order = static_cast<uint8_t>(std::clamp(order, 0, 255));
    fields->heading = reverse;
    fields->cellX = static_cast<uint16_t>(x);
    fields->cellY = static_cast<uint16_t>(y);
    // Into the chain by order number.
    UnlinkFromQueue(figure);
    // link points at the slot to change, either the head or some figure's follower, so inserting
    // at the front needs no special case. Stopping at the first larger number puts the figure
    // behind those with an equal one.
    uint32_t* link = &m_queueHead[front];
    for (int guard = 0; guard < 256; ++guard) {
        const SiegeFigureFields* next = Fields(*link);
        if (!next || next->order > fields->order)
            break;
        link = &View().SiegeFigure(*link)->follower;
    }
    fields->follower = *link;
    *link = figure;
    // The chain counts on from 3: a number at or below the one before it is pushed on.
    if (const SiegeFigureFields* head = Fields(m_queueHead[front]); head && head->order < 3)
        RenumberChain(m_queueHead[front], 3);
    // RenumberChain stops as soon as the next number fits, so this pass goes on down the chain and
    // mends later pairs that are equal or out of order.
    for (uint32_t member = m_queueHead[front], guard = 0; member != 0 && guard < 256; ++guard) {
        const SiegeFigureFields* current = Fields(member);
        const SiegeFigureFields* next = current ? Fields(current->follower) : nullptr;
        if (next && next->order <= current->order && current->order < 255)
            RenumberChain(current->follower, static_cast<uint8_t>(current->order + 1));
        member = next ? current->follower : 0;
    }
    const CTownSiege* siege = Siege();
    if (siege && siege->IsActive() && !m_occupancy.empty() && InGrid(x, y))
        m_occupancy[CellIndex(x, y)] |= 1;
}

void CTownSiegeView::UnlinkFromQueue(uint32_t figure) {
    for (uint32_t& head : m_queueHead) {
        uint32_t* link = &head;
        for (int guard = 0; guard < 256 && *link != 0; ++guard) {
            SiegeFigureFields* fields = Fields(*link);
            if (!fields) {
                *link = 0;  // a figure the view no longer has ends the chain
                break;
            }
            if (*link == figure) {
                *link = fields->follower;
                fields->follower = 0;
                return;
            }
            link = &fields->follower;
        }
    }
}

// Queue places depend on where the fronts lie. After these are recomputed the members are
// collected in chain order, both chains are emptied, and the figures join again from their stored
// cell and heading.
void CTownSiegeView::RebuildGateQueues() {
    RecomputeGateFronts();
    std::vector<uint32_t> members;
    for (uint32_t& head : m_queueHead) {
        uint32_t member = head;
        for (int guard = 0; guard < 256 && member != 0; ++guard) {
            SiegeFigureFields* fields = Fields(member);
            if (!fields)
                break;
            members.push_back(member);
            const uint32_t next = fields->follower;
            fields->follower = 0;
            member = next;
        }
        head = 0;
    }
    // The fields are looked up anew for each member because JoinGateQueue can remove a figure from
    // the view.
    for (uint32_t member : members)
        if (const SiegeFigureFields* fields = Fields(member))
            JoinGateQueue(member, fields->cellX, fields->cellY, true);
}
