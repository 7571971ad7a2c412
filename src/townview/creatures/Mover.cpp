/*
 * Sets up a walking figure and gives it the velocity and time for its next cell step. It only
 * fills in these values; the position itself does not advance here.
 */
#include "townview/creatures/Mover.h"

#include <algorithm>

#include "townview/LightningView.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/CreatureOps.h"

namespace {

// Milliseconds of one cell step at a speed; at least 1 so that no speed divides by 0.
uint32_t CellStepTime(uint32_t speed) {
    // Speed 100 gives 2581 ms. Speed 0 counts as 1, and speeds above 258160 are raised from 0 to 1
    // ms.
    return std::max<uint32_t>(258160u / std::max<uint32_t>(speed, 1), 1);
}

}  // namespace

void CMover::SetVelocity(const CreatureAnimSet& set, uint8_t direction) {
    MoverVelocity(set.speed, direction, &m_vx, &m_vy);
}

void CMover::InitAt(int32_t x, int32_t y, uint8_t direction, const CreatureAnimSet& set, uint16_t id) {
    m_self.m_direction = direction;
    m_targetDirection = direction;
    m_self.m_x = x;
    m_self.m_y = y;
    m_self.m_id = id;
    m_stepDone = m_stepTotal = 0;
    m_self.AllocSliceLinks(set);
    // No old rectangle is passed, as the figure has not been drawn yet.
    CreatureEndMove(m_self, set, nullptr);
}

void CMover::HeadForCell(uint32_t column, uint32_t row, const CreatureAnimSet& set) {
    const CLightningView* view = CreatureView();
    if (!view)
        return;
    int32_t px = 0;
    int32_t py = 0;
    view->CellToMap(column, row, &px, &py);
    const uint32_t duration = CellStepTime(set.speed);
    m_stepTotal = static_cast<uint16_t>(std::min<uint32_t>(m_stepTotal + duration, 0xFFFF));
    // Velocity is 16.16 map pixels per millisecond: 25 pixels in 1000 ms give 1638.
    m_vx = static_cast<int32_t>(static_cast<double>(px - m_self.MapX()) / duration * 65536.0);
    m_vy = static_cast<int32_t>(static_cast<double>(py - m_self.MapY()) / duration * 65536.0);
}
