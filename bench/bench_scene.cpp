// The vertex group transforms in their vector forms against their plain forms, and a whole
// scene pass of a 300-object world into a device that discards what it is given.
#include "DiscardingDevice.h"
#include "RateReporter.h"

#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/screen/RenderViewport.h"
#include "pixmoor/scene3d/Device3D.h"
#include "pixmoor/scene3d/Hierarchy.h"
#include "pixmoor/scene3d/MeshHandlers.h"
#include "pixmoor/scene3d/ObjectMemory.h"
#include "pixmoor/scene3d/PolygonPath.h"
#include "pixmoor/scene3d/SceneBuffers.h"
#include "platform/d3d/Direct3DDevice.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

alignas(32) float g_section[kMeshBlockBytes / 4];
alignas(32) unsigned char g_run[16 + 32 * 64];
const float kMatrix[3][4] = {{0.8f, -0.6f, 0, 0}, {0.6f, 0.8f, 0, 0}, {0, 0, 1, 0}};
const float kTranslation[3] = {1, 2, 50};

void Prepare() {
    static bool done = false;
    if (done)
        return;
    done = true;
    AllocMeshVertexBuffer();
    SizeSceneBuffers();
    LoadSseProjectionConstants();
    std::mt19937 random(5);
    std::uniform_real_distribution<float> c(-10.0f, 10.0f), w(0.0f, 1.0f);
    for (float& f : g_section)
        f = c(random);
    auto* work = reinterpret_cast<NodeWork*>(NodeWorkBuffer);
    for (int n = 0; n < 2; ++n) {
        std::memset(&work[n], 0, sizeof(NodeWork));
        std::memcpy(work[n].matrix, kMatrix, sizeof kMatrix);
        work[n].translation[2] = 40.0f + float(n);
    }
    const SkinnedRunHeader h{127, 0, 80, 0};
    std::memcpy(g_run, &h, sizeof h);
    auto* packs = reinterpret_cast<float*>(g_run + 16);
    for (int i = 0; i < 32 * 16; ++i)
        packs[i] = i % 16 >= 12 ? w(random) : c(random);
}

void Group(benchmark::State& state, const TransformRoutineTable* table) {
    Prepare();
    for (auto _ : state) {
        table->group(kMatrix, kTranslation, g_section, 127);
        benchmark::DoNotOptimize(MeshVertexBuffer[0]);
    }
    state.counters["points_per_second"] =
        benchmark::Counter(128.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void Skinned(benchmark::State& state, const TransformRoutineTable* table) {
    Prepare();
    for (auto _ : state) {
        table->skinned(reinterpret_cast<const SkinnedRunHeader*>(g_run), 0);
        benchmark::DoNotOptimize(MeshVertexBuffer[0]);
    }
    state.counters["points_per_second"] =
        benchmark::Counter(128.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

// 300 objects on a grid in front of the camera, each a group of 128 points and 42 triangles.
void BuildWorld() {
    WorldObject* world = dod_CreateWorld();
    for (int k = 0; k < 300; ++k) {
        WorldObject* o = dod_AddNullObject(world, float(k % 20 - 10) * 4.0f, float(k / 20 - 7) * 4.0f,
                                           60.0f + float(k % 7), 0, 3.0f);
        AllocationGroup* group = FindAllocationGroup(o);
        o->kind = 101;
        o->maxDistanceSq = 1.0e9f;
        auto* points = static_cast<float*>(AllocGroupBlock(group, kMeshBlockBytes));
        for (int i = 0; i < 128; ++i) {
            const float a = float(i) * 0.049f;
            const float p[3] = {std::cos(a), std::sin(a), 0.01f * float(i % 3)};
            for (int c = 0; c < 3; ++c)
                points[(SoaOffsetTable[i] + 16 * c) / 4] = p[c];
        }
        o->pointBlock = points;
        o->pointCount = 128;
        constexpr int kTriangles = 42;
        const int32_t bytes = 8 + kTriangles * 16;
        auto* list = static_cast<unsigned char*>(AllocGroupBlock(group, bytes));
        std::memset(list, 0, size_t(bytes));
        list[0] = kPointGroup;
        list[2] = 127;
        uint32_t next = 8;
        std::memcpy(list + 4, &next, 4);
        for (int t = 0; t < kTriangles; ++t) {
            unsigned char* r = list + 8 + t * 16;
            r[0] = kPolygonList;
            r[3] = 3;
            next = t + 1 < kTriangles ? uint32_t(8 + (t + 1) * 16) : 0;
            std::memcpy(r + 4, &next, 4);
            r[8] = 0;
            r[10] = uint8_t(t * 3 + 1);
            r[12] = uint8_t(t * 3 + 2);
        }
        o->polygons = list;
    }
}

void DrawScene(benchmark::State& state) {
    Prepare();
    static CRenderViewport viewport;
    viewport.Activate();
    static DiscardingDevice device;
    CreateDirect3DDevice(&device);
    dod_SetPolygonDrawMode(0);
    BuildWorld();
    dod_DrawScene(nullptr);  // the scene buffers take their size
    for (auto _ : state)
        benchmark::DoNotOptimize(dod_DrawScene(nullptr));
    state.counters["objects_per_second"] =
        benchmark::Counter(300.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    dod_FreeAllObjects();
    ReleaseDirect3DDevice();
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("group/sse", Group, &kSseTransformRoutines);
    benchmark::RegisterBenchmark("group/plain", Group, &kPlainTransformRoutines);
    benchmark::RegisterBenchmark("skinned/sse", Skinned, &kSseTransformRoutines);
    benchmark::RegisterBenchmark("skinned/plain", Skinned, &kPlainTransformRoutines);
    RateReporter reporter("points_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto get = [&](const char* n) {
        auto it = reporter.rate.find(n);
        return it == reporter.rate.end() ? 0.0 : it->second;
    };
    std::printf("\n128-point groups, points in 10^6/s\n%-10s %10s %10s %8s\n", "routine", "vector", "plain",
                "ratio");
    for (const char* name : {"group", "skinned"}) {
        const double v = get((std::string(name) + "/sse").c_str()),
                     p = get((std::string(name) + "/plain").c_str());
        std::printf("%-10s %10.1f %10.1f %8.2f\n", name, v / 1e6, p / 1e6, p > 0 ? v / p : 0.0);
    }
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark("scene/300 objects", DrawScene);
    RateReporter sceneReporter("objects_per_second");
    benchmark::RunSpecifiedBenchmarks(&sceneReporter);
    for (const auto& [name, rate] : sceneReporter.rate)
        std::printf("\n%s: %.0f objects/s\n", name.c_str(), rate);
    benchmark::Shutdown();
    return 0;
}
