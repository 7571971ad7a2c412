// Windows bitmaps. Palettised pictures (1, 4 and 8 bits, uncompressed or RLE8) are read here
// into 8-bit indices and their palette; truecolour pictures (16, 24, 32 bits) go to stb once
// their pixel rows are known to lie inside the file.
#include "common/ByteIO.h"
#include "platform/ImageCodec.h"

namespace kvplat {
namespace {
constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kBitfields = 3;

struct BmpHeader {
    uint32_t pixelOffset = 0;
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;  // rows
    bool topDown = false;
    uint16_t bitsPerPixel = 0;
    uint32_t compression = kRgb;
    uint32_t colorsUsed = 0;
    size_t paletteOffset = 0;
    size_t paletteEntrySize = 4;
};

bool Fail(std::string& error, const char* why) {
    error = std::string("BMP: ") + why;
    return false;
}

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
    if (h.headerSize == 12) {
        h.width = r.U16();
        h.height = r.I16();
        if (r.U16() != 1)
            return Fail(error, "bad plane count");
        h.bitsPerPixel = r.U16();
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
        if (!r.Skip(h.headerSize - 40))
            return Fail(error, "file ends inside the header");
    } else {
        return Fail(error, "unknown header size");
    }
    if (!r.Ok())
        return Fail(error, "file ends inside the header");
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
        if (h.compression != kRgb && !(h.compression == kRle8 && h.bitsPerPixel == 8))
            return Fail(error, "unsupported compression of a palettised picture");
        if (h.compression == kRle8 && h.topDown)
            return Fail(error, "top-down RLE picture");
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
    if (h.compression != kRle8) {
        const uint64_t rowBytes = ((static_cast<uint64_t>(h.width) * h.bitsPerPixel + 31) / 32) * 4;
        if (rowBytes * static_cast<uint64_t>(h.height) > size - h.pixelOffset)
            return Fail(error, "pixel data runs past the end of the file");
    }
    return true;
}

bool ReadPalette(const uint8_t* data, size_t size, const BmpHeader& h, DecodedImage& out,
                 std::string& error) {
    size_t count = h.colorsUsed ? h.colorsUsed : (size_t(1) << h.bitsPerPixel);
    if (h.paletteOffset + count * h.paletteEntrySize > h.pixelOffset || h.paletteOffset > size)
        return Fail(error, "palette runs into the pixel data");
    ByteReader r(data + h.paletteOffset, size - h.paletteOffset);
    for (size_t i = 0; i < count; ++i) {
        uint8_t b = r.U8(), g = r.U8(), red = r.U8();
        if (h.paletteEntrySize == 4)
            r.U8();
        out.palette[i] = PackArgb(255, red, g, b);
    }
    return r.Ok() || Fail(error, "file ends inside the palette");
}

bool DecodeRle8(const uint8_t* data, size_t size, const BmpHeader& h, DecodedImage& out, std::string& error) {
    ByteReader r(data + h.pixelOffset, size - h.pixelOffset);
    const int64_t w = h.width, rows = h.height;
    int64_t x = 0, y = 0;  // y counts from the bottom row
    auto put = [&](uint8_t v) {
        if (x >= w || y >= rows)
            return false;
        out.indices[static_cast<size_t>((rows - 1 - y) * w + x)] = v;
        ++x;
        return true;
    };
    for (;;) {
        uint8_t count = r.U8();
        uint8_t value = r.U8();
        if (!r.Ok())
            return Fail(error, "RLE data ends without its end mark");
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                if (!put(value))
                    return Fail(error, "RLE run leaves the picture");
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of picture
            return true;
        } else if (value == 2) {  // move
            x += r.U8();
            y += r.U8();
            if (!r.Ok())
                return Fail(error, "RLE data ends without its end mark");
            if (x > w || y > rows)
                return Fail(error, "RLE move leaves the picture");
        } else {  // literal bytes, padded to an even count
            for (int i = 0; i < value; ++i)
                if (!put(r.U8()))
                    return Fail(error, "RLE run leaves the picture");
            if (value & 1)
                r.U8();
            if (!r.Ok())
                return Fail(error, "RLE data ends without its end mark");
        }
    }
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

bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
    BmpHeader h;
    if (!ReadHeader(data, size, h, error))
        return false;
    out.info.width = static_cast<int32_t>(h.width);
    out.info.height = static_cast<int32_t>(h.height);
    out.info.paletted = h.bitsPerPixel <= 8;
    if (!out.info.paletted)
        return StbDecodeArgb(data, size, out.info.width, out.info.height, out.argb, error);

    if (!ReadPalette(data, size, h, out, error))
        return false;
    const size_t w = static_cast<size_t>(h.width), rows = static_cast<size_t>(h.height);
    out.indices.assign(w * rows, 0);
    if (h.compression == kRle8)
        return DecodeRle8(data, size, h, out, error);

    const size_t rowBytes = ((w * h.bitsPerPixel + 31) / 32) * 4;
    const unsigned bits = h.bitsPerPixel;
    const unsigned mask = (1u << bits) - 1;
    for (size_t row = 0; row < rows; ++row) {
        const uint8_t* src = data + h.pixelOffset + row * rowBytes;  // checked by ReadHeader
        const size_t dy = h.topDown ? row : rows - 1 - row;
        uint8_t* dst = out.indices.data() + dy * w;
        for (size_t x = 0; x < w; ++x) {
            const size_t bit = x * bits;
            const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
            dst[x] = static_cast<uint8_t>((src[bit / 8] >> shift) & mask);
        }
    }
    return true;
}

void EncodeBmp8(int width, int height, const uint8_t* indices, int pitch, const uint32_t* palette,
                std::vector<uint8_t>& out) {
    const uint32_t rowBytes = (static_cast<uint32_t>(width) + 3) & ~3u;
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
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = indices + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        w.Bytes(row, static_cast<size_t>(width));
        for (uint32_t pad = static_cast<uint32_t>(width); pad < rowBytes; ++pad)
            w.U8(0);
    }
}

}  // namespace kvplat
