#pragma once
// The digital sound output: one device opened in a chosen format, and sample voices on it that
// play in-memory WAV images. Our own mixer adds the playing voices in the device's audio
// callback; every change to a voice is made under the device's lock, so the callback never
// reads a voice half changed nor data already freed.
//
// Without a sound device (KORVALEN_HEADLESS=1, or when none opens) the driver is a null device:
// it consumes samples as the platform clock (TimeGetTime) advances, so a voice is done once its
// length has passed, and its mixed output can be captured for tests.
#include <cstdint>
#include <vector>

namespace kvplat {

struct SndDriver;
struct SndSample;

// Sample status values.
constexpr uint32_t kSmpFree = 1;     // released handle
constexpr uint32_t kSmpDone = 2;     // idle: initialised, played to its end or ended
constexpr uint32_t kSmpPlaying = 4;  // playing
constexpr uint32_t kSmpStopped = 8;  // paused mid-way

constexpr int32_t kSndMaxVolume = 127;
// Sample handles a driver hands out at most.
constexpr int32_t kSndMaxSamples = 32;

// Opens the digital output: rate 11,025..48,000 Hz, 8 or 16 bits, 1 or 2 channels. A real
// device when one opens, else the null device; null only for a format outside those ranges.
SndDriver* SndOpenDigitalDriver(int32_t rate, int32_t bits, int32_t channels);
// Stops the output and releases the driver with every sample handle it gave out.
void SndCloseDigitalDriver(SndDriver* driver);
bool SndIsNullDevice(const SndDriver* driver);
// The format the voices are converted to.
void SndGetDigitalFormat(const SndDriver* driver, int32_t* rate, int32_t* bits, int32_t* channels);
// The master volume, 0..127 (values outside are clamped); 127 at open.
void SndSetDigitalMasterVolume(SndDriver* driver, int32_t volume);
int32_t SndDigitalMasterVolume(const SndDriver* driver);

// A new sample handle (status done, volume 127, no data); null without a driver or when all
// handles are given out.
SndSample* SndAllocateSampleHandle(SndDriver* driver);
// Ends the sample and gives the handle and its data back to the driver.
void SndReleaseSampleHandle(SndSample* sample);
// Back to the state of a new handle: ended, no data, volume 127.
void SndInitSample(SndSample* sample);
// Decodes a WAV image of `size` bytes and converts it to the driver's format; the sample keeps
// its own copy, so the image may be freed afterwards. The sample is ended first. False (and no
// data) when the image does not decode or cannot be converted.
bool SndSetSampleFile(SndSample* sample, const void* image, uint32_t size);
// Plays the sample's data from its start; nothing without data.
void SndStartSample(SndSample* sample);
// Stops the sample; its status becomes done.
void SndEndSample(SndSample* sample);
uint32_t SndSampleStatus(SndSample* sample);
// The sample's volume, 0..127 (values outside are clamped).
void SndSetSampleVolume(SndSample* sample, int32_t volume);
int32_t SndSampleVolume(const SndSample* sample);
// Length of the sample's converted data in milliseconds (0 without data).
uint32_t SndSampleMs(const SndSample* sample);

// Null device only: while capture is on, the mixed output it consumes is kept (up to a minute
// of it); SndTakeCapturedOutput consumes what the clock owes, returns the bytes in the
// device's format and empties the capture.
void SndCaptureOutput(SndDriver* driver, bool on);
std::vector<uint8_t> SndTakeCapturedOutput(SndDriver* driver);

}  // namespace kvplat
