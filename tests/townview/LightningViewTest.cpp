// The town view object: its settings, its one-time loading (tile lists, attack-map offsets),
// the switching between maps, the battle map's size and the fog chance of a town map.
#include "LightningViewFixture.h"

#include <set>

#include "common/Random.h"
#include "world/Town.h"
#include "world/World.h"

using namespace lvtest;

namespace {

// The strings are read in a fixed order, and string 3 is the one removed. Strings 4 to 9 and the
// numbers are still in the file, so finding them empty or zero shows that reading ended at the gap
// rather than skipping it.
TEST_F(ViewTest, SettingsStopAtTheFirstMissingStringAndReadNothingAfterIt) {
    std::vector<std::string> lines = IsoIniLines();
    std::erase(lines, std::string("CreaturePath=figures/"));
    WriteIni(lines);
    // View() is used instead of LoadedView(), which would run LoadData before the settings could
    // be checked on their own.
    CLightningView& view = View();
    EXPECT_FALSE(view.LoadFromIni("./scripts/iso.ini", 0));
    EXPECT_EQ(view.GetIniString(0), "tiles/");
    EXPECT_EQ(view.GetIniString(2), "tga");
    for (int k = 3; k < 10; ++k)
        EXPECT_EQ(view.GetIniString(k), "") << k;
    EXPECT_EQ(view.GetSeaBattleShaderCnt(), 0);
    EXPECT_EQ(view.m_tileSize[0], 0);
    EXPECT_EQ(view.m_scrollDelay, 0);

    // The same view object loads again. WriteIni also clears g_IniCache, so this read does not
    // depend on what was cached from the incomplete file.
    WriteIni(IsoIniLines());
    EXPECT_TRUE(view.LoadFromIni("./scripts/iso.ini", 0));
    EXPECT_EQ(view.GetIniString(9), "sample.bmp");
    EXPECT_EQ(view.GetSeaBattleShaderCnt(), 3);
    EXPECT_EQ(view.m_tileSize, (std::array<int32_t, 3>{34, 21, 0}));
    EXPECT_EQ(view.m_downVector, (std::array<int32_t, 3>{17, 11, 0}));
    EXPECT_EQ(view.m_scrollDelay, 40);
    EXPECT_EQ(view.GetMaxCreatureStripHeight(), 6);
    EXPECT_EQ(view.GetSiteColor(), 0x8000FF00u);
}

// Every file must be on disk before LoadedView(), because LoadData walks the list there. The list
// mixes two good tiles with a missing file, a short one, an empty name, a repeated id and a
// refused tile, to show that none of them ends the walk.
TEST_F(ViewTest, TheTileListIsWalkedToItsEndSkippingWhatCannotBeLoaded) {
    WriteFile("tiles/a.let", TileHeader(5, 40));
    WriteFile("tiles/b.let", TileHeader(7, 14));
    WriteFile("tiles/c.let", TileHeader(5, 16));  // the id of a.let again
    WriteFile("tiles/d.let", TileHeader(9, 99));  // its kind refuses the file
    WriteFile("tiles/short.let", {0, 'R', 11});   // too short for its header
    // "missing.let" names no file; the last name has no NUL after it.
    const std::string list = std::string("a.let") + '\0' + "missing.let" + '\0' + "b.let" + '\0' +
                             "short.let" + '\0' + '\0' + "c.let" + '\0' + "d.let";
    WriteFile("tiles/files.lst", std::vector<uint8_t>(list.begin(), list.end()));
    CLightningView& view = LoadedView();

    const CIsoAnimRegistry& tiles = view.GetTiles();
    ASSERT_NE(tiles.Get(5), nullptr);
    // The path is TilePath joined to the listed name. It also proves that the first tile with id 5
    // stays when c.let brings the same id.
    EXPECT_EQ(static_cast<TestTile*>(tiles.Get(5))->m_file, "tiles/a.let");
    EXPECT_EQ(tiles.Get(5)->GetCategory(), 40u);
    ASSERT_NE(tiles.Get(7), nullptr);
    EXPECT_EQ(tiles.Get(9), nullptr);
    EXPECT_EQ(tiles.Get(11), nullptr);
    // The count covers list entries, not tiles kept: a, missing, b, short, the empty name between
    // two NULs, c and d make 7, though just ids 5 and 7 end up registered.
    EXPECT_EQ(tiles.GetLoadedCount(), 7);
    EXPECT_EQ(tiles.GetCategoryList(40), std::vector<uint16_t>{5});
    // The rejected duplicate must not leave its id in the list of its own category, or category 16
    // would lead to a tile of category 40.
    EXPECT_EQ(tiles.GetCategoryList(16), std::vector<uint16_t>{});
    // Of all the entries that fail, the repeated id alone is reported; the missing, short, empty
    // and refused ones pass silently.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("c.let"), std::string::npos) << m_messages[0];
}

// Both .let files carry id 3, so the category tells which came first. b.let is written before
// a.let, yet a.let wins with category 14, which rules out creation order. c.txt is left out by its
// extension, and the one message is for the duplicate.
TEST_F(ViewTest, WithoutAListEveryFileWithTheExtensionIsLoadedInSortedOrder) {
    WriteFile("tiles/b.let", TileHeader(3, 40));
    WriteFile("tiles/a.let", TileHeader(3, 14));
    WriteFile("tiles/c.txt", TileHeader(4, 40));
    CLightningView& view = LoadedView();
    ASSERT_NE(view.GetTiles().Get(3), nullptr);
    EXPECT_EQ(view.GetTiles().Get(3)->GetCategory(), 14u);
    EXPECT_EQ(view.GetTiles().Get(4), nullptr);
    EXPECT_EQ(m_messages.size(), 1u);
}

// An attack map's grid file: two unread bytes, w, h, two layers, the centre and, when given,
// the first `offsetBytes` bytes of the offset pair.
std::vector<uint8_t> AttackMapFile(uint32_t w, uint32_t h, int32_t dx, int32_t dy, size_t offsetBytes) {
    // A cell takes 4 bytes in each of the two layers, hence 8 * w * h. A 2 x 2 map with the whole
    // pair is 2 + 8 + 32 + 8 + 8 = 58 bytes. offsetBytes must not exceed 8, the size of the pair
    // it is cut from.
    std::vector<uint8_t> bytes{0, 0};
    PutU32(bytes, w);
    PutU32(bytes, h);
    bytes.resize(bytes.size() + 8 * size_t(w) * h, 0);
    PutU32(bytes, 1);
    PutU32(bytes, 2);
    std::vector<uint8_t> pair;
    PutU32(pair, uint32_t(dx));
    PutU32(pair, uint32_t(dy));
    bytes.insert(bytes.end(), pair.begin(), pair.begin() + long(offsetBytes));
    return bytes;
}

TEST_F(ViewTest, AttackMapOffsetsAreReadOnlyWhenTheFileHoldsThePairWhole) {
    struct Case {
        int town;
        std::vector<uint8_t> file;
        int32_t dx, dy;
    };
    // In 32-bit arithmetic 8 * w * h would wrap to 8 for these sizes, and the pair would seem to
    // lie at byte 26, inside the 40 bytes. The filler of sevens would then show up as a nonzero
    // offset, so the expected 0, 0 catches a wrapped size check.
    std::vector<uint8_t> lying{0, 0};
    PutU32(lying, 0xFFFFFFFFu);
    PutU32(lying, 0xFFFFFFFFu);
    lying.resize(40, 7);
    const std::vector<Case> cases = {
        {0, AttackMapFile(2, 2, 3, -4, 8), 3, -4},      // the whole pair
        {1, AttackMapFile(2, 2, 3, -4, 0), 0, 0},       // only the centre after the layers
        {2, AttackMapFile(2, 2, 3, -4, 4), 0, 0},       // half the pair
        {3, lying, 0, 0},                               // counts far beyond the file
        {4, {0, 0, 1}, 0, 0},                           // shorter than its sizes
        {5, AttackMapFile(1, 1, -12, 40, 8), -12, 40},  // the smallest map
        {6, {}, 0, 0},                                  // no file at all
    };
    // An attack map's file is named by the town number with bit 0x80 set, so town 3 is 131.grd.
    // The case with no bytes writes no file at all.
    for (const Case& c : cases)
        if (!c.file.empty())
            WriteFile("towns/" + std::to_string(c.town | 0x80) + ".grd", c.file);
    CLightningView& view = LoadedView();
    for (const Case& c : cases) {
        // Starting from 99 shows that a file without a usable pair sets both values to 0 instead
        // of leaving the caller's values alone.
        int32_t dx = 99, dy = 99;
        view.GetAttackMapOffset(c.town | 0x80, dx, dy);
        EXPECT_EQ(dx, c.dx) << "town " << c.town;
        EXPECT_EQ(dy, c.dy) << "town " << c.town;
    }
}

// The load count tells a rebuild from a mere recentring, which the map id cannot. No grid file is
// written, so the count rises for a town without one too.
TEST_F(ViewTest, TheShownMapOnlyRecentresUnlessForcedAndAnotherPlayerRebuildsIt) {
    CLightningView& view = LoadedView();
    view.ShowMap(3, false, false);
    EXPECT_EQ(view.GetMapId(), 3);
    EXPECT_EQ(view.GetViewPlayer(), 0);
    EXPECT_EQ(view.GetMapLoadCount(), 1u);

    view.ShowMap(3, false, false);
    EXPECT_EQ(view.GetMapLoadCount(), 1u);
    view.ShowMap(3, true, false);
    EXPECT_EQ(view.GetMapLoadCount(), 2u);

    // The second player at this machine: the same town is built again, for that player.
    m_session.m_currentPlayer = 1;
    view.ShowMap(3, false, false);
    EXPECT_EQ(view.GetMapLoadCount(), 3u);
    EXPECT_EQ(view.GetViewPlayer(), 1);
    // Repeating the call for player 1 shows that the view remembers whom the map was built for;
    // otherwise each call after a change of player would load again.
    view.ShowMap(3, false, false);
    EXPECT_EQ(view.GetMapLoadCount(), 3u);

    view.ShowMap(7, false, false);
    EXPECT_EQ(view.GetMapId(), 7);
    EXPECT_EQ(view.GetMapLoadCount(), 4u);
    EXPECT_EQ(view.ShownTown(), 7);
}

// A grid file of w x h empty cells with its centre and, for an attack map, its offset.
std::vector<uint8_t> GridFile(uint32_t w, uint32_t h, int32_t centreColumn, int32_t centreRow,
                              bool offset = false, int32_t dx = 0, int32_t dy = 0) {
    // The centre is written over the fixed one from AttackMapFile. It starts at byte 10 + 8 * w *
    // h, after the two unread bytes, the sizes and the layers; for 40 x 80 cells that is byte
    // 25610.
    std::vector<uint8_t> bytes = AttackMapFile(w, h, dx, dy, offset ? 8 : 0);
    std::vector<uint8_t> centre;
    PutU32(centre, uint32_t(centreColumn));
    PutU32(centre, uint32_t(centreRow));
    std::copy(centre.begin(), centre.end(), bytes.begin() + 10 + 8 * long(w) * h);
    return bytes;
}

TEST_F(ViewTest, TheShownTownIsCentredAgainWithoutLoadingIt) {
    WriteFile("towns/3.grd", GridFile(40, 80, 20, 40));
    CLightningView& view = LoadedView();
    view.ShowMap(3, false, false);
    ASSERT_EQ(view.GridWidth(), 40);
    ASSERT_EQ(view.GridHeight(), 80);
    // 11 columns and 22 rows are visible: the centre cell is in the middle.
    EXPECT_EQ(view.m_originColumn, 15);
    // Half of the 22 visible rows is 11, and 40 - 11 is 29; the expected origin is 28, the even
    // row just above it on the map. The column is plainer: 20 - 11 / 2 = 15.
    EXPECT_EQ(view.m_originRow, 28);

    // Scrolling away first makes the recentring visible, since the origin would otherwise already
    // hold the expected values.
    view.ScrollTo(0, 0);
    view.m_grid.At(kObjectLayer, 1, 1)->index = 77;  // a mark that a reload would lose
    view.ShowMap(3, false, false);
    EXPECT_EQ(view.m_originColumn, 15);
    EXPECT_EQ(view.m_originRow, 28);
    EXPECT_EQ(view.m_grid.At(kObjectLayer, 1, 1)->index, 77);
    EXPECT_EQ(view.GetMapLoadCount(), 1u);

    view.ShowMap(3, true, false);
    EXPECT_EQ(view.m_grid.At(kObjectLayer, 1, 1)->index, 0);
    EXPECT_EQ(view.GetMapLoadCount(), 2u);
}

// The offset 2, 4 from the file turns a lot cell into a grid cell with the axes swapped: the grid
// column is the lot row + 2 and the grid row is the lot column + 4.
TEST_F(ViewTest, OverlaysReachTheTileAtTheLotCellOnTheAttackMap) {
    WriteFile("tiles/house.let", TileHeader(5, 42));
    WriteFile("tiles/gate.let", TileHeader(6, 47));
    WriteFile("towns/131.grd", GridFile(30, 60, 15, 30, true, 2, 4));
    CLightningView& view = LoadedView();
    view.ShowTownAttackMap(3);
    ASSERT_EQ(view.GetMapId(), 131);
    ASSERT_EQ(view.GridWidth(), 30);
    // Lot cell (row 7, column 10) is grid cell (column 7 + 2, row 10 + 4).
    *view.m_grid.At(kObjectLayer, 9, 14) = TownCell{5, 0, 0};
    *view.m_grid.At(kObjectLayer, 3, 2) = TownCell{6, 0, 0};
    *view.m_grid.At(kObjectLayer, 4, 2) = TownCell{300, 0, 0};  // no such tile
    auto* house = static_cast<TestTile*>(view.GetTiles().Get(5));
    auto* gate = static_cast<TestTile*>(view.GetTiles().Get(6));
    ASSERT_NE(house, nullptr);
    ASSERT_NE(gate, nullptr);

    // The arguments are lot row, lot column, done, total and the burning flag. The house, of
    // category 42, is given the screen position of its cell, counted from the view's origin.
    view.SetTileOverlay(7, 10, 10, 40, 0);
    int32_t x = 0, y = 0;
    view.CellToScreen(9 - view.m_originColumn, 14 - view.m_originRow, &x, &y);
    EXPECT_EQ(house->m_overlay, (std::vector<int32_t>{10, 40, x, y, 0}));
    // A gate takes its cell.
    view.SetTileOverlay(1, -2, 3, 5, 1);
    // Lot cell (1, -2) becomes grid column 3, row 2, and the gate, of category 47, gets those
    // numbers instead of pixels. A negative lot column is valid as long as the offset brings it
    // onto the grid.
    EXPECT_EQ(gate->m_overlay, (std::vector<int32_t>{3, 5, 3, 2, 1}));
    // Cells off the grid, empty cells and unknown tiles change nothing.
    house->m_overlay.clear();
    // With the offset added, the first four pairs give column -1, row -1, column 30 and row 60,
    // each just outside the 30 x 60 grid. The fifth is the empty cell above the house, and the
    // last is the cell with index 300.
    for (auto [row, column] : {std::pair{-3, 0}, {0, -5}, {28, 0}, {0, 56}, {7, 9}, {2, -2}})
        view.SetTileOverlay(row, column, 1, 2, 0);
    EXPECT_TRUE(house->m_overlay.empty());

    // Cells are numbered row by row, so column 9, row 14 is 429. The checks below also cover the
    // unknown tile at cell 64 and cell 1800, one past the last; both answer category 0.
    uint32_t cell = 14 * 30 + 9;
    EXPECT_EQ(view.ObjectCategory(cell), 42);
    EXPECT_EQ(view.GroundCategory(cell), 0);
    EXPECT_EQ(view.ObjectCategory(2 * 30 + 4), 0);
    EXPECT_EQ(view.ObjectCategory(30 * 60), 0);
    int32_t column = 9, row = 14;
    EXPECT_TRUE(view.FindObjectBaseCell(column, row));
    column = 10;
    EXPECT_FALSE(view.FindObjectBaseCell(column, row));
    // A failed search must leave the caller's column as it was.
    EXPECT_EQ(column, 10);
}

TEST_F(ViewTest, ABattleMapSmallerThanTheViewGrowsToCoverTheView) {
    CLightningView& view = LoadedView();
    struct Case {
        uint32_t width, height;
        uint32_t columns, rows;
    };
    // The view is 340 x 231; a row pair is 22 pixels high.
    for (const Case& c : {Case{100, 50, 10, 22}, Case{0, 0, 10, 22}, Case{1000, 441, 30, 42}}) {
        uint32_t width = c.width, height = c.height;
        // The sizes go in as wanted pixels and come back as real ones. Columns round up by 34 and
        // row pairs by 22: 1000 x 441 needs 30 columns and 21 pairs, so 1020 x 462 comes back.
        // Smaller requests get 10 columns and 11 pairs, which is 340 x 242.
        view.CreateBattleMap(&width, &height);
        EXPECT_EQ(view.GetMapId(), 255);
        EXPECT_EQ(uint32_t(view.GridWidth()), c.columns) << c.width;
        EXPECT_EQ(uint32_t(view.GridHeight()), c.rows) << c.height;
        EXPECT_EQ(width, c.columns * 34);
        EXPECT_EQ(height, c.rows / 2 * 22);
        EXPECT_GE(width, std::max(c.width, 340u));
        EXPECT_GE(height, std::max(c.height, 231u));
    }
}

TEST_F(ViewTest, GeneratedGridsTakeLoadedWaterOrDefaultGround) {
    WriteFile("tiles/w1.let", TileHeader(3, 14));
    WriteFile("tiles/w2.let", TileHeader(4, 14));
    WriteFile("tiles/g1.let", TileHeader(8, 40));
    WriteFile("tiles/g2.let", TileHeader(9, 40));
    WriteFile("tiles/wall.let", TileHeader(12, 46));
    CLightningView& view = LoadedView();
    // TestTile does not read its id from the file, so GetTileId would answer 0 for each tile
    // unless it is set here.
    for (uint16_t id : {3, 4, 8, 9, 12})
        static_cast<TestTile*>(view.GetTiles().Get(id))->m_id = id;

    uint32_t width = 0, height = 0;
    view.CreateBattleMap(&width, &height);
    ASSERT_EQ(view.GetMapId(), 255);
    std::set<uint16_t> water;
    for (uint32_t row = 0; row < uint32_t(view.GridHeight()); ++row)
        for (uint32_t column = 0; column < uint32_t(view.GridWidth()); ++column)
            water.insert(view.m_grid.At(kGroundLayer, column, row)->index);
    // Both loaded tiles of category 14 must turn up among the 10 x 22 cells, and nothing else, not
    // even an empty 0.
    EXPECT_EQ(water, (std::set<uint16_t>{3, 4}));
    EXPECT_EQ(view.GroundCategoryAt(0, 0), 14);
    // GroundCategoryAt takes map pixels. The last pixel, (339, 241), is still water, while x = 340
    // lies past the edge and gives 0.
    EXPECT_EQ(view.GroundCategoryAt(int32_t(width) - 1, int32_t(height) - 1), 14);
    EXPECT_EQ(view.GroundCategoryAt(int32_t(width), 0), 0);
    EXPECT_EQ(view.GroundCategoryAt(-1, 5), 0);

    view.ShowMap(6, false, false);
    // Replacing the grid keeps the shown map's id, unlike CreateBattleMap, which switches to 255.
    view.CreateDefaultGrid(10, 12);
    EXPECT_EQ(view.GetMapId(), 6);
    ASSERT_EQ(view.GridWidth(), 10);
    EXPECT_EQ(view.m_grid.At(kGroundLayer, 0, 0)->index, 8);
    EXPECT_EQ(view.GroundCategory(0), 40);

    // Up the diagonals a wall step is two cell steps; across, one.
    *view.m_grid.At(kObjectLayer, 5, 8) = TownCell{12, 0, 0};
    // True here means that the step reaches the wall tile at (5, 8). Two cells up the diagonal
    // from (4, 10) end there, while from (4, 9) they end at (5, 7). Sideways, 0x40 adds one column
    // and 0xC0 takes one away.
    EXPECT_TRUE(view.IsWalkableStep(4, 10, 0x20));
    EXPECT_FALSE(view.IsWalkableStep(4, 9, 0x20));
    EXPECT_TRUE(view.IsWalkableStep(4, 8, 0x40));
    EXPECT_TRUE(view.IsWalkableStep(6, 8, 0xC0));
    EXPECT_FALSE(view.IsWalkableStep(3, 8, 0x40));
    // This step leaves the grid at its corner, which must count as not walkable rather than read
    // outside the cells.
    EXPECT_FALSE(view.IsWalkableStep(0, 0, 0xE0));
}

TEST_F(ViewTest, TheTooltipNamesTheTileUnderTheMouseUnlessItIsBuiltAndBurning) {
    WriteFile("tiles/g1.let", TileHeader(8, 40));
    CLightningView& view = LoadedView();
    auto* ground = static_cast<TestTile*>(view.GetTiles().Get(8));
    ground->m_id = 8;
    view.ShowMap(6, false, false);
    view.CreateDefaultGrid(20, 40);
    // The point lies inside the view, which starts at y = 40. One mouse event serves all the
    // checks: each query looks at the tile's present state, so later changes show without moving
    // the mouse.
    view.OnMouse(Point3{150, 140, 0}, 0);
    EXPECT_EQ(view.GetCurrentTooltipId(), 30040);
    ground->m_overlayState = 1;
    EXPECT_EQ(view.GetCurrentTooltipId(), 30040);
    ground->m_overlayState = 2;
    EXPECT_EQ(view.GetCurrentTooltipId(), 40000);
    std::string text = "x";
    view.GetCurrentTooltipText(&text);
    EXPECT_EQ(text, "");
    // The state goes back to 0 first, so that the final 40000 can come from the emptied ground
    // alone.
    ground->m_overlayState = 0;
    for (uint32_t row = 0; row < 40; ++row)
        for (uint32_t column = 0; column < 20; ++column)
            view.m_grid.At(kGroundLayer, column, row)->index = 0;
    EXPECT_EQ(view.GetCurrentTooltipId(), 40000);
}

// The plague raises the chance to 100 in months 3 and 9, but in month 12 it stays at 40 with or
// without it.
TEST_F(ViewTest, FogStartsByTheMonthsChanceFromTheUiNumbersOnly) {
    struct Case {
        int month;
        bool plague;
        int percent;
    };
    const std::vector<Case> cases = {{1, false, 25},  {2, false, 12}, {3, false, 0},   {3, true, 100},
                                     {6, false, 0},   {9, true, 100}, {10, false, 12}, {11, false, 25},
                                     {12, false, 40}, {12, true, 40}};
    // The fixed seed makes the counts repeatable. The simulation's generator must end in the state
    // it began in, since fog is display and may not shift the numbers the simulation draws.
    g_UiRandom.Seed(12345);
    const uint32_t simState = g_SimRandom.State();
    for (const Case& c : cases) {
        int fogs = 0;
        for (int i = 0; i < 4000; ++i)
            fogs += CLightningView::RollFog(c.month, c.plague) ? 1 : 0;
        // Dividing by 40 turns a count out of 4000 into a percentage. The tolerance of 2.5 is 100
        // rolls, about three times the usual spread at 40 percent.
        EXPECT_NEAR(fogs / 40.0, c.percent, 2.5) << "month " << c.month << (c.plague ? " with plague" : "");
    }
    EXPECT_EQ(g_SimRandom.State(), simState);
}

TEST_F(ViewTest, ATownMapGetsFogInSummerOnlyWithThePlague) {
    CLightningView& view = LoadedView();
    const uint8_t oldMonth = g_World.m_month;
    // The world counts months from 0 and RollFog from 1, so this is month 6 in the table above,
    // with no fog chance unless there is plague.
    g_World.m_month = 5;  // June
    g_Towns[2].m_stateFlags = TSF_PLAGUE;
    view.ShowMap(2, true, false);
    EXPECT_TRUE(view.IsFogRunning());
    g_Towns[2].m_stateFlags = 0;
    // The map is already shown, so without forcing, this call would just recentre it and the fog
    // from the first load would remain.
    view.ShowMap(2, true, false);
    EXPECT_FALSE(view.IsFogRunning());
    // The world and the towns are globals that TearDown does not restore, so the test puts the
    // month back itself, as it cleared the town's flags above.
    g_World.m_month = oldMonth;
}

}  // namespace
