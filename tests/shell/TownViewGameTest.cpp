// A new game through the window layer shows the home town drawn from the data's tiles; arrow
// keys scroll it and the frame after the scroll, which reuses the picture on screen, is the
// frame drawn whole. The review pictures of the tiles and of four towns are drawn by the view
// and written to the shots folder.
#include "FrontEndFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "2DLib/Graphics.h"
#include "gamescreen/GameScreen.h"
#include "platform/Image.h"
#include "shell/NewGameTables.h"
#include "shell/SinglePlayerStart.h"
#include "townview/DwellingTile.h"
#include "townview/LightningView.h"

using namespace kvtest;

namespace {

class TownViewGameTest : public FrontEndTest {
protected:
    void TearDown() override {
        for (uint32_t key : {kvplat::VK_LEFT, kvplat::VK_RIGHT, kvplat::VK_UP, kvplat::VK_DOWN})
            if (Window())
                kvplat::InjectKey(Window(), key, false);
        if (CGameScreen* game = TheGameScreen())
            game->Teardown();
        FrontEndTest::TearDown();
    }
    void StartGame() {
        // 32-bit, so that a picture moved on screen and one drawn anew match (16-bit frames are
        // dithered by their place on the screen).
        GraphicsConfig mode = g_GraphicsConfig;
        mode.colourDepth = 32;
        ASSERT_TRUE(SetDisplayMode(g_GraphicsConfig.window, mode));
        SinglePlayerChoice choice;
        choice.firstName = "Ada";
        choice.surname = "Brand";
        choice.homeTown = HomeTownWorldIndex(2);
        m_homeTown = choice.homeTown;
        std::string why;
        ASSERT_TRUE(StartSinglePlayerGame(choice, &why)) << why;
        ASSERT_NE(g_TownView, nullptr);
        // The pointer rests on the side panel, away from the view and the screen edges.
        MoveTo(g_ScreenWidth - 60, g_ScreenHeight / 2);
        Frames(2);
    }
    // Frames of the game on the test clock, 20 ms each.
    kvplat::PresentedFrame Frame() {
        kvplat::PresentedFrame frame;
        EXPECT_TRUE(kvplat::ReadPresentedFrame(Window(), &frame));
        return frame;
    }
    // FNV-1a over the view's pixels of the presented frame.
    uint64_t ViewHash() {
        const kvplat::PresentedFrame frame = Frame();
        const CLightningView& view = *g_TownView;
        uint64_t hash = 1469598103934665603ull;
        for (int32_t y = view.GetY(); y < view.GetY() + view.GetHeight() && y < frame.height; ++y)
            for (int32_t x = view.GetX(); x < view.GetX() + view.GetWidth() && x < frame.width; ++x) {
                hash ^= frame.Pixel(x, y) & 0xFFFFFFu;
                hash *= 1099511628211ull;
            }
        return hash;
    }
    // The view drawn whole at its present place.
    uint64_t WholeViewHash() {
        g_TownView->InvalidateView(true);
        Frames(1);
        return ViewHash();
    }
    kvplat::PresentedFrame WholeFrame() {
        g_TownView->InvalidateView(true);
        Frames(1);
        return Frame();
    }
    // The largest difference of a colour channel between two frames inside the view.
    int LargestDifference(const kvplat::PresentedFrame& a, const kvplat::PresentedFrame& b) {
        const CLightningView& view = *g_TownView;
        int largest = 0;
        for (int32_t y = view.GetY(); y < view.GetY() + view.GetHeight(); ++y)
            for (int32_t x = view.GetX(); x < view.GetX() + view.GetWidth(); ++x)
                for (int shift : {0, 8, 16})
                    largest = std::max(largest, std::abs(int((a.Pixel(x, y) >> shift) & 0xFF) -
                                                         int((b.Pixel(x, y) >> shift) & 0xFF)));
        return largest;
    }
    size_t ColoursInView() {
        const kvplat::PresentedFrame frame = Frame();
        const CLightningView& view = *g_TownView;
        std::set<uint32_t> colours;
        for (int32_t y = view.GetY(); y < view.GetY() + view.GetHeight(); y += 3)
            for (int32_t x = view.GetX(); x < view.GetX() + view.GetWidth(); x += 3)
                colours.insert(frame.Pixel(x, y) & 0xFFFFFFu);
        return colours.size();
    }

    // The whole map as the view draws it, put together from views scrolled across it; the
    // picture is written to the shots folder.
    void ShootWholeMap(const std::string& name) {
        CLightningView& view = *g_TownView;
        const int32_t columnStep = std::max(view.GetVisibleColumns() - 2, 1);
        const int32_t rowStep = std::max((view.GetVisibleRows() - 4) & ~1, 2);
        const int32_t width = view.m_pixelWidth;
        const int32_t height = view.m_pixelHeight;
        ASSERT_GT(width, 0);
        std::vector<uint32_t> canvas(size_t(width) * size_t(height), 0xFF000000u);
        // The game screen's texts and panels over the view stay out of the picture.
        std::vector<CDrawable*> hidden;
        if (CGameScreen* screen = TheGameScreen())
            for (int32_t i = 0; i < screen->GetChildCount(); ++i) {
                CDrawable* child = screen->GetChildAt(i);
                Point3 at{};
                if (child && child != &view && child->IsVisible()) {
                    child->GetPosition(&at);
                    if (at.x < view.GetX() + view.GetWidth() && at.x + child->GetWidth() > view.GetX() &&
                        at.y < view.GetY() + view.GetHeight() && at.y + child->GetHeight() > view.GetY()) {
                        child->SetVisible(false);
                        hidden.push_back(child);
                    }
                }
            }
        int32_t left = width, top = height, right = 0, bottom = 0;
        for (int32_t row = 0;; row += rowStep) {
            for (int32_t column = 0;; column += columnStep) {
                view.ScrollTo(column, row);
                view.InvalidateView(true);
                Frames(1);
                const kvplat::PresentedFrame frame = Frame();
                // Screen x = view x + map x - scroll x - down x; screen y = view y + map y
                // - scroll y + down y.
                const int32_t offsetX = view.m_scrollX + view.m_downVector[0] - view.GetX();
                const int32_t offsetY = view.m_scrollY - view.m_downVector[1] - view.GetY();
                for (int32_t y = view.GetY(); y < view.GetY() + view.GetHeight(); ++y)
                    for (int32_t x = view.GetX(); x < view.GetX() + view.GetWidth(); ++x) {
                        const int32_t mx = x + offsetX;
                        const int32_t my = y + offsetY;
                        if (mx < 0 || my < 0 || mx >= width || my >= height)
                            continue;
                        canvas[size_t(my) * size_t(width) + size_t(mx)] = frame.Pixel(x, y) | 0xFF000000u;
                        left = std::min(left, mx);
                        top = std::min(top, my);
                        right = std::max(right, mx + 1);
                        bottom = std::max(bottom, my + 1);
                    }
                if (view.m_originColumn < column ||
                    column + view.GetVisibleColumns() >= int32_t(view.GridWidth()))
                    break;
            }
            if (view.m_originRow < row || row + view.GetVisibleRows() >= int32_t(view.GridHeight()))
                break;
        }
        for (CDrawable* child : hidden)
            child->SetVisible(true);
        // Only the part the view showed.
        ASSERT_LT(left, right);
        std::vector<uint32_t> shown;
        for (int32_t y = top; y < bottom; ++y)
            shown.insert(shown.end(), canvas.begin() + long(size_t(y) * size_t(width) + size_t(left)),
                         canvas.begin() + long(size_t(y) * size_t(width) + size_t(right)));
        const char* env = std::getenv("KORVALEN_SHOTS");
        const std::filesystem::path folder = env && *env ? env : KV_GAME_DIR "/../shots";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(kvplat::VexSaveArgbPixels(shown.data(), right - left, bottom - top, kvplat::kVexSavePng,
                                              (folder / name).string().c_str()))
            << name;
    }

    int m_homeTown = 0;
};

TEST_F(TownViewGameTest, ANewGameShowsTheHomeTownAndAScrolledFrameMatchesOneDrawnWhole) {
    StartGame();
    CLightningView& view = *g_TownView;
    // The tiles alone: the townsfolk walk and the buildings' moving parts play between the
    // frames compared here.
    view.GetCreatures().RemoveAll(true);
    view.SetDisplayOption(kOptionBuildingAnims, 0);
    Frames(1);
    view.InvalidateView(true);
    Frames(1);
    ASSERT_TRUE(view.IsVisible());
    EXPECT_EQ(view.GetMapId(), m_homeTown);
    EXPECT_GT(view.GetTiles().GetLoadedCount(), 100);

    // The home town: ground, water, streets and buildings make many colours.
    const uint64_t shown = ViewHash();
    EXPECT_GT(ColoursInView(), 20u);
    EXPECT_EQ(WholeViewHash(), shown);

    // The right and down arrows scroll; the frames reuse the picture on screen.
    const int32_t column = view.m_originColumn;
    const int32_t row = view.m_originRow;
    kvplat::InjectKey(Window(), kvplat::VK_RIGHT, true);
    kvplat::InjectKey(Window(), kvplat::VK_DOWN, true);
    Frames(2);
    kvplat::InjectKey(Window(), kvplat::VK_RIGHT, false);
    kvplat::InjectKey(Window(), kvplat::VK_DOWN, false);
    Frames(1);
    EXPECT_GT(view.m_originColumn, column);
    EXPECT_GT(view.m_originRow, row);
    EXPECT_TRUE(view.IsScrollBlitAllowed());
    // The frame after the scroll matches the frame drawn whole; the shader's stretch over the
    // ground rounds by a level where the ground buffer drew only the strip that came in.
    const kvplat::PresentedFrame scrolled = Frame();
    EXPECT_NE(ViewHash(), shown);
    EXPECT_LE(LargestDifference(scrolled, WholeFrame()), 2);
    const uint64_t whole = ViewHash();
    EXPECT_EQ(WholeViewHash(), whole);

    // One step left alone.
    const int32_t before = view.m_originColumn;
    kvplat::InjectKey(Window(), kvplat::VK_LEFT, true);
    Frames(1);
    kvplat::InjectKey(Window(), kvplat::VK_LEFT, false);
    Frames(1);
    EXPECT_LT(view.m_originColumn, before);
    EXPECT_LE(LargestDifference(Frame(), WholeFrame()), 2);
}

// The review pictures: every tile of the kit on a default grid, the same in deep winter, and
// four towns after a new world.
TEST_F(TownViewGameTest, ReviewPicturesOfTheTilesAndTheTowns) {
    StartGame();
    CLightningView& view = *g_TownView;
    struct Town {
        int index;
        const char* file;
    };
    for (const Town& town : {Town{0, "town-lubeck.png"}, Town{12, "town-bergen.png"},
                             Town{9, "town-novgorod.png"}, Town{16, "town-cologne.png"}}) {
        view.ShowMap(town.index, true, false);
        Frames(1);
        ShootWholeMap(town.file);
    }

    // Every loaded tile on open ground, in rows with room for the largest footprints.
    std::vector<uint16_t> tiles;
    for (uint32_t id = 1; id <= view.GetTiles().GetLoadedCount(); ++id)
        if (view.GetTiles().Get(id))
            tiles.push_back(uint16_t(id));
    ASSERT_FALSE(tiles.empty());
    constexpr uint32_t kPerRow = 12;
    constexpr uint32_t kColumnsPerTile = 5;
    constexpr uint32_t kRowsPerTile = 14;
    const uint32_t rows = uint32_t((tiles.size() + kPerRow - 1) / kPerRow);
    view.CreateDefaultGrid(kPerRow * kColumnsPerTile + 2, rows * kRowsPerTile + 16);
    for (size_t i = 0; i < tiles.size(); ++i) {
        const uint32_t column = uint32_t(i % kPerRow) * kColumnsPerTile + 3;
        const uint32_t row = uint32_t(i / kPerRow) * kRowsPerTile + 14;
        view.SetCellTile(column, row, tiles[i]);
    }
    ShootWholeMap("tiles.png");
    view.SetWinterLevel(4);
    ShootWholeMap("tiles-winter.png");
    view.SetWinterLevel(0);
}

// The review picture of the houses: a row per region, in each the half-timbered, gabled and
// merchant's houses in their three sizes, facing 32 and then 224, as the view draws them; and
// the moving public buildings after a few seconds of play.
TEST_F(TownViewGameTest, ReviewPictureOfTheHousesOfEveryRegionSizeAndFacing) {
    StartGame();
    CLightningView& view = *g_TownView;
    const CIsoAnimRegistry& tiles = view.GetTiles();
    constexpr uint32_t kPerRow = 18;
    constexpr uint32_t kColumnsPerHouse = 4;
    constexpr uint32_t kRowsPerRegion = 16;
    view.CreateDefaultGrid(kPerRow * kColumnsPerHouse + 4, kDwellingRegions * kRowsPerRegion + 12);
    size_t houses = 0;
    for (uint32_t category : {42u, 80u, 81u})
        for (uint16_t id : tiles.GetCategoryList(category)) {
            const auto& house = dynamic_cast<const CDwellingTile&>(*tiles.Get(id));
            // Within a region: facing, then type, then size.
            const uint32_t index = house.GetRecordIndex();
            const uint32_t at = index % 18;
            const uint32_t slot = (at % 9) * 2 + at / 9;
            view.SetCellTile(slot * kColumnsPerHouse + 3, (index / 18) * kRowsPerRegion + 14, id);
            ++houses;
        }
    EXPECT_EQ(houses, size_t(kDwellingRecordCount));
    ShootWholeMap("houses.png");

    // The public buildings with their moving parts, three seconds on.
    std::vector<uint16_t> publicTiles;
    for (uint32_t category : {1u, 2u, 9u, 11u, 21u})
        for (uint16_t id : tiles.GetCategoryList(category))
            publicTiles.push_back(id);
    view.CreateDefaultGrid(6 * 8, 24);
    for (size_t i = 0; i < publicTiles.size(); ++i)
        view.SetCellTile(uint32_t(i) * 8 + 5, 18, publicTiles[i]);
    view.ScrollTo(0, 0);
    Frames(150);
    ShootWholeMap("public-anims.png");
}

// --- t5-walls ---
// The review pictures of the walls: two towns inside the first stage a new world builds, its
// parts, gates and towers drawn by the view.
TEST_F(TownViewGameTest, ReviewPicturesOfTheFirstWallStage) {
    StartGame();
    CLightningView& view = *g_TownView;
    for (const auto& [town, file] : {std::pair{0, "walls-lubeck.png"}, std::pair{4, "walls-riga.png"}}) {
        view.ShowMap(town, true, false);
        view.GetCreatures().RemoveAll(true);
        Frames(1);
        // The wall stands: its parts and gates are on the map.
        size_t walls = 0, gates = 0;
        for (uint32_t row = 0; row < uint32_t(view.GridHeight()); ++row)
            for (uint32_t column = 0; column < uint32_t(view.GridWidth()); ++column)
                if (const TownCell* cell = view.CellAt(column, row, kObjectLayer))
                    if (const CIsoAnim* tile = view.TileOf(*cell)) {
                        walls += tile->GetCategory() == kCategoryWall ? 1 : 0;
                        gates += tile->GetCategory() == kCategoryWallGate ? 1 : 0;
                    }
        EXPECT_GT(walls, 20u) << file;
        EXPECT_GE(gates, 3u) << file;
        ShootWholeMap(file);
    }
}
// --- end of t5-walls ---

}  // namespace
