// JPEG pictures. The marker structure is walked here first, so that a file cut short (no end
// mark), with segments reaching past its end, with Huffman tables the format does not allow,
// with scans coded by tables no segment defined, or with far less coded data than its size
// needs, is refused before libjpeg-turbo decodes it; the walk also gives the size for
// measuring without decoding. The decoder then treats every warning about corrupt or missing
// data as an error, so a damaged file never comes out as a partly grey picture.
#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include <jerror.h>

#include "platform/ImageCodec.h"

#ifndef LIBJPEG_TURBO_VERSION_NUMBER
#error "jpeglib.h is not libjpeg-turbo's: install the Debian package libjpeg62-turbo-dev"
#endif

namespace kvplat {
namespace {
bool Fail(std::string& error, const char* why) {
    error = std::string("JPEG: ") + why;
    return false;
}

// More scans than any encoder writes (a progressive picture takes about ten) only make the
// decoder pass over the whole picture again and again.
constexpr int kMaxScans = 100;

bool IsFrameMarker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

struct FrameComponent {
    uint8_t id = 0;
    uint8_t h = 1, v = 1;
};

struct Frame {
    bool seen = false;
    bool progressive = false;
    int width = 0, height = 0;
    int maxH = 1, maxV = 1;
    std::vector<FrameComponent> components;
};

// Reads a frame header (segment body of `len` bytes at p, length field included).
bool ReadFrame(uint8_t marker, const uint8_t* p, size_t len, Frame& f, std::string& error) {
    if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2)
        return Fail(error, "only Huffman-coded baseline, extended and progressive pictures are read");
    if (len < 8)
        return Fail(error, "frame header too short");
    if (f.seen)
        return Fail(error, "second frame header");
    if (p[2] != 8)
        return Fail(error, "only 8-bit samples are read");
    f.height = (int(p[3]) << 8) | p[4];
    f.width = (int(p[5]) << 8) | p[6];
    const size_t n = p[7];
    if (n != 1 && n != 3)
        return Fail(error, "only grey and colour pictures of 1 or 3 components are read");
    if (len != 8 + 3 * n)
        return Fail(error, "frame header length does not match its components");
    for (size_t i = 0; i < n; ++i) {
        FrameComponent c;
        c.id = p[8 + 3 * i];
        c.h = p[9 + 3 * i] >> 4;
        c.v = p[9 + 3 * i] & 15;
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4)
            return Fail(error, "bad sampling factors");
        for (const FrameComponent& o : f.components)
            if (o.id == c.id)
                return Fail(error, "two components with the same id");
        f.maxH = std::max<int>(f.maxH, c.h);
        f.maxV = std::max<int>(f.maxV, c.v);
        f.components.push_back(c);
    }
    f.progressive = marker == 0xC2;
    f.seen = true;
    return true;
}

// Reads a Huffman table segment; each table may hold at most 256 codes.
bool ReadHuffmanTables(const uint8_t* p, size_t len, bool (&defined)[2][4], std::string& error) {
    size_t pos = 2;
    while (pos < len) {
        if (len - pos < 17)
            return Fail(error, "Huffman table segment too short");
        const uint8_t cls = p[pos] >> 4, id = p[pos] & 15;
        if (cls > 1 || id > 3)
            return Fail(error, "bad Huffman table class or number");
        size_t codes = 0;
        for (size_t i = 1; i <= 16; ++i)
            codes += p[pos + i];
        if (codes > 256)
            return Fail(error, "Huffman table with more than 256 codes");
        pos += 17;
        if (codes > len - pos)
            return Fail(error, "Huffman table runs past its segment");
        pos += codes;
        defined[cls][id] = true;
    }
    return true;
}

// Reads a scan header; every table the scan decodes with must be defined. Returns in
// `minBits` the fewest bits its coded data can take: each block of a scan that carries the DC
// coefficients takes at least one bit.
bool ReadScan(const uint8_t* p, size_t len, const Frame& f, const bool (&defined)[2][4], uint64_t& minBits,
              std::string& error) {
    if (!f.seen)
        return Fail(error, "scan before the frame header");
    if (len < 3)
        return Fail(error, "scan header too short");
    const size_t n = p[2];
    if (n < 1 || n > 4 || len != 6 + 2 * n)
        return Fail(error, "scan header length does not match its components");
    const uint8_t ss = p[3 + 2 * n], se = p[4 + 2 * n], ah = p[5 + 2 * n] >> 4;
    const bool usesDc = !f.progressive || (ss == 0 && ah == 0);
    const bool usesAc = !f.progressive ? true : ss > 0;
    const bool carriesDc = ss == 0;
    if (ss > 63 || se > 63 || ss > se)
        return Fail(error, "bad spectral range in a scan");
    minBits = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t id = p[3 + 2 * i], dc = p[4 + 2 * i] >> 4, ac = p[4 + 2 * i] & 15;
        const FrameComponent* c = nullptr;
        for (const FrameComponent& o : f.components)
            if (o.id == id)
                c = &o;
        if (!c)
            return Fail(error, "scan names a component the frame does not have");
        if ((usesDc && (dc > 3 || !defined[0][dc])) || (usesAc && (ac > 3 || !defined[1][ac])))
            return Fail(error, "scan uses a Huffman table that was not defined");
        if (carriesDc) {
            const uint64_t w = (uint64_t(f.width) * c->h + f.maxH - 1) / f.maxH;
            const uint64_t h = (uint64_t(f.height) * c->v + f.maxV - 1) / f.maxV;
            minBits += ((w + 7) / 8) * ((h + 7) / 8);
        }
    }
    return true;
}

bool WalkJpeg(const uint8_t* d, size_t size, ImageInfo& info, std::string& error) {
    if (size < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return Fail(error, "not a JPEG picture");
    size_t pos = 2;
    Frame frame;
    bool defined[2][4] = {};
    int scans = 0;
    for (;;) {
        if (pos >= size || d[pos] != 0xFF)
            return Fail(error, "damaged marker structure");
        while (pos < size && d[pos] == 0xFF)
            ++pos;  // fill bytes
        if (pos >= size)
            return Fail(error, "file ends without its end mark");
        const uint8_t m = d[pos++];
        if (m == 0xD9)
            break;  // end of picture
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7))
            continue;  // markers without a segment
        if (m == 0x00 || m == 0xD8)
            return Fail(error, "damaged marker structure");
        if (size - pos < 2)
            return Fail(error, "file ends inside a segment");
        const size_t len = (size_t(d[pos]) << 8) | d[pos + 1];
        if (len < 2 || len > size - pos)
            return Fail(error, "segment runs past the end of the file");
        const uint8_t* seg = d + pos;
        if (IsFrameMarker(m)) {
            if (!ReadFrame(m, seg, len, frame, error))
                return false;
            if (!CheckImageSize(frame.width, frame.height, error)) {
                error = "JPEG: " + error;
                return false;
            }
        } else if (m == 0xC4 && !ReadHuffmanTables(seg, len, defined, error)) {
            return false;
        }
        pos += len;
        if (m != 0xDA)
            continue;
        uint64_t minBits = 0;
        if (!ReadScan(seg, len, frame, defined, minBits, error))
            return false;
        if (++scans > kMaxScans)
            return Fail(error, "too many scans");
        // Entropy-coded data up to the next marker that is neither stuffing nor a restart.
        const size_t start = pos;
        for (;;) {
            if (pos + 1 >= size)
                return Fail(error, "file ends inside the picture data");
            if (d[pos] == 0xFF && d[pos + 1] != 0x00 && d[pos + 1] != 0xFF &&
                !(d[pos + 1] >= 0xD0 && d[pos + 1] <= 0xD7))
                break;
            ++pos;
        }
        if (uint64_t(pos - start) * 8 < minBits)
            return Fail(error, "picture data far too short for the size in the frame header");
    }
    if (!frame.seen || scans == 0)
        return Fail(error, "no picture data");
    info.width = frame.width;
    info.height = frame.height;
    info.paletted = false;
    return true;
}

struct ErrorExit {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorExit*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

// Level -1 is a warning: all of them but an unknown file-format revision mean corrupt data.
void OnMessage(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code != JWRN_JFIF_MAJOR)
        OnError(cinfo);
}

// Decodes into out (width * height pixels, already sized). No object with a destructor lives
// in this frame, so the jump out of the library leaves nothing behind.
bool DecodeWithLibrary(const uint8_t* data, size_t size, uint32_t* out, int width, int height,
                       char (&message)[JMSG_LENGTH_MAX]) {
    jpeg_decompress_struct cinfo;
    ErrorExit err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnError;
    err.mgr.emit_message = OnMessage;
    err.message[0] = 0;
    if (setjmp(err.jump)) {
        std::snprintf(message, sizeof message, "%s", err.message);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRA;  // 0xAARRGGBB in memory, alpha 255
    jpeg_start_decompress(&cinfo);
    if (int(cinfo.output_width) != width || int(cinfo.output_height) != height ||
        cinfo.output_components != 4) {
        std::snprintf(message, sizeof message, "size differs from the header");
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(out + size_t(cinfo.output_scanline) * size_t(width));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}
}  // namespace

bool MeasureJpeg(const uint8_t* data, size_t size, ImageInfo& info, std::string& error) {
    return WalkJpeg(data, size, info, error);
}

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
    if (!WalkJpeg(data, size, out.info, error))
        return false;
    out.argb.assign(size_t(out.info.width) * size_t(out.info.height), 0);
    char message[JMSG_LENGTH_MAX] = {};
    if (!DecodeWithLibrary(data, size, out.argb.data(), out.info.width, out.info.height, message)) {
        out.argb.clear();
        error = std::string("JPEG: ") + message;
        return false;
    }
    return true;
}

}  // namespace kvplat
