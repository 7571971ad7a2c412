// Screenshots: automatic names, the written BMP file, the client area's size, and failures
// reported to the caller.
#include "ScreenFixture.h"

#include "common/ByteIO.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parts of a BMP file the tests look at, read field by field.
struct Bmp {
    bool ok = false;
    int32_t width = 0;
    int32_t height = 0;  // negative: rows top down
    uint16_t bits = 0;
    uint32_t dataOffset = 0;
    std::vector<uint8_t> bytes;

    explicit Bmp(std::vector<uint8_t> file) : bytes(std::move(file)) {
        ByteReader r(bytes);
        const uint8_t b = r.U8(), m = r.U8();
        r.Skip(8);
        dataOffset = r.U32();
        r.U32();  // header size
        width = r.I32();
        height = r.I32();
        r.U16();  // planes
        bits = r.U16();
        ok = r.Ok() && b == 'B' && m == 'M';
    }
    // Pixel (x, y) counted from the top as 0xRRGGBB.
    uint32_t Rgb(int32_t x, int32_t y) const {
        const int32_t bytesPerPixel = bits / 8;
        const int32_t pitch = (width * bytesPerPixel + 3) & ~3;
        const int32_t row = height > 0 ? height - 1 - y : y;
        const size_t at = dataOffset + size_t(row) * size_t(pitch) + size_t(x) * size_t(bytesPerPixel);
        return (uint32_t(bytes[at + 2]) << 16) | (uint32_t(bytes[at + 1]) << 8) | bytes[at];
    }
};

TEST_F(ScreenTest, AutomaticScreenshotsAreNumberedBmpFiles) {
    Start();
    ASSERT_NE(Open(800, 600, 32, 0, 64, 48), nullptr);
    Fill(0, 0, 64, 48, 0xFF0000FF);
    Fill(0, 0, 8, 4, 0xFFFF0000);
    Fill(63, 47, 1, 1, 0xFF00FF00);
    dod_OffscreenToFront();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dod_GrabScreen(2, nullptr), 0);
    for (const char* name : {"grabs/Grab_0000.bmp", "grabs/Grab_0001.bmp", "grabs/Grab_0002.bmp"})
        EXPECT_TRUE(std::filesystem::exists(name)) << name;

    const Bmp bmp(ReadFile("grabs/Grab_0001.bmp"));
    ASSERT_TRUE(bmp.ok);
    // The client area's size, not the back buffer's.
    EXPECT_EQ(bmp.width, 64);
    EXPECT_EQ(std::abs(bmp.height), 48);
    ASSERT_TRUE(bmp.bits == 24 || bmp.bits == 32);
    ASSERT_GE(bmp.bytes.size(), bmp.dataOffset + size_t(64 * 48 * (bmp.bits / 8)));
    EXPECT_EQ(bmp.Rgb(0, 0), 0xFF0000u);
    EXPECT_EQ(bmp.Rgb(7, 3), 0xFF0000u);
    EXPECT_EQ(bmp.Rgb(8, 3), 0x0000FFu);
    EXPECT_EQ(bmp.Rgb(63, 47), 0x00FF00u);
    EXPECT_EQ(bmp.Rgb(62, 47), 0x0000FFu);
}

TEST_F(ScreenTest, ScreenshotsOfA16BitScreenWidenTheColours) {
    Start();
    ASSERT_NE(Open(800, 600, 16, 1), nullptr);
    Fill(0, 0, 800, 600, 0xFF123456);
    dod_OffscreenToFront();
    ASSERT_EQ(dod_GrabScreen(1, "shot"), 0);
    const Bmp bmp(ReadFile("shot.bmp"));
    ASSERT_TRUE(bmp.ok);
    EXPECT_EQ(bmp.width, 800);
    EXPECT_EQ(bmp.bits, 24);
    EXPECT_EQ(bmp.Rgb(400, 300), 0x103452u);
}

TEST_F(ScreenTest, TheFormatCodeChoosesTheExtension) {
    Start();
    ASSERT_NE(Open(800, 600, 32, 0, 16, 16), nullptr);
    struct Case {
        int32_t format;
        const char* file;
    };
    const Case cases[] = {{2, "a.bmp"}, {3, "b.tga"}, {6, "c.tga"}, {150, "d.jpg"}};
    const char* names[] = {"a", "b", "c", "d"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(dod_GrabScreen(cases[i].format, names[i]), 0) << cases[i].file;
        EXPECT_TRUE(std::filesystem::exists(cases[i].file)) << cases[i].file;
    }
    // Code 7 appends nothing; the image layer has no writer for it, and the caller is told.
    EXPECT_NE(dod_GrabScreen(7, "e"), 0);
    EXPECT_FALSE(std::filesystem::exists("e.bmp"));
}

TEST_F(ScreenTest, FailedScreenshotsAreReported) {
    Start();
    // The placeholder screen has no surfaces to save.
    EXPECT_NE(dod_GrabScreen(2, "nothing"), 0);
    EXPECT_FALSE(std::filesystem::exists("nothing.bmp"));

    ASSERT_NE(Open(800, 600, 32, 0, 16, 16), nullptr);
    EXPECT_NE(dod_GrabScreen(2, "no/such/folder/shot"), 0) << "the file cannot be created";
    // A name that leaves no room for its extension in 1024 bytes is refused, not cut.
    const std::string longName(1020, 'x');
    EXPECT_NE(dod_GrabScreen(2, longName.c_str()), 0);
    // 1019 characters and ".bmp" still fit (the "./" parts name the working folder).
    std::string fits;
    while (fits.size() < 1016)
        fits += "./";
    fits += "yyy";
    ASSERT_EQ(fits.size(), 1019u);
    EXPECT_EQ(dod_GrabScreen(2, fits.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists("yyy.bmp"));
}

}  // namespace
