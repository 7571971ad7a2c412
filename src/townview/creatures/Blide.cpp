/*
 * Runs a stone-throwing machine tick by tick: along its route, aside to throw, and back off the
 * map. Tick steps the animation, burns a destroyed machine, then lets SubStep work on local
 * fixed-point coordinates that StorePose takes over at the end. m_state decides what reaching the
 * target point means, while the current action decides between rolling and throwing. ChooseTarget
 * links the two: it stores target and heading and returns the action to set, and ReleaseStone
 * reads that stored target when the release frame comes. The parameter table runs parallel to the
 * kind's set table.
 */
#include "townview/creatures/Blide.h"

#include <algorithm>
#include <cstdlib>

#include "common/Random.h"
#include "townview/creatures/Projectiles.h"
#include "townview/creatures/Soldat.h"

using namespace machine;

namespace {

// The whole pixels are the upper 16 bits; the int16_t cast restores their sign, so the result
// rounds down: a fixed value of -1 gives -1, not 0.
int32_t Whole(int32_t fixed) { return static_cast<int16_t>(static_cast<uint32_t>(fixed) >> 16); }
// Shifts as unsigned so that a negative coordinate keeps its bit pattern without a signed
// overflow.
int32_t Fixed(int32_t whole) { return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16); }
int64_t Square(int64_t v) { return v * v; }

// The distance to a building's cell point: the building stands up and across from its cell.
struct Measure {
    int32_t dx = 0;
    int32_t ey = 0;  // the vertical term scaled by 34 / 22
    int64_t Squared() const { return Square(dx) + Square(ey); }
};
// When the cell lies mainly sideways, dx moves 17 pixels towards the thrower and the vertical
// loses 17; otherwise a dy above 11 loses 22. For dx 100 and dy 30 that gives 83 and 13, ey
// becomes 13 * 34 / 22 = 20, and Squared returns 6889 + 400 = 7289.
Measure BuildingMeasure(int32_t dx, int32_t dy) {
    int32_t vertical = 0;
    if (std::abs(dy) < std::abs(dx)) {
        dx += dx > 0 ? -17 : 17;
        vertical = dy - 17;
    } else {
        vertical = dy > 11 ? dy - 22 : dy;
    }
    return {dx, vertical * 34 / 22};
}
Measure FigureMeasure(int32_t dx, int32_t dy) { return {dx, dy * 34 / 22}; }

}  // namespace

// ParamsOf looks parameters up by set number alone, so entries left behind could be taken for
// those of sets loaded later.
void CBlide::UnloadKind() {
    TCreatureKind::UnloadKind();
    ParamTable().clear();
}

// The resize runs even after a failed load, so the table matches the set count; a set that brought
// no parameters gets zeros.
bool CBlide::LoadKindFile(const char* name) {
    const bool ok = TCreatureKind::LoadKindFile(name);
    ParamTable().resize(KindTable().Count());
    return ok;
}

bool CBlide::ReadParams(LetCursor& cursor, CreatureAnimSet&) {
    const uint32_t n = cursor.ReadU32();
    // The count is checked against the remaining data before the loop relies on it. Values after
    // the second are read and dropped, which still moves the cursor past the whole block.
    if (cursor.Failed() || !cursor.Fits(n, 4))
        return false;
    Params params;
    for (uint32_t k = 0; k < n; ++k) {
        // Keeps the low byte: 300 would become 44.
        const uint8_t value = static_cast<uint8_t>(cursor.ReadU32());
        if (k == 0)
            params.fireFrame = value;
        else if (k == 1)
            params.aimSteps = value;
    }
    if (cursor.Failed())
        return false;
    // The set being loaded is the last of the kind's table.
    const uint32_t index = KindTable().Count() ? KindTable().Count() - 1 : 0;
    if (ParamTable().size() <= index)
        ParamTable().resize(index + 1);
    ParamTable()[index] = params;
    return true;
}

// Position and direction are ignored; only the id and the parameter go to PlaceKind. If that
// fails, state and aim stay as they were.
void CBlide::Place(int32_t, int32_t, uint8_t, uint16_t id, uint32_t parameter) {
    if (!PlaceKind(id, parameter))
        return;
    m_state = 0;
    m_aimCounter = 0;
}

// --- the target ---

int32_t CBlide::DistanceToTarget(int32_t x, int32_t y) const {
    const ISoldierWorld& world = World();
    const SoldierCell cell = world.MapToCell(x, y);
    if (!world.InGrid(cell.x, cell.y))
        return kFar;
    // An object on one of the block's four cells is enough to answer kFar, whatever the distance.
    SoldierCell block[4];
    BlockCells(cell, block);
    for (const SoldierCell& c : block)
        if (world.Object(c.x, c.y) != 0)
            return kFar;
    int64_t best = -1;
    SoldierCell building;
    if (world.TargetBuildingCell(building)) {
        int32_t bx = 0;
        int32_t by = 0;
        world.CellToMap(building.x, building.y, bx, by);
        best = BuildingMeasure(bx - x, by - y).Squared();
    } else {
        const auto scan = [&](int list) {
            if (const std::vector<uint32_t>* members = world.List(false, list))
                for (const uint32_t member : *members)
                    if (const SiegeFigureFields* fields = const_cast<ISoldierWorld&>(world).Figure(member)) {
                        const int64_t d = FigureMeasure(fields->x - x, fields->y - y).Squared();
                        if (best < 0 || d < best)
                            best = d;
                    }
        };
        for (int list = 1; list <= 3; ++list)
            scan(list);
        if (best < 0)
            scan(0);
    }
    if (best < 0)
        return kFar;
    // Squares are compared in 64 bits and the root is taken once, capped so that it stays positive
    // as int32_t.
    return static_cast<int32_t>(std::min<uint32_t>(IntSqrt(uint64_t(best)), 0x7FFFFFFF));
}

// Tries in order: the target building, the nearest unmarked figure of lists 1 to 3, list 0 once
// there is a breach, and the entry cell. Without any of them the machine heads for its target
// point again and the stored target stays unchanged. The caller has to set the returned action
// itself.
uint8_t CBlide::ChooseTarget(int32_t x, int32_t y) {
    ISoldierWorld& world = World();
    bool found = false;
    Measure aim;
    int32_t tx = 0;
    int32_t ty = 0;
    uint32_t figure = 0;
    uint8_t list = 4;
    SoldierCell cell;
    if (world.TargetBuildingCell(cell)) {
        world.CellToMap(cell.x, cell.y, tx, ty);
        aim = BuildingMeasure(tx - x, ty - y);
        found = true;
    } else {
        int64_t best = -1;
        const auto scan = [&](int l) {
            if (const std::vector<uint32_t>* members = world.List(false, l))
                for (const uint32_t member : *members) {
                    const SiegeFigureFields* fields = world.Figure(member);
                    if (!fields || fields->mark)
                        continue;
                    const Measure m = FigureMeasure(fields->x - x, fields->y - y);
                    // Strictly nearer wins, so of two equally distant figures the one met first is
                    // kept.
                    if (best < 0 || m.Squared() < best) {
                        best = m.Squared();
                        aim = m;
                        tx = fields->x;
                        ty = fields->y;
                        figure = member;
                        list = static_cast<uint8_t>(l);
                    }
                }
        };
        for (int l = 1; l <= 3; ++l)
            scan(l);
        if (best < 0 && world.Breach())
            scan(0);
        found = best >= 0;
        if (!found) {
            const SoldierCell entry = world.EntryCell();
            if (world.InGrid(entry.x, entry.y)) {
                world.CellToMap(entry.x, entry.y, tx, ty);
                aim = FigureMeasure(tx - x, ty - y);
                list = 4;
                found = true;
            }
        }
    }
    if (!found) {
        HeadTowards(x, y);
        return kWalk;
    }
    m_targetFigure = figure;
    // The low seven bits keep the list number, with 4 for a building or the entry cell;
    // ReleaseStone masks the top bit off and treats list 0 as a target on the ground.
    m_targetList = static_cast<uint8_t>(list + 128);
    m_targetPx = static_cast<uint16_t>(tx);
    m_targetPy = static_cast<uint16_t>(ty);
    // The heading now points at the target instead of along the way, so walking on needs
    // HeadTowards or HeadFor first.
    m_heading = SoldierDirectionOf(aim.dx, aim.ey);
    return kShoot;
}

uint8_t CBlide::FindTarget(const CreatureAnimSet& set) {
    const uint8_t action = ChooseTarget(MapX(), MapY());
    const uint8_t start = m_animator.SetAction(set, action);
    return start == kNoPhase ? m_frame : start;
}

// Looks at 12 cells around the place two steps away in direction d. Directions are bytes with 256
// to the full circle, so the sums wrap. The deploy cell is written on success alone; after a
// failure it may still hold an older place.
bool CBlide::CanDeployAt(SoldierCell cell, uint8_t d) {
    const ISoldierWorld& world = World();
    const SoldierCell place = world.StepCell(world.StepCell(cell, d), d);
    if (!world.InGrid(place.x, place.y))
        return false;
    uint8_t toCorner = 160;
    if (d == 32)
        toCorner = 96;
    else if (d == 96 || d == 160)
        toCorner = 128;
    SoldierCell row = world.StepCell(place, toCorner);
    // Bit 0x40 is set for 96 and 224, which gives 4 rows of 3; 32 and 160 give 3 rows of 4. The
    // longer side thus turns with the direction.
    const bool tall = (d & 0x40) != 0;
    const int rows = tall ? 4 : 3;
    const int columns = tall ? 3 : 4;
    for (int r = 0; r < rows; ++r) {
        SoldierCell c = row;
        for (int k = 0; k < columns; ++k) {
            // The grid test comes first, so the other questions are asked for cells on the grid
            // only.
            if (!world.InGrid(c.x, c.y) || world.TestCell(c.x, c.y, 1) || world.Ground(c.x, c.y) != 40)
                return false;
            const uint16_t object = world.Object(c.x, c.y);
            if (object != 0 && object != 48 && object != 49)
                return false;
            c = world.StepCell(c, 224);
        }
        row = world.StepCell(row, 32);
    }
    m_deployX = static_cast<uint8_t>(place.x);
    m_deployY = static_cast<uint8_t>(place.y);
    return true;
}

// --- shooting ---

uint8_t CBlide::OnFrameChange(uint8_t frame) {
    const Params params = ParamsOf(m_set);
    if (frame == uint8_t(params.fireFrame + 1)) {
        if (m_aimCounter == 0) {
            // An aim of 0 steps would hold for ever: it counts as one.
            m_aimCounter = std::max<uint8_t>(params.aimSteps, 1);
            return static_cast<uint8_t>(frame - 1);
        }
        if (--m_aimCounter != 0)
            return static_cast<uint8_t>(frame - 1);
        PlayFromList(kSoundThrow, MapX(), MapY());
    }
    if (frame == kStoneFrame && m_burnCountdown == 0)
        ReleaseStone();
    return frame;
}

void CBlide::ReleaseStone() {
    ISoldierWorld& world = World();
    // The stone's parameter carries the cell in its upper half and the heights in its lower. Cell
    // (18, 52) and a list other than 0 give 0x1234603E.
    const SoldierCell cell = world.MapToCell(m_targetPx, m_targetPy);
    // A target off the grid gives cell bytes that land the stone off the grid too.
    const uint32_t cellWord = (uint32_t(uint8_t(cell.x)) << 8) | uint8_t(cell.y);
    // From 96 pixels up to a wall or a building at 62, to the ground at 4.
    const uint32_t heights = (m_targetList & 0x7F) != 0 ? 0x603E : 0x6004;
    const uint32_t stone = world.AddCreature(m_x, m_y, kShotType, cellWord << 16 | heights, kShotStone);
    // The stone takes over the thrower's town, provided the world knows it as a figure.
    if (SiegeFigureFields* fields = world.Figure(stone))
        fields->town = m_fields.town;
}

void CBlide::OnActionEnd(const CreatureAnimSet&) {
    ISoldierWorld& world = World();
    const SoldierCell cell = world.MapToCell(MapX(), MapY());
    if (m_animator.m_action == kShoot) {
        if (world.Active() && !world.Ending() && !world.WithdrawalCounting()) {
            // A machine still on the road goes on only if it is more than 15 cells from the entry;
            // at 15 or less, or when deployed, it picks a target for another throw. A walking one
            // starts throwing below 15.
            if (m_state != 2 && world.DistanceFromEntry(cell.x, cell.y) > 15) {
                m_animator.SetNextAction(kWalk);
                HeadTowards(MapX(), MapY());
            } else {
                m_animator.SetNextAction(ChooseTarget(MapX(), MapY()));
            }
        } else {
            m_animator.SetNextAction(kWalk);
            // States 3 and 4 are already going back; a second Retreat would take another point off
            // the route.
            if (m_state < 3) {
                Retreat(MapX(), MapY());
                m_stepTimer = 0;
            }
        }
    } else if (m_animator.m_action == kWalk && m_state == 0 && world.DistanceFromEntry(cell.x, cell.y) < 15) {
        m_animator.SetNextAction(ChooseTarget(MapX(), MapY()));
    }
}

// --- moving ---

void CBlide::Retreat(int32_t x, int32_t y) {
    m_animator.SetNextAction(kWalk);
    if (m_state == 0) {
        m_state = 3;
        if (m_pointIndex > 0)
            --m_pointIndex;
        HeadFor(m_pointIndex, x, y);
    } else {
        m_state = 4;
        m_targetX = m_savedX;
        m_targetY = m_savedY;
        HeadTowards(x, y);
    }
}

bool CBlide::Tick() {
    const CreatureAnimSet* set = GetSet();
    if (!set)
        return false;
    ISoldierWorld& world = World();
    TakeCatchUp();
    const uint32_t ms = std::min<uint32_t>(world.Elapsed(), m_msCap);
    // 1. The frame; a deployed trebuchet keeps its frame while it would walk.
    uint8_t frame = m_frame;
    // Remembered so that a changed due time afterwards shows that the animation has stepped, even
    // if the aim held the frame.
    const uint32_t due = m_animator.m_nextFrameTime;
    if (!(m_state == 2 && m_animator.m_action == kWalk)) {
        frame = m_animator.Step(*set, *this, nullptr);
        if (frame != m_frame)
            frame = OnFrameChange(frame);
    }
    const bool stepped = m_animator.m_nextFrameTime != due;
    // 2. A destroyed machine burns down.
    if (Destroyed() && !Burn(ms, kBurning))
        return false;
    // 3. The sub-steps.
    int32_t x = m_x;
    int32_t y = m_y;
    bool snap = false;
    if (!RunSubSteps([&](int64_t stepMs) { return SubStep(*set, x, y, frame, stepMs); }, ms, snap))
        return false;
    // 8. The direction.
    uint8_t direction = m_direction;
    // A snap takes the heading at once. Otherwise the machine turns gradually: on animation steps
    // while rolling, on every tick while throwing.
    if (snap)
        direction = m_heading;
    else if (stepped || m_animator.m_action == kShoot)
        direction = TurnedTowardsHeading(direction);
    StorePose(*set, x, y, direction, frame);
    GiveCatchUp();
    return true;
}

bool CBlide::SubStep(const CreatureAnimSet& set, int32_t& x, int32_t& y, uint8_t& frame, int64_t ms) {
    ISoldierWorld& world = World();
    const int32_t startX = x;
    const int32_t startY = y;
    // 4. The siege is over or the army withdraws: back the way it came.
    if (m_catchUp == 0 && m_state < 3 && (world.Ending() || world.WithdrawalCounting())) {
        Retreat(Whole(x), Whole(y));
        MirrorTimer();
    }
    const bool walking = m_animator.m_action == kWalk;
    if (!TargetPassed(Whole(x), Whole(y))) {
        // 5. Moving towards the target point.
        const bool ended = AccountTime(ms);
        // A place aside is looked for when the step time has run out, not in every sub-step, and
        // while advancing only.
        if (ended && m_state == 0) {
            const SoldierCell cell = world.MapToCell(Whole(x), Whole(y));
            if (DistanceToTarget(Whole(x), Whole(y)) <= 420 || world.DistanceFromEntry(cell.x, cell.y) < 20) {
                // Both quarter turns are tried, the +64 side first; the byte wraps, so heading 224
                // gives 32. The side that succeeds leaves its cell in m_deployX and m_deployY.
                if (CanDeployAt(cell, uint8_t(m_heading + 64)) ||
                    CanDeployAt(cell, uint8_t(m_heading - 64))) {
                    // The point this sub-step would reach, moved onto its cell's own point,
                    // becomes the saved spot that Retreat returns to.
                    const SoldierCell on =
                        world.MapToCell(Whole(int32_t(x + ms * m_dx)), Whole(int32_t(y + ms * m_dy)));
                    int32_t sx = 0;
                    int32_t sy = 0;
                    world.CellToMap(on.x, on.y, sx, sy);
                    m_savedX = static_cast<uint16_t>(sx);
                    m_savedY = static_cast<uint16_t>(sy);
                    x = Fixed(sx);
                    y = Fixed(sy);
                    int32_t px = 0;
                    int32_t py = 0;
                    world.CellToMap(m_deployX, m_deployY, px, py);
                    m_targetX = static_cast<uint16_t>(px);
                    m_targetY = static_cast<uint16_t>(py);
                    HeadTowards(sx, sy);
                    m_state = 1;
                    // The move is already contained in x and y; without this the lines below would
                    // add it a second time.
                    ms = 0;
                }
            }
        }
        if (walking && m_state != 2) {
            x = static_cast<int32_t>(x + ms * m_dx);
            y = static_cast<int32_t>(y + ms * m_dy);
        }
    } else {
        // 6. The target point is reached.
        x = Fixed(m_targetX);
        y = Fixed(m_targetY);
        switch (m_state) {
        case 0:
            // At the last route point the index stays, and HeadFor below aims at the same point
            // again.
            if (uint32_t(m_pointIndex) + 1 < RouteCount())
                ++m_pointIndex;
            break;
        case 1:
            m_catchUp = 0;
            m_state = 2;
            [[fallthrough]];
        case 2:
            // A deployed machine that isn't throwing asks for a target here on each sub-step,
            // until the siege ends or a withdrawal counts down.
            if (!world.Ending() && !world.WithdrawalCounting() && m_animator.m_action != kShoot) {
                const uint8_t action = ChooseTarget(Whole(x), Whole(y));
                const uint8_t start = m_animator.SetAction(set, action);
                if (start != kNoPhase)
                    frame = start;
            }
            break;
        default:
            // Both ways back merge here: from the saved point it continues along the route. At
            // index 0 the machine gives its cells free, reports that it has left and ends the tick
            // with false.
            m_state = 3;
            if (m_pointIndex == 0) {
                ClearBlock(m_anchor);
                world.LeftMap(kMachineList);
                return false;
            }
            --m_pointIndex;
            break;
        }
        if (m_state != 2)
            HeadFor(m_pointIndex, Whole(x), Whole(y));
        AccountTime(ms);
    }
    // 7. A new cell.
    const SoldierCell cell = world.MapToCell(Whole(x), Whole(y));
    if (m_animator.m_action == kWalk && !(cell == m_anchor)) {
        // Its own block is lifted before CanEnter is asked about the new cell, and set again below
        // at the anchor that results, whether it moved or stayed.
        ClearBlock(m_anchor);
        // Advancing machines stop on the road once the old anchor is less than 15 cells from the
        // entry.
        bool stay = m_state == 0 && world.DistanceFromEntry(m_anchor.x, m_anchor.y) < 15;
        if (!stay)
            stay = !CanEnter(cell, m_state == 4 && cell == TargetCell());
        if (stay) {
            // A refused cell undoes the whole sub-step, position and timer alike.
            x = startX;
            y = startY;
            RewindTimer(ms);
            const int32_t d = DistanceToTarget(Whole(startX), Whole(startY));
            // The upper limit also rules out kFar. A halted machine throws from where it stands if
            // it can; otherwise it goes back to the stored frame, so the rolling animation doesn't
            // run on the spot.
            if (!world.Ending() && !world.WithdrawalCounting() && m_catchUp == 0 && d >= 1 && d <= 840) {
                const uint8_t start = m_animator.SetAction(set, ChooseTarget(Whole(x), Whole(y)));
                frame = start != kNoPhase ? start : m_frame;
            } else {
                frame = m_frame;
            }
        } else {
            m_anchor = cell;
        }
        SetBlock(m_anchor);
    }
    return true;
}
