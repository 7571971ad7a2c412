// The towers' fire on the besiegers, the casualties it and the fighting mark, and the figures
// that leave the view.
#include <algorithm>
#include <cstdlib>

#include "battle/TownSiege.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "common/Views.h"
#include "townview/TownSiegeView.h"
#include "townview/TownViewPorts.h"
#include "world/Town.h"

namespace {

// How far a tower reaches: squared map distance with y scaled by 34 / 22.
constexpr int64_t kTowerReach2 = 705600;
// Serves both as the list whose size is asked for and as the id of its first sound.
constexpr uint32_t kShotSoundList = 61020;
constexpr uint32_t kReloadMs = 5000;
constexpr uint32_t kRetryMs = 500;

// The muzzle flash's offset from the muzzle for the 16 directions 0x00, 0x10, ..., 0xF0.
constexpr int kMuzzleDx[16] = {0, 7, 12, 16, 17, 16, 12, 7, 0, -7, -12, -16, -17, -16, -12, -7};
// Indexed like the horizontal table, by the direction's upper four bits; negative values point up.
constexpr int kMuzzleDy[16] = {-16, -15, -12, -6, 0, 6, 12, 15, 16, 15, 12, 6, 0, -6, -12, -15};

}  // namespace

// Lets each intact tower whose time has come pick a target in order of rank: catapults, then the
// nearest of kinds 1 to 3, then swordsmen. FireTowerShot sets the next time after a shot; the
// other paths push it back here.
void CTownSiegeView::TowersFire() {
    CTownSiege* siege = Siege();
    if (!siege || !m_shown || siege->m_occupationCountdown > 0 || siege->m_withdrawalCountdown > 0)
        return;
    const uint32_t now = FrameClock::Now();
    // Times run parallel to the tower list and only grow; a new entry is due at once.
    if (m_towerShotTimes.size() < siege->m_towerList.size())
        m_towerShotTimes.resize(siege->m_towerList.size(), now);
    for (size_t t = 0; t < siege->m_towerList.size(); ++t) {
        const SiegeTower& tower = siege->m_towerList[t];
        // The signed difference survives a wrap of the clock: a due time of 0xFFFFFFF0 and a now
        // of 5 give 21, so the tower is due.
        if (!siege->IsTowerIntact(tower.lot) || static_cast<int32_t>(now - m_towerShotTimes[t]) < 0)
            continue;
        const SiegeCell cell = siege->LotCell(tower.lot);
        if (cell.x == 0xFFFF) {
            m_towerShotTimes[t] += kRetryMs;
            continue;
        }
        int32_t tx = 0;
        int32_t ty = 0;
        CellToMapPoint(cell.x, cell.y, tx, ty);
        // Distances are measured from 11 above the cell's map point, the same height FireTowerShot
        // aims from.
        ty -= 11;
        // The nearest unmarked figure of a list within reach.
        auto nearest = [&](const std::vector<uint32_t>& list, const SiegeFigureFields*& best,
                           int64_t& bestDistance) {
            for (uint32_t figure : list) {
                const SiegeFigureFields* fields = Fields(figure);
                // A marked figure is already claimed as a casualty, so no further shot is spent on
                // it.
                if (!fields || fields->mark)
                    continue;
                const int64_t dx = fields->x - tx;
                // Stretches the vertical distance: straight along x a target at 839 is in reach
                // and one at 840 is not, while along y the last one in reach is at 543.
                const int64_t dy = static_cast<int64_t>(fields->y - ty) * 34 / 22;
                const int64_t d = dx * dx + dy * dy;
                // On equal distance the earlier figure stays. The best is carried between calls,
                // so several lists can compete.
                if (!best || d < bestDistance) {
                    best = fields;
                    bestDistance = d;
                }
            }
        };
        const SiegeFigureFields* target = nullptr;
        int64_t distance = 0;
        nearest(m_attackers[kCatapult], target, distance);
        if (!target || distance >= kTowerReach2) {
            // A catapult out of reach must be forgotten, or it would go on competing with the next
            // kinds.
            target = nullptr;
            for (int kind = 1; kind < 4; ++kind)
                nearest(m_attackers[kind], target, distance);
        }
        if (!target || distance >= kTowerReach2) {
            target = nullptr;
            nearest(m_attackers[kSwordsman], target, distance);
        }
        if (target && distance < kTowerReach2) {
            FireTowerShot(t, target->x, target->y);
        } else {
            // Nothing in reach: the tower looks again half a second after it was due.
            m_towerShotTimes[t] += kRetryMs;
        }
    }
}

// Shows the muzzle flash, sends off the shot towards map point (x, y), plays a sound and starts
// the reload. It hurts nobody itself.
void CTownSiegeView::FireTowerShot(size_t tower, int32_t x, int32_t y) {
    const CTownSiege* siege = Siege();
    if (!siege || tower >= siege->m_towerList.size())
        return;
    const SiegeCell cell = siege->LotCell(siege->m_towerList[tower].lot);
    if (cell.x == 0xFFFF)
        return;
    int32_t tx = 0;
    int32_t ty = 0;
    CellToMapPoint(cell.x, cell.y, tx, ty);
    const int32_t h = x - tx;
    const int32_t v = y - ty + 11;
    const bool right = h > 0;
    const bool below = v > 0;
    // The shot starts at the tower's side facing the target; a target straight above or below
    // counts as left, one level with the aiming height as above.
    const int32_t baseX = tx + (right ? 26 : -26);
    const int32_t baseY = ty + (below ? 6 : -28);
    // Up-right, up-left, down-right, down-left in each band of steepness.
    static constexpr uint8_t kSteep[4] = {0x10, 0xF0, 0x70, 0x90};
    static constexpr uint8_t kFlat[4] = {0x30, 0xD0, 0x50, 0xB0};
    static constexpr uint8_t kDiagonal[4] = {0x20, 0xE0, 0x60, 0xA0};
    // Gives 0 to 3 in the order of the tables: a target below and to the left gives 3, so 0xA0 on
    // the diagonal.
    const int quadrant = (below ? 2 : 0) + (right ? 0 : 1);
    const int64_t ah = std::abs(static_cast<int64_t>(h));
    const int64_t av = std::abs(static_cast<int64_t>(v));
    uint8_t direction = kDiagonal[quadrant];
    // With h 100 and v -30 the test 210 < 300 holds, so the flat direction 0x30 is taken and the
    // flash is moved by (16, -6). With v -50 it is 350 < 300, which fails, and the diagonal 0x20
    // stays.
    if (ah < av)
        direction = kSteep[quadrant];
    else if (7 * av < 3 * ah)
        direction = kFlat[quadrant];
    const int d = direction >> 4;
    AddFigureAtMap(baseX + kMuzzleDx[d], baseY + kMuzzleDy[d], 18, 0x300025);
    const Cell targetCell = MapPointToCell(x, y);
    // Packs the target cell into the upper half, x above y: cell (2, 5) gives 0x02053008. Each
    // must be below 256 to keep to its byte.
    const uint32_t parameter = (static_cast<uint32_t>(targetCell.y + targetCell.x * 256) << 16) | 0x3008u;
    const uint32_t shot = AddFigureAtMap(baseX, baseY, 23, parameter, 3);
    if (SiegeFigureFields* fields = Fields(shot))
        fields->town = static_cast<uint8_t>(m_town);
    // An empty list plays nothing, which also keeps the remainder from dividing by zero.
    if (const uint32_t samples = Views().soundManager->GetSoundListSize(kShotSoundList))
        View().PlaySoundAt(kShotSoundList + static_cast<uint32_t>(g_UiRandom.Next()) % samples, baseX, baseY);
    // Reloading counts from the shot itself, not from the time it was due.
    if (tower < m_towerShotTimes.size())
        m_towerShotTimes[tower] = FrameClock::Now() + kReloadMs;
}

// Marks at most one figure, the first in list order within reach rather than the nearest.
void CTownSiegeView::ClaimTargetNear(int32_t x, int32_t y) {
    const CTownSiege* siege = Siege();
    if (!siege)
        return;
    // Defenders first, then the attackers and their catapults; a kind may lose a figure only
    // while it shows more figures than its units plus the ones already marked.
    auto claim = [&](std::vector<uint32_t>& list, uint16_t& marks, int units, int reach) {
        // With 10 figures, 7 units and 2 marks one more may be claimed; at 3 marks the surplus is
        // used up.
        if (units + marks >= static_cast<int>(list.size()))
            return false;
        for (uint32_t figure : list) {
            SiegeFigureFields* fields = Fields(figure);
            if (!fields || fields->mark)
                continue;
            // Adds the two distances instead of squaring them: 6 across and 7 down give 6 + 10 =
            // 16, which is below 18.
            if (std::abs(fields->x - x) + std::abs(fields->y - y) * 34 / 22 < reach) {
                fields->mark = 1;
                ++marks;
                return true;
            }
        }
        return false;
    };
    for (int kind = 0; kind < kDefenderKinds; ++kind)
        if (claim(m_defenders[kind], m_defenderMarks[kind], siege->DefenderUnits(kind), 18))
            return;
    for (int kind = 0; kind < 4; ++kind)
        if (claim(m_attackers[kind], m_attackerMarks[kind], siege->AttackerUnits(kind), 18))
            return;
    // Catapults come last and are hit from almost twice as far.
    claim(m_attackers[kCatapult], m_attackerMarks[kCatapult], siege->AttackerUnits(kCatapult), 35);
}

// --- t8-soldiers ---
bool CTownSiegeView::StrikeFigure(bool attacker, int kind, uint32_t figure) {
    const CTownSiege* siege = Siege();
    // The kind is checked against its own side's count before it indexes the arrays below.
    if (!siege || figure == 0 || kind < 0 || kind >= (attacker ? kAttackerKinds : kDefenderKinds))
        return false;
    std::vector<uint32_t>& list = attacker ? m_attackers[kind] : m_defenders[kind];
    uint16_t& marks = attacker ? m_attackerMarks[kind] : m_defenderMarks[kind];
    const int units = attacker ? siege->AttackerUnits(kind) : siege->DefenderUnits(kind);
    // Keeps the surplus rule of ClaimTargetNear, but for one given figure, which must also stand
    // in the list of that side and kind.
    if (units + marks >= static_cast<int>(list.size()) ||
        std::find(list.begin(), list.end(), figure) == list.end())
        return false;
    SiegeFigureFields* fields = Fields(figure);
    if (!fields || fields->mark)
        return false;
    fields->mark = 1;
    ++marks;
    return true;
}
// --- end of t8-soldiers ---

bool CTownSiegeView::DropFromList(std::vector<uint32_t>& list, uint16_t& marks, uint32_t figure) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] != figure)
            continue;
        // The mark is read from the figure's fields, so the figure must still have them when it is
        // dropped; otherwise the count of marks would stay too high.
        const SiegeFigureFields* fields = Fields(figure);
        if (fields && fields->mark && marks > 0)
            --marks;
        // The last entry fills the gap.
        list[i] = list.back();
        // Removal changes the order of the list, so positions in it must not be kept across this
        // call.
        list.pop_back();
        return true;
    }
    return false;
}

// Takes the figure out of the view's queues, posts and lists; kinds 0 to 3 exist on both sides, so
// its place has to be searched for.
void CTownSiegeView::RemoveCreature(uint32_t figure, int kind) {
    if (figure == 0)
        return;
    if (kind >= 0 && kind < 4) {
        // A wall defender leaves its gate queue, which shrinks by one.
        for (int side = 0; side < 2; ++side) {
            bool member = false;
            uint32_t m = m_queueHead[side];
            // The limit of 256 steps ends the walk even if the follower links form a ring.
            for (int guard = 0; guard < 256 && m != 0 && !member; ++guard) {
                member = m == figure;
                const SiegeFigureFields* fields = Fields(m);
                m = fields ? fields->follower : 0;
            }
            if (member) {
                UnlinkFromQueue(figure);
                if (m_queueSize[side] > 0)
                    --m_queueSize[side];
            }
        }
        for (uint32_t& post : m_posts)
            if (post == figure) {
                // A figure holding a post is not looked for in the lists.
                post = 0;
                return;
            }
        // The defenders are tried only when no attacker list entry matched.
        if (!DropFromList(m_attackers[kind], m_attackerMarks[kind], figure))
            DropFromList(m_defenders[kind], m_defenderMarks[kind], figure);
    } else if (kind == kCatapult) {
        DropFromList(m_attackers[kCatapult], m_attackerMarks[kCatapult], figure);
    } else if (kind == kRam && m_ram == figure) {
        m_ram = 0;
    }
}
