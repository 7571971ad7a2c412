#pragma once
// The blitters: the pixel loops behind every 2D drawing operation of the library.
//
// Each bank (plain blits, stretching blits, filtered blits, rectangle fills, lines) has a
// plain version of every operation and, for most, an accelerated one with the MMX/SSE
// arithmetic. The banks start on the plain versions; InitBlitterBanks points them at the
// accelerated ones once at start-up from the CPU feature word.
#include "pixmoor/device2d/blit/BlitMode.h"
#include "pixmoor/device2d/blit/BlitParams.h"

#include <cstdint>

// Bits of the CPU feature word the banks are chosen by.
constexpr uint32_t kBlitCpuMMX = 1u << 23;
constexpr uint32_t kBlitCpuFXSR = 1u << 24;
constexpr uint32_t kBlitCpuSSE = 1u << 25;

// Which version a bank entry runs.
enum BlitVersion : uint8_t {
    kBlitPlain = 0,
    kBlitMMX = 1,
    kBlitSSE = 2,
};

// Kinds of rectangle fill and line pixel operation.
enum BlitFillKind : uint8_t {
    kFillSolid = 0,     // opaque constant colour
    kFillMultiply = 1,  // blend 2
    kFillAdd = 2,       // blend 3
    kFillAlpha = 3,     // translucent constant colour
};

// Start-up: drops the SSE bit of the word unless FXSR is also set, then sets up the plain,
// stretching and filtered blit banks, the (empty) spare bank and the rectangle fillers in
// that order, each from the word. Lines choose per call from the same word.
// useAvx2 lets the SSE versions use 256-bit registers where the processor has them (the
// pixels are the same either way).
void InitBlitterBanks(uint32_t& featureWord, bool useAvx2);
void InitBlitterBanks(uint32_t& featureWord);
void SetupPlainBlitBank(uint32_t featureWord);
void SetupStretchBlitBank(uint32_t featureWord);
void SetupFilteredBlitBank(uint32_t featureWord);
void SetupSpareBlitBank(uint32_t featureWord);
void SetupRectFillBank(uint32_t featureWord);
bool CpuHasAvx2();

// The blit mode for a source with these texture flags under this constant colour.
BlitMode SelectBlitMode(uint32_t sourceFlags, uint32_t constantColor, bool paletteSource);

// The kind of pixel operation of a fill or line under this blend mode and colour.
BlitFillKind SelectFillKind(uint8_t blendMode, uint32_t constantColor);

// One blit into the clip window of the record: the plain blitter of the mode when the
// sizes are equal, else the stretching one (the filtered one for the copy, multiply and
// double multiply modes of a filtering source that is not being reduced). The mode is a
// BlitMode; other values draw nothing, here and in the entries below.
void RunBlitInClip(const BlitParams& params, int mode, bool filteringSource);

// The single banks' entries: clip set-up, then the mode's operation.
void BlitPlainRect(const BlitParams& params, int mode);
void BlitStretchRect(const BlitParams& params, int mode);
void BlitFilteredRect(const BlitParams& params, int mode);
// 8-bit render source through an 8-bit alpha map of the same layout, at equal size.
void BlitAlphaMapRect(const BlitParams& params);

void FillRectInClip(const RectFillParams& params);
void DrawLineInClip(const LineParams& params);

// What each entry runs now (for checks of the start-up choice).
BlitVersion GetPlainBlitVersion(int mode);
BlitVersion GetStretchBlitVersion(int mode);
BlitVersion GetFilteredBlitVersion(int mode);
BlitVersion GetAlphaMapBlitVersion();
BlitVersion GetRectFillVersion(BlitFillKind kind);
BlitVersion GetLineVersion(BlitFillKind kind);
bool BlittersUseAvx2();
