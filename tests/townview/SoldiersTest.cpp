// The four soldier kinds on a small siege world: the shot release by the release frames and the
// aim, the shot heights, the set choice by side code, the swordsman's reach, blocked steps and
// strikes, and the gate duty's end.
#include "SoldierFixture.h"

using namespace soldiertest;
using namespace soldier;

namespace {

// Checks how soldier figures shoot, pick targets, step and strike by driving them directly against
// a fake siege world. A test fills a kind's set table with AddKindSet, places a figure whose
// parameter names a side code in its upper half, and calls OnFrameChange, FindTarget, OnActionEnd
// or Tick itself. Results are read from the figure's fields and from what the world recorded:
// added figures, sounds, strikes and cell occupancy. The sets have to exist before Place, because
// the figure settles on one of them there.
constexpr SoldierCell kHere{5, 5};
constexpr uint32_t kShot = 23;

class SoldiersTest : public SoldierTest {
protected:
    // Counts by type because a shooter may add more than its shot: a musketeer's shot also brings
    // a smoke figure of type 18.
    size_t Shots() const {
        return size_t(std::count_if(world.added.begin(), world.added.end(),
                                    [](const FakeSoldierWorld::Added& a) { return a.type == kShot; }));
    }
};

struct ReleaseCase {
    uint8_t fireA;
    uint8_t fireB;
    uint8_t aim;
    // One when fireA and fireB name the same frame, two when they differ, as with 21 and 23.
    size_t shotsPerCycle;
    // Times the figure refuses the next frame before it shoots; equal to the aim, except that an
    // aim of 0 gives 1.
    size_t holdsPerShot;
};

TEST_F(SoldiersTest, AShooterReleasesAfterEachReleaseFrameAndItsAim) {
    // The attack phase plays frames 20..25.
    const ReleaseCase cases[] = {
        {21, 21, 1, 1, 1},
        {21, 23, 1, 2, 1},
        {21, 21, 3, 1, 3},
        {21, 21, 0, 1, 1},  // an aim of 0 counts as 1 instead of holding for ever
    };
    // For {21, 23, 1} three cycles give 3 * 2 = 6 shots and 6 * 1 = 6 holds; an aim of 3 with one
    // release frame gives 3 shots and 3 * 3 = 9 holds.
    for (const ReleaseCase& c : cases) {
        Clear();
        // Assigned in place: the world keeps its address while its records, the shot count among
        // them, start empty.
        world = FakeSoldierWorld();
        AddKindSet<CBogenschuetze>({1, c.fireA, c.fireB, c.aim});
        CBogenschuetze archer;
        archer.Place(CentreX(kHere), CentreY(kHere), 0x40, 1, 1u << 16);
        uint8_t shown = 20;
        size_t holds = 0;
        constexpr size_t kCycles = 3;
        for (size_t cycles = 0; cycles < kCycles;) {
            const uint8_t next = shown == 25 ? 20 : uint8_t(shown + 1);
            // The answer may differ from the frame offered, which is a hold. Feeding it back
            // through shown makes the loop follow the figure instead of its own count.
            const uint8_t frame = archer.OnFrameChange(next);
            if (frame != next)
                ++holds;
            if (frame == 25)
                ++cycles;
            shown = frame;
            // Only finished cycles end the loop, so a figure that holds for ever would hang the
            // test; the longest valid case needs 9 holds.
            ASSERT_LT(holds, 100u) << "the figure never shoots";
        }
        EXPECT_EQ(Shots(), kCycles * c.shotsPerCycle) << int(c.fireB) << " " << int(c.aim);
        EXPECT_EQ(holds, kCycles * c.shotsPerCycle * c.holdsPerShot) << int(c.aim);
    }
}

struct HeightCase {
    uint8_t side;
    bool targetObject;
    uint8_t targetList;
    uint8_t start;
    // 62 only for a besieger aiming at list 129 while there is no target object; otherwise 8.
    uint8_t end;
};

TEST_F(SoldiersTest, TheShotFlightHeightsFollowTheSidesAndTheTarget) {
    const HeightCase cases[] = {
        {1, false, 0, 62, 8},    // a defender shoots down from the wall
        {0, false, 129, 8, 62},  // a besieger at a defending shooter
        {0, false, 128, 8, 8},   // a besieger at a defending swordsman
        {0, true, 129, 8, 8},    // a besieger while the army has a target object
    };
    for (const HeightCase& c : cases) {
        Clear();
        world = FakeSoldierWorld();
        world.hasObject = c.targetObject;
        world.objectCell = {1, 1};
        world.soundLists[61040] = 2;
        AddKindSet<CBogenschuetze>({c.side, 21, 21, 1});
        CBogenschuetze archer;
        // The side code sits in the upper half and the town, here 3, in the low bits; the shot has
        // to inherit that town.
        archer.Place(CentreX(kHere), CentreY(kHere), 0x40, 1, uint32_t(c.side) << 16 | 3);
        archer.m_targetList = c.targetList;
        // Cells are 32 pixels wide, so this is the centre of cell (3, 4), packed in the shot's
        // parameter as 3 << 8 | 4 = 0x0304.
        archer.m_targetX = 3 * 32 + 16;
        archer.m_targetY = 4 * 32 + 16;
        archer.OnFrameChange(22);
        // The same frame is offered twice because an aim of 1 costs one held frame before the shot
        // goes.
        archer.OnFrameChange(22);
        ASSERT_EQ(Shots(), 1u);
        const FakeSoldierWorld::Added& shot = world.added.back();
        EXPECT_EQ(shot.parameter >> 16, 0x0304u) << "the target cell";
        // Start height in the upper byte, end height in the lower: 62 to 8 is 0x3E08, 8 to 62 is
        // 0x083E.
        EXPECT_EQ(shot.parameter & 0xFFFF, uint32_t(c.start) << 8 | c.end) << int(c.targetList);
        EXPECT_EQ(shot.direction, kShotArrow);
        EXPECT_EQ(world.figures[1000 + uint32_t(world.added.size())].town, 3) << "the shot's town";
        ASSERT_EQ(world.sounds.size(), 1u);
        EXPECT_TRUE(world.sounds[0] == 61040 || world.sounds[0] == 61041);
    }
}

TEST_F(SoldiersTest, AMusketeersShotLeavesMuzzleSmokeAtItsStartHeight) {
    AddKindSet<CMusketier>({0, 21, 21, 1});
    CMusketier musketeer;
    musketeer.Place(CentreX(kHere), CentreY(kHere), 0x40, 1, 0);
    musketeer.m_targetList = 128;
    musketeer.OnFrameChange(22);
    musketeer.OnFrameChange(22);
    ASSERT_EQ(world.added.size(), 2u);
    EXPECT_EQ(world.added[0].direction, kShotBullet);
    const FakeSoldierWorld::Added& smoke = world.added[1];
    EXPECT_EQ(smoke.type, 18u);
    // The besieger's start height of 8 is added from bit 16 up: 0x80022 + 0x80000 = 0x100022.
    EXPECT_EQ(smoke.parameter, 0x80022u + (8u << 16));
    // Facing right: 34 pixels to the right of the musketeer.
    EXPECT_EQ(smoke.x, musketeer.m_x + 34 * 65536);
    EXPECT_EQ(smoke.y, musketeer.m_y);
}

struct SetChoiceCase {
    bool swordsman;
    std::vector<uint8_t> sideCodes;
    uint32_t wanted;
    // A position in sideCodes, not a side code: for {1, 0} and a wanted 2 it is 1, where code 0
    // stands.
    uint32_t set;
};

TEST_F(SoldiersTest, TheSetIsChosenBySideCodeWithTheSwordsmansFallBackToCode0) {
    const SetChoiceCase cases[] = {
        {true, {1, 2, 0}, 2, 1}, {true, {1, 0}, 2, 1},  // no set of code 2: the swordsman takes code 0
        {true, {1, 0}, 200, 1},  // a code beyond every table: gate duty on the last slot, code 0
        {false, {1, 0}, 7, 0},   // a shooter without a match keeps set 0
        {false, {1, 0}, 0, 1},
    };
    for (const SetChoiceCase& c : cases) {
        Clear();
        world = FakeSoldierWorld();
        for (size_t i = 0; i < c.sideCodes.size(); ++i) {
            // The set's number is hidden in its speed, 100 + i, so a speed of 101 proves that set
            // 1 was chosen.
            if (c.swordsman)
                AddKindSet<CSchwertkaempfer>({c.sideCodes[i]}, {}, 100 + uint32_t(i));
            else
                AddKindSet<CBogenschuetze>({c.sideCodes[i]}, {}, 100 + uint32_t(i));
        }
        if (c.swordsman) {
            CSchwertkaempfer swordsman;
            swordsman.Place(CentreX(kHere), CentreY(kHere), 0x40, 1, c.wanted << 16);
            ASSERT_NE(swordsman.GetSet(), nullptr);
            EXPECT_EQ(swordsman.GetSet()->speed, 100 + c.set) << c.wanted;
            // The figure takes the code of the set it found, not the one asked for: after falling
            // back from 2 it is 0.
            EXPECT_EQ(swordsman.m_sideCode, c.sideCodes[c.set]);
            EXPECT_EQ(world.Occupancy(kHere), 2);
            // Codes from 3 up mean gate duty, and a number past the slots, such as 200, ends on
            // slot 3.
            if (c.wanted >= 3) {
                EXPECT_EQ(swordsman.m_gateDuty, 1);
                EXPECT_EQ(swordsman.m_gateSlot, 3);
            }
        } else {
            CBogenschuetze archer;
            archer.Place(CentreX(kHere), CentreY(kHere), 0x40, 1, c.wanted << 16);
            ASSERT_NE(archer.GetSet(), nullptr);
            EXPECT_EQ(archer.GetSet()->speed, 100 + c.set) << c.wanted;
            // A shooter marks its cell with 1 where a swordsman marks it with 2.
            EXPECT_EQ(world.Occupancy(kHere), 1);
        }
    }
}

struct ReachCase {
    bool building;
    int32_t distance;
    // FindTarget's answer: 1 when the target is close enough to strike, 2 when a step towards it
    // is taken, 0 when neither happens.
    uint8_t result;
};

TEST_F(SoldiersTest, ASwordsmansReachIs68AgainstBuildingsAnd680AgainstFigures) {
    const ReachCase cases[] = {
        {true, 30, 1}, {true, 60, 2}, {true, 70, 0}, {false, 30, 1}, {false, 600, 2}, {false, 700, 0},
    };
    for (const ReachCase& c : cases) {
        Clear();
        // The map must be wide enough for the farthest figure: from 176, the centre of column 5,
        // 700 pixels lead to 876, in column 27 of 40.
        world = FakeSoldierWorld(40, 12);
        std::fill(world.field.begin(), world.field.end(), 5);
        world.soundLists[CSchwertkaempfer::kSoundStrike] = 1;
        AddKindSet<CSchwertkaempfer>({2});
        CSchwertkaempfer swordsman;
        swordsman.Place(CentreX(kHere), CentreY(kHere), 0x40, 1, 2u << 16);
        world.Hold(swordsman);
        uint32_t opponent = 0;
        if (c.building) {
            world.hasObject = true;
            // The object's cell centre, put c.distance pixels to the right of the swordsman.
            world.objectCell = {15, 5};
            // Moving the swordsman instead of the object allows distances finer than a cell: for
            // 70 the object's centre is at 496 and he stands at 426.
            swordsman.m_x = CentreX(world.objectCell) - c.distance * 65536;
        } else {
            world.breach = true;
            opponent = world.AddFigure(false, 0, swordsman.MapX() + c.distance, swordsman.MapY());
        }
        EXPECT_EQ(swordsman.FindTarget(true), c.result) << c.building << " " << c.distance;
        if (c.result == 1) {
            // A building gives 128 + 4 = 132, a figure on list 0 gives 128.
            EXPECT_EQ(swordsman.m_targetList, 128 + (c.building ? 4 : 0));
            EXPECT_EQ(world.sounds.size(), 1u);
            EXPECT_EQ(world.added.size(), c.building ? 1u : 0u) << "the dust at a building";
            if (!c.building) {
                EXPECT_EQ(swordsman.m_targetFigure, opponent);
            }
        }
    }
}

TEST_F(SoldiersTest, ASwordsmanWhoseThreeStepsAreBlockedStays) {
    std::fill(world.field.begin(), world.field.end(), 5);
    world.breach = true;
    AddKindSet<CSchwertkaempfer>({1});
    CSchwertkaempfer swordsman;
    swordsman.Place(CentreX(kHere), CentreY(kHere), 0x00, 1, 1u << 16);
    // 200 pixels is too far to strike but inside the reach of 680, so he has to walk.
    world.AddFigure(true, 0, swordsman.MapX() + 200, swordsman.MapY());
    for (const SoldierCell cell : {SoldierCell{6, 5}, SoldierCell{6, 4}, SoldierCell{6, 6}})
        world.SetCellBits(cell.x, cell.y, 2);
    EXPECT_EQ(swordsman.FindTarget(true), 0);
    EXPECT_EQ(world.Occupancy(kHere), 2);
    // One way open: the step is taken and the cells change hands.
    world.ClearCellBits(6, 6, 2);
    EXPECT_EQ(swordsman.FindTarget(true), 2);
    // An eighth of a turn is 0x20, so from 0x40, right, the cell to the right and below is 0x60.
    EXPECT_EQ(swordsman.m_targetDirection, 0x60);
    // The cells change hands as soon as the step is decided, before any Tick has moved the figure.
    EXPECT_EQ(world.Occupancy({6, 6}), 2);
    EXPECT_EQ(world.Occupancy(kHere), 0);
}

TEST_F(SoldiersTest, TheStrikeFellsItsTargetOnTheSiegesLists) {
    AddKindSet<CSchwertkaempfer>({1});
    AddKindSet<CSchwertkaempfer>({2});
    for (const uint8_t side : {1, 2}) {
        world.breach = true;
        // The world is kept for both rounds, so the list is emptied to make strikes[0] this
        // round's strike.
        world.strikes.clear();
        CSchwertkaempfer swordsman;
        swordsman.Place(CentreX(kHere), CentreY(kHere), 0x40, 1, uint32_t(side) << 16);
        const bool defender = side == 1;
        // 20 pixels is within striking distance. The opponent goes on the other side's lists:
        // besieger list 0 for a defender, defender list 2 for a besieger.
        const uint32_t opponent =
            world.AddFigure(defender, defender ? 0 : 2, swordsman.MapX() + 20, swordsman.MapY());
        ASSERT_EQ(swordsman.FindTarget(true), 1);
        // Puts the figure at the end of its attack by hand, since OnActionEnd delivers the blow
        // and no frames need playing.
        swordsman.m_animator.m_action = kAttack;
        swordsman.OnActionEnd(*swordsman.GetSet());
        ASSERT_EQ(world.strikes.size(), 1u);
        EXPECT_EQ(world.strikes[0].besieger, defender) << "a defender strikes on the besieger lists";
        EXPECT_EQ(world.strikes[0].list, defender ? 0 : 2);
        EXPECT_EQ(world.strikes[0].figure, opponent);
        EXPECT_EQ(world.figures[opponent].mark, 1);
        EXPECT_EQ(swordsman.m_stepTotal, 0) << "the figure decides again";
    }
}

TEST_F(SoldiersTest, AGateSwordsmanLeavingAtItsStartCellFreesItsBit) {
    world.ending = true;
    world.gateStart = kHere;
    world.gatePost = {7, 5};
    world.gateDirection = 0xC0;
    AddKindSet<CSchwertkaempfer>({0});
    CSchwertkaempfer swordsman;
    // Sent home: it faces away from the gate.
    swordsman.Place(CentreX(kHere), CentreY(kHere), 0x40, 1, 3u << 16);
    ASSERT_EQ(swordsman.m_gateDuty, 1);
    // 0xC0 plus half a turn, 0x80, is 0x140, which is 0x40 in a byte.
    EXPECT_EQ(swordsman.m_targetDirection, 0x40);
    EXPECT_EQ(world.Occupancy(kHere), 2);
    // He already stands on the start cell, so the way home has no length and the first Tick ends
    // him.
    EXPECT_FALSE(swordsman.Tick());
    EXPECT_EQ(world.Occupancy(kHere), 0);
}

TEST_F(SoldiersTest, AGateSwordsmanWalksOnToItsPostAndStandsThere) {
    world.gateStart = kHere;
    world.gatePost = {6, 5};
    world.gateDirection = 0x40;
    AddKindSet<CSchwertkaempfer>({0});
    CSchwertkaempfer swordsman;
    swordsman.Place(CentreX(kHere), CentreY(kHere), 0x40, 1, 4u << 16);
    world.elapsed = 100;
    // The limit of 100 passes keeps a figure that never arrives from hanging the test, so the
    // action is checked again after the loop.
    for (int i = 0; i < 100 && swordsman.m_animator.m_action != kStand; ++i) {
        ASSERT_TRUE(swordsman.Tick());
        FrameClock::Advance(100);
    }
    EXPECT_EQ(swordsman.m_animator.m_action, kStand);
    EXPECT_EQ(world.MapToCell(swordsman.MapX(), swordsman.MapY()), world.gatePost);
}

}  // namespace
