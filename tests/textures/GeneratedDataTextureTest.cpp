// Textures of the generated demo data, loaded by name from the archive the data tool writes.
#include <gtest/gtest.h>

#include <cstdio>

#include "DataBuild.h"
#include "TextureTestSupport.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/Archive.h"

class GeneratedDataTextureTest : public TextureTest {};

TEST_F(GeneratedDataTextureTest, KitTexturesLoadFromTheGeneratedArchive) {
    BuildOptions options;
    options.dataDir = KV_DATA_DIR;
    options.outDir = m_dir / "game";
    std::string error;
    ASSERT_TRUE(BuildData(options, error)) << error;
    std::filesystem::current_path(options.outDir);
    kvplat::ArcContainer* container = kvplat::ArcCreateContainerEx("dod2d", 0);
    ASSERT_TRUE(kvplat::ArcAppendArchive(container, kArchiveGraphics));
    void* previous = dod_SetArchive(container);

    // The button strip: 3 frames of 96 x 24, 32-bit with alpha; the first frame's corner is
    // its ink outline.
    CMemoryTexture* button = Load("ART\\kit\\Button.tga", TEXF_DECODE_NOW, g_ArchiveContainer);
    ASSERT_NE(button, nullptr) << kvplat::ArcGetLastError();
    EXPECT_EQ(button->GetWidth(), 288);
    EXPECT_EQ(button->GetHeight(), 24);
    EXPECT_EQ(Pixel(button, 0, 0), 0xFF1E1E28u);
    delete button;
    // The swatches come as an 8-bit picture with their palette.
    CMemoryTexture* swatches = Load("art/kit/swatches.bmp", TEXF_DECODE_NOW, g_ArchiveContainer);
    ASSERT_NE(swatches, nullptr);
    TextureLockRecord rec{};
    ASSERT_EQ(swatches->Lock(&rec, LOCK_READ), 1);
    EXPECT_EQ(static_cast<uint8_t*>(rec.pixels)[rec.pitch * 4 + 3], 16);  // first ramp, first step
    EXPECT_EQ(rec.palette[16], 0xFF1E1E28u);
    swatches->Unlock();
    delete swatches;

    dod_SetArchive(previous);
    kvplat::ArcReleaseContainer(container);
}
