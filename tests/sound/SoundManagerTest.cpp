// The sound manager on the null device: the sample cache and its voices, the fades driven by
// a frame time the test sets, building mode, announcements, the fade-out worker on the test
// clock, and the output formats it tries.
#include "shell/SoundManager.h"
#include "2DLib/FrameClockStep.h"
#include "SoundFixture.h"
#include "files/IniCache.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace kvtest {
namespace {

using kvplat::SndSample;

std::string Text(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

class SoundManagerTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        g_IniCache.Clear();
        g_FrameTime = 100000;
    }
    void TearDown() override {
        m_manager.reset();
        SoundTest::TearDown();
        g_IniCache.Clear();
    }

    // The manager as the session loop makes it, on the null device, capturing its output.
    CSoundManager& Start() {
        m_manager = std::make_unique<CSoundManager>();
        m_manager->LoadBuildingStreams();
        EXPECT_TRUE(m_manager->Init());
        kvplat::SndCaptureOutput(g_DigitalDriver, true);
        return *m_manager;
    }

    // Sound list 1 in "scripts/sounds.ini": each sound id with its file "s<id>.wav" (level
    // 100 + id, the given length) and loudness.
    struct Sound {
        uint32_t id;
        uint32_t ms;
        int32_t loudness = 100;
    };
    void WriteSounds(const std::vector<Sound>& sounds) {
        std::vector<std::string> lines = {"[SoundList1]", "Count=" + std::to_string(sounds.size()), "Files=x",
                                          "IDs="};
        for (const Sound& s : sounds)
            lines[3] += std::to_string(s.id) + " ";
        for (const Sound& s : sounds) {
            const std::string file = "s" + std::to_string(s.id) + ".wav";
            lines.insert(lines.end(), {"[SAMPLE" + std::to_string(s.id) + "]", "SampleFile=" + file,
                                       "Loudness=" + std::to_string(s.loudness)});
            WriteGameFile(file, LevelWav(int32_t(100 + s.id), s.ms));
        }
        WriteGameFile("scripts/sounds.ini", Bytes(Text(lines)));
    }
    void LoadSounds() { m_manager->LoadSoundList("scripts/sounds.ini", 1); }

    SndSample* Play(uint32_t id, int32_t volume = 127, bool reserve = false, bool forced = false) {
        return m_manager->PlaySample(id, false, reserve, volume, 64, false, forced);
    }
    std::vector<uint32_t> Cache() const {
        const uint32_t* ids = m_manager->GetCacheIds();
        return std::vector<uint32_t>(ids, ids + kSoundCacheSize);
    }
    // Frames of the game: the frame time moves on and the fades take their step.
    void Frames(uint32_t ms, uint32_t frameMs = 20) {
        for (uint32_t t = 0; t < ms; t += frameMs) {
            g_FrameTime += frameMs;
            m_manager->UpdateFades();
        }
    }
    static int32_t Volume(kvplat::SndStream* stream) { return kvplat::SndStreamVolume(stream); }
    // Waits (in real time) until the fade-out worker has finished.
    bool WaitForFadeOut() {
        for (int i = 0; i < 2000 && m_manager->IsFadeOutRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !m_manager->IsFadeOutRunning();
    }

    std::unique_ptr<CSoundManager> m_manager;
};

// Twenty voices and a cache of the twenty most recently used sounds: a request that would
// need a twenty-first voice, or would push out a sound still playing or held, is refused and
// leaves the cache as it was.
TEST_F(SoundManagerTest, TheCacheGivesUpOnlyASoundNoVoicePlaysOrHolds) {
    std::vector<Sound> sounds = {{1, 2000}};
    for (uint32_t id = 2; id <= 21; ++id)
        sounds.push_back({id, 100});
    WriteSounds(sounds);
    Start();
    LoadSounds();
    SndSample* first = Play(1, 127, true);
    ASSERT_NE(first, nullptr);
    for (uint32_t id = 2; id <= 20; ++id)
        ASSERT_NE(Play(id), nullptr) << id;
    EXPECT_EQ(m_manager->CountPlayingSamples(), 20);
    const std::vector<uint32_t> full = Cache();
    EXPECT_EQ(full.front(), 20u);
    EXPECT_EQ(full.back(), 1u);

    // All twenty play.
    EXPECT_EQ(Play(21), nullptr);
    EXPECT_EQ(Cache(), full);
    // Nineteen have ended; the oldest sound still plays.
    SoundTest::Play(200);
    EXPECT_EQ(m_manager->CountPlayingSamples(), 1);
    EXPECT_EQ(Play(21), nullptr);
    EXPECT_EQ(Cache(), full);
    // It has ended too, but its voice holds it.
    SoundTest::Play(2000);
    EXPECT_EQ(m_manager->CountPlayingSamples(), 0);
    EXPECT_TRUE(m_manager->IsSlotReserved(0));
    EXPECT_EQ(Play(21), nullptr);
    EXPECT_EQ(Cache(), full);
    // Released, it makes room.
    m_manager->ReleaseSample(first);
    ASSERT_NE(Play(21), nullptr);
    const std::vector<uint32_t> after = Cache();
    EXPECT_EQ(after.front(), 21u);
    EXPECT_EQ(std::count(after.begin(), after.end(), 1u), 0);
    EXPECT_EQ(LevelNow(), 121 * 80 / 127);
}

TEST_F(SoundManagerTest, Sound6000NeverOverlapsItselfAndForcedSoundsPlayThroughAnAnnouncement) {
    WriteSounds({{6000, 500}, {7000, 500}, {7100, 500}});
    WriteGameFile("news.wav", LevelWav(50, 500));
    Start();
    LoadSounds();
    ASSERT_NE(Play(6000), nullptr);
    EXPECT_EQ(Play(6000), nullptr);
    EXPECT_NE(Play(7000), nullptr);
    EXPECT_NE(Play(7000), nullptr);
    EXPECT_EQ(m_manager->CountPlayingSamples(), 3);

    m_manager->PlayAnnouncement("news.wav", 100);
    EXPECT_TRUE(m_manager->IsAnnouncementActive());
    EXPECT_EQ(m_manager->CountPlayingSamples(), 0);
    EXPECT_EQ(Play(7100), nullptr);
    EXPECT_FALSE(m_manager->IsSound7100Playing());
    EXPECT_NE(Play(7100, 127, false, true), nullptr);
    EXPECT_TRUE(m_manager->IsSound7100Playing());
    EXPECT_NE(Play(6000, 127, false, true), nullptr);
    EXPECT_EQ(Play(6000, 127, false, true), nullptr);
    // Once the announcement has played, the music and the samples come back.
    SoundTest::Play(600);
    m_manager->ResumeAfterAnnouncement();
    EXPECT_FALSE(m_manager->IsAnnouncementActive());
    EXPECT_EQ(m_manager->GetAnnouncementStream(), nullptr);
    EXPECT_NE(Play(7100), nullptr);
}

TEST_F(SoundManagerTest, VolumeZeroCachesTheSoundWithoutPlayingIt) {
    WriteSounds({{5, 300}});
    Start();
    LoadSounds();
    EXPECT_EQ(Play(5, 0), nullptr);
    EXPECT_EQ(Cache().front(), 5u);
    EXPECT_EQ(m_manager->CountPlayingSamples(), 0);
    EXPECT_EQ(LevelNow(), 0);
    // It plays from the cache: the file is no longer read.
    std::filesystem::remove(m_folder / "s5.wav");
    ASSERT_NE(Play(5), nullptr);
    EXPECT_EQ(LevelNow(), 105 * 80 / 127);
}

TEST_F(SoundManagerTest, SlotVolumeAndPanFollowLoudnessEffectsVolumeAndSwappedSpeakers) {
    const struct {
        int32_t loudness, effects, volume, expected;
    } volumes[] = {
        {100, 80, -1, 80},     // -1 means full volume
        {50, 80, 127, 40},     //
        {150, 100, 100, 117},  // effects x volume / 127 is taken first: 78, then 150 x 78 / 100
        {200, 127, 127, 127},  // clamped
    };
    for (const auto& c : volumes) {
        SCOPED_TRACE(testing::Message()
                     << c.loudness << "% at effects " << c.effects << ", volume " << c.volume);
        WriteSounds({{9, 300, c.loudness}});
        g_IniCache.Clear();
        Start();
        LoadSounds();
        m_manager->SetEffectsVolume(c.effects);
        SndSample* s = Play(9, c.volume);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(kvplat::SndSampleVolume(s), c.expected);
        m_manager.reset();
    }
    const struct {
        bool swapped;
        int32_t pan, expected;
    } pans[] = {{false, 100, 100}, {true, 100, 27}, {true, 0, 127}, {true, 64, 63}};
    WriteSounds({{9, 300}});
    g_IniCache.Clear();
    Start();
    LoadSounds();
    for (const auto& c : pans) {
        SCOPED_TRACE(testing::Message() << "pan " << c.pan << (c.swapped ? " swapped" : ""));
        m_manager->m_swappedSpeakers = c.swapped;
        SndSample* s = m_manager->PlaySample(9, false, false, 127, c.pan);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(kvplat::SndSamplePan(s), c.expected);
        m_manager->SetSamplePan(s, c.pan);
        EXPECT_EQ(kvplat::SndSamplePan(s), c.expected);
    }
}

TEST_F(SoundManagerTest, MusicFadesInFromSilenceTo80InFiveSecondsOneStepEvery62Ms) {
    WriteGameFile("theme.wav", LevelWav(1000, 300));
    Start();
    EXPECT_EQ(m_manager->PlayMusic("theme.wav", 100, false, true), 300u);
    kvplat::SndStream* music = m_manager->GetMusicStream();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(Volume(music), 0);
    for (int32_t step = 1; step <= 80; ++step) {
        g_FrameTime += 61;
        m_manager->UpdateFades();
        ASSERT_EQ(Volume(music), step - 1);
        g_FrameTime += 1;
        m_manager->UpdateFades();
        ASSERT_EQ(Volume(music), step);
    }
    Frames(1000);
    EXPECT_EQ(Volume(music), 80);
    // It loops on meanwhile.
    EXPECT_TRUE(m_manager->IsMusicPlaying());
}

TEST_F(SoundManagerTest, ABuildingSinksTheMusicToItsFloorAndLeavingBringsItBack) {
    WriteGameFile("scripts/sound.ini",
                  Bytes(Text({"[Gebaeude]", "Titel=2", "Titel0=inn.wav", "Titel1=hall.wav"})));
    WriteGameFile("inn.wav", LevelWav(7, 200));
    WriteGameFile("theme.wav", LevelWav(1000, 300));
    WriteSounds({{3, 100}});
    Start();
    LoadSounds();
    EXPECT_EQ(m_manager->GetBuildingFloor(), 2);
    ASSERT_EQ(m_manager->GetBuildingStreams().size(), 2u);
    m_manager->PlayMusic("theme.wav", 100, true, true);
    kvplat::SndStream* music = m_manager->GetMusicStream();
    EXPECT_EQ(Volume(music), 80);

    m_manager->SetBuildingMode(true, 0);
    EXPECT_TRUE(m_manager->IsVoiceActive());
    EXPECT_NE(m_manager->GetVoiceStream(), nullptr);
    EXPECT_EQ(m_manager->GetPreviousMusicStream(), music);
    Frames(5000);
    EXPECT_EQ(Volume(music), 2);
    EXPECT_EQ(kvplat::SndStreamStatus(music), kvplat::kSmpPlaying);
    // Inside, unforced samples and new music wait.
    EXPECT_EQ(Play(3), nullptr);
    EXPECT_EQ(m_manager->PlayMusic("theme.wav", 100, false, true), 0u);
    // The building's voice loops.
    SoundTest::Play(500);
    EXPECT_EQ(kvplat::SndStreamStatus(m_manager->GetVoiceStream()), kvplat::kSmpPlaying);

    m_manager->SetBuildingMode(false, 0);
    EXPECT_FALSE(m_manager->IsVoiceActive());
    EXPECT_EQ(m_manager->GetVoiceStream(), nullptr);
    EXPECT_EQ(m_manager->GetMusicStream(), music);
    Frames(2500);
    EXPECT_GT(Volume(music), 30);
    EXPECT_LT(Volume(music), 60);
    Frames(2500);
    EXPECT_EQ(Volume(music), 80);
    EXPECT_NE(Play(3), nullptr);
}

TEST_F(SoundManagerTest, TheFloorComesFromTheSoundFileAndTheFilterFromBuildingMode) {
    WriteGameFile("scripts/sound.ini",
                  Bytes(Text({"[Gebaeude]", "Titel=1", "Titel0=inn.wav", "m_BMusicVolumeInBuildings=9"})));
    WriteGameFile("inn.wav", LevelWav(7, 200));
    WriteGameFile("sea.wav", LevelWav(5, 200));
    WriteSounds({{3, 100}});
    CSoundManager fresh;
    EXPECT_EQ(fresh.GetBuildingFloor(), 3);
    Start();
    LoadSounds();
    EXPECT_EQ(m_manager->GetBuildingFloor(), 9);
    EXPECT_EQ(m_manager->PlayAtmosphere("sea.wav", 50, 100), 150u);
    kvplat::SndStream* sea = m_manager->GetAtmosphereStream();
    SndSample* filtered = m_manager->PlaySample(3, true, true, 127, 64);
    ASSERT_NE(filtered, nullptr);
    m_manager->SetBuildingMode(true, 0);
    EXPECT_TRUE(m_manager->IsLowPassActive());
    EXPECT_TRUE(kvplat::SndStreamLowPass(sea));
    // Entering stops the samples and frees their voices.
    EXPECT_EQ(m_manager->CountPlayingSamples(), 0);
    EXPECT_FALSE(m_manager->IsSlotReserved(0));
    m_manager->SetBuildingMode(false, 0);
    EXPECT_FALSE(kvplat::SndStreamLowPass(sea));
    // A filtered sample played inside goes behind the filter.
    m_manager->SetBuildingMode(true, 0);
    m_manager->m_tutorial = true;
    filtered = m_manager->PlaySample(3, true, false, 127, 64);
    ASSERT_NE(filtered, nullptr);
    EXPECT_TRUE(kvplat::SndSampleLowPass(filtered));
    EXPECT_FALSE(kvplat::SndSampleLowPass(m_manager->PlaySample(3, false, false, 127, 64)));
}

TEST_F(SoundManagerTest, MusicIsRefusedWithoutDeviceAtVolumeZeroDuringAFadeOutAndDuringAVoice) {
    WriteGameFile("theme.wav", LevelWav(1000, 300));
    WriteGameFile("speech.wav", LevelWav(9, 300));
    const struct {
        const char* name;
        bool realClock;  // the worker then takes its five real seconds
        void (*prepare)(CSoundManager&);
    } cases[] = {
        {"no device", false,
         [](CSoundManager& m) {
             m.Release();
             EXPECT_FALSE(m.HasDevice());
         }},
        {"music volume 0", false, [](CSoundManager& m) { m.SetMusicVolume(0); }},
        {"fade-out running", true,
         [](CSoundManager& m) {
             m.PlayMusic("theme.wav", 100, true, true);
             m.FadeOutMusic();
             EXPECT_TRUE(m.IsFadeOutRunning());
         }},
        {"voice active", false, [](CSoundManager& m) { m.PlayVoice(kVoiceByFileName, "speech.wav"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvplat::UseTestClock(!c.realClock, 5000);
        Start();
        c.prepare(*m_manager);
        kvplat::SndStream* before = m_manager->GetMusicStream();
        EXPECT_EQ(m_manager->PlayMusic("theme.wav", 100, false, true), 0u);
        EXPECT_EQ(m_manager->PlayMusic("theme.wav", 100, true, true), 0u);
        EXPECT_EQ(m_manager->GetMusicStream(), before);
        // Stopping the music stops the worker first.
        m_manager->StopMusic();
        EXPECT_FALSE(m_manager->IsFadeOutRunning());
        EXPECT_EQ(m_manager->GetMusicStream(), nullptr);
        m_manager.reset();
    }
}

TEST_F(SoundManagerTest, FormatsAreTriedFrom44kHz16BitDownTo11kHz8Bit) {
    using Format = std::tuple<int32_t, int32_t, int32_t>;
    const std::vector<Format> order = {{44100, 16, 2}, {22050, 16, 2}, {11025, 16, 2},
                                       {44100, 8, 2},  {22050, 8, 2},  {11025, 8, 2}};
    for (size_t accepted = 0; accepted <= order.size(); ++accepted) {
        SCOPED_TRACE(testing::Message() << "accepts attempt " << accepted);
        std::vector<Format> tried;
        auto opener = [&](int32_t rate, int32_t bits, int32_t channels) -> kvplat::SndDriver* {
            tried.emplace_back(rate, bits, channels);
            return tried.size() == accepted + 1 ? kvplat::SndOpenDigitalDriver(rate, bits, channels)
                                                : nullptr;
        };
        CSoundManager manager;
        const bool opened = manager.Init(opener);
        EXPECT_EQ(opened, accepted < order.size());
        EXPECT_EQ(tried,
                  std::vector<Format>(order.begin(), order.begin() + std::min(accepted + 1, order.size())));
        EXPECT_EQ(g_DigitalDriver, manager.GetDriver());
        EXPECT_EQ(g_SoundEffects != nullptr, opened);
        if (opened) {
            int32_t rate = 0, bits = 0;
            kvplat::SndGetDigitalFormat(g_DigitalDriver, &rate, &bits, nullptr);
            EXPECT_EQ(Format(rate, bits, 2), order[accepted]);
            EXPECT_NE(manager.GetSlot(19), nullptr);
        }
        manager.Release();
        EXPECT_EQ(g_DigitalDriver, nullptr);
        EXPECT_EQ(g_SoundEffects, nullptr);
    }
}

TEST_F(SoundManagerTest, WithoutADeviceEveryOperationGivesItsNeutralValue) {
    WriteSounds({{1, 100}});
    WriteGameFile("theme.wav", LevelWav(1000, 300));
    CSoundManager manager;
    EXPECT_FALSE(manager.Init([](int32_t, int32_t, int32_t) -> kvplat::SndDriver* { return nullptr; }));
    manager.LoadSoundList("scripts/sounds.ini", 1);
    EXPECT_EQ(manager.GetSoundListSize(1), 0u);
    EXPECT_EQ(manager.PlaySample(1, false, false, 127, 64), nullptr);
    EXPECT_EQ(manager.PlayMusic("theme.wav", 100, false, true), 0u);
    EXPECT_EQ(manager.PlayAtmosphere("theme.wav", 0, 100), 0u);
    EXPECT_EQ(manager.GetStreamStatus(), 1u);
    EXPECT_EQ(manager.GetMusicRemainingMs(), -1);
    EXPECT_EQ(manager.GetStreamLengthMs("theme.wav"), 0u);
    EXPECT_FALSE(manager.IsMusicPlaying());
    EXPECT_EQ(manager.CountPlayingSamples(), 0);
    manager.PlayVoice(kVoiceByFileName, "theme.wav");
    manager.SetBuildingMode(true, 0);
    manager.PlayAnnouncement("theme.wav", 100);
    manager.FadeOutMusic();
    manager.UpdateFades();
    EXPECT_FALSE(manager.IsVoiceActive());
    EXPECT_FALSE(manager.IsAnnouncementActive());
    EXPECT_FALSE(manager.IsFadeOutRunning());
}

TEST_F(SoundManagerTest, TheFadeOutWorkerLowersTheMusicToSilenceInFiveSecondsOrEndsItAtOnceAtVolumeZero) {
    WriteGameFile("theme.wav", LevelWav(1000, 300));
    Start();
    m_manager->PlayMusic("theme.wav", 100, true, true);
    kvplat::SndStream* music = m_manager->GetMusicStream();
    ASSERT_NE(music, nullptr);
    const uint32_t start = kvplat::TimeGetTime();
    m_manager->FadeOutMusic();
    ASSERT_TRUE(WaitForFadeOut());
    // The worker slept its way through the fall on the test clock: 80 steps of 62 ms.
    EXPECT_GE(kvplat::TimeGetTime() - start, 4960u);
    EXPECT_LT(kvplat::TimeGetTime() - start, 5000u);
    EXPECT_EQ(Volume(music), 0);
    kvplat::SndTakeCapturedOutput(g_DigitalDriver);
    EXPECT_EQ(LevelNow(), 0);
    EXPECT_FALSE(m_manager->IsMusicPlaying());
    EXPECT_EQ(m_manager->GetMusicStream(), nullptr);
    // New music may start now.
    EXPECT_EQ(m_manager->PlayMusic("theme.wav", 100, true, true), 0u);
    EXPECT_NE(m_manager->GetMusicStream(), nullptr);

    // At music volume 0 there is nothing to lower: the music ends at once, with no worker.
    m_manager->SetMusicVolume(0);
    m_manager->FadeOutMusic();
    EXPECT_FALSE(m_manager->IsFadeOutRunning());
    EXPECT_EQ(m_manager->GetMusicStream(), nullptr);
}

TEST_F(SoundManagerTest, ReleaseStopsARunningFadeOutBeforeItClosesTheMusic) {
    // On the real clock, so the worker is still lowering the music when the release comes.
    kvplat::UseTestClock(false);
    WriteGameFile("theme.wav", LevelWav(1000, 300));
    Start();
    m_manager->PlayMusic("theme.wav", 100, true, true);
    m_manager->FadeOutMusic();
    EXPECT_TRUE(m_manager->IsFadeOutRunning());
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const int32_t lowered = Volume(m_manager->GetMusicStream());
    EXPECT_LT(lowered, 80);
    EXPECT_GT(lowered, 60);
    m_manager->Release();
    EXPECT_FALSE(m_manager->IsFadeOutRunning());
    EXPECT_EQ(m_manager->GetMusicStream(), nullptr);
    EXPECT_EQ(g_DigitalDriver, nullptr);
}

// A speech by file name that ends, or is stopped, outside a building gives the music back
// and no longer holds off music, atmospheres and samples.
TEST_F(SoundManagerTest, AVoiceThatEndsOutsideABuildingGivesTheMusicBack) {
    WriteGameFile("scripts/sound.ini", Bytes(Text({"[Gebaeude]", "Titel=1", "Titel0=inn.wav"})));
    WriteGameFile("inn.wav", LevelWav(7, 200));
    WriteGameFile("theme.wav", LevelWav(1000, 300));
    WriteGameFile("speech.wav", LevelWav(9, 300));
    WriteGameFile("sea.wav", LevelWav(5, 300));
    WriteSounds({{3, 100}});
    Start();
    LoadSounds();
    m_manager->PlayMusic("theme.wav", 100, true, true);
    kvplat::SndStream* music = m_manager->GetMusicStream();

    // The tutorial's speech plays once and is closed by the fades when it has ended.
    m_manager->m_tutorial = true;
    m_manager->PlayVoice(kVoiceByFileName, "speech.wav");
    EXPECT_TRUE(m_manager->IsVoiceActive());
    Frames(5000);
    EXPECT_EQ(Volume(music), 2);
    SoundTest::Play(400);
    Frames(20);
    EXPECT_EQ(m_manager->GetVoiceStream(), nullptr);
    EXPECT_FALSE(m_manager->IsVoiceActive());
    EXPECT_EQ(m_manager->GetMusicStream(), music);
    Frames(5000);
    EXPECT_EQ(Volume(music), 80);

    // Without the tutorial a speech loops until it is stopped.
    m_manager->m_tutorial = false;
    m_manager->PlayVoice(kVoiceByFileName, "speech.wav");
    SoundTest::Play(400);
    EXPECT_EQ(Play(3), nullptr);
    m_manager->StopVoice();
    EXPECT_FALSE(m_manager->IsVoiceActive());
    EXPECT_NE(Play(3), nullptr);
    EXPECT_NE(m_manager->PlayAtmosphere("sea.wav", 0, 100), 0u);
    // A speech replaced by one that does not open has ended too.
    m_manager->PlayVoice(kVoiceByFileName, "speech.wav");
    EXPECT_TRUE(m_manager->IsVoiceActive());
    m_manager->PlayVoice(kVoiceByFileName, "missing.wav");
    EXPECT_FALSE(m_manager->IsVoiceActive());

    // Inside a building, stopping its voice changes nothing until the building is left.
    m_manager->SetBuildingMode(true, 0);
    m_manager->StopVoice();
    EXPECT_TRUE(m_manager->IsVoiceActive());
    m_manager->SetBuildingMode(false, 0);
    EXPECT_FALSE(m_manager->IsVoiceActive());
}

TEST_F(SoundManagerTest, SoundListsAreReadAsWrittenAndAListWithoutCountLoadsNothing) {
    WriteGameFile("a.wav", LevelWav(11, 100));
    WriteGameFile("b.wav", LevelWav(12, 100));
    WriteGameFile("scripts/lists.ini",
                  Bytes(Text({"[SoundList60000]", "Count=4", "Files=broadside", "IDs=60001 60002",
                              "[SoundList61100]", "Files=tower", "IDs=60001",  // no Count
                              "[SoundList61020]", "Count=2", "IDs=60001",      // no Files
                              "[SAMPLE60001]", "SampleFile=a.wav", "Loudness=70", "[SAMPLE60002]",
                              "SampleFile=b.wav"})));
    Start();
    testing::internal::CaptureStderr();
    for (uint32_t list : {60000u, 61100u, 61020u, 99u})
        m_manager->LoadSoundList("scripts/lists.ini", list);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("SoundList61100"), std::string::npos) << report;
    EXPECT_EQ(report.find("SoundList61020"), std::string::npos) << report;
    EXPECT_EQ(m_manager->GetSoundListSize(60000), 4u);
    EXPECT_EQ(m_manager->GetSoundListSize(61100), 0u);
    EXPECT_EQ(m_manager->GetSoundListSize(61020), 0u);
    const std::vector<SoundTableEntry>& table = m_manager->GetSoundTable();
    ASSERT_EQ(table.size(), 4u);
    // Fewer IDs than Count: the last one counts again.
    const uint32_t ids[] = {60001, 60002, 60002, 60002};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(table[i].soundId, ids[i]);
    EXPECT_EQ(table[0].loudness, 70);
    EXPECT_EQ(table[1].loudness, 100);
    EXPECT_EQ(table[0].fileSize, LevelWav(11, 100).size());
}

TEST_F(SoundManagerTest, SampleFilesThatChangedOrDoNotDecodePlayNothingAndCostTheCacheNothing) {
    WriteSounds({{1, 100}, {2, 100}, {3, 100}});
    Start();
    LoadSounds();
    ASSERT_NE(Play(1), nullptr);
    const std::vector<uint32_t> before = Cache();
    // Shorter than when the list was loaded.
    std::vector<uint8_t> cut = LevelWav(102, 100);
    cut.resize(cut.size() / 2);
    WriteGameFile("s2.wav", cut);
    // Same size, but no sound in it.
    WriteGameFile("s3.wav", std::vector<uint8_t>(LevelWav(103, 100).size(), 0x33));
    EXPECT_EQ(Play(2), nullptr);
    EXPECT_EQ(Play(3), nullptr);
    EXPECT_EQ(Cache(), before);
    EXPECT_EQ(m_manager->CountPlayingSamples(), 1);
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

// On a real device (SDL's dummy output, which mixes on its own thread) the main thread, the
// fade-out worker and the audio callback share the streams. Run under the sanitizers: no
// stream is read after it was freed, and the worker is always stopped before its music closes.
TEST_F(SoundManagerTest, OnARealDeviceTheWorkerTheCallbackAndTheMainThreadShareTheStreamsSafely) {
    kvplat::UseTestClock(false);
    WriteGameFile("theme.wav", LevelWav(1000, 300));
    WriteGameFile("sea.wav", LevelWav(500, 300));
    WriteSounds({{4, 50}});
    const char* headless = std::getenv("KORVALEN_HEADLESS");
    const std::string saved = headless ? headless : "";
    ::unsetenv("KORVALEN_HEADLESS");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    m_manager = std::make_unique<CSoundManager>();
    const bool opened = m_manager->Init();
    ::unsetenv("SDL_AUDIODRIVER");
    if (headless)
        ::setenv("KORVALEN_HEADLESS", saved.c_str(), 1);
    if (!opened || kvplat::SndIsNullDevice(m_manager->GetDriver()))
        GTEST_SKIP() << "no SDL dummy audio output here";
    LoadSounds();
    for (int round = 0; round < 30; ++round) {
        g_FrameTime += 20;
        m_manager->PlayMusic("theme.wav", 100, true, true);
        m_manager->FadeOutMusic();
        m_manager->SetMusicVolume(60 + round % 2);
        m_manager->PlaySample(4, round % 2 == 0, false, 127, round * 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        EXPECT_NE(m_manager->GetStreamStatus(), 1u);
        // The atmosphere replaces the music: the worker stops before it is closed.
        m_manager->PlayAtmosphere("sea.wav", uint32_t(round * 10), 100);
        EXPECT_FALSE(m_manager->IsFadeOutRunning());
        m_manager->UpdateFades();
    }
    m_manager->StopMusic();
    EXPECT_EQ(m_manager->GetStreamStatus(), 1u);
}

}  // namespace
}  // namespace kvtest
