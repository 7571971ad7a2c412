#pragma once
// The session loop's tables and its calls into the sound manager.
#include <cstdint>

// The town view's six effect switches per detail level (DETAILS 0..2).
constexpr uint8_t kDetailLevels = 3;
extern const uint8_t kDetailsTable[kDetailLevels][6];

// The sound manager of the session: made, its building streams loaded and its device opened
// before the menu first shows; released at shutdown (nothing when it was never made).
void StartSoundManager();
void ReleaseSoundManager();
// The options' music and effects volumes and the swapped-speakers switch, before each game.
void ApplySoundOptions(uint8_t musicVolume, uint8_t effectsVolume, bool swapSpeakers);
