// One frame step of the screen stack (collect, render and present; pacing off on the test
// clock) for a 1024 x 768 screen of 200 filled rectangles of which one changes per frame:
// drawn through dirty rectangles, and as the peer the same frame redrawn whole. The summary
// prints ms per frame of both and their ratio, and the same less the cost of the present alone.
#include "2DLib/FilledRect.h"
#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "BenchWindow.h"
#include "RateReporter.h"
#include "platform/Time.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;
constexpr int kDrawables = 200;

// A screen that never ends its modal run.
class BenchScreen : public CScreen {
public:
    int32_t Update() override { return -1; }
};

struct Scene {
    CGameWindow window;
    BenchScreen screen;
    std::vector<std::unique_ptr<CFilledRect>> rects;
    int frame = 0;
};

Scene* g_scene = nullptr;

bool StartScene() {
    kvplat::UseTestClock(true, 0);
    g_scene = new Scene;
    if (!StartBenchWindow(g_scene->window, kWidth, kHeight, false))
        return false;
    BenchScreen& screen = g_scene->screen;
    screen.SetSize(kWidth, kHeight, 1);
    screen.SetPosition(0, 0, 800);
    // A grid of 20 x 10 rectangles of 48 x 72 with a 3-pixel gap, each with an edge ring.
    for (int i = 0; i < kDrawables; ++i) {
        auto rect = std::make_unique<CFilledRect>();
        rect->SetBorderWidth(1);
        rect->SetEdgeColours(0x2121);
        rect->SetFill(0xFF000000u | uint32_t(i * 0x010305));
        rect->SetSize(48, 72, 1);
        screen.AddChildXYZ(rect.get(), (i % 20) * 51, (i / 20) * 76, 0);
        g_scene->rects.push_back(std::move(rect));
    }
    screen.Show();
    return true;
}

void StepFrames(benchmark::State& state, bool fullRedraw) {
    g_GraphicsConfig.forceRedraw = fullRedraw;
    g_ScreenList.Step();  // the whole screen once, so each mode starts from a drawn frame
    for (auto _ : state) {
        CFilledRect& changed = *g_scene->rects[size_t(g_scene->frame % kDrawables)];
        changed.SetFill(changed.GetFillColour() ^ 0x00FFFFFFu);
        changed.Invalidate();
        ++g_scene->frame;
        benchmark::DoNotOptimize(g_ScreenList.Step());
    }
    CountSecondsPerFrame(state);
}

void BM_StepDirtyRectangles(benchmark::State& state) { StepFrames(state, false); }
void BM_StepFullRedraw(benchmark::State& state) { StepFrames(state, true); }

// The present alone with an empty clip region: what showing a frame costs beyond the copies
// of what changed (the library's swap and the window's present with nothing to copy).
void BM_PresentOnly(benchmark::State& state) {
    g_GraphicsConfig.forceRedraw = false;
    for (auto _ : state)
        g_ScreenList.PresentFrame();
    CountSecondsPerFrame(state);
}

BENCHMARK(BM_StepDirtyRectangles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepFullRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("KORVALEN_HEADLESS", "1", 1);
    benchmark::Initialize(&argc, argv);
    if (!StartScene()) {
        std::fprintf(stderr, "bench_screen_step: the graphics library did not start\n");
        return 1;
    }
    RateReporter reporter("s_per_frame");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double dirty = reporter.rate["BM_StepDirtyRectangles"] * 1000.0;
    const double full = reporter.rate["BM_StepFullRedraw"] * 1000.0;
    const double present = reporter.rate["BM_PresentOnly"] * 1000.0;
    std::printf("\n1024x768 screen of %d drawables, one changing per frame; ms per frame step\n", kDrawables);
    std::printf("dirty rectangles %8.4f   full redraw %8.4f   dirty/full %6.3f\n", dirty, full,
                full > 0 ? dirty / full : 0.0);
    std::printf("without the present of %.4f ms: dirty %8.4f   full %8.4f   dirty/full %6.3f\n", present,
                dirty - present, full - present, full > present ? (dirty - present) / (full - present) : 0.0);
    g_scene->screen.Hide();
    g_ScreenList.Clear();
    StopGraphics();
    g_scene->window.Destroy();
    delete g_scene;
    benchmark::Shutdown();
    return 0;
}
