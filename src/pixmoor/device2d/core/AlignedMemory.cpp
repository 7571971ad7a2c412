#include "pixmoor/device2d/core/AlignedMemory.h"

#include <cstdlib>
#include <cstring>

namespace {
struct AlignedHeader {
    void* raw;
    int64_t size;
};
static_assert(sizeof(AlignedHeader) <= 32);

constexpr int64_t kSlack = 64;
}  // namespace

void* AllocAligned(int64_t size) {
    if (size < 0 || size > INT64_MAX - kSlack || uint64_t(size + kSlack) > SIZE_MAX)
        return nullptr;
    auto* raw = static_cast<unsigned char*>(std::malloc(size_t(size + kSlack)));
    if (!raw)
        return nullptr;
    // The header starts at (raw + 32) rounded down to 32, so it lies inside the block and the
    // buffer 32 bytes after it has room for size bytes.
    const uintptr_t header = (reinterpret_cast<uintptr_t>(raw) + 32) & ~uintptr_t(31);
    unsigned char* buffer = raw + (header - reinterpret_cast<uintptr_t>(raw)) + 32;
    const AlignedHeader h{raw, size};
    std::memcpy(buffer - 32, &h, sizeof h);
    return buffer;
}

namespace {
AlignedHeader HeaderOf(const void* buffer) {
    AlignedHeader h;
    std::memcpy(&h, static_cast<const unsigned char*>(buffer) - 32, sizeof h);
    return h;
}
}  // namespace

void FreeAligned(void* buffer) {
    if (buffer)
        std::free(HeaderOf(buffer).raw);
}

int64_t AlignedSize(const void* buffer) { return buffer ? HeaderOf(buffer).size : 0; }
