// Windows bitmaps. Palettised pictures (1, 4 and 8 bits, uncompressed, RLE8 or RLE4) are read
// into 8-bit indices and their palette; truecolour pictures (16, 24, 32 bits, with the default
// layouts or bit-field masks) into 32-bit pixels. Measuring checks everything decoding relies
// on, RLE data included, so a picture that measures as fine always decodes.
#include <bit>

#include "common/ByteIO.h"
#include "platform/ImageCodec.h"

namespace kvplat {
namespace {
// Compression codes as the header stores them; a 12-byte header has no such field and keeps kRgb.
constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitfields = 3;

// One colour channel of a truecolour pixel: its mask, where it starts and how many bits wide.
struct Channel {
    uint32_t mask = 0;
    unsigned shift = 0;
    // Stays 0 for an empty mask, which ChannelValue reads as a channel that yields 0.
    unsigned bits = 0;
};

// Filled by ReadHeader, and usable only once that has returned true: ReadPalette and
// DecodeTruecolour index the file by these values without checking them again.
struct BmpHeader {
    uint32_t pixelOffset = 0;
    uint32_t headerSize = 0;
    // 64 bits wide, so a height of -2147483648 from the file can be negated without overflow.
    int64_t width = 0;
    int64_t height = 0;  // rows
    bool topDown = false;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = kRgb;
    uint32_t colorsUsed = 0;
    size_t paletteOffset = 0;
    size_t paletteEntrySize = 4;
    Channel red, green, blue, alpha;
    bool opaqueIfNoAlpha = false;  // 32-bit pixels whose alpha bytes are all 0 are opaque
};

bool Fail(std::string& error, const char* why) {
    error = std::string("BMP: ") + why;
    return false;
}

// Turns a mask into shift and width. For 0x07E0 the shift is 5, the run 0x3F and the width 6. An
// empty mask is accepted and leaves the channel absent; a mask with bits above the pixel's depth,
// or with a gap, is refused.
bool SetChannel(uint32_t mask, uint16_t bitsPerPixel, Channel& c) {
    c = Channel{};
    if (mask == 0)
        return true;
    // The depth test comes first because shifting a 32-bit value by 32 is undefined.
    if (bitsPerPixel < 32 && (mask >> bitsPerPixel) != 0)
        return false;
    c.mask = mask;
    // Ends because the mask has at least one bit set; zero has already returned.
    while (!((mask >> c.shift) & 1))
        ++c.shift;
    const uint32_t run = mask >> c.shift;
    // Adding 1 to an unbroken run of ones clears them all, so the AND is 0. Mask 0x0A gives run 5,
    // and 5 & 6 is 4, so it is refused. A full 32-bit run wraps to 0 and passes.
    if ((run & (run + 1)) != 0)
        return false;  // not one block of bits
    c.bits = static_cast<unsigned>(std::popcount(run));
    return true;
}

// A channel value widened to 8 bits by repeating its bits (5 bits 11111 give 255).
uint32_t ChannelValue(uint32_t pixel, const Channel& c) {
    const uint32_t v = (pixel & c.mask) >> c.shift;
    if (c.bits == 0)
        return 0;  // no mask: the channel is absent
    // Wide channels keep their top 8 bits; a 10-bit value loses its lowest two.
    if (c.bits >= 8)
        return (v >> (c.bits - 8)) & 255;
    uint32_t r = 0;
    // Copies of the value are laid from the top bit down, the last one cut off at bit 0. For 5
    // bits the shifts are 3 and -2, so 10000 gives 128 | 4 = 132; a single set bit is repeated
    // eight times and gives 255.
    for (int s = 8 - int(c.bits); s > -int(c.bits); s -= int(c.bits))
        r |= s >= 0 ? v << s : v >> -s;
    return r & 255;
}

// Pixels a compressed row may code: the row's padded width, of which those past the
// picture's width are dropped (common tools code the padding).
int64_t RlePaddedWidth(const BmpHeader& h) {
    // A 5-pixel row may code 8 pixels at either depth: 40 bits round up to 64 in RLE8, 20 bits to
    // 32 in RLE4.
    return ((h.width * h.bitsPerPixel + 31) / 32) * 32 / h.bitsPerPixel;
}

// Walks RLE8 or RLE4 data; with out null only checks it, so that measuring refuses exactly
// what decoding would.
bool WalkRle(const uint8_t* data, size_t size, const BmpHeader& h, uint8_t* out, std::string& error) {
    // The subtraction cannot wrap, since ReadHeader refuses a pixel offset beyond the file before
    // it calls this.
    ByteReader r(data + h.pixelOffset, size - h.pixelOffset);
    const bool four = h.compression == kRle4;
    const int64_t w = h.width, rows = h.height, padded = RlePaddedWidth(h);
    int64_t x = 0, y = 0;  // y counts from the bottom row
    // Sole place that writes a pixel, so its bounds test covers runs and literals alike. Pixels in
    // the padding advance x without being stored; in 4 rows of width 10, x 3 on the bottom row
    // lands at index 33.
    auto put = [&](uint8_t v) {
        if (x >= padded || y >= rows)
            return false;
        if (out && x < w)
            out[static_cast<size_t>((rows - 1 - y) * w + x)] = v;
        ++x;
        return true;
    };
    for (;;) {
        const uint8_t count = r.U8();
        const uint8_t value = r.U8();
        if (!r.Ok())
            return Fail(error, "RLE data ends without its end mark");
        if (count > 0) {  // a run; in RLE4 of the two pixels of value in turn
            for (int i = 0; i < count; ++i) {
                const uint8_t v = !four ? value : (i & 1) ? (value & 15) : (value >> 4);
                if (!put(v))
                    return Fail(error, "RLE run leaves the picture");
            }
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            // No check is needed here: y may pass the last row as long as no pixel follows,
            // because put refuses it.
            ++y;
        } else if (value == 1) {  // end of picture
            return true;
        } else if (value == 2) {  // move
            x += r.U8();
            y += r.U8();
            if (!r.Ok())
                return Fail(error, "RLE data ends without its end mark");
            // Landing exactly on the right edge or just above the top row is allowed, since only a
            // later pixel would be outside. Pixels jumped over keep the index 0 that DecodeBmp
            // filled in.
            if (x > padded || y > rows)
                return Fail(error, "RLE move leaves the picture");
        } else {  // literal pixels, their bytes padded to an even count
            // Five RLE4 pixels take 3 bytes and so are followed by one padding byte; seven take 4
            // and have none.
            const int bytes = four ? (value + 1) / 2 : value;
            uint8_t b = 0;
            for (int i = 0; i < value; ++i) {
                if (!four || !(i & 1))
                    b = r.U8();
                const uint8_t v = !four ? b : (i & 1) ? (b & 15) : (b >> 4);
                if (!put(v))
                    return Fail(error, "RLE run leaves the picture");
            }
            if (bytes & 1)
                r.U8();
            if (!r.Ok())
                return Fail(error, "RLE data ends without its end mark");
        }
    }
}

// Parses and validates in an order that matters: the size limits come before any size arithmetic,
// and the pixel offset is checked before it is subtracted from the file size. MeasureBmp and
// DecodeBmp both go through here, so they accept the same files.
bool ReadHeader(const uint8_t* data, size_t size, BmpHeader& h, std::string& error) {
    ByteReader r(data, size);
    if (r.U8() != 'B' || r.U8() != 'M')
        return Fail(error, "not a bitmap");
    r.U32();  // file size: often wrong, the real size is what counts
    r.U32();
    h.pixelOffset = r.U32();
    h.headerSize = r.U32();
    if (!r.Ok())
        return Fail(error, "file ends inside the header");
    uint32_t masks[4] = {};
    if (h.headerSize == 12) {
        h.width = r.U16();
        h.height = r.I16();
        if (r.U16() != 1)
            return Fail(error, "bad plane count");
        h.bitsPerPixel = r.U16();
        // The short header goes with palette entries of three bytes, without the fourth filler
        // byte.
        h.paletteEntrySize = 3;
    } else if (h.headerSize == 40 || h.headerSize == 52 || h.headerSize == 56 || h.headerSize == 64 ||
               h.headerSize == 108 || h.headerSize == 124) {
        h.width = r.I32();
        h.height = r.I32();
        if (r.U16() != 1)
            return Fail(error, "bad plane count");
        h.bitsPerPixel = r.U16();
        h.compression = r.U32();
        r.U32();  // image size
        r.U32();
        r.U32();
        h.colorsUsed = r.U32();
        r.U32();
        // Bit-field masks: inside the longer headers (red, green, blue from 52 bytes, alpha
        // from 56), after the 40-byte one (red, green, blue).
        const bool masksAfter = h.headerSize == 40 && h.compression == kBitfields;
        const int maskCount = masksAfter                                 ? 3
                              : h.headerSize >= 56 && h.headerSize != 64 ? 4
                              : h.headerSize == 52                       ? 3
                                                                         : 0;
        for (int i = 0; i < maskCount; ++i)
            masks[i] = r.U32();
        // Skips what is left of a longer header: 108 - 40 - 16 = 52 bytes. The case with masks
        // after the header must stay out, because 40 - 40 - 12 would wrap to a huge count.
        if (!masksAfter && !r.Skip(h.headerSize - 40 - 4 * size_t(maskCount)))
            return Fail(error, "file ends inside the header");
    } else {
        return Fail(error, "unknown header size");
    }
    if (!r.Ok())
        return Fail(error, "file ends inside the header");
    // A negative height marks rows stored from the top down; from here on height is a plain row
    // count.
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height;
    }
    h.paletteOffset = 14 + h.headerSize;
    if (h.headerSize == 40 && h.compression == kBitfields)
        h.paletteOffset += 12;  // masks follow
    if (!CheckImageSize(h.width, h.height, error)) {
        error = "BMP: " + error;
        return false;
    }
    switch (h.bitsPerPixel) {
    case 1:
    case 4:
    case 8:
        if (h.compression != kRgb && !(h.compression == kRle8 && h.bitsPerPixel == 8) &&
            !(h.compression == kRle4 && h.bitsPerPixel == 4))
            return Fail(error, "unsupported compression of a palettised picture");
        // WalkRle counts rows from the bottom, so it has no way to place such a picture.
        if (h.compression != kRgb && h.topDown)
            return Fail(error, "top-down RLE picture");
        // Keeps ReadPalette inside the 256-entry array, whatever the bit depth.
        if (h.colorsUsed > 256)
            return Fail(error, "palette larger than 256 entries");
        break;
    case 16:
    case 24:
    case 32:
        if (h.compression != kRgb && !(h.compression == kBitfields && h.bitsPerPixel != 24))
            return Fail(error, "unsupported compression of a truecolour picture");
        break;
    default: return Fail(error, "unsupported bit depth");
    }
    if (h.pixelOffset < h.paletteOffset || h.pixelOffset > size)
        return Fail(error, "pixel data outside the file");
    if (h.bitsPerPixel <= 8) {
        // A count of 0 means the full table for the depth, 16 entries for 4 bits. With a 40-byte
        // header and 256 four-byte entries, the pixels can start no earlier than 54 + 1024 = 1078.
        const size_t count = h.colorsUsed ? h.colorsUsed : (size_t(1) << h.bitsPerPixel);
        if (h.paletteOffset + count * h.paletteEntrySize > h.pixelOffset)
            return Fail(error, "palette runs into the pixel data");
    } else if (h.compression == kBitfields) {
        if (h.headerSize == 40) {
            ByteReader m(data + 54, size - 54);  // pixelOffset >= 66 was checked above
            for (int i = 0; i < 3; ++i)
                masks[i] = m.U32();
        }
        if (!SetChannel(masks[0], h.bitsPerPixel, h.red) || !SetChannel(masks[1], h.bitsPerPixel, h.green) ||
            !SetChannel(masks[2], h.bitsPerPixel, h.blue) || !SetChannel(masks[3], h.bitsPerPixel, h.alpha))
            return Fail(error, "bad colour mask");
    } else if (h.bitsPerPixel == 16) {
        // The default 16-bit layout is 5 bits per channel; the top bit is ignored and, with no
        // alpha mask, pixels come out opaque.
        SetChannel(0x7C00, 16, h.red);
        SetChannel(0x03E0, 16, h.green);
        SetChannel(0x001F, 16, h.blue);
    } else {
        SetChannel(0x00FF0000, 32, h.red);
        SetChannel(0x0000FF00, 32, h.green);
        SetChannel(0x000000FF, 32, h.blue);
        if (h.bitsPerPixel == 32)
            SetChannel(0xFF000000, 32, h.alpha);
        h.opaqueIfNoAlpha = true;
    }
    // Compressed data has no size that follows from the picture's, so the only check is to walk it
    // to its end mark.
    if (h.compression == kRle8 || h.compression == kRle4)
        return WalkRle(data, size, h, nullptr, error);
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, stored in 16 bytes.
    // Bytes after the last row are tolerated.
    const uint64_t rowBytes = ((static_cast<uint64_t>(h.width) * h.bitsPerPixel + 31) / 32) * 4;
    if (rowBytes * static_cast<uint64_t>(h.height) > size - h.pixelOffset)
        return Fail(error, "pixel data runs past the end of the file");
    return true;
}

void ReadPalette(const uint8_t* data, const BmpHeader& h, DecodedImage& out) {
    const size_t count = h.colorsUsed ? h.colorsUsed : (size_t(1) << h.bitsPerPixel);
    const uint8_t* p = data + h.paletteOffset;  // inside the file, checked by ReadHeader
    // Entries are stored blue, green, red; a fourth byte is ignored and alpha set to 255. Entries
    // beyond count keep what the caller put there, opaque black from DecodeImage.
    for (size_t i = 0; i < count; ++i, p += h.paletteEntrySize)
        out.palette[i] = PackArgb(255, p[2], p[1], p[0]);
}

void DecodeTruecolour(const uint8_t* data, const BmpHeader& h, DecodedImage& out) {
    const size_t w = static_cast<size_t>(h.width), rows = static_cast<size_t>(h.height);
    const size_t bytes = h.bitsPerPixel / 8;
    const size_t rowBytes = ((w * h.bitsPerPixel + 31) / 32) * 4;
    out.argb.assign(w * rows, 0);
    bool anyAlpha = false;
    for (size_t row = 0; row < rows; ++row) {
        const uint8_t* src = data + h.pixelOffset + row * rowBytes;  // checked by ReadHeader
        uint32_t* dst = out.argb.data() + (h.topDown ? row : rows - 1 - row) * w;
        for (size_t x = 0; x < w; ++x, src += bytes) {
            uint32_t v = 0;
            // Builds the pixel with its first byte lowest, which is the order the masks refer to.
            for (size_t i = 0; i < bytes; ++i)
                v |= uint32_t(src[i]) << (8 * i);
            const uint32_t a = h.alpha.mask ? ChannelValue(v, h.alpha) : 255;
            anyAlpha = anyAlpha || a != 0;
            dst[x] = PackArgb(a, ChannelValue(v, h.red), ChannelValue(v, h.green), ChannelValue(v, h.blue));
        }
    }
    // Can be decided only after the last pixel, hence the second pass. A picture with bit-field
    // masks never gets here with the flag set, so its all-zero alpha stays transparent.
    if (h.opaqueIfNoAlpha && !anyAlpha)
        for (uint32_t& px : out.argb)
            px |= 0xFF000000u;
}
}  // namespace

bool MeasureBmp(const uint8_t* data, size_t size, ImageInfo& info, std::string& error) {
    BmpHeader h;
    if (!ReadHeader(data, size, h, error))
        return false;
    info.width = static_cast<int32_t>(h.width);
    info.height = static_cast<int32_t>(h.height);
    info.paletted = h.bitsPerPixel <= 8;
    return true;
}

// Reads the header anew, so it does not depend on an earlier MeasureBmp. RLE data is therefore
// walked twice, first to check it and then to store indices.
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
    BmpHeader h;
    if (!ReadHeader(data, size, h, error))
        return false;
    out.info.width = static_cast<int32_t>(h.width);
    out.info.height = static_cast<int32_t>(h.height);
    out.info.paletted = h.bitsPerPixel <= 8;
    if (!out.info.paletted) {
        DecodeTruecolour(data, h, out);
        return true;
    }

    ReadPalette(data, h, out);
    const size_t w = static_cast<size_t>(h.width), rows = static_cast<size_t>(h.height);
    // The zero fill matters for RLE, where moves and early line ends leave pixels unwritten.
    out.indices.assign(w * rows, 0);
    if (h.compression != kRgb)
        return WalkRle(data, size, h, out.indices.data(), error);

    const size_t rowBytes = ((w * h.bitsPerPixel + 31) / 32) * 4;
    const unsigned bits = h.bitsPerPixel;
    const unsigned mask = (1u << bits) - 1;
    for (size_t row = 0; row < rows; ++row) {
        const uint8_t* src = data + h.pixelOffset + row * rowBytes;  // checked by ReadHeader
        const size_t dy = h.topDown ? row : rows - 1 - row;
        uint8_t* dst = out.indices.data() + dy * w;
        for (size_t x = 0; x < w; ++x) {
            const size_t bit = x * bits;
            // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte
            // 1, shift 0, the low half. At 1 bit, x = 10 is byte 1, shift 5.
            const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
            dst[x] = static_cast<uint8_t>((src[bit / 8] >> shift) & mask);
        }
    }
    return true;
}

// Replaces the contents of out. It checks nothing itself: the caller must supply a positive size,
// 256 palette entries and rows at least width bytes long.
void EncodeBmp8(int width, int height, const uint8_t* indices, int pitch, const uint32_t* palette,
                std::vector<uint8_t>& out) {
    const uint32_t rowBytes = (static_cast<uint32_t>(width) + 3) & ~3u;
    // 1078 bytes of headers and palette; a 5 x 3 picture adds three rows of 8 bytes, making a file
    // of 1102.
    const uint32_t pixelOffset = 14 + 40 + 256 * 4;
    const uint32_t imageSize = rowBytes * static_cast<uint32_t>(height);
    out.clear();
    ByteWriter w(out);
    w.U8('B');
    w.U8('M');
    w.U32(pixelOffset + imageSize);
    w.U32(0);
    w.U32(pixelOffset);
    w.U32(40);
    w.I32(width);
    w.I32(height);  // bottom row first
    w.U16(1);
    w.U16(8);
    w.U32(kRgb);
    w.U32(imageSize);
    w.U32(2835);  // 72 dpi
    w.U32(2835);
    w.U32(256);
    w.U32(256);
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = palette[i];
        w.U8(static_cast<uint8_t>(c));
        w.U8(static_cast<uint8_t>(c >> 8));
        w.U8(static_cast<uint8_t>(c >> 16));
        w.U8(0);
    }
    // Rows go out last first to match the positive height; y is signed so that the loop can end at
    // -1. Only width bytes of each pitch are copied, then zeros fill the row to its 4-byte
    // boundary.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = indices + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        w.Bytes(row, static_cast<size_t>(width));
        for (uint32_t pad = static_cast<uint32_t>(width); pad < rowBytes; ++pad)
            w.U8(0);
    }
}

}  // namespace kvplat
