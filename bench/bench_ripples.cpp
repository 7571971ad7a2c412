// The water ripple field over a 1280 x 1024 32-bit frame: one step and one draw with 1,000
// active blocks, and the same with the field still. The peer, in the same run, is one memcpy
// of the frame. The summary prints ms per frame and the ratios to the memcpy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "RateReporter.h"
#include "townview/WaterRippleField.h"

namespace {

constexpr int32_t kW = 1280, kH = 1024, kPitch = 4 * kW;
constexpr size_t kActiveBlocks = 1000;

std::vector<uint8_t> MakeFrame() {
    std::vector<uint8_t> frame(size_t(kPitch) * kH);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t((i * 2654435761u) >> 24);
    return frame;
}

// Still water with one disturbance at the centre of each of 1,000 blocks spread over the
// frame: the step then works exactly those blocks (a centre does not reach a block's edge in
// one generation), and the draw draws them.
void Seed(CWaterRippleField& field) {
    field.Clear();
    constexpr int32_t kBlocksX = kW / 8, kBlocksY = kH / 8;
    for (size_t i = 0; i < kActiveBlocks; ++i) {
        const int32_t b = int32_t(i * 20 + (i * 7) % 13) % (kBlocksX * kBlocksY);
        field.Disturb(8 * (b % kBlocksX) + 4, 8 * (b / kBlocksX) + 4, 255);
    }
}

void BM_RipplesActive(benchmark::State& state) {
    CWaterRippleField field;
    field.Resize(kW, kH);
    std::vector<uint8_t> frame = MakeFrame();
    size_t blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Seed(field);
        state.ResumeTiming();
        field.Step(40);
        blocks += field.GetActive().size();
        field.Draw(frame.data(), 0, 0, DodRect{0, 0, kW, kH}, kPitch);
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["blocks"] = double(blocks) / double(state.iterations());
    CountSecondsPerFrame(state);
}

void BM_RipplesStill(benchmark::State& state) {
    CWaterRippleField field;
    field.Resize(kW, kH);
    std::vector<uint8_t> frame = MakeFrame();
    for (auto _ : state) {
        field.Step(40);
        field.Draw(frame.data(), 0, 0, DodRect{0, 0, kW, kH}, kPitch);
        benchmark::DoNotOptimize(frame.data());
    }
    CountSecondsPerFrame(state);
}

void BM_FrameMemcpy(benchmark::State& state) {
    std::vector<uint8_t> from = MakeFrame();
    std::vector<uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    CountSecondsPerFrame(state);
}

BENCHMARK(BM_RipplesActive);
BENCHMARK(BM_RipplesStill);
BENCHMARK(BM_FrameMemcpy);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RateReporter reporter("s_per_frame");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double active = reporter.rate["BM_RipplesActive"] * 1e3;
    const double still = reporter.rate["BM_RipplesStill"] * 1e3;
    const double copy = reporter.rate["BM_FrameMemcpy"] * 1e3;
    std::printf("\n1280x1024 32-bit frame, ms per frame\n");
    std::printf("%-26s %10s %12s\n", "case", "ms", "x memcpy");
    std::printf("%-26s %10.4f %12.3f\n", "step+draw, 1000 blocks", active, copy > 0 ? active / copy : 0.0);
    std::printf("%-26s %10.4f %12.3f\n", "step+draw, still", still, copy > 0 ? still / copy : 0.0);
    std::printf("%-26s %10.4f %12.3f\n", "memcpy of the frame", copy, 1.0);
    benchmark::Shutdown();
    return 0;
}
