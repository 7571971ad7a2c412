#pragma once
// The animation player of every animated figure. An action code is one byte: the low 5 bits
// name a phase of the set, the high 3 bits the play mode (see kActionMode*). Times are the game
// clock's milliseconds; a late step schedules the next frame from the current clock.
#include <cstdint>

struct CreatureAnimSet;
struct CreaturePosition;

constexpr uint8_t kActionModeLoop = 0x00;          // forward, loops
constexpr uint8_t kActionModeLoopBack = 0x20;      // backward, loops
constexpr uint8_t kActionModePingPong = 0x40;      // forward, then backward
constexpr uint8_t kActionModePingPongBack = 0x60;  // backward, then forward
constexpr uint8_t kActionModeOnce = 0x80;          // forward once, then holds the last frame
constexpr uint8_t kActionModeHoldLast = 0xA0;      // holds the last frame
constexpr uint8_t kActionModeHoldFirst = 0xC0;     // holds the first frame
constexpr uint8_t kActionModeOnceBack = 0xE0;      // backward once, then holds the first frame
constexpr uint8_t kNoPhase = 255;
// The action played at twice the set's frame rate.
constexpr uint8_t kDoubleRateAction = 6;

class CCreatureAnimator {
public:
    virtual ~CCreatureAnimator() = default;
    // One step at the game clock: the new frame of the position's direction (the caller stores
    // it). Before the next frame time the frame is unchanged; counter, when given, goes down by
    // one per step taken.
    virtual uint8_t Step(const CreatureAnimSet& set, const CreaturePosition& position, uint8_t* counter);
    // Called when a phase ends, before the next action starts.
    virtual void OnActionEnd(const CreatureAnimSet& set);

    // Starts an action: its start frame, or 255 (nothing changed) when the set lacks its phase.
    uint8_t SetAction(const CreatureAnimSet& set, uint8_t action);
    void SetNextAction(uint8_t action) { m_nextAction = action; }
    // The index of the first phase whose code is the action's low 5 bits; 255 when none.
    static uint8_t FindPhase(const CreatureAnimSet& set, uint8_t action);
    // Ends the running phase at once: OnActionEnd, then the next action (the current one when
    // the set lacks it); the start frame.
    uint8_t EndActionNow(const CreatureAnimSet& set);

    uint32_t m_nextFrameTime = 0;
    uint8_t m_action = 0;
    uint8_t m_nextAction = 0;
};
