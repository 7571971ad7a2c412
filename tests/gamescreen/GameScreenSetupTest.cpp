// The game screen's set-up, teardown and layout on a small layout file with known sizes: what a
// game creates, that a teardown leaves nothing behind, and where the layout puts the frame, the
// maps, the side menus, the buttons and the tickers at the three widths.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "2DLib/DialogParchment.h"
#include "2DLib/GameWindow.h"
#include "2DLib/MenuBase.h"
#include "2DLib/ScreenList.h"
#include "buildings/BuildingInfoPage.h"
#include "buildings/BuildingPages.h"
#include "buildings/BuildingWindows.h"
#include "buildings/DwellingPage.h"
#include "buildings/GuildParchment.h"
#include "buildings/ShipyardParchment.h"
#include "common/GameSettings.h"
#include "dialogs/AutoTradeParchment.h"
#include "dialogs/ChatEntryLine.h"
#include "dialogs/CitizenStatsDialog.h"
#include "dialogs/CreateConvoyDialog.h"
#include "dialogs/CrewTransferDialog.h"
#include "dialogs/StatisticsMenu.h"
#include "dialogs/TradeParchment.h"
#include "gamescreen/AccelMapScreen.h"
#include "gamescreen/AnimationPanel.h"
#include "gamescreen/BuildMenu.h"
#include "gamescreen/BuildingAnimations.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/InfoMenu.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SeaMap.h"
#include "gamescreen/ShipList.h"
#include "gamescreen/SideMenuShip.h"
#include "gamescreen/VideoParchment.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "townview/TownViewPorts.h"
#include "widgets/WidgetFixture.h"

namespace {

// Builds a small layout file from two size tables, writes it to the path the game screen is given,
// and runs set-up, layout and teardown on it. The fixture puts its own game screen in the global
// slot for the length of a test and restores the old one afterwards. Expected positions are worked
// out by hand from the table sizes, so changing a size there means reworking the numbers in the
// layout tests. One list of globals serves both directions: set after a set-up, null after a
// teardown. A change of width takes two steps, first the screen size globals, then
// LayoutForResolution.
constexpr const char* kScreenFile = "./scripts/ScreenGame.ini";

// Animation sections of the fixture and their sizes.
struct AnimRow {
    const char* key;
    // Ties the two places of a row together: the key is written with this number as its value, and
    // the number names the [ANIM] section that holds the size. ObenRechtsAnim=4 leads to [ANIM4]
    // with 200 by 50.
    int32_t section;
    int32_t width;
    int32_t height;
    // The Pos entry of the section. The layout test sees the horizontal bar keep its y of 300
    // while its x moves with the width, so this value is not just a starting point.
    int32_t x;
    int32_t y;
};
// The three top-left parts differ in height (60, 70, 80) as well as width, so a test can tell
// which one a position was taken from. The main area starts at y 60 at all three widths, which
// shows it follows the 800 part.
constexpr AnimRow kAnims[] = {
    {"ObenLinks800Anim", 1, 600, 60, 0, 0},
    {"ObenLinks1024Anim", 2, 800, 70, 0, 0},
    {"ObenLinks1280Anim", 3, 1000, 80, 0, 0},
    {"ObenRechtsAnim", 4, 200, 50, 0, 0},
    {"VertikalRechtsBalkenAnim", 5, 20, 500, 0, 0},
    {"HorizontalRechtsBalkenAnim", 6, 180, 30, 0, 300},
    {"RechtsUnten1024Anim", 7, 100, 100, 900, 600},
    {"RechtsUnten1280Anim", 8, 100, 100, 1100, 900},
    {"LinkerRandKarte", 9, 10, 100, 0, 0},
    {"RechterRandKarte", 10, 10, 100, 0, 0},
    {"ObererRandKarte", 11, 160, 10, 0, 0},
    {"UntererRandKarte", 12, 160, 10, 0, 0},
    {"NewsAnimID", 13, 30, 30, 0, 0},
};

// Buttons count their sections from 1 on their own, apart from the animations: 1 here means
// [Button1], not [ANIM1]. Two keys end in AnimID but are still written as button sections.
struct ButtonRow {
    const char* key;
    int32_t section;
    int32_t width;
};
// The cycling buttons 40 wide, the others 20 (all 20 high).
constexpr ButtonRow kButtons[] = {
    {"SchiffeAnkerBtn", 1, 40},  {"SchiffeSeeBtn", 2, 40},  {"KonvoiAnkerBtn", 3, 40},
    {"KonvoiSeeBtn", 4, 40},     {"VorlaufBtn", 5, 20},     {"OptionenBtn", 6, 20},
    {"NSpielerBtn", 7, 20},      {"NachrichtenBtn", 8, 20}, {"BauBtn", 9, 20},
    {"TownQuitBtn", 10, 20},     {"SeeTownBtn", 11, 20},    {"ShipListBtn", 12, 20},
    {"EinwohnerAnimID", 13, 20}, {"HausAnimID", 14, 20},
};

std::string FixtureIni() {
    std::ostringstream ini;
    ini << "[SCREEN0]\nSize=800 600\n\n[Gamescreen0]\nClose2DOffs=5 6 7\nTopBarYSpacing=4\nMoneyUpdateMS=50\n"
           "TopFontID=1\nNewsDurationMS=3000\n";
    // Both reference loops have to come before the section loops. A key belongs to the last header
    // written, so these lines land in [Gamescreen0] only while no other section has been opened.
    for (const AnimRow& row : kAnims)
        ini << row.key << "=" << row.section << "\n";
    for (const ButtonRow& row : kButtons)
        ini << row.key << "=" << row.section << "\n";
    // Each animation gets one frame, and the row's width and height go into that frame line. Pos
    // stands apart from it, so size and place can be changed independently.
    for (const AnimRow& row : kAnims)
        ini << "\n[ANIM" << row.section << "]\nCount=1\nFrameCount0=1\nFrame0=0 0 0 0 0 " << row.width << " "
            << row.height << " 0\nTimerCount=0\nTimerIDs=0\nPos=" << row.x << " " << row.y << "\n";
    // The height is fixed at 20 and the position at 0 0, so a button found anywhere else was moved
    // there by the layout.
    for (const ButtonRow& row : kButtons)
        ini << "\n[Button" << row.section
            << "]\nMotion=-1\nDisable=-1\nNeutral=-1\nPressed=-1\nHover=-1\nSize=" << row.width
            << " 20\nPos=0 0\n";
    return ini.str();
}

// Where a child is drawn on the screen (its depth aside).
Point3 PositionOf(const CDrawable& drawable) {
    // GetPosition fills the whole point, depth included. Returning a zero depth lets a test
    // compare against a plain {x, y, 0}; checks of depth cannot go through this helper.
    Point3 at;
    drawable.GetPosition(&at);
    return {at.x, at.y, 0};
}

// Every global a set-up fills, as a name and whether it is set.
std::vector<std::pair<const char*, bool>> WindowGlobals() {
    // The flags are taken at the moment of the call, so a test must ask again after each set-up or
    // teardown. A global missing from this list is checked by neither direction, so a new window
    // needs an entry here. The names only serve the failure messages.
    return {
        {"g_TownView", g_TownView != nullptr},
        {"g_SeaMap", g_SeaMap != nullptr},
        {"g_TownMap", g_TownMap != nullptr},
        {"g_DialogParchment", g_DialogParchment != nullptr},
        {"g_AutoTradeParchment", g_AutoTradeParchment != nullptr},
        {"g_TradeParchment", g_TradeParchment != nullptr},
        {"g_CreateConvoyDialog", g_CreateConvoyDialog != nullptr},
        {"g_CrewTransferDialog", g_CrewTransferDialog != nullptr},
        {"g_CitizenStatsDialog", g_CitizenStatsDialog != nullptr},
        {"g_ShipList", g_ShipList != nullptr},
        {"g_NavMap", g_NavMap != nullptr},
        {"g_AccelMapScreen", g_AccelMapScreen != nullptr},
        {"g_BuildMenu", g_BuildMenu != nullptr},
        {"g_ShipMenu", g_ShipMenu != nullptr},
        {"g_AnimationPanel", g_AnimationPanel != nullptr},
        {"g_VideoParchment", g_VideoParchment != nullptr},
        {"g_BuildingAnimations", g_BuildingAnimations != nullptr},
        {"g_CloseButtonOffset", g_CloseButtonOffset != nullptr},
        {"g_ShipyardPage", g_ShipyardPage != nullptr},
        {"g_DwellingPage", g_DwellingPage != nullptr},
        {"g_KontorPage", g_KontorPage != nullptr},
        {"g_BuildingInfoPage", g_BuildingInfoPage != nullptr},
        {"g_MarketHallPage", g_MarketHallPage != nullptr},
        {"g_TavernPage", g_TavernPage != nullptr},
        {"g_GuildPage", g_GuildPage != nullptr},
        {"g_LenderPage", g_LenderPage != nullptr},
        {"g_TownHallPage", g_TownHallPage != nullptr},
        {"g_BathHousePage", g_BathHousePage != nullptr},
        {"g_ChurchPage", g_ChurchPage != nullptr},
        {"g_ShipyardParchment", g_ShipyardParchment != nullptr},
        {"g_ChurchParchment", g_ChurchParchment != nullptr},
        {"g_TavernParchment", g_TavernParchment != nullptr},
        {"g_RivalOfficeDialog", g_RivalOfficeDialog != nullptr},
        {"g_MarketHallParchment", g_MarketHallParchment != nullptr},
        {"g_KontorParchment", g_KontorParchment != nullptr},
        {"g_LenderDialog", g_LenderDialog != nullptr},
        {"g_ExpeditionParchment", g_ExpeditionParchment != nullptr},
        {"g_GuildParchment", g_GuildParchment != nullptr},
        {"g_TownHallParchment", g_TownHallParchment != nullptr},
        {"g_BathHouseDialog", g_BathHouseDialog != nullptr},
        {"g_WeaponSmithParchment", g_WeaponSmithParchment != nullptr},
        {"g_ArsenalDialog", g_ArsenalDialog != nullptr},
        {"g_TownInfoDialog", g_TownInfoDialog != nullptr},
        {"g_CelebrationDialog", g_CelebrationDialog != nullptr},
        {"g_HospitalDialog", g_HospitalDialog != nullptr},
        {"g_WellInfoDialog", g_WellInfoDialog != nullptr},
    };
}

// Each test gets a fresh fixture object and with it a fresh m_game, but the globals live on
// between tests. That is why the fixture saves and restores them.
class GameScreenSetupTest : public WidgetTest {
protected:
    void SetUp() override {
        // The base set-up runs first and the base teardown last, so everything this class does
        // happens while the widget environment is up.
        WidgetTest::SetUp();
        WriteFile("scripts/ScreenGame.ini", FixtureIni());
        m_oldGameScreen = g_GameScreen;
        g_GameScreen = &m_game;
        m_oldGameType = g_GameSettings.m_gameType;
        // The game type decides which buttons a set-up shows, so it must hold its value before
        // Setup is called. A test that wants another type changes it first.
        g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
    }
    void TearDown() override {
        // A test that stopped at a failed ASSERT leaves its game running. It is taken down here
        // while g_GameScreen still points at m_game; tests that have already torn down skip this.
        if (m_game.IsSetUp())
            m_game.Teardown();
        // The failure counter is static and would outlast the test, making set-ups fail in later
        // ones. -1 switches it off.
        CGameScreen::FailWindowCreationAfter(-1);
        SetWidth(800, 600);
        g_GameSettings.m_gameType = m_oldGameType;
        g_GameScreen = m_oldGameScreen;
        WidgetTest::TearDown();
    }
    // Changes only the two globals. Nothing moves until LayoutForResolution runs, so the tests
    // call that straight after it.
    static void SetWidth(int32_t width, int32_t height) {
        g_ScreenWidth = width;
        g_ScreenHeight = height;
    }
    // Uses EXPECT throughout, so one run reports everything that was left behind instead of
    // stopping at the first. It fits only after a Teardown, whether the set-up before it succeeded
    // or failed.
    void ExpectNothingLeft() {
        for (const auto& [name, set] : WindowGlobals())
            EXPECT_FALSE(set) << name;
        for (CPackedTexture* texture : g_ShipStatusTextures)
            EXPECT_EQ(texture, nullptr);
        EXPECT_EQ(m_game.GetChildCount(), 0);
        EXPECT_EQ(m_game.m_moneyBtn, nullptr);
        EXPECT_EQ(m_game.m_dateBtn, nullptr);
        EXPECT_EQ(m_game.m_chatLine, nullptr);
        EXPECT_TRUE(g_OpenParchments.empty());
        EXPECT_NE(Views().gameScreen, static_cast<IGameScreenView*>(&m_game));
        // The seam is still called through after a teardown, so its town view and chart slots must
        // point at something that answers false. A null slot would crash here.
        EXPECT_FALSE(Views().townView->Exists());
        EXPECT_FALSE(Views().navMap->Exists());
        EXPECT_EQ(GetParchmentViews().townView, nullptr);
        EXPECT_EQ(CMenuBase::GetActive(), nullptr);
        EXPECT_NE(g_ScreenList.GetTopScreen(), &m_game);
    }
    // FindChild gives an index, so 0 is a hit and a negative number means absent. Being a child
    // says nothing of being visible: the chart is a child while hidden.
    bool IsChild(const CDrawable& drawable) { return m_game.FindChild(&drawable) >= 0; }

    CGameScreen m_game;
    CScreen* m_oldGameScreen = nullptr;
    uint8_t m_oldGameType = 0;
};

TEST_F(GameScreenSetupTest, SetUpTearDownAndSetUpAgainLeaveNothingBetweenGames) {
    // The second round is the real check for leftovers: it starts from whatever the first teardown
    // left and must pass the same expectations.
    for (int game = 0; game < 2; ++game) {
        SCOPED_TRACE(game);
        ASSERT_TRUE(m_game.Setup(kScreenFile, 0));
        for (const auto& [name, set] : WindowGlobals())
            EXPECT_TRUE(set) << name;
        // The values from here to the news duration are those FixtureIni writes under
        // [Gamescreen0]; change both together.
        EXPECT_EQ(*g_CloseButtonOffset, (Point3{5, 6, 7}));
        EXPECT_EQ(m_game.m_topBarYSpacing, 4);
        EXPECT_EQ(m_game.m_moneyUpdateMS, 50u);
        EXPECT_EQ(m_game.m_topFontID, 1);
        EXPECT_EQ(m_game.m_newsDurationMS, 3000u);
        // The objects of the running game are the seam's.
        EXPECT_EQ(Views().gameScreen, static_cast<IGameScreenView*>(&m_game));
        EXPECT_EQ(Ports().lightningView, static_cast<ILightningViewPort*>(g_TownView));
        EXPECT_EQ(Views().townView, static_cast<ILightningView*>(g_TownView));
        EXPECT_EQ(Views().navMap, static_cast<INavMapView*>(g_NavMap));
        EXPECT_EQ(Views().shipSideMenu, static_cast<ISideMenuShipView*>(g_ShipMenu));
        EXPECT_EQ(Views().guildParchment, static_cast<IGuildParchmentView*>(g_GuildParchment));
        EXPECT_EQ(Views().videoParchment, static_cast<IVideoParchmentView*>(g_VideoParchment));
        EXPECT_EQ(Views().shipList, static_cast<IShipListView*>(g_ShipList));
        EXPECT_EQ(Views().seaMap, static_cast<ISeaMapView*>(g_SeaMap));
        EXPECT_EQ(Views().statisticsMenu, static_cast<IStatisticsMenuView*>(&g_StatisticsMenu));
        EXPECT_FALSE(Views().parchment->IsVisible());
        EXPECT_TRUE(Views().townView->Exists());
        EXPECT_TRUE(Views().navMap->Exists());
        EXPECT_EQ(GetParchmentViews().townView, g_TownView);
        EXPECT_EQ(CMenuBase::GetActive(), g_ShipMenu);
        // The building windows wait outside the screen; the chart starts hidden.
        EXPECT_FALSE(IsChild(*g_ShipyardParchment));
        EXPECT_TRUE(IsChild(*g_NavMap));
        EXPECT_FALSE(g_NavMap->IsVisible());
        EXPECT_FALSE(g_NavMap->IsEnabled());
        EXPECT_TRUE(IsChild(*g_TownView));
        EXPECT_TRUE(g_TownView->IsVisible());
        // Nothing is left open when the game ends with a parchment up.
        m_game.m_chatLine->Open();
        ASSERT_FALSE(g_OpenParchments.empty());

        // The chat line is still open at this point, so the teardown has to empty the list of open
        // parchments itself.
        EXPECT_TRUE(m_game.Teardown());
        EXPECT_FALSE(m_game.IsSetUp());
        ExpectNothingLeft();
    }
}

TEST_F(GameScreenSetupTest, HotSeatShowsNextPlayerInPlaceOfFastForward) {
    struct Case {
        uint8_t gameType;
        bool nextPlayerShown;
    };
    for (const Case& c : {Case{GameSettings::kHotSeat, true}, Case{GameSettings::kSinglePlayer, false}}) {
        SCOPED_TRACE(int(c.gameType));
        g_GameSettings.m_gameType = c.gameType;
        ASSERT_TRUE(m_game.Setup(kScreenFile, 0));
        EXPECT_EQ(IsChild(m_game.m_nSpielerBtn), c.nextPlayerShown);
        EXPECT_EQ(IsChild(m_game.m_vorlaufBtn), !c.nextPlayerShown);
        // Both buttons are given the same place although only one is a child, so exchanging them
        // does not disturb the rest of the row.
        EXPECT_EQ(PositionOf(m_game.m_nSpielerBtn), PositionOf(m_game.m_vorlaufBtn));
        m_game.Teardown();
    }
}

TEST_F(GameScreenSetupTest, ChangingFrom1280To800DropsThe1280PartsAndLoadsTheNarrowFastForwardMap) {
    ASSERT_TRUE(m_game.Setup(kScreenFile, 0));
    SetWidth(1280, 1024);
    m_game.LayoutForResolution();
    EXPECT_TRUE(IsChild(m_game.m_topLeft1280Anim));
    EXPECT_TRUE(IsChild(m_game.m_bottomRight1280Anim));
    EXPECT_EQ(g_AccelMapScreen->LoadedIndex(), 2);

    SetWidth(800, 600);
    // Read after the 1280 layout and before the 800 one, so the later comparison counts the loads
    // of this single change: exactly one.
    const int32_t loads = g_AccelMapScreen->LoadCount();
    m_game.LayoutForResolution();
    EXPECT_FALSE(IsChild(m_game.m_topLeft1280Anim));
    EXPECT_FALSE(IsChild(m_game.m_bottomRight1280Anim));
    EXPECT_FALSE(IsChild(m_game.m_bottomRight1024Anim));
    EXPECT_TRUE(IsChild(m_game.m_topLeft800Anim));
    EXPECT_EQ(g_AccelMapScreen->LoadedIndex(), 0);
    EXPECT_EQ(g_AccelMapScreen->LoadCount(), loads + 1);
    EXPECT_FALSE(g_AccelMapScreen->IsVisible());
    // The frame lies beneath everything: top right, vertical bar, horizontal bar first.
    EXPECT_EQ(m_game.GetChildAt(0), &m_game.m_topRightAnim);
    EXPECT_EQ(m_game.GetChildAt(1), &m_game.m_verticalBarAnim);
    EXPECT_EQ(m_game.GetChildAt(2), &m_game.m_horizontalBarAnim);
    EXPECT_EQ(m_game.GetChildAt(3), &m_game.m_topLeft800Anim);
}

// Layout arithmetic of the fixture's sizes (the top-left part is 600, 800 or 1000 wide).
TEST_F(GameScreenSetupTest, LayoutPlacesFrameMapsButtonsAndSideMenusForEachWidth) {
    struct Case {
        int32_t width, height;
        int32_t topLeftWidth;
        // Worked for the 1024 screen: W is the top-left width 800, not the screen's. The gap is
        // 800 / 6 = 133 and the spacing (800 - 266 - 160) / 3 = 124, both rounded down. Each
        // button starts 40 + 124 = 164 after the one before: 133, 297, 461, 625.
        int32_t cyclingX[4];
        int32_t citizensX;
    };
    // gap = W / 6, spacing = (W - 2 gap - 160) / 3.
    const Case cases[] = {
        {800, 600, 600, {100, 220, 340, 460}, 0},
        {1024, 768, 800, {133, 297, 461, 625}, 30},
        {1280, 1024, 1000, {166, 375, 584, 793}, 14},
    };
    // One set-up serves all three widths, so each layout starts from the positions of the previous
    // one. A layout that added to old positions instead of computing them anew would fail from the
    // second case on.
    ASSERT_TRUE(m_game.Setup(kScreenFile, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SetWidth(c.width, c.height);
        m_game.LayoutForResolution();
        const int32_t w = c.topLeftWidth;
        EXPECT_EQ(m_game.TopLeftWidth(), w);
        // The right-hand column hangs on the top-left width: the vertical bar starts at w, below
        // the 50 high top-right part, and what lies right of that 20 wide bar starts at w + 20.
        EXPECT_EQ(PositionOf(m_game.m_topRightAnim), (Point3{w, 0, 0}));
        EXPECT_EQ(PositionOf(m_game.m_verticalBarAnim), (Point3{w, 50, 0}));
        EXPECT_EQ(PositionOf(m_game.m_horizontalBarAnim), (Point3{w + 20, 300, 0}));
        // The main area: left of the vertical bar, below the 800 top-left part (60 high).
        EXPECT_EQ(PositionOf(*g_TownView), (Point3{0, 60, 0}));
        EXPECT_EQ(g_TownView->GetWidth(), w);
        EXPECT_EQ(g_TownView->GetHeight(), c.height - 60);
        EXPECT_EQ(g_NavMap->GetWidth(), w);
        EXPECT_EQ(g_NavMap->GetHeight(), c.height - 60);
        // The right-hand map and its edges.
        EXPECT_EQ(PositionOf(*g_TownMap), (Point3{w + 20, 50, 0}));
        // The left edge starts at 60, which is 50 plus the 10 of the top edge. The bottom edge
        // follows after the left edge's 100, at 160. The right edge ends where the 160 wide top
        // edge ends, so its own 10 are taken off.
        EXPECT_EQ(PositionOf(m_game.m_leftEdgeAnim), (Point3{w + 20, 60, 0}));
        EXPECT_EQ(PositionOf(m_game.m_topEdgeAnim), (Point3{w + 20, 50, 0}));
        EXPECT_EQ(PositionOf(m_game.m_rightEdgeAnim), (Point3{w + 20 - 10 + 160, 60, 0}));
        EXPECT_EQ(PositionOf(m_game.m_bottomEdgeAnim), (Point3{w + 20, 160, 0}));
        EXPECT_EQ(PositionOf(*g_SeaMap), (Point3{w + 20, 50, 0}));
        // The top bar.
        const CViperButton* cycling[] = {&m_game.m_schiffeAnkerBtn, &m_game.m_schiffeSeeBtn,
                                         &m_game.m_konvoiAnkerBtn, &m_game.m_konvoiSeeBtn};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(PositionOf(*cycling[i]), (Point3{c.cyclingX[i], 0, 0})) << i;
        EXPECT_EQ(PositionOf(*m_game.m_moneyBtn), (Point3{w, 0, 0}));
        EXPECT_EQ(PositionOf(*m_game.m_dateBtn), (Point3{w, 0, 0}));
        EXPECT_EQ(PositionOf(m_game.m_seeTownBtn), (Point3{w, 50, 0}));
        EXPECT_EQ(PositionOf(m_game.m_ownBuildingsBtn), (Point3{w, 0, 0}));
        EXPECT_EQ(PositionOf(m_game.m_citizensBtn), (Point3{c.citizensX, 0, 0}));
        // The bottom row: six 20-wide buttons on the 180-wide bar, 8 pixels apart.
        const int32_t x0 = w + 20 + 8;
        // The gap is what six buttons leave of the bar, shared over seven spaces: (180 - 120) / 7
        // = 8, rounded down. Button starts are therefore 20 + 8 = 28 apart.
        EXPECT_EQ(PositionOf(m_game.m_shipListBtn).x, x0);
        EXPECT_EQ(PositionOf(m_game.m_vorlaufBtn).x, x0 + 28);
        EXPECT_EQ(PositionOf(m_game.m_nSpielerBtn).x, x0 + 28);
        EXPECT_EQ(PositionOf(m_game.m_nachrichtenBtn).x, x0 + 56);
        // The news animation shares the slot of the messages button, as the next player button
        // shares that of fast forward. Six slots therefore hold eight items.
        EXPECT_EQ(PositionOf(m_game.m_newsAnim).x, x0 + 56);
        EXPECT_EQ(PositionOf(m_game.m_bauBtn).x, x0 + 84);
        EXPECT_EQ(PositionOf(m_game.m_townQuitBtn).x, x0 + 112);
        EXPECT_EQ(PositionOf(m_game.m_optionenBtn).x, x0 + 140);
        EXPECT_EQ(PositionOf(m_game.m_optionenBtn).y, 300);
        EXPECT_EQ(CMenuBase::GetAnchor().x, w + 20);
        // The chat line at the foot of the main area.
        EXPECT_EQ(PositionOf(*m_game.m_chatLine), (Point3{0, c.height - 18, 0}));
        EXPECT_EQ(m_game.m_chatLine->GetWidth(), w);
        // The tickers stay where the set-up put them, below the 800 part.
        for (int i = 0; i < kTickerLines; ++i) {
            EXPECT_EQ(PositionOf(m_game.m_messageLines[i]), (Point3{0, 60 + 18 * i, 0})) << i;
            EXPECT_EQ(PositionOf(m_game.m_letterLines[i]).y, 60 + 18 * i) << i;
        }
    }
}

TEST_F(GameScreenSetupTest, SideMenusFillTheColumnBelowTheBottomRow) {
    ASSERT_TRUE(m_game.Setup(kScreenFile, 0));
    // Below the horizontal bar (y 300, 30 high) and the menu-row button (none loaded: 0 high),
    // down to the end of the vertical bar (50 + 500).
    EXPECT_EQ(m_game.GetSideMenuPos(), (Point3{620, 330, 0}));
    // The rectangle is relative to the menu's own corner, hence left and top 0. Its height is 550
    // - 330 = 220 and its width that of the horizontal bar.
    const DodRect rect = m_game.GetSideMenuRect();
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 180);
    EXPECT_EQ(rect.bottom, 220);
    // The list type is spelled out because the pointers have different classes, and a bare braced
    // list in a range loop needs one common type.
    for (const CMenuBase* menu : std::initializer_list<const CMenuBase*>{
             g_BuildMenu, g_ShipyardPage, g_ChurchPage, g_ShipMenu, &g_InfoMenu, &g_StatisticsMenu}) {
        SCOPED_TRACE(menu->GetClassName());
        EXPECT_EQ(PositionOf(*menu), (Point3{620, 330, 0}));
        EXPECT_EQ(menu->GetWidth(), 180);
        EXPECT_EQ(menu->GetHeight(), 220);
    }
}

// A window that cannot be made fails the set-up; the teardown after it leaves nothing, wherever
// the set-up stopped.
TEST_F(GameScreenSetupTest, FailedWindowCreationFailsTheSetUpAndTheTeardownCleansUp) {
    // The number is how many windows may still be made before creation fails, so 0 stops at the
    // very first. The stops are spread from start to end because each leaves a different set of
    // windows for the teardown. m_game is reused, so each round also relies on the cleanup of the
    // one before.
    for (int32_t made : {0, 5, 11, 12, 20, 30, 44}) {
        SCOPED_TRACE(made);
        CGameScreen::FailWindowCreationAfter(made);
        EXPECT_FALSE(m_game.Setup(kScreenFile, 0));
        // Switched off before the teardown, so the cleanup and the set-up after the loop run
        // without forced failures.
        CGameScreen::FailWindowCreationAfter(-1);
        EXPECT_TRUE(m_game.Teardown());
        ExpectNothingLeft();
    }
    // The next game sets up as usual.
    EXPECT_TRUE(m_game.Setup(kScreenFile, 0));
}

TEST_F(GameScreenSetupTest, TownViewDrawsTheShownTownAndKeepsItsMap) {
    ASSERT_TRUE(m_game.Setup(kScreenFile, 0));
    // 255 stands for no map and no town, the state between a set-up and the first ShowMap.
    EXPECT_EQ(g_TownView->ShownMapId(), 255);
    EXPECT_EQ(g_TownView->ShownTown(), 255);
    struct Case {
        int map;
        int town;
    };
    // The map id is kept as given, while the town is derived from it: 3 | 0x80 stays 131 as a map
    // but still counts as town 3. Ids that belong to no town, here 40 and 255, give 255.
    for (const Case& c : {Case{3, 3}, Case{3 | 0x80, 3}, Case{19, 19}, Case{40, 255}, Case{255, 255}}) {
        g_TownView->ShowMap(c.map, false, false);
        EXPECT_EQ(g_TownView->ShownMapId(), c.map);
        EXPECT_EQ(Views().townView->ShownTown(), c.town) << c.map;
    }
    // Showing a town's map puts the game screen into town mode: the town's controls come on.
    m_game.m_townQuitBtn.SetEnabled(false);
    // The quit button was switched off just before, so finding it enabled proves that ShowMap did
    // it and not the set-up.
    g_TownView->ShowMap(7, false, false);
    EXPECT_TRUE(m_game.m_townQuitBtn.IsEnabled());
    // The view draws the town's map; this game folder mounts no archives, so no tile is
    // loaded and the view shows its empty ground buffer, black.
    g_TownView->ShowMap(3, false, false);
    Step();
    EXPECT_EQ(g_TownView->GetTiles().GetLoadedCount(), 0);
    // The point lies inside the town view, which covers x 0 to 600 and y 60 to 600 at this width.
    // It is read after Step, once a frame has been drawn.
    EXPECT_TRUE(PixelIs(100, 300, 0));
    g_TownView->SetShown(false);
    EXPECT_FALSE(Views().townView->IsShown());
    EXPECT_FALSE(g_TownView->IsEnabled());
}

// The simulation's messages reach the game's message parchment through the seam while a game
// runs, and nothing after it.
TEST_F(GameScreenSetupTest, SimulationMessagesShowOnTheGameParchment) {
    ASSERT_TRUE(m_game.Setup(kScreenFile, 0));
    // The number of captions has to agree with buttonCount, which is set separately.
    const char* captions[] = {"Yes", "No"};
    ParchmentRequest request;
    request.text = "A letter";
    request.buttonCount = 2;
    request.captions = captions;
    Views().parchment->Show(request);
    EXPECT_TRUE(Views().parchment->IsVisible());
    EXPECT_EQ(g_DialogParchment->GetButtonCount(), 2);
    EXPECT_TRUE(Views().parchment->CloseTop());
    EXPECT_FALSE(Views().parchment->IsVisible());
    // CloseTop closes the parchment without a button being pressed, and -1 is the answer for that;
    // a button index would be 0 or more.
    EXPECT_EQ(Views().parchment->ClosingButton(), -1);

    // Shown a second time and left open on purpose, so the teardown has to close it. The seam's
    // parchment is then asked once more and must still answer, now with false.
    Views().parchment->Show(request);
    m_game.Teardown();
    EXPECT_FALSE(Views().parchment->IsVisible());
    EXPECT_TRUE(g_OpenParchments.empty());
}

}  // namespace
