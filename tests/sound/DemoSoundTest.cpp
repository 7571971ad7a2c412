// The game's own sounds as the build wrote them into its folder: every WAV decodes in the
// generator's format and stays below -3 dBFS, loops start and end at silence, and the sound
// manager and the interface sound list load everything "scripts/sound.ini" names, on the null
// device.
#include "2DLib/SoundEffectList.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"
#include "platform/Archive.h"
#include "platform/Sound.h"
#include "platform/Time.h"
#include "shell/SoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kSoundIni = "scripts/sound.ini";
// -3 dBFS of 16-bit full scale, and what counts as silence at a loop's seam (1 %).
constexpr int32_t kPeak = 23197;
constexpr int32_t kSeam = 328;

// Binary mode keeps any '\r', which Sections strips itself. A file that cannot be opened gives an
// empty string and no error, so the callers assert on what they parsed: SetUp on m_ini, the WAV
// test on the number of sounds.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads a little-endian number of up to 4 bytes: 22 56 00 00 (hex) at offset 24 gives 0x5622 =
// 22050. Nothing checks the range here, so callers must first assert that the buffer is long
// enough.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(b[at + size_t(i)]) << (8 * i);
    return v;
}

// The sections of sound.ini, each with its keys in the order written.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> Sections(const std::string& text) {
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> out;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            // Creates the entry even when no key follows, so count() also finds an empty section.
            // A header that appears twice adds to the same list.
            out[section];
        } else if (const size_t eq = line.find(" = "); eq != std::string::npos && !section.empty()) {
            // Splits at the first " = ", spaces included: "Count = 5" gives "Count" and "5". Lines
            // without that separator, or ahead of the first section, are dropped.
            out[section].emplace_back(line.substr(0, eq), line.substr(eq + 3));
        }
    }
    return out;
}

// Runs each test inside the built game folder, because the ini, the manifest and the archives are
// opened by relative path. The working folder, archive container, test clock and ini cache are
// shared by the whole process, so TearDown has to put them all back.
class DemoSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = fs::current_path();
        fs::current_path(KV_GAME_DIR);
        g_IniCache.Clear();
        kvplat::UseTestClock(true, 5000);
        g_GameArchiveContainer = kvplat::ArcCreateContainerEx("demo", 0);
        // The archives are numbered from 0 without a gap; the loop ends at the first missing
        // number. If there are none, the container stays empty and the tests that read sounds fail
        // instead.
        for (int i = 0; fs::exists("kvarch" + std::to_string(i) + "_eng_demo.cpr"); ++i)
            ASSERT_TRUE(kvplat::ArcAppendArchive(g_GameArchiveContainer,
                                                 ("kvarch" + std::to_string(i) + "_eng_demo.cpr").c_str()));
        m_ini = Sections(ReadAll(kSoundIni));
        ASSERT_FALSE(m_ini.empty());
    }
    void TearDown() override {
        // The manager goes first, while the container its sounds are loaded from still exists.
        m_manager.reset();
        kvplat::ArcReleaseContainer(g_GameArchiveContainer);
        g_GameArchiveContainer = nullptr;
        kvplat::UseTestClock(false);
        g_IniCache.Clear();
        fs::current_path(m_old);
    }

    // Replaces any earlier manager of the same test. Init is checked with EXPECT because a
    // function that returns a value cannot use ASSERT.
    CSoundManager& Start() {
        m_manager = std::make_unique<CSoundManager>();
        m_manager->LoadBuildingStreams();
        EXPECT_TRUE(m_manager->Init());
        return *m_manager;
    }

    // Every stream file the stream sections name (music, atmospheres, stings).
    std::set<std::string> Streams() const {
        std::set<std::string> files;
        for (const char* s : {"Hauptmenu", "Region", "Towns", "SeaMap", "TownMapAtmo", "SeaMapAtmo",
                              "SeeschlachtAtmo", "Gebaeude", "Videos"}) {
            EXPECT_TRUE(m_ini.count(s)) << s;
            // EXPECT carries on after a failure, so this guard keeps at() from throwing on a
            // missing section.
            if (m_ini.count(s))
                for (const auto& [key, value] : m_ini.at(s))
                    if ((key.rfind("Titel", 0) == 0 && key != "Titel") || key.rfind("Video", 0) == 0)
                        files.insert(value);
        }
        return files;
    }

    fs::path m_old;
    // Pairs in a vector rather than a map, because the menu music test takes the first key of its
    // section.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> m_ini;
    std::unique_ptr<CSoundManager> m_manager;
};

TEST_F(DemoSoundTest, EveryWavIs16BitMono22kHzBelowMinus3DbAndLoopsMeetAtSilence) {
    // The sounds are the manifest's lines that carry a length.
    std::istringstream manifest(ReadAll("data.manifest"));
    std::string line;
    std::vector<std::pair<std::string, uint32_t>> sounds;
    while (std::getline(manifest, line)) {
        // Only the text before the tab is split into fields; the length in milliseconds follows
        // the tab.
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        std::istringstream fields(line.substr(0, tab));
        std::string sha, size, name;
        fields >> sha >> size >> name;
        // Drops a prefix up to the colon: "x:musik/a.wav" becomes "musik/a.wav". Without a colon,
        // npos + 1 wraps to 0 and the whole name stays.
        sounds.emplace_back(name.substr(name.find(':') + 1),
                            uint32_t(std::strtoul(line.c_str() + tab + 1, nullptr, 10)));
    }
    // Keeps an empty or unreadable manifest from passing with no sound checked.
    ASSERT_GE(sounds.size(), 60u);
    const std::set<std::string> streams = Streams();
    size_t loops = 0;
    for (const auto& [name, ms] : sounds) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> wav = kvplat::SndReadFile(g_GameArchiveContainer, name.c_str());
        // 44 header bytes and one 16-bit sample. The header reads below and pcm.front() and
        // pcm.back() rely on this minimum.
        ASSERT_GE(wav.size(), 46u);
        EXPECT_TRUE(kvplat::SndImageDecodes(wav.data(), uint32_t(wav.size())));
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(Le(wav, 20, 2), 1u);  // PCM
        EXPECT_EQ(Le(wav, 22, 2), 1u);  // mono
        EXPECT_EQ(Le(wav, 24, 4), 22050u);
        EXPECT_EQ(Le(wav, 34, 2), 16u);
        const uint32_t bytes = Le(wav, 40, 4);
        // The data must fill the rest of the file, with no chunk behind it. This is an ASSERT
        // because the sample loop trusts the size.
        ASSERT_EQ(bytes, wav.size() - 44);
        // Whole milliseconds, rounded down: 1000 samples are 2000 bytes and give 1000000 / 22050 =
        // 45.
        EXPECT_EQ(ms, bytes / 2 * 1000 / 22050);
        std::vector<int32_t> pcm(bytes / 2);
        int32_t peak = 0;
        for (size_t i = 0; i < pcm.size(); ++i) {
            // The cast restores the sign: 0xFFFF becomes -1, not 65535.
            pcm[i] = int16_t(Le(wav, 44 + 2 * i, 2));
            peak = std::max(peak, std::abs(pcm[i]));
        }
        EXPECT_LE(peak, kPeak);
        // A lower bound too, so a silent or very faint file fails: the peak must lie from 11599 to
        // 23197.
        EXPECT_GT(peak, kPeak / 2);
        if (streams.count(name) && name.rfind("musik/", 0) == 0) {
            ++loops;
            EXPECT_LE(std::abs(pcm.front()), kSeam);
            EXPECT_LE(std::abs(pcm.back()), kSeam);
        }
    }
    EXPECT_EQ(loops, 10u);  // five music loops and five atmospheres
}

TEST_F(DemoSoundTest, EverySoundListLoadsItsCountWithEveryFileFoundAndTheInterfaceSlotsLoad) {
    CSoundManager& manager = Start();
    size_t lists = 0;
    for (const auto& [section, keys] : m_ini) {
        if (section.rfind("SoundList", 0) != 0)
            continue;
        SCOPED_TRACE(section);
        ++lists;
        // Skips the 9 letters of "SoundList", so "SoundList8000" gives 8000. stoul throws, and the
        // test fails, if no number follows.
        const uint32_t id = uint32_t(std::stoul(section.substr(9)));
        manager.LoadSoundList(kSoundIni, id);
        uint32_t count = 0;
        for (const auto& [key, value] : keys)
            if (key == "Count")
                count = uint32_t(std::stoul(value));
        // A section without a Count key leaves 0 and fails here, so two zeros cannot pass as
        // equal.
        EXPECT_GT(count, 0u);
        EXPECT_EQ(manager.GetSoundListSize(id), count);
    }
    EXPECT_GE(lists, 25u);
    for (const char* named : {"SoundList8000", "SoundList6000", "SoundList7000", "SoundList1000",
                              "SoundList2000", "SoundList3000", "SoundList4000", "SoundList5000"})
        EXPECT_TRUE(m_ini.count(named)) << named;
    // Read after the loop above, when every list has been loaded; a size of 0 marks a sound whose
    // file was not found.
    for (const SoundTableEntry& entry : manager.GetSoundTable())
        EXPECT_GT(entry.fileSize, 0u) << entry.soundId << " " << entry.fileName;

    // The interface list the manager made, every slot from the archive.
    ASSERT_NE(g_SoundEffects, nullptr);
    for (int32_t slot = 0; slot < kSoundEffectSlotCount; ++slot) {
        g_SoundEffects->LoadSlot(slot);
        // Checked straight after its own load, since the list holds a limited number of slots and
        // a later load may evict this one.
        EXPECT_TRUE(g_SoundEffects->IsLoaded(slot)) << slot;
    }
}

// The battles' and the siege's lists the town view loads by number (guns, splashes, hits,
// collisions, boarding; falls, bows, crossbows, muskets, trebuchets, the ram, swords, impacts and
// the batteries): every one has samples, so every sound those figures play is found.
TEST_F(DemoSoundTest, EveryBattleAndSiegeListTheTownViewLoadsHasSamples) {
    CSoundManager& manager = Start();
    for (uint32_t base : {60000u, 61000u})
        for (uint32_t id = base; id <= base + (base == 60000u ? 90u : 100u); id += 10) {
            manager.LoadSoundList(kSoundIni, id);
            EXPECT_GT(manager.GetSoundListSize(id), 0u) << id;
        }
}

TEST_F(DemoSoundTest, EveryStreamHasALengthAndTheMenuMusicPlays) {
    CSoundManager& manager = Start();
    const std::set<std::string> streams = Streams();
    EXPECT_GE(streams.size(), 30u);
    for (const std::string& file : streams)
        EXPECT_GT(manager.GetStreamLengthMs(file.c_str()), 0u) << file;
    // Relies on the order in the ini: the section's first value must be the music file. at()
    // throws if the section is missing.
    const std::string menu = m_ini.at("Hauptmenu").front().second;
    manager.PlayMusic(menu.c_str(), 100, true, true);
    EXPECT_TRUE(manager.IsMusicPlaying());
}

}  // namespace
