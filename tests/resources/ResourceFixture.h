#pragma once
// The graphics library started headless (as the drawables' tests start it) in a fresh game
// folder that is the current folder, with helpers that write layout files, small pictures and
// archives into it. The texture registry, the INI cache and the data container are emptied
// after each test.
#include "drawables/DrawFixture.h"

#include <cstdint>
#include <string>
#include <vector>

// A picture of width x height pixels, 0xAARRGGBB row by row from the top.
struct TestPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};
// A picture of one colour, optionally with its right half in a second colour.
TestPicture SolidPicture(int32_t width, int32_t height, uint32_t colour, uint32_t rightHalf = 0);
// The picture as an uncompressed 32-bit TGA file.
std::vector<uint8_t> TgaBytes(const TestPicture& picture);

class ResourceTest : public DrawTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file of the game folder (folders made as needed).
    void WriteFile(const std::string& name, const std::string& text) const;
    void WritePicture(const std::string& name, const TestPicture& picture) const;
    // Packs the files into "data0.cpr" and mounts it as the data container.
    void MountArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) const;
    // Whether the library still holds the texture (its handle check knows freed ones).
    static bool IsLive(CMemoryTexture* texture);
    // The picture's pixel at x, y (RGB) after drawing the texture's rectangle at 0, 0 of a
    // frame cleared to the background.
    uint32_t DrawnPixel(CMemoryTexture* texture, int32_t x, int32_t y, uint32_t background);

    TestFolder m_folder;
    std::string m_oldDir;
    std::string m_dir;
};
