// The overview sea map on the real graphics library, headless, beside a sea chart: the press
// that centres the chart, the chart's view rectangle, fading and town markers, the ship points
// and the town drawing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "2DLib/ParchmentBase.h"
#include "common/GameSettings.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "gamescreen/ChartTables.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SeaMap.h"
#include "gamescreen/SideMenuShip.h"
#include "platform/Image.h"
#include "session/SimulationState.h"
#include "widgets/WidgetFixture.h"
#include "world/Trader.h"
#include "world/World.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kChartTop = 40;
constexpr int32_t kChartWidth = 320;
constexpr int32_t kChartHeight = 240;
// The map starts at x 340, to the right of the 320-pixel chart, so the two don't overlap and a
// pixel read inside the map can't come from the chart.
constexpr int32_t kMapX = 340;
constexpr int32_t kMapY = 40;
// Against the 2400 x 1800 chart these sizes give the scales the expected numbers rest on: 2400 /
// 260 is about 9.23 across and 1800 / 227 about 7.93 down. Changing either picture means working
// those numbers out again.
constexpr int32_t kPictureWidth = 260;
constexpr int32_t kPictureHeight = 227;

// A parchment that draws nothing.
class TestParchment : public CParchmentBase {
public:
    bool LoadFromIni(const char*, int32_t) override { return true; }
    bool SaveToIni(const char*, int32_t) override { return false; }
    void ExcludeFromClip() override {}
};

// Puts a hidden chart and a shown overview map on one screen and links both through the globals.
// The fixture owns the objects while the globals and the screen get raw pointers, so TearDown has
// to unhook everything SetUp hooked in.
class SeaMapTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        ResetSimulation();
        m_session.m_currentPlayer = 0;
        LinkSession(&m_session, nullptr);
        g_ShipMenu = &m_menu;
        g_GameSettings.m_gameType = 3;

        // The chart: one grey picture is enough to scroll on.
        std::vector<uint8_t> pixels(size_t(2400) * 1800, 1);
        // All 256 entries are the same opaque grey, so the pixel index used above doesn't matter.
        std::vector<uint32_t> palette(256, 0xff404040u);
        const std::string chart = (fs::path(m_folder.Path()) / "pics/chart.bmp").string();
        fs::create_directories(fs::path(chart).parent_path());
        ASSERT_TRUE(kvplat::VexSavePal8Pixels(pixels.data(), palette.data(), 2400, 1800, chart.c_str()));
        // The texture list names this same file as the place to find texture 30001, so one ini
        // serves as list, texture and chart definition. The single tile covers the whole picture.
        WriteFile("scripts/scrollmaps.ini",
                  "[TEXLIST30000]\nCount = 1\nFiles = ./scripts/scrollmaps.ini\nIDs = 30001\n"
                  "[TEX30001]\nTextureFile = pics/chart.bmp\nUseAlpha = false\nCount = 1\n"
                  "OffsetNSize0 = 0 0 2400 1800\n[Navmap0]\nBGTexID = 30001\n");
        // The blue differs from the town and view rectangle colours tested below, so a bare
        // background can't pass for a drawn mark.
        WritePicture("pics/overview.tga", kPictureWidth, kPictureHeight, 0xff3060a0u);
        WriteFile("scripts/screen.ini", "[SEAMAP0]\nBGTexFile = pics/overview.tga\n");

        m_chart = std::make_unique<CNavMap>();
        ASSERT_TRUE(m_chart->LoadFromIni("./scripts/scrollmaps.ini", 0));
        m_chart->SetSize(kChartWidth, kChartHeight, 1);
        m_chart->SetPosition(0, kChartTop, 10);
        m_screen.AddChildXYZ(m_chart.get(), 0, 0, 10);
        // Hidden at first, so that the press test can see the map bring the chart up.
        m_chart->SetVisible(false);
        g_NavMap = m_chart.get();

        m_map = std::make_unique<CSeaMap>();
        g_SeaMap = m_map.get();
        ASSERT_TRUE(m_map->LoadFromIni("./scripts/screen.ini", 0));
        m_map->SetPosition(kMapX, kMapY, 10);
        m_screen.AddChildXYZ(m_map.get(), kMapX, kMapY, 10);
        m_map->SetVisible(true);
        m_map->SetEnabled(true);
        m_trader = g_World.AddTrader(0, 0, 0, 0);
    }
    void TearDown() override {
        // The list holds raw pointers to parchments that are locals of a test and are gone by now.
        g_OpenParchments.clear();
        // Both come off the screen and out of the globals before they are freed, otherwise
        // pointers to dead objects would remain.
        m_screen.RemoveChild(m_map.get());
        m_screen.RemoveChild(m_chart.get());
        g_SeaMap = nullptr;
        g_NavMap = nullptr;
        m_map.reset();
        m_chart.reset();
        g_ShipMenu = nullptr;
        // The linked session is a member of this fixture and dies with it.
        LinkSession(nullptr, nullptr);
        ResetSimulation();
        g_GameSettings = GameSettings{};
        WidgetTest::TearDown();
    }

    // Makes a ship of the local trader at chart pixel x, y and returns its fleet index. With a
    // town given, the ship counts as lying there.
    uint16_t AddShip(uint16_t state, int32_t x, int32_t y, uint8_t town = kNone8) {
        uint16_t index = kNone16;
        CShip* ship = g_Fleet.CreateShip(index, 0, NEW_SHIP_PIRATE);
        EXPECT_NE(ship, nullptr);
        ship->m_owner = static_cast<uint8_t>(m_trader);
        ship->m_state = state;
        ship->m_currentTown = town;
        ship->m_convoy = kNone16;
        // Positions are fixed point with 16 fraction bits: chart pixel 923 is stored as 923 *
        // 65536.
        ship->m_x = x << 16;
        ship->m_y = y << 16;
        CTrader* trader = g_World.GetTrader(m_trader);
        // The ship goes in at the head of its owner's list. The old head must be saved as the next
        // ship before it is overwritten, or the ships added earlier would be lost.
        ship->m_nextOfOwner = trader->m_firstShip;
        trader->m_firstShip = index;
        return index;
    }

    SessionState m_session;
    CSideMenu_Ship m_menu;
    std::unique_ptr<CNavMap> m_chart;
    std::unique_ptr<CSeaMap> m_map;
    uint16_t m_trader = 0;
};

TEST(SeaMapScale, ConvertsBetweenChartAndOverview) {
    const struct {
        double map;
        bool rounded;
        int32_t x, y;
    } cases[] = {{923, false, 99, 116}, {923, true, 100, 116}, {0, true, 0, 0}, {2399, false, 259, 302}};
    // 923 / 9.23 is just under 100, so cutting gives 99 and rounding gives 100; 923 / 7.93 is
    // about 116.4 and gives 116 either way.
    for (const auto& c : cases) {
        EXPECT_EQ(CSeaMap::ToOverviewX(c.map, c.rounded), c.x) << c.map;
        EXPECT_EQ(CSeaMap::ToOverviewY(c.map, c.rounded), c.y) << c.map;
    }
    EXPECT_EQ(CSeaMap::ToMapX(100, false), 923);
    // 50 * 7.93 is about 396.5, which is cut to 396.
    EXPECT_EQ(CSeaMap::ToMapY(50, false), 396);
}

TEST_F(SeaMapTest, LoadingSizesTheMapRoundItsPicture) {
    EXPECT_EQ(m_map->GetWidth(), kPictureWidth + 19);
    EXPECT_EQ(m_map->GetHeight(), kPictureHeight + 23);
    WriteFile("scripts/none.ini", "[SEAMAP0]\n");
    CSeaMap other;
    EXPECT_FALSE(other.LoadFromIni("./scripts/none.ini", 0));
}

TEST_F(SeaMapTest, APressCentresTheChartAndShowsIt) {
    ASSERT_FALSE(m_chart->IsVisible());
    // The mouse position is in screen pixels: less the map's corner it is overview point (100,
    // 50), chart point (923, 396). Half the chart's size comes off to centre it, giving scroll
    // 763, 276.
    m_map->OnMouse({kMapX + 100, kMapY + 50, 0}, 1);
    EXPECT_EQ(m_chart->GetScrollX(), 923 - kChartWidth / 2);
    EXPECT_EQ(m_chart->GetScrollY(), 396 - kChartHeight / 2);
    EXPECT_TRUE(m_chart->IsVisible());
    EXPECT_TRUE(m_map->IsDragging());
    // The chart gave its view back in overview pixels.
    const DodRect view = m_map->GetViewRect();
    // 763 / 9.23 is cut to 82 and 320 / 9.23 to 34, so the rectangle spans 82 to 116.
    EXPECT_EQ(view.left, static_cast<int32_t>((923 - kChartWidth / 2) / kSeaMapScaleX));
    EXPECT_EQ(view.right - view.left, static_cast<int32_t>(kChartWidth / kSeaMapScaleX));
    // The next mouse event ends the drag.
    m_map->OnMouse({kMapX + 100, kMapY + 50, 0}, 0);
    EXPECT_FALSE(m_map->IsDragging());
}

TEST_F(SeaMapTest, WhileAParchmentIsOpenAPressMovesNothing) {
    TestParchment parchment;
    g_OpenParchments.push_back(&parchment);
    const int32_t x = m_chart->GetScrollX();
    m_map->OnMouse({kMapX + 100, kMapY + 50, 0}, 1);
    EXPECT_EQ(m_chart->GetScrollX(), x);
    EXPECT_FALSE(m_chart->IsVisible());
    EXPECT_FALSE(m_map->IsDragging());
    g_OpenParchments.clear();
}

TEST_F(SeaMapTest, FadingMarkersOncePerPointAndOnlyWhileShownAtNormalSpeed) {
    m_map->AddFadingMarker(923, 396);
    // 925 / 9.23 and 397 / 7.93 round to (100, 50), just as 923 and 396 do.
    m_map->AddFadingMarker(925, 397);  // the same overview point
    ASSERT_EQ(m_map->GetFadingMarkers().size(), 1u);
    EXPECT_EQ(m_map->GetFadingMarkers()[0].x, 100);
    EXPECT_EQ(m_map->GetFadingMarkers()[0].level, 255);
    m_session.m_speedMode = kSpeedFast;
    m_map->AddFadingMarker(100, 100);
    // Back to normal speed first, so that being hidden is the one reason left to refuse the next
    // marker.
    m_session.m_speedMode = kSpeedNormal;
    m_map->SetVisible(false);
    m_map->AddFadingMarker(200, 100);
    EXPECT_EQ(m_map->GetFadingMarkers().size(), 1u);

    // 26 drawn frames later the marker has faded and the next tick drops it.
    m_map->SetVisible(true);
    // A marker starts at 255 and loses 10 a frame: 25 frames leave 5, the 26th gives -5. Drawing
    // just lowers the level; the marker stays in the list until Tick.
    for (int i = 0; i < 26; ++i)
        m_map->Draw(0, {});
    EXPECT_LT(m_map->GetFadingMarkers()[0].level, 0);
    m_map->Tick();
    EXPECT_TRUE(m_map->GetFadingMarkers().empty());
}

TEST_F(SeaMapTest, AShipEnteringPortFlashesItsTownButShowingTheMapDoesNot) {
    const uint16_t ship = AddShip(0, 0, 0, 3);
    // Hiding and showing again makes the map take note of the ships already in port, so the tick
    // finds no new arrival in town 3.
    m_map->SetVisible(false);
    m_map->SetVisible(true);  // the ship already lay in port
    m_map->Tick();
    EXPECT_EQ(m_map->GetInPortMarks()[3], 1);
    EXPECT_FALSE(m_map->GetTownMarkers()[3].active);

    g_Fleet.GetShip(ship)->m_currentTown = 5;
    // The tick compares the towns with the marks kept from before: 3 has lost its ship and 5 has
    // gained one, so 5 flashes.
    m_map->Tick();
    EXPECT_EQ(m_map->GetInPortMarks()[3], 0);
    EXPECT_TRUE(m_map->GetTownMarkers()[5].active);
    EXPECT_EQ(m_map->GetTownMarkers()[5].level, 255);
    m_map->Draw(0, {});
    EXPECT_EQ(m_map->GetTownMarkers()[5].level, 245);
}

TEST_F(SeaMapTest, ShipPointsOfTheLocalPlayer) {
    const uint16_t atSea = AddShip(kShipStateAtSea, 923, 396);
    // Neither the sunk ship nor the one in town 2 gives a point, which leaves the ship at sea
    // alone in the list.
    AddShip(kShipStateSunk, 500, 500);
    AddShip(0, 0, 0, 2);
    // A pirate in sight of the ship at sea, and one in another state that is not listed.
    uint16_t pirate = kNone16;
    // This ship is not linked into the trader's list, so the map can reach it just through the
    // sight slot filled below.
    g_Fleet.CreateShip(pirate, 0, NEW_SHIP_PIRATE);
    CShip& p = *g_Fleet.GetShip(pirate);
    p.m_state = kShipStatePirate;
    p.m_owner = kNone8;
    p.m_x = 1000 << 16;
    p.m_y = 800 << 16;
    g_Fleet.GetShip(atSea)->m_shipsInSight[0] = pirate;
    m_map->CollectShips();
    ASSERT_EQ(m_map->GetOwnShipPoints().size(), 1u);
    EXPECT_EQ(m_map->GetOwnShipPoints()[0].x, 100);
    EXPECT_EQ(m_map->GetOwnShipPoints()[0].y, 50);
    ASSERT_EQ(m_map->GetSightedShips().size(), 1u);
    EXPECT_EQ(m_map->GetSightedShips()[0], pirate);
    EXPECT_EQ(m_map->GetSightedPoints()[0].x, 108);

    // Without a local trader nothing is collected.
    m_session.m_currentPlayer = 7;
    m_map->CollectShips();
    // The one point is left over from the collection before: without a trader the lists are kept,
    // not emptied.
    EXPECT_EQ(m_map->GetOwnShipPoints().size(), 1u);
}

TEST_F(SeaMapTest, TownsAreDrawnAsDiamondsAndTheViewOnlyWithTheChart) {
    m_chart->SetKontorMark(m_trader, 4);
    // The top edge of this rectangle would run through (50, 20), the pixel checked below while the
    // chart is hidden.
    m_map->SetViewRect(20, 20, 80, 70);
    Step();
    const ChartPoint button4 = TownButtonPos(4);
    const int32_t x4 = kMapX + CSeaMap::ToOverviewX(button4.x, true);
    const int32_t y4 = kMapY + CSeaMap::ToOverviewY(button4.y, true);
    EXPECT_TRUE(PixelIs(x4, y4, 0x0000ff));
    // Three pixels beside the centre still has the colour, so the mark is a filled shape and not a
    // single dot.
    EXPECT_TRUE(PixelIs(x4 + 3, y4, 0x0000ff));
    const ChartPoint button1 = TownButtonPos(1);
    EXPECT_TRUE(PixelIs(kMapX + CSeaMap::ToOverviewX(button1.x, true),
                        kMapY + CSeaMap::ToOverviewY(button1.y, true), 0xb40000));
    // The chart is hidden: no view rectangle.
    EXPECT_FALSE(PixelIs(kMapX + 50, kMapY + 20, 0x646464));
    // Shown, the chart hands over its own view.
    m_chart->SetVisible(true);
    m_map->Invalidate();
    Step();
    const DodRect view = m_map->GetViewRect();
    // The rectangle must be wide enough for the middle of its top edge to lie clear of the
    // corners.
    ASSERT_GT(view.right, view.left + 2);
    EXPECT_TRUE(PixelIs(kMapX + (view.left + view.right) / 2, kMapY + view.top, 0x646464));
    EXPECT_TRUE(PixelIs(kMapX + view.left, kMapY + (view.top + view.bottom) / 2, 0x646464));
}

}  // namespace
