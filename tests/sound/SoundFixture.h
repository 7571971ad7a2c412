#pragma once
// Interface sounds on the null device: a fresh game folder as the current folder, WAV images
// made by the test, the platform's test clock driving the device, and the device's mixed
// output read back as 16-bit samples.
#include "2DLib/SoundEffectList.h"
#include "platform/Sound.h"
#include "platform/Time.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kvtest {

// A canonical RIFF/WAVE PCM image; `samples` are interleaved, written as 8-bit unsigned
// (value + 128) or 16-bit signed little-endian.
std::vector<uint8_t> MakeWav(int32_t rate, int32_t bits, int32_t channels,
                             const std::vector<int32_t>& samples);
// `ms` milliseconds of one constant level in the device format used by the tests (44,100 Hz,
// 16 bits, stereo), so the device plays it unconverted.
std::vector<uint8_t> LevelWav(int32_t level, uint32_t ms);

constexpr int32_t kRate = 44100;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file of the game folder (folders made as needed).
    void WriteGameFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
    // Every slot's file: slot n sounds at level (n + 1) x 100 for 100 ms; slots 2..6 share one
    // file, which sounds at slot 2's level.
    void WriteSlotFiles() const;
    static int32_t SlotLevel(int32_t slot) { return (slot >= 2 && slot <= 6 ? 3 : slot + 1) * 100; }

    // Opens the null device (16-bit stereo 44,100 Hz) as the digital driver, capturing.
    void OpenDriver(int32_t rate = kRate, int32_t bits = 16, int32_t channels = 2);
    // Lets `ms` of device time pass and returns the left channel of what it mixed (16-bit
    // output only).
    std::vector<int32_t> Play(uint32_t ms);
    // The same with both channels, interleaved left, right (16-bit stereo output only).
    std::vector<int32_t> PlayStereo(uint32_t ms);
    // Channels of the list that are playing.
    static int PlayingChannels(const CSoundEffectList& list) {
        int n = 0;
        for (int32_t i = 0; i < kSoundEffectChannelCount; ++i)
            n += kvplat::SndSampleStatus(list.GetChannel(i)) == kvplat::kSmpPlaying;
        return n;
    }
    // The level of the first frame that `ms` more of device time mixes.
    int32_t LevelNow() { return Play(1).at(0); }

    std::filesystem::path m_folder;
    std::filesystem::path m_oldFolder;
};

}  // namespace kvtest
