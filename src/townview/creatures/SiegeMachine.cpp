/*
 * Provides what siege machines share: a route midway between two walker paths, a four-cell block
 * of occupancy bits, step timing, catch-up time and burning down. PlaceMachine sets up position,
 * anchor and timers; after that a tick takes the catch-up time, moves, commits through StorePose
 * and gives the rest back. Velocity and step period come from the same speed, so that one period
 * covers about one cell. m_anchor must match the cells that carry the machine's bit, because
 * ClearBlock works out the cells from the anchor it is given.
 */
#include "townview/creatures/SiegeMachine.h"

#include <algorithm>

#include "common/Random.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/CreatureOps.h"

using namespace machine;

namespace {

// The cast through int16_t keeps the sign, and fractions round down: -0.5 is 0xFFFF8000 and gives
// -1.
int32_t Whole(int32_t fixed) { return static_cast<int16_t>(static_cast<uint32_t>(fixed) >> 16); }
int32_t Fixed(int32_t whole) { return static_cast<int32_t>(static_cast<uint32_t>(whole) << 16); }

}  // namespace

CSiegeMachine::CSiegeMachine(CCreature& self, uint8_t occupancyBit, uint32_t msCap)
    : m_animator(*this), m_self(self), m_bit(occupancyBit), m_msCap(msCap) {}

// --- the route ---

uint32_t CSiegeMachine::RouteCount() const {
    // Both paths must exist and the side path must have points, but the count comes from the
    // approach path alone.
    const NodePath* approach = World().WalkerPath(kNodeClassApproach, m_pathIndex);
    const NodePath* side = World().WalkerPath(kNodeClassSide, m_pathIndex);
    if (!approach || !side || side->empty())
        return 0;
    return static_cast<uint32_t>(std::min<size_t>(approach->size(), 255));
}

bool CSiegeMachine::RoutePoint(uint32_t k, int32_t& x, int32_t& y) const {
    const NodePath* approach = World().WalkerPath(kNodeClassApproach, m_pathIndex);
    const NodePath* side = World().WalkerPath(kNodeClassSide, m_pathIndex);
    if (!approach || !side || side->empty() || k >= approach->size())
        return false;
    // The side path runs backwards; a shorter side path ends at its first point.
    const size_t back = k < side->size() ? side->size() - 1 - k : 0;
    const MapPoint& a = (*approach)[k];
    const MapPoint& b = (*side)[back];
    x = static_cast<int32_t>((int64_t(a.x) + b.x) / 2);
    // The 22 is halved with the sum, so the point lies 11 pixels below the midpoint: 100 and 120
    // give 121.
    y = static_cast<int32_t>((int64_t(a.y) + b.y + 22) / 2);
    return true;
}

void CSiegeMachine::HeadFor(uint32_t k, int32_t px, int32_t py) {
    int32_t x = 0;
    int32_t y = 0;
    // Without such a point the old target stays, yet heading and velocity are still worked out
    // afresh.
    if (RoutePoint(k, x, y)) {
        m_targetX = static_cast<uint16_t>(x);
        m_targetY = static_cast<uint16_t>(y);
    }
    HeadTowards(px, py);
}

void CSiegeMachine::HeadTowards(int32_t x, int32_t y) {
    const CreatureAnimSet* set = m_self.GetSet();
    const uint32_t speed = set ? set->speed : 0;
    // Velocities are 16.16 pixels per millisecond. At speed 100 they are 463 and 299; over the
    // 2404 ms period that PlaceMachine derives, this makes about 16.98 by 10.97 pixels, just under
    // 17 by 11.
    const int32_t ax = static_cast<int32_t>(uint64_t(speed) * 2896 / 625);
    const int32_t ay = static_cast<int32_t>(uint64_t(speed) * 31856 / 10625);
    const bool up = int32_t(m_targetY) < y;
    // A target level with the machine counts as right or down, so the heading is one of the four
    // diagonals.
    if (int32_t(m_targetX) < x) {
        m_dx = -ax;
        m_heading = up ? 224 : 160;
    } else {
        m_dx = ax;
        m_heading = up ? 32 : 96;
    }
    m_dy = up ? -ay : ay;
}

SoldierCell CSiegeMachine::TargetCell() const { return World().MapToCell(m_targetX, m_targetY); }

// --- the block ---

void CSiegeMachine::BlockCells(SoldierCell anchor, SoldierCell out[4]) const {
    const ISoldierWorld& world = World();
    // Steps up-left, right and up-left again form a diamond: the anchor lowest, one cell to each
    // side above it, and the last at the top.
    out[0] = anchor;
    out[1] = world.StepCell(anchor, 224);
    out[2] = world.StepCell(out[1], 64);
    out[3] = world.StepCell(out[2], 224);
}

void CSiegeMachine::SetBlock(SoldierCell anchor) {
    SoldierCell cells[4];
    BlockCells(anchor, cells);
    for (const SoldierCell& c : cells)
        if (World().InGrid(c.x, c.y))
            World().SetCellBits(c.x, c.y, m_bit);
}

void CSiegeMachine::ClearBlock(SoldierCell anchor) {
    SoldierCell cells[4];
    BlockCells(anchor, cells);
    for (const SoldierCell& c : cells)
        if (World().InGrid(c.x, c.y))
            World().ClearCellBits(c.x, c.y, m_bit);
}

bool CSiegeMachine::BlockOccupied(SoldierCell anchor) const {
    SoldierCell cells[4];
    BlockCells(anchor, cells);
    for (const SoldierCell& c : cells)
        if (World().TestCell(c.x, c.y, 1))
            return true;
    return false;
}

void CSiegeMachine::ExtraCells(SoldierCell cell, SoldierCell out[2]) const {
    const ISoldierWorld& world = World();
    SoldierCell block[4];
    BlockCells(cell, block);
    // Each case picks the two cells directly in front of the block in the heading, so the steps
    // depend on the order in which BlockCells fills its array.
    switch (m_heading) {
    case 32:
        out[0] = world.StepCell(block[3], 64);
        out[1] = world.StepCell(out[0], 224);
        break;
    case 96:
        out[0] = world.StepCell(cell, 64);
        out[1] = world.StepCell(out[0], 160);
        break;
    case 160:
        out[0] = world.StepCell(cell, 192);
        out[1] = world.StepCell(out[0], 96);
        break;
    default:
        out[0] = world.StepCell(block[3], 192);
        out[1] = world.StepCell(out[0], 32);
        break;
    }
}

bool CSiegeMachine::CanEnter(SoldierCell cell, bool skipTests) const {
    if (skipTests)
        return true;
    if (BlockOccupied(cell))
        return false;
    // At the target cell the look-ahead is skipped, so a machine can reach it with something
    // standing just beyond.
    if (cell == TargetCell())
        return true;
    SoldierCell extra[2];
    ExtraCells(cell, extra);
    return !World().TestCell(extra[0].x, extra[0].y, 1) && !World().TestCell(extra[1].x, extra[1].y, 1);
}

// --- timing ---

bool CSiegeMachine::AccountTime(int64_t& ms) {
    const uint32_t period = std::max<uint32_t>(m_stepPeriod, 1);
    m_stepTimer += static_cast<uint32_t>(std::max<int64_t>(ms, 0));
    // With a period of 1000 and the timer at 300, a catch-up of 200 adds 200 to ms and brings the
    // timer to 500; a catch-up of 900 spends 700 to finish the period and keeps 200.
    if (m_stepTimer < period && m_catchUp > 0) {
        if (uint64_t(m_stepTimer) + m_catchUp <= period) {
            ms += m_catchUp;
            m_stepTimer += m_catchUp;
            m_catchUp = 0;
        } else if (m_stepTimer == 0) {
            // The timer is still 0 only when no time has passed; spending half a period then keeps
            // the machine from crossing a whole cell in one jump.
            const uint32_t half = period / 2;
            m_catchUp -= half;
            ms = half;
            m_stepTimer = half;
        } else {
            const uint32_t rest = period - m_stepTimer;
            m_catchUp -= rest;
            ms += rest;
            m_stepTimer = period;
        }
    }
    if (m_stepTimer < period)
        return false;
    // A 150 ms step that brings the timer to 1050 of 1000 is cut to 100 ms; the other 50 are not
    // carried over.
    ms = std::max<int64_t>(ms - (int64_t(m_stepTimer) - period), 0);
    m_stepTimer = 0;
    return true;
}

void CSiegeMachine::RewindTimer(int64_t ms) {
    const int64_t period = std::max<uint32_t>(m_stepPeriod, 1);
    // Taking back 100 ms just after a period of 1000 ended gives -100, which wraps to 900, the
    // value before that step.
    int64_t t = (int64_t(m_stepTimer) - ms) % period;
    if (t < 0)
        t += period;
    m_stepTimer = static_cast<uint32_t>(t);
}

void CSiegeMachine::MirrorTimer() {
    // Turning round at 300 of 1000 leaves 300 to walk back, so the timer becomes 700.
    if (m_stepTimer != 0 && m_stepTimer <= m_stepPeriod)
        m_stepTimer = m_stepPeriod - m_stepTimer;
}

uint8_t CSiegeMachine::TurnedTowardsHeading(uint8_t direction) const {
    if (direction == m_heading)
        return direction;
    // The byte difference wraps, which finds the shorter way round: from 224 to heading 32 it is
    // 64, so the direction goes to 0 and then to 32. An exact half turn goes downwards.
    return static_cast<uint8_t>(uint8_t(m_heading - direction) < 128 ? direction + 32 : direction - 32);
}

// --- placing, catching up, burning ---

void CSiegeMachine::PlaceMachine(const CreatureAnimSet& set, uint16_t id, uint32_t parameter) {
    // The lowest byte is the town and the next one the path: 0x0203 means path 2 of town 3.
    m_fields.town = static_cast<uint8_t>(parameter);
    m_pathIndex = static_cast<uint8_t>(parameter >> 8);
    m_self.m_id = id;
    const uint8_t start = m_animator.SetAction(set, kWalk);
    m_self.m_frame = start == kNoPhase ? 0 : start;
    m_animator.m_nextFrameTime = 0;
    const uint32_t count = RouteCount();
    m_pointIndex = count > 1 ? 1 : 0;
    int32_t x = 0;
    int32_t y = 0;
    RoutePoint(0, x, y);
    m_self.m_x = Fixed(x);
    m_self.m_y = Fixed(y);
    // Point 0 is the fallback target, kept when HeadFor finds no route point.
    m_targetX = static_cast<uint16_t>(x);
    m_targetY = static_cast<uint16_t>(y);
    HeadFor(m_pointIndex, x, y);
    m_self.m_direction = m_heading;
    m_self.AllocSliceLinks(set);
    CreatureEndMove(m_self, set, nullptr);
    m_anchor = World().MapToCell(x, y);
    SetBlock(m_anchor);
    m_stepTimer = 0;
    m_catchUp = 0;
    m_stepPeriod = std::clamp<uint32_t>(240416 / std::max<uint32_t>(set.speed, 1), 1, 0xFFFF);
    m_fields.x = static_cast<int16_t>(x);
    m_fields.y = static_cast<int16_t>(y);
    m_fields.ramTime = 0;
    m_lastRamTime = 0;
}

void CSiegeMachine::TakeCatchUp() {
    // A value that differs from the one GiveCatchUp stored was written from elsewhere and replaces
    // the catch-up; otherwise m_catchUp carries on. Negative values count as 0.
    if (m_fields.ramTime != m_lastRamTime)
        m_catchUp = m_fields.ramTime > 0 ? static_cast<uint32_t>(m_fields.ramTime) : 0;
}

void CSiegeMachine::GiveCatchUp() {
    m_fields.ramTime = static_cast<int32_t>(std::min<uint32_t>(m_catchUp, 0x7FFFFFFF));
    m_lastRamTime = m_fields.ramTime;
    m_fields.x = static_cast<int16_t>(m_self.MapX());
    m_fields.y = static_cast<int16_t>(m_self.MapY());
}

void CSiegeMachine::PlayFromList(uint32_t list, int32_t x, int32_t y) const {
    const uint32_t n = World().SoundListSize(list);
    // The list's sounds have consecutive ids starting at the list number; an empty list stays
    // silent and avoids a modulo by zero.
    if (n > 0)
        World().PlaySoundAt(x, y, list + static_cast<uint32_t>(g_UiRandom.Next()) % n);
}

bool CSiegeMachine::Burn(uint32_t ms, uint32_t burningEffect) {
    ISoldierWorld& world = World();
    // Zero means not yet burning. The countdown is lowered only while it exceeds the amount burnt,
    // so it never returns to zero and this start runs once.
    if (m_burnCountdown == 0) {
        m_burnCountdown = kBurnStart;
        const int32_t x = m_self.m_x;
        const int32_t y = m_self.m_y;
        world.AddCreature(x, y, kEffectType, kFire, 32);
        m_burnFigure = world.AddCreature(x, y, kEffectType, burningEffect, 32);
        for (uint32_t i = 0; i < kSplinters; ++i)
            world.AddCreature(x, y, kSplinterType, 0, static_cast<uint8_t>(g_UiRandom.Next()));
        PlayFromList(kSoundCollapse, m_self.MapX(), m_self.MapY());
        // Hidden from now on: the machine's own picture goes.
        m_self.Invalidate();
    }
    const uint32_t burnt = ms * 8;
    if (m_burnCountdown > burnt) {
        m_burnCountdown = static_cast<uint16_t>(m_burnCountdown - burnt);
        // Below 32768 the shift gives an alpha from 255 down to 0; at 8 units per millisecond the
        // fade lasts about 4096 ms.
        if (m_burnCountdown < 32768)
            world.SetFigureAlpha(m_burnFigure, static_cast<uint8_t>(m_burnCountdown >> 7));
        return true;
    }
    world.RemoveEffect(m_burnFigure);
    m_burnFigure = 0;
    // The cells stay occupied during the fire and are freed only when it ends.
    ClearBlock(m_anchor);
    return false;
}

bool CSiegeMachine::TargetPassed(int32_t x, int32_t y) const {
    const auto passed = [](int32_t v, int32_t velocity, int32_t target) {
        // Reaching either axis is enough. An axis without velocity is ignored, so a machine of
        // speed 0 never arrives.
        return velocity != 0 && (v == target || (velocity > 0 ? v > target : v < target));
    };
    return passed(x, m_dx, m_targetX) || passed(y, m_dy, m_targetY);
}

void CSiegeMachine::StorePose(const CreatureAnimSet& set, int32_t x, int32_t y, uint8_t direction,
                              uint8_t frame) {
    // Only a changed pose goes through the begin and end of a move, while the siege fields are
    // written in either case.
    if (x != m_self.m_x || y != m_self.m_y || direction != m_self.m_direction || frame != m_self.m_frame) {
        DodRect old{};
        CreatureBeginMove(m_self, set, &old);
        m_self.m_x = x;
        m_self.m_y = y;
        m_self.m_direction = direction;
        m_self.m_frame = frame;
        CreatureEndMove(m_self, set, &old);
    }
    m_fields.x = static_cast<int16_t>(Whole(x));
    m_fields.y = static_cast<int16_t>(Whole(y));
}
