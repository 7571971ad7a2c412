/*
 * Moves, fights, kills and draws the soldiers of a town siege. PlaceSoldier puts one on its cell,
 * and StepSoldier then runs once a tick until it returns false. A new decision falls due only when
 * m_stepDone equals m_stepTotal: WallStep or ChooseNextCell picks and reserves a cell, or
 * FindTarget and ChooseFightAction start an attack, and MoveAndTurn carries the result out over
 * the following ticks. Occupancy bits mark the cell stood on and the one walked to. Soldiers on
 * the wall also form a chain through their follower fields, whose order numbers tell how far along
 * each should stand.
 */
#include "townview/creatures/Soldat.h"

#include <algorithm>
#include <cstdlib>

#include "common/FrameClock.h"
#include "common/Random.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "townview/Walking.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/CreatureOps.h"

using namespace soldier;

namespace {

bool IsOneOf(uint8_t value, std::initializer_list<uint8_t> list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The result is a divisor in WalkToCell and HeadForCell, so a speed of 0 counts as 1.
uint32_t SpeedOf(const CreatureAnimSet& set) { return std::max<uint32_t>(set.speed, 1); }

// Distance values are compared unsigned: an unreachable cell (-1) is the farthest.
uint32_t Unsigned(int32_t distance) { return static_cast<uint16_t>(distance); }

// A figure list's soldiers and machines are judged by the fields the view keeps of them.
bool Candidate(const SiegeFigureFields* fields) { return fields && fields->mark == 0; }

// A chain of the wall runs at most through every figure the registry can hold.
constexpr size_t kMaxChain = 0x10000;

// The wall lift: a wall soldier is drawn this much higher than its position.
constexpr int32_t kWallLift = 57;
// A wall soldier is linked 11 pixels below its position while its frame is shifted up by 57 + 11,
// which leaves the covered area exactly 57 higher, where DrawSliceOf draws it.
constexpr int32_t kWallLinkDrop = 11;

}  // namespace

// Splits the circle into eight sectors of 45 degrees, 0x00 being up and 0x40 right; 414/1000 is
// about the tangent of 22.5 degrees. For dx 100, ey 30 gives 30000 < 41400 and so 0x40, while ey
// 50 passes both tests and gives 0x60. Two zeros end in 0xE0.
uint8_t SoldierDirectionOf(int32_t dx, int32_t ey) {
    const int64_t ax = std::abs(int64_t(dx));
    const int64_t ay = std::abs(int64_t(ey));
    if (ay * 1000 < ax * 414)
        return dx > 0 ? 0x40 : 0xC0;
    if (ax * 1000 < ay * 414)
        return ey > 0 ? 0x80 : 0x00;
    if (ey > 0)
        return dx > 0 ? 0x60 : 0xA0;
    return dx > 0 ? 0x20 : 0xE0;
}

CSoldat::CSoldat(CCreature& self) : CMover(self) { ResetState(); }

int32_t CSoldat::X() const { return m_self.MapX(); }
int32_t CSoldat::Y() const { return m_self.MapY(); }
uint32_t CSoldat::SelfFigure() const { return m_self.m_id; }

bool CSoldat::HasPhase(const CreatureAnimSet& set, uint8_t phase) const {
    return CCreatureAnimator::FindPhase(set, phase) != kNoPhase;
}

// A cell off the grid counts like ground 24, and Ground is asked only for cells inside.
bool CSoldat::OnGround24OrOff(int32_t x, int32_t y) const {
    const ISoldierWorld& world = World();
    return !world.InGrid(x, y) || world.Ground(x, y) == 24;
}

// When the set lacks the action, the caller's frame stays, so kNoPhase is never handed back as a
// frame number.
uint8_t CSoldat::StartActionOrKeep(const CreatureAnimSet& set, uint8_t action, uint8_t frame) {
    const uint8_t start = m_animator.SetAction(set, action);
    return start == kNoPhase ? frame : start;
}

void CSoldat::ResetState() {
    m_stepDone = m_stepTotal = 0;
    m_fields.mark = 0;
    m_fields.onWall = 0;
    m_wallCount = 0;
    m_wallSide = 0;
    m_nextReserved = 0;
    m_fields.order = 0;
    m_fade = 0;
}

void CSoldat::PlaceSoldier(int32_t x, int32_t y, uint8_t direction, const CreatureAnimSet& set, uint16_t id,
                           uint8_t town, uint8_t bits, bool onWall, uint8_t sideCode) {
    m_self.m_direction = direction;
    m_fields.onWall = onWall ? 1 : 0;
    m_self.m_x = x;
    m_self.m_y = y;
    m_self.m_id = id;
    m_fields.town = town;
    // Equal counters mean "arrived", so the first StepSoldier makes a decision at once.
    m_stepDone = m_stepTotal = 0;
    m_sideCode = sideCode;
    m_self.m_frame = StartActionOrKeep(set, kWalk, 0);
    m_animator.m_nextFrameTime = 0;
    ISoldierWorld& world = World();
    const SoldierCell own = world.MapToCell(X(), Y());
    SetOwnCell(own);
    if (world.HasOccupancyGrid())
        world.SetCellBits(own.x, own.y, bits);
    if (onWall) {
        if (world.Active()) {
            m_wallSide = own.y > world.EntryCell().y ? 1 : 0;
            const bool type38 = world.AttackedGateType() == 38;
            direction = m_wallSide == 0 ? (type38 ? 0xE0 : 0x20) : (type38 ? 0x60 : 0xA0);
        } else {
            m_wallSide = 0;
            direction = static_cast<uint8_t>(0x20 + 0x40 * (g_UiRandom.Next() & 3));
            // Quarter turns until a step is walkable. After four failures the direction has come
            // full circle to the one first drawn.
            for (int i = 0; i < 4 && !world.IsWalkableStep(own, direction); ++i)
                direction = static_cast<uint8_t>(direction + 0x40);
        }
        m_wallCount = 0;
        m_self.m_direction = direction;
        // The newcomer becomes the head of its side's chain and the former head its follower.
        m_fields.follower = world.WallChainHead(m_wallSide);
        world.SetWallChainHead(m_wallSide, SelfFigure());
        m_wallDirection = direction;
        // The head takes place 2. A follower at 2 or less would then stand level with it or before
        // it, so the chain behind is renumbered from 3 to keep the orders rising.
        if (m_fields.order != 2) {
            m_fields.order = 2;
            const SiegeFigureFields* follower = world.Figure(m_fields.follower);
            if (follower && follower->order <= 2)
                RenumberChain(
                    m_fields.follower, 3, [&world](uint32_t f) { return world.Figure(f); }, kMaxChain);
        }
    }
    m_targetDirection = m_self.m_direction;
    m_walk.Init(0, true, false, false);
    m_self.AllocSliceLinks(set);
    // The offsets spread soldiers by up to 3 pixels sideways and 2 up or down in drawing only; the
    // position stays exact. The speed factor is 116 to 140 around a neutral 128, and a larger one
    // makes the soldier slower.
    m_drawDx = static_cast<int16_t>(g_UiRandom.Next() % 7 - 3);
    m_drawDy = static_cast<int16_t>(g_UiRandom.Next() % 5 - 2);
    m_speedFactor = static_cast<uint8_t>(g_UiRandom.Next() % 25 + 116);
    m_fields.x = static_cast<int16_t>(X());
    m_fields.y = static_cast<int16_t>(Y());
    // No BeginMove precedes this and no old rectangle is given, since a new figure has no earlier
    // pose to take away.
    EndMove(set, nullptr);
}

// Returns false when the soldier is to go. The order of the tests matters: a dying or fading
// soldier is dealt with before any siege rule or decision can move it. The new frame is carried in
// f and stored only between BeginMove and EndMove, because BeginMove needs the old one.
bool CSoldat::StepSoldier(const CreatureAnimSet& set, uint8_t bits, uint16_t stop, bool run, uint8_t level) {
    ISoldierWorld& world = World();
    // With level 0 a runner tests cells against its own bits and a walker against 1, at which
    // CanEnterCell also refuses cells holding another figure.
    if (level == 0)
        level = run ? bits : 1;
    const SoldierCell c = world.MapToCell(X(), Y());
    const uint8_t speed = std::max<uint8_t>(m_speedFactor, 1);

    // Timing: the figure's own pace, slower stands, double pace along the wall in battle.
    uint8_t f = m_animator.Step(set, m_self, nullptr);
    const bool wallHurry = m_fields.onWall && world.Active() && !world.Ending();
    // Only a frame change sets a new due time, so the delay is scaled once and not again on later
    // ticks. A delay of 100 becomes 109 at factor 140 and 91 at 116.
    if (f != m_self.m_frame) {
        const uint32_t now = FrameClock::Now();
        uint64_t delay = m_animator.m_nextFrameTime > now ? m_animator.m_nextFrameTime - now : 0;
        delay = (delay * speed + 64) >> 7;
        if (Action() == kStand || Action() == kStandReady)
            delay *= 4;
        if (Action() == kWalk && wallHurry)
            delay /= 2;
        m_animator.m_nextFrameTime = now + static_cast<uint32_t>(std::min<uint64_t>(delay, 0x7FFFFFFF));
    }
    // The elapsed time in the soldier's own units: 20 ms count as 18 at factor 140 and as 22 at
    // 116. Walking and fading both use it.
    uint32_t e = (world.Elapsed() * 128 + speed / 2) / speed;
    if (Action() == kWalk && wallHurry)
        e *= 2;

    // A wall soldier stays while it stands on the wall or near a wall lot of the town's stage.
    if (m_fields.onWall && !IsOnWallCell(true)) {
        // Compared unsigned: a counter driven below 0 counts as far along the wall.
        if (m_wallCount > 40)
            return false;
        if (!world.WallLotNear(c))
            return false;
    }

    // Fade-out after dying.
    if (Action() == kDead) {
        // 0 means the fade has not begun. From 0xFFFF it falls by 16 per time unit, about 4096
        // units in all, and DrawSliceOf thins the figure only in the second half. Comparing before
        // subtracting keeps the value from wrapping or landing on 0, which would start the fade
        // anew.
        if (m_fade == 0) {
            m_fade = 0xFFFF;
        } else if (m_fade <= e * 16) {
            const SoldierCell own = OwnCell();
            world.ClearCellBits(own.x, own.y, bits);
            // While a next cell is reserved, the cell being left still carries the bits too, so
            // both are freed.
            if (m_nextReserved) {
                world.ClearCellBits(c.x, c.y, bits);
                m_nextReserved = 0;
            }
            return false;
        } else {
            m_fade = static_cast<uint16_t>(m_fade - e * 16);
        }
        // The pose is unchanged; the pair of calls is there to have the figure redrawn with its
        // new fade value.
        DodRect old{};
        BeginMove(set, &old);
        EndMove(set, &old);
        return true;
    }

    // Hit: the figure dies.
    if (m_fields.mark) {
        // Only the first tick after the hit starts the dying action and its sound; later ticks
        // just show its frames until the action becomes kDead and the branch above takes over.
        if (Action() != kDie) {
            m_targetDirection = 0xA0;
            const uint8_t start = m_animator.SetAction(set, kDie);
            if (start != kNoPhase) {
                f = start;
                const uint32_t n = world.SoundListSize(kSoundDeath);
                if (n > 0)
                    world.PlaySoundAt(X(), Y(), kSoundDeath + static_cast<uint32_t>(g_UiRandom.Next()) % n);
            } else {
                // A set without a dying phase goes straight to the fade-out.
                m_animator.m_action = kDead;
            }
        }
        DodRect old{};
        BeginMove(set, &old);
        // The dying soldier takes its direction at once instead of turning step by step.
        m_self.m_direction = m_targetDirection;
        m_self.m_frame = f;
        EndMove(set, &old);
        return true;
    }

    // The end of the siege.
    const SoldierCell destination = world.FieldDestination();
    if (!world.Active() && world.Ending() && m_sideCode == 1 && destination == world.FirstGathering() &&
        !m_fields.onWall && !world.InsideTown(c.x, c.y))
        return false;
    // With the siege over, soldiers of side code 1 on the ground inside the town stay as
    // strollers. They give up both cells first, because Wander sets no occupancy bits and finds
    // its way by ProbeAhead and IsCellWalkable.
    if (!world.Active() || (world.Ending() && destination == world.SecondGathering())) {
        if (m_sideCode != 1)
            return false;
        if (world.InsideTown(c.x, c.y) && !m_fields.onWall) {
            const SoldierCell own = OwnCell();
            world.ClearCellBits(c.x, c.y, bits);
            world.ClearCellBits(own.x, own.y, bits);
            return Wander(set, c, f, e);
        }
    }

    if (f != m_self.m_frame)
        f = OnFrameChange(f);

    // Leaving the map.
    if (!IsDefender() && destination == world.FirstGathering() &&
        (c == world.FirstGathering() || c.x < 1 || c.x > world.GridWidth() - 3 || c.y < 4 ||
         c.y > world.GridHeight() - 5)) {
        world.ClearCellBits(c.x, c.y, bits);
        world.LeftMap(GetSoldierKind());
        return false;
    }

    // Arrival on a cell: the next decision.
    if (m_stepDone == m_stepTotal) {
        int32_t band = world.DistanceToTarget();
        // Before the breach the band reaches at most 25 cells from the entry. ChooseNextCell and
        // IsLegalStep read the stored value, so it is refreshed ahead of both.
        if (band > 25 && !world.Breach())
            band = 25;
        m_bandDistance = static_cast<uint16_t>(std::clamp(band, 0, 0xFFFF));
        const uint32_t d = Unsigned(world.PathDistance(c.x, c.y));
        if (!IsDefender() && c == world.SecondGathering() && destination == world.SecondGathering()) {
            world.ClearCellBits(c.x, c.y, bits);
            return false;
        }
        bool started = false;
        bool fight = false;
        uint8_t k = 0;
        // A preparing action such as kReady replaces the step counters after a cell was chosen.
        // When it has ended, the soldier still stands outside its own cell, and the real walk
        // there starts here.
        if (!(c == OwnCell())) {
            WalkToCell(OwnCell(), set);
            started = true;
        } else {
            if (m_fields.onWall) {
                started = WallStep(set, c, bits);
                if (!started)
                    k = FindTarget(true);
            } else {
                // Standing at exactly the path distance `stop` counts as arrived, which makes
                // FindTarget accept a target at any distance.
                k = FindTarget(d == stop);
                if (k != 0)
                    started = k == 2;
                else
                    started = ChooseNextCell(set, c, stop, bits, level);
            }
            if (k == 1 || k == 4) {
                fight = true;
            } else if (!started) {
                // A ground soldier that found neither a target in range nor a way on looks again
                // without the range limit. Wall soldiers already searched that way above.
                if (k == 0 && !m_fields.onWall && !(IsDefender() && world.Withdrawing())) {
                    k = FindTarget(true);
                    fight = k == 1 || k == 4;
                }
                if (!fight)
                    StandStill(set, f);
            }
            if (fight)
                f = ChooseFightAction(set, k == 4);
        }
        if (started) {
            const uint8_t a = Action();
            // Actions that come before walking set the counters to 0 of 1. MoveAndTurn does not
            // advance them then, so the next decision waits until OnActionEnd clears them.
            const auto lower = [&] {
                f = StartActionOrKeep(set, HasPhase(set, 18) ? kLower : kLowerBack, f);
                m_animator.SetNextAction(kHoldFirst12);
                m_stepTotal = 1;
                m_stepDone = 0;
            };
            // The current action decides how the move begins: a runner passes through kReady
            // first, a standing walker goes straight to kWalk, and a soldier in a near action has
            // to play kLeaveNear before it can go.
            if (a == kWalk || IsOneOf(a, {kStand, kHoldIdle, kLowered, kHoldFirst12})) {
                if (run) {
                    f = StartActionOrKeep(set, kReady, f);
                    m_stepTotal = 1;
                    m_stepDone = 0;
                } else if (a != kWalk) {
                    f = StartActionOrKeep(set, kWalk, f);
                }
            } else if (IsOneOf(a, {kRun, kStandReady, kAttack, kAttackB, kReadyHeld, kNearLeft})) {
                if (run) {
                    if (a != kRun)
                        f = StartActionOrKeep(set, kRun, f);
                } else if (HasPhase(set, kMarch)) {
                    f = StartActionOrKeep(set, kMarch, f);
                } else {
                    lower();
                }
            } else if (a == kMarch) {
                if (run)
                    f = StartActionOrKeep(set, kRun, f);
            } else if (IsOneOf(a, {kNearAttack, kNearHeld})) {
                f = StartActionOrKeep(set, kLeaveNear, f);
                m_stepTotal = 1;
                m_stepDone = 0;
            }
            // The old cell is freed only once a walking action plays, so during the preparing
            // actions both cells stay taken. The wall count rises for a step along m_wallDirection
            // and falls for one against it.
            if (m_nextReserved && IsOneOf(Action(), {kWalk, kRun, kMarch})) {
                world.ClearCellBits(c.x, c.y, bits);
                if (m_fields.onWall)
                    m_wallCount =
                        static_cast<uint8_t>(m_wallCount + (m_targetDirection == m_wallDirection ? 1 : -1));
                m_nextReserved = 0;
            }
        }
    }
    return MoveAndTurn(set, f, e);
}

// The counters at 0 of 1 keep the soldier here until its action ends. Actions outside the three
// lists run on unchanged.
void CSoldat::StandStill(const CreatureAnimSet& set, uint8_t& f) {
    m_stepTotal = 1;
    m_stepDone = 0;
    const uint8_t a = Action();
    if (IsOneOf(a, {kWalk, kStand, kHoldIdle, kLowered, kHoldFirst12})) {
        if (a != kStand)
            f = StartActionOrKeep(set, kStand, f);
    } else if (IsOneOf(a, {kRun, kStandReady, kAttack, kMarch, kAttackB, kReadyHeld, kNearLeft})) {
        if (HasPhase(set, kStandReady)) {
            if (a != kStandReady)
                f = StartActionOrKeep(set, kStandReady, f);
        } else {
            f = StartActionOrKeep(set, HasPhase(set, 18) ? kLower : kLowerBack, f);
            m_animator.SetNextAction(kHoldFirst12);
        }
    } else if (IsOneOf(a, {kNearAttack, kNearHeld})) {
        f = StartActionOrKeep(set, kLeaveNear, f);
    }
}

bool CSoldat::MoveAndTurn(const CreatureAnimSet& set, uint8_t f, uint32_t e) {
    const bool faces = m_self.m_direction == m_targetDirection;
    int32_t nx = m_self.m_x;
    int32_t ny = m_self.m_y;
    const uint8_t a = Action();
    // The soldier moves only after it has turned fully to its target direction. The time is capped
    // at what is left of the step, so it cannot overshoot, and running uses it up twice as fast.
    if (faces && IsOneOf(a, {kWalk, kRun, kMarch})) {
        const uint32_t t = std::min<uint32_t>(a == kRun ? 2 * e : e, uint32_t(m_stepTotal - m_stepDone));
        m_stepDone = static_cast<uint16_t>(m_stepDone + t);
        nx = static_cast<int32_t>(static_cast<int64_t>(nx) + int64_t(t) * m_vx);
        ny = static_cast<int32_t>(static_cast<int64_t>(ny) + int64_t(t) * m_vy);
    }
    // Movement within the same pixel is stored without relinking or redrawing, yet the fraction is
    // kept so that slow steps add up.
    if ((nx >> 16) == (m_self.m_x >> 16) && (ny >> 16) == (m_self.m_y >> 16) && f == m_self.m_frame) {
        m_self.m_x = nx;
        m_self.m_y = ny;
        return true;
    }
    DodRect old{};
    BeginMove(set, &old);
    m_self.m_x = nx;
    m_self.m_y = ny;
    // Turning goes on by one TurnToward per new frame, and it pauses while kReadyNear or
    // kLeaveNear plays.
    if (!faces && f != m_self.m_frame && a != kReadyNear && a != kLeaveNear)
        TurnToward(&m_self.m_direction, m_targetDirection, static_cast<uint8_t>(set.directionCount));
    m_self.m_frame = f;
    EndMove(set, &old);
    // FindTarget of other soldiers measures distances from these copies, so they follow the
    // position.
    m_fields.x = static_cast<int16_t>(X());
    m_fields.y = static_cast<int16_t>(Y());
    return true;
}

// Lets a soldier stroll through the town after the siege: on arrival it goes straight on or picks
// a new direction, otherwise it walks or turns. In the code shown it returns true throughout.
bool CSoldat::Wander(const CreatureAnimSet& set, SoldierCell c, uint8_t f, uint32_t e) {
    ISoldierWorld& world = World();
    const bool faces = m_self.m_direction == m_targetDirection;
    if (faces && m_stepDone >= m_stepTotal) {
        // HeadForCell adds to m_stepTotal instead of restarting it, so the total grows over a
        // straight run. At a set speed of 100 a cell takes 2581 units; after four cells the total
        // is 10324, past 8000, and a new direction is chosen.
        if (world.ProbeAhead(X(), Y(), m_self.m_direction, m_self.m_id) && m_stepTotal < 8000) {
            const SoldierCell n = world.StepCell(c, m_self.m_direction);
            if (world.InGrid(n.x, n.y)) {
                HeadForCell(n, set);
                SetOwnCell(n);
            }
        } else {
            m_targetDirection = m_self.m_direction;
            uint8_t direction = m_targetDirection;
            if (world.ChooseWalkDirection(c, direction, m_self.m_id)) {
                m_targetDirection = direction;
                m_stepDone = m_stepTotal = 0;
            }
        }
        m_animator.SetNextAction(kWalk);
    } else if (faces) {
        const uint8_t a = Action();
        int32_t nx = m_self.m_x;
        int32_t ny = m_self.m_y;
        uint32_t t = 0;
        if (IsOneOf(a, {kWalk, kDoubleRateAction, kRun})) {
            t = std::min<uint32_t>(a == kWalk ? e : 2 * e, uint32_t(m_stepTotal - m_stepDone));
            nx = static_cast<int32_t>(static_cast<int64_t>(nx) + int64_t(t) * m_vx);
            ny = static_cast<int32_t>(static_cast<int64_t>(ny) + int64_t(t) * m_vy);
        }
        const SoldierCell n = world.MapToCell(nx >> 16, ny >> 16);
        // The cell ahead has become unwalkable: the soldier keeps its position for this tick,
        // turns round and heads back to the centre of the cell it is in.
        if (!(n == c) && !world.IsCellWalkable(n.x, n.y, m_self.m_id)) {
            m_targetDirection = static_cast<uint8_t>(m_targetDirection + 0x80);
            HeadForCell(c, set);
            SetOwnCell(c);
        } else {
            m_stepDone = static_cast<uint16_t>(m_stepDone + t);
            if (nx != m_self.m_x || ny != m_self.m_y || f != m_self.m_frame) {
                DodRect old{};
                BeginMove(set, &old);
                m_self.m_x = nx;
                m_self.m_y = ny;
                m_self.m_frame = f;
                EndMove(set, &old);
            }
        }
    } else {
        if (f != m_self.m_frame) {
            DodRect old{};
            BeginMove(set, &old);
            TurnToward(&m_self.m_direction, m_targetDirection, static_cast<uint8_t>(set.directionCount));
            m_self.m_frame = f;
            EndMove(set, &old);
        }
        m_animator.SetNextAction(kWalk);
    }
    m_fields.x = static_cast<int16_t>(X());
    m_fields.y = static_cast<int16_t>(Y());
    return true;
}

// Reserves and starts for the neighbour with the smallest path distance not below `stop`, or, for
// a defender withdrawing inside the town, the largest. Returns false and keeps the direction when
// no step is worth taking.
bool CSoldat::ChooseNextCell(const CreatureAnimSet& set, SoldierCell c, uint16_t stop, uint8_t bits,
                             uint8_t level) {
    ISoldierWorld& world = World();
    const int32_t raw = world.PathDistance(c.x, c.y);
    if (raw == -1)
        return false;
    uint32_t d0 = Unsigned(raw);
    const int32_t entry = world.DistanceFromEntry(c.x, c.y);
    const int32_t band = m_bandDistance;
    const bool breach = world.Breach();
    bool zone = false;
    // Soldiers on ground 24 near the entry are drawn off it by raising their own distance by 2 and
    // that of such neighbours by 1. With 30 everywhere, the own cell counts 32, a neighbour on
    // ground 24 counts 31 and another 30, so the last one wins.
    if (entry <= band + 2 && OnGround24OrOff(c.x, c.y) && !breach && m_sideCode == 0) {
        d0 += 2;
        zone = true;
    } else if (breach && !IsDefender() && band < entry && entry < band + 10) {
        zone = true;
        if (OnGround24OrOff(c.x, c.y))
            d0 += 2;
    }
    const bool withdrawing = world.Withdrawing() && IsDefender() && world.InsideTown(c.x, c.y);
    // An unreachable neighbour reads as 65535. It cannot beat the start value when approaching,
    // and when withdrawing the limit of 0x7FFF below rejects it.
    uint32_t best = withdrawing ? 0 : 0xFFFF;
    bool found = false;
    uint8_t bestDirection = m_self.m_direction;
    SoldierCell bestCell;
    // Straight ahead comes first, then wider turns to both sides. As only a strictly better cell
    // replaces the best, the smallest turn wins among equals.
    for (int k = 0; k <= 128; k += 32) {
        for (int sign = -1; sign <= 1; sign += 2) {
            const uint8_t direction = static_cast<uint8_t>(m_self.m_direction + sign * k);
            const SoldierCell n = world.StepCell(c, direction);
            uint32_t dn = Unsigned(world.PathDistance(n.x, n.y));
            if (zone && OnGround24OrOff(n.x, n.y))
                dn += 1;
            bool better = false;
            if (withdrawing) {
                better = dn > best && world.InsideTown(n.x, n.y) && CanEnterCell(n.x, n.y, level);
            } else {
                better = dn < best && dn >= stop &&
                         !(world.DistanceFromEntry(n.x, n.y) <= band && OnGround24OrOff(n.x, n.y) &&
                           !breach && m_sideCode != 1) &&
                         CanEnterCell(n.x, n.y, level);
            }
            if (better) {
                best = dn;
                bestDirection = direction;
                bestCell = n;
                found = true;
            }
        }
    }
    // The turn is folded into 0 to 128: from 0x20 to 0xE0 the difference of 192 becomes 64, a
    // quarter turn.
    uint8_t turn = static_cast<uint8_t>(bestDirection - m_self.m_direction);
    if (turn > 128)
        turn = static_cast<uint8_t>(256 - turn);
    bool take = false;
    if (found) {
        if (withdrawing)
            take = d0 < best && best < 0x7FFF;
        else
            take = best < d0;
        // A step that brings no gain is still taken for a turn of at most 90 degrees and at least
        // 2 above `stop`, which lets soldiers move sideways round an obstacle.
        if (!take && best == d0 && turn <= 64 && best >= uint32_t(stop) + 2)
            take = true;
    }
    if (!take) {
        m_targetDirection = m_self.m_direction;
        return false;
    }
    m_targetDirection = bestDirection;
    // The new cell is reserved before the old one is given up; StepSoldier frees that one when the
    // walk begins.
    world.SetCellBits(bestCell.x, bestCell.y, bits);
    m_nextReserved = 1;
    WalkToCell(bestCell, set);
    return true;
}

// Sets up a complete step: duration, 16.16 velocity per time unit, direction and own cell. At
// speed 100 it lasts 2404 units, or 3400 when the soldier is already within a pixel of the point.
// The duration is kept between 1 and 65535 because it divides and must fit m_stepTotal. The
// direction comes from the signs of the velocity alone.
void CSoldat::WalkToCell(SoldierCell cell, const CreatureAnimSet& set) {
    int32_t px = 0;
    int32_t py = 0;
    World().CellToMap(cell.x, cell.y, px, py);
    const uint32_t speed = SpeedOf(set);
    const int32_t dx = px - X();
    const int32_t dy = py - Y();
    const bool there = std::abs(dx) <= 1 && std::abs(dy) <= 1;
    const uint32_t duration = std::clamp<uint32_t>((there ? 340000u : 240416u) / speed, 1, 0xFFFF);
    m_stepDone = 0;
    m_stepTotal = static_cast<uint16_t>(duration);
    m_vx = static_cast<int32_t>((int64_t(dx) * 65536) / int64_t(duration));
    m_vy = static_cast<int32_t>((int64_t(dy) * 65536) / int64_t(duration));
    if (m_vx > 0)
        m_targetDirection = m_vy > 0 ? 0x60 : m_vy < 0 ? 0x20 : 0x40;
    else if (m_vx < 0)
        m_targetDirection = m_vy > 0 ? 0xA0 : m_vy < 0 ? 0xE0 : 0xC0;
    else
        m_targetDirection = m_vy > 0 ? 0x80 : 0x00;
    SetOwnCell(cell);
}

// Unlike WalkToCell this lengthens the running step and leaves direction and own cell to the
// caller, which Wander sets itself.
void CSoldat::HeadForCell(SoldierCell cell, const CreatureAnimSet& set) {
    int32_t px = 0;
    int32_t py = 0;
    World().CellToMap(cell.x, cell.y, px, py);
    const uint32_t duration = std::max<uint32_t>(258160u / SpeedOf(set), 1);
    m_stepTotal = static_cast<uint16_t>(std::min<uint32_t>(m_stepTotal + duration, 0xFFFF));
    m_vx = static_cast<int32_t>(static_cast<double>(px - X()) / duration * 65536.0);
    m_vy = static_cast<int32_t>(static_cast<double>(py - Y()) / duration * 65536.0);
}

// Compares the steps taken along the wall (w) with the place the soldier should hold (o): it goes
// on while o is larger, goes back while it is smaller and stays when they are equal. False means
// no step; true means the next cell is reserved and the walk set up.
bool CSoldat::WallStep(const CreatureAnimSet& set, SoldierCell c, uint8_t bits) {
    ISoldierWorld& world = World();
    const auto fields = [&world](uint32_t f) { return world.Figure(f); };
    if (world.Active() && !world.Ending()) {
        const uint8_t w = m_wallCount;
        uint8_t o = m_fields.order;
        // A soldier whose wall side is blocked moves its place one further, and during a
        // withdrawal it does so at every decision. At w = 4 it gets order 5, and a follower at 5
        // or less has the chain behind renumbered from 6.
        if ((!IsOnWallCell(false) && o <= w && w < 11) || world.Withdrawing()) {
            const uint8_t renumbered = static_cast<uint8_t>(w + 1);
            const bool changed = renumbered != o;
            o = renumbered;
            m_fields.order = o;
            const SiegeFigureFields* follower = world.Figure(m_fields.follower);
            if (changed && follower && follower->order <= o)
                RenumberChain(m_fields.follower, static_cast<uint8_t>(w + 2), fields, kMaxChain);
        } else if (o == w && w > 9) {
            m_fields.order = --o;
        }
        // Going back stops at a count of 3. Straight back is tried first, then the two quarter
        // turns from it.
        if (o < w) {
            if (w <= 3)
                return false;
            const uint8_t b = static_cast<uint8_t>(m_wallDirection + 128);
            bool found = false;
            uint8_t m = b;
            for (const uint8_t d : {b, uint8_t(b + 64), uint8_t(b - 64)})
                if (world.IsWalkableStep(c, d)) {
                    m = d;
                    found = true;
                    break;
                }
            if (!found)
                return false;
            const SoldierCell n = world.StepCell(c, m);
            if (world.TestCell(n.x, n.y, bits))
                return false;
            m_targetDirection = m;
            // The wall direction stays opposite to the step, which is how StepSoldier knows to
            // count it down.
            m_wallDirection = static_cast<uint8_t>(m + 128);
        } else if (o == w) {
            return false;
        } else {
            // The follower already stands on the next place, so this soldier waits.
            CSoldat* follower = world.Soldier(m_fields.follower);
            if (follower && follower->m_wallCount == w + 1)
                return false;
            // The follower is meant for the place this soldier needs. At w = 4 it is moved from 5
            // to 6 and those behind it to 7 onwards; this soldier waits for a later decision.
            if (follower && follower->m_fields.order == w + 1) {
                follower->m_fields.order = static_cast<uint8_t>(w + 2);
                const SiegeFigureFields* next = world.Figure(follower->m_fields.follower);
                if (next && next->order <= w + 2)
                    RenumberChain(follower->m_fields.follower, static_cast<uint8_t>(w + 3), fields,
                                  kMaxChain);
                return false;
            }
            bool found = false;
            for (const uint8_t d :
                 {m_wallDirection, uint8_t(m_wallDirection + 64), uint8_t(m_wallDirection - 64)})
                if (world.IsWalkableStep(c, d)) {
                    m_targetDirection = m_wallDirection = d;
                    found = true;
                    break;
                }
            if (!found)
                return false;
        }
    } else {
        // Without a battle the soldier patrols. Setting 0x20 forces a diagonal (0x40 becomes
        // 0x60), one decision in 32 turns it round, and at a corner a quarter turn moves the wall
        // direction along with it, so the count keeps its sense.
        m_targetDirection |= 0x20;
        if ((g_UiRandom.Next() & 31) == 0)
            m_targetDirection = static_cast<uint8_t>(m_targetDirection - 128);
        if (!world.IsWalkableStep(c, m_targetDirection)) {
            if (world.IsWalkableStep(c, uint8_t(m_targetDirection + 64))) {
                m_targetDirection = static_cast<uint8_t>(m_targetDirection + 64);
                m_wallDirection = static_cast<uint8_t>(m_wallDirection + 64);
            } else if (world.IsWalkableStep(c, uint8_t(m_targetDirection - 64))) {
                m_targetDirection = static_cast<uint8_t>(m_targetDirection - 64);
                m_wallDirection = static_cast<uint8_t>(m_wallDirection - 64);
            } else {
                m_targetDirection = static_cast<uint8_t>(m_targetDirection - 128);
            }
        }
    }
    m_nextReserved = 1;
    const SoldierCell n = world.StepCell(c, m_targetDirection);
    WalkToCell(n, set);
    world.SetCellBits(n.x, n.y, bits);
    return true;
}

// Returns 0 for no target, 1 for an attack from afar or from the wall, 4 for a near one, and 3 for
// a target to wait for. A result other than 0 also turns the soldier towards the target. Distances
// are squares, with y stretched by 34/22 so that 22 pixels down weigh as much as 34 across.
uint8_t CSoldat::FindTarget(bool arrived) {
    ISoldierWorld& world = World();
    if (world.Ending() || (IsDefender() && world.Withdrawing()))
        return 0;
    const int32_t x = X();
    const int32_t y = Y();
    int64_t bestD = -1;
    int32_t bestDx = 0;
    int32_t bestEy = 0;
    uint32_t figure = 0;
    uint8_t code = 0;
    bool pointTarget = false;
    int32_t pointX = 0;
    int32_t pointY = 0;
    // The nearest unhit figure of some lists by the figure measure.
    const auto scanFigures = [&](bool besiegerLists, std::initializer_list<int> lists) {
        // bestD is shared by the scans, so a true result means that something has been found so
        // far. Ties go to the earlier figure.
        for (const int list : lists) {
            const std::vector<uint32_t>* members = world.List(besiegerLists, list);
            if (!members)
                continue;
            for (const uint32_t member : *members) {
                const SiegeFigureFields* fields = world.Figure(member);
                if (!Candidate(fields) || member == SelfFigure())
                    continue;
                const int32_t dx = fields->x - x;
                const int32_t ey = (fields->y - y) * 34 / 22;
                const int64_t d = int64_t(dx) * dx + int64_t(ey) * ey;
                if (bestD < 0 || d < bestD) {
                    bestD = d;
                    bestDx = dx;
                    bestEy = ey;
                    figure = member;
                    code = static_cast<uint8_t>(list);
                }
            }
        }
        return bestD >= 0;
    };
    // The point measure to a map point; the target point is the measured point.
    const auto measurePoint = [&](int32_t px, int32_t py) {
        // Aims at the near edge of the target instead of its point: 17 pixels in and 17 up when it
        // lies more to the side, 22 up when it lies more than 11 below. An offset of 100, 40
        // becomes 83, 23; the stretched 35 gives 6889 + 1225 = 8114.
        int32_t dx = px - x;
        int32_t dy = py - y;
        if (std::abs(dy) < std::abs(dx)) {
            dx += dx > 0 ? -17 : 17;
            dy -= 17;
        } else if (dy > 11) {
            dy -= 22;
        }
        const int32_t ey = dy * 34 / 22;
        pointX = x + dx;
        pointY = y + ey * 22 / 34;
        bestDx = dx;
        bestEy = ey;
        return int64_t(dx) * dx + int64_t(ey) * ey;
    };
    if (IsDefender()) {
        // The lists are tried in ranks: a distant figure of lists 1 to 3 is preferred to a close
        // one of list 0, and machines are considered only when both scans found nobody.
        if (!scanFigures(true, {1, 2, 3}) && !scanFigures(true, {0})) {
            // The machines by the point measure; the direction still from the plain distance.
            if (const std::vector<uint32_t>* machines = world.List(true, 4))
                for (const uint32_t machine : *machines) {
                    const SiegeFigureFields* fields = world.Figure(machine);
                    if (!Candidate(fields))
                        continue;
                    // measurePoint overwrites the point and the direction values, so the best ones
                    // so far are saved and put back when this machine is not nearer.
                    const int32_t sx = pointX;
                    const int32_t sy = pointY;
                    const int32_t sdx = bestDx;
                    const int32_t sey = bestEy;
                    const int64_t d = measurePoint(fields->x, fields->y);
                    if (bestD < 0 || d < bestD) {
                        bestD = d;
                        figure = machine;
                        code = 4;
                        pointTarget = true;
                        bestDx = fields->x - x;
                        bestEy = (fields->y - y) * 34 / 22;
                    } else {
                        pointX = sx, pointY = sy, bestDx = sdx, bestEy = sey;
                    }
                }
            if (bestD < 0)
                return 0;
        }
    } else {
        if (world.WithdrawalCounting())
            return 0;
        SoldierCell cell;
        // Attackers go for the target object first, then for soldiers, where list 0 counts only
        // after the breach, and last for the building. A map point has no figure, so the soldier's
        // own number stands in for it.
        if (world.TargetObjectCell(cell)) {
            int32_t px = 0;
            int32_t py = 0;
            world.CellToMap(cell.x, cell.y, px, py);
            py -= 22;
            bestDx = px - x;
            bestEy = (py - y) * 34 / 22;
            bestD = int64_t(bestDx) * bestDx + int64_t(bestEy) * bestEy;
            code = 4;
            figure = SelfFigure();
            pointTarget = true;
            pointX = px;
            pointY = py;
        } else if (!scanFigures(false, {1, 2, 3}) && !(world.Breach() && scanFigures(false, {0}))) {
            if (!world.TargetBuildingCell(cell))
                return 0;
            int32_t px = 0;
            int32_t py = 0;
            world.CellToMap(cell.x, cell.y, px, py);
            bestD = measurePoint(px, py);
            code = 4;
            figure = SelfFigure();
            pointTarget = true;
        }
    }
    if (!pointTarget) {
        const SiegeFigureFields* fields = world.Figure(figure);
        m_targetX = fields ? fields->x : static_cast<int16_t>(x);
        m_targetY = fields ? fields->y : static_cast<int16_t>(y);
    } else {
        m_targetX = static_cast<int16_t>(pointX);
        m_targetY = static_cast<int16_t>(pointY);
    }
    // The limits are squares of about 278, 350 and 302 pixels. Since an unarrived soldier is held
    // below 278, it gets 4 unless it stands on the wall; the longer ranges matter only with
    // `arrived`.
    if (bestD >= 77215 && !arrived)
        return 0;
    const uint8_t direction = SoldierDirectionOf(bestDx, bestEy);
    m_targetDirection = direction;
    // While the march countdown runs, a target beyond 350 pixels only turns the soldier; the
    // target figure and list keep their old values.
    if (bestD > 122500 && world.MarchCountdown() != 0)
        return 3;
    m_targetFigure = figure;
    // The added 128 marks a target chosen by an attacker: list 2 is stored as 130.
    m_targetList = IsDefender() ? code : static_cast<uint8_t>(code + 128);
    return bestD > 91153 || m_fields.onWall ? 1 : 4;
}

// An attack builds up over several decisions: from walking or standing first kReady, then the
// attack itself or, when near, kReadyNear. A set with kAttackB alternates it with kAttack. In
// other actions the current frame is returned unchanged.
uint8_t CSoldat::ChooseFightAction(const CreatureAnimSet& set, bool near) {
    m_stepDone = 0;
    m_stepTotal = 1;
    const uint8_t a = Action();
    const uint8_t frame = m_self.m_frame;
    if (IsOneOf(a, {kWalk, kStand, kLowered, kHoldFirst12}))
        return StartActionOrKeep(set, kReady, frame);
    if (IsOneOf(a, {kRun, kStandReady, kAttack, kMarch, kAttackB, kReadyHeld, kNearLeft})) {
        if (near && HasPhase(set, 14))
            return StartActionOrKeep(set, kReadyNear, frame);
        if (a == kAttack && HasPhase(set, kAttackB))
            return StartActionOrKeep(set, kAttackB, frame);
        return StartActionOrKeep(set, kAttack, frame);
    }
    if (IsOneOf(a, {kNearAttack, kNearHeld}))
        return StartActionOrKeep(set, kNearAttack, frame);
    return frame;
}

// From level 2 up only the occupancy bits count. Below that another figure in the cell blocks it
// too, a question asked only for cells inside the grid.
bool CSoldat::CanEnterCell(int32_t x, int32_t y, uint8_t level) {
    const ISoldierWorld& world = World();
    if (world.TestCell(x, y, level))
        return false;
    if (level >= 2 || !world.InGrid(x, y))
        return true;
    return !world.CellHoldsOtherFigure(x, y, m_self.m_id);
}

bool CSoldat::IsLegalStep(int32_t x, int32_t y, uint8_t direction) {
    const ISoldierWorld& world = World();
    const SoldierCell n = world.StepCell({x, y}, direction);
    if (!world.InGrid(n.x, n.y))
        return false;
    const uint16_t ground = world.Ground(n.x, n.y);
    const uint16_t object = world.Object(n.x, n.y);
    // Object 47 is passed only on ground 16, 23, 24 or 25, while 0, 48 and 49 leave the decision
    // to the ground tests below.
    if (object == 47) {
        if (ground != 16 && ground != 23 && ground != 24 && ground != 25)
            return false;
    } else if (object != 0 && object != 48 && object != 49) {
        return false;
    }
    if (ground == 16 || ground == 23 || ground == 25 || ground == 40)
        return true;
    if (ground != 24)
        return false;
    // Ground 24 has limits for attackers only. Before the breach it is closed within the band, and
    // after it to those standing just beyond: with a band of 25, at distances 26 to 34.
    const int32_t band = m_bandDistance;
    if (!IsDefender()) {
        if (world.DistanceFromEntry(n.x, n.y) <= band && !world.Breach() && !world.Ending())
            return false;
        const int32_t entry = world.DistanceFromEntry(x, y);
        if (world.Breach() && band < entry && entry < band + 10)
            return false;
    }
    return true;
}

// For a ground soldier this is true apart from the view test. On the wall it looks at two cells
// beside the soldier, on the side given by the wall direction, and needs both of them clear.
bool CSoldat::IsOnWallCell(bool screenCheck) {
    const ISoldierWorld& world = World();
    const int32_t x = X();
    const int32_t y = Y();
    if (screenCheck) {
        int32_t ox = 0;
        int32_t oy = 0;
        int32_t width = 0;
        int32_t height = 0;
        world.ViewRect(ox, oy, width, height);
        if (x + 50 < ox || y + 100 < oy || x > ox + width + 50 || y > oy + height + 100)
            return false;
    }
    if (!m_fields.onWall)
        return true;
    SoldierCell p;
    uint8_t neighbour = 0;
    if (m_wallDirection == 0x20 || m_wallDirection == 0xA0) {
        p = world.MapToCell(x + 9, y - 7);
        neighbour = 0xA0;
    } else {
        p = world.MapToCell(x - 9, y - 7);
        neighbour = 0x60;
    }
    const SoldierCell q = world.StepCell(p, neighbour);
    return IsWallSideCellClear(p.x, p.y) && IsWallSideCellClear(q.x, q.y);
}

// Off the grid counts as not clear. Object 47 blocks only on the four listed grounds, and objects
// other than 41 and 47 do not block at all.
bool CSoldat::IsWallSideCellClear(int32_t x, int32_t y) {
    const ISoldierWorld& world = World();
    if (!world.InGrid(x, y))
        return false;
    const uint16_t object = world.Object(x, y);
    if (object == 0)
        return true;
    if (object == 41)
        return false;
    const uint16_t ground = world.Ground(x, y);
    return !(object == 47 && (ground == 16 || ground == 23 || ground == 24 || ground == 25));
}

// Walking actions repeat within one step, so their end leaves the counters alone. The end of
// another action sets 0 of 0, which makes a decision due, except that kReady leaves 0 of 1 and the
// action after it has to end first.
void CSoldat::OnActionEnd(const CreatureAnimSet&) {
    const uint8_t a = Action();
    if (a != kWalk && a != kRun && a != kMarch) {
        m_stepDone = 0;
        m_stepTotal = a == kReady ? 1 : 0;
    }
}

// --- drawing ---

namespace {

// Shifts a frame record (of the shared set) for the time of a move and puts it back after.
class FrameShift {
public:
    // The frame record belongs to a set that other figures use too, so the shift must last no
    // longer than the enclosing block. A null frame is accepted and does nothing.
    FrameShift(const CreatureFrame* frame, int32_t dx, int32_t dy)
        : m_frame(const_cast<CreatureFrame*>(frame)) {
        if (m_frame) {
            m_dx = m_frame->dx;
            m_dy = m_frame->dy;
            m_frame->dx = static_cast<int16_t>(m_frame->dx + dx);
            m_frame->dy = static_cast<int16_t>(m_frame->dy + dy);
        }
    }
    ~FrameShift() {
        if (m_frame) {
            m_frame->dx = m_dx;
            m_frame->dy = m_dy;
        }
    }
    FrameShift(const FrameShift&) = delete;
    FrameShift& operator=(const FrameShift&) = delete;

private:
    CreatureFrame* m_frame;
    int16_t m_dx = 0;
    int16_t m_dy = 0;
};

}  // namespace

// To be called while the figure still has its old pose; the caller then changes the pose and calls
// EndMove. The shifts make the area used here match what DrawSliceOf and DrawShadowOf really
// cover.
void CSoldat::BeginMove(const CreatureAnimSet& set, DodRect* rect) {
    if (m_fields.onWall) {
        FrameShift frame(set.Frame(m_self.m_direction, m_self.m_frame), 0, -(kWallLift + kWallLinkDrop));
        m_self.m_y += kWallLinkDrop << 16;
        CreatureBeginMove(m_self, set, rect);
        m_self.m_y -= kWallLinkDrop << 16;
        return;
    }
    FrameShift frame(set.Frame(m_self.m_direction, m_self.m_frame), m_drawDx, m_drawDy);
    FrameShift shadow(set.Shadow(m_self.m_direction, m_self.m_frame), m_drawDx, m_drawDy);
    CreatureBeginMove(m_self, set, rect);
}

// Applies the same shifts as BeginMove to the new pose. The two must stay alike, since what is
// linked here is taken out there on the next change.
void CSoldat::EndMove(const CreatureAnimSet& set, const DodRect* rect) {
    if (m_fields.onWall) {
        FrameShift frame(set.Frame(m_self.m_direction, m_self.m_frame), 0, -(kWallLift + kWallLinkDrop));
        m_self.m_y += kWallLinkDrop << 16;
        CreatureEndMove(m_self, set, rect);
        m_self.m_y -= kWallLinkDrop << 16;
        return;
    }
    FrameShift frame(set.Frame(m_self.m_direction, m_self.m_frame), m_drawDx, m_drawDy);
    FrameShift shadow(set.Shadow(m_self.m_direction, m_self.m_frame), m_drawDx, m_drawDy);
    CreatureEndMove(m_self, set, rect);
}

void CSoldat::DrawShadowOf(uint8_t slice, const CreatureAnimSet& set) {
    if (!m_fields.onWall) {
        const int32_t x = m_self.m_x;
        const int32_t y = m_self.m_y;
        // Here the position is shifted instead of the frame and put back right after drawing.
        // Multiplying by 65536 also works for the negative offsets.
        m_self.m_x += m_drawDx * 65536;
        m_self.m_y += m_drawDy * 65536;
        CreatureDrawShadowOnce(m_self, set);
        m_self.m_x = x;
        m_self.m_y = y;
    } else {
        CreatureDrawShadowOnce(m_self, set);
    }
    CreatureDrawNextShadow(m_self, slice);
}

void CSoldat::DrawSliceOf(uint8_t slice, const CreatureAnimSet& set) {
    // A wall soldier whose side cells are blocked is not drawn, but the next slice still gets its
    // turn.
    if (IsOnWallCell(false)) {
        const bool fading = m_fade >= 1 && m_fade <= 0x7FFF;
        // The lower half of the fade gives the alpha: 0x7FFF >> 7 is 255 and 0x4000 >> 7 is 128.
        // At 0 or from 0x8000 up the figure is drawn opaque.
        if (fading)
            dod_SetConstantColor(((uint32_t(m_fade) >> 7) << 24) | 0xFFFFFFu);
        const int32_t x = m_self.m_x;
        const int32_t y = m_self.m_y;
        if (m_fields.onWall) {
            m_self.m_y -= kWallLift * 65536;
        } else {
            m_self.m_x += m_drawDx * 65536;
            m_self.m_y += m_drawDy * 65536;
        }
        CreatureDrawOwnSlice(m_self, set, slice);
        m_self.m_x = x;
        m_self.m_y = y;
        if (m_fade < 0x8000)
            dod_SetConstantColor(0xFFFFFFFFu);
    }
    CreatureDrawNextSlice(m_self, slice);
}
