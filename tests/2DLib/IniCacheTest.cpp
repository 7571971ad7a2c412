/*
 * Runs the ini cache against real files in a temporary folder of its own, and against an archive
 * packed during the test and mounted as the global container. The fixture writes one sample file
 * before each test and reads it through one cache object, so whatever a test looks up first stays
 * in memory until it clears the cache or turns caching off. Most tests change or delete files
 * between lookups and tell from the returned text whether it came from memory, disk or archive.
 * The last test needs no fixture and checks the token splitter and the lower-casing helper on
 * plain strings.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "CprWriter.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"
#include "platform/Archive.h"

namespace fs = std::filesystem;

namespace {
// The current folder and g_GameArchiveContainer belong to the whole process, so a test that
// changes either relies on TearDown to put it back. Googletest builds a new fixture object for
// each test, so no cached entry passes from one test to the next.
class IniCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kv_inicache_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "scripts");
        // Game files are named relative to the game folder, the current folder.
        oldCwd = fs::current_path();
        // Must come before the sample is written, because that path is relative. The temporary
        // stream closes at the end of its statement, so the text is on disk before a test reads
        // it.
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
    // Releases the container while its archive still exists, then leaves the folder before
    // deleting it, so the process never stands in a removed folder.
    void TearDown() override {
        Unmount();
        fs::current_path(oldCwd);
        fs::remove_all(dir);
    }

    // Packs the files into an archive of the game folder and makes it the data container.
    void Mount(const std::vector<CprInput>& files) {
        std::vector<uint8_t> zip;
        std::string error;
        // A failed assertion here returns from Mount only; the calling test carries on.
        ASSERT_TRUE(BuildCprArchive(files, true, zip, error)) << error;
        std::ofstream("data.cpr", std::ios::binary)
            .write(reinterpret_cast<const char*>(zip.data()), std::streamsize(zip.size()));
        // Releases a container mounted earlier before its pointer is overwritten.
        Unmount();
        g_GameArchiveContainer = kvplat::ArcCreateContainerEx("test", 0);
        ASSERT_TRUE(kvplat::ArcAppendArchive(g_GameArchiveContainer, "data.cpr"));
    }
    void Unmount() {
        kvplat::ArcReleaseContainer(g_GameArchiveContainer);
        // Mount and TearDown both come through here, so the pointer is cleared to keep a second
        // call from releasing the same container twice.
        g_GameArchiveContainer = nullptr;
    }
    static CprInput Packed(const std::string& name, const std::string& text) {
        return {name, std::vector<uint8_t>(text.begin(), text.end())};
    }

    // The default "none" is no value in the sample file, so it marks a miss. Each call also checks
    // that the returned count is the length of the text without its terminator. Values of 64
    // characters or more do not fit this buffer and need one of the test's own.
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
    // The tabs and blanks around the key and the value are dropped, while the blank inside "800
    // 600" above is kept.
    EXPECT_EQ(Get("Screen0", "bgtexid"), "0x10");
    EXPECT_EQ(Get("ab", "c"), "from ab");
    EXPECT_EQ(Get("a", "bc"), "from a");
    // Section and key are matched as they are, not as one joined text.
    EXPECT_EQ(Get("abc", ""), "none");
    // The start of a key is not enough: section a holds bc, not b.
    EXPECT_EQ(Get("a", "b"), "none");
}

TEST_F(IniCacheTest, FirstOccurrenceWinsAndCommentsAreSkipped) {
    EXPECT_EQ(Get("SCREEN0", "Name"), "first");
    EXPECT_EQ(Get("SCREEN0", "Hidden"), "none");
    // The semicolon stands after the key but before the equals sign, and the line still gives no
    // entry named Note.
    EXPECT_EQ(Get("SCREEN0", "Note"), "none");
    EXPECT_EQ(Get("SCREEN0", "Missing", "dflt"), "dflt");
    EXPECT_EQ(Get("NOSECTION", "Size", ""), "");
}

TEST_F(IniCacheTest, IntegersParseLikeTheFormatReader) {
    EXPECT_EQ(cache.GetInt("SCREEN0", "BGTexID", -1, file.c_str()), 16);
    // Reading stops at the first character that cannot belong to the number, so "800 600" gives
    // 800. "abc" has no leading digits and gives the default.
    EXPECT_EQ(cache.GetInt("SCREEN0", "Size", -1, file.c_str()), 800);
    EXPECT_EQ(cache.GetInt("SCREEN0", "Bad", -1, file.c_str()), -1);
    EXPECT_EQ(cache.GetInt("SCREEN0", "Missing", 7, file.c_str()), 7);
    EXPECT_EQ(cache.GetInt("SCREEN0", "Size", 7, "scripts/nothing.ini"), 7);
}

TEST_F(IniCacheTest, LongValuesAreCutToTheBuffer) {
    char buf[5];
    // Five bytes hold four characters and the terminator. The result is the count copied, 4, not
    // the full length of 10, and a default that is too long is cut the same way.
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
    // Clearing also forgets that the file was missing, so the next lookup tries the disk again.
    cache.Clear();
    EXPECT_EQ(Get("SCREEN0", "Size"), "1024 768");
}

TEST_F(IniCacheTest, WindowsStyleNamesFindTheFile) {
    char buf[32];
    // Neither the backslashes nor the letter case match the name on disk, so both must be mapped
    // before a case-sensitive file system finds the file.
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
        // All cases reuse one file name; without this the second case would be answered with the
        // entries of the first.
        cache.Clear();
        EXPECT_EQ(Get("first", "A"), "1") << c.what;
        EXPECT_EQ(Get("second", "B"), "2") << c.what;
        // B belongs to the second section, so finding it here would mean that the line end before
        // that header was missed.
        EXPECT_EQ(Get("first", "B"), "none") << c.what;
    }
}

// Colours above 0x7FFFFFFF keep their bit pattern; what needs more than 32 bits, or is no
// number, gives the default.
TEST_F(IniCacheTest, IntegersKeepTheir32BitPattern) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "[c]\n"
                                                               "edge = 0xFFAAAAAA\n"
                                                               "tip = 0xC8FFFFFF\n"
                                                               "max = 4294967295\n"
                                                               "wide = 0x10000000000\n"
                                                               "over = 4294967296\n"
                                                               "low = -2147483648\n"
                                                               "under = -2147483649\n"
                                                               "octal = 017\n"
                                                               "sign = +12\n"
                                                               "bare = 0x\n"
                                                               "lead = 42 apples\n"
                                                               "minus = -\n";
    struct Case {
        const char* key;
        int32_t expected;
    };
    // The default 7 is no entry's real value, so it shows a refused number. Accepted values run
    // from -2147483648 to 4294967295: the upper end has all 32 bits set and reads as -1, one more
    // gives 7. 017 is octal, 8 + 7 = 15; "0x" without digits counts as the 0 before the x; a lone
    // minus has no digits and gives the default.
    const Case cases[] = {{"edge", int32_t(0xFFAAAAAAu)},
                          {"tip", int32_t(0xC8FFFFFFu)},
                          {"max", -1},
                          {"wide", 7},
                          {"over", 7},
                          {"low", INT32_MIN},
                          {"under", 7},
                          {"octal", 15},
                          {"sign", 12},
                          {"bare", 0},
                          {"lead", 42},
                          {"minus", 7}};
    for (const Case& c : cases)
        EXPECT_EQ(cache.GetInt("c", c.key, 7, file.c_str()), c.expected) << c.key;
}

// The archive is the second source, under the name without its leading "./" or ".\".
TEST_F(IniCacheTest, FilesMissingOnDiskAreReadFromTheArchive) {
    // The archived screens.ini has another Size than the disk copy, so the value shows which
    // source answered.
    Mount({Packed("scripts/screens.ini", "[SCREEN0]\r\nSize = 1 1\r\n"),
           Packed("scripts/only.ini", "[S]\r\nK = archived\r\n")});
    char buf[32];
    // Disk wins; deleting the disk copy changes nothing until the cache is emptied.
    EXPECT_EQ(Get("SCREEN0", "Size"), "800 600");
    fs::remove(file);
    EXPECT_EQ(Get("SCREEN0", "Size"), "800 600");
    cache.Clear();
    EXPECT_EQ(Get("SCREEN0", "Size"), "1 1");
    for (const char* name : {"./scripts/only.ini", ".\\scripts\\only.ini", "scripts/only.ini"}) {
        cache.GetString("s", "k", "none", buf, sizeof(buf), name);
        EXPECT_STREQ(buf, "archived") << name;
    }
    // A file found nowhere gives the defaults.
    cache.GetString("s", "k", "none", buf, sizeof(buf), "./scripts/absent.ini");
    EXPECT_STREQ(buf, "none");
}

// Lines that cross 1024-byte boundaries, and one longer than 1024 characters, read the same
// from disk and from the archive.
TEST_F(IniCacheTest, OneFileReadsTheSameFromDiskAndArchive) {
    std::string text = "[big]\r\n";
    std::vector<std::string> values;
    for (int i = 0; text.size() < 5000; ++i) {
        // Lengths grow by 13 and wrap at 200: entry 0 has 37 letters, entry 1 has 50, entry 16 has
        // 45. The uneven lines place the boundaries at different points within an entry. The
        // number at the end keeps values distinct when the letters start over after 26.
        values.push_back(std::string(size_t(37 + i * 13 % 200), char('a' + i % 26)) + std::to_string(i));
        text += "key" + std::to_string(i) + " = " + values.back() + "\r\n";
    }
    const std::string longValue(1500, 'L');
    text += "long = " + longValue + "\r\nlast = end";
    std::ofstream("disk.ini", std::ios::binary) << text;
    // disk.ini exists only on disk and arc.ini only in the archive, so the name alone selects the
    // source.
    Mount({Packed("arc.ini", text)});
    std::vector<char> buf(2048);
    // Returns a copy, since each call overwrites the shared buffer. Its 2048 bytes leave room for
    // the 1500-character value.
    auto read = [&](const char* key, const char* name) {
        cache.GetString("big", key, "missing", buf.data(), int(buf.size()), name);
        return std::string(buf.data());
    };
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string key = "key" + std::to_string(i);
        EXPECT_EQ(read(key.c_str(), "disk.ini"), values[i]) << key;
        EXPECT_EQ(read(key.c_str(), "./arc.ini"), values[i]) << key;
    }
    for (const char* name : {"disk.ini", "arc.ini"}) {
        EXPECT_EQ(read("long", name), longValue) << name;
        EXPECT_EQ(read("last", name), "end") << name;
    }
}

// The file part of an entry is the name as given: "./a.ini" and "a.ini" are read apart.
TEST_F(IniCacheTest, TwoNamesOfOneFileAreTwoPrefixes) {
    std::ofstream("a.ini") << "[s]\nk = before\n";
    char buf[16];
    cache.GetString("s", "k", "", buf, sizeof(buf), "./a.ini");
    std::ofstream("a.ini", std::ios::trunc) << "[s]\nk = after\n";
    cache.GetString("s", "k", "", buf, sizeof(buf), "./a.ini");
    EXPECT_STREQ(buf, "before");
    cache.GetString("s", "k", "", buf, sizeof(buf), "a.ini");
    EXPECT_STREQ(buf, "after");
    // The low 16 bits number the file names in the order they were first read, ignoring case:
    // "./a.ini" is 0 and "a.ini" is 1. The high bits depend on the object's name, so texcol2 in
    // a.ini gives 2 * 65536 + 1 = 131073. b.ini was never looked up and gives 0.
    EXPECT_EQ(cache.ResolveObjectId("./A.INI", "ScreenList3"), (5u << 16) | 0u);
    EXPECT_EQ(cache.ResolveObjectId("a.ini", "texcol2"), (2u << 16) | 1u);
    EXPECT_EQ(cache.ResolveObjectId("a.ini", "Chart0"), (18u << 16) | 1u);
    EXPECT_EQ(cache.ResolveObjectId("b.ini", "anim0"), 0u);
}

// With the cache off every lookup asks the disk file first, then the archive's copy, and sees
// changes at once; switching off forgets what was cached.
TEST_F(IniCacheTest, CachingOffReadsDiskThenArchiveEachTime) {
    Mount({Packed("scripts/screens.ini", "[SCREEN0]\r\nSize = 1 1\r\nArcOnly = 0x20\r\n")});
    EXPECT_EQ(Get("SCREEN0", "Size"), "800 600");
    // The result is the state before the call: true the first time, false once caching is already
    // off.
    EXPECT_TRUE(cache.EnableCache(false));
    EXPECT_FALSE(cache.EnableCache(false));
    EXPECT_EQ(Get("screen0", "size"), "800 600");
    // The disk file exists but lacks this key, so the search goes on to the archive for a single
    // entry, not just for a whole missing file.
    EXPECT_EQ(Get("screen0", "ArcOnly"), "0x20");
    EXPECT_EQ(cache.GetInt("SCREEN0", "arconly", 0, file.c_str()), 32);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "[SCREEN0]\r\nSize = 640 480\r\n";
    EXPECT_EQ(Get("SCREEN0", "Size"), "640 480");
    fs::remove(file);
    EXPECT_EQ(Get("SCREEN0", "Size"), "1 1");
    EXPECT_EQ(Get("SCREEN0", "Missing"), "none");
    // With caching off no file name holds a number, so even a file just read resolves to 0.
    EXPECT_EQ(cache.ResolveObjectId(file.c_str(), "screen0"), 0u);
    EXPECT_FALSE(cache.EnableCache(true));
}

// A written value goes to the disk file; the cache shows it once cleared.
TEST_F(IniCacheTest, WrittenValuesShowAfterClear) {
    // This first lookup loads the old value; without it the check after the writes would read the
    // new one from disk.
    EXPECT_EQ(Get("SCREEN0", "Size"), "800 600");
    cache.WriteString("screen0", "SIZE", "1280 1024", file.c_str());
    cache.WriteString("SCREEN9", "Fresh", "new", file.c_str());
    EXPECT_EQ(Get("SCREEN0", "Size"), "800 600");
    cache.Clear();
    EXPECT_EQ(Get("SCREEN0", "Size"), "1280 1024");
    EXPECT_EQ(Get("SCREEN9", "Fresh"), "new");
    EXPECT_EQ(Get("SCREEN0", "BGTexID"), "0x10");
}

TEST(ListTokens, ScansAsTheLayoutLoadersSplit) {
    struct Case {
        const char* text;
        const char* delimiters;
        bool quotes;
        std::vector<std::string> tokens;  // then null
    };
    // A run of leading delimiters is skipped, but one at the very end leaves an empty last token:
    // "a b " gives a, b and an empty one. Splitting at commas keeps the blank in " 20". With
    // quotes on, a quoted part is one token without its marks, and an unclosed quote runs to the
    // end of the text.
    const Case cases[] = {
        {"10, 20,30", ",", false, {"10", " 20", "30"}},
        {"a b ", " \t", false, {"a", "b", ""}},
        {"x \"two words\" y", " \t", true, {"x", "two words", "y"}},
        {"  \t 5\t6", " \t", false, {"5", "6"}},
        {"", ",", false, {""}},
        {"ab", "", false, {"", "", ""}},
        {"\"open", " ", true, {"open"}},
        {"a\"b\"", " ", true, {"a", "b", ""}},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        std::vector<std::string> got;
        // Passing null continues the scan begun with the text, so the copy must live through the
        // whole loop. The limit of 10 ends a scan that never returns null, and the comparison then
        // fails, as no case expects more than three tokens.
        for (char* t = NextListToken(text.data(), c.delimiters, c.quotes); t && got.size() < 10;
             t = NextListToken(nullptr, c.delimiters, c.quotes))
            got.push_back(t);
        EXPECT_EQ(got, c.tokens) << "\"" << c.text << "\" with \"" << c.delimiters << "\"";
    }
    char word[] = "MiXeD 1";
    LowerCase(word);
    EXPECT_STREQ(word, "mixed 1");
    // Passes if the call returns: null is accepted and there is no result to check.
    LowerCase(nullptr);
}
