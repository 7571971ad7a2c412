#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "2DLib/IniCache.h"

namespace fs = std::filesystem;

namespace {
class IniCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kv_inicache_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "scripts");
        // Game files are named relative to the game folder, the current folder.
        oldCwd = fs::current_path();
        fs::current_path(dir);
        file = "./scripts/screens.ini";
        std::ofstream(file, std::ios::binary) << "; layout of the screens\r\n"
                                                 "[SCREEN0]\r\n"
                                                 "Size = 800 600\r\n"
                                                 "  BGTexID\t=\t 0x10 \r\n"
                                                 "Name = first\r\n"
                                                 "Name = second\r\n"
                                                 "; Hidden = 1\r\n"
                                                 "Note ; = not an entry\r\n"
                                                 "Bad = abc\r\n"
                                                 "Long = 0123456789\r\n"
                                                 "[ ab ]\r\n"
                                                 "c = from ab\r\n"
                                                 "[a]\r\n"
                                                 "bc = from a\r\n";
    }
    void TearDown() override {
        fs::current_path(oldCwd);
        fs::remove_all(dir);
    }

    std::string Get(const char* section, const char* key, const char* def = "none") {
        char buf[64];
        int n = cache.GetString(section, key, def, buf, sizeof(buf), file.c_str());
        EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
        return buf;
    }

    CIniCache cache;
    fs::path oldCwd;
    fs::path dir;
    std::string file;
};
}  // namespace

TEST_F(IniCacheTest, SectionsAndKeysIgnoreCaseAndBlanks) {
    EXPECT_EQ(Get("screen0", "SIZE"), "800 600");
    EXPECT_EQ(Get("Screen0", "bgtexid"), "0x10");
    EXPECT_EQ(Get("ab", "c"), "from ab");
    EXPECT_EQ(Get("a", "bc"), "from a");
    // Section and key are matched as they are, not as one joined text.
    EXPECT_EQ(Get("abc", ""), "none");
    EXPECT_EQ(Get("a", "b"), "none");
}

TEST_F(IniCacheTest, FirstOccurrenceWinsAndCommentsAreSkipped) {
    EXPECT_EQ(Get("SCREEN0", "Name"), "first");
    EXPECT_EQ(Get("SCREEN0", "Hidden"), "none");
    EXPECT_EQ(Get("SCREEN0", "Note"), "none");
    EXPECT_EQ(Get("SCREEN0", "Missing", "dflt"), "dflt");
    EXPECT_EQ(Get("NOSECTION", "Size", ""), "");
}

TEST_F(IniCacheTest, IntegersParseLikeTheFormatReader) {
    EXPECT_EQ(cache.GetInt("SCREEN0", "BGTexID", -1, file.c_str()), 16);
    EXPECT_EQ(cache.GetInt("SCREEN0", "Size", -1, file.c_str()), 800);
    EXPECT_EQ(cache.GetInt("SCREEN0", "Bad", -1, file.c_str()), -1);
    EXPECT_EQ(cache.GetInt("SCREEN0", "Missing", 7, file.c_str()), 7);
    EXPECT_EQ(cache.GetInt("SCREEN0", "Size", 7, "scripts/nothing.ini"), 7);
}

TEST_F(IniCacheTest, LongValuesAreCutToTheBuffer) {
    char buf[5];
    EXPECT_EQ(cache.GetString("SCREEN0", "Long", "", buf, sizeof(buf), file.c_str()), 4);
    EXPECT_STREQ(buf, "0123");
    EXPECT_EQ(cache.GetString("SCREEN0", "Missing", "defaultvalue", buf, sizeof(buf), file.c_str()), 4);
    EXPECT_STREQ(buf, "defa");
}

TEST_F(IniCacheTest, AFileIsReadOnceUntilTheCacheIsCleared) {
    EXPECT_EQ(Get("SCREEN0", "Size"), "800 600");
    fs::remove(file);
    EXPECT_EQ(Get("SCREEN0", "Size"), "800 600");
    cache.Clear();
    EXPECT_EQ(Get("SCREEN0", "Size"), "none");
    // A file tried while missing is not tried again.
    std::ofstream(file) << "[SCREEN0]\nSize = 1024 768\n";
    EXPECT_EQ(Get("SCREEN0", "Size"), "none");
    cache.Clear();
    EXPECT_EQ(Get("SCREEN0", "Size"), "1024 768");
}

TEST_F(IniCacheTest, WindowsStyleNamesFindTheFile) {
    char buf[32];
    cache.GetString("screen0", "size", "", buf, sizeof(buf), ".\\SCRIPTS\\Screens.INI");
    EXPECT_STREQ(buf, "800 600");
}

// Files as editors save them: with or without a byte-order mark, any of the three line ends,
// a last line without one. Each reads the same entries.
TEST_F(IniCacheTest, ByteOrderMarkAndEveryLineEndRead) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"LF", "[first]\nA = 1\n[second]\nB = 2\n"},
        {"CR LF", "[first]\r\nA = 1\r\n[second]\r\nB = 2\r\n"},
        {"CR", "[first]\rA = 1\r[second]\rB = 2\r"},
        {"mark, LF", "\xEF\xBB\xBF[first]\nA = 1\n[second]\nB = 2"},
        {"mark, CR", "\xEF\xBB\xBF[first]\rA = 1\r\r[second]\rB = 2"},
        {"mixed, blank lines", "\xEF\xBB\xBF\r\n[first]\n\rA = 1\r\n\n[second]\rB = 2\n"},
    };
    for (const Case& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        cache.Clear();
        EXPECT_EQ(Get("first", "A"), "1") << c.what;
        EXPECT_EQ(Get("second", "B"), "2") << c.what;
        EXPECT_EQ(Get("first", "B"), "none") << c.what;
    }
}
