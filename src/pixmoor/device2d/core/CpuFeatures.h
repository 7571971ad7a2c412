#pragma once
// The CPU feature word the blitters choose their paths by.
#include <cstdint>

// CPU feature bits.
constexpr uint32_t kCpuMMX = 1u << 23;
constexpr uint32_t kCpuFXSR = 1u << 24;
constexpr uint32_t kCpuSSE = 1u << 25;

// The library's CPU feature word (read at start-up, reduced by gl.cfg).
extern uint32_t g_CpuFeatures;

// The processor's standard feature bits (MMX 23, FXSR 24, SSE 25).
uint32_t ReadCpuFeatures();
