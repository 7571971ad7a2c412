#include "platform/Sound.h"

namespace kvplat {

SndDriver* SndOpenDigitalDriver(int32_t, int32_t, int32_t) { return nullptr; }
void SndCloseDigitalDriver(SndDriver*) {}
bool SndIsNullDevice(const SndDriver*) { return true; }
void SndGetDigitalFormat(const SndDriver*, int32_t*, int32_t*, int32_t*) {}
void SndSetDigitalMasterVolume(SndDriver*, int32_t) {}
int32_t SndDigitalMasterVolume(const SndDriver*) { return 0; }
SndSample* SndAllocateSampleHandle(SndDriver*) { return nullptr; }
void SndReleaseSampleHandle(SndSample*) {}
void SndInitSample(SndSample*) {}
bool SndSetSampleFile(SndSample*, const void*, uint32_t) { return false; }
void SndStartSample(SndSample*) {}
void SndEndSample(SndSample*) {}
uint32_t SndSampleStatus(SndSample*) { return kSmpFree; }
void SndSetSampleVolume(SndSample*, int32_t) {}
int32_t SndSampleVolume(const SndSample*) { return 0; }
uint32_t SndSampleMs(const SndSample*) { return 0; }
void SndCaptureOutput(SndDriver*, bool) {}
std::vector<uint8_t> SndTakeCapturedOutput(SndDriver*) { return {}; }

}  // namespace kvplat
