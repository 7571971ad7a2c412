/*
 * Drives a session frame by frame on a clock the tests move themselves, and checks what is queued,
 * what is executed and how far the world's tick gets. Posted commands collect in m_outgoing; in a
 * local game a frame moves up to 52 of them to execution, while a networked session executes only
 * what was put into m_execution. Time steps are commands too, so a step posted in one frame
 * advances the world in a later one. The last tests use real threads to check the busy flags that
 * the main and network sides share.
 */
#include <atomic>
#include <thread>

#include "SessionFixture.h"
#include "platform/Time.h"

TEST_F(SessionTest, ConstructorValues) {
    CGameSession s;
    EXPECT_EQ(s.m_flags, 0u);
    EXPECT_EQ(s.m_role, -1);
    EXPECT_EQ(s.m_running, 0u);
    EXPECT_EQ(s.m_steppingWorld, 0u);
    EXPECT_EQ(s.m_autosaveOn, 1u);
    EXPECT_EQ(s.m_saveOnEveryMachine, 1u);
    EXPECT_EQ(s.m_currentPlayer, 0xFFFFu);
    EXPECT_EQ(s.m_hotSeat, 0u);
    EXPECT_EQ(s.m_speedMode, 0u);
    EXPECT_EQ(s.m_autosaveInterval, 0u);
    EXPECT_EQ(s.m_msPerTickNormal, 125u);
    EXPECT_EQ(s.m_msPerTickFast, 25u);
    EXPECT_EQ(s.m_nextAutosave, 0xFFFFFFFFu);
    EXPECT_EQ(s.m_outgoing.m_count, 0u);
    EXPECT_EQ(s.m_outgoingBusyMain.load(), 0u);
    EXPECT_EQ(s.m_executionBusyNet.load(), 0u);
    // A ring has 8 page slots after Init, so 0 shows that the constructor does not set it up.
    EXPECT_EQ(s.m_inputRing.Capacity(), 0u);
    EXPECT_TRUE(s.m_chatLines[7].empty());
}

TEST_F(SessionTest, ThreeHundredPostsRunOverSixFramesInOrder) {
    for (uint32_t i = 0; i < 300; ++i)
        ASSERT_TRUE(session->PostCommand(GameCommand(5, i)));
    EXPECT_EQ(session->m_outgoing.ChainLength(), 6u);
    // A frame takes one block at most: 300 = 5 * 52 + 40 needs six frames, and a seventh finds
    // nothing.
    const uint32_t perFrame[] = {52, 52, 52, 52, 52, 40, 0};
    for (uint32_t expected : perFrame) {
        size_t before = executed.size();
        EXPECT_EQ(Frame(), expected);
        EXPECT_EQ(executed.size() - before, expected);
    }
    ASSERT_EQ(executed.size(), 300u);
    for (uint32_t i = 0; i < 300; ++i)
        EXPECT_EQ(executed[i].p1, i);
    EXPECT_EQ(session->m_outgoing.ChainLength(), 1u);
}

TEST_F(SessionTest, CommandsPostedDuringAFrameRunInTheNextOne) {
    ASSERT_TRUE(session->PostCommand(GameCommand(7, 1)));
    EXPECT_EQ(Frame(), 1u);
    ASSERT_TRUE(session->PostCommand(GameCommand(CMD_STOP_TIME)));
    ASSERT_TRUE(session->PostCommand(GameCommand(kFiller)));  // unknown: skipped
    ASSERT_TRUE(session->PostCommand(GameCommand(8, 2)));
    session->m_running = 1;
    // Frame counts every command taken from the queue, including the skipped one, while `executed`
    // gains only the command of type 8.
    EXPECT_EQ(Frame(), 3u);
    EXPECT_EQ(session->m_running, 0u);
    ASSERT_EQ(executed.size(), 2u);
    EXPECT_EQ(executed[1].type, 8u);
}

TEST_F(SessionTest, StepTurnsElapsedTimeIntoTicksUpToTheCap) {
    struct Case {
        uint32_t mode;
        uint32_t elapsed;
        uint32_t ticks;
        uint32_t keptRemainder;
    };
    // Ticks are the elapsed time divided by the tick length, then cut to the mode's cap, and the
    // remainder is taken from the whole elapsed time. For 10000 ms in slow mode, 10000 / 3375
    // gives 2 ticks, cut to 1, with 10000 - 2 * 3375 = 3250 ms kept; the second tick is lost.
    const Case cases[] = {
        {kSpeedNormal, 300, 2, 50},                                  // 125 ms per tick
        {kSpeedNormal, 5000, 8, 0},                                  // capped at 8
        {kSpeedNormal, 1030, 8, 30},                                 // remainder kept even when capped
        {kSpeedFast, 1010, 40, 10},                                  // 25 ms per tick
        {kSpeedFast, 100000, 256, 0},                                // capped at 256
        {kSpeedSlow, 3374, 0, 3374},  {kSpeedSlow, 10000, 1, 3250},  // one tick per 3375 ms at most
    };
    for (const Case& c : cases) {
        // The framework has already called SetUp once for the whole test, and calls TearDown once
        // more at its end. Both must therefore bear being called twice in a row, here and in the
        // other tests that loop over cases.
        SetUp();
        StartTime(c.mode);
        FrameClock::Advance(c.elapsed);
        session->StepTime();
        std::vector<GameCommand> out = Outgoing();
        if (c.ticks == 0) {
            EXPECT_TRUE(out.empty()) << c.mode << "/" << c.elapsed;
            EXPECT_EQ(session->m_stepPending, 0u);
        } else {
            ASSERT_EQ(out.size(), 1u) << c.mode << "/" << c.elapsed;
            // The command names the first and last tick instead of a number of ticks.
            GameCommand expected(CMD_ADVANCE_TIME, g_World.GetTick(), g_World.GetTick() + c.ticks, 0, 0);
            EXPECT_EQ(out[0], expected) << c.mode << "/" << c.elapsed;
            EXPECT_EQ(session->m_stepPending, 1u);
        }
        // The remainder is kept by setting the last step time back: after 300 ms it lies 50 ms
        // before now, so the next step starts with those 50 ms. With no tick due it does not move
        // at all.
        EXPECT_EQ(session->m_lastStepTime, FrameClock::Now() - c.keptRemainder) << c.mode << "/" << c.elapsed;
        TearDown();
    }
}

TEST_F(SessionTest, SlowModeRunsOneTickPerStepHoweverLongTheFrame) {
    StartTime(kSpeedSlow);
    uint32_t tick = g_World.GetTick();
    Frame(60000);  // posts the step
    Frame(60000);  // executes it; still pending while it was queued, so nothing new
    // Each 60000 ms frame spans 17 whole slow ticks, yet the world has moved by one.
    EXPECT_EQ(g_World.GetTick(), tick + 1);
    Frame(20);
    EXPECT_EQ(g_World.GetTick(), tick + 1);
}

TEST_F(SessionTest, OnlyOneTimeStepIsInFlight) {
    StartTime(kSpeedNormal);
    uint32_t tick = g_World.GetTick();
    FrameClock::Advance(500);
    session->StepTime();
    FrameClock::Advance(500);
    session->StepTime();
    EXPECT_EQ(CountOutgoing(CMD_ADVANCE_TIME), 1u);
    Frame(0);  // executes the step and clears the pending mark
    EXPECT_EQ(session->m_stepPending, 0u);
    // Only the first 500 ms are in this step, 500 / 125 = 4 ticks; the second StepTime call did
    // not extend the command already queued.
    EXPECT_EQ(g_World.GetTick(), tick + 4);
    EXPECT_EQ(Frame(0), 0u);
    // No time passes in either Frame(0), so this step comes from the second 500 ms, which stayed
    // in the measurement while the first step was pending.
    EXPECT_EQ(CountOutgoing(CMD_ADVANCE_TIME), 1u);  // the next step waits for its frame
}

TEST_F(SessionTest, FullQueueLosesTheTicksOfTheFrame) {
    // The 52 commands at the front go to execution; the head then holds the rest.
    struct Case {
        uint32_t headCount;
        bool stepPosted;
    };
    // The limit for posting a step lies between 50 and 51 commands in the head, before the block
    // is completely full.
    for (Case c : {Case{50, true}, Case{51, false}}) {
        SetUp();
        StartTime(kSpeedNormal);
        uint32_t tick = g_World.GetTick();
        PostFillers(52 + c.headCount);
        Frame(1000);  // 8 ticks worth of time
        // The measurement moves on even when no step could be posted. That is why the 8 ticks are
        // lost for good and not made up once the queue has room.
        EXPECT_EQ(session->m_lastStepTime, FrameClock::Now()) << c.headCount;
        EXPECT_EQ(session->m_stepPending, c.stepPosted ? 1u : 0u) << c.headCount;
        EXPECT_EQ(CountOutgoing(CMD_ADVANCE_TIME), c.stepPosted ? 1u : 0u) << c.headCount;
        Frame(0);
        Frame(0);
        EXPECT_EQ(g_World.GetTick(), tick + (c.stepPosted ? 8u : 0u)) << c.headCount;
        TearDown();
    }
}

TEST_F(SessionTest, SpeedChangeRestartsTheMeasurementOfTime) {
    session->m_running = 1;
    session->m_lastStepTime = 0;  // long ago
    uint32_t tick = g_World.GetTick();
    ASSERT_TRUE(
        session->PostCommand(GameCommand(CMD_SET_SPEED, 0xFFFFFFFF, 0xFFFFFFFF, kSpeedFast, 0xFFFFFFFF)));
    // While the mark is set the frame posts no step of its own; otherwise the long time since 0
    // could become a step before the change is looked at.
    session->m_stepPending = 1;  // a step is in flight while the change arrives
    Frame(0);
    EXPECT_EQ(session->m_speedMode, kSpeedFast);
    EXPECT_EQ(session->m_lastStepTime, FrameClock::Now());
    session->m_stepPending = 0;
    // 100 / 25 = 4 ticks. Had the time still been counted from 0, the step could have been as long
    // as 256 ticks.
    Frame(100);  // four fast ticks since the change, not a capped catch-up
    Frame(0);
    EXPECT_EQ(g_World.GetTick(), tick + 4);

    // Setting the same mode again does not restart the measurement.
    FrameClock::Advance(10);
    Execute(GameCommand(CMD_SET_SPEED, 0xFFFFFFFF, 0xFFFFFFFF, kSpeedFast, 0xFFFFFFFF));
    // The 10 ms that passed before the repeated command still count towards the next tick.
    EXPECT_EQ(session->m_lastStepTime, FrameClock::Now() - 10);
}

TEST_F(SessionTest, OnlyTheHostOrALocalGameStepsTime) {
    struct Case {
        int32_t role;
        uint32_t flags;
        bool steps;
    };
    // Role 0 steps time both alone and on a network; with the network flag set, the other roles,
    // -1 included, do not.
    const Case cases[] = {
        {0, kSessionSinglePlayer, true}, {0, kSessionNetwork, true},  // LAN host
        {1, kSessionNetwork, false},     {7, kSessionNetwork, false}, {-1, kSessionNetwork, false},
    };
    for (const Case& c : cases) {
        SetUp();
        session->m_role = c.role;
        session->m_flags = c.flags | kSessionGameRunning;
        StartTime(kSpeedFast);
        Frame(1000);
        EXPECT_EQ(CountOutgoing(CMD_ADVANCE_TIME), c.steps ? 1u : 0u) << c.role;
        EXPECT_EQ(battles.postTimeStep, c.steps ? 1 : 0) << c.role;
        TearDown();
    }
}

TEST_F(SessionTest, NetworkedSessionExecutesOnlyWhatTheNetworkDelivered) {
    session->m_role = 1;
    session->m_flags = kSessionNetwork | kSessionGameRunning;
    ASSERT_TRUE(session->PostCommand(GameCommand(9, 1)));  // own post waits for the host
    // Filling the block by hand takes the place of a delivery from the network; it is done before
    // the frame, with no other thread running.
    session->m_execution.m_cmds[0] = GameCommand(10, 2);
    session->m_execution.m_count = 1;
    EXPECT_EQ(Frame(), 1u);
    ASSERT_EQ(executed.size(), 1u);
    EXPECT_EQ(executed[0].type, 10u);
    // The session's own post is still queued, because a frame does not move m_outgoing to
    // execution on a networked session.
    EXPECT_EQ(session->m_outgoing.m_count, 1u);
    EXPECT_EQ(session->m_execution.m_count, 0u);
}

TEST_F(SessionTest, BattleStepIsOfferedOnlyBelowAFullQueue) {
    StartTime(kSpeedNormal);
    // The first frame takes 52 of the 104 commands and leaves the head full, so the battles are
    // not asked; the second empties it.
    PostFillers(52 + 52);
    Frame(0);
    EXPECT_EQ(battles.postTimeStep, 0);
    Frame(0);  // the head has been drained into execution
    EXPECT_EQ(battles.postTimeStep, 1);
}

TEST_F(SessionTest, HotSeatStepsWholeDaysAndSavesOnTime) {
    session->m_currentPlayer = 21;
    session->m_autosaveInterval = 15 * 60000;
    Execute(GameCommand(CMD_START_HOT_SEAT));
    EXPECT_EQ(session->m_flags, kSessionHotSeat | kSessionGameRunning);
    EXPECT_EQ(session->m_running, 1u);
    EXPECT_EQ(session->m_speedMode, kSpeedFast);
    EXPECT_EQ(session->m_hotSeat, 1u);

    uint32_t tick = g_World.GetTick();
    // The save is due in 10 ms and the frame lasts 20, so it is overdue when the frame looks at
    // it.
    session->m_nextAutosave = FrameClock::Now() + 10;
    Frame(20);
    std::vector<GameCommand> out = Outgoing();
    ASSERT_EQ(out.size(), 3u);
    // 20 ms is less than one fast tick of 25 ms, yet 256 ticks are posted: hot seat does not
    // derive its step from elapsed time. The third parameter is 1 here and 0 for a measured step.
    EXPECT_EQ(out[0], GameCommand(CMD_ADVANCE_TIME, tick, tick + 256, 1, 0));
    EXPECT_EQ(out[1].type, CMD_STEP_SEA_BATTLES);
    EXPECT_EQ(out[1].p1, 21600u);
    EXPECT_EQ(battles.clearRequest, 1);
    GameCommand save(CMD_SAVE_GAME, 0xFFFFFFFF);
    PackCommandText(save, 2, "AUTO", 4);
    EXPECT_EQ(out[2], save);
    // The next save is counted from the time of this one, not from the moment it was due, so a
    // late save does not bring the next one closer.
    EXPECT_EQ(session->m_nextAutosave, FrameClock::Now() + 15 * 60000);
    EXPECT_EQ(battles.postTimeStep, 0);  // the hot-seat branch never asks the battles

    // The world tick checks the guard against the global session's speed mode.
    g_GameSession.m_speedMode = session->m_speedMode;
    Frame(20);  // runs the day
    // The global session outlives this test, so its speed mode must be put back for the tests that
    // follow.
    g_GameSession.m_speedMode = kSpeedNormal;
    EXPECT_EQ(g_World.GetTick(), tick + 256);
    EXPECT_EQ(session->m_currentPlayer, 21u);  // nobody else took the turn
    EXPECT_EQ(session->m_stepPending, 0u);
}

TEST_F(SessionTest, HotSeatHoldsBackStepsAndSavesOnAFullQueue) {
    Execute(GameCommand(CMD_START_HOT_SEAT));
    session->m_autosaveInterval = 60000;
    session->m_nextAutosave = FrameClock::Now();
    // The same 50 commands in the head still allow a step in normal mode; the hot-seat branch,
    // which posts a sea battle command along with the step, holds back sooner.
    PostFillers(52 + 50);
    Frame(20);  // head holds 50: no day step, but the save still fits
    EXPECT_EQ(CountOutgoing(CMD_ADVANCE_TIME), 0u);
    EXPECT_EQ(CountOutgoing(CMD_SAVE_GAME), 1u);

    SetUp();
    Execute(GameCommand(CMD_START_HOT_SEAT));
    // Slow mode holds back only the save; the day step is still posted.
    session->m_speedMode = kSpeedSlow;  // a battle waits for a decision: no timed save
    session->m_nextAutosave = FrameClock::Now();
    Frame(20);
    EXPECT_EQ(CountOutgoing(CMD_ADVANCE_TIME), 1u);
    EXPECT_EQ(CountOutgoing(CMD_SAVE_GAME), 0u);
}

TEST_F(SessionTest, PostReportsACommandThatCannotBeQueued) {
    PostFillers(52);
    // The budget is restored by hand further down, so the checks in between must be EXPECT: a
    // failing ASSERT would leave the test early and starve the ones after it.
    CommandQueueAlloc::s_budget = 0;
    EXPECT_FALSE(session->PostCommand(GameCommand(5, 1)));
    session->m_flags |= kSessionNetwork;
    // With the network flag set, posting also goes through the busy flags, so this failure has to
    // release the lock as well.
    EXPECT_FALSE(session->PostCommand(GameCommand(5, 2)));
    EXPECT_EQ(session->m_outgoingBusyMain.load(), 0u);  // the lock is given back
    CommandQueueAlloc::s_budget = -1;
    EXPECT_EQ(Outgoing().size(), 52u);
}

TEST_F(SessionTest, PostBacksOffWhileTheNetworkThreadTakesTheQueue) {
    session->m_flags = kSessionNetwork | kSessionGameRunning;
    session->m_outgoingBusyNet.store(1);
    std::atomic<bool> done{false};
    std::thread poster([&] {
        EXPECT_TRUE(session->PostCommand(GameCommand(5, 1)));
        done = true;
    });
    // A slow machine cannot make this loop fail, since a poster that has not started yet also
    // leaves `done` false.
    for (int i = 0; i < 20; ++i) {
        kvplat::Sleep(1);
        EXPECT_FALSE(done.load());
    }
    // The flag must be cleared before the join, as the poster waits for it and would otherwise
    // never end.
    session->m_outgoingBusyNet.store(0);
    poster.join();
    EXPECT_EQ(session->m_outgoing.m_count, 1u);
    EXPECT_EQ(session->m_outgoingBusyMain.load(), 0u);
}

TEST_F(SessionTest, ExecutionWaitsWhileTheNetworkThreadFillsTheBlock) {
    session->m_role = 1;
    session->m_flags = kSessionNetwork | kSessionGameRunning;
    // The observer runs on the frame thread while this thread reads the counter, so it must be
    // atomic.
    std::atomic<int> ran{0};
    SetCommandObserver([&](const GameCommand&) { ++ran; });
    // The flag is raised before the thread starts; set later, the command could already have run.
    session->m_executionBusyNet.store(1);
    session->m_execution.m_cmds[0] = GameCommand(3, 1);
    session->m_execution.m_count = 1;
    std::thread frame([&] { session->RunCommands(); });
    // Waiting for the frame thread's own flag makes sure that it has reached the lock before the
    // checks begin. There is no time limit, so the test hangs if the flag is never raised.
    while (session->m_executionBusyMain.load() == 0)
        kvplat::Sleep(1);
    for (int i = 0; i < 20; ++i) {
        kvplat::Sleep(1);
        EXPECT_EQ(ran.load(), 0);
        EXPECT_EQ(session->m_executionBusyMain.load(), 1u);  // held while waiting
    }
    session->m_executionBusyNet.store(0);
    frame.join();
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(session->m_executionBusyMain.load(), 0u);
}
