// The siege controller's life: reset, start, the gate it attacks and the towers that defend
// it, the outside buildings it burns on the way in, and the plunder.
#include "battle/TownSiege.h"

#include <algorithm>
#include <cmath>

#include "battle/TownSiegeCommon.h"
#include "common/ByteIO.h"
#include "world/BuildingTypes.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldChains.h"

using siege::Whole;

// One siege record per town, indexed by town number; a town without a siege keeps an idle record.
CTownSiege g_TownSieges[kTownCount];

namespace {

// Each controller knows its town from its position in the array from the start.
[[maybe_unused]] const bool kSiegeTownsNumbered = [] {
    // Runs during static initialisation. It must stay below the array in this file, because
    // objects of one source file are initialised in the order of their definitions. The bool
    // exists only to make the lambda run.
    for (int t = 0; t < kTownCount; ++t)
        g_TownSieges[t].m_town = static_cast<uint8_t>(t);
    return true;
}();

constexpr int kSiegeAnnouncement = 21;
// Bounds in ticks. At 256 ticks to the day they amount to 9 and 19 days, and both fit the 16-bit
// countdowns.
constexpr int64_t kMarchMin = 2304;
constexpr int64_t kMarchMax = 4864;
// Equals a reach of 20 columns or 10 rows, since row differences count double.
constexpr int64_t kTowerReach = 400;  // dy² + (2 dx)² within this of the gate
constexpr uint32_t kOccupationPerStage = 2560;
constexpr int64_t kSetOffLead = 30;
constexpr int64_t kMaxTargetsKept = CTownSiege::kMaxTargets;

// Units per 65536 of army size, per composition.
constexpr uint32_t kTroops[CTownSiege::kCompositions][CTownSiege::kKinds] = {
    {262, 131, 99, 0, 55},
    {262, 131, 0, 87, 55},
    {262, 0, 99, 87, 55},
};

bool IsGateType(uint8_t type) { return type == BT_TOWN_GATE_A || type == BT_TOWN_GATE_B; }

// Town counts are signed; a negative one is taken as 0 so that the unsigned casts and remainders
// that follow cannot turn it into a huge number.
int64_t NonNegative(int32_t v) { return v < 0 ? 0 : v; }

// dy² + (2 dx)² between two lots' cells.
int64_t IsoSquare(const TownLot& a, const TownLot& b) {
    // Rows count double: lots 10 rows apart in the same column give 20² = 400, exactly the limit
    // of kTowerReach. Widening to 64 bits comes before the subtraction.
    const int64_t dx = 2 * (int64_t{a.row} - b.row);
    const int64_t dy = int64_t{a.column} - b.column;
    return dx * dx + dy * dy;
}

// The integer nearest to √(dy² + (2 dx)²), halves going up.
int64_t IsoDistance(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    const int64_t dx = 2 * (ax - bx);
    const int64_t dy = ay - by;
    const int64_t sq = dx * dx + dy * dy;
    // The floating-point root is only a first guess. The two loops correct it to the exact integer
    // floor, so the result does not depend on how the root was rounded.
    auto r = static_cast<int64_t>(std::sqrt(static_cast<double>(sq)));
    while (r * r > sq)
        --r;
    while ((r + 1) * (r + 1) <= sq)
        ++r;
    // r <= √sq < r + 1; the nearer is r + 1 from sq >= (r + 1/2)² on.
    return 4 * sq >= (2 * r + 1) * (2 * r + 1) ? r + 1 : r;
}

// Distance to the closest of the four map corners. PlanMarch uses it for the way from a corner to
// the first target and for the way back from the gate.
int64_t NearestCornerDistance(int64_t x, int64_t y) {
    static constexpr int64_t kCorners[4][2] = {{0, 0}, {127, 0}, {0, 225}, {127, 225}};
    int64_t best = INT64_MAX;
    for (const auto& corner : kCorners)
        best = std::min(best, IsoDistance(x, y, corner[0], corner[1]));
    return best;
}

uint16_t ClampMarch(int64_t ticks) { return static_cast<uint16_t>(std::clamp(ticks, kMarchMin, kMarchMax)); }

// The gate candidates of a wall stage: lots of the wall chain of gate type whose owner byte
// is 255 - stage, in chain order, at most three. The number found.
int FindStageGateLots(const CTown& town, int stage, uint16_t lots[3]) {
    // Unused places stay 0xFFFF, which callers test to see that a gate is absent.
    lots[0] = lots[1] = lots[2] = 0xFFFF;
    // Stage 0 is marked 255, stage 1 is 254 and so on downwards.
    const auto owner = static_cast<uint8_t>(255 - stage);
    int found = 0;
    for (uint16_t i : LotChain(town, town.m_wallList)) {
        const TownLot& lot = town.m_lots[i];
        if (!IsGateType(lot.type) || lot.owner != owner)
            continue;
        lots[found++] = i;
        if (found == 3)
            break;
    }
    return found;
}

// The gates of the town's wall stage. A town whose layout holds fewer rings than the stage
// counts (its later entry points were never there) has its gates on an inner ring: then the
// newest ring below that has gates is the one attacked.
int FindGateLots(const CTown& town, uint16_t lots[3]) {
    // Each try clears the array first, so a failed outer ring leaves nothing behind for the next
    // one. If no ring has a gate, the result is 0 and all three places are 0xFFFF.
    for (int stage = town.GetWallStage(); stage >= 0; --stage)
        if (const int found = FindStageGateLots(town, stage, lots))
            return found;
    return 0;
}

// Uses the same type and reach test as BuildTowerList, so the count found here is the number of
// towers that list will hold. Damaged and unfinished towers count too.
uint32_t CountTowersNear(const CTown& town, const TownLot& gate) {
    uint32_t count = 0;
    for (uint16_t i : LotChain(town, town.m_wallList))
        if (town.m_lots[i].type == BT_GATE_TOWER && IsoSquare(town.m_lots[i], gate) <= kTowerReach)
            ++count;
    return count;
}

}  // namespace

void InitTownSieges() {
    for (int t = 0; t < kTownCount; ++t)
        g_TownSieges[t].InitElement(static_cast<uint8_t>(t));
}

void CTownSiege::InitElement(uint8_t town) {
    m_town = town;
    m_towerList.clear();
    Reset();
}

// Replaces the whole record with a newly constructed one for the same town. The number is copied
// out first because the assignment overwrites the member, and the view is then reset for that
// town.
void CTownSiege::Reset() {
    const uint8_t town = m_town;
    *this = CTownSiege(town);
    Views().townSiege->Reset(town);
}

// Tells whether the army still matters to the town: during a withdrawal only while the countdown
// is above m_withdrawalHalf, otherwise as long as whole swordsmen remain. IsRunning differs in
// staying true to the end of the withdrawal.
bool CTownSiege::IsActive() const {
    if (m_withdrawalCountdown > 0)
        return m_withdrawalCountdown > m_withdrawalHalf;
    return AttackerUnits(kSwordsmen) > 0;
}

bool CTownSiege::IsRunning() const { return m_withdrawalCountdown > 0 || AttackerUnits(kSwordsmen) > 0; }

// The countdowns are tested in the order march, occupation, withdrawal, and the first one above 0
// names the phase. With none running, the swordsmen alone separate a battle from an idle record.
SiegePhase CTownSiege::GetPhase() const {
    if (m_marchCountdown > 0)
        return SiegePhase::March;
    if (m_occupationCountdown > 0)
        return SiegePhase::Occupation;
    if (m_withdrawalCountdown > 0)
        return SiegePhase::Withdrawal;
    return AttackerUnits(kSwordsmen) > 0 ? SiegePhase::Battle : SiegePhase::Idle;
}

// Gives the booty and the number of trading offices in the town. When the booty is 0 it returns
// false, leaving offices and the last plunder day as they were; otherwise it stamps today, so the
// bank has to fill again from nothing.
bool CTownSiege::ComputePlunder(uint32_t& amount, uint32_t& offices) {
    const CTown& town = g_Towns[m_town];
    const uint32_t today = g_World.GetTick() / 256;
    // Days since the last plunder, held between 0 and 200; beyond 200 the bank grows no further.
    const int64_t a = std::clamp<int64_t>(int64_t{today} - m_lastPlunderDay, 0, 200);
    const int64_t wealth = NonNegative(town.m_citizens[CITIZENS_POOR]) +
                           4 * NonNegative(town.m_citizens[CITIZENS_RICH]) +
                           2 * NonNegative(town.m_citizens[CITIZENS_WEALTHY]);
    // About 8 * wealth * (a / 200)², rounded at both divisions. With a wealth of 1000, 200 days
    // give 8000 but 100 days only 2000. Multiplying in two steps keeps the intermediate values
    // small.
    const int64_t value = (a * ((a * wealth * 8 + 100) / 200) + 100) / 200;
    amount = static_cast<uint32_t>(std::min<int64_t>(value, INT32_MAX));
    if (amount == 0)
        return false;
    offices = 0;
    for ([[maybe_unused]] uint16_t k : TownKontors(town))
        ++offices;
    m_lastPlunderDay = today;
    return true;
}

// A cell's x is the lot's row and its y the lot's column. A lot number out of range yields a
// default cell instead of reading past the town's lots.
SiegeCell CTownSiege::LotCell(uint32_t lot) const {
    const CTown& town = g_Towns[m_town];
    if (lot >= town.GetLotCapacity())
        return {};
    const TownLot& l = town.m_lots[lot];
    return {l.row, l.column};
}

// A listed tower stands while its lot is still a wall tower with nothing left to build or burn.
bool CTownSiege::IsTowerIntact(uint16_t lot) const {
    const CTown& town = g_Towns[m_town];
    return lot < town.GetLotCapacity() && town.m_lots[lot].type == BT_GATE_TOWER &&
           town.m_lots[lot].remaining == 0;
}

uint32_t CTownSiege::CountIntactTowers() const {
    uint32_t n = 0;
    for (const SiegeTower& tower : m_towerList)
        if (IsTowerIntact(tower.lot))
            ++n;
    return n;
}

// Picks the tower under attack from the count of poor citizens, without a random draw, so the same
// town state and tower list give the same tower.
void CTownSiege::ChooseTargetTower() {
    if (m_towerList.empty()) {
        m_targetTower = kNoTower;
        return;
    }
    const CTown& town = g_Towns[m_town];
    const auto poor = static_cast<uint64_t>(NonNegative(town.m_citizens[CITIZENS_POOR]));
    const uint32_t intact = CountIntactTowers();
    if (intact == 0) {
        // With no tower standing, the choice falls on any listed one, so the index still names an
        // entry.
        m_targetTower = static_cast<uint8_t>(poor % m_towerList.size());
        return;
    }
    // The (poor mod n)-th standing tower.
    size_t target = poor % intact;
    // Each fallen tower met on the way pushes the target one further. With towers 1 and 3 standing
    // out of four and poor = 5, target starts at 5 % 2 = 1, moves to 2 at tower 0 and to 3 at
    // tower 2, and ends on tower 3.
    for (size_t i = 0; i <= target && i < m_towerList.size(); ++i)
        if (!IsTowerIntact(m_towerList[i].lot))
            ++target;
    m_targetTower = static_cast<uint8_t>(std::min(target, m_towerList.size() - 1));
}

// Lists the towers in reach of the attacked gate in wall chain order, at most count of them.
// m_gateLots and m_gateIndex must be set before; without a valid gate the list is left empty.
void CTownSiege::BuildTowerList(uint32_t count) {
    m_towerList.clear();
    const CTown& town = g_Towns[m_town];
    const uint16_t gateLot = m_gateIndex < 3 ? m_gateLots[m_gateIndex] : 0xFFFF;
    if (gateLot >= town.GetLotCapacity())
        return;
    const TownLot& gate = town.m_lots[gateLot];
    for (uint16_t i : LotChain(town, town.m_wallList)) {
        if (m_towerList.size() >= count)
            break;
        // The stored index equals the entry's position in the list.
        if (town.m_lots[i].type == BT_GATE_TOWER && IsoSquare(town.m_lots[i], gate) <= kTowerReach)
            m_towerList.push_back({static_cast<uint8_t>(m_towerList.size()), 0, i});
    }
}

// The cells in front of and behind the attacked gate, and the two fronts the wall defenders
// queue at.
void CTownSiege::SetGateGeometry() {
    // Indexes without checks: callers must have set m_gateIndex below 3 and a valid lot for it.
    const CTown& town = g_Towns[m_town];
    const TownLot& gate = town.m_lots[m_gateLots[m_gateIndex]];
    const bool typeA = gate.type == BT_TOWN_GATE_A;
    const int x = gate.row;
    const int y = gate.column;
    // The front cell lies three columns below the gate's own, and its row is shifted by parity. A
    // type A gate at row 40, column 51 gets 48, which is even, so row 41; at column 50 it gets 47
    // and stays on row 40. Type B shifts the other way, on odd values.
    const int gateY = y - 3;
    int gateX = x;
    if (typeA && gateY % 2 == 0)
        gateX = x + 1;
    else if (!typeA && gateY % 2 != 0)
        gateX = x - 1;
    auto cell = [](int cx, int cy) {
        return SiegeCell{static_cast<uint16_t>(cx), static_cast<uint16_t>(cy)};
    };
    m_gateCell = cell(gateX, gateY);
    m_gateInnerCell = cell(x, y - 4);
    const CTownLotMap& map = town.m_lotMap;
    // The cell four columns in is kept only if it lies on the grid and its 0x80 bit is set;
    // otherwise a cell next to the gate takes its place. The grid test must come first, as it
    // guards the read.
    if (!map.InGrid(x, y - 4) || !(map.Cell(x, y - 4) & 0x80))
        m_gateInnerCell = cell(typeA ? gateX + 1 : gateX - 1, y - 1);
    m_gateFronts[0] = cell(typeA ? x + 2 : x - 2, y - 4);
    m_gateFronts[1] = cell(gateX, gateY + 2);
}

// Recomputes from the town what follows from it: gate lots, gate cells, tower list and target
// tower. Returns false if the record does not fit the town, with the reason in why, which may be
// null.
bool CTownSiege::RebuildFromTown(std::string* why) {
    const CTown& town = g_Towns[m_town];
    const uint32_t lots = town.GetLotCapacity();
    // Only targets from the current one onward are checked, and this happens even for an idle
    // record.
    if (m_currentTarget != kNoTarget)
        for (uint32_t k = m_currentTarget; k < m_targetCount; ++k)
            if (m_targets[k].lot >= lots) {
                if (why)
                    *why = "a target names no lot of the town";
                return false;
            }
    // An idle record keeps whatever its last siege left in the view's fields.
    if (!IsRunning())
        return true;
    // Checked before use, because m_gateIndex indexes the three gate lots below. The camp range
    // matches the clamp in Start.
    if (m_gateIndex > 2 || m_campCount < 1 || m_campCount > 6) {
        if (why)
            *why = m_gateIndex > 2 ? "gate index out of range" : "camp count out of range";
        return false;
    }
    FindGateLots(town, m_gateLots);
    if (m_gateLots[m_gateIndex] == 0xFFFF) {
        if (why)
            *why = "the attacked gate is not found in the town";
        return false;
    }
    SetGateGeometry();
    // The tower count comes from the whole part of the defender units, where Start stored it; the
    // list must exist before a target tower can be chosen.
    BuildTowerList(Whole(m_defenderUnits[kTowers]));
    ChooseTargetTower();
    if (m_occupationCountdown > 0)
        m_gateOpen = 1;
    return true;
}

// The outside buildings nearest the attacked gate, thinned by the rich citizens and ordered
// as one sweep toward the gate.
void CTownSiege::ChooseTargets(const CTown& town) {
    // Needs the gate lots, the gate index and m_gateCell, so Start calls it after SetGateGeometry.
    std::vector<uint16_t> kept;
    for (uint16_t i : town.ListBuildingsOutsideWall()) {
        if (i >= town.GetLotCapacity() || town.m_lots[i].type == BT_FISHERMAN)
            continue;
        const TownLot& lot = town.m_lots[i];
        auto plain = [&lot](const TownLot& g) {
            const int64_t dx = int64_t{g.row} - lot.row;
            const int64_t dy = int64_t{g.column} - lot.column;
            return dx * dx + dy * dy;
        };
        int nearest = -1;
        int64_t best = INT64_MAX;
        for (int j = 0; j < 3; ++j) {
            if (m_gateLots[j] == 0xFFFF)
                continue;
            const int64_t d = plain(town.m_lots[m_gateLots[j]]);
            // The strict comparison gives a building equally far from two gates to the earlier
            // one, so it belongs to one gate only.
            if (d < best) {
                best = d;
                nearest = j;
            }
        }
        if (nearest == m_gateIndex)
            kept.push_back(i);
    }
    // Thinning: each entry stays with the chance the rich citizens' count gives it.
    const auto rich = static_cast<uint64_t>(NonNegative(town.m_citizens[CITIZENS_RICH]));
    const auto n = static_cast<int64_t>(kept.size());
    // How many buildings stay: a quarter of them plus 1 to 5, never more than there are. Ten
    // buildings and 13 rich citizens give 2 + 3 + 1 = 6.
    const int64_t limit = std::min<int64_t>(n, n / 4 + static_cast<int64_t>(rich % 5) + 1);
    int64_t count = n;
    for (int64_t k = 0; k < count;) {
        // Keeps an entry while the remainder is below the places still open. It ends with exactly
        // limit entries: once the entries left equal the open places each one stays, and with no
        // place open each one goes. The divisor is at least 1 because k < count.
        if (static_cast<int64_t>(rich % static_cast<uint64_t>(count - k)) < limit - k) {
            ++k;
        } else {
            // The last entry fills the gap and is examined next at the same k, so k does not
            // advance. The order changes, which is harmless because the list is sorted afterwards.
            kept[k] = kept[count - 1];
            --count;
        }
    }
    // Cut to the size of m_targets before sorting, so the copy at the end cannot run past the
    // array.
    count = std::min(count, kMaxTargetsKept);
    kept.resize(static_cast<size_t>(count));
    // Greedy order: the farthest first, then each the one most in line with the one before.
    auto offset = [&](uint16_t lot) {
        const TownLot& l = town.m_lots[lot];
        return std::pair<int64_t, int64_t>{2 * (int64_t{m_gateCell.x} - l.row),
                                           int64_t{m_gateCell.y} - l.column};
    };
    for (int64_t k = 0; k + 1 < count; ++k) {
        int64_t best = k;
        int64_t bestValue = INT64_MIN;
        for (int64_t j = k; j < count; ++j) {
            const auto [ox, oy] = offset(kept[j]);
            int64_t value = 0;
            if (k == 0) {
                value = ox * ox + oy * oy;
            } else {
                const auto [px, py] = offset(kept[k - 1]);
                // The dot product of the two offsets from the gate: large for a building in the
                // same direction as the previous one and far out, negative for one on the other
                // side.
                value = ox * px + oy * py;
            }
            if (value > bestValue) {
                bestValue = value;
                best = j;
            }
        }
        std::swap(kept[k], kept[best]);
    }
    m_targetCount = static_cast<uint8_t>(count);
    // kNoTarget tells the rest of the siege that the army goes straight to the gate.
    m_currentTarget = count > 0 ? 0 : kNoTarget;
    for (int64_t k = 0; k < count; ++k)
        m_targets[k] = {0, kept[k]};
}

// Route length, the march, withdrawal and occupation lengths, the set-off time and the
// targets' arrival times.
void CTownSiege::PlanMarch(int wallStage) {
    // Works on the gate cell and the ordered targets, so both must be final. The times stored are
    // values of the march countdown, which starts at m_marchLength, so later events have smaller
    // numbers.
    const int64_t gx = m_gateCell.x;
    const int64_t gy = m_gateCell.y;
    auto cellOf = [this](int k) {
        const SiegeCell c = LotCell(m_targets[k].lot);
        return std::pair<int64_t, int64_t>{c.x, c.y};
    };
    int64_t route = 0;
    int64_t firstCorner = 0;
    if (m_targetCount == 0) {
        route = NearestCornerDistance(gx, gy) + kSetOffLead;
    } else {
        const auto [fx, fy] = cellOf(0);
        firstCorner = NearestCornerDistance(fx, fy);
        // Each target adds 10 units to the route on top of the distance, the first one here and
        // the others in the loop.
        route = firstCorner + kSetOffLead + 10;
        for (int k = 1; k < m_targetCount; ++k) {
            const auto [px, py] = cellOf(k - 1);
            const auto [cx, cy] = cellOf(k);
            route += IsoDistance(px, py, cx, cy) + 10;
        }
        const auto [lx, ly] = cellOf(m_targetCount - 1);
        route += IsoDistance(lx, ly, gx, gy);
    }
    route = std::max<int64_t>(route, 1);
    // 16.25 ticks per unit of route, then clamped: a route of 200 gives 3250, while 100 gives 1625
    // and is raised to 2304.
    m_marchLength = ClampMarch(route * 65 / 4);
    m_marchCountdown = m_marchLength;
    // One way from the gate to the nearest corner at the same pace and within the same bounds as
    // the march.
    m_withdrawalHalf = ClampMarch(NearestCornerDistance(gx, gy) * 65 / 4);
    m_occupationLength = static_cast<uint16_t>((wallStage + 1) * kOccupationPerStage);
    const int64_t march = m_marchLength;
    // The countdown value once the lead of 30 units has passed. With a march of 3250 and a route
    // of 200, 3250 - 487 = 2763.
    m_setOffTime = static_cast<uint16_t>(march - march * kSetOffLead / route);
    if (m_targetCount == 0)
        return;
    int64_t rest = route - kSetOffLead;
    int64_t t = m_setOffTime;
    // The time left is shared out in proportion to the route left. Continuing the example with the
    // first target 60 units from its corner, rest is 170 and t drops by 975 to 1788.
    if (rest > 0)
        t -= t * firstCorner / rest;
    rest -= firstCorner;
    for (int k = 0; k < m_targetCount; ++k) {
        int64_t d = 0;
        if (k > 0) {
            const auto [px, py] = cellOf(k - 1);
            const auto [cx, cy] = cellOf(k);
            d = IsoDistance(px, py, cx, cy);
        }
        // Takes off the way from the previous target and the 10 units of the target itself. In the
        // example d is 0 and rest 110, so t drops by 162 to 1626, close to the 1625 ticks that the
        // last 100 units need. The test avoids a division by zero.
        if (rest > 0)
            t -= t * (d + 10) / rest;
        rest -= d + 10;
        m_targets[k].arrivalTime = static_cast<uint16_t>(std::max<int64_t>(t, 0));
    }
}

// Weighted sum of the attackers' whole units; fractions do not count.
uint32_t CTownSiege::AttackStrength() const {
    uint32_t a = 0;
    for (int k = 0; k < kKinds; ++k)
        a += siege::kStrengthWeights[k] * AttackerUnits(k);
    return a;
}

uint32_t CTownSiege::DefenceStrength() const {
    // Towers are counted from the list as they stand now, not from the tower units, so a fallen
    // tower lowers the result at once. The list must be built before this is called.
    uint32_t d = siege::kTowerWeight * CountIntactTowers();
    for (int k = 0; k < 4; ++k)
        d += siege::kStrengthWeights[k] * DefenderUnits(k);
    return d;
}

// Sets up a siege from its three parameters. It does nothing while one is running, for an unknown
// composition or for a town without a gate; these tests come before the first change, so a refused
// start leaves the record untouched.
void CTownSiege::Start(uint8_t strength, uint8_t composition, uint8_t variation) {
    if (IsRunning() || composition >= kCompositions)
        return;
    CTown& town = g_Towns[m_town];
    const int wallStage = town.GetWallStage();
    // A town without a gate of its wall stage has nothing to attack.
    uint16_t gateLots[3];
    const int candidates = FindGateLots(town, gateLots);
    if (candidates == 0)
        return;

    // The announcement is shown only to the player at this machine, and only if the attacked town
    // is that player's home.
    const uint32_t player = CurrentSession().m_currentPlayer;
    if (player < g_World.GetTraderCount() &&
        g_World.GetTrader(static_cast<uint16_t>(player))->m_homeTown == m_town) {
        Views().videoParchment->Open();
        Views().videoParchment->Announce(kSiegeAnnouncement, m_town, 0, "", "");
    }

    ITownSiegeView& view = *Views().townSiege;
    view.FreeDistanceField(m_town);
    m_towerList.clear();
    m_gateOpen = 0;
    view.RemoveMarkers(m_town);
    m_startDay = g_World.GetTick() / 256;

    // The army grows with the town; each kind is cut at its cap and keeps a full fraction.
    const int64_t population = NonNegative(town.m_population);
    // Strength 1 and variation 0 make the army 2295 / 2550, or 0.9, of the population: 4500 for
    // 5000 people. The product is taken before the division and in 64 bits to keep precision.
    const int64_t armySize = ((int64_t{strength} + 2) * 765 + 2 * int64_t{variation}) * population / 2550;
    for (int k = 0; k < kKinds; ++k) {
        // The share in 65536ths, rounded. For an army of 4500, 262 gives 18 units, 131 gives 9, 99
        // gives 7 and 55 gives 4, before the cap.
        const int64_t units = (int64_t{kTroops[composition][k]} * armySize + 0x7FFF) >> 16;
        const auto whole = static_cast<uint32_t>(std::min<int64_t>(units, kUnitCaps[k]));
        // Whole units sit in the upper 16 bits and the fraction in the lower 16.
        m_attackerUnits[k] = whole << 16 | siege::kUnitFraction;
    }
    // The defenders are a copy of the town's standing guard at this moment, in the same
    // fixed-point form.
    for (int k = 0; k < 4; ++k)
        m_defenderUnits[k] = uint32_t{town.m_guardStanding[k]} << 16 | siege::kUnitFraction;

    // Sums the first four kinds and leaves out the last column of kTroops. With 18, 9 and 7 units
    // it is 34, so the letter reports 170 and the siege gets 34 / 6 = 5 camps.
    const uint32_t infantry = AttackerUnits(0) + AttackerUnits(1) + AttackerUnits(2) + AttackerUnits(3);
    CMessage letter;
    letter.m_kind = siege::kLetterSiegeBegun;
    letter.m_subKind = m_town;
    letter.SetPayloadU16(0, static_cast<uint16_t>(5 * infantry));
    g_Letters.Post(CMessageList::kToChronicle, letter);

    m_stormed = 0;
    m_gateStrength = m_ramStrength = kFullStrength;

    // The gate with the fewest towers near it; among equals the town's population decides.
    int winner = 0;
    uint32_t fewest = 0;
    uint32_t ties = 0;
    for (int j = 0; j < candidates; ++j) {
        const uint32_t towers = CountTowersNear(town, town.m_lots[gateLots[j]]);
        if (j == 0 || towers < fewest) {
            winner = j;
            fewest = towers;
            ties = 1;
        } else if (towers == fewest) {
            ++ties;
            // The n-th equal gate takes over when the population divides by n. With three equal
            // gates, 3000 people lead to the third one, while 3001 leave the first in place. A
            // gate with fewer towers starts the count anew.
            if (population % ties == 0)
                winner = j;
        }
    }
    // From here the order matters: the tower list and gate cells need the gate, the targets need
    // the gate cells, the march needs the targets, and the strengths and target tower need the
    // tower list.
    std::copy(gateLots, gateLots + 3, m_gateLots);
    m_gateIndex = static_cast<uint8_t>(winner);
    // Cut to 16 bits so the shift cannot overflow. RebuildFromTown reads this number back to
    // restore a list of the same length.
    m_defenderUnits[kTowers] = std::min<uint32_t>(fewest, 0xFFFF) << 16 | siege::kUnitFraction;
    BuildTowerList(fewest);
    SetGateGeometry();
    ChooseTargets(town);
    PlanMarch(wallStage);

    m_attackStrength = AttackStrength();
    m_defenceStrength = DefenceStrength();
    ChooseTargetTower();
    // At least one camp even for a tiny army, at most six; RebuildFromTown rejects a running siege
    // outside this range.
    m_campCount = static_cast<uint8_t>(std::clamp<uint32_t>(infantry / 6, 1, 6));

    town.m_stateFlags |= TSF_SIEGE;
    // A town already on display is entered again so that its view picks up the siege.
    if (view.ShowsTown(m_town))
        view.EnterView(m_town);
}

// Writes the saved record first and then the further state listed here. The order and widths of
// the fields are part of the result, so changing them changes the hash of an unchanged siege.
void CTownSiege::HashInto(ByteWriter& out) const {
    Save(out);
    out.U8(m_targetTower);
    out.U8(m_stormed);
    for (const SiegeCell& cell : {m_gateCell, m_gateInnerCell, m_gateFronts[0], m_gateFronts[1]}) {
        out.U16(cell.x);
        out.U16(cell.y);
    }
    for (uint16_t lot : m_gateLots)
        out.U16(lot);
    // The length goes ahead of the entries, so tower lists of different length cannot produce the
    // same bytes.
    out.U32(static_cast<uint32_t>(m_towerList.size()));
    for (const SiegeTower& tower : m_towerList) {
        out.U8(tower.index);
        out.U16(tower.lot);
    }
}
