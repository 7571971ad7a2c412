// The game screen's stage lays its files out for the registry's frame pictures: a picture of
// another size, frame count or a missing one stops it at the registry's line.
#include <gtest/gtest.h>

#include "DataFixture.h"
#include "DataStages.h"

namespace fs = std::filesystem;

namespace {

using GameScreenStageTest = DataFixture;

// The registry with one line replaced (or removed, for an empty replacement).
std::string Edited(const std::string& table, const std::string& startsWith, const std::string& replacement) {
    std::string out;
    size_t pos = 0;
    while (pos < table.size()) {
        size_t end = table.find('\n', pos);
        if (end == std::string::npos)
            end = table.size();
        const std::string line = table.substr(pos, end - pos);
        if (line.compare(0, startsWith.size(), startsWith) == 0) {
            if (!replacement.empty())
                out += replacement + "\n";
        } else {
            out += line + "\n";
        }
        pos = end + 1;
    }
    return out;
}

TEST_F(GameScreenStageTest, AFramePictureThatDoesNotFitTheLayoutStopsTheStage) {
    struct Case {
        const char* entry;        // the line's start
        std::string replacement;  // "" removes it
        const char* message;
    };
    const Case cases[] = {
        {"1002 ", "1002 gs/top-left-1024 art/game/top_left_1024.tga gs-top-left 790x36 1",
         "gs/top-left-1024 must be 788x36 in 1 frame(s)"},
        {"1005 ", "1005 gs/vertical-bar art/game/vertical_bar.tga gs-vertical-bar 20x500 1",
         "gs/vertical-bar must be 20x536"},
        {"16001 ", "16001 pm/tiles art/parchment/tiles.tga pm-tiles 32x32 38",
         "pm/tiles must be 32x32 in 39"},
        {"20003 ", "", "the game screen needs the texture sm/shadow"},
        {"16125 ", "16150 pm/seal-05 art/parchment/seals/seal_05.tga pm-town-seal 40x40 1",
         "pm/seal-05 must be texture 16125"},
        {"1031 ", "1031 gs/see-town art/game/see_town.tga gs-btn-see-town 20x56 2",
         "gs/see-town must be 20x56 in 4"},
    };
    const fs::path data = CopyOfData(KV_DATA_DIR);
    const std::string table = ReadText(data / "art/textures.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_TRUE(WriteTextFiles(data, {{"art/textures.txt", Edited(table, c.entry, c.replacement)}}));
        BuildContext ctx;
        ctx.dataDir = data;
        SourceError error;
        EXPECT_FALSE(RunStages(ctx, {"gamescreen"}, error));
        EXPECT_NE(error.Text().find(c.message), std::string::npos) << "got: " << error.Text();
        EXPECT_NE(error.Text().find("textures.txt"), std::string::npos) << "got: " << error.Text();
    }
}

}  // namespace
