#include "2DLib/FrameClockStep.h"

#include "platform/Time.h"

uint32_t g_FrameTime = 0;
uint32_t g_FrameDelta = 10;
uint32_t g_PausedTime = 0;

namespace {
constexpr uint32_t kMinFrameMs = 20;
}

void StartFrameClock() {
    g_PausedTime = 0;
    g_FrameTime = kvplat::TimeGetTime();
    g_FrameDelta = 10;
    FrameClock::Set(0);
    FrameClock::SetFrame(0);
}

void StepFrameClock() {
    // Unsigned differences, so a timer that wraps past 2^32 paces like any other.
    // The time is read again after the sleep, so the delta includes the yield.
    uint32_t now = kvplat::TimeGetTime() - g_PausedTime;
    const uint32_t elapsed = now - g_FrameTime;
    kvplat::Sleep(elapsed < kMinFrameMs ? kMinFrameMs - elapsed : 1);
    now = kvplat::TimeGetTime() - g_PausedTime;
    g_FrameDelta = now - g_FrameTime;
    g_FrameTime = now;
    FrameClock::Advance(g_FrameDelta);
    FrameClock::CountFrame();
}
