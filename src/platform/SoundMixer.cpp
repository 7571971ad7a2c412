/*
 * Mixes playing voices into one device buffer, in passes of at most kMixChunk samples. MixVoices
 * picks one of four compiled forms by sample width and channel count. MixFormat clears a block of
 * 32-bit sums, lets AddVoice add each playing voice, and only then clips and writes the block, so
 * voices may exceed the sample range on the way and still cancel out. Position, filter state and
 * the playing flag live in the voice and carry over from pass to pass and call to call. No lock is
 * taken, so the caller must keep the voices unchanged during a call.
 */
#include "platform/SoundMixer.h"

#include <algorithm>
#include <cmath>

namespace kvplat {
namespace {

// Samples summed per pass; the sums live on the stack of the audio thread. A multiple of
// both channel counts, so each pass starts on a frame.
constexpr uint32_t kMixChunk = 1024;
// The product of full volume, full master and full pan gain: a voice at 127, 127 and 64 comes
// through unchanged.
constexpr int64_t kGainScale = int64_t(127) * 127 * 64;

// Gives both formats a signed value around zero, so they can be summed: the 8-bit byte 0x80
// becomes 0, the 16-bit bytes FF FF become -1.
inline int32_t ReadSample(const uint8_t* p, int32_t bits) {
    if (bits == 8)
        return int32_t(p[0]) - 128;
    return int32_t(int16_t(uint16_t(p[0] | (p[1] << 8))));
}

inline void WriteSample(uint8_t* p, int32_t bits, int32_t value) {
    if (bits == 8) {
        p[0] = uint8_t(std::clamp(value, -128, 127) + 128);
        return;
    }
    const uint16_t v = uint16_t(int16_t(std::clamp(value, -32768, 32767)));
    p[0] = uint8_t(v & 0xFF);
    p[1] = uint8_t(v >> 8);
}

// The one-pole filter's coefficient for the cut-off at this rate.
float LowPassAlpha(int32_t rate) {
    // At 22050 Hz w is about 0.114 and the coefficient about 0.108; the max keeps a zero rate from
    // dividing by zero.
    const double w = 2.0 * 3.14159265358979323846 * double(kLowPassCutoffHz) / double(std::max(rate, 1));
    return float(1.0 - std::exp(-w));
}

// Adds `count` samples of the voice from its position into sums; no wrap inside.
template <int32_t Bits, int32_t Channels, bool Filtered>
void AddRun(SoundVoice& voice, const int64_t* gains, float alpha, int32_t* sums, uint32_t count) {
    constexpr uint32_t sampleBytes = uint32_t(Bits / 8);
    const uint8_t* src = voice.pcm.data() + voice.position;
    for (uint32_t i = 0; i < count; i += uint32_t(Channels)) {
        for (int32_t c = 0; c < Channels; ++c) {
            int32_t x = ReadSample(src + (i + uint32_t(c)) * sampleBytes, Bits);
            if constexpr (Filtered) {
                float& y = voice.filterState[c];
                y += alpha * (float(x) - y);
                x = int32_t(y);
            }
            // The product is taken in 64 bits, since a loud 16-bit sample times the full gains is
            // far beyond 32.
            sums[i + uint32_t(c)] += int32_t(int64_t(x) * gains[c] / kGainScale);
        }
    }
}

template <int32_t Bits, int32_t Channels>
void AddVoice(SoundVoice& voice, int32_t master, float alpha, int32_t* sums, uint32_t count) {
    constexpr uint32_t sampleBytes = uint32_t(Bits / 8);
    int64_t gains[2];
    for (int32_t c = 0; c < Channels; ++c)
        gains[c] = int64_t(voice.volume) * master * (Channels == 2 ? PanGain(voice.pan, c) : 64);
    // Starting the filter at the first sample instead of 0 avoids a swell from silence. Looping
    // does not prime it again, so the filter runs on across the seam.
    if (voice.lowPass && !voice.filterPrimed && voice.position + sampleBytes * Channels <= voice.pcm.size()) {
        for (int32_t c = 0; c < Channels; ++c)
            voice.filterState[c] =
                float(ReadSample(voice.pcm.data() + voice.position + c * sampleBytes, Bits));
        voice.filterPrimed = true;
    }
    uint32_t done = 0;
    while (done < count && voice.playing) {
        const uint32_t size = uint32_t(voice.pcm.size());
        // The min keeps the unsigned difference from wrapping if the position lies beyond the end.
        const uint32_t left = size - std::min(voice.position, size);
        const uint32_t take = std::min(count - done, left / sampleBytes);
        if (voice.lowPass)
            AddRun<Bits, Channels, true>(voice, gains, alpha, sums + done, take);
        else
            AddRun<Bits, Channels, false>(voice, gains, alpha, sums + done, take);
        voice.position += take * sampleBytes;
        done += take;
        if (voice.position + sampleBytes > size) {
            // A loop shorter than one frame stops instead; with empty PCM, take would stay 0 and
            // this loop would never end.
            if (voice.loop && size >= sampleBytes * Channels)
                voice.position = 0;
            else
                voice.playing = false;
        }
    }
}

template <int32_t Bits, int32_t Channels>
void MixFormat(SoundVoice* const* voices, uint32_t voiceCount, int32_t master, float alpha, uint8_t* out,
               uint32_t totalSamples) {
    constexpr uint32_t sampleBytes = uint32_t(Bits / 8);
    int32_t sums[kMixChunk];
    for (uint32_t done = 0; done < totalSamples;) {
        const uint32_t count = std::min(kMixChunk, totalSamples - done);
        std::fill(sums, sums + count, 0);
        for (uint32_t v = 0; v < voiceCount; ++v)
            if (voices[v]->playing)
                AddVoice<Bits, Channels>(*voices[v], master, alpha, sums, count);
        uint8_t* dst = out + size_t(done) * sampleBytes;
        for (uint32_t i = 0; i < count; ++i)
            WriteSample(dst + i * sampleBytes, Bits, sums[i]);
        done += count;
    }
}

}  // namespace

int32_t PanGain(int32_t pan, int32_t channel) {
    const int32_t p = std::clamp(pan, 0, 127);
    // 63 steps lead from the centre to the far right: pan 64 gives 64, pan 96 gives 31, pan 127
    // gives 0.
    if (channel == 0)
        return std::min(64, (127 - p) * 64 / 63);
    return std::min(64, p);
}

void MixVoices(const SoundFormat& format, SoundVoice* const* voices, uint32_t voiceCount, int32_t master,
               uint8_t* out, uint32_t bytes) {
    const uint32_t sampleBytes = uint32_t(format.bits / 8);
    const uint32_t frameBytes = format.FrameBytes();
    if (frameBytes == 0)
        return;
    // Rounds down to whole frames: 1026 bytes of 16-bit stereo make 256 frames, so 512 samples.
    const uint32_t totalSamples = bytes / frameBytes * uint32_t(format.channels);
    const float alpha = LowPassAlpha(format.rate);
    if (format.bits == 8 && format.channels == 1)
        MixFormat<8, 1>(voices, voiceCount, master, alpha, out, totalSamples);
    else if (format.bits == 8)
        MixFormat<8, 2>(voices, voiceCount, master, alpha, out, totalSamples);
    else if (format.channels == 1)
        MixFormat<16, 1>(voices, voiceCount, master, alpha, out, totalSamples);
    else
        MixFormat<16, 2>(voices, voiceCount, master, alpha, out, totalSamples);
    // A part frame at the end (never asked for by the devices) sounds as silence.
    std::fill(out + size_t(totalSamples) * sampleBytes, out + bytes, uint8_t(format.bits == 8 ? 0x80 : 0x00));
}

}  // namespace kvplat
