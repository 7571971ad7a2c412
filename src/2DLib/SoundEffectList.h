#pragma once
// The interface sounds that drawables play for their display states: a fixed table of 20
// sound files, at most ten of them kept in memory, played on four sample channels of the
// digital driver. The sound manager makes the one list once it has opened the digital output;
// until then the pointer is null and nothing plays.
#include "2DLib/Drawable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvplat {
struct SndDriver;
struct SndSample;
}  // namespace kvplat

struct GraphicsConfig;

constexpr int32_t kSoundEffectSlotCount = 20;
constexpr int32_t kSoundEffectChannelCount = 4;
constexpr int32_t kSoundEffectMaxLoaded = 10;

class CSoundEffectList : public CNamedObject {
public:
    // Allocates the channels on g_DigitalDriver (none without it), loads slots 0..9 and sets
    // every channel's volume to 127.
    CSoundEffectList();
    ~CSoundEffectList() override;
    CSoundEffectList(const CSoundEffectList&) = delete;
    CSoundEffectList& operator=(const CSoundEffectList&) = delete;

    std::string GetClassName() const override;

    // The constructor's steps on an existing list (after Clear, or on a new driver).
    void Reinit();
    // Ends and releases the channels, frees every loaded slot and empties the load order.
    void Clear();
    // Plays the slot on the first idle channel, loading it when needed; dropped when every
    // channel is busy. Slots outside 0..19 play nothing.
    void Play(int32_t slot);
    // Every channel's volume = percent x 127 / 100.
    void SetVolume(int32_t percent);
    // The driver's master volume = percent x 127 / 100.
    void SetMasterVolume(int32_t percent);
    int32_t GetCount() const { return kSoundEffectSlotCount; }
    // "" outside 0..19.
    const char* GetFileName(int32_t slot) const;
    // Loads the slot from the data container, else from disk; when ten slots are loaded the
    // oldest is freed first (its channels are stopped before). A failed load leaves the slot
    // unloaded and unlisted, to be tried again at its next play.
    void LoadSlot(int32_t slot);

    // What the list holds, for its owner's checks.
    bool IsLoaded(int32_t slot) const;
    // The loaded slots, oldest first.
    const std::vector<int32_t>& GetLoadOrder() const { return m_loadOrder; }
    // Channel 0..3; null when none was allocated.
    kvplat::SndSample* GetChannel(int32_t channel) const;

private:
    void FreeSlot(int32_t slot);

    // The driver the channels were allocated on.
    kvplat::SndDriver* m_driver = nullptr;
    kvplat::SndSample* m_channels[kSoundEffectChannelCount] = {};
    // The slot each channel was last started on (-1 none).
    int32_t m_channelSlot[kSoundEffectChannelCount] = {-1, -1, -1, -1};
    std::vector<uint8_t> m_data[kSoundEffectSlotCount];
    std::vector<int32_t> m_loadOrder;
};

extern CSoundEffectList* g_SoundEffects;
// The digital output the sound manager opened; null when there is none.
extern kvplat::SndDriver* g_DigitalDriver;

// The sound manager's start of the interface sounds, for the programs and tests that run
// before it exists: opens the digital output in the config's "game.ini" format into
// g_DigitalDriver and makes g_SoundEffects when none exists yet. False when no output opened.
bool StartInterfaceSounds(const GraphicsConfig& config);
// Deletes the list, then closes the output (the list's channels belong to it).
void StopInterfaceSounds();
