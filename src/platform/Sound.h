#pragma once
// The digital sound output: one device opened in a chosen format, and sample voices on it that
// play in-memory WAV images. Our own mixer adds the playing voices in the device's audio
// callback; every change to a voice is made under the device's lock, so the callback never
// reads a voice half changed nor data already freed.
//
// Streams are longer sounds opened by file name (music, atmospheres, speech): they start,
// pause and resume, loop without a gap, seek, and report length and position in
// milliseconds. They are decoded whole when opened and mixed with the voices.
//
// Voices and streams have a pan (0..127, 64 centre; the law is in SoundMixer.h) and can be
// put behind a one-pole low-pass filter with its cut-off at 400 Hz.
//
// Without a sound device (KORVALEN_HEADLESS=1, or when none opens) the driver is a null device:
// it consumes samples as the platform clock (TimeGetTime) advances, so a voice is done once its
// length has passed, and its mixed output can be captured for tests.
#include <cstdint>
#include <vector>

namespace kvplat {

struct ArcContainer;
struct SndDriver;
struct SndSample;
struct SndStream;

// Sample status values.
constexpr uint32_t kSmpFree = 1;     // released handle
constexpr uint32_t kSmpDone = 2;     // idle: initialised, played to its end or ended
constexpr uint32_t kSmpPlaying = 4;  // playing
constexpr uint32_t kSmpStopped = 8;  // paused mid-way

constexpr int32_t kSndMaxVolume = 127;
// Sample handles a driver hands out at most, and streams open at once.
constexpr int32_t kSndMaxSamples = 32;
constexpr int32_t kSndMaxStreams = 16;
constexpr int32_t kSndPanCentre = 64;

// Opens the digital output: rate 11,025..48,000 Hz, 8 or 16 bits, 1 or 2 channels. A real
// device when one opens, else the null device; null only for a format outside those ranges.
SndDriver* SndOpenDigitalDriver(int32_t rate, int32_t bits, int32_t channels);
// The same, but without the fallback: null unless a real device opens in that format. When
// headless the null device stands for the device and opens in every valid format.
SndDriver* SndOpenDigitalDevice(int32_t rate, int32_t bits, int32_t channels);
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
// Back to the state of a new handle: ended, no data, volume 127, pan centre, no filter.
void SndInitSample(SndSample* sample);
// Decodes a WAV image of `size` bytes and converts it to the driver's format; the sample keeps
// its own copy, so the image may be freed afterwards. The sample is ended first. False (and no
// data) when the image does not decode or cannot be converted.
bool SndSetSampleFile(SndSample* sample, const void* image, uint32_t size);
// Whether a WAV image decodes (nothing is kept).
bool SndImageDecodes(const void* image, uint32_t size);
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
// Pan 0..127 (values outside are clamped), 64 the centre.
void SndSetSamplePan(SndSample* sample, int32_t pan);
int32_t SndSamplePan(const SndSample* sample);
// Puts the sample behind the low-pass filter, or takes it away.
void SndSetSampleLowPass(SndSample* sample, bool on);
bool SndSampleLowPass(const SndSample* sample);

// Opens a WAV file as a stream: from the container when it holds the name, else from the
// game folder. Null without a driver, when the file is missing, does not decode, or when
// all streams are open. A new stream is stopped at its start, volume 127, plays once.
SndStream* SndOpenStream(SndDriver* driver, ArcContainer* container, const char* name);
// Stops the stream and frees it.
void SndCloseStream(SndStream* stream);
// Plays from the position (the start of a new stream, or where SndSetStreamMsPosition put
// it); a stream that has played to its end starts again from the start.
void SndStartStream(SndStream* stream);
// Pauses (status stopped) or resumes where it was paused.
void SndPauseStream(SndStream* stream, bool pause);
// 0: loops endlessly; otherwise plays once.
void SndSetStreamLoopCount(SndStream* stream, int32_t count);
// Status: done (played to its end), playing or stopped (paused, or not yet started).
uint32_t SndStreamStatus(SndStream* stream);
void SndSetStreamVolume(SndStream* stream, int32_t volume);
int32_t SndStreamVolume(const SndStream* stream);
void SndSetStreamPan(SndStream* stream, int32_t pan);
int32_t SndStreamPan(const SndStream* stream);
void SndSetStreamLowPass(SndStream* stream, bool on);
bool SndStreamLowPass(const SndStream* stream);
uint32_t SndStreamMsLength(const SndStream* stream);
uint32_t SndStreamMsPosition(SndStream* stream);
// Moves the play position (past the end: to the end).
void SndSetStreamMsPosition(SndStream* stream, uint32_t ms);

// A whole sound file: from the container when it holds the name, else from the game folder.
// Empty when it is missing, empty, larger than kSndMaxFileBytes or cannot be read in full.
constexpr uint32_t kSndMaxFileBytes = 256u << 20;
std::vector<uint8_t> SndReadFile(ArcContainer* container, const char* name);

// Null device only: while capture is on, the mixed output it consumes is kept (up to a minute
// of it); SndTakeCapturedOutput consumes what the clock owes, returns the bytes in the
// device's format and empties the capture.
void SndCaptureOutput(SndDriver* driver, bool on);
std::vector<uint8_t> SndTakeCapturedOutput(SndDriver* driver);

}  // namespace kvplat
