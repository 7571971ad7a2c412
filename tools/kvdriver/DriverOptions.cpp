/*
 * Turns the command line into a DriverOptions. ParseDriverOptions walks the arguments once, trying
 * --post and --name, then the flag, text and number tables, so a further plain option needs just a
 * field and a table row. An error ends the walk with a message, and opts keeps what was read
 * before it. After the walk CheckLanOptions judges the options as a set. The number, address and
 * post readers accept the whole text or none of it, and write their results only on success.
 */
#include "DriverOptions.h"

#include <cstring>

namespace {
// Digits only: no sign, no blanks, no base prefix; anything above hi is out of range however
// long the number is.
bool ParseNumber(const char* text, uint64_t lo, uint64_t hi, uint32_t& out) {
    // Without this test an empty text would pass as 0 wherever lo is 0.
    if (!*text)
        return false;
    uint64_t v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        // Testing after each digit keeps v at or below hi before the next multiplication, so v
        // cannot overflow however many digits follow. With hi 2, the text "25" gives 2, then 25,
        // and fails.
        if (v > hi)
            return false;
    }
    // The lower limit can be tested only at the end, since the first digits may be below it: with
    // the range 2..8, "05" passes through 0 and ends as a valid 5.
    if (v < lo)
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// One numeric option: both limits are inclusive, and hi must fit in 32 bits because ParseNumber
// narrows its result to uint32_t.
struct Option {
    const char* name;
    uint64_t lo;
    uint64_t hi;
    uint32_t DriverOptions::*value;
};
// The limits for --host and --debug-page stay far below 0xFFFFFFFF, the value that means "not
// given" for these two fields, so no user input can be mistaken for it.
constexpr Option kOptions[] = {
    {"--days", 1, 100000, &DriverOptions::days},
    {"--year", 0, 2200, &DriverOptions::year},
    {"--seed", 0, 0xFFFFFFFFu, &DriverOptions::seed},
    {"--production", 0, 1, &DriverOptions::production},
    {"--pirates", 0, 2, &DriverOptions::pirates},
    {"--host", 0, 65535, &DriverOptions::hostPort},
    {"--players", 2, 8, &DriverOptions::players},
    {"--frames", 1, 10000000, &DriverOptions::frames},
    {"--sync", 1, 1000000, &DriverOptions::syncSteps},
    {"--home", 0, 19, &DriverOptions::homeTown},
    {"--hotseat", 2, 8, &DriverOptions::hotSeatPlayers},
    {"--debug-page", 0, 0xFFFF, &DriverOptions::debugPage},
    {"--debug-town", 0, 0xFFFF, &DriverOptions::debugTown},
    {"--objective", 0, 7, &DriverOptions::objective},
    {"--duration", 0, 255, &DriverOptions::duration},
};

struct FlagOption {
    const char* name;
    bool DriverOptions::*value;
};
// A flag takes no value and can only switch its field on, so these fields have to default to
// false.
constexpr FlagOption kFlagOptions[] = {
    {"--notices", &DriverOptions::notices},
    {"--fleet", &DriverOptions::fleet},
    {"--loans", &DriverOptions::loans},
    {"--expeditions", &DriverOptions::expeditions},
    {"--politics", &DriverOptions::politics},
    {"--auctions", &DriverOptions::auctions},
    {"--route", &DriverOptions::route},
    {"--walls", &DriverOptions::walls},
    {"--trade", &DriverOptions::trade},
    {"--pirate-lines", &DriverOptions::pirateLines},
    {"--debug-window", &DriverOptions::debugWindow},
    {"--debug-menu", &DriverOptions::debugMenu},
};

struct TextOption {
    const char* name;
    std::string DriverOptions::*value;
};
constexpr TextOption kTextOptions[] = {
    {"--folder", &DriverOptions::folder}, {"--save", &DriverOptions::saveName},
    {"--load", &DriverOptions::loadName}, {"--join", &DriverOptions::join},
    {"--bind", &DriverOptions::bind},
};

// The LAN options fit together: one role, and each address as its option needs it.
bool CheckLanOptions(const DriverOptions& opts, std::string& error) {
    if (opts.Hosting() && opts.Joining()) {
        error = "--host and --join exclude each other";
        return false;
    }
    // Address and port are thrown away; the split is done here just to check the form of the text.
    // --bind, in contrast, takes an address without a port.
    std::string address;
    uint16_t port = 0;
    if (opts.Joining() && !SplitAddressAndPort(opts.join, address, port)) {
        error = "--join " + opts.join + ": not an IPv4 ADDRESS:PORT";
        return false;
    }
    if (!opts.bind.empty() && !IsDottedAddress(opts.bind)) {
        error = "--bind " + opts.bind + ": not an IPv4 address";
        return false;
    }
    return true;
}
}  // namespace

bool ParseCommandNumber(const std::string& text, uint32_t& out) {
    // The prefix counts only when something follows it. A bare "0x" is therefore read as decimal
    // and fails at the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t first = hex ? 2 : 0;
    if (text.size() <= first)
        return false;
    uint64_t v = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return false;
        // v is at most 0xFFFFFFFF before this step, so the product fits in 64 bits and the test
        // below sees the true value. "0x1F" gives 1, then 1 * 16 + 15 = 31.
        v = v * (hex ? 16 : 10) + digit;
        if (v > 0xFFFFFFFFu)
            return false;
    }
    out = static_cast<uint32_t>(v);
    return true;
}

// Any outcome other than Done and Refused reads "not built", so a new enumerator would need its
// own branch here.
const char* OutcomeWord(CommandOutcome outcome) {
    return outcome == CommandOutcome::Done      ? "done"
           : outcome == CommandOutcome::Refused ? "refused"
                                                : "not built";
}

// The day is not compared either: a command posted for day 3 also matches an equal one that turns
// up on day 10.
bool IsPostedCommand(const DriverOptions& opts, const GameCommand& cmd) {
    for (const DriverPost& post : opts.posts) {
        const GameCommand& c = post.command;
        if (CommandTypeOf(c) == CommandTypeOf(cmd) && c.p1 == cmd.p1 && c.p2 == cmd.p2 && c.p3 == cmd.p3 &&
            c.p4 == cmd.p4)
            return true;
    }
    return false;
}

bool ParseDriverPost(const std::string& text, DriverPost& out) {
    uint32_t fields[6];
    size_t start = 0;
    for (int i = 0; i < 6; ++i) {
        const size_t colon = text.find(':', start);
        const bool last = i == 5;
        // The first five fields must be followed by a colon and the sixth must not. "1:2:3" fails
        // at the third field, which has no colon after it, and a seventh field fails at the sixth.
        if (last != (colon == std::string::npos))
            return false;  // too few or too many fields
        const std::string field = text.substr(start, last ? std::string::npos : colon - start);
        if (!ParseCommandNumber(field, fields[i]))
            return false;
        // After the sixth field colon is npos and start wraps to 0, which does no harm because the
        // loop ends there.
        start = colon + 1;
    }
    if (fields[0] == 0)
        return false;
    out.day = fields[0];
    out.command = GameCommand(fields[1], fields[2], fields[3], fields[4], fields[5]);
    return true;
}

bool IsDottedAddress(const std::string& text) {
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.')
                return false;
            ++at;
        }
        const size_t start = at;
        uint32_t value = 0;
        // At most three digits are taken per part, so "1234.0.0.1" stops after 123 and fails on
        // finding 4 where a dot must be. Leading zeros are accepted: "001" counts as 1.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 3)
            value = value * 10 + static_cast<uint32_t>(text[at++] - '0');
        if (at == start || value > 255)
            return false;
    }
    // Anything left after the fourth number, such as a further dot or a blank, makes the text
    // invalid.
    return at == text.size();
}

bool SplitAddressAndPort(const std::string& text, std::string& address, uint16_t& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || !IsDottedAddress(text.substr(0, colon)))
        return false;
    uint32_t value = 0;
    if (!ParseNumber(text.c_str() + colon + 1, 1, 65535, value))
        return false;
    address = text.substr(0, colon);
    port = static_cast<uint16_t>(value);
    return true;
}

bool ParseDriverOptions(int argc, const char* const* argv, DriverOptions& opts, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--post") == 0) {
            DriverPost post;
            // The count is tested first so that argv is not read past its end. Posts are collected
            // in the order given, while repeating another option with a value replaces the earlier
            // one.
            if (i + 1 >= argc || !ParseDriverPost(argv[i + 1], post)) {
                error = std::string("--post ") + (i + 1 < argc ? argv[i + 1] : "") +
                        ": needs DAY:TYPE:P1:P2:P3:P4, numbers decimal or 0x hex, DAY from 1";
                return false;
            }
            opts.posts.push_back(post);
            ++i;
            continue;
        }
        if (std::strcmp(argv[i], "--name") == 0) {
            if (i + 2 >= argc || argv[i + 1][0] == 0 || argv[i + 2][0] == 0) {
                error = "--name needs a first and a family name";
                return false;
            }
            opts.firstName = argv[i + 1];
            opts.familyName = argv[i + 2];
            i += 2;
            continue;
        }
        const FlagOption* flag = nullptr;
        for (const FlagOption& o : kFlagOptions)
            if (std::strcmp(argv[i], o.name) == 0)
                flag = &o;
        if (flag) {
            // The arrow binds tighter than .*, so this takes the member pointer from the table row
            // and then applies it to opts.
            opts.*flag->value = true;
            continue;
        }
        const TextOption* named = nullptr;
        for (const TextOption& o : kTextOptions)
            if (std::strcmp(argv[i], o.name) == 0)
                named = &o;
        if (named) {
            // An empty value is refused because an empty string in these fields means that the
            // option was not given.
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
        // The next argument is taken as the value even if it looks like an option: "--days
        // --fleet" fails with --fleet as the bad number.
        const char* text = argv[++i];
        if (!ParseNumber(text, option->lo, option->hi, opts.*option->value)) {
            error = std::string(option->name) + " " + text + ": not a number in " + range;
            return false;
        }
    }
    // Checked after the loop because --host, --join and --bind may come in any order.
    return CheckLanOptions(opts, error);
}
