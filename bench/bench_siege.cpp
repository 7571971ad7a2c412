// One frame of the town view at 1280 x 1024 during a full siege of town 0 (its generated map and
// the game folder's tiles): the largest army the siege allows (30 swordsmen, 15 archers, 12
// crossbowmen, 10 musketeers, 4 trebuchets and the ram), the town's four defender lists of 40
// with the wall's shooters, the gate figure and what they shoot; the figure registry's update and
// the drawing passes of a whole redraw, then the frame's present. Against it the same town
// without a siege and, as the peer, one memcpy of a 1280 x 1024 32-bit frame. The siege's kinds
// draw from sets made here in memory, so the numbers do not depend on their figure files.
#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenList.h"
#include "BenchWindow.h"
#include "RateReporter.h"
#include "battle/TownSiege.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/DisplayWindow.h"
#include "platform/InputScript.h"
#include "platform/Time.h"
#include "townview/LightningView.h"
#include "townview/TownSiegeView.h"
#include "townview/TownViewPorts.h"
#include "townview/creatures/Blide.h"
#include "townview/creatures/CreatureRegistry.h"
#include "townview/creatures/Projectiles.h"
#include "townview/creatures/Rammbock.h"
#include "townview/creatures/Soldiers.h"
#include "townview/creatures/StadttorCr.h"
#include "world/Town.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 1024;
constexpr int kTown = 0;
constexpr uint32_t kFrameMs = 16;

CMemoryTexture* g_texture = nullptr;

void MakeTexture() {
    g_texture = dod_CreateMemoryTexture(256, 128, 1);
    TextureLockRecord lock{};
    if (g_texture && dod_LockTexture(reinterpret_cast<intptr_t>(g_texture), &lock, 3)) {
        for (int32_t row = 0; row < lock.height; ++row) {
            auto* pixels =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lock.pixels) + size_t(row) * lock.pitch);
            for (int32_t i = 0; i < lock.width; ++i)
                pixels[i] = row < 100 ? 0xFF704830u + uint32_t(i) : 0x80000000u;
        }
        dod_UnlockTexture(reinterpret_cast<intptr_t>(g_texture));
    }
}

// A set of eight directions, `frames` frames of w x h anchored at the bottom centre with a flat
// shadow, and the phases given as {first, last, code}.
void FillSet(CreatureAnimSet& set, uint32_t frames, uint32_t w, uint32_t h, uint32_t speed,
             std::vector<LcrPhase> phases) {
    set.frameTime = 100;
    set.speed = speed;
    set.directionCount = 8;
    set.hasShadow = true;
    set.maxSlices = 1;
    set.texture = g_texture;
    set.shadowTexture = g_texture;
    set.phases = std::move(phases);
    set.directions.assign(8, {});
    for (CreatureDirection& direction : set.directions)
        for (uint32_t f = 0; f < frames; ++f) {
            const uint32_t x = (f * 7) % (256 - w);
            direction.frames.push_back({x, 0, w, h, int16_t(-int32_t(w) / 2), int16_t(-int32_t(h) + 4)});
            direction.shadows.push_back({x, 100, w, 12, int16_t(-int32_t(w) / 2), -6});
        }
}

std::vector<LcrPhase> SoldierPhases() {
    return {{0, 3, 2},    {4, 4, 4},    {5, 6, 5},    {7, 10, 11},  {11, 14, 12}, {15, 16, 13}, {17, 19, 14},
            {20, 25, 15}, {26, 28, 16}, {29, 32, 17}, {33, 35, 18}, {36, 39, 19}, {40, 43, 20}};
}

template <class Kind> void SoldierSets(std::initializer_list<uint8_t> sideCodes) {
    Kind::KindTable().Clear();
    Kind::ParamTable().clear();
    for (uint8_t side : sideCodes) {
        FillSet(Kind::KindTable().Append(), 44, 24, 44, 100, SoldierPhases());
        Kind::ParamTable().push_back({side, 21, 23, 2});
    }
}

void MakeSiegeSets() {
    MakeTexture();
    SoldierSets<CSchwertkaempfer>({0, 1, 2});
    SoldierSets<CBogenschuetze>({0, 1});
    SoldierSets<CArmbrustschuetze>({0, 1});
    SoldierSets<CMusketier>({0, 1});
    CBlide::KindTable().Clear();
    CBlide::ParamTable().clear();
    FillSet(CBlide::KindTable().Append(), 16, 90, 80, 100, {{0, 3, 2}, {5, 13, 15}});
    CBlide::ParamTable().push_back({9, 2});
    CRammbock::KindTable().Clear();
    FillSet(CRammbock::KindTable().Append(), 16, 80, 60, 100, {{0, 3, 2}, {5, 13, 15}});
    CStadttorCr::KindTable().Clear();
    FillSet(CStadttorCr::KindTable().Append(), 8, 60, 90, 0, {{0, 3, 14}, {4, 7, 17}});
    CSchuss::KindTable().Clear();
    CSchuss::ParamTable().clear();
    for (uint32_t kind = 0; kind < 4; ++kind) {
        FillSet(CSchuss::KindTable().Append(), 2, 8, 8, 300, {{0, 1, 0}});
        CSchuss::ParamTable().push_back({kind, 20, 10});
    }
    CSplinter::KindTable().Clear();
    CSplinter::ParamTable().clear();
    FillSet(CSplinter::KindTable().Append(), 2, 8, 8, 60, {{0, 1, 0}});
    CSplinter::ParamTable().push_back({0, 40, 20, 10});
}

void ClearSiegeSets() {
    CSchwertkaempfer::KindTable().Clear();
    CBogenschuetze::KindTable().Clear();
    CArmbrustschuetze::KindTable().Clear();
    CMusketier::KindTable().Clear();
    CBlide::KindTable().Clear();
    CRammbock::KindTable().Clear();
    CStadttorCr::KindTable().Clear();
    CSchuss::KindTable().Clear();
    CSplinter::KindTable().Clear();
}

struct Scene {
    CGameWindow window;
    std::unique_ptr<CLightningView> view;
};

Scene* g_scene = nullptr;

bool StartScene() {
    kvplat::UseTestClock(true, 0);
    g_scene = new Scene;
    fs::current_path(KV_GAME_DIR);
    if (!StartBenchWindow(g_scene->window, kWidth, kHeight))
        return false;
    MountArchives("kvarch%d_eng_demo.cpr");

    g_scene->view = std::make_unique<CLightningView>();
    CLightningView& view = *g_scene->view;
    g_TownView = &view;
    InstallPorts(&view, nullptr, nullptr);
    view.SetPosition(0, 0, 0);
    view.SetSize(kWidth, kHeight, 0);
    if (!view.LoadData() || view.GetTiles().GetLoadedCount() == 0)
        return false;
    view.SetDisplayOption(kOptionOffscreen, 1);
    view.SetVisible(true);
    view.ShowMap(kTown, true, false);
    view.RemoveAllCreatures();
    MakeSiegeSets();
    return !view.m_grid.Empty() && g_texture != nullptr;
}

// The gate: where the first approach path of the map ends, else the middle of the map.
void GateCell(int& x, int& y) {
    const CLightningView& view = *g_scene->view;
    x = view.GridWidth() / 2;
    y = view.GridHeight() / 2;
    const auto& paths = view.m_nodePaths[kNodeClassApproach];
    if (!paths.empty() && !paths[0].empty()) {
        uint32_t column = 0;
        uint32_t row = 0;
        if (view.MapToCell(paths[0].back().x, paths[0].back().y, &column, &row)) {
            x = int(column);
            y = int(row) + 3;
        }
    }
}

// The gate in the middle of the screen.
void ScrollToGate() {
    CLightningView& view = *g_scene->view;
    int gx = 0;
    int gy = 0;
    GateCell(gx, gy);
    view.ScrollTo(gx - view.GetVisibleColumns() / 2, gy - view.GetVisibleRows() / 2);
}

void Units(uint32_t (&words)[CTownSiege::kKinds], std::initializer_list<uint16_t> units) {
    int k = 0;
    for (uint16_t u : units)
        words[k++] = (uint32_t(u) << 16) | 0xFFFF;
}

// One frame: the clock on, the figures' update, the whole view drawn, presented.
void Frame() {
    FrameClock::Advance(kFrameMs);
    g_scene->view->UpdateCreatures();
    g_scene->view->InvalidateView(true);
    g_scene->view->Draw(-1, {});
    g_ScreenList.PresentFrame();
}

// The siege at its battle: the controller's state as a started siege leaves it, then the view
// side places the army, the gate's defenders and figure, and the wall's shooters come in at the
// gate fronts as the siege's ticks would bring them.
int StartSiege() {
    CLightningView& view = *g_scene->view;
    g_UiRandom.Seed(7);
    int gx = 0;
    int gy = 0;
    GateCell(gx, gy);
    CTown& town = g_Towns[kTown];
    town.m_lotMap.Resize(view.GridWidth(), view.GridHeight());
    const uint16_t lot = town.AllocateLot();
    if (TownLot* gate = town.GetLot(lot)) {
        gate->row = uint8_t(gx);
        gate->column = uint8_t(gy);
        gate->type = 37;
        gate->remaining = 0;
    }
    CTownSiege& siege = g_TownSieges[kTown];
    siege.m_gateLots[0] = lot;
    siege.m_gateIndex = 0;
    siege.m_gateCell = {uint16_t(gx), uint16_t(gy - 3)};
    siege.m_gateInnerCell = {uint16_t(gx), uint16_t(gy - 4)};
    siege.m_gateFronts[0] = {uint16_t(gx + 2), uint16_t(gy - 4)};
    siege.m_gateFronts[1] = {uint16_t(gx), uint16_t(gy - 1)};
    siege.m_marchLength = 3000;
    siege.m_setOffTime = 2000;
    siege.m_withdrawalHalf = 2400;
    siege.m_occupationLength = 2560;
    siege.m_currentTarget = CTownSiege::kNoTarget;
    siege.m_campCount = 1;
    siege.m_gateStrength = CTownSiege::kFullStrength;
    siege.m_ramStrength = CTownSiege::kFullStrength;
    Units(siege.m_attackerUnits, {30, 15, 12, 10, 4});
    Units(siege.m_defenderUnits, {40, 40, 40, 40, 0});
    ScrollToGate();
    CTownSiegeView& side = g_TownSiegeViews[kTown];
    side.EnterView();
    // The four trebuchets roll in along the three routes.
    for (uint32_t k = 0; k < 4; ++k)
        view.AddCreature(0, 0, 21, (k % 3) << 8 | kTown, 32, 0);
    // The siege's ticks bring the wall's shooters and the gate's swordsmen one by one.
    for (int i = 0; i < 400; ++i) {
        side.SpawnFigures(true);
        side.SpawnAtGate();
        FrameClock::Advance(kFrameMs);
        view.UpdateCreatures();
    }
    // With KV_BENCH_SIEGE_SHOT set, the frame is written there for a look.
    if (const char* shot = std::getenv("KV_BENCH_SIEGE_SHOT")) {
        Frame();
        kvplat::PresentedFrame frame;
        if (kvplat::ReadPresentedFrame(g_scene->window.GetWindow(), &frame))
            kvplat::WriteFramePng(frame, shot);
    }
    return int(view.GetCreatures().GetCount());
}

void StopSiege() {
    g_TownSiegeViews[kTown].Reset();
    g_TownSieges[kTown].Reset();
    g_scene->view->RemoveAllCreatures();
}

void BM_TownViewNoSiege(benchmark::State& state) {
    StopSiege();
    ScrollToGate();
    for (auto _ : state)
        Frame();
    CountSecondsPerFrame(state);
}

void BM_TownViewFullSiege(benchmark::State& state) {
    StopSiege();
    const int figures = StartSiege();
    for (auto _ : state)
        Frame();
    // The figures the view holds at the end, by kind.
    int soldiers = 0;
    int machines = 0;
    const CCreatureRegistry& registry = g_scene->view->GetCreatures();
    for (uint32_t id = 1; id < registry.GetLength(); ++id)
        if (const CCreature* figure = registry.Get(id)) {
            const uint32_t type = figure->GetTypeId();
            soldiers += type >= 8 && type <= 11;
            machines += type == 21 || type == 22;
        }
    state.counters["figures"] = double(figures);
    state.counters["soldiers"] = double(soldiers);
    state.counters["machines"] = double(machines);
    CountSecondsPerFrame(state);
    StopSiege();
}

// The peer: one plain copy of a 1280 x 1024 32-bit frame.
void BM_FrameMemcpy(benchmark::State& state) { CopyFrames(state, kWidth, kHeight); }

BENCHMARK(BM_TownViewNoSiege)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TownViewFullSiege)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("KORVALEN_HEADLESS", "1", 1);
    benchmark::Initialize(&argc, argv);
    const std::string oldDir = fs::current_path().string();
    if (!StartScene()) {
        std::fprintf(stderr, "bench_siege: the town view did not start (is the game folder built?)\n");
        return 1;
    }
    RateReporter reporter("s_per_frame");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double none = reporter.rate["BM_TownViewNoSiege"] * 1000.0;
    const double siege = reporter.rate["BM_TownViewFullSiege"] * 1000.0;
    const double copy = reporter.rate["BM_FrameMemcpy"] * 1000.0;
    std::printf("\n1280x1024 town view, town %d's generated map, whole redraw with the figures' update; ms "
                "per frame\n",
                kTown);
    std::printf("full siege %8.4f   no siege %8.4f   memcpy of a frame %8.4f\n", siege, none, copy);
    std::printf("to memcpy: siege %7.2f   no siege %7.2f   siege/no siege %6.3f\n",
                copy > 0 ? siege / copy : 0.0, copy > 0 ? none / copy : 0.0, none > 0 ? siege / none : 0.0);
    g_scene->view.reset();
    g_TownView = nullptr;
    ResetPorts();
    ClearSiegeSets();
    if (g_texture)
        dod_FreeMemoryTexture(g_texture);
    UnmountArchives();
    StopGraphics();
    g_scene->window.Destroy();
    fs::current_path(oldDir);
    delete g_scene;
    benchmark::Shutdown();
    return 0;
}
