/*
 * Moves the shooters and the swordsman of a siege and lets them fight. On a tick a figure chooses
 * from the siege's state how near to its goal it goes and whether it runs, and hands that to
 * StepSoldier. Shooters hold a fire frame until their aim is over and then create the shot as a
 * figure of its own. The swordsman picks a near target and strikes it or claims the next cell
 * towards it; on gate duty he walks between a start cell and a post by a separate rule. The value
 * 2 in the world's cell grid marks cells taken by walkers.
 */
#include "townview/creatures/Soldiers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/Random.h"

using namespace soldier;

namespace {

constexpr uint32_t kShotType = 23;
constexpr uint32_t kEffectType = 18;
constexpr uint32_t kMuzzleSmoke = 0x80022;
constexpr uint32_t kStrikeDust = 0x80020;

// Makes a missing distance count as far: -1 becomes 65535, beyond the 32766 that the callers
// accept.
uint32_t Unsigned(int32_t distance) { return static_cast<uint16_t>(distance); }

int64_t Square(int64_t v) { return v * v; }

// 16.16 sine of a direction byte.
int32_t Sine16(uint8_t direction) {
    return static_cast<int32_t>(
        std::lround(std::sin(direction * 2.0 * 3.14159265358979323846 / 256.0) * 65536.0));
}

void PlayFromList(ISoldierWorld& world, int32_t x, int32_t y, uint32_t list) {
    const uint32_t n = world.SoundListSize(list);
    if (n > 0)
        world.PlaySoundAt(x, y, list + static_cast<uint32_t>(g_UiRandom.Next()) % n);
}

}  // namespace

// --- the shooters ---

template <class Kind, uint32_t TypeId, uint8_t SoldierKind, uint8_t ShotKind, uint32_t ShotSounds>
bool TShooterKind<Kind, TypeId, SoldierKind, ShotKind, ShotSounds>::Tick() {
    const CreatureAnimSet* set = this->GetSet();
    if (!set)
        return false;
    ISoldierWorld& world = this->World();
    const SoldierCell destination = world.FieldDestination();
    // To the end of the field at the camp and the gathering cells, else eight steps short.
    const bool toEnd = !world.Active() || destination == world.CentreCell() ||
                       destination == world.FirstGathering() || destination == world.SecondGathering();
    return this->StepSoldier(*set, 1, toEnd ? 1 : 8, false, 0);
}

// Holds the fire frame by answering with the frame before it, so that the same change comes up
// again. With 3 aim steps the first call sets the counter to 3 and holds, the next two count down
// to 1 and hold, and the fourth reaches 0, releases the shot and lets the frame through.
template <class Kind, uint32_t TypeId, uint8_t SoldierKind, uint8_t ShotKind, uint32_t ShotSounds>
uint8_t TShooterKind<Kind, TypeId, SoldierKind, ShotKind, ShotSounds>::OnFrameChange(uint8_t frame) {
    const SoldierSetParams params = Soldier::Params(this->m_set);
    if (frame != uint8_t(params.fireFrameA + 1) && frame != uint8_t(params.fireFrameB + 1))
        return frame;
    if (m_aimCounter == 0) {
        // An aim of 0 steps would hold for ever: it counts as one.
        m_aimCounter = std::max<uint8_t>(params.aimSteps, 1);
        return static_cast<uint8_t>(frame - 1);
    }
    if (--m_aimCounter != 0)
        return static_cast<uint8_t>(frame - 1);
    ReleaseShot();
    return frame;
}

// Defenders shoot from height 62 down to 8. Besiegers start at 8, and their shots end at 62 if
// there's no target object and the target's list isn't 0, else at 8.
template <class Kind, uint32_t TypeId, uint8_t SoldierKind, uint8_t ShotKind, uint32_t ShotSounds>
void TShooterKind<Kind, TypeId, SoldierKind, ShotKind, ShotSounds>::ReleaseShot() {
    ISoldierWorld& world = this->World();
    const SoldierCell cell = world.MapToCell(this->m_targetX, this->m_targetY);
    uint8_t start = 62;
    uint8_t end = 8;
    if (!this->IsDefender()) {
        SoldierCell object;
        const bool againstShooter = !world.TargetObjectCell(object) && (this->m_targetList & 0x7F) != 0;
        start = 8;
        end = againstShooter ? 62 : 8;
    }
    // A target off the grid gives cell bytes that land the shot off the grid too.
    const uint32_t cellWord = (uint32_t(uint8_t(cell.x)) << 8) | uint8_t(cell.y);
    // From the top: column, row, start and end, a byte each. A defender's shot at cell (5, 9)
    // gives 0x05093E08.
    const uint32_t parameter = cellWord << 16 | uint32_t(start) << 8 | end;
    const uint32_t shot = world.AddCreature(this->m_x, this->m_y, kShotType, parameter, ShotKind);
    // Without a shot there are no fields to fill, but OnShot and the sound still follow.
    if (SiegeFigureFields* fields = world.Figure(shot))
        fields->town = this->m_fields.town;
    OnShot(start);
    PlayFromList(world, this->MapX(), this->MapY(), ShotSounds);
}

// The smoke appears one cell ahead of the man: direction 64 adds 34 pixels to x, direction 0 takes
// 22 pixels from y.
void CMusketier::OnShot(uint8_t startHeight) {
    const int32_t sine = Sine16(m_direction);
    const int32_t cosine = Sine16(static_cast<uint8_t>(m_direction + 64));
    World().AddCreature(m_x + 34 * sine, m_y - 22 * cosine, kEffectType,
                        kMuzzleSmoke + (uint32_t(startHeight) << 16), m_direction);
}

template class TShooterKind<CBogenschuetze, 9, 1, kShotArrow, 61040>;
template class TShooterKind<CArmbrustschuetze, 10, 2, kShotBolt, 61010>;
template class TShooterKind<CMusketier, 11, 3, kShotBullet, 61060>;

// --- the swordsman ---

void CSchwertkaempfer::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    // Bits 16 to 23 of the parameter choose the role: 0 to 2 are sets of a field soldier, 3 and up
    // are gate slots. A value of 5 means gate slot 2.
    uint32_t wanted = (parameter >> 16) & 0xFF;
    if (wanted < 3) {
        m_gateDuty = 0;
    } else {
        m_gateDuty = 1;
        // Codes beyond the four gate slots keep to the last slot.
        m_gateSlot = static_cast<uint8_t>(std::min<uint32_t>(wanted - 3, 3));
        wanted = 0;
    }
    uint32_t set = 0;
    if (!ChooseSet(wanted, set))
        ChooseSet(0, set);
    if (!PlaceOnChosen(set, x, y, direction, id, parameter, 2))
        return;
    if (m_gateDuty) {
        const ISoldierWorld& world = World();
        m_targetDirection = world.GateDirection(m_gateSlot);
        // A man placed while the siege is ending already heads home, half a turn from the gate
        // direction, so GateDutyTick won't turn him again.
        if (world.Ending())
            m_targetDirection = static_cast<uint8_t>(m_targetDirection + 128);
    }
}

bool CSchwertkaempfer::Tick() {
    const CreatureAnimSet* set = GetSet();
    if (!set)
        return false;
    if (m_gateDuty)
        return GateDutyTick(*set);
    ISoldierWorld& world = World();
    const SoldierCell destination = world.FieldDestination();
    uint16_t stop = 1;
    bool run = false;
    uint8_t level = 0;
    if (!world.Active() || (world.Ending() && destination == world.SecondGathering())) {
        // to the end of the field, walking
    } else if (destination == world.EntryCell()) {
        // Besiegers halt 12 steps short of the entry while the gate holds; after the breach they
        // run, as defenders do either way.
        if (!IsDefender() && !world.Breach())
            stop = 12;
        else
            run = true;
    } else if (!IsDefender()) {
        SoldierCell object;
        run = world.MarchCountdown() < world.MarchStart() && world.TargetObjectCell(object);
    } else {
        run = true;
        level = world.Withdrawing() ? 1 : 0;
    }
    return StepSoldier(*set, 2, stop, run, level);
}

// Takes the first direction that passes all tests, so the order of the list is the order of
// preference. Returns 2 for a step begun and 0 when none is possible, which FindTarget passes on.
uint8_t CSchwertkaempfer::StepTowards(SoldierCell c, std::initializer_list<uint8_t> directions) {
    ISoldierWorld& world = World();
    const CreatureAnimSet* set = GetSet();
    if (!set)
        return 0;
    for (const uint8_t direction : directions) {
        const SoldierCell n = world.StepCell(c, direction);
        if (world.TestCell(n.x, n.y, 2) || !IsLegalStep(c.x, c.y, direction) ||
            Unsigned(world.PathDistance(n.x, n.y)) > 32766)
            continue;
        // The new cell is claimed before the old one is released, so the man is at no moment
        // without a marked cell. The direction is set after WalkToCell so that the one tested here
        // is what stays.
        world.SetCellBits(n.x, n.y, 2);
        WalkToCell(n, *set);
        m_targetDirection = direction;
        world.ClearCellBits(c.x, c.y, 2);
        return 2;
    }
    return 0;
}

// Returns 1 for a strike, 2 for a step towards the target, 0 for nothing to do. Offsets are in map
// pixels, with the vertical one scaled by 34 / 22, the proportions of a cell, so 22 pixels down
// count as much as 34 across.
uint8_t CSchwertkaempfer::FindTarget(bool) {
    ISoldierWorld& world = World();
    SoldierCell object;
    const bool hasObject = world.TargetObjectCell(object);
    if (!world.Breach() && !hasObject)
        return 0;
    if (!IsDefender() && (world.Ending() || world.WithdrawalCounting()))
        return 0;
    const int32_t x0 = X();
    const int32_t y0 = Y();
    int64_t bestD = -1;
    int32_t bestDx = 0;
    int32_t bestEy = 0;
    uint32_t figure = 0;
    uint8_t code = 0;
    const auto consider = [&](int32_t dx, int32_t ey, uint32_t who, uint8_t list) {
        const int64_t d = Square(dx) + Square(ey);
        if (bestD < 0 || d < bestD) {
            bestD = d;
            bestDx = dx;
            bestEy = ey;
            figure = who;
            code = list;
        }
    };
    const auto scan = [&](bool besiegers, std::initializer_list<int> lists) {
        for (const int list : lists)
            if (const std::vector<uint32_t>* members = world.List(besiegers, list))
                for (const uint32_t member : *members) {
                    const SiegeFigureFields* fields = world.Figure(member);
                    if (fields && fields->mark == 0 && member != SelfFigure())
                        consider(fields->x - x0, (fields->y - y0) * 34 / 22, member, uint8_t(list));
                }
        return bestD >= 0;
    };
    // Measures to the near edge of a cell-sized body instead of its origin. At dx 40, dy 11 the
    // side is nearer, leaving dx 23 and no vertical; at dx 0, dy 30 the vertical is 30 - 22 = 8,
    // scaled to 12.
    const auto machineMeasure = [&](int32_t px, int32_t py, uint32_t who, uint8_t list) {
        int32_t dx = px - x0;
        const int32_t dy = py - y0;
        int32_t vertical = 0;
        if (std::abs(dy - 11) < std::abs(dx)) {
            dx += dx > 0 ? -17 : 17;
            vertical = dy - 11;
        } else {
            vertical = dy < 12 ? dy : dy - 22;
        }
        consider(dx, vertical * 34 / 22, who, list);
    };
    if (IsDefender()) {
        // List 0 is tried alone first, so a far figure there is preferred to a near one of lists 1
        // to 3. Machines and then the ram follow when no soldier is found.
        if (!scan(true, {0}) && !scan(true, {1, 2, 3})) {
            if (const std::vector<uint32_t>* machines = world.List(true, 4))
                for (const uint32_t machine : *machines) {
                    const SiegeFigureFields* fields = world.Figure(machine);
                    if (fields && fields->mark == 0)
                        machineMeasure(fields->x, fields->y, machine, 4);
                }
            if (bestD < 0) {
                const SiegeFigureFields* ram = world.Figure(world.Ram());
                if (ram && ram->mark == 0)
                    machineMeasure(ram->x, ram->y, world.Ram(), 5);
            }
            if (bestD < 0)
                return 0;
        }
    } else if (!hasObject) {
        if (!scan(false, {0}) && !scan(false, {1, 2, 3})) {
            SoldierCell building;
            if (!world.TargetBuildingCell(building))
                return 0;
            int32_t px = 0;
            int32_t py = 0;
            world.CellToMap(building.x, building.y, px, py);
            // A building has no figure id, so the searcher's own id stands in, and code 4 keeps
            // OnActionEnd from striking a list.
            machineMeasure(px, py, SelfFigure(), 4);
        }
    } else {
        int32_t bx = 0;
        int32_t by = 0;
        world.CellToMap(object.x, object.y, bx, by);
        int32_t width = 1;
        int32_t depth = 1;
        world.TargetObjectFootprint(width, depth);
        width = std::clamp(width, 1, 16);
        depth = std::clamp(depth, 1, 16);
        for (int32_t c = 0; c < width; ++c)
            for (int32_t r = 0; r < depth; ++r) {
                // Walks the building's cells: one step of r moves by (17, -11), one of c by (-17,
                // -11), so r = c = 1 lies 22 pixels above the origin cell.
                const int32_t px = bx + 17 * r - 17 * c;
                const int32_t py = by - 11 * r - 11 * c;
                consider(px - x0, (py - y0) * 34 / 22, SelfFigure(), 4);
            }
    }
    // The limits are squares: 680 pixels, or 20 cell widths, for the search, 68 for an object and
    // 34 for a strike.
    if (bestD > 462400)
        return 0;
    if (hasObject && bestD > 4624)
        return 0;
    const uint8_t direction = SoldierDirectionOf(bestDx, bestEy);
    const SoldierCell c = world.MapToCell(x0, y0);
    if (IsDefender() && world.Withdrawing()) {
        // A withdrawing defender does not fight: it steps aside inside the town.
        if (!world.InsideTown(OwnCell().x, OwnCell().y))
            return 0;
        const uint8_t away = static_cast<uint8_t>(direction + 128);
        for (const uint8_t d : {away, uint8_t(away - 96), uint8_t(away + 96)}) {
            const SoldierCell n = world.StepCell(c, d);
            if (world.InsideTown(n.x, n.y) && !world.TestCell(n.x, n.y, 2) && IsLegalStep(c.x, c.y, d) &&
                Unsigned(world.PathDistance(n.x, n.y)) <= 32766)
                return StepTowards(c, {d});
        }
        return 0;
    }
    if (bestD <= 1156) {
        m_targetFigure = figure;
        // Bit 7 records that a besieger strikes, so list 2 is stored as 130 and OnActionEnd can
        // tell the sides apart.
        m_targetList = IsDefender() ? code : static_cast<uint8_t>(code + 128);
        m_targetDirection = direction;
        PlayFromList(world, x0, y0, kSoundStrike);
        if (hasObject) {
            static constexpr int32_t kDustDx[8] = {0, 17, 34, 17, 0, -17, -34, -17};
            static constexpr int32_t kDustDy[8] = {-22, -11, 0, 11, 22, 11, 0, -11};
            const int i = direction >> 5;
            world.AddCreature((x0 + kDustDx[i]) * 65536, (y0 + kDustDy[i]) * 65536, kEffectType, kStrikeDust,
                              32);
        }
        return 1;
    }
    return StepTowards(c, {direction, uint8_t(direction + 32), uint8_t(direction - 32)});
}

// The blow lands when the attack animation ends, not when the target is chosen. The action is read
// before the base method runs, which may change it.
void CSchwertkaempfer::OnActionEnd(const CreatureAnimSet& set) {
    if (m_animator.m_action == kAttack) {
        ISoldierWorld& world = World();
        const uint8_t code = m_targetList;
        if (code & 0x80) {
            const int list = code & 0x7F;
            if (list < 4)
                world.StrikeFigure(false, list, m_targetFigure);
        } else if (code <= 4) {
            world.StrikeFigure(true, code, m_targetFigure);
        }
        // Code 5, the ram, falls to the machines' own rule.
    }
    CSoldat::OnActionEnd(set);
}

// Works on local copies of place, direction and frame, and writes them back at the end if
// something changed. Returns false when the siege isn't active or the man is back at his start
// cell.
bool CSchwertkaempfer::GateDutyTick(const CreatureAnimSet& set) {
    ISoldierWorld& world = World();
    if (!world.Active())
        return false;
    const uint8_t gateDirection = world.GateDirection(m_gateSlot);
    int32_t x = m_x;
    int32_t y = m_y;
    uint8_t direction = m_direction;
    uint8_t frame = m_frame;
    // Turns the man home once: his direction then differs from the gate's, so this branch isn't
    // taken again.
    if (world.Ending() && m_targetDirection == gateDirection) {
        m_targetDirection = static_cast<uint8_t>(m_targetDirection + 128);
        frame = m_animator.SetAction(set, kWalk);
        if (frame == kNoPhase)
            frame = m_frame;
        // With both at 0 the first walking tick after the turn counts as arrived and picks the
        // next cell.
        m_stepDone = m_stepTotal = 0;
    } else if (m_animator.m_action == kWalk) {
        const uint8_t stepped = m_animator.Step(set, *this, nullptr);
        if (direction == m_targetDirection) {
            const uint32_t elapsed = std::min<uint32_t>(world.Elapsed(), 500);
            uint32_t used = elapsed;
            bool finished = false;
            if (uint32_t(m_stepDone) + elapsed < m_stepTotal) {
                m_stepDone = static_cast<uint16_t>(m_stepDone + elapsed);
            } else {
                // The step ends exactly on time and the surplus is dropped: at 300 of 400 ms, 150
                // more moves the man by 100.
                used = uint32_t(m_stepTotal - m_stepDone);
                m_stepDone = m_stepTotal;
                finished = true;
            }
            x = static_cast<int32_t>(int64_t(x) + int64_t(used) * m_vx);
            y = static_cast<int32_t>(int64_t(y) + int64_t(used) * m_vy);
            frame = stepped;
            if (finished) {
                const SoldierCell c = world.MapToCell(x >> 16, y >> 16);
                if (!world.Ending() && c == world.GatePostCell(m_gateSlot)) {
                    const uint8_t start = m_animator.SetAction(set, kStand);
                    if (start != kNoPhase)
                        frame = start;
                } else if (world.Ending() && c == world.GateStartCell(m_gateSlot)) {
                    world.ClearCellBits(c.x, c.y, 2);
                    return false;
                } else {
                    const uint8_t heading = m_targetDirection;
                    // WalkToCell is to start from the new place, so the members hold it during the
                    // call. They're put back because BeginMove further down needs the old place.
                    const int32_t keepX = m_x;
                    const int32_t keepY = m_y;
                    m_x = x;
                    m_y = y;
                    WalkToCell(world.StepCell(c, heading), set);
                    m_targetDirection = heading;
                    m_x = keepX;
                    m_y = keepY;
                }
            }
        } else if (stepped != m_frame) {
            TurnToward(&direction, m_targetDirection, static_cast<uint8_t>(set.directionCount));
            frame = stepped;
        }
    }
    if (x != m_x || y != m_y || frame != m_frame || direction != m_direction) {
        DodRect old{};
        // BeginMove sees the old state and EndMove the new one, so place, frame and direction must
        // not be written before the first call.
        BeginMove(set, &old);
        m_x = x;
        m_y = y;
        m_frame = frame;
        m_direction = direction;
        EndMove(set, &old);
        m_fields.x = static_cast<int16_t>(MapX());
        m_fields.y = static_cast<int16_t>(MapY());
    }
    return true;
}
