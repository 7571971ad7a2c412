/*
 * Gives the sound tests a private game folder, generated WAV files and a null output device whose
 * mix can be read back. A test writes its files first, then opens the driver, then starts the
 * sounds. Time moves only with the test clock: Play advances it and returns what the device mixed
 * meanwhile, so results do not depend on real time.
 */
#include "SoundFixture.h"

namespace kvtest {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

}  // namespace

std::vector<uint8_t> MakeWav(int32_t rate, int32_t bits, int32_t channels,
                             const std::vector<int32_t>& samples) {
    const uint32_t bytesPerSample = uint32_t(bits / 8);
    const uint32_t dataBytes = uint32_t(samples.size()) * bytesPerSample;
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // Counts everything after these first 8 bytes: 36 more header bytes and the data.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, uint32_t(channels));
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate) * uint32_t(channels) * bytesPerSample);
    Put16(out, uint32_t(channels) * bytesPerSample);
    Put16(out, uint32_t(bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    for (int32_t s : samples) {
        // 8-bit WAV samples are unsigned around 128: 100 is stored as 228 and -100 as 28.
        if (bits == 8)
            out.push_back(uint8_t(s + 128));
        else
            Put16(out, uint32_t(uint16_t(int16_t(s))));
    }
    return out;
}

std::vector<uint8_t> LevelWav(int32_t level, uint32_t ms) {
    // Samples are interleaved, so the frame count is doubled for stereo: at a rate of 44100, 50 ms
    // are 2205 frames and 4410 values.
    return MakeWav(kRate, 16, 2, std::vector<int32_t>(size_t(kRate) * ms / 1000 * 2, level));
}

void SoundTest::SetUp() {
    static int serial = 0;
    // The process id keeps parallel test runs apart, the serial the tests within one run.
    m_folder = std::filesystem::temp_directory_path() /
               ("kv-sound-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
    m_oldFolder = std::filesystem::current_path();
    std::filesystem::current_path(m_folder);
    kvplat::UseTestClock(true, 5000);
}

void SoundTest::TearDown() {
    StopInterfaceSounds();
    kvplat::UseTestClock(false);
    // Leaves the folder before deleting it. The error code overload then keeps a failed deletion
    // from throwing.
    std::filesystem::current_path(m_oldFolder);
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

void SoundTest::WriteGameFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string path = name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    const std::filesystem::path full = m_folder / path;
    std::filesystem::create_directories(full.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(full, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void SoundTest::WriteSlotFiles() const {
    CSoundEffectList names;  // no driver yet: only the file table is read
    // Goes downwards so that, where slots share a file, the lowest slot's level is written last
    // and stays.
    for (int32_t slot = kSoundEffectSlotCount - 1; slot >= 0; --slot)
        WriteGameFile(names.GetFileName(slot), LevelWav(SlotLevel(slot), 100));
}

void SoundTest::OpenDriver(int32_t rate, int32_t bits, int32_t channels) {
    ASSERT_EQ(g_DigitalDriver, nullptr);
    g_DigitalDriver = kvplat::SndOpenDigitalDriver(rate, bits, channels);
    ASSERT_NE(g_DigitalDriver, nullptr);
    ASSERT_TRUE(kvplat::SndIsNullDevice(g_DigitalDriver));
    // Without capturing, Play would have nothing to read.
    kvplat::SndCaptureOutput(g_DigitalDriver, true);
}

// Returns the left channel only, one value per frame, and reads the output as 16-bit: 10 ms of
// 44100 Hz stereo are 1764 bytes and give 441 values.
std::vector<int32_t> SoundTest::Play(uint32_t ms) {
    kvplat::AdvanceTestClock(ms);
    const std::vector<uint8_t> bytes = kvplat::SndTakeCapturedOutput(g_DigitalDriver);
    int32_t channels = 0;
    kvplat::SndGetDigitalFormat(g_DigitalDriver, nullptr, nullptr, &channels);
    std::vector<int32_t> left;
    for (size_t i = 0; i + 1 < bytes.size(); i += size_t(2 * channels))
        left.push_back(int16_t(uint16_t(bytes[i] | (bytes[i + 1] << 8))));
    return left;
}

// Like Play, but keeps both channels, interleaved left then right.
std::vector<int32_t> SoundTest::PlayStereo(uint32_t ms) {
    kvplat::AdvanceTestClock(ms);
    const std::vector<uint8_t> bytes = kvplat::SndTakeCapturedOutput(g_DigitalDriver);
    std::vector<int32_t> samples;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        samples.push_back(int16_t(uint16_t(bytes[i] | (bytes[i + 1] << 8))));
    return samples;
}

}  // namespace kvtest
