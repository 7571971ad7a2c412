/*
 * Exercises the exported dod_ texture calls on a shared fixture that writes the picture files and
 * collects the message boxes. Textures travel as pointers or as integer handles, and the tests
 * watch the state these calls share: the render source and destination, the global texture list,
 * the cache order and the table of ids. The calls that select a source or destination answer with
 * the previous selection, so each expected value depends on the call before it and statements
 * within a test cannot be reordered. A selection of 0 stands for the null texture.
 */
#include "HwTextureTestSupport.h"

#include "pixmoor/device2d/texture/MemoryTexture.h"
#include "pixmoor/device2d/texture/TextureIds.h"

#include <fstream>
#include <sstream>

namespace {

// ---- render source and destination ----

TEST_F(HwTextureTest, RenderSourceSwitchingReturnsThePrevious) {
    // Only b gets an id. That is why the current texture id is -1 while a is the source and 1 once
    // b takes over.
    CMemoryTexture* a = dod_CreateMemoryTexture(4, 4, 0);
    CMemoryTexture* b = dod_CreateTexture(4, 4, 0, 1);
    EXPECT_EQ(dod_GetRenderSource(), 0);
    EXPECT_EQ(dod_SetRenderSource(Handle(a)), 0);
    EXPECT_EQ(g_TextureCache.Back(), a) << "the new source is the most recently used";
    EXPECT_EQ(GetCurrentTextureId(), -1);
    EXPECT_EQ(dod_SetRenderSource(Handle(b)), Handle(a));
    EXPECT_EQ(GetCurrentTextureId(), 1) << "the render source's texture id";
    // Both -1 and -4 select the offscreen buffer, but it is reported as -4. A caller that saves
    // and restores the source therefore gets back a handle the setter still accepts.
    EXPECT_EQ(dod_SetRenderSource(-1), Handle(b));
    EXPECT_EQ(dod_GetRenderSource(), -4) << "the offscreen buffer is reported as -4";
    EXPECT_EQ(dod_SetRenderSource(-4), -4);
    EXPECT_EQ(dod_SetRenderSource(-7), -4) << "other negative handles mean the null texture";
    EXPECT_EQ(dod_GetRenderSource(), 0);
    // A value that names no texture is the null texture too, not an object to read.
    dod_SetRenderSource(Handle(a));
    // The result is a's handle, so the selection made just before took effect, and the unknown
    // value then replaces it with the null texture instead of leaving a selected.
    EXPECT_EQ(dod_SetRenderSource(0x12345678), Handle(a));
    EXPECT_EQ(dod_GetRenderSource(), 0);
}

TEST_F(HwTextureTest, RenderDestStaysWriteLockedWhileSelected) {
    CMemoryTexture* src = dod_CreateMemoryTexture(4, 4, 0);
    CMemoryTexture* a = dod_CreateMemoryTexture(4, 4, 0);
    CMemoryTexture* b = dod_CreateTexture(4, 4, 0, 1);
    // The source is selected first so that the later destination switches have something they
    // could disturb.
    dod_SetRenderSource(Handle(src));
    EXPECT_EQ(dod_GetRenderDest(), 0);
    EXPECT_EQ(dod_SetRenderDest(Handle(a)), 0);
    EXPECT_EQ(a->m_LockCount, 1);
    EXPECT_TRUE(a->m_LockState & LOCK_WRITE);
    EXPECT_EQ(dod_SetRenderDest(Handle(a)), Handle(a)) << "the same destination changes nothing";
    // Selecting the same destination again must not add a second lock. The later switch releases
    // one lock, so a count of 2 here would leave the texture locked for good.
    EXPECT_EQ(a->m_LockCount, 1);
    EXPECT_EQ(dod_SetRenderDest(Handle(b)), Handle(a));
    EXPECT_EQ(a->m_LockCount, 0);
    EXPECT_EQ(b->m_LockCount, 1);
    EXPECT_EQ(dod_GetRenderSource(), Handle(src)) << "the source is kept across the switch";
    // The source is still at the back of the cache although a and b were selected after it, so a
    // switch of destination must leave the source as the most recently used entry.
    EXPECT_EQ(g_TextureCache.Back(), src);

    // An 8-bit texture cannot be drawn into: the null texture takes its place.
    CMemoryTexture* pal = dod_CreateMemoryTexture(4, 4, TEXF_PALETTIZED);
    // The refused texture still ends the old selection: b is returned and unlocked, and pal itself
    // is never left locked.
    EXPECT_EQ(dod_SetRenderDest(Handle(pal)), Handle(b));
    EXPECT_EQ(dod_GetRenderDest(), 0);
    EXPECT_EQ(pal->m_LockCount, 0);
    EXPECT_EQ(b->m_LockCount, 0);
    // So does the offscreen buffer before a screen gave it a size.
    EXPECT_EQ(dod_SetRenderDest(-1), 0);
    EXPECT_EQ(dod_GetRenderDest(), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(HwTextureTest, FreeingTheRenderSourceOrDestResetsThem) {
    // The source has no id and the destination has id 2, so the two selections are released
    // through the two different free calls.
    CMemoryTexture* s = dod_CreateMemoryTexture(4, 4, 0);
    CMemoryTexture* d = dod_CreateTexture(4, 4, 0, 2);
    dod_SetRenderSource(Handle(s));
    dod_SetRenderDest(Handle(d));
    dod_FreeMemoryTexture(s);
    EXPECT_EQ(dod_GetRenderSource(), 0);
    dod_FreeTexture(d);
    EXPECT_EQ(dod_GetRenderDest(), 0);
    // Selecting a destination after the old one was freed must report 0 as the previous one, not
    // the handle of a texture that is gone.
    EXPECT_EQ(dod_SetRenderDest(0), 0);
}

// ---- loading single files and pictures ----

TEST_F(HwTextureTest, LoadingWithAnIdReplacesOnlyOnSuccess) {
    WriteFile("one.bmp", Bmp(2, 2, 0xFF010101));
    WriteFile("two.bmp", Bmp(4, 4, 0xFF020202));
    // Thirty bytes of 0x42 begin with "BB" where a bitmap begins with "BM", and they are fewer
    // than the 54 bytes of the two usual bitmap headers. The file exists but cannot be decoded,
    // which is a different failure from the missing one.
    WriteFile("broken.bmp", std::vector<uint8_t>(30, 0x42));
    CMemoryTexture* first = dod_LoadTexture("one.bmp", 7, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(dod_GetTexture(7), first);
    EXPECT_EQ(dod_LoadTexture("missing.bmp", 7, 0), nullptr);
    EXPECT_EQ(dod_LoadTexture("broken.bmp", 7, 0), nullptr);
    EXPECT_EQ(dod_GetTexture(7), first) << "a file that cannot be read changes nothing";
    CMemoryTexture* second = dod_LoadTexture("two.bmp", 7, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(dod_GetTexture(7), second);
    // The slot owns one texture at a time, so a successful load frees the one it replaces.
    // Pointers kept from before the load are dead afterwards.
    EXPECT_FALSE(Alive(first));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(HwTextureTest, BadIdsOfTheLoadersAreReported) {
    WriteFile("one.bmp", Bmp(2, 2, 0xFF010101));
    const uint32_t pixels[4] = {};
    // The row pitch of 8 bytes fits two 32-bit pixels, so the id 2048 is the one thing wrong with
    // this record.
    TextureMemRecord record{pixels, nullptr, 2, 2, 8, 0, 2048};
    EXPECT_EQ(dod_LoadTexture("one.bmp", 2048, 0), nullptr);
    EXPECT_EQ(dod_LoadTextureFromMem(&record), nullptr);
    record.textureId = -1;
    EXPECT_EQ(dod_LoadTextureFromMem(&record), nullptr);
    // The boxes are compared in the order of the three calls. The loader from memory has no file
    // name to show, so its last line starts with a space before ID.
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "dod_LoadTexture\nInvalid TextureID\nName one.bmp ID 2048");
    EXPECT_EQ(boxes[1], "dod_LoadTextureFromMem\nInvalid TextureID\n ID 2048");
    EXPECT_EQ(boxes[2], "dod_LoadTextureFromMem\nInvalid TextureID\n ID -1");
}

TEST_F(HwTextureTest, PicturesFromMemoryAreStaticHardwareTextures) {
    const uint32_t argb[6] = {0xFF112233, 0xFF445566, 0, 0xFF778899, 0xFFAABBCC, 0};
    TextureMemRecord record{argb, nullptr, 2, 2, 12, 0, 40};  // rows 12 bytes apart
    CMemoryTexture* t = dod_LoadTextureFromMem(&record);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(dod_GetTexture(40), t);
    EXPECT_TRUE(t->IsStatic());
    EXPECT_EQ(t->m_BytesPerPixel, 4);
    // Row 1 starts 12 / 4 = 3 elements into argb, so its first pixel is argb[3]. A loader that
    // took the rows as packed would read argb[2], which is 0.
    EXPECT_EQ(Pixel(t, 0, 1), 0xFF778899u);

    const uint8_t indices[4] = {0, 1, 1, 0};
    uint32_t palette[256] = {0xFF000000, 0xFFFFFFFF};
    TextureMemRecord paletted{indices, palette, 2, 2, 2, 0, 41};
    CMemoryTexture* p = dod_LoadTextureFromMem(&paletted);
    ASSERT_NE(p, nullptr);
    // The palette pointer in the record is what selects one byte per pixel and the palettized
    // flag. The first record differs by having none.
    EXPECT_EQ(p->m_BytesPerPixel, 1);
    EXPECT_TRUE(p->m_Flags & TEXF_PALETTIZED);

    // Two pixels of 4 bytes need 8 bytes per row, so a pitch of 4 is refused before slot 42 is
    // filled.
    TextureMemRecord narrow{argb, nullptr, 2, 2, 4, 0, 42};  // pitch shorter than a row
    EXPECT_EQ(dod_LoadTextureFromMem(&narrow), nullptr);
    EXPECT_EQ(dod_GetTexture(42), nullptr);
    EXPECT_EQ(dod_LoadTextureFromMem(nullptr), nullptr);
}

TEST_F(HwTextureTest, MemoryTexturesLoadAndReload) {
    WriteFile("one.bmp", Bmp(2, 2, 0xFF010101));
    WriteFile("two.bmp", Bmp(4, 3, 0xFF020202));
    WriteFile("broken.bmp", std::vector<uint8_t>(30, 0x42));
    CMemoryTexture* t = dod_LoadMemoryTexture("one.bmp", 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_Kind, 0);
    // Textures loaded this way do not count as created by the application, unlike those of
    // dod_CreateMemoryTexture. The tests of freeing everything and of the report rely on the
    // difference.
    EXPECT_EQ(t->m_CreatedByApp, 0);
    EXPECT_EQ(dod_LoadMemoryTexture("missing.bmp", 0), nullptr);

    EXPECT_EQ(dod_ReLoadMemoryTexture(t, "two.bmp"), t);
    EXPECT_EQ(t->m_Width, 4);
    EXPECT_NE(t->m_Pixels, nullptr) << "a reload decodes at once";
    EXPECT_STREQ(t->GetResourceName(), "two.bmp");

    // A reload that fails says so and leaves the texture with what it had.
    EXPECT_EQ(dod_ReLoadMemoryTexture(t, "broken.bmp"), nullptr);
    EXPECT_EQ(dod_ReLoadMemoryTexture(t, "missing.bmp"), nullptr);
    EXPECT_STREQ(t->GetResourceName(), "two.bmp");
    EXPECT_EQ(t->m_Width, 4);
    // Dropping the decoded image forces the next lock to decode the file again, which shows that
    // the failed reloads did not change the remembered name. Pixel (3, 2) is the last one of the 4
    // x 3 picture and does not exist in the 2 x 2 one.
    EXPECT_EQ(t->DiscardImage(), 1);
    ASSERT_EQ(dod_LockTexture(Handle(t), nullptr, 1), 1);
    EXPECT_EQ(Pixel(t, 3, 2), 0xFF020202u) << "reloads from the file it showed";
    dod_UnlockTexture(Handle(t));
    dod_FreeMemoryTexture(t);
    EXPECT_FALSE(Alive(t));
}

// ---- freeing everything and reporting ----

TEST_F(HwTextureTest, FreeAllTexturesKeepsLoadedMemoryTextures) {
    WriteFile("one.bmp", Bmp(2, 2, 0xFF010101));
    CMemoryTexture* blank = dod_CreateMemoryTexture(4, 4, 0);
    CMemoryTexture* hw = dod_CreateTexture(4, 4, 0, 3);
    CMemoryTexture* loaded = dod_LoadTexture("one.bmp", 4, 0);
    CMemoryTexture* mem = dod_LoadMemoryTexture("one.bmp", 0);
    // The source is the texture that survives, yet the selection must still go back to 0. The
    // reset therefore does not depend on the selected texture being freed.
    dod_SetRenderSource(Handle(mem));
    dod_SetRenderDest(Handle(blank));
    EXPECT_EQ(dod_FreeAllTextures(), 1);
    EXPECT_FALSE(Alive(blank));
    EXPECT_FALSE(Alive(hw));
    EXPECT_FALSE(Alive(loaded));
    EXPECT_TRUE(Alive(mem));
    EXPECT_TRUE(Alive(GetNullTexture()));
    EXPECT_EQ(CountUsedTextureIds(), 0);
    EXPECT_EQ(dod_GetRenderSource(), 0);
    EXPECT_EQ(dod_GetRenderDest(), 0);
    // Since the bulk free passes this texture over, its owner has to free it.
    dod_FreeTexture(mem);
}

TEST_F(HwTextureTest, ReportUnfreedTexturesListsApplicationTextures) {
    WriteFile("one.bmp", Bmp(2, 2, 0xFF010101));
    CMemoryTexture* blank = dod_CreateMemoryTexture(5, 6, 0);
    CMemoryTexture* loaded = dod_LoadTexture("one.bmp", 4, 0);
    CMemoryTexture* mem = dod_LoadMemoryTexture("one.bmp", 0);
    dod_ReportUnfreedTextures("unfreed.txt");
    std::ifstream in("unfreed.txt");
    std::stringstream text;
    text << in.rdbuf();
    // The null texture, made first, carries the mark of the application's textures too.
    std::string expected;
    // The expected text is joined from each texture's own description in creation order. The
    // texture in mem is left out, because the report passes over what dod_LoadMemoryTexture made.
    for (CMemoryTexture* t : {GetNullTexture(), blank, loaded}) {
        char info[512];
        t->GetResourceInfo(info, sizeof info);
        expected += info;
    }
    EXPECT_EQ(text.str(), expected) << "oldest first, without separator";
    EXPECT_NE(text.str().find("ResourceName (N/A)"), std::string::npos);
    dod_ReportUnfreedTextures(nullptr);
    dod_FreeTexture(mem);
}

// ---- small exports ----

TEST_F(HwTextureTest, GlobalColourKey) {
    EXPECT_EQ(dod_SetColorKey(0xFF123456), 0u);
    // The answer is the key set just before without its top byte: 0xFF123456 comes back as
    // 0x123456.
    EXPECT_EQ(dod_SetColorKey(0x00ABCDEF), 0x123456u);
    CMemoryTexture* keyed = dod_CreateMemoryTexture(2, 2, TEXF_COLORKEY);
    CMemoryTexture* plain = dod_CreateMemoryTexture(2, 2, 0);
    // The key is one global value, not a copy per texture, so the texture reports the last one
    // set.
    EXPECT_EQ(dod_GetColorKey(Handle(keyed)), 0xABCDEFu);
    EXPECT_EQ(dod_GetColorKey(Handle(plain)), 0u) << "only textures with transparency report a key";
    EXPECT_EQ(dod_GetColorKey(0), 0u);
}

TEST_F(HwTextureTest, InfoFlagsPaletteAndLock) {
    CMemoryTexture* t = dod_CreateMemoryTexture(5, 3, 0);
    // The sizes start at -1 so that both the real values and the zeros for a null texture are seen
    // to be written.
    TextureInfoRecord info{-1, -1, nullptr};
    dod_GetTextureInfo(t, &info);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(info.texture, t);
    dod_GetTextureInfo(nullptr, &info);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.texture, nullptr);

    // Although every bit is requested, the result is no more than TEXF_STATIC cut to the mask, so
    // it does not echo the request.
    EXPECT_EQ(dod_ChangeTextureFlags(t, 0xFFFFFFFF), uint32_t(TEXF_STATIC) & 0x7018197u);
    EXPECT_EQ(dod_ChangeTextureFlags(nullptr, 1), 0u);

    uint32_t palette[256] = {};
    EXPECT_EQ(dod_ChangePalette(t, palette), 0) << "a 32-bit texture has no palette to change";
    CMemoryTexture* pal = dod_CreateTexture(2, 2, TEXF_PALETTIZED, 5);
    palette[1] = 0xFF00FF00;
    EXPECT_EQ(dod_ChangePalette(pal, palette), 1);
    EXPECT_EQ(dod_ChangePalette(nullptr, palette), 0);

    TextureLockRecord rec{};
    // Reading the palette back through a lock proves that the change reached the texture and not
    // just that the call reported 1.
    ASSERT_EQ(dod_LockTexture(Handle(pal), &rec, 1), 1);
    ASSERT_NE(rec.palette, nullptr);
    EXPECT_EQ(rec.palette[1], 0xFF00FF00u);
    EXPECT_EQ(rec.width, 2);
    dod_UnlockTexture(Handle(pal));

    EXPECT_EQ(dod_SetTextureDetail(3), 0);
    // The setter answers with the previous level, and this second call also puts the level back to
    // 0.
    EXPECT_EQ(dod_SetTextureDetail(0), 3);
    EXPECT_EQ(dod_ReLoadTexture(), 0);
    EXPECT_EQ(dod_CreateHardwareTexture(), 0);
    dod_CreateTextureStart();
    dod_CreateTextureFinish();
    EXPECT_EQ(dod_CreateMemoryTexture(0, 4, 0), nullptr);
    // A width of 0 is refused, and the slot of the requested id must stay empty.
    EXPECT_EQ(dod_CreateTexture(0, 4, 0, 6), nullptr);
    EXPECT_EQ(dod_GetTexture(6), nullptr);
}

TEST_F(HwTextureTest, UnknownPointersAreLeftAlone) {
    CMemoryTexture* t = dod_CreateMemoryTexture(2, 2, 0);
    const int count = g_GlobalTextureList.GetCount();
    // The address lies 64 bytes from a live texture but is not the start of one, so it is in no
    // list. The exports have to look a pointer up before they read through it.
    auto* bogus = reinterpret_cast<CMemoryTexture*>(Handle(t) + 64);
    dod_FreeTexture(bogus);
    dod_FreeMemoryTexture(nullptr);
    dod_PrefetchTexture(bogus);
    EXPECT_EQ(dod_ReLoadMemoryTexture(bogus, "x.bmp"), nullptr);
    EXPECT_EQ(g_GlobalTextureList.GetCount(), count);
    dod_FreeTexture(t);
    dod_FreeTexture(t);  // a second free of the same pointer does nothing
    EXPECT_EQ(g_GlobalTextureList.GetCount(), count - 1);
}

}  // namespace
