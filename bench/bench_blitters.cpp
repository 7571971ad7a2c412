// Blitters on a 1280 x 1024 32-bit picture against memcpy of the same bytes and against
// SDL_BlitSurface / SDL_FillRect doing the same operation, in one process.
// Every case reports destination bytes per second; the summary at the end prints the ratios.
#include "RateReporter.h"
#include "pixmoor/device2d/blit/Blitters.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1280, kH = 1024;
// Pitches are in bytes: 1280 * 4 = 5120 a row, so kBytes is 5120 * 1024 = 5,242,880.
constexpr uint32_t kPitch = kW * 4;
constexpr size_t kBytes = size_t(kPitch) * kH;
// The source pattern, the colorKey of BlitParams and SDL's colour key all take this one value, so
// both sides skip the same pixels.
constexpr uint32_t kKey = 0x00FF00FF;

// Pixel blocks 32-byte aligned, as the library allocates them.
struct Block {
    // aligned_alloc wants a size that is a multiple of the alignment: 5,242,880 / 64 = 81,920
    // exactly. The Block owns the memory and frees it, so it must not be copied, or two
    // destructors would free one pointer.
    uint32_t* p = static_cast<uint32_t*>(std::aligned_alloc(64, kBytes));
    ~Block() { std::free(p); }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(p); }
};

struct Frames {
    Block src, dst;
    Frames() {
        // A fixed seed gives the same picture in every run, which keeps results comparable.
        uint32_t s = 12345;
        for (size_t i = 0; i < size_t(kW) * kH; ++i) {
            s = s * 1664525u + 1013904223u;
            // Folds the high bits into the low ones, because the low bits of a generator of this
            // kind repeat after short periods.
            uint32_t v = s ^ (s >> 15);
            // One pixel in four is the key colour (alpha 0), the rest carry mixed alpha.
            src.p[i] = (i % 4 == 1) ? kKey : v;
            // Gives the destination other values than the source and touches its pages before
            // anything is timed.
            dst.p[i] = v * 2654435761u;
        }
    }
};

// Built at the first call and shared by all cases. The destination is not reset in between, so
// each case starts on the pixels the last one left; the source is only read.
Frames& TheFrames() {
    static Frames f;
    return f;
}

BlitParams FullFrame(uint32_t color) {
    Frames& f = TheFrames();
    BlitParams p;
    p.srcPixels = f.src.bytes();
    p.srcPitch = kPitch;
    // Right and bottom are inclusive, 1279 and 1023, while the widths and heights below are
    // counts.
    p.srcRight = kW - 1;
    p.srcBottom = kH - 1;
    p.dstPixels = f.dst.bytes();
    p.dstPitch = kPitch;
    p.dstSurfaceWidth = kW;
    p.dstSurfaceHeight = kH;
    p.srcWidth = p.dstWidth = kW;
    p.srcHeight = p.dstHeight = kH;
    p.colorKey = kKey;
    p.constantColor = color;
    return p;
}

// Picks the blitters for the calls that follow: a word of 0 offers no processor features and gives
// the plain bank. The choice outlasts the case, so Ours and OursFill each make it before their
// loop.
void UseBank(bool accelerated) {
    uint32_t word = accelerated ? (kBlitCpuMMX | kBlitCpuFXSR | kBlitCpuSSE) : 0;
    InitBlitterBanks(word);
}

// ---- ours ----

void Ours(benchmark::State& state, BlitMode mode, uint32_t color, bool accelerated) {
    UseBank(accelerated);
    const BlitParams p = FullFrame(color);
    for (auto _ : state) {
        BlitPlainRect(p, mode);
        // Makes the compiler assume the written pixels are read, so it cannot drop or merge the
        // stores of an iteration.
        benchmark::ClobberMemory();
    }
    // Counts the full frame even where the keyed mode leaves a quarter of the pixels alone. The
    // library publishes this as the counter bytes_per_second, which main's reporter collects.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void OursFill(benchmark::State& state, bool accelerated) {
    UseBank(accelerated);
    RectFillParams p;
    p.dstPixels = TheFrames().dst.bytes();
    p.dstPitch = kPitch;
    p.dstSurfaceWidth = kW;
    p.dstSurfaceHeight = kH;
    p.width = kW;
    p.height = kH;
    // The same colour as SdlFill writes.
    p.constantColor = 0xFF336699;
    for (auto _ : state) {
        FillRectInClip(p);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

// ---- memcpy of the same bytes ----

void Memcpy(benchmark::State& state) {
    Frames& f = TheFrames();
    for (auto _ : state) {
        std::memcpy(f.dst.p, f.src.p, kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

// ---- SDL2 ----

enum SdlOp { kSdlCopy, kSdlKey, kSdlBlend, kSdlTint };

void Sdl(benchmark::State& state, SdlOp op) {
    Frames& f = TheFrames();
    // Both surfaces wrap the shared pixels without copying them, and SDL_FreeSurface leaves such
    // pixels alone, so Frames stays their owner.
    SDL_Surface* src =
        SDL_CreateRGBSurfaceWithFormatFrom(f.src.p, kW, kH, 32, kPitch, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* dst =
        SDL_CreateRGBSurfaceWithFormatFrom(f.dst.p, kW, kH, 32, kPitch, SDL_PIXELFORMAT_ARGB8888);
    // SDL turns blending on by default for a format with alpha, so the copy, key and tint cases
    // must switch it off to measure what they name.
    SDL_SetSurfaceBlendMode(src, op == kSdlBlend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    if (op == kSdlKey)
        SDL_SetColorKey(src, SDL_TRUE, kKey);
    if (op == kSdlTint)
        SDL_SetSurfaceColorMod(src, 0x40, 0x80, 0xC0);
    SDL_Rect r{0, 0, kW, kH};
    for (auto _ : state) {
        // SDL_BlitSurface writes the clipped rectangle back into its destination argument, so
        // every iteration hands it a fresh copy.
        SDL_Rect d = r;
        SDL_BlitSurface(src, &r, dst, &d);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void SdlFill(benchmark::State& state) {
    SDL_Surface* dst =
        SDL_CreateRGBSurfaceWithFormatFrom(TheFrames().dst.p, kW, kH, 32, kPitch, SDL_PIXELFORMAT_ARGB8888);
    for (auto _ : state) {
        // A null rectangle fills the whole surface.
        SDL_FillRect(dst, nullptr, 0xFF336699);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(dst);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

// Case name -> (ours, memcpy, SDL, ours plain) benchmark names for the summary.
struct Case {
    std::string ours, plain, sdl;
};
// Each row gives the names in member order: ours, plain, SDL. They must match those in Register
// letter for letter, since a name the reporter does not know prints as 0.
const std::vector<std::pair<std::string, Case>> kCases = {
    {"copy (mode 0)", {"copy/ours", "copy/ours_plain", "copy/sdl"}},
    {"keyed (mode 1)", {"keyed/ours", "keyed/ours_plain", "keyed/sdl"}},
    {"blended (mode 4)", {"blended/ours", "blended/ours_plain", "blended/sdl"}},
    {"tinted (mode 3)", {"tinted/ours", "tinted/ours_plain", "tinted/sdl"}},
    {"filled rectangle", {"fill/ours", "fill/ours_plain", "fill/sdl"}},
};

// The arguments after the function are passed on to it behind the state: mode, colour and bank for
// Ours, the operation for Sdl.
void Register() {
    // Blend 1 alpha texture under white: mode 4; tinted opaque colour: mode 3.
    benchmark::RegisterBenchmark("copy/ours", Ours, kBlitCopy, 0xFFFFFFFFu, true);
    benchmark::RegisterBenchmark("copy/ours_plain", Ours, kBlitCopy, 0xFFFFFFFFu, false);
    benchmark::RegisterBenchmark("copy/sdl", Sdl, kSdlCopy);
    benchmark::RegisterBenchmark("keyed/ours", Ours, kBlitKeyed, 0xFFFFFFFFu, true);
    benchmark::RegisterBenchmark("keyed/ours_plain", Ours, kBlitKeyed, 0xFFFFFFFFu, false);
    benchmark::RegisterBenchmark("keyed/sdl", Sdl, kSdlKey);
    benchmark::RegisterBenchmark("blended/ours", Ours, kBlitAlphaBlend, 0xFFFFFFFFu, true);
    benchmark::RegisterBenchmark("blended/ours_plain", Ours, kBlitAlphaBlend, 0xFFFFFFFFu, false);
    benchmark::RegisterBenchmark("blended/sdl", Sdl, kSdlBlend);
    benchmark::RegisterBenchmark("tinted/ours", Ours, kBlitTint, 0xFFC08040u, true);
    benchmark::RegisterBenchmark("tinted/ours_plain", Ours, kBlitTint, 0xFFC08040u, false);
    benchmark::RegisterBenchmark("tinted/sdl", Sdl, kSdlTint);
    benchmark::RegisterBenchmark("fill/ours", OursFill, true);
    benchmark::RegisterBenchmark("fill/ours_plain", OursFill, false);
    benchmark::RegisterBenchmark("fill/sdl", SdlFill);
    benchmark::RegisterBenchmark("memcpy", Memcpy);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Register();
    RateReporter reporter("bytes_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Looks a rate up without adding an entry; a case left out by the command line's filter gives
    // 0.0.
    auto get = [&](const std::string& n) {
        auto it = reporter.rate.find(n);
        return it == reporter.rate.end() ? 0.0 : it->second;
    };
    const double mem = get("memcpy");
    std::printf("\n1280x1024 32-bit, destination bytes in 10^9/s (accelerated bank%s)\n",
                BlittersUseAvx2() ? ", 256-bit where available" : "");
    std::printf("%-18s %8s %8s %8s %8s %10s %10s\n", "case", "ours", "plain", "SDL2", "memcpy", "ours/mem",
                "ours/SDL2");
    for (const auto& [name, c] : kCases) {
        const double o = get(c.ours), p = get(c.plain), s = get(c.sdl);
        // The rates are scaled to 10^9 bytes for print, the ratios use the raw values, and a
        // missing peer prints 0 instead of dividing by zero.
        std::printf("%-18s %8.2f %8.2f %8.2f %8.2f %10.2f %10.2f\n", name.c_str(), o / 1e9, p / 1e9, s / 1e9,
                    mem / 1e9, mem > 0 ? o / mem : 0.0, s > 0 ? o / s : 0.0);
    }
    benchmark::Shutdown();
    return 0;
}
