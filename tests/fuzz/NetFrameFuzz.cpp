// A connection's byte stream is outside input: fed in pieces of any size, the framing reader
// must hand out exactly the whole messages a plain reading of the stream finds, in order, stop
// for good at a length above the limit, and never hold more than it was given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Net.h"
#include "platform/NetFrame.h"

namespace {
struct Plain {
    std::vector<std::vector<uint8_t>> messages;
    bool broken = false;
};

Plain ReadPlainly(const uint8_t* data, size_t size) {
    Plain p;
    size_t at = 0;
    while (size - at >= 4) {
        uint32_t len = 0;
        for (int i = 0; i < 4; ++i)
            len |= static_cast<uint32_t>(data[at + i]) << (8 * i);
        if (len > kvplat::kNetMaxMessage) {
            p.broken = true;
            break;
        }
        if (size - at - 4 < len)
            break;
        p.messages.emplace_back(data + at + 4, data + at + 4 + len);
        at += 4 + len;
    }
    return p;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const size_t piece = 1 + data[0] % 64;
    ++data;
    --size;
    Plain expected = ReadPlainly(data, size);
    kvplat::NetFrameReader reader(kvplat::kNetMaxMessage);
    std::vector<std::vector<uint8_t>> got;
    for (size_t at = 0; at < size; at += piece) {
        reader.Feed(data + at, size - at < piece ? size - at : piece);
        if (reader.Buffered() > size)
            std::abort();
        const uint8_t* m = nullptr;
        uint32_t len = 0;
        while (reader.Next(&m, &len)) {
            if (len > kvplat::kNetMaxMessage)
                std::abort();
            got.emplace_back(m, m + len);
            reader.Pop();
        }
    }
    if (got != expected.messages || reader.Broken() != expected.broken)
        std::abort();
    return 0;
}
