#include "2DLib/SoundEffectList.h"

#include "2DLib/Graphics.h"
#include "platform/Sound.h"

CSoundEffectList* g_SoundEffects = nullptr;
kvplat::SndDriver* g_DigitalDriver = nullptr;

CSoundEffectList::CSoundEffectList() : CNamedObject("CSoundEffectList") {}

CSoundEffectList::~CSoundEffectList() { Clear(); }

std::string CSoundEffectList::GetClassName() const { return "CSoundEffectList"; }

void CSoundEffectList::Reinit() {}

void CSoundEffectList::Clear() {}

void CSoundEffectList::Play(int32_t) {}

void CSoundEffectList::SetVolume(int32_t) {}

void CSoundEffectList::SetMasterVolume(int32_t) {}

const char* CSoundEffectList::GetFileName(int32_t) const { return ""; }

void CSoundEffectList::LoadSlot(int32_t) {}

bool CSoundEffectList::IsLoaded(int32_t slot) const {
    return slot >= 0 && slot < kSoundEffectSlotCount && !m_data[slot].empty();
}

kvplat::SndSample* CSoundEffectList::GetChannel(int32_t channel) const {
    return channel >= 0 && channel < kSoundEffectChannelCount ? m_channels[channel] : nullptr;
}

void CSoundEffectList::FreeSlot(int32_t) {}

bool StartInterfaceSounds(const GraphicsConfig&) { return false; }

void StopInterfaceSounds() {}
