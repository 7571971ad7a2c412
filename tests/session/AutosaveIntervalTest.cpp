/*
 * Checks how a session turns the minutes in autosave.ini into an interval in milliseconds,
 * including its limits, its default and letter case. Each test works in a fresh temporary folder
 * made the current directory, because LoadAutosaveInterval is given no path. The INI cache is
 * global, so it is emptied whenever the folder or a file changes; otherwise a test could see an
 * earlier text.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "files/IniCache.h"
#include "session/GameSession.h"

namespace fs = std::filesystem;

namespace {
// Runs in a game folder of its own holding the given autosave file.
class AutosaveIntervalTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldCwd = fs::current_path();
        dir = fs::temp_directory_path() / ("kv_autosave_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        g_IniCache.Clear();
    }
    void TearDown() override {
        fs::current_path(oldCwd);
        fs::remove_all(dir);
        g_IniCache.Clear();
    }
    void WriteFile(const std::string& name, const std::string& text) {
        // Binary mode keeps \r\n as written, and the temporary stream closes at the end of this
        // statement, before the cache is cleared.
        std::ofstream(dir / name, std::ios::binary) << text;
        g_IniCache.Clear();
    }

    fs::path oldCwd;
    fs::path dir;
};
}  // namespace

TEST_F(AutosaveIntervalTest, MinutesAreClampedAndReadAsUnsigned) {
    struct Case {
        const char* value;
        uint32_t minutes;
    };
    const Case cases[] = {
        {"30", 30},       {"2", 2},         {"1", 2},      {"0", 2},
        {"10080", 10080}, {"10081", 10080}, {"-5", 10080},  // a negative count is a huge unsigned one
        {"0x10", 16},     {"abc", 15},      {"", 15},
    };
    for (const Case& c : cases) {
        WriteFile("autosave.ini", std::string("[TIME_BETWEEN_SAVES]\r\nminutes = ") + c.value + "\r\n");
        // Each case needs a new session, since one that has loaded its interval ignores later
        // files.
        CGameSession s;
        s.LoadAutosaveInterval();
        EXPECT_EQ(s.m_autosaveInterval, c.minutes * 60000u) << c.value;
    }
}

TEST_F(AutosaveIntervalTest, MissingFileGivesFifteenMinutes) {
    CGameSession s;
    s.LoadAutosaveInterval();
    EXPECT_EQ(s.m_autosaveInterval, 15u * 60000u);
}

TEST_F(AutosaveIntervalTest, FileNameIsFoundWhateverItsCase) {
    WriteFile("AutoSave.INI", "[time_between_saves]\nMINUTES=45\n");
    CGameSession s;
    s.LoadAutosaveInterval();
    EXPECT_EQ(s.m_autosaveInterval, 45u * 60000u);
}

TEST_F(AutosaveIntervalTest, ReadOnlyOncePerRun) {
    WriteFile("autosave.ini", "[TIME_BETWEEN_SAVES]\nminutes=20\n");
    CGameSession s;
    s.LoadAutosaveInterval();
    // WriteFile empties the cache, so the 20 that remains comes from the session itself and not
    // from a cached file.
    WriteFile("autosave.ini", "[TIME_BETWEEN_SAVES]\nminutes=40\n");
    s.LoadAutosaveInterval();
    EXPECT_EQ(s.m_autosaveInterval, 20u * 60000u);
}
