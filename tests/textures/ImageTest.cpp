/*
 * Checks the image layer by comparing known pixels with what comes back from decoding, converting
 * or saving them. The decoding tests build files in memory and pass them to Decode, then shorten
 * or edit such files and expect a refusal. The conversion tests describe their own buffers as src
 * and dst of a record and run VexConvertRaw between them. The saving tests write real files and
 * decode them again. Small helpers work out what a format can still hold, so the expected values
 * already include its losses.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ImageDecoding.h"
#include "ImageFixtures.h"
#include "TempGameFolder.h"
#include "platform/Image.h"

using namespace kvplat;
using namespace fixtures;

namespace {
// Gives the expected pixels for formats that store no alpha, which are to be decoded with alpha
// 255. The vector is taken by value, so the caller's picture stays as it was.
std::vector<uint32_t> Opaque(std::vector<uint32_t> v) {
    for (uint32_t& c : v)
        c |= 0xFF000000u;
    return v;
}

// Looks each index up unchecked, so the indices must lie within the palette.
std::vector<uint32_t> Expand(const Paletted& p) {
    std::vector<uint32_t> out;
    for (uint8_t i : p.indices)
        out.push_back(p.palette[i]);
    return out;
}

// Colours of 16-bit files keep their top five bits, filled up by repetition.
uint32_t To555(uint32_t c) {
    // Repeating the top bits lets the full range survive: 0xFF stays 0xFF, while 0x50 becomes 10,
    // then 80 | 2 = 0x52.
    auto f = [](uint32_t v) {
        v >>= 3;
        return (v << 3) | (v >> 2);
    };
    // Alpha passes through untouched; a caller that expects one-bit alpha has to reduce it
    // afterwards.
    return (c & 0xFF000000u) | f((c >> 16) & 255) << 16 | f((c >> 8) & 255) << 8 | f(c & 255);
}
}  // namespace

// One file with the pixels it should give. The extension in name matters as well as the bytes,
// because it selects the decoder.
struct TruecolourCase {
    const char* what;
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> expect;
};

TEST(ImageDecode, TruecolourFilesGiveTheirPixels) {
    const Picture pic = SmallPicture();
    // MakeSgi takes grey from the red channel, so the expected picture repeats red in all three
    // colours: 0x80405060 becomes 0x80404040.
    Picture grey = pic;
    for (uint32_t& c : grey.argb)
        c = (c & 0xFF000000u) | ((c >> 16) & 255) * 0x010101u;
    std::vector<uint32_t> as555;
    for (uint32_t c : pic.argb)
        as555.push_back(To555(c));
    std::vector<uint32_t> as555Alpha = as555;
    // A single alpha bit turns 0x80 and above into 255 and anything lower into 0, so the pixel
    // with alpha 0x40 is expected to be fully transparent.
    for (uint32_t& c : as555Alpha)
        c = (c & 0x00FFFFFF) | ((c >> 31) ? 0xFF000000u : 0u);

    // Upper and mixed case extensions and a folder with a backslash are spread over the cases, so
    // name handling is tested along with the pixel formats.
    std::vector<TruecolourCase> cases = {
        {"bmp 24", "a.bmp", MakeBmpTruecolour(pic, 24), Opaque(pic.argb)},
        {"bmp 32", "A.BMP", MakeBmpTruecolour(pic, 32), pic.argb},
        {"tga 24 bottom-up", "a.tga", MakeTgaTruecolour(pic, 24, false, false), Opaque(pic.argb)},
        {"tga 32 top-down", "a.tga", MakeTgaTruecolour(pic, 32, true, false), pic.argb},
        {"tga 32 rle", "a.Tga", MakeTgaTruecolour(pic, 32, false, true), pic.argb},
        {"tga 16 with alpha bit", "a.tga", MakeTgaTruecolour(pic, 16, true, false), as555Alpha},
        {"vex font picture", "fonts\\quillon72.VEX", MakeTgaTruecolour(pic, 32, false, true), pic.argb},
        {"sgi rgb verbatim", "a.rgb", MakeSgi(pic, 3, false), Opaque(pic.argb)},
        {"sgi rgba rle", "a.rgb", MakeSgi(pic, 4, true), pic.argb},
        {"sgi grey", "a.rgb", MakeSgi(pic, 1, false), Opaque(grey.argb)},
        {"sgi grey alpha 16-bit rle", "a.rgb", MakeSgi(pic, 2, true, true), grey.argb},
        {"sgi rgba 16-bit verbatim", "a.rgb", MakeSgi(pic, 4, false, true), pic.argb},
    };
    for (const TruecolourCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        Decoded d = Decode(tc.name, tc.bytes);
        // Stops the whole test, since the description and the pixels mean nothing after a failed
        // decode.
        ASSERT_TRUE(d.ok) << VexGetLastError();
        EXPECT_EQ(d.desc.width, 3);
        EXPECT_EQ(d.desc.height, 2);
        EXPECT_EQ(d.desc.pixelFormat, kPixFmtARGB32);
        EXPECT_EQ(d.desc.bytesPerPixel, 4);
        // Three pixels of four bytes with no padding, even for files whose own rows were padded.
        EXPECT_EQ(d.desc.pitch, 12);
        EXPECT_EQ(d.argb, tc.expect);
        // Measuring gives the same size and format without pixels.
        VexGfxDef m;
        ASSERT_TRUE(
            VexGetFileFormatFromMem(&m, tc.name, tc.bytes.data(), static_cast<uint32_t>(tc.bytes.size())));
        EXPECT_EQ(m.pixels, nullptr);
        EXPECT_EQ(m.width, 3);
        EXPECT_EQ(m.height, 2);
        EXPECT_EQ(m.pixelFormat, kPixFmtARGB32);
    }
}

// indexOffset is the first colour map entry of the file. It shifts both the expected indices and
// the places where the colours are looked up.
struct PalettedCase {
    const char* what;
    const char* name;
    std::vector<uint8_t> bytes;
    int indexOffset;
};

// A ".vex" file is decoded as TGA: one that holds something else fails like a damaged TGA.
TEST(ImageDecode, VexThatIsNoTgaFailsCleanly) {
    const Picture pic = SmallPicture();
    // Read as a targa, the bitmap has 'B' (66) as its id length and 78, the low byte of its file
    // size, as its type. The other input has 5 bytes, too few for the 18-byte header.
    for (const std::vector<uint8_t>& bytes : {MakeBmpTruecolour(pic, 24), std::vector<uint8_t>(5, 0x41)}) {
        EXPECT_FALSE(Decode("font.vex", bytes).ok);
        VexGfxDef m;
        EXPECT_FALSE(
            VexGetFileFormatFromMem(&m, "font.vex", bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
}

TEST(ImageDecode, PalettisedFilesKeepIndicesAndPalette) {
    const Paletted p = SmallPaletted();
    // Masking turns 0 1 2 3 2 1 into 0 1 0 1 0 1, and the palette is cut to two colours so that
    // the stored colour count fits one bit.
    Paletted two = p;  // 1-bit pictures use indices 0 and 1 only
    for (uint8_t& i : two.indices)
        i &= 1;
    two.palette.resize(2);
    // RLE8 of the same picture: bottom row "3 2 1", top row "0 1 2", as one run and literals.
    const std::vector<uint8_t> runs = {0, 3, 3, 2, 1, 0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 1};
    // In the coded bytes, 0 3 announces three literals, 3 2 1, and one pad byte that keeps the
    // data on 16-bit boundaries. 0 0 ends the row, the pairs 1 0, 1 1 and 1 2 are runs of one
    // pixel, and 0 1 ends the picture.
    std::vector<PalettedCase> cases = {
        {"bmp 8", "p.bmp", MakeBmpPaletted(p, 8), 0},
        {"bmp 8 top-down", "p.bmp", MakeBmpPaletted(p, 8, true), 0},
        {"bmp 4", "p.bmp", MakeBmpPaletted(p, 4), 0},
        {"bmp rle8", "p.bmp", MakeBmpRle8(3, 2, p.palette, runs), 0},
        {"tga mapped", "p.tga", MakeTgaMapped(p, 0, false), 0},
        {"tga mapped from entry 10, rle", "p.tga", MakeTgaMapped(p, 10, true), 10},
    };
    for (const PalettedCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        Decoded d = Decode(tc.name, tc.bytes);
        ASSERT_TRUE(d.ok) << VexGetLastError();
        EXPECT_EQ(d.desc.pixelFormat, kPixFmtPal8);
        EXPECT_EQ(d.desc.bytesPerPixel, 1);
        EXPECT_EQ(d.desc.pitch, 4) << "rows rounded up to 4 bytes";
        std::vector<uint8_t> expect;
        // Indices are expected as stored, not moved back to zero: a map that starts at entry 10
        // gives 10 to 13, with its colours at the same places in the palette.
        for (uint8_t i : p.indices)
            expect.push_back(static_cast<uint8_t>(i + tc.indexOffset));
        EXPECT_EQ(d.indices, expect);
        // The size has to be certain before the entries below are read by index.
        ASSERT_EQ(d.palette.size(), 256u);
        for (size_t i = 0; i < p.palette.size(); ++i)
            EXPECT_EQ(d.palette[i + tc.indexOffset], p.palette[i]);
        EXPECT_EQ(d.palette[200], 0xFF000000u) << "unused entries are opaque black";
        VexGfxDef m;
        ASSERT_TRUE(
            VexGetFileFormatFromMem(&m, tc.name, tc.bytes.data(), static_cast<uint32_t>(tc.bytes.size())));
        EXPECT_EQ(m.pixelFormat, kPixFmtPal8);
        EXPECT_EQ(m.pitch, 4);
    }
    // The 1-bit file is tested apart from the table because its indices and palette are the
    // reduced ones.
    Decoded d1 = Decode("one.bmp", MakeBmpPaletted(two, 1));
    ASSERT_TRUE(d1.ok) << VexGetLastError();
    EXPECT_EQ(d1.indices, two.indices);
    EXPECT_EQ(d1.argb, Expand(two));
}

TEST(ImageDecode, JpegOfTheLayersOwnWriter) {
    // Two flat 8 x 8 blocks survive JPEG coding within a few steps.
    std::vector<uint32_t> px(16 * 8);
    // The colour changes at x = 8, exactly on a block border, so each block is flat and loses
    // little in coding.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            px[y * 16 + x] = x < 8 ? 0xFFC03020u : 0xFF2060E0u;
    VexImage img;
    VexInit(&img);
    // The record borrows the vector's memory with a pitch of 16 * 4 = 64. It is not passed to
    // VexFree, since px owns the pixels.
    img.src = {px.data(), nullptr, 16, 8, 4, kPixFmtARGB32, 64};
    // The process id in the name keeps test processes that run at the same time from using one
    // file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kv_jpeg_" + std::to_string(::getpid()) + ".jpg");
    ASSERT_TRUE(VexSaveBitmap(&img, 200, path.c_str())) << VexGetLastError();
    // The whole file is read and then removed before any further assertion can leave the test, so
    // a failed decode leaves nothing behind.
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(path);
    Decoded d = Decode("photo.jpg", bytes);
    ASSERT_TRUE(d.ok) << VexGetLastError();
    EXPECT_EQ(d.desc.width, 16);
    EXPECT_EQ(d.desc.height, 8);
    // Three samples from each block: its first pixel, one from the middle and its last. The first
    // three lie in the left block, the others in the right.
    for (int i : {0, 3 * 16 + 4, 7 * 16 + 7, 8, 4 * 16 + 12, 7 * 16 + 15}) {
        const uint32_t want = px[i], got = d.argb[i];
        // JPEG stores no alpha, so the decoder has to supply 255.
        EXPECT_EQ(got >> 24, 255u);
        for (int s : {0, 8, 16})
            EXPECT_NEAR(int((got >> s) & 255), int((want >> s) & 255), 6) << i;
    }
    // Every cut-short copy is refused.
    for (size_t n = 0; n < bytes.size(); ++n) {
        // The shortest copy is empty and the longest lacks just the final byte.
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(n));
        ASSERT_FALSE(Decode("photo.jpg", cut).ok) << "cut at " << n;
    }
}

// A file of any of the formats cut short at any byte is refused, by measuring (when the cut
// hits the headers) and by decoding, with a message.
TEST(ImageDecode, EveryTruncationIsRefused) {
    const Picture pic = SmallPicture();
    const Paletted p = SmallPaletted();
    const std::vector<uint8_t> runs = {0, 3, 3, 2, 1, 0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 1};
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
        {"a.bmp", MakeBmpTruecolour(pic, 24)},
        {"a.bmp", MakeBmpTruecolour(pic, 32)},
        {"a.bmp", MakeBmpPaletted(p, 8)},
        {"a.bmp", MakeBmpPaletted(p, 4)},
        {"a.bmp", MakeBmpRle8(3, 2, p.palette, runs)},
        {"a.tga", MakeTgaTruecolour(pic, 24, false, false)},
        {"a.tga", MakeTgaTruecolour(pic, 32, true, true)},
        {"a.tga", MakeTgaMapped(p, 0, false)},
        {"a.tga", MakeTgaMapped(p, 3, true)},
        {"a.rgb", MakeSgi(pic, 3, false)},
        {"a.rgb", MakeSgi(pic, 4, true)},
        {"a.rgb", MakeSgi(pic, 2, true, true)},
    };
    for (const auto& [name, bytes] : files) {
        // The complete file must decode first; otherwise refusing its shortened copies would prove
        // nothing.
        ASSERT_TRUE(Decode(name, bytes).ok) << name << ": " << VexGetLastError();
        for (size_t n = 0; n < bytes.size(); ++n) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(n));
            // Bytes that carry no colour count too. The last three bytes of the 24-bit bitmap are
            // row padding, yet a file without the final one must be refused.
            ASSERT_FALSE(Decode(name, cut).ok) << name << " cut at " << n << " of " << bytes.size();
            EXPECT_STRNE(VexGetLastError(), "");
        }
    }
}

// A file whose bytes or name should make decoding fail. what labels the case in the failure
// output.
struct LyingCase {
    const char* what;
    const char* name;
    std::vector<uint8_t> bytes;
};

// Overwrites four bytes in place, lowest first, as BMP fields are stored. Nothing is checked, so
// at + 4 must lie within the file.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// Highest byte first, for the row tables of SGI files.
void Put32BE(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// Headers whose fields do not match the bytes that follow are refused before any pixel is
// read, both when measuring and when decoding.
TEST(ImageDecode, LyingHeadersAreRefused) {
    const Picture pic = SmallPicture();
    const Paletted p = SmallPaletted();
    // Takes the file by value and returns the changed copy, so many cases can start from the same
    // intact file and differ from it in a single field.
    auto edit = [](std::vector<uint8_t> b, auto fn) {
        fn(b);
        return b;
    };
    const std::vector<uint8_t> bmp24 = MakeBmpTruecolour(pic, 24);
    const std::vector<uint8_t> bmp8 = MakeBmpPaletted(p, 8);
    const std::vector<uint8_t> tga = MakeTgaTruecolour(pic, 32, false, false);
    const std::vector<uint8_t> tgaMap = MakeTgaMapped(p, 0, false);
    const std::vector<uint8_t> sgi = MakeSgi(pic, 3, true);
    // The offsets follow the headers the makers write. For BMP, 10 is the pixel offset, 14 the
    // header size, 18 and 22 width and height, 28 the depth, 30 the compression and 46 the colour
    // count. For targa, 0 is the id length, 2 the type, 5 the map length, 12 and 14 the size and
    // 16 the depth. The SGI file has six rows, so starts lie at 512, lengths at 512 + 24 and the
    // first row's control byte at 512 + 48. The last two cases keep intact bytes and fail by name.
    std::vector<LyingCase> cases = {
        {"bmp wider than its data", "a.bmp", edit(bmp24, [](auto& b) { Put32(b, 18, 3000); })},
        {"bmp taller than its data", "a.bmp", edit(bmp24, [](auto& b) { Put32(b, 22, 1000); })},
        {"bmp pixels after the end", "a.bmp", edit(bmp24, [](auto& b) { Put32(b, 10, 0x10000); })},
        {"bmp pixels inside the header", "a.bmp", edit(bmp24, [](auto& b) { Put32(b, 10, 20); })},
        {"bmp huge header size", "a.bmp", edit(bmp24, [](auto& b) { Put32(b, 14, 0xFFFFFFF0); })},
        {"bmp palette of 300", "a.bmp", edit(bmp8, [](auto& b) { Put32(b, 46, 300); })},
        {"bmp palette into pixels", "a.bmp", edit(bmp8, [](auto& b) { Put32(b, 46, 200); })},
        {"bmp zero width", "a.bmp", edit(bmp24, [](auto& b) { Put32(b, 18, 0); })},
        {"bmp 2 bits", "a.bmp", edit(bmp8, [](auto& b) { Put16(b, 28, 2); })},
        {"bmp rle4", "a.bmp", edit(bmp8, [](auto& b) { Put32(b, 30, 2); })},
        {"tga wider than its data", "a.tga", edit(tga, [](auto& b) { Put16(b, 12, 1000); })},
        {"tga colour map past the end", "a.tga", edit(tgaMap, [](auto& b) { Put16(b, 5, 60000); })},
        {"tga id field past the end", "a.tga", edit(tga, [](auto& b) { b[0] = 255; })},
        {"tga 16-bit indices", "a.tga", edit(tgaMap, [](auto& b) { b[16] = 16; })},
        {"tga unknown type", "a.tga", edit(tga, [](auto& b) { b[2] = 32; })},
        {"tga zero height", "a.tga", edit(tga, [](auto& b) { Put16(b, 14, 0); })},
        {"sgi row outside the file", "a.rgb", edit(sgi, [](auto& b) { Put32BE(b, 512, 0x00FFFFFF); })},
        {"sgi row longer than the file", "a.rgb",
         edit(sgi, [](auto& b) { Put32BE(b, 512 + 6 * 4, 0x7FFFFFFF); })},
        {"sgi row with too many values", "a.rgb", edit(sgi, [](auto& b) { b[512 + 48] = 0x80 | 5; })},
        {"sgi taller than its table", "a.rgb", edit(sgi, [](auto& b) { b[9] = 200; })},
        {"sgi five channels", "a.rgb", edit(sgi, [](auto& b) { b[11] = 5; })},
        {"sgi bad magic", "a.rgb", edit(sgi, [](auto& b) { b[0] = 0; })},
        {"bmp larger than the limit", "a.bmp", edit(bmp24, [](auto& b) { Put32(b, 18, 20000); })},
        {"unknown extension", "a.png", bmp24},
        {"no extension", "bmp", bmp24},
    };
    for (const LyingCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        EXPECT_FALSE(Decode(tc.name, tc.bytes).ok);
        EXPECT_STRNE(VexGetLastError(), "");
    }
    // A record keeps its earlier picture when a later decode fails.
    VexImage img;
    VexInit(&img);
    ASSERT_TRUE(VexConvertMemFile(&img, "a.bmp", bmp24.data(), static_cast<uint32_t>(bmp24.size())));
    // Both the address and the width are compared later, so a failed decode may neither release
    // the old pixels nor overwrite the description.
    void* before = img.src.pixels;
    // 30 bytes end inside the 54-byte headers, so this call has to fail before it reaches any
    // pixels.
    EXPECT_FALSE(VexConvertMemFile(&img, "a.bmp", bmp24.data(), 30));
    EXPECT_EQ(img.src.pixels, before);
    EXPECT_EQ(img.src.width, 3);
    VexFree(&img);
    EXPECT_EQ(img.src.pixels, nullptr);
    // The source pointer is null while the size claims 100 bytes; the call must refuse instead of
    // reading.
    EXPECT_FALSE(VexConvertMemFile(&img, "a.bmp", nullptr, 100));
}

// Each format is reached from ARGB and converted back, so an error in either direction shows up as
// a changed colour.
TEST(ImageConvert, EveryFormatRoundTripsThroughArgb) {
    const std::vector<uint32_t> colours = {0xFF000000, 0xFFFFFFFF, 0x80FF8040, 0x00123456, 0xFF08F0A0};
    struct Fmt {
        int32_t code;
        int32_t bpp;
        bool alpha;
        int bits;  // colour bits kept per channel (8 for exact formats)
    };
    const Fmt formats[] = {{kPixFmtABGR32, 4, true, 8},   {kPixFmtARGB32, 4, true, 8},
                           {kPixFmtBGR24, 3, false, 8},   {kPixFmtRGB24, 3, false, 8},
                           {kPixFmtRGB565, 2, false, 5},  {kPixFmtXRGB1555, 2, false, 5},
                           {kPixFmtARGB4444, 2, true, 4}, {kPixFmtARGB1555, 2, true, 5}};
    for (const Fmt& f : formats) {
        SCOPED_TRACE(f.code);
        // One row without padding, so the 24-bit formats get a pitch of 5 * 3 = 15, which is not a
        // multiple of four.
        std::vector<uint8_t> mid(colours.size() * f.bpp);
        std::vector<uint32_t> back(colours.size());
        VexImage a;
        VexInit(&a);
        // The cast is needed because the pixel field is not const. The colours are const, so
        // conversion may only read them.
        a.src = {const_cast<uint32_t*>(colours.data()),
                 nullptr,
                 int32_t(colours.size()),
                 1,
                 4,
                 kPixFmtARGB32,
                 int32_t(colours.size() * 4)};
        a.dst = {mid.data(), nullptr, int32_t(colours.size()), 1, f.bpp, f.code, int32_t(mid.size())};
        ASSERT_TRUE(VexConvertRaw(&a)) << VexGetLastError();
        VexImage b;
        VexInit(&b);
        // The way back swaps the two descriptions and replaces just the target pixels, so format,
        // size and pitch are certain to match the first step.
        b.src = a.dst;
        b.dst = a.src;
        b.dst.pixels = back.data();
        ASSERT_TRUE(VexConvertRaw(&b)) << VexGetLastError();
        for (size_t i = 0; i < colours.size(); ++i) {
            const uint32_t want = colours[i], got = back[i];
            // The largest error from the dropped low bits: 0 for 8 kept bits, 7 for 5 and 15 for
            // 4.
            const int tolerance = (1 << (8 - f.bits)) - 1;
            for (int s : {0, 8, 16})
                EXPECT_NEAR(int((got >> s) & 255), int((want >> s) & 255), tolerance) << i;
            // Without stored alpha the result must be opaque, even for 0x00123456, which started
            // fully transparent.
            if (!f.alpha) {
                EXPECT_EQ(got >> 24, 255u) << i;
            }
        }
    }
    // Exact formats keep every bit; the 565 green keeps six.
    uint16_t v565 = 0;
    VexImage c;
    VexInit(&c);
    // 0xFC has its top six bits set, so green becomes 63, and 63 << 5 is 0x07E0. Red and blue are
    // 0 and add nothing.
    uint32_t green = 0xFF00FC00;
    c.src = {&green, nullptr, 1, 1, 4, kPixFmtARGB32, 4};
    c.dst = {&v565, nullptr, 1, 1, 2, kPixFmtRGB565, 2};
    ASSERT_TRUE(VexConvertRaw(&c));
    EXPECT_EQ(v565, 0x07E0);
}

TEST(ImageConvert, PalettesExpandAndCopy) {
    const Paletted p = SmallPaletted();
    std::vector<uint32_t> palette(256, 0xFF000000);
    std::copy(p.palette.begin(), p.palette.end(), palette.begin());
    // 8-bit rows of pitch 4 into a wider 32-bit target of pitch 20: only the 3 x 2 area changes.
    std::vector<uint8_t> idx = {0, 1, 2, 9, 3, 2, 1, 9};
    std::vector<uint32_t> out(5 * 3, 0x11111111);
    VexImage img;
    VexInit(&img);
    img.src = {idx.data(), palette.data(), 3, 2, 1, kPixFmtPal8, 4};
    // The target is larger than the source in both directions, which shows that the source size
    // sets the area written.
    img.dst = {out.data(), nullptr, 5, 3, 4, kPixFmtARGB32, 20};
    ASSERT_TRUE(VexConvertRaw(&img));
    EXPECT_EQ(out[0], p.palette[0]);
    EXPECT_EQ(out[2], p.palette[2]);
    // Columns 3 and 4 lie outside the picture. The 9 in the source row is padding and must not be
    // expanded into this pixel.
    EXPECT_EQ(out[3], 0x11111111u);
    // Target rows hold five pixels, so 5 is the start of the second row and 10 the start of the
    // third, which the two-row source does not reach.
    EXPECT_EQ(out[5], p.palette[3]);
    EXPECT_EQ(out[10], 0x11111111u);

    // 8-bit to 8-bit copies indices and the whole palette: the round trip keeps both.
    std::vector<uint8_t> idx2(8, 0xEE);
    std::vector<uint32_t> pal2(256, 0);
    // Only the target changes; the source description from the first conversion is used again.
    img.dst = {idx2.data(), pal2.data(), 3, 2, 1, kPixFmtPal8, 4};
    ASSERT_TRUE(VexConvertRaw(&img));
    EXPECT_EQ(std::vector<uint8_t>(idx2.begin(), idx2.begin() + 3),
              std::vector<uint8_t>(idx.begin(), idx.begin() + 3));
    EXPECT_EQ(idx2[3], 0xEE) << "padding of the row is left alone";
    EXPECT_EQ(pal2, palette);

    // Refusals: truecolour into 8 bits, a palette missing, pixels missing, a short pitch.
    std::vector<uint32_t> argb(6, 0);
    VexImage bad;
    VexInit(&bad);
    // Each refusal below starts from otherwise usable buffers, so one wrong property alone must
    // make the call fail.
    bad.src = {argb.data(), nullptr, 3, 2, 4, kPixFmtARGB32, 12};
    bad.dst = {idx2.data(), pal2.data(), 3, 2, 1, kPixFmtPal8, 4};
    EXPECT_FALSE(VexConvertRaw(&bad));
    bad.src = {idx.data(), nullptr, 3, 2, 1, kPixFmtPal8, 4};
    // This target stays in place for the remaining refusals, which replace just the source.
    bad.dst = {out.data(), nullptr, 3, 2, 4, kPixFmtARGB32, 12};
    EXPECT_FALSE(VexConvertRaw(&bad));
    bad.src = {nullptr, palette.data(), 3, 2, 1, kPixFmtPal8, 4};
    EXPECT_FALSE(VexConvertRaw(&bad));
    // Three pixels of four bytes need 12 bytes per row, so a pitch of 8 would make rows overlap.
    bad.src = {argb.data(), nullptr, 3, 2, 4, kPixFmtARGB32, 8};
    EXPECT_FALSE(VexConvertRaw(&bad));
    bad.src = {argb.data(), nullptr, 3, 2, 3, kPixFmtARGB32, 12};
    EXPECT_FALSE(VexConvertRaw(&bad)) << "bytes per pixel must match the format";
}

// Adds nothing to TempGameFolder and just gives the saving tests a suite name. They write their
// files under relative names.
class ImageSave : public TempGameFolder {};

TEST_F(ImageSave, SavedFilesDecodeToTheSamePixels) {
    const Picture pic = SmallPicture();
    struct Case {
        int code;
        const char* name;
        bool keepsAlpha;
    };
    // Codes 1 and 2 give bitmaps and 3 to 6 targas. The odd ones drop alpha, so their pixels are
    // expected to come back opaque.
    const Case cases[] = {{1, "a.bmp", false}, {2, "b.bmp", true},  {3, "c.tga", false},
                          {4, "d.tga", true},  {5, "e.tga", false}, {6, "f.tga", true}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.code);
        VexImage img;
        VexInit(&img);
        img.src = {const_cast<uint32_t*>(pic.argb.data()), nullptr, 3, 2, 4, kPixFmtARGB32, 12};
        ASSERT_TRUE(VexSaveBitmap(&img, tc.code, tc.name)) << VexGetLastError();
        // Reading straight after the save requires that VexSaveBitmap has written everything out
        // by the time it returns.
        std::ifstream in(tc.name, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        Decoded d = Decode(tc.name, bytes);
        ASSERT_TRUE(d.ok) << VexGetLastError();
        EXPECT_EQ(d.argb, tc.keepsAlpha ? pic.argb : Opaque(pic.argb));
    }
    // An 8-bit picture is written through its palette.
    const Paletted p = SmallPaletted();
    std::vector<uint32_t> palette(256, 0xFF000000);
    std::copy(p.palette.begin(), p.palette.end(), palette.begin());
    // Each row has a fourth byte of padding to fill the pitch of 4; it must not appear in the
    // saved picture.
    std::vector<uint8_t> idx = {0, 1, 2, 0, 3, 2, 1, 0};
    VexImage img;
    VexInit(&img);
    img.src = {idx.data(), palette.data(), 3, 2, 1, kPixFmtPal8, 4};
    ASSERT_TRUE(VexSaveBitmap(&img, 4, "pal.tga"));
    std::ifstream in("pal.tga", std::ios::binary);
    Decoded d = Decode("pal.tga", std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {}));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.argb, Expand(p));
    // Unknown codes write nothing.
    for (int code : {0, 7, 100, 105, 210}) {
        // The record still describes the valid 8-bit picture, so the code alone is the reason for
        // refusal. No file may be created, not even an empty one.
        EXPECT_FALSE(VexSaveBitmap(&img, code, "x.out")) << code;
        EXPECT_FALSE(std::filesystem::exists("x.out"));
    }
    // Code 1 is valid, so here it is the missing folder that must make the save return false.
    EXPECT_FALSE(VexSaveBitmap(&img, 1, "no/such/folder/x.bmp"));
}
