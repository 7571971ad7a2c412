// The siege in the town view on a small fixture town: the occupancy grid by phase, tower fire,
// casualty marks, the spiral placement's end and a siege without a field.
#include <gtest/gtest.h>

#include <vector>

#include "battle/TownSiege.h"
#include "common/FrameClock.h"
#include "common/IsoGeometry.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "session/SimulationState.h"
#include "townview/FakeTownView.h"
#include "townview/TownSiegeView.h"
#include "townview/TownSiegeViews.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr int kTown = 3;
constexpr int kWidth = 16;
constexpr int kHeight = 40;
// The attacked gate lot ('%', type 37) and the cells the siege derives from it.
constexpr int kGateLotX = 8;
constexpr int kGateLotY = 12;

// The view side installed as the seam's siege view for one test.
struct InstalledSiegeSeam {
    CTownSiegeViews seam;
    ITownSiegeView* previous = Views().townSiege;
    InstalledSiegeSeam() { Views().townSiege = &seam; }
    ~InstalledSiegeSeam() { Views().townSiege = previous; }
};

class TownSiegeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSimulation();
        FrameClock::Set(100000);
        SetGrid(kWidth, kHeight);
        CTown& town = g_Towns[kTown];
        ASSERT_TRUE(town.m_lotMap.Resize(kWidth, kHeight));
        // Inside the wall: the rows above the gate.
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y)
                town.m_lotMap.Cell(x, y) = y <= 8 ? 0x80 : 0;
        m_gateLot = Lot(kGateLotX, kGateLotY, 37);
        siege.m_gateLots[0] = m_gateLot;
        siege.m_gateIndex = 0;
        siege.m_gateCell = {kGateLotX, kGateLotY - 3};
        siege.m_gateInnerCell = {kGateLotX, kGateLotY - 4};
        // The wall defenders' queue ends, as a started siege works them out for a type-37 gate.
        siege.m_gateFronts[0] = {kGateLotX + 2, kGateLotY - 4};
        siege.m_gateFronts[1] = {kGateLotX, kGateLotY - 1};
        siege.m_marchLength = 3000;
        siege.m_setOffTime = 2000;
        siege.m_withdrawalHalf = 2400;
        siege.m_occupationLength = 2560;
        siege.m_currentTarget = CTownSiege::kNoTarget;
        siege.m_campCount = 1;
    }
    void TearDown() override {
        view.Reset();
        CSiegeDistanceField::SetAllocationLimitForTests(0);
        CTownSiegeView::SetGridLimitForTests(0);
        ResetSimulation();
    }

    void SetGrid(int width, int height) {
        views.townView.gridWidth = width;
        views.townView.gridHeight = height;
        views.townView.ground.assign(static_cast<size_t>(width) * height, 16);
        views.townView.objects.assign(static_cast<size_t>(width) * height, 0);
        views.townView.shownMapId = kTown;
        views.townView.shown = true;
    }

    uint16_t Lot(int x, int y, uint8_t type) {
        CTown& town = g_Towns[kTown];
        const uint16_t index = town.AllocateLot();
        TownLot* lot = town.GetLot(index);
        EXPECT_NE(lot, nullptr);
        lot->row = static_cast<uint8_t>(x);
        lot->column = static_cast<uint8_t>(y);
        lot->type = type;
        lot->remaining = 0;
        return index;
    }

    static void Units(uint32_t (&words)[CTownSiege::kKinds], std::initializer_list<uint16_t> units) {
        int k = 0;
        for (uint16_t u : units)
            words[k++] = (static_cast<uint32_t>(u) << 16) | 0xFFFF;
    }

    // The battle at the gate: no countdown runs and attacker swordsmen are left.
    void Battle() {
        Units(siege.m_attackerUnits, {5, 0, 0, 0, 0});
        Units(siege.m_defenderUnits, {0, 0, 0, 0, 0});
    }

    int32_t MapX(int x, int y) const {
        int32_t mx = 0, my = 0;
        iso::CellToMap(views.townView.CellGrid(), x, y, mx, my);
        return mx;
    }
    int32_t MapY(int x, int y) const {
        int32_t mx = 0, my = 0;
        iso::CellToMap(views.townView.CellGrid(), x, y, mx, my);
        return my;
    }

    FakeViews views;
    CTownSiege& siege = g_TownSieges[kTown];
    CTownSiegeView& view = g_TownSiegeViews[kTown];
    uint16_t m_gateLot = 0;
};

}  // namespace

TEST_F(TownSiegeViewTest, OccupancyCallsWorkOnlyWhileTheSiegeIsActive) {
    Battle();
    view.EnterView();
    ASSERT_TRUE(view.HasOccupancyGrid());
    struct Case {
        const char* phase;
        uint16_t withdrawal;
        bool active;
    };
    const Case cases[] = {
        {"battle", 0, true},
        {"withdrawal, first half", 2401, true},
        {"withdrawal, second half", 2400, false},
        {"withdrawal, last tick", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phase);
        view.ClearCellBits(3, 20, 0xFF);  // a clean cell, set while the siege is active
        view.SetCellBits(3, 20, 0x02);
        siege.m_withdrawalCountdown = c.withdrawal;
        view.SetCellBits(3, 20, 0x04);
        EXPECT_EQ(view.TestCell(3, 20, 1), c.active);
        view.ClearCellBits(3, 20, 0x02);
        siege.m_withdrawalCountdown = 0;
        EXPECT_EQ(view.TestCell(3, 20, 4), c.active);
        EXPECT_TRUE(view.TestCell(3, 20, 2));
    }
    // Outside the grid and at negative cells nothing is held.
    view.SetCellBits(kWidth, 0, 1);
    EXPECT_FALSE(view.TestCell(kWidth, 0, 1));
    EXPECT_FALSE(view.TestCell(-1, 0, 0));
}

TEST_F(TownSiegeViewTest, ATowerWithNothingInReachLooksAgainHalfASecondAfterItWasDue) {
    Battle();
    const uint16_t towerLot = Lot(4, 14, 35);
    siege.m_towerList = {SiegeTower{0, 100000, towerLot}};
    view.EnterView();
    for (uint32_t figure : view.AttackerList(0))
        view.RemoveCreature(figure, 0);
    ASSERT_EQ(view.TowerShotTime(0), 100000u);

    FrameClock::Set(100300);
    view.TowersFire();
    EXPECT_EQ(view.TowerShotTime(0), 100500u);
    FrameClock::Set(100400);
    view.TowersFire();
    EXPECT_EQ(view.TowerShotTime(0), 100500u);  // not due yet
    FrameClock::Set(101700);
    view.TowersFire();
    EXPECT_EQ(view.TowerShotTime(0), 101000u);  // one step per call, from the due time

    // A catapult in reach: the tower fires and reloads for five seconds from now.
    Units(siege.m_attackerUnits, {5, 0, 0, 0, 1});
    view.SpawnFigures(false);
    ASSERT_EQ(view.AttackerFigures(CTownSiegeView::kCatapult), 1);
    const size_t before = views.townView.figures.size();
    view.TowersFire();
    EXPECT_EQ(view.TowerShotTime(0), 101700u + 5000u);
    EXPECT_EQ(views.townView.FiguresOfKind(23).size(), 1u);
    EXPECT_EQ(views.townView.figures.size(), before + 2);  // muzzle flash and shot
}

TEST_F(TownSiegeViewTest, TowerShotsTakeTheirDirectionFromTheTable) {
    Battle();
    const uint16_t towerLot = Lot(4, 20, 35);
    siege.m_towerList = {SiegeTower{0, 0, towerLot}};
    view.EnterView();
    const int32_t tx = MapX(4, 20);
    const int32_t ty = MapY(4, 20);
    struct Case {
        int32_t h, v;  // target offset from the tower, v measured 11 above its cell
        int32_t baseX, baseY, dx, dy;
    };
    const Case cases[] = {
        {10, -50, 26, -28, 7, -15},     // steep up-right: 0x10
        {-10, -50, -26, -28, -7, -15},  // steep up-left: 0xF0
        {100, 10, 26, 6, 16, 6},        // flat down-right: 0x50
        {-40, 30, -26, 6, -12, 12},     // diagonal down-left: 0xA0
        {0, 40, -26, 6, -7, 15},        // straight below counts as left: 0x90
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
        const uint32_t first = views.townView.nextHandle;
        view.FireTowerShot(0, tx + c.h, ty - 11 + c.v);
        const FakeFigure& flash = views.townView.figures.at(first);
        EXPECT_EQ(flash.kind, 18);
        EXPECT_EQ(flash.parameter, 0x300025u);
        EXPECT_EQ(flash.x >> 16, tx + c.baseX + c.dx);
        EXPECT_EQ(flash.y >> 16, ty + c.baseY + c.dy);
        const FakeFigure& shot = views.townView.figures.at(first + 1);
        EXPECT_EQ(shot.kind, 23);
        EXPECT_EQ(shot.flags, 3u);
        EXPECT_EQ(shot.x >> 16, tx + c.baseX);
        EXPECT_EQ(shot.parameter & 0xFFFF, 0x3008u);
    }
}

TEST_F(TownSiegeViewTest, CasualtiesAreMarkedOnlyWhileAKindShowsMoreFiguresThanUnitsAndMarks) {
    Battle();
    Units(siege.m_attackerUnits, {3, 0, 0, 0, 0});
    view.EnterView();
    ASSERT_EQ(view.AttackerFigures(0), 3);
    const SiegeFigureFields* first = views.townView.SiegeFigure(view.AttackerList(0)[0]);
    ASSERT_NE(first, nullptr);
    // The controller lost two units: two of the three figures may fall, not the third.
    Units(siege.m_attackerUnits, {1, 0, 0, 0, 0});
    std::vector<uint16_t> marks;
    for (int i = 0; i < 3; ++i) {
        for (uint32_t figure : view.AttackerList(0)) {
            const SiegeFigureFields* f = views.townView.SiegeFigure(figure);
            view.ClaimTargetNear(f->x, f->y);
        }
        marks.push_back(view.AttackerMarks(0));
    }
    EXPECT_EQ(marks, (std::vector<uint16_t>{2, 2, 2}));
    // A marked figure that dies leaves the list and takes its mark along.
    for (uint32_t figure : std::vector<uint32_t>(view.AttackerList(0)))
        if (views.townView.SiegeFigure(figure)->mark) {
            view.RemoveCreature(figure, 0);
            break;
        }
    EXPECT_EQ(view.AttackerFigures(0), 2);
    EXPECT_EQ(view.AttackerMarks(0), 1);
    // A point far from every figure marks nothing.
    Units(siege.m_attackerUnits, {0, 0, 0, 0, 0});
    view.ClaimTargetNear(-1000, -1000);
    EXPECT_EQ(view.AttackerMarks(0), 1);
}

TEST_F(TownSiegeViewTest, TheSpiralEndsOnAGridTooSmallForTheArmy) {
    SetGrid(4, 6);
    ASSERT_TRUE(g_Towns[kTown].m_lotMap.Resize(4, 6));
    // The occupation: the army may stand anywhere inside the wall, here the whole grid.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 6; ++y)
            g_Towns[kTown].m_lotMap.Cell(x, y) = 0x80;
    siege.m_gateLots[0] = 0xFFFF;
    siege.m_gateCell = {2, 3};
    siege.m_gateInnerCell = {2, 2};
    Units(siege.m_attackerUnits, {30, 15, 12, 10, 0});
    siege.m_occupationCountdown = 2000;
    view.EnterView();
    int figures = 0;
    for (int kind = 0; kind < 4; ++kind)
        figures += view.AttackerFigures(kind);
    // Each cell of the grid is tried once at most, and the walk ends with the lists unfilled.
    EXPECT_GT(figures, 0);
    EXPECT_LE(figures, 4 * 6);
    EXPECT_LT(view.AttackerFigures(0), 30);
    // From a cell far outside the grid as well.
    view.PlaceAttackers(-50, 200);
    view.PlaceAttackers(1000, -1000);
}

TEST_F(TownSiegeViewTest, ASiegeWithoutFieldOrGridPlacesNothingAndAnswersNoDistance) {
    Battle();
    CSiegeDistanceField::SetAllocationLimitForTests(10);
    CTownSiegeView::SetGridLimitForTests(10);
    view.EnterView();
    EXPECT_FALSE(view.IsShown());
    EXPECT_FALSE(view.HasOccupancyGrid());
    EXPECT_EQ(view.GetPathDistance(8, 20), -1);
    EXPECT_FALSE(view.CanPlaceFigure(8, 20, true, false));
    EXPECT_FALSE(view.TestCell(8, 20, 0));
    EXPECT_EQ(view.AttackerFigures(0), 0);
}

TEST_F(TownSiegeViewTest, LeavingTheTownTakesEveryFigureOutAndDropsFieldAndGrid) {
    Battle();
    Units(siege.m_defenderUnits, {0, 1, 0, 0, 0});
    views.townView.spawnCells[{kTown, kSpawnClassCampSites}] = {30u * kWidth + 8};
    view.EnterView();
    ASSERT_TRUE(view.FiguresPresent());
    ASSERT_TRUE(view.IsShown());
    EXPECT_EQ(views.townView.pendingWalkersActivated, 1);
    EXPECT_EQ(views.townView.FiguresOfKind(22).size(), 1u);  // the ram
    EXPECT_EQ(views.townView.FiguresOfKind(18).size(), 1u);  // the camp's marker
    EXPECT_EQ(views.townView.FiguresOfKind(25).size(), 1u);  // the attacked gate, still shut
    EXPECT_GT(view.AttackerFigures(0), 0);
    EXPECT_EQ(view.DefenderFigures(1), 1);  // at gate front B: with no wall nobody walks
    view.RemoveFigures();
    EXPECT_TRUE(views.townView.figures.empty());
    EXPECT_EQ(views.townView.walkersRemoved, 1);
    EXPECT_FALSE(view.IsShown());
    EXPECT_FALSE(view.FiguresPresent());
    EXPECT_FALSE(view.HasOccupancyGrid());
    EXPECT_EQ(view.GetPathDistance(8, 20), -1);
    for (int kind = 0; kind < 4; ++kind) {
        EXPECT_EQ(view.AttackerFigures(kind), 0);
        EXPECT_EQ(view.DefenderFigures(kind), 0);
    }
    EXPECT_EQ(view.RamFigure(), 0u);
    // A second call finds nothing present and changes nothing.
    views.townView.removed.clear();
    view.RemoveFigures();
    EXPECT_TRUE(views.townView.removed.empty());
}

TEST_F(TownSiegeViewTest, CampMarkersBlockTheirCellsAndFadeOutWhenHidden) {
    Battle();
    const uint32_t site = 30u * kWidth + 8;  // cell (8, 30)
    views.townView.spawnCells[{kTown, kSpawnClassCampSites}] = {site};
    view.EnterView();
    ASSERT_EQ(view.CampCount(), 1);
    const uint32_t marker = view.Marker(0);
    ASSERT_NE(marker, 0u);
    EXPECT_EQ(views.townView.figures.at(marker).parameter, 384u + 1 * 256);
    EXPECT_EQ(views.townView.SiegeFigure(marker)->state, 1);
    EXPECT_EQ(views.townView.SiegeFigure(marker)->fade, 256);
    // The marker's cell and the three cells up-left, up and up-right of it are blocked.
    int x = 8;
    int y = 30;
    EXPECT_EQ(view.GetPathDistance(x, y), 0x7FFF);
    for (uint8_t direction : {uint8_t{0xE0}, uint8_t{0x20}, uint8_t{0x60}}) {
        StepSiegeCell(x, y, direction, kWidth, kHeight);
        EXPECT_EQ(view.GetPathDistance(x, y), 0x7FFF) << x << "," << y;
    }
    view.ShowCampMarkers(false);
    EXPECT_EQ(view.Marker(0), 0u);
    EXPECT_EQ(views.townView.SiegeFigure(marker)->fade, -256);
    EXPECT_TRUE(views.townView.HasFigure(marker));  // it fades out by itself
}

TEST_F(TownSiegeViewTest, WallDefendersFillTheMissingUnitsAlongTheWallOnBothSides) {
    Battle();
    // A wall running up-right from gate front A and down-left from gate front B.
    auto wall = [&](int x, int y, uint8_t direction) {
        for (int i = 0; i < 12; ++i) {
            StepSiegeCell(x, y, direction, kWidth, kHeight);
            if (direction == 0x20)
                StepSiegeCell(x, y, direction, kWidth, kHeight);
            if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
                views.townView.objects[static_cast<size_t>(y) * kWidth + x] = 46;
        }
    };
    wall(kGateLotX + 2, kGateLotY - 4, 0x20);
    wall(kGateLotX, kGateLotY - 1, 0xA0);
    Units(siege.m_defenderUnits, {0, 2, 1, 1, 0});
    const uint32_t before = g_UiRandom.State();
    view.EnterView();
    EXPECT_NE(g_UiRandom.State(), before);
    EXPECT_EQ(view.DefenderFigures(1), 2);
    EXPECT_EQ(view.DefenderFigures(2), 1);
    EXPECT_EQ(view.DefenderFigures(3), 1);
    EXPECT_EQ(view.GateQueueSize(0), 2);
    EXPECT_EQ(view.GateQueueSize(1), 2);
    for (int kind = 1; kind < 4; ++kind)
        for (uint32_t figure : view.DefenderList(kind)) {
            const FakeFigure& f = views.townView.figures.at(figure);
            EXPECT_EQ(f.parameter, 0x10080u + kTown);
            EXPECT_EQ(f.kind, 8 + kind);
            const SiegeFigureFields* fields = views.townView.SiegeFigure(figure);
            EXPECT_EQ(views.townView.objects[static_cast<size_t>(fields->cellY) * kWidth + fields->cellX],
                      46);
        }
    // Nothing is missing any more: a second placement adds nobody.
    view.PlaceWallDefenders();
    EXPECT_EQ(view.DefenderFigures(1) + view.DefenderFigures(2) + view.DefenderFigures(3), 4);
}

TEST_F(TownSiegeViewTest, WallDefendersJoinTheNearerGateQueueByTheirStepsAlongTheWall) {
    Battle();
    // A wall from gate front A up-right, every cell a wall tile, the front's own cell too.
    std::vector<std::pair<int, int>> wall;
    int x = kGateLotX + 2;
    int y = kGateLotY - 4;
    for (int k = 0; k < 9; ++k) {
        wall.push_back({x, y});
        views.townView.objects[static_cast<size_t>(y) * kWidth + x] = 46;
        StepSiegeCell(x, y, 0x20, kWidth, kHeight);
    }
    view.EnterView();
    ASSERT_EQ(view.GateFront(0), (CTownSiegeView::Cell{wall[0].first, wall[0].second}));
    auto soldier = [&](int k) {
        const uint32_t figure = views.townView.AddCreature(0, 0, 9, 0x10080u + kTown, 0x20, 0);
        view.JoinGateQueue(figure, wall[k].first, wall[k].second, false);
        return figure;
    };
    const uint32_t at5 = soldier(5);
    const uint32_t at3 = soldier(3);
    const uint32_t at1 = soldier(1);
    // Sorted by steps to the front (1, 3, 5), then numbered from 3 on.
    std::vector<uint32_t> chain;
    std::vector<int> orders;
    for (uint32_t f = view.GateQueueHead(0); f != 0; f = views.townView.SiegeFigure(f)->follower) {
        chain.push_back(f);
        orders.push_back(views.townView.SiegeFigure(f)->order);
    }
    EXPECT_EQ(chain, (std::vector<uint32_t>{at1, at3, at5}));
    EXPECT_EQ(orders, (std::vector<int>{3, 4, 5}));
    // Each faces away from the front (its first step led down-left) and holds its cell.
    for (uint32_t f : chain)
        EXPECT_EQ(views.townView.SiegeFigure(f)->heading, 0x20);
    EXPECT_TRUE(view.TestCell(wall[3].first, wall[3].second, 1));

    // Rebuilding keeps the chain up to a member the view lost without telling the siege: the
    // links behind it went with it.
    views.townView.RemoveFigure(at3);
    view.RebuildGateQueues();
    chain.clear();
    for (uint32_t f = view.GateQueueHead(0); f != 0; f = views.townView.SiegeFigure(f)->follower)
        chain.push_back(f);
    EXPECT_EQ(chain, (std::vector<uint32_t>{at1}));
}

TEST_F(TownSiegeViewTest, TheRamRunsInTheWithdrawalsFirstHalfOnlyForTheSpanAfterThePlunder) {
    // First half of the withdrawal, 100 ticks past its half; the plunder was on day 10.
    Units(siege.m_attackerUnits, {5, 0, 0, 0, 0});
    siege.m_withdrawalCountdown = 2500;
    siege.m_lastPlunderDay = 10;
    struct Case {
        uint32_t tick;
        int32_t ramTime;
    };
    const int32_t ms = static_cast<int32_t>(CurrentSession().m_msPerTickNormal);
    for (const Case& c : {Case{10 * 256 + 7039, 100 * ms}, Case{10 * 256 + 7040, 0}}) {
        SCOPED_TRACE(c.tick);
        g_World.m_tick = c.tick;
        view.EnterView();
        EXPECT_EQ(view.RamTime(), c.ramTime);
        EXPECT_EQ(views.townView.SiegeFigure(view.RamFigure())->ramTime, c.ramTime);
        view.RemoveFigures();
    }
}

TEST_F(TownSiegeViewTest, TheSeamHandsEachCallToItsTownsSiege) {
    Battle();
    InstalledSiegeSeam seam;
    EXPECT_TRUE(Views().townSiege->ShowsTown(kTown));
    EXPECT_FALSE(Views().townSiege->ShowsTown(kTown + 1));
    Views().townSiege->EnterView(kTown);
    EXPECT_TRUE(Views().townSiege->IsShown(kTown));
    EXPECT_EQ(view.FieldSource(), (CTownSiegeView::Cell{kGateLotX, kGateLotY - 3}));
    Views().townSiege->BuildDistanceField(kTown, SiegeFieldGoal::Muster);
    EXPECT_EQ(view.FieldSource(), view.MusterCell());
    // Towns outside the table are ignored.
    for (int town : {-1, 20, 255}) {
        Views().townSiege->EnterView(town);
        Views().townSiege->BuildDistanceField(town, SiegeFieldGoal::Gate);
        EXPECT_FALSE(Views().townSiege->IsShown(town));
        EXPECT_FALSE(Views().townSiege->AttackersWithdrawn(town));
    }
    Views().townSiege->RemoveFigures(kTown);
    EXPECT_FALSE(Views().townSiege->IsShown(kTown));
}

TEST_F(TownSiegeViewTest, AttackersLeaveByTheMusterCellOneASecondWhileItIsFree) {
    // The second half of the occupation: the army walks out of the town.
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y)
            g_Towns[kTown].m_lotMap.Cell(x, y) = 0x80;
    Units(siege.m_attackerUnits, {1, 1, 0, 0, 0});
    siege.m_occupationCountdown = 600;
    view.EnterView();
    for (int kind = 0; kind < 2; ++kind)
        for (uint32_t figure : std::vector<uint32_t>(view.AttackerList(kind)))
            view.RemoveCreature(figure, kind);
    const CTownSiegeView::Cell muster = view.MusterCell();
    ASSERT_EQ(muster, (CTownSiegeView::Cell{kGateLotX, kGateLotY - 4}));

    struct Step {
        uint32_t now;
        bool occupied;
        int swordsmen, archers;
    };
    const Step steps[] = {
        {100000, false, 1, 0},  // a swordsman first
        {100999, false, 1, 0},  // not a second yet
        {101000, true, 1, 0},   // the cell is taken
        {101500, false, 1, 1},  // then an archer
        {103000, false, 1, 1},  // every unit shows
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        FrameClock::Set(s.now);
        if (s.occupied)
            view.SetCellBits(muster.x, muster.y, 2);
        view.SpawnAtMuster();
        view.ClearCellBits(muster.x, muster.y, 2);
        EXPECT_EQ(view.AttackerFigures(0), s.swordsmen);
        EXPECT_EQ(view.AttackerFigures(1), s.archers);
    }
    const uint32_t swordsman = view.AttackerList(0)[0];
    EXPECT_EQ(views.townView.figures.at(swordsman).parameter, 0x20000u + kTown);
    // A spawn time far ahead (the clock went back) is pulled to a second from now.
    view.RemoveCreature(swordsman, 0);
    FrameClock::Set(50000);
    view.SpawnAtMuster();
    EXPECT_EQ(view.NextSpawnTime(), 51000u);
}

TEST_F(TownSiegeViewTest, TheViewMirrorsTheControllersSiegeTickByTick) {
    InstalledSiegeSeam seam;
    views.townView.spawnCells[{kTown, kSpawnClassCampSites}] = {30u * kWidth + 8};
    // The march, 10 ticks before the army sets off straight for the gate.
    Units(siege.m_attackerUnits, {4, 2, 1, 0, 1});
    siege.m_marchCountdown = siege.m_setOffTime + 10;
    auto consistent = [&] {
        for (int kind = 0; kind < CTownSiegeView::kAttackerKinds; ++kind)
            EXPECT_LE(view.AttackerFigures(kind), siege.AttackerUnits(kind) + view.AttackerMarks(kind))
                << kind;
        for (int kind = 0; kind < CTownSiegeView::kDefenderKinds; ++kind)
            EXPECT_LE(view.DefenderFigures(kind), siege.DefenderUnits(kind) + view.DefenderMarks(kind))
                << kind;
    };

    siege.Tick();
    ASSERT_TRUE(view.IsShown());
    EXPECT_EQ(view.FieldSource(), view.CampCentre());
    EXPECT_EQ(view.AttackerFigures(0), 4);
    EXPECT_EQ(view.AttackerFigures(1), 2);
    EXPECT_EQ(view.AttackerFigures(2), 1);
    consistent();
    for (int i = 0; i < 12; ++i) {
        siege.Tick();
        consistent();
    }
    // At the set-off time the controller turned the field toward the gate; a catapult joined.
    EXPECT_EQ(view.FieldSource(), (CTownSiegeView::Cell{kGateLotX, kGateLotY - 3}));
    EXPECT_EQ(view.AttackerFigures(CTownSiegeView::kCatapult), 1);

    // The player looks at another town (whose map took the figures along): the siege forgets them.
    views.townView.shownMapId = kTown + 1;
    siege.Tick();
    EXPECT_FALSE(view.IsShown());
    EXPECT_FALSE(view.FiguresPresent());
    EXPECT_EQ(view.AttackerFigures(0), 0);
    EXPECT_EQ(view.RamFigure(), 0u);
    EXPECT_EQ(view.Marker(0), 0u);
    // Back to the town: the siege is placed anew.
    views.townView.shownMapId = kTown;
    siege.Tick();
    EXPECT_TRUE(view.IsShown());
    EXPECT_EQ(view.AttackerFigures(0), 4);
    consistent();
}

TEST_F(TownSiegeViewTest, CampPostsAndMusterComeFromTheTownsPathData) {
    Battle();
    siege.m_campCount = 3;
    auto point = [&](int x, int y) { return MapPoint{MapX(x, y), MapY(x, y)}; };
    auto cell = [&](int x, int y) { return static_cast<uint32_t>(y * kWidth + x); };
    // Approach path 1 ends two rows before the gate cell (8, 9): the camp is at its first point.
    views.townView.nodePaths[{kTown, kNodeClassApproach}] = {
        {point(14, 38), point(13, 34)},
        {point(8, 30), point(8, 20), point(8, 11)},
        {point(2, 22), point(3, 20)},
    };
    views.townView.nodePaths[{kTown, kNodeClassSide}] = {{}, {}, {point(3, 30), point(4, 24)}};
    views.townView.spawnCells[{kTown, kSpawnClassCampSites}] = {cell(2, 20), cell(8, 28), cell(9, 29),
                                                                cell(12, 36)};
    // One road cell two steps up-right of post A(0); an obstacle on the entry path's way out.
    views.townView.ground[cell(3, 20)] = 24;
    views.townView.objects[cell(7, 2)] = 30;
    views.townView.nodePaths[{kTown, kNodeClassEntryOrShore}] = {{point(8, 4), point(7, 2)}};
    view.EnterView();

    using Cell = CTownSiegeView::Cell;
    EXPECT_EQ(view.CampCell(), (Cell{8, 30}));
    EXPECT_EQ(view.ApproachPath(), 1);
    // The site nearest the camp, then the others within reach of it in list order, up to three.
    EXPECT_EQ(view.CampCount(), 3);
    EXPECT_EQ(view.CampPoint(0), (Cell{8, 28}));
    EXPECT_EQ(view.CampPoint(1), (Cell{2, 20}));
    EXPECT_EQ(view.CampPoint(2), (Cell{9, 29}));
    EXPECT_EQ(view.CampCentre(), (Cell{(8 + 2 + 9) / 3, (28 + 20 + 29) / 3}));
    // Extra points: the sites nearest the first points of approach paths 2 and 0.
    EXPECT_EQ(view.ExtraPoint(0), (Cell{2, 20}));
    EXPECT_EQ(view.ExtraPoint(1), (Cell{12, 36}));
    // Posts of side 0 (path 2): A its first point, B the side path's last, C one step on along
    // the road, D one step from C turned left; the direction up-right.
    EXPECT_EQ(view.PostDirection(0), 0x20);
    EXPECT_EQ(view.PostCell(0), (Cell{2, 22}));
    EXPECT_EQ(view.PostCell(1), (Cell{4, 24}));
    EXPECT_EQ(view.PostCell(2), (Cell{2, 21}));
    EXPECT_EQ(view.PostCell(3), (Cell{2, 20}));
    // The muster: along the entry path's direction over passable cells, then past the blocked one.
    EXPECT_EQ(view.MusterCell(), (Cell{6, 1}));
}

TEST_F(TownSiegeViewTest, FiguresTheViewLostAreForgottenAtTheNextTick) {
    Battle();
    Units(siege.m_attackerUnits, {3, 0, 0, 0, 0});
    view.EnterView();
    ASSERT_EQ(view.AttackerFigures(0), 3);
    const uint32_t first = view.AttackerList(0)[0];
    const SiegeFigureFields* f = views.townView.SiegeFigure(first);
    Units(siege.m_attackerUnits, {2, 0, 0, 0, 0});
    view.ClaimTargetNear(f->x, f->y);
    ASSERT_EQ(view.AttackerMarks(0), 1);
    // Two figures, the marked one among them, end without a word to the siege; so does the ram.
    views.townView.DropFigure(first);
    views.townView.DropFigure(view.AttackerList(0)[1]);
    views.townView.DropFigure(view.RamFigure());
    view.SpawnFigures(false);
    EXPECT_EQ(view.AttackerFigures(0), 1);
    EXPECT_LE(view.AttackerMarks(0), 1);
    EXPECT_EQ(view.RamFigure(), 0u);
    EXPECT_EQ(view.GetDistanceToTarget(), 0xFFFF);
}

// --- t8m ---
TEST_F(TownSiegeViewTest, TheRamFallsOnlyToAStrikeWhileTheEnginesAreWornDownAndNeverToShots) {
    Battle();
    view.EnterView();
    // The army has lost its units: shots may fell any besieger shown, but never the ram.
    Units(siege.m_attackerUnits, {0, 0, 0, 0, 0});
    const uint32_t ram = view.RamFigure();
    SiegeFigureFields* fields = views.townView.SiegeFigure(ram);
    ASSERT_NE(fields, nullptr);
    fields->x = 200;
    fields->y = 300;
    const struct {
        uint32_t strength;
        bool falls;
    } cases[] = {{0x10000, false}, {2, false}, {0, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strength);
        fields->mark = 0;
        siege.m_ramStrength = c.strength;
        view.ClaimTargetNear(200, 300);
        EXPECT_EQ(fields->mark, 0) << "a shot";
        EXPECT_FALSE(view.StrikeRam(ram + 1000)) << "another figure";
        EXPECT_EQ(view.StrikeRam(ram), c.falls);
        EXPECT_EQ(fields->mark != 0, c.falls);
        EXPECT_FALSE(view.StrikeRam(ram)) << "a destroyed ram falls once";
    }
    // The controller's value is the simulation's: the view leaves it.
    EXPECT_EQ(siege.m_ramStrength, 1u);
}

TEST_F(TownSiegeViewTest, ATrebuchetFallsToAStrikeOrToAShotLandingWithin35Pixels) {
    Battle();
    // A trebuchet at (400, 440) whose unit the controller has lost, so that it may fall; the
    // swordsmen keep the siege running and have no losses to show.
    const auto fresh = [&]() -> SiegeFigureFields* {
        view.RemoveFigures();
        Units(siege.m_attackerUnits, {5, 0, 0, 0, 2});
        view.EnterView();
        view.SpawnFigures(false);
        if (view.AttackerFigures(CTownSiegeView::kCatapult) != 1)
            return nullptr;
        Units(siege.m_attackerUnits, {5, 0, 0, 0, 0});
        SiegeFigureFields* fields =
            views.townView.SiegeFigure(view.AttackerList(CTownSiegeView::kCatapult)[0]);
        fields->x = 400;
        fields->y = 440;
        return fields;
    };
    // |dx| + |dy| x 34 / 22 below 35.
    const struct {
        int32_t dx, dy;
        bool falls;
    } cases[] = {{34, 0, true},  {35, 0, false},  {0, 22, true},
                 {0, 23, false}, {-20, -9, true}, {20, 11, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        SiegeFigureFields* fields = fresh();
        ASSERT_NE(fields, nullptr);
        view.ClaimTargetNear(400 + c.dx, 440 + c.dy);
        EXPECT_EQ(fields->mark != 0, c.falls);
    }
    SiegeFigureFields* fields = fresh();
    ASSERT_NE(fields, nullptr);
    EXPECT_TRUE(
        view.StrikeFigure(true, CTownSiegeView::kCatapult, view.AttackerList(CTownSiegeView::kCatapult)[0]));
    EXPECT_NE(fields->mark, 0);
}
// --- end of t8m ---
