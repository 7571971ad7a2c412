// The 2D drawing exports on memory textures and on the null texture.
#include "ScreenFixture.h"

namespace {

// Each source pixel carries its own coordinates in its colour, so one comparison tells which
// source pixel reached a place. The tests draw through the exports onto a texture from Target()
// and read its memory back; a pixel expected to be 0 is one that no drawing may have touched.
class DrawExportTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Start();
        // A 16 x 16 source with a different colour in every pixel.
        m_source = dod_CreateMemoryTexture(16, 16, 0);
        TextureLockRecord rec{};
        dod_LockTexture(Handle(m_source), &rec, LOCK_WRITE);
        // Red holds x * 16 and green y * 16, so pixel (2, 3) is 0xFF203040. Alpha is always 0xFF,
        // which keeps every source pixel different from an untouched 0.
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                Row(rec, y)[x] = 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x40;
        dod_UnlockTexture(Handle(m_source));
    }

    static intptr_t Handle(const CMemoryTexture* t) { return reinterpret_cast<intptr_t>(t); }
    static uint32_t* Row(const TextureLockRecord& rec, int32_t y) {
        // The pitch counts bytes, so it is applied to a byte pointer before the cast to 32-bit
        // pixels.
        return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rec.pixels) + y * rec.pitch);
    }
    static std::vector<uint32_t> Pixels(const CMemoryTexture* t) {
        std::vector<uint32_t> all;
        for (int32_t y = 0; y < t->m_Height; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(t->m_Pixels) + y * t->m_Pitch);
            // Only m_Width pixels of a row are taken, so padding bytes in the pitch never enter a
            // comparison.
            all.insert(all.end(), row, row + t->m_Width);
        }
        return all;
    }
    static uint32_t At(const CMemoryTexture* t, int32_t x, int32_t y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(t->m_Pixels) +
                                                 y * t->m_Pitch)[x];
    }
    // Makes a new 32 x 32 destination and points the global drawing state at it. A second call
    // leaves the first texture as it was drawn, so two results can be compared afterwards.
    CMemoryTexture* Target() {
        CMemoryTexture* t = dod_CreateMemoryTexture(32, 32, 0);
        dod_SetRenderDest(Handle(t));
        dod_SetRenderSource(Handle(m_source));
        dod_SetConstantColor(0xFFFFFFFF);
        return t;
    }

    CMemoryTexture* m_source = nullptr;
};

TEST_F(DrawExportTest, DrawAndStretchAtEqualSizesDrawTheSamePixels) {
    CMemoryTexture* a = Target();
    EXPECT_EQ(dod_DrawBitmapRect(2, 3, 5, 6, 10, 9), 1);
    CMemoryTexture* b = Target();
    EXPECT_EQ(dod_StretchBitmapRect(2, 3, 5, 6, 10, 9, 10, 9), 1);
    EXPECT_EQ(Pixels(a), Pixels(b));
    EXPECT_EQ(At(a, 5, 6), At(m_source, 2, 3));
    // The last pixel of the 10 x 9 copy: 5 + 9 = 14 and 6 + 8 = 14 take source 2 + 9 = 11 and 3 +
    // 8 = 11. Column 15 is the first one outside.
    EXPECT_EQ(At(a, 14, 14), At(m_source, 11, 11));
    EXPECT_EQ(At(a, 15, 6), 0u);
}

TEST_F(DrawExportTest, CopiesAndTheBackdrop) {
    CMemoryTexture* t = Target();
    EXPECT_EQ(dod_Blt(0, 0, 20, 20, 16, 16, 0), 0);
    EXPECT_EQ(At(t, 20, 20), At(m_source, 0, 0));
    EXPECT_EQ(At(t, 31, 31), At(m_source, 11, 11)) << "cut at the destination's edge";
    dod_DrawBackdrop(0);
    EXPECT_EQ(At(t, 15, 15), At(m_source, 15, 15));
    // (16, 16) lies past the 16 x 16 backdrop and before the copy that began at (20, 20), so
    // neither touched it.
    EXPECT_EQ(At(t, 16, 16), 0u);
    CClipRegion* clipper = dod_CreateClipper();
    dod_SetActiveClipper(clipper);
    dod_AddClipRect_4i(0, 0, 4, 4);
    CMemoryTexture* u = Target();
    EXPECT_EQ(dod_Blt_RC(0), 0);
    EXPECT_EQ(At(u, 3, 3), At(m_source, 3, 3));
    EXPECT_EQ(At(u, 4, 4), 0u) << "only the clipper's rectangles";
    dod_SetActiveClipper(nullptr);
    dod_FreeClipper(clipper);
}

TEST_F(DrawExportTest, LineEndsAreRoundedToTheNearestPixel) {
    CMemoryTexture* t = Target();
    dod_SetConstantColor(0xFFFF0000);
    // 10.4 rounds to 10 and 10.6 to 11, and both end pixels are drawn.
    dod_DrawLine(10.4f, 5.0f, 10.6f, 5.0f);
    EXPECT_EQ(At(t, 9, 5), 0u);
    EXPECT_EQ(At(t, 10, 5), 0xFFFF0000u);
    EXPECT_EQ(At(t, 11, 5), 0xFFFF0000u);
    EXPECT_EQ(At(t, 12, 5), 0u);
}

TEST_F(DrawExportTest, TheAlphaMaskExportAnswersOneAndTheShadedRectDrawsNothing) {
    CMemoryTexture* t = Target();
    const std::vector<uint32_t> before = Pixels(t);
    dod_DrawShadedRect();
    EXPECT_EQ(Pixels(t), before);
    // A 32-bit source cannot go through an alpha map: nothing is drawn, the answer is 1.
    EXPECT_EQ(dod_DrawBitmapRectWithAlphaMask(Handle(m_source), 0, 0, 0, 0, 8, 8), 1);
    EXPECT_EQ(Pixels(t), before);
    dod_SetRenderDest(0);
    EXPECT_EQ(dod_DrawBitmapRectWithAlphaMask(Handle(m_source), 0, 0, 0, 0, 8, 8), 1);
}

TEST_F(DrawExportTest, TheNullTextureAsDestinationChangesNothing) {
    CMemoryTexture* t = Target();
    const std::vector<uint32_t> before = Pixels(t);
    // The former destination is still reachable through t, so drawing that kept going there would
    // show up in the comparison below.
    dod_SetRenderDest(0);
    EXPECT_EQ(dod_GetRenderDest(), 0);
    dod_SetConstantColor(0xFFFFFFFF);
    dod_DrawBitmapRect(0, 0, 0, 0, 16, 16);
    dod_StretchBitmapRect(0, 0, 0, 0, 16, 16, 32, 32);
    dod_Blt(0, 0, 0, 0, 16, 16, 0);
    dod_Blt_RC(0);
    dod_DrawBackdrop(0);
    dod_DrawLine(0, 0, 31, 31);
    dod_FillSolidRect(0, 0, 32, 32);
    EXPECT_EQ(Pixels(t), before);
    EXPECT_EQ(Pixels(m_source).size(), 256u);
}

}  // namespace
