#include "shell/SoundManager.h"

CSoundManager* g_SoundManager = nullptr;

CSoundManager::CSoundManager() = default;

CSoundManager::~CSoundManager() { Release(); }

void CSoundManager::LoadBuildingStreams() {}
bool CSoundManager::Init(const DeviceOpener&) { return false; }
void CSoundManager::Release() {}
void CSoundManager::LoadSoundList(const char*, uint32_t) {}
uint32_t CSoundManager::GetSoundListSize(uint32_t) const { return 0; }
kvplat::SndSample* CSoundManager::PlaySample(uint32_t, bool, bool, int32_t, int32_t, bool, bool) { return nullptr; }
void CSoundManager::SetSampleVolume(kvplat::SndSample*, int32_t) {}
void CSoundManager::SetSamplePan(kvplat::SndSample*, int32_t) {}
void CSoundManager::ReleaseSample(kvplat::SndSample*) {}
void CSoundManager::StopAllSamples() {}
int32_t CSoundManager::CountPlayingSamples() { return 0; }
bool CSoundManager::IsSound7100Playing() { return false; }
uint32_t CSoundManager::PlayMusic(const char*, int32_t, bool, bool) { return 0; }
uint32_t CSoundManager::PlayAtmosphere(const char*, uint32_t, int32_t) { return 0; }
void CSoundManager::PlayVoice(uint16_t, const char*) {}
void CSoundManager::StopVoice() {}
void CSoundManager::SetBuildingMode(bool, uint16_t) {}
void CSoundManager::PlayAnnouncement(const char*, int8_t) {}
void CSoundManager::ResumeMusic() {}
void CSoundManager::ResumeAfterAnnouncement() {}
void CSoundManager::FadeOutMusic() {}
void CSoundManager::StopMusic() {}
void CSoundManager::UpdateFades() {}
bool CSoundManager::IsMusicPlaying() { return false; }
bool CSoundManager::IsAtmospherePlaying() { return false; }
uint32_t CSoundManager::GetStreamStatus() { return 1; }
int32_t CSoundManager::GetMusicRemainingMs() { return -1; }
uint32_t CSoundManager::GetStreamLengthMs(const char*) { return 0; }
void CSoundManager::SetMusicVolume(int32_t) {}
void CSoundManager::SetEffectsVolume(int32_t) {}
void CSoundManager::SetVideoVolume(int32_t) {}
kvplat::SndSample* CSoundManager::GetSlot(int32_t) const { return nullptr; }
bool CSoundManager::IsSlotReserved(int32_t) const { return false; }
bool CSoundManager::IsSlotFiltered(int32_t) const { return false; }
void CSoundManager::CloseFinishedStreams() {}
void CSoundManager::MoveMusicToFade(bool) {}
void CSoundManager::MoveAtmosphereToFade() {}
void CSoundManager::FadeMusicIn() {}
void CSoundManager::JoinFadeOut() {}
void CSoundManager::FadeOutThread() {}
int32_t CSoundManager::SlotOf(const kvplat::SndSample*) const { return -1; }
const SoundTableEntry* CSoundManager::FindSound(uint32_t) const { return nullptr; }
void CSoundManager::AttachLowPass(kvplat::SndStream*, bool) {}
