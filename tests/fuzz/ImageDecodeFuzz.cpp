// libFuzzer target of the image decoders. The first byte picks the file type, the rest is the
// file. Measuring and decoding must agree on size and kind, a decoded picture must hold
// exactly width x height pixels, and a bitmap that measures as fine must decode (a texture
// measured for lazy loading is decoded only at its first lock).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Image.h"
#include "platform/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const char* const kNames[] = {"f.bmp", "f.tga", "f.jpg", "f.rgb"};
    const char* name = kNames[data[0] % 4];
    const uint8_t* file = data + 1;
    const uint32_t fileSize = static_cast<uint32_t>(size - 1);

    kvplat::VexGfxDef measured;
    const bool measuredOk = kvplat::VexGetFileFormatFromMem(&measured, name, file, fileSize);
    kvplat::VexImage img;
    kvplat::VexInit(&img);
    const bool decodedOk = kvplat::VexConvertMemFile(&img, name, file, fileSize);
    if (measuredOk && !decodedOk && data[0] % 4 == 0)
        __builtin_trap();
    if (decodedOk) {
        if (!measuredOk || measured.width != img.src.width || measured.height != img.src.height ||
            measured.pixelFormat != img.src.pixelFormat || measured.pitch != img.src.pitch)
            __builtin_trap();
        // Touch the last byte of the picture so that a short block shows up under ASan.
        const auto* px = static_cast<const uint8_t*>(img.src.pixels);
        volatile uint8_t last = px[size_t(img.src.pitch) * size_t(img.src.height - 1) +
                                   size_t(img.src.width) * size_t(img.src.bytesPerPixel) - 1];
        (void)last;
    }
    kvplat::VexFree(&img);
    return 0;
}
