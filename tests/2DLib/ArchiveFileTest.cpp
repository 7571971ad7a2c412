// The data file reader over the archive layer, with no container mounted: game-folder files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "files/ArchiveFile.h"
#include "platform/Archive.h"

namespace fs = std::filesystem;

namespace {
class ArchiveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("kv_archivefile_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "data");
        m_oldCwd = fs::current_path();
        fs::current_path(m_dir);
        std::ofstream out("data/hundred.bin", std::ios::binary);
        for (int i = 0; i < 100; ++i)
            out.put(static_cast<char>(i));
        std::ofstream("data/other.bin", std::ios::binary) << "xyz";
    }
    void TearDown() override {
        fs::current_path(m_oldCwd);
        fs::remove_all(m_dir);
    }
    // The byte at the read position.
    static int Next(CArchiveFile& f) {
        uint8_t b = 0xEE;
        return f.Read(&b, 1) == 1 ? b : -1;
    }
    fs::path m_dir, m_oldCwd;
};

TEST_F(ArchiveFileTest, SeekOrigins) {
    ASSERT_EQ(g_GameArchiveContainer, nullptr);
    CArchiveFile f;
    ASSERT_NE(f.Open("Data\\HUNDRED.bin", 0), nullptr);
    EXPECT_EQ(f.GetLength(), 100u);
    struct Case {
        int32_t offset;
        int origin;
        int64_t result;
    };
    // Origin 2 counts back from the end; an unknown origin goes to the start; targets outside
    // the file leave the position where it was.
    const Case cases[] = {{10, 0, 10}, {5, 1, 16},  {10, 2, 90},  {0, 2, 100},
                          {3, 7, 0},   {-1, 0, -1}, {200, 1, -1}, {101, 2, -1}};
    int64_t at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " from " + std::to_string(c.origin));
        const int64_t r = f.Seek(c.offset, c.origin);
        EXPECT_EQ(r, c.result);
        if (r >= 0)
            at = r;
        // Reading moves one on (none at the end).
        EXPECT_EQ(Next(f), at < 100 ? at : -1);
        if (at < 100)
            ++at;
    }
    f.Close();
}

TEST_F(ArchiveFileTest, WithoutAnOpenFileEverythingIsZero) {
    CArchiveFile f;
    uint8_t buffer[4] = {};
    EXPECT_EQ(f.Read(buffer, 4), 0u);
    EXPECT_EQ(f.Seek(10, 2), 0);
    EXPECT_EQ(f.GetLength(), 0u);
    f.Close();
    EXPECT_EQ(f.Open("data/missing.bin", 0), nullptr);
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.Read(buffer, 4), 0u);
    EXPECT_EQ(f.GetLength(), 0u);
}

TEST_F(ArchiveFileTest, OpeningAgainClosesTheOldFile) {
    const int before = kvplat::ArcOpenFileCount();
    CArchiveFile f;
    ASSERT_NE(f.Open("data/hundred.bin", 0), nullptr);
    EXPECT_EQ(kvplat::ArcOpenFileCount(), before + 1);
    ASSERT_NE(f.Open("data/other.bin", 0), nullptr);
    EXPECT_EQ(kvplat::ArcOpenFileCount(), before + 1);
    EXPECT_EQ(f.GetLength(), 3u);
    // A failed open leaves no file open either.
    EXPECT_EQ(f.Open("data/missing.bin", 0), nullptr);
    EXPECT_EQ(kvplat::ArcOpenFileCount(), before);
    f.Close();
    EXPECT_EQ(kvplat::ArcOpenFileCount(), before);
}
}  // namespace
