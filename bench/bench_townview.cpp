// One frame of the town view at 1280 x 1024 on a generated town (town 0's map and the tile kit
// of the game folder), with the offscreen ground target: drawn whole after InvalidateView, after
// a one-tile scroll that reuses the picture on screen, and with nothing changed. Each frame is
// the view's Draw and the frame's present. The peer is one memcpy of a 1280 x 1024 32-bit
// frame; the summary prints ms per frame and the ratios.
#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenList.h"
#include "BenchWindow.h"
#include "RateReporter.h"
#include "platform/Time.h"
#include "townview/LightningView.h"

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
    view.SetPosition(0, 0, 0);
    view.SetSize(kWidth, kHeight, 0);
    if (!view.LoadData() || view.GetTiles().GetLoadedCount() == 0)
        return false;
    view.SetDisplayOption(kOptionOffscreen, 1);
    // Town 0's generated map: its ground, water, streets, woods and rocks (no world: no lots).
    view.SetVisible(true);
    view.ShowMap(kTown, true, false);
    view.ScrollTo(view.GridWidth() / 4, view.GridHeight() / 4);
    return !view.m_grid.Empty();
}

// One frame: the view drawn through the dirty region, then presented.
void Frame() {
    g_scene->view->Draw(-1, {});
    g_ScreenList.PresentFrame();
}

void BM_TownViewFullRedraw(benchmark::State& state) {
    CLightningView& view = *g_scene->view;
    for (auto _ : state) {
        view.InvalidateView(true);
        Frame();
    }
    CountSecondsPerFrame(state);
}

void BM_TownViewScrollFrame(benchmark::State& state) {
    CLightningView& view = *g_scene->view;
    view.InvalidateView(true);
    Frame();
    bool right = true;
    for (auto _ : state) {
        // One tile column a frame, back and forth.
        view.ScrollStep(right ? 0x40 : 0xC0);
        right = !right;
        view.ScrollBlit();
        view.m_prevOriginColumn = view.m_originColumn;
        view.m_prevOriginRow = view.m_originRow;
        Frame();
    }
    CountSecondsPerFrame(state);
}

void BM_TownViewStillFrame(benchmark::State& state) {
    CLightningView& view = *g_scene->view;
    view.InvalidateView(true);
    Frame();
    for (auto _ : state)
        Frame();
    CountSecondsPerFrame(state);
}

// The peer: one plain copy of a 1280 x 1024 32-bit frame.
void BM_FrameMemcpy(benchmark::State& state) { CopyFrames(state, kWidth, kHeight); }

BENCHMARK(BM_TownViewFullRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TownViewScrollFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TownViewStillFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("KORVALEN_HEADLESS", "1", 1);
    benchmark::Initialize(&argc, argv);
    const std::string oldDir = fs::current_path().string();
    if (!StartScene()) {
        std::fprintf(stderr, "bench_townview: the town view did not start (is the game folder built?)\n");
        return 1;
    }
    RateReporter reporter("s_per_frame");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double full = reporter.rate["BM_TownViewFullRedraw"] * 1000.0;
    const double scroll = reporter.rate["BM_TownViewScrollFrame"] * 1000.0;
    const double still = reporter.rate["BM_TownViewStillFrame"] * 1000.0;
    const double copy = reporter.rate["BM_FrameMemcpy"] * 1000.0;
    const auto ratio = [&](double a) { return copy > 0 ? a / copy : 0.0; };
    std::printf("\n1280x1024 town view, town %d's generated map, offscreen ground; ms per frame\n", kTown);
    std::printf("full redraw %8.4f   one-tile scroll %8.4f   still %8.4f   memcpy of a frame %8.4f\n", full,
                scroll, still, copy);
    std::printf("to memcpy: full %7.2f   scroll %7.2f   still %7.2f   scroll/full %6.3f\n", ratio(full),
                ratio(scroll), ratio(still), full > 0 ? scroll / full : 0.0);
    g_scene->view.reset();
    UnmountArchives();
    StopGraphics();
    g_scene->window.Destroy();
    fs::current_path(oldDir);
    delete g_scene;
    benchmark::Shutdown();
    return 0;
}
