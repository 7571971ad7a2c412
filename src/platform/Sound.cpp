#include "platform/Sound.h"

#include "platform/SoundMixer.h"
#include "platform/Time.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

namespace kvplat {

struct SndSample {
    SndDriver* driver = nullptr;
    SoundVoice voice;
};

struct SndDriver {
    SoundFormat format;
    SDL_AudioDeviceID device = 0;  // 0: the null device
    // Held by the audio callback while it mixes, and by every change to the voices.
    std::mutex lock;
    std::vector<std::unique_ptr<SndSample>> samples;
    int32_t master = kSndMaxVolume;
    // The null device's clock: milliseconds seen and frames consumed since it opened.
    uint32_t lastTick = 0;
    uint64_t elapsedMs = 0;
    uint64_t framesConsumed = 0;
    bool capture = false;
    std::vector<uint8_t> captured;
};

namespace {

// Frames the null device mixes per pass.
constexpr uint32_t kNullChunkFrames = 1024;
constexpr uint32_t kCaptureSeconds = 60;

uint32_t CollectVoices(SndDriver& driver, SoundVoice** voices) {
    uint32_t count = 0;
    for (const auto& sample : driver.samples)
        if (sample->voice.playing && count < uint32_t(kSndMaxSamples))
            voices[count++] = &sample->voice;
    return count;
}

void MixDriver(SndDriver& driver, uint8_t* out, uint32_t bytes) {
    SoundVoice* voices[kSndMaxSamples];
    const uint32_t count = CollectVoices(driver, voices);
    MixVoices(driver.format, voices, count, driver.master, out, bytes);
}

void AudioCallback(void* user, Uint8* stream, int length) {
    auto* driver = static_cast<SndDriver*>(user);
    std::lock_guard<std::mutex> guard(driver->lock);
    MixDriver(*driver, stream, uint32_t(length));
}

uint8_t SilenceByte(const SoundFormat& format) { return format.bits == 8 ? 0x80 : 0x00; }

void Capture(SndDriver& driver, const uint8_t* data, uint32_t bytes) {
    const size_t cap = size_t(driver.format.rate) * driver.format.FrameBytes() * kCaptureSeconds;
    const size_t room = cap - std::min(cap, driver.captured.size());
    driver.captured.insert(driver.captured.end(), data, data + std::min<size_t>(bytes, room));
}

// The null device consumes what the platform clock owes it since the last call: the voices
// advance (and finish) as a real device would have played them. Called with the lock held.
void PumpNullDevice(SndDriver& driver) {
    if (driver.device != 0)
        return;
    const uint32_t now = TimeGetTime();
    driver.elapsedMs += uint32_t(now - driver.lastTick);
    driver.lastTick = now;
    const uint64_t target = driver.elapsedMs * uint64_t(driver.format.rate) / 1000;
    uint64_t owed = target - driver.framesConsumed;
    driver.framesConsumed = target;

    const uint32_t frameBytes = driver.format.FrameBytes();
    uint8_t buffer[kNullChunkFrames * 4];
    SoundVoice* voices[kSndMaxSamples];
    while (owed > 0) {
        const uint32_t count = CollectVoices(driver, voices);
        const uint32_t frames = uint32_t(std::min<uint64_t>(owed, kNullChunkFrames));
        if (count == 0) {
            // Nothing plays: the rest is silence, kept only while capturing.
            if (!driver.capture)
                break;
            std::fill(buffer, buffer + frames * frameBytes, SilenceByte(driver.format));
        } else {
            MixVoices(driver.format, voices, count, driver.master, buffer, frames * frameBytes);
        }
        if (driver.capture)
            Capture(driver, buffer, frames * frameBytes);
        owed -= frames;
    }
}

bool ValidFormat(int32_t rate, int32_t bits, int32_t channels) {
    return rate >= 11025 && rate <= 48000 && (bits == 8 || bits == 16) && (channels == 1 || channels == 2);
}

SDL_AudioFormat SdlFormat(int32_t bits) { return bits == 8 ? AUDIO_U8 : AUDIO_S16LSB; }

// Opens a sound device in exactly the driver's format (SDL converts for the hardware).
void OpenDevice(SndDriver& driver) {
    if (IsHeadless() || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return;
    SDL_AudioSpec want{};
    want.freq = driver.format.rate;
    want.format = SdlFormat(driver.format.bits);
    want.channels = uint8_t(driver.format.channels);
    want.samples = 1024;
    want.callback = AudioCallback;
    want.userdata = &driver;
    SDL_AudioSpec have{};
    driver.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (driver.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(driver.device, 0);
}

// The WAV image decoded and converted to the format; empty when either step fails.
std::vector<uint8_t> DecodeWav(const void* image, uint32_t size, const SoundFormat& format) {
    std::vector<uint8_t> pcm;
    if (image == nullptr || size == 0 || size > uint32_t(INT_MAX))
        return pcm;
    SDL_RWops* rw = SDL_RWFromConstMem(image, int(size));
    if (rw == nullptr)
        return pcm;
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &length) == nullptr)
        return pcm;
    SDL_AudioCVT cvt{};
    const int built = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, SdlFormat(format.bits),
                                        uint8_t(format.channels), format.rate);
    const size_t room = size_t(length) * size_t(std::max(cvt.len_mult, 1));
    if (built >= 0 && room <= size_t(INT_MAX)) {
        pcm.assign(buffer, buffer + length);
        pcm.resize(room);
        size_t converted = length;
        if (built == 1) {
            cvt.buf = pcm.data();
            cvt.len = int(length);
            converted = SDL_ConvertAudio(&cvt) == 0 ? size_t(std::max(cvt.len_cvt, 0)) : 0;
        }
        pcm.resize(std::min(converted, room) / format.FrameBytes() * format.FrameBytes());
        pcm.shrink_to_fit();
    }
    SDL_FreeWAV(buffer);
    return pcm;
}

}  // namespace

SndDriver* SndOpenDigitalDriver(int32_t rate, int32_t bits, int32_t channels) {
    if (!ValidFormat(rate, bits, channels))
        return nullptr;
    auto driver = std::make_unique<SndDriver>();
    driver->format = SoundFormat{rate, bits, channels};
    driver->lastTick = TimeGetTime();
    OpenDevice(*driver);
    return driver.release();
}

void SndCloseDigitalDriver(SndDriver* driver) {
    if (driver == nullptr)
        return;
    // Closing waits for a running callback; afterwards nothing reads the voices.
    if (driver->device != 0) {
        SDL_CloseAudioDevice(driver->device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    delete driver;
}

bool SndIsNullDevice(const SndDriver* driver) { return driver == nullptr || driver->device == 0; }

void SndGetDigitalFormat(const SndDriver* driver, int32_t* rate, int32_t* bits, int32_t* channels) {
    const SoundFormat format = driver ? driver->format : SoundFormat{0, 0, 0};
    if (rate)
        *rate = format.rate;
    if (bits)
        *bits = format.bits;
    if (channels)
        *channels = format.channels;
}

void SndSetDigitalMasterVolume(SndDriver* driver, int32_t volume) {
    if (driver == nullptr)
        return;
    std::lock_guard<std::mutex> guard(driver->lock);
    PumpNullDevice(*driver);
    driver->master = std::clamp(volume, 0, kSndMaxVolume);
}

int32_t SndDigitalMasterVolume(const SndDriver* driver) { return driver ? driver->master : 0; }

SndSample* SndAllocateSampleHandle(SndDriver* driver) {
    if (driver == nullptr)
        return nullptr;
    auto sample = std::make_unique<SndSample>();
    sample->driver = driver;
    std::lock_guard<std::mutex> guard(driver->lock);
    if (driver->samples.size() >= size_t(kSndMaxSamples))
        return nullptr;
    driver->samples.push_back(std::move(sample));
    return driver->samples.back().get();
}

void SndReleaseSampleHandle(SndSample* sample) {
    if (sample == nullptr)
        return;
    SndDriver& driver = *sample->driver;
    std::unique_ptr<SndSample> owned;
    {
        std::lock_guard<std::mutex> guard(driver.lock);
        PumpNullDevice(driver);
        auto it = std::find_if(driver.samples.begin(), driver.samples.end(),
                               [sample](const auto& s) { return s.get() == sample; });
        if (it == driver.samples.end())
            return;
        owned = std::move(*it);
        driver.samples.erase(it);
    }
    // Freed outside the lock: the callback no longer sees it.
}

void SndInitSample(SndSample* sample) {
    if (sample == nullptr)
        return;
    std::vector<uint8_t> old;
    std::lock_guard<std::mutex> guard(sample->driver->lock);
    PumpNullDevice(*sample->driver);
    old.swap(sample->voice.pcm);
    sample->voice = SoundVoice{};
}

bool SndSetSampleFile(SndSample* sample, const void* image, uint32_t size) {
    if (sample == nullptr)
        return false;
    // Decoded outside the lock, swapped in under it; the old data is freed after.
    std::vector<uint8_t> pcm = DecodeWav(image, size, sample->driver->format);
    std::lock_guard<std::mutex> guard(sample->driver->lock);
    PumpNullDevice(*sample->driver);
    sample->voice.playing = false;
    sample->voice.position = 0;
    sample->voice.pcm.swap(pcm);
    return !sample->voice.pcm.empty();
}

void SndStartSample(SndSample* sample) {
    if (sample == nullptr)
        return;
    std::lock_guard<std::mutex> guard(sample->driver->lock);
    PumpNullDevice(*sample->driver);
    if (sample->voice.pcm.empty())
        return;
    sample->voice.position = 0;
    sample->voice.playing = true;
}

void SndEndSample(SndSample* sample) {
    if (sample == nullptr)
        return;
    std::lock_guard<std::mutex> guard(sample->driver->lock);
    PumpNullDevice(*sample->driver);
    sample->voice.playing = false;
    sample->voice.position = 0;
}

uint32_t SndSampleStatus(SndSample* sample) {
    if (sample == nullptr)
        return kSmpFree;
    std::lock_guard<std::mutex> guard(sample->driver->lock);
    PumpNullDevice(*sample->driver);
    return sample->voice.playing ? kSmpPlaying : kSmpDone;
}

void SndSetSampleVolume(SndSample* sample, int32_t volume) {
    if (sample == nullptr)
        return;
    std::lock_guard<std::mutex> guard(sample->driver->lock);
    PumpNullDevice(*sample->driver);
    sample->voice.volume = std::clamp(volume, 0, kSndMaxVolume);
}

int32_t SndSampleVolume(const SndSample* sample) { return sample ? sample->voice.volume : 0; }

uint32_t SndSampleMs(const SndSample* sample) {
    if (sample == nullptr)
        return 0;
    const SoundFormat& format = sample->driver->format;
    const uint64_t frames = sample->voice.pcm.size() / format.FrameBytes();
    return uint32_t(frames * 1000 / uint64_t(format.rate));
}

void SndCaptureOutput(SndDriver* driver, bool on) {
    if (driver == nullptr)
        return;
    std::lock_guard<std::mutex> guard(driver->lock);
    PumpNullDevice(*driver);
    driver->capture = on && driver->device == 0;
    if (!driver->capture)
        driver->captured.clear();
}

std::vector<uint8_t> SndTakeCapturedOutput(SndDriver* driver) {
    std::vector<uint8_t> out;
    if (driver == nullptr)
        return out;
    std::lock_guard<std::mutex> guard(driver->lock);
    PumpNullDevice(*driver);
    out.swap(driver->captured);
    return out;
}

}  // namespace kvplat
