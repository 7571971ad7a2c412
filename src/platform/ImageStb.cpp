// The stb writers, compiled here with internal linkage so that nothing else in the program
// meets their symbols. They only ever see pixels the program itself holds; no file is read
// through stb.
#include <cstdint>
#include <vector>

#include "platform/ImageCodec.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace kvplat {
namespace {
void AppendTo(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    if (size > 0)
        out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
}
}  // namespace

bool StbEncodeBmp(int width, int height, int components, const void* data, std::vector<uint8_t>& out) {
    out.clear();
    return stbi_write_bmp_to_func(AppendTo, &out, width, height, components, data) != 0;
}

bool StbEncodeTga(int width, int height, int components, const void* data, bool rle,
                  std::vector<uint8_t>& out) {
    out.clear();
    // The writer's run-length switch is a global of the library: set for this call only.
    stbi_write_tga_with_rle = rle ? 1 : 0;
    return stbi_write_tga_to_func(AppendTo, &out, width, height, components, data) != 0;
}

bool StbEncodeJpg(int width, int height, const void* data, int quality, std::vector<uint8_t>& out) {
    out.clear();
    return stbi_write_jpg_to_func(AppendTo, &out, width, height, 3, data, quality) != 0;
}

bool StbEncodePng(int width, int height, int components, const void* data, std::vector<uint8_t>& out) {
    out.clear();
    return stbi_write_png_to_func(AppendTo, &out, width, height, components, data, width * components) != 0;
}

}  // namespace kvplat
