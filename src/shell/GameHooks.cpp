#include "shell/GameHooks.h"

CTutorialOverlay* g_TutorialOverlay = nullptr;

void ApplyTownViewDisplayOptions(const uint8_t[6]) {}

void ReleaseSeaRouter() {}

void UpdateGameScreenMusic() {}

void SetGameScreenMusicTimes(uint32_t, uint32_t) {}
