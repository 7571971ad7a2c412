/*
 * Supplies the platform clock, sleeping and the local time of day, each from the system or from a
 * test clock that moves only when told to. The static atomics below hold the test state, and
 * g_testClockOn picks the source at every call. Set the test's local time after turning the test
 * clock on, because it is anchored to the clock's reading at that moment.
 */
#include "platform/Time.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace kvplat {
namespace {
const auto g_start = std::chrono::steady_clock::now();
std::atomic<bool> g_testClockOn{false};
std::atomic<uint32_t> g_testClock{0};
// The test's local time: minutes since midnight at the test clock's reading g_testLocalBase.
std::atomic<uint32_t> g_testLocalMinutes{0};
std::atomic<uint32_t> g_testLocalBase{0};
}  // namespace

uint32_t TimeGetTime() {
    if (g_testClockOn.load(std::memory_order_relaxed))
        return g_testClock.load(std::memory_order_relaxed);
    auto d = std::chrono::steady_clock::now() - g_start;
    // The cast keeps the low 32 bits, so callers should compare readings by unsigned difference.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

void Sleep(uint32_t ms) {
    if (g_testClockOn.load(std::memory_order_relaxed))
        g_testClock.fetch_add(ms, std::memory_order_relaxed);
    else if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void UseTestClock(bool on, uint32_t start) {
    g_testClock.store(start, std::memory_order_relaxed);
    g_testClockOn.store(on, std::memory_order_relaxed);
}

void AdvanceTestClock(uint32_t ms) { g_testClock.fetch_add(ms, std::memory_order_relaxed); }

LocalTimeOfDay GetLocalTime() {
    if (g_testClockOn.load(std::memory_order_relaxed)) {
        // Unsigned subtraction stays right when the test clock wraps past its base.
        const uint32_t passed =
            g_testClock.load(std::memory_order_relaxed) - g_testLocalBase.load(std::memory_order_relaxed);
        // Set to 23:59 and moved on by 120000 ms: 1439 + 2 = 1441, modulo 1440 is 1, so 00:01.
        const uint32_t minutes =
            (g_testLocalMinutes.load(std::memory_order_relaxed) + passed / 60000) % (24 * 60);
        return {static_cast<uint8_t>(minutes / 60), static_cast<uint8_t>(minutes % 60)};
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return {};
    return {static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min)};
}

void SetTestLocalTime(uint8_t hour, uint8_t minute) {
    g_testLocalMinutes.store(uint32_t(hour % 24) * 60 + minute % 60, std::memory_order_relaxed);
    g_testLocalBase.store(g_testClock.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void TimeBeginPeriod(uint32_t) {}
void TimeEndPeriod(uint32_t) {}

bool IsHeadless() {
    const char* v = std::getenv("KORVALEN_HEADLESS");
    // Any value but an empty one or "0" turns headless mode on.
    return v && std::strcmp(v, "0") != 0 && v[0] != 0;
}
}  // namespace kvplat
