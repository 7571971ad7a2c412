#include "platform/Time.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace kvplat {
namespace {
const auto g_start = std::chrono::steady_clock::now();
}

uint32_t TimeGetTime() {
    auto d = std::chrono::steady_clock::now() - g_start;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

void Sleep(uint32_t ms) {
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TimeBeginPeriod(uint32_t) {}
void TimeEndPeriod(uint32_t) {}

bool IsHeadless() {
    const char* v = std::getenv("KORVALEN_HEADLESS");
    return v && std::strcmp(v, "0") != 0 && v[0] != 0;
}
}  // namespace kvplat
