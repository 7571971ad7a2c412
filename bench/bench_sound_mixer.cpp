// The sound layer's mixer making one second of 44,100 Hz 16-bit stereo output from twenty
// sample voices and four looping streams (one behind the low-pass filter), each with its own
// volume and pan.
//
// Peer: SDL_MixAudioFormat adding the same twenty-four buffers into one output, with a
// volume each (it has no pan and no filter). The summary prints the share of one core each
// takes for a second of audio and their ratio.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "RateReporter.h"
#include "platform/SoundMixer.h"

namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kVoices = 20;
constexpr int32_t kStreams = 4;
constexpr uint32_t kSecondBytes = uint32_t(kRate) * 4;

// One second of a tone with a little noise, 16-bit stereo.
std::vector<uint8_t> Tone(int32_t n) {
    std::mt19937 gen{uint32_t(n)};
    std::vector<uint8_t> pcm(kSecondBytes);
    const double hz = 110.0 * (1 + n % 12);
    for (uint32_t i = 0; i < pcm.size() / 2; ++i) {
        const double s =
            6000.0 * std::sin(2.0 * M_PI * hz * double(i / 2) / kRate) + double(gen() % 200) - 100.0;
        const uint16_t v = uint16_t(int16_t(s));
        pcm[2 * i] = uint8_t(v);
        pcm[2 * i + 1] = uint8_t(v >> 8);
    }
    return pcm;
}

struct Scene {
    std::vector<kvplat::SoundVoice> voices;
    std::vector<kvplat::SoundVoice*> pointers;
    std::vector<uint8_t> out = std::vector<uint8_t>(kSecondBytes);

    Scene() {
        for (int32_t n = 0; n < kVoices + kStreams; ++n) {
            kvplat::SoundVoice v;
            v.pcm = Tone(n);
            v.volume = 60 + n * 2;
            v.pan = (n * 37) % 128;
            v.loop = n >= kVoices;
            v.lowPass = n == kVoices;
            voices.push_back(std::move(v));
        }
        for (kvplat::SoundVoice& v : voices)
            pointers.push_back(&v);
    }
    void Rewind() {
        for (kvplat::SoundVoice& v : voices) {
            v.position = 0;
            v.playing = true;
        }
    }
};

// Percent of one core per second of audio: the time of each iteration (one second of audio)
// over one second, times 100.
void SetCoreShare(benchmark::State& state) {
    state.counters["core%"] = benchmark::Counter(double(state.iterations()) / 100.0,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Mixer(benchmark::State& state, Scene* scene) {
    const kvplat::SoundFormat format{kRate, 16, 2};
    for (auto _ : state) {
        scene->Rewind();
        kvplat::MixVoices(format, scene->pointers.data(), uint32_t(scene->pointers.size()), 127,
                          scene->out.data(), uint32_t(scene->out.size()));
        benchmark::DoNotOptimize(scene->out.data());
    }
    SetCoreShare(state);
}

void PeerSdlMix(benchmark::State& state, Scene* scene) {
    for (auto _ : state) {
        SDL_memset(scene->out.data(), 0, scene->out.size());
        for (const kvplat::SoundVoice& v : scene->voices)
            SDL_MixAudioFormat(scene->out.data(), v.pcm.data(), AUDIO_S16LSB, uint32_t(v.pcm.size()),
                               v.volume);
        benchmark::DoNotOptimize(scene->out.data());
    }
    SetCoreShare(state);
}

}  // namespace

int main(int argc, char** argv) {
    Scene scene;
    benchmark::RegisterBenchmark("BM_Mixer/20voices+4streams", Mixer, &scene)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Peer_SdlMixAudioFormat/24buffers", PeerSdlMix, &scene)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RateReporter reporter("core%");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.rate["BM_Mixer/20voices+4streams"];
    const double peer = reporter.rate["BM_Peer_SdlMixAudioFormat/24buffers"];
    std::printf(
        "\none second of 44,100 Hz stereo, share of one core: mixer %.3f%%, SDL_MixAudioFormat %.3f%%, "
        "time ratio mixer / SDL %.2f\n",
        ours, peer, peer > 0 ? ours / peer : 0.0);
    benchmark::Shutdown();
    return 0;
}
