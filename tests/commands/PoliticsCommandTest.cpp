// The politics, society and person commands: the league vote, bribes, suitors, the tavern's
// shady deals and feasts; and every check that refuses a command, leaving the world unchanged.
#include <string>

#include "CommandFixture.h"
#include "common/CommandParams.h"
#include "common/GameTime.h"
#include "world/MessageList.h"
#include "world/PoliticsCommands.h"

namespace {

// The tests plant event records and world state by hand, run a command, then read the record, the
// trader or the town back. A refusal is checked by comparing Digest() from before and after the
// command, so a partial change shows up as well as a wrong result.
class PoliticsCommandTest : public CommandTest {
protected:
    // The clock stands 100 ticks past 40 whole days, not on a day boundary, so expected due times
    // must account for the part of a day. The accusation test counts on day 40 when it expects day
    // 42.
    void SetUp() override {
        CommandTest::SetUp();
        g_World.m_tick = 40 * kTicksPerDay + 100;
    }
    // Schedules a record and clears its payload, so a test sets only the bytes it cares about and
    // the rest read as zero. The index is returned so that At can look the record up again after a
    // command has run.
    static uint16_t Record(uint32_t due, uint16_t type) {
        EventRecord* r = g_EventQueue.Schedule(due);
        r->m_type = type;
        std::fill(std::begin(r->m_payload), std::end(r->m_payload), uint8_t{0});
        return g_EventQueue.IndexOf(r);
    }
    static EventRecord& At(uint16_t index) { return g_EventQueue.m_records[index]; }
    // Follows the chain from m_head instead of scanning m_records, so entries that are not linked
    // into the queue are not counted.
    static uint32_t CountRecords(uint16_t type) {
        uint32_t n = 0;
        for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head))
            n += g_EventQueue.m_records[i].m_type == type;
        return n;
    }
    // The command is taken by value, so the const entries of a case table can be passed and stay
    // as they were written.
    static CommandResult Exec(GameCommand cmd) { return ExecuteCommand(cmd); }
};

// One vote carries the weight of all the voter's seats, here one in each of three towns. Voting
// clears the voter's bit in the mask, and that is what makes the second vote fail.
TEST_F(PoliticsCommandTest, RankSevenVoterWithThreeSeatsVotesOnce) {
    Trader(kPlayer).m_socialRank[kTown] = 7;
    g_Towns[1].m_council.m_seats[0] = kPlayer;
    g_Towns[2].m_council.m_seats[3] = kPlayer;
    g_Towns[5].m_council.m_seats[1] = kPlayer;
    const uint16_t diet = Record(g_World.GetTick() + 20, EREIGNIS_HANSETAG);
    At(diet).SetU32(kDietMaskAt, 0b01);  // the first human voter may vote
    EXPECT_TRUE(Exec(GameCommand(CMD_LEAGUE_VOTE, kPlayer, 1)).IsDone());
    // The counters hold one byte per candidate, so candidate 1 is found at offset + 1.
    EXPECT_EQ(At(diet).U8(kDietCountedAt + 1), 3);
    EXPECT_EQ(At(diet).U8(kDietPendingAt + 1), 3);
    EXPECT_EQ(At(diet).U32(kDietMaskAt), 0u);
    // Taken after the vote that counted, so the comparison covers only the repeated one.
    const uint64_t before = Digest();
    EXPECT_FALSE(Exec(GameCommand(CMD_LEAGUE_VOTE, kPlayer, 1)).IsDone());
    EXPECT_EQ(Digest(), before);
}

// The seats are counted as they are, but the pending votes are scaled by seat votes over seats: 2
// seats give 2 counted and 2 x 9 / 6 = 3 pending.
TEST_F(PoliticsCommandTest, AldermanVoteScalesTheSeats) {
    Trader(kPlayer).m_socialRank[kTown] = 6;
    g_Towns[1].m_council.m_seats[0] = kPlayer;
    g_Towns[2].m_council.m_seats[3] = kPlayer;
    const uint16_t election = Record(g_World.GetTick() + 20, EREIGNIS_AELDERMANNWAHL);
    EventRecord& r = At(election);
    for (int i = 0; i < 3; ++i)
        r.SetU8(kElectionTownsAt + i, static_cast<uint8_t>(i + 1));
    // 255 marks the fourth candidate's entry as empty. The refused vote for it must not use up the
    // mask bit, or the vote for candidate 2 that follows would fail.
    r.SetU8(kElectionTownsAt + 3, 255);
    r.SetU8(kElectionMaskAt, 1);
    r.SetU8(kElectionSeatVotesAt, 9);
    r.SetU8(kElectionSeatsAt, 6);
    EXPECT_FALSE(Exec(GameCommand(CMD_LEAGUE_VOTE, kPlayer, 3)).IsDone());  // an empty entry
    EXPECT_TRUE(Exec(GameCommand(CMD_LEAGUE_VOTE, kPlayer, 2)).IsDone());
    EXPECT_EQ(At(election).U8(kElectionCountedAt + 2), 2);
    EXPECT_EQ(At(election).U8(kElectionPendingAt + 2), 3);  // 2 seats x 9 / 6
}

// With two seats already held, the bribed seat stays at 255 and only the standing rises. The
// rival, given no seat by this test, gets the same seat for the same sum.
TEST_F(PoliticsCommandTest, BribeByAHolderOfTwoSeatsRaisesStandingOnly) {
    TownCouncil& council = g_Towns[kTown].m_council;
    council.m_seats[0] = kPlayer;
    council.m_seats[1] = kPlayer;
    Trader(kPlayer).m_money = 1000;
    EXPECT_TRUE(Exec(GameCommand(CMD_BRIBE_COUNCILLOR, 2, kPlayer, 5000, kTown)).IsDone());
    EXPECT_EQ(council.m_seats[2], 255);
    EXPECT_FLOAT_EQ(Trader(kPlayer).m_standingPartsB[kTown][1], 0.5f);
    EXPECT_EQ(Trader(kPlayer).m_money, -4000);  // a bribe may leave the trader in debt
    EXPECT_TRUE(Exec(GameCommand(CMD_BRIBE_COUNCILLOR, 2, kRival, 5000, kTown)).IsDone());
    EXPECT_EQ(council.m_seats[2], kRival);
}

TEST_F(PoliticsCommandTest, SuitorDelaysByDistance) {
    struct Case {
        uint8_t bride, home;  // towns 55 and 56 apart in the travel table
        uint32_t days;
    };
    // A bride in the home town takes 2 days. The two distant pairs lie on either side of a small
    // step in distance, 55 and 56, and both come to 8 days.
    for (const Case c : {Case{kTown, kTown, 2}, Case{2, 9, 8}, Case{1, 18, 8}}) {
        SCOPED_TRACE(c.days);
        // Emptied for each case, so the single record counted below is also the one at m_head.
        g_EventQueue.Clear();
        Trader(kPlayer).m_homeTown = c.home;
        Run(GameCommand(CMD_SEND_SUITOR, 300, 0, Bytes(0, 0, 0, kPlayer), Bytes(c.bride, 4, 5, 1)));
        ASSERT_EQ(CountRecords(EREIGNIS_NEUEBRAUT), 1u);
        EXPECT_EQ(g_EventQueue.m_records[g_EventQueue.m_head].m_due,
                  g_World.GetTick() + c.days * kTicksPerDay);
    }
    g_EventQueue.Clear();
    // The last byte is now 0 instead of 1: no bride event is queued, and the trader's first letter
    // is the refusal.
    Run(GameCommand(CMD_SEND_SUITOR, 300, 0, Bytes(0, 0, 0, kPlayer), Bytes(kTown, 4, 5, 0)));
    EXPECT_EQ(CountRecords(EREIGNIS_NEUEBRAUT), 0u);
    EXPECT_EQ(g_Letters.GetLetter(Trader(kPlayer).m_firstLetter)->m_kind, kLetterSuitorRefused);
}

TEST_F(PoliticsCommandTest, ShadyDealsRiskAnAccusationBelow102) {
    struct Case {
        uint32_t word;
        uint32_t accusations;
    };
    // 101 and 102 sit on the two sides of the limit. 1029 is far above it and still brings an
    // accusation, so the word is not compared whole; its low ten bits give 5.
    for (const Case c : {Case{101, 1}, Case{102, 0}, Case{1024 + 5, 1}}) {
        SCOPED_TRACE(c.word);
        g_EventQueue.Clear();
        // The deal puts the player into this slot, so it is freed again before each case.
        g_Towns[kTown].m_tavern.burglar = 255;
        EXPECT_TRUE(Exec(GameCommand(CMD_TAVERN_CONTACT, c.word, kPlayer, kTown, 7)).IsDone());
        EXPECT_EQ(g_Towns[kTown].m_tavern.burglar, kPlayer);
        ASSERT_EQ(CountRecords(EREIGNIS_ANKLAGE), c.accusations);
        if (c.accusations) {
            const EventRecord& r = g_EventQueue.m_records[g_EventQueue.m_head];
            const uint32_t now = g_World.GetTick();
            // The accusation falls two days after the current day, at 128 plus the current tick's
            // remainder by 128. Its payload names the trader, the town and the tick of the deal.
            EXPECT_EQ(r.m_due, 42 * kTicksPerDay + 128 + now % 128);
            EXPECT_EQ(r.U8(8), kPlayer);
            EXPECT_EQ(r.U8(9), kTown);
            EXPECT_EQ(r.U32(12), now);
            EXPECT_EQ(g_Towns[kTown].m_troubleTicks[1], now);
        }
    }
}

// Unlike a bribe, a feast may not leave the host in debt: 999 is refused for a cost of 1000, while
// exactly 1000 is enough and leaves 0.
TEST_F(PoliticsCommandTest, UnaffordableFeastIsNotScheduled) {
    Trader(kPlayer).m_money = 999;
    EXPECT_FALSE(
        Exec(GameCommand(CMD_HOLD_CELEBRATION, kPlayer, g_World.GetTick() + 512, kTown, 1000)).IsDone());
    EXPECT_EQ(CountRecords(EREIGNIS_STADTFEST), 0u);
    Trader(kPlayer).m_money = 1000;
    EXPECT_TRUE(
        Exec(GameCommand(CMD_HOLD_CELEBRATION, kPlayer, g_World.GetTick() + 512, kTown, 1000)).IsDone());
    EXPECT_EQ(CountRecords(EREIGNIS_STADTFEST), 1u);
    EXPECT_EQ(Trader(kPlayer).m_money, 0);
    // The town window finds the feast and its host.
    uint8_t host = 0;
    uint32_t due = 0;
    EXPECT_TRUE(g_EventQueue.FindTownFeast(kTown, &host, &due));
    EXPECT_EQ(host, kPlayer);
    EXPECT_EQ(due, g_World.GetTick() + 512);
}

// Each check refuses its command and leaves the world as it was.
TEST_F(PoliticsCommandTest, RefusedCommandsChangeNothing) {
    // Plenty of money, so that no case below is refused merely for being unaffordable.
    Trader(kPlayer).m_money = 100000;
    Trader(kPlayer).m_socialRank[kTown] = 5;
    AddKontor(kRival, kTown);
    CTown& town = g_Towns[kTown];
    town.m_tavern.burglar = 255;
    town.m_tavern.travellerDestination = kOtherTown;
    town.m_tavern.travellerFare = 500;
    town.m_tavern.travellerDeadline = 99999;
    // The traveller case with fare 500 matches the destination, fare and deadline set here, which
    // leaves the rival's hold on the traveller as the reason to refuse it.
    town.m_tavern.traveller = kRival;
    const uint16_t ship = AddShip(kPlayer, kTown);
    const uint16_t diet = Record(g_World.GetTick() + 20, EREIGNIS_AELDERMANNWAHL);
    // The player has an open vote in this election, so the vote for candidate 4 is refused for the
    // candidate and not for want of a vote.
    At(diet).SetU8(kElectionMaskAt, 1);
    const uint32_t now = g_World.GetTick();
    struct Case {
        const char* what;
        GameCommand cmd;
    };
    // Command parameters are unsigned, so a negative amount arrives as a huge number: -10 is sent
    // as 4294967286. Each handler has to read it as signed to notice.
    const Case cases[] = {
        {"guild: no trader", GameCommand(CMD_JOIN_GUILD, 99, kTown, 10)},
        {"guild: no town", GameCommand(CMD_JOIN_GUILD, kPlayer, 20, 10)},
        {"guild: negative fee", GameCommand(CMD_JOIN_GUILD, kPlayer, kTown, static_cast<uint32_t>(-10))},
        {"move: a town merchant", GameCommand(CMD_MOVE_HOME_TOWN, 5, kOtherTown, 10)},
        {"move: no town", GameCommand(CMD_MOVE_HOME_TOWN, kPlayer, 20, 10)},
        {"move: negative cost",
         GameCommand(CMD_MOVE_HOME_TOWN, kPlayer, kOtherTown, static_cast<uint32_t>(-1))},
        {"vote: candidate 4", GameCommand(CMD_LEAGUE_VOTE, kPlayer, 4)},
        {"vote: not a human", GameCommand(CMD_LEAGUE_VOTE, 5, 0)},
        {"bribe: seat 4", GameCommand(CMD_BRIBE_COUNCILLOR, 4, kPlayer, 10, kTown)},
        {"bribe: no town", GameCommand(CMD_BRIBE_COUNCILLOR, 0, kPlayer, 10, 20)},
        {"bribe: negative", GameCommand(CMD_BRIBE_COUNCILLOR, 0, kPlayer, static_cast<uint32_t>(-10), kTown)},
        {"refused bribe: seat 4", GameCommand(CMD_BRIBE_REFUSED, 4, kPlayer, 0, kTown)},
        {"information: negative",
         GameCommand(CMD_BUY_INFORMATION, kPlayer, kTown, static_cast<uint32_t>(-5), kTown)},
        {"burglar: no town", GameCommand(CMD_HIRE_BURGLAR, 100, Halves(2, 20), Halves(kPlayer, kRival), 0)},
        {"contact: kind 2", GameCommand(CMD_TAVERN_CONTACT, 0, kPlayer, kTown, 2)},
        {"contact: captain not in the tavern", GameCommand(CMD_TAVERN_CONTACT, 0x7777, kPlayer, kTown, 3)},
        {"traveller: another fare",
         GameCommand(CMD_TAKE_TRAVELLER, Halves(ship, 900), 99999, Bytes(kTown, kOtherTown, 0, 0))},
        {"traveller: held by another",
         GameCommand(CMD_TAKE_TRAVELLER, Halves(ship, 500), 99999, Bytes(kTown, kOtherTown, 0, 0))},
        {"wedding: not after now", GameCommand(CMD_SCHEDULE_WEDDING, now, 0, 0, Bytes(0, 0, kPlayer, 0))},
        {"wedding: no trader", GameCommand(CMD_SCHEDULE_WEDDING, now + 512, 0, 0, Bytes(0, 0, 99, 0))},
        {"feast: negative",
         GameCommand(CMD_HOLD_CELEBRATION, kPlayer, now + 512, kTown, static_cast<uint32_t>(-1))},
        {"suitor: no town",
         GameCommand(CMD_SEND_SUITOR, 300, 0, Bytes(0, 0, 0, kPlayer), Bytes(20, 0, 0, 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken afresh for each case, so one that does change the world fails alone and does not
        // drag the later ones down.
        const uint64_t before = Digest();
        EXPECT_FALSE(Exec(c.cmd).IsDone());
        EXPECT_EQ(Digest(), before);
    }
}

// A client's command in another trader's name is refused on every machine.
TEST_F(PoliticsCommandTest, ClientsActOnlyForTheirOwnTrader) {
    // The traveller and pirate captain commands name a ship and no trader, so the sender has to be
    // checked against the ship's owner.
    const uint16_t ship = AddShip(kRival, kTown);
    const GameCommand others[] = {
        GameCommand(CMD_JOIN_GUILD, kRival, kTown, 0),
        GameCommand(CMD_BRIBE_COUNCILLOR, 0, kRival, 0, kTown),
        GameCommand(CMD_LEAGUE_VOTE, kRival, 0),
        GameCommand(CMD_HIRE_BURGLAR, 0, Halves(0, kTown), Halves(kRival, kPlayer), 0),
        GameCommand(CMD_TAVERN_CONTACT, 0, kRival, kTown, 1),
        GameCommand(CMD_TAKE_TRAVELLER, ship, 0, 0),
        GameCommand(CMD_SCHEDULE_WEDDING, 0, 0, 0, Bytes(0, 0, kRival, 0)),
        GameCommand(CMD_SEND_SUITOR, 0, 0, Bytes(0, 0, 0, kRival), 0),
        GameCommand(CMD_HIRE_PIRATE_CAPTAIN, 0, ship, 0, 0),
    };
    // Copied, because stamping writes the sender into the command. Only PeerMayRun is asked here;
    // none of these commands is executed.
    for (GameCommand cmd : others) {
        SCOPED_TRACE(cmd.type);
        StampCommand(cmd, 2, kPlayer);
        EXPECT_FALSE(PeerMayRun(cmd));
    }
    // The same bribe in the sender's own name passes, which shows that the refusals above come
    // from the trader named and not from the kind of command.
    GameCommand own(CMD_BRIBE_COUNCILLOR, 0, kPlayer, 0, kTown);
    StampCommand(own, 2, kPlayer);
    EXPECT_TRUE(PeerMayRun(own));
}

}  // namespace
