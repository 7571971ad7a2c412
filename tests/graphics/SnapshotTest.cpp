/*
 * Saves a memory texture's pixels into a byte block, reads them back and compares, and checks how
 * half-bytes are split and joined. The snapshot test runs against the real graphics library in the
 * game folder, because textures are made, locked and freed through its dod_ calls. Fill writes a
 * known pattern under a lock, the snapshot functions carry it over, and Pixels reads it out again
 * for comparison.
 */
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/GraphicsBinding.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

intptr_t Handle(CMemoryTexture* t) { return reinterpret_cast<intptr_t>(t); }

// The texture's pixels row by row, as bytes.
std::vector<uint8_t> Pixels(CMemoryTexture* texture, int bytesPerPixel) {
    TextureLockRecord rec{};
    std::vector<uint8_t> out;
    // A texture that cannot be locked yields an empty vector.
    if (!dod_LockTexture(Handle(texture), &rec, 1))
        return out;
    for (int32_t y = 0; y < rec.height; ++y) {
        // Rows start pitch bytes apart, but only width * bytesPerPixel bytes of each are copied,
        // so row padding never enters a comparison.
        const uint8_t* row = static_cast<const uint8_t*>(rec.pixels) + size_t(y) * size_t(rec.pitch);
        out.insert(out.end(), row, row + size_t(rec.width) * size_t(bytesPerPixel));
    }
    dod_UnlockTexture(Handle(texture));
    return out;
}

void Fill(CMemoryTexture* texture, int bytesPerPixel, uint8_t seed) {
    TextureLockRecord rec{};
    // A fatal assertion needs a function returning void and leaves only Fill, not the test that
    // called it.
    ASSERT_TRUE(dod_LockTexture(Handle(texture), &rec, 2));
    // The pattern differs by row and column and wraps at 256: with seed 7, byte 2 of row 1 is 7 +
    // 31 + 2 = 40.
    for (int32_t y = 0; y < rec.height; ++y)
        for (int32_t x = 0; x < rec.width * bytesPerPixel; ++x)
            static_cast<uint8_t*>(rec.pixels)[size_t(y) * size_t(rec.pitch) + size_t(x)] =
                uint8_t(seed + y * 31 + x);
    dod_UnlockTexture(Handle(texture));
}

class SnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_GraphicsConfig = GraphicsConfig{};
        g_GraphicsConfig.dllName = KV_GAME_DIR "/libpixmoor.so";
        ASSERT_TRUE(StartGraphics(g_GraphicsConfig));
    }
    void TearDown() override {
        // The frees go through the loaded library, so they must come before StopGraphics.
        for (CMemoryTexture* t : textures)
            dod_FreeMemoryTexture(t);
        StopGraphics();
    }
    CMemoryTexture* Make(int32_t w, int32_t h, uint32_t flags) {
        CMemoryTexture* t = dod_CreateMemoryTexture(w, h, flags);
        if (t)
            textures.push_back(t);
        return t;
    }
    std::vector<CMemoryTexture*> textures;
};

TEST_F(SnapshotTest, A32BitTextureRoundTripsAndOnlyAnEqualTextureTakesItBack) {
    CMemoryTexture* source = Make(5, 3, 3);
    ASSERT_NE(source, nullptr);
    Fill(source, 4, 7);
    // The header plus 15 pixels of 4 bytes, 60 bytes of pixels. One byte less makes the save
    // answer -1; the exact size is returned on success.
    std::vector<uint8_t> block(kSnapshotHeaderBytes + 5 * 3 * 4);
    EXPECT_EQ(SaveTextureSnapshot(source, block.data(), uint32_t(block.size() - 1)), -1)
        << "a buffer too small";
    ASSERT_EQ(SaveTextureSnapshot(source, block.data(), uint32_t(block.size())), int32_t(block.size()));
    const uint32_t size = uint32_t(block.size());

    CMemoryTexture* copy = CreateTextureFromSnapshot(block.data(), size);
    ASSERT_NE(copy, nullptr);
    // This texture was not made by Make, so it is handed to the fixture to be freed.
    textures.push_back(copy);
    EXPECT_EQ(Pixels(copy, 4), Pixels(source, 4));

    CMemoryTexture* equal = Make(5, 3, 3);
    // Another seed than the source's 7, so equal pixels afterwards prove that the load replaced
    // them.
    Fill(equal, 4, 99);
    EXPECT_TRUE(LoadTextureSnapshot(equal, block.data(), size));
    EXPECT_EQ(Pixels(equal, 4), Pixels(source, 4));

    // Another size, another format, a cut block: refused, the texture unchanged.
    struct Refused {
        const char* what;
        CMemoryTexture* texture;
        int bytesPerPixel;
        uint32_t size;
    };
    const Refused refused[] = {
        {"wider", Make(6, 3, 3), 4, size},
        {"taller", Make(5, 4, 3), 4, size},
        {"8-bit", Make(5, 3, 0x20), 1, size},
        {"cut block", Make(5, 3, 3), 4, size - 1},
        {"header only", Make(5, 3, 3), 4, kSnapshotHeaderBytes},
    };
    for (const Refused& r : refused) {
        ASSERT_NE(r.texture, nullptr) << r.what;
        // Seed 200 differs from the block's seed 7, so even a partly done load would show in the
        // comparison.
        Fill(r.texture, r.bytesPerPixel, 200);
        const std::vector<uint8_t> before = Pixels(r.texture, r.bytesPerPixel);
        EXPECT_FALSE(LoadTextureSnapshot(r.texture, block.data(), r.size)) << r.what;
        EXPECT_EQ(Pixels(r.texture, r.bytesPerPixel), before) << r.what;
    }
    EXPECT_EQ(CreateTextureFromSnapshot(block.data(), size - 1), nullptr);
}

TEST(NibbleTest, SplitAndJoin) {
    EXPECT_EQ(GetHighNibble(0xA7), 0x0A);
    EXPECT_EQ(GetLowNibble(0xA7), 0x07);
    EXPECT_EQ(JoinNibbles(0x0A, 0x07), 0xA7);
    EXPECT_EQ(JoinNibbles(0x1A, 0xF7), 0xA7) << "only the low four bits of each half count";
}

}  // namespace
