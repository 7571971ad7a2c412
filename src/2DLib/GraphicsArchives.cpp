/*
 * Switches the graphics library between archives around its loaders, and copies texture pixels
 * into memory blocks and back. Two globals carry the archive state: g_GameArchiveContainer, filled
 * by mounting or SetArchive, and g_PreviousArchive, which the library gets back on detaching or
 * unmounting. The loaders change the library's archive for one call and then restore the one they
 * found, so they work in either state. SaveTextureSnapshot makes the blocks that
 * CreateTextureFromSnapshot and LoadTextureSnapshot read through one shared header check and one
 * pixel writer.
 */
#include "2DLib/GraphicsArchives.h"

#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"
#include "common/ByteIO.h"
#include "files/ArchiveFile.h"
#include "platform/Archive.h"
#include "platform/DiskPath.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The archive the library had before the container was given to it.
void* g_PreviousArchive = nullptr;

bool LibraryStarted() { return g_GraphicsConfig.started; }

// The pattern with the number in place of its "%d" (the pattern is never used as a format).
std::string NumberedName(const std::string& pattern, int number) {
    std::string name = pattern;
    const size_t at = name.find("%d");
    if (at != std::string::npos)
        name.replace(at, 2, std::to_string(number));
    return name;
}

// Makes the container the library's and the game's archive.
void* Attach(kvplat::ArcContainer* container) {
    g_GameArchiveContainer = container;
    // dod_SetArchive returns the archive it replaces, which is kept for UnmountArchives. The mount
    // functions unmount first, so a container about to be released is not recorded here.
    g_PreviousArchive = dod_SetArchive(container);
    return g_PreviousArchive;
}

// Runs a load with archive 0 (disk only) and, when it gives 0, with the container; the
// library's archive is put back afterwards.
template <class Load> auto DiskFirst(Load&& load) {
    void* previous = dod_SetArchive(nullptr);
    auto result = load();
    // A zero or null result counts as not found; without a container there is no second try and
    // that result goes back to the caller.
    if (!result && g_GameArchiveContainer) {
        dod_SetArchive(g_GameArchiveContainer);
        result = load();
    }
    dod_SetArchive(previous);
    return result;
}

template <class Load> auto WithContainer(Load&& load) {
    void* previous = dod_SetArchive(g_GameArchiveContainer);
    auto result = load();
    dod_SetArchive(previous);
    return result;
}

struct SnapshotHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t pixelBytes = 0;
    uint32_t hasPalette = 0;
};

// The header of a whole, consistent snapshot block; false for anything else.
bool ReadSnapshotHeader(const uint8_t* buffer, uint32_t size, SnapshotHeader* header) {
    if (!buffer)
        return false;
    ByteReader in(buffer, size);
    header->width = in.U32();
    header->height = in.U32();
    header->bitsPerPixel = in.U32();
    header->pixelBytes = in.U32();
    header->hasPalette = in.U32();
    if (!in.Ok() || header->width == 0 || header->height == 0 || header->width > 0x8000 ||
        header->height > 0x8000)
        return false;
    if (!(header->bitsPerPixel == 8 && header->hasPalette == 1) &&
        !(header->bitsPerPixel == 32 && header->hasPalette == 0))
        return false;
    // The product is taken in 64 bits because 32768 by 32768 at 4 bytes is 4294967296, one more
    // than a uint32_t holds. A 64 by 32 snapshot with a palette has 2048 pixel bytes and needs 20
    // + 1024 + 2048 = 3092 bytes; a larger buffer passes too.
    const uint64_t pixels = uint64_t(header->width) * header->height * (header->bitsPerPixel / 8);
    const uint64_t total = kSnapshotHeaderBytes + (header->hasPalette ? kSnapshotPaletteBytes : 0) + pixels;
    return header->pixelBytes == pixels && total <= size;
}

intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

// Copies the snapshot's palette and pixels into a texture locked for writing; the caller has
// checked that sizes and formats agree.
bool WriteSnapshotPixels(CMemoryTexture* texture, const uint8_t* buffer, const SnapshotHeader& header) {
    TextureLockRecord record{};
    if (!dod_LockTexture(Handle(texture), &record, 2))
        return false;
    const size_t rowBytes = size_t(header.width) * (header.bitsPerPixel / 8);
    // The rows are addressed upward from record.pixels, so a negative pitch or one shorter than a
    // row is refused; this way out has to unlock the texture as well.
    if (!record.pixels || record.pitch < 0 || size_t(record.pitch) < rowBytes) {
        dod_UnlockTexture(Handle(texture));
        return false;
    }
    const uint8_t* source = buffer + kSnapshotHeaderBytes;
    uint32_t palette[256];
    if (header.hasPalette) {
        // Copied into an array of its own because the snapshot buffer need not be aligned for
        // uint32_t; it is handed to the library only after the unlock.
        std::memcpy(palette, source, kSnapshotPaletteBytes);
        source += kSnapshotPaletteBytes;
    }
    // Copied row by row because the pitch may exceed the row: 100 pixels of 8 bits with a pitch of
    // 128 leave 28 bytes per line untouched.
    for (uint32_t y = 0; y < header.height; ++y)
        std::memcpy(static_cast<uint8_t*>(record.pixels) + size_t(y) * size_t(record.pitch),
                    source + y * rowBytes, rowBytes);
    dod_UnlockTexture(Handle(texture));
    if (header.hasPalette)
        dod_ChangePalette(texture, palette);
    return true;
}

}  // namespace

void* MountArchives(const char* pattern) {
    if (!LibraryStarted() || !pattern)
        return nullptr;
    // An earlier mount is undone first, which takes the old container away from the library, so
    // the new mount does not record it as the previous archive.
    if (g_GameArchiveContainer)
        UnmountArchives();
    kvplat::ArcContainer* container = kvplat::ArcCreateContainerEx("dod2d", 0);
    int mounted = 0;
    // The counter is both the next number and the number of archives mounted: with 0 and 1 present
    // and 2 missing it ends at 2, and a file numbered 3 is not tried.
    while (container && kvplat::ArcAppendArchive(container, NumberedName(pattern, mounted).c_str()))
        ++mounted;
    if (mounted == 0) {
        if (container)
            kvplat::ArcReleaseContainer(container);
        return dod_SetArchive(nullptr);
    }
    return Attach(container);
}

void UnmountArchives() {
    kvplat::ArcContainer* container = g_GameArchiveContainer;
    if (!container)
        return;
    // The library is given its other archive before the container is released; in the reverse
    // order it would still hold a released container.
    if (LibraryStarted())
        dod_SetArchive(g_PreviousArchive);
    g_GameArchiveContainer = nullptr;
    g_PreviousArchive = nullptr;
    kvplat::ArcReleaseContainer(container);
}

kvplat::ArcContainer* GetArchiveContainer() { return g_GameArchiveContainer; }

void* MountArchiveFile(const char* path) {
    if (!LibraryStarted() || !path)
        return nullptr;
    if (g_GameArchiveContainer)
        UnmountArchives();
    std::error_code error;
    kvplat::ArcContainer* container = nullptr;
    if (std::filesystem::is_regular_file(kvplat::ResolveDiskPath(path), error)) {
        container = kvplat::ArcCreateContainerEx("dod2d", 0);
        if (container && !kvplat::ArcAppendArchive(container, path)) {
            kvplat::ArcReleaseContainer(container);
            container = nullptr;
        }
    }
    if (!container)
        return dod_SetArchive(nullptr);
    return Attach(container);
}

// Replaces the recorded container without releasing it and without changing g_PreviousArchive; a
// later UnmountArchives releases the container given here. Before the library has started the
// container is only recorded, and ReattachArchive can pass it on later.
void SetArchive(kvplat::ArcContainer* archive) {
    g_GameArchiveContainer = archive;
    if (LibraryStarted())
        dod_SetArchive(archive);
}

void DetachArchive() {
    if (LibraryStarted())
        dod_SetArchive(g_PreviousArchive);
}

void ReattachArchive() {
    if (LibraryStarted())
        dod_SetArchive(g_GameArchiveContainer);
}

CMemoryTexture* LoadMemoryTextureFromArchive(const char* file, uint32_t flags) {
    return WithContainer([&] { return dod_LoadMemoryTexture(file, flags); });
}

CMemoryTexture* LoadTextureFromArchive(const char* file, int32_t id, uint32_t flags) {
    return WithContainer([&] { return dod_LoadTexture(file, id, flags); });
}

CMemoryTexture* ReLoadMemoryTextureDiskFirst(CMemoryTexture* texture, const char* file) {
    return DiskFirst([&] { return dod_ReLoadMemoryTexture(texture, file); });
}

int32_t ReLoadTextureDiskFirst() {
    return DiskFirst([] { return dod_ReLoadTexture(); });
}

int32_t LoadTextureImageDiskFirst(const char* packName) {
    return DiskFirst([&] { return dod_LoadTextureImage(packName); });
}

WorldObject* LoadObjectDiskFirst(const char* file, uint32_t userValue, double maxDistance) {
    return DiskFirst([&] { return dod_LoadObject(file, userValue, maxDistance); });
}

ZObject* LoadZObjectDiskFirst(const char* file, uint32_t userValue, double maxDistance) {
    return DiskFirst([&] { return dod_LoadZObject(file, userValue, maxDistance); });
}

// LoadTextureImageDiskFirst can have loaded the pack with or without the container, so the release
// runs under both settings.
void FreeTextureImageEverywhere(const char* packName) {
    void* previous = dod_SetArchive(nullptr);
    dod_FreeTextureImage(packName);
    dod_SetArchive(g_GameArchiveContainer);
    dod_FreeTextureImage(packName);
    dod_SetArchive(previous);
}

int32_t SaveTextureSnapshot(CMemoryTexture* texture, uint8_t* buffer, uint32_t size) {
    TextureLockRecord record{};
    if (!texture || !buffer || !dod_LockTexture(Handle(texture), &record, 1))
        return -1;
    const bool palettized = record.palette != nullptr;
    const uint32_t bytesPerPixel = palettized ? 1 : 4;
    const size_t rowBytes = size_t(record.width) * bytesPerPixel;
    const uint64_t pixelBytes = uint64_t(rowBytes) * uint64_t(record.height);
    const uint64_t total = kSnapshotHeaderBytes + (palettized ? kSnapshotPaletteBytes : 0) + pixelBytes;
    // The sizes come from the lock, so the check can only be made while it is held; it precedes
    // any write, and a failure leaves the buffer unchanged. A 64 by 32 texture without a palette
    // has rows of 256 bytes and needs 20 + 8192 = 8212 bytes.
    if (record.width <= 0 || record.height <= 0 || total > size || !record.pixels) {
        dod_UnlockTexture(Handle(texture));
        return -1;
    }
    std::vector<uint8_t> block;
    block.reserve(size_t(total));
    ByteWriter out(block);
    out.U32(uint32_t(record.width));
    out.U32(uint32_t(record.height));
    out.U32(bytesPerPixel * 8);
    out.U32(uint32_t(pixelBytes));
    out.U32(palettized ? 1 : 0);
    if (palettized)
        for (int i = 0; i < 256; ++i)
            out.U32(record.palette[i]);
    for (int32_t y = 0; y < record.height; ++y)
        out.Bytes(static_cast<const uint8_t*>(record.pixels) + size_t(y) * size_t(record.pitch), rowBytes);
    dod_UnlockTexture(Handle(texture));
    std::memcpy(buffer, block.data(), block.size());
    return int32_t(block.size());
}

CMemoryTexture* CreateTextureFromSnapshot(const uint8_t* buffer, uint32_t size) {
    SnapshotHeader header;
    if (!ReadSnapshotHeader(buffer, size, &header))
        return nullptr;
    CMemoryTexture* texture =
        dod_CreateMemoryTexture(int32_t(header.width), int32_t(header.height), header.hasPalette ? 32 : 3);
    if (!texture)
        return nullptr;
    // The new texture still belongs to this function, so a failed write has to free it before null
    // is returned.
    if (!WriteSnapshotPixels(texture, buffer, header)) {
        dod_FreeMemoryTexture(texture);
        return nullptr;
    }
    return texture;
}

bool LoadTextureSnapshot(CMemoryTexture* texture, const uint8_t* buffer, uint32_t size) {
    SnapshotHeader header;
    if (!texture || !ReadSnapshotHeader(buffer, size, &header))
        return false;
    TextureLockRecord record{};
    // This lock only learns the size and whether there is a palette, and it is released before
    // WriteSnapshotPixels takes its own. Comparing before any write is what keeps a texture that
    // does not match unchanged.
    if (!dod_LockTexture(Handle(texture), &record, 1))
        return false;
    const bool palettized = record.palette != nullptr;
    dod_UnlockTexture(Handle(texture));
    if (uint32_t(record.width) != header.width || uint32_t(record.height) != header.height ||
        palettized != (header.hasPalette != 0))
        return false;
    return WriteSnapshotPixels(texture, buffer, header);
}
