// SGI RGB pictures (".rgb"): 512-byte big-endian header, then channel planes stored row by
// row from the bottom, either verbatim or run-length coded with a table of row starts and
// lengths. One channel is grey, two grey and alpha, three RGB, four RGBA; 16-bit channels
// keep their high byte.
#include "common/ByteIO.h"
#include "platform/ImageCodec.h"

namespace kvplat {
namespace {
constexpr size_t kHeaderSize = 512;

// The defaults are only placeholders: ReadHeader fills these fields after its format and size
// limits have passed, and tests the file's length last, so use them only when it returned true.
struct SgiHeader {
    bool rle = false;
    unsigned bytesPerChannel = 1;
    int32_t width = 0;
    int32_t height = 0;
    unsigned channels = 1;
};

bool Fail(std::string& error, const char* why) {
    error = std::string("SGI: ") + why;
    return false;
}

// Checks everything that can be known without unpacking a row. Both MeasureSgi and DecodeSgi go
// through it, so they accept and refuse the same headers.
bool ReadHeader(const uint8_t* data, size_t size, SgiHeader& h, std::string& error) {
    if (size < kHeaderSize)
        return Fail(error, "file ends inside the header");
    ByteReader r(data, size);
    if (r.U16BE() != 474)
        return Fail(error, "not an SGI picture");
    const uint8_t storage = r.U8();
    const uint8_t bpc = r.U8();
    const uint16_t dimension = r.U16BE();
    uint32_t xsize = r.U16BE(), ysize = r.U16BE(), zsize = r.U16BE();
    // Steps over fields that play no part in decoding. Twelve bytes are read by now and 92 are
    // skipped, which puts the colormap field at offset 104.
    r.Skip(4 + 4 + 4 + 80);
    const uint32_t colormap = r.U32BE();
    if (storage > 1)
        return Fail(error, "unknown storage");
    if (bpc != 1 && bpc != 2)
        return Fail(error, "unsupported channel size");
    if (dimension < 1 || dimension > 3)
        return Fail(error, "bad dimension");
    // With fewer dimensions the later size fields carry no meaning, so they are overwritten before
    // any check looks at them. A dimension of 2 gives one channel whatever zsize said.
    if (dimension == 1)
        ysize = 1;
    if (dimension < 3)
        zsize = 1;
    if (zsize < 1 || zsize > 4)
        return Fail(error, "unsupported channel count");
    if (colormap != 0)
        return Fail(error, "colour-mapped SGI pictures are not supported");
    if (!CheckImageSize(xsize, ysize, error)) {
        error = "SGI: " + error;
        return false;
    }
    h.rle = storage == 1;
    h.bytesPerChannel = bpc;
    h.width = static_cast<int32_t>(xsize);
    h.height = static_cast<int32_t>(ysize);
    h.channels = zsize;
    // The sizes come from 16-bit fields, so the byte count can pass 32 bits and is worked out in
    // 64.
    const uint64_t rowCount = uint64_t(ysize) * zsize;
    if (h.rle) {
        // Each row of each channel has a 4-byte start and a 4-byte length: 100 rows of RGB need
        // 300 * 8 = 2400 bytes after the header.
        if (rowCount * 8 > size - kHeaderSize)
            return Fail(error, "row table runs past the end of the file");
    } else if (rowCount * xsize * bpc > size - kHeaderSize) {
        return Fail(error, "pixel data runs past the end of the file");
    }
    return true;
}

// Decodes one run-length coded row of `width` values into out; false when the row's bytes
// end early, leave their bounds or give a different number of values.
bool DecodeRow(const uint8_t* p, size_t len, unsigned bpc, size_t width, uint8_t* out) {
    size_t pos = 0, x = 0;
    auto next = [&](uint32_t& v) {
        // pos never passes len, so the subtraction cannot wrap. Comparing this way also covers the
        // second byte of a 16-bit value.
        if (bpc > len - pos)
            return false;
        v = bpc == 2 ? (uint32_t(p[pos]) << 8) | p[pos + 1] : p[pos];
        pos += bpc;
        return true;
    };
    for (;;) {
        uint32_t ctl;
        if (!next(ctl))
            return false;
        // The low seven bits are a count; bit 7 chooses between that many literal values and one
        // value repeated. With one byte per channel and width 5, the bytes 83 0A 0B 0C 02 FF 00
        // give 0A 0B 0C FF FF, and the zero count ends the row. A row without that closing zero is
        // refused even if its width is filled.
        const size_t count = ctl & 0x7F;
        if (count == 0)
            return x == width;
        // Keeps x at or below width, so neither branch below can write past the row.
        if (count > width - x)
            return false;
        if (ctl & 0x80) {
            for (size_t k = 0; k < count; ++k) {
                uint32_t v;
                if (!next(v))
                    return false;
                out[x++] = static_cast<uint8_t>(bpc == 2 ? v >> 8 : v);
            }
        } else {
            uint32_t v;
            if (!next(v))
                return false;
            for (size_t k = 0; k < count; ++k)
                out[x++] = static_cast<uint8_t>(bpc == 2 ? v >> 8 : v);
        }
    }
}
}  // namespace

// Run-length rows are not unpacked here, so a picture that measures well can still fail in
// DecodeSgi.
bool MeasureSgi(const uint8_t* data, size_t size, ImageInfo& info, std::string& error) {
    SgiHeader h;
    if (!ReadHeader(data, size, h, error))
        return false;
    info.width = h.width;
    info.height = h.height;
    info.paletted = false;
    return true;
}

bool DecodeSgi(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
    SgiHeader h;
    if (!ReadHeader(data, size, h, error))
        return false;
    out.info.width = h.width;
    out.info.height = h.height;
    const size_t w = size_t(h.width), rows = size_t(h.height);
    // planes[c] holds channel c, bottom row first.
    std::vector<std::vector<uint8_t>> planes(h.channels, std::vector<uint8_t>(w * rows));
    for (unsigned c = 0; c < h.channels; ++c) {
        for (size_t y = 0; y < rows; ++y) {
            uint8_t* dst = planes[c].data() + y * w;
            // Rows are numbered through all planes in turn: with 10 rows per plane, row 3 of
            // channel 2 is number 23.
            const size_t row = c * rows + y;
            if (!h.rle) {
                const uint8_t* src = data + kHeaderSize + row * w * h.bytesPerChannel;
                for (size_t x = 0; x < w; ++x)
                    dst[x] = src[x * h.bytesPerChannel];  // high byte first
                continue;
            }
            ByteReader table(data + kHeaderSize, size - kHeaderSize);
            table.Skip(row * 4);
            const uint32_t start = table.U32BE();
            // All starts come before all lengths. For row 23 of 30 the start lies at byte 92 of
            // the table and the length at (30 + 23) * 4 = 212.
            table.Seek((rows * h.channels + row) * 4);
            const uint32_t length = table.U32BE();
            if (!table.Ok())
                return Fail(error, "row table runs past the end of the file");
            // Starts count from the beginning of the file, not from the end of the header. Testing
            // start first keeps size - start from wrapping.
            if (start > size || length > size - start)
                return Fail(error, "row lies outside the file");
            if (!DecodeRow(data + start, length, h.bytesPerChannel, w, dst))
                return Fail(error, "damaged run-length row");
        }
    }
    out.argb.assign(w * rows, 0);
    for (size_t y = 0; y < rows; ++y) {
        for (size_t x = 0; x < w; ++x) {
            const size_t i = y * w + x;
            uint32_t r, g, b, a = 255;
            if (h.channels <= 2) {
                r = g = b = planes[0][i];
                if (h.channels == 2)
                    a = planes[1][i];
            } else {
                r = planes[0][i];
                g = planes[1][i];
                b = planes[2][i];
                if (h.channels == 4)
                    a = planes[3][i];
            }
            // The planes run from the bottom up and argb from the top down, so with 4 rows, plane
            // row 0 lands in output row 3.
            out.argb[(rows - 1 - y) * w + x] = PackArgb(a, r, g, b);
        }
    }
    return true;
}

}  // namespace kvplat
