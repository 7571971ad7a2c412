#pragma once
// Reader of the central directory of a ZIP archive (the numbered ".cpr" data archives).
// Every size and offset in the directory is checked against the archive's real length before
// the archive is handed to the container, so that a truncated or lying archive is refused
// with a clear message instead of being read past its end later.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvplat {

struct ZipEntry {
    std::string name;     // as stored (separators as written by the packer)
    uint16_t method = 0;  // 0 stored, 8 deflated
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t localHeaderOffset = 0;
    uint32_t dataOffset = 0;  // first byte of the entry's data
    bool isDirectory = false;
};

// Reads n bytes at offset into buf; false when they cannot all be read.
using ZipReadAt = std::function<bool(uint64_t offset, void* buf, size_t n)>;

// Reads and checks the directory of an archive of fileSize bytes. On failure `error` tells
// what is wrong and `out` is left empty.
bool ReadZipDirectory(const ZipReadAt& readAt, uint64_t fileSize, std::vector<ZipEntry>& out,
                      std::string& error);

// The CRC-32 of ZIP archives (reflected polynomial 0xEDB88320); pass the previous result to
// continue a running checksum.
uint32_t Crc32(const void* data, size_t n, uint32_t crc = 0);

// Highest ratio of unpacked to packed size a deflated entry can reach; a directory claiming
// more is lying about the size.
constexpr uint64_t kMaxDeflateRatio = 1032;

}  // namespace kvplat
