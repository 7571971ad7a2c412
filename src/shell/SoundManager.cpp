/*
 * Plays short samples and long streams on one digital output. PlaySample takes a sound from the
 * table that LoadSoundList fills, keeps its data in a small cache with the newest first, and
 * starts it in a free slot. Music and atmosphere each have a current stream and a previous one
 * that fades away, and UpdateFades has to be called regularly to move their volumes along with
 * g_FrameTime. FadeOutMusic instead uses a worker thread, which must be joined through
 * FinishFadeOut before the music stream is moved or closed. Init has to succeed before sounds can
 * be loaded or played.
 */
#include "shell/SoundManager.h"

#include "2DLib/FrameClockStep.h"
#include "2DLib/SoundEffectList.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"
#include "platform/Archive.h"
#include "platform/Sound.h"
#include "platform/Time.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

CSoundManager* g_SoundManager = nullptr;

namespace {

constexpr const char* kSoundIni = "scripts/sound.ini";
constexpr const char* kBuildingSection = "Gebaeude";
// Bounds on what a sound file may ask for.
constexpr int32_t kMaxBuildingStreams = 1024;
constexpr int32_t kMaxSoundListCount = 4096;
constexpr int kNameSize = 260;
constexpr int kIdsSize = 8192;
// The fade-out worker looks at its stop request at least this often.
constexpr uint32_t kFadeOutPollMs = 20;

// Output formats in the order they are tried, all stereo.
struct OutputFormat {
    int32_t rate;
    int32_t bits;
};
// All 16-bit formats come before the 8-bit ones, so a lower rate is accepted sooner than a lower
// sample depth.
constexpr OutputFormat kOutputFormats[] = {{44100, 16}, {22050, 16}, {11025, 16},
                                           {44100, 8},  {22050, 8},  {11025, 8}};

// Takes 64 bits so that a product of level and volume is still exact when it is clamped.
int32_t ClampVolume(int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, kvplat::kSndMaxVolume)); }

// Milliseconds per volume step of a fade to `target`: the whole fade takes 5000 ms.
uint32_t FadeStepMs(int32_t target) { return target > 0 ? kSoundFadeMs / uint32_t(target) : kSoundFadeMs; }

// A level (percent) of a volume, as a stream volume.
int32_t LevelVolume(int32_t level, int32_t volume) { return ClampVolume(int64_t(level) * volume / 100); }

// Accepts a null stream, so callers can pass a member that may hold nothing.
void SetVolumeIfChanged(kvplat::SndStream* stream, int32_t volume) {
    if (stream != nullptr && kvplat::SndStreamVolume(stream) != volume)
        kvplat::SndSetStreamVolume(stream, volume);
}

uint32_t FileLength(const char* name) {
    if (name == nullptr || name[0] == 0)
        return 0;
    // The archive is asked first and a plain file second. A file found in neither has length 0.
    kvplat::ArcFile* file =
        g_GameArchiveContainer ? kvplat::ArcCreateFile(g_GameArchiveContainer, name) : nullptr;
    if (file == nullptr)
        file = kvplat::ArcCreateFile(nullptr, name);
    if (file == nullptr)
        return 0;
    const uint32_t length = kvplat::ArcFileLength(file);
    kvplat::ArcReleaseFile(file);
    return length;
}

// The blank-separated numbers of an "IDs" value.
std::vector<uint32_t> ParseIds(const char* text) {
    std::vector<uint32_t> ids;
    const char* p = text;
    // A character that starts no number is stepped over, so "12,15" gives 12 and 15 just as "12
    // 15" does.
    while (*p != 0) {
        char* end = nullptr;
        const long long value = std::strtoll(p, &end, 10);
        if (end == p) {
            ++p;
            continue;
        }
        ids.push_back(uint32_t(value));
        p = end;
    }
    return ids;
}

// The whole volume steps due since the fade's clock; the clock moves on by just those steps,
// so the part of a step that has passed counts towards the next one and a fade takes its
// 5000 ms at any frame rate.
uint32_t DueSteps(uint32_t& clock, int32_t target) {
    // With target 100 a step lasts 50 ms. A clock of 1000 at frame time 1120 gives 2 steps and
    // moves to 1100, leaving 20 ms for the next call.
    const uint32_t step = FadeStepMs(target);
    const uint32_t n = (g_FrameTime - clock) / step;
    clock += n * step;
    return n;
}

// One step of a fade up towards `target`; leaves `fading` as this stream has it.
void FadeUp(kvplat::SndStream* stream, uint32_t& clock, int32_t target, bool& fading) {
    // Set before the step count is known, so a frame too short for a step still keeps the fade
    // going.
    fading = true;
    const uint32_t n = DueSteps(clock, target);
    if (n == 0)
        return;
    // Counts up from the stream's present volume, so a stream taken back halfway through a
    // fade-down rises from where it was. The fade ends once a step would pass the target.
    int64_t v = int64_t(kvplat::SndStreamVolume(stream)) + n;
    if (v > target) {
        v = target;
        fading = false;
    }
    kvplat::SndSetStreamVolume(stream, int32_t(v));
}

// One step of a fade down: to silence, where the stream closes (floor < 0), or to the floor,
// where it keeps playing.
void FadeDown(kvplat::SndStream*& stream, uint32_t& clock, int32_t target, int32_t floor, bool& fading) {
    fading = true;
    const uint32_t n = DueSteps(clock, target);
    if (n == 0)
        return;
    const int32_t volume = kvplat::SndStreamVolume(stream);
    const int64_t v = int64_t(volume) - n;
    if (floor < 0 && v <= 0) {
        // The stream is a reference to the manager's member, so clearing it here keeps the next
        // UpdateFades away from a closed stream.
        kvplat::SndCloseStream(stream);
        stream = nullptr;
        fading = false;
    } else if (floor >= 0 && v <= floor) {
        fading = false;
        // With floor 2, volume 5 and 4 steps due, v is 1 and the stream is set to 2. A stream
        // already below the floor is not raised to it.
        if (volume > floor)
            kvplat::SndSetStreamVolume(stream, floor);
    } else {
        kvplat::SndSetStreamVolume(stream, int32_t(v));
    }
}

}  // namespace

CSoundManager::CSoundManager() = default;

CSoundManager::~CSoundManager() { Release(); }

// --- set-up and teardown ---

void CSoundManager::LoadBuildingStreams() {
    m_buildingStreams.clear();
    const int32_t count =
        std::clamp(g_IniCache.GetInt(kBuildingSection, "Titel", 0, kSoundIni), 0, kMaxBuildingStreams);
    for (int32_t i = 0; i < count; ++i) {
        char key[32];
        char name[kNameSize];
        std::snprintf(key, sizeof(key), "Titel%d", int(i));
        g_IniCache.GetString(kBuildingSection, key, "", name, kNameSize, kSoundIni);
        // An empty name is stored as well, so that position i in the list stays the stream of key
        // Titel i.
        m_buildingStreams.emplace_back(name);
    }
    const int32_t floor = g_IniCache.GetInt(kBuildingSection, "m_BMusicVolumeInBuildings", 0, kSoundIni);
    // A missing or zero entry gives a floor of 2, and other values are clamped to the volume
    // range.
    m_buildingFloor = uint8_t(floor == 0 ? 2 : ClampVolume(floor));
}

// Tries the formats until one opens. A second call finds the device open and returns true without
// touching it. A given opener takes the place of the platform's own call.
bool CSoundManager::Init(const DeviceOpener& opener) {
    if (m_driver != nullptr)
        return true;
    for (const OutputFormat& format : kOutputFormats) {
        m_driver = opener ? opener(format.rate, format.bits, 2)
                          : kvplat::SndOpenDigitalDevice(format.rate, format.bits, 2);
        if (m_driver != nullptr)
            break;
    }
    if (m_driver == nullptr)
        return false;
    // The slots get their handles once here and keep them until Release. PlaySample only picks
    // among them.
    for (kvplat::SndSample*& slot : m_slots) {
        slot = kvplat::SndAllocateSampleHandle(m_driver);
        kvplat::SndInitSample(slot);
    }
    // Published for the interface sounds, unless another output is published already (its
    // owner closes it, with the list made on it).
    if (g_DigitalDriver == nullptr) {
        g_DigitalDriver = m_driver;
        if (g_SoundEffects == nullptr)
            g_SoundEffects = new CSoundEffectList();
    }
    return true;
}

// Can be called again or without a device: the device part is then skipped and only the lists and
// flags are cleared.
void CSoundManager::Release() {
    // The worker still uses the music stream, so it has to be gone before any stream or the driver
    // is closed.
    FinishFadeOut();
    m_soundTable.clear();
    if (m_driver != nullptr) {
        // The voices end before the cache blocks are freed, because they were given those blocks
        // as their sound data.
        for (int32_t i = 0; i < kSoundSlotCount; ++i) {
            kvplat::SndEndSample(m_slots[i]);
            kvplat::SndReleaseSampleHandle(m_slots[i]);
            m_slots[i] = nullptr;
            m_slotSoundIds[i] = 0;
            m_slotReserved[i] = false;
            m_slotFiltered[i] = false;
        }
        for (int32_t i = 0; i < kSoundCacheSize; ++i) {
            // Swapping with an empty vector gives the memory back, which clear() alone need not
            // do.
            std::vector<uint8_t>().swap(m_cacheBlocks[i]);
            m_cacheIds[i] = 0;
        }
        for (kvplat::SndStream** stream :
             {&m_music, &m_previousMusic, &m_voice, &m_atmosphere, &m_previousAtmosphere, &m_announcement})
            CloseStream(*stream);
        // Nothing needs to drain: the layer frees voices under the device's lock. The
        // interface sounds' channels belong to the device, so the list goes before it.
        if (g_DigitalDriver == m_driver) {
            delete g_SoundEffects;
            g_SoundEffects = nullptr;
            g_DigitalDriver = nullptr;
        }
        // Closed after the samples and streams that were made on it. The null pointer then turns
        // later play calls away.
        kvplat::SndCloseDigitalDriver(m_driver);
        m_driver = nullptr;
    }
    m_soundLists.clear();
    m_atmosphereFading = false;
    m_musicFading = false;
    m_lowPassActive = false;
    m_announcementActive = false;
    m_voiceActive = false;
    m_buildingStreams.clear();
}

// Adds a list to those already loaded. Nothing is stored until Files, IDs and Count have all
// proved usable. Files only has to be present, since the sample names come from the SAMPLE
// sections.
void CSoundManager::LoadSoundList(const char* file, uint32_t listId) {
    if (m_driver == nullptr || file == nullptr)
        return;
    char section[32];
    std::snprintf(section, sizeof(section), "SoundList%d", int(int32_t(listId)));
    char files[kNameSize];
    std::vector<char> idText(kIdsSize);
    if (!g_IniCache.Lookup(section, "Files", files, kNameSize, file) || files[0] == 0)
        return;
    if (!g_IniCache.Lookup(section, "IDs", idText.data(), kIdsSize, file) || idText[0] == 0)
        return;
    const std::vector<uint32_t> ids = ParseIds(idText.data());
    const int32_t count = g_IniCache.GetInt(section, "Count", -1, file);
    if (count < 0 || count > kMaxSoundListCount || ids.empty()) {
        std::fprintf(stderr, "%s [%s]: no usable Count or IDs, the list is not loaded\n", file, section);
        return;
    }
    m_soundLists.push_back({listId, uint32_t(count)});
    // Count 4 with the IDs "7 9" adds entries for 7, 9, 9 and 9.
    for (int32_t i = 0; i < count; ++i) {
        // Fewer IDs than Count: the last one counts again for the rest.
        const uint32_t id = ids[std::min(size_t(i), ids.size() - 1)];
        char sampleSection[32];
        std::snprintf(sampleSection, sizeof(sampleSection), "SAMPLE%d", int(int32_t(id)));
        char name[kNameSize];
        g_IniCache.GetString(sampleSection, "SampleFile", "", name, kNameSize, file);
        SoundTableEntry entry;
        entry.fileName = name;
        entry.loudness =
            uint16_t(std::clamp(g_IniCache.GetInt(sampleSection, "Loudness", 100, file), 0, 0xFFFF));
        entry.soundId = id;
        // Kept as the size that ReadSampleFile later demands of the file.
        entry.fileSize = FileLength(name);
        m_soundTable.push_back(std::move(entry));
    }
}

// Gives the Count of the list, with repeated IDs included, and 0 for a list that was not loaded.
uint32_t CSoundManager::GetSoundListSize(uint32_t listId) const {
    for (const SoundListRecord& list : m_soundLists)
        if (list.listId == listId)
            return list.sampleCount;
    return 0;
}

// --- samples ---

kvplat::SndSample* CSoundManager::PlaySample(uint32_t soundId, bool filter, bool reserve, int32_t volume,
                                             int32_t pan, bool holdBack, bool forced) {
    // Checks whether the sound may play, brings its data to the front of the cache, then takes a
    // slot and starts it. Null means no voice was set up, which includes a call that only fills
    // the cache.
    if (m_driver == nullptr)
        return nullptr;
    // An announcement silences all unforced samples, while a voice does so only outside the
    // tutorial.
    if (!forced && (m_announcementActive || (m_voiceActive && !m_tutorial)))
        return nullptr;
    // A volume of -1 stands for the full volume.
    if (volume == -1)
        volume = kvplat::kSndMaxVolume;
    // This sound never overlaps itself.
    if (soundId == 6000) {
        const int32_t slot = FirstSlotWithSound(6000);
        if (slot >= 0 && kvplat::SndSampleStatus(m_slots[slot]) == kvplat::kSmpPlaying)
            return nullptr;
    }
    // Counts only playing voices. Slots that are reserved but idle are not in it, so the search
    // for a slot further down can still fail.
    if (CountPlayingSamples() >= kSoundSlotCount)
        return nullptr;

    const SoundTableEntry* entry = FindSound(soundId);
    const int32_t cached = CachePlace(soundId);
    if (cached >= 0) {
        // Moves the found block to the front and shifts the newer ones back by one: with the sound
        // at place 2, A B C D becomes C A B D. The ids must turn in the same way to stay matched
        // to their blocks.
        std::rotate(m_cacheBlocks, m_cacheBlocks + cached, m_cacheBlocks + cached + 1);
        std::rotate(m_cacheIds, m_cacheIds + cached, m_cacheIds + cached + 1);
    } else {
        if (entry == nullptr)
            return nullptr;
        std::vector<uint8_t> block = ReadSampleFile(*entry);
        // A file that is missing, short or does not decode is refused before it costs the
        // cache anything.
        if (block.empty() || !kvplat::SndImageDecodes(block.data(), uint32_t(block.size())))
            return nullptr;
        // The oldest sound leaves the cache, unless a voice still plays it or holds it.
        const int32_t last = kSoundCacheSize - 1;
        if (!m_cacheBlocks[last].empty()) {
            const int32_t holder = FirstSlotWithSound(m_cacheIds[last]);
            if (holder >= 0 &&
                (kvplat::SndSampleStatus(m_slots[holder]) == kvplat::kSmpPlaying || m_slotReserved[holder]))
                return nullptr;
        }
        // Turns the oldest place to the front, where the new block and id overwrite it. Place 0
        // now holds the requested sound on both paths.
        std::rotate(m_cacheBlocks, m_cacheBlocks + last, m_cacheBlocks + kSoundCacheSize);
        std::rotate(m_cacheIds, m_cacheIds + last, m_cacheIds + kSoundCacheSize);
        m_cacheBlocks[0] = std::move(block);
        m_cacheIds[0] = soundId;
    }
    // Volume 0 only brings the sound into the cache.
    if (volume == 0)
        return nullptr;

    int32_t slot = -1;
    for (int32_t i = 0; i < kSoundSlotCount && slot < 0; ++i)
        if (!m_slotReserved[i] && kvplat::SndSampleStatus(m_slots[i]) != kvplat::kSmpPlaying)
            slot = i;
    if (slot < 0)
        return nullptr;
    kvplat::SndSample* handle = m_slots[slot];
    kvplat::SndInitSample(handle);
    const std::vector<uint8_t>& block = m_cacheBlocks[0];
    // If the data is refused the slot's id is cleared, so later searches by sound do not find the
    // former sound in it.
    if (!kvplat::SndSetSampleFile(handle, block.data(), uint32_t(block.size()))) {
        m_slotSoundIds[slot] = 0;
        return nullptr;
    }
    m_slotSoundIds[slot] = soundId;
    SetSamplePan(handle, pan);
    // A held-back voice is loaded and panned but gets no volume and no start here; that is left to
    // whoever holds the returned handle.
    if (!holdBack) {
        const int32_t loudness = entry ? entry->loudness : 100;
        // With loudness 50, effects volume 64 and volume 127 this is 64 * 127 / 127 = 64, then 50
        // * 64 / 100 = 32.
        kvplat::SndSetSampleVolume(handle,
                                   ClampVolume(int64_t(loudness) * (m_effectsVolume * volume / 127) / 100));
        kvplat::SndStartSample(handle);
    }
    if (filter) {
        // The flag marks the slot as one to be filtered; the filter itself is switched on only
        // while building mode is active.
        m_slotFiltered[slot] = true;
        if (m_lowPassActive)
            kvplat::SndSetSampleLowPass(handle, true);
    }
    // A reserved slot is passed over by the search above even after its sound has ended, until
    // ReleaseSample, StopAllSamples or Release frees it.
    if (reserve)
        m_slotReserved[slot] = true;
    return handle;
}

// Finds the loudness by way of the slot's sound id and applies the same formula as PlaySample. A
// handle that is in no slot is ignored.
void CSoundManager::SetSampleVolume(kvplat::SndSample* sample, int32_t volume) {
    const int32_t slot = SlotOf(sample);
    if (slot < 0)
        return;
    const SoundTableEntry* entry = FindSound(m_slotSoundIds[slot]);
    if (entry == nullptr)
        return;
    const int32_t v = ClampVolume(int64_t(entry->loudness) * (volume * m_effectsVolume / 127) / 100);
    if (kvplat::SndSampleVolume(sample) != v)
        kvplat::SndSetSampleVolume(sample, v);
}

void CSoundManager::SetSamplePan(kvplat::SndSample* sample, int32_t pan) {
    if (SlotOf(sample) < 0)
        return;
    // With swapped speakers pan 0 becomes 127 and pan 100 becomes 27.
    const int32_t p = m_swappedSpeakers ? 127 - pan : pan;
    if (kvplat::SndSamplePan(sample) != p)
        kvplat::SndSetSamplePan(sample, p);
}

// Gives the slot back without stopping it. A sound still playing runs to its end, and only then
// can the slot be taken again.
void CSoundManager::ReleaseSample(kvplat::SndSample* sample) {
    const int32_t slot = SlotOf(sample);
    if (slot < 0)
        return;
    m_slotReserved[slot] = false;
    m_slotFiltered[slot] = false;
}

// Reservations are dropped too, so a handle given out before this call may soon carry another
// sound.
void CSoundManager::StopAllSamples() {
    for (int32_t i = 0; i < kSoundSlotCount; ++i) {
        kvplat::SndEndSample(m_slots[i]);
        m_slotReserved[i] = false;
        m_slotFiltered[i] = false;
    }
}

// Asks every slot afresh, and m_playingCount merely keeps the latest answer.
int32_t CSoundManager::CountPlayingSamples() {
    uint16_t count = 0;
    for (kvplat::SndSample* slot : m_slots)
        if (slot != nullptr && kvplat::SndSampleStatus(slot) == kvplat::kSmpPlaying)
            ++count;
    m_playingCount = count;
    return count;
}

bool CSoundManager::IsSound7100Playing() {
    const int32_t slot = FirstSlotWithSound(7100);
    return slot >= 0 && kvplat::SndSampleStatus(m_slots[slot]) == kvplat::kSmpPlaying;
}

// --- streams ---

uint32_t CSoundManager::PlayMusic(const char* file, int32_t level, bool atOnce, bool loop) {
    // Refuses when the resulting volume rounds down to nothing, for example level 1 at volume 60,
    // and while a fade-out or a voice is running. The length is returned only for music that is
    // faded in; an immediate start returns 0.
    if (m_driver == nullptr || level * m_musicVolume.load() / 100 == 0 || m_fadeOutRunning.load() ||
        m_voiceActive)
        return 0;
    // A running fade-out was turned away above, so this only collects a worker that has finished
    // its work.
    FinishFadeOut();
    CloseFinishedStreams();
    const uint8_t musicLevel = uint8_t(std::clamp(level, 0, 255));
    if (atOnce) {
        // Only ends the sounds. Unlike StopAllSamples it leaves the reservations in place.
        for (kvplat::SndSample* slot : m_slots)
            kvplat::SndEndSample(slot);
        MoveMusicToFade(true);
        m_music = OpenStream(file);
        if (m_music != nullptr) {
            m_musicLevel = musicLevel;
            kvplat::SndSetStreamVolume(m_music, LevelVolume(level, m_musicVolume.load()));
            kvplat::SndStartStream(m_music);
            // Loop count 0 repeats without end and 1 plays the file once.
            kvplat::SndSetStreamLoopCount(m_music, loop ? 0 : 1);
            // An immediate start cuts the atmosphere off, whereas the soft start below lets it
            // fade.
            CloseStream(m_atmosphere);
            CloseStream(m_previousAtmosphere);
            return 0;
        }
    }
    // Without atOnce, music that is already current stays and the request is dropped. After a
    // failed immediate start m_music is null, so the soft start is tried as well.
    if (m_music != nullptr)
        return 0;
    MoveAtmosphereToFade();
    m_music = OpenStream(file);
    if (m_music == nullptr)
        return 0;
    // Starts silent, and UpdateFades raises it from there with the clock that FadeMusicIn sets.
    kvplat::SndSetStreamVolume(m_music, 0);
    m_musicLevel = musicLevel;
    FadeMusicIn();
    kvplat::SndStartStream(m_music);
    kvplat::SndSetStreamLoopCount(m_music, loop ? 0 : 1);
    return kvplat::SndStreamMsLength(m_music);
}

uint32_t CSoundManager::PlayAtmosphere(const char* file, uint32_t startMs, int32_t level) {
    if (m_driver == nullptr || m_voiceActive || m_effectsVolume == 0)
        return 0;
    CloseFinishedStreams();
    MoveAtmosphereToFade();
    m_atmosphere = OpenStream(file);
    // When the file does not open, the old atmosphere still fades away but the music is left
    // alone, since it is moved only further down.
    if (m_atmosphere == nullptr)
        return 0;
    kvplat::SndSetStreamMsPosition(m_atmosphere, startMs);
    const uint32_t length = kvplat::SndStreamMsLength(m_atmosphere);
    // The time left to play: a stream of 60000 ms started at 15000 gives 45000, and a start beyond
    // the end gives 0.
    const uint32_t result = length > startMs ? length - startMs : 0;
    // An atmosphere replaces the music.
    MoveMusicToFade(true);
    kvplat::SndSetStreamVolume(m_atmosphere, 0);
    m_atmosphereLevel = uint8_t(std::clamp(level, 0, 255));
    m_atmosphereFading = true;
    m_atmosphereClock = g_FrameTime;
    kvplat::SndStartStream(m_atmosphere);
    kvplat::SndSetStreamLoopCount(m_atmosphere, 0);
    // An atmosphere that starts inside a building is muffled like those that SetBuildingMode found
    // running.
    if (m_lowPassActive)
        AttachLowPass(m_atmosphere, true);
    return result;
}

// Plays either a named file, which replaces the current voice, or a building's stream, which waits
// for none and gives way to a running voice. An index past the list leaves the name null, and the
// call then ends like a failed start.
void CSoundManager::PlayVoice(uint16_t index, const char* file) {
    if (m_driver == nullptr)
        return;
    // Clears away a voice that has ended, which would otherwise count as running and block a
    // building's stream.
    CloseFinishedStreams();
    // A running voice is not cut off by a building's stream.
    if (m_voice != nullptr && index != kVoiceByFileName)
        return;
    if (index == kVoiceByFileName)
        CloseStream(m_voice);
    const char* name = nullptr;
    if (index == kVoiceByFileName)
        name = file;
    else if (index < m_buildingStreams.size())
        name = m_buildingStreams[index].c_str();
    // At effects volume 0 nothing is opened, so m_voice stays null and the branch below ends the
    // voice state.
    if (m_effectsVolume != 0)
        m_voice = OpenStream(name);
    if (m_voice == nullptr) {
        // A speech replaced by one that does not start has ended all the same.
        VoiceEnded();
        return;
    }
    kvplat::SndSetStreamVolume(m_voice, ClampVolume(m_effectsVolume));
    if (m_tutorial) {
        AttachLowPass(m_atmosphere, true);
        AttachLowPass(m_previousAtmosphere, true);
    }
    // The music sinks to the building floor and keeps playing there.
    MoveMusicToFade(false);
    // From here on new music and atmospheres are refused until the voice state ends.
    m_voiceActive = true;
    // Without the tutorial the voice is a building's and loops until the building is left.
    kvplat::SndSetStreamLoopCount(m_voice, m_tutorial ? 1 : 0);
    kvplat::SndStartStream(m_voice);
}

// Ends the voice at once. VoiceEnded then brings the music back, unless building mode is on.
void CSoundManager::StopVoice() {
    CloseStream(m_voice);
    VoiceEnded();
}

void CSoundManager::SetBuildingMode(bool on, uint16_t index) {
    if (on) {
        // Set before PlayVoice, because VoiceEnded does nothing while it is true. A building
        // without a stream therefore does not bring the music back up.
        m_lowPassActive = true;
        AttachLowPass(m_atmosphere, true);
        AttachLowPass(m_previousAtmosphere, true);
        StopAllSamples();
        PlayVoice(index);
        return;
    }
    m_lowPassActive = false;
    AttachLowPass(m_atmosphere, false);
    AttachLowPass(m_previousAtmosphere, false);
    // Takes back the music that sank to the building floor and lets it rise again.
    FadeMusicIn();
    // A tutorial speech goes on when a building is left.
    if (!m_tutorial)
        CloseStream(m_voice);
    m_announcementActive = false;
    m_voiceActive = false;
}

void CSoundManager::PlayAnnouncement(const char* file, int8_t level) {
    if (m_driver == nullptr || m_videoVolume == 0)
        return;
    // Level 80 at a video volume of 50 gives 40.
    const int32_t volume = level * m_videoVolume / 100;
    StopAllSamples();
    // The worker must be gone before the music is paused here. If it was fading the music, that
    // music is closed and will not resume.
    FinishFadeOut();
    CloseStream(m_previousMusic);
    // The current music and atmosphere are paused so that ResumeMusic can continue them, while the
    // streams already fading out are closed.
    kvplat::SndPauseStream(m_music, true);
    kvplat::SndPauseStream(m_atmosphere, true);
    CloseStream(m_previousAtmosphere);
    // A second announcement replaces the first rather than leaving it open.
    CloseStream(m_announcement);
    m_announcement = OpenStream(file);
    if (m_announcement == nullptr)
        return;
    kvplat::SndSetStreamVolume(m_announcement, ClampVolume(volume));
    kvplat::SndStartStream(m_announcement);
    m_announcementActive = true;
}

void CSoundManager::ResumeMusic() {
    if (m_driver == nullptr)
        return;
    FinishFadeOut();
    CloseStream(m_announcement);
    if (m_music != nullptr && kvplat::SndStreamStatus(m_music) == kvplat::kSmpStopped) {
        // Silenced before it continues, so the music rises from 0 and does not come back at full
        // volume.
        kvplat::SndSetStreamVolume(m_music, 0);
        kvplat::SndPauseStream(m_music, false);
        FadeMusicIn();
    }
    // The atmosphere goes on at the volume it had when it was paused.
    if (m_atmosphere != nullptr && kvplat::SndStreamStatus(m_atmosphere) == kvplat::kSmpStopped)
        kvplat::SndPauseStream(m_atmosphere, false);
    m_announcementActive = false;
}

// Meant to be called repeatedly: it does nothing until the announcement has played to its end.
void CSoundManager::ResumeAfterAnnouncement() {
    if (m_announcement != nullptr && kvplat::SndStreamStatus(m_announcement) == kvplat::kSmpDone)
        ResumeMusic();
}

void CSoundManager::FadeOutMusic() {
    if (m_driver == nullptr)
        return;
    // An earlier worker must be joined, because assigning to a std::thread that is still joinable
    // ends the program. Joining also closes the music it was lowering, so a second call during a
    // fade stops the music at once.
    FinishFadeOut();
    if (m_music == nullptr)
        return;
    // At music volume 0 there is nothing to lower: the music ends now.
    if (m_musicVolume.load() <= 0) {
        CloseStream(m_music);
        return;
    }
    // The stream and both flags are set before the thread is made, so the worker finds them ready.
    m_fadeOutStream = m_music;
    m_fadeOutStop = false;
    m_fadeOutRunning = true;
    m_fadeOutThread = std::thread(&CSoundManager::FadeOutThread, this);
}

void CSoundManager::FadeOutThread() {
    // Lowers the music one volume step at a time so that it reaches silence 5000 ms after
    // the start, at whatever music volume the options give meanwhile; sleeps until the
    // next step. The stream is touched only through the sound layer, under its lock.
    kvplat::SndStream* stream = m_fadeOutStream;
    const uint32_t start = kvplat::TimeGetTime();
    int64_t lastStep = -1;
    while (!m_fadeOutStop.load()) {
        const int32_t d = m_musicVolume.load();
        if (d <= 0)
            break;
        const uint32_t step = FadeStepMs(d);
        const uint32_t elapsed = kvplat::TimeGetTime() - start;
        // At volume 100 a step is 50 ms, so after 1230 ms g is 24 and the stream is set to 76.
        // After 5000 ms g reaches 100 and the loop ends.
        const uint32_t g = elapsed / step;
        if (g >= uint32_t(d))
            break;
        if (int64_t(g) != lastStep) {
            kvplat::SndSetStreamVolume(stream, d - int32_t(g));
            lastStep = g;
        }
        // In the same example the next step is due in 25 * 50 - 1230 = 20 ms. The upper bound
        // keeps a join from waiting long, and the lower one keeps the loop from spinning.
        const uint32_t untilNext = (g + 1) * step - elapsed;
        kvplat::Sleep(std::clamp(untilNext, 1u, kFadeOutPollMs));
    }
    // Silent and stopped; the main thread closes it when it next looks at the music.
    kvplat::SndSetStreamVolume(stream, 0);
    kvplat::SndPauseStream(stream, true);
    // Cleared last, because ReapFadeOut takes a false value as the sign that the worker can be
    // joined and the stream closed.
    m_fadeOutRunning = false;
}

// Cuts off music and atmosphere without a fade, after the worker has let go of its stream. Voice
// and announcement go on.
void CSoundManager::StopMusic() {
    FinishFadeOut();
    CloseStream(m_music);
    CloseStream(m_atmosphere);
    CloseStream(m_previousMusic);
    CloseStream(m_previousAtmosphere);
    m_musicFading = false;
}

void CSoundManager::UpdateFades() {
    // Done first, so that music which the worker has brought to silence is closed before the fades
    // look at it.
    ReapFadeOut();
    const int32_t effects = m_effectsVolume;
    const int32_t music = m_musicVolume.load();
    if (m_atmosphereFading) {
        // Cleared first and set again by the fade helpers, so with neither stream left the block
        // is skipped from the next call on.
        m_atmosphereFading = false;
        if (m_atmosphere != nullptr)
            FadeUp(m_atmosphere, m_atmosphereClock, LevelVolume(m_atmosphereLevel, effects),
                   m_atmosphereFading);
        if (m_previousAtmosphere != nullptr)
            FadeDown(m_previousAtmosphere, m_previousAtmosphereClock,
                     LevelVolume(m_previousAtmosphereLevel, effects), -1, m_atmosphereFading);
    }
    if (m_musicFading) {
        m_musicFading = false;
        // While the fade-out worker lowers the music, it alone sets its volume.
        if (m_music != nullptr && !m_fadeOutRunning.load())
            FadeUp(m_music, m_musicClock, LevelVolume(m_musicLevel, music), m_musicFading);
        // A floor of -1 makes FadeDown close the stream at silence. Otherwise it stops at
        // m_buildingFloor, and FadeMusicIn can take the stream back.
        if (m_previousMusic != nullptr)
            FadeDown(m_previousMusic, m_previousMusicClock, LevelVolume(m_previousMusicLevel, music),
                     m_previousMusicToSilence ? -1 : int32_t(m_buildingFloor), m_musicFading);
    }
    // The tutorial's speech plays once: closed when it has ended.
    if (m_tutorial && m_voice != nullptr && kvplat::SndStreamStatus(m_voice) == kvplat::kSmpDone) {
        CloseStream(m_voice);
        VoiceEnded();
    }
}

// Finished streams are closed first, so a non-null pointer means the music has not ended. Paused
// music counts as playing, while music that has been moved to the fade does not.
bool CSoundManager::IsMusicPlaying() {
    CloseFinishedStreams();
    return m_music != nullptr;
}

bool CSoundManager::IsAtmospherePlaying() {
    CloseFinishedStreams();
    return m_atmosphere != nullptr;
}

// The music's status goes before the atmosphere's. Without a device or any current stream the
// answer is 1.
uint32_t CSoundManager::GetStreamStatus() {
    if (m_driver == nullptr)
        return 1;
    ReapFadeOut();
    if (m_music != nullptr)
        return kvplat::SndStreamStatus(m_music);
    if (m_atmosphere != nullptr)
        return kvplat::SndStreamStatus(m_atmosphere);
    return 1;
}

// Gives -1 without a device and 0 without current music.
int32_t CSoundManager::GetMusicRemainingMs() {
    if (m_driver == nullptr)
        return -1;
    ReapFadeOut();
    if (m_music == nullptr)
        return 0;
    return int32_t(kvplat::SndStreamMsLength(m_music)) - int32_t(kvplat::SndStreamMsPosition(m_music));
}

// Opens the file on the device just to ask its length and closes it again without starting it.
uint32_t CSoundManager::GetStreamLengthMs(const char* file) {
    kvplat::SndStream* stream = OpenStream(file);
    const uint32_t length = kvplat::SndStreamMsLength(stream);
    CloseStream(stream);
    return length;
}

// --- volumes ---

void CSoundManager::SetMusicVolume(int32_t volume) {
    if (m_driver == nullptr || volume == m_musicVolume.load())
        return;
    // The fade-out worker reads the new volume itself.
    if (m_music != nullptr) {
        if (!m_fadeOutRunning.load())
            SetVolumeIfChanged(m_music, LevelVolume(m_musicLevel, volume));
    } else if (m_previousMusic != nullptr) {
        SetVolumeIfChanged(m_previousMusic, LevelVolume(m_previousMusicLevel, volume));
    }
    // Stored even when no music is playing, so the next PlayMusic uses it and a running worker
    // picks it up in its next pass.
    m_musicVolume = volume;
}

void CSoundManager::SetEffectsVolume(int32_t volume) {
    const int32_t old = m_effectsVolume;
    for (int32_t i = 0; i < kSoundSlotCount; ++i) {
        const SoundTableEntry* entry = m_slots[i] ? FindSound(m_slotSoundIds[i]) : nullptr;
        if (entry == nullptr)
            continue;
        // A sample at 80 goes to 40 when the setting falls from 100 to 50. Coming from a setting
        // of 0, loudness 80 at a new setting of 50 also gives 40.
        const int32_t c = kvplat::SndSampleVolume(m_slots[i]);
        // Scaled from the old setting; from the loudness when there is nothing to scale
        // (also after an effects volume of 0).
        const int64_t v =
            c != 0 && old != 0 ? int64_t(volume) * c / old : int64_t(volume) * entry->loudness / 100;
        if (kvplat::SndSampleVolume(m_slots[i]) != ClampVolume(v))
            kvplat::SndSetSampleVolume(m_slots[i], ClampVolume(v));
    }
    if (m_atmosphere != nullptr)
        SetVolumeIfChanged(m_atmosphere, LevelVolume(m_atmosphereLevel, volume));
    else if (m_previousAtmosphere != nullptr)
        SetVolumeIfChanged(m_previousAtmosphere, LevelVolume(m_previousAtmosphereLevel, volume));
    m_effectsVolume = volume;
    // Turns the 0 to 127 setting into percent, so 64 becomes 50.
    if (g_SoundEffects != nullptr)
        g_SoundEffects->SetVolume(volume * 100 / 127);
}

void CSoundManager::SetVideoVolume(int32_t volume) {
    if (m_driver == nullptr)
        return;
    m_videoVolume = volume;
    SetVolumeIfChanged(m_announcement, ClampVolume(volume));
}

// --- queries for other windows and tests ---

kvplat::SndSample* CSoundManager::GetSlot(int32_t slot) const {
    // A slot number out of range gives null, and the two queries below answer false for it.
    return slot >= 0 && slot < kSoundSlotCount ? m_slots[slot] : nullptr;
}

bool CSoundManager::IsSlotReserved(int32_t slot) const {
    return slot >= 0 && slot < kSoundSlotCount && m_slotReserved[slot];
}

bool CSoundManager::IsSlotFiltered(int32_t slot) const {
    return slot >= 0 && slot < kSoundSlotCount && m_slotFiltered[slot];
}

// --- internal steps ---

void CSoundManager::CloseFinishedStreams() {
    // Collects a worker that has finished, which may already close the music.
    ReapFadeOut();
    // The music a running fade-out lowers is left to it.
    if (m_music != nullptr && !m_fadeOutRunning.load() &&
        kvplat::SndStreamStatus(m_music) == kvplat::kSmpDone)
        CloseStream(m_music);
    if (m_atmosphere != nullptr && kvplat::SndStreamStatus(m_atmosphere) == kvplat::kSmpDone)
        CloseStream(m_atmosphere);
    if (m_voice != nullptr && kvplat::SndStreamStatus(m_voice) == kvplat::kSmpDone) {
        CloseStream(m_voice);
        // A voice that ran out also ends the voice state, so the music can rise again.
        VoiceEnded();
    }
}

// Makes the current music the fading one and leaves m_music free. There is room for one fading
// stream, so music still fading from before is cut off.
void CSoundManager::MoveMusicToFade(bool toSilence) {
    FinishFadeOut();
    if (m_music == nullptr)
        return;
    CloseStream(m_previousMusic);
    m_previousMusic = m_music;
    m_music = nullptr;
    m_musicFading = true;
    // The fade counts from now, and the level goes with the stream so that its fade speed stays
    // right.
    m_previousMusicClock = g_FrameTime;
    m_previousMusicLevel = m_musicLevel;
    m_previousMusicToSilence = toSilence;
}

// Works like MoveMusicToFade but needs no join, since the worker never touches an atmosphere. A
// moved atmosphere always fades to silence.
void CSoundManager::MoveAtmosphereToFade() {
    if (m_atmosphere == nullptr)
        return;
    CloseStream(m_previousAtmosphere);
    m_previousAtmosphere = m_atmosphere;
    m_atmosphere = nullptr;
    m_atmosphereFading = true;
    m_previousAtmosphereClock = g_FrameTime;
    m_previousAtmosphereLevel = m_atmosphereLevel;
}

void CSoundManager::FadeMusicIn() {
    if (m_music == nullptr) {
        if (m_previousMusic == nullptr)
            return;
        // With no current music the fading one is taken back, keeping its level and its present
        // volume. If there is neither, nothing changes.
        m_music = m_previousMusic;
        m_musicLevel = m_previousMusicLevel;
        m_previousMusic = nullptr;
    }
    m_musicFading = true;
    m_musicClock = g_FrameTime;
}

// Asks the worker to stop, waits for it and closes the music it was lowering. Afterwards no other
// thread touches a stream, so the music can be changed. Without a worker it does nothing.
void CSoundManager::FinishFadeOut() {
    if (!m_fadeOutThread.joinable())
        return;
    m_fadeOutStop = true;
    m_fadeOutThread.join();
    m_fadeOutRunning = false;
    if (m_music != nullptr && m_music == m_fadeOutStream)
        CloseStream(m_music);
    m_fadeOutStream = nullptr;
}

// Joins only a worker that has reported its end, so it can be called every frame without waiting
// out a fade.
void CSoundManager::ReapFadeOut() {
    if (m_fadeOutThread.joinable() && !m_fadeOutRunning.load())
        FinishFadeOut();
}

void CSoundManager::VoiceEnded() {
    // In building mode the music stays down when a voice ends; leaving the building raises it
    // through SetBuildingMode.
    if (!m_voiceActive || m_lowPassActive)
        return;
    m_voiceActive = false;
    FadeMusicIn();
}

kvplat::SndStream* CSoundManager::OpenStream(const char* file) {
    // Without a device or a file name the answer is null, which callers treat like a file that did
    // not open.
    if (m_driver == nullptr || file == nullptr || file[0] == 0)
        return nullptr;
    return kvplat::SndOpenStream(m_driver, g_GameArchiveContainer, file);
}

// Takes the pointer by reference and clears it, so the member never keeps a closed stream.
void CSoundManager::CloseStream(kvplat::SndStream*& stream) {
    kvplat::SndCloseStream(stream);
    stream = nullptr;
}

// Also serves as the check that a handle belongs to this manager: null and foreign handles give
// -1.
int32_t CSoundManager::SlotOf(const kvplat::SndSample* sample) const {
    if (sample == nullptr)
        return -1;
    for (int32_t i = 0; i < kSoundSlotCount; ++i)
        if (m_slots[i] == sample)
            return i;
    return -1;
}

// A slot keeps its sound id after the sound has ended, so callers must still ask for the status.
int32_t CSoundManager::FirstSlotWithSound(uint32_t soundId) const {
    for (int32_t i = 0; i < kSoundSlotCount; ++i)
        if (m_slotSoundIds[i] == soundId)
            return i;
    return -1;
}

int32_t CSoundManager::CachePlace(uint32_t soundId) const {
    // Unused places have id 0 and an empty block, and the second test keeps them from matching
    // sound 0.
    for (int32_t i = 0; i < kSoundCacheSize; ++i)
        if (m_cacheIds[i] == soundId && !m_cacheBlocks[i].empty())
            return i;
    return -1;
}

// When an id is in the table more than once, the first entry counts.
const SoundTableEntry* CSoundManager::FindSound(uint32_t soundId) const {
    for (const SoundTableEntry& entry : m_soundTable)
        if (entry.soundId == soundId)
            return &entry;
    return nullptr;
}

std::vector<uint8_t> CSoundManager::ReadSampleFile(const SoundTableEntry& entry) const {
    // Read in full or not at all, and only when the file still has the size the table took.
    std::vector<uint8_t> data = kvplat::SndReadFile(g_GameArchiveContainer, entry.fileName.c_str());
    if (data.size() != entry.fileSize)
        data.clear();
    return data;
}

// Does nothing for a null stream, so both atmospheres can be passed without a check.
void CSoundManager::AttachLowPass(kvplat::SndStream* stream, bool on) {
    if (stream != nullptr)
        kvplat::SndSetStreamLowPass(stream, on);
}
