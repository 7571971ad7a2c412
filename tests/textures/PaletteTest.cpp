/*
 * Checks that palettes with equal entries share one counted record, first on a local CPaletteList
 * and then through textures, which use the global g_PaletteList. Adding finds or makes a record
 * and raises its count; releasing lowers it, and the record goes at zero. Deleting a texture gives
 * its reference back, which returns the global count to its start.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ImageFixtures.h"
#include "pixmoor/device2d/core/SharedPalette.h"
#include "pixmoor/device2d/texture/MemoryTexture.h"
#include "platform/Image.h"

namespace {
// Builds 256 opaque entries counting up from base: Ramp(0x100) runs from 0xFF000100 to 0xFF0001FF
// and has no entry in common with Ramp(0x200).
std::vector<uint32_t> Ramp(uint32_t base) {
    std::vector<uint32_t> p(256);
    for (uint32_t i = 0; i < 256; ++i)
        p[i] = 0xFF000000u | (base + i);
    return p;
}

// An 8-bit texture holding the small paletted fixture, set from memory.
CMemoryTexture* PalettedTexture(uint32_t flags) {
    const fixtures::Paletted p = fixtures::SmallPaletted();
    std::vector<uint32_t> palette(256, 0xFF000000u);
    std::copy(p.palette.begin(), p.palette.end(), palette.begin());
    // Two rows of three indices, 0 1 2 and 3 2 1; the fourth byte of each row is padding for the
    // pitch of 4.
    std::vector<uint8_t> idx = {0, 1, 2, 0, 3, 2, 1, 0};
    kvplat::VexImage img;
    kvplat::VexInit(&img);
    img.src = {idx.data(), palette.data(), 3, 2, 1, kvplat::kPixFmtPal8, 4};
    auto* t = new CMemoryTexture;
    EXPECT_EQ(t->SetImageStatic(&img, flags), 1);
    return t;
}
}  // namespace

TEST(SharedPalettes, EqualEntriesShareOneRecord) {
    CPaletteList list;
    const std::vector<uint32_t> a = Ramp(0x100), b = Ramp(0x200);
    SharedPalette* p1 = list.AddPalette(a.data());
    SharedPalette* p2 = list.AddPalette(b.data());
    SharedPalette* p3 = list.AddPalette(Ramp(0x100).data());
    EXPECT_EQ(p1, p3);
    EXPECT_NE(p1, p2);
    EXPECT_EQ(p1->refCount, 2u);
    EXPECT_EQ(p1->directDrawPalette, nullptr);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(p1->entries[5], a[5]);

    list.ReleasePalette(p1);
    EXPECT_TRUE(list.Contains(p1)) << "one registration is left";
    EXPECT_EQ(p1->refCount, 1u);
    list.ReleasePalette(p1);
    EXPECT_FALSE(list.Contains(p1));
    EXPECT_EQ(list.Count(), 1u);

    // Pointers the list does not hold change nothing.
    SharedPalette stranger{};
    // This count would fall to 0 if the list released a record without looking it up first.
    stranger.refCount = 1;
    list.ReleasePalette(&stranger);
    list.ReleasePalette(nullptr);
    EXPECT_EQ(stranger.refCount, 1u);
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(p2->refCount, 1u);
    // A palette differing in its last entry only is a new record.
    std::vector<uint32_t> c = b;
    // The last entry goes from 0xFF0002FF to 0xFF0002FE, so a comparison that stopped early would
    // take it for p2.
    c[255] ^= 1;
    SharedPalette* p4 = list.AddPalette(c.data());
    EXPECT_NE(p4, p2);
    EXPECT_EQ(list.AddPalette(nullptr), nullptr);
}

TEST(SharedPalettes, TexturesOfOneImageShareItsPalette) {
    const size_t before = g_PaletteList.Count();
    CMemoryTexture* a = PalettedTexture(0);
    CMemoryTexture* b = PalettedTexture(0);
    ASSERT_NE(a->m_Palette, nullptr);
    EXPECT_EQ(a->m_Palette, b->m_Palette);
    EXPECT_EQ(a->m_Palette->refCount, 2u);
    EXPECT_EQ(g_PaletteList.Count(), before + 1);
    SharedPalette* shared = a->m_Palette;
    delete a;
    EXPECT_TRUE(g_PaletteList.Contains(shared));
    EXPECT_EQ(shared->refCount, 1u);
    delete b;
    EXPECT_FALSE(g_PaletteList.Contains(shared));
    EXPECT_EQ(g_PaletteList.Count(), before);
}

TEST(SharedPalettes, ColourKeyedImageRegistersItsKeyedEntries) {
    const uint32_t oldKey = g_GlobalColorKey;
    g_GlobalColorKey = 0x778899;  // entry 2 of the fixture
    CMemoryTexture* plain = PalettedTexture(0);
    CMemoryTexture* keyed = PalettedTexture(TEXF_COLORKEY);
    // The entries are keyed before they are registered, which gives the keyed texture its own
    // record. Keying a shared record in place would also clear the alpha in plain.
    EXPECT_NE(plain->m_Palette, keyed->m_Palette);
    EXPECT_EQ(plain->m_Palette->entries[2], 0xFF778899u);
    EXPECT_EQ(keyed->m_Palette->entries[2], 0x00778899u) << "the key entry lost its alpha";
    EXPECT_EQ(keyed->m_Palette->entries[1], 0xFF445566u);
    delete plain;
    delete keyed;
    g_GlobalColorKey = oldKey;
}
