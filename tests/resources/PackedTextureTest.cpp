// Packed textures and the texture registry: lists counted and shared, the keys of a TEX
// section, the library's colour key around a load, and images from the archive or the disk.
#include "2DLib/PackedTexture.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/TextureRegistry.h"
#include "ResourceFixture.h"
#include "files/IniCache.h"

#include <gtest/gtest.h>

#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Exercises CPackedTexture on its own and through the counting registry, with small TGA pictures
// and INI texts written for each test. A TEX section gives an image, load flags and rectangles; a
// TEXLIST section makes the registry load several of them and count each list and texture. Image
// pointers are kept so that IsLive can tell when an image is really freed, and drawn pixels show
// what was loaded. The registry, the INI cache and the library's colour key outlive a single load,
// so the tests release, clear or restore them where it matters.
constexpr uint32_t kRed = 0xFFFF0000;
// Both colours are written as 0xAARRGGBB with full alpha.
constexpr uint32_t kBlue = 0xFF0000FF;

// A TEX section of one 8x8 rectangle of the picture, with extra keys.
std::string TexSection(int32_t id, const std::string& picture, const std::string& extra = "") {
    // The extra keys stand last, and the first of two equal keys wins. They can therefore add
    // settings such as UseAlpha but cannot replace the picture, the count or the first rectangle.
    return "[TEX" + std::to_string(id) + "]\nTextureFile = " + picture +
           "\nCount = 1\nOffsetNSize0 = 0 0 8 8\n" + extra + "\n";
}

class PackedTextureTest : public ResourceTest {
protected:
    // The base set-up runs first, because the pictures are written with the helpers of that class.
    // They have to be there before a TEX section is loaded.
    void SetUp() override {
        ResourceTest::SetUp();
        WritePicture("pics/red.tga", SolidPicture(8, 8, kRed));
        WritePicture("pics/blue.tga", SolidPicture(8, 8, kBlue));
    }
};

// Lists and textures are counted separately: the second load raises the list from 1 to 2 and
// leaves its textures at 1. The first release only lowers the list's count; the second frees both
// textures.
TEST_F(PackedTextureTest, ListLoadedTwiceIsReadOnceAndFreedAtItsLastRelease) {
    WriteFile("tex.ini", TexSection(100, "pics/red.tga") + TexSection(101, "pics/blue.tga") +
                             "[TEXLIST5]\nCount = 2\nFiles = tex.ini\nIDs = 100 101\n");
    ASSERT_TRUE(g_TextureRegistry.LoadList("tex.ini", 5));
    CPackedTexture* first = g_TextureRegistry.Find(100);
    ASSERT_NE(first, nullptr);
    // Taken while the texture lives. After the last release "first" must not be followed any more,
    // and only this pointer is left to ask about the image.
    CMemoryTexture* image = first->GetImage();
    ASSERT_TRUE(g_TextureRegistry.LoadList("tex.ini", 5));
    EXPECT_EQ(g_TextureRegistry.GetListRefCount(5), 2);
    EXPECT_EQ(g_TextureRegistry.GetTextureRefCount(100), 1) << "the second load reads nothing";
    EXPECT_EQ(g_TextureRegistry.Find(100), first);

    EXPECT_TRUE(g_TextureRegistry.ReleaseList("tex.ini", 5));
    EXPECT_EQ(g_TextureRegistry.Find(100), first);
    EXPECT_TRUE(IsLive(image));
    EXPECT_TRUE(g_TextureRegistry.ReleaseList("tex.ini", 5));
    EXPECT_EQ(g_TextureRegistry.Find(100), nullptr);
    EXPECT_EQ(g_TextureRegistry.Find(101), nullptr);
    EXPECT_FALSE(IsLive(image));
    // A release without a load to match is refused, so the count cannot drop below nothing.
    EXPECT_FALSE(g_TextureRegistry.ReleaseList("tex.ini", 5));
    EXPECT_FALSE(g_TextureRegistry.LoadList("tex.ini", -1));
}

// Texture 101 is in both lists. Loading them gives 100, 101 and 102 the counts 1, 2 and 1;
// releasing list 1 removes 100 and lowers 101 to 1, and releasing list 2 removes the rest.
TEST_F(PackedTextureTest, TextureSharedByTwoListsLivesUntilBothAreReleased) {
    // The ids of TEXLIST2 are separated by a tab and those of TEXLIST1 by a blank; both have to
    // work.
    WriteFile("tex.ini", TexSection(100, "pics/red.tga") + TexSection(101, "pics/blue.tga") +
                             TexSection(102, "pics/red.tga") +
                             "[TEXLIST1]\nCount = 2\nFiles = tex.ini\nIDs = 100 101\n"
                             "[TEXLIST2]\nCount = 2\nFiles = tex.ini\nIDs = 101\t102\n");
    ASSERT_TRUE(g_TextureRegistry.LoadList("tex.ini", 1));
    CPackedTexture* shared = g_TextureRegistry.Find(101);
    ASSERT_NE(shared, nullptr);
    CMemoryTexture* image = shared->GetImage();
    ASSERT_TRUE(g_TextureRegistry.LoadList("tex.ini", 2));
    EXPECT_EQ(g_TextureRegistry.GetTextureCount(), 3);
    EXPECT_EQ(g_TextureRegistry.Find(101), shared) << "loaded once, counted twice";
    EXPECT_EQ(g_TextureRegistry.GetTextureRefCount(101), 2);
    ASSERT_TRUE(g_TextureRegistry.ReleaseList("tex.ini", 1));
    EXPECT_EQ(g_TextureRegistry.Find(100), nullptr);
    EXPECT_EQ(g_TextureRegistry.Find(101), shared);
    EXPECT_TRUE(g_TextureRegistry.HasSubTexture(101, 0));
    EXPECT_TRUE(IsLive(image));
    ASSERT_TRUE(g_TextureRegistry.ReleaseList("tex.ini", 2));
    EXPECT_EQ(g_TextureRegistry.GetTextureCount(), 0);
    EXPECT_FALSE(IsLive(image));
}

TEST_F(PackedTextureTest, ListFilesRepeatTheLastAndMissingIdsFailAlone) {
    // Four entries from "a file.ini" and then b.ini for the rest; every section exists in
    // both, so the file that served shows in the texture.
    std::string sections;
    for (int32_t id = 1; id <= 4; ++id)
        sections += TexSection(id, "pics/red.tga");
    WriteFile("a file.ini", sections);
    WriteFile("b.ini", sections);
    // The quotes keep the blank inside "a file.ini", so list 7 has two file names for four ids. Id
    // 1 takes the first, id 2 the second, and ids 3 and 4 repeat the second.
    WriteFile("list.ini", "[TEXLIST7]\nCount = 4\nFiles = \"a file.ini\" b.ini\nIDs = 1 2 3 4\n"
                          "[TEXLIST8]\nCount = 3\nFiles = b.ini\nIDs = 9\n"
                          "[TEXLIST9]\nCount = 0\nIDs = 1\n");
    ASSERT_TRUE(g_TextureRegistry.LoadList("list.ini", 7));
    const char* expected[] = {"a file.ini", "b.ini", "b.ini", "b.ini"};
    for (int32_t id = 1; id <= 4; ++id) {
        ASSERT_NE(g_TextureRegistry.Find(id), nullptr) << id;
        EXPECT_EQ(g_TextureRegistry.Find(id)->GetFile(), expected[id - 1]) << id;
    }
    // Id 9 has no section and the two missing ids are -1: nothing loads, the list is kept.
    EXPECT_TRUE(g_TextureRegistry.LoadList("list.ini", 8));
    EXPECT_EQ(g_TextureRegistry.GetListRefCount(8), 1);
    // These are the four textures of list 7, which is still loaded; list 8 added none.
    EXPECT_EQ(g_TextureRegistry.GetTextureCount(), 4);
    EXPECT_TRUE(g_TextureRegistry.ReleaseList("list.ini", 8));
    // A list without entries registers nothing.
    EXPECT_TRUE(g_TextureRegistry.LoadList("list.ini", 9));
    // The registry answers -1 for a list it does not hold, which differs from any real count.
    EXPECT_EQ(g_TextureRegistry.GetListRefCount(9), -1);
}

// Each row is loaded in full, and the flags are compared as a whole, so a key that changed an
// unrelated bit would show. Against the default 0x1000003, UseFiltering adds 0x10 and UseAlpha =
// no takes away 0x2.
TEST_F(PackedTextureTest, SectionKeysGiveFlagsOrFailTheLoad) {
    struct Case {
        const char* keys;
        bool loads;
        uint32_t blend;
        uint32_t flags;
    };
    // Values are matched in any letter case, and an unknown blend mode falls back to normal, while
    // an empty one fails the load. The count has to be positive and within a limit: 2147483648 is
    // one more than int32_t holds, and 100000 is refused although it fits.
    const Case cases[] = {
        {"", true, kBlendNormal, 0x1000003},
        {"BlendMode = ADD", true, kBlendAdd, 0x3000003},
        {"BlendMode = Additive", true, kBlendAdd, 0x3000003},
        {"BlendMode = psx", true, kBlendPsx, 0x4000003},
        {"BlendMode = screen", true, kBlendNormal, 0x1000003},
        {"BlendMode = mul", true, kBlendNormal, 0x1000003},
        {"UseAlpha = mask", true, kBlendNormal, 0x1008001},
        {"UseAlpha = YES", true, kBlendNormal, 0x1000003},
        {"UseAlpha = no", true, kBlendNormal, 0x1000001},
        {"UseFiltering = True", true, kBlendNormal, 0x1000013},
        {"UseColorKey = yes\nUseAlpha = no", true, kBlendNormal, 0x1000007},
        {"BlendMode =", false, 0, 0},
        {"TextureFile = pics/missing.tga", false, 0, 0},
        {"TextureFile =", false, 0, 0},
        {"Count = 0", false, 0, 0},
        {"Count = -2", false, 0, 0},
        {"Count = 2147483648", false, 0, 0},
        {"Count = 100000", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The keys of the case come first, so they win over the defaults below them.
        WriteFile("keys.ini", std::string("[TEX3]\n") + c.keys +
                                  "\nTextureFile = pics/red.tga\nCount = 1\nOffsetNSize0 = 0 0 8 8\n");
        // keys.ini is rewritten for each row, so the section cached from the row before has to go.
        g_IniCache.Clear();
        CPackedTexture texture;
        ASSERT_EQ(texture.LoadFromIni("keys.ini", 3), c.loads);
        // A failed load must leave the object empty, with neither an image nor rectangles from the
        // part that was read.
        if (!c.loads) {
            EXPECT_EQ(texture.GetImage(), nullptr);
            EXPECT_EQ(texture.GetRectCount(), 0);
            continue;
        }
        EXPECT_NE(texture.GetImage(), nullptr);
        EXPECT_EQ(texture.GetBlendMode(), c.blend);
        EXPECT_EQ(texture.GetLoadFlags(), c.flags);
    }
    // A negative section number is refused, although the file itself exists.
    CPackedTexture texture;
    EXPECT_FALSE(texture.LoadFromIni("keys.ini", -1));
}

TEST_F(PackedTextureTest, ColourKeyIsUsedForTheLoadAndTheLibrarysKeyRestored) {
    // A red picture with one magenta pixel at 2, 2.
    TestPicture keyed = SolidPicture(8, 8, kRed);
    // Pixels are stored row by row, so the pixel at 2, 2 of a picture 8 wide has the index 2 * 8 +
    // 2 = 18.
    keyed.pixels[2 * 8 + 2] = 0xFFFF00FF;
    WritePicture("pics/keyed.tga", keyed);
    // Both sections switch alpha off, so that the drawn colours can be compared exactly. They
    // share one picture and differ only in the colour key.
    WriteFile("tex.ini",
              TexSection(1, "pics/keyed.tga", "UseColorKey = Yes\nColorKey = 0xFF00FF\nUseAlpha = no") +
                  TexSection(2, "pics/keyed.tga", "UseAlpha = no"));
    // Sets a value that the texture does not use, so that it can be recognised after the load.
    dod_SetColorKey(0x123456);
    CPackedTexture keyedTexture;
    ASSERT_TRUE(keyedTexture.LoadFromIni("tex.ini", 1));
    // dod_SetColorKey returns the key that was set before. Setting the same value again therefore
    // reads the key without changing it.
    EXPECT_EQ(dod_SetColorKey(0x123456), 0x123456u) << "the library's key is back";
    EXPECT_EQ(keyedTexture.GetColorKey(), 0xFF00FFu);
    CPackedTexture plain;
    ASSERT_TRUE(plain.LoadFromIni("tex.ini", 2));

    // The background differs from the red and the magenta of the picture, so a pixel that was
    // keyed out cannot be mistaken for a drawn one.
    constexpr uint32_t kBack = 0x204060;
    EXPECT_EQ(DrawnPixel(keyedTexture.GetImage(), 2, 2, 0xFF000000 | kBack), kBack) << "keyed out";
    EXPECT_EQ(DrawnPixel(keyedTexture.GetImage(), 3, 2, 0xFF000000 | kBack), 0xFF0000u);
    EXPECT_EQ(DrawnPixel(plain.GetImage(), 2, 2, 0xFF000000 | kBack), 0xFF00FFu) << "no key";
}

// In TEX1 the key OffsetNSize2 is absent, so rectangle 2 stays zero and rectangle 3 is still read.
// In TEX2 the key is there but empty, which ends the reading and leaves rectangle 3 at zero too.
// In TEX3 the value "1 2" fills only the first two numbers, giving 1, 2, 0, 0.
TEST_F(PackedTextureTest, MissingRectangleKeySkipsOneAndAnEmptyOneEndsTheList) {
    WriteFile("tex.ini", "[TEX1]\nTextureFile = pics/red.tga\nCount = 4\nOffsetNSize0 = 1 2 3 4\n"
                         "OffsetNSize1 = 5 6 7 8\nOffsetNSize3 = 9 10 11 12\n"
                         "[TEX2]\nTextureFile = pics/red.tga\nCount = 4\nOffsetNSize0 = 1 2 3 4\n"
                         "OffsetNSize1 = 5 6 7 8\nOffsetNSize2 =\nOffsetNSize3 = 9 10 11 12\n"
                         "[TEX3]\nTextureFile = pics/red.tga\nCount = 2\nOffsetNSize0 = 1 2\n");
    const TexRect zero{};
    const struct {
        int32_t id;
        TexRect rects[4];
    } cases[] = {
        {1, {{1, 2, 3, 4}, {5, 6, 7, 8}, zero, {9, 10, 11, 12}}},
        {2, {{1, 2, 3, 4}, {5, 6, 7, 8}, zero, zero}},
        {3, {{1, 2, 0, 0}, zero, zero, zero}},
    };
    for (const auto& c : cases) {
        CPackedTexture texture;
        ASSERT_TRUE(texture.LoadFromIni("tex.ini", c.id));
        // Runs to the texture's own count, so the spare entries in the row of a shorter texture
        // are not compared.
        for (int32_t i = 0; i < texture.GetRectCount(); ++i) {
            TexRect rect;
            ASSERT_TRUE(texture.GetRect(i, &rect));
            EXPECT_EQ(rect, c.rects[i]) << "TEX" << c.id << " rectangle " << i;
        }
    }
}

// A lookup succeeds only with a known id, an index from 0 to one below the count, and an image in
// memory.
TEST_F(PackedTextureTest, SubTexturesAreFoundOnlyInsideTheRectanglesOfALoadedImage) {
    WriteFile("tex.ini", "[TEX40]\nTextureFile = pics/red.tga\nCount = 2\nOffsetNSize0 = 0 0 4 8\n"
                         "OffsetNSize1 = 4 0 4 8\n");
    ASSERT_TRUE(g_TextureRegistry.AddTexture("tex.ini", 40));
    EXPECT_FALSE(g_TextureRegistry.AddTexture("tex.ini", 41));
    // With two rectangles, 1 is the last good index and 2 the first bad one. The smallest int32_t
    // checks that a negative index is refused before it is used to reach a rectangle.
    const struct {
        int32_t id;
        int32_t index;
        bool found;
    } cases[] = {{40, 0, true},   {40, 1, true},          {40, 2, false},
                 {40, -1, false}, {40, INT32_MIN, false}, {41, 0, false}};
    for (const auto& c : cases) {
        CMemoryTexture* image = nullptr;
        TexRect rect;
        EXPECT_EQ(g_TextureRegistry.GetSubTexture(c.id, c.index, &image, &rect), c.found)
            << c.id << " " << c.index;
        // HasSubTexture has to agree with GetSubTexture in each row, as callers may ask the one
        // before using the other.
        EXPECT_EQ(g_TextureRegistry.HasSubTexture(c.id, c.index), c.found) << c.id << " " << c.index;
    }
    TexRect rect;
    CMemoryTexture* image = nullptr;
    // Index 1 is the right half of the picture, so a mix-up with index 0 would show in the x of 4.
    ASSERT_TRUE(g_TextureRegistry.GetSubTexture(40, 1, &image, &rect));
    EXPECT_EQ(rect, (TexRect{4, 0, 4, 8}));
    // Image memory lost: the entry stays but has nothing to draw until it is reloaded.
    g_TextureRegistry.FreeAllImages();
    EXPECT_NE(g_TextureRegistry.Find(40), nullptr);
    EXPECT_FALSE(g_TextureRegistry.HasSubTexture(40, 0));
    // The entry has kept its file and section number, and the image is loaded again from them
    // under the same id.
    EXPECT_TRUE(g_TextureRegistry.ReloadAll());
    EXPECT_TRUE(g_TextureRegistry.HasSubTexture(40, 0));
    // One AddTexture gave a count of 1, so a single release removes the entry. A null texture is
    // refused without harm to the registry.
    EXPECT_TRUE(g_TextureRegistry.ReleaseTexture(g_TextureRegistry.Find(40)));
    EXPECT_EQ(g_TextureRegistry.Find(40), nullptr);
    EXPECT_FALSE(g_TextureRegistry.ReleaseTexture(nullptr));
}

TEST_F(PackedTextureTest, ImagesComeFromTheArchiveAndFromTheDisk) {
    // "pics/packed.tga" lives only in the archive, "pics/red.tga" only on disk.
    MountArchive({{"pics/packed.tga", TgaBytes(SolidPicture(8, 8, kBlue))}});
    // The second path has a backslash and capital letters, while the file was written as
    // pics/red.tga. The disk search has to find it all the same.
    WriteFile("tex.ini", TexSection(1, "pics/packed.tga") + TexSection(2, "pics\\RED.tga"));
    CPackedTexture packed;
    ASSERT_TRUE(packed.LoadFromIni("tex.ini", 1));
    // Pictures with alpha are kept with fewer bits per channel: the high bits tell.
    EXPECT_EQ(DrawnPixel(packed.GetImage(), 4, 4, 0xFF000000) & 0xF0F0F0, 0x0000F0u);
    // With the archive gone the next picture can come only from the disk.
    UnmountArchives();
    CPackedTexture disk;
    ASSERT_TRUE(disk.LoadFromIni("tex.ini", 2));
    EXPECT_EQ(DrawnPixel(disk.GetImage(), 4, 4, 0xFF000000) & 0xF0F0F0, 0xF00000u);
    // The first section loaded while the archive was mounted and fails now, which proves that its
    // picture was not taken from the disk.
    CPackedTexture gone;
    EXPECT_FALSE(gone.LoadFromIni("tex.ini", 1)) << "the archive is gone";
}

}  // namespace

namespace {

TEST_F(PackedTextureTest, RegistryLeftFullWhenTheLibraryStopsIsDroppedWithoutCallingIt) {
    WriteFile("tex.ini", TexSection(1, "pics/red.tga"));
    // A registry of its own is used instead of g_TextureRegistry, because the test has to destroy
    // it at a chosen moment.
    auto registry = std::make_unique<CTextureRegistry>();
    {
        // The picture is never freed: it goes with the library.
#if defined(__SANITIZE_ADDRESS__)
        __lsan::ScopedDisabler leaksOfThisLoad;
#endif
        // The inner scope ends right after this load, so leak checking is off for these
        // allocations and for nothing else in the test.
        ASSERT_TRUE(registry->AddTexture("tex.ini", 1));
    }
    // The library has to stop while the registry still holds the texture; the destructor then
    // meets an entry whose image it must not hand back to the library.
    StopGraphics();
    registry.reset();  // would jump into the unloaded library
    // Destroying the registry must not have loaded the library again either.
    EXPECT_EQ(GetGraphicsModule(), nullptr);
}

}  // namespace
