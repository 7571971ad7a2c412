#pragma once
// Decoders of the image layer (internal). Every decoder checks each size it reads against
// the bytes it was given: a truncated or lying file fails with a message, never with a read
// past the buffer. Pictures come out as 32-bit 0xAARRGGBB pixels or, for palettised BMP and
// TGA files, as 8-bit indices with a 256-entry palette.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvplat {

enum class ImageFileType { Unknown, Bmp, Tga, Jpeg, Sgi };

// Largest picture side and pixel count the decoders accept.
constexpr int32_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t(1) << 24;

struct ImageInfo {
    int32_t width = 0;
    int32_t height = 0;
    bool paletted = false;  // 8-bit indices with a palette
};

struct DecodedImage {
    ImageInfo info;
    std::vector<uint32_t> argb;           // width * height, top row first (32-bit pictures)
    std::vector<uint8_t> indices;         // width * height, top row first (paletted pictures)
    std::array<uint32_t, 256> palette{};  // 0xAARRGGBB; unused entries opaque black
};

// The type by the name's extension (".bmp", ".tga", ".jpg", ".rgb"; letter case ignored). A
// ".vex" file is a TGA.
ImageFileType ImageTypeFromName(const char* fileName);

// Size and kind of a picture from its headers only.
bool MeasureImage(ImageFileType type, const uint8_t* data, size_t size, ImageInfo& info, std::string& error);
// The whole picture.
bool DecodeImage(ImageFileType type, const uint8_t* data, size_t size, DecodedImage& out, std::string& error);

// Per format.
bool MeasureBmp(const uint8_t* data, size_t size, ImageInfo& info, std::string& error);
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);
bool MeasureTga(const uint8_t* data, size_t size, ImageInfo& info, std::string& error);
bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);
bool MeasureSgi(const uint8_t* data, size_t size, ImageInfo& info, std::string& error);
bool DecodeSgi(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);
bool MeasureJpeg(const uint8_t* data, size_t size, ImageInfo& info, std::string& error);
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string& error);

// The stb encoders; data holds width * height pixels of `components` bytes (RGB or RGBA).
bool StbEncodeBmp(int width, int height, int components, const void* data, std::vector<uint8_t>& out);
bool StbEncodeTga(int width, int height, int components, const void* data, bool rle,
                  std::vector<uint8_t>& out);
bool StbEncodeJpg(int width, int height, const void* data, int quality, std::vector<uint8_t>& out);
bool StbEncodePng(int width, int height, int components, const void* data, std::vector<uint8_t>& out);
// An uncompressed 8-bit BMP with its 256-entry palette (alpha dropped); rows of `pitch` bytes.
void EncodeBmp8(int width, int height, const uint8_t* indices, int pitch, const uint32_t* palette,
                std::vector<uint8_t>& out);

// Checks a size against the limits above; fills error when it is out of range.
bool CheckImageSize(int64_t width, int64_t height, std::string& error);

inline uint32_t PackArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace kvplat
