/*
 * Checks the pack reader alone, on byte arrays in memory and without textures or files.
 * ReadTexturePackIndex walks a 4-byte header and then, for each entry, a 20-byte header followed
 * directly by its picture data, and fills an index with offsets, lengths, ids and translated
 * flags. On damage it returns false but keeps the entries before the damage and says where and why
 * it stopped.
 */
#include "PackBuilder.h"

#include "pixmoor/device2d/texture/TexturePack.h"

#include <gtest/gtest.h>

namespace {

// Filler for picture data. The reader indexes the data without decoding it, so any bytes will do
// for any image type.
std::vector<uint8_t> Bytes(size_t n, uint8_t v = 0xAB) { return std::vector<uint8_t>(n, v); }

TEST(TexturePackReader, WalksEntriesToTheirData) {
    auto pack = BuildTexturePack(1, {{0, 0x1, 7, Bytes(10)}, {3, 0x10, 2047, Bytes(3)}, {1, 0, 0, {}}});
    TexturePackIndex index;
    ASSERT_TRUE(ReadTexturePackIndex(pack.data(), static_cast<uint32_t>(pack.size()), &index));
    EXPECT_EQ(index.version, 1u);
    ASSERT_EQ(index.entries.size(), 3u);
    // The first data follows the pack header and one entry header: 4 + 20 = 24.
    EXPECT_EQ(index.entries[0].dataOffset, 24u);
    EXPECT_EQ(index.entries[0].dataLength, 10u);
    EXPECT_EQ(index.entries[0].textureId, 7);
    EXPECT_EQ(index.entries[1].dataOffset, 24u + 10 + 20);
    EXPECT_EQ(index.entries[1].textureFlags, 0x10u);
    EXPECT_EQ(index.entries[1].textureId, 2047);
    // The second data ends at 54 + 3 = 57 and the last header at 77, which is the size of the
    // pack. An offset equal to the size is valid as long as the length is 0.
    EXPECT_EQ(index.entries[2].dataOffset, pack.size());
    EXPECT_EQ(index.entries[2].dataLength, 0u);
}

TEST(TexturePackReader, FlagsByVersionAndImageType) {
    // In version 0 the pack's bits are translated: 0xF8 becomes 0x788, so 0xF0 moves up to 0x780.
    // From version 1 on they are kept. In both, types 2 and 4 add 0x3, which is how 0x10000
    // becomes 0x10003.
    struct Case {
        uint32_t version, type, packFlags, textureFlags;
    } cases[] = {
        {0, 0, 0x102, 0x7},                             // colour key plus alpha
        {0, 0, 0x100, 0x3},       {0, 3, 0xF8, 0x788},  // mipmaps and the four carried bits
        {0, 2, 0, 0x3},                                 // Targa always blends its alpha
        {0, 4, 0x2, 0x7},         {1, 2, 0, 0x3},
        {1, 0, 0x102, 0x102},  // later versions store texture flags as they are
        {2, 4, 0x10000, 0x10003},
    };
    for (const auto& c : cases) {
        auto pack = BuildTexturePack(c.version, {{c.type, c.packFlags, 1, Bytes(4)}});
        TexturePackIndex index;
        ASSERT_TRUE(ReadTexturePackIndex(pack.data(), static_cast<uint32_t>(pack.size()), &index));
        ASSERT_EQ(index.entries.size(), 1u);
        EXPECT_EQ(index.entries[0].textureFlags, c.textureFlags)
            << "version " << c.version << " type " << c.type << " flags " << std::hex << c.packFlags;
    }
}

TEST(TexturePackReader, ImageTypesAndTheirExtensions) {
    EXPECT_STREQ(TexturePackExtension(0), ".bmp");
    EXPECT_STREQ(TexturePackExtension(1), ".bmp");
    EXPECT_STREQ(TexturePackExtension(2), ".tga");
    EXPECT_STREQ(TexturePackExtension(3), ".jpg");
    EXPECT_STREQ(TexturePackExtension(4), ".rgb");
    EXPECT_EQ(TexturePackExtension(5), nullptr);
    // The largest unsigned value must be caught as out of range as well; taken as a signed number
    // it would be -1 and pass a check of the upper bound alone.
    EXPECT_EQ(TexturePackExtension(0xFFFFFFFF), nullptr);
    EXPECT_FALSE(TexturePackTypeHasAlpha(5));
}

TEST(TexturePackReader, DamagedPacksStopAtTheDamage) {
    struct Case {
        const char* what;
        std::vector<uint8_t> pack;
        TexturePackError error;
        uint32_t damagedEntry;
        // Holds the id of the damaged entry if its header could be read, as in the two cases with
        // bad data lengths, and -1 otherwise.
        int32_t damagedId;
        size_t entriesKept;
    };
    auto good = PackEntrySpec{0, 0, 1, Bytes(8)};
    // The entry holds 8 bytes but claims 9. As the second entry its data starts at 4 + 28 + 20 =
    // 52, so it would end at 61 in a file of 60 bytes.
    auto longData = PackEntrySpec{0, 0, 9, Bytes(8), 9};
    // Added to the data offset 24, this length wraps to 8 in 32 bits, which lies inside the file.
    // A check that adds the two without widening would accept it.
    auto hugeData = PackEntrySpec{2, 0, 12, Bytes(8), 0xFFFFFFF0};
    auto full = BuildTexturePack(1, {good, good});
    // A full entry takes 20 + 8 = 28 bytes, so the cut leaves 10 of the second header's 20 bytes.
    std::vector<uint8_t> cutHeader(full.begin(), full.begin() + 4 + 28 + 10);  // second entry's header cut
    Case cases[] = {
        {"empty file", {}, TexturePackError::NoHeader, 0, -1, 0},
        {"three bytes", {1, 0, 0}, TexturePackError::NoHeader, 0, -1, 0},
        {"count beyond the entries", BuildTexturePack(1, {good}, 2), TexturePackError::EntryCutOff, 1, -1, 1},
        {"huge count", BuildTexturePack(0, {good}, 0xFFFFFF), TexturePackError::EntryCutOff, 1, -1, 1},
        {"entry header cut off", cutHeader, TexturePackError::EntryCutOff, 1, -1, 1},
        {"data one byte too long", BuildTexturePack(1, {good, longData}), TexturePackError::DataOutsideFile,
         1, 9, 1},
        {"length wraps the offset", BuildTexturePack(1, {hugeData, good}), TexturePackError::DataOutsideFile,
         0, 12, 0},
    };
    for (const auto& c : cases) {
        TexturePackIndex index;
        EXPECT_FALSE(ReadTexturePackIndex(c.pack.data(), static_cast<uint32_t>(c.pack.size()), &index))
            << c.what;
        EXPECT_EQ(index.error, c.error) << c.what;
        EXPECT_EQ(index.damagedEntry, c.damagedEntry) << c.what;
        EXPECT_EQ(index.damagedEntryId, c.damagedId) << c.what;
        EXPECT_EQ(index.entries.size(), c.entriesKept) << c.what;
    }
}

TEST(TexturePackReader, EmptyPackAndTrailingBytes) {
    auto empty = BuildTexturePack(1, {});
    TexturePackIndex index;
    // A header with a count of 0 is a valid pack, unlike an empty file.
    EXPECT_TRUE(ReadTexturePackIndex(empty.data(), static_cast<uint32_t>(empty.size()), &index));
    EXPECT_EQ(index.entryCount, 0u);

    auto pack = BuildTexturePack(1, {{0, 0, 3, Bytes(5)}});
    pack.push_back(0x55);  // bytes after the last entry belong to no entry
    EXPECT_TRUE(ReadTexturePackIndex(pack.data(), static_cast<uint32_t>(pack.size()), &index));
    EXPECT_EQ(index.entries.size(), 1u);
}

}  // namespace
