// The debug window itself: creation, the panes of the header, the selection keys, "Weiter",
// the refresh timer and the menu's enable rules.
#include "DebugFixture.h"

#include "common/SessionLink.h"
#include "world/WorldChains.h"

namespace {

// The values are Windows virtual-key codes: kAdd is the plus of the numeric pad, kPlus the one of
// the main keyboard, and both must step to the next town. Digit keys have the same codes as their
// characters, so the tests pass '1' or '5' directly.
constexpr uint32_t kLeft = 0x25, kMultiply = 0x6A, kAdd = 0x6B, kSubtract = 0x6D, kDivide = 0x6F,
                   kPlus = 0xBB;

using DebugWindow = DebugTest;

TEST_F(DebugWindow, CreateMakesTheWindowWithItsTimerAndTheDestructorKillsIt) {
    // The host is declared outside the inner block because the window's destructor still calls it,
    // and its counters are read after the window is gone.
    CountingHost host;
    {
        CDebugWnd window;
        // Nonzero values set before Create, so that the zeros checked below prove that Create
        // resets these fields.
        window.m_watchedShip = 7;
        window.m_mapX0 = 3;
        ASSERT_TRUE(window.Create(&host));
        EXPECT_EQ(host.title, "Korvalen 2 Debug Window");
        EXPECT_EQ(host.menuResource, 133u);
        EXPECT_EQ(host.shows, 1);
        EXPECT_EQ(window.m_timerId, 45054u);
        EXPECT_EQ(host.timerPeriod, 1000u);
        EXPECT_EQ(window.m_watchedShip, 0);
        EXPECT_EQ(window.m_mapX0, 0);
        EXPECT_EQ(window.m_page, 0);
        // 0xFFFF stands for no selected ship; 0 would be a valid index.
        EXPECT_EQ(window.m_ship, 0xFFFF);
        EXPECT_FALSE(window.Create(&host)) << "one window per object";
    }
    // Comparing the whole vector checks both the id and that the timer was killed exactly once.
    EXPECT_EQ(host.killed, std::vector<uint32_t>{45054u});
    EXPECT_EQ(host.destroyed, 1);
}

TEST_F(DebugWindow, AValidShipAndAValidConvoyShowOnlyTheShipPane) {
    // Convoy 0 must exist, or the ship pane would win merely because there is no valid convoy.
    if (g_Fleet.m_convoys.empty())
        g_Fleet.m_convoys.resize(1);
    CDebugWnd window;
    window.m_ship = 0;
    window.m_convoy = 0;
    CRecordingCanvas c = Paint(window);
    EXPECT_TRUE(c.HasText("Warenliste des selektierten Schiffes"));
    EXPECT_FALSE(c.HasText("Schiffsliste des selektierten Konvois"));
    // The capacity is the first index past the pool, so the ship is no longer valid and the
    // convoy, still 0, gets the pane.
    window.m_ship = g_Fleet.GetShipCapacity();
    c = Paint(window);
    EXPECT_FALSE(c.HasText("Warenliste des selektierten Schiffes"));
    EXPECT_TRUE(c.HasText("Schiffsliste des selektierten Konvois"));
}

TEST_F(DebugWindow, SevenShipsInTownListFiveAndCountSeven) {
    // Seven ships of the pool become the player's, all lying in town 4; the selected one is
    // marked.
    ASSERT_GE(g_Fleet.GetShipCapacity(), 8);
    CTrader& player = Player();
    // The player's chain is rebuilt as 0 to 6, with 0xFFFF as its end; owner, link and town must
    // agree for a ship to count as the player's own in town 4.
    player.m_firstShip = 0;
    for (uint16_t s = 0; s < 7; ++s) {
        CShip& ship = g_Fleet.m_ships[s];
        ship.m_owner = static_cast<uint8_t>(m_player);
        ship.m_nextOfOwner = s < 6 ? static_cast<uint16_t>(s + 1) : 0xFFFF;
        ship.m_currentTown = 4;
        std::snprintf(ship.m_name, sizeof ship.m_name, "Ship%u", s);
    }
    CDebugWnd window;
    window.m_town = 4;
    window.m_ship = 2;
    const CRecordingCanvas c = Paint(window);
    // Lines are 18 apart, so the five ships stand at 138 to 210 and a sixth would be at 228. rfind
    // from position 0 is a prefix test: only the name at the start of the line matters.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(TextAt(c, 650, 138 + 18 * k).rfind("Ship" + std::to_string(k) + "  ", 0), 0u) << k;
    EXPECT_EQ(TextAt(c, 650, 228), "<none>") << "a sixth line";
    // The mark stands beside the third line: ship 2 is at 138 + 18 * 2 = 174.
    EXPECT_EQ(TextAt(c, 620, 174), "***");
    EXPECT_EQ(TextAt(c, 620, 120), "Anzahl der eigenen Schiffe im Ort: 7");
}

TEST_F(DebugWindow, DigitsBuildTheWatchedShipAndFallBackToZero) {
    // The pool size decides the third step: 1, then 1 * 10 + 2 = 12, then 12 * 10 + 3 = 123, which
    // is not below 50 and so gives 0.
    g_Fleet.m_ships.resize(50);
    CountingHost host;
    CDebugWnd window;
    ASSERT_TRUE(window.Create(&host));
    const uint16_t expected[] = {1, 12, 0};
    const uint32_t keys[] = {'1', '2', '3'};
    for (int i = 0; i < 3; ++i) {
        window.OnKeyDown(keys[i], 1);
        EXPECT_EQ(window.m_watchedShip, expected[i]) << i;
    }
    // The digit that falls back to zero asks for a redraw too.
    EXPECT_EQ(host.invalidations, 3);
}

TEST_F(DebugWindow, KeysActOnlyOnTheFirstKeyDown) {
    CountingHost host;
    CDebugWnd window;
    ASSERT_TRUE(window.Create(&host));
    // Key downs with a second argument above 1 are ignored. They come first, while the fields are
    // still 0, so any effect would show.
    window.OnKeyDown(kLeft, 2);
    window.OnKeyDown('5', 3);
    EXPECT_EQ(window.m_mapX0, 0);
    EXPECT_EQ(window.m_watchedShip, 0);
    EXPECT_EQ(host.invalidations, 0);
    window.OnKeyDown(kLeft, 1);
    EXPECT_EQ(window.m_mapX0, 6);
    EXPECT_EQ(host.invalidations, 1);
}

TEST_F(DebugWindow, PlusAndMinusWalkTheTownsAndWrap) {
    struct Case {
        uint16_t from;
        uint32_t key;
        uint16_t to;
    } cases[] = {{19, kAdd, 0}, {19, kPlus, 0}, {5, kAdd, 6}, {0, kSubtract, 19}, {5, kSubtract, 4}};
    // Each case gets a fresh window that was never created, so the keys must work without a host.
    for (const Case& c : cases) {
        CDebugWnd window;
        window.m_town = c.from;
        window.OnKeyDown(c.key, 1);
        EXPECT_EQ(window.m_town, c.to) << c.from << " key " << c.key;
    }
}

TEST_F(DebugWindow, StarAndSlashWalkShipsAndTraders) {
    // Trader 0 owns ships 10 and 11, trader 2 ship 12, the last trader ship 13; nobody else
    // has ships.
    const uint16_t traders = g_World.GetTraderCount();
    ASSERT_GE(traders, 4);
    ASSERT_GE(g_Fleet.GetShipCapacity(), 14);
    // The demo world's chains are cut off first, so that only the ships handed out below can be
    // found.
    for (uint16_t t = 0; t < traders; ++t)
        g_World.GetTrader(t)->m_firstShip = 0xFFFF;
    // Sets both the owner, from which "/" finds the trader to start after, and the link that "*"
    // follows; 0xFFFF ends a chain.
    auto own = [](uint16_t trader, uint16_t ship, uint16_t next) {
        g_Fleet.m_ships[ship].m_owner = static_cast<uint8_t>(trader);
        g_Fleet.m_ships[ship].m_nextOfOwner = next;
    };
    g_World.GetTrader(0)->m_firstShip = 10;
    own(0, 10, 11);
    own(0, 11, 0xFFFF);
    g_World.GetTrader(2)->m_firstShip = 12;
    own(2, 12, 0xFFFF);
    // With at least four traders this index is 3 or more, so it never coincides with trader 2.
    const uint16_t last = static_cast<uint16_t>(traders - 1);
    g_World.GetTrader(last)->m_firstShip = 13;
    own(last, 13, 0xFFFF);
    const uint16_t none = g_Fleet.GetShipCapacity();

    struct Case {
        const char* what;
        uint16_t from;
        uint32_t key;
        uint16_t to;
    } cases[] = {
        {"* next of the owner", 10, kMultiply, 11},
        {"* back to the owner's first", 11, kMultiply, 10},
        {"* without a ship: trader 0's first", none, kMultiply, 10},
        {"/ the next trader with a ship", 11, kDivide, 12},
        {"/ skips traders without ships", 12, kDivide, 13},
        {"/ wraps past the last trader", 13, kDivide, 10},
        {"/ without a ship: trader 0's first", none, kDivide, 10},
    };
    for (const Case& c : cases) {
        CDebugWnd window;
        window.m_watchedShip = c.from;
        window.OnKeyDown(c.key, 1);
        EXPECT_EQ(window.m_watchedShip, c.to) << c.what;
    }
    // No trader but the owner has a ship: a whole cycle finds only the owner's own first ship.
    g_World.GetTrader(2)->m_firstShip = 0xFFFF;
    g_World.GetTrader(last)->m_firstShip = 0xFFFF;
    CDebugWnd window;
    // The search from ship 11 starts after trader 0, finds nobody, and comes back to trader 0,
    // whose first ship is 10, not 11.
    window.m_watchedShip = 11;
    window.OnKeyDown(kDivide, 1);
    EXPECT_EQ(window.m_watchedShip, 10);
    // Nobody has a ship: unchanged.
    g_World.GetTrader(0)->m_firstShip = 0xFFFF;
    window.m_watchedShip = 11;
    window.OnKeyDown(kDivide, 1);
    EXPECT_EQ(window.m_watchedShip, 11);
}

TEST_F(DebugWindow, WeiterFromPage22ShowsNothingOnceThenPage10) {
    CountingHost host;
    CDebugWnd window;
    ASSERT_TRUE(window.Create(&host));
    window.m_page = 22;
    ASSERT_TRUE(window.OnCommand(ID_NEXT_PAGE));
    EXPECT_EQ(window.m_page, 23);
    // Painting page 23 draws nothing and itself moves the window on to page 10, so this paint must
    // come before the check of m_page and the second paint.
    EXPECT_TRUE(Paint(window).Items().empty());
    EXPECT_EQ(window.m_page, 10);
    const CRecordingCanvas c = Paint(window);
    EXPECT_NE(TextAt(c, 350, 62), "<none>") << "page 10's first good";
    // Below page 10 "Weiter" goes to page 10.
    window.m_page = 3;
    window.OnCommand(ID_NEXT_PAGE);
    EXPECT_EQ(window.m_page, 10);
}

TEST_F(DebugWindow, TheTimerRedrawsWhileAGameRunsExceptTheLotMap) {
    CountingHost host;
    CDebugWnd window;
    ASSERT_TRUE(window.Create(&host));
    // The cases derive the stopped state by clearing this bit from the saved flags, so it must be
    // set at the start.
    ASSERT_NE(g_GameSession.m_flags & kSessionGameRunning, 0u);
    struct Case {
        uint16_t page;
        bool running;
        uint32_t timer;
        int redraws;
    } cases[] = {{0, true, 45054, 1}, {16, true, 45054, 0}, {0, false, 45054, 0}, {0, true, 7, 0}};
    const uint32_t flags = g_GameSession.m_flags;
    for (const Case& c : cases) {
        window.m_page = c.page;
        g_GameSession.m_flags = c.running ? flags : flags & ~kSessionGameRunning;
        host.invalidations = 0;
        window.OnTimer(c.timer);
        EXPECT_EQ(host.invalidations, c.redraws) << "page " << c.page << " running " << c.running;
    }
    // The session is global, so its flags are put back; the loop uses EXPECT, which does not leave
    // the test before this line.
    g_GameSession.m_flags = flags;
}

TEST_F(DebugWindow, TheCursorIsShownOncePerProcess) {
    CountingHost host;
    CDebugWnd a, b;
    ASSERT_TRUE(a.Create(&host));
    ASSERT_TRUE(b.Create(&host));
    // The flag is static and shared by all windows, and an earlier test in the same process may
    // have set it. After the reset, three hit tests on two windows give one show.
    CDebugWnd::s_cursorShown = false;
    a.OnNcHitTest();
    a.OnNcHitTest();
    b.OnNcHitTest();
    EXPECT_EQ(host.cursorShows, 1);
    EXPECT_TRUE(CDebugWnd::s_cursorShown);
}

TEST_F(DebugWindow, EnableRulesFollowTheWorld) {
    CDebugWnd window;
    window.m_town = TownWithoutOffice();
    ASSERT_LT(window.m_town, kTownCount);
    uint16_t officeTown = kTownCount;
    // Stops at the first town with an office of the player; kTownCount means none was found yet.
    for (uint16_t t = 0; t < kTownCount && officeTown == kTownCount; ++t)
        if (g_World.FindKontor(m_player, t, false))
            officeTown = t;
    ASSERT_LT(officeTown, kTownCount);

    // Items without a handler are disabled whatever the world holds.
    for (uint32_t id : std::initializer_list<uint32_t>{ID_VIEW_TOOLBAR, ID_TRADER_LIST, ID_NETWORK_TEST,
                                                       ID_NETWORK_RESTART})
        EXPECT_FALSE(window.IsCommandEnabled(id)) << id;
    EXPECT_FALSE(window.OnCommand(ID_TRADER_LIST));
    EXPECT_TRUE(window.IsCommandEnabled(ID_PAGE_TOWN_GOODS));
    EXPECT_TRUE(window.IsCommandEnabled(ID_NEXT_PAGE));

    struct Rule {
        uint32_t id;
        bool now;
    };
    // Asks the world condition directly, apart from IsCommandEnabled, which also turns down items
    // without a handler. The steps below change the world cumulatively, so their order matters.
    auto check = [&](const char* state, std::initializer_list<Rule> rules) {
        for (const Rule& r : rules)
            EXPECT_EQ(window.MeetsEnableCondition(r.id), r.now) << state << ": " << r.id;
    };
    check("the demo world", {{ID_TRADER_INFO, true},
                             {ID_KONTOR_AUTOTRADE, false},
                             {ID_CHOOSE_SHIP, true},
                             {ID_PAGE_SHIP_WATCH, true},
                             {ID_VIEW_TOOLBAR, false},
                             {ID_NETWORK_RESTART, false}});
    window.m_town = officeTown;
    check("the player's office town", {{ID_KONTOR_AUTOTRADE, true}});
    // kTownCount is one past the last town and so names none.
    window.m_town = kTownCount;
    check("no town", {{ID_KONTOR_AUTOTRADE, false}});

    g_Fleet.m_convoyListHead = 0xFFFF;
    check("no convoy", {{ID_CHOOSE_CONVOY, false}});
    // Choosing a ship needs one of the player's own, while the ship watch page needs only a ship
    // in the fleet.
    Player().m_firstShip = 0xFFFF;
    check("a player without ships", {{ID_CHOOSE_SHIP, false}, {ID_PAGE_SHIP_WATCH, true}});
    g_Fleet.m_ships.clear();
    check("no ship in the fleet", {{ID_PAGE_SHIP_WATCH, false}});
    EXPECT_FALSE(window.IsCommandEnabled(ID_PAGE_SHIP_WATCH));
    EXPECT_FALSE(window.OnCommand(ID_PAGE_SHIP_WATCH));
    // Choosing a ship or convoy is already disabled by the steps above; the trader information is
    // what changes here.
    g_World.m_traderCount = 0;
    check("no trader", {{ID_TRADER_INFO, false}, {ID_CHOOSE_SHIP, false}, {ID_CHOOSE_CONVOY, false}});
}

TEST_F(DebugWindow, TheMenuNamesEveryPageAndWeiter) {
    // Every view item leads to its page; the pages reached only by "Weiter" have none.
    CDebugWnd window;
    std::vector<uint16_t> pages;
    // Entries without a caption lead nowhere and "Weiter" has no page of its own, so both are left
    // out.
    for (int i = 0; i < g_DebugMenu[2].count; ++i) {
        const DebugMenuItem& item = g_DebugMenu[2].items[i];
        if (!item.caption || item.id == ID_NEXT_PAGE)
            continue;
        ASSERT_TRUE(window.OnCommand(item.id)) << item.caption;
        pages.push_back(window.m_page);
    }
    // Sorting makes the check independent of the menu's order, while a missing or doubled page
    // still fails. Pages 10 to 14, 17 and 23 have no item.
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 18, 19, 20, 21, 22}));
    EXPECT_STREQ(g_DebugMenu[0].caption, "&Datei");
    EXPECT_STREQ(g_DebugMenu[3].items[3].caption, "Konvoi auswähen");
}

}  // namespace
