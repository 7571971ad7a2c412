// The digital output's mixer and its null device.
#include "SoundFixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace kvtest {
namespace {

using kvplat::SndSample;

class MixerTest : public SoundTest {
protected:
    SndSample* Voice(const std::vector<uint8_t>& wav, int32_t volume) {
        SndSample* s = kvplat::SndAllocateSampleHandle(g_DigitalDriver);
        EXPECT_NE(s, nullptr);
        EXPECT_TRUE(kvplat::SndSetSampleFile(s, wav.data(), uint32_t(wav.size())));
        kvplat::SndSetSampleVolume(s, volume);
        return s;
    }
};

TEST_F(MixerTest, TwoVoicesMixToTheSumOfTheirScaledSamples) {
    struct Case {
        int32_t levelA, volumeA, levelB, volumeB, master;
    };
    const Case cases[] = {
        {1000, 127, 2000, 64, 127},                                // one voice at half volume
        {1000, 127, 2000, 64, 100},                                // and the master turned down
        {-3000, 90, 500, 127, 127},                                // negative samples scale towards zero
        {30000, 127, 30000, 127, 127},                             // the sum clips at the sample range
        {-30000, 127, -30000, 127, 127}, {1000, 0, 2000, 127, 0},  // master 0 silences everything
    };
    OpenDriver();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.levelA << "@" << c.volumeA << " + " << c.levelB << "@"
                                        << c.volumeB << " master " << c.master);
        kvplat::SndSetDigitalMasterVolume(g_DigitalDriver, c.master);
        SndSample* a = Voice(LevelWav(c.levelA, 50), c.volumeA);
        SndSample* b = Voice(LevelWav(c.levelB, 50), c.volumeB);
        kvplat::SndStartSample(a);
        kvplat::SndStartSample(b);
        const int32_t scale = 127 * 127;
        const int32_t sum = c.levelA * c.volumeA * c.master / scale + c.levelB * c.volumeB * c.master / scale;
        const int32_t expected = std::clamp(sum, -32768, 32767);
        const std::vector<int32_t> out = Play(10);
        ASSERT_EQ(out.size(), 441u);
        EXPECT_EQ(out.front(), expected);
        EXPECT_EQ(out.back(), expected);
        kvplat::SndReleaseSampleHandle(a);
        kvplat::SndReleaseSampleHandle(b);
        EXPECT_EQ(LevelNow(), 0);
    }
}

TEST_F(MixerTest, AVoiceIsDoneOnceItsLengthHasPassed) {
    OpenDriver();
    SndSample* s = Voice(LevelWav(700, 100), 127);
    EXPECT_EQ(kvplat::SndSampleStatus(s), kvplat::kSmpDone);
    kvplat::SndStartSample(s);
    EXPECT_EQ(kvplat::SndSampleStatus(s), kvplat::kSmpPlaying);
    const std::vector<int32_t> first = Play(99);
    EXPECT_EQ(kvplat::SndSampleStatus(s), kvplat::kSmpPlaying);
    const std::vector<int32_t> rest = Play(5);
    EXPECT_EQ(kvplat::SndSampleStatus(s), kvplat::kSmpDone);
    // Exactly its 4,410 frames sounded, then silence.
    std::vector<int32_t> all = first;
    all.insert(all.end(), rest.begin(), rest.end());
    ASSERT_EQ(all.size(), 4586u);
    EXPECT_EQ(std::count(all.begin(), all.end(), 700), 4410);
    EXPECT_EQ(all[4409], 700);
    EXPECT_EQ(all[4410], 0);
    // Ended early, a voice is done at once and silent.
    kvplat::SndStartSample(s);
    kvplat::SndEndSample(s);
    EXPECT_EQ(kvplat::SndSampleStatus(s), kvplat::kSmpDone);
    EXPECT_EQ(LevelNow(), 0);
}

TEST_F(MixerTest, EightBitMono22kHzPlaysItsFullLengthOnA16BitStereo44kHzDevice) {
    OpenDriver();
    // 250 ms of a square wave of +-100 (8-bit), a 50 Hz tone.
    std::vector<int32_t> samples(22050 / 4);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i / 220) % 2 == 0 ? 100 : -100;
    SndSample* s = Voice(MakeWav(22050, 8, 1, samples), 127);
    EXPECT_NEAR(kvplat::SndSampleMs(s), 250, 1);
    kvplat::SndStartSample(s);
    const std::vector<int32_t> out = Play(240);
    EXPECT_EQ(kvplat::SndSampleStatus(s), kvplat::kSmpPlaying);
    const std::vector<int32_t> tail = Play(20);
    EXPECT_EQ(kvplat::SndSampleStatus(s), kvplat::kSmpDone);
    // Converted to 16 bits: the middle of a half wave sounds at about 100 x 256.
    EXPECT_NEAR(out[220], 25600, 300);
    EXPECT_NEAR(out[660], -25600, 300);
    // The last sounding frame lies 250 ms (11,025 frames) after the start.
    std::vector<int32_t> all = out;
    all.insert(all.end(), tail.begin(), tail.end());
    size_t last = 0;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] != 0)
            last = i;
    EXPECT_NEAR(double(last), 11025.0, 8.0);
}

TEST_F(MixerTest, AnImageThatDoesNotDecodePlaysNothing) {
    OpenDriver();
    std::vector<uint8_t> truncated = LevelWav(500, 50);
    truncated.resize(30);
    std::vector<uint8_t> unknownCodec = LevelWav(500, 50);
    unknownCodec[20] = 0x55;  // format tag no decoder knows
    std::vector<uint8_t> garbage(400, 0xA5);
    SndSample* s = kvplat::SndAllocateSampleHandle(g_DigitalDriver);
    const std::vector<uint8_t> good = LevelWav(500, 50);
    for (const std::vector<uint8_t>* image : {&truncated, &unknownCodec, &garbage}) {
        // A good image first, so a failure must also drop the old data.
        ASSERT_TRUE(kvplat::SndSetSampleFile(s, good.data(), uint32_t(good.size())));
        EXPECT_FALSE(kvplat::SndSetSampleFile(s, image->data(), uint32_t(image->size())));
        kvplat::SndStartSample(s);
        EXPECT_EQ(kvplat::SndSampleStatus(s), kvplat::kSmpDone);
        EXPECT_EQ(LevelNow(), 0);
    }
    EXPECT_FALSE(kvplat::SndSetSampleFile(s, nullptr, 100));
}

TEST_F(MixerTest, FormatsOutsideTheRangesOpenNoDriverAndHandlesRunOut) {
    EXPECT_EQ(kvplat::SndOpenDigitalDriver(8000, 16, 2), nullptr);
    EXPECT_EQ(kvplat::SndOpenDigitalDriver(44100, 24, 2), nullptr);
    EXPECT_EQ(kvplat::SndOpenDigitalDriver(44100, 16, 6), nullptr);
    EXPECT_EQ(kvplat::SndAllocateSampleHandle(nullptr), nullptr);
    OpenDriver(22050, 8, 1);
    for (int32_t i = 0; i < kvplat::kSndMaxSamples; ++i)
        EXPECT_NE(kvplat::SndAllocateSampleHandle(g_DigitalDriver), nullptr);
    EXPECT_EQ(kvplat::SndAllocateSampleHandle(g_DigitalDriver), nullptr);
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

// A real device (SDL's dummy output, which mixes on its own thread like any other) while the
// main thread keeps replacing, ending and releasing voices: run under ASan, the callback never
// reads a voice's data after it was freed.
TEST(SoundDeviceTest, VoicesChangeSafelyWhileTheCallbackMixes) {
    const char* headless = std::getenv("KORVALEN_HEADLESS");
    const std::string saved = headless ? headless : "";
    ::unsetenv("KORVALEN_HEADLESS");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    kvplat::SndDriver* driver = kvplat::SndOpenDigitalDriver(22050, 16, 2);
    ::unsetenv("SDL_AUDIODRIVER");
    if (headless)
        ::setenv("KORVALEN_HEADLESS", saved.c_str(), 1);
    ASSERT_NE(driver, nullptr);
    if (kvplat::SndIsNullDevice(driver)) {
        kvplat::SndCloseDigitalDriver(driver);
        GTEST_SKIP() << "no SDL dummy audio output here";
    }
    const std::vector<uint8_t> wav = MakeWav(22050, 16, 1, std::vector<int32_t>(2000, 1234));
    std::vector<kvplat::SndSample*> voices;
    for (int round = 0; round < 300; ++round) {
        kvplat::SndSample* s = kvplat::SndAllocateSampleHandle(driver);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(kvplat::SndSetSampleFile(s, wav.data(), uint32_t(wav.size())));
        kvplat::SndStartSample(s);
        voices.push_back(s);
        if (voices.size() == 8) {
            kvplat::SndEndSample(voices[0]);
            kvplat::SndReleaseSampleHandle(voices[0]);
            kvplat::SndInitSample(voices[1]);
            kvplat::SndReleaseSampleHandle(voices[1]);
            voices.erase(voices.begin(), voices.begin() + 2);
        }
        if (round % 20 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The device really plays: the last voice finishes on its own.
    for (int wait = 0; wait < 200 && kvplat::SndSampleStatus(voices.back()) == kvplat::kSmpPlaying; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(kvplat::SndSampleStatus(voices.back()), kvplat::kSmpDone);
    kvplat::SndCloseDigitalDriver(driver);
}

}  // namespace
}  // namespace kvtest
