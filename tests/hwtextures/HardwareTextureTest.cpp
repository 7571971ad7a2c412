/*
 * Exercises hardware textures through the dod_ exports and reads the outcome from their fields and
 * from the shared g_TextureCache and g_VideoTextureList. The first tests cover the id table, the
 * hardware description, mip counts, the loaders' slot checks, saving and the null texture. The
 * budget tests then follow a texture into video memory: a prefetch binds it and makes it resident
 * if there is room, residence holds a read lock, and that lock keeps its pixels when the cache
 * budget discards others. When no real texture is bound, the null texture is the current one.
 */
#include "HwTextureTestSupport.h"

#include "pixmoor/device2d/core/ResourceSource.h"
#include "pixmoor/device2d/texture/MipMaps.h"
#include "pixmoor/device2d/texture/NullTexture.h"
#include "pixmoor/device2d/texture/TextureIds.h"

#include <filesystem>

namespace {

TEST_F(HwTextureTest, IdTableFillsFreesAndReusesEverySlot) {
    std::vector<CMemoryTexture*> made;
    for (int32_t id = 0; id < kTextureIdCount; ++id) {
        made.push_back(dod_CreateTexture(2, 2, 0, id));
        ASSERT_NE(made.back(), nullptr) << id;
    }
    EXPECT_EQ(CountUsedTextureIds(), kTextureIdCount);
    // Id 2047 is the last slot; 2048 below is the first id outside the table.
    EXPECT_EQ(dod_GetTexture(2047), made[2047]);
    EXPECT_EQ(Hw(made[17])->m_TextureId, 17);

    // An occupied slot refuses a new texture; an id outside the table is refused silently.
    EXPECT_EQ(dod_CreateTexture(2, 2, 0, 17), nullptr);
    EXPECT_EQ(dod_CreateTexture(2, 2, 0, 2048), nullptr);
    EXPECT_EQ(dod_CreateTexture(2, 2, 0, -1), nullptr);
    EXPECT_TRUE(Boxes().empty());

    // Freeing by id destroys the texture itself as well as emptying the slot, so the old handle is
    // no longer alive.
    dod_FreeHardwareTexture(17);
    EXPECT_FALSE(Alive(made[17]));
    EXPECT_EQ(dod_GetTexture(17), nullptr);
    CMemoryTexture* again = dod_CreateTexture(4, 4, 0, 17);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(dod_GetTexture(17), again);

    dod_FreeTexture(made[5]);
    EXPECT_EQ(dod_GetTexture(5), nullptr) << "freeing a texture empties its slot";
    dod_FreeHardwareTexture(5);      // nothing there any more
    dod_FreeHardwareTexture(99999);  // outside the table

    // The answer 1 is not a count: slot 17 was refilled and slot 5 is empty, so 2047 textures are
    // still in the table here.
    EXPECT_EQ(dod_FreeAllTextures(), 1);
    EXPECT_EQ(CountUsedTextureIds(), 0);
    EXPECT_FALSE(Alive(made[2047]));
    EXPECT_FALSE(Alive(again));
}

TEST_F(HwTextureTest, NewHardwareTextureAndItsDescription) {
    CMemoryTexture* t = dod_CreateTexture(128, 64, 0, 3);
    ASSERT_NE(t, nullptr);
    CHardwareTexture* hw = Hw(t);
    EXPECT_EQ(hw->m_Kind, 1);
    EXPECT_EQ(hw->m_CreatedByApp, 1);
    EXPECT_EQ(hw->m_HwPixels, hw->m_Pixels);
    EXPECT_EQ(hw->m_HwWidth, 128);
    EXPECT_EQ(hw->m_HwHeight, 64);
    EXPECT_EQ(hw->m_HwBytesPerPixel, 4);
    // The pitch is 128 pixels * 4 bytes = 512, and the scales are the reciprocals of the sides, 1
    // / 128 = 0.0078125 and 1 / 64.
    EXPECT_EQ(hw->m_HwPitch, 512);
    EXPECT_FLOAT_EQ(hw->m_UScale, 0.0078125f);
    EXPECT_FLOAT_EQ(hw->m_VScale, 1.0f / 64);
    EXPECT_EQ(hw->m_MipCount, 1) << "no mipmaps without flag 0x8";
    EXPECT_EQ(hw->m_VideoEntry, nullptr);

    // A texture that was never created or loaded has no id and a neutral scale of 1.
    CHardwareTexture fresh;
    EXPECT_EQ(fresh.m_TextureId, -1);
    EXPECT_FLOAT_EQ(fresh.m_UScale, 1.0f);
    EXPECT_EQ(fresh.m_HwPixels, nullptr);
}

TEST_F(HwTextureTest, MipCountFromFlagAndSetMaxMipMapCount) {
    CMemoryTexture* t = dod_CreateTexture(256, 64, 0x8, 1);
    ASSERT_NE(t, nullptr);
    // The larger side decides: 256, 128, 64, 32, 16, 8, 4, 2, 1 are nine levels.
    EXPECT_EQ(Hw(t)->m_MipCount, 9);
    dod_SetMaxMipMapCount(Handle(t), 0x104);  // only the low byte counts
    EXPECT_EQ(Hw(t)->m_MipCount, 4);
    EXPECT_EQ(Hw(t)->m_MaxMipCount, 4);
    EXPECT_NE(t->m_Pixels, nullptr) << "a static texture keeps its pixels";

    // The setting has to be in place before the load. The same size and flag gave nine levels
    // above, so the single level below comes from MipMapMode.
    ParseGlConfigText("BEGIN D3D\nMipMapMode = 0\nEND\n");
    WriteFile("m.bmp", Bmp(256, 64, 0xFF00FF00));
    CMemoryTexture* loaded = dod_LoadTexture("m.bmp", 2, 0x8);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Hw(loaded)->m_MipCount, 1) << "MipMapMode 0 clears the mipmap flag";
}

TEST_F(HwTextureTest, IdSlotChecksOfTheLoaders) {
    WriteFile("a.bmp", Bmp(4, 4, 0xFF112233));
    CMemoryTexture* holder = dod_CreateTexture(2, 2, 0, 9);
    ASSERT_NE(holder, nullptr);

    // One source serves all the loads below and is released only after the last of them.
    CResourceSource* src = OpenResourceSource("a.bmp", nullptr);
    ASSERT_NE(src, nullptr);
    // Made with new and not by an export, so the test deletes it itself.
    auto* other = new CHardwareTexture;
    EXPECT_EQ(other->LoadWithId(src, 0x10000, 9), 0) << "the slot holds another texture";
    EXPECT_EQ(other->CreateWithId(2, 2, 0, 9), 0);
    // A reload into the texture's own slot is fine.
    EXPECT_EQ(Hw(holder)->LoadWithId(src, 0x10000, 9), 1);
    EXPECT_EQ(dod_GetTexture(9), holder);
    EXPECT_EQ(holder->m_Width, 4);
    EXPECT_EQ(Hw(holder)->m_HwPixels, holder->m_Pixels) << "the description follows the new pixels";
    EXPECT_EQ(other->LoadWithId(src, 0x10000, 10), 1);
    EXPECT_EQ(dod_GetTexture(10), other);
    src->Release();

    Hw(other)->FreeImage();
    EXPECT_EQ(dod_GetTexture(10), nullptr) << "FreeImage empties the slot";
    delete other;
    // Neither the refused attempts on slot 9 nor the deletion of the other texture disturbed its
    // holder.
    EXPECT_EQ(dod_GetTexture(9), holder);
}

TEST_F(HwTextureTest, SavingAHardwareTextureWritesNothing) {
    CMemoryTexture* hw = dod_CreateTexture(4, 4, 0, 1);
    CMemoryTexture* mem = dod_CreateMemoryTexture(4, 4, 0);
    EXPECT_EQ(dod_SaveTexture(Handle(hw), 3, "hw"), 0);
    EXPECT_FALSE(std::filesystem::exists("hw.tga"));
    // The same call on a memory texture does write its file, so the missing hw.tga is due to the
    // kind of texture.
    EXPECT_EQ(dod_SaveTexture(Handle(mem), 3, "mem"), 1);
    EXPECT_TRUE(std::filesystem::exists("mem.tga"));
}

TEST_F(HwTextureTest, NullTextureCannotBeLockedAndKeepsTheBlendMode) {
    CMemoryTexture* null = GetNullTexture();
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->m_Kind, 1);
    TextureLockRecord rec{};
    // Handle 0 cannot be locked; the call answers 0 and raises no message box.
    EXPECT_EQ(dod_LockTexture(0, &rec, 3), 0);
    dod_UnlockTexture(0);  // nothing to unlock, nothing reported
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(null->DrawBitmapRect(0, 0, 0, 0, 4, 4, 4, 4), 1) << "drawing into it answers as done";
    null->Clear(1, 0xFF00FF00, 0.0f);
    null->SetBlendMode(3);
    // A real texture is bound first, so that binding nullptr is a true change and has to put the
    // null texture in its place. That real texture is also the one entry counted below.
    g_VideoTextureList.BindTexture3D(Hw(dod_CreateTexture(2, 2, 0x3000000, 1)));
    g_VideoTextureList.BindTexture3D(nullptr);
    EXPECT_EQ(g_TextureCache.m_Current3DTexture, null);
    EXPECT_EQ(g_VideoTextureList.GetSelectedBlendMode(), 3u)
        << "binding the null texture selects its blend mode";
    EXPECT_EQ(g_VideoTextureList.Count(), 1) << "the null texture never enters the video list";
    // Freeing the null texture through the exports does nothing.
    dod_FreeTexture(null);
    EXPECT_TRUE(Alive(null));
}

// ---- the video budget ----

class VideoBudgetTest : public HwTextureTest {
protected:
    // 16 x 16 at 4 bytes: levels 16, 8, 4, 2, 1.
    static constexpr int64_t kChain = 16 * 64 + 8 * 32 + 4 * 16 + 2 * 8 + 1 * 4;

    // Flag 0x8 is not set, yet a texture made here is charged for a whole mip chain once it is
    // resident.
    CHardwareTexture* Make(int32_t id) { return Hw(dod_CreateTexture(16, 16, 0, id)); }
    // The video entry exists just as long as the texture is in the video list.
    static bool Resident(const CHardwareTexture* t) { return t->m_VideoEntry != nullptr; }
};

TEST_F(VideoBudgetTest, LeastRecentlyBoundLeavesFirst) {
    // Room for three chains of 1024 + 256 + 64 + 16 + 4 = 1364 bytes, 4092 in all, so a fourth
    // texture has to push one out.
    g_GlSettings.VideoMemorySize = int32_t(3 * kChain);
    CHardwareTexture* a = Make(1);
    CHardwareTexture* b = Make(2);
    CHardwareTexture* c = Make(3);
    CHardwareTexture* d = Make(4);
    CHardwareTexture* e = Make(5);
    ASSERT_EQ(ComputeMipChainSize(16, 16, 4), kChain);
    for (auto* t : {a, b, c})
        dod_PrefetchTexture(t);
    EXPECT_EQ(g_VideoTextureList.GetVideoMemory(), 3 * kChain);
    EXPECT_EQ(a->m_LockCount, 1) << "a resident texture holds a read lock";

    dod_PrefetchTexture(d);  // full: a goes
    EXPECT_FALSE(Resident(a));
    EXPECT_EQ(a->m_LockCount, 0);
    // The front of the list is the next to leave and the back is the last one bound; the order is
    // now b, c, d.
    EXPECT_EQ(g_VideoTextureList.Front(), b);
    EXPECT_EQ(g_VideoTextureList.Back(), d);
    EXPECT_EQ(g_TextureCache.m_Current3DTexture, d);

    // The list goes from b, c, d to c, d, b, and then to d, b, e when e pushes out c.
    dod_PrefetchTexture(b);  // used again: to the back
    dod_PrefetchTexture(e);  // c is now the least recently used
    EXPECT_FALSE(Resident(c));
    EXPECT_TRUE(Resident(b));
    EXPECT_TRUE(Resident(d));
    EXPECT_EQ(g_VideoTextureList.Front(), d);
    EXPECT_EQ(g_VideoTextureList.Back(), e);
    EXPECT_EQ(g_VideoTextureList.GetVideoMemory(), 3 * kChain);

    // Emptying the list also gives back the read locks and leaves the null texture current.
    g_VideoTextureList.FreeAllVideoTextures();
    EXPECT_EQ(g_VideoTextureList.Count(), 0);
    EXPECT_EQ(g_VideoTextureList.GetVideoMemory(), 0);
    EXPECT_EQ(g_TextureCache.m_Current3DTexture, GetNullTexture());
    for (auto* t : {a, b, c, d, e})
        EXPECT_EQ(t->m_LockCount, 0);
}

TEST_F(VideoBudgetTest, LastTexturePlacedMayGoOverAndTheCurrentOneIsUnboundFirst) {
    g_GlSettings.VideoMemorySize = 1;
    CHardwareTexture* a = Make(1);
    CHardwareTexture* b = Make(2);
    dod_PrefetchTexture(a);
    EXPECT_TRUE(Resident(a)) << "the budget is tested before the chain is added";
    EXPECT_EQ(g_VideoTextureList.GetVideoMemory(), kChain);
    // The 1364 bytes in use already exceed the budget of 1, so a has to leave although it is the
    // current 3D texture; b then goes into the empty list.
    dod_PrefetchTexture(b);
    EXPECT_FALSE(Resident(a));
    EXPECT_TRUE(Resident(b));
    EXPECT_EQ(g_TextureCache.m_Current3DTexture, b);
    EXPECT_EQ(g_VideoTextureList.Count(), 1);
}

TEST_F(VideoBudgetTest, NoVideoMemoryMarksTheTextureUnplaceableForGood) {
    // A budget of 0 has no room even while the list is empty, so the texture is marked instead of
    // placed.
    g_GlSettings.VideoMemorySize = 0;
    // Sets a known mode on the null texture, so that the check of the selected mode below can show
    // that it stood in.
    GetNullTexture()->SetBlendMode(0);
    CHardwareTexture* a = Hw(dod_CreateTexture(16, 16, 0x2000000, 1));
    dod_PrefetchTexture(a);
    EXPECT_TRUE(a->m_Flags & TEXF_UNPLACEABLE);
    EXPECT_FALSE(Resident(a));
    EXPECT_EQ(g_TextureCache.m_Current3DTexture, a) << "it becomes the current 3D texture all the same";
    EXPECT_EQ(g_VideoTextureList.GetSelectedBlendMode(), 0u) << "the null texture stands in";

    // There is now ample room, and binding nullptr makes a no longer current, so the prefetch
    // below is a fresh bind. The mark in m_Flags still keeps a out.
    g_GlSettings.VideoMemorySize = 16777216;
    g_VideoTextureList.BindTexture3D(nullptr);
    dod_PrefetchTexture(a);
    EXPECT_FALSE(Resident(a)) << "never tried again";
    EXPECT_EQ(g_VideoTextureList.Count(), 0);
}

TEST_F(VideoBudgetTest, OnlyHardwareTexturesAreBound) {
    CMemoryTexture* mem = dod_CreateMemoryTexture(16, 16, 0);
    CHardwareTexture* a = Make(1);
    dod_PrefetchTexture(a);
    dod_PrefetchTexture(mem);  // a memory texture's Prefetch does nothing
    EXPECT_EQ(g_TextureCache.m_Current3DTexture, a);
    // Bound directly, a memory texture is not accepted as the 3D texture, and the null texture
    // replaces a as the current one.
    g_VideoTextureList.BindTexture3D(mem);
    EXPECT_EQ(g_TextureCache.m_Current3DTexture, GetNullTexture());
    dod_PrefetchTexture(nullptr);
}

TEST_F(VideoBudgetTest, FreeingAResidentTextureReleasesItsEntry) {
    CHardwareTexture* a = Make(1);
    CHardwareTexture* b = Make(2);
    dod_PrefetchTexture(a);
    dod_PrefetchTexture(b);
    // Freeing the current texture must also unbind it, or m_Current3DTexture would point at a
    // destroyed object. Its chain of 1364 bytes is taken off the total.
    dod_FreeTexture(b);  // the current 3D texture
    EXPECT_EQ(g_TextureCache.m_Current3DTexture, GetNullTexture());
    EXPECT_EQ(g_VideoTextureList.Count(), 1);
    EXPECT_EQ(g_VideoTextureList.GetVideoMemory(), kChain);
    // This one is resident but not current, so only its list entry and its bytes have to go.
    dod_FreeTexture(a);
    EXPECT_EQ(g_VideoTextureList.Count(), 0);
    EXPECT_EQ(g_VideoTextureList.GetVideoMemory(), 0);
}

TEST_F(VideoBudgetTest, ResidentTexturesKeepTheirPixelsUnderTheCacheBudget) {
    // Three reloadable textures of 16 x 16 (1024 bytes each) and a cache budget for two.
    g_GlSettings.TextureCacheSize = 2048;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
        WriteFile(name, Bmp(16, 16, 0xFF336699));
    CMemoryTexture* a = dod_LoadTexture("a.bmp", 1, 0);
    CMemoryTexture* b = dod_LoadTexture("b.bmp", 2, 0);
    CMemoryTexture* c = dod_LoadTexture("c.bmp", 3, 0);
    CMemoryTexture* d = dod_LoadTexture("d.bmp", 4, 0);
    for (CMemoryTexture* t : {a, b, c, d})
        ASSERT_EQ(t->m_Pixels, nullptr) << "measured only until first used";

    dod_PrefetchTexture(Hw(a));  // resident: locked, decoded
    // The short lock decodes b and c, and the unlock leaves them open to being discarded, unlike
    // a.
    for (CMemoryTexture* t : {b, c}) {
        ASSERT_EQ(dod_LockTexture(Handle(t), nullptr, 1), 1);
        dod_UnlockTexture(Handle(t));
    }
    // Over budget at d's lock: the least recently used unlocked textures go, the resident
    // one stays although it is older.
    ASSERT_EQ(dod_LockTexture(Handle(d), nullptr, 1), 1);
    dod_UnlockTexture(Handle(d));
    // The budget is no hard limit: a, c and d together hold 3 * 1024 = 3072 bytes against 2048.
    EXPECT_NE(a->m_Pixels, nullptr);
    EXPECT_EQ(b->m_Pixels, nullptr);
    EXPECT_NE(c->m_Pixels, nullptr);
    EXPECT_NE(d->m_Pixels, nullptr);

    // A discarded texture reloads on its next lock and keeps its id.
    ASSERT_EQ(dod_LockTexture(Handle(b), nullptr, 1), 1);
    EXPECT_EQ(Pixel(b, 3, 3), 0xFF336699u);
    EXPECT_EQ(dod_GetTexture(2), b);
    // The reload allocates pixels anew, so the hardware description must be updated with them or
    // it would keep the address of the discarded ones.
    EXPECT_EQ(Hw(b)->m_HwPixels, b->m_Pixels);
    dod_UnlockTexture(Handle(b));
}

}  // namespace
