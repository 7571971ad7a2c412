#include "2DLib/SoundEffectList.h"

CSoundEffectList* g_SoundEffects = nullptr;

// No channels exist before the sound manager opens the output, so there is nothing to play on.
void CSoundEffectList::Play(int32_t) {}
