/*
 * Tests the archive container of the platform layer against zip files that are mostly built in
 * memory. MakeZip turns name and content pairs into archive bytes, and the Put, Renamed and
 * WithZip64End helpers then change those bytes to imitate other tools or damage. The fixture
 * writes the bytes to the game folder and mounts them, after which a test opens entries, takes
 * memory images or walks the names. Functions with the Arc and Cpr prefixes work on the same file
 * handles, so tests mix them freely. Handles, images, walks and containers are released by hand;
 * the fixture releases just the container held in m_container.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "CprWriter.h"
#include "TempGameFolder.h"
#include "common/ByteIO.h"
#include "platform/Archive.h"

using namespace kvplat;

namespace {
// A build failure is recorded with EXPECT because ASSERT cannot be used in a function that returns
// a value. The test then goes on with whatever bytes the writer left.
std::vector<uint8_t> MakeZip(const std::vector<CprInput>& inputs, bool deflate = false) {
    std::vector<uint8_t> zip;
    std::string error;
    EXPECT_TRUE(BuildCprArchive(inputs, deflate, zip, error)) << error;
    return zip;
}

// Reads from the current position, which is the start for a newly opened file, and trims the text
// to the count returned. A short read therefore fails the caller's comparison instead of hiding
// behind padding zeros. The caller still has to release f.
std::string ReadAll(ArcFile* f) {
    std::string s(ArcFileLength(f), '\0');
    uint32_t got = ArcRead(f, s.data(), static_cast<uint32_t>(s.size()));
    s.resize(got);
    return s;
}

// Offset of the end record of an archive built by the writer (no comment).
size_t EndRecord(const std::vector<uint8_t>& zip) { return zip.size() - 22; }
uint32_t GetU32(const std::vector<uint8_t>& z, size_t at) { return ByteReader(z.data() + at, 4).U32(); }
// Overwrites four bytes in place, lowest byte first as zip fields are stored: 0x06054b50 becomes
// 50 4B 05 06. The caller must keep at + 4 within the vector.
void PutU32(std::vector<uint8_t>& z, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        z[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU16(std::vector<uint8_t>& z, size_t at, uint16_t v) {
    z[at] = static_cast<uint8_t>(v);
    z[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Appends the low bytes of v in little-endian order. One call can cover two neighbouring fields:
// 0x002D002D in 4 bytes writes two 16-bit fields of 45 each.
void Append(std::vector<uint8_t>& z, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        z.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Renames an entry in its local and central record (names of equal length), as other tools
// would have written it.
std::vector<uint8_t> Renamed(std::vector<uint8_t> z, const std::string& from, const std::string& to) {
    int found = 0;
    // Adding on the left keeps the comparison valid for archives shorter than the name, where
    // subtracting from the unsigned size would wrap around.
    for (size_t i = 0; i + from.size() <= z.size(); ++i)
        if (std::equal(from.begin(), from.end(), z.begin() + static_cast<long>(i))) {
            // The bytes are replaced in place, so lengths and offsets in the records stay right. A
            // longer name would run over the data that follows it. The zip checksum covers an
            // entry's content and not its name, so it needs no update.
            std::copy(to.begin(), to.end(), z.begin() + static_cast<long>(i));
            ++found;
        }
    // One match is the local record and one the central record. Any other count means the name was
    // missed or also occurs in some content, which would then have been altered too.
    EXPECT_EQ(found, 2) << from;
    return z;
}
// Adds a zip64 end record and its locator in front of the classic end record, repeating its
// values, as some zip tools write every archive.
std::vector<uint8_t> WithZip64End(const std::vector<uint8_t>& zip) {
    const size_t end = EndRecord(zip);
    const uint16_t entries = static_cast<uint16_t>(zip[end + 10] | zip[end + 11] << 8);
    // The new records go between the directory and the classic end record. Nothing before them
    // moves, so the offsets already stored in the archive stay valid.
    std::vector<uint8_t> z(zip.begin(), zip.begin() + static_cast<long>(end));
    const size_t record = z.size();
    Append(z, 0x06064b50, 4);
    // The size field leaves out the signature and itself: 56 bytes in total minus 4 and 8 gives
    // 44.
    Append(z, 44, 8);
    Append(z, 0x002D002D, 4);  // versions
    // This disk's number and the number of the disk where the directory starts; both are 0 for an
    // archive in one piece.
    Append(z, 0, 4);
    Append(z, 0, 4);
    Append(z, entries, 8);
    Append(z, entries, 8);
    // Directory size and then directory offset, widened from the 32-bit fields at 12 and 16 of the
    // classic end record.
    Append(z, GetU32(zip, end + 12), 8);
    Append(z, GetU32(zip, end + 16), 8);
    Append(z, 0x07064b50, 4);
    // The locator's fields: the disk holding the zip64 end record, that record's offset in the
    // file, and a disk count of 1.
    Append(z, 0, 4);
    Append(z, record, 8);
    Append(z, 1, 4);
    z.insert(z.end(), zip.begin() + static_cast<long>(end), zip.end());
    return z;
}
}  // namespace

class ArchiveTest : public TempGameFolder {
protected:
    // The container is released before the base fixture tears down the folder its archives were
    // written to.
    void TearDown() override {
        if (m_container)
            ArcReleaseContainer(m_container);
        TempGameFolder::TearDown();
    }
    // Writes kvarch<n>.cpr files and mounts them the way the game does: appending 0, 1, 2 ...
    // until one is missing.
    ArcContainer* Mount(const std::vector<std::vector<uint8_t>>& archives) {
        // A second call in the same test overwrites the files from kvarch0 upwards. If it passes
        // fewer archives than the first, the leftover files with higher numbers are mounted as
        // well and the count check below fails.
        for (size_t i = 0; i < archives.size(); ++i)
            WriteFile("kvarch" + std::to_string(i) + "_eng_demo.cpr", archives[i]);
        m_container = ArcCreateContainerEx("dod2d", 0);
        EXPECT_NE(m_container, nullptr);
        char name[64];
        // The loop ends at the first append that fails, whether the file is missing or was
        // refused.
        for (int i = 0;; ++i) {
            std::snprintf(name, sizeof name, "kvarch%d_eng_demo.cpr", i);
            if (!ArcAppendArchive(m_container, name))
                break;
        }
        // Tells the two endings apart: a refused archive stops the loop early and leaves the count
        // below the number written.
        EXPECT_EQ(ArcArchiveCount(m_container), static_cast<int>(archives.size()));
        return m_container;
    }
    // Owned by the fixture. A test that releases this container itself must set it to nullptr or
    // mount again, otherwise TearDown releases it a second time. Mount overwrites the pointer
    // without releasing the old container.
    ArcContainer* m_container = nullptr;
};

TEST_F(ArchiveTest, LookupIgnoresCaseAndSeparators) {
    ArcContainer* c = Mount({MakeZip(
        {{"Scripts/Fonts.INI", Bytes("[Font0]")}, {"Textures/Sub/Pic.bmp", Bytes("BMdata")}}, true)});
    // The spellings vary case, use backslashes, start with "./" or ".\" and double a separator;
    // they must all reach the same entry.
    const char* names[] = {"scripts\\fonts.ini", ".\\SCRIPTS/Fonts.ini", "./scripts//FONTS.ini",
                           "Scripts/Fonts.INI"};
    for (const char* n : names) {
        ArcFile* f = ArcCreateFile(c, n);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_EQ(ReadAll(f), "[Font0]") << n;
        // The name reported is the one stored in the archive, not the spelling used to open it.
        EXPECT_STREQ(ArcFileName(f, 0), "Scripts/Fonts.INI");
        ArcReleaseFile(f);
    }
    ArcFile* pic = ArcCreateFile(c, "textures\\SUB\\pic.BMP");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(ReadAll(pic), "BMdata");
    ArcReleaseFile(pic);
    EXPECT_EQ(ArcCreateFile(c, "scripts/missing.ini"), nullptr);
    EXPECT_EQ(ArcCreateFile(c, "scripts"), nullptr) << "a folder is not a file";
}

TEST_F(ArchiveTest, EarlierArchiveWinsAndLaterArchivesAddFiles) {
    // The second archive's A.TXT counts as the same name as a.txt, so it must stay hidden behind
    // the first one.
    ArcContainer* c = Mount({MakeZip({{"a.txt", Bytes("first")}}),
                             MakeZip({{"A.TXT", Bytes("second")}, {"b.txt", Bytes("only later")}})});
    ArcFile* a = ArcCreateFile(c, "a.txt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ReadAll(a), "first");
    ArcReleaseFile(a);
    ArcFile* b = CprOpenFile("B.txt", c);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ReadAll(b), "only later");
    CprCloseFile(b);
}

TEST_F(ArchiveTest, ContainerNeverConsultsTheDisk) {
    // The file really exists in the game folder, so the nullptr results below come from the
    // container's own lookup and not from a missing file.
    WriteText("scripts/disk.ini", "on disk");
    ArcContainer* c = Mount({MakeZip({{"scripts/other.ini", Bytes("x")}})});
    EXPECT_EQ(ArcCreateFile(c, "scripts/disk.ini"), nullptr);
    const uint8_t* base = nullptr;
    uint32_t len = 0;
    EXPECT_EQ(ArcCreateMemMapped(c, "scripts/disk.ini", &base, &len), nullptr);
}

TEST_F(ArchiveTest, WithoutContainerNamesAreFilesOfTheGameFolder) {
    WriteText("Save/Ein/Game1.KVG", "save data");
    // A null container selects the disk, where case and separators are ignored just as in an
    // archive.
    for (const char* n : {"save\\ein\\game1.kvg", ".\\Save/EIN/game1.kvg"}) {
        ArcFile* f = ArcCreateFile(nullptr, n);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_EQ(ReadAll(f), "save data");
        ArcReleaseFile(f);
    }
    EXPECT_EQ(ArcCreateFile(nullptr, "save/ein"), nullptr) << "a folder is not a file";
    EXPECT_EQ(ArcCreateFile(nullptr, "save/ein/none.kvg"), nullptr);
    EXPECT_STRNE(ArcGetLastError(), "");
    // ".." never leaves the game folder.
    WriteText("inside.txt", "in");
    // The leading ".." parts are dropped at the root, so the name ends up at inside.txt in the
    // game folder itself.
    ArcFile* f = ArcCreateFile(nullptr, "../../inside.txt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "in");
    ArcReleaseFile(f);
}

TEST_F(ArchiveTest, MemoryImagesFromArchiveAndDisk) {
    WriteText("Names/Men.txt", "Hinrik\nGert\n");
    ArcContainer* c =
        Mount({MakeZip({{"scripts/Expeditionen.dat", {1, 0, 2, 0, 3, 0, 4, 0}}, {"empty.bin", {}}}, true)});
    const uint8_t* base = nullptr;
    uint32_t len = 0;
    ArcMemImage* img = ArcCreateMemMapped(c, "SCRIPTS\\expeditionen.DAT", &base, &len);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(len, 8u);
    EXPECT_EQ(std::vector<uint8_t>(base, base + len), (std::vector<uint8_t>{1, 0, 2, 0, 3, 0, 4, 0}));
    // Reads one byte past len on purpose: the terminating zero is part of what an image promises,
    // though len does not count it.
    EXPECT_EQ(base[len], 0) << "a zero byte follows the image";
    ArcReleaseMemMapped(c, img);

    ArcMemImage* empty = ArcCreateMemMapped(c, "empty.bin", &base, &len);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(len, 0u);
    // An empty entry still yields an image and a non-null base, so a caller can tell an empty file
    // from a failed call.
    EXPECT_NE(base, nullptr);
    ArcReleaseMemMapped(c, empty);

    ArcMemImage* disk = ArcCreateMemMapped(nullptr, "names\\men.TXT", &base, &len);
    ASSERT_NE(disk, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(base), len), "Hinrik\nGert\n");
    ArcReleaseMemMapped(nullptr, disk);

    // Both outputs start with junk values, which proves that a failed call resets them instead of
    // leaving them untouched.
    base = reinterpret_cast<const uint8_t*>(1);
    len = 7;
    EXPECT_EQ(ArcCreateMemMapped(nullptr, "names/women.txt", &base, &len), nullptr);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(len, 0u);
}

TEST_F(ArchiveTest, SequentialReadsAndSeeks) {
    // Steps of 7 modulo 256 repeat after 256 bytes, so a read that lands a few bytes off gives a
    // different value. Byte 100, for example, holds 700 mod 256 = 188.
    std::vector<uint8_t> data(3000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);
    for (bool deflate : {false, true}) {
        SCOPED_TRACE(deflate ? "deflated" : "stored");
        // The second round mounts again in the same test, so the first round's container has to be
        // released here.
        if (m_container)
            ArcReleaseContainer(m_container);
        m_container = nullptr;
        ArcContainer* c = Mount({MakeZip({{"fonts/big.fnt", data}}, deflate)});
        ArcFile* f = CprOpenFile("Fonts\\Big.fnt", c);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(CprGetFileLength(f), 3000u);
        uint8_t buf[16];
        // The last argument is the origin: 0 counts from the start, 1 from the current position
        // and 2 from the end. The result is the new absolute position, or -1 on failure.
        EXPECT_EQ(CprSeekFile(f, 100, 0), 100);
        EXPECT_EQ(CprReadFromFile(f, buf, 10), 10u);
        EXPECT_EQ(buf[0], data[100]);
        EXPECT_EQ(ArcGetPos(f), 110);
        EXPECT_EQ(CprSeekFile(f, -10, 1), 100);
        EXPECT_EQ(CprSeekFile(f, 4, 2), -1) << "past the end fails";
        EXPECT_EQ(ArcGetPos(f), 100) << "a failed seek keeps the position";
        // 3000 - 4 = 2996, which leaves four bytes for the 16-byte read that follows.
        EXPECT_EQ(CprSeekFile(f, -4, 2), 2996);
        EXPECT_EQ(CprReadFromFile(f, buf, 16), 4u) << "a read at the end is short";
        EXPECT_EQ(buf[3], data[2999]);
        EXPECT_EQ(CprSeekFile(f, -1, 0), -1);
        EXPECT_EQ(CprSeekFile(f, 0, 7), -1) << "unknown origin";
        // ArcSeek takes an absolute position and has no origin argument.
        EXPECT_EQ(ArcSeek(f, 2999), 2999);
        EXPECT_EQ(ArcSeek(f, 3001), -1);
        CprCloseFile(f);
    }
}

TEST_F(ArchiveTest, NameWalkListsEveryFileOnce) {
    ArcContainer* c = Mount({MakeZip({{"scripts/b.ini", Bytes("1")}, {"Scripts/A.ini", Bytes("2")}}),
                             MakeZip({{"SCRIPTS/B.INI", Bytes("3")}, {"c.tga", Bytes("4")}})});
    std::vector<std::string> names;
    ArcNameWalk* walk = ArcGetFirstFileStart(c);
    ASSERT_NE(walk, nullptr);
    // The end of the walk is an empty string and not a null pointer, so the loop tests the first
    // character.
    for (const char* n = ArcGetNextFileName(walk); *n; n = ArcGetNextFileName(walk))
        names.push_back(n);
    EXPECT_STREQ(ArcGetNextFileName(walk), "") << "stays at the end";
    ArcGetFileNameEnd(walk);
    // The order ignores case: a plain byte comparison would put "Scripts/A.ini" before "c.tga",
    // because 'S' is 0x53 and 'c' is 0x63. The name found in both archives appears once, spelled
    // as in the earlier one.
    EXPECT_EQ(names, (std::vector<std::string>{"c.tga", "Scripts/A.ini", "scripts/b.ini"}));
    // A null container gives a null walk, and stepping a null walk gives the end mark, so the
    // usual loop simply ends at once.
    EXPECT_EQ(ArcGetFirstFileStart(nullptr), nullptr);
    EXPECT_STREQ(ArcGetNextFileName(nullptr), "");
}

TEST_F(ArchiveTest, OpenFileOutlivesItsReleasedContainer) {
    ArcContainer* c = Mount({MakeZip({{"a.txt", Bytes("still readable")}}, true)});
    ArcFile* f = ArcCreateFile(c, "a.txt");
    ASSERT_NE(f, nullptr);
    ArcReleaseContainer(c);
    // The container is already gone; without this, TearDown would release it again.
    m_container = nullptr;
    EXPECT_EQ(ReadAll(f), "still readable");
    ArcReleaseFile(f);
    // A new container starts cleanly afterwards.
    ArcContainer* again = Mount({MakeZip({{"b.txt", Bytes("b")}})});
    ArcFile* b = ArcCreateFile(again, "b.txt");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ReadAll(b), "b");
    ArcReleaseFile(b);
}

TEST_F(ArchiveTest, TwoContainersKeepTheirOwnFiles) {
    WriteFile("one.cpr", MakeZip({{"x.txt", Bytes("one")}}));
    WriteFile("two.cpr", MakeZip({{"x.txt", Bytes("two")}}));
    ArcContainer* a = ArcCreateContainerEx("a", 0);
    ArcContainer* b = ArcCreateContainerEx("b", 0);
    ASSERT_TRUE(ArcAppendArchive(a, "one.cpr"));
    ASSERT_TRUE(ArcAppendArchive(b, "two.cpr"));
    // Both files are open before either is read, so entries of the same name in different
    // containers must not share state.
    ArcFile* fa = ArcCreateFile(a, "x.txt");
    ArcFile* fb = ArcCreateFile(b, "x.txt");
    EXPECT_EQ(ReadAll(fa), "one");
    EXPECT_EQ(ReadAll(fb), "two");
    ArcReleaseFile(fa);
    ArcReleaseFile(fb);
    ArcReleaseContainer(a);
    ArcReleaseContainer(b);
}

// Archives that are cut short or whose directory does not match their bytes are refused
// when they are appended, and the container stays as it was.
TEST_F(ArchiveTest, TruncatedOrLyingArchivesAreRefused) {
    const std::vector<uint8_t> good = MakeZip({{"a.txt", Bytes("abcdefgh")}, {"b.txt", Bytes("12345678")}});
    const size_t end = EndRecord(good);
    const uint32_t cdOffset = GetU32(good, end + 16);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty file", {}});
    cases.push_back({"not a zip", Bytes("this is plain text, not an archive at all")});
    // Leaves 17 of the end record's 22 bytes.
    cases.push_back({"cut inside the end record", std::vector<uint8_t>(good.begin(), good.end() - 5)});
    cases.push_back({"cut inside the directory", [&] {
                         // Keeps 20 bytes of the first central record, whose fixed part alone
                         // takes 46, and then adds the whole end record. The end record is found,
                         // but the directory it describes is not there.
                         std::vector<uint8_t> z(good.begin(), good.begin() + cdOffset + 20);
                         std::vector<uint8_t> e(good.begin() + static_cast<long>(end), good.end());
                         z.insert(z.end(), e.begin(), e.end());
                         return z;
                     }()});
    // Each case edits a fresh copy of the good archive, so damage from one case never adds to
    // another.
    auto patched = [&](auto fn) {
        std::vector<uint8_t> z = good;
        fn(z);
        return z;
    };
    cases.push_back(
        {"directory offset past the end", patched([&](auto& z) { PutU32(z, end + 16, cdOffset + 1000); })});
    cases.push_back(
        {"directory larger than the file", patched([&](auto& z) { PutU32(z, end + 12, 100000); })});
    cases.push_back({"more entries than records", patched([&](auto& z) {
                         // Both counts, for this disk and in total, are set to 9. They agree with
                         // each other, so the fault left to find is the missing records.
                         PutU16(z, end + 8, 9);
                         PutU16(z, end + 10, 9);
                     })});
    // All bits set in the directory offset means that the real value is in a zip64 end record, and
    // this archive has none.
    cases.push_back({"zip64 marker", patched([&](auto& z) { PutU32(z, end + 16, 0xFFFFFFFF); })});
    cases.push_back({"split archive", patched([&](auto& z) { PutU16(z, end + 4, 1); })});
    // Fields of the first central record (at cdOffset).
    cases.push_back({"stored sizes differ", patched([&](auto& z) { PutU32(z, cdOffset + 24, 5000); })});
    cases.push_back({"data runs past the directory", patched([&](auto& z) {
                         // Packed and unpacked size are changed together. If they differed, the
                         // entry would already be refused as a stored entry with unequal sizes,
                         // and the range check would go untested.
                         PutU32(z, cdOffset + 20, 5000);
                         PutU32(z, cdOffset + 24, 5000);
                     })});
    // Points the entry at the directory itself, past the area of the local records. The next case
    // uses offset 3, which lies inside that area but has no record signature.
    cases.push_back({"local record outside", patched([&](auto& z) { PutU32(z, cdOffset + 42, cdOffset); })});
    cases.push_back({"no local record there", patched([&](auto& z) { PutU32(z, cdOffset + 42, 3); })});
    cases.push_back({"encrypted", patched([&](auto& z) { PutU16(z, cdOffset + 8, 1); })});
    cases.push_back({"unknown compression", patched([&](auto& z) { PutU16(z, cdOffset + 10, 14); })});
    // The method becomes deflate (8), for which the two sizes may differ. Deflate expands data by
    // about 1032 to 1 at most, so 8 packed bytes can never give 0x7FFFFFFF.
    cases.push_back({"impossible unpacked size", patched([&](auto& z) {
                         PutU16(z, cdOffset + 10, 8);
                         PutU32(z, cdOffset + 24, 0x7FFFFFFF);
                     })});
    cases.push_back(
        {"name runs past the directory", patched([&](auto& z) { PutU16(z, cdOffset + 28, 0xFFF0); })});

    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        WriteFile("bad.cpr", tc.bytes);
        // Each case gets its own container, so the count of 0 and the failed lookup below show
        // that nothing of the refused archive was kept.
        ArcContainer* c = ArcCreateContainerEx("dod2d", 0);
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(ArcAppendArchive(c, "bad.cpr"));
        EXPECT_STRNE(ArcGetLastError(), "");
        EXPECT_EQ(ArcArchiveCount(c), 0);
        EXPECT_EQ(ArcCreateFile(c, "a.txt"), nullptr);
        ArcReleaseContainer(c);
    }
    // The untouched archive mounts, so every refusal above came from the damage.
    WriteFile("bad.cpr", good);
    ArcContainer* c = ArcCreateContainerEx("dod2d", 0);
    EXPECT_TRUE(ArcAppendArchive(c, "bad.cpr")) << ArcGetLastError();
    ArcReleaseContainer(c);
}

// A zip64 end record and locator are read and must agree with the classic end record.
TEST_F(ArchiveTest, Zip64EndIsCheckedWhenPresent) {
    const std::vector<uint8_t> z64 = WithZip64End(MakeZip({{"a.txt", Bytes("abcdefgh")}}));
    // Counted back from the end of the file: 22 bytes of classic end record, 20 of locator and 56
    // of zip64 end record.
    const size_t locator = z64.size() - 22 - 20;
    const size_t record = locator - 56;
    ArcContainer* c = Mount({z64});
    ArcFile* f = ArcCreateFile(c, "a.txt");
    ASSERT_NE(f, nullptr) << ArcGetLastError();
    EXPECT_EQ(ReadAll(f), "abcdefgh");
    ArcReleaseFile(f);

    struct Case {
        const char* what;
        size_t at;
        const char* message;
    };
    const Case cases[] = {
        {"locator disk", locator + 4, "locator"},
        {"locator record offset", locator + 8, "locator"},
        {"locator disk count", locator + 16, "locator"},
        {"record signature", record, "record"},
        {"record size", record + 4, "record"},
        {"record entry count", record + 24, "record"},
        {"record directory size", record + 40, "record"},
        {"record directory offset", record + 48, "record"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        std::vector<uint8_t> z = z64;
        // Flipping bits with a non-zero mask changes any value: the locator's disk count goes from
        // 1 to 0x40, and the record size from 44 to 109.
        z[tc.at] ^= 0x41;
        WriteFile("bad.cpr", z);
        ArcContainer* bad = ArcCreateContainerEx("dod2d", 0);
        EXPECT_FALSE(ArcAppendArchive(bad, "bad.cpr"));
        EXPECT_NE(std::string(ArcGetLastError()).find(std::string("ZIP64 end ") + tc.message),
                  std::string::npos)
            << ArcGetLastError();
        EXPECT_EQ(ArcArchiveCount(bad), 0);
        ArcReleaseContainer(bad);
    }
}

// Names as other tools store them: '\' separates folders, repeated separators collapse.
TEST_F(ArchiveTest, StoredNamesWithOtherSeparatorsAreFound) {
    std::vector<uint8_t> zip = MakeZip({{"dir/x.txt", Bytes("back")}, {"a/_b.txt", Bytes("double")}}, true);
    // The writer gets ordinary names of the same length, and the unusual separators are patched in
    // afterwards. The underscore holds the place of the second slash.
    zip = Renamed(Renamed(zip, "dir/x.txt", "Dir\\X.txt"), "a/_b.txt", "a//b.txt");
    ArcContainer* c = Mount({zip});
    for (auto [name, text] :
         {std::pair{"dir/x.txt", "back"}, {"DIR\\x.TXT", "back"}, {"a/b.txt", "double"}}) {
        ArcFile* f = ArcCreateFile(c, name);
        ASSERT_NE(f, nullptr) << name << ": " << ArcGetLastError();
        EXPECT_EQ(ReadAll(f), text);
        ArcReleaseFile(f);
    }
    std::vector<std::string> names;
    ArcNameWalk* walk = ArcGetFirstFileStart(c);
    for (const char* n = ArcGetNextFileName(walk); *n; n = ArcGetNextFileName(walk))
        names.push_back(n);
    ArcGetFileNameEnd(walk);
    // The walk gives names with single forward slashes but keeps the stored case, so "Dir\X.txt"
    // is listed as "Dir/X.txt".
    EXPECT_EQ(names, (std::vector<std::string>{"a/b.txt", "Dir/X.txt"}));
}

// Two entries that one lookup cannot tell apart make the archive refused, naming both.
TEST_F(ArchiveTest, EntriesDifferingOnlyByCaseOrSeparatorAreRefused) {
    for (const std::string twin : {"PIC/a.TGA", "Pic\\A.tga", "Pic//A.tga", "./pic/A.tga"}) {
        SCOPED_TRACE(twin);
        // The writer is given two clearly different names; the clash appears when the placeholder
        // of the same length is overwritten with the twin.
        const std::string placeholder(twin.size(), 'z');
        WriteFile("bad.cpr", Renamed(MakeZip({{"Pic/A.tga", Bytes("one")}, {placeholder, Bytes("two")}}),
                                     placeholder, twin));
        ArcContainer* c = ArcCreateContainerEx("dod2d", 0);
        EXPECT_FALSE(ArcAppendArchive(c, "bad.cpr"));
        const std::string why = ArcGetLastError();
        EXPECT_NE(why.find("Pic/A.tga"), std::string::npos) << why;
        // The message must quote the second name as it is stored, doubled or reversed separators
        // included, so that it can be found in the archive.
        EXPECT_NE(why.find(twin), std::string::npos) << why;
        EXPECT_EQ(ArcArchiveCount(c), 0);
        EXPECT_EQ(ArcCreateFile(c, "pic/a.tga"), nullptr);
        ArcReleaseContainer(c);
    }
}

TEST_F(ArchiveTest, ArchiveWithoutEntriesMountsEmpty) {
    // A bare end record: the signature followed by zeros for the counts, directory size, directory
    // offset and comment length.
    std::vector<uint8_t> empty(22, 0);
    PutU32(empty, 0, 0x06054b50);
    // The empty archive comes first, so it has to count as mounted; a refusal would stop Mount
    // before the second archive is appended.
    ArcContainer* c = Mount({empty, MakeZip({{"a.txt", Bytes("after")}})});
    ArcNameWalk* walk = ArcGetFirstFileStart(c);
    EXPECT_STREQ(ArcGetNextFileName(walk), "a.txt");
    EXPECT_STREQ(ArcGetNextFileName(walk), "");
    ArcGetFileNameEnd(walk);
}

TEST_F(ArchiveTest, DamagedDataFailsTheMemoryImage) {
    std::vector<uint8_t> zip = MakeZip({{"a.txt", Bytes("abcdefgh")}});
    // Turns the 'c' at offset 37 into 0x9C. Sizes and records still agree, so the archive mounts
    // and the damage shows when the entry is read.
    zip[30 + 5 + 2] ^= 0xFF;  // a byte of the stored data (local record 30 bytes, name "a.txt")
    ArcContainer* c = Mount({zip});
    const uint8_t* base = nullptr;
    uint32_t len = 0;
    EXPECT_EQ(ArcCreateMemMapped(c, "a.txt", &base, &len), nullptr);
    EXPECT_NE(std::string(ArcGetLastError()).find("damaged"), std::string::npos) << ArcGetLastError();
}

// A damaged entry is never handed out, whichever way it is read; the last byte of a stored
// entry and a byte of a deflated one.
TEST_F(ArchiveTest, DamagedEntriesAreRefusedByEveryReadPath) {
    const std::string text(600, 'q');
    for (bool deflate : {false, true}) {
        SCOPED_TRACE(deflate ? "deflated" : "stored");
        std::vector<uint8_t> zip = MakeZip({{"a.txt", Bytes(text)}, {"ok.txt", Bytes("fine")}}, deflate);
        // Offset 18 in the first local record is the packed size of a.txt.
        const uint32_t packed = GetU32(zip, 18);
        // The data starts at 35. The stored entry is hit at 35 + 599 = 634, its very last byte, so
        // a check that stops short of the end would miss it; the deflated one is hit in the
        // middle.
        zip[30 + 5 + (deflate ? packed / 2 : packed - 1)] ^= 0x04;
        if (m_container)
            ArcReleaseContainer(m_container);
        ArcContainer* c = Mount({zip});
        const uint8_t* base = nullptr;
        uint32_t len = 0;
        EXPECT_EQ(ArcCreateMemMapped(c, "a.txt", &base, &len), nullptr);
        EXPECT_EQ(ArcCreateFile(c, "a.txt"), nullptr);
        EXPECT_EQ(CprOpenFile("A.TXT", c), nullptr);
        // The last attempt asked for "A.TXT", yet the message names the entry as stored.
        EXPECT_NE(std::string(ArcGetLastError()).find("damaged file in the archive: a.txt"),
                  std::string::npos)
            << ArcGetLastError();
        ArcFile* ok = ArcCreateFile(c, "ok.txt");
        ASSERT_NE(ok, nullptr) << "the sound entry still reads";
        EXPECT_EQ(ReadAll(ok), "fine");
        ArcReleaseFile(ok);
    }
}

// The packing tool makes archives the container mounts: every file below the folder under
// its relative name, compressible files deflated.
TEST_F(ArchiveTest, PackingToolOutputMounts) {
    std::string text(4000, 'a');
    WriteText("data/Scripts/Screen.ini", text);
    WriteFile("data/iso/towns/stadtplatz01.tow", {9, 8, 7, 6});
    // The tool gets relative paths, so the test relies on the current directory being the folder
    // the fixture writes to. An exit status other than 0 ends the test here.
    ASSERT_EQ(std::system((std::string(KV_CPRPACK) + " data kvarch0_eng_demo.cpr > /dev/null").c_str()), 0);
    m_container = ArcCreateContainerEx("dod2d", 0);
    ASSERT_TRUE(ArcAppendArchive(m_container, "kvarch0_eng_demo.cpr")) << ArcGetLastError();
    ArcFile* f = ArcCreateFile(m_container, "scripts\\screen.ini");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), text);
    ArcReleaseFile(f);
    const uint8_t* base = nullptr;
    uint32_t len = 0;
    // The entry is found without the "data/" prefix, since names are stored relative to the packed
    // folder.
    ArcMemImage* img = ArcCreateMemMapped(m_container, "ISO/Towns/StadtPlatz01.tow", &base, &len);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(base, base + len), (std::vector<uint8_t>{9, 8, 7, 6}));
    ArcReleaseMemMapped(m_container, img);
    // Packing the same folder again gives the same bytes.
    ASSERT_EQ(std::system((std::string(KV_CPRPACK) + " data again.cpr > /dev/null").c_str()), 0);
    std::ifstream a("kvarch0_eng_demo.cpr", std::ios::binary), b("again.cpr", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
              std::string(std::istreambuf_iterator<char>(b), {}));
}
