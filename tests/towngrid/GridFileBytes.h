#pragma once
// Bytes of the town grid files for the reader tests.
#include "common/ByteIO.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A grid file's header for w x h cells followed by padding zero bytes instead of the layers.
inline std::vector<uint8_t> Header(uint32_t w, uint32_t h, size_t padding) {
    ByteWriter out;
    out.U16(0);
    out.U32(w);
    out.U32(h);
    out.Zeros(padding);
    return out.Buffer();
}
