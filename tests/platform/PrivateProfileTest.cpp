// Profile files read and written key by key, as the game's settings files are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/PrivateProfile.h"

namespace fs = std::filesystem;
using namespace kvplat;

namespace {
// The tests name the file by relative paths, so each one runs in a folder of its own, marked with
// the process id and emptied first.
class PrivateProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("kv_profile_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir);
    }
    void TearDown() override {
        fs::current_path(m_oldCwd);
        fs::remove_all(m_dir);
    }
    // The name on disk differs in case from the names the tests pass, so finding the file at all
    // needs a case-blind lookup. Binary mode keeps line ends as given.
    static void Write(const std::string& text) { std::ofstream("Game.INI", std::ios::binary) << text; }
    static std::string Text() {
        std::ifstream in("Game.INI", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::string Get(const char* section, const char* key, const char* def = "dflt") {
        char buf[64];
        const uint32_t n = GetPrivateProfileString(section, key, def, buf, sizeof(buf), "./game.ini");
        EXPECT_EQ(n, std::char_traits<char>::length(buf));
        return buf;
    }
    fs::path m_dir, m_oldCwd;
};
}  // namespace

TEST_F(PrivateProfileTest, ReadsCaseBlindFirstMatchWins) {
    Write("; settings\r\n"
          "[DOD]\r\n"
          "SmpRate = 22050 \r\n"
          "smprate=11025\r\n"
          "  Size\t=\t800 600\r\n"
          "Quoted = \"  spaced  \"\r\n"
          "Half = \"open\r\n"
          "Empty =\r\n"
          "[Other]\r\n"
          "SmpRate = 1\r\n"
          "[dod]\r\n"
          "Late = 2\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        std::string expected;
    };
    // The first SmpRate wins over 11025, and its trailing blank goes. Paired quotes are removed
    // and keep the blanks inside them, while a lone quote stays part of the value. The second
    // [dod] section is not searched, so Late falls back to its default. Defaults lose trailing
    // blanks too, and a null default reads as an empty text.
    const Case cases[] = {
        {"dod", "SMPRATE", "x", "22050"},
        {"DOD", "size", "x", "800 600"},
        {"DOD", "Quoted", "x", "  spaced  "},
        {"DOD", "Half", "x", "\"open"},
        {"DOD", "Empty", "x", ""},
        {"other", "smprate", "x", "1"},
        {"DOD", "Late", "x", "x"},
        {"DOD", "Missing", "def  ", "def"},
        {"None", "Size", nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Get(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;
    // A backslash in the path works as a separator here.
    EXPECT_EQ(GetPrivateProfileInt("DOD", "SmpRate", 7, ".\\GAME.ini"), 22050);
    // An empty value gives the default 7, like a missing key, but a value that is present and does
    // not start with a number gives 0.
    EXPECT_EQ(GetPrivateProfileInt("DOD", "Empty", 7, "game.ini"), 7);
    EXPECT_EQ(GetPrivateProfileInt("DOD", "Quoted", 7, "game.ini"), 0);
    EXPECT_EQ(GetPrivateProfileInt("DOD", "Missing", 7, "game.ini"), 7);
    EXPECT_EQ(Get("DOD", "SmpRate", "x"), "22050");

    // A missing file reads as missing keys.
    char buf[8];
    EXPECT_EQ(GetPrivateProfileString("DOD", "Size", "abc", buf, sizeof(buf), "./absent.ini"), 3u);
    EXPECT_STREQ(buf, "abc");
    // Cut to the buffer.
    EXPECT_EQ(GetPrivateProfileString("DOD", "Size", "", buf, 4, "./game.ini"), 3u);
    EXPECT_STREQ(buf, "800");
}

TEST_F(PrivateProfileTest, ListsSectionsAndKeys) {
    Write("[A]\nx=1\ny=2\n[Bee]\n[C]\nz=3\n");
    char buf[32];
    // A list puts a zero after each name and one more at the end. The count leaves out the last: 2
    // for A, 4 for Bee and 2 for C make 8.
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof(buf), "game.ini"), 8u);
    EXPECT_EQ(std::string(buf, 9), std::string("A\0Bee\0C\0\0", 9));
    EXPECT_EQ(GetPrivateProfileString("a", nullptr, "", buf, sizeof(buf), "game.ini"), 4u);
    EXPECT_EQ(std::string(buf, 5), std::string("x\0y\0\0", 5));
    // A cut list keeps its two closing zeros.
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", buf, 5, "game.ini"), 3u);
    // Of the 5 bytes, three hold A, its zero and B, and the last two are the closing zeros; the
    // count is 3.
    EXPECT_EQ(std::string(buf, 5), std::string("A\0B\0\0", 5));
}

// A written key keeps its place, a new key joins the end of its section, a new section the end
// of the file; everything else stays byte for byte, line ends included.
TEST_F(PrivateProfileTest, WritesInPlace) {
    struct Case {
        const char* what;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    // A replaced line takes the caller's spelling of the key and loses the blanks around the
    // equals sign. A new key goes before the blank line that ends its section. A file without a
    // final line end stays without one after an addition, and a new file gets CRLF. Removing
    // something absent succeeds and changes nothing.
    const Case cases[] = {
        {"replace", "; c\r\n[DOD]\r\nSize = 800 600\r\nColDepth=16\r\n", "dod", "SIZE", "1024 768",
         "; c\r\n[DOD]\r\nSIZE=1024 768\r\nColDepth=16\r\n"},
        {"add to its section", "[A]\nx=1\n\n[B]\ny=2\n", "a", "new", "v", "[A]\nx=1\nnew=v\n\n[B]\ny=2\n"},
        {"first of two sections", "[A]\nx=1\n[a]\nx=2\n", "A", "X", "9", "[A]\nX=9\n[a]\nx=2\n"},
        {"new section", "[A]\nx=1", "B", "k", "v", "[A]\nx=1\n[B]\nk=v"},
        {"new file", "", "DOD", "FullScreen", "1", "[DOD]\r\nFullScreen=1\r\n"},
        {"remove a key", "[A]\r\nx=1\r\ny=2\r\n", "A", "x", nullptr, "[A]\r\ny=2\r\n"},
        {"remove a section", "[A]\nx=1\n[B]\ny=2\n", "a", nullptr, nullptr, "[B]\ny=2\n"},
        {"remove what is not there", "[A]\nx=1\n", "Z", "x", nullptr, "[A]\nx=1\n"},
    };
    for (const Case& c : cases) {
        fs::remove("Game.INI");
        if (!c.before.empty())
            Write(c.before);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "./game.ini")) << c.what;
        // A new file takes the name as written; an old one keeps its own.
        if (c.before.empty())
            fs::rename("game.ini", "Game.INI");
        EXPECT_EQ(Text(), c.after) << c.what;
    }
    // A missing folder is not created; the write fails.
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", "./nofolder/x.ini"));
}

TEST_F(PrivateProfileTest, AFolderInPlaceOfTheFileReadsDefaultsAndRefusesWrites) {
    fs::create_directory("Game.INI");
    EXPECT_EQ(Get("DOD", "Size"), "dflt");
    EXPECT_EQ(GetPrivateProfileInt("DOD", "SmpRate", 22050, "./game.ini"), 22050);
    EXPECT_FALSE(WritePrivateProfileString("DOD", "Size", "800 600", "./game.ini"));
    // The flush of a file's buffered writes: nothing is held back, so it succeeds.
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, "./game.ini"));
    // Three nulls ask for a flush, but a null section together with a key is refused.
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", "./game.ini"));
}
