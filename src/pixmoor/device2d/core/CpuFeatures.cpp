#include "pixmoor/device2d/core/CpuFeatures.h"

#include "pixmoor/device2d/core/StartupLog.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <xmmintrin.h>
#endif

uint32_t g_CpuFeatures = 0;

uint32_t ReadCpuFeatures() {
    uint32_t features = 0;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        features = edx;
    // The SSE bit stands only when four lanes of 1.0 added to themselves give 2.0. On x86-64
    // the instructions always execute (the system saves their state), so no fault can occur.
    if (features & kCpuSSE) {
        features &= ~kCpuSSE;
        const __m128 one = _mm_set1_ps(1.0f);
        if (_mm_cvtss_f32(_mm_add_ps(one, one)) == 2.0f)
            features |= kCpuSSE;
    }
#endif
    LogStartupStep("ReadCpuFeatures");
    return features;
}
