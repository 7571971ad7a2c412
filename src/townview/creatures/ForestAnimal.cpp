/*
 * Walks, runs, stands and grazes a forest animal over the town map. Tick moves it, and when the
 * turn counter has changed it turns away from obstacles or, with the counter past its base, lets
 * Decide choose a turn or a plan. The plan in m_planned is only a wish: when an action ends,
 * OnActionEnd asks NextAction for a step toward it, through the transition phases the set has.
 * Tick returns false, and the registry removes the animal, when it gets onto a lot or off the map,
 * or when the display option for ambient figures is off.
 */
#include "townview/creatures/ForestAnimal.h"

#include <algorithm>

#include "common/Random.h"
#include "townview/LightningView.h"
#include "townview/creatures/CreatureOps.h"
#include "townview/creatures/CreatureRegistry.h"
#include "townview/creatures/TownAnimal.h"

namespace {

// The meadow ground on which a forest animal stops to stand, run or graze.
constexpr uint16_t kMeadowCategory = 40;

bool Coin() { return (g_UiRandom.Next() & 1) != 0; }

}  // namespace

GroundParamTable& CWaldtier::Params() {
    static GroundParamTable table;
    return table;
}

void CWaldtier::UnloadKind() {
    Params().Clear();
    KindTable().Clear();
}

bool CWaldtier::ReadParams(LetCursor& cursor, CreatureAnimSet&) {
    return GroundReadParams(cursor, &Params().reading);
}

bool CWaldtier::LoadKindFile(const char* name) {
    const uint32_t before = KindTable().Count();
    Params().reading = {};
    const bool ok = TCreatureKind::LoadKindFile(name);
    Params().Commit(before, KindTable().Count());
    return ok;
}

// Works from its arguments alone: ending is the action that ran out, planned the one wanted. A run
// toward standing with the transitions present goes kRun, kOutOfRunning, kIntoStanding, kStand; a
// set without them jumps straight to kStand. kNoChange leaves the animator's next action alone.
uint8_t CWaldtier::NextAction(uint8_t ending, uint8_t planned, const std::function<bool(uint8_t)>& present,
                              bool grass, const std::function<bool()>& graze) {
    const auto either = [&](uint8_t transition, uint8_t plain) {
        return present(transition) ? transition : plain;
    };
    switch (ending) {
    case kWalk:
        // Off the meadow a walking animal walks on, and its plan waits until a walk ends on meadow
        // ground.
        if (!grass)
            return kNoChange;
        if (planned == kStand)
            return either(kIntoStanding, kStand);
        if (planned == kRun)
            return either(kIntoRunning, kRun);
        return graze() ? kGraze : kNoChange;
    case kStand:
        // With this phase in the set, standing is left only through it; where to go is decided
        // when it ends.
        if (present(kOutOfStanding))
            return planned == kStand ? kNoChange : kOutOfStanding;
        if (planned == kWalk)
            return kWalk;
        return planned == kRun ? either(kIntoRunning, kRun) : kNoChange;
    case kRun:
        if (planned == kWalk)
            return either(kOutOfRunning, kWalk);
        if (planned == kStand)
            return present(kOutOfRunning) ? kOutOfRunning : either(kIntoStanding, kStand);
        return kNoChange;
    case kStandHoldRaised: return planned == kStand ? kNoChange : kStandHoldFirst;
    case kIntoStanding: return present(kOutOfStanding) ? kStand : kStandPingPong;
    case kOutOfStanding:
    case kStandHoldFirst:
        if (planned == kWalk)
            return kWalk;
        if (planned == kStand)
            return kIntoStanding;
        return planned == kRun ? either(kIntoRunning, kRun) : kNoChange;
    case kIntoRunning: return kRun;
    case kOutOfRunning:
    case kGrazeBack:
        if (planned == kWalk)
            return kWalk;
        return planned == kStand ? either(kIntoStanding, kStand) : kNoChange;
    case kGraze: return kGrazeBack;
    default: return kNoChange;
    }
}

void CWaldtier::Animator::OnActionEnd(const CreatureAnimSet& set) {
    // Without a view or a cell the ground counts as meadow, so the plan is not held up.
    bool grass = true;
    if (const CLightningView* view = CreatureView()) {
        uint32_t column = 0, row = 0;
        if (view->MapToCell(m_owner.MapX(), m_owner.MapY(), &column, &row))
            grass = view->GroundCategoryAt(m_owner.MapX(), m_owner.MapY()) == kMeadowCategory;
    }
    const uint8_t next = NextAction(
        m_action, m_owner.m_planned,
        [&](uint8_t code) { return CCreatureAnimator::FindPhase(set, code) != kNoPhase; }, grass,
        [&] { return GroundPhaseUsable(&set, kStand, m_owner.m_direction) && (g_UiRandom.Next() & 7) == 0; });
    if (next != kNoChange)
        m_nextAction = next;
}

void CWaldtier::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    const uint32_t count = KindTable().Count();
    const uint32_t set =
        parameter != 0 ? parameter - 1 : (count > 0 ? uint32_t(g_UiRandom.Next()) % count : 0);
    m_walk.Init(20, true, false, false);
    m_planned = kWalk;
    m_counter = 0;
    // A false return must stop here, as GetSet() is dereferenced next.
    if (!PlaceOnSet(set, x, y, direction, id))
        return;
    const uint8_t frame = m_animator.SetAction(*GetSet(), kWalk);
    if (frame != kNoPhase)
        SetPose(m_x, m_y, m_direction, frame);
}

void CWaldtier::MoveTo(int32_t x, int32_t y, uint8_t direction) {
    SetPose(int32_t(uint32_t(x) << 16), int32_t(uint32_t(y) << 16), direction, m_frame);
}

bool CWaldtier::IsFree(uint8_t direction) const {
    const CLightningView* view = CreatureView();
    return view && m_walk.Probe(*view, MapX(), MapY(), direction, true, m_id);
}

// The choice when the turn counter ran out, by the action that is playing.
void CWaldtier::Decide(uint8_t* direction) {
    const CreatureAnimSet* set = GetSet();
    const bool stand = GroundPhaseUsable(set, kStand, m_direction);
    const bool run = GroundPhaseUsable(set, kRun, m_direction);
    switch (m_animator.m_action) {
    case kWalk: {
        // Stand and run both usable give n = 10: 0 may turn, 1 to 8 plan to stand and 9 to run.
        // With run alone n = 2 and 1 means run; with neither n = 1, so only the turn is left. A
        // turn keeps m_planned as it was.
        const int32_t n = (run ? 2 : 1) + (stand ? 8 : 0);
        const int32_t r = g_UiRandom.Next() % n;
        if (r != 0) {
            m_planned = stand && r != 9 ? kStand : kRun;
        } else if ((m_counter & 1) && IsFree(uint8_t(*direction - 32))) {
            *direction = uint8_t(*direction - 32);
        } else if (IsFree(uint8_t(*direction + 32))) {
            *direction = uint8_t(*direction + 32);
        }
        break;
    }
    case kStand:
    case kStandPingPong:
    case kStandHoldRaised:
    case kIntoStanding:
    case kGraze:
    case kStandHoldFirst:
    case kGrazeBack:
        // Four in five draws stay standing; the fifth is split evenly between running and walking
        // where running is usable, else it is walking.
        if (g_UiRandom.Next() % 5 != 0) {
            m_planned = kStand;
        } else {
            const int32_t n = run ? 2 : 1;
            m_planned = g_UiRandom.Next() % n != 0 ? kRun : kWalk;
        }
        break;
    case kRun:
    case kIntoRunning:
    case kOutOfRunning: {
        // Eight in nine draws go over to standing; without a usable standing phase n = 1 always
        // yields a walk.
        const int32_t n = stand ? 9 : 1;
        m_planned = g_UiRandom.Next() % n != 0 ? kStand : kWalk;
        break;
    }
    default: break;
    }
}

bool CWaldtier::Tick() {
    CLightningView* view = CreatureView();
    const CreatureAnimSet* set = GetSet();
    const GroundTurnParams* p = ParamsOf(m_set);
    if (!view || !set || !p || !view->GetDisplayOption(kOptionAmbientFigures))
        return false;
    // Forest animals keep off the town's lots.
    uint32_t column = 0, row = 0;
    if (!view->MapToCell(MapX(), MapY(), &column, &row) || (view->LotMapByte(column, row) & 0x80) != 0)
        return false;
    const CCreatureRegistry* registry = CreatureRegistryOfView();
    const uint32_t ms = std::min<uint32_t>(registry ? registry->GetElapsed() : 0, 1000);
    int32_t x = m_x, y = m_y;
    uint8_t direction = m_direction;
    const uint8_t action = m_animator.m_action;
    // The transitions move at walking pace, kRun at twice that; a blocked animal plays its action
    // on the spot.
    if ((action == kWalk || action == kRun || action == kIntoRunning || action == kOutOfRunning) &&
        IsFree(direction)) {
        int32_t dx = 0, dy = 0;
        CStadttier::GroundStep(direction, CStadttier::SpeedUnits(ms, set->speed) * (action == kRun ? 2 : 1),
                               &dx, &dy);
        x += dx;
        y += dy;
    }
    const uint8_t oldCounter = m_counter;
    uint8_t frame = m_animator.Step(*set, *this, &m_counter);
    bool boxed = false;
    if (m_counter != oldCounter) {
        // IsFree still probes from the old position, as x and y are stored only by SetPose.
        if (!IsFree(direction)) {
            // Blocked: it always walks on, turned away from what blocks it.
            if (m_animator.m_action != kWalk) {
                const uint8_t start = m_animator.SetAction(*set, kWalk);
                if (start != kNoPhase)
                    frame = start;
            }
            // Step may already have queued standing or running; queue and plan are both set to
            // walking so that neither holds the animal in front of the obstacle.
            m_animator.SetNextAction(kWalk);
            m_planned = kWalk;
            m_counter = GroundReloadCounter(*p);
            boxed = !GroundTurnAway([&](uint8_t d) { return IsFree(d); }, &direction, Coin);
        } else if (uint32_t(m_counter) > p->turnBase) {
            // Reloaded before Decide, where an odd new counter tries the turn by -32 first.
            m_counter = GroundReloadCounter(*p);
            Decide(&direction);
        }
    }
    if (x == m_x && y == m_y && frame == m_frame && direction == m_direction)
        return true;
    SetPose(x, y, direction, frame);
    // SetPose came first, so this tests the new position; cast to unsigned, a negative one is huge
    // and fails as well.
    const bool inside =
        uint32_t(MapX()) < uint32_t(view->m_pixelWidth) && uint32_t(MapY()) < uint32_t(view->m_pixelHeight);
    return inside && !boxed;
}
