/*
 * Picks a decoder by file name and hands the bytes to it. ImageTypeFromName yields the type that
 * MeasureImage and DecodeImage switch on; both reset their result first, and both refuse null
 * data. CheckImageSize is the shared size limit, which the format readers call before they rely on
 * a picture's dimensions.
 */
#include <cctype>
#include <cstring>

#include "platform/ImageCodec.h"

namespace kvplat {

ImageFileType ImageTypeFromName(const char* fileName) {
    if (!fileName)
        return ImageFileType::Unknown;
    // The last dot counts, so "a.b.TGA" is a TGA.
    const char* dot = std::strrchr(fileName, '.');
    if (!dot)
        return ImageFileType::Unknown;
    std::string ext;
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    for (const char* p = dot + 1; *p; ++p)
        ext += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    if (ext == "bmp")
        return ImageFileType::Bmp;
    // The setup tool's font picture (".vex") is a TGA under its own extension.
    if (ext == "tga" || ext == "vex")
        return ImageFileType::Tga;
    if (ext == "jpg")
        return ImageFileType::Jpeg;
    if (ext == "rgb")
        return ImageFileType::Sgi;
    return ImageFileType::Unknown;
}

bool CheckImageSize(int64_t width, int64_t height, std::string& error) {
    if (width <= 0 || height <= 0) {
        error = "picture without pixels";
        return false;
    }
    // The product is formed only once both sides are within the limit, so it cannot overflow. 4096
    // x 4096 just passes; 16384 x 16384 does not.
    if (width > kMaxImageSide || height > kMaxImageSide || width * height > kMaxImagePixels) {
        error = "picture too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return false;
    }
    return true;
}

bool MeasureImage(ImageFileType type, const uint8_t* data, size_t size, ImageInfo& info, std::string& error) {
    info = ImageInfo{};
    if (!data) {
        error = "no image data";
        return false;
    }
    switch (type) {
    case ImageFileType::Bmp: return MeasureBmp(data, size, info, error);
    case ImageFileType::Tga: return MeasureTga(data, size, info, error);
    case ImageFileType::Jpeg: return MeasureJpeg(data, size, info, error);
    case ImageFileType::Sgi: return MeasureSgi(data, size, info, error);
    default: error = "unknown image file type"; return false;
    }
}

bool DecodeImage(ImageFileType type, const uint8_t* data, size_t size, DecodedImage& out,
                 std::string& error) {
    out = DecodedImage{};
    // Set before decoding, so indices beyond a short palette show as black.
    for (uint32_t& e : out.palette)
        e = 0xFF000000u;
    bool ok = false;
    if (!data) {
        error = "no image data";
        return false;
    }
    switch (type) {
    case ImageFileType::Bmp: ok = DecodeBmp(data, size, out, error); break;
    case ImageFileType::Tga: ok = DecodeTga(data, size, out, error); break;
    case ImageFileType::Jpeg: ok = DecodeJpeg(data, size, out, error); break;
    case ImageFileType::Sgi: ok = DecodeSgi(data, size, out, error); break;
    default: error = "unknown image file type"; break;
    }
    // Drops anything a failed decoder had already stored.
    if (!ok)
        out = DecodedImage{};
    return ok;
}

}  // namespace kvplat
