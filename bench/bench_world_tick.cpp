// Game days per second of the whole world of this stage: a new game started from a fixed seed
// through the new-game command sequence (the 20 towns set up for the start year, their
// merchants and the computer competitors with their ships), as the headless driver runs it.
//
// Peer: memcpy of the world's saved state, and the digest of the whole simulation state that
// the lockstep sync check computes, in the same process, so a day of simulation can be read
// against the cost of copying or hashing the state it produces.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "common/GameTime.h"
#include "kvdriver/DemoRun.h"
#include "kvdriver/DemoWorld.h"
#include "session/SimulationState.h"
#include "session/WorldDigest.h"
#include "world/World.h"

namespace {

constexpr uint32_t kSeed = 1;
constexpr uint16_t kYear = 1300;
// The world is set up afresh after this many days, so the figure covers the first years of a
// game rather than a league that has long since settled.
constexpr uint32_t kDaysPerRun = 3 * kDaysPerYear;

// One game day of the world tick (256 ticks), as the session's time steps run it.
void BM_WorldDay(benchmark::State& state) {
    SetUpDemoWorld(kSeed, kYear);
    uint32_t days = 0;
    for (auto _ : state) {
        if (days == kDaysPerRun) {
            state.PauseTiming();
            SetUpDemoWorld(kSeed, kYear);
            days = 0;
            state.ResumeTiming();
        }
        g_World.Tick(g_World.GetTick() + kTicksPerDay, 0);
        ++days;
    }
    state.counters["days/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorldDay)->Unit(benchmark::kMicrosecond);

// A year of the driver's run: session frames of 20 ms at fast speed stepping the world.
void BM_DriverYear(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        SetUpDemoWorld(kSeed, kYear);
        state.ResumeTiming();
        if (!RunDemoDays(kDaysPerYear))
            state.SkipWithError("world time stopped");
    }
    state.counters["days/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kDaysPerYear,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DriverYear)->Unit(benchmark::kMillisecond);

// Peers: the saved state of the same world after a year.
std::vector<uint8_t> StateAfterAYear() {
    SetUpDemoWorld(kSeed, kYear);
    g_World.Tick(g_World.GetTick() + kDaysPerYear * kTicksPerDay, 0);
    return SaveWorldState();
}

void BM_Peer_MemcpyState(benchmark::State& state) {
    const std::vector<uint8_t> bytes = StateAfterAYear();
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Peer_MemcpyState);

void BM_Peer_WorldDigest(benchmark::State& state) {
    StateAfterAYear();
    for (auto _ : state)
        benchmark::DoNotOptimize(HashSimulation());
    state.counters["digests/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Peer_WorldDigest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
