#pragma once
// JPEG files made in memory for the tests with libjpeg-turbo's encoder, and the edits that
// damage them in the ways the reader must refuse.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace fixtures {

// Encodes 0xAARRGGBB pixels (top row first) at quality 100 with the chroma sampled every
// `chromaH` columns and `chromaV` rows (1, 1 is 4:4:4; 2, 1 is 4:2:2; 2, 2 is 4:2:0).
inline std::vector<uint8_t> MakeJpeg(int width, int height, const std::vector<uint32_t>& argb,
                                     int chromaH = 1, int chromaV = 1, bool progressive = false,
                                     bool grey = false) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    jpeg_mem_dest(&c, &mem, &memSize);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    if (grey)
        jpeg_set_colorspace(&c, JCS_GRAYSCALE);
    jpeg_set_quality(&c, 100, TRUE);
    if (!grey) {
        c.comp_info[0].h_samp_factor = chromaH;
        c.comp_info[0].v_samp_factor = chromaV;
        c.comp_info[1].h_samp_factor = c.comp_info[2].h_samp_factor = 1;
        c.comp_info[1].v_samp_factor = c.comp_info[2].v_samp_factor = 1;
    }
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3);
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < width; ++x) {
            const uint32_t px = argb[size_t(c.next_scanline) * size_t(width) + size_t(x)];
            row[size_t(x) * 3] = uint8_t(px >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(px >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(px);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(mem, mem + memSize);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

// Offset of the first segment with the given marker (at its 0xFF byte), or 0.
inline size_t FindMarker(const std::vector<uint8_t>& b, uint8_t marker) {
    size_t pos = 2;
    while (pos + 4 <= b.size() && b[pos] == 0xFF) {
        if (b[pos + 1] == marker)
            return pos;
        pos += 2 + ((size_t(b[pos + 2]) << 8) | b[pos + 3]);
    }
    return 0;
}

// Puts a Huffman table segment declaring `codes` codes (of 9 and 10 bits, so that up to 256
// make a valid table; values 0, 1, 2, ...) right after the start mark.
inline std::vector<uint8_t> WithHuffmanTable(std::vector<uint8_t> b, int codes, uint8_t classAndId = 0x00) {
    std::vector<uint8_t> seg = {0xFF, 0xC4};
    const size_t len = 2 + 17 + size_t(codes);
    seg.push_back(uint8_t(len >> 8));
    seg.push_back(uint8_t(len));
    seg.push_back(classAndId);
    int left = codes;
    for (int i = 0; i < 16; ++i) {
        const int n = i == 8 ? std::min(left, 200) : i == 9 ? left : 0;
        seg.push_back(uint8_t(n));
        left -= n;
    }
    for (int i = 0; i < codes; ++i)
        seg.push_back(uint8_t(i));
    b.insert(b.begin() + 2, seg.begin(), seg.end());
    return b;
}

}  // namespace fixtures
