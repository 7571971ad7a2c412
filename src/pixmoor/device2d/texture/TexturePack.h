#pragma once
// The texture pack file: many image files with their texture ids and flags in one file.
//
//   u32 header: bits 24-31 the version, bits 0-23 the entry count
//   per entry, one after another:
//     u32 image type (0 and 1 ".bmp", 2 ".tga", 3 ".jpg", 4 ".rgb")
//     u32 data length L
//     u32 flags (texture flags; version 0 has its own flag bits, translated on reading)
//     u32 reserved
//     u32 texture id
//     L bytes of the image file
//
// The reader walks the entries of a pack held in memory and checks every length against the
// file, so that no entry reaches outside it.
#include <cstdint>
#include <vector>

constexpr uint32_t kTexturePackHeaderSize = 4;
constexpr uint32_t kTexturePackEntryHeaderSize = 20;
constexpr uint32_t kTexturePackImageTypes = 5;

// The file extension of an image type (it tells the image layer the format); null for a
// type without one.
const char* TexturePackExtension(uint32_t imageType);
// Targa and SGI pictures carry alpha: their textures always blend it.
bool TexturePackTypeHasAlpha(uint32_t imageType);
// Version-0 entry flags as texture flags.
uint32_t TranslateVersion0PackFlags(uint32_t packFlags);

struct TexturePackEntry {
    uint32_t imageType = 0;
    uint32_t dataOffset = 0;  // where the image file's bytes start in the pack
    uint32_t dataLength = 0;
    uint32_t textureFlags = 0;  // translated for version 0, alpha added for Targa and SGI
    int32_t textureId = -1;
};

enum class TexturePackError {
    None,
    NoHeader,         // shorter than the 4-byte header
    EntryCutOff,      // an entry's 20-byte header reaches past the end
    DataOutsideFile,  // an entry's data reaches past the end
};

struct TexturePackIndex {
    uint32_t version = 0;
    uint32_t entryCount = 0;                // as the header says
    std::vector<TexturePackEntry> entries;  // the entries read, up to a damaged one
    TexturePackError error = TexturePackError::None;
    uint32_t damagedEntry = 0;    // index of the entry the error was found at
    int32_t damagedEntryId = -1;  // its texture id when its header was readable
};

// Walks the pack; true when every entry lies inside it. On a damaged pack the entries before
// the damage are kept in the index and the error tells what was wrong.
bool ReadTexturePackIndex(const uint8_t* bytes, uint32_t size, TexturePackIndex* index);
