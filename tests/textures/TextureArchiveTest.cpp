// Textures loaded by name from data archives made by the packing tool, as the game mounts
// them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CprWriter.h"
#include "ImageFixtures.h"
#include "TextureTestSupport.h"
#include "pixmoor/Library.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/ResourceStream.h"
#include "pixmoor/device2d/core/SharedPalette.h"
#include "platform/Archive.h"

using namespace fixtures;

// Packs a small data folder with the real packing tool and makes the mounted result the library's
// current archive, which the tests pass on as g_ArchiveContainer. Names inside the archive are
// relative to the data folder, so data/Textures/Ship.TGA is asked for as textures/ship.tga.
class TextureArchiveTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        const Picture pic = SmallPicture();
        WriteFile("data/Textures/Ship.TGA", MakeTgaTruecolour(pic, 32, false, true));
        WriteFile("data/Textures/Flag.bmp", MakeBmpPaletted(SmallPaletted(), 8));
        WriteFile("data/Iso/sea.rgb", MakeSgi(pic, 3, true));
        // The tool runs in the test's folder, which the base SetUp made current, so both relative
        // names resolve there. A non-zero status fails the set-up.
        ASSERT_EQ(std::system((std::string(KV_CPRPACK) + " data kvarch0_eng_demo.cpr > /dev/null").c_str()),
                  0);
        // Mounted as the game does: numbered archives until one is missing.
        m_container = kvplat::ArcCreateContainerEx("dod2d", 0);
        char name[64];
        // The loop ends at the first name that cannot be mounted. Here number 0 is mounted and
        // number 1 does not exist, which gives the count of 1 checked below.
        for (int i = 0;; ++i) {
            std::snprintf(name, sizeof name, "kvarch%d_eng_demo.cpr", i);
            if (!kvplat::ArcAppendArchive(m_container, name))
                break;
        }
        ASSERT_EQ(kvplat::ArcArchiveCount(m_container), 1);
        m_previous = dod_SetArchive(m_container);
    }
    void TearDown() override {
        // The earlier archive goes back first, so that the library is not left pointing at a
        // released container.
        dod_SetArchive(m_previous);
        kvplat::ArcReleaseContainer(m_container);
        TextureTest::TearDown();
    }
    kvplat::ArcContainer* m_container = nullptr;
    void* m_previous = nullptr;
};

TEST_F(TextureArchiveTest, TextureLoadsByNameFromPackedArchive) {
    const Picture pic = SmallPicture();
    // Measured at load, decoded at the first lock, found whatever the case and separators.
    CMemoryTexture* ship = Load("textures\\SHIP.tga", TEXF_ALPHA, g_ArchiveContainer);
    ASSERT_NE(ship, nullptr) << kvplat::ArcGetLastError();
    EXPECT_EQ(ship->m_Pixels, nullptr);
    EXPECT_EQ(ship->GetWidth(), 3);
    EXPECT_EQ(ship->GetHeight(), 2);
    TextureLockRecord rec{};
    ASSERT_EQ(ship->Lock(&rec, LOCK_READ), 1);
    // The picture is 3 x 2 and stored row by row: i = 5 is column 2, row 1.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Pixel(ship, i % 3, i / 3), pic.argb[i]) << i;
    ship->Unlock();
    delete ship;

    CMemoryTexture* flag = Load("./TEXTURES/flag.BMP", TEXF_DECODE_NOW, g_ArchiveContainer);
    ASSERT_NE(flag, nullptr);
    ASSERT_EQ(flag->Lock(&rec, LOCK_READ), 1);
    EXPECT_EQ(static_cast<uint8_t*>(rec.pixels)[0], 0);
    // Paletted pixels take one byte each, so pitch + 1 is the second pixel of the second row. The
    // bytes are palette indices, and colours come from rec.palette.
    EXPECT_EQ(static_cast<uint8_t*>(rec.pixels)[rec.pitch + 1], 2);
    EXPECT_EQ(rec.palette[3], 0xFFAABBCCu);
    flag->Unlock();
    delete flag;

    CMemoryTexture* sea = Load("iso/Sea.rgb", TEXF_DECODE_NOW, g_ArchiveContainer);
    ASSERT_NE(sea, nullptr);
    // Full alpha is forced into the expected value, whatever alpha the source picture has there.
    // Pixel reads the memory directly without a lock, which works because the texture was decoded
    // at load.
    EXPECT_EQ(Pixel(sea, 2, 1), pic.argb[5] | 0xFF000000u);
    delete sea;

    // With the archive set, a disk file of another name is not found there.
    WriteFile("textures/disk.tga", MakeTgaTruecolour(pic, 32, false, false));
    EXPECT_EQ(Load("textures/disk.tga", TEXF_DECODE_NOW, g_ArchiveContainer), nullptr);
}

TEST_F(TextureArchiveTest, ArchiveSourceReopensItsFileToReload) {
    CResourceSource* src = OpenArchiveResource("Textures/Ship.tga", g_ArchiveContainer);
    ASSERT_NE(src, nullptr);
    auto* t = new CMemoryTexture;
    ASSERT_EQ(t->LoadFromStream(src, TEXF_DECODE_NOW), 1);
    src->CloseHandle();
    src->Release();
    EXPECT_EQ(t->m_Stream->GetRefCount(), 1) << "the texture holds the only reference";
    // Discarding drops the decoded pixels, so the lock that follows has to reopen the archive file
    // and decode again. It passes no record, as only the reload matters.
    ASSERT_EQ(t->DiscardImage(), 1);
    ASSERT_EQ(t->Lock(nullptr, LOCK_READ), 1);
    EXPECT_EQ(Pixel(t, 0, 1), 0xFFA0B0C0u);
    EXPECT_FALSE(static_cast<CArchiveResource*>(t->m_Stream)->IsHandleOpen()) << "closed after the reload";
    t->Unlock();
    delete t;
}

TEST_F(TextureArchiveTest, PictureSliceOfAPackDecodesByItsOwnName) {
    // A pack: 4 bytes of header, then the picture, then more bytes.
    std::vector<uint8_t> tga = MakeTgaTruecolour(SmallPicture(), 24, true, false);
    std::vector<uint8_t> pack = {1, 0, 0, 1};
    pack.insert(pack.end(), tga.begin(), tga.end());
    pack.insert(pack.end(), 16, 0xEE);
    WriteFile("pack.dat", pack);
    // A null container reads the disk even though the fixture has an archive set.
    CResourceSource* parent = OpenResourceSource("PACK.DAT", nullptr);
    ASSERT_NE(parent, nullptr);
    // The offset of 4 skips the header and the length leaves out the 16 trailing bytes. The name
    // .tga tells the picture's format, which PACK.DAT does not.
    CResourceSource* slice = CreateResourceSlice(".tga", 4, static_cast<uint32_t>(tga.size()), parent);
    ASSERT_NE(slice, nullptr);
    auto* t = new CMemoryTexture;
    ASSERT_EQ(t->LoadFromStream(slice, TEXF_DECODE_NOW), 1);
    // Both creator's references can go before the pixels are read: the texture keeps the slice and
    // the slice keeps the pack.
    slice->Release();
    parent->Release();
    EXPECT_EQ(Pixel(t, 1, 0), 0xFF405060u);
    EXPECT_STREQ(t->GetResourceName(), ".tga");
    delete t;
}

// A stored texture whose last byte is damaged: every way the library reads it refuses it,
// so no texture is made from it, measured or decoded.
TEST_F(TextureArchiveTest, DamagedStoredTextureIsRefusedByEveryPath) {
    std::vector<uint8_t> zip;
    std::string error;
    ASSERT_TRUE(BuildCprArchive({{"Textures/Bad.tga", MakeTgaTruecolour(SmallPicture(), 32, false, true)}},
                                false, zip, error))
        << error;
    // Counted back from the end of the zip: 22 bytes of end record, then a central record of 46
    // fixed bytes plus the 16 of the name Textures/Bad.tga, then one more to reach the data.
    // Renaming the entry or adding another changes this sum. Flipping one bit leaves all sizes
    // right, so mounting still succeeds and the damage shows only when the entry is read.
    zip[zip.size() - 22 - 46 - 16 - 1] ^= 0x10;  // last data byte: before the one central record
    WriteFile("damaged.cpr", zip);
    kvplat::ArcContainer* c = kvplat::ArcCreateContainerEx("dod2d", 0);
    ASSERT_TRUE(kvplat::ArcAppendArchive(c, "damaged.cpr")) << kvplat::ArcGetLastError();
    dod_SetArchive(c);
    // Flags of 0 only measure the picture, TEXF_DECODE_NOW decodes it at once; both have to fail.
    for (uint32_t flags : {0u, uint32_t(TEXF_DECODE_NOW)}) {
        EXPECT_EQ(dod_LoadMemoryTexture("textures/bad.tga", flags), nullptr);
        EXPECT_EQ(Load("textures/bad.tga", flags, c), nullptr);
    }
    EXPECT_EQ(OpenArchiveResource("textures/bad.tga", c), nullptr);
    CResourceStream stream(c);
    EXPECT_EQ(stream.Open("textures/bad.tga", CResourceStream::modeRead), 0);
    // The message spells the name as it is stored in the archive, not as it was asked for.
    EXPECT_NE(std::string(kvplat::ArcGetLastError()).find("damaged file in the archive: Textures/Bad.tga"),
              std::string::npos)
        << kvplat::ArcGetLastError();
    // The fixture's container is put back before c is released, because the library must not keep
    // a released one.
    dod_SetArchive(m_container);
    kvplat::ArcReleaseContainer(c);
}
