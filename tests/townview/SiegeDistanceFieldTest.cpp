// The siege's distance field on small fixture grids: seeding, the lazy expansion through the
// bucket queue, blocked cells and their repair, the queue's bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/MessageSink.h"
#include "townview/SiegeDistanceField.h"

namespace {

constexpr uint16_t B = CSiegeDistanceField::kBlocked;

// '#' never passable, 'r' passable only without the road rule, anything else passable.
class GridGround : public ISiegeGround {
public:
    explicit GridGround(std::vector<std::string> rows) : m_rows(std::move(rows)) {}
    int Width() const { return static_cast<int>(m_rows[0].size()); }
    int Height() const { return static_cast<int>(m_rows.size()); }
    bool IsCellPassable(int x, int y, bool guardRoad) const override {
        ++calls;
        const char c = m_rows[y][x];
        return c == 'r' ? !guardRoad : c != '#';
    }
    bool GuardsRoad() const override { return true; }
    mutable int calls = 0;

private:
    std::vector<std::string> m_rows;
};

std::vector<uint16_t> Values(const CSiegeDistanceField& field) {
    std::vector<uint16_t> v;
    for (int y = 0; y < field.Height(); ++y)
        for (int x = 0; x < field.Width(); ++x)
            v.push_back(field.Value(x, y));
    return v;
}

void ExpandFully(CSiegeDistanceField& field, const ISiegeGround& ground) {
    while (field.Expand(ground)) {
    }
}

const std::vector<std::string> kRows = {
    "....",  //
    "#...",  //
    ".#..",  //
    "..r.",  //
    "....",  //
    "#...",
};

CSiegeDistanceField BuiltField(const GridGround& ground, int x, int y, bool seedAll = false) {
    CSiegeDistanceField field;
    EXPECT_TRUE(field.Allocate(ground.Width(), ground.Height()));
    field.Seed(x, y, seedAll, ground);
    return field;
}

}  // namespace

TEST(SiegeDistanceField, FullExpansionGivesEdgeCornerAndRoadCosts) {
    GridGround ground(kRows);
    CSiegeDistanceField field = BuiltField(ground, 1, 1);
    ExpandFully(field, ground);
    // Source 2; an edge neighbour (a diagonal step) 2 more, a corner neighbour (a step along a
    // row or two rows) 3 more; the road cell at (2, 3) is reached only at 256 more.
    const std::vector<uint16_t> expected = {
        7,  4, 4,   7,   //
        B,  2, 5,   8,   //
        10, B, 4,   7,   //
        8,  5, 262, 9,   //
        10, 7, 7,   10,  //
        B,  8, 9,   12,
    };
    EXPECT_EQ(Values(field), expected);
    EXPECT_TRUE(field.QueueEmpty());
}

TEST(SiegeDistanceField, FirstQueryExpandsUntilReachedAndASecondDoesNot) {
    GridGround ground(std::vector<std::string>(40, std::string(20, '.')));
    CSiegeDistanceField field = BuiltField(ground, 0, 0);
    EXPECT_EQ(field.Value(10, 20), 0);
    const int16_t first = field.GetPathDistance(10, 20, ground);
    EXPECT_GT(first, 0);
    EXPECT_NE(field.Value(10, 20), 0);
    // Only as far as needed: the far corner is still unreached and the queue still holds cells.
    EXPECT_EQ(field.Value(19, 39), 0);
    EXPECT_FALSE(field.QueueEmpty());
    const int callsAfterFirst = ground.calls;
    const uint32_t level = field.Level();
    EXPECT_EQ(field.GetPathDistance(10, 20, ground), first);
    EXPECT_EQ(ground.calls, callsAfterFirst);
    EXPECT_EQ(field.Level(), level);
}

TEST(SiegeDistanceField, QueriesOfBlockedOutsideAndUnreachableCells) {
    GridGround ground({
        "...#.",  //
        "..#..",  //
        "...##",  //
        "...#.",
    });
    CSiegeDistanceField noField;
    EXPECT_EQ(noField.GetPathDistance(0, 0, ground), -1);

    CSiegeDistanceField field = BuiltField(ground, 0, 0);
    EXPECT_EQ(field.GetPathDistance(0, 0, ground), 1);
    EXPECT_EQ(field.GetPathDistance(3, 2, ground), 0x7FFF);  // blocked: 0xFFFF shifted
    EXPECT_EQ(field.GetPathDistance(-1, 0, ground), -1);
    EXPECT_EQ(field.GetPathDistance(5, 0, ground), -1);
    EXPECT_EQ(field.GetPathDistance(0, 4, ground), -1);
    // (4, 1) and (4, 3) lie behind the wall: the queue runs dry before they are reached.
    EXPECT_EQ(field.GetPathDistance(4, 3, ground), -1);
    EXPECT_TRUE(field.QueueEmpty());
}

TEST(SiegeDistanceField, SeedingAnImpassableSourceWalksTheDiagonals) {
    GridGround ground({
        ".....",  //
        "...#.",  //
        "...#.",  //
        "..#..",  //
        "..#..",  //
        "..r..",  //
        ".....",
    });
    struct Case {
        bool seedAll;
        uint16_t farEnd;  // (4, 0), four steps up-right behind three blocked cells
    };
    for (const Case& c : {Case{false, 0}, Case{true, 2}}) {
        SCOPED_TRACE(c.seedAll);
        CSiegeDistanceField field = BuiltField(ground, 2, 4, c.seedAll);
        EXPECT_EQ(field.Value(2, 4), 0);  // the source itself stays unreached
        EXPECT_EQ(field.Value(2, 3), B);
        EXPECT_EQ(field.Value(3, 2), B);
        EXPECT_EQ(field.Value(3, 1), B);
        EXPECT_EQ(field.Value(4, 0), c.farEnd);
        EXPECT_EQ(field.Value(1, 3), 2);  // up-left: the first cell is passable
        EXPECT_EQ(field.Value(1, 5), 2);  // down-left
        EXPECT_EQ(field.Value(2, 5), 0);  // down-right: the road ends the direction unmarked
    }
}

TEST(SiegeDistanceField, BlockingACellRepairsTheCellsThatCameThroughIt) {
    GridGround ground(kRows);
    CSiegeDistanceField field = BuiltField(ground, 1, 1);
    ExpandFully(field, ground);
    ASSERT_EQ(field.Value(0, 0), 7);  // through (1, 0), a corner neighbour holding 4

    field.BlockCell(1, 0);
    EXPECT_EQ(field.Value(1, 0), B);
    // Its corner neighbour (0, 0) now comes through (0, 2), a corner neighbour holding 10.
    EXPECT_EQ(field.Value(0, 0), 13);
    // Cells that did not come through it keep their values.
    EXPECT_EQ(field.Value(2, 0), 4);
    EXPECT_EQ(field.Value(0, 2), 10);

    // With its last reached neighbour blocked, (0, 0) falls back to unreached.
    field.BlockCell(0, 2);
    EXPECT_EQ(field.Value(0, 0), 0);
    EXPECT_EQ(field.Value(0, 3), 8);
}

TEST(SiegeDistanceField, RepairLeavesUnreachedAndBlockedCellsAlone) {
    GridGround ground(kRows);
    CSiegeDistanceField field = BuiltField(ground, 1, 1);
    field.RepairCell(3, 5);
    EXPECT_EQ(field.Value(3, 5), 0);
    field.BlockCell(3, 5);
    field.RepairCell(3, 5);
    EXPECT_EQ(field.Value(3, 5), B);
}

TEST(SiegeDistanceField, PoolGrowsInStepsUpToItsBoundAndAPushPastItStopsTheExpansion) {
    GridGround ground(std::vector<std::string>(6, std::string(4, '.')));
    CSiegeDistanceField field = BuiltField(ground, 1, 1);
    EXPECT_EQ(field.PoolSize(), CSiegeDistanceField::kPoolStep);
    EXPECT_EQ(field.PoolBound(), 2 * CSiegeDistanceField::kPoolStep);  // 24 cells: one step and a spare

    std::vector<std::string> messages;
    MessageReceiver previous = SetMessageReceiver([&](const std::string& m) { messages.push_back(m); });
    // The seed holds one node; the pool fills to its bound and the next push finds no node.
    for (size_t i = 1; i < field.PoolBound(); ++i)
        field.PushCell(1, 1);
    EXPECT_EQ(field.PoolSize(), field.PoolBound());
    EXPECT_FALSE(field.Overflowed());
    field.PushCell(1, 1);
    EXPECT_TRUE(field.Overflowed());
    EXPECT_TRUE(field.QueueEmpty());
    EXPECT_FALSE(field.Expand(ground));
    EXPECT_EQ(field.GetPathDistance(3, 5, ground), -1);
    // A second overflow of the same field is not reported again.
    field.Clear();
    field.Seed(1, 1, false, ground);
    for (size_t i = 0; i < field.PoolBound() + 1; ++i)
        field.PushCell(1, 1);
    SetMessageReceiver(previous);
    EXPECT_EQ(messages.size(), 1u);
}

TEST(SiegeDistanceField, AnAllocationThatFailsLeavesNoField) {
    GridGround ground(kRows);
    CSiegeDistanceField::SetAllocationLimitForTests(10);
    CSiegeDistanceField field;
    EXPECT_FALSE(field.Allocate(4, 6));
    CSiegeDistanceField::SetAllocationLimitForTests(0);
    EXPECT_FALSE(field.Exists());
    field.Seed(1, 1, false, ground);
    EXPECT_EQ(field.GetPathDistance(1, 1, ground), -1);
}

TEST(SiegeDistanceField, StepCellFollowsTheRowStagger) {
    struct Case {
        int x, y;
        uint8_t direction;
        int ex, ey;
        bool inside;
    };
    const Case cases[] = {
        {0, 2, 0xA0, -1, 3, false}, {0, 2, 0xE0, -1, 1, false}, {0, 2, 0xC0, -1, 2, false},
        {0, 3, 0xA0, 0, 4, true},   {0, 3, 0xE0, 0, 2, true},   {1, 3, 0x20, 2, 2, true},
        {1, 2, 0x60, 1, 3, true},   {1, 1, 0x00, 1, -1, false}, {1, 1, 0x80, 1, 3, true},
        {1, 1, 0x10, 1, 1, false},
    };
    for (const Case& c : cases) {
        int x = c.x;
        int y = c.y;
        EXPECT_EQ(StepSiegeCell(x, y, c.direction, 4, 6), c.inside) << int(c.direction);
        EXPECT_EQ(x, c.ex);
        EXPECT_EQ(y, c.ey);
    }
}
