// One frame of the sea chart at 1024 x 768: its step and CNavMap::Draw, with 50 ships in view,
// 5 selected routes and every town layer (buttons, names, event icons, harbour markers).
// Measured as a whole frame and as a frame after a 16-pixel scroll by copy; the peer is one
// dod_DrawBitmapRect of the chart-sized background, the least a whole frame can cost. The
// summary prints ms per frame of all three and the ratios.
#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextureRegistry.h"
#include "BenchWindow.h"
#include "RateReporter.h"
#include "common/FrameClock.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SideMenuShip.h"
#include "platform/Image.h"
#include "platform/Time.h"
#include "platform/WindowMessages.h"
#include "session/SimulationState.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int kOwnShips = 25;  // each sees one foreign ship: 50 in view
constexpr int kRoutes = 5;

// The chart with a scroll period that makes one 20 ms frame a 16-pixel step.
class BenchChart : public CNavMap {
public:
    void SetScrollPeriod(int32_t ms) { m_scrollPeriod = ms; }
};

// Holds what the chart reaches through pointers while it draws: the menu behind g_ShipMenu, the
// linked session and the routes the ships point to. The chart is made late, once graphics and
// fonts are up.
struct Scene {
    CGameWindow window;
    std::unique_ptr<BenchChart> chart;
    CSideMenu_Ship menu;
    SessionState session;
    std::vector<RoutePointList> routes;
    std::string folder;
};

// Benchmark functions receive only their state, so the scene is reached through this pointer.
// StartScene makes it and main deletes it.
Scene* g_scene = nullptr;

template <typename Fn> bool WritePicture(const std::string& name, int32_t width, int32_t height, Fn colour) {
    // The names are relative to the scene's folder, which StartScene has made the current one; the
    // subfolder must exist before the file is saved.
    fs::create_directories(fs::path(name).parent_path());
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = colour(x, y);
    return kvplat::VexSaveArgbPixels(pixels.data(), width, height, 4, name.c_str());
}

// The chart picture, 8-bit with a palette as the game's.
bool WriteChartPicture(const std::string& name) {
    std::vector<uint8_t> pixels(size_t(2400) * 1800);
    // Each index is the low byte of the sum: x = 100, y = 50 gives 700 + 650 = 1350, stored as 70.
    for (int32_t y = 0; y < 1800; ++y)
        for (int32_t x = 0; x < 2400; ++x)
            pixels[size_t(y) * 2400 + size_t(x)] = static_cast<uint8_t>(x * 7 + y * 13);
    std::vector<uint32_t> palette(256);
    // Blue is the index itself, so no two of the 256 entries are alike. Index 10 gives red 370 &
    // 255 = 114, green 910 & 255 = 142 and blue 10, that is 0xff728e0a.
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = 0xff000000u | ((i * 37) & 0xff) << 16 | ((i * 91) & 0xff) << 8 | i;
    fs::create_directories(fs::path(name).parent_path());
    return kvplat::VexSavePal8Pixels(pixels.data(), palette.data(), 2400, 1800, name.c_str());
}

// A texture section of frames of one size, row by row in a sheet of the given width.
std::string TextureSection(int32_t id, const char* file, int32_t frames, int32_t fw, int32_t fh,
                           int32_t sheetWidth, bool alpha) {
    std::string text = "[TEX" + std::to_string(id) + "]\nTextureFile = " + file +
                       "\nUseAlpha = " + (alpha ? "true" : "false") + "\nCount = " + std::to_string(frames) +
                       "\n";
    // Whole frames in a row; a remainder stays unused. The 256-wide ship sheet holds 256 / 52 = 4,
    // so frame 6 lies in column 2 of row 1 and is written as "OffsetNSize6 = 104 56 52 56".
    const int32_t perRow = sheetWidth / fw;
    for (int32_t f = 0; f < frames; ++f)
        text += "OffsetNSize" + std::to_string(f) + " = " + std::to_string(fw * (f % perRow)) + " " +
                std::to_string(fh * (f / perRow)) + " " + std::to_string(fw) + " " + std::to_string(fh) +
                "\n";
    return text;
}

// The picture sizes here must agree with the sections written further down. The && chain stops at
// the first picture that fails.
bool WriteChartData() {
    auto ok = WriteChartPicture("pics/chart.bmp");
    // A disc of radius 20 (400 is 20 squared) in the middle of each 52 x 56 cell, with alpha 0
    // around it. Sixteen frames at 4 a row need 4 * 56 = 224 rows.
    ok = ok && WritePicture("pics/ships.tga", 256, 224, [](int32_t x, int32_t y) {
             const int32_t cx = x % 52 - 26, cy = y % 56 - 28;
             return cx * cx + cy * cy < 400 ? 0xff806040u : 0u;
         });
    ok = ok && WritePicture("pics/buttons.tga", 234, 26,
                            [](int32_t x, int32_t) { return 0xff000000u | uint32_t(x); });
    // Twelve 20-pixel icons a row in two rows: section 30005 uses the first row, 30006 all 24.
    ok = ok && WritePicture("pics/icons.tga", 240, 40,
                            [](int32_t x, int32_t y) { return 0xff400000u | uint32_t(x ^ y); });
    ok = ok && WritePicture("pics/plate.tga", 20, 10, [](int32_t, int32_t) { return 0xffffffffu; });
    ok = ok && WritePicture("pics/harbour.tga", 80, 20, [](int32_t, int32_t) { return 0xff303030u; });
    ok = ok && WritePicture("pics/marker.tga", 10, 6, [](int32_t, int32_t) { return 0xffffffffu; });
    // One 8 x 12 cell per character in a single row.
    ok = ok && WritePicture("fonts/font.tga", kFontCharacterCount * 8, 12,
                            [](int32_t, int32_t) { return 0xffffffffu; });
    if (!ok)
        return false;
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read straight after. A stream makes no folders; StartScene creates scripts beforehand.
    // Only fonts 0 and 3 are written, the two StartScene loads.
    std::ofstream("scripts/fonts.ini") << "[Font0]\nParams = 8 12 0\nFont = fonts/font.tga\nType = fixed\n"
                                       << "[Font3]\nParams = 8 12 0\nFont = fonts/font.tga\nType = fixed\n";
    // The list's Count and IDs must match the eight sections that follow, and the chart's own
    // sections refer to those IDs. All four ship types share the sheet 30003.
    std::ofstream("scripts/scrollmaps.ini")
        << "[TEXLIST30000]\nCount = 8\nFiles = ./scripts/scrollmaps.ini\n"
           "IDs = 30001 30002 30003 30004 30005 30006 30010 30039\n"
        << TextureSection(30001, "pics/chart.bmp", 1, 2400, 1800, 2400, false)
        << TextureSection(30002, "pics/buttons.tga", 9, 26, 26, 234, false)
        << TextureSection(30003, "pics/ships.tga", 16, 52, 56, 256, true)
        << TextureSection(30004, "pics/plate.tga", 1, 20, 10, 20, false)
        << TextureSection(30005, "pics/icons.tga", 12, 20, 20, 240, true)
        << TextureSection(30006, "pics/icons.tga", 24, 20, 20, 240, true)
        << TextureSection(30010, "pics/harbour.tga", 4, 20, 20, 80, false)
        << TextureSection(30039, "pics/marker.tga", 1, 10, 6, 10, false)
        << "[Navmap0]\nBGTexID = 30001\nButtonID = 30002\nMarkerID = 30004\nWippHoehe = 6\n"
           "WippGeschwindigkeit = 40\n[Ereignis]\nEreignisID = 30005\nWareFehltID = 30006\n"
           "[Kogge]\nKogge0ID = 30003\n[Holk]\nHolk0ID = 30003\n[Schnigge]\nSchnigge0ID = 30003\n"
           "[Kraier]\nKraier0ID = 30003\n";
    return true;
}

// Puts a ship on the chart at x, y and returns its index, or kNone16 when the fleet gives none.
// The owner must already be a trader in g_World, as its ship list is changed here.
uint16_t AddShip(uint16_t owner, uint16_t state, int32_t x, int32_t y, uint8_t town) {
    uint16_t index = kNone16;
    CShip* ship = g_Fleet.CreateShip(index, 0, NEW_SHIP_PIRATE);
    if (!ship)
        return kNone16;
    ship->m_owner = static_cast<uint8_t>(owner);
    ship->m_state = state;
    // Class and heading follow the index, so the ships drawn vary: index 21 gets class 1 and
    // heading 5.
    ship->m_class = static_cast<uint8_t>(index % 4);
    ship->m_heading = static_cast<uint8_t>(index % 16);
    ship->m_currentTown = town;
    ship->m_convoy = kNone16;
    // Positions carry 16 fraction bits, so chart x 650 is stored as 650 * 65536 = 42,598,400.
    ship->m_x = x << 16;
    ship->m_y = y << 16;
    CTrader* trader = g_World.GetTrader(owner);
    // Inserts at the head of the owner's list. The old head must be saved in the new ship before
    // it is replaced, or the rest of the list would be lost.
    ship->m_nextOfOwner = trader->m_firstShip;
    trader->m_firstShip = index;
    return index;
}

// Traders 0 (the local player, home town 0, an office in every town) and 1 (a competitor);
// 25 own ships at sea in view, each seeing a competitor's ship; ships in every harbour; every
// town with a famine or missing good and a fire or plague.
bool BuildWorld() {
    ResetSimulation();
    g_scene->session.m_currentPlayer = 0;
    g_scene->session.m_role = 0;
    LinkSession(&g_scene->session, nullptr);
    // The code below uses 0 and 1 as owners directly, so the traders must get exactly these
    // indices.
    if (g_World.AddTrader(0, 0, 0, 0) != 0 || g_World.AddTrader(3, 1, 0, 0) != 1)
        return false;
    for (int t = 0; t < kTownCount; ++t) {
        // Two independent choices, by t % 2 and t % 3, spread four flag pairs over the towns: town
        // 0 gets 0x10008, town 1 gets 0x9000, town 2 gets 0x18000 and town 3 gets 0x1008.
        g_Towns[t].m_stateFlags = (t % 2 ? 0x1000u : 0x10000u) | (t % 3 ? 0x8000u : 0x8u);
        AddShip(0, kShipStateInPort, g_TownChartPoints[t].harbourX, g_TownChartPoints[t].harbourY,
                uint8_t(t));
        AddShip(1, kShipStateInPort, g_TownChartPoints[t].harbourX, g_TownChartPoints[t].harbourY,
                uint8_t(t));
    }
    g_World.m_townInfo.InitRing();
    // Sized once, before any ship takes a pointer into it; growing it later could move the routes
    // away from under the ships.
    g_scene->routes.resize(kRoutes);
    ShipSelection selection;
    selection.kind = SEL_GROUP;
    for (int i = 0; i < kOwnShips; ++i) {
        // A grid of 5 x 5 from 650, 760 to 1410, 1320; the foreign ships reach 1470, 1350. A 1024
        // x 768 view centred on 1100, 1100 spans 588 to 1612 and 716 to 1484, so all 50 lie
        // inside.
        const int32_t x = 650 + (i % 5) * 190;
        const int32_t y = 760 + (i / 5) * 140;
        const uint16_t own = AddShip(0, kShipStateAtSea, x, y, kNone8);
        const uint16_t other = AddShip(1, kShipStateAtSea, x + 60, y + 30, kNone8);
        if (own == kNone16 || other == kNone16)
            return false;
        g_Fleet.GetShip(own)->m_shipsInSight[0] = other;
        if (i < kRoutes) {
            RoutePointList& route = g_scene->routes[size_t(i)];
            // A zigzag of 16 points, 60 apart and 40 above or below the ship's row. The first
            // route runs from x 650 to 1550; the fifth ends at 1410 + 900 = 2310, still on the
            // 2400-wide chart.
            for (int k = 0; k < 16; ++k)
                route.m_points.push_back({int16_t(x + k * 60), int16_t(y + (k % 2 ? 40 : -40) + i * 10)});
            g_Fleet.GetShip(own)->m_route = &route;
            selection.ships.push_back(own);
        }
    }
    g_scene->menu.SetSelection(&selection);
    for (int t = 0; t < kTownCount; ++t)
        g_scene->chart->SetKontorMark(0, t);
    return true;
}

// Sets the scene up in order of need: files before the loads that read them, the window before
// fonts and chart, and the chart before BuildWorld, which marks offices on it. False at the first
// step that fails.
bool StartScene() {
    kvplat::UseTestClock(true, 0);
    g_scene = new Scene;
    // The process id keeps two runs at the same time out of each other's files.
    g_scene->folder = (fs::temp_directory_path() / ("kv-bench-navmap-" + std::to_string(getpid()))).string();
    fs::create_directories(g_scene->folder + "/scripts");
    // From here on relative names, in the code and in the ini files, resolve inside the scene's
    // folder.
    fs::current_path(g_scene->folder);
    if (!WriteChartData())
        return false;
    if (!StartBenchWindow(g_scene->window, kWidth, kHeight))
        return false;
    if (!g_Fonts[0].LoadFromIni(kFontsIniFile, 0) || !g_Fonts[3].LoadFromIni(kFontsIniFile, 3))
        return false;
    g_ShipMenu = &g_scene->menu;
    g_scene->chart = std::make_unique<BenchChart>();
    BenchChart& chart = *g_scene->chart;
    // BuildWorld runs only after a successful load, because || stops at the first true operand.
    if (!chart.LoadFromIni("./scripts/scrollmaps.ini", 0) || !BuildWorld())
        return false;
    chart.SetSize(kWidth, kHeight, 1);
    chart.SetPosition(0, 0, 10);
    chart.SetVisible(true);
    chart.CenterOn(1100, 1100);
    chart.SetScrollPeriod(3000);
    // Parks the mouse at 512, 384, the middle of the window and away from its edges.
    g_MouseX = kWidth / 2;
    g_MouseY = kHeight / 2;
    chart.AddDirtyToClip({0, 0, 0});
    return true;
}

// One frame: the chart's step, then its drawing through the clip region the step left.
void Frame() {
    BenchChart& chart = *g_scene->chart;
    // Emptied before the step, so that the region holds this frame's areas alone and none from the
    // frame before.
    dod_ResetClipper();
    // A fixed 20 ms a frame, whatever the real time taken, so every run asks for the same amount
    // of movement.
    FrameClock::Advance(20);
    chart.Tick();
    chart.Draw(-1, {0, 0, 0});
}

void BM_ChartFullFrame(benchmark::State& state) {
    BenchChart& chart = *g_scene->chart;
    // No key is down, so the arrow keys do not scroll the chart during this measurement.
    std::memset(KeyStateTable, 0, sizeof KeyStateTable);
    for (auto _ : state) {
        // Asked for anew in every iteration, as each frame is meant to be drawn whole and not just
        // where something changed.
        chart.ForceFullRedraw();
        chart.InvalidateView();
        Frame();
    }
    CountSecondsPerFrame(state);
}

void BM_ChartScrolledFrame(benchmark::State& state) {
    BenchChart& chart = *g_scene->chart;
    uint32_t key = kvplat::VK_RIGHT;
    std::memset(KeyStateTable, 0, sizeof KeyStateTable);
    // One untimed frame, so that the loop starts from a picture already drawn.
    Frame();
    // With a view of 1024 pixels the turn to the left comes at scroll x 2400 - 16 - 1024 = 1360
    // and the turn to the right at 16. In between, key keeps its last direction.
    for (auto _ : state) {
        // Back and forth between the edges, 16 pixels a frame.
        if (chart.GetScrollX() + kWidth >= 2400 - 16)
            key = kvplat::VK_LEFT;
        else if (chart.GetScrollX() <= 16)
            key = kvplat::VK_RIGHT;
        // Both arrows are released before one is pressed, so the two are never down together after
        // a turn.
        KeyStateTable[kvplat::VK_LEFT] = KeyStateTable[kvplat::VK_RIGHT] = 0;
        KeyStateTable[key] = 2;
        Frame();
    }
    // Leaves no arrow pressed for whatever runs next.
    std::memset(KeyStateTable, 0, sizeof KeyStateTable);
    CountSecondsPerFrame(state);
}

// The peer: the chart-sized part of the background in one blit.
void BM_BackgroundBlit(benchmark::State& state) {
    CPackedTexture* background = g_TextureRegistry.Find(30001);
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    if (!background || !background->GetFrame(0, &image, &rect)) {
        // The return leaves before the timing loop; with no rate recorded, the summary prints 0
        // for the blit and its ratios.
        state.SkipWithError("no background");
        return;
    }
    dod_ResetClipper();
    // StartBenchWindow chose drawing through the clip region, so the region must cover the window
    // for the whole blit to count.
    dod_AddClipRect_4i(0, 0, kWidth, kHeight);
    dod_SetRenderDest(-1);
    dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
    dod_SetConstantColor(0xffffffff);
    // From 600, 700 the rectangle reaches 1624, 1468, well within the 2400 x 1800 background.
    for (auto _ : state)
        benchmark::DoNotOptimize(dod_DrawBitmapRect(600, 700, 0, 0, kWidth, kHeight));
    CountSecondsPerFrame(state);
}

BENCHMARK(BM_ChartFullFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChartScrolledFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackgroundBlit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Set before StartScene opens the window; the last argument replaces a value already in the
    // environment.
    setenv("KORVALEN_HEADLESS", "1", 1);
    benchmark::Initialize(&argc, argv);
    // Taken before StartScene changes the folder, to go back to at the end.
    const std::string oldDir = fs::current_path().string();
    if (!StartScene()) {
        std::fprintf(stderr, "bench_navmap: the chart scene did not start\n");
        return 1;
    }
    RateReporter reporter("s_per_frame");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Seconds to milliseconds. A benchmark that was filtered out reads as 0, which the ratios
    // below guard against.
    const double full = reporter.rate["BM_ChartFullFrame"] * 1000.0;
    const double scrolled = reporter.rate["BM_ChartScrolledFrame"] * 1000.0;
    const double blit = reporter.rate["BM_BackgroundBlit"] * 1000.0;
    std::printf("\n1024x768 sea chart, 50 ships in view, 5 routes, all town layers; ms per frame\n");
    std::printf("full frame %8.4f   after a 16-px scroll by copy %8.4f   background blit %8.4f\n", full,
                scrolled, blit);
    std::printf("scrolled/full %6.3f   full/blit %6.3f   scrolled/blit %6.3f\n",
                full > 0 ? scrolled / full : 0.0, blit > 0 ? full / blit : 0.0,
                blit > 0 ? scrolled / blit : 0.0);
    // Undoes the set-up from the outside in: first the global links into the scene, then the
    // chart, the textures and fonts, and only after them the graphics and the window.
    g_ShipMenu = nullptr;
    LinkSession(nullptr, nullptr);
    g_scene->chart.reset();
    g_TextureRegistry.Clear();
    FreeGlobalFonts();
    StopGraphics();
    g_scene->window.Destroy();
    // Steps out of the scene's folder before removing it, so that the current folder is not one
    // that has been deleted.
    fs::current_path(oldDir);
    fs::remove_all(g_scene->folder);
    delete g_scene;
    ResetSimulation();
    benchmark::Shutdown();
    return 0;
}
