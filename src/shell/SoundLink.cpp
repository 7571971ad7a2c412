// The session's sound manager: made by the session loop, deleted by the shutdown.
#include "shell/SessionLoop.h"
#include "shell/SoundManager.h"

void StartSoundManager() {
    if (g_SoundManager)
        return;
    g_SoundManager = new CSoundManager;
    g_SoundManager->LoadBuildingStreams();
    // Without a usable device the manager stays silent; nothing depends on it.
    g_SoundManager->Init();
}

void ReleaseSoundManager() {
    // The destructor stops and frees everything and closes the output.
    delete g_SoundManager;
    g_SoundManager = nullptr;
}

void ApplySoundOptions(uint8_t musicVolume, uint8_t effectsVolume, bool swapSpeakers) {
    if (!g_SoundManager)
        return;
    g_SoundManager->SetMusicVolume(musicVolume);
    g_SoundManager->SetEffectsVolume(effectsVolume);
    g_SoundManager->m_swappedSpeakers = swapSpeakers;
}
