// The animation player, step by step on the game clock: the play modes as a table, the end
// hook, a missing phase and the double rate of action 6.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/FrameClock.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/CreatureAnimator.h"

namespace {

// An animator that counts its phase ends.
class CountingAnimator : public CCreatureAnimator {
public:
    void OnActionEnd(const CreatureAnimSet&) override { ++ends; }
    int ends = 0;
};

// One direction of ten frames, frame time 100 ms; phases by code.
CreatureAnimSet TenFrames(std::vector<LcrPhase> phases) {
    CreatureAnimSet set;
    set.directions.resize(1);
    set.directions[0].frames.resize(10);
    set.frameTime = 100;
    set.phases = std::move(phases);
    return set;
}

// Starts the action and steps n times, 100 ms apart: the frames shown, and the end count after
// each step.
struct Played {
    std::vector<int> frames;
    std::vector<int> ends;
};
Played Play(const CreatureAnimSet& set, uint8_t action, int steps, CountingAnimator& anim) {
    FrameClock::Set(1000);
    CreaturePosition position;
    position.m_frame = anim.SetAction(set, action);
    anim.m_nextFrameTime = 0;
    Played played;
    played.frames.push_back(position.m_frame);
    played.ends.push_back(anim.ends);
    for (int i = 0; i < steps; ++i) {
        FrameClock::Advance(100);
        position.m_frame = anim.Step(set, position, nullptr);
        played.frames.push_back(position.m_frame);
        played.ends.push_back(anim.ends);
    }
    return played;
}

TEST(CreatureAnimatorTest, PlayModesStepAndChainAsTheTableSays) {
    const struct {
        const char* what;
        uint8_t action;
        std::vector<int> frames;
        std::vector<int> ends;
    } cases[] = {
        // Once over 3..6: holds 6, ending at every further step.
        {"0x80 once", 0x81, {3, 4, 5, 6, 6, 6, 6}, {0, 0, 0, 0, 1, 2, 3}},
        {"0x00 loop", 0x01, {3, 4, 5, 6, 3, 4}, {0, 0, 0, 0, 1, 1}},
        {"0x20 backward loop", 0x21, {6, 5, 4, 3, 6}, {0, 0, 0, 0, 1}},
        {"0x40 ping-pong", 0x41, {3, 4, 5, 6, 6, 5, 4, 3, 3, 4}, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2}},
        {"0xE0 backward once", 0xE1, {6, 5, 4, 3, 3, 3}, {0, 0, 0, 0, 1, 2}},
        {"0xA0 holds the last", 0xA1, {6, 6, 6}, {0, 1, 2}},
        {"0xC0 holds the first", 0xC1, {3, 3, 3}, {0, 1, 2}},
        // A backward phase from frame 0 plays down to 0 before it ends.
        {"0x20 down to 0", 0x22, {2, 1, 0, 2}, {0, 0, 0, 1}},
    };
    const CreatureAnimSet set = TenFrames({{3, 6, 1}, {0, 2, 2}});
    for (const auto& c : cases) {
        CountingAnimator anim;
        const Played played = Play(set, c.action, int(c.frames.size()) - 1, anim);
        EXPECT_EQ(played.frames, c.frames) << c.what;
        EXPECT_EQ(played.ends, c.ends) << c.what;
    }
}

TEST(CreatureAnimatorTest, NoStepBeforeTheNextFrameTimeAndNoCatchingUp) {
    const CreatureAnimSet set = TenFrames({{0, 9, 0}});
    CountingAnimator anim;
    CreaturePosition position;
    FrameClock::Set(500);
    position.m_frame = anim.SetAction(set, 0);
    anim.m_nextFrameTime = 600;
    uint8_t counter = 5;
    EXPECT_EQ(anim.Step(set, position, &counter), 0);
    EXPECT_EQ(counter, 5);
    // Late by 350 ms: one frame, and the next one 100 ms from now.
    FrameClock::Set(950);
    position.m_frame = anim.Step(set, position, &counter);
    EXPECT_EQ(position.m_frame, 1);
    EXPECT_EQ(counter, 4);
    EXPECT_EQ(anim.m_nextFrameTime, 1050u);
}

TEST(CreatureAnimatorTest, ActionSixRunsAtTwiceTheFrameRate) {
    const CreatureAnimSet set = TenFrames({{0, 9, 6}, {0, 9, 7}});
    for (const uint8_t action : {uint8_t(6), uint8_t(7), uint8_t(0x46)}) {
        CountingAnimator anim;
        CreaturePosition position;
        FrameClock::Set(1000);
        position.m_frame = anim.SetAction(set, action);
        anim.Step(set, position, nullptr);
        EXPECT_EQ(anim.m_nextFrameTime, action == 6 ? 1050u : 1100u) << int(action);
    }
}

TEST(CreatureAnimatorTest, AMissingPhaseGives255AndTheRunningActionRestarts) {
    const CreatureAnimSet set = TenFrames({{3, 6, 1}});
    CountingAnimator anim;
    CreaturePosition position;
    FrameClock::Set(1000);
    position.m_frame = anim.SetAction(set, 0x01);
    EXPECT_EQ(anim.SetAction(set, 0x05), kNoPhase);
    EXPECT_EQ(anim.m_action, 0x01);
    EXPECT_EQ(anim.m_nextAction, 0x01);
    EXPECT_EQ(CCreatureAnimator::FindPhase(set, 0x85), kNoPhase);
    EXPECT_EQ(CCreatureAnimator::FindPhase(set, 0xE1), 0);
    // The next action names no phase: at the phase's end the current one starts again.
    anim.SetNextAction(0x05);
    position.m_frame = 6;
    position.m_frame = anim.Step(set, position, nullptr);
    EXPECT_EQ(position.m_frame, 3);
    EXPECT_EQ(anim.ends, 1);
    EXPECT_EQ(anim.m_action, 0x01);
    // A set without the running action's phase shows frame 0.
    CountingAnimator lost;
    lost.m_action = 0x09;
    lost.m_nextAction = 0x09;
    position.m_frame = 4;
    EXPECT_EQ(lost.Step(set, position, nullptr), 0);
}

TEST(CreatureAnimatorTest, EndActionNowStartsTheNextAction) {
    const CreatureAnimSet set = TenFrames({{3, 6, 1}, {0, 2, 2}});
    CountingAnimator anim;
    anim.SetAction(set, 0x81);
    EXPECT_EQ(anim.EndActionNow(set), 6);  // 0xA1 holds the last frame
    EXPECT_EQ(anim.m_action, 0xA1);
    anim.SetNextAction(0x02);
    EXPECT_EQ(anim.EndActionNow(set), 0);
    anim.SetNextAction(0x1F);
    EXPECT_EQ(anim.EndActionNow(set), 0);  // falls back to the current action
    EXPECT_EQ(anim.ends, 3);
}

}  // namespace
