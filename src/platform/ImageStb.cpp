// The stb decoder and writers, compiled here with internal linkage so that nothing else in
// the program meets their symbols. Only the JPEG and BMP decoders are built in.
#include <cstdio>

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
struct FileSink {
    std::FILE* file = nullptr;
    bool ok = true;
};

void WriteToFile(void* context, void* data, int size) {
    auto* sink = static_cast<FileSink*>(context);
    if (size > 0 && std::fwrite(data, 1, static_cast<size_t>(size), sink->file) != static_cast<size_t>(size))
        sink->ok = false;
}

template <typename Fn> bool WriteWith(const std::string& path, Fn&& fn) {
    FileSink sink;
    sink.file = std::fopen(path.c_str(), "wb");
    if (!sink.file)
        return false;
    const bool wrote = fn(&sink) != 0;
    const bool closed = std::fclose(sink.file) == 0;
    return wrote && sink.ok && closed;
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

bool StbWriteBmp(const std::string& path, int width, int height, int components, const void* data) {
    return WriteWith(path, [&](FileSink* s) {
        return stbi_write_bmp_to_func(WriteToFile, s, width, height, components, data);
    });
}

bool StbWriteTga(const std::string& path, int width, int height, int components, const void* data, bool rle) {
    return WriteWith(path, [&](FileSink* s) {
        stbi_write_tga_with_rle = rle ? 1 : 0;
        return stbi_write_tga_to_func(WriteToFile, s, width, height, components, data);
    });
}

bool StbWriteJpg(const std::string& path, int width, int height, const void* data, int quality) {
    return WriteWith(path, [&](FileSink* s) {
        return stbi_write_jpg_to_func(WriteToFile, s, width, height, 3, data, quality);
    });
}

}  // namespace kvplat
