/*
 * Sails a boat back and forth along one of the view's node paths, on diagonals, snapping to each
 * point as it passes. Place reserves a path, whose flag OnRemove gives back. HeadForNode sets
 * target, step and direction; Tick first brings the boat round in quarter turns until it faces
 * that way, then moves it. The animator's OnActionEnd chains the fishing actions and sends the
 * boat home, so it and Tick share the node index, the returning flag and the heading.
 */
#include "townview/creatures/FishingBoat.h"

#include <algorithm>

#include "common/Random.h"
#include "townview/LetWriter.h"
#include "townview/LightningView.h"
#include "townview/creatures/CreatureOps.h"
#include "townview/creatures/CreatureRegistry.h"

bool CFischerCr::ReadParams(LetCursor& cursor, CreatureAnimSet&) {
    const uint32_t m = cursor.ReadU32();
    for (uint32_t i = 0; i < m && !cursor.Failed(); ++i)
        cursor.ReadU32();
    return !cursor.Failed();
}

const NodePath* CFischerCr::Path() const {
    const CLightningView* view = CreatureView();
    if (!view || m_pathIndex >= view->m_nodePaths[kNodeClassFishingBoat].size())
        return nullptr;
    const NodePath& path = view->m_nodePaths[kNodeClassFishingBoat][m_pathIndex];
    return path.size() >= 2 ? &path : nullptr;
}

void CFischerCr::HeadForNode(const CreatureAnimSet& set, int32_t x, int32_t y) {
    const NodePath* path = Path();
    if (!path || m_nodeIndex >= path->size())
        return;
    m_targetX = uint16_t((*path)[m_nodeIndex].x);
    m_targetY = uint16_t((*path)[m_nodeIndex].y);
    // Steps per millisecond in 16.16 pixels, rounded down from 64-bit products: speed 100 gives
    // 463 across and 299 down.
    const auto ax = int32_t(uint64_t{set.speed} * 2896u / 625u);
    const auto ay = int32_t(uint64_t{set.speed} * 31856u / 10625u);
    const bool up = m_targetY < y;
    // Equal coordinates count as right and down. From (100, 80) to (60, 120) the boat goes left
    // and down, direction 160.
    if (m_targetX < x) {
        m_dx = -ax;
        m_targetDir = up ? 224 : 160;
    } else {
        m_dx = ax;
        m_targetDir = up ? 32 : 96;
    }
    m_dy = up ? -ay : ay;
}

void CFischerCr::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    const uint32_t count = KindTable().Count();
    const uint32_t set = parameter != 0 ? parameter : (count > 0 ? uint32_t(g_UiRandom.Next()) % count : 0);
    m_id = id;
    m_set = set;
    CLightningView* view = CreatureView();
    // The nearest free path by its first point, the first of equal distances; path 0 when none
    // is free.
    m_pathIndex = 0;
    if (view) {
        const std::vector<NodePath>& paths = view->m_nodePaths[kNodeClassFishingBoat];
        const int64_t px = x >> 16, py = y >> 16;
        int64_t best = -1;
        for (size_t i = 0; i < paths.size() && i < 256; ++i) {
            if (paths[i].empty() || i >= view->m_fishingPathFree.size() || view->m_fishingPathFree[i] == 0)
                continue;
            const int64_t dx = px - paths[i][0].x, dy = py - paths[i][0].y;
            if (best < 0 || dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                m_pathIndex = uint8_t(i);
            }
        }
    }
    const NodePath* path = Path();
    const CreatureAnimSet* kindSet = GetSet();
    // Without a path of two points or a set the boat stays where it was put and draws nothing.
    if (!path || !kindSet) {
        PlaceOnSet(set, x, y, direction, id);
        return;
    }
    const uint8_t start = m_animator.SetAction(*kindSet, kSail);
    m_returning = 0;
    // The boat starts on point 0 and makes for point 1; HeadForNode must run before PlaceOnSet,
    // which is given the direction it sets.
    m_nodeIndex = 1;
    m_x = int32_t(uint32_t((*path)[0].x) << 16);
    m_y = int32_t(uint32_t((*path)[0].y) << 16);
    HeadForNode(*kindSet, MapX(), MapY());
    PlaceOnSet(set, m_x, m_y, m_targetDir, id);
    if (start != kNoPhase)
        SetPose(m_x, m_y, m_direction, start);
    // A path found means there is a view, as Path reads it from there.
    if (m_pathIndex < view->m_fishingPathFree.size()) {
        view->m_fishingPathFree[m_pathIndex] = 0;
        m_holdsPath = true;
    }
}

void CFischerCr::OnRemove() {
    CLightningView* view = CreatureView();
    // A boat that never took a path frees none, and clearing m_holdsPath keeps a second call from
    // freeing it again.
    if (m_holdsPath && view && m_pathIndex < view->m_fishingPathFree.size())
        view->m_fishingPathFree[m_pathIndex] = 1;
    m_holdsPath = false;
    TCreatureKind::OnRemove();
}

bool CFischerCr::Tick() {
    const CreatureAnimSet* set = GetSet();
    const NodePath* path = Path();
    // Without a set or path the boat rests where it is; false would have the registry remove it.
    if (!set || !path)
        return true;
    const CCreatureRegistry* registry = CreatureRegistryOfView();
    const uint32_t ms = std::min<uint32_t>(registry ? registry->GetElapsed() : 0, 1000);
    uint8_t frame = m_animator.Step(*set, *this, &m_counter);
    uint8_t direction = m_direction;
    int32_t x = m_x, y = m_y;
    // A finished quarter turn.
    if (m_animator.m_action == kTurnedRight || m_animator.m_action == kTurnedLeft) {
        direction = uint8_t(direction + (m_animator.m_action == kTurnedRight ? 64 : -64));
        const uint8_t start = m_animator.SetAction(*set, kSail);
        if (start != kNoPhase)
            frame = start;
    }
    if (m_animator.m_action == kSail) {
        if (direction != m_targetDir) {
            // The top bit of the difference tells the shorter way: from 224 to 32 is 64, a right
            // turn; to 160 it is 192, a left one. Opposite directions take two quarter turns.
            const uint8_t turn = (uint8_t(m_targetDir - direction) & 0x80) ? kTurnLeft : kTurnRight;
            const uint8_t start = m_animator.SetAction(*set, turn);
            if (start != kNoPhase)
                frame = start;
        } else {
            x = int32_t(int64_t{x} + int64_t{ms} * m_dx);
            y = int32_t(int64_t{y} + int64_t{ms} * m_dy);
            const int32_t ix = x >> 16, iy = y >> 16;
            const int32_t tx = m_targetX, ty = m_targetY;
            // Passing the point on either axis is enough, since the diagonal need not hit it
            // exactly: heading right and down for (100, 80), a boat at (101, 78) has passed and is
            // set back to (100, 80).
            const bool passed = (ix < tx && m_dx < 0) || (tx < ix && m_dx > 0) || (iy < ty && m_dy < 0) ||
                                (ty < iy && m_dy > 0);
            if (passed) {
                if (m_returning) {
                    // With four points and no early stop the index runs 1, 2, 3, then after
                    // fishing 2, 1, 0 and 1 again.
                    if (m_nodeIndex == 0) {
                        m_returning = 0;
                        m_nodeIndex = 1;
                    } else {
                        --m_nodeIndex;
                    }
                } else if (m_nodeIndex + 1u >= path->size()) {
                    const uint8_t start = m_animator.SetAction(*set, kCastNet);
                    if (start != kNoPhase)
                        frame = start;
                } else {
                    ++m_nodeIndex;
                }
                x = int32_t(uint32_t(tx) << 16);
                y = int32_t(uint32_t(ty) << 16);
                if (m_animator.m_action == kSail)
                    HeadForNode(*set, tx, ty);
            }
        }
    }
    SetPose(x, y, direction, frame);
    return true;
}

void CFischerCr::Animator::OnActionEnd(const CreatureAnimSet& set) {
    CFischerCr& boat = m_owner;
    switch (m_action) {
    case kSail:
        // On the way out, from point 2 on, 1 of 16 random values starts fishing early.
        if (!boat.m_returning && boat.m_nodeIndex >= 2 && (g_UiRandom.Next() & 15) == 0)
            SetNextAction(kCastNet);
        break;
    case kCastNet:
        boat.m_repeatCount = uint8_t((g_UiRandom.Next() & 15) + 8);
        SetNextAction(kHaul);
        break;
    case kHaul:
        // A count of 8 ends with the eighth haul; kCastNet draws 8 to 23.
        if (boat.m_repeatCount-- == 1)
            SetNextAction(kHaulEnd);
        break;
    case kHaulEnd: SetNextAction(kStow); break;
    case kStow:
        SetNextAction((g_UiRandom.Next() & 1) ? kTurnRight : kTurnLeft);
        boat.m_returning = 1;
        // One back from the point ahead is the one last left, so the boat retraces its path even
        // when it stopped midway.
        if (boat.m_nodeIndex > 0)
            --boat.m_nodeIndex;
        boat.HeadForNode(set, boat.MapX(), boat.MapY());
        break;
    default: break;
    }
}
