#include "2DLib/Graphics.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/GraphicsBinding.h"
#include "CprWriter.h"
#include "FakeLibrary.h"
#include "TestFolder.h"
#include "files/ArchiveFile.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

namespace {

// Packs a single text file in memory. A failed build is recorded as a test failure, but the bytes
// are still returned and the test goes on.
std::vector<uint8_t> ArchiveWith(const std::string& name, const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(BuildCprArchive({CprInput{name, std::vector<uint8_t>(text.begin(), text.end())}}, false,
                                bytes, error))
        << error;
    return bytes;
}

class ArchivesTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_GraphicsConfig = GraphicsConfig{};
        g_GraphicsConfig.dllName = KV_FAKE_COMPLETE;
        ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
    }
    void TearDown() override {
        // Unmounting hands the earlier archive back to the library, so it comes before the library
        // is stopped.
        UnmountArchives();
        StopGraphics();
    }
    FakeLibrary fake{KV_FAKE_COMPLETE};
};

TEST_F(ArchivesTest, NumberedArchivesAreMountedUpToTheFirstMissingOne) {
    struct Case {
        std::vector<int> present;
        int mounted;
    };
    // Numbering starts at 0 and a gap ends it: with 0, 1, 2 and 4 present, the missing 3 leaves
    // three mounted, and with 1 and 2 alone none is.
    const Case cases[] = {{{0, 1, 2}, 3}, {{0, 1, 2, 4}, 3}, {{1, 2}, 0}, {{}, 0}, {{0}, 1}};
    for (const Case& c : cases) {
        TestFolder folder;
        for (int n : c.present)
            folder.WriteBytes("arch" + std::to_string(n) + ".cpr",
                              ArchiveWith("n" + std::to_string(n) + ".txt", "x"));
        int previous = 0;
        dod_SetArchive(&previous);
        // Mounted or not, the library's archive before is the result.
        EXPECT_EQ(MountArchives(folder.Path("arch%d.cpr").c_str()), &previous);
        kvplat::ArcContainer* container = GetArchiveContainer();
        // With nothing mounted the library holds null, not &previous, so the hand-back below is
        // checked only for rows that mounted something.
        if (c.mounted == 0) {
            EXPECT_EQ(container, nullptr);
            EXPECT_EQ(fake.Archive(), nullptr) << "the library keeps no archive";
        } else {
            ASSERT_NE(container, nullptr);
            EXPECT_EQ(kvplat::ArcArchiveCount(container), c.mounted);
            EXPECT_EQ(fake.Archive(), container);
            EXPECT_EQ(g_GameArchiveContainer, container);
        }
        UnmountArchives();
        EXPECT_EQ(GetArchiveContainer(), nullptr);
        EXPECT_EQ(g_GameArchiveContainer, nullptr);
        if (c.mounted) {
            EXPECT_EQ(fake.Archive(), &previous) << "unmounting hands the previous archive back";
        }
        // The int goes out of scope with this round, so the library must not keep its address.
        dod_SetArchive(nullptr);
    }
}

TEST_F(ArchivesTest, ATextureLoadFromTheArchiveUsesTheContainerOnlyForThatCall) {
    TestFolder folder;
    folder.WriteBytes("arch0.cpr", ArchiveWith("a.txt", "x"));
    int previous = 0;
    dod_SetArchive(&previous);
    MountArchives(folder.Path("arch%d.cpr").c_str());
    // Detaching only changes what the library holds. The container stays mounted, which lets
    // ReattachArchive set it again at the end.
    DetachArchive();
    EXPECT_EQ(fake.Archive(), &previous);
    fake.Reset();
    LoadMemoryTextureFromArchive("t.tga", 0);
    EXPECT_EQ(fake.Calls("dod_LoadMemoryTexture"), 1);
    EXPECT_EQ(fake.Archive(), &previous);
    // A disk-first load that fails on disk asks the archive once more.
    ReLoadTextureDiskFirst();
    EXPECT_EQ(fake.Calls("dod_ReLoadTexture"), 2);
    EXPECT_EQ(fake.Archive(), &previous);
    ReattachArchive();
    EXPECT_EQ(fake.Archive(), GetArchiveContainer());
}

TEST_F(ArchivesTest, NothingIsMountedBeforeTheLibraryStarts) {
    // SetUp has already started the library, so it is stopped here to get back to the state before
    // a start.
    StopGraphics();
    TestFolder folder;
    folder.WriteBytes("arch0.cpr", ArchiveWith("a.txt", "x"));
    EXPECT_EQ(MountArchives(folder.Path("arch%d.cpr").c_str()), nullptr);
    EXPECT_EQ(GetArchiveContainer(), nullptr);
}

}  // namespace
