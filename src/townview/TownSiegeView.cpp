/*
 * Shows a town's siege by turning the controller's countdowns into places on the grid and by
 * creating, tracking and removing figures through the view port. EnterView finds the camp and the
 * cells derived from it, then PlaceArmyByPhase builds a distance field toward the phase's goal
 * before placing anyone, because placement consults that field. Figures are held as ids, with 0
 * for an empty slot, and ForgetLostFigures drops ids the view no longer knows. Between entries the
 * spawn methods add figures where there is room, and RemoveFigures gives up the figures, the field
 * and the occupancy grid together.
 */
#include "townview/TownSiegeView.h"

#include <algorithm>
#include <new>

#include "battle/BattleMath.h"
#include "battle/TownSiege.h"
#include "common/FrameClock.h"
#include "common/IsoGeometry.h"
#include "common/SessionLink.h"
#include "townview/TownViewPorts.h"
#include "world/Town.h"
#include "world/World.h"

// The index and the constructor argument have to agree, because the town number selects the
// controller, the lot map and the map that must be on show.
CTownSiegeView g_TownSiegeViews[20] = {
    CTownSiegeView(0),  CTownSiegeView(1),  CTownSiegeView(2),  CTownSiegeView(3),  CTownSiegeView(4),
    CTownSiegeView(5),  CTownSiegeView(6),  CTownSiegeView(7),  CTownSiegeView(8),  CTownSiegeView(9),
    CTownSiegeView(10), CTownSiegeView(11), CTownSiegeView(12), CTownSiegeView(13), CTownSiegeView(14),
    CTownSiegeView(15), CTownSiegeView(16), CTownSiegeView(17), CTownSiegeView(18), CTownSiegeView(19),
};

namespace {

// Building types of the two gate orientations.
constexpr uint8_t kGatePercent = 37;
// World ticks after the last plunder day during which the plunderers still leave.
constexpr uint32_t kPlunderSpan = 7040;

}  // namespace

// --- access to the controller, the view and the grids ---

CTownSiege* CTownSiegeView::Siege() const {
    return m_town >= 0 && m_town < kTownCount ? &g_TownSieges[m_town] : nullptr;
}

ILightningViewPort& CTownSiegeView::View() const { return *Ports().lightningView; }

bool CTownSiegeView::ShowsTown() const {
    const ILightningViewPort& view = View();
    return view.Exists() && view.ShownMapId() == m_town;
}

// Negative sizes become 0, so InGrid refuses every cell and a product of width and height cannot
// turn negative.
int CTownSiegeView::GridWidth() const { return std::max(0, static_cast<int>(View().GridWidth())); }
int CTownSiegeView::GridHeight() const { return std::max(0, static_cast<int>(View().GridHeight())); }

bool CTownSiegeView::InGrid(int x, int y) const {
    return x >= 0 && y >= 0 && x < GridWidth() && y < GridHeight();
}

// Row by row: with a width of 40, cell (5, 2) has index 85. Nothing is checked here, so the caller
// has to know that the cell lies in the grid.
uint32_t CTownSiegeView::CellIndex(int x, int y) const {
    return static_cast<uint32_t>(y) * static_cast<uint32_t>(GridWidth()) + static_cast<uint32_t>(x);
}

// Directions are byte angles: 0x00 is up, 0x40 right, 0x80 down and 0xC0 left, with the diagonals
// between them. Adding 0x80 reverses a direction and adding or subtracting 0x40 turns it a
// quarter, wrapping within the byte.
bool CTownSiegeView::Step(int& x, int& y, uint8_t direction) const {
    return StepSiegeCell(x, y, direction, GridWidth(), GridHeight());
}

bool CTownSiegeView::InsideWall(int x, int y) const {
    if (m_town < 0 || m_town >= kTownCount)
        return false;
    const CTownLotMap& map = g_Towns[m_town].m_lotMap;
    // The lot map is addressed by row = grid x and column = grid y.
    return map.InGrid(x, y) && (map.Cell(x, y) & 0x80) != 0;
}

// Looks up one of three gates. It fails for a gate index out of range, a lot number of 0xFFFF, or
// a lot whose row or column is 255, and then leaves the outputs untouched. The lot's row becomes
// grid x and its column grid y.
bool CTownSiegeView::GateLot(int i, int& x, int& y, bool& percent) const {
    const CTownSiege* siege = Siege();
    if (!siege || i < 0 || i >= 3 || siege->m_gateLots[i] == 0xFFFF)
        return false;
    const TownLot* lot = g_Towns[m_town].GetLot(siege->m_gateLots[i]);
    if (!lot || lot->row == 255 || lot->column == 255)
        return false;
    x = lot->row;
    y = lot->column;
    percent = lot->type == kGatePercent;
    return true;
}

bool CTownSiegeView::AttackedGate(int& x, int& y, bool& percent) const {
    const CTownSiege* siege = Siege();
    return siege && GateLot(siege->m_gateIndex, x, y, percent);
}

CTownSiegeView::Cell CTownSiegeView::GateCell() const {
    const CTownSiege* siege = Siege();
    if (!siege || siege->m_gateCell.x == 0xFFFF)
        return {};
    return {siege->m_gateCell.x, siege->m_gateCell.y};
}

CTownSiegeView::Cell CTownSiegeView::GateInnerCell() const {
    const CTownSiege* siege = Siege();
    if (!siege || siege->m_gateInnerCell.x == 0xFFFF)
        return {};
    return {siege->m_gateInnerCell.x, siege->m_gateInnerCell.y};
}

uint32_t CTownSiegeView::MsPerTick() const {
    const SessionState& session = CurrentSession();
    return session.m_speedMode == kSpeedFast ? session.m_msPerTickFast : session.m_msPerTickNormal;
}

bool CTownSiegeView::WithinPlunderSpan() const {
    const CTownSiege* siege = Siege();
    // A day counts 256 ticks: with a last plunder day of 10, the span lasts until just before tick
    // 2560 + 7040 = 9600.
    return siege && g_World.GetTick() < siege->m_lastPlunderDay * 256 + kPlunderSpan;
}

CTownSiegeView::Cell CTownSiegeView::MapPointToCell(int32_t x, int32_t y) const {
    iso::Grid grid = View().CellGrid();
    uint32_t column = 0;
    uint32_t row = 0;
    iso::MapToCell(grid, x, y, column, row);
    return {static_cast<int>(column), static_cast<int>(row)};
}

void CTownSiegeView::CellToMapPoint(int x, int y, int32_t& mx, int32_t& my) const {
    iso::CellToMap(View().CellGrid(), static_cast<uint32_t>(x), static_cast<uint32_t>(y), mx, my);
}

// Null stands for an empty slot as well as for an id the view has no fields for, so callers test
// the result before using it.
SiegeFigureFields* CTownSiegeView::Fields(uint32_t figure) const {
    return figure != 0 ? View().SiegeFigure(figure) : nullptr;
}

uint32_t CTownSiegeView::AddFigureAtMap(int32_t mx, int32_t my, int kind, uint32_t parameter,
                                        uint32_t flags) {
    // The view takes coordinates with 16 fraction bits, so 5 is passed as 0x50000. Shifting as
    // unsigned keeps negative coordinates well defined.
    const uint32_t figure =
        View().AddCreature(static_cast<int32_t>(static_cast<uint32_t>(mx) << 16),
                           static_cast<int32_t>(static_cast<uint32_t>(my) << 16), kind, parameter, flags, 0);
    // The figure stands where it was made until its class moves it.
    if (SiegeFigureFields* fields = Fields(figure)) {
        fields->x = static_cast<int16_t>(mx);
        fields->y = static_cast<int16_t>(my);
    }
    return figure;
}

uint32_t CTownSiegeView::AddFigure(int x, int y, int kind, uint32_t parameter, uint32_t flags) {
    int32_t mx = 0;
    int32_t my = 0;
    CellToMapPoint(x, y, mx, my);
    return AddFigureAtMap(mx, my, kind, parameter, flags);
}

// Refuses without notice when the kind is at its cap or the view returns no figure. A caller that
// needs the new figure compares the list's size before and after, as SpawnFigures does.
void CTownSiegeView::AddAttacker(int kind, int x, int y, uint32_t parameter) {
    if (static_cast<int>(m_attackers[kind].size()) >= CTownSiege::kUnitCaps[kind])
        return;
    if (const uint32_t figure = AddFigure(x, y, kind == kCatapult ? 21 : 8 + kind, parameter))
        m_attackers[kind].push_back(figure);
}

void CTownSiegeView::AddDefender(int kind, int x, int y, uint32_t parameter) {
    if (static_cast<int>(m_defenders[kind].size()) >= kDefenderCap)
        return;
    if (const uint32_t figure = AddFigure(x, y, 8 + kind, parameter))
        m_defenders[kind].push_back(figure);
}

// --- occupancy grid ---

bool CTownSiegeView::TestCell(int x, int y, uint8_t value) const {
    const CTownSiege* siege = Siege();
    if (!siege || !siege->IsActive() || m_occupancy.empty() || !InGrid(x, y))
        return false;
    // The byte is compared as a number, not bit by bit: a cell holding 1 passes a test for 1 but
    // not one for 2. Without a grid or an active siege the answer is false, as for a free cell.
    return m_occupancy[CellIndex(x, y)] >= value;
}

void CTownSiegeView::SetCellBits(int x, int y, uint8_t bits) {
    const CTownSiege* siege = Siege();
    if (siege && siege->IsActive() && !m_occupancy.empty() && InGrid(x, y))
        m_occupancy[CellIndex(x, y)] |= bits;
}

void CTownSiegeView::ClearCellBits(int x, int y, uint8_t bits) {
    const CTownSiege* siege = Siege();
    if (siege && siege->IsActive() && !m_occupancy.empty() && InGrid(x, y))
        m_occupancy[CellIndex(x, y)] &= static_cast<uint8_t>(~bits);
}

// --- distance field ---

void CTownSiegeView::BuildDistanceField(int x, int y, bool seedAll) {
    // A goal outside the grid returns before anything changes, so an earlier field and its
    // m_source remain in force.
    if (!InGrid(x, y))
        return;
    // An allocation that fails leaves the siege without a field: no distances, no placing.
    if (!m_field.Allocate(GridWidth(), GridHeight())) {
        m_source = {};
        m_shown = false;
        return;
    }
    m_field.Clear();
    // The source is kept because other methods ask what the field leads to: CanPlaceFigure
    // compares it with the gate and AttackersWithdrawn with the camp.
    m_source = {x, y};
    m_field.Seed(x, y, seedAll, *this);
    m_shown = true;
}

void CTownSiegeView::SeedExtraCell(int x, int y) {
    if (m_field.Exists())
        m_field.Seed(x, y, false, *this);
}

void CTownSiegeView::BuildFieldToGate() {
    const Cell gate = GateCell();
    BuildDistanceField(gate.x, gate.y, false);
}

void CTownSiegeView::BuildFieldToCurrentTarget() {
    const CTownSiege* siege = Siege();
    // Both bounds matter: the index has to lie within the targets in use and within the array
    // itself. A missing target, or one whose lot has no cell, falls back to the gate, so the army
    // still has a goal.
    if (!siege || siege->m_currentTarget >= siege->m_targetCount ||
        siege->m_currentTarget >= CTownSiege::kMaxTargets) {
        BuildFieldToGate();
        return;
    }
    const SiegeCell target = siege->LotCell(siege->m_targets[siege->m_currentTarget].lot);
    if (target.x == 0xFFFF) {
        BuildFieldToGate();
        return;
    }
    BuildDistanceField(target.x, target.y, true);
    const Cell inner = GateInnerCell();
    SeedExtraCell(inner.x, inner.y);
}

void CTownSiegeView::BuildFieldToCampCentre() {
    BuildDistanceField(m_campCentre.x, m_campCentre.y, false);
    SeedExtraCell(m_campCentre.x - 1, m_campCentre.y);
    SeedExtraCell(m_campCentre.x + 1, m_campCentre.y);
    const Cell inner = GateInnerCell();
    SeedExtraCell(inner.x, inner.y);
}

void CTownSiegeView::BuildFieldToCamp() { BuildDistanceField(m_camp.x, m_camp.y, false); }

void CTownSiegeView::BuildFieldToMuster() { BuildDistanceField(m_muster.x, m_muster.y, false); }

void CTownSiegeView::FreeDistanceField() {
    m_field.Free();
    m_source = {};
    m_shown = false;
}

int16_t CTownSiegeView::GetPathDistance(int x, int y) { return m_field.GetPathDistance(x, y, *this); }

void CTownSiegeView::BlockDistanceCell(int x, int y) { m_field.BlockCell(x, y); }

void CTownSiegeView::RepairDistanceCell(int x, int y) { m_field.RepairCell(x, y); }

bool CTownSiegeView::GuardsRoad() const {
    const CTownSiege* siege = Siege();
    return siege && siege->m_currentTarget != CTownSiege::kNoTarget;
}

// Uses the same weighting as the camp search but takes the root: from a gate at (10, 10) to (13,
// 18) the doubled columns give 6 and the rows 8, so the distance is 10.
int CTownSiegeView::GetDistanceFromEntry(int x, int y) const {
    const Cell gate = GateCell();
    const int64_t dy = gate.y - y;
    const int64_t dx = 2 * static_cast<int64_t>(gate.x - x);
    return static_cast<int>(battle::IntSqrt(static_cast<uint64_t>(dy * dy + dx * dx)));
}

int CTownSiegeView::GetDistanceToTarget() const {
    // Without a ram the result is 0xFFFF, which IsCellPassable cuts to 25, so a missing ram counts
    // as one standing 25 away from the gate.
    const SiegeFigureFields* ram = Fields(m_ram);
    if (!ram)
        return 0xFFFF;
    const Cell cell = MapPointToCell(ram->x, ram->y);
    return GetDistanceFromEntry(cell.x, cell.y);
}

bool CTownSiegeView::IsCellPassable(int x, int y, bool guardRoad) const {
    if (!InGrid(x, y))
        return false;
    const CTownSiege* siege = Siege();
    const ILightningViewPort& view = View();
    const uint32_t cell = CellIndex(x, y);
    const uint16_t ground = view.GroundCategory(cell);
    const uint16_t object = view.ObjectCategory(cell);
    const bool gateOpen = siege && siege->m_gateOpen != 0;
    if (object == 47) {
        if (ground != 16 && ground != 23 && ground != 24 && ground != 25)
            return false;
        // Near a gate lot, within two columns and four rows, the cell is passable only if that
        // gate is the attacked one and stands open. The first gate in range decides. Away from the
        // gates the ground test above is enough.
        for (int i = 0; i < 3; ++i) {
            int gx = 0;
            int gy = 0;
            bool percent = false;
            if (!GateLot(i, gx, gy, percent) || std::abs(x - gx) > 2 || std::abs(y - gy) >= 5)
                continue;
            return siege && i == siege->m_gateIndex && gateOpen;
        }
        return true;
    }
    if (object != 0 && object != 48 && object != 49)
        return false;
    switch (ground) {
    case 16:
    case 23:
    case 25:
    case 40: return true;
    case 24: {
        if (InsideWall(x, y) || !guardRoad)
            return true;
        // Guarded road depends on where the ram is. With the ram at distance 12 and the gate
        // closed, 13 is passable and 12 is not. With the gate open a gap of five is kept on both
        // sides, so 7 and 17 pass while 8 to 16 do not.
        const int ram = std::min(GetDistanceToTarget(), 25);
        const int distance = GetDistanceFromEntry(x, y);
        return gateOpen ? std::abs(distance - ram) >= 5 : distance > ram;
    }
    default: return false;
    }
}

bool CTownSiegeView::IsRoadAhead(int x, int y, uint8_t direction) const {
    return Step(x, y, direction) && Step(x, y, direction) && View().GroundCategory(CellIndex(x, y)) == 24;
}

// --- entering and leaving the view ---

CTownSiegeView::Cell CTownSiegeView::Between(Cell from, Cell to, int64_t fraction) const {
    // The fraction runs from 0 to 65536 for the whole way: from column 10 to column 20, 32768
    // gives 15. Its 64-bit type widens the product before the division.
    return {static_cast<int>(from.x + (to.x - from.x) * fraction / 65536),
            static_cast<int>(from.y + (to.y - from.y) * fraction / 65536)};
}

void CTownSiegeView::EnterView() {
    CTownSiege* siege = Siege();
    if (!siege || !ShowsTown())
        return;
    // Set before anything is created, since RemoveFigures does nothing while this flag is false.
    m_figuresPresent = true;
    ForgetLostFigures();
    View().ActivatePendingWalkers();
    // The order matters: FindCampPoints needs the camp and its approach path, and FindPathPosts
    // needs the extra points that FindCampPoints sets.
    FindCamp();
    FindCampPoints();
    FindPathPosts();
    FindMusterCell();

    // The occupancy grid: a byte a cell; without it the figures reserve nothing.
    m_occupancy.clear();
    // A limit of 0 means no limit. If the grid is too large or its allocation fails, it stays
    // empty, and the spawn methods then add no catapult and nobody at the muster or the gate.
    const size_t cells = static_cast<size_t>(GridWidth()) * static_cast<size_t>(GridHeight());
    if (cells != 0 && (s_gridLimit == 0 || cells <= s_gridLimit)) {
        try {
            m_occupancy.assign(cells, 0);
        } catch (const std::bad_alloc&) {
            m_occupancy.clear();
        }
    }
    // PlaceWallDefenders starts from these fronts. RebuildGateQueues computes them again, but only
    // after the defenders have been placed.
    RecomputeGateFronts();

    m_towerShotTimes.clear();
    for (const SiegeTower& tower : siege->m_towerList)
        m_towerShotTimes.push_back(tower.nextShotTime);

    if (m_ram == 0)
        m_ram = AddFigureAtMap(0, 0, 22, static_cast<uint32_t>(m_approachPath) * 256 + m_town);
    // This call also works out m_ramTime from the phase, so the ram receives its time only
    // afterwards.
    PlaceArmyByPhase();
    if (SiegeFigureFields* ram = Fields(m_ram))
        ram->ramTime = m_ramTime;
    if (siege->IsActive()) {
        CreateGateFigures();
        PlaceWallDefenders();
    }
    RebuildGateQueues();
}

// The countdowns are tested in the order march, withdrawal, occupation, and with none running the
// army stands before the gate. The field is built before ShowCampMarkers, which blocks cells in
// it, and both come before placing, which reads it. The controller is used unchecked, so it has to
// exist, as EnterView makes sure.
void CTownSiegeView::PlaceArmyByPhase() {
    const CTownSiege& siege = *Siege();
    const int64_t ms = MsPerTick();
    const int64_t length = siege.m_marchLength;
    const Cell gate = GateCell();
    const Cell inner = GateInnerCell();
    if (siege.m_marchCountdown > 0) {
        const int64_t m = siege.m_marchCountdown;
        const int64_t setOff = siege.m_setOffTime;
        m_ramTime = static_cast<int32_t>((length - m) * ms);
        int64_t o = 0;
        // Until setting off, the army moves from the camp to the camp centre in the first half of
        // the waiting time. With length 1000 and setOff 600, a countdown of 1000 gives 0, 900
        // gives 32768 and 800 gives 65536, at which point the markers appear.
        if (m > setOff) {
            o = length > setOff ? std::min<int64_t>((setOff - m) * 131072 / (length - setOff) + 131072, 65536)
                                : 65536;
            BuildFieldToCampCentre();
            ShowCampMarkers(o >= 65536);
        } else if (siege.m_currentTarget >= siege.m_targetCount ||
                   siege.m_currentTarget >= CTownSiege::kMaxTargets) {
            BuildFieldToGate();
            // The cap of 61440 is fifteen sixteenths of the way, so the army stops short of the
            // gate.
            o = length > 0 ? std::min<int64_t>(65536 - m * 65536 / length, 61440) : 61440;
            ShowCampMarkers(true);
        } else {
            // The fraction is 0 at the start of the march and full at the arrival time. With
            // length 1000, arrival 200 and a countdown of 600 it is 32768, halfway. After arrival
            // it exceeds 65536 and is clamped below.
            const int64_t arrival = siege.m_targets[siege.m_currentTarget].arrivalTime;
            BuildFieldToCurrentTarget();
            o = length > arrival ? (arrival - m) * 65536 / (length - arrival) + 65536 : 65536;
            ShowCampMarkers(true);
        }
        // Between the camp and the field's goal, never beyond either.
        o = std::clamp<int64_t>(o, 0, 65536);
        PlaceGateDefenders(gate.x, gate.y);
        // A failed allocation leaves no source cell, and the gate then serves as the goal.
        const Cell goal = m_source.x >= 0 ? m_source : gate;
        const Cell at = Between(m_camp, goal, o);
        PlaceAttackers(at.x, at.y);
    } else if (siege.m_withdrawalCountdown > 0) {
        const int64_t w = siege.m_withdrawalCountdown;
        const int64_t half = std::max<int64_t>(siege.m_withdrawalHalf, 1);
        // The countdown falls, so this branch is the second half of the withdrawal: at w = half
        // the figures are at the camp, and at 0 they would be at the muster. The other branch
        // covers the first half, from the gate to the camp. Taking at least 1 for half avoids a
        // division by zero.
        if (w <= half) {
            m_ramTime = 0;
            BuildFieldToMuster();
            const Cell at = Between(m_muster, m_camp, w * 65536 / half);
            PlaceGateDefenders(at.x, at.y);
        } else {
            // The plunderers' ram runs on for the span after the plunder, then stands.
            m_ramTime = WithinPlunderSpan() ? static_cast<int32_t>((w - half) * ms) : 0;
            const int64_t l = std::clamp<int64_t>((half - w) * 65536 / half + 65536, 0, 65536);
            BuildFieldToCamp();
            ShowCampMarkers(true);
            const Cell attackers = Between(gate, m_camp, l);
            PlaceAttackers(attackers.x, attackers.y);
            const Cell defenders = Between(inner, m_camp, l);
            PlaceGateDefenders(defenders.x, defenders.y);
        }
    } else if (siege.m_occupationCountdown > 0) {
        const int64_t o = siege.m_occupationCountdown;
        const int64_t half = std::max<int64_t>(siege.m_occupationLength / 2, 1);
        int64_t f = 0;
        // The army goes to the muster and back. With a length of 200, o = 150 gives 32768, o = 100
        // gives 65536 and o = 50 gives 32768 again, now with the field leading to the camp.
        if (o >= half) {
            f = (siege.m_occupationLength - o) * 65536 / half;
            BuildFieldToMuster();
        } else {
            f = o * 65536 / half;
            BuildFieldToCamp();
        }
        m_ramTime = static_cast<int32_t>(o * ms);
        ShowCampMarkers(true);
        const Cell at = Between(gate, m_muster, std::clamp<int64_t>(f, 0, 65536));
        PlaceAttackers(at.x, at.y);
    } else {
        m_ramTime = static_cast<int32_t>(length * ms * 2);
        BuildFieldToGate();
        ShowCampMarkers(true);
        PlaceGateDefenders(gate.x, gate.y);
        const Cell at = Between(m_camp, gate, 61440);
        PlaceAttackers(at.x, at.y);
    }
}

// Clears the siege's own records and leaves the figures in the view. Markers and gate figures are
// not touched, so RemoveFigures and Reset clear those slots themselves.
void CTownSiegeView::ForgetFigures() {
    for (auto& list : m_attackers)
        list.clear();
    for (auto& list : m_defenders)
        list.clear();
    std::fill(std::begin(m_attackerMarks), std::end(m_attackerMarks), 0);
    std::fill(std::begin(m_defenderMarks), std::end(m_defenderMarks), 0);
    std::fill(std::begin(m_posts), std::end(m_posts), 0);
    std::fill(std::begin(m_queueHead), std::end(m_queueHead), 0);
    std::fill(std::begin(m_queueSize), std::end(m_queueSize), 0);
    m_ram = 0;
}

void CTownSiegeView::ForgetLostFigures() {
    // Figures the view ended without telling the siege (their map went, an animation ran out)
    // leave the lists; a kind never counts more marks than figures.
    const ILightningViewPort& view = View();
    auto lost = [&](uint32_t figure) { return figure != 0 && !view.HasFigure(figure); };
    auto prune = [&](std::vector<uint32_t>& list, uint16_t& marks) {
        std::erase_if(list, lost);
        marks = static_cast<uint16_t>(std::min<size_t>(marks, list.size()));
    };
    for (int kind = 0; kind < kAttackerKinds; ++kind)
        prune(m_attackers[kind], m_attackerMarks[kind]);
    for (int kind = 0; kind < kDefenderKinds; ++kind)
        prune(m_defenders[kind], m_defenderMarks[kind]);
    auto clear = [&](uint32_t* slots, int count) {
        for (int i = 0; i < count; ++i)
            if (lost(slots[i]))
                slots[i] = 0;
    };
    clear(&m_ram, 1);
    clear(m_markers, kMarkerSlots);
    clear(m_gateFigures, kGateFigureSlots);
    clear(m_posts, kPostSlots);
    clear(m_queueHead, 2);
}

void CTownSiegeView::RemoveFigures() {
    if (!m_figuresPresent)
        return;
    m_figuresPresent = false;
    const CTownSiege* siege = Siege();
    if (ShowsTown()) {
        // The lists are copied first: the view's registry tells the siege of each removal.
        std::vector<uint32_t> figures(std::begin(m_posts), std::end(m_posts));
        for (const auto& list : m_attackers)
            figures.insert(figures.end(), list.begin(), list.end());
        figures.push_back(m_ram);
        for (const auto& list : m_defenders)
            figures.insert(figures.end(), list.begin(), list.end());
        figures.insert(figures.end(), std::begin(m_markers), std::end(m_markers));
        figures.insert(figures.end(), std::begin(m_gateFigures), std::end(m_gateFigures));
        std::fill(std::begin(m_markers), std::end(m_markers), 0);
        std::fill(std::begin(m_gateFigures), std::end(m_gateFigures), 0);
        // The records are emptied before the first removal, so a notice from the view finds
        // nothing left to change and the loop runs over its own copy.
        ForgetFigures();
        for (uint32_t figure : figures)
            if (figure != 0 && View().HasFigure(figure))
                View().RemoveFigure(figure);
        if (siege && siege->IsRunning())
            View().RemoveWalkers();
    }
    // Figures of a town no longer shown went with its map.
    std::fill(std::begin(m_markers), std::end(m_markers), 0);
    std::fill(std::begin(m_gateFigures), std::end(m_gateFigures), 0);
    ForgetFigures();
    FreeDistanceField();
    m_occupancy.clear();
    m_occupancy.shrink_to_fit();
}

void CTownSiegeView::RemoveMarkers() {
    const bool shown = ShowsTown();
    for (uint32_t& marker : m_markers) {
        if (shown && marker != 0 && View().HasFigure(marker))
            View().RemoveFigure(marker);
        marker = 0;
    }
}

void CTownSiegeView::Reset() {
    RemoveFigures();
    // RemoveFigures returns at once when no figures are marked as present, so the markers, gate
    // figures and grids are cleared again here in their own right.
    RemoveMarkers();
    const bool shown = ShowsTown();
    for (uint32_t& figure : m_gateFigures) {
        if (shown && figure != 0 && View().HasFigure(figure))
            View().RemoveFigure(figure);
        figure = 0;
    }
    ForgetFigures();
    FreeDistanceField();
    m_occupancy.clear();
    m_figuresPresent = false;
}

// --- markers and gate figures ---

void CTownSiegeView::ShowCampMarkers(bool show) {
    int slot = 0;
    auto mark = [&](Cell point) {
        int x = point.x;
        int y = point.y;
        // Each point blocks a diamond of four cells: itself and those reached by steps up-left,
        // up-right and down-right. This happens whether or not the markers are shown, and it has
        // to be repeated after each new field.
        BlockDistanceCell(x, y);
        for (uint8_t direction : {uint8_t{0xE0}, uint8_t{0x20}, uint8_t{0x60}}) {
            Step(x, y, direction);
            BlockDistanceCell(x, y);
        }
        uint32_t& marker = m_markers[slot];
        if (show) {
            if (marker == 0 || !View().HasFigure(marker)) {
                // The variant follows from the slot and the number of camp points: slot 1 with two
                // points gives 3 * 256 + 384 = 1152.
                const uint32_t parameter = 384 + static_cast<uint32_t>((slot + m_campCount) % 4) * 256;
                marker = InGrid(point.x, point.y) ? AddFigure(point.x, point.y, 18, parameter) : 0;
                if (SiegeFigureFields* fields = Fields(marker)) {
                    fields->state = 1;
                    fields->fade = 256;
                }
            }
        } else if (marker != 0) {
            // Hiding does not remove the figure here. It is given a negative fade and its id is
            // forgotten, so a later call that shows the markers makes a new one.
            if (SiegeFigureFields* fields = Fields(marker)) {
                fields->fade = -256;
                if (fields->state == 255)
                    fields->state = 254;
            }
            marker = 0;
        }
        ++slot;
    };
    for (int i = 0; i < m_campCount && slot < kMarkerSlots; ++i)
        mark(m_campPoints[i]);
    for (int c = 0; c < 2 && slot < kMarkerSlots; ++c)
        mark(m_extraPoints[c]);
}

void CTownSiegeView::CreateGateFigures() {
    const CTownSiege* siege = Siege();
    if (!siege)
        return;
    for (int i = 0; i < kGateFigureSlots; ++i) {
        int lx = 0;
        int ly = 0;
        bool percent = false;
        if (!GateLot(i, lx, ly, percent))
            continue;
        const bool attacked = i == siege->m_gateIndex;
        if (attacked && siege->m_gateOpen)
            continue;
        if (m_gateFigures[i] != 0 && View().HasFigure(m_gateFigures[i]))
            continue;
        // The figure stands one column to the side of the lot, depending on the gate's
        // orientation. Which of two opposite directions it faces depends on whether the wall's
        // inner side lies there.
        const int x = percent ? lx + 1 : lx - 1;
        const int y = ly - 2;
        uint8_t direction = 0;
        if (InsideWall(x, ly))
            direction = percent ? 0xE0 : 0x20;
        else
            direction = percent ? 0x60 : 0xA0;
        if (!InGrid(x, y))
            continue;
        int32_t mx = 0;
        int32_t my = 0;
        CellToMapPoint(x, y, mx, my);
        // The direction's bits choose the fine offset from the cell's map point: 0xE0 gives 2 and
        // -8, 0x60 gives 3 and -8, 0xA0 gives 5 and -7, and 0x20 gives 6 and -7.
        my -= (direction & 0x40) ? 8 : 7;
        mx += (direction & 0x40) ? 2 : 5;
        if (!(direction & 0x80))
            mx += 1;
        // The parts add up without overlapping: town 3 with its gate attacked and 400 ticks of
        // march left gives 0xFFFF03.
        uint32_t parameter = static_cast<uint32_t>(m_town);
        if (attacked)
            parameter += 0xFF00;
        if (siege->m_marchCountdown <= 511)
            parameter += 0xFF0000;
        m_gateFigures[i] = AddFigureAtMap(mx, my, 25, parameter);
        if (SiegeFigureFields* fields = Fields(m_gateFigures[i]))
            fields->heading = direction;
    }
}

void CTownSiegeView::ClearFigureSlot(uint32_t figure) {
    for (uint32_t& slot : m_gateFigures)
        if (figure != 0 && slot == figure)
            slot = 0;
}

// --- the spawning of a tick ---

void CTownSiegeView::SpawnFigures(bool gateFronts) {
    const CTownSiege* siege = Siege();
    if (!siege || !m_shown || !siege->IsActive())
        return;
    ForgetLostFigures();
    // A catapult joins at the camp once its place there is clear.
    if (Fields(m_ram) && AttackerFigures(kCatapult) < siege->AttackerUnits(kCatapult) &&
        !m_occupancy.empty()) {
        // Checks sixteen cells, four rows of four, starting two rows below the camp. Cells outside
        // the grid count as clear, so the starting cell is tested separately before the catapult
        // is made.
        bool clear = true;
        int rowX = m_camp.x;
        int rowY = m_camp.y + 2;
        for (int row = 0; row < 4 && clear; ++row) {
            int x = rowX;
            int y = rowY;
            for (int i = 0; i < 4 && clear; ++i) {
                clear = !InGrid(x, y) || m_occupancy[CellIndex(x, y)] == 0;
                Step(x, y, 0xE0);
            }
            Step(rowX, rowY, 0x20);
        }
        if (clear && InGrid(m_camp.x, m_camp.y + 2)) {
            const size_t before = m_attackers[kCatapult].size();
            AddAttacker(kCatapult, m_camp.x, m_camp.y + 2,
                        static_cast<uint32_t>(m_approachPath) * 256 + m_town);
            if (m_attackers[kCatapult].size() > before)
                if (SiegeFigureFields* fields = Fields(m_attackers[kCatapult].back()))
                    fields->ramTime = m_ramTime;
        }
    }
    if (!gateFronts)
        return;
    for (int kind = 1; kind < kDefenderKinds; ++kind) {
        for (int side = 0; side < 2; ++side) {
            if (DefenderFigures(kind) >= siege->DefenderUnits(kind))
                break;
            const SiegeFigureFields* head = Fields(m_queueHead[side]);
            // The front counts as taken while the first in the queue has number 0, or number 1
            // with state 2. A head with number 1 in another state, a higher number or an empty
            // queue lets a new defender in.
            if (head && head->order <= 1 && !(head->order == 1 && head->state != 2))
                continue;
            const Cell front = m_gateFronts[side];
            if (!InGrid(front.x, front.y))
                continue;
            const size_t before = m_defenders[kind].size();
            AddDefender(kind, front.x, front.y, 0x10080u + m_town);
            if (m_defenders[kind].size() > before)
                ++m_queueSize[side];
        }
    }
}

void CTownSiegeView::SpawnAtMuster() {
    const CTownSiege* siege = Siege();
    if (!siege || !m_shown || m_occupancy.empty() || !InGrid(m_muster.x, m_muster.y))
        return;
    const uint32_t now = FrameClock::Now();
    // Times are compared through signed differences, which hold when the clock wraps. A spawn time
    // more than a second ahead, left from an earlier clock value, is pulled back to one second
    // from now.
    if (static_cast<int32_t>(m_nextSpawnTime - now) > 1000)
        m_nextSpawnTime = now + 1000;
    if (m_occupancy[CellIndex(m_muster.x, m_muster.y)] != 0 ||
        static_cast<int32_t>(now - m_nextSpawnTime) < 0)
        return;
    // At most one attacker is tried per call: the first kind below its unit count gets the turn,
    // and the next attempt waits a second.
    for (int kind = 0; kind < 4; ++kind) {
        if (AttackerFigures(kind) >= siege->AttackerUnits(kind))
            continue;
        AddAttacker(kind, m_muster.x, m_muster.y, kind == kSwordsman ? 0x20000u + m_town : m_town);
        m_nextSpawnTime = now + 1000;
        return;
    }
}

void CTownSiegeView::SpawnAtGate() {
    const CTownSiege* siege = Siege();
    const Cell gate = GateCell();
    if (!siege || !m_shown || m_occupancy.empty() || !InGrid(gate.x, gate.y))
        return;
    if (m_occupancy[CellIndex(gate.x, gate.y)] == 0 &&
        DefenderFigures(kSwordsman) < siege->DefenderUnits(kSwordsman))
        AddDefender(kSwordsman, gate.x, gate.y, 0x10000u + m_town);
}

// True once the field leads to the camp, no kind has more figures than marks, and the ram is gone
// or its time has run out. With another goal the answer is false, even if no attackers are left.
bool CTownSiegeView::AttackersWithdrawn() const {
    if (!m_shown || !(m_source == m_camp))
        return false;
    for (int kind = 0; kind < kAttackerKinds; ++kind)
        if (AttackerFigures(kind) > m_attackerMarks[kind])
            return false;
    const SiegeFigureFields* ram = Fields(m_ram);
    return !ram || ram->ramTime <= 0;
}
