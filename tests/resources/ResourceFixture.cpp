/*
 * Builds test pictures in memory, encodes them as TGA or packs files into an archive, and puts the
 * results where the library's loaders find them. Writing goes to m_dir, while mounting uses a
 * relative pattern, so the two meet only while m_dir is the current folder. SetUp establishes that
 * and TearDown undoes it in nearly reverse order.
 */
#include "ResourceFixture.h"

#include "2DLib/GraphicsArchives.h"
#include "2DLib/TextureRegistry.h"
#include "CprWriter.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

const char* GraphicsLibraryPath() { return KV_GAME_DIR "/libpixmoor.so"; }

// A rightHalf of 0 means no second colour. With an odd width the middle column takes the second
// colour: width 5 recolours columns 2 to 4.
TestPicture SolidPicture(int32_t width, int32_t height, uint32_t colour, uint32_t rightHalf) {
    TestPicture picture{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), colour)};
    if (rightHalf)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = width / 2; x < width; ++x)
                picture.pixels[size_t(y) * size_t(width) + size_t(x)] = rightHalf;
    return picture;
}

std::vector<uint8_t> TgaBytes(const TestPicture& picture) {
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 2;  // uncompressed true colour
    bytes[12] = uint8_t(picture.width);
    bytes[13] = uint8_t(picture.width >> 8);
    bytes[14] = uint8_t(picture.height);
    bytes[15] = uint8_t(picture.height >> 8);
    bytes[16] = 32;
    bytes[17] = 0x28;  // rows from the top, 8 alpha bits
    // Low byte first turns 0xAARRGGBB into the B, G, R, A order of TGA: 0xFFFF0000 is stored as 00
    // 00 FF FF.
    for (uint32_t p : picture.pixels)
        for (int shift : {0, 8, 16, 24})
            bytes.push_back(uint8_t(p >> shift));
    return bytes;
}

void ResourceTest::SetUp() {
    // Read before the switch below, since TearDown needs the folder the process came from.
    m_oldDir = fs::current_path().string();
    m_dir = m_folder.Path();
    fs::current_path(m_dir);
    g_IniCache.Clear();
    DrawTest::SetUp();
}

void ResourceTest::TearDown() {
    // Textures, cached INI text and archives go before the base class tears down.
    g_TextureRegistry.Clear();
    g_IniCache.Clear();
    UnmountArchives();
    DrawTest::TearDown();
    fs::current_path(m_oldDir);
}

void ResourceTest::WriteFile(const std::string& name, const std::string& text) const {
    const fs::path path = fs::path(m_dir) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void ResourceTest::WritePicture(const std::string& name, const TestPicture& picture) const {
    const std::vector<uint8_t> bytes = TgaBytes(picture);
    WriteFile(name, std::string(bytes.begin(), bytes.end()));
}

void ResourceTest::MountArchive(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) const {
    std::vector<CprInput> inputs;
    for (const auto& [name, data] : files)
        inputs.push_back({name, data});
    std::vector<uint8_t> zip;
    std::string error;
    // A failed ASSERT leaves only this function, and the calling test runs on.
    ASSERT_TRUE(BuildCprArchive(inputs, false, zip, error)) << error;
    WriteFile("data0.cpr", std::string(zip.begin(), zip.end()));
    MountArchives("data%d.cpr");
    ASSERT_NE(g_GameArchiveContainer, nullptr);
}

bool ResourceTest::IsLive(CMemoryTexture* texture) {
    TextureInfoRecord info{};
    dod_GetTextureInfo(texture, &info);
    // The null check is needed because a record left zeroed would compare equal to a null texture.
    return texture && info.texture == texture;
}

uint32_t ResourceTest::DrawnPixel(CMemoryTexture* texture, int32_t x, int32_t y, uint32_t background) {
    Clear(background);
    dod_SetRenderDest(-1);
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(texture));
    const int32_t oldMode = dod_Set2dClippingMode(0);
    TextureInfoRecord info{};
    dod_GetTextureInfo(texture, &info);
    dod_DrawBitmapRect(0, 0, 0, 0, int32_t(info.width), int32_t(info.height));
    dod_Set2dClippingMode(oldMode);
    dod_SetRenderSource(oldSource);
    // The mask drops the top byte, so expected values are written as 0xRRGGBB.
    return Present().Pixel(x, y) & 0xFFFFFF;
}
