/*
 * Moves a town figure in one of three ways: arriving along an approach path, walking through along
 * a side path, or wandering from cell to cell. Tick calls WalkStep, which follows path nodes or
 * hands over to Wander; an arriving figure that finishes turns into a wanderer. Everywhere
 * m_targetDirection and the velocity are set first, and the figure moves only once m_direction has
 * caught up with it. StorePose writes the result and has the old and new place redrawn. LeaveTown
 * sends a through walker back along the approach path of the same number.
 */
#include "townview/creatures/Buerger.h"

#include <algorithm>

#include "common/FrameClock.h"
#include "common/IsoGeometry.h"
#include "common/Random.h"
#include "townview/LightningView.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/CreatureOps.h"
#include "townview/creatures/CreatureRegistry.h"

namespace {

// How far a through walker may stand from its gate node to join the path (pixels).
constexpr int32_t kJoinAcross = 170;
constexpr int32_t kJoinUpDown = 110;
// Counted in diagonal cell steps, not pixels.
constexpr int kJoinSteps = 10;
// The margin round the view within which an unplaced through walker does not appear.
constexpr int32_t kAppearMargin = 50;
// A wanderer walks one way at most this long before it chooses anew (ms).
constexpr uint16_t kLongestWalk = 8000;
// Citizens turn in eighths.
constexpr uint8_t kWalkDirections = 8;
constexpr uint8_t kActionWalk = 2;
constexpr uint8_t kActionRun = 6;
constexpr uint8_t kActionWait = 131;
constexpr uint8_t kActionLookAround = 132;
constexpr uint8_t kActionIdle = 5;

// Without a registry no time passes, so figures stand still.
uint32_t Elapsed() {
    const CCreatureRegistry* registry = CreatureRegistryOfView();
    return registry ? registry->GetElapsed() : 0;
}

// Rounds down for negative values too, and returns 64 bits so that comparisons and differences
// can't overflow.
int64_t Whole(int32_t fixed) { return fixed >> 16; }

// Shifts as unsigned so that negative coordinates survive.
int32_t Fixed(int32_t whole) { return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16); }

// The cell of a map point.
std::pair<uint32_t, uint32_t> CellOf(const CLightningView& view, int32_t x, int32_t y) {
    uint32_t column = 0;
    uint32_t row = 0;
    view.MapToCell(x, y, &column, &row);
    return {column, row};
}

}  // namespace

// Null for a figure of another kind as well as for null.
CBuerger* AsBuerger(CCreature* figure) { return dynamic_cast<CBuerger*>(figure); }

// An unchanged pose returns early and causes no redraw. CreatureBeginMove has to run before the
// fields change, because it records the area of the old pose that CreatureEndMove needs.
void CBuerger::StorePose(const CreatureAnimSet& set, int32_t x, int32_t y, uint8_t direction, uint8_t frame) {
    if (x == m_self.m_x && y == m_self.m_y && direction == m_self.m_direction && frame == m_self.m_frame)
        return;
    DodRect old{};
    CreatureBeginMove(m_self, set, &old);
    m_self.m_x = x;
    m_self.m_y = y;
    m_self.m_direction = direction;
    m_self.m_frame = frame;
    CreatureEndMove(m_self, set, &old);
}

// Sets direction and velocity but doesn't move or turn the figure; WalkStep turns it step by step
// and moves it once it faces that way.
void CBuerger::HeadToward(const CreatureAnimSet& set, int32_t x, int32_t y) {
    m_targetDirection = MoverDirectionOf(x - m_self.MapX(), y - m_self.MapY());
    SetVelocity(set, m_targetDirection);
}

// The walk mode selects the class of paths and m_pathIndex the path in it. The pointer leads into
// the view's own table, so it is fetched afresh for each use and not stored.
const NodePath* CBuerger::PathPoints() const {
    const CLightningView* view = CreatureView();
    if (!view || m_walkMode == kWalkWandering)
        return nullptr;
    const auto& paths = view->m_nodePaths[m_walkMode == kWalkArriving ? kNodeClassApproach : kNodeClassSide];
    return m_pathIndex < paths.size() ? &paths[m_pathIndex] : nullptr;
}

bool CBuerger::CurrentTarget(int32_t* x, int32_t* y) const {
    // A detour's corner takes precedence over the path node. m_detour - 1 is the corner's index,
    // which requires kDetourFirst and kDetourSecond to be 1 and 2.
    if (m_detour == kDetourFirst || m_detour == kDetourSecond) {
        *x = m_cornerX[m_detour - 1];
        *y = m_cornerY[m_detour - 1];
        return true;
    }
    const NodePath* path = PathPoints();
    if (!path || m_nodeIndex >= path->size())
        return false;
    *x = (*path)[m_nodeIndex].x;
    *y = (*path)[m_nodeIndex].y;
    return true;
}

bool CBuerger::ProbeAhead() const {
    const CLightningView* view = CreatureView();
    return view && m_walk.Probe(*view, m_self.MapX(), m_self.MapY(), m_self.m_direction, true, m_self.m_id);
}

// ---- placing ----

void CBuerger::Place(const CreatureAnimSet& set, int32_t x, int32_t y, uint8_t direction, uint16_t id,
                     uint32_t parameter) {
    const uint8_t start = m_animator.SetAction(set, kActionWalk);
    m_self.m_frame = start == kNoPhase ? 0 : start;
    const uint32_t kind = parameter >> 16;
    if (kind >= 3)
        return;
    m_walk.Init(0, true, false, false);
    if (kind == 1) {
        StartOnPath(set, &x, &y, &direction, parameter, true);
    } else if (kind == 2) {
        // This x is the mark by which StartOnPath recognises a figure that has no place yet.
        x = Fixed(kNotPlacedX);
        const uint32_t first = parameter & 0xFF;
        bool joined = false;
        for (uint32_t k = 0; k < 3 && !joined; ++k) {
            // Tries the wanted path, then the two others: 0x00020001 tries 1, then 2, then 0.
            const uint32_t path = k == 0 ? first : (first + k) % 3;
            joined = StartOnPath(set, &x, &y, &direction, (parameter & ~0xFFu) | path, false);
        }
        if (!joined) {
            // It goes at its first tick.
            m_stop = 1;
            m_walkMode = kWalkThrough;
        }
    }
    InitAt(x, y, direction, set, id);
    // Path walkers keep the direction StartOnPath gave them; a wanderer starts out facing the way
    // it was placed.
    m_targetDirection = m_walkMode == kWalkWandering ? direction : m_targetDirection;
}

// Writes the start into x, y and direction for the caller to place the figure. An arrival starts
// at node 0 heading for node 1; a through walker starts at the node before the gate. After false
// the caller's x, y and direction are unchanged.
bool CBuerger::StartOnPath(const CreatureAnimSet& set, int32_t* x, int32_t* y, uint8_t* direction,
                           uint32_t parameter, bool arrival) {
    const CLightningView* view = CreatureView();
    if (!view || view->m_nodePaths[kNodeClassApproach].empty() || view->m_nodePaths[kNodeClassSide].empty())
        return false;
    m_stop = 0;
    m_detour = kDetourNone;
    const uint32_t index = parameter & 0xFF;
    if (arrival) {
        const auto& paths = view->m_nodePaths[kNodeClassApproach];
        // Two points are the minimum, since the starting direction comes from the first leg.
        if (index >= paths.size() || paths[index].size() < 2)
            return false;
        const NodePath& path = paths[index];
        *x = Fixed(path[0].x);
        *y = Fixed(path[0].y);
        *direction = MoverDirectionOf(path[1].x - path[0].x, path[1].y - path[0].y);
        m_targetDirection = *direction;
        SetVelocity(set, *direction);
        m_pathIndex = static_cast<uint8_t>(index);
        m_nodeIndex = 1;
        m_walkMode = kWalkArriving;
        m_walk.m_pass47 = 1;
        m_hurry = 0;
        return true;
    }
    const auto& paths = view->m_nodePaths[kNodeClassSide];
    if (index >= paths.size() || paths[index].size() < 2)
        return false;
    const NodePath& path = paths[index];
    // The gate node: the first whose midpoint with the next lies on a gate's cell.
    size_t gate = path.size();
    // The loop stops one short of the end, so the gate node always has a successor for the
    // midpoint below.
    for (size_t i = 0; i + 1 < path.size() && gate == path.size(); ++i) {
        const auto [c, r] = CellOf(*view, (path[i].x + path[i + 1].x) / 2, (path[i].y + path[i + 1].y) / 2);
        const TownCell* object = view->CellAt(c, r, kObjectLayer);
        const CIsoAnim* tile = object ? view->TileOf(*object) : nullptr;
        if (tile && tile->GetCategory() == kCategoryWallGate)
            gate = i;
    }
    const bool unplaced = Whole(*x) == kNotPlacedX;
    // With no gate on the path, a figure without a place begins at node 0, while one already
    // standing in town is refused.
    if (gate == path.size()) {
        if (!unplaced)
            return false;
        gate = 0;
    }
    const MapPoint node = path[gate];
    const int32_t midX = (path[gate].x + path[gate + 1].x) / 2;
    const int32_t midY = (path[gate].y + path[gate + 1].y) / 2;
    if (unplaced) {
        // An unplaced figure may start only where the node lies outside the view with its margin,
        // so it doesn't pop up before the player's eyes.
        if (!view->IsOutsideView(node.x, node.y, kAppearMargin))
            return false;
    } else {
        const int64_t dx = int64_t{node.x} - m_self.MapX();
        const int64_t dy = int64_t{node.y} - m_self.MapY();
        // A figure already in town is moved onto the node at once, so the jump is limited to this
        // box around it.
        if (dx < -kJoinAcross || dx > kJoinAcross || dy < -kJoinUpDown || dy > kJoinUpDown)
            return false;
        // Its diagonal toward the midpoint must reach the midpoint's cell within ten steps.
        auto [c, r] = CellOf(*view, m_self.MapX(), m_self.MapY());
        const auto target = CellOf(*view, midX, midY);
        const int32_t sx = midX - m_self.MapX();
        const int32_t sy = midY - m_self.MapY();
        // The signs of the way to the midpoint select the diagonal; a difference of 0 counts as
        // right or down.
        const uint8_t diagonal =
            sx < 0 ? (sy < 0 ? iso::kUpLeft : iso::kDownLeft) : (sy < 0 ? iso::kUpRight : iso::kDownRight);
        bool reached = std::make_pair(c, r) == target;
        for (int k = 0; k < kJoinSteps && !reached; ++k) {
            if (!view->StepCell(&c, &r, diagonal))
                break;
            reached = std::make_pair(c, r) == target;
        }
        if (!reached)
            return false;
        // Moves the figure here already, between begin and end, so that the place it jumps from is
        // redrawn too.
        const CreatureAnimSet* own = m_self.GetSet();
        if (own) {
            DodRect old{};
            CreatureBeginMove(m_self, *own, &old);
            m_self.m_x = Fixed(node.x);
            m_self.m_y = Fixed(node.y);
            CreatureEndMove(m_self, *own, &old);
        }
    }
    *x = Fixed(node.x);
    *y = Fixed(node.y);
    *direction = MoverDirectionOf(midX - node.x, midY - node.y);
    m_targetDirection = *direction;
    SetVelocity(set, *direction);
    m_pathIndex = static_cast<uint8_t>(index);
    // The figure stands on its own target node. Its first whole pixel of movement counts as
    // passing that node, which leads it on to the next one.
    m_nodeIndex = static_cast<uint8_t>(gate);
    m_walkMode = kWalkThrough;
    m_walk.m_pass47 = 1;
    m_hurry = 0;
    return true;
}

// Unlike HeadToward, it sets facing and target direction together, so the figure moves on without
// turning first. The path and node are taken as given, and WalkStep checks them later.
void CBuerger::PutOnPath(const CreatureAnimSet& set, int32_t x, int32_t y, uint8_t direction,
                         uint8_t walkMode, uint8_t path, uint8_t node) {
    m_walkMode = walkMode;
    m_pathIndex = path;
    m_nodeIndex = node;
    m_stop = 0;
    m_detour = kDetourNone;
    m_walk.m_pass47 = 1;
    m_targetDirection = direction;
    // The diagonal's velocity here is 31856 / 10625 up or down (not SetVelocity's 31859).
    const auto across = static_cast<int32_t>(int64_t{set.speed} * 2896 / 625);
    const auto upDown = static_cast<int32_t>(int64_t{set.speed} * 31856 / 10625);
    m_vx = (direction == iso::kDownLeft || direction == iso::kUpLeft) ? -across : across;
    m_vy = (direction == iso::kUpRight || direction == iso::kUpLeft) ? -upDown : upDown;
    StorePose(set, x, y, direction, m_self.m_frame);
}

// ---- walking ----

bool CBuerger::Tick(const CreatureAnimSet& set) {
    // The mode is compared before and after the step, so the view hears of an arrival once, after
    // the final pose has been stored.
    const uint8_t before = m_walkMode;
    if (!WalkStep(set))
        return false;
    if (before == kWalkArriving && m_walkMode == kWalkWandering)
        if (CLightningView* view = CreatureView())
            view->OnWalkerArrived(m_self);
    return true;
}

bool CBuerger::WalkStep(const CreatureAnimSet& set) {
    CLightningView* view = CreatureView();
    if (!view || !CanWalk())
        return false;
    if (m_walkMode == kWalkWandering)
        return Wander(set);
    const NodePath* path = PathPoints();
    // A stopped through walker ends here, which is how Place and LeaveTown get rid of one by
    // setting m_stop.
    if ((m_walkMode == kWalkThrough && m_stop) || !path || m_nodeIndex >= path->size())
        return false;

    // A leg that turns left of the way the figure walks cuts the corner through two points.
    if (m_detour == kDetourNone && m_nodeIndex + 1u < path->size()) {
        const MapPoint& node = (*path)[m_nodeIndex];
        const MapPoint& next = (*path)[m_nodeIndex + 1u];
        const uint8_t leg = MoverDirectionOf(next.x - node.x, next.y - node.y);
        // Walking 0x60 with a next leg of 0x20 is such a turn. The first corner is the cell one
        // step back from the node (0xE0), the second the cell one step along the new leg (0x20),
        // so the node itself is bypassed.
        if (m_targetDirection == static_cast<uint8_t>(leg + 0x40)) {
            auto [c, r] = CellOf(*view, node.x, node.y);
            uint32_t bc = c, br = r;
            view->StepCell(&c, &r, static_cast<uint8_t>(m_targetDirection + 0x80));
            view->StepCell(&bc, &br, static_cast<uint8_t>(m_targetDirection - 0x40));
            view->CellToMap(c, r, &m_cornerX[0], &m_cornerY[0]);
            view->CellToMap(bc, br, &m_cornerX[1], &m_cornerY[1]);
            m_detour = kDetourFirst;
        } else {
            m_detour = kDetourSkipped;
        }
    }

    // Hurrying while the town is attacked: three times the pace.
    uint32_t elapsed = Elapsed();
    bool hurrying = false;
    if (m_hurry) {
        // Once the siege is over the flag is dropped and the normal pace returns.
        if (view->IsShownSiegeActive())
            hurrying = true;
        else
            m_hurry = 0;
    }
    if (hurrying)
        elapsed *= 3;
    const uint32_t before = m_animator.m_nextFrameTime;
    uint8_t frame = m_animator.Step(set, m_self, nullptr);
    // The animation has to keep up with the tripled distance: a frame due in 90 ms comes in 30.
    // This happens only when Step has set a new time; otherwise the same wait would shrink again
    // on every tick.
    if (hurrying && m_animator.m_nextFrameTime != before) {
        const uint32_t now = FrameClock::Now();
        if (m_animator.m_nextFrameTime > now)
            m_animator.m_nextFrameTime = now + (m_animator.m_nextFrameTime - now) / 3;
    }

    int32_t x = m_self.m_x;
    int32_t y = m_self.m_y;
    uint8_t direction = m_self.m_direction;
    // A figure that is turning or waiting stays where it is.
    if (direction == m_targetDirection && m_animator.m_action == kActionWalk) {
        // The product is formed in 64 bits, because elapsed is unsigned and would turn a negative
        // velocity into a huge value.
        const int64_t nx = int64_t{x} + int64_t{elapsed} * m_vx;
        const int64_t ny = int64_t{y} + int64_t{elapsed} * m_vy;
        x = static_cast<int32_t>(nx);
        y = static_cast<int32_t>(ny);
        // Moves below a whole pixel collect in the fraction; cells and targets are tested when the
        // pixel changes.
        if (Whole(x) != m_self.MapX() || Whole(y) != m_self.MapY()) {
            if (m_walkMode == kWalkArriving) {
                const auto oldCell = CellOf(*view, m_self.MapX(), m_self.MapY());
                const auto newCell = CellOf(*view, int32_t(Whole(x)), int32_t(Whole(y)));
                // Stepping onto a cell with bit 0x80 ends the approach: m_stop lets the figure
                // reach its current target and then wander. A hurrying one on the siege's exit
                // path ends right here.
                if (newCell != oldCell && (view->LotMapByte(newCell.first, newCell.second) & 0x80)) {
                    m_stop = 1;
                    if (m_hurry && m_pathIndex == view->ShownSiegeExitPath())
                        return false;
                }
            }
            int32_t tx = 0;
            int32_t ty = 0;
            if (!CurrentTarget(&tx, &ty))
                return false;
            const int64_t wx = Whole(x);
            const int64_t wy = Whole(y);
            // Each axis is tested in the direction of its velocity, and the first axis to reach
            // the target is enough. An axis with velocity 0 has no say.
            const bool passed = (m_vx > 0 && wx >= tx) || (m_vx < 0 && tx >= wx) || (m_vy > 0 && wy >= ty) ||
                                (m_vy < 0 && ty >= wy);
            if (passed) {
                const bool last =
                    m_detour != kDetourFirst && m_detour != kDetourSecond && m_nodeIndex + 1u >= path->size();
                // Snaps to the target, so each leg starts exactly on its point.
                x = Fixed(tx);
                y = Fixed(ty);
                if (last || m_stop) {
                    if (m_walkMode == kWalkThrough)
                        return false;
                    m_walkMode = kWalkWandering;
                    m_walk.m_pass47 = 0;
                    // Both at 0 make the leg count as finished, so Wander chooses a way as soon as
                    // it runs.
                    m_stepDone = m_stepTotal = 0;
                    m_detour = kDetourNone;
                } else if (m_detour == kDetourFirst) {
                    // The leg between the two corners; the node index stays until the second
                    // corner is passed.
                    m_detour = kDetourSecond;
                    m_targetDirection = MoverDirectionOf(m_cornerX[1] - tx, m_cornerY[1] - ty);
                    SetVelocity(set, m_targetDirection);
                } else {
                    ++m_nodeIndex;
                    m_detour = kDetourNone;
                    const MapPoint& next = (*path)[m_nodeIndex];
                    m_targetDirection = MoverDirectionOf(next.x - tx, next.y - ty);
                    SetVelocity(set, m_targetDirection);
                }
            }
        }
    }
    // Turning is tied to frame changes and so follows the animation's pace. A figure that waits is
    // switched to walking first, since otherwise it would face the right way without moving on.
    if (direction != m_targetDirection && frame != m_self.m_frame) {
        TurnToward(&direction, m_targetDirection, kWalkDirections);
        if (m_animator.m_action == kActionWalk) {
            m_animator.SetNextAction(kActionWalk);
        } else {
            const uint8_t start = m_animator.SetAction(set, kActionWalk);
            if (start != kNoPhase)
                frame = start;
        }
    }
    StorePose(set, x, y, direction, frame);
    return true;
}

// Walks in legs measured by time, m_stepDone out of m_stepTotal. When a leg is used up it either
// extends the walk by the cell ahead or chooses a new direction; in between it moves along the
// current leg.
bool CBuerger::Wander(const CreatureAnimSet& set) {
    CLightningView* view = CreatureView();
    if (!view)
        return false;
    uint8_t frame = m_animator.Step(set, m_self, nullptr);
    int32_t x = m_self.m_x;
    int32_t y = m_self.m_y;
    uint8_t direction = m_self.m_direction;
    const auto cell = CellOf(*view, m_self.MapX(), m_self.MapY());
    if (direction == m_targetDirection) {
        // Standing on a cell without bit 0x80, a wanderer can't go on and the step fails.
        if (!(view->LotMapByte(cell.first, cell.second) & 0x80))
            return false;
        if (m_stepDone >= m_stepTotal) {
            uint32_t c = cell.first;
            uint32_t r = cell.second;
            // The length is tested first, so an overlong walk goes to a new choice even when the
            // way ahead is free.
            if (m_stepTotal < kLongestWalk && ProbeAhead() && view->StepCell(&c, &r, direction)) {
                HeadForCell(c, r, set);
            } else {
                uint32_t cc = cell.first;
                uint32_t cr = cell.second;
                uint8_t target = m_targetDirection;
                uint16_t id = m_self.m_id;
                // The choice works on copies. If it fails nothing changes, and the next tick tries
                // again; if it succeeds the walk's length starts from 0.
                if (view->ChooseWalkDirection(&cc, &cr, &target, &id)) {
                    m_targetDirection = target;
                    m_stepDone = m_stepTotal = 0;
                }
            }
        } else if (m_animator.m_action == kActionWalk || m_animator.m_action == kActionRun) {
            uint32_t elapsed = Elapsed();
            if (m_animator.m_action == kActionRun)
                elapsed *= 2;
            // Cuts the time to what is left of the leg: with 630 of 640 done and 33 elapsed, t is
            // 10. The figure thus ends on the leg's end, and m_stepDone can't pass m_stepTotal.
            const uint32_t t = std::min<uint32_t>(elapsed, uint32_t(m_stepTotal - m_stepDone));
            const int32_t nx = static_cast<int32_t>(int64_t{x} + int64_t{t} * m_vx);
            const int32_t ny = static_cast<int32_t>(int64_t{y} + int64_t{t} * m_vy);
            const auto next = CellOf(*view, int32_t(Whole(nx)), int32_t(Whole(ny)));
            // The cell is tested before the move is taken over, so a figure that meets a blocked
            // cell keeps its old position and turns half round.
            if (next != cell && !view->IsCellWalkable(next.first, next.second, m_self.m_id)) {
                // Back to the cell it came from.
                m_targetDirection = static_cast<uint8_t>(m_targetDirection - 0x80);
                HeadForCell(cell.first, cell.second, set);
            } else {
                m_stepDone = static_cast<uint16_t>(m_stepDone + t);
                x = nx;
                y = ny;
            }
        }
    } else if (frame != m_self.m_frame) {
        TurnToward(&direction, m_targetDirection, kWalkDirections);
        // Keeps a walking or running figure in the same action through the turn.
        if (m_animator.m_action == kActionWalk || m_animator.m_action == kActionRun)
            m_animator.SetNextAction(m_animator.m_action);
    }
    StorePose(set, x, y, direction, frame);
    return true;
}

// The hurry flag is set in each mode, but only a through walker changes its way. The side path's
// number is used for the approach path too, which requires the two classes to list matching paths
// at the same index.
void CBuerger::LeaveTown(const CreatureAnimSet& set) {
    m_hurry = 1;
    if (m_walkMode != kWalkThrough)
        return;
    const CLightningView* view = CreatureView();
    const auto* paths = view ? &view->m_nodePaths[kNodeClassApproach] : nullptr;
    if (!paths || m_pathIndex >= paths->size() || (*paths)[m_pathIndex].empty()) {
        m_stop = 1;
        return;
    }
    const NodePath& path = (*paths)[m_pathIndex];
    const uint32_t count = static_cast<uint32_t>(path.size());
    // The approach path runs the other way, so the node is counted from its end: with 8 nodes and
    // node 3 ahead, it heads for node 5. A node index at or beyond the count gives 0, which stops
    // the figure below.
    uint32_t node = count >= m_nodeIndex ? count - m_nodeIndex : 0;
    if (m_nodeIndex == 0) {
        m_stop = 1;
        node = count - 1;
    }
    if (node == 0) {
        m_walkMode = kWalkThrough;
        m_stop = 1;
        return;
    }
    m_walkMode = kWalkArriving;
    m_nodeIndex = static_cast<uint8_t>(std::min<uint32_t>(node, 255));
    if (m_nodeIndex >= count)
        m_nodeIndex = static_cast<uint8_t>(count - 1);
    const MapPoint& target = path[m_nodeIndex];
    if (m_detour == kDetourFirst || m_detour == kDetourSecond) {
        // Inside a detour: straight for the node of the way back.
        m_detour = kDetourNone;
        HeadToward(set, target.x, target.y);
        return;
    }
    // Otherwise a quarter turn to the left and a short step aside before the way back.
    m_targetDirection = static_cast<uint8_t>(m_targetDirection - 0x40);
    SetVelocity(set, m_targetDirection);
    // The first corner lies half a tile from the figure along the new velocity, its signs choosing
    // the side; the second is the target node itself. WalkStep then follows them like any other
    // detour.
    m_cornerX[0] = m_self.MapX() + (m_vx > 0 ? kIsoHalfWidth : m_vx < 0 ? -kIsoHalfWidth : 0);
    m_cornerY[0] = m_self.MapY() + (m_vy > 0 ? kIsoHalfRow : m_vy < 0 ? -kIsoHalfRow : 0);
    m_cornerX[1] = target.x;
    m_cornerY[1] = target.y;
    m_detour = kDetourFirst;
}

void CBuerger::OnActionEnd(const CreatureAnimSet& set) {
    if (m_walkMode != kWalkWandering) {
        // Between the corners the action is left as it is, so no waiting starts in the middle of
        // the turn.
        if (m_detour == kDetourSecond)
            return;
        // A walker that isn't hurrying looks ahead after each walk cycle and waits if the way is
        // blocked, unless it already stands in its target node's cell. After a wait it walks again
        // without looking, so a blocked figure tries anew by itself.
        bool walk = m_animator.m_action != kActionWalk || m_hurry || ProbeAhead();
        if (!walk) {
            const NodePath* path = PathPoints();
            const CLightningView* view = CreatureView();
            if (path && view && m_nodeIndex < path->size())
                walk = CellOf(*view, m_self.MapX(), m_self.MapY()) ==
                       CellOf(*view, (*path)[m_nodeIndex].x, (*path)[m_nodeIndex].y);
        }
        m_animator.SetNextAction(walk ? kActionWalk : kActionWait);
        return;
    }
    if (m_animator.m_action == kActionWalk) {
        // Three of the 32 values start a pause; with the other 29 the walk goes on.
        switch (g_UiRandom.Next() & 31) {
        case 0: m_animator.SetNextAction(kActionWait); break;
        case 1: m_animator.SetNextAction(kActionLookAround); break;
        case 2: m_animator.SetNextAction(kActionIdle); break;
        default: break;
        }
        return;
    }
    // After a pause or a run the wanderer goes back to walking.
    m_animator.SetNextAction(kActionWalk);
    (void)set;
}
