/*
 * Each maker writes through a ByteWriter into a local vector, from header to pixels, and returns
 * that vector, so the makers share no state and can be called in any order. The bitmap makers work
 * out sizes and offsets before the first byte, while the run-length SGI path reserves its row
 * tables and fills them in once the row positions are known. TgaHeader and TgaPixel serve both
 * targa makers. Dimensions, indices and vector sizes are used unchecked, so a caller has to pass
 * values that agree with each other.
 */
#pragma once
// Small image files made in memory for the tests: each maker takes the picture top row first
// as 0xAARRGGBB pixels (or indices and a palette) and writes it in its file format.
#include <cstdint>
#include <string>
#include <vector>

#include "common/ByteIO.h"

namespace fixtures {

// The makers read argb[y * width + x] without a bounds check, so argb must hold width * height
// values.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // top row first
};

// 3 x 2 picture with distinct colours and alphas.
inline Picture SmallPicture() {
    // A width of 3 forces padding in 24-bit bitmap rows, and the alphas FF, 80, 40 and 00 fall on
    // both sides of the top bit that a one-bit alpha keeps.
    return {3, 2, {0xFF102030, 0x80405060, 0x00708090, 0xFFA0B0C0, 0x40D0E0F0, 0xFF0A0B0C}};
}

// Indices take one byte per pixel here whatever depth the file will have. Each must be below
// palette.size().
struct Paletted {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;   // top row first
    std::vector<uint32_t> palette;  // entries as stored (alpha 255 for BMP)
};

// The highest index is 3, so the picture fits 4 and 8 bits as it is, but has to be reduced before
// it can be written with 1 bit.
inline Paletted SmallPaletted() {
    return {3, 2, {0, 1, 2, 3, 2, 1}, {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC}};
}

// Uncompressed 24- or 32-bit bitmap, bottom row first.
inline std::vector<uint8_t> MakeBmpTruecolour(const Picture& p, int bits) {
    const int bpp = bits / 8;
    // Bitmap rows are rounded up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31)
    // / 32 = 3 words, so 12 bytes.
    const int rowBytes = ((p.width * bits + 31) / 32) * 4;
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.U8('B');
    w.U8('M');
    // 54 is the 14-byte file header plus the 40-byte info header; with no palette the pixels start
    // right there. The small picture gives 54 + 12 * 2 = 78 bytes.
    w.U32(54 + rowBytes * p.height);
    w.U32(0);
    w.U32(54);
    w.U32(40);
    w.I32(p.width);
    w.I32(p.height);
    w.U16(1);
    w.U16(static_cast<uint16_t>(bits));
    w.U32(0);
    w.U32(rowBytes * p.height);
    w.U32(2835);
    w.U32(2835);
    w.U32(0);
    w.U32(0);
    for (int y = p.height - 1; y >= 0; --y) {
        for (int x = 0; x < p.width; ++x) {
            uint32_t c = p.argb[y * p.width + x];
            w.U8(uint8_t(c));
            w.U8(uint8_t(c >> 8));
            w.U8(uint8_t(c >> 16));
            if (bpp == 4)
                w.U8(uint8_t(c >> 24));
        }
        // Fills the row up to rowBytes: 12 - 9 = 3 zeros for three 24-bit pixels, none at 32 bits.
        w.Zeros(rowBytes - p.width * bpp);
    }
    return out;
}

// Palettised bitmap of 1, 4 or 8 bits; the palette is written with clrUsed entries.
inline std::vector<uint8_t> MakeBmpPaletted(const Paletted& p, int bits, bool topDown = false) {
    const int rowBytes = ((p.width * bits + 31) / 32) * 4;
    const uint32_t palBytes = static_cast<uint32_t>(p.palette.size() * 4);
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.U8('B');
    w.U8('M');
    w.U32(54 + palBytes + rowBytes * p.height);
    w.U32(0);
    // The palette sits between headers and pixels, so the pixel offset moves with it: four colours
    // give 54 + 16 = 70.
    w.U32(54 + palBytes);
    w.U32(40);
    w.I32(p.width);
    // A negative height marks rows stored top first. The row loop below uses the same flag, and
    // the two must agree or the picture comes out upside down.
    w.I32(topDown ? -p.height : p.height);
    w.U16(1);
    w.U16(static_cast<uint16_t>(bits));
    w.U32(0);
    w.U32(rowBytes * p.height);
    w.U32(0);
    w.U32(0);
    w.U32(static_cast<uint32_t>(p.palette.size()));
    w.U32(0);
    // Entries are stored as blue, green, red and a zero byte, so the alpha of the palette given is
    // not written.
    for (uint32_t c : p.palette) {
        w.U8(uint8_t(c));
        w.U8(uint8_t(c >> 8));
        w.U8(uint8_t(c >> 16));
        w.U8(0);
    }
    for (int r = 0; r < p.height; ++r) {
        const int y = topDown ? r : p.height - 1 - r;
        // The row starts zeroed because the pixels are ORed in, and because its tail serves as
        // padding.
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < p.width; ++x) {
            const int bit = x * bits;
            // Leftmost pixels take the highest bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 8 -
            // 4 - 4 = 0, so both share byte 0. An index too large for the depth would spill into
            // its neighbour.
            row[bit / 8] |= static_cast<uint8_t>(p.indices[y * p.width + x] << (8 - bits - bit % 8));
        }
        w.Bytes(row.data(), row.size());
    }
    return out;
}

// RLE8 bitmap from already coded bytes (the caller writes the runs).
inline std::vector<uint8_t> MakeBmpRle8(int width, int height, const std::vector<uint32_t>& palette,
                                        const std::vector<uint8_t>& runs) {
    const uint32_t palBytes = static_cast<uint32_t>(palette.size() * 4);
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.U8('B');
    w.U8('M');
    // Sizes come from the coded bytes, since the length of RLE data does not follow from width and
    // height. These two go into the header alone and are not compared with the runs.
    w.U32(static_cast<uint32_t>(54 + palBytes + runs.size()));
    w.U32(0);
    w.U32(54 + palBytes);
    w.U32(40);
    w.I32(width);
    w.I32(height);
    w.U16(1);
    w.U16(8);
    w.U32(1);
    w.U32(static_cast<uint32_t>(runs.size()));
    w.U32(0);
    w.U32(0);
    w.U32(static_cast<uint32_t>(palette.size()));
    w.U32(0);
    for (uint32_t c : palette) {
        w.U8(uint8_t(c));
        w.U8(uint8_t(c >> 8));
        w.U8(uint8_t(c >> 16));
        w.U8(0);
    }
    w.Bytes(runs.data(), runs.size());
    return out;
}

// Writes the 18 fixed bytes. The id length is 0, so the colour map or the pixels must follow
// directly.
inline void TgaHeader(ByteWriter& w, uint8_t type, bool mapped, uint16_t mapFirst, uint16_t mapLength,
                      uint8_t mapBits, int width, int height, uint8_t bits, uint8_t descriptor) {
    w.U8(0);
    w.U8(mapped ? 1 : 0);
    w.U8(type);
    w.U16(mapFirst);
    w.U16(mapLength);
    w.U8(mapBits);
    w.U16(0);
    w.U16(0);
    w.U16(static_cast<uint16_t>(width));
    w.U16(static_cast<uint16_t>(height));
    w.U8(bits);
    w.U8(descriptor);
}

inline void TgaPixel(ByteWriter& w, uint32_t c, int bits) {
    if (bits == 16) {
        // Packs one alpha bit and the top five bits of red, green and blue: 0x80405060 gives 1, 8,
        // 10 and 12, which is 0xA14C.
        uint16_t v = static_cast<uint16_t>(((c >> 31) << 15) | (((c >> 19) & 31) << 10) |
                                           (((c >> 11) & 31) << 5) | ((c >> 3) & 31));
        w.U16(v);
        return;
    }
    w.U8(uint8_t(c));
    w.U8(uint8_t(c >> 8));
    w.U8(uint8_t(c >> 16));
    if (bits == 32)
        w.U8(uint8_t(c >> 24));
}

// Truecolour targa, plain or run-length coded (every pixel its own raw packet, except equal
// neighbours, which become runs).
inline std::vector<uint8_t> MakeTgaTruecolour(const Picture& p, int bits, bool topDown, bool rle) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    // Descriptor bit 0x20 says top row first and the low bits count the alpha bits, so a top-down
    // 32-bit file gets 0x28.
    TgaHeader(w, rle ? 10 : 2, false, 0, 0, 0, p.width, p.height, static_cast<uint8_t>(bits),
              static_cast<uint8_t>((topDown ? 0x20 : 0) | (bits == 32   ? 8
                                                           : bits == 16 ? 1
                                                                        : 0)));
    // Pixels are first laid out in file order, so a run may continue from one row into the next.
    std::vector<uint32_t> order;
    for (int r = 0; r < p.height; ++r) {
        const int y = topDown ? r : p.height - 1 - r;
        for (int x = 0; x < p.width; ++x)
            order.push_back(p.argb[y * p.width + x]);
    }
    if (!rle) {
        for (uint32_t c : order)
            TgaPixel(w, c, bits);
        return out;
    }
    for (size_t i = 0; i < order.size();) {
        size_t run = 1;
        // A packet stores its count less one in seven bits, hence the limit of 128; a run of 3 is
        // coded as 0x82. All 32 bits are compared, so pixels that differ in alpha alone do not
        // merge, even in a 24-bit file.
        while (i + run < order.size() && order[i + run] == order[i] && run < 128)
            ++run;
        if (run > 1) {
            w.U8(static_cast<uint8_t>(0x80 | (run - 1)));
            TgaPixel(w, order[i], bits);
        } else {
            w.U8(0);
            TgaPixel(w, order[i], bits);
        }
        i += run;
    }
    return out;
}

// Colour-mapped targa with 8-bit indices; map entries of 24 bits placed from mapFirst on.
inline std::vector<uint8_t> MakeTgaMapped(const Paletted& p, uint16_t mapFirst, bool rle) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    // Descriptor 0x20 matches the top-first order of the indices, which are therefore written as
    // they stand. Each is raised by mapFirst to point at its entry: with mapFirst 10, index 3
    // becomes 13. The sum has to stay within 255 to fit its byte.
    TgaHeader(w, rle ? 9 : 1, true, mapFirst, static_cast<uint16_t>(p.palette.size()), 24, p.width, p.height,
              8, 0x20);
    for (uint32_t c : p.palette)
        TgaPixel(w, c, 24);
    if (!rle) {
        for (uint8_t i : p.indices)
            w.U8(static_cast<uint8_t>(i + mapFirst));
        return out;
    }
    // One raw packet with every index.
    w.U8(static_cast<uint8_t>(p.indices.size() - 1));
    // The count byte before this is 5 for six indices. Above 128 indices its top bit would be set
    // and the packet would read as a run.
    for (uint8_t i : p.indices)
        w.U8(static_cast<uint8_t>(i + mapFirst));
    return out;
}

// SGI picture with `channels` planes of 8 bits (or 16 bits when wide), verbatim or RLE with
// one literal run per row.
inline std::vector<uint8_t> MakeSgi(const Picture& p, int channels, bool rle, bool wide = false) {
    // Picks the byte for a plane: red then alpha for one or two channels, otherwise red, green,
    // blue, alpha. The shift table has four entries, so channels must not exceed 4.
    auto channel = [&](uint32_t c, int ch) -> uint8_t {
        if (channels <= 2)
            return ch == 0 ? uint8_t(c >> 16) : uint8_t(c >> 24);  // grey = red
        static const int shifts[4] = {16, 8, 0, 24};
        return uint8_t(c >> shifts[ch]);
    };
    const int bpc = wide ? 2 : 1;
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.U16BE(474);
    w.U8(rle ? 1 : 0);
    w.U8(static_cast<uint8_t>(bpc));
    w.U16BE(channels == 1 ? 2 : 3);
    w.U16BE(static_cast<uint16_t>(p.width));
    w.U16BE(static_cast<uint16_t>(p.height));
    w.U16BE(static_cast<uint16_t>(channels));
    // From here the fields fill the header up to 512 bytes, where the row tables or the pixels
    // begin.
    w.U32BE(0);
    w.U32BE(255);
    w.U32BE(0);
    w.Zeros(80);
    w.U32BE(0);
    w.Zeros(404);
    // Wide samples carry the value in the high byte and 0x5A in the low one, so a reader that
    // takes the wrong byte gives visibly wrong colours.
    auto value = [&](ByteWriter& bw, uint8_t v) {
        if (wide)
            bw.U16BE(static_cast<uint16_t>(v << 8 | 0x5A));
        else
            bw.U8(v);
    };
    if (!rle) {
        for (int ch = 0; ch < channels; ++ch)
            for (int y = p.height - 1; y >= 0; --y)
                for (int x = 0; x < p.width; ++x)
                    value(w, channel(p.argb[y * p.width + x], ch));
        return out;
    }
    const size_t rows = size_t(p.height) * channels;
    const size_t tableAt = out.size();
    // Room for all row starts followed by all row lengths, four bytes each. Three channels of two
    // rows need 48 bytes, so row data begins at 512 + 48 = 560.
    w.Zeros(rows * 8);
    std::vector<uint32_t> starts, lengths;
    for (int ch = 0; ch < channels; ++ch) {
        for (int y = p.height - 1; y >= 0; --y) {
            const size_t start = out.size();
            auto ctl = [&](uint16_t v) {
                if (wide)
                    w.U16BE(v);
                else
                    w.U8(static_cast<uint8_t>(v));
            };
            // The top bit marks literal values and the low seven bits count them, so a width of 3
            // gives 0x83 and widths above 127 do not fit. The zero after the values ends the row.
            ctl(static_cast<uint16_t>(0x80 | p.width));
            for (int x = 0; x < p.width; ++x)
                value(w, channel(p.argb[y * p.width + x], ch));
            ctl(0);
            starts.push_back(static_cast<uint32_t>(start));
            // Lengths are in bytes and include the control and end values: a row of 3 takes 5
            // bytes, or 10 when wide.
            lengths.push_back(static_cast<uint32_t>(out.size() - start));
        }
    }
    // Both tables are filled big-endian by index, in the order the rows were written: plane by
    // plane, bottom row first.
    for (size_t i = 0; i < rows; ++i) {
        for (int k = 0; k < 4; ++k) {
            out[tableAt + i * 4 + k] = static_cast<uint8_t>(starts[i] >> (24 - 8 * k));
            out[tableAt + (rows + i) * 4 + k] = static_cast<uint8_t>(lengths[i] >> (24 - 8 * k));
        }
    }
    return out;
}

}  // namespace fixtures
