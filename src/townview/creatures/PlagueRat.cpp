/*
 * Runs the rats of a town: each tick moves a rat straight ahead, advances its animation and, when
 * the animator has changed the step counter, decides about a turn. Tick first asks MayStay and
 * returns false when the rat is to go. Turn base and range come from a per-set table that is
 * filled while a kind file loads.
 */
#include "townview/creatures/PlagueRat.h"

#include <algorithm>

#include "common/Random.h"
#include "townview/LightningView.h"
#include "townview/creatures/CreatureOps.h"
#include "townview/creatures/CreatureRegistry.h"
#include "townview/creatures/TownAnimal.h"
#include "world/Town.h"

namespace {

bool Coin() { return (g_UiRandom.Next() & 1) != 0; }

}  // namespace

GroundParamTable& CPestratte::Params() {
    static GroundParamTable table;
    return table;
}

void CPestratte::UnloadKind() {
    Params().Clear();
    KindTable().Clear();
}

bool CPestratte::ReadParams(LetCursor& cursor, CreatureAnimSet&) {
    return GroundReadParams(cursor, &Params().reading);
}

bool CPestratte::LoadKindFile(const char* name) {
    // ReadParams only fills the pending reading. The counts before and after the load tell Commit
    // which sets the file added.
    const uint32_t before = KindTable().Count();
    Params().reading = {};
    const bool ok = TCreatureKind::LoadKindFile(name);
    Params().Commit(before, KindTable().Count());
    return ok;
}

void CPestratte::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    const uint32_t count = KindTable().Count();
    // Parameter 1 means set 0, parameter 2 set 1. The count test avoids a modulo by 0 while no set
    // is loaded.
    const uint32_t set =
        parameter != 0 ? parameter - 1 : (count > 0 ? uint32_t(g_UiRandom.Next()) % count : 0);
    m_walk.Init(1, true, false, false);
    m_counter = 0;
    if (!PlaceOnSet(set, x, y, direction, id))
        return;
    const uint8_t frame = m_animator.SetAction(*GetSet(), kWalk);
    if (frame != kNoPhase)
        SetPose(m_x, m_y, m_direction, frame);
}

void CPestratte::MoveTo(int32_t x, int32_t y, uint8_t direction) {
    SetPose(int32_t(uint32_t(x) << 16), int32_t(uint32_t(y) << 16), direction, m_frame);
}

bool CPestratte::IsFree(uint8_t direction) const {
    const CLightningView* view = CreatureView();
    return view && m_walk.Probe(*view, MapX(), MapY(), direction, true, m_id);
}

bool CPestratte::MayStay() const {
    const CLightningView* view = CreatureView();
    if (!view || view->GetMapId() < 0 || view->GetMapId() >= kFirstNonTownMap)
        return false;
    const int town = view->ShownTown();
    const bool plague = town < kTownCount && (g_Towns[town].m_stateFlags & TSF_PLAGUE) != 0;
    const int32_t x = MapX(), y = MapY();
    const int32_t left = view->m_scrollX, top = view->m_scrollY;
    // Without the plague a rat stays only while its point lies within the shown part of the map,
    // so scrolling away removes it.
    if (!plague && (x < left || x > left + view->GetWidth() || y < top || y > top + view->GetHeight()))
        return false;
    uint32_t column = 0, row = 0;
    return view->MapToCell(x, y, &column, &row) && (view->LotMapByte(column, row) & 0x80) != 0;
}

bool CPestratte::Tick() {
    CLightningView* view = CreatureView();
    const CreatureAnimSet* set = GetSet();
    const GroundTurnParams* p = ParamsOf(m_set);
    if (!view || !set || !p || !MayStay())
        return false;
    const CCreatureRegistry* registry = CreatureRegistryOfView();
    // At most one second is made up for, so a long pause does not throw the rat far across the
    // map.
    const uint32_t ms = std::min<uint32_t>(registry ? registry->GetElapsed() : 0, 1000);
    // A rat steps without looking; the probe below turns it.
    int32_t dx = 0, dy = 0;
    CStadttier::GroundStep(m_direction, CStadttier::SpeedUnits(ms, set->speed), &dx, &dy);
    const int32_t x = m_x + dx, y = m_y + dy;
    uint8_t direction = m_direction;
    const uint8_t oldCounter = m_counter;
    uint8_t frame = m_animator.Step(*set, *this, &m_counter);
    bool boxed = false;
    // The ground is probed only when the counter has changed, and from the old position, as the
    // new one is not stored yet. A turn therefore takes effect with the next step.
    if (m_counter != oldCounter) {
        if (IsFree(direction)) {
            if (uint32_t(m_counter) > p->turnBase) {
                m_counter = GroundReloadCounter(*p);
                // An odd counter tries direction - 32 first and falls back to + 32; an even one
                // tries only + 32. The byte wraps, so 0 - 32 is 224. If the tried ways are
                // blocked, the rat keeps its direction.
                if ((m_counter & 1) && IsFree(uint8_t(direction - 32)))
                    direction = uint8_t(direction - 32);
                else if (IsFree(uint8_t(direction + 32)))
                    direction = uint8_t(direction + 32);
            }
        } else {
            if (m_animator.m_action != kWalk && m_animator.m_action != kRun) {
                const uint8_t start = m_animator.SetAction(*set, kWalk);
                if (start != kNoPhase)
                    frame = start;
            }
            m_counter = GroundReloadCounter(*p);
            boxed = !GroundTurnAway([&](uint8_t d) { return IsFree(d); }, &direction, Coin);
        }
    }
    if (x == m_x && y == m_y && frame == m_frame && direction == m_direction)
        return true;
    SetPose(x, y, direction, frame);
    // The unsigned comparison covers both borders: -1 becomes 4294967295 and counts as outside.
    const bool inside =
        uint32_t(MapX()) < uint32_t(view->m_pixelWidth) && uint32_t(MapY()) < uint32_t(view->m_pixelHeight);
    return inside && !boxed;
}
