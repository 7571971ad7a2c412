/*
 * Reads game resources in two ways, as a stream with a position and as a reference-counted source
 * whose byte ranges are locked, over loose files and over a mounted archive. For a stream, a null
 * container means the disk and a given one means the archive. The fixture writes loose files into
 * a fresh folder or packs them with Mount, and the tests compare what comes back with known bytes.
 * References have to balance: a locked range holds its source, a slice holds its parent and an
 * archive source holds its container.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CprWriter.h"
#include "TempGameFolder.h"
#include "pixmoor/device2d/core/ResourceSource.h"
#include "pixmoor/device2d/core/ResourceStream.h"
#include "platform/Archive.h"

using namespace kvplat;

class ResourceTest : public TempGameFolder {
protected:
    void SetUp() override {
        // The base makes the temporary folder current, so relative names used from here on fall
        // inside it.
        TempGameFolder::SetUp();
        m_data.resize(2000);
        // Neighbouring bytes differ by 13 and the pattern repeats only after 256 bytes, so a read
        // starting one byte off shows: m_data[100] is 1301 mod 256 = 21, m_data[101] is 34.
        for (size_t i = 0; i < m_data.size(); ++i)
            m_data[i] = static_cast<uint8_t>(i * 13 + 1);
    }
    void TearDown() override {
        // A test that releases the container itself must also null m_container, or it would be
        // released a second time here.
        if (m_container)
            ArcReleaseContainer(m_container);
        TempGameFolder::TearDown();
    }
    // Packs the inputs into one archive and mounts it. Call it once per test: a second call would
    // overwrite m_container and leave the first container unreleased. It checks with EXPECT
    // because ASSERT needs a function returning void.
    void* Mount(const std::vector<CprInput>& inputs) {
        std::vector<uint8_t> zip;
        std::string error;
        EXPECT_TRUE(BuildCprArchive(inputs, true, zip, error)) << error;
        WriteFile("kvarch0_eng_demo.cpr", zip);
        m_container = ArcCreateContainerEx("dod2d", 0);
        EXPECT_TRUE(ArcAppendArchive(m_container, "kvarch0_eng_demo.cpr")) << ArcGetLastError();
        return m_container;
    }
    std::vector<uint8_t> m_data;
    ArcContainer* m_container = nullptr;
};

TEST_F(ResourceTest, StreamReadsDiskWithoutContainerAndOnlyTheArchiveWithOne) {
    WriteText("Fonts/Main.FNT", "disk font");
    WriteText("Fonts/OnlyDisk.fnt", "x");
    CResourceStream disk;
    ASSERT_NE(disk.Open("fonts\\main.fnt", CResourceStream::modeRead), 0);
    char buf[32] = {};
    EXPECT_EQ(disk.Read(buf, sizeof buf), 9u);
    EXPECT_STREQ(buf, "disk font");
    EXPECT_EQ(disk.GetLength(), 9u);
    disk.Close();

    // Same name as the disk file but other text and length (12 bytes against 9), so the bytes read
    // tell which place they came from.
    void* c = Mount({{"fonts/main.fnt", Bytes("archive font")}});
    CResourceStream packed(c);
    ASSERT_NE(packed.Open(".\\FONTS\\MAIN.FNT", CResourceStream::modeRead), 0);
    char buf2[32] = {};
    EXPECT_EQ(packed.Read(buf2, sizeof buf2), 12u);
    EXPECT_STREQ(buf2, "archive font");
    packed.Close();
    EXPECT_EQ(packed.Open("fonts/onlydisk.fnt", CResourceStream::modeRead), 0)
        << "the disk is never consulted";
}

TEST_F(ResourceTest, StreamPositionFollowsSeeksAndReads) {
    WriteFile("obj/ship.obj", m_data);
    void* c = Mount({{"obj/ship.obj", m_data}});
    // Both places hold the same bytes, so one set of expectations serves the two. The cast gives
    // both list elements the type void*.
    for (void* container : {static_cast<void*>(nullptr), c}) {
        SCOPED_TRACE(container ? "archive" : "disk");
        CResourceStream s(container);
        ASSERT_NE(s.Open("OBJ/Ship.obj", CResourceStream::modeRead), 0);
        EXPECT_EQ(s.GetPosition(), 0u);
        EXPECT_EQ(s.Seek(100, 0), 100);
        EXPECT_EQ(s.GetPosition(), 100u);
        uint8_t buf[10];
        EXPECT_EQ(s.Read(buf, 10), 10u);
        EXPECT_EQ(buf[0], m_data[100]);
        EXPECT_EQ(s.GetPosition(), 110u);
        // The second argument is the origin: 0 counts from the start, 1 from the current position,
        // 2 from the end. Here 2000 - 10 = 1990.
        EXPECT_EQ(s.Seek(-10, 2), 1990);
        EXPECT_EQ(s.Read(buf, 10), 10u);
        EXPECT_EQ(buf[9], m_data[1999]);
        EXPECT_EQ(s.Read(buf, 10), 0u) << "nothing past the end";
        // From position 2000 this would land at -3000, before the start, so the seek is refused.
        EXPECT_EQ(s.Seek(-5000, 1), -1);
        EXPECT_EQ(s.GetPosition(), 2000u) << "a failed seek keeps the position";
        EXPECT_EQ(s.GetLength(), 2000u);
        EXPECT_EQ(s.Close(), 0);
        EXPECT_FALSE(s.IsOpen());
        // A stream opens again after closing.
        ASSERT_NE(s.Open("obj/ship.obj", CResourceStream::modeRead), 0);
        EXPECT_EQ(s.GetPosition(), 0u);
    }
}

TEST_F(ResourceTest, WritersGoToDiskAndArchiveStreamsWriteNothing) {
    CResourceStream out;
    ASSERT_NE(out.Open("saved.fnt", CResourceStream::modeWrite | CResourceStream::modeCreate), 0);
    EXPECT_EQ(out.Write("TNFS", 4), 4u);
    EXPECT_EQ(out.GetPosition(), 4u);
    out.Close();
    CResourceStream in;
    ASSERT_NE(in.Open("SAVED.FNT", CResourceStream::modeRead), 0);
    char buf[8] = {};
    EXPECT_EQ(in.Read(buf, 8), 4u);
    EXPECT_STREQ(buf, "TNFS");

    void* c = Mount({{"a.fnt", Bytes("abc")}});
    CResourceStream packed(c);
    ASSERT_NE(packed.Open("a.fnt", CResourceStream::modeRead), 0);
    // A write to an archive stream reports a non-zero count, yet the read below still starts at
    // the first byte and finds the old text.
    EXPECT_NE(packed.Write("zzz", 3), 0u);
    char back[4] = {};
    EXPECT_EQ(packed.Read(back, 3), 3u);
    EXPECT_STREQ(back, "abc");
}

TEST_F(ResourceTest, SourcesOpenMappedFirstAndArchiveOnlyWithContainer) {
    WriteFile("tex/a.bmp", m_data);
    CResourceSource* disk = OpenResourceSource("TEX\\A.BMP", nullptr);
    ASSERT_NE(disk, nullptr);
    EXPECT_NE(dynamic_cast<CMappedResource*>(disk), nullptr);
    EXPECT_EQ(disk->GetLength(), 2000u);
    EXPECT_EQ(disk->GetRefCount(), 1);
    EXPECT_EQ(disk->Release(), 0);
    // The file exists on disk, but the archive opener has no fallback to it.
    EXPECT_EQ(OpenArchiveResource("tex/a.bmp", nullptr), nullptr);
    EXPECT_EQ(OpenResourceSource("tex/none.bmp", nullptr), nullptr);

    void* c = Mount({{"tex/b.tga", m_data}});
    CResourceSource* arc = OpenArchiveResource("Tex/B.TGA", c);
    ASSERT_NE(arc, nullptr);
    EXPECT_STREQ(arc->GetName(), "tex/b.tga");
    EXPECT_EQ(arc->GetLength(), 2000u);
    EXPECT_EQ(arc->GetContainer(), c);
    arc->Release();
}

TEST_F(ResourceTest, RangesHoldReferencesAndStayInsideTheResource) {
    void* c = Mount({{"pack.pak", m_data}});
    CResourceSource* sources[] = {OpenMappedResource("pack.pak", c), OpenArchiveResource("pack.pak", c)};
    for (CResourceSource* s : sources) {
        ASSERT_NE(s, nullptr);
        // The range is given as begin and end, with the end left out: 10 to 20 is ten bytes, r[0]
        // to r[9].
        const uint8_t* r = s->LockRange(10, 20);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r[0], m_data[10]);
        EXPECT_EQ(r[9], m_data[19]);
        EXPECT_EQ(s->GetRefCount(), 2);
        EXPECT_EQ(s->GetLockCount(), 1);
        s->UnlockRange(r);
        EXPECT_EQ(s->GetRefCount(), 1);
        EXPECT_EQ(s->GetLockCount(), 0);
        // One byte too many: the resource ends at 2000. The next range is refused because it ends
        // before it begins.
        EXPECT_EQ(s->LockRange(1990, 2001), nullptr);
        EXPECT_EQ(s->LockRange(30, 20), nullptr);
        EXPECT_EQ(s->GetRefCount(), 1) << "a refused range holds nothing";
        EXPECT_EQ(s->GetLockCount(), 0);
        s->Release();
    }
}

TEST_F(ResourceTest, SliceReadsItsPartOfTheParent) {
    void* c = Mount({{"pack.pak", m_data}});
    CResourceSource* parent = OpenArchiveResource("pack.pak", c);
    ASSERT_NE(parent, nullptr);
    CResourceSource* slice = CreateResourceSlice(".tga", 500, 100, parent);
    ASSERT_NE(slice, nullptr);
    EXPECT_EQ(parent->GetRefCount(), 2);
    EXPECT_STREQ(slice->GetName(), ".tga");
    EXPECT_EQ(slice->GetOffset(), 500u);
    EXPECT_EQ(slice->GetContainer(), c);
    // 1950 + 100 = 2050, beyond the parent's 2000 bytes.
    EXPECT_EQ(CreateResourceSlice(".tga", 1950, 100, parent), nullptr) << "a slice past the parent's end";

    // The creator's reference goes; the slice keeps the parent alive.
    EXPECT_EQ(parent->Release(), 1);
    // Ranges of a slice count from its own start, so byte 0 here is the parent's byte 500.
    const uint8_t* r = slice->LockRange(0, 50);
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(r[i], m_data[500 + i]) << i;
    EXPECT_EQ(slice->GetLockCount(), 1);
    slice->UnlockRange(r);
    EXPECT_EQ(slice->LockRange(0, 101), nullptr) << "not past the slice's own length";
    // The slice held the last reference to the parent, so neither pointer may be used after this.
    EXPECT_EQ(slice->Release(), 0);

    CResourceSource* mapped = OpenMappedResource("pack.pak", c);
    // Without a name of its own the slice answers with its parent's. Its byte 2 is the parent's 7
    // + 2 = 9.
    CResourceSource* unnamed = CreateResourceSlice(nullptr, 7, 3, mapped);
    EXPECT_STREQ(unnamed->GetName(), "pack.pak");
    const uint8_t* m = unnamed->LockRange(0, 3);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[2], m_data[9]);
    unnamed->UnlockRange(m);
    unnamed->Release();
    mapped->Release();
}

TEST_F(ResourceTest, ArchiveSourceReopensAfterCloseHandle) {
    void* c = Mount({{"tex/a.tga", m_data}});
    // The cast is needed for IsHandleOpen and is valid because the archive opener made the source.
    auto* src = static_cast<CArchiveResource*>(OpenArchiveResource("tex/a.tga", c));
    ASSERT_NE(src, nullptr);
    src->CloseHandle();
    EXPECT_FALSE(src->IsHandleOpen());
    const uint8_t* r = src->LockRange(1000, 1010);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(src->IsHandleOpen());
    EXPECT_EQ(r[0], m_data[1000]);
    src->UnlockRange(r);
    // Closed again and the archives released by their owner: the source still reopens its
    // file, since it holds the container.
    src->CloseHandle();
    ArcReleaseContainer(m_container);
    m_container = nullptr;
    r = src->LockRange(0, 4);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[3], m_data[3]);
    src->UnlockRange(r);
    EXPECT_EQ(src->Release(), 0);
}
