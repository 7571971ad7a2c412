// The sea chart's hand: orders and the questions before them, waypoints, the course drag, the
// band and clicks on ships, read from the commands the chart posts. The chart covers the whole
// background (no scrolling needed); the navigation grid is open water but for one land block.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../HeadlessGraphics.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenList.h"
#include "NavDataWriter.h"
#include "buildings/TownInfoDialog.h"
#include "common/CommandTypes.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/SeaRouter.h"
#include "gamescreen/ChartTables.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SideMenuShip.h"
#include "platform/WindowMessages.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/World.h"
#include "world/WorldDate.h"

namespace {

// Tick 102417 is 17 ticks into day 400, at 256 ticks a day. The low byte is deliberately not zero,
// so a result counted from the day's first tick differs from one counted from now.
constexpr uint32_t kToday = 256 * 400 + 17;
// The town parameter of an order to a free point. The point itself then travels in the two
// parameters after it.
constexpr uint32_t kAnyTown = 255;

// The land block in map pixels: every point with 480 <= x <= 560 and 330 <= y <= 420 is land
// (cell corners rounded inward).
constexpr int32_t kLandLeft = 480, kLandTop = 330, kLandRight = 560, kLandBottom = 420;

// A town's button centre, a point FindTownAtPoint gives the town for.
ChartPoint TownClick(int town) {
    const ChartPoint b = TownButtonPos(town);
    // The sums are of type int, and braces refuse to narrow them to 16 bits without the casts.
    return {static_cast<int16_t>(b.x + 13), static_cast<int16_t>(b.y + 13)};
}

// The command parameter of a signed value.
uint32_t P(int32_t v) { return static_cast<uint32_t>(v); }

// The chart with its scroll position set by the test.
class ScrolledChart : public CNavMap {
public:
    // Writes the scroll fields directly, so the mapping from map to screen is known exactly and
    // does not depend on earlier scrolling.
    void ScrollTo(int32_t x, int32_t y) {
        m_scrollX = x;
        m_scrollY = y;
    }
    // Puts a battle on the chart without running one. The record takes the position first and the
    // id last, unlike the parameters.
    void PlaceBattleMarker(int id, int32_t x, int32_t y) { m_battleMarkers.push_back({x, y, id}); }
    // A new frame: no tooltip shown in it yet.
    void NewFrame() { m_tooltipShown = false; }
};

// The common ground of the order tests: a world with two traders, a small navigation grid, the
// ship menu and the chart, all reached through globals. A test selects ships in the menu, clicks
// or calls the chart, then reads the journal of posted commands and the chart's open questions.
// Nothing runs the commands, so ships stay where the test put them.
class NavMapOrdersTest : public ::testing::Test {
protected:
    // The order matters: the simulation is emptied before the traders are added, the session is
    // linked before its current player is set, and the menu exists before the chart that works on
    // its selection.
    void SetUp() override {
        ASSERT_TRUE(m_graphics.Start(KV_GAME_DIR "/libpixmoor.so", "chart orders test"));
        ResetSimulation();
        g_World.m_tick = kToday;
        // The return value is the trader's index, kept because ships name their owner by it. The
        // second trader stands for another player.
        m_player = g_World.AddTrader(0, 0, 0, 0);
        m_rival = g_World.AddTrader(3, 0, 0, 0);
        // The program's session is the one the world reads (another test may have linked its own).
        LinkSession(&g_GameSession, &g_GameSession);
        g_GameSession.m_currentPlayer = m_player;

        // Open water with one land block; cells are 3.5375 x 3.5254 map pixels from 68.
        const int32_t c0 = (kLandLeft - 68) * 10000 / 35375 + 1, c1 = (kLandRight - 68) * 10000 / 35375;
        // Left edge 480 gives (480 - 68) * 10000 / 35375 = 116, plus 1 is column 117, and right
        // edge 560 gives 139. In the same way the rows are 75 and 99.
        const int32_t r0 = (kLandTop - 68) * 10000 / 35254 + 1, r1 = (kLandBottom - 68) * 10000 / 35254;
        // The rectangle is widened by one cell on each side, to 116, 74, 140, 100. Without that
        // the edge pixels would be open water: x = 480 falls in column 116, not in 117.
        NavDataSet set = MakeNavGrid(680, 500, {{c0 - 1, r0 - 1, c1 + 1, r1 + 1}});
        set.navPoints = {{10, 10}, {600, 450}};
        std::string error;
        // A failed load ends SetUp here and the test body is skipped, but TearDown still runs. It
        // must therefore cope with a menu and a chart that were never made.
        ASSERT_TRUE(LoadNavSetIntoRouter(set, g_SeaRouter, &error)) << error;

        m_menu = std::make_unique<CSideMenu_Ship>();
        // Chart and tests meet in this global: Select() writes the selection through it and the
        // chart's orders follow that selection.
        g_ShipMenu = m_menu.get();
        m_chart = std::make_unique<ScrolledChart>();
        g_NavMap = m_chart.get();
        m_chart->SetPosition(0, 0, 0);
        m_chart->SetSize(kChartWidth, kChartHeight, 0);
        m_chart->SetVisible(true);
        m_chart->ScrollTo(0, 0);
        // The key table is global, and a Ctrl left held by an earlier test would turn the first
        // order into a waypoint.
        KeyStateTable[kvplat::VK_CONTROL] = 0;
        // Switched on last, so the journal holds only what the test itself causes.
        g_GameSession.SetCommandJournal(true);
    }
    // Undoes SetUp for the next test. Each global pointer is cleared before its object is freed,
    // and the chart goes before the menu it works with.
    void TearDown() override {
        g_GameSession.SetCommandJournal(false);
        // The session outlives the test, so orders still waiting in it must not reach the next
        // one.
        g_GameSession.m_outgoing.FreeChain();
        g_GameSession.m_outgoing.Reset();
        KeyStateTable[kvplat::VK_CONTROL] = 0;
        // A test may have registered a view that lived on its own stack and is gone by now.
        ResetViews();
        g_NavMap = nullptr;
        m_chart.reset();
        g_ShipMenu = nullptr;
        m_menu.reset();
        g_SeaRouter.FreeArrays();
        ResetSimulation();
    }

    // A ship of the trader lying idle in the town, ready to sail.
    uint16_t ShipInTown(int type, uint8_t town, const char* name, uint16_t owner = 0xFFFF) {
        // Creates a ship that passes the sailing checks, so that a test has to spoil just the one
        // value it is about. Ships are handed round by index, and kNone16 means that none could be
        // made.
        uint16_t index = kNone16;
        CShip* s = g_Fleet.CreateShip(index, town, NEW_SHIP_IN_PORT);
        EXPECT_NE(s, nullptr);
        // EXPECT_NE reports the failure but does not stop, so the null pointer needs its own way
        // out.
        if (!s)
            return kNone16;
        // The owner's default has to be a constant, since a member cannot be a default argument.
        // 0xFFFF therefore stands for the local player.
        owner = owner == 0xFFFF ? m_player : owner;
        s->m_owner = static_cast<uint8_t>(owner);
        s->m_class = static_cast<uint8_t>(type);
        s->m_currentTown = town;
        s->m_crew = 30;
        s->m_capacity = 100000;
        s->m_maxHull = s->m_hull = 1000;
        // The high byte is the morale: 0x300 gives 3, while the mutiny test sets 0x00FF and so
        // gets 0.
        s->m_readiness = 0x300;
        std::strncpy(s->m_name, name, sizeof s->m_name - 1);
        CTrader* t = g_World.GetTrader(owner);
        // The new ship goes in front of the owner's chain, so walking the chain meets the newest
        // ship first. The tests that compare ship lists depend on this order.
        s->m_nextOfOwner = t->m_firstShip;
        t->m_firstShip = index;
        return index;
    }
    // A ship of the trader at sea at the map point.
    uint16_t ShipAtSea(int type, int32_t x, int32_t y, const char* name, uint16_t owner = 0xFFFF) {
        // The ship starts in town 0 and is then moved out. State, town and position have to change
        // together, or it would count as at sea and in port at once.
        const uint16_t i = ShipInTown(type, 0, name, owner);
        CShip& s = g_Fleet.m_ships[i];
        s.m_state = kShipStateAtSea;
        s.m_currentTown = kNone8;
        // Positions are fixed point with 16 fraction bits: map x 1200 is stored as 1200 * 65536 =
        // 78643200.
        s.m_x = x << 16;
        s.m_y = y << 16;
        return i;
    }
    // A convoy of the ships, the first leading (fit to lead: captain, crew, weapons), lying
    // in the town (255: at sea).
    uint16_t Convoy(const std::vector<uint16_t>& ships, bool privateConvoy, uint8_t town) {
        // The list must not be empty, as its first ship becomes the leader and also gives the
        // convoy its owner. The convoy does not move its ships: the town passed must be the one
        // they were created in.
        g_Fleet.m_ships[ships[0]].m_captain = g_Fleet.CreateCaptain(1);
        g_Fleet.m_ships[ships[0]].m_weaponStrength = 100;
        const uint16_t c = g_Fleet.TakeConvoyEntry();
        CConvoy& convoy = g_Fleet.m_convoys[c];
        convoy.m_state = 0;
        convoy.m_owner = g_Fleet.m_ships[ships[0]].m_owner;
        // Without the private flag the convoy is an official one, which refuses direct orders and
        // shows a message instead.
        convoy.m_flags = privateConvoy ? CONVOY_PRIVATE : 0;
        convoy.m_leader = ships[0];
        convoy.m_firstMember = ships[0];
        convoy.m_currentTown = town;
        for (size_t k = 0; k < ships.size(); ++k) {
            g_Fleet.m_ships[ships[k]].m_convoy = c;
            // Links the members in list order: for ships 4, 7, 9 the entries become 7, 9 and
            // kNone16. The end mark must be written, because the chain is walked until it is met.
            g_Fleet.m_ships[ships[k]].m_nextInList = k + 1 < ships.size() ? ships[k + 1] : kNone16;
        }
        return c;
    }
    // For a convoy the tests pass the leader alone with SEL_CONVOY, and the chart finds the
    // members through the convoy. An empty list leaves nothing selected.
    void Select(std::vector<uint16_t> ships, uint8_t kind = SEL_SINGLE) {
        ShipSelection selection{std::move(ships), kind};
        g_ShipMenu->SetSelection(&selection);
    }
    // Returns a copy, so a later click cannot change a result already taken. If the menu leaves
    // the pointer null, the result is empty.
    std::vector<uint16_t> Selection() const {
        const uint16_t* ships = nullptr;
        const uint32_t n = g_ShipMenu->GetSelectedShips(&ships, nullptr, true);
        return ships ? std::vector<uint16_t>(ships, ships + n) : std::vector<uint16_t>{};
    }
    // Tests name targets in map pixels. Going through the chart's own mapping keeps them right
    // whatever the scroll position is.
    Point3 Screen(ChartPoint map) const {
        return {m_chart->MapToScreenX(map.x), m_chart->MapToScreenY(map.y), 0};
    }
    Point3 Screen(int32_t x, int32_t y) const {
        return {m_chart->MapToScreenX(x), m_chart->MapToScreenY(y), 0};
    }
    // Sends an event and also moves the global mouse position to the same point. Both are needed,
    // as the drag and tooltip updates get no point and work from the globals.
    void Mouse(const Point3& p, int32_t code) {
        g_MouseX = p.x;
        g_MouseY = p.y;
        m_chart->OnMouse(p, code);
    }
    // The commands of a type posted so far.
    static std::vector<GameCommand> Posted(uint32_t type) {
        // Collects copies in the order of posting. The journal is never emptied during a test, so
        // a second call also returns the commands of earlier steps, and the expected counts add
        // up.
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            if (e.command.type == type)
                out.push_back(e.command);
        return out;
    }
    // Counts commands of every type, for checks that a click has posted nothing at all.
    static size_t PostedCount() { return g_GameSession.GetCommandJournal().size(); }

    // Declared first and so destroyed last, after the menu and the chart.
    HeadlessGraphics m_graphics;
    uint16_t m_player = 0;
    uint16_t m_rival = 0;
    std::unique_ptr<CSideMenu_Ship> m_menu;
    std::unique_ptr<ScrolledChart> m_chart;
};

// ---- the river rule -----------------------------------------------------------------------

struct RiverCase {
    const char* what;
    // The ship class: 0 is a snaikka, 1 a crayer, 2 a cog and 3 a holk. The last two are too large
    // for rivers.
    int type;
    ChartPoint target;
    // False means a refusal with a message. The town below is then not compared.
    bool sails;
    uint32_t town;  // the town of the order
};

// Takes the parameter through WithParamInterface because the fixture already derives from Test,
// and a second Test base would clash.
class RiverOrders : public NavMapOrdersTest, public ::testing::WithParamInterface<RiverCase> {};

TEST_P(RiverOrders, LargeShipsStayOutOfTheRivers) {
    const RiverCase& c = GetParam();
    const uint16_t ship = ShipInTown(c.type, 0, "Seagull");
    Select({ship});
    // True says that the chart took the click, which holds for a refused target as well. Whether
    // the ship sails shows only in the journal.
    EXPECT_TRUE(m_chart->SendSelectionTo(Screen(c.target)));
    const std::vector<GameCommand> sail = Posted(CMD_SHIP_SAIL_TO);
    if (c.sails) {
        // Has to be an ASSERT, since the next lines read the first element.
        ASSERT_EQ(sail.size(), 1u) << c.what;
        EXPECT_EQ(sail[0].p1, ship);
        EXPECT_EQ(sail[0].p2, c.town);
        EXPECT_TRUE(m_chart->GetOrderQuestions().empty());
        return;
    }
    EXPECT_TRUE(sail.empty()) << c.what;
    ASSERT_EQ(m_chart->GetOrderQuestions().size(), 1u);
    EXPECT_EQ(m_chart->GetOrderQuestions()[0].kind, 8);
    // One operand must be a std::string, as two plain literals cannot be joined with a plus. Only
    // cogs and holks are refused in these cases, so two names are enough.
    EXPECT_EQ(m_chart->GetQuestionText(), std::string("\f0_\n\n") + (c.type == 2 ? "cog" : "holk") +
                                              "\n\n\f1_Only snaikkas and crayers can sail on rivers.");
    // No buttons means a message to be read. Questions with a choice report 2.
    EXPECT_EQ(m_chart->GetQuestionButtons(), 0);
}

// Pairs of cases isolate the rule: the same point at 1500, 1400 refuses a cog and takes a crayer,
// and a cog may still sail to town 5 just beside the area.
INSTANTIATE_TEST_SUITE_P(
    Targets, RiverOrders,
    ::testing::Values(RiverCase{"a cog to town 5, beside area 2", 2, TownClick(5), true, 5},
                      RiverCase{"a cog to a point of area 2", 2, {1500, 1400}, false, 0},
                      RiverCase{"a crayer to the same point", 1, {1500, 1400}, true, kAnyTown},
                      RiverCase{"a holk to town 9", 3, TownClick(9), false, 0},
                      RiverCase{"a holk to town 17 in area 2", 3, TownClick(17), false, 0},
                      RiverCase{"a cog into area 3", 2, {650, 1600}, false, 0},
                      RiverCase{"a cog to open sea", 2, {1200, 1100}, true, kAnyTown},
                      RiverCase{"a snaikka to town 16 up its river", 0, TownClick(16), true, 16}));

TEST_F(NavMapOrdersTest, AFreePointOrderCarriesThePointAndAClickOnLandDoesNothing) {
    const uint16_t ship = ShipInTown(1, 0, "Heron");
    Select({ship});
    EXPECT_TRUE(m_chart->SendSelectionTo(Screen(1200, 1100)));
    const std::vector<GameCommand> sail = Posted(CMD_SHIP_SAIL_TO);
    ASSERT_EQ(sail.size(), 1u);
    // Compares the whole command: ship, the mark for no town, then the map point unchanged after
    // its way through screen coordinates and back.
    EXPECT_EQ(sail[0], GameCommand(CMD_SHIP_SAIL_TO, ship, kAnyTown, 1200, 1100));

    // The point lies inside the land block of 480 to 560 by 330 to 420. The click is swallowed
    // without an order or a question.
    EXPECT_TRUE(m_chart->SendSelectionTo(Screen(520, 380))) << "consumed";
    EXPECT_EQ(PostedCount(), 1u) << "land: no order";

    Select({});
    EXPECT_FALSE(m_chart->SendSelectionTo(Screen(1200, 1100))) << "no selection: not consumed";
}

// A convoy in a large ship sails by its largest member: a snaikka leading a cog is refused.
TEST_F(NavMapOrdersTest, AConvoyIsRefusedByItsLargestShip) {
    const uint16_t leader = ShipInTown(0, 0, "Wren");
    const uint16_t cog = ShipInTown(2, 0, "Ox");
    Convoy({leader, cog}, true, 0);
    // Only the snaikka is in the selection and it could enter the river. The refusal has to come
    // from the cog further down the chain.
    Select({leader}, SEL_CONVOY);
    m_chart->SendSelectionTo(Screen(1500, 1400));
    EXPECT_TRUE(Posted(CMD_SHIP_SAIL_TO).empty());
    ASSERT_EQ(m_chart->GetOrderQuestions().size(), 1u);
    EXPECT_EQ(m_chart->GetQuestionText(),
              "\f0_\n\nconvoy Wren\n\n\f1_Only snaikkas and crayers can sail on rivers.");

    // The value 0 is neither the "Yes" (10) nor the "No" (11) of other questions. It just closes
    // the message, which makes room for the next order.
    m_chart->OnOrderAnswer(0);
    EXPECT_TRUE(m_chart->GetOrderQuestions().empty());
    m_chart->SendSelectionTo(Screen(1200, 1100));
    const std::vector<GameCommand> sail = Posted(CMD_SHIP_SAIL_TO);
    // One command is posted for two ships: the order names the leader, and the member follows
    // through the convoy.
    ASSERT_EQ(sail.size(), 1u) << "the leader takes the convoy";
    EXPECT_EQ(sail[0].p1, leader);
}

// ---- convoys ------------------------------------------------------------------------------

TEST_F(NavMapOrdersTest, AnOfficialConvoyShowsItsDepartureInsteadOfSailing) {
    const uint16_t leader = ShipInTown(2, 0, "Hansa");
    const uint16_t member = ShipInTown(1, 0, "Otter");
    const uint16_t convoy = Convoy({leader, member}, false, 0);
    g_Fleet.m_convoys[convoy].m_destTown = 3;
    // The time left until departure in ticks, here three days. The message has to turn it into a
    // date by adding it to the current tick.
    g_Fleet.m_convoys[convoy].m_timer = 3 * 256;
    Select({leader}, SEL_CONVOY);
    m_chart->SendSelectionTo(Screen(TownClick(6)));
    EXPECT_TRUE(Posted(CMD_SHIP_SAIL_TO).empty());
    ASSERT_EQ(m_chart->GetOrderQuestions().size(), 1u);
    EXPECT_EQ(m_chart->GetOrderQuestions()[0].kind, 6);
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    // Works out the expected date from the same sum: tick 102417 + 768 = 103185, which is day 403.
    SplitDate(kToday + 3 * 256, day, month, year);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "\f1_\n\nThe convoy Hansa will set sail on %i-%i-%i for destination %s.", day, month, year,
                  GetTownName(3));
    EXPECT_EQ(m_chart->GetQuestionText(), expected);
    EXPECT_EQ(m_chart->GetQuestionButtons(), 0);
    // Even the value for "Yes" must not release an order here, since the message offered no
    // choice.
    m_chart->OnOrderAnswer(10);
    EXPECT_TRUE(Posted(CMD_SHIP_SAIL_TO).empty()) << "a message only";

    // At sea the message names where it is going.
    g_Fleet.m_convoys[convoy].m_currentTown = kNone8;
    // The ships must leave port with their convoy, otherwise the convoy would be at sea while its
    // members still lay in town 0.
    for (uint16_t s : {leader, member}) {
        g_Fleet.m_ships[s].m_state = kShipStateAtSea;
        g_Fleet.m_ships[s].m_currentTown = kNone8;
    }
    m_chart->SendSelectionTo(Screen(TownClick(6)));
    EXPECT_EQ(m_chart->GetQuestionText(),
              std::string("\f1_\n\nThe convoy is on the way to ") + GetTownName(3) + ".");
}

TEST_F(NavMapOrdersTest, AMemberWithoutItsLeaderIsAskedToLeaveTheConvoy) {
    const uint16_t leader = ShipInTown(2, 0, "Hansa");
    const uint16_t member = ShipInTown(1, 0, "Otter");
    Convoy({leader, member}, true, 0);
    // The member alone, as a click on its row of the convoy's list selects it (a convoy
    // selection would make the leader the current member).
    Select({member});
    m_chart->SendSelectionTo(Screen(TownClick(6)));
    EXPECT_TRUE(Posted(CMD_SHIP_SAIL_TO).empty()) << "nothing before the answer";
    ASSERT_EQ(m_chart->GetOrderQuestions().size(), 1u);
    EXPECT_EQ(m_chart->GetOrderQuestions()[0].kind, 0);
    EXPECT_EQ(m_chart->GetQuestionText(), "Should the ship Otter leave the convoy?");
    EXPECT_EQ(m_chart->GetQuestionButtons(), 2);

    // "No" drops both the question and the order behind it, so the same order can be given again
    // below.
    m_chart->OnOrderAnswer(11);  // "No"
    EXPECT_TRUE(Posted(CMD_SHIP_SAIL_TO).empty());
    EXPECT_TRUE(m_chart->GetOrderQuestions().empty());

    m_chart->SendSelectionTo(Screen(TownClick(6)));
    // The chart keeps the target while the question is open. The answer carries no town, yet the
    // order sent goes to town 6.
    m_chart->OnOrderAnswer(10);  // "Yes"
    const std::vector<GameCommand> sail = Posted(CMD_SHIP_SAIL_TO);
    ASSERT_EQ(sail.size(), 1u);
    EXPECT_EQ(sail[0].p1, member);
    EXPECT_EQ(sail[0].p2, 6u);
    EXPECT_TRUE(m_chart->GetOrderQuestions().empty()) << "a ready ship raises no second question";
}

// The re-check after a "yes" asks about what still keeps a ship in port, and only then.
TEST_F(NavMapOrdersTest, TheRecheckAfterLeavingAConvoyNamesAShipThatStillCannotSail) {
    const uint16_t leader = ShipInTown(2, 0, "Hansa");
    const uint16_t member = ShipInTown(1, 0, "Otter");
    Convoy({leader, member}, true, 0);
    // Two men are too few for a crayer. The first question is still the one about leaving, as the
    // crew is looked at only after the "yes".
    g_Fleet.m_ships[member].m_crew = 2;
    Select({member});
    m_chart->SendSelectionTo(Screen(TownClick(6)));
    m_chart->OnOrderAnswer(10);
    // Still a single entry: the answered question has gone and the one about the crew has taken
    // its place.
    ASSERT_EQ(m_chart->GetOrderQuestions().size(), 1u);
    EXPECT_EQ(m_chart->GetOrderQuestions()[0].kind, 1);
    EXPECT_EQ(m_chart->GetQuestionText(),
              "\f0\ncrayer Otter\n\n\f1The ship cannot sail because there are not enough crew members.");
}

// A weak member keeps the convoy in port unless the player lets it sail; the expedition area
// is an ordinary target for a direct order, and only this confirmation opens the expedition.
TEST_F(NavMapOrdersTest, AConvoyWithAWeakMemberAsksWhetherToSail) {
    const uint16_t leader = ShipInTown(2, 0, "Hansa");
    const uint16_t member = ShipInTown(1, 0, "Otter");
    Convoy({leader, member}, true, 0);
    g_Fleet.m_ships[member].m_crew = 2;
    // The leader itself is fit to sail, so the question concerns the member and leaves the
    // decision to the player.
    Select({leader}, SEL_CONVOY);
    m_chart->SendSelectionTo(Screen(1200, 1100));
    EXPECT_TRUE(Posted(CMD_SHIP_SAIL_TO).empty());
    ASSERT_EQ(m_chart->GetOrderQuestions().size(), 1u);
    EXPECT_EQ(m_chart->GetOrderQuestions()[0].kind, 2);
    EXPECT_EQ(m_chart->GetQuestionText(),
              "\f0\ncrayer Otter\n\n\f1The ship cannot sail because there are not enough crew members.\n\n"
              "Should the convoy still set sail?");
    EXPECT_EQ(m_chart->GetQuestionButtons(), 2);
    // The confirmed order is addressed to the leader and carries the point kept from the click,
    // although the crayer still lacks crew.
    m_chart->OnOrderAnswer(10);
    EXPECT_EQ(Posted(CMD_SHIP_SAIL_TO),
              std::vector<GameCommand>{GameCommand(CMD_SHIP_SAIL_TO, leader, kAnyTown, 1200, 1100)});

    m_chart->SendSelectionTo(Screen(90, 1500));
    ASSERT_EQ(m_chart->GetOrderQuestions().size(), 1u);
    m_chart->OnOrderAnswer(10);
    // The count is the one order from the first confirmation. The second "yes" has added no
    // voyage.
    EXPECT_EQ(Posted(CMD_SHIP_SAIL_TO).size(), 1u)
        << "confirmed in the expedition area: the expedition, no voyage";

    const uint16_t single = ShipInTown(0, 0, "Wren");
    Select({single});
    m_chart->SendSelectionTo(Screen(90, 1500));
    // The fit single ship raises no question, so the same point gives an ordinary order at once.
    // It is the newest entry, hence back().
    EXPECT_EQ(Posted(CMD_SHIP_SAIL_TO).back(), GameCommand(CMD_SHIP_SAIL_TO, single, kAnyTown, 90, 1500));
}

TEST_F(NavMapOrdersTest, ALeaderThatCannotLeadStopsItsConvoy) {
    const uint16_t leader = ShipInTown(2, 0, "Hansa");
    const uint16_t member = ShipInTown(1, 0, "Otter");
    Convoy({leader, member}, true, 0);
    // Hull 400 of 1000 disqualifies the ship as leader, and the player cannot overrule that: the
    // message comes without buttons.
    g_Fleet.m_ships[leader].m_hull = 400;  // below half
    Select({leader}, SEL_CONVOY);
    m_chart->SendSelectionTo(Screen(1200, 1100));
    ASSERT_EQ(m_chart->GetOrderQuestions().size(), 1u);
    EXPECT_EQ(m_chart->GetOrderQuestions()[0].kind, 3);
    EXPECT_EQ(
        m_chart->GetQuestionText(),
        "\f0\nConvoy leader cog Hansa\n\n\f1The ship no longer fulfils the requirements of a convoy leader.");
    EXPECT_EQ(m_chart->GetQuestionButtons(), 0);
    m_chart->OnOrderAnswer(10);
    EXPECT_TRUE(Posted(CMD_SHIP_SAIL_TO).empty());

    // A leader at repairs may still sail when the player agrees.
    g_Fleet.m_ships[leader].m_hull = 1000;
    // State 6 means at repairs. With the hull whole again this is the only obstacle left, and one
    // that the player may override.
    g_Fleet.m_ships[leader].m_state = 6;
    m_chart->SendSelectionTo(Screen(1200, 1100));
    ASSERT_EQ(m_chart->GetOrderQuestions().size(), 1u);
    EXPECT_EQ(m_chart->GetQuestionButtons(), 2);
    m_chart->OnOrderAnswer(10);
    EXPECT_EQ(Posted(CMD_SHIP_SAIL_TO),
              std::vector<GameCommand>{GameCommand(CMD_SHIP_SAIL_TO, leader, kAnyTown, 1200, 1100)});
}

// ---- refusals of single ships ----------------------------------------------------------------

TEST_F(NavMapOrdersTest, SeveralRefusalsAreListedInOneMessage) {
    const uint16_t noCrew = ShipInTown(2, 0, "Anna");
    const uint16_t heavy = ShipInTown(1, 0, "Berta");
    const uint16_t ready = ShipInTown(0, 0, "Clara");
    const uint16_t mutiny = ShipInTown(3, 0, "Dora");
    g_Fleet.m_ships[noCrew].m_crew = 9;  // a cog needs 10
    // The load of 4000 is twice the capacity. It is set in the cargo slot and not in the stored
    // total, so the check has to add up the cargo itself.
    g_Fleet.m_ships[heavy].m_capacity = 2000;
    g_Fleet.m_ships[heavy].m_cargo[0] = 4000;
    g_Fleet.m_ships[mutiny].m_readiness = 0x00FF;  // morale 0
    // The ready ship stands between the faulty ones, which shows that a refusal does not stop the
    // walk through the selection.
    Select({noCrew, heavy, ready, mutiny}, SEL_GROUP);

    m_chart->SendSelectionTo(Screen(TownClick(6)));
    const std::vector<GameCommand> sail = Posted(CMD_SHIP_SAIL_TO);
    ASSERT_EQ(sail.size(), 1u);
    EXPECT_EQ(sail[0].p1, ready);
    ASSERT_EQ(m_chart->GetOrderQuestions().size(), 1u);
    EXPECT_EQ(m_chart->GetOrderQuestions()[0].kind, 1);
    // The lines follow the order of the selection and leave out the ship that has sailed. Several
    // ships use quoted names and short reasons, unlike the message for one ship.
    EXPECT_EQ(m_chart->GetQuestionText(), "\f0\n\nFollowing ships cannot sail:\n\n\f1"
                                          "cog \"Anna\" does not have enough crew.\n"
                                          "crayer \"Berta\" is overloaded.\n"
                                          "holk \"Dora\" has a mutinous crew.\n");
    EXPECT_EQ(m_chart->GetQuestionButtons(), 0);
    EXPECT_EQ(g_Fleet.m_ships[heavy].m_cargoLoad, 0) << "the chart counts the load without writing it";
}

// One ship state with the question it must raise. The kind selects the text, and the buttons tell
// whether the player can still let the ship sail.
struct SingleCase {
    const char* what;
    uint16_t state;
    uint16_t kind;
    const char* text;
    int buttons;
};

class SingleRefusals : public NavMapOrdersTest, public ::testing::WithParamInterface<SingleCase> {};

TEST_P(SingleRefusals, OneShipGetsTheQuestionOfItsState) {
    const SingleCase& c = GetParam();
    const uint16_t ship = ShipInTown(2, 0, "Ida");
    g_Fleet.m_ships[ship].m_state = c.state;
    Select({ship});
    // Calls the check directly, without a click. The result is false even where a "yes" may
    // follow, because the ship cannot sail without an answer.
    EXPECT_FALSE(m_chart->CheckShipsCanSail(6, false)) << c.what;
    ASSERT_EQ(m_chart->GetOrderQuestions().size(), 1u);
    EXPECT_EQ(m_chart->GetOrderQuestions()[0].kind, c.kind);
    EXPECT_EQ(m_chart->GetQuestionText(), c.text);
    EXPECT_EQ(m_chart->GetQuestionButtons(), c.buttons);
}

// Repairs and guard duty can be broken off, so they offer two buttons. An extension at the
// shipyard and a blockade cannot, so they only report.
INSTANTIATE_TEST_SUITE_P(
    States, SingleRefusals,
    ::testing::Values(SingleCase{"at repairs", 6, 4,
                                 "\f0\ncog Ida\n\n\f1Repairs on the ship will be discontinued on "
                                 "sailing.\n(costs will be retained)",
                                 2},
                      SingleCase{"being extended", 7, 1,
                                 "\f0\ncog Ida\n\n\f1The ship is being extended at the shipyard.", 0},
                      SingleCase{"on harbour guard duty", 8, 7,
                                 "\f1_\n\nThe cog Ida is an outrigger. Should it still sail?", 2},
                      SingleCase{"in a blockade", 9, 9,
                                 "\f1_\n\nShip Ida cannot sail because it is taking part in a blockade.",
                                 0}));

TEST_F(NavMapOrdersTest, AReadyShipRaisesNoQuestion) {
    const uint16_t ship = ShipInTown(2, 0, "Ida");
    Select({ship});
    EXPECT_TRUE(m_chart->CheckShipsCanSail(6, true));
    EXPECT_TRUE(m_chart->GetOrderQuestions().empty());
    // A ship of another trader is skipped, which leaves nothing that could sail. The result is
    // therefore false although the ship has no defect.
    Select({ShipInTown(2, 0, "Rival", m_rival)});
    EXPECT_FALSE(m_chart->CheckShipsCanSail(6, false)) << "no ship of the local player";
}

// A confirmed question from the ship menu's trade-route check starts the route, no voyage.
TEST_F(NavMapOrdersTest, ATradeRouteQuestionStartsTheRouteWhenConfirmed) {
    const uint16_t ship = ShipInTown(2, 0, "Ida");
    g_Fleet.m_ships[ship].m_state = 8;
    Select({ship});
    // Passing true marks the check as one for a trade route. The chart remembers this with the
    // question, so the "yes" starts the route instead of sending the ship to a town.
    EXPECT_FALSE(m_chart->CheckShipsCanSail(0, true));
    m_chart->OnOrderAnswer(10);
    EXPECT_EQ(Posted(CMD_START_TRADE_ROUTE),
              std::vector<GameCommand>{GameCommand(CMD_START_TRADE_ROUTE, ship, 1)});
    EXPECT_TRUE(Posted(CMD_SHIP_SAIL_TO).empty());
}

// The question records grow with the pool: ships made after the chart are listed too.
TEST_F(NavMapOrdersTest, QuestionsTakeShipsBeyondThePoolSizeAtTheStart) {
    std::vector<uint16_t> ships;
    const uint16_t first = ShipInTown(2, 0, "First");
    // Adds ships until the capacity exceeds the first index by more than one growth step. With
    // index 0, for example, the loop runs until the capacity is above kShipGrowth.
    while (g_Fleet.GetShipCapacity() <= first + CFleet::kShipGrowth)
        ships.push_back(ShipInTown(2, 0, "Later"));
    ships.push_back(first);
    // The crews are emptied only after the last ship is made, so every ship in the selection is
    // refused and must appear in the record.
    for (uint16_t s : ships)
        g_Fleet.m_ships[s].m_crew = 0;
    Select(ships, SEL_GROUP);
    EXPECT_FALSE(m_chart->CheckShipsCanSail(6, false));
    ASSERT_EQ(m_chart->GetOrderQuestions().size(), 1u);
    EXPECT_EQ(m_chart->GetOrderQuestions()[0].ships.size(), ships.size());
    // A message about several ships has no single ship as its key. It uses the pool's capacity, a
    // value that no ship index reaches.
    EXPECT_EQ(m_chart->GetOrderQuestions()[0].key, g_Fleet.GetShipCapacity());
}

// ---- trading instead of an order ------------------------------------------------------------

TEST_F(NavMapOrdersTest, ARightClickOnTheShipsOwnTownOpensTrading) {
    const uint16_t ship = ShipInTown(2, 4, "Ida");
    Select({ship});
    // The ship lies in the very town that is clicked, so a voyage there would be pointless and the
    // click opens trading instead.
    Mouse(Screen(TownClick(4)), kMouseRightReleased);
    EXPECT_EQ(g_ShipMenu->m_tradeWindowOpens, 1);
    EXPECT_EQ(PostedCount(), 0u);

    Mouse(Screen(TownClick(6)), kMouseRightReleased);
    // Still 1: the counter is not reset between clicks, so the second click has not opened
    // trading.
    EXPECT_EQ(g_ShipMenu->m_tradeWindowOpens, 1);
    EXPECT_EQ(Posted(CMD_SHIP_SAIL_TO).size(), 1u) << "another town: an order";
}

// ---- waypoints ------------------------------------------------------------------------------

TEST_F(NavMapOrdersTest, EightWaypointsAreSentOnCtrlsRelease) {
    const uint16_t ship = ShipAtSea(1, 1200, 1100, "Ida");
    Select({ship});
    KeyStateTable[kvplat::VK_CONTROL] = 2;
    // The held key alone changes nothing. The chart enters and leaves waypoint mode when this
    // update reads the key table.
    m_chart->UpdateWaypointMode();
    ASSERT_TRUE(m_chart->IsWaypointMode());
    // Nine clicks for eight places. The last is taken like the others, so it cannot turn into an
    // ordinary order, but it adds no point.
    for (int k = 0; k < 9; ++k)
        EXPECT_TRUE(m_chart->SendSelectionTo(Screen(1000 + 20 * k, 1000)));
    EXPECT_EQ(m_chart->GetWaypointCount(), 8);
    std::vector<GameCommand> points = Posted(CMD_SET_SHIP_WAYPOINTS);
    ASSERT_EQ(points.size(), 8u) << "the ninth is ignored";
    // The second parameter is the point's number and the next two its position: point 3 is at
    // 1060, 1000.
    for (uint32_t k = 0; k < 8; ++k)
        EXPECT_EQ(points[k], GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, k, 1000 + 20 * k, 1000));
    EXPECT_TRUE(Posted(CMD_SHIP_SAIL_TO).empty());

    // An update without a change of the key must not close the list early or send the points
    // again.
    m_chart->UpdateWaypointMode();  // Ctrl still held
    EXPECT_EQ(Posted(CMD_SET_SHIP_WAYPOINTS).size(), 8u);
    KeyStateTable[kvplat::VK_CONTROL] = 0;
    m_chart->UpdateWaypointMode();
    points = Posted(CMD_SET_SHIP_WAYPOINTS);
    ASSERT_EQ(points.size(), 9u);
    // A point number of -1 ends the list and starts the voyage. It is posted once, when the key is
    // found released.
    EXPECT_EQ(points.back(), GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, P(-1)));
    EXPECT_FALSE(m_chart->IsWaypointMode());
    EXPECT_EQ(m_chart->GetWaypointCount(), 0);
}

TEST_F(NavMapOrdersTest, AWaypointInARiverRefusesALargeShipOnRelease) {
    const uint16_t ship = ShipAtSea(2, 1200, 1100, "Ida");
    Select({ship});
    KeyStateTable[kvplat::VK_CONTROL] = 2;
    m_chart->UpdateWaypointMode();
    m_chart->SendSelectionTo(Screen(1300, 1200));
    m_chart->SendSelectionTo(Screen(TownClick(9)));  // its harbour lies in the first river area
    KeyStateTable[kvplat::VK_CONTROL] = 0;
    m_chart->UpdateWaypointMode();
    // The points themselves were already posted at the clicks. What holds the ship back is that
    // the closing command with -1 is missing.
    for (const GameCommand& c : Posted(CMD_SET_SHIP_WAYPOINTS))
        EXPECT_NE(c.p2, P(-1)) << "no voyage along the waypoints";
    ASSERT_EQ(m_chart->GetOrderQuestions().size(), 1u);
    EXPECT_EQ(m_chart->GetOrderQuestions()[0].kind, 8);
}

// ---- clicks on ships ------------------------------------------------------------------------

// A ship sheet of 256 x 224, 8 bits: every frame's cell is opaque inside a 20 x 20 square
// around its centre and transparent elsewhere.
class SheetFixture {
public:
    // The sheet has four columns of 52 and four rows of 56 pixels. Frame 5 starts at 52, 56, so
    // its opaque square covers x 68 to 87 and y 74 to 93. Index 0 is the transparent one, and 7 is
    // simply another value.
    SheetFixture() : m_pixels(256 * 224, 0) {
        for (int frame = 0; frame < 16; ++frame)
            for (int y = 18; y < 38; ++y)
                for (int x = 16; x < 36; ++x)
                    m_pixels[size_t((frame / 4) * 56 + y) * 256 + size_t((frame % 4) * 52 + x)] = 7;
    }
    // The record points into this object's pixels, so the fixture must live as long as anyone uses
    // the record. One byte a pixel makes the pitch equal to the width.
    TextureLockRecord Record() { return {m_pixels.data(), nullptr, 256, 224, 256}; }

private:
    std::vector<uint8_t> m_pixels;
};

struct HitCase {
    const char* what;
    // The point is relative to the frame's cell, not to the whole sheet.
    int32_t frame, px, py;
    bool hit;
};

class SheetHits : public ::testing::TestWithParam<HitCase> {};

TEST_P(SheetHits, OnlyOpaquePixelsOfCellsInsideTheSheetHit) {
    SheetFixture sheet;
    const HitCase& c = GetParam();
    // A static method that needs neither a chart nor graphics, so these tests use no fixture.
    EXPECT_EQ(CNavMap::IsSheetPixelSet(sheet.Record(), c.frame, c.px, c.py), c.hit) << c.what;
}

// The bounds matter because the sheet is one flat block: x 52 in frame 5 would land in frame 6,
// and frame 16 would start at row 224, just past the last one.
INSTANTIATE_TEST_SUITE_P(Pixels, SheetHits,
                         ::testing::Values(HitCase{"an opaque centre", 0, 26, 28, true},
                                           HitCase{"the last frame's centre", 15, 26, 28, true},
                                           HitCase{"a transparent corner", 5, 3, 3, false},
                                           HitCase{"the frame's left edge is outside", 5, 0, 28, false},
                                           HitCase{"past the frame's right edge", 5, 52, 28, false},
                                           HitCase{"a heading below the sheet", 16, 26, 28, false},
                                           HitCase{"the largest heading byte", 255, 26, 28, false}));

class ShipClicks : public NavMapOrdersTest {
protected:
    // All four ship classes share one sheet. Its pixels outlive the chart, because the base
    // TearDown frees the chart before this object's members are destroyed.
    void SetUp() override {
        NavMapOrdersTest::SetUp();
        for (int type = 0; type < 4; ++type)
            m_chart->SetShipSheetPixels(type, m_sheet.Record());
    }
    // Drops the 16 fraction bits to get back to map pixels, then maps to the screen. The ship's
    // position is the middle of its sprite.
    Point3 On(uint16_t ship) const {
        const CShip& s = g_Fleet.m_ships[ship];
        return Screen(s.m_x >> 16, s.m_y >> 16);
    }
    SheetFixture m_sheet;
};

TEST_F(ShipClicks, CtrlClickRemovesASelectedShipUnlessItIsTheOnlyOne) {
    const uint16_t a = ShipAtSea(1, 1000, 1000, "A");
    const uint16_t b = ShipAtSea(1, 1200, 1000, "B");
    const uint16_t c = ShipAtSea(1, 1400, 1000, "C");
    Select({a, b}, SEL_GROUP);
    KeyStateTable[kvplat::VK_CONTROL] = 2;
    // Ctrl has to be noticed by the chart first. In this mode a click on a ship changes the
    // selection instead of replacing it.
    m_chart->UpdateWaypointMode();

    Mouse(On(a), kMouseLeftReleased);
    EXPECT_EQ(Selection(), std::vector<uint16_t>{b});
    Mouse(On(b), kMouseLeftReleased);
    EXPECT_EQ(Selection(), std::vector<uint16_t>{b}) << "the only one stays";
    Mouse(On(c), kMouseLeftReleased);
    // A newly clicked ship is added at the end, so the order of the selection is the order of the
    // clicks.
    EXPECT_EQ(Selection(), (std::vector<uint16_t>{b, c}));
    uint8_t kind = 0;
    g_ShipMenu->GetSelectedShips(nullptr, &kind, true);
    EXPECT_EQ(kind, SEL_GROUP);
}

TEST_F(ShipClicks, AClickSelectsTheShipUnderItAndBesideItClears) {
    const uint16_t a = ShipAtSea(1, 1000, 1000, "A");
    Mouse(On(a), kMouseLeftReleased);
    EXPECT_EQ(Selection(), std::vector<uint16_t>{a});
    Point3 corner = On(a);
    // The cell's middle is at 26, 28, so this hits the cell at 4, 4. The opaque square starts at
    // 16, 18, and a test of the rectangle alone would wrongly select the ship.
    corner.x -= 22;  // inside the sprite, on a transparent pixel
    corner.y -= 24;
    Mouse(corner, kMouseLeftReleased);
    EXPECT_TRUE(Selection().empty());
}

TEST_F(ShipClicks, ARightClickOnAPirateInSightOrdersTheChase) {
    const uint16_t own = ShipAtSea(1, 1000, 1000, "A");
    const uint16_t pirate = ShipAtSea(1, 1100, 1000, "P", m_rival);
    g_Fleet.m_ships[pirate].m_state = kShipStatePirate;
    // The chase needs the pirate in the ship's own sight list. It is put into the second slot, so
    // looking at the first one is not enough.
    g_Fleet.m_ships[own].m_shipsInSight[1] = pirate;
    Select({own});
    Mouse(On(pirate), kMouseRightReleased);
    EXPECT_EQ(Posted(CMD_CHASE_SHIP), std::vector<GameCommand>{GameCommand(CMD_CHASE_SHIP, own, pirate)});
    EXPECT_EQ(m_chart->GetChaseTarget(), pirate);
    EXPECT_TRUE(Posted(CMD_SHIP_SAIL_TO).empty()) << "the chase takes the click";
}

// ---- towns and harbour markers --------------------------------------------------------------

TEST_F(NavMapOrdersTest, AHarbourMarkerSelectsTheShipLyingThereOrListsSeveral) {
    const ChartPoint marker = kHarbourMarkerPos[5];
    const Point3 click = Screen(marker.x + 10, marker.y + 10);
    const uint16_t first = ShipInTown(1, 5, "Ida");
    // A second ship of the player in another town must not count here, or the click would open a
    // list instead of selecting.
    ShipInTown(1, 7, "Elsewhere");
    Mouse(click, kMouseLeftReleased);
    EXPECT_EQ(Selection(), std::vector<uint16_t>{first});
    uint8_t kind = 0;
    g_ShipMenu->GetSelectedShips(nullptr, &kind, true);
    EXPECT_EQ(kind, SEL_SINGLE);

    const uint16_t second = ShipInTown(2, 5, "Jule");
    Mouse(click, kMouseLeftReleased);
    // Mode 2 is the list of a harbour, while the band below asks for mode 1.
    EXPECT_EQ(m_chart->GetShipListRequest().mode, 2);
    EXPECT_EQ(m_chart->GetShipListRequest().town, 5);
    // The newest ship comes first, as the owner's chain is walked from its front.
    EXPECT_EQ(m_chart->GetShipListRequest().ships, (std::vector<uint16_t>{second, first}));
}

// A battle marker lying over a harbour marker takes the click.
TEST_F(NavMapOrdersTest, ABattleMarkerTakesTheClickBeforeTheHarbourMarker) {
    const ChartPoint marker = kHarbourMarkerPos[5];
    const uint16_t ship = ShipInTown(1, 5, "Ida");
    // The battle is 18 pixels to the right of the first click and 20 from the second. The limit
    // itself is outside: 18 hits the battle and 20 leaves the click to the harbour.
    m_chart->PlaceBattleMarker(3, marker.x + 30, marker.y + 12);
    Mouse(Screen(marker.x + 12, marker.y + 12), kMouseLeftReleased);
    EXPECT_TRUE(Selection().empty()) << "within 20 pixels of the battle";
    Mouse(Screen(marker.x + 10, marker.y + 12), kMouseLeftReleased);
    EXPECT_EQ(Selection(), std::vector<uint16_t>{ship}) << "20 pixels away: the harbour marker";
}

// A town where the player has a ship opens in the town view; the chart goes.
TEST_F(NavMapOrdersTest, AClickOnATownWithAnOwnShipShowsTheTown) {
    // Stands in for the town view and records the calls. The -1 shows that no town has been asked
    // for yet.
    struct TownView : ILightningView {
        int shownMap = -1;
        bool shown = false;
        void ShowMap(int town, bool, bool) override { shownMap = town; }
        void SetShown(bool on) override { shown = on; }
    } view;
    // The pointer refers to a local object, valid only until the test ends. TearDown resets the
    // views afterwards.
    Views().townView = &view;
    Mouse(Screen(TownClick(6)), kMouseLeftReleased);
    EXPECT_EQ(view.shownMap, -1) << "no ship, no office: the town's information instead";
    EXPECT_TRUE(m_chart->IsVisible());

    ShipInTown(1, 6, "Ida");
    Mouse(Screen(TownClick(6)), kMouseLeftReleased);
    EXPECT_EQ(view.shownMap, 6);
    EXPECT_TRUE(view.shown);
    // The chart must be both hidden and disabled, or it would go on taking clicks meant for the
    // town.
    EXPECT_FALSE(m_chart->IsVisible());
    EXPECT_FALSE(m_chart->IsEnabled());
}

// ---- the band -------------------------------------------------------------------------------

TEST_F(NavMapOrdersTest, TheBandListsOwnShipsFrontmostAndShipsInSightAfter) {
    // The owner chain is outside, a, b (a ship made later is linked in front).
    const uint16_t foreign = ShipAtSea(1, 1110, 1110, "F", m_rival);
    // Made before the next ship and so behind it in the owner's chain. The list expected below
    // runs the other way round, from the back of the chain to the front.
    const uint16_t b = ShipAtSea(1, 1150, 1150, "B");
    const uint16_t a = ShipAtSea(1, 1100, 1100, "A");
    const uint16_t outside = ShipAtSea(1, 1600, 1600, "Far");
    g_Fleet.m_ships[a].m_shipsInSight[0] = foreign;
    g_Fleet.m_ships[b].m_shipsInSight[0] = foreign;  // listed once
    static_cast<void>(outside);

    // The first event with the button held sets one corner and the second moves the opposite one.
    // Only the release evaluates the band.
    Mouse(Screen(1050, 1050), kMouseLeftHeld);
    Mouse(Screen(1200, 1200), kMouseLeftHeld);
    Mouse(Screen(1200, 1200), kMouseLeftReleased);
    const CNavMap::ShipListRequest& list = m_chart->GetShipListRequest();
    EXPECT_EQ(list.mode, 1);
    EXPECT_EQ(list.passOn, 2);
    // The rival's ship is in sight of both own ships but appears once, after them. The fourth ship
    // lies outside the band and is missing.
    EXPECT_EQ(list.ships, (std::vector<uint16_t>{b, a, foreign}));
    EXPECT_EQ(m_chart->GetBand().x1, -1) << "the band ends with the release";

    // One ship in the band becomes the selection.
    Mouse(Screen(1560, 1560), kMouseLeftHeld);
    Mouse(Screen(1640, 1640), kMouseLeftHeld);
    Mouse(Screen(1640, 1640), kMouseLeftReleased);
    EXPECT_EQ(Selection(), std::vector<uint16_t>{outside});
}

// ---- the course drag ------------------------------------------------------------------------

TEST_F(NavMapOrdersTest, TheCourseBendsAtTheLastWaterPointTowardTheMouse) {
    const uint16_t ship = ShipAtSea(1, 320, 300, "Ida");
    CShip& s = g_Fleet.m_ships[ship];
    // The list comes from new, so the ship must be marked as its owner on the next line for it to
    // be released with the ship.
    s.m_route = new RoutePointList{{{300, 300}, {700, 300}}};
    s.m_routeOwned = 1;
    // The ship is heading for the second point. With the step of one pixel set below it counts as
    // under way, and there is a course to take hold of.
    s.m_routeIndex = 1;
    s.m_stepX = 1 << 16;
    Select({ship});

    // The point lies on the line from the ship at 320 to the target at 700, so the press grabs the
    // course and does not start a band.
    Mouse(Screen(500, 300), kMouseLeftHeld);
    ASSERT_TRUE(m_chart->IsCourseDragging());
    EXPECT_EQ(m_chart->GetGrabPoint().x, 500);
    g_MouseX = Screen(500, 380).x;  // into the land block, 80 pixels away
    g_MouseY = Screen(500, 380).y;
    // Works from the mouse position in the globals, set above without an event.
    m_chart->UpdateCourseDrag();
    ASSERT_TRUE(m_chart->HasBendPoint());
    const ChartPoint bend = m_chart->GetBendPoint();
    EXPECT_EQ(bend.x, 500);
    // The router counts from the chart's inner corner, hence the 68 taken off each map coordinate.
    EXPECT_TRUE(g_SeaRouter.IsWater(bend.x - 68, bend.y - 68));
    EXPECT_FALSE(g_SeaRouter.IsWater(bend.x - 68, bend.y + 1 - 68))
        << "the next step toward the mouse is land";
    // Together with the next check this puts the bend between the old course at y 300 and the land
    // edge at 330: as near to the mouse as water reaches.
    EXPECT_LT(bend.y, kLandTop);
    EXPECT_GT(bend.y, 300);

    Mouse(Screen(500, 380), kMouseLeftReleased);
    EXPECT_FALSE(m_chart->IsCourseDragging());
    // The new course starts at the ship's present position, not at the old first point already
    // behind it. The bend is put before the old target, and the -1 closes the list.
    const std::vector<GameCommand> expected = {
        GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, 0, 320, 300),
        GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, 1, P(bend.x), P(bend.y)),
        GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, 2, 700, 300),
        GameCommand(CMD_SET_SHIP_WAYPOINTS, ship, P(-1)),
    };
    EXPECT_EQ(Posted(CMD_SET_SHIP_WAYPOINTS), expected);
}

TEST_F(NavMapOrdersTest, ADragFarFromWaterLeavesTheCourseAlone) {
    // A route drawn across the land block: its middle is more than 9 pixels from water.
    const uint16_t ship = ShipAtSea(1, 400, 375, "Ida");
    CShip& s = g_Fleet.m_ships[ship];
    s.m_route = new RoutePointList{{{400, 375}, {700, 375}}};
    s.m_routeOwned = 1;
    s.m_routeIndex = 1;
    s.m_stepX = 1 << 16;
    Select({ship});
    // The nearest edge of the land is 40 pixels away. The drag itself still begins, but no bend
    // point can be found.
    Mouse(Screen(520, 375), kMouseLeftHeld);
    ASSERT_TRUE(m_chart->IsCourseDragging());
    EXPECT_FALSE(m_chart->HasBendPoint());
    Mouse(Screen(520, 375), kMouseLeftReleased);
    // The release must not send a course without a bend, so the old route stays in force.
    EXPECT_TRUE(Posted(CMD_SET_SHIP_WAYPOINTS).empty());
}

}  // namespace

namespace {

// ---- tooltips -------------------------------------------------------------------------------

class ChartTooltips : public NavMapOrdersTest {
protected:
    std::string Tooltip() const {
        std::string text;
        m_chart->GetCurrentTooltipText(&text);
        return text;
    }
    // Moves the mouse without an event. The tooltip updates are called by the tests themselves, as
    // a frame would do.
    void MouseOver(ChartPoint map) {
        g_MouseX = m_chart->MapToScreenX(map.x);
        g_MouseY = m_chart->MapToScreenY(map.y);
    }
};

struct ArrivalCase {
    int32_t ticksLeft;  // from today's first tick to the planned arrival
    const char* text;
};

class TravelToDestination : public ChartTooltips, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(TravelToDestination, TheDaysLeftOfTheVoyage) {
    const uint16_t ship = ShipAtSea(1, 1200, 1100, "Ida");
    g_Fleet.m_ships[ship].m_destTown = 6;
    // Counts from tick 102400, the start of the day. Three days are 768 ticks from there but only
    // 751 from now, which would round down to 2 and miss the expected text.
    g_Fleet.m_ships[ship].m_plannedArrival = static_cast<int32_t>((kToday & ~0xFFu) + GetParam().ticksLeft);
    Select({ship});
    MouseOver(TownClick(6));
    m_chart->UpdateTravelTimeTooltip();
    EXPECT_EQ(Tooltip(), GetParam().text);
}

// Part days are dropped: 296 ticks make one day and 100 make none. An arrival already past, at
// -600, shows 0 and not a negative number.
INSTANTIATE_TEST_SUITE_P(Arrivals, TravelToDestination,
                         ::testing::Values(ArrivalCase{256 + 40, "Travelling time: one day"},
                                           ArrivalCase{3 * 256, "Travelling time: 3 days"},
                                           ArrivalCase{100, "Travelling time: 0 days"},
                                           ArrivalCase{-600, "Travelling time: 0 days"}));

TEST_F(ChartTooltips, TheTimeToAnotherTownIsKeptWhileTheShipMovesLittle) {
    const uint16_t ship = ShipAtSea(1, 1200, 1100, "Ida");
    CShip& s = g_Fleet.m_ships[ship];
    s.m_destTown = 6;
    Select({ship});
    // Not the ship's destination, so there is no planned arrival to read and the time has to come
    // from a route.
    MouseOver(TownClick(15));
    m_chart->UpdateTravelTimeTooltip();
    const std::string first = Tooltip();
    ASSERT_EQ(first.rfind("Travelling time: ", 0), 0u) << first;

    // A full ship sails slower; within 50 pixels the kept figure stands.
    s.m_cargoLoad = s.m_capacity;
    // Moved by 45 pixels, under the limit of 50. Were the time worked out again, the full load
    // would change it, so an equal text proves the old figure was kept.
    s.m_x = (1200 - 45) << 16;
    m_chart->UpdateTravelTimeTooltip();
    EXPECT_EQ(Tooltip(), first);

    s.m_x = (1200 - 60) << 16;
    m_chart->UpdateTravelTimeTooltip();
    const std::string moved = Tooltip();
    RoutePointList request;
    request.m_points = {{1140, 1100}, {183, 1419}};
    RoutePointList* route = nullptr;
    // The result tells who owns the route: when it is not zero the caller must delete the list,
    // otherwise it belongs to the router.
    const uint8_t owned = g_SeaRouter.BuildRoute(request, route);
    // The travel time is in ticks, and 256 of them make a day.
    const uint32_t days = s.GetRouteTravelTime(route) / 256;
    if (owned)
        delete route;
    EXPECT_EQ(moved, "Travelling time: " + std::to_string(days) + " days");
    EXPECT_NE(moved, first) << "the slower ship needs longer";

    // Over another town the figure is worked out for that town.
    MouseOver(TownClick(14));
    m_chart->UpdateTravelTimeTooltip();
    EXPECT_NE(Tooltip(), moved);
}

TEST_F(ChartTooltips, NoTimeForTheTownTheShipLiesInOrOffTheTowns) {
    const uint16_t ship = ShipInTown(1, 4, "Ida");
    Select({ship});
    MouseOver(TownClick(6));
    m_chart->UpdateTravelTimeTooltip();
    EXPECT_FALSE(Tooltip().empty());
    MouseOver(TownClick(4));
    m_chart->UpdateTravelTimeTooltip();
    EXPECT_EQ(Tooltip(), "");
    MouseOver(TownClick(6));
    // Brings a text back first. Otherwise the empty tooltip over open sea could simply be left
    // over from the step before.
    m_chart->UpdateTravelTimeTooltip();
    MouseOver({1200, 1100});
    m_chart->UpdateTravelTimeTooltip();
    EXPECT_EQ(Tooltip(), "") << "open sea";

    // A cog gets no time to a river town.
    g_Fleet.m_ships[ship].m_class = 2;
    // Town 17 lies in a river area that a cog may not enter, so no time may be promised for it.
    MouseOver(TownClick(17));
    m_chart->UpdateTravelTimeTooltip();
    EXPECT_EQ(Tooltip(), "");
}

struct MarkerCase {
    uint32_t code;
    const char* text;
};

class MarkerTexts : public ChartTooltips, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerTexts, EachCodeHasItsText) {
    const ChartPoint at = kEventIconPos[2];
    MouseOver(at);
    // The marker's own point already counts as a hit. The code selects the text and the last
    // argument names the town.
    EXPECT_TRUE(m_chart->SetMarkerTooltip(at, GetParam().code, 2));
    EXPECT_EQ(Tooltip(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Codes, MarkerTexts,
                         ::testing::Values(MarkerCase{0x8, "There is an outbreak of the plague in the city"},
                                           MarkerCase{0x10, "The town is under siege"},
                                           MarkerCase{0x800, "The town is being attacked by pirates"},
                                           MarkerCase{0x1000, "There is famine in the town"},
                                           MarkerCase{0x8000, "Fire in the town"},
                                           MarkerCase{0x10000, "Weapons are needed in the city"}));

// The hit area is a square of 20 x 20 that includes its left and top edge: offset 19 is inside, 20
// and -1 are outside.
TEST_F(ChartTooltips, AMarkerIsHitUpTo19PixelsRightAndBelowItsPoint) {
    const ChartPoint at = kEventIconPos[7];
    struct {
        int dx, dy;
        bool hit;
    } cases[] = {{0, 0, true}, {19, 19, true}, {20, 5, false}, {5, 20, false}, {-1, 5, false}};
    for (const auto& c : cases) {
        MouseOver({static_cast<int16_t>(at.x + c.dx), static_cast<int16_t>(at.y + c.dy)});
        EXPECT_EQ(m_chart->SetMarkerTooltip(at, 0x8000, 7), c.hit) << c.dx << ", " << c.dy;
    }
}

// The icons as the local player knows the town: famine first, plague beside it; the text goes
// once the mouse has left every icon.
TEST_F(ChartTooltips, TheEventIconUnderTheMouseNamesItsEvent) {
    // Two events at once. The codes are the same bits that the marker tooltips take.
    g_Towns[2].m_stateFlags = 0x1000 | 0x8;
    g_World.m_townInfo.InitRing();
    const ChartPoint icon = kEventIconPos[2];
    // Icons stand 20 pixels apart, so an offset of 25 is 5 pixels into the second one, the plague.
    MouseOver({static_cast<int16_t>(icon.x + 25), static_cast<int16_t>(icon.y + 5)});
    // The mark has to be cleared before the updates of each frame. Left over from the last frame,
    // it would make the old text look current.
    m_chart->NewFrame();
    m_chart->UpdateEventIconTooltips();
    m_chart->UpdateHarbourMarkerTooltips();
    EXPECT_EQ(Tooltip(), "There is an outbreak of the plague in the city");
    MouseOver({static_cast<int16_t>(icon.x + 5), static_cast<int16_t>(icon.y + 5)});
    m_chart->NewFrame();
    m_chart->UpdateEventIconTooltips();
    m_chart->UpdateHarbourMarkerTooltips();
    EXPECT_EQ(Tooltip(), "There is famine in the town");
    // Above both icons and away from the harbour marks. With no hit from either update the text
    // has to go.
    MouseOver({static_cast<int16_t>(icon.x + 5), static_cast<int16_t>(icon.y - 30)});
    m_chart->NewFrame();
    m_chart->UpdateEventIconTooltips();
    m_chart->UpdateHarbourMarkerTooltips();
    EXPECT_EQ(Tooltip(), "");
}

TEST_F(ChartTooltips, TheHarbourMarksCountOtherTradersShipsAndConvoys) {
    CTrader& rival = *g_World.GetTrader(m_rival);
    rival.m_firstName = "Hinrich";
    rival.m_familyName = "Castorp";
    const ChartPoint at = {static_cast<int16_t>(kEventIconPos[5].x),
                           static_cast<int16_t>(kEventIconPos[5].y + 20)};
    MouseOver(at);
    ShipInTown(1, 5, "One", m_rival);
    // The code picks the kind of message, while the number comes from counting the ships in the
    // town. One ship has its own wording without a figure.
    EXPECT_TRUE(m_chart->SetMarkerTooltip(at, 0x40000, 5));
    EXPECT_EQ(Tooltip(), "The ship of a fellow player is at anchor at the port");
    ShipInTown(1, 5, "Two", m_rival);
    m_chart->SetMarkerTooltip(at, 0x40000, 5);
    EXPECT_EQ(Tooltip(), "2 Ships of fellow players are at anchor at the harbour");

    const uint16_t leader = ShipInTown(2, 5, "Lead", m_rival);
    const uint16_t member = ShipInTown(1, 5, "Follow", m_rival);
    // An official convoy, which has a marker of its own and is named after its owner.
    Convoy({leader, member}, false, 5);
    m_chart->SetMarkerTooltip(at, 0x200000, 5);
    EXPECT_EQ(Tooltip(), "Convoy from Hinrich Castorp is waiting in the town");
    m_chart->SetMarkerTooltip(at, 0x40000, 5);
    EXPECT_EQ(Tooltip(), "2 Ships of fellow players are at anchor at the harbour")
        << "an open convoy's ships apart";

    // A trader run by the computer, so its ship counts as a competitor's and not as a fellow
    // player's.
    const uint16_t computer = g_World.AddTrader(7, 1, 0, 0);
    ShipInTown(1, 5, "Cog of the guild", computer);
    m_chart->SetMarkerTooltip(at, 0x80000, 5);
    EXPECT_EQ(Tooltip(), "The ship of a competitor is at anchor at the harbour");
}

}  // namespace

// A click on a town where the player has neither ship nor office opens the town's information,
// its population in hundreds as the sea chart shows it.
TEST_F(NavMapOrdersTest, AClickOnATownWithoutThePlayerOpensItsInformation) {
    CTownInfoDialog info;
    info.LoadFromIni("./scripts/BuildingParchment.ini", 0);
    // The chart opens the dialog through this global. It points to a local object and is cleared
    // right after the click, before any check can end the test.
    g_TownInfoDialog = &info;
    g_Towns[6].m_population = 4271;
    Mouse(Screen(TownClick(6)), kMouseLeftHeld);
    Mouse(Screen(TownClick(6)), kMouseLeftReleased);
    g_TownInfoDialog = nullptr;
    EXPECT_TRUE(info.IsVisible());
    EXPECT_EQ(info.ShownTownIndex(), 6);
    // Rounded down to whole hundreds: 4271 / 100 = 42, shown as 4200.
    EXPECT_EQ(info.GetShownPopulation(), 4200);
    info.Close();
    // The dialog is closed and its controls released while the graphics still exist and before the
    // local object goes.
    info.ReleaseControls();
}
