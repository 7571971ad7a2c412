/*
 * Tests the data build's drawing kit from the bottom up: digests, image encoding, drawing
 * primitives, atlas packing and INI emission first, each on small inputs made in memory. The last
 * two tests then run real build stages on the data folder and look at what comes out. The two
 * helpers turn a string into a digest and encoded bytes back into pixels, so the checks compare
 * decoded pixels rather than file bytes. ASSERT guards the steps whose results later lines read;
 * EXPECT lets independent checks carry on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "Atlas.h"
#include "DataFixture.h"
#include "DataStages.h"
#include "IniWriter.h"
#include "Sha256.h"
#include "files/IniCache.h"
#include "platform/Image.h"
#include "platform/ImageCodec.h"

namespace fs = std::filesystem;
using namespace kvplat;

namespace {
std::string Sha(const std::string& s) {
    return Sha256Hex(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// The name is never opened as a file: it only selects the decoder, so its extension must match the
// format in bytes. The error text is dropped, and callers see just true or false.
bool Decode(const char* name, const std::vector<uint8_t>& bytes, DecodedImage& out) {
    std::string error;
    return DecodeImage(ImageTypeFromName(name), bytes.data(), bytes.size(), out, error);
}
}  // namespace

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(Sha(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length needs a second padding block.
    EXPECT_EQ(Sha("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // 1000 bytes are fifteen full 64-byte blocks and 40 bytes over, so state must carry across
    // blocks; the tail still fits its padding in one block.
    EXPECT_EQ(Sha(std::string(1000, 'a')),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
}

TEST(KitImages, RoundTripThroughTheImageLayer) {
    // 8-bit BMP: back as 8-bit indices with the same palette (opaque), odd width for row padding.
    Canvas8 c8(5, 3, 0);
    PaletteRamp(c8, 10, 4, 0xFF102030, 0xFFF0E0D0);
    // Marks in opposite corners show up a flipped or mirrored image. BMP rows are padded to 4
    // bytes, so each 5-pixel row takes 8 in the file, yet the decoded indices must come back as
    // 15, not 24.
    c8.Plot(0, 0, 10);
    c8.Plot(4, 2, 13);
    c8.Plot(2, 1, 11);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(EncodeCanvas(c8, kVexSaveBmp8, bytes, error)) << error;
    DecodedImage d;
    ASSERT_TRUE(Decode("a.bmp", bytes, d));
    ASSERT_TRUE(d.info.paletted);
    EXPECT_EQ(d.info.width, 5);
    EXPECT_EQ(d.indices, c8.Pixels());
    for (int i : {0, 10, 11, 13, 255})
        EXPECT_EQ(d.palette[size_t(i)], c8.Palette()[size_t(i)] | 0xFF000000) << i;
    // A truecolour canvas refuses the 8-bit writer.
    EXPECT_FALSE(EncodeCanvas(TestCard(4, 4), kVexSaveBmp8, bytes, error));

    // 32-bit TGA keeps alpha; pixels checked in each quarter.
    const Canvas32 card = TestCard(6, 4);
    ASSERT_TRUE(EncodeCanvas(card, 4, bytes, error)) << error;
    ASSERT_TRUE(Decode("a.tga", bytes, d));
    // Pixels are row by row, so (x, y) is at y * 6 + x: 0 and 5 end the top row, 18 and 23 the
    // bottom one. The last has alpha 0x80, which would read 0xFF if alpha were lost.
    EXPECT_EQ(d.argb[0], 0xFFFF0000u);
    EXPECT_EQ(d.argb[5], 0xFF00FF00u);
    EXPECT_EQ(d.argb[3 * 6], 0xFF0000FFu);
    EXPECT_EQ(d.argb[3 * 6 + 5], 0x80FFFFFFu);

    // PNG: written, in memory and to a file.
    ASSERT_TRUE(EncodeCanvas(card, kVexSavePng, bytes, error)) << error;
    // Must stop the test on failure, since the comparison below reads 8 bytes.
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8), 0);
}

TEST(KitPrimitives, ShapesCoverThePixelsTheyShould) {
    Canvas8 c(20, 20, 0);
    // A pentagram by the even-odd rule: the points are filled, the middle is not.
    const std::vector<Point> star = {{10, 0}, {16, 18}, {1, 7}, {19, 7}, {4, 18}};
    FillPolygon(c, star, 1);
    // From the pixel centre (10.5, 10.5) a ray to the right crosses two edges, at about x 13.5 and
    // 14.2: even, so outside. From (10.5, 3.5) it crosses one, at about 11.2: odd, so filled.
    EXPECT_EQ(c.Get(10, 10), 0);
    EXPECT_EQ(c.Get(10, 3), 1);
    EXPECT_EQ(c.Get(3, 7), 1);
    // Edges shared by two rectangles are drawn once: the top-left rule at pixel centres.
    Canvas8 r(10, 10, 0);
    FillPolygon(r, {{0, 0}, {5, 0}, {5, 10}, {0, 10}}, 1);
    // The shared edge is x = 5. Column 4 has its centre at 4.5 and stays with the first rectangle;
    // column 5, at 5.5, goes to the second.
    FillPolygon(r, {{5, 0}, {10, 0}, {10, 10}, {5, 10}}, 2);
    EXPECT_EQ(r.Get(4, 5), 1);
    EXPECT_EQ(r.Get(5, 5), 2);
    EXPECT_EQ(r.Get(9, 9), 2);
    // Off-canvas shapes are clipped, not written past the buffer.
    FillPolygon(r, {{-50, -50}, {60, -50}, {60, 60}}, 3);
    FillCircle(r, {100, 100}, 30, 3);
    // Both ends lie outside the canvas but the line crosses it, so clipping must keep columns 0 to
    // 9 rather than drop the line. It is drawn last, so 4 replaces whatever the fills left in row
    // 5.
    DrawLine(r, {-10, 5}, {30, 5}, 4);
    EXPECT_EQ(r.Get(0, 5), 4);
    EXPECT_EQ(r.Get(9, 5), 4);

    Canvas32 s(8, 8, 0);
    FillRect(s, {2, 2, 2, 2}, 0xFFFF0000);
    Outline(s, 0xFF000000);
    EXPECT_EQ(s.Get(1, 2), 0xFF000000u);
    EXPECT_EQ(s.Get(1, 1), 0u);  // corners are not neighbours
    // The square covers pixels 2 and 3 on both axes, so (6, 6) is the shadow of (3, 3), beyond the
    // outline. The shadow goes beneath what is already drawn: (2, 2) stays red.
    DropShadow(s, 3, 3, 0x80000000);
    EXPECT_EQ(s.Get(2, 2), 0xFFFF0000u);
    EXPECT_EQ(s.Get(6, 6) >> 24, 0x80u);

    // Noise follows its seed only.
    Canvas32 n1(16, 16), n2(16, 16), n3(16, 16);
    ValueNoise(n1, {0, 0, 16, 16}, 7, 4, 0xFF000000, 0xFFFFFFFF);
    ValueNoise(n2, {0, 0, 16, 16}, 7, 4, 0xFF000000, 0xFFFFFFFF);
    ValueNoise(n3, {0, 0, 16, 16}, 8, 4, 0xFF000000, 0xFFFFFFFF);
    EXPECT_EQ(n1.Pixels(), n2.Pixels());
    EXPECT_NE(n1.Pixels(), n3.Pixels());
}

TEST(KitAtlas, ShelvesHoldEveryPieceWithoutOverlap) {
    const std::vector<Point> sizes = {{30, 10}, {50, 20}, {20, 20}, {64, 5}, {10, 30}};
    AtlasResult a;
    // The fourth piece is as wide as the atlas, so it fits only at x = 0.
    ASSERT_TRUE(PackShelves(sizes, 64, 1, a));
    for (size_t i = 0; i < sizes.size(); ++i) {
        // Places come back in the order of the input, whatever order the packer used.
        const Rect& p = a.places[i];
        EXPECT_EQ(p.w, sizes[i].x);
        EXPECT_LE(p.x + p.w, 64);
        EXPECT_LE(p.y + p.h, a.height);
        for (size_t j = 0; j < i; ++j) {
            const Rect& q = a.places[j];
            // Two rectangles overlap only if they do so on both axes. The strict comparisons let
            // pieces touch: one ending at x = 30 and one starting there pass.
            EXPECT_FALSE(p.x < q.x + q.w && q.x < p.x + p.w && p.y < q.y + q.h && q.y < p.y + p.h) << i << j;
        }
    }
    AtlasResult again;
    ASSERT_TRUE(PackShelves(sizes, 64, 1, again));
    EXPECT_EQ(again.height, a.height);
    EXPECT_FALSE(PackShelves({{65, 1}}, 64, 0, a));
    EXPECT_FALSE(PackShelves({{0, 1}}, 64, 0, a));
}

TEST(KitIni, EmittersWriteWhatTheReadersNeedAndRefuseWhatTheyMisread) {
    IniWriter ini;
    EXPECT_TRUE(EmitTexList(ini, 12, {9000, 9001}));
    EXPECT_TRUE(EmitTimer(ini, {3, {100, 250}}));
    AnimSection anim;
    anim.index = 4;
    // Each inner list is one frame, numbered from 0, so the second becomes Frame1 with its two
    // pieces joined by a comma. The writer adds two zeros to a piece: {9001, 0, 5, 5, 8, 8}
    // becomes "9001 0 5 5 0 8 8 0".
    anim.sets = {{{9000, 0, 1, 2, 30, 40}}, {{9000, 1, 0, 0, 30, 40}, {9001, 0, 5, 5, 8, 8}}};
    anim.timerFile = "./scripts/kit.ini";
    anim.timerId = 3;
    EXPECT_TRUE(EmitAnim(ini, anim));
    EXPECT_TRUE(EmitMotion(ini, {5, {{{0, 0, 0}}, {{10, 20, 0}}}, "./scripts/kit.ini", 3, true, false}));
    EXPECT_TRUE(EmitTexCol(ini, {2, {"./art/frames/a*.tga", "./art/b?.bmp"}}));
    const std::string& t = ini.Text();
    EXPECT_NE(t.find("[TEXLIST12]\r\nCount = 2\r\nFiles = ./scripts/tex_gen.ini\r\nIDs = 9000 9001\r\n"),
              std::string::npos);
    EXPECT_NE(t.find("Frame1 = 9000 1 0 0 0 30 40 0, 9001 0 5 5 0 8 8 0\r\n"), std::string::npos);
    EXPECT_NE(t.find("TimerCount = 1\r\nTimers = ./scripts/kit.ini\r\nTimerIDs = 3\r\n"), std::string::npos);
    EXPECT_NE(t.find("FileMask1 = ./art/b?.bmp\r\n"), std::string::npos);
    EXPECT_EQ(t.find("\n\n"), std::string::npos);  // every line ends in CR LF

    // Refused: an animation without its timer file, a collection whose mask is not a picture
    // (the reader's default mask is an INI file), a section or key given twice, a long line.
    IniWriter bad;
    AnimSection noTimer = anim;
    noTimer.timerFile.clear();
    EXPECT_FALSE(EmitAnim(bad, noTimer));
    EXPECT_FALSE(EmitTexCol(bad, {1, {"./scripts/default.ini"}}));
    EXPECT_FALSE(EmitTexCol(bad, {1, {}}));
    EXPECT_FALSE(EmitTimer(bad, {1, {}}));
    // The refusals above leave the writer usable. Names are compared without regard to case, so
    // "k" repeats "K" and "a" repeats "A".
    EXPECT_TRUE(bad.Section("A"));
    EXPECT_TRUE(bad.Key("K", "1"));
    EXPECT_FALSE(bad.Key("k", "2"));
    EXPECT_FALSE(bad.Key("L", std::string(1100, 'x')));
    EXPECT_FALSE(bad.Section("a"));
}

using KitBuildTest = DataFixture;

TEST_F(KitBuildTest, GeneratedInisReadBackThroughTheIniCache) {
    // Build returns its error text, empty on success.
    ASSERT_EQ(Build(KV_DATA_DIR, m_dir / "game"), "");
    // The INI paths below are relative, so they resolve only from inside the built folder.
    fs::current_path(m_dir / "game");
    CIniCache cache;
    char buf[256];
    ASSERT_TRUE(cache.Lookup("KitButton", "OffsetNSize2", buf, sizeof buf, "./scripts/kit.ini"));
    EXPECT_STREQ(buf, "192 0 96 24");
    // The default of -1 makes a missing key fail instead of passing for a count.
    EXPECT_EQ(cache.GetInt("TEXLIST9000", "Count", -1, "./scripts/kit.ini"), 3);
    ASSERT_TRUE(cache.Lookup("TEXLIST9000", "IDs", buf, sizeof buf, "./scripts/kit.ini"));
    EXPECT_STREQ(buf, "9000 9001 9002");
    ASSERT_TRUE(cache.Lookup("ANIM9000", "Frame2", buf, sizeof buf, "./scripts/kit.ini"));
    EXPECT_STREQ(buf, "9002 2 0 0 0 96 24 0");
    EXPECT_EQ(cache.GetInt("TEX9001", "Count", -1, "./scripts/tex_gen.ini"), 4);
    ASSERT_TRUE(cache.Lookup("TEX9001", "OffsetNSize3", buf, sizeof buf, "./scripts/tex_gen.ini"));
    // Frames lie side by side and count from 0: frame 3 of width 24 starts at 3 * 24 = 72.
    EXPECT_STREQ(buf, "72 0 24 128");
    // Every generated INI: CR LF line ends, lines under 1024 bytes.
    for (const auto& e : fs::directory_iterator("scripts")) {
        const std::string text = ReadText(e.path());
        std::istringstream lines(text);
        std::string line;
        size_t count = 0;
        while (std::getline(lines, line)) {
            // getline removes the LF and leaves the CR, so an empty line here means a bare LF. The
            // test must stop on it, because back() on an empty string is undefined.
            ASSERT_FALSE(line.empty()) << e.path();
            EXPECT_EQ(line.back(), '\r') << e.path();
            // The size includes the CR but not the LF.
            EXPECT_LT(line.size(), 1024u);
            ++count;
        }
        EXPECT_GT(count, 0u);
    }
}

TEST(KitReview, ContactSheetIsWrittenForReview) {
    BuildContext ctx;
    ctx.dataDir = KV_DATA_DIR;
    SourceError error;
    // Only the art stage is asked for; it fills both the review images and the texture entries
    // read below.
    ASSERT_TRUE(RunStages(ctx, {"art"}, error)) << error.Text();
    ASSERT_TRUE(ctx.review.count("kit-contact.png"));
    fs::create_directories(KV_SHOTS_DIR);
    std::ofstream out(fs::path(KV_SHOTS_DIR) / "kit-contact.png", std::ios::binary);
    const std::vector<uint8_t>& png = ctx.review.at("kit-contact.png");
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    EXPECT_TRUE(out.good());
    // The contact sheet's cells at chosen points: the star's middle is paper, its point gold.
    const TextureEntry& sheet = ctx.textures.at("kit/contact");
    std::vector<uint8_t> tga, review;
    std::string why;
    ASSERT_TRUE(DrawTexture(sheet, tga, review, why)) << why;
    DecodedImage d;
    ASSERT_TRUE(Decode("c.tga", tga, d));
    // The sheet is a grid of four columns by two rows. Cell (0, 0) holds the star and cell (2, 0)
    // the ring, hence the 2 * cw offset in the last check.
    const int cw = sheet.width / 4, ch = sheet.height / 2;
    const auto at = [&](int x, int y) { return d.argb[size_t(y) * size_t(d.info.width) + size_t(x)]; };
    EXPECT_EQ(at(cw / 2, ch / 2), 0xFFEDE4CCu);
    EXPECT_EQ(at(cw / 2, 16), 0xFFE3B341u);
    EXPECT_EQ(at(2 * cw + cw / 2, ch / 2), 0xFFEDE4CCu);  // the hole of the ring
}
