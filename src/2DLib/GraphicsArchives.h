#pragma once
// The numbered data archives mounted into one container that the graphics library and the
// game's file services read from, the loaders that look on disk first and in the archives
// second, and texture snapshots (a texture's pixels copied into a block and back).
#include <cstdint>

class CMemoryTexture;
struct QuorlMesh;
struct WorldObject;
struct ZObject;
namespace kvplat {
struct ArcContainer;
}

// Mounts the archives named by the pattern with 0, 1, 2 ... in place of "%d" until one is
// missing; with none the library gets no archive. Returns the library's archive before.
// Nothing happens (null) before the library has started.
void* MountArchives(const char* pattern);
// Gives the library its previous archive back and releases the container.
void UnmountArchives();
kvplat::ArcContainer* GetArchiveContainer();
// One archive file as the container; no archive when the file is missing.
void* MountArchiveFile(const char* path);
// The container given to the library and the game's files.
void SetArchive(kvplat::ArcContainer* archive);
// The library reads without the container (its previous archive) / with it again.
void DetachArchive();
void ReattachArchive();

// dod_LoadMemoryTexture with the container as the library's archive for the call.
CMemoryTexture* LoadMemoryTextureFromArchive(const char* file, uint32_t flags);
// dod_LoadTexture with the container as the library's archive for the call.
CMemoryTexture* LoadTextureFromArchive(const char* file, int32_t id, uint32_t flags);
// Disk first (no archive), then the container when the first call gave 0.
CMemoryTexture* ReLoadMemoryTextureDiskFirst(CMemoryTexture* texture, const char* file);
int32_t ReLoadTextureDiskFirst();
int32_t LoadTextureImageDiskFirst(const char* packName);
WorldObject* LoadObjectDiskFirst(const char* file, uint32_t userValue, double maxDistance);
ZObject* LoadZObjectDiskFirst(const char* file, uint32_t userValue, double maxDistance);
// dod_FreeTextureImage without and then with the container.
void FreeTextureImageEverywhere(const char* packName);

// A snapshot block: a 20-byte description of little-endian 32-bit words -- width, height,
// bits per pixel (8 or 32), pixel bytes (width x height x bytes per pixel), 1 when a palette
// follows -- then the 256-entry palette (1024 bytes) of an 8-bit texture, then the pixels row
// by row without padding.
constexpr uint32_t kSnapshotHeaderBytes = 20;
constexpr uint32_t kSnapshotPaletteBytes = 1024;
// Bytes written, or -1 when the texture cannot be locked or the buffer is too small.
int32_t SaveTextureSnapshot(CMemoryTexture* texture, uint8_t* buffer, uint32_t size);
// A new memory texture with the snapshot's pixels; null when the block is not a whole
// snapshot or the texture cannot be made.
CMemoryTexture* CreateTextureFromSnapshot(const uint8_t* buffer, uint32_t size);
// Restores the snapshot into a texture of the same size and pixel format; any other texture
// (or a block that is not a whole snapshot) fails and is left unchanged.
bool LoadTextureSnapshot(CMemoryTexture* texture, const uint8_t* buffer, uint32_t size);

inline uint8_t GetHighNibble(uint8_t value) { return uint8_t(value >> 4); }
inline uint8_t GetLowNibble(uint8_t value) { return uint8_t(value & 0x0F); }
inline uint8_t JoinNibbles(uint8_t high, uint8_t low) { return uint8_t((high << 4) | (low & 0x0F)); }
