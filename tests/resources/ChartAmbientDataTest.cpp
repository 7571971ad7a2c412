// The sea chart's weather and ambient data, the overview picture and the fast-forward map in the
// game folder: the files pass the layout lint, the weather lists have the frames the chart
// steps through, every ambient animation loads, the overview picture has the overview's size
// and each fast-forward width loads its background.
#include "2DLib/Animation2D.h"
#include "2DLib/GraphicsArchives.h"
#include "2DLib/TextureRegistry.h"
#include "LayoutLint.h"
#include "ResourceFixture.h"
#include "files/IniCache.h"
#include "pixmoor/device2d/core/DodExports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Checks the chart's data as it lies in the game folder, with no made-up files. The fixture moves
// into KV_GAME_DIR and mounts the archives there, so the relative script paths resolve. The two
// loading tests put a texture list into the global registry first, then find pictures and
// animations by numbers read from the ini files, and release the list at the end. The overview
// picture takes another path: it is loaded straight from the archive and freed by the test.
constexpr const char* kChartIni = "./scripts/scrollmaps.ini";
constexpr const char* kAccelIni = "./scripts/accelMap.ini";

class ChartAmbientDataTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        fs::current_path(KV_GAME_DIR);
        MountArchives("kvarch%d_eng_demo.cpr");
    }
    // Goes back to m_dir before the base fixture tears down, the reverse of the order in SetUp.
    void TearDown() override {
        fs::current_path(m_dir);
        ResourceTest::TearDown();
    }
};

// The report is compared as text, so a failure prints the problems themselves.
TEST_F(ChartAmbientDataTest, TheLayoutLintPasses) {
    EXPECT_EQ(LintReport({kChartIni, kAccelIni, "./scripts/tex_gen.ini", "./scripts/default.ini"}), "");
}

TEST_F(ChartAmbientDataTest, WeatherListsAndAmbientAnimationsLoad) {
    ASSERT_TRUE(g_TextureRegistry.LoadList(kChartIni, 30000));
    // The frame number is a minimum: only rectangle frames - 1 is asked for, so SturmID needs
    // index 47 to exist and a longer list passes too.
    const struct {
        const char* key;
        int32_t frames;
    } lists[] = {{"SturmID", 48}, {"FlauteID", 30}, {"EisbergID", 15}, {"SturmschattenID", 1}};
    for (const auto& list : lists) {
        const CPackedTexture* texture =
            g_TextureRegistry.Find(g_IniCache.GetInt("Wetter", list.key, 0, kChartIni));
        ASSERT_NE(texture, nullptr) << list.key;
        TexRect rect{};
        EXPECT_TRUE(texture->GetRect(list.frames - 1, &rect)) << list.key;
        EXPECT_GT(rect.width, 0) << list.key;
    }
    // With 0 as the default, a missing key fails this check just as a written 0 does.
    EXPECT_GT(g_IniCache.GetInt("Navmap0", "PanDist", 0, kChartIni), 0);
    EXPECT_GT(g_IniCache.GetInt("Navmap0", "VolDist", 0, kChartIni), 0);
    for (int32_t index = 1; index <= 19; ++index) {
        if (index == 18)
            continue;  // the waypoint flag, with the chart's orders
        C2DAnimation anim;
        // A failed EXPECT lets the loop go on, so one run names each animation that does not load.
        EXPECT_TRUE(anim.LoadFromIni(kChartIni, index)) << "ANIM" << index;
        Point3 size{};
        anim.GetSize(&size);
        EXPECT_GT(size.x, 0) << "ANIM" << index;
        EXPECT_NE(anim.GetPart(0, 0, nullptr), nullptr) << "ANIM" << index;
    }
    // The fast-forward map's town marks (frames 0..2, and 0, 3 and 6 at 1280) and its box.
    for (auto [id, last] : {std::pair{30037, 2}, std::pair{30021, 6}, std::pair{30038, 0}}) {
        const CPackedTexture* texture = g_TextureRegistry.Find(id);
        ASSERT_NE(texture, nullptr) << id;
        TexRect rect{};
        EXPECT_TRUE(texture->GetRect(last, &rect)) << id;
    }
    g_TextureRegistry.ReleaseList(kChartIni, 30000);
}

TEST_F(ChartAmbientDataTest, TheOverviewPictureAndTheFastForwardBackgrounds) {
    char file[256] = {};
    ASSERT_TRUE(g_IniCache.Lookup("SEAMAP0", "BGTexFile", file, sizeof file, "./scripts/ScreenGame.ini"));
    // This picture is not in the registry, so no list release covers it; the test frees it below.
    CMemoryTexture* overview = LoadMemoryTextureFromArchive(file, 0);
    ASSERT_NE(overview, nullptr) << file;
    TextureInfoRecord info{};
    dod_GetTextureInfo(overview, &info);
    EXPECT_EQ(info.width, 260);
    EXPECT_EQ(info.height, 227);
    dod_FreeMemoryTexture(overview);

    const int32_t widths[3] = {800, 1024, 1280};
    for (int32_t i = 0; i < 3; ++i) {
        const std::string section = "Screen" + std::to_string(i);
        // The section names its own texture list. It is loaded before the background and released
        // at the end of the turn, so the widths do not lean on each other's lists.
        const int32_t list = g_IniCache.GetInt(section.c_str(), "TexList", 0, kAccelIni);
        ASSERT_TRUE(g_TextureRegistry.LoadList(kAccelIni, list)) << section;
        C2DAnimation background;
        EXPECT_TRUE(
            background.LoadFromIni(kAccelIni, g_IniCache.GetInt(section.c_str(), "AnimBGID", 0, kAccelIni)));
        Point3 size{};
        background.GetSize(&size);
        // Screen0, Screen1 and Screen2 stand for 800, 1024 and 1280 in that order; the background
        // must match the width exactly, while its height is left open.
        EXPECT_EQ(size.x, widths[i]) << section;
        g_TextureRegistry.ReleaseList(kAccelIni, list);
    }
}

}  // namespace
