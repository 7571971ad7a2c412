// The control event and the computer traders' standing events: what each step changes on
// every machine, and what the machine that draws posts into the outgoing block.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/CommandTypes.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "fleet/ControlEvent.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr uint32_t kYear = 1300;

class ControlTest : public ::testing::Test {
protected:
    static constexpr uint16_t kPlayer = 20;
    static constexpr uint16_t kComputer = 21;

    void SetUp() override {
        ResetSimulation();
        RestoreEventTable();
        std::destroy_at(&g_GameSession);
        std::construct_at(&g_GameSession);
        g_GameSession.m_role = 0;
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        g_GameSession.m_currentPlayer = kPlayer;
        SetDay(100);
    }
    void TearDown() override {
        RestoreEventTable();
        ResetSimulation();
    }

    static void SetDay(uint32_t day) {
        g_World.m_tick = (kYear * kDaysPerYear + day) * kTicksPerDay;
        g_World.UpdateDate();
    }
    static uint32_t Now() { return g_World.GetTick(); }
    // The 20 towns' merchants, then a player and a computer competitor.
    static void AddTraders(bool players = true) {
        for (int t = 0; t < kTownCount; ++t)
            g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0);
        if (players) {
            g_World.AddTrader(0, 0, 0, 0);
            g_World.AddTrader(1, 1, 0, 0);
        }
    }
    static uint16_t AddRecord(uint16_t type, uint32_t due) {
        EventRecord* r = g_EventQueue.Schedule(due);
        r->m_type = type;
        std::memset(r->m_payload, 0, sizeof r->m_payload);
        return g_EventQueue.IndexOf(r);
    }
    static EventRecord& Record(uint16_t index) { return g_EventQueue.m_records[index]; }
    // A ship of the trader with a captain of the given index and birth tick.
    static uint16_t ShipWithCaptain(uint16_t trader, uint16_t captain, uint32_t birth) {
        if (g_Fleet.m_captains.size() <= captain)
            g_Fleet.m_captains.resize(captain + 1);
        g_Fleet.m_captains[captain].m_birthTick = birth;
        CShip ship;
        ship.m_owner = static_cast<uint8_t>(trader);
        ship.m_state = 0;
        ship.m_captain = captain;
        CTrader& owner = *g_World.GetTrader(trader);
        ship.m_nextOfOwner = owner.m_firstShip;
        g_Fleet.m_ships.push_back(ship);
        owner.m_firstShip = static_cast<uint16_t>(g_Fleet.m_ships.size() - 1);
        return owner.m_firstShip;
    }

    static std::vector<GameCommand> Posted(uint32_t type = 0xFFFFFFFF) {
        std::vector<GameCommand> all;
        for (const CCommandBlock* b = &g_GameSession.m_outgoing; b; b = b->Next())
            for (uint32_t i = 0; i < b->m_count; ++i)
                if (type == 0xFFFFFFFF || b->m_cmds[i].type == type)
                    all.push_back(b->m_cmds[i]);
        return all;
    }
    static void ClearPosted() {
        g_GameSession.m_outgoing.FreeChain();
        g_GameSession.m_outgoing.Reset();
    }
    // The 16 parameter bytes of a command.
    static std::vector<uint8_t> Bytes(const GameCommand& c) {
        std::vector<uint8_t> b;
        for (uint32_t p : {c.p1, c.p2, c.p3, c.p4})
            for (int i = 0; i < 4; ++i)
                b.push_back(static_cast<uint8_t>(p >> (8 * i)));
        return b;
    }
    // A seed whose draws pass the test, tried from a fixed start.
    template <class Test> static uint32_t SeedWhere(Test test) {
        for (uint32_t seed = 1; seed < 100000; ++seed) {
            CRandom r(seed);
            if (test(r))
                return seed;
        }
        ADD_FAILURE() << "no seed found";
        return 1;
    }
};

TEST_F(ControlTest, CaptainCounterRestartsInTheFirstTenDaysAndStopsAfter32Runs) {
    AddTraders();
    const uint16_t control = AddRecord(EREIGNIS_CONTROL, Now());
    ShipWithCaptain(kPlayer, 7, Now());
    CCaptain& captain = g_Fleet.m_captains[7];
    struct Case {
        uint32_t day;
        uint32_t counter;
        uint32_t after;
        bool trains;  // the captain of index 7 learns in phase 7
    };
    const Case cases[] = {
        {3, 25, 0, false},                           // the first days of a year: back to 0, phase 0
        {9, 31, 0, false},                           // the tenth day still restarts
        {10, 14, 15, true},                          // phase 15 & 7 = 7
        {200, 30, 31, true},  {200, 31, 32, false},  // the 32nd run ends the pass
        {200, 40, 41, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        SetDay(c.day);
        Record(control).SetU32(kControlCaptainCounterAt, c.counter);
        captain.m_skills[0] = 10;
        captain.m_skills[1] = 246;
        captain.m_skills[2] = 245;
        RunCaptainPass(control, Now());
        EXPECT_EQ(Record(control).U32(kControlCaptainCounterAt), c.after);
        // A human owner's captain gains 8 in each skill below 246.
        EXPECT_EQ(captain.m_skills[0], c.trains ? 18 : 10);
        EXPECT_EQ(captain.m_skills[1], 246);
        EXPECT_EQ(captain.m_skills[2], c.trains ? 253 : 245);
    }
}

TEST_F(ControlTest, AHumanPlayersCaptainLeavesOnlyWhenOlderThanFiftyYears) {
    AddTraders();
    const uint16_t control = AddRecord(EREIGNIS_CONTROL, Now());
    for (uint32_t age : {kCaptainRetireAge, kCaptainRetireAge + 1}) {
        SCOPED_TRACE(age);
        g_EventQueue.RemoveByType(EREIGNIS_KAPITAEN_ABSCHIED);
        g_World.GetTrader(kPlayer)->m_firstShip = kNone16;
        const uint16_t ship = ShipWithCaptain(kPlayer, 3, Now() - age);
        g_Fleet.m_captains[3].m_flag = 0;
        RunCaptainPass(control, Now());
        uint16_t leaving = kNone16;
        for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head))
            if (Record(i).m_type == EREIGNIS_KAPITAEN_ABSCHIED)
                leaving = i;
        if (age == kCaptainRetireAge) {
            EXPECT_EQ(leaving, kNone16);
            EXPECT_EQ(g_Fleet.m_captains[3].m_flag, 0);
            continue;
        }
        ASSERT_NE(leaving, kNone16);
        EXPECT_EQ(Record(leaving).m_due, Now() + 32);
        EXPECT_EQ(Record(leaving).U32(8), ship);
        EXPECT_EQ(Record(leaving).U32(12), 3u);
        EXPECT_EQ(g_Fleet.m_captains[3].m_flag, 1);
    }
    EXPECT_TRUE(Posted().empty()) << "a human's captain needs no command";
}

TEST_F(ControlTest, ComputerCaptainsAreTrainedWithinTheCommandBudget) {
    AddTraders();
    const uint16_t control = AddRecord(EREIGNIS_CONTROL, Now());
    SetDay(5);  // phase 0
    for (uint16_t c = 0; c < 64; c += 8)
        ShipWithCaptain(kComputer, c, Now());
    // Fill the block so that two attempts may still post.
    for (uint32_t i = 0; i < 42; ++i)
        ASSERT_TRUE(g_GameSession.PostCommand(GameCommand(200, i)));
    g_SimRandom.Seed(SeedWhere([](CRandom& r) {
        for (int i = 0; i < 3; ++i)
            if ((r.Next() & 1023) >= 678)
                return false;
        return true;
    }));
    RunCaptainPass(control, Now());
    const std::vector<GameCommand> trained = Posted(CMD_TRAIN_CAPTAIN);
    ASSERT_EQ(trained.size(), 2u);
    for (const GameCommand& t : trained) {
        EXPECT_LE(t.p2, 3u);
        EXPECT_GE(t.p3, 3u);
        EXPECT_LE(t.p3, 6u);
    }
}

TEST_F(ControlTest, TwentyTradersStopTheRunAfterTheCaptains) {
    for (bool players : {false, true}) {
        SCOPED_TRACE(players);
        ResetSimulation();
        ClearPosted();
        SetDay(100);
        AddTraders(players);
        g_Fleet.m_bands.resize(3);
        const uint16_t control = AddRecord(EREIGNIS_CONTROL, Now());
        Record(control).SetU32(kControlCycleAt, 2);
        Record(control).SetU32(kControlBandCountersAt, 0x111);
        g_EventQueue.Dispatch(Now());
        EXPECT_EQ(Record(control).U32(kControlCycleAt), 0u) << "the cycle moves on everywhere";
        EXPECT_EQ(Record(control).m_due, Now() + 2560);
        if (!players) {
            EXPECT_TRUE(Posted().empty());
            EXPECT_EQ(Record(control).U32(kControlBandCountersAt), 0x111u);
            EXPECT_EQ(Record(control).U32(kControlLenderCursorAt), 0u);
        } else {
            EXPECT_EQ(Posted(CMD_SET_TAVERN_GUESTS).size(), 1u);
            EXPECT_EQ(Posted(CMD_PLACE_TRAVELLER).size(), 1u);
            EXPECT_NE(Record(control).U32(kControlBandCountersAt), 0x111u);
            EXPECT_NE(Record(control).U32(kControlLenderCursorAt), 0u);
        }
    }
}

TEST_F(ControlTest, AClientRunsTheCommonStepsAndPostsNothing) {
    AddTraders();
    g_GameSession.m_role = 1;
    g_GameSession.m_flags = kSessionNetwork | kSessionGameRunning;
    g_Fleet.m_bands.resize(3);
    ShipWithCaptain(kPlayer, 0, Now());
    ShipWithCaptain(kComputer, 8, Now() - kCaptainRetireAge - 100000);
    g_GoodsEnRoute[4][GOOD_BEER] = 999;  // nothing under way: the recount clears it
    const uint16_t control = AddRecord(EREIGNIS_CONTROL, Now());
    Record(control).SetU32(kControlCaptainCounterAt, 7);  // the next run is phase 0
    const uint32_t random = g_SimRandom.State();
    g_EventQueue.Dispatch(Now());
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(g_SimRandom.State(), random) << "a client draws nothing";
    EXPECT_EQ(g_GoodsEnRoute[4][GOOD_BEER], 0);
    EXPECT_EQ(g_Fleet.m_captains[0].m_skills[0], 8) << "the human's captain learns everywhere";
    EXPECT_EQ(Record(control).U32(kControlCycleAt), 1u);
}

TEST_F(ControlTest, LenderCheckChargesOnlyCompanyValuesAbove100000) {
    AddTraders();
    // The cursor moves from 0 to trader 1 (town 0's stock of good 15 is even).
    const uint32_t seed =
        SeedWhere([](CRandom& r) { return static_cast<uint32_t>(r.Next() & 1023) <= 22u * 205 / 36; });
    g_World.GetTrader(1)->m_homeTown = 1;
    for (int32_t value : {100000, 100001}) {
        SCOPED_TRACE(value);
        ClearPosted();
        g_World.GetTrader(1)->m_companyValue = value;
        g_SimRandom.Seed(seed);
        EXPECT_EQ(RunLenderCheck(0), 1u);
        const std::vector<GameCommand> charges = Posted(CMD_SCHEDULE_ACCUSATION);
        ASSERT_EQ(charges.size(), value > 100000 ? 1u : 0u);
        if (charges.empty())
            continue;
        EXPECT_EQ(charges[0].p1, 1u);
        EXPECT_GE(charges[0].p2, 5u);
        EXPECT_LE(charges[0].p2, 8u);
        EXPECT_GE(charges[0].p3, 256u);
        EXPECT_LT(charges[0].p3, 256u + 1024u);
        EXPECT_EQ(charges[0].p4, 1u);
    }
    // An odd stock of good 15 in town 0 moves the cursor by two.
    g_Towns[0].m_goods.m_stock[15] = 1;
    EXPECT_EQ(RunLenderCheck(21), 1u);
}

TEST_F(ControlTest, TavernGuestsDuplicatesLeaveEightAtATimeAndLostGuestsFindATown) {
    // Guest 5 sits in towns 0..9: town 0 keeps it, nine duplicates follow.
    for (int t = 0; t < kTownCount; ++t)
        g_Towns[t].m_tavern.informant = t < 10 ? 5 : 255;
    PlaceTavernGuests();
    ASSERT_EQ(Posted().size(), 1u);
    std::vector<uint8_t> expected;
    for (uint8_t t = 1; t <= 8; ++t) {
        expected.push_back(t);
        expected.push_back(255);
    }
    EXPECT_EQ(Bytes(Posted()[0]), expected);

    // Empty taverns: guest 0 (region of towns 0, 17..19) goes to town 4, guests 1..3 (towns
    // 1..4) to 15, 14 and 19.
    ClearPosted();
    for (int t = 0; t < kTownCount; ++t)
        g_Towns[t].m_tavern.informant = 255;
    PlaceTavernGuests();
    const std::vector<uint8_t> b = Bytes(Posted()[0]);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 8),
              (std::vector<uint8_t>{4, 0, 15, 1, 14, 2, 19, 3}));
}

TEST_F(ControlTest, TravellersGoFarAndMoreOftenToBlockadedTowns) {
    g_Towns[9].m_stateFlags = TSF_BLOCKADE_1;
    g_Towns[15].m_stateFlags = TSF_BLOCKADE_2;
    g_Towns[3].m_stateFlags = TSF_PIRATES;
    // Town 0's row: 3 (73), 7 (74), 9 (94), 14 (85), 15 (89), 16 (94) and 19 (74) lie beyond 70.
    EXPECT_EQ(TravellerDestinations(0), (std::vector<uint8_t>{3, 3, 7, 9, 9, 14, 15, 15, 15, 16, 19}));
    EXPECT_TRUE(TravellerDestinations(20).empty());

    // The fare grows with the pirate ships: two of them, and s = 24.
    g_Fleet.m_bands.resize(1);
    g_Fleet.m_ships.resize(2);
    g_Fleet.m_bands[0].m_firstShip = 0;
    g_Fleet.m_ships[0].m_nextOfOwner = 1;
    g_Fleet.m_ships[1].m_nextOfOwner = kNone16;
    const uint32_t seed = SeedWhere(
        [](CRandom& r) { return r.Next() % 20 == 0 && (r.Next(), r.Next(), true) && (r.Next() & 8); });
    g_SimRandom.Seed(seed);
    CRandom mirror(seed);
    mirror.Next();
    const std::vector<uint8_t> list = TravellerDestinations(0);
    const uint8_t to = list[(list.size() * (mirror.Next() & 255)) >> 8];
    const uint32_t until = (mirror.Next() & 3) * 256u + (Now() | 255u) + 2816u;
    PlaceTraveller(Now());
    ASSERT_EQ(Posted(CMD_PLACE_TRAVELLER).size(), 1u);
    const GameCommand t = Posted(CMD_PLACE_TRAVELLER)[0];
    EXPECT_EQ(t.p1, 0u);
    EXPECT_EQ(t.p2, to);
    EXPECT_EQ(t.p3, until);
    EXPECT_GE(t.p3, Now() + 11 * kTicksPerDay);
    EXPECT_EQ(t.p4, g_TownTravelTable[0][to] * (34u * 24 / 32));
}

TEST_F(ControlTest, PlagueChanceAndItsPayload) {
    // Town 6: half its streets covered and no hospital: e = 2, a chance of 5 in 100.
    CTown& town = g_Towns[6];
    town.m_population = 4000;
    town.m_streetCells = 100;
    town.m_pavedStreetCells = 50;
    town.m_hospitals = 0;
    const uint32_t seed = SeedWhere([](CRandom& r) { return r.Next() % 20 == 6 && r.Next() % 100 == 4; });
    g_SimRandom.Seed(seed);
    PlagueChance(Now());
    ASSERT_EQ(Posted(CMD_START_PLAGUE).size(), 1u);
    const GameCommand p = Posted(CMD_START_PLAGUE)[0];
    CRandom mirror(seed);
    mirror.Next();
    mirror.Next();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((p.p1 >> (8 * i)) & 0xFF, static_cast<uint32_t>((mirror.Next() & 31) + 49));
    const uint32_t days = static_cast<uint32_t>(mirror.Next() % 10);
    const uint32_t f = static_cast<uint32_t>(mirror.Next() & 3) + 1;
    EXPECT_EQ(p.p2, Now() + (days + f + 20) * 256);
    EXPECT_EQ(p.p3, 100u << 16);
    EXPECT_EQ(p.p4, (100 + f) | (6u << 16));

    // Paved streets and hospitals enough: 1 in 100, so the same draw of 4 posts nothing; a
    // town with the plague is never chosen again.
    ClearPosted();
    town.m_pavedStreetCells = 75;
    town.m_hospitals = 1;
    g_SimRandom.Seed(seed);
    PlagueChance(Now());
    EXPECT_TRUE(Posted().empty());
    town.m_pavedStreetCells = 50;
    town.m_stateFlags |= TSF_PLAGUE;
    g_SimRandom.Seed(seed);
    PlagueChance(Now());
    EXPECT_TRUE(Posted().empty());
}

TEST_F(ControlTest, FireChanceStartsAtTheLastLotThatMayBurn) {
    CTown& town = g_Towns[2];
    town.m_population = 8000;
    town.m_wells = 1;  // 5,000 < 64,000: few wells, 5 in 100
    ASSERT_TRUE(town.m_lotMap.Resize(40, 40));
    town.m_lots.clear();
    auto lot = [&town](uint8_t row, uint8_t type, uint8_t remaining) {
        TownLot l;
        l.row = row;
        l.column = 7;
        l.type = type;
        l.remaining = remaining;
        town.m_lots.push_back(l);
    };
    lot(1, 5, 0);   // may burn
    lot(2, 31, 0);  // a public building
    lot(3, 22, 0);  // may burn: the last one
    lot(50, 8, 0);  // outside the map
    lot(4, 9, 3);   // being built
    const uint32_t seed = SeedWhere([](CRandom& r) {
        return r.Next() % 20 == 2 && r.Next() % 100 == 4 && (r.Next(), (r.Next() & 63) >= 4);
    });
    g_SimRandom.Seed(seed);
    CRandom mirror(seed);
    mirror.Next();
    mirror.Next();
    const uint32_t start = Now() + 512 + (mirror.Next() & 4095);
    FireChance(Now());
    ASSERT_EQ(Posted(CMD_START_FIRE).size(), 1u);
    const GameCommand f = Posted(CMD_START_FIRE)[0];
    EXPECT_EQ(f.p1, start);
    EXPECT_EQ(f.p2, 10u << 16);  // population / 800
    EXPECT_EQ(f.p3, 3u | (7u << 8) | (2u << 16));

    // Wells enough: 1 in 100, and the draw of 4 starts nothing.
    ClearPosted();
    town.m_wells = 13;
    g_SimRandom.Seed(seed);
    FireChance(Now());
    EXPECT_TRUE(Posted().empty());
}

TEST_F(ControlTest, DecisionPassMovesItsRecord) {
    AddTraders();
    g_World.GetTrader(kComputer)->m_caution = 17;
    struct Case {
        uint16_t trader;
        uint32_t due;
        bool kept;
        uint32_t after;
    };
    const uint32_t now = Now();
    const Case cases[] = {
        {kPlayer, now, true, now + 7936},
        {kComputer, now, true, now + 256 + 17},
        {kPlayer, now - 8000, true, now + 1},  // never due before the next tick
        {22, now, false, 0},                   // the trader no longer exists
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trader);
        g_EventQueue.Clear();
        const uint16_t r = AddRecord(EREIGNIS_HANDLER, c.due);
        Record(r).SetU16(8, c.trader);
        g_EventQueue.Dispatch(now);
        const bool onList = g_EventQueue.m_head == r;
        EXPECT_EQ(onList, c.kept);
        if (c.kept) {
            EXPECT_EQ(Record(r).m_due, c.after);
        }
    }
}

TEST_F(ControlTest, NewOfficeGoesToTheRichestTraderAndTheBestStaffedTown) {
    AddTraders();
    g_World.AddTrader(2, 1, 0, 0);  // 22
    for (uint16_t t = 0; t < g_World.GetTraderCount(); ++t)
        g_World.GetTrader(t)->m_money = 10000;
    g_World.GetTrader(kComputer)->m_money = 90000;
    g_World.GetTrader(22)->m_money = 200000;
    g_World.FindKontor(22, 0, true);
    g_World.FindKontor(22, 1, true);
    g_World.FindKontor(22, 2, true);               // 200,000 / 3 < 90,000
    g_World.GetTrader(kPlayer)->m_money = 900000;  // a human never wins
    EXPECT_EQ(FindNewKontorTrader(), kComputer);

    for (CTown& town : g_Towns)
        town.m_stateFlags = 0;
    EXPECT_EQ(ScoreNewKontorTown(5), -1) << "neither league nor planning town";
    g_Towns[5].m_stateFlags = TSF_LEAGUE;
    g_Towns[7].m_stateFlags = TSF_PLANNING;
    for (int k = 0; k < kWorkforceTypeCount; ++k) {
        g_Towns[5].m_businesses[k].m_next = k >= 1 && k <= 4 ? 1024 : 683;  // kinds 2..4
        g_Towns[7].m_businesses[k].m_next = k <= 6 ? 1024 : 0;              // kinds 2..6
    }
    EXPECT_EQ(ScoreNewKontorTown(5), 3000);
    EXPECT_EQ(ScoreNewKontorTown(7), 5000);
    g_World.FindKontor(kPlayer, 7, true);
    EXPECT_EQ(ScoreNewKontorTown(7), 5000);
    g_World.FindKontor(22, 7, true);
    EXPECT_EQ(ScoreNewKontorTown(7), 2500) << "divided by the offices of all owners";

    // Badly staffed: 69 workers / 7 = 9 < 100 workplaces / 10 = 10.
    CKontor& office = *g_World.FindKontor(22, 7, false);
    const uint16_t b = g_World.AllocateBusiness();
    ASSERT_NE(b, kNone16);
    g_World.GetBusiness(b)->m_next = office.m_firstBusiness;
    office.m_firstBusiness = b;
    g_World.GetBusiness(b)->m_workers = 69;
    g_World.GetBusiness(b)->m_finishedCapacity = 100;
    EXPECT_EQ(ScoreNewKontorTown(7), -1);
    g_World.GetBusiness(b)->m_workers = 70;
    EXPECT_EQ(ScoreNewKontorTown(7), 2500);

    // The run founds the office in town 5 (3,000 against 2,500) and waits (town + trader +
    // 120) x 72.
    const uint16_t r = AddRecord(EREIGNIS_CT_NEW_KONTOR, Now());
    g_EventQueue.Dispatch(Now());
    ASSERT_NE(g_World.FindKontor(kComputer, 5, false), nullptr);
    EXPECT_EQ(g_World.FindKontor(kComputer, 7, false), nullptr);
    EXPECT_EQ(Record(r).m_due, Now() + (5 + 21 + 120) * 72);
    // Nobody rich enough: three weeks.
    g_World.GetTrader(kComputer)->m_money = 40000;
    g_World.GetTrader(22)->m_money = 40000;
    const uint32_t due = Record(r).m_due;
    g_EventQueue.Dispatch(due);
    EXPECT_EQ(Record(r).m_due, due + 21 * 256);
}

TEST_F(ControlTest, ShipOrderCandidateAndTheTypeTheShipyardTakes) {
    AddTraders();
    g_World.AddTrader(2, 1, 0, 0);  // 22, as few ships as 21: the higher index wins
    EXPECT_EQ(FindShipOrderCandidate(), 22);
    ShipWithCaptain(22, 0, Now());
    EXPECT_EQ(FindShipOrderCandidate(), kComputer);

    // A holk for a rich trader, a crayer for a poor one or a home town closed to large ships;
    // a class the home yard cannot build is lowered by one.
    CTrader& t = *g_World.GetTrader(kComputer);
    t.m_money = 50000;
    EXPECT_EQ(ChooseShipOrderType(kComputer), SHIP_HOLK);
    g_Towns[t.m_homeTown].m_shipyard.qualityLevels[SHIP_HOLK] = -1;
    EXPECT_EQ(ChooseShipOrderType(kComputer), SHIP_HOLK - 1);
    t.m_money = 39999;
    EXPECT_EQ(ChooseShipOrderType(kComputer), SHIP_CRAYER);
    g_Towns[t.m_homeTown].m_shipyard.qualityLevels[SHIP_CRAYER] = -1;
    EXPECT_EQ(ChooseShipOrderType(kComputer), SHIP_CRAYER - 1);
    t.m_money = 50000;
    g_Towns[t.m_homeTown].m_stateFlags |= TSF_NO_LARGE_SHIPS;
    EXPECT_EQ(ChooseShipOrderType(kComputer), SHIP_CRAYER - 1);

    // Few people: the planner waits 21 days; many: 36 days, and no yard has the materials.
    const uint16_t r = AddRecord(EREIGNIS_CT_SHIP_ORDER, Now());
    g_EventQueue.Dispatch(Now());
    EXPECT_EQ(Record(r).m_due, Now() + 21 * 256);
    g_Towns[0].m_population = 100000;
    const uint32_t due = Record(r).m_due;
    g_EventQueue.Dispatch(due);
    EXPECT_EQ(Record(r).m_due, due + 36 * 256);
    EXPECT_TRUE(Posted(CMD_ORDER_SHIP).empty());

    // The next town along that can supply the materials gets the order, without a cost check.
    const uint8_t supplier = static_cast<uint8_t>((t.m_homeTown + 1) % kTownCount);
    for (int good : {GOOD_TIMBER, GOOD_CLOTH, GOOD_IRON_GOODS, GOOD_HEMP, GOOD_PITCH})
        g_Towns[supplier].m_goods.m_stock[good] = 100000;
    g_EventQueue.Dispatch(Record(r).m_due);
    const std::vector<GameCommand> orders = Posted(CMD_ORDER_SHIP);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].p1, static_cast<uint32_t>(SHIP_CRAYER - 1));
    EXPECT_EQ(orders[0].p2, kComputer);
    EXPECT_EQ(orders[0].p3, supplier);
    EXPECT_EQ(orders[0].p4, 1u);
}

TEST_F(ControlTest, LeagueNeedsForOneSetOfTotals) {
    int64_t demand[20] = {}, production[20] = {}, stock[20] = {};
    demand[GOOD_BEER] = 5000;  // production 2000: need 5000 / 20
    production[GOOD_BEER] = 2000;
    demand[GOOD_FISH] = 3000;  // but 100,000 in stock: not wanted
    stock[GOOD_FISH] = 100000;
    demand[GOOD_CLOTH] = 1000;  // below production and a half: not wanted
    production[GOOD_CLOTH] = 990;
    demand[GOOD_GRAIN] = 800;  // raised to 900, nothing made: the floor of 100
    demand[GOOD_WINE] = 4000;  // raised to 4500 and halved: 2250 / (1500 / 100)
    production[GOOD_WINE] = 1500;
    demand[GOOD_TRAIN_OIL] = 100;
    demand[GOOD_LEATHER] = 600;  // leather and meat share kind 9: meat comes last
    demand[GOOD_MEAT] = 0;
    LeagueNeeds n = ComputeLeagueNeeds(demand, production, stock, 5);
    EXPECT_EQ(n.kinds[5], 250);
    EXPECT_EQ(n.kinds[4], 0);
    EXPECT_EQ(n.kinds[11], 0);
    EXPECT_EQ(n.kinds[8], 100);
    EXPECT_EQ(n.kinds[15], 150);
    EXPECT_EQ(n.kinds[9], 100) << "meat's need (no demand, no stock, no production)";
    EXPECT_EQ(n.trainOil, 100);
    // In winter the grain demand counts 0: any stock is then enough.
    stock[GOOD_GRAIN] = 32;
    n = ComputeLeagueNeeds(demand, production, stock, 5);
    EXPECT_EQ(n.kinds[8], 100);
    n = ComputeLeagueNeeds(demand, production, stock, 11);
    EXPECT_EQ(n.kinds[8], 0);
}

// An empty league would divide by zero: no runs, and a whole year to the next look.
TEST_F(ControlTest, BusinessPlannerRateOfAnEmptyLeague) {
    struct Case {
        int64_t population;
        uint32_t runs, interval;
    };
    const Case cases[] = {
        {0, 0, kTicksPerYear}, {12000, 7, 1121280000 / 84000 + 1}, {1, 0, 1121280000 / 7 + 1}};
    for (const Case& c : cases) {
        uint32_t runs = 99, interval = 99;
        PlannerRate(c.population, runs, interval);
        EXPECT_EQ(runs, c.runs) << c.population;
        EXPECT_EQ(interval, c.interval) << c.population;
    }
    AddTraders();
    for (CTown& town : g_Towns)
        town.m_population = 0;
    const uint16_t r = AddRecord(EREIGNIS_CT_BUSINESSES, Now());
    g_EventQueue.Dispatch(Now());
    EXPECT_EQ(Record(r).U32(kPlannerRunsAt), 0u);
    EXPECT_EQ(Record(r).U32(kPlannerIntervalAt), kTicksPerYear);
    EXPECT_EQ(Record(r).U32(kPlannerYearAt), kYear);
    EXPECT_EQ(Record(r).m_due, Now() + kTicksPerYear);
}

// The lender cursor, the band counters and a computer trader's build-skip byte move only where
// the world's decisions are drawn, as does the generator in a network game: host and client
// differ there and agree in the digest.
TEST_F(ControlTest, HostAndClientAgreeInTheDigestAfterAControlRun) {
    auto setUp = [](int32_t role) {
        ResetSimulation();
        g_GameSession.m_role = role;
        g_GameSession.m_flags = kSessionNetwork | kSessionGameRunning;
        SetDay(100);
        AddTraders();
        g_Fleet.m_bands.resize(3);
        g_World.GetTrader(1)->m_companyValue = 500000;
        const uint16_t pass = AddRecord(EREIGNIS_HANDLER, Now());
        Record(pass).SetU16(8, kComputer);
        Record(pass).SetU8(kTraderPassBuildSkipAt, 5);
        return AddRecord(EREIGNIS_CONTROL, Now());
    };
    const uint16_t host = setUp(0);
    g_EventQueue.Dispatch(Now());
    const EventRecord hostRecord = Record(host);
    uint8_t hostSkipByte = 0xFF;
    for (const EventRecord& e : g_EventQueue.m_records)
        if (e.m_type == EREIGNIS_HANDLER)
            hostSkipByte = e.U8(kTraderPassBuildSkipAt);
    const uint64_t hostDigest = HashSimulation();
    ASSERT_FALSE(Posted().empty());
    EXPECT_EQ(Posted().back().type, static_cast<uint32_t>(CMD_SYNC_ROUND))
        << "a network game checks its sync";

    ClearPosted();
    const uint16_t client = setUp(1);
    g_EventQueue.Dispatch(Now());
    EXPECT_TRUE(Posted().empty());
    EXPECT_NE(Record(client).U32(kControlLenderCursorAt), hostRecord.U32(kControlLenderCursorAt));
    EXPECT_NE(Record(client).U32(kControlBandCountersAt), hostRecord.U32(kControlBandCountersAt));
    EXPECT_EQ(Record(client).U32(kControlCycleAt), hostRecord.U32(kControlCycleAt));
    uint8_t clientSkip = 0xFF;
    for (const EventRecord& e : g_EventQueue.m_records)
        if (e.m_type == EREIGNIS_HANDLER)
            clientSkip = e.U8(kTraderPassBuildSkipAt);
    EXPECT_EQ(hostSkipByte, 0) << "the host's pass planned and cleared it";
    EXPECT_EQ(clientSkip, 5);
    EXPECT_EQ(HashSimulation(), hostDigest);

    // A change of any other field of the record shows.
    Record(client).SetU32(kControlCaptainCounterAt, 5);
    EXPECT_NE(HashSimulation(), hostDigest);
}

}  // namespace
