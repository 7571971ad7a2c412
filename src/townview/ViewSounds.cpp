/*
 * Passes the town view's sound requests to the sound manager, or straight to the platform's sound
 * layer for a sample's length, status and ending. Callers fetch the output through
 * ViewSoundOutput, which picks the installed one or else the built-in one anew on each call.
 * Without a sound manager list sizes are 0, no sample starts and the setters do nothing.
 */
#include "townview/ViewSounds.h"

#include "platform/Sound.h"
#include "shell/SoundManager.h"

namespace {

class GameSoundOutput final : public IViewSoundOutput {
public:
    bool SamplesOn() const override { return g_SoundManager && g_SoundManager->HasDevice(); }
    uint32_t GetSoundListSize(uint32_t list) const override {
        return g_SoundManager ? g_SoundManager->GetSoundListSize(list) : 0;
    }
    kvplat::SndSample* PlaySample(uint32_t id, bool a, bool b, int32_t volume, int32_t pan) override {
        return g_SoundManager ? g_SoundManager->PlaySample(id, a, b, volume, pan, false, false) : nullptr;
    }
    void SetSamplePan(kvplat::SndSample* sample, int32_t pan) override {
        if (g_SoundManager)
            g_SoundManager->SetSamplePan(sample, pan);
    }
    void SetSampleVolume(kvplat::SndSample* sample, int32_t volume) override {
        if (g_SoundManager)
            g_SoundManager->SetSampleVolume(sample, volume);
    }
    void ReleaseSample(kvplat::SndSample* sample) override {
        if (g_SoundManager)
            g_SoundManager->ReleaseSample(sample);
    }
    uint32_t SampleLengthMs(kvplat::SndSample* sample) override { return kvplat::SndSampleMs(sample); }
    bool SampleFinished(kvplat::SndSample* sample) override {
        const uint32_t status = kvplat::SndSampleStatus(sample);
        // Either status counts as the end, so a caller polling for it also stops on a sample
        // reported as free.
        return status == kvplat::kSmpDone || status == kvplat::kSmpFree;
    }
    void EndSample(kvplat::SndSample* sample) override { kvplat::SndEndSample(sample); }
};

GameSoundOutput s_gameOutput;
IViewSoundOutput* s_output = nullptr;

}  // namespace

IViewSoundOutput& ViewSoundOutput() { return s_output ? *s_output : s_gameOutput; }

// Keeps the bare pointer without owning it: the output must stay alive until another one or null
// is installed.
void SetViewSoundOutput(IViewSoundOutput* output) { s_output = output; }
