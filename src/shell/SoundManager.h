#pragma once
// The game's music and sound: six streams (music and atmosphere, each with the one fading out
// behind it, the voice and the announcement) and twenty sample voices for short sounds
// addressed by sound id, loaded on demand into a cache of the twenty most recently used ones.
// Music and atmosphere cross-fade over 5000 ms; a building sinks the music to a floor and puts
// the atmosphere and chosen samples behind a low-pass filter.
//
// One object, g_SoundManager, made by the session loop and deleted by the shutdown. Only the
// main thread calls it; the one other thread is the music fade-out worker, which reaches the
// music stream only through the sound layer (under the device's lock) and which every
// operation that uses the music stream stops or joins first. Without a sound device every
// operation does nothing and returns its neutral value.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kvplat {
struct SndDriver;
struct SndSample;
struct SndStream;
}  // namespace kvplat

constexpr int32_t kSoundSlotCount = 20;
constexpr int32_t kSoundCacheSize = 20;
// PlayVoice's index for a voice given by file name.
constexpr uint16_t kVoiceByFileName = 0xFFFF;
// A whole fade takes this long, whatever the target volume.
constexpr uint32_t kSoundFadeMs = 5000;

// One loaded sample of a sound list.
struct SoundTableEntry {
    std::string fileName;
    uint16_t loudness = 100;  // percent
    uint32_t soundId = 0;
    uint32_t fileSize = 0;
};

struct SoundListRecord {
    uint32_t listId = 0;
    uint32_t sampleCount = 0;
};

class CSoundManager {
public:
    // Opens the output in one format (rate, bits, channels); null when that format does not
    // open. Init tries the formats in its fixed order.
    using DeviceOpener = std::function<kvplat::SndDriver*(int32_t rate, int32_t bits, int32_t channels)>;

    // Nothing open, volumes 80, building floor 3.
    CSoundManager();
    // Release, then nothing is left open.
    ~CSoundManager();
    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

    // Reads the building streams and the building floor from "scripts/sound.ini".
    void LoadBuildingStreams();
    // Opens the output in the first format that opens, from 44100 Hz 16 bit down to 11025 Hz
    // 8 bit (stereo); then allocates the sample voices and, when no output is published yet,
    // publishes it as g_DigitalDriver and makes the shared interface-sound list. False when no
    // format opened (the manager stays silent).
    // The opener is for tests; by default a real device, or the null device when headless.
    bool Init(const DeviceOpener& opener = nullptr);
    // Stops and frees everything and closes the output; a second call does nothing.
    void Release();

    // Appends the samples of section "SoundList<id>" of the file to the sound table.
    void LoadSoundList(const char* file, uint32_t listId);
    // The sample count of a loaded list; 0 when unknown.
    uint32_t GetSoundListSize(uint32_t listId) const;

    // Plays a sound of the table on a free voice. Volume 0..127 (-1: 127), pan 0..127 (64
    // centre). Filter: the voice goes behind the low-pass while a building is entered.
    // Reserve: the voice and its cached sound stay taken until released. Hold back: prepared
    // but neither given its volume nor started. Forced: plays also during an announcement or
    // a voice. The voice, or null when refused.
    kvplat::SndSample* PlaySample(uint32_t soundId, bool filter, bool reserve, int32_t volume, int32_t pan,
                                  bool holdBack = false, bool forced = false);
    void SetSampleVolume(kvplat::SndSample* sample, int32_t volume);
    void SetSamplePan(kvplat::SndSample* sample, int32_t pan);
    // Clears the voice's reserved and filter marks.
    void ReleaseSample(kvplat::SndSample* sample);
    void StopAllSamples();
    int32_t CountPlayingSamples();
    bool IsSound7100Playing();

    // Music: level 0..100 percent of the music volume. At once: no fade-in, the old music
    // ends at once. The length in ms when it fades in, else 0.
    uint32_t PlayMusic(const char* file, int32_t level, bool atOnce, bool loop);
    // A looping atmosphere from startMs on; the ms from there to its end, or 0.
    uint32_t PlayAtmosphere(const char* file, uint32_t startMs, int32_t level);
    // A building's stream by index, or with kVoiceByFileName the named file.
    void PlayVoice(uint16_t index, const char* file = nullptr);
    void StopVoice();
    void SetBuildingMode(bool on, uint16_t index);
    // Level: percent of the video volume.
    void PlayAnnouncement(const char* file, int8_t level);
    void ResumeMusic();
    void ResumeAfterAnnouncement();
    // Lowers the music to silence over 5000 ms on a worker thread, then closes it.
    void FadeOutMusic();
    void StopMusic();
    // Once per frame: moves the fading streams one step on.
    void UpdateFades();

    bool IsMusicPlaying();
    bool IsAtmospherePlaying();
    // The music's status, else the atmosphere's, else 1.
    uint32_t GetStreamStatus();
    // -1 without device, 0 without music, else the music's ms to its end.
    int32_t GetMusicRemainingMs();
    // The file's length as a stream in ms; 0 when it does not open.
    uint32_t GetStreamLengthMs(const char* file);

    void SetMusicVolume(int32_t volume);
    void SetEffectsVolume(int32_t volume);
    void SetVideoVolume(int32_t volume);

    // What the other windows and the tests read.
    kvplat::SndDriver* GetDriver() const { return m_driver; }
    bool HasDevice() const { return m_driver != nullptr; }
    bool IsLowPassActive() const { return m_lowPassActive; }
    bool IsAnnouncementActive() const { return m_announcementActive; }
    bool IsVoiceActive() const { return m_voiceActive; }
    bool IsFadeOutRunning() const { return m_fadeOutRunning.load(); }
    int32_t GetMusicVolume() const { return m_musicVolume.load(); }
    int32_t GetEffectsVolume() const { return m_effectsVolume; }
    int32_t GetVideoVolume() const { return m_videoVolume; }
    uint8_t GetBuildingFloor() const { return m_buildingFloor; }
    const std::vector<SoundTableEntry>& GetSoundTable() const { return m_soundTable; }
    const std::vector<SoundListRecord>& GetSoundLists() const { return m_soundLists; }
    const std::vector<std::string>& GetBuildingStreams() const { return m_buildingStreams; }
    // The cached sound ids, newest first (0: empty place).
    const uint32_t* GetCacheIds() const { return m_cacheIds; }
    kvplat::SndSample* GetSlot(int32_t slot) const;
    bool IsSlotReserved(int32_t slot) const;
    bool IsSlotFiltered(int32_t slot) const;
    kvplat::SndStream* GetMusicStream() const { return m_music; }
    kvplat::SndStream* GetPreviousMusicStream() const { return m_previousMusic; }
    kvplat::SndStream* GetAtmosphereStream() const { return m_atmosphere; }
    kvplat::SndStream* GetPreviousAtmosphereStream() const { return m_previousAtmosphere; }
    kvplat::SndStream* GetVoiceStream() const { return m_voice; }
    kvplat::SndStream* GetAnnouncementStream() const { return m_announcement; }

    // Written directly by the session loop and the options (SWAPSPEAKER).
    bool m_swappedSpeakers = false;
    // Written directly by the tutorial overlay: true while it exists.
    bool m_tutorial = false;

private:
    void CloseFinishedStreams();
    void MoveMusicToFade(bool toSilence);
    void MoveAtmosphereToFade();
    void FadeMusicIn();
    // Stops the fade-out worker (if one is left), waits for it and closes the music it
    // faded: the fade's end, reached early when the worker still ran.
    void FinishFadeOut();
    // The same once the worker has finished on its own; nothing while it runs.
    void ReapFadeOut();
    void FadeOutThread();
    // A voice by file name that has ended or been stopped outside a building gives the
    // music back, as leaving a building does.
    void VoiceEnded();
    kvplat::SndStream* OpenStream(const char* file);
    static void CloseStream(kvplat::SndStream*& stream);
    int32_t SlotOf(const kvplat::SndSample* sample) const;
    int32_t FirstSlotWithSound(uint32_t soundId) const;
    int32_t CachePlace(uint32_t soundId) const;
    const SoundTableEntry* FindSound(uint32_t soundId) const;
    std::vector<uint8_t> ReadSampleFile(const SoundTableEntry& entry) const;
    void AttachLowPass(kvplat::SndStream* stream, bool on);

    kvplat::SndStream* m_atmosphere = nullptr;
    kvplat::SndStream* m_previousAtmosphere = nullptr;
    kvplat::SndStream* m_music = nullptr;
    kvplat::SndStream* m_previousMusic = nullptr;
    kvplat::SndStream* m_voice = nullptr;
    kvplat::SndStream* m_announcement = nullptr;
    kvplat::SndSample* m_slots[kSoundSlotCount] = {};
    kvplat::SndDriver* m_driver = nullptr;

    std::vector<SoundTableEntry> m_soundTable;
    std::vector<SoundListRecord> m_soundLists;
    uint32_t m_slotSoundIds[kSoundSlotCount] = {};
    std::vector<std::string> m_buildingStreams;
    // Whole sample files, newest first.
    std::vector<uint8_t> m_cacheBlocks[kSoundCacheSize];
    uint32_t m_cacheIds[kSoundCacheSize] = {};

    // The fade-out worker, its mark (set while it runs), the request to stop early and the
    // music stream it fades (the main thread neither closes nor moves it meanwhile).
    std::thread m_fadeOutThread;
    std::atomic<bool> m_fadeOutRunning{false};
    std::atomic<bool> m_fadeOutStop{false};
    kvplat::SndStream* m_fadeOutStream = nullptr;

    bool m_slotReserved[kSoundSlotCount] = {};
    bool m_slotFiltered[kSoundSlotCount] = {};
    uint16_t m_playingCount = 0;
    std::atomic<int32_t> m_musicVolume{80};  // read again by the fade-out worker
    int32_t m_effectsVolume = 80;
    int32_t m_videoVolume = 80;
    uint8_t m_buildingFloor = 3;
    bool m_lowPassActive = false;
    bool m_atmosphereFading = false;
    bool m_musicFading = false;
    uint32_t m_atmosphereClock = 0;
    uint32_t m_previousAtmosphereClock = 0;
    uint32_t m_musicClock = 0;
    uint32_t m_previousMusicClock = 0;
    uint8_t m_atmosphereLevel = 0;
    uint8_t m_previousAtmosphereLevel = 0;
    uint8_t m_musicLevel = 0;
    uint8_t m_previousMusicLevel = 0;
    bool m_previousMusicToSilence = true;
    bool m_announcementActive = false;
    bool m_voiceActive = false;
};

// Made by the session loop (then LoadBuildingStreams and Init), deleted by the shutdown.
extern CSoundManager* g_SoundManager;
