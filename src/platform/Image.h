#pragma once
// The image layer: decoding of BMP, TGA, JPEG and SGI RGB files held in memory, conversion
// of pixels between the library's pixel formats, and saving as BMP, TGA or JPEG.
//
// Every call works on one image record: a source description, four fields of the layer's
// own, and a destination description. Decoded pictures are 32-bit 0xAARRGGBB or, for
// palettised BMP and TGA files, 8-bit indices with a 256-entry palette; the record owns them
// until VexFree. Failures return false; VexGetLastError tells why.
#include <cstdint>
#include <vector>

namespace kvplat {

// Pixel formats (the library's pixel format codes).
enum PixelFormatCode : int32_t {
    kPixFmtNone = 0,
    kPixFmtPal8 = 1,       // 8-bit index into a palette of 0xAARRGGBB entries
    kPixFmtABGR32 = 3,     // 32 bits, red in the low byte (bytes R, G, B, A)
    kPixFmtARGB32 = 4,     // 32 bits 0xAARRGGBB (bytes B, G, R, A)
    kPixFmtBGR24 = 5,      // 24 bits, red in the low byte (bytes R, G, B)
    kPixFmtRGB24 = 6,      // 24 bits, red in the high byte (bytes B, G, R)
    kPixFmtRGB565 = 7,     // 16 bits, green mask 0x07E0
    kPixFmtXRGB1555 = 8,   // 16 bits, green mask 0x03E0, no alpha
    kPixFmtARGB4444 = 9,   // 16 bits, alpha mask 0xF000
    kPixFmtARGB1555 = 10,  // 16 bits, alpha mask 0x8000
};

// Bytes per pixel of a format; 0 for an unknown code.
int32_t PixelFormatBytes(int32_t format);

// One picture description.
struct VexGfxDef {
    void* pixels = nullptr;
    uint32_t* palette = nullptr;  // 256 entries for kPixFmtPal8
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;
    int32_t pixelFormat = kPixFmtNone;
    int32_t pitch = 0;  // bytes from one row to the next
};

struct VexImage {
    VexGfxDef src;
    // The layer's own: the decoded pixels and palette it attached, and two reserved words.
    void* ownPixels = nullptr;
    uint32_t* ownPalette = nullptr;
    uint32_t ownFlags = 0;
    uint32_t ownReserved = 0;
    VexGfxDef dst;
};

void VexInit(VexImage* image);
void VexFree(VexImage* image);

// Fills the description with the size and format of an image file (format chosen by the
// name's extension: ".bmp", ".tga", ".jpg", ".rgb") without decoding it; pixels and
// palette stay null and pitch is the one a decoded copy would have.
bool VexGetFileFormatFromMem(VexGfxDef* desc, const char* fileName, const void* bytes, uint32_t count);
// Decodes an image file into the record's source description (pixels owned by the record).
bool VexConvertMemFile(VexImage* image, const char* fileName, const void* bytes, uint32_t count);
// Copies the source description's pixels into the destination description, converting the
// pixel format (palette lookup included). The copied area is the smaller of the two sizes.
// An 8-bit destination takes only an 8-bit source: the indices are copied and, when both
// descriptions have one, the palette too.
bool VexConvertRaw(VexImage* image);
// Writes the source description: codes 1 (24-bit) and 2 (32-bit) BMP; 3 and 4 TGA of 24 and
// 32 bits, 5 and 6 the same run-length coded; 110 to 200 in steps of 10 JPEG of quality
// code - 100; and the data tools' own two: an 8-bit BMP with its palette (8-bit source only)
// and a 32-bit PNG for review pictures. The name is used as given.
constexpr int kVexSaveBmp8 = 20;
constexpr int kVexSavePng = 21;
bool VexSaveBitmap(VexImage* image, int formatCode, const char* fileName);
// The same file's bytes, into memory.
bool VexSaveBitmapToMemory(VexImage* image, int formatCode, std::vector<uint8_t>& out);
// Writes packed 32-bit ARGB rows (width x height) in one of the formats above.
bool VexSaveArgbPixels(const uint32_t* pixels, int32_t width, int32_t height, int formatCode,
                       const char* fileName);
// Writes packed 8-bit rows with their 256-colour palette as an 8-bit BMP.
bool VexSavePal8Pixels(const uint8_t* pixels, const uint32_t* palette, int32_t width, int32_t height,
                       const char* fileName);

const char* VexGetLastError();

}  // namespace kvplat
