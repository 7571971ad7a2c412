/*
 * Checks how textures get, lend and lose their pixels, from creation or loading through locking to
 * deletion. A file is decoded at load or at the first lock, and while its stream is kept the
 * pixels can be discarded and decoded again; a write lock makes the texture static and ends that.
 * Locks nest and need one unlock each, and keyed pixels are keyed again at the last one. The cache
 * totals, the colour key and the settings are global, so memory checks compare with values read
 * beforehand. The tests own what Load returns and delete it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "ImageFixtures.h"
#include "TextureTestSupport.h"
#include "pixmoor/device2d/core/DrawState.h"
#include "pixmoor/device2d/core/HandleRegistry.h"
#include "pixmoor/device2d/core/SharedPalette.h"

using namespace fixtures;

TEST_F(TextureTest, CreateMakesBlankStaticPictures) {
    const int64_t sysBefore = g_TextureCache.GetSystemMemory();
    const int64_t cacheBefore = g_TextureCache.GetCacheMemory();
    CBlankTexture t;
    EXPECT_EQ(t.m_CreatedByApp, 1);
    EXPECT_EQ(t.IsBlank(), 1);
    ASSERT_EQ(t.Create(5, 3, TEXF_PALETTIZED | TEXF_TRANSPARENCY), 1);
    EXPECT_EQ(t.m_BytesPerPixel, 1);
    EXPECT_EQ(t.m_PixelFormat, kvplat::kPixFmtPal8);
    EXPECT_EQ(t.m_Pitch, 8u) << "a width of 5 gives pitch 8";
    EXPECT_EQ(t.m_Flags, TEXF_PALETTIZED | TEXF_TRANSPARENCY | TEXF_STATIC | 0x1000000u)
        << "static, blend mode 1";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t.m_Pixels) % 32, 0u);
    ASSERT_NE(t.m_Palette, nullptr);
    // The default palette is a grey ramp with full alpha: entry k repeats k in red, green and
    // blue, so entry 128 is 0xFF808080.
    for (uint32_t k : {0u, 1u, 128u, 255u})
        EXPECT_EQ(t.m_Palette->entries[k], 0xFF000000u + k * 0x010101u);
    for (size_t i = 0; i < t.PixelBytes(); ++i)
        ASSERT_EQ(static_cast<uint8_t*>(t.m_Pixels)[i], 0);
    // Pitch 8 times 3 rows gives 24 bytes, so the row padding is counted too.
    EXPECT_EQ(g_TextureCache.GetSystemMemory(), sysBefore + 24);
    EXPECT_EQ(g_TextureCache.GetCacheMemory(), cacheBefore) << "static pixels are not cached";

    CBlankTexture w;
    ASSERT_EQ(w.Create(3, 2, 0), 1);
    EXPECT_EQ(w.m_Pitch, 12u);
    EXPECT_EQ(w.m_Palette, nullptr);
    EXPECT_EQ(w.m_Flags, uint32_t(TEXF_STATIC)) << "no transparency, no blend mode";
    CBlankTexture bad;
    EXPECT_EQ(bad.Create(0, 5, 0), 0);
    EXPECT_EQ(bad.Create(70000, 5, 0), 0);
    EXPECT_EQ(bad.m_Pixels, nullptr);
}

TEST_F(TextureTest, ColourKeyOfA32BitImage) {
    // The file's alphas are 0xFF, 0x80, 0x00, ...: with the key only the key colour is clear.
    const Picture pic = SmallPicture();
    WriteFile("key.tga", MakeTgaTruecolour(pic, 32, false, false));
    g_GlobalColorKey = 0x708090;
    CMemoryTexture* t = Load("key.tga", TEXF_DECODE_NOW | TEXF_COLORKEY);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_ColorKey, 0x708090u);
    EXPECT_EQ(t->m_Flags & (TEXF_ALPHAMASK | 0xFF000000u), TEXF_ALPHAMASK | 0x1000000u);
    for (int i = 0; i < 6; ++i) {
        const uint32_t colour = pic.argb[i] & 0xFFFFFF;
        // The index walks the 3 by 2 picture row by row, so i = 4 is column 1 of row 1. A match
        // with the key gives alpha 0; other colours get 0xFF whatever alpha the file held.
        EXPECT_EQ(Pixel(t, i % 3, i / 3), colour == 0x708090 ? colour : colour | 0xFF000000u) << i;
    }
    delete t;
    // Without the key the file's alpha stays.
    CMemoryTexture* plain = Load("key.tga", TEXF_DECODE_NOW | TEXF_ALPHA);
    ASSERT_NE(plain, nullptr);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Pixel(plain, i % 3, i / 3), pic.argb[i]) << i;
    delete plain;
    // A texture keeping its own key ignores the global one.
    CMemoryTexture* own = Load("key.tga", TEXF_DECODE_NOW | TEXF_COLORKEY | TEXF_KEEP_COLORKEY);
    EXPECT_EQ(own->m_ColorKey, 0u);
    delete own;
}

TEST_F(TextureTest, BlankKeyedTextureIsPreparedAtItsFirstLock) {
    g_GlobalColorKey = 0x123456;
    CBlankTexture t;
    ASSERT_EQ(t.Create(2, 2, TEXF_COLORKEY), 1);
    EXPECT_EQ(Pixel(&t, 0, 0), 0u) << "prepared only when locked";
    EXPECT_NE(t.m_LockState & LOCKSTATE_NEEDS_PREPARE, 0);
    TextureLockRecord rec{};
    ASSERT_EQ(t.Lock(&rec, LOCK_WRITE), 1);
    EXPECT_EQ(Pixel(&t, 0, 0), 0xFF000000u);
    // Written pixels are keyed again at the last unlock.
    static_cast<uint32_t*>(rec.pixels)[1] = 0xFF123456;
    static_cast<uint32_t*>(rec.pixels)[0] = 0x00ABCDEF;
    t.Unlock();
    // The two writes cover both directions: the key colour written opaque loses its alpha, and
    // another colour written with alpha 0 becomes opaque.
    EXPECT_EQ(Pixel(&t, 1, 0), 0x00123456u);
    EXPECT_EQ(Pixel(&t, 0, 0), 0xFFABCDEFu);
    EXPECT_EQ(t.m_LockState, 0);
}

TEST_F(TextureTest, LockRecordsAndPaletteCopies) {
    WriteFile("p.bmp", MakeBmpPaletted(SmallPaletted(), 8));
    CMemoryTexture* t = Load("p.bmp", TEXF_DECODE_NOW);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_Flags & TEXF_PALETTIZED, uint32_t(TEXF_PALETTIZED));
    TextureLockRecord rec{};
    ASSERT_EQ(t->Lock(&rec, LOCK_READ), 1);
    EXPECT_EQ(rec.pixels, t->m_Pixels);
    EXPECT_EQ(rec.width, 3);
    EXPECT_EQ(rec.height, 2);
    // Three one-byte indices are padded to a 4-byte row, so byte 4, read below, is the first pixel
    // of the second row.
    EXPECT_EQ(rec.pitch, 4);
    ASSERT_NE(rec.palette, nullptr);
    EXPECT_NE(rec.palette, t->m_Palette->entries) << "a private copy";
    EXPECT_EQ(rec.palette[3], 0xFFAABBCCu);
    EXPECT_EQ(static_cast<uint8_t*>(rec.pixels)[4], 3);
    rec.palette[3] = 0;  // writing the copy leaves the shared palette alone
    EXPECT_EQ(t->m_Palette->entries[3], 0xFFAABBCCu);
    TextureLockRecord nested{};
    ASSERT_EQ(t->Lock(&nested, LOCK_READ), 1);
    EXPECT_EQ(t->m_LockCount, 2);
    t->Unlock();
    t->Unlock();
    EXPECT_EQ(t->m_LockCount, 0);

    // A new palette is handed out at the next lock; the caller's table is not changed.
    std::vector<uint32_t> fresh(256, 0xFF010203);
    ASSERT_EQ(t->SetPalette(fresh.data()), 1);
    ASSERT_EQ(t->Lock(&rec, LOCK_READ), 1);
    EXPECT_EQ(rec.palette[7], 0xFF010203u);
    t->Unlock();
    delete t;

    CBlankTexture argb;
    argb.Create(2, 2, 0);
    // The record still holds the palette pointer of the previous lock, so a null afterwards shows
    // that Lock clears the field for a texture without a palette.
    ASSERT_EQ(argb.Lock(&rec, LOCK_READ), 1);
    EXPECT_EQ(rec.palette, nullptr);
    argb.Unlock();
    EXPECT_EQ(argb.SetPalette(fresh.data()), 0) << "a 32-bit texture has no palette";
}

TEST_F(TextureTest, SetPaletteKeysACopyOfTheCallersTable) {
    g_GlobalColorKey = 0x00FF00;
    CBlankTexture t;
    ASSERT_EQ(t.Create(4, 4, TEXF_PALETTIZED | TEXF_COLORKEY), 1);
    std::vector<uint32_t> table(256, 0xFF112233);
    table[9] = 0xFF00FF00;
    ASSERT_EQ(t.SetPalette(table.data()), 1);
    // Entry 9 matches the key once its alpha is ignored, so 0xFF00FF00 is stored as 0x0000FF00;
    // entry 8 passes unchanged.
    EXPECT_EQ(t.m_Palette->entries[9], 0x0000FF00u);
    EXPECT_EQ(t.m_Palette->entries[8], 0xFF112233u);
    EXPECT_EQ(table[9], 0xFF00FF00u);
}

TEST_F(TextureTest, WriteLockMakesTheTextureStatic) {
    WriteFile("a.bmp", MakeBmpTruecolour(SmallPicture(), 24));
    CMemoryTexture* t = Load("a.bmp", TEXF_DECODE_NOW);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->m_Stream, nullptr);
    EXPECT_FALSE(t->IsStatic());
    const int64_t cache = g_TextureCache.GetCacheMemory();
    ASSERT_EQ(t->Lock(nullptr, LOCK_WRITE), 1);
    t->Unlock();
    EXPECT_TRUE(t->IsStatic());
    EXPECT_EQ(t->m_Stream, nullptr) << "no stream is kept for static pixels";
    EXPECT_EQ(g_TextureCache.GetCacheMemory(), cache - 24);
    void* pixels = t->m_Pixels;
    // With the stream gone the pixels could not be decoded again, so the discard is refused and
    // the address stays the same.
    EXPECT_EQ(t->DiscardImage(), 0);
    EXPECT_EQ(t->m_Pixels, pixels);
    delete t;

    // A write through a nested lock counts the same.
    CMemoryTexture* u = Load("a.bmp", TEXF_DECODE_NOW);
    // The outer lock only reads, so the write is known from the inner one alone. If it were
    // missed, a later discard would throw the written pixels away.
    ASSERT_EQ(u->Lock(nullptr, LOCK_READ), 1);
    ASSERT_EQ(u->Lock(nullptr, LOCK_WRITE), 1);
    u->Unlock();
    u->Unlock();
    EXPECT_TRUE(u->IsStatic());
    EXPECT_EQ(u->DiscardImage(), 0);
    delete u;
}

TEST_F(TextureTest, UnlockMessagesChangeNothing) {
    CBlankTexture t;
    t.Create(2, 2, 0);
    const uint8_t state = t.m_LockState;
    t.Unlock();
    EXPECT_EQ(t.m_LockCount, 0);
    EXPECT_EQ(t.m_LockState, state);
    std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("CMemoryTexture::Unlock\n\nLockCount is ZERO\n\nResourceName (N/A) HANDLE ", 0),
              0u)
        << boxes[0];
    EXPECT_NE(boxes[0].find("\nImageOffset 0\nWidth 2 Height 2"), std::string::npos);

    // Pixels gone while locked: a further lock and the unlock report the uncached texture.
    kvplat::ClearDialogSink();
    ASSERT_EQ(t.Lock(nullptr, LOCK_READ), 1);
    // FreeImage drops the pixels in spite of the lock, unlike DiscardImage, which refuses while
    // one is held.
    t.FreeImage();
    // This lock reports the missing pixels but still succeeds and counts, taking m_LockCount from
    // 1 to 2; the unlock after it returns without lowering it.
    EXPECT_EQ(t.Lock(nullptr, LOCK_READ), 1);
    t.Unlock();
    EXPECT_EQ(t.m_LockCount, 2) << "an unlock of an uncached texture does nothing";
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind("CMemoryTexture::Lock\n\nReferenzing uncached texture\n\n", 0), 0u);
    EXPECT_EQ(boxes[1].rfind("CMemoryTexture::Unlock\n\nReferenzing uncached texture\n\n", 0), 0u);
}

// One ChangeFlags call with its expected outcome. The changeable bits are 0x7018197, so after is
// (before & ~0x7018197) | (change & 0x7018197), and returned is before & 0x7018197.
struct FlagCase {
    uint32_t before;
    uint32_t change;
    uint32_t after;
    uint32_t returned;
};

TEST_F(TextureTest, ChangeFlagsTouchesOnlyItsBits) {
    // The first row offers all 32 bits and only the changeable ones arrive. In the third, 0x40,
    // 0x20 and 0x8 lie outside the mask and survive a change of 0, while 0x8000 is cleared and
    // returned.
    const FlagCase cases[] = {
        {0, 0xFFFFFFFF, 0x7018197, 0},
        {0x7018197, 0, 0, 0x7018197},
        {0x40 | 0x20 | 0x8 | 0x8000, 0, 0x40 | 0x20 | 0x8, 0x8000},
        {0x100000 | 0x1000000, 0x3000000 | 0x7, 0x100000 | 0x3000000 | 0x7, 0x1000000},
    };
    for (const FlagCase& c : cases) {
        CMemoryTexture t;
        t.m_Flags = c.before;
        EXPECT_EQ(t.ChangeFlags(c.change), c.returned) << std::hex << c.before;
        EXPECT_EQ(t.m_Flags, c.after) << std::hex << c.before;
    }
    CMemoryTexture t;
    t.m_Flags = 0x3000007;
    // The blend mode sits in the flags from bit 24 up. Of 0x104 only the 4 is kept; it replaces
    // the old 3, and the low bits 7 stay.
    t.SetBlendMode(0x104);
    EXPECT_EQ(t.m_Flags, 0x4000007u);
    EXPECT_EQ(t.GetBlendMode(), 4u);
}

TEST_F(TextureTest, SaveImageNamesTheFileByFormat) {
    CBlankTexture t;
    ASSERT_EQ(t.Create(3, 2, 0), 1);
    // The format number picks both the writer and the extension: 1 gives .bmp, 3 gives .tga and
    // 150 gives .jpg.
    EXPECT_EQ(t.SaveImage(3, "shot"), 1);
    EXPECT_TRUE(std::filesystem::exists("shot.tga"));
    EXPECT_EQ(t.SaveImage(1, "shot"), 1);
    EXPECT_TRUE(std::filesystem::exists("shot.bmp"));
    EXPECT_EQ(t.SaveImage(150, "shot"), 1);
    EXPECT_TRUE(std::filesystem::exists("shot.jpg"));
    EXPECT_EQ(t.SaveImage(7, "shot"), 0) << "no extension and no writer for 7";
    EXPECT_FALSE(std::filesystem::exists("shot"));
    // The saved picture decodes to the texture's pixels.
    CMemoryTexture* back = Load("shot.tga", TEXF_DECODE_NOW);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Pixel(back, 2, 1), 0xFF000000u);
    delete back;
}

TEST_F(TextureTest, MeasuredImageIsDecodedAtItsFirstLock) {
    const Picture pic = SmallPicture();
    WriteFile("Tex/M.rgb", MakeSgi(pic, 4, true));
    // The file was written as Tex/M.rgb, so the lookup has to ignore case and accept a backslash,
    // while the resource name keeps the spelling of the request. Without TEXF_DECODE_NOW the load
    // stops once the size is known.
    CMemoryTexture* t = Load("tex\\m.RGB", TEXF_ALPHA);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_LoadState, LOADSTATE_STREAM);
    EXPECT_EQ(t->m_Pixels, nullptr);
    EXPECT_EQ(t->GetWidth(), 3);
    EXPECT_EQ(t->GetHeight(), 2);
    EXPECT_EQ(t->m_Pitch, 12u);
    EXPECT_STREQ(t->GetResourceName(), "tex\\m.RGB");
    TextureLockRecord rec{};
    ASSERT_EQ(t->Lock(&rec, LOCK_READ), 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Pixel(t, i % 3, i / 3), pic.argb[i]) << i;
    t->Unlock();
    EXPECT_FALSE(t->IsStatic()) << "a read lock keeps it reloadable";

    // Discarded pixels come back from the kept stream.
    EXPECT_EQ(t->DiscardImage(), 1);
    EXPECT_EQ(t->m_Pixels, nullptr);
    // This lock finds no pixels and decodes the stream a second time, so the first decode must
    // have left the stream usable.
    ASSERT_EQ(t->Lock(nullptr, LOCK_READ), 1);
    EXPECT_EQ(Pixel(t, 1, 0), pic.argb[1]);
    EXPECT_EQ(t->DiscardImage(), 0) << "not while locked";
    t->Unlock();
    t->SetMipCount(0x104);
    EXPECT_EQ(t->m_MipCount, 4);
    EXPECT_EQ(t->m_MaxMipCount, 4);
    EXPECT_EQ(t->m_Pixels, nullptr) << "a new mip count rebuilds the texture";
    delete t;
}

TEST_F(TextureTest, DamagedFilesLeaveNoPixels) {
    std::vector<uint8_t> tga = MakeTgaTruecolour(SmallPicture(), 32, false, false);
    tga.resize(tga.size() - 3);
    WriteFile("cut.tga", tga);
    EXPECT_EQ(Load("cut.tga", TEXF_DECODE_NOW), nullptr);
    // Measuring passes the headers; the decode at the first lock fails and the lock with it.
    std::vector<uint8_t> rle = MakeTgaTruecolour(SmallPicture(), 32, false, true);
    rle.resize(rle.size() - 3);
    WriteFile("cut2.tga", rle);
    CMemoryTexture* t = Load("cut2.tga", 0);
    ASSERT_NE(t, nullptr);
    // A failed lock must leave nothing behind: with the count and the state at 0 the caller owes
    // no Unlock and can delete the texture.
    EXPECT_EQ(t->Lock(nullptr, LOCK_READ), 0);
    EXPECT_EQ(t->m_LockCount, 0);
    EXPECT_EQ(t->m_LockState, 0);
    delete t;
}

TEST_F(TextureTest, CacheBudgetDiscardsOlderReloadableTextures) {
    WriteFile("a.bmp", MakeBmpTruecolour(SmallPicture(), 24));
    // Four textures of the same file differ only in what protects their pixels: nothing, an older
    // lock, the static mark, or being the one locked last.
    CMemoryTexture* reloadable = Load("a.bmp", TEXF_DECODE_NOW);
    CMemoryTexture* locked = Load("a.bmp", TEXF_DECODE_NOW);
    CMemoryTexture* frozen = Load("a.bmp", TEXF_DECODE_NOW);
    CMemoryTexture* touched = Load("a.bmp", TEXF_DECODE_NOW);
    ASSERT_TRUE(reloadable && locked && frozen && touched);
    frozen->MarkStatic();
    // Locking moves the texture to the back of the cache list, past the two that were loaded after
    // it.
    ASSERT_EQ(locked->Lock(nullptr, LOCK_READ), 1);
    EXPECT_EQ(g_TextureCache.Back(), locked);
    // A budget of 0 puts any cached pixels over the limit, so the next lock discards whatever is
    // neither locked nor static.
    g_GlSettings.TextureCacheSize = 0;
    ASSERT_EQ(touched->Lock(nullptr, LOCK_READ), 1);
    EXPECT_EQ(reloadable->m_Pixels, nullptr) << "discarded";
    EXPECT_NE(locked->m_Pixels, nullptr);
    EXPECT_NE(frozen->m_Pixels, nullptr);
    EXPECT_NE(touched->m_Pixels, nullptr) << "the locked one is loaded again";
    EXPECT_EQ(g_TextureCache.Back(), touched);
    touched->Unlock();
    locked->Unlock();
    // The discarded one reloads at its next lock.
    g_GlSettings.TextureCacheSize = 16777216;
    ASSERT_EQ(reloadable->Lock(nullptr, LOCK_READ), 1);
    EXPECT_EQ(Pixel(reloadable, 0, 0), 0xFF102030u);
    reloadable->Unlock();
    for (CMemoryTexture* t : {reloadable, locked, frozen, touched})
        delete t;
}

TEST_F(TextureTest, TexturesRegisterAndCountTheirMemory) {
    const int32_t listed = g_TextureCache.Count();
    const int64_t sys = g_TextureCache.GetSystemMemory(), cache = g_TextureCache.GetCacheMemory();
    WriteFile("a.bmp", MakeBmpTruecolour(SmallPicture(), 24));
    CMemoryTexture* t = Load("a.bmp", TEXF_DECODE_NOW);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(IsTextureHandle(t));
    EXPECT_EQ(g_TextureCache.Count(), listed + 1);
    EXPECT_EQ(g_TextureCache.GetSystemMemory(), sys + 24);
    EXPECT_EQ(g_TextureCache.GetCacheMemory(), cache + 24);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t->m_Pixels) % 32, 0u);
    // The draw state holds a pointer to the texture, so deleting the texture has to clear it, or
    // later drawing could use freed memory.
    CurrentDrawState().renderSource = t;
    delete t;
    EXPECT_FALSE(IsTextureHandle(t));
    EXPECT_EQ(g_TextureCache.Count(), listed);
    EXPECT_EQ(g_TextureCache.GetSystemMemory(), sys);
    EXPECT_EQ(g_TextureCache.GetCacheMemory(), cache);
    EXPECT_NE(CurrentDrawState().renderSource, t) << "a freed render source is forgotten";
}

TEST_F(TextureTest, OffscreenBufferStaysOutOfTheCache) {
    const int64_t sys = g_TextureCache.GetSystemMemory();
    COffscreenBuffer b;
    // The width is rounded up and the height is not: 10 becomes 32, while 600 stays although it is
    // no multiple of 32.
    ASSERT_EQ(b.Create(10, 600, 0), 1);
    EXPECT_EQ(b.GetWidth(), 32);
    EXPECT_EQ(b.GetHeight(), 600);
    EXPECT_EQ(g_TextureCache.GetSystemMemory(), sys) << "kind 3 is not counted";
    void* pixels = b.m_Pixels;
    // A width of 20 also becomes 32, so the size is unchanged and the pixels must stay at the same
    // address.
    ASSERT_EQ(b.Create(20, 600, 0), 1);
    EXPECT_EQ(b.m_Pixels, pixels) << "same size keeps the picture";
    CBlankTexture other;
    other.Create(1, 1, 0);
    ASSERT_EQ(b.Lock(nullptr, LOCK_WRITE), 1);
    EXPECT_EQ(g_TextureCache.Back(), &other) << "the buffer's lock never touches the cache";
    EXPECT_EQ(b.DiscardImage(), 0);
    b.Unlock();
    EXPECT_EQ(b.m_LockCount, 0);
    // The count is already 0, so this unlock is one too many and raises the single box expected
    // below.
    b.Unlock();
    EXPECT_EQ(Boxes().size(), 1u);
}
