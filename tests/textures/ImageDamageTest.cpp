// Pictures as common tools write them and damaged copies of them: each is read correctly or
// refused with a message, and measuring agrees with decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ImageDecoding.h"
#include "ImageFixtures.h"
#include "JpegFixtures.h"
#include "platform/Image.h"

using namespace kvplat;
using namespace fixtures;

namespace {
struct Result : Decoded {
    bool measured = false;
    std::string error;
};

// Measures and decodes a file held in memory.
Result Read(const char* name, const std::vector<uint8_t>& bytes) {
    Result r;
    VexGfxDef m;
    r.measured = VexGetFileFormatFromMem(&m, name, bytes.data(), static_cast<uint32_t>(bytes.size()));
    static_cast<Decoded&>(r) = Decode(name, bytes);
    r.error = r.ok ? "" : VexGetLastError();
    return r;
}

void ExpectNear(uint32_t got, uint32_t want, int tolerance, const std::string& where) {
    EXPECT_EQ(got >> 24, 255u) << where;
    for (int s : {0, 8, 16})
        EXPECT_NEAR(int((got >> s) & 255), int((want >> s) & 255), tolerance) << where << " shift " << s;
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Bitmap with a 40-, 52- or 56-byte header, bit fields and 16- or 32-bit pixels given as
// stored values, bottom row first.
std::vector<uint8_t> MakeBmpBitfields(uint32_t headerSize, int width, int height, int bits,
                                      const std::vector<uint32_t>& masks,
                                      const std::vector<uint32_t>& stored) {
    const uint32_t rowBytes = uint32_t(((width * bits + 31) / 32) * 4);
    const uint32_t masksAfter = headerSize == 40 ? 12 : 0;
    const uint32_t pixelOffset = 14 + headerSize + masksAfter;
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.U8('B');
    w.U8('M');
    w.U32(pixelOffset + rowBytes * uint32_t(height));
    w.U32(0);
    w.U32(pixelOffset);
    w.U32(headerSize);
    w.I32(width);
    w.I32(height);
    w.U16(1);
    w.U16(uint16_t(bits));
    w.U32(3);
    w.U32(rowBytes * uint32_t(height));
    w.U32(2835);
    w.U32(2835);
    w.U32(0);
    w.U32(0);
    for (size_t i = 0; i < (headerSize - 40 + masksAfter) / 4; ++i)
        w.U32(i < masks.size() ? masks[i] : 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t v = stored[size_t(y) * size_t(width) + size_t(x)];
            w.U8(uint8_t(v));
            w.U8(uint8_t(v >> 8));
            if (bits == 32) {
                w.U8(uint8_t(v >> 16));
                w.U8(uint8_t(v >> 24));
            }
        }
        w.Zeros(rowBytes - uint32_t(width * bits / 8));
    }
    return out;
}

// The RLE8 maker's file turned into RLE4 (4 bits per pixel, compression 2).
std::vector<uint8_t> AsRle4(std::vector<uint8_t> b) {
    b[28] = 4;
    Put32(b, 30, 2);
    return b;
}

// One colour in the last chroma column pair (the one that ends the row), another before it.
std::vector<uint32_t> LastPairApart(int width, int height, uint32_t body, uint32_t edge) {
    std::vector<uint32_t> px(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px[size_t(y) * size_t(width) + size_t(x)] = x >= (width - 1) / 2 * 2 ? edge : body;
    return px;
}

struct Ycc {
    double y, cb, cr;
};
Ycc ToYcc(uint32_t c) {
    const double r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    return {0.299 * r + 0.587 * g + 0.114 * b, -0.168736 * r - 0.331264 * g + 0.5 * b + 128,
            0.5 * r - 0.418688 * g - 0.081312 * b + 128};
}

// The colour a row of flat column pairs decodes to at column x: luma as coded; chroma, when
// halved across, spread back by the usual triangle filter (3/4 of the column's own pair,
// 1/4 of the neighbouring pair on its side, the row's ends kept).
uint32_t ExpectedColour(const std::vector<uint32_t>& row, int width, int x, int chromaH, bool grey) {
    const Ycc own = ToYcc(row[size_t(x)]);
    double cb = own.cb, cr = own.cr;
    if (chromaH == 2) {
        const int pairs = (width + 1) / 2, i = x / 2;
        const int j = std::clamp(x % 2 ? i + 1 : i - 1, 0, pairs - 1);
        const Ycc n = ToYcc(row[size_t(std::min(2 * j, width - 1))]);
        cb = (3 * own.cb + n.cb) / 4;
        cr = (3 * own.cr + n.cr) / 4;
    }
    if (grey)
        cb = cr = 128;
    auto clamp = [](double v) { return uint32_t(std::clamp(v + 0.5, 0.0, 255.0)); };
    return 0xFF000000u | clamp(own.y + 1.402 * (cr - 128)) << 16 |
           clamp(own.y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128)) << 8 |
           clamp(own.y + 1.772 * (cb - 128));
}
}  // namespace

// The decoder gives the colours of each sampling, the right edge of 4:2:2 pictures included,
// for baseline and progressive files of even and odd widths.
TEST(ImageDamage, JpegSamplingsGiveTheirColours) {
    struct Case {
        const char* what;
        int chromaH, chromaV;
        bool progressive, grey;
    };
    const std::vector<Case> cases = {
        {"4:4:4", 1, 1, false, false},
        {"4:2:2", 2, 1, false, false},
        {"4:2:0", 2, 2, false, false},
        {"grey", 1, 1, false, true},
        {"4:2:2 progressive", 2, 1, true, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        for (int width : {16, 15, 9}) {
            const std::vector<uint32_t> px = LastPairApart(width, 8, 0xFF2040C0u, 0xFFE0C010u);
            Result r = Read("p.jpg", MakeJpeg(width, 8, px, tc.chromaH, tc.chromaV, tc.progressive, tc.grey));
            ASSERT_TRUE(r.measured);
            ASSERT_TRUE(r.ok) << r.error;
            ASSERT_EQ(r.desc.width, width);
            ASSERT_EQ(r.desc.height, 8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < width; ++x)
                    ExpectNear(r.argb[size_t(y) * size_t(width) + size_t(x)],
                               ExpectedColour(px, width, x, tc.chromaH, tc.grey), 6,
                               "w " + std::to_string(width) + " x " + std::to_string(x) + " y " +
                                   std::to_string(y));
        }
    }
}

struct DamagedJpeg {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;  // part of the expected error
};

// Files whose tables, scans or sizes are inconsistent are refused, by measuring where the
// structure shows it and always by decoding, with a message naming the fault.
TEST(ImageDamage, InconsistentJpegsAreRefused) {
    const std::vector<uint32_t> px = LastPairApart(16, 8, 0xFF2040C0u, 0xFFE0C010u);
    const std::vector<uint8_t> good = MakeJpeg(16, 8, px, 2, 1);
    const size_t sof = FindMarker(good, 0xC0), sos = FindMarker(good, 0xDA);
    ASSERT_NE(sof, 0u);
    ASSERT_NE(sos, 0u);
    auto edit = [&](auto fn) {
        std::vector<uint8_t> b = good;
        fn(b);
        return b;
    };
    auto setSize = [&](int w, int h) {
        return edit([&](std::vector<uint8_t>& b) {
            b[sof + 5] = uint8_t(h >> 8);
            b[sof + 6] = uint8_t(h);
            b[sof + 7] = uint8_t(w >> 8);
            b[sof + 8] = uint8_t(w);
        });
    };
    // Cut the coded data short and close the file, so that its structure stays whole.
    std::vector<uint8_t> shortData(good.begin(), good.begin() + long(sos + 2 + 12 + 20));
    shortData.push_back(0xFF);
    shortData.push_back(0xD9);

    // A progressive picture whose last scan repeats past any encoder's count.
    std::vector<uint8_t> manyScans = MakeJpeg(16, 8, px, 2, 1, true);
    {
        size_t last = 0;
        for (size_t i = 0; i + 1 < manyScans.size(); ++i)
            if (manyScans[i] == 0xFF && manyScans[i + 1] == 0xDA)
                last = i;
        const std::vector<uint8_t> scan(manyScans.begin() + long(last), manyScans.end() - 2);
        for (int i = 0; i < 100; ++i)
            manyScans.insert(manyScans.end() - 2, scan.begin(), scan.end());
    }

    const std::vector<DamagedJpeg> cases = {
        {"257 codes in one table", WithHuffmanTable(good, 257), "more than 256 codes"},
        {"300 codes in one table", WithHuffmanTable(good, 300, 0x11), "more than 256 codes"},
        {"table class 2", WithHuffmanTable(good, 12, 0x20), "Huffman table class"},
        {"scan uses DC table 3", edit([&](auto& b) { b[sos + 6] = 0x30; }), "not defined"},
        {"scan uses AC table 2", edit([&](auto& b) { b[sos + 8] = 0x02; }), "not defined"},
        {"scan names component 9", edit([&](auto& b) { b[sos + 5] = 9; }), "component"},
        {"4096 x 4096 frame with 16 x 8 data", setSize(4096, 4096), "far too short"},
        {"16 x 16 frame with 16 x 8 data", setSize(16, 16), "JPEG:"},
        {"coded data cut short", shortData, "JPEG:"},
        {"12-bit samples", edit([&](auto& b) { b[sof + 4] = 12; }), "8-bit"},
        {"arithmetic coding", edit([&](auto& b) { b[sof + 1] = 0xC9; }), "Huffman-coded"},
        {"110 scans", manyScans, "too many scans"},
        {"four components", edit([&](auto& b) { b[sof + 9] = 4; }), "components"},
    };
    for (const DamagedJpeg& tc : cases) {
        SCOPED_TRACE(tc.what);
        Result r = Read("d.jpg", tc.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(tc.message), std::string::npos) << r.error;
    }
    // The same table, defined within the limit, still decodes.
    EXPECT_TRUE(Read("d.jpg", good).ok);
    EXPECT_TRUE(Read("d.jpg", WithHuffmanTable(good, 12, 0x03)).ok);
}

// Bitmaps as common tools write them: RLE8 rows coded to their padded width, RLE4, and
// bit-field pictures with the 40-, 52- and 56-byte headers.
TEST(ImageDamage, BitmapsOfCommonToolsAreRead) {
    const std::vector<uint32_t> palette = {0xFF000000, 0xFF112233, 0xFF445566, 0xFF778899,
                                           0xFFAABBCC, 0xFFDDEEFF, 0xFF102030, 0xFF405060};
    // 3 x 2, each row coded as 4 pixels (the fourth is padding and dropped).
    const std::vector<uint8_t> rle8Padded = {4, 1, 0, 0, 0, 4, 2, 3, 4, 5, 0, 1};
    Result r = Read("p.bmp", MakeBmpRle8(3, 2, palette, rle8Padded));
    ASSERT_TRUE(r.measured);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.indices, (std::vector<uint8_t>{2, 3, 4, 1, 1, 1}));
    EXPECT_EQ(r.palette[5], 0xFFDDEEFFu);

    // 5 x 2 in RLE4: a run alternating two values, then a literal of 3 pixels and a run of 3
    // (the last reaching into the row's padding).
    const std::vector<uint8_t> rle4 = {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 3, 0x66, 0, 0, 0, 1};
    r = Read("p.bmp", AsRle4(MakeBmpRle8(5, 2, palette, rle4)));
    ASSERT_TRUE(r.measured);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.indices, (std::vector<uint8_t>{3, 4, 5, 6, 6, 1, 2, 1, 2, 1}));

    struct FieldCase {
        const char* what;
        uint32_t headerSize;
        int bits;
        std::vector<uint32_t> masks;
        std::vector<uint32_t> stored;  // bottom row first
        std::vector<uint32_t> expect;  // top row first
    };
    const std::vector<FieldCase> cases = {
        {"565 after a 40-byte header",
         40,
         16,
         {0xF800, 0x07E0, 0x001F},
         {0xF800, 0x07E0, 0x001F, 0xFFFF},
         {0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00}},
        {"565 in a 52-byte header",
         52,
         16,
         {0xF800, 0x07E0, 0x001F},
         {0x8410, 0, 0x07E0, 0xF81F},
         {0xFF00FF00, 0xFFFF00FF, 0xFF848284, 0xFF000000}},
        {"RGBA bytes in a 56-byte header",
         56,
         32,
         {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
         {0x80302010, 0x00000000, 0xFF0000FF, 0x40FFFFFF},
         {0xFFFF0000, 0x40FFFFFF, 0x80102030, 0x00000000}},
        {"4444 with alpha in a 56-byte header",
         56,
         16,
         {0x0F00, 0x00F0, 0x000F, 0xF000},
         {0xF00F, 0x8F00, 0x0000, 0xFFFF},
         {0x00000000, 0xFFFFFFFF, 0xFF0000FF, 0x88FF0000}},
        {"no red mask",
         52,
         16,
         {0, 0x07E0, 0x001F},
         {0xF800, 0x07E0, 0x001F, 0xFFFF},
         {0xFF0000FF, 0xFF00FFFF, 0xFF000000, 0xFF00FF00}},
    };
    for (const FieldCase& tc : cases) {
        SCOPED_TRACE(tc.what);
        r = Read("t.bmp", MakeBmpBitfields(tc.headerSize, 2, 2, tc.bits, tc.masks, tc.stored));
        ASSERT_TRUE(r.measured);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.desc.pixelFormat, kPixFmtARGB32);
        EXPECT_EQ(r.argb, tc.expect);
    }
}

struct DamagedBmp {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
};

// Damaged bitmaps are refused by measuring already, so that no texture measured for lazy
// loading fails at its first lock.
TEST(ImageDamage, DamagedBitmapsAreRefusedWhenMeasured) {
    const std::vector<uint32_t> palette = {0xFF000000, 0xFF112233, 0xFF445566};
    const std::vector<uint32_t> stored = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    const std::vector<DamagedBmp> cases = {
        {"RLE8 run past the padded width", MakeBmpRle8(3, 2, palette, {5, 1, 0, 1}), "leaves the picture"},
        {"RLE8 row past the top", MakeBmpRle8(3, 1, palette, {3, 1, 0, 0, 3, 1, 0, 1}), "leaves the picture"},
        {"RLE8 without end mark", MakeBmpRle8(3, 2, palette, {3, 1, 0, 0}), "end mark"},
        {"RLE8 literal cut short", MakeBmpRle8(3, 2, palette, {0, 3, 1, 2}), "end mark"},
        {"RLE8 move past the picture", MakeBmpRle8(3, 2, palette, {0, 2, 9, 0, 0, 1}), "move"},
        {"RLE4 run past the padded width", AsRle4(MakeBmpRle8(5, 1, palette, {9, 0x11, 0, 1})),
         "leaves the picture"},
        {"RLE4 on 8-bit pixels",
         [&] {
             std::vector<uint8_t> b = MakeBmpRle8(3, 2, palette, {3, 1, 0, 1});
             Put32(b, 30, 2);
             return b;
         }(),
         "compression"},
        {"mask of two blocks", MakeBmpBitfields(56, 2, 2, 16, {0xF00F, 0x00F0, 0x0F00}, stored), "mask"},
        {"mask past 16 bits", MakeBmpBitfields(52, 2, 2, 16, {0x1F0000, 0x07E0, 0x001F}, stored), "mask"},
        {"bit fields on 24 bits",
         [&] {
             std::vector<uint8_t> b = MakeBmpBitfields(56, 2, 2, 16, {0xF800, 0x07E0, 0x001F}, stored);
             b[28] = 24;
             return b;
         }(),
         "compression"},
    };
    for (const DamagedBmp& tc : cases) {
        SCOPED_TRACE(tc.what);
        Result r = Read("d.bmp", tc.bytes);
        EXPECT_FALSE(r.measured);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(tc.message), std::string::npos) << r.error;
    }
}

// Inputs that once crashed or misled a reader, kept as files and replayed on every build:
// none may crash, whatever decodes must match its measured size, and a bitmap that measures
// as fine must decode. Files named "ok-*" must decode.
TEST(ImageDamage, RegressionCorpusReplays) {
    const std::filesystem::path dir = std::filesystem::path(KV_FIXTURES_DIR) / "image-corpus";
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        VexGfxDef m;
        const bool measured =
            VexGetFileFormatFromMem(&m, name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
        Result r = Read(name.c_str(), bytes);
        if (r.ok) {
            EXPECT_TRUE(measured);
            EXPECT_EQ(m.width, r.desc.width);
            EXPECT_EQ(m.height, r.desc.height);
            EXPECT_EQ(m.pixelFormat, r.desc.pixelFormat);
        } else {
            EXPECT_NE(r.error, "");
        }
        if (measured && entry.path().extension() == ".bmp") {
            EXPECT_TRUE(r.ok) << r.error;
        }
        if (name.rfind("ok-", 0) == 0) {
            EXPECT_TRUE(r.ok) << r.error;
        }
        ++files;
    }
    EXPECT_GE(files, 10);
}
