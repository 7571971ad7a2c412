/*
 * Plays WAV data through voices owned by a driver, either on an SDL audio device or on a null
 * device that follows the platform clock. SDL's callback, or PumpNullDevice in its place, gathers
 * the playing voices and has MixVoices produce the output. File images pass through DecodeWav
 * first, so a voice holds PCM already in the driver's format. Changes to a listed voice take the
 * driver's lock and pump the null device before they act, so time that has already passed is mixed
 * with the old settings. Closing the driver frees its samples and streams, and their handles must
 * not be used afterwards.
 */
#include "platform/Sound.h"

#include "platform/Archive.h"
#include "platform/SoundMixer.h"
#include "platform/Time.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

namespace kvplat {

// A one-shot sound handed out as a handle. The driver owns it, and the back pointer lets calls
// that receive only the handle find the lock and the format.
struct SndSample {
    SndDriver* driver = nullptr;
    SoundVoice voice;
};

struct SndStream {
    SndDriver* driver = nullptr;
    SoundVoice voice;
    // Paused, or opened and not yet started: status stopped.
    bool paused = true;
};

struct SndDriver {
    SoundFormat format;
    SDL_AudioDeviceID device = 0;  // 0: the null device
    // Held by the audio callback while it mixes, and by every change to the voices.
    std::mutex lock;
    // The lists hold pointers rather than objects, so a handle given to a caller stays valid when
    // the vector grows or another entry is erased.
    std::vector<std::unique_ptr<SndSample>> samples;
    std::vector<std::unique_ptr<SndStream>> streams;
    int32_t master = kSndMaxVolume;
    // The null device's clock: milliseconds seen and frames consumed since it opened.
    uint32_t lastTick = 0;
    // Kept in 64 bits and as a running total, because the frames due are worked out from the whole
    // time since opening and not from one interval.
    uint64_t elapsedMs = 0;
    uint64_t framesConsumed = 0;
    bool capture = false;
    std::vector<uint8_t> captured;
};

namespace {

// Frames the null device mixes per pass.
constexpr uint32_t kNullChunkFrames = 1024;
constexpr uint32_t kCaptureSeconds = 60;
// The sum of both limits, 32 + 16 = 48, so an array of this size has room for each voice a driver
// can hold.
constexpr uint32_t kMaxVoices = uint32_t(kSndMaxSamples + kSndMaxStreams);

// Fills the caller's array, which must have kMaxVoices entries, and returns how many were used.
// The pointers lead into the driver's lists, so the lock must be held from this call until the
// mixing is over.
uint32_t CollectVoices(SndDriver& driver, SoundVoice** voices) {
    uint32_t count = 0;
    for (const auto& sample : driver.samples)
        if (sample->voice.playing && count < kMaxVoices)
            voices[count++] = &sample->voice;
    for (const auto& stream : driver.streams)
        if (stream->voice.playing && count < kMaxVoices)
            voices[count++] = &stream->voice;
    return count;
}

void MixDriver(SndDriver& driver, uint8_t* out, uint32_t bytes) {
    SoundVoice* voices[kMaxVoices];
    const uint32_t count = CollectVoices(driver, voices);
    MixVoices(driver.format, voices, count, driver.master, out, bytes);
}

// Runs on SDL's audio thread, with the driver passed through userdata. It waits for the lock, so
// long work under the lock elsewhere delays the sound; that is why decoding and freeing of PCM are
// done outside it.
void AudioCallback(void* user, Uint8* stream, int length) {
    auto* driver = static_cast<SndDriver*>(user);
    std::lock_guard<std::mutex> guard(driver->lock);
    MixDriver(*driver, stream, uint32_t(length));
}

// Unsigned 8-bit audio has its zero level in the middle of the range, at 0x80, while signed 16-bit
// silence is zero in both bytes.
uint8_t SilenceByte(const SoundFormat& format) { return format.bits == 8 ? 0x80 : 0x00; }

void Capture(SndDriver& driver, const uint8_t* data, uint32_t bytes) {
    // The limit is in bytes: at 22,050 Hz, 16-bit stereo it is 22,050 * 4 * 60 = 5,292,000. Output
    // beyond it is dropped, so the earliest part of a capture is what remains.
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
    // The unsigned 32-bit difference stays right when the tick counter wraps: from 0xFFFFFFF0 to
    // 0x00000010 it gives 32 ms.
    driver.elapsedMs += uint32_t(now - driver.lastTick);
    driver.lastTick = now;
    // Deriving the target from the total keeps rounding from adding up. At 22,050 Hz, 10 ms gives
    // 220 frames and 20 ms gives 441, so the second call owes 221 and the lost half frame is made
    // good.
    const uint64_t target = driver.elapsedMs * uint64_t(driver.format.rate) / 1000;
    uint64_t owed = target - driver.framesConsumed;
    // The whole debt is marked as paid before the loop, so frames skipped while nothing plays are
    // not charged later to a voice that starts after the silence.
    driver.framesConsumed = target;

    const uint32_t frameBytes = driver.format.FrameBytes();
    // Four bytes is one 16-bit stereo frame, the widest format ValidFormat accepts.
    uint8_t buffer[kNullChunkFrames * 4];
    SoundVoice* voices[kMaxVoices];
    while (owed > 0) {
        // Gathered again on each pass, since a voice may have finished during the previous one.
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
    // Returning early leaves the device at 0, which is what makes this driver a null device.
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
        // Gives back the reference taken by SDL_InitSubSystem above, so a driver without a device
        // holds none.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens devices paused. From this call on the callback may run, so the driver's format
    // must be set before OpenDevice is called.
    SDL_PauseAudioDevice(driver.device, 0);
}

// The WAV image decoded and converted to the format; empty when either step fails.
// The image's PCM as SDL decodes it (freed with SDL_FreeWAV); null when it does not decode.
// SDL reads it through a memory stream bounded by the image's size.
Uint8* LoadWav(const void* image, uint32_t size, SDL_AudioSpec& wavFormat, Uint32& length) {
    // SDL_RWFromConstMem takes the size as an int, so larger images are refused before the cast.
    if (image == nullptr || size == 0 || size > uint32_t(INT_MAX))
        return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(image, int(size));
    if (rw == nullptr)
        return nullptr;
    Uint8* buffer = nullptr;
    // The argument 1 makes SDL close the memory stream itself, also when loading fails.
    if (SDL_LoadWAV_RW(rw, 1, &wavFormat, &buffer, &length) == nullptr)
        return nullptr;
    return buffer;
}

std::vector<uint8_t> DecodeWav(const void* image, uint32_t size, const SoundFormat& format) {
    std::vector<uint8_t> pcm;
    SDL_AudioSpec wavFormat{};
    Uint32 length = 0;
    Uint8* buffer = LoadWav(image, size, wavFormat, length);
    if (buffer == nullptr)
        return pcm;
    SDL_AudioCVT cvt{};
    // The result is negative when no conversion exists, 0 when the formats already match and 1
    // when the data must be converted.
    const int built = SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq,
                                        SdlFormat(format.bits), uint8_t(format.channels), format.rate);
    // SDL converts in place and needs len * len_mult bytes of buffer. With 1,000 decoded bytes and
    // a multiplier of 4, room is 4,000.
    const size_t room = size_t(length) * size_t(std::max(cvt.len_mult, 1));
    if (built >= 0 && room <= size_t(INT_MAX)) {
        pcm.assign(buffer, buffer + length);
        pcm.resize(room);
        size_t converted = length;
        if (built == 1) {
            cvt.buf = pcm.data();
            cvt.len = int(length);
            // A failed conversion counts as zero bytes, which makes the result empty, the same
            // sign of failure as for an image that does not decode.
            converted = SDL_ConvertAudio(&cvt) == 0 ? size_t(std::max(cvt.len_cvt, 0)) : 0;
        }
        // Cuts the data to whole frames, for example 1,003 bytes to 1,000 with 4-byte frames, so a
        // voice does not end in the middle of a frame.
        pcm.resize(std::min(converted, room) / format.FrameBytes() * format.FrameBytes());
        pcm.shrink_to_fit();
    }
    SDL_FreeWAV(buffer);
    return pcm;
}

// Runs `change` on the thing's voice under its driver's lock, after the null device has
// caught up with the clock.
template <typename T, typename F> void Locked(T* thing, F change) {
    if (thing == nullptr)
        return;
    // The mutex is not recursive, so `change` must not call a function that takes this lock again.
    std::lock_guard<std::mutex> guard(thing->driver->lock);
    PumpNullDevice(*thing->driver);
    change(*thing);
}

// Counts whole frames and rounds down: 88,200 bytes of 16-bit stereo at 22,050 Hz are 22,050
// frames, or 1,000 ms. The 64-bit product keeps long sounds from overflowing.
uint32_t MsOfBytes(const SoundFormat& format, uint64_t bytes) {
    return uint32_t(bytes / format.FrameBytes() * 1000 / uint64_t(format.rate));
}

// Takes a voice's owner out of its driver's list under the lock and frees it after, when the
// callback no longer sees it. Unknown handles are left alone.
template <typename T> void RemoveFromDriver(T* thing, std::vector<std::unique_ptr<T>> SndDriver::*list) {
    if (thing == nullptr)
        return;
    SndDriver& driver = *thing->driver;
    // Declared before the guard so that it is destroyed after it: the PCM is freed once the lock
    // has been released. Swapping the two lines would make the callback wait for that.
    std::unique_ptr<T> owned;
    std::lock_guard<std::mutex> guard(driver.lock);
    PumpNullDevice(driver);
    std::vector<std::unique_ptr<T>>& items = driver.*list;
    auto it = std::find_if(items.begin(), items.end(), [thing](const auto& s) { return s.get() == thing; });
    if (it == items.end())
        return;
    owned = std::move(*it);
    items.erase(it);
}

// Only a real change clears filterPrimed, so repeating the current setting does not disturb a
// filter that is running. Call it with the lock held.
void SetLowPass(SoundVoice& voice, bool on) {
    if (voice.lowPass != on)
        voice.filterPrimed = false;
    voice.lowPass = on;
}

}  // namespace

SndDriver* SndOpenDigitalDevice(int32_t rate, int32_t bits, int32_t channels) {
    SndDriver* driver = SndOpenDigitalDriver(rate, bits, channels);
    // Opens through the ordinary path and then rejects the silent fallback. A headless run keeps
    // its null device.
    if (driver != nullptr && driver->device == 0 && !IsHeadless()) {
        SndCloseDigitalDriver(driver);
        return nullptr;
    }
    return driver;
}

SndDriver* SndOpenDigitalDriver(int32_t rate, int32_t bits, int32_t channels) {
    if (!ValidFormat(rate, bits, channels))
        return nullptr;
    auto driver = std::make_unique<SndDriver>();
    driver->format = SoundFormat{rate, bits, channels};
    // Starts the null device's clock now; left at 0, the first pump would treat the platform
    // clock's whole reading as time owed.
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
        // Matches the SDL_InitSubSystem of OpenDevice, which is still held only when a device was
        // opened.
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
    // Made before the lock is taken; when the driver is full, the unused sample is freed after the
    // guard has gone.
    auto sample = std::make_unique<SndSample>();
    sample->driver = driver;
    std::lock_guard<std::mutex> guard(driver->lock);
    if (driver->samples.size() >= size_t(kSndMaxSamples))
        return nullptr;
    driver->samples.push_back(std::move(sample));
    return driver->samples.back().get();
}

void SndReleaseSampleHandle(SndSample* sample) { RemoveFromDriver(sample, &SndDriver::samples); }

void SndInitSample(SndSample* sample) {
    if (sample == nullptr)
        return;
    std::vector<uint8_t> old;
    std::lock_guard<std::mutex> guard(sample->driver->lock);
    PumpNullDevice(*sample->driver);
    // Moves the PCM out before the voice is reset, so the buffer is freed when `old` goes out of
    // scope, after the lock is released.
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
    // Swapped in even when decoding failed: the sample then has no data instead of keeping its
    // previous sound. Volume, pan and filter stay as they were.
    sample->voice.pcm.swap(pcm);
    return !sample->voice.pcm.empty();
}

// Tests decoding alone, not conversion to a driver's format, so SndSetSampleFile can still fail
// for an image that passes here.
bool SndImageDecodes(const void* image, uint32_t size) {
    SDL_AudioSpec wavFormat{};
    Uint32 length = 0;
    Uint8* buffer = LoadWav(image, size, wavFormat, length);
    SDL_FreeWAV(buffer);
    return buffer != nullptr && length > 0;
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

// On the null device this call also moves time on, so polling the status is enough to see a voice
// finish.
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
    return sample ? MsOfBytes(sample->driver->format, sample->voice.pcm.size()) : 0;
}

void SndSetSamplePan(SndSample* sample, int32_t pan) {
    Locked(sample, [pan](SndSample& s) { s.voice.pan = std::clamp(pan, 0, 127); });
}

int32_t SndSamplePan(const SndSample* sample) { return sample ? sample->voice.pan : kSndPanCentre; }

void SndSetSampleLowPass(SndSample* sample, bool on) {
    Locked(sample, [on](SndSample& s) { SetLowPass(s.voice, on); });
}

bool SndSampleLowPass(const SndSample* sample) { return sample && sample->voice.lowPass; }

std::vector<uint8_t> SndReadFile(ArcContainer* container, const char* name) {
    std::vector<uint8_t> data;
    if (name == nullptr || name[0] == 0)
        return data;
    ArcFile* file = container ? ArcCreateFile(container, name) : nullptr;
    // A null container makes this second lookup independent of the one the caller gave.
    if (file == nullptr)
        file = ArcCreateFile(nullptr, name);
    if (file == nullptr)
        return data;
    const uint32_t length = ArcFileLength(file);
    // Checked before allocating, so an oversized file costs no memory and comes back empty.
    if (length <= kSndMaxFileBytes) {
        data.resize(length);
        // A short read discards what did arrive; callers get the whole file or nothing.
        if (!data.empty() && ArcRead(file, data.data(), length) != length)
            data.clear();
    }
    ArcReleaseFile(file);
    return data;
}

SndStream* SndOpenStream(SndDriver* driver, ArcContainer* container, const char* name) {
    if (driver == nullptr)
        return nullptr;
    const std::vector<uint8_t> image = SndReadFile(container, name);
    auto stream = std::make_unique<SndStream>();
    stream->driver = driver;
    // A file that could not be read arrives as an empty image, which DecodeWav turns into empty
    // PCM, so one test below covers both failures.
    stream->voice.pcm = DecodeWav(image.data(), uint32_t(image.size()), driver->format);
    if (stream->voice.pcm.empty())
        return nullptr;
    std::lock_guard<std::mutex> guard(driver->lock);
    PumpNullDevice(*driver);
    // Tested only now, under the lock that also guards the insertion, so two threads opening
    // streams cannot both take the last place.
    if (driver->streams.size() >= size_t(kSndMaxStreams))
        return nullptr;
    driver->streams.push_back(std::move(stream));
    return driver->streams.back().get();
}

void SndCloseStream(SndStream* stream) { RemoveFromDriver(stream, &SndDriver::streams); }

void SndStartStream(SndStream* stream) {
    Locked(stream, [](SndStream& s) {
        // Only a stream at its end is rewound; a paused one goes on from where it stopped.
        if (s.voice.position >= s.voice.pcm.size())
            s.voice.position = 0;
        s.voice.filterPrimed = false;
        s.voice.playing = true;
        s.paused = false;
    });
}

void SndPauseStream(SndStream* stream, bool pause) {
    Locked(stream, [pause](SndStream& s) {
        // Pausing a finished stream does nothing, so its status stays done. Resuming acts on
        // `paused` alone, which is also true for a stream not yet started, so resuming starts that
        // one too.
        if (pause && s.voice.playing) {
            s.voice.playing = false;
            s.paused = true;
        } else if (!pause && s.paused) {
            s.voice.playing = true;
            s.paused = false;
        }
    });
}

void SndSetStreamLoopCount(SndStream* stream, int32_t count) {
    Locked(stream, [count](SndStream& s) { s.voice.loop = count == 0; });
}

uint32_t SndStreamStatus(SndStream* stream) {
    // Remains the answer for a null stream, because Locked returns without running the lambda.
    uint32_t status = kSmpFree;
    Locked(stream, [&status](SndStream& s) {
        status = s.voice.playing ? kSmpPlaying : s.paused ? kSmpStopped : kSmpDone;
    });
    return status;
}

void SndSetStreamVolume(SndStream* stream, int32_t volume) {
    Locked(stream, [volume](SndStream& s) { s.voice.volume = std::clamp(volume, 0, kSndMaxVolume); });
}

int32_t SndStreamVolume(const SndStream* stream) {
    if (stream == nullptr)
        return 0;
    // The fade-out worker sets it from its own thread.
    std::lock_guard<std::mutex> guard(stream->driver->lock);
    return stream->voice.volume;
}

void SndSetStreamPan(SndStream* stream, int32_t pan) {
    Locked(stream, [pan](SndStream& s) { s.voice.pan = std::clamp(pan, 0, 127); });
}

int32_t SndStreamPan(const SndStream* stream) { return stream ? stream->voice.pan : kSndPanCentre; }

void SndSetStreamLowPass(SndStream* stream, bool on) {
    Locked(stream, [on](SndStream& s) { SetLowPass(s.voice, on); });
}

bool SndStreamLowPass(const SndStream* stream) { return stream && stream->voice.lowPass; }

uint32_t SndStreamMsLength(const SndStream* stream) {
    return stream ? MsOfBytes(stream->driver->format, stream->voice.pcm.size()) : 0;
}

uint32_t SndStreamMsPosition(SndStream* stream) {
    uint32_t ms = 0;
    Locked(stream, [&ms](SndStream& s) { ms = MsOfBytes(s.driver->format, s.voice.position); });
    return ms;
}

void SndSetStreamMsPosition(SndStream* stream, uint32_t ms) {
    Locked(stream, [ms](SndStream& s) {
        const SoundFormat& format = s.driver->format;
        // Rounding to a frame before turning to bytes keeps the position on a frame boundary:
        // 1,500 ms at 22,050 Hz is frame 33,075, or byte 132,300 in 16-bit stereo.
        const uint64_t frame = uint64_t(ms) * uint64_t(format.rate) / 1000;
        const uint64_t bytes = frame * format.FrameBytes();
        s.voice.position = uint32_t(std::min<uint64_t>(bytes, s.voice.pcm.size()));
        s.voice.filterPrimed = false;
    });
}

void SndCaptureOutput(SndDriver* driver, bool on) {
    if (driver == nullptr)
        return;
    std::lock_guard<std::mutex> guard(driver->lock);
    // Pumped before the flag changes, so output owed from before the capture began is not
    // recorded.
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
    // The swap leaves an empty buffer with capture still on, so successive calls return
    // consecutive pieces of the output.
    out.swap(driver->captured);
    return out;
}

}  // namespace kvplat
