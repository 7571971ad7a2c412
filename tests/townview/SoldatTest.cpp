// The soldier base on a small siege world: standing and marching actions, the walk timing,
// the shooters' target thresholds, the choice of the next cell, the withdrawal inside the town,
// the fade-out and the wall presence.
#include "SoldierFixture.h"

using namespace soldiertest;
using namespace soldier;

namespace {

// Puts one archer on the small grid, lets it act through Tick or by a direct call to WalkToCell,
// FindTarget or ChooseNextCell, and checks the action, direction, timing and cell reservations
// that follow. Tests that loop over cases call Clear at the top of each case, so that the sets of
// the previous case are gone before a new one is added. Where the world is replaced too, that
// comes before its field, flags or figures are set, because the assignment wipes them. The archer
// is placed before its action, counter or mark is changed.
constexpr SoldierCell kHere{5, 5};

class SoldatTest : public SoldierTest {
protected:
    // An archer of side code 0 (besieger) or 1 (defender) at the centre of a cell.
    void PlaceArcher(CBogenschuetze& archer, uint8_t side, SoldierCell at = kHere, uint8_t direction = 0x40,
                     bool onWall = false) {
        // The side goes into the parameter from bit 16 upwards and the wall flag is 0x80: a
        // defender on the wall gets 0x10080, a besieger on the ground 0.
        archer.Place(CentreX(at), CentreY(at), direction, 1, uint32_t(side) << 16 | (onWall ? 0x80u : 0u));
        // Without this the world could not find the archer by its figure number. The world keeps a
        // bare pointer, so the entry is good only while the archer is in scope.
        world.Hold(archer);
    }
};

struct StandCase {
    std::vector<uint32_t> without;
    uint8_t action;
    uint8_t next;
};

TEST_F(SoldatTest, AFigureWithNothingToDoLowersItsWeaponByTheSetsPhases) {
    const StandCase cases[] = {
        {{}, kStandReady, kStandReady},
        {{13}, kLower, kHoldFirst12},
        {{13, 18}, kLowerBack, kHoldFirst12},
    };
    for (const StandCase& c : cases) {
        Clear();
        AddKindSet<CBogenschuetze>({0, 0, 0, 1}, c.without);
        CBogenschuetze archer;
        PlaceArcher(archer, 0);
        archer.m_animator.SetAction(*archer.GetSet(), kAttack);
        EXPECT_TRUE(archer.Tick());
        EXPECT_EQ(archer.m_animator.m_action, c.action) << c.without.size();
        EXPECT_EQ(archer.m_animator.m_nextAction, c.next) << c.without.size();
    }
}

TEST_F(SoldatTest, WithTheRunFlagClearAReadyFigureMarchesWithPhase19OrLowersFirst) {
    for (const bool has19 : {true, false}) {
        Clear();
        // Assigning into the member keeps its address, so the pointer installed in SetUp stays
        // valid while grid, flags, lists and logs start afresh.
        world = FakeSoldierWorld();
        AddKindSet<CBogenschuetze>({0, 0, 0, 1}, has19 ? std::vector<uint32_t>{} : std::vector<uint32_t>{19});
        world.SetField({{kHere, 10}, {{6, 5}, 9}});
        CBogenschuetze archer;
        PlaceArcher(archer, 0);
        archer.m_animator.SetAction(*archer.GetSet(), kRun);
        EXPECT_TRUE(archer.Tick());
        EXPECT_EQ(archer.m_targetDirection, 0x40);
        EXPECT_EQ(world.Occupancy({6, 5}), 1) << "the next cell is reserved";
        if (has19) {
            EXPECT_EQ(archer.m_animator.m_action, kMarch);
            EXPECT_EQ(world.Occupancy(kHere), 0) << "the cell left is freed once the walk is under way";
        } else {
            EXPECT_EQ(archer.m_animator.m_action, kLower);
            EXPECT_EQ(archer.m_animator.m_nextAction, kHoldFirst12);
            EXPECT_EQ(archer.m_stepTotal, 1);
            EXPECT_EQ(world.Occupancy(kHere), 1) << "still standing there";
        }
    }
}

TEST_F(SoldatTest, AFigureSentToItsOwnCellsCentreWaitsLonger) {
    AddKindSet<CBogenschuetze>({0, 0, 0, 1});
    CBogenschuetze archer;
    PlaceArcher(archer, 0);
    const CreatureAnimSet& set = *archer.GetSet();
    archer.WalkToCell(kHere, set);
    EXPECT_EQ(archer.m_stepTotal, 340000 / 100);
    EXPECT_EQ(archer.m_vx, 0);
    archer.WalkToCell({6, 5}, set);
    EXPECT_EQ(archer.m_stepTotal, 240416 / 100);
    // The next centre is 32 pixels away, which is 2097152 in 16.16. Divided by the total of 2404
    // this gives 872, and the integer division leaves 864 units, far less than a pixel, uncovered.
    EXPECT_EQ(archer.m_vx, (32 << 16) / (240416 / 100));
    EXPECT_EQ(archer.m_targetDirection, 0x40);
    EXPECT_EQ(archer.OwnCell(), (SoldierCell{6, 5}));
}

struct ThresholdCase {
    uint8_t side;
    bool onWall;
    int32_t dx;
    bool arrived;
    uint16_t march;
    uint8_t result;
};

TEST_F(SoldatTest, TheShootersAnswerByTheDistanceOfTheirTarget) {
    // D = dx squared with the target level with the shooter.
    const ThresholdCase cases[] = {
        {1, false, 301, true, 0, 4},   // D = 90601: near fight
        {1, false, 302, true, 0, 1},   // D = 91204: far fight
        {1, false, 277, false, 0, 4},  // D = 76729 while marching
        {1, false, 278, false, 0, 0},  // D = 77284: too far while marching
        {1, true, 100, true, 0, 1},    // on the wall always far
        {0, false, 351, true, 5, 3},   // beyond 350 pixels during the march: turns only
        {0, false, 351, true, 0, 1},
    };
    for (const ThresholdCase& c : cases) {
        Clear();
        world = FakeSoldierWorld(40, 12);
        world.march = c.march;
        AddKindSet<CBogenschuetze>({c.side, 0, 0, 1});
        CBogenschuetze archer;
        // Facing 0x00 with the target due right makes the 0x40 checked below proof of a turn.
        PlaceArcher(archer, c.side, {0, 5}, 0x00, c.onWall);
        const bool besieger = c.side == 0;
        const uint32_t target = world.AddFigure(!besieger, 1, archer.MapX() + c.dx, archer.MapY());
        EXPECT_EQ(archer.FindTarget(c.arrived), c.result) << c.dx;
        if (c.result != 0) {
            EXPECT_EQ(archer.m_targetDirection, 0x40) << c.dx;
        }
        // Only results 1 and 4 pick a figure; 3 turns the shooter yet leaves the target number at
        // 0.
        EXPECT_EQ(archer.m_targetFigure, c.result == 1 || c.result == 4 ? target : 0u) << c.dx;
        if (c.result == 1 || c.result == 4) {
            // The list number carries 128 on top when a besieger shoots: 128 + 1 = 129.
            EXPECT_EQ(archer.m_targetList, besieger ? 129 : 1);
        }
    }
}

struct NextCellCase {
    std::vector<std::pair<SoldierCell, int32_t>> field;
    uint8_t direction;
};

TEST_F(SoldatTest, TheNextCellKeepsTheFirstOfEqualValuesAndTheSmallerTurn) {
    const NextCellCase cases[] = {
        {{{{6, 4}, 9}, {{6, 6}, 9}}, 0x20},  // direction - 32 before direction + 32
        {{{{6, 6}, 9}, {{6, 5}, 9}}, 0x40},  // straight on before a turn
        {{{{6, 6}, 8}, {{6, 4}, 9}}, 0x60},  // a lower value wins over the order
    };
    for (const NextCellCase& c : cases) {
        Clear();
        world = FakeSoldierWorld();
        AddKindSet<CBogenschuetze>({0, 0, 0, 1});
        // The own value is 10, so 9 and 8 are steps down. Seen from here (6, 4) lies at 0x20, (6,
        // 5) at 0x40 and (6, 6) at 0x60, which makes the two diagonals equal turns of 32 from the
        // starting direction 0x40.
        world.SetField({{kHere, 10}});
        for (const auto& [cell, value] : c.field)
            world.SetField({{cell, value}});
        CBogenschuetze archer;
        PlaceArcher(archer, 0);
        EXPECT_TRUE(archer.ChooseNextCell(*archer.GetSet(), kHere, 1, 1, 1));
        EXPECT_EQ(archer.m_targetDirection, c.direction);
        EXPECT_EQ(archer.m_nextReserved, 1);
    }
}

TEST_F(SoldatTest, AWithdrawingDefenderMovesOnlyInsideAndUpTheField) {
    // 12 is a step up from the own 10 and is taken; 9 is a step down and is refused, as is the 8
    // at (5, 6), although both cells lie inside.
    for (const int32_t right : {12, 9}) {
        Clear();
        world = FakeSoldierWorld();
        world.withdrawing = true;
        AddKindSet<CBogenschuetze>({1, 0, 0, 1});
        for (const SoldierCell cell : {kHere, SoldierCell{6, 5}, SoldierCell{5, 6}})
            world.inside[world.At(cell.x, cell.y)] = 1;
        // Left, straight ahead, is outside and highest; right is inside.
        world.SetField({{kHere, 10}, {{4, 5}, 20}, {{6, 5}, right}, {{5, 6}, 8}});
        CBogenschuetze archer;
        PlaceArcher(archer, 1, kHere, 0xC0);
        const bool took = archer.ChooseNextCell(*archer.GetSet(), kHere, 1, 1, 1);
        EXPECT_EQ(took, right > 10) << right;
        if (took) {
            EXPECT_EQ(archer.m_targetDirection, 0x40);
            EXPECT_EQ(world.Occupancy({6, 5}), 1);
        }
        EXPECT_EQ(world.Occupancy({4, 5}), 0);
    }
}

TEST_F(SoldatTest, TheFadeOutLastsAboutFourSecondsAndFreesTheCell) {
    AddKindSet<CBogenschuetze>({0, 0, 0, 1});
    CBogenschuetze archer;
    PlaceArcher(archer, 0);
    archer.m_speedFactor = 128;
    archer.m_animator.SetAction(*archer.GetSet(), kDead);
    ASSERT_EQ(world.Occupancy(kHere), 1);
    uint32_t ms = 0;
    bool halfOpaque = false;
    // Tick returns false once the fade is over. The limit of 10000 ms ends the loop after 500
    // rounds of 20 ms if that never happens.
    while (archer.Tick() && ms < 10000) {
        if (archer.m_fade >= 0x8000)
            halfOpaque = true;
        // Clock and count advance by the same amount that the world reports as elapsed, so the
        // window of 3900 to 4300 ms stands for 195 to 215 Ticks that returned true.
        FrameClock::Advance(world.elapsed);
        ms += world.elapsed;
    }
    EXPECT_GE(ms, 3900u);
    EXPECT_LE(ms, 4300u);
    EXPECT_TRUE(halfOpaque);
    EXPECT_EQ(world.Occupancy(kHere), 0);
}

// The counter has eight bits: -1 is stored as 255 and compares as greater than 40, the highest
// value here that lets the soldier stay. Without a wall lot near, even 10 does not keep him.
struct WallCase {
    uint8_t counter;
    bool lotNear;
    bool stays;
};

TEST_F(SoldatTest, AWallSoldierOffTheWallStaysByItsCounterTakenUnsigned) {
    const WallCase cases[] = {
        {255, true, false},  // driven below 0: counts as far along the wall
        {41, true, false},  {40, true, true}, {10, true, true}, {10, false, false},
    };
    for (const WallCase& c : cases) {
        Clear();
        world = FakeSoldierWorld();
        // Port towers all round: the wall test fails.
        std::fill(world.object.begin(), world.object.end(), 41);
        world.wallLotNear = c.lotNear;
        AddKindSet<CBogenschuetze>({1, 0, 0, 1});
        CBogenschuetze archer;
        PlaceArcher(archer, 1, kHere, 0x20, true);
        ASSERT_FALSE(archer.IsOnWallCell(true));
        archer.m_wallCount = c.counter;
        EXPECT_EQ(archer.Tick(), c.stays) << int(c.counter);
    }
}

TEST_F(SoldatTest, AHitFigureDiesWithASoundOfTheDeathList) {
    world.soundLists[kSoundDeath] = 4;
    AddKindSet<CBogenschuetze>({0, 0, 0, 1});
    CBogenschuetze archer;
    PlaceArcher(archer, 0);
    // This is the same mark that StrikeFigure sets on a hit; here it is set by hand and the next
    // Tick reacts to it.
    archer.m_fields.mark = 1;
    EXPECT_TRUE(archer.Tick());
    EXPECT_EQ(archer.m_animator.m_action, kDie);
    EXPECT_EQ(archer.m_direction, 0xA0);
    ASSERT_EQ(world.sounds.size(), 1u);
    EXPECT_GE(world.sounds[0], kSoundDeath);
    EXPECT_LT(world.sounds[0], kSoundDeath + 4);
    EXPECT_TRUE(archer.Tick());
    EXPECT_EQ(world.sounds.size(), 1u) << "once";
}

}  // namespace
