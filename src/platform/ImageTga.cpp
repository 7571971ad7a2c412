// Targa pictures, every kind the texture files use: colour-mapped (8-bit indices, kept as
// indices and palette), truecolour 15/16/24/32 bits and grey 8/16 bits, plain or run-length
// coded, in either row order.
#include <algorithm>

#include "common/ByteIO.h"
#include "platform/ImageCodec.h"

namespace kvplat {
namespace {
struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t mapType = 0;
    uint8_t imageType = 0;
    uint16_t mapFirst = 0;
    uint16_t mapLength = 0;
    uint8_t mapBits = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t pixelBits = 0;
    uint8_t descriptor = 0;
    size_t mapOffset = 0;
    size_t dataOffset = 0;
    bool rle = false;
    bool mapped = false;
    bool grey = false;
};

bool Fail(std::string& error, const char* why) {
    error = std::string("TGA: ") + why;
    return false;
}

// Reads the fixed 18-byte header, then works out where the colour map and the pixels begin. The
// reads are checked once, by Ok(), before any value is used.
bool ReadHeader(const uint8_t* data, size_t size, TgaHeader& h, std::string& error) {
    ByteReader r(data, size);
    h.idLength = r.U8();
    h.mapType = r.U8();
    h.imageType = r.U8();
    h.mapFirst = r.U16();
    h.mapLength = r.U16();
    h.mapBits = r.U8();
    // These two 16-bit fields hold the picture's origin on a screen. They are read only to reach
    // the width.
    r.U16();
    r.U16();
    h.width = r.U16();
    h.height = r.U16();
    h.pixelBits = r.U8();
    h.descriptor = r.U8();
    if (!r.Ok())
        return Fail(error, "file ends inside the header");
    const uint8_t base = h.imageType & 7;
    // Bit 3 marks run-length coding, so it is masked off before the range test: types 1 to 3 and 9
    // to 11 pass. Type 10 becomes 2, run-length truecolour, while 0 and 17 are refused.
    if ((h.imageType & ~8) < 1 || (h.imageType & ~8) > 3)
        return Fail(error, "unsupported image type");
    h.rle = (h.imageType & 8) != 0;
    h.mapped = base == 1;
    h.grey = base == 3;
    if (h.mapType > 1)
        return Fail(error, "bad colour map type");
    if (h.mapped && h.mapType != 1)
        return Fail(error, "colour-mapped picture without colour map");
    // Tested for truecolour and grey pictures too: they may carry a map, and its entry size is
    // needed to step over it.
    if (h.mapType == 1 && h.mapBits != 15 && h.mapBits != 16 && h.mapBits != 24 && h.mapBits != 32)
        return Fail(error, "unsupported colour map entry size");
    if (h.mapped && h.pixelBits != 8)
        return Fail(error, "only 8-bit colour indices are supported");
    if (!h.mapped && !h.grey && h.pixelBits != 15 && h.pixelBits != 16 && h.pixelBits != 24 &&
        h.pixelBits != 32)
        return Fail(error, "unsupported truecolour depth");
    if (h.grey && h.pixelBits != 8 && h.pixelBits != 16)
        return Fail(error, "unsupported grey depth");
    if (!CheckImageSize(h.width, h.height, error)) {
        error = "TGA: " + error;
        return false;
    }
    h.mapOffset = 18 + size_t(h.idLength);
    // Entry sizes round up to whole bytes, so 15 bits take 2. A map of 256 entries at 24 bits
    // takes 768 bytes.
    const size_t mapBytes = h.mapType ? size_t(h.mapLength) * ((h.mapBits + 7) / 8) : 0;
    h.dataOffset = h.mapOffset + mapBytes;
    // Must come before the pixel test below, which subtracts dataOffset from size.
    if (h.dataOffset > size)
        return Fail(error, "colour map runs past the end of the file");
    // Run-length data has no length known in advance, so DecodeTga checks it packet by packet.
    if (!h.rle) {
        const uint64_t need = uint64_t(h.width) * uint64_t(h.height) * ((h.pixelBits + 7) / 8);
        if (need > size - h.dataOffset)
            return Fail(error, "pixel data runs past the end of the file");
    }
    return true;
}

// One pixel or colour map entry of `bits` bits (little-endian) as 0xAARRGGBB.
uint32_t ColourOf(const uint8_t* p, unsigned bits, bool grey, bool alphaBit) {
    if (grey) {
        // In 16-bit grey the second byte is the alpha.
        uint32_t a = bits == 16 ? p[1] : 255;
        return PackArgb(a, p[0], p[0], p[0]);
    }
    switch (bits) {
    case 15:
    case 16: {
        uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
        // Five bits are widened to eight by repeating the top bits at the bottom, so the ends stay
        // exact: 31 becomes 255, 0 stays 0, and 16 becomes 128 + 4 = 132.
        uint32_t r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
        uint32_t a = (bits == 16 && alphaBit) ? ((v & 0x8000) ? 255 : 0) : 255;
        return PackArgb(a, (r5 << 3) | (r5 >> 2), (g5 << 3) | (g5 >> 2), (b5 << 3) | (b5 >> 2));
    }
    case 24: return PackArgb(255, p[2], p[1], p[0]);
    default: return PackArgb(p[3], p[2], p[1], p[0]);
    }
}
}  // namespace

bool MeasureTga(const uint8_t* data, size_t size, ImageInfo& info, std::string& error) {
    TgaHeader h;
    if (!ReadHeader(data, size, h, error))
        return false;
    info.width = h.width;
    info.height = h.height;
    info.paletted = h.mapped;
    return true;
}

bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
    TgaHeader h;
    if (!ReadHeader(data, size, h, error))
        return false;
    out.info.width = h.width;
    out.info.height = h.height;
    out.info.paletted = h.mapped;
    // The low four descriptor bits count the alpha bits of a pixel. ColourOf looks at this for
    // 16-bit colours only; when the count is zero, the top bit is ignored and the colour is
    // opaque.
    const bool alphaBit = (h.descriptor & 0x0F) != 0;

    if (h.mapped) {
        const size_t entryBytes = (h.mapBits + 7) / 8;
        for (size_t i = 0; i < h.mapLength; ++i) {
            // The file's first entry belongs to index mapFirst, not 0. With mapFirst 16, entry 0
            // fills palette[16].
            const size_t index = size_t(h.mapFirst) + i;
            if (index >= 256)
                break;  // 8-bit indices never reach further entries
            out.palette[index] = ColourOf(data + h.mapOffset + i * entryBytes, h.mapBits, false, alphaBit);
        }
    }

    const size_t w = size_t(h.width), rows = size_t(h.height), total = w * rows;
    const size_t pixelBytes = (h.pixelBits + 7) / 8;
    // Pixels in file order first; the rows are put right afterwards.
    std::vector<uint8_t> raw(total * pixelBytes);
    if (!h.rle) {
        // ReadHeader has already made sure that this many bytes follow dataOffset.
        std::copy(data + h.dataOffset, data + h.dataOffset + raw.size(), raw.begin());
    } else {
        size_t pos = h.dataOffset, done = 0;
        // done counts pixels over the whole picture, not per row, so a packet may run on from one
        // row into the next.
        while (done < total) {
            if (pos >= size)
                return Fail(error, "run-length data ends early");
            const uint8_t packet = data[pos++];
            // The stored count is one less than the real one: 0x00 is a single literal pixel and
            // 0xFF is one pixel repeated 128 times.
            const size_t count = size_t(packet & 0x7F) + 1;
            const size_t take = std::min(count, total - done);  // a last run may reach past the picture
            if (packet & 0x80) {
                if (pixelBytes > size - pos)
                    return Fail(error, "run-length data ends early");
                for (size_t k = 0; k < take; ++k)
                    std::copy(data + pos, data + pos + pixelBytes,
                              raw.begin() + long((done + k) * pixelBytes));
                pos += pixelBytes;
            } else {
                // The whole packet must be in the file, even when take keeps only part of it.
                if (count * pixelBytes > size - pos)
                    return Fail(error, "run-length data ends early");
                std::copy(data + pos, data + pos + take * pixelBytes, raw.begin() + long(done * pixelBytes));
                pos += count * pixelBytes;
            }
            done += take;
        }
    }

    const bool topDown = (h.descriptor & 0x20) != 0;
    const bool rightToLeft = (h.descriptor & 0x10) != 0;
    if (h.mapped)
        out.indices.assign(total, 0);
    else
        out.argb.assign(total, 0);
    for (size_t row = 0; row < rows; ++row) {
        // Without the top-down bit the first row in the file is the bottom one: of 3 rows, file
        // row 0 goes to output row 2. The right-to-left bit mirrors columns the same way.
        const size_t dy = topDown ? row : rows - 1 - row;
        for (size_t x = 0; x < w; ++x) {
            const size_t dx = rightToLeft ? w - 1 - x : x;
            const uint8_t* p = raw.data() + (row * w + x) * pixelBytes;
            if (h.mapped)
                out.indices[dy * w + dx] = p[0];
            else
                out.argb[dy * w + dx] = ColourOf(p, h.pixelBits, h.grey, alphaBit);
        }
    }
    return true;
}

}  // namespace kvplat
