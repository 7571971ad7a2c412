// The file finder: names of the data container by mask in byte order, and the game folder's
// files when no container is mounted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "CprWriter.h"
#include "files/ArchiveFile.h"
#include "files/ArchiveFileFind.h"
#include "platform/Archive.h"

namespace fs = std::filesystem;

namespace {

// Fixes the mask rules: letter case is ignored, both slashes are equal, a question mark takes
// exactly one character, and a star takes any run, even an empty one or one that crosses folders.
TEST(FileMaskTest, WildcardsLetterCaseAndSeparators) {
    struct Case {
        const char* mask;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"?", "", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*.tga", "x.TGA", true},
        {"*.tga", "x.tga.bak", false},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXbYcZ", false},
        {"*x", "xx", true},
        {"**a", "ba", true},
        {"gfx\\*.tga", "gfx/btn/b.tga", true},
        {"GFX/BTN/b_?.tga", "gfx\\btn\\B_1.tga", true},
        {"b_?.tga", "b_10.tga", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchFileMask(c.mask, c.name), c.match) << "'" << c.mask << "' '" << c.name << "'";
}

class ArchiveFileFindTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("kv_filefind_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir);
    }
    void TearDown() override {
        kvplat::ArcReleaseContainer(g_GameArchiveContainer);
        g_GameArchiveContainer = nullptr;
        // The current directory is put back before the folder under it is removed.
        fs::current_path(m_oldCwd);
        fs::remove_all(m_dir);
    }
    void Mount(const std::vector<std::string>& names) {
        std::vector<CprInput> files;
        for (const std::string& name : names)
            files.push_back({name, {'x'}});
        std::vector<uint8_t> zip;
        std::string error;
        ASSERT_TRUE(BuildCprArchive(files, false, zip, error)) << error;
        // The stream is a temporary that closes at the end of the statement, so the archive is
        // complete on disk before it is mounted below.
        std::ofstream("data.cpr", std::ios::binary)
            .write(reinterpret_cast<const char*>(zip.data()), std::streamsize(zip.size()));
        g_GameArchiveContainer = kvplat::ArcCreateContainerEx("test", 0);
        ASSERT_TRUE(kvplat::ArcAppendArchive(g_GameArchiveContainer, "data.cpr"));
    }
    // Every name the finder gives, walked as its callers walk it.
    static std::vector<std::string> FindAll(const char* mask, std::vector<std::string>* titles = nullptr) {
        std::vector<std::string> names;
        CArchiveFileFind finder;
        // FindFile only tells whether there is a match; FindNextFile steps onto it and tells
        // whether another follows. So the name is read after the move, and the last name comes
        // with false.
        for (bool more = finder.FindFile(mask); more;) {
            more = finder.FindNextFile();
            names.push_back(finder.GetFilePath());
            if (titles)
                titles->push_back(finder.GetFileTitle());
        }
        return names;
    }
    fs::path m_dir, m_oldCwd;
};

TEST_F(ArchiveFileFindTest, ContainerNamesMatchingTheMaskInByteOrder) {
    Mount({"gfx/btn/b_02.tga", "Gfx/Btn/a_01.tga", "gfx/btn/A_03.tga", "gfx/btn/c_01.bmp",
           "gfx/other/a_01.tga", "gfx/btn/a_1.tga.old"});
    std::vector<std::string> titles;
    // The mask leaves out the bmp, the other folder and a_1.tga.old, which lacks the 0 after the
    // underscore.
    const std::vector<std::string> names = FindAll("GFX/btn/?_0*.TGA", &titles);
    // Upper-case letters sort before lower-case ones.
    EXPECT_EQ(names, (std::vector<std::string>{"Gfx/Btn/a_01.tga", "gfx/btn/A_03.tga", "gfx/btn/b_02.tga"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"a_01", "A_03", "b_02"}));
    EXPECT_TRUE(FindAll("gfx\\other\\*").size() == 1);
    EXPECT_TRUE(FindAll("gfx/btn/*.png").empty());
}

TEST_F(ArchiveFileFindTest, FinderWithoutResultsOrBeforeItsFirstMove) {
    Mount({"a.tga"});
    CArchiveFileFind finder;
    EXPECT_FALSE(finder.FindFile("b*"));
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_EQ(finder.GetFilePath(), "");
    // The same finder is used again after a search without results.
    ASSERT_TRUE(finder.FindFile("A*"));
    EXPECT_EQ(finder.GetFilePath(), "") << "the first move comes first";
    // False here means that no further match follows; the name is still valid, and only the next
    // move empties it.
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_EQ(finder.GetFilePath(), "a.tga");
    EXPECT_FALSE(finder.FindNextFile());
    EXPECT_EQ(finder.GetFilePath(), "");
    EXPECT_FALSE(finder.FindFile(nullptr));
}

TEST_F(ArchiveFileFindTest, WithoutAContainerTheGameFolderIsSearched) {
    // Nothing is mounted in this test, so the search goes to the disk, where a folder must not be
    // listed even if its name fits the mask.
    fs::create_directories("Pics/d.tga");  // a folder, not a file
    for (const char* name : {"Pics/b.tga", "Pics/A.tga", "Pics/a2.TGA", "Pics/c.bmp"})
        std::ofstream(name) << "x";
    std::vector<std::string> titles;
    // The names keep the folder as the mask spells it, joined with a backslash, though it is Pics
    // on disk.
    EXPECT_EQ(FindAll("pics/*.tga", &titles),
              (std::vector<std::string>{"pics\\A.tga", "pics\\a2.TGA", "pics\\b.tga"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "a2", "b"}));
    // The names found open as game files.
    CArchiveFile file;
    // The mask fits only a2.TGA, as A.tga has no second character before the dot.
    EXPECT_NE(file.Open(FindAll("pics/a?.tga").at(0).c_str()), nullptr);
    file.Close();
    EXPECT_TRUE(FindAll("missing/*.tga").empty());
}

}  // namespace
