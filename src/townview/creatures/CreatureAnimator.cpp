#include "townview/creatures/CreatureAnimator.h"

#include "common/FrameClock.h"
#include "townview/creatures/Creature.h"

namespace {

constexpr uint8_t kModeMask = 0xE0;

bool IsForward(uint8_t mode) {
    return mode == kActionModeLoop || mode == kActionModePingPong || mode == kActionModeOnce;
}
bool IsBackward(uint8_t mode) {
    return mode == kActionModeLoopBack || mode == kActionModePingPongBack || mode == kActionModeOnceBack;
}
// Modes that start on the phase's first frame; the others start on its last.
bool StartsFirst(uint8_t mode) {
    return mode == kActionModeLoop || mode == kActionModePingPong || mode == kActionModeOnce ||
           mode == kActionModeHoldFirst;
}

// The action after this one by the play-mode table.
uint8_t NextOf(uint8_t action) {
    switch (action & kModeMask) {
    case kActionModePingPong:
    case kActionModeOnce: return static_cast<uint8_t>(action + 0x20);
    case kActionModePingPongBack:
    case kActionModeOnceBack: return static_cast<uint8_t>(action - 0x20);
    default: return action;
    }
}

}  // namespace

uint8_t CCreatureAnimator::FindPhase(const CreatureAnimSet& set, uint8_t action) {
    const uint32_t code = action & 0x1Fu;
    // An index that does not fit the byte counts as none.
    for (size_t i = 0; i < set.phases.size() && i < kNoPhase; ++i)
        if (set.phases[i].code == code)
            return static_cast<uint8_t>(i);
    return kNoPhase;
}

uint8_t CCreatureAnimator::SetAction(const CreatureAnimSet& set, uint8_t action) {
    const uint8_t index = FindPhase(set, action);
    if (index == kNoPhase)
        return kNoPhase;
    m_action = action;
    m_nextAction = NextOf(action);
    const LcrPhase& phase = set.phases[index];
    // Phases are checked against the set's frames at loading, so the frame fits the byte.
    return static_cast<uint8_t>(StartsFirst(action & kModeMask) ? phase.first : phase.last);
}

uint8_t CCreatureAnimator::EndActionNow(const CreatureAnimSet& set) {
    OnActionEnd(set);
    uint8_t frame = SetAction(set, m_nextAction);
    if (frame == kNoPhase)
        frame = SetAction(set, m_action);
    return frame;
}

void CCreatureAnimator::OnActionEnd(const CreatureAnimSet&) {}

uint8_t CCreatureAnimator::Step(const CreatureAnimSet& set, const CreaturePosition& position,
                                uint8_t* counter) {
    const uint32_t now = FrameClock::Now();
    if (now < m_nextFrameTime)
        return position.m_frame;
    if (counter)
        --*counter;
    const uint32_t frameCount = set.FrameCount(position.m_direction);
    const uint8_t index = FindPhase(set, m_action);
    const uint8_t mode = m_action & kModeMask;
    int64_t frame = position.m_frame;
    bool stays = false;
    if (index != kNoPhase) {
        const LcrPhase& phase = set.phases[index];
        if (IsForward(mode)) {
            frame += 1;
            stays = frame < int64_t(frameCount) && frame <= int64_t(phase.last);
        } else if (IsBackward(mode)) {
            frame -= 1;
            stays = frame >= 0 && frame < int64_t(frameCount) && frame >= int64_t(phase.first);
        }
    }
    if (!stays) {
        // The phase ended: the next action, or the current one again when the set lacks it.
        OnActionEnd(set);
        uint8_t start = SetAction(set, m_nextAction);
        if (start == kNoPhase)
            start = SetAction(set, m_action);
        frame = start;
    }
    if (frame >= int64_t(frameCount))
        frame = 0;
    m_nextFrameTime = now + (m_action == kDoubleRateAction ? set.frameTime / 2 : set.frameTime);
    return static_cast<uint8_t>(frame);
}
