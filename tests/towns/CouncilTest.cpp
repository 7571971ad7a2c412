// The town councils and the league's politics: the mayor election's voters, seats and shares,
// the candidates, the bribe price, the alderman election's counting, the diet's vote and the
// blockade it turns into.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "session/SimulationState.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

constexpr uint8_t kHome = 2;

struct Recorder : ISessionEvents {
    std::vector<std::vector<uint32_t>> notices;
    std::vector<GameCommand> posted;
    void InterruptForEvent(uint32_t trader, uint32_t mode, uint32_t x, uint32_t y, uint32_t kind,
                           uint32_t row) override {
        notices.push_back({trader, mode, x, y, kind, row});
    }
    void PostFromSimulation(const GameCommand& cmd) override { posted.push_back(cmd); }
};

class CouncilTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetViews();
        ResetSimulation();
        m_state.m_role = 0;
        LinkSession(&m_state, &m_events);
    }
    void TearDown() override {
        LinkSession(nullptr, nullptr);
        ResetSimulation();
        ResetViews();
    }
    // The towns' merchants and then that many human players, all at home in kHome.
    static void AddTraders(int players) {
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        for (int p = 0; p < players; ++p)
            g_World.AddTrader(kHome, 0, 0, 0);
    }
    static CTrader& Trader(uint16_t t) { return *g_World.GetTrader(t); }
    static void SetCitizens(CTown& town, int32_t rich, int32_t wealthy, int32_t poor) {
        town.m_citizens[CITIZENS_RICH] = rich;
        town.m_citizens[CITIZENS_WEALTHY] = wealthy;
        town.m_citizens[CITIZENS_POOR] = poor;
        town.m_citizens[CITIZENS_BEGGARS] = 0;
        town.RecountPopulation();
    }
    // A player who stands in his home town with the standings and rank.
    static void MakeCandidate(uint16_t t, float a, float b, uint8_t rank = 5) {
        CTrader& trader = Trader(t);
        trader.m_standingA[kHome] = a;
        trader.m_standingB[kHome] = b;
        trader.m_socialRank[kHome] = rank;
        trader.SetElectionCandidate(1);
    }
    static uint16_t Record(uint32_t due, uint16_t type) {
        EventRecord* r = g_EventQueue.Schedule(due);
        r->m_type = type;
        std::fill(std::begin(r->m_payload), std::end(r->m_payload), uint8_t{0});
        return g_EventQueue.IndexOf(r);
    }
    static EventRecord& At(uint16_t index) { return g_EventQueue.m_records[index]; }

    SessionState m_state;
    Recorder m_events;
};

// --- the mayor election ---------------------------------------------------------------------

TEST_F(CouncilTest, VotersOfEachClass) {
    AddTraders(0);
    SetCitizens(g_Towns[kHome], 100, 200, 700);
    const ElectionVoters v = g_Towns[kHome].GetElectionVoters();
    EXPECT_EQ(v.rich, 133);
    EXPECT_EQ(v.wealthy, 133);
    EXPECT_EQ(v.poor, 232);
}

// A candidate holding two seats gets a quarter of the rich votes for each before the shares
// are divided, and both seats are empty afterwards.
TEST_F(CouncilTest, SeatsOfACandidateBecomeVotes) {
    AddTraders(1);
    CTown& town = g_Towns[kHome];
    SetCitizens(town, 100, 200, 700);
    MakeCandidate(20, 41.0f, 0.0f);
    town.m_council.m_seats[0] = 20;
    town.m_council.m_seats[2] = 20;
    town.m_council.m_seats[3] = 7;  // a trader who does not stand keeps his seat
    uint32_t votes[4] = {};
    town.HoldMayorElection(votes);
    // Seats 2 x 33; the rest 67 by B (34, 30, 26, 0), the poor by A (34, 30, 26, 41), the
    // wealthy by A + B.
    EXPECT_EQ(std::vector<uint32_t>(votes, votes + 4), (std::vector<uint32_t>{125, 111, 96, 162}));
    EXPECT_EQ(town.m_council.m_seats[0], 255);
    EXPECT_EQ(town.m_council.m_seats[2], 255);
    EXPECT_EQ(town.m_council.m_seats[3], 7);
    EXPECT_EQ(town.m_council.m_mayor, 20);
    EXPECT_EQ(town.m_council.m_terms, 0);
}

TEST_F(CouncilTest, CandidatesDisplaceBuiltInMembersOnlyWhenStrictlyHigher) {
    AddTraders(3);
    MakeCandidate(20, 20.0f, 20.0f);     // 40: equal to member 3, stays out
    MakeCandidate(21, 30.0f, 30.5f);     // 60: equal to member 1, listed after him
    MakeCandidate(22, 50.0f, 50.0f, 4);  // rank 4 does not stand
    CouncilCandidates list = g_Towns[kHome].ChooseMayorCandidates();
    EXPECT_EQ(std::vector<uint8_t>(list.candidates, list.candidates + 4),
              (std::vector<uint8_t>{255, 254, 21, 253}));
    EXPECT_EQ(list.socialRanks[2], 5);
}

TEST_F(CouncilTest, TermsStopAt250) {
    AddTraders(0);
    CTown& town = g_Towns[kHome];
    SetCitizens(town, 100, 200, 700);
    for (const auto& [before, after] : {std::pair{249, 250}, std::pair{250, 250}}) {
        town.m_council.m_mayor = 255;
        town.m_council.m_terms = static_cast<uint8_t>(before);
        town.HoldMayorElection();
        EXPECT_EQ(town.m_council.m_mayor, 255);
        EXPECT_EQ(town.m_council.m_terms, after);
    }
}

TEST_F(CouncilTest, ResultLetterAndChronicle) {
    AddTraders(2);
    Trader(21).m_homeTown = 5;
    CTown& town = g_Towns[kHome];
    SetCitizens(town, 100, 200, 700);
    town.HoldMayorElection();
    const CMessage* letter = g_Letters.GetLetter(Trader(20).m_firstLetter);
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->m_kind, kLetterElections);
    const std::string text(reinterpret_cast<const char*>(letter->Text()), letter->TextLength());
    EXPECT_EQ(text.rfind("\\cLord Mayor's election in ", 0), 0u) << text;
    EXPECT_NE(text.find("\n\\l\nThe votes cast are divided"), std::string::npos);
    EXPECT_NE(text.find("has been elected as Lord Mayor."), std::string::npos);
    EXPECT_EQ(Trader(21).m_firstLetter, kNone16);  // another home town hears nothing
    const CMessage* entry = g_Letters.GetLetter(g_Letters.GetChronicleHead());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_kind, kLetterMayorElected);
    EXPECT_EQ(entry->m_subKind, kHome);
}

TEST_F(CouncilTest, BribeForAFreeSeatWithBothRanksFour) {
    AddTraders(1);
    Trader(20).m_socialRank[kHome] = 4;
    CTown& town = g_Towns[kHome];
    town.m_council.m_rankBytes[2] = 4;
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i)
        seen.insert(town.GetCouncillorBribeCost(20, 2));
    std::set<int32_t> expected;
    for (int32_t c = 20000; c <= 24500; c += 500)
        expected.insert(c);
    EXPECT_EQ(seen, expected);
    // A seat a trader holds costs twice as much and steps by 1000.
    town.m_council.m_seats[2] = 7;
    const int32_t held = town.GetCouncillorBribeCost(20, 2);
    EXPECT_TRUE(held >= 40000 && held <= 49000 && held % 1000 == 0) << held;
    EXPECT_EQ(town.GetCouncillorBribeCost(20, 4), INT32_MIN);
    EXPECT_EQ(town.GetCouncillorBribeCost(21, 0), INT32_MIN);
}

TEST_F(CouncilTest, NextElectionDateFromTheTownsRecord) {
    AddTraders(0);
    g_World.SetDate(100, 1300);
    const uint16_t index = Record(1000, EREIGNIS_BM_WAHL);
    At(index).SetU16(8, 50);
    At(index).SetU8(14, kHome);
    At(index).SetU8(15, 20);
    At(index).SetU8(16, 2);
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    g_Towns[kHome].GetNextElectionDate(day, month, year);
    EXPECT_EQ(std::vector<int>({day, month, year}), (std::vector<int>{20, 2, 1301}));
    g_Towns[kHome + 1].GetNextElectionDate(day, month, year);
    EXPECT_EQ(std::vector<int>({day, month, year}), (std::vector<int>{31, 12, 1300}));
}

// --- the alderman election ------------------------------------------------------------------

// Four league towns whose mayors are players 20..23.
class LeagueTest : public CouncilTest {
protected:
    static constexpr uint8_t kLeague[4] = {1, 4, 6, 9};
    void SetUp() override {
        CouncilTest::SetUp();
        AddTraders(4);
        for (int i = 0; i < 4; ++i) {
            CTown& town = g_Towns[kLeague[i]];
            town.m_stateFlags |= TSF_LEAGUE;
            SetCitizens(town, 100, 200, 700);
        }
    }
};

TEST_F(LeagueTest, TraderMayorsStandByTheirLeagueScoresAlone) {
    const float standings[4] = {30.0f, 20.0f, 10.0f, 0.0f};  // scores 900, 400, 100, 0
    for (int i = 0; i < 4; ++i) {
        g_Towns[kLeague[i]].m_council.m_mayor = static_cast<uint8_t>(20 + i);
        Trader(static_cast<uint16_t>(20 + i)).m_standingA[kLeague[0]] = standings[i];
        Trader(static_cast<uint16_t>(20 + i)).m_standingB[kLeague[0]] = standings[i];
    }
    g_World.m_aldermanTown = kLeague[0];
    g_World.m_alderman = 20;
    const uint16_t index = Record(10 * kTicksPerDay, EREIGNIS_AELDERMANNWAHL);
    g_EventQueue.HandleAldermanElection(index, 10 * kTicksPerDay);
    const EventRecord& r = At(index);
    EXPECT_EQ(std::vector<int>({r.U8(8), r.U8(9), r.U8(10), r.U8(11)}),
              (std::vector<int>{kLeague[0], kLeague[1], kLeague[2], kLeague[3]}));
    // 38 votes shared 900 : 400 : 100 : 0.
    EXPECT_EQ(std::vector<int>({r.U8(16), r.U8(17), r.U8(18), r.U8(19)}), (std::vector<int>{24, 10, 2, 0}));
    EXPECT_EQ(r.m_due, 10 * kTicksPerDay + 10);
}

TEST_F(LeagueTest, EqualCountedVotesGoToTheFirstListed) {
    const uint16_t index = Record(10 * kTicksPerDay + 252, EREIGNIS_AELDERMANNWAHL);
    EventRecord& r = At(index);
    const uint8_t counted[4] = {5, 7, 7, 1};
    for (int i = 0; i < 4; ++i) {
        r.SetU8(8 + i, kLeague[i]);
        r.SetU8(12 + i, counted[i]);
    }
    g_Towns[kLeague[2]].m_council.m_mayor = 22;
    g_Towns[0].m_council.m_seats[1] = 21;
    g_EventQueue.HandleAldermanElection(index, r.m_due);
    EXPECT_EQ(g_World.m_aldermanTown, kLeague[1]);
    EXPECT_EQ(g_World.m_alderman, 255);
    EXPECT_EQ(g_Towns[0].m_council.m_seats[1], 255);  // every seat is given up
    EXPECT_EQ(At(index).m_due, 375 * kTicksPerDay);
    EXPECT_EQ(g_Letters.GetLetter(Trader(20).m_firstLetter)->m_kind, kLetterElections);
}

// An empty candidate entry (fewer than four league towns) gets no votes and no line.
TEST_F(LeagueTest, EmptyCandidateEntriesStayEmpty) {
    g_Towns[kLeague[3]].m_stateFlags &= ~static_cast<uint32_t>(TSF_LEAGUE);
    g_World.m_aldermanTown = 19;  // no league town, and its mayor is not the alderman
    g_World.m_alderman = 20;
    const uint16_t index = Record(10 * kTicksPerDay, EREIGNIS_AELDERMANNWAHL);
    g_EventQueue.HandleAldermanElection(index, 10 * kTicksPerDay);
    EXPECT_EQ(At(index).U8(11), 255);
    EXPECT_EQ(At(index).U8(19), 0);
    for (uint32_t now = At(index).m_due; At(index).m_due < 11 * kTicksPerDay; now = At(index).m_due)
        g_EventQueue.HandleAldermanElection(index, now);
    EXPECT_NE(g_World.m_aldermanTown, 19);
    EXPECT_EQ(At(index).U8(15), 0);
}

// --- the diet and the blockade --------------------------------------------------------------

constexpr uint8_t kOutsider = 12;

TEST_F(LeagueTest, HumanOfRankThreeWeighsButIsNotCalled) {
    Trader(20).m_socialRank[kHome] = 3;
    Trader(21).m_socialRank[kHome] = 4;
    Trader(22).m_socialRank[kHome] = 6;
    g_Towns[kOutsider].m_demandToday[GOOD_GRAIN] = 16;  // half the votes yes
    const uint16_t index = Record(10 * kTicksPerDay, EREIGNIS_HANSETAG);
    At(index).SetU8(9, kOutsider);
    EXPECT_EQ(g_EventQueue.HandleDiet(index, 10 * kTicksPerDay), 1u);
    const EventRecord& r = At(index);
    EXPECT_EQ(r.U32(16), 0b110u);
    // Weight 1 + 1 + 2 + 1: 33 votes.
    EXPECT_EQ(r.U8(12), 16);
    EXPECT_EQ(r.U8(13), 17);
    std::vector<uint32_t> called;
    for (const auto& n : m_events.notices)
        called.push_back(n[0]);
    EXPECT_EQ(called, (std::vector<uint32_t>{21, 22}));
}

TEST_F(LeagueTest, DietAboutALeagueTownIsFreed) {
    const uint16_t index = Record(10 * kTicksPerDay, EREIGNIS_HANSETAG);
    At(index).SetU8(9, kLeague[1]);
    EXPECT_EQ(g_EventQueue.HandleDiet(index, 10 * kTicksPerDay), 0u);
    EXPECT_TRUE(m_events.notices.empty());
}

TEST_F(LeagueTest, YesEqualToNoIsRejected) {
    const uint16_t index = Record(10 * kTicksPerDay + 233, EREIGNIS_HANSETAG);
    At(index).SetU8(9, kOutsider);
    At(index).SetU8(14, 9);
    At(index).SetU8(15, 9);
    EXPECT_EQ(g_EventQueue.HandleDiet(index, At(index).m_due), 0u);
    EXPECT_EQ(g_Towns[kOutsider].m_stateFlags & TSF_BLOCKADE_1, 0u);
    EXPECT_EQ(g_Letters.GetLetter(Trader(20).m_firstLetter)->m_kind, kLetterDiet);
}

TEST_F(LeagueTest, BlockadeThroughItsFourStages) {
    auto addShip = [](uint8_t owner, uint8_t town) {
        const uint16_t s = g_Fleet.TakeShipEntry();
        CShip& ship = g_Fleet.m_ships[s];
        ship.Init(0);
        ship.m_owner = owner;
        ship.m_capacity = 60000;
        ship.m_maxHull = ship.m_hull = 80000;
        ship.m_currentTown = town;
        ship.m_state = 0;
        ship.m_nextOfOwner = Trader(owner).m_firstShip;
        Trader(owner).m_firstShip = s;
        return s;
    };
    // The accepted diet: 20 provides two ships, 21 two more; 22's ship will break in.
    const uint16_t sent = addShip(20, kOutsider), partner = addShip(20, kLeague[0]);
    const uint16_t absent1 = addShip(21, kLeague[1]), absent2 = addShip(21, kLeague[1]);
    const uint32_t now = 10 * kTicksPerDay + 233;
    const uint16_t index = Record(now, EREIGNIS_BLOCKADE);
    const uint32_t start = (now + 14 * kTicksPerDay) | 0xFF;
    const uint32_t end = ((start + 21 * kTicksPerDay) & ~0xFFu) | kOutsider;
    EventRecord& r = At(index);
    r.SetU32(8, start);
    r.SetU32(12, end);
    r.SetU16(16, sent);
    r.SetU16(18, partner);
    r.SetU16(20, absent1);
    r.SetU16(22, absent2);
    g_World.m_aldermanTown = kLeague[0];

    // Before the start: the ship lying in the town goes out; its partner is let go.
    EXPECT_EQ(g_EventQueue.HandleBlockade(index, now + kTicksPerDay), 1u);
    EXPECT_EQ(g_Fleet.m_ships[sent].m_state, 9);
    EXPECT_EQ(At(index).U16(18), kNone16);
    EXPECT_EQ(g_Towns[kOutsider].m_stateFlags & 0x600u, 0x600u);

    // At the start: the pair that never came costs its owner standing and brings a letter.
    const float before = Trader(21).m_standingPartsB[kLeague[2]][1];
    EXPECT_EQ(At(index).m_due, now + kTicksPerDay);
    At(index).m_due = start;
    EXPECT_EQ(g_EventQueue.HandleBlockade(index, start), 1u);
    EXPECT_LT(Trader(21).m_standingPartsB[kLeague[2]][1], before);
    EXPECT_EQ(Trader(20).m_standingPartsB[kLeague[2]][1], 0.0f);
    EXPECT_EQ(g_Letters.GetLetter(Trader(21).m_firstLetter)->m_kind, kLetterBlockadeAbsent);
    EXPECT_EQ(At(index).m_due, start + 62);

    // Between: a player's ship entering the town is charged.
    const uint16_t breaker = addShip(22, kOutsider);
    g_Fleet.m_ships[breaker].m_state = 3;
    const uint32_t due = At(index).m_due;
    EXPECT_EQ(g_EventQueue.HandleBlockade(index, due), 1u);
    ASSERT_EQ(m_events.posted.size(), 1u);
    const GameCommand& charge = m_events.posted[0];
    EXPECT_EQ(std::vector<uint32_t>({charge.type, charge.p1, charge.p2, charge.p3, charge.p4}),
              (std::vector<uint32_t>{CMD_SCHEDULE_ACCUSATION, 22, 1, 256, kOutsider}));
    EXPECT_EQ(At(index).m_due, (due | 0xFF) + 65);

    // From the end: the town is free, the blockading ship leaves, every player hears of it.
    EXPECT_EQ(g_EventQueue.HandleBlockade(index, end), 0u);
    EXPECT_EQ(g_Towns[kOutsider].m_stateFlags & 0x600u, 0u);
    EXPECT_EQ(g_Fleet.m_ships[sent].m_state, 3);
    const CMessage* last = g_Letters.GetLetter(Trader(20).m_firstLetter);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->m_kind, kLetterBlockadeEnd);
    EXPECT_EQ(last->GetPayloadU16(4), sent);
}

// The open-vote mask holds eight voters: a ninth human of rank 4 is neither called nor given a
// vote, and the league's own votes are not cut for him.
TEST_F(LeagueTest, OnlyEightHumansHoldAnAldermanVote) {
    for (int p = 0; p < 5; ++p)
        g_World.AddTrader(kHome, 0, 0, 0);
    for (uint16_t t = 20; t < 29; ++t)
        Trader(t).m_socialRank[kHome] = 4;
    const uint16_t index = Record(10 * kTicksPerDay, EREIGNIS_AELDERMANNWAHL);
    g_EventQueue.HandleAldermanElection(index, 10 * kTicksPerDay);
    EXPECT_EQ(At(index).U8(kElectionMaskAt), 0xFF);
    EXPECT_EQ(m_events.notices.size(), 8u);
    int pending = 0;
    for (int i = 0; i < 4; ++i)
        pending += At(index).U8(kElectionPendingAt + i);
    EXPECT_LE(pending, 30);  // 38 less one for each of the eight
    EXPECT_GE(pending, 27);  // each share rounded down
}

// The town hall's finders and the local player's vote: today's meeting only, the bit of the
// player's place among the human traders, and a rank of at least 4.
TEST_F(LeagueTest, FindersAndTheLocalPlayersVote) {
    const uint32_t now = 30 * kTicksPerDay + 40;
    g_World.m_tick = now;
    const uint16_t tomorrow = Record(31 * kTicksPerDay, EREIGNIS_HANSETAG);
    EXPECT_EQ(g_EventQueue.FindLeagueMeetingToday(now), -1);
    EXPECT_EQ(g_EventQueue.FindDietEvent(), &At(tomorrow));
    EXPECT_EQ(g_EventQueue.FindAldermanElectionEvent(), nullptr);
    const uint16_t today = Record(30 * kTicksPerDay + 200, EREIGNIS_AELDERMANNWAHL);
    EXPECT_EQ(g_EventQueue.FindLeagueMeetingToday(now), today);
    EXPECT_EQ(g_EventQueue.FindAldermanElectionEvent(), &At(today));

    At(today).SetU8(kElectionMaskAt, 0b0100);  // the third human, trader 22
    m_state.m_currentPlayer = 22;
    Trader(22).m_socialRank[kHome] = 4;
    EXPECT_TRUE(g_EventQueue.CanLocalPlayerVote(now));
    Trader(22).m_socialRank[kHome] = 3;
    EXPECT_FALSE(g_EventQueue.CanLocalPlayerVote(now));
    Trader(21).m_socialRank[kHome] = 7;
    m_state.m_currentPlayer = 21;
    EXPECT_FALSE(g_EventQueue.CanLocalPlayerVote(now));
    m_state.m_currentPlayer = 5;  // a town's merchant
    EXPECT_FALSE(g_EventQueue.CanLocalPlayerVote(now));
}

// --- a year of elections -------------------------------------------------------------------

std::vector<std::pair<uint8_t, uint32_t>> g_mayorElections;
std::vector<uint32_t> g_aldermanRuns;

void RecordMayorElection(uint8_t town) {
    g_mayorElections.push_back({town, g_World.GetTick()});
    g_Towns[town].HoldMayorElection();
}
uint32_t RecordAldermanRun(CEventQueue& queue, uint16_t index, uint32_t now) {
    g_aldermanRuns.push_back(now);
    return queue.HandleAldermanElection(index, now);
}

TEST_F(LeagueTest, AYearOfElections) {
    g_mayorElections.clear();
    g_aldermanRuns.clear();
    g_EventTable.parts.holdMayorElection = RecordMayorElection;
    g_EventTable.types[EREIGNIS_AELDERMANNWAHL].handler = RecordAldermanRun;
    const uint32_t start = (365 * 1300 + 40) * kTicksPerDay;
    g_World.m_tick = start;
    g_World.UpdateDate();
    ASSERT_TRUE(g_EventQueue.ScheduleStartEvents(start, 0));
    std::vector<std::pair<uint8_t, uint32_t>> planned;
    for (const EventRecord& r : g_EventQueue.m_records)
        if (r.m_type == EREIGNIS_BM_WAHL)
            planned.push_back({r.U8(14), (365 * 1300 + r.U16(8)) * kTicksPerDay + 250});
    for (uint32_t tick = start; tick < start + kTicksPerYear; ++tick) {
        g_World.m_tick = tick;
        g_World.UpdateDate();
        g_EventQueue.Dispatch(tick);
    }
    RestoreEventTable();

    // Each league town once, at tick 250 of the day its record names (a day before the start
    // falls in the next year).
    ASSERT_EQ(g_mayorElections.size(), 4u);
    for (auto [town, tick] : planned) {
        if (tick < start)
            tick += kTicksPerYear;
        EXPECT_NE(std::find(g_mayorElections.begin(), g_mayorElections.end(), std::pair{town, tick}),
                  g_mayorElections.end())
            << unsigned{town};
    }
    // The alderman election 90 days on: opened at the day's start, counted through the day, its
    // result at tick 252.
    const uint32_t day = start + 90 * kTicksPerDay;
    ASSERT_FALSE(g_aldermanRuns.empty());
    EXPECT_EQ(g_aldermanRuns.front(), day);
    EXPECT_EQ(g_aldermanRuns.back(), day + 252);
    EXPECT_EQ(g_aldermanRuns.size(), 1u + (252 - 10 + 1));
    EXPECT_NE(g_World.m_aldermanTown, 0);
    EXPECT_TRUE(g_Towns[g_World.m_aldermanTown].m_stateFlags & TSF_LEAGUE);
}

}  // namespace
