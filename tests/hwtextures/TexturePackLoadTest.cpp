/*
 * Runs whole texture packs through dod_LoadTextureImage and dod_FreeTextureImage, from a file on
 * disk to the id slots. Each test builds the bytes with BuildTexturePack, writes them and then
 * checks the slots, the totals and the message boxes. Two kinds of failure are kept apart: a pack
 * with a damaged structure or a bad id is refused as a whole before anything changes, while a
 * picture that cannot be decoded costs only its own entry. A successful load replaces what the
 * slots held.
 */
#include "HwTextureTestSupport.h"
#include "PackBuilder.h"

#include "pixmoor/device2d/texture/TextureIds.h"

namespace {

// Adds a before and after comparison to the shared fixture. The totals are global, so the snapshot
// has to be taken right before the call under test, after the textures of the test itself exist.
class TexturePackLoadTest : public HwTextureTest {
protected:
    // What must not change when a pack is refused.
    struct Snapshot {
        int textures;
        int ids;
        // Catches pixel memory that was left behind even when the texture and id counts match
        // again.
        int64_t systemMemory;
    };
    static Snapshot Take() {
        return {g_GlobalTextureList.GetCount(), CountUsedTextureIds(), g_TextureCache.GetSystemMemory()};
    }
    // The text in what names the table case in a failure, since the checks run inside a loop.
    static void ExpectUnchanged(const Snapshot& before, const char* what) {
        const Snapshot now = Take();
        EXPECT_EQ(now.textures, before.textures) << what;
        EXPECT_EQ(now.ids, before.ids) << what;
        EXPECT_EQ(now.systemMemory, before.systemMemory) << what;
    }
};

TEST_F(TexturePackLoadTest, LoadsEveryEntryIntoItsIdSlot) {
    // Each entry gives the image type, the flags, the id and the picture. The ids are neither the
    // entry indices nor tied to the types, so a mix-up of these fields would show.
    WriteFile("pack.tex", BuildTexturePack(0, {
                                                  {0, 0x102, 10, Bmp(4, 2, 0xFF102030)},
                                                  {2, 0x8, 11, Tga(8, 8, 0x80405060)},
                                                  {1, 0, 12, Bmp(2, 2, 0xFFFFFFFF)},
                                              }));
    EXPECT_EQ(dod_LoadTextureImage("pack.tex"), 3);
    CMemoryTexture* a = dod_GetTexture(10);
    CMemoryTexture* b = dod_GetTexture(11);
    CMemoryTexture* c = dod_GetTexture(12);
    ASSERT_TRUE(a && b && c);
    // Version 0: 0x102 means colour key (0x7), which brings the alpha mask and blend mode 1.
    EXPECT_EQ(a->m_Flags, 0x7u | 0x8000u | 0x1000000u);
    // Only the low byte is compared, because alpha also brings higher bits such as 0x1000000.
    EXPECT_EQ(b->m_Flags & 0xFF, 0x8u | 0x3u) << "Targa adds alpha";
    EXPECT_EQ(c->m_Flags, 0u);
    EXPECT_EQ(a->m_Width, 4);
    EXPECT_EQ(b->m_Width, 8);
    // The levels are 8, 4, 2 and 1 pixels wide, which makes four.
    EXPECT_EQ(Hw(b)->m_MipCount, 4) << "mipmaps of 8 x 8";
    EXPECT_STREQ(b->GetResourceName(), ".tga") << "each picture is a slice named by its type";

    ASSERT_EQ(dod_LockTexture(Handle(b), nullptr, 1), 1);
    EXPECT_EQ(Pixel(b, 7, 7), 0x80405060u);
    dod_UnlockTexture(Handle(b));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TexturePackLoadTest, LaterVersionsTakeTheFlagsAsTheyAre) {
    WriteFile("v1.tex",
              BuildTexturePack(1, {{2, 0, 3, Tga(2, 2, 0xFF000000)}, {0, 0x10, 4, Bmp(2, 2, 0xFF000000)}}));
    EXPECT_EQ(dod_LoadTextureImage("v1.tex"), 2);
    // The entry stores no flags at all, so 0x3 and the blend bit come from the Targa type. That
    // addition applies to later versions too.
    EXPECT_EQ(dod_GetTexture(3)->m_Flags, 0x3u | 0x1000000u);
    EXPECT_EQ(dod_GetTexture(4)->m_Flags, 0x10u);
}

TEST_F(TexturePackLoadTest, LoadingAgainReplacesTheTexturesAndKeepsTheIds) {
    WriteFile("pack.tex",
              BuildTexturePack(1, {{0, 0, 20, Bmp(2, 2, 0xFF0000FF)}, {0, 0, 21, Bmp(2, 2, 0xFF00FF00)}}));
    ASSERT_EQ(dod_LoadTextureImage("pack.tex"), 2);
    CMemoryTexture* first20 = dod_GetTexture(20);
    // The totals are taken after the first load, not before it. Equal totals after the second load
    // mean that each new texture was matched by a freed one.
    const int textures = g_GlobalTextureList.GetCount();
    const int64_t memory = g_TextureCache.GetSystemMemory();

    ASSERT_EQ(dod_LoadTextureImage("pack.tex"), 2);
    CMemoryTexture* second20 = dod_GetTexture(20);
    ASSERT_NE(second20, nullptr);
    EXPECT_FALSE(Alive(first20)) << "the old texture of the slot is freed";
    EXPECT_EQ(Hw(second20)->m_TextureId, 20);
    EXPECT_EQ(g_GlobalTextureList.GetCount(), textures);
    EXPECT_EQ(g_TextureCache.GetSystemMemory(), memory);

    // The ids to free are read from the pack file again, so the file must still be there with the
    // same entries.
    dod_FreeTextureImage("pack.tex");
    EXPECT_EQ(dod_GetTexture(20), nullptr);
    EXPECT_EQ(dod_GetTexture(21), nullptr);
    EXPECT_FALSE(Alive(second20));
}

TEST_F(TexturePackLoadTest, DamagedPacksAreRefusedWithNothingLoadedOrFreed) {
    // This valid entry uses id 1, the slot that already holds a texture. If entries were loaded
    // before the whole pack was checked, the cases that start with it would replace that texture.
    const auto good = PackEntrySpec{0, 0, 1, Bmp(2, 2, 0xFF000000)};
    // A fifth value in an entry overrides its stated data length, and a third argument of
    // BuildTexturePack overrides the entry count. For example, a length of 0xFFFFFFFF added to the
    // first data offset 24 wraps to 23 in 32 bits and would look as if it lay inside the file. An
    // entry that is cut off has no readable id, so its message says -1.
    struct Case {
        const char* what;
        std::vector<uint8_t> pack;
        const char* message;  // null: refused silently
    } cases[] = {
        {"third entry has id 5000",
         BuildTexturePack(1, {good, {0, 0, 2, Bmp(2, 2, 0xFF000000)}, {0, 0, 5000, Bmp(2, 2, 0xFF000000)}}),
         "dod_LoadTextureImage\nInvalid TextureID\nImage bad.tex ID 5000"},
        {"negative id", BuildTexturePack(1, {{0, 0, -3, Bmp(2, 2, 0)}}),
         "dod_LoadTextureImage\nInvalid TextureID\nImage bad.tex ID -3"},
        {"image type 5", BuildTexturePack(1, {good, {5, 0, 7, Bmp(2, 2, 0)}}),
         "Loading texture 7 from image bad.tex failed"},
        {"data reaches past the end", BuildTexturePack(1, {good, {0, 0, 8, Bmp(2, 2, 0), 4000}}),
         "Loading texture 8 from image bad.tex failed"},
        {"length wraps around", BuildTexturePack(1, {{0, 0, 8, Bmp(2, 2, 0), 0xFFFFFFFF}}),
         "Loading texture 8 from image bad.tex failed"},
        {"more entries than the file holds", BuildTexturePack(1, {good}, 3),
         "Loading texture -1 from image bad.tex failed"},
        {"header only three bytes", {1, 0, 0}, nullptr},
    };
    // A texture already in slot 1 must survive every refused pack.
    CMemoryTexture* keep = dod_CreateTexture(2, 2, 0, 1);
    ASSERT_NE(keep, nullptr);
    for (const auto& c : cases) {
        // The sink collects across calls, so it is emptied for each case to make the count of one
        // box meaningful.
        kvplat::ClearDialogSink();
        WriteFile("bad.tex", c.pack);
        const Snapshot before = Take();
        EXPECT_EQ(dod_LoadTextureImage("bad.tex"), 0) << c.what;
        ExpectUnchanged(before, c.what);
        // The pointer is compared, not just the presence of a texture, because a replaced slot
        // would leave the totals unchanged.
        EXPECT_EQ(dod_GetTexture(1), keep) << c.what;
        const auto boxes = Boxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes[0], c.message) << c.what;
        } else {
            EXPECT_TRUE(boxes.empty()) << c.what;
        }
    }
    EXPECT_EQ(dod_LoadTextureImage("missing.tex"), 0);
    EXPECT_EQ(dod_LoadTextureImage(nullptr), 0);
}

TEST_F(TexturePackLoadTest, FreeingByPackSkipsBadIdsAndRefusesDamagedPacks) {
    CMemoryTexture* one = dod_CreateTexture(2, 2, 0, 1);
    CMemoryTexture* two = dod_CreateTexture(2, 2, 0, 2);
    // The first entry is intact and names a live texture. It must still not be freed, because the
    // second entry claims 4000 bytes the file does not have.
    WriteFile("cut.tex", BuildTexturePack(1, {{0, 0, 1, Bmp(2, 2, 0)}, {0, 0, 2, Bmp(2, 2, 0), 4000}}));
    dod_FreeTextureImage("cut.tex");
    EXPECT_TRUE(Alive(one)) << "a damaged pack frees nothing";
    EXPECT_TRUE(Alive(two));
    // Loading would refuse this pack for its id 5000 and its image type 9. Freeing needs nothing
    // but the ids, so the unknown type does not matter and texture 2 goes.
    WriteFile("ids.tex", BuildTexturePack(1, {{0, 0, 5000, Bmp(2, 2, 0)}, {9, 0, 2, Bmp(2, 2, 0)}}));
    dod_FreeTextureImage("ids.tex");
    EXPECT_TRUE(Alive(one));
    EXPECT_FALSE(Alive(two)) << "ids outside the table are skipped, the others freed";
    dod_FreeTextureImage("missing.tex");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(TexturePackLoadTest, AnUnreadablePictureOnlySkipsItsEntry) {
    CMemoryTexture* keep = dod_CreateTexture(2, 2, 0, 31);
    // The bad picture sits between two good ones, so the test also shows that loading goes on
    // after it.
    WriteFile("pack.tex", BuildTexturePack(1, {{0, 0, 30, Bmp(2, 2, 0xFF000000)},
                                               {0, 0, 31, std::vector<uint8_t>(40, 0x5A)},
                                               {2, 0, 32, Tga(2, 2, 0xFF000000)}}));
    EXPECT_EQ(dod_LoadTextureImage("pack.tex"), 3) << "entries that failed are counted too";
    EXPECT_NE(dod_GetTexture(30), nullptr);
    EXPECT_NE(dod_GetTexture(32), nullptr);
    EXPECT_EQ(dod_GetTexture(31), keep) << "the slot keeps what it held";
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
