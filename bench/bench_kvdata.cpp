// The data build: the whole pipeline in memory (stages, layout, manifest), each stage alone (the
// chart geography's without its review pictures), the navigation stage against the geography
// stage, the chart's pictures against a bare pass over as many pixels, and
// the pack step against its peer, zlib's compress of the same bytes; the sound stage against
// a bare sine of as many samples; the town view's kit against a bare pass over its bytes.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cmath>
#include <cstring>

#include "DataBuild.h"
#include "DataStages.h"
#include "GeoChart.h"

namespace {
BuildContext Staged(const std::vector<std::string>& only) {
    BuildContext ctx;
    ctx.dataDir = KV_DATA_DIR;
    SourceError error;
    if (!RunStages(ctx, only, error))
        std::abort();
    return ctx;
}

void BM_WholeBuild(benchmark::State& state) {
    for (auto _ : state) {
        BuildContext ctx = Staged({});
        LaidOut laid;
        SourceError error;
        benchmark::DoNotOptimize(LayOut(ctx.outputs, DataLayout::Packed, laid, error));
    }
}
BENCHMARK(BM_WholeBuild)->Unit(benchmark::kMillisecond);

// The stages that need no other stage's results.
const char* const kAloneStages[] = {"game", "fonts", "menu", "art"};

void BM_Stage(benchmark::State& state) {
    const std::string name = kAloneStages[state.range(0)];
    state.SetLabel(name);
    for (auto _ : state) {
        BuildContext ctx = Staged({name});
        benchmark::DoNotOptimize(ctx.outputs.Files().size());
    }
}
BENCHMARK(BM_Stage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The navigation stage on the chart the geography stage made (nav points, table, fixed routes,
// their check and the four files), against its peer, the geography stage itself.
void BM_NavStage(benchmark::State& state) {
    const BuildContext geo = Staged({"geo"});
    for (auto _ : state) {
        BuildContext ctx;
        ctx.dataDir = KV_DATA_DIR;
        ctx.geography = geo.geography;
        SourceError error;
        if (!StageNav(ctx, error))
            std::abort();
        benchmark::DoNotOptimize(ctx.outputs.Files().size());
    }
}
BENCHMARK(BM_NavStage)->Unit(benchmark::kMillisecond);

void BM_NavStagePeerGeoStage(benchmark::State& state) {
    for (auto _ : state) {
        BuildContext ctx = Staged({"geo"});
        benchmark::DoNotOptimize(ctx.geography.get());
    }
}
BENCHMARK(BM_NavStagePeerGeoStage)->Unit(benchmark::kMillisecond);

// The chart stage on the geography and navigation keys made once: the 2400 x 1800 background,
// the sprites, their files and scrollmaps.ini. Its peer walks the same number of pixels once,
// reading the mask and writing one byte each: the least a painter of the background can cost.
void BM_ChartStage(benchmark::State& state) {
    const BuildContext made = Staged({"geo", "nav"});
    for (auto _ : state) {
        BuildContext ctx;
        ctx.dataDir = KV_DATA_DIR;
        ctx.geography = made.geography;
        ctx.navmapKeys = made.navmapKeys;
        SourceError error;
        if (!StageChart(ctx, error))
            std::abort();
        benchmark::DoNotOptimize(ctx.outputs.Files().size());
    }
}
BENCHMARK(BM_ChartStage)->Unit(benchmark::kMillisecond);

void BM_ChartStagePeerPixelPass(benchmark::State& state) {
    const BuildContext made = Staged({"geo"});
    const std::vector<uint8_t>& mask = made.geography->mask.Pixels();
    std::vector<uint8_t> out(mask.size());
    for (auto _ : state) {
        for (size_t i = 0; i < mask.size(); ++i)
            out[i] = uint8_t(mask[i] * 64 + (i & 63));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ChartStagePeerPixelPass)->Unit(benchmark::kMillisecond);

void BM_Pack(benchmark::State& state) {
    const BuildContext ctx = Staged({});
    size_t bytes = 0;
    for (const auto& [name, data] : ctx.outputs.Files())
        bytes += data.size();
    for (auto _ : state) {
        LaidOut laid;
        SourceError error;
        benchmark::DoNotOptimize(LayOut(ctx.outputs, DataLayout::Packed, laid, error));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond);

// The peer: zlib's compress of every output at the writer's level, no archive around it.
void BM_PackPeerZlibCompress(benchmark::State& state) {
    const BuildContext ctx = Staged({});
    size_t bytes = 0;
    std::vector<Bytef> out;
    for (auto _ : state) {
        bytes = 0;
        for (const auto& [name, data] : ctx.outputs.Files()) {
            uLongf size = compressBound(uLong(data.size()));
            out.resize(size);
            compress2(out.data(), &size, data.data(), uLong(data.size()), 9);
            bytes += data.size();
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_PackPeerZlibCompress)->Unit(benchmark::kMillisecond);

// The sounds: every recipe rendered and sound.ini written; the peer fills the same number of
// samples with one bare sine each, the least a generator of that much sound can cost.
size_t AudioFrames() {
    static const size_t frames = [] {
        size_t n = 0;
        const BuildContext ctx = Staged({"audio"});
        for (const auto& [name, data] : ctx.outputs.Files())
            n +=
                name.size() > 4 && name.compare(name.size() - 4, 4, ".ini") != 0 ? (data.size() - 44) / 2 : 0;
        return n;
    }();
    return frames;
}

void BM_AudioStage(benchmark::State& state) {
    for (auto _ : state) {
        BuildContext ctx = Staged({"audio"});
        benchmark::DoNotOptimize(ctx.outputs.Files().size());
    }
    state.counters["frames"] = double(AudioFrames());
}
BENCHMARK(BM_AudioStage)->Unit(benchmark::kMillisecond);

void BM_AudioPeerSine(benchmark::State& state) {
    std::vector<int16_t> out(AudioFrames());
    for (auto _ : state) {
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = int16_t(std::lround(23197 * std::sin(double(i) * 0.0627)));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["frames"] = double(out.size());
}
BENCHMARK(BM_AudioPeerSine)->Unit(benchmark::kMillisecond);

// The town stage: twenty plans generated, their grids written through the footprint writer,
// every file read back and checked; against its peer, copying the same bytes once.
void BM_TownStage(benchmark::State& state) {
    for (auto _ : state) {
        BuildContext ctx = Staged({"towns"});
        benchmark::DoNotOptimize(ctx.outputs.Files().size());
    }
}
BENCHMARK(BM_TownStage)->Unit(benchmark::kMillisecond);

void BM_TownStagePeerCopy(benchmark::State& state) {
    const BuildContext ctx = Staged({"towns"});
    std::vector<uint8_t> to;
    for (auto _ : state) {
        for (const auto& [name, data] : ctx.outputs.Files()) {
            to.resize(data.size());
            std::memcpy(to.data(), data.data(), data.size());
            benchmark::DoNotOptimize(to.data());
        }
    }
}
BENCHMARK(BM_TownStagePeerCopy)->Unit(benchmark::kMillisecond);

// The town view's kit: the tile atlases drawn, shadows, sites, fog masks and a tile file per
// catalogue row (the fonts made once before); against its peer, one bare pass writing as many
// pixels as the kit's pictures hold.
size_t KitPixels() {
    static const size_t pixels = [] {
        size_t n = 0;
        const BuildContext ctx = Staged({"fonts", "isokit"});
        for (const auto& [name, data] : ctx.outputs.Files())
            n += name.rfind("iso/art/", 0) == 0 ? data.size() : 0;
        return n;
    }();
    return pixels;
}

void BM_IsoKitStage(benchmark::State& state) {
    const BuildContext fonts = Staged({"fonts"});
    for (auto _ : state) {
        BuildContext ctx;
        ctx.dataDir = KV_DATA_DIR;
        ctx.fonts = fonts.fonts;
        SourceError error;
        if (!StageIsoKit(ctx, error))
            std::abort();
        benchmark::DoNotOptimize(ctx.outputs.Files().size());
    }
    state.counters["bytes"] = double(KitPixels());
}
BENCHMARK(BM_IsoKitStage)->Unit(benchmark::kMillisecond);

void BM_IsoKitStagePeerPixelPass(benchmark::State& state) {
    std::vector<uint8_t> out(KitPixels());
    for (auto _ : state) {
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = uint8_t((i * 31) ^ (i >> 7));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = double(out.size());
}
BENCHMARK(BM_IsoKitStagePeerPixelPass)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
