/*
 * Lets animals roam by splitting each tick into movement, animation and decision. Tick moves the
 * figure by the elapsed time if the way ahead is free, then steps the animator, and only when that
 * changes m_counter does it turn the animal or draw a new planned action. The plan is not applied
 * at once: when an action ends, the animator asks NextAction for the next link of the chain that
 * leads to it. The turn parameters live in a table parallel to the kind's sets, filled as each
 * file is loaded.
 */
#include "townview/creatures/TownAnimal.h"

#include "common/Random.h"
#include "townview/LightningView.h"
#include "townview/creatures/CreatureOps.h"
#include "townview/creatures/CreatureRegistry.h"

// Carries the values from ReadParams to LoadKindFile, which stores them once the set's index is
// known.
CStadttier::Params CStadttier::s_reading;

std::vector<CStadttier::Params>& CStadttier::Table() {
    static std::vector<Params> table;
    return table;
}

// The pointer goes into the vector, so it must not be kept across a load or unload of the kind.
const CStadttier::Params* CStadttier::ParamsOf(uint32_t set) {
    return set < Table().size() ? &Table()[set] : nullptr;
}

void CStadttier::UnloadKind() {
    Table().clear();
    KindTable().Clear();
}

bool CStadttier::ReadParams(LetCursor& cursor, CreatureAnimSet&) {
    const uint32_t m = cursor.ReadU32();
    uint32_t values[2] = {};
    // Values past the second are still read, so the cursor ends behind the whole block; a failed
    // read ends the loop whatever the count says.
    for (uint32_t i = 0; i < m && !cursor.Failed(); ++i) {
        const uint32_t v = cursor.ReadU32();
        if (i < 2)
            values[i] = v;
    }
    s_reading = {values[0], values[1]};
    return !cursor.Failed();
}

bool CStadttier::LoadKindFile(const char* name) {
    const uint32_t before = KindTable().Count();
    // Cleared first, so that a file without parameters does not inherit those of the file before
    // it.
    s_reading = {};
    const bool ok = TCreatureKind::LoadKindFile(name);
    // The parameter table grows only if the load really added a set, which keeps both tables on
    // the same index.
    if (KindTable().Count() > before) {
        Table().resize(KindTable().Count());
        Table().back() = s_reading;
    }
    return ok;
}

// A change may take several calls, one per ending action. From standing to running with all
// transitions present, kStand gives 135, 135 gives 137, and 137 gives kRun; with none present
// kStand gives kRun directly.
uint8_t CStadttier::NextAction(uint8_t ending, uint8_t planned, const std::function<bool(uint8_t)>& present) {
    const auto either = [&](uint8_t transition, uint8_t plain) {
        return present(transition) ? transition : plain;
    };
    switch (ending) {
    case kWalk:
        if (planned == kStand)
            return either(kIntoStanding, kStand);
        if (planned == kRun)
            return either(kIntoRunning, kRun);
        return kNoChange;
    case kStand:
        if (planned == kWalk)
            return either(kOutOfStanding, kWalk);
        if (planned == kRun)
            return present(kOutOfStanding) ? kOutOfStanding : either(kIntoRunning, kRun);
        return kNoChange;
    case kRun:
        if (planned == kWalk)
            return either(kOutOfRunning, kWalk);
        if (planned == kStand)
            return present(kOutOfRunning) ? kOutOfRunning : either(kIntoStanding, kStand);
        return kNoChange;
    case kIntoStanding: return kStand;
    case kOutOfStanding:
        if (planned == kWalk)
            return kWalk;
        if (planned == kStand)
            return kIntoStanding;
        return planned == kRun ? either(kIntoRunning, kRun) : kNoChange;
    case kIntoRunning: return kRun;
    case kOutOfRunning:
        if (planned == kWalk)
            return kWalk;
        if (planned == kStand)
            return either(kIntoStanding, kStand);
        return kNoChange;
    default: return kNoChange;
    }
}

void CStadttier::GroundStep(uint8_t direction, uint32_t u, int32_t* dx, int32_t* dy) {
    const int32_t s = int32_t(u);
    // 181 / 256 is about the sine of 45 degrees, and 22 / 34 shortens the vertical part. For u =
    // 1000 a straight step is 1000 across or 647 down, a diagonal one 707 and 457. SpeedUnits
    // gives at most 6871947, and even three times that keeps 181 * u within 32 bits; a larger
    // factor for running could break this.
    const int32_t a = int32_t((181u * u) >> 8);
    const int32_t vs = 22 * s / 34;
    const int32_t va = 22 * a / 34;
    *dx = *dy = 0;
    switch (direction) {
    case 0: *dy = -vs; break;
    case 32: *dx = a, *dy = -va; break;
    case 64: *dx = s; break;
    case 96: *dx = a, *dy = va; break;
    case 128: *dy = vs; break;
    case 160: *dx = -a, *dy = va; break;
    case 192: *dx = -s; break;
    case 224: *dx = -a, *dy = -va; break;
    default: break;
    }
}

void CStadttier::Animator::OnActionEnd(const CreatureAnimSet& set) {
    const uint8_t next = NextAction(m_action, m_owner.m_planned, [&](uint8_t code) {
        return CCreatureAnimator::FindPhase(set, code) != kNoPhase;
    });
    // With kNoChange the animator keeps the next action it already has.
    if (next != kNoChange)
        m_nextAction = next;
}

void CStadttier::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    const uint32_t count = KindTable().Count();
    // Parameter 1 means set 0, since 0 is taken by the random choice.
    const uint32_t set =
        parameter != 0 ? parameter - 1 : (count > 0 ? uint32_t(g_UiRandom.Next()) % count : 0);
    m_walk.Init(10, true, false, false);
    m_planned = kWalk;
    m_counter = 0;
    if (!PlaceOnSet(set, x, y, direction, id))
        return;
    const uint8_t frame = m_animator.SetAction(*GetSet(), kWalk);
    if (frame != 255)
        m_frame = frame;
}

void CStadttier::MoveTo(int32_t x, int32_t y, uint8_t direction) {
    // Map pixels become 16.16; the shift is done unsigned because a negative coordinate may come
    // in.
    SetPose(int32_t(uint32_t(x) << 16), int32_t(uint32_t(y) << 16), direction, m_frame);
}

bool CStadttier::IsFree(uint8_t direction) const {
    const CLightningView* view = CreatureView();
    return view && m_walk.Probe(*view, MapX(), MapY(), direction, true, m_id);
}

bool CStadttier::IsPhaseUsable(uint8_t code) const {
    const CreatureAnimSet* set = GetSet();
    if (!set)
        return false;
    // Having the phase is not enough: its first frame must also exist for the current direction,
    // so the answer can change when the animal turns.
    for (const LcrPhase& phase : set->phases)
        if (phase.code == code)
            return phase.first < set->FrameCount(m_direction);
    return false;
}

void CStadttier::Reload(const Params& p) {
    // The counter restarts between turnBase - turnRange + 1 and turnBase: with 20 and 5 that is 16
    // to 20. A range of 0 skips the draw and avoids a division by zero.
    const uint32_t turn = p.turnRange != 0 ? uint32_t(g_UiRandom.Next()) % p.turnRange : 0;
    m_counter = uint8_t(p.turnBase - turn);
}

bool CStadttier::TurnAway(uint8_t* direction) {
    // The search widens to both sides, but the turn is only one step of 32 towards the side that
    // opened first. If only the direction 64 to the right is free, the animal turns 32 now and may
    // still face an obstacle until the next counter change. At 128 both probes are the same
    // direction, so chance picks the side.
    for (uint32_t off : {32u, 64u, 96u, 128u}) {
        const bool plus = IsFree(uint8_t(*direction + off));
        const bool minus = IsFree(uint8_t(*direction - off));
        if (!plus && !minus)
            continue;
        if (!plus)
            *direction = uint8_t(*direction - 32);
        else if (!minus)
            *direction = uint8_t(*direction + 32);
        else
            *direction = uint8_t(*direction + ((g_UiRandom.Next() & 1) ? 32 : -32));
        return true;
    }
    return false;
}

bool CStadttier::Tick() {
    CLightningView* view = CreatureView();
    const CreatureAnimSet* set = GetSet();
    const Params* p = ParamsOf(m_set);
    if (!view || !set || !p || !view->GetDisplayOption(kOptionAmbientFigures))
        return false;
    // Town animals keep to the town's lots.
    uint32_t column = 0, row = 0;
    if (!view->MapToCell(MapX(), MapY(), &column, &row) || (view->LotMapByte(column, row) & 0x80) == 0)
        return false;
    const CCreatureRegistry* registry = CreatureRegistryOfView();
    // The cap keeps a long pause from becoming one huge jump; without a registry no time passes.
    const uint32_t ms = std::min<uint32_t>(registry ? registry->GetElapsed() : 0, 1000);
    int32_t x = m_x, y = m_y;
    uint8_t direction = m_direction;
    const uint8_t action = m_animator.m_action;
    // Standing and its two transitions stay on the spot. The action is the one from before the
    // animator's step, so the time just elapsed is charged to what was being shown.
    if ((action == kWalk || action == kRun || action == kIntoRunning || action == kOutOfRunning) &&
        IsFree(direction)) {
        int32_t dx = 0, dy = 0;
        GroundStep(direction, SpeedUnits(ms, set->speed) * (action == kRun ? 3 : 1), &dx, &dy);
        x += dx;
        y += dy;
    }
    const uint8_t oldCounter = m_counter;
    uint8_t frame = m_animator.Step(*set, *this, &m_counter);
    bool boxed = false;
    if (m_counter != oldCounter) {
        if (!IsFree(direction)) {
            // A standing animal, or one in a transition, starts walking at once so that it can get
            // away; a walking or running one keeps its action and only turns.
            if (m_animator.m_action != kWalk && m_animator.m_action != kRun) {
                const uint8_t start = m_animator.SetAction(*set, kWalk);
                if (start != 255)
                    frame = start;
            }
            if (m_animator.m_nextAction != kRun)
                m_animator.SetNextAction(kWalk);
            if (m_planned != kRun)
                m_planned = kWalk;
            Reload(*p);
            boxed = !TurnAway(&direction);
        } else if (uint32_t(m_counter) > p->turnBase) {
            Reload(*p);
            const uint8_t ending = m_animator.m_action;
            const bool stand = IsPhaseUsable(kStand);
            const bool run = IsPhaseUsable(kRun);
            if (ending == kWalk) {
                // With standing and running usable r is 0 to 3: 0 turns, 1 and 2 stand, 3 runs.
                // With standing alone r stops at 2, with running alone 1 means run, and with
                // neither the only outcome is the turn.
                const int32_t n = (run ? 2 : 1) + (stand ? 2 : 0);
                const int32_t r = g_UiRandom.Next() % n;
                if (r == 0) {
                    // The freshly reloaded counter's parity serves as the coin for the side. If
                    // the left is blocked the right is tried, and if that is blocked too the
                    // direction stays.
                    if ((m_counter & 1) && IsFree(uint8_t(direction - 32)))
                        direction = uint8_t(direction - 32);
                    else if (IsFree(uint8_t(direction + 32)))
                        direction = uint8_t(direction + 32);
                } else {
                    m_planned = stand && r != 3 ? kStand : kRun;
                }
            } else if (ending == kStand || ending == kIntoStanding || ending == kOutOfStanding) {
                const int32_t n = run ? 2 : 1;
                m_planned = g_UiRandom.Next() % n != 0 ? kRun : kWalk;
            } else if (ending == kRun || ending == kIntoRunning || ending == kOutOfRunning) {
                // A running animal plans to stand in two of three draws; if it cannot stand it
                // always plans to walk.
                const int32_t n = stand ? 3 : 1;
                m_planned = g_UiRandom.Next() % n != 0 ? kStand : kWalk;
            }
        }
    }
    if (x == m_x && y == m_y && frame == m_frame && direction == m_direction)
        return true;
    SetPose(x, y, direction, frame);
    // As unsigned values negative coordinates become huge, so one comparison per axis covers both
    // edges.
    const bool inside =
        uint32_t(MapX()) < uint32_t(view->m_pixelWidth) && uint32_t(MapY()) < uint32_t(view->m_pixelHeight);
    return inside && !boxed;
}
