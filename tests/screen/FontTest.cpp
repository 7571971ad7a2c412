// Fonts: glyph measuring of fixed, proportional and kerning fonts, string widths, aligned
// and clipped text drawing, and the font data file.
#include "ScreenFixture.h"

#include "common/ByteIO.h"
#include "pixmoor/device2d/text/GameFont.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Size in pixels of one glyph cell in the test textures; the shape functions and the expected
// widths below assume cells of 8 columns and 6 rows.
constexpr int32_t kCell = 8;
constexpr int32_t kRows = 6;

// Which pixels of a glyph cell are drawn (opaque white); the rest stay clear.
using GlyphShape = std::function<bool(int32_t x, int32_t y)>;

// Builds fonts from small pictures whose glyphs are given as pixel predicates, so each expected
// width can be worked out by hand from the columns drawn. Fonts passed through Keep() are freed
// after the test; textures from GlyphTexture() and Canvas() are not collected here.
class FontTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Start();
    }
    void TearDown() override {
        // Fonts go before the base class tears down what SetUp() started.
        for (CGameFont* f : m_fonts)
            dod_FreeFont(f);
        ScreenTest::TearDown();
    }

    // One row of glyph cells of kCell x kRows, 32-bit with alpha.
    static CMemoryTexture* GlyphTexture(const std::vector<GlyphShape>& glyphs, int32_t extraCells = 0) {
        // Extra cells only widen the texture; no shape is written into them.
        const int32_t cells = int32_t(glyphs.size()) + extraCells;
        CMemoryTexture* t = dod_CreateMemoryTexture(cells * kCell, kRows, 0x3);
        TextureLockRecord rec{};
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(dod_LockTexture(reinterpret_cast<intptr_t>(t), &rec, LOCK_WRITE), 1);
        for (size_t g = 0; g < glyphs.size(); ++g)
            for (int32_t y = 0; y < kRows; ++y)
                for (int32_t x = 0; x < kCell; ++x) {
                    auto* row =
                        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rec.pixels) + y * rec.pitch);
                    // Cell g starts at column g * 8, so pixel (3, y) of glyph 4 is at texture
                    // column 35.
                    row[int32_t(g) * kCell + x] = glyphs[g](x, y) ? 0xFFFFFFFFu : 0u;
                }
        dod_UnlockTexture(reinterpret_cast<intptr_t>(t));
        return t;
    }

    // A null font is passed on without being recorded, so a test can wrap a creation call and then
    // assert on the result.
    CGameFont* Keep(CGameFont* font) {
        if (font)
            m_fonts.push_back(font);
        return font;
    }

    // Glyphs of the proportional test font, in the order of kProportionalChars.
    static std::vector<GlyphShape> ProportionalGlyphs() {
        // The first shape matters beyond its own character, because glyph 0 also stands in for
        // characters the font does not map.
        return {
            [](int32_t x, int32_t) { return x <= 4; },              // 'A': columns 0..4
            [](int32_t x, int32_t) { return x == 1 || x == 2; },    // 'B': columns 1..2
            [](int32_t, int32_t) { return false; },                 // ' ': empty
            [](int32_t x, int32_t y) { return x == 0 && y >= 4; },  // '.': column 0 only
            [](int32_t x, int32_t) { return x == 3; },              // 'I': column 3
        };
    }
    // A character's position here is its glyph index, so 'I' is glyph 4.
    static constexpr const char* kProportionalChars = "AB .I";

    CGameFont* Proportional() {
        CMemoryTexture* t = GlyphTexture(ProportionalGlyphs());
        // The last two arguments are the extra spacing, 1, and the space width, 3: 'A' measures 4
        // + 1 + 1 = 6 and ' ' measures 3 + 1 = 4.
        return Keep(dod_MemoryFont_CreateProportional(kProportionalChars, t, kCell, kRows, 1, 3));
    }

    // ' ' (glyph 0), an L and a T.
    CGameFont* Kerning(CMemoryTexture** texture = nullptr) {
        CMemoryTexture* t = GlyphTexture({
            [](int32_t, int32_t) { return false; },
            [](int32_t x, int32_t y) { return x == 0 || (y == 5 && x <= 4); },
            [](int32_t x, int32_t y) { return (y == 0 && x <= 4) || x == 2; },
        });
        // The texture is handed out for tests that read font data back, because a loaded font
        // needs its texture passed in.
        if (texture)
            *texture = t;
        return Keep(dod_MemoryFont_CreateKerning(" LT", t, kCell, kRows, 0, 3));
    }

    // A blank 64 x 16 picture made the render destination.
    CMemoryTexture* Canvas() {
        CMemoryTexture* canvas = dod_CreateMemoryTexture(64, 16, 0);
        dod_SetRenderDest(reinterpret_cast<intptr_t>(canvas));
        dod_SetConstantColor(0xFFFFFFFF);
        return canvas;
    }
    static bool Lit(const CMemoryTexture* t, int32_t x, int32_t y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(t->m_Pixels) + y * t->m_Pitch);
        // Only the lowest colour byte is tested, which is enough for white glyphs on a blank
        // canvas; the threshold leaves room for blending that falls just short of 0xFF.
        return (row[x] & 0xFF) >= 0xF0;  // white glyph pixels, blended at (almost) full alpha
    }
    // The columns of row 2 that text lit, from the first to the last.
    static std::pair<int32_t, int32_t> LitColumns(const CMemoryTexture* t) {
        // With nothing lit both stay -1, the result the clipping test expects for text outside the
        // rectangle. Row 2 suits 'A', 'B' and 'I', whose columns run through all rows, but would
        // miss '.', which starts at row 4.
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < t->m_Width; ++x)
            if (Lit(t, x, 2)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        return {first, last};
    }

    std::vector<CGameFont*> m_fonts;
};

TEST_F(FontTest, FixedFontsAdvanceEveryGlyphAlike) {
    CMemoryTexture* t = GlyphTexture(ProportionalGlyphs());
    CGameFont* font = Keep(dod_MemoryFont_CreateFixed(kProportionalChars, t, kCell, kRows, 7));
    ASSERT_NE(font, nullptr);
    dod_SetFont(font);
    // Two characters at the fixed advance of 7, whatever their pixels.
    EXPECT_EQ(dod_StrLen("AB"), 14);
    EXPECT_EQ(dod_StrLen("I.I"), 21);
    EXPECT_EQ(dod_StrLen(""), 0);
    EXPECT_EQ(dod_MemoryFont_CreateFixed("A", nullptr, kCell, kRows, 7), nullptr) << "no texture";
    EXPECT_EQ(dod_MemoryFont_CreateFixed("A", t, 0, kRows, 7), nullptr) << "cells of no width";
}

TEST_F(FontTest, ProportionalGlyphsAreMeasuredFromTheirPixels) {
    CGameFont* font = Proportional();
    ASSERT_NE(font, nullptr);
    dod_SetFont(font);
    struct Case {
        const char* text;
        int32_t width;
    };
    // Widths are the rightmost drawn column + extra spacing + 1; glyphs that are empty or
    // drawn in column 0 only take the space width + 1.
    const Case cases[] = {{"A", 6}, {"B", 4}, {" ", 4}, {".", 4}, {"I", 5}, {"AB", 10}, {"A.I B", 23}};
    for (const Case& c : cases)
        EXPECT_EQ(dod_StrLen(c.text), c.width) << c.text;
    // Characters the font does not map stand for glyph 0 ('A').
    EXPECT_EQ(dod_StrLen("Z"), 6);
    FontInfoRecord info{};
    // The caller states the record's size, and this wrong one is refused with 0.
    info.size = 27;
    EXPECT_EQ(dod_GetFontInf(&info), 0);
    info.size = kFontInfoSize;
    ASSERT_EQ(dod_GetFontInf(&info), 1);
    EXPECT_EQ(info.glyphCount, 5u);
    EXPECT_EQ(info.cellWidth, uint32_t(kCell));
    EXPECT_EQ(info.cellHeight, uint32_t(kRows));
    EXPECT_EQ(info.textureWidth, uint32_t(5 * kCell));
    EXPECT_EQ(info.kerning, 0u);
}

TEST_F(FontTest, OnlyAsManyCharactersAsTheTextureHasCellsAreMapped) {
    CMemoryTexture* t = GlyphTexture(ProportionalGlyphs());
    // Eight characters meet a texture of 40 / 8 = 5 cells. 'I' keeps index 4, while 'X' stays at
    // 0, the same as a character that was never listed.
    CGameFont* font = Keep(dod_MemoryFont_CreateProportional("AB .IXYZ", t, kCell, kRows, 1, 3));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->m_GlyphCount, 5);
    EXPECT_EQ(font->m_CharMap[uint8_t('I')], 4);
    EXPECT_EQ(font->m_CharMap[uint8_t('X')], 0);
}

TEST_F(FontTest, KerningPairsFitTheGlyphShapes) {
    CGameFont* font = Kerning();
    ASSERT_NE(font, nullptr);
    dod_SetFont(font);
    // L then T: the T's bar fits over the L's empty rows.
    EXPECT_EQ(dod_StrLen("L"), 5);
    // The T's stem, its column 2, must clear the L's foot, which ends at column 4: an advance of 3
    // puts the stem at column 5, while 2 would put it on the foot. In the other order the T's bar
    // and the L's stem share row 0, so the full 5 is needed.
    EXPECT_EQ(dod_StrLen("LT"), 3 + 5);
    EXPECT_EQ(dod_StrLen("TL"), 5 + 5);
    // A pair with the space advances by the measured width only; before the space (glyph 0)
    // the width-table entry applies.
    EXPECT_EQ(dod_StrLen("L T"), 5 + 3 + 5);

    // Fields in order: size, character, next character, width, kerning. The call fills in the last
    // two.
    CharInfoRecord info{kCharInfoSize, 'T', ' ', 0, 0};
    ASSERT_EQ(dod_GetCharInfo(&info), 1);
    EXPECT_EQ(info.width, 5);
    // No extra spacing in this font, plus 4, the T's rightmost drawn column.
    EXPECT_EQ(info.kerning, 4) << "extra spacing + the measured width";
    info.nextCharacter = 'L';
    ASSERT_EQ(dod_GetCharInfo(&info), 1);
    EXPECT_EQ(info.kerning, 5);
    info.nextCharacter = '-';  // not mapped: glyph 0, which does not kern
    ASSERT_EQ(dod_GetCharInfo(&info), 1);
    EXPECT_EQ(info.kerning, 4);
    info.nextCharacter = 0;
    ASSERT_EQ(dod_GetCharInfo(&info), 1);
    EXPECT_EQ(info.kerning, 5) << "the end of a string uses the width";
    info.size = 9;
    EXPECT_EQ(dod_GetCharInfo(&info), 0);

    // Changed advances change the measuring.
    CharInfoRecord change{kCharInfoSize, 'L', 'T', 9, 1};
    ASSERT_EQ(dod_SetCharInfo(&change), 1);
    // The new pair advance of 1 replaces the 3 found from the shapes, and the T at the end keeps
    // its width of 5. A lone L uses the new width of 9.
    EXPECT_EQ(dod_StrLen("LT"), 1 + 5);
    EXPECT_EQ(dod_StrLen("L"), 9);
}

TEST_F(FontTest, TextIsAlignedOnX) {
    CGameFont* font = Proportional();
    ASSERT_NE(font, nullptr);
    dod_SetFont(font);
    struct Case {
        int32_t mode;
        const char* text;
        int32_t firstLit, lastLit;
    };
    // A lit column is the text's start plus the glyph's column. Mode 2 starts at 20 - 6 = 14. For
    // 'I' in mode 3, 5 / 2 is cut to 2, so the start is 18 and column 3 lands on 21. Mode 0 starts
    // at x like mode 1.
    const Case cases[] = {
        {1, "A", 20, 24},  // starts at x
        {2, "A", 14, 18},  // ends at x (width 6)
        {3, "A", 17, 21},  // centred: x - 3
        {3, "I", 21, 21},  // odd width 5: x - 2, its column 3 lit
        {0, "B", 21, 22},
    };
    for (const Case& c : cases) {
        CMemoryTexture* canvas = Canvas();
        dod_SetTextMode(c.mode);
        EXPECT_EQ(dod_DrawText(20, 0, c.text), 1);
        EXPECT_EQ(LitColumns(canvas), std::make_pair(c.firstLit, c.lastLit)) << c.mode << " " << c.text;
        // Row 6 is the first one below a 6-row glyph drawn at y 0.
        EXPECT_FALSE(Lit(canvas, c.firstLit, kRows)) << "the text's top is at y";
        // The destination is moved away before the canvas is freed, so the drawing state does not
        // keep a freed texture.
        dod_SetRenderDest(-1);
        dod_FreeMemoryTexture(canvas);
    }
    dod_SetTextMode(1);
    EXPECT_EQ(dod_DrawText(20, 0, ""), 0);
}

TEST_F(FontTest, TextIsClippedToItsRectangleAndTheClipState) {
    CGameFont* font = Proportional();
    ASSERT_NE(font, nullptr);
    dod_SetFont(font);
    dod_SetTextMode(1);
    CClipRegion* clipper = dod_CreateClipper();
    struct Case {
        const char* name;
        int32_t clipMode;
        DodRect clipRect;
        bool useRect;
        DodRect rect;
        int32_t firstLit, lastLit;
    };
    // Unclipped, 'A' lights columns 20 to 24. Right edges are exclusive, so a limit of 23 leaves
    // 20 to 22. A given rectangle narrows the clip state further: 0..23 together with 21..40
    // leaves columns 21 and 22.
    const Case cases[] = {
        {"no clipping: its own rectangle", CLIP_NONE, {0, 0, 0, 0}, false, {}, 20, 24},
        {"no clipping, a given rectangle", CLIP_NONE, {0, 0, 0, 0}, true, {22, 0, 24, 16}, 22, 23},
        {"clip rectangle", CLIP_RECT, {0, 0, 23, 16}, false, {}, 20, 22},
        {"clip rectangle and a given one", CLIP_RECT, {0, 0, 23, 16}, true, {21, 0, 40, 16}, 21, 22},
        {"clipper", CLIP_CLIPPER, {0, 0, 0, 0}, false, {}, 20, 21},
        {"clipper and a given rectangle", CLIP_CLIPPER, {0, 0, 0, 0}, true, {21, 0, 40, 16}, 21, 21},
        {"nothing inside", CLIP_RECT, {30, 0, 40, 16}, false, {}, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryTexture* canvas = Canvas();
        // The clipper is active in every case, with its right edge at 22, so only the clipping
        // mode decides whether it counts. The cases share it, hence the reset before the rectangle
        // is added.
        dod_SetActiveClipper(clipper);
        dod_ResetClipper();
        dod_AddClipRect_4i(0, 0, 22, 16);
        dod_Set2dClippingMode(c.clipMode);
        dod_SetClipRect_r(&c.clipRect);
        if (c.useRect)
            dod_DrawText_Rect(20, 0, &c.rect, "A");
        else
            dod_DrawText(20, 0, "A");
        EXPECT_EQ(LitColumns(canvas), std::make_pair(c.firstLit, c.lastLit));
        // The clip state is as it was.
        EXPECT_EQ(dod_Get2dClippingMode(), c.clipMode);
        DodRect after{};
        dod_GetClipRect_r(&after);
        EXPECT_EQ(after.right, c.clipRect.right);
        dod_Set2dClippingMode(CLIP_NONE);
        // Deselected here so that the clipper is no longer active when it is freed after the loop.
        dod_SetActiveClipper(nullptr);
        dod_SetRenderDest(-1);
        dod_FreeMemoryTexture(canvas);
    }
    dod_FreeClipper(clipper);
}

TEST_F(FontTest, AFreedFontIsNoLongerCurrent) {
    CGameFont* font = Proportional();
    dod_SetFont(font);
    ASSERT_EQ(dod_StrLen("A"), 6);
    dod_FreeFont(font);
    // The font is already freed; clearing the list keeps TearDown() from freeing it a second time.
    m_fonts.clear();
    EXPECT_EQ(dod_StrLen("A"), 0);
    EXPECT_EQ(dod_DrawText(0, 0, "A"), 0);
}

TEST_F(FontTest, FontFilesRoundTrip) {
    CMemoryTexture* texture = nullptr;
    CGameFont* font = Kerning(&texture);
    ASSERT_NE(font, nullptr);
    dod_SetFont(font);
    ASSERT_EQ(dod_SaveFntDat("kern.fnt"), 1);
    // The file carries the tables, while the pixels come from the texture passed in, so the
    // original texture is used again.
    CGameFont* loaded = Keep(dod_CreateFont("kern.fnt", texture));
    ASSERT_NE(loaded, nullptr) << (loaded ? "" : "load failed");
    EXPECT_EQ(loaded->m_GlyphCount, font->m_GlyphCount);
    EXPECT_EQ(loaded->m_Widths, font->m_Widths);
    EXPECT_TRUE(loaded->HasKerning());
    EXPECT_EQ(std::memcmp(loaded->m_CharMap, font->m_CharMap, 256), 0);
    dod_SetFont(loaded);
    EXPECT_EQ(dod_StrLen("LT"), 8);
    EXPECT_EQ(dod_StrLen("L T"), 13);

    // The same file does not fit a texture of another size.
    CMemoryTexture* other = dod_CreateMemoryTexture(4 * kCell, kRows, 0x3);
    // The file records a texture of three cells, 24 pixels wide; this one is 32 wide.
    EXPECT_EQ(dod_CreateFont("kern.fnt", other), nullptr);
    EXPECT_EQ(dod_CreateFont("missing.fnt", texture), nullptr);
    EXPECT_EQ(dod_SaveFntDat("no/such/folder/x.fnt"), 0);
}

TEST_F(FontTest, DamagedFontFilesAreRefused) {
    CMemoryTexture* texture = nullptr;
    CGameFont* font = Kerning(&texture);
    ASSERT_NE(font, nullptr);
    const std::vector<uint8_t> good = font->BuildFntDat();
    {
        // The undamaged bytes must load first, or the refusals below would prove nothing.
        CGameFont probe;
        ASSERT_TRUE(probe.ReadFntDat(good.data(), good.size(), texture)) << probe.LastError();
    }
    // Cut anywhere, the file is refused.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        CGameFont probe;
        EXPECT_FALSE(probe.ReadFntDat(good.data(), cut, texture)) << "cut at " << cut;
        EXPECT_EQ(probe.m_GlyphCount, 0) << "a refused file changes nothing";
    }

    // Files built field by field with one fault each.
    struct Fault {
        const char* name;
        uint32_t glyphs, infoSize, kerningFlag;
        bool widthsFirst, badMapEntry, unknownChunk, withKerning, dropEnd;
        uint32_t cellWidth;
    };
    // The plain values are 3 glyphs, a record size of 28, no flags and 8-pixel cells; each entry
    // departs from them in the named way. The last one also uses 1-pixel cells, so that 20 glyphs
    // fit the 24-pixel texture and the short kerning table is what remains wrong.
    const Fault faults[] = {
        {"glyph count above 256", 300, 28, 0, false, false, false, false, false, kCell},
        {"no glyphs", 0, 28, 0, false, false, false, false, false, kCell},
        {"info record of the wrong size", 3, 27, 0, false, false, false, false, false, kCell},
        {"widths before the info record", 3, 28, 0, true, false, false, false, false, kCell},
        {"map names a glyph beyond the count", 3, 28, 0, false, true, false, false, false, kCell},
        {"unknown chunk", 3, 28, 0, false, false, true, false, false, kCell},
        {"kerning flag without a kerning table", 3, 28, 1, false, false, false, false, false, kCell},
        {"kerning table without the flag", 3, 28, 0, false, false, false, true, false, kCell},
        {"no end chunk", 3, 28, 0, false, false, false, false, true, kCell},
        {"cells wider than the texture", 3, 28, 0, false, false, false, false, false, 20},
        {"kerning table longer than the file", 20, 28, 1, false, false, false, true, false, 1},
    };
    for (const Fault& f : faults) {
        std::vector<uint8_t> bytes;
        ByteWriter w(bytes);
        auto tag = [&](const char* t) { w.Bytes(t, 4); };
        tag("TNFS");
        w.U32(1);
        if (f.widthsFirst) {
            tag("BATS");
            w.Zeros(f.glyphs);
        }
        tag("BATF");
        std::vector<uint8_t> map(256, 0);
        map['L'] = 1;
        // Valid glyph indices run from 0 to glyphs - 1, so the count itself is the first bad
        // value.
        if (f.badMapEntry)
            map['T'] = uint8_t(f.glyphs);
        w.Bytes(map.data(), map.size());
        tag("FNIF");
        // The size covers seven 32-bit fields including itself: 7 * 4 = 28.
        w.U32(f.infoSize);
        w.U32(f.glyphs);
        w.U32(kRows);
        w.U32(f.cellWidth);
        w.U32(3 * kCell);
        w.U32(kRows);
        w.U32(f.kerningFlag);
        // The entry with the wrong record size gets no widths chunk after the record, since its
        // fault comes earlier.
        if (f.infoSize == 28) {
            tag("BATS");
            w.Zeros(std::min<uint32_t>(f.glyphs, 300));
        }
        if (f.unknownChunk)
            tag("XXXX");
        if (f.withKerning) {
            // The table has one byte for each ordered pair of glyphs: 9 for 3 glyphs, 400 for 20.
            // Writing only 100 for the latter makes the data end inside the table.
            tag("BATK");
            // The file ends inside the table of a 20-glyph kerning font.
            w.Zeros(f.glyphs == 20 && f.kerningFlag ? 100 : size_t(f.glyphs) * f.glyphs);
        }
        if (!f.dropEnd)
            tag("POTS");
        CGameFont probe;
        EXPECT_FALSE(probe.ReadFntDat(bytes.data(), bytes.size(), texture)) << f.name;
        EXPECT_FALSE(probe.LastError().empty()) << f.name;
        // Even when a widths chunk came before the fault, the font must not keep it.
        EXPECT_TRUE(probe.m_Widths.empty()) << f.name;
    }
}

}  // namespace
