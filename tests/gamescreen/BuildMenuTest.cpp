// The build side menu on a small headless game: the local player and a rival in a league town
// whose lot map is all free house lots, a town view that records what the menu hands it, and the
// menu ticked and clicked as the frame does. Commands are read from the session's journal.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2DLib/MenuBase.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Goods.h"
#include "common/Views.h"
#include "gamescreen/BuildMenu.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/BuildingTypes.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

constexpr uint8_t kTown = 3;
constexpr uint8_t kHouseLot = 132;
// Large enough that no building in these tests runs short of material; used for the town's stock
// and for the office's.
constexpr uint32_t kOfficeStock = 1000000;

// A town view that keeps what it is given.
class RecordingView : public IBuildMenuView, public ILightningView {
public:
    bool Exists() const override { return exists; }
    int32_t MapId() const override { return map; }
    // A map id outside the towns is shown as 255: id 3 gives 3, while -1 or kTownCount gives 255.
    int ShownTown() const override { return map >= 0 && map < kTownCount ? map : 255; }
    // Notes what was asked for and always answers with the same tile. A preview of 77 thus means
    // the menu passed on the tile it found, and the noted category and key tell which one it
    // wanted.
    uint16_t FindTile(uint32_t category, uint32_t key, uint16_t minIndex) override {
        lastCategory = category;
        lastKey = key;
        lastMinIndex = minIndex;
        return kTile;
    }
    // The menu sets 0 to take the preview away, so 0 and kTile are the two values the tests look
    // for.
    void SetBuildPreview(uint16_t tile) override { preview = tile; }
    void SetGhostTiles(const std::vector<GhostTile>& tiles) override { ghosts = tiles; }

    static constexpr uint16_t kTile = 77;
    bool exists = true;
    int32_t map = kTown;
    uint32_t lastCategory = 0;
    uint32_t lastKey = 0;
    uint16_t lastMinIndex = 0;
    uint16_t preview = 0;
    std::vector<GhostTile> ghosts;
};

// Sets up two traders, a stocked town and a menu bound to the recording view. Two clocks matter:
// the menu's own Tick handles clicks and the slide, while many figures are refreshed just when the
// world's tick has moved on, which is what NextTick is for.
class BuildMenuTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        std::destroy_at(&g_GameSession);
        // Rebuilding the global session clears flags, journal and player of the test before, so it
        // has to precede every setting made on it.
        std::construct_at(&g_GameSession);
        g_GameSession.m_flags = kSessionSinglePlayer | kSessionGameRunning;
        m_player = g_World.AddTrader(0, 1, 0, 0);
        m_rival = g_World.AddTrader(3, 1, 0, 0);
        g_GameSession.m_currentPlayer = m_player;
        g_GameSession.SetCommandJournal(true);
        g_World.m_tick = 0x4000;
        g_World.GetTrader(m_player)->m_money = 10000000;

        CTown& town = Town();
        town.m_stateFlags = TSF_LEAGUE;
        // Neither the player nor the rival is mayor at first; tests about the wall write a
        // trader's index here.
        town.m_council.m_mayor = 255;
        ASSERT_TRUE(town.m_lotMap.Resize(40, 40));
        std::fill(town.m_lotMap.m_cells.begin(), town.m_lotMap.m_cells.end(), kHouseLot);
        // Point 1 is the cell for the trading office: the placement test accepts it at 10, 10 and
        // refuses the cell next to it.
        town.m_lotMap.m_points[1] = {10, 10};
        town.m_lotMap.m_points[3] = {20, 20};
        // Cleared after the map is filled, since a set flag makes the menu look at its costs again
        // within the same world tick.
        town.m_lotMap.m_changed = 0;
        for (int good : kBuildMaterialGoods)
            town.m_goods.m_stock[good] = kOfficeStock;

        // The view is registered in both places before the menu is created, so the menu finds it
        // from its first call on.
        CBuildMenu::SetView(&m_view);
        Views().townView = &m_view;
        WriteFile(
            "scripts/sidemenu.ini",
            "[SIDEMENU_BUILD]\nHeadlineY = 20\nSeitenrand = 10\nSpaltenbreite = 40\nfirstButtonID = 0\n");
        // Without a scroll time the slide does not wait for the clock, so a few ticks are enough
        // to open the menu.
        CMenuBase::SetScrollMS(0);
        m_menu = std::make_unique<CBuildMenu>();
        m_menu->SetSize(216, 338, 0);
        m_menu->LoadFromIni("./scripts/sidemenu.ini", 0);
    }
    void TearDown() override {
        // The controls are released while the menu still exists. The static view pointer is
        // cleared as well, since it points at a member of the test that is about to go.
        m_menu->ReleaseControls();
        m_menu.reset();
        CBuildMenu::SetView(nullptr);
        ResetViews();
        g_GameSession.SetCommandJournal(false);
        ResetSimulation();
        WidgetTest::TearDown();
    }

    static CTown& Town() { return g_Towns[kTown]; }
    // Founds the player's office if needed and stocks it, so that neither a missing office nor
    // missing material is what keeps a building from being ordered.
    CKontor* GiveOffice() {
        CKontor* office = g_World.FindKontor(m_player, kTown, true);
        for (int good : kBuildMaterialGoods)
            office->m_goods.m_stock[good] = kOfficeStock;
        return office;
    }
    // Opens the menu as the area's first side menu and finishes the slide.
    void Open() {
        CMenuBase::SwitchTo(m_menu.get(), 0);
        // At most six frames are given to the slide, so a menu that never opens ends in a failed
        // check instead of an endless loop.
        for (int frame = 0; frame < 6 && m_menu->GetMenuState() != kMenuOpen; ++frame)
            m_menu->Tick();
        ASSERT_EQ(m_menu->GetMenuState(), kMenuOpen);
    }
    // A left click as the mouse makes it, then the menu's frame.
    void Click(CViperButton& button) {
        // The menu is ticked right here, so the effect of the click can be checked as soon as this
        // returns. The world's tick stays where it is.
        button.OnMouseEnter(0);
        button.OnMouse({}, kMouseLeftHeld);
        button.OnMouse({}, kMouseLeftReleased);
        m_menu->Tick();
    }
    void ClickTab(int32_t tab) { Click(m_menu->GetTab(tab)); }
    // Clicks the choice showing the code.
    void Choose(int32_t code) {
        // The choice is looked up by its code because its place depends on the tab and on what
        // else is offered. The first match is clicked and must open the detail page; without a
        // match the test fails.
        for (int32_t i = 0; i < kBuildChoiceCount; ++i)
            if (m_menu->m_choiceCodes[i] == code) {
                Click(m_menu->GetChoice(i));
                ASSERT_TRUE(m_menu->m_detail);
                return;
            }
        FAIL() << "no choice " << code;
    }
    // Empty places are left out and the order on screen is kept, so the tests check both what is
    // offered and in which order.
    std::vector<int32_t> Codes() const {
        std::vector<int32_t> codes;
        for (int32_t code : m_menu->m_choiceCodes)
            if (code != kBuildNoChoice)
                codes.push_back(code);
        return codes;
    }
    // Returns the commands since the last call and restarts the journal. Tests call it once before
    // the step they look at, to drop whatever was posted on the way there.
    static std::vector<GameCommand> Posted() {
        std::vector<GameCommand> out;
        for (const JournalEntry& e : g_GameSession.GetCommandJournal())
            out.push_back(e.command);
        g_GameSession.SetCommandJournal(true);
        return out;
    }
    void NextTick() {
        // The world's tick moves first; a menu tick within the same world tick would keep the old
        // costs.
        ++g_World.m_tick;
        m_menu->Tick();
    }

    RecordingView m_view;
    std::unique_ptr<CBuildMenu> m_menu;
    uint16_t m_player = 0;
    uint16_t m_rival = 0;
};

TEST_F(BuildMenuTest, WithoutAnOfficeOnlyTheOfficeIsOfferedAndFoundingItClosesItsPage) {
    Open();
    EXPECT_EQ(m_menu->m_currentTab, 0);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{kBuildOfficeCode}));
    EXPECT_EQ(m_menu->GetChoice(0).GetText(), "trading office");
    // The tabs stay visible without an office, but just the first can be used.
    const bool enabled[kBuildTabCount] = {true, false, false, false, false};
    for (int32_t i = 0; i < kBuildTabCount; ++i) {
        EXPECT_TRUE(m_menu->GetTab(i).IsVisible()) << "tab " << i;
        EXPECT_EQ(m_menu->GetTab(i).IsEnabled(), enabled[i]) << "tab " << i;
    }
    EXPECT_TRUE(m_menu->GetChoice(0).IsVisible());
    EXPECT_FALSE(m_menu->GetChoice(1).IsVisible());

    Choose(kBuildOfficeCode);
    EXPECT_EQ(m_menu->m_title, "build trading office");
    // The office's preview is its rank class's tile.
    EXPECT_EQ(m_view.lastCategory, kOfficeTileCode);
    // The tile depends on the trader: the key is the home rank class, not a fixed preview key.
    EXPECT_EQ(m_view.lastKey, g_World.GetTrader(m_player)->GetHomeRankClass());
    EXPECT_EQ(m_view.preview, RecordingView::kTile);

    // Founded by the command the town view posts.
    GameCommand found(CMD_BUILD_BY_CODE, m_player | uint32_t{kTown} << 8, 44);
    // The command is run directly, not through the menu, so the menu has to notice the new office
    // by itself at the next world tick.
    ASSERT_TRUE(ExecuteCommand(found).IsDone());
    ASSERT_NE(g_World.FindKontor(m_player, kTown, false), nullptr);
    NextTick();
    EXPECT_FALSE(m_menu->m_detail);
    EXPECT_EQ(m_view.preview, 0);
    EXPECT_EQ(m_menu->m_currentTab, 1);
    EXPECT_FALSE(m_menu->GetBackButton().IsVisible());
    // With the office founded, tab 0 is off and the menu moves on to tab 1. Tab 2 stays off
    // because the player is not mayor.
    const bool after[kBuildTabCount] = {false, true, false, true, true};
    for (int32_t i = 0; i < kBuildTabCount; ++i)
        EXPECT_EQ(m_menu->GetTab(i).IsEnabled(), after[i]) << "tab " << i;
    EXPECT_EQ(Codes(), (std::vector<int32_t>{2, 27, 24, 21, 32, kBuildWellCode}));
}

TEST_F(BuildMenuTest, TheTabsShowOnlyInLeagueTownsAndTownsWithTheSecondFlag) {
    struct Case {
        uint32_t flags;
        bool military;
        bool others;
    };
    // The league flag alone is enough for every tab. The planning flag brings up the tabs other
    // than the military one, and without either flag no tab is shown.
    const Case cases[] = {
        {TSF_LEAGUE, true, true},
        {TSF_PLANNING, false, true},
        {TSF_LEAGUE | TSF_PLANNING, true, true},
        {0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        Town().m_stateFlags = c.flags;
        Open();
        for (int32_t i = 0; i < kBuildTabCount; ++i)
            EXPECT_EQ(m_menu->GetTab(i).IsVisible(), i == 2 ? c.military : c.others) << "tab " << i;
        // The menu is closed after each case, so the next one opens it anew with its own flags.
        CMenuBase::CloseActive();
        EXPECT_FALSE(m_menu->m_attached);
    }
}

TEST_F(BuildMenuTest, TheMilitaryTabOffersTowersAndTheWallToTheMayorOnly) {
    GiveOffice();
    // Two entry points are set so that there is a wall stage left to order; the cases below clear
    // the first one.
    Town().m_lotMap.m_entryPoints[1] = {5, 5};
    Town().m_lotMap.m_entryPoints[2] = {6, 6};
    Open();

    // Another trader is mayor: the tab falls through to the raw materials.
    Town().m_council.m_mayor = static_cast<uint8_t>(m_rival);
    Town().m_businesses[BT_FISHERMAN].m_productivity = 500;
    // The tab is set and filled directly, since the disabled tab could not be clicked. The request
    // for tab 2 ends on tab 3, where the fisherman with a productivity of 500 is the one choice.
    m_menu->m_currentTab = 2;
    m_menu->FillChoices();
    EXPECT_EQ(m_menu->m_currentTab, 3);
    EXPECT_FALSE(m_menu->GetTab(2).IsEnabled());
    EXPECT_EQ(Codes(), (std::vector<int32_t>{BT_FISHERMAN}));

    Town().m_council.m_mayor = static_cast<uint8_t>(m_player);
    struct Case {
        const char* what;
        bool entry1;
        bool pending;
        std::vector<int32_t> codes;
        const char* third;
        const char* wallCaption;
    };
    // Entry point 1 decides the stage: while set, stage 2 is offered (37), once cleared, stage 3
    // (38). Pending lots go before both and bring up the wall part (36).
    const Case cases[] = {
        {"stage 2 still to order", true, false, {34, 35, 37}, "wall level 2", "place order"},
        {"stage 3 next", false, false, {34, 35, 38}, "wall level 3", "place order"},
        {"parts pending", false, true, {34, 35, 36}, "part of wall", "build piece of wall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Town().m_lotMap.m_entryPoints[1] = c.entry1 ? TownPoint{5, 5} : TownPoint{};
        // The added lot stays in the pending list, so this case has to be the last one.
        if (c.pending)
            Town().AddLotAtHead(Town().m_pendingWallList, 8, 8, 253, BT_TOWN_WALL, 32, 25);
        m_menu->m_currentTab = 2;
        m_menu->FillChoices();
        EXPECT_EQ(m_menu->m_currentTab, 2);
        EXPECT_EQ(Codes(), c.codes);
        EXPECT_EQ(m_menu->GetChoice(0).GetText(), "port tower");
        EXPECT_EQ(m_menu->GetChoice(2).GetText(), c.third);
        EXPECT_EQ(m_menu->GetWallButton().GetText(), c.wallCaption);
        // The same button serves two purposes: it orders a whole stage, or builds a piece when
        // parts are pending.
        EXPECT_EQ(m_menu->m_wallOrder, !c.pending);
    }
}

TEST_F(BuildMenuTest, NineQualifyingRawMaterialTypesOfferTheFirstEight) {
    // All nine are set to 401, one above the limit of 400. The menu takes them in ascending order
    // until its eight places are full, so type 20 is left out.
    const int raw[] = {4, 7, 8, 9, 10, 13, 14, 15, 20};
    for (int type : raw)
        Town().m_businesses[type].m_productivity = 401;
    // Finishing types never offer the weapons smith.
    for (int type : {3, 19})
        Town().m_businesses[type].m_productivity = 401;
    Open();
    m_menu->m_currentTab = 3;
    m_menu->FillChoices();
    EXPECT_EQ(Codes(), (std::vector<int32_t>{4, 7, 8, 9, 10, 13, 14, 15}));
    EXPECT_EQ(m_menu->GetChoice(2).GetText(), "Farm (corn)");
    // A productivity of exactly 400 does not qualify: the hemp farm comes in.
    Town().m_businesses[7].m_productivity = 400;
    m_menu->FillChoices();
    EXPECT_EQ(Codes(), (std::vector<int32_t>{4, 8, 9, 10, 13, 14, 15, 20}));
    // A tab number beyond the last is brought back to the last one, 4. It lists type 3 but not
    // type 19, although both have the same productivity.
    m_menu->m_currentTab = 9;
    m_menu->FillChoices();
    EXPECT_EQ(m_menu->m_currentTab, 4);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{3}));
}

TEST_F(BuildMenuTest, TheConstructionTimeCountsInDaysUpToTenThenInWeeks) {
    struct Case {
        int32_t days;
        const char* text;
    };
    // Above 10 days the time is given in weeks, rounded up: 11 and 14 days both give 2 weeks, and
    // 15 days, one more than two full weeks, gives 3.
    const Case cases[] = {{0, "0 days"}, {10, "10 days"}, {11, "2 weeks"}, {14, "2 weeks"}, {15, "3 weeks"}};
    for (const Case& c : cases) {
        m_menu->m_costs.days = c.days;
        m_menu->FormatCosts();
        EXPECT_EQ(m_menu->m_texts.time, c.text) << c.days;
    }
    // Counts of 0 or less stay empty; a material is short when stock and purchase fall short.
    m_menu->m_costs.needed[1] = 5;
    m_menu->m_costs.available[1] = 0;
    m_menu->m_costs.toBuy[1] = 4;
    m_menu->m_costs.needed[2] = -3;
    m_menu->FormatCosts();
    EXPECT_EQ(m_menu->m_texts.need[1], "5");
    EXPECT_EQ(m_menu->m_texts.stock[1], "");
    EXPECT_EQ(m_menu->m_texts.buy[1], "4");
    EXPECT_EQ(m_menu->m_texts.need[2], "");
    EXPECT_EQ(m_menu->m_texts.shortage[1], 1);
    EXPECT_EQ(m_menu->m_texts.shortage[2], 0);
    // Formatting stamps the texts with the world's tick they belong to.
    EXPECT_EQ(m_menu->m_texts.tick, g_World.GetTick());
}

TEST_F(BuildMenuTest, TheWellIsOfferedUntilFiveHundredCitizensAWellAndATownWithoutCitizensNeedsNone) {
    GiveOffice();
    struct Case {
        int32_t population;
        uint8_t wells;
        bool enabled;
        BuildStatusLine status;
    };
    // Two wells serve 2 * 500 = 1000 citizens. At 1000 the cover is exactly 100%; at 1001 it is
    // 99.9, cut to 99%, and a further well can be ordered. At 999 it is more than whole, and a
    // sentence replaces the figure.
    const Case cases[] = {
        {1000, 2, false, {"well covering", "100%", 0xFF000000u}},
        {1001, 2, true, {"well covering", "99%", 0xFF000000u}},
        {999, 2, false, {"Well covering already perfect.", "", 0xFF000000u}},
        // No wells and no citizens: nothing to divide, nothing to build.
        {0, 0, false, {"Well covering already perfect.", "", 0xFF000000u}},
    };
    Open();
    ClickTab(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.population << " citizens, " << int{c.wells} << " wells");
        Town().m_population = c.population;
        Town().m_wells = c.wells;
        // The figures are set before the page is opened, so opening it is enough to bring them in
        // without a new world tick.
        Choose(kBuildWellCode);
        EXPECT_EQ(m_menu->m_title, "build well");
        EXPECT_TRUE(m_menu->GetWellButton().IsVisible());
        EXPECT_EQ(m_menu->GetWellButton().IsEnabled(), c.enabled);
        EXPECT_FALSE(m_menu->GetStreetButton().IsVisible());
        const BuildStatusLine status = m_menu->StatusLine();
        EXPECT_EQ(status.text, c.status.text);
        EXPECT_EQ(status.value, c.status.value);
        EXPECT_EQ(status.colour, c.status.colour);
        Click(m_menu->GetBackButton());
        EXPECT_FALSE(m_menu->m_detail);
    }
}

TEST_F(BuildMenuTest, TheStreetShareShowsTwoDigitPlacesAndThePercentSign) {
    // A one-digit share gets a leading space, so the percent signs line up.
    EXPECT_EQ(StreetShareText(7), " 7%");
    EXPECT_EQ(StreetShareText(0), " 0%");
    EXPECT_EQ(StreetShareText(42), "42%");
    GiveOffice();
    Open();
    ClickTab(1);
    // With 7 of 100 street cells paved the share is 7%, and there is work left to order.
    Town().m_streetCells = 100;
    Town().m_pavedStreetCells = 7;
    Choose(kBuildStreetsCode);
    EXPECT_TRUE(m_menu->GetStreetButton().IsEnabled());
    BuildStatusLine status = m_menu->StatusLine();
    EXPECT_EQ(status.text, "proportion of developed roads");
    EXPECT_EQ(status.value, " 7%");
    // Everything paved: nothing left to order.
    Town().m_pavedStreetCells = 100;
    // The paved cells were changed behind the menu's back, so a new world tick is needed before
    // the button follows.
    NextTick();
    EXPECT_FALSE(m_menu->GetStreetButton().IsEnabled());
    status = m_menu->StatusLine();
    EXPECT_EQ(status.text, "All roads are developed.");
    EXPECT_EQ(status.value, "");
}

TEST_F(BuildMenuTest, TheStatusLineNamesTheFirstReasonTheBuildingCannotBeBuilt) {
    struct Case {
        const char* what;
        uint8_t money, slot, office;
        bool shortage;
        const char* text;
    };
    // The reasons have a fixed rank: money, materials, construction firm, office. The first row
    // fails on all four and names the money; each further row removes the reason just named, so
    // the next one comes up.
    const Case cases[] = {
        {"money", 0, 0, 0, true, "Not enough money!"},
        {"materials", 1, 0, 0, true, "Not enough materials!"},
        {"slot", 1, 0, 0, false, "All construction firms are fully occupied!"},
        {"office", 1, 1, 0, false, "You have to open a trading office first!"},
        {"nothing for a hospital", 1, 1, 1, false, ""},
    };
    // The hospital has no status text of its own, unlike the well and the streets, so an empty
    // line is left when nothing stands in the way.
    m_menu->m_selectedCode = BT_HOSPITAL;
    // The results are written straight into the menu's texts; no page is open and no costs are
    // worked out.
    for (const Case& c : cases) {
        m_menu->m_texts.moneyOk = c.money;
        m_menu->m_texts.slotOk = c.slot;
        m_menu->m_texts.officeOk = c.office;
        m_menu->m_texts.shortage[3] = c.shortage;
        const BuildStatusLine status = m_menu->StatusLine();
        EXPECT_EQ(status.text, c.text) << c.what;
        if (*c.text) {
            EXPECT_EQ(status.colour, 0xFFFF0000u) << c.what;
        }
    }
}

TEST_F(BuildMenuTest, StreetsWellsAndTheWallPostTheirCommands) {
    GiveOffice();
    // Two wells serve 1000 of the 5000 citizens, so the well button is enabled.
    Town().m_population = 5000;
    Town().m_wells = 2;
    Town().m_streetCells = 50;
    Open();
    ClickTab(1);
    Posted();

    Choose(kBuildStreetsCode);
    Click(m_menu->GetStreetButton());
    std::vector<GameCommand> posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], GameCommand(CMD_ORDER_TOWN_WORK, kTown, m_player));
    // The page stays open after a street order, so the test has to go back itself.
    EXPECT_TRUE(m_menu->m_detail);
    Click(m_menu->GetBackButton());

    int row = 0, column = 0;
    // The expected site is taken from the town before the click. Nothing changes in between, so
    // the menu's search has to arrive at the same row and column.
    ASSERT_TRUE(Town().FindNextWellSite(row, column));
    Choose(kBuildWellCode);
    Click(m_menu->GetWellButton());
    posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    GameCommand well;
    well.type = CMD_BUILD_BUILDING;
    // Bytes: player, town, row, column; then the well's type and orientation 0.
    well.p1 = m_player | uint32_t{kTown} << 8 | uint32_t(row) << 16 | uint32_t(column) << 24;
    well.p2 = 31;
    EXPECT_EQ(posted[0], well);
    Click(m_menu->GetBackButton());

    // The mayor orders wall stage 2: the tab then offers its parts.
    Town().m_council.m_mayor = static_cast<uint8_t>(m_player);
    Town().m_lotMap.m_entryPoints[1] = {5, 5};
    // The military tab is still off when the mayor changes; this tick enables it so that it can be
    // clicked.
    m_menu->Tick();
    ClickTab(2);
    Choose(kBuildWallStage2Code);
    EXPECT_EQ(m_menu->m_title, "order for town wall stage 2");
    EXPECT_TRUE(m_menu->m_ghost);
    EXPECT_TRUE(m_menu->GetWallButton().IsEnabled());
    Click(m_menu->GetWallButton());
    posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    // Wall stage 2 is ordered with 1 as the first parameter, then the town.
    EXPECT_EQ(posted[0], GameCommand(CMD_BUILD_WALL_STAGE, 1, kTown));
    // Unlike the street order, ordering a stage closes the page, and the third choice is the wall
    // part at once.
    EXPECT_FALSE(m_menu->m_detail);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{34, 35, kBuildWallPartCode}));
    EXPECT_EQ(m_menu->GetChoice(2).GetText(), "part of wall");
    EXPECT_EQ(m_menu->GetWallButton().GetText(), "build piece of wall");
}

TEST_F(BuildMenuTest, PendingWallLotsAreBuiltHeadFirstAndThePageClosesWhenNoneIsLeft) {
    GiveOffice();
    Town().m_council.m_mayor = static_cast<uint8_t>(m_player);
    struct Case {
        uint8_t type;
        uint32_t gates;
        const char* title;
        size_t ghosts;
    };
    // A gate differs from a plain wall piece in three ways: the title, three ghost tiles instead
    // of one, and a 1 as the command's third parameter.
    const Case cases[] = {
        {BT_TOWN_WALL, 0, "build town wall", 1},
        {BT_TOWN_GATE_A, 1, "build town gate", 3},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The page works on the head of the pending list, and adding at the head makes this lot
        // the one it shows; the selected code then becomes the lot's own type.
        const uint16_t lot = Town().AddLotAtHead(Town().m_pendingWallList, 8, 8, 253, c.type, 32, 25);
        ASSERT_NE(lot, 0xFFFF);
        ClickTab(2);
        Posted();
        Choose(kBuildWallPartCode);
        EXPECT_EQ(m_menu->m_selectedCode, c.type);
        EXPECT_EQ(m_menu->m_title, c.title);
        EXPECT_EQ(m_view.ghosts.size(), c.ghosts);
        Click(m_menu->GetWallButton());
        const std::vector<GameCommand> posted = Posted();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0], GameCommand(CMD_PLACE_BUILDING_ORDERS, m_player, kTown, c.gates));
        EXPECT_TRUE(m_menu->m_detail);
        // The command took the lot into construction: the page has nothing left.
        Town().m_pendingWallList = Town().m_lots[lot].next;
        // The page notices the empty list at the next world tick, closes and takes its ghost tiles
        // away.
        NextTick();
        EXPECT_FALSE(m_menu->m_detail);
        EXPECT_TRUE(m_view.ghosts.empty());
        EXPECT_FALSE(m_menu->GetWallButton().IsVisible());
    }
}

TEST_F(BuildMenuTest, TheCostsAreAskedAtMostOncePerWorldTickAndUnchangedCostsRedrawNothing) {
    GiveOffice();
    Open();
    ClickTab(1);
    Choose(BT_HOSPITAL);
    EXPECT_EQ(m_menu->m_title, "build hospital");
    // Buildings other than the office and the houses ask for their tile with the default key, here
    // checked with the hospital.
    EXPECT_EQ(m_view.lastKey, kDefaultPreviewKey);
    EXPECT_EQ(m_view.lastCategory, g_BuildingTypes[BT_HOSPITAL].category);
    EXPECT_EQ(m_view.preview, RecordingView::kTile);
    ASSERT_EQ(m_menu->m_texts.moneyOk, 1);

    // Poorer within the same tick: the page keeps its figures.
    g_World.GetTrader(m_player)->m_money = 0;
    m_menu->Tick();
    EXPECT_EQ(m_menu->m_texts.moneyOk, 1);
    // The next tick finds the change; the preview goes with the money.
    NextTick();
    EXPECT_EQ(m_menu->m_texts.moneyOk, 0);
    EXPECT_EQ(m_view.preview, 0);
    EXPECT_EQ(m_menu->m_texts.total, std::to_string(m_menu->m_costs.money));
    // Nothing new: nothing to redraw.
    ++g_World.m_tick;
    EXPECT_FALSE(m_menu->RefreshDetails());

    // A change of the lot map is looked at in the same tick.
    g_World.GetTrader(m_player)->m_money = 10000000;
    Town().m_lotMap.m_changed = 1;
    m_menu->Tick();
    EXPECT_EQ(m_menu->m_texts.moneyOk, 1);
    EXPECT_EQ(m_view.preview, RecordingView::kTile);
    // Cleared again so that the last step rests on the hot-seat flag alone, with the world's tick
    // unchanged.
    Town().m_lotMap.m_changed = 0;
    // Hot-seat games look every frame.
    g_GameSession.m_flags |= kSessionHotSeat;
    g_World.GetTrader(m_player)->m_money = 0;
    m_menu->Tick();
    EXPECT_EQ(m_menu->m_texts.moneyOk, 0);
}

TEST_F(BuildMenuTest, TheDetailPageDrawsAShortTotalInRedBrownAndTheReasonInRed) {
    // On white, so that the ink shows; the menu lies at the area's anchor, the top left.
    m_backdrop.SetFill(0xFFFFFFFFu);
    m_screen.AddChildXYZ(m_menu.get(), 0, 0, 1);
    GiveOffice();
    // The money is taken away before the menu opens, so the first costs worked out already fall
    // short.
    g_World.GetTrader(m_player)->m_money = 0;
    Open();
    ClickTab(1);
    Choose(BT_HOSPITAL);
    // Draws and presents a frame, from which the pixels below are read.
    Step();
    // The lines step down from the list top; the hospital needs three materials, so the status
    // line is the eighth.
    const auto lineY = [&](int32_t k) { return m_menu->m_listTop + k * m_menu->m_lineHeight + 6; };
    const int32_t x = m_menu->m_margin + 2;
    EXPECT_TRUE(PixelIs(x, lineY(0), 0x960000u));
    EXPECT_TRUE(PixelIs(x, lineY(1), 0x000000u));
    EXPECT_TRUE(PixelIs(x, lineY(6), 0x960000u));
    // "Not enough money!" centred on the menu.
    EXPECT_TRUE(PixelIs(108, lineY(7), 0xFF0000u));
    EXPECT_TRUE(PixelIs(x, lineY(7), 0xFFFFFFu));
    // The menu is taken off the screen while it still exists, because TearDown destroys it.
    m_screen.RemoveChild(m_menu.get());
}

TEST_F(BuildMenuTest, GateTowersGoBesideTheGatesOfTheStageUnderConstruction) {
    CTown& town = Town();
    // Towers fit on two cells per gate, mirrored between the gate types. The gate at 10, 20 gives
    // 9, 22 and 13, 14; the one at 20, 20 gives 21, 22 and 17, 14.
    town.AddLotAtHead(town.m_wallList, 10, 20, 253, BT_TOWN_GATE_A, 0, 0);
    town.AddLotAtHead(town.m_wallList, 20, 20, 253, BT_TOWN_GATE_B, 0, 0);
    town.AddLotAtHead(town.m_wallList, 30, 30, 253, BT_TOWN_GATE_B, 0, 0);
    // This tower stands on 30 - 3, 30 - 6, which belongs to the gate at 30, 30. The place would
    // fit, so it can be refused just because it is taken.
    town.AddLotAtHead(town.m_wallList, 27, 24, 253, BT_GATE_TOWER, 0, 0);
    m_menu->m_selectedCode = kBuildGateTowerCode;
    struct Case {
        int row, column;
        bool allowed;
    };
    const Case cases[] = {
        {9, 22, true},    // type 37: (r - 1, c + 2)
        {13, 14, true},   // type 37: (r + 3, c - 6)
        {21, 22, true},   // type 38: (r + 1, c + 2)
        {17, 14, true},   // type 38: (r - 3, c - 6)
        {31, 32, true},   // the second gate of type 38
        {11, 22, false},  // type 38's side beside a gate of type 37
        {10, 20, false},  // the gate itself
        {27, 24, false},  // a gate tower stands there already
        {-1, 0, false},   // outside the map
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_menu->CanPlaceAt(kTown, c.row, c.column), c.allowed) << c.row << ", " << c.column;
    // The town index is checked too: kTownCount is the first one past the end.
    EXPECT_FALSE(m_menu->CanPlaceAt(kTownCount, 9, 22));
    // Under siege a cell without a lot code is refused.
    town.m_stateFlags |= TSF_SIEGE;
    // The first case accepted this very cell. With its lot code gone it is refused, while 13, 14
    // still has the house lot code and stays allowed.
    town.m_lotMap.Cell(9, 22) = 0x20;
    EXPECT_FALSE(m_menu->CanPlaceAt(kTown, 9, 22));
    EXPECT_TRUE(m_menu->CanPlaceAt(kTown, 13, 14));
}

TEST_F(BuildMenuTest, PlacementFollowsTheSiteKindOfTheChosenBuilding) {
    CTown& town = Town();
    // The trading office: only its own cell.
    m_menu->m_selectedCode = kBuildOfficeCode;
    EXPECT_TRUE(m_menu->CanPlaceAt(kTown, 10, 10));
    EXPECT_FALSE(m_menu->CanPlaceAt(kTown, 10, 11));
    EXPECT_FALSE(m_menu->FindBuildSites(kTown).empty());
    // The fisherman's house: fishing sites only.
    m_menu->m_selectedCode = BT_FISHERMAN;
    // A single cell gets the code of a fishing site; its neighbour keeps the house lot code and is
    // refused.
    town.m_lotMap.Cell(30, 30) = 14;
    EXPECT_TRUE(m_menu->CanPlaceAt(kTown, 30, 30));
    EXPECT_FALSE(m_menu->CanPlaceAt(kTown, 30, 31));
    // The masks have the lot map's size; a town out of range has none.
    const std::vector<uint8_t> mask = m_menu->FindBuildSites(kTown);
    // One byte per cell of the 40 by 40 map, 1600 in all.
    EXPECT_EQ(mask.size(), town.m_lotMap.m_cells.size());
    // Looking for sites must leave the change flag alone, or the menu would refresh its costs for
    // no reason.
    EXPECT_EQ(town.m_lotMap.m_changed, 0);
    EXPECT_TRUE(m_menu->FindBuildSites(kTownCount).empty());
    // A house turns its preview by the free orientation, and by the town's balance when both fit.
    m_menu->m_selectedCode = BT_MERCHANTS_HOUSE;
    for (int16_t balance : {int16_t{-1}, int16_t{1}}) {
        town.m_houseBalance = balance;
        // The answer says which orientations fit: 0 is none, 2 leads to 0xE0, and 3 means both, so
        // that the balance decides: 1 gives 0xE0 and -1 gives 0x20.
        const int free = town.m_lotMap.IsCellFreeFor(BT_MERCHANTS_HOUSE, 20, 20, true);
        const bool allowed = m_menu->CanPlaceAt(kTown, 20, 20);
        EXPECT_EQ(allowed, free != 0);
        const uint32_t orientation = free == 2 || (free == 3 && balance > 0) ? 0xE0 : 0x20;
        // CanPlaceAt also asks the view for the preview tile, with the orientation in bits 16 to
        // 23 of the key: 0xE0 becomes 0xE00000.
        EXPECT_EQ(m_view.lastKey, orientation << 16) << "balance " << balance;
        EXPECT_EQ(m_view.lastCategory, g_BuildingTypes[BT_MERCHANTS_HOUSE].category);
    }
}

TEST_F(BuildMenuTest, ClosingTakesThePreviewTheGhostsAndTheButtonsAway) {
    GiveOffice();
    Open();
    ClickTab(1);
    Choose(BT_HOSPITAL);
    ASSERT_EQ(m_view.preview, RecordingView::kTile);
    // The ghost is put into the view by hand, so that its removal on closing can be seen.
    m_view.ghosts = {GhostTile{1, 2, 46, 0}};
    // The view and the buttons are cleared within this call, while the menu needs two more ticks
    // to reach the closed state.
    CMenuBase::SwitchTo(nullptr, 0);
    EXPECT_EQ(m_view.preview, 0);
    EXPECT_TRUE(m_view.ghosts.empty());
    EXPECT_FALSE(m_menu->m_detail);
    EXPECT_FALSE(m_menu->GetBackButton().IsVisible());
    m_menu->Tick();
    m_menu->Tick();
    EXPECT_EQ(m_menu->GetMenuState(), kMenuClosed);
    EXPECT_FALSE(m_menu->m_attached);
    // Without a town view nothing is offered.
    m_view.exists = false;
    // The choices are filled directly, since the menu is closed by now. The office is still there,
    // so the empty list is due to the view.
    m_menu->FillChoices();
    EXPECT_TRUE(Codes().empty());
}

}  // namespace
