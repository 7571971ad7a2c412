/*
 * Moves pictures between encoded bytes, a VexImage record and raw pixel layouts. Decoding fills
 * the record's source side with pixels and a palette that the record owns; a caller may instead
 * point the source at its own memory, which VexFree does not delete. VexConvertRaw turns the
 * source into the destination, passing each pixel through a 0xAARRGGBB word when the layouts
 * differ. Saving builds on that: truecolour output is first converted to tightly packed rows, then
 * encoded in memory, and only then written to disk. Failures return false and leave a text for
 * VexGetLastError.
 */
#include "platform/Image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ImageCodec.h"

namespace kvplat {
namespace {
// Each thread has its own text, so a failure on one thread does not replace the message another is
// about to read.
thread_local std::string g_lastError;

// Always returns false, so a failing function can record its reason and return in one statement.
bool SetError(const std::string& text) {
    g_lastError = text;
    return false;
}

// Rounds a row up to a multiple of 4 bytes: 5 pixels of 1 byte take 8, and 3 pixels of 3 bytes
// take 12 instead of 9.
int32_t PitchOf(int32_t width, int32_t bytesPerPixel) { return (width * bytesPerPixel + 3) & ~3; }

// The Expand helpers fill the low bits with a copy of the high ones, so 0 stays 0 and the maximum
// becomes 255. Expand5(16) is 128 | 4 = 132. Shifting the result back down gives the original
// value, so WritePixel restores it exactly.
uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }
uint32_t Expand4(uint32_t v) { return (v << 4) | v; }

// Returns one pixel as 0xAARRGGBB. Formats without alpha come out opaque, and a palette entry is
// returned as it stands, including its top byte. The palette may be null only when the format is
// not the 8-bit one.
uint32_t ReadPixel(int32_t format, const uint8_t* p, const uint32_t* palette) {
    switch (format) {
    case kPixFmtPal8: return palette[p[0]];
    case kPixFmtABGR32: return PackArgb(p[3], p[0], p[1], p[2]);
    case kPixFmtARGB32: return PackArgb(p[3], p[2], p[1], p[0]);
    case kPixFmtBGR24: return PackArgb(255, p[0], p[1], p[2]);
    case kPixFmtRGB24: return PackArgb(255, p[2], p[1], p[0]);
    default: break;
    }
    // What is left are the 16-bit formats, low byte first. Building the value from bytes makes the
    // result independent of the machine's byte order and of alignment.
    const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
    switch (format) {
    case kPixFmtRGB565: return PackArgb(255, Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31));
    case kPixFmtXRGB1555:
        return PackArgb(255, Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
    case kPixFmtARGB4444:
        return PackArgb(Expand4(v >> 12), Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15));
    default:  // kPixFmtARGB1555
        return PackArgb((v & 0x8000) ? 255 : 0, Expand5((v >> 10) & 31), Expand5((v >> 5) & 31),
                        Expand5(v & 31));
    }
}

// The inverse of ReadPixel for formats other than the 8-bit one, which VexConvertRaw never sends
// here. Channels are cut down to their top bits without rounding, so 255 becomes 31 in five bits
// and 7 becomes 0.
void WritePixel(int32_t format, uint8_t* p, uint32_t c) {
    const uint32_t a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    uint32_t v = 0;
    switch (format) {
    case kPixFmtABGR32:
        p[0] = uint8_t(r);
        p[1] = uint8_t(g);
        p[2] = uint8_t(b);
        p[3] = uint8_t(a);
        return;
    case kPixFmtARGB32:
        p[0] = uint8_t(b);
        p[1] = uint8_t(g);
        p[2] = uint8_t(r);
        p[3] = uint8_t(a);
        return;
    case kPixFmtBGR24:
        p[0] = uint8_t(r);
        p[1] = uint8_t(g);
        p[2] = uint8_t(b);
        return;
    case kPixFmtRGB24:
        p[0] = uint8_t(b);
        p[1] = uint8_t(g);
        p[2] = uint8_t(r);
        return;
    case kPixFmtRGB565: v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3); break;
    case kPixFmtXRGB1555: v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); break;
    case kPixFmtARGB4444: v = ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4); break;
    // One bit of alpha is set from 128 upward, so 127 is stored as transparent and 128 as opaque.
    default: v = (a >= 128 ? 0x8000u : 0u) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3); break;
    }
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// The loops that walk pixels rely on these checks. A size of 0 passes, while a negative pitch
// fails for any size. The buffer's real length is unknown here, so the caller must make it cover
// pitch times height.
bool CheckDesc(const VexGfxDef& d, const char* which) {
    const int32_t bpp = PixelFormatBytes(d.pixelFormat);
    if (!d.pixels)
        return SetError(std::string(which) + " has no pixels");
    if (bpp == 0)
        return SetError(std::string(which) + " has an unknown pixel format");
    if (d.bytesPerPixel != bpp)
        return SetError(std::string(which) + ": bytes per pixel do not match the format");
    if (d.width < 0 || d.height < 0)
        return SetError(std::string(which) + " has a negative size");
    // Compared in 64 bits, because width times bytes per pixel could overflow 32 bits and let a
    // short pitch through.
    if (int64_t(d.pitch) < int64_t(d.width) * bpp)
        return SetError(std::string(which) + ": pitch shorter than a row");
    return true;
}

// The casts match the types allocated in VexConvertMemFile, as delete[] requires. Clearing the
// pointers makes a second call harmless.
void FreeOwned(VexImage* image) {
    delete[] static_cast<uint8_t*>(image->ownPixels);
    delete[] image->ownPalette;
    image->ownPixels = nullptr;
    image->ownPalette = nullptr;
}
}  // namespace

int32_t PixelFormatBytes(int32_t format) {
    switch (format) {
    case kPixFmtPal8: return 1;
    case kPixFmtABGR32:
    case kPixFmtARGB32: return 4;
    case kPixFmtBGR24:
    case kPixFmtRGB24: return 3;
    case kPixFmtRGB565:
    case kPixFmtXRGB1555:
    case kPixFmtARGB4444:
    case kPixFmtARGB1555: return 2;
    default: return 0;
    }
}

// Overwrites the record without freeing anything, so it is for a fresh record; one that owns
// pixels goes through VexFree first.
void VexInit(VexImage* image) {
    if (image)
        *image = VexImage{};
}

void VexFree(VexImage* image) {
    if (!image)
        return;
    // The source pointers are cleared only where they refer to the record's own memory, which is
    // about to go. Borrowed pixels or a borrowed palette stay attached, and the sizes and format
    // are left as they were.
    if (image->src.pixels == image->ownPixels)
        image->src.pixels = nullptr;
    if (image->src.palette == image->ownPalette)
        image->src.palette = nullptr;
    FreeOwned(image);
    image->ownFlags = 0;
}

// Describes the picture as VexConvertMemFile would lay it out, without decoding the pixels or
// setting a pixel pointer. The description is written only on success.
bool VexGetFileFormatFromMem(VexGfxDef* desc, const char* fileName, const void* bytes, uint32_t count) {
    if (!desc)
        return SetError("no description");
    ImageInfo info;
    std::string error;
    if (!MeasureImage(ImageTypeFromName(fileName), static_cast<const uint8_t*>(bytes), count, info, error))
        return SetError(std::string(fileName ? fileName : "") + ": " + error);
    *desc = VexGfxDef{};
    desc->width = info.width;
    desc->height = info.height;
    desc->bytesPerPixel = info.paletted ? 1 : 4;
    desc->pixelFormat = info.paletted ? kPixFmtPal8 : kPixFmtARGB32;
    // The pitch has to follow the same rule as in VexConvertMemFile, so that a buffer sized from
    // this description fits the decoded rows.
    desc->pitch = PitchOf(info.width, desc->bytesPerPixel);
    return true;
}

bool VexConvertMemFile(VexImage* image, const char* fileName, const void* bytes, uint32_t count) {
    if (!image)
        return SetError("no image record");
    DecodedImage pic;
    std::string error;
    if (!DecodeImage(ImageTypeFromName(fileName), static_cast<const uint8_t*>(bytes), count, pic, error))
        return SetError(std::string(fileName ? fileName : "") + ": " + error);
    // The old picture is freed only after decoding has succeeded, so a failure leaves the record
    // untouched.
    VexFree(image);
    VexGfxDef& d = image->src;
    d = VexGfxDef{};
    d.width = pic.info.width;
    d.height = pic.info.height;
    d.bytesPerPixel = pic.info.paletted ? 1 : 4;
    d.pixelFormat = pic.info.paletted ? kPixFmtPal8 : kPixFmtARGB32;
    d.pitch = PitchOf(d.width, d.bytesPerPixel);
    // The trailing parentheses zero the block, so the padding bytes at the end of each row have a
    // defined value.
    auto* block = new uint8_t[size_t(d.pitch) * size_t(d.height)]();
    const size_t w = size_t(d.width);
    for (size_t y = 0; y < size_t(d.height); ++y) {
        uint8_t* row = block + y * size_t(d.pitch);
        if (pic.info.paletted) {
            // The decoder's rows are packed without padding, so its offset steps by the width
            // while the block steps by the pitch.
            std::memcpy(row, pic.indices.data() + y * w, w);
        } else {
            for (size_t x = 0; x < w; ++x)
                WritePixel(kPixFmtARGB32, row + x * 4, pic.argb[y * w + x]);
        }
    }
    image->ownPixels = block;
    d.pixels = block;
    if (pic.info.paletted) {
        // The record's palette always has 256 entries, the count VexConvertRaw copies between
        // palettes.
        image->ownPalette = new uint32_t[256];
        std::copy(pic.palette.begin(), pic.palette.end(), image->ownPalette);
        d.palette = image->ownPalette;
    }
    return true;
}

// Both sides must be described by the caller, and the destination memory must already exist. Only
// the top left area common to both is written: 100x50 into 80x60 fills 80x50 and leaves the other
// rows alone. Nothing is scaled.
bool VexConvertRaw(VexImage* image) {
    if (!image)
        return SetError("no image record");
    const VexGfxDef& s = image->src;
    const VexGfxDef& d = image->dst;
    if (!CheckDesc(s, "source") || !CheckDesc(d, "destination"))
        return false;
    if (d.pixelFormat == kPixFmtPal8 && s.pixelFormat != kPixFmtPal8)
        return SetError("cannot convert truecolour pixels to a palette");
    // A palette is needed only to look up colours. Copying 8-bit to 8-bit moves the bare indices
    // and works without one.
    if (s.pixelFormat == kPixFmtPal8 && d.pixelFormat != kPixFmtPal8 && !s.palette)
        return SetError("8-bit source without a palette");
    const size_t w = size_t(std::min(s.width, d.width)), h = size_t(std::min(s.height, d.height));
    const auto* src = static_cast<const uint8_t*>(s.pixels);
    auto* dst = static_cast<uint8_t*>(d.pixels);
    // Equal formats are copied by rows, which keeps every bit and leaves the padding of the
    // destination untouched. The indices are not remapped, so the palette is copied along when
    // both sides have separate ones.
    if (s.pixelFormat == d.pixelFormat) {
        for (size_t y = 0; y < h; ++y)
            std::memmove(dst + y * size_t(d.pitch), src + y * size_t(s.pitch), w * size_t(s.bytesPerPixel));
        if (s.pixelFormat == kPixFmtPal8 && s.palette && d.palette && s.palette != d.palette)
            std::memcpy(d.palette, s.palette, 256 * sizeof(uint32_t));
        return true;
    }
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* sr = src + y * size_t(s.pitch);
        uint8_t* dr = dst + y * size_t(d.pitch);
        for (size_t x = 0; x < w; ++x)
            WritePixel(d.pixelFormat, dr + x * size_t(d.bytesPerPixel),
                       ReadPixel(s.pixelFormat, sr + x * size_t(s.bytesPerPixel), s.palette));
    }
    return true;
}

// The output is cleared before anything is checked, so a refused picture leaves it empty. The
// image itself is only read.
bool VexSaveBitmapToMemory(VexImage* image, int formatCode, std::vector<uint8_t>& out) {
    out.clear();
    if (!image)
        return SetError("no image record");
    const VexGfxDef& s = image->src;
    if (!CheckDesc(s, "source"))
        return false;
    if (s.pixelFormat == kPixFmtPal8 && !s.palette)
        return SetError("8-bit source without a palette");
    // CheckDesc lets a size of 0 through, so an empty picture has to be turned away here.
    if (s.width == 0 || s.height == 0)
        return SetError("empty picture");
    // The 8-bit BMP keeps its indices and palette, so it is encoded straight from the source rows
    // with their own pitch and skips the conversion below.
    if (formatCode == kVexSaveBmp8) {
        if (s.pixelFormat != kPixFmtPal8)
            return SetError("an 8-bit BMP needs an 8-bit source");
        EncodeBmp8(s.width, s.height, static_cast<const uint8_t*>(s.pixels), s.pitch, s.palette, out);
        return true;
    }

    int components = 0;
    enum { Bmp, Tga, TgaRle, Jpg, Png } kind;
    int quality = 0;
    switch (formatCode) {
    case 1:
        kind = Bmp;
        components = 3;
        break;
    case 2:
        kind = Bmp;
        components = 4;
        break;
    case 3:
        kind = Tga;
        components = 3;
        break;
    case 4:
        kind = Tga;
        components = 4;
        break;
    case 5:
        kind = TgaRle;
        components = 3;
        break;
    case 6:
        kind = TgaRle;
        components = 4;
        break;
    case kVexSavePng:
        kind = Png;
        components = 4;
        break;
    default:
        // Remaining codes carry the JPEG quality in steps of ten: 110 means quality 10 and 200
        // means 100, while 115 is refused.
        if (formatCode < 110 || formatCode > 200 || formatCode % 10 != 0)
            return SetError("unknown save format " + std::to_string(formatCode));
        kind = Jpg;
        components = 3;
        quality = formatCode - 100;
        break;
    }
    // Rows packed tightly, bytes in R, G, B (, A) order as the writers take them.
    std::vector<uint8_t> packed(size_t(s.width) * size_t(s.height) * size_t(components));
    // A temporary record that borrows the source and writes into the packed vector, so the
    // caller's own destination side is not disturbed.
    VexImage conv;
    conv.src = s;
    conv.dst.pixels = packed.data();
    conv.dst.width = s.width;
    conv.dst.height = s.height;
    conv.dst.pixelFormat = components == 4 ? kPixFmtABGR32 : kPixFmtBGR24;
    conv.dst.bytesPerPixel = components;
    // No rounding to 4 bytes here, since the encoders get no pitch: a row of 5 pixels with 3
    // components is exactly 15 bytes.
    conv.dst.pitch = s.width * components;
    if (!VexConvertRaw(&conv))
        return false;

    bool ok = false;
    switch (kind) {
    case Bmp: ok = StbEncodeBmp(s.width, s.height, components, packed.data(), out); break;
    case Tga: ok = StbEncodeTga(s.width, s.height, components, packed.data(), false, out); break;
    case TgaRle: ok = StbEncodeTga(s.width, s.height, components, packed.data(), true, out); break;
    case Jpg: ok = StbEncodeJpg(s.width, s.height, packed.data(), quality, out); break;
    case Png: ok = StbEncodePng(s.width, s.height, components, packed.data(), out); break;
    }
    return ok || SetError("the encoder failed");
}

// The words are described as bytes in B, G, R, A order, which is how 0xAARRGGBB lies in memory on
// a little-endian machine. The const is cast away only to fit the record; saving does not write to
// the pixels.
bool VexSaveArgbPixels(const uint32_t* pixels, int32_t width, int32_t height, int formatCode,
                       const char* fileName) {
    VexImage image;
    VexInit(&image);
    image.src.pixels = const_cast<uint32_t*>(pixels);
    image.src.width = width;
    image.src.height = height;
    image.src.bytesPerPixel = 4;
    image.src.pixelFormat = kPixFmtARGB32;
    image.src.pitch = width * 4;
    const bool saved = VexSaveBitmap(&image, formatCode, fileName);
    image.src.pixels = nullptr;  // borrowed, not the record's own
    VexFree(&image);
    return saved;
}

// Rows must follow each other without padding, one byte a pixel, and the palette must have 256
// entries.
bool VexSavePal8Pixels(const uint8_t* pixels, const uint32_t* palette, int32_t width, int32_t height,
                       const char* fileName) {
    VexImage image;
    VexInit(&image);
    image.src.pixels = const_cast<uint8_t*>(pixels);
    image.src.palette = const_cast<uint32_t*>(palette);
    image.src.width = width;
    image.src.height = height;
    image.src.bytesPerPixel = 1;
    image.src.pixelFormat = kPixFmtPal8;
    image.src.pitch = width;
    const bool saved = VexSaveBitmap(&image, kVexSaveBmp8, fileName);
    image.src.pixels = nullptr;  // borrowed, not the record's own
    image.src.palette = nullptr;
    VexFree(&image);
    return saved;
}

bool VexSaveBitmap(VexImage* image, int formatCode, const char* fileName) {
    if (!image || !fileName || !*fileName)
        return SetError("no image or file name");
    std::vector<uint8_t> bytes;
    // Encoding is finished before the file is opened, so a refused picture or format does not
    // truncate a file that already exists.
    if (!VexSaveBitmapToMemory(image, formatCode, bytes))
        return false;
    std::string path = fileName;
    // Backslashes become forward slashes, so paths written either way open on each platform.
    std::replace(path.begin(), path.end(), '\\', '/');
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return SetError("cannot write " + path);
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered data may reach the disk only on closing, so a failed close counts as a failed save.
    // It is called even after a short write, so the handle is always released.
    const bool closed = std::fclose(file) == 0;
    return (wrote && closed) || SetError("cannot write " + path);
}

// The pointer stays good only until the next failure on the same thread. Success does not clear
// the text, so read it only after a call has returned false.
const char* VexGetLastError() { return g_lastError.c_str(); }

}  // namespace kvplat
