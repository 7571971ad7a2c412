// Steps per second of the ship scene's contact tracker on a busy battle: about 500 boxes
// (ships' hull and range boxes and salvos) that all move a little every step.
//
// Peer: a plain test of every pair of the same boxes in the same process, the work the
// tracker's incremental sort saves; the ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RateReporter.h"
#include "battle/ShipScene.h"

namespace {

constexpr int kBoxes = 500;

struct Box {
    int16_t l, t, r, b;
    int16_t dx, dy;
};

// A deterministic layout: boxes of 10..830 units scattered over the battle plane, each
// drifting 1..3 units a step and turning back at the edges.
std::vector<Box> MakeBoxes() {
    std::vector<Box> boxes;
    uint32_t s = 12345;
    auto next = [&s](uint32_t n) {
        s = s * 1103515245u + 12345u;
        return (s >> 8) % n;
    };
    for (int i = 0; i < kBoxes; ++i) {
        const int16_t x = static_cast<int16_t>(next(4000));
        const int16_t y = static_cast<int16_t>(next(3500));
        // Pairs of a hull box and its range box around it, and small salvo boxes.
        const int16_t half = i % 5 == 4 ? 5 : (i % 2 ? 70 : 430);
        boxes.push_back(Box{static_cast<int16_t>(x - half), static_cast<int16_t>(y - half),
                            static_cast<int16_t>(x + half), static_cast<int16_t>(y + half),
                            static_cast<int16_t>(next(5) - 2), static_cast<int16_t>(next(5) - 2)});
    }
    return boxes;
}

void Move(std::vector<Box>& boxes) {
    for (Box& b : boxes) {
        if (b.l + b.dx < -500 || b.r + b.dx > 4700)
            b.dx = static_cast<int16_t>(-b.dx);
        if (b.t + b.dy < -500 || b.b + b.dy > 4200)
            b.dy = static_cast<int16_t>(-b.dy);
        b.l = static_cast<int16_t>(b.l + b.dx);
        b.r = static_cast<int16_t>(b.r + b.dx);
        b.t = static_cast<int16_t>(b.t + b.dy);
        b.b = static_cast<int16_t>(b.b + b.dy);
    }
}

class CountingScene : public CShipScene {
public:
    void OnSceneEvent(uint16_t, uint16_t) override { ++contacts; }
    uint64_t contacts = 0;
};

void BM_Tracker(benchmark::State& state) {
    std::vector<Box> boxes = MakeBoxes();
    auto scene = std::make_unique<CountingScene>();
    std::vector<uint16_t> ids;
    for (const Box& b : boxes)
        ids.push_back(scene->AddContactBox(0, 0, b.l, b.t, b.r, b.b));
    scene->UpdateContacts();
    for (auto _ : state) {
        Move(boxes);
        for (int i = 0; i < kBoxes; ++i)
            scene->SetContactBox(ids[i], boxes[i].l, boxes[i].t, boxes[i].r, boxes[i].b);
        scene->UpdateContacts();
    }
    benchmark::DoNotOptimize(scene->contacts);
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["contacts/step"] =
        static_cast<double>(scene->contacts) / static_cast<double>(state.iterations() + 1);
}

void BM_Peer_BruteForce(benchmark::State& state) {
    std::vector<Box> boxes = MakeBoxes();
    uint64_t contacts = 0;
    for (auto _ : state) {
        Move(boxes);
        for (int i = 0; i < kBoxes; ++i) {
            const Box& a = boxes[i];
            for (int j = 0; j < kBoxes; ++j) {
                const Box& c = boxes[j];
                if (i != j && a.l <= c.r && c.l <= a.r && a.t <= c.b && c.t <= a.b)
                    ++contacts;
            }
        }
        benchmark::DoNotOptimize(contacts);
    }
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["contacts/step"] = static_cast<double>(contacts) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_Tracker)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Peer_BruteForce)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RateReporter reporter("steps/s");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.rate["BM_Tracker"];
    const double peer = reporter.rate["BM_Peer_BruteForce"];
    std::printf("\n%d moving boxes: tracker %.0f steps/s, every pair %.0f steps/s, ratio %.2f\n", kBoxes,
                ours, peer, peer > 0 ? ours / peer : 0.0);
    return 0;
}
