// Texture collections: sets of whole pictures found by masks, shared between holders.
#include "2DLib/GraphicsArchives.h"
#include "2DLib/TextureCollection.h"
#include "ResourceFixture.h"

#include <gtest/gtest.h>

namespace {

// Loads collections from small ini files and follows both what a set holds and how long its
// pictures live. A TEXCOL section gives a count and one mask per set, and each mask gathers the
// matching files from a mounted archive or the test's folder. Each picture has its own width where
// order matters, so a width tells which file landed in which frame. Assign makes a second
// collection share the loaded sets, and IsLive shows whether a picture outlasts the holder that
// let go.
class CollectionTest : public ResourceTest {
protected:
    // Width of a loaded picture (the pictures of a set differ in width).
    static int32_t WidthOf(CMemoryTexture* texture) {
        TextureInfoRecord info{};
        dod_GetTextureInfo(texture, &info);
        return info.width;
    }
};

// Byte order puts capital B before small b and compares digits as characters, so b_10 comes before
// b_2. The widths of set 0 are therefore 3, 10, 2.
TEST_F(CollectionTest, SetsFollowTheirMasksInByteOrderOfTheArchiveNames) {
    MountArchive({{"anim/b_2.tga", TgaBytes(SolidPicture(2, 4, 0xFFFF0000))},
                  {"anim/b_10.tga", TgaBytes(SolidPicture(10, 4, 0xFFFF0000))},
                  {"anim/B_3.tga", TgaBytes(SolidPicture(3, 4, 0xFFFF0000))},
                  {"anim/c_1.tga", TgaBytes(SolidPicture(1, 4, 0xFFFF0000))}});
    // The third mask differs from the stored name in case and must still match anim/c_1.tga.
    WriteFile("col.ini", "[TEXCOL4]\nCount = 3\nFileMask0 = anim/b_*.tga\nFileMask1 = anim\\nothing*.tga\n"
                         "FileMask2 = ANIM/C_?.TGA\n");
    CTextureCollection collection;
    ASSERT_TRUE(collection.LoadFromIni("col.ini", 4));
    ASSERT_EQ(collection.GetSetCount(), 3);
    ASSERT_EQ(collection.GetFrameCount(0), 3);
    EXPECT_EQ(WidthOf(collection.GetTexture(0, 0)), 3) << "B_3 sorts first";
    EXPECT_EQ(WidthOf(collection.GetTexture(0, 1)), 10);
    EXPECT_EQ(WidthOf(collection.GetTexture(0, 2)), 2);
    EXPECT_EQ(collection.GetFrameCount(1), 0) << "a mask that matches nothing gives an empty set";
    EXPECT_EQ(collection.GetFrameCount(2), 1);
    EXPECT_EQ(collection.GetSet(0)[1], collection.GetTexture(0, 1));
    // Outside the collection.
    EXPECT_EQ(collection.GetFrameCount(3), 0);
    // Indexes outside the collection give 0 or null, so a count of 0 alone does not tell an empty
    // set from a missing one.
    EXPECT_EQ(collection.GetFrameCount(-1), 0);
    EXPECT_EQ(collection.GetTexture(0, 3), nullptr);
    EXPECT_EQ(collection.GetTexture(0, -1), nullptr);
    EXPECT_EQ(collection.GetSet(3), nullptr);
}

TEST_F(CollectionTest, SharedSetsAreFreedByTheirLastHolder) {
    WritePicture("pics/a.tga", SolidPicture(4, 4, 0xFF00FF00));
    WriteFile("col.ini", "[TEXCOL0]\nCount = 1\nFileMask0 = pics/*.tga\n");
    CTextureCollection first;
    ASSERT_TRUE(first.LoadFromIni("col.ini", 0));
    CMemoryTexture* image = first.GetTexture(0, 0);
    ASSERT_TRUE(IsLive(image));
    {
        CTextureCollection second;
        second.Assign(first);
        EXPECT_EQ(first.GetShareCount(), 2);
        // Clear gives up only this collection's hold; the pictures stay because the second still
        // counts as a holder.
        first.Clear();
        EXPECT_EQ(first.GetSetCount(), 0);
        EXPECT_EQ(second.GetTexture(0, 0), image);
        EXPECT_TRUE(IsLive(image)) << "still held by the second";
        // Assigning a collection to itself must not drop its only hold, or the pictures would be
        // freed while still in use.
        second.Assign(second);
        EXPECT_EQ(second.GetShareCount(), 1);
        // Taken back before the inner scope ends, so the count is 2 and the second's end leaves
        // one holder.
        first.Assign(second);
        EXPECT_EQ(second.GetShareCount(), 2);
    }
    EXPECT_TRUE(IsLive(image)) << "the first holds it again";
    first.Clear();
    EXPECT_FALSE(IsLive(image));
    first.Clear();
    EXPECT_EQ(first.GetShareCount(), 0);
}

TEST_F(CollectionTest, EmptyMaskStopsTheLoadAndBadCountsFailIt) {
    WritePicture("pics/a.tga", SolidPicture(4, 4, 0xFF00FF00));
    WriteFile("col.ini", "[TEXCOL1]\nCount = 3\nFileMask0 = pics/a.tga\nFileMask1 =\nFileMask2 = pics/a.tga\n"
                         "UseColorKey = 1\nColorKey = 0x00FF00\n"
                         "[TEXCOL2]\nCount = 100000\n[TEXCOL3]\nCount = -1\n");
    // Sets a known key that differs from the section's own 0x00FF00, so a key left behind by the
    // load would show. The call returns the key set before, which is how the check below reads it.
    dod_SetColorKey(0x123456);
    CTextureCollection collection;
    EXPECT_FALSE(collection.LoadFromIni("col.ini", 1));
    EXPECT_EQ(collection.GetSetCount(), 1) << "the set before the empty mask stays";
    EXPECT_EQ(collection.GetShareCount(), 1);
    EXPECT_EQ(dod_SetColorKey(0x123456), 0x123456u) << "the library's key is back";
    for (uint32_t index : {2u, 3u}) {
        CTextureCollection bad;
        EXPECT_FALSE(bad.LoadFromIni("col.ini", index)) << index;
        EXPECT_EQ(bad.GetSetCount(), 0);
    }
}

}  // namespace
