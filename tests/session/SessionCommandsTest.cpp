/*
 * Runs session commands and checks what each changes in the session's flags, speed, autosave
 * deadline, peers and digest, and what it posts in return. Commands go straight to the session
 * through Execute, past the queue, except in the last test, which posts its reports and lets
 * frames run them. Tests that loop over a case table call SetUp and TearDown themselves, so that
 * each case meets a freshly rebuilt session and fakes. Role 0 is the host, and some commands act
 * only there.
 */
#include "SessionFixture.h"
#include "kvdriver/DemoWorld.h"

namespace {
// As a parameter of CMD_SET_SPEED this leaves the matching value as it is; each of the four
// parameters is judged separately.
constexpr uint32_t kKeep = 0xFFFFFFFF;
}

TEST_F(SessionTest, NewWorldOnlyWhileNoTraderExists) {
    // The second command below has to succeed, and a new world does not start without the sea
    // router's navigation data.
    ASSERT_TRUE(EnsureDemoNavigation());
    session->m_flags = kSessionSinglePlayer;
    session->m_running = 1;
    // With traders present the command is refused, so both the flags and m_running must keep their
    // values.
    SetTraderCount(20);
    Execute(GameCommand(CMD_NEW_WORLD, 0, 7, 0, 0));
    EXPECT_EQ(session->m_flags, kSessionSinglePlayer);
    EXPECT_EQ(session->m_running, 1u);

    // Without traders the command goes through: the game counts as running, but m_running drops to
    // 0, so time stands still at first.
    SetTraderCount(0);
    Execute(GameCommand(CMD_NEW_WORLD, 0, 7, 0, 0));
    EXPECT_EQ(session->m_flags, kSessionSinglePlayer | kSessionGameRunning);
    EXPECT_EQ(session->m_running, 0u);
}

TEST_F(SessionTest, CompetitorsCommandRearmsTheAutosaveWhateverTheTraderCount) {
    session->m_autosaveInterval = 30 * 60000;
    // The counts sit on both sides of 20, the number of town traders, and right at it, since the
    // trader count must not affect the deadline.
    for (uint16_t traders : {0, 19, 20, 21, 40}) {
        SetTraderCount(traders);
        // The marker and the clock step make sure that each round's deadline was written by that
        // round's command.
        session->m_nextAutosave = 0xFFFFFFFF;
        FrameClock::Advance(1000);
        Execute(GameCommand(CMD_CREATE_COMPETITORS, 3, 2, 0, 0));
        EXPECT_EQ(session->m_nextAutosave, FrameClock::Now() + 30 * 60000) << traders;
    }
    // The town traders' command touches nothing of the session in any case.
    for (uint16_t traders : {0, 20}) {
        SetTraderCount(traders);
        uint32_t next = session->m_nextAutosave;
        Execute(GameCommand(CMD_CREATE_TOWN_TRADERS, 1, 2, 3, 4));
        EXPECT_EQ(session->m_nextAutosave, next);
        EXPECT_EQ(session->m_flags, kSessionSinglePlayer | kSessionGameRunning);
        EXPECT_TRUE(Outgoing().empty());
    }
}

TEST_F(SessionTest, SaveCommandRearmsTheAutosave) {
    session->m_autosaveInterval = 5 * 60000;
    GameCommand save(CMD_SAVE_GAME, 0);
    PackCommandText(save, 2, "Hansa1", 12);
    Execute(save);
    // SetUp puts the clock at 1000000 ms, so the deadline is 1000000 + 300000 = 1300000.
    EXPECT_EQ(session->m_nextAutosave, FrameClock::Now() + 5 * 60000);
}

TEST_F(SessionTest, SetSpeedStoresWhatIsNotKept) {
    struct Case {
        GameCommand cmd;
        uint32_t normal, fast, mode, autosave;
    };
    // The first row keeps everything and so shows a fresh session's values: 125 and 25 ms per
    // tick, mode 0, autosave on. The other rows differ from it only in what their command sets.
    const Case cases[] = {
        {GameCommand(CMD_SET_SPEED, kKeep, kKeep, kKeep, kKeep), 125, 25, 0, 1},
        {GameCommand(CMD_SET_SPEED, 100, 20, 1, 0), 100, 20, 1, 0},
        {GameCommand(CMD_SET_SPEED, kKeep, 10, kKeep, kKeep), 125, 10, 0, 1},
        {GameCommand(CMD_SET_SPEED, kKeep, kKeep, 2, kKeep), 125, 25, 2, 1},
        // A zero tick length and an unknown speed mode are refused, the rest is taken.
        {GameCommand(CMD_SET_SPEED, 0, 0, 3, 0), 125, 25, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Execute(c.cmd);
        // The command starts time in every case, even when it keeps all values or has some of them
        // refused.
        EXPECT_EQ(session->m_running, 1u);
        EXPECT_EQ(session->m_msPerTickNormal, c.normal);
        EXPECT_EQ(session->m_msPerTickFast, c.fast);
        EXPECT_EQ(session->m_speedMode, c.mode);
        EXPECT_EQ(session->m_autosaveOn, c.autosave);
        TearDown();
    }
}

TEST_F(SessionTest, SetSpeedInHotSeatStopsTime) {
    // This must come first: in hot seat the later speed command stops time and none of its four
    // values is stored, not even the valid ones.
    Execute(GameCommand(CMD_START_HOT_SEAT));
    Execute(GameCommand(CMD_SET_SPEED, 100, 20, 1, 0));
    EXPECT_EQ(session->m_running, 0u);
    EXPECT_EQ(session->m_speedMode, kSpeedNormal);
    EXPECT_EQ(session->m_msPerTickNormal, 125u);
    EXPECT_EQ(session->m_msPerTickFast, 25u);
    EXPECT_EQ(session->m_autosaveOn, 1u);
}

TEST_F(SessionTest, StopTimeHaltsTheSteps) {
    StartTime(kSpeedNormal);
    Execute(GameCommand(CMD_STOP_TIME));
    // At 125 ms per tick, 5000 ms would cover 40 ticks, so an empty queue shows that no step was
    // posted.
    Frame(5000);
    EXPECT_TRUE(Outgoing().empty());
}

TEST_F(SessionTest, AdvanceTimeStepsTheWorldAndClearsThePendingStep) {
    uint32_t tick = g_World.GetTick();
    session->m_stepPending = 1;
    // Both parameters are absolute ticks, the current one and the one to reach.
    Execute(GameCommand(CMD_ADVANCE_TIME, tick, tick + 5, 0, 0));
    EXPECT_EQ(g_World.GetTick(), tick + 5);
    EXPECT_EQ(session->m_stepPending, 0u);
    EXPECT_EQ(session->m_steppingWorld, 0u);
}

TEST_F(SessionTest, ChunkAcknowledgementOnlyOnTheHostForAValidSlot) {
    struct Case {
        int32_t role;
        uint32_t slot;
        bool credited;
    };
    // Slot 7 is the last valid one and slot 8 the first refused. Role 2 is not the host, so even
    // the valid slot 3 earns nothing there.
    for (Case c : {Case{0, 3, true}, Case{0, 7, true}, Case{0, 8, false}, Case{2, 3, false}}) {
        SetUp();
        session->m_role = c.role;
        Execute(GameCommand(CMD_STATE_CHUNK_ACK, c.slot));
        // All peers are checked, so credit given to a wrong slot fails as well.
        for (uint32_t s = 0; s < kMaxPeers; ++s)
            EXPECT_EQ(session->m_peers[s].chunkCredits, c.credited && s == c.slot ? 4u : 0u)
                << c.role << "/" << c.slot;
        TearDown();
    }
}

TEST_F(SessionTest, StartNetworkGameEntersTheGameScreenOnce) {
    struct Case {
        bool townViewExists;
        uint32_t flags;
        bool running;
        int entered;
    };
    const Case cases[] = {
        {false, kSessionNetwork, true, 1},
        {false, kSessionSinglePlayer, true, 0},
        {true, kSessionNetwork, false, 0},  // the game screen is already up
    };
    for (const Case& c : cases) {
        SetUp();
        // Set after SetUp, which replaces the fake view with a fresh one. The flags below are
        // assigned without the running bit, so finding it later means the command set it.
        townView.exists = c.townViewExists;
        session->m_flags = c.flags;
        Execute(GameCommand(CMD_START_NETWORK_GAME));
        EXPECT_EQ((session->m_flags & kSessionGameRunning) != 0, c.running);
        EXPECT_EQ(networkSetup.enterGameScreen, c.entered);
        TearDown();
    }
}

namespace {
// The digest report of one machine for a round.
GameCommand Report(uint32_t round, uint32_t a, uint32_t b = 2, uint32_t c = 3) {
    // The round is the low half of p2 and the upper half is a fixed filler: round 1 gives
    // 0x12340001. The digest itself is spread over p1, p3 and p4.
    return GameCommand(CMD_SYNC_CHECK, a, (0x1234u << 16) | round, b, c);
}
}  // namespace

TEST_F(SessionTest, SyncCheckReportsADivergenceOncePerRound) {
    Execute(Report(1, 10));  // first report of a new round sets the digest
    EXPECT_EQ(session->m_digest[0], 10u);
    EXPECT_EQ(session->m_digest[1] & 0xFFFF, 1u);
    Execute(Report(1, 10));  // same digest: in sync
    EXPECT_TRUE(Outgoing().empty());

    // The first mismatch posts a save and a failure notice, in that order. It also raises the
    // stored round by 256, from 1 to 257, after which further reports of round 1 are ignored.
    Execute(Report(1, 11));  // first different report
    std::vector<GameCommand> out = Outgoing();
    ASSERT_EQ(out.size(), 2u);
    GameCommand save(CMD_SAVE_GAME, 0xFFFFFFFF);
    PackCommandText(save, 2, "NETWORK", 12);
    EXPECT_EQ(out[0], save);
    EXPECT_EQ(out[1], GameCommand(CMD_SHOW_SYNC_FAILURE, 0, 0, 0, 0));

    Execute(Report(1, 12));  // later reports of the round are ignored
    Execute(Report(1, 10, 9));
    EXPECT_EQ(Outgoing().size(), 2u);

    // 0x0200 is 512, above the stored 257, so it opens a new round; 0x0100 is 256 and falls behind
    // it.
    Execute(Report(0x0200, 20));  // a new round starts over
    EXPECT_EQ(session->m_digest[0], 20u);
    Execute(Report(0x0100, 21));  // an old round is ignored
    EXPECT_EQ(session->m_digest[0], 20u);
    EXPECT_EQ(Outgoing().size(), 2u);
}

TEST_F(SessionTest, SyncCheckOnlyOnTheHost) {
    session->m_role = 1;
    Execute(Report(1, 10));
    Execute(Report(1, 11));
    EXPECT_EQ(session->m_digest[0], 0u);
    EXPECT_TRUE(Outgoing().empty());
}

TEST_F(SessionTest, SyncCheckSkipsItsPostsOnAFullQueue) {
    Execute(Report(1, 10));
    // With 52 commands waiting there is no room for the two posts, so the count must stay at 52.
    PostFillers(52);
    Execute(Report(1, 11));
    EXPECT_EQ(Outgoing().size(), 52u);
    // The round still counts as reported.
    Execute(Report(1, 12));
    // The 256 is added even though nothing could be posted, so the mismatch is not reported later
    // in the same round.
    EXPECT_EQ(session->m_digest[1] & 0xFFFF, 1u + 256u);
}

TEST_F(SessionTest, SyncCheckRunsInsideTheFrameStep) {
    // Reports arrive in the merged blocks; the rewritten commands go out with the next block.
    ASSERT_TRUE(session->PostCommand(Report(4, 1)));
    // The second report differs from the first in the same round. The first frame runs both and
    // leaves the save and the notice waiting; the second frame executes these, the notice last.
    ASSERT_TRUE(session->PostCommand(Report(4, 2)));
    Frame();
    EXPECT_EQ(CountOutgoing(CMD_SAVE_GAME), 1u);
    EXPECT_EQ(CountOutgoing(CMD_SHOW_SYNC_FAILURE), 1u);
    Frame();
    ASSERT_FALSE(executed.empty());
    EXPECT_EQ(executed.back().type, CMD_SHOW_SYNC_FAILURE);
}
