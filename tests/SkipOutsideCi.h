#pragma once
// Tests that need something of the machine (SDL's dummy display driver, a window on it) skip
// where it is missing; in CI (CI set to anything but "" / "0" / "false") the machine is ours,
// so a missing piece is a failure instead of a silent skip.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace kvtest {
inline bool RunningInCi() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0;
}
}  // namespace kvtest

// Skips the test with the message; fails it when running in CI. Ends the test either way.
#define KV_SKIP_OUTSIDE_CI(message)                                                                          \
    do {                                                                                                     \
        if (::kvtest::RunningInCi())                                                                         \
            GTEST_FAIL() << message << " (required in CI)";                                                  \
        GTEST_SKIP() << message;                                                                             \
    } while (0)
