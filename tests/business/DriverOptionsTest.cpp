/*
 * Checks how the driver's command line becomes a DriverOptions value, and how bad input is
 * refused. Each test builds an argument array the way main would receive it, program name first,
 * and passes it with its count to ParseDriverOptions, which returns success and fills the options
 * or an error text. Accepted input is compared field by field. For refused input the tests mostly
 * look for the option's own name in the error, so the message wording may change as long as that
 * name stays in it. No world is set up, so the tests depend on no simulation state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvdriver/DriverOptions.h"

namespace {
// One command line without the program name, and its expected result. The three numbers are
// compared only where ok is true, so the zeros in the refused rows are fillers.
struct Case {
    std::vector<const char*> args;
    bool ok;
    uint32_t days, year, seed;
};

// Values wrap nowhere: a sign, a number past the range however long, a blank or trailing text
// is refused with a message naming the option.
TEST(DriverOptionsTest, NumbersAreCheckedAgainstTheirRange) {
    // The empty row pins the defaults, and the next two the lower and upper ends of each range.
    // The two twenty-digit values are chosen because both become 1 in wrapping 64-bit arithmetic:
    // minus (2^64 - 1) and 2^64 + 1. A parser that wrapped would take them for a valid single day.
    const Case cases[] = {
        {{}, true, 365, 1300, 1},
        {{"--days", "1", "--year", "0", "--seed", "0"}, true, 1, 0, 0},
        {{"--days", "100000", "--year", "2200", "--seed", "4294967295"}, true, 100000, 2200, 4294967295u},
        {{"--days", "-18446744073709551615"}, false, 0, 0, 0},
        {{"--days", "18446744073709551617"}, false, 0, 0, 0},
        {{"--days", "0"}, false, 0, 0, 0},
        {{"--days", "100001"}, false, 0, 0, 0},
        {{"--days", "+5"}, false, 0, 0, 0},
        {{"--days", " 5"}, false, 0, 0, 0},
        {{"--days", "5x"}, false, 0, 0, 0},
        {{"--days", ""}, false, 0, 0, 0},
        {{"--days"}, false, 0, 0, 0},
        {{"--year", "-1"}, false, 0, 0, 0},
        {{"--year", "2201"}, false, 0, 0, 0},
        {{"--seed", "-1"}, false, 0, 0, 0},
        {{"--seed", "4294967296"}, false, 0, 0, 0},
        {{"--seeds", "1"}, false, 0, 0, 0},
        {{"--production", "2"}, false, 0, 0, 0},
        {{"--pirates", "3"}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv{"kvdriver"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        DriverOptions opts;
        std::string error;
        const bool ok = ParseDriverOptions(static_cast<int>(argv.size()), argv.data(), opts, error);
        // The label for failure messages must allow for the row without arguments and the one
        // where the option has no value.
        const std::string what =
            c.args.empty() ? "(none)" : std::string(c.args[0]) + " " + (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(ok, c.ok) << what;
        if (ok) {
            EXPECT_EQ(opts.days, c.days) << what;
            EXPECT_EQ(opts.year, c.year) << what;
            EXPECT_EQ(opts.seed, c.seed) << what;
        } else {
            // Refused rows put the option at fault first, unknown ones such as --seeds included,
            // so the first argument is what the message must contain.
            EXPECT_NE(error.find(c.args[0]), std::string::npos) << what << ": " << error;
        }
    }
}

// The settings a new game takes from the options, and the settings' own defaults without them.
TEST(DriverOptionsTest, TownProductionAndPirateActivity) {
    const char* given[] = {"kvdriver", "--production", "1", "--pirates", "2"};
    DriverOptions opts;
    std::string error;
    ASSERT_TRUE(ParseDriverOptions(5, given, opts, error)) << error;
    EXPECT_EQ(opts.production, 1u);
    EXPECT_EQ(opts.pirates, 2u);
    // Compared with a fresh GameSettings instead of fixed numbers, so a changed default there must
    // be matched in the driver's options.
    const DriverOptions defaults;
    EXPECT_EQ(defaults.production, GameSettings().m_townProduction);
    EXPECT_EQ(defaults.pirates, GameSettings().m_pirateActivity);
}
}  // namespace

namespace {
// The game folder and the saved games are names; an option without one is refused by name.
TEST(DriverOptionsTest, FolderAndSavedGamesTakeAName) {
    const char* argv[] = {"kvdriver", "--folder", "/tmp/game", "--load", "day30",
                          "--save",   "day60",    "--days",    "30"};
    DriverOptions opts;
    std::string error;
    ASSERT_TRUE(ParseDriverOptions(9, argv, opts, error)) << error;
    EXPECT_EQ(opts.folder, "/tmp/game");
    EXPECT_EQ(opts.loadName, "day30");
    EXPECT_EQ(opts.saveName, "day60");
    EXPECT_EQ(opts.days, 30u);
    // Two ways to lack a name: the option ends the command line, or an empty string follows it.
    for (const char* option : {"--folder", "--save", "--load"}) {
        const char* missing[] = {"kvdriver", option};
        const char* empty[] = {"kvdriver", option, ""};
        EXPECT_FALSE(ParseDriverOptions(2, missing, opts, error)) << option;
        EXPECT_NE(error.find(option), std::string::npos) << error;
        EXPECT_FALSE(ParseDriverOptions(3, empty, opts, error)) << option;
    }
}

// A posted command: six unsigned 32-bit fields, decimal or 0x hex; the option repeats.
TEST(DriverOptionsTest, PostedCommandsAndThePlayersChoices) {
    // The first field is the day and the other five go to the GameCommand in order:
    // 3:1:1000:0x10001:0xFFFFFFFF:0 is day 3 with command 1 and four arguments. --name takes two
    // arguments, first name and family name.
    const char* argv[] = {"kvdriver", "--post",         "3:1:1000:0x10001:0xFFFFFFFF:0",
                          "--post",   "10:142:0:1:0:0", "--name",
                          "Anna",     "Lindqvist",      "--home",
                          "7"};
    DriverOptions opts;
    std::string error;
    ASSERT_TRUE(ParseDriverOptions(10, argv, opts, error)) << error;
    ASSERT_EQ(opts.posts.size(), 2u);
    EXPECT_EQ(opts.posts[0].day, 3u);
    EXPECT_EQ(opts.posts[0].command, GameCommand(1, 1000, 0x10001, 0xFFFFFFFFu, 0));
    EXPECT_EQ(opts.posts[1].day, 10u);
    EXPECT_EQ(opts.posts[1].command, GameCommand(142, 0, 1, 0, 0));
    EXPECT_EQ(opts.firstName, "Anna");
    EXPECT_EQ(opts.familyName, "Lindqvist");
    EXPECT_EQ(opts.homeTown, 7u);

    // Too few and too many fields, day 0, 2^32 in hex and in decimal, a sign, an empty field, 0x
    // without digits, a trailing blank and a letter that is no hex digit.
    for (const char* bad :
         {"3:1:2:3:4", "3:1:2:3:4:5:6", "0:1:2:3:4:5", "3:1:2:3:4:0x100000000", "3:1:2:3:4:4294967296",
          "3:1:-2:3:4:5", "3:1::3:4:5", "3:1:0x:3:4:5", "3:1:2:3:4:5 ", "3:1:0xfg:3:4:5"}) {
        const char* post[] = {"kvdriver", "--post", bad};
        EXPECT_FALSE(ParseDriverOptions(3, post, opts, error)) << bad;
        EXPECT_NE(error.find("--post"), std::string::npos) << error;
    }
    // The family name is missing, so the option runs out of arguments.
    const char* oneName[] = {"kvdriver", "--name", "Anna"};
    EXPECT_FALSE(ParseDriverOptions(3, oneName, opts, error));
    const char* farTown[] = {"kvdriver", "--home", "20"};
    EXPECT_FALSE(ParseDriverOptions(3, farTown, opts, error));
}
}  // namespace

namespace {
// A LAN machine is a host or a client, never both; addresses are dotted IPv4 with a port where
// one is needed, and the player count covers the host and one to seven clients.
TEST(DriverOptionsTest, LanOptionsFitTogether) {
    struct LanCase {
        std::vector<const char*> args;
        bool ok;
        const char* named;  // the option the message names
    };
    // Port 0 is accepted for --host but refused for --join. When both roles are given, the message
    // names --join. Each row needs at least two arguments, because the label below reads the
    // second unconditionally.
    const LanCase cases[] = {
        {{"--host", "0", "--players", "8", "--bind", "127.0.0.1", "--frames", "1000"}, true, ""},
        {{"--join", "127.0.0.1:18577", "--sync", "10"}, true, ""},
        {{"--join", "10.0.0.255:65535"}, true, ""},
        {{"--host", "65536"}, false, "--host"},
        {{"--host", "0", "--join", "127.0.0.1:1"}, false, "--join"},
        {{"--players", "1"}, false, "--players"},
        {{"--players", "9"}, false, "--players"},
        {{"--sync", "0"}, false, "--sync"},
        {{"--join", "127.0.0.1"}, false, "--join"},
        {{"--join", "127.0.0.1:0"}, false, "--join"},
        {{"--join", "127.0.0.1:65536"}, false, "--join"},
        {{"--join", "127.0.0:80"}, false, "--join"},
        {{"--join", "127.0.0.256:80"}, false, "--join"},
        {{"--join", "127.0.0.1.1:80"}, false, "--join"},
        {{"--join", "host.lan:80"}, false, "--join"},
        {{"--join", ":80"}, false, "--join"},
        {{"--bind", "0.0.0.0x"}, false, "--bind"},
    };
    for (const LanCase& c : cases) {
        std::vector<const char*> argv{"kvdriver"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        DriverOptions opts;
        std::string error;
        const std::string what = std::string(c.args[0]) + " " + c.args[1];
        EXPECT_EQ(ParseDriverOptions(static_cast<int>(argv.size()), argv.data(), opts, error), c.ok) << what;
        if (!c.ok) {
            EXPECT_NE(error.find(c.named), std::string::npos) << what << ": " << error;
        }
    }
    // Without LAN options the driver is neither host nor client.
    DriverOptions opts;
    EXPECT_FALSE(opts.Hosting());
    EXPECT_FALSE(opts.Joining());
    std::string address;
    uint16_t port = 0;
    // The address and port are read only after the split has succeeded.
    ASSERT_TRUE(SplitAddressAndPort("192.168.1.20:18577", address, port));
    EXPECT_EQ(address, "192.168.1.20");
    EXPECT_EQ(port, 18577);
}
}  // namespace
