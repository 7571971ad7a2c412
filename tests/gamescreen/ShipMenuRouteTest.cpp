// The ship menu's automatic trade route page: the rows built from the ring of stops, the town
// choice and what it posts, dragging a stop, "active", the "Goods" buttons and a broken ring.
// The route table has 26-pixel rows with 2 pixels between them; commands are read from the
// session's command journal.
#include "ShipMenuFixture.h"

#include "common/CommandTypes.h"
#include "dialogs/AutoTradeParchment.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/TradeRoutePool.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Has to equal RowHeight plus RowSpacing of the section SetUp writes, 26 + 2. DroppingAStopMovesIt
// measures its drop positions in it and asserts it against the distance of the first two rows.
constexpr int32_t kPitch = 28;

// A test makes a ship with Led, links its stops with Route, shows the page with OpenPage, acts
// through Click, ChooseTown or Drag, and compares what Posted returns. OpenPage empties the
// journal at its end, so a command has to come from an action after it to be seen.
class ShipMenuRouteTest : public ShipMenuTest {
protected:
    void SetUp() override {
        ShipMenuTest::SetUp();
        // Section 12 is the one OpenPage loads into the route table; the number there and here
        // must stay the same.
        WriteFile("scripts/route.ini",
                  "[Chart12]\nColumns = 3\nColumnSize = 14 60 120\nColumnSpacing = 2 2 0\n"
                  "RowHeight = 26\nRowSpacing = 2\nHeadHeight = 28\nHeadFontID = 0\n"
                  "Pos = 4 90\n");
        // The "Goods" buttons reach the dialog through this global, so pointing it at the
        // fixture's own object lets a test read what was opened.
        g_AutoTradeParchment = &m_dialog;
        g_GameSession.SetCommandJournal(true);
    }
    // The town choice is reached through m_menu, so it is closed before the base class tears down.
    // The global is cleared because m_dialog goes away with the fixture.
    void TearDown() override {
        m_menu->m_townChoice.Close();
        g_GameSession.SetCommandJournal(false);
        g_AutoTradeParchment = nullptr;
        CDialogBG::ResetSharedSettings();
        ShipMenuTest::TearDown();
    }

    // An own ship in town 0 with a captain.
    uint16_t Led() {
        // The captain matters for "active": a lone ship without one posts nothing when the button
        // is clicked.
        const uint16_t ship = Ship(static_cast<uint8_t>(m_player), 0);
        g_Fleet.m_ships[ship].m_captain = g_Fleet.CreateCaptain(1);
        return ship;
    }
    // A ring of stops for the towns in order; the stop at mark carries the start mark (none for
    // -1) and the ship stands at the stop at current. The stops, in pool order.
    static std::vector<uint16_t> Route(uint16_t ship, const std::vector<uint8_t>& towns, int mark = 0,
                                       int current = 0) {
        // Needs at least one town, and current must be a valid position in towns, because the
        // ship's stop is read from the list without a check.
        std::vector<uint16_t> stops;
        for (const uint8_t town : towns) {
            const uint16_t s = g_TradeRoutePool.AllocateStop();
            g_TradeRoutePool.GetStop(s)->m_town = town;
            stops.push_back(s);
        }
        // The modulo closes the ring: with three stops the last links to (2 + 1) % 3 = 0, and a
        // single stop links to itself.
        for (size_t k = 0; k < stops.size(); ++k)
            g_TradeRoutePool.GetStop(stops[k])->m_next = stops[(k + 1) % stops.size()];
        if (mark >= 0)
            g_TradeRoutePool.GetStop(stops[static_cast<size_t>(mark)])->m_flags = TradeRouteStop::kBalance;
        // The ship's stop and the mark are set independently, so a test can tell which of the two
        // the page starts its rows from.
        g_Fleet.m_ships[ship].m_routeStop = stops[static_cast<size_t>(current)];
        return stops;
    }
    // Opens the menu on the route page with the route table loaded.
    void OpenPage(std::vector<uint16_t> ships, uint8_t kind = 0) {
        // The list's tiles (a menu going away clears the parchments' shared settings).
        CDialogBG::SetTileSize(16);
        Open(std::move(ships), kind);
        // The fixture's own section replaces whatever table the menu had after opening, which
        // gives the rows the pitch the drag test counts on.
        ASSERT_TRUE(m_menu->m_routeTable.LoadFromIni("./scripts/route.ini", 12));
        m_menu->ResetCaptions();
        // The tab is set directly instead of through a button click, so the page's widgets and
        // "active" have to be shown by hand as well.
        m_menu->m_tab = TAB_AUTOTRADE;
        m_menu->ShowPageWidgets(false);
        m_menu->m_activeBtn.SetVisible(true);
        Frames(1);
        // The result is dropped on purpose: this empties the journal of anything opening the page
        // has posted.
        Posted();
    }
    // Sends a complete press and release without a frame in between. Callers run Frames(1)
    // afterwards, before they look at the result.
    static void Click(CViperButton& button) {
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        button.OnMouse({}, kMouseLeftReleased);
        button.OnMouseLeave(0);
    }
    // Clicks a row's town button and picks the town from the list that opens.
    void ChooseTown(int32_t row, uint8_t town) {
        // The town has to be one the open list accepts. With 20, for example, the list would stay
        // open and the check after the choice would fail.
        Click(m_menu->m_routeTownBtns[row]);
        Frames(1);
        // A failed ASSERT leaves only this helper, not the calling test, so the test's own checks
        // still run and may fail as well.
        ASSERT_TRUE(m_menu->m_townChoice.IsListOpen());
        EXPECT_FALSE(m_menu->m_activeBtn.IsEnabled()) << "the rows wait for the choice";
        EXPECT_FALSE(m_menu->m_routeTownBtns[0].IsEnabled());
        // The choice is handed straight to the menu instead of clicking in the list; the frame
        // below then lets the rows follow it before the caller looks.
        m_menu->OnTownChosen(town);
        EXPECT_FALSE(m_menu->m_townChoice.IsListOpen());
        Frames(1);
    }
    // The commands posted since the last call.
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        // Turning the journal on again starts it afresh. Without this a second call would return
        // the earlier commands too.
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    // A hidden button gives "." instead of being left out, so an entry's index is its row and one
    // comparison checks both text and visibility.
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (const CScrollButton& b : m_menu->m_routeTownBtns)
            out.push_back(b.IsVisible() ? b.GetText() : ".");
        return out;
    }
    // Takes y in the same coordinates as GetY, not relative to the table. The drag state is set
    // directly, without mouse events.
    void Drag(int32_t row, int32_t y) {
        CScrollButton& b = m_menu->m_routeTownBtns[row];
        b.SetDragged(true);
        // This frame lets the menu see the drag before the button moves. The new position is set
        // before the drag ends, so the next frame finds the button at its drop place.
        Frames(1);
        b.SetPosition(b.GetX(), y, 0);
        b.SetDragged(false);
        Frames(1);
    }

    // g_AutoTradeParchment points here between SetUp and TearDown, so the object must live as long
    // as the fixture.
    CAutoTradeParchment m_dialog;
};

// Without stops the "Select town" row is row 0 and has no stop before it, so the choice posts
// CMD_ADD_ROUTE_STOP with the ship, not an edit of a stop.
TEST_F(ShipMenuRouteTest, AShipWithoutARouteChoosesItsFirstTown) {
    const uint16_t ship = Led();
    OpenPage({ship});
    const std::vector<std::string> one = {"Select town", ".", ".", ".", ".", ".", ".", ".", ".", "."};
    EXPECT_EQ(Captions(), one);
    EXPECT_FALSE(m_menu->m_routeGoodsBtns[0].IsVisible());
    EXPECT_FALSE(m_menu->m_activeBtn.IsEnabled());

    ChooseTown(0, 5);
    EXPECT_EQ(Posted(), (std::vector<GameCommand>{GameCommand(CMD_ADD_ROUTE_STOP, ship, 5)}));
    EXPECT_TRUE(m_menu->m_activeBtn.IsEnabled());
    EXPECT_TRUE(m_menu->m_routeTownBtns[0].IsEnabled());

    // A town off the chart's twenty is no choice; closing the list chooses nothing.
    Click(m_menu->m_routeTownBtns[0]);
    Frames(1);
    // Towns count from 0 to 19, so 20 is the first value past the end. The refused choice leaves
    // the list open, and only Close ends it.
    m_menu->OnTownChosen(20);
    EXPECT_TRUE(m_menu->m_townChoice.IsListOpen());
    m_menu->m_townChoice.Close();
    Frames(1);
    EXPECT_TRUE(Posted().empty());
    EXPECT_TRUE(m_menu->m_routeTownBtns[0].IsEnabled());
}

TEST_F(ShipMenuRouteTest, TheMenuClosingClosesItsTownList) {
    OpenPage({Led()});
    Click(m_menu->m_routeTownBtns[0]);
    Frames(1);
    ASSERT_TRUE(m_menu->m_townChoice.IsListOpen());
    m_menu->BeginClose();
    EXPECT_FALSE(m_menu->m_townChoice.IsListOpen());
    // Town 5 is a valid choice, so nothing but the closed list can be the reason that no command
    // is posted.
    m_menu->OnTownChosen(5);
    Frames(1);
    EXPECT_TRUE(Posted().empty());
}

// A row with a stop replaces that stop's town. The row behind the last stop has none of its own,
// so it names the last stop and sets insert to 1.
TEST_F(ShipMenuRouteTest, ATownChoiceEditsTheStopOfItsRow) {
    // The ring starts at its mark: pool stops b, c, a with the mark on the third are listed
    // a, b, c.
    struct Case {
        const char* name;
        int32_t row;
        int32_t stop;  // ring position of the stop posted
        uint32_t insert;
    };
    const Case cases[] = {
        {"the first row replaces its town", 0, 0, 0},
        {"the last stop's row", 2, 2, 0},
        {"the row after the last stop inserts behind it", 3, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMenu();
        const uint16_t ship = Led();
        // The mark is on pool stop 2 and the ship stands at pool stop 1. Rows starting from the
        // ship would begin with town 2, so the caption check for town 0 proves that the mark
        // decides.
        const std::vector<uint16_t> pool = Route(ship, {1, 2, 0}, 2, 1);
        const std::vector<uint16_t> ring = {pool[2], pool[0], pool[1]};
        OpenPage({ship});
        EXPECT_EQ(Captions()[0], GetTownName(0));
        EXPECT_EQ(Captions()[2], GetTownName(2));
        EXPECT_EQ(Captions()[3], "Select town");
        ChooseTown(c.row, 9);
        // Row 3 has no stop, so its expected command carries ring[2], which is pool[1], with
        // insert 1. Row 0 carries ring[0], which is pool[2], with insert 0.
        EXPECT_EQ(Posted(), (std::vector<GameCommand>{GameCommand(
                                CMD_EDIT_ROUTE_STOP, ring[static_cast<size_t>(c.stop)], c.insert, 9, ship)}));
    }
}

// Ten stops use up the ten row buttons, so no "Select town" row is left over. The stop and row
// counts stay at ten although four buttons are hidden, since they count the route and not the
// view.
TEST_F(ShipMenuRouteTest, TenStopsFillTheRowsAndScroll) {
    const uint16_t ship = Led();
    Route(ship, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    OpenPage({ship});
    const std::vector<std::string> captions = Captions();
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "Select town"), 0);
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "."), 4) << "six rows in view";
    EXPECT_EQ(m_menu->m_routeStopCount, 10);
    EXPECT_EQ(m_menu->m_routeList.GetRowCount(), 10);
    EXPECT_TRUE(m_menu->m_routeList.GetScrollbar().IsVisible());
}

TEST_F(ShipMenuRouteTest, DroppingAStopMovesIt) {
    struct Case {
        const char* name;
        int32_t row;
        int32_t dropY;  // pixels below the first row's top
        int32_t moved;  // ring positions; -1: nothing posted
        int32_t behind;
        uint32_t first;
    };
    // The drop position decides the new neighbour. Row 0 dropped at 28 + 14 = 42 lies between the
    // tops 28 and 56, so stop 0 goes behind stop 1. A drop at 33 is 5 pixels off row 1's own top
    // and changes nothing, and the last stop dropped at 112 is last already.
    const Case cases[] = {
        {"onto the first row: behind the last stop, first of the ring", 1, 0, 1, 2, 1},
        {"between the second and third rows", 0, kPitch + kPitch / 2, 0, 1, 0},
        {"on its own row", 1, kPitch, -1, 0, 0},
        {"a little below its own row", 1, kPitch + 5, -1, 0, 0},
        {"the last stop below every stop", 2, 4 * kPitch, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMenu();
        const uint16_t ship = Led();
        const std::vector<uint16_t> ring = Route(ship, {3, 4, 5});
        OpenPage({ship});
        // Read from the button because Drag needs positions in the button's own coordinates, while
        // the cases count from the first row.
        const int32_t top = m_menu->m_routeTownBtns[0].GetY();
        ASSERT_EQ(m_menu->m_routeTownBtns[1].GetY(), top + kPitch);
        Drag(c.row, top + c.dropY);
        std::vector<GameCommand> expected;
        if (c.moved >= 0)
            expected.push_back(GameCommand(CMD_MOVE_ROUTE_STOP, ship, ring[static_cast<size_t>(c.moved)],
                                           ring[static_cast<size_t>(c.behind)], c.first));
        EXPECT_EQ(Posted(), expected);
        // The button returns to its row whether or not a command was posted; a move shows in the
        // rows only through the route itself.
        EXPECT_EQ(m_menu->m_routeTownBtns[c.row].GetY(), top + c.row * kPitch) << "back in its row";
        EXPECT_FALSE(m_menu->m_dragging);
    }
}

// One large ship is enough to bar a convoy: the snaikka may enter alone, but the holk behind it
// takes towns 2 and 9 off the list.
TEST_F(ShipMenuRouteTest, LargeShipsCannotChooseTownsThatBarThem) {
    g_Towns[2].m_stateFlags |= TSF_NO_LARGE_SHIPS;
    g_Towns[9].m_stateFlags |= TSF_NO_LARGE_SHIPS;
    struct Case {
        const char* name;
        uint8_t shipClass;
        uint8_t memberClass;  // 255: no convoy
        bool barred;
    };
    const Case cases[] = {
        {"a crayer alone", 1, 255, false},
        {"a cog alone", 2, 255, true},
        {"a snaikka leading a holk", 0, 3, true},
        {"a snaikka leading a crayer", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMenu();
        const uint16_t ship = Led();
        g_Fleet.m_ships[ship].m_class = c.shipClass;
        if (c.memberClass != 255) {
            const uint16_t member = Ship(static_cast<uint8_t>(m_player), 0);
            g_Fleet.m_ships[member].m_class = c.memberClass;
            Convoy({ship, member});
        }
        // Only the leader is passed. The member's class has to be found through the convoy, not
        // through the selection.
        OpenPage({ship}, c.memberClass != 255 ? SEL_CONVOY : 0);
        Click(m_menu->m_routeTownBtns[0]);
        Frames(1);
        ASSERT_TRUE(m_menu->m_townChoice.IsListOpen());
        // Sorted because the test checks which towns are offered, not their order in the list.
        std::vector<uint8_t> towns = m_menu->m_townChoice.GetRequest().items;
        std::sort(towns.begin(), towns.end());
        std::vector<uint8_t> expected;
        for (uint8_t t = 0; t < kTownCount; ++t)
            if (!c.barred || (t != 2 && t != 9))
                expected.push_back(t);
        EXPECT_EQ(towns, expected);
        m_menu->m_townChoice.Close();
        Frames(1);
    }
}

TEST_F(ShipMenuRouteTest, ActiveStartsAndStopsTheRoute) {
    struct Case {
        const char* name;
        // Fills the ships to select and, for a convoy, the kind through the pointers, and returns
        // the ship index the command should carry.
        std::function<uint16_t(std::vector<uint16_t>*, uint8_t*)> setUp;  // the expected p1
        uint32_t p2;                                                      // 2: nothing posted
    };
    const uint8_t own = static_cast<uint8_t>(m_player);
    const Case cases[] = {
        {"a ship with a captain starts",
         [&](std::vector<uint16_t>* ships, uint8_t*) {
             ships->push_back(Led());
             return ships->front();
         },
         1},
        {"without captain and convoy nothing happens",
         [&](std::vector<uint16_t>* ships, uint8_t*) {
             // The route and the click are the same as in the other cases; the missing captain
             // alone keeps the command from being posted.
             ships->push_back(Ship(own, 0));
             return ships->front();
         },
         2},
        {"a running route stops",
         [&](std::vector<uint16_t>* ships, uint8_t*) {
             ships->push_back(Led());
             g_Fleet.m_ships[ships->front()].m_flags |= SHIP_AUTO_ROUTE;
             return ships->front();
         },
         0},
        {"a convoy's route stops with the first member's index",
         [&](std::vector<uint16_t>* ships, uint8_t* kind) {
             const uint16_t member = Ship(own, 0);
             const uint16_t leader = Ship(own, 0);
             // The convoy is listed member first and then given the other ship as leader. This
             // tells the two apart: the running flag sits on the leader, yet the stop command
             // names the first member.
             const uint16_t convoy = Convoy({member, leader});
             g_Fleet.m_convoys[convoy].m_leader = leader;
             g_Fleet.m_ships[leader].m_flags |= SHIP_AUTO_ROUTE;
             ships->push_back(member);
             *kind = SEL_CONVOY;
             return member;
         },
         0},
        {"a convoy without captain starts with its leader",
         [&](std::vector<uint16_t>* ships, uint8_t* kind) {
             // Neither ship has a captain. Compared with the lone ship above, being in a convoy is
             // what lets the route start.
             const uint16_t leader = Ship(own, 0);
             Convoy({leader, Ship(own, 0)});
             ships->push_back(leader);
             *kind = SEL_CONVOY;
             return leader;
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMenu();
        std::vector<uint16_t> ships;
        uint8_t kind = 0;
        const uint16_t p1 = c.setUp(&ships, &kind);
        OpenPage(ships, kind);
        // The stops go to the ship the menu takes as the route's owner, which for a convoy need
        // not be the selected one. It can be asked only once the menu is open, so the route is
        // made late and a further frame lets the page pick it up.
        Route(m_menu->RouteOwner(), {1, 2});
        Frames(1);
        // Holds for the case that posts nothing too: there the button is enabled and the click
        // itself has no effect.
        ASSERT_TRUE(m_menu->m_activeBtn.IsEnabled());
        Click(m_menu->m_activeBtn);
        Frames(1);
        std::vector<GameCommand> expected;
        if (c.p2 != 2)
            expected.push_back(GameCommand(CMD_START_TRADE_ROUTE, p1, c.p2));
        EXPECT_EQ(Posted(), expected);
    }
}

TEST_F(ShipMenuRouteTest, GoodsOpensTheStopsOrders) {
    const uint16_t ship = Led();
    // With the mark on pool stop 1 the rows run pool[1], pool[2], pool[0], so row 2 belongs to the
    // first stop allocated.
    const std::vector<uint16_t> pool = Route(ship, {1, 2, 3}, 1);
    OpenPage({ship});
    Click(m_menu->m_routeGoodsBtns[2]);
    Frames(1);
    EXPECT_EQ(m_dialog.OpenCount(), 1);
    EXPECT_EQ(m_dialog.GetStop(), pool[0]) << "the third stop from the mark";
    EXPECT_EQ(m_dialog.GetShip(), ship);
    EXPECT_FALSE(m_dialog.IsConvoy());
}

// A walk that waited only for its starting stop would never end on some of these rings, so it also
// has to end at a stop it has already listed and at a link that leads to no stop.
TEST_F(ShipMenuRouteTest, ABrokenRingEndsTheWalk) {
    struct Case {
        const char* name;
        std::function<void(const std::vector<uint16_t>&, uint16_t)> damage;  // stops, ship
        std::vector<uint8_t> towns;                                          // the rows' towns
    };
    // The undamaged ring is 0, 1, 2, 3 with the mark on 0 and the ship at 1. In the first case the
    // walk goes 1, 2 and back to 1, never reaching the mark, so the rows start at the ship's stop.
    // In the second, stop 1 leads nowhere and is the only row.
    const Case cases[] = {
        {"a link back into the ring: from the current stop, which no longer meets the mark",
         [](const std::vector<uint16_t>& s, uint16_t) { g_TradeRoutePool.GetStop(s[2])->m_next = s[1]; },
         {1, 2}},
        {"a link out of the pool",
         [](const std::vector<uint16_t>& s, uint16_t) { g_TradeRoutePool.GetStop(s[1])->m_next = 60000; },
         {1}},
        {"a link back into the ring behind the mark",
         [](const std::vector<uint16_t>& s, uint16_t ship) {
             // The ship is moved to stop 0, where the mark is. The walk lists 0, 1, 2, 3 and then
             // meets 2 again, which is not where it began.
             g_TradeRoutePool.GetStop(s[3])->m_next = s[2];
             g_Fleet.m_ships[ship].m_routeStop = s[0];
         },
         {0, 1, 2, 3}},
        {"no start mark: from the current stop",
         [](const std::vector<uint16_t>& s, uint16_t) { g_TradeRoutePool.GetStop(s[0])->m_flags = 0; },
         {1, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMenu();
        g_TradeRoutePool.Clear();
        const uint16_t ship = Led();
        const std::vector<uint16_t> stops = Route(ship, {0, 1, 2, 3}, 0, 1);
        c.damage(stops, ship);
        OpenPage({ship});
        std::vector<std::string> expected;
        for (const uint8_t town : c.towns)
            expected.push_back(GetTownName(town));
        expected.push_back("Select town");
        // Fills up with "." for the hidden rows behind the "Select town" row, to match the length
        // Captions returns.
        expected.resize(kRouteRowCount, ".");
        EXPECT_EQ(Captions(), expected);
    }
}

}  // namespace
