// Packed images are outside input (save files, a joining peer's transferred state): any bytes
// must unpack or fail without a read or write outside the two buffers. What unpacks must pack
// and unpack back to itself, and so must the input taken as plain data.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/LzPacker.h"

namespace {

// Keeps each run quick; the cap itself is checked by the unit tests.
constexpr uint32_t kMaxFuzzImage = 1u << 20;

void RoundTrip(const uint8_t* data, uint32_t size) {
    CLzPacker packer;
    std::vector<uint8_t> packed(LzPackCapacity(size));
    uint32_t packedSize = 0;
    if (packer.Pack(data, packed.data(), size, packed.size(), &packedSize) != LzStatus::Ok)
        std::abort();
    std::vector<uint8_t> back(size);
    uint32_t produced = 0;
    if (packer.Unpack(packed.data(), packedSize, back.data(), back.size(), &produced) != LzStatus::Ok ||
        produced != size || (size != 0 && std::memcmp(back.data(), data, size) != 0))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t unpackedSize = 0;
    if (LzUnpackedSize(data, size, &unpackedSize) == LzStatus::Ok && unpackedSize <= kMaxFuzzImage) {
        // Exactly as large as the header says, so that the sanitizers see any write past it.
        std::vector<uint8_t> out(unpackedSize);
        uint32_t produced = 0;
        CLzPacker packer;
        const LzStatus status = packer.Unpack(data, size, out.data(), out.size(), &produced);
        if (status == LzStatus::Ok) {
            if (produced != unpackedSize)
                std::abort();
            RoundTrip(out.data(), produced);
        } else if (produced != 0) {
            std::abort();
        }
    }
    if (size <= kMaxFuzzImage)
        RoundTrip(data, static_cast<uint32_t>(size));
    return 0;
}
