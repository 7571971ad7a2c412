/*
 * Hashes a presented frame and saves it as a PNG, reading the frame's own pixels both times.
 */
#include "FrameShots.h"

#include "platform/Image.h"

uint64_t FrameHash(const kvplat::PresentedFrame& frame) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (uint32_t pixel : frame.pixels) {
        // Shifting takes the lowest byte first on every machine, so byte order does not change the
        // hash.
        for (int i = 0; i < 4; ++i) {
            hash ^= (pixel >> (8 * i)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

bool WriteScreenshot(const kvplat::PresentedFrame& frame, const char* file) {
    kvplat::VexImage image;
    kvplat::VexInit(&image);
    image.src.pixels = const_cast<uint32_t*>(frame.pixels.data());
    image.src.width = frame.width;
    image.src.height = frame.height;
    image.src.bytesPerPixel = 4;
    image.src.pixelFormat = kvplat::kPixFmtARGB32;
    image.src.pitch = frame.width * 4;
    const bool saved = kvplat::VexSaveBitmap(&image, kvplat::kVexSavePng, file);
    // The image only borrows the frame's pixels, so VexFree must not see them.
    image.src.pixels = nullptr;
    kvplat::VexFree(&image);
    return saved;
}
