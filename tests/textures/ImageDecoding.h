#pragma once
// Decoding through the image layer for the tests.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Image.h"

namespace fixtures {

// Decodes a file held in memory into a fresh record and returns its 32-bit pixels, top row
// first (palettised pictures expanded through their palette).
struct Decoded {
    bool ok = false;
    kvplat::VexGfxDef desc;
    std::vector<uint32_t> argb;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;
};

inline Decoded Decode(const std::string& name, const std::vector<uint8_t>& bytes) {
    Decoded d;
    kvplat::VexImage img;
    kvplat::VexInit(&img);
    d.ok = kvplat::VexConvertMemFile(&img, name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (d.ok) {
        d.desc = img.src;
        const auto* px = static_cast<const uint8_t*>(img.src.pixels);
        for (int y = 0; y < img.src.height; ++y) {
            for (int x = 0; x < img.src.width; ++x) {
                const uint8_t* p = px + y * img.src.pitch + x * img.src.bytesPerPixel;
                if (img.src.pixelFormat == kvplat::kPixFmtPal8) {
                    d.indices.push_back(p[0]);
                    d.argb.push_back(img.src.palette[p[0]]);
                } else {
                    d.argb.push_back(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                     uint32_t(p[3]) << 24);
                }
            }
        }
        if (img.src.palette)
            d.palette.assign(img.src.palette, img.src.palette + 256);
    }
    kvplat::VexFree(&img);
    return d;
}

}  // namespace fixtures
