#pragma once
// The mixer behind the digital sound output: voices hold PCM already in the device's format
// and are added into the output buffer, each scaled by its volume, its pan and the master
// volume, optionally through a one-pole low-pass.
//
// Pan law: linear balance. Pan 64 is the centre and leaves both channels at full level; from
// there one channel falls linearly to silence at the far side (pan 0: right silent, pan 127:
// left silent) while the other stays at full level. So a centred voice sounds exactly as loud
// as an unpanned one. Mono output ignores the pan.
#include <cstdint>
#include <vector>

namespace kvplat {

struct SoundFormat {
    int32_t rate = 22050;
    int32_t bits = 16;  // 8: unsigned samples; 16: signed little-endian
    int32_t channels = 2;
    uint32_t FrameBytes() const { return uint32_t(bits / 8 * channels); }
};

constexpr int32_t kSoundPanCentre = 64;
// Cut-off of the low-pass filter in Hz.
constexpr float kLowPassCutoffHz = 400.0f;

// One voice's playing state. Its PCM is never changed while the voice plays.
struct SoundVoice {
    std::vector<uint8_t> pcm;  // whole frames in the device format
    uint32_t position = 0;     // bytes played
    int32_t volume = 127;
    int32_t pan = kSoundPanCentre;  // 0..127
    bool playing = false;
    // At its end the voice goes on from its start in the same pass, without a gap.
    bool loop = false;
    bool lowPass = false;
    // The filter's last output per channel; primed from the first sample it sees.
    bool filterPrimed = false;
    float filterState[2] = {0.0f, 0.0f};
};

// The gain of one output channel (0 left, 1 right) at a pan, out of 64.
int32_t PanGain(int32_t pan, int32_t channel);

// Fills `bytes` of output (whole frames) with the sum of the playing voices, each sample
// scaled by volume x master x pan gain / (127 x 127 x 64) and the sum clipped to the sample
// range. Voices advance by what they gave; a voice that reaches its end stops playing unless
// it loops.
void MixVoices(const SoundFormat& format, SoundVoice* const* voices, uint32_t voiceCount, int32_t master,
               uint8_t* out, uint32_t bytes);

}  // namespace kvplat
