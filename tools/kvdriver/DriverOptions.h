#pragma once
// The driver's command line: --days N, --year Y, --seed S, each a decimal number in its range.
#include <cstdint>
#include <string>

struct DriverOptions {
    uint32_t days = 365;
    uint32_t year = 1300;
    uint32_t seed = 1;
};

// Reads the options into opts; false with a message naming the option and its range when an
// option is unknown, lacks its value, or the value is not a plain number in range.
bool ParseDriverOptions(int argc, const char* const* argv, DriverOptions& opts, std::string& error);
