// Streams, pan and the low-pass filter of the sound layer, heard through the null device.
#include "CprWriter.h"
#include "SoundFixture.h"
#include "platform/Archive.h"

#include <cmath>

namespace kvtest {
namespace {

using kvplat::SndStream;

// Stereo 44,100 Hz where frame i holds 1 + i % 3000 on both channels: a gap, a repeat or a
// wrong start shows as a wrong value.
int32_t Ramp(size_t frame) { return 1 + int32_t(frame % 3000); }

// The frame count rounds down: 500 ms gives 22,050 frames and 100 ms gives 4,410. No frame is ever
// 0, because the ramp runs from 1 to 3000, so a 0 in the captured output can only be silence.
std::vector<uint8_t> RampWav(uint32_t ms) {
    const size_t frames = size_t(kRate) * ms / 1000;
    std::vector<int32_t> samples;
    for (size_t i = 0; i < frames; ++i)
        samples.insert(samples.end(), {Ramp(i), Ramp(i)});
    return MakeWav(kRate, 16, 2, samples);
}

// One second of a sine tone, mono, amplitude 10,000.
std::vector<uint8_t> ToneWav(double hz) {
    // One entry for each frame, so kRate entries last exactly one second. The file has one channel
    // while the tests open the driver in stereo, so unlike the ramp it does not match the device
    // format.
    std::vector<int32_t> samples(kRate);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int32_t(std::lround(10000.0 * std::sin(2.0 * M_PI * hz * double(i) / kRate)));
    return MakeWav(kRate, 16, 1, samples);
}

// Root mean square of v from index `from` to the end. `from` must be smaller than v.size(): at
// equality the division is 0 / 0, and beyond it the unsigned difference wraps.
double Rms(const std::vector<int32_t>& v, size_t from) {
    double sum = 0;
    for (size_t i = from; i < v.size(); ++i)
        sum += double(v[i]) * double(v[i]);
    return std::sqrt(sum / double(v.size() - from));
}

class StreamTest : public SoundTest {
protected:
    // Call OpenDriver first, since the stream is opened on g_DigitalDriver. The null container
    // makes the name resolve in the game folder.
    SndStream* Open(const char* name) { return kvplat::SndOpenStream(g_DigitalDriver, nullptr, name); }
};

TEST_F(StreamTest, LengthPositionPauseResumeAndSeek) {
    OpenDriver();
    WriteGameFile("music/theme.wav", RampWav(500));
    // Opened by a Windows-style name in any case.
    SndStream* s = Open("Music\\THEME.wav");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(kvplat::SndStreamMsLength(s), 500u);
    EXPECT_EQ(kvplat::SndStreamStatus(s), kvplat::kSmpStopped);
    EXPECT_EQ(kvplat::SndStreamMsPosition(s), 0u);
    // Device time passes here, but a stream that has not been started adds nothing to the mix and
    // does not advance; the ramp still begins at frame 0 below.
    EXPECT_EQ(LevelNow(), 0);

    kvplat::SndStartStream(s);
    std::vector<int32_t> out = Play(100);
    EXPECT_EQ(out.front(), Ramp(0));
    // 100 ms are 4,410 frames, so the last one heard is frame 4409, with value 1 + 4409 % 3000 =
    // 1410.
    EXPECT_EQ(out.back(), Ramp(4409));
    EXPECT_EQ(kvplat::SndStreamMsPosition(s), 100u);
    EXPECT_EQ(kvplat::SndStreamStatus(s), kvplat::kSmpPlaying);

    // Paused: silence, and the position holds.
    kvplat::SndPauseStream(s, true);
    EXPECT_EQ(kvplat::SndStreamStatus(s), kvplat::kSmpStopped);
    out = Play(100);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), std::ptrdiff_t(out.size()));
    EXPECT_EQ(kvplat::SndStreamMsPosition(s), 100u);
    // Resumed exactly where it stopped.
    kvplat::SndPauseStream(s, false);
    out = Play(10);
    EXPECT_EQ(out.front(), Ramp(4410));

    // A seek moves the next sample heard.
    kvplat::SndSetStreamMsPosition(s, 400);
    EXPECT_EQ(kvplat::SndStreamMsPosition(s), 400u);
    out = Play(50);
    // 400 ms x 44.1 frames = frame 17640, which holds 2641.
    EXPECT_EQ(out.front(), Ramp(17640));
    // Played once to its end: done, then silence.
    out = Play(100);
    EXPECT_EQ(kvplat::SndStreamStatus(s), kvplat::kSmpDone);
    // The 50 ms after the seek used frames 17640 to 19844. That leaves 2,205 of the 22,050, so
    // index 2204 is the file's last frame and index 2205 is the first silent one.
    EXPECT_EQ(out[2204], Ramp(22049));
    EXPECT_EQ(out[2205], 0);
    // Seeking past the end stops at the end; a start from there begins again.
    kvplat::SndSetStreamMsPosition(s, 9000);
    EXPECT_EQ(kvplat::SndStreamMsPosition(s), 500u);
    kvplat::SndStartStream(s);
    EXPECT_EQ(LevelNow(), Ramp(0));
    kvplat::SndCloseStream(s);
    EXPECT_EQ(LevelNow(), 0);
}

TEST_F(StreamTest, AnEndlessLoopGoesOnWithoutAGap) {
    OpenDriver();
    WriteGameFile("loop.wav", RampWav(100));
    SndStream* s = Open("loop.wav");
    ASSERT_NE(s, nullptr);
    // A loop count of 0 means endless; without this call the stream would play once and end, as in
    // the test above.
    kvplat::SndSetStreamLoopCount(s, 0);
    kvplat::SndStartStream(s);
    const std::vector<int32_t> out = Play(350);
    ASSERT_EQ(out.size(), 15435u);
    size_t wrong = 0;
    // The file has 4,410 frames, so the expected ramp restarts there: index 4409 holds 1410 and
    // index 4410 holds 1 again. Mismatches are counted, so a shifted loop gives one failure
    // instead of thousands.
    for (size_t i = 0; i < out.size(); ++i)
        wrong += out[i] != Ramp(i % 4410);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(kvplat::SndStreamStatus(s), kvplat::kSmpPlaying);
    // The position is counted within the current pass: 350 ms are three passes of 100 ms plus 50
    // ms.
    EXPECT_EQ(kvplat::SndStreamMsPosition(s), 50u);
    kvplat::SndCloseStream(s);
}

TEST_F(StreamTest, FilesThatAreMissingOrDoNotDecodeOpenNothing) {
    OpenDriver();
    std::vector<uint8_t> truncated = RampWav(100);
    // 40 bytes end inside the 44-byte header of a canonical WAV file, before any sample.
    truncated.resize(40);
    WriteGameFile("short.wav", truncated);
    WriteGameFile("empty.wav", {});
    WriteGameFile("noise.wav", std::vector<uint8_t>(300, 0x5A));
    for (const char* name : {"missing.wav", "short.wav", "empty.wav", "noise.wav", ""})
        EXPECT_EQ(Open(name), nullptr) << name;
    EXPECT_EQ(kvplat::SndOpenStream(nullptr, nullptr, "loop.wav"), nullptr);
    // A failed open must not leave its file open behind it.
    EXPECT_EQ(kvplat::ArcOpenFileCount(), 0);
}

TEST_F(StreamTest, TheDataContainerWinsOverTheGameFolder) {
    // The same name exists twice with different levels, 111 on disk and 222 in the archive, so the
    // level heard tells which copy was opened. 882 interleaved values are 441 frames, or 10 ms.
    WriteGameFile("voice/speech.wav", MakeWav(kRate, 16, 2, std::vector<int32_t>(882, 111)));
    std::vector<uint8_t> zip;
    std::string error;
    ASSERT_TRUE(BuildCprArchive({{"voice/speech.wav", MakeWav(kRate, 16, 2, std::vector<int32_t>(882, 222))}},
                                true, zip, error))
        << error;
    WriteGameFile("data.cpr", zip);
    kvplat::ArcContainer* container = kvplat::ArcCreateContainerEx("sounds", 0);
    ASSERT_TRUE(kvplat::ArcAppendArchive(container, "data.cpr"));
    OpenDriver();
    SndStream* fromArchive = kvplat::SndOpenStream(g_DigitalDriver, container, "voice\\speech.wav");
    SndStream* fromDisk = kvplat::SndOpenStream(g_DigitalDriver, nullptr, "voice\\speech.wav");
    kvplat::SndStartStream(fromArchive);
    EXPECT_EQ(LevelNow(), 222);
    // Closed before the other stream starts, because the device mixes whatever is playing and the
    // two levels would add up.
    kvplat::SndCloseStream(fromArchive);
    kvplat::SndStartStream(fromDisk);
    EXPECT_EQ(LevelNow(), 111);
    kvplat::SndCloseStream(fromDisk);
    // Released last, after the stream that was opened from it has closed.
    kvplat::ArcReleaseContainer(container);
}

// Linear balance: the centre keeps both channels whole, each side silences the other.
TEST_F(StreamTest, PanSetsTheLeftAndRightLevelsOfVoicesAndStreams) {
    OpenDriver();
    const std::vector<uint8_t> level = LevelWav(10000, 200);
    WriteGameFile("level.wav", level);
    // Right of the centre the left channel keeps (127 - pan) / 64 of its level: pan 100 leaves
    // 10000 x 27 / 64 = 4218. A pan below 0 counts as 0.
    const struct {
        int32_t pan, left, right;
    } cases[] = {
        {0, 10000, 0}, {64, 10000, 10000}, {127, 0, 10000}, {100, 10000 * 27 / 64, 10000}, {-5, 10000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pan " << c.pan);
        kvplat::SndSample* voice = kvplat::SndAllocateSampleHandle(g_DigitalDriver);
        ASSERT_TRUE(kvplat::SndSetSampleFile(voice, level.data(), uint32_t(level.size())));
        kvplat::SndSetSamplePan(voice, c.pan);
        kvplat::SndStartSample(voice);
        std::vector<int32_t> out = PlayStereo(10);
        EXPECT_EQ(out[0], c.left);
        EXPECT_EQ(out[1], c.right);
        // The voice has played only 10 of its 200 ms; left running, it would be mixed into the
        // stream's output below.
        kvplat::SndReleaseSampleHandle(voice);

        SndStream* stream = Open("level.wav");
        kvplat::SndSetStreamPan(stream, c.pan);
        kvplat::SndStartStream(stream);
        out = PlayStereo(10);
        EXPECT_EQ(out[0], c.left);
        EXPECT_EQ(out[1], c.right);
        kvplat::SndCloseStream(stream);
    }
}

TEST_F(StreamTest, TheLowPassDampsA4kHzToneAndPassesA100HzOne) {
    OpenDriver();
    // The bounds apply to the filtered level divided by the unfiltered one. The upper bound of
    // 1.01 leaves room for rounding.
    const struct {
        double hz;
        double minRatio, maxRatio;
    } cases[] = {{4000.0, 0.0, 0.15}, {100.0, 0.9, 1.01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz");
        WriteGameFile("tone.wav", ToneWav(c.hz));
        double rms[2] = {};
        // The flag is also the index into rms: rms[0] is the plain tone and rms[1] the filtered
        // one.
        for (bool filtered : {false, true}) {
            SndStream* s = Open("tone.wav");
            ASSERT_NE(s, nullptr);
            // Set before the start, so the whole second runs through the filter and its settling
            // falls in the half that is not measured.
            kvplat::SndSetStreamLowPass(s, filtered);
            kvplat::SndStartStream(s);
            // The settled second half of the tone.
            rms[filtered] = Rms(Play(1000), kRate / 2);
            kvplat::SndCloseStream(s);
        }
        // A sine of amplitude 10,000 has an RMS of about 7,071. This shows that the plain tone was
        // heard at full level, and it keeps the divisor below away from zero.
        EXPECT_GT(rms[0], 7000.0);
        EXPECT_GE(rms[1] / rms[0], c.minRatio);
        EXPECT_LE(rms[1] / rms[0], c.maxRatio);
    }
    // The filter holds on voices too.
    const std::vector<uint8_t> tone = ToneWav(4000.0);
    kvplat::SndSample* voice = kvplat::SndAllocateSampleHandle(g_DigitalDriver);
    ASSERT_TRUE(kvplat::SndSetSampleFile(voice, tone.data(), uint32_t(tone.size())));
    kvplat::SndSetSampleLowPass(voice, true);
    kvplat::SndStartSample(voice);
    // There is no unfiltered run to compare with here, so the limit is absolute: 15% of 7,000, or
    // 1,050.
    EXPECT_LT(Rms(Play(1000), kRate / 2), 7000.0 * 0.15);
}

}  // namespace
}  // namespace kvtest
