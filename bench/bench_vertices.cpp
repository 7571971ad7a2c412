// The per-vertex routines of mesh drawing: the projection of 256 vertices in its SSE form
// against its plain form, and the lighting of 256 vertices with 1, 2, 4 and 8 lights.
#include "RateReporter.h"

#include "pixmoor/device2d/core/CpuFeatures.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/screen/RenderViewport.h"
#include "pixmoor/scene3d/Scene.h"
#include "pixmoor/scene3d/VertexRoutines.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t kVertices = 256;

std::vector<float> g_positions;  // x, y, z
std::vector<float> g_normals;    // unit x, y, z
BatchVertex g_out[kVertices];

void Prepare() {
    static bool done = false;
    if (done)
        return;
    done = true;
    static CRenderViewport viewport;
    viewport.Activate();
    g_CpuFeatures |= kCpuSSE;
    const float turn[9] = {0.8f, -0.6f, 0, 0.6f, 0.8f, 0, 0, 0, 1};
    dod_3dTrans_SetTranslation(0, 0, 40);
    dod_3dTrans_LoadMatrix(turn);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> c(-10.0f, 10.0f);
    for (int i = 0; i < kVertices; ++i) {
        float n[3] = {c(random), c(random), c(random)};
        const float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int k = 0; k < 3; ++k) {
            g_positions.push_back(c(random));
            g_normals.push_back(n[k] / l);
        }
    }
}

using Projection = void (*)(BatchVertex*, int32_t, const uint8_t*&, int32_t, int32_t);

void Project(benchmark::State& state, Projection project) {
    Prepare();
    for (auto _ : state) {
        const uint8_t* cursor = reinterpret_cast<const uint8_t*>(g_positions.data());
        project(g_out, 32, cursor, 12, kVertices);
        benchmark::DoNotOptimize(g_out[kVertices - 1]);
    }
    state.counters["vertices_per_second"] =
        benchmark::Counter(double(kVertices) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void LightVertices(benchmark::State& state, int lights) {
    Prepare();
    while (g_LightList)
        dod_RemoveLight(g_LightList);
    for (int i = 0; i < lights; ++i)
        dod_AddDirectionalLight(std::cos(float(i)), std::sin(float(i)), 0.5f, 0xFF406080u, 0);
    PrepareVertexLights();
    for (auto _ : state) {
        SetConstantVertexColour(g_out, 0xFFC0C0C0u, kVertices);
        const uint8_t* cursor = reinterpret_cast<const uint8_t*>(g_normals.data());
        LightFloatNormals(g_out, cursor, 12, kVertices);
        benchmark::DoNotOptimize(g_out[kVertices - 1]);
    }
    state.counters["vertices_per_second"] =
        benchmark::Counter(double(kVertices) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("project/sse", Project, &ProjectVerticesSse);
    benchmark::RegisterBenchmark("project/plain", Project, &ProjectVerticesPlain);
    for (int lights : {1, 2, 4, 8})
        benchmark::RegisterBenchmark(("light/" + std::to_string(lights)).c_str(), LightVertices, lights);
    RateReporter reporter("vertices_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto get = [&](const std::string& n) {
        auto it = reporter.rate.find(n);
        return it == reporter.rate.end() ? 0.0 : it->second;
    };
    const double sse = get("project/sse"), plain = get("project/plain");
    std::printf("\n256 vertices, vertices in 10^6/s\nprojection: sse %.1f, plain %.1f, ratio %.2f\n",
                sse / 1e6, plain / 1e6, plain > 0 ? sse / plain : 0.0);
    const double one = get("light/1");
    for (int lights : {1, 2, 4, 8}) {
        const double r = get("light/" + std::to_string(lights));
        std::printf("lighting, %d light%s: %.1f (%.2f of one light)\n", lights, lights > 1 ? "s" : "",
                    r / 1e6, one > 0 ? r / one : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
