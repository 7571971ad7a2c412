// The new game: the command sequence the host posts from the game settings, and the worlds the
// session builds from it.
#include <set>
#include <string>
#include <vector>

#include "SessionFixture.h"
#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "common/MessageSink.h"
#include "fleet/Fleet.h"
#include "fleet/SeaRouter.h"
#include "kvdriver/DemoWorld.h"
#include "world/Town.h"
#include "world/WorldChains.h"

namespace {

// Each test starts from default settings, because g_GameSettings is global and the tests overwrite
// its fields. Tests then change a few fields, let the session post its commands and read them back
// from the outgoing queue, or run the queue and look at the world it built.
class NewGameTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        g_GameSettings = GameSettings();
    }
    // The sequence posted from the current settings with the seed.
    std::vector<GameCommand> Sequence(uint32_t seed) {
        // EXPECT is used here because gtest's ASSERT macros need a function that returns void. The
        // result is everything in the queue, not just this call's commands, so a test that calls
        // this repeatedly must reset m_outgoing first.
        EXPECT_TRUE(session->StartNewGame(seed));
        return Outgoing();
    }
    // Posting order is kept, so the index in the result tells which command of that type was
    // posted first, second and so on.
    static std::vector<GameCommand> OfType(const std::vector<GameCommand>& all, uint32_t type) {
        std::vector<GameCommand> found;
        for (const GameCommand& c : all)
            if (c.type == type)
                found.push_back(c);
        return found;
    }
};

// Byte 0 is the lowest: for v = 0x00050003, n = 0 gives 3 and n = 2 gives 5.
uint8_t Byte(uint32_t v, int n) { return static_cast<uint8_t>(v >> (8 * n)); }

TEST_F(NewGameTest, TheSequenceCarriesTheSettings) {
    GameSettings& s = g_GameSettings;
    s.m_shipsPerTrader = 2;
    s.m_tradeDifficulty = 1;
    s.m_objective = 5;
    s.m_objectiveParam = 9;
    s.m_seaBattleDifficulty = 2;
    s.m_recognitionDifficulty = 1;
    s.m_startingCapital = 2;
    s.m_difficulty = 3;
    s.m_pirateActivity = 1;
    const std::vector<GameCommand> all = Sequence(11);

    std::vector<uint32_t> types;
    for (const GameCommand& c : all)
        types.push_back(c.type);
    // Pirate activity 1 gives 2 * 1 + 1 = 3 bands, so this list has ten entries; with the twelve
    // expedition targets added below, the sequence is 22 commands long.
    std::vector<uint32_t> expected = {CMD_NEW_WORLD,          CMD_CREATE_TOWN_TRADERS, CMD_ADVANCE_TIME,
                                      CMD_CREATE_COMPETITORS, CMD_SET_END_CONDITION,   CMD_SET_DIFFICULTY,
                                      CMD_CREATE_PIRATE_BAND, CMD_CREATE_PIRATE_BAND,  CMD_CREATE_PIRATE_BAND,
                                      CMD_SCHEDULE_TOWN_LOGIC};
    expected.insert(expected.end(), 12, CMD_SET_EXPEDITION_TARGET);
    EXPECT_EQ(types, expected);

    EXPECT_EQ(Byte(all[0].p3, 3), 1u);  // trade difficulty
    EXPECT_EQ(all[1].p1, 2u << 16);     // no cog count in the low half, two cogs each
    EXPECT_EQ(all[1].p2, 750000u);
    EXPECT_EQ(all[3].p1, 12u | 1u << 16);  // twelve competitors with one ship each
    EXPECT_EQ(all[3].p2, 10000u);
    EXPECT_EQ(all[4], GameCommand(CMD_SET_END_CONDITION, 5, 9, 0, 0));
    EXPECT_EQ(all[5], GameCommand(CMD_SET_DIFFICULTY, 5, 2, 2, 1));

    // Only a networked game asks every machine for its player's trader.
    session->m_outgoing.Reset();
    // This assignment replaces all the flags, so the single-player bit is gone as well.
    session->m_flags = kSessionNetwork;
    const std::vector<GameCommand> networked = Sequence(11);
    // The size must be settled first, since the loop below reads networked at each index of all.
    // The extra command has to come last for the shared part to line up.
    ASSERT_EQ(networked.size(), all.size() + 1);
    EXPECT_EQ(networked.back(), GameCommand(CMD_REQUEST_PLAYER_TRADERS, 2, 1, 3, 0));
    // The same seed draws the same values.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(networked[i], all[i]) << i;
}

TEST_F(NewGameTest, StartTickAndFirstTimeStepFollowTheStartYear) {
    struct Case {
        int32_t year;
        uint32_t startTick;
        uint32_t weeks;
    };
    // The ticks follow (365 * year + 97) * 256: for 1300 that is 474597 * 256 = 121496832. Years
    // below 1250 are raised to 1250. The week counts fit 2 plus one for every five years after
    // 1300, so 1345 gives 2 + 9 = 11 and 1400 gives 2 + 20 = 22, while 1250 stays at 2.
    const Case cases[] = {
        {1300, 121496832, 2},
        {1400, (365 * 1400 + 97) * 256, 22},
        {1345, (365 * 1345 + 97) * 256, 11},
        {1249, (365 * 1250 + 97) * 256, 2},  // counts as 1250
        {-5, (365 * 1250 + 97) * 256, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        session->m_outgoing.Reset();
        // Cleared for each case, or the 1 left by the case before would satisfy the check at the
        // end of the loop.
        session->m_stepPending = 0;
        g_GameSettings.m_startYear = c.year;
        const std::vector<GameCommand> all = Sequence(1);
        EXPECT_EQ(all[0].p1, c.startTick);
        // at() throws when no such command was posted, so a missing time step fails the test
        // instead of reading past the end.
        const GameCommand step = OfType(all, CMD_ADVANCE_TIME).at(0);
        EXPECT_EQ(step.p1, c.startTick);
        // p1 and p2 are absolute ticks, so the length of the step is their difference.
        EXPECT_EQ(step.p2 - step.p1, c.weeks * kTicksPerWeek);
        EXPECT_EQ(session->m_stepPending, 1u);
    }
}

// A p2 of zero in the first command stands for realistic towns, so random towns must not produce
// it by chance. The range begins at seed 0 because even that seed has to give a nonzero value.
TEST_F(NewGameTest, RealisticTownsPostSeedZeroRandomTownsNever) {
    for (uint32_t seed = 0; seed < 300; ++seed) {
        session->m_outgoing.Reset();
        g_GameSettings.m_townProduction = 0;
        EXPECT_EQ(Sequence(seed).at(0).p2, 0u) << seed;
        session->m_outgoing.Reset();
        g_GameSettings.m_townProduction = 1;
        EXPECT_NE(Sequence(seed).at(0).p2, 0u) << seed;
    }
}

TEST_F(NewGameTest, PirateBandsGetDistinctMarks) {
    for (uint8_t activity : {0, 1, 2}) {
        for (uint32_t seed : {1u, 77u, 4096u}) {
            SCOPED_TRACE(testing::Message() << "activity " << int(activity) << " seed " << seed);
            session->m_outgoing.Reset();
            g_GameSettings.m_pirateActivity = activity;
            const std::vector<GameCommand> bands = OfType(Sequence(seed), CMD_CREATE_PIRATE_BAND);
            // Activities 0, 1 and 2 give 1, 3 and 5 bands.
            const uint32_t count = 2u * activity + 1;
            ASSERT_EQ(bands.size(), count);
            std::set<uint32_t> marks;
            for (uint32_t i = 0; i < count; ++i) {
                // The bands are posted with p1 counting down to 0: three bands carry 2, 1, 0.
                EXPECT_EQ(bands[i].p1, count - 1 - i);
                EXPECT_LT(bands[i].p2, 16u);
                EXPECT_EQ(bands[i].p3, count);
                marks.insert(bands[i].p2);
            }
            // A set drops duplicates, so its size equals the band count only if no mark was drawn
            // twice.
            EXPECT_EQ(marks.size(), count);
        }
    }
}

TEST_F(NewGameTest, ExpeditionTargetsDrawOnePerGroupThenEmptyOnes) {
    // Seven bounds delimit six groups: slot s draws from groupStart[s] up to but not including
    // groupStart[s + 1]. Slot 3 can get 12 or 13, slot 5 can get 17 to 19. Id 20 is therefore
    // outside both these groups and the range of the later slots.
    const uint32_t groupStart[7] = {0, 4, 8, 12, 14, 17, 20};
    for (uint32_t seed = 0; seed < 200; ++seed) {
        session->m_outgoing.Reset();
        const std::vector<GameCommand> targets = OfType(Sequence(seed), CMD_SET_EXPEDITION_TARGET);
        ASSERT_EQ(targets.size(), 12u);
        for (uint32_t slot = 0; slot < 12; ++slot) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " slot " << slot);
            const GameCommand& c = targets[slot];
            EXPECT_EQ(c.p1, slot);
            // p2 packs four values, one per byte, with the target's id in the lowest.
            const uint32_t id = Byte(c.p2, 0), b1 = Byte(c.p2, 1), b2 = Byte(c.p2, 2), b3 = Byte(c.p2, 3);
            if (slot < 6) {
                EXPECT_GE(id, groupStart[slot]);
                EXPECT_LT(id, groupStart[slot + 1]);
                EXPECT_LT(b1, 4u);
                EXPECT_LT(b2, 3u);
                EXPECT_LT(b3, 4u);
                // Both are drawn, but they must differ; b2 stays below 3 while b3 may reach 3.
                EXPECT_NE(b3, b2);
            } else {
                EXPECT_GE(id, 21u);
                EXPECT_LE(id, 40u);
                // The upper three bytes are fixed here: b1 = 2, b2 = 0, b3 = 1. With id 21 the
                // whole of p2 is 0x01000215.
                EXPECT_EQ(c.p2 >> 8, 2u | 0u << 8 | 1u << 16);
            }
        }
    }
}

TEST_F(NewGameTest, AClientPostsNothingAHostStopsListening) {
    // Role 1 is the client. The refusal has to leave the listening flag alone, so it is set
    // beforehand and must still be 1 afterwards.
    session->m_role = 1;
    session->m_listening = 1;
    EXPECT_FALSE(session->StartNewGame(5));
    EXPECT_TRUE(Outgoing().empty());
    EXPECT_EQ(session->m_listening, 1u);

    session->m_role = 0;
    EXPECT_TRUE(session->StartNewGame(5));
    EXPECT_FALSE(Outgoing().empty());
    EXPECT_EQ(session->m_listening, 0u);
}

// Runs the queued commands as the frames would until none is left.
void RunQueue(CGameSession& s) {
    // The limit of 16 frames turns a queue that never drains into a failed check instead of an
    // endless loop.
    for (int frame = 0; frame < 16 && s.OutgoingHeadCount() != 0; ++frame)
        s.RunCommands();
    EXPECT_EQ(s.OutgoingHeadCount(), 0u);
}

TEST_F(NewGameTest, AFailedRouterLoadBuildsNothing) {
    // Only a process whose router never loaded shows it (ctest runs each test on its own).
    if (g_SeaRouter.IsLoaded())
        GTEST_SKIP() << "the sea router of an earlier test is loaded";
    // The load can fail only if the game folder holds no navigation data, so the test insists on
    // that first.
    ASSERT_FALSE(GameFolderHasNavigation());
    std::vector<std::string> messages;
    const MessageReceiver old = SetMessageReceiver([&](const std::string& m) { messages.push_back(m); });
    // Assigned without the running bit that SetUp turns on; otherwise the check that no game is
    // running would say nothing about the new-world command.
    session->m_flags = kSessionSinglePlayer;
    ASSERT_TRUE(session->StartNewGame(3));
    RunQueue(*session);
    SetMessageReceiver(old);

    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages[0].find("cannot start"), std::string::npos) << messages[0];
    EXPECT_EQ(session->m_flags & kSessionGameRunning, 0u);
    EXPECT_EQ(g_World.GetTraderCount(), 0);
    for (uint16_t s = 0; s < g_Fleet.GetShipCapacity(); ++s)
        EXPECT_EQ(g_Fleet.GetLiveShip(s), nullptr) << s;
    // Empty towns show that the failure stopped the build before population or stock was handed
    // out, not just before the traders.
    for (const CTown& town : g_Towns) {
        EXPECT_EQ(town.m_population, 0);
        EXPECT_EQ(town.m_goods.m_stock[GOOD_GRAIN], 0);
    }
}

TEST_F(NewGameTest, FortyCompetitorsGiveThirtyInTheLeagueTowns) {
    GameSettings settings;
    settings.m_startYear = 1300;
    settings.m_competitorParam = 40;
    settings.m_shipsPerTrader = 1;
    ASSERT_TRUE(StartDemoGame(settings, 21));
    // Twenty town traders come first, at indexes 0 to 19, then the competitors, which stop at
    // thirty although forty were asked for.
    ASSERT_EQ(g_World.GetTraderCount(), 20 + 30);

    std::vector<uint8_t> league;
    for (const CTown& town : g_Towns)
        if (town.m_stateFlags & TSF_LEAGUE)
            league.push_back(town.m_index);
    ASSERT_FALSE(league.empty());
    for (uint16_t t = 20; t < 50; ++t) {
        SCOPED_TRACE(t);
        // The modulo wraps around the list: with n league towns, trader 20 + n has the same home
        // as trader 20.
        const CTrader& trader = *g_World.GetTrader(t);
        // In turn through the league towns from town 0 on.
        EXPECT_EQ(trader.m_homeTown, league[(t - 20) % league.size()]);
        EXPECT_EQ(trader.m_fleetTarget, 480000);
        EXPECT_NE(g_World.FindKontor(t, trader.m_homeTown, false), nullptr);
        std::vector<int> classes;
        for (uint16_t s : TraderShips(trader))
            classes.push_back(g_Fleet.m_ships[s].Class());
        // Two ships: the last made heads the list.
        const bool large = (g_Towns[trader.m_homeTown].m_stateFlags & TSF_NO_LARGE_SHIPS) == 0;
        // The settings ask for one ship per trader, yet each competitor has two. The second is a
        // cog where the home town takes large ships and another snaikka where TSF_NO_LARGE_SHIPS
        // is set.
        EXPECT_EQ(classes, (std::vector<int>{large ? SHIP_COG : SHIP_SNAIKKA, SHIP_SNAIKKA}));
    }
}

TEST_F(NewGameTest, TradersCommandsRefuseOnceTradersExist) {
    SetUpDemoWorld(5, 1300);
    // These are the 20 town traders and 12 competitors, so both commands below meet a world that
    // already has its traders.
    ASSERT_EQ(g_World.GetTraderCount(), 32);
    session = &g_GameSession;
    session->m_autosaveInterval = 10 * 60000;
    // Taken before either command runs; an equal hash at the end shows that neither changed the
    // simulation, which the trader count alone could not.
    const uint64_t before = HashSimulation();

    Execute(GameCommand(CMD_CREATE_TOWN_TRADERS, 1 << 16, 750000, 0x00050003, 0x00070009));
    FrameClock::Advance(500);
    // A marker value, so the last check passes only if the competitors' command itself wrote the
    // deadline.
    session->m_nextAutosave = 0xFFFFFFFF;
    Execute(GameCommand(CMD_CREATE_COMPETITORS, 12 | 2 << 16, 10000, 0x00050003, 0x00070009));
    EXPECT_EQ(g_World.GetTraderCount(), 32);
    EXPECT_EQ(HashSimulation(), before);
    // The competitors' command arms the autosave all the same.
    EXPECT_EQ(session->m_nextAutosave, FrameClock::Now() + 10 * 60000);
}

}  // namespace
