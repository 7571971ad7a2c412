/*
 * Animates the people of the town, each kind choosing its set when placed and its next action when
 * one ends. The citizens, the child and the beggar leave their placing to PlaceCitizen and add
 * only their own choices. The crier and the juggler stay on one spot, and the juggler also turns
 * there. The official is driven entirely here: he follows the view's path to its last node, plays
 * his actions there, walks back and then sets the timer for the next one.
 */
#include "townview/creatures/Townsfolk.h"

#include <algorithm>

#include "common/FrameClock.h"
#include "common/Random.h"
#include "townview/LetWriter.h"
#include "townview/LightningView.h"
#include "townview/creatures/CreatureRegistry.h"

namespace {

// A random set of a kind table (0 for an empty one).
uint32_t RandomSet(const CreatureKindTable& table) {
    const uint32_t count = table.Count();
    return count ? static_cast<uint32_t>(g_UiRandom.Next()) % count : 0;
}

// The official's elapsed time is taken as at most a second.
constexpr uint32_t kOfficialLongestStep = 1000;
// After his walk the next official comes this much later.
constexpr uint32_t kOfficialPause = 60000;

}  // namespace

template <class Kind, uint32_t TypeId> bool TCitizenKind<Kind, TypeId>::AmbientFigures() {
    const CLightningView* view = CreatureView();
    // Without a view the option counts as switched on.
    return !view || view->GetDisplayOption(kOptionAmbientFigures) != 0;
}

template <class Kind, uint32_t TypeId> uint32_t TCitizenKind<Kind, TypeId>::VarietySet() {
    // With the option off new figures all get set 0, the one set that CanWalk lets walk in that
    // case.
    return AmbientFigures() ? RandomSet(TCreatureKind<Kind, TypeId>::KindTable()) : 0;
}

// ---- the citizens ----

void CBuergerArm::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    PlaceCitizen(VarietySet(), x, y, direction, id, parameter);
}
// The option is looked up at each call, so switching it off also affects figures already placed
// with another set.
bool CBuergerArm::CanWalk() const { return AmbientFigures() || m_set == 0; }

void CBuergerWohlhabend::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    PlaceCitizen(VarietySet(), x, y, direction, id, parameter);
}
bool CBuergerWohlhabend::CanWalk() const { return AmbientFigures() || m_set == 0; }

void CBuergerReich::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    PlaceCitizen(VarietySet(), x, y, direction, id, parameter);
}
bool CBuergerReich::CanWalk() const { return AmbientFigures() || m_set == 0; }

void CKind::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t) {
    // A child never follows a path.
    PlaceCitizen(VarietySet(), x, y, direction, id, 0);
}
bool CKind::CanWalk() const { return AmbientFigures() || m_set == 0; }

void CKind::OnActionEnd(const CreatureAnimSet&) {
    if (m_walkMode != kWalkWandering)
        return;
    const uint8_t action = m_animator.m_action;
    if (action == 2 || action == 6) {
        static constexpr uint8_t kNext[5] = {131, 132, 6, 2, 5};
        // Each of the five entries comes up once in 32 draws; the other 27 leave the animator's
        // next action as it is.
        const int r = g_UiRandom.Next() & 31;
        if (r < 5)
            m_animator.SetNextAction(kNext[r]);
        return;
    }
    // After any other action the child goes back to 2 or 6 with equal chance, so the side actions
    // do not chain.
    m_animator.SetNextAction((g_UiRandom.Next() & 1) ? 2 : 6);
}

void CBettler::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    // The set is drawn without regard to the display option, unlike the other citizens.
    PlaceCitizen(RandomSet(KindTable()), x, y, direction, id, parameter);
}

void CBettler::OnActionEnd(const CreatureAnimSet& set) {
    if (m_walkMode != kWalkWandering) {
        CBuerger::OnActionEnd(set);
        return;
    }
    // Two states, 2 and 7, each go on until a draw leaves them. 131 returns to 2 and 136 returns
    // to 7, while 142 leads from 2 over to 7 and 238 leads back, either of them sometimes by way
    // of 136 or 131. Leaving 2 has a chance of 2 in 32, leaving 7 of 2 in 16.
    switch (m_animator.m_action) {
    case 2: {
        const int r = g_UiRandom.Next() & 31;
        if (r == 0)
            m_animator.SetNextAction(131);
        else if (r == 1)
            m_animator.SetNextAction(142);
        break;
    }
    case 7: {
        const int r = g_UiRandom.Next() & 15;
        if (r == 0)
            m_animator.SetNextAction(136);
        else if (r == 1)
            m_animator.SetNextAction(238);
        break;
    }
    case 131: m_animator.SetNextAction(2); break;
    case 136: m_animator.SetNextAction(7); break;
    case 142: m_animator.SetNextAction((g_UiRandom.Next() & 1) == 0 ? 136 : 7); break;
    case 238: m_animator.SetNextAction((g_UiRandom.Next() & 1) == 0 ? 131 : 2); break;
    default: break;
    }
}

// ---- the crier and the juggler ----

template <class Kind, uint32_t TypeId>
void TStandingKind<Kind, TypeId>::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id,
                                        uint32_t parameter) {
    const CreatureKindTable& table = TCreatureKind<Kind, TypeId>::KindTable();
    // A parameter naming no loaded set counts as none.
    const uint32_t set = parameter != 0 && parameter < table.Count() ? parameter : RandomSet(table);
    // GetSet goes by m_set, so the set must be stored before the start frame of action 5 can be
    // looked up.
    this->m_set = set;
    const CreatureAnimSet* s = this->GetSet();
    const uint8_t start = s ? m_animator.SetAction(*s, 5) : kNoPhase;
    this->PlaceOnSet(set, x, y, direction, id);
    if (start != kNoPhase && s) {
        this->SetPose(x, y, direction, start);
    }
}

bool CMarktschreier::Tick() {
    const CreatureAnimSet* set = GetSet();
    if (!set)
        return true;
    const uint8_t frame = m_animator.Step(*set, *this, &m_stepCounter);
    SetPose(m_x, m_y, m_direction, frame);
    return true;
}

void CMarktschreier::OnActionEnd(const CreatureAnimSet&) {
    switch (m_animator.m_action) {
    case 5:
    case 131: {
        static constexpr uint8_t kNext[3] = {5, 131, 142};
        // 5 and 131 alternate at random until 142 is drawn, which is the only way to 132.
        m_animator.SetNextAction(kNext[g_UiRandom.Next() % 3]);
        break;
    }
    // 132 repeats with chance 1 in 3, so it plays one and a half times on average before 238 leads
    // back to 5 or 131.
    case 132: m_animator.SetNextAction(g_UiRandom.Next() % 3 == 0 ? 132 : 238); break;
    case 142: m_animator.SetNextAction(132); break;
    case 238: m_animator.SetNextAction((g_UiRandom.Next() & 1) == 0 ? 131 : 5); break;
    default: break;
    }
}

std::vector<CJongleur::TurnParams>& CJongleur::Params() {
    static std::vector<TurnParams> params;
    return params;
}

bool CJongleur::ReadParams(LetCursor& cursor, CreatureAnimSet& set) {
    // The set being loaded is the last of the kind's table.
    const uint32_t m = cursor.ReadU32();
    // A count larger than the remaining data can hold is refused before the loop starts.
    if (cursor.Failed() || !cursor.Fits(m, 4))
        return false;
    TurnParams params;
    for (uint32_t k = 0; k < m; ++k) {
        // Values past the second are read and dropped, so the cursor still ends behind the block.
        const uint32_t value = cursor.ReadU32();
        if (k == 0)
            params.turnBase = value;
        else if (k == 1)
            params.turnRange = value;
    }
    if (cursor.Failed())
        return false;
    const uint32_t index = KindTable().Count() ? KindTable().Count() - 1 : 0;
    // Sets before this one that have no entry get zeros, so the index stays that of the kind's
    // table.
    if (Params().size() <= index)
        Params().resize(index + 1);
    Params()[index] = params;
    (void)set;
    return true;
}

bool CJongleur::Tick() {
    const CreatureAnimSet* set = GetSet();
    if (!set)
        return true;
    const uint8_t counter = m_stepCounter;
    const uint8_t frame = m_animator.Step(*set, *this, &m_stepCounter);
    uint8_t direction = m_direction;
    const TurnParams params = m_set < Params().size() ? Params()[m_set] : TurnParams{};
    // The changed counter is required as well, so the turn is decided once per step and not again
    // at each tick in between.
    if (m_stepCounter != counter && uint32_t{m_stepCounter} > params.turnBase) {
        // A range of 0 turns after turnBase steps alone.
        const uint32_t draw =
            params.turnRange ? static_cast<uint32_t>(g_UiRandom.Next()) % params.turnRange : 0;
        // The new count also decides the turn below by its parity. With turnBase 10, turnRange 4
        // and a draw of 3 it becomes 7, which is odd, so a juggler facing 128 turns to 96.
        m_stepCounter = static_cast<uint8_t>(params.turnBase - draw);
        if (m_animator.m_action == 5) {
            // The two limits keep a figure that starts between 64 and 192 within that range: at 64
            // an odd count turns it up to 96 instead, and at 192 an even count leaves it as it is.
            if ((m_stepCounter & 1) && direction != 64)
                direction = static_cast<uint8_t>(direction - 32);
            else if (direction != 192)
                direction = static_cast<uint8_t>(direction + 32);
        }
    }
    SetPose(m_x, m_y, direction, frame);
    return true;
}

// ---- the town official ----

const NodePath* CBeamter::Path() {
    const CLightningView* view = CreatureView();
    if (!view || view->m_nodePaths[kNodeClassOfficial].empty())
        return nullptr;
    const NodePath& path = view->m_nodePaths[kNodeClassOfficial][0];
    // One point gives no way to walk, so such a path counts as none. The pointer goes into the
    // view's own list, which is why it is fetched anew at each use and not kept.
    return path.size() >= 2 ? &path : nullptr;
}

void CBeamter::HeadForNode(const CreatureAnimSet& set, int32_t x, int32_t y) {
    const NodePath* path = Path();
    if (!path || m_nodeIndex >= path->size())
        return;
    m_targetX = static_cast<uint16_t>((*path)[m_nodeIndex].x);
    m_targetY = static_cast<uint16_t>((*path)[m_nodeIndex].y);
    // The speeds are 16.16 pixels per millisecond for a diagonal walk, the vertical one 11 / 17 of
    // the horizontal. A set speed of 100 gives 463 and 299. The 64-bit product keeps a large speed
    // from wrapping.
    const auto ax = static_cast<int32_t>(uint64_t{set.speed} * 2896u / 625u);
    const auto ay = static_cast<int32_t>(uint64_t{set.speed} * 31856u / 10625u);
    const bool up = m_targetY < y;
    // Only the four diagonals are used; a target in the same column counts as lying to the right,
    // one in the same row as lying below.
    if (m_targetX < x) {
        m_dx = -ax;
        m_targetDir = up ? 224 : 160;
    } else {
        m_dx = ax;
        m_targetDir = up ? 32 : 96;
    }
    m_dy = up ? -ay : ay;
}

void CBeamter::Place(int32_t, int32_t, uint8_t, uint16_t id, uint32_t parameter) {
    m_set = RandomSet(KindTable());
    m_id = id;
    // The position and direction passed in are ignored: he starts at the path's first node, and
    // the parameter's low byte is the direction to face at its end.
    m_finalDir = static_cast<uint8_t>(parameter);
    const NodePath* path = Path();
    const CreatureAnimSet* set = GetSet();
    // Without a path of two points or a set there is nothing to walk: it goes at its tick.
    if (!path || !set)
        return;
    const uint8_t start = m_animator.SetAction(*set, 2);
    m_x = static_cast<int32_t>(static_cast<uint32_t>((*path)[0].x) << 16);
    m_y = static_cast<int32_t>(static_cast<uint32_t>((*path)[0].y) << 16);
    m_returning = 0;
    // Node 0 is where he stands, so the first target is node 1. HeadForNode must run before the
    // placing, which takes its direction from m_targetDir.
    m_nodeIndex = 1;
    HeadForNode(*set, MapX(), MapY());
    PlaceOnSet(m_set, m_x, m_y, m_targetDir, id);
    if (start != kNoPhase)
        SetPose(m_x, m_y, m_direction, start);
}

bool CBeamter::Tick() {
    const CreatureAnimSet* set = GetSet();
    const NodePath* path = Path();
    if (!set || !path)
        return false;
    const CCreatureRegistry* registry = CreatureRegistryOfView();
    const uint32_t ms = std::min(registry ? registry->GetElapsed() : 0u, kOfficialLongestStep);
    const uint8_t counter = m_stepCounter;
    uint8_t frame = m_animator.Step(*set, *this, &m_stepCounter);
    const bool stepped = m_stepCounter != counter;
    int32_t x = m_x;
    int32_t y = m_y;
    if (m_animator.m_action == 2) {
        const int32_t ix = MapX();
        const int32_t iy = MapY();
        const int32_t tx = m_targetX;
        const int32_t ty = m_targetY;
        // A node counts as reached once he is a whole pixel beyond it on either axis in the
        // direction he walks: heading right for 100, he passes at 101, not at 100. Snapping to the
        // node then removes the overshoot and any error on the other axis.
        const bool passed =
            (ix < tx && m_dx < 0) || (tx < ix && m_dx > 0) || (iy < ty && m_dy < 0) || (ty < iy && m_dy > 0);
        if (passed) {
            x = static_cast<int32_t>(static_cast<uint32_t>(tx) << 16);
            y = static_cast<int32_t>(static_cast<uint32_t>(ty) << 16);
            if (m_returning) {
                // Back at the first node the walk is over, and false ends the tick without a new
                // pose.
                if (m_nodeIndex == 0) {
                    if (CLightningView* view = CreatureView())
                        view->SetOfficialTimer(FrameClock::Now() + kOfficialPause);
                    return false;
                }
                --m_nodeIndex;
                HeadForNode(*set, tx, ty);
            } else if (m_nodeIndex + 1u >= path->size()) {
                // At the last node he must face m_finalDir before action 131 starts; until then
                // that direction is only set as the one to turn to.
                if (m_direction == m_finalDir) {
                    const uint8_t start = m_animator.SetAction(*set, 131);
                    if (start != kNoPhase)
                        frame = start;
                } else {
                    m_targetDir = m_finalDir;
                }
            } else {
                ++m_nodeIndex;
                HeadForNode(*set, tx, ty);
            }
        } else {
            // The 64-bit product guards against overflow. At 463 per millisecond a full second
            // moves him 463000, about 7 pixels.
            x = static_cast<int32_t>(int64_t{x} + int64_t{ms} * m_dx);
            y = static_cast<int32_t>(int64_t{y} + int64_t{ms} * m_dy);
        }
    }
    uint8_t direction = m_direction;
    // Outside the walk he takes the target direction at once; while walking he turns by 32 per
    // counter change.
    if (m_animator.m_action != 2) {
        direction = m_targetDir;
    } else if (stepped && direction != m_targetDir) {
        // Bit 0x80 of the wrapped difference picks the shorter way round. From 32 to 224 the
        // difference is 192, so he turns down through 0 instead of up through 128; an exact half
        // turn also goes down.
        direction = static_cast<uint8_t>(m_targetDir - direction) & 0x80
                        ? static_cast<uint8_t>(direction - 32)
                        : static_cast<uint8_t>(direction + 32);
    }
    SetPose(x, y, direction, frame);
    return true;
}

void CBeamter::OnActionEnd(const CreatureAnimSet& set) {
    switch (m_animator.m_action) {
    case 131:
        // Action 4 plays 4 to 11 times.
        m_repeatCount = static_cast<uint8_t>(g_UiRandom.Next() % 8 + 4);
        m_animator.SetNextAction(4);
        break;
    case 4:
        // The comparison sees the count before it is lowered, so a count of 4 gives exactly four
        // runs before 227 follows.
        if (m_repeatCount-- == 1)
            m_animator.SetNextAction(227);
        break;
    case 227:
        m_animator.SetNextAction(2);
        // From here Tick walks the nodes downwards. The index still names the last node, where he
        // stands, so it is lowered before he heads off: on a path of three nodes from 2 to 1.
        m_returning = 1;
        if (m_nodeIndex > 0)
            --m_nodeIndex;
        HeadForNode(set, MapX(), MapY());
        break;
    default: break;
    }
}
