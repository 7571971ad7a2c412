/*
 * Builds archives, mounts them in a container and reads entries back through the Arc calls, then
 * checks the rules for entry names on the writing side. Archives are opened by names relative to
 * the current folder, so a test has to change into the right folder before it mounts. Opened files
 * and memory images are released before their container.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "CprWriter.h"
#include "DataFixture.h"
#include "platform/Archive.h"

namespace fs = std::filesystem;
using namespace kvplat;

namespace {
std::string ReadAll(ArcFile* f) {
    // The buffer takes the reported length and is then cut to what was really read, so a short
    // read shows up as a different string.
    std::string s(ArcFileLength(f), '\0');
    s.resize(ArcRead(f, s.data(), static_cast<uint32_t>(s.size())));
    return s;
}

// Mounts kvarch0, 1, 2 ... of the current folder until one is missing, as the game does.
ArcContainer* MountAll() {
    // The caller owns the container and has to release it. Mounting stops at the first number that
    // fails, so archives after a gap in the numbering are not mounted.
    ArcContainer* c = ArcCreateContainerEx("data", 0);
    char name[64];
    for (int i = 0;; ++i) {
        std::snprintf(name, sizeof name, "kvarch%d_eng_demo.cpr", i);
        if (!ArcAppendArchive(c, name))
            break;
    }
    return c;
}
}  // namespace

using DataArchiveTest = DataFixture;

TEST_F(DataArchiveTest, BuiltArchivesMountInOrderAndServeEntriesByAnyCaseAndSeparator) {
    // A small data set with a picture (deflated into archive 0) and a sound (stored in 1).
    const fs::path data = m_dir / "data";
    const std::string sound(4000, '\x55');
    ASSERT_TRUE(WriteTextFiles(data, {{"game/gl.cfg", "DLL = libpixmoor.so\r\n"},
                                      {"game/sound/Bell.wav", sound},
                                      {"art/textures.txt", "7 kit/b art/Btn.tga kit-button 16x8 2\n"}}));
    // Build reports success with an empty string; any other text is the reason for the failure and
    // appears in the test output.
    ASSERT_EQ(Build(data, m_dir / "game"), "");
    fs::current_path(m_dir / "game");
    ASSERT_TRUE(fs::exists(kArchiveAudio));
    ArcContainer* c = MountAll();
    EXPECT_EQ(ArcArchiveCount(c), 2);  // 0 and 1; the missing 2 ends the mounting

    // The source file is game/sound/Bell.wav. The entry is found without the leading game folder,
    // with a backslash and in other letter case.
    ArcFile* wav = ArcCreateFile(c, "SOUND\\bell.WAV");
    ASSERT_NE(wav, nullptr) << ArcGetLastError();
    EXPECT_EQ(ReadAll(wav), sound);
    ArcReleaseFile(wav);

    const uint8_t* base = nullptr;
    uint32_t length = 0;
    ArcMemImage* tga = ArcCreateMemMapped(c, "art\\btn.TGA", &base, &length);
    ASSERT_NE(tga, nullptr) << ArcGetLastError();
    const std::string onDisk = ReadText(m_dir / "game" / "art/Btn.tga");  // absent in the packed layout
    EXPECT_TRUE(onDisk.empty());
    EXPECT_EQ(length, 18u + 32u * 8u * 4u);  // header + 32x8 pixels of 32 bits
    // One zero byte follows the data and is not counted in the length, so text can be read in
    // place as a C string.
    EXPECT_EQ(base[length], 0);
    ArcReleaseMemMapped(c, tga);
    ArcReleaseContainer(c);
}

TEST_F(DataArchiveTest, StoredAndDeflatedEntriesReadBack) {
    fs::current_path(m_dir);
    const std::string text = std::string(3000, 'a') + "end";
    for (bool deflate : {false, true}) {
        const std::vector<uint8_t> zip =
            ZipOfTexts({{"Scripts/Screen.ini", text}, {"one.txt", "1"}}, deflate);
        ASSERT_FALSE(zip.empty());
        // The text is 3003 bytes long. A stored archive holds all of them plus its headers and
        // must be larger, while the run of 3000 equal letters deflates to far less.
        EXPECT_EQ(zip.size() < text.size(), deflate);
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before it is mounted. The second pass overwrites the same file, which is why
        // the container is released in each pass.
        std::ofstream("kvarch0_eng_demo.cpr", std::ios::binary)
            .write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
        ArcContainer* c = MountAll();
        ASSERT_EQ(ArcArchiveCount(c), 1);
        ArcFile* f = ArcCreateFile(c, "scripts/screen.INI");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(ReadAll(f), text);
        ArcReleaseFile(f);
        ArcReleaseContainer(c);
    }
}

TEST(CprNames, UnsafeNamesAreRefusedByTheWriterAndThePacker) {
    struct Case {
        std::vector<std::string> names;
        const char* message;  // "" when the names are fine
    };
    // The last case marks the limits of the rules: the same file name in two folders is fine, and
    // so are two dots inside a longer name such as a..b.
    const Case cases[] = {
        {{"art/a.tga", "ART/A.TGA"}, "differ only in letter case or separator"},
        {{"art/a.tga", "art\\a.tga"}, "differ only in letter case or separator"},
        {{"art/../a.tga"}, "'..'"},
        {{".."}, "'..'"},
        {{"/etc/a"}, "absolute"},
        {{"\\a"}, "absolute"},
        {{"C:/a"}, "absolute"},
        {{""}, "empty"},
        {{"b.txt", "a/b.txt", "a..b/c.txt", "A/c.txt"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<CprInput> inputs;
        for (const std::string& n : c.names)
            inputs.push_back({n, {1, 2, 3}});
        std::vector<uint8_t> zip;
        std::string error;
        const bool ok = BuildCprArchive(inputs, true, zip, error);
        // An empty message means that the build has to succeed.
        EXPECT_EQ(ok, *c.message == 0) << c.names[0];
        if (!ok) {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
    // The packer meets case twins in a folder.
    const fs::path dir = fs::temp_directory_path() / ("kv_cprnames_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The two names are separate files only where the file system tells letter case apart.
    ASSERT_TRUE(WriteTextFiles(dir / "in", {{"Read.me", "1"}, {"read.ME", "2"}}));
    const std::string cmd = std::string(KV_CPRPACK) + " " + (dir / "in").string() + " " +
                            (dir / "x.cpr").string() + " 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    // A refused folder must not leave a partial archive behind.
    EXPECT_FALSE(fs::exists(dir / "x.cpr"));
    fs::remove_all(dir);
}

TEST(CprNames, EntriesAreWrittenInNameOrder) {
    // Sorted by bytes the order is C, a/z, b. The swap below turns b, a/z, C into C, a/z, b, so
    // neither the input order nor anything else may influence the bytes.
    std::vector<CprInput> inputs = {{"b", {1}}, {"a/z", {2}}, {"C", {3}}};
    std::vector<uint8_t> zip, reversed;
    std::string error;
    ASSERT_TRUE(BuildCprArchive(inputs, false, zip, error));
    std::swap(inputs[0], inputs[2]);
    ASSERT_TRUE(BuildCprArchive(inputs, false, reversed, error));
    EXPECT_EQ(zip, reversed);
    // The first local header holds "C" (byte order puts capitals first).
    ASSERT_GT(zip.size(), 31u);
    // A local header in a zip file has 30 fixed bytes and the entry name comes right after them.
    EXPECT_EQ(zip[30], 'C');
}
