// stb_truetype, compiled here with internal linkage so that nothing else meets its symbols.
// It reads only the font files the data tools are given (the system's DejaVu faces).
#include "platform/TrueType.h"

#include <limits>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wshadow"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace kvplat {

// Keeps the stb types out of the header. The info points into bytes, so both must live and be
// replaced together.
struct TrueTypeFace::Impl {
    std::vector<uint8_t> bytes;
    stbtt_fontinfo info{};
    bool loaded = false;
};

TrueTypeFace::TrueTypeFace() : m_impl(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
TrueTypeFace::~TrueTypeFace() = default;

bool TrueTypeFace::Load(std::vector<uint8_t> bytes, std::string* error) {
    // The old face goes first, so after a failed load the object is unloaded rather than still
    // holding the earlier font.
    m_impl = std::make_unique<Impl>();
    // The reader trusts the table offsets it finds: refuse what is too short to hold a table
    // directory, and sizes the reader's int offsets cannot reach.
    if (bytes.size() < 12 || bytes.size() > size_t(std::numeric_limits<int>::max())) {
        if (error)
            *error = "not a TrueType file (size)";
        return false;
    }
    // The bytes must be in their final place before stbtt_InitFont, which keeps the pointer it is
    // given.
    m_impl->bytes = std::move(bytes);
    const unsigned char* data = m_impl->bytes.data();
    // Negative when the data does not begin like a font or collection.
    const int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || size_t(offset) >= m_impl->bytes.size() ||
        !stbtt_InitFont(&m_impl->info, data, offset)) {
        if (error)
            *error = "not a TrueType file";
        // Drops the bytes and the half-filled info of the refused file.
        m_impl = std::make_unique<Impl>();
        return false;
    }
    m_impl->loaded = true;
    return true;
}

bool TrueTypeFace::IsLoaded() const { return m_impl->loaded; }

float TrueTypeFace::ScaleForEm(float pixels) const {
    return m_impl->loaded ? stbtt_ScaleForMappingEmToPixels(&m_impl->info, pixels) : 0.0f;
}

bool TrueTypeFace::HasGlyph(uint32_t codepoint) const {
    // Index 0 is the missing-glyph box, so it counts as having none.
    return m_impl->loaded && stbtt_FindGlyphIndex(&m_impl->info, int(codepoint)) != 0;
}

float TrueTypeFace::AdvancePixels(uint32_t codepoint, float scale) const {
    if (!m_impl->loaded)
        return 0.0f;
    int advance = 0;
    int bearing = 0;
    stbtt_GetCodepointHMetrics(&m_impl->info, int(codepoint), &advance, &bearing);
    // The advance comes in font units: 1024 units at a scale of 1/128 are 8 pixels. The bearing is
    // fetched but not used.
    return float(advance) * scale;
}

bool TrueTypeFace::DrawGlyph(uint32_t codepoint, float scale, TrueTypeGlyph* glyph) const {
    *glyph = {};
    // Written as a negated comparison so that NaN is refused too; this also catches the 0 that
    // ScaleForEm gives for an unloaded face. The upper limit bounds the bitmap's size.
    if (!m_impl->loaded || !(scale > 0.0f) || scale > 16.0f)
        return false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&m_impl->info, int(codepoint), scale, scale, &x0, &y0, &x1, &y1);
    glyph->x0 = x0;
    glyph->y0 = y0;
    // A blank is a success with zero width and height, so callers must not take empty coverage for
    // a failure.
    if (x1 <= x0 || y1 <= y0)
        return true;
    glyph->width = x1 - x0;
    glyph->height = y1 - y0;
    glyph->coverage.assign(size_t(glyph->width) * size_t(glyph->height), 0);
    // Rows are packed: the stride passed is the width itself.
    stbtt_MakeCodepointBitmap(&m_impl->info, glyph->coverage.data(), glyph->width, glyph->height,
                              glyph->width, scale, scale, int(codepoint));
    return true;
}

}  // namespace kvplat
