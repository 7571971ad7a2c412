// The driver's debug options: a page printed at the end of a headless run, and the window
// beside a run (a memory window when headless).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Runs the driver in the game folder; its output and exit status.
std::string RunDriver(const std::string& options, int* status) {
    // The driver is started from the game folder, and its error output is merged in because popen
    // reads standard output alone.
    const std::string command = "cd '" KV_GAME_DIR "' && " KV_DRIVER_PATH " " + options + " 2>&1";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    // Leaves *status as it was; the callers start it at -1, so a failed start fails their check.
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    // Reads to the end before the pipe is closed. The buffer has no terminator, so the length is
    // passed along.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    *status = pclose(pipe);
    return out;
}

TEST(DriverDebugPage, PrintsTheGoodsPageOfATown) {
    int status = -1;
    const std::string out = RunDriver("--days 2 --debug-page 0 --debug-town 3", &status);
    ASSERT_EQ(status, 0) << out;
    const size_t page = out.find("debug page 0 town 3 items ");
    ASSERT_NE(page, std::string::npos) << out;
    // The leading line break ties each text to the start of a line, so "3 50" cannot match inside
    // "13 50".
    for (const char* line : {"\n3 23 Hamburg  mit ", "\n3 50 Warenliste der Stadt\n", "\n340 70 Kaufpreis\n",
                             "\n10 88 grain\n", "\n10 502 carbine\n"})
        EXPECT_NE(out.find(line, page), std::string::npos) << line;
}

TEST(DriverDebugPage, EveryPageNumberPrints) {
    // The list includes 65535, the largest 16-bit number; it too must print a heading and exit
    // with 0.
    for (const char* page : {"4", "9", "15", "18", "22", "23", "65535"}) {
        int status = -1;
        const std::string out = RunDriver(std::string("--days 1 --debug-page ") + page, &status);
        EXPECT_EQ(status, 0) << page;
        // No town is given on the command line, so the heading must name town 0.
        EXPECT_NE(out.find(std::string("debug page ") + page + " town 0 items "), std::string::npos) << page;
    }
}

TEST(DriverDebugWindow, OpensBesideAHeadlessRun) {
    int status = -1;
    const std::string out = RunDriver("--days 1 --debug-window", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("debug window open\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\ndigest "), std::string::npos) << out;
}

TEST(DriverDebugMenu, ASinglePlayerRunOffersEveryWorldItem) {
    int status = -1;
    const std::string out = RunDriver("--days 1 --debug-menu", &status);
    ASSERT_EQ(status, 0) << out;
    // Each line holds the item's number, its state and its caption. The last one is expected to be
    // off in a single-player run.
    for (const char* line : {"\ndebug menu 32813 on soziale Händler\n", "\ndebug menu 32831 on Kapitän\n",
                             "\ndebug menu 32834 on Feuer\n", "\ndebug menu 32843 on Mauer fertigstellen\n",
                             "\ndebug menu 32840 off Nur im Netzwerktest!!\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
}

}  // namespace
