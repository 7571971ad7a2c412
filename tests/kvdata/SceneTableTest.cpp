// The animation panel's scene table (data/art/scenes.txt): what the panel and the windows index
// by number has no gaps, every value fits the byte or table it lands in, and each texture id is
// given once; a good table writes its sections and lists its pictures.
#include <gtest/gtest.h>

#include "BuildingSceneStage.h"
#include "DataFixture.h"

namespace {

using SceneTableTest = DataFixture;

// Each test points its own BuildContext at the fixture's directory, so nothing but the table file
// carries over from one run to the next. The refusals go through the loader alone and compare the
// line and message it reports. The other two tests run the whole emitting step and look at its ini
// text, its id list and the pictures left in the context.
constexpr const char* kGood = "frame 31020\n"
                              "scene 0 31021 tavern 1\n"
                              "scene 1 31022 church 1\n"
                              "building-anim 0 6 120\n"
                              "building-anim 1 8 140\n";

TEST_F(SceneTableTest, AFaultyTableIsRefusedAtItsLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    // Ids are unique across frame and scenes alike, so scene 0 may not reuse 31020. Several tables
    // break one line and also lack a frame: the line's own fault has to be the one reported.
    const Case cases[] = {
        {"frame 31020\nscene 0 31021 tavern 1\nscene 2 31022 church 1\n", 3, "entry 1 is missing"},
        {"frame 31020\nscene 0 31021 tavern 1\nscene 0 31022 church 1\n", 3, "entry 0 is given twice"},
        {"frame 31020\nscene 0 31020 tavern 1\n", 2, "texture 31020 is given twice"},
        {"frame 31020\nscene 0 31013 tavern 1\n", 2, "texture 31013 is the windows' decoration"},
        {"frame 31020\nscene 0 31021 cellar 1\n", 2, "no scene named 'cellar'"},
        {"frame 31020\nscene 0 31021 tavern 0\n", 2, "'0' is not a number in 1..255"},
        {"frame 31020\nscene 256 31021 tavern 1\n", 2, "entry numbers run from 0 to 255"},
        {"scene 0 31021 tavern 1\n", 0, "the panel's frame has no texture"},
        {"frame 31020\nframe 31021\n", 2, "the panel's frame is given twice"},
        {"building-anim 19 4 100\n", 1, "'19' is not a number in 0..18"},
        {"building-anim 0 4 256\n", 1, "'256' is not a number in 1..255"},
        {"building-anim 1 4 100\n", 0, "building animation 0 is missing"},
        {"scene 0 31021\n", 1, "expected 'frame <id>'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case overwrites the same file; if a write failed, the loader would read the
        // previous case's table.
        ASSERT_TRUE(WriteTextFiles(m_dir, {{scenes::kSource, c.text}}));
        BuildContext ctx;
        ctx.dataDir = m_dir;
        scenes::SceneTable table;
        SourceError error;
        EXPECT_FALSE(scenes::LoadSceneTable(ctx, table, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.what.find(c.message), std::string::npos) << error.what;
    }
}

TEST_F(SceneTableTest, AGoodTableWritesItsSectionsAndListsEveryPicture) {
    ASSERT_TRUE(WriteTextFiles(m_dir, {{scenes::kSource, kGood}}));
    BuildContext ctx;
    ctx.dataDir = m_dir;
    IniWriter ini;
    std::vector<int> listed;
    SourceError error;
    ASSERT_TRUE(EmitAnimationPanelSections(ctx, ini, listed, error)) << error.Text();
    // The frame comes first, then the scenes by entry number, then 31013 and 31014, which are
    // listed although no line of the table gives them.
    EXPECT_EQ(listed, (std::vector<int>{31020, 31021, 31022, 31013, 31014}));
    const std::string& text = ini.Text();
    // Entry numbers become key suffixes: "building-anim 1 8 140" gives FramesAni1 = 8 and
    // FrameTime1 = 140. Each text is searched for separately, so its section is not checked.
    for (const char* line : {"[Animation]", "Anims = 2", "[Rahmen]", "RahmenID = 31020", "[Anim1]",
                             "BGID = 31022", "[GebaeudeAni]", "FramesAni1 = 8", "FrameTime1 = 140"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // Every listed picture is drawn and handed to the art stage, the scenes without alpha.
    ASSERT_EQ(ctx.generatedTextures.size(), 5u);
    for (const GeneratedTexture& t : ctx.generatedTextures) {
        EXPECT_EQ(ctx.outputs.Files().count(t.file), 1u) << t.file;
        const bool isScene = t.id == 31021 || t.id == 31022;
        EXPECT_EQ(t.useAlpha, !isScene) << t.id;
        if (isScene)
            EXPECT_EQ(t.rects.size(), 1u);
        else
            EXPECT_EQ(t.rects.size(), t.id == 31020 ? 8u : 2u) << t.id;
    }
}

// A missing table is not an error: the step succeeds and leaves everything empty.
TEST_F(SceneTableTest, ADataSetWithoutTheTableWritesNothing) {
    BuildContext ctx;
    ctx.dataDir = m_dir;
    IniWriter ini;
    std::vector<int> listed;
    SourceError error;
    ASSERT_TRUE(EmitAnimationPanelSections(ctx, ini, listed, error));
    EXPECT_TRUE(listed.empty());
    EXPECT_TRUE(ini.Text().empty());
    EXPECT_TRUE(ctx.generatedTextures.empty());
}

}  // namespace
