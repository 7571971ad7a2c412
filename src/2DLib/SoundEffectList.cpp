/*
 * Plays short sound effects on a fixed set of sample channels. A slot number selects a sound file;
 * Play loads its bytes when needed, hands them to the first idle channel and notes which slot that
 * channel carries. The number of loaded files is bounded, and the one loaded longest ago makes way
 * for a new one. The driver must be open before the list is built and closed after it is deleted,
 * the order StartInterfaceSounds and StopInterfaceSounds keep.
 */
#include "2DLib/SoundEffectList.h"

#include "2DLib/Graphics.h"
#include "files/ArchiveFile.h"
#include "platform/Sound.h"

#include <algorithm>

CSoundEffectList* g_SoundEffects = nullptr;
kvplat::SndDriver* g_DigitalDriver = nullptr;

namespace {

// Indexed by slot. Each slot needs an entry, because LoadSlot reads its first character; an empty
// name means there is nothing to load. Slots that name the same file load it separately.
const char* const kSlotFiles[kSoundEffectSlotCount] = {
    "musik\\MenueSounds\\okbottun_menu.WAV",
    "musik\\MenueSounds\\alleButtons.WAV",
    "musik\\SeekarteWaves\\hawk.wav",
    "musik\\SeekarteWaves\\hawk.wav",
    "musik\\SeekarteWaves\\hawk.wav",
    "musik\\SeekarteWaves\\hawk.wav",
    "musik\\SeekarteWaves\\hawk.wav",
    "sound/sound02.wav",
    "sound/sound03.wav",
    "sound/sound04.wav",
    "sound/sound05.wav",
    "sound/sound06.wav",
    "sound/sound07.wav",
    "sound/sound08.wav",
    "sound/sound09.wav",
    "sound/sound10.wav",
    "sound/sound11.wav",
    "sound/sound12.wav",
    "sound/sound13.wav",
    "sound/sound14.wav",
};

// Clamping first bounds the product, and multiplying before dividing keeps the fraction: 50
// percent gives half the maximum instead of 0.
int32_t PercentToVolume(int32_t percent) { return std::clamp(percent, 0, 100) * kvplat::kSndMaxVolume / 100; }

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kSoundEffectSlotCount; }

}  // namespace

CSoundEffectList::CSoundEffectList() : CNamedObject("CSoundEffectList") { Reinit(); }

CSoundEffectList::~CSoundEffectList() { Clear(); }

std::string CSoundEffectList::GetClassName() const { return "CSoundEffectList"; }

void CSoundEffectList::Reinit() {
    // Whatever the list held before is given back first, so nothing is allocated twice.
    Clear();
    m_driver = g_DigitalDriver;
    for (int32_t i = 0; i < kSoundEffectChannelCount; ++i) {
        m_channels[i] = kvplat::SndAllocateSampleHandle(m_driver);
        kvplat::SndInitSample(m_channels[i]);
    }
    // Fills the cache no further than its limit, so nothing is evicted here; later slots load on
    // their first play.
    for (int32_t slot = 0; slot < kSoundEffectMaxLoaded; ++slot)
        LoadSlot(slot);
    for (kvplat::SndSample* channel : m_channels)
        kvplat::SndSetSampleVolume(channel, kvplat::kSndMaxVolume);
}

void CSoundEffectList::Clear() {
    for (int32_t i = 0; i < kSoundEffectChannelCount; ++i) {
        kvplat::SndEndSample(m_channels[i]);
        kvplat::SndReleaseSampleHandle(m_channels[i]);
        m_channels[i] = nullptr;
        m_channelSlot[i] = -1;
    }
    // Swapping with an empty vector gives the memory back, which clear() need not do, and
    // emptiness is what IsLoaded tests.
    for (std::vector<uint8_t>& data : m_data)
        std::vector<uint8_t>().swap(data);
    m_loadOrder.clear();
    m_driver = nullptr;
}

void CSoundEffectList::Play(int32_t slot) {
    if (!ValidSlot(slot))
        return;
    // The first channel that has finished is taken; when all are busy the sound is dropped and its
    // file is not loaded.
    for (int32_t i = 0; i < kSoundEffectChannelCount; ++i) {
        kvplat::SndSample* channel = m_channels[i];
        if (channel == nullptr || kvplat::SndSampleStatus(channel) != kvplat::kSmpDone)
            continue;
        LoadSlot(slot);
        if (!IsLoaded(slot))
            return;
        // The channel keeps its own converted copy; a slot that does not decode plays nothing.
        if (kvplat::SndSetSampleFile(channel, m_data[slot].data(), uint32_t(m_data[slot].size()))) {
            kvplat::SndStartSample(channel);
            m_channelSlot[i] = slot;
        } else {
            m_channelSlot[i] = -1;
        }
        return;
    }
}

void CSoundEffectList::SetVolume(int32_t percent) {
    for (kvplat::SndSample* channel : m_channels)
        kvplat::SndSetSampleVolume(channel, PercentToVolume(percent));
}

void CSoundEffectList::SetMasterVolume(int32_t percent) {
    kvplat::SndSetDigitalMasterVolume(m_driver, PercentToVolume(percent));
}

const char* CSoundEffectList::GetFileName(int32_t slot) const {
    return ValidSlot(slot) ? kSlotFiles[slot] : "";
}

void CSoundEffectList::LoadSlot(int32_t slot) {
    if (!ValidSlot(slot) || IsLoaded(slot) || kSlotFiles[slot][0] == 0)
        return;
    std::vector<uint8_t> data = kvplat::SndReadFile(g_GameArchiveContainer, kSlotFiles[slot]);
    // A failed load takes no place in the order and evicts nothing; the next play tries again.
    if (data.empty())
        return;
    // The order is that of loading, not of playing: at a limit of 3 with slots 0, 1 and 2 loaded,
    // slot 7 evicts slot 0 even if it was played just before.
    if (m_loadOrder.size() >= size_t(kSoundEffectMaxLoaded)) {
        const int32_t oldest = m_loadOrder.front();
        m_loadOrder.erase(m_loadOrder.begin());
        FreeSlot(oldest);
    }
    m_data[slot] = std::move(data);
    m_loadOrder.push_back(slot);
}

bool CSoundEffectList::IsLoaded(int32_t slot) const { return ValidSlot(slot) && !m_data[slot].empty(); }

kvplat::SndSample* CSoundEffectList::GetChannel(int32_t channel) const {
    return channel >= 0 && channel < kSoundEffectChannelCount ? m_channels[channel] : nullptr;
}

// Leaves m_loadOrder alone, so the caller must take the slot out of it, as LoadSlot does.
void CSoundEffectList::FreeSlot(int32_t slot) {
    // Channels still playing the slot stop first (each under the device's lock).
    for (int32_t i = 0; i < kSoundEffectChannelCount; ++i) {
        if (m_channelSlot[i] != slot)
            continue;
        kvplat::SndEndSample(m_channels[i]);
        m_channelSlot[i] = -1;
    }
    std::vector<uint8_t>().swap(m_data[slot]);
}

// A call with both objects in place changes nothing; the config matters only when the driver is
// opened.
bool StartInterfaceSounds(const GraphicsConfig& config) {
    if (g_DigitalDriver == nullptr)
        g_DigitalDriver = kvplat::SndOpenDigitalDriver(config.sampleRate, config.sampleBits, config.channels);
    if (g_DigitalDriver == nullptr)
        return false;
    if (g_SoundEffects == nullptr)
        g_SoundEffects = new CSoundEffectList();
    return true;
}

void StopInterfaceSounds() {
    // The destructor ends and releases the channels, so it has to run while the driver is still
    // open.
    delete g_SoundEffects;
    g_SoundEffects = nullptr;
    kvplat::SndCloseDigitalDriver(g_DigitalDriver);
    g_DigitalDriver = nullptr;
}
