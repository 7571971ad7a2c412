/*
 * Checks a registry that keeps string values in a text file, with sections for keys and quoted,
 * escaped names and values. A test makes a TempConfigHome first, then opens a key, sets values and
 * queries them; several also write or read the file directly to see damage handled or other lines
 * kept. Setting a value changes the file without a separate save, and key and value names ignore
 * case.
 */
#include "TempConfigHome.h"

#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kvplat;

constexpr const char* kKey = "SOFTWARE\\Tessaril\\Korvalen 2";

// Lets unique_ptr close a key when it leaves scope; a null pointer is not passed to the closer.
struct KeyCloser {
    void operator()(RegKey* key) const { RegCloseKey(key); }
};
using KeyPtr = std::unique_ptr<RegKey, KeyCloser>;

KeyPtr Open(const char* path = kKey) {
    RegKey* key = nullptr;
    // A failed open is reported but does not stop the test; the caller then gets an empty pointer.
    EXPECT_EQ(RegCreateKey(path, &key), REG_OK) << RegGetLastError();
    return KeyPtr(key);
}

// The value's bytes, or the failure code as text.
std::string Query(RegKey* key, const char* name, uint32_t room = 4096) {
    // Filled with a visible character, so the zero found at the end must come from the query. The
    // size goes in as the room and comes back as the bytes used, including that zero.
    std::vector<char> buffer(room, '#');
    uint32_t size = room;
    const int32_t result = RegQueryValue(key, name, nullptr, buffer.data(), &size);
    if (result != REG_OK)
        return "<error " + std::to_string(result) + ">";
    EXPECT_GE(size, 1u);
    EXPECT_EQ(buffer[size - 1], 0) << "the value ends with a zero";
    return std::string(buffer.data(), size - 1);
}

// Query's text for result code 2, which is what a value that does not exist gives.
const std::string kMissing = "<error 2>";

TEST(Registry, AnyByteStringReadsBackExactly) {
    kvtest::TempConfigHome home;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "OK"},
        {"empty", ""},
        {"blanks", "  two  words  "},
        {"equals", "a=b==\"c\""},
        {"with \"quotes\" = and blanks", "\"\""},
        {"breaks", "line 1\nline 2\r\nline 3\r"},
        {"tabs", "\t800x600x16\t"},
        {"backslashes", "C:\\path\\x41\\n\\"},
        {"high", "Gr\xE4\xDF"
                 "e \xFF\xC3\xA4"},
        {std::string("zero\0inside", 11), std::string("a\0b\0", 4)},
        {"controls", "\x01\x1F\x7F[section]"},
        {"[looks like a section]", "; looks like a comment"},
    };
    {
        KeyPtr key = Open();
        for (const auto& [name, value] : cases)
            ASSERT_EQ(RegSetStringValue(key.get(), name.c_str(), value), REG_OK) << RegGetLastError();
    }
    // Opened a second time after the first handle is closed, so the values must come from the
    // file.
    KeyPtr key = Open();
    for (const auto& [name, value] : cases) {
        if (name.find('\0') != std::string::npos)
            continue;  // a C name ends at its zero; its value is checked below
        EXPECT_EQ(Query(key.get(), name.c_str()), value) << name;
    }
    // The name was cut at its zero when it was passed as a C string, but the value keeps all four
    // bytes.
    EXPECT_EQ(Query(key.get(), "zero"), std::string("a\0b\0", 4));
    // The writer leaves one line per value: no raw line break inside a value.
    const std::string file = home.ReadFile();
    size_t lines = 0;
    for (char c : file)
        lines += c == '\n';
    // Twelve values give 1 + 1 + 12 = 14 lines.
    EXPECT_EQ(lines, 1 + 1 + cases.size()) << file;  // comment, section, values
}

TEST(Registry, RewritingOneKeyKeepsTheOtherKeysAndLines) {
    kvtest::TempConfigHome home;
    home.WriteFile("; kept comment\n"
                   "[Other\\Key]\n"
                   "\"Name\"=\"other value\"\n"
                   "this line is not understood\n"
                   "\n"
                   "[SOFTWARE\\Tessaril\\Korvalen 2]\n"
                   "\"800x600x16\"=\"UNTESTED\"\n");
    KeyPtr key = Open();
    ASSERT_EQ(RegSetStringValue(key.get(), "800X600X16", "OK"), REG_OK);  // names ignore case
    ASSERT_EQ(RegSetStringValue(key.get(), "Adapter", "Memory display - headless"), REG_OK);

    KeyPtr other = Open("other\\key");
    EXPECT_EQ(Query(other.get(), "name"), "other value");
    EXPECT_EQ(Query(key.get(), "800x600x16"), "OK");
    EXPECT_EQ(Query(key.get(), "ADAPTER"), "Memory display - headless");
    const std::string file = home.ReadFile();
    EXPECT_NE(file.find("; kept comment\n"), std::string::npos) << file;
    EXPECT_NE(file.find("this line is not understood\n"), std::string::npos) << file;
    // The stored name keeps the spelling it was first written with.
    EXPECT_NE(file.find("\"800x600x16\"=\"OK\"\n"), std::string::npos) << file;
}

TEST(Registry, AMissingFileReadsAsNothingAndOpeningCreatesNoFile) {
    kvtest::TempConfigHome home;
    KeyPtr key = Open();
    EXPECT_EQ(Query(key.get(), "800x600x16"), kMissing);
    EXPECT_FALSE(home.FileExists());
    // Opening alone does not even create the folder.
    EXPECT_FALSE(std::filesystem::exists(home.Folder()));
}

TEST(Registry, DamagedLinesAndDuplicateNamesAreIgnoredAndTheRestReads) {
    kvtest::TempConfigHome home;
    home.WriteFile("\"800x600x16\"=\"before any key\"\n"
                   "[SOFTWARE\\Tessaril\\Korvalen 2]\r\n"
                   "\"800x600x32\"=\"OK\r\n"            // no closing quote
                   "\"1024x768x16\"=\"OK\" trailing\n"  // text after the value
                   "\"1024x768x32\"=\"\\q\"\n"          // unknown escape
                   "\"1280x1024x16\"=\"\\x4\"\n"        // short hex escape
                   "Adapter=plain\n"                    // unquoted
                   "\"1280x1024x32\"=\"OK\"\n"
                   "\"1280X1024X32\"=\"INAVAILABLE\"\n"  // the same name again
                   "\"800x600x16\" = \"OK\"\n"
                   "\"Unknown\"=\"OK\"\n"
                   "\"Adapter\"=\"Memory display - headless\"\n");
    KeyPtr key = Open();
    // The line before the first section belongs to no key, so the answer comes from the later line
    // with blanks around the equals sign.
    EXPECT_EQ(Query(key.get(), "800x600x16"), "OK");
    // The last name stands twice with different case; then neither copy counts, not even the
    // first.
    for (const char* name : {"800x600x32", "1024x768x16", "1024x768x32", "1280x1024x16", "1280x1024x32"})
        EXPECT_EQ(Query(key.get(), name), kMissing) << name;
    EXPECT_EQ(Query(key.get(), "Adapter"), "Memory display - headless");

    // Setting a name given twice leaves one copy, which is trusted again.
    ASSERT_EQ(RegSetStringValue(key.get(), "1280x1024x32", "OK"), REG_OK);
    EXPECT_EQ(Query(key.get(), "1280x1024x32"), "OK");
    EXPECT_EQ(Query(key.get(), "800x600x16"), "OK");
}

TEST(Registry, AFailedWriteReportsFailureAndLeavesTheOldFileWhole) {
    kvtest::TempConfigHome home;
    const std::string old = "[SOFTWARE\\Tessaril\\Korvalen 2]\n\"800x600x16\"=\"OK\"\n";
    home.WriteFile(old);
    // Opened while the folder can still be written, so the failure comes from setting the value.
    KeyPtr key = Open();
    home.RefuseWrites();
    EXPECT_EQ(RegSetStringValue(key.get(), "800x600x32", "OK"), REG_FAILED);
    EXPECT_NE(std::string(RegGetLastError()).find(home.Folder().string()), std::string::npos)
        << RegGetLastError();
    home.AllowWrites();
    EXPECT_EQ(home.ReadFile(), old);
    // The one entry left is the registry file itself.
    EXPECT_EQ(home.EntriesInFolder(), 1u) << "no temporary file is left behind";
}

TEST(Registry, AFolderThatCannotBeMadeFailsTheWrite) {
    kvtest::TempConfigHome home;
    std::filesystem::create_directories(home.Folder().parent_path());
    // A regular file takes the folder's path, so the folder cannot be created.
    std::ofstream(home.Folder()) << "a file where the folder should be";
    KeyPtr key = Open();
    EXPECT_EQ(RegSetStringValue(key.get(), "800x600x16", "OK"), REG_FAILED);
    EXPECT_NE(std::string(RegGetLastError()).find("korvalen"), std::string::npos) << RegGetLastError();
}

TEST(Registry, AValueFitsTheQueryBufferOnlyWithItsTerminatingZero) {
    kvtest::TempConfigHome home;
    KeyPtr key = Open();
    // A value needs one byte more than its length: 1023 + 1 fits in 1024, while 1024 + 1 = 1025
    // does not, and the query then reports the needed size.
    ASSERT_EQ(RegSetStringValue(key.get(), "fits", std::string(1023, 'a')), REG_OK);
    ASSERT_EQ(RegSetStringValue(key.get(), "too long", std::string(1024, 'b')), REG_OK);

    EXPECT_EQ(Query(key.get(), "fits", 1024), std::string(1023, 'a'));

    std::vector<char> buffer(1024, '#');
    uint32_t size = 1024;
    uint32_t type = 0;
    EXPECT_EQ(RegQueryValue(key.get(), "too long", &type, buffer.data(), &size), REG_MORE_DATA);
    EXPECT_EQ(size, 1025u);
    EXPECT_EQ(buffer, std::vector<char>(1024, '#')) << "the buffer is left as it was";
    // A null buffer asks only for the size.
    size = 0;
    EXPECT_EQ(RegQueryValue(key.get(), "too long", &type, nullptr, &size), REG_OK);
    EXPECT_EQ(size, 1025u);
    EXPECT_EQ(type, REG_TYPE_SZ);
}

TEST(Registry, UnreadableFilesAndUnusablePathsFailToOpen) {
    kvtest::TempConfigHome home;
    RegKey* key = nullptr;
    std::filesystem::create_directories(home.File());  // a folder where the file should be
    EXPECT_EQ(RegCreateKey(kKey, &key), REG_FAILED);
    EXPECT_EQ(key, nullptr);
    EXPECT_NE(std::string(RegGetLastError()).find("registry.ini"), std::string::npos) << RegGetLastError();
    std::filesystem::remove(home.File());

    // One byte more than 1 MiB, 1048577 in all.
    home.WriteFile(std::string((1u << 20) + 1, ';'));
    EXPECT_EQ(RegCreateKey(kKey, &key), REG_FAILED) << "a file far larger than ours is not read";

    // The oversized file is still in place, yet the answer is REG_INVALID, so the path is checked
    // before the file is read.
    for (const char* bad : {"", "a]b", "line\nbreak", " padded"})
        EXPECT_EQ(RegCreateKey(bad, &key), REG_INVALID) << bad;

    ::setenv("XDG_CONFIG_HOME", "relative/folder", 1);
    const char* home_env = std::getenv("HOME");
    // Copied, because changing HOME may invalidate the pointer.
    const std::string savedHome = home_env ? home_env : "";
    ::setenv("HOME", "/home/someone", 1);
    // A relative XDG_CONFIG_HOME is ignored, and the path falls back to .config under HOME.
    EXPECT_EQ(RegistryFilePath(), "/home/someone/.config/korvalen/registry.ini");
    ::unsetenv("HOME");
    // With neither variable usable there is no path for the file, so opening fails.
    EXPECT_EQ(RegCreateKey(kKey, &key), REG_FAILED);
    if (home_env)
        ::setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
