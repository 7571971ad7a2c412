#include "DriverOptions.h"

#include <cstring>

namespace {
// Digits only: no sign, no blanks, no base prefix; anything above hi is out of range however
// long the number is.
bool ParseNumber(const char* text, uint64_t lo, uint64_t hi, uint32_t& out) {
    if (!*text)
        return false;
    uint64_t v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        if (v > hi)
            return false;
    }
    if (v < lo)
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

struct Option {
    const char* name;
    uint64_t lo;
    uint64_t hi;
    uint32_t DriverOptions::*value;
};
constexpr Option kOptions[] = {
    {"--days", 1, 100000, &DriverOptions::days},      {"--year", 0, 2200, &DriverOptions::year},
    {"--seed", 0, 0xFFFFFFFFu, &DriverOptions::seed}, {"--production", 0, 1, &DriverOptions::production},
    {"--pirates", 0, 2, &DriverOptions::pirates},
};

struct TextOption {
    const char* name;
    std::string DriverOptions::*value;
};
constexpr TextOption kTextOptions[] = {
    {"--folder", &DriverOptions::folder},
    {"--save", &DriverOptions::saveName},
    {"--load", &DriverOptions::loadName},
};
}  // namespace

bool ParseDriverOptions(int argc, const char* const* argv, DriverOptions& opts, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const TextOption* named = nullptr;
        for (const TextOption& o : kTextOptions)
            if (std::strcmp(argv[i], o.name) == 0)
                named = &o;
        if (named) {
            if (i + 1 >= argc || argv[i + 1][0] == 0) {
                error = std::string(named->name) + " needs a name";
                return false;
            }
            opts.*named->value = argv[++i];
            continue;
        }
        const Option* option = nullptr;
        for (const Option& o : kOptions)
            if (std::strcmp(argv[i], o.name) == 0)
                option = &o;
        if (!option) {
            error = std::string("unknown option ") + argv[i];
            return false;
        }
        const std::string range = std::to_string(option->lo) + ".." + std::to_string(option->hi);
        if (i + 1 >= argc) {
            error = std::string(option->name) + " needs a number in " + range;
            return false;
        }
        const char* text = argv[++i];
        if (!ParseNumber(text, option->lo, option->hi, opts.*option->value)) {
            error = std::string(option->name) + " " + text + ": not a number in " + range;
            return false;
        }
    }
    return true;
}
