// The game's objective: its end tick, who may reach it, when it is checked next, and the end of
// the game it brings.
#include <gtest/gtest.h>

#include "EventFixture.h"
#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr uint32_t kStart = 1300 * kTicksPerYear;
constexpr uint8_t kHome = 6;

// The end film and the stop of world time, as the game would see them.
struct EndFilm : IVideoParchmentView {
    void Announce(int kind, uint16_t id1, uint16_t, const char*, const char*) override {
        film = kind;
        winner = id1;
    }
    int film = -1;
    uint16_t winner = 0;
};
struct Clock : ISessionEvents {
    void StopWorldTime() override { stopped = true; }
    bool stopped = false;
};

class ObjectiveTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        Views().videoParchment = &m_film;
        LinkSession(&m_session, &m_clock);
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        g_World.m_startTick = g_World.m_tick = kStart;
        g_GameSettings = GameSettings();
        g_GameSettings.m_gameType = GameSettings::kLanHost;
    }
    void TearDown() override {
        ResetViews();
        g_GameSettings = GameSettings();
        EventTest::TearDown();
    }
    static CTrader& AddTrader(bool computer) {
        return *g_World.GetTrader(g_World.AddTrader(kHome, computer ? 1 : 0, 0, 0));
    }
    static uint16_t Objective(uint16_t objective, uint16_t duration, uint32_t due) {
        const uint16_t index = Add(due, EREIGNIS_ENDBEDINGUNG);
        g_EventQueue.m_records[index].SetU16(8, objective);
        g_EventQueue.m_records[index].SetU16(10, duration);
        return index;
    }
    // Runs the record at its due tick; whether it is kept.
    static bool Runs(uint16_t index) {
        g_World.m_tick = g_EventQueue.m_records[index].m_due;
        g_EventQueue.Dispatch(g_World.m_tick);
        for (uint16_t i : DueList())
            if (i == index)
                return true;
        return false;
    }
    static uint32_t Due(uint16_t index) { return g_EventQueue.m_records[index].m_due; }
    bool Ended() const { return m_clock.stopped && m_film.film >= 0; }

    EndFilm m_film;
    Clock m_clock;
};

TEST_F(ObjectiveTest, TheDurationIndexGivesTheEndTick) {
    struct Case {
        uint16_t index;
        uint32_t years;  // 0: no limit
    };
    const Case cases[] = {{0, 1}, {9, 10}, {10, 15}, {13, 50}, {14, 100}, {15, 0}, {255, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        uint32_t end = 0;
        EXPECT_EQ(ObjectiveEndTick(c.index, end), c.years != 0);
        if (c.years) {
            EXPECT_EQ(end, kStart + c.years * kTicksPerYear);
        }
    }
}

// Only the rank of councillor, and only in the trader's home town, meets objective 1.
TEST_F(ObjectiveTest, ACouncillorAtHomeMeetsObjectiveOne) {
    struct Case {
        const char* what;
        uint8_t town, rank;
        bool ends;
    };
    const Case cases[] = {
        {"rank 5 at home", kHome, 5, false},
        {"rank 4 elsewhere", 3, 4, false},
        {"rank 4 at home", kHome, 4, true},
    };
    CTrader& player = AddTrader(false);
    g_World.m_month = 1;  // February: the next check 28 days on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(std::begin(player.m_socialRank), std::end(player.m_socialRank), 0);
        player.m_socialRank[c.town] = c.rank;
        const uint16_t index = Objective(1, 3, kStart + 1000);
        EXPECT_EQ(Runs(index), !c.ends);
        EXPECT_EQ(Ended(), c.ends);
        if (!c.ends) {
            EXPECT_EQ(Due(index), kStart + 1000 + 28 * kTicksPerDay);
        }
        g_EventQueue.Clear();
    }
    EXPECT_EQ(m_film.winner, 20);
}

TEST_F(ObjectiveTest, ObjectiveTwoIsMetOneTickAfterTheElection) {
    AddTrader(false);
    const uint32_t election = kStart + 40 * kTicksPerDay + 250;
    const uint16_t mayorElection = Add(election, EREIGNIS_BM_WAHL);
    g_EventQueue.m_records[mayorElection].SetU16(8, 0xFFFF);  // a day that never comes
    const uint16_t index = Objective(2, 0, kStart + kTicksPerDay);
    EXPECT_TRUE(Runs(index));
    EXPECT_EQ(Due(index), election + 1);
    g_Towns[2].m_council.m_mayor = 20;  // elected at that election
    EXPECT_FALSE(Runs(index));
    EXPECT_TRUE(Ended());
    EXPECT_EQ(m_film.winner, 20);
}

// Without an election record the check moves a day on rather than running again at once.
TEST_F(ObjectiveTest, WithoutAnElectionTheCheckMovesADayOn) {
    AddTrader(false);
    for (uint16_t objective : {2, 3}) {
        SCOPED_TRACE(objective);
        const uint16_t index = Objective(objective, 15, kStart + 500);
        EXPECT_TRUE(Runs(index));
        EXPECT_EQ(Due(index), kStart + 500 + kTicksPerDay);
        EXPECT_TRUE(m_messages.empty());
        g_EventQueue.Clear();
    }
}

// Without a limit objectives 2 and 3 never end by time; with one they end at the end tick.
TEST_F(ObjectiveTest, ObjectivesTwoAndThreeEndByTimeOnlyWithALimit) {
    AddTrader(false);
    const uint16_t forever = Objective(3, 15, kStart + 200 * kTicksPerYear);
    EXPECT_TRUE(Runs(forever));
    EXPECT_FALSE(Ended());
    g_EventQueue.Clear();
    const uint16_t limited = Objective(3, 0, kStart + 200 * kTicksPerYear);
    EXPECT_FALSE(Runs(limited));
    EXPECT_TRUE(Ended());
    EXPECT_EQ(m_film.film, 16);
    EXPECT_EQ(m_film.winner, g_World.GetTraderCount());  // nobody
}

TEST_F(ObjectiveTest, ObjectivesFourAndFiveWaitForTheirEndTick) {
    AddTrader(false).m_companyValue = 50000;
    AddTrader(true).m_companyValue = 90000;  // a computer trader may win objective 5
    for (uint16_t objective : {4, 5}) {
        SCOPED_TRACE(objective);
        m_film = EndFilm();
        m_clock.stopped = false;
        const uint16_t index = Objective(objective, 0, kStart + kTicksPerDay);
        EXPECT_TRUE(Runs(index));
        EXPECT_FALSE(Ended());
        EXPECT_EQ(Due(index), kStart + kTicksPerYear);
        EXPECT_FALSE(Runs(index));
        EXPECT_TRUE(Ended());
        g_EventQueue.Clear();
    }
    EXPECT_EQ(m_film.winner, 21);
    // Without a time limit there is nothing to check: the record goes at once.
    const uint16_t index = Objective(5, 15, kStart + kTicksPerDay);
    m_film = EndFilm();
    EXPECT_FALSE(Runs(index));
    EXPECT_EQ(m_film.film, -1);
}

// The richest from index 20 up wins objective 5, debts and computer traders included.
TEST_F(ObjectiveTest, TheRichestTraderWinsObjectiveFive) {
    AddTrader(false).m_companyValue = -500;
    AddTrader(true).m_companyValue = -100;
    AddTrader(true).m_companyValue = -100;
    m_session.m_currentPlayer = 21;
    EXPECT_FALSE(Runs(Objective(5, 0, kStart + kTicksPerYear)));
    EXPECT_EQ(m_film.film, 15);  // the local player won
    EXPECT_EQ(m_film.winner, 21);
}

// Objectives 1 to 3 consider only human players, except in a single-player game.
TEST_F(ObjectiveTest, OnlyHumansMayWinByOfficeExceptAlone) {
    AddTrader(true);
    AddTrader(false);
    g_World.m_alderman = 20;  // the computer trader
    const uint16_t index = Objective(3, 15, kStart + 500);
    EXPECT_TRUE(Runs(index));
    EXPECT_FALSE(Ended());
    g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
    EXPECT_FALSE(Runs(index));
    EXPECT_EQ(m_film.winner, 20);
}

}  // namespace
