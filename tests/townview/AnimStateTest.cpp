// The animation players on the game clock: the running step forwards and backwards, and how
// each variant chooses what plays next.
#include "townview/AnimState.h"
#include "TileTestFixture.h"

using namespace tiletest;

namespace {

// A set of `frames` frames of 10 x 10 at the picture's corner with the given parameters.
std::unique_ptr<CSpriteFrameSet> MakeSet(uint32_t frames, std::vector<uint32_t> params) {
    auto set = std::make_unique<CSpriteFrameSet>();
    for (uint32_t i = 0; i < frames; ++i)
        set->m_frames.push_back({int32_t(10 * i), 0, 10, 10});
    set->m_params = std::move(params);
    return set;
}

class AnimStateTest : public TileTest {
protected:
    void SetUp() override {
        TileTest::SetUp();
        m_graphics1.m_footprintWidth = 1;
        m_graphics1.m_footprintHeight = 1;
        m_graphics1.m_strips = {{0, 0, 34, 40}};
    }
    CTileGraphics m_graphics1;
};

struct StepRow {
    uint32_t clock;
    uint8_t mode;
    uint8_t frame;
};

void PlaySteps(CAnimState& player, const CSpriteFrameSet& set, const CTileGraphics& g,
               const std::vector<StepRow>& rows, const char* what) {
    for (const StepRow& row : rows) {
        FrameClock::Set(row.clock);
        EXPECT_EQ(player.Step(set, 100, 200, 0, g), row.mode) << what << " at " << row.clock;
        EXPECT_EQ(player.m_frame, row.frame) << what << " at " << row.clock;
    }
}

TEST_F(AnimStateTest, RunningStepForwardsToTheEndAndBack) {
    const auto once = MakeSet(4, {100});
    const auto back = MakeSet(4, {100, 1});
    CAnimState player;
    player.Reset();
    FrameClock::Set(0);
    player.Start(*once);
    PlaySteps(player, *once, m_graphics1,
              {
                  {0, kAnimStepped, 0},    // a started set shows frame 0 first
                  {50, kAnimIdle, 0},      // waiting
                  {100, kAnimStepped, 1},  // one frame time: one frame
                  {450, kAnimEnded, 3},    // 3 frame times late: past the end, stays on the last
              },
              "once");

    player.Reset();
    FrameClock::Set(0);
    player.Start(*back);
    PlaySteps(player, *back, m_graphics1,
              {
                  {0, kAnimStepped, 0},
                  {250, kAnimStepped, 2},  // two frame times: two frames
                  {400, kAnimStepped, 3},
                  {500, kAnimBackwards | kAnimStepped, 3},  // the end turns it round
                  {550, kAnimBackwards, 3},                 // waiting keeps the direction
                  {600, kAnimBackwards | kAnimStepped, 2},
                  {710, kAnimBackwards | kAnimStepped, 1},
                  {1100, kAnimEnded, 0},  // more steps than frames left: frame 0, ended
              },
              "back");
}

TEST_F(AnimStateTest, SteppedFramesAreMarkedDirty) {
    const auto set = MakeSet(3, {100});
    CAnimState player;
    FrameClock::Set(0);
    player.Start(*set);
    player.Step(*set, 100, 200, 0, m_graphics1);
    ClearDirty();
    FrameClock::Set(50);
    player.Step(*set, 100, 200, 0, m_graphics1);
    EXPECT_TRUE(NothingDirty()) << "no frame changed";
    FrameClock::Set(100);
    player.Step(*set, 100, 200, 0, m_graphics1);
    // Frame 1 at offset (0, 0) of a strip 40 high drawn at (100, 200): (100, 160) 10 x 10.
    EXPECT_TRUE(IsDirty(100, 160, 110, 170));
    EXPECT_FALSE(IsDirty(110, 0, 800, 600));
}

TEST_F(AnimStateTest, LoopPlaysTheSetItsPredecessorNames) {
    FrameSetList sets;
    sets.push_back(MakeSet(2, {100, 0, 1}));  // then set 1
    sets.push_back(MakeSet(2, {100, 0, 0}));  // then set 0
    CAnimStateLoop loop;
    loop.Reset();
    EXPECT_TRUE(loop.IsHidden());
    FrameClock::Set(0);
    std::vector<uint32_t> played;
    for (uint32_t t = 0; t < 2000; t += 100) {
        FrameClock::Set(t);
        if (loop.Step(sets, 100, 200, 0, m_graphics1) == kAnimStepped && loop.m_state.m_frame == 0)
            played.push_back(loop.CurrentSet());
    }
    ASSERT_GE(played.size(), 4u);
    EXPECT_EQ(played[0], 1u) << "from set 0 (after Reset) to its next, set 1";
    for (size_t i = 1; i < played.size(); ++i)
        EXPECT_NE(played[i], played[i - 1]);
    EXPECT_FALSE(loop.IsHidden());

    loop.DrawStill(sets, 100, 200, 0, m_graphics1);
    EXPECT_TRUE(loop.IsHidden());
    EXPECT_NE(loop.m_flags & kAnimIdleFlag, 0);
}

// A start chance of 0 counts as 1: the set starts at the first chance, and nothing divides by 0.
TEST_F(AnimStateTest, StartChanceZeroStartsAtOnce) {
    FrameSetList sets;
    sets.push_back(MakeSet(3, {100, 0, 500, 0, 1000}));
    CAnimStateRandom random;
    random.Reset();
    FrameClock::Set(0);
    EXPECT_EQ(random.Step(sets, 100, 200, 0, m_graphics1), kAnimStepped);
    EXPECT_FALSE(random.IsHidden());

    CAnimStateGroup group;
    group.Reset();
    EXPECT_EQ(group.Step(sets, 100, 200, 0, m_graphics1), kAnimStepped);

    CAnimStateRepeat repeat;
    repeat.Reset();
    EXPECT_EQ(repeat.Step(sets, 100, 200, 0, m_graphics1), kAnimStepped);

    // After the set ends the random player waits parameter 4 before its next chance.
    FrameClock::Set(300);
    EXPECT_EQ(random.Step(sets, 100, 200, 0, m_graphics1), kAnimEnded);
    FrameClock::Set(1200);
    EXPECT_EQ(random.Step(sets, 100, 200, 0, m_graphics1), kAnimIdle);
    FrameClock::Set(1300);
    EXPECT_EQ(random.Step(sets, 100, 200, 0, m_graphics1), kAnimStepped);
}

TEST_F(AnimStateTest, GroupPlayerMovesToTheGroupTheEndedSetNames) {
    FrameSetList sets;
    sets.push_back(MakeSet(1, {100, 0, 0, 1, 0, 0, 1}));  // group 0, then group 1
    sets.push_back(MakeSet(1, {100, 0, 0, 1, 0, 1, 1}));  // group 1, stays in 1
    sets.push_back(MakeSet(1, {100, 0, 0, 1, 0, 1, 1}));
    CAnimStateGroup group;
    group.Reset();
    std::vector<uint32_t> started;
    for (uint32_t t = 0; t < 3000; t += 50) {
        FrameClock::Set(t);
        const uint8_t flagsBefore = group.m_flags;
        group.Step(sets, 100, 200, 0, m_graphics1);
        if ((flagsBefore & kAnimIdleFlag) && !(group.m_flags & kAnimIdleFlag))
            started.push_back(group.CurrentSet());
    }
    ASSERT_GE(started.size(), 5u);
    EXPECT_EQ(started[0], 0u);
    for (size_t i = 1; i < started.size(); ++i)
        EXPECT_NE(started[i], 0u) << "group 1 never leads back to group 0";
}

TEST_F(AnimStateTest, RepeatPlayerPlaysASetItsRepeatCountTimes) {
    FrameSetList sets;
    sets.push_back(MakeSet(2, {100, 0, 0, 1, 5000, 0, 0, 3, 0}));
    CAnimStateRepeat repeat;
    repeat.Reset();
    EXPECT_EQ(repeat.m_repeat, 1);
    int ends = 0;
    uint32_t t = 0;
    for (; t < 4000 && !(ends > 0 && (repeat.m_flags & kAnimIdleFlag)); t += 100) {
        FrameClock::Set(t);
        if (repeat.Step(sets, 100, 200, 0, m_graphics1) == kAnimEnded)
            ++ends;
    }
    EXPECT_EQ(ends, 3) << "parameter 7 plays";
    EXPECT_NE(repeat.m_flags & kAnimIdleFlag, 0);
}

}  // namespace
