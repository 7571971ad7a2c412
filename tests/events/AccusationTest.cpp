// Charges before the court: the announcement and its draws, the verdict by the council seats,
// the fine turned into a debt; and the hired burglar's luck, loot, failure and capture.
#include <algorithm>
#include <tuple>

#include "EventFixture.h"
#include "common/CommandTypes.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "session/CommandTable.h"
#include "world/Kontor.h"
#include "world/MessageList.h"
#include "world/Town.h"

namespace {

constexpr uint8_t kHome = 5;
constexpr uint8_t kDeedTown = 8;
// The twenty town merchants take trader indexes 0 to 19, so the three traders that SetUp adds
// after them get 20, 21 and 22, in this order.
constexpr uint8_t kPlayer = 20;
constexpr uint8_t kComputer = 21;
constexpr uint8_t kVictim = 22;
constexpr uint16_t kYear = 1300;

using Interruption = std::vector<uint32_t>;

// Fixture for trials: a session with role 0 whose posted commands and interruptions are recorded
// in m_events, and three traders behind the town merchants. Tests write an accusation record
// straight into the event queue, run the clock to its due tick and read the same record again,
// since it is rewritten in place on its way from charge to trial to debt.
class CourtTest : public EventTest {
protected:
    void SetUp() override {
        EventTest::SetUp();
        m_session.m_role = 0;
        LinkSession(&m_session, &m_events);
        AddTownMerchants();
        g_World.AddTrader(kHome, 0, 0, 0);  // the player
        g_World.AddTrader(kHome, 1, 0, 0);  // a computer trader
        g_World.AddTrader(kHome, 0, 0, 0);  // a human victim
        for (uint8_t t : {kPlayer, kComputer, kVictim}) {
            // Gives each trader names that can be told apart in a letter's bytes: trader 20 gets
            // 30 and 60, trader 22 gets 32 and 62.
            Trader(t).m_firstNameIndex = static_cast<uint8_t>(t + 10);
            Trader(t).m_familyNameIndex = static_cast<uint8_t>(t + 40);
        }
        SetNow(DayTick(100));
        g_SimRandom.Seed(77);
    }

    static CTrader& Trader(uint8_t index) { return *g_World.GetTrader(index); }
    // First tick of a day. It is a multiple of the 256 ticks of a day, so a smaller number added
    // to it is the tick within that day.
    static uint32_t DayTick(uint32_t day) { return (kYear * kDaysPerYear + day) * kTicksPerDay; }
    static EventRecord& Record(uint16_t index) { return g_EventQueue.m_records[index]; }
    // Follows the chain from the trader's first letter. The pointers refer to letters held by
    // g_Letters, so they must not be used after it is cleared.
    static std::vector<const CMessage*> Letters(uint8_t trader) {
        std::vector<const CMessage*> letters;
        for (uint16_t i : g_Letters.Chain(Trader(trader).m_firstLetter))
            letters.push_back(g_Letters.GetLetter(i));
        return letters;
    }
    static std::vector<uint8_t> Payload(const CMessage& m) { return {m.m_payload, m.m_payload + 8}; }

    // An accusation as the deed's command writes it.
    static uint16_t Accuse(uint32_t due, uint8_t accused, uint8_t charge, uint8_t stage = 0,
                           uint8_t other = kTownCount + 200, uint8_t court = kHome,
                           uint8_t deedTown = kDeedTown) {
        // The default other party, 220, lies past the traders that exist and so names nobody. The
        // deed is dated now, whatever the due tick.
        const uint16_t i = Add(due, EREIGNIS_ANKLAGE);
        EventRecord& r = Record(i);
        r.SetU8(kAccusedAt, accused);
        r.SetU8(kDeedTownAt, deedTown);
        r.SetU8(kOtherPartyAt, other);
        r.SetU8(kCourtAt, court);
        r.SetU32(kDeedTickAt, g_World.GetTick());
        r.SetU8(kChargeAt, charge);
        r.SetU8(kAccusationStageAt, stage);
        return i;
    }
    // A trial due now with the given draws.
    static uint16_t Trial(uint8_t accused, uint8_t charge, uint16_t verdict, uint16_t fine) {
        // Starting in the announced stage skips the announcement and its random draws, so that the
        // verdict depends on the values written here.
        const uint16_t i = Accuse(g_World.GetTick(), accused, charge, kAccusationAnnounced);
        Record(i).SetU16(kVerdictDrawAt, verdict);
        Record(i).SetU16(kFineDrawAt, fine);
        return i;
    }

    RecordingSession m_events;
};

TEST_F(CourtTest, TheAnnouncementWritesToAHumanAndSetsTheTrialInTheSecondHalfOfADayAWeekOn) {
    Trader(kVictim).m_firstNameIndex = 7;
    Trader(kVictim).m_familyNameIndex = 9;
    struct Case {
        uint8_t charge;
        uint8_t kind;
        std::vector<uint8_t> payload;
    };
    // Two-byte values go low byte first: ship name 0x1234 arrives as 0x34, 0x12. Charge 6 has a
    // letter kind of its own, in which the names and the charge are each followed by a zero byte.
    const Case cases[] = {
        {0, kLetterCharge, {30, 60, 0, kDeedTown, 0, 0, 0, 0}},
        {2, kLetterCharge, {30, 60, 2, kDeedTown, 0x34, 0x12, 0, 0}},  // the ship's name
        {3, kLetterCharge, {30, 60, 3, kDeedTown, 7, 9, 0, 0}},        // the victim's name
        {6, kLetterLenderCharge, {30, 0, 60, 0, 6, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.charge));
        g_Letters.Clear();
        m_events.interruptions.clear();
        SetNow(DayTick(100));
        const uint32_t due = g_World.GetTick() + 5;  // due & 7 = 5: the trial 13 days on
        const uint16_t i = Accuse(due, kPlayer, c.charge, 0, kVictim);
        Record(i).SetU16(kDeedShipNameAt, 0x1234);
        // A copy of the generator predicts the two draws without using them up. The verdict is
        // drawn first and the fine second; a further draw before them would shift both.
        CRandom expected = g_SimRandom;
        RunTo(due);
        const EventRecord& r = Record(i);
        EXPECT_EQ(r.m_type, EREIGNIS_ANKLAGE);
        EXPECT_EQ(r.U8(kAccusationStageAt), kAccusationAnnounced);
        // With due ending in 5, the low byte becomes 5 | 128 = 133, which is past the middle of
        // the 256-tick day.
        EXPECT_EQ(r.m_due, (due + 13 * kTicksPerDay) | 0x80);
        EXPECT_EQ(r.U16(kVerdictDrawAt), expected.Next());
        EXPECT_EQ(r.U16(kFineDrawAt), expected.Next());
        const auto letters = Letters(kPlayer);
        ASSERT_EQ(letters.size(), 1u);
        EXPECT_EQ(letters[0]->m_kind, c.kind);
        EXPECT_EQ(letters[0]->m_subKind, kHome);
        EXPECT_EQ(Payload(*letters[0]), c.payload);
        EXPECT_EQ(m_events.interruptions, (std::vector<Interruption>{{kPlayer, 1, 0, kHome, 27, kHome}}));
        g_EventQueue.Clear();
    }
}

// If each machine drew for itself, the worlds could drift apart. The record therefore holds
// kDrawPending twice, and the machine with role 0 posts the numbers as a command, while role 1
// posts nothing.
TEST_F(CourtTest, InANetworkGameTheDrawsWaitForTheHostsCommand) {
    m_session.m_flags = kSessionNetwork;
    for (int role : {0, 1}) {
        SCOPED_TRACE(role);
        m_session.m_role = role;
        m_events.posted.clear();
        const uint16_t i = Accuse(g_World.GetTick(), kComputer, 0);
        CRandom expected = g_SimRandom;
        RunTo(g_World.GetTick());
        EXPECT_EQ(Record(i).U16(kVerdictDrawAt), kDrawPending);
        EXPECT_EQ(Record(i).U16(kFineDrawAt), kDrawPending);
        if (role == 0) {
            ASSERT_EQ(m_events.posted.size(), 1u);
            const GameCommand& cmd = m_events.posted[0];
            // Drawn in two statements because C++ leaves the order of evaluating function
            // arguments open; calls inside make_tuple could swap verdict and fine.
            const uint32_t verdict = static_cast<uint32_t>(expected.Next());
            const uint32_t fine = static_cast<uint32_t>(expected.Next());
            EXPECT_EQ(std::make_tuple(cmd.type, cmd.p1, cmd.p2, cmd.p3),
                      std::make_tuple(uint32_t{CMD_UPDATE_ACCUSATION}, uint32_t{i}, verdict, fine));
        } else {
            EXPECT_TRUE(m_events.posted.empty());
        }
        g_EventQueue.Clear();
    }
}

TEST_F(CourtTest, DrawsThatNeverArrivedConvictWithTheHighestFine) {
    // One seat: a pending verdict draw exceeds 20,000; the pending fine draw gives 2,048.
    g_Towns[kHome].m_council.m_seats[1] = kComputer;
    Trader(kComputer).m_companyValue = 1000000;
    const uint16_t i = Trial(kComputer, 0, kDrawPending, kDrawPending);
    RunTo(g_World.GetTick());
    EXPECT_EQ(Record(i).m_type, EREIGNIS_KREDITE);
    // 1,000,000 x 2,048 / 51,200,000 = 40, plus 1, times 500 gives 20,500. The product of
    // 2,048,000,000 still fits a signed 32-bit int.
    EXPECT_EQ(Record(i).U16(kLoanToRepayAt), (1000000 * 2048 / 51200000 + 1) * 500);
}

TEST_F(CourtTest, TheDrawCommandReachesOnlyAnAnnouncedCharge) {
    const uint16_t waiting = Accuse(g_World.GetTick() + 100, kPlayer, 0, 0);
    const uint16_t announced = Accuse(g_World.GetTick() + 100, kPlayer, 0, kAccusationAnnounced);
    const uint16_t loan = Add(g_World.GetTick() + 100, EREIGNIS_KREDITE);
    struct Case {
        uint32_t record;
        bool done;
    };
    // Refused are a charge not yet announced, a record of another type, the first index past the
    // pool and the largest 32-bit value, which would slip through a bound check made on signed
    // numbers.
    for (const Case& c : {Case{waiting, false}, Case{announced, true}, Case{loan, false},
                          Case{g_EventQueue.GetCapacity(), false}, Case{0xFFFFFFFFu, false}}) {
        SCOPED_TRACE(c.record);
        GameCommand cmd(CMD_UPDATE_ACCUSATION, c.record, 0x10, 0x20);
        EXPECT_EQ(ExecuteCommand(cmd).IsDone(), c.done);
    }
    EXPECT_EQ(Record(waiting).U16(kVerdictDrawAt), 0);
    EXPECT_EQ(Record(announced).U16(kVerdictDrawAt), 0x10);
    EXPECT_EQ(Record(announced).U16(kFineDrawAt), 0x20);
    EXPECT_EQ(Record(loan).m_payload[10], 0);
}

// Seats are spent, home town first, then the town of the deed, until two are given up. Two acquit
// even at the highest draw, one acquits with a draw up to 20,000, and none convicts even at draw
// 0. Spent seats are lost with a conviction too, as the 20,001 case shows.
TEST_F(CourtTest, TheSeatsGivenUpDecideTheVerdict) {
    struct Case {
        const char* what;
        std::vector<int> homeSeats, deedSeats;  // seats the accused holds
        uint16_t verdictDraw;
        bool guilty;
        int deedSeatsKept;
    };
    const Case cases[] = {
        {"two seats at home acquit", {0, 3}, {}, 32767, false, 0},
        {"two seats at home, the deed town's seat is kept", {0, 3}, {2}, 32767, false, 1},
        {"one at home, one in the deed town", {1}, {2}, 32767, false, 0},
        {"one seat and the draw at 20,000", {2}, {}, 20000, false, 0},
        {"one seat and the draw at 20,001", {2}, {}, 20001, true, 0},
        {"no seat", {}, {}, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Letters.Clear();
        for (uint8_t town : {kHome, kDeedTown})
            std::fill(std::begin(g_Towns[town].m_council.m_seats), std::end(g_Towns[town].m_council.m_seats),
                      kVictim);
        for (int s : c.homeSeats)
            g_Towns[kHome].m_council.m_seats[s] = kPlayer;
        for (int s : c.deedSeats)
            g_Towns[kDeedTown].m_council.m_seats[s] = kPlayer;
        const uint16_t i = Trial(kPlayer, 0, c.verdictDraw, 0);
        RunTo(g_World.GetTick());
        EXPECT_EQ(std::count(std::begin(g_Towns[kHome].m_council.m_seats),
                             std::end(g_Towns[kHome].m_council.m_seats), kPlayer),
                  0);
        EXPECT_EQ(std::count(std::begin(g_Towns[kDeedTown].m_council.m_seats),
                             std::end(g_Towns[kDeedTown].m_council.m_seats), kPlayer),
                  c.deedSeatsKept);
        EXPECT_EQ(Record(i).m_type, c.guilty ? EREIGNIS_KREDITE : kEventTypeFree);
        const auto letters = Letters(kPlayer);
        ASSERT_EQ(letters.size(), 1u);
        EXPECT_EQ(letters[0]->m_kind, c.guilty ? kLetterConviction : kLetterAcquittal);
        g_EventQueue.Clear();
    }
}

// The fine is value x factor / 51,200,000, rounded down, plus 1, times 500, and cut at 65,000. The
// value counts as at least 5,000; the factor depends on the charge and the fine draw. For charge 1
// at draw 0: 100,000 x 3,072 / 51,200,000 = 6, so 7 x 500 = 3,500.
TEST_F(CourtTest, TheFineFollowsTheCompanyValueBetween500And65000) {
    struct Case {
        int32_t companyValue;
        uint8_t charge;
        uint16_t fineDraw;
        uint32_t fine;
    };
    // The numbers in the remarks are the factors. Last case: 10,000,000 x 512 = 5,120,000,000, so
    // 32-bit arithmetic would wrap; the right quotient of 100 gives 101 x 500 = 50,500.
    const Case cases[] = {
        {-3000, 0, 0, 500},              // counted as 5,000
        {4999, 0, 0xFFFF, 500},          // charge 0 at its highest: 2,048
        {50000, 0, 0, 1000},             // 50,000 x 1,025 / 51,200,000 = 1
        {1000000000, 0, 0xFFFF, 65000},  // 40,001 x 500 is cut
        {100000, 1, 0, 3500},            // 3,072
        {100000, 3, 2047, 8000},         // 8,191
        {100000, 7, 511, 1000},          // 819
        {10000000, 7, 204, 50500},       // 512: the product passes 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.companyValue);
        Trader(kComputer).m_companyValue = c.companyValue;
        const uint16_t i = Trial(kComputer, c.charge, 32767, c.fineDraw);
        RunTo(g_World.GetTick());
        ASSERT_EQ(Record(i).m_type, EREIGNIS_KREDITE);
        EXPECT_EQ(Record(i).U16(kLoanToRepayAt), c.fine);
        g_EventQueue.Clear();
    }
}

TEST_F(CourtTest, AConvictionBecomesADebtToTheCourtsTownAndAComputerGetsNoLetters) {
    for (uint8_t accused : {kPlayer, kComputer}) {
        SCOPED_TRACE(static_cast<int>(accused));
        g_Letters.Clear();
        m_events.interruptions.clear();
        SetNow(DayTick(120) + 0x93);
        Trader(accused).m_companyValue = 0;
        const uint16_t i = Trial(accused, 3, 32767, 0);
        Record(i).SetU8(kOtherPartyAt, kVictim);
        const uint32_t due = Record(i).m_due;
        RunTo(due);
        const EventRecord& r = Record(i);
        ASSERT_EQ(r.m_type, EREIGNIS_KREDITE);
        EXPECT_EQ(r.m_due, due + 20 * kTicksPerDay);
        EXPECT_EQ(r.U16(kLoanAmountAt), 0);
        EXPECT_EQ(r.U16(kLoanToRepayAt), 500);
        EXPECT_EQ(r.U8(kLoanLenderAt), kLoanCitizens);
        EXPECT_EQ(r.U8(kLoanBorrowerAt), accused);
        // The low byte of the date is replaced by the court's town: tick 0x93 of day 120 becomes
        // tick 5, so the loan still shows which town it is owed to.
        EXPECT_EQ(r.U32(kLoanTickAt), DayTick(120) + kHome);
        const auto letters = Letters(accused);
        if (accused == kPlayer) {
            ASSERT_EQ(letters.size(), 1u);
            EXPECT_EQ(letters[0]->m_kind, kLetterConviction);
            // The fine with the victim's first name below it, charge, name, victim's family name.
            EXPECT_EQ(Payload(*letters[0]), (std::vector<uint8_t>{20, 2, 0, 0, 3, 30, 60, 62}));
            EXPECT_EQ(m_events.interruptions, (std::vector<Interruption>{{kPlayer, 1, 0, kHome, 28, kHome}}));
        } else {
            EXPECT_TRUE(letters.empty());
            EXPECT_TRUE(m_events.interruptions.empty());
        }
        g_EventQueue.Clear();
    }
}

// A charge after a sea battle, as the fleet writes it: the home town twice, the victim, the
// tick, charge 2, a zero byte and the name of the accused convoy's leader.
TEST_F(CourtTest, AChargeAfterABattleIsAnnouncedAndTried) {
    const uint16_t i = Add(g_World.GetTick() + 1280, EREIGNIS_ANKLAGE);
    const uint8_t bytes[16] = {kPlayer, kHome, kVictim, kHome, 0x10, 0x20, 0x30, 0x40,
                               2,       0,     0,       0,     0,    0,    0x55, 0x01};
    // Raw bytes instead of the setters pin the record's layout itself: if an offset moved, the
    // letter or the verdict could go wrong here.
    std::copy(std::begin(bytes), std::end(bytes), Record(i).m_payload);
    RunTo(g_World.GetTick() + 1280);
    auto letters = Letters(kPlayer);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(Payload(*letters[0]), (std::vector<uint8_t>{30, 60, 2, kHome, 0x55, 0x01, 0, 0}));
    // The accused holds no seat, so even the best draw convicts. With a value of 0 the fine is the
    // least one, so the random fine draw can stay.
    Record(i).SetU16(kVerdictDrawAt, 0);
    Trader(kPlayer).m_companyValue = 0;
    RunTo(Record(i).m_due);
    EXPECT_EQ(Record(i).m_type, EREIGNIS_KREDITE);
    EXPECT_EQ(Record(i).U16(kLoanToRepayAt), 500);
}

TEST_F(CourtTest, AChargeNamingNoTraderOrTownIsDropped) {
    struct Case {
        const char* what;
        uint8_t accused, court, deedTown;
    };
    // The bad indexes sit at the edges: 19 is the last town merchant, 23 the first index after the
    // three added traders, 20 the first after the towns, 255 the largest byte.
    const Case cases[] = {
        {"a town's merchant", 19, kHome, kDeedTown},
        {"no trader", 23, kHome, kDeedTown},
        {"no court", kPlayer, 20, kDeedTown},
        {"no deed town", kPlayer, kHome, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t i = Accuse(g_World.GetTick(), c.accused, 0, 0, kVictim, c.court, c.deedTown);
        RunTo(g_World.GetTick());
        EXPECT_EQ(Record(i).m_type, kEventTypeFree);
        EXPECT_TRUE(Letters(kPlayer).empty());
    }
}

// --- burglars ---

TEST_F(CourtTest, TheBurglarsLuckComesFromTheTickAndTheDay) {
    struct Case {
        uint32_t tickInDay, dayOfYear, luck;
    };
    // On day 0 an even tick is the luck itself and an odd one counts backwards from 256: 1 gives
    // 255, 3 gives 253. Each day takes off another 61, modulo 256: day 1, tick 0 gives 256 - 61 =
    // 195, and day 2, tick 200 gives 200 - 122 = 78.
    for (const Case& c : {Case{128, 0, 128}, Case{2, 0, 2}, Case{1, 0, 255}, Case{3, 0, 253}, Case{0, 1, 195},
                          Case{200, 2, (200 - 122) & 255}}) {
        EXPECT_EQ(BurglarLuck(DayTick(c.dayOfYear) + c.tickInDay, c.dayOfYear), c.luck)
            << c.tickInDay << " on day " << c.dayOfYear;
    }
}

// Adds an office of the victim in the town of the deed and a burglar in its tavern. The clock
// stands at day 0, where an even tick equals the luck, so tests choose the outcome by choosing the
// tick.
class BurglarTest : public CourtTest {
protected:
    void SetUp() override {
        CourtTest::SetUp();
        m_office = g_World.FindKontor(kVictim, kDeedTown, true);
        // A fatal failure in SetUp makes GoogleTest skip the test body, which would otherwise use
        // a null office.
        ASSERT_NE(m_office, nullptr);
        g_Towns[kDeedTown].m_tavern.burglar = 1;
        SetNow(DayTick(0));
    }
    uint16_t Hire(uint8_t client = kPlayer, uint8_t victim = kVictim, uint8_t town = kDeedTown) {
        const uint16_t i = Add(g_World.GetTick(), EREIGNIS_EINBRECHER);
        Record(i).SetU8(kBurglarClientAt, client);
        Record(i).SetU8(kBurglarTownAt, town);
        Record(i).SetU8(kBurglarVictimAt, victim);
        return i;
    }
    CKontor* m_office = nullptr;
};

// Luck decides the share, and the client gets half of the cash: 5 % of 10,000 is 500, of which 250
// are his; 8 % of 2,000,000 would be 160,000, so the limit of 50,000 applies and he gets 25,000.
TEST_F(BurglarTest, ASuccessfulBurglaryTakesCashAndGoodsOfTheOffice) {
    struct Case {
        uint32_t luck;
        int32_t cash, stolen;
    };
    // Luck 2: 5 %; luck 6: 8 %, at most 50,000; cash of 100 is not worth taking.
    for (const Case& c : {Case{2, 10000, 500}, Case{6, 2000000, 50000}, Case{6, 100, 0}}) {
        SCOPED_TRACE(c.luck);
        g_Letters.Clear();
        SetNow(DayTick(0) + c.luck);
        Trader(kVictim).m_money = c.cash;
        Trader(kPlayer).m_money = 1000;
        // Good 3 holds one unit less than a barrel of 200, so it must be left alone; the other
        // goods hold 200 barrels each.
        for (int g = 0; g < kGoodsCount; ++g)
            m_office->m_goods.m_stock[g] = g == 3 ? 199 : 40000;
        const uint16_t i = Hire();
        RunTo(g_World.GetTick());
        EXPECT_EQ(Record(i).m_type, kEventTypeFree);
        EXPECT_EQ(g_Towns[kDeedTown].m_tavern.burglar, 255);
        EXPECT_EQ(Trader(kVictim).m_money, c.cash - c.stolen);
        EXPECT_EQ(Trader(kPlayer).m_money, 1000 + c.stolen / 2);
        const auto victimLetters = Letters(kVictim);
        const auto clientLetters = Letters(kPlayer);
        ASSERT_EQ(victimLetters.size(), 1u);
        ASSERT_EQ(clientLetters.size(), 1u);
        const CMessage& told = *victimLetters[0];
        EXPECT_EQ(told.m_kind, kLetterBurglaryVictim);
        EXPECT_EQ(clientLetters[0]->m_kind, kLetterBurglaryShare);
        EXPECT_EQ(told.GetPayloadU16(6), c.stolen);
        EXPECT_EQ(clientLetters[0]->GetPayloadU16(6), c.stolen / 2);
        // Goods 0..15 with 200 or more may be taken, in whole barrels; the rest stay.
        const uint16_t mask = told.GetPayloadU16(2);
        int32_t units = 0;
        for (int g = 0; g < kGoodsCount; ++g) {
            const int32_t before = g == 3 ? 199 : 40000;
            const int32_t taken = before - m_office->m_goods.m_stock[g];
            EXPECT_EQ(taken != 0, g < 16 && (mask & (1u << g)) != 0) << "good " << g;
            EXPECT_EQ(taken % 200, 0) << "good " << g;
            units += taken / 200;
        }
        EXPECT_NE(mask, 0);
        EXPECT_EQ(told.GetPayloadU16(4), units);
        EXPECT_EQ(clientLetters[0]->GetPayloadU16(2), mask);
    }
}

TEST_F(BurglarTest, AtLuck128TheBurglaryFailsAndFrom200TheBurglarIsCaught) {
    Trader(kPlayer).m_homeTown = 11;
    Trader(kVictim).m_money = 10000;
    SetNow(DayTick(0) + 128);
    const uint16_t failed = Hire();
    RunTo(g_World.GetTick());
    EXPECT_EQ(Record(failed).m_type, kEventTypeFree);
    EXPECT_EQ(Trader(kVictim).m_money, 10000);
    auto letters = Letters(kPlayer);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0]->m_kind, kLetterBurglaryFailed);
    EXPECT_EQ(Payload(*letters[0]), (std::vector<uint8_t>{32, 0, 62, 0, 0, 0, 0, 0}));

    SetNow(DayTick(0) + 200);
    const uint16_t caught = Hire();
    RunTo(g_World.GetTick());
    const EventRecord& r = Record(caught);
    EXPECT_EQ(r.m_type, EREIGNIS_ANKLAGE);
    // Capture turns the burglar's record into an accusation against the client. It falls due after
    // six times the luck plus a day: 1,200 + 256 = 1,456 ticks.
    EXPECT_EQ(r.m_due, g_World.GetTick() + 6 * 200 + 256);
    EXPECT_EQ(r.U8(kAccusedAt), kPlayer);
    EXPECT_EQ(r.U8(kDeedTownAt), kDeedTown);
    EXPECT_EQ(r.U8(kOtherPartyAt), kVictim);
    EXPECT_EQ(r.U8(kCourtAt), 11);
    EXPECT_EQ(r.U32(kDeedTickAt), g_World.GetTick());
    EXPECT_EQ(r.U8(kChargeAt), 3);
    EXPECT_EQ(r.U8(kAccusationStageAt), 0);
    EXPECT_EQ(Trader(kVictim).m_money, 10000);
}

TEST_F(BurglarTest, WithoutAClientOrAnOfficeNobodyIsCaught) {
    struct Case {
        const char* what;
        uint8_t client, victim, town;
        bool burglarFreed;
    };
    // Luck 200 would mean capture. Without a client there is nobody to accuse, so the luck drops
    // by 50, below the limit of 200. In the last case the town index is out of range, so no tavern
    // is touched and the burglar stays.
    const Case cases[] = {
        {"no client: luck 200 becomes 150", 200, kVictim, kDeedTown, true},
        {"no office of the victim", kPlayer, kComputer, kDeedTown, true},
        {"no victim", kPlayer, 200, kDeedTown, true},
        {"no town", kPlayer, kVictim, 20, false},
    };
    SetNow(DayTick(0) + 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Towns[kDeedTown].m_tavern.burglar = 1;
        const uint16_t i = Hire(c.client, c.victim, c.town);
        RunTo(g_World.GetTick());
        EXPECT_EQ(Record(i).m_type, kEventTypeFree);
        EXPECT_EQ(g_Towns[kDeedTown].m_tavern.burglar, c.burglarFreed ? 255 : 1);
    }
}

}  // namespace
