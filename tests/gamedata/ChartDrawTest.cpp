// The sea chart drawn by itself from the game folder's data on a 1024 x 768 screen: the colours
// of the background where the chart shows sea and land, and the pictures of three places with
// ships, town buttons, names, icons and harbour markers, written to build/shots for review.
#include "2DLib/GraphicsArchives.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextureRegistry.h"
#include "ChartArt.h"
#include "ChartLayout.h"
#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "drawables/DrawFixture.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"
#include "fleet/Fleet.h"
#include "fleet/SeaRouter.h"
#include "fleet/Ship.h"
#include "fleet/TownChartPoints.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SideMenuShip.h"
#include "platform/Image.h"
#include "platform/InputScript.h"
#include "platform/WindowMessages.h"
#include "session/CommandTable.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

class ChartDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists("kvarch0_eng_demo.cpr")) << "not run in a game folder";
        g_GraphicsConfig = GraphicsConfig{};
        g_GraphicsConfig.dllName = GraphicsLibraryPath();
        g_GraphicsConfig.width = kWidth;
        g_GraphicsConfig.height = kHeight;
        g_GraphicsConfig.colourDepth = 32;
        ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
        ASSERT_TRUE(m_window.Create(g_GraphicsConfig, kWidth, kHeight, "chart test"));
        for (CClipRegion*& clipper : g_BackBufferClippers)
            clipper = dod_GetRectClipper();
        ASSERT_TRUE(SetDisplayMode(m_window.GetWindow(), g_GraphicsConfig));
        dod_SetActiveClipper(g_BackBufferClippers[0]);
        MountArchives("kvarch%d_eng_demo.cpr");
        for (int32_t i = 0; i < kFontCount; ++i)
            ASSERT_TRUE(g_Fonts[i].LoadFromIni(kFontsIniFile, i)) << i;

        // A single player at home in Lubeck.
        ResetSimulation();
        g_World.Reset(0);
        g_World.SetDate(0, 1402);
        m_player = g_World.AddTrader(0, 0, 0, 0);
        ASSERT_NE(m_player, kNone16);
        g_GameSession.m_currentPlayer = m_player;
        g_GameSettings.m_gameType = 0;
        m_chart = std::make_unique<CNavMap>();
        ASSERT_TRUE(m_chart->LoadFromIni(kChartIni, 0));
        m_chart->SetPosition(0, 0, 0);
        m_chart->SetSize(kWidth, kHeight, 0);
    }
    void TearDown() override {
        g_NavMap = nullptr;
        g_ShipMenu = nullptr;
        m_chart.reset();
        m_menu.reset();
        ResetSimulation();
        FreeGlobalFonts();
        g_TextureRegistry.Clear();
        UnmountArchives();
        g_IniCache.Clear();
        StopGraphics();
        m_window.Destroy();
    }

    // A ship of the player: at sea at a map point with a heading, or in port in a town.
    uint16_t AddShip(int type, int x, int y, int heading, int inPort = -1) {
        uint16_t i = kNone16;
        CShip* s = g_Fleet.CreateShip(i, inPort >= 0 ? uint8_t(inPort) : 0, NEW_SHIP_IN_PORT);
        if (!s)
            return kNone16;
        CTrader& owner = *g_World.GetTrader(m_player);
        s->m_owner = m_player;
        s->m_class = uint8_t(type);
        s->m_nextOfOwner = owner.m_firstShip;
        owner.m_firstShip = i;
        if (inPort < 0) {
            g_Fleet.RemoveFromPortList(i);
            s->m_state = kShipStateAtSea;
            s->m_currentTown = kNone8;
            s->m_x = int32_t(uint32_t(x) << 16);
            s->m_y = int32_t(uint32_t(y) << 16);
            s->m_heading = uint8_t(heading);
        }
        return i;
    }

    // What the town's people are known to suffer: the state word of every day of the record.
    static void SetTownState(int town, uint32_t flags, int missingGood = -1) {
        const uint32_t good = missingGood < 0 ? 0x1Fu : uint32_t(missingGood);
        g_Towns[town].m_stateFlags = flags;
        for (uint32_t& day : g_World.m_townInfo.m_ring[town])
            day = (flags & ~(0x1Fu << 18)) | good << 18;
    }

    // Draws the whole chart and presents it.
    kvplat::PresentedFrame DrawChart() {
        dod_SetRenderDest(-1);
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, kWidth, kHeight);
        m_chart->UpdateVisibleShips();
        m_chart->Draw(-1, {0, 0, 0});
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, kWidth, kHeight);
        dod_SetRenderSource(-1);
        dod_SetRenderDest(-3);
        dod_Blt_RC(0);
        dod_SetRenderDest(-1);
        dod_SwapBuffer(2);
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(m_window.GetWindow(), &frame));
        return frame;
    }

    // A picture for review in build/shots.
    static void WriteShot(const kvplat::PresentedFrame& frame, const std::string& name) {
        const fs::path folder = KV_SHOTS_DIR;
        fs::create_directories(folder);
        EXPECT_TRUE(kvplat::WriteFramePng(frame, (folder / (name + ".png")).string().c_str()));
    }

    CGameWindow m_window;
    std::unique_ptr<CSideMenu_Ship> m_menu;
    std::unique_ptr<CNavMap> m_chart;
    uint16_t m_player = kNone16;
};

// The background's palette indices, decoded from the archive as the location picture reads it.
struct Background {
    std::vector<uint8_t> pixels;
    std::array<uint32_t, 256> palette{};
    int width = 0, height = 0;
    uint8_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
bool ReadBackground(Background* out) {
    char file[260] = {};
    CArchiveFile archived;
    if (!g_IniCache.Lookup("TEX30000", "TextureFile", file, sizeof file, "./scripts/tex_gen.ini") ||
        !archived.Open(file))
        return false;
    std::vector<uint8_t> bytes(archived.GetLength());
    archived.Read(bytes.data(), uint32_t(bytes.size()));
    kvplat::VexImage image;
    kvplat::VexInit(&image);
    const bool ok = kvplat::VexConvertMemFile(&image, file, bytes.data(), uint32_t(bytes.size())) &&
                    image.src.pixelFormat == kvplat::kPixFmtPal8;
    if (ok) {
        out->width = image.src.width;
        out->height = image.src.height;
        out->pixels.resize(size_t(out->width) * size_t(out->height));
        for (int y = 0; y < out->height; ++y)
            std::memcpy(&out->pixels[size_t(y) * size_t(out->width)],
                        static_cast<const uint8_t*>(image.src.pixels) + size_t(y) * size_t(image.src.pitch),
                        size_t(out->width));
        for (int i = 0; i < 256; ++i)
            out->palette[size_t(i)] = image.src.palette[i] | 0xFF000000u;
    }
    kvplat::VexFree(&image);
    return ok;
}

TEST_F(ChartDrawTest, CentredOnLubeckTheChartShowsItsSeaAndLandColours) {
    m_chart->SetVisible(true);
    // Shown in a single-player game, the chart centres on the home town's harbour.
    const TownChartPoint& lubeck = g_TownChartPoints[0];
    EXPECT_EQ(m_chart->GetScrollX(), lubeck.harbourX - kWidth / 2);
    EXPECT_EQ(m_chart->GetScrollY(), lubeck.harbourY - kHeight / 2);
    const kvplat::PresentedFrame frame = DrawChart();
    ASSERT_EQ(frame.width, kWidth);
    Background background;
    ASSERT_TRUE(ReadBackground(&background));
    ASSERT_EQ(background.palette, ChartPalette());

    // Points away from every town's marks: the screen shows the background's colour there, of
    // the sea band on water and of the land band on land.
    struct Probe {
        const char* where;
        int x, y;  // map
        bool sea;
    };
    const Probe probes[] = {
        {"the North Sea off Jutland", 648, 1029, true},
        {"the Baltic between the islands and Bornholm", 1258, 1129, true},
        {"the Baltic north of Pomerania", 1398, 1079, true},
        {"Westphalia", 798, 1579, false},
        {"Brandenburg", 1198, 1529, false},
        {"Silesia", 1398, 1629, false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        const uint8_t index = background.At(p.x, p.y);
        if (p.sea)
            EXPECT_LT(index, kLandFirst);
        else
            EXPECT_TRUE(index >= kLandFirst && index < kCoastFirst) << int(index);
        const int sx = p.x - m_chart->GetScrollX(), sy = p.y - m_chart->GetScrollY();
        ASSERT_TRUE(sx >= 0 && sy >= 0 && sx < kWidth && sy < kHeight);
        EXPECT_EQ(frame.Pixel(sx, sy) | 0xFF000000u, background.palette[index]);
    }
}

TEST_F(ChartDrawTest, ThreePlacesAreDrawnForReview) {
    // Ships at sea near each place, two in Lubeck's harbour, and the towns' troubles.
    AddShip(2, 1060, 1250, 7);
    AddShip(3, 1150, 1210, 9);
    AddShip(0, 1240, 1300, 13);
    AddShip(1, 960, 1220, 3);
    AddShip(2, 0, 0, 0, 0);
    AddShip(3, 0, 0, 0, 0);
    AddShip(0, 2260, 450, 13);  // up the river to Novgorod
    AddShip(1, 1950, 420, 9);
    AddShip(2, 240, 1440, 1);  // entering the Thames
    AddShip(3, 400, 1400, 15);
    for (int t = 0; t < kTownCount; ++t)
        SetTownState(t, 0);
    SetTownState(0, 0x1000 | 0x8000);
    SetTownState(3, 0x8, 3);
    SetTownState(6, 0x10);
    SetTownState(9, 0x10000 | 0x800);
    SetTownState(15, 0x10);
    m_chart->SetVisible(true);

    struct Shot {
        const char* name;
        int town;
    };
    const Shot shots[] = {{"chart-lubeck", 0}, {"chart-novgorod", 9}, {"chart-london", 15}};
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        m_chart->CenterOn(g_TownChartPoints[s.town].harbourX, g_TownChartPoints[s.town].harbourY);
        const kvplat::PresentedFrame frame = DrawChart();
        EXPECT_FALSE(m_chart->GetVisibleShips().empty());
        WriteShot(frame, s.name);
    }
}

TEST_F(ChartDrawTest, AClickHitsAShipOnItsSolidPixelsAndNotOnAClearCornerOfItsSprite) {
    // The chart's selection works on the shipped sheets, read back from the loaded textures.
    m_menu = std::make_unique<CSideMenu_Ship>();
    g_ShipMenu = m_menu.get();
    g_NavMap = m_chart.get();
    m_chart->SetVisible(true);
    struct Case {
        int type, heading;
    };
    for (const Case c : {Case{0, 5}, Case{1, 9}, Case{2, 2}, Case{3, 13}}) {
        SCOPED_TRACE(c.type);
        const int x = 1150, y = 1180;  // open water in view
        const uint16_t ship = AddShip(c.type, x, y, c.heading);
        ASSERT_NE(ship, kNone16);
        auto selected = [] {
            const uint16_t* ships = nullptr;
            const uint32_t n = g_ShipMenu->GetSelectedShips(&ships, nullptr, true);
            return ships ? std::vector<uint16_t>(ships, ships + n) : std::vector<uint16_t>{};
        };
        auto click = [&](int mapX, int mapY) {
            const Point3 p{m_chart->MapToScreenX(mapX), m_chart->MapToScreenY(mapY), 0};
            g_MouseX = p.x;
            g_MouseY = p.y;
            m_chart->OnMouse(p, kMouseLeftReleased);
        };
        click(x, y);  // the middle of the sprite is solid deck
        EXPECT_EQ(selected(), std::vector<uint16_t>{ship});
        click(x - kShipFrameWidth / 2 + 1, y - kShipFrameHeight / 2 + 1);  // inside the frame, clear
        EXPECT_TRUE(selected().empty());
        // Out of the way for the next ship.
        g_Fleet.m_ships[ship].m_state = 0;
    }
}

// The chart's road on the shipped data: the home harbour's marker selects the player's ship, a
// right click on another town's button orders it there, the route is drawn, and the ship sails
// along it into that town's harbour.
TEST_F(ChartDrawTest, AShipPickedAtItsHarbourMarkerIsSentToAnotherTownAndArrives) {
    ASSERT_TRUE(g_SeaRouter.Load().ok);
    m_menu = std::make_unique<CSideMenu_Ship>();
    g_ShipMenu = m_menu.get();
    g_NavMap = m_chart.get();
    g_GameSession.SetCommandJournal(true);
    const uint16_t ship = AddShip(2, 0, 0, 0, 0);  // a cog lying in Lubeck, ready to sail
    ASSERT_NE(ship, kNone16);
    CShip& s = g_Fleet.m_ships[ship];
    s.m_crew = 30;
    s.m_capacity = 100000;
    s.m_maxHull = s.m_hull = 1000;
    s.m_readiness = 0x300;
    for (int t = 0; t < kTownCount; ++t)
        SetTownState(t, 0);
    m_chart->SetVisible(true);
    auto mouse = [&](int mapX, int mapY, int32_t code) {
        const Point3 p{m_chart->MapToScreenX(mapX), m_chart->MapToScreenY(mapY), 0};
        g_MouseX = p.x;
        g_MouseY = p.y;
        m_chart->OnMouse(p, code);
    };
    auto selected = [] {
        const uint16_t* ships = nullptr;
        const uint32_t n = g_ShipMenu->GetSelectedShips(&ships, nullptr, true);
        return ships ? std::vector<uint16_t>(ships, ships + n) : std::vector<uint16_t>{};
    };

    const ChartPoint marker = kHarbourMarkerPos[0];
    mouse(marker.x + 27, marker.y + 12, kMouseLeftReleased);
    ASSERT_EQ(selected(), std::vector<uint16_t>{ship});

    const int rostock = 6;
    const ChartPoint button = TownButtonPos(rostock);
    mouse(button.x + 13, button.y + 13, kMouseRightReleased);
    std::vector<GameCommand> sail;
    for (const JournalEntry& e : g_GameSession.GetCommandJournal())
        if (e.command.type == CMD_SHIP_SAIL_TO)
            sail.push_back(e.command);
    g_GameSession.SetCommandJournal(false);
    ASSERT_EQ(sail.size(), 1u);
    ASSERT_TRUE(ExecuteCommand(sail[0]).IsDone());

    // The world runs: the ship leaves port, sails, and docks. Some way out, it is among the
    // drawn ships where it is, and its route is drawn in the route colour.
    const TownChartPoint& goal = g_TownChartPoints[rostock];
    uint32_t ticks = 0, atSea = 0;
    bool arrived = false, drawnAtSea = false;
    while (ticks < 20000 && !arrived) {
        g_Fleet.Tick(++g_World.m_tick);
        ++ticks;
        atSea += s.m_state == kShipStateAtSea;
        arrived = s.m_currentTown == rostock && s.m_state < kShipStateInPortLimit;
        if (atSea == 30 && !drawnAtSea) {
            ASSERT_NE(s.m_route, nullptr);
            const kvplat::PresentedFrame frame = DrawChart();
            for (const CNavMap::VisibleShip& v : m_chart->GetVisibleShips())
                drawnAtSea = drawnAtSea || (v.ship == ship && v.x == (s.m_x >> 16) && v.y == (s.m_y >> 16));
            const ChartPolyline* drawn = m_chart->GetCachedRoute(ship);
            ASSERT_NE(drawn, nullptr);
            ASSERT_GE(drawn->points.size(), 2u);
            int routePixels = 0;
            for (const RoutePoint& p : drawn->points) {
                const int x = m_chart->MapToScreenX(p.x), y = m_chart->MapToScreenY(p.y);
                if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
                    routePixels += (frame.Pixel(x, y) | 0xFF000000u) == kRouteColorNormal;
            }
            EXPECT_GT(routePixels, 0);
            WriteShot(frame, "chart-road");
        }
    }
    EXPECT_TRUE(drawnAtSea);
    EXPECT_TRUE(arrived) << ticks << " ticks";
    EXPECT_EQ(s.m_currentTown, rostock);
    EXPECT_EQ(s.m_x >> 16, goal.harbourX);
    EXPECT_EQ(s.m_y >> 16, goal.harbourY);
    g_SeaRouter.FreeArrays();
}

}  // namespace
