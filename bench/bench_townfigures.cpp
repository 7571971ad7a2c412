// One frame of the town view at 1280 x 1024 on a generated town (town 0's map and the tile kit
// of the game folder) with 200 walking figures: the figure registry's update and the drawing
// passes of a whole redraw, then the frame's present; the same frame with no figures; and, as
// the peer, one memcpy of a 1280 x 1024 32-bit frame. The figures are a small walking kind of
// this benchmark on the figure base (8 directions, an 8-frame walk, two slices and a shadow
// per frame), so the numbers do not depend on the townsfolk's files.
#include "2DLib/FrameClockStep.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenList.h"
#include "BenchWindow.h"
#include "RateReporter.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/Time.h"
#include "townview/LightningView.h"
#include "townview/creatures/CreatureKind.h"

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
constexpr int kFigures = 200;
constexpr uint32_t kFrameMs = 16;

// A walker that crosses the view at 40 pixels a second in one of eight directions, turning back
// at the view's edges, with an 8-frame walk at 10 frames a second.
class BenchWalker : public TCreatureKind<BenchWalker, 0> {
public:
    bool Tick() override {
        const CreatureAnimSet* set = GetSet();
        CLightningView* view = CreatureView();
        if (!set || !view)
            return true;
        const uint32_t elapsed = view->GetCreatures().GetElapsed();
        int32_t x = m_x + m_vx * int32_t(elapsed);
        int32_t y = m_y + m_vy * int32_t(elapsed);
        uint8_t direction = m_direction;
        const int32_t left = (view->m_scrollX + 20) << 16, right = (view->m_scrollX + kWidth - 20) << 16;
        const int32_t top = (view->m_scrollY + 40) << 16, bottom = (view->m_scrollY + kHeight - 10) << 16;
        if (x < left || x > right || y < top || y > bottom) {
            m_vx = -m_vx, m_vy = -m_vy;
            direction = uint8_t(direction + 0x80);
            x = m_x, y = m_y;
        }
        const uint8_t frame = m_anim.Step(*set, *this, nullptr);
        SetPose(x, y, direction, frame);
        return true;
    }
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t) override {
        PlaceOnSet(0, x, y, direction, id);
        // 40 pixels a second in 16.16 per millisecond, y halved on the iso map.
        static const int32_t kStep[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                            {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
        const int d = (direction >> 5) & 7;
        m_vx = kStep[d][0] * 2621;
        m_vy = kStep[d][1] * 1310;
        if (const CreatureAnimSet* set = GetSet())
            m_frame = m_anim.SetAction(*set, 2);
    }

private:
    CCreatureAnimator m_anim;
    int32_t m_vx = 0;
    int32_t m_vy = 0;
};

// The walkers' set, made in memory: 8 directions x 8 frames of 16 x 32 in two 8-pixel slices,
// with a 16 x 6 shadow, from a 128 x 40 texture.
CMemoryTexture* g_texture = nullptr;

void MakeWalkerSet() {
    g_texture = dod_CreateMemoryTexture(128, 40, 1);
    TextureLockRecord lock{};
    if (g_texture && dod_LockTexture(reinterpret_cast<intptr_t>(g_texture), &lock, 3)) {
        for (int32_t row = 0; row < lock.height; ++row) {
            auto* pixels =
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lock.pixels) + size_t(row) * lock.pitch);
            for (int32_t i = 0; i < lock.width; ++i)
                pixels[i] = row < 32 ? 0xFFB04020u + uint32_t(i) : 0x80000000u;
        }
        dod_UnlockTexture(reinterpret_cast<intptr_t>(g_texture));
    }
    CreatureAnimSet& set = BenchWalker::KindTable().Append();
    set.frameTime = 100;
    set.directionCount = 8;
    set.sliceFlag = 1;
    set.hasShadow = true;
    set.maxSlices = 2;
    set.texture = g_texture;
    set.shadowTexture = g_texture;
    set.phases = {{0, 7, 2}};
    set.directions.resize(8);
    for (CreatureDirection& direction : set.directions)
        for (uint32_t f = 0; f < 8; ++f) {
            const uint32_t x = f * 16;
            direction.frames.push_back({x, 0, 16, 32, -8, -30});
            direction.shadows.push_back({x, 32, 16, 6, -6, -3});
            direction.slices.push_back({1, {{x, 0, 8, 32, -8, -30}, {x + 8, 0, 8, 32, 0, -30}}});
        }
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
    view.SetPosition(0, 0, 0);
    view.SetSize(kWidth, kHeight, 0);
    if (!view.LoadData() || view.GetTiles().GetLoadedCount() == 0)
        return false;
    view.SetDisplayOption(kOptionOffscreen, 1);
    view.SetVisible(true);
    view.ShowMap(kTown, true, false);
    view.ScrollTo(view.GridWidth() / 4, view.GridHeight() / 4);
    // The town's own figures (none of this benchmark's kind) leave the view.
    view.RemoveAllCreatures();
    MakeWalkerSet();
    return !view.m_grid.Empty() && g_texture != nullptr;
}

void AddWalkers() {
    CLightningView& view = *g_scene->view;
    g_UiRandom.Seed(7);
    for (int i = 0; i < kFigures; ++i) {
        const int32_t x = view.m_scrollX + 40 + g_UiRandom.Next() % (kWidth - 80);
        const int32_t y = view.m_scrollY + 60 + g_UiRandom.Next() % (kHeight - 100);
        view.AddCreature(x << 16, y << 16, 0, 0, uint8_t((g_UiRandom.Next() % 8) * 32), 0, new BenchWalker);
    }
}

// One frame: the clock on, the figures' update, the whole view drawn, presented.
void Frame() {
    FrameClock::Advance(kFrameMs);
    g_scene->view->UpdateCreatures();
    g_scene->view->InvalidateView(true);
    g_scene->view->Draw(-1, {});
    g_ScreenList.PresentFrame();
}

void BM_TownViewNoFigures(benchmark::State& state) {
    g_scene->view->RemoveAllCreatures();
    for (auto _ : state)
        Frame();
    CountSecondsPerFrame(state);
}

void BM_TownView200Walkers(benchmark::State& state) {
    g_scene->view->RemoveAllCreatures();
    AddWalkers();
    for (auto _ : state)
        Frame();
    state.counters["figures"] = double(g_scene->view->GetCreatures().GetCount());
    CountSecondsPerFrame(state);
    g_scene->view->RemoveAllCreatures();
}

// The peer: one plain copy of a 1280 x 1024 32-bit frame.
void BM_FrameMemcpy(benchmark::State& state) { CopyFrames(state, kWidth, kHeight); }

BENCHMARK(BM_TownViewNoFigures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TownView200Walkers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("KORVALEN_HEADLESS", "1", 1);
    benchmark::Initialize(&argc, argv);
    const std::string oldDir = fs::current_path().string();
    if (!StartScene()) {
        std::fprintf(stderr, "bench_townfigures: the town view did not start (is the game folder built?)\n");
        return 1;
    }
    RateReporter reporter("s_per_frame");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double none = reporter.rate["BM_TownViewNoFigures"] * 1000.0;
    const double walkers = reporter.rate["BM_TownView200Walkers"] * 1000.0;
    const double copy = reporter.rate["BM_FrameMemcpy"] * 1000.0;
    std::printf("\n1280x1024 town view, town %d's generated map, whole redraw with the figures' update; ms "
                "per frame\n",
                kTown);
    std::printf("200 walkers %8.4f   no figures %8.4f   memcpy of a frame %8.4f\n", walkers, none, copy);
    std::printf("to memcpy: walkers %7.2f   no figures %7.2f   walkers/no figures %6.3f\n",
                copy > 0 ? walkers / copy : 0.0, copy > 0 ? none / copy : 0.0,
                none > 0 ? walkers / none : 0.0);
    g_scene->view.reset();
    g_TownView = nullptr;
    BenchWalker::KindTable().Clear();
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
