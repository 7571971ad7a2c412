/*
 * Replaces the session's views with recorders and builds a small fixed world, so a test can drive
 * the session and then compare plain vectors and counters. SetUp adds the traders first, then
 * resets the recorders and hands their addresses to Views(), so what they hold belongs to one run
 * of SetUp. Ships come from helpers that write the ship and trader records directly instead of
 * going through game commands. Results are read from the recorders, from the session's pending
 * turns and from the hot-seat records in the event queue.
 */
#pragma once
// A session with recording screens: the message ticker, the chart, the town view, the overview
// map, the ship list, the statistics menu and the message parchment note what the session asks
// of them. The world holds the 20 towns' own merchants and two human players with fixture names.
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "SessionFixture.h"
#include "common/GameTime.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "world/Kontor.h"

struct RecordingScreen : IGameScreenView {
    // Empty strings are kept too, so an empty line differs from no line at all.
    std::vector<std::string> lines;
    int lettersRemoved = 0;
    int seaChartControls = 0;
    void ShowMessage(const char* text) override { lines.emplace_back(text); }
    void RemoveLetterNotice() override { ++lettersRemoved; }
    void ShowSeaChart() override { ++seaChartControls; }
};

struct RecordingChart : INavMapView {
    bool exists = true;
    bool shown = false;
    std::vector<ChartPos> centred;
    int marksCleared = 0;
    std::vector<int> marked;
    bool Exists() const override { return exists; }
    bool IsShown() const override { return shown; }
    void SetShown(bool on) override { shown = on; }
    // Does not set shown, so a test can tell whether the session called SetShown itself.
    void CenterOn(int32_t x, int32_t y) override { centred.push_back({x, y}); }
    // Points no town place can be mistaken for.
    ChartPos GetTownPoint(int town) const override { return {1000 + town, 500 + town}; }
    // Empties marked as well, so the vector holds just the marks set since the last clear while
    // marksCleared keeps counting.
    void ClearKontorMarks() override {
        ++marksCleared;
        marked.clear();
    }
    void SetKontorMark(uint16_t, int town) override { marked.push_back(town); }
};

struct RecordingTownView : ILightningView {
    bool exists = true;
    // Starts shown while the chart starts hidden; a test that wants the chart in front has to flip
    // both flags.
    bool shown = true;
    std::vector<std::tuple<int, bool, bool>> maps;  // town, force, music
    int redraws = 0;
    bool Exists() const override { return exists; }
    bool IsShown() const override { return shown; }
    void SetShown(bool on) override { shown = on; }
    void ShowMap(int town, bool force, bool music) override { maps.emplace_back(town, force, music); }
    void Redraw() override { ++redraws; }
};

struct RecordingSeaMap : ISeaMapView {
    bool shown = false;
    bool IsShown() const override { return shown; }
};

struct RecordingShipList : IShipListView {
    std::vector<std::pair<uint16_t, bool>> selected;
    void SelectShip(uint16_t ship, bool convoyMember) override { selected.emplace_back(ship, convoyMember); }
};

struct RecordingStatistics : IStatisticsMenuView {
    int closed = 0;
    void Close() override { ++closed; }
};

struct RecordingParchment : IParchmentView {
    std::vector<std::string> texts;
    void Show(const ParchmentRequest& request) override { texts.emplace_back(request.text); }
};

class HotSeatTest : public SessionTest {
protected:
    // Ids follow the order of the AddTrader calls in SetUp: the town merchants take 0 to 19, so
    // the next three are 20, 21 and 22.
    static constexpr uint16_t kAnna = 20;   // human, home town 3
    static constexpr uint16_t kBruno = 21;  // human, home town 6
    static constexpr uint16_t kRival = 22;  // computer

    void SetUp() override {
        SessionTest::SetUp();
        // Far enough from zero that subtracting a day from the unsigned tick cannot wrap, and 17
        // ticks into a day so that rounding to the day has an effect.
        g_World.m_tick = 400 * kTicksPerDay + 17;
        for (int t = 0; t < kTownCount; ++t)
            ASSERT_EQ(g_World.AddTrader(static_cast<uint8_t>(t), 1, 0, 0), t);
        ASSERT_EQ(g_World.AddTrader(3, 0, 0, 0), kAnna);
        ASSERT_EQ(g_World.AddTrader(6, 0, 0, 0), kBruno);
        ASSERT_EQ(g_World.AddTrader(9, 1, 0, 0), kRival);
        Name(kAnna, "Anna", "Brandt", false);
        Name(kBruno, "Bruno", "Kessler", true);
        g_World.GetTrader(kBruno)->m_socialRank[6] = 1;
        // Some tests call TearDown and SetUp again for each case; without fresh recorders a case
        // would start with the entries of the one before.
        screen = RecordingScreen();
        chart = RecordingChart();
        town = RecordingTownView();
        seaMap = RecordingSeaMap();
        shipList = RecordingShipList();
        statistics = RecordingStatistics();
        parchment = RecordingParchment();
        Views().gameScreen = &screen;
        Views().navMap = &chart;
        Views().townView = &town;
        Views().seaMap = &seaMap;
        Views().shipList = &shipList;
        Views().statisticsMenu = &statistics;
        Views().parchment = &parchment;
    }
    void TearDown() override {
        SessionTest::TearDown();
        ResetSimulation();
    }

    static void Name(uint16_t trader, const char* first, const char* family, bool male) {
        CTrader& t = *g_World.GetTrader(trader);
        t.m_firstName = first;
        t.m_familyName = family;
        t.m_male = male ? 1 : 0;
    }

    // A ship of the trader lying in the town, with its name.
    static uint16_t ShipIn(uint16_t owner, uint8_t townIndex, const char* name,
                           uint16_t shipClass = SHIP_COG) {
        uint16_t index = kNone16;
        CShip* ship = g_Fleet.CreateShip(index, townIndex, NEW_SHIP_IN_PORT);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = static_cast<uint8_t>(owner);
        ship->m_class = static_cast<uint8_t>(shipClass);
        ship->m_destTown = townIndex;
        std::strncpy(ship->m_name, name, sizeof ship->m_name - 1);
        CTrader& t = *g_World.GetTrader(owner);
        // Puts the ship at the head of the owner's list, so the newest ship comes first.
        ship->m_nextOfOwner = t.m_firstShip;
        t.m_firstShip = index;
        return index;
    }
    // The same ship sailing (not lying in any town) for the destination.
    static uint16_t ShipAtSea(uint16_t owner, uint8_t destination, const char* name) {
        // Created as if in port, which sets the owner's list and the destination; the state and
        // the current town are then overwritten.
        const uint16_t index = ShipIn(owner, destination, name);
        CShip& ship = g_Fleet.m_ships[index];
        ship.m_state = kShipStateAtSea;
        ship.m_currentTown = kNone8;
        return index;
    }

    // Leaves nobody at the turn, so the first interruption decides who becomes the current player.
    void StartHotSeatGame() {
        Execute(GameCommand(CMD_START_HOT_SEAT));
        session->m_currentPlayer = kNoPlayer;
    }

    // The hot-seat record of the player: its due tick and last-turn tick.
    static const EventRecord* HotSeatRecord(uint16_t player) {
        // Returns the first match from the head of the queue, or null. The pointer leads into
        // m_records, so look the record up again after a Dispatch.
        for (uint16_t i : g_EventQueue.Chain(g_EventQueue.m_head)) {
            const EventRecord& r = g_EventQueue.m_records[i];
            if (r.m_type == EREIGNIS_HOTSEATSPIELER && r.U16(kHotSeatPlayerAt) == player)
                return &r;
        }
        return nullptr;
    }

    // Empty slots appear as kNone16, so a comparison checks the position of the waiting traders
    // too.
    std::vector<uint16_t> Waiting() const {
        std::vector<uint16_t> out;
        for (const PendingTurn& turn : session->m_pendingTurns)
            out.push_back(turn.trader);
        return out;
    }

    RecordingScreen screen;
    RecordingChart chart;
    RecordingTownView town;
    RecordingSeaMap seaMap;
    RecordingShipList shipList;
    RecordingStatistics statistics;
    RecordingParchment parchment;
};
