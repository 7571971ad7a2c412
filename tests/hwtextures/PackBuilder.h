#pragma once
// Builds texture packs in memory for the tests: a header, then entries of image bytes.
#include "common/ByteIO.h"

#include <cstdint>
#include <vector>

struct PackEntrySpec {
    uint32_t imageType;
    uint32_t flags;
    int32_t id;
    std::vector<uint8_t> data;
    int64_t lengthOverride = -1;  // writes this length instead of the data's size
};

inline std::vector<uint8_t> BuildTexturePack(uint32_t version, const std::vector<PackEntrySpec>& entries,
                                             int64_t countOverride = -1) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    const uint32_t count =
        countOverride >= 0 ? static_cast<uint32_t>(countOverride) : static_cast<uint32_t>(entries.size());
    w.U32((version << 24) | (count & 0xFFFFFF));
    for (const auto& e : entries) {
        w.U32(e.imageType);
        w.U32(e.lengthOverride >= 0 ? static_cast<uint32_t>(e.lengthOverride)
                                    : static_cast<uint32_t>(e.data.size()));
        w.U32(e.flags);
        w.U32(0xDEADBEEF);  // reserved, never read
        w.I32(e.id);
        w.Bytes(e.data.data(), e.data.size());
    }
    return bytes;
}
