#include "platform/SoundMixer.h"

namespace kvplat {

void MixVoices(const SoundFormat&, SoundVoice* const*, uint32_t, int32_t, uint8_t*, uint32_t) {}

}  // namespace kvplat
