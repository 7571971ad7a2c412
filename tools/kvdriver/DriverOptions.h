#pragma once
// The driver's command line: --days N, --year Y, --seed S, --production P (0 the fixed town
// set-up, 1 towns set up from a seed), --pirates V (pirate activity 0..2), each a decimal number
// in its range; --folder PATH, the game folder to run in; --save NAME and --load NAME, a saved
// game of that folder (at most 12 characters, a plain file name, checked when the game is saved
// or loaded).
#include <cstdint>
#include <string>

#include "common/GameSettings.h"

struct DriverOptions {
    uint32_t days = 365;
    uint32_t year = 1300;
    uint32_t seed = 1;
    uint32_t production = GameSettings().m_townProduction;
    uint32_t pirates = GameSettings().m_pirateActivity;
    std::string folder;    // empty: the current folder
    std::string saveName;  // empty: no save
    std::string loadName;  // empty: a new world
};

// Reads the options into opts; false with a message naming the option and its range when an
// option is unknown, lacks its value, or the value is not a plain number in range.
bool ParseDriverOptions(int argc, const char* const* argv, DriverOptions& opts, std::string& error);
