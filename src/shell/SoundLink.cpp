// The session's sound manager: made by the session loop, released by the shutdown.
#include "shell/SessionLoop.h"

void StartSoundManager() {}

void ReleaseSoundManager() {}

void ApplySoundOptions(uint8_t, uint8_t, bool) {}
