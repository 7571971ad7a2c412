// The ship side menu's views: the view and page chosen when it opens, the buttons each view
// allows, which foreign ships may be looked at, the list clicks, the convoy's member list and
// the tables' row counts.
#include "ShipMenuFixture.h"

#include "dialogs/TradeParchment.h"
#include "platform/WindowMessages.h"

#include <map>
#include <string>

namespace {

// The town view as the menu asks it: whether it is up and which town it shows.
class ShownTownView : public ILightningView {
public:
    // The inspection cases set both fields directly. Town 255 is the number the ship helpers are
    // given for a ship at sea, so a default view is hidden and names none of the ports the cases
    // use.
    bool IsShown() const override { return shown; }
    int ShownTown() const override { return town; }
    bool shown = false;
    int town = 255;
};

// Each case rebuilds the same small world, opens the menu with a list of ships and kind flags, and
// compares the view, the page and the whole selection that result. The ships opened and the ships
// shown can differ: opening on M with SEL_CONVOY gives L and M.
TEST_F(ShipMenuTest, OpeningChoosesTheViewAndPage) {
    struct Case {
        const char* name;
        std::string ships;
        uint8_t kind;
        ShipMenuView view;
        ShipMenuTab tab;
        std::string shown;  // the whole selection once open
    };
    // A, B: own ships; F: a rival's; L leads M in an own convoy; R leads S in a rival's
    // convoy; T is alone in an own town-attack convoy.
    const Case cases[] = {
        {"own ship", "A", 0, VIEW_OWN_SHIP, TAB_GOODS, "A"},
        {"own ship picked in a battle", "A", SEL_BATTLE, VIEW_OWN_SHIP, TAB_DECK, "A"},
        {"a group of one", "A", SEL_GROUP, VIEW_SHIPS, TAB_SHIPS, "A"},
        {"two ships", "AB", 0, VIEW_SHIPS, TAB_SHIPS, "AB"},
        {"a convoy member alone", "M", 0, VIEW_OWN_SHIP, TAB_GOODS, "M"},
        {"foreign ship", "F", SEL_SINGLE, VIEW_FOREIGN_SHIP, TAB_SPYGLASS, "F"},
        {"own convoy through a member", "M", SEL_CONVOY, VIEW_OWN_CONVOY, TAB_SHIPS, "LM"},
        {"foreign convoy", "S", SEL_CONVOY, VIEW_FOREIGN_CONVOY, TAB_SPYGLASS, "RS"},
        {"town-attack convoy", "T", SEL_CONVOY, VIEW_OWN_SHIP, TAB_GOODS, "T"},
        {"convoy flag on a ship in none", "A", SEL_CONVOY, VIEW_OWN_SHIP, TAB_GOODS, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes first and both traders are added again after it, so ships and convoys of
        // an earlier case cannot decide a later one. The player's index goes to the session and to
        // the fixture at once, because the ships of "ABLMT" take their owner from m_player.
        ResetSimulation();
        g_GameSession.m_currentPlayer = m_player = g_World.AddTrader(0, 0, 0, 0);
        m_rival = g_World.AddTrader(3, 0, 0, 0);
        NewMenu();
        // Ship indexes are only known once the ships exist, so the cases name ships by letter and
        // this map turns the letters into indexes afterwards.
        std::map<char, uint16_t> ship;
        for (const char role : std::string("ABLMT"))
            ship[role] = Ship(static_cast<uint8_t>(m_player), 0);
        for (const char role : std::string("FRS"))
            ship[role] = Ship(static_cast<uint8_t>(m_rival), 0);
        Convoy({ship['L'], ship['M']});
        Convoy({ship['R'], ship['S']});
        // T has a convoy entry like L and M, but a temporary one. Opened with SEL_CONVOY it must
        // still end in the single ship view, which shows that being in a convoy is not enough to
        // get the convoy view.
        Convoy({ship['T']}, CONVOY_TEMPORARY);
        // Keeps the order of the letters, so the comparison below also checks the order of the
        // list: "S" opened as a convoy has to come out as R, then S, with the leader in front.
        const auto list = [&](const std::string& roles) {
            std::vector<uint16_t> out;
            for (const char role : roles)
                out.push_back(ship[role]);
            return out;
        };
        Open(list(c.ships), c.kind);
        EXPECT_EQ(m_menu->GetView(), c.view);
        EXPECT_EQ(m_menu->GetTab(), c.tab);
        EXPECT_EQ(Selection(), list(c.shown));
    }
}

// Follows one convoy from opening until the menu lets it go. The list keeps the order of the
// member chain, while the current member is the leader wherever it stands in that chain.
TEST_F(ShipMenuTest, TheConvoyViewsShowTheLeaderAsCurrentMember) {
    const uint16_t leader = Ship(static_cast<uint8_t>(m_player), 0);
    const uint16_t member = Ship(static_cast<uint8_t>(m_player), 0);
    const uint16_t gone = Ship(static_cast<uint8_t>(m_player), 0);
    const uint16_t last = Ship(static_cast<uint8_t>(m_player), 0);
    const uint16_t convoy = Convoy({member, leader, gone, last});
    // The leader is set by hand to the second ship of the chain. If it were the first, the test
    // could not tell "the leader is current" from "the first in the list is current".
    g_Fleet.m_convoys[convoy].m_leader = leader;
    g_Fleet.m_ships[gone].m_state = kFirstFreeShipState;  // left out of the list
    // Opened through the last ship, so the current member checked below is neither the ship that
    // was picked nor the first of the chain.
    Open({last}, SEL_CONVOY);
    EXPECT_EQ(Selection(), (std::vector<uint16_t>{member, leader, last}));
    EXPECT_EQ(Selection(false), std::vector<uint16_t>{leader});

    // A member that leaves the chain drops out of the list at the next frame.
    g_Fleet.m_ships[leader].m_nextInList = last;
    // The chain now runs from the leader straight to the last ship. The change flag announces this
    // to the menu, yet the list stays the same three ships, since the one unlinked had already
    // been left out for its state.
    g_Fleet.m_convoys[convoy].m_changeFlags = CONVOY_CHANGED_MEMBERS;
    const uint32_t generation = m_menu->GetSelectionGeneration();
    Frames(1);
    EXPECT_EQ(Selection(), (std::vector<uint16_t>{member, leader, last}));
    // Here the ship stays in the chain and only its state changes; the test does not set the
    // change flag again. The next frame must still drop it, leaving the leader and the last ship.
    g_Fleet.m_ships[member].m_state = kFirstFreeShipState;
    Frames(1);
    EXPECT_EQ(Selection(), (std::vector<uint16_t>{leader, last}));
    EXPECT_NE(m_menu->GetSelectionGeneration(), generation) << "a changed list is a new selection";

    // A convoy leaving on an expedition lets go of the selection.
    g_Fleet.m_convoys[convoy].m_state = 17;
    // The convoy's own state is checked per frame too: the two remaining ships are untouched, and
    // still the selection becomes empty.
    Frames(1);
    EXPECT_TRUE(Selection().empty());
}

// Covers the seven convoy and page buttons in one string per case, so a change in the rules shows
// up as one differing sign. Read "+++-.++" as goods, crew and deck enabled, automatic trade
// disabled, convoy build hidden, dissolve and show enabled.
TEST_F(ShipMenuTest, ButtonsPerView) {
    // Goods, crew, deck, automatic trade, convoy build, dissolve, show: '+' enabled and shown,
    // '-' disabled and shown, '.' hidden.
    struct Case {
        const char* name;
        // A function and not a finished list, because the array is built before the loop starts.
        // Each case's ships are made only in its own turn, after NewMenu has run.
        std::function<std::pair<std::vector<uint16_t>, uint8_t>()> select;
        const char* buttons;
    };
    const uint8_t own = static_cast<uint8_t>(m_player);
    const uint8_t rival = static_cast<uint8_t>(m_rival);
    // Makes a convoy of two in town 0 and returns its leader. Only the leader gets the given
    // state, so the cases for states 18 and 19 show that the leader's state alone disables
    // dissolving.
    const auto convoyOf = [this](uint8_t owner, uint16_t leaderState) {
        const uint16_t leader = Ship(owner, 0, leaderState);
        Convoy({leader, Ship(owner, 0)});
        return leader;
    };
    const Case cases[] = {
        {"group that can form a convoy",
         [&] {
             // Both ships lie in town 2 and differ only in state, 0 by default against 1, which
             // does not keep the fifth button, convoy build, from being enabled.
             return std::make_pair(std::vector<uint16_t>{Ship(own, 2), Ship(own, 2, 1)}, SEL_GROUP);
         },
         "----+-."},
        {"group in two towns",
         [&] {
             // The same pair of own ships as above, but in towns 2 and 3: being apart is enough to
             // disable the convoy build button while leaving it visible.
             return std::make_pair(std::vector<uint16_t>{Ship(own, 2), Ship(own, 3)}, SEL_GROUP);
         },
         "------."},
        {"group with a ship in a convoy",
         [&] {
             return std::make_pair(std::vector<uint16_t>{Ship(own, 2), convoyOf(own, 0)}, SEL_GROUP);
         },
         "------."},
        {"own ship in port", [&] { return std::make_pair(std::vector<uint16_t>{Ship(own, 2)}, uint8_t{0}); },
         "+++-+-."},
        {"own ship with a captain",
         [&] {
             const uint16_t s = Ship(own, 2);
             // The captain is the only difference from the plain ship in port, and the fourth
             // sign, automatic trade, goes from '-' to '+'. The convoy cases further down show
             // that button enabled without a captain being made here.
             g_Fleet.m_ships[s].m_captain = g_Fleet.CreateCaptain(1);
             return std::make_pair(std::vector<uint16_t>{s}, uint8_t{0});
         },
         "+++++-."},
        {"own ship at sea", [&] { return std::make_pair(std::vector<uint16_t>{Ship(own, 255)}, uint8_t{0}); },
         "+++---."},
        {"own ship in a convoy",
         [&] { return std::make_pair(std::vector<uint16_t>{convoyOf(own, 0)}, uint8_t{0}); }, "+++-.++"},
        {"own ship in a convoy, state 18",
         [&] { return std::make_pair(std::vector<uint16_t>{convoyOf(own, 18)}, uint8_t{0}); }, "+++-.-+"},
        {"own ship in a convoy, state 19",
         [&] { return std::make_pair(std::vector<uint16_t>{convoyOf(own, 19)}, uint8_t{0}); }, "+++-.-+"},
        {"own ship in a town-attack convoy",
         [&] {
             const uint16_t s = Ship(own, 2);
             // The temporary convoy changes nothing for the buttons: the result is the "+++-+-."
             // of an own ship in port, with building still offered and the show button hidden.
             Convoy({s}, CONVOY_TEMPORARY);
             return std::make_pair(std::vector<uint16_t>{s}, uint8_t{0});
         },
         "+++-+-."},
        {"own convoy", [&] { return std::make_pair(std::vector<uint16_t>{convoyOf(own, 0)}, SEL_CONVOY); },
         "+--+.++"},
        {"own convoy, leader in state 19",
         [&] { return std::make_pair(std::vector<uint16_t>{convoyOf(own, 19)}, SEL_CONVOY); }, "+--+.-+"},
        {"foreign ship alone",
         [&] { return std::make_pair(std::vector<uint16_t>{Ship(rival, 2)}, uint8_t{0}); }, "----.--"},
        {"foreign ship in a convoy",
         [&] { return std::make_pair(std::vector<uint16_t>{convoyOf(rival, 0)}, uint8_t{0}); }, "----.-+"},
        {"foreign convoy",
         [&] { return std::make_pair(std::vector<uint16_t>{convoyOf(rival, 0)}, SEL_CONVOY); }, "----.-+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMenu();
        // An own ship in the foreign ships' town makes them inspectable.
        Ship(own, 0);
        // Runs after the own ship in town 0 is made, where convoyOf puts its ships. The foreign
        // ship alone lies in town 2 instead, and its show button is disabled because it has no
        // convoy to show.
        const auto [ships, kind] = c.select();
        Open(ships, kind);
        CSideMenu_Ship& m = *m_menu;
        std::string seen;
        // The buttons stand in the order of the signs, and the two lists must be kept in step.
        // Visibility is asked first, so a hidden button gives '.' whether or not it is enabled.
        for (const CViperButton* b : {&m.m_goodsBtn, &m.m_crewBtn, &m.m_deckBtn, &m.m_autoTradeBtn,
                                      &m.m_konvoiBuildBtn, &m.m_konvoiDissolveBtn, &m.m_konvoiShowBtn})
            seen += !b->IsVisible() ? '.' : b->IsEnabled() ? '+' : '-';
        EXPECT_EQ(seen, c.buttons);
    }
}

// The rival's convoy is opened while an own ship lies in the same town, then that ship is moved
// away. The menu has to notice this in a frame, without being opened again.
TEST_F(ShipMenuTest, ForeignConvoysOfferTheirListOnlyWhileInspectable) {
    const uint16_t leader = Ship(static_cast<uint8_t>(m_rival), 5);
    Convoy({leader, Ship(static_cast<uint8_t>(m_rival), 5)});
    const uint16_t watcher = Ship(static_cast<uint8_t>(m_player), 5);
    Open({leader}, SEL_CONVOY);
    ASSERT_EQ(m_menu->GetView(), VIEW_FOREIGN_CONVOY);
    // Foreign convoys open on the spyglass page, so the list page is set by hand. The frame that
    // follows must leave it there as long as the convoy can be seen.
    m_menu->m_tab = TAB_SHIPS;
    Frames(1);
    EXPECT_TRUE(m_menu->m_konvoiShowBtn.IsEnabled());
    EXPECT_EQ(m_menu->GetTab(), TAB_SHIPS);
    // The own ship leaves the town: the convoy is out of sight and its list with it.
    g_Fleet.m_ships[watcher].m_currentTown = 6;
    // One frame has to do three things together: mark the convoy as not inspectable, go back from
    // the list to the spyglass page, and disable the button that would lead to the list again.
    Frames(1);
    EXPECT_TRUE(m_menu->m_notInspectable);
    EXPECT_EQ(m_menu->GetTab(), TAB_SPYGLASS);
    EXPECT_FALSE(m_menu->m_konvoiShowBtn.IsEnabled());
}

// Puts one target ship in a fresh world per case and asks IsShipInspectable directly, without
// opening the menu. In port an own ship, an own office or the town view gives sight; at sea it
// takes an own ship that has the target in its sight list.
TEST_F(ShipMenuTest, WhichForeignShipsMayBeLookedAt) {
    ShownTownView townView;
    struct Case {
        const char* name;
        std::function<uint16_t()> make;
        bool inspectable;
    };
    const uint8_t own = static_cast<uint8_t>(m_player);
    const uint8_t rival = static_cast<uint8_t>(m_rival);
    // The watcher is at sea and holds the target in slot 1 of its sight list, not slot 0, so
    // looking at the first slot alone would not find it.
    const auto seenBy = [this, own](uint16_t target) {
        const uint16_t watcher = Ship(own, 255);
        g_Fleet.m_ships[watcher].m_shipsInSight[1] = target;
    };
    const Case cases[] = {
        {"own ship", [&] { return Ship(own, 4); }, true},
        {"in port where an own ship lies",
         [&] {
             Ship(own, 4);
             return Ship(rival, 4);
         },
         true},
        {"in port where an own ship is under repair",
         [&] {
             // State 6 is the repair of the case's name. The watching ship still counts as
             // present, unlike a target in state 10 further down, which stays hidden although an
             // own ship lies in its town.
             Ship(own, 4, 6);
             return Ship(rival, 4);
         },
         true},
        {"in port with own ships elsewhere",
         [&] {
             Ship(own, 5);
             return Ship(rival, 4);
         },
         false},
        {"in port with an own office there",
         [&] {
             g_World.FindKontor(m_player, 4, true);
             return Ship(rival, 4);
         },
         true},
        {"in port shown by the town view",
         [&] {
             // The view is captured by reference, so these writes reach the object the menu has
             // been given. Neither this case nor the next puts an own ship in town 4; only the
             // view can make the difference.
             townView.shown = true;
             townView.town = 4;
             return Ship(rival, 4);
         },
         true},
        {"in port, the town view hidden",
         [&] {
             townView.shown = false;
             // The town is the same as in the case before and only the shown flag differs, so a
             // hidden view must not count even when it still names the right town.
             townView.town = 4;
             return Ship(rival, 4);
         },
         false},
        {"laid up where an own ship lies",
         [&] {
             Ship(own, 4);
             return Ship(rival, 4, 10);
         },
         false},
        {"at sea in sight of an own ship",
         [&] {
             const uint16_t s = Ship(rival, 255);
             seenBy(s);
             return s;
         },
         true},
        {"at sea out of sight",
         [&] {
             // An own ship at sea is not enough by itself: both ships are at 255, but the target
             // is in nobody's sight list. Comparing the two town numbers as if 255 were a port
             // would wrongly give true.
             Ship(own, 255);
             return Ship(rival, 255);
         },
         false},
        {"pirate in sight",
         [&] {
             const uint16_t s = Ship(255, 255);
             // The pirate has owner 255 and state 16 instead of a trader and a plain sea state,
             // and is seen through the sight list like other ships.
             g_Fleet.m_ships[s].m_state = 16;
             seenBy(s);
             return s;
         },
         true},
        {"convoy member whose leader is in sight",
         [&] {
             const uint16_t leader = Ship(rival, 255);
             const uint16_t member = Ship(rival, 255);
             Convoy({leader, member});
             // Only the leader is put in sight, and the question is asked about the member. The
             // answer for a convoy member therefore comes from its leader.
             seenBy(leader);
             return member;
         },
         true},
        {"convoy with an own member",
         [&] {
             const uint16_t leader = Ship(rival, 255);
             // No ship has this convoy in its sight list. The own member alone makes the rival
             // leader inspectable.
             Convoy({leader, Ship(own, 255)});
             return leader;
         },
         true},
        {"convoy at sea out of sight, its member in port state",
         [&] {
             const uint16_t leader = Ship(rival, 255);
             const uint16_t member = Ship(rival, 4);
             Convoy({leader, member});
             // Taken alone, the member would be visible, since an own ship lies in its town 4. The
             // leader at sea is out of sight and decides for the whole convoy, so the answer is
             // false.
             Ship(own, 4);
             return member;
         },
         false},
        {"attacking a town with no battle shown",
         [&] {
             const uint16_t s = Ship(rival, 255);
             g_Fleet.m_ships[s].m_state = 18;
             // The ship is in sight and would count as seen in a plain sea state. State 18 takes
             // that away as long as no battle is shown.
             seenBy(s);
             return s;
         },
         false},
        {"gone", [&] { return uint16_t{0xFFF0}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSimulation();
        g_GameSession.m_currentPlayer = m_player = g_World.AddTrader(0, 0, 0, 0);
        m_rival = g_World.AddTrader(3, 0, 0, 0);
        NewMenu();
        // The town view outlives the loop, so what a case wrote into it has to be undone before
        // the next one. The case's own set-up runs last, on top of the fresh world, menu and view.
        townView = ShownTownView{};
        Views().townView = &townView;
        const uint16_t ship = c.make();
        EXPECT_EQ(m_menu->IsShipInspectable(ship), c.inspectable);
    }
}

// A fixture layout: the page table 10 pixels in, its rows 16 pixels apart below a 16-pixel
// head that starts 40 pixels down.
constexpr int32_t kTableX = 10, kTableY = 40, kHead = 16, kPitch = 16;

// Clicks the second of three listed ships, plainly and with ctrl, once in a group and once in an
// own convoy. A plain click narrows the selection to that ship and closes the menu; ctrl removes
// the ship from a group but leaves a convoy as it is.
TEST_F(ShipMenuTest, ListClicks) {
    // This text and the constants above describe the same layout and must change together:
    // RowHeight 12 plus RowSpacing 4 is kPitch, HeadHeight is kHead, and Pos gives kTableX and
    // kTableY.
    WriteFile("scripts/shipmenu.ini", "[Chart0]\nColumns = 2\nColumnSize = 100 50\nColumnSpacing = 0 0\n"
                                      "RowHeight = 12\nRowSpacing = 4\nHeadHeight = 16\nHeadFontID = 0\n"
                                      "Pos = 10 40\n");
    struct Case {
        const char* name;
        bool convoy;
        bool ctrl;
        // For the ctrl-click in a group {0, 2} means the first and third ship stay, because the
        // click hits position 1.
        std::vector<size_t> after;  // positions in the list shown before the click
        int32_t state;
    };
    const Case cases[] = {
        {"plain click in a group: that ship alone", false, false, {1}, kMenuClosing},
        {"ctrl-click in a group: that ship leaves it", false, true, {0, 2}, kMenuOpen},
        {"plain click in an own convoy: that member alone", true, false, {1}, kMenuClosing},
        {"ctrl-click in an own convoy: nothing", true, true, {0, 1, 2}, kMenuOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMenu();
        std::vector<uint16_t> ships;
        for (int i = 0; i < 3; ++i)
            ships.push_back(Ship(static_cast<uint8_t>(m_player), 0));
        if (c.convoy)
            Convoy(ships);
        // A convoy is opened through one ship and must fill in the other two itself, while a group
        // is given whole. Either way the same three ships are shown before the click.
        Open(c.convoy ? std::vector<uint16_t>{ships[0]} : ships, c.convoy ? SEL_CONVOY : SEL_GROUP);
        ASSERT_TRUE(m_menu->m_pageTable.LoadFromIni("./scripts/shipmenu.ini", 0));
        // Has to follow the loading of the layout, as this call works out how many rows the table
        // gets from its position and heights.
        m_menu->ResetCaptions();
        // Copied before the click, because the click replaces the selection and the expected
        // result is written as positions in the old list.
        const std::vector<uint16_t> shown = Selection();
        ASSERT_EQ(shown, ships);

        Point3 origin{};
        m_menu->GetPosition(&origin);
        g_MouseX = origin.x + kTableX + 20;
        // Relative to the menu this is 40 + 16 + 16 + 3 = 75. The head ends at 56 and the second
        // row covers 72 to 83, so the pointer is three pixels inside it.
        g_MouseY = origin.y + kTableY + kHead + kPitch + 3;  // the second row
        // The frame turns the pointer position into m_hoverRow. Without it the click would meet a
        // row left from before, hence the check that stops the test if row 1 is not hovered.
        Frames(1);
        ASSERT_EQ(m_menu->m_hoverRow, 1);
        KeyStateTable[kvplat::VK_CONTROL] = c.ctrl ? 2 : 0;
        m_menu->OnMouse({g_MouseX, g_MouseY, 0}, kMouseLeftReleased);
        // Released at once, so the key is held for this one click only and the later frames and
        // cases start without it.
        KeyStateTable[kvplat::VK_CONTROL] = 0;
        std::vector<uint16_t> expected;
        for (const size_t position : c.after)
            expected.push_back(shown[position]);
        EXPECT_EQ(Selection(), expected);
        EXPECT_EQ(m_menu->GetMenuState(), c.state);
    }
}

// Three pointer positions in turn: on the third row, beside the table, and below the last ship.
// Leaving the table keeps row 2, but pointing at a row without a ship clears it.
TEST_F(ShipMenuTest, TheHoveredRowOfAGroupStaysWhenThePointerLeavesTheTable) {
    WriteFile("scripts/shipmenu.ini", "[Chart0]\nColumns = 1\nColumnSize = 100\nRowHeight = 12\n"
                                      "RowSpacing = 4\nHeadHeight = 16\nHeadFontID = 0\nPos = 10 40\n");
    std::vector<uint16_t> ships;
    for (int i = 0; i < 3; ++i)
        ships.push_back(Ship(static_cast<uint8_t>(m_player), 0));
    Open(ships, SEL_GROUP);
    ASSERT_TRUE(m_menu->m_pageTable.LoadFromIni("./scripts/shipmenu.ini", 0));
    m_menu->ResetCaptions();
    Point3 origin{};
    m_menu->GetPosition(&origin);
    g_MouseX = origin.x + kTableX + 5;
    // 40 + 16 + 2 * 16 + 3 = 91 lies in the third row, which starts at 88.
    g_MouseY = origin.y + kTableY + kHead + 2 * kPitch + 3;
    Frames(1);
    EXPECT_EQ(m_menu->m_hoverRow, 2);
    g_MouseX = origin.x + kMenuWidth + 50;  // off the table
    Frames(1);
    EXPECT_EQ(m_menu->m_hoverRow, 2);
    g_MouseX = origin.x + kTableX + 5;
    // 123 falls in row 4, which starts at 120. The list has only rows 0 to 2, so the result is
    // kNoRow and not the row remembered before.
    g_MouseY = origin.y + kTableY + kHead + 4 * kPitch + 3;  // a row beyond the list
    Frames(1);
    EXPECT_EQ(m_menu->m_hoverRow, kNoRow);
}

// Loads three layouts into three tables: an ordinary one, one whose rows have no height and one
// whose head leaves no room. The last two must give 0 rows, not a division by zero or a negative
// count.
TEST_F(ShipMenuTest, TablesGetTheRowsThatFitBelowTheirHead) {
    WriteFile("scripts/shipmenu.ini",
              "[Chart0]\nColumns = 1\nColumnSize = 100\nRowHeight = 12\nRowSpacing = 4\nHeadHeight = 16\n"
              "HeadFontID = 0\nPos = 10 40\n"
              "[Chart1]\nColumns = 1\nColumnSize = 100\nRowHeight = 0\nRowSpacing = 0\nPos = 10 40\n"
              "[Chart2]\nColumns = 1\nColumnSize = 100\nRowHeight = 10\nHeadHeight = 400\nPos = 0 0\n");
    CSideMenu_Ship& m = *m_menu;
    ASSERT_TRUE(m.m_pageTable.LoadFromIni("./scripts/shipmenu.ini", 0));
    ASSERT_TRUE(m.m_goodsTable.LoadFromIni("./scripts/shipmenu.ini", 1));
    ASSERT_TRUE(m.m_routeTable.LoadFromIni("./scripts/shipmenu.ini", 2));
    m.ResetCaptions();
    // From the menu's height the table's offset of 40 and its head of 16 are taken away, and the
    // rest is divided by the pitch of 16, rounding down so that a row cut off at the bottom is not
    // counted.
    EXPECT_EQ(m.m_pageTable.GetRows(), (kMenuHeight - kTableY - kHead) / kPitch);
    EXPECT_EQ(m.m_goodsTable.GetRows(), 0) << "rows of no height";
    EXPECT_EQ(m.m_routeTable.GetRows(), 0) << "a head taller than the menu";
    EXPECT_EQ(m.m_tradeToggles[kToggleTownOffice].GetText(), "Town <-> Office");
    EXPECT_EQ(m.m_tradeToggles[kToggleWeapons].GetText(), "Ship weapons");
}

// Takes an own ship from the goods page to the deck page, checks that the page's widgets follow,
// then makes the ship unavailable while the menu is open.
TEST_F(ShipMenuTest, OwnShipButtonsSwitchThePage) {
    const uint16_t ship = Ship(static_cast<uint8_t>(m_player), 0);
    g_Fleet.m_ships[ship].m_crew = 17;
    Open({ship});
    ASSERT_EQ(m_menu->GetTab(), TAB_GOODS);
    // Called directly, with no button pressed: it must move from goods to deck and show that
    // page's fire button, while the crew page's plus button stays hidden.
    m_menu->RefreshPage();
    EXPECT_EQ(m_menu->GetTab(), TAB_DECK);
    EXPECT_TRUE(m_menu->m_fireBtn.IsVisible());
    EXPECT_FALSE(m_menu->m_crewPlusBtn.IsVisible());
    // A ship put up for auction leaves the menu.
    g_Fleet.m_ships[ship].m_state = 10;
    // State 10 is noticed in the next frame. With the only ship gone the selection is empty, and
    // the menu starts to close by itself.
    Frames(1);
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(m_menu->GetMenuState(), kMenuClosing);
}

}  // namespace

namespace {

// Checks one toggle in each case, runs a frame and reads the mode the trading window was asked
// for. The convoy modes are the single ship's plus 3: town trade goes from 1 to 4, office trade
// from 0 to 3. Weapons have mode 5 for a ship and none for a convoy, where -1 must remain.
TEST_F(ShipMenuTest, DownTradingTogglesAskTheTradingWindowForTheirMode) {
    struct Case {
        const char* name;
        bool convoy;
        int32_t toggle;
        int32_t mode;
    };
    const Case cases[] = {
        {"town and ship", false, kToggleTownShip, 1},
        {"ship and office", false, kToggleShipOffice, 0},
        {"ship weapons", false, kToggleWeapons, 5},
        {"town and convoy", true, kToggleTownShip, 4},
        {"convoy and office", true, kToggleShipOffice, 3},
        {"weapons: not for a convoy", true, kToggleWeapons, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMenu();
        // A new window for each case, so a mode requested earlier cannot pass for this one. The
        // global points to this local object and has to be cleared before the object goes out of
        // scope at the end of the turn.
        CTradeParchment window;
        g_TradeParchment = &window;
        const uint16_t ship = Ship(static_cast<uint8_t>(m_player), 3);
        if (c.convoy)
            Convoy({ship, Ship(static_cast<uint8_t>(m_player), 3)});
        Open({ship}, c.convoy ? SEL_CONVOY : 0);
        // Ties each toggle to its own slot in m_tradeToggleValues, so that checking one below is
        // visible to the menu when the frame runs.
        for (int32_t t = 0; t < 4; ++t)
            m_menu->m_tradeToggles[t].BindValue(&m_menu->m_tradeToggleValues[t]);
        m_menu->m_tradeToggles[c.toggle].SetChecked(true);
        Frames(1);
        EXPECT_EQ(window.GetMode(), c.mode);
        g_TradeParchment = nullptr;
    }
}

}  // namespace

namespace {

// The caption names what the button would turn the ship into: "Pirate" for an ordinary ship,
// "Civil" when either the pirate flag or state 16 is set. One of the two is enough.
TEST_F(ShipMenuTest, TheCrewPageShowsTheCaptainsButtonsOnlyWithACaptain) {
    struct Case {
        const char* name;
        bool captain;
        uint16_t state;
        uint8_t attackFlag;
        const char* caption;  // null: the captain's two buttons hidden
    };
    const Case cases[] = {
        {"no captain", false, 0, 0, nullptr},
        {"a captain", true, 0, 0, "Pirate"},
        {"a captain of a ship with the pirate flag", true, 0, 1, "Civil"},
        {"a captain of a pirate", true, 16, 0, "Civil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewMenu();
        const uint16_t ship = Ship(static_cast<uint8_t>(m_player), 2);
        if (c.captain)
            g_Fleet.m_ships[ship].m_captain = g_Fleet.CreateCaptain(1);
        g_Fleet.m_ships[ship].m_attackFlag = c.attackFlag;
        Open({ship});
        // Set after opening, so the menu opens on the ship as Ship made it and the case's state is
        // first met when the page widgets are shown.
        g_Fleet.m_ships[ship].m_state = c.state;
        m_menu->m_tab = TAB_CREW;
        // False means the menu is not sliding. The crew widgets have to appear with or without a
        // captain; only the dismiss and pirate buttons depend on one.
        m_menu->ShowPageWidgets(false);
        EXPECT_TRUE(m_menu->m_crewPlusBtn.IsVisible());
        EXPECT_TRUE(m_menu->m_sailorsBox.IsVisible());
        EXPECT_FALSE(m_menu->m_fireBtn.IsVisible());
        EXPECT_EQ(m_menu->m_dismissCaptainBtn.IsVisible(), c.caption != nullptr);
        EXPECT_EQ(m_menu->m_pirateBtn.IsVisible(), c.caption != nullptr);
        // Without a captain there is no caption to compare, and the null pointer must not reach
        // the comparison.
        if (c.caption) {
            EXPECT_EQ(m_menu->m_pirateBtn.GetText(), c.caption);
        }
        // Sliding hides every page widget.
        m_menu->ShowPageWidgets(true);
        EXPECT_FALSE(m_menu->m_crewPlusBtn.IsVisible());
        EXPECT_FALSE(m_menu->m_pirateBtn.IsVisible());
    }
}

}  // namespace
