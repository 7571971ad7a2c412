// The font data file: a "TNFS" tag and version 1, then chunks with four-character tags and
// no lengths: "BATF" the character map (256 bytes), "FNIF" the info record (28 bytes),
// "BATS" the widths (N bytes), "BATK" the pair advances of a kerning font (N x N bytes),
// "POTS" the end. The tables need the info record first, since their size comes from it.
#include "common/ByteIO.h"
#include "pixmoor/device2d/core/ResourceSource.h"
#include "pixmoor/device2d/core/ResourceStream.h"
#include "pixmoor/device2d/text/GameFont.h"
#include "pixmoor/device2d/texture/MemoryTexture.h"

#include <cstring>

namespace {

constexpr uint32_t kFontFileVersion = 1;
// The largest file one font can need (256 glyphs with kerning) and then some.
constexpr uint32_t kMaxFontFileSize = 1u << 20;

// Puts the first character in the lowest byte: "TNFS" gives 0x53464E54. The array length of 5
// counts the closing zero, so a tag of another length does not compile.
constexpr uint32_t Tag(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) | (uint32_t(uint8_t(t[1])) << 8) | (uint32_t(uint8_t(t[2])) << 16) |
           (uint32_t(uint8_t(t[3])) << 24);
}

constexpr uint32_t kTagFile = Tag("TNFS");
constexpr uint32_t kTagMap = Tag("BATF");
constexpr uint32_t kTagInfo = Tag("FNIF");
constexpr uint32_t kTagWidths = Tag("BATS");
constexpr uint32_t kTagKerning = Tag("BATK");
constexpr uint32_t kTagEnd = Tag("POTS");

}  // namespace

// The info record is written ahead of the tables because ReadFntDat sizes them from it. m_Widths
// is one block, the widths first and the pair advances behind them: with 3 glyphs, bytes 0..2 and
// then 3..11.
std::vector<uint8_t> CGameFont::BuildFntDat() const {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    FontInfoRecord info{};
    GetInfo(&info);
    w.U32(kTagFile);
    w.U32(kFontFileVersion);
    w.U32(kTagMap);
    w.Bytes(m_CharMap, sizeof m_CharMap);
    w.U32(kTagInfo);
    // The seven fields go out one by one, in the order ReadFntDat takes them in.
    w.U32(info.size);
    w.U32(info.glyphCount);
    w.U32(info.cellHeight);
    w.U32(info.cellWidth);
    w.U32(info.textureWidth);
    w.U32(info.textureHeight);
    w.U32(info.kerning);
    w.U32(kTagWidths);
    w.Bytes(m_Widths.data(), size_t(m_GlyphCount));
    if (m_HasKerning) {
        w.U32(kTagKerning);
        w.Bytes(m_Widths.data() + m_GlyphCount, size_t(m_GlyphCount) * size_t(m_GlyphCount));
    }
    w.U32(kTagEnd);
    return bytes;
}

bool CGameFont::SaveFntDat(const char* fileName) const {
    // BuildFntDat copies m_GlyphCount widths straight from the vector, so a shorter one is
    // refused.
    if (!fileName || size_t(m_GlyphCount) > m_Widths.size())
        return false;
    const std::vector<uint8_t> bytes = BuildFntDat();
    CResourceStream file;
    if (!file.Open(fileName, CResourceStream::modeCreate | CResourceStream::modeWrite))
        return false;
    // A short write counts as a failure.
    const bool written = file.Write(bytes.data(), uint32_t(bytes.size())) == bytes.size();
    file.Close();
    return written;
}

// Parses into locals and touches the font's own tables only after the last check, so a rejected
// file leaves the font as it was apart from m_LastError.
bool CGameFont::ReadFntDat(const uint8_t* data, size_t size, CMemoryTexture* texture) {
    auto fail = [this](const char* why) {
        m_LastError = why;
        return false;
    };
    if (!texture)
        return fail("no texture");
    ByteReader r(data, size);
    if (r.U32() != kTagFile || !r.Ok())
        return fail("not a font data file");
    if (r.U32() != kFontFileVersion)
        return fail("unknown font data version");

    uint8_t map[256] = {};
    bool haveMap = false, haveInfo = false, haveWidths = false, haveKerning = false;
    FontInfoRecord info{};
    std::vector<uint8_t> tables;
    for (;;) {
        // Only the end tag leaves this loop successfully; bytes behind it are not looked at.
        const uint32_t tag = r.U32();
        if (!r.Ok())
            return fail("the file ends before its end chunk");
        if (tag == kTagEnd)
            break;
        if (tag == kTagMap) {
            if (!r.Bytes(map, sizeof map))
                return fail("character map cut short");
            haveMap = true;
        } else if (tag == kTagInfo) {
            // A second record could change the glyph count after the tables were sized and filled.
            // The other chunks may repeat, the later one overwriting the earlier.
            if (haveInfo)
                return fail("a second info record");
            info.size = r.U32();
            info.glyphCount = r.U32();
            info.cellHeight = r.U32();
            info.cellWidth = r.U32();
            info.textureWidth = r.U32();
            info.textureHeight = r.U32();
            info.kerning = r.U32();
            if (!r.Ok())
                return fail("info record cut short");
            if (info.size != kFontInfoSize)
                return fail("info record of the wrong size");
            // Glyph indexes are bytes: at most 256 glyphs.
            if (info.glyphCount < 1 || info.glyphCount > 256)
                return fail("glyph count outside 1..256");
            if (info.kerning > 1)
                return fail("bad kerning flag");
            // The recorded size ties the file to its texture; with another one the cells would
            // cover the wrong pixels.
            if (uint32_t(texture->GetWidth()) != info.textureWidth ||
                uint32_t(texture->GetHeight()) != info.textureHeight)
                return fail("the texture's size differs from the recorded one");
            // The cells must fit side by side in one row. The product is taken in 64 bits: a width
            // of 0x01000000 times 256 glyphs would wrap to 0 in 32 bits and pass.
            if (info.cellWidth < 1 || info.cellHeight < 1 || info.cellHeight > info.textureHeight ||
                uint64_t(info.cellWidth) * info.glyphCount > info.textureWidth)
                return fail("glyph cells do not fit the texture");
            const size_t n = info.glyphCount;
            // Room for the widths and, with kerning, one byte for each pair of glyphs: 256 glyphs
            // need 256 + 65536 = 65792 bytes.
            tables.assign(n + (info.kerning ? n * n : 0), 0);
            haveInfo = true;
        } else if (tag == kTagWidths) {
            if (!haveInfo)
                return fail("widths before the info record");
            if (!r.Bytes(tables.data(), info.glyphCount))
                return fail("width table cut short");
            haveWidths = true;
        } else if (tag == kTagKerning) {
            // Without the kerning flag the block has no room behind the widths for this table.
            if (!haveInfo || !info.kerning)
                return fail("kerning table without a kerning info record");
            if (!r.NeedRecords(info.glyphCount, info.glyphCount) ||
                !r.Bytes(tables.data() + info.glyphCount, size_t(info.glyphCount) * info.glyphCount))
                return fail("kerning table cut short");
            haveKerning = true;
        } else {
            // Chunks carry no length, so an unknown one cannot be skipped.
            return fail("unknown chunk");
        }
    }
    if (!haveInfo)
        return fail("no info record");
    // Missing tables are an error, since the block was zero-filled and would otherwise pass as
    // widths or advances of 0.
    if (!haveMap || !haveWidths || (info.kerning && !haveKerning))
        return fail("a table is missing");
    // Checked after the loop because the map may come before the info record that gives the glyph
    // count. It keeps every mapped index inside the width table.
    for (uint8_t glyph : map)
        if (glyph >= info.glyphCount)
            return fail("the character map names a glyph the font does not have");

    // Everything checked: the font takes it over.
    std::memcpy(m_CharMap, map, sizeof map);
    m_GlyphCount = int32_t(info.glyphCount);
    m_CellHeight = info.cellHeight;
    m_CellWidth = info.cellWidth;
    m_HasKerning = info.kerning != 0;
    m_Widths = std::move(tables);
    // Only the pointer is kept, so the texture has to outlive its use by the font.
    m_Texture = texture;
    m_LastError.clear();
    return true;
}

bool CGameFont::CreateFromFntDat(const char* fileName, CMemoryTexture* texture) {
    if (!fileName || !texture) {
        m_LastError = "no file name or texture";
        return false;
    }
    CResourceStream file(g_ArchiveContainer);
    if (!file.Open(fileName, CResourceStream::modeRead)) {
        m_LastError = "cannot open the file";
        return false;
    }
    const uint32_t length = file.GetLength();
    // Tested before the buffer is allocated, so a wrong file cannot ask for more than 1048576
    // bytes.
    if (length > kMaxFontFileSize) {
        m_LastError = "file too large for a font";
        return false;
    }
    std::vector<uint8_t> bytes(length);
    if (file.Read(bytes.data(), length) != length) {
        m_LastError = "cannot read the file";
        return false;
    }
    file.Close();
    // The whole file is in memory by now; ReadFntDat sets or clears m_LastError itself.
    return ReadFntDat(bytes.data(), bytes.size(), texture);
}
