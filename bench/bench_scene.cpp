// The transform slots in their vector forms against their plain forms, and a whole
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
// 16 bytes of header, then 32 packs of 64 bytes. A pack holds four points, which makes the 128
// points the skinned slots report.
alignas(32) unsigned char g_run[16 + 32 * 64];
const float kMatrix[3][4] = {{0.8f, -0.6f, 0, 0}, {0.6f, 0.8f, 0, 0}, {0, 0, 1, 0}};
// The 50 in z goes with section coordinates of -10 to 10 and a matrix that turns only x and y, so
// depths come out between 40 and 60.
const float kTranslation[3] = {1, 2, 50};
// A root node with a child that appends its extra matrix, and a sibling.
ObjectNode g_nodes[3];

// Runs its body once, however often the library calls a benchmark function while it settles on an
// iteration count. The slot calls depend on it, since they read the global buffers filled here.
void Prepare() {
    static bool done = false;
    if (done)
        return;
    done = true;
    AllocMeshVertexBuffer();
    SizeSceneBuffers();
    LoadSseProjectionConstants();
    // A fixed seed gives the vector and plain forms, which share these buffers, the same input in
    // each run.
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
    for (int n = 0; n < 3; ++n) {
        g_nodes[n] = ObjectNode{};
        // Offsets 160, 240 and 320, so each node has its own 80-byte stretch.
        g_nodes[n].workOffset = 160 + 80 * n;
        g_nodes[n].position[0] = float(n);
        for (RotationAngle& a : g_nodes[n].rotation) {
            a.angle = 0.3f * float(n + 1);
            // No angle here (0.3, 0.6, 0.9) equals this, so the cached value cannot match before
            // the first pass.
            a.cachedAngle = 1234.0f;
        }
        std::memcpy(g_nodes[n].extraMatrix, kMatrix, sizeof kMatrix);
    }
    g_nodes[1].flags = 0x400;
    g_nodes[0].firstChild = &g_nodes[1];
    g_nodes[0].nextSibling = &g_nodes[2];
    // The shadow block: the section's points in front of the camera.
    for (int i = 0; i < kMeshBlockBytes / 4; ++i)
        reinterpret_cast<float*>(MeshVertexBuffer + 4 * kMeshBlockBytes)[i] =
            g_section[i] + (i % 12 >= 8 ? 60.0f : 0.0f);
    const SkinnedRunHeader h{127, 0, 80, 0};
    std::memcpy(g_run, &h, sizeof h);
    auto* packs = reinterpret_cast<float*>(g_run + 16);
    // In each pack twelve coordinates from -10 to 10 come first, then four weights from 0 to 1,
    // one per point.
    for (int i = 0; i < 32 * 16; ++i)
        packs[i] = i % 16 >= 12 ? w(random) : c(random);
}

// One call of a slot's form; the points it handles.
using SlotCall = int (*)(const TransformRoutineTable& table);

const float kPlane[4] = {0, 1, 0, 2};
const float kLight[3] = {30, 255, -20};

// The name is also the key: main registers it with "/sse" and "/plain" added and looks the rates
// up under the same strings.
struct SlotBench {
    const char* name;
    SlotCall call;
};

// Each call takes the table as a parameter, so one row measures both forms. The 127 passed to the
// slots is the index of the last point, hence the 128 returned.
const SlotBench kSlots[] = {
    {"product",
     [](const TransformRoutineTable& t) {
         float out[3][4];
         t.product(kMatrix, kMatrix, out);
         benchmark::DoNotOptimize(out);
         return 1;
     }},
    {"node tree",
     [](const TransformRoutineTable& t) {
         t.nodeTree(g_nodes, kMatrix, kTranslation);
         return 3;
     }},
    {"group",
     [](const TransformRoutineTable& t) {
         t.group(kMatrix, kTranslation, g_section, 127);
         return 128;
     }},
    {"normals",
     [](const TransformRoutineTable& t) {
         // Normals are directions, so there is no translation to pass.
         t.groupNormals(kMatrix, nullptr, g_section, 127);
         return 128;
     }},
    {"shadow",
     [](const TransformRoutineTable& t) {
         t.groupShadow(kMatrix, kTranslation, g_section, 127);
         return 128;
     }},
    {"skinned",
     [](const TransformRoutineTable& t) {
         t.skinned(reinterpret_cast<const SkinnedRunHeader*>(g_run), 0);
         return 128;
     }},
    {"sk.normals",
     [](const TransformRoutineTable& t) {
         t.skinnedNormals(reinterpret_cast<const SkinnedRunHeader*>(g_run), 0);
         return 128;
     }},
    {"sk.shadow",
     [](const TransformRoutineTable& t) {
         t.skinnedShadow(reinterpret_cast<const SkinnedRunHeader*>(g_run), 0);
         return 128;
     }},
    {"projection",
     [](const TransformRoutineTable& t) {
         // No points are passed: the slot works on what already stands in the shared buffers.
         t.shadowProjection(kPlane, kLight, 127);
         return 128;
     }},
};

void Slot(benchmark::State& state, const SlotBench* slot, const TransformRoutineTable* table) {
    Prepare();
    int points = 0;
    for (auto _ : state) {
        points = slot->call(*table);
        benchmark::DoNotOptimize(MeshVertexBuffer[0]);
    }
    // The library divides the total by the measured time: 128 points over 1,000,000 iterations in
    // 0.5 s give 256 million per second.
    state.counters["points_per_second"] =
        benchmark::Counter(double(points) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// 300 objects on a grid in front of the camera, each a group of 128 points and 42 triangles.
void BuildWorld() {
    WorldObject* world = dod_CreateWorld();
    for (int k = 0; k < 300; ++k) {
        // 20 columns by 15 rows, 4 units apart. Object 45 is in column 5 and row 2, so it stands
        // at x -20, y -20, z 63.
        WorldObject* o = dod_AddNullObject(world, float(k % 20 - 10) * 4.0f, float(k / 20 - 7) * 4.0f,
                                           60.0f + float(k % 7), 0, 3.0f);
        AllocationGroup* group = FindAllocationGroup(o);
        o->kind = 101;
        // A squared limit, about 31,600 units, while the grid lies within some 83 units of the
        // origin.
        o->maxDistanceSq = 1.0e9f;
        auto* points = static_cast<float*>(AllocGroupBlock(group, kMeshBlockBytes));
        // 128 steps of 0.049 make 6.27 radians, just short of a full circle.
        for (int i = 0; i < 128; ++i) {
            const float a = float(i) * 0.049f;
            const float p[3] = {std::cos(a), std::sin(a), 0.01f * float(i % 3)};
            // The table gives the byte offset of a point's x; y and z follow 16 bytes apart, as
            // coordinates are stored four x, four y, four z. Dividing by 4 turns bytes into a
            // float index.
            for (int c = 0; c < 3; ++c)
                points[(SoaOffsetTable[i] + 16 * c) / 4] = p[c];
        }
        o->pointBlock = points;
        o->pointCount = 128;
        // The most that fit: the last triangle uses points 0, 124 and 125, and one more would need
        // point 128, past the end.
        constexpr int kTriangles = 42;
        const int32_t bytes = 8 + kTriangles * 16;
        auto* list = static_cast<unsigned char*>(AllocGroupBlock(group, bytes));
        // The bytes not set below, such as those between the corner indices, must be zero.
        std::memset(list, 0, size_t(bytes));
        list[0] = kPointGroup;
        list[2] = 127;
        uint32_t next = 8;
        std::memcpy(list + 4, &next, 4);
        for (int t = 0; t < kTriangles; ++t) {
            unsigned char* r = list + 8 + t * 16;
            r[0] = kPolygonList;
            r[3] = 3;
            // Links are byte offsets from the start of the list, not from the record: the first
            // triangle, at 8, points to 24, and 0 ends the chain.
            next = t + 1 < kTriangles ? uint32_t(8 + (t + 1) * 16) : 0;
            std::memcpy(r + 4, &next, 4);
            r[8] = 0;
            r[10] = uint8_t(t * 3 + 1);
            r[12] = uint8_t(t * 3 + 2);
        }
        o->polygons = list;
    }
}

// The library may call this several times, so each call builds its own world and takes it down
// again, while the static viewport and device outlive the calls.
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
    for (const SlotBench& slot : kSlots) {
        // The benchmark runs later and keeps the pointer to the slot, which stays valid because
        // kSlots is static.
        benchmark::RegisterBenchmark((std::string(slot.name) + "/sse").c_str(), Slot, &slot,
                                     &kSseTransformRoutines);
        benchmark::RegisterBenchmark((std::string(slot.name) + "/plain").c_str(), Slot, &slot,
                                     &kPlainTransformRoutines);
    }
    RateReporter reporter("points_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by a command-line filter has no entry; it reads as 0, and the ratio
    // below then prints as 0 instead of dividing by zero.
    auto get = [&](const std::string& n) {
        auto it = reporter.rate.find(n);
        return it == reporter.rate.end() ? 0.0 : it->second;
    };
    std::printf(
        "\nTransform slots, points (products: matrices; node tree: nodes) in 10^6/s\n%-11s %10s %10s %8s\n",
        "routine", "vector", "plain", "ratio");
    for (const SlotBench& slot : kSlots) {
        const double v = get(std::string(slot.name) + "/sse"), p = get(std::string(slot.name) + "/plain");
        std::printf("%-11s %10.1f %10.1f %8.2f\n", slot.name, v / 1e6, p / 1e6, p > 0 ? v / p : 0.0);
    }
    // Without this the second run would repeat the slot benchmarks. The scene runs apart because
    // its reporter collects a different counter.
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark("scene/300 objects", DrawScene);
    RateReporter sceneReporter("objects_per_second");
    benchmark::RunSpecifiedBenchmarks(&sceneReporter);
    for (const auto& [name, rate] : sceneReporter.rate)
        std::printf("\n%s: %.0f objects/s\n", name.c_str(), rate);
    benchmark::Shutdown();
    return 0;
}
