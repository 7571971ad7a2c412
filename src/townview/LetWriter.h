#pragma once
// The tile file (".let") as plain data: the writer the data generator and the tests make tile
// files with, and the bounded cursor the town view's loader walks them with. No graphics calls,
// so the generator links it as it is.
//
// Layout (little-endian): byte 0, byte 'R', u16 tile id, u32 category, u32 colour key, picture
// rectangle (4 x u32), u32 fw, u32 fh, u32 n + n parameters, fw + fh - 1 strip rectangles,
// u32 L + L bytes of texture name, u32 r + r records. A record is u32 type and a frame-set body:
// u32 p + p parameters, i32 x, i32 y, u32 f + f frame rectangles, u32 L + L name bytes and,
// when L > 0, a u32 colour key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct LetRect {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t w = 0;
    uint32_t h = 0;
};

// Record types the base loader takes; kinds read more.
constexpr uint32_t kLetRecordShadow = 0;
constexpr uint32_t kLetRecordSite = 1;

// One frame set of a record: its parameters, its offset in the tile picture's texture
// coordinates, its frames and, when the texture name is not empty, its own texture.
struct LetFrameSet {
    std::vector<uint32_t> params;
    int32_t x = 0;
    int32_t y = 0;
    std::vector<LetRect> frames;
    std::string texture;  // empty: the set uses the tile's texture (no colour key written)
    uint32_t colourKey = 0;
};

struct LetRecord {
    uint32_t type = 0;
    LetFrameSet set;
};

struct LetFile {
    uint16_t id = 0;
    uint32_t category = 0;
    uint32_t colourKey = 0;
    LetRect picture;
    uint32_t fw = 1;
    uint32_t fh = 1;
    std::vector<uint32_t> params;  // parameter 0: texture flags (non-zero enables winter)
    std::vector<LetRect> strips;   // fw + fh - 1; LetStripRects gives the usual ones
    std::string texture;
    std::vector<LetRecord> records;
};

// A fire point of a construction-site set: x in the high 16 bits, y in the low 16 bits,
// relative to the set's offset. Both halves 0 is no point.
constexpr uint32_t LetFirePoint(uint16_t x, uint16_t y) { return (uint32_t(x) << 16) | y; }

// The strip rectangles of a footprint in texture coordinates for a picture at that rectangle
// (the iso strip cut moved to the picture's corner). Empty for a footprint of 0.
std::vector<LetRect> LetStripRects(const LetRect& picture, uint32_t fw, uint32_t fh);

// The file's bytes; names are written with their NUL (L = length + 1), an empty name as L = 0.
std::vector<uint8_t> WriteLetFile(const LetFile& file);
// One frame-set body (without its type), as WriteLetFile writes it.
void AppendLetFrameSet(std::vector<uint8_t>& out, const LetFrameSet& set);

// The little-endian pieces the tile and figure files are made of.
void LetPutU32(std::vector<uint8_t>& out, uint32_t value);
void LetPutRect(std::vector<uint8_t>& out, const LetRect& r);
// A name as u32 L and L bytes with its NUL; an empty name as L = 0.
void LetPutName(std::vector<uint8_t>& out, const std::string& name);

// A bounded walk over a tile file's bytes. Every read past the end yields 0, reads nothing
// and sets the sticky failure flag, so a reader checks Failed() once where it matters.
class LetCursor {
public:
    LetCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    LetRect ReadRect();
    // L bytes of a name; the name ends at its first NUL or after L bytes.
    std::string ReadName(uint32_t length);
    // Moves past n bytes; fails (and stays put) when fewer remain.
    bool Skip(uint64_t n);
    // Whether count items of itemSize bytes still fit; fails the cursor when not, so a lying
    // count is caught before anything is allocated for it.
    bool Fits(uint64_t count, uint64_t itemSize);
    void Fail() { m_failed = true; }

    bool Failed() const { return m_failed; }
    size_t Position() const { return m_pos; }
    size_t Remaining() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

// One frame-set body (without its type); false when it runs past the end.
bool ReadLetFrameSet(LetCursor& c, LetFrameSet& set);

// Walks over one frame-set body; false (cursor failed) when it runs past the end.
bool SkipLetFrameSet(LetCursor& cursor);

// The whole file parsed with the cursor's bounds (counts checked against the remaining bytes,
// footprint 1..16 a side); false for anything malformed. For the generator's checks and tests;
// the town view's loader walks the same layout itself.
bool ParseLetFile(const uint8_t* data, size_t size, LetFile& file);
