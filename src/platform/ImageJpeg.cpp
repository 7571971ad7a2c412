// JPEG pictures. The marker structure is walked here first, so that a file cut short (no end
// mark) or with segments reaching past its end is refused before stb decodes it; the walk
// also gives the size for measuring without decoding.
#include "platform/ImageCodec.h"

namespace kvplat {
namespace {
bool Fail(std::string& error, const char* why) {
    error = std::string("JPEG: ") + why;
    return false;
}

bool IsFrameMarker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

bool WalkJpeg(const uint8_t* d, size_t size, ImageInfo& info, std::string& error) {
    if (size < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return Fail(error, "not a JPEG picture");
    size_t pos = 2;
    bool frame = false, scan = false;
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
        if (IsFrameMarker(m)) {
            if (len < 8)
                return Fail(error, "frame header too short");
            if (frame)
                return Fail(error, "second frame header");
            info.height = (int32_t(d[pos + 3]) << 8) | d[pos + 4];
            info.width = (int32_t(d[pos + 5]) << 8) | d[pos + 6];
            frame = true;
        }
        pos += len;
        if (m != 0xDA)
            continue;
        if (!frame)
            return Fail(error, "scan before the frame header");
        scan = true;
        // Entropy-coded data up to the next marker that is neither stuffing nor a restart.
        for (;;) {
            if (pos + 1 >= size)
                return Fail(error, "file ends inside the picture data");
            if (d[pos] == 0xFF && d[pos + 1] != 0x00 && d[pos + 1] != 0xFF &&
                !(d[pos + 1] >= 0xD0 && d[pos + 1] <= 0xD7))
                break;
            ++pos;
        }
    }
    if (!frame || !scan)
        return Fail(error, "no picture data");
    if (!CheckImageSize(info.width, info.height, error)) {
        error = "JPEG: " + error;
        return false;
    }
    info.paletted = false;
    return true;
}
}  // namespace

bool MeasureJpeg(const uint8_t* data, size_t size, ImageInfo& info, std::string& error) {
    return WalkJpeg(data, size, info, error);
}

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string& error) {
    if (!WalkJpeg(data, size, out.info, error))
        return false;
    return StbDecodeArgb(data, size, out.info.width, out.info.height, out.argb, error);
}

}  // namespace kvplat
