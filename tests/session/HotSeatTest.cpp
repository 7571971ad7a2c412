/*
 * Drives the session with interruptions, turn changes, timer records, chat pieces and leaving
 * players, and checks what reaches the views and the queue of pending turns. Outside hot seat
 * InterruptForEvent acts at once on speed and views; in hot seat it stops time and queues the
 * trader, and ProcessPendingTurns later hands out the turn or lets time run again. The timer tests
 * reach that same queue by dispatching hot-seat records. The last two tests do without the fixture
 * and run demo worlds frame by frame, one to compare different local players and one to watch
 * turns come round over twelve days.
 */
#include <algorithm>
#include <tuple>

#include "HotSeatFixture.h"
#include "common/GameTime.h"
#include "common/NoticeKinds.h"
#include "common/Random.h"
#include "kvdriver/DemoWorld.h"
#include "session/SessionTexts.h"

namespace {
// Modes of InterruptForEvent. 0xFF leaves speed and view as they are outside hot seat but still
// queues a turn in hot seat, while 1 has no effect there.
constexpr uint32_t kFull = 0;
constexpr uint32_t kNoticeOnly = 0xFF;
constexpr uint32_t kNotInHotSeat = 1;
using Maps = std::vector<std::tuple<int, bool, bool>>;

}  // namespace

// --- interruptions outside hot seat ---------------------------------------------------------------

TEST_F(HotSeatTest, InterruptionOutsideHotSeatShowsTheNoticeDropsTheSpeedAndMovesTheView) {
    // What the trader has in the town given by y. It helps decide whether the view opens the town
    // itself or the town's point on the chart.
    enum Presence { None, Office, ShipThere };
    struct Case {
        const char* name;
        uint32_t speed;
        uint32_t trader;
        uint32_t mode;
        // With x at 0, y is a town index; a pair such as 600, 700 is a point on the chart.
        uint32_t x, y, kind;
        Presence presence;
        bool chartShown, overviewShown;
        // expected
        uint32_t speedAfter;
        std::vector<std::string> lines;
        std::vector<ChartPos> centred;
        Maps maps;
        int seaChartControls;
    };
    // clang-format off
    const Case cases[] = {
        {"single play at normal speed: the notice only",
         kSpeedNormal, kAnna, kFull, 0, 3, kNoticeRank, None, false, false,
         kSpeedNormal, {"social ascent"}, {}, {}, 0},
        {"slow speed is not dropped either",
         kSpeedSlow, kAnna, kFull, 0, 3, kNoticeRank, None, false, false,
         kSpeedSlow, {"social ascent"}, {}, {}, 0},
        {"mode 0xFF at fast speed: the notice, no drop",
         kSpeedFast, kAnna, kNoticeOnly, 0, 3, kNoticeRank, None, false, false,
         kSpeedFast, {"social ascent"}, {}, {}, 0},
        {"fast speed, another trader",
         kSpeedFast, kBruno, kFull, 0, 6, kNoticeRank, None, false, false,
         kSpeedNormal, {"Interruption for another player."}, {}, {}, 0},
        {"kind 2 moves the view without a line",
         kSpeedFast, kAnna, kFull, 0, 7, kNoticeNormalTurn, None, false, false,
         kSpeedNormal, {}, {{1007, 507}}, {}, 1},
        {"a town where the trader is absent becomes its chart point",
         kSpeedFast, kAnna, kFull, 0, 4, kNoticeNormalTurn, None, false, false,
         kSpeedNormal, {}, {{1004, 504}}, {}, 1},
        {"an office in another town: the chart point all the same",
         kSpeedFast, kAnna, kFull, 0, 3, kNoticeNormalTurn, Office, false, false,
         kSpeedNormal, {}, {{1003, 503}}, {}, 1},
        {"an office in town 4 keeps the town",
         kSpeedFast, kAnna, kFull, 0, 4, kNoticeNormalTurn, Office, false, false,
         kSpeedNormal, {}, {}, {{4, true, false}}, 0},
        {"a ship lying in town 0 keeps the town",
         kSpeedFast, kAnna, kFull, 0, 0, kNoticeNormalTurn, ShipThere, false, false,
         kSpeedNormal, {}, {}, {{0, true, false}}, 0},
        {"an office in town 12 keeps the town",
         kSpeedFast, kAnna, kFull, 0, 12, kNoticeNormalTurn, Office, false, false,
         kSpeedNormal, {}, {}, {{12, true, false}}, 0},
        {"a kept town while the chart is shown: its chart point",
         kSpeedFast, kAnna, kFull, 0, 4, kNoticeNormalTurn, Office, true, false,
         kSpeedNormal, {}, {{1004, 504}}, {}, 1},
        {"a kept town with the overview map shown sets the chart's controls",
         kSpeedFast, kAnna, kFull, 0, 4, kNoticeNormalTurn, Office, false, true,
         kSpeedNormal, {}, {}, {{4, true, false}}, 1},
        {"a point at sea",
         kSpeedFast, kAnna, kFull, 600, 700, kNoticeNormalTurn, None, false, false,
         kSpeedNormal, {}, {{600, 700}}, {}, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new world, because an office or ship made for one row would change the
        // outcome of the next. The framework's own SetUp comes before the first pass and its
        // TearDown after the last, so the calls stay paired.
        TearDown();
        SetUp();
        session->m_currentPlayer = kAnna;
        session->m_speedMode = c.speed;
        chart.shown = c.chartShown;
        town.shown = !c.chartShown;
        seaMap.shown = c.overviewShown;
        // The last argument lets FindKontor create the office where the trader has none.
        if (c.presence == Office)
            g_World.FindKontor(kAnna, static_cast<uint16_t>(c.y), true);
        if (c.presence == ShipThere)
            ShipIn(kAnna, static_cast<uint8_t>(c.y), "Gull");

        // The last argument is the row that a notice text may name. Rank and normal-turn notices
        // name none, so the place is simply passed again.
        session->InterruptForEvent(c.trader, c.mode, c.x, c.y, c.kind, c.y);

        EXPECT_EQ(session->m_speedMode, c.speedAfter);
        EXPECT_EQ(screen.lines, c.lines);
        EXPECT_EQ(chart.centred, c.centred);
        EXPECT_EQ(town.maps, c.maps);
        EXPECT_EQ(screen.seaChartControls, c.seaChartControls);
        // This also holds for the row that begins with the chart shown, since that row expects the
        // centring at 1004, 504.
        EXPECT_EQ(chart.shown, !c.centred.empty()) << "the chart is shown exactly when it was centred";
    }
}

TEST_F(HotSeatTest, ShipKindsSelectTheShipMarkedAsConvoyMember) {
    const uint16_t single = ShipIn(kAnna, 5, "Gull");
    const uint16_t member = ShipIn(kAnna, 5, "Tern");
    // Puts the Tern in convoy 0 and leaves the Gull as created, so the two differ in the flag
    // expected with the selection: true for the Tern, false for the Gull.
    g_Fleet.m_ships[member].m_convoy = 0;
    session->m_currentPlayer = kAnna;
    const struct {
        uint32_t kind, row;
        std::vector<std::pair<uint16_t, bool>> selected;
    } cases[] = {
        {kNoticeShipArrived, single, {{single, false}}},
        {kNoticeConvoyArrived, member, {{member, true}}},
        {kNoticeRouteShipWorn, single, {{single, false}}},
        {kNoticeRank, single, {}},      // not a ship kind
        {kNoticeShipArrived, 999, {}},  // no such ship
    };
    for (const auto& c : cases) {
        shipList.selected.clear();
        // The interruption before this one dropped the speed to normal, where an interruption goes
        // no further than its notice. Fast speed has to be set again for each row.
        session->m_speedMode = kSpeedFast;
        session->InterruptForEvent(kAnna, kFull, 0, 5, c.kind, c.row);
        EXPECT_EQ(shipList.selected, c.selected) << c.kind << " " << c.row;
    }
}

// --- notice texts ---------------------------------------------------------------------------------

TEST_F(HotSeatTest, NoticeTextsNameTheirShipsTownsAndCounts) {
    const uint16_t lying = ShipIn(kAnna, 5, "Seagull");
    const uint16_t sailing = ShipAtSea(kAnna, 3, "Wanderer");
    // 23 % 20 is 3, so the kind 5 row for this ship expects Hamburg.
    g_Fleet.m_ships[sailing].m_destTown = 23;  // a destination byte beyond the towns: modulo 20
    const uint16_t snaikka = ShipIn(kAnna, 8, "Minnow", SHIP_SNAIKKA);
    const struct {
        // The kind decides how row is read: a ship index for 3, 4, 5, 8 and 30 to 33, a town for
        // 1, 13, 21, 27 and 28, a number of ships for 29. For 29 both 0 and 1 give the sentence
        // about one ship.
        uint32_t kind, row;
        // For the missing ship 999, kind 4 keeps its sentence with a gap in place of the name,
        // while kinds 3, 5 and 8 give an empty line.
        const char* text;
    } cases[] = {
        {0, 0, "A captain interrupts his trading journey."},
        {1, 14, "An auction begins in Bruges tomorrow."},
        {3, sailing, "the convoy Wanderer reaches its destination"},
        {3, lying, "the convoy Seagull docks in Gdansk"},
        {4, sailing, "the convoy Wanderer returns from an expedition"},
        {4, 999, "the convoy  returns from an expedition"},
        {5, lying, "The cog Seagull docks in Gdansk"},
        {5, snaikka, "The snaikka Minnow docks in Stockholm"},
        {5, sailing, "The cog Wanderer docks in Hamburg"},
        {6, 0, "a ship was completed"},
        {7, 0, "the repair of a ship was completed"},
        {8, lying, "the Seagull reaches its destination"},
        {9, 0, "today's your birthday"},
        {10, 0, "the extension of a ship was completed"},
        {11, 0, "a ship is being attacked"},
        {12, 0, "the given play time ran out"},
        {13, 19, "Hanse convention in Edinburgh"},
        {14, 0, "a ship attacks"},
        {16, 0, "social ascent"},
        {18, 0, "incoming message"},
        {21, 11, "in Malmo goods were seized"},
        {22, 0xFFFD, "your ship cog has been sunk"},
        {25, 0, "Famine has broken out in your hometown."},
        {27, 16, "You are being accused of crime in Cologne."},
        {28, 17, "In the city of Thorn, there is verdict against you."},
        {29, 0, "On an expedition one of your ships has sunk."},
        {29, 1, "On an expedition one of your ships has sunk."},
        {29, 5, "On an expedition 5 of your ships have sunk."},
        {30, lying, "Automatic trade: The convoy leader Seagull cannot continue with the automatic trade"},
        {31, lying, "Automatic trade: Seagull is in too bad a condition"},
        {32, lying, "Automatic trade: Seagull can no longer sail to any destination"},
        {33, lying, "Automatic trade: Convoy Seagull can no longer sail to any destination"},
        // Rows that name nothing give an empty line; no table is read with them.
        {30, 999, ""},
        {31, 0xFFFF, ""},
        {32, 999, ""},
        {33, 999, ""},
        {1, 20, ""},
        {13, 255, ""},
        {3, 999, ""},
        {5, 999, ""},
        {8, 999, ""},
        {34, 0, ""},
        {0xFFFFFFFF, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EventNoticeText(c.kind, c.row), c.text) << "kind " << c.kind << " row " << c.row;
}

TEST_F(HotSeatTest, KindsWithoutATextShowNoLine) {
    // Silent kinds add no entry to the ticker, which is different from adding an empty one. Kind 2
    // is the normal turn, the kind the daily timer queues.
    for (uint32_t kind : {2u, 15u, 17u, 19u, 20u, 23u, 24u, 26u})
        session->ShowEventNotice(kind, 0);
    EXPECT_TRUE(screen.lines.empty());
    session->ShowEventNotice(40, 0);
    EXPECT_EQ(screen.lines, std::vector<std::string>{""}) << "an unknown kind is an empty line";
}

TEST_F(HotSeatTest, CustomNamesOfFullLengthFitTheTexts) {
    // Two names of 23 characters and the space between them make 47 characters. The expected texts
    // are built from the same strings, so losing a single character fails the test.
    const std::string first(23, 'F'), family(23, 'G');
    Name(kAnna, first.c_str(), family.c_str(), false);
    EXPECT_EQ(NextPlayerText(kAnna), "\\c\\f0_\nnext player\n\n\\f1_The inexperienced shopkeeper " + first +
                                         " " + family + " from Hamburg is next.");
    EXPECT_EQ(ChatLinePrefix(kAnna), "<" + first + " " + family + ">: ");
    // kRival + 1 is 23, the first id past the 23 traders of the fixture, so it checks the bound
    // itself; the two large values lie far beyond it.
    for (uint32_t nobody : {uint32_t{kRival + 1}, 0xFFFFu, 0xFFFFFFFFu}) {
        EXPECT_EQ(NextPlayerText(nobody), "");
        EXPECT_EQ(PlayerLeftText(nobody), "");
        EXPECT_EQ(ChatLinePrefix(nobody), "");
    }
}

// --- hot seat ---------------------------------------------------------------------------------------

TEST_F(HotSeatTest, TwoPlayersHitInOneStepTakeTheirTurnsInOrder) {
    StartHotSeatGame();
    ASSERT_EQ(session->m_running, 1u);
    ASSERT_EQ(session->m_speedMode, kSpeedFast);
    // Bruno is hit first although Anna has the lower id, so the order checked below is the order
    // of arrival and not that of the ids.
    session->InterruptForEvent(kBruno, kFull, 0, 6, kNoticeRank, 6);
    // Mode 0xFF queues a turn here just as mode 0 does. Time already stands and Bruno is the
    // current player, and her interruption must not replace him.
    session->InterruptForEvent(kAnna, kNoticeOnly, 0, 3, kNoticeDistraint, 3);
    EXPECT_EQ(session->m_running, 0u);
    EXPECT_EQ(session->m_speedMode, kSpeedNormal);
    EXPECT_EQ(session->m_currentPlayer, kBruno) << "the first trader hit while time ran";
    EXPECT_EQ(Waiting(),
              (std::vector<uint16_t>{kBruno, kAnna, kNone16, kNone16, kNone16, kNone16, kNone16, kNone16}));
    EXPECT_TRUE(screen.lines.empty()) << "no notice before the turn";

    // After the time step: the first waiting player gets the turn.
    session->m_currentPlayer = kNoPlayer;
    // The player was cleared beforehand because a call made with a current player counts as the
    // end of that player's turn and stamps his timer record. Bruno has not had his turn yet.
    session->ProcessPendingTurns();
    EXPECT_EQ(session->m_currentPlayer, kBruno);
    EXPECT_EQ(session->m_running, 0u);
    EXPECT_EQ(parchment.texts,
              std::vector<std::string>{
                  "\\c\\f0_\nnext player\n\n\\f1_The inexperienced trader Bruno Kessler from Rostock "
                  "is next."});
    // The notice was stored with the pending turn and reaches the ticker only now, when its player
    // is at the screen.
    EXPECT_EQ(screen.lines, std::vector<std::string>{"social ascent"});

    // Bruno is done: Anna's turn.
    session->ProcessPendingTurns();
    EXPECT_EQ(session->m_currentPlayer, kAnna);
    ASSERT_EQ(parchment.texts.size(), 2u);
    EXPECT_EQ(parchment.texts[1],
              "\\c\\f0_\nnext player\n\n\\f1_The inexperienced shopkeeper Anna Brandt from Hamburg is next.");
    EXPECT_EQ(screen.lines.back(), "in Hamburg goods were seized");
    // An entry leaves the queue when its turn is handed out, not when the turn ends: Anna is still
    // playing and slot 0 is already empty.
    EXPECT_EQ(Waiting()[0], kNone16);

    // Anna is done and nobody waits: time runs again at fast speed.
    session->ProcessPendingTurns();
    EXPECT_EQ(Waiting(), std::vector<uint16_t>(8, kNone16));
    EXPECT_EQ(session->m_running, 1u);
    EXPECT_EQ(session->m_speedMode, kSpeedFast);
    EXPECT_EQ(parchment.texts.size(), 2u);
}

TEST_F(HotSeatTest, HotSeatQueueRules) {
    StartHotSeatGame();
    // A player who waits already adds nothing; the first interruption's notice stays.
    session->InterruptForEvent(kAnna, kFull, 0, 3, kNoticeRank, 3);
    session->InterruptForEvent(kAnna, kFull, 0, 3, kNoticeFamine, 3);
    EXPECT_EQ(Waiting()[0], kAnna);
    EXPECT_EQ(Waiting()[1], kNone16);
    EXPECT_EQ(session->m_pendingTurns[0].noticeKind, kNoticeRank);

    // Mode 1 never interrupts a hot-seat game.
    StartHotSeatGame();
    // Anna's entry is removed by hand, so the check for eight empty slots does not depend on what
    // a restart does with the queue.
    session->m_pendingTurns[0] = PendingTurn();
    session->InterruptForEvent(kBruno, kNotInHotSeat, 0, 6, kNoticeRank, 6);
    EXPECT_EQ(session->m_running, 1u);
    EXPECT_EQ(Waiting(), std::vector<uint16_t>(8, kNone16));

    // With all eight slots taken a ninth interruption is dropped.
    for (uint16_t t = 0; t < 9; ++t)
        session->InterruptForEvent(t, kFull, 0, 0, kNoticeRank, 0);
    // Ids 0 to 8 are town merchants, so queueing does not ask for a human. Id 8 finds no free slot
    // and is dropped; it does not push out an older entry.
    EXPECT_EQ(Waiting(), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(HotSeatTest, AComputerTraderInHotSeatStopsTimeButTakesNoTurn) {
    // Whether a trader is human matters only when turns are handed out. The rival takes a slot and
    // stops time like a player; ProcessPendingTurns then discards the entry and, with nobody else
    // waiting, sets time running at fast speed.
    StartHotSeatGame();
    session->InterruptForEvent(kRival, kFull, 0, 9, kNoticeRank, 9);
    EXPECT_EQ(session->m_running, 0u);
    EXPECT_EQ(Waiting()[0], kRival);
    session->m_currentPlayer = kNoPlayer;
    session->ProcessPendingTurns();
    EXPECT_EQ(Waiting()[0], kNone16);
    EXPECT_EQ(session->m_running, 1u);
    EXPECT_EQ(session->m_speedMode, kSpeedFast);
    EXPECT_TRUE(parchment.texts.empty());
}

TEST_F(HotSeatTest, AShipAboveIndex255IsNamedAndSelectedRight) {
    // Fills ship indices 0 to 299, so the next ship gets 300. Cut to eight bits, 300 would become
    // 300 - 256 = 44, and that ship is named Decoy so that a narrowed index shows up in the text.
    for (int i = 0; i < 300; ++i)
        ShipIn(kBruno, 1, i == 44 ? "Decoy" : "Filler");
    const uint16_t far = ShipIn(kAnna, 5, "Longboat");
    ASSERT_EQ(far, 300);
    StartHotSeatGame();
    // The ship index waits in the pending turn until the turn is handed out. Both the notice and
    // the selection depend on the slot keeping its full value.
    session->InterruptForEvent(kAnna, kFull, 0, 5, kNoticeShipArrived, far);
    session->m_currentPlayer = kNoPlayer;
    session->ProcessPendingTurns();
    EXPECT_EQ(screen.lines, std::vector<std::string>{"The cog Longboat docks in Gdansk"});
    EXPECT_EQ(shipList.selected, (std::vector<std::pair<uint16_t, bool>>{{far, false}}));
}

TEST_F(HotSeatTest, PassingTheTurnResetsTheScreenForTheNewPlayer) {
    g_World.FindKontor(kAnna, 2, true);
    g_World.FindKontor(kAnna, 8, true);
    g_World.FindKontor(kBruno, 11, true);
    // Drops marks that creating the offices may have set, so what follows comes from passing the
    // turn.
    chart.marked.clear();
    session->m_currentPlayer = kBruno;

    // x 0 with y 3 is Anna's home town, so the view goes to the town map, with force on and music
    // off, and the chart is not centred.
    session->PassTurnToPlayer(kAnna, 0, 3);
    EXPECT_EQ(session->m_currentPlayer, kAnna);
    EXPECT_EQ(session->m_running, 0u);
    // A pass with the views present removes five letter notices: 5 after this one and 10 after the
    // next.
    EXPECT_EQ(screen.lettersRemoved, 5);
    EXPECT_EQ(chart.marksCleared, 1);
    // Sorted because the order in which offices are marked is not what is checked. Bruno's office
    // in town 11 must be absent.
    std::sort(chart.marked.begin(), chart.marked.end());
    EXPECT_EQ(chart.marked, (std::vector<int>{2, 8}));
    EXPECT_EQ(town.maps, (Maps{{3, true, false}}));
    EXPECT_EQ(town.redraws, 1);
    EXPECT_EQ(statistics.closed, 1);
    EXPECT_TRUE(chart.centred.empty());
    EXPECT_EQ(parchment.texts, std::vector<std::string>{"\\c\\f0_\nnext player\n\n\\f1_The inexperienced "
                                                        "shopkeeper Anna Brandt from Hamburg is next."});

    // A chart place shows the chart and leaves the statistics menu alone.
    session->PassTurnToPlayer(kBruno, 600, 700);
    EXPECT_TRUE(chart.shown);
    EXPECT_FALSE(town.shown);
    EXPECT_EQ(chart.centred, (std::vector<ChartPos>{{600, 700}}));
    EXPECT_EQ(statistics.closed, 1);
    EXPECT_EQ(chart.marked, std::vector<int>{11});

    // Without the chart and the town view the ticker and the marks stay as they are.
    chart.exists = false;
    // Only the chart is missing here; the town view still exists. One absent view is enough to
    // skip the step, so the counts stay at 10 and 2.
    session->PassTurnToPlayer(kAnna, 0, 3);
    EXPECT_EQ(screen.lettersRemoved, 10);
    EXPECT_EQ(chart.marksCleared, 2);
}

// --- the hot-seat record ------------------------------------------------------------------------------

TEST_F(HotSeatTest, StartingHotSeatReplacesTheRecordsByOnePerHuman) {
    // A leftover record of a computer trader. Starting hot seat has to remove hot-seat records
    // already in the queue, not just add new ones beside them.
    EventRecord* stale = g_EventQueue.Schedule(5);
    stale->m_type = EREIGNIS_HOTSEATSPIELER;
    stale->SetU16(kHotSeatPlayerAt, kRival);
    const uint32_t now = g_World.GetTick();
    session->StartHotSeat();
    EXPECT_EQ(HotSeatRecord(kRival), nullptr);
    for (uint16_t player : {kAnna, kBruno}) {
        const EventRecord* r = HotSeatRecord(player);
        ASSERT_NE(r, nullptr) << player;
        // Due ticks are spread by player id: Anna is due at now + 20 and Bruno at now + 21, so
        // they do not fall on the same tick.
        EXPECT_EQ(r->m_due, now + player);
        // Zero stands for no turn so far. Since the clock is hundreds of days on, the player
        // counts as overdue when the record first comes due.
        EXPECT_EQ(r->U32(kHotSeatLastTurnAt), 0u);
    }
}

TEST_F(HotSeatTest, HotSeatRecordCallsAPlayerAboutOnceADay) {
    // Integer division rounds down to the start of the day: with 256 ticks to a day, tick 102417
    // becomes 400 * 256 = 102400.
    const uint32_t day = g_World.GetTick() / kTicksPerDay * kTicksPerDay;
    struct Case {
        const char* name;
        uint32_t due;
        uint32_t last;
        // The last turn must lie more than a day back: 257 ticks lead to a call, exactly 256 do
        // not.
        bool called;
        // The next due tick is a day after the last turn, plus 0 to 15 drawn ticks; a call counts
        // as a turn taken now. A call at day + 10 gives day + 266 to day + 281. A last turn at day
        // - 190 gives day + 66 to day + 81.
        uint32_t dueLow, dueHigh;  // the record's next due tick lies in [low, high]
        // Late in the day nothing is drawn, so day + 250 leads to exactly day + 506. An extra or
        // missing draw would shift the random numbers that the rest of the simulation gets.
        bool draws;
    };
    const Case cases[] = {
        {"no turn for more than a day: called", day + 10, day + 10 - 257, true, day + 266, day + 281, true},
        {"late in the day: a day exactly", day + 250, 0, true, day + 506, day + 506, false},
        {"a turn less than a day before: not called", day + 10, day + 10 - 200, false, day + 66, day + 81,
         true},
        {"a turn exactly a day before: not called", day + 10, day + 10 - 256, false, day + 10, day + 25,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartHotSeatGame();
        // Removes the records that starting hot seat has just made for both humans, so the single
        // record with this row's ticks is the one under test.
        g_EventQueue.RemoveByType(EREIGNIS_HOTSEATSPIELER);
        EventRecord* r = g_EventQueue.Schedule(c.due);
        r->m_type = EREIGNIS_HOTSEATSPIELER;
        r->SetU32(kHotSeatLastTurnAt, c.last);
        r->SetU16(kHotSeatPlayerAt, kAnna);
        // Seeded right before the dispatch, so that a state other than 77 afterwards means the
        // handler drew a number.
        g_SimRandom.Seed(77);
        g_World.m_tick = c.due;
        g_EventQueue.Dispatch(c.due);

        // Looked up anew because the dispatch may have put the player's entry into another record
        // than r.
        const EventRecord* after = HotSeatRecord(kAnna);
        ASSERT_NE(after, nullptr);
        EXPECT_GE(after->m_due, c.dueLow);
        EXPECT_LE(after->m_due, c.dueHigh);
        EXPECT_EQ(g_SimRandom.State() != 77u, c.draws) << "draws from the simulation's generator";
        if (c.called) {
            EXPECT_EQ(after->U32(kHotSeatLastTurnAt), c.due);
            EXPECT_EQ(Waiting()[0], kAnna);
            EXPECT_EQ(session->m_pendingTurns[0].placeY, 3) << "the home town";
            EXPECT_EQ(session->m_pendingTurns[0].noticeKind, kNoticeNormalTurn);
        } else {
            EXPECT_EQ(Waiting()[0], kNone16);
            EXPECT_EQ(session->m_running, 1u);
        }
    }
}

TEST_F(HotSeatTest, ATurnTakenResetsThePlayersTimer) {
    StartHotSeatGame();
    // Anna's record is due 20 ticks after the start, so due - 30 sets the clock back by 10 ticks.
    // What counts here is its distance from the due tick.
    const uint32_t due = HotSeatRecord(kAnna)->m_due;
    // Anna's turn ends shortly before her record is due: she is not called again.
    g_World.m_tick = due - 30;
    session->m_currentPlayer = kAnna;
    // Nobody waits, so this call only ends Anna's turn: the present tick goes into her record, and
    // Bruno's record is left alone.
    session->ProcessPendingTurns();
    EXPECT_EQ(HotSeatRecord(kAnna)->U32(kHotSeatLastTurnAt), due - 30);
    EXPECT_EQ(HotSeatRecord(kBruno)->U32(kHotSeatLastTurnAt), 0u);
    // Bruno's record is due one tick after Anna's, so both are handled in this dispatch. Anna's
    // last turn is 31 ticks old and her record moves on to at least due - 30 + 256 = due + 226;
    // Bruno's last turn is still 0, so he is called.
    g_World.m_tick = due + 1;
    g_EventQueue.Dispatch(due + 1);
    EXPECT_EQ(Waiting()[0], kBruno) << "Bruno, without a turn so far, is called";
    EXPECT_EQ(Waiting()[1], kNone16);
    EXPECT_GE(HotSeatRecord(kAnna)->m_due, due - 30 + kTicksPerDay);
}

TEST_F(HotSeatTest, HotSeatRecordsOfNobodyOrAfterHotSeatAreFreed) {
    StartHotSeatGame();
    g_EventQueue.RemoveByType(EREIGNIS_HOTSEATSPIELER);
    const uint32_t now = g_World.GetTick();
    // A computer trader, an id past the last trader and no trader at all. Their records must be
    // freed when they come due; a record put back in the queue would return for a player who can
    // never take a turn.
    for (uint16_t player : {uint16_t{kRival}, uint16_t{kRival + 1}, kNone16}) {
        EventRecord* r = g_EventQueue.Schedule(now);
        r->m_type = EREIGNIS_HOTSEATSPIELER;
        r->SetU16(kHotSeatPlayerAt, player);
    }
    g_EventQueue.Dispatch(now);
    EXPECT_EQ(HotSeatRecord(kRival), nullptr);
    EXPECT_EQ(HotSeatRecord(kRival + 1), nullptr);
    EXPECT_EQ(HotSeatRecord(kNone16), nullptr);

    // A human's record lives only while the game is in hot seat.
    session->StartHotSeat();
    // Clearing the flag leaves the records in the queue, and each is freed when it comes due. At
    // now + 20 that is Anna's alone, since Bruno's is due at now + 21.
    session->m_flags &= ~kSessionHotSeat;
    g_World.m_tick = now + kAnna;
    g_EventQueue.Dispatch(now + kAnna);
    EXPECT_EQ(HotSeatRecord(kAnna), nullptr);
    EXPECT_NE(HotSeatRecord(kBruno), nullptr) << "not due yet";
}

// --- chat lines and players who leave -----------------------------------------------------------------

namespace {
// A chat piece: sender slot and trader in bytes 4 and 5, up to 14 characters in bytes 6..19.
GameCommand ChatPiece(uint32_t slot, uint32_t trader, const std::string& text) {
    // Index 0 here is byte 4 of the command, so the text starts at index 2. Bytes not filled stay
    // zero and end a short text; characters after the fourteenth are left out.
    uint8_t bytes[16] = {static_cast<uint8_t>(slot), static_cast<uint8_t>(trader)};
    for (size_t i = 0; i < text.size() && i < 14; ++i)
        bytes[2 + i] = static_cast<uint8_t>(text[i]);
    uint32_t words[4] = {};
    // Packs the bytes with the lowest first. For slot 2, trader 20 and the text "all", the bytes
    // 02 14 61 6C give words[0] = 0x6C611402, and the last letter makes words[1] = 0x6C.
    for (int i = 0; i < 16; ++i)
        words[i / 4] |= static_cast<uint32_t>(bytes[i]) << (8 * (i % 4));
    return GameCommand(CMD_CHAT_TEXT, words[0], words[1], words[2], words[3]);
}
}  // namespace

TEST_F(HotSeatTest, ChatLinesArriveInPiecesOfFourteen) {
    // A piece of 14 characters waits for the next.
    Execute(ChatPiece(2, kAnna, "Fair winds to "));
    // With its trailing space the text fills all 14 characters, so it has no zero to mark the end.
    // The session holds it in the sender's slot until a shorter piece arrives.
    EXPECT_TRUE(screen.lines.empty());
    Execute(ChatPiece(2, kAnna, "all"));
    EXPECT_EQ(screen.lines, std::vector<std::string>{"<Anna Brandt>: Fair winds to all"});
    EXPECT_TRUE(session->m_chatLines[2].empty());

    // 28 characters come as two pieces; the line shows when a piece starting with a zero follows.
    screen.lines.clear();
    Execute(ChatPiece(5, kBruno, "Herring prices"));
    Execute(ChatPiece(5, kBruno, " fall in Riga."));
    EXPECT_TRUE(screen.lines.empty());
    // An empty text gives a piece of zeros. Without it a line whose length is a multiple of 14
    // would stay in the slot and never be shown.
    Execute(ChatPiece(5, kBruno, ""));
    EXPECT_EQ(screen.lines, std::vector<std::string>{"<Bruno Kessler>: Herring prices fall in Riga."});

    // A slot above 7 does nothing; an invalid trader gives no name.
    screen.lines.clear();
    Execute(ChatPiece(8, kAnna, "lost"));
    Execute(ChatPiece(255, kAnna, "lost"));
    // Trader 250 does not exist, so the prefix is empty and the text stands alone, without
    // brackets.
    Execute(ChatPiece(1, 250, "anonymous"));
    EXPECT_EQ(screen.lines, std::vector<std::string>{"anonymous"});
}

TEST_F(HotSeatTest, AnEndlessChatStreamStopsAtTheCap) {
    const std::string piece(14, 'x');
    // Sends 14000 characters with no end mark. The slot must stop growing at kChatLineMax, and a
    // full slot must not show the line by itself.
    for (int i = 0; i < 1000; ++i)
        Execute(ChatPiece(3, kAnna, piece));
    EXPECT_EQ(session->m_chatLines[3].size(), kChatLineMax);
    EXPECT_TRUE(screen.lines.empty());
    Execute(ChatPiece(3, kAnna, ""));
    ASSERT_EQ(screen.lines.size(), 1u);
    // The cap includes the prefix: "<Anna Brandt>: " has 15 characters, which leaves kChatLineMax
    // - 15 for the text.
    EXPECT_EQ(screen.lines[0], "<Anna Brandt>: " + std::string(kChatLineMax - 15, 'x'));
    // The next line starts afresh.
    Execute(ChatPiece(3, kAnna, "ok"));
    EXPECT_EQ(screen.lines.back(), "<Anna Brandt>: ok");
}

TEST_F(HotSeatTest, APlayerWhoLeavesGoesToTheComputer) {
    const struct {
        // Slot 0 is the server's, so leaving from it adds a second line about the end of the game.
        // The slot decides this, not the trader.
        uint32_t slot;
        uint16_t trader;
        std::vector<std::string> lines;
    } cases[] = {
        {3, kBruno, {"trader Bruno Kessler from Rostock has left the game."}},
        {0,
         kAnna,
         {"shopkeeper Anna Brandt from Hamburg has left the game.",
          "The server (Anna Brandt) has ended the game."}},
    };
    for (const auto& c : cases) {
        screen.lines.clear();
        session->ShowPlayerLeft(c.slot, c.trader);
        // The low bit marks a computer trader; the human players of these tests have it clear.
        EXPECT_EQ(g_World.GetTrader(c.trader)->m_flags, 0x8001);
        EXPECT_EQ(screen.lines, c.lines);
    }
    screen.lines.clear();
    // With no such trader even the server's line is left out, although the slot is 0.
    session->ShowPlayerLeft(0, kRival + 1);
    EXPECT_TRUE(screen.lines.empty());
}

// --- lockstep ---------------------------------------------------------------------------------------

namespace {
// What is left of a run. The digest and the speed must agree whoever the local player is; the
// count of lines belongs to one screen and may differ.
struct StreamEnd {
    uint64_t digest;
    uint32_t speed;
    size_t interruptionsForOthers;
};

// One command stream of a single-player world at fast speed: a few days as the new game has it,
// then every competitor played by a human, whose ships' arrivals interrupt. The stream sets fast
// speed again every 100 frames. Only the local player differs between runs.
StreamEnd RunStream(uint32_t localPlayer) {
    // The same arguments in each run, so the runs start from the same world and a different digest
    // can only come from the local player.
    SetUpDemoWorld(7, 1300);
    // The computer traders' feast is a host's decision that names the host's player; it reaches
    // the others as a command. Kept out here, where only the local player differs.
    g_World.m_feastDueTick = 0xFFFFFFFFu;
    // No pirates: a battle of a human trader waits for his decision from his own machine, and the
    // humans of this stream are played by no machine, so their battles would hold the world at
    // slow speed for good.
    g_Fleet.ReleasePirateBands();
    CGameSession& session = g_GameSession;
    session.m_currentPlayer = localPlayer;
    session.m_flags = kSessionSinglePlayer | kSessionGameRunning;
    RecordingScreen screen;
    Views().gameScreen = &screen;
    const GameCommand fast(CMD_SET_SPEED, 0xFFFFFFFF, 0xFFFFFFFF, kSpeedFast, 0xFFFFFFFF);
    for (uint32_t frame = 0; frame < 4000; ++frame) {
        // An interruption drops the speed to normal, and at normal speed a further one would have
        // nothing to drop. Posting fast speed again lets interruptions take effect throughout the
        // run.
        if (frame % 100 == 0) {
            EXPECT_TRUE(session.PostCommand(fast));
        }
        // Written straight into the traders, but at the same frame in each run, so the runs stay
        // comparable. Flags of 0 make every trader after the town merchants human.
        if (frame == 1000)
            for (uint16_t t = kTownCount; t < g_World.GetTraderCount(); ++t)
                g_World.GetTrader(t)->m_flags = 0;
        // A fixed step of the test clock, so the number of frames and not real time decides how
        // far the world gets.
        FrameClock::Advance(20);
        session.RunCommands();
    }
    StreamEnd end{HashSimulation(), session.m_speedMode, 0};
    for (const std::string& line : screen.lines)
        end.interruptionsForOthers += line == "Interruption for another player.";
    // The screen is a local variable; the views must let go of its address before the function
    // returns.
    ResetViews();
    return end;
}
}  // namespace

TEST(HotSeatLockstep, InterruptionsChangeTheSpeedAlikeWhoeverTheLocalPlayerIs) {
    const StreamEnd nobody = RunStream(kNoPlayer);
    const StreamEnd first = RunStream(kTownCount);
    const StreamEnd second = RunStream(kTownCount + 1);
    ASSERT_GT(nobody.interruptionsForOthers, 0u) << "the stream must interrupt at fast speed";
    // A local player gets his own notice where the other runs show the line for another player, so
    // the count falls. This shows that the screens differed while the world stayed the same.
    EXPECT_LT(first.interruptionsForOthers, nobody.interruptionsForOthers);
    EXPECT_EQ(first.digest, nobody.digest);
    EXPECT_EQ(second.digest, nobody.digest);
    EXPECT_EQ(first.speed, nobody.speed);
    EXPECT_EQ(second.speed, nobody.speed);
    ResetSimulation();
}

// --- a hot-seat game running ----------------------------------------------------------------------

namespace {
// The turns a hot-seat game hands out: the player and the tick of each.
struct TurnLog : IParchmentView {
    std::vector<std::pair<uint32_t, uint32_t>> turns;
    // Reads the current player during the call, which relies on the session setting
    // m_currentPlayer before it shows the parchment.
    void Show(const ParchmentRequest&) override {
        turns.emplace_back(g_GameSession.m_currentPlayer, g_World.GetTick());
    }
};
}  // namespace

TEST(HotSeatGame, EveryPlayerHasTheTurnAboutOnceADayWhileTimeStandsForTheTurn) {
    SetUpDemoWorld(7, 1300);
    // Three of the competitors are played at this machine.
    const uint32_t players[] = {kTownCount, kTownCount + 1, kTownCount + 2};
    for (uint32_t p : players)
        g_World.GetTrader(static_cast<uint16_t>(p))->m_flags = 0;
    // The remaining competitors are set to computer play, so turns can go only to the three
    // players above.
    for (uint16_t t = kTownCount + 3; t < g_World.GetTraderCount(); ++t)
        g_World.GetTrader(t)->m_flags = 1;
    TurnLog log;
    Views().parchment = &log;
    CGameSession& session = g_GameSession;
    ASSERT_TRUE(session.PostCommand(GameCommand(CMD_START_HOT_SEAT)));
    const uint32_t start = g_World.GetTick();
    constexpr uint32_t kDays = 12;
    uint32_t turnFrames = 0;
    uint32_t tickAtTurn = 0;
    // The frame limit ends the loop if time stops for good; the check of the tick after the loop
    // then fails instead of the test hanging. Twelve days are 12 * 256 = 3072 ticks.
    for (uint32_t frame = 0; frame < 20000 && g_World.GetTick() < start + kDays * kTicksPerDay; ++frame) {
        const size_t before = log.turns.size();
        FrameClock::Advance(20);
        session.RunCommands();
        // Noted after RunCommands, because the clock may advance within the same frame before the
        // turn is handed out.
        if (log.turns.size() != before)
            tickAtTurn = g_World.GetTick();
        if (!session.m_running) {
            ASSERT_LT(session.m_currentPlayer, g_World.GetTraderCount()) << "time stands only for a turn";
            ASSERT_EQ(g_World.GetTick(), tickAtTurn) << "time stands while a player has the turn";
            // A turn is played as five frames with time standing. ProcessPendingTurns then ends it
            // and either gives the turn to the next waiting player at the same tick or starts time
            // again.
            if (++turnFrames == 5) {
                turnFrames = 0;
                session.ProcessPendingTurns();
                // A turn handed out by the call above is in the log before the next frame takes
                // its size, so the comparison at the top of the loop would miss it. The tick is
                // noted here for that case.
                tickAtTurn = g_World.GetTick();
            }
        }
    }
    ASSERT_GE(g_World.GetTick(), start + kDays * kTicksPerDay) << "time runs again when nobody waits";
    for (uint32_t p : players) {
        std::vector<uint32_t> ticks;
        for (const auto& [player, tick] : log.turns)
            if (player == p)
                ticks.push_back(tick);
        // One turn fewer than the days, because the gaps can be longer than a day. Even at the 256
        // + 32 = 288 ticks allowed below, ten gaps take 2880 ticks, which leaves room for eleven
        // turns within 3072.
        ASSERT_GE(ticks.size(), kDays - 1) << "player " << p;
        // A day apart, each call up to 15 ticks late.
        for (size_t i = 1; i < ticks.size(); ++i)
            EXPECT_LE(ticks[i] - ticks[i - 1], kTicksPerDay + 32) << "player " << p << " turn " << i;
    }
    for (const auto& [player, tick] : log.turns)
        EXPECT_TRUE(player == players[0] || player == players[1] || player == players[2]) << player;
    // Releases the address of the local log before the test returns.
    ResetViews();
    ResetSimulation();
}
