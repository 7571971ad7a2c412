// The per-vertex routines of mesh drawing: the projection of 256 vertices in its SSE form
// against its plain form, the lighting of 256 vertices with 1, 2, 4 and 8 lights, and whole
// 256-vertex meshes drawn on the direct path into a device that discards them.
#include "DiscardingDevice.h"
#include "RateReporter.h"

#include "pixmoor/device2d/core/CpuFeatures.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/screen/RenderViewport.h"
#include "pixmoor/scene3d/Device3D.h"
#include "pixmoor/scene3d/Mesh.h"
#include "pixmoor/scene3d/PrimitiveBatch.h"
#include "pixmoor/scene3d/Scene.h"
#include "pixmoor/scene3d/VertexRoutines.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// 256 is also the most vertices that the one-byte indices in LoadGridMesh can address.
constexpr int32_t kVertices = 256;

std::vector<float> g_positions;  // x, y, z
std::vector<float> g_normals;    // unit x, y, z
BatchVertex g_out[kVertices];

// The benchmark library may call a benchmark function several times while it settles on an
// iteration count. The guard makes the later calls do nothing, so the arrays hold one set of 256
// vertices and every run reads the same data.
void Prepare() {
    static bool done = false;
    if (done)
        return;
    done = true;
    // Static, because the viewport is left active and has to outlive this call.
    static CRenderViewport viewport;
    viewport.Activate();
    g_CpuFeatures |= kCpuSSE;
    // A pure rotation about z, since 0.8 * 0.8 + 0.6 * 0.6 = 1. It leaves z alone, so with the
    // translation of 40 the random depths of -10 to 10 become 30 to 50, all in front of the
    // camera.
    const float turn[9] = {0.8f, -0.6f, 0, 0.6f, 0.8f, 0, 0, 0, 1};
    dod_3dTrans_SetTranslation(0, 0, 40);
    dod_3dTrans_LoadMatrix(turn);
    // The fixed seed gives the same vertices from run to run, which keeps the figures comparable.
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

// Times one projection routine, passed in as a function pointer so that both forms run through the
// same loop on the same input.
void Project(benchmark::State& state, Projection project) {
    Prepare();
    for (auto _ : state) {
        // The routine takes the cursor by reference and may move it, so each pass starts again at
        // the first vertex. The 12 is the size of one x, y, z triple of floats.
        const uint8_t* cursor = reinterpret_cast<const uint8_t*>(g_positions.data());
        project(g_out, 32, cursor, 12, kVertices);
        benchmark::DoNotOptimize(g_out[kVertices - 1]);
    }
    // kIsRate divides the total by the measured time: 1000 iterations in 0.001 s give 256,000
    // vertices / 0.001 s = 256 million per second.
    state.counters["vertices_per_second"] =
        benchmark::Counter(double(kVertices) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void LightVertices(benchmark::State& state, int lights) {
    Prepare();
    // Lights are global and survive the previous run, so the list is emptied from its head first;
    // otherwise the light/2 run would still carry the light of light/1.
    while (g_LightList)
        dod_RemoveLight(g_LightList);
    for (int i = 0; i < lights; ++i)
        dod_AddDirectionalLight(std::cos(float(i)), std::sin(float(i)), 0.5f, 0xFF406080u, 0);
    // Has to follow the last added light and precede the lighting calls, and stays outside the
    // timed loop.
    PrepareVertexLights();
    for (auto _ : state) {
        // Puts the base colour back so that no pass starts from the lit result of the one before.
        // Its cost is part of the measured time.
        SetConstantVertexColour(g_out, 0xFFC0C0C0u, kVertices);
        const uint8_t* cursor = reinterpret_cast<const uint8_t*>(g_normals.data());
        LightFloatNormals(g_out, cursor, 12, kVertices);
        benchmark::DoNotOptimize(g_out[kVertices - 1]);
    }
    state.counters["vertices_per_second"] =
        benchmark::Counter(double(kVertices) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Appends one block: its kind, the payload size in bytes, then the payload. The size leaves out
// the padding. An empty list still writes the 8-byte header, with size 0.
template <typename T> void Block(std::vector<uint8_t>& out, uint32_t kind, const std::vector<T>& values) {
    const uint32_t head[2] = {kind, uint32_t(values.size() * sizeof(T))};
    const auto* h = reinterpret_cast<const uint8_t*>(head);
    const auto* v = reinterpret_cast<const uint8_t*>(values.data());
    out.insert(out.end(), h, h + 8);
    out.insert(out.end(), v, v + head[1]);
    // Pads to a multiple of 4 so the next header is aligned. The 1350 index bytes end 2 bytes past
    // a multiple of 4 and get 2 zeros.
    while (out.size() % 4)
        out.push_back(0);
}

// A 16 x 16 grid of vertices facing the camera: 450 triangles in two groups, float normals,
// colours and texture coordinates, written to a file and loaded as the game would.
QuorlMesh* LoadGridMesh() {
    std::vector<float> positions, normals, uv;
    std::vector<uint32_t> colours;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            positions.insert(positions.end(), {float(x) - 7.5f, float(y) - 7.5f, 0.1f * float((x * y) % 3)});
            normals.insert(normals.end(), {0.0f, 0.6f, -0.8f});
            uv.insert(uv.end(), {float(x) / 15.0f, float(y) / 15.0f});
            // x and y reach 15, so each channel reaches at most 240 and cannot spill into its
            // neighbour.
            colours.push_back(0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16));
        }
    std::vector<uint8_t> indices;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            // The corners of one cell. The last cell has a = 14 * 16 + 14 = 238 and c = 255, which
            // just fits a byte.
            const uint8_t a = uint8_t(y * 16 + x), b = uint8_t(a + 1), c = uint8_t(a + 17),
                          d = uint8_t(a + 16);
            indices.insert(indices.end(), {a, b, c, a, c, d});
        }
    std::vector<uint8_t> image(4, 0);
    Block(image, kMeshPositions, positions);
    Block(image, kMeshNormals, normals);
    Block(image, kMeshColours, colours);
    Block(image, kMeshTexCoords, uv);
    Block(image, kMeshIndices, indices);
    // 15 * 15 cells of two triangles make 450, split as 225 + 225; each half fits a byte, while
    // 450 would not.
    Block<uint8_t>(image, kMeshGroups, {0, 225, 1, 225});
    Block<uint32_t>(image, kMeshTextures, {11, 12});
    // The lowest corner followed by the extent: x and y run from -7.5 to 7.5, and z from 0 to 0.1
    // * 2 = 0.2.
    Block<float>(image, kMeshBox, {-7.5f, -7.5f, 0.0f, 15.0f, 15.0f, 0.2f});
    Block<uint8_t>(image, kMeshDraw, {});
    const uint32_t end = kMeshEndMarker;
    image.insert(image.end(), reinterpret_cast<const uint8_t*>(&end),
                 reinterpret_cast<const uint8_t*>(&end) + 4);
    const char* path = "/tmp/kv-bench-grid.qm";
    // The stream is a temporary that closes at the end of this statement, so the file is written
    // out before it is loaded below.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    return dod_LoadQuorlMesh(path);
}

void DrawMesh(benchmark::State& state) {
    Prepare();
    // Static so that repeated calls share one device, while the creation and release around it are
    // paired within each call.
    static DiscardingDevice device({-4096.0f, 4096.0f, -4096.0f, 4096.0f});
    CreateDirect3DDevice(&device);
    while (g_LightList)
        dod_RemoveLight(g_LightList);
    dod_AddDirectionalLight(0, 0, 1, 0xFF406080u, 0);
    dod_AddDirectionalLight(1, -1, 0, 0xFF202020u, 0);
    dod_EnableFog(1);
    dod_SetFogLinear(10.0f, 90.0f);
    QuorlMesh* mesh = LoadGridMesh();
    for (auto _ : state)
        dod_DrawQuorlMesh(mesh, nullptr);
    // Sends on what is still batched while the mesh and the device exist. It runs after the timed
    // loop, so it adds nothing to the measured time.
    FlushPrimitiveBatch();
    state.counters["meshes_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    dod_FreeQuorlMesh(mesh);
    ReleaseDirect3DDevice();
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
    // Returns 0 for a benchmark that did not run, for instance when a filter on the command line
    // left it out; the ratios below then print 0 instead of dividing by zero.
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
    // The mesh benchmark reports another counter and needs its own reporter. Clearing the list
    // first keeps the second run from repeating the projection and lighting benchmarks.
    benchmark::ClearRegisteredBenchmarks();
    benchmark::RegisterBenchmark("mesh/256 vertices", DrawMesh);
    RateReporter meshReporter("meshes_per_second");
    benchmark::RunSpecifiedBenchmarks(&meshReporter);
    for (const auto& [name, rate] : meshReporter.rate)
        std::printf("\n%s, direct path: %.0f meshes/s (%.1f 10^6 vertices/s)\n", name.c_str(), rate,
                    rate * 256.0 / 1e6);
    benchmark::Shutdown();
    return 0;
}
