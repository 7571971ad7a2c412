// A new game through the window layer: the town view holds the home town's map, centred on the
// map's centre, and scrolls by the arrow keys and the screen edge to the map's limits.
#include "FrontEndFixture.h"

#include <algorithm>

#include "common/Views.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"
#include "gamescreen/GameScreen.h"
#include "session/GameSession.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/LightningView.h"
#include "world/World.h"

using namespace kvtest;

namespace {

class TownViewGame : public FrontEndTest {
protected:
    void TearDown() override {
        KeyUp();
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    // Frames of the game on the test clock, 20 ms each.
    void Key(uint32_t key, bool down) { kvplat::InjectKey(Window(), key, down); }
    void KeyUp() {
        for (uint32_t key : {kvplat::VK_LEFT, kvplat::VK_RIGHT, kvplat::VK_UP, kvplat::VK_DOWN})
            if (Window())
                Key(key, false);
    }
    std::pair<int32_t, int32_t> Origin() const {
        return {g_TownView->m_originColumn, g_TownView->m_originRow};
    }

    // The centre cell a map's grid file gives, read here apart from the view.
    static bool FileCentre(const std::string& name, int32_t* column, int32_t* row) {
        CArchiveFile file;
        if (!file.Open(name.c_str()))
            return false;
        std::vector<uint8_t> bytes(file.GetLength());
        bytes.resize(file.Read(bytes.data(), uint32_t(bytes.size())));
        file.Close();
        const auto u32 = [&](size_t at) {
            return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                   uint32_t(bytes[at + 3]) << 24;
        };
        if (bytes.size() < 10)
            return false;
        const size_t at = 10 + 8 * size_t(u32(2)) * u32(6);
        if (bytes.size() < at + 8)
            return false;
        *column = int32_t(u32(at));
        *row = int32_t(u32(at + 4));
        return true;
    }
};

TEST_F(TownViewGame, ANewGameShowsTheHomeTownsMapAndScrollsItByKeysAndEdges) {
    SinglePlayerChoice choice;
    choice.firstName = "Ada";
    choice.surname = "Brand";
    choice.homeTown = HomeTownWorldIndex(2);
    std::string why;
    ASSERT_TRUE(StartSinglePlayerGame(choice, &why)) << why;
    ASSERT_NE(g_TownView, nullptr);
    EXPECT_EQ(static_cast<ILightningView*>(g_TownView), Views().townView);
    Frames(2);

    // The home town's map, its grid and its centre.
    CLightningView& view = *g_TownView;
    ASSERT_TRUE(view.IsVisible());
    EXPECT_EQ(view.GetMapId(), choice.homeTown);
    EXPECT_EQ(view.ShownTown(), choice.homeTown);
    EXPECT_EQ(view.GridWidth(), 96);
    EXPECT_EQ(view.GridHeight(), 192);
    char section[] = "LIGHTNINGVIEW0";
    char path[64] = {}, extension[16] = {};
    g_IniCache.GetString(section, "TownPath", "", path, sizeof path, "./scripts/iso.ini");
    g_IniCache.GetString(section, "TownFormat", "", extension, sizeof extension, "./scripts/iso.ini");
    int32_t centreColumn = -1, centreRow = -1;
    ASSERT_TRUE(FileCentre(std::string(path) + "/" + std::to_string(choice.homeTown) + "." + extension,
                           &centreColumn, &centreRow));
    EXPECT_EQ(view.m_centreColumn, centreColumn);
    EXPECT_EQ(view.m_centreRow, centreRow);
    const int32_t columns = view.GetVisibleColumns(), rows = view.GetVisibleRows();
    ASSERT_GT(columns, 0);
    ASSERT_GT(rows, 0);
    const int32_t columnLimit = view.GridWidth() - columns;
    const int32_t rowLimit = view.GridHeight() - rows;
    // The game screen lays itself out after the town was first shown; showing the town again
    // (as the chart does) centres it for the view's present size, without loading it again.
    const uint32_t loads = view.GetMapLoadCount();
    view.ShowMap(choice.homeTown, false, false);
    EXPECT_EQ(view.GetMapLoadCount(), loads);
    const int32_t startColumn = std::clamp(centreColumn - columns / 2, 0, columnLimit);
    const int32_t startRow = std::clamp(centreRow - rows / 2, 0, rowLimit) & ~1;
    EXPECT_EQ(Origin(), std::make_pair(startColumn, startRow));

    // The right arrow scrolls right; up with down cancel each other.
    MoveTo(400, 300);
    Key(kvplat::VK_RIGHT, true);
    Frames(3);
    Key(kvplat::VK_RIGHT, false);
    Frames(1);
    const auto afterRight = Origin();
    EXPECT_GT(afterRight.first, startColumn);
    EXPECT_EQ(afterRight.second, startRow);
    Key(kvplat::VK_UP, true);
    Key(kvplat::VK_DOWN, true);
    Frames(5);
    Key(kvplat::VK_UP, false);
    Key(kvplat::VK_DOWN, false);
    Frames(1);
    EXPECT_EQ(Origin(), afterRight);

    // Held long enough, the arrows end at the map's far edges.
    Key(kvplat::VK_RIGHT, true);
    Key(kvplat::VK_DOWN, true);
    Frames(200);
    Key(kvplat::VK_RIGHT, false);
    Key(kvplat::VK_DOWN, false);
    Frames(1);
    // A step down stops once the row reaches the last row but the visible ones, less one.
    int32_t lastRow = startRow;
    while (lastRow < rowLimit - 1)
        lastRow += 2;
    EXPECT_EQ(Origin(), std::make_pair(columnLimit, lastRow));

    // The pointer at the top left corner of the screen scrolls back to the map's origin.
    MoveTo(0, 0);
    Frames(200);
    EXPECT_EQ(Origin(), std::make_pair(0, 0));
    // Away from the edges nothing moves.
    MoveTo(400, 300);
    Frames(2);
    MoveTo(g_ScreenWidth - 1, 300);
    Frames(2);
    EXPECT_GT(Origin().first, 0);
    EXPECT_EQ(Origin().second, 0);
    MoveTo(400, 300);
}

}  // namespace
