#include "pixmoor/device2d/core/CpuFeatures.h"

#include "pixmoor/device2d/core/StartupLog.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

uint32_t g_CpuFeatures = 0;

uint32_t ReadCpuFeatures() {
    uint32_t features = 0;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        features = edx;
        // SSE instructions always execute in x86-64 user mode (the system saves their state),
        // so the streaming-SIMD bit stands as the processor reports it.
#endif
    LogStartupStep("ReadCpuFeatures");
    return features;
}
