/*
 * Turns a texture pack in memory into an index of entries holding offsets and lengths, without
 * copying image data. The reader goes through the bytes once, front to back, and stops at the
 * first entry that does not fit. Flags are brought to one form on the way, so callers need not
 * look at the version for them.
 */
#include "pixmoor/device2d/texture/TexturePack.h"

#include "common/ByteIO.h"

namespace {
struct PackImageType {
    const char* extension;
    bool alpha;
};
// Indexed by the pack's image type, so the order is part of the file format.
constexpr PackImageType kImageTypes[kTexturePackImageTypes] = {
    {".bmp", false}, {".bmp", false}, {".tga", true}, {".jpg", false}, {".rgb", true},
};
constexpr uint32_t kAlphaFlags = 0x3;
}  // namespace

const char* TexturePackExtension(uint32_t imageType) {
    return imageType < kTexturePackImageTypes ? kImageTypes[imageType].extension : nullptr;
}

bool TexturePackTypeHasAlpha(uint32_t imageType) {
    return imageType < kTexturePackImageTypes && kImageTypes[imageType].alpha;
}

// Bits without a test here are dropped. Example: 0x12 has 0x2 and 0x10 set and gives 0x7 | 0x80 =
// 0x87.
uint32_t TranslateVersion0PackFlags(uint32_t packFlags) {
    uint32_t flags = 0;
    if (packFlags & 0x2)
        flags |= 0x7;
    if (packFlags & 0x100)
        flags |= 0x3;
    if (packFlags & 0x8)
        flags |= 0x8;
    if (packFlags & 0x10)
        flags |= 0x80;
    if (packFlags & 0x20)
        flags |= 0x100;
    if (packFlags & 0x40)
        flags |= 0x200;
    if (packFlags & 0x80)
        flags |= 0x400;
    return flags;
}

bool ReadTexturePackIndex(const uint8_t* bytes, uint32_t size, TexturePackIndex* index) {
    *index = TexturePackIndex{};
    // A null pointer is read as an empty pack and ends in NoHeader.
    ByteReader reader(bytes, bytes ? size : 0);
    const uint32_t header = reader.U32();
    if (!reader.Ok()) {
        index->error = TexturePackError::NoHeader;
        return false;
    }
    // A header of 0x01000003 means version 1 with 3 entries.
    index->version = header >> 24;
    index->entryCount = header & 0xFFFFFF;
    // Every entry takes at least its header, so a count the file cannot hold is cut off at
    // the first missing entry below; reserve only what can be there.
    const uint32_t room = (size - kTexturePackHeaderSize) / kTexturePackEntryHeaderSize;
    // For a 104-byte file room is (104 - 4) / 20 = 5, so a header claiming 1000 entries reserves
    // only 5.
    index->entries.reserve(index->entryCount < room ? index->entryCount : room);

    for (uint32_t i = 0; i < index->entryCount; ++i) {
        TexturePackEntry entry;
        entry.imageType = reader.U32();
        entry.dataLength = reader.U32();
        const uint32_t packFlags = reader.U32();
        // Read only to move on to the texture id.
        reader.U32();  // reserved
        const uint32_t id = reader.U32();
        if (!reader.Ok()) {
            index->error = TexturePackError::EntryCutOff;
            index->damagedEntry = i;
            return false;
        }
        entry.textureId = static_cast<int32_t>(id);
        // Taken before the skip, while the reader stands at the first data byte.
        entry.dataOffset = static_cast<uint32_t>(reader.Pos());
        if (!reader.Skip(entry.dataLength)) {
            index->error = TexturePackError::DataOutsideFile;
            index->damagedEntry = i;
            index->damagedEntryId = entry.textureId;
            return false;
        }
        entry.textureFlags = index->version == 0 ? TranslateVersion0PackFlags(packFlags) : packFlags;
        // An unknown image type counts as having no alpha; its entry is still kept.
        if (TexturePackTypeHasAlpha(entry.imageType))
            entry.textureFlags |= kAlphaFlags;
        index->entries.push_back(entry);
    }
    return true;
}
