#pragma once
// What the town view's sounds ask of the sound manager and the sound layer: list sizes, a
// sample started with volume and pan, re-panned, released and ended, and a sample's length and
// whether it has finished. The game's goes to g_SoundManager and the sound layer; tests install
// a recording one.
#include <cstdint>

namespace kvplat {
struct SndSample;
}

class IViewSoundOutput {
public:
    virtual ~IViewSoundOutput() = default;
    // Whether samples can play at all (a sound manager with an output).
    virtual bool SamplesOn() const = 0;
    virtual uint32_t GetSoundListSize(uint32_t list) const = 0;
    // CSoundManager::PlaySample (id, a, b, volume, pan, 0, 0); null when nothing plays.
    virtual kvplat::SndSample* PlaySample(uint32_t id, bool a, bool b, int32_t volume, int32_t pan) = 0;
    virtual void SetSamplePan(kvplat::SndSample* sample, int32_t pan) = 0;
    virtual void SetSampleVolume(kvplat::SndSample* sample, int32_t volume) = 0;
    virtual void ReleaseSample(kvplat::SndSample* sample) = 0;
    // The sample's length in milliseconds.
    virtual uint32_t SampleLengthMs(kvplat::SndSample* sample) = 0;
    // The sound layer reports the sample done (played to its end or ended).
    virtual bool SampleFinished(kvplat::SndSample* sample) = 0;
    virtual void EndSample(kvplat::SndSample* sample) = 0;
};

// The output in use: the installed one, else the game's.
IViewSoundOutput& ViewSoundOutput();
// Installs an output (null: back to the game's).
void SetViewSoundOutput(IViewSoundOutput* output);
