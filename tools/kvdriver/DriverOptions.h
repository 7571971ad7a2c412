#pragma once
// The driver's command line: --days N, --year Y, --seed S, --production P (0 the fixed town
// set-up, 1 towns set up from a seed), --pirates V (pirate activity 0..2), each a decimal number
// in its range; --folder PATH, the game folder to run in; --save NAME and --load NAME, a saved
// game of that folder (at most 12 characters, a plain file name, checked when the game is saved
// or loaded); --post DAY:TYPE:P1:P2:P3:P4 (repeatable; each a decimal or 0x hexadecimal
// unsigned 32-bit number, DAY from 1) posts that command at the start of game day DAY of the
// run; --name FIRST FAMILY and --home TOWN (0..19) are the player's choices of the new game.
#include <cstdint>
#include <string>
#include <vector>

#include "common/GameCommand.h"
#include "common/GameSettings.h"

// A command the driver posts at the start of a day of the run (1 the first day).
struct DriverPost {
    uint32_t day = 0;
    GameCommand command;
};

struct DriverOptions {
    uint32_t days = 365;
    uint32_t year = 1300;
    uint32_t seed = 1;
    uint32_t production = GameSettings().m_townProduction;
    uint32_t pirates = GameSettings().m_pirateActivity;
    std::string folder;    // empty: the current folder
    std::string saveName;  // empty: no save
    std::string loadName;  // empty: a new world
    std::vector<DriverPost> posts;
    std::string firstName = "Karl";
    std::string familyName = "Ostmann";
    uint32_t homeTown = 0;
};

// Reads one number of a --post: decimal or 0x hexadecimal, unsigned 32-bit.
bool ParseCommandNumber(const std::string& text, uint32_t& out);
// Reads DAY:TYPE:P1:P2:P3:P4; false when a field is missing, extra or not a number, or the day is 0.
bool ParseDriverPost(const std::string& text, DriverPost& out);

// Reads the options into opts; false with a message naming the option and its range when an
// option is unknown, lacks its value, or the value is not a plain number in range.
bool ParseDriverOptions(int argc, const char* const* argv, DriverOptions& opts, std::string& error);
