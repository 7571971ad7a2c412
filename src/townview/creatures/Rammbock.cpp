/*
 * Runs a siege ram tick by tick: first the animation frame, then burning, then movement in
 * sub-steps, then the turn of the picture. The sub-steps work on Tick's own copies of position and
 * frame, which StorePose commits at the end, so a refused step only has to restore those copies.
 * m_retreating decides which way m_pointIndex counts along the route. An attack holds the ram
 * still, because sub-steps move it only during the walk action.
 */
#include "townview/creatures/Rammbock.h"

#include <algorithm>

#include "common/Random.h"

using namespace machine;

namespace {

int32_t Whole(int32_t fixed) { return static_cast<int16_t>(static_cast<uint32_t>(fixed) >> 16); }
int32_t Fixed(int32_t whole) { return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16); }

}  // namespace

// The coordinates and direction passed in are ignored; only the id and the parameter go on to
// PlaceKind.
void CRammbock::Place(int32_t, int32_t, uint8_t, uint16_t id, uint32_t parameter) {
    if (!PlaceKind(id, parameter))
        return;
    m_retreating = 0;
}

bool CRammbock::GateAhead(SoldierCell anchor, uint8_t heading) const {
    const ISoldierWorld& world = World();
    SoldierCell block[4];
    BlockCells(anchor, block);
    for (const SoldierCell& c : block) {
        // Two of the four cells step onto the block itself, and the other two give the row in
        // front of it. The grid test keeps the tile lookup inside the map.
        const SoldierCell ahead = world.StepCell(c, heading);
        if (world.InGrid(ahead.x, ahead.y) && world.Object(ahead.x, ahead.y) == kGateObject)
            return true;
    }
    return false;
}

void CRammbock::TurnBack(int32_t x, int32_t y) {
    m_retreating = 1;
    // A ram bound for point 4 came from point 3, so it heads back there; index 0 stays 0.
    if (m_pointIndex > 0)
        --m_pointIndex;
    HeadFor(m_pointIndex, x, y);
}

void CRammbock::OnActionEnd(const CreatureAnimSet&) {
    const ISoldierWorld& world = World();
    // Turning only at the end of an attack action lets a blow in progress finish first.
    if (m_animator.m_action != kShoot || !(world.Ending() || world.Breach()))
        return;
    m_animator.SetNextAction(kWalk);
    if (!m_retreating)
        TurnBack(MapX(), MapY());
    m_stepTimer = 0;
}

bool CRammbock::Tick() {
    const CreatureAnimSet* set = GetSet();
    if (!set)
        return false;
    ISoldierWorld& world = World();
    TakeCatchUp();
    const uint32_t ms = std::min<uint32_t>(world.Elapsed(), m_msCap);
    // 1. The frame; the blow sounds and raises dust at the ram's head.
    const uint32_t due = m_animator.m_nextFrameTime;
    uint8_t frame = m_animator.Step(*set, *this, nullptr);
    const bool stepped = m_animator.m_nextFrameTime != due;
    // m_frame holds the previous tick's frame until StorePose runs, so the blow fires once on
    // entering frame 6 and not on each tick that shows it.
    if (frame == kBlowFrame && m_frame != kBlowFrame) {
        PlayFromList(kSoundBlow, MapX(), MapY());
        const int32_t dx = m_direction < 128 ? 26 : -26;
        const int32_t dy = m_direction == 96 || m_direction == 160 ? 5 : -27;
        world.AddCreature(Fixed(MapX() + dx), Fixed(MapY() + dy), kEffectType, kDust, 32);
    }
    // 2. A destroyed ram burns down.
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
    if (snap)
        direction = m_heading;
    else if (stepped && m_animator.m_action == kWalk)
        direction = TurnedTowardsHeading(direction);
    StorePose(*set, x, y, direction, frame);
    GiveCatchUp();
    return true;
}

bool CRammbock::SubStep(const CreatureAnimSet& set, int32_t& x, int32_t& y, uint8_t& frame, int64_t ms) {
    if (m_animator.m_action != kWalk)
        return true;
    ISoldierWorld& world = World();
    const int32_t startX = x;
    const int32_t startY = y;
    // 4. The siege is over or the gate is open: back the way it came.
    if (m_catchUp == 0 && !m_retreating && (world.Ending() || world.Breach())) {
        TurnBack(Whole(x), Whole(y));
        MirrorTimer();
    }
    if (!TargetPassed(Whole(x), Whole(y))) {
        // 5. Moving; at the end of a period onto the centre of its cell.
        const bool ended = AccountTime(ms);
        x = static_cast<int32_t>(x + ms * m_dx);
        y = static_cast<int32_t>(y + ms * m_dy);
        if (ended) {
            const SoldierCell on = world.MapToCell(Whole(x), Whole(y));
            int32_t cx = 0;
            int32_t cy = 0;
            world.CellToMap(on.x, on.y, cx, cy);
            x = Fixed(cx);
            y = Fixed(cy);
        }
    } else {
        // 6. The target point is reached.
        x = Fixed(m_targetX);
        y = Fixed(m_targetY);
        if (!m_retreating) {
            const uint32_t count = RouteCount();
            if (uint32_t(m_pointIndex) + 1 < count) {
                ++m_pointIndex;
                // With five points, reaching point 3 raises the index to 4, the last one; the
                // remaining catch-up is dropped and this sub-step adds no time.
                if (uint32_t(m_pointIndex) + 1 == count) {
                    // At the last stretch the ram is where it would have caught up to.
                    m_catchUp = 0;
                    ms = 0;
                }
            }
        } else {
            if (m_pointIndex == 0) {
                ClearBlock(m_anchor);
                return false;
            }
            --m_pointIndex;
        }
        HeadFor(m_pointIndex, Whole(x), Whole(y));
        AccountTime(ms);
    }
    // 7. A new cell.
    const SoldierCell cell = world.MapToCell(Whole(x), Whole(y));
    if (cell == m_anchor)
        return true;
    // The old block comes off before the test, and SetBlock below marks the final anchor whether
    // the ram moved or not.
    ClearBlock(m_anchor);
    bool atGate = false;
    if (!m_retreating && GateAhead(m_anchor, m_heading)) {
        atGate = true;
        m_catchUp = 0;
        if (world.Ending() || world.Breach()) {
            // The move is undone below, so its time is taken back first; mirroring before that
            // would count ground the ram never covered.
            RewindTimer(ms);
            MirrorTimer();
            TurnBack(Whole(startX), Whole(startY));
        } else {
            RewindTimer(ms);
            const uint8_t start = m_animator.SetAction(set, kShoot);
            if (start != kNoPhase)
                frame = start;
        }
    }
    if (atGate || !CanEnter(cell, false)) {
        x = startX;
        y = startY;
        if (!atGate) {
            RewindTimer(ms);
            if (frame != 0)
                frame = m_frame;
        }
    } else {
        m_anchor = cell;
    }
    SetBlock(m_anchor);
    return true;
}
