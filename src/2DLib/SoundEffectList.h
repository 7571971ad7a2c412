#pragma once
// The interface sounds that drawables play for their display states. The list is made by the
// sound manager once it has opened the digital output; until then the pointer is null and
// nothing plays.
#include <cstdint>

constexpr int32_t kSoundEffectSlotCount = 20;

class CSoundEffectList {
public:
    // Plays the slot on a free channel; slots outside 0..19 play nothing.
    void Play(int32_t slot);
};

extern CSoundEffectList* g_SoundEffects;
