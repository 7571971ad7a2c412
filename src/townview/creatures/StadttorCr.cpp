/*
 * Runs the gate as a state machine whose state is the animator's action code. Place starts it
 * closed or closing, and Tick moves it on by asking the soldier world of the gate's town about the
 * siege, the gate's strength and the walkers. The town number has to be stored before that world
 * is asked for, because it selects which one answers.
 */
#include "townview/creatures/StadttorCr.h"

#include <algorithm>

#include "common/FrameClock.h"
#include "common/Random.h"

namespace {

constexpr uint8_t kOpen = 142;  // phase 14 forwards once, then 174
constexpr uint8_t kOpenHeld = 174;
constexpr uint8_t kBreak = 145;  // phase 17 forwards once, then 177
constexpr uint8_t kBroken = 177;
constexpr uint8_t kClosed = 206;   // the first frame of phase 14 held
constexpr uint8_t kClosing = 238;  // phase 14 backwards once, then 206

}  // namespace

void CStadttorCr::Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) {
    m_set = 0;
    // The parameter packs one value per byte: the town, whether the gate can break, and whether it
    // starts closed. 0x010103 is a breakable gate of town 3 that starts closed.
    m_fields.town = static_cast<uint8_t>(parameter);
    m_breakable = ((parameter >> 8) & 0xFF) != 0 ? 1 : 0;
    m_x = x;
    m_y = y;
    m_direction = direction;
    m_id = id;
    m_frame = 0;
    m_fields.x = static_cast<int16_t>(MapX());
    m_fields.y = static_cast<int16_t>(MapY());
    const CreatureAnimSet* set = GetSet();
    if (!set)
        return;
    uint8_t action = ((parameter >> 16) & 0xFF) != 0 ? kClosed : kClosing;
    const ISoldierWorld& world = SoldierWorldOf(m_fields.town);
    // The closing is only played for a walker on the gate's path; without one the gate starts on
    // the closed frame.
    if (action == kClosing && !world.WalkerOnGatePath(world.MapToCell(MapX(), MapY())))
        action = kClosed;
    const uint8_t start = m_animator.SetAction(*set, action);
    m_frame = start == kNoPhase ? 0 : start;
    AllocSliceLinks(*set);
    CreatureEndMove(*this, *set, nullptr);
}

uint8_t CStadttorCr::StepAnimator(const CreatureAnimSet& set) {
    const uint8_t frame = m_animator.Step(set, *this, nullptr);
    if (m_rateFactor > 1) {
        const uint32_t now = FrameClock::Now();
        // Only the wait still left is shortened: with 100 ms to go and a factor of 4 the next
        // frame is due at now + 25, and never sooner than now + 1.
        if (m_animator.m_nextFrameTime > now)
            m_animator.m_nextFrameTime =
                now + std::max<uint32_t>((m_animator.m_nextFrameTime - now) / m_rateFactor, 1);
    }
    return frame;
}

bool CStadttorCr::Tick() {
    const CreatureAnimSet* set = GetSet();
    if (!set)
        return false;
    ISoldierWorld& world = SoldierWorldOf(m_fields.town);
    uint8_t frame = m_frame;
    uint8_t action = m_animator.m_action;
    if (action == kOpenHeld || action == kBroken)
        return false;
    if (action == kOpen) {
        frame = StepAnimator(*set);
    } else if (action == kClosed) {
        if (!world.Active() || world.Ending()) {
            frame = m_animator.SetAction(*set, kOpen);
        } else if (m_breakable) {
            const uint8_t start = m_animator.SetAction(*set, kBreak);
            if (start != kNoPhase) {
                frame = start;
                // The local copy changes too, so the battering branch below runs in this same
                // tick.
                action = kBreak;
                m_soundPlayed = 0;
            }
        }
    }
    if (action == kBreak) {
        const uint8_t phase = CCreatureAnimator::FindPhase(*set, kBreak);
        const uint8_t first = phase == kNoPhase ? 0 : static_cast<uint8_t>(set->phases[phase].first);
        const uint32_t strength = world.GateStrength();
        if (world.Active() && !world.Ending() && strength == 0) {
            if (!m_soundPlayed) {
                m_soundPlayed = 1;
                const uint32_t n = world.SoundListSize(kSoundBreak);
                if (n > 0)
                    world.PlaySoundAt(MapX(), MapY(),
                                      kSoundBreak + static_cast<uint32_t>(g_UiRandom.Next()) % n);
                m_rateFactor = 4;
            }
            frame = StepAnimator(*set);
        } else if (world.Active() && !world.Ending() && !world.Breach()) {
            // The first frame above half strength, the next at half or below.
            const uint32_t whole = std::min<uint32_t>((uint64_t(strength) + 0x7FFF) >> 16, 1);
            // A strength of 0x8001 rounds to 1 and shows first; 0x8000 rounds to 0 and shows first
            // + 1. The 64-bit sum keeps the rounding from wrapping at very large strengths.
            frame = static_cast<uint8_t>(first + 1 - whole);
        } else {
            // Once the siege is over, or there is a breach while this gate has strength left, the
            // damage is taken back one frame per frame time; from the first frame the gate then
            // opens.
            const uint32_t now = FrameClock::Now();
            if (now >= m_nextStepTime) {
                m_nextStepTime = now + std::max<uint32_t>(set->frameTime / m_rateFactor, 1);
                frame =
                    m_frame > first ? static_cast<uint8_t>(m_frame - 1) : m_animator.SetAction(*set, kOpen);
            }
        }
    } else if (action == kClosing) {
        // A walker on the path holds the closing only while the countdown is above 511; from 511
        // down the gate closes regardless.
        if (!(world.Active() && world.MarchCountdown() > 511 &&
              world.WalkerOnGatePath(world.MapToCell(MapX(), MapY()))))
            frame = StepAnimator(*set);
    }
    if (frame == kNoPhase)
        return false;
    if (frame != m_frame)
        SetPose(m_x, m_y, m_direction, frame);
    return true;
}

void CStadttorCr::OnRemove() {
    TCreatureKind::OnRemove();
    SoldierWorldOf(m_fields.town).ClearGateSlot(m_id);
}
