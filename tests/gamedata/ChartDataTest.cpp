// The sea chart's data as the game reads it from its folder: texture list 30000 of
// "./scripts/scrollmaps.ini" through the texture registry, every key the chart loads naming a
// texture with the frames the chart draws, the waypoint flag's animation, and the background
// decoded from the archive as an 8-bit picture with the generator's palette.
#include "2DLib/Animation2D.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/TextureRegistry.h"
#include "ChartArt.h"
#include "ChartLayout.h"
#include "drawables/DrawFixture.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ChartDataTest : public DrawTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists("kvarch0_eng_demo.cpr")) << "not run in a game folder";
        DrawTest::SetUp();
        MountArchives("kvarch%d_eng_demo.cpr");
        ASSERT_NE(GetArchiveContainer(), nullptr);
    }
    void TearDown() override {
        g_TextureRegistry.Clear();
        UnmountArchives();
        g_IniCache.Clear();
        DrawTest::TearDown();
    }
};

TextureInfoRecord SizeOf(CPackedTexture* texture) {
    TextureInfoRecord info{};
    if (texture && texture->GetImage())
        dod_GetTextureInfo(texture->GetImage(), &info);
    return info;
}

TEST_F(ChartDataTest, EveryTextureTheChartReadsIsInListThirtyThousandWithTheFramesItDraws) {
    ASSERT_TRUE(g_TextureRegistry.LoadList(kChartIni, kChartTextureList));
    struct Key {
        const char* section;
        const char* key;  // null: a texture the chart takes from the registry by its id
        int id;
        int frames;
    };
    const Key keys[] = {
        {"Navmap0", "BGTexID", 0, 1},
        {"Navmap0", "DragPointID", 0, 1},
        {"Navmap0", "ButtonID", 0, 9},  // 3 looks x 3 states
        {"Navmap0", "MarkerID", 0, 1},
        {"Ereignis", "EreignisID", 0, 12},
        {"Ereignis", "WareFehltID", 0, kGoodsCount},
        {"Schnigge", "Schnigge0ID", 0, 16},
        {"Kraier", "Kraier0ID", 0, 16},
        {"Kogge", "Kogge0ID", 0, 16},
        {"Holk", "Holk0ID", 0, 16},
        {"harbour ship icons", nullptr, 30010, 4},  // one per ship type
        {"waypoint label", nullptr, 30033, 8},      // frame 7 is drawn
        {"battle marker", nullptr, 30034, 1},
        {"selection marker", nullptr, 30039, 1},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(std::string(k.section) + " " + (k.key ? k.key : ""));
        const int id = k.key ? g_IniCache.GetInt(k.section, k.key, 0, kChartIni) : k.id;
        ASSERT_NE(id, 0);
        CPackedTexture* texture = g_TextureRegistry.Find(id);
        ASSERT_NE(texture, nullptr) << id;
        EXPECT_EQ(texture->GetRectCount(), k.frames);
        const TextureInfoRecord size = SizeOf(texture);
        for (int f = 0; f < texture->GetRectCount(); ++f) {
            TexRect r;
            ASSERT_TRUE(texture->GetRect(f, &r));
            EXPECT_TRUE(r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x + r.width <= size.width &&
                        r.y + r.height <= size.height)
                << "frame " << f;
        }
        if (k.key && std::string(k.key).find("0ID") != std::string::npos) {
            // A ship sheet: 256 x 224, frames of 52 x 56.
            EXPECT_EQ(size.width, kShipSheetWidth);
            EXPECT_EQ(size.height, kShipSheetHeight);
            TexRect r;
            ASSERT_TRUE(texture->GetRect(15, &r));
            EXPECT_EQ(r, (TexRect{3 * 52, 3 * 56, 52, 56}));
        }
    }
    // The bob of the selection marker moves between 1 and its height, under the rest offset 10.
    const int bob = g_IniCache.GetInt("Navmap0", "WippHoehe", 0, kChartIni);
    EXPECT_GT(bob, 1);
    EXPECT_LT(bob, 10);
    EXPECT_GT(g_IniCache.GetInt("Navmap0", "WippGeschwindigkeit", 0, kChartIni), 0);
    // The navigation keys are still there beside the chart's.
    char value[64] = {};
    EXPECT_TRUE(g_IniCache.Lookup("Navmap0", "Navigationsmatrix", value, sizeof value, kChartIni));

    // The waypoint flag: its sets, each a frame of the flag texture that the list loaded.
    C2DAnimation flag;
    ASSERT_TRUE(flag.LoadFromIni(kChartIni, kFlagAnim));
    EXPECT_EQ(flag.GetSetCount(), kFlagFrames);
    for (int set = 0; set < flag.GetSetCount(); ++set) {
        int32_t sub = -1;
        EXPECT_NE(flag.GetPart(set, 0, &sub), nullptr) << set;
        EXPECT_EQ(sub, set);
    }
    EXPECT_TRUE(g_TextureRegistry.ReleaseList(kChartIni, kChartTextureList));
    EXPECT_EQ(g_TextureRegistry.Find(kChartBackgroundId), nullptr);
}

TEST_F(ChartDataTest, TheBackgroundDecodesAsEightBitWithTheGeneratedPalette) {
    char file[260] = {};
    ASSERT_TRUE(g_IniCache.Lookup("TEX30000", "TextureFile", file, sizeof file, "./scripts/tex_gen.ini"));
    CArchiveFile archived;
    ASSERT_NE(archived.Open(file), nullptr) << file;
    std::vector<uint8_t> bytes(archived.GetLength());
    ASSERT_EQ(archived.Read(bytes.data(), uint32_t(bytes.size())), bytes.size());
    archived.Close();

    kvplat::VexImage image;
    kvplat::VexInit(&image);
    ASSERT_TRUE(kvplat::VexConvertMemFile(&image, file, bytes.data(), uint32_t(bytes.size())))
        << kvplat::VexGetLastError();
    EXPECT_EQ(image.src.pixelFormat, kvplat::kPixFmtPal8);
    EXPECT_EQ(image.src.width, kChartWidth);
    EXPECT_EQ(image.src.height, kChartHeight);
    ASSERT_NE(image.src.palette, nullptr);
    const std::array<uint32_t, 256> palette = ChartPalette();
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(image.src.palette[i] | 0xFF000000u, palette[size_t(i)]) << i;
    kvplat::VexFree(&image);

    // Through the registry it loads at its full size.
    ASSERT_TRUE(g_TextureRegistry.AddTexture("./scripts/tex_gen.ini", kChartBackgroundId));
    const TextureInfoRecord size = SizeOf(g_TextureRegistry.Find(kChartBackgroundId));
    EXPECT_EQ(size.width, kChartWidth);
    EXPECT_EQ(size.height, kChartHeight);
}

}  // namespace
