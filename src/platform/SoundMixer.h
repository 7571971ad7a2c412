#pragma once
// The mixer behind the digital sound output: voices hold PCM already in the device's format
// and are added into the output buffer, each scaled by its volume and the master volume.
#include <cstdint>
#include <vector>

namespace kvplat {

struct SoundFormat {
    int32_t rate = 22050;
    int32_t bits = 16;  // 8: unsigned samples; 16: signed little-endian
    int32_t channels = 2;
    uint32_t FrameBytes() const { return uint32_t(bits / 8 * channels); }
};

// One voice's playing state. Its PCM is never changed while the voice plays.
struct SoundVoice {
    std::vector<uint8_t> pcm;  // whole frames in the device format
    uint32_t position = 0;     // bytes played
    int32_t volume = 127;
    bool playing = false;
};

// Fills `bytes` of output (whole frames) with the sum of the playing voices, each sample
// scaled by volume x master / (127 x 127) and the sum clipped to the sample range. Voices
// advance by what they gave; a voice that reaches its end stops playing.
void MixVoices(const SoundFormat& format, SoundVoice* const* voices, uint32_t voiceCount, int32_t master,
               uint8_t* out, uint32_t bytes);

}  // namespace kvplat
