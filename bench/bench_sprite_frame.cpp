// A town-view frame of sprites on a 1024 x 768 32-bit picture: a layer of colour-keyed
// sprites, a layer of sprites with soft alpha edges and a layer of keyed sprites under a
// tint, drawn by our banks and by SDL_BlitSurface in its usual set-ups, in one process.
// The floor is memcpy of the bytes the sprites cover (each row's non-transparent pixels
// as one block). The summary prints ms per frame and the ratios to SDL's RLE path and to
// the floor.
#include "pixmoor/device2d/blit/Blitters.h"
#include "pixmoor/device2d/blit/KeyRuns.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1024, kH = 768;
constexpr uint32_t kPitch = kW * 4;
constexpr uint32_t kKey = 0x00FF00FF;  // the key pixel: key colour, alpha 0
constexpr int kKeyedCount = 156, kBlendedCount = 40, kTintedCount = 40;
constexpr uint32_t kTint = 0xFFC08040u;

struct Rng {
    uint32_t s;
    uint32_t Next() {
        s = s * 1664525u + 1013904223u;
        return s ^ (s >> 15);
    }
    int Range(int lo, int hi) { return lo + int(Next() % uint32_t(hi - lo + 1)); }
};

// One sprite: its pixels, where it goes, its key spans and each row's covered pixel count.
struct Sprite {
    int w = 0, h = 0, x = 0, y = 0;
    std::vector<uint32_t> px;
    KeyRunList runs;
    std::vector<int> covered;  // per row
    SDL_Surface* sdl[3] = {};  // default, without blending, RLE
};

// A figure of about 60% of its rectangle: a rounded outline with ragged edges and a gap in
// its middle rows. Keyed sprites have opaque pixels and key pixels; soft ones get alpha
// ramps at their edges and alpha 0 outside.
Sprite MakeSprite(Rng& rng, bool soft) {
    Sprite s;
    s.w = rng.Range(64, 128);
    s.h = rng.Range(32, 96);
    s.x = rng.Range(-s.w / 3, kW - 2 * s.w / 3);
    s.y = rng.Range(-s.h / 3, kH - 2 * s.h / 3);
    s.px.assign(size_t(s.w) * s.h, kKey);
    s.covered.assign(size_t(s.h), 0);
    for (int y = 0; y < s.h; ++y) {
        const double f = 0.3 + 0.5 * std::sin(3.14159265 * (y + 0.5) / s.h);
        const int half = int(f * s.w / 2), mid = s.w / 2;
        const int l = std::max(0, mid - half + rng.Range(-2, 2)),
                  r = std::min(s.w, mid + half + rng.Range(-2, 2));
        const bool gap = y > s.h / 3 && y < 2 * s.h / 3;
        for (int x = l; x < r; ++x) {
            if (gap && std::abs(x - mid) < s.w / 20)
                continue;
            uint32_t a = 0xFF;
            if (soft) {
                const int edge = std::min(x - l, r - 1 - x);
                a = edge < 4 ? uint32_t(64 + 48 * edge) : 0xFF;
            }
            s.px[size_t(y) * s.w + x] = (a << 24) | (rng.Next() & 0xFFFFFF);
            ++s.covered[size_t(y)];
        }
    }
    BuildKeyRunList(s.runs, reinterpret_cast<const uint8_t*>(s.px.data()), nullptr, uint32_t(s.w) * 4, s.w,
                    s.h, kKey, size_t(1) << 20);
    return s;
}

enum Layer { kKeyedLayer, kBlendedLayer, kTintedLayer, kWholeFrame };
const char* const kLayerNames[] = {"keyed", "blended", "tinted", "frame"};

struct Scene {
    std::vector<Sprite> layer[3];
    uint32_t* frame = static_cast<uint32_t*>(std::aligned_alloc(64, size_t(kPitch) * kH));
    SDL_Surface* sdlFrame = nullptr;

    Scene() {
        Rng rng{20261217};
        for (int i = 0; i < kKeyedCount; ++i)
            layer[kKeyedLayer].push_back(MakeSprite(rng, false));
        for (int i = 0; i < kBlendedCount; ++i)
            layer[kBlendedLayer].push_back(MakeSprite(rng, true));
        for (int i = 0; i < kTintedCount; ++i)
            layer[kTintedLayer].push_back(MakeSprite(rng, false));
        for (size_t i = 0; i < size_t(kW) * kH; ++i)
            frame[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        sdlFrame = SDL_CreateRGBSurfaceWithFormatFrom(frame, kW, kH, 32, kPitch, SDL_PIXELFORMAT_ARGB8888);
        for (int l = 0; l < 3; ++l)
            for (Sprite& s : layer[l])
                MakeSdlSurfaces(s, Layer(l));
    }
    ~Scene() {
        for (auto& sprites : layer)
            for (Sprite& s : sprites)
                for (SDL_Surface* surface : s.sdl)
                    SDL_FreeSurface(surface);
        SDL_FreeSurface(sdlFrame);
        std::free(frame);
    }

    // The three ways a porter would set the sprite up in SDL: as loaded (blending on,
    // colour key for keyed sprites), keyed without blending, and RLE-accelerated.
    static void MakeSdlSurfaces(Sprite& s, Layer l) {
        for (int k = 0; k < 3; ++k) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(s.px.data(), s.w, s.h, 32, s.w * 4,
                                                                      SDL_PIXELFORMAT_ARGB8888);
            const bool keyed = l != kBlendedLayer;
            if (keyed)
                SDL_SetColorKey(surface, SDL_TRUE, kKey);
            SDL_SetSurfaceBlendMode(surface, k == 0 || !keyed ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            if (l == kTintedLayer)
                SDL_SetSurfaceColorMod(surface, (kTint >> 16) & 0xFF, (kTint >> 8) & 0xFF, kTint & 0xFF);
            if (k == 2)
                SDL_SetSurfaceRLE(surface, 1);
            s.sdl[k] = surface;
        }
    }
};

Scene& TheScene() {
    static Scene scene;
    return scene;
}

bool LayerIn(Layer which, int l) { return which == kWholeFrame || which == l; }

// ---- ours ----

enum OurBank { kPlainBank, kAccelBank, kAccelNoSpans };
const char* const kOurNames[] = {"ours_plain", "ours", "ours_no_spans"};

// Keyed sprites draw as a keyed texture under white (mode 1) or a tint (mode 2); soft
// ones as an alpha texture (mode 4).
void DrawOurs(Layer which, bool spans) {
    Scene& sc = TheScene();
    for (int l = 0; l < 3; ++l) {
        if (!LayerIn(which, l))
            continue;
        const int mode = l == kKeyedLayer     ? kBlitKeyed
                         : l == kBlendedLayer ? kBlitAlphaBlend
                                              : kBlitTintBlend;
        for (const Sprite& s : sc.layer[l]) {
            BlitParams p;
            p.srcPixels = reinterpret_cast<const uint8_t*>(s.px.data());
            p.srcPitch = uint32_t(s.w) * 4;
            p.srcRight = s.w - 1;
            p.srcBottom = s.h - 1;
            p.dstPixels = reinterpret_cast<uint8_t*>(sc.frame);
            p.dstPitch = kPitch;
            p.dstSurfaceWidth = kW;
            p.dstSurfaceHeight = kH;
            p.srcWidth = p.dstWidth = s.w;
            p.srcHeight = p.dstHeight = s.h;
            p.dstX = s.x;
            p.dstY = s.y;
            p.colorKey = kKey;
            p.constantColor = l == kTintedLayer ? kTint : 0xFFFFFFFFu;
            p.keyRuns = spans && l != kBlendedLayer ? &s.runs : nullptr;
            BlitPlainRect(p, mode);
        }
    }
}

void Ours(benchmark::State& state, Layer which, OurBank bank) {
    uint32_t word = bank == kPlainBank ? 0 : (kBlitCpuMMX | kBlitCpuFXSR | kBlitCpuSSE);
    InitBlitterBanks(word);
    for (auto _ : state) {
        DrawOurs(which, bank != kAccelNoSpans);
        benchmark::ClobberMemory();
    }
}

// ---- SDL2 ----

const char* const kSdlNames[] = {"sdl_default", "sdl_keyed_noblend", "sdl_rle"};

void Sdl(benchmark::State& state, Layer which, int setup) {
    Scene& sc = TheScene();
    for (auto _ : state) {
        for (int l = 0; l < 3; ++l) {
            if (!LayerIn(which, l))
                continue;
            for (Sprite& s : sc.layer[l]) {
                SDL_Rect d{s.x, s.y, s.w, s.h};
                SDL_BlitSurface(s.sdl[setup], nullptr, sc.sdlFrame, &d);
            }
        }
        benchmark::ClobberMemory();
    }
}

// ---- the floor: memcpy of the covered bytes, one block per sprite row ----

void Floor(benchmark::State& state, Layer which) {
    Scene& sc = TheScene();
    for (auto _ : state) {
        for (int l = 0; l < 3; ++l) {
            if (!LayerIn(which, l))
                continue;
            for (const Sprite& s : sc.layer[l]) {
                const int x0 = std::max(0, s.x), x1 = std::min(kW, s.x + s.w);
                if (x0 >= x1)
                    continue;
                for (int r = std::max(0, -s.y); r < s.h && s.y + r < kH; ++r) {
                    const int n = std::min(s.covered[size_t(r)], x1 - x0);
                    std::memcpy(sc.frame + size_t(s.y + r) * kW + x0,
                                s.px.data() + size_t(r) * s.w + (x0 - s.x), 4 * size_t(n));
                }
            }
        }
        benchmark::ClobberMemory();
    }
}

std::string Name(Layer l, const char* peer) { return std::string(kLayerNames[l]) + "/" + peer; }

void Register() {
    for (int li = 0; li < 4; ++li) {
        const Layer l = Layer(li);
        for (int b = 0; b < 3; ++b)
            benchmark::RegisterBenchmark(Name(l, kOurNames[b]).c_str(), Ours, l, OurBank(b))
                ->Unit(benchmark::kMillisecond);
        for (int k = 0; k < 3; ++k)
            benchmark::RegisterBenchmark(Name(l, kSdlNames[k]).c_str(), Sdl, l, k)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(Name(l, "memcpy").c_str(), Floor, l)->Unit(benchmark::kMillisecond);
    }
}

// Keeps each run's real time per iteration in ms; with repetitions the summary takes the
// median of each benchmark's runs (the library's own median when only aggregates are
// reported).
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> ms;
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.iterations <= 0)
                continue;
            const double t = r.real_accumulated_time * 1e3 / double(r.iterations);
            if (r.run_type == Run::RT_Iteration)
                ms[r.run_name.function_name].push_back(t);
            else if (r.aggregate_name == "median")
                medians[r.run_name.function_name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Median(const std::string& name) const {
        if (auto m = medians.find(name); m != medians.end())
            return m->second;
        auto it = ms.find(name);
        if (it == ms.end() || it->second.empty())
            return 0.0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TheScene();
    Register();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto get = [&](Layer l, const char* peer) { return reporter.Median(Name(l, peer)); };
    std::printf("\n1024x768 frame: %d keyed, %d soft-alpha, %d tinted keyed sprites (64x32..128x96); "
                "ms per frame%s\n",
                kKeyedCount, kBlendedCount, kTintedCount,
                BlittersUseAvx2() ? " (256-bit where available)" : "");
    std::printf("%-8s %8s %8s %8s %8s %8s %8s %8s %9s %9s\n", "layer", "ours", "plain", "nospans", "SDLdef",
                "SDLkey", "SDLrle", "memcpy", "ours/rle", "ours/mem");
    for (int li = 0; li < 4; ++li) {
        const Layer l = Layer(li);
        const double o = get(l, "ours"), rle = get(l, "sdl_rle"), mem = get(l, "memcpy");
        std::printf("%-8s %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f %9.2f %9.2f\n", kLayerNames[l], o,
                    get(l, "ours_plain"), get(l, "ours_no_spans"), get(l, "sdl_default"),
                    get(l, "sdl_keyed_noblend"), rle, mem, rle > 0 ? o / rle : 0.0, mem > 0 ? o / mem : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
