// The walking figures' shared rules: directions from distances, velocities, turning, the walk
// checker's cells, the wall steps and the renumbering of soldier chains.
#include <gtest/gtest.h>

#include <map>

#include "../towngrid/TownViewFixture.h"
#include "common/IsoGeometry.h"
#include "townview/TownViewPorts.h"
#include "townview/Walking.h"

namespace {

TEST(Walking, DirectionOfADistance) {
    struct Case {
        int32_t dx, dy;
        uint8_t direction;
    };
    for (const Case& c : {Case{10, 2, 0x40}, Case{10, 7, 0x60}, Case{-3, -10, 0x00}, Case{-10, 2, 0xC0},
                          Case{-10, 7, 0xA0}, Case{10, -7, 0x20}, Case{-10, -7, 0xE0}, Case{3, 10, 0x80},
                          Case{0, 0, 0x60}, Case{INT32_MIN, 1, 0xC0}})
        EXPECT_EQ(MoverDirectionOf(c.dx, c.dy), c.direction) << c.dx << ", " << c.dy;
}

TEST(Walking, VelocityOfTheEightDirections) {
    struct Case {
        uint8_t direction;
        int32_t vx, vy;
    };
    // Speed 1000: 6553 across, 4240 up or down, 4633 and 2998 on the diagonals.
    for (const Case& c :
         {Case{0x00, 0, -4240}, Case{0x20, 4633, -2998}, Case{0x40, 6553, 0}, Case{0x60, 4633, 2998},
          Case{0x80, 0, 4240}, Case{0xA0, -4633, 2998}, Case{0xC0, -6553, 0}, Case{0xE0, -4633, -2998}}) {
        int32_t vx = 1, vy = 1;
        EXPECT_TRUE(MoverVelocity(1000, c.direction, &vx, &vy));
        EXPECT_EQ(vx, c.vx) << int(c.direction);
        EXPECT_EQ(vy, c.vy) << int(c.direction);
    }
    // Between the eight the velocity stays.
    int32_t vx = 7, vy = 9;
    EXPECT_FALSE(MoverVelocity(1000, 0x10, &vx, &vy));
    EXPECT_EQ(vx, 7);
    EXPECT_EQ(vy, 9);
}

TEST(Walking, TurningTakesTheShorterWay) {
    struct Case {
        uint8_t from, target, count, to;
    };
    for (const Case& c : {Case{0xE0, 0x20, 8, 0x00}, Case{0x00, 0xC0, 8, 0xE0}, Case{0x20, 0x60, 8, 0x40},
                          Case{0x00, 0x80, 8, 0xE0},  // half a turn away: shrinks
                          Case{0xF0, 0x10, 16, 0x00}, Case{0x40, 0x80, 4, 0x80}, Case{0x40, 0x80, 0, 0x40}}) {
        uint8_t d = c.from;
        TurnToward(&d, c.target, c.count);
        EXPECT_EQ(d, c.to) << int(c.from) << " -> " << int(c.target) << " / " << int(c.count);
    }
}

// Soldiers as the chain sees them: order numbers and followers by handle.
struct Chain {
    std::map<uint32_t, SiegeFigureFields> soldiers;
    SiegeFigureFields* operator()(uint32_t id) {
        auto it = soldiers.find(id);
        return it == soldiers.end() ? nullptr : &it->second;
    }
    void Add(uint32_t id, uint8_t order, uint32_t follower) {
        soldiers[id].order = order;
        soldiers[id].follower = follower;
    }
};

TEST(Walking, RenumberingStopsAtALargerNumber) {
    Chain chain;
    chain.Add(1, 2, 2);
    chain.Add(2, 5, 3);
    chain.Add(3, 6, 0);
    EXPECT_EQ(RenumberChain(1, 3, std::ref(chain), 3), 3);
    EXPECT_EQ(chain.soldiers[1].order, 3);
    EXPECT_EQ(chain.soldiers[2].order, 5);
    EXPECT_EQ(chain.soldiers[3].order, 6);

    // Low numbers behind are raised one by one until the end of the chain.
    chain.Add(1, 0, 2);
    chain.Add(2, 0, 3);
    chain.Add(3, 0, 0);
    EXPECT_EQ(RenumberChain(1, 4, std::ref(chain), 3), 6);
    EXPECT_EQ(chain.soldiers[2].order, 5);
    EXPECT_EQ(chain.soldiers[3].order, 6);
    // Past 255 the number wraps to 0, which a follower of 0 already holds.
    chain.Add(1, 0, 2);
    chain.Add(2, 0, 0);
    EXPECT_EQ(RenumberChain(1, 255, std::ref(chain), 3), 0);
    EXPECT_EQ(chain.soldiers[1].order, 255);
    EXPECT_EQ(chain.soldiers[2].order, 0);
    chain.Add(2, 8, 3);
    // A soldier that holds the number already ends it at once; a missing one gives the number.
    EXPECT_EQ(RenumberChain(2, 8, std::ref(chain), 3), 8);
    EXPECT_EQ(RenumberChain(7, 8, std::ref(chain), 3), 8);
}

TEST(Walking, RenumberingACircleEndsAfterTheFiguresHeld) {
    // Three soldiers following each other round: without the bound the numbers would climb
    // through the whole byte and round again.
    Chain chain;
    chain.Add(1, 0, 2);
    chain.Add(2, 0, 3);
    chain.Add(3, 0, 1);
    EXPECT_EQ(RenumberChain(1, 1, std::ref(chain), 3), 4);
    EXPECT_EQ(chain.soldiers[1].order, 1);
    EXPECT_EQ(chain.soldiers[2].order, 2);
    EXPECT_EQ(chain.soldiers[3].order, 3);
    // One soldier that follows itself.
    chain.Add(5, 0, 5);
    EXPECT_EQ(RenumberChain(5, 7, std::ref(chain), 1), 8);
}

// A grid of plain ground with blocking tiles where a test puts them.
class WalkCheckerTest : public TownViewTest {
protected:
    static constexpr uint16_t kGround = 1;
    static constexpr uint16_t kStreet = 2;
    static constexpr uint16_t kWater = 3;
    static constexpr uint16_t kHouse = 4;
    static constexpr uint16_t kGate = 5;
    static constexpr uint16_t kBridge = 6;
    static constexpr uint16_t kFence = 7;

    void SetUp() override {
        TownViewTest::SetUp();
        AddTile(kGround, 40, 1, 1, kTileH);
        AddTile(kStreet, 24, 1, 1, kTileH);
        AddTile(kWater, 14, 1, 1, kTileH);
        AddTile(kHouse, 60, 1, 1, kTileH);
        AddTile(kGate, 47, 1, 1, kTileH);
        AddTile(kBridge, 48, 1, 1, kTileH);
        AddTile(kFence, 20, 1, 1, kTileH);
        for (TownCell& cell : m_view->m_grid.layers[kGroundLayer])
            cell.index = kGround;
    }
    void Put(int layer, std::pair<uint32_t, uint32_t> at, uint16_t tile) {
        Cell(layer, at.first, at.second).index = tile;
    }
    std::pair<int32_t, int32_t> Centre(uint32_t column, uint32_t row) const {
        int32_t x = 0, y = 0;
        m_view->CellToMap(column, row, &x, &y);
        return {x, y};
    }
};

TEST_F(WalkCheckerTest, ACellIsFreeByItsTilesAndFigures) {
    CWalkChecker walker;
    walker.Init(0, true, false, false);
    CWalkChecker country;
    country.Init(0, false, true, true);
    struct Case {
        const char* what;
        uint16_t ground, object, figure;
        bool walker, country;
    };
    for (const Case& c : {
             Case{"plain ground", kGround, 0, 0, true, true},
             Case{"a street needs the streets flag", kStreet, 0, 0, true, false},
             Case{"water blocks", kWater, 0, 0, false, false},
             Case{"a house blocks", kGround, kHouse, 0, false, false},
             Case{"a bridge lets through", kGround, kBridge, 0, true, true},
             Case{"a fence only with its flag", kGround, kFence, 0, false, true},
             Case{"a gate only on a street, with streets and its flag", kStreet, kGate, 0, false, false},
             Case{"another figure blocks", kGround, 0, 9, false, false},
             Case{"the own figure does not", kGround, 0, 12, true, true},
         }) {
        Cell(kGroundLayer, 5, 10).index = c.ground;
        Cell(kObjectLayer, 5, 10).index = c.object;
        Cell(kFigureLayer, 5, 10).index = c.figure;
        EXPECT_EQ(walker.IsCellFree(*m_view, 5, 10, 12, true), c.walker) << c.what;
        EXPECT_EQ(country.IsCellFree(*m_view, 5, 10, 12, true), c.country) << c.what;
    }
    CWalkChecker gatePasser;
    gatePasser.Init(0, true, false, true);
    Cell(kGroundLayer, 5, 10).index = kStreet;
    Cell(kObjectLayer, 5, 10).index = kGate;
    EXPECT_TRUE(gatePasser.IsCellFree(*m_view, 5, 10, 12, true));
    Cell(kGroundLayer, 5, 10).index = kGround;
    EXPECT_FALSE(gatePasser.IsCellFree(*m_view, 5, 10, 12, true));
    // Not strict only water counts, and outside the grid everything is free.
    EXPECT_FALSE(walker.IsCellFree(*m_view, 5, 10, 12, false));
    Cell(kGroundLayer, 5, 10).index = kWater;
    EXPECT_TRUE(walker.IsCellFree(*m_view, 5, 10, 12, false));
    EXPECT_TRUE(walker.IsCellFree(*m_view, kColumns, 10, 12, true));
    EXPECT_TRUE(walker.IsCellFree(*m_view, 0xFFFFFFFFu, 10, 12, true));
}

TEST_F(WalkCheckerTest, AThinFigureProbesOneCellOnDiagonalsAndTwoStraight) {
    CWalkChecker checker;
    checker.Init(0, true, false, false);
    const uint32_t c = 5, r = 10;
    struct Case {
        uint8_t direction;
        int32_t dx, dy;  // the point from the cell's centre
        std::vector<std::pair<uint32_t, uint32_t>> probed;
    };
    const std::vector<Case> cases = {
        {0x20, 0, 0, {Step(c, r, 0x20)}},
        {0x2F, 0, 0, {Step(c, r, 0x20)}},  // still the up-right sector
        {0xA0, 0, 0, {Step(c, r, 0xA0)}},
        // Straight: the diagonal on the point's side first, then the cell straight ahead.
        {0x40, 0, -3, {Step(c, r, 0x20), {c + 1, r}}},
        {0x40, 0, 3, {Step(c, r, 0x60), {c + 1, r}}},
        {0x80, 3, 0, {Step(c, r, 0x60), {c, r + 2}}},
        {0x80, -3, 0, {Step(c, r, 0xA0), {c, r + 2}}},
        {0xC0, 0, 3, {Step(c, r, 0xA0), {c - 1, r}}},
        {0x00, -3, 0, {Step(c, r, 0xE0), {c, r - 2}}},
        {0x00, 3, 0, {Step(c, r, 0x20), {c, r - 2}}},
    };
    const auto [cx, cy] = Centre(c, r);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << "direction " << int(k.direction) << " at " << k.dx << ", " << k.dy);
        // Every cell of the neighbourhood but the probed ones blocked: the probe is free.
        for (uint32_t row = r - 3; row <= r + 3; ++row)
            for (uint32_t column = c - 2; column <= c + 2; ++column)
                Cell(kObjectLayer, column, row).index = kHouse;
        for (auto at : k.probed)
            Put(kObjectLayer, at, 0);
        EXPECT_TRUE(checker.Probe(*m_view, cx + k.dx, cy + k.dy, k.direction, true, 1));
        // Each probed cell blocked alone blocks the probe.
        for (auto at : k.probed) {
            Put(kObjectLayer, at, kHouse);
            EXPECT_FALSE(checker.Probe(*m_view, cx + k.dx, cy + k.dy, k.direction, true, 1))
                << at.first << ", " << at.second;
            Put(kObjectLayer, at, 0);
        }
    }
}

TEST_F(WalkCheckerTest, AWideFigureProbesBothSides) {
    CWalkChecker checker;
    checker.Init(20, true, false, false);
    // Walking up-right from the centre of a cell: 20 pixels to the left lies the cell up-left,
    // whose own up-right neighbour is the cell straight up; to the right the cell right of it.
    const auto [cx, cy] = Centre(5, 10);
    EXPECT_TRUE(checker.Probe(*m_view, cx, cy, 0x20, true, 1));
    uint32_t lc = 0, lr = 0, rc = 0, rr = 0;
    m_view->MapToCell(cx - 17, cy - 11, &lc, &lr);
    m_view->MapToCell(cx + 17, cy + 11, &rc, &rr);
    auto left = Step(lc, lr, 0x20);
    auto right = Step(rc, rr, 0x20);
    Put(kObjectLayer, left, kHouse);
    EXPECT_FALSE(checker.Probe(*m_view, cx, cy, 0x20, true, 1));
    Put(kObjectLayer, left, 0);
    Put(kObjectLayer, right, kHouse);
    EXPECT_FALSE(checker.Probe(*m_view, cx, cy, 0x20, true, 1));
    Put(kObjectLayer, right, 0);
    // The cell ahead of the middle alone is between the two probes.
    Put(kObjectLayer, Step(5, 10, 0x20), kHouse);
    EXPECT_TRUE(checker.Probe(*m_view, cx, cy, 0x20, true, 1));
}

TEST_F(WalkCheckerTest, AWallStepOnTheUpDiagonalsIsTwoCells) {
    AddTile(8, 46, 1, 1, kTileH);
    struct Case {
        uint8_t direction;
        int steps;
    };
    for (const Case& k : {Case{0x20, 2}, Case{0xE0, 2}, Case{0x60, 1}, Case{0xA0, 1}}) {
        SCOPED_TRACE(int(k.direction));
        auto one = Step(10 % kColumns, 10, k.direction);
        auto two = Step(one.first, one.second, k.direction);
        Put(kObjectLayer, k.steps == 2 ? two : one, 8);
        EXPECT_TRUE(m_view->IsWalkableStep(10 % kColumns, 10, k.direction));
        Put(kObjectLayer, k.steps == 2 ? two : one, 0);
        Put(kObjectLayer, k.steps == 2 ? one : two, 8);
        EXPECT_FALSE(m_view->IsWalkableStep(10 % kColumns, 10, k.direction));
        Put(kObjectLayer, k.steps == 2 ? one : two, 0);
    }
    // Off the grid there is no wall.
    EXPECT_FALSE(m_view->IsWalkableStep(0, 0, 0x20));
}

}  // namespace
