#include "platform/SoundMixer.h"

#include <algorithm>

namespace kvplat {
namespace {

// Samples summed per pass; the sums live on the stack of the audio thread.
constexpr uint32_t kMixChunk = 1024;

int32_t ReadSample(const uint8_t* p, int32_t bits) {
    if (bits == 8)
        return int32_t(p[0]) - 128;
    return int32_t(int16_t(uint16_t(p[0] | (p[1] << 8))));
}

void WriteSample(uint8_t* p, int32_t bits, int32_t value) {
    if (bits == 8) {
        p[0] = uint8_t(std::clamp(value, -128, 127) + 128);
        return;
    }
    const uint16_t v = uint16_t(int16_t(std::clamp(value, -32768, 32767)));
    p[0] = uint8_t(v & 0xFF);
    p[1] = uint8_t(v >> 8);
}

}  // namespace

void MixVoices(const SoundFormat& format, SoundVoice* const* voices, uint32_t voiceCount, int32_t master,
               uint8_t* out, uint32_t bytes) {
    const uint32_t sampleBytes = uint32_t(format.bits / 8);
    const uint32_t frameBytes = format.FrameBytes();
    if (frameBytes == 0)
        return;
    const int32_t gainScale = 127 * 127;
    const uint32_t totalSamples = bytes / frameBytes * uint32_t(format.channels);
    int32_t sums[kMixChunk];
    for (uint32_t done = 0; done < totalSamples;) {
        const uint32_t count = std::min(kMixChunk, totalSamples - done);
        std::fill(sums, sums + count, 0);
        for (uint32_t v = 0; v < voiceCount; ++v) {
            SoundVoice& voice = *voices[v];
            if (!voice.playing)
                continue;
            const uint32_t left =
                uint32_t(voice.pcm.size()) - std::min<uint32_t>(voice.position, voice.pcm.size());
            const uint32_t take = std::min(count, left / sampleBytes);
            const int32_t gain = voice.volume * master;
            const uint8_t* src = voice.pcm.data() + voice.position;
            for (uint32_t i = 0; i < take; ++i)
                sums[i] += ReadSample(src + i * sampleBytes, format.bits) * gain / gainScale;
            voice.position += take * sampleBytes;
            if (voice.position + sampleBytes > voice.pcm.size())
                voice.playing = false;
        }
        uint8_t* dst = out + size_t(done) * sampleBytes;
        for (uint32_t i = 0; i < count; ++i)
            WriteSample(dst + i * sampleBytes, format.bits, sums[i]);
        done += count;
    }
    // A part frame at the end (never asked for by the devices) sounds as silence.
    std::fill(out + size_t(totalSamples) * sampleBytes, out + bytes, uint8_t(format.bits == 8 ? 0x80 : 0x00));
}

}  // namespace kvplat
