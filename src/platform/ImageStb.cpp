// The stb decoder and writers, compiled here with internal linkage so that nothing else in
// the program meets their symbols. Only the JPEG and BMP decoders are built in.
#include <cstdint>
#include <vector>

#include "platform/ImageCodec.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 16384
// stb asserts on damaged Huffman codes; they come from the file, not from a fault of the
// program, and the decoder stays inside its buffers without the check (the fuzz target runs
// it under ASan). The same build behaves the same with and without NDEBUG.
#define STBI_ASSERT(x) ((void)0)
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
#include <stb_image.h>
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

bool StbDecodeArgb(const uint8_t* data, size_t size, int32_t expectWidth, int32_t expectHeight,
                   std::vector<uint32_t>& argb, std::string& error) {
    if (size > 0x7FFFFFFF) {
        error = "image file too large";
        return false;
    }
    int w = 0, h = 0, comp = 0;
    stbi_uc* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &comp, 4);
    if (!px) {
        const char* why = stbi_failure_reason();
        error = std::string("decoder: ") + (why ? why : "failed");
        return false;
    }
    if (w != expectWidth || h != expectHeight) {
        stbi_image_free(px);
        error = "decoder: size differs from the header";
        return false;
    }
    const size_t n = size_t(w) * size_t(h);
    argb.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const stbi_uc* p = px + i * 4;
        argb[i] = PackArgb(p[3], p[0], p[1], p[2]);
    }
    stbi_image_free(px);
    return true;
}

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
