// Port towers, wall parts and gates on real tile files: their pictures chosen by orientation,
// piece and region group (with the fall-backs for values outside the tables), a gate's three
// pieces placed and previewed, the construction split between its pieces and the target
// marker of a port tower.
#include "townview/WallTiles.h"
#include "TileTestFixture.h"
#include "townview/TownAxes.h"

using namespace lvtest;

namespace {

// The one group Load fills completely. It is also the group the tables fall back to, so many
// expected variants below name it although the case asks for another group.
constexpr uint32_t kGroup = 2;
constexpr uint32_t kOtherGroup = 4;
// Walls and gates take consecutive ids from these starts in table order. Wall 97, entry 7 of its
// group, is therefore tile 207, and the last gate piece is tile 305.
constexpr uint16_t kFirstWall = 200;
constexpr uint16_t kOtherGroupWall = 220;
constexpr uint16_t kFirstGate = 300;
constexpr uint16_t kTower = 400;
constexpr int kTown = 6;

// The picture tables belong to the classes, not to single tiles, so a temporary object is enough
// to release them. Without this, pictures loaded by one test would still be found by the next.
void ClearWallTables() {
    CPortTowerTile().ReleaseGraphics();
    CMauer().ReleaseGraphics();
    CWallGateTile().ReleaseGraphics();
}

class WallTilesTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        SetIsoAnimMaker(nullptr);
        ClearWallTables();
        // Load points g_TownView at the test's own view, so the pointer and the clock are kept
        // here to be put back in TearDown.
        m_oldView = g_TownView;
        m_oldClock = FrameClock::Now();
        // A fixed time makes the marker tests exact: a marker started now is due for its first
        // step at 1020.
        FrameClock::Set(1000);
    }
    void TearDown() override {
        // The sprite the marker test hangs here is a local of the test body and is gone by now, so
        // the pointer is dropped before anything else runs.
        g_ShipMarkerSprite = nullptr;
        // The view goes while g_TownView still points at it, and before the tables are released,
        // so no placed tile is left when its pictures go.
        m_view.reset();
        g_TownView = m_oldView;
        ClearWallTables();
        FrameClock::Set(m_oldClock);
        ViewTest::TearDown();
    }

    // A 1 x 1 tile 40 high of the category with the parameter values (texture flags first).
    void Tile(std::string& list, uint16_t id, uint32_t category, std::vector<uint32_t> params) {
        LetFile file = tiletest::OneCellTile(id, "tiles/wall.bmp");
        file.category = category;
        file.params = std::move(params);
        const std::string name = std::to_string(id) + ".let";
        WriteFile("tiles/" + name, WriteLetFile(file));
        // The zero byte ends each name in the list file. It becomes part of the string, so the
        // list has to be written by its length and not as a C string.
        list += name + '\0';
    }
    // Group 2's ten walls, six gate pieces and tower, and group 4's first wall only; the view
    // shows a town of the given region group on a 20 x 40 grid.
    CLightningView& Load(int map = kTown) {
        // All tiles share this one picture. Its height of 40 is what the tests for the built
        // height and the marker position count on.
        WriteFile("tiles/wall.bmp", tiletest::Bmp8(34, 40, [](int32_t, int32_t) { return uint8_t(7); }));
        std::string list;
        // The wall with index i lands in table entry i + 10 * group, so these ten fill entries 20
        // to 29.
        for (uint32_t i = 0; i < 10; ++i)
            Tile(list, uint16_t(kFirstWall + i), kCategoryWall, {0, WallOrientationCodes[i], kGroup});
        // Orientation code 0 again, but in group 4: this fills entry 40 and leaves 41 to 49
        // without pictures.
        Tile(list, kOtherGroupWall, kCategoryWall, {0, 0, kOtherGroup});
        // The values after the flags are piece, direction and group. With i = 4 that is piece 1 of
        // direction 224, tile 304, table entry 4 + 6 * 2 = 16.
        for (uint32_t i = 0; i < 6; ++i)
            Tile(list, uint16_t(kFirstGate + i), kCategoryWallGate, {0, i % 3, i < 3 ? 32u : 224u, kGroup});
        // A tower has neither orientation nor piece, so its group follows the flags directly.
        Tile(list, kTower, kCategoryPortTower, {0, kGroup});
        // Copied from begin to end so that the zero bytes between the names reach the file. The
        // list and its tiles are written before the view is asked for.
        WriteFile("tiles/files.lst", std::vector<uint8_t>(list.begin(), list.end()));
        CLightningView& view = LoadedView();
        g_TownView = &view;
        // The argument only chooses between the two kinds of map: from kFirstNonTownMap on, the
        // attack map of kTown is shown whatever the exact number.
        if (map >= kFirstNonTownMap)
            view.ShowTownAttackMap(kTown);
        else
            view.ShowMap(map, false, false);
        view.CreateDefaultGrid(20, 40);
        return view;
    }
    // Returns null for a missing cell, for a cell without a tile and for a tile of another class,
    // so a null result does not prove that the cell is empty.
    template <class Kind> Kind* PieceAt(uint32_t column, uint32_t row) {
        const TownCell* cell = View().CellAt(column, row, kObjectLayer);
        return cell ? dynamic_cast<Kind*>(View().TileOf(*cell)) : nullptr;
    }

    CLightningView* m_oldView = nullptr;
    uint32_t m_oldClock = 0;
};

TEST_F(WallTilesTest, AWallPartTakesItsOrientationFromTheKeyAndItsGroupFromTheLoadedPictures) {
    Load();
    struct Case {
        uint32_t key;
        uint32_t group;
        uint32_t variant;
    };
    // The variant is the orientation's index plus ten times the group: 97 has index 7, which gives
    // 27 in group 2 and 47 in group 4. Key 0x161 ends in the byte 0x61, which is 97 again.
    const Case cases[] = {
        {97, kGroup, 7 + 10 * kGroup},
        {0x161, kGroup, 7 + 10 * kGroup},  // the low byte counts
        {225, kGroup, 9 + 10 * kGroup},
        {64, kGroup, 1 + 10 * kGroup},
        {5, kGroup, 0 + 10 * kGroup},  // not a wall code: orientation 0
        // Group 4 has its first entry only: that is what decides, not the orientation asked.
        {97, kOtherGroup, 7 + 10 * kOtherGroup},
        // A group without pictures, and groups outside the table, show group 2.
        {97, 0, 7 + 10 * kGroup},
        {97, 5, 7 + 10 * kGroup},
        {97, 0xFFFFFFFF, 7 + 10 * kGroup},
    };
    for (const Case& c : cases) {
        // A new wall for each case, so a fall-back cannot be mistaken for a value kept from the
        // case before.
        CMauer wall;
        wall.SetVariant(c.key, c.group);
        EXPECT_EQ(wall.GetVariant(), c.variant) << "key " << c.key << " group " << c.group;
    }
}

TEST_F(WallTilesTest, GatePiecesAndTowerRegionsOutsideTheirTablesFallBack) {
    Load();
    struct GateCase {
        uint32_t piece, orientation, group, variant;
    };
    // The variant is the piece, plus 3 for direction 224, plus 6 times the group. 0x102 and 0x1E0
    // end in the bytes 2 and 224, so they give 2 + 3 + 12 = 17. 0xFFFF ends in 255, which is no
    // piece, so it gives 0 + 3 + 12 = 15.
    const GateCase gates[] = {
        {0, 32, kGroup, 0 + 6 * kGroup},
        {2, 224, kGroup, 5 + 6 * kGroup},
        {0x102, 0x1E0, kGroup, 5 + 6 * kGroup},  // low bytes
        {3, 32, kGroup, 0 + 6 * kGroup},         // no fourth piece: piece 0
        {0xFFFF, 224, kGroup, 3 + 6 * kGroup},
        {1, 64, 7, 1 + 6 * kGroup},  // any other orientation is the first set
    };
    for (const GateCase& c : gates) {
        CWallGateTile gate;
        gate.SetVariant(c.piece, c.orientation, c.group);
        EXPECT_EQ(gate.GetVariant(), c.variant) << "piece " << c.piece << " orientation " << c.orientation;
        // The variant is an index into the table, so whatever values are asked for, the result has
        // to stay below its size.
        EXPECT_LT(gate.GetVariant(), CWallGateTile::kTableSize);
    }
    // A tower has one picture per group, so its variant is the group itself. Group 2 is the direct
    // hit here, the other three fall back to it.
    for (uint32_t group : {0u, 2u, 5u, 200u}) {
        CPortTowerTile tower;
        tower.SetRegion(group);
        EXPECT_EQ(tower.GetVariant(), kGroup) << "group " << group;
    }
}

TEST_F(WallTilesTest, FilesWithValuesOutsideTheTablesLoadIntoTheFallBackEntries) {
    WriteFile("tiles/wall.bmp", tiletest::Bmp8(34, 40, [](int32_t, int32_t) { return uint8_t(7); }));
    std::string list;
    Tile(list, 1, kCategoryWall, {0, 97, 9});  // group 9: group 2
    Tile(list, 2, kCategoryWall, {0, 13});     // no group: group 2, code 13: orientation 0
    // Piece 7 becomes piece 0, direction 224 adds 3 and group 250 becomes group 2, so the file
    // ends up in entry 0 + 3 + 12 = 15.
    Tile(list, 3, kCategoryWallGate, {0, 7, 224, 250});
    Tile(list, 4, kCategoryPortTower, {0, 99});
    // The tiles load their files directly here, without a view or a tile list, so the fall-backs
    // are those of LoadFile itself.
    CMauer wall, plainWall;
    CWallGateTile gate;
    CPortTowerTile tower;
    ASSERT_TRUE(wall.LoadFile("tiles/1.let"));
    ASSERT_TRUE(plainWall.LoadFile("tiles/2.let"));
    ASSERT_TRUE(gate.LoadFile("tiles/3.let"));
    ASSERT_TRUE(tower.LoadFile("tiles/4.let"));
    EXPECT_EQ(wall.GetVariant(), 7 + 10 * kGroup);
    EXPECT_EQ(plainWall.GetVariant(), 10 * kGroup);
    EXPECT_EQ(gate.GetVariant(), 3 + 6 * kGroup);
    EXPECT_EQ(tower.GetVariant(), kGroup);
    // Checks the table as well as the tile: the picture has to be stored under the corrected index
    // 27, or later walls would not find it.
    EXPECT_EQ(CMauer::Table()[7 + 10 * kGroup].m_tileId, 1);
}

TEST_F(WallTilesTest, FindTileMatchesWallCodesAndOnlyTheTwoGateDirections) {
    CLightningView& view = Load();
    // FindTile answers with a tile id, and 0 means that nothing matched.
    EXPECT_EQ(view.FindTile(kCategoryWall, 97, 1), kFirstWall + 7);
    // Group 4's wall carries code 0 too, so getting 200 and not 220 also shows that the right
    // group was searched.
    EXPECT_EQ(view.FindTile(kCategoryWall, 0, 1), kFirstWall);
    // Unlike SetVariant, which turns code 5 into orientation 0, the search does not replace an
    // unknown code.
    EXPECT_EQ(view.FindTile(kCategoryWall, 5, 1), 0);
    // A gate's key holds the direction in the upper 16 bits and the piece in the lower ones. The
    // shift binds tighter than the or, so no brackets are needed.
    EXPECT_EQ(view.FindTile(kCategoryWallGate, 32 << 16 | 1, 1), kFirstGate + 1);
    EXPECT_EQ(view.FindTile(kCategoryWallGate, 224 << 16 | 2, 1), kFirstGate + 5);
    // 33 lies right beside a valid direction and shows that the match is exact, not by range.
    // SetVariant would take each of these as the first set.
    for (uint32_t direction : {0u, 64u, 96u, 128u, 160u, 192u, 33u})
        EXPECT_EQ(view.FindTile(kCategoryWallGate, direction << 16, 1), 0) << "direction " << direction;
    EXPECT_EQ(view.FindTile(kCategoryWallGate, 32 << 16 | 3, 1), 0);
    EXPECT_EQ(view.FindTile(kCategoryPortTower, 0, 1), kTower);
}

TEST_F(WallTilesTest, AGateOfPieceFFFFBecomesThreePiecesTwoCellsApartAsThePreviewShowsThem) {
    CLightningView& view = Load();
    for (uint32_t direction : {32u, 224u}) {
        // Both gates stand in the same view, as the first is not removed before the second is
        // placed, so they start at different rows.
        const uint32_t startColumn = 8, startRow = direction == 32 ? 20 : 10;
        const LotCellPos lot = GridToLot(int32_t(startColumn), int32_t(startRow));
        // 0xFFFF in the piece half of the key asks for the whole gate; the position given is that
        // of piece 0.
        view.PlaceTile(lot.row, lot.column, kCategoryWallGate, direction << 16 | 0xFFFF, 0);
        // Only the first record is filled in, with the start cell and the direction.
        // FillWallGatePieces works out the positions of the other two and the tile ids of all
        // three.
        CLightningView::WallPieceRecord preview[3] = {
            {int32_t(startColumn), int32_t(startRow), uint16_t(direction)}};
        view.FillWallGatePieces(preview);
        uint32_t column = startColumn, row = startRow;
        for (uint32_t piece = 0; piece < 3; ++piece) {
            const CWallGateTile* gate = PieceAt<CWallGateTile>(column, row);
            ASSERT_NE(gate, nullptr) << "direction " << direction << " piece " << piece;
            EXPECT_EQ(gate->GetPiece(), piece);
            EXPECT_EQ(gate->GetDirection(), direction);
            EXPECT_EQ(preview[piece].x, int32_t(column));
            EXPECT_EQ(preview[piece].y, int32_t(row));
            // Direction 224 uses the second set of three tiles, so its piece 2 is 300 + 2 + 3 =
            // 305.
            EXPECT_EQ(preview[piece].tileId, kFirstGate + piece + (direction == 224 ? 3 : 0));
            EXPECT_EQ(gate->GetTileId(), preview[piece].tileId);
            // Nothing lies between two pieces.
            view.StepCell(&column, &row, uint8_t(direction));
            // Two steps are taken for each piece, so the pieces stand 0, 2 and 4 steps from the
            // start. The cell after the last piece is not between two pieces and is left
            // unchecked.
            if (piece < 2) {
                EXPECT_EQ(PieceAt<CWallGateTile>(column, row), nullptr);
            }
            view.StepCell(&column, &row, uint8_t(direction));
        }
    }
}

TEST_F(WallTilesTest, TheOuterPiecesAreBuiltInTheFirstHalfAndTheMiddleInTheSecond) {
    CLightningView& view = Load();
    const LotCellPos lot = GridToLot(8, 20);
    view.PlaceTile(lot.row, lot.column, kCategoryWallGate, 32 << 16 | 0xFFFF, 0);
    CLightningView::WallPieceRecord cells[3] = {{8, 20, 32}};
    view.FillWallGatePieces(cells);
    // Looks the piece up again on each call, at the cells FillWallGatePieces worked out, so this
    // test depends on preview and placement agreeing.
    auto piece = [&](int i) { return PieceAt<CWallGateTile>(uint32_t(cells[i].x), uint32_t(cells[i].y)); };
    ASSERT_TRUE(piece(0) && piece(1) && piece(2));
    struct Case {
        int done, total;
        uint16_t outerDone, middleDone, half;
    };
    // Half of the total is the share of each piece. At 30 of 40 the outer pieces are full with 20
    // and the middle one has the remaining 10; at 10 of 40 the middle one has not begun.
    const Case cases[] = {
        {30, 40, 20, 10, 20},
        {10, 40, 10, 0, 20},
        {40, 40, 20, 20, 20},
        // A half below 1 leaves nothing to build: every piece stands finished.
        {0, 1, 0, 0, 0},
        {1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Progress is set at the first piece's position only, and has to reach all three from
        // there.
        view.SetTileOverlay(lot.row, lot.column, c.done, c.total, 0);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE("progress " + std::to_string(c.done) + " of " + std::to_string(c.total) +
                         ", piece " + std::to_string(i));
            // What the piece is given; an unfinished overlay keeps it less a tenth of its total.
            const uint16_t given = i == 1 ? c.middleDone : c.outerDone;
            // With a half of 20 the deduction is 2, so a given 10 is kept as 8. A given 0 would
            // become -2 and stops at 0, while a full 20 is kept unchanged.
            EXPECT_EQ(piece(i)->m_done, given < c.half ? std::max(0, given - c.half / 10) : given);
            EXPECT_EQ(piece(i)->m_total, c.half);
        }
    }
    // These checks see the last case, where the half is 0. A total of 0 has to count as finished
    // and show the picture's full height of 40.
    EXPECT_EQ(piece(0)->GetOverlayState(), 0);
    EXPECT_EQ(piece(1)->GetOverlayState(), 0);
    EXPECT_EQ(piece(0)->GetBuiltHeight(), 40u);
    // Progress set on a later piece stays with it.
    view.SetTileOverlay(cells[1].x, cells[1].y, 30, 40, 0);
    EXPECT_EQ(piece(1)->m_total, 20);
    // The 0 is left over from the last case, so it shows that the first piece was not touched by
    // this call.
    EXPECT_EQ(piece(0)->m_total, 0);
}

class TowerMarkerTest : public WallTilesTest {
protected:
    CPortTowerTile& PlaceTower(CLightningView& view) {
        // The attack offsets turn the grid cell into a lot position on attack maps. The lookup
        // below uses the plain grid cell 5, 12.
        const LotCellPos lot = GridToLot(5, 12, view.m_attackColumn, view.m_attackRow);
        view.PlaceTile(lot.row, lot.column, kCategoryPortTower, 0, 0);
        CPortTowerTile* tower = PieceAt<CPortTowerTile>(5, 12);
        // ASSERT_NE can only be used in functions that return void, hence EXPECT_NE here.
        EXPECT_NE(tower, nullptr);
        return *tower;
    }
};

TEST_F(TowerMarkerTest, TowersPlacedOnAttackMapsJoinTheListAndLeaveItWhenTheyGo) {
    CLightningView& town = Load();
    PlaceTower(town);
    // On a town map the tower is placed but not entered in the list.
    EXPECT_EQ(CPortTowerTile::GetTowerListHead(), nullptr);
    m_view.reset();
    CLightningView& attack = Load(kFirstNonTownMap);
    ASSERT_GE(attack.GetMapId(), kFirstNonTownMap);
    CPortTowerTile& first = PlaceTower(attack);
    const LotCellPos other = GridToLot(9, 12, attack.m_attackColumn, attack.m_attackRow);
    attack.PlaceTile(other.row, other.column, kCategoryPortTower, 0, 0);
    // The head is still the first tower after the second was placed, so new towers join at the end
    // of the list.
    ASSERT_EQ(CPortTowerTile::GetTowerListHead(), &first);
    CPortTowerTile* second = first.GetNextTower();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, PieceAt<CPortTowerTile>(9, 12));
    // The towers go together with the view and have to unlink themselves. The reference and the
    // pointer taken above are no longer usable after this line.
    m_view.reset();
    EXPECT_EQ(CPortTowerTile::GetTowerListHead(), nullptr);
}

TEST_F(TowerMarkerTest, ARightClickOnAFinishedTowerStartsTheMarkerAboveIt) {
    // A marker frame of 10 x 8.
    std::vector<uint8_t> bytes;
    LetFrameSet set;
    set.frames = {{0, 0, 10, 8}};
    AppendLetFrameSet(bytes, set);
    LetCursor cursor(bytes.data(), bytes.size());
    CSpriteFrameSet marker;
    marker.Load(cursor, nullptr, -1);
    g_ShipMarkerSprite = &marker;

    CLightningView& view = Load(kFirstNonTownMap);
    CPortTowerTile& tower = PlaceTower(view);
    int32_t x = 0, y = 0;
    // CellToScreen counts from the view's origin, whereas OnBuildingClick takes the grid cell as
    // it is.
    view.CellToScreen(5 - view.m_originColumn, 12 - view.m_originRow, &x, &y);
    view.OnBuildingClick(5, 12, kObjectLayer, -3);
    EXPECT_EQ(tower.GetMarkerState(), CPortTowerTile::kMarkerRising);
    EXPECT_EQ(tower.GetMarkerAlpha(), 255);
    // The clock stands at 1000, and the first step is due 20 milliseconds later.
    EXPECT_EQ(tower.GetMarkerTime(), 1020u);
    // Half the frame's width left, the frame's and the tower strip's height up.
    EXPECT_EQ(tower.GetMarkerX(), x + view.m_tileSize[0] - 5);
    EXPECT_EQ(tower.GetMarkerY(), y - 8 - 40);
}

TEST_F(TowerMarkerTest, NoMarkerOnAnUnfinishedOrBurningTower) {
    CLightningView& view = Load(kFirstNonTownMap);
    CPortTowerTile& tower = PlaceTower(view);
    tower.SetOverlay(10, 40, 0, 0, false);
    tower.ShowTargetMarker(100, 100);
    EXPECT_EQ(tower.GetMarkerState(), CPortTowerTile::kMarkerOff);
    tower.SetOverlay(40, 40, 0, 0, true);
    // Makes sure the last SetOverlay really took effect. The tower is complete at 40 of 40, so
    // only the flag can keep the marker off.
    ASSERT_NE(tower.GetOverlayState(), 0);
    tower.ShowTargetMarker(100, 100);
    EXPECT_EQ(tower.GetMarkerState(), CPortTowerTile::kMarkerOff);
}

TEST_F(TowerMarkerTest, TheMarkerPulsesUpAndDownEveryTwentyMillisecondsThenGoesOff) {
    CLightningView& view = Load(kFirstNonTownMap);
    CPortTowerTile& tower = PlaceTower(view);
    tower.ShowTargetMarker(100, 100);
    // Not before its time.
    FrameClock::Set(1019);
    CPortTowerTile::StepMarkers();
    EXPECT_EQ(tower.GetMarkerAlpha(), 255);
    // Each step changes the alpha by 30. The first one takes 255 to 285, which wraps in a byte to
    // 29. At 179 the direction turns, and reaching 29 again switches the marker off.
    const uint8_t expected[] = {29, 59, 89, 119, 149, 179, 149, 119, 89, 59, 29};
    uint32_t now = 1020;
    for (size_t i = 0; i < std::size(expected); ++i, now += 20) {
        FrameClock::Set(now);
        CPortTowerTile::StepMarkers();
        // The first call has already moved the due time on by 20, so this one must change nothing.
        CPortTowerTile::StepMarkers();  // once per step time only
        EXPECT_EQ(tower.GetMarkerAlpha(), expected[i]) << "step " << i;
        EXPECT_EQ(tower.GetMarkerState(), i < 5    ? CPortTowerTile::kMarkerRising
                                          : i < 10 ? CPortTowerTile::kMarkerFalling
                                                   : CPortTowerTile::kMarkerOff)
            << "step " << i;
    }
    // Long after the last step, the alpha must still be 29: a marker that is off is not stepped
    // again.
    FrameClock::Set(now + 100);
    CPortTowerTile::StepMarkers();
    EXPECT_EQ(tower.GetMarkerAlpha(), 29);
}

}  // namespace
